// The reliable-datagram session: one UDP socket made into an ordered, acknowledged, stop-and-wait
// channel to one controller. See flowcontrolqueue.cpp for the protocol and its rules.
//
// The session is driven by its network thread: every received datagram (unwhitened with the local port)
// goes to FCQ_OnPacket, and FCQ_Poll runs once per turn of the thread's loop. The FCQ_UL_ operations may
// also be called from the user interface thread. Datagrams leave through a transmit hook: FCQ_SetSocket
// installs the UDP one, FCQ_SetTransmit any other (an in-memory pipe in tests), so the whole session
// runs without sockets. All timing reads the layer's tick clock.
#pragma once

#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/fcframe.h"
#include "winport.h"

#include <atomic>

// Packet types (FC_PACKET_HEADER::type).
enum : WORD {
    FC_PACKET_TYPE_PROBE = 1,
    FC_PACKET_TYPE_PROBE_ACK = 2,
    FC_PACKET_TYPE_CONFIG = 3,
    FC_PACKET_TYPE_CONFIG_ACK = 4,
    FC_PACKET_TYPE_ERR = 5,
    FC_PACKET_TYPE_KEEPALIVE = 6,
    FC_PACKET_TYPE_INIT = 7,
    FC_PACKET_TYPE_INIT_ACK = 8,
    FC_PACKET_TYPE_BYE = 9,
    FC_PACKET_TYPE_BYE_ACK = 10,
    FC_PACKET_TYPE_BYE_ACK2 = 11,
    FC_PACKET_TYPE_DATA = 12, // low byte; the high byte is a file sub-type or 0 for a data block
    FC_PACKET_TYPE_ACK = 13,
    FC_PACKET_TYPE_BUSY = 14,
    FC_PACKET_TYPE_RESEND = 16,
    FC_PACKET_TYPE_PAUSE = 64,
    FC_PACKET_TYPE_PAUSE_ACK = 65,
    FC_PACKET_TYPE_RESUME = 66,
    FC_PACKET_TYPE_RESUME_ACK = 67,
    FC_PACKET_TYPE_CANCEL = 68,
    FC_PACKET_TYPE_CANCEL_ACK = 69,
    FC_PACKET_TYPE_START = 70,
    FC_PACKET_TYPE_START_ACK = 71,
    FC_PACKET_TYPE_BLOCK_GET = 80,
    FC_PACKET_TYPE_BLOCK_GET_ACK = 81,
    FC_PACKET_TYPE_BLOCK_DATA_ACK = 83,
};

// Session states.
enum : int {
    FC_STATE_CLOSED = 0,
    FC_STATE_LISTENING = 1, // responder mode only
    FC_STATE_CONNECTING = 2,
    FC_STATE_CONNECTED = 3,
    FC_STATE_CLOSING = 4,     // BYE sent
    FC_STATE_PEER_CLOSED = 5, // BYE received
};

// Close and error codes: the first number of an ERR text.
enum : int {
    FC_CLOSE_NORMAL = 0,
    FC_CLOSE_BYE_TIMEOUT = 1,
    FC_ERROR_OCCUPIED = -4, // the controller is connected to another terminal
    FC_ERROR_CONNECTION_TIMEOUT = -10,
    FC_ERROR_OUT_OF_RETRY = -11,
    FC_ERROR_CONFIG_REFUSED = -12,
    FC_ERROR_FILE_CANCELLED = -22,
};

// Notification codes (wParam of the notify message) posted by the session itself.
enum : WPARAM {
    FC_NOTIFY_DATA_ARRIVED = 4, // a data block was stored in the receive ring
    FC_NOTIFY_SEND_DONE = 5,    // the last outstanding data packet was acknowledged
};

inline constexpr int FC_SLOT_COUNT = 256;
inline constexpr size_t FC_SLOT_PACKET_SIZE = 1470;
inline constexpr WORD FC_DATA_PAYLOAD_MAX = 1024; // payload of one data packet
inline constexpr int FC_RTT_SAMPLES = 10;
inline constexpr int FC_RECENT_SEQS = 8;
inline constexpr int FC_PROBER_ENTRIES = 10;
inline constexpr DWORD FC_TRIES_LIMIT = 20;
inline constexpr DWORD FC_CONNECTION_TIMEOUT_MS = 15000;
inline constexpr DWORD FC_KEEPALIVE_INTERVAL_MS = 2000;
inline constexpr DWORD FC_PACKET_TIMEOUT_START_MS = 200;
inline constexpr DWORD FC_PACKET_TIMEOUT_MAX_MS = 2000;
inline constexpr DWORD FC_RTT_DEFAULT_MS = 200; // average round trip while no sample exists
inline constexpr DWORD FC_RTT_TIMEOUT_FACTOR = 5;
// A head packet that the peer keeps answering with BUSY fails once the first BUSY is this old.
inline constexpr DWORD FC_BUSY_WAIT_LIMIT_MS = FC_CONNECTION_TIMEOUT_MS;

