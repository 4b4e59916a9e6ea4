// The debug trace sink and the debugging macros.
//
// OutputDebugString, TRACE and failed ASSERTs write to one sink: standard error by default. A test puts its
// own sink in place (or uses TraceCapture) to read what was written. A failed ASSERT reports the file and
// line to the sink and goes on, like pressing "Ignore" in the debugger's dialog; tests that want more install
// an assert hook. TRACE and ASSERT are active unless NDEBUG is defined; VERIFY always evaluates its argument.
#pragma once

#include "winport/cstring.h"

#include <functional>
#include <string>

WINPORT_API void OutputDebugString(LPCSTR text);
WINPORT_API void OutputDebugStringA(LPCSTR text);

namespace winport {

using TraceSink = std::function<void(const char* text)>;

// Puts a new sink in place and returns the previous one; an empty function restores standard error.
WINPORT_API TraceSink SetTraceSink(TraceSink sink);

// Collects everything written to the sink while it lives (tests).
class WINPORT_API TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    std::string Text() const;

private:
    TraceSink m_previous;
    struct State;
    State* m_state;
};

// Called on every failed ASSERT after the report; returns the previous hook.
using AssertHook = std::function<void(const char* file, int line)>;
WINPORT_API AssertHook SetAssertHook(AssertHook hook);
WINPORT_API void AssertFailed(const char* file, int line);

WINPORT_API void TraceRaw(const char* fmt, ...);

} // namespace winport

template <typename... A> void AfxTrace(const char* fmt, const A&... args) {
    winport::TraceRaw(fmt, winport::VarArg(args)...);
}

// In a release build a trace evaluates nothing, but its arguments still count as used, so a value kept
// only for the trace raises no warning there.
template <typename... A> int AfxTraceUnused(const A&... args);

#ifdef NDEBUG
#define TRACE(...) ((void)sizeof(AfxTraceUnused(__VA_ARGS__)))
#define TRACE0(s) ((void)sizeof(AfxTraceUnused(s)))
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#else
#define TRACE(...) AfxTrace(__VA_ARGS__)
#define TRACE0(s) AfxTrace("%s", s)
#define ASSERT(f) ((f) ? (void)0 : winport::AssertFailed(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#endif
#define TRACE1(fmt, a) TRACE(fmt, a)
#define TRACE2(fmt, a, b) TRACE(fmt, a, b)
#define TRACE3(fmt, a, b, c) TRACE(fmt, a, b, c)
#define ASSERT_VALID(p) ASSERT((p) != nullptr)
#define ASSERT_POINTER(p, type) ASSERT((p) != nullptr)
#define DEBUG_NEW new
