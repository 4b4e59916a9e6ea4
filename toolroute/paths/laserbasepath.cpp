// CLaserBasePath: mode record, sweep tables and power curve of the laser kinds.
#include "laserbasepath.h"

#include "decimalword.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

void SetDefaultPowerCurve(tagLASERPOWERCURVE& curve) {
    for (int i = 0; i < LASER_CURVE_POINTS; i++) {
        curve.nLevel[i] = 16 * i + 15;
        curve.fPercent[i] = float((i + 1) * 100.0 / LASER_CURVE_POINTS);
    }
}

CLaserBasePath::CLaserBasePath() {
    SetDefaultPowerCurve(m_PowerCurve);
}

CLaserBasePath::CLaserBasePath(int srcEleId, int priority) : CBasePath(srcEleId, priority) {
    SetDefaultPowerCurve(m_PowerCurve);
}

CLaserBasePath::~CLaserBasePath() = default;

float CLaserBasePath::GetMinPower() const {
    return std::bit_cast<float>(m_nLaserPara3);
}

void CLaserBasePath::SetMinPower(float percent) {
    m_nLaserPara3 = std::bit_cast<int32_t>(percent);
}

float CLaserBasePath::GetLaserExtraLength() const {
    return std::bit_cast<float>(m_nLaserPara4);
}

void CLaserBasePath::SetLaserExtraLength(float mm) {
    m_nLaserPara4 = std::bit_cast<int32_t>(mm);
}

int CLaserBasePath::GetMaxPowerOut() {
    // The output limits the path's maximum power to 100 percent; the job's survey, which asks first,
    // sees the same, so that every output of the path reports the same power.
    return std::min(m_nMaxPower, 100) * 255 / 100;
}

double CLaserBasePath::GetMaxSpeed(int& unit) {
    unit = IsSweepPath() ? 2 : 1;
    return DecimalValue(m_fSpeed); // the float field's decimal, carried as a double
}

void CLaserBasePath::UpdateModeInfoGroup(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes) {
    if (IsModeLost())
        return;
    const int count = (int)modes.GetSize();
    auto same = [&](int i) { return std::memcmp(&modes[i], &m_ModeInfo, sizeof(tagLASERMODEINFO)) == 0; };
    if (m_nModeGroup >= 0 && m_nModeGroup < count && same(m_nModeGroup))
        return;
    for (int i = 0; i < count; i++) {
        if (same(i)) {
            m_nModeGroup = i;
            return;
        }
    }
    modes.Add(m_ModeInfo);
    m_nModeGroup = count;
}

int CLaserBasePath::IsSweepPath() {
    return 1;
}

CString CLaserBasePath::MissingOutput() {
    return CString();
}

CString CLaserBasePath::FieldsMissing() const {
    return std::isfinite(m_fSpeed) ? CString() : CString("its speed is no number the head can move at");
}

void CLaserBasePath::SetSweepAcctable(CDWordArray& pulses, CWordArray& counts) {
    m_SweepPulses.Copy(pulses);
    m_SweepCounts.Copy(counts);
}

void CLaserBasePath::SetModeInfoDetail(tagLASERMODEINFO& mode) {
    m_ModeInfo = mode;
}
