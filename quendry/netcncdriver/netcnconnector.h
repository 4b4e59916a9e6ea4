// The station's link to network controllers: one UDP socket, one network thread, the lists of the
// controllers heard on the network, the command packets with their retries, and one reliable session to
// the chosen controller (the target). See netcnconnector.cpp for the thread and the dispatch.
//
// A connector runs in one of two modes:
//   discovery (the default): every probe period it drops silent controllers and broadcasts a probe and a
//     settings request; the answers fill the device and settings lists;
//   connect (Connect): it opens a session to the target, probes it every probe period, resends pending
//     commands, runs the bulk transfers (file list, delete, firmware read-back) and reports to its window.
// Events reach one window as UM_CNC_NOTIFY (wParam a CNC_NOTIFY_ code, lParam the connector; for
// CNC_NOTIFY_TEXT a posted text made by AllocPostedText that the window frees).
//
// The controller port and the broadcast address are settings (7878 and 255.255.255.255 by default), so a
// test can run controllers on loopback.
#pragma once

#include "netcncdriver/cncprofile.h"
#include "netcncdriver/flowcontrolqueue.h"
#include "netcncdriver/ratemeter.h"
#include "netdevicepara.h"
#include "winport.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline constexpr UINT UM_CNC_NOTIFY = 0x8131;

// Notification codes (wParam of UM_CNC_NOTIFY). 4, 5 and 7 to 13 are posted by the session itself.
enum : WPARAM {
    CNC_NOTIFY_DEVICE_LIST = 1,   // a device or settings entry was added or expired, a probe answer came
    CNC_NOTIFY_CONFIG_ACK = 2,    // a settings text was accepted (CONFIG answer)
    CNC_NOTIFY_CONNECTED = 3,     // the session became connected
    CNC_NOTIFY_DATA_RECEIVED = 4, // FC_NOTIFY_DATA_ARRIVED
    CNC_NOTIFY_DATA_SENT = 5,     // FC_NOTIFY_SEND_DONE
    CNC_NOTIFY_CLOSED = 6,        // the session closed (also: the socket could not be opened or bound)
    CNC_NOTIFY_FILE_OPENING = 7,
    CNC_NOTIFY_FILE_OPENED = 8,
    CNC_NOTIFY_FILE_OPEN_FAILED = 9,
    CNC_NOTIFY_FILE_TIMEOUT = 10,
    CNC_NOTIFY_FILE_CLOSING = 11, // never posted; receivers know the code
    CNC_NOTIFY_FILE_CLOSED = 12,
    CNC_NOTIFY_FILE_FAILED = 13,
    CNC_NOTIFY_FILE_LIST = 14,     // the last file-list block arrived; the list is published
    CNC_NOTIFY_FIRMWARE_DONE = 16, // the last firmware block arrived
    CNC_NOTIFY_TEXT = 17,          // a controller text; lParam is the posted text
    CNC_NOTIFY_STATUS = 18,        // a status record of the target arrived
    CNC_NOTIFY_SETTINGS = 19,      // a settings record was stored
    CNC_NOTIFY_FILE_DELETED = 20,  // the last block of a delete request arrived
    CNC_NOTIFY_ERROR = 21,         // an error text with a negative code arrived
    CNC_NOTIFY_BULK_FAILED = 22,   // a bulk request ended without its whole answer (GetBulkOutcome says how)
    CNC_NOTIFY_COMMAND_ENDED = 23, // a start text, settings record, pause, resume or cancel ended
                                   // (GetCommandOutcome says how)
};

// Command packet types beside the session's own (flowcontrolqueue.h).
enum : WORD {
    FC_PACKET_TYPE_PROFILE = 15,
    FC_PACKET_TYPE_SETTINGS = 52,
    FC_PACKET_TYPE_SETTINGS_ACK = 53,
    FC_PACKET_TYPE_SETTINGS_GET = 54,
    FC_PACKET_TYPE_SETTINGS_DATA = 55,
    FC_PACKET_TYPE_TEXT = 72,
    FC_PACKET_TYPE_VKEY = 74,
    FC_PACKET_TYPE_VKEY_ACK = 75,
    FC_PACKET_TYPE_STATUS = 76,
    FC_PACKET_TYPE_NOTICE = 77,
    FC_PACKET_TYPE_NOTICE_ACK = 78,
    FC_PACKET_TYPE_BLOCK_DATA = 82,
};

