// The space cut tool in the design host: bands drawn over an element of a real design document, with a
// stand-in tool bar window answering the mode and width question.
#include "devicebars.h"
#include "hostviewfixture.h"
#include "ringarray.h"
#include "shapemerge.h"
#include "spacecutoperator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Answers the mode and width question as the space-cut tool bar does.
class ModeBar : public CWnd {
public:
    int mode = SPACECUT_CUT;
    double width = 2;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SPACECUT_SUBOPER) {
            *reinterpret_cast<int32_t*>(wParam) = mode;
            *reinterpret_cast<double*>(lParam) = width;
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SpaceCutTest : public HostViewTest {
protected:
    void SetUp() override {
        HostViewTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), child, 4713));
        const CDRect r = view->GetClientPageRect();
        m = CDPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }
    void TearDown() override {
        bar.DestroyWindow();
        HostViewTest::TearDown();
    }
    // Adds an element of rectangles (each given by two corners relative to m); returns its id.
    int AddRects(std::initializer_list<std::pair<CDPoint, CDPoint>> rects) {
        CRingArray rings;
        for (auto [a, b] : rects)
            rings.AddRectangle(m + a, m + b, 0);
        view->AppendNewGraphEle(rings, 3, 1);
        CWordArray all;
        doc->m_EleSet.GetAllEleID(all, 0);
        return all[all.GetSize() - 1];
    }
    void Drag(CSpaceCutOperator& tool, CDPoint a, CDPoint b, UINT flags = 0) {
        tool.OnLButtonDown(view, MK_LBUTTON | flags, a);
        tool.OnMouseMove(view, MK_LBUTTON | flags, b);
        tool.OnLButtonUp(view, flags, b);
    }
    double ElementArea() {
        CWordArray all;
        doc->m_EleSet.GetAllEleID(all, 0);
        CRingArray rings;
        view->GetNearEleGraph(all[all.GetSize() - 1], rings);
        return GetRegionArea(rings);
    }

    ModeBar bar;
    CDPoint m;
};

TEST_F(SpaceCutTest, BandAxesFollowTheDominantDirection) {
    AddRects({{CDPoint(0, 0), CDPoint(40, 20)}});
    CSpaceCutOperator tool(view, 1);
    tool.SetParaInputWnd(&bar);
    tool.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(0, 10)); // on the left edge: takes the element up
    tool.OnLButtonUp(view, 0, m + CDPoint(0, 10));
    ASSERT_GE(tool.GetEleId(), 0);
    ASSERT_TRUE(tool.GetSplits().empty());

    struct Case {
        const char* name;
        CDPoint to;
        UINT flags;
        CDPoint end;
    } cases[] = {
        {"mostly across: horizontal", CDPoint(10, 3), 0, CDPoint(10, 0)},
        {"mostly up: vertical", CDPoint(3, 10), 0, CDPoint(0, 10)},
        {"a tie is vertical", CDPoint(5, 5), 0, CDPoint(0, 5)},
        {"shift: free", CDPoint(10, 3), MK_SHIFT, CDPoint(10, 3)},
    };
    const CDPoint from = m + CDPoint(20, 10);
    for (const Case& c : cases) {
        Drag(tool, from, from + c.to, c.flags);
        const tagSPLITRECORD& s = tool.GetSplits().back();
        EXPECT_NEAR(s.end.x - from.x, c.end.x, 1e-9) << c.name;
        EXPECT_NEAR(s.end.y - from.y, c.end.y, 1e-9) << c.name;
        EXPECT_EQ(s.width, 2) << c.name;
        EXPECT_EQ(s.kind, SPACECUT_CUT) << c.name;
    }
    EXPECT_EQ(tool.GetSplits().size(), 4u);
}

TEST_F(SpaceCutTest, AdjustModeSelectsMovesNudgesAndDeletes) {
    AddRects({{CDPoint(0, 0), CDPoint(40, 20)}});
    CSpaceCutOperator tool(view, 1);
    tool.SetParaInputWnd(&bar);
    tool.OnLButtonDown(view, MK_LBUTTON, m);
    tool.OnLButtonUp(view, 0, m);
    Drag(tool, m + CDPoint(10, -5), m + CDPoint(10, 25)); // band A, vertical at x 10
    Drag(tool, m + CDPoint(30, -5), m + CDPoint(30, 25)); // band B, vertical at x 30
    ASSERT_EQ(tool.GetSplits().size(), 2u);

    bar.mode = SPACECUT_ADJUST;
    // A rectangle over band A selects it alone; the drag is free in adjust mode.
    Drag(tool, m + CDPoint(5, 0), m + CDPoint(15, 3));
    EXPECT_EQ(tool.GetSplits()[0].selected, 1);
    EXPECT_EQ(tool.GetSplits()[1].selected, 0);

    // The selected band's width changes; the others keep theirs.
    tool.ResetSplitWidth(4);
    EXPECT_EQ(tool.GetSplits()[0].width, 4);
    EXPECT_EQ(tool.GetSplits()[1].width, 2);

    // Pressing on band B and dragging moves it, whatever its selection.
    Drag(tool, m + CDPoint(30, 10), m + CDPoint(33, 12));
    EXPECT_NEAR(tool.GetSplits()[1].start.x, m.x + 33, 1e-9);
    EXPECT_NEAR(tool.GetSplits()[1].end.y, m.y + 27, 1e-9);

    // Arrow keys move the selected band by the view's key step.
    const double step = view->GetKeyMoveDist();
    tool.OnKeyDown(view, VK_RIGHT, 0);
    tool.OnKeyDown(view, VK_DOWN, 0);
    EXPECT_NEAR(tool.GetSplits()[0].start.x, m.x + 10 + step, 1e-9);
    EXPECT_NEAR(tool.GetSplits()[0].start.y, m.y - 5 + step, 1e-9);
    EXPECT_NEAR(tool.GetSplits()[1].start.x, m.x + 33, 1e-9);

    // A rectangle touching no band clears every flag.
    Drag(tool, m + CDPoint(100, 100), m + CDPoint(101, 101));
    EXPECT_EQ(tool.GetSplits()[0].selected, 0);
    EXPECT_EQ(tool.GetSplits()[1].selected, 0);

    // Delete removes the selected bands only.
    Drag(tool, m + CDPoint(31, -10), m + CDPoint(34, -2));
    ASSERT_EQ(tool.GetSplits()[1].selected, 1);
    tool.OnKeyDown(view, VK_DELETE, 0);
    ASSERT_EQ(tool.GetSplits().size(), 1u);
    EXPECT_NEAR(tool.GetSplits()[0].start.x, m.x + 10 + step, 1e-9);
}

