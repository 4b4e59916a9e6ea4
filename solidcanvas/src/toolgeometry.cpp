// Tool geometry: the cutting width of each shape at a depth, the tip width, the inverse (the depth at
// which a width is reached) and the comparison of two tools.
//
// A tool stands tip down; depth h is measured from its lowest point up along the axis. The V-cone and the
// tipped cone widen along a flank at angle A to the axis; the ball and the rounded corners follow a circle
// of radius R. Above the cutting part the width stays the top width T.
#include "geomconst.h"
#include "toolparafile.h"

#include <cmath>

namespace {

// The shape as measured: codes outside 0 to 4 count as flat.
int MeasuredShape(const tagTOOLPARA& tool) {
    return tool.nToolType >= 0 && tool.nToolType < TOOL_SHAPE_COUNT ? tool.nToolType : TOOL_SHAPE_FLAT;
}

double Tan(double degrees) {
    return std::tan(degrees * TOOL_DEG_TO_RAD);
}

// Half the chord of a circle of radius r at height h above its lowest point (NaN beyond the circle).
double CircleHalfWidth(double r, double h) {
    return std::sqrt(r * r - (r - h) * (r - h));
}

} // namespace

double GetToolTopWidthByHeight(tagTOOLPARA& tool, double h) {
    const double T = tool.dTopWidth, B = tool.dBottomWidth, R = tool.dRadius, A = tool.dAngle;
    double W = T;
    switch (MeasuredShape(tool)) {
    case TOOL_SHAPE_VCONE: {
        const double c = h * Tan(A);
        W = c < (T - B) / 2 ? B + 2 * c : T;
        break;
    }
    case TOOL_SHAPE_BALL:
        W = h < R - std::sqrt(R * R - T * T / 4) ? 2 * CircleHalfWidth(R, h) : T;
        break;
    case TOOL_SHAPE_BULLNOSE:
        W = h <= R ? (T - 2 * R) + 2 * CircleHalfWidth(R, h) : T;
        break;
    case TOOL_SHAPE_TIPPEDCONE:
        if (h < R) {
            W = B + 2 * CircleHalfWidth(R, h);
        } else {
            const double c = (h - R) * Tan(A);
            W = c <= (T - B - 2 * R) / 2 ? B + 2 * (R + c) : T;
        }
        break;
    default:
        break;
    }
    if (!(W >= 0)) // negative, or a root of a negative number
        W = T;
    return W / 2;
}

double GetToolBottomWidth(tagTOOLPARA& tool, double) {
    double W;
    switch (MeasuredShape(tool)) {
    case TOOL_SHAPE_VCONE:
    case TOOL_SHAPE_TIPPEDCONE:
        W = tool.dBottomWidth;
        break;
    case TOOL_SHAPE_BALL:
        W = TOOL_LEAST_TIP_WIDTH;
        break;
    case TOOL_SHAPE_BULLNOSE:
        W = tool.dTopWidth - 2 * tool.dRadius;
        break;
    default:
        W = tool.dTopWidth;
        break;
    }
    return W < GEOM_EPS ? TOOL_LEAST_TIP_WIDTH : W;
}

double ChangeToolWidthToHeight(tagTOOLPARA& tool, double w) {
    const double T = tool.dTopWidth, B = tool.dBottomWidth, R = tool.dRadius, A = tool.dAngle;
    const double W = 2 * w;
    switch (MeasuredShape(tool)) {
    case TOOL_SHAPE_VCONE:
        if (std::fabs(A) < GEOM_EPS)
            return 0;
        if (W >= T)
            return ((T - B) / 2) / Tan(A);
        if (W < B)
            return 0;
        return (w - B / 2) / Tan(A);
    case TOOL_SHAPE_BALL:
        return w < T / 2 ? R - std::sqrt(R * R - w * w) : R - std::sqrt(R * R - T * T / 4);
    case TOOL_SHAPE_BULLNOSE: {
        const double F = T - 2 * R;
        if (W < F)
            return 0;
        if (W > T)
            return R;
        return R - std::sqrt(R * R - (w - F / 2) * (w - F / 2));
    }
    case TOOL_SHAPE_TIPPEDCONE:
        if (W < B + GEOM_EPS)
            return 0;
        if (W < B + 2 * R)
            return R - std::sqrt(R * R - (w - B / 2) * (w - B / 2));
        if (std::fabs(A) <= GEOM_EPS)
            return R;
        if (W < T)
            return R + (w - B / 2 - R) / Tan(A);
        return R + ((T - B) / 2 - R) / Tan(A);
    default:
        return 0;
    }
}

int IsSameToolPara(tagTOOLPARA& a, tagTOOLPARA& b) {
    if (a.nToolType != b.nToolType)
        return 0;
    auto same = [](double x, double y) { return !(std::fabs(x - y) > GEOM_EPS); };
    switch (MeasuredShape(a)) {
    case TOOL_SHAPE_VCONE:
        return same(a.dAngle, b.dAngle) && same(a.dTopWidth, b.dTopWidth) &&
               same(a.dBottomWidth, b.dBottomWidth);
    case TOOL_SHAPE_BALL:
    case TOOL_SHAPE_BULLNOSE:
        return same(a.dTopWidth, b.dTopWidth) && same(a.dRadius, b.dRadius);
    case TOOL_SHAPE_TIPPEDCONE:
        return same(a.dAngle, b.dAngle) && same(a.dTopWidth, b.dTopWidth) &&
               same(a.dBottomWidth, b.dBottomWidth) && same(a.dRadius, b.dRadius);
    default:
        return same(a.dTopWidth, b.dTopWidth);
    }
}

int IsNewToolPara(CArray<tagTOOLPARA, tagTOOLPARA&>& tools, tagTOOLPARA& t) {
    for (INT_PTR i = 0; i < tools.GetSize(); ++i)
        if (IsSameToolPara(tools[i], t))
            return 0;
    return 1;
}
