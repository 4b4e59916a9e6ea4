#include "winport/globalmem.h"
#include "winport/lasterror.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
// of that size once its pages have gone back to the system. Pages go back in batches: giving them back costs a
// system call and, for written pages, a flush of every processor's address cache, which a page of a hundred
// thousand elements would otherwise pay once per element when it is closed. Released regions wait until
// kHeldBack bytes of them are pending (or a request finds no room), then adjacent ones go back together. A
// waiting region is never handed out, so a region taken always reads as zeros.
class PageReserve {
public:
    void* Take(size_t bytes) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (void* p = TakeReturned(bytes))
            return p;
        if (bytes > m_left && !Reserve(bytes)) {
            ReturnPending();
            return TakeReturned(bytes);
        }
        void* p = m_next;
        m_next += bytes;
        m_left -= bytes;
        m_sizes[p] = bytes;
        return p;
    }
    bool Give(void* p) {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_sizes.find(p);
        if (it == m_sizes.end())
            return false;
        const size_t bytes = it->second;
        m_sizes.erase(it);
        m_pending.push_back({static_cast<char*>(p), bytes});
        m_pendingBytes += bytes;
        if (m_pendingBytes >= kHeldBack)
            ReturnPending();
        return true;
    }

private:
    static constexpr size_t kReservation = size_t(1) << 30;
    static constexpr size_t kHeldBack = size_t(16) << 20;
    struct Region {
        char* at;
        size_t bytes;
    };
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
