// The edit view's snap styles, key lines, cursor mark, guide lines dragged out of the rulers and the kind
// of the object under the cursor, with a real design document in the design host.
#include "designhost.h"
#include "hintlineset.h"
#include "hostfixture.h"
#include "viewcanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct SnapView : CEdit2DView {
    using CEdit2DView::DrawCursorPoint;
    using CEdit2DView::m_DisplaySet;
    using CEdit2DView::m_GridSet;
    using CEdit2DView::m_KeyPt1;
    using CEdit2DView::m_KeyPt2;
    using CEdit2DView::ResetCursorPoint;
    using CEdit2DView::SaveCurrDownPt;
};

// 4 pixels per millimetre, scale 1, page point (-5, -5) at the top-left pixel, y growing downwards, a
// snap distance of 8 pixels (2 mm).
class EditSnapTest : public DesignHostFixture<CDesignHostApp, CDesignHostFrame, SnapView> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        if (!view)
            return;
        out = view->GetDrawOutput();
        out->SetDeviceRes(100, 400);
        out->SetYAxisDrct(1);
        SetScale(1);
        view->m_DisplaySet.nSnapDistance = 8;
    }
    void SetScale(double scale) {
        out->SetShowScale(scale);
        CDPoint origin(-5, -5);
        out->SetClientOrg(origin);
    }
    CDPoint Snap(UINT style, CDPoint p) {
        view->OnSnapStyleChange(style);
        return view->GetSnapPoint(p);
    }
    CPoint Client(CDPoint p) { return out->PPtoCP(p); }

    CDrawOutput* out = nullptr;
};

void ExpectNear(CDPoint got, CDPoint want, const std::string& name) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << name;
    EXPECT_NEAR(got.y, want.y, 1e-6) << name;
}

TEST_F(EditSnapTest, EachStyleMovesThePointOrLeavesIt) {
    // Fixture elements: an open polyline, two squares in one element, a Bezier arch, a figure-eight,
    // two crossing lines, a mark point.
    {
        CRingArray r;
        CDPointArray pts;
        for (CDPoint p : {CDPoint(0, 0), CDPoint(10, 0), CDPoint(10, 10)})
            pts.Add(p);
        r.AddPolyline(pts);
        AddElement(r);
    }
    {
        CRingArray r;
        r.AddRectangle(CDPoint(20, 0), CDPoint(30, 10), 0);
        r.AddRectangle(CDPoint(40, 0), CDPoint(50, 10), 0);
        AddElement(r);
    }
    {
        CRingArray r;
        CDPointArray pts;
        for (CDPoint p : {CDPoint(0, 30), CDPoint(0, 40), CDPoint(10, 40), CDPoint(10, 30)})
            pts.Add(p);
        r.AddBezier(pts);
        AddElement(r);
    }
    {
        CRingArray r;
        CDPointArray pts;
        for (CDPoint p : {CDPoint(20, 30), CDPoint(30, 40), CDPoint(30, 30), CDPoint(20, 40)})
            pts.Add(p);
        r.AddPolygon(pts);
        AddElement(r);
    }
    {
        CRingArray a, b;
        a.AddLine(CDPoint(40, 35), CDPoint(50, 35));
        b.AddLine(CDPoint(45, 30), CDPoint(45, 40));
        AddElement(a);
        AddElement(b);
    }
    {
        CRingArray r;
        r.AddPoint(CDPoint(60, 5));
        AddElement(r);
    }
    view->m_GridSet.fValue[0] = view->m_GridSet.fValue[1] = 5;
    view->m_GridSet.fValue[3] = -3; // in user coordinates: the grid origin at page (0, 0)
    view->m_GridSet.fValue[4] = -54;
    doc->m_HintLineSet.AddNewHintLine(62, 0, 0);
    doc->m_UserOrigin.fSize[0] = -3; // the user origin lies at page (3, 54)
    doc->m_UserOrigin.fSize[1] = -54;

    struct Case {
        const char* name;
        UINT style;
        CDPoint at, want;
    } cases[] = {
        {"none", ID_SNAP_NONE, {10.5, 0.5}, {10.5, 0.5}},
        {"below the styles", ID_SNAP_NONE - 1, {10.5, 0.5}, {10.5, 0.5}},
        {"beyond the styles", ID_SNAP_GUIDE + 1, {10.5, 0.5}, {10.5, 0.5}},
        {"grid 0.3 mm off a node", ID_SNAP_GRID, {5.3, 5}, {5, 5}},
        {"grid, off every node", ID_SNAP_GRID, {7.5, 7.5}, {7.5, 7.5}},
        {"mark point", ID_SNAP_MARK, {60.5, 5.5}, {60, 5}},
        {"mark point, not a mark", ID_SNAP_MARK, {10.5, 5}, {10.5, 5}},
        {"node at the end of an open ring", ID_SNAP_NODE, {10.5, 9.5}, {10, 10}},
        {"node, nothing near", ID_SNAP_NODE, {15, 20}, {15, 20}},
        {"on outline", ID_SNAP_ALONG, {10.5, 4}, {10, 4}},
        {"centroid of the nearer square", ID_SNAP_CENTROID, {40.5, 2}, {45, 5}},
        {"midpoint of a Bezier", ID_SNAP_MIDPOINT, {5, 37}, {5, 37.5}},
        {"self-crossing of a figure-eight", ID_SNAP_INTERSECT, {25.5, 35}, {25, 35}},
        {"crossing of two elements", ID_SNAP_INTERSECT, {46, 35.3}, {45, 35}},
        {"intersection, nothing near", ID_SNAP_INTERSECT, {15, 20}, {15, 20}},
        {"guide line", ID_SNAP_GUIDE, {62.5, 20}, {62, 20}},
        {"guide line, the user axes instead", ID_SNAP_GUIDE, {3.5, 53}, {3, 54}},
        {"guide line, nothing near", ID_SNAP_GUIDE, {15, 20}, {15, 20}},
        {"key line, none found", ID_SNAP_TANGENT, {10.5, 4}, {10.5, 4}},
        {"last point, none pressed", ID_SNAP_LASTPOINT, {10.5, 4}, {10.5, 4}},
    };
    for (const Case& c : cases)
        ExpectNear(Snap(c.style, c.at), c.want, c.name);

    // The last press: 1 mm to the right keeps its x, 10 mm below keeps the y.
    view->OnSnapStyleChange(ID_SNAP_LASTPOINT);
    CDPoint press(15, 20);
    view->SaveCurrDownPt(press);
    ExpectNear(view->GetSnapPoint(CDPoint(16, 30)), CDPoint(15, 30), "last point");

    // At scale 10 the snap distance is 0.2 mm: 0.3 mm off the node stays.
    SetScale(10);
    ExpectNear(Snap(ID_SNAP_GRID, CDPoint(5.3, 5)), CDPoint(5.3, 5), "grid at scale 10");
}

