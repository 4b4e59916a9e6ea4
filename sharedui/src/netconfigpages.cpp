// The three configuration pages of a network controller's settings.
#include "netconfigpages.h"
#include "decimalword.h"
#include "configpageresources.h"
#include "dlglmtset.h"
#include "fieldexchange.h"
#include "netsweeptable.h"
#include "realequal.h"
#include "speedgraph.h"
#include "stepword.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using sharedui::ExchangeField;
using sharedui::FieldRule;
using sharedui::StoredCount;

// One stored lead count: 0.0001 mm.
constexpr double NET_LEAD_RESOLUTION = 0.0001;

// A whole 16-bit speed record value: truncated towards zero when the page changed it, else as kept. The
// page takes it typed within the word's range; the int's end and a NaN (kept) are never reached typed.
int16_t SpeedField(float value, int16_t kept) {
    // The comparison is made in float because the page shows the kept value as a float. With 300
    // kept, a typed 120.7 becomes 120, while a value still at 300 returns the kept word without
    // any conversion.
    return !Unchanged(value, (float)kept) ? (int16_t)WholeWithin<int>(value, WHOLE_TRUNCATE, kept) : kept;
}
// The cast keeps just the low 16 bits, so the value must already fit the word. The exchange limits
// of the speed page ensure that except for the load, which GetLastData clamps first and
// CurrentRecord overwrites afterwards.
int16_t SpeedField(int value, int16_t kept) {
    return value != kept ? (int16_t)value : kept;
}

// A shown value times a scale, truncated towards zero as the record keeps it, on the typed decimal: a typed
// 1.234 is the float 1.2339999..., and keeps 1234 thousandths (decimalword.h).
int32_t TruncateScaled(tagHELD value, double scale) {
    return WholeWithin<int32_t>(DecimalRatio(value, scale, 1.0, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
}

// Zeroing the whole field first means no bytes of a longer old name remain after a shorter new
// one. At most 15 bytes are copied, so the sixteenth stays zero and ends the string; a 20-byte
// text keeps its first 15 bytes.
void CopyName(char (&field)[16], const CString& text) {
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, (const char*)text, std::min<size_t>(text.GetLength(), sizeof(field) - 1));
}

} // namespace

// Gives the travel of one pulse in mm, from the first axis alone. A lead of 50000 counts (5 mm)
// over 10000 pulses gives 0.0005 mm. The lead is cast to double before the division so that the
// fraction survives. With no pulses the result is 0, for which NetCreatePeriodTable returns an
// empty table.
double NetStepLength(const tagNETDEVICEPARA& device) {
    if (device.axis[0].wPulses == 0)
        return 0;
    return (double)device.axis[0].nLead / device.axis[0].wPulses * 0.0001;
}

