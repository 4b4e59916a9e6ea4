// The direct drawing operations of the drawing context: shapes, selection frames, handles, the grid and
// pictures. Each maps its geometry through the context's conversions, cuts every straight piece to the
// clip rectangle (DrawLine) and draws at once; curves are cut to the rectangle first and only their
// visible pieces are flattened, at one device unit. None of them touches the point buffer.
#include "drawoutput.h"
#include "drawoutputflatten.h"

#include "curvepoints.h"
#include "curvework.h"
#include "figuregeom.h"
#include "rectclip.h"
#include "wholenumber.h"

#include <cmath>
#include <new>

namespace {

// Length of an arrow's shaft and of its wings, device units, and the wings' angle to the shaft.
constexpr int ARROW_SHAFT_UNITS = 30;
constexpr int ARROW_WING_UNITS = 10;
// Radians, about pi/6: the two wings open 30 degrees to either side of the shaft.
constexpr double ARROW_WING_ANGLE = 0.523598775;
// Handle size in device units: selection frames stand half a handle off their rectangle.
constexpr int HANDLE_UNITS = 8;
// Grid lines are drawn in a direction only when their spacing exceeds this many device pixels.
constexpr int GRID_MIN_PIXELS = 2;
// Grid line indexes beyond this are not drawn (a spacing of nothing against a far-off origin).
constexpr double GRID_MAX_INDEX = 2147483647.0;

// The corners and edge midpoints of a rectangle, clockwise from the left-top corner.
void HandlePositions(const CDRect& r, CDPoint out[8]) {
    // The even indexes are corners and the odd ones edge midpoints. A rectangle from (0, 0) to
    // (10, 4) gives (5, 0) at index 1 and (10, 2) at index 3.
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    out[0] = CDPoint(r.left, r.top);
    out[1] = CDPoint(cx, r.top);
    out[2] = CDPoint(r.right, r.top);
    out[3] = CDPoint(r.right, cy);
    out[4] = CDPoint(r.right, r.bottom);
    out[5] = CDPoint(cx, r.bottom);
    out[6] = CDPoint(r.left, r.bottom);
    out[7] = CDPoint(r.left, cy);
}

// Compares with a tolerance because the two sides come from separate floating-point sums and may
// differ in their last digits.
bool Near(double a, double b) {
    return std::fabs(a - b) < GEOM_EPS;
}

} // namespace

// Half the cross's width and height is h, a document length, so the cross grows and shrinks with
// the show scale, unlike the fixed pixel size of DrawPoint.
void CDrawOutput::DrawCrossLine(CDC* dc, const CDRect& clip, const CDPoint& p, double h) {
    DrawLine(dc, clip, CDPoint(p.x - h, p.y - h), CDPoint(p.x + h, p.y + h));
    DrawLine(dc, clip, CDPoint(p.x - h, p.y + h), CDPoint(p.x + h, p.y - h));
}

// The arrow points along direction and ends at tip. Its lengths are device units turned into
// document lengths by CPtoPP, so it keeps its size on the screen at any show scale. A direction of
// (3, 4) has length 5, and v becomes (0.6, 0.8) times the shaft length.
void CDrawOutput::DrawArrow(CDC* dc, const CDRect& clip, const CDPoint& tip, CDPoint direction) {
    // This test must come before the CPtoPP calls, which divide by the show scale.
    if (!CanDraw())
        return;
    const double length = direction.GetLength();
    CDPoint v = direction * CPtoPP(ARROW_SHAFT_UNITS);
    CDPoint u = direction * CPtoPP(ARROW_WING_UNITS);
    // A direction shorter than GEOM_EPS is not divided by its length, which avoids a division by
    // zero; the arrow then shrinks to practically a point at the tip.
    if (length >= GEOM_EPS) {
        v = v / length;
        u = u / length;
    }
    DrawLine(dc, clip, tip - v, tip);
    DrawLine(dc, clip, tip - u.GetRotate(ARROW_WING_ANGLE), tip);
    DrawLine(dc, clip, tip - u.GetRotate(-ARROW_WING_ANGLE), tip);
}

