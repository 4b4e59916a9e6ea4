// Path base classes: kind classification, the base archive record by document version, the laser base's
// mode group and power, the base answers of the virtual operations.
#include "lasersweeppath.h"
#include "pathtestkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace pathtest;

namespace {

// The record every version writes: priority 3, calc 2, colour 5, seed (1.5, -2.25), layer 4, extend 6,
// order 7, key ids 10 and 20 (a 16-bit count below 0xFFFF, then the ids).
Bytes BaseRecord(bool layerAndExtend, bool order) {
    Bytes b;
    b.Put<int32_t>(3).Put<int32_t>(2).Put<int32_t>(5).Put<double>(1.5).Put<double>(-2.25);
    if (layerAndExtend)
        b.Put<int32_t>(4).Put<int32_t>(6);
    if (order)
        b.Put<int32_t>(7);
    b.Put<uint16_t>(2).Put<uint16_t>(10).Put<uint16_t>(20);
    return b;
}

void FillRecordFields(TestPath& p) {
    p.Priority() = 3;
    p.CalcType() = 2;
    p.SlctColor() = 5;
    p.Seed() = CDPoint(1.5, -2.25);
    p.SetLayerID(4);
    p.SetExtendStyle(6);
    p.Order() = 7;
    p.Keys().Add(10);
    p.Keys().Add(20);
}

} // namespace

TEST(PathKinds, LaserAndMachineRangesByKindCode) {
    struct Case {
        int kind, laser, machine;
    } cases[] = {{0, 0, 0},  {1, 1, 0},  {7, 1, 0},  {8, 1, 0},  {9, 0, 0},
                 {30, 0, 0}, {31, 0, 1}, {38, 0, 1}, {39, 0, 1}, {40, 0, 0}};
    for (const Case& c : cases) {
        TestPath p(1, 0, c.kind);
        EXPECT_EQ(p.IsLaserPath(), c.laser) << c.kind;
        EXPECT_EQ(p.IsMachinePath(), c.machine) << c.kind;
    }
}

TEST(BasePath, WritesEveryFieldWhateverTheVersion) {
    TestPath p(12, 0);
    FillRecordFields(p);
    const auto bytes = Stored([&](CArchive& ar) { p.CBasePath::WriteEle(ar); });
    EXPECT_EQ(bytes, BaseRecord(true, true).b);
}

TEST(BasePath, LongKeyListTakesTheWideCount) {
    // 0xFFFF ids or more: the 16-bit count 0xFFFF, then the count as 32 bits.
    TestPath p(1, 0);
    for (int i = 0; i < 0x10000; i++)
        p.Keys().Add((WORD)i);
    const auto bytes = Stored([&](CArchive& ar) { p.CBasePath::WriteEle(ar); });
    ASSERT_EQ(bytes.size(), 40u + 2 + 4 + 2 * 0x10000);
    EXPECT_EQ(bytes[40], 0xFF);
    EXPECT_EQ(bytes[41], 0xFF);
    EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24, 0x10000);
    TestPath back;
    Loaded(bytes, [&](CArchive& ar) { back.CBasePath::ReadEle(nullptr, ar, 1, 215); });
    EXPECT_EQ(back.Keys().GetSize(), 0x10000);
    EXPECT_EQ(back.GetMaxKeyID(), 0xFFFF);
}

TEST(BasePath, ReadsTheFieldsItsDocumentVersionHolds) {
    struct Case {
        int version;
        bool layerAndExtend, order;
    } cases[] = {
        {207, false, false}, {208, false, false}, {214, true, false}, {215, true, true}, {219, true, true}};
    for (const Case& c : cases) {
        // 208 holds the layer but not yet the extend style.
        Bytes b;
        b.Put<int32_t>(3).Put<int32_t>(2).Put<int32_t>(5).Put<double>(1.5).Put<double>(-2.25);
        if (c.version >= 208)
            b.Put<int32_t>(4);
        if (c.version >= 209)
            b.Put<int32_t>(6);
        if (c.version >= 215)
            b.Put<int32_t>(7);
        b.Put<uint16_t>(2).Put<uint16_t>(10).Put<uint16_t>(20);
        b.Put<int32_t>(0x5A5A); // the next value must be read in step
        if (c.version == 207 || c.version == 214 || c.version == 215) {
            EXPECT_EQ(b.b.size() - 4, BaseRecord(c.layerAndExtend, c.order).b.size());
        }
        TestPath p(0, 0);
        p.SetLayerID(99);
        p.SetExtendStyle(99);
        p.Order() = 99;
        int next = 0;
        Loaded(b.b, [&](CArchive& ar) {
            p.CBasePath::ReadEle(nullptr, ar, 42, c.version);
            ar >> next;
        });
        EXPECT_EQ(p.GetSrcEleID(), 42) << c.version;
        EXPECT_EQ(p.Priority(), 3);
        EXPECT_EQ(p.CalcType(), 2);
        EXPECT_EQ(p.GetCalcTypeSlctColor(), 5);
        EXPECT_EQ(p.Seed().y, -2.25);
        EXPECT_EQ(p.GetLayerID(), c.version >= 208 ? 4 : 0) << c.version;
        EXPECT_EQ(p.GetExtendStyle(), c.version >= 209 ? 6 : 0) << c.version;
        EXPECT_EQ(p.Order(), c.version >= 215 ? 7 : 0) << c.version;
        ASSERT_EQ(p.Keys().GetSize(), 2) << c.version;
        EXPECT_EQ(p.GetMaxKeyID(), 20);
        EXPECT_EQ(next, 0x5A5A) << c.version;
    }
}

