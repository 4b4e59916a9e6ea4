/*
 * Turns a checked polyline into the move records of a network laser or rotary job. One planner
 * object serves one call: its passes run in a fixed order and share the axis scales and pulse
 * ratios that the first pass sets, plus the point attributes, which have to stay index-aligned
 * with the points. Points and flags are rewritten in place from pass to pass, while junction
 * speeds, once computed, are only lowered before encoding turns them into table periods. The free
 * functions after the class hold the numeric rules for corners, peaks, ramps and wrapping; they
 * keep no state.
 */
#include "netplan.h"

#include "figuregeom.h"
#include "pulseconv.h"
#include "pulsetable.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace motioncore {

// Two unit vectors at an angle t lie sqrt(2 - 2 cos t) apart, so turns can be compared without an
// arc cosine: 60 degrees gives about 1, a right angle about 1.41.
const double kCornerChordMax = std::sqrt(2 - 2 * std::cos(1.04719755));     // 60 degrees
const double kCornerChordBlend = std::sqrt(2 - 2 * std::cos(0.0872664625)); // about 5 degrees

namespace {

// Lowering one peak can turn its neighbour into a new one, so the sweeps repeat; this bounds the
// work on a run.
constexpr int kPeakSweeps = 4;
constexpr double kNetPi = 3.14159265;

class NetLaserPlanner {
public:
    // Rotary overrides two inputs: arcs are ignored, and direct mode is off, so rotary corners go
    // through the corner rule instead of the stop-or-straight choice.
    NetLaserPlanner(const NetPlanInput& in, const ArcService* arcs)
        : m_in(in), m_arcs(in.rotary ? nullptr : arcs), m_direct(in.direct && !in.rotary),
          m_shares(RampShares(in.table, in.rampPulseLimit)) {}

    size_t Plan(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags);

private:
    // Held by reference, so the input must outlive the planner.
    const NetPlanInput& m_in;
    const ArcService* m_arcs;
    const bool m_direct;
    const std::vector<uint32_t> m_shares;
    double m_s[3] = {1, 1, 1};
    PulseRatio m_ppm[3];
    PulseRatio m_own[3]; // each axis' own ratio, before equalisation
    double m_dpp[3] = {};
    std::vector<PointAttr> m_attrs;
    bool m_useArcs = false;

    // Pulses of a length in the equalised space (differences, speeds).
    int Pulses(int axis, double mm) const { return MMToPulses(mm, m_ppm[axis]); }
    // The pulse position of a coordinate of the equalised space: on its axis' own ratio.
    int Position(int axis, double mm) const {
        return ScaledMMToPulses(mm, m_s[axis], m_own[axis], m_ppm[axis]);
    }
    // Compares the same positions that Snap later writes, so a segment judged to stand still here
    // is one whose ends snap to the same grid point.
    bool SamePosition(const C3DDPoint& a, const C3DDPoint& b) const {
        return Position(0, a.x) == Position(0, b.x) && Position(1, a.y) == Position(1, b.y) &&
               Position(2, a.z) == Position(2, b.z);
    }
    // The tolerance of 0.001 is a turn of about 0.06 degrees. A repeated point gives a zero
    // vector, which is a distance of 1 from a real direction, so it is not merged here but left to
    // the cleaning pass.
    bool Collinear(const C3DDPoint& a, const C3DDPoint& b, const C3DDPoint& c) const {
        const C3DDPoint u1 = Unit(b - a), u2 = Unit(c - b);
        return VectorLength(u1 - u2) < kCollinearTol;
    }
    uint32_t PeriodOfRate(double rate) const { return PlanPeriodOfRate(m_in.table, kNetPlanClock, rate); }
    // Path speed (mm/s) to scaled speed along the major axis: pulses per second on that axis are
    // pulses(major, factor x speed). Plane moves take their direction in x and y, moves on axis 2 their
    // direction in all three axes. 0 when the move has no such direction.
    double RateFactor(const C3DDPoint& d, int major) const {
        C3DDPoint u = d;
        if (major != 2)
            u.z = 0;
        if (VectorLength(u) < kEps)
            return 0;
        u = Unit(u);
        // Machine length of a scaled unit vector. With an x scale of 2, a move along x has real =
        // 0.5 and factor 2: 10 mm/s becomes 20 scaled mm/s, which at 0.02 mm per pulse is the 1000
        // pulses/s that 10 mm/s needs on a 0.01 mm axis.
        const double real = std::sqrt(u.x * u.x / (m_s[0] * m_s[0]) + u.y * u.y / (m_s[1] * m_s[1]) +
                                      u.z * u.z / (m_s[2] * m_s[2]));
        const double r = std::fabs(major == 0 ? u.x : major == 1 ? u.y : u.z);
        return real > 0 ? r / real : 0;
    }
    // A scaled segment vector in millimetres of the machine (z only for rotary jobs).
    C3DDPoint Real(const C3DDPoint& d) const {
        return C3DDPoint(d.x / m_s[0], d.y / m_s[1], m_in.rotary ? d.z / m_s[2] : d.z);
    }

