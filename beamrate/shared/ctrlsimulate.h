// Replaying a finished controller data file to estimate its running time.
//
// The controller steps every move through the pulse-period table: it runs the move's start count at its
// start index, steps up one index at a time (each entry's repeat count) to the target index, runs the
// target count there, then steps down until the major count is used up. The time of each step is its
// pulses x the entry's period (microseconds in the file), where a speed cap index limits the speed.
//
// The frame is checked at the border (kind, length, tables); every index that a record carries is then
// kept within the tables, so a hostile record can neither read outside them nor loop without end.
#pragma once

#include "winport.h"

#include "ctrldatafile.h"
#include "ctrlframe.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace motioncore {

// One table as the file stores it: the non-zero 16-bit entries in file order, periods in microseconds.
struct SimTable {
    std::vector<uint32_t> periods;
    std::vector<uint32_t> counts;
    // Entries that both arrays hold: the indexes a move may use.
    int Size() const { return (int)std::min(periods.size(), counts.size()); }
};

enum class SimKind { Laser, Machine };

struct SimFrame {
    CtrlHeader header;
    bool net = false;
    int frameBytes = 0; // bytes before the first record
    SimTable table1, table2;
    int cap1 = 0, cap2 = 0; // words 80 and 81 as signed values; kept within a table where used
};

// Reads the header and the tables from the start of the file. False when the file is shorter than its
// frame, of a kind the simulator does not run (laser: USB 357 or network 768 and above; machine: 101 or
// network 768 and above), or has an empty table.
bool ReadSimFrame(CFile& file, SimKind kind, SimFrame& frame);

// Adds the time of one move record, in microseconds, on table t with the caps of jumps (first) and of
// laser-on moves (second).
void AddMoveTime(const SimTable& t, int capFirst, int capSecond, const uint8_t* record, uint64_t& micros);

// A cap index kept within the table's entries.
int CapIndex(const SimTable& t, int cap);

// The period (microseconds) that image lines take after a move with this speed index: the table's entry,
// or 1 for an index outside the table.
uint32_t ImagePeriod(const SimTable& t, int16_t speedIndex);

// Whole seconds of a job, a sub-second job rounded up to 1 (0 stays 0), saturated at `limit`.
uint64_t JobSeconds(uint64_t micros, uint64_t limit);

// Records read in blocks from the current position; a trailing partial record ends the reading.
class RecordReader {
public:
    explicit RecordReader(CFile& file) : m_file(file) {}
    // The next 16-byte record, or null at the end of the file.
    const uint8_t* Next();
    // Puts the file position back behind the last record that Next returned.
    void Settle();

private:
    CFile& m_file;
    std::vector<uint8_t> m_buf;
    size_t m_pos = 0, m_len = 0;
};

// Percent of records done, for progress messages: (done x 100) / total, never above 100; a total of 0
// counts as 1.
class SimProgress {
public:
    explicit SimProgress(uint64_t total) : m_total(total ? total : 1) {}
    // The new percent after one more record, or -1 when it did not change.
    int Step();
    // 100 when it was not yet reached, else -1.
    int Finish();

private:
    uint64_t m_total, m_done = 0;
    int m_last = 0;
};

inline uint16_t RecWord(const uint8_t* r, int w) {
    return (uint16_t)(r[2 * w] | r[2 * w + 1] << 8);
}

} // namespace motioncore