// Draws the outline as four separate lines, so that each edge is cut to the clip rectangle and the
// inside stays unfilled.
void CDrawOutput::DrawRectangle(CDC* dc, const CDRect& clip, const CDRect& rect) {
    const CDPoint lt(rect.left, rect.top), lb(rect.left, rect.bottom), rb(rect.right, rect.bottom),
        rt(rect.right, rect.top);
    DrawLine(dc, clip, lt, lb);
    DrawLine(dc, clip, lb, rb);
    DrawLine(dc, clip, rb, rt);
    DrawLine(dc, clip, rt, lt);
}

void CDrawOutput::DrawFrame(CDC* dc, const CDRect& clip, const CDRect& rect) {
    if (!CanDraw())
        return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    DrawRectangle(dc, clip, rect);
    // The local pen has to leave the DC before its destructor runs, because GDI does not delete a
    // pen that is still selected.
    dc->SelectObject(old);
}

// Fills with the DC's current brush and outlines with its current pen. GDI leaves out the right
// and bottom edges of the rectangle it is given.
void CDrawOutput::FillRectangle(CDC* dc, CDRect, CDRect rect) {
    if (!CanDraw())
        return;
    // The conversion returns a normalised rectangle, so left and top are the smaller values even
    // when the y axis is flipped.
    const CRect r = PPtoCP(rect);
    dc->Rectangle(r.left, r.top, r.right, r.bottom);
}

void CDrawOutput::DrawSlantRectangle(CDC* dc, const CDRect& clip, const CDRect& rect, double slant) {
    CDPoint v[4];
    GetSlantRectVertex(v, CDPoint(rect.left, rect.top), CDPoint(rect.right, rect.bottom), slant);
    for (int i = 0; i < 4; ++i)
        DrawLine(dc, clip, v[i], v[(i + 1) % 4]);
}

// The side array holds two points for each edge: edge k runs from side[2k] to side[2k+1], and
// corner k joins that end to the start of the next edge around centre[k]. For k = 3 the edge is
// side[6] to side[7], and the modulo brings the corner back to side[0].
void CDrawOutput::DrawRoundRectangle(CDC* dc, const CDRect& clip, const CDRect& rect, double slant,
                                     double radius, int type) {
    if (!CanDraw())
        return;
    CDPoint side[8], centre[4];
    GetRdRect(side, centre, CDPoint(rect.left, rect.top), CDPoint(rect.right, rect.bottom), radius, slant,
              type);
    for (int k = 0; k < 4; ++k) {
        const CDPoint from = side[2 * k + 1], to = side[(2 * k + 2) % 8];
        DrawLine(dc, clip, side[2 * k], from);
        // Types 0 and 1 pass the same two ends in opposite order, which makes the arc sweep the
        // other way round its centre. Type 2 cuts the corner with a straight line, and other types
        // leave it open. With a radius below GEOM_EPS DrawEllipseArc returns at once, so the arc
        // types then draw just the edges.
        if (type == 0)
            DrawEllipseArc(dc, clip, centre[k], radius, radius, 0, from, to);
        else if (type == 1)
            DrawEllipseArc(dc, clip, centre[k], radius, radius, 0, to, from);
        else if (type == 2)
            DrawLine(dc, clip, from, to);
    }
}

