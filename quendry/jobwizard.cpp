/*
 * Constructs the wizard's container and step pages from registered templates and lays them out
 * again when their size changes. Each constructor registers the resources inside its base
 * initializer, because the base class, the icon and the caption depend on them.
 */
#include "jobwizard.h"

#include "jobwindowresources.h"

BEGIN_MESSAGE_MAP(CWizardContainerDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CWizardContainerDlg::CWizardContainerDlg(CWnd* pParent)
    : CDialog((EnsureJobWindowResources(), IDD_WIZARD_CONTAINER), pParent),
      m_hIcon(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_WIZARD_ICON))) {}

BOOL CWizardContainerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // TRUE sets the large icon and FALSE the small one of the title bar.
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    m_sheet.SelectTab(0);
    return TRUE;
}

void CWizardContainerDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // A minimized window has no useful client area, so the layout is left as it was.
    if (nType != SIZE_MINIMIZED) {
        LayoutControls();
        Invalidate();
    }
}

BEGIN_MESSAGE_MAP(CWizardPage, CXPropertyPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CWizardPage::CWizardPage(UINT templateId, UINT captionId)
    : CXPropertyPage((EnsureJobWindowResources(), templateId)) {
    // The string exists by now: the base initializer above has registered it.
    caption.LoadString(captionId);
}

BOOL CWizardPage::OnInitDialog() {
    CXPropertyPage::OnInitDialog();
    return TRUE;
}

void CWizardPage::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED) {
        LayoutControls();
        Invalidate();
    }
}

CWizardParamDlg::CWizardParamDlg(CWnd*) : CWizardPage(IDD_WIZARD_PARAM, IDS_WIZARD_SPEED) {}
CWizardProcessingDlg::CWizardProcessingDlg(CWnd*)
    : CWizardPage(IDD_WIZARD_PROCESSING, IDS_WIZARD_OPTIMIZATION) {}
CWizardSendDlg::CWizardSendDlg(CWnd*) : CWizardPage(IDD_WIZARD_SEND, IDS_WIZARD_SEND_JOB) {}
CWizardStartJobDlg::CWizardStartJobDlg(CWnd*) : CWizardPage(IDD_WIZARD_START_JOB, IDS_WIZARD_START_JOB) {}
