// Units and tolerances of the ring export writers (CRingArray::WriteEps, WritePlt, WriteDXF).
#pragma once

// PostScript points per millimetre (72 / 25.4).
inline constexpr double EPS_POINTS_PER_MM = 2.834645669291339;
// HPGL plotter units per millimetre, and the Bezier flattening tolerance in mm (one plotter unit).
inline constexpr double HPGL_UNITS_PER_MM = 40.0;
// The largest plotter unit a plot holds either way of its origin (its numbers are 32-bit): about 53 687 091 mm.
inline constexpr double HPGL_MAX_UNITS = 2147483647.0;
inline constexpr double HPGL_CURVE_TOLERANCE = 0.0254;
// DXF Bezier flattening tolerance in mm, and the usual first handle of an ENTITIES section.
inline constexpr double DXF_CURVE_TOLERANCE = 0.001;
inline constexpr int DXF_FIRST_HANDLE = 63;
