// The 3D engraving preparation behind NetPrepare3DEngraveData and the station's job conversion: one call
// writes a whole network controller data file from polylines in millimetres.
#pragma once

#include "motionplan.h"

#include <cstdint>
#include <span>

namespace motionplan_detail {

enum class EngraveStatus {
    Ok,
    Stopped,  // the stop flag was set; the file holds what was written so far
    BadInput, // nothing was written and no record was changed
    Failed,   // a piece could not be planned, or the finished file did not simulate
};

struct EngraveJob {
    std::span<CV3DDPoint> points;       // all polylines in order; scaled while planning, given back in mm
    std::span<const uint32_t> counts;   // points of each polyline
    std::span<const tagCTRLPARA> ctrls; // one per polyline (at least as many as counts)
};

struct EngraveRecords {
    tagNETDEVICEPARA& device;
    tagNETSPEEDPARA& speed1;
    tagNETSPEEDPARA& speed2;
    tagNETSWEEPACCPARA& sweep;
};

// Bytes before the first move record of a 3D engraving file: header, tool-section tables, period table
// and repeat-count table.
constexpr int kEngraveStartBytes = 5120;

// Writes the file (empty, open for reading and writing) and simulates it. `stop` (may be null) is read
// between polylines and chunks. `seconds` receives the simulated running time.
EngraveStatus Prepare3DEngrave(CFile& file, const CString& name, const EngraveJob& job,
                               const tagSPEEDRULER& rule, double lift, const EngraveRecords& records,
                               const volatile int32_t* stop, uint32_t& seconds);

} // namespace motionplan_detail
