// Painting a whole picture of the library's own.
#pragma once

#include "rasterdib.h"

namespace solidcanvas {

// Paints the whole picture unscaled with its top left corner at (x, y), with a palette made from its
// colour table (without one when it has none). When the palette object cannot be allocated, shows
// "Mem Alloc Error", paints nothing and returns false. The picture stays with the caller.
bool PaintWholePicture(HDC dc, int x, int y, HDIB dib);

} // namespace solidcanvas
