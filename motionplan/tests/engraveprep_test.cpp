// The 3D engraving preparation as a caller sees it: the file frame it writes, the records it changes in
// place, the points it gives back, the tool sections, the rotary check and the input it refuses.
#include "memfile.h"
#include "motionplan.h"
#include "stationjobbuild.h"
#include "typeddigits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStart = 5120;

// A period table as the file holds it.
struct PulseTable {
    std::vector<uint16_t> periods, counts;
    int Size() const { return (int)periods.size(); }
};

struct Records {
    tagNETDEVICEPARA device;
    tagNETSPEEDPARA speed1, speed2;
    tagNETSWEEPACCPARA sweep;
};

// `pulses` per revolution of 5 mm on each axis: 1000 per millimetre unless given otherwise.
Records Machine(uint16_t xPulses = 5000, uint16_t yPulses = 5000, uint16_t zPulses = 5000) {
    Records r;
    std::memset(&r, 0, sizeof r);
    r.device.axis[0] = {50000, xPulses, 1000};
    r.device.axis[1] = {50000, yPulses, 800};
    r.device.axis[2] = {50000, zPulses, 100};
    r.speed1 = StationSpeed();
    r.speed2 = r.speed1;
    r.speed2.nTopSpeed = 150;
    return r;
}

tagSPEEDRULER Rule() {
    tagSPEEDRULER r = StationRule();
    r.fCutSpeed = 20.7f;
    r.fLiftHeight = 0;
    r.nSpindleDelay = 4;
    return r;
}

struct Job {
    CArray<CV3DDPoint, CV3DDPoint&> points;
    CDWordArray counts;
    CArray<tagCTRLPARA, tagCTRLPARA&> ctrls;

    Job& Line(std::vector<CV3DDPoint> pts, int tool = 1, int spindle = 24000) {
        for (CV3DDPoint& p : pts)
            points.Add(p);
        counts.Add((DWORD)pts.size());
        tagCTRLPARA c{20, tool, spindle, 0, 10};
        ctrls.Add(c);
        return *this;
    }
};

// A square of side 10 at depth 1, entered and left at the surface.
std::vector<CV3DDPoint> Square(double x, double y) {
    return {{x, y, -2}, {x, y, 1}, {x + 10, y, 1}, {x + 10, y + 10, 1}, {x, y + 10, 1}, {x, y, 1}, {x, y, 1}};
}

struct Run {
    MemFile file;
    ULONG seconds = 0;
};

ULONG Prepare(MemFile& f, Job& job, Records& r, tagSPEEDRULER rule = Rule(), double lift = 10,
              const char* name = "engrave") {
    CString text(name);
    return NetPrepare3DEngraveData(f, text, job.points, job.counts, job.ctrls, rule, lift, r.device, r.speed1,
                                   r.speed2, r.sweep);
}

// The period table of the file as the planner used it.
PulseTable FileTable(const MemFile& f) {
    PulseTable t;
    for (int i = 0; i < 1024; ++i) {
        const uint16_t p = f.Word(1024 + 2 * (size_t)i), c = f.Word(3072 + 2 * (size_t)i);
        if (!p)
            break;
        t.periods.push_back(p);
        t.counts.push_back(c);
    }
    return t;
}

std::vector<tagNEWMOVELINE> MoveRecords(const MemFile& f) {
    std::vector<tagNEWMOVELINE> recs((f.data.size() - kStart) / 16 - 1);
    if (!recs.empty())
        std::memcpy(recs.data(), f.data.data() + kStart, recs.size() * sizeof(tagNEWMOVELINE));
    return recs;
}

} // namespace

