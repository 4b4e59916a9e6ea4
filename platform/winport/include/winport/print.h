// Printing, headless.
//
// The layer has one default printer or none (none until a test sets one). Its printable size and
// resolution are the printer device profile (dc.h, DeviceKind::Printer); a printer DC draws each page
// into a bitmap of that size. The print dialog is a common dialog of the scriptable user: it returns the
// scripted answer, else Cancel, and on OK hands back a DC of the default printer.
//
// A view prints through CView::OnFilePrint: OnPreparePrinting (which calls DoPreparePrinting for the
// dialog), OnBeginPrinting, then for every page from the dialog's first to its last OnPrepareDC and OnPrint
// (OnDraw), OnEndPrinting. Print preview (CView::OnFilePrintPreview) renders the same pages into a DC of
// the default printer without the dialog. Every page printed or previewed is kept as a bitmap, in order,
// until a test takes them.
#pragma once

#include "winport/dc.h"

#include <vector>

class CView;
class CWnd;

#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT_PREVIEW 0xE109

#define PD_ALLPAGES 0x00000000
#define PD_PAGENUMS 0x00000002
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIES 0x00040000

struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    HDC hDC = nullptr; // the chosen printer's DC after OK (PD_RETURNDC); the caller deletes it
    DWORD Flags = PD_ALLPAGES | PD_RETURNDC;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 1;
    WORD nMaxPage = 0xFFFF;
    WORD nCopies = 1;
};
typedef PRINTDLG* LPPRINTDLG;

class WINPORT_API CPrintDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = PD_ALLPAGES | PD_RETURNDC, CWnd* pParentWnd = nullptr);
    virtual ~CPrintDialog() = default;
    // The scripted answer (else IDCANCEL). On IDOK with a default printer, m_pd.hDC is a DC of it and the
    // page range is the scripted one, or the whole of nMinPage..nMaxPage; without a printer: IDCANCEL.
    virtual INT_PTR DoModal();
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // A DC of the default printer (kept in m_pd.hDC); null without a printer.
    HDC CreatePrinterDC();

    PRINTDLG m_pd;
};

// What the framework's print and preview loops hand the view.
class WINPORT_API CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }

    CPrintDialog* m_pPD;           // owned
    BOOL m_bDirect = FALSE;        // print without the dialog
    BOOL m_bPreview = FALSE;       // a print preview, not a print
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;              // the printable area of the page, device pixels
};

namespace winport::printing {
// The default printer: its device profile becomes the printer profile; null: no default printer.
WINPORT_API void SetDefaultPrinter(const DeviceProfile* profile);
WINPORT_API bool HasDefaultPrinter();
// The pages printed (or previewed) since the last call, in order; the caller deletes the bitmaps.
WINPORT_API std::vector<HBITMAP> TakePrintedPages(bool preview = false);
// The next print dialog ends with result (IDOK or IDCANCEL); fromPage 0 keeps the whole range.
WINPORT_API void AnswerNextPrintDialog(int result, UINT fromPage = 0, UINT toPage = 0);
// Runs one print or preview loop of the view (CView::OnFilePrint and OnFilePrintPreview).
WINPORT_API void RunPrintLoop(CView* view, bool preview);
} // namespace winport::printing
