#include "hugedatamap.h"

#include "common/stationhelpers.h"
#include "wholenumber.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Tries of a fresh work file name before Create gives up.
constexpr int kNameTries = 1000;

DWORD FileLength(DWORD slots) {
    return slots * kHugeDataSlotBytes + kHugeDataHeadBytes;
}

// Sets the file's length (all 32 bits of it, so lengths past 2 GB are not taken as negative).
bool SetFileLength(HANDLE file, DWORD length) {
    LONG high = 0;
    if (SetFilePointer(file, LONG(length), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    return SetEndOfFile(file) != FALSE;
}

} // namespace

DWORD HugeDataKeptBytes(WORD kind) {
    switch (kind) {
    case 0:
    case 1:
        return 83;
    case 2:
    case 3:
        return 107;
    case 0xFFFF:
        return 37;
    default:
        return 22;
    }
}

CHugeDataMap::CHugeDataMap() = default;

CHugeDataMap::~CHugeDataMap() {
    Close();
}

BOOL CHugeDataMap::Create(DWORD initialSize) {
    CSingleLock hold(&m_lock, TRUE);
    CloseLocked();

    const CString folder = GetModuleFolder();
    CString path;
    int tries = 0;
    do {
        if (++tries > kNameTries)
            return FALSE;
        path.Format("%sTemp\\%04lu%04d.work", (LPCTSTR)folder, GetTickCount(), std::rand());
    } while (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES);

    MakeDirectoryPath(path);
    // CREATE_NEW: a file that appeared since the name was picked is never taken over.
    HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    HANDLE mapping = nullptr;
    LPBYTE view = nullptr;
    // A file shorter than its head has no slot count (the subtraction would wrap) and is not used.
    if (initialSize >= kHugeDataHeadBytes && SetFileLength(file, initialSize)) {
        mapping = CreateFileMapping(file, nullptr, PAGE_READWRITE, 0, initialSize, nullptr);
        if (mapping)
            view = static_cast<LPBYTE>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    }
    if (!view) {
        if (mapping)
            CloseHandle(mapping);
        CloseHandle(file);
        DeleteFile(path);
        return FALSE;
    }
    TRACE("CreateWorkspace\r\n");
    m_path = path;
    m_file = file;
    m_mapping = mapping;
    m_view = view;
    m_size = initialSize;
    m_capacity = (initialSize - kHugeDataHeadBytes) / kHugeDataSlotBytes;
    m_count = 0;
    return TRUE;
}

void CHugeDataMap::Close() {
    CSingleLock hold(&m_lock, TRUE);
    CloseLocked();
}

void CHugeDataMap::CloseLocked() {
    if (m_view)
        UnmapViewOfFile(m_view);
    m_view = nullptr;
    if (m_mapping)
        CloseHandle(m_mapping);
    m_mapping = nullptr;
    if (m_file != INVALID_HANDLE_VALUE) {
        SetFileLength(m_file, FileLength(m_count));
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
    if (!m_path.IsEmpty())
        DeleteFile(m_path);
    m_path.Empty();
    TRACE("CloseWorkspace\r\n");
    m_size = 0;
    m_capacity = 0;
    m_count = 0;
    m_rate = 0.0;
}

void CHugeDataMap::SetRate(DWORD done, DWORD total) {
    CSingleLock hold(&m_lock, TRUE);
    // No total, no prediction: the store then grows by its spare slots.
    m_rate = total ? double(done) / double(total) : 0.0;
}

DWORD CHugeDataMap::GetCount() {
    CSingleLock hold(&m_lock, TRUE);
    return m_count;
}

LPBYTE CHugeDataMap::GetView() {
    CSingleLock hold(&m_lock, TRUE);
    return m_view;
}

LPBYTE CHugeDataMap::GetRecord(DWORD index) {
    CSingleLock hold(&m_lock, TRUE);
    return IsOpen() && index < m_count ? Slot(index) : nullptr;
}

CString CHugeDataMap::GetPath() {
    CSingleLock hold(&m_lock, TRUE);
    return m_path;
}

DWORD CHugeDataMap::GetCapacity() {
    CSingleLock hold(&m_lock, TRUE);
    return m_capacity;
}

DWORD CHugeDataMap::GetSize() {
    CSingleLock hold(&m_lock, TRUE);
    return m_size;
}

void CHugeDataMap::WriteSlot(DWORD index, const HUGE_DATA_RECORD& record) {
    LPBYTE slot = Slot(index);
    std::memset(slot, 0, kHugeDataSlotBytes);
    std::memcpy(slot, &record, HugeDataKeptBytes(record.kind));
}

void CHugeDataMap::OpenGap(DWORD index, DWORD n) {
    if (index < m_count)
        std::memmove(Slot(index + n), Slot(index), size_t(m_count - index) * kHugeDataSlotBytes);
}

BOOL CHugeDataMap::SetRecord(DWORD index, CHugeDataRecord* record) {
    CSingleLock hold(&m_lock, TRUE);
    BOOL done = FALSE;
    if (record && IsOpen() && index < m_count) {
        WriteSlot(index, record->record);
        done = TRUE;
    }
    delete record;
    return done;
}

void CHugeDataMap::Append(CHugeDataRecord* record) {
    CSingleLock hold(&m_lock, TRUE);
    if (record && IsOpen() && Reserve(1, 0)) {
        WriteSlot(m_count, record->record);
        ++m_count;
    }
    delete record;
}

BOOL CHugeDataMap::Insert(DWORD index, CHugeDataRecord* record) {
    CSingleLock hold(&m_lock, TRUE);
    BOOL done = FALSE;
    if (record && IsOpen() && index <= m_count && Reserve(1, 0)) {
        OpenGap(index, 1);
        WriteSlot(index, record->record);
        ++m_count;
        done = TRUE;
    }
    delete record;
    return done;
}

BOOL CHugeDataMap::InsertStore(DWORD index, CHugeDataMap* other) {
    if (!other)
        return FALSE;
    // The other store's slots are copied out under its own lock first, so the two locks are never held
    // together (no lock order to keep) and a store can insert its own records.
    std::vector<BYTE> slots;
    {
        CSingleLock hold(&other->m_lock, TRUE);
        if (!other->IsOpen() || other->m_count == 0)
            return FALSE;
        slots.assign(other->Slot(0), other->Slot(0) + size_t(other->m_count) * kHugeDataSlotBytes);
    }
    const DWORD n = DWORD(slots.size() / kHugeDataSlotBytes);
    CSingleLock hold(&m_lock, TRUE);
    if (!IsOpen() || index > m_count || !Reserve(n, n))
        return FALSE;
    OpenGap(index, n);
    std::memcpy(Slot(index), slots.data(), slots.size());
    m_count += n;
    return TRUE;
}

void CHugeDataMap::Sync() {
    CSingleLock hold(&m_lock, TRUE);
}

BOOL CHugeDataMap::Reserve(DWORD n, DWORD extra) {
    if (n > kHugeDataMaxSlots - m_count)
        return FALSE;
    const DWORD needed = m_count + n;
    const bool predicting = m_rate > kHugeDataMinRate;
    // With a rate the store grows while spare slots are left; without one, once the write does not fit.
    const ULONGLONG wanted = predicting ? ULONGLONG(m_count) + extra + kHugeDataSpareSlots : needed;
    if (m_capacity >= std::min<ULONGLONG>(wanted, kHugeDataMaxSlots))
        return m_capacity >= needed;
    DWORD target = 0;
    if (predicting) {
        const double predicted = double(m_count) / m_rate;
        target = WholeWithin<DWORD>(predicted, WHOLE_TRUNCATE, 0, kHugeDataMaxSlots, 0);
    }
    if (target <= m_capacity)
        target = DWORD(
            std::min<ULONGLONG>(ULONGLONG(m_capacity) + extra + kHugeDataSpareSlots, kHugeDataMaxSlots));
    // A prediction below what is being written still has to hold it.
    target = std::max(target, needed);
    return Grow(target) && m_capacity >= needed;
}

BOOL CHugeDataMap::Grow(DWORD newCapacity) {
    if (m_file == INVALID_HANDLE_VALUE)
        return FALSE;
    const DWORD oldLength = FileLength(m_capacity);
    const DWORD newLength = FileLength(newCapacity);
    UnmapViewOfFile(m_view);
    m_view = nullptr;
    CloseHandle(m_mapping);
    m_mapping = nullptr;
    if (SetFileLength(m_file, newLength)) {
        m_mapping = CreateFileMapping(m_file, nullptr, PAGE_READWRITE, 0, newLength, nullptr);
        if (m_mapping)
            m_view = static_cast<LPBYTE>(MapViewOfFile(m_mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    }
    if (!m_view) {
        // The records are lost with the mapping; the store stays without a view and refuses every write
        // until it is created again. Its file is still removed at Close.
        if (m_mapping)
            CloseHandle(m_mapping);
        m_mapping = nullptr;
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        return FALSE;
    }
    TRACE("GrowWorkspace:%lu -> %lu\r\n", oldLength, newLength);
    m_capacity = newCapacity;
    return TRUE;
}
