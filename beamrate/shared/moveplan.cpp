/*
 * Turns a path of points, where flags[i] belongs to the segment that leaves point i, into move
 * records with pulse counts and speed table fields. Plan scales the plane to one resolution,
 * merges, cleans and splits the points, gives each junction a speed, lowers the speeds that a
 * segment is too short to reach, and encodes the result. Speeds stay in mm per second until Encode
 * makes them timer periods, where a longer period is slower. Equalise has to run first, since the
 * later steps use the ratios and scale factors it sets. The shared helpers take callbacks for what
 * depends on the device.
 */
#include "moveplan.h"

#include "pulseconv.h"
#include "pulsetable.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

namespace motioncore {

namespace {

double Dist(const C3DDPoint& a, const C3DDPoint& b) {
    return VectorLength(a - b);
}

// State of one planning call: the device copy with equal X and Y resolution and the scale factors.
class UsbLaserPlanner {
public:
    UsbLaserPlanner(const LaserPlanInput& in, const ArcService* arcs) : m_in(in), m_arcs(arcs) {}

    size_t Plan(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags);

private:
    // Held by reference, so the input must outlive the planner; PlanUsbLaserMoves uses both within
    // one call.
    const LaserPlanInput& m_in;
    const ArcService* m_arcs;
    tagDEVICEPARA m_dev{};
    bool m_third = false;
    double m_s0 = 1, m_s1 = 1;
    PulseRatio m_ppm[3];
    PulseRatio m_own[3]; // each axis' own ratio, before equalisation
    double m_dpp[3] = {};
    // One entry per point while m_useArcs is set, otherwise empty. CleanAndSplit drops and adds
    // entries together with the points, so an index stays valid for both.
    std::vector<PointAttr> m_attrs;
    bool m_useArcs = false;

    // Pulses of a length in the equalised plane (differences, speeds).
    int Pulses(int axis, double mm) const { return MMToPulses(mm, m_ppm[axis]); }
    // The pulse position of a coordinate of the equalised plane: on its axis' own ratio.
    int Position(int axis, double mm) const {
        return ScaledMMToPulses(mm, axis == 0 ? m_s0 : axis == 1 ? m_s1 : 1, m_own[axis], m_ppm[axis]);
    }
    // Compares rounded positions, not the rounded difference: two points less than half a pulse
    // apart can still lie on either side of a rounding border.
    bool SamePosition(const C3DDPoint& a, const C3DDPoint& b) const {
        return Position(0, a.x) == Position(0, b.x) && Position(1, a.y) == Position(1, b.y) &&
               (!m_third || Position(2, a.z) == Position(2, b.z));
    }
    C3DDPoint Direction(const C3DDPoint& from, const C3DDPoint& to) const {
        C3DDPoint d = to - from;
        if (!m_third)
            d.z = 0;
        return Unit(d);
    }
    // Measures the distance between the two unit directions. A path that turns back on itself
    // gives 2, so its turning point does not count as collinear and is kept.
    bool Collinear(const C3DDPoint& a, const C3DDPoint& b, const C3DDPoint& c) const {
        return Dist(Direction(a, b), Direction(b, c)) < kCollinearTol;
    }
    uint32_t PeriodOfRate(double rate) const { return PlanPeriodOfRate(m_in.table, kPlanClock, rate); }
    // 1 / the real length of a unit vector in scaled units.
    double RealFactor(const C3DDPoint& u) const {
        // Converts a real path speed to the scaled plane. With m_s0 = 2 and u = (1, 0) the result
        // is 2: one real mm is two scaled mm. A direction without x and y divides by zero, so
        // callers use 1 for a move in z alone.
        return 1.0 / std::sqrt(u.y * u.y / (m_s1 * m_s1) + u.x * u.x / (m_s0 * m_s0));
    }

