#include "pendingstate.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace pendingstate {

namespace {

struct Store {
    std::mutex lock;
    std::unordered_map<const CBasePath*, Pending> paths;
    std::atomic<size_t> count{0}; // paths.size(), read without the lock: most paths never wait
};

Store& TheStore() {
    static Store* store = new Store; // outlives every path, those of static objects too
    return *store;
}

} // namespace

void Keep(const CBasePath* path, Pending pending) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> held(s.lock);
    s.paths[path] = std::move(pending);
    s.count = s.paths.size();
}

bool Find(const CBasePath* path, Pending& pending) {
    Store& s = TheStore();
    if (s.count == 0)
        return false;
    std::lock_guard<std::mutex> held(s.lock);
    const auto it = s.paths.find(path);
    if (it == s.paths.end())
        return false;
    pending = it->second;
    return true;
}

bool Waits(const CBasePath* path) {
    Pending pending;
    return Find(path, pending);
}

void Forget(const CBasePath* path) {
    Store& s = TheStore();
    if (s.count == 0)
        return;
    std::lock_guard<std::mutex> held(s.lock);
    s.paths.erase(path);
    s.count = s.paths.size();
}

void CopyTo(const CBasePath* from, const CBasePath* to) {
    Pending pending;
    if (!Find(from, pending)) {
        Forget(to);
        return;
    }
    pending.copy = true;
    pending.manager = nullptr;
    Keep(to, std::move(pending));
}

void MovedTo(const CBasePath* path, CPathManager* manager) {
    Store& s = TheStore();
    if (s.count == 0)
        return;
    std::lock_guard<std::mutex> held(s.lock);
    const auto it = s.paths.find(path);
    if (it != s.paths.end())
        it->second.manager = manager;
}

} // namespace pendingstate
