// The ramp builders.
//
// 16 MHz ramp (USB lasers and machine tools). It works from the top speed downwards, one pulse at a time,
// and so lists the entries from the fastest to the slowest before turning the list round. With X the pulse
// rate and C the acceleration in pulses, each pulse lowers X by C / X. Between two acceleration levels the
// square of the acceleration changes linearly with the speed (blend rate w, one pulse taking H / clock
// seconds); below the lowest level the acceleration stays until the slow-down speed, then a final
// acceleration shrinks by the same rule until it runs out (end B). A ramp that reaches the start pulse
// rate first (end A) gets the start period as its slowest entry, with count 1.
//
// Network and 3D ramps work from the start speed upwards in three phases (a rising share, a straight
// share, a tapering share) and append; each step is one pulse of dt = dpp / v seconds.
#include "pulsetable.h"

#include "decimalword.h"
#include "pulseconv.h"
#include "realequal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

namespace motioncore {

namespace {

double LevelSpeed(const tagSPEEDPARA& sp, int i) {
    return i >= 0 ? sp.level[i].dSpeed : sp.dJumpSpeed;
}
double LevelAcc(const tagSPEEDPARA& sp, int i) {
    return i >= 0 ? sp.level[i].dAcc : sp.dWorkSpeed;
}

bool PositiveFinite(double v) {
    return std::isfinite(v) && v > 0;
}

// The slow-down speed the laser builder will use (the record's, or its default as the record then holds
// it), as the decimal the float field stands for.
double SlowDownSpeed(const tagSPEEDPARA& sp, RampKind kind) {
    if (kind == RampKind::Laser && std::fabs(DecimalValue(sp.fSlowDownSpeed)) < kEps)
        return DecimalValue((float)(sp.level[0].dSpeed / 2));
    return DecimalValue(sp.fSlowDownSpeed);
}

double FinalAcc(const tagSPEEDPARA& sp, RampKind kind) {
    return kind == RampKind::Laser ? DecimalValue(sp.fFinalAcc) : sp.level[0].dAcc;
}

// Blend rate between level n and level n - 1.
double BlendRate(const tagSPEEDPARA& sp, int n) {
    double an = LevelAcc(sp, n), am = LevelAcc(sp, n - 1);
    return (an * an - am * am) / (2 * (LevelSpeed(sp, n) - LevelSpeed(sp, n - 1)));
}

// Collects the runs of a table built upwards: a period that repeats the current one raises its count; a
// new one closes the current run. Periods of 0 ticks are not kept.
class RunCollector {
public:
    explicit RunCollector(PulseTable& t) : m_t(t) {}
    void Pulse(uint32_t period) {
        if (period == m_period && m_count < kMaxRepeat) {
            ++m_count;
            return;
        }
        Flush();
        m_period = period;
        m_count = 1;
    }
    void Flush() {
        if (m_period > 0 && m_count > 0) {
            m_t.periods.push_back(m_period);
            m_t.counts.push_back((uint16_t)m_count);
        }
        m_count = 0;
    }

private:
    PulseTable& m_t;
    uint32_t m_period = 0;
    uint32_t m_count = 0;
};

// The period of a pulse of dt seconds in whole microseconds; false where it is longer than the table's word
// holds or not a number.
bool MicroPeriod(double dt, uint32_t& period) {
    return WholeFits<uint32_t>(dt * 1000000, WHOLE_TRUNCATE, period);
}

// The pulses of a table built upwards: each one lasts dt = dpp / v seconds at the current speed v (whole
// microseconds in the table) and joins the runs. Step() is false once the table has grown too long or a
// pulse is longer than the word of its period holds; the table is then left empty.
class UpwardSteps {
public:
    UpwardSteps(PulseTable& t, double dpp, double startSpeed)
        : v(startSpeed), m_t(t), m_runs(t), m_dpp(dpp) {}

    double v;
    double dt = 0;

    bool Step() {
        dt = m_dpp / v;
        uint32_t period = 0;
        if (MicroPeriod(dt, period)) {
            m_runs.Pulse(period);
            if (++m_pulses < kMaxTablePulses)
                return true;
        }
        m_t.periods.clear();
        m_t.counts.clear();
        return false;
    }

