// The connector's last word on a delete or a start: against the simulated controller, a delete request
// goes only for a job named whole and a start text only for one job, whatever a caller hands it; a list
// without a filter still asks for every file. What arrived is read on the controller's side.
#include "netcnconnector_sink.h"
#include "remotejobdlg.h"
#include "simlink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using netcncsim::SimFile;
using simlink::WaitFor;

class CommandTarget : public ::testing::Test {
protected:
    void SetUp() override {
        link.sim.SetFiles({{"A.DAT", 1, 0}, {"B.DAT", 2, 0}, {"C.DAT", 3, 0}});
        ASSERT_TRUE(link.Connect(&sink));
    }
    // Waits until the request the connector holds has ended (its answer taken).
    bool Settled() {
        return WaitFor([&] { return connector.IsBulkActive() == 0; });
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const SimFile& file : link.sim.Files())
            names.push_back(file.name);
        return names;
    }

    winport::FakeClock clock{100000};
    NotifySink sink;
    CNetCNConnector connector;
    simlink::Link link{connector};
};

TEST_F(CommandTarget, ADeleteGoesOnlyForAJobNamedWhole) {
    const struct {
        const char* what;
        const char* name;
        int result;
        std::vector<std::string> left; // the controller's jobs afterwards
    } cases[] = {
        {"no name", nullptr, CNC_BULK_REFUSED_NO_JOB, {"A.DAT", "B.DAT", "C.DAT"}},
        {"an empty name", "", CNC_BULK_REFUSED_NO_JOB, {"A.DAT", "B.DAT", "C.DAT"}},
        {"blanks alone", "   ", CNC_BULK_REFUSED_NO_JOB, {"A.DAT", "B.DAT", "C.DAT"}},
        {"the default pattern", "*.*", CNC_BULK_REFUSED_NO_JOB, {"A.DAT", "B.DAT", "C.DAT"}},
        {"a pattern", "?.DAT", CNC_BULK_REFUSED_NO_JOB, {"A.DAT", "B.DAT", "C.DAT"}},
        {"a star after a name", "B*", CNC_BULK_REFUSED_NO_JOB, {"A.DAT", "B.DAT", "C.DAT"}},
        {"a job's whole name", "B.DAT", CNC_BULK_SENT, {"A.DAT", "C.DAT"}},
        {"a name with blanks of its own", " C.DAT", CNC_BULK_SENT, {"A.DAT", "C.DAT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link.sim.ClearCounts();
        EXPECT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, 'S', c.name, FALSE), c.result);
        ASSERT_TRUE(Settled());
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a request sent would have arrived
        winport::PumpUntilIdle();
        const auto arrived = link.sim.BulkRequests();
        if (c.result == CNC_BULK_SENT) {
            ASSERT_EQ(arrived.size(), 1u);
            EXPECT_EQ(arrived[0],
                      (std::pair<WORD, std::string>(BLOCK_TYPE_FILE_DELETE, "S," + std::string(c.name))));
        } else {
            EXPECT_TRUE(arrived.empty());
        }
        EXPECT_EQ(Names(), c.left);
    }
    // A list without a filter still asks for every file: its default pattern stays.
    link.sim.ClearCounts();
    ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'U', nullptr, FALSE), CNC_BULK_SENT);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(WaitFor([&] { return !link.sim.BulkRequests().empty(); }));
    EXPECT_EQ(link.sim.BulkRequests()[0], (std::pair<WORD, std::string>(BLOCK_TYPE_FILE_LIST, "U,*.*")));
}

// A start text names one job after its option and drive; one that names none, or a pattern, is refused
// and nothing reaches the controller.
TEST_F(CommandTarget, AStartGoesOnlyForOneJob) {
    const std::string zeroInside("0 S:/\0B.DAT", 11);
    const struct {
        std::string text;
        int result;
    } cases[] = {
        {"0 S:/", CNC_COMMAND_REFUSED},       {"0 S:", CNC_COMMAND_REFUSED},
        {"0 U:\\", CNC_COMMAND_REFUSED},      {"0 S:/   ", CNC_COMMAND_REFUSED},
        {"0 S:/*.*", CNC_COMMAND_REFUSED},    {"2 S:/B?.DAT", CNC_COMMAND_REFUSED},
        {"0 ", CNC_COMMAND_REFUSED},          {"", CNC_COMMAND_REFUSED},
        {zeroInside, CNC_COMMAND_REFUSED},    {"3 S:/B.DAT", CNC_COMMAND_SENT},
        {"0 S:/ lead.dat", CNC_COMMAND_SENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = link.sim.CommandStrings().size();
        ASSERT_EQ(connector.SendCommandString(c.text.data(), static_cast<int>(c.text.size()), FALSE),
                  c.result);
        if (c.result != CNC_COMMAND_SENT) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(link.sim.CommandStrings().size(), before);
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return link.sim.CommandStrings().size() > before; }));
        EXPECT_EQ(link.sim.LastCommandString(), c.text);
        ASSERT_TRUE(WaitFor([&] {
            CNC_BULK_OUTCOME outcome{};
            return connector.GetCommandOutcome(FC_PACKET_TYPE_START, &outcome) &&
                   outcome.requestId == connector.GetCommandId(FC_PACKET_TYPE_START);
        }));
    }
}

// The remote job page builds its start text only for one job's name; what it refuses leaves no text.
TEST(StartText, IsBuiltOnlyForOneJobsName) {
    const struct {
        const char* job;
        const char* text; // nullptr: refused
    } cases[] = {
        {nullptr, nullptr},  {"", nullptr},           {"   ", nullptr},          {"*.*", nullptr},
        {"B?.DAT", nullptr}, {"B.DAT", "1 S:/B.DAT"}, {" B.DAT", "1 S:/ B.DAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job ? c.job : "(none)");
        char text[kStartCommandBufferBytes];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(BuildStartCommand(1, 'S', c.job, text), c.text != nullptr);
        EXPECT_STREQ(text, c.text ? c.text : "");
    }
}

} // namespace