// Slot states.
enum : int {
    FC_SLOT_FREE = 0,
    FC_SLOT_QUEUED = 1,   // queued, not yet sent
    FC_SLOT_SENT = 2,     // sent, waiting for its ACK
    FC_SLOT_RECEIVED = 4, // received, waiting to be read
};

// One send or receive slot.
struct FC_SLOT {
    int last;                         // 1: this file data packet carries the end of the local file
    int state;                        // FC_SLOT_FREE ... FC_SLOT_RECEIVED
    DWORD sendTick;                   // last transmission; 0 = never sent
    DWORD tries;                      // timed resends
    DWORD receiveTick;                // time of storing (never 0)
    DWORD busyTick;                   // first BUSY answer for this packet while it is the head; 0 = none
    BYTE packet[FC_SLOT_PACKET_SIZE]; // FC_PACKET_HEADER and payload, in clear
};

struct FC_SESSION;

// Hands one sealed, whitened datagram to the wire for address:port (host order).
typedef void (*FCQ_TRANSMIT)(void* context, const void* datagram, size_t length, DWORD address, WORD port);
// Sends one packet in clear to the peer, or to address and port where these are non-zero.
typedef void (*FCQ_SEND_FUNCTION)(FC_SESSION* session, const void* packet, size_t length, DWORD address,
                                  WORD port);
// Posts a notification message (the windows layer's PostMessage).
typedef BOOL (*FCQ_NOTIFY_POSTER)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Draws the initial sequence of a session.
typedef WORD (*FCQ_SEQUENCE_SOURCE)();

struct FC_PROBER {
    WORD port;
    DWORD lastHeardTick;
};

struct FC_SESSION {
    CRITICAL_SECTION stateLock; // state changes, connect, disconnect, timer step, notify target, socket
    std::atomic<int> state;     // FC_STATE_*
    INT_PTR socket;             // -1 when none
    int responderMode;          // nonzero: a closed session listens (state 1)
    std::atomic<DWORD> lastDataSendTick; // last data-class packet sent; round trips count from it
    int rttIndex;                        // next sample to overwrite
    int rttSamples[FC_RTT_SAMPLES];      // ms; 0 = empty
    DWORD triesLimit;
    DWORD connectionTimeout; // ms
    DWORD keepAliveInterval; // ms
    DWORD packetTimeout;     // ms
    DWORD proberAddress;     // sender of the last PROBE or CONFIG, host order
    WORD proberPort;
    DWORD peerAddress; // host order; 0 = none
    WORD peerPort;
    FC_PROBER probers[FC_PROBER_ENTRIES];

    CRITICAL_SECTION sendLock; // send ring and its counters
    int sendSlotCount;
    std::atomic<DWORD> lastSendTick; // last control packet sent (INIT, BYE, KEEPALIVE, ACK, BUSY)
    WORD initialSeq;                 // carried by INIT and INIT_ACK
    WORD nextSendSeq;                // of the next queued data packet
    int outstanding;                 // occupied send slots
    int sendHead;                    // oldest unacknowledged slot
    int sendTail;                    // next free slot
    FC_SLOT* sendSlots;

    CRITICAL_SECTION receiveLock; // receive ring, expected sequence, recent ring
    int receiveSlotCount;
    int busy;                            // this end told the peer it is busy
    std::atomic<DWORD> lastActivityTick; // the peer was last heard (or connecting began)
    int expectedSeq;                     // next data sequence to accept; -1 after a reset
    int receivedCount;
    int receiveHead;
    int receiveTail;
    int recentIndex;
    int recentSeqs[FC_RECENT_SEQS]; // last accepted sequences; -1 = empty
    FC_SLOT* receiveSlots;

    FC_FILE_XFER file;
    HWND notifyWindow;
    LPARAM notifyLParam;
    UINT notifyMessage;
    int lastFileResult;
    // The transfer as other threads see it without taking the state lock (a progress display that
    // looks often must not hold up the network thread, which keeps the lock across its sends):
    // refreshed whenever the state lock is released through FC_STATE_GUARD.
    std::atomic<int> fileStateSeen;  // FCQ_UL_GetFileState
    std::atomic<int> fileResultSeen; // FCQ_UL_GetFileResult
    std::atomic<long> fileBytesSeen; // FCQ_UL_GetFileBytesSent
    FCQ_SEND_FUNCTION sendFunction; // FCQ_BF_SendTo once a transmit hook is installed
    FCQ_TRANSMIT transmit;
    void* transmitContext;
};

// Holds the session's state lock for a scope; as it lets go, the transfer's state, result and byte count
// are published for the lock-free readers.
class FC_STATE_GUARD {
public:
    explicit FC_STATE_GUARD(FC_SESSION* session) : m_session(session) {
        EnterCriticalSection(&session->stateLock);
    }
    ~FC_STATE_GUARD() {
        FCQ_PublishFileView(m_session);
        LeaveCriticalSection(&m_session->stateLock);
    }
    FC_STATE_GUARD(const FC_STATE_GUARD&) = delete;
    FC_STATE_GUARD& operator=(const FC_STATE_GUARD&) = delete;

private:
    FC_SESSION* m_session;
};

