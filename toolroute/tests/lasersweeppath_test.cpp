// The laser sweep path: the scan computation (plain and sloped), ranges, copies, the parameter block and
// the archive, the per-speed values and the acceleration length, the relief drawing, and the output walks
// (seen through the output's block seam) on a USB and a network device.
#include "../../beamrate/tests/memfile.h"
#include "devicetestkit.h"
#include "drawprobe.h"
#include "lasersweepprepara.h"
#include "lasersweeppath.h"
#include "machinesweeppath.h"
#include "pathtestkit.h"
#include "qdtesttmp.h"
#include "routertestkit.h"
#include "shareduibase.h"
#include "truetypering.h"

#include "winport/png.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using pathtest::Loaded;
using pathtest::Stored;

// Appends pts as one closed ring by repeating the first point at the end. pts[0] is read
// unconditionally, so the list must hold at least one point.
void Polygon(CRingArray& rings, std::vector<CDPoint> pts) {
    CDPointArray a;
    for (const CDPoint& p : pts)
        a.Add(p);
    a.Add(pts[0]);
    rings.AddNewRing(a);
}

// ---- Output seam ----

struct Event {
    // kind tells which of the other members mean something: blocks fill points and flags, record
    // events fill records. Flag k belongs to the move from point k to point k + 1, so the flag of
    // a block's last point starts no move.
    int kind, mode;
    std::vector<C3DDPoint> points;
    std::vector<WORD> flags;
    std::vector<tagSWEEPPARARECORD> records;
};
// The probe is a plain function pointer with no context argument, so what it sees has to go into a
// global. RunOutput clears it before a run, so it holds the events of the latest run until the
// next one starts.
std::vector<Event> g_events;
// Copies the arrays element by element, because the tests look at the events after the output has
// returned and cannot rely on the caller's arrays by then. Pushing at the end keeps the events in
// output order, which the tests index directly: event 0 is the approach, event 1 the start record.
void Probe(int kind, int mode, const CSweepPointArray& points, const CWordArray& flags,
           const tagSWEEPPARARECORD* records, int count) {
    Event e{kind, mode, {}, {}, {}};
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        e.points.push_back(points[i]);
    for (INT_PTR i = 0; i < flags.GetSize(); ++i)
        e.flags.push_back(flags[i]);
    for (int i = 0; i < count; ++i)
        e.records.push_back(records[i]);
    g_events.push_back(e);
}

// 100 pulses a millimetre on both devices.
tagDEVICEPARA UsbDevice() {
    return devicetest::LaserDevice();
}
// The network settings hold the device record as one member; the tests need just that part for the
// acceleration length and the output calls.
tagNETDEVICEPARA NetDevice() {
    return devicetest::NetSettings().devPara;
}

// A sweep whose acceleration table gives acc mm at 100 mm/s on either device.
struct SweepFixture {
    // Holds a path ready for output without running Calc: the scan points and the acceleration
    // table are put in directly, so expected coordinates follow from the arguments alone. groups
    // has one entry per scan segment, in document coordinates; an empty list gives a path with no
    // points.
    CLaserSweepPath path;
    explicit SweepFixture(bool net, int accMm, const std::vector<std::vector<CDPoint>>& groups) {
        path.Speed() = 100;
        path.MaxPower() = 50;
        path.m_fLineSpace = 0.1f;
        CDWordArray periods;
        CWordArray counts;
        // USB target period 1600, network 100; each count is 1 mm on both.
        periods.Add(net ? 200 : 4000);
        // Pulses at 100 a millimetre: accMm 2 becomes a count of 200, which comes back as 2 mm.
        // With accMm 0 the count is 0 and the sweep gets no run-in or run-out.
        counts.Add((WORD)(accMm * 100));
        // This entry proves that the summing stops at the target period. If its 500 pulses were
        // counted, the run-in would grow by 5 mm and the expected x values would no longer match.
        periods.Add(net ? 50 : 1000); // below the target: not counted
        counts.Add(500);
        path.SetSweepAcctable(periods, counts);
        CSweepPointArray pts;
        CWordArray cnt;
        for (const auto& g : groups) {
            for (const CDPoint& p : g) {
                // 127.5 is the power of 50 set above times 2.55, the same level a plain Calc
                // stores in z.
                C3DDPoint q(p.x, p.y, 127.5);
                pts.Add(q);
            }
            cnt.Add((WORD)g.size());
        }
        // The points of the groups lie one after another in one array, and the counts say where a
        // group ends, so the counts must add up to the number of points.
        path.CopyDataFromSrc(pts, cnt);
    }
};

// Runs one output variant with the seam on; returns the bytes written.
ULONGLONG RunOutput(CLaserSweepPath& p, bool net, bool slope, C3DDPoint& pos, char* check, int& maxIndex) {
    pathtest::ScratchFile scratch("sweep.bin");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    CDWordArray periods;
    CWordArray counts;
    // This is the table for ordinary moves that the output takes as an argument. It is separate
    // from the path's own sweep table set with SetSweepAcctable, which decides the run-in length.
    periods.Add(3000);
    counts.Add(10);
    CDRect job(0, 0, 200, 100);
    g_events.clear();
    SetSweepOutputProbe(&Probe);
    if (net) {
        tagNETDEVICEPARA dev = NetDevice();
        // The length is worked out on the same device record that the output gets. The target
        // period differs between the controllers (1600 on USB, 100 on the network), so a length
        // left from the other device need not fit.
        p.CalcAccLength(dev);
        tagNETSPEEDPARA speed{};
        if (slope)
            p.OutputNETSlop(file, pos, dev, speed, periods, counts, check, maxIndex, job);
        else
            p.OutputNETNoSlop(file, pos, dev, speed, periods, counts, check, maxIndex, job);
    } else {
        tagDEVICEPARA dev = UsbDevice();
        p.CalcAccLength(dev);
        tagSPEEDPARA speed{};
        if (slope)
            p.OutputUSBSlop(file, pos, dev, speed, periods, counts, check, maxIndex, job);
        else
            p.OutputUSBNoSlop(file, pos, dev, speed, periods, counts, check, maxIndex, job);
    }
    // The seam is global; taking the probe out here keeps outputs that run without this helper
    // from adding events to g_events.
    SetSweepOutputProbe(nullptr);
    return file.GetLength();
}

// Drops z, so walks can be compared by position alone; the levels are checked separately in the
// slope test.
std::vector<CDPoint> XY(const Event& e) {
    std::vector<CDPoint> out;
    for (const C3DDPoint& p : e.points)
        out.emplace_back(p.x, p.y);
    return out;
}
void ExpectPoints(const std::vector<CDPoint>& got, const std::vector<CDPoint>& want, const char* name) {
    // A failed ASSERT leaves this helper but not the calling test, so it protects the indexing
    // below and nothing in the caller.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << name << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << name << " point " << i;
    }
}

// The plain walk's blocks and records, as cases on both devices. Job height 100: document y 20 is
// device y 80.
struct PlainCase {
    const char* name;
    // Acceleration length in mm, handed to SweepFixture: run-in and run-out reach this far beyond
    // the ends of a line.
    int acc;
    float lead, lag; // ms at 100 mm/s: 10 ms is 1 mm
    std::vector<std::vector<CDPoint>> groups;
    // The events: blocks (kind 0 or 1) with their points and flags, records by code.
    struct Ev {
        // Kind 2 stands for a record event and uses code alone; kinds 0 and 1 use points and flags
        // and leave code at 0.
        int kind;
        std::vector<CDPoint> points;
        std::vector<WORD> flags;
        uint16_t code;
    };
    std::vector<Ev> events;
    // The tool position the walk must leave behind: the end of the last run-out, or the last
    // engraved point when there is no acceleration.
    CDPoint end;
};