// Kinds of bulk transfer (command 80).
enum : int {
    BLOCK_TYPE_FILE_LIST = 1,
    BLOCK_TYPE_FILE_DELETE = 2,
    BLOCK_TYPE_FILE_FW = 3,
};

// Flags of a bulk block (CNC_BLOCK_DATA_HEAD::flags).
inline constexpr DWORD CNC_BLOCK_FLAG_LAST = 0x1;
inline constexpr DWORD CNC_BLOCK_FLAG_FIRST = 0x2;

// What SendBulkRequest did. Only CNC_BULK_SENT put a request on the link.
inline constexpr int CNC_BULK_SENT = 1;
inline constexpr int CNC_BULK_REFUSED_NAME = 0;     // the pattern is longer than kCncBulkNameMax
inline constexpr int CNC_BULK_REFUSED_BUSY = -1;    // the controller runs a job (CNC_STATUS_WORKING)
inline constexpr int CNC_BULK_REFUSED_PENDING = -2; // another request of the link has not ended yet
inline constexpr int CNC_BULK_REFUSED_NO_LINK = -3; // the network thread has no socket open
inline constexpr int CNC_BULK_REFUSED_NO_JOB = -4;  // a delete that names no single job (CncNamesOneJob)

// How a bulk request ended (CNC_BULK_OUTCOME::result).
enum : int {
    CNC_BULK_WHOLE = 1,          // its last block came after all the others: list published, delete done
    CNC_BULK_BLOCK_LOST = 2,     // a block of its answer was lost or came out of order
    CNC_BULK_NO_ANSWER = 3,      // the request and all its resends went unanswered
    CNC_BULK_ANSWER_STOPPED = 4, // its blocks stopped coming before the last one
    CNC_BULK_LINK_ENDED = 5,     // the network thread ended while the request ran
};

// What SendCommandString, SendDeviceConfig, SendPause, SendResume and SendCancel did. Only CNC_COMMAND_SENT
// put the command on the link;
// it then ends once, answered or not (GetCommandOutcome), with CNC_NOTIFY_COMMAND_ENDED.
inline constexpr int CNC_COMMAND_SENT = 1;
inline constexpr int CNC_COMMAND_REFUSED = 0; // no text or entry, text too long, a start naming no job
inline constexpr int CNC_COMMAND_REFUSED_PENDING = CNC_BULK_REFUSED_PENDING; // the one before still waits
inline constexpr int CNC_COMMAND_REFUSED_NO_LINK = CNC_BULK_REFUSED_NO_LINK; // no connected network thread

// How a start text, settings record, pause, resume or cancel ended (CNC_BULK_OUTCOME::result of
// GetCommandOutcome).
enum : int {
    CNC_COMMAND_ANSWERED = CNC_BULK_WHOLE,        // the controller acknowledged it
    CNC_COMMAND_NO_ANSWER = CNC_BULK_NO_ANSWER,   // the command and all its resends went unanswered
    CNC_COMMAND_LINK_ENDED = CNC_BULK_LINK_ENDED, // the link was closed or restarted while it waited
};

// The last bulk request that ended, or the last command of a kind that ended (then kind is
// the command's packet type, requestId the connector's own number for it, drive, blocks and entries 0).
// In memory only.
struct CNC_BULK_OUTCOME {
    DWORD requestId; // the identifier it was sent with (never 0)
    int kind;        // BLOCK_TYPE_*
    char drive;
    int result;  // CNC_BULK_*
    int blocks;  // blocks of its answer taken in order
    int entries; // file entries taken before the answer stopped (file lists)
};

