// The session between the station and a simulated controller (the same session code in responder mode),
// over the simulator's in-memory datagram pipe, on the fake clock. Every test starts 4 s before the
// 32-bit tick counter wraps, so every time-out is also checked across the wrap.
#include "common/ticksince.h"
#include "netcncdriver/cncprofile.h"
#include "netcncdriver/fcresponder.h"
#include "netcncdriver/flowcontrolqueue.h"
#include "simpipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

using netcncsim::DatagramPipe;
using netcncsim::Endpoint;
using netcncsim::Fault;
using netcncsim::kLoopback;
using netcncsim::SentDatagram;

namespace {

constexpr ULONGLONG kStartTick = 0xFFFFF000ull; // 4096 ms before the wrap
// RunFor and RunUntil move in steps of this size, so a duration measured by a test is a multiple
// of 10 ms.
constexpr DWORD kStepMs = 10;

const Endpoint kStationAt{kLoopback, 50123};
const Endpoint kControllerAt{kLoopback, FC_CONTROLLER_PORT};
// Same address as the controller but another port, so a check of the sender's address alone would
// take it for the peer.
const Endpoint kStrangerAt{kLoopback, 50999};

// A made-up handle. No window is needed because RecordNotification takes the place of the real
// posting call and ignores its HWND.
const HWND kWindow = reinterpret_cast<HWND>(0x1234);
constexpr UINT kNotifyMessage = 0x8131;

// One posted message. SetUp registers 1 as the target value of the station and 2 as that of the
// controller, which is how one list can serve both sessions.
struct Notification {
    LPARAM target;
    WPARAM code;
};
// Global because the poster is a plain function and cannot carry the fixture with it. SetUp clears
// it, so counts start at zero in each fixture test.
std::vector<Notification> g_notifications;

BOOL RecordNotification(HWND, UINT, WPARAM code, LPARAM lParam) {
    g_notifications.push_back({lParam, code});
    return TRUE;
}

// The value FixedSequence hands out. It has an effect only after FCQ_SetSequenceSource has
// installed that function.
WORD g_fixedSequence = 0;
WORD FixedSequence() {
    return g_fixedSequence;
}

// Builds a block as it travels in a data packet: a 16-byte header followed by the data. The length
// is the fourth DWORD, so it starts at byte 12, which ReceiveSplitsBlocksAndDropsMalformedOnes
// relies on to falsify it. The data may be empty; the result is then the header alone.
std::vector<BYTE> Block(DWORD type, DWORD parameter, const std::string& data) {
    const FC_BLOCK_HEADER header{type, 0, parameter, static_cast<DWORD>(data.size())};
    std::vector<BYTE> bytes(sizeof header + data.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, data.data(), data.size());
    return bytes;
}

// Text that depends on the index in both length and content, so a lost, swapped or truncated block
// cannot pass for its neighbour. For i = 27 it is "block 27" followed by 27 times 'b' (27 % 26 =
// 1); for i = 0 there is no filler. The modulus 700 keeps the text well below the 2048-byte
// buffers that read it back.
std::string BlockText(int i) {
    return "block " + std::to_string(i) +
           std::string(static_cast<size_t>(i % 700), static_cast<char>('a' + i % 26));
}

// An ERR payload starts with the code in decimal, followed by a comma and text. atoi stops at the
// comma, so "-22, cancel" yields -22.
int ErrCode(const SentDatagram& d) {
    return std::atoi(reinterpret_cast<const char*>(d.packet.payload.data()));
}

// Holds both ends of one link and the simulated time they share. Nothing runs in the background:
// packets move when a test calls Deliver, time-outs fire when it polls, and time passes when it
// advances the clock, so a test decides the exact order of events.
class SessionLink : public ::testing::Test {
public:
    void SetUp() override {
        g_notifications.clear();
        // The poster, the windows and the pipe are in place before a test starts, so no
        // notification or packet of the session can bypass the recording.
        FCQ_SetNotifyPoster(&RecordNotification);
        station = FCQ_Create(0);
        controller = netcncsim::CreateControllerSession();
        pipe.Attach(station, kStationAt);
        pipe.Attach(controller, kControllerAt);
        // The third argument comes back as the LPARAM of each notification and is what
        // CountNotifications matches as its target.
        FCQ_UL_SetNotifyWindow(station, kWindow, 1, kNotifyMessage);
        FCQ_UL_SetNotifyWindow(controller, kWindow, 2, kNotifyMessage);
    }
    void TearDown() override {
        // Detach comes before Destroy so that the pipe no longer refers to a session when its
        // memory goes.
        pipe.Detach(station);
        pipe.Detach(controller);
        FCQ_Destroy(station);
        FCQ_Destroy(controller);
        // Both hooks belong to the module and not to a session, so they would outlive this test.
        // googletest runs TearDown even after a failed ASSERT, which makes this the place to undo
        // the source set by SequenceWrapsAt65535.
        FCQ_SetNotifyPoster(nullptr);
        FCQ_SetSequenceSource(nullptr);
    }

    // One turn of both network threads, then time moves on.
    void Step(DWORD ms = kStepMs) {
        // The first Deliver hands over what the test or the previous turn queued, so the polls see
        // up-to-date sessions. The second carries what the polls sent. Time advances last, which
        // means a packet and its answer can pass within one tick value, and the wire adds no delay
        // of its own.
        pipe.Deliver();
        FCQ_Poll(station);
        FCQ_Poll(controller);
        pipe.Deliver();
        clock.Advance(ms);
    }
    // Rounds up to whole steps: 25 ms would run the turns at 0, 10 and 20 and so advance the clock
    // by 30 ms.
    void RunFor(DWORD ms) {
        for (DWORD t = 0; t < ms; t += kStepMs)
            Step();
    }
    // Runs until done() holds; returns the milliseconds that took, or -1 after limitMs.
    long RunUntil(const std::function<bool()>& done, DWORD limitMs = 60000) {
        for (DWORD t = 0; t <= limitMs; t += kStepMs) {
            if (done())
                return static_cast<long>(t);
            Step();
        }
        return -1;
    }
    // A failed ASSERT leaves this function but not the test that called it. The handshake gets
    // 1000 ms, which leaves room for an INIT or INIT_ACK that has to be repeated.
    void Connect() {
        FCQ_UL_Connect(station, kControllerAt.ip, kControllerAt.port);
        ASSERT_GE(RunUntil([&] { return State(station) == FC_STATE_CONNECTED; }, 1000), 0);
        ASSERT_EQ(State(controller), FC_STATE_CONNECTED);
    }
    static int State(FC_SESSION* s) { return FCQ_UL_GetState(s); }

