// Picture conversions for engraving: the colour count of a picture, a stretch to a new size as 8-bit
// grey levels, and the one-bit black-and-white forms the laser sends (ordered dithering, a threshold and
// error diffusion), plus a grey relief edge for two-colour pictures.
//
// Grey pictures made here are bottom-up, 8 bits a pixel, with a 256-entry grey table (entry i is grey
// level i, 0 black). One-bit pictures are bottom-up with the table black (entry 0), white (entry 1): a
// marked (black) pixel is bit 0. Every function returns a new picture that the caller frees with
// GlobalFree, or null for a null, unreadable or empty picture, a size below 1 or no memory; only
// ChangeDIBSlop works in place.
#pragma once

#include "rasterdib.h"

// Colour table entries of a locked picture (the address GlobalLock gave): biClrUsed, or all the bit
// count can index; 0 for more than 8 bits a pixel and for an address that holds no readable DIB.
RASTERKIT_API WORD DIBNumColors(LPCVOID dib);

// The picture as width x height grey levels (luma of its colours). stretchOption 0 takes the nearest
// source pixel; any other value interpolates between the four nearest (bilinear). borderOption nonzero
// draws a one-pixel black frame along the result's edges. The two reserved arguments are ignored.
RASTERKIT_API HDIB StretchDIB(HDIB dib, int width, int height, int stretchOption, int reserved1, int reserved2,
                              int borderOption);

// One bit a pixel by 8 x 8 ordered (Bayer) dithering of the grey levels: a pixel is marked when its
// level is below its cell's threshold (4 m + 2, m the matrix entry 0..63). option 1 first spreads the
// picture's own darkest..lightest levels over 0..255 (a flat picture is left as it is); option 0 dithers
// the levels as they stand.
RASTERKIT_API HDIB ChangeDIBBayerBW(HDIB dib, int option);

// The stretch and the ordered dither at once: the same picture, bit for bit, as
// ChangeDIBBayerBW(StretchDIB(dib, width, height, stretchOption, 0, 0, borderOption), bayerOption), made
// a row at a time without the grey picture between them (a 8000 x 6000 stretch would be 48 MB).
RASTERKIT_API HDIB StretchDIBBayerBW(HDIB dib, int width, int height, int stretchOption, int borderOption,
                                     int bayerOption);

// One bit a pixel by a threshold halfway between the picture's darkest and lightest level (128 for a
// flat picture): levels below it are marked.
RASTERKIT_API HDIB ChangeDIBStretchBW(HDIB dib);

// One bit a pixel by error diffusion: each pixel is marked when its level (with the error it received)
// is below 128, and its error (level minus 0 or 255) goes to the pixel at its right, the one below it and
// the one below and to the right in the shares right : below : below-right, each over their sum. The
// picture's own size holds where width or height differ from it.
RASTERKIT_API HDIB ChangeDIBBW(HDIB dib, int width, int height, int right, int below, int belowRight);

// In place on an 8-bit grey picture of two levels: the dark (below 128) area's edge becomes a relief
// of `edge` pixels. A dark pixel at distance d (1 on the edge) from the nearest light pixel or the
// picture's border gets the beam level that runs from `lowLevel` at d = 1 to `highLevel` at d = edge, as
// grey level 255 minus that beam level; dark pixels deeper inside and light pixels stay as they are.
// FALSE (picture unchanged) for a picture that is not 8 bits a pixel or unreadable, or an edge below 1.
RASTERKIT_API BOOL ChangeDIBSlop(HDIB dib, int width, int height, int edge, int highLevel, int lowLevel);
