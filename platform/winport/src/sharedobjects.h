// Inside the layer: named objects shared between processes (page-file mappings and mutexes).
#pragma once

#include "kernelobject.h"

#include <memory>
#include <string>

namespace winport::detail {

// A named POSIX shared-memory segment, mapped whole. See sharedobjects.cpp for its lifetime.
class NamedSegment {
public:
    ~NamedSegment();
    int fd = -1;
    void* base = nullptr;
    size_t size = 0;
    bool created = false;
    std::string shmName;
};

// kind separates the name spaces of mappings and mutexes. With create, a missing (or stale) segment is
// made with size bytes, zero-filled; else a missing one fails with ERROR_FILE_NOT_FOUND. The last error
// is ERROR_ALREADY_EXISTS when an existing segment was opened by a create, else 0. init runs once on a
// new segment, before any other process can open it.
std::shared_ptr<NamedSegment> OpenNamedSegment(const char* kind, const char* name, size_t size, bool create,
                                               void (*init)(void* base) = nullptr);

HANDLE OpenSharedMutex(const char* name, bool create, bool initialOwner);
bool IsSharedMutex(KernelObject& object);
// True when the caller owned the shared mutex and has released it; false with the last error set.
bool ReleaseSharedMutex(KernelObject& object);

} // namespace winport::detail