    void Equalise(std::vector<C3DDPoint>& pts);
    void Merge(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) const;
    void FindArcs(const std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags);
    void CleanAndSplit(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags);
    std::vector<double> JunctionSpeeds(const std::vector<C3DDPoint>& pts, const std::vector<uint16_t>& flags);
    void MakeReachable(const std::vector<C3DDPoint>& pts, std::vector<double>& v) const;
    void Snap(std::vector<C3DDPoint>& pts) const;
    void Encode(std::vector<tagNEWMOVELINE>& out, const std::vector<C3DDPoint>& pts,
                const std::vector<uint16_t>& flags, const std::vector<double>& v) const;
};

void UsbLaserPlanner::Equalise(std::vector<C3DDPoint>& pts) {
    m_dev = m_in.device;
    m_third = m_dev.nOption == DEVICE_THIRD_AXIS_MARKER;
    const double d0 = UsbDistPerPulse(m_dev, 0), d1 = UsbDistPerPulse(m_dev, 1);
    int k = d1 > d0 ? 1 : 0;
    double dk = std::max(d0, d1);
    if (m_third && UsbDistPerPulse(m_dev, 2) > dk) {
        k = 2;
        dk = UsbDistPerPulse(m_dev, 2);
    }
    // The largest distance per pulse is the numerator, so both factors are at least 1. With 0.01
    // mm per pulse on X and 0.02 on Y, X is stretched by 2: 1 mm becomes 2 scaled mm, still 100
    // pulses at 0.02.
    m_s0 = dk / d0;
    m_s1 = dk / d1;
    // Read before the axis groups are overwritten below; afterwards m_dev no longer holds the
    // ratios of the finer axes.
    for (int i = 0; i < 3; ++i)
        m_own[i] = UsbPulsesPerMM(m_dev, i);
    for (auto& p : pts)
        p.x *= m_s0, p.y *= m_s1;
    // Both plane axes take the coarsest axis' group, so that the scaled coordinates convert to the
    // pulses that the unscaled ones had.
    for (int i = 0; i < 2; ++i)
        if (i != k)
            m_dev.axis[i] = m_dev.axis[k];
    for (int i = 0; i < 3; ++i) {
        m_ppm[i] = UsbPulsesPerMM(m_dev, i);
        m_dpp[i] = UsbDistPerPulse(m_dev, i);
    }
}

void UsbLaserPlanner::Merge(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) const {
    MergeCollinearPoints(pts, flags, [this](const C3DDPoint& a, const C3DDPoint& b, const C3DDPoint& c) {
        return Collinear(a, b, c);
    });
}

void UsbLaserPlanner::FindArcs(const std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) {
    m_attrs.clear();
    m_useArcs = false;
    if (m_in.direct || !m_arcs || !m_arcs->supported || !m_arcs->supported())
        return;
    // The arc service gets a copy in real coordinates, because in the stretched plane a circle
    // would be an ellipse and its radius would be wrong.
    std::vector<C3DDPoint> real(pts);
    for (auto& p : real)
        p.x /= m_s0, p.y /= m_s1;
    m_arcs->attributes(real, flags, m_attrs);
    // JunctionSpeeds indexes the attributes by point, so a result of another size is dropped and
    // the corners are judged by their angle alone.
    m_useArcs = m_attrs.size() == pts.size() && m_arcs->maxSpeed;
    if (!m_useArcs)
        m_attrs.clear();
}

void UsbLaserPlanner::CleanAndSplit(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) {
    CleanAndSplitPoints(
        pts, flags, m_useArcs ? &m_attrs : nullptr,
        [this](const C3DDPoint& d) {
            // The largest count of the driven axes decides whether a segment is empty or too long;
            // z counts on third-axis devices only.
            const int m = std::max(std::abs(Pulses(0, d.x)), std::abs(Pulses(1, d.y)));
            return m_third ? std::max(m, std::abs(Pulses(2, d.z))) : m;
        },
        [this](const C3DDPoint& a, const C3DDPoint& b) { return SamePosition(a, b); });
}

// For unit directions the chord e gives the cosine of the turn as (2 - e x e) / 2. A chord above 1
// is a turn of more than 60 degrees and stops the move. Below that the speed is cornerSpeed /
// sine: a turn of 30 degrees with a corner speed of 50 allows 100, if the limit is not lower.
double CornerSpeedOf(const C3DDPoint& u1, const C3DDPoint& u2, double cornerSpeed, double limit) {
    const double e = Dist(u1, u2);
    if (e > 1)
        return 0;
    const double c = (2 - e * e) / 2;
    const double s = std::sqrt(std::max(0.0, 1 - c * c));
    if (s < kEps)
        return limit;
    return std::min(limit, cornerSpeed / s);
}

std::vector<double> UsbLaserPlanner::JunctionSpeeds(const std::vector<C3DDPoint>& pts,
                                                    const std::vector<uint16_t>& flags) {
    const size_t n = pts.size();
    const PlanTable& t = m_in.table;
    // Clock / period is pulses per second and m_dpp[0] is mm per pulse, so this is the path speed
    // of the last table entry. After Equalise the value holds for Y as well.
    const double top = (double)kPlanClock / t.periods[t.size - 1] * m_dpp[0];
    const tagSPEEDPARA& sp = m_in.speed;
    // The first and last entries stay 0, since the loop below covers inner points only: a path
    // starts and ends at rest.
    std::vector<double> v(n, 0.0);
    for (size_t j = 1; j + 1 < n; ++j) {
        const bool straight = Collinear(pts[j - 1], pts[j], pts[j + 1]);
        // Direct mode has no corner speeds: a straight junction passes at full speed and every
        // bend is a stop.
        if (m_in.direct) {
            v[j] = straight ? top : 0;
            continue;
        }
        double arcSpeed = 0;
        const bool onArc = m_useArcs && (m_attrs[j].bits & kAttrOnArc);
        if (onArc)
            arcSpeed = m_arcs->maxSpeed(m_attrs[j].radius, top);
        // A point that is not marked as a corner takes the arc speed without looking at its angle;
        // off an arc that speed is 0.
        if (m_useArcs && !(m_attrs[j].bits & kAttrCorner)) {
            v[j] = arcSpeed;
            continue;
        }
        double c = top;
        if (!straight) {
            // The turn is measured on the real (unscaled) directions in pulse units.
            auto real = [&](const C3DDPoint& a, const C3DDPoint& b) {
                C3DDPoint d = b - a;
                d.x /= m_s0 * m_dpp[0];
                d.y /= m_s1 * m_dpp[0];
                d.z = m_third ? d.z / m_dpp[0] : 0;
                return Unit(d);
            };
            c = CornerSpeedOf(real(pts[j - 1], pts[j]), real(pts[j], pts[j + 1]), sp.nCornerSpeed, top);
        }
        // A corner on an arc gets the lower of the two speeds.
        v[j] = onArc && c >= arcSpeed ? arcSpeed : c;
    }
    // The caps go on before MakeReachable, so that the ramps are worked out from speeds the moves
    // can really have.
    HoldToCruise(v, flags, m_in.direct, sp.dWorkSpeed, sp.dJumpSpeed);
    return v;
}

void UsbLaserPlanner::MakeReachable(const std::vector<C3DDPoint>& pts, std::vector<double>& v) const {
    MakeSegmentsReachable(m_in.table, kPlanClock, pts, v, [this](const C3DDPoint& d) {
        const int cx = std::abs(Pulses(0, d.x)), cy = std::abs(Pulses(1, d.y));
        const int cz = m_third ? std::abs(Pulses(2, d.z)) : 0;
        // On a tie X leads Y, and Z leads only when its count is above both. Encode uses the same
        // order for X and Y.
        int major = cy > cx ? 1 : 0;
        SegmentDrive s;
        s.count = std::max(cx, cy);
        if (cz > cx && cz > cy)
            major = 2, s.count = cz;
        C3DDPoint u = d;
        if (!m_third)
            u.z = 0;
        u = Unit(u);
        // A move in z alone runs at its path speed along z (which is not scaled).
        s.factor = cx == 0 && cy == 0 ? 1.0
                                      : RealFactor(u) * std::fabs(major == 0   ? u.x
                                                                  : major == 1 ? u.y
                                                                               : u.z);
        s.dpp = m_dpp[major];
        // Captures the axis by value, because the callback is called after this function has
        // returned.
        s.pulses = [this, major](double mm) { return Pulses(major, mm); };
        return s;
    });
}

// Each point onto the pulse positions of its axes; the equalised plane counts them as they are.
void UsbLaserPlanner::Snap(std::vector<C3DDPoint>& pts) const {
    for (auto& p : pts) {
        p.x = Position(0, p.x) * m_dpp[0];
        p.y = Position(1, p.y) * m_dpp[1];
        if (m_third)
            p.z = Position(2, p.z) * m_dpp[2];
    }
}

void UsbLaserPlanner::Encode(std::vector<tagNEWMOVELINE>& out, const std::vector<C3DDPoint>& pts,
                             const std::vector<uint16_t>& flags, const std::vector<double>& v) const {
    const PlanTable& t = m_in.table;
    const tagSPEEDPARA& sp = m_in.speed;
    auto pulses = [this](int axis, double mm) { return Pulses(axis, mm); };
    // On third-axis devices a move in z alone is a record of its own on axis 2 (the lift and the descent
    // between two paths); elsewhere z is not driven and such a move is left out.
    ForEachPulseMove(pts, flags, pulses, m_third, [&](size_t r, const PulseMove& mv) {
        const int f = flags[r - 1];
        const bool zAlone = mv.X == 0 && mv.Y == 0;
        const int major = zAlone ? 2 : mv.Y > mv.X ? 1 : 0;
        const int count = (int)(zAlone ? mv.Z : major ? mv.Y : mv.X);
        // The direction is rebuilt from the whole pulse counts, so the speed factor fits the
        // record as it will run, including a jump that was set to 45 degrees.
        C3DDPoint u(mv.dx < 0 ? -mv.X * m_dpp[0] : mv.X * m_dpp[0],
                    mv.dy < 0 ? -mv.Y * m_dpp[1] : mv.Y * m_dpp[1],
                    m_third ? (mv.dz < 0 ? -mv.Z * m_dpp[2] : mv.Z * m_dpp[2]) : 0);
        u = Unit(u);
        // Pulses per second on the rate axis for a path speed: the plane speed of a plane move, the path
        // speed along z of a move in z alone.
        const double factor = zAlone ? 1.0 : RealFactor(u) * std::fabs(major ? u.y : u.x);
        // X and Y share one ratio after Equalise, so axis 0 serves for both.
        const int rateAxis = zAlone ? 2 : 0;
        const double cruise = f == 0 ? sp.dJumpSpeed : sp.dWorkSpeed;
        tagNEWMOVELINE rec{};
        mv.PutCounts(rec);
        rec.byAxis = MoveAxisByte(major, f, false);
        // Both ends must lie on an arc; SetRecordSpeeds then does not speed up between them.
        const bool onArcs = m_useArcs && (m_attrs[r - 1].bits & kAttrOnArc) && (m_attrs[r].bits & kAttrOnArc);
        SetRecordSpeeds(rec, t, count, PeriodOfRate(Pulses(rateAxis, factor * v[r - 1])),
                        PeriodOfRate(Pulses(rateAxis, factor * v[r])),
                        PeriodOfRate(Pulses(major, factor * cruise)), onArcs,
                        [&](uint32_t slower, uint32_t faster, uint32_t c) {
                            return ReachableTop(t, count, slower, faster, c, f, m_in.rampPulseLimit);
                        });
        out.push_back(rec);
    });
}

size_t UsbLaserPlanner::Plan(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& pts,
                             std::vector<uint16_t>& flags) {
    out.clear();
    // Callers may pass one flag per segment; the last point then gets 0. No segment leaves it, but
    // the steps below copy and compare flags by point.
    flags.resize(pts.size(), 0);
    Equalise(pts);
    if (!m_in.keepPoints)
        Merge(pts, flags);
    // Runs after Merge, which does not carry attributes along, and before CleanAndSplit, which
    // does.
    FindArcs(pts, flags);
    CleanAndSplit(pts, flags);
    if (pts.size() < 2)
        return 0;
    std::vector<double> v = JunctionSpeeds(pts, flags);
    MakeReachable(pts, v);
    // Comes after the speeds, because rounding to pulses turns short segments a little and would
    // distort the angles that the corner speeds are taken from.
    Snap(pts);
    Encode(out, pts, flags, v);
    return out.size();
}

} // namespace

void MergeCollinearPoints(
    std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags,
    const std::function<bool(const C3DDPoint&, const C3DDPoint&, const C3DDPoint&)>& collinear) {
    // Compaction: the last kept point, the candidate and the point after it; a dropped candidate leaves
    // the kept point to be compared with the next one, as removing it in place would.
    size_t kept = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        // The first and the last point stay. An inner point goes only when the flags on both sides
        // agree, so the place where a jump becomes a cut is kept even on a straight line.
        const bool last = i + 1 == pts.size();
        if (!last && flags[kept] == flags[i] && collinear(pts[kept], pts[i], pts[i + 1]))
            continue;
        ++kept;
        pts[kept] = pts[i];
        flags[kept] = flags[i];
    }
    pts.resize(kept + 1);
    flags.resize(kept + 1);
}

