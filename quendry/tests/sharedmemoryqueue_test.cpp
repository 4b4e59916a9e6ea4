/*
 * Checks a message ring in shared memory from both of its ends. The test process creates the two
 * queues of a job, and RunPanel starts a second process that finds them by the same job name: what
 * the test pushes into rx the panel takes, and what the panel pushes arrives in tx. Header texts,
 * numbers and ring indices live in the same mapping and are guarded by a lock that both processes
 * share. The tests therefore bring the ring or the lock into a known state first and then check
 * what the next operation returns.
 */
#include "panelpeer.h"
#include "sharedmemoryqueue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Job names unique to this run, so that parallel runs on one machine never meet.
std::string UniqueJob() {
    // The process id keeps runs apart and the counter keeps the jobs within one run apart: in
    // process 4711 the second call gives QueueTest4711_2.
    static int serial = 0;
    return "QueueTest" + std::to_string(getpid()) + "_" + std::to_string(++serial);
}

using panelpeer::RunPanel;

// The station's side: both queues of one job, created as the tray dialog creates them.
struct StationQueues {
    // Tests build the mapping names from this again to open the same queues through a second
    // object or from the panel.
    std::string job = UniqueJob();
    CSharedMemoryQueue tx, rx;
    StationQueues() {
        // gtest's ASSERT macros cannot be used in a constructor, so a failed Create is recorded
        // here and the test body still runs.
        EXPECT_EQ(tx.Create(("PanelTx_" + job).c_str(), kPanelQueueSlots), 1);
        EXPECT_EQ(rx.Create(("PanelRx_" + job).c_str(), kPanelQueueSlots), 1);
    }
};

