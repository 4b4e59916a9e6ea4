// The module's process-wide state and the controller's side of the session.
//
// The identity (what this module says about itself in PROBE_ACK, CONFIG_ACK, INIT_ACK and BYE_ACK) and
// the block retrieval record are shared by every session of the process, under one lock. They take their
// defaults when the first session of the process is made, so a second session made on another thread
// (the discovery dialog's) does not wipe what the first one established.
//
// Block retrieval: a BLOCK_GET starts it; the first block leaves on the next timer step; each block is
// sent again every 500 ms until its BLOCK_DATA_ACK arrives, and the retrieval is dropped after the third
// resend. The blocks themselves come from the controller's store, which this module does not hold, so
// its sending step sends nothing.
#include "netcncdriver/fcresponder.h"

#include "common/ticksince.h"
#include "netcncdriver/cncprofile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace {

// Checked while a probe is being noted, so a silent prober stays listed until the next PROBE from
// any station arrives.
constexpr DWORD kProberExpiryMs = 5000;
constexpr DWORD kBlockResendMs = 500;
constexpr DWORD kBlockTriesLimit = 3;
constexpr size_t kBlockTextMax = 62;
constexpr int kIdentityTextMax = 31;

// The order of the values matters: OnBlockDataAck and FCQ_BlockRetrieveStep test for "at least
// kRetrieveSent" to cover both states that wait for an acknowledgement.
enum : int { kRetrieveNone = 0, kRetrieveStarted = 1, kRetrieveSent = 2, kRetrieveLast = 3 };

struct BlockRetrieval {
    int kind;
    int state;
    WORD request16;               // request payload, offset 0
    DWORD request32;              // request payload, offset 2
    char text[kBlockTextMax + 1]; // request payload, offset 6
    // Travels as a 16-bit sequence, so an acknowledgement is compared with the low 16 bits: block
    // 65536 is acknowledged as 0.
    DWORD blockNumber;
    DWORD tries;
    DWORD offset;
    DWORD blockSize;
    DWORD sendTick;
};

// Guards g_liveSessions, g_identity and g_retrieval. A std::mutex cannot be taken twice by one
// thread, so code that holds it must not call FCQ_BuildIdentityText or the other functions here
// that lock it.
std::mutex g_moduleMutex;
int g_liveSessions = 0;
FC_MODULE_IDENTITY g_identity;
BlockRetrieval g_retrieval;
// Whether g_retrieval holds a retrieval: set under the mutex, read without it by the timer step that
// every session's network thread runs each turn (nearly always with nothing to do).
std::atomic<bool> g_retrievalUnderWay{false};

// After any change of g_retrieval; mutex held.
void NoteRetrievalState() {
    g_retrievalUnderWay = g_retrieval.state != kRetrieveNone;
}

// Mutex held by the caller. Addresses are plain numbers with the first octet in the top byte,
// which is why the 24-bit network mask reads 0xFFFFFF00. The xid is derived from the four did
// words and so has to be set after them; ApplyConfig accepts a settings text by comparing with it.
void SetDefaultIdentity() {
    g_identity = FC_MODULE_IDENTITY{};
    g_identity.dhcp = 1;
    g_identity.ip = 0xC0A800FE;
    g_identity.subnet = 0xFFFFFF00;
    g_identity.gateway = 0xC0A80001;
    g_identity.dns = 0xC0A80001;
    g_identity.port = FC_CONTROLLER_PORT;
    std::snprintf(g_identity.mac, sizeof g_identity.mac, "%s", "00:01:24:38:0A:0B");
    std::snprintf(g_identity.name, sizeof g_identity.name, "%s", "DiRAZ");
    g_identity.xid = g_identity.did[0] + g_identity.did[1] + g_identity.did[2] + g_identity.did[3];
}

// The controller's store would supply the block; this module has none.
void SendRetrievalBlock(FC_SESSION*, const BlockRetrieval&) {}

// The length sent counts the terminating NUL, as for the other text payloads.
void AnswerText(FC_SESSION* session, WORD type, const char* text, DWORD address, WORD port) {
    FCQ_SendControl(session, type, 0, text, static_cast<WORD>(std::strlen(text) + 1), address, port);
}