// Simulates the run-up from start speed to top speed pulse by pulse and stores it run-length
// coded: periods[i] microseconds, repeated counts[i] times. The speed rises at nAcc through two
// loops, then with falling acceleration over the last span. The steps are computed in floating
// point, and just the stored period is cut to a whole number.
void NetCreatePeriodTable(tagNETSPEEDPARA& speed, double step, std::vector<uint32_t>& periods,
                          std::vector<uint16_t>& counts) {
    // Both vectors are emptied before the checks, so input that cannot make a ramp leaves an empty
    // table and not the previous one.
    periods.clear();
    counts.clear();
    // This changes the caller's record. The lower limit of 1 keeps span above zero, which matters
    // because the last phase divides by it.
    speed.nRampShare = (int16_t)std::clamp<int>(speed.nRampShare, 1, 100);
    const double vMin = speed.nStartSpeed, vMax = speed.nTopSpeed;
    const int accLine = speed.nAcc;
    const double a0 = accLine, c0 = speed.nCornerAcc;
    // Writing the test as !(step > 0) also turns away a NaN. With vMax above vMin and a share of
    // at least 1, span is positive from here on.
    if (vMin <= 0 || accLine <= 0 || !(step > 0) || vMax <= vMin)
        return;
    // The share is a percentage of half the speed range, hence 0.005. From 20 to 220 mm/s with a
    // share of 50, span is 200 * 50 * 0.005 = 50: the first phase ends at 70 and the last starts
    // at 170. A share of 100 makes the two meet at 120, so the middle phase takes no step.
    const double span = (vMax - vMin) * speed.nRampShare * 0.005;

    uint32_t current = 0;
    uint32_t count = 0;
    // Closes the open run. A run with period 0 is dropped, which covers both the state before the
    // first pulse and speeds whose period is shorter than one microsecond.
    auto flush = [&]() {
        if (current > 0 && count > 0) {
            periods.push_back(current);
            counts.push_back((uint16_t)count);
        }
    };
    // Duration of the latest pulse in seconds. takeStep sets it and the loops multiply it by the
    // acceleration to advance v, so a pulse has to be taken before the first advance.
    double t = 0;
    // One pulse at speed v; false once v cannot make a pulse (it is not positive).
    auto takeStep = [&](double v) {
        if (!(v > 0))
            return false;
        // Length over speed gives seconds: 0.005 mm at 20 mm/s takes 0.00025 s, stored as 250
        // microseconds.
        t = step / v;
        // Drawn only: a period past the word's end is drawn at it.
        const uint32_t period = WholeWithin<uint32_t>(t * 1000000, WHOLE_TRUNCATE, 0u);
        // Counts are 16-bit words, so a run stops at 65535 and further pulses with the same period
        // open another entry.
        if (period == current && count < 0xFFFF) {
            ++count;
        } else {
            flush();
            current = period;
            count = 1;
        }
        return true;
    };

    double v = vMin;
    // First phase, at constant acceleration until the speed has risen by span. The step limit
    // bounds the loop when the pulses are so short that v hardly moves.
    for (long n = 0; v < vMin + span && n < NET_PERIOD_TABLE_MAX_STEPS; ++n) {
        takeStep(v);
        v += a0 * t;
    }
    for (long n = 0; n < NET_PERIOD_TABLE_MAX_STEPS; ++n) {
        v += a0 * t;
        // The speed is set exactly to the start of the last span, so the formula for the falling
        // acceleration begins there at the full nAcc.
        if (v >= vMax - span) {
            v = vMax - span;
            break;
        }
        takeStep(v);
    }
    // nCornerAcc drives just the first advance of the last phase; after that pulse the
    // acceleration is computed from the speed. The value is signed, and if it takes v to zero or
    // below, takeStep returns false and the loop ends.
    double a = c0;
    for (long n = 0; n < NET_PERIOD_TABLE_MAX_STEPS; ++n) {
        v += a * t;
        // The pulse that reaches top speed is still recorded, at exactly vMax, and then the loop
        // stops.
        const bool capped = v >= vMax;
        if (capped)
            v = vMax;
        if (!takeStep(v) || capped)
            break;
        // The acceleration falls in a straight line from nAcc at vMax - span to zero at vMax. With
        // nAcc 1000, span 50 and vMax 220, a speed of 195 gives 1000 - 25 * 1000 / 50 = 500.
        a = a0 - (v - (vMax - span)) * a0 / span;
        // Since the acceleration fades towards top speed, the curve is cut off near the end. The
        // division is between integers: for 1000 the limit is 15, reached about 0.75 mm/s below
        // top speed in the example above. For an nAcc under 64 it is 0, and the cap or the step
        // limit ends the loop.
        if (a < accLine / 64)
            break;
    }
    // The last run is still open when the loops end and would be lost without this.
    flush();
}

// ---------------------------------------------------------------------------------------------------------
// CPageNetDevBaseAttr

IMPLEMENT_DYNCREATE(CPageNetDevBaseAttr, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageNetDevBaseAttr, CPageUnitSet)
ON_BN_CLICKED(1103, &CPageNetDevBaseAttr::OnGoHome)
ON_BN_CLICKED(1101, &CPageNetDevBaseAttr::OnLimits)
ON_BN_CLICKED(1102, &CPageNetDevBaseAttr::OnMotors)
END_MESSAGE_MAP()