// Operations of the connector. All take the session first and do nothing (returning 0 unless said
// otherwise) when it is null.
FC_SESSION* FCQ_Create(INT_PTR socket);
void FCQ_Destroy(FC_SESSION* session);
void FCQ_UL_SetNotifyWindow(FC_SESSION* session, HWND window, LPARAM lParam, UINT message);
int FCQ_UL_GetState(FC_SESSION* session);
int FCQ_UL_Connect(FC_SESSION* session, DWORD address, WORD port); // always 1
int FCQ_UL_Disconnect(FC_SESSION* session);                        // always 1
int FCQ_UL_CanSend(FC_SESSION* session); // 1 free slot, 0 ring full, -1 not connected
int FCQ_UL_Send(FC_SESSION* session, const void* data, int length, DWORD address, WORD port);
int FCQ_UL_HasData(FC_SESSION* session); // 1 a block waits, 0 none, -1 not connected
int FCQ_UL_Receive(FC_SESSION* session, void* buffer, int length, DWORD* type, DWORD* parameter,
                   DWORD* address, WORD* port);
void FCQ_OnPacket(FC_SESSION* session, const void* packet, size_t length, DWORD address, WORD port);
// The same for a datagram the caller has just found intact (FCQ_CheckDatagram gave FCQ_DATAGRAM_OK), so
// that its checksum is not computed twice.
void FCQ_OnIntactPacket(FC_SESSION* session, const void* packet, size_t length, DWORD address, WORD port);
DWORD FCQ_Poll(FC_SESSION* session);

// Transmission. FCQ_SetSocket stores a UDP socket and installs the UDP transmit hook; FCQ_SetTransmit
// installs another hook (the socket stays as it is); FCQ_ClearSocket removes both.
void FCQ_SetSocket(FC_SESSION* session, INT_PTR socket);
void FCQ_SetTransmit(FC_SESSION* session, FCQ_TRANSMIT transmit, void* context);
void FCQ_ClearSocket(FC_SESSION* session);
void FCQ_BF_SendTo(FC_SESSION* session, const void* packet, size_t length, DWORD address, WORD port);

// Makes the session a controller's end: it listens for INIT (state 1) and falls back to listening
// whenever it closes.
void FCQ_SetResponderMode(FC_SESSION* session, int mode);

// Process-wide hooks. The poster defaults to PostMessage; the sequence source defaults to the
// system's random source. Each returns the previous hook; null restores the default.
FCQ_NOTIFY_POSTER FCQ_SetNotifyPoster(FCQ_NOTIFY_POSTER poster);
FCQ_SEQUENCE_SOURCE FCQ_SetSequenceSource(FCQ_SEQUENCE_SOURCE source);

// Internal steps, exposed for the file transfer code and for tests.
void FCQ_Init(FC_SESSION* session);
void FCQ_Reset(FC_SESSION* session);
void FCQ_Close(FC_SESSION* session, int code);
void FCQ_SendError(FC_SESSION* session, int code);
bool FCQ_Retransmit(FC_SESSION* session, bool force);
bool FCQ_IsRecentSeq(FC_SESSION* session, WORD seq);
void FCQ_AddRecentSeq(FC_SESSION* session, WORD seq);
void FCQ_AddRttSample(FC_SESSION* session, DWORD rtt);
DWORD FCQ_AverageRtt(FC_SESSION* session);
void FCQ_PostNotify(FC_SESSION* session, WPARAM code);

// The module identity: one per process, shared by every session. It takes its defaults when the first
// session of the process is made; later sessions leave it alone.
struct FC_MODULE_IDENTITY {
    DWORD state; // copied from the answering session when a text is built
    DWORD xid;   // sum of the DID words
    DWORD dhcp;
    DWORD log;
    DWORD ip; // host order
    DWORD subnet;
    DWORD gateway;
    DWORD dns;
    DWORD port;
    DWORD ownerIP; // peer of the last session that reached CONNECTED; 0 after any close
    DWORD ownerPort;
    DWORD did[4];
    char mac[32];
    char name[32];
    DWORD xMax, yMax, zMax;
    DWORD chkBit; // status word
    DWORD ver[2];
    char model[32]; // "wTEQ" in the text when empty
};
FC_MODULE_IDENTITY FCQ_GetModuleIdentity();

// The identity text for this session's answers (PROBE_ACK, CONFIG_ACK, INIT_ACK, BYE_ACK), with its NUL.
// Returns the payload length (text length + 1), or 0 when it does not fit.
int FCQ_BuildIdentityText(FC_SESSION* session, char* buffer, int bufferSize);