TEST_F(EditSnapTest, GridStepsThatAreNotPositiveSnapNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float step : {0.0f, -5.0f, nan, inf}) {
        view->m_GridSet.fValue[0] = view->m_GridSet.fValue[1] = step;
        ExpectNear(Snap(ID_SNAP_GRID, CDPoint(5.3, 5)), CDPoint(5.3, 5), std::to_string(step));
    }
}

// The grid snap picks the node the column-by-column scan of the visible nodes meets first, also when
// several nodes lie within the snap distance and for points outside the visible area; the node is the
// decimal of the typed origin and a whole number of typed steps.
TEST_F(EditSnapTest, GridSnapMatchesTheScanOfTheVisibleNodes) {
    SetScale(0.5); // 4 mm snap distance over a 0.7 mm grid
    view->m_GridSet.fValue[0] = 0.7f;
    view->m_GridSet.fValue[1] = 1.3f;
    view->m_GridSet.fValue[3] = 0.35f;
    view->m_GridSet.fValue[4] = -0.2f;
    const double dx = 0.7, dy = 1.3, gx = 0.35, gy = -0.2;
    const double e = view->GetSnapDist();
    CDRect v = view->GetClientPageRect();
    v.NormalizeRect();
    auto scan = [&](CDPoint p) {
        const double i0 = std::floor((v.left - gx) / dx), j0 = std::floor((v.top - gy) / dy);
        for (double i = i0;; i += 1) {
            const double x = gx + i * dx;
            for (double j = j0;; j += 1) {
                const double y = gy + j * dy;
                if (y > v.bottom)
                    break;
                if (std::fabs(x - p.x) < e && std::fabs(y - p.y) < e) // in hundredths: 35 + 70 i, -20 + 130 j
                    return CDPoint((35 + 70 * i) / 100, (-20 + 130 * j) / 100);
            }
            if (x > v.right)
                break;
        }
        return p;
    };
    view->OnSnapStyleChange(ID_SNAP_GRID);
    for (double fx : {-0.1, 0.0, 0.013, 0.37, 0.5, 0.99, 1.02})
        for (double fy : {-0.05, 0.0, 0.41, 0.77, 1.0, 1.04}) {
            const CDPoint p(v.left + fx * (v.right - v.left), v.top + fy * (v.bottom - v.top));
            const CDPoint want = scan(p), got = view->GetSnapPoint(p);
            EXPECT_EQ(got.x, want.x) << fx << " " << fy;
            EXPECT_EQ(got.y, want.y) << fx << " " << fy;
        }
}

