// Printing the page over a grid of printer sheets, and swapping an SDI zoom view into the main frame and
// back.
#include "dlgprintpara.h"
#include "sdizoomview.h"
#include "winport/png.h"
#include "winport/print.h"
#include "winport/scripted_user.h"
#include "zoomviewfixture.h"

#include <filesystem>
#include <vector>

namespace {

// A zoom view whose print settings a test reads and sets, and which prints the page outline.
class PrintView : public TestView {
public:
    using CZoom2DView::m_fPrintScale;
    using CZoom2DView::m_nPrintLineWidth;
    using CZoom2DView::m_nPrintPages;
    using CZoom2DView::m_nPrintPlace;
    using CZoom2DView::m_PrintRect;
    using CZoom2DView::SetPrintPara;

    // Page coordinates become device pixels relative to the corner of m_PrintRect, which
    // OnPrepareDC sets for each sheet. With left at -95 and scale 1, a page corner at 0 lands 95
    // mm in, at pixel 380 with 4 dots per millimetre. A wrong sheet rectangle therefore shows up
    // as a shifted outline.
    void DrawAll(CDC* pDC) override {
        if (!pDC->IsPrinting())
            return;
        CDrawOutput print;
        print.SetDrawStatus(1);
        print.SetShowScale(m_fPrintScale);
        // The printable width in millimetres and in pixels gives the dots per millimetre: 200 and
        // 800 for the test printer.
        print.SetDeviceRes(pDC->GetDeviceCaps(HORZSIZE), pDC->GetDeviceCaps(HORZRES));
        print.SetClientOrg(CDPoint(m_PrintRect.left, m_PrintRect.top));
        const CPoint a = print.PPtoCP(CDPoint(page.left, page.top));
        const CPoint b = print.PPtoCP(CDPoint(page.right, page.bottom));
        // With the null brush the rectangle is an outline only, so pixels inside the page stay
        // white. The old brush goes back before the device context is used further.
        CGdiObject* old = pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(a.x, a.y, b.x, b.y);
        pDC->SelectObject(old);
    }
};

// Pixels per millimetre of the test printer.
constexpr int kPrinterDots = 4;

DeviceProfile Printer(int widthMm, int heightMm) {
    // Starts from the current printer profile, so fields not set below keep their values.
    DeviceProfile p = GetDeviceProfile(DeviceKind::Printer);
    p.horzSizeMm = widthMm;
    p.vertSizeMm = heightMm;
    p.horzRes = widthMm * kPrinterDots;
    p.vertRes = heightMm * kPrinterDots;
    // 4 dots per millimetre x 25.4 is 101.6, rounded to 102 dpi.
    p.logPixelsX = p.logPixelsY = 102;
    p.technology = DT_RASPRINTER;
    return p;
}

void ExpectRect(const CDRect& r, double l, double t, double rr, double b) {
    EXPECT_NEAR(r.left, l, 1e-9);
    EXPECT_NEAR(r.top, t, 1e-9);
    EXPECT_NEAR(r.right, rr, 1e-9);
    EXPECT_NEAR(r.bottom, b, 1e-9);
}

// For bitmaps obtained from TakePrintedPages, which the caller has to delete. Clearing the list
// keeps the dead handles from being used or deleted again.
void DeletePages(std::vector<HBITMAP>& pages) {
    for (HBITMAP page : pages)
        DeleteObject(page);
    pages.clear();
}

class ZoomPrintTest : public ZoomViewTest {
protected:
    void SetUp() override {
        ZoomViewTest::SetUp();
        // Saved before the default printer is changed, so that TearDown can restore the profile
        // for other tests.
        m_printer = GetDeviceProfile(DeviceKind::Printer);
        // A printable area of 200 x 287 mm is smaller than the 210 x 297 page both ways, so at
        // full scale one sheet is not enough.
        const DeviceProfile printer = Printer(200, 287);
        winport::printing::SetDefaultPrinter(&printer);
        winport::user::Reset();
    }
    void TearDown() override {
        // Pages a test left behind, printed or previewed, are collected and deleted here, so they
        // cannot appear in the next test's results.
        auto printed = winport::printing::TakePrintedPages(false);
        auto previewed = winport::printing::TakePrintedPages(true);
        DeletePages(printed);
        DeletePages(previewed);
        winport::printing::SetDefaultPrinter(nullptr);
        SetDeviceProfile(DeviceKind::Printer, m_printer);
        winport::user::Reset();
        // The view is a child of m_main, so it goes before the base class takes its windows down.
        m_print.reset();
        ZoomViewTest::TearDown();
    }
    PrintView& MakePrintView() {
        m_print = std::make_unique<PrintView>();
        // Created as the first pane of m_main, where a frame expects its view.
        EXPECT_TRUE(m_print->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_main,
                                    AFX_IDW_PANE_FIRST));
        return *m_print;
    }
    // The sheet rectangle OnPrepareDC gives for a page of the print.
    CDRect Sheet(PrintView& view, UINT page, UINT pages) {
        // Each call uses a new printer device context and a new CPrintInfo, so the rectangle
        // depends on the view's settings and the page number and not on the sheet asked for
        // before. OnPrepareDC returns its result through m_PrintRect.
        CDC dc;
        EXPECT_TRUE(m_app.CreatePrinterDC(dc));
        CPrintInfo info;
        info.SetMaxPage(pages);
        info.m_nCurPage = page;
        view.OnPrepareDC(&dc, &info);
        EXPECT_TRUE(info.m_bContinuePrinting);
        return view.m_PrintRect;
    }

