// The USB controller configuration pages and the two sheets.
#include "usbconfigpages.h"
#include "configpageresources.h"
#include "decimalword.h"
#include "devicelistfile.h"
#include "dlgarclntset.h"
#include "dlglmtset.h"
#include "fieldexchange.h"
#include "realequal.h"
#include "beamrate.h"
#include "speedgraph.h"
#include "stepword.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The whole field is zeroed first, so no bytes of a longer old text remain and the last byte is
// always a terminator. A text that does not fit is cut to size - 1 bytes: a 10-byte field takes at
// most nine.
void CopyText(char* field, size_t size, const CString& text) {
    std::memset(field, 0, size);
    std::memcpy(field, (const char*)text, std::min<size_t>(text.GetLength(), size - 1));
}

// The search for the terminator stops at the field's end, so a field filled to its last byte is
// read without running into the next one.
CString TextOf(const char* field, size_t size) {
    return CString(field, (int)strnlen(field, size));
}

// A text field written only when the page's text differs from the kept one, so that the bytes after
// the terminator of an unchanged name stay as they were.
void TextField(char* field, const char* kept, size_t size, const CString& text) {
    // The comparison covers only the characters before the terminator; whatever follows it in the
    // kept field does not count as a difference.
    if (text == TextOf(kept, size))
        std::memcpy(field, kept, size);
    else
        CopyText(field, size, text);
}

using sharedui::ExchangeField;
using sharedui::FieldRule;
using sharedui::StoredCount;

// What a 16-bit controller word carries: the USB parameter block sends these fields as one word each,
// read back as an unsigned value (or as a signed one for the int16 fields).
constexpr int USB_WORD_MAX = UINT16_MAX;
// That makes 655.35 mm the largest travel.
constexpr double USB_TRAVEL_MAX = UINT16_MAX / 100.0; // the travel goes out in hundredths of a mm
constexpr double USB_LENGTH_RESOLUTION = 0.01;        // the lengths are stored in hundredths of a mm

// How far off the speed graph a point is drawn at most, in pixels: far past any screen, and far from
// the int's end for the graph's own offsets.
constexpr int kGraphReach = 1 << 24;

// A whole-number field of the speed record kept as a float (the slow-down speed, the final acceleration,
// the acceleration length) as its edit shows it: the fraction dropped. A value the page's int cannot hold
// (another program's file, a damaged one) shows at the int's end and NaN as 0, both outside the range the
// field takes typed; the record keeps the loaded float while the edit still shows that.
int ShownWhole(float stored) {
    return WholeWithin<int>(stored, WHOLE_TRUNCATE, 0);
}

} // namespace

// Divides a base of 125 by the choice's number counted from 1: choice 0 gives "125.0000k", choice
// 3 gives "31.2500k". The index must not be -1, which would divide by zero; OnInitDialog of the
// more-settings page passes 0 upwards.
CString UsbPulseFreqText(int i) {
    CString text;
    text.Format("%.4fk", 125.0 / (i + 1));
    return text;
}

// ---------------------------------------------------------------------------------------------------------
// CPageUSBDevAttr

IMPLEMENT_DYNCREATE(CPageUSBDevAttr, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageUSBDevAttr, CPropertyPage)
ON_BN_CLICKED(IDC_USB_LIMIT_BUTTON, &CPageUSBDevAttr::OnLimits)
END_MESSAGE_MAP()

CPageUSBDevAttr::CPageUSBDevAttr() : CPropertyPage(IDD_USB_DEV_ATTR) {
    sharedui::RegisterConfigPageResources();
}

int CPageUSBDevAttr::GetLmtStatus(int useWord, int levelWord, int bit) {
    return GetUsbLmtStatus(useWord, levelWord, bit);
}

void CPageUSBDevAttr::SetLmtStatus(short& useWord, short& levelWord, int bit, int status) {
    SetUsbLmtStatus(useWord, levelWord, bit, status);
}

// Call this before GetData, which compares the page's values with the copy kept here to tell
// edited fields from untouched ones.
void CPageUSBDevAttr::SetInitData(tagDEVICEPARA& device) {
    m_device = device;
    m_strManufacturer = TextOf(device.szManufacturer, sizeof device.szManufacturer);
    m_strDevice = TextOf(device.szDeviceName, sizeof device.szDeviceName);
    for (int a = 0; a < 3; ++a) {
        m_nSteps[a] = device.axis[a].nSteps;
        m_nSubdivide[a] = device.axis[a].nSubdivide;
    }
    m_dTravelX = device.axis[0].dTravel;
    // The Y and Z travels lose precision here because their members are floats, while X stays a
    // double. GetData narrows the kept value the same way before comparing, so the rounding alone
    // never counts as an edit.
    m_fTravelY = (float)device.axis[1].dTravel;
    m_fTravelZ = (float)device.axis[2].dTravel;
    m_fRange[0] = (float)device.nRangeX;
    m_fRange[1] = (float)device.nRangeY;
    m_fRange[2] = (float)device.nRangeZ;
    // The unsigned words are kept in signed shorts, so 0xFFFF is held as -1. Only the bits matter:
    // readers must cast back to uint16_t before widening, or the sign would fill the upper bits.
    m_nInputLevels = (short)device.wInputLevels;
    m_nInputsInUse = (short)device.wInputsInUse;
    m_nLmtValue1 = device.nLimitValue1;
    m_nLmtValue2 = device.nZSpeedLimit;
    m_nLmtChoice = device.nLimitChoice;
}

