// The cut set (cutgraphset.h).
#include "cutgraphset.h"

#include "eleset.h"
#include "quarterturn.h"

#include "decimalword.h"

#include <cmath>

namespace {

constexpr double kDegToRad = 0.0174532925;
constexpr double kQuarterTurn = 1.570796325;
constexpr double kTiny = 0.00001;

CDPoint Unit(CDPoint v) {
    const double n = std::hypot(v.x, v.y);
    return n < kTiny ? CDPoint(1, 0) : CDPoint(v.x / n, v.y / n);
}

// Counter-clockwise by the degrees; a lead at a quarter turn to its edge is exactly square to it.
CDPoint Turn(CDPoint v, double degrees) {
    double c, s;
    GetTurnCosSin(degrees * kDegToRad, c, s);
    return CDPoint(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The direction in which a figure leaves its first point.
CDPoint FirstDirection(const tagFIGURE& f) {
    CDPoint d(f.pt[3].x - f.pt[0].x, f.pt[3].y - f.pt[0].y);
    if (f.type != FIG_LINE) {
        const CDPoint t(f.pt[1].x - f.pt[0].x, f.pt[1].y - f.pt[0].y);
        if (std::hypot(t.x, t.y) >= kTiny)
            d = t;
    }
    return Unit(d);
}

} // namespace

CCutGraphSet::CCutGraphSet(CEleSet* set) : m_pSet(set) {}

int CCutGraphSet::PrepareCutData(HWND, int id, tagCUTOUTPARA* para) {
    if (!m_pSet || !m_pSet->IsEleValid(id))
        return 0;
    if (para && para->nColorIndex >= 0 && m_pSet->GetEleColorIndex(id) != para->nColorIndex)
        return 0;
    return m_pSet->GetRealGraphRing(m_rings, id) ? 1 : 0;
}

void CCutGraphSet::ClearMyself() {
    m_rings.RemoveAll();
}

void CCutGraphSet::SetEntryExitPara(const tagPlatPara* para) {
    m_entryExit = para ? *para : tagPlatPara{};
}

int CCutGraphSet::CutPage(CProgressCtrl* progress, CFile& file, CCutDrawOutput* writer, CDRect rect, int, int upright,
                          int clip, int entryExit) {
    if (!writer)
        return 0;
    rect.NormalizeRect();
    if (progress && progress->m_hWnd)
        progress->SetPos(0);
    CRingArray page;
    if (clip)
        m_rings.CutUnCloseRing(page, rect);
    else
        page.Add(m_rings);

    const bool entry = entryExit && m_entryExit.nEntryStyle != 0 && m_entryExit.fEntryLength > 0;
    const bool exit = entryExit && m_entryExit.nExitStyle != 0 && m_entryExit.fExitLength > 0;
    CRingArray out;
    for (int r = 0; r < page.GetRingNumbers(); ++r) {
        CFigureArray figures;
        page.GetRing(figures, r);
        const int n = figures.GetSizes();
        if (n == 0)
            continue;
        const tagFIGURE first = figures.GetAt(0), last = figures.GetAt(n - 1);
        const bool closed = std::hypot(first.pt[0].x - last.pt[3].x, first.pt[0].y - last.pt[3].y) < kTiny;
        if (!closed || (!entry && !exit)) {
            out.AddNewRing(figures);
            continue;
        }
        const CDPoint start = first.pt[0], dir = FirstDirection(first);
        CFigureArray led;
        if (entry) {
            const CDPoint back = Turn(dir, m_entryExit.nEntryAngle);
            const double l = DecimalValue(m_entryExit.fEntryLength);
            led.Add(LineFigure(CDPoint(start.x - back.x * l, start.y - back.y * l), start));
        }
        for (int k = 0; k < n; ++k)
            led.Add(figures.GetAt(k));
        if (exit) {
            const CDPoint away = Turn(dir, -m_entryExit.nExitAngle);
            const double l = DecimalValue(m_entryExit.fExitLength);
            led.Add(LineFigure(start, CDPoint(start.x + away.x * l, start.y + away.y * l)));
        }
        out.AddNewRing(led);
    }
    if (!upright) {
        // A quarter turn that keeps the page's top-left corner: x' = left + (bottom - y), y' = top + (x - left).
        out.MoveGraph(-rect.left, -rect.bottom, 0);
        out.Rotate(kQuarterTurn);
        out.MoveGraph(rect.left, rect.top, 0);
    }
    writer->CutRing(file, out);
    if (progress && progress->m_hWnd)
        progress->SetPos(100);
    return out.GetRingNumbers();
}