    DeviceProfile m_printer{};
    std::unique_ptr<PrintView> m_print;
};

} // namespace

TEST_F(ZoomPrintTest, APageLargerThanASheetIsCentredOnTheGridOfSheets) {
    PrintView& view = MakePrintView();
    view.m_fPrintScale = 1.0f;
    // 210 x 297 on 200 x 287: 2 x 2 sheets, the drawing 95 and 138 mm in from the grid's corner.
    const struct {
        // Sheets are numbered across and then down. The grid is 400 x 574 mm: (400 - 210) / 2 =
        // 95, and (574 - 297) / 2 = 138.5, cut to 138. Sheet 2 starts 200 mm further right, at
        // 105, and sheet 3 starts 287 mm further down, at 149.
        UINT page;
        double left, top;
    } sheets[] = {{1, -95, -138}, {2, 105, -138}, {3, -95, 149}, {4, 105, 149}};
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.page);
        ExpectRect(Sheet(view, s.page, 4), s.left, s.top, s.left + 200, s.top + 287);
    }
}

TEST_F(ZoomPrintTest, TheGridOfSheetsCoversTheWholeUnroundedPage) {
    PrintView& view = MakePrintView();
    view.m_fPrintScale = 1.0f;
    // Pages a fraction of a millimetre over whole 200 x 287 sheets take one more sheet that way; a page
    // of whole sheets takes no more.
    const struct {
        // 200.6 needs a second sheet across for its last 0.6 mm, and 400.5 x 287.9 needs 3 x 2.
        // 400 x 287 fits 2 x 1 exactly. Rounding the page to whole millimetres first would lose
        // the 0.5 in 400.5 if it rounded down.
        double width, height;
        int across, down;
    } cases[] = {{200.6, 100, 2, 1}, {400.5, 287.9, 3, 2}, {400, 287, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        view.page = CDRect(0, 0, c.width, c.height);
        const UINT sheets = (UINT)(c.across * c.down);
        for (UINT k = 1; k <= sheets; k++) {
            const CDRect r = Sheet(view, k, sheets);
            // Turns the page number, counted from 1, into a grid place. With 3 across, page 4
            // gives row 3 / 3 = 1 and column 0.
            const int row = (int)(k - 1) / c.across, column = (int)(k - 1) % c.across;
            EXPECT_NEAR(r.Width(), 200, 1e-9);
            EXPECT_NEAR(r.Height(), 287, 1e-9);
            // Only the outer sheets are checked against the page edges: the first column and row
            // must start at or before 0, and the last must reach the full width and height. Where
            // the drawing lies within the grid is left open.
            if (column == 0) {
                EXPECT_LE(r.left, 0);
            }
            if (column == c.across - 1) {
                EXPECT_GE(r.right, c.width);
            }
            if (row == 0) {
                EXPECT_LE(r.top, 0);
            }
            if (row == c.down - 1) {
                EXPECT_GE(r.bottom, c.height);
            }
        }
    }
}

TEST_F(ZoomPrintTest, ADrawingOnOneSheetGoesWhereThePlacementSays) {
    PrintView& view = MakePrintView();
    view.m_fPrintScale = 0.5f;
    // 105 x 148.5 mm printed on a sheet of 200 x 287: the sheet shows 400 x 574 page millimetres; against
    // the bottom edge the drawing's last half millimetre is on the sheet too.
    const struct {
        // Place 0 is top left, 2 top right, 4 the centre, 6 bottom left and 8 bottom right. The
        // free space is 200 - 105 = 95 mm across, or 190 page millimetres at half scale. Centred,
        // 47.5 is cut to 47 printed millimetres, which gives 94. At the bottom 287 - 148.5 = 138.5
        // is kept whole and gives 277.
        int place;
        double left, top;
    } cases[] = {{0, 0, 0}, {4, -94, -138}, {8, -190, -277}, {2, -190, 0}, {6, 0, -277}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        view.m_nPrintPlace = c.place;
        ExpectRect(Sheet(view, 1, 1), c.left, c.top, c.left + 400, c.top + 574);
    }
}

TEST_F(ZoomPrintTest, APrinterWithoutPrintableSizeAndTheScreenPrepareNothing) {
    PrintView& view = MakePrintView();
    // Recognisable values, so that a rectangle OnPrepareDC did not touch can be told from one it
    // computed.
    view.m_PrintRect = CDRect(1, 2, 3, 4);
    CClientDC screen(&view);
    CPrintInfo info;
    info.SetMaxPage(1);
    // A screen device context is not printing, so the rectangle must stay as it was.
    view.OnPrepareDC(&screen, &info);
    ExpectRect(view.m_PrintRect, 1, 2, 3, 4);

    // Zero millimetres also give zero dots, so there is no resolution to compute and no sheet to
    // divide the page into.
    const DeviceProfile none = Printer(0, 0);
    winport::printing::SetDefaultPrinter(&none);
    CDC dc;
    ASSERT_TRUE(m_app.CreatePrinterDC(dc));
    view.OnPrepareDC(&dc, &info);
    // Clearing the flag is how OnPrepareDC ends the print loop; the rectangle again keeps its old
    // values.
    EXPECT_FALSE(info.m_bContinuePrinting);
    ExpectRect(view.m_PrintRect, 1, 2, 3, 4);
}

TEST_F(ZoomPrintTest, PrintingTakesTheDialogsSettingsAndPrintsEverySheetAsAPage) {
    PrintView& view = MakePrintView();
    // Both answers are set up before the command is sent, because the print dialog and the
    // settings dialog run modally inside SendMessage.
    winport::printing::AnswerNextPrintDialog(IDOK);
    winport::user::OnNextModal<CDlgPrintPara>([](CDlgPrintPara& dlg) {
        // Typing 100 gives the same 2 x 2 grid as an m_fPrintScale of 1, hence four pages. The 2
        // typed next arrives in m_nPrintLineWidth.
        winport::user::Type(&dlg, IDC_PRINT_SCALE, "100");
        winport::user::Type(&dlg, IDC_PRINT_NUMBER, "2");
        winport::user::Click(&dlg, IDOK);
    });
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);

    EXPECT_EQ(view.m_nPrintPages, 4);
    EXPECT_EQ(view.m_nPrintLineWidth, 2);
    std::vector<HBITMAP> pages = winport::printing::TakePrintedPages();
    ASSERT_EQ(pages.size(), 4u);
    // The page's top-left corner lies 95 and 138 mm into the first sheet; the second sheet shows the top
    // edge from its left end on.
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory.m_hDC, pages[0]);
    // Twenty pixels below the corner the left edge of the outline is black. Four pixels, or one
    // millimetre, further left lies outside the page and is white.
    EXPECT_EQ(memory.GetPixel(95 * kPrinterDots, 138 * kPrinterDots + 20), RGB(0, 0, 0));
    EXPECT_EQ(memory.GetPixel(95 * kPrinterDots - 4, 138 * kPrinterDots + 20), RGB(255, 255, 255));
    SelectObject(memory.m_hDC, pages[1]);
    // Sheet 2 starts at 105 mm, so pixel 20 is 5 mm further, at 110 mm on the page, still on the
    // top edge that runs to 210.
    EXPECT_EQ(memory.GetPixel(20, 138 * kPrinterDots), RGB(0, 0, 0));
    // A bitmap that is still selected into a device context cannot be deleted, so the original one
    // goes back before DeletePages.
    SelectObject(memory.m_hDC, old);
    const std::string png = m_native + "/sheet1.png";
    EXPECT_TRUE(SaveBitmapPng(pages[0], png.c_str()));
    EXPECT_TRUE(std::filesystem::file_size(png) > 0);
    DeletePages(pages);
}

