// Pulse-period tables: the acceleration ramps that controllers step through.
//
// A table is a list of entries (period, repeat count): the controller makes `count` pulses at `period`
// clock ticks per pulse, entry after entry. Entries run from the longest period (start speed) to the
// shortest (top speed). The builders here fill plain vectors; the exported functions of each library
// copy them into the caller's arrays.
//
// Every builder first checks its record (validation at the border) and then computes without further
// checks. A repeat count never exceeds 65535: a longer run at one period is stored as several entries of
// that period, which the controller runs exactly as one. Every loop is bounded by kMaxTablePulses, more
// pulses than a full 2048-entry table can hold; a ramp that needs more fails.
#pragma once

#include "devicepara.h"
#include "netdevicepara.h"
#include "pulseconv.h"

#include <cstdint>
#include <vector>

namespace motioncore {

struct PulseTable {
    std::vector<uint32_t> periods; // clock ticks per pulse
    std::vector<uint16_t> counts;  // pulses at the period of the same index
    int Size() const { return (int)periods.size(); }
    // Keeps the first (slowest) `entries` entries: the part of the table that a file's block holds.
    void CutTo(int entries) {
        if (entries >= 0 && Size() > entries) {
            periods.resize((size_t)entries);
            counts.resize((size_t)entries);
        }
    }
};

constexpr uint64_t kMaxTablePulses = 2048ull * 65535ull;
constexpr uint16_t kMaxRepeat = 0xFFFF;
// The laser builder keeps at most this many entries: a longer table is cut to kLaserTableCut.
constexpr int kLaserTableLimit = 2048;
constexpr int kLaserTableCut = 2047;

// The two 16 MHz ramp builders. The laser builder defaults a slow-down speed of 0 to half the level-0
// speed (written back into the record), may stop at a pulse rate below kEps, ends with the record's
// final acceleration and keeps at most kLaserTableLimit entries. The machine-tool builder changes nothing
// in the record, stops only at the start pulse rate, ends with the level-0 acceleration and is not cut.
enum class RampKind { Laser, Machine };

// The highest acceleration level in use, or -1 when none is (the jump and work speeds at offsets 80 and
// 88 then serve as the level's speed and acceleration).
int ActiveLevel(const tagSPEEDPARA& sp);

// True when the record, clock and distance per pulse can build a ramp: positive clock, distance per pulse
// and start pulse rate; every level from 0 to the active one with a positive speed and an acceleration of
// at least one pulse per second squared; no two neighbouring levels of the ramp with the same speed; a top
// speed of at least one pulse per second; a positive final acceleration where the ramp reaches the slow-down
// speed above the start rate.
bool CheckRampInput(const tagSPEEDPARA& sp, RampKind kind, int clock, double dpp);

// Builds the ramp into `out` (emptied first). False, with `out` empty and the record unchanged, when the
// input fails CheckRampInput or the ramp runs past kMaxTablePulses.
bool BuildRampTable(PulseTable& out, tagSPEEDPARA& sp, RampKind kind, int clock, double dpp);

// The network builder (periods in microseconds, from the start speed upwards in three phases).
// False, with `out` empty, for a top, start speed or acceleration below 1, a ramp share outside 1 to 100,
// a first phase that ends at 0 mm/s, a distance per pulse that is not positive or makes periods beyond
// 32 bits, or a ramp past kMaxTablePulses.
bool BuildNetTable(PulseTable& out, const tagNETSPEEDPARA& sp, double dpp);

// The 3D engraving builder of the machine-tool library (microseconds; the ramp share limited to 1..100).
// False, with `out` empty, for a top, start speed or acceleration below 1, a top speed below the start
// speed, a distance per pulse that is not positive or makes periods beyond 32 bits, or a ramp past
// kMaxTablePulses.
bool Build3DTable(PulseTable& out, const tagNETSPEEDPARA& sp, double dpp);

// Limits the repeat counts of a sweep table by five sweep levels (speed mm/s, distance mm): the pulses
// spent below each level's speed are held within its distance. USB levels come from the sweep speed
// record (offsets 268 and 288), network levels from rows 0 and 1 of the sweep acceleration table. A level's
// speed becomes a pulse rate on the distance per pulse; its distance becomes whole pulses on the axis' own
// pulses and travel (MMToWholePulses), so that 3 mm at 1000 pulses on 12 mm are the 250 pulses they are.
void LimitUsbSweep(PulseTable& t, const tagSPEEDPARA& sweep, int clock, double dpp, const PulseRatio& perMM);
void LimitNetSweep(PulseTable& t, const tagNETSWEEPACCPARA& sweep, double dpp, const PulseRatio& perMM);

// Index of the entry whose period is nearest to `wanted` in a table of descending periods; 0 for a
// wanted period longer than entry 0, for a table of one entry and for an empty table; a tie gives the
// slower entry.
int NearestEntry(const uint32_t* periods, int count, uint32_t wanted);

} // namespace motioncore
