// The connector's network thread and the dispatch of received datagrams.
//
// The thread owns the UDP socket and the session. Each turn of its loop:
//   1. runs the timers that are due: the probe cycle (discovery mode: expire silent controllers, probe,
//      ask for settings; connect mode: probe the target), and in connect mode the bulk time-outs, the
//      resends of pending commands and the next queued key code;
//   2. waits for a datagram, in one blocking receive on the socket whose receive time-out is the time
//      until the next of those timers falls due; while the session exists it wakes at least every
//      kSessionStepMs for the session's own timer step. A file transfer waits the same way: only while
//      its pump has a packet to queue and the send ring has room does the loop turn without waiting
//      (one packet a turn, so the ring fills; a datagram already there is still read); a full ring
//      empties as the controller's acknowledgements arrive, and each of them ends the wait. So a block
//      of an upload costs what the bare exchange costs: one receive (its ACK) and one send (the next
//      block). Other threads wake the loop (Stop, a new pending command, a file opened or cancelled) with
//      a one-byte datagram from a second socket to this socket's own address, at most one a turn, so
//      that nothing has to be polled;
//   3. reads one datagram, unwhitens it with the local port and dispatches it (a wake-up datagram is
//      dropped);
//   4. runs the session's timer step and reports session state changes to the window. After an
//      acknowledgement, which has already sent the next block, the step runs only when the tick has moved
//      on or a packet waits to be sent, so that a stream of blocks does not pay for it with each one.
//
// Dispatch: a datagram whose length field or checksum is wrong is handed to the session only (which
// discards it). Otherwise identity answers, profile changes, settings replies, error texts and BYE answers
// are handled in either mode; then, when a session to a target exists, the datagram goes to the session
// and the command answers, texts, status records and bulk blocks are handled. Error texts, BYE answers and
// settings replies are handled in one of those two places only, so each takes effect once, and in connect
// mode a settings reply counts only from the target's address and port. While a session runs, the packets
// that belong to it (errors, INIT and BYE answers, texts, the requests the session answers) count only from
// its peer: from anyone else they are dropped with a trace line before the session sees them.
//
// Locks: device (both lists, the target, every send, the session state watch), file list, command
// (pending commands, stored texts, bulk transfer), key, status (meters, status record, identity time and
// the session pointer as seen by other threads), send data, receive data. The command lock may be held
// while the device lock is taken, never the other way round.
#include "netcncdriver/netcnconnector.h"

#include "common/pagewindowregistry.h"
#include "common/ticksince.h"
#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/socketerrortext.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <string_view>

CNetCNConnector g_MainConnector;
CNetCNConnector g_DiscoveryConnector;

namespace {

constexpr DWORD kSessionStepMs = 20;   // longest wait while a session exists
constexpr DWORD kLongestWaitMs = 1000; // longest wait without any timer
constexpr DWORD kReceiveTimeOutMinMs = 10; // shorter waits are timed by select
constexpr size_t kSendBufferBytes = 1600;
constexpr int kConfigLogMax = 500;
constexpr int kBulkLogText = 64;
constexpr WORD kSettingsBlockSizes[4] = {148, 32, 32, 60};
constexpr DWORD kNoXid = 0xFFFFFFFF;

DWORD Now() {
    return StoredTick();
}

bool Due(int retries, DWORD sendTime, DWORD interval) {
    return retries > 0 && TicksSince(sendTime) > interval;
}

// Milliseconds until a timer started at `start` with `interval` falls due ("more than interval" passed).
DWORD MsUntil(DWORD start, DWORD interval) {
    const DWORD since = TicksSince(start);
    return since > interval ? 0 : interval - since + 1;
}

DWORD ReadDword(const BYTE* bytes) {
    DWORD value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Leading decimal digits of a text, after blanks and an optional sign.
long ReadSignedDecimal(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    long value = 0;
    while (*text >= '0' && *text <= '9' && value < 100000000)
        value = value * 10 + (*text++ - '0');
    return negative ? -value : value;
}

// Packets that belong to the session: its errors, the answers to INIT and BYE, BYE itself, the
// controller's texts and the requests the session answers on its own. While a session runs they count
// only from its peer; from anyone else one datagram could end an upload, re-describe the target, reach
// the window as the controller's word or make the station answer its controller.
bool BelongsToSession(WORD type) {
    switch (type) {
    case FC_PACKET_TYPE_ERR:
    case FC_PACKET_TYPE_INIT_ACK:
    case FC_PACKET_TYPE_BYE:
    case FC_PACKET_TYPE_BYE_ACK:
    case FC_PACKET_TYPE_BYE_ACK2:
    case FC_PACKET_TYPE_TEXT:
    case FC_PACKET_TYPE_START:
    case FC_PACKET_TYPE_PAUSE:
    case FC_PACKET_TYPE_RESUME:
    case FC_PACKET_TYPE_CANCEL:
    case FC_PACKET_TYPE_BLOCK_GET:
    case FC_PACKET_TYPE_BLOCK_DATA_ACK:
        return true;
    default:
        return false;
    }
}

bool SameText(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

} // namespace

CNetCNConnector::CNetCNConnector() {
    ResetState();
}

CNetCNConnector::~CNetCNConnector() {
    Stop();
    if (m_thread.joinable())
        m_thread.join(); // a thread Stop could not wait for still uses this object
    RemoveDevices(-1);
    CloseFirmwareFile();
    if (m_metersReady) {
        RateMeterFree(&m_sendMeter);
        RateMeterFree(&m_receiveMeter);
        m_metersReady = false;
    }
}

void CNetCNConnector::ResetState() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
        m_devices.clear();
        m_settings.clear();
        m_target = CNC_PROFILE{};
        m_lastSessionState = -1;
        m_socket = INVALID_SOCKET;
        m_wakeSocket = INVALID_SOCKET;
    }
    m_session = nullptr;
    m_connectMode = 0;
    m_listener = nullptr;
    m_stop = 0;
    m_ended = 1;
    m_expiryAge = kCncExpiryAgeMs;
    m_probePeriod = kCncProbePeriodMs;
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        m_lastIdentityReply = Now();
        std::memset(m_statusRecord, 0, sizeof m_statusRecord);
    }
    m_localAddress = 0;
    m_localPort = 0;
    m_notifyWindow = nullptr;
    m_notifyMessage = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_fileListLock);
        m_published.clear();
        m_partial.clear();
        m_receiving.clear();
        m_publishedCount = m_publishedSize = m_publishedFree = 0;
        m_receivingCount = m_receivingSize = m_receivingFree = 0;
    }
}

void CNetCNConnector::SetNotifyWindow(HWND window, UINT message) {
    m_notifyWindow = window;
    m_notifyMessage = message;
}

void CNetCNConnector::PostNotify(WPARAM code, LPARAM lParam) {
    const HWND window = m_notifyWindow.load();
    const UINT message = m_notifyMessage.load();
    if (window == nullptr || message == 0)
        return;
    PostMessage(window, message, code, lParam != 0 ? lParam : reinterpret_cast<LPARAM>(this));
}

// ---- life of the thread

int CNetCNConnector::StartThread(int identityWatch) {
    if (m_thread.joinable()) {
        if (m_ended.load() == 0) {
            FCQ_Log("Network thread already runs\r\n");
            return 0;
        }
        m_thread.join();
    }
    if (m_connectMode)
        FCQ_Log("Connect Mode\r\n");
    m_identityWatch = identityWatch;
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        if (!m_metersReady) {
            RateMeterInit(&m_sendMeter);
            RateMeterInit(&m_receiveMeter);
            m_metersReady = true;
        }
    }
    m_stop = 0;
    m_ended = 0;
    m_thread = std::thread([this] { ThreadMain(); });
    return 1;
}

void CNetCNConnector::Stop() {
    if (m_ended.load() != 0) {
        if (m_thread.joinable())
            m_thread.join();
        return;
    }
    m_stop = 1;
    Wake();
    {
        std::unique_lock<std::mutex> lock(m_endedMutex);
        if (!m_endedSignal.wait_for(lock, std::chrono::milliseconds(kCncStopWaitMs),
                                    [this] { return m_ended.load() != 0; })) {
            FCQ_Log("Network thread did not end within %lu ms\r\n", kCncStopWaitMs);
            return;
        }
    }
    m_thread.join();
    FreeFileLists();
    RemoveDevices(-1);
    CloseFirmwareFile();
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        if (m_metersReady) {
            RateMeterFree(&m_sendMeter);
            RateMeterFree(&m_receiveMeter);
            m_metersReady = false;
        }
    }
    ResetState();
}

int CNetCNConnector::Connect(const CNC_PROFILE* target) {
    FCQ_Log("Connect\r\n");
    if (target == nullptr)
        return -1;
    if (m_ended.load() == 0) {
        FCQ_Log("Network thread already runs\r\n");
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
        m_target = *target;
        m_target.next = nullptr;
    }
    m_connectMode = 1;
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        if (m_metersReady) {
            RateMeterReset(&m_sendMeter);
            RateMeterReset(&m_receiveMeter);
        }
    }
    ClearAllPending(true);
    {
        std::lock_guard<std::recursive_mutex> lock(m_keyLock);
        m_keySeq = GetTickCount();
    }
    FreeFileLists();
    return StartThread(0);
}

int CNetCNConnector::Disconnect() {
    FreeFileLists();
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        FCQ_UL_AbortFile(m_session.load());
    }
    RemoveDevices(-1);
    ClearAllPending(false);
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    const int need = NeedsSession();
    if (need != 0)
        return need;
    FCQ_UL_Disconnect(m_session.load());
    return 2;
}

void CNetCNConnector::Wake() {
    // One datagram a turn is enough: the loop looks at everything again once it has read it.
    if (m_wakePending.exchange(true))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    if (m_wakeSocket == INVALID_SOCKET)
        return;
    const BYTE signal = 1;
    sendto(m_wakeSocket, &signal, 1, 0, reinterpret_cast<const sockaddr*>(&m_wakeTarget), sizeof m_wakeTarget);
}

