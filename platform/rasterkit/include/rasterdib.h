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
// The address of the first pixel row of a locked picture (the row stored first: the bottom row of a
// bottom-up picture); null for an address that holds no readable DIB.
RASTERKIT_API LPBYTE FindDIBBits(LPVOID dib);

// Reads a .bmp file from the file's current position to its end into a new picture; null when the bytes
// are not a readable bitmap file or no memory is left. The file stays open.
RASTERKIT_API HDIB setBMPDIBData(CFile& file);

// A new bottom-up picture of width x height pixels with a colour table of `colours` entries (1 to 256;
// 1, 4 or 8 bits per pixel, the fewest that index them) running evenly from `colour` at entry 0 to white
// at the last entry, every pixel 0, so the picture shows `colour`. Any other number of colours gives 24
// bits per pixel, every pixel `colour`. Null for a width or height below 1, a picture too large for one
// block, or no memory.
RASTERKIT_API HDIB CreateNullDIB(int width, int height, int colours, COLORREF colour);

// Fills palette (a palette object not yet created) with the picture's colour table; FALSE and palette
// left alone for a picture without a colour table (more than 8 bits per pixel), an unreadable picture,
// a null handle or a null palette.
RASTERKIT_API BOOL CreateDIBPalette(HDIB dib, CPalette* palette);

// Stretches the part source of the picture (in picture pixels, top row first) into the rectangle
// destination of the DC (logical units) with SRCCOPY. The palette, when given, is selected into the DC
// (as a background palette) and realised for the painting, and the DC's palette selected back after it.
// FALSE when nothing could be drawn.
RASTERKIT_API BOOL PaintDIB(HDC dc, LPRECT destination, HDIB dib, LPRECT source, CPalette* palette);

// Width (cx) and height (cy) in pixels of a picture; 0 x 0 for a null handle or an unreadable picture.
RASTERKIT_API CSize DIBSizes(HDIB dib);
// Draws the whole picture stretched into the rectangle of width x height at (x, y) of the DC (logical
// units) with SRCCOPY. FALSE when nothing could be drawn (null DC or handle, unreadable picture).
RASTERKIT_API BOOL DrawDIB(HDC dc, int x, int y, int width, int height, HDIB dib);
