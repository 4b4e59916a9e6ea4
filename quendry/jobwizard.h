// The job wizard: a container dialog with a sheet for four step pages (speed planning, optimisation,
// sending and starting a job). These are frames: the container's sheet has no window and no pages, and
// neither the container nor the pages have controls. Return and Escape close none of them.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpagesheet.h"
#include "common/xpropertypage.h"

class CWizardContainerDlg : public CDialog, public CRSLayout {
public:
    explicit CWizardContainerDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    CWnd* GetLayoutWnd() override { return this; }

    CXPropertySheet m_sheet;
    CImageList m_imageList;
    HICON m_hIcon;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

// The common frame of the four step pages: the template, the caption string and the sizing.
class CWizardPage : public CXPropertyPage, public CRSLayout {
public:
    CWizardPage(UINT templateId, UINT captionId);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    CWnd* GetLayoutWnd() override { return this; }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

class CWizardParamDlg : public CWizardPage {
public:
    explicit CWizardParamDlg(CWnd* pParent = nullptr);
};

class CWizardProcessingDlg : public CWizardPage {
public:
    explicit CWizardProcessingDlg(CWnd* pParent = nullptr);
};

class CWizardSendDlg : public CWizardPage {
public:
    explicit CWizardSendDlg(CWnd* pParent = nullptr);
};

class CWizardStartJobDlg : public CWizardPage {
public:
    explicit CWizardStartJobDlg(CWnd* pParent = nullptr);
};