// Works from the members, not the controls, so the page's data must have been exchanged before.
// Only the fields this page edits are written; the rest of the caller's record stays as passed.
void CPageUSBDevAttr::GetData(tagDEVICEPARA& device) {
    // Values still as they were loaded write the kept fields back unchanged.
    const tagDEVICEPARA& kept = m_device;
    TextField(device.szManufacturer, kept.szManufacturer, sizeof device.szManufacturer, m_strManufacturer);
    TextField(device.szDeviceName, kept.szDeviceName, sizeof device.szDeviceName, m_strDevice);
    for (int a = 0; a < 3; ++a) {
        device.axis[a].nSteps = m_nSteps[a];
        device.axis[a].nSubdivide = m_nSubdivide[a];
    }
    device.axis[0].dTravel = m_dTravelX;
    const float travels[2] = {m_fTravelY, m_fTravelZ};
    for (int a = 1; a < 3; ++a)
        device.axis[a].dTravel = Unchanged(travels[a - 1], (float)kept.axis[a].dTravel)
                                     ? kept.axis[a].dTravel
                                     : DecimalValue(travels[a - 1]);
    // A travel read from the controller keeps the part finer than hundredths beside it (2.504 mm: 2.5 and
    // its remainder), and the controller is given both. A travel typed anew is the whole travel: the old
    // remainder belonged to the old one and would move the machine by a travel nobody typed.
    for (int a = 0; a < 3; ++a)
        if (!Unchanged(device.axis[a].dTravel, kept.axis[a].dTravel))
            device.axis[a].fTravelRest = 0;
    // The pointers let one loop serve three separately named fields. The kept count is cast to
    // float before comparing, as it was on loading: 16777217 becomes 16777216 as a float, still
    // compares as unchanged, and the exact integer is written back.
    int32_t* ranges[3] = {&device.nRangeX, &device.nRangeY, &device.nRangeZ};
    const int32_t keptRanges[3] = {kept.nRangeX, kept.nRangeY, kept.nRangeZ};
    for (int a = 0; a < 3; ++a)
        *ranges[a] = Unchanged(m_fRange[a], (float)keptRanges[a]) ? keptRanges[a]
                                                                  : (int32_t)StoredCount(m_fRange[a], 1);
    device.wInputLevels = (uint16_t)m_nInputLevels;
    device.wInputsInUse = (uint16_t)m_nInputsInUse;
    device.nLimitValue1 = m_nLmtValue1;
    device.nZSpeedLimit = m_nLmtValue2;
    device.nLimitChoice = (int16_t)m_nLmtChoice;
}

void CPageUSBDevAttr::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, 1300, m_strManufacturer);
    // One byte less than the field, which leaves room for the terminator that CopyText guarantees.
    DDV_MaxChars(pDX, m_strManufacturer, (int)sizeof(tagDEVICEPARA::szManufacturer) - 1);
    DDX_Text(pDX, 1301, m_strDevice);
    DDV_MaxChars(pDX, m_strDevice, (int)sizeof(tagDEVICEPARA::szDeviceName) - 1);
    // The control ids of the three axes are not evenly spaced (1002, 1006, 1009), so they are
    // listed in axis order X, Y, Z rather than calculated.
    static constexpr int kSteps[3] = {1002, 1006, 1009};
    static constexpr int kSubdivide[3] = {1003, 1007, 1011};
    static constexpr int kRange[3] = {1000, 1004, 1008};
    // The third value is the step a field is stored in. Ranges are stored as whole numbers, hence
    // 1.0, while the travel rule below sets no step.
    const FieldRule range{0, USB_WORD_MAX, 1.0, 0};
    const FieldRule travel{0, USB_TRAVEL_MAX, 0, 0};
    for (int a = 0; a < 3; ++a) {
        ExchangeField(pDX, kSteps[a], m_nSteps[a], 0, USB_WORD_MAX);
        ExchangeField(pDX, kSubdivide[a], m_nSubdivide[a], 0, USB_WORD_MAX);
        ExchangeField(pDX, kRange[a], m_fRange[a], range);
    }
    ExchangeField(pDX, 1001, m_dTravelX, travel);
    ExchangeField(pDX, 1005, m_fTravelY, travel);
    ExchangeField(pDX, 1010, m_fTravelZ, travel);
}

// The dialog works on copies of the members, so Cancel leaves the page as it was. The page's own
// edits are neither read nor refreshed here.
void CPageUSBDevAttr::OnLimits() {
    CDlgLmtSet dlg(this);
    // The limit and alarm inputs can be unused; the others only take a level.
    const int allUsed = 0xFFFF;
    for (int i = 0; i < LMT_STATUS_COUNT; ++i) {
        const int bit = LMT_STATUS_BITS[i];
        // Bits up to 128 look at the stored in-use word; a higher one, such as 256, is given a
        // word with every bit set and so counts as used whatever was stored. The uint16_t casts
        // keep a negative short from spreading its sign into the upper bits.
        dlg.m_nStatus[i] =
            GetLmtStatus(bit <= 128 ? (uint16_t)m_nInputsInUse : allUsed, (uint16_t)m_nInputLevels, bit);
    }
    dlg.m_nValue1 = m_nLmtValue1;
    dlg.m_nValue2 = m_nLmtValue2;
    dlg.m_nChoice = m_nLmtChoice;
    if (dlg.DoModal() != IDOK)
        return;
    m_nLmtValue1 = dlg.m_nValue1;
    m_nLmtValue2 = dlg.m_nValue2;
    m_nLmtChoice = dlg.m_nChoice;
    // Both words are rebuilt from zero, so loaded bits that LMT_STATUS_BITS does not list are not
    // carried over an OK.
    m_nInputsInUse = 0;
    m_nInputLevels = 0;
    for (int i = 0; i < LMT_STATUS_COUNT; ++i)
        SetLmtStatus(m_nInputsInUse, m_nInputLevels, LMT_STATUS_BITS[i], dlg.m_nStatus[i]);
}

// ---------------------------------------------------------------------------------------------------------
// CPageUSBDevInOutPortSet

IMPLEMENT_DYNCREATE(CPageUSBDevInOutPortSet, CPropertyPage)