CPageNetDevBaseAttr::CPageNetDevBaseAttr() : CPageUnitSet(IDD_NET_DEV_BASE_ATTR) {
    sharedui::RegisterConfigPageResources();
}

// Keeps the record as the baseline, then shows its counts in display units. The products used here
// must stay the same as those GetLastData compares against, or untouched fields would look edited.
// The baseline is copied before the caller's names get their final zero, so it holds the bytes as
// they came.
void CPageNetDevBaseAttr::SetInitData(tagNETDEVICEPARA& device) {
    m_device = device;
    device.szMachineName[15] = 0;
    device.szManufacturer[15] = 0;
    m_strMachine = device.szMachineName;
    m_strManufacturer = device.szManufacturer;
    m_fGear = device.wRotaryGear * 0.01f;
    m_nRPulses = device.wRotaryPulses;
    m_fRotary = device.nRotaryValue * 0.001f;
    m_fXLead = device.axis[0].nLead * 0.0001f;
    m_fYLead = device.axis[1].nLead * 0.0001f;
    m_fZLead = device.axis[2].nLead * 0.0001f;
    m_nXPulses = device.axis[0].wPulses;
    m_nYPulses = device.axis[1].wPulses;
    m_nZPulses = device.axis[2].wPulses;
    m_fXTravel = device.axis[0].wTravel;
    m_fYTravel = device.axis[1].wTravel;
    m_fZTravel = device.axis[2].wTravel;
    m_nSet1403 = device.wSettings[0];
    m_nSet1404 = device.wSettings[1];
    m_nSet1405 = device.wSettings[2];
    m_nSet1406 = device.wSettings[3];
}

void CPageNetDevBaseAttr::GetLastData(tagNETDEVICEPARA& device) {
    // Every field starts as the kept record has it; a value the page shows as it was loaded keeps the
    // stored bytes, so only what the user changed is converted and written.
    const tagNETDEVICEPARA& kept = m_device;
    // Starting from the baseline also carries out what the go-home, limit and motor dialogs
    // changed, since they edit m_device directly.
    device = kept;
    // The names are ended in the output copy before a CString is built from them, because the kept
    // arrays may fill all 16 bytes. An unchanged name keeps its bytes apart from that last one.
    device.szManufacturer[15] = 0;
    device.szMachineName[15] = 0;
    if (m_strManufacturer != CString(device.szManufacturer))
        CopyName(device.szManufacturer, m_strManufacturer);
    if (m_strMachine != CString(device.szMachineName))
        CopyName(device.szMachineName, m_strMachine);
    if (!Unchanged(m_fGear, kept.wRotaryGear * 0.01f))
        device.wRotaryGear = (uint16_t)StoredCount(m_fGear, 0.01);
    if (!Unchanged(m_fRotary, kept.nRotaryValue * 0.001f))
        device.nRotaryValue = (int32_t)StoredCount(m_fRotary, 0.001);
    // All three arrays are in the order X, Y, Z so that one index serves them and device.axis.
    // Leads are converted in steps of 0.0001 mm and travels in whole mm.
    const float leads[3] = {m_fXLead, m_fYLead, m_fZLead};
    const float travels[3] = {m_fXTravel, m_fYTravel, m_fZTravel};
    const int pulses[3] = {m_nXPulses, m_nYPulses, m_nZPulses};
    for (int a = 0; a < 3; ++a) {
        if (!Unchanged(leads[a], kept.axis[a].nLead * 0.0001f))
            device.axis[a].nLead = (int32_t)StoredCount(leads[a], NET_LEAD_RESOLUTION);
        if (!Unchanged(travels[a], (float)kept.axis[a].wTravel))
            device.axis[a].wTravel = (uint16_t)StoredCount(travels[a], 1.0);
        // Pulse counts and settings are whole numbers and need no change test. DoDataExchange
        // limits them to 0 to 65535, so the casts lose nothing.
        device.axis[a].wPulses = (uint16_t)pulses[a];
    }
    device.wRotaryPulses = (uint16_t)m_nRPulses;
    device.wSettings[0] = (uint16_t)m_nSet1403;
    device.wSettings[1] = (uint16_t)m_nSet1404;
    device.wSettings[2] = (uint16_t)m_nSet1405;
    device.wSettings[3] = (uint16_t)m_nSet1406;
}

