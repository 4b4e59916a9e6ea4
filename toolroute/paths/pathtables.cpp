// The document's laser mode and layer tables with their archives, the tools and layers the paths use,
// the layer list parser, the power table and the clamps of the power curve dialog.
//
// A laser path names its mode by its place in the mode table; its own copy of the record is what it cuts
// with. Across a store the two must agree: before the paths are written every group is brought onto an
// entry equal to the path's record (KeepModeGroups), after the table is read every path takes its record
// from its group's entry (RestoreLaserModes), and a group that names no entry marks the mode lost.
//
// Power table: the curve runs from (0, 0) through its points (x ascending, power in percent). Table
// index i stands for x = i a / 255, a the last point's x; each sloped segment fills the indices from
// the one nearest its start up to the first beyond its end, interpolating and truncating; a vertical
// step (two points at one x) puts the later power at that x's index. The table is then made
// non-decreasing and scaled to 0..255.
#include "laserbasepath.h"
#include "machinebasepath.h"
#include "pathmanager.h"
#include "pathtables.h"

#include "toolparafile.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Reads count records of a table archive; stored records shorter than the record leave the rest zero.
template <typename T> void ReadTable(CArchive& ar, CArray<T, T&>& table, UINT storedBytes) {
    table.RemoveAll();
    int count = 0;
    ar >> count;
    if (count <= 0)
        return;
    ar.CheckBytesLeft(ULONGLONG(count) * storedBytes);
    table.SetSize(count, PATH_TABLE_GROW);
    for (int i = 0; i < count; i++) {
        T record{};
        if (ar.Read(&record, storedBytes) != storedBytes)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        table[i] = record;
    }
}

template <typename T> void WriteTable(CArchive& ar, CArray<T, T&>& table) {
    ar << (int)table.GetSize();
    for (INT_PTR i = 0; i < table.GetSize(); i++)
        ar.Write(&table[i], sizeof(T));
}

template <typename T> int CopyTable(CArray<T, T&>& to, CArray<T, T&>& from) {
    to.SetSize(0, PATH_TABLE_GROW);
    to.Copy(from);
    return (int)to.GetSize();
}

// A percentage of the curve as a table entry; stored curves outside 0..100 are held at its ends.
BYTE Percent(double v) {
    return (BYTE)WholeWithin<int>(v, WHOLE_TRUNCATE, 0, 100, 0);
}

} // namespace

// ---- Mode and layer tables ----

int CPathManager::GetLaserModeInfo(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& out) {
    if (m_ModeTable.GetSize() == 0)
        return 0;
    return CopyTable(out, m_ModeTable);
}

int CPathManager::SetLaserModeInfo(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& in) {
    return CopyTable(m_ModeTable, in);
}

int CPathManager::GetLaserModeInfo(tagLASERMODEINFO& out, int index) {
    if (index < 0 || index >= m_ModeTable.GetSize())
        return -1;
    out = m_ModeTable[index];
    return index;
}

int CPathManager::GetLayerInfo(CArray<tagLAYERINFO, tagLAYERINFO&>& out) {
    return CopyTable(out, m_LayerTable);
}

int CPathManager::SetLayerInfo(CArray<tagLAYERINFO, tagLAYERINFO&>& in) {
    return CopyTable(m_LayerTable, in);
}

void CPathManager::WriteLaserModeInfo(CArchive& ar) {
    WriteTable(ar, m_ModeTable);
}

void CPathManager::ReadLaserModeInfo(CArchive& ar, int docVersion) {
    ReadTable(ar, m_ModeTable,
              docVersion <= PATH_DOC_VERSION_OLD_MODES ? LASERMODEINFO_OLD_SIZE : LASERMODEINFO_SIZE);
}

void CPathManager::WriteLayerInfo(CArchive& ar) {
    WriteTable(ar, m_LayerTable);
}

void CPathManager::ReadLayerInfo(CArchive& ar) {
    ReadTable(ar, m_LayerTable, sizeof(tagLAYERINFO));
}

void CPathManager::KeepModeGroups() {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        if (CLaserBasePath* laser = AsLaserPath(m_PathList[i]))
            laser->UpdateModeInfoGroup(m_ModeTable);
}

int CPathManager::RestoreLaserModes() {
    int lost = 0;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        CLaserBasePath* laser = AsLaserPath(m_PathList[i]);
        if (!laser)
            continue;
        tagLASERMODEINFO mode{};
        if (GetLaserModeInfo(mode, laser->GetModeGroup()) < 0) {
            laser->SetModeGroupIndex(LASER_MODE_GROUP_LOST);
            ++lost;
        }
        laser->SetModeInfoDetail(mode);
    }
    return lost;
}

