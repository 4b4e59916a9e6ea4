// Text into letter outlines, and the raw glyph data of one character.
//
// The text is walked character by character with a pen that starts at the origin's x and moves right
// by each glyph's advance; glyphs sit on the baseline at the origin's y plus the font's ascent. For each
// character the size of its native outline is asked first, the outline buffer grows to it when needed
// (it only ever grows, from TTF_OUTLINE_BUFFER_SIZE, and lives in moveable global memory for the whole
// text), and the fetched outline is turned into rings by GetTrueType. A glyph that the font layer refuses
// stops the walk: the rings made so far stay and the result is 0.
#include "truetypering.h"

#include <cstring>

namespace {

MAT2 Identity() {
    MAT2 m{};
    m.eM11 = FixedFromDouble(1.0);
    m.eM22 = FixedFromDouble(1.0);
    return m;
}

// Moveable global memory locked while it is in use.
class OutlineBuffer {
public:
    ~OutlineBuffer() { Release(); }
    // At least bytes bytes, cleared when newly allocated; false when the memory is not there.
    bool Reserve(ULONG bytes) {
        if (m_data && bytes <= m_size)
            return true;
        Release();
        m_handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        m_data = m_handle ? (char*)GlobalLock(m_handle) : nullptr;
        if (!m_data) {
            Release();
            return false;
        }
        m_size = bytes;
        return true;
    }
    char* Data() const { return m_data; }

private:
    void Release() {
        if (m_handle) {
            if (m_data)
                GlobalUnlock(m_handle);
            GlobalFree(m_handle);
        }
        m_handle = nullptr;
        m_data = nullptr;
        m_size = 0;
    }
    HGLOBAL m_handle = nullptr;
    char* m_data = nullptr;
    ULONG m_size = 0;
};

// The code of the character at i and its byte length: a high-bit byte followed by a non-zero byte
// within the text is one double-byte character.
UINT CharAt(const unsigned char* text, int length, int i, int& bytes) {
    if ((text[i] & 0x80) && i + 1 < length && text[i + 1] != 0) {
        bytes = 2;
        return (UINT)text[i] << 8 | text[i + 1];
    }
    bytes = 1;
    return text[i];
}

int TextToRings(CRingArray& rings, CDC* dc, POINT origin, const unsigned char* text, int length,
                bool singleByte) {
    if (length <= 0)
        return 1;
    if (!dc || !text)
        return 0;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    OutlineBuffer buffer;
    if (!buffer.Reserve(TTF_OUTLINE_BUFFER_SIZE))
        return 0;
    const MAT2 identity = Identity();
    const LONG baseline = origin.y + tm.tmHeight - tm.tmDescent;
    LONG penX = origin.x;
    for (int i = 0; i < length;) {
        int bytes = 1;
        const UINT code = singleByte ? text[i] : CharAt(text, length, i, bytes);
        GLYPHMETRICS gm{};
        if (singleByte && dc->GetGlyphOutline(code, GGO_METRICS, &gm, 0, nullptr, &identity) == GDI_ERROR)
            return 0;
        const DWORD size = dc->GetGlyphOutline(code, GGO_NATIVE, &gm, 0, nullptr, &identity);
        if (size == GDI_ERROR || !buffer.Reserve(size))
            return 0;
        if (size > 0) {
            const DWORD got = dc->GetGlyphOutline(code, GGO_NATIVE, &gm, size, buffer.Data(), &identity);
            if (got == GDI_ERROR)
                return 0;
            GetTrueType(rings, POINT{penX, baseline}, got < size ? got : size, buffer.Data());
        }
        penX += gm.gmCellIncX;
        i += bytes;
    }
    return 1;
}

// The native outline of one glyph into the caller's buffer, by the rules of the raw requests.
void Clear(char* buffer, ULONG bufferSize) {
    if (buffer && bufferSize)
        std::memset(buffer, 0, bufferSize);
}

// The buffer is cleared by the caller.
LONG RawOutline(char* buffer, ULONG bufferSize, CDC* dc, UINT code, UINT format) {
    if (!dc)
        return 0;
    const MAT2 identity = Identity();
    GLYPHMETRICS gm{};
    const DWORD size = dc->GetGlyphOutline(code, format, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR)
        return 0;
    if (!buffer)
        return (LONG)size;
    if (size > bufferSize)
        return -(LONG)size;
    if (size == 0)
        return 0;
    const DWORD got = dc->GetGlyphOutline(code, format, &gm, size, buffer, &identity);
    return got == GDI_ERROR ? 0 : (LONG)got;
}

} // namespace

int GetTTFTextBorder(CRingArray& rings, CDC* dc, POINT origin, unsigned char* text, int length) {
    return TextToRings(rings, dc, origin, text, length, false);
}

int GetEnglishTTFTextBorder(CRingArray& rings, CDC* dc, POINT origin, char* text, int length) {
    return TextToRings(rings, dc, origin, (const unsigned char*)text, length, true);
}

int GetTTFStringBorder(CRingArray& rings, CDC* dc, POINT origin, CString text) {
    const int length = text.GetLength();
    return TextToRings(rings, dc, origin, (const unsigned char*)(LPCTSTR)text, length, false);
}

LONG GetTTFTextBorder(char* buffer, ULONG bufferSize, CDC* dc, unsigned char* text, int length) {
    Clear(buffer, bufferSize);
    if (length <= 0 || !text)
        return 0;
    int bytes;
    return RawOutline(buffer, bufferSize, dc, CharAt(text, length, 0, bytes), GGO_NATIVE);
}

LONG GetEnglishTTFTextBorder(char* buffer, ULONG bufferSize, CDC* dc, char* text, int length) {
    Clear(buffer, bufferSize);
    if (length <= 0 || !text)
        return 0;
    return RawOutline(buffer, bufferSize, dc, (unsigned char)text[0], GGO_NATIVE);
}

LONG GetArabTTFTextBorder(char* buffer, ULONG bufferSize, CDC* dc, unsigned glyph, int count) {
    Clear(buffer, bufferSize);
    if (count <= 0)
        return 0;
    return RawOutline(buffer, bufferSize, dc, glyph, GGO_NATIVE | GGO_GLYPH_INDEX);
}

LONG GetTTFTextBmpLength(CDC* dc, char* text, int length) {
    if (length <= 0 || !text || !dc)
        return 0;
    const MAT2 identity = Identity();
    GLYPHMETRICS gm{};
    int bytes;
    const UINT code = CharAt((const unsigned char*)text, length, 0, bytes);
    const DWORD size = dc->GetGlyphOutline(code, GGO_BITMAP, &gm, 0, nullptr, &identity);
    return size == GDI_ERROR ? 0 : (LONG)size;
}

LONG GetTTFTextBmp(char* buffer, int bufferSize, int& height, int& width, CDC* dc, char* text, int length) {
    height = width = 0;
    if (length <= 0 || !text || !dc)
        return 0;
    const MAT2 identity = Identity();
    GLYPHMETRICS gm{};
    const DWORD size = bufferSize > 0 && buffer ? (DWORD)bufferSize : 0;
    int bytes;
    const UINT code = CharAt((const unsigned char*)text, length, 0, bytes);
    const DWORD got = dc->GetGlyphOutline(code, GGO_BITMAP, &gm, size, size ? buffer : nullptr, &identity);
    height = (int)gm.gmBlackBoxY;
    width = (int)gm.gmBlackBoxX;
    return (LONG)got;
}