void CPageNetDevBaseAttr::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    // These are the lead and travel edits, from Z travel down to X lead. OnInitDialog gives a spin
    // to each control bound here.
    static constexpr int kEditIds[6] = {1098, 1096, 1095, 1093, 1092, 1090};
    for (int i = 0; i < 6; ++i)
        DDX_Control(pDX, kEditIds[i], m_edit[i]);
    const FieldRule gear{0, UINT16_MAX, 0.01, 0};
    const FieldRule lead{INT32_MIN, INT32_MAX, NET_LEAD_RESOLUTION, SYSPARA_LENGTH_UNIT_BLOCK};
    const FieldRule travel{0, UINT16_MAX, 1.0, SYSPARA_LENGTH_UNIT_BLOCK};
    const FieldRule rotary{INT32_MIN, INT32_MAX, 0.001, 0};
    ExchangeField(pDX, 1100, m_fGear, gear);
    ExchangeField(pDX, 1099, m_nRPulses, 0, UINT16_MAX);
    ExchangeField(pDX, 1090, m_fXLead, lead);
    ExchangeField(pDX, 1091, m_nXPulses, 0, UINT16_MAX);
    ExchangeField(pDX, 1093, m_fYLead, lead);
    ExchangeField(pDX, 1092, m_fXTravel, travel);
    ExchangeField(pDX, 1095, m_fYTravel, travel);
    ExchangeField(pDX, 1094, m_nYPulses, 0, UINT16_MAX);
    ExchangeField(pDX, 1096, m_fZLead, lead);
    ExchangeField(pDX, 1098, m_fZTravel, travel);
    ExchangeField(pDX, 1097, m_nZPulses, 0, UINT16_MAX);
    DDX_Text(pDX, 1113, m_strManufacturer);
    DDX_Text(pDX, 1114, m_strMachine);
    ExchangeField(pDX, 1104, m_fRotary, rotary);
    ExchangeField(pDX, 1406, m_nSet1406, 0, UINT16_MAX);
    ExchangeField(pDX, 1403, m_nSet1403, 0, UINT16_MAX);
    ExchangeField(pDX, 1404, m_nSet1404, 0, UINT16_MAX);
    ExchangeField(pDX, 1405, m_nSet1405, 0, UINT16_MAX);
}

BOOL CPageNetDevBaseAttr::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    for (CEditMetric& edit : m_edit)
        edit.CreateSpin();
    return TRUE;
}

// The dialog works on m_device and not on the values typed into this page. Cancel leaves the
// record alone; after OK the change leaves the page through GetLastData. OnLimits and OnMotors
// follow the same pattern.
void CPageNetDevBaseAttr::OnGoHome() {
    CDlgNetGoHomePara dlg(this);
    dlg.SetInitData(m_device);
    if (dlg.DoModal() == IDOK)
        dlg.GetLastData(m_device);
}

void CPageNetDevBaseAttr::OnLimits() {
    CDlgNetLmtSet dlg(this);
    dlg.SetInitData(m_device);
    if (dlg.DoModal() == IDOK)
        dlg.GetLastData(m_device);
}

void CPageNetDevBaseAttr::OnMotors() {
    CDlgNetMotorMask dlg(this);
    dlg.SetInitData(m_device);
    if (dlg.DoModal() == IDOK)
        dlg.GetLastData(m_device);
}

// ---------------------------------------------------------------------------------------------------------
// CPageNetCutSpeedParaSet

