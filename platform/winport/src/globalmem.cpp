#include "winport/globalmem.h"
#include "winport/keptpages.h"
#include "winport/lasterror.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
uintptr_t g_nextHandle = 0x10000; // moveable handles are numbers, never addresses

bool ShouldFail() {
    int n = g_failNext.load();
    while (n > 0)
        if (g_failNext.compare_exchange_weak(n, n - 1))
            return true;
    return false;
}

// Address space for VirtualAlloc: reservations of kReservation bytes (smaller ones when the system refuses
// that much) that regions are cut from in order. A released region is kept, by its size, for the next request
// of that size. Up to a bound (kWarmHeld, less on a machine with little memory) released regions keep their
// written pages: the next request of that size takes one of them and has its written pages cleared, which
// costs far less than the system giving and zeroing a fresh page on every first write (a closed page of
// drawing followed by a load of another reuses its figure blocks this way). The written pages are found from
// the system's page map when the region is released (pages that were swapped out count as written), so the
// bound counts the memory really held and clearing touches only what was written. Beyond the bound, released
// regions give their pages back to the system, in batches: giving them back costs a system call and, for
// written pages, a flush of every processor's address cache, which a page of a hundred thousand elements
// would otherwise pay once per element when it is closed. Such regions wait until kHeldBack bytes of them are
// pending (or a request finds no room), then adjacent ones go back together. A waiting region is never handed
// out, so a region taken always reads as zeros.
class PageReserve {
public:
    void* Take(size_t bytes) {
        Warm warm;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!TakeWarm(bytes, warm)) {
                if (void* p = TakeReturned(bytes))
                    return p;
                if (bytes > m_left && !Reserve(bytes)) {
                    ReturnWarm();
                    ReturnPending();
                    return TakeReturned(bytes);
                }
                void* p = m_next;
                m_next += bytes;
                m_left -= bytes;
                m_sizes[p] = bytes;
                return p;
            }
        }
        // The region is ours alone now: its written pages are cleared outside the lock.
        for (const Region& run : warm.written)
            memset(run.at, 0, run.bytes);
        return warm.at;
    }
    bool Give(void* p) {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_sizes.find(p);
        if (it == m_sizes.end())
            return false;
        const size_t bytes = it->second;
        m_sizes.erase(it);
        if (KeepWarm(static_cast<char*>(p), bytes))
            return true;
        m_pending.push_back({static_cast<char*>(p), bytes});
        m_pendingBytes += bytes;
        if (m_pendingBytes >= kHeldBack)
            ReturnPending();
        return true;
    }

private:
    static constexpr size_t kReservation = size_t(1) << 30;
    static constexpr size_t kHeldBack = size_t(16) << 20;
    static constexpr size_t kWarmHeld = size_t(256) << 20;
    struct Region {
        char* at;
        size_t bytes;
    };
    // A released region that keeps its pages, with the runs of pages written in it.
    struct Warm {
        char* at = nullptr;
        std::vector<Region> written;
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
    // The runs of pages of [at, at + bytes) that were written (present, or swapped out); false when the page
    // map cannot be read.
    static bool WrittenPages(char* at, size_t bytes, std::vector<Region>& runs, size_t& total) {
        static const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        if (map < 0)
            return false;
        constexpr uint64_t kPresent = uint64_t(1) << 63, kSwapped = uint64_t(1) << 62;
        uint64_t entries[64];
        const size_t pages = bytes / page;
        for (size_t done = 0; done < pages;) {
            const size_t n = std::min(pages - done, sizeof entries / sizeof entries[0]);
            const off_t where = (off_t)(((uintptr_t)at / page + done) * sizeof(uint64_t));
            if (pread(map, entries, n * sizeof(uint64_t), where) != (ssize_t)(n * sizeof(uint64_t)))
                return false;
            for (size_t i = 0; i < n; ++i) {
                if (!(entries[i] & (kPresent | kSwapped)))
                    continue;
                char* const pageAt = at + (done + i) * page;
                if (!runs.empty() && runs.back().at + runs.back().bytes == pageAt)
                    runs.back().bytes += page;
                else
                    runs.push_back({pageAt, page});
                total += page;
            }
            done += n;
        }
        return true;
    }
    bool KeepWarm(char* at, size_t bytes) {
        const size_t limit = WarmLimit();
        if (limit == 0 || m_warmBytes >= limit)
            return false;
        Warm warm;
        warm.at = at;
        if (!WrittenPages(at, bytes, warm.written, warm.writtenBytes) || m_warmBytes + warm.writtenBytes > limit)
            return false;
        m_warmBytes += warm.writtenBytes;
        m_warm[bytes].push_back(std::move(warm));
        return true;
    }
    bool TakeWarm(size_t bytes, Warm& out) {
        auto kept = m_warm.find(bytes);
        if (kept == m_warm.end() || kept->second.empty())
            return false;
        out = std::move(kept->second.back());
        kept->second.pop_back();
        m_warmBytes -= out.writtenBytes;
        m_sizes[out.at] = bytes;
        return true;
    }
    // Moves every kept region to the pending ones (when a request finds no room).
    void ReturnWarm() {
        for (auto& [bytes, regions] : m_warm)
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
        m_sizes[p] = bytes;
        return p;
    }
    // Gives the pages of every pending region back (the next touch reads zeros), adjacent regions in one call.
    void ReturnPending() {
        std::sort(m_pending.begin(), m_pending.end(), [](const Region& a, const Region& b) { return a.at < b.at; });
        for (size_t i = 0; i < m_pending.size();) {
            char* const start = m_pending[i].at;
            char* end = start;
            for (; i < m_pending.size() && m_pending[i].at == end; ++i) {
                end += m_pending[i].bytes;
                m_free[m_pending[i].bytes].push_back(m_pending[i].at);
            }
            madvise(start, (size_t)(end - start), MADV_DONTNEED);
        }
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
    std::unordered_map<void*, size_t> m_sizes;               // live regions
    std::unordered_map<size_t, std::vector<void*>> m_free;   // returned regions by size
    std::vector<Region> m_pending;                           // released regions whose pages are still held
    std::unordered_map<size_t, std::vector<Warm>> m_warm;   // released regions kept with their pages, by size
    size_t m_warmBytes = 0;                                  // their written bytes
    size_t m_pendingBytes = 0;
};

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

void winport::FailNextGlobalAlloc(int count) { g_failNext = count > 0 ? count : 0; }

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (ShouldFail()) {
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
    if (grows && (!mayMove || ShouldFail())) {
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
    if (ShouldFail()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    void* p = Pages().Take((bytes + page - 1) / page * page);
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
