// What the picture file readers share: the file's bytes from its position to its end, the guard that
// turns the file's exceptions and a failed allocation into no picture, and the one reader of each kind of
// file that both the picture file front end (GetImageDIB) and the open-file readers (setBMPDIBData,
// setTIFFDIBData) call.
#pragma once

#include "imagefile.h"
#include "rasterdib.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace rasterkit {

// The bytes from the file's position to its end; false for none, more than ImageFileMaxBytes(), or a
// short read. Read in pieces, so that no count is cut to 32 bits. Throws what the file throws.
inline bool ReadRestOfFile(CFile& file, std::vector<BYTE>& bytes) {
    const ULONGLONG at = file.GetPosition(), length = file.GetLength();
    if (length <= at || length - at > ImageFileMaxBytes())
        return false;
    bytes.resize((size_t)(length - at));
    constexpr size_t kPiece = 1u << 30;
    for (size_t done = 0; done < bytes.size();) {
        const UINT piece = (UINT)std::min(kPiece, bytes.size() - done);
        if (file.Read(bytes.data() + done, piece) != piece)
            return false;
        done += piece;
    }
    return true;
}

// The readers note here the size a file states for a picture they refuse as beyond the limits, or that
// memory ran out for, so that PictureFileTooLarge can say so; each read starts with no note.
void NoteTooLarge(long long width, long long height, int bitCount);
void NoteNoMemory(long long width, long long height, int bitCount);
// Memory ran out before the picture's size was known: the file's bytes are named (when nothing else was
// noted).
void NoteFileNoMemory(unsigned long long fileBytes);
void ClearTooLarge();

// make(bytes) on the file's rest; null when it cannot be read or throws.
template <typename Make> HDIB ReadPictureFile(CFile& file, Make make) {
    ClearTooLarge();
    ULONGLONG rest = 0;
    try {
        const ULONGLONG at = file.GetPosition(), length = file.GetLength();
        rest = length > at ? length - at : 0;
        std::vector<BYTE> bytes;
        return ReadRestOfFile(file, bytes) ? make(bytes) : nullptr;
    } catch (CException* e) {
        if (e->IsKindOf(RUNTIME_CLASS(CMemoryException)))
            NoteFileNoMemory(rest);
        e->Delete();
        return nullptr;
    } catch (const std::bad_alloc&) {
        NoteFileNoMemory(rest);
        return nullptr;
    }
}

// The picture of a .bmp file's bytes (the layer's checked bitmap parser) as a new picture in the bitmap's
// own form; null for bytes that are not a readable bitmap file or no memory.
HDIB BmpPicture(const std::vector<BYTE>& bytes);

// The first image of a TIFF file's bytes as a new bottom-up 24-bit picture with the file's resolution
// where it gives one in inches or centimetres (libtiff, read from memory, its messages going nowhere and
// one allocation bounded by the largest picture); null for bytes that are not a readable TIFF image, an
// image beyond the layer's limits, or no memory.
HDIB TiffPicture(const std::vector<BYTE>& bytes);

} // namespace rasterkit
