// The layouts and strings of the device selection, the file page and the move-control sheet; registered
// with the library's other resources.
#pragma once

#include "winport.h"

#include <vector>

namespace hostlink {

std::vector<winport::DialogTemplate> DeviceTemplates();
std::vector<winport::StringTableEntry> DeviceStrings();

} // namespace hostlink
