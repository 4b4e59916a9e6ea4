// Block record collections: see structcollect.h for the layout and the free-list rules.
//
// A block is only ever added after it has been allocated and locked, so every index below
// blocks x records-per-block has storage. Add, SetAt and RemoveAt keep every index they hand out or
// accept below that bound, which is why they refuse rather than write when a block is missing or an
// index lies outside what was handed out.
#include "structcollect.h"

#include "memallocfail.h"

#include <climits>
#include <cstring>

namespace {

constexpr int kDefaultBlockBytes = 65536;
// The free list keeps 16-bit entries.
constexpr int kMaxFreeIndex = 0xFFFF;
constexpr int kFreeListGrow = 64;
constexpr int kFreeListGrowSmall = 8;
constexpr int kBlockListGrow = 8;
// Blocks of at least this size are taken as pages (VirtualAlloc): they read as zeros and cost memory only
// as far as records have been written into them, so a collection that holds a few records does not pay for
// a whole 64 KB block up front. Smaller blocks come from global memory.
constexpr int kPagedBlockBytes = 16384;

} // namespace

CStructCollect::CStructCollect(int nRecordSize) : CStructCollect(nRecordSize, kDefaultBlockBytes) {
    m_FreeList.SetSize(0, kFreeListGrow);
    if (m_Blocks.GetSize() == 0)
        ShowMemAllocFail();
}

CStructCollect::CStructCollect(int nRecordSize, int nBlockBytes) : m_nCount(0), m_nRecordSize(nRecordSize) {
    m_nRecordsPerBlock = nRecordSize > 0 ? nBlockBytes / nRecordSize : 0;
    if (m_nRecordsPerBlock < 1)
        m_nRecordsPerBlock = 1;
    m_nBlockBytes = m_nRecordSize * m_nRecordsPerBlock;
    m_Blocks.SetSize(0, kBlockListGrow);
    m_FreeList.SetSize(0, kFreeListGrowSmall);
    AllocateBlock();
}

CStructCollect::~CStructCollect() {
    for (INT_PTR b = 0; b < m_Blocks.GetSize(); b++) {
        if (m_nBlockBytes >= kPagedBlockBytes) {
            VirtualFree(m_Blocks.GetAt(b), 0, MEM_RELEASE);
            continue;
        }
        HGLOBAL h = GlobalHandle(m_Blocks.GetAt(b));
        GlobalUnlock(h);
        GlobalFree(h);
    }
    m_Blocks.RemoveAll();
    m_FreeList.RemoveAll();
}

BOOL CStructCollect::AllocateBlock() {
    if (m_nBlockBytes >= kPagedBlockBytes) {
        void* p = VirtualAlloc(nullptr, (SIZE_T)m_nBlockBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (p == nullptr)
            return FALSE;
        m_Blocks.Add(p);
        return TRUE;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, m_nBlockBytes);
    if (h == nullptr)
        return FALSE;
    void* p = GlobalLock(h);
    if (p == nullptr) {
        GlobalFree(h);
        return FALSE;
    }
    m_Blocks.Add(p);
    return TRUE;
}

BOOL CStructCollect::ReserveFor(int nMore) {
    m_nModCount++;
    long long needed = (long long)m_nCount + nMore - m_FreeList.GetSize();
    while ((long long)m_Blocks.GetSize() * m_nRecordsPerBlock < needed) {
        if (!AllocateBlock())
            return FALSE;
    }
    return TRUE;
}

void CStructCollect::RemoveAll() {
    m_nModCount++;
    m_bRefsOut = false;
    m_nCount = 0;
    m_FreeList.SetSize(0, kFreeListGrowSmall);
}

int CStructCollect::Add(const void* pRecord) {
    m_nModCount++;
    if (m_FreeList.GetSize() > 0) {
        int k = m_FreeList.GetAt(0);
        m_FreeList.RemoveAt(0);
        memcpy(EditAt(k), pRecord, m_nRecordSize);
        return k;
    }
    if (m_nCount == INT_MAX)
        return STRUCT_COLLECT_FAILED;
    if (m_nCount >= m_Blocks.GetSize() * m_nRecordsPerBlock && !AllocateBlock())
        return STRUCT_COLLECT_FAILED;
    memcpy(EditAt(m_nCount), pRecord, m_nRecordSize);
    return m_nCount++;
}

int CStructCollect::AddRun(const void* pRecords, int n) {
    const BYTE* from = static_cast<const BYTE*>(pRecords);
    const size_t size = (size_t)m_nRecordSize;
    return AddRunFilled(n, [&](void* to, int records) {
        memcpy(to, from, (size_t)records * size);
        from += (size_t)records * size;
        return true;
    });
}

int CStructCollect::AddRunFilled(int n, bool (*fill)(void* to, int records, void* context), void* context) {
    m_nModCount++;
    if (n < 0 || n > INT_MAX - m_nCount)
        return STRUCT_COLLECT_FAILED;
    while ((long long)m_Blocks.GetSize() * m_nRecordsPerBlock < (long long)m_nCount + n) {
        if (!AllocateBlock())
            return STRUCT_COLLECT_FAILED;
    }
    for (int at = m_nCount, left = n; left > 0;) {
        int run = 0;
        void* to = const_cast<void*>(GetRunAt(at, run));
        run = run < left ? run : left;
        if (!fill(to, run, context))
            return STRUCT_COLLECT_FAILED;
        at += run;
        left -= run;
    }
    const int first = m_nCount;
    m_nCount += n;
    return first;
}

const void* CStructCollect::GetAt(int i) const {
    return static_cast<const BYTE*>(m_Blocks.GetAt(i / m_nRecordsPerBlock)) +
           (i % m_nRecordsPerBlock) * m_nRecordSize;
}

int CStructCollect::SetAt(const void* pRecord, int i) {
    m_nModCount++;
    if (i == m_nCount)
        return Add(pRecord);
    if (i < 0 || i > m_nCount)
        return STRUCT_COLLECT_FAILED;
    for (INT_PTR j = 0; j < m_FreeList.GetSize(); j++) {
        if (m_FreeList.GetAt(j) == i) {
            m_FreeList.RemoveAt(j);
            break;
        }
    }
    memcpy(EditAt(i), pRecord, m_nRecordSize);
    return i;
}

int CStructCollect::RemoveAt(int i) {
    m_nModCount++;
    if (i < 0)
        return 0;
    if (i >= m_nCount || i > kMaxFreeIndex)
        return STRUCT_COLLECT_FAILED;
    for (INT_PTR j = 0; j < m_FreeList.GetSize(); j++) {
        if (m_FreeList.GetAt(j) == i)
            return i;
    }
    m_FreeList.Add((WORD)i);
    return i;
}

int CStructCollect::GetNewPos() const {
    return m_FreeList.GetSize() > 0 ? (int)m_FreeList.GetAt(0) : m_nCount;
}
