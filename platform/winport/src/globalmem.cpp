#include "winport/globalmem.h"
#include "winport/keptpages.h"
#include "winport/lasterror.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158u
#endif

namespace {

struct Block {
    void* data;
    SIZE_T size; // bytes asked for
    UINT flags;  // GMEM_MOVEABLE or not
    UINT locks;
};

std::mutex g_lock;
std::unordered_map<HGLOBAL, Block> g_blocks; // by handle
std::unordered_map<void*, HGLOBAL> g_byData; // handle of each block's data
std::atomic<int> g_failNext{0};
std::atomic<SIZE_T> g_failBytes{0}; // only allocations of this size fail (0: any)
uintptr_t g_nextHandle = 0x10000; // moveable handles are numbers, never addresses

bool ShouldFail(SIZE_T bytes) {
    const SIZE_T only = g_failBytes.load();
    if (only != 0 && bytes != only)
        return false;
    int n = g_failNext.load();
    while (n > 0)
        if (g_failNext.compare_exchange_weak(n, n - 1))
            return true;
    return false;
}

// A stretch of bytes.
struct Region {
    char* at;
    size_t bytes;
};

// The page map's scan request (Linux 6.7 on; the system headers may predate it): the runs of pages in a
// range that have any of the asked categories, each run one record.
struct PageMapRun {
    uint64_t start, end, categories;
};
struct PageMapScan {
    uint64_t size, flags, start, end, walkEnd, vec, vecLen, maxPages, categoryInverted, categoryMask,
        categoryAnyOfMask, returnMask;
};
static_assert(sizeof(PageMapRun) == 24 && sizeof(PageMapScan) == 96, "the system's layout of the scan request");
constexpr unsigned long kPageMapScan = _IOWR('f', 16, PageMapScan);
constexpr uint64_t kPageIsPresent = 1u << 3, kPageIsSwapped = 1u << 4;

} // namespace

// What an overwrite scope (winport::PageOverwrite) knows of the regions taken within it.
struct winport::PageOverwriteState {
    // A region taken within the scope: the pages it held from before are held[heldBegin, heldEnd) (kept
    // regions only, in address order); below `prepared` its pages were asked for already (Prepare).
    struct Taken {
        char* at;
        size_t bytes;
        size_t heldBegin, heldEnd;
        char* prepared;
    };
    std::vector<Taken> taken;
    std::vector<Region> held;
    std::vector<Region> written; // reported written, in the order reported
    size_t hint = 0;             // bytes a region taken will be written from its start, when known
    size_t* depth = nullptr;     // the open scopes of the thread that opened this one
};

