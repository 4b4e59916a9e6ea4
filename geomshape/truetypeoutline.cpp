// Native glyph outlines into rings.
//
// A native outline buffer is a run of polygons. Each polygon is a 16-byte header (byte count of the
// polygon, type, start point) and curve records (type, point count, that many 16.16 points); a curve
// starts where the previous one ended (the first at the polygon's start point), and the polygon closes
// back to its start, with an explicit line when its last curve ends elsewhere.
//
// Lines become line figures that also carry the control points of the equal straight cubic. A quadratic
// B-spline record holds off-curve points and ends with an on-curve point; between two consecutive
// off-curve points lies an implied on-curve point at their middle. Each quadratic piece (on, off, on) is
// raised to the cubic (p0, (p0 + 2q) / 3, (2q + p2) / 3, p2), so a spline of n points with its start
// gives 1 + 3 (n - 2) cubic control points. A cubic Bezier record (the outlines of fonts with PostScript
// outlines) holds two control points and an end point per curve and becomes those cubics as they stand.
//
// The buffer comes from the font layer, but its counts are trusted no further than its size: a polygon
// header must fit in what is left of the buffer and announce at least its own size, and a curve record
// must fit in its polygon, so a damaged buffer can end the walk early but never make it read outside.
#include "truetypering.h"

#include <cstring>
#include <vector>

namespace {

// Bytes of a curve record before its points (type and point count).
constexpr ULONG CURVE_HEAD_BYTES = 4;
// Block size in bytes (64 figures) of the figure list of one polygon.
constexpr int POLYGON_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);

CDPoint ToRing(POINT pen, const POINTFX& p) {
    return CDPoint(pen.x + FixedToDouble(p.x), pen.y - FixedToDouble(p.y));
}

bool SamePoint(const POINTFX& a, const POINTFX& b) {
    return std::memcmp(&a, &b, sizeof(POINTFX)) == 0;
}

tagFIGURE Figure(int type, const CDPoint& p0, const CDPoint& p1, const CDPoint& p2, const CDPoint& p3) {
    tagFIGURE f;
    f.type = (INT16)type;
    f.pt[0] = p0;
    f.pt[1] = p1;
    f.pt[2] = p2;
    f.pt[3] = p3;
    return f;
}

// The curve of points as GetSpline takes it: the point it starts from, then the record's points.
void SplineFrom(CFigureArray& figures, POINT pen, const POINTFX& from, const POINTFX* points, unsigned count,
                unsigned type) {
    std::vector<POINTFX> all(count + 1);
    all[0] = from;
    if (count)
        std::memcpy(&all[1], points, count * sizeof(POINTFX));
    GetSpline(figures, pen, all.data(), count + 1, type);
}

// The polygon whose header starts at offset (its byte count cb checked by the caller) as one ring.
// A polygon without curve records adds no ring and the walk goes on with the next one (fonts keep
// one-point contours as hinting anchors). Returns false when its first curve has no point or runs past
// the polygon, which ends the whole walk.
bool PolygonToRing(CRingArray& rings, POINT pen, const char* buffer, ULONG offset, ULONG cb) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, buffer + offset, sizeof(header));
    const ULONG end = offset + cb;
    ULONG pos = offset + (ULONG)sizeof(TTPOLYGONHEADER);

    CFigureArray figures(POLYGON_FIGURE_BLOCK);
    POINTFX last = header.pfxStart;
    std::vector<POINTFX> points;
    bool first = true;
    while (end - pos >= CURVE_HEAD_BYTES) {
        WORD type, count;
        std::memcpy(&type, buffer + pos, sizeof(type));
        std::memcpy(&count, buffer + pos + 2, sizeof(count));
        if (first && count == 0)
            return false;
        const ULONG bytes = CURVE_HEAD_BYTES + (ULONG)count * (ULONG)sizeof(POINTFX);
        if (bytes > end - pos)
            break; // runs past its polygon
        points.resize(count);
        if (count)
            std::memcpy(points.data(), buffer + pos + CURVE_HEAD_BYTES, count * sizeof(POINTFX));
        SplineFrom(figures, pen, last, points.data(), count, type);
        if (count)
            last = points[count - 1];
        pos += bytes;
        first = false;
    }
    if (first)
        return pos == end; // no curve at all: skipped; a record cut by the polygon's end: damaged
    if (!SamePoint(last, header.pfxStart))
        SplineFrom(figures, pen, last, &header.pfxStart, 1, TT_PRIM_LINE);
    if (figures.GetSizes() > 0)
        rings.AddNewRing(figures);
    return true;
}

} // namespace

