/*
 * Keeps a running byte count and a smoothed transfer rate in a RATE_METER the caller owns.
 * Additions fill an open window; the one that finds it old enough closes it, shifts both histories
 * and recomputes the average, so readers only fetch a stored value. Once the meter is initialised,
 * additions and reads run under its own lock, while init, reset and free rely on the caller to
 * keep other threads out.
 */
#include "netcncdriver/ratemeter.h"

#include "common/ticksince.h"

#include <cstring>

namespace {

class MeterLock {
public:
    explicit MeterLock(RATE_METER* meter) : m_lock(&meter->lock) { EnterCriticalSection(m_lock); }
    ~MeterLock() { LeaveCriticalSection(m_lock); }
    MeterLock(const MeterLock&) = delete;
    MeterLock& operator=(const MeterLock&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

// Needs the meter's lock held and elapsed above 0, since it divides by it.
void CloseWindow(RATE_METER* meter, DWORD elapsed) {
    const double rate = double(meter->windowBytes) * 1000.0 / double(elapsed);
    std::memmove(meter->byteHistory, meter->byteHistory + 1, sizeof(DWORD) * (kRateHistory - 1));
    std::memmove(meter->rateHistory, meter->rateHistory + 1, sizeof(double) * (kRateHistory - 1));
    meter->byteHistory[kRateHistory - 1] = meter->windowBytes;
    meter->rateHistory[kRateHistory - 1] = rate;
    meter->windowBytes = 0;
    meter->windowStart = StoredTick();

    double sum = 0;
    int first = kRateHistory;
    for (int i = 0; i < kRateHistory; ++i) {
        sum += meter->rateHistory[i];
        if (first == kRateHistory && meter->rateHistory[i] > kRateBusyThreshold)
            first = i;
    }
    // With rates 0 (twelve times), 1000, 0, 2000, first is 12 and the average 3000 / 3 = 1000. If
    // no window is busy, the previous average stays.
    const int counted = kRateHistory - first;
    if (counted > 0)
        meter->average = sum / counted;
}

} // namespace

void RateMeterInit(RATE_METER* meter) {
    RateMeterReset(meter);
    InitializeCriticalSection(&meter->lock);
}

void RateMeterReset(RATE_METER* meter) {
    meter->additions = 0;
    meter->total = 0;
    meter->additionsMark = 0;
    meter->totalMark = 0;
    meter->windowStart = 0;
    meter->windowBytes = 0;
    std::memset(meter->byteHistory, 0, sizeof meter->byteHistory);
    for (double& rate : meter->rateHistory)
        rate = 0;
    meter->average = 0;
}

void RateMeterFree(RATE_METER* meter) {
    DeleteCriticalSection(&meter->lock);
}

void RateMeterAdd(RATE_METER* meter, DWORD bytes) {
    MeterLock hold(meter);
    meter->total += bytes;
    meter->additions += 1;
    meter->windowBytes += bytes;
    if (meter->windowStart == 0)
        meter->windowStart = StoredTick();
    // The bytes are already counted, so the closing addition belongs to the window it closes: 500
    // bytes, then 1500 after 2000 ms, give 1000 bytes per second.
    const DWORD elapsed = TicksSince(meter->windowStart);
    if (elapsed < kRateWindowMs)
        return;
    CloseWindow(meter, elapsed);
}

double RateMeterGetAverage(RATE_METER* meter) {
    MeterLock hold(meter);
    return meter->average;
}

DWORD RateMeterGetTotal(RATE_METER* meter) {
    MeterLock hold(meter);
    return meter->total;
}

DWORD RateMeterGetCount(RATE_METER* meter) {
    MeterLock hold(meter);
    return meter->additions;
}

DWORD RateMeterTakeTotalDelta(RATE_METER* meter) {
    MeterLock hold(meter);
    // Unsigned subtraction survives one wrap: mark 0xFFFFFFF0 and total 0x10 give 32.
    const DWORD delta = meter->total - meter->totalMark;
    meter->totalMark = meter->total;
    return delta;
}

DWORD RateMeterTakeCountDelta(RATE_METER* meter) {
    MeterLock hold(meter);
    const DWORD delta = meter->additions - meter->additionsMark;
    meter->additionsMark = meter->additions;
    return delta;
}

CString FormatByteRate(double value) {
    CString text;
    // The unit is chosen before rounding, so 999.999 gives "1000.00" without a letter.
    if (value >= 1e9)
        text.Format("%.2fG", value / 1e9);
    else if (value >= 1e6)
        text.Format("%.2fM", value / 1e6);
    else if (value >= 1000)
        text.Format("%.2fK", value / 1000);
    else
        text.Format("%.2f", value);
    return text;
}