// Must be called without the module mutex, because FCQ_BuildIdentityText takes it. When the text
// does not fit, the length is 0 and the packet goes out with an empty payload.
void SendIdentityTo(FC_SESSION* session, WORD type, WORD seq, DWORD address, WORD port) {
    char text[FC_SLOT_PACKET_SIZE];
    const int len = FCQ_BuildIdentityText(session, text, sizeof text);
    FCQ_SendControl(session, type, seq, text, static_cast<WORD>(len), address, port);
}

// Keeps the table of stations that probe this session, keyed by port; port 0 marks a free entry.
// The first pass refreshes the sender's entry and frees expired ones, the second puts a new sender
// into the first free entry. With no entry free the newcomer is not recorded, yet the caller still
// answers its probe.
void NoteProber(FC_SESSION* session, WORD port) {
    bool known = false;
    for (FC_PROBER& prober : session->probers) {
        if (prober.port == 0)
            continue;
        if (prober.port == port) {
            prober.lastHeardTick = StoredTick();
            // The loop goes on after the match so that expired entries further down are freed in
            // the same pass.
            known = true;
        } else if (TicksSince(prober.lastHeardTick) > kProberExpiryMs) {
            FCQ_Log("Probing station timeout @ port=%lu\r\n", static_cast<DWORD>(prober.port));
            prober = FC_PROBER{};
        }
    }
    if (known)
        return;
    for (FC_PROBER& prober : session->probers)
        if (prober.port == 0) {
            prober.port = port;
            prober.lastHeardTick = StoredTick();
            FCQ_Log("New probing station @ port=%lu\r\n", static_cast<DWORD>(port));
            return;
        }
}

// Takes over the fields the settings text carries and leaves the others as they are, then answers
// with the resulting identity. A text without an XID, or with another module's XID, is dropped
// without an answer, because settings are broadcast and reach every module on the port.
void ApplyConfig(FC_SESSION* session, const BYTE* payload, WORD len, DWORD address, WORD port) {
    const char* text = reinterpret_cast<const char*>(payload);
    const int textLength = len;
    DWORD xid = 0;
    char value[kIdentityTextMax + 1];
    {
        // The scope ends before the answer is sent: SendIdentityTo locks the same mutex, and
        // holding it there would block this thread on itself.
        std::lock_guard<std::mutex> lock(g_moduleMutex);
        if (FCQ_GetParam(text, textLength, "XID", value, sizeof value, &xid) <= 0 || xid != g_identity.xid)
            return;
        // Each number is written straight into the identity. FCQ_GetParam leaves its output alone
        // when the key is absent, so a missing field keeps its current value.
        const struct {
            const char* key;
            DWORD* field;
        } numbers[] = {{"DHCP", &g_identity.dhcp},       {"LOG", &g_identity.log},
                       {"IP", &g_identity.ip},           {"SUBNET", &g_identity.subnet},
                       {"GATEWAY", &g_identity.gateway}, {"DNS", &g_identity.dns},
                       {"PORT", &g_identity.port}};
        for (const auto& number : numbers)
            FCQ_GetParam(text, textLength, number.key, value, sizeof value, number.field);
        if (FCQ_GetParam(text, textLength, "MAC", value, sizeof value, nullptr) > 0) {
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char above 127 may have.
            for (char* c = value; *c != '\0'; ++c)
                *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            std::snprintf(g_identity.mac, sizeof g_identity.mac, "%s", value);
        }
        if (FCQ_GetParam(text, textLength, "NAME", value, sizeof value, nullptr) > 0)
            std::snprintf(g_identity.name, sizeof g_identity.name, "%s", value);
    }
    SendIdentityTo(session, FC_PACKET_TYPE_CONFIG_ACK, 0, address, port);
}

// Records the request for the timer step to act on. A payload that ends early is accepted, and the
// fields it does not reach stay zero. While a retrieval is under way a further request changes
// nothing, although the caller has already acknowledged it.
void StartRetrieval(const BYTE* payload, WORD len) {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (g_retrieval.state != kRetrieveNone)
        return;
    // Clearing the record also supplies the NUL behind text, since the copy below brings over the
    // characters alone.
    g_retrieval = BlockRetrieval{};
    g_retrieval.kind = 2;
    g_retrieval.state = kRetrieveStarted;
    if (len >= sizeof(WORD))
        std::memcpy(&g_retrieval.request16, payload, sizeof(WORD));
    // Copied bytewise because offset 2 is not aligned for a DWORD; the field needs 2 + 4 = 6
    // payload bytes.
    if (len >= 2 + sizeof(DWORD))
        std::memcpy(&g_retrieval.request32, payload + 2, sizeof(DWORD));
    // The text runs to its first NUL, the end of the payload or 62 characters. With len 10 at most
    // 4 characters are read; with len 100 the 94 remaining bytes are cut to 62.
    if (len > 6) {
        const size_t available = std::min<size_t>(len - 6, kBlockTextMax);
        size_t n = 0;
        while (n < available && payload[6 + n] != 0)
            ++n;
        std::memcpy(g_retrieval.text, payload + 6, n);
    }
    // The first number comes from the low byte of the tick count and lies between 1 and 255: a
    // tick of 0x12345600 gives 0, which is raised to 1.
    g_retrieval.blockNumber = GetTickCount() & 0xFF;
    if (g_retrieval.blockNumber == 0)
        g_retrieval.blockNumber = 1;
    NoteRetrievalState();
    FCQ_Log("Block Retrieve Started\r\n");
}