TEST_F(EditSnapTest, KeyLinesAlongAndAcrossAStraightSegmentStayUntilASnapCommand) {
    CRingArray r;
    r.AddLine(CDPoint(0, 10), CDPoint(20, 10));
    AddElement(r);

    view->OnSnapStyleChange(ID_SNAP_TANGENT);
    CDPoint far(50, 50);
    EXPECT_EQ(view->SaveCurrDownPt(far), 0); // no element there
    EXPECT_EQ(view->IsKeyLineFound(), 0);
    CDPoint press(5, 10.5);
    EXPECT_EQ(view->SaveCurrDownPt(press), 1);
    ExpectNear(view->m_KeyPt1, CDPoint(5, 10), "tangent foot");
    ExpectNear(view->GetSnapPoint(CDPoint(30, 11)), CDPoint(30, 10), "tangent, beyond the segment");
    ExpectNear(view->GetSnapPoint(CDPoint(30, 13)), CDPoint(30, 13), "tangent, too far");

    view->OnSnapStyleChange(ID_SNAP_NORMAL);
    EXPECT_EQ(view->IsKeyLineFound(), 0);
    EXPECT_EQ(view->SaveCurrDownPt(press), 1);
    ExpectNear(view->GetSnapPoint(CDPoint(5.5, 30)), CDPoint(5, 30), "normal through the foot");
    // A later press keeps the key line.
    CDPoint other(15, 10.5);
    EXPECT_EQ(view->SaveCurrDownPt(other), 0);
    ExpectNear(view->GetSnapPoint(CDPoint(5.5, 30)), CDPoint(5, 30), "kept");
    // Any snap command removes it, the current one too.
    view->OnSnapStyleChange(ID_SNAP_NORMAL);
    EXPECT_EQ(view->IsKeyLineFound(), 0);
    ExpectNear(view->GetSnapPoint(CDPoint(5.5, 30)), CDPoint(5.5, 30), "removed");
}

TEST_F(EditSnapTest, KeyLineAndCursorMarkDrawnTwiceLeaveTheBitmap) {
    CRingArray r;
    r.AddLine(CDPoint(0, 0), CDPoint(20, 15));
    AddElement(r);
    view->OnSnapStyleChange(ID_SNAP_TANGENT);
    CDPoint press(10, 7.5);
    ASSERT_EQ(view->SaveCurrDownPt(press), 1);
    CDPoint mark(10, 10);
    view->ResetCursorPoint(mark);

    Canvas c(view, RGB(255, 255, 255));
    const std::vector<COLORREF> blank = c.Pixels();
    view->DrawKeyTagentLine(&c.dc);
    const std::vector<COLORREF> line = c.Pixels();
    EXPECT_NE(line, blank);
    // The line runs across the visible area: on the segment's extension beyond its end.
    const CPoint beyond = Client(CDPoint(40, 30));
    bool near = false;
    for (int dy = -1; dy <= 1; ++dy)
        near = near || c.dc.GetPixel(beyond.x, beyond.y + dy) != RGB(255, 255, 255);
    EXPECT_TRUE(near);
    view->DrawKeyTagentLine(&c.dc);
    EXPECT_EQ(c.Pixels(), blank);

    view->DrawCursorPoint(&c.dc);
    const CPoint m = Client(mark);
    EXPECT_NE(c.dc.GetPixel(m.x - 5, m.y), RGB(255, 255, 255)); // on the circle of 5 pixels
    EXPECT_EQ(c.dc.GetPixel(m.x, m.y), RGB(255, 255, 255));     // hollow
    view->DrawCursorPoint(&c.dc);
    EXPECT_EQ(c.Pixels(), blank);
}

// Guide lines from the rulers: the release point's page x (vertical) or y (horizontal), also when the
// pointer is still left of or above the view (negative client coordinates).
TEST_F(EditSnapTest, GuideLinesDraggedFromTheRulersLandAtTheReleasePoint) {
    struct Case {
        WPARAM kind;
        int x, y;
    } cases[] = {{2, 40, 30}, {2, -20, 30}, {1, 40, 60}, {1, 40, -12}};
    int vertical = 0, horizontal = 0;
    for (const Case& c : cases) {
        const LPARAM at = MAKELPARAM((WORD)(short)c.x, (WORD)(short)c.y);
        EXPECT_EQ(view->SendMessage(WM_HINTLINEDRAW, c.kind, at), 1);
        EXPECT_EQ(view->SendMessage(WM_HINTLINEDRAW, c.kind, at), 1);
        doc->SetModifiedFlag(FALSE);
        EXPECT_EQ(view->SendMessage(WM_HINTLINEDOWN, c.kind, at), 1);
        EXPECT_TRUE(doc->IsModified());
        const CDPoint page = out->CPtoPP(CPoint(c.x, c.y));
        if (c.kind == 2)
            EXPECT_DOUBLE_EQ(doc->m_HintLineSet.GetHintLinePos(vertical++, 0), page.x) << c.x;
        else
            EXPECT_DOUBLE_EQ(doc->m_HintLineSet.GetHintLinePos(horizontal++, 1), page.y) << c.y;
    }
    EXPECT_LT(doc->m_HintLineSet.GetHintLinePos(1, 0), -5); // left of the view's left edge
    EXPECT_EQ(doc->m_HintLineSet.GetHintLineNumber(0), 2);
    EXPECT_EQ(doc->m_HintLineSet.GetHintLineNumber(1), 2);
}

