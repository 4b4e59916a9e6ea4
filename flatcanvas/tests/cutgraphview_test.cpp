// The output views: the swapped-in view's closing, the output parameter block, the output rectangles, the
// colour choice and the hint lines of the cutter view.
#include "cutgraphview.h"
#include "dlghintedit.h"
#include "dlgplatdesign.h"
#include "outputpanels.h"
#include "edit2ddoc.h"
#include "platgraphview.h"
#include "sdizoomview.h"
#include "syspara.h"
#include "winport/scripted_user.h"
#include "zoomviewfixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the output views against a real document, some with a window and messages, some by direct
// calls only. The fixture owns one document and one view; a test usually writes the parameter
// block first, because a view reads it when it is constructed, then makes the view and checks its
// rectangles, lines or tool windows. The helper windows append to this shared log, which SetUp
// empties, so that one list shows the order of events across several windows.
std::vector<std::string> g_log;

// A tool window that records its destruction and its deletion.
class LoggedToolWnd : public CWnd {
public:
    explicit LoggedToolWnd(std::string name) : m_name(std::move(name)) {}
    ~LoggedToolWnd() override { g_log.push_back("delete " + m_name); }
    BOOL DestroyWindow() override {
        // Logged before the base call, so that whatever the destruction sets off comes after it in
        // the log.
        g_log.push_back("destroy " + m_name);
        return CWnd::DestroyWindow();
    }

private:
    std::string m_name;
};

// The opener: records WM_SDIZOOMVIEWCLOSE and its arguments.
class OpenerView : public CView {
public:
    WPARAM closedView = 0;
    void OnDraw(CDC*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SDIZOOMVIEWCLOSE) {
            g_log.push_back("closed");
            closedView = wParam;
            return 0;
        }
        return CView::WindowProc(message, wParam, lParam);
    }
};

void ExpectRect(const CDRect& r, double l, double t, double rr, double b) {
    EXPECT_NEAR(r.left, l, 0.01);
    EXPECT_NEAR(r.top, t, 0.01);
    EXPECT_NEAR(r.right, rr, 0.01);
    EXPECT_NEAR(r.bottom, b, 0.01);
}

int AddSquare(CEdit2DDoc& doc, double l, double t, double size, int colour) {
    // Two sides and the diagonal back to the start: a closed triangle whose bounding box is the
    // whole square, which is what the output rectangles are worked out from. With l 50, t 40 and
    // size 200 the box runs from 50, 40 to 250, 240.
    CRingArray rings;
    rings.AddLine(CDPoint(l, t), CDPoint(l + size, t));
    rings.AddLine(CDPoint(l + size, t), CDPoint(l + size, t + size));
    rings.AddLine(CDPoint(l + size, t + size), CDPoint(l, t));
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = colour;
    const int index = MorGetGraphSet(&doc.m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    return doc.m_EleSet.AddAnEle(MorGetGraphSetIndex(&doc.m_EleSet), index, 0, 0);
}

// A cutter view that records the size message it sends itself on activation.
class ActivatedCutView : public CCutGraphView {
public:
    std::vector<std::pair<WPARAM, LPARAM>> resets;
    CRect clientAtReset;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MAINRESETSIZE) {
            resets.emplace_back(wParam, lParam);
            // Taken before the base class handles the message, so the size is the one in force
            // when it was sent.
            GetClientRect(&clientAtReset);
        }
        return CCutGraphView::WindowProc(message, wParam, lParam);
    }
    using CCutGraphView::OnActivateView;
};

