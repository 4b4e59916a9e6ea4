// The axis move page of the move-control sheet: jogging X, Y and Z continuously or by a distance with
// the mouse or the keyboard, home, the XY and Z origins, storing and recalling origins, typed moves, the
// active Z axis and the Z-axis word, the origin shift and the position shown from the controller.
//
// A continuous jog runs while its button or key is held. It is stopped with command {6} as soon as the
// hold ends in any way: the button or key released (wherever the release lands), the page's mouse capture
// lost, the keyboard focus or the activation leaving the page, the page hidden, switched away from or
// destroyed. The last two the page learns from its 100 ms timer.
#pragma once

#include "hostlink_api.h"
#include "jobupload.h"
#include "movecontinuous.h"
#include "unitedit.h"
#include "winport.h"

// The name of a machine type, which is also the profile key of its quick-move speed; empty for an
// unknown type.
HOSTLINK_API CString GetMachineTypeName(int type);

class HOSTLINK_API CPageMoveAxis : public CPropertyPage {
    DECLARE_DYNAMIC(CPageMoveAxis)
public:
    CPageMoveAxis();
    ~CPageMoveAxis() override;

    // A move held on the connection given before ends with its stop first.
    void SetActiveUSBCnnt(CUSBDevCnnt* pCnnt);
    void SetMachineType(int type);
    int SendOwnUSBCommand(tagCMDPARA& cmd);
    int MM2Pulse(tagHELD mm, BYTE axis);
    void SetInitMoveDist();
    // 0 for the coordinate edits, the speed edit and the distance box (where keys type), 1 otherwise.
    int IsNotEditCtrl(CWnd* pWnd);
    // Shows the hint of the control of ids 1000 to 1011 under the page point; its id, or 0.
    int ShowHintMessage(CPoint point);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    CComboBox m_cmbActiveZ;
    CButton m_btnCorMode;
    CBitmapButton m_btnSetZOrg, m_btnSetXYOrg, m_btnSaveOrg, m_btnZUp, m_btnZDown, m_btnYDown, m_btnXRight,
        m_btnXLeft, m_btnHome, m_btnLoadOrg, m_btnYUp;
    CComboBox m_cmbMoveDist;
    CEditSpeed m_editSpeed; // a plain number of mm/s, labelled so
    CEditMetric m_editZ, m_editY, m_editX;
    int m_nMoveMode = 1;                // 0 by distance, 1 continuous
    float m_fX = 0, m_fY = 0, m_fZ = 0; // mm; Z shown with the opposite sign of the device's
    float m_fSpeed = 300;               // mm/s
    CToolTipCtrl m_ToolTip;
    float m_fMoveDist = 0; // mm
    int m_bAbsCor = 1;     // positions in machine coordinates (3) rather than from the origin (2)
    int m_nLastHint = 0;
    int m_nLastWorkState = -1;
    int m_bPageActive = 0;
    CUSBDevCnnt* m_pUSBCnnt = nullptr;
    CString m_strMachineName;

    // A mouse jog in progress, shared by all pages.
    static int s_bMouseJog;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnMoveMode();
    afx_msg void OnHome();
    afx_msg void OnMoveButton(UINT nID);
    afx_msg void OnSetXYOrg();
    afx_msg void OnSetZOrg();
    afx_msg void OnCorMode();
    afx_msg void OnLoadOrg();
    afx_msg void OnSaveOrg();
    afx_msg void OnSelMoveDist();
    afx_msg void OnKillFocusSpeed();
    afx_msg void OnSelActiveZ();
    afx_msg void OnZAxisSet();
    afx_msg void OnOrgShift();
    afx_msg void OnDeltaposUnitSpin(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg BOOL OnToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnErrorReport(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    hostlink::ContinuousHold m_hold;
    // Sends the move of a button; FALSE when a value was refused (message shown) or nothing was sent.
    BOOL SendMove(int buttonId, bool continuous);
    // Exchange, speed check and storing of the speed (Enter or focus leaving the speed box).
    void TakeSpeed();
    bool m_bTakingSpeed = false; // a refusal's message box takes the focus: no second check meanwhile
    void SaveOrigin();
    void TypedMove(int editId);
    void EndJog();
    // The held key's auto-repeat: the same move again at the speed taken when the key went down.
    void RepeatJog(int buttonId);
    void ShowPosition();
    CBitmapButton* MoveButtons(int index);
};