namespace {

// Overwrite scopes of this thread, innermost last; their states are kept for the next scopes.
struct OverwriteScopes {
    std::vector<std::unique_ptr<winport::PageOverwriteState>> states;
    size_t depth = 0;
};
thread_local OverwriteScopes t_scopes;

winport::PageOverwriteState* CurrentScope() { return t_scopes.depth ? t_scopes.states[t_scopes.depth - 1].get() : nullptr; }

// Whether the system gives the pages of a stretch on request (MADV_POPULATE_WRITE, Linux 5.14 on).
std::atomic<bool> g_populate{true};
// Whether the page map's scan may be used (winport::UsePageMapScan).
std::atomic<bool> g_pageMapScan{true};

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void Populate(char* at, size_t bytes) {
    if (madvise(at, bytes, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
        g_populate = false; // the write gives them one by one instead
}

// Address space for VirtualAlloc: reservations of kReservation bytes (smaller ones when the system refuses
// that much) that regions are cut from in order. A released region is kept, by its size, for the next request
// of that size. Up to a bound (kWarmHeld, less on a machine with little memory) released regions keep their
// written pages: the next request of that size takes one of them and has its written pages cleared, which
// costs far less than the system giving and zeroing a fresh page on every first write (a closed page of
// drawing followed by a load of another reuses its figure blocks this way). The written pages are found from
// the system's page map (pages that were swapped out count as written), so the bound counts the memory really
// held and clearing touches only what was written. Released regions are settled together, not one by one:
// they wait until kHeldBack bytes of them are pending, a request finds no room, or the last release batch
// (winport::PageReleaseBatch, open while a set of many blocks closes) ends. Then they are taken in address
// order: while the bound allows, the page map of adjacent ones is read at once and each is kept; the rest go
// back to the system at once, adjacent ones in one call, without their page map (see SettlePending). Giving
// pages back costs a system call and, for written pages, a flush of every processor's address cache, so a
// page of a hundred thousand elements, whose figure blocks lie side by side, goes back in a few calls instead
// of one for each element. Pages are not given back lazily (for the system to take only when it needs
// memory): on a virtual machine writing such a page again costs nearly what a fresh page does, giving it back
// costs two to three times what unmapping does, and until the system takes it the page counts as the
// program's. A waiting region is never handed out, so a region taken always reads as zeros (one taken
// within an overwrite scope from the scope's end on, see winport/keptpages.h).
class PageReserve {
public:
    // A region of bytes (whole pages). Taken within an overwrite scope (scope not null), a kept region is not
    // cleared: it is recorded in the scope with its written pages, which the scope clears where its holder
    // did not write them when it ends.
    void* Take(size_t bytes, winport::PageOverwriteState* scope);
    bool Give(void* p) {
        std::lock_guard<std::mutex> hold(m_lock);
        LiveTable::Entry* entry = m_sizes.Find(p);
        if (!entry || entry->live.released)
            return false;
        if (entry->live.scope) { // goes back when its scope ends
            entry->live.released = true;
            return true;
        }
        const size_t bytes = entry->live.bytes;
        m_sizes.Remove(entry);
        Release(static_cast<char*>(p), bytes);
        return true;
    }
    // The end of an overwrite scope: its regions become ordinary ones; those released meanwhile go back now and
    // are marked gone in the scope (size 0), so that the scope clears nothing of them.
    void EndScope(winport::PageOverwriteState& scope);
    // Release batches: while one is open, released regions only wait; the end of the last one settles them.
    void OpenBatch() {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_batches;
    }
    void CloseBatch() {
        std::lock_guard<std::mutex> hold(m_lock);
        if (--m_batches == 0 && !m_pending.empty())
            SettlePending(true);
    }

private:
    static constexpr size_t kReservation = size_t(1) << 30;
    static constexpr size_t kHeldBack = size_t(16) << 20;
    static constexpr size_t kWarmHeld = size_t(256) << 20;
    // Page map entries read at once (256 MB of address space), and the pieces read for one stretch of pending
    // regions before the bound is looked at again.
    static constexpr size_t kMapPiece = 65536;
    static constexpr size_t kMapPieces = 4;
    // A released region that keeps its pages, with the runs of pages written in it.
    struct Warm {
        char* at = nullptr;
        // The runs, in address order: most regions have one, written from their start, held without a heap
        // block of its own (a page of figures keeps and takes tens of thousands of regions).
        struct Runs {
            Region first{nullptr, 0};
            std::vector<Region> more;
            void Add(Region r) {
                if (!first.bytes)
                    first = r;
                else
                    more.push_back(r);
            }
            template <class F> void ForEach(F&& f) const {
                if (!first.bytes)
                    return;
                f(first);
                for (const Region& r : more)
                    f(r);
            }
        } written;
        size_t writtenBytes = 0;
    };
    // The most written bytes that released regions may keep: kWarmHeld, at most a 32nd of the machine's memory.
public:
    static std::atomic<size_t>& WarmLimit() {
        static std::atomic<size_t> limit{[] {
            const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
            if (pages <= 0 || page <= 0)
                return size_t(0);
            return std::min(kWarmHeld, (size_t)pages / 32 * (size_t)page);
        }()};
        return limit;
    }

private:
    // The runs of pages of [at, at + bytes) that were written (present, or swapped out), appended to runs in
    // address order; false when the page map cannot be read. Where the system scans its page map on request,
    // it gives the runs themselves (a page of drawing closes with gigabytes of address space behind its figure
    // blocks, of which a few pages each are written); else the map is read in large pieces.
    bool WrittenPages(char* at, size_t bytes, std::vector<Region>& runs, size_t& total) {
        static const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        if (map < 0)
            return false;
        const auto add = [&](char* from, size_t n) {
            if (!runs.empty() && runs.back().at + runs.back().bytes == from)
                runs.back().bytes += n;
            else
                runs.push_back({from, n});
            total += n;
        };
        if (m_scanRuns && g_pageMapScan) {
            constexpr size_t kRunsAtOnce = 8192;
            m_scan.resize(kRunsAtOnce);
            const size_t runsBefore = runs.size(), totalBefore = total;
            bool scanned = true;
            for (uint64_t from = (uintptr_t)at, end = (uintptr_t)(at + bytes); from < end;) {
                PageMapScan scan{};
                scan.size = sizeof scan;
                scan.start = from;
                scan.end = end;
                scan.vec = (uintptr_t)m_scan.data();
                scan.vecLen = kRunsAtOnce;
                scan.categoryAnyOfMask = kPageIsPresent | kPageIsSwapped;
                const int got = ioctl(map, kPageMapScan, &scan);
                if (got < 0) {
                    // A system without the scan, or one that refuses it: the map is read instead, from now on.
                    if (errno != EINTR)
                        m_scanRuns = false;
                    runs.resize(runsBefore);
                    total = totalBefore;
                    scanned = false;
                    break;
                }
                for (int r = 0; r < got; ++r)
                    add(reinterpret_cast<char*>((uintptr_t)m_scan[r].start), (size_t)(m_scan[r].end - m_scan[r].start));
                // Fewer runs than room: the range was scanned to its end. Else on after the last run given.
                if ((size_t)got < kRunsAtOnce)
                    break;
                from = m_scan[got - 1].end;
            }
            if (scanned || m_scanRuns)
                return scanned;
        }
        constexpr uint64_t kPresent = uint64_t(1) << 63, kSwapped = uint64_t(1) << 62;
        const size_t pages = bytes / page;
        if (m_map.size() < std::min(pages, kMapPiece))
            m_map.resize(std::min(pages, kMapPiece));
        uint64_t* const entries = m_map.data();
        for (size_t done = 0; done < pages;) {
            const size_t n = std::min(pages - done, kMapPiece);
            const off_t where = (off_t)(((uintptr_t)at / page + done) * sizeof(uint64_t));
            if (pread(map, entries, n * sizeof(uint64_t), where) != (ssize_t)(n * sizeof(uint64_t)))
                return false;
            for (size_t i = 0; i < n; ++i) {
                if (!(entries[i] & (kPresent | kSwapped)))
                    continue;
                add(at + (done + i) * page, page);
            }
            done += n;
        }
        return true;
    }
    using KeptRegions = std::unordered_map<size_t, std::vector<std::vector<Warm>>>;
    static void KeepIn(KeptRegions& kept, size_t bytes, Warm&& warm) {
        std::vector<std::vector<Warm>>& bySize = kept[bytes];
        if (bySize.empty())
            bySize.resize(kWrittenClasses);
        bySize[WrittenClass(warm.writtenBytes)].push_back(std::move(warm));
    }
    // Kept regions of one size are held by their written pages (the last class: that many or more).
    static constexpr size_t kWrittenClasses = 65;
    static size_t WrittenClass(size_t writtenBytes) {
        static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        return std::min(writtenBytes / page, kWrittenClasses - 1);
    }
    // A region of the size kept with its pages: with a hint (the bytes its holder will write from its start),
    // one that has as many written pages or the fewest more (the rest needs new pages), else the most below;
    // without, one with the most written pages (new pages cost more than clearing written ones).
    bool TakeWarm(size_t bytes, size_t hint, Warm& out) {
        auto kept = m_warm.find(bytes);
        if (kept == m_warm.end())
            return false;
        std::vector<std::vector<Warm>>& pool = kept->second;
        static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        const size_t want = hint ? WrittenClass(hint + page - 1) : kWrittenClasses - 1;
        const auto takeFrom = [&](size_t c) {
            if (pool[c].empty())
                return false;
            out = std::move(pool[c].back());
            pool[c].pop_back();
            m_warmBytes -= out.writtenBytes;
            return true;
        };
        for (size_t c = want; c < kWrittenClasses; ++c)
            if (takeFrom(c))
                return true;
        for (size_t c = want; c-- > 0;)
            if (takeFrom(c))
                return true;
        return false;
    }
    // Moves every kept region to the pending ones (when a request finds no room; they go back when settled
    // without keeping).
    void ReturnWarm() {
        for (auto& [bytes, bySize] : m_warm)
            for (std::vector<Warm>& regions : bySize)
                for (Warm& w : regions)
                    m_pending.push_back({w.at, bytes});
        m_warm.clear();
        m_warmBytes = 0;
    }
    void* TakeReturned(size_t bytes) {
        auto freed = m_free.find(bytes);
        if (freed == m_free.end() || freed->second.empty())
            return nullptr;
        void* p = freed->second.back();
        freed->second.pop_back();
        return p;
    }
    // Settles the pending regions, in address order. With keep, while the bound allows, the page map of each
    // stretch of adjacent ones is read at once, each region gets its part of the written runs and is kept with
    // its written pages. The others give their pages back at once, adjacent ones in one call, and read as zeros
    // when taken again; their page map is not read (a page of figures far beyond the bound goes back in about
    // the time the system takes to unmap as much).
    void SettlePending(bool keep) {
        // A closing set releases its blocks in the order they were taken, which is mostly address order.
        const auto below = [](const Region& a, const Region& b) { return a.at < b.at; };
        if (!std::is_sorted(m_pending.begin(), m_pending.end(), below))
            std::sort(m_pending.begin(), m_pending.end(), below);
        const size_t limit = keep ? WarmLimit().load() : 0;
        std::vector<Region>& back = m_back; // in address order, adjacent ones joined
        back.clear();
        const auto giveBack = [&](char* at, size_t bytes) {
            m_free[bytes].push_back(at);
            if (!back.empty() && back.back().at + back.back().bytes == at)
                back.back().bytes += bytes;
            else
                back.push_back({at, bytes});
        };
        static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        for (size_t i = 0; i < m_pending.size();) {
            if (!limit || m_warmBytes >= limit) {
                giveBack(m_pending[i].at, m_pending[i].bytes);
                ++i;
                continue;
            }
            // Adjacent regions whose page map is read at once: as many as kMapPieces pieces of the map cover.
            const size_t first = i;
            char* const start = m_pending[i].at;
            char* end = start;
            for (; i < m_pending.size() && m_pending[i].at == end &&
                   (i == first || (size_t)(end - start) + m_pending[i].bytes <= kMapPieces * kMapPiece * page);
                 ++i)
                end += m_pending[i].bytes;
            m_there.clear();
            size_t thereBytes = 0;
            const bool known = WrittenPages(start, (size_t)(end - start), m_there, thereBytes);
            size_t run = 0;
            for (size_t r = first; r < i; ++r) {
                char* const at = m_pending[r].at;
                const size_t bytes = m_pending[r].bytes;
                if (!known || m_warmBytes >= limit) {
                    giveBack(at, bytes);
                    continue;
                }
                Warm w;
                w.at = at;
                char* const regionEnd = at + bytes;
                for (; run < m_there.size() && m_there[run].at < regionEnd; ++run) {
                    char* const from = std::max(m_there[run].at, at);
                    char* const to = std::min(m_there[run].at + m_there[run].bytes, regionEnd);
                    if (from < to) {
                        w.written.Add({from, (size_t)(to - from)});
                        w.writtenBytes += (size_t)(to - from);
                    }
                    if (m_there[run].at + m_there[run].bytes > regionEnd)
                        break; // goes on into the next region
                }
                if (m_warmBytes + w.writtenBytes <= limit) {
                    m_warmBytes += w.writtenBytes;
                    KeepIn(m_warm, bytes, std::move(w));
                } else {
                    giveBack(at, bytes);
                }
            }
        }
        for (const Region& r : back)
            madvise(r.at, r.bytes, MADV_DONTNEED);
        m_pending.clear();
        m_pendingBytes = 0;
    }
    bool Reserve(size_t bytes) {
        for (size_t size = std::max(kReservation, bytes); size >= bytes; size /= 2) {
            void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p != MAP_FAILED) {
                m_next = static_cast<char*>(p); // the rest of the old reservation is left unused
                m_left = size;
                return true;
            }
            if (size == bytes)
                break;
        }
        return false;
    }
    std::mutex m_lock;
    char* m_next = nullptr;
    size_t m_left = 0;
    // A region handed out: its size, and while an overwrite scope holds it, the scope (and whether it was
    // released meanwhile).
    struct Live {
        size_t bytes;
        winport::PageOverwriteState* scope = nullptr;
        bool released = false;
    };
    void Release(char* at, size_t bytes) {
        m_pending.push_back({at, bytes});
        m_pendingBytes += bytes;
        if (m_batches == 0 && m_pendingBytes >= kHeldBack)
            SettlePending(true);
    }
    // The live regions by their start: an open table (linear probing, no markers for removed entries), one
    // look into memory per region as a rule, where a node-based map takes one for its bucket and one for its
    // node, and a heap block for each region (a page of figures takes and gives one region per element).
    class LiveTable {
    public:
        struct Entry {
            void* at;
            Live live;
        };
        Entry* Find(void* p) {
            if (m_count == 0)
                return nullptr;
            for (size_t i = Slot(p);; i = (i + 1) & m_mask) {
                if (m_slots[i].at == p)
                    return &m_slots[i];
                if (!m_slots[i].at)
                    return nullptr;
            }
        }
        void Put(void* p, const Live& live) {
            if ((m_count + 1) * 2 > m_slots.size())
                Resize(std::max<size_t>(kLeast, m_slots.size() * 2));
            size_t i = Slot(p);
            for (; m_slots[i].at && m_slots[i].at != p; i = (i + 1) & m_mask) {
            }
            if (!m_slots[i].at)
                ++m_count;
            m_slots[i] = {p, live};
        }
        // Removes the entry that Find gave; the entries after it in its run move back into the gap, so that
        // every entry stays reachable from its home slot.
        void Remove(Entry* found) {
            size_t gap = (size_t)(found - m_slots.data());
            for (size_t i = (gap + 1) & m_mask; m_slots[i].at; i = (i + 1) & m_mask) {
                const size_t home = Slot(m_slots[i].at);
                // The entry may fill the gap when its home is not within (gap, i], cyclically.
                if (((i - home) & m_mask) >= ((i - gap) & m_mask)) {
                    m_slots[gap] = m_slots[i];
                    gap = i;
                }
            }
            m_slots[gap].at = nullptr;
            --m_count;
            // A table that emptied (a page of figures closed) gives back most of its room.
            if (m_slots.size() > kLeast && m_count * 8 < m_slots.size())
                Resize(m_slots.size() / 2);
        }

    private:
        static constexpr size_t kLeast = 1024; // slots: a power of two, as every size after it
        size_t Slot(void* p) const {
            return (size_t)(((uintptr_t)p >> 12) * UINT64_C(0x9E3779B97F4A7C15) >> m_shift) & m_mask;
        }
        void Resize(size_t slots) {
            std::vector<Entry> old(slots); // empty slots: no address
            old.swap(m_slots);
            m_mask = slots - 1;
            m_shift = 64 - (unsigned)std::countr_zero(slots);
            m_count = 0;
            for (const Entry& e : old)
                if (e.at)
                    Put(e.at, e.live);
        }
        std::vector<Entry> m_slots;
        size_t m_mask = 0;
        unsigned m_shift = 64;
        size_t m_count = 0;
    };
    LiveTable m_sizes; // live regions
    std::unordered_map<size_t, std::vector<void*>> m_free;   // returned regions by size
    std::vector<Region> m_pending;                           // released regions whose pages are still held
    // Released regions kept with their pages, by size and by written pages (WrittenClass).
    KeptRegions m_warm;
    size_t m_warmBytes = 0;                                  // their written bytes
    size_t m_pendingBytes = 0;
    size_t m_batches = 0;          // release batches open
    std::vector<uint64_t> m_map;   // page map entries read at once
    std::vector<PageMapRun> m_scan; // runs the page map scan gives at once
    bool m_scanRuns = true;         // whether the system scans its page map on request
    std::vector<Region> m_there;   // written runs of a stretch of pending regions
    std::vector<Region> m_back;    // stretches a settling gives back
};

void* PageReserve::Take(size_t bytes, winport::PageOverwriteState* scope) {
    Warm warm;
    char* p = nullptr;
    const size_t hint = scope ? scope->hint : 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Regions released since the last settling, outside a release batch, are settled first, so that the
        // request may take one of them.
        if (!m_pending.empty() && m_batches == 0)
            SettlePending(true);
        if (TakeWarm(bytes, hint, warm)) {
            p = warm.at;
        } else if (!(p = static_cast<char*>(TakeReturned(bytes)))) {
            if (bytes > m_left && !Reserve(bytes)) {
                ReturnWarm();
                SettlePending(false);
                if (TakeWarm(bytes, hint, warm)) // among the regions just given back
                    p = warm.at;
                else if (!(p = static_cast<char*>(TakeReturned(bytes))))
                    return nullptr;
            } else {
                p = m_next;
                m_next += bytes;
                m_left -= bytes;
            }
        }
        m_sizes.Put(p, Live{bytes, scope});
    }
    // The region is ours alone now: its written pages are cleared outside the lock, or by the scope.
    if (scope) {
        const size_t first = scope->held.size();
        warm.written.ForEach([&](const Region& run) { scope->held.push_back(run); });
        scope->taken.push_back({p, bytes, first, scope->held.size(), p});
        return p;
    }
    warm.written.ForEach([](const Region& run) { memset(run.at, 0, run.bytes); });
    return p;
}

void PageReserve::EndScope(winport::PageOverwriteState& scope) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (winport::PageOverwriteState::Taken& t : scope.taken) {
        LiveTable::Entry* entry = m_sizes.Find(t.at);
        if (!entry || entry->live.scope != &scope) {
            t.bytes = 0;
            continue;
        }
        if (entry->live.released) {
            m_sizes.Remove(entry);
            Release(t.at, t.bytes);
            t.bytes = 0; // gone: nothing of it is cleared here
            continue;
        }
        entry->live.scope = nullptr;
    }
}

