// The bound on the written pages that released VirtualAlloc regions keep for the next regions of their size
// (see globalmem.h): 256 MB, at most a 32nd of the machine's memory; regions taken for overwriting; and
// release batches.
#pragma once

#include "winport/wintypes.h"

#include <cstddef>

namespace winport {
// Sets the bound in bytes and returns the one before (tests of the bound). Regions already kept stay kept.
WINPORT_API size_t SetKeptPageLimit(size_t bytes);
// Whether the written pages of released regions are found with the system's scan of its page map where the
// system has one (the default), or by reading the page map entry by entry (the way of older systems); returns
// the setting before (tests of both ways).
WINPORT_API bool UsePageMapScan(bool use);

struct PageOverwriteState;

// While a PageOverwrite lives, regions that VirtualAlloc hands out on its thread are not cleared when they
// are taken: a kept region still holds the bytes its last holder wrote. It is meant for a caller that writes
// what it takes before anything reads it (a load filling new figure blocks), and that reports each stretch it
// wrote (Written). When the scope ends, every byte of those regions that was held from before and was not
// reported written is cleared, so from then on the regions read as VirtualAlloc promises (zeros wherever
// their holder has not written). Until then nothing may read a byte of them that the caller did not write.
// A region released before the scope ends goes back when it ends. Prepare has the system give the missing
// pages of a stretch about to be written in one call, instead of one fault for each page. Scopes nest; a
// region belongs to the innermost scope of the thread that took it.
class WINPORT_API PageOverwrite {
public:
    // expectedBytes: about how many bytes will be written from the start of a region taken (0: not known),
    // so that a kept region written about as far is taken.
    explicit PageOverwrite(size_t expectedBytes = 0);
    ~PageOverwrite();
    PageOverwrite(const PageOverwrite&) = delete;
    PageOverwrite& operator=(const PageOverwrite&) = delete;

    // [at, at + bytes) of a region taken in this scope is about to be written.
    void Prepare(void* at, size_t bytes);
    // Every byte of [at, at + bytes) has been written.
    void Written(const void* at, size_t bytes);

private:
    PageOverwriteState* m_state;
};

// While a PageReleaseBatch lives, regions released with VirtualFree (on any thread) wait; when the last batch
// ends they are settled together: kept within the bound or given back to the system, regions that lie side
// by side in one call. Meant for freeing many regions at once (a set of drawing closing), which would
// otherwise give its pages back a few regions at a time, a system call and a flush of the processors'
// address caches for each stretch. Regions released within a batch are not handed out again before it ends.
class WINPORT_API PageReleaseBatch {
public:
    PageReleaseBatch();
    ~PageReleaseBatch();
    PageReleaseBatch(const PageReleaseBatch&) = delete;
    PageReleaseBatch& operator=(const PageReleaseBatch&) = delete;
};
} // namespace winport
