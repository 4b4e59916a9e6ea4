// The conversion progress of the station's job conversion: one aligned 32-bit value that the conversion
// thread writes (percent of the pass that runs) and the station's user interface thread reads. Beside it,
// why the last conversion failed, in words the user can act on.
#pragma once

#include <string>

namespace motionplan_detail {

void SetTransProgress(int percent);
int GetTransProgress();

// The reason of the failure: the first one set since the last clear is kept (what failed first is what
// the user can mend; the steps that give up after it add nothing).
void ClearTransFailure();
void SetTransFailure(const std::string& reason);
std::string GetTransFailure();
// printf into a reason (up to 511 bytes).
std::string FailureWords(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace motionplan_detail