IMPLEMENT_DYNCREATE(CPageNetCutSpeedParaSet, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageNetCutSpeedParaSet, CPageUnitSet)
ON_BN_CLICKED(IDC_NET_PREVIEW, &CPageNetCutSpeedParaSet::OnPreview)
ON_WM_DRAWITEM()
ON_NOTIFY(UDN_DELTAPOS, IDC_NET_LOAD_SPIN, &CPageNetCutSpeedParaSet::OnDeltaposLoad)
END_MESSAGE_MAP()

CPageNetCutSpeedParaSet::CPageNetCutSpeedParaSet() : CPageUnitSet(IDD_NET_CUT_SPEED_PARA) {
    sharedui::RegisterConfigPageResources();
}

CPageNetCutSpeedParaSet::CPageNetCutSpeedParaSet(UINT nIDCaption)
    : CPageUnitSet(IDD_NET_CUT_SPEED_PARA, nIDCaption) {
    sharedui::RegisterConfigPageResources();
}

// The speed record becomes the baseline for WriteFields. The device record is kept because
// DrawGraph needs the pulse length from it.
void CPageNetCutSpeedParaSet::SetInitData(tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed) {
    m_device = device;
    m_speed = speed;
    m_fMaxSpeed = speed.nTopSpeed;
    m_fMinSpeed = speed.nStartSpeed;
    m_nLineAcc = speed.nAcc;
    m_nCurveAcc = speed.nCornerAcc;
    m_nLoad = speed.nRampShare;
    m_fRefRadius = speed.nRefRadius;
    m_fRefSpeed = speed.nRefSpeed;
    m_fZSpeed = speed.nZSpeed;
    m_nZAcc = speed.nZAcc;
    m_nComplexAcc = speed.nComplexAcc;
    m_nStable = speed.nSweepRampLen;
}

// The load is clamped in the member itself before WriteFields narrows it to 16 bits. Fields that
// WriteFields does not set stay as the caller passed them.
int CPageNetCutSpeedParaSet::GetLastData(tagNETSPEEDPARA& speed) {
    m_nLoad = std::clamp(m_nLoad, 0, 100);
    WriteFields(speed);
    return 1;
}

// Builds the record for the preview without touching the page. The clamp must follow WriteFields,
// which stores the load as typed: with 150 in the edit the record gets 100 while m_nLoad stays
// 150.
tagNETSPEEDPARA CPageNetCutSpeedParaSet::CurrentRecord() const {
    tagNETSPEEDPARA speed = m_speed;
    WriteFields(speed);
    speed.nRampShare = (int16_t)std::clamp(m_nLoad, 0, 100);
    return speed;
}

void CPageNetCutSpeedParaSet::WriteFields(tagNETSPEEDPARA& speed) const {
    // A value still as it was loaded writes the kept field back; the page writes only what was changed.
    const tagNETSPEEDPARA& kept = m_speed;
    speed.nTopSpeed = SpeedField(m_fMaxSpeed, kept.nTopSpeed);
    speed.nStartSpeed = SpeedField(m_fMinSpeed, kept.nStartSpeed);
    speed.nAcc = SpeedField(m_nLineAcc, kept.nAcc);
    speed.nCornerAcc = SpeedField(m_nCurveAcc, kept.nCornerAcc);
    speed.nRampShare = SpeedField(m_nLoad, kept.nRampShare);
    speed.nRefRadius = SpeedField(m_fRefRadius, kept.nRefRadius);
    speed.nRefSpeed = SpeedField(m_fRefSpeed, kept.nRefSpeed);
    speed.nZSpeed = SpeedField(m_fZSpeed, kept.nZSpeed);
    speed.nZAcc = SpeedField(m_nZAcc, kept.nZAcc);
    speed.nComplexAcc = SpeedField(m_nComplexAcc, kept.nComplexAcc);
    speed.nSweepRampLen = SpeedField(m_nStable, kept.nSweepRampLen);
}

