// The edge-extend path: the bevel surfaces of routemath's bevel calculation, developed edge after edge.
// Each surface lies on its contour edge AB; a bevel point q develops to (X + |F - A|, d x 1.414), F the
// foot of q on the segment AB and d its distance, X the contour length before the edge, so the profile
// rises from (X, 0) to the bevel's slanted width and falls back to (X + |AB|, 0) at the edge's end.
#include "edgeextendpath.h"

#include "bevelrings.h"
#include "pointdist.h"

#include <cmath>

namespace {

// Indices into the colour set's crColor; Draw picks one per ring, by whether it closes and, if so,
// which way it runs.
constexpr int COLOR_OPEN_RING = 5;
constexpr int COLOR_FORWARD_RING = 2;
constexpr int COLOR_BACKWARD_RING = 3;

} // namespace

CEdgeExtendPath::CEdgeExtendPath() = default;
CEdgeExtendPath::CEdgeExtendPath(int srcEleId, int priority) : CBasePath(srcEleId, priority) {}
CEdgeExtendPath::~CEdgeExtendPath() = default;

// The points are one flat list from which each surface takes the next nPointNum, with c at the
// current surface's first. An edge from (0, 0) to (10, 0) with one bevel point (4, 3) appends (0,
// 0), (4, 4.24), (10, 0), and the next edge starts at x = 10. Points are appended to profile
// without emptying it.
void CEdgeExtendPath::DevelopSurfaces(const CSurfaceParaArray& surfaces, const C3DDPointArray& points,
                                      CDPointArray& profile) {
    double x = 0;
    INT_PTR c = 0;
    for (INT_PTR s = 0; s < surfaces.GetSize(); s++) {
        const tagSURFACEPARA& sf = surfaces[s];
        // A negative count is taken as 0, so that c never runs backwards.
        const INT_PTR n = sf.nPointNum > 0 ? sf.nPointNum : 0;
        const C3DDPoint p1 = sf.pt[0], p2 = sf.pt[1];
        // An edge without length has no direction to develop along, but its points must still be
        // skipped, or every later surface would read its neighbour's.
        if (p1 == p2) {
            c += n;
            continue;
        }
        const CDPoint a(p1.x, p1.y), b(p2.x, p2.y);
        profile.Add(CDPoint(x, 0));
        // The second bound stops the loop when the counts add up to more points than the list
        // holds.
        for (INT_PTR k = c; k < c + n && k < points.GetSize(); k++) {
            CDPoint foot;
            const double d = GetDistPtToDefineLine(CDPoint(points[k].x, points[k].y), a, b, foot);
            // The hypot has no sign, so this relies on the foot never lying before A.
            profile.Add(CDPoint(x + std::hypot(foot.x - a.x, foot.y - a.y), d * EDGE_EXTEND_SLANT));
        }
        c += n;
        x += std::hypot(b.x - a.x, b.y - a.y);
        profile.Add(CDPoint(x, 0));
    }
}

void CEdgeExtendPath::Calc(int, CRingArray& rings) {
    CRingArray working;
    GetBevelWorkRings(working, rings);
    CCalc3DPath calc;
    // Dividing by the slant cancels the multiplication in DevelopSurfaces: a width of 14.14 goes
    // in as 10, and a point 10 from its edge is drawn 14.14 high. The sign of the width is
    // dropped.
    calc.SetGraveParas(nullptr, 45.0, std::fabs(m_dBevelWidth) / EDGE_EXTEND_SLANT, 0.0, 0.0);
    calc.AddNewRing(working);
    CSurfaceParaArray surfaces;
    C3DDPointArray points;
    calc.PrepareData(surfaces, points);

    CDPointArray profile;
    DevelopSurfaces(surfaces, points, profile);
    m_ResultRings.RemoveAll();
    // Each developed edge adds at least its two end points, so a shorter profile means that no
    // edge had length, and the result stays empty.
    if (profile.GetSize() >= 2)
        m_ResultRings.AddNewRing(profile);
}

void CEdgeExtendPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
                           int showOrder) {
    if (dc && output) {
        const tagCOLORSET* set = colors.GetColorSetPtr();
        CPen open(PS_SOLID, 1, set->crColor[COLOR_OPEN_RING]);
        CPen forward(PS_SOLID, 1, set->crColor[COLOR_FORWARD_RING]);
        CPen backward(PS_SOLID, 1, set->crColor[COLOR_BACKWARD_RING]);
        CPen* oldPen = dc->SelectObject(&open);
        const int oldRop = dc->SetROP2(R2_COPYPEN);
        const int oldBk = dc->SetBkMode(TRANSPARENT);
        for (int r = 0; r < m_ResultRings.GetRingNumbers(); r++) {
            const int n = m_ResultRings.GetRingFigureNumber(r);
            if (n <= 0)
                continue;
            CFigureArray figs;
            m_ResultRings.GetRing(figs, r);
            const bool isOpen = !(CDPoint(figs[0].pt[0]) == CDPoint(figs[n - 1].pt[3]));
            // DrawRing takes a ring array, so each ring is wrapped in its own to get its own pen.
            CRingArray one;
            one.AddNewRing(figs);
            dc->SelectObject(isOpen ? &open : figs.GetAdvDirection() ? &forward : &backward);
            output->DrawRing(dc, view, one);
            output->DrawArrowOut(dc);
        }
        // The old pen goes back before the local pens are destroyed, as GDI must not delete a pen
        // still selected.
        dc->SelectObject(oldPen);
        dc->SetROP2(oldRop);
        dc->SetBkMode(oldBk);
    }
    CBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

// Writes nothing and leaves the position and tables as they were.
int CEdgeExtendPath::OutputUSB(CFile&, C3DDPoint&, tagDEVICEPARA, tagSPEEDPARA, CDWordArray&, CWordArray&, char*,
                               int&, CDRect&) {
    return 1;
}
int CEdgeExtendPath::NetOutput(CFile&, C3DDPoint&, tagNETDEVICEPARA, tagNETSPEEDPARA, CDWordArray&, CWordArray&,
                               char*, int&, CDRect&) {
    return 1;
}
int CEdgeExtendPath::OutputFile(CFile&, int) { return 1; }
// The extent is that of the developed profile, which starts at x = 0 wherever the contour lies;
// being flat, it has no depth.
CDRect CEdgeExtendPath::GetOutRange(double& zMin, double& zMax) {
    zMin = zMax = 0;
    return m_ResultRings.GetExtentRect();
}
CDRect CEdgeExtendPath::GetMoveRange(float) { return m_ResultRings.GetExtentRect(); }
int CEdgeExtendPath::GetDesignPathType() { return DESIGN_PATH_EDGE_EXTEND; }
CString CEdgeExtendPath::GetPathName() { return CString("A"); }
int CEdgeExtendPath::SaveDesignToFile(CFile&, int) { return 1; }
int CEdgeExtendPath::ReadDesignToFile(CFile&, int) { return 1; }
int CEdgeExtendPath::EditPara(CString&, CPathManager*) { return 1; }
CBasePath* CEdgeExtendPath::CreateNew() { return nullptr; }
BOOL CEdgeExtendPath::CopyDataToDst(CBasePath*) { return TRUE; }
// WriteEle and ReadEle must change together: data written by one and not read by the other would
// shift everything after it in the archive.
void CEdgeExtendPath::WriteEle(CArchive&) {}
void CEdgeExtendPath::ReadEle(CPathManager*, CArchive&, int, int) {}
void CEdgeExtendPath::MoveEle(double, double) {}
void CEdgeExtendPath::CopyDataFromSrc(CRingArray&, CFigureArray&, CFigureArray&) {}
