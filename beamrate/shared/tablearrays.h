// Moving built tables into the callers' arrays.
#pragma once

#include "winport.h"

#include "pulsetable.h"

namespace motioncore {

// Replaces the arrays' contents by the table (growth step 2048, the arrays' usual size).
void CopyTable(const PulseTable& t, CDWordArray& periods, CWordArray& counts);
// Appends the table behind the arrays' contents.
void AppendTable(const PulseTable& t, CDWordArray& periods, CWordArray& counts);
// Puts the table in front of the arrays' contents.
void PrependTable(const PulseTable& t, CDWordArray& periods, CWordArray& counts);

} // namespace motioncore