// The process heap keeps memory freed at its top, up to a bound, for the next requests, as the platform's
// heap does, instead of handing it back to the system at every large free: a page of drawing that closes frees
// its elements' small blocks (items, ring tables, lists), and the next page loaded would otherwise be given
// all those pages anew, each at the cost of a first write (on a virtual machine 5-15 us a page, a third of a
// load of 10^4 elements). What the heap keeps is bounded by kHeapKept (at most a 256th of the machine's
// memory): blocks below kHeapMapped come from the heap and are reused, larger ones are mapped and unmapped on
// their own. Both are the values the heap would reach by itself, unpredictably, once a block that large was
// freed; fixed here so that a load does not depend on what happened to be freed before it.
class HeapPolicy {
public:
    static constexpr size_t kHeapKept = size_t(32) << 20;
    static constexpr size_t kHeapMapped = size_t(32) << 20;
    HeapPolicy() {
#if defined(__GLIBC__)
        const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        size_t kept = kHeapKept;
        if (pages > 0 && page > 0)
            kept = std::min(kept, (size_t)pages / 256 * (size_t)page);
        mallopt(M_MMAP_THRESHOLD, (int)kHeapMapped);
        mallopt(M_TRIM_THRESHOLD, (int)kept);
#endif
    }
};
const HeapPolicy g_heapPolicy;

