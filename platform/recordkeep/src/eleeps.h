// The PostScript reader (EPS, PS and the older AI files) that CEleSet::ProcessEpsFile runs.
#pragma once

#include "recordkeep_api.h"

#include "importbound.h"
#include "ringarray.h"

#include <cstddef>
#include <string>

namespace recordkeep {

// The most figures one import makes (the DXF reader holds to the same number).
inline constexpr size_t IMPORT_MAX_FIGURES = 4000000;

// What one run of the interpreter may take: processor time, time by the clock (a backstop when the
// machine is busy), memory of the interpreter, bytes of paths it reports, and figures made of them
// (the figures of clipping paths, and those cut by them, counted each time a clip is applied).
struct EpsLimits {
    double cpuSeconds = 30;
    double wallSeconds = 120;
    size_t memoryBytes = size_t(1) << 30;
    size_t outputBytes = size_t(512) << 20;
    size_t figures = IMPORT_MAX_FIGURES;
};
RECORDKEEP_API EpsLimits GetEpsLimits();
// Replaces the limits of the runs that start after it (the tests shorten them).
RECORDKEEP_API void SetEpsLimits(const EpsLimits& limits);

enum class EpsResult {
    Read,              // out holds every path the file painted (possibly none)
    Refused,           // the interpreter stopped on an error in the file
    TooLarge,          // a coordinate past the import's bound (IMPORT_COORD_LIMIT), or not finite
    TimedOut,          // the run passed a limit of time or output
    TooManyFigures,    // the paths make more figures than the limit
    Clipped,           // a path painted through a clip of the file's own passes the page's edge
    NoMemory,          // memory ran out while reading the report
    FileAccess,        // the interpreter stopped on a file it may not read or write (it writes none at all)
    NoTemporaryFolder, // the machine's temporary folder cannot hold the interpreter's private folder
    NotStarted,        // the machine could not start the interpreter (no process or pipe left)
};

// Runs the PostScript text and puts every path it painted into out, as the file's clips let it be seen,
// in millimetres, turned into the design's frame: a point (x, y) of the page (points, y up) becomes
// (x, pageHeight - y). out is emptied unless the result is Read. The interpreter sees no file of the
// user's (see eleeps.cpp). For NoTemporaryFolder and NotStarted, machineFault (when given) receives what
// failed, naming the folder: those are failures of the machine, not of the file.
RECORDKEEP_API EpsResult ReadEpsPaths(const std::string& text, double pageHeight, CRingArray& out,
                                      std::string* machineFault = nullptr);

} // namespace recordkeep