// Lead and lag move the switching points inside a line. With both at 1 mm, a hole from x 20 to 30
// switches off at 20 + 1 = 21 and on again at 30 - 1 = 29. A hole from 20 to 21.5 is narrower than
// the 2 mm the two shifts need, so its edges stay at 20 and 21.5. The line's first edge stays at
// 10, while its end at 40 moves to 41.
TEST(LaserSweepOutput, PlainWalkOnBothDevices) {
    using E = PlainCase::Ev;
    // First case: the line runs from x 10 to 30 with 2 mm of acceleration, so the approach goes to
    // 10 - 2 = 8 and the run-out ends at 30 + 2 = 32. The sweep block repeats its start point, and
    // its flags 0, 0, 1, 0 leave just the move from 10 to 30 engraved. In the joined case the
    // second line starts at 35 and needs a run-in from 37, so the first run-out is carried on from
    // 32 to 37 before stepping to the next line.
    const std::vector<PlainCase> cases = {
        {"one segment",
         2,
         0,
         0,
         {{{10, 20}, {30, 20}}},
         {E{0, {{0, 0}, {8, 80}}, {0, 0}, 0}, E{2, {}, {}, SWEEP_REC_START},
          E{1, {{8, 80}, {8, 80}, {10, 80}, {30, 80}, {32, 80}}, {0, 0, 1, 0, 0}, 0},
          E{2, {}, {}, SWEEP_REC_END}},
         {32, 80}},
        {"hole wider than lead and lag",
         2,
         10,
         10,
         {{{10, 20}, {20, 20}}, {{30, 20}, {40, 20}}},
         {E{0, {{0, 0}, {8, 80}}, {0, 0}, 0}, E{2, {}, {}, SWEEP_REC_START},
          E{1, {{8, 80}, {8, 80}, {10, 80}, {21, 80}, {29, 80}, {41, 80}, {42, 80}}, {0, 0, 1, 0, 1, 0, 0}, 0},
          E{2, {}, {}, SWEEP_REC_END}},
         {42, 80}},
        {"hole narrower than lead and lag",
         2,
         10,
         10,
         {{{10, 20}, {20, 20}}, {{21.5, 20}, {40, 20}}},
         {E{0, {{0, 0}, {8, 80}}, {0, 0}, 0}, E{2, {}, {}, SWEEP_REC_START},
          E{1, {{8, 80}, {8, 80}, {10, 80}, {20, 80}, {21.5, 80}, {41, 80}, {42, 80}}, {0, 0, 1, 0, 1, 0, 0}, 0},
          E{2, {}, {}, SWEEP_REC_END}},
         {42, 80}},
        {"neighbouring lines join at the outer x",
         2,
         0,
         0,
         {{{10, 20}, {30, 20}}, {{35, 20.1}, {12, 20.1}}},
         {E{0, {{0, 0}, {8, 80}}, {0, 0}, 0}, E{2, {}, {}, SWEEP_REC_START},
          E{1,
            {{8, 80}, {8, 80}, {10, 80}, {30, 80}, {32, 80}, {37, 80}, {37, 79.9}, {35, 79.9}, {12, 79.9}, {10, 79.9}},
            {0, 0, 1, 0, 0, 0, 0, 1, 0, 0},
            0},
          E{2, {}, {}, SWEEP_REC_END}},
         {10, 79.9}},
        {"a far line jumps between sweeps",
         2,
         0,
         0,
         {{{10, 20}, {30, 20}}, {{10, 50}, {30, 50}}},
         {E{0, {{0, 0}, {8, 80}}, {0, 0}, 0}, E{2, {}, {}, SWEEP_REC_START},
          E{1, {{8, 80}, {8, 80}, {10, 80}, {30, 80}, {32, 80}}, {0, 0, 1, 0, 0}, 0}, E{2, {}, {}, SWEEP_REC_END},
          E{0, {{32, 80}, {32, 50}, {8, 50}}, {0, 0, 0}, 0}, E{2, {}, {}, SWEEP_REC_START},
          E{1, {{8, 50}, {8, 50}, {10, 50}, {30, 50}, {32, 50}}, {0, 0, 1, 0, 0}, 0},
          E{2, {}, {}, SWEEP_REC_END}},
         {32, 50}},
        {"no acceleration: no run-in, run-out or corner",
         0,
         0,
         0,
         {{{10, 20}, {30, 20}}, {{30, 20.1}, {10, 20.1}}},
         {E{0, {{0, 0}, {10, 80}}, {0, 0}, 0}, E{2, {}, {}, SWEEP_REC_START},
          E{1, {{10, 80}, {10, 80}, {30, 80}, {30, 79.9}, {10, 79.9}}, {0, 1, 0, 1, 0}, 0},
          E{2, {}, {}, SWEEP_REC_END}},
         {10, 79.9}},
    };
    for (bool net : {false, true})
        for (const PlainCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (net ? " (network)" : " (USB)"));
            // A new fixture for each case and device, so neither the acceleration length nor the
            // points of an earlier run can carry over.
            SweepFixture f(net, c.acc, c.groups);
            f.path.m_fLeadTime = c.lead;
            f.path.m_fLagTime = c.lag;
            C3DDPoint pos(0, 0, 0);
            char check[16] = {};
            int maxIndex = 0;
            RunOutput(f.path, net, false, pos, check, maxIndex);
            // Fatal on purpose: the loop below indexes g_events by the expected count and would
            // read past the end if events were missing.
            ASSERT_EQ(g_events.size(), c.events.size());
            for (size_t i = 0; i < c.events.size(); ++i) {
                const Event& e = g_events[i];
                const E& w = c.events[i];
                ASSERT_EQ(e.kind, w.kind) << i;
                if (w.kind == SWEEP_PROBE_RECORDS) {
                    ASSERT_EQ(e.records.size(), 1u);
                    EXPECT_EQ(e.records[0].wCode, w.code) << i;
                    // Records have no points or flags, so the block checks below do not apply to
                    // them.
                    continue;
                }
                EXPECT_EQ(e.mode, i == 0 ? 0 : 1) << i; // the first jump plans in mode 0, all else in 1
                ExpectPoints(XY(e), w.points, "block");
                // The block's last flag describes no move.
                ASSERT_EQ(e.flags.size(), w.flags.size());
                for (size_t k = 0; k + 1 < w.flags.size(); ++k)
                    EXPECT_EQ(e.flags[k], w.flags[k]) << "block " << i << " flag " << k;
            }
            // The next path of a job starts from this position, so it has to match the end of the
            // last block exactly and not the end of the last engraved line.
            EXPECT_NEAR(pos.x, c.end.x, 1e-9);
            EXPECT_NEAR(pos.y, c.end.y, 1e-9);
        }
}

// An empty path must return before it writes a record, reports an event or moves the tool: the
// position 5, 6 has to come back unchanged. The four combinations cover the plain and the slope
// variant on both controllers.
TEST(LaserSweepOutput, NoPointsWritesNothing) {
    for (bool net : {false, true})
        for (bool slope : {false, true}) {
            SweepFixture f(net, 2, {});
            C3DDPoint pos(5, 6, 0);
            char check[16] = {};
            int maxIndex = 0;
            EXPECT_EQ(RunOutput(f.path, net, slope, pos, check, maxIndex), 0u);
            EXPECT_TRUE(g_events.empty());
            EXPECT_EQ(pos.x, 5);
            EXPECT_EQ(pos.y, 6);
        }
}

// Gives each record word a value that shows its scaling: factor 1.5 is written in tenths as 15,
// and 10 and 0.5 become 1000 and 50 at 100 pulses a millimetre. Power 120 is limited to 100 before
// scaling, hence 255.
TEST(LaserSweepOutput, StartRecordWordsAndPrivateSpeedIndex) {
    for (bool net : {false, true}) {
        SweepFixture f(net, 2, {{{10, 20}, {30, 20}}});
        f.path.MaxPower() = 120;
        f.path.SetOutFactor(1.5f);
        f.path.SetModeGroup(3);
        f.path.m_fYSpeed = 10;    // 1000 pulses
        f.path.m_fBacklash = 0.5f; // 50 pulses
        C3DDPoint pos(0, 0, 0);
        char check[16] = {};
        int maxIndex = 0;
        RunOutput(f.path, net, false, pos, check, maxIndex);
        ASSERT_GE(g_events.size(), 2u);
        // Event 0 is the approach block, so the start record is event 1. at(0) throws if the event
        // carries no record, where [0] would be undefined.
        const tagSWEEPPARARECORD& r = g_events[1].records.at(0);
        EXPECT_EQ(r.wCode, SWEEP_REC_START);
        EXPECT_EQ(r.wPower, 255);
        EXPECT_EQ(f.path.MaxPower(), 120); // written as 100 %, kept as stored
        EXPECT_EQ(r.wTables, 0);
        EXPECT_EQ(r.wReserved, 0);
        EXPECT_EQ(r.wFactor, 15);
        EXPECT_EQ(r.wModeGroup, 3);
        EXPECT_EQ(r.wYSpeed, 1000);
        EXPECT_EQ(r.wBacklash, 50);
        // The end record carries the start record's words; the records leave the speed-index maximum
        // alone (word 6 is no table index).
        const tagSWEEPPARARECORD& e = g_events.back().records.at(0);
        EXPECT_EQ(e.wCode, SWEEP_REC_END);
        // 14 bytes are the seven words from wPower on, that is, the whole record but its code.
        EXPECT_EQ(0, std::memcmp(&e.wPower, &r.wPower, 14));
        // The Y speed word is 1000 here. If the output took it for a speed-table index, the
        // maximum would reach 1000 and this would fail.
        EXPECT_LT(maxIndex, 1000);
    }
}