PageReserve& Pages() {
    static PageReserve* reserve = new PageReserve; // lives as long as the process: regions may outlive statics
    return *reserve;
}

Block* FindLocked(HGLOBAL mem) {
    auto it = g_blocks.find(mem);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

} // namespace

size_t winport::SetKeptPageLimit(size_t bytes) { return PageReserve::WarmLimit().exchange(bytes); }

bool winport::UsePageMapScan(bool use) { return g_pageMapScan.exchange(use); }

winport::PageReleaseBatch::PageReleaseBatch() { Pages().OpenBatch(); }

winport::PageReleaseBatch::~PageReleaseBatch() { Pages().CloseBatch(); }

winport::PageOverwrite::PageOverwrite(size_t expectedBytes) {
    OverwriteScopes& scopes = t_scopes;
    if (scopes.depth == scopes.states.size())
        scopes.states.push_back(std::make_unique<PageOverwriteState>());
    m_state = scopes.states[scopes.depth++].get();
    m_state->taken.clear();
    m_state->held.clear();
    m_state->written.clear();
    m_state->hint = expectedBytes;
    m_state->depth = &scopes.depth;
}

winport::PageOverwrite::~PageOverwrite() {
    PageOverwriteState& s = *m_state;
    if (!s.taken.empty())
        Pages().EndScope(s);
    if (!s.held.empty()) {
        // What was written, in address order and merged; then each held page is cleared where it was not.
        std::vector<Region>& w = s.written;
        std::sort(w.begin(), w.end(), [](const Region& a, const Region& b) { return a.at < b.at; });
        size_t merged = 0;
        for (const Region& r : w) {
            if (merged && w[merged - 1].at + w[merged - 1].bytes >= r.at) {
                char* const end = std::max(w[merged - 1].at + w[merged - 1].bytes, r.at + r.bytes);
                w[merged - 1].bytes = (size_t)(end - w[merged - 1].at);
            } else {
                w[merged++] = r;
            }
        }
        w.resize(merged);
        for (const PageOverwriteState::Taken& t : s.taken) {
            if (t.bytes == 0)
                continue;
            for (size_t h = t.heldBegin; h < t.heldEnd; ++h) {
                char* cursor = s.held[h].at;
                char* const end = cursor + s.held[h].bytes;
                auto next = std::upper_bound(w.begin(), w.end(), cursor,
                                             [](char* at, const Region& r) { return at < r.at + r.bytes; });
                for (; next != w.end() && next->at < end && cursor < end; ++next) {
                    if (next->at > cursor)
                        memset(cursor, 0, (size_t)(next->at - cursor));
                    cursor = std::max(cursor, next->at + next->bytes);
                }
                if (cursor < end)
                    memset(cursor, 0, (size_t)(end - cursor));
            }
        }
    }
    --*s.depth;
}