void CleanAndSplitPoints(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags,
                         std::vector<PointAttr>* attrs,
                         const std::function<int(const C3DDPoint&)>& majorPulses,
                         const std::function<bool(const C3DDPoint&, const C3DDPoint&)>& samePosition) {
    std::vector<C3DDPoint> outPts;
    std::vector<uint16_t> outFlags;
    std::vector<PointAttr> outAttrs;
    outPts.reserve(pts.size());
    outFlags.reserve(pts.size());
    const PointAttr none;
    auto attrOf = [&](size_t i) -> const PointAttr& { return attrs ? (*attrs)[i] : none; };
    auto push = [&](const C3DDPoint& p, uint16_t f, const PointAttr& a) {
        outPts.push_back(p);
        outFlags.push_back(f);
        if (attrs)
            outAttrs.push_back(a);
    };
    push(pts[0], flags[0], attrOf(0));
    for (size_t i = 1; i < pts.size(); ++i) {
        // Measured from the last kept point, not the previous input point, so a run of tiny steps
        // adds up until it makes a pulse. It is a copy, because push may move the vector's
        // storage.
        const C3DDPoint from = outPts.back(), d = pts[i] - from;
        const int m = majorPulses(d);
        // A segment without pulses of its own that still crosses to the next pulse position is a move of
        // that pulse: where it ends the list, dropping it would lose the pulse.
        if (m == 0 && samePosition(from, pts[i])) {
            // The point is dropped, but the segment that leaves it keeps its flag: the kept point now
            // starts that segment (a cut that begins where a jump ended stays a cut).
            outFlags.back() = flags[i];
            continue;
        }
        if (m > kMaxSegmentPulses) {
            // Rounded up: one pulse above the limit already gives two pieces.
            const int n = (m + kMaxSegmentPulses - 1) / kMaxSegmentPulses;
            const uint16_t f = outFlags.back();
            // The inner points continue the segment, so they repeat its flag, and they take the
            // attributes of its end point.
            for (int j = 1; j < n; ++j)
                push(from + d * ((double)j / n), f, attrOf(i));
        }
        push(pts[i], flags[i], attrOf(i));
    }
    pts.swap(outPts);
    flags.swap(outFlags);
    if (attrs)
        attrs->swap(outAttrs);
}