TEST_F(ZoomPrintTest, CancellingThePrintSettingsCancelsPrintingAndPreview) {
    PrintView& view = MakePrintView();
    auto cancel = [](CDlgPrintPara& dlg) { winport::user::Click(&dlg, IDCANCEL); };
    // The printer dialog is accepted, so it is the cancelled settings dialog that must stop the
    // printing.
    winport::printing::AnswerNextPrintDialog(IDOK);
    winport::user::OnNextModal<CDlgPrintPara>(cancel);
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_TRUE(winport::printing::TakePrintedPages().empty());

    // The preview needs no answer for a printer dialog, just one for the settings. The handler is
    // registered again because it serves one dialog.
    winport::user::OnNextModal<CDlgPrintPara>(cancel);
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    EXPECT_TRUE(winport::printing::TakePrintedPages(true).empty());

    // Confirmed, the preview renders the sheets as printing does.
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    std::vector<HBITMAP> pages = winport::printing::TakePrintedPages(true);
    EXPECT_EQ(pages.size(), 4u);
    DeletePages(pages);
}

TEST_F(ZoomPrintTest, WithoutADefaultPrinterThereIsNoPreview) {
    PrintView& view = MakePrintView();
    winport::printing::SetDefaultPrinter(nullptr);
    // An empty page list alone could also mean a cancelled dialog; the flag shows that the
    // settings were not even asked for.
    bool asked = false;
    winport::user::OnNextModal<CDlgPrintPara>([&asked](CDlgPrintPara& dlg) {
        asked = true;
        winport::user::Click(&dlg, IDOK);
    });
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(winport::printing::TakePrintedPages(true).empty());
}