// ---- Acceleration length and per-speed values ----

TEST(LaserSweepPath, AccelerationLength) {
    CLaserSweepPath p;
    // Before any calculation a new path reports a length of 20 mm.
    EXPECT_DOUBLE_EQ(p.GetCurrAccLength(), 20.0);
    p.Speed() = 100;
    CDWordArray periods;
    CWordArray counts;
    // 200 lies above the network target of 100 at this speed, so the entry counts: 1270 pulses at
    // 100 a millimetre are 12.7 mm.
    periods.Add(200);
    counts.Add(1270);
    p.SetSweepAcctable(periods, counts);
    tagNETDEVICEPARA net = NetDevice();
    // By default the network variant cuts the result to whole millimetres, 12.7 to 12; with false
    // it returns the fraction. Both calls use the same table, so the difference comes from that
    // argument.
    EXPECT_DOUBLE_EQ(p.CalcAccLength(net), 12.0);
    EXPECT_NEAR(p.CalcAccLength(net, false), 12.7, 1e-6);
    // The current length is what the latest calculation left, here the uncut value.
    EXPECT_NEAR(p.GetCurrAccLength(), 12.7, 1e-6);
    // A device record without pulses, lead or subdivision, or no speed: no acceleration length.
    tagNETDEVICEPARA noPulses = net;
    // A copy with one field zeroed, so the result of exactly 0 can be put down to that field.
    noPulses.axis[0].wPulses = 0;
    EXPECT_EQ(p.CalcAccLength(noPulses), 0.0);
    tagNETDEVICEPARA noLead = net;
    noLead.axis[0].nLead = 0;
    EXPECT_EQ(p.CalcAccLength(noLead), 0.0);
    tagDEVICEPARA usb = UsbDevice();
    // The USB target is 1600, so the entry is raised to 4000 to count there; 250 pulses give 2.5
    // mm, which this variant returns with its fraction. The changed arrays take effect through the
    // next SetSweepAcctable call.
    periods[0] = 4000;
    counts[0] = 250;
    p.SetSweepAcctable(periods, counts);
    EXPECT_NEAR(p.CalcAccLength(usb), 2.5, 1e-9);
    tagDEVICEPARA noSub = usb;
    noSub.axis[0].nSubdivide = 0;
    EXPECT_EQ(p.CalcAccLength(noSub), 0.0);
    // Speed 0 gives no target period to measure the table against; both variants answer with a
    // length of 0.
    p.Speed() = 0;
    EXPECT_EQ(p.CalcAccLength(usb), 0.0);
    EXPECT_EQ(p.CalcAccLength(net), 0.0);
}

// Gives a test its own empty program folder, so parameter files are looked up there and those of
// an installation can't change the result.
class SweepFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("toolroute-sweep-XXXXXX");
        // mkdtemp writes the chosen name over the X characters in place, so it needs the string's
        // own writable buffer. m_folder is taken after that, when tmpl holds the real name.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        winport::SetProgramFolder(m_folder.c_str());
    }
    void TearDown() override {
        // The program folder is set back before the directory goes, so later tests don't look up
        // files in a folder that no longer exists.
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    std::string m_folder;
};

// The file is a 32-bit count followed by 20-byte levels in rising speed order. A speed takes the
// first level that is not below it: 150 takes the 200 level and 100 takes the 100 level. 350 is
// above them all and takes the last.
TEST_F(SweepFolder, LoadDefaultSetTakesTheFirstLevelReachingTheSpeed) {
    CString name(LASER_SWEEP_PREPARA_FILE);
    // Replaces the bare file name with its path in the program folder. The test must write to the
    // same place that LoadDefaultSet reads from.
    GetDlgParaFileName(name);
    {
        const int32_t n = 3;
        const tagLASERSWEEPPARASET sets[3] = {{100, 1, 0.1f, 1, 2}, {200, 2, 0.2f, 3, 4}, {300, 3, 0.3f, 5, 6}};
        std::ofstream out(winport::NativePath(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&n), 4);
        out.write(reinterpret_cast<const char*>(sets), sizeof sets);
    }
    // ySpeed also identifies the level, because the other values follow from it: level 2 holds a
    // backlash of 0.2, a lead of 3 and a lag of 4, which are 2 / 10, 2 * 2 - 1 and 2 * 2.
    const struct {
        float speed, ySpeed;
    } cases[] = {{150, 2}, {350, 3}, {100, 1}};
    for (const auto& c : cases) {
        CLaserSweepPath p;
        p.Speed() = c.speed;
        p.LoadDefaultSet();
        EXPECT_EQ(p.m_fYSpeed, c.ySpeed) << c.speed;
        EXPECT_FLOAT_EQ(p.m_fBacklash, c.ySpeed / 10) << c.speed;
        EXPECT_EQ(p.m_fLeadTime, 2 * c.ySpeed - 1) << c.speed;
        EXPECT_EQ(p.m_fLagTime, 2 * c.ySpeed) << c.speed;
    }
    // A file cut short keeps what was read before the break.
    std::filesystem::resize_file(winport::NativePath(name), 4 + 20 + 10);
    CLaserSweepPath p;
    p.Speed() = 350;
    // The file now ends in the middle of its second level although its count still says 3. Speed
    // 350 would normally take the third level; with one whole level read it takes that one. The 9
    // would show if nothing had been loaded.
    p.m_fYSpeed = 9;
    p.LoadDefaultSet();
    EXPECT_EQ(p.m_fYSpeed, 1);
}

// With a table of zeros, backlash and lead time become 0 and the Y speed falls back to 2, while
// the lag time keeps its old value of 4.
TEST(LaserSweepPath, SetSweepAccParaWithEveryLevelEmpty) {
    CLaserSweepPath p;
    p.Speed() = 100;
    p.m_fBacklash = 1, p.m_fYSpeed = 5, p.m_fLeadTime = 3, p.m_fLagTime = 4;
    tagNETSWEEPACCPARA t{};
    p.SetSweepAccPara(t);
    EXPECT_EQ(p.m_fBacklash, 0);
    EXPECT_EQ(p.m_fYSpeed, 2);
    EXPECT_EQ(p.m_fLeadTime, 0);
    EXPECT_EQ(p.m_fLagTime, 4);
    // Speed 100 passes the 50 level and takes the 150 level, entry 1. Backlash and the two laser
    // times are stored in hundredths, so 25, 150 and 250 become 0.25, 1.5 and 2.5; the Y speed of
    // 7 is taken as it is.
    t.nSpeed[0] = 50, t.nSpeed[1] = 150;
    t.nBacklash[1] = 25, t.nYSpeed[1] = 7, t.nLaserOn[1] = 150, t.nLaserOff[1] = 250;
    p.SetSweepAccPara(t);
    EXPECT_EQ(p.m_fBacklash, 0.25f);
    EXPECT_EQ(p.m_fYSpeed, 7);
    EXPECT_EQ(p.m_fLeadTime, 1.5f);
    EXPECT_EQ(p.m_fLagTime, 2.5f);
}

// ---- Scan computation ----

