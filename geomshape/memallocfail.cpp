// Until the layer's message boxes exist, the message goes to the debug trace; the switch to the
// message box is this one call.
#include "memallocfail.h"

#include "winport.h"

void ShowMemAllocFail() {
    OutputDebugString("MemAlloc Fail\n");
}
