// The base of the router path kinds: the tool record, the depth fields and the text output of one
// polyline as G-code or HPGL.
//
// Text output of a polyline (MachineOutputText), with D the total depth, S the depth per pass, H the safe
// height: a rapid move to the first point at z = -H; then passes over every point as cutting moves at the
// point's z or the pass depth d when that is smaller. Layered, d starts at S (D when S is larger) and
// grows by S, the last pass at D exactly; between passes, with retract, the tool lifts to -H and moves
// back to the first point above the work. A depth per pass of 0 or less cuts one pass at D. Without the
// layered flag one pass at D. A rapid move to -H at the last point ends the polyline.
//
// Lines: G-code "G00X%.nfY%.nfZ%.nf" (rapid) and "G01..." (cutting) with n decimal places, in mm or
// inches; HPGL "PU x,y,z;" and "PD x,y,z;" (or two coordinates) in plotter units rounded half up; each
// line ends with CR LF. The z sign flip comes before any conversion; other dialects write nothing.
#pragma once

#include "basepath.h"
#include "toolpara.h"

class TOOLROUTE_API CMachineBasePath : public CBasePath {
public:
    CMachineBasePath();
    CMachineBasePath(int srcEleId, int priority);
    ~CMachineBasePath() override;

    // The feed speed; unit 2 for the sweep kind, 1 for the others.
    double GetMaxSpeed(int& unit) override;

    // Classifies the rings as inside or outside (levels into inOut), re-sorts them from outer to inner
    // and numbers their regions from 1 into regionIds; returns the largest region number, at least 1.
    int CalcSrcRegionID(CRingArray& rings, CWordArray& regionIds, CWordArray& inOut);
    // Writes one polyline (mm, z positive downwards) at the file's position; pos receives the last point
    // written (lifted). No points: nothing written, pos unchanged.
    void MachineOutputText(CFile& file, C3DDPoint& pos, CArray<C3DDPoint, C3DDPoint&>& points, int retract);
    // Controller data output of a polyline: the router kinds write their data themselves; nothing here.
    void MachineOutputDat(CFile& file, C3DDPoint& pos, CArray<C3DDPoint, C3DDPoint&>& points, int retract);

    tagTOOLPARA& GetToolPara() { return m_ToolPara; }

protected:
    // One text line for a point; empty for a dialect without lines.
    CString FormatTextLine(const C3DDPoint& point, int cutting) const;

    tagTOOLPARA m_ToolPara{};    // the tool
    float m_fTotalDepth = 0;     // mm, positive downwards
    float m_fMachinePara1 = 0;   // kind parameter
    float m_fFeedSpeed = 0;      // mm/s
    int m_bLayered = 0;          // nonzero: cut the depth in passes
    float m_fLayerDepth = 0;     // depth per pass, mm
    int32_t m_nMachinePara2 = 0; // kind field
};