inline constexpr DWORD kCncBroadcastAddress = 0xFFFFFFFF;
inline constexpr DWORD kCncProbePeriodMs = 2000;
inline constexpr DWORD kCncExpiryAgeMs = 10000;
inline constexpr DWORD kCncCommandRetryMs = 500;
inline constexpr DWORD kCncBulkTimeoutMs = 2000; // request and receive time-outs
inline constexpr DWORD kCncRateStepMs = 1000;
inline constexpr DWORD kCncIdentityOverdueMs = 8000;
inline constexpr int kCncCommandRetries = 3;
inline constexpr int kCncKeyRetries = 5;
inline constexpr int kCncBulkRetries = 5;
inline constexpr int kCncSocketBufferBytes = 64000;
inline constexpr int kCncReceiveBufferBytes = 2048; // at most 2047 read per datagram
inline constexpr int kCncPacketBufferBytes = 512;   // command packets
inline constexpr int kCncTextPacketBytes = 1024;    // settings texts (3) and command texts (77)
inline constexpr int kCncCommandStringMax = kCncPacketBufferBytes - 10; // 502 bytes of command 70
inline constexpr int kCncPostedTextBytes = 256;                         // the text posted with code 17
inline constexpr int kCncStatusRecordBytes = 72;
inline constexpr int kCncBulkPatternMax = 64; // the whole request text: drive letter, ",", pattern
// The longest pattern or file name a bulk request carries whole, after its drive letter and ",".
inline constexpr int kCncBulkNameMax = kCncBulkPatternMax - 2;
inline constexpr int kCncSendDataMax = 1008;  // data bytes of SendData: header and data in one data packet
inline constexpr DWORD kCncStopWaitMs = 5000; // longest wait of Stop for the network thread (real time)
inline constexpr int kCncAdapterMax = 64;

// One file of the controller's drive. Lists handed out by GetFileList are linked both ways and belong
// to the caller (FreeFileList). In memory only.
struct CNC_FILE_ENTRY {
    CNC_FILE_ENTRY* prev;
    CNC_FILE_ENTRY* next;
    DWORD size;     // bytes
    DWORD dateTime; // MS-DOS date in the top 16 bits, time in the low 16 bits
    char name[256]; // at most 254 characters
};

#pragma pack(push, 1)
// Payload of command 52: the size table and the four blocks of the settings record.
struct CNC_SETTINGS_PAYLOAD {
    WORD count;                    // 4, offset 0
    WORD sizes[4];                 // 148, 32, 32, 60, offset 2
    tagNETDEVICESETTINGS settings; // offset 10
};
// Head of a settings reply (55): the size table (count x s16) and the blocks follow.
struct CNC_SETTINGS_REPLY_HEAD {
    DWORD xid;   // offset 0
    SHORT count; // offset 4
};
// Head of a bulk request (80): the request text with its NUL follows.
struct CNC_BULK_REQUEST_HEAD {
    WORD kind;       // BLOCK_TYPE_*, offset 0
    DWORD requestId; // offset 2
};
// Head of a bulk block (82): the block data follows; the packet's sequence numbers the blocks.
struct CNC_BLOCK_DATA_HEAD {
    DWORD flags;     // CNC_BLOCK_FLAG_*, offset 0
    DWORD requestId; // offset 4
};
#pragma pack(pop)
static_assert(sizeof(CNC_SETTINGS_PAYLOAD) == 282);
static_assert(offsetof(CNC_SETTINGS_PAYLOAD, sizes) == 2 && offsetof(CNC_SETTINGS_PAYLOAD, settings) == 10);
static_assert(sizeof(CNC_SETTINGS_REPLY_HEAD) == 6 && offsetof(CNC_SETTINGS_REPLY_HEAD, count) == 4);
static_assert(sizeof(CNC_BULK_REQUEST_HEAD) == 6 && offsetof(CNC_BULK_REQUEST_HEAD, requestId) == 2);
static_assert(sizeof(CNC_BLOCK_DATA_HEAD) == 8 && offsetof(CNC_BLOCK_DATA_HEAD, requestId) == 4);

// One entry of the adapter table.
struct CNC_ADAPTER {
    char name[256];
    BYTE mac[6];
    char address[17]; // dotted IPv4, at most 16 characters
    char mask[17];
};

class CNetCNConnector {
public:
    CNetCNConnector();
    ~CNetCNConnector(); // stops the thread when it still runs
    CNetCNConnector(const CNetCNConnector&) = delete;
    CNetCNConnector& operator=(const CNetCNConnector&) = delete;

