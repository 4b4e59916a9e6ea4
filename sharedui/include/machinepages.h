// The configuration pages of a two-dimensional machine of the device list (machine type, ports, serial
// line, working size, coordinate orientation, compensation and command words), the compensation page bound
// to a USB speed record, and the settings page of letter slotting machines in its USB and network forms.
//
// The first group lives in a CSheetCfgMachine and reaches the machine record through it; the sheet runs
// them as property pages or as a wizard in the order type, port, serial line, size, orientation,
// compensation, commands. A wizard page posts WM_MACHINE_WIZARD_BUTTONS to its sheet with the wizard
// buttons to offer in lParam (PSWIZB_* bits: 2 Next, 3 Back and Next, 5 Back and Finish).
//
// Every page writes only the fields it edits; every other byte of the caller's record stays as it was.
#pragma once

#include "devicepara.h"
#include "machine2dpara.h"
#include "netdevicepara.h"
#include "sharedui_api.h"
#include "unitedit.h"
#include "usbconfigpages.h"

#define IDD_SLCT_TYPE 1214
#define IDD_SLCT_PORT 1215
#define IDD_COM_SET 1216
#define IDD_SET2D_SIZE 1217
#define IDD_SET2D_COR 1218
#define IDD_SET2D_COMMAND 1219
#define IDD_SET_COMPENSIVE 1220
#define IDD_SLOT_MORE_SET 1244

#define WM_MACHINE_WIZARD_BUTTONS (WM_USER + 112)

inline constexpr int MACHINE_TYPE_BUTTONS = 32;
inline constexpr int MACHINE_PORT_CHECKS = 4;
// The orientation codes of radio r (rows) with the check set (column 0) and clear (column 1).
inline constexpr int MACHINE_ORIENTATION_CODES[5][2] = {{1, 3}, {2, 4}, {5, 7}, {6, 8}, {9, 10}};
inline constexpr int COMM_BAUD_RATES[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000};
// The parity code of each item of the parity list.
inline constexpr int COMM_PARITY_CODES[] = {0, 2, 1, 3, 4};
// Slot page: the default of control 1400, mm.
inline constexpr float SLOT_GAP_DEFAULT = 30.0f;

// The orientation code of radio r and check c; 0 when r is outside 0 to 4.
SHAREDUI_API int OrientationCode(int radio, int check);
// The radio and check of a code; FALSE (both unchanged) for a code outside 1 to 10.
SHAREDUI_API BOOL OrientationChoice(int code, int& radio, int& check);

class SHAREDUI_API CPageSlctType : public CPropertyPage {
    DECLARE_DYNCREATE(CPageSlctType)
public:
    CPageSlctType();
    void SetInitData(int allowedMask, int typeValue);
    // The chosen type as its bit value.
    int GetLastData() const { return 1 << m_nType; }

    int m_nAllowed = 0;
    int m_nType = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
};

class SHAREDUI_API CPageSlctPort : public CPropertyPage {
    DECLARE_DYNCREATE(CPageSlctPort)
public:
    CPageSlctPort();
    void SetInitData(int portFlags);
    int GetLastData() const;

    BOOL m_bPort[MACHINE_PORT_CHECKS] = {};
    int m_nPortFlags = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
};

class SHAREDUI_API CPageComSet : public CPropertyPage {
    DECLARE_DYNCREATE(CPageComSet)
public:
    CPageComSet();
    int SetLastData(tagCOMMPARA& comm);
    int GetLastData(tagCOMMPARA& comm);

    BOOL m_bCheck1260 = 0, m_bCheck1264 = 0, m_bCheck1263 = 0;
    int m_nBaud = -1, m_nDataBits = -1, m_nStopBits = -1, m_nParity = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
};

class SHAREDUI_API CPageSet2DSize : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageSet2DSize)
public:
    CPageSet2DSize();
    void SetInitData(const tagMACHINE2DPARA& machine);
    void GetLastData(tagMACHINE2DPARA& machine) const;

    CEditMetric m_editSize1, m_editSize2;
    float m_fSize1 = 0, m_fSize2 = 0; // mm
    // The whole millimetres each size goes to the record as, loaded or typed (a float cannot hold every
    // one the record's word can: 2147483647 is the float 2147483648).
    int64_t m_nSize1 = 0, m_nSize2 = 0;
    UINT m_nCount1 = 0, m_nCount2 = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
    afx_msg void OnDeltaposCount(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPageSet2DCor : public CPropertyPage {
    DECLARE_DYNCREATE(CPageSet2DCor)
public:
    CPageSet2DCor();
    void SetInitData(const tagMACHINE2DPARA& machine);
    // With no radio chosen the record keeps its code.
    void GetLastData(tagMACHINE2DPARA& machine) const;

    int m_nCheck = 0;
    int m_nRadio = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
};

class SHAREDUI_API CPageSetCompensive : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageSetCompensive)
public:
    CPageSetCompensive();
    void SetInitData(const tagMACHINE2DPARA& machine);
    void GetLastData(tagMACHINE2DPARA& machine) const;

    CEditMetric m_editComp1, m_editComp2, m_editComp3;
    BOOL m_bCheck1 = 0, m_bCheck2 = 0, m_bCheck3 = 0; // 1270, 1272, 1271
    float m_fComp1 = 0, m_fComp2 = 0, m_fComp3 = 0;   // mm, 1267, 1268, 1269

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
    void ApplyEnabling();
    afx_msg void OnCheck();
    DECLARE_MESSAGE_MAP()
};

// The same page over the three compensation values of a USB speed record.
class SHAREDUI_API CPageUSBSetCompensive : public CPageSetCompensive {
    DECLARE_DYNCREATE(CPageUSBSetCompensive)
public:
    CPageUSBSetCompensive();
    void SetInitData(const tagSPEEDPARA& speed);
    void GetLastData(tagSPEEDPARA& speed) const;

    // The whole millimetres of the third value (its size, without the sign), loaded or typed.
    int64_t m_nComp3 = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class SHAREDUI_API CPageSet2DCommand : public CPropertyPage {
    DECLARE_DYNCREATE(CPageSet2DCommand)
public:
    CPageSet2DCommand();
    void SetInitData(const tagMACHINE2DPARA& machine);
    // Each word within its field, zero-terminated.
    void GetLastData(tagMACHINE2DPARA& machine) const;

    // Controls 1269, 1270, 1271, 1268, 1272, 1273, 1266, 1267 and 1265.
    CString m_strWord[9];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;
};

class SHAREDUI_API CPageSlotMoreSet : public CPropertyPage {
    DECLARE_DYNCREATE(CPageSlotMoreSet)
public:
    CPageSlotMoreSet();
    void SetInitData(tagDEVICEPARA& device);
    void GetData(tagDEVICEPARA& device);
    void SetNetInitData(tagNETSLOTPARA& slot);
    void GetNetLastData(tagNETSLOTPARA& slot);

    int m_nRadio = 0;                                       // 1398
    int m_n1397 = 0, m_n1395 = 0, m_n1396 = 0, m_n1393 = 0; // whole numbers
    float m_f1394 = 0, m_f1400 = SLOT_GAP_DEFAULT;          // two decimals
    BOOL m_bCheck = 0;                                      // 1402
    // The records given to SetInitData and SetNetInitData: values left as loaded are written from them.
    tagDEVICEPARA m_device{};
    tagNETSLOTPARA m_slot{};
    BOOL m_bNetForm = FALSE; // loaded with SetNetInitData: the network record's field widths apply

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