void CPageNetCutSpeedParaSet::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, 1084, m_editZSpeed);
    DDX_Control(pDX, 1086, m_editRefSpeed);
    DDX_Control(pDX, 1085, m_editRefRadius);
    DDX_Control(pDX, 1078, m_editMinSpeed);
    DDX_Control(pDX, 1079, m_editMaxSpeed);
    // The curve type selects the axes of the preview and is not written to the speed record.
    DDX_CBIndex(pDX, IDC_NET_CURVE_TYPE, m_nCurveType);
    // Every value is a signed 16-bit field of the record: speeds and the radius in whole mm/s and mm.
    const FieldRule speed{INT16_MIN, INT16_MAX, 1.0, SYSPARA_SPEED_UNIT_BLOCK};
    const FieldRule length{INT16_MIN, INT16_MAX, 1.0, SYSPARA_LENGTH_UNIT_BLOCK};
    ExchangeField(pDX, 1081, m_nCurveAcc, INT16_MIN, INT16_MAX);
    ExchangeField(pDX, 1080, m_nLineAcc, INT16_MIN, INT16_MAX);
    ExchangeField(pDX, 1082, m_nLoad, INT_MIN, INT_MAX); // clamped to 0 to 100 when stored
    ExchangeField(pDX, 1079, m_fMaxSpeed, speed);
    ExchangeField(pDX, 1078, m_fMinSpeed, speed);
    ExchangeField(pDX, 1085, m_fRefRadius, length);
    ExchangeField(pDX, 1086, m_fRefSpeed, speed);
    ExchangeField(pDX, 1084, m_fZSpeed, speed);
    ExchangeField(pDX, 1087, m_nZAcc, INT16_MIN, INT16_MAX);
    ExchangeField(pDX, 1089, m_nComplexAcc, INT16_MIN, INT16_MAX);
    ExchangeField(pDX, 1382, m_nStable, INT16_MIN, INT16_MAX);
}

BOOL CPageNetCutSpeedParaSet::OnInitDialog() {
    // The list is filled before the base class runs because the base exchange selects m_nCurveType
    // in it, and an empty list has nothing to select.
    FillCurveTypeList(*this, IDC_NET_CURVE_TYPE);
    CPageUnitSet::OnInitDialog();
    for (CUnitEdit* edit :
         {(CUnitEdit*)&m_editZSpeed, (CUnitEdit*)&m_editRefSpeed, (CUnitEdit*)&m_editRefRadius,
          (CUnitEdit*)&m_editMinSpeed, (CUnitEdit*)&m_editMaxSpeed})
        edit->CreateSpin();
    return TRUE;
}

// DrawGraph reads the members, not the controls, so the typed values must be fetched before the
// repaint is requested.
void CPageNetCutSpeedParaSet::OnPreview() {
    UpdateData(TRUE);
    if (CWnd* graph = GetDlgItem(IDC_NET_GRAPH))
        graph->Invalidate();
}

void CPageNetCutSpeedParaSet::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl != IDC_NET_GRAPH) {
        CPageUnitSet::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    // FromHandle returns a temporary object, valid for this message only; it must not be stored.
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    DrawGraph(*dc, lpDrawItemStruct->rcItem);
}

void CPageNetCutSpeedParaSet::DrawGraph(CDC& dc, CRect rect) {
    static const char* const kAxes[3][2] = {{"V", "A"}, {"T", "V"}, {"T", "A"}};
    // A combo box without a selection gives -1, which is drawn as type 0, acceleration over speed.
    const int type = std::clamp(m_nCurveType, 0, 2);
    rect = DrawSpeedGraphFrame(dc, rect, kAxes[type][0], kAxes[type][1]);

    // NetCreatePeriodTable clamps the share in the record it is given, so it gets this copy and
    // the page's values stay as typed. If it refuses the input, the table stays empty and the
    // curve is drawn from no entries.
    tagNETSPEEDPARA speed = CurrentRecord();
    const double step = NetStepLength(m_device);
    std::vector<uint32_t> periods;
    std::vector<uint16_t> counts;
    NetCreatePeriodTable(speed, step, periods, counts);
    SpeedGraphTable table;
    for (size_t i = 0; i < periods.size(); ++i)
        table.push_back({periods[i], counts[i]});
    SpeedGraphScale scale{type == 2, 0.000001, 1000000.0, step};
    DrawSpeedGraphCurve(dc, rect, table, scale);
}

