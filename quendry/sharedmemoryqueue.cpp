/*
 * Passes messages and status fields between two programs through one block of named shared memory.
 * Create maps the block, works out how many slots fit and sets up the header; after that each
 * message or field operation takes the mutex, touches the header or a slot and releases the mutex.
 * Push and Pop move the write and read index, and CheckRing first puts both back in range, since
 * the other program can write them too. The bound for that check is m_slotCapacity, which is held
 * in this object and not in the shared block.
 */
#include "sharedmemoryqueue.h"

#include <cstring>

namespace {

// The count is widened before the multiplication, so a 64-bit build cannot wrap at 32 bits. 128
// slots need 128 * 256 + 1320 = 34088 bytes.
constexpr size_t MappingSize(UINT slots) {
    return size_t(slots) * kQueueSlotSize + sizeof(SHM_QUEUE_HEADER);
}

} // namespace

CSharedMemoryQueue::CSharedMemoryQueue() = default;

CSharedMemoryQueue::~CSharedMemoryQueue() {
    Close();
}

// Closes any earlier queue first, so one object can be reused, and each failure leaves it closed.
// Success does not mean that all requested slots were mapped: GetSlotCapacity tells how many there
// are.
int CSharedMemoryQueue::Create(LPCTSTR name, UINT slots) {
    Close();
    // The mapping's size is a 32-bit DWORD; a count that does not fit is no queue.
    if (slots == 0 || !name || !*name || slots > (0xFFFFFFFFu - sizeof(SHM_QUEUE_HEADER)) / kQueueSlotSize)
        return 0;
    // The largest count let through is 16777210, which gives 4294967080 bytes, so the cast to
    // DWORD below loses nothing.
    const size_t size = MappingSize(slots);
    // If the name already exists, Windows opens that mapping and ignores the size given here.
    m_mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(size), name);
    if (!m_mapping)
        return 0;
    // Read the error code before any other call: the string and mutex work below could overwrite
    // it.
    m_created = GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;

    CString mutexName;
    mutexName.Format("%s-Mutex", name);
    // Not owned at creation, so both programs get ownership the same way, through Lock.
    m_mutex = CreateMutex(nullptr, FALSE, mutexName);

    // A mapping made by the other program keeps its own size: map only the slots it really holds, so
    // that nothing on this side can address past it.
    UINT capacity = slots;
    m_view = m_mutex ? MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, size) : nullptr;
    // A view larger than the existing mapping fails, so the largest count that fits is found by
    // bisection. The search starts below slots because slots itself has just failed.
    if (!m_view && m_mutex && !m_created) {
        UINT low = 0, high = slots - 1; // largest count that maps lies in [low, high]
        while (low < high) {
            // Rounds up so that low = mid always makes progress: with low 0 and high 1, mid is 1,
            // while rounding down would give 0 for ever. If 64 is the largest of 128 that maps,
            // mid runs 64, 96, 80, 72, 68, 66, 65 and low ends at 64.
            UINT mid = low + (high - low + 1) / 2;
            void* probe = MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, MappingSize(mid));
            if (probe) {
                UnmapViewOfFile(probe);
                low = mid;
            } else
                high = mid - 1;
        }
        capacity = low;
        if (capacity > 0)
            m_view = MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, MappingSize(capacity));
    }
    // Reached without a mutex, or when not even one slot fits (capacity 0).
    if (!m_view) {
        Close();
        return 0;
    }
    // Must be set before Lock: taking over an abandoned mutex runs CheckRing, which needs this
    // bound.
    m_slotCapacity = capacity;

    if (!Lock(kQueueLockTimeout)) {
        Close();
        return 0;
    }
    // Only the creator clears the header, so opening a queue in use keeps its fields. ResetHeader
    // locks again, which works because a Windows mutex can be taken repeatedly by its owning
    // thread.
    if (m_created)
        ResetHeader();
    // Comes after ResetHeader, which sets the count to 0. CheckRing then empties the ring if an
    // index no longer fits, such as a write index of 100 with a count of 64.
    Header()->slotCount = capacity;
    CheckRing();
    Unlock();
    return 1;
}

