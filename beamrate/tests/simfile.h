// Controller data files put together record by record for the simulation tests: a header with the kind
// and the two cap words, table blocks with the given entries, then 16-byte records.
#pragma once

#include "ctrldatafile.h"
#include "memfile.h"

#include <array>
#include <utility>
#include <vector>

typedef std::array<uint16_t, 8> SimRecord;

struct SimFileSpec {
    uint16_t kind = CTRL_FILE_USB;
    int16_t cap80 = 0, cap81 = 0;
    std::vector<uint16_t> periods1, counts1, periods2, counts2;
    std::vector<SimRecord> records;

    int Tables() const {
        return kind == CTRL_FILE_MACHINE ? 2 : (kind >= CTRL_FILE_NET && periods2.empty() ? 2 : 4);
    }

    std::vector<uint8_t> Bytes() const {
        const bool net = kind >= CTRL_FILE_NET;
        const size_t entries = net ? CTRL_NET_TABLE_ENTRIES : CTRL_USB_TABLE_ENTRIES;
        std::vector<uint8_t> data;
        data.assign(CTRL_HEADER_SIZE + (net ? CTRL_HEADER_SIZE : 0) + Tables() * entries * 2, 0);
        auto put = [&](size_t offset, uint16_t v) {
            data[offset] = (uint8_t)v;
            data[offset + 1] = (uint8_t)(v >> 8);
        };
        put(0, kind);
        put(2 * CTRL_W_JUMP_INDEX, (uint16_t)cap80);
        put(2 * CTRL_W_WORK_INDEX, (uint16_t)cap81);
        size_t at = CTRL_HEADER_SIZE + (net ? CTRL_HEADER_SIZE : 0);
        const std::vector<uint16_t>* blocks[] = {&periods1, &counts1, &periods2, &counts2};
        for (int b = 0; b < Tables(); ++b, at += entries * 2)
            for (size_t i = 0; i < blocks[b]->size() && i < entries; ++i)
                put(at + 2 * i, (*blocks[b])[i]);
        for (const auto& r : records)
            for (uint16_t w : r) {
                data.push_back((uint8_t)w);
                data.push_back((uint8_t)(w >> 8));
            }
        return data;
    }
};

// A move record: major count on X (axis byte 0, or with the laser bit), start and target fields.
inline SimRecord Move(uint16_t x, uint16_t startIndex, uint16_t startPulses, uint16_t target,
                      uint16_t targetPulses, bool laserOn = false) {
    return {x, 0, 0, (uint16_t)(laserOn ? 0x8000 : 0), startIndex, startPulses, target, targetPulses};
}

inline SimRecord EndRecord() {
    return {CTRL_END_MARK, 0, 0, 0, 0, 0, 0, 0};
}

// Table 1 of three entries, 50, 20 and 10 ms per pulse with 10 pulses each, the jump cap on the fastest
// entry (2) and the work cap on the middle one (1); then the records and the end record.
inline SimFileSpec ThreeEntrySpec(std::vector<SimRecord> records, uint16_t kind) {
    SimFileSpec s;
    s.kind = kind;
    s.cap80 = 2, s.cap81 = 1;
    s.periods1 = {50000, 20000, 10000};
    s.counts1 = {10, 10, 10};
    s.records = std::move(records);
    s.records.push_back(EndRecord());
    return s;
}

inline std::vector<SimRecord> Repeat(const SimRecord& r, int n) {
    return std::vector<SimRecord>((size_t)n, r);
}