// Each segment caps the speed at both of its ends, so a junction ends with the lower cap of its
// two sides: between a jump at 500 and a cut at 100 it is at most 100.
void HoldToCruise(std::vector<double>& v, const std::vector<uint16_t>& flags, bool direct, double work,
                  double jump) {
    for (size_t s = 0; s + 1 < v.size(); ++s) {
        double cap;
        if (direct) {
            // In direct mode only segments with flag 1 set a cap.
            if (flags[s] != 1)
                continue;
            cap = work;
        } else {
            cap = flags[s] ? work : jump;
        }
        v[s] = std::min(v[s], cap);
        v[s + 1] = std::min(v[s + 1], cap);
    }
}

// The low bits hold the leading axis and the high bits the kind of move: flag 1 on axis 1 gives
// 0x81. Flag 4 without kindFour gives the same byte as a jump.
uint8_t MoveAxisByte(int major, int flag, bool kindFour) {
    switch (flag) {
    case 1:
        return (uint8_t)(0x80 | major);
    case 2:
        return (uint8_t)(0xA0 | major);
    case 3:
        return (uint8_t)(0xC0 | major);
    case 4:
        return kindFour ? (uint8_t)(0x90 | major) : (uint8_t)major;
    default:
        return (uint8_t)major;
    }
}

