// Transfer-rate meter: counts the bytes a connector sends or receives and reports their rate.
//
// Bytes are counted in windows of at least kRateWindowMs. A window opens with the first addition and
// closes inside the first addition at least kRateWindowMs later; its rate is its bytes x 1000 / its length
// in ms. The last kRateHistory windows are kept, oldest first, and the average is the mean of their rates
// counted from the first window above kRateBusyThreshold to the newest: the idle windows before the first
// traffic do not count, an idle window after it does. Nothing closes a window but an addition, so a meter
// that receives nothing keeps its last average, and the first addition after a pause closes one long window
// with a low rate.
#pragma once

#include "winport.h"

inline constexpr int kRateHistory = 15;
inline constexpr DWORD kRateWindowMs = 1000;
// Rates at or below this (bytes per second) count as idle when looking for the first busy window.
inline constexpr double kRateBusyThreshold = 0.000001;

struct RATE_METER {
    CRITICAL_SECTION lock;
    DWORD additions;                  // number of RateMeterAdd calls
    DWORD total;                      // bytes added, wrapping
    DWORD additionsMark;              // additions at the previous RateMeterTakeCountDelta
    DWORD totalMark;                  // total at the previous RateMeterTakeTotalDelta
    DWORD windowStart;                // tick count at which the open window began; 0 = none open
    DWORD windowBytes;                // bytes of the open window
    DWORD byteHistory[kRateHistory];  // bytes of the last closed windows, oldest first
    double rateHistory[kRateHistory]; // bytes per second of the same windows, oldest first
    double average;                   // bytes per second
};

// RateMeterReset, then creates the lock.
void RateMeterInit(RATE_METER* meter);
// Every counter, mark, window field, both histories and the average to 0; takes no lock, so it is called
// only while no other thread uses the meter.
void RateMeterReset(RATE_METER* meter);
// Deletes the lock.
void RateMeterFree(RATE_METER* meter);
void RateMeterAdd(RATE_METER* meter, DWORD bytes);
double RateMeterGetAverage(RATE_METER* meter);
DWORD RateMeterGetTotal(RATE_METER* meter);
DWORD RateMeterGetCount(RATE_METER* meter);
// Change since the previous call of the same operation (or since the reset); the current value becomes
// the new mark.
DWORD RateMeterTakeTotalDelta(RATE_METER* meter);
DWORD RateMeterTakeCountDelta(RATE_METER* meter);

// The value with two decimals and a unit letter: "%.2fG", "%.2fM", "%.2fK" from 1e9, 1e6 and 1000 up,
// else "%.2f". Callers append the unit: "%sB/s".
CString FormatByteRate(double value);
