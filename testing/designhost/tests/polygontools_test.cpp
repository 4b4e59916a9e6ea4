// The regular polygon, star and circular duplication tools on a real edit view and element set.
#include "dlgregpolygon.h"
#include "dlgsimpletool.h"
#include "drawtoolfixture.h"
#include "polygonoperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Works the polygon, star and circular duplication tools through mouse calls and answered modal
// dialogs, then checks the elements that reach the element set. A test makes a tool current with
// Use, drags it relative to the fixture's point m and reads the result back through Last or Get,
// mostly as ring vertices or bounding rectangles. A dialog's answer is registered with OnNextModal
// before the call that opens the dialog. The duplication tests also need a selection, because the
// copies are made from it, and they compare the copies with the tool's own preview outlines.
constexpr double kPi = 3.14159265358979323846;

// The first point of every figure of the ring.
std::vector<CDPoint> Vertices(const std::vector<tagFIGURE>& ring) {
    std::vector<CDPoint> out;
    // Only start points are taken, so a closed ring of four lines gives four vertices, not five.
    // The closing point is pt[3] of the last figure.
    for (const tagFIGURE& f : ring)
        out.push_back(f.pt[0]);
    return out;
}

using PolygonToolTest = DrawToolTest;

TEST_F(PolygonToolTest, SquareVerticesAreExact) {
    auto* tool = Use(new CRegPolygonOperator(view, 41200));
    tool->SetEdgeNumber(4);
    Drag(tool, m, m + CDPoint(10, 0));
    ASSERT_EQ(Count(), 1);
    const Element e = Last();
    EXPECT_EQ(e.kind, GRAPH_REGPOLYGON);
    ASSERT_EQ(e.rings.size(), 1u);
    const std::vector<CDPoint> v = Vertices(e.rings[0]);
    ASSERT_EQ(v.size(), 4u);
    // Quarter turns counter-clockwise from the drag's end: each offset (x, y) is followed by (-y,
    // x), so (10, 0) leads to (0, 10).
    const CDPoint want[4] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    for (int i = 0; i < 4; ++i) {
        // EXPECT_EQ on doubles allows no rounding difference, unlike the tolerances used for the
        // other shapes.
        EXPECT_EQ(v[i].x, m.x + want[i].x) << i;
        EXPECT_EQ(v[i].y, m.y + want[i].y) << i;
    }
    EXPECT_EQ(e.rings[0].back().pt[3].x, v[0].x) << "the ring is closed";
}