void GetTrueType(CRingArray& rings, POINT pen, ULONG size, char* buffer) {
    if (!buffer)
        return;
    ULONG offset = 0;
    while (offset < size && size - offset >= sizeof(TTPOLYGONHEADER)) {
        DWORD cb;
        std::memcpy(&cb, buffer + offset, sizeof(cb));
        if (cb < sizeof(TTPOLYGONHEADER) || cb > size - offset)
            return; // a zero, short or overlong header: the rest cannot be trusted
        if (!PolygonToRing(rings, pen, buffer, offset, cb))
            return;
        offset += cb;
    }
}

void GetSpline(CFigureArray& figures, POINT pen, POINTFX* points, unsigned count, unsigned type) {
    if (!points || count < 2)
        return;
    if (type == TT_PRIM_LINE) {
        CDPointArray p;
        GetLineRing(p, pen, points, count);
        for (int i = 0; i + 1 < (int)p.GetSize(); ++i) {
            const CDPoint a = p[i], b = p[i + 1];
            figures.Add(Figure(FIG_LINE, a, (a * 2 + b) / 3, (a + b * 2) / 3, b));
        }
        return;
    }
    if (type == TT_PRIM_CSPLINE) {
        // Cubic Beziers as they stand: after the start, two control points and an end point each. Points
        // left over from a record that is not whole groups of three are joined by lines.
        CDPointArray p;
        GetLineRing(p, pen, points, count);
        const int n = (int)p.GetSize();
        int k = 0;
        for (; k + 3 < n; k += 3)
            figures.Add(Figure(FIG_BEZIER, p[k], p[k + 1], p[k + 2], p[k + 3]));
        for (; k + 1 < n; ++k) {
            const CDPoint a = p[k], b = p[k + 1];
            figures.Add(Figure(FIG_LINE, a, (a * 2 + b) / 3, (a + b * 2) / 3, b));
        }
        return;
    }
    CDPointArray c;
    GetSplineRing(c, pen, points, count);
    for (int k = 0; k + 3 < (int)c.GetSize(); k += 3)
        figures.Add(Figure(FIG_BEZIER, c[k], c[k + 1], c[k + 2], c[k + 3]));
}

void GetSplineRing(CDPointArray& out, POINT pen, POINTFX* points, unsigned count) {
    CDPointArray q;
    GetLineRing(q, pen, points, count);
    out.SetSize(0);
    const int n = (int)q.GetSize();
    if (n == 0)
        return;
    out.Add(q[0]);
    if (n == 1)
        return;
    CDPoint a = q[0], b = q[1];
    CDPoint in[3], cubic[4];
    auto piece = [&](const CDPoint& end) {
        in[0] = a, in[1] = b, in[2] = end;
        GetSpline3Points(cubic, in);
        out.Add(cubic[1]);
        out.Add(cubic[2]);
        out.Add(cubic[3]);
    };
    for (int i = 2; i <= n - 2; ++i) {
        const CDPoint c = (b + q[i]) / 2;
        piece(c);
        a = c;
        b = q[i];
    }
    piece(q[n - 1]);
}

void GetLineRing(CDPointArray& out, POINT pen, POINTFX* points, unsigned count) {
    out.SetSize(0);
    if (!points)
        return;
    out.SetSize((INT_PTR)count);
    for (unsigned i = 0; i < count; ++i)
        out[(INT_PTR)i] = ToRing(pen, points[i]);
}

void GetSpline3Points(CDPoint* out, CDPoint* in) {
    const CDPoint p0 = in[0], q = in[1], p2 = in[2];
    out[0] = p0;
    out[1] = (q * 2 + p0) / 3;
    out[2] = (q * 2 + p2) / 3;
    out[3] = p2;
}

namespace {

void SplineOf(CFigureArray& figures, POINT pen, const POINTFX& start, unsigned count, const POINTFX* points,
              const POINTFX* end, unsigned type) {
    if (!points)
        count = 0;
    std::vector<POINTFX> all;
    all.reserve(count + 2);
    all.push_back(start);
    all.insert(all.end(), points, points + count);
    if (end)
        all.push_back(*end);
    GetSpline(figures, pen, all.data(), (unsigned)all.size(), type);
}

} // namespace

void GetTTF(CFigureArray& figures, POINT pen, POINTFX start, unsigned count, POINTFX* points, unsigned type) {
    SplineOf(figures, pen, start, count, points, &start, type);
}

void GetHeadTTF(CFigureArray& figures, POINT pen, POINTFX start, unsigned count, POINTFX* points,
                unsigned type) {
    SplineOf(figures, pen, start, count, points, nullptr, type);
}

void GetHeadTailTTF(CFigureArray& figures, POINT pen, POINTFX start, POINTFX end, unsigned count,
                    POINTFX* points, unsigned type) {
    SplineOf(figures, pen, start, count, points, &end, type);
}
