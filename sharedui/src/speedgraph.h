// The speed graphs of the speed pages: a black frame, red axes with arrow heads and letters, and the
// acceleration ramp drawn from a pulse period table (periods with repeat counts).
//
// The horizontal axis runs over the running time (sum of count x period) or the running pulse count; the
// height of each step is proportional to 1 / period, with the next-to-last period of the table at the
// top. A table of fewer than two entries draws no curve and no texts.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

#include <cstdint>
#include <vector>

struct SpeedGraphStep {
    uint32_t period; // clock ticks per pulse
    uint32_t count;  // pulses at that period
};
using SpeedGraphTable = std::vector<SpeedGraphStep>;

struct SpeedGraphScale {
    bool byPulses;      // horizontal axis: pulse count instead of time
    double tickSeconds; // seconds per clock tick
    double clock;       // ticks per second
    double step;        // millimetres per pulse
};

// Frames the item rectangle, draws the axes with their letters in red and returns the rectangle shrunk by
// 5 pixels on every side, in which the curve is drawn.
CRect DrawSpeedGraphFrame(CDC& dc, CRect item, const char* hLetter, const char* vLetter);
// Draws the curve and, at the right edge 6, 4 and 2 text heights above the bottom, "L=", "T=" and "V="
// (path length in mm, time in s, top speed in mm/s). Returns FALSE when the table gives no curve.
BOOL DrawSpeedGraphCurve(CDC& dc, CRect rect, const SpeedGraphTable& table, const SpeedGraphScale& scale);

// Fills the curve type list of a speed page (strings 40121, 40123 and 40124) when it is empty.
void FillCurveTypeList(CWnd& page, int id);

// Inserts the columns of a sweep table list: column i headed by string heads[i], as wide as the wider of
// its header and its sample ("9999" for the first `wholeColumns`, "9.99" after) plus 24 pixels.
void BuildSweepListColumns(CListCtrl& list, const UINT* heads, int count, int wholeColumns);