class OutputViewTest : public ZoomViewTest {
protected:
    void SetUp() override {
        ZoomViewTest::SetUp();
        g_log.clear();
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_NE(m_doc, nullptr);
        // At 400 x 300 the page holds every element these tests add (the furthest reaches 320,
        // 270), so cutting to the page shortens none of them.
        m_doc->m_PageSet.fSize[0] = 400;
        m_doc->m_PageSet.fSize[1] = 300;
    }
    void TearDown() override {
        // The view goes first: it is attached to the document, and its destructor still writes the
        // parameter block.
        m_cut.reset();
        m_doc.reset();
        ZoomViewTest::TearDown();
    }
    // Writes block 20 with the sheet lengths and the split mode.
    void WriteBlock(float width, float height, int manual) {
        // The fields not set here stay zero, and colour index -1 selects all colours. Call this
        // before Make, and with no earlier view alive, since that view would write its own block
        // over this one when it is destroyed.
        tagNEW2DCUTOUTPARA para{};
        para.fMaterialWidth = width;
        para.fMaterialHeight = height;
        para.bCheck1280 = manual;
        para.nColorIndex = -1;
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para));
    }
    // The new view is constructed before reset deletes the one held so far, so it reads the block
    // before the old view writes its own; reset m_cut first where that matters. Without a window
    // the view only takes direct calls. With one, OnInitialUpdate is called by hand, as no frame
    // does it here.
    template <typename View> View* Make(CRuntimeClass* rtc, bool window) {
        auto* view = dynamic_cast<View*>(rtc->CreateObject());
        m_cut.reset(view);
        m_doc->AddView(view);
        if (window) {
            EXPECT_TRUE(view->Create(nullptr, "out", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                     AFX_IDW_PANE_FIRST));
            view->OnInitialUpdate();
        }
        return view;
    }

    std::unique_ptr<CEdit2DDoc> m_doc;
    std::unique_ptr<CCutGraphView> m_cut;
};

} // namespace

TEST_F(OutputViewTest, ClosingDestroysEveryToolWindowBeforeTheOpenerHears) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    OpenerView opener;
    ASSERT_TRUE(opener.Create(nullptr, "opener", WS_CHILD, CRect(0, 0, 10, 10), &frame, 1));
    CCreateContext context;
    // The last view of the create context becomes the opener that is told of the closing.
    context.m_pLastView = &opener;
    auto view = std::make_unique<CSDIZoomView>();
    ASSERT_TRUE(view->Create(nullptr, "zoom", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &frame,
                             AFX_IDW_PANE_FIRST, &context));
    EXPECT_EQ(view->GetOpener(), &opener);
    view->SetPreviewState(new CPrintPreviewState);
    for (const char* name : {"a", "b", "c"}) {
        auto* tool = new LoggedToolWnd(name);
        ASSERT_TRUE(tool->CreateEx(0, nullptr, name, WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
        // The view takes the tool window over: the log below expects it to be destroyed and
        // deleted without any call from the test.
        view->AddToolWnd(tool);
    }
    EXPECT_EQ(SDIZoomViewCloseProc(&frame), 0);
    // Each window is destroyed and then deleted before the next one's turn, in the order they were
    // added, and the opener's entry comes last.
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy a", "delete a", "destroy b", "delete b", "destroy c",
                                               "delete c", "closed"}));
    EXPECT_EQ(opener.closedView, (WPARAM)view.get());
    EXPECT_EQ(view->GetToolWndCount(), 0);
    view.reset(); // deletes the preview state (the sanitizer checks the leak)
    frame.DestroyWindow();
}

