// The layouts and strings of the device selection, the file page and the move-control sheet; registered
// with the library's other resources.
#pragma once

namespace hostlink {

void RegisterDeviceResources();

} // namespace hostlink
