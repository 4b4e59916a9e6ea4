// The session: a stop-and-wait channel over UDP.
//
// Opening: the initiator sends INIT carrying its initial sequence and repeats it every packet time-out;
// the responder answers INIT_ACK carrying its own. Each end then expects the other's initial sequence as
// the first data sequence. Closing: BYE, answered by BYE_ACK, answered by BYE_ACK2; every close sends an
// ERR report with its code and resets the session, which draws a new initial sequence.
//
// Data: queued packets wait in a 256-slot send ring; only the head is in flight. The receiver accepts
// exactly the expected sequence, stores it (or hands a file packet on) and acknowledges it; a sequence
// among the last 8 accepted is acknowledged again but not stored, anything else is dropped without an
// answer. A receiver whose 256-slot ring is full answers BUSY (1) instead, and BUSY (0) once the reader
// has made room. The ACK of the head sends the next packet at once.
//
// Timing: the packet time-out is 5 times the mean of the last 10 round-trip samples (measured from the
// last data packet sent), at most 2000 ms; it starts at 200 ms. The head is resent whenever its own age
// exceeds the packet time-out; the 21st timed resend fails the session. A BUSY answer restarts the
// head's wait without costing a try, but a head kept waiting by BUSY answers for longer than the
// connection time-out fails too. A peer silent for 15000 ms closes the session; after 7500 ms of silence
// (and in the connected state after every 2000 ms without a control packet) KEEPALIVE asks for a sign.
//
// Senders: packets of the session (everything but the discovery and request paths of the responder)
// are taken only from the peer's address and port.
//
// Locks: state lock before send lock before receive lock. The network thread holds the state lock for
// each received datagram and each timer step; the user interface thread takes the send or receive lock
// alone (or the state lock alone). Control packets are built on the sending thread's stack.
#include "netcncdriver/flowcontrolqueue.h"

#include "common/ticksince.h"
#include "netcncdriver/fcresponder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

