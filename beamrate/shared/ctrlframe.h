// Building blocks of the controller data file frame shared by the laser and machine-tool writers: the
// 512-byte header buffer with its word setters, the conversion of table entries into their 16-bit file
// form, and the end record.
#pragma once

#include "ctrldatafile.h"
#include "pulsetable.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the file frame is written in host byte order");

namespace motioncore {

class CtrlHeader {
public:
    uint8_t bytes[CTRL_HEADER_SIZE] = {};

    // Stores the low 16 bits of value in word w.
    void SetWord(int w, int64_t value);
    uint16_t Word(int w) const;
    // A 32-bit value in words w and w + 1, low half first.
    void SetLong(int w, int32_t value);
    int32_t Long(int w) const;
    // value rounded to a whole number, a half away from zero on its decimal, in word w.
    void SetRounded(int w, double value);
    // value x 100 + 50 truncated toward zero, in word w; the hundredths of the value's decimal.
    void SetHundredths(int w, double value);
    // Words 73 to 76 (or 179 to 182): left, right, top, bottom, each rounded. CtrlRectFits tells whether
    // they hold it.
    void SetRect(int w, double left, double right, double top, double bottom);
    // The file tag in words 1 to 8, one character a word.
    void SetTag();
    // The name from byte 180 with its terminating zero. A name longer than the field is cut at the last
    // whole character (a double-byte character is never split) that leaves room for the zero.
    void SetName(const char* text, size_t length);
    // The 16-byte check in words 159 to 166, byte for byte.
    void SetCheck(const char* check);
};
static_assert(sizeof(CtrlHeader) == CTRL_HEADER_SIZE);

// Whether every edge, rounded as SetRect rounds it, lies within CTRL_RECT_EDGE_LEAST to CTRL_RECT_EDGE_MOST:
// past them the word would wrap (an edge at 33 000 mm would read -32 536). A NaN or infinite edge does not
// fit.
bool CtrlRectFits(double left, double right, double top, double bottom);

// Length of the longest prefix of text that ends on a character boundary and holds at most max bytes.
size_t CutToCharBoundary(const char* text, size_t length, size_t max);

// A 16 MHz period as a USB table entry: whole microseconds, rounded half up, low 16 bits.
uint16_t UsbTableEntry(uint32_t period);
// A microsecond period as a network laser table entry: its low 16 bits.
uint16_t NetTableEntry(uint32_t period);

// Writes up to maxEntries periods and their counts as two zero-filled blocks of maxEntries 16-bit entries
// each at dst (periods block, then counts block); returns the number of entries stored.
int PutTableBlocks(uint8_t* dst, int maxEntries, const uint32_t* periods, const uint16_t* counts, int count,
                   uint16_t (*entry)(uint32_t));

// XOR of `size` bytes into the 16-byte check: byte i of the call into check[i mod 16] (checkfold.h, folded
// 16 bytes at a time at memory speed).
void FoldCheck(char* check, const void* records, size_t size);

} // namespace motioncore