TEST_F(SpaceCutTest, CutBandsOpenAnOutlineAndJoinBandsUniteIt) {
    // A vertical cut band through a 40 x 20 rectangle takes a strip of 2 x 20 away. The element drawn in
    // colour 2 keeps it, whatever colour the palette holds when it is cut.
    doc->GetDesignPalette()->nCurrIndex = 2;
    AddRects({{CDPoint(0, 0), CDPoint(40, 20)}});
    doc->GetDesignPalette()->nCurrIndex = 5;
    CSpaceCutOperator tool(view, 1);
    tool.SetParaInputWnd(&bar);
    tool.OnLButtonDown(view, MK_LBUTTON, m);
    tool.OnLButtonUp(view, 0, m);
    Drag(tool, m + CDPoint(20, -5), m + CDPoint(20, 25));
    tool.SpaceCutRing();
    EXPECT_EQ(tool.GetEleId(), -1);
    EXPECT_TRUE(tool.GetSplits().empty());
    EXPECT_NEAR(ElementArea(), 800 - 40, 0.01);
    CWordArray all;
    doc->m_EleSet.GetAllEleID(all, 0);
    EXPECT_EQ(doc->m_EleSet.GetEleColorIndex(all[all.GetSize() - 1]), 2);
    CRingArray pieces;
    view->GetNearEleGraph(all[all.GetSize() - 1], pieces);
    EXPECT_EQ(pieces.GetRingNumbers(), 2);

    // Two squares 10 apart joined by a band of width 4 across the gap: one piece.
    AddRects({{CDPoint(0, 40), CDPoint(10, 50)}, {CDPoint(20, 40), CDPoint(30, 50)}});
    bar.mode = SPACECUT_JOIN;
    bar.width = 4;
    tool.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(0, 45));
    tool.OnLButtonUp(view, 0, m + CDPoint(0, 45));
    ASSERT_GE(tool.GetEleId(), 0);
    Drag(tool, m + CDPoint(5, 45), m + CDPoint(25, 45));
    tool.SpaceCutRing();
    EXPECT_NEAR(ElementArea(), 200 + 40, 0.01);
    doc->m_EleSet.GetAllEleID(all, 0);
    pieces.RemoveAll();
    view->GetNearEleGraph(all[all.GetSize() - 1], pieces);
    EXPECT_EQ(pieces.GetRingNumbers(), 1);
}

// An element taken up and let go without a band stays the element it was, and no undo step is recorded.
TEST_F(SpaceCutTest, TakingUpWithoutACutChangesNothing) {
    const int id = AddRects({{CDPoint(0, 0), CDPoint(40, 20)}});
    const int steps = doc->m_UndoRedo.GetStepNumber();
    CSpaceCutOperator tool(view, 1);
    tool.SetParaInputWnd(&bar);
    tool.OnLButtonDown(view, MK_LBUTTON, m);
    tool.OnLButtonUp(view, 0, m);
    ASSERT_EQ(tool.GetEleId(), id);
    tool.EndOperator(0);
    EXPECT_EQ(tool.GetEleId(), -1);
    EXPECT_TRUE(doc->m_EleSet.IsEleValid(id));
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps);
}

TEST_F(SpaceCutTest, UndoAfterTakingUpASecondElementKeepsItsContours) {
    AddRects({{CDPoint(0, 0), CDPoint(40, 20)}});
    const int second = AddRects({{CDPoint(0, 40), CDPoint(10, 50)}});
    CSpaceCutOperator tool(view, 1); // no tool bar: cut mode with the default width
    tool.OnLButtonDown(view, MK_LBUTTON, m);
    tool.OnLButtonUp(view, 0, m);
    Drag(tool, m + CDPoint(20, -5), m + CDPoint(20, 25));
    ASSERT_EQ(tool.GetSplits().back().width, SPACECUT_DEFAULT_WIDTH);
    tool.SpaceCutRing();

    tool.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(0, 45));
    tool.OnLButtonUp(view, 0, m + CDPoint(0, 45));
    ASSERT_GE(tool.GetEleId(), 0);
    EXPECT_EQ(tool.CanBeUndo(), 0);
    tool.DoUndo();
    CRingArray held;
    tool.GetCurrRingArray(held);
    EXPECT_NEAR(GetRegionArea(held), 100, 1e-6);
    tool.EndOperator(1);
    // Nothing of the second element was changed: it stays as it was.
    ASSERT_TRUE(doc->m_EleSet.IsEleValid(second));
    CRingArray now;
    view->GetNearEleGraph(second, now);
    EXPECT_NEAR(GetRegionArea(now), 100, 1e-6);
}

} // namespace
