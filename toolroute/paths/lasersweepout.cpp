// The laser sweep output: start points, the plain and the slope sweep as planned blocks between sweep
// parameter records, for USB and network controllers alike.
#include "beamrate.h"
#include "pendingstate.h"
#include "decimalword.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"
#include "pathfloors.h"
#include "pathtables.h"
#include "sweepwriter.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace sweepout;

namespace {

// Tolerance for the length and coordinate comparisons here, and for relief depths and levels; a
// vector shorter than this has no usable direction.
constexpr double kEps = 0.00001;

// One probe for the whole program, null until SetSweepOutputProbe is called; passing null there
// clears it again.
SweepOutputProbe g_probe = nullptr;

double Len(const CDPoint& v) {
    return std::hypot(v.x, v.y);
}
// The unit vector of v; v itself when it is shorter than kEps.
CDPoint Unit(const CDPoint& v) {
    const double l = Len(v);
    return l < kEps ? v : CDPoint(v.x / l, v.y / l);
}

// Jump and work speed are set alike, so the turns between lines carry the same speed as the lines
// themselves.
void SetSweepSpeed(tagSPEEDPARA& speed, float mmps) {
    speed.dJumpSpeed = speed.dWorkSpeed = DecimalValue(mmps);
}
void SetSweepSpeed(tagNETSPEEDPARA& speed, float mmps) {
    // The typed speed's whole mm/s (the speed word holds its tenths: the job refuses a speed past it).
    speed.nWorkSpeed = speed.nJumpSpeed = WholeWithin<int16_t>(DecimalValue(mmps), WHOLE_TRUNCATE, 0);
}

} // namespace

void SetSweepOutputProbe(SweepOutputProbe probe) {
    g_probe = probe;
}

SweepOutputProbe sweepout::CurrentProbe() {
    return g_probe;
}

// ---- Start points and the slots ----

namespace {

// Gives the point from which the first line is run in: acc away from the first point, against the
// direction of the first segment, in flipped output coordinates. With acc 5 and a first point at x
// 10, a next point at x 50 gives x 5 and a next point at x 2 gives x 15. Two points of equal x
// count as running along +x.
C3DDPoint SweepStart(const CSweepPointArray& pts, CDRect& job, double acc) {
    if (pts.GetSize() == 0)
        return C3DDPoint(0, 0, 0);
    const C3DDPoint& p0 = pts[0];
    // A single point runs in along +x.
    const bool back = pts.GetSize() > 1 && p0.x - kEps >= pts[1].x;
    return C3DDPoint(DecimalSum({p0.x, back ? acc : -acc}), CBasePath::FlippedY(job, p0.y), 0);
}

} // namespace

// CalcAccLength also stores its result in the path, so asking for the start point replaces the
// length that LastAccLength returns.
C3DDPoint CLaserSweepPath::GetStartPoint(CDRect& job, tagDEVICEPARA& device) {
    return SweepStart(m_Points, job, CalcAccLength(device));
}

C3DDPoint CLaserSweepPath::GetStartPoint(CDRect& job, tagNETDEVICEPARA& device) {
    return SweepStart(m_Points, job, CalcAccLength(device));
}

// Device and speed arrive by value, so what is changed in them for this path does not reach the
// caller's records.
int CLaserSweepPath::OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                               CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                               CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    // The result is read back through LastAccLength in the walks, so this has to run before either
    // of them.
    CalcAccLength(device);
    // With a segment region set, one edge of the path's range decides: the path is put out whole
    // or not at all. For a region from 0 to 100, an edge at 50 is put out and one at 120 returns
    // 0.
    if (m_SegmentRegion.Height() > kEps) {
        double a = 0, b = 0;
        const double d = FlippedY(job, GetOutRange(a, b).bottom);
        if (d <= m_SegmentRegion.top || d >= m_SegmentRegion.bottom - kEps)
            return 0;
    }
    // Replaces the Y speed, backlash, lead time and lag time with the stored row for this laser
    // speed, so it must precede the Y speed's use below and the plain walk's reading of the times.
    // If the file cannot be opened, the fields stay as they are.
    LoadDefaultSet();
    // The planner's copy of the record carries the Y speed's whole mm/s (the job refuses a Y speed of no
    // number, StartWordsPast).
    device.nZSpeedLimit = WholeWithin<int32_t>(DecimalValue(m_fYSpeed), WHOLE_TRUNCATE, 0);
    if (m_bSlope)
        OutputUSBSlop(file, pos, device, speed, pulses, counts, check, maxSpeedIndex, job);
    else
        OutputUSBNoSlop(file, pos, device, speed, pulses, counts, check, maxSpeedIndex, job);
    // 1 says that the segment test was passed; RunSweep may still have written nothing.
    return 1;
}

