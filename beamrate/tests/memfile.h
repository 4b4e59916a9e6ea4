// Files in memory for the writers' tests and the benchmarks: VectorFile keeps the bytes and the position;
// MemFile also keeps the size of every write and reads words back at byte offsets.
#pragma once

#include "winport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Stands in for a disk file by overriding the CFile calls on a byte vector. Read, Write and Seek
// share one position, so reading back what was written needs a Seek first. MemFile logs each
// write's size before passing it on, and its readers take byte offsets without moving the
// position.
class VectorFile : public CFile {
public:
    std::vector<uint8_t> data;
    size_t pos = 0;

    UINT Read(void* buffer, UINT count) override {
        // Clamped to what is left: with 10 bytes and pos 8, asking for 4 gives 2; at or past the
        // end it gives 0.
        const size_t n = std::min<size_t>(count, data.size() > pos ? data.size() - pos : 0);
        std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        return (UINT)n;
    }
    void Write(const void* buffer, UINT count) override {
        // Grows only past the end, so a write after seeking back overwrites in place.
        if (pos + count > data.size())
            data.resize(pos + count);
        std::memcpy(data.data() + pos, buffer, count);
        pos += count;
    }
    ULONGLONG Seek(LONGLONG offset, UINT from) override {
        const LONGLONG base = from == begin ? 0 : from == current ? (LONGLONG)pos : (LONGLONG)data.size();
        // May land beyond the end; the next Write then fills the gap with zeros.
        pos = (size_t)(base + offset);
        return pos;
    }
    ULONGLONG GetPosition() const override { return pos; }
    ULONGLONG GetLength() const override { return data.size(); }
};

class MemFile : public VectorFile {
public:
    std::vector<UINT> writes;

    void Write(const void* buffer, UINT count) override {
        // A write of zero bytes is logged too.
        writes.push_back(count);
        VectorFile::Write(buffer, count);
    }

    uint16_t Word(size_t byteOffset) const {
        uint16_t v;
        // Copied because the offset may be odd; both bytes must lie within data.
        std::memcpy(&v, data.data() + byteOffset, 2);
        return v;
    }
    int32_t Long(size_t byteOffset) const {
        int32_t v;
        std::memcpy(&v, data.data() + byteOffset, 4);
        return v;
    }
    uint16_t HeaderWord(int w) const { return Word(2 * (size_t)w); }
    // Reads up to the first zero byte, which data must contain.
    std::string Text(size_t byteOffset) const { return std::string((const char*)data.data() + byteOffset); }
};
