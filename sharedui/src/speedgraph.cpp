/*
 * Draws the speed graph in two steps and fills the curve list and sweep columns of the speed
 * pages. DrawSpeedGraphFrame must come first, because DrawSpeedGraphCurve expects the shrunken
 * rectangle it returns and draws with the pen and text colour already set in the DC. The curve is
 * scaled by totals summed over the whole table, so the table is walked once to add up and once to
 * draw.
 */
#include "speedgraph.h"
#include "wholenumber.h"
#include <algorithm>

namespace {
// How far off the graph a point is drawn at most, in pixels: far past any screen, and far from the int's
// end for the graph's own offsets; a step without a period (NaN) at the corner.
constexpr int kGraphReach = 1 << 24;
} // namespace

void FillCurveTypeList(CWnd& page, int id) {
    CComboBox* curve = (CComboBox*)page.GetDlgItem(id);
    // A list that has entries is left alone, so a second call neither doubles them nor disturbs
    // the selection.
    if (!curve || curve->GetCount() > 0)
        return;
    for (UINT text : {40121u, 40123u, 40124u}) {
        CString s;
        s.LoadString(text);
        curve->AddString(s);
    }
}

void BuildSweepListColumns(CListCtrl& list, const UINT* heads, int count, int wholeColumns) {
    // The remaining columns move down after each deletion, so column 0 is deleted until the call
    // fails on an empty list.
    while (list.DeleteColumn(0)) {
    }
    CClientDC dc(&list);
    for (int i = 0; i < count; ++i) {
        CString head;
        head.LoadString(heads[i]);
        const int sample = dc.GetTextExtent(i < wholeColumns ? "9999" : "9.99").cx;
        const int width = std::max(sample, (int)dc.GetTextExtent(head).cx) + 24;
        list.InsertColumn(i, head, LVCFMT_LEFT, width);
    }
}

CRect DrawSpeedGraphFrame(CDC& dc, CRect item, const char* hLetter, const char* vLetter) {
    CBrush black(RGB(0, 0, 0));
    dc.FrameRect(&item, &black);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    dc.SelectObject(&red);
    dc.SetTextColor(RGB(255, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    CRect r = item;
    r.DeflateRect(5, 5);
    // Axes from (left + 3, bottom - 3), each with a two-stroke arrow head 8 pixels long.
    dc.MoveTo(r.left + 3, r.bottom - 3);
    dc.LineTo(r.right - 3, r.bottom - 3);
    dc.MoveTo(r.right - 3, r.bottom - 3);
    dc.LineTo(r.right - 11, r.bottom - 1);
    dc.MoveTo(r.right - 3, r.bottom - 3);
    dc.LineTo(r.right - 11, r.bottom - 5);
    dc.MoveTo(r.left + 3, r.bottom - 3);
    dc.LineTo(r.left + 3, r.top + 3);
    dc.MoveTo(r.left + 3, r.top + 3);
    dc.LineTo(r.left + 1, r.top + 11);
    dc.MoveTo(r.left + 3, r.top + 3);
    dc.LineTo(r.left + 5, r.top + 11);
    const CSize h = dc.GetTextExtent(hLetter);
    dc.TextOut(r.right - h.cx - 1, r.bottom - h.cy - 3, hLetter);
    dc.TextOut(r.left + 5, r.top + 3, vLetter);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectObject(&red);
    return r;
}

BOOL DrawSpeedGraphCurve(CDC& dc, CRect r, const SpeedGraphTable& table, const SpeedGraphScale& scale) {
    // The next-to-last entry is read below, so a shorter table has to stop here.
    if (table.size() < 2)
        return FALSE;
    double pulses = 0, ticks = 0;
    for (const SpeedGraphStep& s : table) {
        // Periods are divisors further down; returning now leaves nothing half drawn.
        if (s.period == 0)
            return FALSE;
        pulses += s.count;
        ticks += (double)s.count * s.period;
    }
    // This period reaches the full height h, and one twice as long reaches half of it.
    const double g = table[table.size() - 2].period;
    const double w = r.Width() - 12, h = r.Height() - 12;
    const double total = scale.byPulses ? pulses : ticks;
    // Zero when all counts are zero, which would leave nothing to scale by.
    if (!(total > 0))
        return FALSE;
    double run = 0;
    dc.MoveTo(r.left + 3, r.bottom - 3);
    for (const SpeedGraphStep& s : table) {
        // The step is added before its point is drawn, so each point marks the step's end. By
        // pulses, with counts 10 and 30 and w = 200, the points lie 50 and 200 pixels from the
        // origin.
        run += scale.byPulses ? (double)s.count : (double)s.count * s.period;
        const int x =
            r.left + 3 + WholeWithin<int>(run * w / total, WHOLE_TRUNCATE, -kGraphReach, kGraphReach, 0);
        const int y =
            r.bottom - 3 - WholeWithin<int>(g * h / s.period, WHOLE_TRUNCATE, -kGraphReach, kGraphReach, 0);
        dc.LineTo(x, y);
    }
    CString texts[3];
    texts[0].Format("L=%.3f", pulses * scale.step);
    texts[1].Format("T=%.3f", ticks * scale.tickSeconds);
    // With a clock of 1000000, g = 500 and a step of 0.01 this is 2000 pulses per second, shown as
    // V=20.000.
    texts[2].Format("V=%.3f", scale.clock / g * scale.step);
    const int lineHeight = dc.GetTextExtent("L").cy;
    for (int i = 0; i < 3; ++i) {
        const CSize size = dc.GetTextExtent(texts[i]);
        dc.TextOut(r.right - size.cx, r.bottom - (6 - 2 * i) * lineHeight, texts[i]);
    }
    return TRUE;
}