    void Equalise(std::vector<C3DDPoint>& pts);
    bool Unwind(std::vector<C3DDPoint>& pts) const;
    void Merge(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) const;
    void FindArcs(const std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags);
    void CleanAndSplit(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags);
    std::vector<double> JunctionSpeeds(const std::vector<C3DDPoint>& pts,
                                       const std::vector<uint16_t>& flags) const;
    void SmoothPeaks(const std::vector<C3DDPoint>& pts, std::vector<double>& v) const;
    void MakeReachable(const std::vector<C3DDPoint>& pts, std::vector<double>& v) const;
    void Snap(std::vector<C3DDPoint>& pts) const;
    void Encode(std::vector<tagNEWMOVELINE>& out, const std::vector<C3DDPoint>& pts,
                const std::vector<uint16_t>& flags, const std::vector<double>& v) const;
};

void NetLaserPlanner::Equalise(std::vector<C3DDPoint>& pts) {
    // A copy, because the axis records are overwritten below while the caller's input stays as it
    // is.
    tagNETDEVICEPARA dev = m_in.device;
    const double d[3] = {NetDistPerPulse(dev, 0), NetDistPerPulse(dev, 1), NetDistPerPulse(dev, 2)};
    int k = 0;
    if (d[1] > d[k])
        k = 1;
    if (d[2] > d[k])
        k = 2;
    // The coarsest axis keeps scale 1 and finer ones get more. With 0.01, 0.02 and 0.02 mm per
    // pulse the scales are 2, 1 and 1. The own ratios have to be read here, before the next loop
    // but one replaces the axis records.
    for (int i = 0; i < 3; ++i) {
        m_s[i] = d[k] / d[i];
        m_own[i] = NetPulsesPerMM(dev, i);
    }
    for (auto& p : pts)
        p.x *= m_s[0], p.y *= m_s[1], p.z *= m_s[2];
    for (int i = 0; i < 3; ++i)
        if (i != k)
            dev.axis[i] = dev.axis[k];
    for (int i = 0; i < 3; ++i) {
        m_ppm[i] = NetPulsesPerMM(dev, i);
        m_dpp[i] = NetDistPerPulse(dev, i);
    }
}

bool NetLaserPlanner::Unwind(std::vector<C3DDPoint>& pts) const {
    // The circumference is scaled like z, so this pass can only run after Equalise.
    const double c = m_s[2] * m_in.circumference;
    double prev = pts[0].z;
    const double limit = (double)INT32_MAX - 1;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double z = pts[i].z;
        // The difference is taken between original coordinates and added to the already unwound
        // predecessor. With C = 100, the points 95, 5, 15 become 95, 105, 115. This is why prev
        // keeps the original z after the array entry is overwritten.
        pts[i].z = pts[i - 1].z + WrapRotary(z - prev, c);
        prev = z;
        // Written as a negated comparison so that NaN also ends the plan.
        if (!(std::fabs(pts[i].z * m_ppm[2]) < limit))
            return false;
    }
    return true;
}

void NetLaserPlanner::Merge(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) const {
    MergeCollinearPoints(pts, flags, [this](const C3DDPoint& a, const C3DDPoint& b, const C3DDPoint& c) {
        return Collinear(a, b, c);
    });
}

