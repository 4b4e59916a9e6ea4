// Input contexts of the windows (see ime.h).
#include "winport/ime.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct InputContext {
    std::string result;
    std::string composition;
};

std::mutex& ImeLock() {
    static std::mutex m;
    return m;
}
// By window: the context's handle is the window's handle.
std::map<HWND, InputContext>& Contexts() {
    // Allocated once and not deleted, so the map outlives static destruction.
    static auto* m = new std::map<HWND, InputContext>;
    return *m;
}

} // namespace

HIMC ImmGetContext(HWND hWnd) {
    if (!hWnd || !IsWindow(hWnd))
        return nullptr;
    std::lock_guard<std::mutex> g(ImeLock());
    // Creates an empty entry on first use and keeps an existing one; without it
    // ImmGetCompositionStringA returns IMM_ERROR_GENERAL.
    Contexts()[hWnd];
    return reinterpret_cast<HIMC>(hWnd);
}

BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC) {
    return hWnd && reinterpret_cast<HWND>(hIMC) == hWnd ? TRUE : FALSE;
}

LONG ImmGetCompositionStringA(HIMC hIMC, DWORD dwIndex, LPVOID lpBuf, DWORD dwBufLen) {
    std::lock_guard<std::mutex> g(ImeLock());
    auto it = Contexts().find(reinterpret_cast<HWND>(hIMC));
    if (!hIMC || it == Contexts().end())
        return IMM_ERROR_GENERAL;
    const std::string* part = dwIndex == GCS_RESULTSTR ? &it->second.result
                              : dwIndex == GCS_COMPSTR ? &it->second.composition
                                                       : nullptr;
    if (!part)
        return 0;
    // A null buffer or zero length asks for the size in bytes, without a terminator.
    if (!lpBuf || dwBufLen == 0)
        return (LONG)part->size();
    // A short buffer gets a truncated copy; no terminating zero is written, so callers must use
    // the returned count.
    const size_t n = part->size() < dwBufLen ? part->size() : dwBufLen;
    part->copy(static_cast<char*>(lpBuf), n);
    return (LONG)n;
}

namespace winport::user {

LRESULT ImeCompose(HWND target, const char* text) {
    if (!target || !IsWindow(target))
        return 0;
    const std::string s = text ? text : "";
    {
        // The lock ends with this block, before SendMessage: a handler that reads the result takes
        // the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> g(ImeLock());
        InputContext& c = Contexts()[target];
        c.result = s;
        c.composition.clear();
    }
    WPARAM first = 0;
    if (!s.empty()) {
        // The BYTE casts prevent sign extension. Bytes B0 A1 give 0xB0A1, "A" gives 0x41, and
        // empty text leaves 0.
        first = (BYTE)s[0];
        if ((first & 0x80) && s.size() > 1)
            first = (first << 8) | (BYTE)s[1];
    }
    return SendMessage(target, WM_IME_COMPOSITION, first, GCS_RESULTSTR);
}

} // namespace winport::user