CPageUSBDevInOutPortSet::CPageUSBDevInOutPortSet() : CPropertyPage(IDD_USB_DEV_INOUT_PORT_SET) {
    sharedui::RegisterConfigPageResources();
}

// Bit b of each word becomes the index of the checked button in radio group b. A word of 0x0005
// selects index 1 in groups 0 and 2 and index 0 in the other fourteen.
void CPageUSBDevInOutPortSet::SetInitData(tagDEVICEPARA& device) {
    for (int b = 0; b < 16; ++b) {
        m_nPort1[b] = (device.wPortLevel1 >> b) & 1;
        m_nPort2[b] = (device.wPortLevel2 >> b) & 1;
    }
}

void CPageUSBDevInOutPortSet::GetData(tagDEVICEPARA& device) {
    uint16_t w1 = 0, w2 = 0;
    for (int b = 0; b < 16; ++b) {
        // Only index 1 sets the bit. A group without a checked button reads as -1 and is stored as
        // 0.
        if (m_nPort1[b] == 1)
            w1 |= uint16_t(1u << b);
        if (m_nPort2[b] == 1)
            w2 |= uint16_t(1u << b);
    }
    device.wPortLevel1 = w1;
    device.wPortLevel2 = w2;
}

void CPageUSBDevInOutPortSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (int b = 0; b < 16; ++b) {
        // DDX_Radio takes the id of the first button of a group and transfers the position of the
        // checked one, which is why the members hold 0 or 1 and not a control id.
        DDX_Radio(pDX, PortLevelGroup1(b), m_nPort1[b]);
        DDX_Radio(pDX, PortLevelGroup2(b), m_nPort2[b]);
    }
}

// ---------------------------------------------------------------------------------------------------------
// CPageUSBDevMoreSet

IMPLEMENT_DYNCREATE(CPageUSBDevMoreSet, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageUSBDevMoreSet, CPageUnitSet)
ON_NOTIFY_RANGE(UDN_DELTAPOS, 1344, 1370, &CPageUSBDevMoreSet::OnDeltaposSpin)
END_MESSAGE_MAP()

CPageUSBDevMoreSet::CPageUSBDevMoreSet() : CPageUnitSet(IDD_USB_DEV_MORE_SET) {
    sharedui::RegisterConfigPageResources();
}

// The record is kept whole so that GetData can return the stored length counts unchanged.
void CPageUSBDevMoreSet::SetInitData(tagDEVICEPARA& device) {
    m_device = device;
    m_nFreq = device.nPulseFreqChoice;
    m_nFreq2 = device.nPulseFreqChoice2;
    m_nOutputMode = device.nOutputMode;
    m_nPulseWidth = device.nPulseWidth;
    m_nDelay = device.nMachineDelay;
    // The stored count is in hundredths: 1250 shows as 12.5. GetData repeats this exact float
    // expression for its comparison, so change both together.
    m_fLength1 = device.nLength1 * 0.01f;
    m_fLength2 = device.nLength2 * 0.01f;
    m_nBaseCount = device.nBaseCount;
}

void CPageUSBDevMoreSet::GetData(tagDEVICEPARA& device) {
    device.nPulseFreqChoice = m_nFreq;
    device.nPulseFreqChoice2 = (int16_t)m_nFreq2;
    device.nOutputMode = m_nOutputMode;
    device.nPulseWidth = m_nPulseWidth;
    device.nMachineDelay = m_nDelay;
    // Hundredths: a length still as loaded keeps its stored value, a changed one is rounded to it.
    const tagDEVICEPARA& kept = m_device;
    // Typing 12.5 stores 1250. An untouched length skips the conversion, so loading and saving
    // cannot shift it by a step.
    device.nLength1 = Unchanged(m_fLength1, kept.nLength1 * 0.01f)
                          ? kept.nLength1
                          : (int16_t)StoredCount(m_fLength1, USB_LENGTH_RESOLUTION);
    device.nLength2 = Unchanged(m_fLength2, kept.nLength2 * 0.01f)
                          ? kept.nLength2
                          : (int16_t)StoredCount(m_fLength2, USB_LENGTH_RESOLUTION);
    device.nBaseCount = (int16_t)m_nBaseCount;
}

void CPageUSBDevMoreSet::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, 1365, m_editLength1);
    DDX_Control(pDX, 1366, m_editLength2);
    // A list without a choice, or a radio group without a checked button, keeps the stored value.
    int freq = m_nFreq, freq2 = m_nFreq2, mode = m_nOutputMode;
    DDX_CBIndex(pDX, IDC_USB_FREQ_LIST, freq);
    DDX_CBIndex(pDX, IDC_USB_FREQ_LIST2, freq2);
    DDX_Radio(pDX, IDC_USB_OUTPUT_MODE, mode);
    // A stored choice past the end of a list shows as no selection and reads back as -1, so this
    // test lets it pass through the page unchanged. When the page is being filled, the members
    // need no update.
    if (pDX->m_bSaveAndValidate) {
        if (freq >= 0)
            m_nFreq = freq;
        if (freq2 >= 0)
            m_nFreq2 = freq2;
        if (mode >= 0)
            m_nOutputMode = mode;
    }
    // The bounds are those of the int16_t fields that GetData casts the two lengths to.
    const FieldRule length{INT16_MIN, INT16_MAX, USB_LENGTH_RESOLUTION, SYSPARA_LENGTH_UNIT_BLOCK};
    ExchangeField(pDX, 1343, m_nPulseWidth, 1, 100);
    ExchangeField(pDX, 1345, m_nDelay, 0, USB_WORD_MAX);
    ExchangeField(pDX, 1365, m_fLength1, length);
    ExchangeField(pDX, 1366, m_fLength2, length);
    ExchangeField(pDX, 1369, m_nBaseCount, 1, INT16_MAX);
}