void winport::PageOverwrite::Prepare(void* at, size_t bytes) {
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    PageOverwriteState& s = *m_state;
    char* const from = static_cast<char*>(at);
    PageOverwriteState::Taken* t = nullptr;
    for (size_t i = s.taken.size(); i-- > 0;)
        if (s.taken[i].at <= from && from < s.taken[i].at + s.taken[i].bytes) {
            t = &s.taken[i];
            break;
        }
    if (!t || bytes == 0)
        return;
    char* const start = std::max(t->at + (size_t)(from - t->at) / page * page, t->prepared);
    char* const end = std::min(t->at + ((size_t)(from - t->at) + bytes + page - 1) / page * page, t->at + t->bytes);
    if (start >= end)
        return;
    t->prepared = end;
    if (!g_populate)
        return;
    // The pages between the ones held from before are not there yet.
    char* cursor = start;
    for (size_t h = t->heldBegin; h < t->heldEnd && cursor < end; ++h) {
        const Region& held = s.held[h];
        if (held.at + held.bytes <= cursor)
            continue;
        if (held.at >= end)
            break;
        if (held.at > cursor)
            Populate(cursor, (size_t)(held.at - cursor));
        cursor = held.at + held.bytes;
    }
    if (cursor < end)
        Populate(cursor, (size_t)(end - cursor));
}

