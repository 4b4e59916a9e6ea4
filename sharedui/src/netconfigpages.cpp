// The three configuration pages of a network controller's settings.
#include "netconfigpages.h"
#include "configpageresources.h"
#include "dlglmtset.h"
#include "netsweeptable.h"
#include "speedgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Whole part of v + 0.5, within the 16- or 32-bit field it goes to.
int32_t RoundedWhole(double v) {
    return (int32_t)std::floor(v + 0.5);
}

// A shown value times a scale, truncated towards zero as the record keeps it. A typed 1.234 is the float
// 1.2339999..., so the product is nudged by a millionth of the scale first: 1.234 keeps 1234 thousandths.
int32_t TruncateScaled(double value, double scale) {
    const double v = value * scale;
    return (int32_t)(v + (v < 0 ? -1e-6 : 1e-6) * scale);
}

void CopyName(char (&field)[16], const CString& text) {
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, (const char*)text, std::min<size_t>(text.GetLength(), sizeof(field) - 1));
}

} // namespace

double NetStepLength(const tagNETDEVICEPARA& device) {
    if (device.axis[0].wPulses == 0)
        return 0;
    return (double)device.axis[0].nLead / device.axis[0].wPulses * 0.0001;
}

void NetCreatePeriodTable(tagNETSPEEDPARA& speed, double step, std::vector<uint32_t>& periods,
                          std::vector<uint16_t>& counts) {
    periods.clear();
    counts.clear();
    speed.nRampShare = (int16_t)std::clamp<int>(speed.nRampShare, 1, 100);
    const double vMin = speed.nStartSpeed, vMax = speed.nTopSpeed;
    const int accLine = speed.nAcc;
    const double a0 = accLine, c0 = speed.nCornerAcc;
    if (vMin <= 0 || accLine <= 0 || !(step > 0) || vMax <= vMin)
        return;
    const double span = (vMax - vMin) * speed.nRampShare * 0.005;

    uint32_t current = 0;
    uint32_t count = 0;
    auto flush = [&]() {
        if (current > 0 && count > 0) {
            periods.push_back(current);
            counts.push_back((uint16_t)count);
        }
    };
    double t = 0;
    // One pulse at speed v; false once v cannot make a pulse (it is not positive).
    auto takeStep = [&](double v) {
        if (!(v > 0))
            return false;
        t = step / v;
        const uint32_t period = (uint32_t)(t * 1000000);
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
    for (long n = 0; v < vMin + span && n < NET_PERIOD_TABLE_MAX_STEPS; ++n) {
        takeStep(v);
        v += a0 * t;
    }
    for (long n = 0; n < NET_PERIOD_TABLE_MAX_STEPS; ++n) {
        v += a0 * t;
        if (v >= vMax - span) {
            v = vMax - span;
            break;
        }
        takeStep(v);
    }
    double a = c0;
    for (long n = 0; n < NET_PERIOD_TABLE_MAX_STEPS; ++n) {
        v += a * t;
        const bool capped = v >= vMax;
        if (capped)
            v = vMax;
        if (!takeStep(v) || capped)
            break;
        a = a0 - (v - (vMax - span)) * a0 / span;
        if (a < accLine / 64)
            break;
    }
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
    device = m_device;
    CopyName(device.szManufacturer, m_strManufacturer);
    CopyName(device.szMachineName, m_strMachine);
    device.wRotaryGear = (uint16_t)RoundedWhole(m_fGear * 100.0);
    device.nRotaryValue = TruncateScaled(m_fRotary, 1000.0);
    device.axis[0].nLead = RoundedWhole(m_fXLead * 10000.0);
    device.axis[1].nLead = RoundedWhole(m_fYLead * 10000.0);
    device.axis[2].nLead = RoundedWhole(m_fZLead * 10000.0);
    device.axis[0].wTravel = (uint16_t)(int)m_fXTravel;
    device.axis[1].wTravel = (uint16_t)(int)m_fYTravel;
    device.axis[2].wTravel = (uint16_t)(int)m_fZTravel;
    device.axis[0].wPulses = (uint16_t)m_nXPulses;
    device.axis[1].wPulses = (uint16_t)m_nYPulses;
    device.axis[2].wPulses = (uint16_t)m_nZPulses;
    device.wRotaryPulses = (uint16_t)m_nRPulses;
    device.wSettings[0] = (uint16_t)m_nSet1403;
    device.wSettings[1] = (uint16_t)m_nSet1404;
    device.wSettings[2] = (uint16_t)m_nSet1405;
    device.wSettings[3] = (uint16_t)m_nSet1406;
}

void CPageNetDevBaseAttr::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    static constexpr int kEditIds[6] = {1098, 1096, 1095, 1093, 1092, 1090};
    for (int i = 0; i < 6; ++i)
        DDX_Control(pDX, kEditIds[i], m_edit[i]);
    DDX_Text(pDX, 1100, m_fGear);
    DDX_Text(pDX, 1099, m_nRPulses);
    DDX_TextMetric(pDX, 1090, m_fXLead);
    DDX_Text(pDX, 1091, m_nXPulses);
    DDX_TextMetric(pDX, 1093, m_fYLead);
    DDX_TextMetric(pDX, 1092, m_fXTravel);
    DDX_TextMetric(pDX, 1095, m_fYTravel);
    DDX_Text(pDX, 1094, m_nYPulses);
    DDX_TextMetric(pDX, 1096, m_fZLead);
    DDX_TextMetric(pDX, 1098, m_fZTravel);
    DDX_Text(pDX, 1097, m_nZPulses);
    DDX_Text(pDX, 1113, m_strManufacturer);
    DDX_Text(pDX, 1114, m_strMachine);
    DDX_Text(pDX, 1104, m_fRotary);
    DDX_Text(pDX, 1406, m_nSet1406);
    DDX_Text(pDX, 1403, m_nSet1403);
    DDX_Text(pDX, 1404, m_nSet1404);
    DDX_Text(pDX, 1405, m_nSet1405);
}