void CNetCNConnector::ThreadMain() {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    WORD localPort = 0;
    bool ok = s != INVALID_SOCKET;
    if (!ok)
        FCQ_Log("UDP socket failed, Err: %s\r\n", (LPCSTR)FCQ_SocketErrorString(WSAGetLastError()));
    if (ok) {
        m_localAddress = 0;
        m_localPort = 0;
        int value = kCncSocketBufferBytes;
        if (setsockopt(s, SOL_SOCKET, SO_SNDBUF, &value, sizeof value) != 0)
            FCQ_Log("set SO_SNDBUF failed, Err: %s\n", (LPCSTR)FCQ_SocketErrorString(WSAGetLastError()));
        if (setsockopt(s, SOL_SOCKET, SO_RCVBUF, &value, sizeof value) != 0)
            FCQ_Log("set SO_RCVBUF failed, Err: %s\n", (LPCSTR)FCQ_SocketErrorString(WSAGetLastError()));
        value = 1;
        if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0)
            FCQ_Log("set SO_BROADCAST failed, Err: %s\n", (LPCSTR)FCQ_SocketErrorString(WSAGetLastError()));
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(m_bindAddress.load());
        int length = sizeof local;
        if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            FCQ_Log("UDP bind failed @ port=%d\r\n", static_cast<int>(m_controllerPort.load()));
            ok = false;
        } else {
            m_localAddress = ntohl(local.sin_addr.s_addr);
            localPort = ntohs(local.sin_port);
        }
    }
    // The wake-up socket: other threads send one byte from it to the socket, to end a wait early. It
    // sits on the address the socket is reached at on this machine (loopback when bound to any).
    SOCKET wake = INVALID_SOCKET;
    if (ok) {
        const DWORD selfAddress = m_localAddress.load() != 0 ? m_localAddress.load() : INADDR_LOOPBACK;
        wake = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(selfAddress);
        int length = sizeof local;
        if (wake == INVALID_SOCKET || bind(wake, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            getsockname(wake, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            FCQ_Log("UDP bind failed @ port=%d\r\n", 0);
            ok = false;
        } else {
            std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
            m_wakeSocket = wake;
            m_wakeAddress = selfAddress;
            m_wakePort = ntohs(local.sin_port);
            m_wakeTarget = sockaddr_in{};
            m_wakeTarget.sin_family = AF_INET;
            m_wakeTarget.sin_addr.s_addr = htonl(selfAddress);
            m_wakeTarget.sin_port = htons(localPort);
        }
    }
    if (ok) {
        // The socket stays blocking: the loop waits in its receive (with a time-out). A UDP send does not
        // wait for the peer. The wake-up socket never waits.
        u_long on = 1;
        ioctlsocket(wake, FIONBIO, &on);
        {
            std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
            m_socket = s;
        }
        m_probeTime = Now();
        m_localPort = localPort; // commands can go out, and the probe period runs, from here on
        FCQ_Log(winport::Utf8ToAcp("CNC 控制已启动: CNC 端口=%u"),
                static_cast<unsigned>(m_controllerPort.load()));
        RunLoop(s);
    } else {
        // A link that cannot open its socket is reported as closed, so the window does not wait for it.
        {
            std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
            m_wakeSocket = INVALID_SOCKET;
        }
        if (wake != INVALID_SOCKET)
            closesocket(wake);
        if (s != INVALID_SOCKET)
            closesocket(s);
        PostNotify(CNC_NOTIFY_CLOSED);
    }
    {
        // A request left running would refuse every later one; it ends with the link.
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        if (m_bulkActive.load() != 0) {
            EndBulk(CNC_BULK_LINK_ENDED);
            FCQ_Log("Bulk request ended with the link\r\n");
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_endedMutex);
        m_ended = 1;
    }
    m_endedSignal.notify_all();
}

void CNetCNConnector::RunLoop(SOCKET s) {
    DWORD rateStep = Now();
    FC_SESSION* session = FCQ_Create(s);
    if (session != nullptr && FCQ_UL_GetState(session) == FC_STATE_CLOSED) {
        FCQ_UL_SetNotifyWindow(session, m_notifyWindow.load(), reinterpret_cast<LPARAM>(this),
                               m_notifyMessage.load());
        if (m_connectMode) {
            DWORD ip;
            WORD port;
            {
                std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
                ip = m_target.ip;
                port = static_cast<WORD>(m_target.port);
            }
            // A target without an address is not connected to: address 0 would reach this machine.
            if (ip != 0 && port != 0) {
                FCQ_UL_Connect(session, ip, port);
                FCQ_Log("Call FCQ_UL_Connect: %08lX:%ld\r\n", ip, static_cast<long>(port));
            }
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        m_session = session;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
        m_lastSessionState = FCQ_UL_GetState(session);
    }
    BYTE buffer[kCncReceiveBufferBytes];
    DWORD receiveTimeout = 0; // the socket's receive time-out as last set, ms; 0 = none set
    DWORD stepTick = 0;       // tick of the session's last timer step

    while (m_stop.load() == 0) {
        // From here on a wake-up sends its datagram: whatever it announces is seen in the next turn at
        // the latest.
        m_wakePending = false;
        const bool connect = m_connectMode.load() != 0;
        if (TicksSince(m_probeTime) > m_probePeriod) {
            if (!connect)
                ExpireDevices();
            m_probeTime = Now();
            SendDiscovery(m_controllerPort);
            if (!connect)
                RequestDeviceConfig(FALSE);
        }
        if (connect) {
            RunBulkTimeouts();
            RunRetries();
            RunCommandTimeouts();
        }

        const bool transferBusy = FCQ_UL_IsTransferBusy(session);
        const DWORD waitMs = transferBusy ? 0 : NextWaitMs();
        const ULONGLONG realWait = winport::RealWaitSlice(winport::DeadlineAfter(waitMs));
        std::memset(buffer, 0, sizeof buffer);
        sockaddr_in from = {};
        const int n = ReceiveDatagram(s, buffer, sizeof buffer - 1, realWait, receiveTimeout, from);
        const DWORD fromAddress = ntohl(from.sin_addr.s_addr);
        const WORD fromPort = ntohs(from.sin_port);
        bool acknowledgement = false;
        if (n > 0 && !(fromPort == m_wakePort && fromAddress == m_wakeAddress)) {
            FCQ_WhitenDatagram(m_localPort.load(), buffer, static_cast<size_t>(n));
            buffer[n] = 0;
            FC_PACKET_HEADER header;
            if (static_cast<size_t>(n) >= sizeof header) {
                std::memcpy(&header, buffer, sizeof header);
                acknowledgement = header.type == FC_PACKET_TYPE_ACK;
            }
            Dispatch(buffer, n, fromAddress, fromPort);
        }

        if (session != nullptr) {
            // An acknowledgement has already sent the next block from inside the session. The session's
            // timer step follows every other datagram and every wait, whenever a packet waits to be sent,
            // and once a millisecond tick at least; so a transfer does not pay for it with every block.
            const DWORD now = Now();
            if (!acknowledgement || stepTick != now || FCQ_UL_IsTransferBusy(session)) {
                stepTick = now;
                const DWORD sent = FCQ_Poll(session);
                if (sent > 0) {
                    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
                    RateMeterAdd(&m_sendMeter, sent);
                }
            }
            WatchSessionState();
        }
        if (TicksSince(rateStep) > kCncRateStepMs) {
            rateStep = Now();
            CNetCNConnector* listener = m_listener.load();
            if (listener != nullptr)
                listener->StoreDeviceRates(GetCurrentXID(), GetTxRate(), GetRxRate());
        }
    }

    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        if (m_listener.load() != nullptr)
            FCQ_Log(winport::Utf8ToAcp("CNC Connect 已终止\r\n"));
        m_session = nullptr;
        FCQ_Destroy(session);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        closesocket(m_wakeSocket);
        m_wakeSocket = INVALID_SOCKET;
    }
    RemoveDevices(-1);
    ClearAllPending(false);
    FCQ_Log(winport::Utf8ToAcp("CNC 控制已终止\r\n"));
}

// Reads one datagram into buffer (at most size bytes) and its sender into from, waiting at most waitMs
// for it; returns its length, or 0 when none came. A wait ends early rather than late: the socket's
// receive time-out (timeoutSet) is lowered whenever the wait is shorter and raised only when it is
// clearly longer, so that a turn during a transfer sets no option. (A time-out may still end up to one
// timer tick of the system late; every timer of the loop allows for that.)
int CNetCNConnector::ReceiveDatagram(SOCKET s, BYTE* buffer, int size, ULONGLONG waitMs, DWORD& timeoutSet,
                                     sockaddr_in& from) {
    if (waitMs < kReceiveTimeOutMinMs) {
        // No wait (only a datagram that is already there), or a short one: the socket's time-out counts
        // in the system's timer ticks, which may be several ms, and a timer due this soon should not be
        // late by one.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait = {0, static_cast<long>(waitMs) * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
            return 0;
    } else {
        const DWORD want = static_cast<DWORD>(std::min<ULONGLONG>(waitMs, kLongestWaitMs));
        if (want < timeoutSet || want > timeoutSet + timeoutSet / 4) {
            if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &want, sizeof want) == 0) {
                timeoutSet = want;
            } else {
                // A receive that cannot be bounded would miss the timers: look without waiting.
                FCQ_Log("set SO_RCVTIMEO failed, Err: %s\r\n", (LPCSTR)FCQ_SocketErrorString(WSAGetLastError()));
                timeoutSet = 0;
                return ReceiveDatagram(s, buffer, size, 0, timeoutSet, from);
            }
        }
    }
    int fromLength = sizeof from;
    const ssize_t n = recvfrom(s, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&from),
                               &fromLength);
    if (n > 0)
        return static_cast<int>(n);
    const int error = WSAGetLastError();
    if (n < 0 && error != WSAEWOULDBLOCK && error != WSAETIMEDOUT && error != WSAEINTR)
        FCQ_Log("recvfrom failed, Err: %s\r\n", (LPCSTR)FCQ_SocketErrorString(error));
    return 0;
}

// Time until the next timer of the loop falls due, in ms.
DWORD CNetCNConnector::NextWaitMs() {
    DWORD wait = std::min(kLongestWaitMs, MsUntil(m_probeTime, m_probePeriod));
    FC_SESSION* session = m_session.load();
    if (session != nullptr && FCQ_UL_GetState(session) != FC_STATE_CLOSED)
        wait = std::min(wait, kSessionStepMs);
    if (m_connectMode.load() == 0)
        return wait;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        for (const Pending& pending : m_pending)
            if (pending.retries > 0)
                wait = std::min(wait, MsUntil(pending.sendTime, kCncCommandRetryMs));
        for (PendingCommand command : {kStart, kSettings, kPause, kResume, kCancel})
            if (m_commandWait[WaitSlot(CommandType(command))].waiting && m_pending[command].retries == 0)
                wait = std::min(wait, MsUntil(m_pending[command].sendTime, kCncCommandRetryMs));
        if (m_bulkActive.load() != 0) {
            if (m_bulkRequestTime != 0)
                wait = std::min(wait, MsUntil(m_bulkRequestTime, kCncBulkTimeoutMs));
            if (m_bulkReceiveTime != 0)
                wait = std::min(wait, MsUntil(m_bulkReceiveTime, kCncBulkTimeoutMs));
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_keyLock);
        if (m_keyRetries > 0)
            wait = std::min(wait, MsUntil(m_keySendTime, kCncCommandRetryMs));
        else if (m_pendingKey == 0 && !m_keyQueue.empty())
            wait = 0;
    }
    return wait;
}

