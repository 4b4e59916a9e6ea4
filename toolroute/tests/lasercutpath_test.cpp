// The laser cut path: calculation, ring editing, drawing and its two stored forms.
#include "lasercutpath.h"

#include "pathtestkit.h"

#include "colormanage.h"
#include "figuregeom.h"
#include "geomconst.h"
#include "ringnest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using pathtest::Bytes;
using pathtest::Loaded;
using pathtest::ScratchFile;
using pathtest::Stored;

// Access to the parameter fields the tests set.
class CutProbe : public CLaserCutPath {
public:
    using CLaserCutPath::CLaserCutPath;
    // The accessors hand out references to the base class's own members, so a test writes a
    // parameter straight into the path. The cases below use position 0 for an outside cut, 1 for
    // inside, 2 for on the contour, and 3 for the order that forces compensation off.
    int& CutPos() { return m_nCutPos; }
    int& Compensate() { return m_bCompensate; }
    float& CompDist() { return m_fCompDist; }
    int& EntryStyle() { return m_nEntryStyle; }
    float& EntryAngle() { return m_fEntryAngle; }
    float& EntryLength() { return m_fEntryLength; }
    int& ExitStyle() { return m_nExitStyle; }
    float& ExitLength() { return m_fExitLength; }
    // A value other than zero, of either sign, takes both leads away.
    float& CloseComp() { return m_fCloseComp; }
    int& CornerRound() { return m_bCornerRound; }
    float& CornerRadius() { return m_fCornerRadius; }
    int& Direction() { return m_nDirection; }
    int& StartAtCorner() { return m_bStartAtCorner; }
    int& ModeGroup() { return m_nModeGroup; }
    tagLASERMODEINFO& Mode() { return m_ModeInfo; }
    tagLASERPOWERCURVE& Curve() { return m_PowerCurve; }
    int& Layer() { return m_nLayerID; }
    int& Priority() { return m_nPriority; }
    int& HeaderOption() { return m_nHeaderOption; }
    float& SwivelAngle() { return m_fSwivelAngle; }
    float& DashLength() { return m_fDashLength; }
    float MinPower() const { return GetMinPower(); }
    // The length word is reached through the base class's getter and setter, unlike the plain
    // fields around it.
    float LengthWord() const { return GetLengthWord(); }
    void SetLength(float v) { SetLengthWord(v); }
    int ModeKind() const { return m_nLaserPara1; }
    // Holds one region number for each cut ring once Calc has run.
    CWordArray& Keys() { return m_KeyIDArray; }
};

// For a positive side s the corners run counter-clockwise with y upwards, starting at (x, y).
// Figure 0 is therefore the bottom side, 1 the right, 2 the top and 3 the left. The tests on
// flags, start points and direction depend on that order.
void Square(CRingArray& rings, double x, double y, double s) {
    CDPointArray p;
    p.Add(CDPoint(x, y));
    p.Add(CDPoint(x + s, y));
    p.Add(CDPoint(x + s, y + s));
    p.Add(CDPoint(x, y + s));
    rings.AddPolygon(p);
}

void ExpectPoint(CDPoint p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-6) << what;
    EXPECT_NEAR(p.y, y, 1e-6) << what;
}

// Axis-parallel lines widen a bounding rectangle by a few hundred-thousandths.
void ExpectRect(const CDRect& r, double l, double t, double rt, double b) {
    EXPECT_NEAR(r.left, l, 1e-4);
    EXPECT_NEAR(r.top, t, 1e-4);
    EXPECT_NEAR(r.right, rt, 1e-4);
    EXPECT_NEAR(r.bottom, b, 1e-4);
}

// Every figure of both sets, byte for byte.
bool SameRings(CRingArray& a, CRingArray& b) {
    // The counts are compared first, here and for each ring, so the figure indices taken from a
    // are also valid in b.
    if (a.GetRingNumbers() != b.GetRingNumbers())
        return false;
    for (int r = 0; r < a.GetRingNumbers(); r++) {
        if (a.GetRingFigureNumber(r) != b.GetRingFigureNumber(r))
            return false;
        for (int k = 0; k < a.GetRingFigureNumber(r); k++) {
            const tagFIGURE fa = a.GetFigure(r, k), fb = b.GetFigure(r, k);
            // The byte comparison covers flags and unused points as well as coordinates. It is
            // stricter than a geometric test: 0.0 and -0.0 would count as different.
            if (std::memcmp(&fa, &fb, sizeof(tagFIGURE)) != 0)
                return false;
        }
    }
    return true;
}

// A 10 x 10 square with a 4 x 4 hole, and a 2 x 2 square apart.
void Element(CRingArray& rings) {
    // The tests rely on what these sizes give: three closed rings, exactly one of them a hole, and
    // an outer rectangle from (0, 0) to (22, 10).
    Square(rings, 0, 0, 10);
    Square(rings, 3, 3, 4);
    Square(rings, 20, 0, 2);
}