// Copes with a partly opened queue and with repeated calls. Call it without holding the lock,
// since closing a mutex handle does not release ownership. The shared memory lives on while the
// other program has it open.
void CSharedMemoryQueue::Close() {
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mapping)
        CloseHandle(m_mapping);
    if (m_mutex)
        CloseHandle(m_mutex);
    m_view = nullptr;
    m_mapping = nullptr;
    m_mutex = nullptr;
    m_created = 0;
    m_slotCapacity = 0;
}

// Returns false on a closed queue, which is how the other operations fail there without a check of
// their own. Each true needs one Unlock from the same thread.
bool CSharedMemoryQueue::Lock(DWORD timeoutMs) {
    if (!m_view || !m_mapping || !m_mutex)
        return false;
    DWORD r = WaitForSingleObject(m_mutex, timeoutMs);
    if (r == WAIT_OBJECT_0)
        return true;
    // After a timeout or a failed wait the mutex is not ours, so the caller must not call Unlock.
    if (r != WAIT_ABANDONED)
        return false;
    // The other program died holding the mutex, perhaps in the middle of a change: the mutex is ours and
    // consistent again; make sure the ring can be used safely before going on.
    CheckRing();
    return true;
}

void CSharedMemoryQueue::Unlock() {
    if (m_mutex)
        ReleaseMutex(m_mutex);
}

// Does no range check: the index must be below m_slotCapacity. Push and Pop pass indices that
// CheckRing has just checked.
BYTE* CSharedMemoryQueue::Slot(uint32_t index) const {
    return static_cast<BYTE*>(m_view) + sizeof(SHM_QUEUE_HEADER) + size_t(index) * kQueueSlotSize;
}

bool CSharedMemoryQueue::CheckRing() {
    SHM_QUEUE_HEADER* h = Header();
    bool sound = true;
    // The count comes first because the index checks and the later modulo rely on it. With a
    // capacity of 128, a stored count of 500 becomes 128 and both indices become 0.
    if (h->slotCount == 0 || h->slotCount > m_slotCapacity) {
        h->slotCount = m_slotCapacity;
        sound = false;
    }
    if (!sound || h->writeIndex >= h->slotCount || h->readIndex >= h->slotCount) {
        h->writeIndex = 0;
        h->readIndex = 0;
        sound = false;
    }
    return sound;
}

bool CSharedMemoryQueue::ResetHeader() {
    if (!Lock(kQueueLockTimeout))
        return false;
    SHM_QUEUE_HEADER* h = Header();
    // A count of 0 is out of range for CheckRing, so after a reset outside Create the next ring
    // operation sets it to m_slotCapacity.
    h->slotCount = 0;
    h->writeIndex = 0;
    h->readIndex = 0;
    *Slot(0) = 0;
    for (int i = 0; i < 3; ++i) {
        h->workPosition[i] = 0.0;
        h->originPosition[i] = 0.0;
    }
    // A zero first byte empties a field, because GetText reads only up to the first zero.
    for (char* text : {h->textT, h->state, h->textV, h->textD, h->textH, h->textL, h->textN, h->textA,
                       h->textG, h->textR})
        text[0] = 0;
    strcpy(h->state, m_created ? "READY" : "DETACHED");
    Unlock();
    return true;
}

int CSharedMemoryQueue::GetHeader(SHM_QUEUE_HEADER* header) {
    if (!header || !Lock(kQueueLockTimeout))
        return 0;
    // Copies the ring values as they stand, without CheckRing, so the caller must not rely on
    // their range.
    memcpy(header, m_view, sizeof(SHM_QUEUE_HEADER));
    Unlock();
    return 1;
}

// An empty message is accepted and uses a slot, yet it returns 0 just as a failure does.
int CSharedMemoryQueue::Push(const void* data, int length) {
    if (length < 0 || (!data && length > 0))
        return 0;
    if (!Lock(kQueueLockTimeout))
        return 0;
    CheckRing();
    SHM_QUEUE_HEADER* h = Header();
    const uint32_t n = h->slotCount, w = h->writeIndex;
    // One slot stays free so that full and empty differ: with n = 128, write index 127 and read
    // index 0, the ring is full. A ring of one slot therefore holds no message.
    if ((w + 1) % n == h->readIndex) {
        Unlock();
        return 0;
    }
    const uint32_t stored = length > int(kQueueMessageMax) ? kQueueMessageMax : uint32_t(length);
    BYTE* slot = Slot(w);
    memcpy(slot, &stored, sizeof stored);
    if (stored)
        memcpy(slot + sizeof stored, data, stored);
    // Advanced last, so a program that dies while copying leaves no half-written message in the
    // ring.
    h->writeIndex = (w + 1) % n;
    Unlock();
    return int(stored);
}

