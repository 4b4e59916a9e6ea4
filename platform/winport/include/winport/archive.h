// CArchive: the class library's binary archive over a CFile.
//
// Values are written little-endian at their fixed Windows widths with no padding or tags: BYTE, char and
// bool 1 byte; WORD and short 2; int, LONG, UINT, DWORD and float 4; double, LONGLONG and ULONGLONG 8. There
// are deliberately no `long` overloads (64 bits here, 32 on Windows): use LONG or DWORD.
//
// Counts (WriteCount/ReadCount): below 0xFFFF a WORD; otherwise the WORD 0xFFFF and then the count as a
// DWORD.
// Strings: a length prefix, then the bytes without a terminator. Below 0xFF the length is one BYTE;
// below 0xFFFE the BYTE 0xFF and a WORD; otherwise 0xFF, the WORD 0xFFFF and a DWORD. On loading, the
// marker 0xFF 0xFFFE announces a UTF-16 string (a second prefix counts its characters), which is turned
// into the code page.
//
// The archive buffers. Storing writes the buffer out when it is full, on Flush, on Close and when GetFile
// is called, so code that reaches for the file finds everything written. Loading reads ahead; GetFile and
// Flush give the unread bytes back to the file, so its position is where the archive stopped. A value that
// the data ends in the middle of throws CArchiveException* (endOfFile); Read itself returns what it got.
#pragma once

#include "winport/exceptions.h"
#include "winport/file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