TEST_F(OutputViewTest, OutputBlockIsReadAtConstructionAndWrittenAtDestruction) {
    Make<CCutGraphView>(RUNTIME_CLASS(CCutGraphView), false);
    EXPECT_EQ(m_cut->GetOutPara().fMaterialWidth, 0.0f); // no block yet: zeros
    CArray<CDRect, CDRect> pages;
    CWordArray oversize;
    EXPECT_EQ(m_cut->GetAllPageSize(pages, oversize), 0);
    // The view has to go before the block is written: its destructor writes the zeros it holds,
    // which would otherwise replace the 100 x 80.
    m_cut.reset();
    WriteBlock(100, 80, 0);
    Make<CCutGraphView>(RUNTIME_CLASS(CCutGraphView), false);
    EXPECT_EQ(m_cut->GetOutPara().fMaterialWidth, 100.0f);
    // Changed only in the view's memory; the height of 90 read back below shows that the
    // destructor wrote it, and the width of 100 that the rest of the block was kept.
    m_cut->GetOutPara().fMaterialHeight = 90;
    m_cut.reset();
    tagNEW2DCUTOUTPARA back{};
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(ReadSystemPara(file, CUTVIEW_PARA_BLOCK, &back));
    EXPECT_EQ(back.fMaterialWidth, 100.0f);
    EXPECT_EQ(back.fMaterialHeight, 90.0f);
}

TEST_F(OutputViewTest, OutputRectangles) {
    WriteBlock(100, 80, 0);
    // Colour 3 covers 50, 40 to 250, 240 and colour 5 covers 300, 250 to 320, 270, so a right edge
    // of 250 or 320 tells whether the colour choice was applied.
    AddSquare(*m_doc, 50, 40, 200, 3);
    AddSquare(*m_doc, 300, 250, 20, 5);
    CCutGraphView* cut = Make<CCutGraphView>(RUNTIME_CLASS(CCutGraphView), false);
    cut->GetOutPara().nColorIndex = 3;
    cut->GetOutPara().bCheck1289 = 1; // starts where the elements start
    ExpectRect(cut->GetRealOutputRect(), 50, 40, 250, 240);
    cut->GetOutPara().bCheck1289 = 0;
    ExpectRect(cut->GetRealOutputRect(), 0, 0, 250, 240);
    cut->GetOutPara().nColorIndex = -1; // all colours, cut to the page
    ExpectRect(cut->GetRealOutputRect(), 0, 0, 320, 270);
    // 320 x 270 does not fit on one sheet of 100 x 80.
    EXPECT_TRUE(cut->IsNeedMorePage());

    m_cut.reset();
    CPlatGraphView* plat = Make<CPlatGraphView>(RUNTIME_CLASS(CPlatGraphView), false);
    plat->GetOutPara().nColorIndex = 3;
    plat->GetOutPara().bCheck1289 = 1;
    ExpectRect(plat->GetRealOutputRect(), 0, 0, 320, 270); // all colours, from the origin
}

TEST_F(OutputViewTest, ColourChoiceMessages) {
    CCutGraphView* cut = Make<CCutGraphView>(RUNTIME_CLASS(CCutGraphView), true);
    // While the stored index is negative a new choice is stored negated, 7 as -7, so the sign
    // survives the change; from a positive index the choice is stored as it is.
    cut->GetOutPara().nColorIndex = -1;
    EXPECT_EQ(cut->SendMessage(WM_COLORCHANGE, 7, 0), 1);
    EXPECT_EQ(cut->GetOutPara().nColorIndex, -7);
    cut->GetOutPara().nColorIndex = 3;
    cut->SendMessage(WM_COLORCHANGE, 5, 0);
    EXPECT_EQ(cut->GetOutPara().nColorIndex, 5);
}

