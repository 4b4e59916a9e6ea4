// The writing state that the sweep and image outputs share: planning a block of points with the job's or
// the path's sweep tables and writing and folding its moves, and writing 16-byte sweep parameter records
// that count in the job's check but not in its speed-index maximum. Internal to the library.
#pragma once

#include "beamrate.h"
#include "decimalword.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace sweepout {

using CMoveLines = CArray<tagNEWMOVELINE, tagNEWMOVELINE&>;
using CPointList = CArray<C3DDPoint, C3DDPoint&>;

// The probe set with SetSweepOutputProbe, null by default.
SweepOutputProbe CurrentProbe();

// The sweep and engraving walks limit the path's power fields while they write (a power past 100 % is
// written as 100 %; a relief's first slope power is limited to 100 and raises the maximum power): the field
// is given its stored value back when the walk ends, so that a job leaves the drawing's bytes as they were.
template <typename T> class KeptField {
public:
    explicit KeptField(T& field) : m_field(field), m_stored(field) {}
    ~KeptField() { m_field = m_stored; }
    KeptField(const KeptField&) = delete;
    KeptField& operator=(const KeptField&) = delete;

private:
    T& m_field;
    const T m_stored;
};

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

// The start record's words that come from the path and the machine's per-speed table: the output factor x
// 10 (truncated), 1000000 / the Y pulses of the Y-axis speed (integer division; 0 where that pulse count is 0
// or below) and the X pulses of the backlash.
struct StartWords {
    uint16_t factor = 0, ySpeed = 0, backlash = 0;
};

// The start words of the per-speed values the path holds now (after LoadDefaultSet or SetSweepAccPara),
// into `words`; or why one of them cannot be written (empty when all can), naming the field. `level` names
// where the per-speed values came from (empty: the path's own fields). Each value past its 16-bit word is
// refused, not laid at the word's end: a Y speed word laid at 65 535 steps Y faster than the table says, a
// backlash or factor laid there is another backlash or factor.
template <typename Dev>
CString StartWordsPast(CLaserSweepPath& p, Dev& dev, const CString& level, StartWords& words) {
    CString why;
    const float factor = p.GetOutFactor();
    if (!WholeFits<uint16_t>(DecimalWord(factor, 1, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, words.factor)) {
        why.Format("its output factor, %.7g, is outside what the factor word holds, 0 to 6553.5",
                   DecimalValue(factor));
        return why;
    }
    if (!std::isfinite(p.m_fYSpeed)) {
        why.Format("its Y speed%s is no number the Y axis can move at", (const char*)level);
        return why;
    }
    const int y = Pulses(1, p.m_fYSpeed, dev);
    words.ySpeed = 0;
    if (y > 0 && !(WholeFits<uint16_t>(1000000.0 / y, WHOLE_TRUNCATE, words.ySpeed) && words.ySpeed > 0)) {
        why.Format("its Y speed, %.7g mm/s%s, is %d Y pulses a second, outside what the Y speed word holds "
                   "(1000000 / pulses, 1 to 65535): 16 to 1000000 pulses a second",
                   DecimalValue(p.m_fYSpeed), (const char*)level, y);
        return why;
    }
    const float backlash = p.m_fBacklash;
    if (!std::isfinite(backlash)) {
        why.Format("its backlash%s is no number of millimetres", (const char*)level);
        return why;
    }
    const int x = Pulses(0, backlash, dev);
    if (x < 0 || x > UINT16_MAX) {
        why.Format(
            "its backlash, %.7g mm%s, is %d X pulses, outside what the backlash word holds, 0 to 65535 "
            "pulses",
            DecimalValue(backlash), (const char*)level, x);
        return why;
    }
    words.backlash = (uint16_t)x;
    return why;
}

// Why the plain sweep's walk cannot take the beam lead or lag time the path holds now (empty when it can):
// a time of no number or an infinity would put no number into every segment's start.
inline CString BeamTimesPast(CLaserSweepPath& p, const CString& level) {
    CString why;
    for (const auto& [name, time] :
         {std::pair{"lead time", p.m_fLeadTime}, std::pair{"lag time", p.m_fLagTime}})
        if (!std::isfinite(time)) {
            why.Format("its beam %s%s is no number of milliseconds", name, (const char*)level);
            break;
        }
    return why;
}

// A start record: beam level of the maximum power (limited to 100 before), table records that follow, the
// start words (StartWordsPast, asked before the output writes anything), mode group index.
template <typename Dev>
tagSWEEPPARARECORD StartRecord(CLaserSweepPath& p, Dev& dev, uint16_t code, int tables) {
    tagSWEEPPARARECORD r{};
    r.wCode = code;
    // The power is limited to 0..100 percent before (a stored power below 0 refuses the job): 0..255.
    r.wPower = WholeWithin<uint16_t>(p.MaxPower() * 255 / 100.0, WHOLE_TRUNCATE, 0, 255, 0);
    r.wTables = (uint16_t)tables;
    r.wReserved = 0;
    StartWords words;
    StartWordsPast(p, dev, CString(), words);
    r.wFactor = words.factor;
    r.wModeGroup = (uint16_t)p.GetModeGroup();
    r.wYSpeed = words.ySpeed;
    r.wBacklash = words.backlash;
    return r;
}

} // namespace sweepout