class WINPORT_API CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    ~CArchive(); // closes (flushing when storing) unless already closed or bNoFlushOnDelete
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile(); // flushes first, see above

    UINT Read(void* buffer, UINT count);
    // As Read, for memory that is not read again soon (the blocks a load fills): longer runs are copied out of
    // the buffer past the processor's cache, where a plain copy would first read every line it writes.
    UINT ReadUncached(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // As Write, for bytes the caller keeps as they are until the archive is flushed or closed: larger runs
    // are not copied into the buffer but handed to the file from where they lie, gathered with the buffered
    // bytes around them once a few MB (or a buffer's worth, if more) have come together, as far as an
    // aligned place (WriteGatherTo).
    void WriteHeld(const void* buffer, UINT count);
    // As Read, for large runs read among small values (figures between their counts): what the buffer does
    // not hold yet goes from the file straight into buffer, and the archive reads only a little ahead in the
    // same call, so that the values before the next run are at hand and that run also comes straight. From
    // the first such read on, the archive reads ahead a few KB at a time, and what it had read ahead beyond
    // that goes back to the file (read again as it comes).
    UINT ReadStraight(void* buffer, UINT count);
    void Flush();
    void Close();
    void Abort(); // drops unwritten data and detaches from the file

    // Loading: throws endOfFile when the file holds fewer than `bytes` unread bytes, so a damaged count
    // fails before anything is allocated for it.
    void CheckBytesLeft(ULONGLONG bytes);

    void WriteCount(DWORD_PTR count);
    DWORD_PTR ReadCount();
    void WriteString(LPCSTR text); // the text alone, no terminator or line break
    BOOL ReadString(CString& line); // up to "\n" (CR LF or LF), the break removed; FALSE at the end

    CArchive& operator<<(BYTE v) { return Put(&v, 1); }
    CArchive& operator<<(char v) { return Put(&v, 1); }
    CArchive& operator<<(bool v) {
        const BYTE b = v ? 1 : 0;
        return Put(&b, 1);
    }
    CArchive& operator<<(WORD v) { return Put(&v, 2); }
    CArchive& operator<<(short v) { return Put(&v, 2); }
    CArchive& operator<<(int v) { return Put(&v, 4); }
    CArchive& operator<<(unsigned v) { return Put(&v, 4); }
    CArchive& operator<<(float v) { return Put(&v, 4); }
    CArchive& operator<<(double v) { return Put(&v, 8); }
    CArchive& operator<<(long long v) { return Put(&v, 8); }
    CArchive& operator<<(unsigned long long v) { return Put(&v, 8); }
    CArchive& operator<<(const CString& s);
    // A text is written as a CString; any other pointer is refused at compile time (it would otherwise be
    // taken as a bool).
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    template <typename T> CArchive& operator<<(const T*) = delete;
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;

    CArchive& operator>>(BYTE& v) { return Get(&v, 1); }
    CArchive& operator>>(char& v) { return Get(&v, 1); }
    CArchive& operator>>(bool& v) {
        BYTE b = 0;
        Get(&b, 1);
        v = b != 0;
        return *this;
    }
    CArchive& operator>>(WORD& v) { return Get(&v, 2); }
    CArchive& operator>>(short& v) { return Get(&v, 2); }
    CArchive& operator>>(int& v) { return Get(&v, 4); }
    CArchive& operator>>(unsigned& v) { return Get(&v, 4); }
    CArchive& operator>>(float& v) { return Get(&v, 4); }
    CArchive& operator>>(double& v) { return Get(&v, 8); }
    CArchive& operator>>(long long& v) { return Get(&v, 8); }
    CArchive& operator>>(unsigned long long& v) { return Get(&v, 8); }
    CArchive& operator>>(CString& s);
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;

    // Whatever the caller keeps with the archive (the class library keeps the document here).
    void* m_pDocument = nullptr;

private:
    // A value that fits in the buffer is copied here; the rest goes through Write and Read.
    CArchive& Put(const void* p, UINT n) {
        if (!m_closed && m_pFile && IsStoring() && n <= m_buffer.size() - m_cur && n < m_buffer.size()) {
            memcpy(m_buffer.data() + m_cur, p, n);
            m_cur += n;
            return *this;
        }
        return PutSlow(p, n);
    }
    CArchive& Get(void* p, UINT n) { // throws endOfFile when fewer than n bytes are left
        if (!m_closed && n <= m_end - m_cur) { // bytes are held only while loading
            memcpy(p, m_buffer.data() + m_cur, n);
            m_cur += n;
            return *this;
        }
        return GetSlow(p, n);
    }
    CArchive& PutSlow(const void* p, UINT n);
    // Storing with held runs, once enough has gathered: hands the file what reaches the last aligned place
    // in it (CFile::WriteGatherTo) and keeps the rest gathered, its buffered bytes moved to the front of the
    // buffer.
    void WriteGatheredPart();
    CArchive& GetSlow(void* p, UINT n);
    void FillBuffer();
    UINT ReadCopying(void* buffer, UINT count, bool uncached);
    void ThrowIfClosed() const;

    CFile* m_pFile;
    UINT m_nMode;
    // The buffer's bytes are not cleared: loading hands out only bytes read into it, storing writes out only
    // bytes copied into it.
    struct Buffer {
        std::unique_ptr<BYTE[]> bytes;
        size_t n;
        explicit Buffer(size_t size) : bytes(new BYTE[size]), n(size) {}
        BYTE* data() const { return bytes.get(); }
        size_t size() const { return n; }
    } m_buffer;
    size_t m_cur = 0; // storing: bytes held; loading: next byte to hand out
    size_t m_end = 0; // loading: bytes held
    bool m_closed = false;
    // Storing with held runs (WriteHeld): the pieces to write in order before the buffer's bytes from
    // m_mark on, and the bytes of the held runs among them.
    std::vector<CFile::GatherPiece> m_pieces;
    size_t m_mark = 0;
    size_t m_heldBytes = 0;
    // Storing with held runs: how much is gathered before it goes to the file (at least the buffer's size).
    size_t m_gather;
    // Loading: bytes the file was found to hold past the buffer's (CheckBytesLeft), less what was read since;
    // 0 when not known.
    ULONGLONG m_knownLeft = 0;
    // Loading: straight reads are in use (ReadStraight), and the buffer is refilled a little at a time.
    bool m_straight = false;
    // Loading: how much the next plain fill reads. It starts small and doubles up to the buffer's size or
    // 256 KB, whichever is less, so an archive that reads little, or soon turns to straight reads, does not
    // read far ahead for nothing, and what a fill read is still in the processor's cache when it is used.
    size_t m_fill;
    void ReadFromFile(UINT got) { m_knownLeft = got < m_knownLeft ? m_knownLeft - got : 0; }
};

// Element archiving for the collections: plain records as raw bytes, CStrings in their archive form.
template <typename T> void SerializeElements(CArchive& ar, T* elements, INT_PTR count) {
    if (count <= 0)
        return;
    if constexpr (std::is_same_v<T, CString>) {
        for (INT_PTR i = 0; i < count; ++i) {
            if (ar.IsStoring())
                ar << elements[i];
            else
                ar >> elements[i];
        }
    } else if constexpr (std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>) {
        const size_t bytes = size_t(count) * sizeof(T);
        BYTE* p = reinterpret_cast<BYTE*>(elements);
        // In pieces, as the byte count of one Read or Write is 32-bit.
        for (size_t done = 0; done < bytes;) {
            const UINT piece = UINT(std::min<size_t>(bytes - done, 0x40000000));
            if (ar.IsStoring()) {
                ar.Write(p + done, piece);
            } else if (ar.Read(p + done, piece) != piece) {
                AfxThrowArchiveException(CArchiveException::endOfFile);
            }
            done += piece;
        }
    } else {
        AfxThrowNotSupportedException(); // pointers and classes have no archive form of their own
    }
}
