// Pictures as packed device-independent bitmaps (BITMAPINFOHEADER, colour table, rows of bits) in one
// moveable global memory block, passed around by the block's handle, an HDIB. The owner of an HDIB
// frees it with GlobalFree.
//
// Every function checks the block against its size before it reads a pixel (the layer's packed-DIB
// parser), so a damaged or foreign block gives 0, FALSE or nothing drawn, never a read past its end.
#pragma once

#include "rasterkit_api.h"
#include "winport.h"

typedef HGLOBAL HDIB;

// Width and height in pixels of a locked picture (the address GlobalLock gave for its block, or any
// address of a whole packed DIB inside a global block); 0 for an address that holds no readable DIB.
RASTERKIT_API DWORD DIBWidth(LPCVOID dib);
RASTERKIT_API DWORD DIBHeight(LPCVOID dib);

// Fills palette (a palette object not yet created) with the picture's colour table; FALSE and palette
// left alone for a picture without a colour table (more than 8 bits per pixel), an unreadable picture,
// a null handle or a null palette.
RASTERKIT_API BOOL CreateDIBPalette(HDIB dib, CPalette* palette);

// Stretches the part source of the picture (in picture pixels, top row first) into the rectangle
// destination of the DC (logical units) with SRCCOPY. The palette, when given, is selected into the DC
// (as a background palette) and realised for the painting, and the DC's palette selected back after it.
// FALSE when nothing could be drawn.
RASTERKIT_API BOOL PaintDIB(HDC dc, LPRECT destination, HDIB dib, LPRECT source, CPalette* palette);