TEST(LaserCutPath, KindAnswersAndFactoryCodes) {
    // Both codes must create a cut path, and both objects then answer with the plain cut type. The
    // edge-extend code cannot be recovered from the finished object.
    for (int kind : {DESIGN_PATH_LASER_CUT, DESIGN_PATH_EDGE_EXTEND}) {
        std::unique_ptr<CBasePath> p(CPathManager::CreateDesignPath(kind));
        ASSERT_NE(dynamic_cast<CLaserCutPath*>(p.get()), nullptr) << kind;
        EXPECT_EQ(p->GetDesignPathType(), DESIGN_PATH_LASER_CUT);
    }
    // Both shared values are set away from what a reset would leave, so the checks after
    // construction can tell which one the constructor touches.
    ToolDirection() = C3DDPoint(0, 1, 0);
    StartLineFlag() = 1;
    CutProbe p(3, 2);
    EXPECT_EQ(ToolDirection(), C3DDPoint(1, 0, 0));
    EXPECT_EQ(StartLineFlag(), 1); // construction resets the direction alone
    EXPECT_EQ(std::string(p.GetInitParaFileName()), "lasercutinitpath.cfg");
    EXPECT_EQ(p.IsSweepPath(), 0);
    EXPECT_EQ(p.IsLaserPath(), 1);
    // Starts at 0 so that the 1 checked afterwards must have been written by the call.
    int unit = 0;
    p.GetMaxSpeed(unit);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(p.MinPower(), 0.0f);
    CRingArray none;
    CDRect job(0, 0, 100, 50);
    tagDEVICEPARA dev{};
    EXPECT_EQ(p.GetStartPoint(job, dev), C3DDPoint(0, 0, 0));
}

TEST(LaserCutPath, NearestOrderOnTheContourWithoutNestingOrLeads) {
    CutProbe p(1, 0);
    p.CutPos() = 2;
    // A lead style and length are set on purpose. The empty lead lists at the end then result from
    // the cut position and not from an unset style.
    p.EntryStyle() = LEAD_LINE;
    p.EntryLength() = 1;
    CRingArray rings;
    Element(rings);
    // A clockwise ring keeps its sense: there is no SetAdvDrct at this position.
    CDPointArray cw;
    cw.Add(CDPoint(30, 0));
    cw.Add(CDPoint(30, 2));
    cw.Add(CDPoint(32, 2));
    cw.Add(CDPoint(32, 0));
    rings.AddPolygon(cw);
    // The expected result is a separate copy put through the nearest-distance sort alone.
    // Comparing it byte for byte also rules out any offset, reversal or nesting step in Calc.
    CRingArray expected;
    expected.Add(rings);
    SortbyNearDist(expected);
    p.Calc(1, rings);
    EXPECT_TRUE(SameRings(p.GetCutRings(), expected));
    EXPECT_EQ(p.GetEntryFigs().GetSizes(), 0);
    EXPECT_EQ(p.GetExitFigs().GetSizes(), 0);
}

TEST(LaserCutPath, RotateCutSwitchesTheCompensationOff) {
    CutProbe p(1, 0);
    p.CutPos() = 3;
    // Compensation is requested with a real distance, so an offset would show in the outer
    // rectangle. Calc also writes the switch in the path itself back to 0.
    p.Compensate() = 1;
    p.CompDist() = 0.5f;
    p.Direction() = 1;
    CRingArray rings;
    Element(rings);
    p.Calc(1, rings);
    EXPECT_EQ(p.Compensate(), 0);
    CRingArray& cut = p.GetCutRings();
    ASSERT_EQ(cut.GetRingNumbers(), 3);
    // Not offset; the hole is cut before the square around it.
    ExpectRect(cut.GetOutRect(), 0, 0, 22, 10);
    // The rings are recognised by their first point, because sorting may change their index and
    // any corner may be the start. The hole's corners all lie within 3..7, the large square's lie
    // at 0 or 10, and the small square from x = 20 on matches neither test.
    int holeAt = -1, squareAt = -1;
    for (int r = 0; r < 3; r++) {
        const CDPoint first = cut.GetFigure(r, 0).pt[0];
        if (first.x >= 3 && first.x <= 7 && first.y >= 3 && first.y <= 7)
            holeAt = r;
        else if (first.x <= 10 && first.y <= 10)
            squareAt = r;
    }
    EXPECT_LT(holeAt, squareAt);
    EXPECT_EQ(p.GetEntryFigs().GetSizes(), 0);
    // One region number per cut ring, however often the path is calculated.
    p.Calc(1, rings);
    // The second Calc must replace the region numbers and not append to them: three rings give
    // three numbers, the largest being 2.
    EXPECT_EQ(p.Keys().GetSize(), 3);
    EXPECT_EQ(p.GetMaxKeyID(), 2);
}

TEST(LaserCutPath, CompensationSides) {
    struct Case {
        // Each side moves by half the distance. With 0.2 outside, the square 0..10 becomes
        // -0.1..10.1, and inside it becomes 0.1..9.9. A negative distance turns the outside cut
        // inwards.
        int pos;
        float dist;
        double left, right; // of the offset 10 x 10 square
    } cases[] = {
        {1, 0.2f, 0.1, 9.9},   // inside
        {0, 0.2f, -0.1, 10.1}, // outside, around the frame's hole
        {0, -0.2f, 0.1, 9.9},  // a negative distance still finds its frame outside the contours
    };
    for (const Case& c : cases) {
        CutProbe p(1, 0);
        p.CutPos() = c.pos;
        p.Compensate() = 1;
        p.CompDist() = c.dist;
        CRingArray rings;
        Square(rings, 0, 0, 10);
        p.Calc(1, rings);
        // Exactly one ring may come out, so nothing that helped to form the outside offset may
        // remain among the cut rings.
        ASSERT_EQ(p.GetCutRings().GetRingNumbers(), 1) << c.pos << " " << c.dist;
        const CDRect box = p.GetCutRings().GetOutRect();
        EXPECT_NEAR(box.left, c.left, 1e-3) << c.pos << " " << c.dist;
        EXPECT_NEAR(box.right, c.right, 1e-3) << c.pos << " " << c.dist;
    }
}

