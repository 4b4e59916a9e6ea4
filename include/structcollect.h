// Fixed-size records kept in large blocks of memory.
//
// Record i lives in block i / records-per-block at byte offset (i mod records-per-block) x record size.
// Large blocks (the default 64 KB ones) are pages that are given memory as records are written into them,
// so a collection costs what its records use however large its blocks; small blocks are moveable global
// memory, locked once when they are allocated and kept locked. No block moves until the collection is
// destroyed, so a record never moves: a reference from ElementAt stays valid while further records are
// added. The count is the next new index; removed indexes go onto a 16-bit free list and are handed out again,
// oldest first, before the count grows. Removing a record does not touch its bytes.
//
// Changes are counted: every non-const member (Add, SetAt, RemoveAt, RemoveAll, ReserveFor, ElementAt,
// the non-const operator[], EditAt) advances GetModCount, so that a holder of something derived from the
// records (an index over them) can tell that it may be stale. A writable address that leaves the
// collection (ElementAt, the non-const operator[]) may be kept and written through at any later time,
// which no count can see: handing one out therefore also marks the collection as having references out
// (HasRefsOut) until RemoveAll, and holders of derived data stop trusting it. The const accessors give
// read-only addresses.
#pragma once

#include "geomshape_api.h"
#include "winport.h"

#include <type_traits>

// Result of Add, SetAt and RemoveAt when they refuse or cannot store a record.
inline constexpr int STRUCT_COLLECT_FAILED = -1;

class GEOMSHAPE_API CStructCollect {
public:
    // 65536-byte blocks; the first block is allocated at once, and "MemAlloc Fail" is shown when it
    // cannot be (the first Add then tries again).
    explicit CStructCollect(int nRecordSize);
    // Blocks of nBlockBytes rounded down to whole records (at least one record per block).
    CStructCollect(int nRecordSize, int nBlockBytes);
    ~CStructCollect();
    CStructCollect(const CStructCollect&) = delete;
    CStructCollect& operator=(const CStructCollect&) = delete;

    // Count 0 and an empty free list; the blocks stay allocated with their old bytes.
    virtual void RemoveAll();

    // Copies one record into the oldest freed slot, else appends it; returns its index, or
    // STRUCT_COLLECT_FAILED when a new block was needed and could not be allocated.
    int Add(const void* pRecord);
    // Copies n records (n x record size bytes, one after the other) to new indexes at the end, in order:
    // freed indexes are not used, so the run keeps consecutive indexes. Returns the first index, or
    // STRUCT_COLLECT_FAILED (nothing added) when n is negative, the count would pass INT_MAX or a block
    // could not be allocated.
    int AddRun(const void* pRecords, int n);
    // As AddRun, but the n records are written in place by fill(to, records, context), called once for
    // each stretch of records that lie one after the other in a block (a reader puts them straight where
    // they stay). When fill returns false nothing is added (the records it wrote lie beyond the count and
    // are not handed out) and STRUCT_COLLECT_FAILED is returned.
    int AddRunFilled(int n, bool (*fill)(void* to, int records, void* context), void* context);
    template <class Fill> int AddRunFilled(int n, Fill&& fill) {
        using F = std::remove_reference_t<Fill>;
        return AddRunFilled(
            n, [](void* to, int records, void* context) { return (bool)(*static_cast<F*>(context))(to, records); },
            const_cast<void*>(static_cast<const void*>(&fill)));
    }
    // Address of record i, read only (i below the count; not checked).
    const void* GetAt(int i) const;
    // Writable address of record i (i below the count; not checked); advances the change count. For code
    // that writes the record at once and keeps neither the address nor a reference into it past its own
    // statement block, with no other call on the collection in between: a write through a kept address
    // would escape the change count. It therefore does not mark references out; use ElementAt for a
    // reference that is kept.
    void* EditAt(int i) {
        m_nModCount++;
        return const_cast<void*>(GetAt(i));
    }
    // Writable address of record i that the caller may keep: advances the change count and marks the
    // collection as having references out (until RemoveAll).
    void* ElementAt(int i) {
        m_bRefsOut = true;
        return EditAt(i);
    }
    // Number of changes so far (see above); never goes back.
    unsigned long long GetModCount() const { return m_nModCount; }
    // Whether a writable reference handed out since the last RemoveAll may still be written through.
    bool HasRefsOut() const { return m_bRefsOut; }
    // Address of record i, and in run the number of records from i on that follow it in its block (so
    // that they can be read with a stride of the record size).
    const void* GetRunAt(int i, int& run) const {
        const int b = i / m_nRecordsPerBlock, k = i - b * m_nRecordsPerBlock;
        run = m_nRecordsPerBlock - k;
        return static_cast<const BYTE*>(m_Blocks.GetAt(b)) + k * m_nRecordSize;
    }
    // Overwrites record i and takes i off the free list; i equal to the count adds as Add does.
    // An index outside 0 .. count is refused with STRUCT_COLLECT_FAILED.
    int SetAt(const void* pRecord, int i);
    // Puts i on the free list and returns i; a negative i returns 0. An index that was never handed
    // out, or that the 16-bit free list cannot hold, is refused with STRUCT_COLLECT_FAILED.
    int RemoveAt(int i);
    // Records handed out so far, freed ones included.
    int GetSizes() const { return m_nCount; }
    // The index the next Add will use.
    int GetNewPos() const;

protected:
    int m_nBlockBytes;      // bytes per block = record size x records per block
    int m_nCount;           // records handed out so far (the next new index), freed ones included
    int m_nRecordSize;      // bytes per record
    int m_nRecordsPerBlock; // records per block
    CPtrArray m_Blocks;     // locked block addresses in index order
    CWordArray m_FreeList;  // freed indexes, oldest first
    unsigned long long m_nModCount = 0; // changes so far (GetModCount)
    bool m_bRefsOut = false;            // a kept writable reference may be out (HasRefsOut)

    // Makes sure that nMore further records fit without a new allocation by Add; FALSE when a block
    // could not be allocated (the blocks allocated so far are kept).
    BOOL ReserveFor(int nMore);

private:
    BOOL AllocateBlock();
};

// The typed form of the collection: record type R, copied byte for byte.
template <class R> class GEOMSHAPE_API CTypedStructCollect : public CStructCollect {
public:
    CTypedStructCollect() : CStructCollect(sizeof(R)) {}
    explicit CTypedStructCollect(int nBlockBytes) : CStructCollect(sizeof(R), nBlockBytes) {}

    int Add(const R& r) { return CStructCollect::Add(&r); }
    int AddRun(const R* records, int n) { return CStructCollect::AddRun(records, n); }
    int SetAt(const R& r, int i) { return CStructCollect::SetAt(&r, i); }
    R GetAt(int i) const { return *static_cast<const R*>(CStructCollect::GetAt(i)); }
    R operator[](int i) const { return GetAt(i); }
    // A reference that may be kept: marks references out (see CStructCollect::ElementAt).
    R& ElementAt(int i) { return *static_cast<R*>(CStructCollect::ElementAt(i)); }
    R& operator[](int i) { return ElementAt(i); }
    // A reference for an immediate write that is not kept (see CStructCollect::EditAt).
    R& EditAt(int i) { return *static_cast<R*>(CStructCollect::EditAt(i)); }
};
