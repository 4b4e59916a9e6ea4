// The conversion progress of the station's job conversion: one aligned 32-bit value that the conversion
// thread writes (percent of the pass that runs) and the station's user interface thread reads.
#pragma once

namespace motionplan_detail {

void SetTransProgress(int percent);
int GetTransProgress();

} // namespace motionplan_detail