BOOL CPageUSBDevMoreSet::OnInitDialog() {
    // The lists are filled before the base class call, whose data exchange selects the stored
    // choice: an index can only be selected once its entry exists. Clearing first keeps entries
    // from the dialog template out of the numbering.
    for (int id : {IDC_USB_FREQ_LIST, IDC_USB_FREQ_LIST2}) {
        CComboBox* list = (CComboBox*)GetDlgItem(id);
        if (!list)
            continue;
        list->ResetContent();
        for (int i = 0; i < USB_FREQ_CHOICES; ++i)
            list->AddString(UsbPulseFreqText(i));
    }
    CPageUnitSet::OnInitDialog();
    // The spins come after the base class call because the edits are attached to their windows by
    // DDX_Control during the exchange.
    m_editLength1.CreateSpin();
    m_editLength2.CreateSpin();
    return TRUE;
}

// Steps one of three whole-number fields: the pulse width within 1 to 100, the delay from 0
// upwards and the base count from 1 upwards.
void CPageUSBDevMoreSet::OnDeltaposSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    int* value = nullptr;
    int low = 1, high = INT_MAX;
    switch (nID) {
    case 1344:
        value = &m_nPulseWidth;
        high = 100;
        break;
    case 1346:
        value = &m_nDelay;
        low = 0;
        break;
    case 1370:
        value = &m_nBaseCount;
        break;
    default:
        // The message map sends every spin with an id from 1344 to 1370 here; the ones not listed
        // above are left to their own handling.
        return;
    }
    // Reads the edits first, so the step starts from the number on screen and text typed in other
    // fields is not lost when the page is refilled. If a field fails its check, nothing is
    // stepped.
    if (!UpdateData(TRUE))
        return;
    *value = SpinWithin(std::clamp(*value, low, high), ((NMUPDOWN*)pNMHDR)->iDelta, low, high);
    UpdateData(FALSE);
}

// ---------------------------------------------------------------------------------------------------------
// CPageUSBDevSpeedPara

IMPLEMENT_DYNCREATE(CPageUSBDevSpeedPara, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageUSBDevSpeedPara, CPropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, 1033, 1067, &CPageUSBDevSpeedPara::OnLevelCheck)
ON_BN_CLICKED(IDC_USB_SPEED_CHECK, &CPageUSBDevSpeedPara::OnCheckButton)
ON_BN_CLICKED(IDC_USB_ARC_BUTTON, &CPageUSBDevSpeedPara::OnArcTable)
ON_WM_DRAWITEM()
ON_NOTIFY_RANGE(UDN_DELTAPOS, 1014, 1389, &CPageUSBDevSpeedPara::OnDeltaposSpin)
END_MESSAGE_MAP()

CPageUSBDevSpeedPara::CPageUSBDevSpeedPara() : CPropertyPage(IDD_USB_DEV_SPEED_PARA) {
    sharedui::RegisterConfigPageResources();
}

CPageUSBDevSpeedPara::CPageUSBDevSpeedPara(UINT nIDCaption)
    : CPropertyPage(IDD_USB_DEV_SPEED_PARA, nIDCaption) {
    sharedui::RegisterConfigPageResources();
}

void CPageUSBDevSpeedPara::SetTitle(CString& title) {
    m_strTitle = title;
}

void CPageUSBDevSpeedPara::SetSpeedType(int type) {
    m_nSpeedType = type;
}

// Takes over a record only when its first level is in use. Otherwise the record is set aside and
// the page goes on showing what it had.
void CPageUSBDevSpeedPara::SetInitData(tagDEVICEPARA& device, tagSPEEDPARA& speed) {
    if (!speed.level[0].nUsed) {
        // The page keeps its values; the record is given back as it came unless the user changes them.
        m_bDeclined = TRUE;
        m_declined = speed;
        // This is what the page would save at this moment. GetData builds the same record again,
        // and any difference means that a value was changed after the refusal.
        m_shownAtDecline = StoredRecord();
        return;
    }
    m_bDeclined = FALSE;
    m_device = device;
    m_speed = speed;
    m_strName = TextOf(speed.szName, sizeof speed.szName);
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        m_bLevel[i] = speed.level[i].nUsed ? TRUE : FALSE;
        m_dAcc[i] = speed.level[i].dAcc;
        m_dStop[i] = speed.level[i].dSpeed;
    }
    m_dUpSpeed = speed.dJumpSpeed;
    // The lower stop for the spin of the jump speed, never above the jump speed itself: a work
    // speed of 500 with a jump speed of 300 gives 300.
    m_dDownSpeed = std::min(speed.dWorkSpeed, speed.dJumpSpeed);
    m_nWorkSpeed = ShownWhole(speed.fSlowDownSpeed);
    m_nWorkAcc = ShownWhole(speed.fFinalAcc);
    m_nStartFreq = speed.nStartRate;
    m_nAccLength = ShownWhole(speed.fAccLength);
    m_nFlexible = speed.nCornerSpeed;
    m_nStable = speed.nSweepRampPulses;
    m_dInToolSpeed = speed.dLiftSpeed;
}

// Returns 0 when the values hold together, otherwise the string id of the message to show. It also
// raises or lowers m_dDownSpeed to the present jump speed, even when a check then fails, so the
// spin can no longer go below that speed.
UINT CPageUSBDevSpeedPara::CheckValues() {
    m_dDownSpeed = m_dUpSpeed;
    double last = 0;
    // Stops at the first unchecked level. Stops may be equal but must not fall: 100, 300, 200 is
    // refused at the third level.
    for (int i = 0; i < SPEED_ACC_LEVELS && m_bLevel[i]; ++i) {
        if (m_dAcc[i] < SPEED_CHECK_TOLERANCE)
            return IDS_SPEED_ACC_INVALID;
        if (i > 0 && m_dStop[i] < m_dStop[i - 1])
            return IDS_SPEED_STOP_DECREASES;
        last = m_dStop[i];
    }
    // The last used level has to reach the jump speed: a last stop of 400 is refused for a jump
    // speed of 500. With no level in use, last stays 0 and any jump speed above the tolerance is
    // refused.
    if (last < m_dUpSpeed - SPEED_CHECK_TOLERANCE)
        return IDS_SPEED_LAST_STOP_LOW;
    return 0;
}

