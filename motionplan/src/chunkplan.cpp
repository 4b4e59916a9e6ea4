// Planning of one piece of a 3D machine-tool job into network move records.
//
// The points come scaled so that one pulse is the same length on every axis; their fourth value is the
// point's feed (mm/min). The plan is the network laser planner's (netplan.h), in 3D:
//  1. Class: the plane directions of the segments (a direction and its reverse are one) are summed by
//     length; a piece whose one direction holds more than half of the plane length is a raster line,
//     a relief raster line when it also has kReliefZSegments or more z changes, otherwise a contour.
//  2. Ramp pulse limit of the piece (from the speed record's ramp pulse value, else by class) and the ramp
//     shares of the reachable top.
//  3. Contours with smoothing on: every run of points lying in one coordinate plane is turned into arcs
//     and lines within the job's tolerance and flattened again; every point then runs at the piece's top
//     feed.
//  4. Merging: a point between two segments of one 3D direction, or next to a segment shorter than
//     kShortSegment, is dropped, as long as the move that replaces the dropped points passes within
//     kMergeDeviation of each of them and reaches, in pulses, at least as far from the point before them
//     as each of them does. Contours get their arc attributes.
//  5. Splitting: a segment without pulses is dropped, a longer one than kMaxSegmentPulses is cut into
//     equal pieces. Pulses are counted between the points' pulse positions, the same positions the
//     encoding runs through, so a dropped point never moves the machine's end position. Raster pieces
//     are snapped to the pulse grid here, contours after the junction speeds.
//  6. Junction speeds, 0 at both ends: the 3D corner rule (below) or the straight-through speed, at most
//     the table's top speed and the travel speed; both ends of every segment are held to that segment's
//     cruise speed (the speed its record cruises at: plunge, cutting or travel speed, its z share within
//     the highest z speed, and with job speeds the feed of its end point), so no record starts or ends
//     faster than its neighbour; with the cutting flag every junction is held to the cutting speed.
//  7. Short peaks are smoothed (netplan.h), job feeds cap the junctions, and the speeds are made
//     reachable through the table along each segment's major axis.
//  8. Encoding from running pulse positions: X, Y and Z counts, the major axis, and a speed profile whose
//     target is the network reachable top, except in contours where both ends run faster than half the
//     cruise speed: those moves top out at their faster end.
//
// 3D corner rule: both directions are normalised in 3D; beyond 60 degrees the corner stops; the corner
// factor depends on how the turn changes the z share (none, within one vertical plane of an axis, or
// any); the speed is the factor over the chord of the turn, blended towards the straight-through speed
// below about 5 degrees, and in horizontal corners limited by the circle through the corner.
//
// Every path speed is in real millimetres per second; a scaled vector becomes real by dividing each
// coordinate by its axis' scale factor.
#include "chunkplan.h"

#include "decimalword.h"
#include "figurearray.h"
#include "figureparts.h"
#include "machinecontext.h"
#include "netplan.h"
#include "pulseconv.h"
#include "realequal.h"
#include "routemath.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace motionplan_detail {

using namespace motioncore;

namespace {

constexpr double kDirectionTol = 0.001; // distance of two plane unit directions taken as one direction
constexpr int kReliefZSegments = 6;     // z changes that make a raster line a relief line
constexpr int kRasterRampPulses = 100;  // ramp pulse limit without a ramp pulse value: raster pieces
constexpr int kContourRampPulses = 1000;
constexpr double kShortSegment = 0.01;   // merging: a segment shorter than this joins its neighbour
constexpr double kMergeDeviation = 0.01; // mm: merging keeps the path this near every dropped point
constexpr double kFlattenStep = 0.005;   // mm: flattening of smoothed runs
constexpr int kMaxIndexField = INT16_MAX;
constexpr int kMaxCountField = UINT16_MAX;

class ChunkPlanner {
public:
    explicit ChunkPlanner(const ChunkPlanInput& in) : m_in(in), m_sp(in.speed) {
        for (int a = 0; a < 3; ++a) {
            m_ppm[a] = NetPulsesPerMM(in.device, a);
            m_dpp[a] = NetDistPerPulse(in.device, a);
        }
    }