void CDrawOutput::DrawEllipse(CDC* dc, const CDRect& clip, CDPoint centre, double a, double b, double angle) {
    if (!CanDraw())
        return;
    CDPointArray pieces, list;
    CDRect rect = clip;
    // The result selects the case: negative draws nothing, zero draws the whole outline, and a
    // positive count gives points in pairs, the start and end of each visible arc. With n = 4 the
    // arcs are pieces 0 to 1 and 2 to 3.
    const int n = GetClipEllipse(pieces, rect, centre, a, b, angle);
    if (n < 0)
        return;
    // The flattening tolerance follows the zoom. On a device 400 mm and 1600 pixels wide,
    // CPtoPP(1) is 400 / (1600 * 0.5) = 0.5 at show scale 0.5, and 1.0 at scale 0.25, so a smaller
    // view gets coarser curves.
    const double t = CPtoPP(1);
    if (n == 0) {
        GetEllipsePoints(list, centre, a, b, angle, t);
        // The overload without a clip rectangle is enough here, since the curve has already been
        // cut.
        DrawPolyline(dc, list);
        return;
    }
    for (int i = 0; i + 1 < n; i += 2) {
        list.RemoveAll();
        GetEllipseArcPoints(list, centre, a, b, angle, pieces[i], pieces[i + 1], t);
        DrawPolyline(dc, list);
    }
}

void CDrawOutput::DrawEllipseArc(CDC* dc, const CDRect& clip, CDPoint centre, double a, double b,
                                 double angle, CDPoint start, CDPoint end) {
    // Axes of no length give no curve, and an end lying on the centre gives no direction at which
    // the arc could start or stop.
    if (!CanDraw() || a < GEOM_EPS || b < GEOM_EPS || (start - centre).GetLength() < GEOM_EPS ||
        (end - centre).GetLength() < GEOM_EPS)
        return;
    CDPointArray pieces, list;
    CDRect rect = clip;
    // The count is read as in DrawEllipse, except that zero means the whole arc from start to end.
    const int n = GetClipEllipseArc(pieces, rect, centre, a, b, angle, start, end);
    if (n < 0)
        return;
    const double t = CPtoPP(1);
    if (n == 0) {
        GetEllipseArcPoints(list, centre, a, b, angle, start, end, t);
        DrawPolyline(dc, list);
        return;
    }
    for (int i = 0; i + 1 < n; i += 2) {
        list.RemoveAll();
        GetEllipseArcPoints(list, centre, a, b, angle, pieces[i], pieces[i + 1], t);
        DrawPolyline(dc, list);
    }
}

// Cuts each segment on its own, so a line that leaves the clip rectangle and comes back is drawn
// in its visible parts. Fewer than two points draw nothing.
void CDrawOutput::DrawPolyline(CDC* dc, const CDRect& clip, const CDPointArray& points) {
    for (INT_PTR i = 0; i + 1 < points.GetSize(); ++i)
        DrawLine(dc, clip, points[i], points[i + 1]);
}

void CDrawOutput::DrawPolylon(CDC* dc, const CDRect& clip, const CDPointArray& points) {
    // Without this return, the closing line would read the element at index -1 of an empty list.
    if (points.GetSize() == 0)
        return;
    DrawPolyline(dc, clip, points);
    DrawLine(dc, clip, points[points.GetSize() - 1], points[0]);
}

// Converts the whole list to client points and draws it with one GDI call, without any clipping to
// a rectangle; callers pass curves already cut. If the temporary block cannot be allocated or
// locked, nothing is drawn and no error is reported.
void CDrawOutput::DrawPolyline(CDC* dc, const CDPointArray& points) {
    const INT_PTR n = points.GetSize();
    if (!CanDraw() || n < 2)
        return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(POINT) * (SIZE_T)n);
    if (!block)
        return;
    POINT* mapped = static_cast<POINT*>(GlobalLock(block));
    if (mapped) {
        for (INT_PTR i = 0; i < n; ++i)
            mapped[i] = PPtoCP(points[i]);
        dc->Polyline(mapped, (int)n);
        GlobalUnlock(block);
    }
    // Reached also when the lock failed, so the block is released on both paths; after a
    // successful lock it is unlocked first.
    GlobalFree(block);
}