    // Settings of the wire: where controllers listen and where broadcasts go (host order).
    void SetControllerPort(WORD port) { m_controllerPort = port; }
    WORD GetControllerPort() const { return m_controllerPort; }
    void SetBroadcastAddress(DWORD address) { m_broadcastAddress = address; }
    DWORD GetBroadcastAddress() const { return m_broadcastAddress; }
    // The local address the socket binds to (host order); 0, the default, binds every interface.
    void SetBindAddress(DWORD address) { m_bindAddress = address; }

    void SetNotifyWindow(HWND window, UINT message);
    void SetNotifyWindow(CWnd* window, UINT message) {
        SetNotifyWindow(window ? window->GetSafeHwnd() : nullptr, message);
    }

    // Life of the network thread. StartThread returns 1, or 0 when a thread already runs (no second one
    // is started). Stop waits at most kCncStopWaitMs; when the thread did not end by then it is left to end
    // on its own and the lists stay as they are. Connect returns -1 without a target, else StartThread's
    // result. Disconnect returns 2 when BYE was sent, -1 or -3 as the session operations.
    int StartThread(int identityWatch);
    void Stop();
    int Connect(const CNC_PROFILE* target);
    int Disconnect();
    bool IsRunning() const { return m_ended.load() == 0; }
    WORD GetLocalPort() const { return m_localPort.load(); }

    // Device and settings lists (copies under the device lock).
    int GetDeviceState(const CNC_PROFILE* profile = nullptr);
    DWORD GetCurrentXID();
    int GetDeviceInfo(DWORD xid, CNC_PROFILE* profile);
    int GetDeviceConfig(DWORD xid, CNC_CONFIG_ENTRY* entry);
    int GetDeviceCount();
    int GetDeviceAt(int index, CNC_PROFILE* profile);
    int IsDeviceBusy(DWORD xid);
    int IsDevicePaused(DWORD xid);
    CString GetDeviceDrive(DWORD xid);
    int FindDeviceByName(const char* name, CNC_PROFILE* profile, BOOL onlyActive);
    int GetSettingsCount();

    // Adds or refreshes the entry of an identity text; returns its XID. notify posts code 1 for a new one.
    DWORD UpdateDeviceFromText(const char* text, int length, BOOL notify);
    // Adds or refreshes the settings entry of a settings reply payload of length bytes; returns the XID, or
    // 0xFFFFFFFF when the payload does not hold the four blocks it announces (nothing stored).
    DWORD StoreDeviceConfig(const void* payload, int length, BOOL notify);
    void ExpireDevices();
    void RemoveDevices(int which); // -1: both lists
    void TouchDevice(DWORD xid);
    void StoreDeviceRates(DWORD xid, double sendRate, double receiveRate);

