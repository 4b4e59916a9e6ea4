// Rendering contexts over Mesa's off-screen renderer. Each context owns a back buffer of 32-bit BGRA pixels
// (bottom row first, as OpenGL reads them) sized to the client area of the DC's window. SwapBuffers
// finishes the frame, copies it top row first into the window's client bitmap, and, when the window has
// been resized since, binds a back buffer of the new size for the next frame.
//
// The renderer is loaded when it is first needed (a rendering context or an OpenGL call), not when a
// program starts: it pulls in a compiler back end and other large libraries that most programs of the
// suite never use. The OpenGL entry points that the suite calls are defined here and forward to the
// renderer's own.
#include "gdi_internal.h"

#include "winport/lasterror.h"
#include "winport/trace.h"
#include "winport/wgl.h"
#include "winport/windc.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace winport_gdi;

#ifndef WINPORT_OSMESA_LIBRARY
#define WINPORT_OSMESA_LIBRARY "libOSMesa.so.8"
#endif

namespace {

// Mesa's off-screen renderer, opened on first use and kept until the process ends. Each of its contexts
// runs worker threads of its own; the contexts still open when the process ends are destroyed by an exit
// handler that runs before the renderer's own (see EndContextsAtExit), so that those threads are joined
// and gone before the renderer tears down its screen and before anything that scans every thread at exit
// (such as a leak checker) runs.
struct Renderer {
    void* lib = nullptr;
    decltype(&OSMesaCreateContextExt) createContextExt = nullptr;
    decltype(&OSMesaMakeCurrent) makeCurrent = nullptr;
    decltype(&OSMesaDestroyContext) destroyContext = nullptr;
    decltype(&OSMesaGetProcAddress) getProcAddress = nullptr;
    std::string error; // why it could not be opened; empty when it was
};

// Says once per process why OpenGL is not available.
void ReportMissing(const std::string& why) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        OutputDebugString(("OpenGL is not available: " + why + "\n").c_str());
}

// A symbol the loader found, as the function it is.
template <typename Fn>
Fn AsFunction(void* symbol) {
    return reinterpret_cast<Fn>(reinterpret_cast<intptr_t>(symbol));
}

Renderer OpenRenderer(const char* file) {
    Renderer r;
    r.lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!r.lib) {
        const char* why = dlerror();
        r.error = std::string("cannot load Mesa's off-screen renderer (") + (why ? why : file) + ")";
        return r;
    }
    r.createContextExt = AsFunction<decltype(r.createContextExt)>(dlsym(r.lib, "OSMesaCreateContextExt"));
    r.makeCurrent = AsFunction<decltype(r.makeCurrent)>(dlsym(r.lib, "OSMesaMakeCurrent"));
    r.destroyContext = AsFunction<decltype(r.destroyContext)>(dlsym(r.lib, "OSMesaDestroyContext"));
    r.getProcAddress = AsFunction<decltype(r.getProcAddress)>(dlsym(r.lib, "OSMesaGetProcAddress"));
    if (!r.createContextExt || !r.makeCurrent || !r.destroyContext || !r.getProcAddress) {
        r.error = std::string(file) + " lacks the OSMesa entry points";
        r.createContextExt = nullptr; // checked by every user
    }
    return r;
}

const Renderer& TheRenderer() {
    static const Renderer r = OpenRenderer(WINPORT_OSMESA_LIBRARY);
    return r;
}

// The renderer's entry point of that name, null (and said once) when the renderer is missing.
OSMESAproc RendererProc(const char* name) {
    const Renderer& r = TheRenderer();
    if (!r.createContextExt) {
        ReportMissing(r.error);
        return nullptr;
    }
    if (void* fn = dlsym(r.lib, name))
        return AsFunction<OSMESAproc>(fn);
    return r.getProcAddress(name);
}

struct OfferedFormat {
    BYTE depthBits;
    BYTE stencilBits;
};
constexpr OfferedFormat kFormats[] = {{32, 0}, {24, 8}};
constexpr int kFormatCount = (int)(sizeof(kFormats) / sizeof(kFormats[0]));

struct GlContext {
    OSMesaContext mesa = nullptr;
    std::vector<uint32_t> back; // width * height pixels, bottom row first
    int width = 0, height = 0;
    HDC dc = nullptr;           // the DC it is current for, null when not current
};