TEST(LaserCutPath, LeadsAndWhatSuppressesThem) {
    struct Case {
        // Three leads means one for each closed ring of the element. The other rows each change
        // one condition, and any one of them is enough to bring both the entry and the exit leads
        // to zero.
        int pos;
        float closeComp;
        bool open;
        int leads;
    } cases[] = {
        {0, 0, false, 3}, {1, 0, false, 3}, {0, 0.2f, false, 0}, {1, -0.2f, false, 0},
        {0, 0, true, 0},  {1, 0, true, 0},  {2, 0, false, 0},
    };
    for (const Case& c : cases) {
        CutProbe p(1, 0);
        p.CutPos() = c.pos;
        p.CloseComp() = c.closeComp;
        p.EntryStyle() = LEAD_LINE;
        p.EntryLength() = 0.5f;
        p.ExitStyle() = 1;
        p.ExitLength() = 0.5f;
        CRingArray rings;
        Element(rings);
        // A single open line is added beside the three closed rings. It takes the leads from the
        // whole element, not just from itself.
        if (c.open)
            rings.AddLine(CDPoint(40, 0), CDPoint(45, 0));
        p.Calc(1, rings);
        EXPECT_EQ(p.GetEntryFigs().GetSizes(), c.leads) << c.pos << " " << c.closeComp << " " << c.open;
        EXPECT_EQ(p.GetExitFigs().GetSizes(), c.leads) << c.pos << " " << c.closeComp << " " << c.open;
    }
}

TEST(LaserCutPath, CallersRingsStayAsTheyWere) {
    CutProbe p(1, 0);
    p.CutPos() = 0;
    // Compensation, corner rounding and leads are all switched on, since these are the settings
    // that reshape contours. If Calc worked on the caller's rings, the comparison with the copy
    // taken beforehand would fail.
    p.Compensate() = 1;
    p.CompDist() = 0.4f;
    p.CornerRound() = 1;
    p.CornerRadius() = 0.5f;
    p.EntryStyle() = LEAD_LINE;
    p.EntryLength() = 1;
    CRingArray rings, before;
    Element(rings);
    before.Add(rings);
    p.Calc(1, rings);
    EXPECT_TRUE(SameRings(rings, before));
    EXPECT_EQ(p.GetCutRings().GetRingNumbers(), 3);
    // A second path of the element sees the same contours.
    CutProbe q(1, 0);
    // Cutting on the contour without compensation gives the bare outline, so the rectangle 0..22
    // by 0..10 would reveal an offset left behind by the first path.
    q.CutPos() = 2;
    q.Calc(1, rings);
    EXPECT_EQ(q.GetCutRings().GetRingNumbers(), 3);
    ExpectRect(q.GetCutRings().GetOutRect(), 0, 0, 22, 10);
}

TEST(LaserCutPath, CutFlagsClearedAndToggledWithinTolerance) {
    CutProbe p(1, 0);
    p.CutPos() = 2;
    CRingArray rings;
    Square(rings, 0, 0, 10);
    // Flags set by hand before Calc are cleared.
    tagFIGURE f = rings.GetFigure(0, 0);
    f.flag = 1;
    rings.SetFigure(0, 0, f);
    // The rounded rectangle supplies arcs beside the plain square, and its bottom side also lies
    // on y = 0. Its lower left corner arc has its centre at (23, 3) and a radius of 3.
    rings.AddRdRect(CDPoint(20, 0), CDPoint(30, 10), 3, 0, 0);
    p.Calc(1, rings);
    CRingArray& cut = p.GetCutRings();
    for (int r = 0; r < cut.GetRingNumbers(); r++) {
        for (int k = 0; k < cut.GetRingFigureNumber(r); k++) {
            // Only lines are checked, as they are the figures whose cut flag can be toggled here.
            if (cut.GetFigure(r, k).type == FIG_LINE) {
                EXPECT_EQ(cut.GetFigure(r, k).flag, 0);
            }
        }
    }

    // The bottom side of the square, 0.1 away with tolerance 0.1: toggled, and back.
    auto bottomFlag = [&] {
        // The side is found by its position on each call, not by a stored index, since Calc may
        // reorder rings or move their start. The limit x < 15 leaves out the rounded rectangle's
        // bottom side, and -1 matches neither flag value.
        for (int r = 0; r < cut.GetRingNumbers(); r++)
            for (int k = 0; k < cut.GetRingFigureNumber(r); k++) {
                const tagFIGURE g = cut.GetFigure(r, k);
                const CDPoint a = g.pt[0], b = g.pt[3];
                if (g.type == FIG_LINE && std::fabs(a.y) < 1e-9 && std::fabs(b.y) < 1e-9 && a.x < 15)
                    return (int)g.flag;
            }
        return -1;
    };
    const CDRect view(0, 0, 100, 100);
    // The tolerance is inclusive: a point exactly 0.1 away still toggles. With no device context
    // and no output object the flag changes without any drawing.
    EXPECT_EQ(p.ChangeLaserCutFlag(nullptr, nullptr, view, 0, CDPoint(5, -0.1), 0.1), 1);
    EXPECT_EQ(bottomFlag(), 1);
    EXPECT_EQ(p.ChangeLaserCutFlag(nullptr, nullptr, view, 0, CDPoint(5, -0.1), 0.1), 1);
    EXPECT_EQ(bottomFlag(), 0);
    // At 0.2 from the side the point is beyond the tolerance, so the call returns 0.
    EXPECT_EQ(p.ChangeLaserCutFlag(nullptr, nullptr, view, 0, CDPoint(5, -0.2), 0.1), 0);
    // Near the rounded rectangle's lower left corner arc: refused.
    const double c = 23 - 3 / std::sqrt(2.0);
    // With c about 20.879 the point is (20.879, 0.879), which is 3 from the centre (23, 3) and so
    // lies on the arc itself. The refusal is due to the kind of figure, not to the distance.
    EXPECT_EQ(p.ChangeLaserCutFlag(nullptr, nullptr, view, 0, CDPoint(c, c - 20), 0.1), 0);
}

