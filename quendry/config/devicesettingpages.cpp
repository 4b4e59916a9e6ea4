/*
 * Edits the motion settings of a connected device on six dialog pages that share one base page and
 * the records held by g_ConfigDeviceSet. A reload takes the records through SetInitData into page
 * members and on into the controls; a check or a store goes the other way, with GetLastData
 * turning typed text back into record words and writing them only when asked to commit.
 * FieldReader does the range checks and reports the first bad value. The base page compares
 * snapshots of its controls to tell whether something was edited. The speed page also draws the
 * acceleration ramp that BuildSpeedRamp computes pulse by pulse.
 */
#include "config/devicesettingpages.h"
#include "decimalword.h"
#include "config/workparameters.h"

#include "traymenustate.h"
#include "wholenumber.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// How far off the ramp graph a point is drawn at most, in pixels.
constexpr int kRampReach = 1 << 24;

// How an edit's text becomes a record value. The whole text (blanks around it allowed) must be the number.
// The scaled kinds work on the typed digits, not on their binary double (decimalword.h).
enum class Conv {
    Integer, // decimal integer
    // 12.9 becomes 12 and -12.9 becomes -12.
    Real,    // decimal number, truncated toward zero
    Lead,    // decimal number x 10000 + 0.5, truncated (0.0001 mm)
    Hundred, // decimal number x 100, truncated
};

// Two scan speeds closer than this are the same level.
constexpr double kSpeedTolerance = 0.00001;

// The longest name a 16-byte field holds with its terminating zero.
constexpr int kNameMax = 15;

// Any g_Language other than 1 selects the Chinese texts.
BOOL IsEnglish() {
    return g_Language == 1;
}

// Reads typed values into record fields. The first value that is no number or does not fit its field is
// reported (when report is set) and focused; the reader then stays failed.
class FieldReader {
public:
    // With report FALSE a bad value only makes Ok() false, with no message and no focus change;
    // the preview reads half-typed values this way.
    FieldReader(CWnd* page, BOOL report) : m_page(page), m_report(report) {}

    // Turns one text into a whole number from lo to hi, both given in record units, not typed
    // units. A refused value returns 0, which is also a valid result for many fields, so callers
    // must test Ok() before they store anything. Reading may go on after a refusal, but the reader
    // stays failed.
    long long Read(int id, const CString& text, const char* label, Conv conv, long long lo, long long hi) {
        // Converts the limits back to typed units for the message: a lead limited to 1..INT32_MAX
        // is reported as 0.0001 to 214748.
        const double scale = conv == Conv::Lead ? 10000.0 : conv == Conv::Hundred ? 100.0 : 1.0;
        double value = 0;
        bool number;
        if (conv == Conv::Integer) {
            long long whole = 0;
            number = ParseWholeInteger(text, whole);
            value = (double)whole;
        } else {
            number = ParseWholeReal(text, value);
            // On the typed digits (decimalword.h): a lead of 0.29 is 2900, a backlash of 0.29 is 29.
            const int decimals = conv == Conv::Lead ? 4 : conv == Conv::Hundred ? 2 : 0;
            value = DecimalWord(value, decimals, conv == Conv::Lead ? DECIMAL_ROUND_UP : DECIMAL_TRUNCATE);
        }
        // The range is tested after scaling and truncation, so 32767.9 typed into a Real field
        // with limit 32767 passes and is stored as 32767.
        if (number && std::isfinite(value) && value >= (double)lo && value <= (double)hi)
            return WholeWithin<long long>(value, WHOLE_TRUNCATE, 0LL); // whole and within lo to hi
        Refuse(id, text, label, lo / scale, hi / scale);
        return 0;
    }

    // Callers also use this directly for a value that Read accepted but that breaks a rule between
    // fields, such as a minimum above the maximum. Here lo and hi are in typed units. Once the
    // reader has failed, further calls do nothing, so the user gets one message for each pass.
    void Refuse(int id, const CString& text, const char* label, double lo, double hi) {
        if (!m_ok)
            return;
        // Set before the report test, so that a silent reader fails as well.
        m_ok = false;
        if (!m_report)
            return;
        CString message;
        // Labels are UTF-8, since the scan page passes Chinese ones, and are converted before they
        // go into the message.
        const CString name(winport::Utf8ToAcp(label));
        if (IsEnglish())
            message.Format("%s: the value %s does not fit. Enter a value from %g to %g.", (LPCTSTR)name,
                           (LPCTSTR)text, lo, hi);
        else
            message.Format(winport::Utf8ToAcp("【%s】的值 %s 超出范围，请输入 %g 至 %g 之间的值。"),
                           (LPCTSTR)name, (LPCTSTR)text, lo, hi);
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        if (CWnd* edit = m_page->GetDlgItem(id)) {
            edit->SetFocus();
            // Selects the whole text, so the next key typed replaces the refused value.
            edit->SendMessage(EM_SETSEL, 0, -1);
        }
    }

    bool Ok() const { return m_ok; }

private:
    // Not owned; the page must outlive the reader, which is a local of the page's own methods.
    CWnd* m_page;
    BOOL m_report;
    bool m_ok = true;
};

constexpr long long kI16Min = INT16_MIN, kI16Max = INT16_MAX, kU16Max = UINT16_MAX;

// At most kNameMax bytes of a name, never splitting a double-byte character.
CString CutName(const CString& name) {
    // Walks whole characters from the start, because a byte taken alone may be the second half of
    // a character. Seven double-byte characters make 14 bytes; an eighth would need 16, so the
    // result stays at 14 bytes.
    const int length = name.GetLength();
    int end = 0;
    while (end < length) {
        // A byte of 0x80 or above takes the next byte with it; as the last byte of the text it
        // counts alone, so the index never passes the end.
        const int width = ((unsigned char)name[end] >= 0x80 && end + 1 < length) ? 2 : 1;
        if (end + width > kNameMax)
            break;
        end += width;
    }
    return name.Left(end);
}

// A 16-byte name field up to its terminating zero, or all 16 bytes when it has none.
CString FieldText(const char* field) {
    // The length is bounded first, as a field filled to its last byte has no zero to stop at.
    return CString(field, (int)strnlen(field, 16));
}

// Writes a name so that the field always ends in a zero: the 16 bytes are cleared and CutName
// leaves at most 15 to copy. A longer name is shortened without a message.
void StoreName(char* field, const CString& name) {
    memset(field, 0, 16);
    const CString cut = CutName(name);
    memcpy(field, (LPCTSTR)cut, (size_t)cut.GetLength());
}

