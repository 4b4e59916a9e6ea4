#include "ctrlframe.h"
#include "decimalword.h"

#include "checkfold.h"
#include "pulseconv.h"

#include <cmath>
#include <cstring>

namespace motioncore {

void CtrlHeader::SetWord(int w, int64_t value) {
    uint16_t v = (uint16_t)(uint64_t)value;
    std::memcpy(bytes + 2 * w, &v, 2);
}

uint16_t CtrlHeader::Word(int w) const {
    uint16_t v;
    std::memcpy(&v, bytes + 2 * w, 2);
    return v;
}

void CtrlHeader::SetLong(int w, int32_t value) {
    std::memcpy(bytes + 2 * w, &value, 4);
}

int32_t CtrlHeader::Long(int w) const {
    int32_t v;
    std::memcpy(&v, bytes + 2 * w, 4);
    return v;
}

void CtrlHeader::SetRounded(int w, double value) {
    // A half away from zero on the value's decimal: a left edge of -12.7 mm is -13 as a right edge of
    // 12.7 is 13, so that every edge of the work lies within half a unit of its word on either side of zero.
    SetWord(w, TruncToInt(DecimalWord(value, 0, DECIMAL_ROUND)));
}

void CtrlHeader::SetHundredths(int w, double value) {
    // trunc(x + 50) of x = value x 100 on the value's decimal (decimalword.h): floor(x) + 50 from -50 on,
    // ceil(x) + 50 below; 0.29 gives 79, not the 78 of 28.999... + 50.
    const double x =
        value * 100 >= -50 ? DecimalWord(value, 2, DECIMAL_FLOOR) : -DecimalWord(-value, 2, DECIMAL_FLOOR);
    SetWord(w, TruncToInt(x + 50));
}

void CtrlHeader::SetRect(int w, double left, double right, double top, double bottom) {
    SetRounded(w, left);
    SetRounded(w + 1, right);
    SetRounded(w + 2, top);
    SetRounded(w + 3, bottom);
}

bool CtrlRectFits(double left, double right, double top, double bottom) {
    for (double edge : {left, right, top, bottom}) {
        if (!std::isfinite(edge))
            return false;
        const double word = DecimalWord(edge, 0, DECIMAL_ROUND);
        if (!(word >= CTRL_RECT_EDGE_LEAST && word <= CTRL_RECT_EDGE_MOST))
            return false;
    }
    return true;
}

void CtrlHeader::SetTag() {
    for (int i = 0; i < CTRL_FILE_TAG_LEN; ++i)
        SetWord(CTRL_W_TAG + i, (uint8_t)CTRL_FILE_TAG[i]);
}

size_t CutToCharBoundary(const char* text, size_t length, size_t max) {
    size_t i = 0;
    while (i < length) {
        // A lead byte with its high bit set and the byte after it are one character.
        size_t width = ((uint8_t)text[i] & 0x80) && i + 1 < length ? 2 : 1;
        if (i + width > max)
            break;
        i += width;
    }
    return i;
}

void CtrlHeader::SetName(const char* text, size_t length) {
    length = text ? strnlen(text, length) : 0;
    size_t n = CutToCharBoundary(text, length, CTRL_NAME_MAX);
    std::memset(bytes + CTRL_NAME_OFFSET, 0, CTRL_NAME_MAX + 1);
    if (n)
        std::memcpy(bytes + CTRL_NAME_OFFSET, text, n);
}

void CtrlHeader::SetCheck(const char* check) {
    std::memcpy(bytes + 2 * CTRL_W_CHECK, check, 16);
}

uint16_t UsbTableEntry(uint32_t period) {
    return (uint16_t)((period >> 4) + ((period & 15) >= 8 ? 1 : 0));
}

uint16_t NetTableEntry(uint32_t period) {
    return (uint16_t)period;
}

int PutTableBlocks(uint8_t* dst, int maxEntries, const uint32_t* periods, const uint16_t* counts, int count,
                   uint16_t (*entry)(uint32_t)) {
    const int n = count < maxEntries ? (count > 0 ? count : 0) : maxEntries;
    std::memset(dst, 0, (size_t)maxEntries * 4);
    for (int i = 0; i < n; ++i) {
        uint16_t p = entry(periods[i]);
        std::memcpy(dst + 2 * i, &p, 2);
        std::memcpy(dst + 2 * (maxEntries + i), &counts[i], 2);
    }
    return n;
}

void FoldCheck(char* check, const void* records, size_t size) {
    FoldCheckBytes(check, records, size);
}

} // namespace motioncore
