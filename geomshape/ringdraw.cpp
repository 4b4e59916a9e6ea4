// Drawing a ring array straight into a DC, and marking its editable points.
//
// Draw maps with its own two scale factors and an offset, as a preview fitted into a control needs,
// without the drawing context. Its points go into a working buffer of POINT_STEP points that grows by the
// same step whenever fewer than POINT_SLACK places are left after a figure. A closed set is filled first
// (one Polygon, or one PolyPolygon of every drawn ring) and then outlined ring by ring; a set that needed a
// larger buffer is only outlined, so filling stays cheap for large drawings.
#include "drawoutput.h"
#include "drawoutputflatten.h"
#include "ringarray.h"

#include "curvemeasure.h"
#include "figuregeom.h"
#include "wholenumber.h"

#include <cmath>
#include <vector>

namespace {

constexpr size_t POINT_STEP = 4000;
constexpr size_t POINT_SLACK = 200;
// Colour of the knot marks (blue) and the handle cell they use.
constexpr COLORREF KNOT_COLOUR = 0xFF0000;

int MapAxis(double v, double origin, double scale, int offset) {
    double d = scale * (v - origin) + 0.5;
    return WholeWithin<int>(d, WHOLE_TRUNCATE, -DRAW_COORD_LIMIT, DRAW_COORD_LIMIT, 0) + offset;
}

} // namespace

void CRingArray::Draw(CDC* dc, const CPoint& offset, const CDPoint& origin, double sx, double sy) {
    const double larger = sx > sy ? sx : sy;
    if (!(larger > 0))
        return; // no device unit to flatten at
    const int closed = IsClose();
    const double t = 1 / larger;
    std::vector<POINT> pts;
    size_t capacity = POINT_STEP;
    bool grew = false;
    pts.reserve(capacity);
    std::vector<INT> lengths;
    lengths.reserve((size_t)GetRingNumbers() + 1);
    CDPointArray list;
    for (int r = 0; r < GetRingNumbers(); ++r) {
        const size_t ringStart = pts.size();
        for (int k = 0; k < GetRingFigureNumber(r); ++k) {
            drawoutput_detail::FlattenFigure(GetFigure(r, k), t, true, list);
            for (INT_PTR i = 0; i < list.GetSize(); ++i) {
                const POINT p{MapAxis(list[i].x, origin.x, sx, offset.x),
                              MapAxis(list[i].y, origin.y, sy, offset.y)};
                if (pts.size() > ringStart && p.x == pts.back().x && p.y == pts.back().y)
                    continue;
                if (pts.size() >= capacity) {
                    capacity += POINT_STEP;
                    grew = true;
                }
                pts.push_back(p);
            }
            if (pts.size() + POINT_SLACK > capacity) {
                capacity += POINT_STEP;
                grew = true;
            }
        }
        const size_t n = pts.size() - ringStart;
        if (n < 2) {
            pts.resize(ringStart);
            continue;
        }
        if (closed)
            pts.back() = pts[ringStart]; // the outline closes exactly, whatever the flattening ended on
        lengths.push_back((INT)n);
    }
    if (closed && !grew && !pts.empty()) {
        CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
        dc->SetPolyFillMode(ALTERNATE);
        if (lengths.size() < 2)
            dc->Polygon(pts.data(), (int)pts.size());
        else
            dc->PolyPolygon(pts.data(), lengths.data(), (int)lengths.size()); // a failure still gets outlines
        dc->SelectObject(oldPen);
    }
    const POINT* p = pts.data();
    for (INT n : lengths) {
        dc->Polyline(p, n);
        p += n;
    }
}

void CRingArray::DrawKnotRing(CDC* dc, CDrawOutput* output, const CDRect& clip) {
    CPen dash(PS_DASH, 1, KNOT_COLOUR);
    CBrush blue(KNOT_COLOUR);
    CBrush* oldBrush = dc->SelectObject(&blue);
    for (int r = 0; r < GetRingNumbers(); ++r) {
        const int count = GetRingFigureNumber(r);
        for (int k = 0; k < count; ++k) {
            const tagFIGURE f = GetFigure(r, k);
            const CDPoint p0 = f.pt[0], p1 = f.pt[1], p2 = f.pt[2], p3 = f.pt[3];
            output->DrawHandle(dc, clip, p0, HANDLE_CELL_NORMAL);
            CDPoint c;
            double a = 0, b = 0, angle = 0;
            if (f.type == FIG_ELLIPSE) {
                GetEllipseParas(f, c, a, b, angle);
                const CDPoint axes[4] = {CDPoint(a, 0), CDPoint(0, b), CDPoint(-a, 0), CDPoint(0, -b)};
                for (const CDPoint& v : axes)
                    output->DrawHandle(dc, clip, c + v.GetRotate(angle), HANDLE_CELL_NORMAL);
            } else if (f.type == FIG_EARC) {
                GetEllipseParas(f, c, a, b, angle);
                const CDPoint from = f.flag ? p0 : p3, to = f.flag ? p3 : p0;
                const double length = GetLengthEllipseArc(c, a, b, from, to, angle);
                CDPoint middle;
                GetEArcPointByDistance(middle, c, a, b, from, to, angle, length / 2);
                output->DrawHandle(dc, clip, middle, HANDLE_CELL_NORMAL);
            } else if (f.type == FIG_BEZIER) {
                dc->SelectObject(oldBrush);
                output->DrawHandle(dc, clip, p1, HANDLE_CELL_NORMAL);
                output->DrawHandle(dc, clip, p2, HANDLE_CELL_NORMAL);
                dc->SelectObject(&blue);
                CPen* oldPen = dc->SelectObject(&dash);
                output->DrawLine(dc, clip, p0, p1);
                output->DrawLine(dc, clip, p2, p3);
                dc->SelectObject(oldPen);
            }
            if (k == count - 1)
                output->DrawHandle(dc, clip, p3, HANDLE_CELL_NORMAL);
        }
    }
    dc->SelectObject(oldBrush);
}