// The format must hold exactly one conversion, and it must take a double.
CString Number(const char* format, double value) {
    CString s;
    s.Format(format, value);
    return s;
}

CString Integer(long value) {
    CString s;
    s.Format("%d", (int)value);
    return s;
}

CString Unsigned(unsigned value) {
    CString s;
    s.Format("%u", value);
    return s;
}

// Selects index in the list when it names one of its items, else clears the selection.
void SelectIndex(CComboBox* box, int index) {
    if (box)
        box->SetCurSel(index >= 0 && index < box->GetCount() ? index : -1);
}

} // namespace

// ---- the ramp

BOOL BuildSpeedRamp(const tagNETSPEEDPARA& profile, double p, std::vector<uint32_t>& periods,
                    std::vector<uint16_t>& counts) {
    // Cleared before the checks, so that a refused profile leaves both lists empty. The result is
    // a run-length list: counts[i] pulses, each lasting periods[i] microseconds. Both lists grow
    // together in flush and have the same length.
    periods.clear();
    counts.clear();
    const double vmax = profile.nTopSpeed, vmin = profile.nStartSpeed, a = profile.nAcc;
    const double ac = profile.nCornerAcc, inertia = profile.nRampShare;
    // These values are divisors or phase limits further down. An inertia of at most 100 also keeps
    // the end of phase 1 at or below the end of phase 2; at 100 both lie at half the top speed.
    if (!(p > 0) || !std::isfinite(p) || vmax <= 0 || vmin <= 0 || a <= 0 || inertia <= 0 || inertia > 100)
        return FALSE;
    // The rate at which the acceleration grows, chosen so that from standstill it reaches a just
    // as the speed reaches the end of phase 1. With a = 400, top speed 100 and inertia 30, k is
    // 5333.3: a is reached after 0.075 s, at speed 15, which is also 100 * 30 / 200.
    const double k = a * a * 100 / (double)((int)profile.nTopSpeed * (int)profile.nRampShare);

    double s = 0, v = vmin, c = 0, dt = 0;
    uint32_t r = 0;
    uint64_t n = 0;
    long steps = 0;
    // Stores the current run of equal periods. The initial r of 0 means there is no run yet, and a
    // period of 0 is never stored, so users of the list may divide by a period.
    auto flush = [&] {
        if (r == 0)
            return;
        while (n > 0) {
            // A count is a 16-bit word, so a long run is split into entries with the same period:
            // 70000 pulses become 65535 and 4465.
            const uint64_t part = std::min<uint64_t>(n, UINT16_MAX);
            periods.push_back(r);
            counts.push_back((uint16_t)part);
            n -= part;
        }
    };
    // One pulse at speed v: false when the ramp has taken too many.
    auto step = [&]() -> bool {
        // Bounds the work for a profile with tiny pulses or a slow start, which could otherwise
        // loop for a very long time and fill memory.
        if (++steps > kMaxRampSteps)
            return false;
        // The time one pulse takes at this speed, left in dt for the caller to advance the speed
        // with. With p = 0.01 and v = 100 it is 0.0001 s, a period of 100 microseconds.
        dt = p / v;
        const double micro = dt * 1000 * 1000;
        const uint32_t period = WholeWithin<uint32_t>(micro, WHOLE_TRUNCATE, UINT32_MAX); // drawn only
        // Neighbouring pulses whose periods truncate to the same microsecond join one run.
        if (period == r) {
            ++n;
        } else {
            flush();
            r = period;
            n = 1;
        }
        return true;
    };
    // Drops what was collected so far, so the caller never sees part of a ramp.
    auto fail = [&] {
        periods.clear();
        counts.clear();
        return FALSE;
    };

    // Phase 1: the acceleration grows.
    const double limit1 = vmax * inertia / 200;
    // Each pass emits a pulse at the current speed and then raises the speed by what was gained
    // during that pulse. When the limit is passed, the speed is set exactly to it and one last
    // pulse is emitted there. The other two phases end in the same way.
    for (bool stop = false;;) {
        if (limit1 < v) {
            v = limit1;
            stop = true;
        }
        if (!step())
            return fail();
        if (stop)
            break;
        s += dt;
        c = k * s;
        v += c * dt;
    }
    // Phase 2: constant acceleration.
    s = dt;
    // With top speed 100 and inertia 30 this is 85, so phase 2 covers 15 to 85 and the last 15
    // mirror the first.
    const double limit2 = vmax * (200 - inertia) / 200;
    for (bool stop = false;;) {
        v += a * dt;
        if (limit2 < v) {
            v = limit2;
            stop = true;
        }
        if (!step())
            return fail();
        if (stop)
            break;
        s += dt;
    }
    // Phase 3: the acceleration falls from the curve acceleration.
    s = dt;
    // The curve acceleration counts for the first pulse of this phase only; after that c is
    // computed from a, falling by k for each second spent in the phase.
    c = ac;
    for (bool stop = false;;) {
        v += c * dt;
        if (vmax < v) {
            v = vmax;
            stop = true;
        }
        if (v <= 0) // a negative curve acceleration cannot slow the ramp below standstill
            break;
        if (!step())
            return fail();
        if (stop)
            break;
        s += dt;
        c = a - k * s;
        // The acceleration has run out, so the speed can rise no further; the ramp ends here even
        // if the top speed was not quite reached.
        if (c < 0)
            break;
    }
    // The last run is still held in r and n, since step stores a run only when the period changes.
    flush();
    return TRUE;
}

// ---- the common page

BEGIN_MESSAGE_MAP(CDeviceSettingPage, CXPropertyPage)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_PAGE_RELOAD, &CDeviceSettingPage::OnReload)
END_MESSAGE_MAP()

CDeviceSettingPage::CDeviceSettingPage(UINT templateId, const char* captionUtf8)
    : CXPropertyPage(templateId) {
    RegisterSettingsEditorResources(IsEnglish());
    caption = winport::Utf8ToAcp(captionUtf8);
}

// A minimized window has no useful client area, so the layout is left as it was.
void CDeviceSettingPage::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

