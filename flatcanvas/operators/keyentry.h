// What the drawing tools share: points between page and user coordinates for keyboard entry, erasing the
// preview of the shape in hand, handing a typed shape to the view at once, the tools' test for one point, and
// the clip rectangle of a preview.
#pragma once

#include "operator.h"
#include "decimalword.h"
#include "zoom2dview.h"

#include <cmath>

namespace toolentry {

// The page point in user coordinates. A dialog's float field takes each value rounded once; sizes are
// worked out on these values first (a width is the float nearest the difference of the two edges, not the
// difference of two edges already rounded).
inline CDPoint ToUser(CZoom2DView* view, CDPoint p) {
    return view->PPtoUP(p);
}

inline CDPoint ToPage(CZoom2DView* view, double x, double y) {
    CDPoint u(x, y);
    return view->UPtoPP(u);
}

// A point typed into a dialog's float fields: it enters the drawing as the decimals typed (each float's
// shortest decimal), not as the floats' binary values.
inline CDPoint ToPage(CZoom2DView* view, float x, float y) {
    return ToPage(view, DecimalValue(x), DecimalValue(y));
}

// Draws the tool's preview once more, which takes it off the screen.
inline void Erase(COperator& tool, CZoom2DView* view) {
    CClientDC dc(view);
    tool.OnDraw(&dc);
}

// Hands the tool's shape to the view with the tool's command id; an empty result adds nothing.
inline void HandOver(COperator& tool, CZoom2DView* view) {
    CRingArray rings;
    int kind = 0;
    tool.GetLastResult(rings, kind);
    if (rings.GetRingNumbers() > 0)
        view->AppendNewGraphEle(rings, kind, (int)tool.GetOperator());
}

// Two points closer than 0.00001 mm in each coordinate count as one.
inline bool SamePoint(const CDPoint& a, const CDPoint& b) {
    return std::fabs(a.x - b.x) < 0.00001 && std::fabs(a.y - b.y) < 0.00001;
}

// The device context's clip box in page coordinates (the client area when the box is empty).
inline CDRect PreviewClip(CZoom2DView* view, CDC* dc) {
    CRect box;
    dc->GetClipBox(&box);
    if (box.IsRectEmpty())
        view->GetClientRect(&box);
    CDrawOutput* out = view->GetDrawOutput();
    return CDRect(out->CPtoPP(box.TopLeft()), out->CPtoPP(box.BottomRight()));
}

} // namespace toolentry
