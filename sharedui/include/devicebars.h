// The device tool bar, the device-choice dialog, the dialog bar base, the space-cut tool bar and the tree
// control with editable labels.
//
// The device tool bar shows the machines of the user's own list for its kind mask (device box) and the
// ports the chosen machine offers (port box), and reads the chosen machine into two buffers of its owner.
// Its choice lives in the device list file: the active machine per kind and the chosen port in the
// machine's index record. A machine is read only when its stored blocks fit the owner's buffers; otherwise
// the bar behaves as with no machine: only the fourth family's port (item 6) is offered and item 6 goes
// into the first byte of the block-2 buffer. An owner whose list holds several kinds gives buffers of
// DEVICE_BLOCK1_MAX and DEVICE_BLOCK2_MAX bytes and reads m_nDeviceKind to know which form they hold.
#pragma once

#include "devicepara.h"
#include "machine2dpara.h"
#include "newdevicepara.h"
#include "sharedui_api.h"
#include "unitedit.h"

#include <algorithm>

#define IDR_DEVICE_BAR 1211
#define IDR_SPACECUT_BAR 154
#define IDD_DEVICE_CHOICE 1213
#define ID_DEVICE_CHOICE 40055
#define IDC_DEVICE_LIST 40056
#define IDC_PORT_LIST 40058
#define ID_SPACECUT_FIRST 40060
#define ID_SPACECUT_LAST 40062
#define IDC_SPACECUT_LENGTH 40063
#define IDS_PORT_FAMILY1 40079
#define IDS_PORT_FAMILY2 40080
#define IDS_PORT_FAMILY3 40081
#define IDS_PORT_FAMILY4 40082
#define IDS_MACHINE_SHEET 40083
#define IDS_MACHINE_GONE 40199 // %s the machine edited, removed or changed by another program meanwhile

#define WM_SPACECUT_SUBOPER (WM_USER + 132)
#define WM_SPACECUT_CHANGE (WM_USER + 135)

inline constexpr UINT DEVICE_BAR_ID = 0xE820;
inline constexpr UINT SPACECUT_BAR_ID = 0xE821;
// The port item of the fourth family, the one offered when there is no machine.
inline constexpr int DEVICE_PORT_ITEM_DEFAULT = 6;
inline constexpr int DEVICE_PORTS_DEFAULT = 0x08;
// The longest names the choice dialog stores (without their zero).
inline constexpr int DEVICE_MANUFACTURER_MAX = MACHINE2D_MANUFACTURER_LEN - 1;
inline constexpr int DEVICE_NAME_MAX = MACHINE2D_DEVICENAME_LEN - 1;
// The space-cut distance used when the edit holds less than this, mm.
inline constexpr double SPACECUT_MIN_DISTANCE = 0.00001;
inline constexpr double SPACECUT_DEFAULT_DISTANCE = 0.1;
// The largest data blocks of the machine kinds the bar knows.
inline constexpr int DEVICE_BLOCK1_MAX = (int)std::max(sizeof(tagMACHINE2DPARA), sizeof(tagDEVICEPARA));
inline constexpr int DEVICE_BLOCK2_MAX = (int)std::max(sizeof(tagCOMMPARA), sizeof(tagSPEEDPARA));

class SHAREDUI_API CTBarDeviceSet : public CToolBar {
    DECLARE_DYNAMIC(CTBarDeviceSet)
public:
    CTBarDeviceSet();
    void SetMachineType(int mask) { m_nMachineType = mask; }
    int CreateOwn(CFrameWnd* pFrame);
    void SetInitData();
    // Fills the port box from the port bits and selects the chosen item.
    void SetInitPort(int ports, int chosenItem);

    int m_nMachineType = 0;
    // The owner's buffers and their sizes in bytes; set before CreateOwn.
    void* m_pBlock1 = nullptr;
    void* m_pBlock2 = nullptr;
    int m_nBlock1Size = DEVICE_BLOCK1_MAX;
    int m_nBlock2Size = DEVICE_BLOCK2_MAX;
    CComboBox m_cmbDevice, m_cmbPort;
    CFont m_font;
    // The machine shown, -1 for none, and the kind of the machine read into the buffers (0: none read).
    int m_nDeviceId = -1;
    int m_nDeviceKind = 0;

protected:
    // Reads the machine into the owner's buffers; FALSE when it cannot be read or does not fit.
    BOOL ReadMachine(int id, tagNEWDEVICEPARA& record);
    void SetChosenPort(int item);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDeviceChoice();
    afx_msg void OnUpdateDeviceChoice(CCmdUI* pCmdUI);
    afx_msg void OnSelchangeDevice();
    afx_msg void OnSelchangePort();
    DECLARE_MESSAGE_MAP()
};

class CDlgDeviceChoice : public CDialog {
public:
    explicit CDlgDeviceChoice(int kindMask, CWnd* pParent = nullptr);

    int m_nMachineType;
    int m_nChosenId = -1;
    CComboBox m_cmbManufacturer, m_cmbDevice;
    CListBox m_lstUser;

    // Enables the buttons by the choice, the own list and the typed names.
    void UpdateButtons();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void FillDevices(const CString& manufacturer);
    // Fills the boxes and the own list from the file; chooses the machine `chosenId` (the active one when
    // negative) with its manufacturer, and the own-list row of `userId`, each by its id.
    void FillChoices(int chosenId, int userId);
    // Edit (the own-list machine or the chosen one) or New (a copy of the chosen one).
    void EditMachine(int id, bool asNew);
    afx_msg void OnSelchangeManufacturer();
    afx_msg void OnSelchangeDevice();
    afx_msg void OnEditchange();
    afx_msg void OnTake();
    afx_msg void OnNew();
    afx_msg void OnDrop();
    afx_msg void OnEdit();
    afx_msg void OnSelchangeUser();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CDlgDeviceSetBar : public CDialogBar {
    DECLARE_DYNAMIC(CDlgDeviceSetBar)
public:
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    virtual int Init();
    virtual void OnUpdateBttnEnable(CCmdUI* pCmdUI);

protected:
    afx_msg void OnUpdateButton(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CTBarSpaceCutJoin : public CToolBar {
    DECLARE_DYNAMIC(CTBarSpaceCutJoin)
public:
    CTBarSpaceCutJoin();
    BOOL CreateOwn(CFrameWnd* pFrame);

    CEditMetric m_editLength;
    CFont m_font;
    UINT m_nSubOper = 0;   // the chosen command, 0 for none
    float m_fDistance = 1; // mm

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSubOperChange(UINT nID);
    afx_msg void OnUpdateSubOper(CCmdUI* pCmdUI);
    afx_msg LRESULT OnWMGetSubOper(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CTreeCtrlEdit : public CTreeCtrl {
    DECLARE_DYNAMIC(CTreeCtrlEdit)
protected:
    afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