TEST(LaserSweepPath, PlainCalcLevelsRangesAndTheRingsLeftAlone) {
    CRingArray rings;
    Polygon(rings, {{10, 10}, {40, 10}, {40, 30}, {10, 30}});
    // The inner ring runs in the opposite direction to the outer one and forms a hole from x 20 to
    // 30 and y 15 to 25.
    Polygon(rings, {{20, 15}, {20, 25}, {30, 25}, {30, 15}});
    // Rectangle and points are saved before Calc, because Calc gets the caller's rings by
    // reference and must not leave them turned, moved or reordered.
    const CDRect before = rings.GetOutRect();
    CFigureArray firstBefore;
    rings.GetRing(firstBefore, 0);
    CLaserSweepPath p(4, 2);
    p.MaxPower() = 60;
    p.m_fLineSpace = 1;
    p.Calc(4, rings);
    EXPECT_EQ(p.GetSrcEleID(), 4);
    // Unchanged rings.
    const CDRect after = rings.GetOutRect();
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    CFigureArray firstAfter;
    rings.GetRing(firstAfter, 0);
    ASSERT_EQ(firstAfter.GetSizes(), firstBefore.GetSizes());
    for (int i = 0; i < firstAfter.GetSizes(); ++i)
        EXPECT_TRUE(CDPoint(firstAfter[i].pt[0]) == CDPoint(firstBefore[i].pt[0]));

    // References to the path's own arrays, not copies: a later change to p, such as MoveEle, shows
    // through them.
    CSweepPointArray& pts = p.GetScanPoints();
    CWordArray& counts = p.GetGroupCounts();
    ASSERT_GT(counts.GetSize(), 0);
    INT_PTR total = 0;
    for (INT_PTR i = 0; i < counts.GetSize(); ++i) {
        // A plain line has no points between its ends, so a group is one engraved segment. A scan
        // line that crosses the hole is split into separate groups.
        EXPECT_EQ(counts[i], 2);
        total += counts[i];
    }
    EXPECT_EQ(total, pts.GetSize());
    int holeCrossings = 0;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        // A plain sweep stores one level throughout: the power in percent times 2.55, so 60 gives
        // 153.
        EXPECT_DOUBLE_EQ(pts[i].z, 60 * 2.55);
        EXPECT_GE(pts[i].y, 10 - 1e-9);
        EXPECT_LE(pts[i].y, 30 + 1e-9);
        // Adds 1 for a point on either side of the hole. Without such points the lines would have
        // run straight across it.
        holeCrossings += std::fabs(pts[i].x - 20) < 1e-6 || std::fabs(pts[i].x - 30) < 1e-6;
    }
    EXPECT_GT(holeCrossings, 0); // lines across the hole stop at it
    double z1 = 0, z2 = 0;
    const CDRect range = p.GetOutRange(z1, z2);
    EXPECT_NEAR(range.left, 10, 1e-6);
    EXPECT_NEAR(range.right, 40, 1e-6);
    EXPECT_DOUBLE_EQ(z1, 153);
    // The range grows sideways by the given run-in length, 5 mm, and keeps its top, since
    // acceleration happens along the line.
    const CDRect move = p.GetMoveRange(5);
    EXPECT_DOUBLE_EQ(move.left, range.left - 5);
    EXPECT_DOUBLE_EQ(move.top, range.top);

    p.MoveEle(1, 2);
    // The left edge moves from 10 to 11, the x part of the shift.
    EXPECT_NEAR(p.GetOutRange(z1, z2).left, 11, 1e-6);

    // Recalculating with the same rings gives the same points.
    CLaserSweepPath q(4, 2);
    q.MaxPower() = 60;
    q.m_fLineSpace = 1;
    q.Calc(4, rings);
    EXPECT_EQ(q.GetScanPoints().GetSize(), pts.GetSize());

    EXPECT_EQ(p.GetMaxPowerOut(), 153);
    p.MaxPower() = 99;
    // 99 * 2.55 is 252.45, returned as the whole number 252.
    EXPECT_EQ(p.GetMaxPowerOut(), 252);
    int unit = 0;
    p.Speed() = 250;
    EXPECT_EQ(p.GetMaxSpeed(unit), 250);
    EXPECT_EQ(unit, 2);

    // A path without points must return zeros and not the start values of a minimum and maximum
    // search.
    CLaserSweepPath empty;
    const CDRect none = empty.GetOutRange(z1, z2);
    EXPECT_EQ(none.left, 0);
    EXPECT_EQ(none.right, 0);
    EXPECT_EQ(z1, 0);
    EXPECT_EQ(z2, 0);
}

// An "L": the slope relief runs from 0 on the outline to the slope width inside.
void LetterL(CRingArray& rings) {
    // Both strokes are 8 mm wide, so a 2 mm slope from either side leaves a strip at full depth
    // between them.
    Polygon(rings, {{0, 0}, {8, 0}, {8, 22}, {20, 22}, {20, 30}, {0, 30}});
}

// In a slope sweep z is a depth in mm, from 0 on the outline to the slope width, and not yet a
// laser level. The lines therefore carry points between their ends wherever the relief changes,
// and a group can hold more than two points.
TEST(LaserSweepPath, SlopeCalcOfALetterGivesLevelsFromZeroToFull) {
    CRingArray rings;
    LetterL(rings);
    CLaserSweepPath p(1, 0);
    p.m_bSlope = 1;
    p.m_fSlopeWidth = -2; // its magnitude counts
    p.m_fLineSpace = 0.25f;
    p.m_nLineMode = 1;
    p.Calc(1, rings);
    CSweepPointArray& pts = p.GetScanPoints();
    CWordArray& counts = p.GetGroupCounts();
    // The letter is 30 mm high and the lines are 0.25 mm apart, which makes about 120 lines; 50 is
    // a loose lower limit that keeps the loops below from passing on next to nothing.
    ASSERT_GT(counts.GetSize(), 50);
    INT_PTR total = 0;
    for (INT_PTR i = 0; i < counts.GetSize(); ++i)
        total += counts[i];
    EXPECT_EQ(total, pts.GetSize());
    double zMax = 0;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        EXPECT_GE(pts[i].z, -1e-9);
        EXPECT_LE(pts[i].z, 2 + 1e-6);
        zMax = std::max(zMax, pts[i].z);
        EXPECT_GE(pts[i].x, -1e-9);
        EXPECT_LE(pts[i].x, 20 + 1e-9);
    }
    EXPECT_NEAR(zMax, 2, 1e-6);
    // Every line is deeper than the outline somewhere between its ends.
    INT_PTR at = 0;
    // at is the index of the group's first point. The loop step adds the size of the finished
    // group before g moves on; in the other order the wrong size would be added.
    for (INT_PTR g = 0; g < counts.GetSize(); at += counts[g], ++g) {
        double deepest = 0;
        for (INT_PTR k = at; k < at + counts[g]; ++k)
            deepest = std::max(deepest, pts[k].z);
        EXPECT_GT(deepest, 0.1) << "line at y " << pts[at].y;
    }
    // Every line starts and ends on the outline.
    EXPECT_EQ(pts[0].z, 0);
    EXPECT_EQ(pts[counts[0] - 1].z, 0);

    // The output sends the levels 0 to 255 along the lines, between a slope start with its power table
    // and a slope end.
    CDWordArray periods;
    CWordArray accCounts;
    // 4000 is above the target period of both controllers, so one table gives 1 mm of acceleration
    // on either of them.
    periods.Add(4000);
    accCounts.Add(100);
    p.SetSweepAcctable(periods, accCounts);
    p.Speed() = 100;
    p.MaxPower() = 30;
    p.SlopePower1() = 140;
    for (bool net : {false, true}) {
        C3DDPoint pos(0, 0, 0);
        char check[16] = {};
        int maxIndex = 0;
        RunOutput(p, net, true, pos, check, maxIndex);
        ASSERT_GE(g_events.size(), 4u);
        // Unlike the plain walk, whose first jump plans in mode 0, the slope walk already uses
        // mode 1 for its approach.
        EXPECT_EQ(g_events[0].kind, SWEEP_PROBE_JOB_BLOCK);
        EXPECT_EQ(g_events[0].mode, 1);
        // The start record is followed by 16 table records, as its wTables word says, and they
        // reach the output as one event of 17.
        ASSERT_EQ(g_events[1].records.size(), 17u);
        EXPECT_EQ(g_events[1].records[0].wCode, SWEEP_REC_SLOPE_START);
        EXPECT_EQ(g_events[1].records[0].wTables, 16);
        const tagSWEEPPARARECORD& end = g_events.back().records.at(0);
        EXPECT_EQ(end.wCode, SWEEP_REC_SLOPE_END);
        // The end record repeats the words of the last table record, index 16, and not those of
        // the start record as a plain sweep does.
        EXPECT_EQ(0, std::memcmp(&end.wPower, &g_events[1].records[16].wPower, 14));
        double levelMax = 0, levelMin = 1e9;
        for (const Event& e : g_events) {
            // The job blocks just carry the tool to the sweep, so their z values say nothing about
            // the relief.
            if (e.kind != SWEEP_PROBE_SWEEP_BLOCK)
                continue;
            for (size_t k = 0; k < e.points.size(); ++k) {
                levelMax = std::max(levelMax, e.points[k].z);
                levelMin = std::min(levelMin, e.points[k].z);
                // Moves between two points of no level are not engraved.
                if (k + 1 < e.points.size() && e.points[k].z < 1e-5 && e.points[k + 1].z < 1e-5) {
                    EXPECT_EQ(e.flags[k], 0);
                }
            }
        }
        // The output scales the relief so that its greatest depth, 2 mm here, becomes level 255.
        EXPECT_NEAR(levelMax, 255, 1e-6);
        EXPECT_EQ(levelMin, 0);
    }
    // The first slope power is written limited to 100, raising the maximum power (levels up to 255 above);
    // the path keeps its stored powers: a job leaves the drawing's bytes as they were.
    EXPECT_EQ(p.SlopePower1(), 140);
    EXPECT_EQ(p.MaxPower(), 30);
}