    size_t Plan(std::vector<tagNEWMOVELINE>& out, std::vector<CV3DDPoint>& pts);

private:
    const ChunkPlanInput& m_in;
    const tagNETSPEEDPARA& m_sp;
    PulseRatio m_ppm[3];
    double m_dpp[3] = {};
    ChunkClass m_class = kChunkContour;
    std::vector<uint32_t> m_shares;
    std::vector<tagPTLINECURVEATTR> m_attrs; // contours: one per point
    bool m_useAttrs = false;

    int64_t Position(int axis, double mm) const { return AxisPulsePosition(m_in, axis, mm, m_ppm[axis]); }
    // A point's position in pulses on each axis.
    void PulsePos(const CV3DDPoint& p, int64_t out[3]) const {
        out[0] = Position(0, p.x);
        out[1] = Position(1, p.y);
        out[2] = Position(2, p.z);
    }
    // Signed pulses of the move from a to b.
    void PulseMoveOf(const CV3DDPoint& a, const CV3DDPoint& b, int64_t d[3]) const {
        int64_t pa[3], pb[3];
        PulsePos(a, pa);
        PulsePos(b, pb);
        for (int k = 0; k < 3; ++k)
            d[k] = pb[k] - pa[k];
    }
    C3DDPoint Real(const C3DDPoint& v) const {
        return C3DDPoint(v.x / m_in.scale[0], v.y / m_in.scale[1], v.z / m_in.scale[2]);
    }
    // Path speed (mm/s) to the pulse rate factor of the major axis: that axis makes
    // pulses(major, factor x speed) pulses per second along the scaled vector d.
    double RateFactor(const C3DDPoint& d, int major) const {
        const C3DDPoint u = Unit(d);
        const double real = VectorLength(Real(u));
        const double r = std::fabs(major == 0 ? u.x : major == 1 ? u.y : u.z);
        return real > 0 ? r / real : 0;
    }
    // The speed (mm/s) a move of these signed pulses cruises at, ending at a point of feed `endFeed`
    // (mm/min).
    double CruiseSpeed(const int64_t d[3], double endFeed) const;

