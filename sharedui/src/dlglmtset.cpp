// The limit, homing and motor-mask dialogs (dlglmtset.h).
#include "dlglmtset.h"

#include "smalldialogtemplates.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Fills a drop-down list with consecutive strings and returns it.
CComboBox* FillChoices(CWnd& dialog, int id, UINT firstString, int count) {
    // The list is emptied first, so filling it again does not double the choices. The string ids
    // must run on without gaps from firstString, since line i shows string firstString + i.
    CComboBox* list = static_cast<CComboBox*>(dialog.GetDlgItem(id));
    list->ResetContent();
    for (int i = 0; i < count; ++i) {
        CString text;
        text.LoadString(firstString + (UINT)i);
        list->AddString(text);
    }
    return list;
}

// A value typed into an edit, truncated to a whole number that a 16-bit field holds.
int16_t WholeInt16(float value) {
    // Infinity and NaN have no whole part to truncate to, so they are stored as 0.
    if (!std::isfinite(value))
        return 0;
    return WholeWithin<int16_t>(value, WHOLE_TRUNCATE, 0);
}

} // namespace

// A set level bit reads as status 0 here, the reverse of GetNetLmtStatus. With useWord 5 and
// levelWord 4, bit 4 gives 0, bit 1 gives 1 and bit 2 gives LMT_STATUS_UNUSED. The argument is the
// bit's mask, not its position.
int GetUsbLmtStatus(int useWord, int levelWord, int bit) {
    if (!(useWord & bit))
        return LMT_STATUS_UNUSED;
    return (levelWord & bit) ? 0 : 1;
}

// Bits are only set here, never cleared, so the caller must pass words in which this bit is
// already 0 for the result to match the status. Status 0 sets the level bit, matching the reading
// in GetUsbLmtStatus.
void SetUsbLmtStatus(short& useWord, short& levelWord, int bit, int status) {
    if (status < LMT_STATUS_UNUSED)
        useWord = (short)(useWord | bit);
    if (status == 0)
        levelWord = (short)(levelWord | bit);
}

// Here n is a bit position and must be below 32. With nInputMask 6 and nInputLevels 2, input 1
// gives 1, input 2 gives 0 and input 0 gives LMT_STATUS_UNUSED.
int GetNetLmtStatus(const tagNETDEVICEPARA& device, int n) {
    const uint32_t bit = 1u << n;
    if (!(device.nInputMask & bit))
        return LMT_STATUS_UNUSED;
    return (device.nInputLevels & bit) ? 1 : 0;
}

// ---- USB limit inputs

IMPLEMENT_DYNAMIC(CDlgLmtSet, CDialog)

CDlgLmtSet::CDlgLmtSet(CWnd* pParent)
    : CDialog((sharedui::RegisterSmallDialogTemplates(), IDD_LMT_SET), pParent) {
    std::fill(std::begin(m_nStatus), std::end(m_nStatus), 0);
    // DDX_Radio checks no button for -1, so the last four groups open without a choice unless the
    // caller sets one.
    std::fill(std::end(m_nStatus) - 4, std::end(m_nStatus), -1);
}

void CDlgLmtSet::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Each id names the first button of a group, and DDX_Radio turns the checked button into its
    // zero-based place in that group, or -1 when none is checked.
    for (int i = 0; i < LMT_STATUS_COUNT; ++i)
        DDX_Radio(pDX, LMT_STATUS_GROUPS[i], m_nStatus[i]);
    DDX_Text(pDX, IDC_LMT_VALUE1, m_nValue1);
    DDX_Text(pDX, IDC_LMT_VALUE2, m_nValue2);
    DDX_Text(pDX, IDC_LMT_VALUE3, m_nValue3);
    DDX_CBIndex(pDX, IDC_LMT_CHOICE, m_nChoice);
}

BOOL CDlgLmtSet::OnInitDialog() {
    // The list must be filled before the base class runs, because CDialog::OnInitDialog calls
    // DoDataExchange, and DDX_CBIndex can select a line only if it exists.
    FillChoices(*this, IDC_LMT_CHOICE, IDS_ORIGIN_CHOICE_FIRST, ORIGIN_CHOICES);
    m_nChoice = std::clamp(m_nChoice, 0, ORIGIN_CHOICES - 1);
    return CDialog::OnInitDialog();
}

// ---- network limit inputs

IMPLEMENT_DYNAMIC(CDlgNetLmtSet, CDialog)

CDlgNetLmtSet::CDlgNetLmtSet(CWnd* pParent)
    : CDialog((sharedui::RegisterSmallDialogTemplates(), IDD_NET_LMT_SET), pParent) {
    std::fill(std::begin(m_nStatus), std::end(m_nStatus), 0);
}

void CDlgNetLmtSet::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < NET_INPUT_COUNT; ++i)
        DDX_Radio(pDX, NET_LMT_STATUS_GROUPS[i], m_nStatus[i]);
}

void CDlgNetLmtSet::SetInitData(tagNETDEVICEPARA& device) {
    for (int i = 0; i < NET_INPUT_COUNT; ++i)
        m_nStatus[i] = GetNetLmtStatus(device, i);
}

