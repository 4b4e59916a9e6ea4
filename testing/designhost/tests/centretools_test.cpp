// The ellipse, arc and ring sector tools that build outward from the centre, on a real edit view and
// element set.
#include "arcoperators.h"
#include "dlgarcpara.h"
#include "drawtoolfixture.h"
#include "rectclip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plays mouse gestures into three tools that build outward from the point m and checks the figures
// they leave in the element set. The first drag gives one half axis, and a second drag or a right
// click gives the other. A turn stage may follow, and the arc and ring sector tools then take a
// last drag for their start and end directions. The tests count elements before and after, because
// a gesture must add exactly one and only at its last stage.
constexpr double kQuarter = 1.570796325;

using CentreToolTest = DrawToolTest;

// The ellipse figure's centre, major half axis and angle (from its start point) and minor half axis
// (from its focus).
struct EllipseSeen {
    CDPoint centre;
    double major, minor, angle;
};
// pt[0] is the end of the major axis, pt[1] the centre and pt[2] a focus, so the minor half axis
// is the root of major² - focus². With half axes 10 and 4 the focus lies about 9.165 out, and 100
// - 84 gives back 4. A circle has its focus at the centre, so both half axes come out equal.
EllipseSeen SeeEllipse(const tagFIGURE& f) {
    const CDPoint axis = f.pt[0] - f.pt[1];
    const double major = axis.GetLength();
    const double focus = (f.pt[2] - f.pt[1]).GetLength();
    return {f.pt[1], major, std::sqrt(major * major - focus * focus), std::atan2(axis.y, axis.x)};
}