// Unlike OutputUSB, this makes no segment test and loads no per-speed row: the path goes out with
// the lead and lag times it already holds.
int CLaserSweepPath::NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                               CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                               CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    CalcAccLength(device);
    if (m_bSlope)
        OutputNETSlop(file, pos, device, speed, pulses, counts, check, maxSpeedIndex, job);
    else
        OutputNETNoSlop(file, pos, device, speed, pulses, counts, check, maxSpeedIndex, job);
    return 1;
}

// ---- The two walks ----

template <typename Dev, typename Speed>
void SweepPlain(CLaserSweepPath& p, CSweepPointArray& pts, CWordArray& groups, CSweepWriter<Dev, Speed>& w,
                C3DDPoint& pos, CDRect& job, double& workDist) {
    // The length kept by the caller's CalcAccLength, so that run-in and run-out here agree with
    // the start point.
    const double acc = p.LastAccLength();
    // The beam's lead and lag in mm: the typed times (ms) at the typed speed.
    const double speed = DecimalValue(p.Speed());
    // For example, 0.5 ms at 400 mm/s is 0.2 mm.
    const double d1 = DecimalValue(p.m_fLeadTime) * speed / 1000.0;
    const double d2 = DecimalValue(p.m_fLagTime) * speed / 1000.0;
    const double spacing = DecimalValue(LaidSpacing(p.m_fLineSpace, SWEEP_LINE_SPACING_FLOOR));
    workDist = 0;
    CDPoint position(pos.x, pos.y);
    // A single point forms no segment, so no approach move is made for it.
    if (pts.GetSize() > 1) {
        const C3DDPoint start = SweepStart(pts, job, acc);
        w.Open(position);
        w.Add(CDPoint(start.x, start.y), 0);
        position = CDPoint(start.x, start.y);
        w.Flush(false, 0, 0, 0, 0);
    }
    // Taken before the limit below, which overwrites the path's own field because StartRecord is
    // handed the path and not a power value.
    const KeptField<int> power(p.MaxPower());
    if (p.MaxPower() > 100)
        p.MaxPower() = 100;
    w.record = StartRecord(p, w.dev, SWEEP_REC_START, 0);
    w.WriteRecords(&w.record, 1);
    // Set only now, after the approach block has been flushed, so the path's speed applies from
    // the engraving blocks on.
    SetSweepSpeed(w.speed, p.Speed());

    w.Open(position);
    // first says that the next segment needs a run-in of its own; jumped says that the head
    // already stands where that run-in begins, so no corner is needed on the way.
    bool first = true, jumped = true;
    double h = 0;
    // a is the end of the travel planned so far and s the direction of the last segment; run-out
    // and lag are measured from them.
    CDPoint a = position, s(0, 0);
    INT_PTR at = 0;
    for (INT_PTR g = 0; g < groups.GetSize() && at < pts.GetSize(); at += groups[g], ++g) {
        // Counts that add up to more than the stored points are cut off here.
        const INT_PTR end = std::min<INT_PTR>(at + groups[g], pts.GetSize());
        // A chain of the joining line modes is engraved as consecutive segments of the same walk.
        for (INT_PTR k = at; k + 1 < end; ++k) {
            const CDPoint P(pts[k].x, CBasePath::FlippedY(job, pts[k].y)),
                Q(pts[k + 1].x, CBasePath::FlippedY(job, pts[k + 1].y));
            // Only the x part of a segment counts as work distance, so a segment from x 10 to x 50
            // adds 40 whatever its slant.
            workDist += std::fabs(P.x - Q.x);
            // Coinciding points have no direction and would leave s without a use for run-in or
            // run-out.
            if (P == Q)
                continue;
            // Closes the previous segment. The lag moves its end on only if lag and lead both fit
            // in the gap: with 0.1 and 0.2 mm, a gap of 5 mm ends it 0.1 mm late, while a joined
            // chain with no gap ends it at a itself.
            if (!first) {
                const double gap = Len(P - a);
                w.Add(d2 > kEps && d2 + d1 + kEps < gap ? a + s * d2 : a, 0);
            }
            // A gap straight ahead is crossed at speed, and a segment joined to the last one goes
            // on without a stop. Only a gap that changes direction ends the run, with a run-out
            // and a fresh run-in.
            if (!first && Len(Q - P) > kEps && Len(P - a) > kEps) {
                const CDPoint u = Unit(Q - P), v = Unit(P - a);
                if (u != v) {
                    first = true;
                    if (acc > kEps) {
                        a = a + s * acc;
                        w.Add(a, 0);
                    }
                    // A line at most one spacing away is reached by a turn inside the same block.
                    // A farther one, say 0.3 mm off at a spacing of 0.1, closes the sweep, jumps
                    // in a block of its own and opens a new sweep.
                    if (std::fabs(P.y - a.y) <= spacing + kEps) {
                        jumped = false;
                    } else {
                        // The engraving block must be out before the end record that closes it,
                        // and the jump must lie between the end record and the next start record.
                        w.Flush(true, 1, 0, 1, 1);
                        w.Write(SWEEP_REC_END);
                        position = a;
                        s = Unit(Q - P);
                        const CDPoint r = P - s * acc;
                        w.Open(position);
                        // The jump goes in two legs, first in y at the old x, then along x to the
                        // run-in point.
                        w.Add(CDPoint(a.x, r.y), 0);
                        w.Add(r, 0);
                        w.Flush(false, 1, 0, 0, 0);
                        w.Write(SWEEP_REC_START);
                        position = r;
                        w.Open(r);
                        jumped = true;
                    }
                }
            }
            s = Unit(Q - P);
            if (first) {
                if (Len(s) > 0 && acc > kEps) {
                    const CDPoint r = P - s * acc;
                    // Turning inside the block, the y step is made at whichever x lies farther
                    // out, that of the run-out or that of the run-in. For a next line running to
                    // +x with a.x at -5 and r.x at -3, the corner is (-5, r.y), so the head steps
                    // over first and then runs in along the new line.
                    if (!jumped) {
                        CDPoint corner;
                        if (s.x > 0)
                            corner = a.x < r.x + kEps ? CDPoint(a.x, r.y) : CDPoint(r.x, a.y);
                        else
                            corner = r.x - kEps >= a.x ? CDPoint(r.x, a.y) : CDPoint(a.x, r.y);
                        w.Add(corner, 0);
                    }
                    w.Add(r, 0);
                    a = r;
                    // h is the room before P in which the lead can be taken: the run-in here, the
                    // gap since the last segment in the other branch.
                    h = Len(P - a);
                }
            } else {
                h = Len(P - a);
            }
            // Pulls the start ahead of P by the lead if lead and lag fit into h. With 0.2 and 0.1
            // mm, h of 5 starts 0.2 mm early and h of 0.25 starts at P.
            w.Add(d1 <= kEps || d1 + d2 >= h ? P : P - s * std::min(d1, h), 1);
            first = false;
            a = Q;
        }
    }
    if (w.block.GetSize() > 0) {
        // The lag point is used only if it lies before the end of the run-out that follows;
        // otherwise the travel would have to turn back to reach that end.
        w.Add(d2 > kEps && d2 < acc ? a + s * d2 : a, 0);
        if (acc > kEps) {
            a = a + s * acc;
            w.Add(a, 0);
        }
        w.Flush(true, 1, 0, 1, 1);
        position = a;
    }
    w.Write(SWEEP_REC_END);
    // Hands the end of the last run-out back to the caller as the new position.
    pos = C3DDPoint(position.x, position.y, 0);
}

