// The templates of the guide-line editor, the grid fill dialog and the bitmap trace wizard's pages, which
// the resource library registers while it is loaded.
#pragma once

namespace flatcanvasres {

void RegisterTraceDialogs();
void UnregisterTraceDialogs();

} // namespace flatcanvasres