TEST_F(PolygonToolTest, VertexRuleWithFixedRadiusAndAngle) {
    struct Case {
        const char* name;
        int edges;        // as set, before the raise to 3
        double radius;    // fixed radius, 0 none
        double angle;     // fixed start angle in degrees, NAN none
        CDPoint drag;     // from m
        // Differs from m only in the row that fixes both radius and angle.
        CDPoint centre;   // from m
        CDPoint vertex;   // from m
        size_t lines;
    };
    // With only the angle fixed at 90, the drag (3, 4) still gives the length 5, so the vertex is
    // (0, 5). With both fixed the drag has nothing left to size, so the centre moves to the mouse
    // at (3, 4) and the vertex is (3, 4 + 5).
    const Case cases[] = {
        {"free", 6, 0, NAN, {3, 4}, {0, 0}, {3, 4}, 6},
        {"radius fixed: along the drag", 5, 5, NAN, {0, 2}, {0, 0}, {0, 5}, 5},
        {"radius fixed: zero drag points along +x", 5, 5, NAN, {0, 0}, {0, 0}, {5, 0}, 5},
        {"radius fixed at 0 becomes 1", 5, -2, NAN, {0, 3}, {0, 0}, {0, 1}, 5},
        {"angle fixed: drag length", 5, 0, 90, {3, 4}, {0, 0}, {0, 5}, 5},
        {"both fixed: follows the mouse", 5, 5, 90, {3, 4}, {3, 4}, {3, 9}, 5},
        {"edge number 0 draws a triangle", 0, 0, NAN, {4, 0}, {0, 0}, {4, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tool = Use(new CRegPolygonOperator(view, 41200));
        tool->SetEdgeNumber(c.edges);
        // Zero means that SetRadius is not called, so a row cannot pass 0 itself; the lower limit
        // is reached with -2, which must give radius 1.
        if (c.radius != 0)
            tool->SetRadius(c.radius);
        // Zero degrees is a valid start angle, so NAN marks an unset one. NAN compares unequal
        // even to itself, hence isnan.
        if (!std::isnan(c.angle))
            tool->SetStartAngle(c.angle);
        // Elements pile up from row to row, so the count is checked relative to this one.
        const int before = Count();
        Drag(tool, m, m + c.drag);
        ASSERT_EQ(Count(), before + 1);
        const Element e = Last();
        ASSERT_EQ(e.rings.size(), 1u);
        ASSERT_EQ(e.rings[0].size(), c.lines);
        const std::vector<CDPoint> v = Vertices(e.rings[0]);
        ExpectPoint(v[0], m + c.vertex, "first vertex", 1e-6);
        const CDPoint centre = m + c.centre;
        const double r = (v[0] - centre).GetLength();
        // The loop starts at 1 because each vertex is measured against the one before it; for five
        // edges the step is 72 degrees.
        for (size_t i = 1; i < v.size(); ++i) {
            EXPECT_NEAR((v[i] - centre).GetLength(), r, 1e-9);
            // counter-clockwise: each vertex a step of a full turn / n further
            EXPECT_NEAR((v[i] - centre).GetIncludeAngle(v[i - 1] - centre), 2 * kPi / c.lines, 1e-6);
        }
    }
}

TEST_F(PolygonToolTest, ClickWithoutDragAddsNothing) {
    auto* polygon = Use(new CRegPolygonOperator(view, 41200));
    polygon->OnLButtonDown(view, MK_LBUTTON, m);
    // No radius is fixed here, so a zero drag has no size to draw. The table's zero-drag row does
    // add a pentagon, because its radius is fixed at 5.
    polygon->OnLButtonUp(view, 0, m);
    EXPECT_EQ(Count(), 0);
    auto* star = Use(new CStarOperator(view, 41201));
    // With a fixed inner radius the star would be finished at the first release, so the zero count
    // below cannot be explained by a pending second stage.
    star->SetInnerRadius(3);
    star->OnLButtonDown(view, MK_LBUTTON, m);
    star->OnLButtonUp(view, 0, m);
    EXPECT_EQ(Count(), 0);
}

TEST_F(PolygonToolTest, StarStages) {
    // A right click after the first drag: the inner radius is half the outer.
    auto* star = Use(new CStarOperator(view, 41201));
    EXPECT_EQ(star->GetEdgeNumber(), 5);
    Drag(star, m, m + CDPoint(10, 0));
    EXPECT_EQ(Count(), 0) << "the inner radius is pending";
    // The click lies on the centre. Measuring the inner radius from it would give 0, so the
    // expected 5 shows that the half-radius rule is used instead.
    star->OnRButtonUp(view, MK_RBUTTON, m);
    ASSERT_EQ(Count(), 1);
    Element e = Last();
    EXPECT_EQ(e.kind, GRAPH_STAR);
    ASSERT_EQ(e.rings.size(), 1u);
    std::vector<CDPoint> v = Vertices(e.rings[0]);
    // Five outer and five inner vertices alternate, with the outer ones at even indices.
    ASSERT_EQ(v.size(), 10u);
    EXPECT_NEAR(star->GetInnerRadius(), 5, 1e-12);
    ExpectPoint(v[0], m + CDPoint(10, 0), "outer");
    ExpectPoint(v[1], m + CDPoint(5 * std::cos(kPi / 5), 5 * std::sin(kPi / 5)), "first inner at 36 degrees", 1e-6);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR((v[i] - m).GetLength(), i % 2 ? 5 : 10, 1e-9) << i;

    // A second drag sets the inner radius by its distance from the centre, wherever it is pressed.
    Drag(star, m, m + CDPoint(0, 8));
    // The release point is 3 from m, while the distance from press to release is about 40, so only
    // the distance from the centre gives the expected radius.
    Drag(star, m + CDPoint(30, 30), m + CDPoint(3, 0));
    ASSERT_EQ(Count(), 2);
    v = Vertices(Last().rings[0]);
    EXPECT_NEAR((v[1] - m).GetLength(), 3, 1e-9);

    // A fixed inner radius ends the star at the first release.
    star->SetInnerRadius(2);
    Drag(star, m, m + CDPoint(0, 8));
    ASSERT_EQ(Count(), 3);
    v = Vertices(Last().rings[0]);
    EXPECT_NEAR((v[1] - m).GetLength(), 2, 1e-9);
}

TEST_F(PolygonToolTest, DialogsShowTheAngleTheirWayAndTakeTypedShapes) {
    const CDPoint vertex = m + CDPoint(10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6)); // page angle 30
    float shown = 0;
    int shownEdges = 0;
    auto* polygon = Use(new CRegPolygonOperator(view, 41200));
    polygon->SetEdgeNumber(7);
    polygon->OnLButtonDown(view, MK_LBUTTON, m);
    // The button stays down, so the dialog opens on a shape in progress whose radius is 10 and
    // page angle 30.
    polygon->OnMouseMove(view, MK_LBUTTON, vertex);
    winport::user::OnNextModal<CDlgRegpolygon>([&](CDlgRegpolygon& d) {
        shown = d.m_fStartAngle;
        shownEdges = d.m_nEdgeNumber;
        EXPECT_NEAR(d.m_fRadius, 10, 1e-5);
        d.EndDialog(IDCANCEL);
    });
    polygon->SetParas();
    // The polygon dialog shows the page angle negated, while the star dialog further down shows 30
    // for the same drag.
    EXPECT_NEAR(shown, -30, 1e-4);
    EXPECT_EQ(shownEdges, 7);
    EXPECT_EQ(Count(), 0) << "cancelled";

    // Typed: centre in user coordinates, start angle 90 shown as the user sees it (page -90 degrees).
    winport::user::OnNextModal<CDlgRegpolygon>([](CDlgRegpolygon& d) {
        d.m_fCenterX = 20;
        d.m_fCenterY = 30;
        d.m_fRadius = 4;
        d.m_fStartAngle = 90;
        d.m_nEdgeNumber = 2;
        d.EndDialog(IDOK);
    });
    polygon->SetParas();
    ASSERT_EQ(Count(), 1);
    Element e = Last();
    CDPoint user(20, 30);
    // The expected centre goes through the view's own conversion, so the test assumes nothing
    // about the user origin or axis directions.
    const CDPoint c = view->UPtoPP(user);
    ASSERT_EQ(e.rings[0].size(), 3u) << "an edge number below 3 is raised";
    // Typed 90 becomes page angle -90, which puts the first vertex at (4 cos -90, 4 sin -90) = (0,
    // -4) from the centre.
    ExpectPoint(e.rings[0][0].pt[0], c + CDPoint(0, -4), "first vertex", 1e-6);
    // The press from the start of the test is only released here, and it must not add a second
    // polygon.
    polygon->OnLButtonUp(view, 0, vertex);
    EXPECT_EQ(Count(), 1) << "the typed shape ended the drag";

    auto* star = Use(new CStarOperator(view, 41201));
    star->OnLButtonDown(view, MK_LBUTTON, m);
    star->OnMouseMove(view, MK_LBUTTON, vertex);
    winport::user::OnNextModal<CDlgStar>([&](CDlgStar& d) {
        shown = d.m_fStartAngle;
        // No second drag has been made yet, so the dialog proposes half of the outer radius 10.
        EXPECT_NEAR(d.m_fInnerRadius, 5, 1e-5);
        d.m_fCenterX = 20;
        d.m_fCenterY = 30;
        d.m_fRadius = 4;
        d.m_fInnerRadius = 1;
        d.m_fStartAngle = 90;
        d.EndDialog(IDOK);
    });
    star->SetParas();
    EXPECT_EQ(shown, 30);
    ASSERT_EQ(Count(), 2);
    e = Last();
    ASSERT_EQ(e.rings[0].size(), 10u);
    ExpectPoint(e.rings[0][0].pt[0], c + CDPoint(0, 4), "star: the angle is not negated", 1e-6);
    // Index 1 is the first inner vertex, so this checks the typed inner radius.
    EXPECT_NEAR((e.rings[0][1].pt[0] - c).GetLength(), 1, 1e-6);
}

TEST_F(PolygonToolTest, StartDialogRaisesTheEdgeNumberAndCancelKeepsIt) {
    auto* tool = Use(new CRegPolygonOperator(view, 41200));
    winport::user::OnNextModal<CDlgEdgeNumber>([](CDlgEdgeNumber& d) {
        d.m_nEdgeNumber = 1;
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(tool->SetInitParas(), 1);
    // OK accepts the typed 1, but the tool stores it raised to the minimum of 3.
    EXPECT_EQ(tool->GetEdgeNumber(), 3);
    winport::user::OnNextModal<CDlgEdgeNumber>([](CDlgEdgeNumber& d) {
        d.m_nEdgeNumber = 9;
        d.EndDialog(IDCANCEL);
    });
    // The 3 left by the first dialog makes a wrongly accepted 9 visible.
    EXPECT_EQ(tool->SetInitParas(), 0);
    EXPECT_EQ(tool->GetEdgeNumber(), 3);
}

// ---- circular duplication

class OutlineProbe : public CDupliCircleOperator {
public:
    using CDupliCircleOperator::CDupliCircleOperator;
    // Reduces the preview outline of position i to a bounding rectangle that can be compared with
    // a copy's rect. Normalizing orders the edges, so left and top are the smaller values, as the
    // comparisons expect.
    CDRect Outline(int i) const {
        CRingArray rings;
        GetCopyOutline(i, rings);
        CDRect r = rings.GetOutRect();
        r.NormalizeRect();
        return r;
    }
};

class DupliCircleTest : public DrawToolTest {
protected:
    // A 4 x 2 selection whose centre is s.
    void SetUp() override {
        DrawToolTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below could use a view or document that was never set up.
        if (HasFatalFailure())
            return;
        s = m + CDPoint(2, 1);
        original = AddLine(m, m + CDPoint(4, 2));
        // Clearing first leaves the new line as the only selected element, whatever was selected
        // before.
        doc->m_EleSet.ClearSelElements();
        doc->m_EleSet.AppendNewSelEleID(original);
    }
    // Makes a new tool current and answers its start dialog. The number of copies counts the
    // selection's own place, so 4 adds three elements.
    OutlineProbe* Start(int copies, int rotate) {
        auto* tool = Use(new OutlineProbe(view, 41202));
        winport::user::OnNextModal<CDlgDupliCircle>([=](CDlgDupliCircle& d) {
            d.m_nCopies = copies;
            d.m_bRotate = rotate;
            d.EndDialog(IDOK);
        });
        EXPECT_EQ(tool->SetInitParas(), 1);
        return tool;
    }
    static void ExpectRect(const CDRect& got, CDPoint centre, double w, double h, const char* what,
                           double tol = 1e-9) {
        EXPECT_NEAR(got.left, centre.x - w / 2, tol) << what;
        EXPECT_NEAR(got.right, centre.x + w / 2, tol) << what;
        EXPECT_NEAR(got.top, centre.y - h / 2, tol) << what;
        EXPECT_NEAR(got.bottom, centre.y + h / 2, tol) << what;
    }
    // The selection rectangle the view reports is the element's, a hair larger than its line.
    static constexpr double kRectTol = 1e-4;
    CDPoint s;
    // Kept so that a test can select the line again after a duplication.
    int original = -1;
};

TEST_F(DupliCircleTest, FourCopiesAtQuarterTurnsWhereThePreviewShowedThem) {
    for (int rotate : {0, 1}) {
        SCOPED_TRACE(rotate);
        auto* tool = Start(4, rotate);
        // The release point becomes the circle's centre. It lies 10 to the left of s, so the
        // radius is 10 and the selection sits at angle 0.
        const CDPoint centre = s - CDPoint(10, 0);
        const int before = Count();
        // The press point does not matter: the selection's centre is the reference.
        Drag(tool, m + CDPoint(-50, 40), centre);
        const std::vector<int> ids = Ids();
        ASSERT_EQ((int)ids.size(), before + 3);
        // Position i is i quarter turns counter-clockwise from the selection; index 0 is the
        // selection itself, so the loop starts at 1.
        const CDPoint places[4] = {s, centre + CDPoint(0, 10), centre + CDPoint(-10, 0), centre + CDPoint(0, -10)};
        for (int i = 1; i < 4; ++i) {
            // New ids follow the existing ones: with one element before, copies 1 to 3 are ids[1]
            // to ids[3].
            const Element copy = Get(ids[before + i - 1]);
            // An odd number of quarter turns swaps the 4 x 2 rectangle to 2 x 4, while the half
            // turn at i = 2 leaves its size alone.
            const bool turned = rotate && i % 2 == 1;
            ExpectRect(copy.rect, places[i], turned ? 2 : 4, turned ? 4 : 2, "copy");
            const CDRect shown = tool->Outline(i);
            EXPECT_NEAR(shown.left, copy.rect.left, kRectTol) << i;
            EXPECT_NEAR(shown.top, copy.rect.top, kRectTol) << i;
            EXPECT_NEAR(shown.right, copy.rect.right, kRectTol) << i;
            EXPECT_NEAR(shown.bottom, copy.rect.bottom, kRectTol) << i;
        }
        ExpectRect(tool->Outline(0), s, 4, 2, "position 0 is the selection's own place", kRectTol);
        // The second pass must start from the line alone, whatever selection the duplication left
        // behind.
        doc->m_EleSet.ClearSelElements();
        doc->m_EleSet.AppendNewSelEleID(original);
    }
}

TEST_F(DupliCircleTest, DegenerateDuplications) {
    // Released on the selection's centre: every (unturned) copy lies on the selection.
    auto* tool = Start(3, 0);
    // Centre and selection coincide, so the radius is 0. Three positions mean two new elements
    // beside the line, and the count of 3 holds through the rest of the test.
    Drag(tool, m, s);
    std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 3u);
    for (int id : ids)
        ExpectRect(Get(id).rect, s, 4, 2, "coinciding");

    // One copy is the selection itself: nothing is added.
    doc->m_EleSet.ClearSelElements();
    doc->m_EleSet.AppendNewSelEleID(original);
    tool = Start(1, 1);
    Drag(tool, m, s - CDPoint(10, 0));
    EXPECT_EQ(Count(), 3);

    // Ended while the button is held: the preview goes, nothing is copied.
    tool = Start(4, 0);
    tool->OnLButtonDown(view, MK_LBUTTON, m);
    tool->OnMouseMove(view, MK_LBUTTON, s - CDPoint(10, 0));
    // No release is sent, so the tool is ended from outside with its drag still open.
    tool->EndOperator(1);
    EXPECT_EQ(Count(), 3);

    // Without a selection there is nothing to copy.
    doc->m_EleSet.ClearSelElements();
    tool = Start(4, 0);
    Drag(tool, m, m + CDPoint(-10, 0));
    EXPECT_EQ(Count(), 3);

    // Cancel keeps the tool's settings.
    winport::user::OnNextModal<CDlgDupliCircle>([](CDlgDupliCircle& d) { d.EndDialog(IDCANCEL); });
    EXPECT_EQ(tool->SetInitParas(), 0);
    // The 4 and 0 come from the last Start call, whose dialog was accepted.
    EXPECT_EQ(tool->GetCopies(), 4);
    EXPECT_EQ(tool->GetRotate(), 0);
}

} // namespace
