// A station job on its way to a controller data file: the move records of its .structs file grouped into
// cutting polylines, joined where a path only lifts and plunges again, its heights normalised to the work
// surface, and the header values that only the whole job gives.
#pragma once

#include "ctrlframe.h"
#include "motionplan.h"

#include <cstdint>
#include <vector>

namespace motionplan_detail {

struct StationJob {
    std::vector<CV3DDPoint> points; // all polylines in order, mm; only X, Y and Z are set
    std::vector<uint32_t> counts;   // points of each polyline
    std::vector<tagCTRLPARA> ctrls; // the settings in force when each polyline was closed
};

enum class ReadStatus {
    Ok,
    Stopped,   // the stop flag was set
    NotFinite, // a move record's target is not a finite number
};

// Reads every whole 118-byte record of the move file (from its start) into polylines. Records of unknown
// kinds are skipped; the progress (records counted x 100 / record count) goes to the conversion progress.
// `job` supplies the first feed speed and, as a hint for the arrays' size, its item count (any value).
ReadStatus ReadMoveFile(CFile& in, const JOB_INFO& job, const volatile int32_t* stop, StationJob& out);

// Joins consecutive polylines where the second starts by plunging at the X and Y where the first ended:
// the lift and the plunge collapse into one move from the arrival to the departure point.
void JoinVerticalJoints(StationJob& job);

// The cut range (low A, high B) and the travel plane C of a job, in the job's own heights.
struct DepthRange {
    double low = 0, high = 0, travel = 0;
};
DepthRange FindDepthRange(const StationJob& job);

// Turns every Z into a depth below the work surface (0 the surface, positive in the material) and returns
// the surface offset.
double NormaliseHeights(StationJob& job, const DepthRange& range);

// What the header completion needs beside the points.
struct StationHeaderValues {
    double surfaceOffset = 0; // mm, from NormaliseHeights
    double slowDown = 0;      // mm
    tagNETAXISPARA zAxis{};   // the controller's own Z axis (before the axes were unified)
    uint32_t seconds = 0;     // the simulated running time
    ULONGLONG fileLength = 0; // bytes of the finished data file
};

// Whether the slow-down distance (mm) fits its header word: whole Z pulses (truncated, as the header
// takes them) from 0 to 65535.
bool SlowDownFitsItsWord(double mm, const tagNETAXISPARA& zAxis);

// The job's extent in mm: the least and most x, y and z of its points; a width or height below the
// planner's tolerance is widened to 1 mm, and a job without points is a default sheet.
struct StationExtent {
    double minX, maxX, minY, maxY, minZ, maxZ;
};
StationExtent ExtentOf(const StationJob& job);
// Whether the extent's x and y fit the header's rectangle words (CtrlRectFits).
bool StationRectFits(const StationExtent& extent);

// Sets the job's extent (ExtentOf the job), lengths, record count, running time and machine values in the
// header.
void CompleteStationHeader(motioncore::CtrlHeader& h, const StationJob& job, const StationExtent& extent,
                           const StationHeaderValues& v);

} // namespace motionplan_detail