TEST(LaserCutPath, NearPathIdNeedsADistanceBelowTheTolerance) {
    CutProbe p(1, 0);
    p.CutPos() = 2;
    CRingArray rings;
    Square(rings, 0, 0, 10);
    p.Calc(1, rings);
    CDPoint pt(5, -0.5), nearPt;
    CRingArray hit;
    int ring = -1;
    double distance = 0;
    // The limit is strict here, unlike in the flag toggle: 0.5 against 0.5 is a miss. The measured
    // distance is still handed back on that miss.
    EXPECT_EQ(p.GetNearPathID(pt, hit, ring, nearPt, distance, 0.5), 0);
    EXPECT_NEAR(distance, 0.5, 1e-12);
    EXPECT_EQ(p.GetNearPathID(pt, hit, ring, nearPt, distance, 0.50001), 1);
    EXPECT_EQ(ring, 0);
    ExpectPoint(nearPt, 5, 0, "nearest");
    EXPECT_EQ(hit.GetRingNumbers(), 1);
    // The box that spares far paths the measuring follows the rings when they move.
    CDPoint here(5, -0.1), there(105, -0.1);
    EXPECT_EQ(p.GetNearPathID(here, hit, ring, nearPt, distance, 0.5), 1);
    // After the move the old place must miss and the new one must hit. The hit at x = 105 is the
    // telling check, because a box left at 0..10 would reject that point before anything was
    // measured.
    p.MoveEle(100, 0);
    EXPECT_EQ(p.GetNearPathID(here, hit, ring, nearPt, distance, 0.5), 0);
    EXPECT_EQ(p.GetNearPathID(there, hit, ring, nearPt, distance, 0.5), 1);
}

TEST(LaserCutPath, SetPathStartOnASideAndAtACorner) {
    CFigureArray none;
    {
        CutProbe p(1, 0);
        CRingArray rings;
        Square(rings, 0, 0, 10);
        // The rings are put in directly without Calc, so their order, direction and start points
        // are exactly those built above.
        p.CopyDataFromSrc(rings, none, none);
        // The point lies 0.3 above the top side and is projected to (5, 10). That side runs from
        // (10, 10) to (0, 10) and is split there, which turns four figures into five: the ring
        // begins with the half to (0, 10) and ends with the half from (10, 10).
        EXPECT_EQ(p.SetPathStart(0, CDPoint(5, 10.3)), 1);
        CRingArray& cut = p.GetCutRings();
        ASSERT_EQ(cut.GetRingFigureNumber(0), 5);
        ExpectPoint(cut.GetFigure(0, 0).pt[0], 5, 10, "start");
        ExpectPoint(cut.GetFigure(0, 0).pt[3], 0, 10, "first piece");
        ExpectPoint(cut.GetFigure(0, 4).pt[0], 10, 10, "last piece");
        ExpectPoint(cut.GetFigure(0, 4).pt[3], 5, 10, "end");
    }
    {
        CutProbe p(1, 0);
        CRingArray rings;
        Square(rings, 0, 0, 10);
        p.CopyDataFromSrc(rings, none, none);
        // The point (10, 0) is where the bottom side ends and the right side begins. The ring is
        // only rotated so that the right side comes first. No figure is split, so no piece of zero
        // length appears.
        p.SetPathStart(0, CDPoint(10, 0));
        CRingArray& cut = p.GetCutRings();
        ASSERT_EQ(cut.GetRingFigureNumber(0), 4);
        ExpectPoint(cut.GetFigure(0, 0).pt[0], 10, 0, "corner start");
        ExpectPoint(cut.GetFigure(0, 0).pt[3], 10, 10, "whole figure");
    }
}

