// The job name that the panel program hands to the station names the job's folder below "Jobs\", its
// files and its two panel queues, so it must not lead anywhere else.
#pragma once

#include "winport.h"

// True when name (already trimmed, '/' turned into '\') stays inside the jobs folder: not empty, no ".."
// or "." component, no empty component (so no leading '\' and no "\\"), no drive or stream colon and no
// control characters. A name with inner folders ("sub\job") is accepted.
bool IsSafeJobName(const CString& name);
