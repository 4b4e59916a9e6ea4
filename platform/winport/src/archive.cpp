#include "winport/archive.h"
#include "winport/codepage.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// What the first plain fill of a loading archive reads at most.
constexpr size_t kFirstFill = 16384;
// What a plain fill reads at most: the bytes stay in the processor's cache until they are copied out.
constexpr size_t kMostFill = size_t(256) << 10;
// Held runs and the buffered bytes among them are gathered until they come to this much (or to the buffer's
// size, if larger): the fewer the calls, the less the system spends per call and per stretch of its cache.
constexpr size_t kHeldGather = size_t(4) << 20;
// Gathered writes end on multiples of this in the file where they can: the largest stretch the system's
// page cache keeps in one piece (2 MB), so that each whole stretch is written by one call.
constexpr size_t kGatherAlign = size_t(2) << 20;

// Copies n bytes out of the buffer past the processor's cache where the run is long (ReadUncached).
void CopyUncached(BYTE* to, const BYTE* from, size_t n) {
#if defined(__SSE2__)
    constexpr size_t kStreamRun = 2048;
    if (n >= kStreamRun) {
        const size_t head = (size_t)(-(uintptr_t)to & 15);
        memcpy(to, from, head);
        to += head, from += head, n -= head;
        for (; n >= 64; to += 64, from += 64, n -= 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
        }
        _mm_sfence();
    }
#endif
    memcpy(to, from, n);
}
} // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void*)
    : m_pFile(file), m_nMode(mode), m_buffer(size_t(std::max(bufferSize, 128))),
      m_gather(std::max(m_buffer.size(), kHeldGather)), m_fill(std::min<size_t>(kFirstFill, m_buffer.size())) {}

CArchive::~CArchive() {
    if (m_closed || !m_pFile)
        return;
    if (m_nMode & bNoFlushOnDelete) {
        Abort();
        return;
    }
    try {
        Close();
    } catch (CException* e) {
        e->Delete(); // a destructor cannot report it
        m_closed = true;
    }
}

void CArchive::ThrowIfClosed() const {
    if (m_closed || !m_pFile)
        AfxThrowArchiveException(CArchiveException::genericException);
}

CFile* CArchive::GetFile() {
    if (!m_closed && m_pFile)
        Flush();
    return m_pFile;
}

void CArchive::Flush() {
    ThrowIfClosed();
    if (IsStoring()) {
        if (!m_pieces.empty()) {
            std::vector<CFile::GatherPiece> pieces;
            pieces.swap(m_pieces); // dropped whether or not the write succeeds, as the buffer's bytes are
            if (m_cur > m_mark)
                pieces.push_back({m_buffer.data() + m_mark, m_cur - m_mark});
            m_cur = m_mark = m_heldBytes = 0;
            m_pFile->WriteGather(pieces.data(), pieces.size());
            pieces.clear();
            m_pieces.swap(pieces); // keeps the list's capacity
            return;
        }
        if (m_cur > 0) {
            const size_t n = m_cur;
            m_cur = 0;
            m_pFile->Write(m_buffer.data(), UINT(n));
        }
        return;
    }
    // Give the bytes read ahead back, so the file stands where the archive stopped.
    m_knownLeft = 0; // the caller may move the file
    if (m_end > m_cur)
        m_pFile->Seek(-(LONGLONG)(m_end - m_cur), CFile::current);
    m_cur = m_end = 0;
}

void CArchive::Close() {
    if (m_closed)
        return;
    if (m_pFile && IsStoring())
        Flush();
    m_closed = true;
}

void CArchive::Abort() {
    m_pieces.clear();
    m_mark = m_heldBytes = 0;
    m_cur = m_end = 0;
    m_closed = true;
}

CArchive& CArchive::PutSlow(const void* p, UINT n) {
    Write(p, n);
    return *this;
}

CArchive& CArchive::GetSlow(void* p, UINT n) {
    if (Read(p, n) != n)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile ? m_pFile->GetFilePath().GetString() : nullptr);
    return *this;
}

void CArchive::Write(const void* buffer, UINT count) {
    ThrowIfClosed();
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    const BYTE* p = static_cast<const BYTE*>(buffer);
    if (count >= m_buffer.size()) {
        Flush();
        m_pFile->Write(p, count);
        return;
    }
    if (m_cur + count > m_buffer.size())
        Flush();
    memcpy(m_buffer.data() + m_cur, p, count);
    m_cur += count;
}

