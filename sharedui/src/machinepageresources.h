// The templates of the machine pages, the device-choice dialog and the strings and tool bars of the device
// and space-cut bars, registered in code.
#pragma once

namespace sharedui {

// Registers them once; the pages, bars and the dialog call it when they are constructed.
void RegisterMachinePageResources();

} // namespace sharedui