TEST(LaserCutPath, MoveRingsAmongTheirSiblings) {
    CFigureArray none;
    // Each ring is identified by the x of its first point: 3, 0, 20 and 30 are all different, so
    // the order can be read after every move.
    auto firstX = [](CLaserCutPath& p, int r) { return CDPoint(p.GetCutRings().GetFigure(r, 0).pt[0]).x; };
    CutProbe p(1, 0);
    CRingArray rings;
    Square(rings, 3, 3, 4);  // 0: the hole of ring 1
    Square(rings, 0, 0, 10); // 1
    Square(rings, 20, 0, 2); // 2
    Square(rings, 30, 0, 2); // 3
    p.CopyDataFromSrc(rings, none, none);
    // The hole has no sibling inside ring 1. Ring 1 is the first of the outer level in spite of
    // its index, because the hole stored before it belongs to another level.
    EXPECT_EQ(p.MovePathRingPrev(0), -1); // first of its level
    EXPECT_EQ(p.MovePathRingPrev(1), -1);
    EXPECT_EQ(p.MovePathRingNext(3), -1); // last of its level
    EXPECT_EQ(p.MovePathRingPrev(-1), -1);
    EXPECT_EQ(firstX(p, 0), 3);
    // Ring 2 goes before ring 1 and the hole inside it.
    EXPECT_EQ(p.MovePathRingPrev(2), 0);
    EXPECT_EQ(firstX(p, 0), 20);
    EXPECT_EQ(firstX(p, 1), 3);
    EXPECT_EQ(firstX(p, 2), 0);
    // And the square with its hole after ring 3.
    EXPECT_EQ(p.MovePathRingNext(2), 3);
    EXPECT_EQ(firstX(p, 0), 20);
    EXPECT_EQ(firstX(p, 1), 30);
    EXPECT_EQ(firstX(p, 2), 3);
    EXPECT_EQ(firstX(p, 3), 0);

    EXPECT_EQ(p.ReversePathRing(1), 1);
    CFigureArray figs;
    p.GetCutRings().GetRing(figs, 1);
    // The ring was built counter-clockwise, so direction 0 after the reversal stands for
    // clockwise.
    EXPECT_EQ(figs.GetAdvDirection(), 0);
}

// ---- Stored forms ----

void FillParameters(CutProbe& p) {
    // The values mostly differ from one another and from zero, so a field that is skipped or
    // stored in another's place shows up in the byte checks.
    p.Priority() = 4;
    p.Layer() = 7;
    p.CutPos() = 1;
    p.Compensate() = 1;
    p.CompDist() = 0.25f;
    p.EntryStyle() = 2;
    p.EntryAngle() = 45;
    p.EntryLength() = 1.5f;
    p.ExitStyle() = 5;
    p.ExitLength() = 2.5f;
    p.CloseComp() = -0.3f;
    p.StartAtCorner() = 1;
    p.Direction() = 1;
    p.ModeGroup() = 3;
    // Byte i of the mode record holds i + 1, up to 144 in the last one. Any single byte then tells
    // whether the record was shifted or cut.
    for (int i = 0; i < (int)sizeof(tagLASERMODEINFO); i++)
        reinterpret_cast<BYTE*>(&p.Mode())[i] = BYTE(i + 1);
    p.SetLength(12.5f);
    p.DashLength() = 3;
    p.SwivelAngle() = 30;
    p.CornerRadius() = 0.75f;
    p.HeaderOption() = 1;
    // Only the first level is changed; the rest of the curve keeps what construction gave it. The
    // archive test builds its expected curve the same way.
    p.Curve().nLevel[0] = 99;
}

std::vector<unsigned char> BlockBytes(CutProbe& p) {
    ScratchFile file("block.bin");
    {
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        // The 100 passed here does not choose the layout: the block still begins with 105. The
        // inner scope closes the file before its bytes are read back.
        EXPECT_EQ(p.SaveDesignToFile(f, 100), 1);
    }
    return file.Bytes();
}

// Copying the bytes avoids a misaligned or wrongly typed access. The bounds are not checked, so
// offset plus the size of T must lie within the buffer.
template <typename T> T At(const std::vector<unsigned char>& b, size_t offset) {
    T v;
    std::memcpy(&v, b.data() + offset, sizeof(T));
    return v;
}

