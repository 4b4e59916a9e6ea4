// PNG pictures of bitmaps, through libpng: to keep a drawing for a person to look at, and to load
// pictures as bitmaps. Paths are Windows paths (or native ones).
#pragma once

#include "winport/gdiobj.h"

#include <vector>

WINPORT_API BOOL SaveBitmapPng(HBITMAP bitmap, LPCTSTR path);
// The DC's drawing surface (the bitmap selected into a memory DC, a window's client bitmap ...).
WINPORT_API BOOL SaveDCPng(HDC dc, LPCTSTR path);
// A 32-bit bitmap of the picture; transparent parts are laid over white.
WINPORT_API HBITMAP LoadBitmapPng(LPCTSTR path);
WINPORT_API BOOL EncodeBitmapPng(HBITMAP bitmap, std::vector<BYTE>& png);
WINPORT_API HBITMAP DecodeBitmapPng(const void* png, size_t bytes);
