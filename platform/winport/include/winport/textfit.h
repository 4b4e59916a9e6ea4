// Fitting a code-page text into a byte field. A name or text that is longer than its field is cut at a
// character boundary, so that a double-byte character is never split into a lone lead byte.
#pragma once

#include "winport/wintypes.h"

#include <cstddef>

namespace winport {

// The number of leading bytes of text (zero-terminated) that fit into maxBytes without splitting a
// double-byte character; 0 for a null text or a maxBytes of 0 or less.
WINPORT_API int AcpFitBytes(const char* text, int maxBytes);

// Writes text into field: at most fieldSize - 1 bytes cut as above, then zeros up to the field's end.
// Returns the text bytes written. A fieldSize of 0 writes nothing.
WINPORT_API int AcpCopyToField(char* field, size_t fieldSize, const char* text);

} // namespace winport