// Builds the record from the members without checking or changing them, which lets SetInitData use
// it for a snapshot and DrawGraph for a preview.
tagSPEEDPARA CPageUSBDevSpeedPara::StoredRecord() const {
    // Start from the kept record; a value the page still shows as it was loaded keeps its stored bytes.
    const tagSPEEDPARA& kept = m_speed;
    tagSPEEDPARA s = kept;
    TextField(s.szName, kept.szName, sizeof s.szName, m_strName);
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        // Compares used or unused, not the numbers, so a loaded flag of 5 stays 5 while its level
        // remains checked.
        if ((kept.level[i].nUsed != 0) != (m_bLevel[i] != FALSE))
            s.level[i].nUsed = m_bLevel[i] ? 1 : 0;
        s.level[i].dSpeed = m_dStop[i];
        s.level[i].dAcc = m_dAcc[i];
    }
    // One edit stands for four speed fields. They are set together when it changes; otherwise they
    // keep their loaded values, which may differ from each other.
    if (!Unchanged(m_dUpSpeed, kept.dJumpSpeed))
        s.dSpeed = s.dJumpSpeed = s.dWorkSpeed = s.dSpeedCopy = m_dUpSpeed;
    s.dLiftSpeed = m_dInToolSpeed;
    // A loaded 12.7 shows as 12 and stays 12.7 as long as the edit says 12; typing 15 stores 15.0.
    // The final acceleration and the acceleration length below work the same way.
    if (m_nWorkSpeed != ShownWhole(kept.fSlowDownSpeed))
        s.fSlowDownSpeed = (float)m_nWorkSpeed;
    if (m_nWorkAcc != ShownWhole(kept.fFinalAcc))
        s.fFinalAcc = (float)m_nWorkAcc;
    // The edit accepts 0, but a start frequency changed to 0 is stored as 1. A loaded 0 that was
    // not touched stays 0.
    if (m_nStartFreq != kept.nStartRate)
        s.nStartRate = (int16_t)std::clamp(m_nStartFreq, 1, USB_START_FREQ_MAX);
    if (m_nAccLength != ShownWhole(kept.fAccLength))
        s.fAccLength = (float)m_nAccLength;
    s.nCornerSpeed = (uint16_t)m_nFlexible;
    s.nSweepRampPulses = (int16_t)m_nStable;
    // Searches from the end for the last arc entry with a radius above 0 and takes its speed as
    // the record's arc speed. With radii 5, 10, 0 in the first three entries and zeros after them,
    // the second entry's speed is used; with no radius set, the kept arc speed stays.
    for (int i = SPEED_ACC_LEVELS - 1; i >= 0; --i)
        if (s.nArcRadius[i] > 0) {
            s.nArcSpeed = (int16_t)s.nArcSpeedTable[i];
            break;
        }
    return s;
}

// Returns 1 with the record filled, or 0 with it untouched when a field or a check fails. Without
// a window there are no edits to read, and the members are used as they are.
int CPageUSBDevSpeedPara::GetData(tagSPEEDPARA& speed) {
    if (GetSafeHwnd() && !UpdateData(TRUE))
        return 0;
    // This comes before CheckValues so that values the page merely kept cannot block handing back
    // the refused record. Once something was changed, the page's own values are checked and saved
    // instead.
    if (m_bDeclined) {
        const tagSPEEDPARA shown = StoredRecord();
        if (memcmp(&shown, &m_shownAtDecline, sizeof shown) == 0) {
            speed = m_declined;
            return 1;
        }
    }
    if (const UINT message = CheckValues()) {
        AfxMessageBox(message);
        return 0;
    }
    speed = StoredRecord();
    return 1;
}

void CPageUSBDevSpeedPara::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, 1302, m_strName);
    DDV_MaxChars(pDX, m_strName, (int)sizeof(tagSPEEDPARA::szName) - 1);
    // Speeds and accelerations go to the controller truncated into one 16-bit word each.
    const FieldRule level{0, USB_WORD_MAX, 0, 0};
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        const SpeedLevelIds& ids = SPEED_LEVEL_IDS[i];
        DDX_Check(pDX, ids.check, m_bLevel[i]);
        ExchangeField(pDX, ids.accEdit, m_dAcc[i], level);
        ExchangeField(pDX, ids.stopEdit, m_dStop[i], level);
    }
    ExchangeField(pDX, 1032, m_dUpSpeed, level);
    ExchangeField(pDX, 1015, m_nWorkSpeed, 1, USB_WORD_MAX);
    ExchangeField(pDX, 1018, m_nWorkAcc, 1, USB_WORD_MAX);
    ExchangeField(pDX, 1013, m_nStartFreq, 0, USB_START_FREQ_MAX);
    ExchangeField(pDX, 1388, m_nAccLength, 1, USB_WORD_MAX);
    ExchangeField(pDX, 1380, m_nFlexible, 1, USB_WORD_MAX);
    ExchangeField(pDX, 1382, m_nStable, 1, INT16_MAX);
    DDX_CBIndex(pDX, IDC_USB_CURVE_TYPE, m_nCurveType);
}