// Finds the vertices by turning the radius from centre to vertex in equal steps. For n = 4 the
// step is a quarter turn and the list holds five points, the first one repeated.
void CDrawOutput::DrawRegPolygon(CDC* dc, const CDRect& clip, CDPoint centre, CDPoint vertex, int n) {
    CDPointArray list;
    CDPoint v = vertex - centre;
    list.Add(vertex);
    if (n > 1) {
        const double step = GEOM_TWO_PI / n;
        for (int i = 1; i < n; ++i) {
            v = v.GetRotate(step);
            list.Add(centre + v);
        }
    }
    // Closes the outline with the given vertex itself, not a further rotation, so the rounding
    // gathered over the turns leaves no gap.
    list.Add(vertex);
    DrawPolyline(dc, clip, list);
}

// Alternates inner and outer points, half a tip's spacing apart. For n = 5 the step is 36 degrees
// and the list holds 11 points; the last comes from ten turns, a full circle, and so closes the
// star. With n of zero or less the list holds one point and nothing is drawn.
void CDrawOutput::DrawStar(CDC* dc, const CDRect& clip, CDPoint centre, CDPoint vertex, int n, double inner) {
    CDPointArray list;
    CDPoint v = vertex - centre;
    const double R = v.GetLength();
    list.Add(vertex);
    if (n > 0) {
        const double step = GEOM_PI / n;
        for (int i = 0; i < n; ++i) {
            v = v.GetRotate(step);
            // Here inner is the radius of the inner points. The scaled vector is a temporary, so v
            // keeps its outer length for the next tip. A radius near zero skips the division by R.
            list.Add(centre + (R < GEOM_EPS ? v * inner : v * (inner / R)));
            v = v.GetRotate(step);
            list.Add(centre + v);
        }
    }
    DrawPolyline(dc, clip, list);
}

void CDrawOutput::DrawBezier(CDC* dc, const CDRect& clip, const CDPointArray& controls) {
    if (!CanDraw())
        return;
    CDPointArray pieces, group, list;
    CWordArray ids;
    // Negative draws nothing and zero draws the whole curve. Otherwise pieces holds control points
    // and ids, index for index, the visible part each belongs to.
    const int n = GetClipSplineCut(clip, controls, pieces, ids);
    if (n < 0)
        return;
    const double t = CPtoPP(1);
    if (n == 0) {
        GetSplinePoint(controls, list, t);
        DrawPolyline(dc, list);
        return;
    }
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
        // A change of id ends a part. With ids 0 0 0 0 1 1 1 1 the first four points are drawn
        // when i reaches 4. The size test comes first, so ids[i - 1] is not read at i = 0.
        if (group.GetSize() > 0 && ids[i] != ids[i - 1]) {
            GetSplinePoint(group, list, t);
            DrawPolyline(dc, list);
            group.RemoveAll();
        }
        group.Add(pieces[i]);
    }
    // The last part has no id change after it, so it is drawn here.
    if (group.GetSize() > 0) {
        GetSplinePoint(group, list, t);
        DrawPolyline(dc, list);
    }
}

void CDrawOutput::DrawFigure(CDC* dc, const CDRect& clip, const tagFIGURE& figure) {
    CDPoint centre;
    double a = 0, b = 0, angle = 0;
    const CDPoint p0 = figure.pt[0], p3 = figure.pt[3];
    switch (figure.type) {
    case FIG_LINE:
        DrawLine(dc, clip, p0, p3);
        break;
    case FIG_ELLIPSE:
        GetEllipseParas(figure, centre, a, b, angle);
        DrawEllipse(dc, clip, centre, a, b, angle);
        break;
    case FIG_EARC:
        GetEllipseParas(figure, centre, a, b, angle);
        // DrawEllipseArc sweeps one way from start to end, so a figure with a zero flag passes its
        // ends swapped to cover the same stretch of the ellipse.
        if (figure.flag)
            DrawEllipseArc(dc, clip, centre, a, b, angle, p0, p3);
        else
            DrawEllipseArc(dc, clip, centre, a, b, angle, p3, p0);
        break;
    case FIG_BEZIER: {
        CDPointArray controls;
        for (int i = 0; i < 4; ++i)
            controls.Add(figure.pt[i]);
        DrawBezier(dc, clip, controls);
        break;
    }
    default:
        break;
    }
}

