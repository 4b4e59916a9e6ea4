// Messages between the library's long passes and the windows of the thread that runs them.
#pragma once

#include "winport.h"

namespace motionplan_detail {

// Sends the message to the main window only when that window belongs to the calling thread. The station
// runs conversions on a worker thread while its main window belongs to the user interface thread, which
// may be waiting for the conversion to end: a message sent across would hold the pass until that thread
// pumps again.
void SendToOwnMainWindow(UINT message, WPARAM wParam);

// Dispatches at most one waiting message of the calling thread, so that its windows stay alive.
void DispatchOneMessage();

} // namespace motionplan_detail