TEST_F(OutputViewTest, HintLines) {
    WriteBlock(100, 80, 1);
    AddSquare(*m_doc, 0, 0, 250, 3);
    CCutGraphView* cut = Make<CCutGraphView>(RUNTIME_CLASS(CCutGraphView), true);
    CHintLineSet& lines = cut->GetHintLines();
    // The message carries whole client pixels, so the position converted back can differ slightly
    // from 120, 60. Hence the tolerance of 0.5 below, and x read back for the exact comparisons.
    const CPoint at = cut->GetDrawOutput()->PPtoCP(CDPoint(120, 60));
    // Dropped from the vertical ruler: a vertical line at the point's x; from the other one a horizontal.
    EXPECT_EQ(cut->SendMessage(WM_HINTLINEDOWN, CUTVIEW_RULER_VERT, MAKELPARAM(at.x, at.y)), 1);
    EXPECT_EQ(cut->SendMessage(WM_HINTLINEDOWN, CUTVIEW_RULER_HORZ, MAKELPARAM(at.x, at.y)), 1);
    ASSERT_EQ(lines.GetHintLineNumber(0), 1);
    ASSERT_EQ(lines.GetHintLineNumber(1), 1);
    const double x = lines.GetHintLinePos(0, 0);
    EXPECT_NEAR(x, 120, 0.5);
    EXPECT_NEAR(lines.GetHintLinePos(0, 1), 60, 0.5);

    // Filled with values no hit would give, so that a rectangle or index left unset shows.
    CDRect rect(1, 2, 3, 4);
    int index = -1;
    EXPECT_EQ(cut->GetCursorPosition(CDPoint(x, 200), rect, index), CUTVIEW_HIT_VERT);
    EXPECT_EQ(rect.left, x);
    EXPECT_EQ(rect.right, x);
    EXPECT_EQ(index, 0);
    // Moved inside the output rectangle it moves, moved outside it is deleted.
    cut->ChangeHintLinePos(0, 0, 150);
    EXPECT_EQ(lines.GetHintLinePos(0, 0), 150);
    // The only element reaches 250, so 150 lies inside the output rectangle and 260 outside it.
    cut->ChangeHintLinePos(0, 0, 260);
    EXPECT_EQ(lines.GetHintLineNumber(0), 0);
    // A locked line is never found.
    lines.AddNewHintLine(200, 0, 1);
    index = -1;
    EXPECT_EQ(cut->GetCursorPosition(CDPoint(200, 100), rect, index), 0);
    EXPECT_EQ(index, -1);
    // With automatic tiles the ruler's drop does nothing.
    cut->GetOutPara().bCheck1280 = 0;
    EXPECT_EQ(cut->SendMessage(WM_HINTLINEDOWN, CUTVIEW_RULER_VERT, MAKELPARAM(at.x, at.y)), 0);
    // The line counted is the locked one at 200; the drop added none.
    EXPECT_EQ(lines.GetHintLineNumber(0), 1);
}

TEST_F(OutputViewTest, HintLinesEditedThroughTheEditor) {
    WriteBlock(100, 80, 1);
    AddSquare(*m_doc, 0, 0, 250, 3);
    CCutGraphView* cut = Make<CCutGraphView>(RUNTIME_CLASS(CCutGraphView), true);
    CHintLineSet& lines = cut->GetHintLines();
    // Added out of order and with the second one locked, so that the editor's first row shows both
    // the sorting and the flag. The third line is horizontal and must not appear in the editor.
    lines.AddNewHintLine(150, 0, 0);
    lines.AddNewHintLine(50, 0, 1);
    lines.AddNewHintLine(70, 1, 0);
    // Ruler kind 1 edits the vertical lines, sorted; deleting the first row leaves the line at 150.
    winport::user::OnNextModal(IDD_DLGHINTEDIT, [](CDialog& d) {
        auto& hint = static_cast<CDlgHintEdit&>(d);
        EXPECT_EQ(hint.m_nDirection, 1);
        ASSERT_EQ(hint.m_arrPos.GetSize(), 2);
        EXPECT_NEAR(hint.m_arrPos[0], 50, 1e-9);
        EXPECT_EQ(hint.m_arrFlag[0], 1);
        // Delete acts on the selected row, here the locked line at 50; the lock does not keep it
        // from being deleted in the editor.
        hint.m_listHint.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        winport::user::Click(&d, IDC_HINT_DELETE);
        winport::user::Click(&d, IDOK);
    });
    // The dialog runs inside this call, so its script has to be registered beforehand.
    EXPECT_EQ(cut->SendMessage(WM_HINTLINEPOSEDIT, CUTVIEW_RULER_HORZ, 0), 1);
    ASSERT_EQ(lines.GetHintLineNumber(0), 1);
    EXPECT_NEAR(lines.GetHintLinePos(0, 0), 150, 1e-9);
    EXPECT_EQ(lines.GetHintLineNumber(1), 1); // the other direction untouched
    // Cancelled: nothing changes.
    winport::user::OnNextModal(IDD_DLGHINTEDIT, [](CDialog& d) {
        auto& hint = static_cast<CDlgHintEdit&>(d);
        hint.m_listHint.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        winport::user::Click(&d, IDC_HINT_DELETE);
        // The same deletion as before, but left by Cancel: the editor works on its own arrays, and
        // the view's lines change only on OK.
        winport::user::Click(&d, IDCANCEL);
    });
    cut->SendMessage(WM_HINTLINEPOSEDIT, CUTVIEW_RULER_HORZ, 0);
    EXPECT_EQ(lines.GetHintLineNumber(0), 1);
    winport::user::Reset();
}

