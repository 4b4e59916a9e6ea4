// Drawings of plotters and embroidery machines read whole into rings, in millimetres and in the y
// direction of their formats (y up): HPGL plot files (40 plotter units to the millimetre, through the
// print-data reader) and stitch files of embroidery machines (3-byte stitch records in 0.1 mm steps).
//
// Both read files from outside: a truncated or damaged file gives the rings read up to the damage, never
// more than the file holds and never a crash. A file that takes the pen or needle to a place past the
// import's bound (importbound.h), named or reached step by step, is refused whole: nothing is read of it.
#pragma once

#include "ingestor_api.h"
#include "ringarray.h"
#include "winport.h"

// Stitch files: a 512-byte text head, then 3-byte records to the end record.
inline constexpr int DST_HEAD_BYTES = 512;
inline constexpr int DST_RECORD_BYTES = 3;
inline constexpr double DST_MM_PER_STEP = 0.1;
// What GetPlt and GetDst return for a file refused whole for a place past the import's bound (out is
// then empty); IMPORT_COORD_REFUSAL says why.
inline constexpr int PLOT_PLACE_REFUSED = -1;

// Every pen group of the plot file appended to out (emptied first), one ring per pen-down stretch.
// Returns the ring count; 0 when the file cannot be opened or draws nothing; PLOT_PLACE_REFUSED.
INGESTOR_API int GetPlt(CRingArray& out, CString& path);
// The stitches of a stitch file appended to out (emptied first): each run of sewn stitches is one ring of
// lines, a jump or a colour change starts the next ring, the end record (or the end of the file) ends the
// drawing; a ring's attribute is its colour number (0 for the first colour). Returns the ring count; 0 when
// the file cannot be opened, is shorter than its head or sews nothing; PLOT_PLACE_REFUSED where a jump or
// stitch goes past the import's bound.
INGESTOR_API int GetDst(CRingArray& out, CString& path);
