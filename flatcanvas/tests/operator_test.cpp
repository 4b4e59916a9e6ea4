// The operator base as a state machine: a line tool that draws its feedback in exclusive-or into a real
// view window, and a view that records what the operator hands it.
#include "operator.h"
#include "zoom2dview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Appended {
    int rings;
    int kind;
    int command;
};

class RecordingView : public CZoom2DView {
public:
    RecordingView() {
        EXPECT_TRUE(CreateEx(0, nullptr, "view", WS_OVERLAPPED, CRect(0, 0, 80, 40), nullptr, 0));
    }
    ~RecordingView() override { DestroyWindow(); }
    COLORREF GetNeutralColor() override { return RGB(0, 200, 0); }
    int GetSubMenuIndex(int command) override { return command - 41000; }
    void AppendNewGraphEle(CRingArray& rings, int kind, int command) override {
        appended.push_back({rings.GetRingNumbers(), kind, command});
    }
    // Pixels that are not the white background.
    int Marked() {
        CClientDC dc(this);
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                n += dc.GetPixel(x, y) != RGB(255, 255, 255);
        return n;
    }
    bool MarkedAt(int x, int y) {
        CClientDC dc(this);
        return dc.GetPixel(x, y) != RGB(255, 255, 255);
    }
    std::vector<Appended> appended;
};

// Draws a horizontal rubber band from the down point to the mouse; a release finishes one step, so the
// band stays until the tool ends and then becomes a rectangle ring.
class LineTool : public COperator {
public:
    explicit LineTool(CZoom2DView* view = nullptr) : COperator(view, 41007, "") {}
    void SaveDownData(CDPoint p) override { m_from = m_to = p; }
    void SaveMoveData(CDPoint p) override { m_to = p; }
    void SaveUpData(CDPoint p) override {
        m_to = p;
        m_nStep = 1;
    }
    void OnDraw(CDC* pDC) override {
        ++draws;
        pDC->SetROP2(R2_XORPEN);
        CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo((int)m_from.x, (int)m_from.y);
        pDC->LineTo((int)m_to.x + 1, (int)m_to.y);
        pDC->SelectObject(old);
    }
    void StartOperator() override {
        log.push_back("start");
        COperator::StartOperator();
    }
    void EndOperator(int how) override {
        log.push_back("end " + std::to_string(how));
        COperator::EndOperator(how);
    }
    void GetLastResult(CRingArray& rings, int& kind) override {
        rings.Add(CDRect(m_from.x, m_from.y - 1, m_to.x, m_to.y + 1), nullptr);
        kind = 7;
    }

    int draws = 0;
    std::vector<std::string> log;
    CDPoint m_from, m_to;
    using COperator::m_bButtonDown;
    using COperator::m_bMoved;
    using COperator::m_bTrackDone;
    using COperator::m_bTracking;
    using COperator::m_clrNeutral;
    using COperator::m_nFlags;
    using COperator::m_nStep;
    using COperator::m_pView;
};

TEST(Operator, DragShowsOneFeedbackAndTheEndHandsTheResultToTheView) {
    RecordingView view;
    LineTool tool;
    tool.OnLButtonDown(&view, MK_LBUTTON, CDPoint(10, 20));
    EXPECT_EQ(tool.m_pView, &view);
    EXPECT_EQ(tool.draws, 1);
    EXPECT_TRUE(view.MarkedAt(10, 20));
    EXPECT_TRUE(tool.m_bTracking && tool.m_bButtonDown);

    tool.OnMouseMove(&view, MK_LBUTTON | MK_SHIFT, CDPoint(30, 20));
    EXPECT_EQ(tool.draws, 3); // off, on
    EXPECT_EQ(tool.m_nFlags, (UINT)(MK_LBUTTON | MK_SHIFT));
    EXPECT_TRUE(tool.m_bMoved);
    EXPECT_EQ(view.Marked(), 21); // the one band from 10 to 30, the old one gone

    tool.OnLButtonUp(&view, MK_CONTROL, CDPoint(50, 20));
    EXPECT_EQ(tool.draws, 5);
    EXPECT_EQ(view.Marked(), 41);
    EXPECT_FALSE(tool.m_bTracking || tool.m_bButtonDown);
    EXPECT_TRUE(tool.m_bTrackDone);
    EXPECT_EQ(tool.m_nFlags, (UINT)MK_CONTROL);
    EXPECT_TRUE(view.appended.empty());

    // Moves without the button change nothing; a second release neither.
    tool.OnMouseMove(&view, 0, CDPoint(60, 20));
    tool.OnLButtonUp(&view, 0, CDPoint(60, 20));
    EXPECT_EQ(tool.draws, 5);

    tool.EndOperator(0);
    EXPECT_EQ(tool.draws, 6);
    EXPECT_EQ(view.Marked(), 0); // an even number of draws leaves nothing
    ASSERT_EQ(view.appended.size(), 1u);
    EXPECT_EQ(view.appended[0].rings, 1);
    EXPECT_EQ(view.appended[0].kind, 7);
    EXPECT_EQ(view.appended[0].command, 41007);
    EXPECT_EQ(tool.m_nStep, 0);
    tool.EndOperator(0); // idle: nothing more
    EXPECT_EQ(tool.draws, 6);
    EXPECT_EQ(view.appended.size(), 1u);
}