TEST_F(EditSnapTest, ObjectKindUnderTheCursorAndLockedElements) {
    CRingArray a, b;
    a.AddLine(CDPoint(0, 0), CDPoint(20, 0));
    b.AddLine(CDPoint(0, 20), CDPoint(20, 30));
    const int graph = AddElement(a);
    const int locked = AddElement(b);
    CEleSet& set = doc->m_EleSet;
    set.SetEleAttr(locked, (int)ELE_ATTR_LOCKED);
    set.AppendNewSelEleID(locked);
    set.AddNewSelLockObj();
    set.ClearSelElements();

    CPoint onGraph = Client(CDPoint(10, 0.2));
    EXPECT_EQ(view->GetObjTypeCurrCursor(onGraph), 1);
    EXPECT_EQ(view->GetCursorEleID(), graph);
    // Inside the locked line's rectangle, away from its outline, and on it: the hit test reports
    // neither, the lock gives 5.
    for (CDPoint p : {CDPoint(5, 28), CDPoint(10, 25)}) {
        CPoint at = Client(p);
        EXPECT_EQ(view->GetObjTypeCurrCursor(at), 5);
        EXPECT_EQ(view->GetCursorEleID(), -1);
    }
    CPoint nothing = Client(CDPoint(40, 40));
    EXPECT_EQ(view->GetObjTypeCurrCursor(nothing), 0);
    // A guide line under the cursor is no element.
    doc->m_HintLineSet.AddNewHintLine(40, 0, 0);
    EXPECT_EQ(view->GetObjTypeCurrCursor(nothing), 0);
    EXPECT_EQ(view->GetCursorEleID(), -1);
}

} // namespace

namespace {

// What a snap keeps of the element under the cursor is dropped when the element's outline changes.
TEST_F(EditSnapTest, KeptCandidatesFollowTheElementsOutline) {
    CRingArray r;
    r.AddRectangle(CDPoint(0, 0), CDPoint(10, 10), 0);
    const int id = AddElement(r);
    for (UINT style : {ID_SNAP_CENTROID, ID_SNAP_MIDPOINT, ID_SNAP_INTERSECT}) {
        const CDPoint first = Snap(style, CDPoint(0.5, 5));
        doc->m_EleSet.MoveEle(id, CDPoint(20, 0));
        const CDPoint moved = view->GetSnapPoint(CDPoint(20.5, 5));
        doc->m_EleSet.MoveEle(id, CDPoint(-20, 0));
        if (style == ID_SNAP_INTERSECT) {
            ExpectNear(moved, CDPoint(20.5, 5), "no crossing"); // a square does not cross itself
            continue;
        }
        ExpectNear(moved, CDPoint(first.x + 20, first.y), std::to_string(style));
    }
}

} // namespace

namespace {

class CheckProbe : public CCmdUI {
public:
    int checked = -1;
    void SetCheck(int check) override { checked = check; }
};

// The snap commands reach the view through its message map and check the current style alone.
TEST_F(EditSnapTest, SnapCommandsAndTheirCheckMarks) {
    doc->m_HintLineSet.AddNewHintLine(12, 0, 0);
    view->SendMessage(WM_COMMAND, ID_SNAP_GUIDE, 0);
    ExpectNear(view->GetSnapPoint(CDPoint(12.5, 20)), CDPoint(12, 20), "guide style by command");
    for (UINT id = ID_SNAP_NONE; id <= ID_SNAP_GUIDE; ++id) {
        CheckProbe probe;
        probe.m_nID = id;
        EXPECT_TRUE(view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr)) << id;
        EXPECT_EQ(probe.checked, id == ID_SNAP_GUIDE ? 1 : 0) << id;
    }
    view->SendMessage(WM_COMMAND, ID_SNAP_NONE, 0);
    ExpectNear(view->GetSnapPoint(CDPoint(12.5, 20)), CDPoint(12.5, 20), "none by command");
}

} // namespace