    // Sends block i with type 7 and the index as parameter, the form ReadBlocks expects. The whole
    // block must be taken, so callers that may fill the ring ask FCQ_UL_CanSend first.
    static void SendBlock(FC_SESSION* s, int i) {
        const std::vector<BYTE> block = Block(7, static_cast<DWORD>(i), BlockText(i));
        ASSERT_EQ(FCQ_UL_Send(s, block.data(), static_cast<int>(block.size()), 0, 0),
                  static_cast<int>(block.size()));
    }
    // Reads every stored block; checks each against BlockText of the next expected index.
    static void ReadBlocks(FC_SESSION* s, int& next) {
        while (FCQ_UL_HasData(s) == 1) {
            char buffer[2048];
            DWORD type = 0, parameter = 0, address = 0;
            WORD port = 0;
            // The buffer is larger than the longest BlockText, so one call returns a whole block
            // and can be compared with one index.
            const int n = FCQ_UL_Receive(s, buffer, sizeof buffer, &type, &parameter, &address, &port);
            EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), BlockText(next));
            EXPECT_EQ(type, 7u);
            EXPECT_EQ(parameter, static_cast<DWORD>(next));
            ++next;
        }
    }

    // Adds the comparison result as 0 or 1 for each recorded message.
    int CountNotifications(LPARAM target, WPARAM code) const {
        int count = 0;
        for (const Notification& n : g_notifications)
            count += n.target == target && n.code == code;
        return count;
    }
    // Codes in the order they were sent, so back() is the latest. The pipe's record also holds
    // datagrams that a fault rule dropped, and it reaches back to the last ClearSent.
    std::vector<int> ErrCodesFrom(Endpoint from) const {
        std::vector<int> codes;
        for (const SentDatagram& d : pipe.Sent())
            if (d.from == from && d.packet.type == FC_PACKET_TYPE_ERR)
                codes.push_back(ErrCode(d));
        return codes;
    }
    // Searches everything traced since the fixture was built, not just the latest step.
    bool Logged(const char* line) const { return trace.Text().find(line) != std::string::npos; }

    // Members are built in this order and before SetUp runs, so the sessions already see the fake
    // time when they are created. Moving the clock below them or creating sessions in an
    // initializer would break that.
    winport::FakeClock clock{kStartTick};
    winport::TraceCapture trace;
    DatagramPipe pipe;
    // Created in SetUp and destroyed in TearDown; the pipe merely refers to them between Attach
    // and Detach.
    FC_SESSION* station = nullptr;
    FC_SESSION* controller = nullptr;
};

TEST_F(SessionLink, HandshakeCarriesBothInitialSequences) {
    Connect();
    const auto& sent = pipe.Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].packet.type, FC_PACKET_TYPE_INIT);
    EXPECT_EQ(sent[0].packet.seq, station->initialSeq);
    EXPECT_EQ(sent[1].packet.type, FC_PACKET_TYPE_INIT_ACK);
    EXPECT_EQ(sent[1].packet.seq, controller->initialSeq);
    // The payload ends with a zero byte, which is left out here so that the string holds the text
    // alone.
    const std::string identity(sent[1].packet.payload.begin(), sent[1].packet.payload.end() - 1);
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(identity.rfind("STATE[1]XID[0]DHCP[1]", 0), 0u) << identity;
    EXPECT_NE(identity.find("NAME[DiRAZ]"), std::string::npos);
    EXPECT_NE(identity.find("MODEL[wTEQ]"), std::string::npos);
    // Each side expects the other's initial sequence itself, not the one after it: the handshake
    // does not use up a number, and the first data packet carries initialSeq.
    EXPECT_EQ(station->expectedSeq, controller->initialSeq);
    EXPECT_EQ(controller->expectedSeq, station->initialSeq);
    // The controller was never told where the station is; it took address and port from the
    // datagram that carried the INIT.
    EXPECT_EQ(controller->peerAddress, kStationAt.ip);
    EXPECT_EQ(controller->peerPort, kStationAt.port);
    EXPECT_EQ(FCQ_GetModuleIdentity().ownerPort, kControllerAt.port);
    EXPECT_TRUE(Logged("Sent FC_PACKET_TYPE_INIT: seq = "));
    // Worked out: port 7878 is 0x1EC6, stored in network order as 1E C6 and printed as C61E. The
    // loopback address turns round in the same way, from 7F000001 to 0100007F.
    EXPECT_TRUE(Logged(", 0100007F:C61E\r\n")); // address and port in network order read little-endian
}

TEST_F(SessionLink, DataBothWaysInOrderWithNotifications) {
    Connect();
    EXPECT_EQ(FCQ_UL_CanSend(station), 1);
    EXPECT_EQ(FCQ_UL_HasData(station), 0);
    // The two directions use separate index ranges, so a block that came back to its own sender
    // would fail the comparison in ReadBlocks.
    for (int i = 0; i < 20; ++i) {
        SendBlock(station, i);
        SendBlock(controller, 100 + i);
    }
    // No turn has run yet, so nothing can have been acknowledged and all 20 blocks still count as
    // outstanding.
    EXPECT_EQ(station->outstanding, 20);
    int stationNext = 100, controllerNext = 0;
    ASSERT_GE(RunUntil([&] { return station->outstanding == 0 && controller->outstanding == 0; }, 2000), 0);
    ReadBlocks(station, stationNext);
    ReadBlocks(controller, controllerNext);
    EXPECT_EQ(stationNext, 120);
    EXPECT_EQ(controllerNext, 20);
    // Arrival is announced per packet, while the end of sending is announced once, when the last
    // outstanding packet is acknowledged. Twenty blocks therefore give 20 messages of the first
    // kind and one of the second.
    EXPECT_EQ(CountNotifications(1, FC_NOTIFY_DATA_ARRIVED), 20);
    EXPECT_EQ(CountNotifications(2, FC_NOTIFY_DATA_ARRIVED), 20);
    EXPECT_EQ(CountNotifications(1, FC_NOTIFY_SEND_DONE), 1);
    EXPECT_EQ(CountNotifications(2, FC_NOTIFY_SEND_DONE), 1);
    // Stop-and-wait: every data packet was sent once, none resent.
    EXPECT_EQ(pipe.CountSent(kStationAt, FC_PACKET_TYPE_DATA), 20);
    EXPECT_EQ(pipe.CountSent(kControllerAt, FC_PACKET_TYPE_ACK), 20);
}

TEST_F(SessionLink, SendTakesWhatTheRingHoldsAndOnlyForThePeer) {
    Connect();
    // 300 KB is more than the send ring can hold, which forces FCQ_UL_Send to take a part and
    // report how much.
    const std::vector<BYTE> big(300 * 1024, 0x11);
    const int size = static_cast<int>(big.size());
    // Address and port are checked separately, and a zero stands for "not given". Each of these
    // two calls has one wrong field and one zero, so each check must refuse the data by itself.
    EXPECT_EQ(FCQ_UL_Send(station, big.data(), size, kStrangerAt.ip + 1, 0), 0);
    EXPECT_EQ(FCQ_UL_Send(station, big.data(), size, 0, kStrangerAt.port), 0);
    EXPECT_EQ(station->outstanding, 0);
    // Nothing gets back to the station, so no ACK can free a slot while the ring is being filled
    // and the returned size is the full capacity.
    pipe.SetFaultRule(
        [](const SentDatagram& d) { return d.to == kStationAt ? Fault::Drop : Fault::Deliver; });
    EXPECT_EQ(FCQ_UL_Send(station, big.data(), size, kControllerAt.ip, kControllerAt.port),
              FC_SLOT_COUNT * FC_DATA_PAYLOAD_MAX);
    EXPECT_EQ(FCQ_UL_CanSend(station), 0);
    // With the ring full the call returns 0 and takes nothing; it does not wait for room.
    EXPECT_EQ(FCQ_UL_Send(station, big.data(), size, 0, 0), 0);
    pipe.SetFaultRule(nullptr);
    ASSERT_GE(RunUntil([&] { return station->outstanding == 0; }, 5000), 0);
    EXPECT_EQ(FCQ_UL_CanSend(station), 1);
    char buffer[FC_DATA_PAYLOAD_MAX];
    // The controller has read nothing, so its receive ring now holds exactly one full ring of the
    // sender.
    EXPECT_EQ(controller->receivedCount, FC_SLOT_COUNT);
    // The bytes are all 0x11 and do not form a valid block header, so they are read raw;
    // FCQ_UL_Receive would discard them.
    EXPECT_EQ(FCQ_ReceiveRaw(controller, buffer, sizeof buffer), FC_DATA_PAYLOAD_MAX);
}

