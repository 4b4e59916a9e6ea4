// The PostScript reader (EPS, PS and the older AI files) that CEleSet::ProcessEpsFile runs.
#pragma once

#include "recordkeep_api.h"

#include "ringarray.h"

#include <cstddef>
#include <string>

namespace recordkeep {

// The largest coordinate, in millimetres, that an imported drawing may hold; a file with a coordinate
// beyond it (or one that is not finite) is refused whole.
inline constexpr double IMPORT_MAX_COORD_MM = 1e6;

// What one run of the interpreter may take: processor time, time by the clock (a backstop when the
// machine is busy), memory of the interpreter, and bytes of paths it reports.
struct EpsLimits {
    double cpuSeconds = 30;
    double wallSeconds = 120;
    size_t memoryBytes = size_t(1) << 30;
    size_t outputBytes = size_t(512) << 20;
};
RECORDKEEP_API EpsLimits GetEpsLimits();
// Replaces the limits of the runs that start after it (the tests shorten them).
RECORDKEEP_API void SetEpsLimits(const EpsLimits& limits);

enum class EpsResult {
    Read,     // out holds every path the file painted (possibly none)
    Refused,  // the interpreter stopped on an error, or could not be started
    TooLarge, // a coordinate beyond IMPORT_MAX_COORD_MM, or not finite
    TimedOut, // the run passed a limit of time or output
};

// Runs the PostScript text and puts every path it painted into out, in millimetres, turned into the
// design's frame: a point (x, y) of the page (points, y up) becomes (x, pageHeight - y). out is emptied
// unless the result is Read.
RECORDKEEP_API EpsResult ReadEpsPaths(const std::string& text, double pageHeight, CRingArray& out);

} // namespace recordkeep
