// The cut set (cutgraphset.h).
#include "cutgraphset.h"
#include "realequal.h"

#include "eleset.h"
#include "quarterturn.h"

#include "decimalplace.h"
#include "decimalword.h"

#include <cmath>

namespace {

constexpr double kDegToRad = 0.0174532925;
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

// The figure turned a quarter on its page, keeping the page's top-left corner: a point (x, y) goes to
// (left + (bottom - y), top + (x - left)), each place the double nearest the decimal sum of its three
// terms. Worked in binary, bottom - y of a point a metre or more down cancels to a small number that keeps
// the large terms' last-bit errors, which the dot count then reads as digits: a point on a half dot from
// the sheet's edge came out a dot off. A turn keeps the direction of ellipses and arcs, so every point of
// every figure is placed alike; a point repeating the one before it is worked out once.
tagFIGURE TurnedOnDecimals(tagFIGURE f, const CDRect& page) {
    CDPoint from[4], to[4];
    for (int k = 0; k < 4; k++) {
        from[k] = f.pt[k];
        const bool repeats =
            k > 0 && ExactlyEqual(from[k].x, from[k - 1].x) && ExactlyEqual(from[k].y, from[k - 1].y);
        to[k] = repeats ? to[k - 1]
                        : CDPoint(DecimalSum({page.left, page.bottom, -from[k].y}),
                                  DecimalSum({page.top, from[k].x, -page.left}));
        f.pt[k] = to[k];
    }
    return f;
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

int CCutGraphSet::CutPage(CProgressCtrl* progress, CFile& file, CCutDrawOutput* writer, CDRect rect, int,
                          int upright, int clip, int entryExit) {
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
    // A page turned a quarter has each ring turned on the decimals of its places as it is added, as the
    // upright page's places are counted from its corner on their decimals.
    const auto add = [&](CFigureArray& figures) {
        if (!upright)
            for (int k = 0; k < figures.GetSizes(); ++k)
                figures.SetAt(TurnedOnDecimals(figures.GetAt(k), rect), k);
        out.AddNewRing(figures);
    };
    for (int r = 0; r < page.GetRingNumbers(); ++r) {
        CFigureArray figures;
        page.GetRing(figures, r);
        const int n = figures.GetSizes();
        if (n == 0)
            continue;
        const tagFIGURE first = figures.GetAt(0), last = figures.GetAt(n - 1);
        const bool closed = std::hypot(first.pt[0].x - last.pt[3].x, first.pt[0].y - last.pt[3].y) < kTiny;
        if (!closed || (!entry && !exit)) {
            add(figures);
            continue;
        }
        const CDPoint start = first.pt[0], dir = FirstDirection(first);
        CFigureArray led;
        if (entry) {
            const CDPoint back = Turn(dir, m_entryExit.nEntryAngle);
            const double l = DecimalValue(m_entryExit.fEntryLength);
            led.Add(LineFigure(
                CDPoint(MovedOnDecimals(start.x, -back.x * l), MovedOnDecimals(start.y, -back.y * l)),
                start));
        }
        for (int k = 0; k < n; ++k)
            led.Add(figures.GetAt(k));
        if (exit) {
            const CDPoint away = Turn(dir, -m_entryExit.nExitAngle);
            const double l = DecimalValue(m_entryExit.fExitLength);
            led.Add(LineFigure(
                start, CDPoint(MovedOnDecimals(start.x, away.x * l), MovedOnDecimals(start.y, away.y * l))));
        }
        add(led);
    }
    writer->CutRing(file, out);
    if (progress && progress->m_hWnd)
        progress->SetPos(100);
    return out.GetRingNumbers();
}