TEST_F(SessionLink, ReceiveSplitsBlocksAndDropsMalformedOnes) {
    Connect();
    const std::vector<BYTE> good = Block(3, 9, "0123456789");
    std::vector<BYTE> lying = Block(3, 9, "abc");
    // Changes the low byte of the length from 3 to 200, while the packet still carries 3 data
    // bytes.
    lying[12] = 200; // length field beyond the packet
    const std::vector<BYTE> tail = Block(4, 1, "xyz");
    // The cast gives the three pointers one common type. good and tail are const and lying is not,
    // and the braced list of the loop needs a single element type.
    for (const std::vector<BYTE>* b : {&good, static_cast<const std::vector<BYTE>*>(&lying), &tail})
        FCQ_UL_Send(controller, b->data(), static_cast<int>(b->size()), 0, 0);
    RunUntil([&] { return controller->outstanding == 0; }, 1000);

    char buffer[16];
    DWORD type = 0, parameter = 0;
    std::string parts;
    // Reads with room for 4 bytes, so "0123456789" takes three calls that return 4, 4 and 2 bytes.
    // The call after that skips the malformed block and returns "xyz" straight away; if it
    // returned 0 for the bad block, the loop would stop and miss the tail.
    for (int n; (n = FCQ_UL_Receive(station, buffer, 4, &type, &parameter, nullptr, nullptr)) > 0;)
        parts += std::string(buffer, static_cast<size_t>(n)) + "|";
    EXPECT_EQ(parts, "0123|4567|89|xyz|");
    EXPECT_EQ(type, 4u);
    EXPECT_TRUE(Logged("Discard a block"));
}

TEST_F(SessionLink, CloseFromEitherSide) {
    // Both passes use the same pair of sessions, so the second one also shows that they can
    // connect again after a full close.
    for (const bool stationCloses : {true, false}) {
        SCOPED_TRACE(stationCloses ? "station closes" : "controller closes");
        pipe.ClearSent();
        Connect();
        FC_SESSION* closer = stationCloses ? station : controller;
        const Endpoint closerAt = stationCloses ? kStationAt : kControllerAt;
        const Endpoint otherAt = stationCloses ? kControllerAt : kStationAt;
        FCQ_UL_Disconnect(closer);
        EXPECT_EQ(State(closer), FC_STATE_CLOSING);
        // The ends differ by role and not by who closed: the station finishes in CLOSED, while the
        // responder goes back to LISTENING and can take the next connection.
        ASSERT_GE(
            RunUntil(
                [&] { return State(station) == FC_STATE_CLOSED && State(controller) == FC_STATE_LISTENING; },
                1000),
            0);
        // The close is a three-way exchange: the closer sends BYE, the other side BYE_ACK, the
        // closer BYE_ACK2. On a link without loss each is sent once.
        EXPECT_EQ(pipe.CountSent(closerAt, FC_PACKET_TYPE_BYE), 1);
        EXPECT_EQ(pipe.CountSent(otherAt, FC_PACKET_TYPE_BYE_ACK), 1);
        EXPECT_EQ(pipe.CountSent(closerAt, FC_PACKET_TYPE_BYE_ACK2), 1);
        // Each side also reports its own close with one ERR packet, and both name the normal code,
        // whoever started it.
        EXPECT_EQ(ErrCodesFrom(closerAt), std::vector<int>{FC_CLOSE_NORMAL});
        EXPECT_EQ(ErrCodesFrom(otherAt), std::vector<int>{FC_CLOSE_NORMAL});
        // Closing gives up the ownership that the handshake recorded in the module identity.
        EXPECT_EQ(FCQ_GetModuleIdentity().ownerIP, 0u);
    }
}

// One packet of each kind is lost once; the exchange still delivers everything once and in order.
TEST_F(SessionLink, LossOfEachPacketKindOnce) {
    const WORD kinds[] = {FC_PACKET_TYPE_INIT,    FC_PACKET_TYPE_INIT_ACK, FC_PACKET_TYPE_DATA,
                          FC_PACKET_TYPE_ACK,     FC_PACKET_TYPE_BYE,      FC_PACKET_TYPE_BYE_ACK,
                          FC_PACKET_TYPE_BYE_ACK2};
    for (const WORD kind : kinds) {
        SCOPED_TRACE(kind);
        int dropped = 0;
        pipe.SetFaultRule([&](const SentDatagram& d) {
            // The counter moves only for packets of the tested kind. The first one sees 0 and is
            // dropped, leaving 1; the next sees 1 and is delivered. The count goes on rising, so
            // it also tells whether the kind occurred at all.
            return d.packet.type == kind && dropped++ == 0 ? Fault::Drop : Fault::Deliver;
        });
        Connect();
        for (int i = 0; i < 5; ++i) {
            SendBlock(station, i);
            SendBlock(controller, i);
        }
        // The limit is wider than in the tests without loss because the dropped packet has to wait
        // for a time-out before it is repeated.
        ASSERT_GE(RunUntil([&] { return station->outstanding == 0 && controller->outstanding == 0; }, 5000),
                  0);
        int stationNext = 0, controllerNext = 0;
        ReadBlocks(station, stationNext);
        ReadBlocks(controller, controllerNext);
        EXPECT_EQ(stationNext, 5);
        EXPECT_EQ(controllerNext, 5);
        FCQ_UL_Disconnect(station);
        EXPECT_GE(
            RunUntil(
                [&] { return State(station) == FC_STATE_CLOSED && State(controller) == FC_STATE_LISTENING; },
                5000),
            0);
        // Guards against an empty pass: if this kind had not been sent, nothing would have been
        // lost and the other checks would prove nothing.
        EXPECT_EQ(dropped > 0, true);
        // The rule holds references to kind and dropped, which end with this iteration, so it has
        // to be removed here.
        pipe.SetFaultRule(nullptr);
    }
}

// Duplicates and strays injected as if the controller had sent them.
TEST_F(SessionLink, DuplicatesInsideAndOutsideTheRecentWindow) {
    Connect();
    // These blocks take the sequences first to first + 9, and the station then expects first + 10.
    // The last 8 accepted are offsets 2 to 9, which is why 2 and 1 in the table lie on either side
    // of the window's edge.
    for (int i = 0; i < 10; ++i)
        SendBlock(controller, i);
    RunUntil([&] { return controller->outstanding == 0; }, 2000);
    const WORD first = controller->initialSeq;
    const struct {
        int offset; // from the first data sequence; 10 is the expected one
        // A repeat within the window is acknowledged again, because the sender may have missed the
        // first ACK and would otherwise go on resending. Outside the window the packet gets no
        // answer.
        bool acknowledged;
        const char* line;
    } cases[] = {
        {9, true, "Repeat packet, seq="},         // newest accepted
        {2, true, "Repeat packet, seq="},         // oldest of the last 8
        {1, false, "Packet out of order, seq="},  // accepted, but no longer among the last 8
        {11, false, "Packet out of order, seq="}, // ahead of the expected one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // The cast keeps the sum in 16 bits, as the initial sequence is random and may lie near
        // the end: 65530 + 9 becomes 3.
        const WORD seq = static_cast<WORD>(first + c.offset);
        const std::vector<BYTE> block = Block(7, 0, "dup");
        pipe.ClearSent();
        // A capture of its own for each case, so that a line traced by an earlier case cannot
        // satisfy the check.
        winport::TraceCapture lines;
        pipe.InjectPacket(seq, FC_PACKET_TYPE_DATA, block.data(), block.size(), kControllerAt, kStationAt);
        pipe.Deliver();
        EXPECT_EQ(pipe.CountSent(kStationAt, FC_PACKET_TYPE_ACK), c.acknowledged ? 1 : 0);
        EXPECT_NE(lines.Text().find(c.line), std::string::npos) << lines.Text();
        // Neither a repeat nor a stray is stored, and neither moves the expected sequence.
        EXPECT_EQ(station->receivedCount, 10);
        EXPECT_EQ(station->expectedSeq, static_cast<WORD>(first + 10));
    }
}

