#include "transprogress.h"

#include <atomic>

namespace motionplan_detail {

namespace {
std::atomic<int> g_progress{0};
static_assert(std::atomic<int>::is_always_lock_free);
} // namespace

void SetTransProgress(int percent) {
    g_progress.store(percent, std::memory_order_relaxed);
}

int GetTransProgress() {
    return g_progress.load(std::memory_order_relaxed);
}

} // namespace motionplan_detail
