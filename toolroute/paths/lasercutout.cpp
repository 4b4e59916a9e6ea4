// The laser cut path written into a laser controller data file: the path header with its power table,
// a travel block and a cut block per ring, the end record; the dash split, the trailing-tool offset and
// the rotate cut.
#include "lasercutout.h"
#include "pendingstate.h"
#include "decimalword.h"

#include "beamrate.h"
#include "cornerround.h"
#include "curvemeasure.h"
#include "curvepoints.h"
#include "figureparts.h"
#include "laserjobfile.h"
#include "lasercutpath.h"
#include "pathfloors.h"
#include "pathtables.h"
#include "realequal.h"
#include "routemath.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr UINT IDS_CUT_OUTPUT_STATUS = 51067;
constexpr double EPS = 0.00001;
constexpr double ROTATE_RADIUS = 20.0;

typedef CArray<C3DDPoint, C3DDPoint&> C3DPoints;
typedef CArray<tagNEWMOVELINE, tagNEWMOVELINE&> CMoves;

CDPoint Unit(CDPoint v) {
    const double len = std::hypot(v.x, v.y);
    return len >= EPS ? CDPoint(v.x / len, v.y / len) : v;
}

void WriteSpecial(CFile& file, char* check, const tagNEWMOVELINE& record) {
    CMoves one;
    tagNEWMOVELINE copy = record;
    one.Add(copy);
    WriteFoldedRecords(file, check, one);
}

tagNEWMOVELINE Record(uint16_t w0, const uint16_t (&rest)[7]) {
    uint16_t words[8] = {w0};
    std::memcpy(words + 1, rest, sizeof(rest));
    tagNEWMOVELINE r;
    std::memcpy(&r, words, sizeof(r));
    return r;
}

void ShowProgress(const CString& format, int percent) {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (frame == nullptr || format.IsEmpty())
        return;
    CString text;
    text.Format(format, percent);
    frame->SetMessageText(text);
}

} // namespace

// The travel block ends where the cut block starts, which becomes the head position; the progress text
// shows each new percent; the work distance grows by the cut block.
void CLaserCutPath::EndRing(C3DDPoint& pos, CArray<C3DDPoint, C3DDPoint&>& travel, CWordArray& travelCodes,
                            CArray<C3DDPoint, C3DDPoint&>& cut, const CString& status, int ring,
                            int ringCount, int& lastPercent) {
    if (cut.GetSize() > 0) {
        pos = cut[0];
        travel.Add(pos), travelCodes.Add(0);
    }
    const int percent = ring * 100 / ringCount;
    if (percent != lastPercent && percent != 100) {
        ShowProgress(status, percent);
        lastPercent = percent;
    }
    m_dWorkDist += PolylineLength(cut);
}

namespace {} // namespace

void WriteFoldedRecords(CFile& file, char* check, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& records) {
    int ownMax = 0;
    WriteFoldedMoveLines(file, check, records, ownMax);
}

void CorrectCutVectors(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& moves, float pulseX, float pulseY) {
    for (INT_PTR i = 0; i < moves.GetSize(); ++i) {
        tagNEWMOVELINE& m = moves[i];
        // Lengths of whole pulses at the device's pulse lengths, worked out in single precision as the
        // controller does: binary by nature.
        const float lx = (float)m.nX * pulseX;
        const float ly = (float)m.nY * pulseY;
        const double d = BinaryWidened(m.nX >= m.nY ? lx : ly);
        if (!(d > 0)) { // no pulses on either axis: nothing to correct
            m.nZ = 0;
            continue;
        }
        const double wx = BinaryWidened(lx), wy = BinaryWidened(ly);
        const double l = std::sqrt(wx * wx + wy * wy);
        // The correction in 1/256: l / d lies between 1 and the hypotenuse over the longer side, which
        // passes the word only where one axis' pulse is 256 times the other's; at its end there.
        m.nZ = WholeWithin<uint16_t>((l / d - 1.0) * 256.0, WHOLE_TRUNCATE, 0);
    }
}