double VectorLength(const C3DDPoint& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

C3DDPoint Unit(C3DDPoint v) {
    const double len = VectorLength(v);
    // A vector shorter than kEps is returned as it is, which avoids dividing by almost zero; the
    // result is then not of length 1.
    if (len >= kEps)
        v *= 1.0 / len;
    return v;
}

uint32_t PlanPeriodOfRate(const PlanTable& t, int clock, double rate) {
    if (!(rate > kEps)) // also a rate that is not a number: as no rate
        return t.periods[0];
    // The nearest period, a half up; a period longer than its word holds is the longest.
    return WholeWithin<uint32_t>(clock / rate + 0.5, WHOLE_TRUNCATE, 0);
}

// Lowers the faster end of each segment until its pulses suffice to ramp there from the slower
// end. A lowered end can make a neighbour too steep, so the neighbours are queued again. Speeds
// only go down, each time by at least kEps, so the loop ends. Needs at least one point, as the
// segment count is the size minus 1.
void MakeSegmentsReachable(const PlanTable& t, int clock, const std::vector<C3DDPoint>& pts,
                           std::vector<double>& v,
                           const std::function<SegmentDrive(const C3DDPoint&)>& drive) {
    const size_t segs = pts.size() - 1;
    std::deque<size_t> queue;
    // Marks the segments waiting in the queue, so that none is in it twice.
    std::vector<char> queued(segs, 1);
    for (size_t s = 0; s < segs; ++s)
        queue.push_back(s);
    while (!queue.empty()) {
        const size_t s = queue.front();
        queue.pop_front();
        queued[s] = 0;
        const SegmentDrive sd = drive(pts[s + 1] - pts[s]);
        if (!std::isfinite(sd.factor) || sd.factor <= 0)
            continue;
        // References into v: the assignment to hi below changes the junction that the next segment
        // shares.
        double& lo = v[s] <= v[s + 1] ? v[s] : v[s + 1];
        double& hi = v[s] <= v[s + 1] ? v[s + 1] : v[s];
        const uint32_t a = PlanPeriodOfRate(t, clock, sd.pulses(sd.factor * lo));
        const uint32_t c = PlanPeriodOfRate(t, clock, sd.pulses(sd.factor * hi));
        if (a == c)
            continue;
        int i = t.Index(a);
        const int ic = t.Index(c);
        int64_t left = sd.count;
        // Spends the pulses entry by entry. With counts of 10, start index 0 and 25 pulses, two
        // entries are used up and the walk stops at index 2 with 5 left.
        while (left > t.counts[i] && i < ic) {
            left -= t.counts[i];
            ++i;
        }
        i = std::min(i, t.size - 1);
        // The midpoint to the next period is the border of the periods that lie nearest to entry
        // i, so a speed that already belongs to this entry is not lowered. Periods of 100 and 80
        // give 90. The last entry has no successor and uses its own period.
        const uint32_t g =
            i == t.size - 1 ? t.periods[i] : (uint32_t)(((uint64_t)t.periods[i] + t.periods[i + 1]) / 2);
        const double reach = (double)clock / g * sd.dpp / sd.factor;
        if (hi - reach < kEps)
            continue;
        hi = reach;
        // For segment 0, s - 1 wraps to the largest size_t and fails the range test, as s + 1 does
        // for the last segment.
        for (size_t nb : {s - 1, s + 1})
            if (nb < segs && !queued[nb]) {
                queued[nb] = 1;
                queue.push_back(nb);
            }
    }
}

void PulseMove::PutCounts(tagNEWMOVELINE& rec) const {
    rec.nX = (uint16_t)X;
    rec.nY = (uint16_t)Y;
    rec.nZ = (uint16_t)Z;
    // The counts carry no sign, so the direction bits do; a difference of 0 counts as positive.
    rec.byDir =
        (uint8_t)((dx >= 0 ? MOVE_DIR_X : 0) | (dy >= 0 ? MOVE_DIR_Y : 0) | (dz >= 0 ? MOVE_DIR_Z : 0));
}

void ForEachPulseMove(const std::vector<C3DDPoint>& pts, const std::vector<uint16_t>& flags,
                      const std::function<int(int, double)>& pulses, bool zAlone,
                      const std::function<void(size_t, const PulseMove&)>& emit) {
    constexpr int64_t kMaxZCount = 0xFFFF;
    // The position that the emitted records have reached, not the one the points ask for. Each
    // move is the difference to it, so rounding errors do not add up along the path.
    int64_t mx = pulses(0, pts[0].x), my = pulses(1, pts[0].y), mz = pulses(2, pts[0].z);
    const size_t n = pts.size();
    for (size_t r = 1; r < n; ++r) {
        PulseMove mv;
        mv.dx = pulses(0, pts[r].x) - mx;
        mv.dy = pulses(1, pts[r].y) - my;
        mv.dz = pulses(2, pts[r].z) - mz;
        mv.X = std::llabs(mv.dx);
        mv.Y = std::llabs(mv.dy);
        // A z difference above the word's range is cut to 65535; mz advances by the cut count, so
        // the rest appears in the next difference.
        mv.Z = std::min<int64_t>(std::llabs(mv.dz), kMaxZCount);
        // A jump whose counts differ by one runs at 45 degrees; the pulse it leaves goes to the next
        // record, so only the last segment keeps its exact counts.
        if (flags[r - 1] == 0 && mv.X > 0 && mv.Y > 0 && std::llabs(mv.X - mv.Y) <= 1 && r + 1 < n)
            mv.X = mv.Y;
        // A skipped move leaves the position unchanged, so its z difference goes into the next
        // record.
        if (mv.X == 0 && mv.Y == 0 && (!zAlone || mv.Z == 0))
            continue;
        // Advances by the counts as sent. If a jump of 101 by 100 was sent as 100 by 100, mx is
        // one pulse short and the next dx includes it.
        mx += mv.dx < 0 ? -mv.X : mv.X;
        my += mv.dy < 0 ? -mv.Y : mv.Y;
        mz += mv.dz < 0 ? -mv.Z : mv.Z;
        emit(r, mv);
    }
}

// Takes the periods of the start (m), the end (e) and the cruise speed (o), and asks top for the
// fastest period in between unless the arc shortcut applies.
void SetRecordSpeeds(tagNEWMOVELINE& rec, const PlanTable& t, int count, uint32_t m, uint32_t e, uint32_t o,
                     bool arcShortcut, const std::function<uint32_t(uint32_t, uint32_t, uint32_t)>& top) {
    // No end may be faster than the cruise speed. With m = 50, e = 200 and o = 80 the start
    // becomes 80, so the slower end is 200, the faster 80, and the move starts at its faster end.
    m = std::max(m, o);
    e = std::max(e, o);
    const uint32_t slower = std::max(m, e), faster = std::min(m, e);
    const uint32_t target = arcShortcut ? faster : top(slower, faster, o);
    PutSpeedFields(rec, PlanSpeedFields(t, t.Index(target), count, slower, faster, m >= e));
}

// True when both counts survive the cast to 16 bits in PutSpeedFields; 65536 would be stored as 0.
bool SpeedFieldsFit(const SpeedFields& sf) {
    return sf.startPulses >= 0 && sf.startPulses <= UINT16_MAX && sf.targetPulses >= 0 &&
           sf.targetPulses <= UINT16_MAX;
}

void PutSpeedFields(tagNEWMOVELINE& rec, const SpeedFields& sf) {
    rec.nStartIndex = (int16_t)sf.startIndex;
    rec.nStartPulses = (uint16_t)sf.startPulses;
    rec.nSpeedIndex = (int16_t)sf.targetIndex;
    rec.nTargetPulses = (uint16_t)sf.targetPulses;
}

int PlanTable::Index(uint32_t period) const {
    return NearestEntry(periods, size, period);
}

// Periods are used as divisors and the last entry is read without a further test, so an empty
// table or a zero period must not get through.
bool CheckPlanTable(const PlanTable& t) {
    if (t.size < 1 || !t.periods || !t.counts)
        return false;
    for (int i = 0; i < t.size; ++i)
        if (t.periods[i] == 0 || t.counts[i] == 0)
            return false;
    return true;
}

bool PointWithinPulseRange(const C3DDPoint& p, const double ppm[3]) {
    // The comparison below is negated so that a product that is not a number fails too.
    const double limit = (double)INT32_MAX - 1;
    const double c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(c[a]) || !(std::fabs(c[a] * ppm[a]) < limit))
            return false;
    return true;
}

