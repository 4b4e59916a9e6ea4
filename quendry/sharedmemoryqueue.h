// One panel queue: a named page-file mapping shared with the panel program, holding a fixed header of
// state fields followed by a ring of fixed-size message slots, guarded by the named mutex "<name>-Mutex".
// The station keeps two per job, "PanelTx_<job>" (commands from the panel) and "PanelRx_<job>" (replies and
// the station's state); the layout is binding for both programs byte for byte.
//
// Ring: slot i lies at 1320 + 256 * i and holds a 32-bit length and at most 252 bytes of data. Unread
// messages lie from the read index up to (not including) the write index, modulo the slot count n; the
// ring is full when (write + 1) mod n equals read, so at most n - 1 messages wait.
//
// Trust: the other program writes the same memory, so the slot count and both indices are checked every
// time the ring is used. Each side maps only as many slots as the mapping holds (its slot capacity), the
// slot count stored in the header never exceeds that, and a header with a count or an index out of range
// is repaired under the lock (the ring emptied) rather than followed past the mapping.
//
// Lock: every operation takes the mutex for at most kQueueLockTimeout ms and releases it before it
// returns. A mutex left by a program that died holding it is taken over: the header is checked as above
// and the operation goes on, so neither program stays locked out.
#pragma once

#include "winport.h"

#include <cstddef>
#include <cstdint>

inline constexpr DWORD kQueueLockTimeout = 5000; // ms
inline constexpr UINT kPanelQueueSlots = 128;     // slots of each of the station's queues
inline constexpr UINT kQueueSlotSize = 256;       // bytes per slot
inline constexpr UINT kQueueMessageMax = 252;     // data bytes per message (slot less its length word)
inline constexpr int kQueueTextSize = 16;         // bytes of each short text field, terminator included
inline constexpr int kQueueErrorTextSize = 1024;  // bytes of the error text, terminator included

#pragma pack(push, 1)
struct SHM_QUEUE_HEADER {
    double workPosition[3];              // X, Y, Z, offset 0
    double originPosition[3];            // X, Y, Z, offset 24
    char textT[kQueueTextSize];          // offset 48
    char textS[kQueueTextSize];          // status, offset 64
    char state[kQueueTextSize];          // state word, offset 80
    char textV[kQueueTextSize];          // offset 96
    char textC[kQueueTextSize];          // offset 112
    char textD[kQueueTextSize];          // offset 128
    char textH[kQueueTextSize];          // offset 144
    char textL[kQueueTextSize];          // offset 160
    char textN[kQueueTextSize];          // offset 176
    char textA[kQueueTextSize];          // offset 192
    char textG[kQueueTextSize];          // progress, offset 208
    char textX[kQueueTextSize];          // spare, offset 224
    char textR[kQueueTextSize];          // request, offset 240
    char errorText[kQueueErrorTextSize]; // offset 256
    int32_t elapsedSeconds;              // s, offset 1280
    double auxValue;                     // offset 1284
    double auxValue2;                    // offset 1292
    int32_t auxPairFirst;                // offset 1300
    int32_t auxPairSecond;               // offset 1304
    uint32_t slotCount;                  // n, offset 1308
    uint32_t writeIndex;                 // 0 to n-1, offset 1312
    uint32_t readIndex;                  // 0 to n-1, offset 1316
};
#pragma pack(pop)
static_assert(sizeof(SHM_QUEUE_HEADER) == 1320);
static_assert(offsetof(SHM_QUEUE_HEADER, originPosition) == 24);
static_assert(offsetof(SHM_QUEUE_HEADER, textT) == 48);
static_assert(offsetof(SHM_QUEUE_HEADER, textS) == 64);
static_assert(offsetof(SHM_QUEUE_HEADER, state) == 80);
static_assert(offsetof(SHM_QUEUE_HEADER, textG) == 208);
static_assert(offsetof(SHM_QUEUE_HEADER, textX) == 224);
static_assert(offsetof(SHM_QUEUE_HEADER, textR) == 240);
static_assert(offsetof(SHM_QUEUE_HEADER, errorText) == 256);
static_assert(offsetof(SHM_QUEUE_HEADER, elapsedSeconds) == 1280);
static_assert(offsetof(SHM_QUEUE_HEADER, auxValue) == 1284);
static_assert(offsetof(SHM_QUEUE_HEADER, auxValue2) == 1292);
static_assert(offsetof(SHM_QUEUE_HEADER, auxPairFirst) == 1300);
static_assert(offsetof(SHM_QUEUE_HEADER, auxPairSecond) == 1304);
static_assert(offsetof(SHM_QUEUE_HEADER, slotCount) == 1308);
static_assert(offsetof(SHM_QUEUE_HEADER, writeIndex) == 1312);
static_assert(offsetof(SHM_QUEUE_HEADER, readIndex) == 1316);
static_assert(kQueueMessageMax + sizeof(uint32_t) == kQueueSlotSize);

