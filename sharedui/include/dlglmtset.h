// The limit, homing and motor-mask dialogs of the device configuration pages.
//
// Controllers have limit and alarm inputs, each used or unused and signalling at one of two levels. The
// dialogs show one status per input as a radio group of three: 0, 1, or LMT_STATUS_UNUSED.
//   - USB controllers (the two 16-bit words of tagDEVICEPARA): unused when the bit is clear in the in-use
//     word; otherwise 0 when the bit is set in the level word and 1 when it is clear.
//   - Network controllers (the level and in-use values of tagNETDEVICEPARA): unused when the bit is clear
//     in the in-use value; otherwise the bit of the level value.
// The owner of CDlgLmtSet (the USB attribute page) sets its statuses, two limit values and the choice
// before DoModal and reads them after IDOK; the three network dialogs load from and store into a
// tagNETDEVICEPARA around DoModal.
#pragma once

#include "devicepara.h"
#include "netdevicepara.h"
#include "sharedui_api.h"
#include "unitedit.h"

#define IDD_LMT_SET 157
#define IDD_NET_LMT_SET 21024
#define IDD_NET_MOTOR_MASK 21025
#define IDD_NET_GO_HOME_PARA 21026

#define IDC_LMT_VALUE1 1160
#define IDC_LMT_VALUE2 1161
#define IDC_LMT_VALUE3 1162
#define IDC_LMT_CHOICE 1368

#define IDC_HOME_ORIGIN 1109
#define IDC_HOME_POWER_ON 1110
#define IDC_HOME_SPEED 1111
#define IDC_HOME_BACK_X 1112
#define IDC_HOME_BACK_Y 1389
#define IDC_HOME_BACK_Z 1390

// The choice lists: strings 40113 to 40116 (the origin's corner, also the USB limit choice) and 40125 to
// 40127 (what happens at power-on).
#define IDS_ORIGIN_CHOICE_FIRST 40113
#define IDS_POWER_ON_CHOICE_FIRST 40125
inline constexpr int ORIGIN_CHOICES = 4;
inline constexpr int POWER_ON_CHOICES = 3;

inline constexpr int LMT_STATUS_UNUSED = 2;

// The id of a button of a radio group: the group's id for the first, ids of the dialog's own beyond.
constexpr int RadioButtonId(int group, int index) {
    return index == 0 ? group : 0x4000 + group * 4 + index;
}

// CDlgLmtSet: the radio group of each input bit, in the order of m_nStatus.
inline constexpr int LMT_STATUS_COUNT = 14;
inline constexpr int LMT_STATUS_GROUPS[LMT_STATUS_COUNT] = {1155, 1152, 1137, 1143, 1149, 1134, 1140,
                                                            1146, 1158, 1391, 1064, 1066, 1068, 1070};
inline constexpr uint16_t LMT_STATUS_BITS[LMT_STATUS_COUNT] = {1,  2,   128, 8,    4,    16,    32,
                                                               64, 256, 512, 4096, 8192, 16384, 32768};
// CDlgNetLmtSet: the radio groups of input bits 0 to 9.
inline constexpr int NET_LMT_STATUS_GROUPS[NET_INPUT_COUNT] = {1104, 1107, 1110, 1113, 1116,
                                                               1119, 1125, 1153, 1128, 1134};
// CDlgNetMotorMask: the radio groups (two buttons) of bits 0 to 5 of the motor word.
inline constexpr int NET_MOTOR_MASK_BITS = 6;
inline constexpr int NET_MOTOR_MASK_GROUPS[NET_MOTOR_MASK_BITS] = {1108, 1064, 1066, 1068, 1070, 1072};

// The status of one USB input bit, and the two words rebuilt bit by bit from statuses (the words start
// cleared by the caller).
SHAREDUI_API int GetUsbLmtStatus(int useWord, int levelWord, int bit);
SHAREDUI_API void SetUsbLmtStatus(short& useWord, short& levelWord, int bit, int status);
// The status of network input bit n (0 to 9).
SHAREDUI_API int GetNetLmtStatus(const tagNETDEVICEPARA& device, int n);

class SHAREDUI_API CDlgLmtSet : public CDialog {
    DECLARE_DYNAMIC(CDlgLmtSet)
public:
    explicit CDlgLmtSet(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

    // Statuses of the bits of LMT_STATUS_BITS; the last four start with no button checked (-1).
    int m_nStatus[LMT_STATUS_COUNT];
    int m_nValue1 = 100; // record offset 120
    int m_nValue2 = 0;   // record offset 124
    int m_nValue3 = 0;   // kept by the dialog only
    int m_nChoice = 0;   // 0 to 3, record offset 148

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class SHAREDUI_API CDlgNetLmtSet : public CDialog {
    DECLARE_DYNAMIC(CDlgNetLmtSet)
public:
    explicit CDlgNetLmtSet(CWnd* pParent = nullptr);
    void SetInitData(tagNETDEVICEPARA& device);
    // Rebuilds both values from the statuses; bits from NET_INPUT_COUNT up are cleared.
    void GetLastData(tagNETDEVICEPARA& device);

    int m_nStatus[NET_INPUT_COUNT];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class SHAREDUI_API CDlgNetGoHomePara : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgNetGoHomePara)
public:
    explicit CDlgNetGoHomePara(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void SetInitData(tagNETDEVICEPARA& device);
    // Writes the chosen list entries (a list without a choice leaves its field) and the lengths and speed
    // truncated to whole numbers within the 16-bit fields.
    void GetLastData(tagNETDEVICEPARA& device);

    int m_nOrigin = 0;      // offset 112
    int m_nPowerOnHome = 0; // offset 114
    float m_fSpeed = 0;     // mm/s, offset 116
    float m_fBack[3] = {};  // mm, offsets 132, 134, 136
    CEditSpeed m_editSpeed;
    CEditMetric m_editBack[3];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class SHAREDUI_API CDlgNetMotorMask : public CDialog {
    DECLARE_DYNAMIC(CDlgNetMotorMask)
public:
    explicit CDlgNetMotorMask(CWnd* pParent = nullptr);
    void SetInitData(tagNETDEVICEPARA& device);
    // Clears the word, then sets bit i when group i has its second button checked.
    void GetLastData(tagNETDEVICEPARA& device);

    int m_nBit[NET_MOTOR_MASK_BITS] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