bool PointsWithinPulseRange(const std::vector<C3DDPoint>& points, const double ppm[3]) {
    for (const auto& p : points)
        if (!PointWithinPulseRange(p, ppm))
            return false;
    return true;
}

bool CheckLaserPlanInput(const LaserPlanInput& in, const std::vector<C3DDPoint>& points,
                         const std::vector<uint16_t>& flags) {
    if (!CheckPlanTable(in.table))
        return false;
    const int axes = in.device.nOption == DEVICE_THIRD_AXIS_MARKER ? 3 : 2;
    for (int a = 0; a < axes; ++a) {
        const double d = UsbDistPerPulse(in.device, a);
        if (!(d > 0) || !std::isfinite(d) || !(UsbPulsesPerMM(in.device, a) > 0))
            return false;
    }
    if (!std::isfinite(in.speed.dJumpSpeed) || !std::isfinite(in.speed.dWorkSpeed))
        return false;
    // One flag per segment is enough, so the flags may be one fewer than the points.
    if (points.size() < 2 || flags.size() + 1 < points.size())
        return false;
    // All three axes are tested even on plane devices, because ForEachPulseMove converts z there
    // as well.
    double ppm[3];
    for (int a = 0; a < 3; ++a)
        ppm[a] = UsbPulsesPerMM(in.device, a);
    return PointsWithinPulseRange(points, ppm);
}

