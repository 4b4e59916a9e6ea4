// The writing state that the sweep and image outputs share: planning a block of points with the job's or
// the path's sweep tables and writing and folding its moves, and writing 16-byte sweep parameter records
// that count in the job's check but not in its speed-index maximum. Internal to the library.
#pragma once

#include "beamrate.h"
#include "decimalword.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sweepout {

using CMoveLines = CArray<tagNEWMOVELINE, tagNEWMOVELINE&>;
using CPointList = CArray<C3DDPoint, C3DDPoint&>;

// The probe set with SetSweepOutputProbe, null by default.
SweepOutputProbe CurrentProbe();

inline ULONG Plan(CMoveLines& out, CPointList& pts, CWordArray& flags, CDWordArray& periods, CWordArray& counts,
                  int mode, tagDEVICEPARA& dev, tagSPEEDPARA& speed, int a, int b, int c) {
    return GetLaserRealNewMoveLineArray(out, pts, flags, periods, counts, mode, dev, speed, a, b, c);
}
inline ULONG Plan(CMoveLines& out, CPointList& pts, CWordArray& flags, CDWordArray& periods, CWordArray& counts,
                  int mode, tagNETDEVICEPARA& dev, tagNETSPEEDPARA& speed, int a, int b, int c) {
    return GetNetLaserRealNewMoveLineArray(out, pts, flags, periods, counts, mode, dev, speed, a, b, c);
}
inline int Pulses(int axis, tagHELD mm, tagDEVICEPARA& dev) {
    return LaserMM2PulseNumber(axis, mm, dev);
}
inline int Pulses(int axis, tagHELD mm, tagNETDEVICEPARA& dev) {
    return NetLaserMM2PulseNumber(axis, mm, dev);
}
// A stored value as a whole number within the range of T (values that are not finite give 0).
template <typename T> T Whole(double v) {
    if (!std::isfinite(v))
        return 0;
    return (T)std::clamp(v, (double)std::numeric_limits<T>::min(), (double)std::numeric_limits<T>::max());
}

// The writing state of one output: the file, the records and tables handed in, and the block being built.
template <typename Dev, typename Speed> struct CSweepWriter {
    CSweepWriter(CFile& f, Dev& d, Speed& sp, CDWordArray& jp, CWordArray& jc, CDWordArray& sp2, CWordArray& sc,
                 char* ck, int& mx)
        : file(f), dev(d), speed(sp), jobPeriods(jp), jobCounts(jc), sweepPeriods(sp2), sweepCounts(sc),
          check(ck), maxSpeedIndex(mx) {}
    CFile& file;
    Dev& dev;
    Speed& speed;
    CDWordArray& jobPeriods;
    CWordArray& jobCounts;
    CDWordArray& sweepPeriods;
    CWordArray& sweepCounts;
    char* check;
    int& maxSpeedIndex;
    CPointList block;
    CWordArray flags;
    tagSWEEPPARARECORD record{};

    void Add(const CDPoint& p, WORD flag, double z = 0) {
        C3DDPoint q(p.x, p.y, z);
        block.Add(q);
        flags.Add(flag);
    }
    void Open(const CDPoint& p) {
        block.RemoveAll();
        flags.RemoveAll();
        Add(p, 0);
    }
    // Plans the block (flags padded to one a point) into moves.
    void PlanBlock(CMoveLines& moves, bool sweepTable, int mode, int a, int b, int c) {
        while (flags.GetSize() < block.GetSize())
            flags.Add(0);
        if (SweepOutputProbe probe = CurrentProbe())
            probe(sweepTable ? SWEEP_PROBE_SWEEP_BLOCK : SWEEP_PROBE_JOB_BLOCK, mode, block, flags, nullptr, 0);
        Plan(moves, block, flags, sweepTable ? sweepPeriods : jobPeriods, sweepTable ? sweepCounts : jobCounts,
             mode, dev, speed, a, b, c);
        block.RemoveAll();
        flags.RemoveAll();
    }
    void WriteMoves(CMoveLines& moves) { WriteFoldedMoveLines(file, check, moves, maxSpeedIndex); }
    // Plans the block and writes and folds the moves.
    void Flush(bool sweepTable, int mode, int a, int b, int c) {
        CMoveLines moves;
        PlanBlock(moves, sweepTable, mode, a, b, c);
        WriteMoves(moves);
    }
    // Special records count in the check, not in the job's speed-index maximum: their words are no
    // speed-table indices.
    void WriteRecords(const void* data, int n) {
        if (SweepOutputProbe probe = CurrentProbe())
            probe(SWEEP_PROBE_RECORDS, 0, CSweepPointArray(), CWordArray(),
                  static_cast<const tagSWEEPPARARECORD*>(data), n);
        CMoveLines lines;
        lines.SetSize(n);
        std::memcpy(lines.GetData(), data, (size_t)n * sizeof(tagNEWMOVELINE));
        int ownMax = 0;
        WriteFoldedMoveLines(file, check, lines, ownMax);
    }
    void Write(uint16_t code) {
        record.wCode = code;
        WriteRecords(&record, 1);
    }
};

// A start record: beam level of the maximum power, table records that follow, output factor x 10, mode
// group index, 1000000 / Y pulses of the Y-axis speed, X pulses of the backlash.
template <typename Dev> tagSWEEPPARARECORD StartRecord(CLaserSweepPath& p, Dev& dev, uint16_t code, int tables,
                                                       float ySpeed, float backlash) {
    tagSWEEPPARARECORD r{};
    r.wCode = code;
    r.wPower = (uint16_t)(int)(p.MaxPower() * 255 / 100.0);
    r.wTables = (uint16_t)tables;
    r.wReserved = 0;
    r.wFactor = Whole<uint16_t>(DecimalWord(p.GetOutFactor(), 1, DECIMAL_TRUNCATE));
    r.wModeGroup = (uint16_t)p.GetModeGroup();
    // The Y speed and the backlash come from the machine's speed tables; a value past its word is laid at
    // the word's end (the slowest Y speed, the longest backlash it states), never wrapped round.
    const int y = Pulses(1, ySpeed, dev);
    r.wYSpeed = y > 0 ? Whole<uint16_t>(1000000.0 / y) : 0;
    r.wBacklash = Whole<uint16_t>(Pulses(0, backlash, dev));
    return r;
}

} // namespace sweepout