void CPageNetCutSpeedParaSet::OnDeltaposLoad(NMHDR* pNMHDR, LRESULT* pResult) {
    // Reading all the controls first keeps what was typed in the other edits, since
    // UpdateData(FALSE) below rewrites them from the members. The load is clamped before stepping
    // because its edit accepts numbers outside 0 to 100.
    if (!UpdateData(TRUE))
        return;
    m_nLoad = SpinWithin(std::clamp(m_nLoad, 0, 100), ((NMUPDOWN*)pNMHDR)->iDelta, 0, 100);
    UpdateData(FALSE);
    *pResult = 0;
}

// ---------------------------------------------------------------------------------------------------------
// CPageNetLaserMore

IMPLEMENT_DYNCREATE(CPageNetLaserMore, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageNetLaserMore, CPageUnitSet)
ON_BN_CLICKED(IDC_NET_SWEEP_DELETE, &CPageNetLaserMore::OnDelete)
ON_BN_CLICKED(IDC_NET_SWEEP_CHANGE, &CPageNetLaserMore::OnChange)
ON_NOTIFY(NM_CLICK, IDC_NET_SWEEP_LIST, &CPageNetLaserMore::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_NET_SWEEP_LIST, &CPageNetLaserMore::OnListClick)
END_MESSAGE_MAP()

CPageNetLaserMore::CPageNetLaserMore() : CPageUnitSet(IDD_NET_LASER_MORE) {
    sharedui::RegisterConfigPageResources();
}

void CPageNetLaserMore::SetInitData(tagNETSWEEPACCPARA& table, short pwm) {
    // The clearing is done in the caller's table before the copy, so the caller sees it as well.
    // GetLastData repeats it on the page's table, which may have been edited since.
    ClearNetSweepEmpty(table);
    m_table = table;
    m_nPwm = pwm;
}

void CPageNetLaserMore::GetLastData(tagNETSWEEPACCPARA& table, short& pwm) {
    ClearNetSweepEmpty(m_table);
    table = m_table;
    pwm = (short)m_nPwm;
}

void CPageNetLaserMore::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, 1120, m_editYSpeed);
    DDX_Control(pDX, 1118, m_editScanSpeed);
    DDX_Control(pDX, 29023, m_editBacklash);
    DDX_Control(pDX, 29024, m_editDistance);
    DDX_Control(pDX, IDC_NET_SWEEP_LIST, m_list);
    // Plain numbers (no unit conversion) for signed 16-bit fields: whole values, and hundredths for the
    // backlash and the laser times.
    const FieldRule whole{INT16_MIN, INT16_MAX, 0, 0};
    // No resolution is given, so the limits are in shown values: -327.68 to 327.67. Multiplied by
    // 100 in OnChange, they just fit the signed 16-bit fields.
    const FieldRule hundredths{INT16_MIN / 100.0, INT16_MAX / 100.0, 0, 0};
    ExchangeField(pDX, 29024, m_fDistance, whole);
    ExchangeField(pDX, 1123, m_fLaserOff, hundredths);
    ExchangeField(pDX, 1122, m_fLaserOn, hundredths);
    ExchangeField(pDX, IDC_NET_PWM, m_nPwm, INT16_MIN, INT16_MAX);
    ExchangeField(pDX, 29023, m_fBacklash, hundredths);
    ExchangeField(pDX, 1118, m_fScanSpeed, whole);
    ExchangeField(pDX, 1120, m_fYSpeed, whole);
}

BOOL CPageNetLaserMore::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    // The headings stand in the column order that FillList writes: speed, distance, Y speed,
    // backlash, laser on, laser off. The columns must exist before the rows are filled.
    static constexpr UINT kHeads[6] = {40104, 40129, 40110, 40108, 40106, 40107};
    BuildSweepListColumns(m_list, kHeads, 6, 3);
    FillList();
    return TRUE;
}

