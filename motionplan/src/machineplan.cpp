#include "machineplan.h"

#include "pulseconv.h"
#include "realequal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

using namespace motioncore;

namespace motionplan_detail {

namespace {

constexpr double kCornerResolution = 0.01; // mm/s: the corner bisection stops below this interval
constexpr uint32_t kCloseTicks = 2;        // periods closer than this end the table's coarse part
constexpr int kMaxIndexField = INT16_MAX;  // the record's index fields are int16
constexpr int kMaxCountField = UINT16_MAX; // its count fields are uint16

C3DDPoint Unit(C3DDPoint v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len >= kEps)
        v *= 1.0 / len;
    return v;
}

double Dist(const C3DDPoint& a, const C3DDPoint& b) {
    const C3DDPoint d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

double Component(const C3DDPoint& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

uint32_t PeriodOf(const PlanTable& t, double rate) {
    if (!(rate > kEps)) // also a rate that is not a number: as no rate
        return t.periods[0];
    // The nearest period, a half up; a period longer than its word holds is the longest.
    return WholeWithin<uint32_t>(kPlanClock / rate + 0.5, WHOLE_TRUNCATE, 0);
}

// The major axis of pulse counts: 0; 1 when Y exceeds X; 2 when Z exceeds both.
int MajorAxis(int64_t x, int64_t y, int64_t z) {
    if (z > x && z > y)
        return 2;
    return y > x ? 1 : 0;
}

class MachinePlanner {
public:
    explicit MachinePlanner(const MachinePlanInput& in) : m_in(in), m_t(in.table) {}
    size_t Plan(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& pts);

private:
    const MachinePlanInput& m_in;
    const PlanTable& m_t;
    tagDEVICEPARA m_dev{};
    PulseRatio m_ppm; // equal on every axis after equalisation
    double m_dpp = 0;
    double m_s[3] = {1, 1, 1};
    PulseRatio m_own[3]; // each axis' own ratio, before equalisation
    int m_cornerLimit[3] = {};

    // Pulses of a length in the equalised space (differences, speeds).
    int Pulses(double mm) const { return MMToPulses(mm, m_ppm); }
    // The pulse position of a coordinate of the equalised space: on its axis' own ratio.
    int Position(int axis, double mm) const { return ScaledMMToPulses(mm, m_s[axis], m_own[axis], m_ppm); }
    C3DDPoint PulseDelta(const C3DDPoint& from, const C3DDPoint& to) const {
        return C3DDPoint(Pulses(to.x - from.x), Pulses(to.y - from.y), Pulses(to.z - from.z));
    }
    bool Straight(const C3DDPoint& a, const C3DDPoint& b, const C3DDPoint& c) const {
        return Dist(Unit(b - a), Unit(c - b)) < kCollinearTol;
    }

    void Equalise(std::vector<C3DDPoint>& pts);
    void CleanAndSplit(std::vector<C3DDPoint>& pts) const;
    std::vector<double> JunctionSpeeds(const std::vector<C3DDPoint>& pts) const;
    void MakeReachable(const std::vector<C3DDPoint>& pts, std::vector<double>& v) const;
    void Snap(std::vector<C3DDPoint>& pts) const;
    bool Encode(std::vector<tagNEWMOVELINE>& out, const std::vector<C3DDPoint>& pts,
                const std::vector<double>& v) const;
};

void MachinePlanner::Equalise(std::vector<C3DDPoint>& pts) {
    m_dev = m_in.device;
    double d[3];
    int k = 0;
    for (int a = 0; a < 3; ++a) {
        d[a] = UsbDistPerPulse(m_dev, a);
        if (d[a] > d[k])
            k = a;
    }
    for (int a = 0; a < 3; ++a) {
        m_s[a] = d[k] / d[a];
        m_own[a] = MachinePulsesPerMM(m_dev, a);
    }
    const double* s = m_s;
    for (auto& p : pts)
        p.x *= s[0], p.y *= s[1], p.z *= s[2];
    // Each axis keeps its own corner limit; the groups' resolution becomes the coarsest axis'.
    for (int a = 0; a < 3; ++a)
        m_cornerLimit[a] = m_in.device.axis[a].nSubdivide;
    for (int a = 0; a < 3; ++a)
        if (a != k)
            m_dev.axis[a] = m_dev.axis[k];
    m_ppm = MachinePulsesPerMM(m_dev, 0);
    m_dpp = UsbDistPerPulse(m_dev, 0);
}

// A segment shorter than half a pulse is dropped only when its end also lies on the pulse position of its
// start (the positions the encoding runs through): one that crosses from one pulse to the next is a move
// of a pulse and is kept, so the last pulse of a piece is never lost.
void MachinePlanner::CleanAndSplit(std::vector<C3DDPoint>& pts) const {
    std::vector<C3DDPoint> out;
    out.reserve(pts.size());
    out.push_back(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) {
        const C3DDPoint from = out.back(), d = pts[i] - from;
        const int m = std::max({std::abs(Pulses(d.x)), std::abs(Pulses(d.y)), std::abs(Pulses(d.z))});
        if (m == 0 && Position(0, pts[i].x) == Position(0, from.x) &&
            Position(1, pts[i].y) == Position(1, from.y) && Position(2, pts[i].z) == Position(2, from.z))
            continue;
        if (m > kMaxSegmentPulses) {
            const int n = (m + kMaxSegmentPulses - 1) / kMaxSegmentPulses;
            for (int j = 1; j < n; ++j)
                out.push_back(from + d * ((double)j / n));
        }
        out.push_back(pts[i]);
    }
    pts.swap(out);
}

std::vector<double> MachinePlanner::JunctionSpeeds(const std::vector<C3DDPoint>& pts) const {
    const size_t n = pts.size();
    const tagSPEEDPARA& sp = m_in.speed;
    const double top = (double)kPlanClock / m_t.periods[m_t.size - 1] * m_dpp;
    int close = m_t.size - 1;
    for (int i = 0; i + 1 < m_t.size; ++i)
        if ((int64_t)m_t.periods[i] - m_t.periods[i + 1] < kCloseTicks) {
            close = i;
            break;
        }
    const double coarse = (double)kPlanClock / m_t.periods[close] * m_dpp;
    const double ceiling = coarse + (top - coarse) / 4;
    std::vector<double> v(n, 0.0);
    for (size_t j = 1; j + 1 < n; ++j) {
        if (Straight(pts[j - 1], pts[j], pts[j + 1])) {
            v[j] = top;
            continue;
        }
        const C3DDPoint a = Unit(pts[j] - pts[j - 1]), b = Unit(pts[j + 1] - pts[j]);
        const double upper = a == b ? sp.dJumpSpeed : top;
        v[j] = std::min(MachineCornerSpeed(m_t, a, b, upper, m_dpp, m_cornerLimit), ceiling);
    }
    for (size_t j = 1; j < n; ++j) {
        const C3DDPoint d = PulseDelta(pts[j - 1], pts[j]);
        if (IsExactZero(d.x) && IsExactZero(d.y) && pts[j].z - pts[j - 1].z > 0) {
            v[j] = std::min(v[j], sp.dLiftSpeed);
            v[j - 1] = std::min(v[j - 1], sp.dLiftSpeed);
        }
        if (m_in.feed != kMachineRapid)
            v[j] = std::min(v[j], sp.dWorkSpeed);
    }
    for (double& s : v)
        s = std::max(s, 0.0);
    v.front() = v.back() = 0;
    return v;
}

void MachinePlanner::MakeReachable(const std::vector<C3DDPoint>& pts, std::vector<double>& v) const {
    const size_t segs = pts.size() - 1;
    std::deque<size_t> queue;
    std::vector<char> queued(segs, 1);
    for (size_t s = 0; s < segs; ++s)
        queue.push_back(s);
    while (!queue.empty()) {
        const size_t s = queue.front();
        queue.pop_front();
        queued[s] = 0;
        const C3DDPoint d = pts[s + 1] - pts[s];
        const C3DDPoint c = PulseDelta(pts[s], pts[s + 1]);
        // Whole pulses; only their sizes are compared (the major axis), so a count past the range is the
        // largest, kept off INT64_MIN, whose size llabs cannot take.
        auto size = [](double v) {
            return std::llabs(WholeWithin<int64_t>(v, WHOLE_TRUNCATE, -INT64_MAX, INT64_MAX, 0));
        };
        const int64_t cx = size(c.x), cy = size(c.y), cz = size(c.z);
        const int major = MajorAxis(cx, cy, cz);
        const int64_t count = major == 0 ? cx : major == 1 ? cy : cz;
        const double r = std::fabs(Component(Unit(d), major));
        if (!(r > 0))
            continue;
        double& lo = v[s] <= v[s + 1] ? v[s] : v[s + 1];
        double& hi = v[s] <= v[s + 1] ? v[s + 1] : v[s];
        const uint32_t pa = PeriodOf(m_t, Pulses(r * lo));
        const uint32_t pc = PeriodOf(m_t, Pulses(r * hi));
        if (pa == pc)
            continue;
        int i = m_t.Index(pa);
        const int ic = m_t.Index(pc);
        int64_t left = count;
        while (left > m_t.counts[i] && i < ic) {
            left -= m_t.counts[i];
            ++i;
        }
        i = std::min(i, m_t.size - 1);
        const uint32_t g = i == m_t.size - 1
                               ? m_t.periods[i]
                               : (uint32_t)(((uint64_t)m_t.periods[i] + m_t.periods[i + 1]) / 2);
        const double reach = (double)kPlanClock / g * m_dpp / r;
        if (hi - reach < kEps)
            continue;
        hi = reach;
        for (size_t nb : {s - 1, s + 1})
            if (nb < segs && !queued[nb]) {
                queued[nb] = 1;
                queue.push_back(nb);
            }
    }
}

// Each point onto the pulse positions of its axes; the equalised space counts them as they are.
void MachinePlanner::Snap(std::vector<C3DDPoint>& pts) const {
    for (auto& p : pts) {
        p.x = Position(0, p.x) * m_dpp;
        p.y = Position(1, p.y) * m_dpp;
        p.z = Position(2, p.z) * m_dpp;
    }
}

bool MachinePlanner::Encode(std::vector<tagNEWMOVELINE>& out, const std::vector<C3DDPoint>& pts,
                            const std::vector<double>& v) const {
    const tagSPEEDPARA& sp = m_in.speed;
    const double zLimit = m_in.device.nZSpeedLimit;
    // Where the machine is, in pulses: every record moves it from there to its point, so rounding never
    // drifts, and the pulse a 45-degree rapid leaves out is part of the next record.
    int64_t mx = Pulses(pts[0].x), my = Pulses(pts[0].y), mz = Pulses(pts[0].z);
    const size_t n = pts.size();
    for (size_t r = 1; r < n; ++r) {
        const int64_t dx = Pulses(pts[r].x) - mx, dy = Pulses(pts[r].y) - my, dz = Pulses(pts[r].z) - mz;
        int64_t X = std::llabs(dx), Y = std::llabs(dy);
        const int64_t Z = std::llabs(dz);
        if (m_in.feed == kMachineRapid && X > 0 && Y > 0 && std::llabs(X - Y) <= 1 && r + 1 < n)
            X = Y;
        // Splitting keeps every count near kMaxSegmentPulses; a count the field cannot hold is refused
        // rather than written modulo 65536.
        if (X > kMaxCountField || Y > kMaxCountField || Z > kMaxCountField)
            return false;
        mx += dx < 0 ? -X : X;
        my += dy < 0 ? -Y : Y;
        mz += dz;

        const int major = MajorAxis(X, Y, Z);
        const int count = (int)(major == 0 ? X : major == 1 ? Y : Z);
        const C3DDPoint u = Unit(C3DDPoint((dx < 0 ? -X : X) * m_dpp, (dy < 0 ? -Y : Y) * m_dpp, dz * m_dpp));
        const double um = std::fabs(Component(u, major));
        double cruise = X == 0 && Y == 0 && dz > 0   ? sp.dLiftSpeed
                        : m_in.feed != kMachineRapid ? sp.dWorkSpeed
                                                     : sp.dJumpSpeed;
        if (Z > 0) {
            const double len = std::sqrt((double)X * X + (double)Y * Y + (double)Z * Z);
            if (Z * cruise / len > zLimit)
                cruise = zLimit * len / Z;
        }
        uint32_t m = PeriodOf(m_t, Pulses(um * v[r - 1]));
        uint32_t e = PeriodOf(m_t, Pulses(um * v[r]));
        const uint32_t o = PeriodOf(m_t, Pulses(um * cruise));
        m = std::max(m, o);
        e = std::max(e, o);
        const uint32_t slower = std::max(m, e), faster = std::min(m, e);
        const uint32_t target =
            MachineReachableTop(m_t, count, slower, faster, o, m_in.feed, m_in.rampPulseLimit);
        const SpeedFields sf = PlanSpeedFields(m_t, m_t.Index(target), count, slower, faster, m >= e);
        if (!SpeedFieldsFit(sf))
            return false;

        tagNEWMOVELINE rec{};
        rec.nX = (uint16_t)X;
        rec.nY = (uint16_t)Y;
        rec.nZ = (uint16_t)Z;
        rec.byDir =
            (uint8_t)((dx >= 0 ? MOVE_DIR_X : 0) | (dy >= 0 ? MOVE_DIR_Y : 0) | (dz >= 0 ? MOVE_DIR_Z : 0));
        rec.byAxis = (uint8_t)(m_in.feed == kMachineFeed ? MOVE_LASER_ON | major : major);
        PutSpeedFields(rec, sf);
        out.push_back(rec);
    }
    return true;
}

size_t MachinePlanner::Plan(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& pts) {
    out.clear();
    Equalise(pts);
    // Merging: compaction against the last kept point, as removing in place and looking again would do.
    size_t kept = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        if (i + 1 < pts.size() && Straight(pts[kept], pts[i], pts[i + 1]))
            continue;
        pts[++kept] = pts[i];
    }
    pts.resize(kept + 1);
    CleanAndSplit(pts);
    if (pts.size() < 2)
        return 0;
    std::vector<double> v = JunctionSpeeds(pts);
    MakeReachable(pts, v);
    Snap(pts);
    if (!Encode(out, pts, v))
        out.clear();
    return out.size();
}

// The signed table index of an axis rate (pulses/s): negative for a negative rate, 0 when at rest.
int SignedIndex(const PlanTable& t, double rate) {
    if (std::fabs(rate) < kEps)
        return 0;
    const int i = t.Index(PeriodOf(t, std::fabs(rate)));
    return rate < 0 ? -i : i;
}

} // namespace

double MachineCornerSpeed(const PlanTable& t, const C3DDPoint& a, const C3DDPoint& b, double upper,
                          double dpp, const int limits[3]) {
    double lower = 0;
    upper = std::max(upper, 0.0);
    while (upper - lower >= kCornerResolution) {
        const double m = (lower + upper) / 2;
        bool pass = true;
        for (int k = 0; k < 3 && pass; ++k) {
            const int in = SignedIndex(t, Component(a, k) * m / dpp);
            const int out = SignedIndex(t, Component(b, k) * m / dpp);
            pass = std::abs(in - out) < limits[k];
        }
        (pass ? lower : upper) = m;
    }
    return lower;
}

uint32_t MachineReachableTop(const PlanTable& t, int count, uint32_t p, uint32_t q, uint32_t c, int feed,
                             int rampPulseLimit) {
    const int i = t.Index(p), a = t.Index(q), e = t.Index(c);
    if (a >= e)
        return c;
    // Times in microseconds (periods / 16 at 16 MHz): T1 holding the faster end's speed, T2 accelerating
    // on towards the cruise speed and back.
    int64_t left = count, t1 = 0;
    for (int k = i; k <= a; ++k) {
        const int64_t us = t.periods[k] / 16;
        if (t.counts[k] >= left) {
            t1 += left * us;
            left = 0;
            break;
        }
        t1 += t.counts[k] * us;
        left -= t.counts[k];
    }
    if (feed != kMachineRapid && (uint64_t)q < 4ull * c) {
        if (rampPulseLimit >= left)
            return q;
        left -= rampPulseLimit;
    }
    left /= 2;
    int64_t t2 = t1;
    const int64_t usA = t.periods[a] / 16;
    int k = a;
    for (; k < e; ++k) {
        if (t.counts[k] >= left)
            break;
        left -= t.counts[k];
        t1 += t.counts[k] * usA * 2;
        t2 += t.counts[k] * (int64_t)(t.periods[k] / 16) * 2;
    }
    if (left > 0) {
        t2 += left * (int64_t)(t.periods[k] / 16) * 2;
        t1 += left * usA * 2;
    }
    return t1 - t2 >= 2 * t2 ? c : q;
}

bool CheckMachinePlanInput(const MachinePlanInput& in, const std::vector<C3DDPoint>& points) {
    const PlanTable& t = in.table;
    if (t.size < 1 || t.size > kMaxIndexField + 1 || !t.periods || !t.counts)
        return false;
    for (int i = 0; i < t.size; ++i)
        if (t.periods[i] == 0 || t.counts[i] == 0)
            return false;
    double ppm[3];
    for (int a = 0; a < 3; ++a) {
        const double d = UsbDistPerPulse(in.device, a);
        ppm[a] = MachinePulsesPerMM(in.device, a);
        if (!(d > 0) || !std::isfinite(d) || !(ppm[a] > 0) || !std::isfinite(ppm[a]))
            return false;
    }
    const tagSPEEDPARA& sp = in.speed;
    if (!std::isfinite(sp.dJumpSpeed) || !std::isfinite(sp.dWorkSpeed) || !std::isfinite(sp.dLiftSpeed))
        return false;
    if (points.size() < 2)
        return false;
    // Every coordinate converts to pulses within the 32-bit range (also after scaling to the coarsest
    // axis, which keeps the pulse count).
    const double limit = (double)INT32_MAX - 1;
    for (const auto& p : points) {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a)
            if (!std::isfinite(c[a]) || !(std::fabs(c[a] * ppm[a]) < limit))
                return false;
    }
    return true;
}

size_t PlanMachineMoves(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& points,
                        const MachinePlanInput& in) {
    MachinePlanner planner(in);
    return planner.Plan(out, points);
}

} // namespace motionplan_detail