void CArchive::WriteHeld(const void* buffer, UINT count) {
    // Runs shorter than this are cheaper to copy than to hand over as a piece of their own.
    constexpr UINT kHeldRun = 1024;
    // At most this many pieces go to the file in one gathered write (the system's usual limit).
    constexpr size_t kMostPieces = 1024;
    if (count < kHeldRun || count >= m_buffer.size()) {
        Write(buffer, count);
        return;
    }
    ThrowIfClosed();
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    if (m_cur > m_mark)
        m_pieces.push_back({m_buffer.data() + m_mark, m_cur - m_mark});
    m_mark = m_cur;
    m_pieces.push_back({buffer, count});
    m_heldBytes += count;
    if (m_heldBytes + m_cur >= m_gather || m_pieces.size() + 2 > kMostPieces)
        WriteGatheredPart();
}

void CArchive::WriteGatheredPart() {
    if (m_cur > m_mark)
        m_pieces.push_back({m_buffer.data() + m_mark, m_cur - m_mark});
    m_mark = m_cur;
    size_t done = 0;
    try {
        done = m_pFile->WriteGatherTo(m_pieces.data(), m_pieces.size(), kGatherAlign);
    } catch (...) {
        // As Flush: what was gathered is dropped whether or not the write succeeds.
        m_pieces.clear();
        m_cur = m_mark = m_heldBytes = 0;
        throw;
    }
    // The rest: held runs stay where they lie; buffered bytes move to the front of the buffer, in order (each
    // lies beyond all that goes before it, so moving them down overwrites nothing still wanted).
    BYTE* const buffer = m_buffer.data();
    size_t kept = 0, buffered = 0;
    m_heldBytes = 0;
    for (const CFile::GatherPiece& piece : m_pieces) {
        size_t skip = std::min(done, piece.count);
        done -= skip;
        if (skip == piece.count)
            continue;
        const BYTE* from = static_cast<const BYTE*>(piece.bytes) + skip;
        const size_t n = piece.count - skip;
        if (from >= buffer && from < buffer + m_buffer.size()) {
            memmove(buffer + buffered, from, n);
            m_pieces[kept++] = {buffer + buffered, n};
            buffered += n;
        } else {
            m_pieces[kept++] = {from, n};
            m_heldBytes += n;
        }
    }
    m_pieces.resize(kept);
    m_cur = m_mark = buffered;
}

void CArchive::FillBuffer() {
    // Read ahead once straight reads are in use: the values between two runs, as a rule.
    constexpr size_t kStraightFill = 4096;
    m_cur = 0;
    size_t want = std::min(kStraightFill, m_buffer.size());
    if (!m_straight) {
        want = m_fill;
        m_fill = std::min({m_fill * 2, m_buffer.size(), kMostFill});
    }
    m_end = m_pFile->Read(m_buffer.data(), UINT(want));
    ReadFromFile(UINT(m_end));
}

UINT CArchive::Read(void* buffer, UINT count) { return ReadCopying(buffer, count, false); }

UINT CArchive::ReadUncached(void* buffer, UINT count) { return ReadCopying(buffer, count, true); }

UINT CArchive::ReadCopying(void* buffer, UINT count, bool uncached) {
    ThrowIfClosed();
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    BYTE* p = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_cur == m_end) {
            if (count - done >= m_buffer.size()) {
                const UINT n = m_pFile->Read(p + done, count - done);
                ReadFromFile(n);
                done += n;
                break;
            }
            FillBuffer();
            if (m_end == 0)
                break;
        }
        const size_t n = std::min<size_t>(m_end - m_cur, count - done);
        if (uncached)
            CopyUncached(p + done, m_buffer.data() + m_cur, n);
        else
            memcpy(p + done, m_buffer.data() + m_cur, n);
        m_cur += n;
        done += UINT(n);
    }
    return done;
}