void CPageNetLaserMore::FillList() {
    m_list.DeleteAllItems();
    for (int i = 0; i < NET_SWEEP_LEVELS; ++i) {
        if (!NetSweepEntryUsed(m_table, i))
            continue;
        CString text;
        text.Format("%d", m_table.nSpeed[i]);
        const int item = m_list.InsertItem(m_list.GetItemCount(), text);
        m_list.SetItemState(item, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
        // Unused entries get no row, so row and entry numbers can differ. If entry 0 is unused and
        // entry 1 is used, row 0 carries 1 here, and SelectedEntry reads it back.
        m_list.SetItemData(item, (DWORD_PTR)i);
        text.Format("%d", m_table.nDistance[i]);
        m_list.SetItemText(item, 1, text);
        text.Format("%d", m_table.nYSpeed[i]);
        m_list.SetItemText(item, 2, text);
        text.Format("%.2f", m_table.nBacklash[i] * 0.01);
        m_list.SetItemText(item, 3, text);
        text.Format("%.2f", m_table.nLaserOn[i] * 0.01);
        m_list.SetItemText(item, 4, text);
        text.Format("%.2f", m_table.nLaserOff[i] * 0.01);
        m_list.SetItemText(item, 5, text);
    }
}

// Returns the table index of the first selected row. The result is -1 before the list window
// exists, without a selection, or when the stored index is outside the table, so callers test for
// a negative value before indexing.
int CPageNetLaserMore::SelectedEntry() {
    if (!m_list.GetSafeHwnd())
        return -1;
    const int item = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return -1;
    const int r = (int)m_list.GetItemData(item);
    return r >= 0 && r < NET_SWEEP_LEVELS ? r : -1;
}

void CPageNetLaserMore::OnListClick(NMHDR*, LRESULT* pResult) {
    const int r = SelectedEntry();
    if (r >= 0) {
        // Stored hundredths are turned back into shown values, so 1234 appears as 12.34. A click
        // that selects no row leaves the edits as they are.
        m_fDistance = m_table.nDistance[r];
        m_fLaserOff = m_table.nLaserOff[r] * 0.01f;
        m_fLaserOn = m_table.nLaserOn[r] * 0.01f;
        m_fBacklash = m_table.nBacklash[r] * 0.01f;
        m_fScanSpeed = m_table.nSpeed[r];
        m_fYSpeed = m_table.nYSpeed[r];
        UpdateData(FALSE);
    }
    *pResult = 0;
}

void CPageNetLaserMore::OnDelete() {
    if (!UpdateData(TRUE))
        return;
    const int r = SelectedEntry();
    if (r < 0)
        return;
    RemoveNetSweepEntry(m_table, r);
    // The rows carry table indices, so the list is rebuilt after the table changes.
    FillList();
}

void CPageNetLaserMore::OnChange() {
    if (!UpdateData(TRUE))
        return; // a refused value changes no entry: the table stays as it was
    // With a row selected this replaces the entry: the old one goes before the new one is stored.
    // FillList then rebuilds the rows without a selection, so the next change passes -1 here
    // unless a row is clicked first.
    RemoveNetSweepEntry(m_table, SelectedEntry());
    // The values are matched by position, and backlash comes before Y speed here, unlike in the
    // list columns. Backlash and laser times are stored in hundredths: 12.34 becomes 1234.
    const NetSweepEntry entry{(int16_t)WholeWithin<int>(m_fScanSpeed, WHOLE_TRUNCATE, 0),
                              (int16_t)WholeWithin<int>(m_fDistance, WHOLE_TRUNCATE, 0),
                              (int16_t)TruncateScaled(m_fBacklash, 100),
                              (int16_t)WholeWithin<int>(m_fYSpeed, WHOLE_TRUNCATE, 0),
                              (int16_t)TruncateScaled(m_fLaserOn, 100),
                              (int16_t)TruncateScaled(m_fLaserOff, 100)};
    StoreNetSweepEntry(m_table, entry);
    FillList();
}
