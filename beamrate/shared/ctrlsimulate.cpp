/*
 * Works out how long a controller data file takes to run, by replaying its records against the
 * speed tables stored in it. The frame is read first, which leaves the file at the first record;
 * records then come through a block buffer, and each move adds its microseconds to a running total
 * that is turned into seconds at the end. Table indexes taken from the file are clamped or
 * range-checked before they are used.
 */
#include "ctrlsimulate.h"

#include <algorithm>
#include <cstring>

namespace motioncore {

namespace {

constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr size_t kReadBlock = 4096 * CTRL_RECORD_SIZE;

// Drops every zero entry, so the unused tail of a fixed-size table does not count towards its
// size.
void AppendNonZero(const uint8_t* block, int entries, std::vector<uint32_t>& out) {
    out.clear();
    for (int i = 0; i < entries; ++i) {
        const uint16_t v = RecWord(block, i);
        if (v)
            out.push_back(v);
    }
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

bool ReadSimFrame(CFile& file, SimKind kind, SimFrame& frame) {
    file.SeekToBegin();
    if (file.Read(frame.header.bytes, CTRL_HEADER_SIZE) != (UINT)CTRL_HEADER_SIZE)
        return false;
    const uint16_t fileKind = frame.header.Word(CTRL_W_KIND);
    // A network file is accepted for either kind of simulation; other files must match the kind
    // asked for.
    frame.net = fileKind >= CTRL_FILE_NET;
    const uint16_t ownKind = kind == SimKind::Laser ? CTRL_FILE_USB : CTRL_FILE_MACHINE;
    if (!frame.net && fileKind != ownKind)
        return false;
    const int tables = kind == SimKind::Laser ? 4 : 2;
    const int entries = frame.net ? CTRL_NET_TABLE_ENTRIES : CTRL_USB_TABLE_ENTRIES;
    // Network files keep another header-sized block between the header and the tables, which is
    // read and skipped.
    const int reserved = frame.net ? CTRL_HEADER_SIZE : 0;
    std::vector<uint8_t> block((size_t)(reserved + tables * entries * 2));
    if (file.Read(block.data(), (UINT)block.size()) != (UINT)block.size())
        return false;
    frame.frameBytes = CTRL_HEADER_SIZE + (int)block.size();
    const uint8_t* t = block.data() + reserved;
    const int bytes = entries * 2;
    AppendNonZero(t, entries, frame.table1.periods);
    AppendNonZero(t + bytes, entries, frame.table1.counts);
    if (tables == 4) {
        AppendNonZero(t + 2 * bytes, entries, frame.table2.periods);
        AppendNonZero(t + 3 * bytes, entries, frame.table2.counts);
        if (frame.table2.Size() == 0)
            return false;
    }
    if (frame.table1.Size() == 0)
        return false;
    // Read as signed, so a stored 0xFFFF is -1 and is later clamped to index 0 instead of to the
    // fastest entry.
    frame.cap1 = (int16_t)frame.header.Word(CTRL_W_JUMP_INDEX);
    frame.cap2 = (int16_t)frame.header.Word(CTRL_W_WORK_INDEX);
    return true;
}

// Ramps up from the start index to the target index, then steps back down until the major axis has
// no pulses left. With periods 100, 50, 25, counts 10, 20, 30, 25 pulses, indexes 0 to 2, start
// count 10 and no lower cap, the turns add 10 x 100 and 15 x 50, which is 1750.
void AddMoveTime(const SimTable& t, int capFirst, int capSecond, const uint8_t* rec, uint64_t& micros) {
    const int last = t.Size() - 1;
    const uint8_t axisByte = rec[7];
    const int major = axisByte & 0x0F;
    uint32_t left = major == 0 ? RecWord(rec, 0) : major == 1 ? RecWord(rec, 1) : RecWord(rec, 2);
    const int cap = Clamp((axisByte & 0x80) ? capSecond : capFirst, 0, last);
    // Indexes are signed in the record; counts are the controller's unsigned pulse counts.
    int r = Clamp((int16_t)RecWord(rec, 4), 0, last);
    const int h = Clamp((int16_t)RecWord(rec, 6), 0, last);
    const uint32_t targetCount = RecWord(rec, 7);
    uint32_t c = RecWord(rec, 5);
    bool accelerating = r < h;
    // Every turn uses up c pulses; only the start and target counts can be 0 (table counts are not),
    // so the loop ends within left + 2 turns.
    for (;;) {
        // The cap limits the period alone; r and the pulse counts go on as if there were none.
        const uint32_t period = cap < r ? t.periods[cap] : t.periods[r];
        micros += (uint64_t)std::min(c, left) * period;
        uint32_t next;
        if (accelerating) {
            r = std::min(r + 1, last);
            if (r >= h) {
                // The target index runs for the record's own count, not the table's, and every
                // later turn steps down.
                next = targetCount;
                accelerating = false;
            } else {
                next = t.counts[r];
            }
        } else {
            r = std::max(r - 1, 0);
            next = t.counts[r];
        }
        if (c >= left)
            return;
        left -= c;
        c = next;
    }
}

int CapIndex(const SimTable& t, int cap) {
    return Clamp(cap, 0, t.Size() - 1);
}

// An index outside the table gives a period of 1 and is not clamped to the nearest entry.
uint32_t ImagePeriod(const SimTable& t, int16_t speedIndex) {
    return speedIndex >= 0 && speedIndex < (int)t.periods.size() ? t.periods[speedIndex] : 1;
}

// Whole seconds, rounded down, but a job with any time at all shows at least 1: 400 000 gives 1
// and 1 999 999 also gives 1.
uint64_t JobSeconds(uint64_t micros, uint64_t limit) {
    uint64_t s = micros / kMicrosPerSecond;
    if (s == 0 && micros > 0)
        s = 1;
    return std::min(s, limit);
}

// The pointer returned is good only until the next call, which may move the buffer's contents. A
// record split between two blocks is joined by moving its first part to the front before reading
// on; a partial record at the end of the file gives null.
const uint8_t* RecordReader::Next() {
    if (m_len - m_pos < (size_t)CTRL_RECORD_SIZE) {
        if (m_buf.empty())
            m_buf.resize(kReadBlock);
        const size_t rest = m_len - m_pos;
        std::memmove(m_buf.data(), m_buf.data() + m_pos, rest);
        m_len = rest + m_file.Read(m_buf.data() + rest, (UINT)(m_buf.size() - rest));
        m_pos = 0;
        if (m_len < (size_t)CTRL_RECORD_SIZE)
            return nullptr;
    }
    const uint8_t* r = m_buf.data() + m_pos;
    m_pos += CTRL_RECORD_SIZE;
    return r;
}

// Moves the file back over bytes buffered but not handed out, so that direct reads continue right
// after the last record returned.
void RecordReader::Settle() {
    if (m_len > m_pos)
        m_file.Seek(-(LONGLONG)(m_len - m_pos), CFile::current);
    m_len = m_pos = 0;
}

// Returns the percentage only when it changes, else -1: of 300 steps, the third returns 1 and the
// next two -1. m_total must not be 0.
int SimProgress::Step() {
    ++m_done;
    const int percent = (int)std::min<uint64_t>(m_done * 100 / m_total, 100);
    if (percent == m_last)
        return -1;
    m_last = percent;
    return percent;
}

int SimProgress::Finish() {
    if (m_last == 100)
        return -1;
    m_last = 100;
    return 100;
}

} // namespace motioncore
