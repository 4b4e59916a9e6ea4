#include "cutpages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool CutSheetSteps::Usable() const { return std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0; }

CutSheetSteps GetCutSheetSteps(const tagNEW2DCUTOUTPARA& para) {
    CutSheetSteps s;
    s.x = para.bRotate ? para.fMaterialHeight : para.fMaterialWidth;
    s.y = para.bRotate ? para.fMaterialWidth : para.fMaterialHeight;
    return s;
}

double GetCutOverlap(const tagNEW2DCUTOUTPARA& para) {
    const double o = para.fMoreLength;
    return std::isfinite(o) && o > CUTPAGE_EPS ? o : 0.0;
}

BOOL CutNeedMorePage(const CDRect& out, const CutSheetSteps& steps) {
    return out.Width() >= steps.x + CUTPAGE_EPS || out.Height() >= steps.y + CUTPAGE_EPS;
}

int CutAllPageSize(const CDRect& out, const CutSheetSteps& steps, double overlap, BOOL manual,
                   const CHintLineSet& hints, CArray<CDRect, CDRect>& pages, CWordArray& oversize) {
    pages.RemoveAll();
    oversize.RemoveAll();
    if (!steps.Usable())
        return 0;
    if (!CutNeedMorePage(out, steps)) {
        pages.Add(out);
        return 1;
    }
    if (!manual) {
        for (double y = out.top;;) {
            for (double x = out.left;;) {
                CDRect page(x, y, x + steps.x, y + steps.y);
                if (overlap > CUTPAGE_EPS) {
                    page.right += overlap;
                    page.bottom += overlap;
                }
                page.right = std::min(page.right, out.right);
                page.bottom = std::min(page.bottom, out.bottom);
                pages.Add(page);
                x += steps.x;
                if (!(x < out.right - CUTPAGE_EPS))
                    break;
            }
            y += steps.y;
            if (!(y < out.bottom - CUTPAGE_EPS))
                break;
        }
        return (int)pages.GetSize();
    }
    CArray<double, double> xs, ys;
    hints.GetSplitPos(out, xs, ys);
    for (INT_PTR r = 0; r + 1 < ys.GetSize(); ++r) {
        for (INT_PTR c = 0; c + 1 < xs.GetSize(); ++c) {
            const CDRect page(xs[c], ys[r], xs[c + 1], ys[r + 1]);
            pages.Add(page);
            if (page.Width() > steps.x + CUTPAGE_EPS || page.Height() > steps.y + CUTPAGE_EPS)
                oversize.Add((WORD)pages.GetSize());
        }
    }
    if (oversize.GetSize() > 0)
        return -(int)oversize.GetSize();
    return (int)pages.GetSize();
}

int CutAutoPageAt(const CDRect& out, const CutSheetSteps& steps, CDPoint p) {
    if (!steps.Usable() || !CutNeedMorePage(out, steps))
        return 0;
    const double w = out.Width();
    const int column = (int)std::trunc((p.x - out.left) / steps.x);
    const int row = (int)std::trunc((p.y - out.top) / steps.y);
    int n = (int)std::trunc(w / steps.x);
    if (w > n * steps.x + CUTPAGE_EPS)
        ++n;
    return row * n + column + 1;
}

std::vector<double> CutSplitLines(double lo, double hi, double step, double overlap) {
    std::vector<double> lines;
    if (!std::isfinite(step) || step <= 0 || !std::isfinite(lo) || !std::isfinite(hi))
        return lines;
    for (double x = lo;;) {
        lines.push_back(x);
        if (overlap > CUTPAGE_EPS && x - overlap > lo && x + overlap < hi)
            lines.push_back(x - overlap);
        if (x >= hi - CUTPAGE_EPS)
            break;
        x += step;
        if (x > hi + CUTPAGE_EPS)
            x = hi;
    }
    return lines;
}

void ParsePageList(CWordArray& result, CString text, int pageCount) {
    result.RemoveAll();
    text += ' ';
    // A number past this is above any page count; keeping it there avoids overflow.
    constexpr int64_t kBig = int64_t(1) << 40;
    int64_t number = 0;
    bool digits = false;
    bool range = false;
    int64_t rangeStart = 0;
    std::vector<WORD> taken;
    auto take = [&](int64_t lo, int64_t hi) {
        lo = std::max<int64_t>(lo, 1);
        hi = std::min<int64_t>(hi, pageCount);
        for (int64_t n = lo; n <= hi; ++n)
            taken.push_back((WORD)(n - 1));
    };
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number = std::min(number * 10 + (c - '0'), kBig);
            digits = true;
        } else if (c == '-') {
            rangeStart = digits ? number : 0;
            number = 0;
            digits = false;
            range = true;
        } else if (digits) {
            if (range)
                take(std::min(rangeStart, number), std::max(rangeStart, number));
            else
                take(number, number);
            number = 0;
            digits = false;
            range = false;
        }
    }
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    for (WORD w : taken)
        result.Add(w);
}

int CutColorChoice(int current, int newIndex, bool& redraw) {
    redraw = false;
    if (current < 0)
        return -newIndex;
    if (current != newIndex) {
        redraw = true;
        return newIndex;
    }
    return current;
}