BOOL CPageUSBDevSpeedPara::OnInitDialog() {
    // The list must have its entries before the base class call selects the index set below.
    FillCurveTypeList(*this, IDC_USB_CURVE_TYPE);
    m_nCurveType = 0;
    CPropertyPage::OnInitDialog();
    // The controls are hidden, not destroyed: DoDataExchange still reads the edits 1380, 1382 and
    // 1388 in this range and needs them to exist.
    if (m_nSpeedType == 1) {
        for (int id = 1380; id <= 1390; ++id)
            if (CWnd* item = GetDlgItem(id))
                item->ShowWindow(SW_HIDE);
    } else {
        CString text;
        text.LoadString(40111);
        SetDlgItemText(1387, text);
    }
    // The exchange has only set the check marks; this enables or greys the edits and spins to
    // match them.
    ApplyLevelRule();
    return TRUE;
}

// Keeps the used levels in one unbroken run from the first, which CheckValues and DrawLevels rely
// on when they stop at the first unused one. The members are corrected even before the page has a
// window.
void CPageUSBDevSpeedPara::ApplyLevelRule() {
    // Going upwards lets one cleared level clear all after it: on, off, on, on becomes on, off,
    // off, off.
    for (int i = 1; i < SPEED_ACC_LEVELS; ++i)
        if (!m_bLevel[i - 1])
            m_bLevel[i] = FALSE;
    if (!GetSafeHwnd())
        return;
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        const SpeedLevelIds& ids = SPEED_LEVEL_IDS[i];
        // The boxes are set one by one rather than through UpdateData(FALSE), which would
        // overwrite text typed in the edits but not yet read.
        CheckDlgButton(ids.check, m_bLevel[i] ? BST_CHECKED : BST_UNCHECKED);
        // A level can be switched on only when the one before it is on; the first can always be
        // switched.
        if (CWnd* check = GetDlgItem(ids.check))
            check->EnableWindow(i == 0 || m_bLevel[i - 1]);
        for (int id : {ids.accEdit, ids.accSpin, ids.stopEdit, ids.stopSpin})
            if (CWnd* item = GetDlgItem(id))
                item->EnableWindow(m_bLevel[i]);
    }
}

// The message map covers the ids 1033 to 1067, which may include other buttons. One that matches
// no level changes no flag, and applying the rule again does no harm.
void CPageUSBDevSpeedPara::OnLevelCheck(UINT nID) {
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i)
        if (SPEED_LEVEL_IDS[i].check == (int)nID)
            m_bLevel[i] = IsDlgButtonChecked(nID) ? TRUE : FALSE;
    ApplyLevelRule();
}

void CPageUSBDevSpeedPara::OnCheckButton() {
    if (!UpdateData(TRUE))
        return;
    if (const UINT message = CheckValues()) {
        AfxMessageBox(message);
        return;
    }
    // The drawing itself happens later in OnDrawItem, using the members just read and checked.
    if (CWnd* graph = GetDlgItem(IDC_USB_SPEED_GRAPH))
        graph->Invalidate();
}

// Creating both dialog objects opens no window; only the one chosen by the speed type is run.
void CPageUSBDevSpeedPara::OnArcTable() {
    CDlgArcLntSet normal(this);
    CDlgArcLntSetAlt shortForm(this);
    CDlgArcLntSet& dlg = m_nSpeedType == 1 ? shortForm : normal;
    dlg.SetData(m_speed);
    // The table goes straight into the kept record. StoredRecord starts from that record, so the
    // new arc values are saved without having members of their own.
    if (dlg.DoModal() == IDOK)
        dlg.GetData(m_speed);
}

void CPageUSBDevSpeedPara::OnDeltaposSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // The delta is subtracted below, so a negative one raises the value.
    const int delta = ((NMUPDOWN*)pNMHDR)->iDelta;
    double* level = nullptr;
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        if (SPEED_LEVEL_IDS[i].accSpin == (int)nID)
            level = &m_dAcc[i];
        if (SPEED_LEVEL_IDS[i].stopSpin == (int)nID)
            level = &m_dStop[i];
    }
    int* whole = nullptr;
    switch (nID) {
    case 1016:
        whole = &m_nWorkSpeed;
        break;
    case 1019:
        whole = &m_nWorkAcc;
        break;
    case 1014:
        whole = &m_nStartFreq;
        break;
    case 1389:
        whole = &m_nAccLength;
        break;
    case 1381:
        whole = &m_nFlexible;
        break;
    case 1383:
        whole = &m_nStable;
        break;
    default:
        break;
    }
    // The id 1071 is the jump speed's spin, handled in the last branch below. Any other id without
    // a field is dropped before the page is read.
    if (!level && !whole && nID != 1071)
        return;
    // The pointers chosen above refer to members, so after this call they lead to the values just
    // read from the edits.
    if (!UpdateData(TRUE))
        return;
    if (level) {
        *level -= delta;
        // Written as a negated comparison so that NaN, for which every comparison is false, also
        // becomes 0.
        if (!(*level > 0))
            *level = 0;
    } else if (whole) {
        // A value shown at the int's end (a damaged record's) steps without passing it.
        *whole = (int)std::clamp<int64_t>((int64_t)*whole - delta, 1, INT_MAX);
    } else {
        // The jump speed cannot be stepped below m_dDownSpeed: with a lower stop of 300, one step
        // down from 300.5 gives 300, not 299.5. A NaN ends at the lower stop too.
        m_dUpSpeed -= delta;
        if (!(m_dUpSpeed > m_dDownSpeed))
            m_dUpSpeed = m_dDownSpeed;
    }
    UpdateData(FALSE);
}

void CPageUSBDevSpeedPara::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl != IDC_USB_SPEED_GRAPH) {
        CPropertyPage::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    // FromHandle gives a temporary wrapper that MFC deletes later, so it must not be kept beyond
    // this call.
    DrawGraph(*CDC::FromHandle(lpDrawItemStruct->hDC), lpDrawItemStruct->rcItem);
}