void NetLaserPlanner::FindArcs(const std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) {
    m_attrs.clear();
    m_useArcs = false;
    if (m_direct || !m_arcs || !m_arcs->attributes)
        return;
    // The service measures radii, so it gets x and y back in machine millimetres. It runs on the
    // merged points, because its records are matched to them by index.
    std::vector<C3DDPoint> real(pts);
    for (auto& p : real)
        p.x /= m_s[0], p.y /= m_s[1];
    m_arcs->attributes(real, flags, m_attrs);
    // Any other number of records could not be matched to the points, so arc handling is then
    // switched off as a whole.
    m_useArcs = m_attrs.size() == pts.size();
    if (!m_useArcs)
        m_attrs.clear();
}

void NetLaserPlanner::CleanAndSplit(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) {
    CleanAndSplitPoints(
        pts, flags, m_useArcs ? &m_attrs : nullptr,
        [this](const C3DDPoint& d) {
            return std::max({std::abs(Pulses(0, d.x)), std::abs(Pulses(1, d.y)), std::abs(Pulses(2, d.z))});
        },
        [this](const C3DDPoint& a, const C3DDPoint& b) { return SamePosition(a, b); });
}

std::vector<double> NetLaserPlanner::JunctionSpeeds(const std::vector<C3DDPoint>& pts,
                                                    const std::vector<uint16_t>& flags) const {
    const size_t n = pts.size();
    const PlanTable& t = m_in.table;
    // Speed at the table's last, shortest period: a period of 5 gives 200000 pulses/s, which at
    // 0.01 mm per pulse is 2000 mm/s.
    const double top = (double)kNetPlanClock / t.periods[t.size - 1] * m_dpp[0];
    const tagNETSPEEDPARA& sp = m_in.speed;
    std::vector<double> v(n, 0.0);
    // The first and last points are left at 0, so the path starts and ends at rest.
    for (size_t j = 1; j + 1 < n; ++j) {
        if (m_direct)
            v[j] = Collinear(pts[j - 1], pts[j], pts[j + 1]) ? top : 0;
        else
            v[j] = NetCornerSpeed(Real(pts[j] - pts[j - 1]), Real(pts[j + 1] - pts[j]), top, sp, m_in.rotary);
    }
    HoldToCruise(v, flags, m_direct, sp.nWorkSpeed, sp.nJumpSpeed);
    return v;
}

void NetLaserPlanner::SmoothPeaks(const std::vector<C3DDPoint>& pts, std::vector<double>& v) const {
    std::vector<double> lengths(pts.size() - 1);
    for (size_t s = 0; s + 1 < pts.size(); ++s)
        lengths[s] = VectorLength(pts[s + 1] - pts[s]);
    SmoothShortPeaks(v, lengths, m_in.rampLengthLimit);
}

void NetLaserPlanner::MakeReachable(const std::vector<C3DDPoint>& pts, std::vector<double>& v) const {
    MakeSegmentsReachable(m_in.table, kNetPlanClock, pts, v, [this](const C3DDPoint& d) {
        return MajorAxisDrive(d, m_ppm, m_dpp,
                              [this](const C3DDPoint& u, int major) { return RateFactor(u, major); });
    });
}

// Each point onto the pulse positions of its axes; the equalised space counts them as they are.
void NetLaserPlanner::Snap(std::vector<C3DDPoint>& pts) const {
    for (auto& p : pts) {
        p.x = Position(0, p.x) * m_dpp[0];
        p.y = Position(1, p.y) * m_dpp[1];
        p.z = Position(2, p.z) * m_dpp[2];
    }
}