void CDeviceSettingPage::OnReload() {
    // Brings the typed texts into the members first. SetInitData does not set every member (the
    // scan page's edits, for example), and without this step the UpdateData(FALSE) below would put
    // older texts back into those controls.
    UpdateData(TRUE);
    SetInitData();
    UpdateData(FALSE);
    AfterReload();
    // The snapshot comes last, after AfterReload, so that the freshly loaded state counts as
    // unedited.
    m_strShown = ControlState();
    m_bShown = true;
}

// Validates without writing to g_ConfigDeviceSet. It is not silent, though: GetLastData may show a
// message, move the focus or correct the inertia edit.
BOOL CDeviceSettingPage::CheckPage() {
    return UpdateData(TRUE) && GetLastData(FALSE);
}

BOOL CDeviceSettingPage::StorePage() {
    if (!UpdateData(TRUE) || !GetLastData(TRUE))
        return FALSE;
    // Taken after GetLastData, which may itself change an edit; an earlier snapshot would make the
    // page look edited right after a store. A refused store keeps the old snapshot, so HasEdits
    // still reports the edits.
    m_strShown = ControlState();
    m_bShown = true;
    return TRUE;
}

// Until a reload or a store has taken a snapshot there is nothing to compare with, and the page
// counts as unedited.
BOOL CDeviceSettingPage::HasEdits() {
    return GetSafeHwnd() != nullptr && m_bShown && ControlState() != m_strShown;
}

// Builds one line per child control from its id, its mark and its text, in window order. The
// string serves only for comparing two states of the same page. Controls that IsViewControl names
// are left out, so using them does not count as an edit.
std::string CDeviceSettingPage::ControlState() {
    std::string state;
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetNextWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        if (IsViewControl(id))
            continue;
        CString text;
        child->GetWindowText(text);
        char kind[32] = "";
        ::GetClassName(child->GetSafeHwnd(), kind, sizeof kind);
        // The text of a check box or radio button does not change when it is clicked, so its check
        // state has to be recorded; for a combo box the selected index is. Other controls keep 0.
        long mark = 0;
        if (strcasecmp(kind, "Button") == 0)
            mark = (long)child->SendMessage(BM_GETCHECK, 0, 0);
        else if (strcasecmp(kind, "ComboBox") == 0)
            mark = (long)child->SendMessage(CB_GETCURSEL, 0, 0);
        char head[64];
        snprintf(head, sizeof head, "%d:%ld:", id, mark);
        state += head;
        state += (LPCTSTR)text;
        state += '\n';
    }
    return state;
}

// ---- home page

CConfigHomePage::CConfigHomePage() : CDeviceSettingPage(IDD_CONFIG_HOME, "回零设置") {}

BOOL CConfigHomePage::OnInitDialog() {
    CDeviceSettingPage::OnInitDialog();
    // Loads count strings with consecutive resource ids from first on. Their order gives the
    // stored values, as the list index is what goes into the record.
    auto fill = [this](int id, UINT first, int count) {
        auto* box = static_cast<CComboBox*>(GetDlgItem(id));
        for (int i = 0; box && i < count; ++i) {
            CString text;
            text.LoadString(first + i);
            box->AddString(text);
        }
    };
    fill(IDC_ORIGIN_POSITION, IDS_ORIGIN_BOTTOM_LEFT, 4);
    fill(IDC_GOTO_ORIGIN, IDS_POWER_ON_HOME, 3);
    // Repeated after filling: an exchange made while the lists were empty finds no item for the
    // index and clears the selection.
    UpdateData(FALSE);
    return TRUE;
}

void CConfigHomePage::DoDataExchange(CDataExchange* pDX) {
    CDeviceSettingPage::DoDataExchange(pDX);
    // A stored value that names no item is shown as no selection and kept as it is.
    auto list = [&](int id, int& value) {
        auto* box = static_cast<CComboBox*>(GetDlgItem(id));
        if (!box)
            return;
        if (!pDX->m_bSaveAndValidate)
            SelectIndex(box, value);
        else if (box->GetCurSel() >= 0)
            value = box->GetCurSel();
    };
    list(IDC_ORIGIN_POSITION, m_nOriginPos);
    list(IDC_GOTO_ORIGIN, m_nGotoOrigin);
    DDX_Text(pDX, IDC_ORIGIN_SPEED, m_strOriginSpeed);
    DDX_Text(pDX, IDC_X_LIMIT_BACK, m_strLimitBack[0]);
    DDX_Text(pDX, IDC_Y_LIMIT_BACK, m_strLimitBack[1]);
    DDX_Text(pDX, IDC_Z_LIMIT_BACK, m_strLimitBack[2]);
}

void CConfigHomePage::SetInitData() {
    // The whole record is kept, because GetLastData starts from it and replaces just the fields of
    // this page.
    g_ConfigDeviceSet.GetDevicePara(m_para);
    m_nOriginPos = m_para.nOriginPos;
    m_nGotoOrigin = m_para.nPowerOnHome;
    m_strOriginSpeed = Integer(m_para.nOriginSpeed);
    for (int i = 0; i < 3; ++i)
        m_strLimitBack[i] = Integer(m_para.nLimitBack[i]);
}

BOOL CConfigHomePage::GetLastData(BOOL commit) {
    FieldReader reader(this, TRUE);
    // Works on a copy, so a refused value leaves the loaded record as it was.
    tagNETDEVICEPARA para = m_para;
    para.nOriginPos = (int16_t)m_nOriginPos;
    para.nPowerOnHome = (int16_t)m_nGotoOrigin;
    para.nOriginSpeed = (int16_t)reader.Read(IDC_ORIGIN_SPEED, m_strOriginSpeed, "Speed to Origin",
                                             Conv::Integer, kI16Min, kI16Max);
    const int ids[3] = {IDC_X_LIMIT_BACK, IDC_Y_LIMIT_BACK, IDC_Z_LIMIT_BACK};
    const char* labels[3] = {"X-Limit Backward", "Y-Limit Backward", "Z-Limit Backward"};
    for (int i = 0; i < 3; ++i)
        para.nLimitBack[i] =
            (int16_t)reader.Read(ids[i], m_strLimitBack[i], labels[i], Conv::Integer, kI16Min, kI16Max);
    if (!reader.Ok())
        return FALSE;
    if (commit)
        g_ConfigDeviceSet.SetHomePara(para);
    return TRUE;
}

// ---- limit page

