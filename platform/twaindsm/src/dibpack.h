// A scanned frame as a packed device-independent bitmap.
#pragma once

#include "winport.h"

#include <vector>

namespace twaindsm {

enum class ScanFormat { Gray, Rgb };

struct ScanFrame {
    ScanFormat format = ScanFormat::Gray;
    int depth = 8; // bits per sample: 1, 8 or 16 (16-bit samples in the host's byte order)
    int width = 0; // pixels per line
    int lines = 0;
    int bytesPerLine = 0; // of the rows in `data`
    int dpi = 0;
    std::vector<BYTE> data; // rows top to bottom; at 1 bit a set bit is black
};

// The packed bitmap (header, colour table, bottom-up rows padded to 4 bytes): 1 bit with a black-white
// table, 8 bits with a grey ramp, 24 bits in blue-green-red order; 16-bit samples keep their high byte.
// Empty when the frame is not one of these, its data is shorter than its lines, or its picture is beyond
// the layer's limits of how large a picture may be (DibWithinLimits).
std::vector<BYTE> PackFrame(const ScanFrame& frame);
// Bits a pixel of the frame's picture: 1, 8 or 24.
int PictureBits(const ScanFrame& frame);

} // namespace twaindsm
