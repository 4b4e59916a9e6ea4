// Pictures for tracing: TIFF files, the picture's place in millimetres from its resolution, and its colour
// planes marked into the cell buffers of the tracing library (one byte a cell, the picture's pixel (x, y),
// counted from its top row, at cell (x + 1, y + 1) of a buffer width + 2 cells wide).
//
// Colour planes: a picture with a colour table (1, 4 or 8 bits a pixel) has one plane per table entry
// that a pixel uses, its plane index being the entry's index. Any other picture has one plane per distinct
// colour, numbered in the order the colours first appear going along the rows from the top row; at most
// DIB_MAX_PLANES of them are listed.
#pragma once

#include "rasterdib.h"

// The resolution taken for a picture that stores none (0 pixels per metre, common in bitmap files):
// 96 dots per inch.
inline constexpr int DIB_DEFAULT_PELS_PER_METER = 3780;
// The most colour planes a picture can have (plane indexes are 16 bits).
inline constexpr int DIB_MAX_PLANES = 65536;

// Horizontal resolution of a locked picture in dots per inch (rounded), 0 when it stores none or the
// address holds no readable picture.
RASTERKIT_API int DIBResolution(LPCVOID dib);

// rect (0, 0, width, height) in pixels and the horizontal and vertical resolutions in pixels per metre,
// DIB_DEFAULT_PELS_PER_METER where the picture stores none or a negative one. FALSE (nothing set) for a
// null or unreadable picture.
RASTERKIT_API BOOL GetPicRect(HDIB dib, CRect& rect, int& xPelsPerMeter, int& yPelsPerMeter);

// Lists the picture's colour planes: colours (COLORREF values; white is 0xFFFFFF), the number of pixels of
// each, and the plane index of each, planes with a colour table in entry order. Returns the number of
// planes; 0 (the arrays emptied) for a null or unreadable picture.
RASTERKIT_API int GetTrueColorIndex(CDWordArray& colours, CDWordArray& counts, CWordArray& planes, HDIB dib);

// Writes mark into the cell of every pixel of that plane and 0 into the cells of the other pixels; the
// border cells are left as they are. FALSE (cells untouched) for a null or unreadable picture, a width or
// height other than the picture's, a mark of 0, or a buffer smaller than (width + 2) x (height + 2) bytes.
RASTERKIT_API BOOL GetBmpData(HGLOBAL cells, HDIB dib, int width, int height, int plane, int mark);

// Reads a TIFF file (its first image) from the file's current position to its end into a new bottom-up
// 24-bit picture, with the file's resolution where it gives one in inches or centimetres; null for bytes
// that are not a readable TIFF image, an image beyond the layer's limits (DibWithinLimits at 24 bits a
// pixel), or no memory. The file stays open.
RASTERKIT_API HDIB setTIFFDIBData(CFile& file);
