// The ring array's archive form and file forms (layouts in ringfile.h).
//
// Every reader works in two steps: it first reads and checks the whole form into local figure lists,
// bounding each count by the bytes that are left, and only then appends the rings, so a damaged or
// truncated form throws and leaves the set as it was. The file form carries a trailer that tells this
// version's files (type codes and flags as held) from older ones (older type numbering, flags unused);
// readers that predate the trailer stop before it.
#include "ringarray.h"
#include "ringfile.h"

#include <cstring>
#include <vector>

namespace {

constexpr UINT kFigureBytes = sizeof(tagFIGURE);
constexpr int kMaxArchiveCount = 32767; // int16 counts of the archive head
constexpr int kMaxFileCount = 65535;    // uint16 counts of the file form

using RingList = std::vector<std::vector<tagFIGURE>>;

// The older type numbering of the file forms: 5 ellipse, 6 elliptic arc, 14 Bezier.
INT16 FromOldType(INT16 type) {
    switch (type) {
    case 5:
        return (INT16)FIG_ELLIPSE;
    case 6:
        return (INT16)FIG_EARC;
    case 14:
        return (INT16)FIG_BEZIER;
    default:
        return type;
    }
}

// Appends each list as a ring through the set's AddNewRing (empty lists add nothing there).
void AppendRings(CRingArray& set, const RingList& rings, bool addEmpty) {
    for (const std::vector<tagFIGURE>& ring : rings) {
        CFigureArray figures(16 * (int)sizeof(tagFIGURE));
        for (const tagFIGURE& f : ring)
            figures.Add(f);
        if (!ring.empty())
            set.AddNewRing(figures);
        else if (addEmpty)
            set.AddNewPureRing(figures);
    }
}

// The stored words replace the attribute list, less the word of every ring without figures: that ring is
// not added, and the words after it must stay with their own rings. Words beyond the rings are kept.
void ReplaceAttributes(CRingArray& set, const RingList& rings, const std::vector<WORD>& words) {
    set.m_RingAttr.RemoveAll();
    set.m_RingAttr.SetSize(0, 32);
    for (size_t i = 0; i < words.size(); i++)
        if (i >= rings.size() || !rings[i].empty())
            set.m_RingAttr.Add(words[i]);
}

// ---- CFile reading with bounds ----

class FileReader {
public:
    explicit FileReader(CFile& file) : m_file(file) {}
    ULONGLONG Left() const {
        const ULONGLONG pos = m_file.GetPosition(), len = m_file.GetLength();
        return len > pos ? len - pos : 0;
    }
    void Need(ULONGLONG bytes) const {
        if (bytes > Left())
            AfxThrowFileException(CFileException::endOfFile);
    }
    void Bytes(void* p, UINT n) {
        if (n && m_file.Read(p, n) != n)
            AfxThrowFileException(CFileException::endOfFile);
    }
    WORD Word() {
        WORD w = 0;
        Bytes(&w, 2);
        return w;
    }

private:
    CFile& m_file;
};

// Reads the rings of the file form after the head: per ring a uint16 count and its records.
template <class Record> RingList ReadFileRings(FileReader& in, int rings, bool newCodes) {
    in.Need((ULONGLONG)rings * 2);
    RingList out((size_t)rings);
    std::vector<Record> records;
    for (int r = 0; r < rings; r++) {
        const int k = in.Word();
        in.Need((ULONGLONG)k * sizeof(Record));
        records.resize((size_t)k);
        in.Bytes(records.data(), (UINT)(k * sizeof(Record)));
        out[r].reserve((size_t)k);
        for (const Record& rec : records) {
            tagFIGURE f;
            f.type = newCodes ? rec.type : FromOldType(rec.type);
            std::memcpy(f.pt, rec.pt, sizeof(f.pt));
            if constexpr (sizeof(Record) == sizeof(tagFIGURE))
                f.flag = newCodes ? (INT32)rec.flag : 0;
            else
                f.flag = (INT32)(WORD)rec.flag;
            out[r].push_back(f);
        }
    }
    return out;
}

} // namespace

// ---- Archive form ----

ULONG CRingArray::WriteToFile(CArchive& ar) {
    const int n = GetRingNumbers();
    const int m = (int)m_RingAttr.GetSize();
    if (n > kMaxArchiveCount || m > kMaxArchiveCount)
        AfxThrowArchiveException(CArchiveException::badIndex);
    ar << (short)n << (short)m;
    ULONG bytes = 4;
    std::vector<tagFIGURE> block;
    for (int r = 0; r < n; r++) {
        const int k = m_FigureNum[r];
        ar << (int)k;
        for (int done = 0; done < k;) {
            const int want = k - done < RINGFILE_BLOCK_FIGURES ? k - done : RINGFILE_BLOCK_FIGURES;
            block.resize((size_t)want);
            for (int i = 0; i < want; i++)
                block[(size_t)i] = GetFigure(r, done + i);
            ar.Write(block.data(), (UINT)want * kFigureBytes);
            done += want;
        }
        bytes += 4 + (ULONG)k * kFigureBytes;
    }
    for (int i = 0; i < m; i++)
        ar << (short)m_RingAttr[i];
    return bytes + 2 * (ULONG)m;
}