TEST_F(CentreToolTest, EllipseStages) {
    struct Case {
        const char* name;
        int rotateStyle;
        CDPoint second; // the second drag's end, from the centre; (0, 0): a right click instead
        CDPoint third;  // the turn drag's end with rotate style 0
        double major, minor, angle;
    };
    // The longer half axis must end up as the major one. In the second case 10 along x and then 20
    // along y give major 20, minor 10 and an angle of a quarter turn. In the last case the third
    // drag points along +y, which also makes a quarter turn.
    const Case cases[] = {
        {"second half axis smaller", 1, {0, 4}, {}, 10, 4, 0},
        {"second half axis larger: turned a quarter", 1, {0, 20}, {}, 20, 10, kQuarter},
        {"right click: circle", 1, {0, 0}, {}, 10, 10, 0},
        {"rotate style 0: a third drag turns it", 0, {0, 4}, {0, 7}, 10, 4, std::atan2(7.0, 0.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tool = Use(new CEllpCenterOperator(view, 41210));
        tool->SetRotateStyle(c.rotateStyle);
        const int before = Count();
        Drag(tool, m, m + CDPoint(10, 0));
        if (c.second.x == 0 && c.second.y == 0)
            tool->OnRButtonUp(view, MK_RBUTTON, m);
        else
            Drag(tool, m + CDPoint(3, 3), m + c.second);
        // With rotate style 0 the second drag must not add the element yet; with style 1 it is
        // already there and this stage is left out.
        if (c.rotateStyle == 0) {
            EXPECT_EQ(Count(), before) << "the turn is pending";
            Drag(tool, m, m + c.third);
        }
        ASSERT_EQ(Count(), before + 1);
        const Element e = Last();
        EXPECT_EQ(e.kind, GRAPH_ELLIPSE);
        ASSERT_EQ(e.rings.size(), 1u);
        ASSERT_EQ(e.rings[0].size(), 1u);
        EXPECT_EQ(e.rings[0][0].type, FIG_ELLIPSE);
        const EllipseSeen seen = SeeEllipse(e.rings[0][0]);
        ExpectPoint(seen.centre, m, "centre");
        EXPECT_NEAR(seen.major, c.major, 1e-6);
        EXPECT_NEAR(seen.minor, c.minor, 1e-6);
        // kQuarter is cut off about 2e-9 below half pi, well inside this tolerance.
        EXPECT_NEAR(seen.angle, c.angle, 1e-6);
    }
}

TEST_F(CentreToolTest, ArcBetweenTheDirectionsOfTheArcGesture) {
    for (int arcKind : {0, 1, 2}) {
        for (UINT shift : {0u, (UINT)MK_SHIFT}) {
            // The trace number joins both loop values: 21 is arc kind 2 with shift held.
            SCOPED_TRACE(arcKind * 10 + (shift ? 1 : 0));
            auto* tool = Use(new CArcCenterOperator(view, 41211));
            EXPECT_EQ(tool->GetArcKind(), 0) << "before the start dialog";
            tool->SetArcKind(arcKind);
            const int before = Count();
            Drag(tool, m, m + CDPoint(10, 0));
            Drag(tool, m, m + CDPoint(0, 5)); // rotate style 1: the turn stage is skipped
            EXPECT_EQ(Count(), before);
            // These points lie at 45 and 135 degrees, outside the ellipse with half axes 10 and 5,
            // so they can't be the arc's own ends. The expected ends are worked out below by
            // GetEArcRealPoint from the same two points.
            Drag(tool, m + CDPoint(10, 10), m + CDPoint(-10, 10), shift);
            ASSERT_EQ(Count(), before + 1);
            const Element e = Last();
            EXPECT_EQ(e.kind, 7 + arcKind);
            // The arc is figure 0 for each kind; kind 1 adds two figures to it and kind 2 adds
            // one.
            ASSERT_EQ(e.rings[0].size(), arcKind == 0 ? 1u : arcKind == 1 ? 3u : 2u);
            const tagFIGURE& arc = e.rings[0][0];
            EXPECT_EQ(arc.type, FIG_EARC);
            // Shift during the last drag reverses the arc's direction flag, while its start and
            // end stay the same.
            EXPECT_EQ(arc.flag, shift ? 0 : 1);
            CDPoint rs, re;
            GetEArcRealPoint(rs, m, 10, 5, 0, m + CDPoint(10, 10));
            GetEArcRealPoint(re, m, 10, 5, 0, m + CDPoint(-10, 10));
            ExpectPoint(arc.pt[0], rs, "start");
            ExpectPoint(arc.pt[3], re, "end");
            ExpectPoint(arc.pt[1], m, "centre");
        }
    }
}

TEST_F(CentreToolTest, RingSectorRadiiFromTheTwoHalfAxes) {
    struct Case {
        const char* name;
        double second; // the second drag's radius; 0: a right click
        double outer, inner;
    };
    // The larger radius is the outer one whichever drag gave it: 10 and then 14 make outer 14 and
    // inner 10. The right click takes half of 10 as the inner radius.
    const Case cases[] = {{"right click: half the first", 0, 10, 5}, {"larger second drag", 14, 14, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tool = Use(new CFanArcCenterOperator(view, 41212));
        EXPECT_EQ(tool->GetDirection(), 1);
        const int before = Count();
        Drag(tool, m, m + CDPoint(10, 0));
        if (c.second == 0) {
            tool->OnRButtonUp(view, MK_RBUTTON, m); // to the turn stage
            tool->OnRButtonUp(view, MK_RBUTTON, m); // which a ring sector skips too
        } else {
            Drag(tool, m, m + CDPoint(0, c.second));
        }
        // Both points are only 1 from the centre, inside either radius: they give the directions
        // +x and +y, not the size.
        Drag(tool, m + CDPoint(1, 0), m + CDPoint(0, 1));
        ASSERT_EQ(Count(), before + 1);
        const Element e = Last();
        EXPECT_EQ(e.kind, 7);
        ASSERT_EQ(e.rings[0].size(), 4u);
        const tagFIGURE& outer = e.rings[0][0];
        // The inner arc runs back against the outer one, hence the opposite flags. In the first
        // case the outer arc goes from (10, 0) to (0, 10) and the inner one from (0, 5) to (5, 0),
        // relative to m.
        const tagFIGURE& inner = e.rings[0][2];
        ExpectPoint(outer.pt[0], m + CDPoint(c.outer, 0), "outer start");
        ExpectPoint(outer.pt[3], m + CDPoint(0, c.outer), "outer end");
        ExpectPoint(inner.pt[0], m + CDPoint(0, c.inner), "inner start");
        ExpectPoint(inner.pt[3], m + CDPoint(c.inner, 0), "inner end");
        EXPECT_EQ(outer.flag, 1);
        EXPECT_EQ(inner.flag, 0);
    }
}

TEST_F(CentreToolTest, TypedArcAnglesAreNegatedPageAngles) {
    auto* tool = Use(new CArcCenterOperator(view, 41211));
    // The handler must be set before SetParas, which shows the dialog and returns only after it
    // has ended.
    winport::user::OnNextModal<CDlgArcCenterPara>([](CDlgArcCenterPara& d) {
        EXPECT_EQ(d.m_nArcKind, 0);
        d.m_fCenterX = 20;
        d.m_fCenterY = 30;
        d.m_fHalfX = 10;
        d.m_fHalfY = 10;
        d.m_fStartAngle = 0;
        d.m_fEndAngle = 90;
        d.m_bDirection = 0;
        d.m_nArcKind = 1;
        d.EndDialog(IDOK);
    });
    tool->SetParas();
    // No drag came before, so the typed values alone must make the element when the dialog ends
    // with OK.
    ASSERT_EQ(Count(), 1);
    const Element e = Last();
    EXPECT_EQ(e.kind, 8);
    CDPoint user(20, 30);
    // The centre is typed in user coordinates while the figure's points are page coordinates, so
    // it is converted before comparing.
    const CDPoint c = view->UPtoPP(user);
    ExpectPoint(e.rings[0][0].pt[0], c + CDPoint(10, 0), "start: page +x", 1e-5);
    ExpectPoint(e.rings[0][0].pt[3], c + CDPoint(0, -10), "end: page -y", 1e-5);
    EXPECT_EQ(e.rings[0][0].flag, 1);

    // In the arc stage with the button held the dialog shows the gesture's angles, negated.
    tool->SetArcKind(0);
    Drag(tool, m, m + CDPoint(10, 0));
    Drag(tool, m, m + CDPoint(0, 10));
    // The button goes down in page direction +90 degrees and moves to 180, which the dialog must
    // show as -90 and -180. It stays down while the dialog is open, so the arc stage is still
    // unfinished.
    tool->OnLButtonDown(view, MK_LBUTTON, m + CDPoint(0, 3));
    tool->OnMouseMove(view, MK_LBUTTON | MK_SHIFT, m + CDPoint(-3, 0));
    winport::user::OnNextModal<CDlgArcCenterPara>([](CDlgArcCenterPara& d) {
        EXPECT_NEAR(d.m_fStartAngle, -90, 1e-4);
        EXPECT_NEAR(d.m_fEndAngle, -180, 1e-4);
        EXPECT_EQ(d.m_bDirection, 1);
        EXPECT_NEAR(d.m_fHalfX, 10, 1e-5);
        d.EndDialog(IDCANCEL);
    });
    tool->SetParas();
    // Releasing the button after the cancelled dialog must finish the arc from the gesture, with
    // the flag 0 that shift gives.
    tool->OnLButtonUp(view, MK_SHIFT, m + CDPoint(-3, 0));
    ASSERT_EQ(Count(), 2) << "cancel left the gesture going";
    EXPECT_EQ(Last().rings[0][0].flag, 0);
}

} // namespace