double GetDirectionArcLength(CDPoint& v, double r) {
    const double len = std::hypot(v.x, v.y);
    if (!(len > 0))
        return 0;
    return GetLengthArc(CDPoint(0, 0), r, CDPoint(r, 0), CDPoint(r * v.x / len, r * v.y / len));
}

double MakeRotateDevicePara(tagNETDEVICEPARA& out, tagNETDEVICEPARA& device, double r) {
    out = device;
    const double gear = device.wRotaryGear;
    // The turn's length over the gear and in whole mm, dropping the fraction of the exact product.
    // r is the output's fixed radius (20 mm): 125 663 706 / gear and 125 mm, within both words.
    out.axis[2].nLead =
        !IsExactZero(gear)
            ? WholeWithin<int32_t>(DecimalRatio(r, 6283185.3, gear, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0)
            : 0;
    out.axis[2].wPulses = device.wRotaryPulses;
    out.axis[2].wTravel =
        WholeWithin<uint16_t>(DecimalRatio(r, 6.2831853, 1.0, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    return 1.0;
}

namespace {

// The angle from a to b, brought into (-pi, pi].
double Turn(const CDPoint& a, const CDPoint& b) {
    double t = a.GetIncludeAngle(b);
    if (t > 3.14158265)
        t -= 6.2831853;
    else if (t < -3.14158265)
        t += 6.2831853;
    return t;
}

} // namespace

C3DDPoint OutputRotateRun(C3DDPoint& pos, C3DDPoint& direction, CArray<CDPoint, CDPoint>& run,
                          CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& moves, float offset, CDWordArray& periods,
                          CWordArray& counts, tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed, double) {
    moves.RemoveAll();
    const double lead = DecimalValue(offset); // the typed trailing length
    tagNETDEVICEPARA rotary;
    MakeRotateDevicePara(rotary, device, ROTATE_RADIUS);
    const INT_PTR n = run.GetSize();
    if (n <= 1)
        return C3DDPoint(0, 0, 0);
    C3DPoints pts;
    CWordArray codes;
    auto add = [&](CDPoint p, double z, WORD code) {
        C3DDPoint q(p.x, p.y, z);
        pts.Add(q);
        codes.Add(code);
    };
    CDPoint old(direction.x, direction.y);
    double z = GetDirectionArcLength(old, ROTATE_RADIUS);
    add(CDPoint(pos.x, pos.y), 0, 0);
    CDPoint e = run[1] - run[0];
    direction.x = e.x, direction.y = e.y;
    z += ROTATE_RADIUS * Turn(old, e);
    const CDPoint first = run[0] + Unit(e) * lead;
    add(first, z, 1);
    pos.x = first.x, pos.y = first.y;
    for (INT_PTR k = 1; k + 1 < n; ++k) {
        const CDPoint in = run[k] - run[k - 1];
        z += ROTATE_RADIUS * Turn(e, in);
        e = in;
        add(run[k - 1] + Unit(in) * lead, z, 1);
        const CDPoint r = run[k + 1] - run[k];
        direction.x = r.x, direction.y = r.y;
        z += ROTATE_RADIUS * Turn(e, r);
        e = r;
        add(run[k] + Unit(r) * lead, z, 1);
    }
    const CDPoint last = run[n - 1] + Unit(e) * lead;
    add(last, z, 0);
    add(CDPoint(last.x + 0.01, last.y), z, 0);
    pos = C3DDPoint(last.x + 0.01, last.y, z);
    direction.x = e.x, direction.y = e.y;
    GetNetRotateLaserRealNewMoveLineArray(moves, pts, codes, periods, counts, rotary, speed,
                                          ROTATE_RADIUS * 6.2831853);
    return pos;
}

void SplitRotateRuns(C3DDPoint& pos, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& moves,
                     CArray<C3DDPoint, C3DDPoint&>& points, CWordArray&, CDWordArray& periods,
                     CWordArray& counts, tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed,
                     C3DDPoint& direction, float offset, float splitAngle, float) {
    const INT_PTR n = points.GetSize();
    if (n < 2) // no first segment: nothing to cut
        return;
    const double sharp = 3.14159265 - DecimalValue(splitAngle) * 3.14159265 / 180.0;
    CArray<CDPoint, CDPoint> run;
    CMoves part;
    auto flush = [&]() {
        OutputRotateRun(pos, direction, run, part, offset, periods, counts, device, speed, 0);
        moves.Append(part);
    };
    run.Add(CDPoint(points[0].x, points[0].y));
    for (INT_PTR k = 1; k + 1 < n; ++k) {
        const CDPoint p(points[k].x, points[k].y);
        const CDPoint a = p - CDPoint(points[k - 1].x, points[k - 1].y);
        const CDPoint b = CDPoint(points[k + 1].x, points[k + 1].y) - p;
        run.Add(p);
        if (std::fabs(a.GetIncludeAngle(b)) >= sharp) {
            flush();
            run.RemoveAll();
            run.Add(p);
        }
    }
    run.Add(CDPoint(points[n - 1].x, points[n - 1].y));
    flush();
}

// ---- The path's output ----

template <typename Out> int CLaserCutPath::NormalOutput(Out& out) {
    // Named references rather than a structured binding: the lambdas below capture them.
    CFile& file = out.file;
    C3DDPoint& pos = out.pos;
    auto& form = out.form;
    CDWordArray& periods = out.periods;
    CWordArray& counts = out.counts;
    char*& check = out.check;
    int& maxSpeedIndex = out.maxSpeedIndex;
    CDRect& job = out.job;
    if (m_CutRings.GetRingNumbers() == 0)
        return 0;
    const bool banded = m_SegmentRegion.Height() >= EPS;
    CRingArray clipped;
    if (banded)
        m_CutRings.CutUnCloseRing(clipped, m_SegmentRegion);
    const CRingArray& rings = banded ? clipped : m_CutRings; // unbanded: the cut rings as they are
    const int ringCount = rings.GetRingNumbers();
    if (ringCount == 0)
        return 0;
    CString status;
    status.LoadString(IDS_CUT_OUTPUT_STATUS);

    WriteHeader(file, check);

    auto dev = [&job](double x, double y, double z = 0) { return C3DDPoint(x, FlippedY(job, y), z); };
    CMoves moves;
    tagNEWMOVELINE lastCut{};
    bool cutPlanned = false;
    auto plan = [&](C3DPoints& pts, CWordArray& codes, bool cut) {
        form.Plan(moves, pts, codes, periods, counts);
        if (cut && moves.GetSize() > 0) {
            lastCut = moves[moves.GetSize() - 1];
            cutPlanned = true;
            CorrectCutVectors(moves, form.PulseX(), form.PulseY());
        }
        WriteFoldedMoveLines(file, check, moves, maxSpeedIndex);
    };

    // The typed lengths on their decimals, once for the whole path.
    // A trailing offset, a swivel angle or an overcut that is no finite number is laid as none.
    const double trail = DecimalValue(LaidFinite(m_fTrailLength)),
                 swivel = DecimalValue(LaidFinite(m_fSwivelAngle));
    // A stored tolerance below the least one (or none a calculation can use) flattens at the least one; the
    // path keeps its stored value.
    const double tolerance = DecimalValue(LaidAtLeast(m_fCurveTol, CURVE_TOLERANCE_FLOOR));
    const double smooth = DecimalValue(m_fSmoothValue);
    const double closeComp = DecimalValue(LaidFinite(m_fCloseComp));
    int lastPercent = 0;
    if (m_bTrailOffset && std::fabs(trail) > EPS && StartLineFlag() == 0) {
        StartLineFlag() = 1;
        C3DPoints t, c;
        CWordArray tc, cc;
        C3DDPoint a(-5, 0, pos.z), b(-5, 10, pos.z);
        t.Add(pos), tc.Add(0), t.Add(a), tc.Add(0);
        c.Add(a), cc.Add(1), c.Add(b), cc.Add(1);
        plan(t, tc, false);
        plan(c, cc, true);
        pos = b;
    }
    m_dWorkDist = 0;
    form.SetCutSpeed(DecimalValue(m_fSpeed));

    CFigureArray ring; // one figure list for every ring: it is emptied by GetRing
    for (int i = 0; i < ringCount; ++i) {
        C3DPoints travel, cut;
        CWordArray travelCodes, cutCodes;
        cut.SetSize(0, 256), cutCodes.SetSize(0, 256); // grown in large steps: a block has many points
        CDPointArray p;
        travel.Add(pos), travelCodes.Add(0);
        auto addLead = [&](CFigureArray& leads) {
            if (banded || i >= leads.GetSizes())
                return;
            CFigureArray chain;
            tagFIGURE f = leads[i];
            chain.Add(f);
            CDPointArray lp;
            GetLinePointArray(lp, chain, tolerance, 0);
            for (INT_PTR k = 0; k < lp.GetSize(); ++k) {
                C3DDPoint q = dev(lp[k].x, lp[k].y);
                cut.Add(q), cutCodes.Add(1);
            }
        };
        addLead(m_EntryFigs);

        rings.GetRing(ring, i);
        if (m_nSmoothMode != 0 && smooth > EPS && ring.GetSizes() > 2) {
            CFigureArray smoothed;
            if (m_nSmoothMode == 1)
                RoundAngle(smoothed, ring, 5, smooth, 1);
            else
                ChangeBezierToArc(smoothed, ring, smooth);
            ring.RemoveAll();
            for (int k = 0; k < smoothed.GetSizes(); ++k)
                ring.Add(smoothed[k]);
        }
        GetLinePointArray(p, ring, tolerance, 0);
        CDPointArray flagStarts;
        for (int k = 0; k < ring.GetSizes(); ++k)
            if (ring[k].type == FIG_LINE && ring[k].flag == 1)
                flagStarts.Add(CDPoint(ring[k].pt[0]));

        const bool closed = p.GetSize() > 1 && p[0] == p[p.GetSize() - 1];
        if (!banded && closed && closeComp < -EPS) { // stop short of the closing point
            double d = std::fabs(closeComp);
            for (INT_PTR k = p.GetSize() - 1; k >= 1; --k) {
                const CDPoint seg = p[k] - p[k - 1];
                const double len = std::hypot(seg.x, seg.y);
                if (len <= EPS)
                    continue;
                if (d > len) {
                    d -= len;
                    p.RemoveAt(k);
                    continue;
                }
                p[k] = p[k - 1] + seg * (1 - d / len);
                break;
            }
        }
        for (INT_PTR k = 0; k < p.GetSize(); ++k) {
            WORD code = 1;
            for (INT_PTR f = 0; f < flagStarts.GetSize(); ++f)
                if (flagStarts[f] == p[k])
                    code = 3;
            C3DDPoint q = dev(p[k].x, p[k].y);
            cut.Add(q), cutCodes.Add(code);
        }
        if (!banded && closed && closeComp > EPS) { // overcut along the first segments
            double d = closeComp;
            for (INT_PTR k = 1; k < p.GetSize(); ++k) {
                const CDPoint seg = p[k] - p[k - 1];
                const double len = std::hypot(seg.x, seg.y);
                if (d > len) {
                    d -= len;
                    C3DDPoint q = dev(p[k].x, p[k].y);
                    cut.Add(q), cutCodes.Add(1);
                    continue;
                }
                if (len > EPS) {
                    const CDPoint at = p[k - 1] + seg * (d / len);
                    C3DDPoint q = dev(at.x, at.y);
                    cut.Add(q), cutCodes.Add(1);
                    break;
                }
            }
        }
        addLead(m_ExitFigs);
        EndRing(pos, travel, travelCodes, cut, status, i, ringCount, lastPercent);
        if (m_bDashCut)
            SplitLinetoStampStyle(cut, cutCodes);
        if (m_bTrailOffset && std::fabs(trail) > EPS && cut.GetSize() > 2) {
            ApplyTrailingOffset(cut, cutCodes, trail, swivel);
            travel[travel.GetSize() - 1].x = cut[0].x;
            travel[travel.GetSize() - 1].y = cut[0].y;
        }
        plan(travel, travelCodes, false);
        plan(cut, cutCodes, true);
        if (cut.GetSize() > 0)
            pos = C3DDPoint(cut[cut.GetSize() - 1].x, cut[cut.GetSize() - 1].y, 0);
    }

    tagNEWMOVELINE end = cutPlanned ? lastCut : m_Header;
    end.nX = 0x8008;
    WriteSpecial(file, check, end);
    return 0;
}

void CLaserCutPath::WriteHeader(CFile& file, char* check) {
    BYTE table[POWER_TABLE_SIZE];
    BuildPowerTable(table, m_ModeInfo);
    // The header's kind word is the mode's kind. The path's own fields stay as they are (the constant-power
    // flag, a power past 100 %, which GetMaxPowerOut limits): a job leaves the drawing's bytes as they were.
    const int modeKind = m_ModeInfo.byKind == 1 ? 1 : 0;
    int beam = m_ModeInfo.byPower * 255 / 100;
    if (beam > 255)
        beam = 255;
    int gap = 0;
    if (m_bDashCut) {
        // A power below 0 refuses the job (GapPowerPastWord); one past 100 % is the byte's most.
        gap = (int)std::min<int64_t>((int64_t)m_nGapPower * 256 / 100, 255);
        if (gap > 255)
            gap = 255;
    }
    // The length and the speed in tenths: the job refuses a value past its word before it writes
    // (WordsPastRange), so each lies within it here.
    const uint16_t words[7] = {
        (uint16_t)beam,
        16,
        (uint16_t)(gap | ((m_nHeaderOption == 0 ? 2 : 1) << 8)),
        WholeWithin<uint16_t>(DecimalWord(GetLengthWord(), 1, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0),
        (uint16_t)m_nModeGroup,
        WholeWithin<uint16_t>(DecimalWord(m_fSpeed, 1, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0),
        (uint16_t)modeKind};
    m_Header = Record(0x8007, words);
    CMoves records;
    records.Add(m_Header);
    for (int r = 0; r < POWER_TABLE_SIZE / 16; ++r) {
        tagNEWMOVELINE rec;
        std::memcpy(&rec, table + r * 16, 16);
        records.Add(rec);
    }
    WriteFoldedRecords(file, check, records);
}

int CLaserCutPath::OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                             CDWordArray& periods, CWordArray& counts, char* check, int& maxSpeedIndex,
                             CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    LaserOutArgs<UsbLaserForm> out{file,          pos, UsbLaserForm{device, speed}, periods, counts, check,
                                   maxSpeedIndex, job};
    return NormalOutput(out);
}

int CLaserCutPath::NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                             CDWordArray& periods, CWordArray& counts, char* check, int& maxSpeedIndex,
                             CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    if (m_nCutPos == 3)
        return NetRotateOutput(file, pos, device, speed, periods, counts, check, maxSpeedIndex, job);
    return NetNormalOutput(file, pos, device, speed, periods, counts, check, maxSpeedIndex, job);
}

int CLaserCutPath::NetNormalOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device,
                                   tagNETSPEEDPARA speed, CDWordArray& periods, CWordArray& counts,
                                   char* check, int& maxSpeedIndex, CDRect& job) {
    LaserOutArgs<NetLaserForm> out{file,          pos, NetLaserForm{device, speed}, periods, counts, check,
                                   maxSpeedIndex, job};
    return NormalOutput(out);
}

int CLaserCutPath::NetRotateOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device,
                                   tagNETSPEEDPARA speed, CDWordArray& periods, CWordArray& counts,
                                   char* check, int& maxSpeedIndex, CDRect& job) {
    if (m_CutRings.GetRingNumbers() == 0)
        return 0;
    CRingArray rings;
    rings.Add(m_CutRings);
    const int ringCount = rings.GetRingNumbers();
    if (ringCount == 0)
        return 0;
    CString status;
    status.LoadString(IDS_CUT_OUTPUT_STATUS);
    // The gap in hundredths and the speed in tenths, each within its word (the job refuses a value past it
    // before it writes: WordsPastRange, RotaryGapPastWord); a gap of no finite number is laid as none.
    const uint16_t gapWord =
        WholeWithin<uint16_t>(DecimalWord(LaidFinite(m_fGapLength), 2, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    const uint16_t speedWord =
        WholeWithin<uint16_t>(DecimalWord(m_fSpeed, 1, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    const uint16_t head[7] = {0, 0, 0, gapWord, 0, speedWord, 0};
    const uint16_t none[7] = {};
    const tagNEWMOVELINE toolOff = Record(0x800A, none), toolOn = Record(0x8009, none);
    WriteSpecial(file, check, Record(0x8009, head));
    m_dWorkDist = 0;
    NetLaserForm{device, speed}.SetCutSpeed(DecimalValue(m_fSpeed));
    int lastPercent = 0;
    CMoves moves;
    CFigureArray ring;
    // The stored tolerance is kept, but one too small (or none) to flatten with would cut nothing at all.
    const double tolerance = DecimalValue(LaidAtLeast(m_fCurveTol, CURVE_TOLERANCE_FLOOR));
    for (int i = 0; i < ringCount; ++i) {
        C3DPoints travel, cut;
        CWordArray travelCodes, cutCodes;
        travel.Add(pos), travelCodes.Add(0);
        rings.GetRing(ring, i);
        CDPointArray p;
        GetLinePointArray(p, ring, tolerance, 0);
        for (INT_PTR k = 0; k < p.GetSize(); ++k) {
            C3DDPoint q(p[k].x, FlippedY(job, p[k].y), 0);
            cut.Add(q), cutCodes.Add(1);
        }
        EndRing(pos, travel, travelCodes, cut, status, i, ringCount, lastPercent);
        if (cut.GetSize() < 2) // too short to cut: not even its tool records
            continue;
        WriteSpecial(file, check, toolOff);
        GetNetLaserRealNewMoveLineArray(moves, travel, travelCodes, periods, counts, 0, device, speed, 0, 0,
                                        0);
        WriteFoldedMoveLines(file, check, moves, maxSpeedIndex);
        WriteSpecial(file, check, toolOn);
        moves.RemoveAll();
        SplitRotateRuns(pos, moves, cut, cutCodes, periods, counts, device, speed, ToolDirection(),
                        LaidFinite(m_fTrailLength), LaidFinite(m_fSwivelAngle), m_fCornerRadius);
        WriteFoldedMoveLines(file, check, moves, maxSpeedIndex);
    }
    WriteSpecial(file, check, toolOff);
    return 0;
}

void CLaserCutPath::SplitLinetoStampStyle(CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& codes) {
    const double dashLength = DecimalValue(m_fDashLength), gapLength = DecimalValue(m_fGapLength);
    // Only dashes and gaps of a finite length above EPS split a block; any other (no number, an infinity, 0
    // or below 0, which would never step along the block) leaves it cut whole.
    const auto splits = [](double length) { return length >= EPS && std::isfinite(length); };
    if (!m_bDashCut || !splits(dashLength) || !splits(gapLength) || points.GetSize() == 0 ||
        codes.GetSize() == 0)
        return;
    C3DPoints q;
    q.Copy(points);
    CWordArray s;
    s.Copy(codes);
    points.RemoveAll();
    codes.RemoveAll();
    points.Add(q[0]);
    bool dash = true;
    double r = dashLength;
    for (INT_PTR k = 1; k < q.GetSize(); ++k) {
        const WORD code = k < s.GetSize() ? s[k] : 1;
        const double len = Dist3(q[k - 1], q[k]);
        double t = 0;
        while (r - EPS <= len - t) {
            t += r;
            C3DDPoint at;
            if (len < EPS)
                at = C3DDPoint(q[k].x + q[k - 1].x, q[k].y + q[k - 1].y, q[k].z + q[k - 1].z);
            else
                at = C3DDPoint((q[k].x * t + q[k - 1].x * (len - t)) / len,
                               (q[k].y * t + q[k - 1].y * (len - t)) / len,
                               (q[k].z * t + q[k - 1].z * (len - t)) / len);
            points.Add(at);
            codes.Add(dash ? code : 2);
            dash = !dash;
            r = dash ? dashLength : gapLength;
        }
        points.Add(q[k]);
        codes.Add(dash ? code : 2);
        r -= len - t;
    }
}

void CLaserCutPath::ApplyTrailingOffset(CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& codes, double a,
                                        double angle) {
    const double limit = 2 * std::sin((180 - angle) * 3.14159265 / 360);
    C3DPoints q;
    CWordArray s;
    for (INT_PTR k = 0; k < points.GetSize(); ++k) {
        // The dash split leaves the last point without a code; a code there describes no move.
        const WORD code = k < codes.GetSize() ? codes[k] : 0;
        if (q.GetSize() > 0) {
            C3DDPoint& prev = q[q.GetSize() - 1];
            if (std::fabs(prev.x - points[k].x) < EPS && std::fabs(prev.y - points[k].y) < EPS) {
                s[s.GetSize() - 1] = code;
                continue;
            }
        }
        q.Add(points[k]);
        s.Add(code);
    }
    points.RemoveAll();
    codes.RemoveAll();
    C3DDPoint& tool = ToolDirection();
    const CDPoint u0 = Unit(CDPoint(tool.x, tool.y));
    auto dir = [&](INT_PTR k) { return Unit(CDPoint(q[k + 1].x - q[k].x, q[k + 1].y - q[k].y)); };
    INT_PTR n = q.GetSize();
    if (n > 2 && q[0] == q[n - 1]) {
        INT_PTR b = 0;
        double best = (dir(0) - u0).GetLength();
        for (INT_PTR k = 1; k + 1 < n; ++k) {
            const double dist = (dir(k) - u0).GetLength();
            if (dist < best)
                best = dist, b = k;
        }
        if (b > 0) {
            q.RemoveAt(0);
            s.RemoveAt(0);
            C3DPoints rq;
            CWordArray rs;
            for (INT_PTR k = 0; k < q.GetSize(); ++k) {
                rq.Add(q[(k + b - 1) % q.GetSize()]);
                rs.Add(s[(k + b - 1) % s.GetSize()]);
            }
            rq.Add(rq[0]);
            rs.Add(rs[0]);
            q.Copy(rq);
            s.Copy(rs);
        }
    }
    n = q.GetSize();
    auto add = [&](const C3DDPoint& v, CDPoint off, WORD code) {
        C3DDPoint p(v.x + a * off.x, v.y + a * off.y, v.z);
        points.Add(p);
        codes.Add(code);
    };
    auto swivel = [&](const C3DDPoint& v, CDPoint u, CDPoint w) {
        CDPointArray arc;
        if (GetLengthArc(CDPoint(0, 0), 1, u, w) < 3.14160265) {
            GetArcPoints(arc, CDPoint(0, 0), 1, u, w, 0.01);
            for (INT_PTR k = 0; k < arc.GetSize(); ++k)
                add(v, arc[k], 1);
        } else {
            GetArcPoints(arc, CDPoint(0, 0), 1, w, u, 0.01);
            for (INT_PTR k = arc.GetSize() - 1; k >= 0; --k)
                add(v, arc[k], 1);
        }
    };
    if (n < 2) {
        for (INT_PTR k = 0; k < n; ++k)
            add(q[k], CDPoint(0, 0), s[k]);
        return;
    }
    const CDPoint u1 = dir(0);
    add(q[0], u0, s[0]);
    if ((u1 - u0).GetLength() >= limit) {
        add(q[0], u0, 1);
        swivel(q[0], u0, u1);
        add(q[0], u1, 1);
    }
    for (INT_PTR k = 1; k + 1 < n; ++k) {
        const CDPoint u = dir(k - 1), w = dir(k);
        if ((w - u).GetLength() < limit) {
            add(q[k], u, s[k]);
        } else {
            add(q[k], CDPoint(0, 0), s[k]);
            add(q[k], u, 1);
            swivel(q[k], u, w);
            add(q[k], w, 1);
        }
    }
    const CDPoint u = dir(n - 2);
    add(q[n - 1], CDPoint(0, 0), s[n - 1]);
    add(q[n - 1], u, 1);
    tool.x = u.x, tool.y = u.y;
}