ULONG CRingArray::ReadFromFile(CArchive& ar) {
    short n = 0, m = 0;
    ar >> n >> m;
    if (n < 0 || m < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    ar.CheckBytesLeft((ULONGLONG)n * 4 + (ULONGLONG)m * 2);
    RingList rings((size_t)n);
    ULONG bytes = 4;
    for (int r = 0; r < n; r++) {
        int k = 0;
        ar >> k;
        if (k < 0 || k > RING_MAX_FIGURES)
            AfxThrowArchiveException(CArchiveException::badIndex);
        ar.CheckBytesLeft((ULONGLONG)k * kFigureBytes + (ULONGLONG)(n - r - 1) * 4 + (ULONGLONG)m * 2);
        rings[(size_t)r].resize((size_t)k);
        for (int done = 0; done < k;) {
            const int want = k - done < RINGFILE_BLOCK_FIGURES ? k - done : RINGFILE_BLOCK_FIGURES;
            if (ar.Read(&rings[(size_t)r][(size_t)done], (UINT)want * kFigureBytes) !=
                (UINT)want * kFigureBytes)
                AfxThrowArchiveException(CArchiveException::endOfFile);
            done += want;
        }
        bytes += 4 + (ULONG)k * kFigureBytes;
    }
    std::vector<WORD> attrs((size_t)m);
    for (WORD& w : attrs)
        ar >> w;
    AppendRings(*this, rings, false);
    if (m > 0)
        ReplaceAttributes(*this, rings, attrs);
    return bytes + 2 * (ULONG)m;
}

// ---- File form ----

void CRingArray::SaveTo(CFile& file) {
    const int n = GetRingNumbers();
    const int m = (int)m_RingAttr.GetSize();
    if (n > kMaxFileCount || m > kMaxFileCount)
        AfxThrowFileException(CFileException::invalidFile);
    // An empty set takes the long head too: a short head of 0 would read as the long head's marker.
    const bool longHead = m > 0 || n == 0;
    std::vector<BYTE> out;
    auto put = [&out](const void* p, size_t len) {
        const BYTE* b = static_cast<const BYTE*>(p);
        out.insert(out.end(), b, b + len);
    };
    auto putWord = [&put](WORD w) { put(&w, 2); };
    if (longHead) {
        putWord(0);
        putWord((WORD)n);
        putWord((WORD)m);
    } else {
        putWord((WORD)n);
    }
    for (int r = 0; r < n; r++) {
        const int k = m_FigureNum[r];
        putWord((WORD)k);
        for (int i = 0; i < k; i++) {
            const tagFIGURE f = GetFigure(r, i);
            put(&f, sizeof f);
        }
    }
    if (longHead)
        for (int i = 0; i < m; i++)
            putWord(m_RingAttr[i]);
    const tagRINGFILEMARK mark;
    put(&mark, sizeof mark);
    file.Write(out.data(), (UINT)out.size());
}

void CRingArray::LoadFrom(CFile& file) {
    FileReader in(file);
    int n = in.Word(), m = 0;
    const bool longHead = n == 0;
    if (longHead) {
        n = in.Word();
        m = in.Word();
    }
    // The rings are read as held first; the trailer then tells how to take their codes and flags.
    RingList rings = ReadFileRings<tagFIGURE>(in, n, true);
    in.Need((ULONGLONG)m * 2);
    std::vector<WORD> attrs((size_t)m);
    for (WORD& w : attrs)
        w = in.Word();
    bool current = false;
    if (in.Left() >= sizeof(tagRINGFILEMARK)) {
        const ULONGLONG at = file.GetPosition();
        tagRINGFILEMARK mark;
        in.Bytes(&mark, sizeof mark);
        current = std::memcmp(mark.magic, tagRINGFILEMARK().magic, sizeof mark.magic) == 0 &&
                  mark.version >= RINGFILE_VERSION;
        if (!current)
            file.Seek((LONGLONG)at, CFile::begin);
    }
    if (!current)
        for (std::vector<tagFIGURE>& ring : rings)
            for (tagFIGURE& f : ring) {
                f.type = FromOldType(f.type);
                f.flag = 0;
            }
    AppendRings(*this, rings, false);
    if (longHead)
        ReplaceAttributes(*this, rings, attrs);
}

void CRingArray::LoadFromOld(CFile& file) {
    FileReader in(file);
    const int n = in.Word();
    const RingList rings = ReadFileRings<tagOLDFIGURE>(in, n, false);
    AppendRings(*this, rings, true);
}
