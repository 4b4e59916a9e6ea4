// The slot control page, shown for the slotting machine (type 4) in place of the axis, parameter and
// test pages: the three tools on and off, the feed back and forward along X (continuous or by a
// distance), home, a move to a typed position and the position shown from the controller. A continuous
// feed ends as the axis page's jog does (movecontinuous.h).
#pragma once

#include "hostlink_api.h"
#include "jobupload.h"
#include "movecontinuous.h"
#include "unitedit.h"
#include "winport.h"

class HOSTLINK_API CPageSlotCtrl : public CPageUnitSet {
    DECLARE_DYNAMIC(CPageSlotCtrl)
public:
    CPageSlotCtrl();
    ~CPageSlotCtrl() override;

    // A feed held on the connection given before ends with its stop first.
    void SetActiveUSBCnnt(CUSBDevCnnt* pCnnt);
    int SendOwnUSBCommand(tagCMDPARA& cmd);
    int MM2Pulse(tagHELD mm, BYTE axis);
    int IsNotEditCtrl(CWnd* pWnd);
    void SetInitMoveDist();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    CEditMetric m_editPos;
    CEditSpeed m_editSpeed;
    CComboBox m_cmbMoveDist;
    int m_nMoveMode = 0;   // 0 by distance, 1 continuous
    float m_fSpeed = 100;  // mm/s
    float m_fPos = 0;      // mm
    float m_fMoveDist = 0; // mm
    int m_bAbsCor = 1;
    int m_nLastWorkState = -1;
    int m_bPageActive = 0;
    CUSBDevCnnt* m_pUSBCnnt = nullptr;
    CString m_strMachineName;

    // A mouse feed in progress, shared by all slot pages.
    static int s_bMouseFeed;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnTool(UINT nID);
    afx_msg void OnFeed(UINT nID);
    afx_msg void OnHome();
    afx_msg void OnMoveMode();
    afx_msg void OnSelMoveDist();
    afx_msg void OnKillFocusSpeed();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Sends the feed; FALSE when a value was refused (message shown) or nothing was sent.
    BOOL SendFeed(BYTE direction, bool continuous);
    // Exchange, speed check and storing of the speed (Enter or focus leaving the speed box).
    void TakeSpeed();
    bool m_bTakingSpeed = false;
    void EndFeed();
    // The held key's auto-repeat: the same feed again at the speed taken when the key went down.
    void RepeatFeed(BYTE direction);
    void TypedPosition();
    hostlink::ContinuousHold m_hold;
};