    // The straight share: the speed gains acc x dt before each pulse, up to the limit, where the last pulse
    // is taken.
    bool Straight(double acc, double limit) {
        for (;;) {
            v += acc * dt;
            const bool last = v > limit;
            if (last)
                v = limit;
            if (!Step())
                return false;
            if (last)
                return true;
        }
    }

    void Finish() { m_runs.Flush(); }

private:
    PulseTable& m_t;
    RunCollector m_runs;
    double m_dpp;
    uint64_t m_pulses = 0;
};

} // namespace

int ActiveLevel(const tagSPEEDPARA& sp) {
    for (int i = SPEED_ACC_LEVELS - 1; i >= 0; --i)
        if (sp.level[i].nUsed == 1)
            return i;
    return -1;
}

bool CheckRampInput(const tagSPEEDPARA& sp, RampKind kind, int clock, double dpp) {
    if (clock <= 0 || !PositiveFinite(dpp) || sp.nStartRate <= 0)
        return false;
    const int n = ActiveLevel(sp);
    for (int i = std::min(n, 0); i <= n; ++i) {
        if (!PositiveFinite(LevelSpeed(sp, i)) || !PositiveFinite(LevelAcc(sp, i)))
            return false;
        if (std::trunc(LevelAcc(sp, i) / dpp) < 1)
            return false;
        if (i >= 1 && ExactlyEqual(LevelSpeed(sp, i), LevelSpeed(sp, i - 1)))
            return false;
    }
    if (std::trunc(LevelSpeed(sp, n) / dpp) < 1)
        return false;
    // The final phase begins below the slow-down speed, so it is reached only above the start rate.
    if (SlowDownSpeed(sp, kind) / dpp > sp.nStartRate && !PositiveFinite(FinalAcc(sp, kind)))
        return false;
    return true;
}

bool BuildRampTable(PulseTable& out, tagSPEEDPARA& sp, RampKind kind, int clock, double dpp) {
    out.periods.clear();
    out.counts.clear();
    if (!CheckRampInput(sp, kind, clock, dpp))
        return false;
    if (kind == RampKind::Laser && std::fabs(DecimalValue(sp.fSlowDownSpeed)) < kEps)
        sp.fSlowDownSpeed = (float)(sp.level[0].dSpeed / 2);

    const double slow = SlowDownSpeed(sp, kind);
    const double slowRate = slow / dpp;
    const double startRate = sp.nStartRate;
    const bool stopBelowEps = kind == RampKind::Laser;
    std::vector<uint32_t>& periods = out.periods; // fastest first until the end
    std::vector<uint16_t>& counts = out.counts;

    int n = ActiveLevel(sp);
    uint32_t first = 0;
    if (!WholeFits<uint32_t>(clock * dpp / LevelSpeed(sp, n), WHOLE_TRUNCATE, first))
        return false; // a period longer than its word: no table
    periods.push_back(first);
    uint32_t c = 1;
    double X = std::trunc(LevelSpeed(sp, n) / dpp);
    double C = std::trunc(LevelAcc(sp, n) / dpp);
    double a = LevelAcc(sp, n);
    double w = n >= 1 ? BlendRate(sp, n) : 0;
    bool finalPhase = false;
    bool endA = false;

    for (uint64_t pulses = 0;; ++pulses) {
        if (pulses >= kMaxTablePulses) {
            out.periods.clear();
            out.counts.clear();
            return false;
        }
        X -= std::fabs(C) / X;
        if ((stopBelowEps && X < kEps) || X <= startRate) {
            endA = true;
            break;
        }
        uint32_t H = 0;
        if (!WholeFits<uint32_t>(clock / X, WHOLE_TRUNCATE, H)) {
            out.periods.clear(); // a period longer than its word: no table
            out.counts.clear();
            return false;
        }
        if (H == periods.back() && c < kMaxRepeat) {
            ++c;
        } else {
            counts.push_back((uint16_t)c);
            periods.push_back(H);
            c = 1;
        }
        if (n >= 1) {
            if (X + kEps < LevelSpeed(sp, n - 1) / dpp) {
                --n;
                C = std::trunc(LevelAcc(sp, n) / dpp);
                if (n >= 1) {
                    a = LevelAcc(sp, n);
                    w = BlendRate(sp, n);
                } else {
                    a = LevelAcc(sp, 0);
                    w = 0;
                    C = std::trunc(a / dpp);
                }
            } else {
                a -= H * w / clock;
                if (a >= LevelAcc(sp, n - 1))
                    a = LevelAcc(sp, n - 1);
                C = std::trunc(a / dpp);
            }
        } else if (finalPhase || X + kEps < slowRate) {
            if (!finalPhase) {
                finalPhase = true;
                a = FinalAcc(sp, kind);
                w = a * a / (2 * slow);
            }
            a -= H * w / clock;
            if (a < 0)
                break; // end B
            C = std::trunc(a / dpp);
        }
    }
    counts.push_back((uint16_t)c);
    if (endA) {
        periods.push_back((uint32_t)(clock / sp.nStartRate));
        counts.push_back(1);
    }
    std::reverse(periods.begin(), periods.end());
    std::reverse(counts.begin(), counts.end());
    if (kind == RampKind::Laser && out.Size() > kLaserTableLimit) {
        periods.resize(kLaserTableCut);
        counts.resize(kLaserTableCut);
    }
    return true;
}

bool BuildNetTable(PulseTable& out, const tagNETSPEEDPARA& sp, double dpp) {
    out.periods.clear();
    out.counts.clear();
    const int s0 = sp.nTopSpeed, s1 = sp.nStartSpeed, s2 = sp.nAcc, s3 = sp.nCornerAcc, s4 = sp.nRampShare;
    if (s0 < 1 || s1 < 1 || s2 < 1 || s3 < 1 || s4 < 1 || s4 > 100 || !PositiveFinite(dpp))
        return false;
    // The phase limits are integer expressions, as the controller computes them.
    const int limit1 = s0 * s4 / 200;
    const int limit2 = s0 * (200 - s4) / 200;
    if (limit1 < 1 || dpp * 1000000 / std::min(s1, limit1) >= 4294967296.0)
        return false;
    const double w = 100.0 * s2 * s2 / (s0 * s4);

    UpwardSteps ramp(out, dpp, s1);
    double& v = ramp.v;
    const double& dt = ramp.dt;
    for (;;) { // phase 1
        const bool last = v > limit1;
        if (last)
            v = limit1;
        if (!ramp.Step())
            return false;
        if (last)
            break;
        v += s2 * dt;
    }
    if (!ramp.Straight(s2, limit2)) // phase 2
        return false;
    double t = dt;
    double a = s3;
    for (;;) { // phase 3
        v += a * dt;
        const bool last = v > s0;
        if (last)
            v = s0;
        if (!ramp.Step())
            return false;
        if (last)
            break;
        t += dt;
        a = s2 - t * w;
        if (a < 0)
            break;
    }
    ramp.Finish();
    return true;
}

bool Build3DTable(PulseTable& out, const tagNETSPEEDPARA& sp, double dpp) {
    out.periods.clear();
    out.counts.clear();
    const int s0 = sp.nTopSpeed, s1 = sp.nStartSpeed, s2 = sp.nAcc, s3 = sp.nCornerAcc;
    if (s0 < 1 || s1 < 1 || s2 < 1 || s3 < 1 || !PositiveFinite(dpp) || dpp * 1000000 >= 4294967296.0)
        return false;
    // A top speed below the start speed would list faster entries before slower ones, which the
    // nearest-entry search and the controller cannot step through.
    if (s0 < s1)
        return false;
    const int limit1 = s1 + (s0 - s1) * sp.nRampShare / 200;
    const int s4 = std::clamp<int>(sp.nRampShare, 1, 100);
    const int limit2 = s0 - (s0 - s1) * s4 / 200;
    const int stopAcc = s2 / 64;

    UpwardSteps ramp(out, dpp, s1);
    double& v = ramp.v;
    const double& dt = ramp.dt;
    while (v < limit1) { // phase 1
        if (!ramp.Step())
            return false;
        v += s2 * dt;
    }
    if (!ramp.Straight(s2, limit2)) // phase 2
        return false;
    double a = s3;
    for (;;) { // phase 3
        const double before = v;
        v += a * dt;
        const bool last = v > s0;
        if (last)
            v = s0;
        if (!ramp.Step())
            return false;
        // The taper approaches the top speed; once a step gains nothing the ramp is complete.
        if (last || ExactlyEqual(v, before) || s0 == limit2)
            break;
        a = s2 - (v - limit2) * s2 / (s0 - limit2);
        if (a < stopAcc)
            break;
    }
    ramp.Finish();
    return true;
}

namespace {

// Sweep limit over five levels; `net` selects the network rule for a level distance of 0 or less.
void LimitSweep(PulseTable& t, const double speed[5], const double dist[5], double clock, double dpp,
                const PulseRatio& perMM, bool net) {
    const int n = t.Size();
    if (n == 0 || !PositiveFinite(dpp))
        return;
    int end[5];
    double budget[5];
    for (int i = 0; i < 5; ++i) {
        const double rate = speed[i] / dpp;
        const double period = !IsExactZero(rate) ? clock / rate : HUGE_VAL;
        end[i] = n - 1;
        for (int j = 0; j < n; ++j) {
            if (t.periods[j] + kEps < period) {
                end[i] = j;
                break;
            }
        }
        budget[i] = MMToWholePulses(dist[i], perMM);
    }
    for (int i = 4; i >= 1; --i)
        if (budget[i] > budget[i - 1])
            budget[i] -= budget[i - 1];

    // Each round lowers every count above 1, so a level settles within kMaxRepeat rounds.
    int s = 0;
    for (int i = 0; i < 5; ++i) {
        const double b = budget[i];
        for (int round = 0; round < kMaxRepeat; ++round) {
            double sum = 0;
            for (int k = s; k <= end[i]; ++k)
                sum += t.counts[k];
            if (!(sum > b) || (net && b <= 0))
                break;
            double newSum = 0;
            for (int k = s; k <= end[i]; ++k) {
                double c = std::trunc(t.counts[k] * (b / sum));
                t.counts[k] = WholeWithin<uint16_t>(c, WHOLE_TRUNCATE, 1, UINT16_MAX, 1); // at least one
                newSum += t.counts[k];
            }
            if (!(newSum > b && b >= end[i] - s + 2))
                break;
        }
        s = end[i] + 1;
    }
}

} // namespace

void LimitUsbSweep(PulseTable& t, const tagSPEEDPARA& sweep, int clock, double dpp, const PulseRatio& perMM) {
    double speed[5], dist[5];
    for (int i = 0; i < 5; ++i) {
        speed[i] = sweep.nArcRadius[i];
        dist[i] = sweep.nArcSpeedTable[i];
    }
    LimitSweep(t, speed, dist, clock, dpp, perMM, false);
}

void LimitNetSweep(PulseTable& t, const tagNETSWEEPACCPARA& sweep, double dpp, const PulseRatio& perMM) {
    double speed[5], dist[5];
    for (int i = 0; i < 5; ++i) {
        speed[i] = sweep.nSpeed[i];
        dist[i] = sweep.nDistance[i];
    }
    LimitSweep(t, speed, dist, 1000000, dpp, perMM, true);
}

int NearestEntry(const uint32_t* periods, int count, uint32_t wanted) {
    if (count <= 1 || wanted > periods[0])
        return 0;
    int lo = 0, hi = count - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (periods[mid] == wanted)
            return mid;
        if (periods[mid] > wanted)
            lo = mid;
        else
            hi = mid;
    }
    auto distance = [wanted](uint32_t p) { return p > wanted ? p - wanted : wanted - p; };
    return distance(periods[hi]) < distance(periods[lo]) ? hi : lo;
}

} // namespace motioncore