const int CConfigLimitPage::kFirstRadio[kRows] = {
    IDC_LIMIT_X_MINUS, IDC_LIMIT_X_PLUS,    IDC_LIMIT_Y_MINUS, IDC_LIMIT_Y_PLUS,     IDC_LIMIT_Z_MINUS,
    IDC_LIMIT_Z_PLUS,  IDC_LIMIT_TO_ORIGIN, IDC_LIMIT_R,       IDC_LIMIT_PROTECTION, IDC_LIMIT_FOOTPLATE};
// Runs parallel to kFirstRadio: entry n of both tables describes the same row, so a row must be
// added or moved in both.
const int CConfigLimitPage::kInputBit[kRows] = {
    NET_INPUT_X_MINUS, NET_INPUT_X_PLUS,    NET_INPUT_Y_MINUS, NET_INPUT_Y_PLUS,     NET_INPUT_Z_MINUS,
    NET_INPUT_Z_PLUS,  NET_INPUT_TO_ORIGIN, NET_INPUT_R,       NET_INPUT_PROTECTION, NET_INPUT_FOOTPLATE};

CConfigLimitPage::CConfigLimitPage() : CDeviceSettingPage(IDD_CONFIG_LIMIT, "限位设定") {}

void CConfigLimitPage::DoDataExchange(CDataExchange* pDX) {
    CDeviceSettingPage::DoDataExchange(pDX);
    for (int row = 0; row < kRows; ++row)
        DDX_Radio(pDX, kFirstRadio[row], m_nRow[row]);
}

void CConfigLimitPage::SetInitData() {
    tagNETDEVICEPARA para;
    g_ConfigDeviceSet.GetDevicePara(para);
    for (int row = 0; row < kRows; ++row) {
        const uint32_t bit = 1u << kInputBit[row];
        // Button 0 means the input is enabled with its level bit clear, 1 enabled with the bit
        // set, 2 disabled. For bit 3, mask 0x08 with levels 0x00 gives 0, levels 0x08 gives 1, and
        // mask 0x00 gives 2 whatever the level says.
        m_nRow[row] = (para.nInputMask & bit) ? ((para.nInputLevels & bit) ? 1 : 0) : 2;
    }
}

BOOL CConfigLimitPage::GetLastData(BOOL commit) {
    // Starts from an empty record and fills just the mask and level words.
    tagNETDEVICEPARA para{};
    for (int row = 0; row < kRows; ++row) {
        // A disabled row, or one with no button checked, leaves both its bits clear; a level bit
        // loaded under a clear mask bit is therefore not written back.
        if (m_nRow[row] < 0 || m_nRow[row] >= 2)
            continue;
        const uint32_t bit = 1u << kInputBit[row];
        para.nInputMask |= bit;
        if (m_nRow[row] == 1)
            para.nInputLevels |= bit;
    }
    if (commit)
        g_ConfigDeviceSet.SetLimitPara(para);
    return TRUE;
}

// ---- axis page

CConfigMotionPage::CConfigMotionPage() : CDeviceSettingPage(IDD_CONFIG_MOTION, "基本参数") {}

void CConfigMotionPage::DoDataExchange(CDataExchange* pDX) {
    CDeviceSettingPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MACHINE_NAME, m_strMachineName);
    DDX_Text(pDX, IDC_MANUFACTURER, m_strManufacturer);
    // Relies on nine consecutive control ids: lead, pulse and travel for X, then for Y, then for
    // Z. The Z travel edit is IDC_X_LEAD + 8.
    for (int axis = 0; axis < 3; ++axis) {
        DDX_Text(pDX, IDC_X_LEAD + 3 * axis, m_strLead[axis]);
        DDX_Text(pDX, IDC_X_LEAD + 3 * axis + 1, m_strPulse[axis]);
        DDX_Text(pDX, IDC_X_LEAD + 3 * axis + 2, m_strTravel[axis]);
    }
    DDX_Text(pDX, IDC_R_PULSE, m_strRPulse);
    DDX_Text(pDX, IDC_GEAR_RATIO, m_strGearRatio);
}

void CConfigMotionPage::SetInitData() {
    g_ConfigDeviceSet.GetDevicePara(m_para);
    m_strMachineName = FieldText(m_para.szMachineName);
    m_strManufacturer = FieldText(m_para.szManufacturer);
    for (int axis = 0; axis < 3; ++axis) {
        m_strLead[axis] = Number("%.3f", m_para.axis[axis].nLead / 10000.0);
        // Remembers the text as displayed, so that GetLastData can tell an untouched lead from a
        // typed one. A lead of 12346 shows as 1.235; reading that text back would store 12350.
        m_strLeadShown[axis] = m_strLead[axis];
        m_strPulse[axis] = Unsigned(m_para.axis[axis].wPulses);
        m_strTravel[axis] = Unsigned(m_para.axis[axis].wTravel);
    }
    m_strRPulse = Unsigned(m_para.wRotaryPulses);
    m_strGearRatio = Unsigned(m_para.wRotaryGear);
}

BOOL CConfigMotionPage::GetLastData(BOOL commit) {
    FieldReader reader(this, TRUE);
    tagNETDEVICEPARA para = m_para;
    static const char* const kAxis[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        const int id = IDC_X_LEAD + 3 * axis;
        const CString lead = CString(kAxis[axis]) + " Lead", pulse = CString(kAxis[axis]) + " Pulse",
                      travel = CString(kAxis[axis]) + " Travel";
        // Three decimals cannot show every lead: one left as shown keeps the value it was loaded with.
        // A lead or pulse count of 0 turns every position into 0 and every step into nothing: a typed
        // one is at least 1 (a record loaded with 0 is written back as it was).
        if (m_strLead[axis] != m_strLeadShown[axis] || m_strLeadShown[axis].IsEmpty())
            para.axis[axis].nLead = (int32_t)reader.Read(id, m_strLead[axis], lead, Conv::Lead, 1, INT32_MAX);
        para.axis[axis].wPulses =
            (uint16_t)reader.Read(id + 1, m_strPulse[axis], pulse, Conv::Integer, 0, kU16Max);
        // Compared with the loaded record: a 0 typed over 1000 is refused, while a 0 that was
        // loaded passes. If Read has already refused the text, this second refusal does nothing.
        if (para.axis[axis].wPulses == 0 && m_para.axis[axis].wPulses != 0)
            reader.Refuse(id + 1, m_strPulse[axis], pulse, 1, kU16Max);
        // Travel is held in whole units but may be typed with decimals: 300.5 is stored as 300.
        para.axis[axis].wTravel =
            (uint16_t)reader.Read(id + 2, m_strTravel[axis], travel, Conv::Real, 0, kU16Max);
    }
    para.wRotaryPulses =
        (uint16_t)reader.Read(IDC_R_PULSE, m_strRPulse, "R Pulse", Conv::Integer, 0, kU16Max);
    para.wRotaryGear =
        (uint16_t)reader.Read(IDC_GEAR_RATIO, m_strGearRatio, "Gear Ratio", Conv::Integer, 0, kU16Max);
    if (!reader.Ok())
        return FALSE;
    // Names cannot fail; StoreName shortens them to fit, so they are stored only after the numbers
    // have passed.
    StoreName(para.szManufacturer, m_strManufacturer);
    StoreName(para.szMachineName, m_strMachineName);
    if (commit)
        g_ConfigDeviceSet.SetBasePara(para);
    return TRUE;
}

