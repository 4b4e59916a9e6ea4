// Every job converts on every machine: a square, a circle, a text and the sample job through the station's
// conversion with Z (and X, Y) of 1000 pulses on every lead from 0.5 to 100 mm, and of the ratios the
// controller families take; each converted file is followed record by record as the controller runs it.
#include "gridconverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStart = 5120;   // bytes before the first move record
constexpr float kLift = 10;    // mm
constexpr float kSlowDown = 2; // mm

uint16_t Word(const std::vector<uint8_t>& d, size_t w) {
    return (uint16_t)(d[2 * w] | d[2 * w + 1] << 8);
}

int32_t Long(const std::vector<uint8_t>& d, size_t w) {
    return (int32_t)((uint32_t)Word(d, w) | (uint32_t)Word(d, w + 1) << 16);
}

// An axis of `pulses` a revolution on a lead of `lead` (0.0001 mm): mm x pulses x 10000 / lead as an
// exact fraction, rounded half away from zero or cut to whole pulses.
struct Axis {
    int64_t lead = 50000, pulses = 5000;
    int64_t Num(double mm, int64_t scale) const { return std::llround(mm * scale) * pulses * 10000; }
    int64_t Round(double mm, int64_t scale = 10000) const { // mm given to 1/scale mm
        const int64_t num = Num(std::fabs(mm), scale), den = lead * scale;
        const int64_t r = (2 * num + den) / (2 * den);
        return mm < 0 ? -r : r;
    }
    int64_t Whole(double mm) const { return Num(mm, 10000) / (lead * 10000); }
    // The pulses of a rise of 0.01 mm, rounded up.
    int64_t LiftStep() const { return (100 * pulses + lead - 1) / lead; }
    // Exact pulses of a length, as a double (for the one-pulse bound).
    double Exact(double mm) const { return mm * (double)pulses * 10000.0 / (double)lead; }
};

struct Machine {
    Axis axis[3];
};

class EveryLead : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        s_station = new GridConverter;
        ASSERT_TRUE(s_station->Open("motionplan-everylead-XXXXXX"));
        s_jobs = new std::vector<GridJob>(GridJobs());
        for (const GridJob& job : *s_jobs)
            Write(job);
    }
    static void Write(const GridJob& job) { s_station->Write(job); }
    static void TearDownTestSuite() {
        delete s_station;
        delete s_jobs;
    }

    // Converts the job on the machine: the data file's bytes, empty when the conversion failed.
    static std::vector<uint8_t> Convert(const GridJob& job, const Machine& m) {
        tagSPEEDRULER rule = StationRule();
        rule.fLiftHeight = kLift;
        rule.fSlowDownDist = kSlowDown;
        rule.nSmooth = job.smoothing > 0;
        rule.fSmoothTol = (float)job.smoothing;
        const int64_t lead[3] = {m.axis[0].lead, m.axis[1].lead, m.axis[2].lead};
        const int64_t pulses[3] = {m.axis[0].pulses, m.axis[1].pulses, m.axis[2].pulses};
        return s_station->Convert(job, lead, pulses, rule);
    }

    static GridConverter* s_station;
    static std::vector<GridJob>* s_jobs;
};

GridConverter* EveryLead::s_station = nullptr;
std::vector<GridJob>* EveryLead::s_jobs = nullptr;

// The positions (pulses, Z positive into the material) the controller reaches record by record from the
// file's start point.
std::vector<std::array<int64_t, 3>> Walk(const std::vector<uint8_t>& d) {
    std::vector<std::array<int64_t, 3>> at{{0, 0, 0}};
    for (size_t o = kStart; o + 16 <= d.size(); o += 16) {
        tagNEWMOVELINE r;
        std::memcpy(&r, d.data() + o, sizeof r);
        if (r.nX == CTRL_END_MARK && o + 16 == d.size())
            break;
        std::array<int64_t, 3> p = at.back();
        p[0] += (r.byDir & MOVE_DIR_X) ? r.nX : -(int64_t)r.nX;
        p[1] += (r.byDir & MOVE_DIR_Y) ? r.nY : -(int64_t)r.nY;
        p[2] += (r.byDir & MOVE_DIR_Z) ? r.nZ : -(int64_t)r.nZ;
        at.push_back(p);
    }
    return at;
}

