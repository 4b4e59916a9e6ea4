// The dialog layouts and strings of the library, registered once at its start (resource ids in
// hostlinkres.h of the include folder).
#pragma once

namespace hostlink {

void RegisterHostlinkResources();

} // namespace hostlink
