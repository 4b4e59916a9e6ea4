// Elapsed time on the tick counter. Stored ticks use 0 for "not set", so a tick taken when the counter
// reads 0 is stored as 1 (StoredTick); a time-out always compares a TicksSince result, which stays right
// across the 32-bit wrap of the counter.
#pragma once

#include "winport.h"

// Largest difference read as elapsed time; a larger one means the start lies slightly in the future.
inline constexpr DWORD kTicksSinceLimit = 0xF0000000;

// 0 when start is 0; otherwise the milliseconds since start in wrapping 32-bit arithmetic, or 0 when
// that exceeds kTicksSinceLimit.
DWORD TicksSince(DWORD start);

// The current tick count as a stored tick: never 0.
DWORD StoredTick();