int CSharedMemoryQueue::Pop(void* buffer, int size) {
    if (size < 0 || (!buffer && size > 0))
        return 0;
    if (!Lock(kQueueLockTimeout))
        return 0;
    CheckRing();
    SHM_QUEUE_HEADER* h = Header();
    const uint32_t r = h->readIndex;
    if (h->writeIndex == r) {
        Unlock();
        return 0;
    }
    const BYTE* slot = Slot(r);
    uint32_t length;
    memcpy(&length, slot, sizeof length);
    // The length word comes from shared memory, so it is cut to the slot's data size and then to
    // the buffer: a length of 1000 with a buffer of 100 copies 100 bytes.
    uint32_t copied = length < kQueueMessageMax ? length : kQueueMessageMax;
    if (copied > uint32_t(size))
        copied = uint32_t(size);
    if (copied)
        memcpy(buffer, slot + sizeof length, copied);
    // Moves on whatever was copied, so Pop(nullptr, 0) drops the oldest message.
    h->readIndex = (r + 1) % h->slotCount;
    Unlock();
    return int(copied);
}

int CSharedMemoryQueue::GetFreeCount() {
    if (!Lock(kQueueLockTimeout))
        return 0;
    CheckRing();
    const SHM_QUEUE_HEADER* h = Header();
    const uint32_t n = h->slotCount, w = h->writeIndex, r = h->readIndex;
    // With n = 8, write 5 and read 2 this gives 8 + 2 - 5 - 1 = 4; with write 1 and read 6 it
    // gives 6 - 1 - 1 = 4. GetUsedCount gives 3 in both cases, and the two add up to n - 1.
    const int count = int(w >= r ? n + r - w - 1 : r - w - 1);
    Unlock();
    return count;
}

int CSharedMemoryQueue::GetUsedCount() {
    if (!Lock(kQueueLockTimeout))
        return 0;
    CheckRing();
    const SHM_QUEUE_HEADER* h = Header();
    const uint32_t n = h->slotCount, w = h->writeIndex, r = h->readIndex;
    const int count = int(w >= r ? w - r : n + w - r);
    Unlock();
    return count;
}

int CSharedMemoryQueue::SetWorkPosition(double x, double y, double z) {
    if (!Lock(kQueueLockTimeout))
        return 0;
    // All three coordinates are written under one lock, so a reader that also locks sees no
    // mixture of two positions.
    const double p[3] = {x, y, z};
    memcpy(Header()->workPosition, p, sizeof p);
    Unlock();
    return 1;
}

int CSharedMemoryQueue::SetOriginPosition(double x, double y, double z) {
    if (!Lock(kQueueLockTimeout))
        return 0;
    const double p[3] = {x, y, z};
    memcpy(Header()->originPosition, p, sizeof p);
    Unlock();
    return 1;
}

// Prepares the text before locking to keep the lock short. A null text empties the field.
int CSharedMemoryQueue::SetText(size_t offset, size_t size, LPCTSTR text, bool upper) {
    CString value(text ? text : "");
    value.Trim();
    if (upper)
        value.MakeUpper();
    if (!Lock(kQueueLockTimeout))
        return 0;
    char* field = static_cast<char*>(m_view) + offset;
    size_t length = size_t(value.GetLength());
    if (length > size - 1)
        length = size - 1;
    memcpy(field, static_cast<LPCTSTR>(value), length);
    // Writes the terminator and wipes the rest of a longer earlier text; a 16-byte field keeps at
    // most 15 characters.
    memset(field + length, 0, size - length);
    Unlock();
    return 1;
}

