// Progress of long operations, copying jobs to removable drives and choosing among them.
//
// CDlgProgress is a small modeless dialog; any long operation on the user interface thread reports to it
// with WM_GETPROGRESS (wParam = bar index 0 to 2, lParam = percent 0 to 100). Each report also hands one
// waiting message of the thread to its window, which keeps the dialog and its Cancel button alive; the
// answer is 1 until the user has cancelled, 0 after. Only bar 0 is drawn.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

#define WM_GETPROGRESS (WM_USER + 400)

inline constexpr UINT IDD_PROGRESS = 207;
inline constexpr UINT IDC_PROGRESS_BAR = 1306; // owner-drawn, bar 0
inline constexpr UINT IDD_DRIVE_SELECT = 1231;
inline constexpr UINT IDC_DRIVE_LIST = 1316;
inline constexpr UINT IDC_DRIVE_SET_LABEL = 1317;
inline constexpr UINT IDC_DRIVE_LABEL = 1318;
inline constexpr UINT IDS_DRIVE_FREE_SPACE = 40095; // takes the free space in millions of bytes (double)
inline constexpr int PROGRESS_BARS = 3;
inline constexpr UINT PROGRESS_BLOCK = 32768; // bytes copied or compared between two reports

class SHAREDUI_API CDlgProgress : public CDialog {
public:
    // Creates the dialog as a modeless window of that parent (none for null); it stays until its owner
    // destroys it.
    explicit CDlgProgress(CWnd* pParent);

    BOOL m_bCancel = FALSE; // set by the dialog's Cancel
    int m_nPercent[PROGRESS_BARS] = {0, 0, 0};

protected:
    afx_msg LRESULT OnGetProgress(WPARAM index, LPARAM percent);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()
};

// Copies source to destination in blocks, showing a progress dialog. Nonzero when the whole file was
// copied; on any failure 0, and a destination that was begun is removed again.
SHAREDUI_API int ProgressCopyFile(const CString& source, const CString& destination);
// 1 when the first (length of the first file) bytes of both files are equal; 0 when they differ, the second
// file is shorter, or a file cannot be opened or read. Shows a progress dialog.
SHAREDUI_API int ProgressVerifyFile(const CString& first, const CString& second);
// Lets the user choose one of the drives (0 = A:, 1 = B:, ...) and rename them by their "device.id" label
// file. Returns the index into drives of the chosen one, -1 when the user cancels.
SHAREDUI_API int DoSelectDrive(CWordArray& drives);