// Curve type 0 plots the levels as acceleration over speed. Types 1 and 2 plot the calculated ramp
// as speed over time or over distance.
void CPageUSBDevSpeedPara::DrawGraph(CDC& dc, CRect rect) {
    static const char* const kAxes[3][2] = {{"V", "A"}, {"T", "V"}, {"S", "V"}};
    // A list without a selection gives -1, which would index outside the axis names.
    const int type = std::clamp(m_nCurveType, 0, 2);
    CRect r = DrawSpeedGraphFrame(dc, rect, kAxes[type][0], kAxes[type][1]);
    if (type == 0) {
        DrawLevels(dc, r);
        return;
    }
    // The ramp of the values as they would be stored; values that fail the checks give none.
    const double down = m_dDownSpeed;
    // CheckValues moves the jump speed's lower stop, so the saved value is put back straight
    // after, on failure too. Otherwise a mere repaint would change how far the spin can go.
    const UINT failed = CheckValues();
    m_dDownSpeed = down;
    if (failed)
        return;
    tagSPEEDPARA speed = StoredRecord();
    CDWordArray periods;
    CWordArray counts;
    const double step = GetLaserAdvDist(m_device);
    // A result of 0 or less leaves just the empty frame that was drawn above.
    if (CreatePulseSepTable(periods, counts, speed, USB_GRAPH_CLOCK, step) <= 0)
        return;
    SpeedGraphTable table;
    // The two arrays run in parallel: entry i of one belongs to entry i of the other.
    for (INT_PTR i = 0; i < periods.GetSize(); ++i)
        table.push_back({periods[i], counts[i]});
    DrawSpeedGraphCurve(dc, r, table, {type == 2, 1.0 / USB_GRAPH_CLOCK, (double)USB_GRAPH_CLOCK, step});
}

void CPageUSBDevSpeedPara::DrawLevels(CDC& dc, CRect r) {
    int used = 0;
    while (used < SPEED_ACC_LEVELS && m_bLevel[used])
        ++used;
    if (used == 0)
        return;
    // The last used stop and the first acceleration are divisors for the scale below, so values
    // near zero end the drawing here.
    for (int i = 0; i < used; ++i)
        if (m_dStop[i] < SPEED_CHECK_TOLERANCE)
            return;
    if (m_dAcc[0] < SPEED_CHECK_TOLERANCE)
        return;
    // Of the 12 pixels held back, 3 lie between the frame and the origin and 9 are left at the far
    // end for the last point.
    const double w = r.Width() - 12, h = r.Height() - 12;
    // The last used stop spans the full width and the first level's acceleration the full height.
    // With w of 200 and a last stop of 500, sx is 0.4 and a speed of 250 lies 100 pixels from the
    // origin. A later level with a greater acceleration than the first lands above that height.
    const double sx = w / m_dStop[used - 1], sy = h / m_dAcc[0];
    // A point off the graph (a value far past the last level's, a loaded NaN) is drawn at the far edge
    // of what the drawing takes, NaN at the corner.
    auto pixels = [](double v) { return WholeWithin<int>(v, WHOLE_TRUNCATE, -kGraphReach, kGraphReach, 0); };
    auto at = [&](double v, double a) {
        // Screen rows count downwards, so the vertical offset is subtracted from the bottom edge.
        return CPoint(r.left + 3 + pixels(v * sx), r.bottom - 3 - pixels(a * sy));
    };
    // The path runs from the origin to the slow-down speed and final acceleration, then vertically
    // to the first level's acceleration, and from there through the point of each used level.
    dc.MoveTo(r.left + 3, r.bottom - 3);
    CPoint p = at(m_nWorkSpeed, m_nWorkAcc);
    dc.LineTo(p);
    CString label;
    label.Format("(%d,%d)", m_nWorkSpeed, m_nWorkAcc);
    dc.TextOut(p.x, p.y, label);
    dc.MoveTo(p);
    dc.LineTo(at(m_nWorkSpeed, m_dAcc[0]));
    for (int i = 0; i < used; ++i) {
        p = at(m_dStop[i], m_dAcc[i]);
        dc.LineTo(p);
        label.Format("(%.f,%.f)", m_dStop[i], m_dAcc[i]);
        int x = p.x;
        // The last point is near the right edge, so its label is moved left by half its width.
        if (i == used - 1)
            x -= dc.GetTextExtent(label).cx / 2;
        dc.TextOut(x, p.y, label);
        dc.MoveTo(p);
    }
}

// ---------------------------------------------------------------------------------------------------------
// CSheetAddChange

IMPLEMENT_DYNAMIC(CSheetAddChange, CPropertySheet)

BEGIN_MESSAGE_MAP(CSheetAddChange, CPropertySheet)
ON_BN_CLICKED(IDC_SHEET_CHANGE, &CSheetAddChange::OnChange)
ON_BN_CLICKED(IDC_SHEET_ADD, &CSheetAddChange::OnAdd)
END_MESSAGE_MAP()

