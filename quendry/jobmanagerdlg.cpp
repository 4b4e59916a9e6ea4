/*
 * Lays the page out again and repaints it on resizing, except when minimized; the constructor's
 * comma expression runs EnsureJobWindowResources before the base class receives the dialog id.
 */
#include "jobmanagerdlg.h"

#include "jobwindowresources.h"

BEGIN_MESSAGE_MAP(CJobManagerDlg, CXPropertyPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CJobManagerDlg::CJobManagerDlg() : CXPropertyPage((EnsureJobWindowResources(), IDD_JOB_MANAGER)) {
    caption.LoadString(IDS_JOB_MANAGER);
}

BOOL CJobManagerDlg::OnInitDialog() {
    CXPropertyPage::OnInitDialog();
    return TRUE;
}

void CJobManagerDlg::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED) {
        LayoutControls();
        Invalidate();
    }
}