    // Command packets.
    void SendDiscovery(WORD port = 0); // 0: the controller port
    void RequestDeviceConfig(BOOL retry);
    int SendDeviceConfig(const CNC_CONFIG_ENTRY* entry);
    int SendNetConfig(const CNC_NET_CONFIG* config, BOOL retry); // 1 sent, 0 nothing sent
    // A pause (64), resume (66) or cancel (68) waits for its answer and ends once, like a start text; the
    // same command sent again while one waits is resent as that one (same number, its resends counted
    // anew). CNC_COMMAND_SENT, or CNC_COMMAND_REFUSED_NO_LINK with nothing sent (a cancel still drops the
    // session's file transfer).
    int SendPause(BOOL retry);
    int SendResume(BOOL retry);
    int SendCancel(BOOL retry);
    // A start text (70) and a settings record (52) each wait for their answer, one at a time: a second one
    // while the first waits is refused (CNC_COMMAND_REFUSED_PENDING), never put in place of the first.
    // A start text that names no single job (CncStartTextNamesJob) is refused (CNC_COMMAND_REFUSED).
    // Both return CNC_COMMAND_SENT or a CNC_COMMAND_REFUSED* reason.
    int SendCommandString(const char* text, int length, BOOL retry);
    void SendKey(DWORD code, BOOL retry);
    void QueueKey(DWORD code);
    int SendCommandText(const char* text, BOOL retry); // 1 sent, 0 refused
    // One bulk request at a time runs on the link: a request is refused (never queued, never put in place
    // of the running one) while another has not ended, while the controller runs a job, and when its
    // pattern is longer than kCncBulkNameMax (a shortened pattern would list or delete other files than the
    // ones named). A list without a pattern asks for every file ("*.*"); a delete goes only for one job
    // named whole (CncNamesOneJob), never for no name or a pattern, which the controller would take as
    // every job they match (CNC_BULK_REFUSED_NO_JOB). Returns CNC_BULK_SENT or the CNC_BULK_REFUSED_*
    // reason. Every request sent ends once,
    // with an outcome (GetBulkOutcome) and a notification: CNC_NOTIFY_FILE_LIST, CNC_NOTIFY_FILE_DELETED,
    // CNC_NOTIFY_FIRMWARE_DONE when whole, else CNC_NOTIFY_BULK_FAILED (none when the link itself ended).
    int SendBulkRequest(int kind, char drive, const char* pattern, BOOL retry);
    // The identifier of the last bulk request sent (0 before the first).
    DWORD GetBulkRequestId();
    // The last bulk request that ended; 0 when none has ended yet.
    int GetBulkOutcome(CNC_BULK_OUTCOME* outcome);
    // The number of the last command of a type sent (FC_PACKET_TYPE_START, _SETTINGS, _PAUSE, _RESUME or
    // _CANCEL; 0 before the first), and the last of that type that ended (0: none yet). The numbers of
    // all these types count on one counter.
    DWORD GetCommandId(WORD type);
    int GetCommandOutcome(WORD type, CNC_BULK_OUTCOME* outcome);
    void SendBlockAck(WORD seq);
    void SendBeep(const CNC_PROFILE& profile);
    void SendNetSettings(const CNC_PROFILE& profile, DWORD reset, BOOL withClock);

    // The controller's file list as last published (only a whole answer is published).
    CNC_FILE_ENTRY* GetFileList(int* count, DWORD* totalSize, DWORD* freeSpace);
    // The entries a file list that did not come whole had brought before it stopped (count: how many).
    CNC_FILE_ENTRY* GetPartialFileList(int* count);
    static void FreeFileList(CNC_FILE_ENTRY* head);

    // Data blocks and files over the session.
    int SendData(DWORD type, DWORD parameter, const void* data, int length);
    int CanSendData();
    int HasReceivedData();
    int ReceiveData(DWORD* type, DWORD* parameter, void* buffer, int length);
    int SendFile(const char* text, int operation);
    void CancelFileTransfer();
    int GetFileState();
    int GetFileResult();
    long GetFileBytesDone();
    double GetTxRate();
    double GetRxRate();

    int GetStatusRecord(void* record); // 72 bytes
    DWORD GetStatusValue();
    int IsIdentityOverdue();
    int HasSession();
    int IsBulkActive();
    void SetListenner(CNetCNConnector* listener) { m_listener.store(listener); }
    CNetCNConnector* GetListenner() { return m_listener.load(); }

    // The computer's own addresses.
    static int GetHostAddresses(CStringArray& addresses, CStringArray& second);
    int GetLocalAddresses(CStringArray& addresses, CStringArray& broadcasts);

private:
    struct Pending {
        int retries = 0;
        DWORD sendTime = 0;
    };
    enum PendingCommand {
        kSettingsGet,
        kSettings,
        kPause,
        kResume,
        kCancel,
        kNotice,
        kConfig,
        kStart,
        kPendingCount
    };

