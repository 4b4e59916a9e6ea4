// The strings and the templates of the device configuration pages, registered in code.
#pragma once

namespace sharedui {

// Registers them (again, which is harmless); the pages call it when they are constructed.
void RegisterConfigPageResources();

} // namespace sharedui