// ---- motor page

const int CConfigMotorPage::kFirstRadio[kGroups] = {IDC_MOTOR_PULSE, IDC_X_CLOCKWISE, IDC_Y_CLOCKWISE,
                                                    IDC_Z_CLOCKWISE, IDC_R_CLOCKWISE};

CConfigMotorPage::CConfigMotorPage() : CDeviceSettingPage(IDD_CONFIG_MOTOR, "电机编码") {}

void CConfigMotorPage::DoDataExchange(CDataExchange* pDX) {
    CDeviceSettingPage::DoDataExchange(pDX);
    for (int group = 0; group < kGroups; ++group)
        DDX_Radio(pDX, kFirstRadio[group], m_nBit[group]);
}

void CConfigMotorPage::SetInitData() {
    tagNETDEVICEPARA para;
    g_ConfigDeviceSet.GetDevicePara(para);
    for (int group = 0; group < kGroups; ++group)
        m_nBit[group] = (para.wMotorBits >> group) & 1;
}

BOOL CConfigMotorPage::GetLastData(BOOL commit) {
    tagNETDEVICEPARA para{};
    // A group with no button checked gives -1 and is stored as a clear bit, like the first button.
    for (int group = 0; group < kGroups; ++group)
        if (m_nBit[group] == 1)
            para.wMotorBits |= uint16_t(1u << group);
    if (commit)
        g_ConfigDeviceSet.SetMotorMask(para);
    return TRUE;
}

// ---- speed page

namespace {

// Ties an edit to its word in the speed record, so that loading, exchange and reading can all run
// over one table.
struct SpeedField {
    int id;
    const char* label;
    Conv conv;
    // The word must be an int16_t, because Word reads and writes it as one.
    size_t offset; // of the word in tagNETSPEEDPARA
    const char* initial;
};

// The order of CConfigSpeedPage::m_strField.
const SpeedField kSpeedFields[CConfigSpeedPage::kFields] = {
    {IDC_SPEED_MAXIMUM, "Maximum", Conv::Real, offsetof(tagNETSPEEDPARA, nTopSpeed), "100.0"},
    {IDC_SPEED_MINIMUM, "Minimum", Conv::Real, offsetof(tagNETSPEEDPARA, nStartSpeed), "5.0"},
    {IDC_LINE_ACC, "Line Acc.", Conv::Integer, offsetof(tagNETSPEEDPARA, nAcc), "400"},
    {IDC_CURVE_ACC, "Curve Acc.", Conv::Integer, offsetof(tagNETSPEEDPARA, nCornerAcc), "600"},
    {IDC_INERTIA, "Inertia", Conv::Integer, offsetof(tagNETSPEEDPARA, nRampShare), "30"},
    {IDC_REF_CIRCLE, "Ref. Circle", Conv::Real, offsetof(tagNETSPEEDPARA, nRefRadius), "100.0"},
    {IDC_REF_CIRCLE_SPEED, "Ref. Circle Speed", Conv::Real, offsetof(tagNETSPEEDPARA, nRefSpeed), "80.0"},
    {IDC_Z_SPEED, "Z Speed", Conv::Real, offsetof(tagNETSPEEDPARA, nZSpeed), "50.0"},
    {IDC_Z_ACC, "Z Acc.", Conv::Integer, offsetof(tagNETSPEEDPARA, nZAcc), "400"},
    {IDC_COMPLEX_ACC, "Complex Acc.", Conv::Integer, offsetof(tagNETSPEEDPARA, nComplexAcc), "400"},
    {IDC_STABLE_FACTOR, "Stable Factor", Conv::Integer, offsetof(tagNETSPEEDPARA, nSweepRampLen), "256"},
};
// Positions in kSpeedFields; they must follow if its rows are reordered.
constexpr int kMaximumField = 0, kMinimumField = 1, kInertiaField = 4;
constexpr int kInertiaMax = 100;

// Gives access to a field by its byte offset. The result refers into profile and is valid only as
// long as profile is.
int16_t& Word(tagNETSPEEDPARA& profile, size_t offset) {
    return *reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&profile) + offset);
}

const char* const kCurveTypes[] = {"时间-速度曲线", "时间-加速度曲线", "时间-位移曲线"};
// Axis letters of each curve type: horizontal, vertical.
const char* const kAxisLetters[][2] = {{"V", "A"}, {"T", "V"}, {"T", "A"}};

} // namespace

BEGIN_MESSAGE_MAP(CConfigSpeedPage, CDeviceSettingPage)
ON_BN_CLICKED(IDC_PREVIEW, &CConfigSpeedPage::OnPreview)
ON_CBN_SELCHANGE(IDC_CURVE_TYPE, &CConfigSpeedPage::OnPreview)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CConfigSpeedPage::CConfigSpeedPage() : CDeviceSettingPage(IDD_CONFIG_SPEED, "速度设置") {
    // These texts stand in the edits until SetInitData replaces them with the loaded record.
    for (int i = 0; i < kFields; ++i)
        m_strField[i] = kSpeedFields[i].initial;
}

BOOL CConfigSpeedPage::OnInitDialog() {
    CDeviceSettingPage::OnInitDialog();
    if (auto* box = static_cast<CComboBox*>(GetDlgItem(IDC_CURVE_TYPE)))
        for (const char* type : kCurveTypes)
            box->AddString(winport::Utf8ToAcp(type));
    UpdateData(FALSE);
    // Posted rather than called, so the first preview runs after the dialog has finished its
    // initialization.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PREVIEW, BN_CLICKED), 0);
    return TRUE;
}

