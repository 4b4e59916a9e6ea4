// A growing array of fixed-size move records kept in a memory-mapped work file, so that a very long job
// need not be held in memory.
//
// The work file "<program folder>Temp\<tick><random>.work" has an 8-byte head that is never written, then
// record slots of 107 bytes. A record object is 115 bytes of record data behind its virtual destructor; a
// slot keeps the leading part of that data whose length follows from the record's kind (bytes 4 and 5) and
// is zero behind it. The store owns its file and deletes it when it is closed.
//
// Growth: with a progress rate (done / total of the job), a write that leaves fewer than
// kHugeDataSpareSlots free slots first makes the file as large as the final count the rate predicts; a
// prediction that is not above the present capacity adds the spare slots (and the records being written)
// instead. Without a rate the store grows by that step once a write does not fit. The file is mapped again
// after growing. A write never reaches past the mapped file: one that still does not fit is refused.
//
// Every public operation holds the store's lock; GetRecord and GetView hand out addresses that stay valid
// only until the next growth, which maps the file again.
#pragma once

#include "winport.h"

#include <cstddef>

// The record data of a record object; bytes 0 to 3 are the place of the object's table pointer on the
// system the records were first written on, kept here as a 32-bit field of the caller's.
#pragma pack(push, 1)
struct HUGE_DATA_RECORD {
    DWORD head;     // offset 0
    WORD kind;      // offset 4: decides how many bytes a slot keeps
    BYTE body[109]; // offset 6
};
#pragma pack(pop)
static_assert(sizeof(HUGE_DATA_RECORD) == 115);
static_assert(offsetof(HUGE_DATA_RECORD, kind) == 4 && offsetof(HUGE_DATA_RECORD, body) == 6);

inline constexpr DWORD kHugeDataHeadBytes = 8;      // bytes before slot 0
inline constexpr DWORD kHugeDataSlotBytes = 107;    // bytes of one slot
inline constexpr DWORD kHugeDataSpareSlots = 10;    // free slots kept ahead of the writes
inline constexpr double kHugeDataMinRate = 0.00001; // a rate at or below this predicts nothing
// The most slots whose file length still fits 32 bits.
inline constexpr DWORD kHugeDataMaxSlots = (0xFFFFFFFFu - kHugeDataHeadBytes) / kHugeDataSlotBytes;

// Bytes of a record of that kind that a slot keeps.
DWORD HugeDataKeptBytes(WORD kind);

// A record handed to the store; the store deletes it once it is copied or refused.
class CHugeDataRecord {
public:
    CHugeDataRecord() : record{} {}
    virtual ~CHugeDataRecord() = default;
    HUGE_DATA_RECORD record;
};

class CHugeDataMap {
public:
    CHugeDataMap();
    virtual ~CHugeDataMap();
    CHugeDataMap(const CHugeDataMap&) = delete;
    CHugeDataMap& operator=(const CHugeDataMap&) = delete;

    // Makes a new work file of initialSize bytes and maps it; FALSE (store closed, no file left) when the
    // file cannot be made or mapped, or is shorter than its head.
    BOOL Create(DWORD initialSize);
    void Close();
    void SetRate(DWORD done, DWORD total);

    DWORD GetCount();
    LPBYTE GetView();
    LPBYTE GetRecord(DWORD index);
    BOOL SetRecord(DWORD index, CHugeDataRecord* record);
    void Append(CHugeDataRecord* record);
    BOOL Insert(DWORD index, CHugeDataRecord* record);
    // Inserts a copy of every record of other at index; other is not changed.
    BOOL InsertStore(DWORD index, CHugeDataMap* other);
    void Sync();

    // For tests and diagnostics.
    CString GetPath();
    DWORD GetCapacity();
    DWORD GetSize();

private:
    void CloseLocked();
    BOOL IsOpen() const { return m_view != nullptr; }
    // Makes room for n more records (see the top of the file; extra is 0 for a single record, n for the
    // records of a store); FALSE when they do not fit even after growing.
    BOOL Reserve(DWORD n, DWORD extra);
    BOOL Grow(DWORD newCapacity);
    LPBYTE Slot(DWORD index) const {
        return m_view + kHugeDataHeadBytes + size_t(index) * kHugeDataSlotBytes;
    }
    void WriteSlot(DWORD index, const HUGE_DATA_RECORD& record);
    void OpenGap(DWORD index, DWORD n);

    CMutex m_lock;
    CString m_path;
    DWORD m_size = 0;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    HANDLE m_mapping = nullptr;
    LPBYTE m_view = nullptr;
    DWORD m_capacity = 0;
    DWORD m_count = 0;
    double m_rate = 0.0;
};
