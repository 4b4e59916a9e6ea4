// Printing the page over a grid of printer sheets, and the SDI zoom view that a zoom view swaps in for
// itself in the main frame.
//
// Sheet grid. The page P printed at scale s measures w x h = (P width x s) x (P height x s) millimetres,
// unrounded; a printer of W x H printable millimetres needs nx = ceil(w / W) sheets across and
// ny = ceil(h / H) down, at least one each way, so that no part of the page falls beside the grid. The
// drawing is centred on the grid, offset by ox = floor((W nx - w) / 2) and oy = floor((H ny - h) / 2)
// (whole millimetres, never more than the grid leaves); on a single sheet the placement (0 to 8, row by
// row on a 3 x 3 grid) puts it against the chosen edges instead (W - w and H - h from the far edges).
// Sheet i (from the first page) lies in row i / nx and column i % nx, and shows the page rectangle from
// ((W c - ox) / s, (H r - oy) / s), W / s wide and H / s high. A printer that reports no printable size
// prints nothing.
//
// The counts and the offsets are worked out on the decimals of the page size and of the scale (the print
// dialog's count, PrintSheets): a 4000 mm page at 55 % fills 11 sheets of 200 mm exactly, with no offset,
// where 4000 x 0.55f is 2200.00005 in binary. floor((W nx - w) / 2) is floor((W nx - ceil(w)) / 2), so
// the offsets take w rounded up to whole millimetres, on the same decimals; the sheets' rectangles take
// the scale's decimal as a double (0.55, not 0.55f), as the edit view's print drawing does.
#include "zoom2dview.h"

#include "decimalword.h"
#include "dlgprintpara.h"
#include "sdizoomview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Sheets of size that a length printed at the scale needs: ceil(length x scale / size), at least 1 (the
// print dialog's count).
int SheetsFor(double length, float scale, int size) {
    return std::max(1, flatcanvas::PrintSheets(length, scale, size));
}

// The length printed at the scale in whole millimetres, rounded up.
int PrintedMillimetres(double length, float scale) {
    return flatcanvas::PrintSheets(length, scale, 1.0);
}

} // namespace

// ---- printing

int CZoom2DView::SetPrintPara(CDRect paper) {
    CDlgPrintPara dlg(AfxGetMainWnd());
    dlg.m_rcPage = paper;
    dlg.m_rcDraw = GetPageOutRect();
    int count = 0;
    dlg.m_pPalette = GetDesignPalette(count);
    dlg.m_nPaletteCount = dlg.m_pPalette ? count : 0;
    if (dlg.DoModal() != IDOK)
        return 0;
    m_nPrintPlace = std::clamp(dlg.m_nChoice, 0, 8);
    m_nPrintLineWidth = std::max(dlg.m_nNumber, 0);
    m_bPrintFill = dlg.m_bFlag1;
    m_fPrintScale = flatcanvas::PrintScaleOf(dlg.m_fScale);
    m_bPrintOneColor = dlg.m_bUseColor;
    m_nPrintColor = dlg.m_nColor;
    m_nPrintPages = std::max(dlg.m_nSheets, 1);
    m_PrintRect = paper;
    return 1;
}

void CZoom2DView::OnFilePrintPreview() {
    CWinApp* app = AfxGetApp();
    PRINTDLG defaults;
    CDC printer;
    if (!app || !app->GetPrinterDeviceDefaults(&defaults) || !app->CreatePrinterDC(printer))
        return;
    const CDRect paper(0, 0, printer.GetDeviceCaps(HORZSIZE), printer.GetDeviceCaps(VERTSIZE));
    printer.DeleteDC();
    if (SetPrintPara(paper))
        CView::OnFilePrintPreview();
}

BOOL CZoom2DView::OnPreparePrinting(CPrintInfo* pInfo) {
    if (!DoPreparePrinting(pInfo))
        return FALSE;
    if (!pInfo->m_bPreview) {
        HDC printer = pInfo->m_pPD->GetPrinterDC();
        const CDRect paper(0, 0, ::GetDeviceCaps(printer, HORZSIZE), ::GetDeviceCaps(printer, VERTSIZE));
        if (!SetPrintPara(paper))
            return FALSE;
    }
    pInfo->SetMaxPage((UINT)std::max(m_nPrintPages, 1));
    return TRUE;
}

void CZoom2DView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    CView::OnBeginPrinting(pDC, pInfo);
}

