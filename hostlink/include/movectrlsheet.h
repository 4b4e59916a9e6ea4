// The move-control panel: a small floating frame at the bottom of the screen holding a modeless sheet of
// up to five pages (files, axis moves, parameters, slot control, test). The frame and the sheet build the
// page set for the chosen device and pass the device bar's calls on to the pages.
#pragma once

#include "hostlink_api.h"
#include "jobupload.h"
#include "pagefileman.h"
#include "pagemoveaxis.h"
#include "pageparaset.h"
#include "pageslotctrl.h"
#include "pagetest.h"
#include "winport.h"

class HOSTLINK_API CModelessMoveCtrlPropSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CModelessMoveCtrlPropSheet)
public:
    explicit CModelessMoveCtrlPropSheet(CWnd* pParentWnd);
    ~CModelessMoveCtrlPropSheet() override;

    CPageMoveAxis m_pageMoveAxis;
    CPageFileman m_pageFileman;
    CPageparaSet m_pageParaSet;
    CPageTest m_pageTest;
    CPageSlotCtrl m_pageSlotCtrl;
    int m_nMachineType = 0;
    CUSBDevCnnt* m_pUSBCnnt = nullptr;

    void SetActiveUSBCnnt(CUSBDevCnnt* pCnnt);
    void TransDataToDst(char* src, char* dst, int a, int b, int c);
    void SetMachineNameType(CString name, int type, int port);
    void ShowNetFileList();
    // The pointer that the sheet clears when it deletes itself after its window is gone.
    void SetOwnerPointer(CModelessMoveCtrlPropSheet** owner) { m_ppOwner = owner; }

protected:
    void PostNcDestroy() override;
    // Enter and Esc keep the panel: a modeless sheet has no OK or Cancel to end with.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ActivateAll();
    CModelessMoveCtrlPropSheet** m_ppOwner = nullptr;
};

class HOSTLINK_API CMoveCtrlPropSheetFrame : public CMiniFrameWnd {
    DECLARE_DYNAMIC(CMoveCtrlPropSheetFrame)
public:
    CMoveCtrlPropSheetFrame();
    ~CMoveCtrlPropSheetFrame() override;

    CModelessMoveCtrlPropSheet* m_pModelessPropSheet = nullptr;
    CUSBDevCnnt* m_pUSBCnnt = nullptr;

    void SetActiveUSBCnnt(CUSBDevCnnt* pCnnt);
    void MoveToScreenBottom();
    void SetMachineNameType(CString name, int type, int port);
    void TransDataToDst(char* src, char* dst, int a, int b, int c);
    void ShowNetFileList();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnErrorReport(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