TEST_F(OutputViewTest, ActivationSendsTheClientSize) {
    // Created directly, since the runtime class used by Make would give a plain cutter view
    // without the recording.
    auto* view = new ActivatedCutView;
    m_cut.reset(view);
    m_doc->AddView(view);
    ASSERT_TRUE(view->Create(nullptr, "out", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                             AFX_IDW_PANE_FIRST));
    view->OnActivateView(TRUE, view, nullptr);
    EXPECT_TRUE(view->resets.empty()); // no tool windows yet
    auto* tool = new CWnd;
    ASSERT_TRUE(tool->CreateEx(0, nullptr, "bar", WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    view->AddToolWnd(tool);
    // Drops anything recorded so far, so that the count of 1 belongs to the second activation
    // alone.
    view->resets.clear();
    view->OnActivateView(TRUE, view, nullptr);
    ASSERT_EQ(view->resets.size(), 1u);
    // Width and height travel as separate arguments, not packed into one.
    EXPECT_EQ(view->resets[0].first, (WPARAM)view->clientAtReset.Width());
    EXPECT_EQ(view->resets[0].second, (LPARAM)view->clientAtReset.Height());
    // Without this, two zero sizes would pass the comparisons above.
    EXPECT_GT(view->clientAtReset.Width(), 0);
}

TEST_F(OutputViewTest, PlatformBarsAndColourRecords) {
    // Without colours the view must hold no record array at all, with 3 it holds one record per
    // colour.
    for (int colours : {0, 3}) {
        SCOPED_TRACE(colours);
        tagDesignPalette* palette = m_doc->GetDesignPalette();
        palette->nColorNum = colours;
        for (int i = 0; i < colours; ++i)
            palette->crColor[i] = RGB(10 * i, 20, 30);
        ASSERT_EQ(m_doc->m_EleSet.GetColorManage()->GetRGBColorNumbers(), colours);
        CPlatGraphView* plat = Make<CPlatGraphView>(RUNTIME_CLASS(CPlatGraphView), true);
        plat->CreateAndShowToolBar();
        ASSERT_EQ(plat->GetToolWndCount(), 3);
        auto* design = dynamic_cast<CDlgPlatDesign*>(plat->GetToolWnd(2));
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->m_nColorNum, colours);
        EXPECT_EQ(plat->GetColorRecordCount(), colours);
        EXPECT_EQ(plat->GetColorRecords() != nullptr, colours > 0);
        // The panel points at the view's own array, not at a copy, so edits made in it reach the
        // view directly; the output panel shares the view's block in the same way.
        EXPECT_EQ(design->m_pEntries, plat->GetColorRecords());
        auto* out = dynamic_cast<CDlgPlatOutSet*>(plat->GetToolWnd(1));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->m_pPara, &plat->GetOutPara());
        // The view goes before the next round changes the palette, so each round builds its
        // records from its own colour count.
        m_cut.reset();
    }
}