void CConfigSpeedPage::DoDataExchange(CDataExchange* pDX) {
    CDeviceSettingPage::DoDataExchange(pDX);
    for (int i = 0; i < kFields; ++i)
        DDX_Text(pDX, kSpeedFields[i].id, m_strField[i]);
    DDX_CBIndex(pDX, IDC_CURVE_TYPE, m_nCurveType);
}

void CConfigSpeedPage::SetInitData() {
    g_ConfigDeviceSet.GetDevicePara(m_para);
    g_ConfigDeviceSet.GetSpeedPara(m_speed);
    // Loaded words are shown as whole numbers even where decimals may be typed; a typed 99.9 is
    // stored as 99 and comes back as 99.
    for (int i = 0; i < kFields; ++i)
        m_strField[i] = Integer(Word(m_speed, kSpeedFields[i].offset));
}

void CConfigSpeedPage::AfterReload() {
    // DrawPreview draws nothing while this is FALSE.
    m_bPreview = TRUE;
    OnPreview();
}

// Makes a speed record from the texts in the members, so UpdateData(TRUE) must have run before.
// Both the store and the preview use it, the latter with report FALSE. out is filled even when
// FALSE is returned and must not be used then.
BOOL CConfigSpeedPage::BuildProfile(tagNETSPEEDPARA& out, BOOL report) {
    FieldReader reader(this, report);
    // Starts from the loaded record, so words without an edit on this page keep their values.
    out = m_speed;
    for (int i = 0; i < kFields; ++i) {
        const SpeedField& f = kSpeedFields[i];
        // Read would refuse a number outside the limits, whereas the inertia is brought into them;
        // it is handled separately below.
        if (i == kInertiaField)
            continue;
        Word(out, f.offset) = (int16_t)reader.Read(f.id, m_strField[i], f.label, f.conv, kI16Min, kI16Max);
    }
    const SpeedField& maximum = kSpeedFields[kMaximumField];
    const SpeedField& minimum = kSpeedFields[kMinimumField];
    // The ramp starts at the minimum and rises to the maximum: a minimum typed above it is no profile (a
    // pair loaded so is written back as it was).
    const bool typed = Word(out, minimum.offset) != Word(m_speed, minimum.offset) ||
                       Word(out, maximum.offset) != Word(m_speed, maximum.offset);
    // Compares the stored words, after truncation. A loaded minimum of 120 with a maximum of 100
    // passes while neither has changed; changing either one brings the rule into force.
    if (reader.Ok() && typed && Word(out, minimum.offset) > Word(out, maximum.offset))
        reader.Refuse(minimum.id, m_strField[kMinimumField], minimum.label, kI16Min, Word(out, maximum.offset));
    const SpeedField& share = kSpeedFields[kInertiaField];
    long long inertia = 0;
    if (!ParseWholeInteger(m_strField[kInertiaField], inertia))
        reader.Refuse(share.id, m_strField[kInertiaField], share.label, 0, kInertiaMax);
    // Clamped as a long long before it is narrowed to 16 bits: 150 becomes 100 and -5 becomes 0.
    inertia = std::clamp<long long>(inertia, 0, kInertiaMax);
    Word(out, share.offset) = (int16_t)inertia;
    return reader.Ok();
}

BOOL CConfigSpeedPage::GetLastData(BOOL commit) {
    // The inertia is held to 0..100, and the edit shows the value held; a text that is no number is
    // refused below.
    long long typed = 0;
    // BuildProfile clamps the number on its own; correcting the text here keeps the edit equal to
    // what is stored. A typed 250 turns into 100 in both places.
    if (ParseWholeInteger(m_strField[kInertiaField], typed) && (typed < 0 || typed >= kInertiaMax)) {
        m_strField[kInertiaField] = typed < 0 ? "0" : "100";
        SetDlgItemText(IDC_INERTIA, m_strField[kInertiaField]);
    }
    tagNETSPEEDPARA profile;
    if (!BuildProfile(profile, TRUE))
        return FALSE;
    if (commit)
        g_ConfigDeviceSet.SetSpeedPara(profile);
    return TRUE;
}

void CConfigSpeedPage::OnPreview() {
    // DrawPreview works from the members, not from the controls, so the typed texts have to be
    // fetched before the repaint.
    UpdateData(TRUE);
    if (CWnd* button = GetDlgItem(IDC_RAMP_PREVIEW))
        button->Invalidate();
}

void CConfigSpeedPage::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl != IDC_RAMP_PREVIEW || !lpDrawItemStruct) {
        CDeviceSettingPage::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    // The CDC from FromHandle is a temporary wrapper and must not be kept beyond this call.
    DrawPreview(CDC::FromHandle(lpDrawItemStruct->hDC), CRect(lpDrawItemStruct->rcItem));
}

