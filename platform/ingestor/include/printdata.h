// Print data: plot files in HPGL, the vector form that plotter drivers write when printing to a file,
// read group by group into rings. Lengths come in plotter units, 40 to the millimetre; rings are in
// millimetres. IN, SP, PU, PD, PA and PR are understood; every other command is skipped with its
// parameters (labels and escape sequences too).
#pragma once

#include "ingestor_api.h"
#include "ringarray.h"
#include "winport.h"

inline constexpr double PRINTDATA_UNITS_PER_MM = 40.0;
// Modes: the y axis as the plotter has it (up, as in the design), or mirrored (y down).
inline constexpr int PRINTDATA_MODE_PLOTTER = 0;
inline constexpr int PRINTDATA_MODE_MIRROR_Y = 1;
// The smallest buffer a call can work with.
inline constexpr int PRINTDATA_MIN_BUFFER = 256;
// What a call returns once the file has moved the pen to a place past the import's bound
// (importbound.h): the file is refused whole, the call's rings are empty, and every later call with the
// same state gives it again.
inline constexpr int PRINTDATA_REFUSED = 2;

// Reads the next group of the file into rings (emptied first): the contours drawn with one pen, or, in a
// long group, as many whole contours as follow one another in about a buffer of the file. Each pen-down
// stretch is one ring of lines. state starts at 0 and carries the place in the file from call to call,
// and the caller's buffer carries the pen between calls: pass the same buffer each time (another buffer
// also works, it only costs reading the file again up to the place). Mode 0 keeps the plotter's y
// direction, any other mode mirrors y. Returns 0 while the file goes on and nonzero at its end, on a read
// error, for a state outside the file or a buffer smaller than PRINTDATA_MIN_BUFFER; the rings of the
// call that returns nonzero are still valid, except for PRINTDATA_REFUSED: a place of the file (drawn or
// not, absolute or reached by relative moves) past the import's bound, after which the caller drops the
// groups it has read.
INGESTOR_API int GetPrintData(CRingArray& rings, CFile& file, void* buffer, int bufferSize, int& state, int mode);