class CSharedMemoryQueue {
public:
    CSharedMemoryQueue();
    virtual ~CSharedMemoryQueue();
    CSharedMemoryQueue(const CSharedMemoryQueue&) = delete;
    CSharedMemoryQueue& operator=(const CSharedMemoryQueue&) = delete;

    // Creates the queue, or opens it when the other program made it first, and stores this side's slot
    // count in the header (cut to what the mapping holds). 1 open, 0 failed.
    int Create(LPCTSTR name, UINT slots);
    void Close();

    // True when the queue is open and the mutex was taken within timeoutMs (also when it was taken over
    // from a program that died holding it, after the header has been checked).
    bool Lock(DWORD timeoutMs);
    void Unlock();

    // Empties the ring and the position and text fields (n to 0 until Create stores it again) and writes
    // "READY" when this side created the mapping, "DETACHED" otherwise. False when the lock fails.
    bool ResetHeader();
    // Copies the header; 0 when the lock fails (header left unchanged).
    int GetHeader(SHM_QUEUE_HEADER* header);

    // Stores one message of at most 252 bytes (a longer one is cut); the length stored, or 0 when the
    // ring is full, the lock fails or the arguments are unusable.
    int Push(const void* data, int length);
    // Takes the oldest message into buffer (at most size bytes; the rest of a longer message is lost);
    // the bytes copied, or 0 when the ring is empty or the lock fails.
    int Pop(void* buffer, int size);
    int GetFreeCount();
    int GetUsedCount();

    // Setters return 1 when written, 0 when the lock failed and nothing was written.
    int SetWorkPosition(double x, double y, double z);
    int SetOriginPosition(double x, double y, double z);
    // Texts are trimmed of blanks at both ends and cut to their field less one byte.
    int SetState(LPCTSTR text);
    int SetTextT(LPCTSTR text);
    int SetTextS(LPCTSTR text);
    int SetTextV(LPCTSTR text);
    int SetTextC(LPCTSTR text);
    int SetTextD(LPCTSTR text);
    int SetTextH(LPCTSTR text);
    int SetTextL(LPCTSTR text); // also upper-cased
    int SetTextN(LPCTSTR text);
    int SetTextA(LPCTSTR text);
    int SetTextG(LPCTSTR text);
    int SetTextX(LPCTSTR text);
    int SetTextR(LPCTSTR text);
    int SetErrorText(LPCTSTR text);

    CString GetState();      // empty when the lock fails
    CString GetStatusText(); // "OFFLINE" when the lock fails
    CString GetErrorText();  // empty when the lock fails
    // True when field R held a text, which is emptied; false otherwise and when the lock fails.
    bool TakeRequestText();

    int SetElapsedSeconds(int32_t seconds);
    int32_t GetElapsedSeconds();
    int SetAuxValue(double value);
    double GetAuxValue();
    int SetAuxValue2(double value);
    int SetAuxPair(int32_t first, int32_t second);
    // Reads both values; returns first - second (0 with both outputs 0 when the lock fails).
    int32_t GetAuxPair(int32_t& first, int32_t& second);

    bool IsOpen() const { return m_view != nullptr; }
    bool IsCreator() const { return m_created != 0; }
    UINT GetSlotCapacity() const { return m_slotCapacity; }

private:
    SHM_QUEUE_HEADER* Header() const { return static_cast<SHM_QUEUE_HEADER*>(m_view); }
    BYTE* Slot(uint32_t index) const;
    // Under the lock: puts the slot count and the indices back in range; false when it had to.
    bool CheckRing();
    int SetText(size_t offset, size_t size, LPCTSTR text, bool upper = false);
    CString GetText(size_t offset, size_t size, const char* whenLockFails);

    int m_created = 0;
    HANDLE m_mutex = nullptr;
    HANDLE m_mapping = nullptr;
    void* m_view = nullptr;
    UINT m_slotCapacity = 0; // slots this side has mapped
};
