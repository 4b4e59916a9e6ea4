// The device selection tool bar: the design program's one link to its controllers. It owns the
// connection and the network discovery object, shows the controllers the user chose as check buttons,
// switches the connection between them and owns the move-control panel, through which job files reach
// the controller (TransDataSrcToDst).
#pragma once

#include "jobupload.h"
#include "toolroute_api.h"
#include "usbdevreport.h"
#include "winport.h"

class CMoveCtrlPropSheetFrame;

class TOOLROUTE_API CTBarUSBDevSlct : public CToolBar {
    DECLARE_DYNAMIC(CTBarUSBDevSlct)
public:
    CTBarUSBDevSlct();
    ~CTBarUSBDevSlct() override;

    // Create the bar from tool bar 1445 (CreateOwn) or 1446 (CreateDevList), then the panel; 0 on failure.
    int CreateOwn(CFrameWnd* pFrame);
    int CreateDevList(CFrameWnd* pFrame);
    int CreateSubWnd(CFrameWnd* pFrame);

    // "display name[second name]" of the selected device, else empty.
    CString GetActiveDeviceName();
    // The selected device's machine type (5 reported as 1), else -1.
    int GetActiveDeviceType();
    // Hands a job file to the panel's file page. 1 when a panel took it; 0 without a panel: the job was
    // not handed over and the caller keeps its file.
    int TransDataSrcToDst(char* src, char* dst, int a, int b, int c);
    void UpdateCNCList(int flag);
    void ShowFileList();

    tagUSBDEVREPORTPARA* m_pDevList = nullptr;
    int m_nDevAlloc = 0; // entries allocated in m_pDevList
    int m_nDevCount = 0; // entries filled and shown as buttons
    CUSBDevCnnt m_USBCnnt;
    int m_nSlctDev = -1;
    int m_nImageBase = 0;
    int m_bBusy = 0;
    CMoveCtrlPropSheetFrame* m_pMoveCtrlFrame = nullptr;
    CNetServer m_NetServer;

protected:
    int CreateBar(CFrameWnd* pFrame, UINT nIDResource);
    void FreeDevList();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnBttnUSBDevEnum();
    afx_msg void OnBttnOpenDevice();
    afx_msg void OnCmdDevSelChange(UINT nID);
    afx_msg void OnUpdateBttnAlways(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDevSel(CCmdUI* pCmdUI);
    afx_msg BOOL OnNeedText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnNetCNCFileChange(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