// Shows a handle if its centre lies in the clip rectangle; the cell itself is not cut and may
// reach past the edge by half its size.
void CDrawOutput::DrawHandle(CDC* dc, const CDRect& clip, CDPoint point, int cell) {
    // Without a flag bitmap there is nothing to copy.
    if (!CanDraw() || !clip.PtInRect(point) || !m_FlagBmp.m_hObject)
        return;
    const CPoint p = PPtoCP(point);
    CDC cells;
    if (!cells.CreateCompatibleDC(dc))
        return;
    CBitmap* old = cells.SelectObject(&m_FlagBmp);
    const int half = HANDLE_CELL_SIZE / 2;
    // The cell argument is the x offset of the picture within the flag bitmap. SRCINVERT combines
    // by XOR, so drawing the same handle again at the same place restores the pixels.
    dc->BitBlt(p.x - half, p.y - half, HANDLE_CELL_SIZE, HANDLE_CELL_SIZE, &cells, cell, 0, SRCINVERT);
    // A bitmap can be selected into one DC at a time, so it is put back before this DC goes, ready
    // for the next handle.
    cells.SelectObject(old);
    cells.DeleteDC();
}

void CDrawOutput::DrawSlctRect(CDC* dc, const CDRect& clip, const CDRect& rect, COLORREF colour, int marked,
                               int plain) {
    if (!CanDraw())
        return;
    const double h = CPtoPP(HANDLE_UNITS);
    CPen pen(PS_SOLID, 1, colour);
    CDRect r = rect;
    // Moves each edge out by half a handle, 4 device units, so the handles sit around the
    // rectangle.
    r.InflateRect(h / 2, h / 2);
    int cell = HANDLE_CELL_PLAIN;
    CPen* oldPen = nullptr;
    if (!plain) {
        cell = marked ? HANDLE_CELL_MARKED : HANDLE_CELL_NORMAL;
        // The pen matters just for the centre cross, as handles are copied from the bitmap. In
        // plain mode it is not selected, and a marked cross takes the DC's current pen.
        if (marked)
            oldPen = dc->SelectObject(&pen);
    }
    CDPoint handles[8];
    HandlePositions(r, handles);
    for (const CDPoint& p : handles)
        DrawHandle(dc, clip, p, cell);
    if (marked) {
        const CDPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        DrawLine(dc, clip, CDPoint(c.x - h, c.y), CDPoint(c.x + h, c.y));
        DrawLine(dc, clip, CDPoint(c.x, c.y - h), CDPoint(c.x, c.y + h));
    }
    if (oldPen)
        dc->SelectObject(oldPen);
}

// Draws the handles of the moving rectangle, leaving out those that fall on a handle position or
// the centre of the fixed one. As DrawHandle works by XOR, two identical handles at one place
// would cancel out.
void CDrawOutput::DrawMoveSlctRect(CDC* dc, const CDRect& clip, const CDRect& moving, CDRect fixed, COLORREF,
                                   int marked) {
    if (!CanDraw())
        return;
    const double h = CPtoPP(HANDLE_UNITS);
    CDRect m = moving;
    m.InflateRect(h / 2, h / 2);
    fixed.InflateRect(h / 2, h / 2);
    const int cell = marked ? HANDLE_CELL_MARKED : HANDLE_CELL_NORMAL;
    const double fx = (fixed.left + fixed.right) / 2, fy = (fixed.top + fixed.bottom) / 2;
    CDPoint handles[8];
    HandlePositions(m, handles);
    for (const CDPoint& p : handles) {
        // Both coordinates must match. If the inflated fixed frame spans 0 to 10 both ways and the
        // moving one 10 to 20 across and 0 to 10 down, the three handles at x = 10 are skipped and
        // the other five drawn.
        const bool onX = Near(p.x, fixed.left) || Near(p.x, fixed.right) || Near(p.x, fx);
        const bool onY = Near(p.y, fixed.top) || Near(p.y, fixed.bottom) || Near(p.y, fy);
        if (!(onX && onY))
            DrawHandle(dc, clip, p, cell);
    }
}

