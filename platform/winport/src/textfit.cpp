// Cutting code-page texts to a byte count at a character boundary.
#include "winport/textfit.h"
#include "winport/codepage.h"

#include <cstring>

int winport::AcpFitBytes(const char* text, int maxBytes) {
    if (!text || maxBytes <= 0)
        return 0;
    int used = 0;
    while (text[used]) {
        // A lead byte directly before the terminator counts as one byte, so the scan cannot step
        // over the terminating zero.
        const int width = IsDBCSLeadByte((BYTE)text[used]) && text[used + 1] ? 2 : 1;
        if (used + width > maxBytes)
            break;
        used += width;
    }
    return used;
}

int winport::AcpCopyToField(char* field, size_t fieldSize, const char* text) {
    if (!field || fieldSize == 0)
        return 0;
    const int maxBytes = fieldSize - 1 > (size_t)INT32_MAX ? INT32_MAX : (int)(fieldSize - 1);
    const int n = AcpFitBytes(text, maxBytes);
    if (n > 0)
        memcpy(field, text, (size_t)n);
    // Clears the whole remainder, not just one byte. Since n is at most fieldSize - 1, there is
    // room for a terminator, and null text yields an all-zero field.
    memset(field + n, 0, fieldSize - (size_t)n);
    return n;
}
