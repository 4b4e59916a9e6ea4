// The exported laser planner through its array interface: the tables and planning context of the start
// writer, arc speeds from the path calculation library, and inputs it does not plan.
#include "beamrate.h"
#include "memfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct Job {
    tagDEVICEPARA dev;
    tagSPEEDPARA cut, sweep;
    CDWordArray p1, p2;
    CWordArray c1, c2;
    MemFile file;
    Job() {
        std::memset(&dev, 0, sizeof dev);
        dev.axis[0] = {200, 0, 10.0, 5, {}}; // 100 pulses per millimetre
        dev.axis[1] = dev.axis[2] = dev.axis[0];
        std::memset(&cut, 0, sizeof cut);
        cut.level[0] = {1, 0, 0, 100, 8000};
        cut.level[1] = {1, 0, 0, 300, 5000};
        cut.nStartRate = 1000, cut.fFinalAcc = 3000, cut.dJumpSpeed = 300, cut.dWorkSpeed = 100;
        cut.nCornerSpeed = 20, cut.nSweepRampPulses = 50;
        sweep = cut;
        CString name = "plan";
        EXPECT_EQ(LaserWriteStartOutFile(file, dev, cut, sweep, p1, c1, p2, c2, 0, CDRect(0, 0, 10, 10), 0, 0,
                                         0, nullptr, name),
                  16896u);
    }
    ULONG Plan(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out, CArray<C3DDPoint, C3DDPoint&>& pts,
               CWordArray& flags, int direct = 0) {
        return GetLaserRealNewMoveLineArray(out, pts, flags, p1, c1, direct, dev, cut, 0, 0, 0);
    }
    // Index of the entry nearest to a path speed on a record's major axis.
    int IndexOfSpeed(const tagNEWMOVELINE& r, double speed) const {
        const double major = (r.byAxis & 0x0F) ? r.nY : r.nX;
        const double rate = speed * 100 * major / std::hypot((double)r.nX, (double)r.nY);
        const uint32_t period = (uint32_t)(16000000 / rate + 0.5);
        int best = 0;
        for (INT_PTR i = 1; i < p1.GetSize(); ++i)
            if (std::llabs((long long)p1[i] - period) < std::llabs((long long)p1[best] - period))
                best = (int)i;
        return best;
    }
};

void Circle(CArray<C3DDPoint, C3DDPoint&>& pts, CWordArray& flags, double radius, int n) {
    pts.RemoveAll();
    flags.RemoveAll();
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n;
        C3DDPoint p(radius * std::cos(a), radius * std::sin(a), 0);
        pts.Add(p);
        flags.Add(i == n ? 0 : 1);
    }
}

} // namespace

TEST(LaserPlanExport, ArraysInAndOut) {
    Job job;
    CArray<tagNEWMOVELINE, tagNEWMOVELINE&> out;
    tagNEWMOVELINE stale{};
    stale.nX = 77;
    out.Add(stale);
    CArray<C3DDPoint, C3DDPoint&> pts;
    CWordArray flags;
    C3DDPoint a(1, 1, 0), b(21.004, 1, 0), c(21.004, 21.004, 0);
    pts.Add(a);
    flags.Add(1);
    EXPECT_EQ(job.Plan(out, pts, flags), 0u);
    ASSERT_EQ(out.GetSize(), 1); // fewer than two points: untouched
    EXPECT_EQ(out[0].nX, 77);

    pts.Add(b);
    pts.Add(c);
    pts.Add(a);
    flags.Add(1);
    flags.Add(1); // one flag short of one per point: still one per segment
    ASSERT_EQ(job.Plan(out, pts, flags), 3u);
    ASSERT_EQ(out.GetSize(), 3);
    EXPECT_EQ(out[0].nX, 2000);
    EXPECT_EQ(out[1].nY, 2000);
    EXPECT_EQ(out[2].nX, 2000);
    EXPECT_EQ(out[2].nY, 2000);
    EXPECT_EQ(out[2].byDir & (MOVE_DIR_X | MOVE_DIR_Y), 0);
    EXPECT_EQ(flags.GetSize(), pts.GetSize());
    EXPECT_DOUBLE_EQ(pts[1].x, 21.0); // on the pulse grid

    // Input that cannot be planned empties the output.
    CWordArray noFlags;
    EXPECT_EQ(job.Plan(out, pts, noFlags), 0u);
    EXPECT_EQ(out.GetSize(), 0);
    CDWordArray noPeriods;
    ASSERT_EQ(job.Plan(out, pts, flags), 3u);
    EXPECT_EQ(GetLaserRealNewMoveLineArray(out, pts, flags, noPeriods, job.c1, 0, job.dev, job.cut, 0, 0, 0),
              0u);
    EXPECT_EQ(out.GetSize(), 0);
}

TEST(LaserPlanExport, ArcsRunAtTheArcSpeedOfThePathCalculationLibrary) {
    Job job;
    CArray<tagNEWMOVELINE, tagNEWMOVELINE&> out;
    CArray<C3DDPoint, C3DDPoint&> pts;
    CWordArray flags;

    // No arc table: a circle of 4-degree corners runs at the work speed (20 / sin 4 degrees is above it).
    Circle(pts, flags, 10, 90);
    ASSERT_EQ(job.Plan(out, pts, flags), 90u);
    EXPECT_EQ(out[45].nSpeedIndex, job.IndexOfSpeed(out[45], 100));

    // Arcs up to 20 mm radius at 30 mm/s: the same circle is recognised and held to 30 mm/s.
    job.cut.nArcRadius[0] = 20;
    job.cut.nArcSpeedTable[0] = 30;
    Circle(pts, flags, 10, 90);
    ASSERT_EQ(job.Plan(out, pts, flags), 90u);
    EXPECT_NEAR(out[45].nSpeedIndex, job.IndexOfSpeed(out[45], 30), 1);
    EXPECT_EQ(out[45].nStartIndex, out[45].nSpeedIndex);

    // Direct mode ignores arcs and stops at every corner.
    Circle(pts, flags, 10, 90);
    ASSERT_EQ(job.Plan(out, pts, flags, 1), 90u);
    for (INT_PTR i = 0; i < out.GetSize(); ++i)
        EXPECT_EQ(out[i].nStartIndex, 0) << i;
}