// Loss, duplication and reordering on every datagram, with a fixed seed.
TEST_F(SessionLink, LossyDuplicatingReorderingWire) {
    // The C++ standard fixes the output of mt19937 for a given seed, and the plain remainder below
    // avoids the distributions, whose results may differ between libraries. The run is therefore
    // repeatable.
    std::mt19937 random(2026);
    pipe.SetFaultRule([&](const SentDatagram&) {
        const unsigned roll = random() % 100;
        // The thresholds add up: 0 to 9 drops (10 %), 10 to 14 duplicates (5 %), 15 to 19 delays
        // (5 %), and the remaining 80 % pass unchanged.
        return roll < 10   ? Fault::Drop
               : roll < 15 ? Fault::Duplicate
               : roll < 20 ? Fault::Delay
                           : Fault::Deliver;
    });
    Connect();
    constexpr int kBlocks = 300;
    int stationSent = 0, controllerSent = 0, stationNext = 0, controllerNext = 0;
    const long took = RunUntil(
        [&] {
            // Refills whenever there is room, since 300 blocks do not fit into the 256-slot ring
            // at once. Sending and reading both happen inside the condition, so neither side
            // stalls for lack of space.
            for (; stationSent < kBlocks && FCQ_UL_CanSend(station) == 1; ++stationSent)
                SendBlock(station, stationSent);
            for (; controllerSent < kBlocks && FCQ_UL_CanSend(controller) == 1; ++controllerSent)
                SendBlock(controller, controllerSent);
            ReadBlocks(station, stationNext);
            ReadBlocks(controller, controllerNext);
            return stationNext == kBlocks && controllerNext == kBlocks;
        },
        600000);
    EXPECT_GE(took, 0);
    EXPECT_EQ(State(station), FC_STATE_CONNECTED);
    // Exactly one message per block: a duplicate that reached the session but was not stored must
    // not be announced.
    EXPECT_EQ(CountNotifications(1, FC_NOTIFY_DATA_ARRIVED), kBlocks);
    EXPECT_EQ(CountNotifications(2, FC_NOTIFY_DATA_ARRIVED), kBlocks);
}

TEST_F(SessionLink, SequenceWrapsAt65535) {
    // SetUp has already created both sessions with sequences from the normal source, so they must
    // be reset after the fixed source is installed; otherwise the value 65533 would not be used.
    g_fixedSequence = 65533;
    FCQ_SetSequenceSource(&FixedSequence);
    FCQ_Reset(station);
    FCQ_Reset(controller);
    Connect();
    for (int i = 0; i < 6; ++i) {
        SendBlock(station, i);
        SendBlock(controller, i);
    }
    RunUntil([&] { return station->outstanding == 0 && controller->outstanding == 0; }, 2000);
    int stationNext = 0, controllerNext = 0;
    ReadBlocks(station, stationNext);
    ReadBlocks(controller, controllerNext);
    EXPECT_EQ(stationNext, 6);
    EXPECT_EQ(controllerNext, 6);
    std::vector<WORD> seqs;
    for (const SentDatagram& d : pipe.Sent())
        if (d.from == kStationAt && d.packet.type == FC_PACKET_TYPE_DATA)
            seqs.push_back(d.packet.seq);
    // 65535 is followed by 0, and no value is left out on the way.
    EXPECT_EQ(seqs, (std::vector<WORD>{65533, 65534, 65535, 0, 1, 2}));
    // Six packets from 65533 give 65539, which is 3 in 16 bits. Both sides began at the same value
    // and sent the same number, so the sequence expected from the peer is 3 as well.
    EXPECT_EQ(station->nextSendSeq, 3);
    EXPECT_EQ(station->expectedSeq, 3);
}

// The controller does not read: its 256-slot ring fills, later packets get BUSY, and reading one block
// lets the next one in at once.
TEST_F(SessionLink, BusyReceiverHoldsThePacketWithoutCostingTries) {
    for (const bool readyLost : {false, true}) {
        SCOPED_TRACE(readyLost ? "BUSY (0) lost" : "BUSY (0) delivered");
        pipe.ClearSent();
        Connect();
        // Three more blocks than the receiver can store, so that at least one has to be turned
        // away.
        constexpr int kBlocks = FC_SLOT_COUNT + 3;
        int sent = 0;
        const auto refill = [&] {
            // Called from inside RunUntil, because the send ring cannot take all blocks at the
            // start; slots come free as the controller acknowledges.
            for (; sent < kBlocks && FCQ_UL_CanSend(station) == 1; ++sent)
                SendBlock(station, sent);
        };
        RunUntil(
            [&] {
                refill();
                return controller->receivedCount == FC_SLOT_COUNT;
            },
            60000);
        RunFor(5000); // BUSY answers for 5 s
        EXPECT_EQ(controller->receivedCount, FC_SLOT_COUNT);
        EXPECT_EQ(controller->busy, 1);
        EXPECT_TRUE(Logged("I am busy, seq="));
        EXPECT_TRUE(Logged("\tFC_PACKET_TYPE_BUSY received, seq="));
        // The station keeps offering the refused packet, and the controller answers these attempts
        // with BUSY again.
        EXPECT_GT(pipe.CountSent(kControllerAt, FC_PACKET_TYPE_BUSY), 3);
        // An attempt that is answered with BUSY does not count as a failed try. If it did, a slow
        // reader would bring the link down through the retry limit.
        EXPECT_EQ(station->sendSlots[station->sendHead].tries, 0u);
        EXPECT_EQ(State(station), FC_STATE_CONNECTED);

        char buffer[2048];
        pipe.ClearSent();
        // In the second pass the announcement that there is room again gets lost, so the station
        // has to find out through its own repeated attempts.
        pipe.SetFaultRule([&](const SentDatagram& d) {
            return readyLost && d.packet.type == FC_PACKET_TYPE_BUSY ? Fault::Drop : Fault::Deliver;
        });
        ASSERT_GT(FCQ_UL_Receive(controller, buffer, sizeof buffer, nullptr, nullptr, nullptr, nullptr), 0);
        // The pipe records the packet even when the rule drops it, so this holds in both passes.
        // No poll and no Deliver has run since ClearSent, which shows that the read itself sent
        // it.
        ASSERT_EQ(pipe.Sent().size(), 1u); // BUSY (0) leaves at once
        EXPECT_EQ(pipe.Sent()[0].packet.type, FC_PACKET_TYPE_BUSY);
        // The payload is one 16-bit value: 0 for "ready again", where a refusal carries 1.
        EXPECT_EQ(pipe.Sent()[0].packet.payload, (std::vector<BYTE>{0, 0}));
        pipe.SetFaultRule(nullptr);
        // Block 0 has just been read above, so the remaining sequence starts at 1.
        int next = 1;
        EXPECT_GE(RunUntil(
                      [&] {
                          refill();
                          ReadBlocks(controller, next);
                          return next == kBlocks;
                      },
                      10000),
                  0);
        // Ends both sessions directly, without the BYE exchange, so that the next pass can connect
        // anew. The Deliver afterwards empties the pipe; a leftover packet would otherwise arrive
        // in the next connection.
        FCQ_Close(station, 0);
        FCQ_Close(controller, 0);
        pipe.Deliver();
    }
}

