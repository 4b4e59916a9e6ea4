// The station program started as the panel starts it: a copy of the program in a folder of its own (the
// program folder is the folder of the program file), with each form of the command line.
#include "jobinfo.h"
#include "panelpeer.h"
#include "qdtesttmp.h"
#include "sharedmemoryqueue.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr auto kStartBound = std::chrono::seconds(30); // start-up under the sanitizers on a busy machine

using panelpeer::BinFolder;

std::string Today() {
    return CTime::GetCurrentTime().Format("%Y%m%d").GetString();
}

// The job file lines ("Flip(...)") of the output log.
int JobLines(const fs::path& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += line.find("Flip(") != std::string::npos;
    return lines;
}

bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kStartBound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class StationProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-program-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        fs::copy_file(BinFolder() + "Quendry", m_folder / "Quendry");
        fs::create_symlink(BinFolder() + "libwinport.so", m_folder / "libwinport.so");
        static int serial = 0;
        m_job = "Prog" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    }
    void TearDown() override {
        Stop();
        fs::remove_all(m_folder);
    }
    // Kills the station, as a crash would end it, and removes what it left of its queues.
    void Stop() {
        if (m_process) {
            TerminateProcess(m_process, 1);
            WaitForSingleObject(m_process, 10000);
            CloseHandle(m_process);
            m_process = nullptr;
            panelpeer::RemoveLeftQueues(m_job);
        }
    }

    void WriteJob(const char* connect) {
        JOB_INFO info;
        memset(&info, 0, sizeof info);
        strcpy(info.szConnect, connect);
        fs::create_directories(m_folder / "Jobs" / m_job);
        std::ofstream out(m_folder / "Jobs" / m_job / (m_job + ".jobinfo"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&info), sizeof info);
    }
    void Start(const std::string& cmdLine) {
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(winport::StartProcess((m_folder / "Quendry").string(), {"Quendry", cmdLine},
                                          m_folder.string().c_str(), &pi));
        CloseHandle(pi.hThread);
        m_process = pi.hProcess;
    }
    // The exit code once the program has ended by itself, or STILL_ACTIVE.
    DWORD WaitExit() {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_process, DWORD(kStartBound.count() * 1000)) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_process, &code);
        return code;
    }
    bool Running() {
        DWORD code = 0;
        return GetExitCodeProcess(m_process, &code) && code == STILL_ACTIVE;
    }

    fs::path m_folder;
    std::string m_job;
    HANDLE m_process = nullptr;
};

// The shared-memory segments of the job's queues and their locks.
std::vector<std::string> SegmentsOf(const std::string& job) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& tail : {"_" + job, "_" + job + "-Mutex"})
            if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
                names.push_back(name);
    }
    return names;
}

// True once the process has mapped the named queue, which it does only after it has set up its signal
// handling: a signal sent before that would end it by default instead of through its own return.
bool ProcessMaps(DWORD pid, const std::string& name) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

// Each form of the command line, with whether it opens the panel queues; one case per form, so that the
// station starts of the forms run side by side.
struct CommandLineForm {
    const char* name;
    const char* form;
    bool queues;
};

class StationProgramForm : public StationProgram, public ::testing::WithParamInterface<CommandLineForm> {};

TEST_P(StationProgramForm, OpensTheQueuesOrNot) {
    const CommandLineForm& c = GetParam();
    // With the output log on, the job file's line shows that start-up has gone past the queues.
    std::ofstream(m_folder / "Quendry.ini") << "[System]\r\nLogFile=ENABLE\r\nLogList=output\r\n";
    const fs::path output = m_folder / (Today() + "-output.log");
    WriteJob("NET:%M1:127.0.0.1:7878");
    CString cmdLine;
    cmdLine.Format(c.form, m_job.c_str());
    Start(cmdLine.GetString());
    ASSERT_TRUE(WaitFor([&] { return JobLines(output) == 1 || !Running(); })) << JobLines(output);
    ASSERT_TRUE(Running());
    const std::string rxName = "PanelRx_" + m_job;
    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, rxName.c_str());
    EXPECT_EQ(mapping != nullptr, c.queues);
    if (mapping)
        CloseHandle(mapping);
    if (c.queues) {
        CSharedMemoryQueue rx, tx;
        ASSERT_EQ(rx.Create(rxName.c_str(), kPanelQueueSlots), 1);
        ASSERT_EQ(tx.Create(("PanelTx_" + m_job).c_str(), kPanelQueueSlots), 1);
        EXPECT_FALSE(rx.IsCreator());
        EXPECT_FALSE(tx.IsCreator()) << "the station made both queues";
        EXPECT_TRUE(WaitFor([&] { return rx.GetState() == "ATTACHING"; })) << rx.GetState().GetString();
        EXPECT_EQ(rx.GetErrorText(), CString(""));
    }
    Stop();
}