TEST(LaserCutPath, ParameterBlockOfEachVersion) {
    CutProbe p(1, 0);
    FillParameters(p);
    const auto block = BlockBytes(p);
    // Offsets to keep: version at 0, priority at 4, layer at 8, compensation distance at 20, power
    // curve from 60, mode group at 224, mode record from 228 to 371, length word at 372, swivel
    // angle at 400 and header option at 412.
    ASSERT_EQ(block.size(), 416u);
    EXPECT_EQ(At<int32_t>(block, 0), 105);
    EXPECT_EQ(At<int32_t>(block, 4), 4);
    EXPECT_EQ(At<int32_t>(block, 8), 7);
    EXPECT_EQ(At<float>(block, 20), 0.25f);
    EXPECT_EQ(At<int32_t>(block, 60), 99);
    EXPECT_EQ(At<float>(block, 200), 100.0f);
    EXPECT_EQ(At<int32_t>(block, 224), 3);
    EXPECT_EQ(block[228], 1);
    EXPECT_EQ(block[371], 144);
    EXPECT_EQ(At<float>(block, 372), 12.5f);
    EXPECT_EQ(At<float>(block, 400), 30.0f);
    EXPECT_EQ(At<int32_t>(block, 412), 1);

    // Version 105 back and forth, byte for byte.
    {
        ScratchFile file("read105.bin");
        file.SetBytes(block);
        CFile f(file.Path(), CFile::modeRead);
        CutProbe q;
        // The 0 passed does not matter, and neither does the 105 passed for the older blocks
        // below. The reader follows the version word stored in the block.
        EXPECT_EQ(q.ReadDesignToFile(f, 0), 1);
        EXPECT_EQ(BlockBytes(q), block);
    }
    // Older versions: their fields, the missing ones 0, and nothing read past the block.
    struct Case {
        // The sizes grow step by step: 224, then 4 for the mode group, 96 for the mode record, 20
        // from the length word on and 24 for the last fields, which gives 368. Version 105
        // lengthens the mode record from 96 to 144 bytes and so reaches 416.
        int version;
        size_t size;
        int modeBytes;
    } cases[] = {{100, 224, 0}, {101, 228, 0}, {102, 324, 96}, {103, 344, 96}, {104, 368, 96}};
    for (const Case& c : cases) {
        // Each older block is cut out of the current one by leaving out the ranges its version
        // lacks, and the version word is then overwritten. For 100 and 101 the mode range is
        // empty, so that insert adds nothing.
        std::vector<unsigned char> old(block.begin(), block.begin() + 224);
        std::memcpy(old.data(), &c.version, 4);
        if (c.version >= 101)
            old.insert(old.end(), block.begin() + 224, block.begin() + 228);
        old.insert(old.end(), block.begin() + 228, block.begin() + 228 + c.modeBytes);
        if (c.version >= 103)
            old.insert(old.end(), block.begin() + 372, block.begin() + 392);
        if (c.version >= 104)
            old.insert(old.end(), block.begin() + 392, block.end());
        ASSERT_EQ(old.size(), c.size) << c.version;
        // One extra byte follows the block. With it in place a read that goes too far would
        // succeed, and the file position checked below would give it away.
        old.push_back(0xEE);
        ScratchFile file("readold.bin");
        file.SetBytes(old);
        CFile f(file.Path(), CFile::modeRead);
        CutProbe q;
        q.ReadDesignToFile(f, 105);
        EXPECT_EQ(f.GetPosition(), c.size) << c.version;
        EXPECT_EQ(q.CompDist(), 0.25f);
        EXPECT_EQ(q.Direction(), 1);
        EXPECT_EQ(q.ModeGroup(), c.version >= 101 ? 3 : 0) << c.version;
        const BYTE* mode = reinterpret_cast<const BYTE*>(&q.Mode());
        EXPECT_EQ(mode[0], c.modeBytes ? 1 : 0) << c.version;
        EXPECT_EQ(mode[95], c.modeBytes ? 96 : 0) << c.version;
        // An older mode record ends at byte 95, which holds 96. The tail that version 105 added
        // must be cleared.
        EXPECT_EQ(mode[96], 0) << c.version;
        EXPECT_EQ(q.LengthWord(), c.version >= 103 ? 12.5f : 0.0f) << c.version;
        EXPECT_EQ(q.DashLength(), c.version >= 103 ? 3.0f : 0.0f) << c.version;
        EXPECT_EQ(q.HeaderOption(), c.version >= 104 ? 1 : 0) << c.version;
        EXPECT_EQ(q.CornerRadius(), c.version >= 104 ? 0.75f : 0.0f) << c.version;
    }
    // A block cut short is the file's end-of-file error and changes nothing.
    {
        ScratchFile file("short.bin");
        // 300 bytes end inside the mode record, well after the compensation distance at offset 20.
        // That distance staying 0 shows that no field is taken over before the whole block has
        // been read.
        file.SetBytes(std::vector<unsigned char>(block.begin(), block.begin() + 300));
        CFile f(file.Path(), CFile::modeRead);
        CutProbe q;
        int cause = -1;
        try {
            q.ReadDesignToFile(f, 105);
        } catch (CFileException* e) {
            cause = e->m_cause;
            // MFC throws its exceptions as pointers, and the handler that ends one has to release
            // it with Delete.
            e->Delete();
        }
        EXPECT_EQ(cause, CFileException::endOfFile);
        EXPECT_EQ(q.CompDist(), 0.0f);
    }
    // CreateNew carries every parameter and no geometry.
    CRingArray rings;
    Square(rings, 0, 0, 10);
    // The source gets real cut rings first, so the empty ring set of the new path means something.
    // CopyDataToDst is the separate step that carries the geometry over.
    p.Calc(1, rings);
    std::unique_ptr<CBasePath> made(p.CreateNew());
    auto* fresh = static_cast<CutProbe*>(made.get());
    EXPECT_EQ(BlockBytes(*fresh), block);
    EXPECT_EQ(fresh->GetCutRings().GetRingNumbers(), 0);
    p.CopyDataToDst(made.get());
    EXPECT_TRUE(SameRings(fresh->GetCutRings(), p.GetCutRings()));
    EXPECT_EQ(fresh->GetEntryFigs().GetSizes(), p.GetEntryFigs().GetSizes());
}

// The archive record's cut fields up to the cut rings, as the writer gives them.
Bytes CutHead(const CutProbe& p, bool curve) {
    (void)p;
    Bytes b;
    // The values repeat those of FillParameters in the order of the record, which differs from the
    // order of the parameter block. The two have to be changed together.
    b.Put<int32_t>(1).Put<int32_t>(1).Put<float>(0.25f).Put<int32_t>(5).Put<float>(0).Put<float>(2.5f);
    b.Put<float>(0).Put<int32_t>(0).Put<float>(0).Put<int32_t>(2).Put<float>(45).Put<float>(1.5f);
    if (curve) {
        tagLASERPOWERCURVE c;
        SetDefaultPowerCurve(c);
        c.nLevel[0] = 99;
        for (int i = 0; i < 16; i++)
            b.Put<int32_t>(c.nLevel[i]);
        for (int i = 0; i < 16; i++)
            b.Put<float>(c.fPercent[i]);
    } else {
        // The older curve block is filled with a pattern that must not come through: the version
        // 203 read is expected to skip it and give the default curve.
        for (int i = 0; i < LASER_CUT_OLD_CURVE_BYTES; i++)
            b.Put<uint8_t>(0x5A);
    }
    b.Put<int32_t>(0); // mode-kind flag
    return b;
}

