// Pixel formats and OpenGL rendering contexts of window DCs, headless. The layer renders with Mesa's
// off-screen renderer: a context draws into a back buffer of its own, the size of the window's client area
// when it is made current, and SwapBuffers copies the finished frame into the window's client bitmap (the
// front buffer), where a test reads its pixels or saves it as PNG. The renderer is loaded when the first
// context is made or the first OpenGL function is called; without it wglCreateContext fails
// (ERROR_MOD_NOT_FOUND) and the layer says once, on the trace output, why OpenGL is not available. Callers
// include <GL/gl.h> and link this layer alone: it serves the OpenGL 1.1 entry points the suite uses from
// the same renderer.
//
// Formats offered: 1 double-buffered RGBA with 24 colour bits, 8 alpha bits and 32 depth bits; 2 the same
// with 24 depth bits and 8 stencil bits. A window takes one format for its life, as on Windows.
#pragma once

#include "winport/wintypes.h"

#include <cstddef>

WINPORT_DECLARE_HANDLE(HGLRC);

#pragma pack(push, 1)
struct PIXELFORMATDESCRIPTOR {
    WORD nSize;           // offset 0: sizeof the record, 40
    WORD nVersion;        // offset 2: 1
    DWORD dwFlags;        // offset 4: PFD_*
    BYTE iPixelType;      // offset 8: PFD_TYPE_RGBA or PFD_TYPE_COLORINDEX
    BYTE cColorBits;      // offset 9: colour bits without alpha
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;      // offset 23
    BYTE cStencilBits;    // offset 24
    BYTE cAuxBuffers;
    BYTE iLayerType;      // offset 26: PFD_MAIN_PLANE
    BYTE bReserved;
    DWORD dwLayerMask;    // offset 28
    DWORD dwVisibleMask;  // offset 32
    DWORD dwDamageMask;   // offset 36
};
#pragma pack(pop)
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR is 40 bytes");
static_assert(offsetof(PIXELFORMATDESCRIPTOR, dwFlags) == 4 && offsetof(PIXELFORMATDESCRIPTOR, cDepthBits) == 23 &&
                  offsetof(PIXELFORMATDESCRIPTOR, dwLayerMask) == 28,
              "PIXELFORMATDESCRIPTOR layout");
typedef PIXELFORMATDESCRIPTOR* LPPIXELFORMATDESCRIPTOR;

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_OVERLAY_PLANE 1
#define PFD_UNDERLAY_PLANE (-1)
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040

// The offered format closest to the request (1-based), 0 when none fits: colour-index formats, stereo and
// overlay planes are not offered.
WINPORT_API int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
// Fills ppfd (when not null) with format iPixelFormat; returns the number of formats, 0 for a bad format.
WINPORT_API int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd);
// Gives the DC's window (or the DC itself, when it belongs to no window) the format; fails for an unknown
// format and for a window that already has another one.
WINPORT_API BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
WINPORT_API int GetPixelFormat(HDC hdc);

// A rendering context for the DC's pixel format (null when the DC has none or the renderer fails).
WINPORT_API HGLRC wglCreateContext(HDC hdc);
// Makes the context current on this thread, drawing for the DC; (any, null) releases the current one.
WINPORT_API BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
WINPORT_API HGLRC wglGetCurrentContext();
WINPORT_API HDC wglGetCurrentDC();
// Deletes the context; a current context is released first.
WINPORT_API BOOL wglDeleteContext(HGLRC hglrc);
// Finishes the current frame of the DC's current context and copies it into the DC's window (or surface).
WINPORT_API BOOL SwapBuffers(HDC hdc);

// For tests: the next `times` calls of the named function ("ChoosePixelFormat", "SetPixelFormat",
// "wglCreateContext", "wglMakeCurrent") fail; -1 fails every call until cleared with 0. "OSMesa" makes the
// next contexts fail as if the renderer could not be loaded.
WINPORT_API void GlFailCall(LPCSTR name, int times);