TEST(Engrave3D, WritesTheFrameAndChangesTheRecordsInPlace) {
    Job job;
    job.Line(Square(3, 4)).Line(Square(30, 4));
    Records r = Machine();
    MemFile f;
    const ULONG seconds = Prepare(f, job, r, Rule(), 10, std::string(150, 'n').c_str());

    ASSERT_GE(f.data.size(), (size_t)kStart + 16);
    EXPECT_EQ((f.data.size() - kStart) % 16, 0u);
    EXPECT_EQ(f.HeaderWord(0), CTRL_FILE_NET);
    EXPECT_EQ(f.Text(2), std::string("Q"));
    const PulseTable t = FileTable(f);
    ASSERT_GT(t.Size(), 1);
    EXPECT_EQ(f.HeaderWord(79), t.Size());
    EXPECT_LT(f.HeaderWord(80), t.Size());
    EXPECT_LT(f.HeaderWord(203), f.HeaderWord(80)); // plunging is slower than travelling
    EXPECT_EQ(f.Text(180), std::string(135, 'n'));
    EXPECT_EQ(f.HeaderWord(158), 4);
    EXPECT_EQ(f.Long(2 * 88), 10000); // lift, Z pulses
    EXPECT_EQ(f.Long(2 * 196), 3000); // first point, X pulses
    EXPECT_EQ(f.Long(2 * 198), 4000); // first point, Y pulses
    EXPECT_EQ(f.Long(2 * 200), 0);
    EXPECT_EQ(f.Word(f.data.size() - 16), CTRL_END_MARK);

    // The check is the XOR of the move records; the highest target index of the cuts is in word 81.
    const std::vector<tagNEWMOVELINE> recs = MoveRecords(f);
    uint8_t check[16] = {};
    for (const tagNEWMOVELINE& rec : recs)
        for (int i = 0; i < 16; ++i)
            check[i] ^= reinterpret_cast<const uint8_t*>(&rec)[i];
    EXPECT_EQ(std::memcmp(check, f.data.data() + 2 * 159, 16), 0);
    int highest = 0;
    for (const tagNEWMOVELINE& rec : recs)
        if (rec.byAxis & MOVE_LASER_ON)
            highest = std::max(highest, (int)rec.nSpeedIndex);
    EXPECT_EQ((int16_t)f.HeaderWord(81), highest);

    // The job's speeds in both speed records, truncated; everything else kept.
    for (const tagNETSPEEDPARA* sp : {&r.speed1, &r.speed2}) {
        EXPECT_EQ(sp->nWorkSpeed, 20);
        EXPECT_EQ(sp->nJumpSpeed, 100);
        EXPECT_EQ(sp->nPlungeSpeed, 5);
    }
    EXPECT_EQ(r.speed2.nTopSpeed, 150);
    // The points come back in millimetres.
    EXPECT_DOUBLE_EQ(job.points[2].x, 13);
    EXPECT_DOUBLE_EQ(job.points[2].z, 1);

    // The file replays to the running time returned.
    MemFile replay;
    replay.data = f.data;
    EXPECT_EQ((int)seconds, MachineStimulateOut(replay));
}

// The job's speeds go into both speed records as the whole mm/s of the numbers typed, truncated.
TEST(Engrave3D, JobSpeedWordsAreTheTypedSpeedsTruncated) {
    for (const typeddigits::Typed& t : typeddigits::Table(2, 4)) {
        if (!typeddigits::FloatHolds(t) || t.digits > 3276799)
            continue;
        SCOPED_TRACE(t.text);
        Job job;
        job.Line(Square(3, 4));
        Records r = Machine();
        tagSPEEDRULER rule = Rule();
        rule.fCutSpeed = rule.fTravelSpeed = rule.fPlungeSpeed = std::strtof(t.text.c_str(), nullptr);
        rule.nUseJobSpeeds = 1;
        MemFile f;
        Prepare(f, job, r, rule);
        const int64_t word = typeddigits::Truncated(t, 1, 1, 0);
        for (const tagNETSPEEDPARA* sp : {&r.speed1, &r.speed2}) {
            EXPECT_EQ(sp->nWorkSpeed, word);
            EXPECT_EQ(sp->nJumpSpeed, word);
            EXPECT_EQ(sp->nPlungeSpeed, word);
        }
    }
}