// Expects input that CheckLaserPlanInput accepts and does not test it again. On return the points
// and flags describe the planned path, merged, split and in scaled coordinates, not the caller's
// original.
size_t PlanUsbLaserMoves(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& points,
                         std::vector<uint16_t>& flags, const LaserPlanInput& in, const ArcService* arcs) {
    UsbLaserPlanner planner(in, arcs);
    return planner.Plan(out, points, flags);
}

// Chooses the fastest period of a move from its slower end p, faster end q and cruise period c.
// The pulses are first charged with the ramp between the two ends; what is left decides how far
// beyond q the move may go.
uint32_t ReachableTop(const PlanTable& t, int count, uint32_t p, uint32_t q, uint32_t c, int flag,
                      int rampPulseLimit) {
    const int i = t.Index(p), a = t.Index(q), e = t.Index(c);
    if (e <= a)
        return c;
    int64_t b = count;
    for (int k = i; k <= a; ++k) {
        if (b <= t.counts[k]) {
            b = 0;
            break;
        }
        b -= t.counts[k];
    }
    // When cruise is less than four times as fast as q, a move other than a jump speeds up only
    // with the pulses beyond rampPulseLimit; with no more than that it stays at q.
    if (flag != 0 && (uint64_t)q < 4ull * c) {
        if (b <= rampPulseLimit)
            return q;
        b -= rampPulseLimit;
    }
    // Every step up is stepped down again, so only half of the rest is there for climbing.
    b /= 2;
    // With counts of 10, 100 pulses, both ends at index 0 and cruise at index 5, the first loop
    // leaves 90, halved 45. Indexes 0 to 2 take that to 15, which is below 100 / 4, so the result
    // is the period of index 3.
    for (int k = a; k < e; ++k) {
        if (b < count / 4)
            return t.periods[k];
        if (b <= t.counts[k])
            return c;
        b -= t.counts[k];
    }
    return c;
}