// The conversion of the job on the machine, checked: a data file whose lift and slow-down words are the
// exact fractions of the typed lengths, whose first travel rises at least 0.01 mm and comes back, and
// whose records pass every corner of the job, in order, within one pulse of its exact fraction.
void ExpectConverted(const GridJob& job, const Machine& m, const std::vector<uint8_t>& d) {
    ASSERT_GT(d.size(), (size_t)kStart + 16) << "the job converts";
    const Axis& z = m.axis[2];
    EXPECT_EQ(Long(d, 88), z.Round(kLift)) << "lift word";
    EXPECT_EQ(Word(d, 177), z.Whole(kSlowDown)) << "slow-down word";

    const auto at = Walk(d);
    ASSERT_GE(at.size(), 3u);
    // The first travel starts where the cut begins: it rises and comes back.
    tagNEWMOVELINE up, down;
    std::memcpy(&up, d.data() + kStart, sizeof up);
    std::memcpy(&down, d.data() + kStart + 16, sizeof down);
    EXPECT_EQ(up.nX + up.nY, 0);
    EXPECT_EQ(up.byDir & MOVE_DIR_Z, 0) << "upwards";
    EXPECT_GE(up.nZ, z.LiftStep());
    EXPECT_LE(up.nZ, z.LiftStep() + 1);
    EXPECT_EQ(down.nZ, up.nZ);
    EXPECT_NE(down.byDir & MOVE_DIR_Z, 0);

    // The file starts at the job's first point in X and Y and at the work surface in Z; every cut height
    // here lies at or below the surface (0), so a point's depth is its height turned downwards; every job
    // here leaves its last cut upwards, so the tool ends above the last cut point at the surface.
    const tagMOVESTRUCT& first = job.moves.front();
    auto want = [&](double x, double y, double depth, double out[3]) {
        out[0] = m.axis[0].Exact(x) - (double)m.axis[0].Round(first.dX);
        out[1] = m.axis[1].Exact(y) - (double)m.axis[1].Round(first.dY);
        out[2] = m.axis[2].Exact(depth);
    };
    auto within = [](const std::array<int64_t, 3>& p, const double w[3]) {
        for (int a = 0; a < 3; ++a)
            if (std::fabs((double)p[a] - w[a]) > 1 + 1e-9)
                return false;
        return true;
    };
    size_t from = 0;
    for (const GridPoint& c : job.corners) {
        double w[3];
        want(c.x, c.y, -c.z, w);
        const auto hit = std::find_if(at.begin() + (std::ptrdiff_t)from, at.end(),
                                      [&](const std::array<int64_t, 3>& p) { return within(p, w); });
        ASSERT_NE(hit, at.end()) << "corner " << c.x << " " << c.y << " " << c.z;
        from = (size_t)(hit - at.begin());
    }
    const GridPoint& last = job.corners.back();
    double end[3];
    want(last.x, last.y, 0, end);
    EXPECT_TRUE(within(at.back(), end))
        << "the tool ends where the job ends: " << at.back()[0] << " " << at.back()[1] << " " << at.back()[2];
}

Machine Uniform(int64_t lead, int64_t pulses = 1000) {
    Machine m;
    for (Axis& a : m.axis)
        a = {lead, pulses};
    return m;
}