TEST_F(SessionLink, EndlessBusyFailsThePacket) {
    Connect();
    int sent = 0;
    RunUntil(
        [&] {
            // Keeps the ring supplied until the controller has stored all it can and refuses the
            // next packet. Nobody reads, so that refusal is permanent.
            for (; FCQ_UL_CanSend(station) == 1; ++sent)
                SendBlock(station, sent);
            return controller->busy == 1;
        },
        60000);
    // Counting starts at the first refusal. The margins of 1 s below and 3 s above the limit allow
    // for the spacing between the station's attempts.
    const long took = RunUntil([&] { return State(station) == FC_STATE_CLOSED; }, 30000);
    EXPECT_GT(took, static_cast<long>(FC_BUSY_WAIT_LIMIT_MS) - 1000);
    EXPECT_LT(took, static_cast<long>(FC_BUSY_WAIT_LIMIT_MS) + 3000);
    EXPECT_EQ(ErrCodesFrom(kStationAt).back(), FC_ERROR_OUT_OF_RETRY);
    EXPECT_TRUE(Logged("\t\tstatus: out of retry\r\n"));
}

TEST_F(SessionLink, DataPacketRunsOutOfTries) {
    Connect();
    // Only the data packets are lost. Keep-alives still get through, so the session must end
    // through the retry count and not through the silence time-out.
    pipe.SetFaultRule([](const SentDatagram& d) {
        return d.from == kStationAt && d.packet.type == FC_PACKET_TYPE_DATA ? Fault::Drop : Fault::Deliver;
    });
    pipe.ClearSent();
    SendBlock(station, 0);
    ASSERT_GE(RunUntil([&] { return State(station) == FC_STATE_CLOSED; }, 60000), 0);
    EXPECT_EQ(pipe.CountSent(kStationAt, FC_PACKET_TYPE_DATA), 22); // once and 21 timed resends
    EXPECT_EQ(ErrCodesFrom(kStationAt), std::vector<int>{FC_ERROR_OUT_OF_RETRY});
    // Keep-alives and their echoes kept the link from timing out meanwhile.
    EXPECT_GT(pipe.CountSent(kControllerAt, FC_PACKET_TYPE_KEEPALIVE), 0);
}

// The head is resent on its own age even while the peer keeps talking.
TEST_F(SessionLink, HeadResentWhileThePeerTalks) {
    Connect();
    // The controller's data still arrives and keeps the link active; only the answer to the
    // station's own block is missing. A resend timer based on the last packet heard would be
    // restarted every 10 ms and would not fire.
    pipe.SetFaultRule([](const SentDatagram& d) {
        return d.from == kControllerAt && d.packet.type == FC_PACKET_TYPE_ACK ? Fault::Drop : Fault::Deliver;
    });
    SendBlock(station, 0);
    for (int i = 0; i < 100; ++i) { // a block from the controller every 10 ms
        SendBlock(controller, i);
        Step();
    }
    EXPECT_GT(pipe.CountSent(kStationAt, FC_PACKET_TYPE_DATA), 1);
}

TEST_F(SessionLink, KeepAliveCadence) {
    Connect();
    pipe.ClearSent();
    RunFor(20000);
    const int keepAlives = pipe.CountSent(kStationAt, FC_PACKET_TYPE_KEEPALIVE);
    // Nine or ten in 20 s is one about every 2 s. The lower bound allows for the first interval
    // starting at the handshake and not at zero.
    EXPECT_GE(keepAlives, 9);
    EXPECT_LE(keepAlives, 10);
    // The controller sends none of its own accord here. Equal counts mean that each of the
    // station's was answered once.
    EXPECT_EQ(pipe.CountSent(kControllerAt, FC_PACKET_TYPE_KEEPALIVE), keepAlives); // echoed
    EXPECT_EQ(State(station), FC_STATE_CONNECTED);
    EXPECT_EQ(State(controller), FC_STATE_CONNECTED);
}