INSTANTIATE_TEST_SUITE_P(EachFormOfTheCommandLine, StationProgramForm,
                         ::testing::Values(CommandLineForm{"JobAlone", "%s", true},
                                           CommandLineForm{"Panel", "1|%s|0|*[PART]", true},
                                           CommandLineForm{"File", "0|%s|3|D:\\OUT\\A.DAT", true},
                                           CommandLineForm{"UnknownTarget", "0|%s|-1|x", false}),
                         [](const ::testing::TestParamInfo<CommandLineForm>& info) {
                             return info.param.name;
                         });

TEST_F(StationProgram, AMissingJobFileIsReportedInTheReplyQueue) {
    // The panel made the queues first and keeps them, as it may.
    CSharedMemoryQueue tx, rx;
    ASSERT_EQ(tx.Create(("PanelTx_" + m_job).c_str(), kPanelQueueSlots), 1);
    ASSERT_EQ(rx.Create(("PanelRx_" + m_job).c_str(), kPanelQueueSlots), 1);
    Start(m_job);
    EXPECT_TRUE(WaitFor([&] { return rx.GetErrorText() == "Failed to open job file"; }));
    EXPECT_EQ(rx.GetState(), CString("READY"));
    EXPECT_TRUE(Running()) << "start-up goes on without queues";
}

TEST_F(StationProgram, EndsAtOnceWhenTheJobNameLeavesTheJobsFolder) {
    Start("1|..\\" + m_job + "|0");
    EXPECT_EQ(WaitExit(), 0u);
    std::ifstream log(m_folder / (Today() + ".log"));
    std::string line;
    std::getline(log, line);
    EXPECT_NE(line.find("Invalid job name"), std::string::npos);
}

TEST_F(StationProgram, AQueueThatCannotBeOpenedIsNamedInTheLog) {
    // Something else holds the command queue's name with a mapping too small for a queue.
    HANDLE squatter =
        CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, ("PanelTx_" + m_job).c_str());
    ASSERT_NE(squatter, nullptr);
    WriteJob("NET:%M1:127.0.0.1:7878");
    Start("1|" + m_job + "|0");
    EXPECT_EQ(WaitExit(), 0u);
    CloseHandle(squatter);
    std::ifstream log(m_folder / (Today() + ".log"));
    std::string line;
    std::getline(log, line);
    EXPECT_NE(line.find("[SYS] Panel queue PanelTx_" + m_job + " cannot be opened"), std::string::npos) << line;
}

TEST_F(StationProgram, ThePanelsExitCommandEndsTheProgram) {
    WriteJob("NET:%M1:127.0.0.1:7878");
    Start(m_job); // the stand-alone form opens the queues and waits
    const std::string rxName = "PanelRx_" + m_job;
    CSharedMemoryQueue rx, tx;
    // Open the queues only once the station has made them, so the station is their creator.
    ASSERT_TRUE(WaitFor([&] {
        HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, rxName.c_str());
        if (mapping)
            CloseHandle(mapping);
        return mapping != nullptr || !Running();
    }));
    ASSERT_EQ(rx.Create(rxName.c_str(), kPanelQueueSlots), 1);
    ASSERT_EQ(tx.Create(("PanelTx_" + m_job).c_str(), kPanelQueueSlots), 1);
    ASSERT_TRUE(WaitFor([&] { return rx.GetState() == "ATTACHING"; }));
    const BYTE exitCommand[4] = {9, 0, 0, 0}; // code 9, no payload
    ASSERT_EQ(tx.Push(exitCommand, sizeof exitCommand), int(sizeof exitCommand));
    EXPECT_EQ(WaitExit(), 0u);
}

// A panel told to end closes its queues; what the killed station leaves, the cleaning removes.
TEST_F(StationProgram, AnEndedPanelAndAKilledStationLeaveNoSharedMemory) {
    // With the output log on, the job file's line shows that start-up has gone past the queues.
    std::ofstream(m_folder / "Quendry.ini") << "[System]\r\nLogFile=ENABLE\r\nLogList=output\r\n";
    const fs::path output = m_folder / (Today() + "-output.log");
    WriteJob("NET:%M1:127.0.0.1:7878");
    HANDLE panel = nullptr;
    DWORD panelId = 0;
    ASSERT_EQ(panelpeer::RunPanel({"watch", m_job, "60"}, &panel, &panelId), 0u);
    Start(m_job);
    // Both programs hold both queues and their locks.
    ASSERT_TRUE(WaitFor([&] { return SegmentsOf(m_job).size() == 4 && JobLines(output) == 1; }))
        << SegmentsOf(m_job).size();
    // The segments may all be the station's: wait until the panel holds the queues as well.
    ASSERT_TRUE(WaitFor([&] { return ProcessMaps(panelId, "PanelRx_" + m_job); }));
    ASSERT_EQ(kill(pid_t(panelId), SIGTERM), 0);
    ASSERT_EQ(WaitForSingleObject(panel, 20000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(panel, &code);
    CloseHandle(panel);
    EXPECT_EQ(code, 0u) << "the panel ended by its own return";
    EXPECT_EQ(SegmentsOf(m_job).size(), 4u) << "the station still holds them";
    Stop();
    EXPECT_EQ(SegmentsOf(m_job), std::vector<std::string>());
}

} // namespace