// Splits count into the ramp from the slower to the faster end, the steps up and down beyond it,
// and the pulses at the top index. With counts of 10, ends at 0 and 1, target 3 and 100 pulses,
// the top gets 50 and the ramps 10 + 10 + 10 up and 10 + 10 down.
SpeedFields PlanSpeedFields(const PlanTable& t, int target, int count, uint32_t p, uint32_t q,
                            bool startIsSlower) {
    const int i = t.Index(p), j = t.Index(q);
    int64_t b = count, c = b;
    int d = i;
    bool found = false;
    // A move too short for this ramp ends inside it: 15 pulses from index 0 towards 3 use 10 at
    // index 0 and leave 5 at index 1, which becomes the target.
    for (; d < j; ++d) {
        if (t.counts[d] >= b) {
            c = b;
            found = true;
            break;
        }
        b -= t.counts[d];
    }
    if (!found) {
        c = b;
        bool stopped = false;
        // Beyond the faster end each index is run twice, once up and once down, so it costs double
        // its count.
        for (d = j; d <= target; ++d) {
            if (2 * (int64_t)t.counts[d] >= b) {
                c = b;
                stopped = true;
                break;
            }
            b -= 2 * (int64_t)t.counts[d];
            c = b;
        }
        if (!stopped)
            d = std::max(target + 1, j);
        // The loop has charged the target index twice as well, though the move stays there; those
        // pulses go back. In the example 30 are left and 20 return, which makes the 50.
        if (target < d) {
            d = target;
            c += 2 * (int64_t)t.counts[target];
        }
    }
    auto sum = [&](int from, int to) { // counts from..to-1
        int64_t s = 0;
        for (int k = from; k < to; ++k)
            s += t.counts[k];
        return s;
    };
    SpeedFields f{};
    f.targetIndex = d;
    f.targetPulses = (int)c;
    if (startIsSlower) {
        f.startIndex = i;
        f.startPulses = i == d ? (int)c : t.counts[i];
    } else {
        // When the move starts at its faster end, the start index takes what remains after the way
        // down, the top and the steps between: 100 - 30 - 50 - 10 = 10 in the example.
        const int64_t e = count - sum(i, d);
        if (j < d) {
            f.startIndex = j;
            f.startPulses = (int)(e - c - sum(j + 1, d));
        } else {
            f.startIndex = d;
            f.startPulses = (int)c;
        }
    }
    return f;
}

// Brings both directions to length 1 first, since CornerSpeedOf reads the angle from the chord
// between unit vectors.
double CornerSpeed(C3DDPoint u1, C3DDPoint u2, double cornerSpeed, double limit) {
    return CornerSpeedOf(Unit(u1), Unit(u2), cornerSpeed, limit);
}

} // namespace motioncore