// ---- Drawn shapes through every fill ----

// A word of an installed font, its height in mm.
void Word(CRingArray& rings, const char* text, double height) {
    // Builds the outline ten times as large and then shrinks it, because CreateFont takes whole
    // units: 20 mm becomes a height of 200, so the outline keeps a resolution of 0.1 mm and
    // better.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreateFont((int)(height * 10), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    CFont* old = dc.SelectObject(&font);
    std::vector<unsigned char> bytes(text, text + std::strlen(text));
    CRingArray word;
    const int ok = GetTTFTextBorder(word, &dc, POINT{0, 0}, bytes.data(), (int)bytes.size());
    // The font must be out of the device context before its destructor deletes it, as GDI
    // requires. It is also done before the ASSERT below, which may leave the function early.
    dc.SelectObject(old);
    ASSERT_TRUE(ok && word.GetRingNumbers() > 0) << "no outline of \"" << text << "\" from DejaVu Sans";
    word.Stretch(CDPoint(0, 0), 0.1, 0.1);
    // Measured after the stretch, so that the shift puts the left and top edges of the finished
    // word at 10, 10 whatever margins the font has.
    const CDRect r = word.GetOutRect();
    word.MoveGraph(10 - r.left, 10 - r.top, 0);
    rings.Add(word);
}

// Drawn shapes as the drawing tools leave them (circles and ellipses as ellipse figures) through every
// fill built on the hatch: the laser sweep in both line modes and at an angle, the sloped sweep and the
// router sweep without shrinking.
// The sweeps of a thread write their points through one kept array: a sweep gives the same points and
// counts, bit for bit, whatever sweeps came before it (larger, smaller, none, another line mode), and a
// sweep with nothing to fill gives no points.
TEST(LaserSweepPath, SweepsOneAfterAnotherGiveTheirOwnPoints) {
    // The jobs differ in size, spacing and line mode so that leftovers of one show in the next.
    // The flat line has no area and stands for the sweep that finds nothing.
    struct Job {
        const char* name;
        std::function<void(CRingArray&)> build;
        float spacing;
        int mode;
    } jobs[] = {
        {"word fine", [](CRingArray& r) { Word(r, "Sk", 20); }, 0.05f, 1},
        {"square", [](CRingArray& r) { Polygon(r, {{0, 0}, {4, 0}, {4, 3}, {0, 3}}); }, 1.0f, 0},
        {"flat line", [](CRingArray& r) { Polygon(r, {{0, 5}, {9, 5}}); }, 0.5f, 1},
        {"washer zigzag",
         [](CRingArray& r) {
             r.AddEllipse(CDPoint(40, 40), 10, 10, 0);
             r.AddEllipse(CDPoint(40, 40), 4, 4, 0);
         },
         0.2f, 2},
        {"word coarse", [](CRingArray& r) { Word(r, "Sk", 20); }, 0.5f, 0},
    };
    struct Result {
        std::vector<C3DDPoint> points;
        std::vector<WORD> counts;
    };
    // Makes new rings and a new path for each call, so the thread's kept array is what consecutive
    // sweeps have in common. Points and counts are copied out before the path goes.
    auto sweep = [](const Job& job) {
        CRingArray rings;
        job.build(rings);
        CLaserSweepPath p(1, 0);
        p.MaxPower() = 70;
        p.m_fLineSpace = job.spacing;
        p.m_nLineMode = job.mode;
        p.Calc(1, rings);
        Result r;
        for (INT_PTR i = 0; i < p.GetScanPoints().GetSize(); ++i)
            r.points.push_back(p.GetScanPoints()[i]);
        for (INT_PTR i = 0; i < p.GetGroupCounts().GetSize(); ++i)
            r.counts.push_back(p.GetGroupCounts()[i]);
        return r;
    };
    std::vector<Result> first;
    for (const Job& job : jobs)
        first.push_back(sweep(job));
    // Same word at 0.05 and 0.5 mm: the fine one has about ten times as many lines. Asking for
    // more than five times leaves room for the different line modes.
    EXPECT_GT(first[0].points.size(), 5 * first[4].points.size());
    EXPECT_TRUE(first[2].points.empty());
    EXPECT_TRUE(first[2].counts.empty());
    // The first pass ran the jobs in rising order. This one repeats the last job, goes backwards
    // and then mixes, so the empty job follows the washer and the fine word, and the large word
    // follows both the small square and the empty job.
    for (int order : {4, 3, 2, 1, 0, 2, 0, 1}) {
        SCOPED_TRACE(jobs[order].name);
        const Result again = sweep(jobs[order]);
        ASSERT_EQ(again.points.size(), first[(size_t)order].points.size());
        // An empty vector may return a null data pointer, which memcmp must not be given even for
        // a length of 0.
        if (!again.points.empty()) {
            EXPECT_EQ(std::memcmp(again.points.data(), first[(size_t)order].points.data(),
                                  again.points.size() * sizeof(C3DDPoint)),
                      0);
        }
        EXPECT_EQ(again.counts, first[(size_t)order].counts);
    }
}