    void ResetState();
    void ThreadMain();
    void RunLoop(SOCKET socket);
    DWORD NextWaitMs();
    int ReceiveDatagram(SOCKET s, BYTE* buffer, int size, ULONGLONG waitMs, DWORD& timeoutSet,
                        sockaddr_in& from);
    void Wake();
    void PostNotify(WPARAM code, LPARAM lParam = 0);
    void WatchSessionState();
    bool SendPacket(const void* packet, size_t length, DWORD address, WORD port);
    bool SendCommand(WORD type, WORD seq, const void* payload, size_t length, bool toTarget);
    bool TargetAddress(DWORD& address, WORD& port);
    void ClearPending(PendingCommand command);
    // The start text, the settings record, the pause, the resume and the cancel keep a number and an
    // outcome (command lock held for BeginCommand; EndCommand posts CNC_NOTIFY_COMMAND_ENDED when the
    // command was still waiting).
    struct CommandWait {
        DWORD id = 0;
        bool waiting = false;
        CNC_BULK_OUTCOME outcome{};
    };
    static constexpr int kWaitSlots = 5;
    static int WaitSlot(WORD type); // 0 start, 1 settings, 2 pause, 3 resume, 4 cancel, -1 other
    static WORD CommandType(PendingCommand command); // 0 for a command without an outcome
    // join: a command of the same type still waiting is resent as it is (plain commands), not refused.
    int BeginCommand(PendingCommand command, bool join = false);
    void EndCommand(PendingCommand command, int result);
    void RunCommandTimeouts();
    void ClearAllPending(bool includeConfigAndNotice);
    void RunRetries();
    void RunBulkTimeouts();
    // Ends the running bulk request with its outcome (command lock held); a list that did not come whole
    // leaves what it brought as the partial list.
    void EndBulk(int result);
    void CloseFirmwareFile();
    void Dispatch(BYTE* datagram, int length, DWORD fromAddress, WORD fromPort);
    void HandleErrorText(const BYTE* payload, WORD len);
    void HandleByeAck(const BYTE* payload, WORD len);
    void HandleSettingsData(const BYTE* payload, WORD len, DWORD fromAddress, WORD fromPort);
    void HandleBlock(const FC_PACKET_HEADER& header, const BYTE* payload, WORD len);
    void OnFileListBlock(const BYTE* payload, WORD len);
    void OnFirmwareBlock(const BYTE* payload, WORD len);
    void AddFileEntry(DWORD size, DWORD dateTime, const char* name);
    void RefreshTarget(DWORD xid);
    void SendSettingsRecord();
    void SendNetConfigStored();
    // A command without data: it waits for its answer from the first sending (not a resend), then leaves.
    int SendPlainCommand(PendingCommand command, WORD type, BOOL retry);
    void SendCommandStringStored();
    void SendBulkStored();
    void SendKeyStored(bool retry);
    void FreeFileLists();
    int NeedsSession(); // 0 when a connected session with a target address exists, else -1 or -3
    int GetAdapterTable();

    // Settings.
    std::atomic<WORD> m_controllerPort{FC_CONTROLLER_PORT};
    std::atomic<DWORD> m_broadcastAddress{kCncBroadcastAddress};
    std::atomic<DWORD> m_bindAddress{0};

    // Device lists (device lock).
    std::recursive_mutex m_deviceLock;
    std::vector<CNC_PROFILE> m_devices;
    std::vector<CNC_CONFIG_ENTRY> m_settings;
    CNC_PROFILE m_target{}; // IP, PORT and XID address every command; under the device lock

    // Timing.
    std::atomic<int> m_identityWatch{0};
    DWORD m_lastIdentityReply = 0; // status lock
    DWORD m_expiryAge = kCncExpiryAgeMs;
    DWORD m_probePeriod = kCncProbePeriodMs;
    std::atomic<DWORD> m_probeTime{0};

    // File lists (file-list lock).
    std::recursive_mutex m_fileListLock;
    std::vector<CNC_FILE_ENTRY> m_published;
    DWORD m_publishedCount = 0, m_publishedSize = 0, m_publishedFree = 0;
    std::vector<CNC_FILE_ENTRY> m_receiving;
    DWORD m_receivingCount = 0, m_receivingSize = 0, m_receivingFree = 0;

