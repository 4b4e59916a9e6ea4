// The default printer, the print dialog and the view's print and preview loops (print.h).
#include "winport/print.h"

#include "winport/frame.h"
#include "winport/scripted_user.h"
#include "winport/winapp.h"

#include <deque>
#include <mutex>
#include <tuple>

namespace {

// Answers are used up in the order they were queued. The two page lists hold bitmaps until
// TakePrintedPages hands them over. The mutex is not recursive, so nothing may call back into
// these functions while holding it.
struct PrintState {
    std::mutex m;
    bool hasPrinter = false;
    std::deque<std::tuple<int, UINT, UINT>> answers;
    std::vector<HBITMAP> printed;
    std::vector<HBITMAP> previewed;
};

// A function-local static is built on first use, so the state is ready even for calls made during
// static initialisation.
PrintState& P() {
    static PrintState s;
    return s;
}

// The printer's driver name for CreateDC: anything but "DISPLAY" makes a printer DC.
constexpr const char* kPrinterDriver = "WINSPOOL";
constexpr const char* kPrinterName = "Default printer";

// HasDefaultPrinter releases the lock before CreateDC runs. The caller owns the DC it gets back,
// or gets null when no printer is set.
HDC NewPrinterDC() {
    if (!winport::printing::HasDefaultPrinter())
        return nullptr;
    return ::CreateDC(kPrinterDriver, kPrinterName, nullptr, nullptr);
}

// A copy of the printer page as it stands.
HBITMAP CopyPage(CDC& dc) {
    const int w = dc.GetDeviceCaps(HORZRES), h = dc.GetDeviceCaps(VERTRES);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc.m_hDC, w, h);
    if (!bitmap)
        return nullptr;
    HDC memory = ::CreateCompatibleDC(dc.m_hDC);
    // The old object goes back in before the memory DC is deleted, so the returned bitmap is no
    // longer selected anywhere and the caller can use it freely.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, w, h, dc.m_hDC, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return bitmap;
}

} // namespace

namespace winport::printing {

// A null profile only removes the printer; the device profile set earlier is left as it was.
void SetDefaultPrinter(const DeviceProfile* profile) {
    std::lock_guard<std::mutex> g(P().m);
    P().hasPrinter = profile != nullptr;
    if (profile)
        SetDeviceProfile(DeviceKind::Printer, *profile);
}

bool HasDefaultPrinter() {
    std::lock_guard<std::mutex> g(P().m);
    return P().hasPrinter;
}

// The swap empties the stored list, so the caller takes over the bitmaps and a second call returns
// nothing until more pages are produced.
std::vector<HBITMAP> TakePrintedPages(bool preview) {
    std::lock_guard<std::mutex> g(P().m);
    std::vector<HBITMAP> out;
    out.swap(preview ? P().previewed : P().printed);
    return out;
}

// A fromPage of 0 means no page range. For example, (IDOK, 2, 4) makes the next dialog choose
// pages 2 to 4.
void AnswerNextPrintDialog(int result, UINT fromPage, UINT toPage) {
    std::lock_guard<std::mutex> g(P().m);
    P().answers.emplace_back(result, fromPage, toPage);
}

void RunPrintLoop(CView* view, bool preview) {
    CPrintInfo info;
    info.m_bPreview = preview ? TRUE : FALSE;
    if (!view->OnPreparePrinting(&info))
        return;
    HDC h = info.m_pPD->m_pd.hDC;
    if (!h)
        return;
    // The DC changes hands here: without this line the destructor of CPrintInfo would delete a
    // handle that dc still uses.
    info.m_pPD->m_pd.hDC = nullptr;
    CDC dc;
    dc.Attach(h);
    dc.m_bPrinting = TRUE;
    // All pages unless the dialog chose a range; the view may have set the last page after the dialog.
    UINT from = info.GetMinPage(), to = info.GetMaxPage();
    if (info.m_pPD->m_pd.Flags & PD_PAGENUMS) {
        from = info.GetFromPage();
        to = info.GetToPage();
    }
    view->OnBeginPrinting(&dc, &info);
    if (!preview)
        dc.StartDoc("print");
    // Both ends are included, so 2 to 4 prints three pages. If from is greater than to, no page is
    // made, but OnBeginPrinting and OnEndPrinting still run.
    for (info.m_nCurPage = from; info.m_nCurPage <= to && info.m_bContinuePrinting; ++info.m_nCurPage) {
        view->OnPrepareDC(&dc, &info);
        // OnPrepareDC may end the job, and stopping before StartPage keeps an extra page from
        // being recorded.
        if (!info.m_bContinuePrinting)
            break;
        dc.StartPage();
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        // What OnPrint changes in the DC is undone before the page is copied and before the next
        // page begins.
        const int saved = dc.SaveDC();
        view->OnPrint(&dc, &info);
        dc.RestoreDC(saved);
        HBITMAP page = CopyPage(dc);
        dc.EndPage();
        // The lock is taken only for the push, because the view's callbacks run inside this loop
        // and may call the locking functions themselves. A page that could not be copied is left
        // out and the loop goes on.
        if (page) {
            std::lock_guard<std::mutex> g(P().m);
            (preview ? P().previewed : P().printed).push_back(page);
        }
    }
    if (!preview)
        dc.EndDoc();
    view->OnEndPrinting(&dc, &info);
}

} // namespace winport::printing

