/*
 * Paints a picture at its own size, holding the memory lock only while reading the dimensions.
 */
#include "paintpicture.h"

#include <new>

bool solidcanvas::PaintWholePicture(HDC dc, int x, int y, HDIB dib) {
    LPVOID locked = GlobalLock(dib);
    const int width = (int)DIBWidth(locked), height = (int)DIBHeight(locked);
    GlobalUnlock(dib);
    CPalette* palette = new (std::nothrow) CPalette;
    if (!palette) {
        AfxMessageBox("Mem Alloc Error");
        return false;
    }
    if (!CreateDIBPalette(dib, palette)) {
        // Nulling the pointer makes PaintDIB run without a palette and the later delete harmless.
        delete palette;
        palette = nullptr;
    }
    RECT destination{x, y, x + width, y + height}, source{0, 0, width, height};
    PaintDIB(dc, &destination, dib, &source, palette);
    delete palette;
    return true;
}
