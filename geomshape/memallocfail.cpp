/*
 * Tells the user through a message box that an allocation failed.
 */
#include "memallocfail.h"

#include "winport.h"

void ShowMemAllocFail() {
    AfxMessageBox("MemAlloc Fail", MB_OK);
}
