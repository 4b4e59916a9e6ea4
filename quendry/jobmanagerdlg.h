// The job manager page: a list of jobs with the drive to send them to and Add, Delete and Send buttons.
// It is a page frame: it lays its controls out again when sized and gives them no behaviour.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpropertypage.h"

class CJobManagerDlg : public CXPropertyPage, public CRSLayout {
public:
    CJobManagerDlg();

    BOOL OnInitDialog() override;
    CWnd* GetLayoutWnd() override { return this; }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
