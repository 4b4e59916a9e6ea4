// Figure arrays: moving, transforming and the archive form (see figurearray.h).
//
// Reading is all or nothing: the announced count is first checked against the bytes left in the archive,
// so a damaged count fails before anything is allocated for it; the records are then read whole into a
// buffer, every read checked, and only when all have arrived and room for all of them is reserved are
// they appended.
#include "figurearray.h"

#include <bit>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "figure records are written as they lie in memory");

namespace {

constexpr UINT kFigureBytes = sizeof(tagFIGURE);
constexpr UINT kCountBytes = sizeof(INT32);
// Records taken in one read, so that the byte count of a read stays small.
constexpr int kReadChunk = 936;

} // namespace

void CFigureArray::MoveGraph(double dx, double dy) {
    const int n = GetSizes();
    for (int i = 0; i < n; i++) {
        tagFIGURE f = GetAt(i);
        for (int k = 0; k < 4; k++) {
            if (f.type == FIG_LINE && (k == 1 || k == 2))
                continue;
            CDPoint p = f.pt[k];
            p.Offset(dx, dy);
            f.pt[k] = p;
        }
        SetAt(f, i);
    }
}

void CFigureArray::operator*=(const CMatric& m) {
    const int n = GetSizes();
    for (int i = 0; i < n; i++) {
        tagFIGURE& f = EditAt(i);
        for (int k = 0; k < 4; k++) {
            CDPoint p = f.pt[k];
            f.pt[k] = p * m;
        }
    }
}

ULONG CFigureArray::WriteToFile(CArchive& ar) {
    const INT32 n = GetSizes();
    ar.Write(&n, kCountBytes);
    // Records are contiguous within a block, so each block goes out in one write.
    for (int first = 0; first < n; first += m_nRecordsPerBlock) {
        const int inBlock = n - first < m_nRecordsPerBlock ? n - first : m_nRecordsPerBlock;
        ar.Write(CStructCollect::GetAt(first), inBlock * kFigureBytes);
    }
    return kCountBytes + (ULONG)n * kFigureBytes;
}

ULONG CFigureArray::ReadFromFile(CArchive& ar) {
    INT32 n = 0;
    if (ar.Read(&n, kCountBytes) != kCountBytes || n < 0)
        return 0;
    try {
        ar.CheckBytesLeft((ULONGLONG)n * kFigureBytes);
    } catch (CArchiveException* e) {
        e->Delete();
        return 0;
    }
    std::vector<tagFIGURE> records(n);
    for (int done = 0; done < n;) {
        const int want = n - done < kReadChunk ? n - done : kReadChunk;
        if (ar.Read(&records[done], want * kFigureBytes) != want * kFigureBytes)
            return 0;
        done += want;
    }
    if (!ReserveFor(n))
        return 0;
    for (const tagFIGURE& f : records)
        Add(f);
    return kCountBytes + (ULONG)n * kFigureBytes;
}