struct GlState {
    std::mutex mu;
    std::map<const void*, int> formats; // window (or, for DCs of no window, the DC) -> pixel format
    std::map<HGLRC, GlContext> contexts;
    uintptr_t nextContext = 1;
    std::map<std::string, int> failing;
};

GlState& G() {
    static auto* g = new GlState;
    return *g;
}

thread_local HGLRC tCurrent = nullptr;
thread_local HDC tCurrentDc = nullptr;

// Destroys the contexts that are still open as the process ends. A context current on another thread is
// left alone: that thread may still be drawing with it.
void EndContextsAtExit() {
    std::lock_guard<std::mutex> lock(G().mu);
    const Renderer& r = TheRenderer();
    if (tCurrent) {
        r.makeCurrent(nullptr, nullptr, 0, 0, 0);
        auto it = G().contexts.find(tCurrent);
        if (it != G().contexts.end())
            it->second.dc = nullptr;
        tCurrent = nullptr;
        tCurrentDc = nullptr;
    }
    for (auto it = G().contexts.begin(); it != G().contexts.end();) {
        if (it->second.dc) {
            ++it;
            continue;
        }
        r.destroyContext(it->second.mesa);
        it = G().contexts.erase(it);
    }
}

// Call with G().mu held.
bool Fails(const char* name) {
    auto it = G().failing.find(name);
    if (it == G().failing.end() || it->second == 0)
        return false;
    if (it->second > 0)
        --it->second;
    return true;
}

// The key a DC's pixel format is kept under: its window, or the DC itself.
const void* FormatKey(HDC dc) {
    if (HWND wnd = WindowFromDC(dc))
        return wnd;
    return dc;
}

// The surface the DC shows: the window's current client bitmap, or the DC's own drawing surface.
Surface* FrontOf(HDC dc) {
    if (HWND wnd = WindowFromDC(dc)) {
        auto bm = LookupAs<BitmapObj>(GetWindowClientBitmap(wnd), OBJ_BITMAP);
        return bm ? bm->surf.get() : nullptr;
    }
    DcObj* obj = LookupDc(dc);
    return obj ? obj->Target() : nullptr;
}

void FrontSize(HDC dc, int& w, int& h) {
    w = h = 1;
    if (HWND wnd = WindowFromDC(dc)) {
        RECT rc{0, 0, 0, 0};
        GetClientRect(wnd, &rc);
        w = std::max(1, (int)(rc.right - rc.left));
        h = std::max(1, (int)(rc.bottom - rc.top));
    } else if (Surface* s = FrontOf(dc)) {
        w = std::max(1, s->width);
        h = std::max(1, s->height);
    }
}

// Binds the context's back buffer, sized to the DC's front, on this thread.
bool Bind(GlContext& c, HDC dc) {
    int w = 1, h = 1;
    FrontSize(dc, w, h);
    if (w != c.width || h != c.height || c.back.empty()) {
        c.back.assign((size_t)w * h, 0);
        c.width = w;
        c.height = h;
    }
    return TheRenderer().makeCurrent(c.mesa, c.back.data(), GL_UNSIGNED_BYTE, c.width, c.height) == GL_TRUE;
}

void Describe(int format, PIXELFORMATDESCRIPTOR& pfd) {
    std::memset(&pfd, 0, sizeof pfd);
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = pfd.cAlphaBits = 8;
    pfd.cRedShift = 16;
    pfd.cGreenShift = 8;
    pfd.cBlueShift = 0;
    pfd.cAlphaShift = 24;
    pfd.cDepthBits = kFormats[format - 1].depthBits;
    pfd.cStencilBits = kFormats[format - 1].stencilBits;
    pfd.iLayerType = PFD_MAIN_PLANE;
}

} // namespace

void GlFailCall(LPCSTR name, int times) {
    if (!name)
        return;
    std::lock_guard<std::mutex> lock(G().mu);
    G().failing[name] = times;
}

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
    {
        std::lock_guard<std::mutex> lock(G().mu);
        if (Fails("ChoosePixelFormat"))
            return 0;
    }
    if (!LookupDc(hdc) || !ppfd || ppfd->iPixelType != PFD_TYPE_RGBA || (ppfd->dwFlags & PFD_STEREO) ||
        ppfd->iLayerType != PFD_MAIN_PLANE)
        return 0;
    // A stencil request needs the second format; otherwise the deepest depth buffer serves best.
    return ppfd->cStencilBits > 0 ? 2 : 1;
}

