// What the direct drawing operations of CDrawOutput read besides their geometry: the background grid
// description and the cells of the flag bitmap from which handles are drawn.
#pragma once

#include <cstddef>

// Handle cells of the flag bitmap: 8 x 8 pixel glyphs side by side at these x positions.
inline constexpr int HANDLE_CELL_PLAIN = 0;   // plain selection frame
inline constexpr int HANDLE_CELL_MARKED = 8;  // marked selection frame
inline constexpr int HANDLE_CELL_NORMAL = 16; // selection frame, nodes
inline constexpr int HANDLE_CELL_SIZE = 8;    // pixels each way

// The background grid, filled by its owner. The first and fourth fields belong to the owner and are not
// read by the drawing.
struct tagBACKGRID {
    double dFirst;   // owner's value, offset 0
    double dYSpace;  // spacing of the horizontal lines, mm, offset 8
    double dXSpace;  // spacing of the vertical lines, mm, offset 16
    double dFourth;  // owner's value, offset 24
    double dXOrigin; // x through which a vertical line runs, mm, offset 32
    double dYOrigin; // y through which a horizontal line runs, mm, offset 40
};
static_assert(sizeof(tagBACKGRID) == 48 && offsetof(tagBACKGRID, dYSpace) == 8 &&
              offsetof(tagBACKGRID, dXSpace) == 16 && offsetof(tagBACKGRID, dXOrigin) == 32 &&
              offsetof(tagBACKGRID, dYOrigin) == 40);