void CNetCNConnector::WatchSessionState() {
    // Runs every turn: an unchanged state is seen without taking the device lock.
    if (FCQ_UL_GetState(m_session.load()) == m_lastSessionState.load())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    const int state = FCQ_UL_GetState(m_session.load());
    if (state == m_lastSessionState)
        return;
    if (m_lastSessionState != -1) {
        if (state == FC_STATE_CLOSED || state == FC_STATE_PEER_CLOSED)
            PostNotify(CNC_NOTIFY_CLOSED);
        else if (state == FC_STATE_CONNECTED)
            PostNotify(CNC_NOTIFY_CONNECTED);
    }
    m_lastSessionState = state;
}

// ---- sending

bool CNetCNConnector::SendPacket(const void* packet, size_t length, DWORD address, WORD port) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    if (m_socket == INVALID_SOCKET || port == 0 || length > kSendBufferBytes || length < FC_HEADER_SIZE)
        return false;
    BYTE copy[kSendBufferBytes];
    std::memcpy(copy, packet, length);
    FCQ_WhitenDatagram(port, copy, length);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    return sendto(m_socket, copy, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(length);
}

bool CNetCNConnector::TargetAddress(DWORD& address, WORD& port) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    address = m_target.ip;
    port = static_cast<WORD>(m_target.port);
    return address != 0 && port != 0;
}

// Builds and sends one command packet: to the target (nothing when it has no address), or to the
// broadcast address on the controller port.
bool CNetCNConnector::SendCommand(WORD type, WORD seq, const void* payload, size_t length, bool toTarget) {
    BYTE packet[kCncTextPacketBytes + FC_HEADER_SIZE];
    const size_t n = FCQ_BuildPacket(packet, sizeof packet, seq, type, payload, static_cast<WORD>(length));
    if (n == 0 || length > kCncTextPacketBytes)
        return false;
    DWORD address = m_broadcastAddress;
    WORD port = m_controllerPort;
    if (toTarget && !TargetAddress(address, port))
        return false;
    return SendPacket(packet, n, address, port);
}

void CNetCNConnector::SendDiscovery(WORD port) {
    DWORD address;
    WORD targetPort;
    if (!TargetAddress(address, targetPort)) {
        address = m_broadcastAddress;
        targetPort = port != 0 ? port : m_controllerPort.load();
    }
    BYTE packet[FC_HEADER_SIZE];
    const size_t n = FCQ_BuildPacket(packet, sizeof packet, 0, FC_PACKET_TYPE_PROBE, nullptr, 0);
    SendPacket(packet, n, address, targetPort);
}

void CNetCNConnector::RequestDeviceConfig(BOOL retry) {
    if (!retry) {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        m_pending[kSettingsGet] = {kCncCommandRetries, Now()};
    }
    DWORD address;
    WORD port;
    if (!TargetAddress(address, port)) {
        address = m_broadcastAddress;
        port = m_controllerPort;
    }
    BYTE packet[FC_HEADER_SIZE];
    const size_t n = FCQ_BuildPacket(packet, sizeof packet, 0, FC_PACKET_TYPE_SETTINGS_GET, nullptr, 0);
    SendPacket(packet, n, address, port);
    if (!retry)
        Wake();
}

int CNetCNConnector::SendDeviceConfig(const CNC_CONFIG_ENTRY* entry) {
    if (entry == nullptr)
        return CNC_COMMAND_REFUSED;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        // The record still waiting for its answer stays the one that is resent.
        const int begun = BeginCommand(kSettings);
        if (begun != CNC_COMMAND_SENT)
            return begun;
        m_settingsPayload.count = 4;
        std::memcpy(m_settingsPayload.sizes, kSettingsBlockSizes, sizeof kSettingsBlockSizes);
        std::memcpy(&m_settingsPayload.settings, &entry->settings, sizeof entry->settings);
    }
    SendSettingsRecord();
    Wake();
    return CNC_COMMAND_SENT;
}

void CNetCNConnector::SendSettingsRecord() {
    CNC_SETTINGS_PAYLOAD payload;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        payload = m_settingsPayload;
    }
    SendCommand(FC_PACKET_TYPE_SETTINGS, 0, &payload, sizeof payload, true);
}

int CNetCNConnector::SendNetConfig(const CNC_NET_CONFIG* config, BOOL retry) {
    CNC_NET_CONFIG record;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        if (retry || config == nullptr) {
            if (!m_hasStoredConfig)
                return 0;
            record = m_storedConfig;
        } else {
            record = *config;
        }
        if (record.xid == 0)
            return 0;
        if (!retry && config != nullptr) {
            m_storedConfig = *config;
            m_hasStoredConfig = true;
            m_pending[kConfig] = {kCncCommandRetries, Now()};
        }
    }
    char text[kCncTextPacketBytes];
    const int length = BuildNetConfigText(record, text, sizeof text);
    if (length < 0)
        return 0;
    return SendCommand(FC_PACKET_TYPE_CONFIG, 0, text, static_cast<size_t>(length) + 1, false) ? 1 : 0;
}

int CNetCNConnector::SendPlainCommand(PendingCommand command, WORD type, BOOL retry) {
    if (!retry) {
        // Without the connected thread nothing would be resent, nor would the command ever end.
        const int begun = BeginCommand(command, true);
        if (begun != CNC_COMMAND_SENT)
            return begun;
    }
    SendCommand(type, 0, nullptr, 0, true);
    return CNC_COMMAND_SENT;
}

int CNetCNConnector::SendPause(BOOL retry) {
    const int sent = SendPlainCommand(kPause, FC_PACKET_TYPE_PAUSE, retry);
    if (!retry && sent == CNC_COMMAND_SENT)
        Wake();
    return sent;
}

int CNetCNConnector::SendResume(BOOL retry) {
    const int sent = SendPlainCommand(kResume, FC_PACKET_TYPE_RESUME, retry);
    if (!retry && sent == CNC_COMMAND_SENT)
        Wake();
    return sent;
}

int CNetCNConnector::SendCancel(BOOL retry) {
    const int sent = SendPlainCommand(kCancel, FC_PACKET_TYPE_CANCEL, retry);
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        FCQ_UL_AbortFile(m_session.load());
    }
    if (!retry && sent == CNC_COMMAND_SENT)
        Wake();
    return sent;
}

int CNetCNConnector::SendCommandString(const char* text, int length, BOOL retry) {
    if (!retry) {
        // A text longer than one command packet is refused rather than cut: a cut start text would start
        // another file.
        if (text == nullptr || length < 0 || length > kCncCommandStringMax)
            return CNC_COMMAND_REFUSED;
        // A start of no job, or of a pattern, would start whatever the controller makes of it.
        if (!CncStartTextNamesJob(text, length)) {
            FCQ_Log("SendCommandString: the start text names no single job, refused\r\n");
            return CNC_COMMAND_REFUSED;
        }
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        // A second start text in place of one still waiting would leave the first's answer to the second.
        const int begun = BeginCommand(kStart);
        if (begun != CNC_COMMAND_SENT)
            return begun;
        std::memset(m_storedString, 0, sizeof m_storedString);
        std::memcpy(m_storedString, text, static_cast<size_t>(length));
        m_storedStringLength = length;
    }
    SendCommandStringStored();
    if (!retry)
        Wake();
    return CNC_COMMAND_SENT;
}

void CNetCNConnector::SendCommandStringStored() {
    char text[kCncCommandStringMax];
    int length;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        length = m_storedStringLength;
        std::memcpy(text, m_storedString, static_cast<size_t>(length));
    }
    SendCommand(FC_PACKET_TYPE_START, 0, text, static_cast<size_t>(length), true);
}

void CNetCNConnector::SendKey(DWORD code, BOOL retry) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_keyLock);
        if (!retry) {
            m_pendingKey = code;
            m_keyRetries = kCncKeyRetries;
            ++m_keySeq;
            m_keySendTime = Now();
        }
    }
    SendKeyStored(retry != FALSE);
    if (!retry)
        Wake();
}

void CNetCNConnector::SendKeyStored(bool retry) {
    DWORD code, seq;
    {
        std::lock_guard<std::recursive_mutex> lock(m_keyLock);
        code = m_pendingKey;
        seq = m_keySeq;
    }
    FCQ_Log("SEND key: %lu, seq=%lu, retry=%lu\r\n", code, seq, static_cast<DWORD>(retry ? 1 : 0));
    SendCommand(FC_PACKET_TYPE_VKEY, static_cast<WORD>(seq), &code, sizeof code, true);
}

void CNetCNConnector::QueueKey(DWORD code) {
    std::lock_guard<std::recursive_mutex> lock(m_keyLock);
    if (m_pendingKey != 0 || m_keyRetries > 0) {
        m_keyQueue.push_back(code);
        Wake();
    } else {
        SendKey(code, FALSE);
    }
}

int CNetCNConnector::SendCommandText(const char* text, BOOL retry) {
    std::string stored;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        if (!retry) {
            if (text == nullptr || std::strlen(text) + 1 > static_cast<size_t>(kCncTextPacketBytes))
                return 0;
            m_storedNotice = text;
            m_pending[kNotice] = {kCncCommandRetries, Now()};
        }
        stored = m_storedNotice;
    }
    SendCommand(FC_PACKET_TYPE_NOTICE, 0, stored.c_str(), stored.size() + 1, false);
    if (!retry)
        Wake();
    return 1;
}

