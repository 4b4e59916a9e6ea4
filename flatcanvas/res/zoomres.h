// The zoom views' context menu, the pictures of the handles and of the pan anchor, and the cursors of
// the zoom tools, which the resource library registers while it is loaded.
#pragma once

namespace flatcanvasres {

void RegisterZoomResources();
void UnregisterZoomResources();

} // namespace flatcanvasres