BOOL CPageNetDevBaseAttr::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    for (CEditMetric& edit : m_edit)
        edit.CreateSpin();
    return TRUE;
}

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

int CPageNetCutSpeedParaSet::GetLastData(tagNETSPEEDPARA& speed) {
    m_nLoad = std::clamp(m_nLoad, 0, 100);
    WriteFields(speed);
    return 1;
}

tagNETSPEEDPARA CPageNetCutSpeedParaSet::CurrentRecord() const {
    tagNETSPEEDPARA speed = m_speed;
    WriteFields(speed);
    speed.nRampShare = (int16_t)std::clamp(m_nLoad, 0, 100);
    return speed;
}

void CPageNetCutSpeedParaSet::WriteFields(tagNETSPEEDPARA& speed) const {
    speed.nTopSpeed = (int16_t)(int)m_fMaxSpeed;
    speed.nStartSpeed = (int16_t)(int)m_fMinSpeed;
    speed.nAcc = (int16_t)m_nLineAcc;
    speed.nCornerAcc = (int16_t)m_nCurveAcc;
    speed.nRampShare = (int16_t)m_nLoad;
    speed.nRefRadius = (int16_t)(int)m_fRefRadius;
    speed.nRefSpeed = (int16_t)(int)m_fRefSpeed;
    speed.nZSpeed = (int16_t)(int)m_fZSpeed;
    speed.nZAcc = (int16_t)m_nZAcc;
    speed.nComplexAcc = (int16_t)m_nComplexAcc;
    speed.nSweepRampLen = (int16_t)m_nStable;
}

void CPageNetCutSpeedParaSet::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, 1084, m_editZSpeed);
    DDX_Control(pDX, 1086, m_editRefSpeed);
    DDX_Control(pDX, 1085, m_editRefRadius);
    DDX_Control(pDX, 1078, m_editMinSpeed);
    DDX_Control(pDX, 1079, m_editMaxSpeed);
    DDX_CBIndex(pDX, IDC_NET_CURVE_TYPE, m_nCurveType);
    DDX_Text(pDX, 1081, m_nCurveAcc);
    DDX_Text(pDX, 1080, m_nLineAcc);
    DDX_Text(pDX, 1082, m_nLoad);
    DDX_TextSpeed(pDX, 1079, m_fMaxSpeed);
    DDX_TextSpeed(pDX, 1078, m_fMinSpeed);
    DDX_TextMetric(pDX, 1085, m_fRefRadius);
    DDX_TextSpeed(pDX, 1086, m_fRefSpeed);
    DDX_TextSpeed(pDX, 1084, m_fZSpeed);
    DDX_Text(pDX, 1087, m_nZAcc);
    DDX_Text(pDX, 1089, m_nComplexAcc);
    DDX_Text(pDX, 1382, m_nStable);
}

BOOL CPageNetCutSpeedParaSet::OnInitDialog() {
    FillCurveTypeList(*this, IDC_NET_CURVE_TYPE);
    CPageUnitSet::OnInitDialog();
    for (CUnitEdit* edit :
         {(CUnitEdit*)&m_editZSpeed, (CUnitEdit*)&m_editRefSpeed, (CUnitEdit*)&m_editRefRadius,
          (CUnitEdit*)&m_editMinSpeed, (CUnitEdit*)&m_editMaxSpeed})
        edit->CreateSpin();
    return TRUE;
}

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
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    DrawGraph(*dc, lpDrawItemStruct->rcItem);
}

void CPageNetCutSpeedParaSet::DrawGraph(CDC& dc, CRect rect) {
    static const char* const kAxes[3][2] = {{"V", "A"}, {"T", "V"}, {"T", "A"}};
    const int type = std::clamp(m_nCurveType, 0, 2);
    rect = DrawSpeedGraphFrame(dc, rect, kAxes[type][0], kAxes[type][1]);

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
    UpdateData(TRUE);
    m_nLoad = std::clamp(m_nLoad - ((NMUPDOWN*)pNMHDR)->iDelta, 0, 100);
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
    DDX_Text(pDX, 29024, m_fDistance);
    DDX_Text(pDX, 1123, m_fLaserOff);
    DDX_Text(pDX, 1122, m_fLaserOn);
    DDX_Text(pDX, IDC_NET_PWM, m_nPwm);
    DDX_Text(pDX, 29023, m_fBacklash);
    DDX_Text(pDX, 1118, m_fScanSpeed);
    DDX_Text(pDX, 1120, m_fYSpeed);
}

BOOL CPageNetLaserMore::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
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
    UpdateData(TRUE);
    const int r = SelectedEntry();
    if (r < 0)
        return;
    RemoveNetSweepEntry(m_table, r);
    FillList();
}

void CPageNetLaserMore::OnChange() {
    UpdateData(TRUE);
    RemoveNetSweepEntry(m_table, SelectedEntry());
    const NetSweepEntry entry{(int16_t)(int)m_fScanSpeed,
                              (int16_t)(int)m_fDistance,
                              (int16_t)TruncateScaled(m_fBacklash, 100),
                              (int16_t)(int)m_fYSpeed,
                              (int16_t)TruncateScaled(m_fLaserOn, 100),
                              (int16_t)TruncateScaled(m_fLaserOff, 100)};
    StoreNetSweepEntry(m_table, entry);
    FillList();
}