// Checks a fill by its area: the engraved length times the line spacing must come close to the
// area of the shape. The 30 by 20 frame gets about 80 lines of 30 mm, 2400 mm, and 2400 * 0.25 is
// 600. Circles and ellipses are kept as figures and not as polygons, so the hatch has to cut real
// curves.
TEST(LaserSweepPath, DrawnShapesAreSweptByEveryFill) {
    struct Shape {
        const char* name;
        std::function<void(CRingArray&)> build;
        // The washer's value is the difference of its circles, pi * (100 - 16), so a fill that
        // ignored the hole would fail.
        double area; // 0: not known here
    } shapes[] = {
        {"circle", [](CRingArray& r) { r.AddEllipse(CDPoint(150, 70), 10, 10, 0); }, 3.14159265 * 100},
        {"washer",
         [](CRingArray& r) {
             r.AddEllipse(CDPoint(40, 40), 10, 10, 0);
             r.AddEllipse(CDPoint(40, 40), 4, 4, 0);
         },
         3.14159265 * 84},
        {"ellipse", [](CRingArray& r) { r.AddEllipse(CDPoint(60, 30), 12, 5, 0.5); }, 3.14159265 * 60},
        {"word", [](CRingArray& r) { Word(r, "Sk", 20); }, 0},
        {"frame", [](CRingArray& r) { r.AddRectangle(CDPoint(5, 5), CDPoint(35, 25), 0); }, 600},
    };
    const double spacing = 0.25;
    for (const Shape& shape : shapes) {
        // Built once per shape and used by every fill below, so a fill that changed the rings
        // would disturb the ones after it.
        CRingArray rings;
        shape.build(rings);
        ASSERT_GT(rings.GetRingNumbers(), 0) << shape.name;
        const CDRect box = rings.GetOutRect();
        for (int mode : {0, 1})
            for (float angle : {0.0f, 30.0f}) {
                SCOPED_TRACE(std::string(shape.name) + " line mode " + std::to_string(mode) + " at " +
                             std::to_string(angle));
                CLaserSweepPath p(1, 0);
                p.m_fLineSpace = (float)spacing;
                p.m_nLineMode = mode;
                p.m_fSweepAngle = angle;
                p.Calc(1, rings);
                CSweepPointArray& pts = p.GetScanPoints();
                CWordArray& counts = p.GetGroupCounts();
                ASSERT_GT(counts.GetSize(), 0);
                double length = 0;
                INT_PTR at = 0;
                for (INT_PTR g = 0; g < counts.GetSize(); at += counts[g], ++g) {
                    ASSERT_EQ(counts[g], 2);
                    const C3DDPoint& a = pts[at];
                    const C3DDPoint& b = pts[at + 1];
                    length += std::hypot(b.x - a.x, b.y - a.y);
                    // Inside, or along a side that a scan line meets.
                    CDPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
                    // The distance call needs a variable to put the ring number in; the test does
                    // not use the value.
                    int ring;
                    // 1 means strictly inside. A scan line that runs along a straight side has its
                    // midpoint on the outline, so such segments are accepted when they lie within
                    // 1e-6 of it.
                    if (rings.IsPointInIt(mid) != 1) {
                        EXPECT_LT(rings.GetMinGraphPtDist(mid, ring), 1e-6) << mid.x << "," << mid.y;
                    }
                }
                if (shape.area > 0) {
                    // Lines at a fixed spacing meet a curved or slanted edge in steps, so the sum
                    // is not exact; 3 % allows for that.
                    EXPECT_NEAR(length * spacing, shape.area, 0.03 * shape.area);
                }
            }
        {
            SCOPED_TRACE(std::string(shape.name) + " sloped");
            CLaserSweepPath p(1, 0);
            p.m_bSlope = 1;
            p.m_fSlopeWidth = 1;
            p.m_fLineSpace = (float)spacing;
            p.Calc(1, rings);
            CSweepPointArray& pts = p.GetScanPoints();
            ASSERT_GT(pts.GetSize(), 0);
            double deepest = 0;
            for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
                deepest = std::max(deepest, pts[i].z);
                EXPECT_TRUE(pts[i].x > box.left - 1e-6 && pts[i].x < box.right + 1e-6);
            }
            // The deepest point must reach the full slope width of 1 mm, which needs a place in
            // the shape at least 1 mm away from the outline. These shapes all have one.
            EXPECT_NEAR(deepest, 1, 1e-6);
        }
        {
            SCOPED_TRACE(std::string(shape.name) + " router sweep");
            pathtest::Keyed<CMachineSweepPath> router(1, 0);
            router.GetToolPara() = pathtest::FlatTool(0);
            router.Depth() = 1;
            router.m_fLineSpace = (float)spacing;
            router.Calc(1, rings);
            C3DPointArray& pts = router.GetPoints();
            ASSERT_GT(pts.GetSize(), 0);
            double length = 0;
            INT_PTR at = 0;
            CWordArray& counts = router.GetCounts();
            for (INT_PTR g = 0; g < counts.GetSize(); at += counts[g], ++g)
                for (INT_PTR k = at; k + 1 < at + counts[g]; ++k)
                    length += std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
            if (shape.area > 0) {
                // A lower limit alone, because the sum can also contain joining moves between
                // neighbouring lines, which add length without adding area.
                EXPECT_GT(length * spacing, 0.95 * shape.area);
            }
        }
    }
}

// The sloped relief of a word, where inner corners and curves make the bevel anything but a plane: along
// every scan line the relief equals min(distance to the outline, slope width), at the points written and
// between them.
TEST(LaserSweepPath, SlopeReliefOfAWordFollowsTheDistanceToItsOutline) {
    CRingArray rings;
    Word(rings, "Sk", 20);
    const double width = 1.0, spacing = 0.2;
    CLaserSweepPath p(1, 0);
    p.m_bSlope = 1;
    p.m_fSlopeWidth = (float)width;
    p.m_fLineSpace = (float)spacing;
    p.m_nLineMode = 1;
    p.Calc(1, rings);
    CSweepPointArray& pts = p.GetScanPoints();
    CWordArray& counts = p.GetGroupCounts();
    ASSERT_GT(counts.GetSize(), 50);
    // The expected depth: the distance to the nearest outline, capped at the slope width. It is
    // measured on the rings themselves and does not depend on the points that Calc chose.
    auto relief = [&](double x, double y) {
        CDPoint q(x, y);
        int ring;
        return std::min(rings.GetMinGraphPtDist(q, ring), width);
    };
    int samples = 0, off = 0;
    double worst = 0;
    INT_PTR at = 0;
    for (INT_PTR g = 0; g < counts.GetSize(); at += counts[g], ++g)
        for (INT_PTR k = at; k + 1 < at + counts[g]; ++k) {
            const C3DDPoint& a = pts[k];
            const C3DDPoint& b = pts[k + 1];
            // Every move inside the word: its ends and points between them, each 0.1 mm or less apart.
            const int parts = std::max(1, (int)std::ceil(std::fabs(b.x - a.x) / 0.1));
            const CDPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
            // Skips moves that cross a hole or a gap, and moves along the outline, where the
            // midpoint does not count as inside.
            if (rings.IsPointInIt(mid) != 1)
                continue;
            for (int i = 0; i <= parts; ++i) {
                const double t = (double)i / parts;
                // The machine goes straight from point to point, so the level between them is
                // interpolated. A point missing at a bend of the relief shows up here even though
                // both ends are right.
                const double x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
                const double miss = std::fabs(z - relief(x, a.y));
                worst = std::max(worst, miss);
                // Adds 1 for a sample more than 0.05 mm off.
                off += miss > 0.05;
                ++samples;
            }
        }
    // Makes sure the walk above compared something: with no samples, off would be 0 as well.
    EXPECT_GT(samples, 1000);
    EXPECT_EQ(off, 0) << "of " << samples << " samples; worst " << worst;
    EXPECT_LT(worst, spacing);
}

// ---- Copies, parameter block and archive ----

void Configure(CLaserSweepPath& p) {
    p.SetLayerID(3);
    p.m_fSweepAngle = 0;
    p.m_fLineSpace = 0.1f;
    p.m_nSweepOption = 2;
    p.MaxPower() = 70;
    p.m_fLeadTime = 1.5f;
    p.Speed() = 300;
    p.m_nLineMode = 1;
    p.m_fAccLength = 7;
    p.m_fLagTime = 2.5f;
    p.m_bSlope = 1;
    p.m_fSlopeWidth = 3;
    p.PowerCurve().nLevel[5] = 77;
    p.SlopePower1() = 80;
    p.SetSlopePower2(20);
    p.m_fBacklash = 0.3f;
    p.SetModeGroup(4);
    p.ModeInfo().szName[0] = 'M';
    p.ModeInfo().nLeadInStyle = 5; // beyond the older record form
    p.SetOutFactor(1.25f);
    // Not part of the parameter block: CreateNew copies the block and still returns a path with a
    // Y speed of 0.
    p.m_fYSpeed = 9;
}

void ExpectSameParameters(CLaserSweepPath& a, CLaserSweepPath& b) {
    // The blocks are not initialised here, so the byte comparison relies on GetParaBlock filling
    // the whole structure.
    tagLASERSWEEPPARA x, y;
    a.GetParaBlock(x);
    b.GetParaBlock(y);
    EXPECT_EQ(0, std::memcmp(&x, &y, sizeof x));
}

