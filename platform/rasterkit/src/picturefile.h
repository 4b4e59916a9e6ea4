// What the picture file readers share: the file's bytes from its position to its end, and the guard that
// turns the file's exceptions and a failed allocation into no picture.
#pragma once

#include "rasterdib.h"

#include <limits>
#include <new>
#include <vector>

namespace rasterkit {

// The bytes from the file's position to its end; false for none, more than a read can take, or a short
// read. Throws what the file throws.
inline bool ReadRestOfFile(CFile& file, std::vector<BYTE>& bytes) {
    const ULONGLONG at = file.GetPosition(), length = file.GetLength();
    if (length <= at || length - at > std::numeric_limits<UINT>::max())
        return false;
    bytes.resize((size_t)(length - at));
    return file.Read(bytes.data(), (UINT)bytes.size()) == bytes.size();
}

// make(bytes) on the file's rest; null when it cannot be read or throws.
template <typename Make> HDIB ReadPictureFile(CFile& file, Make make) {
    try {
        std::vector<BYTE> bytes;
        return ReadRestOfFile(file, bytes) ? make(bytes) : nullptr;
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace rasterkit