    // Pending commands, stored texts and the bulk transfer (command lock).
    std::recursive_mutex m_commandLock;
    Pending m_pending[kPendingCount];
    CNC_SETTINGS_PAYLOAD m_settingsPayload{}; // command 52: the four blocks last sent
    std::string m_storedNotice;               // command 77
    CNC_NET_CONFIG m_storedConfig{};          // command 3
    bool m_hasStoredConfig = false;
    int m_storedStringLength = 0; // command 70
    char m_storedString[1024] = {};
    CommandWait m_commandWait[kWaitSlots];
    DWORD m_commandLastId = 0;
    int m_bulkKind = 0;
    DWORD m_bulkRequestId = 0; // 0: no bulk transfer
    char m_bulkDrive = 0;
    std::atomic<int> m_bulkActive{0};
    std::string m_bulkPattern;
    FILE* m_firmwareFile = nullptr;
    int m_bulkRetries = 0;
    long m_bulkLastSeq = -1;
    bool m_bulkGap = false;
    int m_bulkBlocks = 0; // blocks of the running request's answer taken in order
    DWORD m_bulkRequestTime = 0;
    DWORD m_bulkReceiveTime = 0;
    DWORD m_bulkLastId = 0; // identifier of the last request sent
    CNC_BULK_OUTCOME m_bulkOutcome{};
    std::vector<CNC_FILE_ENTRY> m_partial; // file-list lock

    // Key codes (key lock).
    std::recursive_mutex m_keyLock;
    DWORD m_keySeq = 0;
    DWORD m_pendingKey = 0;
    int m_keyRetries = 0;
    DWORD m_keySendTime = 0;
    std::deque<DWORD> m_keyQueue;

    // Socket and wake-up socket (written by the thread under the device lock). The wake-up socket sends
    // to the socket's own address (m_wakeTarget); m_wakeAddress:m_wakePort is where such a datagram
    // comes from. m_wakePending: a wake-up datagram left since the loop's turn began.
    SOCKET m_socket = INVALID_SOCKET;
    SOCKET m_wakeSocket = INVALID_SOCKET;
    DWORD m_wakeAddress = 0;
    WORD m_wakePort = 0;
    sockaddr_in m_wakeTarget = {};
    std::atomic<bool> m_wakePending{false};
    std::atomic<DWORD> m_localAddress{0};
    std::atomic<WORD> m_localPort{0};

    // Adapters.
    CNC_ADAPTER m_adapters[kCncAdapterMax] = {};
    int m_adapterCount = 0;

    // Thread.
    std::thread m_thread;
    std::atomic<int> m_stop{0};
    std::atomic<int> m_ended{1};
    std::mutex m_endedMutex;
    std::condition_variable m_endedSignal;
    std::atomic<HWND> m_notifyWindow{nullptr};
    std::atomic<UINT> m_notifyMessage{0};

    // Session.
    std::atomic<int> m_connectMode{0};
    std::atomic<int> m_lastSessionState{-1}; // written under the device lock
    std::atomic<FC_SESSION*> m_session{nullptr};

    // Status (status lock).
    std::recursive_mutex m_statusLock;
    BYTE m_statusRecord[kCncStatusRecordBytes] = {};
    RATE_METER m_sendMeter{};
    RATE_METER m_receiveMeter{};
    bool m_metersReady = false;

    std::recursive_mutex m_sendDataLock;
    std::recursive_mutex m_receiveDataLock;

    std::atomic<CNetCNConnector*> m_listener{nullptr};
};

// The station's two connectors: the main one (tray dialog and pages) and the discovery dialog's.
extern CNetCNConnector g_MainConnector;
extern CNetCNConnector g_DiscoveryConnector;

// Whether a delete request's name, or the job of a start text, names one job of the controller's drive:
// not empty, not blanks alone (which the controller may read as no name, and so as every job), and no "*"
// or "?" (the controller reads them as a pattern of other jobs).
bool CncNamesOneJob(const char* name, size_t length);
// Whether a start text ("<option> <drive>:/<job>", length bytes) names one job: its job is the text after
// the option's blank and the drive's ":/" (the text itself without them) and CncNamesOneJob holds for it.
// A text holding a zero byte is refused too: the controller would read its name only up to there.
bool CncStartTextNamesJob(const char* text, int length);

// Dotted text to a host-order address: the leading number, then for each of the first three "." the
// number so far x 256 plus the number after it; 0 with fewer than three dots.
DWORD ParseDottedAddress(const char* text);
