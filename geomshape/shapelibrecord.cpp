// Shape-library records of a ring array (layout in shapelibrecord.h).
//
// Writing normalises a copy of the rings into the square of SHAPELIB_UNITS: the quick bounding box,
// inflated by SHAPELIB_MARGIN, is moved to the origin and its larger side scaled to the square. Reading
// collects the whole record first, scales the rings read to fit the asked size about (0, 0) with their
// proportions kept, and only then appends them, so a record cut short appends nothing.
#include "ringarray.h"
#include "shapelibrecord.h"
#include "wholenumber.h"

#include <cmath>

namespace {

// A coordinate of the square as a word: rounded half up; values outside the square (control points of
// curves can lie beyond the quick box) are held at its word range.
WORD ToUnits(double v) {
    if (!(v > 0))
        return 0;
    if (v >= 65535.0)
        return 65535;
    return WholeWithin<WORD>(v + 0.5, WHOLE_TRUNCATE, 0); // a half up, below the word's end
}

void SaveKeyed(const CRingArray& set, CArchive& ar, WORD key) {
    CDRect r = set.GetQuickOutRect();
    r.left -= SHAPELIB_MARGIN, r.top -= SHAPELIB_MARGIN;
    r.right += SHAPELIB_MARGIN, r.bottom += SHAPELIB_MARGIN;
    const double k = std::fmin(SHAPELIB_UNITS / r.Width(), SHAPELIB_UNITS / r.Height());
    auto x = [&](const CDPoint& p) { return ToUnits((p.x - r.left) * k); };
    auto y = [&](const CDPoint& p) { return ToUnits((p.y - r.top) * k); };

    ar << (short)set.GetRingNumbers();
    for (int ring = 0; ring < set.GetRingNumbers(); ring++) {
        const int n = set.GetRingFigureNumber(ring);
        // A ring of no figures would read as the end of the record: it is left out.
        if (n == 0)
            continue;
        for (int i = 0; i < n; i++) {
            const tagFIGURE f = set.GetFigure(ring, i);
            ar << (WORD)((WORD)f.type ^ key);
            if (f.type == FIG_LINE) {
                ar << x(f.pt[0]) << y(f.pt[0]) << x(f.pt[3]) << y(f.pt[3]);
                continue;
            }
            for (const CDPoint& p : f.pt)
                ar << x(p) << y(p);
            if (f.type == FIG_ELLIPSE || f.type == FIG_EARC)
                ar << (WORD)f.flag;
        }
        ar << (WORD)0;
    }
    ar << (WORD)0;
}

void LoadKeyed(CRingArray& set, CArchive& ar, double height, double width, WORD key) {
    WORD word = 0;
    ar >> word; // ring count, not needed
    CRingArray read;
    CFigureArray ring(16 * (int)sizeof(tagFIGURE));
    for (;;) {
        ring.RemoveAll();
        for (;;) {
            ar >> word;
            if (word == 0)
                break;
            tagFIGURE f;
            f.type = (INT16)(word ^ key);
            if (f.type == 0)
                break;
            WORD c[8] = {};
            if (f.type == FIG_LINE) {
                ar >> c[0] >> c[1] >> c[6] >> c[7];
            } else {
                for (WORD& v : c)
                    ar >> v;
            }
            // A line carries no inner points: they stay (0, 0), as the builders leave them.
            for (int p = 0; p < 4; p++)
                f.pt[p] = CDPoint(c[2 * p], c[2 * p + 1]);
            if (f.type == FIG_ELLIPSE || f.type == FIG_EARC) {
                ar >> word;
                f.flag = word;
            }
            if (ring.GetSizes() >= RING_MAX_FIGURES)
                AfxThrowArchiveException(CArchiveException::badIndex);
            ring.Add(f);
        }
        if (ring.GetSizes() == 0)
            break;
        read.AddNewRing(ring);
    }
    if (read.GetRingNumbers() == 0)
        return;
    const CDRect r = read.GetOutRect();
    // A side of no extent does not limit the scale; a shape of no extent at all keeps its units.
    double k = HUGE_VAL;
    if (r.Width() > 0)
        k = width / r.Width();
    if (r.Height() > 0)
        k = std::fmin(k, height / r.Height());
    if (std::isfinite(k))
        read.Stretch(CDPoint(0, 0), k, k);
    set.Add(read);
}

} // namespace

void CRingArray::SaveTuKu(CArchive& ar) {
    SaveKeyed(*this, ar, SHAPELIB_TYPE_KEY);
}

void CRingArray::LoadTuKu(CArchive& ar, double height, double width) {
    LoadKeyed(*this, ar, height, width, SHAPELIB_TYPE_KEY);
}

void CRingArray::SaveProfTuKu(CArchive& ar, int flag, const char* tag) {
    SaveKeyed(*this, ar, flag ? ShapeLibTagKey(tag) : SHAPELIB_TYPE_KEY);
}

void CRingArray::LoadProfTuKu(CArchive& ar, double height, double width, int flag, const char* tag) {
    LoadKeyed(*this, ar, height, width, flag ? ShapeLibTagKey(tag) : SHAPELIB_TYPE_KEY);
}