void CDrawOutput::DrawBackGrid(CDC* dc, const CDRect& clip, const CDRect& area, const tagBACKGRID& grid,
                               COLORREF colour) {
    if (!CanDraw())
        return;
    CDRect visible;
    if (!visible.IntersectRect(clip, area))
        return; // nothing of the area is in view
    if (colour == RGB(255, 255, 255))
        colour = RGB(0, 0, 0);
    // Width 0 makes GDI draw lines one pixel wide whatever the DC's mapping.
    CPen pen(PS_SOLID, 0, colour);
    CPen* old = dc->SelectObject(&pen);
    // First and last line index of a direction; false when the lines are too close or too far off.
    auto range = [&](double spacing, double lo, double hi, double origin, double& first, double& last) {
        // This also turns away zero and negative spacings, so the divisions below are by a
        // positive number. LPtoDP rounds to the nearest pixel: 2.4 becomes 2 and is refused, 2.5
        // becomes 3 and passes.
        if (CDrawOutput::LPtoDP(spacing) <= GRID_MIN_PIXELS)
            return false;
        // Truncating toward zero may take in a line just outside the span but does not miss one
        // inside. With origin 0, spacing 10 and a span of 25 to 47 the indexes are 2 to 4; the
        // line at 20 is then cut away by DrawLine.
        first = std::trunc((lo - origin) / spacing);
        last = std::trunc((hi - origin) / spacing);
        return std::fabs(first) <= GRID_MAX_INDEX && std::fabs(last) <= GRID_MAX_INDEX;
    };
    double first = 0, last = 0;
    // Whole line numbers, within GRID_MAX_INDEX (range is false otherwise).
    auto Index = [](double v) { return WholeWithin<long long>(v, WHOLE_TRUNCATE, 0); };
    // Lines outside the visible part would be cut away whole, so only the visible span is walked.
    if (range(grid.dYSpace, visible.top, visible.bottom, grid.dYOrigin, first, last))
        for (long long i = Index(first); i <= Index(last); ++i) {
            // Computed afresh from the index, not by adding the spacing repeatedly, so rounding
            // errors do not build up across the grid.
            const double y = (double)i * grid.dYSpace + grid.dYOrigin;
            DrawLine(dc, visible, CDPoint(area.left, y), CDPoint(area.right, y));
        }
    if (range(grid.dXSpace, visible.left, visible.right, grid.dXOrigin, first, last))
        for (long long i = Index(first); i <= Index(last); ++i) {
            const double x = (double)i * grid.dXSpace + grid.dXOrigin;
            DrawLine(dc, visible, CDPoint(x, area.top), CDPoint(x, area.bottom));
        }
    dc->SelectObject(old);
}

void CDrawOutput::DrawImage(CDC* dc, CDRect rect, HDIB dib) {
    if (!CanDraw())
        return;
    CRect destination = PPtoCP(rect);
    if (!dib)
        return;
    LPVOID locked = GlobalLock(dib);
    // The source is the whole picture; its size is read from the DIB, which must be locked for
    // that.
    CRect source(0, 0, (int)DIBWidth(locked), (int)DIBHeight(locked));
    GlobalUnlock(dib);
    CPalette* palette = new (std::nothrow) CPalette;
    if (!palette) {
        AfxMessageBox("Mem Alloc Error");
        return;
    }
    // Without a usable palette the picture is still painted, with a null palette.
    if (!CreateDIBPalette(dib, palette)) {
        delete palette;
        palette = nullptr;
    }
    PaintDIB(dc->m_hDC, &destination, dib, &source, palette);
    // The palette belongs to this function and is released after painting; deleting null does
    // nothing. The DIB handle is not freed here and stays with the caller.
    delete palette;
}