TEST(BasePath, BaseAnswersOfTheVirtualOperations) {
    CBasePath p(5, 2);
    double zMin = 1, zMax = 1;
    EXPECT_TRUE(p.GetOutRange(zMin, zMax).IsRectNull());
    EXPECT_EQ(zMin, 0);
    EXPECT_EQ(zMax, 0);
    EXPECT_EQ(p.GetDesignPathType(), 0);
    EXPECT_STREQ((LPCSTR)p.GetInitParaFileName(), "nullpath.cfg");
    CString name("kept");
    EXPECT_EQ(p.EditPara(name, nullptr), 0);
    EXPECT_EQ(p.CreateNew(), nullptr);
    EXPECT_EQ(p.GetCurrAccLength(), 1000.0);
    CDRect r;
    CDPointArray pts;
    EXPECT_EQ(p.GetRectSlctPoints(r, pts), -1);
    EXPECT_EQ(p.MovePathRingPrev(0), -1);
    EXPECT_EQ(p.MovePathRingNext(0), -1);
    EXPECT_EQ(p.SetPathStart(0, CDPoint()), 0);
    int unit = 0;
    EXPECT_EQ(p.GetMaxSpeed(unit), 0.0);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(p.GetMaxKeyID(), 0);
    EXPECT_EQ(p.IsLaserPath(), 0);
    EXPECT_EQ(p.SetExtendStyle(3), 3);
    EXPECT_EQ(p.ResetEleID(8), 8);
}

TEST(BasePath, CalcAndMoveKeepTheRealOutputRectangle) {
    TestPath p(1, 0);
    CRingArray rings;
    rings.AddLine(CDPoint(1, 2), CDPoint(4, 6));
    p.Calc(7, rings);
    EXPECT_EQ(p.GetSrcEleID(), 7);
    EXPECT_TRUE(p.GetRealOutRect() == CDRect(1, 2, 4, 6));
    CDPoint seed(1, 1);
    p.SetCalcTypePtFill(seed);
    EXPECT_EQ(p.CalcType(), PATH_CALC_POINT_FILL);
    p.CBasePath::MoveEle(10, -1);
    EXPECT_TRUE(p.GetRealOutRect() == CDRect(11, 1, 14, 5));
    EXPECT_EQ(p.Seed().x, 11);
    EXPECT_EQ(p.Seed().y, 0);
    p.SetCalcTypeSlctColor(4);
    EXPECT_EQ(p.CalcType(), PATH_CALC_BY_COLOR);
    EXPECT_EQ(p.GetCalcTypeSlctColor(), 4);

    // The base copy hands the key ids over, replacing what the destination had.
    p.Keys().Add(3);
    p.Keys().Add(65535);
    TestPath dst;
    dst.Keys().Add(1);
    p.CBasePath::CopyDataToDst(&dst);
    ASSERT_EQ(dst.Keys().GetSize(), 2);
    EXPECT_EQ(dst.GetMaxKeyID(), 65535);
}

// A sweep with an area clip works the part of its covered region (even-odd) within the clip; the clip moves
// with the path, a copy's clip is its own, and without a clip the whole region is worked as before.
TEST(BasePath, AnAreaClipKeepsASweepToThePartItHolds) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(20, 20), CDPoint(40, 30), 0);
    rings.AddRectangle(CDPoint(22, 22), CDPoint(28, 28), 0);
    const auto extent = [](CLaserSweepPath& p) {
        CDRect box(1e9, 1e9, -1e9, -1e9);
        double length = 0;
        const CSweepPointArray& pts = p.GetScanPoints();
        INT_PTR at = 0;
        for (INT_PTR g = 0; g < p.GetGroupCounts().GetSize(); at += p.GetGroupCounts()[g], ++g)
            for (INT_PTR i = at; i < at + p.GetGroupCounts()[g]; ++i) {
                box.left = std::min(box.left, pts[i].x), box.right = std::max(box.right, pts[i].x);
                box.top = std::min(box.top, pts[i].y), box.bottom = std::max(box.bottom, pts[i].y);
                if (i > at)
                    length += std::fabs(pts[i].x - pts[i - 1].x);
            }
        return std::make_pair(box, length);
    };
    CLaserSweepPath whole(1, 1);
    whole.m_fLineSpace = 0.5f;
    EXPECT_EQ(whole.WorksArea(), true);
    ASSERT_TRUE(whole.CalcOnCover(1, rings));
    const auto [wholeBox, wholeLength] = extent(whole);
    EXPECT_NEAR(wholeLength, (200.0 - 36.0) / 0.5, 20.0); // the hole unswept

    CLaserSweepPath left(1, 1);
    left.m_fLineSpace = 0.5f;
    CRingArray clip;
    clip.AddRectangle(CDPoint(0, 0), CDPoint(30, 100), 0);
    left.SetAreaClip(&clip);
    ASSERT_TRUE(left.CalcOnCover(1, rings));
    const auto [leftBox, leftLength] = extent(left);
    EXPECT_LE(leftBox.right, 30 + 1e-6);
    EXPECT_GE(leftBox.left, 20 - 1e-6);
    EXPECT_NEAR(leftLength, (100.0 - 36.0) / 0.5, 12.0);

    // The clip goes with a move; a copy sharing it keeps its own when one of them changes.
    CLaserSweepPath copy(1, 1);
    copy.SetAreaClip(left.GetAreaClip());
    left.MoveEle(5, 0);
    EXPECT_NEAR(left.GetAreaClip()->GetOutRect().right, 35, 1e-3);
    EXPECT_NEAR(copy.GetAreaClip()->GetOutRect().right, 30, 1e-3);
    // A clip of no rings is none.
    CRingArray none;
    copy.SetAreaClip(&none);
    EXPECT_EQ(copy.GetAreaClip(), nullptr);
    // A cut is no area path.
    EXPECT_FALSE(CBasePath::IsAreaKind(DESIGN_PATH_LASER_CUT));
    EXPECT_TRUE(CBasePath::IsAreaKind(DESIGN_PATH_MACHINE_SWEEP));
}

