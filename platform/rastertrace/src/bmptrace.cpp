// Outline tracing of marked cells with potrace: the picture's cells (the buffer less its border) become a
// potrace bitmap whose scanline n is the picture's row n, so potrace's coordinates are already picture
// pixels with y counting rows. Every path potrace gives (outlines and holes alike) becomes one closed
// ring: a corner segment two lines, a curve segment one cubic Bezier.
#include "bmptrace.h"
#include "traceprogress.h"

#include "decimalword.h"
#include "wholenumber.h"

#include <potracelib.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWordBits = (int)(sizeof(potrace_word) * CHAR_BIT);
// potrace's own default for the joining of curve segments.
constexpr double kCurveTolerance = 0.2;

CDPoint Point(const potrace_dpoint_t& p) {
    return CDPoint(p.x, p.y);
}

void AddCurve(CRingArray& rings, const potrace_curve_t& curve) {
    if (curve.n <= 0)
        return;
    CFigureArray figures;
    CDPoint at = Point(curve.c[curve.n - 1][2]);
    for (int i = 0; i < curve.n; ++i) {
        const CDPoint end = Point(curve.c[i][2]);
        if (curve.tag[i] == POTRACE_CORNER) {
            const CDPoint corner = Point(curve.c[i][1]);
            figures.Add(LineFigure(at, corner));
            figures.Add(LineFigure(corner, end));
        } else {
            tagFIGURE f;
            f.type = FIG_BEZIER;
            f.pt[0] = at;
            f.pt[1] = Point(curve.c[i][0]);
            f.pt[2] = Point(curve.c[i][1]);
            f.pt[3] = end;
            figures.Add(f);
        }
        at = end;
    }
    rings.AddNewRing(figures);
}

} // namespace

int NewBmpTrace(CWnd* progress, CRingArray& rings, HGLOBAL cells, int width, int height, float second,
                float first, int flag, int unit) {
    rastertrace::LockedCells locked(cells, width, height, 1);
    if (unit != TRACE_UNIT_PIXEL || !locked.bytes)
        return -1;
    const int w = width - 2, h = height - 2;
    const int dy = (w + kWordBits - 1) / kWordBits;
    std::vector<potrace_word> map((size_t)dy * (size_t)h, 0);
    for (int y = 0; y < h; ++y) {
        const BYTE* row = locked.bytes + (size_t)(y + 1) * (size_t)width + 1;
        potrace_word* out = map.data() + (size_t)y * dy;
        for (int x = 0; x < w; ++x)
            if (row[x])
                out[x / kWordBits] |= (potrace_word)1 << (kWordBits - 1 - x % kWordBits);
    }
    locked.Unlock();
    potrace_bitmap_t bitmap{w, h, dy, map.data()};

    std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> param(potrace_param_default(),
                                                                     potrace_param_free);
    if (!param)
        return -1;
    // A speckle size past the range drops every speckle, as the largest does; none below zero.
    param->turdsize = WholeWithin<int>(second, WHOLE_TRUNCATE, 0, INT_MAX, 0);
    if (flag) {
        param->alphamax = 0;
        param->opticurve = 0;
    } else {
        param->alphamax = first > 0 ? DecimalValue(first) : 0; // the typed corner threshold
        param->opticurve = 1;
        param->opttolerance = kCurveTolerance;
    }
    rastertrace::ProgressReporter reporter(progress);
    param->progress.callback = [](double done, void* data) {
        static_cast<rastertrace::ProgressReporter*>(data)->Report(
            WholeWithin<int>(done * 100, WHOLE_TRUNCATE, 0, 100, 0));
    };
    param->progress.data = &reporter;
    param->progress.min = 0;
    param->progress.max = 1;
    param->progress.epsilon = 0.01;

    std::unique_ptr<potrace_state_t, void (*)(potrace_state_t*)> state(potrace_trace(param.get(), &bitmap),
                                                                     potrace_state_free);
    if (!state || state->status != POTRACE_STATUS_OK)
        return -1;
    const int before = rings.GetRingNumbers();
    for (const potrace_path_t* path = state->plist; path; path = path->next)
        AddCurve(rings, path->curve);
    return rings.GetRingNumbers() - before;
}