// Moves the retrieval on when the block in flight is acknowledged. The number grows with each
// accepted acknowledgement, so a repeated one for the previous block no longer matches and cannot
// skip a block.
void OnBlockDataAck(FC_SESSION* session, WORD seq) {
    FCQ_Log("FC_PACKET_TYPE_BLOCK_DATA_ACK received, seq=%d\r\n", static_cast<int>(seq));
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (g_retrieval.state < kRetrieveSent || seq != (g_retrieval.blockNumber & 0xFFFF))
        return;
    if (g_retrieval.state == kRetrieveLast) {
        g_retrieval = BlockRetrieval{};
        NoteRetrievalState();
        FCQ_Log("Block Retrieve Done\r\n");
        return;
    }
    // The tries count per block, so the next block starts with its full allowance.
    g_retrieval.tries = 0;
    ++g_retrieval.blockNumber;
    g_retrieval.offset += g_retrieval.blockSize;
    SendRetrievalBlock(session, g_retrieval);
    // Restarts the 500 ms wait; with the old tick the step could count the new block as overdue at
    // once.
    g_retrieval.sendTick = StoredTick();
}

} // namespace

// Called from FCQ_Init and paired with FCQ_ModuleRelease in FCQ_Destroy. The test sees the count
// before the increment, so the defaults are set on the change from 0 to 1.
void FCQ_ModuleAcquire() {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (g_liveSessions++ == 0) {
        SetDefaultIdentity();
        g_retrieval = BlockRetrieval{};
        NoteRetrievalState();
    }
}

// The identity stays readable after the last release; it is reset by the next acquire. A release
// without an acquire leaves the count at 0.
void FCQ_ModuleRelease() {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (g_liveSessions > 0)
        --g_liveSessions;
}

// FCQ_Close passes 0, 0 to show that no station owns the module.
void FCQ_ModuleSetOwner(DWORD address, DWORD port) {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    g_identity.ownerIP = address;
    g_identity.ownerPort = port;
}

// Returns a copy made under the lock, so the caller sees fields that belong together and needs no
// lock to read them.
FC_MODULE_IDENTITY FCQ_GetModuleIdentity() {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    return g_identity;
}

int FCQ_GetBlockRetrieveState() {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    return g_retrieval.state;
}

