// The transfer watch against the simulated controller: how each kind of end is reported (once), what a
// watch refuses to start, and that a cancelled transfer is never reported.
#include "transferwatch.h"

#include "simlink.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using simlink::WaitFor;

// Polls until the watch reports an end; the events seen on the way are counted.
struct Outcome {
    TransferWatchStep end;
    int running = 0;
    long lastBytes = 0;
};

// Calls step before each poll, so a test can move the clock between polls. The wait's own result
// is dropped: if it gives up, end keeps its initial value and the caller's check of the event has
// to catch that.
Outcome PollToEnd(
    CTransferWatch& watch, const std::function<void()>& step = [] {}) {
    Outcome outcome;
    WaitFor([&] {
        step();
        // Poll is called once per round and its step kept, because an end is handed out a single
        // time; a second call would return TRANSFER_IDLE.
        const TransferWatchStep s = watch.Poll();
        if (s.event == TRANSFER_RUNNING) {
            ++outcome.running;
            outcome.lastBytes = s.bytesDone;
            return false;
        }
        outcome.end = s;
        return true;
    });
    return outcome;
}

class TransferWatchTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: link holds on to connector, so it
    // has to come after it.
    winport::FakeClock clock{100000};
    CNetCNConnector connector;
    simlink::Link link{connector};
};

TEST_F(TransferWatchTest, ReportsEachEndOnceWithItsResult) {
    ASSERT_TRUE(link.Connect());
    const std::string local = link.folder.Write("job.dat", 300000);
    enum Trouble { kNone, kRefusedOpen, kControllerError, kTimeOut };
    struct Case {
        const char* name;
        Trouble trouble;
        TransferWatchEvent event;
        // On a failed row, 0 means that just the sign is checked, so any negative result passes;
        // another value must match exactly.
        int result;
    } cases[] = {
        {"clean", kNone, TRANSFER_SUCCEEDED, FC_FILE_OK},
        {"the controller cannot open the file", kRefusedOpen, TRANSFER_FAILED, 0},
        {"an error text of the controller", kControllerError, TRANSFER_FAILED, FC_FILE_ERROR_CANCELLED},
        {"the controller goes silent (last: the link may end with it)", kTimeOut, TRANSFER_FAILED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hold starts before the transfer does, so the transfer cannot finish before the
        // trouble is made.
        if (c.trouble == kTimeOut || c.trouble == kControllerError)
            link.sim.HoldSession(true);
        // Without the folder behind drive S the controller has nowhere to create the file. The end
        // of the loop makes the folder again for the next row.
        if (c.trouble == kRefusedOpen)
            std::filesystem::remove_all(link.store.Root() + "S");
        CTransferWatch watch(&connector);
        ASSERT_TRUE(watch.Start((local + "|S:job.dat").c_str()));
        EXPECT_TRUE(watch.IsWatching());
        std::function<void()> step = [] {};
        if (c.trouble == kControllerError) {
            link.sim.SendText(FC_PACKET_TYPE_ERR, "-7, FAILED: test");
            // The hold is lifted after the connector has taken the error text. The transfer must
            // then still be closed with the controller, which is why the connector stays busy for
            // a while after its result is set.
            ASSERT_TRUE(WaitFor([&] { return connector.GetFileResult() == FC_FILE_ERROR_CANCELLED; }));
            link.sim.HoldSession(false);
            ASSERT_TRUE(link.ResendUntil(clock, [&] { return !watch.IsConnectorBusy(); }));
        } else if (c.trouble == kTimeOut) {
            // Four polls move the clock by one whole time-out, so the silence is noticed without
            // waiting for it in real time.
            step = [&] { clock.Advance(FC_FILE_TIMEOUT_MS / 4); };
        }
        const Outcome outcome = PollToEnd(watch, step);
        EXPECT_EQ(outcome.end.event, c.event);
        if (c.event == TRANSFER_FAILED) {
            EXPECT_LT(outcome.end.result, 0);
            if (c.result != 0) {
                EXPECT_EQ(outcome.end.result, c.result);
            }
        } else {
            EXPECT_EQ(outcome.end.result, FC_FILE_OK);
            EXPECT_EQ(simlink::ReadAll(link.store.PathOf('S', "job.dat")), simlink::ReadAll(local));
        }
        EXPECT_FALSE(watch.IsWatching());
        EXPECT_EQ(watch.Poll().event, TRANSFER_IDLE) << "an end is reported once";
        link.sim.HoldSession(false);
        std::filesystem::create_directories(link.store.Root() + "S");
    }
}

TEST_F(TransferWatchTest, RefusesWhileAnotherTransferRunsOrCloses) {
    const std::string small = link.folder.Write("a.dat", 5000);
    const std::string large = link.folder.Write("large.dat", 3000000);
    // Both watches share one connector, so a transfer started by the first also decides what the
    // second may do.
    CTransferWatch first(&connector), second(&connector);
    EXPECT_FALSE(first.Start((small + "|S:a.dat").c_str())) << "no session";
    EXPECT_FALSE(first.IsWatching());
    ASSERT_TRUE(link.Connect());
    EXPECT_FALSE(first.Start((link.folder.path + "missing.dat|S:a.dat").c_str()));

    // The controller stops answering once the data flows (before its first block is taken, so the
    // transfer cannot end while the test looks on).
    link.sim.HoldSessionAtFileData();
    ASSERT_TRUE(first.Start((large + "|S:large.dat").c_str()));
    ASSERT_TRUE(WaitFor([&] { return link.sim.SessionHeld(); }));
    EXPECT_GE(connector.GetFileState(), FC_FILE_STATE_OPENED);
    EXPECT_FALSE(second.Start((small + "|S:b.dat").c_str())) << "the first one's result would be reset";
    ASSERT_EQ(first.Poll().event, TRANSFER_RUNNING);

    // A cancel ends the following at once; the connector still closes the transfer with the controller.
    first.Cancel();
    EXPECT_FALSE(first.IsWatching());
    EXPECT_EQ(first.Poll().event, TRANSFER_IDLE);
    // Busy describes the connector and not the watch: second started nothing, yet it sees the
    // cancelled transfer of first still closing.
    EXPECT_TRUE(second.IsConnectorBusy());
    EXPECT_FALSE(second.Start((small + "|S:b.dat").c_str()));
    link.sim.HoldSession(false);
    ASSERT_TRUE(link.ResendUntil(clock, [&] { return !second.IsConnectorBusy(); }));
    EXPECT_EQ(connector.GetFileResult(), FC_FILE_ERROR_CANCELLED);
    EXPECT_EQ(first.Poll().event, TRANSFER_IDLE) << "a cancelled transfer is not reported";

    // Packets of the cancelled transfer that the controller dropped may still wait for their resend.
    ASSERT_TRUE(second.Start((small + "|S:b.dat").c_str()));
    TransferWatchStep end;
    ASSERT_TRUE(link.ResendUntil(clock, [&] {
        // The last step is kept outside the lambda, since the end cannot be polled again after the
        // wait.
        end = second.Poll();
        return end.event != TRANSFER_RUNNING;
    }));
    EXPECT_EQ(end.event, TRANSFER_SUCCEEDED);
}

TEST(TransferRate, FormatsAsThePagesShowIt) {
    EXPECT_EQ(FormatTransferRate(0.0), CString("0.00B/s"));
    // The units go up in steps of 1000, not 1024: 1536 / 1000 = 1.536, shown as 1.54.
    EXPECT_EQ(FormatTransferRate(1536.0), CString("1.54KB/s"));
    EXPECT_EQ(FormatTransferRate(2.5e6), CString("2.50MB/s"));
}

} // namespace
