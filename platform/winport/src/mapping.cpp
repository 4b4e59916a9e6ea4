/*
 * Implements Windows-style file mappings on top of mmap. CreateFileMapping and OpenFileMapping
 * wrap a descriptor, a size and a write flag in a handle. MapViewOfFile maps a range of that
 * descriptor and records it in a table keyed by base address, guarded by one mutex.
 * UnmapViewOfFile and FlushViewOfFile get only an address, so they depend on that table for the
 * length. Each record also holds a reference to its mapping object, so a view doesn't need the
 * handle to stay open.
 */
#include "winport/mapping.h"

#include "fileobject.h"
#include "sharedobjects.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

using namespace winport::detail;

namespace {

class MappingObject : public KernelObject {
public:
    // Closes only a descriptor held directly; one that belongs to a named segment is left to the
    // segment.
    ~MappingObject() override {
        if (ownFd >= 0)
            close(ownFd);
    }
    int Fd() const { return segment ? segment->fd : ownFd; }

    std::shared_ptr<NamedSegment> segment; // named page-file mapping
    int ownFd = -1;                        // anonymous page-file mapping, or a duplicate of the file's
    uint64_t size = 0;
    bool writable = false;
};

struct View {
    size_t length;
    std::shared_ptr<MappingObject> mapping; // keeps a named segment alive while it is viewed
};

// Guards Views(). Both are heap objects that are never freed, so they stay usable while static
// destructors run at exit.
std::mutex& ViewLock() {
    static auto* m = new std::mutex;
    return *m;
}
// Keyed by base address; FlushViewOfFile relies on the ordering to find the view around an inner
// address.
std::map<const void*, View>& Views() {
    static auto* v = new std::map<const void*, View>;
    return *v;
}

} // namespace

HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                         LPCSTR name) {
    const uint64_t size = (uint64_t(sizeHigh) << 32) | sizeLow;
    // Only the low byte selects the protection; higher bits such as SEC_COMMIT are ignored.
    const DWORD page = protect & 0xFF;
    const bool writable = page == PAGE_READWRITE || page == PAGE_WRITECOPY;
    if (page != PAGE_READONLY && !writable) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto m = std::make_shared<MappingObject>();
    m->writable = writable;
    DWORD error = ERROR_SUCCESS;
    if (file == INVALID_HANDLE_VALUE) {
        if (size == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (name && *name) {
            m->segment = OpenNamedSegment("map", name, size, true);
            if (!m->segment)
                return nullptr;
            // Saved at once and put back after NewHandle, so the caller sees the code
            // OpenNamedSegment left on success.
            error = GetLastError();
            // Taken from the segment, whose size may not be the one requested here.
            m->size = m->segment->size;
        } else {
            m->ownFd = memfd_create("winport-mapping", MFD_CLOEXEC);
            if (m->ownFd < 0 || ftruncate(m->ownFd, off_t(size)) != 0) {
                winport::SetLastErrorFromErrno();
                return nullptr;
            }
            m->size = size;
        }
    } else {
        auto f = ObjectAs<FileObject>(file);
        if (!f) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (!f->readable || (writable && !f->writable)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        struct stat st;
        if (fstat(f->fd, &st) != 0) {
            winport::SetLastErrorFromErrno();
            return nullptr;
        }
        uint64_t fileSize = uint64_t(st.st_size);
        if (size == 0 && fileSize == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return nullptr;
        }
        // Size 0 means the whole file as it is now.
        m->size = size ? size : fileSize;
        if (m->size > fileSize) {
            if (!writable) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            // Grow the file first: touching mapped pages that lie wholly past its end would raise
            // SIGBUS.
            if (ftruncate(f->fd, off_t(m->size)) != 0) {
                winport::SetLastErrorFromErrno();
                return nullptr;
            }
        }
        // With its own descriptor, the mapping outlives the closing of the file handle.
        m->ownFd = dup(f->fd);
        if (m->ownFd < 0) {
            winport::SetLastErrorFromErrno();
            return nullptr;
        }
    }
    HANDLE h = NewHandle(m);
    SetLastError(error);
    return h;
}

HANDLE OpenFileMapping(DWORD access, BOOL, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto m = std::make_shared<MappingObject>();
    m->segment = OpenNamedSegment("map", name, 0, false);
    if (!m->segment)
        return nullptr;
    m->size = m->segment->size;
    m->writable = access & (FILE_MAP_WRITE | FILE_MAP_COPY);
    HANDLE h = NewHandle(m);
    SetLastError(ERROR_SUCCESS);
    return h;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes) {
    auto m = ObjectAs<MappingObject>(mapping);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const uint64_t offset = (uint64_t(offsetHigh) << 32) | offsetLow;
    if (offset % uint64_t(sysconf(_SC_PAGESIZE)) != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // Testing the offset first keeps the subtraction from wrapping. With size 10000 and offset
    // 4096, up to 5904 bytes are accepted.
    if (offset >= m->size || (bytes && bytes > m->size - offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // FILE_MAP_ALL_ACCESS holds the copy bit too: only the copy flag alone (with read) means copy-on-write.
    const bool copy = (access & ~FILE_MAP_READ) == FILE_MAP_COPY;
    const bool write = access & (FILE_MAP_WRITE | FILE_MAP_COPY);
    // Copy-on-write views skip this check because their writes stay in private pages.
    if (write && !copy && !m->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t length = bytes ? bytes : size_t(m->size - offset);
    void* base = mmap(nullptr, length, PROT_READ | (write ? PROT_WRITE : 0), copy ? MAP_PRIVATE : MAP_SHARED,
                      m->Fd(), off_t(offset));
    if (base == MAP_FAILED) {
        winport::SetLastErrorFromErrno();
        return nullptr;
    }
    std::lock_guard<std::mutex> g(ViewLock());
    Views()[base] = View{length, m};
    return base;
}

BOOL UnmapViewOfFile(LPCVOID base) {
    View view;
    {
        std::lock_guard<std::mutex> g(ViewLock());
        auto it = Views().find(base);
        if (it == Views().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        // The record must go before munmap: once the range is free, another thread's mmap could
        // get the same address, and erasing then would drop its new record. Moving it out also
        // lets the mapping reference be released outside the lock.
        view = std::move(it->second);
        Views().erase(it);
    }
    munmap(const_cast<void*>(base), view.length);
    return TRUE;
}

BOOL FlushViewOfFile(LPCVOID base, size_t bytes) {
    size_t length;
    {
        // Held through msync, so UnmapViewOfFile can't remove the record and unmap the range
        // meanwhile.
        std::lock_guard<std::mutex> g(ViewLock());
        // The candidate is the last view starting at or below base, one step before upper_bound's
        // result.
        auto it = Views().upper_bound(base);
        if (it == Views().begin()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        --it;
        const char* start = static_cast<const char*>(it->first);
        if (static_cast<const char*>(base) >= start + it->second.length) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        // Bytes from base to the end of the view, also the cap for a larger request.
        length = it->second.length - size_t(static_cast<const char*>(base) - start);
        if (bytes && bytes < length)
            length = bytes;
        // msync needs a page-aligned start.
        uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
        uintptr_t b = reinterpret_cast<uintptr_t>(base);
        uintptr_t aligned = b - b % pageSize;
        // The length grows by what the start moved back. With 4096-byte pages, base 0x11234 and
        // length 0x100 become 0x11000 and 0x334.
        if (msync(reinterpret_cast<void*>(aligned), length + (b - aligned), MS_SYNC) != 0) {
            winport::SetLastErrorFromErrno();
            return FALSE;
        }
    }
    return TRUE;
}
