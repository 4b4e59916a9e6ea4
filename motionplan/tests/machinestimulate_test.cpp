// The running time of machine-tool and station files: one table, both caps, top-bit records passed over,
// rounding, hostile files, progress to the main window and messages dispatched while it runs.
#include "motionplan.h"
#include "ownthread.h"
#include "simfile.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// 50, 20 and 10 ms per pulse, 10 pulses each; jump cap 2, work cap 1.
SimFileSpec Spec(std::vector<SimRecord> records, uint16_t kind = CTRL_FILE_MACHINE) {
    return ThreeEntrySpec(std::move(records), kind);
}

const SimRecord kJump = Move(60, 0, 10, 2, 20);      // 1.6 s
const SimRecord kCut = Move(60, 0, 10, 2, 20, true); // 1.8 s: the work cap holds it at 20 ms

} // namespace

TEST(MachineStimulate, Seconds) {
    std::vector<SimRecord> withModes = {{0x8200, 0, 0, 0, 0, 0, 0, 0}};
    for (int i = 0; i < 5; ++i)
        withModes.push_back(kJump);
    withModes.push_back({0x8201, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* name;
        std::vector<SimRecord> records;
        uint16_t kind;
        int seconds;
    } cases[] = {
        {"only the end record", {}, CTRL_FILE_MACHINE, 0},
        {"0.4 s rounds up", {Move(8, 0, 8, 0, 8)}, CTRL_FILE_MACHINE, 1},
        {"2.9 s rounds down", {Move(58, 0, 58, 0, 58)}, CTRL_FILE_MACHINE, 2},
        {"jumps", Repeat(kJump, 5), CTRL_FILE_MACHINE, 8},
        {"cuts", Repeat(kCut, 5), CTRL_FILE_MACHINE, 9},
        {"mode records take no time", withModes, CTRL_FILE_MACHINE, 8},
        // No command records here: the records behind an image command are moves.
        {"no image lines", {{0x8003, 100, 10, 0, 0, 0, 0, 0}, Move(20, 0, 20, 0, 20)}, CTRL_FILE_MACHINE, 1},
        {"station file", Repeat(kCut, 5), CTRL_FILE_NET, 9},
    };
    for (const auto& c : cases) {
        MemFile f;
        f.data = Spec(c.records, c.kind).Bytes();
        EXPECT_EQ(MachineStimulateOut(f), c.seconds) << c.name;
        EXPECT_EQ(f.pos, f.data.size()) << c.name;
    }
    EXPECT_EQ(Spec(Repeat(kCut, 5), CTRL_FILE_NET).Bytes().size(), 5120u + 6 * 16);
}

TEST(MachineStimulate, HostileFilesEndCleanly) {
    auto trim = [](size_t n) { return [n](std::vector<uint8_t>& d) { d.resize(d.size() - n); }; };
    auto resize = [](size_t n) { return [n](std::vector<uint8_t>& d) { d.resize(n); }; };
    auto keep = [](std::vector<uint8_t>&) {};
    SimFileSpec laser = Spec({kJump}, CTRL_FILE_USB);
    laser.periods2 = {1};
    laser.counts2 = {1};
    SimFileSpec noTable = Spec({kJump});
    noTable.periods1.clear();
    struct Case {
        const char* name;
        SimFileSpec spec;
        std::function<void(std::vector<uint8_t>&)> edit;
    } cases[] = {
        {"empty", Spec({}), resize(0)},
        {"short", Spec({kJump}), resize(8000)},
        {"no end record", Spec(Repeat(kJump, 3)), trim(16)},
        {"laser file", laser, keep},
        {"no table", noTable, keep},
    };
    for (auto& c : cases) {
        MemFile f;
        f.data = c.spec.Bytes();
        c.edit(f.data);
        EXPECT_EQ(MachineStimulateOut(f), 0) << c.name;
    }

    SimFileSpec wild = Spec({Move(60, 0x7FFF, 10, 0x7FFF, 20, true), Move(60, 0x8000, 10, 0x8000, 20)});
    wild.cap80 = -1, wild.cap81 = 0x7FFF;
    MemFile f;
    f.data = wild.Bytes();
    EXPECT_GT(MachineStimulateOut(f), 0);
}

namespace {

// Keeps the progress messages and the posted messages it receives.
class MainWindow : public CWnd {
public:
    static constexpr UINT kPosted = WM_USER + 1;
    std::vector<WPARAM> percents;
    int posted = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETPROCESS) {
            percents.push_back(wParam);
            return 0;
        }
        if (message == kPosted) {
            ++posted;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct StimulateRun {
    MemFile* file = nullptr;
    int seconds = 0;
    std::vector<WPARAM> percents;
    int posted = 0;
};

UINT RunOnThread(LPVOID param) {
    auto* run = static_cast<StimulateRun*>(param);
    MainWindow w;
    EXPECT_TRUE(w.CreateEx(0, nullptr, "main", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    AfxGetThread()->m_pMainWnd = &w;
    for (int i = 0; i < 5; ++i)
        w.PostMessage(MainWindow::kPosted);
    run->seconds = MachineStimulateOut(*run->file);
    AfxGetThread()->m_pMainWnd = nullptr;
    run->percents = w.percents;
    run->posted = w.posted;
    w.DestroyWindow();
    return 0;
}

} // namespace

TEST(MachineStimulate, ProgressAndMessagesWhileItRuns) {
    // Three records (two moves and the end): one posted message is dispatched per record.
    MemFile f;
    f.data = Spec(Repeat(kJump, 2)).Bytes();
    StimulateRun run;
    run.file = &f;
    ASSERT_TRUE(RunOnOwnThread(RunOnThread, &run));
    EXPECT_EQ(run.seconds, 3);
    EXPECT_EQ(run.posted, 3);
    EXPECT_EQ(run.percents, (std::vector<WPARAM>{33, 66, 100}));
}

namespace {

struct ForeignMainRun {
    MemFile* file = nullptr;
    CWnd* foreignMain = nullptr;
    int seconds = 0;
};

UINT RunWithForeignMain(LPVOID param) {
    auto* run = static_cast<ForeignMainRun*>(param);
    AfxGetThread()->m_pMainWnd = run->foreignMain;
    run->seconds = MachineStimulateOut(*run->file);
    AfxGetThread()->m_pMainWnd = nullptr;
    return 0;
}

} // namespace

TEST(MachineStimulate, MainWindowOfAnotherThreadHearsNothing) {
    // The station converts on a worker thread while its main window's thread waits for the conversion:
    // a progress message sent across would hold the run until that wait gives up.
    MainWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "main", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    MemFile f;
    f.data = Spec(Repeat(kJump, 2)).Bytes();
    ForeignMainRun run;
    run.file = &f;
    run.foreignMain = &w;
    ASSERT_TRUE(RunOnOwnThread(RunWithForeignMain, &run));
    EXPECT_EQ(run.seconds, 3);
    EXPECT_TRUE(w.percents.empty());
    w.DestroyWindow();
}

TEST(MachineStimulate, FileFromTheStartWriter) {
    // 100 pulses per millimetre and a start rate of 1000 pulses per second: entry 0 is 1000 microseconds.
    tagDEVICEPARA dev = TestUsbDevice();
    tagSPEEDPARA sp = TestSlowUsbSpeed();
    CDWordArray periods;
    CWordArray counts;
    CString name = "machine";
    MemFile f;
    ASSERT_EQ(
        MachineWriteStartOutFile(f, dev, sp, periods, counts, CDRect(0, 0, 1, 1), 0, 0, 0, nullptr, name),
        8704);
    ASSERT_EQ(periods[0], 16000u);
    tagNEWMOVELINE rec{};
    rec.nX = 2500, rec.nStartPulses = 2500, rec.nTargetPulses = 2500; // 2.5 s at entry 0
    f.Write(&rec, sizeof rec);
    char check[16] = {};
    CDRect rect(0, 0, 1, 1);
    MachineWriteEndOutFile(f, check, 0, rect, 0);
    EXPECT_EQ(MachineStimulateOut(f), 2);
}