UINT CArchive::ReadStraight(void* buffer, UINT count) {
    // Bytes read ahead with a run that comes straight: the values up to the next run, as a rule.
    constexpr UINT kAhead = 256;
    // Shorter runs are read through the buffer.
    constexpr UINT kStraightRun = 1024;
    ThrowIfClosed();
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    BYTE* p = static_cast<BYTE*>(buffer);
    if (!m_straight) {
        m_straight = true;
        const size_t keep = size_t(count) + kAhead;
        if (m_end - m_cur > keep) { // read ahead far: that goes back, and comes straight as it is read
            const size_t back = m_end - m_cur - keep;
            m_pFile->Seek(-(LONGLONG)back, CFile::current);
            m_end -= back;
            m_knownLeft = m_knownLeft ? m_knownLeft + back : 0;
        }
    }
    const UINT buffered = UINT(std::min<size_t>(m_end - m_cur, count));
    memcpy(p, m_buffer.data() + m_cur, buffered);
    m_cur += buffered;
    const UINT rest = count - buffered;
    if (rest == 0)
        return count;
    if (rest < kStraightRun)
        return buffered + Read(p + buffered, rest);
    const UINT got = m_pFile->ReadScatter(p + buffered, rest, m_buffer.data(), UINT(std::min<size_t>(kAhead, m_buffer.size())));
    ReadFromFile(got);
    m_cur = 0;
    m_end = got > rest ? got - rest : 0;
    return buffered + std::min(got, rest);
}

void CArchive::CheckBytesLeft(ULONGLONG bytes) {
    ThrowIfClosed();
    if (IsStoring())
        return;
    const ULONGLONG buffered = m_end - m_cur;
    if (bytes <= buffered || bytes - buffered <= m_knownLeft)
        return;
    const ULONGLONG pos = m_pFile->GetPosition(), length = m_pFile->GetLength();
    if (pos > length || bytes - buffered > length - pos)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath().GetString());
    m_knownLeft = length - pos;
}

void CArchive::WriteCount(DWORD_PTR count) {
    if (count < 0xFFFF) {
        *this << (WORD)count;
    } else {
        *this << (WORD)0xFFFF;
        *this << (DWORD)count;
    }
}

DWORD_PTR CArchive::ReadCount() {
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    return d;
}

void CArchive::WriteString(LPCSTR text) {
    if (text)
        Write(text, UINT(strlen(text)));
}

BOOL CArchive::ReadString(CString& line) {
    line.Empty();
    CString out;
    bool any = false;
    BYTE c;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        out.Append(reinterpret_cast<const char*>(&c), 1);
    }
    if (!any)
        return FALSE;
    if (out.GetLength() > 0 && out[out.GetLength() - 1] == '\r')
        out.Delete(out.GetLength() - 1);
    line = static_cast<CString&&>(out);
    return TRUE;
}

CArchive& CArchive::operator<<(const CString& s) {
    const DWORD len = (DWORD)s.GetLength();
    if (len < 0xFF) {
        *this << (BYTE)len;
    } else if (len < 0xFFFE) {
        *this << (BYTE)0xFF << (WORD)len;
    } else {
        *this << (BYTE)0xFF << (WORD)0xFFFF << len;
    }
    Write(s.GetString(), len);
    return *this;
}

namespace {

// The length after the first prefix byte; wide is set when the UTF-16 marker came first.
DWORD ReadStringLength(CArchive& ar, bool& wide) {
    BYTE b;
    ar >> b;
    if (b < 0xFF)
        return b;
    WORD w;
    ar >> w;
    if (w == 0xFFFE) {
        wide = true;
        return ReadStringLength(ar, wide);
    }
    if (w < 0xFFFF)
        return w;
    DWORD d;
    ar >> d;
    return d;
}

} // namespace

CArchive& CArchive::operator>>(CString& s) {
    bool wide = false;
    const DWORD len = ReadStringLength(*this, wide);
    if (!wide) {
        CString out;
        // Grown as the bytes arrive, so a corrupt length cannot ask for gigabytes up front.
        char chunk[4096];
        for (DWORD done = 0; done < len;) {
            const UINT piece = UINT(std::min<DWORD>(len - done, sizeof chunk));
            Get(chunk, piece);
            out.Append(chunk, int(piece));
            done += piece;
        }
        s = static_cast<CString&&>(out);
        return *this;
    }
    std::u16string text;
    for (DWORD i = 0; i < len; ++i) {
        WORD ch;
        *this >> ch;
        text.push_back(char16_t(ch));
    }
    if (text.empty()) {
        s.Empty();
        return *this;
    }
    const int need = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    CString out;
    if (need > 0) {
        WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.GetBuffer(need), need, nullptr, nullptr);
        out.ReleaseBuffer(need);
    }
    s = static_cast<CString&&>(out);
    return *this;
}