int CPathManager::GetAllToolParas(CArray<tagTOOLPARA, tagTOOLPARA&>& tools) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        if (m_PathList[i]->IsMachinePath() != 1)
            continue;
        auto* machine = dynamic_cast<CMachineBasePath*>(m_PathList[i]);
        if (machine && IsNewToolPara(tools, machine->GetToolPara()))
            tools.Add(machine->GetToolPara());
    }
    return (int)tools.GetSize();
}

void CPathManager::GetAllLayerInfo(CWordArray& layers) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        const WORD layer = (WORD)m_PathList[i]->GetLayerID();
        bool listed = false;
        for (INT_PTR j = 0; j < layers.GetSize() && !listed; j++)
            listed = layers[j] == layer;
        if (!listed)
            layers.Add(layer);
    }
    std::sort(layers.GetData(), layers.GetData() + layers.GetSize());
}

// ---- Layer lists ----

void GetLayerID(CWordArray& layers, CString text) {
    layers.SetSize(0, 16);
    text += ' ';
    constexpr long long kMaxLayer = 0xFFFF;
    std::vector<WORD> found;
    long long number = 0, rangeStart = 0;
    bool typed = false, range = false;
    for (int i = 0; i < text.GetLength(); i++) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number = std::min(number * 10 + (c - '0'), kMaxLayer + 1);
            typed = true;
        } else if (c == '-') {
            rangeStart = typed ? number : 0;
            number = 0, typed = false, range = true;
        } else if (typed) {
            const long long lo = range ? std::min(rangeStart, number) : number;
            const long long hi = range ? std::max(rangeStart, number) : number;
            for (long long v = std::max(lo, 0LL); v <= std::min(hi, kMaxLayer); v++)
                found.push_back((WORD)v);
            number = 0, typed = false, range = false;
        }
    }
    // The same list as an exchange sort that drops repeats, without its quadratic time on long ranges.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (WORD v : found)
        layers.Add(v);
}

// ---- Power table ----

int16_t PowerCurveEnd(const tagLASERMODEINFO& mode) {
    const int n = std::clamp((int)mode.nPowerPoints, 0, LASERMODE_POWER_POINTS);
    return n == 0 ? mode.nSpeed : mode.nPowerX[n - 1];
}

void BuildPowerTable(BYTE table[POWER_TABLE_SIZE], const tagLASERMODEINFO& mode) {
    std::memset(table, 0, POWER_TABLE_SIZE);
    const int n = std::clamp((int)mode.nPowerPoints, 0, LASERMODE_POWER_POINTS);
    if (n == 0)
        return;
    const double a = mode.nPowerX[n - 1];
    const bool flat = a <= POWER_CURVE_EPS;
    double x = 0.0, y = 0.0;
    for (int k = 0; k < n; k++) {
        const double xk = mode.nPowerX[k], yk = mode.nPowerY[k];
        if (flat) {
            table[0] = Percent(yk);
        } else if (std::fabs(xk - x) < POWER_CURVE_EPS) {
            // The nearest table entry, a half up, held within the table.
            table[WholeWithin<int>(x * 255.0 / a + 0.5, WHOLE_FLOOR, 0, POWER_TABLE_SIZE - 1, 0)] =
                Percent(yk);
        } else {
            int p = WholeWithin<int>(x * 255.0 / a + 0.5, WHOLE_FLOOR, 0, POWER_TABLE_SIZE - 1, 0);
            for (; p < POWER_TABLE_SIZE; p++) {
                double v = p * a / 255.0;
                if (v < x + POWER_CURVE_EPS)
                    v = x;
                table[p] = Percent(y + (v - x) * (yk - y) / (xk - x));
                if (v > xk - POWER_CURVE_EPS)
                    break;
            }
        }
        x = xk, y = yk;
    }
    for (int i = 1; i < POWER_TABLE_SIZE; i++)
        if (table[i] < table[i - 1])
            table[i] = table[i - 1];
    for (int i = 0; i < POWER_TABLE_SIZE; i++)
        table[i] = (BYTE)(table[i] * 255 / 100);
}

int* LimitIntValue(int& v, int low, int high) {
    if (v <= low)
        v = low;
    if (v >= high)
        v = high;
    return &v;
}

float* LimitFloatValue(float& v, float low, float high) {
    if (!(v > low))
        v = low;
    if (v >= high)
        v = high;
    return &v;
}