TEST(LaserBasePath, DefaultCurveAndMaxPower) {
    TestLaserPath p;
    EXPECT_EQ(p.Curve().nLevel[0], 15);
    EXPECT_EQ(p.Curve().nLevel[15], 255);
    EXPECT_FLOAT_EQ(p.Curve().fPercent[0], 6.25f);
    EXPECT_FLOAT_EQ(p.Curve().fPercent[15], 100.0f);
    p.MaxPower() = 100;
    EXPECT_EQ(p.GetMaxPowerOut(), 255);
    p.MaxPower() = 50;
    EXPECT_EQ(p.GetMaxPowerOut(), 127);
    EXPECT_EQ(p.IsSweepPath(), 1);
}

TEST(LaserBasePath, ModeGroupFollowsTheTable) {
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    TestLaserPath a, b, c;
    std::strcpy(a.Mode().szName, "M1");
    std::strcpy(b.Mode().szName, "M1");
    std::strcpy(c.Mode().szName, "M2");

    a.UpdateModeInfoGroup(modes); // empty table: appended
    EXPECT_EQ(modes.GetSize(), 1);
    EXPECT_EQ(a.GetModeGroup(), 0);
    b.UpdateModeInfoGroup(modes); // an equal record: no growth
    EXPECT_EQ(modes.GetSize(), 1);
    EXPECT_EQ(b.GetModeGroup(), 0);
    c.UpdateModeInfoGroup(modes);
    EXPECT_EQ(modes.GetSize(), 2);
    EXPECT_EQ(c.GetModeGroup(), 1);

    // A record changed in its last byte no longer matches its entry.
    a.Mode().dLeadOutAngle = 1;
    a.UpdateModeInfoGroup(modes);
    EXPECT_EQ(a.GetModeGroup(), 2);
    EXPECT_EQ(modes.GetSize(), 3);
    // A mode set from the table finds its entry again.
    tagLASERMODEINFO second = modes[1];
    a.SetModeInfoDetail(second);
    a.UpdateModeInfoGroup(modes);
    EXPECT_EQ(a.GetModeGroup(), 1);
    EXPECT_EQ(modes.GetSize(), 3);
}

// Every job writer (laser cut, drill, sweep, image, the job's rectangles, the router's text) mirrors a y in
// the job rectangle on the decimals of its edges and the y: a y a hair from the job's far edge, or a job far
// from the origin, is mirrored to the decimal its digits give, where the binary difference has lost it.
TEST(BasePath, AYMirroredInTheJobIsTheDecimalOfItsTerms) {
    const struct Case {
        double top, bottom, y, mirrored;
    } cases[] = {
        {0, 1000.1, 999.9875, 0.1125},           // binary 0.11250000000006821
        {0, 2273.6, 2273.5873, 0.0127},          // binary 0.012699999999767897
        {-29.11, -9.11, -9.1227, 29.1227},       // binary 29.122700000000002
        {400.05, 1650.35, 1650.2373, -399.9373}, // binary -399.93730000000005
        {0, 200, 0.0127, 199.9873},
        {1650.35, 400.05, 1650.2373, -399.9373}, // edges either way round
        {0, 200, -0.0127, 200.0127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const CDRect job(0, c.top, 10, c.bottom);
        EXPECT_EQ(CBasePath::FlippedY(job, c.y), c.mirrored);
    }
    // A y given as the sum of two terms (a hole's centre and its point) is mirrored on both.
    EXPECT_EQ(CBasePath::FlippedY(CDRect(0, 0, 10, 1000.1), 999.9, 0.0875), 0.1125);
}