TEST(Engrave3D, AxesTakeTheCoarsestAxis) {
    // Z has 500 pulses per millimetre, the others 1000: every axis group becomes Z's, the points are scaled
    // so that the pulses in the file are still each axis' own, and come back unchanged.
    Job job;
    job.Line(Square(3, 4));
    Records r = Machine(5000, 5000, 2500);
    MemFile f;
    Prepare(f, job, r);
    for (const tagNETAXISPARA& a : r.device.axis) {
        EXPECT_EQ(a.nLead, 50000);
        EXPECT_EQ(a.wPulses, 2500);
    }
    EXPECT_EQ(r.device.axis[1].wTravel, 800); // the axis length stays the axis' own
    EXPECT_EQ(f.Long(2 * 196), 3000);
    EXPECT_EQ(f.Long(2 * 198), 4000);
    EXPECT_EQ(f.Long(2 * 88), 5000); // 10 mm lift on a Z of 500 pulses per millimetre
    for (int i = 0; i < job.points.GetSize(); ++i) {
        EXPECT_NEAR(job.points[i].x, Square(3, 4)[i].x, 1e-12);
        EXPECT_NEAR(job.points[i].y, Square(3, 4)[i].y, 1e-12);
        EXPECT_NEAR(job.points[i].z, Square(3, 4)[i].z, 1e-12);
    }
}

