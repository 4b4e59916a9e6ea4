// Design path type codes: the integer that names a path kind in every archive and file holding paths
// (GetDesignPathType). No kind has code 4, 10 to 30, 34 or 35.
#pragma once

inline constexpr int DESIGN_PATH_LASER_CUT = 1;
inline constexpr int DESIGN_PATH_LASER_SWEEP = 2;
inline constexpr int DESIGN_PATH_LASER_IMAGE = 3;
inline constexpr int DESIGN_PATH_LASER_DRILL_POINT = 5;
inline constexpr int DESIGN_PATH_LASER_DRILL_LINE = 6;
inline constexpr int DESIGN_PATH_LASER_DRILL_REGION = 7;
inline constexpr int DESIGN_PATH_EDGE_EXTEND = 8;
inline constexpr int DESIGN_PATH_SET_WORD_CUT_POS = 9;
inline constexpr int DESIGN_PATH_MACHINE_CUT = 31;
inline constexpr int DESIGN_PATH_MACHINE_25CUT = 32;
inline constexpr int DESIGN_PATH_MACHINE_SWEEP = 33;
inline constexpr int DESIGN_PATH_MACHINE_DRILL_POINT = 36;
inline constexpr int DESIGN_PATH_MACHINE_DRILL_LINE = 37;
inline constexpr int DESIGN_PATH_MACHINE_DRILL_REGION = 38;

// A laser path reports a code in 1..8 (the edge-extend kind included), a machine path one in 31..39;
// kind 9 is neither.
inline constexpr int DESIGN_PATH_LASER_FIRST = 1;
inline constexpr int DESIGN_PATH_LASER_LAST = 8;
inline constexpr int DESIGN_PATH_MACHINE_FIRST = 31;
inline constexpr int DESIGN_PATH_MACHINE_LAST = 39;

// Calc types of a path: how it was derived from its element.
inline constexpr int PATH_CALC_CONTOURS = 1;   // from the element's contours
inline constexpr int PATH_CALC_POINT_FILL = 2; // point fill from a seed point
inline constexpr int PATH_CALC_BY_COLOR = 3;   // by colour index

// Document versions from which the base record of a path holds the layer, the extend style and the
// order number.
inline constexpr int PATH_DOC_VERSION_LAYER = 208;
inline constexpr int PATH_DOC_VERSION_EXTEND = 209;
inline constexpr int PATH_DOC_VERSION_ORDER = 215;
// Up to this document version the laser mode table holds the older, shorter mode records.
inline constexpr int PATH_DOC_VERSION_OLD_MODES = 218;
// The version of the records the paths write (WriteEle writes every field): read back at it, a record
// gives the path it was written from.
inline constexpr int PATH_DOC_VERSION_WRITTEN = 219;

// String id of the name of a path without a kind of its own.
inline constexpr unsigned IDS_PATH_NULL_NAME = 51015;