// Draws the frame, the axes with their letters, then the curve and three result texts. A profile
// that is unfinished or out of range leaves just the frame and axes, without a message, since this
// runs on every repaint.
void CConfigSpeedPage::DrawPreview(CDC* pDC, CRect rect) {
    if (!m_bPreview || !pDC)
        return;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    // The first SelectObject returns the pen that belongs to the device context; it has to be
    // selected again at the end, because a pen must not be deleted while it is still selected.
    CPen* oldPen = pDC->SelectObject(&black);
    pDC->MoveTo(0, 0);
    pDC->LineTo(rect.right, 0);
    pDC->MoveTo(0, 0);
    pDC->LineTo(0, rect.bottom);
    pDC->MoveTo(0, rect.bottom - 1);
    pDC->LineTo(rect.right - 1, rect.bottom - 1);
    pDC->LineTo(rect.right - 1, 0);
    CPen red(PS_SOLID, 0, RGB(255, 0, 0));
    pDC->SelectObject(&red);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    rect.DeflateRect(5, 5);
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;

    // Axes with arrow heads and their letters.
    pDC->MoveTo(l + 3, b - 3);
    pDC->LineTo(r - 3, b - 3);
    pDC->MoveTo(l + 3, b - 3);
    pDC->LineTo(l + 3, t + 3);
    pDC->MoveTo(r - 3, b - 3);
    pDC->LineTo(r - 11, b - 1);
    pDC->MoveTo(r - 3, b - 3);
    pDC->LineTo(r - 11, b - 5);
    pDC->MoveTo(l + 3, t + 3);
    pDC->LineTo(l + 1, t + 11);
    pDC->MoveTo(l + 3, t + 3);
    pDC->LineTo(l + 5, t + 11);
    // With no curve type selected the first one is drawn.
    const int type = m_nCurveType >= 0 && m_nCurveType < 3 ? m_nCurveType : 0;
    const CSize horizontal = pDC->GetTextExtent(kAxisLetters[type][0]);
    pDC->TextOut(r - 1 - horizontal.cx, b - 3 - horizontal.cy, kAxisLetters[type][0]);
    pDC->TextOut(l + 5, t + 3, kAxisLetters[type][1]);

    // The curve of the profile as typed.
    tagNETSPEEDPARA profile;
    std::vector<uint32_t> periods;
    std::vector<uint16_t> counts;
    // The X distance per pulse in mm. A lead of 100000 (10 mm) with 1000 pulses gives 0.01. With a
    // pulse count of 0 it is 0, which BuildSpeedRamp refuses.
    const double p =
        m_para.axis[0].wPulses ? (double)m_para.axis[0].nLead / m_para.axis[0].wPulses / 10000 : 0;
    // At least two periods are needed, as the height is scaled by the last but one.
    if (BuildProfile(profile, FALSE) && BuildSpeedRamp(profile, p, periods, counts) && periods.size() >= 2) {
        const double width = rect.Width() - 12, height = rect.Height() - 12;
        // The reference for full height. Speed is proportional to 1 / period, so a run with four
        // times this period is drawn at a quarter of the height.
        const double pref = periods[periods.size() - 2];
        double totalTime = 0, totalPulses = 0;
        for (size_t i = 0; i < periods.size(); ++i) {
            totalTime += (double)periods[i] * counts[i];
            totalPulses += counts[i];
        }
        // Curve type 2 runs along the pulses, the other types along the time; the scale makes the
        // whole ramp fill the width.
        const double total = type == 2 ? totalPulses : totalTime;
        const double scale = width / total;
        pDC->MoveTo(l + 3, b - 3);
        double along = 0;
        for (size_t i = 0; i < periods.size(); ++i) {
            along += type == 2 ? (double)counts[i] : (double)periods[i] * counts[i];
            // A point far off the graph is drawn at the far edge of what the drawing takes.
            const int x = WholeWithin<int>(along * scale, WHOLE_TRUNCATE, -kRampReach, kRampReach, 0);
            // Measured upward from the bottom edge; the 3 lifts the curve onto the horizontal
            // axis, which is drawn 3 pixels above it.
            const int y =
                WholeWithin<int>(height * pref / periods[i] + 3, WHOLE_TRUNCATE, -kRampReach, kRampReach, 0);
            pDC->LineTo(l + 3 + x, b - y);
        }
        // Total length, total time in seconds, and the speed at the reference period: 100
        // microseconds at 0.01 per pulse gives V=100.000.
        const CString texts[3] = {Number("L=%.3f", totalPulses * p), Number("T=%.3f", totalTime / 1000000),
                                  Number("V=%.3f", 1000000 / pref * p)};
        // Distance of each text from the bottom edge in line heights, so L stands highest and V
        // lowest.
        const int heights[3] = {6, 4, 2};
        for (int i = 0; i < 3; ++i) {
            const CSize size = pDC->GetTextExtent(texts[i]);
            pDC->TextOut(r - size.cx, b - heights[i] * size.cy, texts[i]);
        }
    }
    pDC->SelectObject(oldPen);
    pDC->SetBkMode(oldMode);
}

// ---- scan page

namespace {

struct ScanValue {
    int id;
    const char* label;
    Conv conv;
};
// The order of the rows of the table and of CConfigLaserScanPage::m_strValue.
const ScanValue kScanValues[CConfigLaserScanPage::kValues] = {
    {IDC_SCAN_SPEED_EDIT, "扫描速度", Conv::Real},       {IDC_SCAN_DISTANCE_EDIT, "加速距离", Conv::Real},
    {IDC_SCAN_BACKLASH_EDIT, "反向间隙", Conv::Hundred}, {IDC_SCAN_Y_SPEED_EDIT, "Y轴速度", Conv::Real},
    {IDC_SCAN_LASER_ON_EDIT, "提前出光", Conv::Hundred}, {IDC_SCAN_LASER_OFF_EDIT, "延迟关光", Conv::Hundred},
};

// Treats the table as rows of NET_SWEEP_LEVELS words lying one after another. This holds only
// while tagNETSWEEPACCPARA begins with these arrays in the order of kScanValues.
int16_t* Row(tagNETSWEEPACCPARA& table, int row) {
    return reinterpret_cast<int16_t*>(&table) + row * NET_SWEEP_LEVELS;
}

// A level is one column of the table, so moving it means copying a word in each row.
void CopyLevel(tagNETSWEEPACCPARA& table, int to, int from) {
    for (int row = 0; row < CConfigLaserScanPage::kValues; ++row)
        Row(table, row)[to] = Row(table, row)[from];
}

} // namespace

BEGIN_MESSAGE_MAP(CConfigLaserScanPage, CDeviceSettingPage)
ON_NOTIFY(NM_CLICK, IDC_SCAN_LIST, &CConfigLaserScanPage::OnClickList)
ON_NOTIFY(NM_DBLCLK, IDC_SCAN_LIST, &CConfigLaserScanPage::OnClickList)
ON_BN_CLICKED(IDC_SCAN_MODIFY, &CConfigLaserScanPage::OnModify)
ON_BN_CLICKED(IDC_SCAN_DELETE, &CConfigLaserScanPage::OnDelete)
END_MESSAGE_MAP()

CConfigLaserScanPage::CConfigLaserScanPage() : CDeviceSettingPage(IDD_CONFIG_LASER_SCAN, "扫描设置") {}

BOOL CConfigLaserScanPage::OnInitDialog() {
    CDeviceSettingPage::OnInitDialog();
    // The column order differs from kScanValues: the Y speed comes before the backlash here.
    // RebuildList has to follow this order.
    const UINT titles[kValues] = {IDS_SCAN_SPEED,    IDS_SCAN_DISTANCE, IDS_SCAN_Y_SPEED,
                                  IDS_SCAN_BACKLASH, IDS_SCAN_LASER_ON, IDS_SCAN_LASER_OFF};
    // Needs the list window, which DDX_Control attaches to m_list during the base class's
    // initialization.
    CClientDC dc(&m_list);
    for (int column = 0; column < kValues; ++column) {
        CString title;
        title.LoadString(titles[column]);
        // Each column is made wide enough for its title or a typical value, whichever is wider:
        // whole numbers in the first three columns, two decimals in the rest.
        const char* sample = column < 3 ? "9999" : "9.99";
        const int width = std::max(dc.GetTextExtent(title).cx, dc.GetTextExtent(sample).cx) + 24;
        m_list.InsertColumn(column, title, LVCFMT_LEFT, width);
    }
    RebuildList();
    return TRUE;
}

