/*
 * Measures elapsed milliseconds across the counter's wrap: from 0xFFFFFF00 to 0x100 gives 512.
 */
#include "common/ticksince.h"

DWORD TicksSince(DWORD start) {
    if (start == 0)
        return 0;
    const DWORD elapsed = GetTickCount() - start;
    return elapsed <= kTicksSinceLimit ? elapsed : 0;
}

DWORD StoredTick() {
    const DWORD now = GetTickCount();
    return now != 0 ? now : 1;
}