// CreateNew passes on the parameters but no scan points, source element or Y speed; CopyDataToDst
// adds the points afterwards. The design file is then read in three versions, the older two cut
// from the bytes of the current one.
TEST(LaserSweepPath, CreateNewCopyAndParameterBlock) {
    CLaserSweepPath p(6, 8);
    Configure(p);
    CSweepPointArray pts;
    CWordArray counts;
    C3DDPoint a(1, 2, 3), b(4, 5, 6);
    pts.Add(a);
    pts.Add(b);
    counts.Add(2);
    p.CopyDataFromSrc(pts, counts);

    // CreateNew hands the new path to the caller; the unique_ptr deletes it even when an ASSERT
    // below ends the test early.
    std::unique_ptr<CBasePath> made(p.CreateNew());
    auto* n = dynamic_cast<CLaserSweepPath*>(made.get());
    ASSERT_NE(n, nullptr);
    ExpectSameParameters(p, *n);
    EXPECT_EQ(n->GetScanPoints().GetSize(), 0);
    EXPECT_EQ(n->GetSrcEleID(), 0);
    EXPECT_EQ(n->m_fYSpeed, 0);
    p.CopyDataToDst(n);
    ASSERT_EQ(n->GetScanPoints().GetSize(), 2);
    EXPECT_EQ(n->GetScanPoints()[1].z, 6);
    EXPECT_EQ(n->GetGroupCounts()[0], 2);

    // Version 105: 348 bytes, read back whole.
    pathtest::ScratchFile scratch("sweep.cfg");
    {
        CFile f(scratch.Path(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(p.SaveDesignToFile(f, 100), 1);
    }
    const std::vector<unsigned char> bytes = scratch.Bytes();
    // The layout the slices below depend on: 196 bytes through the backlash, 4 for the mode group,
    // 144 for the mode record and 4 for the output factor, 348 together.
    ASSERT_EQ(bytes.size(), 348u);
    int32_t version = 0;
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, 105);
    CLaserSweepPath back;
    {
        CFile f(scratch.Path(), CFile::modeRead);
        EXPECT_EQ(back.ReadDesignToFile(f, 100), 1);
    }
    ExpectSameParameters(p, back);

    // Version 100: the fields through the backlash, then nothing.
    std::vector<unsigned char> old(bytes.begin(), bytes.begin() + 196);
    version = 100;
    // The version is the first four bytes. Without the new number the reader would expect the full
    // length and run out of data.
    std::memcpy(old.data(), &version, 4);
    scratch.SetBytes(old);
    CLaserSweepPath fromOld;
    {
        CFile f(scratch.Path(), CFile::modeRead);
        EXPECT_EQ(fromOld.ReadDesignToFile(f, 100), 1);
    }
    tagLASERSWEEPPARA blk;
    fromOld.GetParaBlock(blk);
    EXPECT_EQ(blk.nModeGroup, 0);
    EXPECT_EQ(blk.fOutFactor, 0);
    EXPECT_EQ(blk.mode.szName[0], 0);
    EXPECT_EQ(blk.fBacklash, 0.3f);
    EXPECT_EQ(blk.nLineMode, 1);

    // Version 104: the older 96-byte mode record, the rest zero; the output factor follows it.
    std::vector<unsigned char> mid(bytes.begin(), bytes.begin() + 200 + 96);
    // Leaves out bytes 296 to 343, the newer part of the mode record, and puts the factor right
    // behind the older part: 200 + 96 + 4 = 300 bytes.
    mid.insert(mid.end(), bytes.begin() + 344, bytes.end());
    version = 104;
    std::memcpy(mid.data(), &version, 4);
    scratch.SetBytes(mid);
    CLaserSweepPath fromMid;
    {
        CFile f(scratch.Path(), CFile::modeRead);
        fromMid.ReadDesignToFile(f, 100);
    }
    fromMid.GetParaBlock(blk);
    EXPECT_EQ(blk.nModeGroup, 4);
    EXPECT_EQ(blk.mode.szName[0], 'M');
    // Configure stored 5, but that field lies behind the first 96 bytes. It must come back as 0
    // and not pick up bytes of the factor.
    EXPECT_EQ(blk.mode.nLeadInStyle, 0);
    EXPECT_EQ(blk.fOutFactor, 1.25f);

    // A block cut short throws and leaves the path as it was.
    scratch.SetBytes(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 100));
    CLaserSweepPath untouched;
    CFile f(scratch.Path(), CFile::modeRead);
    bool thrown = false;
    try {
        untouched.ReadDesignToFile(f, 100);
    } catch (CFileException* e) {
        thrown = true;
        // MFC throws file exceptions as pointers, and the handler that ends one has to release it
        // with Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    // 0 is the line space of a new path; the stored bytes hold 0.1, so a partly filled path would
    // show here.
    EXPECT_EQ(untouched.m_fLineSpace, 0);
}

TEST(LaserSweepPath, ArchiveRoundTripAndOlderDocuments) {
    CLaserSweepPath p(6, 8);
    Configure(p);
    CSweepPointArray pts;
    CWordArray counts;
    for (int i = 0; i < 3; ++i) {
        C3DDPoint q(i, 2 * i, 0.5 * i);
        pts.Add(q);
    }
    counts.Add(3);
    p.CopyDataFromSrc(pts, counts);
    const auto bytes = Stored([&](CArchive& ar) { p.WriteEle(ar); });
    CLaserSweepPath back;
    Loaded(bytes, [&](CArchive& ar) { back.ReadEle(nullptr, ar, 6, 216); });
    tagLASERSWEEPPARA x, y;
    p.GetParaBlock(x);
    back.GetParaBlock(y);
    // Compares a run of fields from fSweepAngle on and not the whole block. The output factor lies
    // behind the mode record and gets its own check.
    EXPECT_EQ(0, std::memcmp(&x.fSweepAngle, &y.fSweepAngle, offsetof(tagLASERSWEEPPARA, mode) - 12));
    EXPECT_EQ(y.fOutFactor, 1.25f);
    ASSERT_EQ(back.GetScanPoints().GetSize(), 3);
    EXPECT_EQ(back.GetScanPoints()[2].y, 4);
    EXPECT_EQ(back.GetScanPoints()[2].z, 1);
    EXPECT_EQ(back.GetGroupCounts()[0], 3);

    // Version 203: 24 bytes in place of the curve, no slope powers, backlash, mode group or factor.
    const auto old = Stored([&](CArchive& ar) {
        // The base record of that version: priority, calc type, colour, seed point, key ids.
        ar << (int32_t)2 << (int32_t)0 << (int32_t)-1 << 0.0 << 0.0;
        CWordArray ids;
        ids.Serialize(ar);
        ar << 0.0f << 0.2f << (int32_t)1 << (int32_t)55 << 1.0f << 120.0f << (int32_t)0 << 9.0f << 2.0f
           << (int32_t)0 << 1.0f;
        const BYTE skipped[24] = {};
        ar.Write(skipped, 24);
        CSweepPointArray none;
        CWordArray noCounts;
        none.Serialize(ar);
        noCounts.Serialize(ar);
    });
    CLaserSweepPath read;
    Loaded(old, [&](CArchive& ar) { read.ReadEle(nullptr, ar, 1, 203); });
    EXPECT_EQ(read.MaxPower(), 55);
    EXPECT_EQ(read.m_fAccLength, 9.0f);
    // Without a stored curve the path keeps its default one. It rises in sixteenths: entry 15 has
    // level 15 * 16 - 1 = 239 at 15 * 100 / 16 = 93.75 percent, and entry 0 has level -1 at 0
    // percent.
    EXPECT_EQ(read.PowerCurve().nLevel[0], -1);
    EXPECT_EQ(read.PowerCurve().fPercent[0], 0);
    EXPECT_EQ(read.PowerCurve().nLevel[15], 239);
    EXPECT_EQ(read.PowerCurve().fPercent[15], 93.75f);
    EXPECT_EQ(read.m_fBacklash, 0);
    // An old document gives -1 for the mode group, while the version 100 design file above gives
    // 0.
    EXPECT_EQ(read.GetModeGroup(), -1);
}

TEST(LaserSweepPath, FactoryCodeTwo) {
    std::unique_ptr<CBasePath> p(CPathManager::CreateDesignPath(DESIGN_PATH_LASER_SWEEP));
    // Fatal, because the static_cast below relies on the type tested here.
    ASSERT_NE(dynamic_cast<CLaserSweepPath*>(p.get()), nullptr);
    EXPECT_EQ(p->GetDesignPathType(), 2);
    EXPECT_EQ(p->GetInitParaFileName(), "lasersweepinitpath.cfg");
    EXPECT_EQ(static_cast<CLaserSweepPath*>(p.get())->IsSweepPath(), 1);
}

// ---- Drawing ----

TEST(LaserSweepPath, ReliefDrawingShowsDepthAsGrey) {
    CRingArray rings;
    LetterL(rings);
    CLaserSweepPath p(1, 0);
    p.m_bSlope = 1;
    p.m_fSlopeWidth = 2;
    p.m_fLineSpace = 0.25f;
    p.Calc(1, rings);
    pathtest::DrawProbe probe(120, 150);
    // A black ground tells pixels the drawing left alone from those it painted grey.
    probe.dc.FillSolidRect(0, 0, 120, 150, RGB(0, 0, 0));
    const CDRect view(-5, -5, 25, 32);
    p.Draw(&probe.dc, &probe.out, view, *probe.colours, 0, 0);
    // The picture is kept in the test's temporary folder, so the relief can be looked at when a
    // pixel check fails.
    const std::string png = ::testing::TempDir() + "toolroute_laser_sweep_relief.png";
    EXPECT_TRUE(SaveDCPng(probe.dc.m_hDC, png.c_str()));
    // Deep inside the upright stroke (x = 4 mm) the grey is darkest; near the outline it is light; outside
    // the relief the background stays.
    const COLORREF inside = probe.dc.GetPixel(36, 80);
    const COLORREF edge = probe.dc.GetPixel(21, 80);
    EXPECT_LT(GetRValue(inside), GetRValue(edge));
    EXPECT_EQ(probe.dc.GetPixel(100, 40), RGB(0, 0, 0));

    // A flat relief (every level 0) draws without dividing by its greatest level.
    CLaserSweepPath flat(1, 0);
    CSweepPointArray pts;
    CWordArray counts;
    C3DDPoint a(0, 0, 0), b(10, 0, 0);
    pts.Add(a);
    pts.Add(b);
    counts.Add(2);
    flat.CopyDataFromSrc(pts, counts);
    flat.m_bSlope = 1;
    // There is no pixel check here: getting through the call with a greatest level of 0 is the
    // test.
    flat.Draw(&probe.dc, &probe.out, view, *probe.colours, 0, 0);
}

} // namespace