void CConfigLaserScanPage::DoDataExchange(CDataExchange* pDX) {
    CDeviceSettingPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCAN_LIST, m_list);
    for (int i = 0; i < kValues; ++i)
        DDX_Text(pDX, kScanValues[i].id, m_strValue[i]);
    DDX_Text(pDX, IDC_PWM_FREQUENCY, m_strPwm);
}

void CConfigLaserScanPage::SetInitData() {
    g_ConfigDeviceSet.GetSweepAccPara(m_table);
}

BOOL CConfigLaserScanPage::GetLastData(BOOL commit) {
    tagNETSWEEPACCPARA table = m_table;
    // A level whose speed is 0 or less is unused. RemoveLevel clears just the speed of the freed
    // level, so its other words are cleared here, in the copy, before the table is written.
    for (int level = 0; level < NET_SWEEP_LEVELS; ++level)
        if (table.nSpeed[level] <= 0)
            for (int row = 0; row < kValues; ++row)
                Row(table, row)[level] = 0;
    if (commit)
        g_ConfigDeviceSet.SetSweepAccPara(table);
    return TRUE;
}

// Rows show the levels in use in level order; each row's item data is its level.
void CConfigLaserScanPage::RebuildList() {
    if (!m_list.GetSafeHwnd())
        return;
    m_list.DeleteAllItems();
    int rowIndex = 0;
    for (int level = 0; level < NET_SWEEP_LEVELS; ++level) {
        if (m_table.nSpeed[level] <= 0)
            continue;
        const int item = m_list.InsertItem(rowIndex++, Integer(m_table.nSpeed[level]));
        // Unused levels get no row, so a row number need not equal its level; SelectedLevel reads
        // the level back from here.
        m_list.SetItemData(item, (DWORD_PTR)level);
        m_list.SetItemText(item, 1, Integer(m_table.nDistance[level]));
        m_list.SetItemText(item, 2, Integer(m_table.nYSpeed[level]));
        m_list.SetItemText(item, 3, Number("%.2f", m_table.nBacklash[level] / 100.0));
        m_list.SetItemText(item, 4, Number("%.2f", m_table.nLaserOn[level] / 100.0));
        m_list.SetItemText(item, 5, Number("%.2f", m_table.nLaserOff[level] / 100.0));
    }
}

// Returns the level behind the first selected row, or -1 when nothing is selected or the list
// window does not exist yet.
int CConfigLaserScanPage::SelectedLevel() const {
    const int item = m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (item < 0) {
        TRACE("No items were selected!\n");
        return -1;
    }
    const int level = (int)m_list.GetItemData(item);
    return level < NET_SWEEP_LEVELS ? level : -1;
}

void CConfigLaserScanPage::OnClickList(NMHDR*, LRESULT* pResult) {
    if (pResult)
        *pResult = 0;
    const int level = SelectedLevel();
    if (level < 0)
        return;
    // Fetches the other edits first, so that the UpdateData(FALSE) below does not overwrite a PWM
    // frequency just typed.
    UpdateData(TRUE);
    for (int row = 0; row < kValues; ++row) {
        // Hundredths go back to typed units: a stored backlash of 29 shows as 0.290, and Read
        // turns that into 29 again.
        const double value = Row(m_table, row)[level];
        m_strValue[row] = Number("%.3f", kScanValues[row].conv == Conv::Hundred ? value / 100 : value);
    }
    UpdateData(FALSE);
}

// Closes the gap by moving later levels down one place, so the levels in use stay together in
// order: speeds 100, 200, 300 without the first become 200, 300. The caller must rebuild the list.
void CConfigLaserScanPage::RemoveLevel(int level) {
    for (int i = level; i < NET_SWEEP_LEVELS - 1; ++i)
        CopyLevel(m_table, i, i + 1);
    m_table.nSpeed[NET_SWEEP_LEVELS - 1] = 0;
}

void CConfigLaserScanPage::OnDelete() {
    const int level = SelectedLevel();
    if (level < 0)
        return;
    // Changes m_table alone; g_ConfigDeviceSet gets the new table when the page is stored.
    RemoveLevel(level);
    RebuildList();
}

void CConfigLaserScanPage::OnModify() {
    UpdateData(TRUE);
    FieldReader reader(this, TRUE);
    // All values are read before the table is touched, so a refused one leaves every level as it
    // was.
    int16_t edited[kValues];
    for (int row = 0; row < kValues; ++row)
        edited[row] = (int16_t)reader.Read(kScanValues[row].id, m_strValue[row], kScanValues[row].label,
                                           kScanValues[row].conv, kI16Min, kI16Max);
    if (!reader.Ok())
        return;
    const double speed = std::strtod(m_strValue[0], nullptr);

    // The selected level is taken out first and its new values are then inserted by speed, so an
    // edited speed moves to its sorted place. With 100, 200, 300 and the 200 changed to 400, the
    // table becomes 100, 300, 400.
    const int selected = SelectedLevel();
    if (selected >= 0)
        RemoveLevel(selected);
    // A level that already has this speed is overwritten in place instead of being added a second
    // time.
    int target = -1;
    for (int level = 0; level < NET_SWEEP_LEVELS && target < 0; ++level)
        if (std::fabs(m_table.nSpeed[level] - speed) < kSpeedTolerance)
            target = level;
    if (target < 0) {
        for (int level = 0; level < NET_SWEEP_LEVELS; ++level) {
            // The new level goes before the first faster one, or into the first unused one, which
            // keeps the speeds ascending.
            if (m_table.nSpeed[level] > speed || m_table.nSpeed[level] < kSpeedTolerance) {
                // Copies from the end downward, so each level is moved on before it is
                // overwritten.
                for (int i = NET_SWEEP_LEVELS - 1; i > level; --i)
                    CopyLevel(m_table, i, i - 1);
                target = level;
                break;
            }
        }
    }
    if (target >= 0)
        for (int row = 0; row < kValues; ++row)
            Row(m_table, row)[target] = edited[row];
    RebuildList();
}