CSheetAddChange::CSheetAddChange(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {
    sharedui::RegisterConfigPageResources();
}

CSheetAddChange::CSheetAddChange(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {
    sharedui::RegisterConfigPageResources();
}

// Turns the standard OK, Cancel and Apply row into OK, Cancel, Add and Change. With left edges at
// 100, 180 and 260 the shift is 80: the three buttons move to 20, 100 and 180, and Change takes
// the free place at 260.
BOOL CSheetAddChange::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* apply = GetDlgItem(ID_APPLY_NOW);
    // If one of the three is absent, the sheet keeps its standard buttons.
    if (!ok || !cancel || !apply)
        return result;
    CRect okRect, cancelRect, applyRect;
    ok->GetWindowRect(&okRect);
    cancel->GetWindowRect(&cancelRect);
    // Taken before the buttons are moved, because the new button is created at Apply's old place.
    apply->GetWindowRect(&applyRect);
    ScreenToClient(&okRect);
    ScreenToClient(&cancelRect);
    ScreenToClient(&applyRect);
    const int shift = cancelRect.left - okRect.left;
    for (CWnd* button : {ok, cancel, apply}) {
        CRect rc;
        button->GetWindowRect(&rc);
        ScreenToClient(&rc);
        rc.OffsetRect(-shift, 0);
        button->MoveWindow(&rc);
    }
    // With its new id the Apply button reports to OnAdd instead of the sheet's own Apply handling.
    // Apply starts out disabled, so it is also enabled below.
    apply->SetDlgCtrlID(IDC_SHEET_ADD);
    CString text;
    text.LoadString(40101);
    apply->SetWindowText(text);
    apply->EnableWindow(TRUE);
    text.LoadString(40102);
    m_btnChange.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, applyRect, this,
                       IDC_SHEET_CHANGE);
    // A button created in code does not take over the dialog's font, so it borrows that of its
    // neighbour.
    m_btnChange.SetFont(apply->GetFont());
    return result;
}

// Closes the sheet with IDOK and leaves in m_nChoice which button did it: 1 for Change, 2 for Add.
// The choice is set before the page is asked, so it counts only once the sheet has really closed.
void CSheetAddChange::Finish(int choice) {
    m_nChoice = choice;
    CPropertyPage* active = GetActivePage();
    // OnKillActive reads and validates the active page; if that fails, the sheet stays open for
    // correction.
    if (active && active->GetSafeHwnd() && !active->OnKillActive())
        return;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        // Pages that were never opened have no window and no edits to confirm; their members still
        // hold what they were given.
        if (page->GetSafeHwnd())
            page->OnOK();
    }
    EndDialog(IDOK);
}

void CSheetAddChange::OnChange() {
    Finish(1);
}

void CSheetAddChange::OnAdd() {
    Finish(2);
}

// ---------------------------------------------------------------------------------------------------------
// CSheetCfgMachine

CSheetCfgMachine::CSheetCfgMachine(LPCTSTR pszCaption, CWnd* pParentWnd)
    : CPropertySheet(pszCaption, pParentWnd) {}

BEGIN_MESSAGE_MAP(CSheetCfgMachine, CPropertySheet)
ON_MESSAGE(WM_USER + 112, &CSheetCfgMachine::OnWizardButtons)
END_MESSAGE_MAP()

LRESULT CSheetCfgMachine::OnWizardButtons(WPARAM, LPARAM lParam) {
    // The message's lParam carries the button flags in the form SetWizardButtons takes them.
    SetWizardButtons((DWORD)lParam);
    return 0;
}

// The first call remembers the page and adds it at the end. Later calls ignore their argument and
// bring back the remembered page directly behind the active one. The sheet stores just the
// pointer, so the page object must outlive it.
void CSheetCfgMachine::ShowExtraPage(CPropertyPage* page) {
    if (!m_pExtraPage) {
        m_pExtraPage = page;
        m_bExtraShown = TRUE;
        AddPage(page);
        return;
    }
    if (m_bExtraShown)
        return;
    m_bExtraShown = TRUE;
    const int active = GetActiveIndex();
    // AddPage can only append, so the order is restored by moving others. With pages A, B, C, D
    // and B active, adding X gives A, B, C, D, X; moving C and D to the end gives A, B, X, C, D.
    AddPage(m_pExtraPage);
    // Every page that stood after the active one moves behind the extra page.
    const int count = GetPageCount() - 1;
    // The pages are collected before any is moved, since each removal shifts the indices of those
    // behind it. The extra page, now last, is left out of the count.
    std::vector<CPropertyPage*> after;
    for (int i = active + 1; i < count; ++i)
        after.push_back(GetPage(i));
    for (CPropertyPage* p : after) {
        RemovePage(p);
        AddPage(p);
    }
}

void CSheetCfgMachine::HideExtraPage() {
    if (!m_bExtraShown || !m_pExtraPage)
        return;
    m_bExtraShown = FALSE;
    // The pointer is kept, so ShowExtraPage can add the same page again.
    RemovePage(m_pExtraPage);
}

// Kind 1 takes a machine and a communication record, kinds 4 and 8 a device and a speed record.
// Each block must be at least as long as its record. An unknown kind returns FALSE and changes
// nothing.
BOOL CSheetCfgMachine::LoadMachine(int kind, const void* block1, const void* block2) {
    if (kind == 1) {
        std::memcpy(&m_machine, block1, sizeof m_machine);
        std::memcpy(&m_comm, block2, sizeof m_comm);
    } else if (kind == 4 || kind == 8) {
        std::memcpy(&m_device, block1, sizeof m_device);
        std::memcpy(&m_speed, block2, sizeof m_speed);
    } else {
        return FALSE;
    }
    m_nKind = kind;
    return TRUE;
}

// Looks up the entry for the id, reads its two blocks and passes them to the overload above. The
// members change only in that last step, so a failed read leaves the machine loaded before in
// place.
BOOL CSheetCfgMachine::LoadMachine(const CString& file, int id) {
    tagNEWDEVICEPARA record{};
    // Only the kinds whose blocks have known lengths are read, into buffers that hold either kind's.
    if (!GetNewDeviceSet(file, record, id) || (record.nKind != 1 && record.nKind != 4 && record.nKind != 8))
        return FALSE;
    std::vector<uint8_t> block1(std::max(sizeof(tagMACHINE2DPARA), sizeof(tagDEVICEPARA)), 0);
    std::vector<uint8_t> block2(std::max(sizeof(tagCOMMPARA), sizeof(tagSPEEDPARA)), 0);
    if (!GetNewDevicePara(file, id, record, block1.data(), block2.data()))
        return FALSE;
    return LoadMachine(record.nKind, block1.data(), block2.data());
}
