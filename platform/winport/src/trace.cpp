/*
 * Sends debug text to one process-wide sink, or to stderr when none is set, and reports failed
 * assertions the same way before calling an optional hook. Sink and hook are copied under g_lock
 * and called after it is released, so either may trace or install a replacement without deadlock.
 */
#include "winport/trace.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_lock;
winport::TraceSink g_sink;
winport::AssertHook g_assertHook;

void Emit(const char* text) {
    winport::TraceSink sink;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        sink = g_sink;
    }
    if (sink) {
        sink(text ? text : "");
    } else {
        fputs(text ? text : "", stderr);
        fflush(stderr);
    }
}

} // namespace

void OutputDebugString(LPCSTR text) { Emit(text); }
void OutputDebugStringA(LPCSTR text) { Emit(text); }

winport::TraceSink winport::SetTraceSink(TraceSink sink) {
    std::lock_guard<std::mutex> hold(g_lock);
    TraceSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

struct winport::TraceCapture::State {
    mutable std::mutex lock;
    std::string text;
};

// Each capture puts back the sink it found, so nested captures must end in reverse order of
// creation.
winport::TraceCapture::TraceCapture() : m_state(new State) {
    State* s = m_state;
    m_previous = SetTraceSink([s](const char* text) {
        std::lock_guard<std::mutex> hold(s->lock);
        s->text += text;
    });
}

winport::TraceCapture::~TraceCapture() {
    // The old sink goes back first, so later Emit calls don't pick up one that points at the
    // deleted state.
    SetTraceSink(std::move(m_previous));
    delete m_state;
}

std::string winport::TraceCapture::Text() const {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->text;
}

winport::AssertHook winport::SetAssertHook(AssertHook hook) {
    std::lock_guard<std::mutex> hold(g_lock);
    AssertHook old = std::move(g_assertHook);
    g_assertHook = std::move(hook);
    return old;
}

void winport::AssertFailed(const char* file, int line) {
    CString text;
    text.Format("ASSERT failed: %s(%d)\n", file, line);
    Emit(text);
    AssertHook hook;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        hook = g_assertHook;
    }
    // Without a hook the function simply returns and the caller carries on.
    if (hook)
        hook(file, line);
}

void winport::TraceRaw(const char* fmt, ...) {
    CString text;
    va_list ap;
    va_start(ap, fmt);
    text.FormatV(fmt, ap);
    va_end(ap);
    Emit(text);
}