// ---- the print dialog

CPrintDialog::CPrintDialog(BOOL, DWORD dwFlags, CWnd* pParentWnd) {
    m_pd.Flags = dwFlags;
    m_pd.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
}

// Shows no window: the result is the next queued answer, or IDCANCEL when the queue is empty.
INT_PTR CPrintDialog::DoModal() {
    int result = IDCANCEL;
    UINT from = 0, to = 0;
    {
        // This scope must end before CreatePrinterDC, which locks the same mutex again through
        // HasDefaultPrinter and would otherwise deadlock.
        std::lock_guard<std::mutex> g(P().m);
        if (!P().answers.empty()) {
            std::tie(result, from, to) = P().answers.front();
            P().answers.pop_front();
        }
    }
    // An OK without a printer counts as a cancel, and the cancel is what gets recorded.
    if (result == IDOK && !CreatePrinterDC())
        result = IDCANCEL;
    winport::detail::RecordCommonDialog("print", "", result, m_pd.Flags);
    if (result != IDOK)
        return IDCANCEL;
    if (from != 0) {
        m_pd.nFromPage = (WORD)from;
        m_pd.nToPage = (WORD)to;
        m_pd.Flags |= PD_PAGENUMS;
    }
    return IDOK;
}

// Replaces any DC from an earlier call. The new one belongs to m_pd until RunPrintLoop takes it or
// the destructor of CPrintInfo deletes it.
HDC CPrintDialog::CreatePrinterDC() {
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
    m_pd.hDC = NewPrinterDC();
    return m_pd.hDC;
}

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE)) {}

CPrintInfo::~CPrintInfo() {
    if (m_pPD->m_pd.hDC)
        ::DeleteDC(m_pPD->m_pd.hDC);
    delete m_pPD;
}

// ---- the application's printer

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg) {
    if (!winport::printing::HasDefaultPrinter())
        return FALSE;
    if (pPrintDlg)
        pPrintDlg->Flags |= PD_RETURNDEFAULT;
    return TRUE;
}

BOOL CWinApp::CreatePrinterDC(CDC& dc) {
    HDC h = NewPrinterDC();
    if (!h)
        return FALSE;
    dc.Attach(h);
    dc.m_bPrinting = TRUE;
    return TRUE;
}

// ---- the view's side

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

// With no last page set, page 1 keeps the flag on; for page 2 it turns off and RunPrintLoop leaves
// before StartPage.
void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
    // Without a last page only the first one is printed.
    if (pInfo && pInfo->GetMaxPage() == 0xFFFF)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) {
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// Preview and direct printing skip the dialog but still need the DC, since RunPrintLoop takes it
// from m_pd.hDC and gives up when it is null.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        return pInfo->m_pPD->CreatePrinterDC() ? TRUE : FALSE;
    }
    return pInfo->m_pPD->DoModal() == IDOK ? TRUE : FALSE;
}

void CView::OnFilePrint() {
    winport::printing::RunPrintLoop(this, false);
}

void CView::OnFilePrintPreview() {
    winport::printing::RunPrintLoop(this, true);
}