void NetLaserPlanner::Encode(std::vector<tagNEWMOVELINE>& out, const std::vector<C3DDPoint>& pts,
                             const std::vector<uint16_t>& flags, const std::vector<double>& v) const {
    const PlanTable& t = m_in.table;
    const tagNETSPEEDPARA& sp = m_in.speed;
    auto pulses = [this](int axis, double mm) { return Pulses(axis, mm); };
    // Passing true for zAlone lets moves without plane pulses through. Moves with no pulses at all
    // are never emitted, so count is at least 1.
    ForEachPulseMove(pts, flags, pulses, true, [&](size_t r, const PulseMove& mv) {
        // The flag belongs to the segment that starts at point r - 1, whereas the speeds of both
        // its ends are needed below.
        const int f = flags[r - 1];
        int major = mv.Y > mv.X ? 1 : 0;
        int count = (int)(major ? mv.Y : mv.X);
        // A move in z alone drives axis 2 (it would make no pulse on a plane axis); a rotary move whose
        // turn is its longest axis does so too.
        if ((mv.X == 0 && mv.Y == 0) || (m_in.rotary && mv.Z > mv.X && mv.Z > mv.Y))
            major = 2, count = (int)mv.Z;
        // The direction is rebuilt from the counts actually sent, not from the points, because a
        // move starts where the machine is and may carry pulses left over from the previous one.
        const C3DDPoint d(mv.dx < 0 ? -mv.X * m_dpp[0] : mv.X * m_dpp[0],
                          mv.dy < 0 ? -mv.Y * m_dpp[1] : mv.Y * m_dpp[1],
                          mv.dz < 0 ? -mv.Z * m_dpp[2] : mv.Z * m_dpp[2]);
        const double factor = RateFactor(d, major);
        const double cruise = f == 0 ? sp.nJumpSpeed : sp.nWorkSpeed;
        tagNEWMOVELINE rec{};
        mv.PutCounts(rec);
        rec.byAxis = MoveAxisByte(major, f, true);
        // Both ends have to lie on an arc; a segment that merely touches one gets the normal ramp
        // calculation. The index is valid because cleaning and splitting keep the attributes
        // aligned and snapping adds or drops no points.
        const bool onArcs = m_useArcs && (m_attrs[r - 1].bits & kAttrOnArc) && (m_attrs[r].bits & kAttrOnArc);
        SetRecordSpeeds(rec, t, count, PeriodOfRate(Pulses(major, factor * v[r - 1])),
                        PeriodOfRate(Pulses(major, factor * v[r])),
                        PeriodOfRate(Pulses(major, factor * cruise)), onArcs,
                        [&](uint32_t slower, uint32_t faster, uint32_t c) {
                            return NetReachableTop(t, m_shares, count, slower, faster, c);
                        });
        out.push_back(rec);
    });
}

size_t NetLaserPlanner::Plan(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& pts,
                             std::vector<uint16_t>& flags) {
    out.clear();
    // Callers may pass one flag fewer than points; the padding gives every point an entry, so the
    // later passes can move flags and points together.
    flags.resize(pts.size(), 0);
    Equalise(pts);
    if (m_in.rotary && !Unwind(pts))
        return 0;
    // Rotary jobs merge even when points are to be kept. This has to follow Unwind: across the
    // seam, a step from 95 to 5 would otherwise look like a reversal and not like part of a
    // straight run.
    if (!m_in.keepPoints || m_in.rotary)
        Merge(pts, flags);
    FindArcs(pts, flags);
    CleanAndSplit(pts, flags);
    // Cleaning can drop every segment of a path shorter than a pulse, and the speed pass needs at
    // least one.
    if (pts.size() < 2)
        return 0;
    std::vector<double> v = JunctionSpeeds(pts, flags);
    if (!m_direct)
        SmoothPeaks(pts, v);
    // Runs after the other speed passes, so the speeds it leaves are the ones encoded.
    MakeReachable(pts, v);
    Snap(pts);
    Encode(out, pts, flags, v);
    return out.size();
}

} // namespace