int CNetCNConnector::SendBulkRequest(int kind, char drive, const char* pattern, BOOL retry) {
    FCQ_Log("SendBulkRequest called: retry=%d\r\n", retry ? 1 : 0);
    if (IsDeviceBusy(GetCurrentXID())) {
        FCQ_Log("Device is busy, reject to file list\r\n");
        return CNC_BULK_REFUSED_BUSY;
    }
    // The controller takes the request text as it comes, so a pattern cut to the text's room would name
    // other files: a delete of "<62 characters>n_2.dat" would delete "<62 characters>".
    if (!retry && pattern != nullptr && std::strlen(pattern) > static_cast<size_t>(kCncBulkNameMax)) {
        FCQ_Log("SendBulkRequest: pattern longer than %d characters refused\r\n", kCncBulkNameMax);
        return CNC_BULK_REFUSED_NAME;
    }
    // The controller takes a delete's name as a pattern, and no name as "*.*": a delete goes only for a job
    // named whole.
    if (!retry && kind == BLOCK_TYPE_FILE_DELETE &&
        !CncNamesOneJob(pattern, pattern != nullptr ? std::strlen(pattern) : 0)) {
        FCQ_Log("SendBulkRequest: a delete naming no single job refused\r\n");
        return CNC_BULK_REFUSED_NO_JOB;
    }
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    if (!retry) {
        // Without the thread nothing would go out, nor would the request ever end.
        if (m_localPort.load() == 0 || m_ended.load() != 0) {
            FCQ_Log("SendBulkRequest: no link\r\n");
            return CNC_BULK_REFUSED_NO_LINK;
        }
        // A second request in place of the running one would take the running one's blocks as its own
        // answer (a delete's one short block ending a list).
        if (m_bulkActive.load() != 0) {
            FCQ_Log("SendBulkRequest: %08lX still runs, request refused\r\n", m_bulkRequestId);
            return CNC_BULK_REFUSED_PENDING;
        }
        CloseFirmwareFile();
        m_bulkPattern = pattern != nullptr ? pattern : "";
        m_bulkKind = kind;
        m_bulkDrive = drive;
        m_bulkActive = 1;
        // The tick, as the controller expects, but always past the identifier of the request before
        // (several requests within one tick): a late block of an earlier one must not match this one.
        DWORD id = GetTickCount();
        if (m_bulkLastId != 0 && static_cast<int32_t>(id - m_bulkLastId) <= 0)
            id = m_bulkLastId + 1;
        if (id == 0)
            id = 1;
        m_bulkRequestId = id;
        m_bulkLastId = id;
        m_bulkRetries = kCncBulkRetries;
        m_bulkLastSeq = -1;
        m_bulkGap = false;
        m_bulkBlocks = 0;
        m_bulkReceiveTime = 0;
        std::lock_guard<std::recursive_mutex> files(m_fileListLock);
        m_receiving.clear();
        m_receivingCount = m_receivingSize = m_receivingFree = 0;
    } else if (m_bulkActive.load() == 0) {
        return CNC_BULK_REFUSED_PENDING; // ended meanwhile: nothing to resend
    }
    std::string text;
    if ((m_bulkDrive >= 'a' && m_bulkDrive <= 'z') || (m_bulkDrive >= 'A' && m_bulkDrive <= 'Z')) {
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(m_bulkDrive)));
        text += ',';
    } else {
        text = "0,";
    }
    // A list without a pattern asks for every file; a delete always carries its job's name (see above).
    text +=
        m_bulkPattern.empty() && m_bulkKind != BLOCK_TYPE_FILE_DELETE ? std::string("*.*") : m_bulkPattern;
    BYTE payload[sizeof(CNC_BULK_REQUEST_HEAD) + kCncBulkPatternMax + 1] = {};
    const CNC_BULK_REQUEST_HEAD head{static_cast<WORD>(m_bulkKind), m_bulkRequestId};
    std::memcpy(payload, &head, sizeof head);
    std::memcpy(payload + sizeof head, text.data(), text.size());
    // The request's time is taken before it goes out, so that its time-out counts from no later than the
    // moment the controller can have it.
    m_bulkRequestTime = Now();
    SendCommand(FC_PACKET_TYPE_BLOCK_GET, 0, payload, sizeof head + text.size() + 1, true);
    FCQ_Log("SendBulkRequest: %08lX\r\n", m_bulkRequestId);
    Wake();
    return CNC_BULK_SENT;
}

DWORD CNetCNConnector::GetBulkRequestId() {
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    return m_bulkLastId;
}

int CNetCNConnector::GetBulkOutcome(CNC_BULK_OUTCOME* outcome) {
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    if (m_bulkOutcome.requestId == 0)
        return 0;
    if (outcome != nullptr)
        *outcome = m_bulkOutcome;
    return 1;
}

void CNetCNConnector::SendBlockAck(WORD seq) {
    FCQ_Log("BULK DATA ACK\r\n");
    SendCommand(FC_PACKET_TYPE_BLOCK_DATA_ACK, seq, nullptr, 0, true);
}

void CNetCNConnector::SendBeep(const CNC_PROFILE& profile) {
    char text[kCncTextPacketBytes];
    const int length = BuildBeepText(profile.xid, text, sizeof text);
    if (length < 0 || profile.ip == 0)
        return;
    BYTE packet[kCncTextPacketBytes + FC_HEADER_SIZE];
    const size_t n =
        FCQ_BuildPacket(packet, sizeof packet, 0, FC_PACKET_TYPE_CONFIG, text, static_cast<WORD>(length + 1));
    SendPacket(packet, n, profile.ip, static_cast<WORD>(profile.port));
}

void CNetCNConnector::SendNetSettings(const CNC_PROFILE& profile, DWORD reset, BOOL withClock) {
    char text[kCncTextPacketBytes];
    const int length = BuildNetSettingsText(profile, reset, withClock != FALSE, nullptr, text, sizeof text);
    if (length < 0)
        return;
    BYTE packet[kCncTextPacketBytes + FC_HEADER_SIZE];
    const size_t n =
        FCQ_BuildPacket(packet, sizeof packet, 0, FC_PACKET_TYPE_CONFIG, text, static_cast<WORD>(length + 1));
    SendPacket(packet, n, m_broadcastAddress, static_cast<WORD>(profile.port));
}

// ---- pending commands

int CNetCNConnector::WaitSlot(WORD type) {
    switch (type) {
    case FC_PACKET_TYPE_START:
        return 0;
    case FC_PACKET_TYPE_SETTINGS:
        return 1;
    case FC_PACKET_TYPE_PAUSE:
        return 2;
    case FC_PACKET_TYPE_RESUME:
        return 3;
    case FC_PACKET_TYPE_CANCEL:
        return 4;
    default:
        return -1;
    }
}

WORD CNetCNConnector::CommandType(PendingCommand command) {
    switch (command) {
    case kStart:
        return FC_PACKET_TYPE_START;
    case kSettings:
        return FC_PACKET_TYPE_SETTINGS;
    case kPause:
        return FC_PACKET_TYPE_PAUSE;
    case kResume:
        return FC_PACKET_TYPE_RESUME;
    case kCancel:
        return FC_PACKET_TYPE_CANCEL;
    default:
        return 0;
    }
}

int CNetCNConnector::BeginCommand(PendingCommand command, bool join) {
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    const int slot = WaitSlot(CommandType(command));
    if (slot < 0)
        return CNC_COMMAND_REFUSED;
    // Without the connected thread nothing would be resent, nor would the command ever end.
    if (m_localPort.load() == 0 || m_ended.load() != 0 || m_connectMode.load() == 0) {
        FCQ_Log("Command %d: no link\r\n", static_cast<int>(CommandType(command)));
        return CNC_COMMAND_REFUSED_NO_LINK;
    }
    CommandWait& wait = m_commandWait[slot];
    if (wait.waiting && join) {
        // The same command again: one answer ends both, so it goes as the one waiting.
        m_pending[command] = {kCncCommandRetries, Now()};
        return CNC_COMMAND_SENT;
    }
    if (wait.waiting) {
        FCQ_Log("Command %d: %lu still waits for its answer, refused\r\n",
                static_cast<int>(CommandType(command)), wait.id);
        return CNC_COMMAND_REFUSED_PENDING;
    }
    if (++m_commandLastId == 0)
        m_commandLastId = 1;
    wait.id = m_commandLastId;
    wait.waiting = true;
    m_pending[command] = {kCncCommandRetries, Now()};
    return CNC_COMMAND_SENT;
}

void CNetCNConnector::EndCommand(PendingCommand command, int result) {
    const WORD type = CommandType(command);
    const int slot = WaitSlot(type);
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        m_pending[command] = Pending{};
        if (command == kStart)
            m_storedStringLength = 0;
        if (slot < 0 || !m_commandWait[slot].waiting)
            return;
        CommandWait& wait = m_commandWait[slot];
        wait.waiting = false;
        wait.outcome = CNC_BULK_OUTCOME{wait.id, type, 0, result, 0, 0};
        if (result != CNC_COMMAND_ANSWERED)
            FCQ_Log("Command %d: %lu ended unanswered (%d)\r\n", static_cast<int>(type), wait.id, result);
    }
    PostNotify(CNC_NOTIFY_COMMAND_ENDED);
}

// A command with an outcome whose last resend went unanswered for a resend interval ends there.
void CNetCNConnector::RunCommandTimeouts() {
    for (PendingCommand command : {kStart, kSettings, kPause, kResume, kCancel}) {
        bool expired = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_commandLock);
            const Pending& pending = m_pending[command];
            expired = m_commandWait[WaitSlot(CommandType(command))].waiting && pending.retries == 0 &&
                      TicksSince(pending.sendTime) > kCncCommandRetryMs;
        }
        if (expired)
            EndCommand(command, CNC_COMMAND_NO_ANSWER);
    }
}

DWORD CNetCNConnector::GetCommandId(WORD type) {
    const int slot = WaitSlot(type);
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    return slot < 0 ? 0 : m_commandWait[slot].id;
}

int CNetCNConnector::GetCommandOutcome(WORD type, CNC_BULK_OUTCOME* outcome) {
    const int slot = WaitSlot(type);
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    if (slot < 0 || outcome == nullptr || m_commandWait[slot].outcome.requestId == 0)
        return 0;
    *outcome = m_commandWait[slot].outcome;
    return 1;
}

void CNetCNConnector::ClearPending(PendingCommand command) {
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    m_pending[command] = Pending{};
}

void CNetCNConnector::ClearAllPending(bool includeConfigAndNotice) {
    // A command still waiting for its answer ends here: its answer can no longer be told apart.
    for (PendingCommand command : {kStart, kSettings, kPause, kResume, kCancel})
        EndCommand(command, CNC_COMMAND_LINK_ENDED);
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        for (int i = 0; i < kPendingCount; ++i)
            if (includeConfigAndNotice || (i != kConfig && i != kNotice))
                m_pending[i] = Pending{};
        m_storedStringLength = 0;
        if (includeConfigAndNotice)
            m_storedNotice.clear();
    }
    std::lock_guard<std::recursive_mutex> lock(m_keyLock);
    m_pendingKey = 0;
    m_keyRetries = 0;
    m_keySendTime = 0;
}

