// Picture files into pictures: Windows bitmaps, JPEG (libjpeg) and TIFF (libtiff), told apart by their
// first bytes, not by the file's name.
#pragma once

#include "rasterdib.h"
#include "rasterkit_api.h"
#include "winport.h"

// The largest picture a file may give is the layer's (DibWithinLimits, at the 24 bits a pixel of a JPEG
// or TIFF picture, a bitmap's own form): a larger one is refused before memory is taken for its pixels.
// The most bytes of a picture file that are read; a larger file is refused unread. It follows the limits
// in force: twice the bytes a picture may have (a bitmap's run-length rows take at most twice its plain
// rows; other files hold no more than their pixels) and 1 MiB for headers and tags, in whole MiB, so that no
// file of a picture within the limits is refused for its length.
RASTERKIT_API unsigned long long ImageFileMaxBytes();

// The picture of a bitmap, JPEG or TIFF file as a new picture (24 bits a pixel for JPEG and TIFF, the
// bitmap's own form for a .bmp); the caller frees it with GlobalFree. Null for a file that cannot be
// opened, is of none of these kinds, is damaged or too large. The second argument is not used.
RASTERKIT_API HDIB GetImageDIB(LPCTSTR path, int unused);
// Why the last picture file read on this thread (GetImageDIB, setBMPDIBData, setTIFFDIBData) gave no
// picture when that was its size, to follow "was not read: " or the like: "its picture is 30000 x 30000
// pixels at 24 bits a pixel; a picture may have at most N pixels and M MB"; or when memory ran out while
// it was read: "there was not enough memory to read its picture of 30000 x 30000 pixels at 24 bits a
// pixel (2575 MB); a smaller picture or more free memory helps" (the file's size where the picture's was
// not known yet). Empty when that read gave a picture or failed for another reason (no file, damaged,
// another kind).
RASTERKIT_API CString PictureFileTooLarge();
// Draws the picture of the file into the pixel rectangle of the DC, as large as fits with its proportions
// kept, centred. FALSE when the file gives no picture or nothing could be drawn.
RASTERKIT_API BOOL DrawImage(LPCTSTR path, CDC* dc, int left, int top, int right, int bottom);
