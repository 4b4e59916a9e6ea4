// The running time of laser files: moves through the tables with their caps, sweep and image commands,
// rounding, a planned file against the time computed from its own tables, hostile files and progress.
#include "beamrate.h"
#include "ctrlfileio.h"
#include "ctrlsimulate.h"
#include "moveplan.h"
#include "ownthread.h"
#include "simfile.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

// Table 1: 50, 20 and 10 ms per pulse, 10 pulses each; table 2: 50 and 25 ms, 8 each. The jump cap is the
// fastest entry, the work cap the middle one.
SimFileSpec Spec(std::vector<SimRecord> records, uint16_t kind = CTRL_FILE_USB) {
    SimFileSpec s = ThreeEntrySpec(std::move(records), kind);
    s.periods2 = {50000, 25000};
    s.counts2 = {8, 8};
    return s;
}

// A ramp of 60 pulses up to the fastest entry: 0.5 + 0.2 + 20 pulses at the cap + 0.2 + 0.5 seconds, 1.6 s
// for a jump (cap 2: 10 ms) and 1.8 s with the laser on (cap 1: 20 ms).
SimRecord Ramp(bool on = false) {
    return Move(60, 0, 10, 2, 20, on);
}
// 56 pulses on table 2: 8 x 50 ms + 40 x 25 ms + 8 x 50 ms = 1.8 s.
const SimRecord kSweepRamp = Move(56, 0, 8, 1, 40);
const SimRecord kGarbage = Move(65535, 0, 65535, 0, 0); // 3277 s if it were timed
// One second at the fastest entry, leaving the image period at 10 ms.
const SimRecord kSecond = Move(100, 2, 100, 2, 100);
// An image line of 100 pixels, 10 pulses each: 1000 pulses; one byte per pixel (16 a record) gives 7
// pixel records, one bit per pixel (128 a record) one.
const SimRecord kImageBytes = {0x8003, 100, 10, 0x0800, 0, 0, 0, 0};
const SimRecord kImageBits = {0x8003, 100, 10, 0, 0, 0, 0, 0};
const SimRecord kPixels = {0x1234, 0x5678, 0, 0, 0, 0, 0, 0};
const SimRecord kPixelsLikeEnd = {0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0};