void CNetCNConnector::RunRetries() {
    static constexpr PendingCommand order[] = {kSettingsGet, kSettings, kPause, kResume,
                                               kNotice,      kConfig,   kCancel};
    // Which commands fall due is settled in one pass under the lock (this runs every turn of the
    // loop, so once for each block of a transfer); they are sent afterwards, in the same order.
    PendingCommand due[std::size(order)];
    size_t dueCount = 0;
    bool startDue = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        const auto take = [this](PendingCommand command) {
            Pending& pending = m_pending[command];
            if (!Due(pending.retries, pending.sendTime, kCncCommandRetryMs))
                return false;
            --pending.retries;
            pending.sendTime = Now();
            return true;
        };
        for (PendingCommand command : order)
            if (take(command))
                due[dueCount++] = command;
        startDue = take(kStart);
    }
    for (size_t i = 0; i < dueCount; ++i) {
        switch (due[i]) {
        case kSettingsGet:
            RequestDeviceConfig(TRUE);
            break;
        case kSettings:
            SendSettingsRecord();
            break;
        case kPause:
            SendPause(TRUE);
            break;
        case kResume:
            SendResume(TRUE);
            break;
        case kNotice:
            SendCommandText(nullptr, TRUE);
            break;
        case kConfig:
            SendNetConfig(nullptr, TRUE);
            break;
        case kCancel:
            SendCancel(TRUE);
            break;
        default:
            break;
        }
    }
    bool resendKey = false;
    DWORD nextKey = 0;
    bool sendNext = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_keyLock);
        if (Due(m_keyRetries, m_keySendTime, kCncCommandRetryMs)) {
            --m_keyRetries;
            m_keySendTime = Now();
            resendKey = true;
        }
        if (m_pendingKey == 0 && m_keyRetries == 0 && !m_keyQueue.empty()) {
            nextKey = m_keyQueue.front();
            m_keyQueue.pop_front();
            sendNext = true;
        }
    }
    if (resendKey)
        SendKeyStored(true);
    if (sendNext)
        SendKey(nextKey, FALSE);
    if (startDue)
        SendCommandStringStored();
}

// ---- bulk transfers

void CNetCNConnector::CloseFirmwareFile() {
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    if (m_firmwareFile != nullptr) {
        std::fclose(m_firmwareFile);
        m_firmwareFile = nullptr;
    }
}

void CNetCNConnector::EndBulk(int result) {
    std::lock_guard<std::recursive_mutex> lock(m_commandLock);
    if (m_bulkRequestId != 0) {
        std::lock_guard<std::recursive_mutex> files(m_fileListLock);
        m_bulkOutcome = CNC_BULK_OUTCOME{m_bulkRequestId, m_bulkKind,   m_bulkDrive,
                                         result,          m_bulkBlocks, static_cast<int>(m_receiving.size())};
        if (m_bulkKind == BLOCK_TYPE_FILE_LIST && result != CNC_BULK_WHOLE) {
            m_partial.swap(m_receiving);
            m_receiving.clear();
            m_receivingCount = m_receivingSize = m_receivingFree = 0;
        }
        if (m_bulkKind == BLOCK_TYPE_FILE_FW && result != CNC_BULK_WHOLE)
            CloseFirmwareFile();
    }
    m_bulkActive = 0;
    m_bulkPattern.clear();
    m_bulkRequestId = 0;
    m_bulkRequestTime = 0;
    m_bulkReceiveTime = 0;
    m_bulkLastSeq = -1;
    m_bulkGap = false;
    m_bulkBlocks = 0;
}

void CNetCNConnector::RunBulkTimeouts() {
    if (m_bulkActive.load() == 0) // every turn: no lock while no bulk transfer runs
        return;
    bool resend = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        if (m_bulkActive.load() == 0)
            return;
        if (m_bulkRequestTime != 0 && TicksSince(m_bulkRequestTime) > kCncBulkTimeoutMs) {
            if (m_bulkRetries > 0) {
                --m_bulkRetries;
                m_bulkRequestTime = Now();
                resend = true;
            } else {
                EndBulk(CNC_BULK_NO_ANSWER);
                FCQ_Log("Bulk Requesting Timeout\r\n");
            }
        } else if (m_bulkReceiveTime != 0 && TicksSince(m_bulkReceiveTime) > kCncBulkTimeoutMs) {
            EndBulk(CNC_BULK_ANSWER_STOPPED);
            FCQ_Log("Bulk Receiving Timeout\r\n");
        }
    }
    if (resend)
        SendBulkRequest(0, 0, nullptr, TRUE);
    else if (m_bulkActive.load() == 0)
        PostNotify(CNC_NOTIFY_BULK_FAILED); // whoever asked learns that the answer did not come whole
}

void CNetCNConnector::HandleBlock(const FC_PACKET_HEADER& header, const BYTE* payload, WORD len) {
    CNC_BLOCK_DATA_HEAD head{};
    const bool headed = len >= sizeof head;
    if (headed)
        std::memcpy(&head, payload, sizeof head);
    WPARAM done = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        // A block answers the request whose identifier it carries. Any other (a late block of a request
        // that ended, a block too short to name one) is acknowledged, so that its sender stops, and
        // neither ends nor feeds the running request.
        if (m_bulkRequestId == 0 || !headed || head.requestId != m_bulkRequestId) {
            FCQ_Log("XID diff: %08lX should be %08lX\r\n", head.requestId, m_bulkRequestId);
            // No cancel: the acknowledgement already stops the block's sender, and a cancel would end the
            // session's file transfer and the controller's job, which the stray block has nothing to do with.
            SendBlockAck(header.seq);
            return;
        }
        m_bulkRetries = 0;
        m_bulkRequestTime = 0; // answered: from here on the receive time-out counts
        const DWORD flags = head.flags;
        const bool last = (flags & CNC_BLOCK_FLAG_LAST) != 0;
        // The first block taken must be the answer's first: one lost before it leaves the answer short.
        const bool inOrder = m_bulkLastSeq == -1 ? (flags & CNC_BLOCK_FLAG_FIRST) != 0
                                                 : header.seq == ((m_bulkLastSeq + 1) & 0xFFFF);
        const bool repeat = m_bulkLastSeq != -1 && header.seq == (m_bulkLastSeq & 0xFFFF);
        if (inOrder) {
            if (!m_bulkGap)
                ++m_bulkBlocks; // blocks taken before the answer broke off
            switch (m_bulkKind) {
            case BLOCK_TYPE_FILE_LIST: {
                char text[kBulkLogText + 1] = {};
                if (len > sizeof head)
                    std::memcpy(text, payload + sizeof head,
                                std::min<size_t>(kBulkLogText, len - sizeof head));
                FCQ_Log("BLOCK_TYPE_FILE_LIST received, seq=%d, %s\r\n", static_cast<int>(header.seq), text);
                OnFileListBlock(payload, len);
                break;
            }
            case BLOCK_TYPE_FILE_FW:
                FCQ_Log("BLOCK_TYPE_FILE_FW received, seq=%d, len=%lu\r\n", static_cast<int>(header.seq),
                        static_cast<DWORD>(len));
                OnFirmwareBlock(payload, len);
                break;
            default:
                break;
            }
        } else if (!repeat && m_bulkKind != BLOCK_TYPE_FILE_DELETE) {
            // A block was lost or overtaken: what arrives after it cannot make a whole list or file.
            FCQ_Log("Bulk block missing before seq=%d\r\n", static_cast<int>(header.seq));
            m_bulkGap = true;
        }
        // The block's time is taken before its acknowledgement goes out: whoever sees the acknowledgement
        // (the controller, a test moving the clock) sees the receive time-out already counting from it.
        m_bulkReceiveTime = Now();
        if (!repeat)
            m_bulkLastSeq = header.seq;
        SendBlockAck(header.seq);
        if (last && !repeat) {
            const bool whole = !m_bulkGap && (inOrder || m_bulkKind == BLOCK_TYPE_FILE_DELETE);
            switch (m_bulkKind) {
            case BLOCK_TYPE_FILE_LIST:
                done = whole ? CNC_NOTIFY_FILE_LIST : CNC_NOTIFY_BULK_FAILED;
                break;
            case BLOCK_TYPE_FILE_DELETE:
                done = CNC_NOTIFY_FILE_DELETED;
                break;
            case BLOCK_TYPE_FILE_FW:
                done = whole ? CNC_NOTIFY_FIRMWARE_DONE : CNC_NOTIFY_BULK_FAILED;
                break;
            default:
                break;
            }
            EndBulk(whole ? CNC_BULK_WHOLE : CNC_BULK_BLOCK_LOST);
            FCQ_Log("Bulk All Received: len=%lu, flag=%08X\r\n", static_cast<DWORD>(len), flags);
        }
    }
    if (done != 0)
        PostNotify(done);
}

void CNetCNConnector::OnFileListBlock(const BYTE* payload, WORD len) {
    if (len < sizeof(CNC_BLOCK_DATA_HEAD))
        return;
    CNC_BLOCK_DATA_HEAD head; // its identifier is the running request's (HandleBlock)
    std::memcpy(&head, payload, sizeof head);
    if ((head.flags & CNC_BLOCK_FLAG_FIRST) != 0) {
        std::lock_guard<std::recursive_mutex> lock(m_fileListLock);
        m_receiving.clear();
        m_receivingCount = m_receivingSize = m_receivingFree = 0;
    }
    if (len > sizeof head && !m_bulkGap) {
        std::string list(reinterpret_cast<const char*>(payload + sizeof head), len - sizeof head);
        list.resize(std::strlen(list.c_str()));
        size_t at = 0;
        if (!list.empty() && list[0] == '|')
            at = 1;
        while (at <= list.size()) {
            size_t end = list.find('|', at);
            if (end == std::string::npos)
                end = list.size();
            const std::string item = list.substr(at, end - at);
            at = end + 1;
            if (item.empty())
                continue;
            const char kind = item.size() > 1 ? item[1] : '\0';
            const std::string rest = item.size() > 3 ? item.substr(3) : std::string();
            std::string fields[3];
            int count = 0;
            size_t from = 0;
            for (; count < 3; ++count) {
                const size_t colon = rest.find(':', from);
                if (count < 2 && colon == std::string::npos) {
                    fields[count] = rest.substr(from);
                    ++count;
                    break;
                }
                fields[count] = count < 2 ? rest.substr(from, colon - from) : rest.substr(from);
                from = colon + 1;
            }
            const DWORD a = FCQ_ParseDecimal(fields[0].c_str());
            const DWORD b = FCQ_ParseDecimal(fields[1].c_str());
            if (kind == 'F') {
                AddFileEntry(a, b, fields[2].c_str());
            } else if (kind == 'L') {
                const DWORD c = FCQ_ParseDecimal(fields[2].c_str());
                std::lock_guard<std::recursive_mutex> lock(m_fileListLock);
                m_receivingCount = a;
                m_receivingSize = b;
                m_receivingFree = c;
                FCQ_Log("Files=%lu, size=%lu, free=%lu\r\n", a, b, c);
            }
        }
    }
    if ((head.flags & CNC_BLOCK_FLAG_LAST) != 0 && !m_bulkGap) {
        std::lock_guard<std::recursive_mutex> lock(m_fileListLock);
        m_published.swap(m_receiving);
        m_receiving.clear();
        m_publishedCount = m_receivingCount;
        m_publishedSize = m_receivingSize;
        m_publishedFree = m_receivingFree;
        m_receivingCount = m_receivingSize = m_receivingFree = 0;
    }
}