// Waits until another process holds the lock of queue.
// The panel also takes the lock for a moment while it opens the queue, so one refused try proves nothing:
// the lock counts as held once it has been refused for 300 ms in a row.
bool WaitUntilHeldElsewhere(CSharedMemoryQueue& queue) {
    using namespace std::chrono;
    // Real time, not the tick clock that a FakeClock moves.
    const auto giveUp = steady_clock::now() + seconds(20);
    // The maximum stands for "not refused at the moment". Refusals from 50 ms to 350 ms return
    // true, but a successful try at 200 ms starts the count again.
    auto refusedSince = steady_clock::time_point::max();
    while (steady_clock::now() < giveUp) {
        if (!queue.Lock(0)) {
            if (refusedSince == steady_clock::time_point::max())
                refusedSince = steady_clock::now();
            else if (steady_clock::now() - refusedSince >= milliseconds(300))
                return true;
        } else {
            // A successful try has taken the lock for this process; kept, it would shut out the
            // very holder being waited for.
            queue.Unlock();
            refusedSince = steady_clock::time_point::max();
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
}

TEST(SharedMemoryQueue, CreatesTheMappingWithAFreshHeader) {
    StationQueues q;
    EXPECT_TRUE(q.tx.IsCreator());
    SHM_QUEUE_HEADER h;
    // Filled with a non-zero pattern so that the zeros checked below must come from GetHeader and
    // not from the stack.
    memset(&h, 0xAB, sizeof h);
    ASSERT_EQ(q.tx.GetHeader(&h), 1);
    EXPECT_STREQ(h.state, "READY");
    EXPECT_EQ(h.slotCount, 128u);
    EXPECT_EQ(h.writeIndex, 0u);
    EXPECT_EQ(h.readIndex, 0u);
    EXPECT_EQ(h.errorText[0], 0);
    // One slot stays empty, so that equal indices can only mean an empty ring: 128 slots carry 127
    // messages.
    EXPECT_EQ(q.tx.GetFreeCount(), 127);
    EXPECT_EQ(q.tx.GetUsedCount(), 0);

    // The panel's side opens it: not the creator, and a reset there says DETACHED.
    CSharedMemoryQueue panel;
    ASSERT_EQ(panel.Create(("PanelTx_" + q.job).c_str(), kPanelQueueSlots), 1);
    EXPECT_FALSE(panel.IsCreator());
    EXPECT_EQ(q.tx.GetState(), "READY");
    // Both objects map one header, so tx sees at once what the panel's object wrote there.
    ASSERT_TRUE(panel.ResetHeader());
    EXPECT_EQ(q.tx.GetState(), "DETACHED");
}

TEST(SharedMemoryQueue, RefusesUnusableArguments) {
    CSharedMemoryQueue q;
    EXPECT_EQ(q.Create("", 128), 0);
    EXPECT_EQ(q.Create(nullptr, 128), 0);
    EXPECT_EQ(q.Create(("PanelTx_" + UniqueJob()).c_str(), 0), 0);
    EXPECT_FALSE(q.IsOpen());
    // A closed queue fails every locked operation with its failure value.
    EXPECT_EQ(q.Push("x", 1), 0);
    EXPECT_EQ(q.GetStatusText(), "OFFLINE");
    EXPECT_EQ(q.SetState("RUN"), 0);

    StationQueues s;
    // Refused before a slot is taken, which is why the count stays 0.
    EXPECT_EQ(s.tx.Push(nullptr, 5), 0);
    EXPECT_EQ(s.tx.Push("x", -1), 0);
    EXPECT_EQ(s.tx.GetUsedCount(), 0);
}

TEST(SharedMemoryQueue, TextFieldsAreTrimmedCutAndPlaced) {
    StationQueues q;
    struct Case {
        int (CSharedMemoryQueue::*set)(LPCTSTR);
        // A byte offset instead of a member name, so a field that moves within the header fails
        // the test. The short texts lie 16 bytes apart, room for 15 characters and the terminator:
        // the 20 digits at 208 are cut after the fifteenth.
        size_t offset;
        const char* text;
        const char* stored;
    } cases[] = {
        {&CSharedMemoryQueue::SetTextT, 48, "t", "t"},
        {&CSharedMemoryQueue::SetTextS, 64, "  RUNNING \t", "RUNNING"},
        {&CSharedMemoryQueue::SetState, 80, "ATTACHED", "ATTACHED"},
        {&CSharedMemoryQueue::SetTextV, 96, "v", "v"},
        {&CSharedMemoryQueue::SetTextC, 112, "c", "c"},
        {&CSharedMemoryQueue::SetTextD, 128, "d", "d"},
        {&CSharedMemoryQueue::SetTextH, 144, "h", "h"},
        {&CSharedMemoryQueue::SetTextL, 160, " en-us ", "EN-US"},
        {&CSharedMemoryQueue::SetTextN, 176, "n", "n"},
        {&CSharedMemoryQueue::SetTextA, 192, "a", "a"},
        {&CSharedMemoryQueue::SetTextG, 208, "12345678901234567890", "123456789012345"},
        {&CSharedMemoryQueue::SetTextX, 224, "x", "x"},
        {&CSharedMemoryQueue::SetTextR, 240, "r", "r"},
        {&CSharedMemoryQueue::SetErrorText, 256, "link lost", "link lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ((q.rx.*c.set)(c.text), 1);
        SHM_QUEUE_HEADER h;
        ASSERT_EQ(q.rx.GetHeader(&h), 1);
        EXPECT_STREQ(reinterpret_cast<const char*>(&h) + c.offset, c.stored);
    }
    EXPECT_EQ(q.rx.GetStatusText(), "RUNNING");
    EXPECT_EQ(q.rx.GetErrorText(), "link lost");
    // The first call uses the request up, so the second finds none.
    EXPECT_TRUE(q.rx.TakeRequestText());
    EXPECT_FALSE(q.rx.TakeRequestText());

    // 2000 characters are cut to 1023 plus the terminator.
    std::string longError(2000, 'e');
    q.rx.SetErrorText(longError.c_str());
    EXPECT_EQ(q.rx.GetErrorText().GetLength(), 1023);
}

TEST(SharedMemoryQueue, NumbersAndPositionsLandAtTheirOffsets) {
    StationQueues q;
    // The fractions used here are exact in binary, so they can be compared with == after the trip
    // through the header.
    q.rx.SetWorkPosition(1.5, 2.5, 3.5);
    q.rx.SetOriginPosition(-1, -2, -3);
    q.rx.SetElapsedSeconds(42);
    q.rx.SetAuxValue(0.25);
    q.rx.SetAuxValue2(7.75);
    q.rx.SetAuxPair(10, 3);
    SHM_QUEUE_HEADER h;
    ASSERT_EQ(q.rx.GetHeader(&h), 1);
    EXPECT_EQ(h.workPosition[2], 3.5);
    EXPECT_EQ(h.originPosition[0], -1.0);
    EXPECT_EQ(h.elapsedSeconds, 42);
    EXPECT_EQ(h.auxValue2, 7.75);
    EXPECT_EQ(q.rx.GetElapsedSeconds(), 42);
    EXPECT_EQ(q.rx.GetAuxValue(), 0.25);
    int32_t first, second;
    // The result matches the first value minus the second, 10 - 3 = 7; both also come back through
    // the references.
    EXPECT_EQ(q.rx.GetAuxPair(first, second), 7);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 3);
}

TEST(SharedMemoryQueue, MessagesCrossToTheOtherProcessAndBack) {
    StationQueues q;
    // Covers the edges: 252 bytes fill a message completely, and an empty message still takes a
    // slot of its own.
    const std::vector<std::string> replies{"ATTACH", std::string(252, 'z'), "", "last"};
    for (const std::string& r : replies)
        ASSERT_EQ(q.rx.Push(r.data(), int(r.size())), int(r.size()));
    // The panel has ended when this returns, so both counts can be checked without waiting. The
    // empty message makes Pop return 0, just like an empty ring; only the count of 4 in tx shows
    // that it arrived.
    EXPECT_EQ(RunPanel({"echo", q.job, std::to_string(replies.size())}), 0u);
    EXPECT_EQ(q.rx.GetUsedCount(), 0);
    ASSERT_EQ(q.tx.GetUsedCount(), int(replies.size()));
    for (const std::string& r : replies) {
        char buffer[kQueueMessageMax];
        ASSERT_EQ(q.tx.Pop(buffer, sizeof buffer), int(r.size()));
        EXPECT_EQ(std::string(buffer, r.size()), r);
    }
    EXPECT_EQ(RunPanel({"state", q.job, "READY"}), 0u);
}

TEST(SharedMemoryQueue, AFullRingRefusesUntilOneIsTaken) {
    StationQueues q;
    // The panel's exit code carries the number of messages the ring accepted.
    EXPECT_EQ(RunPanel({"fill", q.job}), 127u);
    EXPECT_EQ(q.tx.GetFreeCount(), 0);
    EXPECT_EQ(q.tx.GetUsedCount(), 127);
    EXPECT_EQ(q.tx.Push("more", 4), 0);
    char buffer[64];
    ASSERT_GT(q.tx.Pop(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "command 0");
    // The one Pop freed one slot, so "more" now stands behind "command 126" and comes out after
    // the loop, as 4 bytes.
    EXPECT_EQ(q.tx.Push("more", 4), 4);
    // The ring wraps: every message comes out in order.
    for (int i = 1; i < 127; ++i) {
        ASSERT_GT(q.tx.Pop(buffer, sizeof buffer), 0);
        EXPECT_EQ(std::string(buffer), "command " + std::to_string(i));
    }
    EXPECT_EQ(q.tx.Pop(buffer, sizeof buffer), 4);
    EXPECT_EQ(q.tx.Pop(buffer, sizeof buffer), 0);
}

TEST(SharedMemoryQueue, AnOversizedMessageIsCutAndASmallBufferLosesTheRest) {
    StationQueues q;
    // The exit code is the length that was stored. Byte i of the message holds i, so the last one
    // kept, at index 251, is 251.
    EXPECT_EQ(RunPanel({"oversize", q.job}), 252u);
    EXPECT_EQ(RunPanel({"oversize", q.job}), 252u);
    BYTE buffer[300] = {};
    ASSERT_EQ(q.tx.Pop(buffer, 300), 252);
    EXPECT_EQ(buffer[251], 251);
    EXPECT_EQ(buffer[252], 0);
    // The first ten bytes are returned and the slot is freed all the same, so the other 242 are
    // gone and the ring is empty.
    ASSERT_EQ(q.tx.Pop(buffer, 10), 10);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_EQ(q.tx.GetUsedCount(), 0);
}

TEST(SharedMemoryQueue, OpeningWithAnotherSlotCountRewritesIt) {
    StationQueues q;
    CSharedMemoryQueue smaller;
    // The count is rewritten in the shared header, so the older tx object also works with 16 slots
    // from now on, 15 of them usable.
    ASSERT_EQ(smaller.Create(("PanelTx_" + q.job).c_str(), 16), 1);
    EXPECT_EQ(q.tx.GetFreeCount(), 15);
    // A larger count than the mapping holds is cut to what it holds.
    CSharedMemoryQueue larger;
    ASSERT_EQ(larger.Create(("PanelTx_" + q.job).c_str(), 1000), 1);
    EXPECT_EQ(larger.GetSlotCapacity(), 128u);
    SHM_QUEUE_HEADER h;
    ASSERT_EQ(q.tx.GetHeader(&h), 1);
    EXPECT_EQ(h.slotCount, 128u);
}

TEST(SharedMemoryQueue, ACorruptRingIsRepairedNotFollowed) {
    StationQueues q;
    q.tx.Push("a", 1);
    // In turn: no slots, more slots than the mapping holds, a write index beyond the ring, a read
    // index beyond it.
    struct Case {
        uint32_t slots, write, read;
    } cases[] = {{0, 1, 0}, {5000, 1, 0}, {128, 900, 0}, {128, 0, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        // Held across the writes below, so no other user of the queue sees them half done.
        ASSERT_TRUE(q.tx.Lock(0));
        SHM_QUEUE_HEADER h;
        q.tx.GetHeader(&h);
        // Written as the other program would write it, through a second view of the same mapping.
        HANDLE m = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, ("PanelTx_" + q.job).c_str());
        auto* view = static_cast<SHM_QUEUE_HEADER*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        ASSERT_NE(view, nullptr);
        view->slotCount = c.slots;
        view->writeIndex = c.write;
        view->readIndex = c.read;
        UnmapViewOfFile(view);
        CloseHandle(m);
        q.tx.Unlock();
        // Repair empties the ring instead of trusting either index. The Push and Pop after it show
        // that the ring works again and leave it empty for the next case.
        EXPECT_EQ(q.tx.GetUsedCount(), 0);
        EXPECT_EQ(q.tx.Push("b", 1), 1);
        char buffer[4];
        EXPECT_EQ(q.tx.Pop(buffer, 4), 1);
    }
}

TEST(SharedMemoryQueue, ALockHeldPastItsTimeOutFailsAndADeadHolderIsRecovered) {
    StationQueues q;
    q.tx.SetTextS("IDLE");
    q.tx.Push("kept", 4);
    HANDLE panel = nullptr;
    // With a handle to fill, RunPanel returns while the panel still runs; the test must end the
    // process and close the handle.
    ASSERT_EQ(RunPanel({"hold", q.job, "60000"}, &panel), 0u);
    ASSERT_TRUE(WaitUntilHeldElsewhere(q.tx));
    {
        // Time runs fast while the lock is held elsewhere: each operation gives up after its 5 s.
        winport::FakeClock clock;
        std::atomic<bool> done{false};
        std::thread ticking([&] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Each step adds a second of tick time for about 2 ms of real time, so a 5 s
                // time-out passes after a few steps.
                clock.Advance(1000);
            }
        });
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(q.tx.GetStatusText(), "OFFLINE");
        EXPECT_GE(GetTickCount64() - start, kQueueLockTimeout);
        EXPECT_EQ(q.tx.SetState("BUSY"), 0);
        EXPECT_EQ(q.tx.Push("lost", 4), 0);
        // 0 is the failure value here, not the count: "kept" is still in the ring.
        EXPECT_EQ(q.tx.GetUsedCount(), 0);
        done = true;
        // The thread uses the clock and the flag by reference, so it must end before this block
        // destroys them.
        ticking.join();
    }
    // The holder is killed with the lock held: the next operation takes it over.
    TerminateProcess(panel, 9);
    // Termination is not immediate; the lock counts as abandoned only once the process is gone.
    WaitForSingleObject(panel, 20000);
    CloseHandle(panel);
    EXPECT_EQ(q.tx.GetStatusText(), "IDLE");
    // "kept" survived the killed holder, and "lost" never got in.
    EXPECT_EQ(q.tx.GetUsedCount(), 1);
    EXPECT_EQ(q.tx.Push("next", 4), 4);

    // The same when the panel ends on its own while holding it.
    EXPECT_EQ(RunPanel({"die", q.job}), 0u);
    EXPECT_EQ(q.tx.SetState("ATTACHED"), 1);
    EXPECT_EQ(q.tx.GetState(), "ATTACHED");
    // "kept" and "next": taking over the lock leaves the messages alone.
    EXPECT_EQ(q.tx.GetUsedCount(), 2);
}

TEST(SharedMemoryQueue, AHolderThatLetsGoInTimeIsWaitedFor) {
    StationQueues q;
    HANDLE panel = nullptr;
    ASSERT_EQ(RunPanel({"hold", q.job, "1000"}, &panel), 0u);
    ASSERT_TRUE(WaitUntilHeldElsewhere(q.tx));
    // The holder lets go well before the 5 s time-out, so Push blocks for a while and then
    // succeeds.
    EXPECT_EQ(q.tx.Push("after", 5), 5);
    WaitForSingleObject(panel, 20000);
    CloseHandle(panel);
}

} // namespace
