/*
 * Holds the outline that each waiting path will be calculated from, in one map for the whole
 * process behind a mutex. Keep and Forget refresh an atomic count under the lock, so Find, Forget
 * and MovedTo can leave without locking while nothing waits. The key is the path's address alone,
 * so a path has to be forgotten before its address can be used again. KeptOutline flattens a ring
 * set into two arrays and rebuilds it from them.
 */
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

std::shared_ptr<KeptOutline> KeptOutline::Of(const CRingArray& rings) {
    auto kept = std::make_shared<KeptOutline>();
    const int count = rings.GetRingNumbers();
    kept->rings.reserve((size_t)count);
    for (int r = 0; r < count; ++r) {
        const int n = rings.GetRingFigureNumber(r);
        kept->rings.push_back({n, rings.GetRingAttr(r)});
        for (int i = 0; i < n; ++i)
            kept->figures.push_back(rings.GetFigure(r, i));
    }
    return kept;
}

void KeptOutline::MakeInto(CRingArray& out) const {
    CRingArray stored;
    CRingArray& plain = makePure ? stored : out;
    // A few records to a block: a ring's figures pass through it on their way to the set.
    CFigureArray ring(16 * (int)sizeof(tagFIGURE));
    // Runs on across the rings: the figures lie in one flat array, and each ring takes its next
    // r.figures of them.
    size_t next = 0;
    for (const Ring& r : rings) {
        ring.RemoveAll();
        for (int i = 0; i < r.figures; ++i)
            ring.Add(figures[next++]);
        const int before = plain.GetRingNumbers();
        if (r.figures > 0)
            plain.AddNewRing(ring);
        else
            plain.AddNewPureRing(ring);
        // The attribute goes on only when the set grew; otherwise index before would name no ring.
        if (plain.GetRingNumbers() > before)
            plain.SetRingAttr(before, r.attr);
    }
    if (!makePure)
        return;
    out.AddPure(stored);
    // The making may give other rings than were stored, so every ring found in out takes the one
    // attribute.
    for (int r = 0; r < out.GetRingNumbers(); ++r)
        out.SetRingAttr(r, pureAttr);
}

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
    // The copy shares the outline's ownership, so it stays usable after another thread forgets the
    // path.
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
        // The target may have waited with an older outline of its own, which must not outlive the
        // copy.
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
