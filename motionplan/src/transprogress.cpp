/*
 * Keeps one progress value and one failure reason for the whole process, the first as a lone
 * atomic, the second as a string under a mutex.
 */
#include "transprogress.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace motionplan_detail {

namespace {
std::atomic<int> g_progress{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::mutex g_failureLock;
std::string g_failure;
} // namespace

void SetTransProgress(int percent) {
    // Relaxed order is enough because no other data is published through the percentage.
    g_progress.store(percent, std::memory_order_relaxed);
}

int GetTransProgress() {
    return g_progress.load(std::memory_order_relaxed);
}

void ClearTransFailure() {
    std::lock_guard<std::mutex> lock(g_failureLock);
    g_failure.clear();
}

void SetTransFailure(const std::string& reason) {
    std::lock_guard<std::mutex> lock(g_failureLock);
    // QNTransData sets a general "could not be completed" after every failed conversion; it sticks
    // only when nothing more specific came first.
    if (g_failure.empty())
        g_failure = reason;
}

// Returns a copy made under the lock, so a later clear cannot change the caller's text.
std::string GetTransFailure() {
    std::lock_guard<std::mutex> lock(g_failureLock);
    return g_failure;
}

std::string FailureWords(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace motionplan_detail