void winport::PageOverwrite::Written(const void* at, size_t bytes) {
    if (bytes == 0)
        return;
    char* const from = static_cast<char*>(const_cast<void*>(at));
    std::vector<Region>& w = m_state->written;
    if (!w.empty() && w.back().at + w.back().bytes == from)
        w.back().bytes += bytes;
    else
        w.push_back({from, bytes});
}

void winport::FailNextGlobalAlloc(int count, SIZE_T ofBytes) {
    g_failBytes = count > 0 ? ofBytes : 0;
    g_failNext = count > 0 ? count : 0;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (ShouldFail(bytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = (flags & GMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    const UINT kind = flags & GMEM_MOVEABLE;
    HGLOBAL h = kind ? reinterpret_cast<HGLOBAL>(g_nextHandle += 16) : data;
    g_blocks[h] = Block{data, bytes, kind, 0};
    g_byData[data] = h;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    std::lock_guard<std::mutex> hold(g_lock);
    Block* b = FindLocked(mem);
    if (!b)
        return nullptr;
    if (flags & GMEM_MODIFY) {
        b->flags = (b->flags & ~GMEM_MOVEABLE) | (flags & GMEM_MOVEABLE);
        return mem;
    }
    const bool grows = bytes > b->size;
    const bool mayMove = b->flags == GMEM_MOVEABLE ? (b->locks == 0 || (flags & GMEM_MOVEABLE))
                                                   : (flags & GMEM_MOVEABLE) != 0;
    if (grows && (!mayMove || ShouldFail(bytes))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!grows) {
        b->size = bytes;
        return mem;
    }
    void* data = realloc(b->data, bytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT)
        memset(static_cast<char*>(data) + b->size, 0, bytes - b->size);
    g_byData.erase(b->data);
    Block moved{data, bytes, b->flags, b->locks};
    HGLOBAL h = mem;
    if (moved.flags != GMEM_MOVEABLE) { // a fixed block's handle is its address
        g_blocks.erase(mem);
        h = data;
    }
    g_blocks[h] = moved;
    g_byData[data] = h;
    return h;
}

LPVOID GlobalLock(HGLOBAL mem) {
    std::lock_guard<std::mutex> hold(g_lock);
    Block* b = FindLocked(mem);
    if (!b)
        return nullptr;
    if (b->flags == GMEM_MOVEABLE && b->locks < GMEM_LOCKCOUNT)
        ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    std::lock_guard<std::mutex> hold(g_lock);
    Block* b = FindLocked(mem);
    if (!b)
        return FALSE;
    if (b->flags != GMEM_MOVEABLE || b->locks == 0) {
        SetLastError(b->flags != GMEM_MOVEABLE ? NO_ERROR : ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (!mem)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    Block* b = FindLocked(mem);
    if (!b)
        return mem;
    free(b->data);
    g_byData.erase(b->data);
    g_blocks.erase(mem);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    std::lock_guard<std::mutex> hold(g_lock);
    Block* b = FindLocked(mem);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
    std::lock_guard<std::mutex> hold(g_lock);
    Block* b = FindLocked(mem);
    return b ? (b->locks & GMEM_LOCKCOUNT) : GMEM_INVALID_HANDLE;
}

HGLOBAL GlobalHandle(LPCVOID pointer) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_byData.find(const_cast<void*>(pointer));
    if (it == g_byData.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocationType, DWORD protect) {
    if (address != nullptr || bytes == 0 || !(allocationType & MEM_COMMIT) || protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (ShouldFail(bytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    void* p = Pages().Take((bytes + page - 1) / page * page, CurrentScope());
    if (!p)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD freeType) {
    if (address == nullptr || bytes != 0 || freeType != MEM_RELEASE || !Pages().Give(address)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

namespace {
std::atomic<unsigned long long> g_fakePhysical{0};

// A "Name:   123 kB" line of /proc/meminfo, in bytes; false where it is not there.
bool MemInfoBytes(const char* name, unsigned long long& bytes) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return false;
    char line[256];
    bool found = false;
    const size_t length = std::strlen(name);
    while (!found && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            unsigned long long kb = 0;
            found = std::sscanf(line + length + 1, "%llu", &kb) == 1;
            bytes = kb * 1024ull;
        }
    std::fclose(f);
    return found;
}
} // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD length = status->dwLength;
    *status = MEMORYSTATUSEX{};
    status->dwLength = length;
    if (const unsigned long long fake = g_fakePhysical.load()) {
        status->ullTotalPhys = status->ullAvailPhys = fake;
        status->ullTotalPageFile = status->ullAvailPageFile = fake;
        status->ullTotalVirtual = status->ullAvailVirtual = fake;
        return TRUE;
    }
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    status->ullTotalPhys = (DWORDLONG)pages * (DWORDLONG)page;
    unsigned long long available = 0, swapTotal = 0, swapFree = 0;
    if (!MemInfoBytes("MemAvailable", available)) {
        const long free = sysconf(_SC_AVPHYS_PAGES);
        available = free > 0 ? (DWORDLONG)free * (DWORDLONG)page : 0;
    }
    status->ullAvailPhys = std::min<DWORDLONG>(available, status->ullTotalPhys);
    MemInfoBytes("SwapTotal", swapTotal);
    MemInfoBytes("SwapFree", swapFree);
    status->ullTotalPageFile = status->ullTotalPhys + swapTotal;
    status->ullAvailPageFile = status->ullAvailPhys + swapFree;
    status->dwMemoryLoad =
        (DWORD)(100 - status->ullAvailPhys * 100 / status->ullTotalPhys);
    // The user part of a 64-bit address space (47 bits), or the process's limit on it.
    DWORDLONG space = DWORDLONG(1) << 47;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        space = std::min<DWORDLONG>(space, (DWORDLONG)limit.rlim_cur);
    status->ullTotalVirtual = status->ullAvailVirtual = space;
    return TRUE;
}

namespace winport {
void SetFakePhysicalMemory(unsigned long long totalPhys) { g_fakePhysical.store(totalPhys); }
} // namespace winport