// Silence in each state: from the moment the state is reached every datagram of the controller is lost.
TEST_F(SessionLink, SilenceInEachState) {
    // enter brings the session into the state, code is the expected last ERR of the station, and
    // the two limits bound the time from the start of the silence to CLOSED.
    const struct {
        const char* name;
        bool silentFirst; // silent before the state is entered
        std::function<void(SessionLink&)> enter;
        int code;
        long minMs, maxMs;
    } cases[] = {
        {"connecting", true,
         [](SessionLink& t) { FCQ_UL_Connect(t.station, kControllerAt.ip, kControllerAt.port); },
         FC_ERROR_CONNECTION_TIMEOUT, 15000, 15100},
        {"connected", false, [](SessionLink& t) { t.Connect(); }, FC_ERROR_CONNECTION_TIMEOUT, 14900, 15100},
        {"closing", false,
         [](SessionLink& t) {
             t.Connect();
             FCQ_UL_Disconnect(t.station);
         },
         FC_ERROR_CONNECTION_TIMEOUT, 14900, 15100},
        {"closed by the peer", false,
         [](SessionLink& t) {
             t.Connect();
             FCQ_UL_Disconnect(t.controller); // its BYE still arrives; nothing after it does
         },
         FC_CLOSE_BYE_TIMEOUT, 400, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule reads this variable by reference, so changing it later switches the loss on
        // without installing a new rule.
        bool silent = c.silentFirst;
        pipe.SetFaultRule([&](const SentDatagram& d) {
            return silent && d.from == kControllerAt ? Fault::Drop : Fault::Deliver;
        });
        c.enter(*this);
        // The loss must start after enter but before Deliver. In the last case the BYE was sent
        // while silent was still false and so gets through, but whatever the controller sends
        // during Deliver is lost.
        silent = true;
        pipe.Deliver();
        const long took = RunUntil([&] { return State(station) == FC_STATE_CLOSED; }, 20000);
        EXPECT_GE(took, c.minMs);
        EXPECT_LE(took, c.maxMs);
        // back() on an empty vector is undefined, hence an ASSERT that leaves the test first.
        ASSERT_FALSE(ErrCodesFrom(kStationAt).empty());
        EXPECT_EQ(ErrCodesFrom(kStationAt).back(), c.code);
        pipe.SetFaultRule(nullptr);
        // The controller has heard no proper close and may still be in a session, so it is ended
        // by hand before the next case connects.
        FCQ_Close(controller, 0);
        pipe.Deliver();
        pipe.ClearSent();
    }
    EXPECT_TRUE(Logged("Connection timeout\r\n"));
    EXPECT_TRUE(Logged("BYE timeout\r\n"));
}

TEST_F(SessionLink, ResendsInitWhileConnecting) {
    // With no one attached at that address the INIT gets no answer, and the station stays in the
    // connecting state for the whole run.
    pipe.Detach(controller);
    FCQ_UL_Connect(station, kControllerAt.ip, kControllerAt.port);
    RunFor(2000);
    // Every packet time-out (200 ms): the first INIT and about 9 more.
    EXPECT_GE(pipe.CountSent(kStationAt, FC_PACKET_TYPE_INIT), 9);
    EXPECT_LE(pipe.CountSent(kStationAt, FC_PACKET_TYPE_INIT), 10);
    EXPECT_EQ(State(station), FC_STATE_CONNECTING);
    // Restores what SetUp built, since TearDown detaches both sessions.
    pipe.Attach(controller, kControllerAt);
}

// Packets of the session from anyone but the peer change nothing.
TEST_F(SessionLink, ForeignSendersHaveNoEffect) {
    // One stranger differs from the controller only in the port, the other only in the address, so
    // each catches a comparison that leaves out one of the two.
    const Endpoint strangers[] = {kStrangerAt, {0x7F000002, FC_CONTROLLER_PORT}};
    for (const Endpoint& stranger : strangers) {
        SCOPED_TRACE(stranger.port);
        // Connecting: neither a foreign INIT_ACK nor a foreign ERR settles the attempt.
        pipe.SetFaultRule([](const SentDatagram& d) {
            return d.packet.type == FC_PACKET_TYPE_INIT ? Fault::Drop : Fault::Deliver;
        });
        FCQ_UL_Connect(station, kControllerAt.ip, kControllerAt.port);
        const char err[] = "-4, Already connected to other terminal";
        pipe.InjectPacket(1, FC_PACKET_TYPE_INIT_ACK, nullptr, 0, stranger, kStationAt);
        pipe.InjectPacket(0, FC_PACKET_TYPE_ERR, err, sizeof err, stranger, kStationAt);
        pipe.Deliver();
        EXPECT_EQ(State(station), FC_STATE_CONNECTING);
        pipe.SetFaultRule(nullptr);
        ASSERT_GE(RunUntil([&] { return State(station) == FC_STATE_CONNECTED; }, 1000), 0);

        // Connected with a packet in flight.
        SendBlock(station, 0);
        // nextSendSeq already points past the block just sent, and as that block is alone in
        // flight, the number before it is the head.
        const WORD head = static_cast<WORD>(station->nextSendSeq - 1);
        pipe.SetFaultRule([](const SentDatagram& d) {
            return d.to == kStationAt ? Fault::Drop : Fault::Deliver; // the real peer says nothing
        });
        // The controller receives the block here, but its ACK is dropped, so the station still has
        // one packet outstanding.
        pipe.Deliver();
        pipe.SetFaultRule(nullptr);
        const std::vector<BYTE> block = Block(7, 0, "spoof");
        const char cancel[] = "-22, cancel";
        const WORD one = 1;
        // Apart from the sender these packets are what the station is waiting for: the right
        // sequence for the head and for the next data. A rejection can therefore come only from
        // the check of address and port.
        pipe.InjectPacket(head, FC_PACKET_TYPE_ACK, nullptr, 0, stranger, kStationAt);
        pipe.InjectPacket(head, FC_PACKET_TYPE_BUSY, &one, sizeof one, stranger, kStationAt);
        pipe.InjectPacket(static_cast<WORD>(station->expectedSeq), FC_PACKET_TYPE_DATA, block.data(),
                          block.size(), stranger, kStationAt);
        pipe.InjectPacket(0, FC_PACKET_TYPE_ERR, cancel, sizeof cancel, stranger, kStationAt);
        pipe.InjectPacket(0, FC_PACKET_TYPE_BYE, nullptr, 0, stranger, kStationAt);
        pipe.InjectPacket(0, FC_PACKET_TYPE_RESEND, nullptr, 0, stranger, kStationAt);
        pipe.ClearSent();
        const DWORD activity = station->lastActivityTick;
        // Without this advance, a wrongly refreshed activity tick would have the same value as
        // before and the comparison below would miss it.
        clock.Advance(5);
        pipe.Deliver();
        EXPECT_EQ(State(station), FC_STATE_CONNECTED);
        EXPECT_EQ(station->outstanding, 1);
        EXPECT_EQ(station->receivedCount, 0);
        EXPECT_EQ(station->lastActivityTick.load(), activity);
        EXPECT_EQ(pipe.CountSent(kStationAt, FC_PACKET_TYPE_ACK), 0);
        // Neither the foreign ACK moved the queue on nor did the foreign RESEND cause the head to
        // be sent again.
        EXPECT_EQ(pipe.CountSent(kStationAt, FC_PACKET_TYPE_DATA), 0);

        // An ACK from the peer that does not name the head changes nothing either.
        pipe.InjectPacket(static_cast<WORD>(head + 1), FC_PACKET_TYPE_ACK, nullptr, 0, kControllerAt,
                          kStationAt);
        // Holds back the real ACK during this Deliver, so that the count below shows the effect of
        // the wrong sequence alone.
        pipe.SetFaultRule(
            [](const SentDatagram& d) { return d.to == kStationAt ? Fault::Drop : Fault::Deliver; });
        pipe.Deliver();
        EXPECT_EQ(station->outstanding, 1);
        pipe.SetFaultRule(nullptr);
        // The controller stored the block earlier; the station's timed resend reaches it as a
        // repeat, is acknowledged again and empties the queue.
        RunUntil([&] { return station->outstanding == 0; }, 2000);
        FCQ_Close(station, 0);
        FCQ_Close(controller, 0);
        pipe.Deliver();
    }
}

// A second station is refused while the controller is connected; the refused station closes with -4.
TEST_F(SessionLink, SecondStationIsToldOccupied) {
    Connect();
    // Belongs to this test and is not covered by TearDown, so it is detached and destroyed at the
    // end.
    FC_SESSION* other = FCQ_Create(0);
    const Endpoint otherAt{kLoopback, 50200};
    pipe.Attach(other, otherAt);
    FCQ_UL_Connect(other, kControllerAt.ip, kControllerAt.port);
    // One Deliver covers the whole exchange: the INIT, the refusal, and the ERR with which the
    // refused station closes.
    pipe.Deliver();
    EXPECT_EQ(State(other), FC_STATE_CLOSED);
    EXPECT_EQ(State(controller), FC_STATE_CONNECTED);
    EXPECT_EQ(ErrCodesFrom(kControllerAt), std::vector<int>{FC_ERROR_OCCUPIED});
    EXPECT_EQ(ErrCodesFrom(otherAt), std::vector<int>{FC_ERROR_OCCUPIED});
    EXPECT_TRUE(Logged("\t\tstatus: Occupied\r\n"));
    pipe.Detach(other);
    FCQ_Destroy(other);
}

TEST_F(SessionLink, MalformedDatagramsAreIgnored) {
    Connect();
    // An intact BYE is the base for several of the cases because it has a visible effect: if a
    // damaged copy were accepted, the station would leave CONNECTED.
    std::vector<BYTE> good = netcncsim::EncodeDatagram(0, FC_PACKET_TYPE_BYE, nullptr, 0, kStationAt.port);
    std::vector<BYTE> badCrc = good;
    badCrc[3] ^= 0x01;
    // Whitening depends on the receiving port. The station listens on 50123, so a datagram
    // prepared for 7879 turns into noise there and fails the checksum.
    std::vector<BYTE> wrongKey = netcncsim::EncodeDatagram(0, FC_PACKET_TYPE_BYE, nullptr, 0, 7879);
    std::vector<BYTE> overlong(FC_MAX_DATAGRAM + 1, 0);
    std::vector<BYTE> lyingLen(FC_HEADER_SIZE);
    FCQ_BuildPacket(lyingLen.data(), lyingLen.size(), 0, FC_PACKET_TYPE_BYE, nullptr, 0);
    // The length has to be changed while the packet is still in the clear, hence before the
    // whitening; afterwards the byte would no longer be readable as a length.
    lyingLen[8] = 40; // claims 40 payload bytes that are not there
    FCQ_WhitenDatagram(kStationAt.port, lyingLen.data(), lyingLen.size());
    const struct {
        const char* name;
        std::vector<BYTE> datagram;
        const char* line;
    } cases[] = {
        {"empty", {}, "Discard a packet\r\n"},
        {"short", std::vector<BYTE>(good.begin(), good.begin() + 5), "Discard a packet\r\n"},
        {"overlong", overlong, "Discard a packet\r\n"},
        {"bad crc", badCrc, "FCQ_BF_CheckCRC failed\r\n"},
        {"whitened for another port", wrongKey, "FCQ_BF_CheckCRC failed\r\n"},
        {"length beyond the datagram", lyingLen, "FCQ_BF_CheckCRC failed\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winport::TraceCapture lines;
        pipe.Inject(c.datagram, kControllerAt, kStationAt);
        pipe.Deliver();
        EXPECT_NE(lines.Text().find(c.line), std::string::npos);
        EXPECT_EQ(State(station), FC_STATE_CONNECTED);
    }
    // A caller that has checked the checksum itself still cannot make the session read past the datagram.
    std::vector<BYTE> clearLying = lyingLen;
    FCQ_WhitenDatagram(kStationAt.port, clearLying.data(), clearLying.size()); // its own inverse
    // This entry point comes after the checksum test, so the length check is the only thing left
    // to stop these two packets.
    FCQ_OnIntactPacket(station, clearLying.data(), clearLying.size(), kControllerAt.ip, kControllerAt.port);
    FCQ_OnIntactPacket(station, overlong.data(), overlong.size(), kControllerAt.ip, kControllerAt.port);
    EXPECT_EQ(State(station), FC_STATE_CONNECTED);
    // The counter-check: the undamaged datagram does work, so the others were ignored because of
    // their defects and not because a BYE has no effect here.
    pipe.Inject(good, kControllerAt, kStationAt); // the intact BYE does take effect
    pipe.Deliver();
    EXPECT_NE(State(station), FC_STATE_CONNECTED);
}

TEST_F(SessionLink, ResponderAnswersRequests) {
    pipe.ClearSent();
    // No connection exists at this point; probing and changing settings work without one.
    pipe.InjectPacket(0, FC_PACKET_TYPE_PROBE, nullptr, 0, kStationAt, kControllerAt);
    // XID[0] is the controller's own number, as its identity text in the handshake test shows, so
    // these settings are meant for it. sizeof includes the terminating zero, which is sent along.
    const char config[] = "XID[0]DHCP[0]IP[3232235777]NAME[Shop floor]MAC[aa:bb:cc:dd:ee:ff]";
    pipe.InjectPacket(0, FC_PACKET_TYPE_CONFIG, config, sizeof config, kStationAt, kControllerAt);
    const char foreign[] = "XID[77]NAME[Other]";
    pipe.InjectPacket(0, FC_PACKET_TYPE_CONFIG, foreign, sizeof foreign, kStationAt, kControllerAt);
    pipe.Deliver();
    ASSERT_EQ(pipe.Sent().size(), 2u); // no answer to another controller's settings
    EXPECT_EQ(pipe.Sent()[0].packet.type, FC_PACKET_TYPE_PROBE_ACK);
    EXPECT_EQ(pipe.Sent()[0].to, kStationAt);
    EXPECT_EQ(pipe.Sent()[1].packet.type, FC_PACKET_TYPE_CONFIG_ACK);
    const std::string identity(reinterpret_cast<const char*>(pipe.Sent()[1].packet.payload.data()));
    EXPECT_NE(identity.find("DHCP[0]"), std::string::npos);
    EXPECT_NE(identity.find("IP[3232235777]"), std::string::npos);
    EXPECT_NE(identity.find("NAME[Shop floor]"), std::string::npos);
    // The hardware address was sent in lower case and comes back in upper case, so it was parsed
    // and formatted anew and not just echoed.
    EXPECT_NE(identity.find("MAC[AA:BB:CC:DD:EE:FF]"), std::string::npos);
    EXPECT_TRUE(Logged("New probing station @ port=50123\r\n"));

    Connect();
    pipe.ClearSent();
    // The same settings that were accepted before are refused once a station is connected; the
    // answer is an ERR packet in place of CONFIG_ACK.
    pipe.InjectPacket(0, FC_PACKET_TYPE_CONFIG, config, sizeof config, kStationAt, kControllerAt);
    pipe.InjectPacket(0, FC_PACKET_TYPE_START, nullptr, 0, kStationAt, kControllerAt);
    const BYTE request[8] = {1, 0, 2, 0, 0, 0, 'a', 0};
    pipe.InjectPacket(0, FC_PACKET_TYPE_BLOCK_GET, request, sizeof request, kStationAt, kControllerAt);
    pipe.Deliver();
    ASSERT_EQ(pipe.Sent().size(), 3u);
    EXPECT_EQ(ErrCode(pipe.Sent()[0]), FC_ERROR_CONFIG_REFUSED);
    EXPECT_EQ(pipe.Sent()[1].packet.type, FC_PACKET_TYPE_START_ACK);
    EXPECT_EQ(pipe.Sent()[2].packet.type, FC_PACKET_TYPE_BLOCK_GET_ACK);
    EXPECT_TRUE(Logged("Block Retrieve Started\r\n"));
    // Nothing acknowledges the (empty) blocks: the retrieval gives up after its third resend.
    const long took = RunUntil([] { return FCQ_GetBlockRetrieveState() == 0; }, 5000);
    EXPECT_GE(took, 2000);
    EXPECT_LE(took, 2100);
    EXPECT_TRUE(Logged("Block Retrieve Timeout\r\n"));
}

TEST_F(SessionLink, ControllerBlocksAndRawReading) {
    Connect();
    // Binary data with zero bytes in it, so treating it as a C string anywhere on the way would
    // cut it short.
    std::string data(2500, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    EXPECT_EQ(FCQ_SendBlocks(controller, 5, 66, data.data(), static_cast<int>(data.size())), 2500);
    const std::vector<BYTE> block = Block(9, 1, "raw");
    FCQ_UL_Send(station, block.data(), static_cast<int>(block.size()), 0, 0);
    RunUntil([&] { return controller->outstanding == 0 && station->outstanding == 0; }, 1000);

    std::string received;
    std::vector<int> sizes;
    char buffer[2048];
    DWORD type = 0, parameter = 0;
    for (int n;
         (n = FCQ_UL_Receive(station, buffer, sizeof buffer, &type, &parameter, nullptr, nullptr)) > 0;) {
        sizes.push_back(n);
        received.append(buffer, static_cast<size_t>(n));
        EXPECT_EQ(type, 5u);
        EXPECT_EQ(parameter, 66u);
    }
    // 2500 = 1008 + 1008 + 484. FCQ_SendBlocks splits the data into blocks and gives each its own
    // header, which is why type and parameter are the same in every part.
    EXPECT_EQ(sizes, (std::vector<int>{1008, 1008, 484}));
    EXPECT_EQ(received, data);

    BYTE raw[32];
    // The block is 19 bytes long, 16 of header and 3 of data. The first raw read takes 10 and the
    // second the other 9, so the position within a packet is kept between calls and the header is
    // part of what is returned.
    ASSERT_EQ(FCQ_ReceiveRaw(controller, raw, 10), 10);
    ASSERT_EQ(FCQ_ReceiveRaw(controller, raw + 10, sizeof raw - 10), static_cast<int>(block.size()) - 10);
    EXPECT_EQ(std::vector<BYTE>(raw, raw + block.size()), block);
}

TEST_F(SessionLink, ProbeAndSettingsBroadcasts) {
    CNC_PROFILE profile{};
    profile.xid = 12;
    profile.dhcp = 1;
    profile.ip = 0x7F000001;
    profile.port = 7878;
    std::snprintf(profile.mac, sizeof profile.mac, "%s", "00:01:02:03:04:05");
    std::snprintf(profile.name, sizeof profile.name, "%s", "Left]IP[1"); // cut before its "]"
    // Hides the fixture's fake clock inside this test; here it is the calendar time for the CLOCK
    // field. tm_year counts from 1900 and tm_mon from 0, so 126 and 11 are December 2026.
    std::tm clock{};
    clock.tm_year = 126; // 2026
    clock.tm_mon = 11;
    clock.tm_mday = 13;
    clock.tm_hour = 9;
    clock.tm_min = 5;
    clock.tm_sec = 7;
    FCQ_SendProbe(station, 7878);
    FCQ_SendSettings(station, profile, 7878, &clock);
    const Endpoint broadcast{FC_BROADCAST_ADDRESS, 7878};
    // Both broadcasts are recorded without a Deliver or a poll, so they leave directly from the
    // call, and the session need not be connected.
    ASSERT_EQ(pipe.Sent().size(), 2u);
    EXPECT_EQ(pipe.Sent()[0].to, broadcast);
    EXPECT_EQ(pipe.Sent()[0].packet.type, FC_PACKET_TYPE_PROBE);
    EXPECT_EQ(pipe.Sent()[1].to, broadcast);
    EXPECT_EQ(pipe.Sent()[1].packet.type, FC_PACKET_TYPE_CONFIG);
    // The clock fields are packed decimals: 26, 12, 13 become 261213, and 9, 5, 7 become 90507
    // without a leading zero. 2130706433 is 0x7F000001 in decimal. The name ends at its "]", so it
    // cannot smuggle in a second IP field.
    EXPECT_STREQ(reinterpret_cast<const char*>(pipe.Sent()[1].packet.payload.data()),
                 "XID[12]DHCP[1]LOG[0]IP[2130706433]SUBNET[0]GATEWAY[0]DNS[0]PORT[7878]CLOCK[261213,90507]"
                 "MAC[00:01:02:03:04:05]NAME[Left]");
}

// Does without the fixture, whose two sessions would already exist: the test depends on which
// session is the first of the process.
TEST(SessionModule, InitialSequencesAreRandomAndIdentitySurvivesASecondSession) {
    winport::FakeClock clock;
    winport::TraceCapture trace;
    // Stays alive through the loop, so none of the sessions created there counts as a first one
    // and resets the module identity.
    FC_SESSION* first = FCQ_Create(0);
    FCQ_ModuleSetOwner(0x7F000001, 7878);
    std::vector<WORD> initial;
    for (int i = 0; i < 8; ++i) {
        FC_SESSION* next = FCQ_Create(0);
        initial.push_back(next->initialSeq);
        FCQ_Destroy(next);
    }
    EXPECT_EQ(FCQ_GetModuleIdentity().ownerIP, 0x7F000001u);
    // Fails only if all eight values are equal. A single coincidence between two random 16-bit
    // values is allowed.
    EXPECT_NE(std::count(initial.begin(), initial.end(), initial[0]), 8);
    FCQ_Destroy(first);
    FC_SESSION* fresh = FCQ_Create(0); // the first of the process again: defaults
    EXPECT_EQ(FCQ_GetModuleIdentity().ownerIP, 0u);
    FCQ_Destroy(fresh);
}

// Without a session the queries return 0, which differs from the -1 they give for a session that
// exists but is not connected.
TEST(SessionModule, NullSessionIsHarmless) {
    char buffer[4];
    EXPECT_EQ(FCQ_UL_Connect(nullptr, 1, 2), 1);
    EXPECT_EQ(FCQ_UL_Disconnect(nullptr), 1);
    EXPECT_EQ(FCQ_UL_GetState(nullptr), 0);
    EXPECT_EQ(FCQ_UL_CanSend(nullptr), 0);
    EXPECT_EQ(FCQ_UL_HasData(nullptr), 0);
    EXPECT_EQ(FCQ_UL_Send(nullptr, buffer, 4, 0, 0), 0);
    EXPECT_EQ(FCQ_UL_Receive(nullptr, buffer, 4, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(FCQ_Poll(nullptr), 0u);
    FCQ_OnPacket(nullptr, buffer, 4, 0, 0);
    FCQ_OnIntactPacket(nullptr, buffer, 4, 0, 0);
    FCQ_Destroy(nullptr);
}

TEST(SessionModule, NotConnectedQueries) {
    winport::FakeClock clock;
    winport::TraceCapture trace;
    FC_SESSION* session = FCQ_Create(0);
    // -1 is a third answer besides 1 (room or data) and 0 (full or empty), so callers must compare
    // with 1 and not just test for non-zero.
    EXPECT_EQ(FCQ_UL_CanSend(session), -1);
    EXPECT_EQ(FCQ_UL_HasData(session), -1);
    EXPECT_EQ(FCQ_UL_CanSend(session), -1); // the lock was released on the -1 path
    FCQ_Destroy(session);
}

TEST(TicksSince, WrapsAndIgnoresTheFuture) {
    winport::FakeClock clock(0xFFFFFFFEull);
    // With the clock at 0xFFFFFFFE, a start of 0xFFFFFFF9 gives 5. A start of 0xFFFFFFFF gives a
    // difference of 0xFFFFFFFF, which is read as 1 ms ahead and reported as 0. A difference of
    // 0xF0000000 still counts as elapsed.
    const struct {
        DWORD start;
        DWORD expected;
    } cases[] = {
        {0, 0},                   // not set
        {0xFFFFFFF9, 5},          // 5 ms ago
        {0xFFFFFFFE, 0},          // now
        {0xFFFFFFFF, 0},          // 1 ms in the future
        {0x0FFFFFFE, 0xF0000000}, // the longest span read as elapsed
    };
    for (const auto& c : cases)
        EXPECT_EQ(TicksSince(c.start), c.expected) << c.start;
    // The start is now numerically larger than the counter, and the 32-bit subtraction still gives
    // the right span: 5 - 0xFFFFFFFE = 7.
    clock.Advance(7); // the counter wrapped to 5
    EXPECT_EQ(TicksSince(0xFFFFFFFE), 7u);
    clock.Advance(0x100000000ull - 5); // exactly 0
    EXPECT_EQ(GetTickCount(), 0u);
    // 0 is reserved for "not set", so a tick that happens to be 0 is stored as 1. Otherwise a
    // timer started at that moment would look as if it had not been started.
    EXPECT_EQ(StoredTick(), 1u);
}

} // namespace