void CNetCNConnector::AddFileEntry(DWORD size, DWORD dateTime, const char* name) {
    CNC_FILE_ENTRY entry{};
    entry.size = size;
    entry.dateTime = dateTime;
    std::strncpy(entry.name, name, 254);
    std::lock_guard<std::recursive_mutex> lock(m_fileListLock);
    const auto at = std::find_if(m_receiving.begin(), m_receiving.end(),
                                 [&](const CNC_FILE_ENTRY& e) { return e.dateTime <= dateTime; });
    m_receiving.insert(at, entry);
}

void CNetCNConnector::OnFirmwareBlock(const BYTE* payload, WORD len) {
    if (len < sizeof(CNC_BLOCK_DATA_HEAD))
        return;
    CNC_BLOCK_DATA_HEAD head; // its identifier is the running request's (HandleBlock)
    std::memcpy(&head, payload, sizeof head);
    if ((head.flags & CNC_BLOCK_FLAG_FIRST) != 0) {
        CloseFirmwareFile();
        m_firmwareFile = std::fopen("test_fw.fw", "w+b");
    }
    if (m_firmwareFile != nullptr && len > sizeof head && !m_bulkGap)
        std::fwrite(payload + sizeof head, 1, len - sizeof head, m_firmwareFile);
    if ((head.flags & CNC_BLOCK_FLAG_LAST) != 0 || len == sizeof head)
        CloseFirmwareFile();
}

void CNetCNConnector::FreeFileLists() {
    std::lock_guard<std::recursive_mutex> lock(m_fileListLock);
    m_published.clear();
    m_partial.clear();
    m_receiving.clear();
    m_publishedCount = m_publishedSize = m_publishedFree = 0;
    m_receivingCount = m_receivingSize = m_receivingFree = 0;
}

namespace {

// A linked copy of entries that belongs to the caller (FreeFileList).
CNC_FILE_ENTRY* LinkedCopy(const std::vector<CNC_FILE_ENTRY>& entries) {
    CNC_FILE_ENTRY* head = nullptr;
    CNC_FILE_ENTRY* tail = nullptr;
    for (const CNC_FILE_ENTRY& source : entries) {
        CNC_FILE_ENTRY* entry = new (std::nothrow) CNC_FILE_ENTRY(source);
        if (entry == nullptr)
            break;
        entry->prev = tail;
        entry->next = nullptr;
        (tail != nullptr ? tail->next : head) = entry;
        tail = entry;
    }
    return head;
}

} // namespace

CNC_FILE_ENTRY* CNetCNConnector::GetFileList(int* count, DWORD* totalSize, DWORD* freeSpace) {
    std::lock_guard<std::recursive_mutex> lock(m_fileListLock);
    FCQ_Log("GetFileList called: %d\r\n", static_cast<int>(m_publishedCount));
    CNC_FILE_ENTRY* head = LinkedCopy(m_published);
    if (count != nullptr)
        *count = static_cast<int>(m_publishedCount);
    if (totalSize != nullptr)
        *totalSize = m_publishedSize;
    if (freeSpace != nullptr)
        *freeSpace = m_publishedFree;
    return head;
}

CNC_FILE_ENTRY* CNetCNConnector::GetPartialFileList(int* count) {
    std::lock_guard<std::recursive_mutex> lock(m_fileListLock);
    if (count != nullptr)
        *count = static_cast<int>(m_partial.size());
    return LinkedCopy(m_partial);
}

void CNetCNConnector::FreeFileList(CNC_FILE_ENTRY* head) {
    while (head != nullptr) {
        CNC_FILE_ENTRY* next = head->next;
        delete head;
        head = next;
    }
}

// ---- dispatch

void CNetCNConnector::HandleErrorText(const BYTE* payload, WORD len) {
    const std::string text(reinterpret_cast<const char*>(payload),
                           strnlen(reinterpret_cast<const char*>(payload), len));
    FCQ_Log("%s\r\n", text.c_str());
    if (ReadSignedDecimal(text.c_str()) < 0)
        PostNotify(CNC_NOTIFY_ERROR);
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    FCQ_UL_AbortFile(m_session.load());
}

void CNetCNConnector::HandleByeAck(const BYTE* payload, WORD len) {
    if (len > 0)
        RefreshTarget(UpdateDeviceFromText(reinterpret_cast<const char*>(payload), len, TRUE));
    FCQ_Log("FC_PACKET_TYPE_BYE_ACK received\r\n");
    WatchSessionState();
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    FCQ_UL_AbortFile(m_session.load());
}

// The target's description follows its identity texts; where commands go (IP and PORT) stays as Connect
// set it, so an answer from elsewhere cannot redirect the link.
void CNetCNConnector::RefreshTarget(DWORD xid) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    for (const CNC_PROFILE& device : m_devices)
        if (device.xid == xid) {
            const DWORD ip = m_target.ip;
            const DWORD port = m_target.port;
            m_target = device;
            m_target.next = nullptr;
            m_target.ip = ip;
            m_target.port = port;
            return;
        }
}

void CNetCNConnector::HandleSettingsData(const BYTE* payload, WORD len, DWORD, WORD) {
    // In connect mode the request stands until the target's own record came; a record of another
    // controller answering from the same address is stored but leaves the request to be resent.
    if (!m_connectMode || (len >= sizeof(DWORD) && ReadDword(payload) == GetCurrentXID()))
        ClearPending(kSettingsGet); // before the window hears of it
    StoreDeviceConfig(payload, len, TRUE);
}

void CNetCNConnector::Dispatch(BYTE* datagram, int length, DWORD fromAddress, WORD fromPort) {
    const bool intact = FCQ_CheckDatagram(datagram, static_cast<size_t>(length)) == FCQ_DATAGRAM_OK;
    FC_PACKET_HEADER header{};
    if (intact)
        std::memcpy(&header, datagram, sizeof header);
    const BYTE* payload = datagram + FC_HEADER_SIZE;
    const WORD len = header.len;
    const char* text = reinterpret_cast<const char*>(payload);
    FC_SESSION* session = m_session.load();
    DWORD targetIp;
    WORD targetPort;
    const bool toSession = session != nullptr && TargetAddress(targetIp, targetPort);
    const bool fromTarget = toSession && fromAddress == targetIp && fromPort == targetPort;
    if (intact && toSession && !fromTarget && BelongsToSession(header.type)) {
        FCQ_Log("Packet type %u from %u.%u.%u.%u:%u dropped: not the session's peer\r\n",
                unsigned(header.type), unsigned(fromAddress >> 24), unsigned(fromAddress >> 16 & 0xFF),
                unsigned(fromAddress >> 8 & 0xFF), unsigned(fromAddress & 0xFF), unsigned(fromPort));
        return;
    }

    if (intact) {
        switch (header.type) {
        case FC_PACKET_TYPE_PROFILE:
            m_probeTime = Now();
            if (len > 0) {
                UpdateDeviceFromText(text, len, TRUE);
                PostNotify(CNC_NOTIFY_DEVICE_LIST);
                FCQ_Log("Profile Changed Received\r\n");
            }
            break;
        case FC_PACKET_TYPE_SETTINGS_DATA:
            if (!toSession)
                HandleSettingsData(payload, len, fromAddress, fromPort);
            break;
        case FC_PACKET_TYPE_PROBE_ACK:
            if (len > 0) {
                UpdateDeviceFromText(text, len, TRUE);
                PostNotify(CNC_NOTIFY_DEVICE_LIST);
                std::lock_guard<std::recursive_mutex> lock(m_statusLock);
                m_lastIdentityReply = Now();
            }
            break;
        case FC_PACKET_TYPE_CONFIG_ACK:
            if (len > 0) {
                UpdateDeviceFromText(text, len, TRUE);
                const std::string accepted(text, strnlen(text, std::min<size_t>(len, kConfigLogMax)));
                FCQ_Log("Config success: %s", accepted.c_str());
                ClearPending(kConfig);
                PostNotify(CNC_NOTIFY_CONFIG_ACK);
            }
            break;
        case FC_PACKET_TYPE_ERR:
            if (!toSession)
                HandleErrorText(payload, len);
            break;
        case FC_PACKET_TYPE_BYE_ACK:
            if (!toSession)
                HandleByeAck(payload, len);
            break;
        default:
            break;
        }
    }

    if (!toSession)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        if (m_metersReady)
            RateMeterAdd(&m_receiveMeter, static_cast<DWORD>(length));
    }
    if (intact)
        FCQ_OnIntactPacket(session, datagram, static_cast<size_t>(length), fromAddress, fromPort);
    else
        FCQ_OnPacket(session, datagram, static_cast<size_t>(length), fromAddress, fromPort);
    if (!intact)
        return;
    CNetCNConnector* listener = m_listener.load();
    switch (header.type) {
    case FC_PACKET_TYPE_TEXT:
        if (m_notifyWindow.load() != nullptr && m_notifyMessage.load() != 0) {
            char* posted = AllocPostedText(kCncPostedTextBytes);
            if (posted != nullptr) {
                const size_t n = strnlen(text, std::min<size_t>(len, kCncPostedTextBytes - 1));
                std::memcpy(posted, text, n);
                posted[n] = '\0';
                if (!PostMessage(m_notifyWindow.load(), m_notifyMessage.load(), CNC_NOTIFY_TEXT,
                                 reinterpret_cast<LPARAM>(posted)))
                    FreePostedText(reinterpret_cast<LPARAM>(posted));
            }
        }
        break;
    case FC_PACKET_TYPE_NOTICE_ACK: {
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        m_storedNotice.clear();
        m_pending[kNotice] = Pending{};
        break;
    }
    case FC_PACKET_TYPE_STATUS:
        if (len >= kCncStatusRecordBytes && ReadDword(payload) == GetCurrentXID()) {
            {
                std::lock_guard<std::recursive_mutex> lock(m_statusLock);
                std::memcpy(m_statusRecord, payload, kCncStatusRecordBytes);
            }
            PostNotify(CNC_NOTIFY_STATUS);
        }
        break;
    case FC_PACKET_TYPE_SETTINGS_DATA:
        if (fromTarget)
            HandleSettingsData(payload, len, fromAddress, fromPort);
        break;
    case FC_PACKET_TYPE_SETTINGS_ACK:
        EndCommand(kSettings, CNC_COMMAND_ANSWERED);
        break;
    case FC_PACKET_TYPE_PAUSE_ACK:
        EndCommand(kPause, CNC_COMMAND_ANSWERED);
        break;
    case FC_PACKET_TYPE_RESUME_ACK:
        EndCommand(kResume, CNC_COMMAND_ANSWERED);
        break;
    case FC_PACKET_TYPE_CANCEL_ACK:
        EndCommand(kCancel, CNC_COMMAND_ANSWERED);
        break;
    case FC_PACKET_TYPE_START_ACK:
        EndCommand(kStart, CNC_COMMAND_ANSWERED);
        break;
    case FC_PACKET_TYPE_VKEY_ACK: {
        std::lock_guard<std::recursive_mutex> lock(m_keyLock);
        FCQ_Log("VKEY ack: %lu, seq=%lu\r\n", m_pendingKey, static_cast<DWORD>(header.seq));
        m_pendingKey = 0;
        m_keyRetries = 0;
        m_keySendTime = 0;
        break;
    }
    case FC_PACKET_TYPE_BLOCK_GET_ACK: {
        FCQ_Log("FC_PACKET_TYPE_BLOCK_GET_ACK received\r\n");
        std::lock_guard<std::recursive_mutex> lock(m_commandLock);
        m_bulkRetries = 0;
        m_bulkRequestTime = 0;
        m_bulkReceiveTime = Now();
        break;
    }
    case FC_PACKET_TYPE_BLOCK_DATA:
        HandleBlock(header, payload, len);
        break;
    case FC_PACKET_TYPE_INIT_ACK:
        if (len > 0) {
            RefreshTarget(UpdateDeviceFromText(text, len, FALSE));
            RequestDeviceConfig(FALSE);
            if (listener != nullptr)
                listener->UpdateDeviceFromText(text, len, TRUE);
        }
        FCQ_Log("FC_PACKET_TYPE_INIT_ACK received\r\n");
        WatchSessionState();
        break;
    case FC_PACKET_TYPE_BYE_ACK:
        if (listener != nullptr && len > 0)
            listener->UpdateDeviceFromText(text, len, TRUE);
        HandleByeAck(payload, len);
        break;
    case FC_PACKET_TYPE_ERR:
        HandleErrorText(payload, len);
        break;
    case FC_PACKET_TYPE_ACK:
        if (listener != nullptr)
            listener->TouchDevice(GetCurrentXID());
        break;
    default:
        break;
    }
}

