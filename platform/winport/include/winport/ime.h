// The input method: each window has an input context holding the composition's result string, code page
// bytes as the input method hands them over. The scriptable user composes with winport::user::ImeCompose,
// which stores the result in the window's context and sends WM_IME_COMPOSITION with GCS_RESULTSTR, as an
// input method does when the user confirms a composition.
#pragma once

#include "winport/wnd.h"

WINPORT_DECLARE_HANDLE(HIMC);

#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F

// Parts of a composition (WM_IME_COMPOSITION's lParam, ImmGetCompositionString's index).
#define GCS_COMPSTR 0x0008
#define GCS_RESULTSTR 0x0800

#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

// The window's input context; null for a window that does not exist.
WINPORT_API HIMC ImmGetContext(HWND hWnd);
WINPORT_API BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC);
// With a null buffer or a length of 0: the bytes the part holds. Otherwise the bytes copied into the
// buffer (at most dwBufLen, no terminator). IMM_ERROR_GENERAL for a context that does not exist; 0 for
// a part the context does not hold.
WINPORT_API LONG ImmGetCompositionStringA(HIMC hIMC, DWORD dwIndex, LPVOID lpBuf, DWORD dwBufLen);
#define ImmGetCompositionString ImmGetCompositionStringA

namespace winport::user {

// Confirms a composition in target's input context: text (code page bytes) becomes the result string and
// WM_IME_COMPOSITION (wParam the first character's bytes, lParam GCS_RESULTSTR) is sent; returns the
// window's answer. The result string stays until the next composition.
WINPORT_API LRESULT ImeCompose(HWND target, const char* text);

} // namespace winport::user