TEST(Operator, SecondButtonDownDuringADragChangesNothing) {
    RecordingView view;
    LineTool tool;
    tool.OnLButtonDown(&view, MK_LBUTTON, CDPoint(10, 10));
    tool.OnLButtonDown(&view, MK_LBUTTON | MK_CONTROL, CDPoint(40, 30));
    EXPECT_EQ(tool.m_nFlags, (UINT)MK_LBUTTON);
    EXPECT_EQ(tool.draws, 1);
    EXPECT_EQ(tool.m_from.x, 10);
    EXPECT_EQ(tool.log, std::vector<std::string>{"start"});
}

TEST(Operator, EndDuringADragRemovesTheFeedbackAndAddsNothing) {
    RecordingView view;
    LineTool tool;
    tool.OnLButtonDown(&view, MK_LBUTTON, CDPoint(10, 10));
    tool.OnMouseMove(&view, MK_LBUTTON, CDPoint(40, 10));
    EXPECT_GT(view.Marked(), 0);
    tool.EndOperator(1);
    EXPECT_EQ(tool.draws % 2, 0);
    EXPECT_EQ(view.Marked(), 0);
    EXPECT_TRUE(view.appended.empty());
    EXPECT_EQ(tool.m_nStep, 0);
}

TEST(Operator, ClickInASecondViewEndsTheToolInTheFirstBeforeItStartsThere) {
    RecordingView first, second;
    LineTool tool;
    tool.OnLButtonDown(&first, MK_LBUTTON, CDPoint(10, 10));
    tool.OnLButtonUp(&first, 0, CDPoint(30, 10)); // step 1: the band stays
    EXPECT_GT(first.Marked(), 0);
    tool.log.clear();

    tool.OnLButtonDown(&second, MK_LBUTTON, CDPoint(5, 5));
    ASSERT_GE(tool.log.size(), 2u);
    EXPECT_EQ(tool.log[0], "end 1");
    EXPECT_EQ(tool.log[1], "start");
    EXPECT_EQ(first.Marked(), 0);
    ASSERT_EQ(first.appended.size(), 1u); // the finished step became an element of the first view
    EXPECT_EQ(tool.m_pView, &second);
    EXPECT_TRUE(second.MarkedAt(5, 5));
    EXPECT_TRUE(second.appended.empty());

    // SetView to another view ends the tool too, and takes that view's neutral colour.
    tool.OnLButtonUp(&second, 0, CDPoint(20, 5));
    tool.SetView(&first);
    EXPECT_EQ(tool.log.back(), "end 1");
    EXPECT_EQ(second.Marked(), 0);
    EXPECT_EQ(tool.m_clrNeutral, RGB(0, 200, 0));
}

TEST(Operator, BaseAnswers) {
    LineTool tool;
    EXPECT_EQ(tool.m_clrNeutral, 255u);
    int choice = 0;
    EXPECT_EQ(tool.GetContextSubMenuIndex(choice), -1);
    EXPECT_EQ(choice, 1);
    RecordingView view;
    tool.SetView(&view);
    choice = 0;
    EXPECT_EQ(tool.GetContextSubMenuIndex(choice), 7);
    EXPECT_EQ(choice, 1);

    COperator base("");
    EXPECT_EQ(base.SetInitParas(), 1);
    EXPECT_EQ(base.SaveTempFile(), -1);
    EXPECT_EQ(base.SetRotateStyle(3), 1);
    EXPECT_EQ(base.OnRButtonUp(nullptr, 0, CDPoint()), 1);
    EXPECT_EQ(base.OnMouseWheel(nullptr, 0, 120, CDPoint()), 0);
    EXPECT_EQ(base.CanbeChangeView(), 1);
    CDPoint p;
    EXPECT_EQ(base.GetCursorHandle(p), nullptr); // no name, no cursor: the view shows the cross

    // A named tool takes the cursor of its name from the resources.
    winport::RegisterCursor("LineToolCursor");
    COperator named(&view, 41011, "LineToolCursor");
    EXPECT_NE(named.GetCursorHandle(p), nullptr);
    EXPECT_EQ(named.GetView(), &view);
    EXPECT_EQ(named.GetOperator(), 41011u);
    CString name;
    named.GetOperName(name);
    EXPECT_EQ(name, "LineToolCursor");
    winport::UnregisterCursor("LineToolCursor");
}

TEST(Operator, PaintRedrawsOnlyWhileThereIsFeedback) {
    RecordingView view;
    LineTool tool(&view);
    CClientDC dc(&view);
    tool.OnPaint(&dc, CDRect());
    EXPECT_EQ(tool.draws, 0);
    tool.OnLButtonDown(&view, MK_LBUTTON, CDPoint(10, 10));
    tool.OnPaint(&dc, CDRect());
    EXPECT_EQ(tool.draws, 2);
}

// The plain zoom view, made at run time from its class record, answers the operators with its defaults
// and finds no operator when the main window does not answer.
TEST(ZoomView, MadeAtRunTimeAnswersWithItsDefaults) {
    CObject* made = RUNTIME_CLASS(CZoom2DView)->CreateObject();
    auto* view = dynamic_cast<CZoom2DView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CView)));
    EXPECT_EQ(view->GetNeutralColor(), 255u);
    EXPECT_EQ(view->GetSubMenuIndex(41007), -1);
    EXPECT_EQ(view->GetSnapPoint(CDPoint(3, 4)).x, 3);
    CDocument doc;
    doc.AddView(view);
    EXPECT_EQ(view->GetDocument(), &doc);
    LineTool tool;
    tool.SetView(view);
    int choice = 0;
    EXPECT_EQ(tool.GetContextSubMenuIndex(choice), -1);
    delete made;
    EXPECT_TRUE(doc.GetViews().empty());
}

} // namespace
