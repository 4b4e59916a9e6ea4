// Helpers of the laser mode and layer tables: the parser of layer lists typed by the user, the 256-entry
// power table of a laser path and the clamps of the power curve dialog.
#pragma once

#include "lasermodeinfo.h"
#include "toolroute_api.h"
#include "winport.h"

inline constexpr int POWER_TABLE_SIZE = 256;

// Parses a layer list such as "1, 3-5 8" into layers (emptied first), sorted ascending without
// duplicates. Digits form a number; "-" makes the number before it (0 when none) the start of a range;
// any other character ends a number, which then closes the range (both ends included, either direction)
// or stands alone. Blanks after "-" are allowed; a blank before "-" ends the number. Layer numbers above
// what a 16-bit list holds are left out.
TOOLROUTE_API void GetLayerID(CWordArray& layers, CString text);

// Builds a path's power table from its mode's power curve (points: x ascending, power in percent):
// linear between the points from (0, 0), indices placed by x 255 / a with a the last point's x, made
// non-decreasing and scaled to 0..255. A curve of no points gives an all-zero table; a last x of
// POWER_CURVE_EPS or less places every point at index 0. The mode is only read: output leaves a path's
// mode as the document holds it, so that it keeps matching its entry of the mode table.
TOOLROUTE_API void BuildPowerTable(BYTE table[POWER_TABLE_SIZE], const tagLASERMODEINFO& mode);
// The x value a of the curve's last point, which the records that carry the curve's end write; the
// mode's speed word when the curve has no points.
TOOLROUTE_API int16_t PowerCurveEnd(const tagLASERMODEINFO& mode);
inline constexpr double POWER_CURVE_EPS = 0.00001;

// v := low when v <= low, then v := high when v >= high; returns &v.
TOOLROUTE_API int* LimitIntValue(int& v, int low, int high);
// v := low when v is not greater than low, then v := high when v >= high; returns &v.
TOOLROUTE_API float* LimitFloatValue(float& v, float low, float high);