// Offset and size come from the struct, so a setter follows its field's length. ## drops the comma
// when no extra argument is given, and upper then stays false.
#define QUEUE_TEXT_SETTER(Name, field, ...)                                                                 \
    int CSharedMemoryQueue::Name(LPCTSTR text) {                                                           \
        return SetText(offsetof(SHM_QUEUE_HEADER, field), sizeof(SHM_QUEUE_HEADER::field), text, ##__VA_ARGS__); \
    }
QUEUE_TEXT_SETTER(SetState, state)
QUEUE_TEXT_SETTER(SetTextT, textT)
QUEUE_TEXT_SETTER(SetTextS, textS)
QUEUE_TEXT_SETTER(SetTextV, textV)
QUEUE_TEXT_SETTER(SetTextC, textC)
QUEUE_TEXT_SETTER(SetTextD, textD)
QUEUE_TEXT_SETTER(SetTextH, textH)
QUEUE_TEXT_SETTER(SetTextL, textL, true)
QUEUE_TEXT_SETTER(SetTextN, textN)
QUEUE_TEXT_SETTER(SetTextA, textA)
QUEUE_TEXT_SETTER(SetTextG, textG)
QUEUE_TEXT_SETTER(SetTextX, textX)
QUEUE_TEXT_SETTER(SetTextR, textR)
QUEUE_TEXT_SETTER(SetErrorText, errorText)
#undef QUEUE_TEXT_SETTER

CString CSharedMemoryQueue::GetText(size_t offset, size_t size, const char* whenLockFails) {
    if (!Lock(kQueueLockTimeout))
        return whenLockFails;
    // The other program may have left the field unterminated.
    const char* field = static_cast<const char*>(m_view) + offset;
    // Copies the text while the lock is held; a field with no zero byte yields its full size and
    // no more.
    CString value(field, int(strnlen(field, size)));
    Unlock();
    return value;
}

CString CSharedMemoryQueue::GetState() {
    return GetText(offsetof(SHM_QUEUE_HEADER, state), kQueueTextSize, "");
}

CString CSharedMemoryQueue::GetStatusText() {
    return GetText(offsetof(SHM_QUEUE_HEADER, textS), kQueueTextSize, "OFFLINE");
}

CString CSharedMemoryQueue::GetErrorText() {
    return GetText(offsetof(SHM_QUEUE_HEADER, errorText), kQueueErrorTextSize, "");
}

bool CSharedMemoryQueue::TakeRequestText() {
    if (!Lock(kQueueLockTimeout))
        return false;
    // Tested and cleared under one lock, so a request written in between cannot be wiped unseen.
    char* field = Header()->textR;
    const bool had = field[0] != 0;
    if (had)
        memset(field, 0, kQueueTextSize);
    Unlock();
    return had;
}

int CSharedMemoryQueue::SetElapsedSeconds(int32_t seconds) {
    if (!Lock(kQueueLockTimeout))
        return 0;
    Header()->elapsedSeconds = seconds;
    Unlock();
    return 1;
}

// A 0 can also mean that the lock failed.
int32_t CSharedMemoryQueue::GetElapsedSeconds() {
    if (!Lock(kQueueLockTimeout))
        return 0;
    const int32_t value = Header()->elapsedSeconds;
    Unlock();
    return value;
}

int CSharedMemoryQueue::SetAuxValue(double value) {
    if (!Lock(kQueueLockTimeout))
        return 0;
    Header()->auxValue = value;
    Unlock();
    return 1;
}

double CSharedMemoryQueue::GetAuxValue() {
    if (!Lock(kQueueLockTimeout))
        return 0.0;
    const double value = Header()->auxValue;
    Unlock();
    return value;
}

int CSharedMemoryQueue::SetAuxValue2(double value) {
    if (!Lock(kQueueLockTimeout))
        return 0;
    Header()->auxValue2 = value;
    Unlock();
    return 1;
}

// Both values change under one lock, so GetAuxPair reads a matching pair.
int CSharedMemoryQueue::SetAuxPair(int32_t first, int32_t second) {
    if (!Lock(kQueueLockTimeout))
        return 0;
    Header()->auxPairFirst = first;
    Header()->auxPairSecond = second;
    Unlock();
    return 1;
}

int32_t CSharedMemoryQueue::GetAuxPair(int32_t& first, int32_t& second) {
    // Cleared first so that the outputs are defined when the lock fails. The difference may wrap:
    // -2147483648 and 1 give 2147483647.
    first = second = 0;
    if (!Lock(kQueueLockTimeout))
        return 0;
    first = Header()->auxPairFirst;
    second = Header()->auxPairSecond;
    Unlock();
    // Wrapping subtraction: the values come from the other program.
    return int32_t(uint32_t(first) - uint32_t(second));
}