// 1000 pulses on a lead of 0.5 to 100 mm in steps of 0.5 mm: Z alone, then every axis.
void EveryLeadOf(const GridJob& job, bool allAxes, int64_t fromLead, int64_t toLead) {
    for (int64_t lead = fromLead; lead <= toLead; lead += 5000) {
        Machine m = Uniform(50000, 5000);
        if (allAxes)
            m = Uniform(lead);
        else
            m.axis[2] = {lead, 1000};
        SCOPED_TRACE(job.name + " on a lead of " + std::to_string(lead / 10000.0) + " mm" +
                     (allAxes ? " on every axis" : " on Z"));
        ExpectConverted(job, m, EveryLead::Convert(job, m));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace

TEST_F(EveryLead, ZOfEveryLeadUpTo50mm) {
    for (const GridJob& job : *s_jobs)
        EveryLeadOf(job, false, 5000, 500000);
}

TEST_F(EveryLead, ZOfEveryLeadFrom50mm) {
    for (const GridJob& job : *s_jobs)
        EveryLeadOf(job, false, 505000, 1000000);
}

TEST_F(EveryLead, EveryAxisOfEveryLeadUpTo50mm) {
    for (const GridJob& job : *s_jobs)
        EveryLeadOf(job, true, 5000, 500000);
}

TEST_F(EveryLead, EveryAxisOfEveryLeadFrom50mm) {
    for (const GridJob& job : *s_jobs)
        EveryLeadOf(job, true, 505000, 1000000);
}

// Belt drives and fine leads: 5000 pulses on a 40 mm pulley, 10000 on 75 mm, 200 on 1 mm, 400 on 3 mm.
TEST_F(EveryLead, OtherRatios) {
    const struct {
        int64_t lead, pulses;
    } ratios[] = {{400000, 5000}, {750000, 10000}, {10000, 200}, {30000, 400}, {80000, 1000}, {70000, 1000}};
    for (const auto& r : ratios)
        for (const bool allAxes : {false, true})
            for (const GridJob& job : *s_jobs) {
                Machine m = Uniform(50000, 5000);
                if (allAxes)
                    m = Uniform(r.lead, r.pulses);
                else
                    m.axis[2] = {r.lead, r.pulses};
                SCOPED_TRACE(job.name + ": " + std::to_string(r.pulses) + " pulses on " +
                             std::to_string(r.lead / 10000.0) + " mm" +
                             (allAxes ? " on every axis" : " on Z"));
                ExpectConverted(job, m, Convert(job, m));
            }
}

// A job that cannot be converted says why, naming the axis and the length where one is the cause; a job
// that converts leaves no reason behind.
TEST_F(EveryLead, AJobThatCannotBeConvertedSaysWhy) {
    auto reasonFn = reinterpret_cast<QNTransGetErrorProc>(GetProcAddress(s_station->Library(), "QNTransGetError"));
    ASSERT_NE(reasonFn, nullptr);
    auto reason = [&] {
        const uint32_t n = reasonFn(nullptr, 0);
        std::string text(n + 1, 'x');
        EXPECT_EQ(reasonFn(text.data(), (uint32_t)text.size()), n);
        EXPECT_EQ(text[n], '\0');
        text.resize(n);
        char shortBuffer[8] = "???????";
        reasonFn(shortBuffer, 4);
        EXPECT_EQ(std::string(shortBuffer), text.substr(0, 3)) << "cut to the buffer, terminated";
        return text;
    };
    const GridJob& square = s_jobs->front();
    auto moved = [&](double x, double y) {
        GridJob job = square;
        job.name = "moved";
        job.moves[2].dX = x;
        job.moves[2].dY = y;
        return job;
    };
    const struct Case {
        const char* name;
        GridJob job;
        Machine machine;
        const char* says;
    } cases[] = {
        {"a Y axis without pulses", square,
         [] {
             Machine m = Uniform(50000, 5000);
             m.axis[1].pulses = 0;
             return m;
         }(),
         "the Y axis has no pulses per revolution or no lead in the controller's settings (0 pulses on a "
         "lead "
         "of 5.0000 mm)"},
        {"a Z axis without a lead", square,
         [] {
             Machine m = Uniform(50000, 5000);
             m.axis[2].lead = 0;
             return m;
         }(),
         "the Z axis has no pulses per revolution or no lead in the controller's settings (5000 pulses on a "
         "lead of 0.0000 mm)"},
        {"a point beyond the pulses X counts", moved(3e6, 0), Uniform(50000, 5000),
         "a point lies at X 3e+06 mm, beyond the 2000000000 pulses of 0.001 mm that the controller counts on "
         "X "
         "(2e+06 mm)"},
        {"a point beyond the pulses Y counts on a coarse Y", moved(0, -2e7),
         [] {
             Machine m = Uniform(50000, 5000);
             m.axis[1] = {80000, 1000};
             return m;
         }(),
         "a point lies at Y -2e+07 mm, beyond the 2000000000 pulses of 0.008 mm that the controller counts "
         "on Y "
         "(1.6e+07 mm)"},
        {"a coordinate that is not a number", moved(NAN, 0), Uniform(50000, 5000),
         "a move of the job's move file has a coordinate that is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.job);
        EXPECT_TRUE(Convert(c.job, c.machine).empty());
        EXPECT_EQ(reason(), c.says);
    }
    GridJob absent = square;
    absent.name = "absent";
    EXPECT_TRUE(Convert(absent, Uniform(50000, 5000)).empty());
    EXPECT_EQ(reason(), "the move file Q:\\absent\\job.structs cannot be opened");
    EXPECT_FALSE(Convert(square, Uniform(80000, 1000)).empty());
    EXPECT_EQ(reason(), "");
}