namespace {

// Null selects the real PostMessage. Both hooks are shared by the sessions of the process and are
// atomic because they are read without a lock.
std::atomic<FCQ_NOTIFY_POSTER> g_poster{nullptr};
std::atomic<FCQ_SEQUENCE_SOURCE> g_sequenceSource{nullptr};

// The low 16 bits of one random_device value; each of the 65536 sequences is possible, 0 included.
WORD SystemRandomSequence() {
    std::random_device source;
    return static_cast<WORD>(source() & 0xFFFF);
}

WORD DrawInitialSequence() {
    const FCQ_SEQUENCE_SOURCE source = g_sequenceSource.load();
    return source != nullptr ? source() : SystemRandomSequence();
}

// Holds a critical section for a scope, so early returns release it too. The same thread may nest
// guards on one section, which OnBusy does when it calls FCQ_Retransmit. Copying is deleted
// because a second destructor would leave the section once too often.
class Guard {
public:
    explicit Guard(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~Guard() { LeaveCriticalSection(&m_section); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

// Works on a copy because packet bytes need not be aligned for the struct; changing the result
// does not change the packet.
FC_PACKET_HEADER HeaderOf(const void* packet) {
    FC_PACKET_HEADER header;
    std::memcpy(&header, packet, sizeof header);
    return header;
}

// Leaves the crc as it is, so it suits received packets that were already checked, not packets
// that are still to be sent.
void SetHeaderLen(BYTE* packet, WORD len) {
    std::memcpy(packet + offsetof(FC_PACKET_HEADER, len), &len, sizeof len);
}

// Looks at the low byte alone, since the high byte holds the sub-type; file packets are data
// packets here too.
bool IsDataClass(WORD type) {
    return LOBYTE(type) == FC_PACKET_TYPE_DATA;
}

bool FromPeer(const FC_SESSION* session, DWORD address, WORD port) {
    return address == session->peerAddress && port == session->peerPort;
}

// 0x0A0B0C0D becomes 0x0D0C0B0A. Used for the log line of INIT.
DWORD ByteSwap32(DWORD value) {
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}

WORD ByteSwap16(WORD value) {
    return static_cast<WORD>((value << 8) | (value >> 8));
}

// Round trip since the last data packet, sampled, and the packet time-out that follows from it.
DWORD TakeRoundTrip(FC_SESSION* session) {
    // A sample of 0 ms is not stored, because 0 marks an unused entry in the sample ring. The
    // time-out is then worked out from the mean: 30 ms gives 150 ms, while 500 ms would give 2500
    // and is held at 2000.
    const DWORD rtt = TicksSince(session->lastDataSendTick.load());
    if (rtt != 0)
        FCQ_AddRttSample(session, rtt);
    session->packetTimeout =
        std::min(FC_RTT_TIMEOUT_FACTOR * FCQ_AverageRtt(session), FC_PACKET_TIMEOUT_MAX_MS);
    return rtt;
}

// Noting the send time matters beyond the packet itself: an acknowledgement shows the peer a sign
// of life, so FCQ_Poll puts off its next KEEPALIVE.
void Acknowledge(FC_SESSION* session, WORD seq) {
    FCQ_SendControl(session, FC_PACKET_TYPE_ACK, seq, nullptr, 0);
    session->lastSendTick = StoredTick();
}

// Flag 1 asks the sender of seq to wait, flag 0 tells it there is room again.
void SendBusy(FC_SESSION* session, WORD seq, WORD flag) {
    FCQ_SendControl(session, FC_PACKET_TYPE_BUSY, seq, &flag, sizeof flag);
    session->lastSendTick = StoredTick();
}

// Sends the stored packet to the peer without touching the slot; the caller sets state, tick and
// tries afterwards.
void SendSlot(FC_SESSION* session, FC_SLOT& slot) {
    if (session->sendFunction != nullptr)
        session->sendFunction(session, slot.packet, FC_HEADER_SIZE + HeaderOf(slot.packet).len, 0, 0);
}

// The signed decimal code at the start of an ERR text of len bytes.
int ErrorCode(const BYTE* payload, WORD len) {
    // The zeroed buffer keeps a NUL behind at most 31 copied bytes, so strtol stops inside it. A
    // text that does not start with a number gives 0.
    char text[32] = {};
    std::memcpy(text, payload, std::min<size_t>(len, sizeof text - 1));
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

// Decides the fate of one data packet from the peer. Its result is the answer sent: ACK for a new
// or repeated packet, BUSY when there is no room, and nothing for a sequence out of turn.
void AcceptData(FC_SESSION* session, BYTE* packet, WORD seq, WORD type, size_t length) {
    Guard receiveLock(session->receiveLock);
    // Tested before the expected sequence, which a repeat never equals in normal running. The
    // repeat is acknowledged because the first ACK may have been lost, and the sender cannot go on
    // without one.
    if (FCQ_IsRecentSeq(session, seq)) {
        session->lastActivityTick = StoredTick();
        FCQ_Log("Repeat packet, seq=%u\r\n", seq);
        Acknowledge(session, seq);
        return;
    }
    if (session->expectedSeq != seq) {
        FCQ_Log("Packet out of order, seq=%u\r\n", seq);
        return;
    }
    session->lastActivityTick = StoredTick();
    // A full ring stops file packets too, although they take no slot. The expected sequence stays
    // as it is, so the same packet is accepted when it is sent again.
    if (session->receivedCount >= session->receiveSlotCount) {
        // Remembered so that the reader which frees the next slot sends BUSY with flag 0.
        session->busy = 1;
        SendBusy(session, seq, 1);
        FCQ_Log("I am busy, seq=%u\r\n", seq);
        return;
    }
    // Sub-type 0 is command data for the reader's ring; other sub-types go to the file code.
    if (HIBYTE(type) == 0) {
        FC_SLOT& slot = session->receiveSlots[session->receiveTail];
        std::memcpy(slot.packet, packet, length);
        slot.state = FC_SLOT_RECEIVED;
        slot.receiveTick = StoredTick();
        ++session->receivedCount;
        session->receiveTail = (session->receiveTail + 1) % session->receiveSlotCount;
        FCQ_PostNotify(session, FC_NOTIFY_DATA_ARRIVED);
    } else {
        FCQ_OnFilePacket(session, packet);
    }
    // expectedSeq is an int that holds 0 to 65535 once connected, so the mask brings 65535 + 1
    // back to 0.
    session->expectedSeq = (session->expectedSeq + 1) & 0xFFFF;
    FCQ_AddRecentSeq(session, seq);
    // Acknowledged last, after the packet is stored or handed on: the ACK lets the sender drop its
    // copy.
    Acknowledge(session, seq);
}

// Command data overtakes file packets that have not left yet: a stop must not wait behind a job upload.
// Sequences are only a promise until a packet is sent, so the waiting ones are renumbered in their new
// order. Send lock held.
int FirstWaitingFilePacket(FC_SESSION* session) {
    // Searches from the oldest slot, so the result is the earliest file packet still waiting.
    // Command data queued before it stays in front, which keeps commands in their own order. The
    // result is a ring index, not a distance from the head.
    for (int k = 0; k < session->outstanding; ++k) {
        const int at = (session->sendHead + k) % session->sendSlotCount;
        const FC_SLOT& slot = session->sendSlots[at];
        if (slot.state == FC_SLOT_QUEUED && (HeaderOf(slot.packet).type & FC_PACKET_FILE_MASK) != 0)
            return at;
    }
    return -1;
}

// Moves the newest slot to ring index `at`, the slots from there on one place back, and renumbers them.
void MoveLastBefore(FC_SESSION* session, int at) {
    const int count = session->sendSlotCount;
    // sendTail is one past the newest slot. Adding count before subtracting avoids a negative
    // index: tail 0 of 256 gives 255.
    const int last = (session->sendTail + count - 1) % count;
    // Read before the shift, because this slot's packet is about to move back.
    const WORD firstSeq = HeaderOf(session->sendSlots[at].packet).seq;
    FC_SLOT moving = session->sendSlots[last];
    // Runs from the newest slot down so that nothing is overwritten before it is copied. With at 3
    // and last 6, slot 5 goes to 6, 4 to 5 and 3 to 4, and the moved packet lands in 3.
    for (int i = last; i != at;) {
        const int before = (i + count - 1) % count;
        session->sendSlots[i] = session->sendSlots[before];
        i = before;
    }
    session->sendSlots[at] = moving;
    // The same numbers are dealt out again: file packets 10, 11, 12 and a new command 13 become
    // command 10 and files 11, 12, 13, so nextSendSeq stays right. Sealing again is needed because
    // the CRC covers the sequence.
    WORD seq = firstSeq;
    for (int i = at;; i = (i + 1) % count) {
        FC_SLOT& slot = session->sendSlots[i];
        const FC_PACKET_HEADER header = HeaderOf(slot.packet);
        FCQ_SealPacket(slot.packet, sizeof slot.packet, seq, header.type, header.len);
        seq = static_cast<WORD>(seq + 1);
        if (i == last)
            break;
    }
}

// Frees the head when its own sequence is acknowledged and sends the next packet without waiting
// for the timer. The round trip and activity are noted for a repeated ACK as well.
void OnAck(FC_SESSION* session, WORD seq) {
    TakeRoundTrip(session);
    session->lastActivityTick = StoredTick();
    {
        Guard sendLock(session->sendLock);
        FC_SLOT& head = session->sendSlots[session->sendHead];
        const FC_PACKET_HEADER header = HeaderOf(head.packet);
        // A late or repeated ACK names another sequence and must not free the head, which the peer
        // may not have received.
        if (session->outstanding > 0 && head.state == FC_SLOT_SENT && header.seq == seq) {
            if ((header.type & FC_PACKET_FILE_MASK) == (FC_PACKET_FILE_DATA & FC_PACKET_FILE_MASK)) {
                // The flag marks the packet that ends the file; its acknowledgement, not its
                // sending, is what the file code is told about.
                if (head.last) {
                    head.last = 0;
                    FCQ_Log("Send last [%lu bytes] with EOF\r\n", static_cast<DWORD>(header.len));
                    FCQ_FileOnLastAcked(session);
                }
            }
            head.state = FC_SLOT_FREE;
            head.busyTick = 0;
            --session->outstanding;
            session->sendHead = (session->sendHead + 1) % session->sendSlotCount;
            if (session->outstanding > 0) {
                FC_SLOT& next = session->sendSlots[session->sendHead];
                // The next packet starts with no tries and a fresh tick, so its time-out is not
                // shortened by the time it spent queued.
                SendSlot(session, next);
                next.state = FC_SLOT_SENT;
                next.tries = 0;
                next.busyTick = 0;
                next.sendTick = StoredTick();
            } else {
                FCQ_PostNotify(session, FC_NOTIFY_SEND_DONE);
            }
        }
    }
    FCQ_FileTouch(session); // the peer's progress keeps a transfer alive, also once its file is read
    // Refills the ring with the room just gained. The byte count is collected in the session, and
    // the next FCQ_Poll returns it.
    if (FCQ_FileIsOpen(session))
        session->file.pumpedBytes += FCQ_PumpFile(session);
}

// Handles both meanings of BUSY. Any BUSY from the peer counts as activity, even one too short to
// hold the flag, which then has no further effect.
void OnBusy(FC_SESSION* session, WORD seq, const BYTE* payload, WORD len) {
    const DWORD rtt = TakeRoundTrip(session);
    FCQ_FileTouch(session);
    session->lastActivityTick = StoredTick();
    FCQ_Log("\tFC_PACKET_TYPE_BUSY received, seq=%u, RTT=%d ms, packet timeout=%d ms\r\n", seq,
            static_cast<int>(rtt), static_cast<int>(session->packetTimeout));
    if (len < sizeof(WORD))
        return;
    WORD flag;
    std::memcpy(&flag, payload, sizeof flag);

    Guard sendLock(session->sendLock);
    FC_SLOT& head = session->sendSlots[session->sendHead];
    // Room again: the busy wait ends and the head is looked at now rather than at the next timer
    // step. Without force it is resent if its packet time-out has passed; otherwise the timer
    // resends it later.
    if (flag == 0) {
        head.busyTick = 0;
        FCQ_Retransmit(session, false);
    } else if (session->outstanding > 0 && head.state == FC_SLOT_SENT && HeaderOf(head.packet).seq == seq) {
        // Gives back the try that the timed resend cost, so a peer that keeps answering BUSY does
        // not drive the head to the tries limit.
        if (head.tries > 0)
            --head.tries;
        head.sendTick = StoredTick();
        // Set by the first BUSY and kept by the following ones, so FCQ_Retransmit measures the
        // whole wait and not the time since the latest answer.
        if (head.busyTick == 0)
            head.busyTick = head.sendTick;
    }
}

// With the default address and port the text goes to the session's peer. The module mutex must not
// be held here, because building the text takes it.
void SendIdentity(FC_SESSION* session, WORD type, WORD seq, DWORD address = 0, WORD port = 0) {
    char text[FC_SLOT_PACKET_SIZE];
    const int len = FCQ_BuildIdentityText(session, text, sizeof text);
    FCQ_SendControl(session, type, seq, text, static_cast<WORD>(len), address, port);
}

void OnConnected(FC_SESSION* session, WORD type, WORD seq, const BYTE* payload, WORD len, BYTE* packet,
                 size_t length, DWORD address, WORD port) {
    const bool fromPeer = FromPeer(session, address, port);
    // Handled ahead of the switch because the sub-type in the high byte gives data packets many
    // type values.
    if (IsDataClass(type)) {
        if (fromPeer)
            AcceptData(session, packet, seq, type, length);
        return;
    }
    switch (type) {
    case FC_PACKET_TYPE_ACK:
        if (fromPeer)
            OnAck(session, seq);
        break;
    case FC_PACKET_TYPE_BUSY:
        if (fromPeer)
            OnBusy(session, seq, payload, len);
        break;
    case FC_PACKET_TYPE_RESEND:
        if (fromPeer) {
            FCQ_FileTouch(session);
            session->lastActivityTick = StoredTick();
            Guard sendLock(session->sendLock);
            // Forced, so the head goes out whatever its age, and the resend costs no try.
            FCQ_Retransmit(session, true);
        }
        break;
    case FC_PACKET_TYPE_KEEPALIVE:
        if (fromPeer) {
            session->lastActivityTick = StoredTick();
            // The responder alone echoes. If both ends did, one KEEPALIVE would travel back and
            // forth without end.
            if (session->responderMode)
                FCQ_SendControl(session, FC_PACKET_TYPE_KEEPALIVE, 0, nullptr, 0);
        }
        break;
    case FC_PACKET_TYPE_INIT:
        // The peer repeats INIT when it missed the INIT_ACK. It gets the same initial sequence
        // again, and the rings and sequences stay untouched. Another station gets an ERR at its
        // own address, and the connection goes on.
        if (fromPeer) {
            SendIdentity(session, FC_PACKET_TYPE_INIT_ACK, session->initialSeq, address, port);
            session->lastActivityTick = StoredTick();
        } else {
            char text[64];
            const int n = std::snprintf(text, sizeof text, "%d, Already connected to other terminal",
                                        FC_ERROR_OCCUPIED);
            FCQ_SendControl(session, FC_PACKET_TYPE_ERR, 0, text, static_cast<WORD>(n + 1), address, port);
        }
        FCQ_Log("\t\tAlready connected\r\n");
        break;
    case FC_PACKET_TYPE_BYE:
        FCQ_Log("FC_PACKET_TYPE_BYE received\r\n");
        if (fromPeer) {
            session->lastActivityTick = StoredTick();
            // Changed before the answer is built, so the STATE field of the BYE_ACK shows the new
            // state. The session then waits for BYE_ACK2, or for FCQ_Poll to give up on it.
            session->state = FC_STATE_PEER_CLOSED;
            FCQ_Log("\t\tstatus: DISCONNECTED\r\n");
            SendIdentity(session, FC_PACKET_TYPE_BYE_ACK, 0);
        }
        break;
    case FC_PACKET_TYPE_ERR:
        // Error reports with other codes are ignored while connected.
        if (fromPeer && ErrorCode(payload, len) == FC_ERROR_FILE_CANCELLED)
            FCQ_FileOnCancelError(session, payload, len);
        break;
    default:
        break;
    }
}

} // namespace

// ---- Life of a session ----

FC_SESSION* FCQ_Create(INT_PTR socket) {
    // The nothrow form returns null when memory is short, and the empty parentheses start the
    // plain members at zero.
    FC_SESSION* session = new (std::nothrow) FC_SESSION();
    if (session == nullptr)
        return nullptr;
    session->sendSlots = new (std::nothrow) FC_SLOT[FC_SLOT_COUNT]();
    session->receiveSlots = new (std::nothrow) FC_SLOT[FC_SLOT_COUNT]();
    // Deleting a null array does nothing, so one path serves whichever allocation failed. FCQ_Init
    // has not run yet, so there are no locks or module count to undo.
    if (session->sendSlots == nullptr || session->receiveSlots == nullptr) {
        delete[] session->sendSlots;
        delete[] session->receiveSlots;
        delete session;
        return nullptr;
    }
    FCQ_Init(session);
    // Comes after FCQ_Init, which would clear the socket and the send function again. Without a
    // positive socket the session sends nothing until a transmit hook is set.
    if (socket > 0)
        FCQ_SetSocket(session, socket);
    return session;
}

// Run once per session, with both slot arrays already allocated, because the reset at the end
// writes into them. It counts the session in the module; FCQ_Destroy takes that back.
void FCQ_Init(FC_SESSION* session) {
    if (session == nullptr)
        return;
    FCQ_ModuleAcquire();
    // The locks must exist before FCQ_Reset, which enters all three.
    InitializeCriticalSection(&session->stateLock);
    InitializeCriticalSection(&session->sendLock);
    InitializeCriticalSection(&session->receiveLock);
    session->state = FC_STATE_CLOSED;
    session->socket = -1;
    session->responderMode = 0;
    session->peerAddress = 0;
    session->peerPort = 0;
    session->proberAddress = 0;
    session->proberPort = 0;
    std::memset(session->probers, 0, sizeof session->probers);
    session->sendSlotCount = FC_SLOT_COUNT;
    session->receiveSlotCount = FC_SLOT_COUNT;
    session->notifyWindow = nullptr;
    session->notifyLParam = 0;
    session->notifyMessage = 0;
    session->lastFileResult = 0;
    session->sendFunction = nullptr;
    session->transmit = nullptr;
    session->transmitContext = nullptr;
    // Zeroed before FCQ_Reset, whose FCQ_FileDrop works on this record.
    std::memset(&session->file, 0, sizeof session->file);
    FCQ_PublishFileView(session);
    FCQ_Reset(session);
}

// Frees the session without sending BYE. No other thread may still use it, since the locks and the
// memory go too. The file and the socket are dealt with first, while the locks still exist.
void FCQ_Destroy(FC_SESSION* session) {
    if (session == nullptr)
        return;
    FCQ_FileDrop(session);
    FCQ_ClearSocket(session);
    delete[] session->sendSlots;
    delete[] session->receiveSlots;
    DeleteCriticalSection(&session->receiveLock);
    DeleteCriticalSection(&session->sendLock);
    DeleteCriticalSection(&session->stateLock);
    FCQ_ModuleRelease();
    delete session;
}

// Brings queues, sequences and timers back to the start. State, peer and responder mode are left
// alone; FCQ_Close sets the state and the peer afterwards.
void FCQ_Reset(FC_SESSION* session) {
    if (session == nullptr)
        return;
    {
        // Taken in the order state, send, receive. Another order here could deadlock with a thread
        // that already holds one of them.
        FC_STATE_GUARD stateLock(session);
        Guard sendLock(session->sendLock);
        Guard receiveLock(session->receiveLock);
        session->triesLimit = FC_TRIES_LIMIT;
        session->connectionTimeout = FC_CONNECTION_TIMEOUT_MS;
        session->keepAliveInterval = FC_KEEPALIVE_INTERVAL_MS;
        session->packetTimeout = FC_PACKET_TIMEOUT_START_MS;
        session->busy = 0;
        session->recentIndex = 0;
        // A zero tick means "nothing sent yet" to FCQ_Poll and keeps its resend and keep-alive
        // timers off; lastActivityTick below works the same way for the time-outs.
        session->lastSendTick = 0;
        // The number goes out in INIT or INIT_ACK, and the peer expects it on the first data
        // packet, so nextSendSeq has to start at the same value.
        session->initialSeq = DrawInitialSequence();
        session->nextSendSeq = session->initialSeq;
        // Outside the 16-bit range, so no data packet matches until the handshake supplies the
        // peer's sequence.
        session->expectedSeq = -1;
        session->outstanding = 0;
        session->sendHead = 0;
        session->sendTail = 0;
        session->lastActivityTick = 0;
        session->receivedCount = 0;
        session->receiveHead = 0;
        session->receiveTail = 0;
        FCQ_FileDrop(session);
        // Filled with -1 and not 0, because 0 is a valid sequence and would pass for a repeat.
        std::fill(std::begin(session->recentSeqs), std::end(session->recentSeqs), -1);
        for (int i = 0; i < FC_SLOT_COUNT; ++i) {
            session->sendSlots[i].state = FC_SLOT_FREE;
            session->receiveSlots[i].state = FC_SLOT_FREE;
        }
        // Starts at the present time so that the first round trip is not measured from a packet of
        // the previous connection.
        session->lastDataSendTick = StoredTick();
        session->rttIndex = 0;
        std::fill(std::begin(session->rttSamples), std::end(session->rttSamples), 0);
    }
    FCQ_Log("Connect reset, next seq = %u\r\n", session->initialSeq);
}

// Ends the session from either side. The report goes first because it needs the peer's address and
// quotes the sequences that the reset clears.
void FCQ_Close(FC_SESSION* session, int code) {
    if (session == nullptr)
        return;
    FC_STATE_GUARD stateLock(session);
    FCQ_SendError(session, code);
    if (session->file.fileName[0] != '\0')
        FCQ_FileDrop(session);
    FCQ_Reset(session);
    // A responder is at once ready for the next INIT, while an initiator needs a new
    // FCQ_UL_Connect.
    session->state = session->responderMode ? FC_STATE_LISTENING : FC_STATE_CLOSED;
    session->peerAddress = 0;
    session->peerPort = 0;
    FCQ_ModuleSetOwner(0, 0);
}

void FCQ_SendError(FC_SESSION* session, int code) {
    if (session == nullptr)
        return;
    char text[160];
    const int n = std::snprintf(
        text, sizeof text, "%d, Error:state=%d, TxNextSeq=%d, WaitSeq=%d, Busy=%d, Peer=%08X:%d\r\n", code,
        session->state.load(), static_cast<int>(session->nextSendSeq), session->expectedSeq, session->busy,
        static_cast<unsigned>(session->peerAddress), static_cast<int>(session->peerPort));
    // The mask turns an expected sequence of -1, before any handshake, into 65535.
    FCQ_SendControl(session, FC_PACKET_TYPE_ERR, static_cast<WORD>(session->expectedSeq & 0xFFFF), text,
                    static_cast<WORD>(n + 1));
    if (code != 0)
        FCQ_Log("\t\tERROR sent\r\n");
}

// ---- Transmission ----

void FCQ_SetTransmit(FC_SESSION* session, FCQ_TRANSMIT transmit, void* context) {
    if (session == nullptr)
        return;
    FC_STATE_GUARD stateLock(session);
    session->transmit = transmit;
    session->transmitContext = context;
    // FCQ_BF_SendTo fills in the peer's address, whitens a copy and then calls the transmit hook,
    // so the hook receives bytes ready for the wire.
    session->sendFunction = FCQ_BF_SendTo;
}

// The send function stays set; with the transmit hook null, FCQ_BF_SendTo returns without sending.
void FCQ_ClearSocket(FC_SESSION* session) {
    if (session == nullptr)
        return;
    FC_STATE_GUARD stateLock(session);
    session->socket = -1;
    session->transmit = nullptr;
    session->transmitContext = nullptr;
}

void FCQ_BF_SendTo(FC_SESSION* session, const void* packet, size_t length, DWORD address, WORD port) {
    // The upper bound is the size of the local copy below, the lower one guarantees a complete
    // header to read.
    if (session == nullptr || session->transmit == nullptr || packet == nullptr || length < FC_HEADER_SIZE ||
        length > FC_SLOT_PACKET_SIZE)
        return;
    const DWORD destinationAddress = address != 0 ? address : session->peerAddress;
    const WORD destinationPort = port != 0 ? port : session->peerPort;
    const FC_PACKET_HEADER header = HeaderOf(packet);
    switch (header.type) {
    case FC_PACKET_TYPE_INIT:
        FCQ_Log("Sent FC_PACKET_TYPE_INIT: seq = %u, %08lX:%04X\r\n", header.seq,
                ByteSwap32(destinationAddress), ByteSwap16(destinationPort));
        break;
    case FC_PACKET_TYPE_PAUSE_ACK:
        FCQ_Log("Sent FC_PACKET_TYPE_PAUSE_ACK\r\n");
        break;
    case FC_PACKET_TYPE_RESUME_ACK:
        FCQ_Log("Sent FC_PACKET_TYPE_RESUME_ACK\r\n");
        break;
    case FC_PACKET_TYPE_CANCEL_ACK:
        FCQ_Log("Sent FC_PACKET_TYPE_CANCEL_ACK\r\n");
        break;
    case FC_PACKET_TYPE_CONFIG:
        FCQ_Log("Sent FC_PACKET_TYPE_CONFIG\r\n");
        break;
    case FC_PACKET_TYPE_INIT_ACK:
        FCQ_Log("Sent FC_PACKET_TYPE_INIT_ACK: seq = %u\r\n", header.seq);
        break;
    case FC_PACKET_TYPE_BYE:
        FCQ_Log("Sent FC_PACKET_TYPE_BYE\r\n");
        break;
    case FC_PACKET_TYPE_BYE_ACK:
        FCQ_Log("Sent FC_PACKET_TYPE_BYE_ACK\r\n");
        break;
    case FC_PACKET_TYPE_BYE_ACK2:
        FCQ_Log("Sent FC_PACKET_TYPE_BYE_ACK2\r\n");
        break;
    case FC_PACKET_TYPE_ERR:
        FCQ_Log("Sent FC_PACKET_TYPE_ERR\r\n");
        break;
    default:
        break;
    }
    // TakeRoundTrip measures from this tick, so a resent data packet restarts the measurement as
    // well.
    if (IsDataClass(header.type))
        session->lastDataSendTick = StoredTick();
    // A closed session has peer 0:0, so packets without an explicit destination end here.
    if (destinationAddress == 0 || destinationPort == 0)
        return;
    // Whitening works in place, so it is done on a copy. The slot must stay in clear, because it
    // may be resent or renumbered later.
    BYTE datagram[FC_SLOT_PACKET_SIZE];
    std::memcpy(datagram, packet, length);
    FCQ_WhitenDatagram(destinationPort, datagram, length);
    session->transmit(session->transmitContext, datagram, length, destinationAddress, destinationPort);
}

// ---- Operations of the connector ----

void FCQ_UL_SetNotifyWindow(FC_SESSION* session, HWND window, LPARAM lParam, UINT message) {
    if (session == nullptr)
        return;
    FC_STATE_GUARD stateLock(session);
    // FCQ_PostNotify posts when all three values are nonzero; a null window therefore turns the
    // messages off.
    session->notifyWindow = window;
    session->notifyLParam = lParam;
    session->notifyMessage = message;
}

int FCQ_UL_GetState(FC_SESSION* session) {
    if (session == nullptr)
        return 0;
    // The state is atomic and changes only under the state lock: a reader needs no lock, and does not
    // wait while the network thread holds it across a send.
    return session->state.load();
}

// Starts the opening and returns at once. The result is 1 in every case and says nothing about
// success; the caller watches FCQ_UL_GetState.
int FCQ_UL_Connect(FC_SESSION* session, DWORD address, WORD port) {
    if (session == nullptr)
        return 1;
    FC_STATE_GUARD stateLock(session);
    // A call in another state leaves the running connection and its peer as they are.
    if (session->state == FC_STATE_CLOSED) {
        session->responderMode = 0;
        // Set before the INIT is sent, which goes to the stored peer.
        session->peerAddress = address;
        session->peerPort = port;
        FCQ_SendControl(session, FC_PACKET_TYPE_INIT, session->initialSeq, nullptr, 0);
        const DWORD now = StoredTick();
        // The two ticks start the timers of FCQ_Poll: the first repeats the INIT, the second ends
        // a connection attempt that gets no answer.
        session->lastSendTick = now;
        session->lastActivityTick = now;
        session->state = FC_STATE_CONNECTING;
    }
    FCQ_Log("FC_PACKET_TYPE_INIT sent, connecting, seq=%u\r\n", session->nextSendSeq);
    return 1;
}

// Sends BYE when connected and leaves the rest to the network thread: FCQ_Poll repeats the BYE,
// and the BYE_ACK closes the session. In other states a call just drops the file transfer.
int FCQ_UL_Disconnect(FC_SESSION* session) {
    if (session == nullptr)
        return 1;
    FC_STATE_GUARD stateLock(session);
    if (session->state == FC_STATE_CONNECTED) {
        FCQ_SendControl(session, FC_PACKET_TYPE_BYE, 0, nullptr, 0);
        session->lastSendTick = StoredTick();
        session->state = FC_STATE_CLOSING;
        FCQ_Log("FC_PACKET_TYPE_BYE sent, disconnecting\r\n");
    }
    FCQ_FileDrop(session);
    return 1;
}

// Returns 1 for room, 0 for a full ring and -1 when not connected, so a caller has to test for a
// positive value and not for nonzero.
int FCQ_UL_CanSend(FC_SESSION* session) {
    if (session == nullptr)
        return 0;
    Guard sendLock(session->sendLock);
    if (session->state != FC_STATE_CONNECTED)
        return -1;
    return session->outstanding < session->sendSlotCount ? 1 : 0;
}

// Cuts the data into packets and queues as many as the ring has room for. The result is the number
// of bytes taken, which may be less than length. A nonzero address or port must name the current
// peer, otherwise nothing is taken.
int FCQ_UL_Send(FC_SESSION* session, const void* data, int length, DWORD address, WORD port) {
    if (session == nullptr || data == nullptr || length <= 0)
        return 0;
    Guard sendLock(session->sendLock);
    if ((address != 0 && address != session->peerAddress) || (port != 0 && port != session->peerPort))
        return 0;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    int taken = 0;
    while (session->outstanding < session->sendSlotCount && taken < length) {
        FC_SLOT& slot = session->sendSlots[session->sendTail];
        const WORD len = static_cast<WORD>(std::min<int>(length - taken, FC_DATA_PAYLOAD_MAX));
        // Queued with tick 0 is what FCQ_Retransmit recognises as "never sent", so such a packet
        // does not count as a resend.
        slot.state = FC_SLOT_QUEUED;
        slot.last = 0;
        slot.sendTick = 0;
        slot.tries = 0;
        slot.busyTick = 0;
        FCQ_BuildPacket(slot.packet, sizeof slot.packet, session->nextSendSeq, FC_PACKET_TYPE_DATA,
                        bytes + taken, len);
        // With an empty ring no ACK is due that could start this packet, so it leaves at once.
        // Otherwise it waits for its turn behind the head.
        if (session->outstanding == 0) {
            SendSlot(session, slot);
            slot.state = FC_SLOT_SENT;
            slot.sendTick = StoredTick();
        }
        const int fileAt = FirstWaitingFilePacket(session);
        session->nextSendSeq = static_cast<WORD>(session->nextSendSeq + 1);
        ++session->outstanding;
        session->sendTail = (session->sendTail + 1) % session->sendSlotCount;
        // Comes after sendTail has moved on, because MoveLastBefore finds the newest slot just
        // behind the tail.
        if (fileAt >= 0)
            MoveLastBefore(session, fileAt);
        taken += len;
    }
    return taken;
}

// Returns 1 when a packet waits, 0 when none does and -1 when not connected, even if packets are
// still stored.
int FCQ_UL_HasData(FC_SESSION* session) {
    if (session == nullptr)
        return 0;
    Guard receiveLock(session->receiveLock);
    if (session->state != FC_STATE_CONNECTED)
        return -1;
    return session->receiveSlots[session->receiveHead].state == FC_SLOT_RECEIVED ? 1 : 0;
}

// Delivers the data of one block packet without its header and skips packets that hold no usable
// data. A block larger than the buffer is handed out over several calls with the same type and
// parameter.
int FCQ_UL_Receive(FC_SESSION* session, void* buffer, int length, DWORD* type, DWORD* parameter,
                   DWORD* address, WORD* port) {
    if (session == nullptr || buffer == nullptr || length <= 0)
        return 0;
    Guard receiveLock(session->receiveLock);
    if (session->receivedCount <= 0)
        return 0;
    if (address != nullptr)
        *address = session->peerAddress;
    if (port != nullptr)
        *port = session->peerPort;

    BYTE* out = static_cast<BYTE*>(buffer);
    int copied = 0;
    while (copied < length && session->receiveSlots[session->receiveHead].state == FC_SLOT_RECEIVED) {
        FC_SLOT& slot = session->receiveSlots[session->receiveHead];
        BYTE* payload = slot.packet + FC_HEADER_SIZE;
        const WORD len = HeaderOf(slot.packet).len;
        FC_BLOCK_HEADER block = {};
        DWORD dataLength = 0;
        // This test also keeps the unsigned subtraction in the next one from wrapping. A packet
        // whose block claims more data than it carries yields no data, but its slot is still
        // freed.
        if (len >= sizeof block) {
            std::memcpy(&block, payload, sizeof block);
            if (block.length <= len - sizeof block) {
                dataLength = block.length;
                if (type != nullptr)
                    *type = block.type;
                if (parameter != nullptr)
                    *parameter = block.parameter;
            } else {
                FCQ_Log("Discard a block, length=%lu\r\n", block.length);
            }
        } else {
            FCQ_Log("Discard a block, length=%lu\r\n", static_cast<DWORD>(len));
        }
        const DWORD take = std::min<DWORD>(dataLength, static_cast<DWORD>(length - copied));
        std::memcpy(out + copied, payload + sizeof block, take);
        copied += static_cast<int>(take);
        // The rest stays as a smaller block behind a rewritten header. With 1000 data bytes and
        // room for 300, block.length becomes 700 and the remaining bytes move up. The packet's len
        // falls by 300 too, so the length check holds on the next call.
        if (take < dataLength) {
            block.length = dataLength - take;
            std::memmove(payload + sizeof block, payload + sizeof block + take, block.length);
            std::memcpy(payload, &block, sizeof block);
            SetHeaderLen(slot.packet, static_cast<WORD>(len - take));
            break;
        }
        slot.state = FC_SLOT_FREE;
        --session->receivedCount;
        session->receiveHead = (session->receiveHead + 1) % session->receiveSlotCount;
        // The ring was full and now has a free slot, so the waiting peer is told once.
        if (session->busy) {
            session->busy = 0;
            session->lastActivityTick = StoredTick();
            SendBusy(session, 0, 0);
        }
        // Stops after the first data, so type and parameter belong to the bytes returned; an empty
        // or discarded packet lets the loop try the next one.
        if (take > 0 || session->receivedCount == 0)
            break;
    }
    return copied;
}

// ---- Receiving ----

void FCQ_OnPacket(FC_SESSION* session, const void* datagram, size_t length, DWORD address, WORD port) {
    if (session == nullptr)
        return;
    switch (FCQ_CheckDatagram(datagram, length)) {
    case FCQ_DATAGRAM_OK:
        break;
    case FCQ_DATAGRAM_BAD_SIZE:
        FCQ_Log("Discard a packet\r\n");
        return;
    // Covers both a wrong CRC and a len field larger than the datagram.
    default:
        FCQ_Log("FCQ_BF_CheckCRC failed\r\n");
        return;
    }
    FCQ_OnIntactPacket(session, datagram, length, address, port);
}

void FCQ_OnIntactPacket(FC_SESSION* session, const void* datagram, size_t length, DWORD address, WORD port) {
    // The checksum is taken as checked; the sizes, which keep the copy below in bounds, are not.
    if (session == nullptr || datagram == nullptr || length < FC_HEADER_SIZE || length > FC_MAX_DATAGRAM ||
        HeaderOf(datagram).len > length - FC_HEADER_SIZE)
        return;
    // A private copy, one byte longer, so that the file code may terminate a text payload in place.
    BYTE packet[FC_MAX_DATAGRAM + 1];
    std::memcpy(packet, datagram, length);
    packet[length] = 0;
    const FC_PACKET_HEADER header = HeaderOf(packet);
    const BYTE* payload = packet + FC_HEADER_SIZE;

    // Held for the whole handling, answers included, so a timer step on another thread cannot
    // change the state halfway.
    FC_STATE_GUARD stateLock(session);
    // Comes before the state switch, so probes and settings are answered in a closed session as
    // well.
    if (FCQ_ResponderOnPacket(session, header.type, header.seq, payload, header.len, address, port))
        return;

    const bool fromPeer = FromPeer(session, address, port);
    switch (session->state) {
    case FC_STATE_LISTENING:
        if (header.type == FC_PACKET_TYPE_INIT)
            FCQ_ResponderOnInit(session, header.seq, address, port);
        break;
    case FC_STATE_CONNECTING:
        if (header.type == FC_PACKET_TYPE_INIT_ACK) {
            FCQ_Log("FC_PACKET_TYPE_INIT_ACK received, seq=%u\r\n", header.seq);
            if (!fromPeer)
                break;
            {
                Guard receiveLock(session->receiveLock);
                // The INIT_ACK carries the responder's initial sequence, which its first data
                // packet will use.
                session->expectedSeq = header.seq;
                session->receivedCount = 0;
                session->receiveHead = 0;
                session->receiveTail = 0;
            }
            session->lastActivityTick = StoredTick();
            FCQ_ModuleSetOwner(session->peerAddress, session->peerPort);
            // Set last: the state is read without a lock, and a reader that sees CONNECTED must
            // find the sequence and the ring ready.
            session->state = FC_STATE_CONNECTED;
            FCQ_Log("\t\tstatus: CONNECTED\r\n");
        } else if (header.type == FC_PACKET_TYPE_ERR && fromPeer) {
            FCQ_Close(session, FC_ERROR_OCCUPIED);
            FCQ_Log("\t\tstatus: Occupied\r\n");
        }
        break;
    case FC_STATE_CONNECTED:
        OnConnected(session, header.type, header.seq, payload, header.len, packet, length, address, port);
        break;
    case FC_STATE_CLOSING:
        if (header.type == FC_PACKET_TYPE_BYE_ACK) {
            FCQ_Log("FC_PACKET_TYPE_BYE_ACK received\r\n");
            if (!fromPeer)
                break;
            // Sent before FCQ_Close, which clears the peer address this packet goes to.
            FCQ_SendControl(session, FC_PACKET_TYPE_BYE_ACK2, 0, nullptr, 0);
            FCQ_Close(session, FC_CLOSE_NORMAL);
            FCQ_Log("\t\tstatus: DISCONNECTED\r\n");
        }
        break;
    case FC_STATE_PEER_CLOSED:
        // A repeated BYE means that the BYE_ACK did not arrive, so it is sent again.
        if (header.type == FC_PACKET_TYPE_BYE && fromPeer) {
            session->lastActivityTick = StoredTick();
            SendIdentity(session, FC_PACKET_TYPE_BYE_ACK, 0);
        } else if (header.type == FC_PACKET_TYPE_BYE_ACK2) {
            FCQ_Log("FC_PACKET_TYPE_BYE_ACK2 received\r\n");
            if (!fromPeer)
                break;
            FCQ_Close(session, FC_CLOSE_NORMAL);
            FCQ_Log("\t\tstatus: Closed\r\n");
        }
        break;
    default:
        break;
    }
}

// ---- Resending and the timer step ----

bool FCQ_Retransmit(FC_SESSION* session, bool force) {
    if (session == nullptr)
        return true;
    Guard sendLock(session->sendLock);
    if (session->outstanding == 0)
        return true;
    FC_SLOT& head = session->sendSlots[session->sendHead];
    if (head.state == FC_SLOT_SENT && head.busyTick != 0 &&
        TicksSince(head.busyTick) > FC_BUSY_WAIT_LIMIT_MS) {
        FCQ_Log("Peer busy too long, seq=%u\r\n", HeaderOf(head.packet).seq);
        return false;
    }
    // Due are a head that was never sent, and a sent one that is forced or older than the packet
    // time-out.
    const bool due =
        (head.sendTick == 0 && head.state == FC_SLOT_QUEUED) ||
        (head.state == FC_SLOT_SENT && (force || TicksSince(head.sendTick) > session->packetTimeout));
    if (!due)
        return true;
    // Must be read before sendTick is set below. A first sending changes neither the time-out nor
    // the tries.
    const bool resend = head.sendTick != 0;
    SendSlot(session, head);
    bool ok = true;
    if (resend) {
        session->packetTimeout =
            std::min(FC_RTT_TIMEOUT_FACTOR * FCQ_AverageRtt(session), FC_PACKET_TIMEOUT_MAX_MS);
        // With a limit of 20 the 21st timed resend makes tries 21 and fails, after that packet has
        // already gone out. Forced resends are not counted.
        if (!force && ++head.tries > session->triesLimit)
            ok = false;
    }
    head.state = FC_SLOT_SENT;
    head.sendTick = StoredTick();
    // A file packet of a transfer that failed or was cancelled is resent like any other: the sequence
    // must go on for the session to live, and the controller acknowledges it and drops its content.
    // (Failing the session here took the link down whenever such a packet was late or lost.)
    FCQ_FileTouch(session);
    return ok;
}

// The timer step: keeps the link alive, repeats what went unanswered, closes what took too long
// and feeds a file transfer. Returns the file bytes pumped since the last call, or 0 when the
// connection timed out.
DWORD FCQ_Poll(FC_SESSION* session) {
    if (session == nullptr)
        return 0;
    bool ok = true;
    {
        FC_STATE_GUARD stateLock(session);
        const DWORD lastActivity = session->lastActivityTick;
        const DWORD idle = TicksSince(lastActivity);
        const bool sendSilent = session->lastSendTick != 0 &&
                                TicksSince(session->lastSendTick) > session->keepAliveInterval &&
                                !session->responderMode;
        // At 15000 ms this begins after 7500 ms without a packet from the peer, and it applies in
        // states other than CONNECTED too. Noting the send time keeps the connected case below
        // from sending a second KEEPALIVE in the same step.
        if (lastActivity != 0 && idle > session->connectionTimeout / 2 && sendSilent) {
            FCQ_SendControl(session, FC_PACKET_TYPE_KEEPALIVE, 0, nullptr, 0);
            session->lastSendTick = StoredTick();
        }
        if (lastActivity != 0 && idle > session->connectionTimeout && session->state != FC_STATE_CLOSED &&
            session->state != FC_STATE_LISTENING) {
            FCQ_Close(session, FC_ERROR_CONNECTION_TIMEOUT);
            FCQ_Log("Connection timeout\r\n");
            return 0;
        }
        const bool packetTimedOut =
            session->lastSendTick != 0 && TicksSince(session->lastSendTick) > session->packetTimeout;
        switch (session->state) {
        case FC_STATE_CONNECTING:
            if (packetTimedOut) {
                FCQ_SendControl(session, FC_PACKET_TYPE_INIT, session->initialSeq, nullptr, 0);
                session->lastSendTick = StoredTick();
            }
            break;
        case FC_STATE_CLOSING:
            if (packetTimedOut) {
                FCQ_SendControl(session, FC_PACKET_TYPE_BYE, 0, nullptr, 0);
                session->lastSendTick = StoredTick();
            }
            break;
        case FC_STATE_PEER_CLOSED:
            // The BYE_ACK2 may be lost, so the wait for it is bounded: with a packet time-out of
            // 200 ms it ends after 400 ms without a packet from the peer.
            if (lastActivity != 0 && idle > 2 * session->packetTimeout) {
                FCQ_Close(session, FC_CLOSE_BYE_TIMEOUT);
                FCQ_Log("BYE timeout\r\n");
            }
            break;
        case FC_STATE_CONNECTED: {
            if (!session->responderMode && session->lastSendTick != 0 &&
                TicksSince(session->lastSendTick) > session->keepAliveInterval) {
                FCQ_SendControl(session, FC_PACKET_TYPE_KEEPALIVE, 0, nullptr, 0);
                session->lastSendTick = StoredTick();
            }
            ok = FCQ_Retransmit(session, false);
            const DWORD pumped = FCQ_PumpFile(session);
            // Block retrieval gets its turn when the file transfer had nothing to send in this
            // step.
            if (pumped == 0)
                FCQ_BlockRetrieveStep(session);
            session->file.pumpedBytes += pumped;
            break;
        }
        default:
            break;
        }
    }
    if (!ok) {
        FCQ_Close(session, FC_ERROR_OUT_OF_RETRY);
        FCQ_Log("\t\tstatus: out of retry\r\n");
    }
    // Read and cleared under the lock that OnAck's caller also holds, so bytes pumped by an ACK in
    // between are counted once and not lost.
    FC_STATE_GUARD stateLock(session);
    const DWORD pumped = session->file.pumpedBytes;
    session->file.pumpedBytes = 0;
    return pumped;
}

// ---- Small rings ----

bool FCQ_IsRecentSeq(FC_SESSION* session, WORD seq) {
    if (session == nullptr)
        return false;
    // Compared as int, so the unused entries of -1 match no sequence.
    return std::find(std::begin(session->recentSeqs), std::end(session->recentSeqs), static_cast<int>(seq)) !=
           std::end(session->recentSeqs);
}

void FCQ_AddRecentSeq(FC_SESSION* session, WORD seq) {
    if (session == nullptr)
        return;
    // Overwrites the oldest entry once the ring is full.
    session->recentSeqs[session->recentIndex] = seq;
    session->recentIndex = (session->recentIndex + 1) % FC_RECENT_SEQS;
}

void FCQ_AddRttSample(FC_SESSION* session, DWORD rtt) {
    if (session == nullptr)
        return;
    // Cut to the largest int, so a huge tick difference cannot turn negative.
    session->rttSamples[session->rttIndex] = static_cast<int>(std::min<DWORD>(rtt, 0x7FFFFFFF));
    session->rttIndex = (session->rttIndex + 1) % FC_RTT_SAMPLES;
}

DWORD FCQ_AverageRtt(FC_SESSION* session) {
    if (session == nullptr)
        return FC_RTT_DEFAULT_MS;
    // Wide enough for the sum of ten samples at the int limit, which an int could not hold.
    long long sum = 0;
    int count = 0;
    for (int sample : session->rttSamples)
        if (sample != 0) {
            sum += sample;
            ++count;
        }
    return count == 0 ? FC_RTT_DEFAULT_MS : static_cast<DWORD>(sum / count);
}

// ---- Hooks ----

void FCQ_PostNotify(FC_SESSION* session, WPARAM code) {
    // A zero lParam or message number suppresses the post just as a missing window does.
    if (session == nullptr || session->notifyWindow == nullptr || session->notifyLParam == 0 ||
        session->notifyMessage == 0)
        return;
    const FCQ_NOTIFY_POSTER poster = g_poster.load();
    (poster != nullptr ? poster : &::PostMessage)(session->notifyWindow, session->notifyMessage, code,
                                                  session->notifyLParam);
}

// Returns the previous hook so that a caller can put it back; null restores PostMessage.
FCQ_NOTIFY_POSTER FCQ_SetNotifyPoster(FCQ_NOTIFY_POSTER poster) {
    return g_poster.exchange(poster);
}

// Takes effect at the next reset of a session; a sequence already drawn stays.
FCQ_SEQUENCE_SOURCE FCQ_SetSequenceSource(FCQ_SEQUENCE_SOURCE source) {
    return g_sequenceSource.exchange(source);
}

// Makes the session wait for an INIT, and FCQ_Close returns it to that state. Mode 0 is ignored,
// so this call cannot turn the mode off.
void FCQ_SetResponderMode(FC_SESSION* session, int mode) {
    if (session == nullptr || mode == 0)
        return;
    Guard sendLock(session->sendLock);
    session->responderMode = mode;
    session->state = FC_STATE_LISTENING;
}