template <typename Dev, typename Speed>
void SweepSlope(CLaserSweepPath& p, CSweepPointArray& pts, CWordArray& groups, CSweepWriter<Dev, Speed>& w,
                C3DDPoint& pos, CDRect& job, double& workDist) {
    const double acc = p.LastAccLength();
    const double spacing = DecimalValue(LaidSpacing(p.m_fLineSpace, SWEEP_LINE_SPACING_FLOOR));
    // The sign of the slope width is dropped; only its size scales the levels.
    const double width = std::fabs(DecimalValue(p.m_fSlopeWidth));
    CDPoint position(pos.x, pos.y);
    const C3DDPoint start = SweepStart(pts, job, acc);
    w.Open(position);
    w.Add(CDPoint(start.x, start.y), 0);
    position = CDPoint(start.x, start.y);
    w.Flush(false, 1, 0, 0, 0);

    const KeptField<int> power(p.MaxPower());
    if (p.MaxPower() > 100)
        p.MaxPower() = 100;
    BYTE table[POWER_TABLE_SIZE];
    BuildPowerTable(table, p.ModeInfo());
    // Sends the start record and the power table as one run of records. The record is built anew
    // on each call because the copy at the end leaves a table record in w.record. The table must
    // be exactly SWEEP_POWER_TABLE_RECORDS records long for the buffer to be filled.
    auto writeStart = [&]() {
        BYTE records[(1 + SWEEP_POWER_TABLE_RECORDS) * sizeof(tagSWEEPPARARECORD)];
        w.record = StartRecord(p, w.dev, SWEEP_REC_SLOPE_START, SWEEP_POWER_TABLE_RECORDS);
        std::memcpy(records, &w.record, sizeof w.record);
        std::memcpy(records + sizeof w.record, table, sizeof table);
        w.WriteRecords(records, 1 + SWEEP_POWER_TABLE_RECORDS);
        // The record buffer now holds the last table record.
        std::memcpy(&w.record, table + sizeof table - sizeof w.record, sizeof w.record);
    };
    writeStart();
    const KeptField<float> slopePower(p.SlopePower1());
    if (p.SlopePower1() > 100)
        p.SlopePower1() = 100;
    // Raises the maximum power to the first slope power, fraction dropped: 40 against 60.7 becomes
    // 60. A slope power of no number fails the comparison and changes nothing.
    if (p.MaxPower() < p.SlopePower1())
        p.MaxPower() =
            WholeWithin<int>(p.SlopePower1(), WHOLE_TRUNCATE, 0, 100, p.MaxPower()); // above it, 100 at most
    SetSweepSpeed(w.speed, p.Speed());

    // Clears the flag of each stretch whose two ends are both at level 0; a stretch with one end
    // above it keeps its flag. Has to run before the block is flushed.
    auto clearFlatFlags = [&]() {
        for (INT_PTR k = 0; k + 1 < w.block.GetSize(); ++k)
            if (w.block[k].z < kEps && w.block[k + 1].z < kEps)
                w.flags[k] = 0;
    };
    w.Open(position);
    position.x = DecimalSum({position.x, -acc});
    w.Add(position, 0);
    workDist = 0;
    CDPoint s(0, 0);
    INT_PTR at = 0;
    for (INT_PTR g = 0; g < groups.GetSize() && at < pts.GetSize(); at += groups[g], ++g) {
        const INT_PTR end = std::min<INT_PTR>(at + groups[g], pts.GetSize());
        // An empty group has no first point to read; the loop header still moves on to the next
        // group.
        if (end <= at)
            continue;
        const CDPoint P0(pts[at].x, CBasePath::FlippedY(job, pts[at].y));
        if (std::fabs(position.y - P0.y) <= spacing + kEps) {
            if (g > 0) {
                // s points backwards along the previous line, see where it is set. In a line mode
                // other than 0 the next line runs back along s, so its run-in starts at P0 - s *
                // acc; in mode 0 it runs the same way as the last, so the sign turns. After a line
                // towards +x with acc 5, a start at x 50 gives 55 in the first case and a start at
                // x 10 gives 5 in the second.
                const CDPoint r = p.m_nLineMode != 0 ? P0 - s * acc : P0 + s * acc;
                // Runs on along the old line to the new run-in's x, then steps over to the new
                // line.
                w.Add(CDPoint(r.x, position.y), 0);
                w.Add(r, 0);
                position = r;
            }
        } else {
            const CDPoint r = P0 - s * acc;
            // Same order as in the plain walk: finish the block, end record, jump, start record.
            // The start record takes the power table with it again.
            clearFlatFlags();
            w.Flush(true, 1, 0, 1, 1);
            w.Write(SWEEP_REC_SLOPE_END);
            w.Open(position);
            w.Add(CDPoint(r.x, position.y), 0);
            w.Add(r, 0);
            w.Flush(false, 1, 0, 0, 0);
            writeStart();
            w.Open(r);
            position = r;
        }
        for (INT_PTR k = at; k < end; ++k) {
            // Scales depth to a level, the full slope width being 255: depth 1 of width 2 gives
            // 127.5. A width of 0 would divide by zero and gives level 0.
            const double level = width > 0 ? pts[k].z * 255.0 / width : 0.0;
            w.Add(CDPoint(pts[k].x, CBasePath::FlippedY(job, pts[k].y)), k == at ? 0 : 1, level);
            if (k > at)
                workDist += std::fabs(pts[k].x - pts[k - 1].x);
        }
        const CDPoint last(pts[end - 1].x, CBasePath::FlippedY(job, pts[end - 1].y));
        // Taken from the second point to the first, so s is opposite to the sweep and subtracting
        // it below runs on past the last point. A single point has no direction and gets no
        // run-out.
        s = end - at > 1 ? Unit(P0 - CDPoint(pts[at + 1].x, CBasePath::FlippedY(job, pts[at + 1].y)))
                         : CDPoint(0, 0);
        const CDPoint runOut = last - s * acc;
        w.Add(runOut, 0);
        position = runOut;
    }
    if (w.block.GetSize() > 0) {
        clearFlatFlags();
        w.Flush(true, 1, 0, 1, 1);
    }
    w.Write(SWEEP_REC_SLOPE_END);
    pos = C3DDPoint(position.x, position.y, 0);
}