// ---- device lists

DWORD CNetCNConnector::UpdateDeviceFromText(const char* text, int length, BOOL notify) {
    CNC_PROFILE profile;
    const DWORD xid = ParseDeviceText(text, length, &profile);
    profile.lastSeen = Now();
    profile.next = nullptr;
    bool added = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
        const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                        [xid](const CNC_PROFILE& d) { return d.xid == xid; });
        if (found != m_devices.end()) {
            profile.sendRate = found->sendRate;
            profile.receiveRate = found->receiveRate;
            *found = profile;
        } else {
            FCQ_Log("Found [%s] @ %u.%u.%u.%u\r\n", profile.name, profile.ip >> 24, (profile.ip >> 16) & 0xFF,
                    (profile.ip >> 8) & 0xFF, profile.ip & 0xFF);
            m_devices.push_back(profile);
            added = true;
        }
    }
    if (added && notify)
        PostNotify(CNC_NOTIFY_DEVICE_LIST);
    return xid;
}

DWORD CNetCNConnector::StoreDeviceConfig(const void* payload, int length, BOOL notify) {
    const BYTE* bytes = static_cast<const BYTE*>(payload);
    if (bytes == nullptr || length < static_cast<int>(sizeof(CNC_SETTINGS_REPLY_HEAD)))
        return kNoXid;
    CNC_SETTINGS_REPLY_HEAD head;
    std::memcpy(&head, bytes, sizeof head);
    // Every announced block must lie within the payload, and so must the four blocks read from where the
    // announced sizes place them; otherwise nothing is stored.
    const long tableEnd = static_cast<long>(sizeof head) + 2L * head.count;
    if (head.count < 4 || tableEnd > length) {
        FCQ_Log("Settings reply refused: %d blocks in %d bytes\r\n", static_cast<int>(head.count), length);
        return kNoXid;
    }
    long starts[4] = {};
    long at = tableEnd;
    for (int i = 0; i < head.count; ++i) {
        SHORT size;
        std::memcpy(&size, bytes + sizeof head + 2 * i, sizeof size);
        if (size < 0 || at + size > length) {
            FCQ_Log("Settings reply refused: block %d outside the packet\r\n", i);
            return kNoXid;
        }
        if (i < 4) {
            starts[i] = at;
            if (at + kSettingsBlockSizes[i] > length) {
                FCQ_Log("Settings reply refused: block %d outside the packet\r\n", i);
                return kNoXid;
            }
        }
        at += size;
    }
    CNC_CONFIG_ENTRY entry{};
    entry.nXID = head.xid;
    entry.dwReceived = Now();
    BYTE* record = reinterpret_cast<BYTE*>(&entry.settings);
    size_t offset = 0;
    for (int i = 0; i < 4; ++i) {
        std::memcpy(record + offset, bytes + starts[i], kSettingsBlockSizes[i]);
        offset += kSettingsBlockSizes[i];
    }
    bool added = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
        const auto found = std::find_if(m_settings.begin(), m_settings.end(),
                                        [&](const CNC_CONFIG_ENTRY& e) { return e.nXID == head.xid; });
        if (found != m_settings.end()) {
            *found = entry;
        } else {
            m_settings.push_back(entry);
            added = true;
        }
    }
    if (notify) {
        if (added)
            PostNotify(CNC_NOTIFY_DEVICE_LIST);
        PostNotify(CNC_NOTIFY_SETTINGS);
    }
    return head.xid;
}

void CNetCNConnector::ExpireDevices() {
    int expired = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
        const auto old = [this](DWORD seen) { return TicksSince(seen) > m_expiryAge; };
        const auto devices = std::remove_if(m_devices.begin(), m_devices.end(),
                                            [&](const CNC_PROFILE& d) { return old(d.lastSeen); });
        expired = static_cast<int>(m_devices.end() - devices);
        m_devices.erase(devices, m_devices.end());
        m_settings.erase(std::remove_if(m_settings.begin(), m_settings.end(),
                                        [&](const CNC_CONFIG_ENTRY& e) { return old(e.dwReceived); }),
                         m_settings.end());
    }
    for (int i = 0; i < expired; ++i)
        PostNotify(CNC_NOTIFY_DEVICE_LIST);
}

void CNetCNConnector::RemoveDevices(int) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    m_devices.clear();
    m_settings.clear();
}

void CNetCNConnector::TouchDevice(DWORD xid) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    for (CNC_PROFILE& device : m_devices)
        if (device.xid == xid)
            device.lastSeen = Now();
}

void CNetCNConnector::StoreDeviceRates(DWORD xid, double sendRate, double receiveRate) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    for (CNC_PROFILE& device : m_devices)
        if (device.xid == xid) {
            device.sendRate = sendRate;
            device.receiveRate = receiveRate;
        }
}

int CNetCNConnector::GetDeviceState(const CNC_PROFILE* profile) {
    if (profile != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
        for (const CNC_PROFILE& device : m_devices)
            if (device.xid == profile->xid)
                return static_cast<int>(device.state);
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    DWORD ip;
    WORD port;
    FC_SESSION* session = m_session.load();
    if (session == nullptr || !TargetAddress(ip, port))
        return -1;
    return FCQ_UL_GetState(session);
}

DWORD CNetCNConnector::GetCurrentXID() {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    return m_target.xid;
}

int CNetCNConnector::GetDeviceInfo(DWORD xid, CNC_PROFILE* profile) {
    if (profile == nullptr)
        return 0;
    *profile = CNC_PROFILE{};
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    for (const CNC_PROFILE& device : m_devices)
        if (device.xid == xid) {
            *profile = device;
            profile->next = nullptr;
            return 1;
        }
    return 0;
}

int CNetCNConnector::GetDeviceConfig(DWORD xid, CNC_CONFIG_ENTRY* entry) {
    if (entry == nullptr)
        return 0;
    *entry = CNC_CONFIG_ENTRY{};
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    for (const CNC_CONFIG_ENTRY& settings : m_settings)
        if (settings.nXID == xid) {
            *entry = settings;
            return 1;
        }
    return 0;
}

int CNetCNConnector::GetDeviceCount() {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    return static_cast<int>(m_devices.size());
}

int CNetCNConnector::GetSettingsCount() {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    return static_cast<int>(m_settings.size());
}

int CNetCNConnector::GetDeviceAt(int index, CNC_PROFILE* profile) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    if (profile == nullptr || index < 0 || index >= static_cast<int>(m_devices.size()))
        return 0;
    *profile = m_devices[static_cast<size_t>(index)];
    profile->next = nullptr;
    return 1;
}

int CNetCNConnector::IsDeviceBusy(DWORD xid) {
    CNC_PROFILE profile;
    return GetDeviceInfo(xid, &profile) && (profile.status & CNC_STATUS_WORKING) != 0 ? 1 : 0;
}

int CNetCNConnector::IsDevicePaused(DWORD xid) {
    CNC_PROFILE profile;
    return GetDeviceInfo(xid, &profile) && (profile.status & CNC_STATUS_PAUSED) != 0 ? 1 : 0;
}

CString CNetCNConnector::GetDeviceDrive(DWORD xid) {
    CNC_PROFILE profile;
    if (!GetDeviceInfo(xid, &profile))
        return "";
    const char letter = profile.drive[0];
    if ((letter == 'U' || letter == 'u') && (profile.status & CNC_STATUS_USB_DRIVE) != 0)
        return "U";
    if ((letter == 'S' || letter == 's') && (profile.status & CNC_STATUS_SD_CARD) != 0)
        return "S";
    return "";
}

int CNetCNConnector::FindDeviceByName(const char* name, CNC_PROFILE* profile, BOOL onlyActive) {
    if (name == nullptr || profile == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_deviceLock);
    for (const CNC_PROFILE& device : m_devices) {
        if (onlyActive && device.state == 0)
            continue;
        if (SameText(device.name, name)) {
            *profile = device;
            profile->next = nullptr;
            return 1;
        }
    }
    return 0;
}

