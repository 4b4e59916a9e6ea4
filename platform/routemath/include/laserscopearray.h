// The slope fill: horizontal scan lines across a relief given by 3D lines. The outline lies flat at
// z = 0; the other lines (the bevel's inner line, ridges and hips) carry its height. Each scan line
// gives one group of points: for every stretch inside the outline, its two ends at z = 0 and, between
// them, the points where the scan crosses the relief's lines, with their heights. Between two points of
// a group the relief is a plane, so it is linear along the scan. A line counts where a scan meets it from
// its lower end up to, not including, its upper end: a scan that runs through a vertex or along an edge
// of the outline takes the shape just above it, and a vertex pointing into the shape ends one stretch and
// starts the next.
#pragma once

#include "routemath_api.h"

#include "3ddpoint.h"
#include "winport.h"

#include <vector>

class ROUTEMATH_API CLaserScopeArray {
public:
    CLaserScopeArray();
    ~CLaserScopeArray();
    CLaserScopeArray(const CLaserScopeArray&) = delete;
    CLaserScopeArray& operator=(const CLaserScopeArray&) = delete;

    // A line of the relief; both ends at z = 0 make it part of the outline.
    void Add3DLine(const C3DDPoint& a, const C3DDPoint& b);
    // Fill style 0 (scan lines along x) is the one there is; factor is kept, not read.
    void SetFillStyle(int style, double factor);
    // The distance between scan lines, mm.
    void SetMinKnifeWidth(double width);
    // Replaces points and counts by the scan lines from the smallest y upwards; line mode 0 runs every
    // line towards larger x, any other mode alternates. Returns the number of groups; none for a
    // spacing that is not a positive number or would need more than SCOPE_MAX_LINES lines.
    int GetLaserFillPath(CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& counts, int lineMode);

    static constexpr double SCOPE_MAX_LINES = 2000000;

private:
    struct Line {
        C3DDPoint a, b;
        bool outline;
    };
    std::vector<Line> m_Lines;
    int m_nStyle = 0;
    double m_dFactor = 1.0;
    double m_dSpacing = 0;
};