int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd) {
    if (!LookupDc(hdc) || iPixelFormat < 1 || iPixelFormat > kFormatCount)
        return 0;
    if (ppfd) {
        PIXELFORMATDESCRIPTOR pfd;
        Describe(iPixelFormat, pfd);
        std::memcpy(ppfd, &pfd, std::min<size_t>(nBytes, sizeof pfd));
    }
    return kFormatCount;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    const void* key = FormatKey(hdc);
    std::lock_guard<std::mutex> lock(G().mu);
    if (Fails("SetPixelFormat") || !LookupDc(hdc) || format < 1 || format > kFormatCount)
        return FALSE;
    for (auto it = G().formats.begin(); it != G().formats.end();) {
        const bool dead = !IsWindow((HWND)it->first) && !LookupDc((HDC)it->first);
        it = dead ? G().formats.erase(it) : std::next(it);
    }
    auto it = G().formats.find(key);
    if (it != G().formats.end())
        return it->second == format ? TRUE : FALSE;
    G().formats[key] = format;
    return TRUE;
}

int GetPixelFormat(HDC hdc) {
    const void* key = FormatKey(hdc);
    std::lock_guard<std::mutex> lock(G().mu);
    auto it = G().formats.find(key);
    return it == G().formats.end() ? 0 : it->second;
}

HGLRC wglCreateContext(HDC hdc) {
    const void* key = FormatKey(hdc);
    std::lock_guard<std::mutex> lock(G().mu);
    if (Fails("wglCreateContext") || !LookupDc(hdc))
        return nullptr;
    auto f = G().formats.find(key);
    if (f == G().formats.end())
        return nullptr;
    const OfferedFormat& fmt = kFormats[f->second - 1];
    const Renderer& r = TheRenderer();
    if (Fails("OSMesa") || !r.createContextExt) {
        ReportMissing(r.createContextExt ? "cannot load Mesa's off-screen renderer (refused for a test)" : r.error);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    GlContext c;
    c.mesa = r.createContextExt(OSMESA_BGRA, fmt.depthBits, fmt.stencilBits, 0, nullptr);
    if (!c.mesa)
        return nullptr;
    // Registered after the renderer made its first context, and so after the renderer registered its own
    // exit handlers: exit handlers run in reverse order, so this one runs first.
    static const bool endsAtExit = std::atexit(EndContextsAtExit) == 0;
    (void)endsAtExit;
    HGLRC h = (HGLRC)(G().nextContext++);
    G().contexts.emplace(h, std::move(c));
    return h;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
    std::lock_guard<std::mutex> lock(G().mu);
    if (Fails("wglMakeCurrent"))
        return FALSE;
    if (!hglrc) {
        if (tCurrent) {
            auto it = G().contexts.find(tCurrent);
            if (it != G().contexts.end())
                it->second.dc = nullptr;
            TheRenderer().makeCurrent(nullptr, nullptr, 0, 0, 0);
        }
        tCurrent = nullptr;
        tCurrentDc = nullptr;
        return TRUE;
    }
    auto it = G().contexts.find(hglrc);
    if (it == G().contexts.end() || !LookupDc(hdc))
        return FALSE;
    GlContext& c = it->second;
    if (c.dc && hglrc != tCurrent)
        return FALSE; // current on another thread
    if (!Bind(c, hdc))
        return FALSE;
    if (tCurrent && tCurrent != hglrc) {
        auto old = G().contexts.find(tCurrent);
        if (old != G().contexts.end())
            old->second.dc = nullptr;
    }
    c.dc = hdc;
    tCurrent = hglrc;
    tCurrentDc = hdc;
    return TRUE;
}

HGLRC wglGetCurrentContext() {
    return tCurrent;
}

HDC wglGetCurrentDC() {
    return tCurrentDc;
}

BOOL wglDeleteContext(HGLRC hglrc) {
    std::lock_guard<std::mutex> lock(G().mu);
    auto it = G().contexts.find(hglrc);
    if (it == G().contexts.end())
        return FALSE;
    if (hglrc == tCurrent) {
        TheRenderer().makeCurrent(nullptr, nullptr, 0, 0, 0);
        tCurrent = nullptr;
        tCurrentDc = nullptr;
    } else if (it->second.dc)
        return FALSE; // current on another thread
    TheRenderer().destroyContext(it->second.mesa);
    G().contexts.erase(it);
    return TRUE;
}

BOOL SwapBuffers(HDC hdc) {
    std::lock_guard<std::mutex> lock(G().mu);
    if (!tCurrent || tCurrentDc != hdc)
        return FALSE;
    auto it = G().contexts.find(tCurrent);
    if (it == G().contexts.end())
        return FALSE;
    GlContext& c = it->second;
    glFinish();
    Surface* front = FrontOf(hdc);
    if (!front)
        return FALSE;
    const int w = std::min(c.width, front->width), h = std::min(c.height, front->height);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = &c.back[(size_t)(c.height - 1 - y) * c.width];
        uint32_t* dst = &front->px[(size_t)y * front->width];
        for (int x = 0; x < w; ++x)
            dst[x] = src[x] & 0xFFFFFFu;
    }
    int fw = 1, fh = 1;
    FrontSize(hdc, fw, fh);
    if (fw != c.width || fh != c.height)
        Bind(c, hdc);
    return TRUE;
}

