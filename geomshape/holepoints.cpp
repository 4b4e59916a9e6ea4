// Hole points: drill points spaced along the hatch segments of a scan.
//
// A segment from a to b (a the left end) of length L gets n = L / holeSpacing holes (truncated): at a,
// a + pitch, ... with pitch = L / n, never at b itself; a segment shorter than the spacing gets one hole at
// its middle. With stagger, the holes of every odd scan line move right by half a spacing, and those that
// then fall on or past b are left out. Every hole is a polyline of two points, (x, y, 0) and (x, y, depth),
// so that the tool plunges there. Points stay in the hatch frame; GetSetHoleResult turns them back.
//
// The holes are counted before any is appended, so that a spacing too fine for memory is refused whole
// instead of filling the output halfway.
#include "wholesteps.h"
#include "graveringarray.h"
#include "hatchinternal.h"
#include "realequal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool SpacingUsable(double spacing) {
    return std::isfinite(spacing) && spacing > 0;
}

// Most holes of one call (each takes two output points).
constexpr double GRAVE_MAX_HOLES = 20000000.0;

// Places the holes of the segment from a to b on scan line k; emits them when out is given. Returns the
// number of holes, or -1 when the segment alone would need more than GRAVE_MAX_HOLES.
long long PlaceHoles(CArray<C3DDPoint, C3DDPoint>* out, CWordArray* counts, CDPoint a, CDPoint b, int line,
                     tagHELD heldSpacing, double depth, int stagger) {
    const double spacing = heldSpacing.dValue;
    if (b.x < a.x)
        std::swap(a, b);
    double L = b.x - a.x;
    if (L < GEOM_EPS)
        L = 0;
    const double q = L / spacing;
    if (q >= GRAVE_MAX_HOLES)
        return -1;
    // Whole spacings between the segment's ends (wholesteps.h): 0.3 mm at 0.1 mm holds 3, where the binary
    // quotient is 2.99..., also where the area was moved by a float and its ends' decimals part.
    const long long n = IsExactZero(L) ? 0
                                       : WholeWithin<long long>(WholeSteps({{a.x, b.x}}, {{0, heldSpacing}}),
                                                                WHOLE_TRUNCATE, 0);
    const double pitch = n < 1 ? spacing : L / (double)n;
    double margin = (L - (double)n * pitch) / 2;
    if (stagger == 1 && (line & 1))
        margin += spacing / 2;
    long long holes = 0;
    for (long long j = 0; j <= n; j++) {
        const double x = a.x + margin + (double)j * pitch;
        if (!(x <= b.x - GEOM_EPS))
            break;
        if (out) {
            out->Add(C3DDPoint(x, a.y, 0));
            out->Add(C3DDPoint(x, a.y, depth));
            counts->Add(2);
        }
        holes++;
    }
    return holes;
}

} // namespace

int CGraveRingArray::GetHolePoints(CArray<C3DDPoint, C3DDPoint>& out, CWordArray& counts, tagHELD holeSpacing,
                                   double lineSpacing, double depth, int stagger) {
    if (!SpacingUsable(holeSpacing.dValue) || !SpacingUsable(lineSpacing))
        return 0;
    CDPointArray crossings;
    CDWordArray lineStarts;
    int result;
    if (!ScanFromLowest(nullptr, crossings, lineStarts, lineSpacing, result))
        return result;
    return SetHolePoints(out, counts, crossings, lineStarts, holeSpacing, depth, stagger);
}

int CGraveRingArray::SetHolePoints(CArray<C3DDPoint, C3DDPoint>& out, CWordArray& counts,
                                   const CDPointArray& crossings, const CDWordArray& lineStarts,
                                   tagHELD holeSpacing, double depth, int stagger) {
    if (!SpacingUsable(holeSpacing.dValue))
        return 0;
    const INT_PTR nc = crossings.GetSize();
    if (nc < 2)
        return 1;
    const int lines = hatch::LineCount(lineStarts);
    // Pairs (e, e + 1) of each line, from its first crossing up to the next line's; an odd last crossing
    // of a line has no partner and gives no segment.
    auto eachSegment = [&](auto&& visit) {
        for (int k = 0; k < lines; k++) {
            const INT_PTR s = (INT_PTR)lineStarts[k], f = std::min((INT_PTR)lineStarts[k + 1], nc);
            for (INT_PTR e = s; e + 1 < f; e += 2)
                if (!visit(crossings[e], crossings[e + 1], k))
                    return false;
        }
        return true;
    };
    long long total = 0;
    const bool fits = eachSegment([&](const CDPoint& a, const CDPoint& b, int k) {
        const long long n = PlaceHoles(nullptr, nullptr, a, b, k, holeSpacing, depth, stagger);
        total += n;
        return n >= 0 && (double)total < GRAVE_MAX_HOLES;
    });
    if (!fits)
        return 0;
    out.SetSize(out.GetSize(), total > 0 ? (INT_PTR)(2 * total) : 1);
    counts.SetSize(counts.GetSize(), total > 0 ? (INT_PTR)total : 1);
    eachSegment([&](const CDPoint& a, const CDPoint& b, int k) {
        PlaceHoles(&out, &counts, a, b, k, holeSpacing, depth, stagger);
        return true;
    });
    return 1;
}