std::vector<SimRecord> Join(std::initializer_list<std::vector<SimRecord>> parts) {
    std::vector<SimRecord> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(LaserStimulate, MoveTimesThroughTheTable) {
    // Microseconds of single moves on table 1 with caps (2, 1).
    motioncore::SimTable t;
    t.periods = {50000, 20000, 10000};
    t.counts = {10, 10, 10};
    struct Case {
        const char* name;
        SimRecord rec;
        uint64_t micros;
    } cases[] = {
        {"ramp", Ramp(), 1600000},
        {"ramp, laser on", Ramp(true), 1800000},
        {"no upward phase", Move(25, 1, 15, 1, 15), 15 * 20000 + 10 * 50000},
        {"fewer pulses than the start count", Move(3, 0, 10, 2, 20), 150000},
        {"target beyond the table", Move(60, 0, 10, 9, 20), 1600000},
        {"negative indexes", Move(10, 0xFFFF, 10, 0xFFF0, 10), 500000},
        {"start above target", Move(20, 2, 10, 0, 5), 10 * 10000 + 10 * 20000},
        {"no pulses", Move(0, 0, 10, 2, 20), 0},
        {"zero start count", Move(20, 0, 0, 2, 0), 10 * 20000 + 10 * 20000},
        {"Y major", {0, 30, 0, 0x0100, 0, 10, 1, 10}, 10 * 50000 + 10 * 20000 + 10 * 50000},
        {"Z major", {0, 0, 10, 0x0200, 0, 10, 0, 10}, 10 * 50000},
    };
    for (const auto& c : cases) {
        uint64_t micros = 0;
        motioncore::AddMoveTime(t, 2, 1, reinterpret_cast<const uint8_t*>(c.rec.data()), micros);
        EXPECT_EQ(micros, c.micros) << c.name;
    }
}

TEST(LaserStimulate, CommandsAndSeconds) {
    struct Case {
        const char* name;
        std::vector<SimRecord> records;
        ULONG seconds;
    } cases[] = {
        {"only the end record", {}, 0},
        {"0.4 s rounds up", {Move(8, 0, 8, 0, 8)}, 1},
        {"2.9 s rounds down", {Move(58, 0, 58, 0, 58)}, 2},
        {"jumps", Repeat(Ramp(), 5), 8},
        {"cuts take the work cap", Repeat(Ramp(true), 5), 9},
        {"sweep on skips and uses table 2",
         Join({{{0x8001, 0, 1, 0, 0, 0, 0, 0}, kGarbage}, Repeat(kSweepRamp, 5)}), 9},
        {"second sweep code", Join({{{0x8005, 0, 0, 0, 0, 0, 0, 0}}, Repeat(kSweepRamp, 5)}), 9},
        {"sweep off",
         Join({{{0x8001, 0, 0, 0, 0, 0, 0, 0}, {0x8002, 0, 0, 0, 0, 0, 0, 0}}, Repeat(Ramp(), 5)}), 8},
        {"sweep off, second code",
         Join({{{0x8005, 0, 0, 0, 0, 0, 0, 0}, {0x8006, 0, 0, 0, 0, 0, 0, 0}}, Repeat(Ramp(), 5)}), 8},
        {"skip command", Join({{{0x8007, 0, 2, 0, 0, 0, 0, 0}, kGarbage, kGarbage}, Repeat(Ramp(), 5)}), 8},
        {"commands without time", {{0x8004, 0, 0, 0, 0, 0, 0, 0}, {0x8008, 0, 0, 0, 0, 0, 0, 0}, kSecond}, 1},
        {"image line after a move",
         Join({{kSecond, kImageBytes}, Repeat(kPixels, 3), {kPixelsLikeEnd}, Repeat(kPixels, 3)}), 11},
        {"image line, one bit per pixel", {kSecond, kImageBits, kPixelsLikeEnd}, 11},
        {"extra pulses", {kSecond, {0x8003, 100, 10, 0, 0, 0, 0, 100}, kPixels}, 12},
        {"image line before any move runs at the first cap", {kImageBits, kPixels}, 10},
        {"image line after a move beyond the table runs at 1 us",
         {Move(100, 2, 100, 7, 100), kImageBits, kPixels},
         1},
    };
    for (const auto& c : cases) {
        MemFile f;
        f.data = Spec(c.records).Bytes();
        EXPECT_EQ(LaserStimulateOut(f), c.seconds) << c.name;
        EXPECT_EQ(f.pos, f.data.size()) << c.name << ": the position is left behind the end record";
    }
    // A network file: the same records behind the 1024-entry layout.
    MemFile net;
    net.data = Spec(Repeat(Ramp(true), 5), CTRL_FILE_NET).Bytes();
    ASSERT_EQ(net.data.size(), 9216u + 6 * 16);
    EXPECT_EQ(LaserStimulateOut(net), 9u);
    // The trailer behind the end record is not read.
    MemFile trailer;
    trailer.data = Spec(Repeat(Ramp(), 5)).Bytes();
    const std::vector<uint8_t> tail(160, 0x11);
    trailer.data.insert(trailer.data.end(), tail.begin(), tail.end());
    EXPECT_EQ(LaserStimulateOut(trailer), 8u);
    EXPECT_EQ(trailer.pos, trailer.data.size() - 160);
}

TEST(LaserStimulate, HostileFilesEndCleanly) {
    auto trim = [](size_t n) { return [n](std::vector<uint8_t>& d) { d.resize(d.size() - n); }; };
    auto resize = [](size_t n) { return [n](std::vector<uint8_t>& d) { d.resize(n); }; };
    auto keep = [](std::vector<uint8_t>&) {};
    SimFileSpec noCounts = Spec({Ramp()});
    noCounts.counts1.clear();
    struct Case {
        const char* name;
        SimFileSpec spec;
        std::function<void(std::vector<uint8_t>&)> edit;
    } cases[] = {
        {"empty", Spec({}), resize(0)},
        {"header only", Spec({}), resize(512)},
        {"tables cut short", Spec({}), resize(9000)},
        {"machine-tool file", Spec({Ramp()}, CTRL_FILE_MACHINE), keep},
        {"no kind", Spec({Ramp()}, 0), keep},
        {"no end record", Spec({Ramp(), Ramp()}), trim(16)},
        {"partial end record", Spec({Ramp()}), trim(4)},
        {"empty table", noCounts, keep},
        {"image line that swallows the end", Spec({kSecond, {0x8003, 1000, 1, 0, 0, 0, 0, 0}}), keep},
    };
    for (auto& c : cases) {
        MemFile f;
        f.data = c.spec.Bytes();
        c.edit(f.data);
        EXPECT_EQ(LaserStimulateOut(f), 0u) << c.name;
    }

    // Indexes out of every range: caps beyond the tables and negative, moves beyond and below.
    SimFileSpec s = Spec({Move(60, 0x7FFF, 10, 0x7FFF, 20, true),
                          Move(60, 0x8000, 10, 0x8000, 20),
                          kSweepRamp,
                          {0x8001, 0, 0, 0, 0, 0, 0, 0},
                          Move(60, 2000, 10, 3000, 20, true)});
    s.cap80 = -5, s.cap81 = 30000;
    MemFile f;
    f.data = s.Bytes();
    EXPECT_GT(LaserStimulateOut(f), 0u);

    // Random bytes behind a valid frame never crash, hang or read outside the tables.
    std::mt19937 rng(11);
    for (int round = 0; round < 50; ++round) {
        MemFile g;
        g.data = Spec({}).Bytes();
        g.data.resize(g.data.size() - 16);
        for (int i = 0; i < 16 * 200; ++i)
            g.data.push_back((uint8_t)rng());
        LaserStimulateOut(g);
    }
}

namespace {

// A window that keeps the progress messages it receives.
class ProgressWindow : public CWnd {
public:
    std::vector<WPARAM> percents;
    int others = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETPROCESS) {
            EXPECT_EQ(lParam, 0);
            percents.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct ProgressRun {
    MemFile* file = nullptr;
    ULONG seconds = 0;
    std::vector<WPARAM> percents;
};

UINT RunWithMainWindow(LPVOID param) {
    auto* run = static_cast<ProgressRun*>(param);
    ProgressWindow w;
    EXPECT_TRUE(w.CreateEx(0, nullptr, "main", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    AfxGetThread()->m_pMainWnd = &w;
    run->seconds = LaserStimulateOut(*run->file);
    AfxGetThread()->m_pMainWnd = nullptr;
    run->percents = w.percents;
    w.DestroyWindow();
    return 0;
}

} // namespace

TEST(LaserStimulate, ProgressGoesToTheMainWindowOncePerPercentUpTo100) {
    // 300 records and a trailer record behind the end record: the percent climbs to 99 on the records and
    // the end brings it to 100. 299 moves of 50 ms.
    MemFile f;
    f.data = Spec(Repeat(Move(1, 0, 1, 0, 1), 299)).Bytes();
    f.data.insert(f.data.end(), 16, 0);
    ProgressRun run;
    run.file = &f;
    ASSERT_TRUE(RunOnOwnThread(RunWithMainWindow, &run));
    EXPECT_EQ(run.seconds, 14u);
    ASSERT_FALSE(run.percents.empty());
    for (size_t i = 1; i < run.percents.size(); ++i)
        EXPECT_LT(run.percents[i - 1], run.percents[i]);
    EXPECT_EQ(run.percents.front(), 1u);
    EXPECT_EQ(run.percents.back(), 100u);
    EXPECT_EQ(run.percents.size(), 100u);

    // Without a main window nothing is sent and the time is the same.
    EXPECT_EQ(LaserStimulateOut(f), 14u);
}

namespace {

// The time of a record pulse by pulse: the index of every pulse as the controller steps through the
// table, each pulse taking the period of that index or of the cap, whichever is slower.
uint64_t PulseByPulseMicros(const std::vector<uint32_t>& periods, const std::vector<uint32_t>& counts,
                            const tagNEWMOVELINE& r, int cap) {
    const int major = r.byAxis & 0x0F;
    const uint32_t count = major == 0 ? r.nX : major == 1 ? r.nY : r.nZ;
    std::vector<int> index;
    auto run = [&](int k, uint32_t n) {
        for (uint32_t i = 0; i < n && index.size() < count; ++i)
            index.push_back(k);
    };
    int k = r.nStartIndex;
    run(k, r.nStartPulses);
    if (k < r.nSpeedIndex) {
        for (++k; k < r.nSpeedIndex; ++k)
            run(k, counts[k]);
        run(k, r.nTargetPulses);
    }
    while (index.size() < count) {
        k = std::max(k - 1, 0);
        run(k, counts[k]);
    }
    uint64_t micros = 0;
    for (int i : index)
        micros += periods[std::min(i, cap)];
    return micros;
}

} // namespace

TEST(LaserStimulate, PlannedFileAgainstTheTimeFromItsOwnTables) {
    tagDEVICEPARA dev = TestUsbDevice(); // 100 pulses per millimetre
    tagSPEEDPARA cut = TestLaserSpeed();
    cut.dWorkSpeed = 60;
    tagSPEEDPARA sweep = cut;
    CDWordArray p1, p2;
    CWordArray c1, c2;
    CString name = "planned";
    MemFile f;
    ASSERT_EQ(LaserWriteStartOutFile(f, dev, cut, sweep, p1, c1, p2, c2, 0, CDRect(0, 0, 100, 100), 0, 0, 0,
                                     nullptr, name),
              16896u);

    // A square, a circle and jumps between them, planned against table 1.
    std::vector<C3DDPoint> pts = {{0, 0, 0},   {10, 10, 0}, {40, 10, 0}, {40, 40, 0},
                                  {10, 40, 0}, {10, 10, 0}, {60, 60, 0}};
    std::vector<uint16_t> flags = {0, 1, 1, 1, 1, 0};
    for (int i = 0; i <= 120; ++i) {
        const double a = 2 * M_PI * i / 120;
        pts.emplace_back(50 + 10 * std::cos(a), 60 + 10 * std::sin(a), 0);
        flags.push_back(2);
    }
    flags.back() = 0;
    pts.emplace_back(0, 0, 0);
    flags.push_back(0);
    std::vector<uint32_t> periods(p1.GetData(), p1.GetData() + p1.GetSize());
    std::vector<uint16_t> counts(c1.GetData(), c1.GetData() + c1.GetSize());
    motioncore::LaserPlanInput in;
    in.table = {periods.data(), counts.data(), (int)periods.size()};
    in.device = dev, in.speed = cut, in.rampPulseLimit = cut.nSweepRampPulses;
    std::vector<tagNEWMOVELINE> recs;
    ASSERT_TRUE(motioncore::CheckLaserPlanInput(in, pts, flags));
    ASSERT_GT(motioncore::PlanUsbLaserMoves(recs, pts, flags, in, nullptr), 120u);
    char check[16] = {};
    int highest = 0;
    motioncore::WriteMoveLines(f, recs.data(), (INT_PTR)recs.size());
    motioncore::FoldMoveLines(check, recs.data(), (INT_PTR)recs.size(), highest);
    CDRect rect(0, 0, 100, 100);
    LaserWriteEndOutFile(f, check, highest, 0, 0, 0, rect, 0);

    // The tables as the file holds them (whole microseconds) and the caps of words 80 and 81.
    std::vector<uint32_t> us, n;
    for (int i = 0; i < 2048 && f.Word(512 + 2 * i); ++i) {
        us.push_back(f.Word(512 + 2 * i));
        n.push_back(f.Word(512 + 4096 + 2 * i));
    }
    const int jumpCap = f.HeaderWord(80), workCap = f.HeaderWord(81);
    EXPECT_EQ(workCap, highest);
    uint64_t micros = 0;
    for (const auto& r : recs)
        micros += PulseByPulseMicros(us, n, r, (r.byAxis & 0x80) ? workCap : jumpCap);
    ASSERT_GT(micros, 2000000u);
    EXPECT_EQ(LaserStimulateOut(f), (ULONG)(micros / 1000000));
}

TEST(LaserStimulate, NetworkFileFromTheStartWriter) {
    // 100 pulses per millimetre; the ramp starts at 10 mm/s: 1000 microseconds per pulse at entry 0.
    tagNETDEVICEPARA dev = TestNetDevice();
    tagNETSPEEDPARA sp = TestNetSpeed();
    tagNETSWEEPACCPARA acc;
    std::memset(&acc, 0, sizeof acc);
    CDWordArray p1, p2;
    CWordArray c1, c2;
    CString name = "net";
    MemFile f;
    ASSERT_EQ(NetLaserWriteStartOutFile(f, dev, sp, sp, acc, p1, c1, p2, c2, 0, CDRect(0, 0, 1, 1), 0, 0, 0,
                                        nullptr, name),
              9216u);
    ASSERT_EQ(p1[0], 1000u);
    tagNEWMOVELINE rec{};
    rec.nX = 2500, rec.nStartPulses = 2500, rec.nTargetPulses = 2500; // 2.5 s at entry 0
    f.Write(&rec, sizeof rec);
    char check[16] = {};
    CDRect rect(0, 0, 1, 1);
    LaserWriteEndOutFile(f, check, 0, 0, 0, 0, rect, 0);
    EXPECT_EQ(LaserStimulateOut(f), 2u);
}
