// CMachineBasePath: tool and depth fields of the router kinds, region numbering of their rings and the
// text output of one polyline (see machinebasepath.h for the passes and the line forms).
#include "machinebasepath.h"

#include "ringnest.h"

#include <vector>

namespace {

constexpr double kDepthEps = GEOM_EPS;

// Templates formatted first with the number of decimal places (three times), then with the point.
constexpr const char* kGcodeRapid = "G00X%%.%dfY%%.%dfZ%%.%df\r\n";
constexpr const char* kGcodeCut = "G01X%%.%dfY%%.%dfZ%%.%df\r\n";

int PlotterUnits(double mm, int unitsPerInch) {
    return (int)(unitsPerInch * mm / MM_PER_INCH + 0.5);
}

} // namespace

CMachineBasePath::CMachineBasePath() = default;

CMachineBasePath::CMachineBasePath(int srcEleId, int priority) : CBasePath(srcEleId, priority) {}

CMachineBasePath::~CMachineBasePath() = default;

double CMachineBasePath::GetMaxSpeed(int& unit) {
    unit = GetDesignPathType() == DESIGN_PATH_MACHINE_SWEEP ? 2 : 1;
    return m_fFeedSpeed;
}

int CMachineBasePath::CalcSrcRegionID(CRingArray& rings, CWordArray& regionIds, CWordArray& inOut) {
    const int n = rings.GetRingNumbers();
    std::vector<int> parents(std::max(n, 1), -1);
    GetPropInOut(rings, inOut, parents.data());
    CRingArray copy;
    copy.Add(rings);
    rings.RemoveAll();
    regionIds.RemoveAll();
    SortRingIntoOut(rings, copy, regionIds, 1, inOut, parents.data());
    int largest = 1;
    for (INT_PTR i = 0; i < regionIds.GetSize(); i++)
        largest = std::max(largest, (int)regionIds[i]);
    return largest;
}

CString CMachineBasePath::FormatTextLine(const C3DDPoint& point, int cutting) const {
    double x = point.x, y = point.y, z = point.z;
    if (m_TextCfg.nZReverse == 1)
        z = -z;
    CString line;
    switch (m_TextCfg.nType) {
    case TEXTFILE_GCODE: {
        if (m_TextCfg.nInch == 1)
            x /= MM_PER_INCH, y /= MM_PER_INCH, z /= MM_PER_INCH;
        const int places = m_TextCfg.nDecimals;
        CString form;
        form.Format(cutting ? kGcodeCut : kGcodeRapid, places, places, places);
        line.Format(form, x, y, z);
        break;
    }
    case TEXTFILE_HPGL_3D: {
        const int u = m_TextCfg.nHPGLUnits;
        line.Format(cutting ? "PD%d,%d,%d;\r\n" : "PU%d,%d,%d;\r\n", PlotterUnits(x, u), PlotterUnits(y, u),
                    PlotterUnits(z, u));
        break;
    }
    case TEXTFILE_HPGL_2D: {
        const int u = m_TextCfg.nHPGLUnits;
        line.Format(cutting ? "PD%d,%d;\r\n" : "PU%d,%d;\r\n", PlotterUnits(x, u), PlotterUnits(y, u));
        break;
    }
    default:
        break;
    }
    return line;
}

void CMachineBasePath::MachineOutputText(CFile& file, C3DDPoint& pos, CArray<C3DDPoint, C3DDPoint&>& points,
                                         int retract) {
    const INT_PTR n = points.GetSize();
    if (n == 0)
        return;
    auto write = [&](const C3DDPoint& p, int cutting) {
        const CString line = FormatTextLine(p, cutting);
        if (!line.IsEmpty())
            file.Write((LPCSTR)line, (UINT)line.GetLength());
    };
    const double total = m_fTotalDepth, step = m_fLayerDepth, lift = -m_dSafeHeight;
    // A depth per pass of 0 or less would never reach the total: such a path is cut in one pass.
    const bool layered = m_bLayered && step > 0;
    double depth;
    if (layered) {
        depth = step > total ? total : step;
    } else {
        depth = total;
        if (!m_bLayered)
            m_fLayerDepth = m_fTotalDepth;
    }
    const C3DDPoint& first = points[0];
    const C3DDPoint& last = points[n - 1];
    write(C3DDPoint(first.x, first.y, lift), 0);
    for (;;) {
        for (INT_PTR i = 0; i < n; i++) {
            const C3DDPoint& p = points[i];
            write(C3DDPoint(p.x, p.y, depth < p.z ? depth : p.z), 1);
        }
        if (!layered || depth > total - kDepthEps)
            break;
        depth += step;
        if (depth > total - kDepthEps)
            depth = total;
        if (retract) {
            write(C3DDPoint(last.x, last.y, lift), 0);
            write(C3DDPoint(first.x, first.y, lift), 0);
        }
    }
    pos = C3DDPoint(last.x, last.y, lift);
    write(pos, 0);
}

void CMachineBasePath::MachineOutputDat(CFile&, C3DDPoint&, CArray<C3DDPoint, C3DDPoint&>&, int) {}
