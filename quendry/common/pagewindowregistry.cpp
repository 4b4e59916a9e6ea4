#include "common/pagewindowregistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

std::atomic<int> PageWindowCount{0};

namespace {

// A log line's block holds the caller's text and this many bytes more: the "%d %H:%M:%S " prefix (12)
// and the terminator.
constexpr size_t kLogTextExtra = 20;
// A parameter text's block holds the text and this many bytes more.
constexpr size_t kParamTextExtra = 10;

constinit std::mutex g_registryLock;
CWnd* PageWindowRegistry[kStationWindowSlots] = {};

// The last valid index, never beyond the table.
int LastValidIndex() {
    const int count = PageWindowCount.load();
    return count < kStationWindowSlots - 1 ? count : kStationWindowSlots - 1;
}

// Posts to a registered window. A window whose handle is gone (or not yet made) gets nothing: posting to a
// null handle would queue a thread message that no window handles.
BOOL PostToWindow(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND handle = window->GetSafeHwnd();
    return handle && ::PostMessage(handle, message, wParam, lParam);
}

// Posts a heap text to window; when the post fails the receiver will never see the block, so it is freed.
void PostOwnedText(CWnd* window, UINT message, WPARAM wParam, char* text) {
    if (!PostToWindow(window, message, wParam, LPARAM(text)))
        FreePostedText(LPARAM(text));
}

// "%d %H:%M:%S" of the local time, a blank and the text, in a block sized text + kLogTextExtra.
char* MakeLogText(const CString& text) {
    const CString stamp = CTime::GetCurrentTime().Format("%d %H:%M:%S");
    const size_t size = size_t(text.GetLength()) + kLogTextExtra;
    char* block = AllocPostedText(size);
    if (block)
        std::snprintf(block, size, "%s %s", stamp.GetString(), text.GetString());
    return block;
}

} // namespace

char* AllocPostedText(size_t bytes) {
    return static_cast<char*>(std::malloc(bytes));
}

void FreePostedText(LPARAM text) {
    std::free(reinterpret_cast<void*>(text));
}

CString TakePostedText(LPARAM text) {
    if (text == 0)
        return CString();
    CString value(reinterpret_cast<const char*>(text));
    FreePostedText(text);
    return value;
}

void ClearStationWindows() {
    std::lock_guard<std::mutex> hold(g_registryLock);
    for (CWnd*& slot : PageWindowRegistry)
        slot = nullptr;
}

void RegisterStationWindow(int index, CWnd* window) {
    std::lock_guard<std::mutex> hold(g_registryLock);
    if (index >= 0 && index <= LastValidIndex())
        PageWindowRegistry[index] = window;
}

void PostLogText(CWnd* window, const CString& text) {
    std::lock_guard<std::mutex> hold(g_registryLock);
    char* block = MakeLogText(text);
    if (!block)
        return;
    const int last = LastValidIndex();
    for (int i = 0; i <= last; ++i) {
        if (window && PageWindowRegistry[i] == window) {
            PostOwnedText(window, UM_CNC_LOG_TEXT, 0, block);
            return;
        }
    }
    FreePostedText(LPARAM(block));
}

void PostLogTextTo(int index, const CString& text) {
    if (index != 0)
        return;
    std::lock_guard<std::mutex> hold(g_registryLock);
    char* block = MakeLogText(text);
    if (!block)
        return;
    if (CWnd* window = PageWindowRegistry[0])
        PostOwnedText(window, UM_CNC_LOG_TEXT, 0, block);
    else
        FreePostedText(LPARAM(block));
}

void PostParamUpdate(int index, UINT code, const CString& text) {
    std::lock_guard<std::mutex> hold(g_registryLock);
    char* copy = nullptr;
    if (!text.IsEmpty()) {
        const size_t size = size_t(text.GetLength()) + kParamTextExtra;
        copy = AllocPostedText(size);
        if (copy)
            std::snprintf(copy, size, "%s", text.GetString());
    }
    CWnd* window = index >= 0 && index < kStationWindowSlots ? PageWindowRegistry[index] : nullptr;
    if (!window) {
        FreePostedText(LPARAM(copy));
        return;
    }
    if (copy)
        PostOwnedText(window, UM_CNC_UPDATE_PARAM, WPARAM(code & 0xFFFF), copy);
    else
        PostToWindow(window, UM_CNC_UPDATE_PARAM, WPARAM(code & 0xFFFF), 0);
}

void BroadcastParamUpdate(int exceptIndex, UINT code, LPARAM value) {
    std::lock_guard<std::mutex> hold(g_registryLock);
    const int last = LastValidIndex();
    for (int i = 0; i <= last; ++i) {
        if (PageWindowRegistry[i] && i != exceptIndex)
            PostToWindow(PageWindowRegistry[i], UM_CNC_UPDATE_PARAM, WPARAM(code & 0xFFFF), value);
    }
}

void BroadcastParamUpdateExcept(CWnd* exceptWindow, UINT code, LPARAM value) {
    std::lock_guard<std::mutex> hold(g_registryLock);
    const int last = LastValidIndex();
    for (int i = 0; i <= last; ++i) {
        if (PageWindowRegistry[i] && PageWindowRegistry[i] != exceptWindow)
            PostToWindow(PageWindowRegistry[i], UM_CNC_UPDATE_PARAM, WPARAM(code & 0xFFFF), value);
    }
}