// One output variant: nothing for a path without points; else the walk of its kind.
template <typename Dev, typename Speed>
void RunSweep(CLaserSweepPath& p, bool slope, CSweepPointArray& pts, CWordArray& groups,
              CDWordArray& sweepPeriods, CWordArray& sweepCounts, double& workDist, CFile& file, C3DDPoint& pos,
              Dev& device, Speed& speed, CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
              CDRect& job) {
    if (pts.GetSize() == 0)
        return;
    // A start word past its word, or a beam time the plain walk cannot take, writes nothing: the job refuses
    // such a path before it writes anything (WordsPastRange), naming the field.
    StartWords words;
    // An empty text means that the fields fit. The beam times are tested for the plain walk only,
    // since the slope walk does not use lead and lag.
    if (!StartWordsPast(p, device, CString(), words).IsEmpty() ||
        (!slope && !BeamTimesPast(p, CString()).IsEmpty()))
        return;
    CSweepWriter<Dev, Speed> w(file, device, speed, pulses, counts, sweepPeriods, sweepCounts, check,
                               maxSpeedIndex);
    if (slope)
        SweepSlope(p, pts, groups, w, pos, job, workDist);
    else
        SweepPlain(p, pts, groups, w, pos, job, workDist);
}

// The four variants differ only in record types and in the slope flag. RunSweep takes device and
// speed by reference and the walks set the speed in them, which here changes just this function's
// copies.
int CLaserSweepPath::OutputUSBNoSlop(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                                     CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                                     CDRect& job) {
    RunSweep(*this, false, m_Points, m_Counts, m_SweepPulses, m_SweepCounts, m_dWorkDist, file, pos, device, speed,
             pulses, counts, check, maxSpeedIndex, job);
    return 0;
}

int CLaserSweepPath::OutputUSBSlop(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                                   CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                                   CDRect& job) {
    RunSweep(*this, true, m_Points, m_Counts, m_SweepPulses, m_SweepCounts, m_dWorkDist, file, pos, device, speed,
             pulses, counts, check, maxSpeedIndex, job);
    return 0;
}

int CLaserSweepPath::OutputNETNoSlop(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device,
                                     tagNETSPEEDPARA speed, CDWordArray& pulses, CWordArray& counts,
                                     char* check, int& maxSpeedIndex, CDRect& job) {
    RunSweep(*this, false, m_Points, m_Counts, m_SweepPulses, m_SweepCounts, m_dWorkDist, file, pos, device, speed,
             pulses, counts, check, maxSpeedIndex, job);
    return 0;
}

int CLaserSweepPath::OutputNETSlop(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                                   CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                                   CDRect& job) {
    RunSweep(*this, true, m_Points, m_Counts, m_SweepPulses, m_SweepCounts, m_dWorkDist, file, pos, device, speed,
             pulses, counts, check, maxSpeedIndex, job);
    return 0;
}