// ---- session operations

int CNetCNConnector::NeedsSession() {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    DWORD ip;
    WORD port;
    FC_SESSION* session = m_session.load();
    if (session == nullptr || !TargetAddress(ip, port))
        return -1;
    return FCQ_UL_GetState(session) == FC_STATE_CONNECTED ? 0 : -3;
}

int CNetCNConnector::SendData(DWORD type, DWORD parameter, const void* data, int length) {
    std::lock_guard<std::recursive_mutex> status(m_statusLock);
    const int need = NeedsSession();
    if (need != 0)
        return need;
    if (length < 0 || length > kCncSendDataMax || (data == nullptr && length > 0))
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_sendDataLock);
    BYTE buffer[kCncReceiveBufferBytes] = {};
    const FC_BLOCK_HEADER header{type, GetCurrentXID(), parameter, static_cast<DWORD>(length)};
    std::memcpy(buffer, &header, sizeof header);
    if (length > 0)
        std::memcpy(buffer + sizeof header, data, static_cast<size_t>(length));
    const int taken = FCQ_UL_Send(m_session.load(), buffer, static_cast<int>(sizeof header) + length, 0, 0);
    if (taken > static_cast<int>(sizeof header) && m_metersReady)
        RateMeterAdd(&m_sendMeter, static_cast<DWORD>(taken - static_cast<int>(sizeof header)));
    return taken;
}

int CNetCNConnector::CanSendData() {
    std::lock_guard<std::recursive_mutex> status(m_statusLock);
    const int need = NeedsSession();
    return need != 0 ? need : FCQ_UL_CanSend(m_session.load());
}

int CNetCNConnector::HasReceivedData() {
    std::lock_guard<std::recursive_mutex> status(m_statusLock);
    const int need = NeedsSession();
    return need != 0 ? need : FCQ_UL_HasData(m_session.load());
}

int CNetCNConnector::ReceiveData(DWORD* type, DWORD* parameter, void* buffer, int length) {
    std::lock_guard<std::recursive_mutex> status(m_statusLock);
    const int need = NeedsSession();
    if (need != 0)
        return need;
    std::lock_guard<std::recursive_mutex> lock(m_receiveDataLock);
    return FCQ_UL_Receive(m_session.load(), buffer, length, type, parameter, nullptr, nullptr);
}

int CNetCNConnector::SendFile(const char* text, int operation) {
    if (text == nullptr)
        return 0;
    std::string path(text);
    path = path.substr(0, path.find('|'));
    if (operation == FC_FILE_OP_PUT) {
        // A local part that names a file is that file, "," and all (the session opens it so too); only
        // otherwise is the file the text before the first ",".
        auto isFile = [](const std::string& local) {
            std::error_code error;
            return std::filesystem::is_regular_file(winport::NativePath(local.c_str()), error);
        };
        if (!isFile(path) && !isFile(path.substr(0, path.find(','))))
            return 0;
    }
    int opened = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        opened = FCQ_UL_OpenFile(m_session.load(), operation, text) == FC_FILE_OPENED ? 1 : 0;
    }
    if (opened)
        Wake(); // the open request goes out now, not at the next session step
    return opened;
}

void CNetCNConnector::CancelFileTransfer() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_statusLock);
        FCQ_UL_CancelFile(m_session.load());
    }
    Wake();
}

int CNetCNConnector::GetFileState() {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    FC_SESSION* session = m_session.load();
    return session != nullptr ? FCQ_UL_GetFileState(session) : -1;
}

int CNetCNConnector::GetFileResult() {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    return FCQ_UL_GetFileResult(m_session.load());
}

long CNetCNConnector::GetFileBytesDone() {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    FC_SESSION* session = m_session.load();
    return session != nullptr ? FCQ_UL_GetFileBytesSent(session) : -1;
}

double CNetCNConnector::GetTxRate() {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    return m_metersReady ? RateMeterGetAverage(&m_sendMeter) : 0.0;
}

double CNetCNConnector::GetRxRate() {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    return m_metersReady ? RateMeterGetAverage(&m_receiveMeter) : 0.0;
}

int CNetCNConnector::GetStatusRecord(void* record) {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    if (record == nullptr || ReadDword(m_statusRecord) == 0)
        return 0;
    std::memcpy(record, m_statusRecord, sizeof m_statusRecord);
    std::memset(m_statusRecord, 0, sizeof(DWORD));
    return 1;
}

DWORD CNetCNConnector::GetStatusValue() {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    return ReadDword(m_statusRecord + 36);
}

int CNetCNConnector::IsIdentityOverdue() {
    std::lock_guard<std::recursive_mutex> lock(m_statusLock);
    if (m_identityWatch.load() != 0 && TicksSince(m_lastIdentityReply) > kCncIdentityOverdueMs) {
        m_lastIdentityReply = Now();
        return 1;
    }
    return 0;
}

int CNetCNConnector::HasSession() {
    return m_session.load() != nullptr ? 1 : 0;
}

int CNetCNConnector::IsBulkActive() {
    return m_bulkActive.load();
}

// ---- the computer's addresses

int CNetCNConnector::GetHostAddresses(CStringArray& addresses, CStringArray& second) {
    addresses.RemoveAll();
    second.RemoveAll();
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return 0;
    hostent* host = gethostbyname(name);
    if (host == nullptr) {
        const int error = WSAGetLastError();
        if (error == WSAHOST_NOT_FOUND)
            FCQ_Log("Host not found\n");
        else if (error == WSANO_DATA)
            FCQ_Log("No data record found\n");
        else
            FCQ_Log("Function failed with error: %ld\n", static_cast<long>(error));
        return 0;
    }
    FCQ_Log("Function returned:\n");
    FCQ_Log("\tOfficial name: %s\n", host->h_name);
    for (int i = 0; host->h_aliases != nullptr && host->h_aliases[i] != nullptr; ++i)
        FCQ_Log("\tAlternate name #%d: %s\n", i + 1, host->h_aliases[i]);
    FCQ_Log("\tAddress type: ");
    if (host->h_addrtype == AF_INET)
        FCQ_Log("AF_INET\n");
    else
        FCQ_Log(" %d\n", host->h_addrtype);
    FCQ_Log("\tAddress length: %d\n", host->h_length);
    if (host->h_addrtype == AF_INET && host->h_length == 4) {
        for (int i = 0; host->h_addr_list[i] != nullptr; ++i) {
            in_addr address;
            std::memcpy(&address, host->h_addr_list[i], sizeof address);
            const char* dotted = inet_ntoa(address);
            FCQ_Log("\tIP Address #%d: %s\n", i + 1, dotted);
            const DWORD value = ntohl(address.s_addr);
            if (value == 0 || (value >> 16) == 0x7F00)
                continue;
            addresses.Add(dotted);
        }
    }
    return static_cast<int>(addresses.GetSize());
}

bool CncNamesOneJob(const char* name, size_t length) {
    if (name == nullptr)
        return false;
    bool blanksOnly = true;
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == '\0' || name[i] == '*' || name[i] == '?')
            return false;
        blanksOnly = blanksOnly && name[i] == ' ';
    }
    return !blanksOnly;
}

bool CncStartTextNamesJob(const char* text, int length) {
    if (text == nullptr || length <= 0 || std::memchr(text, 0, static_cast<size_t>(length)) != nullptr)
        return false;
    std::string_view job(text, static_cast<size_t>(length));
    const size_t blank = job.find(' ');
    if (blank != std::string_view::npos)
        job.remove_prefix(blank + 1);
    if (job.size() >= 2 && std::isalpha(static_cast<unsigned char>(job[0])) && job[1] == ':') {
        job.remove_prefix(2);
        if (!job.empty() && (job[0] == '/' || job[0] == '\\'))
            job.remove_prefix(1);
    }
    return CncNamesOneJob(job.data(), job.size());
}

DWORD ParseDottedAddress(const char* text) {
    if (text == nullptr)
        return 0;
    int dots = 0;
    for (const char* c = text; *c != '\0'; ++c)
        dots += *c == '.';
    if (dots < 3)
        return 0;
    DWORD value = FCQ_ParseDecimal(text);
    const char* at = text;
    for (int i = 0; i < 3; ++i) {
        at = std::strchr(at, '.') + 1;
        value = value * 256 + FCQ_ParseDecimal(at);
    }
    return value;
}

int CNetCNConnector::GetAdapterTable() {
    m_adapterCount = 0;
    std::vector<BYTE> buffer(40960);
    ULONG size = static_cast<ULONG>(buffer.size());
    IP_ADAPTER_INFO* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (GetAdaptersInfo(info, &size) != 0)
        return 0; // no adapter list: no local addresses
    for (; info != nullptr && m_adapterCount < kCncAdapterMax; info = info->Next) {
        const char* address = info->IpAddressList.IpAddress.String;
        const char* mask = info->IpAddressList.IpMask.String;
        if (std::strncmp(address, "0.", 2) == 0 || std::strncmp(address, "127.", 4) == 0 ||
            std::strcmp(address, "255.255.255.255") == 0 || std::strcmp(mask, "255.255.255.255") == 0)
            continue;
        CNC_ADAPTER& adapter = m_adapters[m_adapterCount++];
        adapter = CNC_ADAPTER{};
        std::snprintf(adapter.name, sizeof adapter.name, "%.255s", info->AdapterName);
        std::memcpy(adapter.mac, info->Address, sizeof adapter.mac);
        std::snprintf(adapter.address, sizeof adapter.address, "%.16s", address);
        std::snprintf(adapter.mask, sizeof adapter.mask, "%.16s", mask);
    }
    return m_adapterCount;
}

int CNetCNConnector::GetLocalAddresses(CStringArray& addresses, CStringArray& broadcasts) {
    GetAdapterTable();
    addresses.RemoveAll();
    broadcasts.RemoveAll();
    for (int i = 0; i < m_adapterCount; ++i) {
        const DWORD address = ParseDottedAddress(m_adapters[i].address);
        const DWORD mask = ParseDottedAddress(m_adapters[i].mask);
        const DWORD broadcast = (address & mask) | ~mask;
        CString text;
        text.Format("%d.%d.%d.%d", static_cast<int>(broadcast >> 24),
                    static_cast<int>((broadcast >> 16) & 0xFF), static_cast<int>((broadcast >> 8) & 0xFF),
                    static_cast<int>(broadcast & 0xFF));
        addresses.Add(m_adapters[i].address);
        broadcasts.Add(text);
    }
    return m_adapterCount;
}