void CZoom2DView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    CView::OnPrepareDC(pDC, pInfo);
    if (!pDC || !pDC->IsPrinting() || !pInfo || pInfo->GetMaxPage() == 0)
        return;
    const int W = pDC->GetDeviceCaps(HORZSIZE), H = pDC->GetDeviceCaps(VERTSIZE);
    // The scale's decimal (0.55 for the float 0.55f), on which the sheets are counted too.
    const double s = DecimalValue(m_fPrintScale);
    if (W <= 0 || H <= 0 || !(s > 0)) {
        pInfo->m_bContinuePrinting = FALSE;
        return;
    }
    const int sheet = std::abs((int)pInfo->m_nCurPage - (int)pInfo->GetMinPage());
    const CDRect page = GetPageOutRect();
    const double w = page.Width() * s, h = page.Height() * s;
    const int nx = SheetsFor(page.Width(), m_fPrintScale, W), ny = SheetsFor(page.Height(), m_fPrintScale, H);
    const double wUp = PrintedMillimetres(page.Width(), m_fPrintScale),
                 hUp = PrintedMillimetres(page.Height(), m_fPrintScale);
    double ox = std::max(0.0, std::floor(((double)W * nx - wUp) / 2));
    double oy = std::max(0.0, std::floor(((double)H * ny - hUp) / 2));
    if (nx == 1 && ny == 1) {
        if (m_nPrintPlace < 3)
            oy = 0;
        else if (m_nPrintPlace > 5)
            oy = H - h;
        if (m_nPrintPlace % 3 == 0)
            ox = 0;
        else if (m_nPrintPlace % 3 == 2)
            ox = W - w;
    }
    const int row = sheet / nx, column = sheet % nx;
    m_PrintRect.left = (double)W * column / s - ox / s;
    m_PrintRect.right = m_PrintRect.left + W / s;
    m_PrintRect.top = (double)H * row / s - oy / s;
    m_PrintRect.bottom = m_PrintRect.top + H / s;
}

// ---- the SDI zoom view

int CZoom2DView::DoSDIZoomView(CView*, CRuntimeClass* viewClass, CPrintPreviewState* state) {
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!main || !viewClass || !state)
        return 0;
    CCreateContext context;
    context.m_pCurrentDoc = GetDocument();
    context.m_pLastView = this;
    context.m_pCurrentFrame = main;
    CObject* object = viewClass->CreateObject();
    auto* sdi = dynamic_cast<CSDIZoomView*>(object);
    if (!sdi) {
        delete object;
        return 0;
    }
    state->lpfnCloseProc = SDIZoomViewCloseProc;
    sdi->SetPreviewState(state);
    main->OnSetPreviewMode(TRUE, state);
    if (!sdi->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), main,
                     AFX_IDW_PANE_FIRST, &context)) {
        main->OnSetPreviewMode(FALSE, state);
        sdi->SetPreviewState(nullptr);
        delete sdi;
        return 0;
    }
    if (CDocument* doc = GetDocument(); doc && !sdi->GetDocument())
        doc->AddView(sdi);
    sdi->CreateAndShowToolBar();
    state->pViewActiveOld = main->GetActiveView();
    main->SetActiveView(sdi);
    for (INT_PTR i = 0; i < sdi->GetToolWndCount(); ++i)
        if (CWnd* bar = sdi->GetToolWnd(i); bar && bar->m_hWnd)
            bar->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
    main->RecalcLayout();
    main->UpdateWindow();
    CRect client;
    sdi->GetClientRect(&client);
    sdi->SendMessage(WM_MAINRESETSIZE, client.Width(), client.Height());
    sdi->OnInitialUpdate();
    return 1;
}

LRESULT CZoom2DView::OnRestoreOrig(WPARAM sdiView, LPARAM) {
    auto* sdi = reinterpret_cast<CSDIZoomView*>(sdiView);
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!main || !sdi)
        return 0;
    CPrintPreviewState* state = sdi->GetPreviewState();
    CView* restore = state && state->pViewActiveOld ? state->pViewActiveOld : this;
    main->OnSetPreviewMode(FALSE, state);
    main->SetActiveView(restore);
    if (main != GetParentFrame())
        OnActivateView(TRUE, this, this);
    // The SDI view is the last thing its close procedure touches: it goes here, with its state.
    if (sdi->m_hWnd)
        sdi->DestroyWindow();
    delete sdi;
    main->RecalcLayout();
    main->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    main->UpdateWindow();
    return 0;
}
