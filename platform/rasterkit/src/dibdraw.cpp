// The size of a whole picture and drawing a whole picture into a rectangle.
#include "rasterdib.h"

CSize DIBSizes(HDIB dib) {
    LPVOID data = dib ? GlobalLock(dib) : nullptr;
    if (!data)
        return CSize(0, 0);
    const CSize size((int)DIBWidth(data), (int)DIBHeight(data));
    GlobalUnlock(dib);
    return size;
}

BOOL DrawDIB(HDC dc, int x, int y, int width, int height, HDIB dib) {
    const CSize size = DIBSizes(dib);
    if (!dc || size.cx <= 0 || size.cy <= 0)
        return FALSE;
    RECT destination{x, y, x + width, y + height};
    RECT source{0, 0, size.cx, size.cy};
    return PaintDIB(dc, &destination, dib, &source, nullptr);
}
