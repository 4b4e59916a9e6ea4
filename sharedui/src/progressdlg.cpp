// The progress dialog and the copy and comparison it watches.
//
// A report stores the percent, redraws bar 0 at once and then hands at most one waiting message of the
// thread to its window. It never waits for a message: a copy must not stall until the user moves the
// mouse. Copy and comparison report after every block but the last, percentages worked out in 64 bits.
#include "ownstrings.h"
#include "winport/savefile.h"
#include "progressdlg.h"

#include <algorithm>
#include <vector>

BEGIN_MESSAGE_MAP(CDlgProgress, CDialog)
ON_MESSAGE(WM_GETPROGRESS, &CDlgProgress::OnGetProgress)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDlgProgress::CDlgProgress(CWnd* pParent) : CDialog(IDD_PROGRESS, pParent) {
    sharedui::RegisterOwnDialogs();
    Create(IDD_PROGRESS, pParent);
}

LRESULT CDlgProgress::OnGetProgress(WPARAM index, LPARAM percent) {
    if (index < (WPARAM)PROGRESS_BARS && percent >= 0 && percent <= 100) {
        m_nPercent[index] = (int)percent;
        if (index == 0)
            if (CWnd* bar = GetDlgItem(IDC_PROGRESS_BAR))
                bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return m_bCancel ? 0 : 1;
}

void CDlgProgress::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl != (int)IDC_PROGRESS_BAR) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rc(lpDrawItemStruct->rcItem);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush white(RGB(255, 255, 255));
    CPen* oldPen = dc->SelectObject(&black);
    CBrush* oldBrush = dc->SelectObject(&white);
    dc->Rectangle(&rc);
    CRect inside = rc;
    inside.DeflateRect(1, 1);
    inside.right = inside.left + (int)((long long)inside.Width() * m_nPercent[0] / 100);
    if (inside.right > inside.left)
        dc->FillSolidRect(&inside, RGB(0, 0, 255));
    CString text;
    text.Format("%d%%", m_nPercent[0]);
    CRect whole = rc;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &whole, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CDlgProgress::OnCancel() {
    m_bCancel = TRUE;
}

namespace {

// A progress dialog without parent, centred and shown, destroyed with this object.
class ShownProgress {
public:
    ShownProgress() : m_dlg(nullptr) {
        m_dlg.CenterWindow();
        m_dlg.ShowWindow(SW_SHOW);
    }
    ~ShownProgress() { m_dlg.DestroyWindow(); }
    void Report(ULONGLONG done, ULONGLONG total) {
        m_dlg.SendMessage(WM_GETPROGRESS, 0, (LPARAM)(done * 100 / total));
    }

private:
    CDlgProgress m_dlg;
};

UINT ReadFull(CFile& file, BYTE* buffer, UINT count) {
    UINT got = 0;
    while (got < count) {
        const UINT n = file.Read(buffer + got, count - got);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

} // namespace

int ProgressCopyFile(const CString& source, const CString& destination) {
    CFile in;
    CSaveFile out; // a file of that name stays as it was unless the copy is made whole
    if (!in.Open(source, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    if (!out.Open(destination))
        return 0;
    bool copied = false;
    try {
        ShownProgress progress;
        const ULONGLONG length = in.GetLength();
        std::vector<BYTE> block(PROGRESS_BLOCK);
        ULONGLONG done = 0;
        while (done < length) {
            const UINT want = (UINT)std::min<ULONGLONG>(PROGRESS_BLOCK, length - done);
            const UINT got = ReadFull(in, block.data(), want);
            if (got != want)
                break; // the source shrank while it was copied
            out.Write(block.data(), got);
            done += got;
            if (done < length)
                progress.Report(done, length);
        }
        if (done == length) {
            out.Close();
            copied = true;
        }
    } catch (CException* e) {
        e->Delete();
    }
    if (!copied)
        out.Abort();
    return copied ? 1 : 0;
}

int ProgressVerifyFile(const CString& first, const CString& second) {
    CFile a, b;
    if (!a.Open(first, CFile::modeRead | CFile::shareDenyWrite) ||
        !b.Open(second, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try {
        ShownProgress progress;
        const ULONGLONG length = a.GetLength();
        std::vector<BYTE> one(PROGRESS_BLOCK), two(PROGRESS_BLOCK);
        ULONGLONG done = 0;
        while (done < length) {
            const UINT want = (UINT)std::min<ULONGLONG>(PROGRESS_BLOCK, length - done);
            if (ReadFull(a, one.data(), want) != want || ReadFull(b, two.data(), want) != want ||
                memcmp(one.data(), two.data(), want) != 0)
                return 0;
            done += want;
            if (done < length)
                progress.Report(done, length);
        }
        return 1;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}