// Both words are rebuilt from zero, so bits at NET_INPUT_COUNT and above are lost. An input whose
// status is neither 0 nor 1, including -1 for no choice, ends with both bits clear. Statuses 1, 0,
// unused for the first three inputs give mask 3 and levels 1.
void CDlgNetLmtSet::GetLastData(tagNETDEVICEPARA& device) {
    device.nInputLevels = 0;
    device.nInputMask = 0;
    for (int i = 0; i < NET_INPUT_COUNT; ++i) {
        if (m_nStatus[i] != 0 && m_nStatus[i] != 1)
            continue;
        device.nInputMask |= 1u << i;
        if (m_nStatus[i] == 1)
            device.nInputLevels |= 1u << i;
    }
}

// ---- network homing

IMPLEMENT_DYNAMIC(CDlgNetGoHomePara, CDlgUnit)

CDlgNetGoHomePara::CDlgNetGoHomePara(CWnd* pParent)
    : CDlgUnit((sharedui::RegisterSmallDialogTemplates(), IDD_NET_GO_HOME_PARA), pParent) {}

void CDlgNetGoHomePara::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    static constexpr int kBackIds[3] = {IDC_HOME_BACK_X, IDC_HOME_BACK_Y, IDC_HOME_BACK_Z};
    DDX_Control(pDX, IDC_HOME_SPEED, m_editSpeed);
    DDX_TextSpeed(pDX, IDC_HOME_SPEED, m_fSpeed);
    for (int i = 0; i < 3; ++i) {
        DDX_Control(pDX, kBackIds[i], m_editBack[i]);
        DDX_TextMetric(pDX, kBackIds[i], m_fBack[i]);
    }
    // The two lists are exchanged only on saving. At the first load they are still empty, and
    // OnInitDialog selects their lines once it has filled them.
    if (pDX->m_bSaveAndValidate) {
        DDX_CBIndex(pDX, IDC_HOME_ORIGIN, m_nOrigin);
        DDX_CBIndex(pDX, IDC_HOME_POWER_ON, m_nPowerOnHome);
    }
}

BOOL CDlgNetGoHomePara::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editSpeed.CreateSpin();
    for (CEditMetric& edit : m_editBack)
        edit.CreateSpin();
    CComboBox* origin = FillChoices(*this, IDC_HOME_ORIGIN, IDS_ORIGIN_CHOICE_FIRST, ORIGIN_CHOICES);
    // A stored value outside the choices leaves the list without a selection. Saving then reads
    // -1, and GetLastData keeps the device's own value instead of overwriting it.
    if (m_nOrigin >= 0 && m_nOrigin < ORIGIN_CHOICES)
        origin->SetCurSel(m_nOrigin);
    CComboBox* powerOn = FillChoices(*this, IDC_HOME_POWER_ON, IDS_POWER_ON_CHOICE_FIRST, POWER_ON_CHOICES);
    if (m_nPowerOnHome >= 0 && m_nPowerOnHome < POWER_ON_CHOICES)
        powerOn->SetCurSel(m_nPowerOnHome);
    return TRUE;
}

void CDlgNetGoHomePara::SetInitData(tagNETDEVICEPARA& device) {
    m_nOrigin = device.nOriginPos;
    m_nPowerOnHome = device.nPowerOnHome;
    m_fSpeed = device.nOriginSpeed;
    for (int i = 0; i < 3; ++i)
        m_fBack[i] = device.nLimitBack[i];
}

void CDlgNetGoHomePara::GetLastData(tagNETDEVICEPARA& device) {
    if (m_nOrigin >= 0)
        device.nOriginPos = (int16_t)m_nOrigin;
    if (m_nPowerOnHome >= 0)
        device.nPowerOnHome = (int16_t)m_nPowerOnHome;
    // The edits hold floats while the device fields are whole numbers, so a fraction typed by the
    // user is dropped here.
    device.nOriginSpeed = WholeInt16(m_fSpeed);
    for (int i = 0; i < 3; ++i)
        device.nLimitBack[i] = WholeInt16(m_fBack[i]);
}

// ---- network motor mask

IMPLEMENT_DYNAMIC(CDlgNetMotorMask, CDialog)

CDlgNetMotorMask::CDlgNetMotorMask(CWnd* pParent)
    : CDialog((sharedui::RegisterSmallDialogTemplates(), IDD_NET_MOTOR_MASK), pParent) {}

void CDlgNetMotorMask::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < NET_MOTOR_MASK_BITS; ++i)
        DDX_Radio(pDX, NET_MOTOR_MASK_GROUPS[i], m_nBit[i]);
}

// Each bit becomes the index of a radio button: wMotorBits 5 gives 1, 0, 1 for the first three
// groups and 0 for the rest.
void CDlgNetMotorMask::SetInitData(tagNETDEVICEPARA& device) {
    for (int i = 0; i < NET_MOTOR_MASK_BITS; ++i)
        m_nBit[i] = (device.wMotorBits >> i) & 1;
}

void CDlgNetMotorMask::GetLastData(tagNETDEVICEPARA& device) {
    // The word is rebuilt from zero, so bits from NET_MOTOR_MASK_BITS upward do not survive. A
    // group with no button checked holds -1 and counts as a clear bit.
    device.wMotorBits = 0;
    for (int i = 0; i < NET_MOTOR_MASK_BITS; ++i)
        if (m_nBit[i] == 1)
            device.wMotorBits |= (uint16_t)(1u << i);
}
