// The templates and pictures of the arc, split, transform, stretch, corner and print dialogs, which the
// resource library registers while it is loaded.
#pragma once

namespace flatcanvasres {

void RegisterMoreToolDialogs();
void UnregisterMoreToolDialogs();

} // namespace flatcanvasres