// The OpenGL entry points the suite calls, each looked up in the renderer at its first call. Without the
// renderer they do nothing (and answer 0), as OpenGL does without a current context. A program that calls
// one not listed here fails to link: add it below.
namespace {

template <typename Fn>
Fn GlEntry(std::atomic<Fn>& slot, const char* name) {
    Fn fn = slot.load(std::memory_order_acquire);
    if (!fn) {
        fn = reinterpret_cast<Fn>(RendererProc(name));
        slot.store(fn, std::memory_order_release);
    }
    return fn;
}

} // namespace

#define WINPORT_GL_ENTRY(ret, name, params, args)                                                           \
    extern "C" ret GLAPIENTRY name params {                                                                 \
        static std::atomic<decltype(&::name)> slot{nullptr};                                                \
        const auto fn = GlEntry(slot, #name);                                                               \
        return fn ? fn args : ret();                                                                        \
    }

WINPORT_GL_ENTRY(void, glBegin, (GLenum mode), (mode))
WINPORT_GL_ENTRY(void, glEnd, (), ())
WINPORT_GL_ENTRY(void, glClear, (GLbitfield mask), (mask))
WINPORT_GL_ENTRY(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
WINPORT_GL_ENTRY(void, glClearDepth, (GLclampd depth), (depth))
WINPORT_GL_ENTRY(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))
WINPORT_GL_ENTRY(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))
WINPORT_GL_ENTRY(void, glEnable, (GLenum cap), (cap))
WINPORT_GL_ENTRY(void, glDisable, (GLenum cap), (cap))
WINPORT_GL_ENTRY(GLboolean, glIsEnabled, (GLenum cap), (cap))
WINPORT_GL_ENTRY(void, glFinish, (), ())
WINPORT_GL_ENTRY(void, glFrontFace, (GLenum mode), (mode))
WINPORT_GL_ENTRY(void, glGetDoublev, (GLenum pname, GLdouble* params), (pname, params))
WINPORT_GL_ENTRY(void, glGetLightfv, (GLenum light, GLenum pname, GLfloat* params), (light, pname, params))
WINPORT_GL_ENTRY(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))
WINPORT_GL_ENTRY(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))
WINPORT_GL_ENTRY(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params))
WINPORT_GL_ENTRY(void, glMatrixMode, (GLenum mode), (mode))
WINPORT_GL_ENTRY(void, glLoadIdentity, (), ())
WINPORT_GL_ENTRY(void, glPushMatrix, (), ())
WINPORT_GL_ENTRY(void, glPopMatrix, (), ())
WINPORT_GL_ENTRY(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),
                 (l, r, b, t, n, f))
WINPORT_GL_ENTRY(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
WINPORT_GL_ENTRY(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
WINPORT_GL_ENTRY(void, glRectf, (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2), (x1, y1, x2, y2))
WINPORT_GL_ENTRY(void, glNormal3fv, (const GLfloat* v), (v))
WINPORT_GL_ENTRY(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
WINPORT_GL_ENTRY(void, glVertex3fv, (const GLfloat* v), (v))
WINPORT_GL_ENTRY(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