// Each run goes from its first moving point b to e, the next stopped point or the last one. Speeds
// at b and e serve as neighbours but are not changed themselves.
void SmoothShortPeaks(std::vector<double>& v, const std::vector<double>& lengths, double limit) {
    const size_t n = v.size();
    size_t from = 1;
    while (from + 1 < n) {
        size_t b = from;
        while (b < n && !(v[b] > kEps))
            ++b;
        if (b + 1 >= n)
            break;
        size_t e = b + 1;
        while (e + 1 < n && !(v[e] < kEps))
            ++e;
        for (int sweep = 0; sweep < kPeakSweeps && e - b >= 2; ++sweep) {
            bool changed = false;
            for (size_t j = b + 1; j < e; ++j) {
                const double a = v[j - 1], mid = v[j], c = v[j + 1];
                if (!(mid > a + kEps && mid > c + kEps))
                    continue;
                const double l1 = lengths[j - 1], l2 = lengths[j];
                // Weighted by length: neighbours at 100 and 120 with segments of 1 and 3 mm give
                // 100 + 20 * 1 / 4 = 105. The result is stored at once, so the next junction in
                // the sweep already sees it.
                const double lowered = a + (c - a) * l1 / (l1 + l2);
                // Two segments of length 0 make lowered NaN; the comparison then fails and the
                // speed stays.
                if (lowered < mid && l1 < limit && l2 < limit) {
                    v[j] = lowered;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
        from = e + 1;
    }
}

bool CheckNetPlanInput(const NetPlanInput& in, const std::vector<C3DDPoint>& points,
                       const std::vector<uint16_t>& flags) {
    if (!CheckPlanTable(in.table))
        return false;
    double ppm[3];
    for (int a = 0; a < 3; ++a) {
        const double d = NetDistPerPulse(in.device, a);
        ppm[a] = NetPulsesPerMM(in.device, a);
        if (!(d > 0) || !std::isfinite(d) || !(ppm[a] > 0))
            return false;
    }
    if (in.rotary && !(in.circumference > 0 && std::isfinite(in.circumference)))
        return false;
    // Adding 1 to the flag count avoids an unsigned underflow that subtracting from an empty point
    // list would cause.
    if (points.size() < 2 || flags.size() + 1 < points.size())
        return false;
    return PointsWithinPulseRange(points, ppm);
}

size_t PlanNetLaserMoves(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& points,
                         std::vector<uint16_t>& flags, const NetPlanInput& in, const ArcService* arcs) {
    NetLaserPlanner planner(in, arcs);
    return planner.Plan(out, points, flags);
}

double WrapRotary(double dz, double circumference) {
    // Without this test a circumference of 0 would make the remainder NaN. An exact half turn goes
    // to the even number of turns: with C = 100, 50 stays 50 but 150 becomes -50.
    if (!(circumference > 0) || !std::isfinite(dz))
        return dz;
    // The remainder of the division by C rounded to the nearest whole turn: always within [-C/2, C/2].
    return std::remainder(dz, circumference);
}

// Entry 0 stays 0. For counts 5, 10, 20, 30 the sums are 0, 10, 30, 60; a limit of 30 halves them
// to 0, 5, 15, 30. A limit of 0 or less makes all shares 0, and a limit at or above the sum leaves
// them unscaled.
std::vector<uint32_t> RampShares(const PlanTable& t, int rampPulseLimit) {
    std::vector<uint32_t> k((size_t)std::max(t.size, 0), 0);
    uint64_t sum = 0;
    for (int i = 1; i < t.size; ++i) {
        sum += t.counts[i];
        k[(size_t)i] = (uint32_t)std::min<uint64_t>(sum, UINT32_MAX);
    }
    if (sum > 0 && (double)rampPulseLimit / (double)sum < 1) {
        const double share = std::max(0.0, (double)rampPulseLimit / (double)sum);
        for (auto& e : k)
            e = WholeWithin<uint32_t>(e * share, WHOLE_TRUNCATE, 0); // share below 1: within e
    }
    return k;
}

SegmentDrive MajorAxisDrive(const C3DDPoint& d, const PulseRatio ppm[3], const double dpp[3],
                            const std::function<double(const C3DDPoint&, int)>& rateFactor) {
    const int cx = std::abs(MMToPulses(d.x, ppm[0])), cy = std::abs(MMToPulses(d.y, ppm[1])),
              cz = std::abs(MMToPulses(d.z, ppm[2]));
    int major = cy > cx ? 1 : 0;
    SegmentDrive s;
    s.count = std::max(cx, cy);
    // z has to beat both plane counts; on a tie the plane axis stays major.
    if (cz > cx && cz > cy)
        major = 2, s.count = cz;
    s.factor = rateFactor(d, major);
    s.dpp = dpp[major];
    const PulseRatio axisPpm = ppm[major];
    // The ratio is captured by value, because the returned function outlives this call's local
    // variables.
    s.pulses = [axisPpm](double mm) { return MMToPulses(mm, axisPpm); };
    return s;
}

// Higher indexes are faster. The climb from p to q is paid first; if the pulses run out there, the
// target is q. Shares only enter the stopping test and are not subtracted, so a larger share ends
// the climb earlier.
uint32_t NetReachableTop(const PlanTable& t, const std::vector<uint32_t>& shares, int count, uint32_t p,
                         uint32_t q, uint32_t c) {
    const int i = t.Index(p), a = t.Index(q), e = t.Index(c);
    if (a >= e)
        return c;
    int64_t j = count;
    for (int k = i; k <= a; ++k) {
        if (t.counts[k] >= j)
            return q;
        j -= t.counts[k];
    }
    if (j <= 0)
        return q;
    // Half of the rest is for climbing above q, half for coming back down. With 10 pulses per
    // entry, no shares, p at index 0, q at 1, cruise at 5 and 70 pulses: 50 remain after the climb
    // to q, 25 after halving, and the walk stops at index 3.
    j /= 2;
    for (int k = a; k < e; ++k) {
        if ((int64_t)t.counts[k] + shares[(size_t)k] >= j)
            return t.periods[k];
        j -= t.counts[k];
    }
    return c;
}

// Both branches give k / kCornerChordBlend at the border, so the speed has no step there. With k =
// 10 and a limit of 500 that is about 115, and half the border chord gives 500 - 385 / 8, about
// 452.
double CornerChordSpeed(double e, double k, double limit) {
    return e >= kCornerChordBlend
               ? k / e
               : limit + (k / kCornerChordBlend - limit) * std::pow(e / kCornerChordBlend, 3);
}

double NetRadiusSpeed(const C3DDPoint& A, const C3DDPoint& B, double sine, const tagNETSPEEDPARA& sp) {
    if (!(sp.nRefRadius > kEps))
        return HUGE_VAL;
    // Angle at the corner between the two legs, seen from the corner point. The arc sine only
    // yields turns up to 90 degrees, which suffices because the caller has already stopped sharper
    // corners.
    const double turn = kNetPi - std::asin(std::min(1.0, sine));
    const CDPoint three[3] = {CDPoint(VectorLength(A), 0), CDPoint(0, 0),
                              CDPoint(VectorLength(B) * std::cos(turn), VectorLength(B) * std::sin(turn))};
    CDPoint centre;
    double rho = 0;
    if (!GetCircleCenterbyPassPoints(three, centre, rho) || !(rho > 0))
        return HUGE_VAL;
    // Speed grows with the square root of the radius, which keeps the sideways acceleration
    // constant: four times the reference radius allows twice the reference speed.
    return std::max(std::sqrt(rho / sp.nRefRadius) * sp.nRefSpeed, (double)sp.nStartSpeed);
}

double NetCornerSpeed(const C3DDPoint& A, const C3DDPoint& B, double limit, const tagNETSPEEDPARA& sp,
                      bool withZ) {
    const C3DDPoint a = Unit(C3DDPoint(A.x, A.y, withZ ? A.z : 0)),
                    b = Unit(C3DDPoint(B.x, B.y, withZ ? B.z : 0));
    // A step without length in the measured axes stays a zero vector. Its chord to a real
    // direction is 1, just above the 60 degree chord, so such a corner stops.
    const double e = VectorLength(a - b);
    if (e > kCornerChordMax)
        return 0;
    const double cosTurn = (2 - e * e) / 2;
    // Rounding can push the squared cosine slightly above 1; the clamp keeps the root from
    // becoming NaN.
    const double s = std::sqrt(std::max(0.0, 1 - cosTurn * cosTurn));
    if (s < kEps)
        return limit;
    // The cap is needed because a small corner divisor can give more than the limit. An unlimited
    // radius speed of HUGE_VAL then leaves w as the result.
    const double w = std::min(CornerChordSpeed(e, sp.nCornerAcc / 100.0, limit), limit);
    return std::min(w, NetRadiusSpeed(A, B, s, sp));
}

} // namespace motioncore