TEST(Engrave3D, ToolSections) {
    struct Case {
        const char* name;
        std::vector<int> tools; // one polyline per entry
        int count, single;      // words 210 and 212
    };
    const Case cases[] = {
        {"one polyline", {1}, 1, 0xFFFF},
        {"one tool", {1, 1, 1}, 1, 0xFFFF},
        {"two tools", {1, 2}, 2, 0},
        {"a tool taken again opens a section", {1, 2, 1}, 3, 0},
        {"more sections than table entries", std::vector<int>(17, 0), 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> tools = c.tools;
        if (tools[0] == 0)
            for (int i = 0; i < (int)tools.size(); ++i)
                tools[i] = i + 1;
        // The records that each prefix of the job writes: a section ends with the last record of its
        // last polyline.
        std::vector<size_t> recordsAfter;
        for (size_t n = 1; n <= tools.size(); ++n) {
            Job part;
            for (size_t i = 0; i < n; ++i)
                part.Line(Square(20.0 * (double)i, 0), tools[i], 1000 * tools[i]);
            Records r = Machine();
            MemFile f;
            Prepare(f, part, r);
            recordsAfter.push_back((f.data.size() - kStart) / 16 - 1);
        }
        Job job;
        for (size_t i = 0; i < tools.size(); ++i)
            job.Line(Square(20.0 * (double)i, 0), tools[i], 1000 * tools[i]);
        Records r = Machine();
        MemFile f;
        Prepare(f, job, r);
        EXPECT_EQ(f.HeaderWord(210), c.count);
        EXPECT_EQ(f.HeaderWord(211), 0xFFFF);
        EXPECT_EQ(f.HeaderWord(212), c.single);
        std::vector<size_t> ends;
        for (size_t i = 0; i < tools.size(); ++i)
            if (i + 1 == tools.size() || tools[i + 1] != tools[i])
                ends.push_back(i);
        for (size_t k = 0; k < 16; ++k) {
            const size_t spindle = 768 + 8 * k, tool = 896 + 8 * k;
            if (k >= ends.size()) {
                EXPECT_EQ(f.Word(tool), 0) << k;
                EXPECT_EQ(f.Word(tool + 6), 0) << k;
                continue;
            }
            const int64_t last = (int64_t)recordsAfter[ends[k]] - 1;
            EXPECT_EQ(f.Word(spindle), 1000 * tools[ends[k]]) << k;
            EXPECT_EQ(f.Word(tool), tools[ends[k]]) << k;
            EXPECT_EQ(f.Word(tool + 2), (uint16_t)(last >> 9)) << k;
            EXPECT_EQ(f.Word(tool + 4), (uint16_t)(last & 511)) << k;
            EXPECT_EQ(f.Word(tool + 6), 100) << k;
        }
    }
}

TEST(Engrave3D, RotaryParametersOutOfRangeAreLoggedAndTheJobGoesOn) {
    for (int onY = 0; onY < 2; ++onY) {
        SCOPED_TRACE(onY);
        Job job;
        job.Line(Square(3, 4));
        Records r = Machine();
        r.device.nRotaryValue = 360000; // 36 mm a turn: the coarsest axis
        r.device.wRotaryPulses = 1000;
        r.device.wRotaryGear = 10000; // 1000 x 10000 / 100 pulses a turn: more than the controller counts
        tagSPEEDRULER rule = Rule();
        rule.nRotary = -1;
        rule.nRotaryOnY = onY;
        winport::user::ClearMessageBoxes();
        winport::TraceCapture trace;
        MemFile f;
        Prepare(f, job, r, rule);
        EXPECT_NE(trace.Text().find("Error Rotate Paras"), std::string::npos);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        EXPECT_GT(f.data.size(), (size_t)kStart);
        // The rotary group took the place of X (or Y) and, being the coarsest, of every axis.
        EXPECT_EQ(r.device.axis[2].nLead, 360000);
        EXPECT_EQ(r.device.axis[2].wPulses, 1000);
        EXPECT_EQ(r.device.axis[onY ? 1 : 0].wTravel, 10000);
    }
    // Within range: nothing is logged.
    Job job;
    job.Line(Square(3, 4));
    Records r = Machine();
    r.device.nRotaryValue = 360000;
    r.device.wRotaryPulses = 1000;
    r.device.wRotaryGear = 100;
    tagSPEEDRULER rule = Rule();
    rule.nRotary = 1;
    winport::TraceCapture trace;
    MemFile f;
    Prepare(f, job, r, rule);
    EXPECT_EQ(trace.Text().find("Error Rotate Paras"), std::string::npos);
}

TEST(Engrave3D, FewerThanTwoPointsWriteTheFrameOnly) {
    for (int points = 0; points < 2; ++points) {
        Job job;
        if (points)
            job.Line({{1, 2, 3}});
        Records r = Machine();
        MemFile f;
        EXPECT_EQ(Prepare(f, job, r), 0u);
        ASSERT_EQ(f.data.size(), (size_t)kStart + 16);
        EXPECT_EQ(f.HeaderWord(210), 1);
        EXPECT_EQ(f.HeaderWord(212), 0xFFFF);
        EXPECT_EQ(f.Word(kStart), CTRL_END_MARK);
    }
}

TEST(Engrave3D, RefusesInputItCannotPlanAndWritesNothing) {
    struct Case {
        const char* name;
        void (*edit)(Job&, Records&, tagSPEEDRULER&);
    };
    const Case cases[] = {
        {"axis without pulses", [](Job&, Records& r, tagSPEEDRULER&) { r.device.axis[1].wPulses = 0; }},
        {"axis without travel", [](Job&, Records& r, tagSPEEDRULER&) { r.device.axis[2].nLead = 0; }},
        {"speed record that builds no table",
         [](Job&, Records& r, tagSPEEDRULER&) { r.speed1.nTopSpeed = 0; }},
        // Its table would run from faster to slower entries.
        {"top speed below the start speed",
         [](Job&, Records& r, tagSPEEDRULER&) { r.speed1.nTopSpeed = r.speed1.nStartSpeed - 1; }},
        {"point not finite", [](Job& j, Records&, tagSPEEDRULER&) { j.points[3].y = NAN; }},
        {"point beyond the pulse range", [](Job& j, Records&, tagSPEEDRULER&) { j.points[3].x = 1e7; }},
        {"more points counted than given", [](Job& j, Records&, tagSPEEDRULER&) { j.counts[0] = 100; }},
        {"slow start at a speed that is not a number",
         [](Job&, Records&, tagSPEEDRULER& rule) {
             rule.nSlowStart = 1;
             rule.fSlowStartSpeed = NAN;
         }},
        {"fewer settings than polylines", [](Job& j, Records&, tagSPEEDRULER&) { j.ctrls.RemoveAt(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        job.Line(Square(3, 4));
        Records r = Machine();
        tagSPEEDRULER rule = Rule();
        c.edit(job, r, rule);
        const Records before = r;
        const CV3DDPoint point = job.points[2];
        MemFile f;
        EXPECT_EQ(Prepare(f, job, r, rule), 0u);
        EXPECT_TRUE(f.data.empty());
        EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
        EXPECT_EQ(job.points[2].x, point.x);
    }
}

namespace {

CV3DDPoint Turned(double x, double y, double z, double angle) {
    CV3DDPoint p(x, y, z);
    p.u1 = angle;
    return p;
}

// The mode codes of the records, in order.
std::vector<uint16_t> ModeRecords(const MemFile& f) {
    std::vector<uint16_t> modes;
    for (const tagNEWMOVELINE& r : MoveRecords(f))
        if (r.nX >= 0x8200 && r.nX <= 0x8203 && !r.nY && !r.nZ && !r.byDir && !r.byAxis && !r.nStartIndex &&
            !r.nStartPulses && !r.nSpeedIndex && !r.nTargetPulses)
            modes.push_back(r.nX);
    return modes;
}

ULONG PrepareRotary(MemFile& f, Job& job, Records& r, tagSPEEDRULER& rule) {
    CString text("rotary");
    return NetPrepareABC3DEngraveData(f, text, job.points, job.counts, job.ctrls, rule, 10, r.device,
                                      r.speed1, r.speed2, r.sweep);
}

// A rotary axis of 3600 pulses a turn on the X drive (3.6 mm of X a turn).
Records RotaryMachine() {
    Records r = Machine();
    r.device.nRotaryValue = 50000;
    r.device.wRotaryPulses = 3600;
    r.device.wRotaryGear = 100;
    return r;
}

} // namespace

TEST(Engrave3DRotary, RunsBetweenModeRecords) {
    struct Case {
        const char* name;
        std::vector<CV3DDPoint> points;
        std::vector<uint16_t> modes;
    };
    const Case cases[] = {
        {"one angle: one linear run",
         {Turned(0, 0, -1, 30), Turned(10, 0, -1, 30), Turned(10, 10, -1, 30)},
         {0x8200, 0x8201}},
        {"only turning after the first point: a linear run of one point, then a rotary run",
         {Turned(5, 0, -1, 0), Turned(5, 0, -1, 90), Turned(5, 0, -1, 180)},
         {0x8200, 0x8201, 0x8202, 0x8203}},
        {"moving, turning, moving",
         {Turned(0, 0, -1, 0), Turned(10, 0, -1, 0), Turned(10, 0, -1, 90), Turned(20, 0, -1, 90)},
         {0x8200, 0x8201, 0x8202, 0x8203, 0x8200, 0x8201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        job.Line(c.points);
        Records r = RotaryMachine();
        tagSPEEDRULER rule = Rule();
        rule.fTravelSpeed = 5; // below the cutting speed: raised to it
        MemFile f;
        PrepareRotary(f, job, r, rule);
        ASSERT_GE(f.data.size(), (size_t)kStart + 16);
        EXPECT_EQ(ModeRecords(f), c.modes);
        EXPECT_FLOAT_EQ(rule.fTravelSpeed, rule.fCutSpeed);
        EXPECT_EQ(r.speed1.nJumpSpeed, 20);
        // The caller's points keep their Z negated; the header holds the first one in Z pulses.
        EXPECT_DOUBLE_EQ(job.points[0].z, 1);
        EXPECT_EQ(f.Long(2 * 200), 1000);
    }
}

TEST(Engrave3DRotary, SurfaceModeIsOnAgainAfterARotaryJob) {
    auto plain = [] {
        Job job;
        job.Line(Square(3, 4));
        Records r = Machine();
        MemFile f;
        Prepare(f, job, r);
        return f.data;
    };
    const std::vector<uint8_t> before = plain();
    Job job;
    job.Line({Turned(0, 0, -1, 0), Turned(10, 0, -1, 0)});
    Records r = RotaryMachine();
    tagSPEEDRULER rule = Rule();
    MemFile f;
    PrepareRotary(f, job, r, rule);
    EXPECT_EQ(plain(), before);
}

namespace {

// Signed pulses of a record on each axis.
void AddPulses(const tagNEWMOVELINE& r, int64_t& x, int64_t& y, int64_t& z) {
    x += (r.byDir & MOVE_DIR_X) ? r.nX : -(int64_t)r.nX;
    y += (r.byDir & MOVE_DIR_Y) ? r.nY : -(int64_t)r.nY;
    z += (r.byDir & MOVE_DIR_Z) ? r.nZ : -(int64_t)r.nZ;
}

} // namespace

TEST(Engrave3D, TravelsRunOffTheCutAndEndWhereTheCutsBegin) {
    // Surface mode: travels run with the cutting flag off. The first travel starts where the first cut
    // begins and rises 0.01 mm; a travel of 10 mm in X and 4 mm in Y runs 4 by 4 at 45 degrees first; a
    // cut that starts 2 mm deep begins with a plunge from the surface.
    Job job;
    job.Line({{-5, 0, -2}, {-5, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    job.Line({{10, 4, -2}, {10, 4, 1}, {20, 4, 1}, {20, 4, 1}});
    job.Line({{30, 4, 2}, {40, 4, 2}, {40, 4, 2}});
    Records r = Machine();
    MemFile f;
    const ULONG seconds = Prepare(f, job, r);
    EXPECT_GE(seconds, 1u);
    const std::vector<tagNEWMOVELINE> recs = MoveRecords(f);
    ASSERT_FALSE(recs.empty());

    std::vector<std::array<int64_t, 3>> travel;
    int64_t x = 0, y = 0, z = 0;
    bool plungeSeen = false;
    for (size_t i = 0; i < recs.size(); ++i) {
        int64_t dx = 0, dy = 0, dz = 0;
        AddPulses(recs[i], dx, dy, dz);
        x += dx, y += dy, z += dz;
        if (!(recs[i].byAxis & MOVE_LASER_ON))
            travel.push_back({dx, dy, dz});
        else if (x == 35000 && dz == 2000)
            plungeSeen = true;
    }
    // From the first cut's surface point to the end of the last cut, at the surface again.
    EXPECT_EQ(x, 45000);
    EXPECT_EQ(y, 4000);
    EXPECT_EQ(z, 0);
    EXPECT_TRUE(plungeSeen);
    const std::vector<std::array<int64_t, 3>> expected = {
        {0, 0, -10}, {0, 0, 10}, {4000, 4000, 0}, {6000, 0, 0}, {10000, 0, 0}};
    EXPECT_EQ(travel, expected);
}

TEST(Engrave3D, SlowStartAndJobSpeeds) {
    // A relief line of 100 mm along X at 20 mm/s, its depth changing at every millimetre (a raster line
    // keeps its points' speeds, and its points are not merged away).
    auto time = [](int slowStart, int jobSpeeds) {
        std::vector<CV3DDPoint> pts{{0, 0, -2}};
        for (int i = 0; i <= 100; ++i)
            pts.push_back({(double)i, 0, i % 2 ? 1.1 : 1.0});
        pts.push_back(pts.back());
        Job job;
        job.Line(pts);
        Records r = Machine();
        tagSPEEDRULER rule = Rule();
        rule.nSlowStart = slowStart;
        rule.fSlowStartDist = 80;
        rule.fSlowStartSpeed = 10; // the table's start speed
        rule.nUseJobSpeeds = jobSpeeds;
        MemFile f;
        return Prepare(f, job, r, rule);
    };
    const ULONG plain = time(0, 0);
    EXPECT_GE(plain, 5u);
    // The first 80 mm at 10 mm/s take about 4 s more.
    EXPECT_GE(time(1, 0), plain + 3);
    // Keeping the job's own speeds where the points carry none runs at the cutting speed, not at none.
    EXPECT_EQ(time(0, 1), plain);
}

TEST(Engrave3D, LongCutsArePlannedInChunksThatKeepEveryPulse) {
    // A raster of 120 rows of 50 points (6000 points in one polyline): chunks close where a row turns.
    std::vector<CV3DDPoint> pts{{0, 0, -2}};
    for (int row = 0; row < 120; ++row)
        for (int i = 0; i < 50; ++i) {
            const int col = row % 2 ? 49 - i : i;
            pts.push_back({col * 0.2, row * 0.2, 1 + 0.1 * ((col + row) % 3)});
        }
    pts.push_back(pts.back());
    Job job;
    job.Line(pts);
    Records r = Machine();
    MemFile f;
    EXPECT_GE(Prepare(f, job, r), 1u);
    int64_t x = 0, y = 0, z = 0;
    for (const tagNEWMOVELINE& rec : MoveRecords(f))
        AddPulses(rec, x, y, z);
    // From the entry above the first point to the surface above the last.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 119 * 200);
    EXPECT_EQ(z, 0);
}

TEST(Engrave3DRotary, ALeavingPointThatAlsoTurnsFinishesTheTurnFirst) {
    // Turning 0 -> 90 at X 5, then moving to X 15 at 180: the rotary run turns on to 180 before it closes,
    // so its X drive runs half a turn (1800 pulses), and the linear run only moves.
    Job job;
    job.Line({Turned(5, 0, -1, 0), Turned(5, 0, -1, 90), Turned(15, 0, -1, 180)});
    Records r = RotaryMachine();
    tagSPEEDRULER rule = Rule();
    MemFile f;
    PrepareRotary(f, job, r, rule);
    int64_t y = 0, z = 0;
    int run = -1;
    std::vector<int64_t> xPerRun;
    for (const tagNEWMOVELINE& rec : MoveRecords(f)) {
        if (rec.nX == 0x8200 || rec.nX == 0x8202) {
            xPerRun.push_back(0);
            ++run;
            continue;
        }
        if (rec.nX == 0x8201 || rec.nX == 0x8203)
            continue;
        int64_t dx = 0;
        AddPulses(rec, dx, y, z);
        ASSERT_GE(run, 0);
        xPerRun[(size_t)run] += dx;
    }
    ASSERT_EQ(xPerRun.size(), 3u);
    EXPECT_EQ(xPerRun[1], 1800);
    EXPECT_EQ(xPerRun[0], 0);
    EXPECT_EQ(xPerRun[2], 10000); // each run plans from its own start: 5 to 15 mm
}

namespace {

// The X pulses of each run of a rotary job's file, in order.
std::vector<int64_t> XPulsesPerRun(const MemFile& f) {
    std::vector<int64_t> x;
    int64_t y = 0, z = 0;
    for (const tagNEWMOVELINE& rec : MoveRecords(f)) {
        if (rec.nX == 0x8200 || rec.nX == 0x8202) {
            x.push_back(0);
            continue;
        }
        if (rec.nX == 0x8201 || rec.nX == 0x8203 || x.empty())
            continue;
        AddPulses(rec, x.back(), y, z);
    }
    return x;
}

} // namespace

// A rotary angle's pulses are the typed angle's: A x R / 360, a half away from zero, wherever the X drive
// that turns the rotary axis has its lead and pulses (they cancel). On a rotary axis of 3200 x 150 / 100 =
// 4800 pulses a turn and an X drive of 3000 pulses on a 5.08 mm lead, 1.5375 degrees (20.5 pulses) gave 20
// and -2.2125 degrees (-29.5) gave -29: the turn was made a binary length of X first, whose angle read
// back a hair inside the half on X drives with a factor 3 in their pulses, or of 1024 and 4096.
TEST(Engrave3DRotary, AnAngleAtAnExactHalfPulseRoundsAsTyped) {
    const uint16_t xPulses[] = {600,  1200, 1800, 2400, 3000, 3600, 4200, 4800,
                                5400, 6000, 6600, 7200, 1024, 4096, 5000, 200};
    const struct {
        double angle;
        int64_t pulses;
    } angles[] = {{1.5375, 21},     {-2.2125, -30}, {0.0375, 1}, {-0.0375, -1},
                  {359.9625, 4800}, {90, 1200},     {1.5, 20},   {0.03, 0}};
    for (const uint16_t pulses : xPulses)
        for (const auto& a : angles) {
            SCOPED_TRACE(std::to_string(pulses) + " X pulses on 5.08 mm, " + std::to_string(a.angle) +
                         " degrees");
            Job job;
            job.Line({Turned(5, 0, -1, 0), Turned(5, 0, -1, a.angle)});
            Records r = Machine();
            r.device.axis[0] = {50800, pulses, 1000};
            r.device.wRotaryPulses = 3200;
            r.device.wRotaryGear = 150;
            tagSPEEDRULER rule = Rule();
            MemFile f;
            PrepareRotary(f, job, r, rule);
            const std::vector<int64_t> runs = XPulsesPerRun(f);
            ASSERT_EQ(runs.size(), 2u);
            EXPECT_EQ(runs[0], 0);
            EXPECT_EQ(runs[1], a.pulses);
        }
}

// Halves of a pulse on turns of 512 to 8192 pulses (a rotary axis of that many pulses at a gear of 1:1)
// are angles that a float holds as well (7.20703125 degrees is 20.5 pulses of 1024): they round on their
// own digits, a half away from zero, on every X drive; the float's shorter digits gave 20 and -24 for
// 20.5 and -24.5.
TEST(Engrave3DRotary, HalvesOfATurnOfAPowerOfTwoPulsesRoundAwayFromZero) {
    const struct {
        int32_t lead;
        uint16_t pulses;
    } drives[] = {{50800, 3000}, {50000, 5000}, {50000, 1280}, {125000, 3200}, {50800, 1024}};
    int tried = 0;
    for (const uint16_t turn : {512, 1024, 1536, 2048, 3072, 4096, 8192})
        for (const auto& x : drives)
            for (const int64_t k : {0, 20, 24, 255})
                for (const int sign : {1, -1}) {
                    const double angle = sign * (double)(2 * k + 1) * 180 / turn;
                    SCOPED_TRACE(std::to_string(angle) + " degrees of " + std::to_string(turn) + ", X " +
                                 std::to_string(x.pulses) + " on " + std::to_string(x.lead));
                    Job job;
                    job.Line({Turned(5, 0, -1, 0), Turned(5, 0, -1, angle)});
                    Records r = Machine();
                    r.device.axis[0] = {x.lead, x.pulses, 1000};
                    r.device.wRotaryPulses = turn;
                    r.device.wRotaryGear = 100;
                    tagSPEEDRULER rule = Rule();
                    MemFile f;
                    PrepareRotary(f, job, r, rule);
                    const std::vector<int64_t> runs = XPulsesPerRun(f);
                    ASSERT_EQ(runs.size(), 2u);
                    EXPECT_EQ(runs[1], sign * (k + 1));
                    ++tried;
                }
    EXPECT_EQ(tried, 7 * 5 * 4 * 2);
}

// A job that turns on a controller whose rotary axis has no pulses is refused, naming the rotary axis:
// every turn would have been written as none. A job that keeps its angle needs none.
TEST(Engrave3DRotary, TurningWithoutRotaryPulsesIsRefused) {
    for (const auto& [rotaryPulses, gear] : {std::pair<uint16_t, uint16_t>{0, 100}, {3200, 0}}) {
        SCOPED_TRACE(std::to_string(rotaryPulses) + " x " + std::to_string(gear));
        Records r = RotaryMachine();
        r.device.wRotaryPulses = rotaryPulses;
        r.device.wRotaryGear = gear;
        Job turning;
        turning.Line({Turned(0, 0, -1, 0), Turned(10, 0, -1, 0), Turned(10, 0, -1, 90), Turned(20, 0, -1, 90)});
        tagSPEEDRULER rule = Rule();
        MemFile f;
        EXPECT_EQ(PrepareRotary(f, turning, r, rule), 0u);
        EXPECT_TRUE(f.data.empty());
        Job level;
        level.Line({Turned(0, 0, -1, 30), Turned(10, 0, -1, 30)});
        MemFile g;
        EXPECT_GE(PrepareRotary(g, level, r, rule), 1u);
    }
}

TEST(Engrave3D, ACutThatBeginsAboveTheSurfaceStartsWhereItsTravelEnds) {
    // The first polyline runs at the travel height before it plunges: its cut, trimmed to the surface,
    // starts at X 10, and so does the travel to it.
    Job job;
    job.Line({{0, 0, -5}, {10, 0, -5}, {10, 0, 1}, {20, 0, 1}, {20, 0, 1}});
    job.Line({{30, 5, -5}, {30, 5, 1}, {40, 5, 1}, {40, 5, 1}});
    Records r = Machine();
    MemFile f;
    EXPECT_GE(Prepare(f, job, r), 1u);
    int64_t x = 0, y = 0, z = 0, travelX = 0;
    bool firstTravel = true;
    for (const tagNEWMOVELINE& rec : MoveRecords(f)) {
        int64_t dx = 0, dy = 0, dz = 0;
        AddPulses(rec, dx, dy, dz);
        x += dx, y += dy, z += dz;
        if (rec.byAxis & MOVE_LASER_ON)
            firstTravel = false;
        else if (firstTravel)
            travelX += dx;
    }
    EXPECT_EQ(travelX, 10000);
    EXPECT_EQ(x, 40000);
    EXPECT_EQ(y, 5000);
    EXPECT_EQ(z, 0);
}
