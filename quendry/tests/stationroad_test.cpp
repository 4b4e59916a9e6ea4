// The road of a job through the station, end to end on loopback: the panel form of the command line
// names a job whose context file names the simulated controller; the station connects, takes the
// controller's settings, converts the job with the motion planning library once the controller reports
// the machine at rest, and sends the data file to the controller's SD drive, which stores it. The panel's
// reply queue shows the state words in the order the road gives them.
#include "clockpace.h"
#include "common/stationhelpers.h"
#include "ctrlfilecheck.h"
#include "netcncdriver/cnccommandrecord.h"
#include "netcncdriver/fcresponder.h"
#include "netcncdriver/netcnconnector.h"
#include "qdtesttmp.h"
#include "qndataif.h"
#include "simcontroller.h"
#include "simfilestore.h"
#include "simsettings.h"
#include "traymenudlg.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(30); // conversion and upload under the sanitizers
constexpr const char* kPlanningLibrary = "motionplan";

std::string BinFolder() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    const std::string path(buf, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StationRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        sim.SetSettings(0, netcncsim::WorkingMachineSettings());
        std::string tmpl = qdtest::TempPath("quendry-road-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        store = std::make_unique<netcncsim::FileStore>((m_folder / "controller").string() + "/");
        store->Attach(sim.Session());
        // The library is loaded from the program folder, as the station loads it.
        const std::string library = "lib" + std::string(kPlanningLibrary) + ".so";
        fs::create_symlink(BinFolder() + library, m_folder / library);
        g_QNDataIF.SetLibraryName(kPlanningLibrary);
        winport::SetProgramFolder((m_folder.string() + "/").c_str());
        g_ProgramFolder = GetModuleFolder();
        winport::user::Reset();
        RegisterTrayMenuResources();
        WriteSampleJob("R" + std::to_string(getpid() % 1000000));
        g_JobStartState = -1;
        g_ConvertedJobReady = 0;
    }
    // Writes the sample job that the station is started with. job: its name as the station gets it, in
    // the system code page; on disk its folder and files carry the name in UTF-8.
    void WriteSampleJob(const std::string& job) {
        m_job = job;
        m_diskJob = winport::AcpToUtf8(job);
        PROCESS_INFORMATION pi{};
        const std::string connect = "NET:%SIM:127.0.0.1:" + std::to_string(sim.Port());
        ASSERT_TRUE(winport::StartProcess(BinFolder() + "samplejob",
                                          {"samplejob", m_folder.string(), m_diskJob, connect},
                                          m_folder.string().c_str(), &pi));
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        ASSERT_EQ(code, 0u) << "the sample job was written";
    }
    void TearDown() override {
        g_MainConnector.Stop();
        store->Detach(sim.Session());
        g_QNDataIF.SetLibraryName("motionplan");
        winport::user::Reset();
        winport::SetProgramFolder(nullptr);
        g_ProgramFolder.Empty();
        fs::remove_all(m_folder);
    }
    // Pumps the dialog's messages and moves the fake clock one tick of timer 1 at a time until done,
    // noting every change of the reply queue's state word. The controller, the conversion and the link's
    // thread answer in real time, so the clock runs no faster than real time: the station's time-outs (3 s
    // for a connect) do not run out before a loaded machine has delivered the answers.
    bool Until(const std::function<bool()>& done) { return PumpUntil(done, true); }
    // The same for a wait that a time-out ends (a held or abandoned link): the clock moves one tick every
    // turn, whatever the real time.
    bool UntilTimedOut(const std::function<bool()>& done) { return PumpUntil(done, false); }
    bool PumpUntil(const std::function<bool()>& done, bool paced) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        qdtest::ClockPace pace(clock);
        // The state word as it stands before the pump: the station may connect while one pump still runs,
        // and the pump then takes its word on at once.
        NoteState();
        while (winport::PumpUntilIdle(), NoteState(), !done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (paced)
                pace.Step(kPollPeriod);
            else
                clock.Advance(kPollPeriod);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void NoteState() {
        if (!rx.IsOpen())
            return;
        const std::string state = rx.GetState().GetString();
        if (states.empty() || states.back() != state)
            states.push_back(state);
    }
    // The files the controller stored on its SD drive.
    std::vector<fs::path> StoredFiles() {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::path(store->PathOf('S', "x")).parent_path(), error))
            if (entry.path().extension() != ".part")
                files.push_back(entry.path());
        return files;
    }

    // Starts the station in the panel form with the job; driver runs while the dialog is up.
    INT_PTR RunStation(const std::function<void(CTrayMenuDlg&)>& driver) {
        winport::user::OnNextModal<CTrayMenuDlg>([&](CTrayMenuDlg& d) {
            ASSERT_EQ(rx.Create(("PanelRx_" + m_job).c_str(), kPanelQueueSlots), 1) << "the panel's side";
            driver(d);
        });
        CTrayMenuDlg dlg;
        dlg.m_strCmdLine = ("1|" + m_job + "|0").c_str();
        return dlg.DoModal();
    }
    // Connected and the settings taken; the controller reports the machine at rest, and the job is
    // converted.
    void Convert(CTrayMenuDlg& d, const std::function<void()>& beforeTheReport = {}) {
        ASSERT_TRUE(Until([&] { return g_JobStartState == 1; })) << "connected and the settings taken";
        EXPECT_EQ(d.m_config.settings.devPara.axis[0].wPulses, 1000);
        if (beforeTheReport)
            beforeTheReport();
        CNC_COMMAND_RECORD status{};
        status.kind = CNC_KIND_STATUS;
        status.sub = 1;
        status.arg1 = CNC_STATUS_ONLINE_BIT;
        ASSERT_EQ(FCQ_SendBlocks(sim.Session(), 1, 1, &status, sizeof status), int(sizeof status));
        ASSERT_TRUE(Until([&] { return g_JobStartState == 2 && !d.m_bConverting && !d.m_strElapsed.IsEmpty(); }));
        EXPECT_GT(g_QNDataIF.GetEstimatedTime(), 0);
        EXPECT_TRUE(Logged(d, "Post-processing is done for the job " + m_job));
    }
    // Whether the station's log list holds a line with text.
    static bool Logged(CTrayMenuDlg& d, const std::string& text) {
        for (int i = 0; i < d.m_cbLog.GetCount(); ++i) {
            CString line;
            d.m_cbLog.GetLBText(i, line);
            if (line.Find(text.c_str()) >= 0)
                return true;
        }
        return false;
    }
    // The whole road: conversion, then the data file on the controller's SD drive, byte for byte, under
    // the name the station gives it there (the job name cut to 8 bytes).
    void WalkTheRoad() {
        const fs::path dat = m_folder / "Jobs" / m_diskJob / (m_diskJob + ".dat");
        RunStation([&](CTrayMenuDlg& d) {
            Convert(d);
            ASSERT_TRUE(Until([&] { return !StoredFiles().empty() && g_MainConnector.GetFileState() <= 0; }));
            const auto stored = StoredFiles();
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(stored[0], fs::path(store->PathOf('S', m_job.substr(0, 8) + ".dat")));
            const std::vector<char> sent = ReadAll(dat);
            EXPECT_GT(sent.size(), 0u);
            EXPECT_EQ(ReadAll(stored[0]), sent) << "byte for byte the station's data file";
            EXPECT_EQ(g_ConvertedJobReady, 0) << "the converted file was taken for sending";
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_EQ(states, (std::vector<std::string>{"ATTACHING", "ATTACHED"}));
    }

    winport::FakeClock clock{100000};
    netcncsim::SimController sim;
    std::unique_ptr<netcncsim::FileStore> store;
    CSharedMemoryQueue rx;
    std::vector<std::string> states;
    fs::path m_folder;
    std::string m_job;
    std::string m_diskJob;
};


TEST_F(StationRoad, TheJobIsConvertedAndTheControllerStoresTheStationsFile) {
    WalkTheRoad();
}

TEST_F(StationRoad, AJobWithALongChineseNameWalksTheWholeRoad) {
    // 40 characters, 80 bytes in the system code page: longer than the queue names could once be.
    const std::string name = winport::Utf8ToAcpString(
        "激光切割雕刻机床作业测试名称长度四十个汉字的任务在站点全程运行检查无误完成好了吧");
    ASSERT_EQ(name.size(), 80u);
    WriteSampleJob(name);
    WalkTheRoad();
}

TEST_F(StationRoad, ALostLinkDuringTheUploadEndsWithAnErrorForThePanel) {
    bool lost = false;
    const INT_PTR result = RunStation([&](CTrayMenuDlg& d) {
        // From the status report on, the controller takes no data: the upload stalls at its start, and
        // the station gives it up together with its link.
        Convert(d, [&] {
            ASSERT_TRUE(Until([&] { return FCQ_UL_HasData(sim.Session()) > 0; }))
                << "the pages' requests at connect time have arrived";
            sim.HoldData(true);
        });
        ASSERT_TRUE(Until([&] { return g_MainConnector.GetFileState() > 0 || d.m_nLinkState == kLinkIdle; }));
        EXPECT_GT(g_MainConnector.GetFileState(), 0) << "the upload started";
        ASSERT_TRUE(UntilTimedOut([&] { return d.m_nLinkState == kLinkIdle; }));
        lost = true;
    });
    ASSERT_TRUE(lost);
    EXPECT_EQ(result, 0) << "the panel form ends the program";
    EXPECT_EQ(rx.GetState(), CString("ERROR"));
    EXPECT_EQ(rx.GetErrorText(), CString("Link to the controller lost"));
    std::ifstream log(m_folder / (CTime::GetCurrentTime().Format("%Y%m%d").GetString() + std::string(".log")));
    const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("Failed to send job"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Link to the controller lost"), std::string::npos) << lines;
}

} // namespace

namespace {

// Two panel jobs whose names share the drive's eight-byte name ("front pa.dat") walk panel, station,
// conversion and send to one controller, each in its own run of the station. Nobody answers a question
// there: the second job takes a name no other job has, the log says which and why, and the panel's text X
// holds it. The controller ends with both jobs, each byte for byte.
TEST_F(StationRoad, TwoJobsSharingAStoredNameBothStayOnTheController) {
    sim.UseStore(store.get()); // the controller lists and deletes the jobs it stored
    std::vector<std::vector<char>> converted;
    std::vector<std::string> panelNames;
    for (const std::string job : {"front panel 1", "front panel 2"}) {
        SCOPED_TRACE(job);
        WriteSampleJob(job);
        g_JobStartState = -1;
        g_ConvertedJobReady = 0;
        RunStation([&](CTrayMenuDlg& d) {
            Convert(d);
            ASSERT_TRUE(Until([&] {
                return Logged(d, "Job was sent successfully") && g_MainConnector.GetFileState() <= 0;
            }));
            if (job == "front panel 2") {
                EXPECT_TRUE(Logged(d, "Job front panel 2.dat is stored on the controller as S:front ~1.dat: "
                                      "the drive holds a job S:front pa.dat already"));
            }
            EXPECT_FALSE(Logged(d, "was not sent"));
            SHM_QUEUE_HEADER header;
            ASSERT_EQ(rx.GetHeader(&header), 1);
            panelNames.emplace_back(header.textX);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
        rx.Close();
        states.clear();
        // The station's link ends with its run (the controller takes the next station's link).
        g_MainConnector.Disconnect();
        ASSERT_TRUE(UntilTimedOut([&] { return sim.Session()->state != FC_STATE_CONNECTED; }));
        g_MainConnector.Stop();
        converted.push_back(ReadAll(m_folder / "Jobs" / job / (job + ".dat")));
        EXPECT_TRUE(winport::user::MessageBoxes().empty()) << "nobody was asked";
    }
    EXPECT_EQ(panelNames, (std::vector<std::string>{"S:front pa.dat", "S:front ~1.dat"}));
    const auto stored = StoredFiles();
    ASSERT_EQ(stored.size(), 2u);
    ASSERT_NE(converted[0], converted[1]);
    EXPECT_EQ(ReadAll(store->PathOf('S', "front pa.dat")), converted[0]);
    EXPECT_EQ(ReadAll(store->PathOf('S', "front ~1.dat")), converted[1]);
    sim.UseStore(nullptr);
}

} // namespace

namespace {

// Machines whose pulse is about as long as the conversion's smallest moves (1000 pulses on a 7 to 9 mm
// lead, 5000 on a 40 mm pulley: 0.007 to 0.009 mm): the job walks the whole road, and the file the
// controller stores reads back whole.
TEST_F(StationRoad, AJobOnACoarsePulseGridWalksTheWholeRoad) {
    const struct {
        int32_t lead;
        uint16_t pulses;
        bool everyAxis;
    } machines[] = {{80000, 1000, true}, {400000, 5000, false}};
    for (const auto& m : machines) {
        SCOPED_TRACE(m.lead);
        tagNETDEVICESETTINGS settings = netcncsim::WorkingMachineSettings();
        for (int a = m.everyAxis ? 0 : 2; a < 3; ++a) {
            settings.devPara.axis[a].nLead = m.lead;
            settings.devPara.axis[a].wPulses = m.pulses;
        }
        if (!m.everyAxis)
            settings.devPara.axis[0].wPulses = 1000; // the road's own check of the settings taken
        sim.SetSettings(0, settings);
        WriteSampleJob("coarse" + std::to_string(m.lead));
        g_JobStartState = -1;
        g_ConvertedJobReady = 0;
        states.clear();
        WalkTheRoad();
        const auto stored = StoredFiles();
        ASSERT_EQ(stored.size(), 1u);
        const ctrlcheck::Verdict verdict = ctrlcheck::CheckDataFile(stored[0].string());
        EXPECT_TRUE(verdict.ok) << verdict.text;
        EXPECT_GT(verdict.records, 10u);
        rx.Close();
        g_MainConnector.Disconnect();
        ASSERT_TRUE(UntilTimedOut([&] { return sim.Session()->state != FC_STATE_CONNECTED; }));
        g_MainConnector.Stop();
        fs::remove(stored[0]);
    }
}

// A job that cannot be converted says why, in the log and to the panel: here the controller's Y axis has
// no pulses.
TEST_F(StationRoad, AJobThatCannotBeConvertedTellsThePanelWhy) {
    tagNETDEVICESETTINGS settings = netcncsim::WorkingMachineSettings();
    settings.devPara.axis[1].wPulses = 0;
    sim.SetSettings(0, settings);
    const char* why = "the Y axis has no pulses per revolution or no lead in the controller's settings (0 pulses "
                      "on a lead of 5.0000 mm)";
    RunStation([&](CTrayMenuDlg& d) {
        ASSERT_TRUE(Until([&] { return g_JobStartState == 1; })) << "connected and the settings taken";
        CNC_COMMAND_RECORD status{};
        status.kind = CNC_KIND_STATUS;
        status.sub = 1;
        status.arg1 = CNC_STATUS_ONLINE_BIT;
        ASSERT_EQ(FCQ_SendBlocks(sim.Session(), 1, 1, &status, sizeof status), int(sizeof status));
        ASSERT_TRUE(Until([&] { return g_JobStartState == 2 && !d.m_bConverting && rx.GetState() == "ERROR"; }));
        EXPECT_EQ(g_QNDataIF.GetEstimatedTime(), 0);
        EXPECT_TRUE(Logged(d, "[SYS] Conversion of job " + m_job + " failed: " + why));
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(rx.GetErrorText(), CString((std::string("Failed to convert job: ") + why).c_str()));
    EXPECT_TRUE(StoredFiles().empty()) << "nothing reached the controller";
}

} // namespace
