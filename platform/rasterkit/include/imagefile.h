// Picture files into pictures: Windows bitmaps, JPEG (libjpeg) and TIFF (libtiff), told apart by their
// first bytes, not by the file's name.
#pragma once

#include "rasterdib.h"
#include "rasterkit_api.h"
#include "winport.h"

// The largest picture a file may give is the layer's (DibWithinLimits, at the 24 bits a pixel of a JPEG
// or TIFF picture): a larger one is refused before memory is taken for its pixels.
// The most bytes of a picture file that are read; a larger file is refused unread.
inline constexpr unsigned long long IMAGEFILE_MAX_FILE_BYTES = 1ull << 30;

// The picture of a bitmap, JPEG or TIFF file as a new picture (24 bits a pixel for JPEG and TIFF, the
// bitmap's own form for a .bmp); the caller frees it with GlobalFree. Null for a file that cannot be
// opened, is of none of these kinds, is damaged or too large. The second argument is not used.
RASTERKIT_API HDIB GetImageDIB(LPCTSTR path, int unused);
// Draws the picture of the file into the pixel rectangle of the DC, as large as fits with its proportions
// kept, centred. FALSE when the file gives no picture or nothing could be drawn.
RASTERKIT_API BOOL DrawImage(LPCTSTR path, CDC* dc, int left, int top, int right, int bottom);