// The base record of a path with priority 4, layer 7 and no key ids.
Bytes BaseRecord(bool full) {
    Bytes b;
    b.Put<int32_t>(4).Put<int32_t>(PATH_CALC_CONTOURS).Put<int32_t>(-1).Put<double>(0).Put<double>(0);
    // The layer and the two words after it exist only in the newer record, so for version 203 the
    // key count follows directly.
    if (full)
        b.Put<int32_t>(7).Put<int32_t>(0).Put<int32_t>(0);
    b.Put<uint16_t>(0);
    return b;
}

TEST(LaserCutPath, ArchiveRecordOfVersions217And203) {
    CutProbe p(1, 0);
    FillParameters(p);
    // The bytes of an empty ring set are taken from the ring writer itself. The test thus fixes
    // the layout around the rings and not their own format.
    const auto emptyRings = Stored([](CArchive& ar) {
        CRingArray none;
        none.WriteToFile(ar);
    });
    Bytes expected = BaseRecord(true);
    Bytes head = CutHead(p, true);
    expected.b.insert(expected.b.end(), head.b.begin(), head.b.end());
    expected.b.insert(expected.b.end(), emptyRings.begin(), emptyRings.end());
    expected.Put<int32_t>(0).Put<int32_t>(0); // no lead figures
    expected.Put<float>(-0.3f).Put<float>(0).Put<float>(100).Put<int32_t>(0).Put<int32_t>(1).Put<int32_t>(1);
    expected.Put<int32_t>(3).Put<float>(12.5f).Put<int32_t>(0).Put<float>(3).Put<float>(0).Put<int32_t>(0);
    expected.Put<int32_t>(0).Put<float>(0).Put<float>(30).Put<int32_t>(0).Put<float>(0.75f).Put<int32_t>(1);
    const auto written = Stored([&](CArchive& ar) { p.WriteEle(ar); });
    EXPECT_EQ(written, expected.b);

    // Read back at 217 (the mode record from the manager's table) and written again: the same bytes.
    CPathManager manager;
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    // The record stores only the mode group index 3, not the mode itself. The table therefore
    // needs four entries, and the reader copies entry 3 into the path.
    modes.SetSize(4);
    std::memcpy(&modes[3], &p.Mode(), sizeof(tagLASERMODEINFO));
    manager.SetLaserModeInfo(modes);
    CutProbe q;
    // The element id 9 comes from the caller, not from the record.
    Loaded(written, [&](CArchive& ar) { q.ReadEle(&manager, ar, 9, 217); });
    EXPECT_EQ(q.GetSrcEleID(), 9);
    EXPECT_EQ(std::memcmp(&q.Mode(), &p.Mode(), sizeof(tagLASERMODEINFO)), 0);
    EXPECT_EQ(Stored([&](CArchive& ar) { q.WriteEle(ar); }), written);

    // A lead figure count that cannot be is the archive's format error, not fields read out of step.
    auto damaged = written;
    // The entry lead count comes directly after the base record, the cut fields and the cut rings,
    // so the three lengths add up to its offset.
    const size_t entryCount = BaseRecord(true).b.size() + head.b.size() + emptyRings.size();
    const int32_t minusOne = -1;
    std::memcpy(damaged.data() + entryCount, &minusOne, 4);
    int cause = -1;
    Loaded(damaged, [&](CArchive& ar) {
        CutProbe bad;
        try {
            bad.ReadEle(nullptr, ar, 1, 217);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
    });
    EXPECT_EQ(cause, CArchiveException::badIndex);

    // Version 203: no layer, the older block instead of the curve, nothing after the closing compensation.
    Bytes old = BaseRecord(false);
    Bytes oldHead = CutHead(p, false);
    old.b.insert(old.b.end(), oldHead.b.begin(), oldHead.b.end());
    old.b.insert(old.b.end(), emptyRings.begin(), emptyRings.end());
    // A marker follows the closing compensation. Reading it back as the next integer shows that
    // the version 203 reader consumes exactly its own record.
    old.Put<int32_t>(0).Put<int32_t>(0).Put<float>(0.5f).Put<int32_t>(0x77);
    CutProbe r;
    int next = 0;
    Loaded(old.b, [&](CArchive& ar) {
        r.ReadEle(nullptr, ar, 2, 203);
        ar >> next;
    });
    EXPECT_EQ(next, 0x77);
    EXPECT_EQ(r.CloseComp(), 0.5f);
    EXPECT_EQ(r.Layer(), 0);
    for (int i = 0; i < 16; i++) {
        // The default levels are 15, 31 and so on up to 255, with percentages from 6.25 to 100 in
        // 16 equal steps. None of the filler bytes reaches the curve.
        EXPECT_EQ(r.Curve().nLevel[i], 16 * i + 15);
        EXPECT_FLOAT_EQ(r.Curve().fPercent[i], (i + 1) * 6.25f);
    }
    EXPECT_EQ(r.MinPower(), 0.0f);
    EXPECT_EQ(r.ModeGroup(), 0);
    EXPECT_EQ(r.HeaderOption(), 0);
}

TEST(LaserCutPath, ArchiveWithRingsAndLeadsAndMoves) {
    CutProbe p(1, 0);
    p.CutPos() = 0;
    p.EntryStyle() = LEAD_LINE;
    p.EntryAngle() = 90;
    p.EntryLength() = 1;
    p.ExitStyle() = 1;
    p.ExitLength() = 1;
    CRingArray rings;
    Element(rings);
    p.Calc(1, rings);
    const auto written = Stored([&](CArchive& ar) { p.WriteEle(ar); });
    CutProbe q;
    Loaded(written, [&](CArchive& ar) { q.ReadEle(nullptr, ar, 1, 217); });
    EXPECT_TRUE(SameRings(q.GetCutRings(), p.GetCutRings()));
    ASSERT_EQ(q.GetEntryFigs().GetSizes(), 3);
    // Writing the loaded path again must give the same bytes, which also covers the lead figures
    // and parameters that the ring comparison leaves out.
    EXPECT_EQ(Stored([&](CArchive& ar) { q.WriteEle(ar); }), written);

    // The point is copied before the move, since MoveEle changes the lead figures in place.
    const CDPoint before = q.GetEntryFigs()[0].pt[0];
    q.MoveEle(5, -2);
    ExpectPoint(q.GetEntryFigs()[0].pt[0], before.x + 5, before.y - 2, "moved lead");
    double z0 = 1, z1 = 1;
    // The original range of 0..22 by 0..10 moves by (5, -2). Both z values start at 1, so the 0
    // checked next must have been written.
    ExpectRect(q.GetOutRange(z0, z1), 5, -2, 27, 8);
    EXPECT_EQ(z0, 0);
}

TEST(LaserCutPath, DrawsRingsLeadsAndFlaggedLines) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(160, 120, 1, 32, nullptr);
    // The earlier bitmap is kept so that it can be selected back at the end, before bm is
    // destroyed while still in the device context.
    CBitmap* old = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, 160, 120, RGB(0, 0, 0));
    CDrawOutput out; // 4 pixels a millimetre, y downwards
    out.SetDeviceRes(100, 400);
    out.SetShowScale(1);
    out.SetYAxisDrct(1);
    out.SetClientOrg(CDPoint(-5, -5));
    tagCOLORSET set{};
    set.crColor[2] = RGB(0, 255, 0);
    set.crColor[3] = RGB(0, 0, 255);
    set.crColor[5] = RGB(255, 255, 0);
    tagDesignPalette palette{};
    CColorManage colours(set, palette);

    CutProbe p(1, 0);
    p.CutPos() = 0;
    p.Direction() = 1;
    p.EntryStyle() = LEAD_LINE;
    p.EntryAngle() = 90;
    p.EntryLength() = 1;
    p.ExitStyle() = 1;
    p.ExitLength() = 2;
    CRingArray rings;
    Square(rings, 5, 5, 15);
    rings.AddLine(CDPoint(25, 5), CDPoint(25, 20));
    p.Calc(1, rings);
    // The open ring takes the leads away; a closed element alone gets them.
    EXPECT_EQ(p.GetEntryFigs().GetSizes(), 0);
    CRingArray closed;
    Square(closed, 5, 5, 15);
    // The same path is calculated again with the closed square alone. The result replaces the
    // earlier one, so the leads return.
    p.Calc(1, closed);
    ASSERT_EQ(p.GetEntryFigs().GetSizes(), 1);
    const CDRect view(-5, -5, 35, 25);
    // The point lies on the top side, y = 20. This call gets a real device context, so the bitmap
    // is cleared afterwards and recording starts only then: the checks below see the work of Draw
    // alone.
    EXPECT_EQ(p.ChangeLaserCutFlag(&dc, &out, view, 0, CDPoint(12, 20), 0.1), 1);
    dc.FillSolidRect(0, 0, 160, 120, RGB(0, 0, 0));
    dc.StartRecording(TRUE);
    p.Draw(&dc, &out, view, colours, 0, 1);
    const std::string path = ::testing::TempDir() + "toolroute_laser_cut_path.png";
    EXPECT_TRUE(SaveDCPng(dc.m_hDC, path.c_str()));

    // The square runs counter-clockwise: the forward colour; the flagged top side has two XOR circles.
    EXPECT_EQ(dc.GetPixel(60, 40), RGB(0, 255, 0)); // on the right side, x = 20 mm
    int ellipses = 0, numbers = 0;
    for (const DcCall& c : dc.GetRecordedCalls()) {
        // The name test accepts any call starting with Poly, and the white pen tells the flag
        // circles from the coloured contours.
        ellipses += c.name.rfind("Poly", 0) == 0 && c.pen.lopnColor == RGB(255, 255, 255);
        numbers += c.name == "TextOut" && c.text == "1";
    }
    EXPECT_EQ(ellipses, 2);
    // The only ring is labelled 1, so numbering starts at one. The check allows the label to be
    // drawn more than once.
    EXPECT_GE(numbers, 1);
    dc.SelectObject(old);
}

} // namespace