namespace {

// The start point lies one acceleration length before the first point, against the direction of
// the first line: 10 - 2 = 8 going right, 30 + 2 = 32 going left. A single point has no direction
// and counts as going right. Document y 20 becomes 100 - 20 = 80.
TEST(LaserSweepOutput, StartPointFollowsTheFirstLine) {
    const struct {
        const char* name;
        std::vector<std::vector<CDPoint>> groups;
        double x, y;
    } cases[] = {
        {"towards larger x", {{{10, 20}, {30, 20}}}, 8, 80},
        {"towards smaller x", {{{30, 20}, {10, 20}}}, 32, 80},
        {"a single point runs in along +x", {{{10, 20}}}, 8, 80},
        {"no points", {}, 0, 0},
    };
    for (bool net : {false, true})
        for (const auto& c : cases) {
            SweepFixture f(net, 2, c.groups);
            CDRect job(0, 0, 200, 100);
            tagDEVICEPARA usb = UsbDevice();
            tagNETDEVICEPARA nd = NetDevice();
            const C3DDPoint s = net ? f.path.GetStartPoint(job, nd) : f.path.GetStartPoint(job, usb);
            EXPECT_DOUBLE_EQ(s.x, c.x) << c.name;
            EXPECT_DOUBLE_EQ(s.y, c.y) << c.name;
            EXPECT_EQ(s.z, 0) << c.name;
            // No CalcAccLength call came before, so GetStartPoint works out the length itself, and
            // does so even for a path without points.
            EXPECT_DOUBLE_EQ(f.path.GetCurrAccLength(), 2.0) << c.name;
        }
}

// A path outside the segment region makes OutputUSB return 0 with the file and the tool position
// untouched. Once the region covers its device y of 80, the same path is written and the call
// returns 1.
TEST_F(SweepFolder, UsbOutputOutsideTheBandWritesNothing) {
    SweepFixture f(false, 2, {{{10, 20}, {30, 20}}});
    pathtest::ScratchFile scratch("band.bin");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    CDWordArray periods;
    CWordArray counts;
    periods.Add(3000);
    counts.Add(10);
    CDRect job(0, 0, 200, 100);
    C3DDPoint pos(1, 2, 0);
    char check[16] = {};
    int maxIndex = 0;
    // The path's bottom lies at device y 80.
    CDRect band(0, 0, 200, 50);
    // Y 0 to 50 does not contain the line at device y 80; the second region, 50 to 100, does.
    f.path.SetSegmentRegion(band);
    EXPECT_EQ(f.path.OutputUSB(file, pos, UsbDevice(), tagSPEEDPARA{}, periods, counts, check, maxIndex, job), 0);
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(pos.x, 1);
    band = CDRect(0, 50, 200, 100);
    f.path.SetSegmentRegion(band);
    EXPECT_EQ(f.path.OutputUSB(file, pos, UsbDevice(), tagSPEEDPARA{}, periods, counts, check, maxIndex, job), 1);
    EXPECT_GT(file.GetLength(), 0u);
}

} // namespace

// A sweep at speed 0 (the path sheet's "not set") on either controller: no acceleration length, so no
// run-in or run-out, and every line is still engraved, laser on, as long as at 100 mm/s, its move at the
// first entry of the sweep's acceleration table (the start speed). The job neither runs at 0 nor sweeps
// nothing.
TEST(LaserSweepOutput, ASweepAtSpeedZeroEngravesEveryLineAtTheStartSpeed) {
    const std::vector<std::vector<CDPoint>> lines = {{{10, 20}, {30, 20}}, {{30, 20.1}, {10, 20.1}}};
    for (bool net : {false, true}) {
        SCOPED_TRACE(net ? "network" : "USB");
        // Returns the length and speed index of the engraved moves for one sweep speed, so speed 0
        // can be compared with 100 on the same lines.
        const auto run = [&](float speed) {
            SweepFixture f(net, 2, lines);
            // Replaces the fixture's speed of 100 before CalcAccLength, which needs the final
            // speed.
            f.path.Speed() = speed;
            VectorFile file;
            CDWordArray periods;
            CWordArray counts;
            periods.Add(3000);
            counts.Add(10);
            CDRect job(0, 0, 200, 100);
            C3DDPoint pos(0, 0, 0);
            char check[16] = {};
            int maxIndex = 0;
            if (net) {
                tagNETDEVICEPARA dev = NetDevice();
                f.path.CalcAccLength(dev);
                // Takes the filled speed record and not a zeroed one as RunOutput does, since the
                // speed indices are part of what is checked.
                tagNETSPEEDPARA sp = devicetest::NetSettings().speedPara;
                f.path.OutputNETNoSlop(file, pos, dev, sp, periods, counts, check, maxIndex, job);
            } else {
                tagDEVICEPARA dev = UsbDevice();
                f.path.CalcAccLength(dev);
                tagSPEEDPARA sp = devicetest::LaserSpeed();
                f.path.OutputUSBNoSlop(file, pos, dev, sp, periods, counts, check, maxIndex, job);
            }
            EXPECT_EQ(f.path.LastAccLength(), speed > 0 ? 2.0 : 0.0);
            // The engraving moves (laser on): their lengths and highest table entries.
            std::vector<std::pair<uint16_t, int16_t>> engraved;
            // The output consists of 16-byte records; the condition leaves out an incomplete one
            // at the end.
            for (size_t at = 0; at + 16 <= file.data.size(); at += 16) {
                tagNEWMOVELINE r;
                std::memcpy(&r, file.data.data() + at, sizeof r);
                // The upper four bits of byAxis are set on moves with the laser on. Values of nX
                // from 0x8000 up are record codes and not lengths, so those records are left out.
                if (r.byAxis & 0xF0 && r.nX < 0x8000)
                    engraved.emplace_back(r.nX, r.nSpeedIndex);
            }
            return engraved;
        };
        const auto notSet = run(0.0f), typed = run(100.0f);
        // One engraved move per line: a line that was dropped or split would change the count, and
        // the comparison below indexes both lists by line.
        ASSERT_EQ(notSet.size(), lines.size());
        ASSERT_EQ(typed.size(), lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(notSet[k].first, 2000); // 20 mm at 100 pulses a mm
            EXPECT_EQ(notSet[k].first, typed[k].first);
            // Entry 0 is the start speed, the slowest step of the table, and a sweep without a set
            // speed must stay on it.
            EXPECT_EQ(notSet[k].second, 0);
        }
    }
}