// Formats the shared identity as NAME[value] fields and returns the length including the NUL, or 0
// when it does not fit. It also writes the asking session's state into the shared record, so the
// mutex protects a write here as well as the reads.
int FCQ_BuildIdentityText(FC_SESSION* session, char* buffer, int bufferSize) {
    if (session == nullptr || buffer == nullptr || bufferSize <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    FC_MODULE_IDENTITY& id = g_identity;
    id.state = static_cast<DWORD>(session->state.load());
    id.xMax = id.yMax = id.zMax = 0;
    // The field order matters to readers: FCQ_GetParam takes the first place where a key matches,
    // so IP must precede OWNERIP and PORT must precede OWNERPORT.
    const int n = std::snprintf(
        buffer, static_cast<size_t>(bufferSize),
        "STATE[%u]XID[%u]DHCP[%u]LOG[%u]IP[%u]SUBNET[%u]GATEWAY[%u]DNS[%u]PORT[%u]OWNERIP[%u]OWNERPORT[%u]"
        "DID[%08X%08X%08X%08X]MAC[%s]NAME[%s]XMAX[%u]YMAX[%u]ZMAX[%u]CHKBIT[%08X]VER[%08X%08X]MODEL[%s]",
        id.state, id.xid, id.dhcp, id.log, id.ip, id.subnet, id.gateway, id.dns, id.port, id.ownerIP,
        id.ownerPort, id.did[0], id.did[1], id.did[2], id.did[3], id.mac, id.name, id.xMax, id.yMax, id.zMax,
        id.chkBit, id.ver[0], id.ver[1], id.model[0] != '\0' ? id.model : "wTEQ");
    // snprintf returns the length the whole text needs without its NUL, so n equal to bufferSize
    // is already one byte too long. The buffer is emptied so that no cut text can be used.
    if (n < 0 || n >= bufferSize) {
        buffer[0] = '\0';
        return 0;
    }
    return n + 1;
}

// Sends one packet outside the send ring: it takes no data sequence and is not resent from here.
// Address 0 and port 0 stand for the session's peer when FCQ_BF_SendTo is the send function. The
// packet lives on this stack, so a send function has to finish with it before it returns.
void FCQ_SendControl(FC_SESSION* session, WORD type, WORD seq, const void* payload, WORD len, DWORD address,
                     WORD port) {
    if (session == nullptr || session->sendFunction == nullptr)
        return;
    BYTE packet[FC_SLOT_PACKET_SIZE];
    // A payload too long for the packet buffer gives 0, and nothing is sent.
    const size_t n = FCQ_BuildPacket(packet, sizeof packet, seq, type, payload, len);
    if (n != 0)
        session->sendFunction(session, packet, n, address, port);
}

// FCQ_OnIntactPacket calls this under the state lock before it looks at the session state. False
// hands the packet back to the state handling there.
bool FCQ_ResponderOnPacket(FC_SESSION* session, WORD type, WORD seq, const BYTE* payload, WORD len,
                           DWORD address, WORD port) {
    switch (type) {
    case FC_PACKET_TYPE_PROBE:
        session->proberAddress = address;
        session->proberPort = port;
        NoteProber(session, port);
        // The answer carries the session's initial sequence, the same number a later INIT_ACK will
        // carry.
        SendIdentityTo(session, FC_PACKET_TYPE_PROBE_ACK, session->initialSeq, address, port);
        return true;
    case FC_PACKET_TYPE_CONFIG:
        FCQ_Log("FC_PACKET_TYPE_CONFIG received\r\n");
        session->proberAddress = address;
        session->proberPort = port;
        // The range test relies on the order of the state constants. Between these two states the
        // settings are left alone and the sender gets an ERR text, which starts with its decimal
        // code.
        if (session->state >= FC_STATE_CONNECTING && session->state <= FC_STATE_PEER_CLOSED) {
            char text[64];
            std::snprintf(text, sizeof text, "%d, FAILED: Can't config while being connected",
                          FC_ERROR_CONFIG_REFUSED);
            AnswerText(session, FC_PACKET_TYPE_ERR, text, address, port);
            FCQ_Log("\t\tFailed to config\r\n");
        } else {
            ApplyConfig(session, payload, len, address, port);
        }
        return true;
    case FC_PACKET_TYPE_START:
    case FC_PACKET_TYPE_PAUSE:
    case FC_PACKET_TYPE_RESUME:
    case FC_PACKET_TYPE_CANCEL: {
        // The index takes the request types to be two apart, with each acknowledgement at type +
        // 1: PAUSE + 4 gives 4 / 2 = 2, CANCEL.
        static const char* const names[] = {"PAUSE", "RESUME", "CANCEL", "START"};
        FCQ_Log("FC_PACKET_TYPE_%s received\r\n", names[(type - FC_PACKET_TYPE_PAUSE) / 2]);
        FCQ_SendControl(session, static_cast<WORD>(type + 1), 0, nullptr, 0);
        return true;
    }
    // Returning true consumes these answers, so they do not reach the state handling.
    case FC_PACKET_TYPE_PAUSE_ACK:
    case FC_PACKET_TYPE_RESUME_ACK:
    case FC_PACKET_TYPE_CANCEL_ACK:
    case FC_PACKET_TYPE_PROBE_ACK:
        return true;
    case FC_PACKET_TYPE_BLOCK_GET:
        FCQ_Log("FC_PACKET_TYPE_BLOCK_GET received\r\n");
        FCQ_SendControl(session, FC_PACKET_TYPE_BLOCK_GET_ACK, 0, nullptr, 0);
        StartRetrieval(payload, len);
        return true;
    case FC_PACKET_TYPE_BLOCK_DATA_ACK:
        OnBlockDataAck(session, seq);
        return true;
    default:
        return false;
    }
}

// Accepts a station while listening. The peer is stored first because the INIT_ACK is sent to
// address 0, port 0, which resolves to it. The identity text is built before the owner and the
// state change, so it still reports the earlier ones.
void FCQ_ResponderOnInit(FC_SESSION* session, WORD seq, DWORD address, WORD port) {
    FCQ_Log("FC_PACKET_TYPE_INIT received, seq=%u\r\n", seq);
    session->peerAddress = address;
    session->peerPort = port;
    {
        EnterCriticalSection(&session->receiveLock);
        // The initiator numbers its first data packet with the sequence of its INIT, so that is
        // the one to expect; packets left in the ring are forgotten.
        session->expectedSeq = seq;
        session->receivedCount = 0;
        session->receiveHead = 0;
        session->receiveTail = 0;
        LeaveCriticalSection(&session->receiveLock);
    }
    SendIdentityTo(session, FC_PACKET_TYPE_INIT_ACK, session->initialSeq, 0, 0);
    FCQ_ModuleSetOwner(address, port);
    session->state = FC_STATE_CONNECTED;
    session->lastActivityTick = StoredTick();
    FCQ_Log("\t\tstatus: CONNECTED\r\n");
}

// Called from FCQ_Poll when no file data was pumped. The flag is a quick way out; the state is
// read again under the mutex because it may have changed in between.
void FCQ_BlockRetrieveStep(FC_SESSION* session) {
    if (!g_retrievalUnderWay.load())
        return;
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (g_retrieval.state == kRetrieveStarted) {
        SendRetrievalBlock(session, g_retrieval);
        g_retrieval.state = kRetrieveSent;
        g_retrieval.sendTick = StoredTick();
        FCQ_Log("First Block Sent: state=%d\r\n", g_retrieval.state);
    } else if (g_retrieval.state >= kRetrieveSent && TicksSince(g_retrieval.sendTick) > kBlockResendMs) {
        // Waits 1 to 3 end in a resend; the fourth makes tries 4, above the limit of 3, and drops
        // the record. An unanswered block is thus given up about 2000 ms after its first sending.
        if (++g_retrieval.tries > kBlockTriesLimit) {
            g_retrieval = BlockRetrieval{};
            NoteRetrievalState();
            FCQ_Log("Block Retrieve Timeout\r\n");
            return;
        }
        SendRetrievalBlock(session, g_retrieval);
        g_retrieval.sendTick = StoredTick();
        FCQ_Log("Block Resent:%d, retry=%d\r\n", static_cast<int>(g_retrieval.blockNumber),
                static_cast<int>(g_retrieval.tries));
    }
}

namespace {

// A value of a field text ends at its first "]" on the other side, so it is cut there.
std::string FieldText(const char* value, size_t size) {
    size_t n = 0;
    // The size is tested first, so an array filled to its last byte without a NUL is not read past
    // its end.
    while (n < size && value[n] != '\0' && value[n] != ']')
        ++n;
    return std::string(value, n);
}

} // namespace

void FCQ_SendProbe(FC_SESSION* session, WORD port) {
    if (session != nullptr)
        FCQ_SendControl(session, FC_PACKET_TYPE_PROBE, 0, nullptr, 0, FC_BROADCAST_ADDRESS, port);
}

// Broadcasts the profile's settings; the XID in the text selects the module that applies them, as
// ApplyConfig shows. No answer is awaited here.
void FCQ_SendSettings(FC_SESSION* session, const CNC_PROFILE& profile, WORD port, const struct tm* clock) {
    if (session == nullptr)
        return;
    std::tm now{};
    if (clock == nullptr) {
        SYSTEMTIME local;
        GetLocalTime(&local);
        // A tm counts years from 1900 and months from 0, so December 2024 becomes 124 and 11.
        now.tm_year = local.wYear - 1900;
        now.tm_mon = local.wMonth - 1;
        now.tm_mday = local.wDay;
        now.tm_hour = local.wHour;
        now.tm_min = local.wMinute;
        now.tm_sec = local.wSecond;
        clock = &now;
    }
    char text[FC_SLOT_PACKET_SIZE];
    // The temporary strings made by FieldText live until the end of this statement, so their c_str
    // pointers stay valid during the formatting.
    const int n =
        std::snprintf(text, sizeof text,
                      "XID[%u]DHCP[%u]LOG[%u]IP[%u]SUBNET[%u]GATEWAY[%u]DNS[%u]PORT[%u]CLOCK[%u,%u]MAC[%s]"
                      "NAME[%s]",
                      profile.xid, profile.dhcp, profile.log, profile.ip, profile.subnet, profile.gateway,
                      profile.dns, profile.port, ClockDateValue(*clock), ClockTimeValue(*clock),
                      FieldText(profile.mac, sizeof profile.mac).c_str(),
                      FieldText(profile.name, sizeof profile.name).c_str());
    // A text that was cut is not sent at all, since its last fields would be missing or broken.
    if (n > 0 && static_cast<size_t>(n) < sizeof text)
        FCQ_SendControl(session, FC_PACKET_TYPE_CONFIG, 0, text, static_cast<WORD>(n + 1),
                        FC_BROADCAST_ADDRESS, port);
}

// The result is smaller than length when the send ring fills up; the caller offers the rest again
// later.
int FCQ_SendBlocks(FC_SESSION* session, DWORD type, DWORD parameter, const void* data, int length) {
    if (session == nullptr || data == nullptr || length <= 0)
        return 0;
    const DWORD xid = FCQ_GetModuleIdentity().xid;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    BYTE packet[sizeof(FC_BLOCK_HEADER) + FC_BLOCK_DATA_MAX];
    // Held over the whole loop so that no other sender puts packets between these blocks.
    // FCQ_UL_Send enters the same critical section again, which Windows allows on one thread.
    EnterCriticalSection(&session->sendLock);
    int taken = 0;
    while (taken < length && session->outstanding < session->sendSlotCount) {
        // With length 2500 the packets carry 1008, 1008 and 484 data bytes.
        const int n = std::min(length - taken, FC_BLOCK_DATA_MAX);
        const FC_BLOCK_HEADER header{type, xid, parameter, static_cast<DWORD>(n)};
        std::memcpy(packet, &header, sizeof header);
        std::memcpy(packet + sizeof header, bytes + taken, static_cast<size_t>(n));
        if (FCQ_UL_Send(session, packet, static_cast<int>(sizeof header) + n, 0, 0) == 0)
            break;
        taken += n;
    }
    LeaveCriticalSection(&session->sendLock);
    return taken;
}

// Joins the payloads of successive packets until the buffer is full or the ring is empty, so one
// result may span several blocks. FCQ_UL_Receive, in contrast, strips the headers and stops at the
// first data.
int FCQ_ReceiveRaw(FC_SESSION* session, void* buffer, int length) {
    if (session == nullptr || buffer == nullptr || length <= 0)
        return 0;
    EnterCriticalSection(&session->receiveLock);
    BYTE* out = static_cast<BYTE*>(buffer);
    int copied = 0;
    while (copied < length && session->receiveSlots[session->receiveHead].state == FC_SLOT_RECEIVED) {
        FC_SLOT& slot = session->receiveSlots[session->receiveHead];
        WORD len;
        std::memcpy(&len, slot.packet + offsetof(FC_PACKET_HEADER, len), sizeof len);
        BYTE* payload = slot.packet + FC_HEADER_SIZE;
        const int take = std::min<int>(len, length - copied);
        std::memcpy(out + copied, payload, static_cast<size_t>(take));
        copied += take;
        // The packet did not fit: its unread bytes move to the front and its len shrinks, so the
        // next call continues there. With len 100 and room for 40, 60 bytes stay. The CRC is not
        // renewed, as it was checked on arrival.
        if (take < len) {
            std::memmove(payload, payload + take, static_cast<size_t>(len - take));
            const WORD rest = static_cast<WORD>(len - take);
            std::memcpy(slot.packet + offsetof(FC_PACKET_HEADER, len), &rest, sizeof rest);
            break;
        }
        slot.state = FC_SLOT_FREE;
        --session->receivedCount;
        session->receiveHead = (session->receiveHead + 1) % session->receiveSlotCount;
        // The peer was told to wait when the ring was full. The first freed slot clears the flag
        // and reports room once.
        if (session->busy) {
            session->busy = 0;
            session->lastActivityTick = StoredTick();
            const WORD ready = 0;
            FCQ_SendControl(session, FC_PACKET_TYPE_BUSY, 0, &ready, sizeof ready);
            session->lastSendTick = StoredTick();
        }
    }
    LeaveCriticalSection(&session->receiveLock);
    return copied;
}