    void SmoothPlaneRuns(std::vector<CV3DDPoint>& pts) const;
    // Distance in real millimetres from p to the straight move from `from` to `to`.
    double RealDistance(const CV3DDPoint& p, const CV3DDPoint& from, const CV3DDPoint& to) const;
    void Merge(std::vector<CV3DDPoint>& pts) const;
    void FindArcs(std::vector<CV3DDPoint>& pts);
    void CleanAndSplit(std::vector<CV3DDPoint>& pts);
    void Snap(std::vector<CV3DDPoint>& pts) const;
    std::vector<double> JunctionSpeeds(const std::vector<CV3DDPoint>& pts,
                                       std::vector<double>& lengths) const;
    bool Encode(std::vector<tagNEWMOVELINE>& out, const std::vector<CV3DDPoint>& pts,
                const std::vector<double>& v) const;
};

double ChunkPlanner::CruiseSpeed(const int64_t d[3], double endFeed) const {
    double cruise;
    if (d[0] == 0 && d[1] == 0)
        cruise = d[2] > 0 ? m_sp.nPlungeSpeed : m_sp.nWorkSpeed; // z grows into the material
    else
        cruise = m_in.cutting ? m_sp.nWorkSpeed : m_sp.nJumpSpeed;
    if (d[2] != 0) {
        const C3DDPoint real = Real(C3DDPoint(d[0] * m_dpp[0], d[1] * m_dpp[1], d[2] * m_dpp[2]));
        cruise = std::min(cruise, m_sp.nZSpeed * VectorLength(real) / std::fabs(real.z));
    }
    if (m_in.cutting && m_in.job.nUseJobSpeeds)
        cruise = std::min(cruise, endFeed / 60);
    return cruise;
}

// Runs of points in one coordinate plane (z, else y, else x the same as at the run's first point) are
// replaced by their arc and line fit, flattened again; the run's two end points stay as they are.
void ChunkPlanner::SmoothPlaneRuns(std::vector<CV3DDPoint>& pts) const {
    const size_t n = pts.size();
    std::vector<CV3DDPoint> out;
    out.reserve(n);
    out.push_back(pts[0]);
    auto coord = [](const CV3DDPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    size_t i = 0;
    while (i + 1 < n) {
        int axis = -1;
        for (int c : {2, 1, 0})
            if (std::fabs(coord(pts[i + 1], c) - coord(pts[i], c)) <= kEps) {
                axis = c;
                break;
            }
        size_t j = i + 1;
        if (axis >= 0)
            while (j + 1 < n && std::fabs(coord(pts[j + 1], axis) - coord(pts[i], axis)) <= kEps)
                ++j;
        bool smoothed = false;
        if (axis >= 0 && j - i >= 2) {
            // The run's two free coordinates as a plane point, and back.
            const int a0 = axis == 0 ? 1 : 0, a1 = axis == 2 ? 1 : 2;
            auto flat = [&](const CV3DDPoint& p) { return CDPoint(coord(p, a0), coord(p, a1)); };
            CFigureArray lines, arcs;
            for (size_t k = i; k < j; ++k) {
                tagFIGURE f;
                f.type = FIG_LINE;
                f.pt[0] = f.pt[1] = flat(pts[k]);
                f.pt[2] = f.pt[3] = flat(pts[k + 1]);
                lines.Add(f);
            }
            ChangeBezierToArc(arcs, lines, DecimalValue(m_in.job.fSmoothTol));
            CDPointArray flatPts;
            if (GetLinePointArray(flatPts, arcs, kFlattenStep, 0) && flatPts.GetSize() >= 2) {
                const double c = coord(pts[i], axis);
                for (INT_PTR k = 1; k + 1 < flatPts.GetSize(); ++k) {
                    double xyz[3];
                    xyz[a0] = flatPts[k].x;
                    xyz[a1] = flatPts[k].y;
                    xyz[axis] = c;
                    out.emplace_back(xyz[0], xyz[1], xyz[2]);
                }
                out.push_back(pts[j]);
                smoothed = true;
            }
        }
        if (!smoothed)
            out.insert(out.end(), pts.begin() + (std::ptrdiff_t)i + 1, pts.begin() + (std::ptrdiff_t)j + 1);
        i = j;
    }
    pts.swap(out);
}

double ChunkPlanner::RealDistance(const CV3DDPoint& p, const CV3DDPoint& from, const CV3DDPoint& to) const {
    auto real = [this](const CV3DDPoint& q) { return Real(C3DDPoint(q.x, q.y, q.z)); };
    const C3DDPoint a = real(from), d = real(to) - a, q = real(p) - a;
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const double t = len2 > 0 ? std::clamp((q.x * d.x + q.y * d.y + q.z * d.z) / len2, 0.0, 1.0) : 0.0;
    return VectorLength(q - d * t);
}

void ChunkPlanner::Merge(std::vector<CV3DDPoint>& pts) const {
    // Compaction against the last kept point, as removing in place and looking again would do. A point is
    // dropped only while the move from the kept point to the next one passes within kMergeDeviation of
    // every point dropped since the kept one, so a run of short segments never becomes a straight move
    // that leaves the path. The dropped points still lie in their own slots, from `run` on.
    //
    // The millimetre limits alone would also take whole pulses away where a pulse is about as long as
    // they are: a rise of one pulse and the way back would become no move at all. So a point is dropped
    // only while the move that replaces the dropped ones reaches, in pulses of the axis that moves most,
    // at least as far from the kept point as each of them (`reach`): the pulses a merge removes lie on
    // the way of the move that takes their place, and a path that leaves its start by a pulse keeps a
    // move that does.
    //
    // `worst` bounds their distance from the current move. When the move's end advances from e to e',
    // every point of the old move lies within dist(e, new move) of the new one, so the bound grows by that
    // much (the point just dropped was e itself); only when the bound exceeds the deviation are the
    // dropped points measured again. A straight run is so checked in one step per point.
    auto vec = [](const CV3DDPoint& a, const CV3DDPoint& b) {
        return C3DDPoint(b.x - a.x, b.y - a.y, b.z - a.z);
    };
    // Pulses of the axis that moves most from the kept point to a point at pulse position q.
    int64_t keptPos[3] = {};
    auto reachOf = [&keptPos](const int64_t q[3]) -> int64_t {
        return std::max(
            {std::llabs(q[0] - keptPos[0]), std::llabs(q[1] - keptPos[1]), std::llabs(q[2] - keptPos[2])});
    };
    if (!pts.empty())
        PulsePos(pts[0], keptPos);
    size_t kept = 0, run = 1;
    double worst = 0;
    int64_t reach = 0; // the farthest reach of the points dropped since the kept one
    for (size_t i = 1; i < pts.size(); ++i) {
        if (i + 1 < pts.size()) {
            const C3DDPoint a = vec(pts[kept], pts[i]), b = vec(pts[i], pts[i + 1]);
            if (VectorLength(a) < kShortSegment || VectorLength(b) < kShortSegment ||
                VectorLength(Unit(a) - Unit(b)) < kCollinearTol) {
                double bound = worst + RealDistance(pts[i], pts[kept], pts[i + 1]);
                if (bound > kMergeDeviation) {
                    bound = 0;
                    for (size_t k = run; k <= i && bound <= kMergeDeviation; ++k)
                        bound = std::max(bound, RealDistance(pts[k], pts[kept], pts[i + 1]));
                }
                if (bound <= kMergeDeviation) { // the pulses only of a point the deviation would drop
                    int64_t here[3], next[3];
                    PulsePos(pts[i], here);
                    PulsePos(pts[i + 1], next);
                    const int64_t runReach = std::max(reach, reachOf(here));
                    if (runReach <= reachOf(next)) {
                        worst = bound;
                        reach = runReach;
                        continue;
                    }
                }
            }
        }
        pts[++kept] = pts[i];
        PulsePos(pts[kept], keptPos);
        run = i + 1;
        worst = 0;
        reach = 0;
    }
    pts.resize(kept + 1);
}

void ChunkPlanner::FindArcs(std::vector<CV3DDPoint>& pts) {
    CArray<CV3DDPoint, CV3DDPoint&> real;
    real.SetSize((INT_PTR)pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const C3DDPoint r = Real(C3DDPoint(pts[i].x, pts[i].y, pts[i].z));
        real[(INT_PTR)i] = CV3DDPoint(r.x, r.y, r.z, pts[i].w);
    }
    CPtLineCurveAttrArray attrs;
    Set3DLineCurveAttr(attrs, real);
    m_useAttrs = attrs.GetSize() == (INT_PTR)pts.size();
    m_attrs.assign(attrs.GetData(), attrs.GetData() + (m_useAttrs ? attrs.GetSize() : 0));
}

void ChunkPlanner::CleanAndSplit(std::vector<CV3DDPoint>& pts) {
    std::vector<CV3DDPoint> out;
    std::vector<tagPTLINECURVEATTR> outAttrs;
    out.reserve(pts.size());
    auto push = [&](const CV3DDPoint& p, size_t attrOf) {
        out.push_back(p);
        if (m_useAttrs)
            outAttrs.push_back(m_attrs[attrOf]);
    };
    push(pts[0], 0);
    for (size_t i = 1; i < pts.size(); ++i) {
        const CV3DDPoint from = out.back();
        int64_t d[3];
        PulseMoveOf(from, pts[i], d);
        const int64_t m = std::max({std::llabs(d[0]), std::llabs(d[1]), std::llabs(d[2])});
        if (m == 0)
            continue; // the point lies on the same pulse position as the one kept before it
        if (m > kMaxSegmentPulses) {
            const int64_t pieces = (m + kMaxSegmentPulses - 1) / kMaxSegmentPulses;
            for (int64_t k = 1; k < pieces; ++k) {
                const double t = (double)k / (double)pieces;
                push(CV3DDPoint(from.x + (pts[i].x - from.x) * t, from.y + (pts[i].y - from.y) * t,
                                from.z + (pts[i].z - from.z) * t, pts[i].w),
                     i);
            }
        }
        push(pts[i], i);
    }
    pts.swap(out);
    m_attrs.swap(outAttrs);
}

// Each point onto the pulse positions of its axes; the unified device counts them as they are.
void ChunkPlanner::Snap(std::vector<CV3DDPoint>& pts) const {
    for (auto& p : pts) {
        p.x = Position(0, p.x) * m_dpp[0];
        p.y = Position(1, p.y) * m_dpp[1];
        p.z = Position(2, p.z) * m_dpp[2];
    }
}

std::vector<double> ChunkPlanner::JunctionSpeeds(const std::vector<CV3DDPoint>& pts,
                                                 std::vector<double>& lengths) const {
    const size_t n = pts.size();
    const PlanTable& t = m_in.table;
    const double top =
        std::min((double)kNetPlanClock / t.periods[t.size - 1] * m_dpp[0], (double)m_sp.nJumpSpeed);
    std::vector<double> v(n, 0.0);
    lengths.assign(n - 1, 0.0);
    std::vector<C3DDPoint> seg(n - 1);
    for (size_t s = 0; s + 1 < n; ++s) {
        seg[s] = C3DDPoint(pts[s + 1].x - pts[s].x, pts[s + 1].y - pts[s].y, pts[s + 1].z - pts[s].z);
        lengths[s] = VectorLength(seg[s]);
    }
    for (size_t j = 1; j + 1 < n; ++j) {
        const C3DDPoint& a = seg[j - 1];
        const C3DDPoint& b = seg[j];
        v[j] = VectorLength(Unit(a) - Unit(b)) < kCollinearTol
                   ? top
                   : ChunkCornerSpeed(Real(a), Real(b), top, m_sp);
        if (m_in.cutting)
            v[j] = std::min(v[j], (double)m_sp.nWorkSpeed);
    }
    // Both ends of every segment at most its cruise speed: plunges at the plunge speed, the z share
    // within the highest z speed, job feeds.
    for (size_t s = 0; s + 1 < n; ++s) {
        int64_t d[3];
        PulseMoveOf(pts[s], pts[s + 1], d);
        const double cruise = CruiseSpeed(d, pts[s + 1].w);
        v[s] = std::min(v[s], cruise);
        v[s + 1] = std::min(v[s + 1], cruise);
    }
    v[0] = v[n - 1] = 0;
    return v;
}

bool ChunkPlanner::Encode(std::vector<tagNEWMOVELINE>& out, const std::vector<CV3DDPoint>& pts,
                          const std::vector<double>& v) const {
    const PlanTable& t = m_in.table;
    std::vector<C3DDPoint> plain(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        plain[i] = C3DDPoint(pts[i].x, pts[i].y, pts[i].z);
    const std::vector<uint16_t> flags(pts.size(), 1); // no jump rule: every count is kept as it is
    auto pulses = [this](int axis, double mm) { return MMToPulses(mm, m_ppm[axis]); };
    const uint8_t on = m_in.cutting ? MOVE_LASER_ON : 0;
    bool ok = true;
    ForEachPulseMove(plain, flags, pulses, true, [&](size_t r, const PulseMove& mv) {
        if (!ok)
            return;
        if (mv.X > kMaxCountField || mv.Y > kMaxCountField || mv.Z != std::llabs(mv.dz)) {
            ok = false;
            return;
        }
        int major = mv.Y > mv.X ? 1 : 0;
        if (mv.Z > mv.X && mv.Z > mv.Y)
            major = 2;
        const int count = (int)(major == 0 ? mv.X : major == 1 ? mv.Y : mv.Z);
        const int64_t d[3] = {mv.dx, mv.dy, mv.dz};
        const C3DDPoint dv(mv.dx * m_dpp[0], mv.dy * m_dpp[1], mv.dz * m_dpp[2]);
        const double factor = RateFactor(dv, major);
        const double cruise = CruiseSpeed(d, pts[r].w);
        auto period = [&](double speed) {
            return PlanPeriodOfRate(t, kNetPlanClock, MMToPulses(factor * speed, m_ppm[major]));
        };
        const uint32_t o = period(cruise);
        const uint32_t m = std::max(period(v[r - 1]), o), e = std::max(period(v[r]), o);
        const uint32_t slower = std::max(m, e), faster = std::min(m, e);
        const bool climb = m_class == kChunkRaster || (uint64_t)slower >= 2ull * o;
        const uint32_t target = climb ? NetReachableTop(t, m_shares, count, slower, faster, o) : faster;
        const SpeedFields sf = PlanSpeedFields(t, t.Index(target), count, slower, faster, m >= e);
        if (!SpeedFieldsFit(sf)) {
            ok = false;
            return;
        }
        tagNEWMOVELINE rec{};
        mv.PutCounts(rec);
        rec.byAxis = (uint8_t)(on | major);
        PutSpeedFields(rec, sf);
        out.push_back(rec);
    });
    return ok;
}

size_t ChunkPlanner::Plan(std::vector<tagNEWMOVELINE>& out, std::vector<CV3DDPoint>& pts) {
    out.clear();
    if (pts.size() < 2)
        return 0;
    double topFeed = 0;
    for (const auto& p : pts)
        topFeed = std::max(topFeed, p.w);
    m_class = ClassifyChunk(pts);

    // The ramp pulse limit of this piece, in the library's planning context.
    int64_t limit = m_class == kChunkContour ? kContourRampPulses : kRasterRampPulses;
    if (m_sp.nSweepRampLen > 0)
        limit = std::min<int64_t>((int64_t)m_sp.nSweepRampLen * m_in.device.axis[0].wPulses * 100 /
                                      m_in.device.axis[0].nLead,
                                  INT32_MAX);
    g_nMachineRampPulseLimit = (int)limit;
    m_shares = RampShares(m_in.table, g_nMachineRampPulseLimit);

    if (m_class == kChunkContour && m_in.job.nSmooth) {
        SmoothPlaneRuns(pts);
        for (auto& p : pts)
            p.w = topFeed;
    }
    Merge(pts);
    m_useAttrs = false;
    m_attrs.clear();
    if (m_class == kChunkContour) {
        FindArcs(pts);
        for (auto& p : pts)
            p.w = topFeed;
    }
    CleanAndSplit(pts);
    if (m_class != kChunkContour)
        Snap(pts); // splitting left no two neighbours on one pulse position
    if (pts.size() < 2)
        return 0;

    std::vector<double> lengths;
    std::vector<double> v = JunctionSpeeds(pts, lengths);
    SmoothShortPeaks(v, lengths, g_dMachinePeakLength);
    if (m_class == kChunkContour)
        Snap(pts);
    if (m_in.cutting && m_in.job.nUseJobSpeeds)
        for (size_t j = 0; j < pts.size(); ++j)
            v[j] = std::min(v[j], pts[j].w / 60);

    std::vector<C3DDPoint> plain(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        plain[i] = C3DDPoint(pts[i].x, pts[i].y, pts[i].z);
    MakeSegmentsReachable(m_in.table, kNetPlanClock, plain, v, [this](const C3DDPoint& d) {
        return MajorAxisDrive(d, m_ppm, m_dpp,
                              [this](const C3DDPoint& u, int major) { return RateFactor(u, major); });
    });
    if (!Encode(out, pts, v))
        out.clear();
    return out.size();
}

// Index of a plane direction: directions within kDirectionTol of each other are one, the first known
// one keeping the length. Directions are bucketed by angle so that a contour of many directions stays
// linear; a chord of kDirectionTol spans less than two buckets.
class DirectionTotals {
public:
    void Add(double ux, double uy, double length) {
        const double angle = std::atan2(uy, ux);
        // An angle within +-pi; a direction not a number is taken in bucket 0.
        const int64_t cell = WholeWithin<int64_t>(angle / kDirectionTol, WHOLE_FLOOR, 0);
        int best = -1;
        for (int64_t c = cell - 2; c <= cell + 2; ++c) {
            const auto it = m_cells.find(c);
            if (it == m_cells.end())
                continue;
            for (int idx : it->second) {
                const double dx = m_dirs[(size_t)idx].x - ux, dy = m_dirs[(size_t)idx].y - uy;
                if (std::sqrt(dx * dx + dy * dy) < kDirectionTol && (best < 0 || idx < best))
                    best = idx;
            }
        }
        if (best < 0) {
            best = (int)m_dirs.size();
            m_dirs.emplace_back(ux, uy);
            m_totals.push_back(0);
            m_cells[cell].push_back(best);
        }
        m_totals[(size_t)best] += length;
    }
    bool Dominant() const {
        double sum = 0, most = 0;
        for (double t : m_totals) {
            sum += t;
            most = std::max(most, t);
        }
        return most > sum / 2;
    }

private:
    std::vector<CDPoint> m_dirs;
    std::vector<double> m_totals;
    std::unordered_map<int64_t, std::vector<int>> m_cells;
};

} // namespace

int64_t AxisPulsePosition(const ChunkPlanInput& in, int axis, double scaled, const PulseRatio& coarse) {
    if (axis == 0 && in.angleScale > 0)
        return ScaledMMToPulses(scaled, in.angleScale, in.turn, in.turn);
    if (IsExactZero(in.own[axis].pulses))
        return MMToPulses(scaled, coarse);
    return ScaledMMToPulses(scaled, in.scale[axis], in.own[axis], coarse);
}

bool CheckChunkPlanInput(const ChunkPlanInput& in, const std::vector<CV3DDPoint>& points) {
    if (!CheckPlanTable(in.table) || in.table.size > kMaxIndexField + 1)
        return false;
    double ppm[3];
    for (int a = 0; a < 3; ++a) {
        const double d = NetDistPerPulse(in.device, a);
        ppm[a] = NetPulsesPerMM(in.device, a);
        if (!(d > 0) || !std::isfinite(d) || !(ppm[a] > 0) || !std::isfinite(ppm[a]))
            return false;
        if (!(in.scale[a] > 0) || !std::isfinite(in.scale[a]))
            return false;
    }
    for (const auto& p : points)
        if (!PointWithinPulseRange(C3DDPoint(p.x, p.y, p.z), ppm) || !std::isfinite(p.w))
            return false;
    return true;
}

ChunkClass ClassifyChunk(const std::vector<CV3DDPoint>& points) {
    DirectionTotals dirs;
    int zSegments = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const double dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
        const double plane = std::sqrt(dx * dx + dy * dy);
        if (plane > kEps) {
            double ux = dx / plane, uy = dy / plane;
            // A direction and its reverse are one: turned so that x is not negative, and y not negative
            // where x is 0 within the tolerance.
            if (ux < -kEps || (std::fabs(ux) <= kEps && uy < 0))
                ux = -ux, uy = -uy;
            dirs.Add(ux, uy, plane);
        }
        if (std::fabs(points[i].z - points[i - 1].z) > kEps)
            ++zSegments;
    }
    if (!dirs.Dominant())
        return kChunkContour;
    return zSegments < kReliefZSegments ? kChunkRaster : kChunkRelief;
}

double ChunkCornerSpeed(const C3DDPoint& a, const C3DDPoint& b, double limit, const tagNETSPEEDPARA& sp) {
    const C3DDPoint ua = Unit(a), ub = Unit(b);
    const C3DDPoint d = ub - ua;
    const double e = VectorLength(d);
    if (e > kCornerChordMax || e > 1)
        return 0;
    // Corner factor: turns that keep the z share, turns within a vertical plane of an axis, other turns.
    int factor = sp.nComplexAcc;
    if (std::fabs(d.z) < kEps)
        factor = sp.nCornerAcc;
    else if (std::fabs(d.x) < kEps || std::fabs(d.y) < kEps)
        factor = sp.nZAcc;
    const double cosTurn = (2 - e * e) / 2;
    const double s = std::sqrt(std::max(0.0, 1 - cosTurn * cosTurn));
    if (s < kEps)
        return limit;
    double w = std::min(CornerChordSpeed(e, factor / 100.0, limit), limit);
    if (std::fabs(ua.z) < kEps && std::fabs(ub.z) < kEps)
        w = std::min(w, NetRadiusSpeed(a, b, s, sp));
    return w;
}

size_t PlanChunkMoves(std::vector<tagNEWMOVELINE>& out, std::vector<CV3DDPoint>& points,
                      const ChunkPlanInput& in) {
    out.clear();
    if (points.size() < 2 || !CheckChunkPlanInput(in, points))
        return 0;
    ChunkPlanner planner(in);
    return planner.Plan(out, points);
}

} // namespace motionplan_detail