// ---- the SDI zoom view

namespace {

// Global because the view and its bar are made inside DoSDIZoomView, where the test has no object
// to hand them. SetUp empties it before each test.
std::vector<WPARAM> g_idleUpdates;

// A tool bar that records the idle updates it is sent.
class IdleBar : public CWnd {
public:
    // Records the message and still passes it on, so the bar behaves like an ordinary window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_IDLEUPDATECMDUI)
            g_idleUpdates.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

int g_initialUpdates = 0;

class OutputTestView : public CSDIZoomView {
    // DoSDIZoomView receives a runtime class and not an object, so the view must be creatable
    // dynamically.
    DECLARE_DYNCREATE(OutputTestView)
public:
    void CreateAndShowToolBar() override {
        auto* bar = new IdleBar;
        // The parent is the frame and not the view, so the test can look the bar up by its id in
        // m_frame and see that it is gone after closing.
        bar->Create(nullptr, "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), GetParent(), 0x7001);
        AddToolWnd(bar);
    }
    void OnInitialUpdate() override {
        ++g_initialUpdates;
        CSDIZoomView::OnInitialUpdate();
    }
};
IMPLEMENT_DYNCREATE(OutputTestView, CSDIZoomView)

class SDIZoomViewTest : public ZoomViewTest {
protected:
    void SetUp() override {
        ZoomViewTest::SetUp();
        g_idleUpdates.clear();
        g_initialUpdates = 0;
        ASSERT_TRUE(m_frame.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
        ASSERT_TRUE(m_status.Create(&m_frame));
        // One separator pane is enough, since the message text is shown in pane 0.
        const UINT indicators[] = {ID_SEPARATOR};
        m_status.SetIndicators(indicators, 1);
        // The opener starts as the first pane and the active view, the state that must be back
        // after the output view closes.
        ASSERT_TRUE(m_opener.Create(nullptr, "opener", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_frame,
                                    AFX_IDW_PANE_FIRST));
        m_frame.SetActiveView(&m_opener);
        m_app.m_pMainWnd = &m_frame;
    }
    void TearDown() override {
        // The application's main window is pointed back at m_main before m_frame is destroyed, so
        // it does not refer to a dead window. The opener goes before its parent frame.
        m_app.m_pMainWnd = &m_main;
        m_opener.DestroyWindow();
        m_frame.DestroyWindow();
        ZoomViewTest::TearDown();
    }

    CFrameWnd m_frame;
    CStatusBar m_status;
    TestView m_opener;
};

} // namespace

TEST_F(SDIZoomViewTest, AClassThatCannotBeMadeLeavesTheFrameAsItWas) {
    for (CRuntimeClass* cls : {RUNTIME_CLASS(CView), RUNTIME_CLASS(CZoom2DView)}) {
        SCOPED_TRACE(cls->m_lpszClassName);
        // A local state is enough here: the call fails, so no view keeps a pointer to it.
        CPrintPreviewState state;
        EXPECT_EQ(m_opener.DoSDIZoomView(&m_opener, cls, &state), 0);
        EXPECT_FALSE(m_frame.IsInPreviewMode());
        EXPECT_EQ(m_frame.GetActiveView(), &m_opener);
        EXPECT_EQ(m_frame.GetDlgItem(AFX_IDW_PANE_FIRST), &m_opener);
        EXPECT_TRUE(m_opener.GetStyle() & WS_VISIBLE);
        // No close procedure may be installed after a failure, since there would be no output view
        // for it to close.
        EXPECT_EQ(state.lpfnCloseProc, nullptr);
    }
}

TEST_F(SDIZoomViewTest, TheOutputViewTakesThePaneUntilItClosesAndTheOpenerComesBack) {
    // Text other than the idle message, so that "Ready" at the end proves the status bar was
    // reset.
    m_frame.SetMessageText("busy");
    // Allocated with new because it has to live as long as the output view, which holds the
    // pointer. The test does not delete it.
    auto* state = new CPrintPreviewState;
    ASSERT_EQ(m_opener.DoSDIZoomView(&m_opener, RUNTIME_CLASS(OutputTestView), state), 1);

    // The first pane's id now belongs to the new view, and the cast confirms that it was made from
    // the class passed in.
    auto* sdi = dynamic_cast<OutputTestView*>(m_frame.GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(sdi, nullptr);
    EXPECT_TRUE(m_frame.IsInPreviewMode());
    EXPECT_EQ(m_frame.GetActiveView(), sdi);
    EXPECT_EQ(sdi->GetOpener(), &m_opener);
    EXPECT_EQ(sdi->GetPreviewState(), state);
    EXPECT_EQ(state->pViewActiveOld, &m_opener);
    // The opener is hidden and not destroyed, so the same object can return later.
    EXPECT_FALSE(m_opener.GetStyle() & WS_VISIBLE);
    ASSERT_EQ(sdi->GetToolWndCount(), 1);
    // Exactly one idle update with wParam 1 reached the bar, so its buttons are brought up to date
    // as soon as it is shown.
    EXPECT_EQ(g_idleUpdates, std::vector<WPARAM>{1});
    EXPECT_EQ(g_initialUpdates, 1);

    // The frame's preview close: the tool bars go, the opener is the pane and the active view again.
    ASSERT_NE(state->lpfnCloseProc, nullptr);
    // The frame calls this when a preview ends; here the test calls it directly. After this
    // neither state nor sdi is used again.
    state->lpfnCloseProc(&m_frame);
    EXPECT_FALSE(m_frame.IsInPreviewMode());
    EXPECT_EQ(m_frame.GetDlgItem(AFX_IDW_PANE_FIRST), &m_opener);
    EXPECT_EQ(m_frame.GetActiveView(), &m_opener);
    EXPECT_TRUE(m_opener.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(m_frame.GetDlgItem(0x7001), nullptr);
    EXPECT_EQ(m_status.GetPaneText(0), "Ready");
}
