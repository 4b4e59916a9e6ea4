// The one message the record collections show to the user.
#pragma once

// Shows "MemAlloc Fail" with an OK button.
void ShowMemAllocFail();
