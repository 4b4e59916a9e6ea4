// Drawings stored by earlier builds (fixtures/olddrawings, see the README there): opened, written as G-code,
// HPGL and laser jobs, each job equal to the job of the same paths calculated today, and stored back byte
// for byte.
#include "../../beamrate/tests/memfile.h"
#include "devicetestkit.h"
#include "entryexit.h"
#include "fixtures/olddrawings/drawingset.h"
#include "routertestkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace olddrawings;
using pathtest::Loaded;
using pathtest::Stored;

// The builds whose drawings the corpus keeps.
const char* const kKeptBuilds[] = {"e8ab555", "fdeff646"};

std::vector<unsigned char> FixtureBytes(const std::string& build) {
    std::ifstream in(std::string(QD_FIXTURES) + "/olddrawings/" + build + ".drw", std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The element's paths in the store's order.
std::vector<CBasePath*> ElementPaths(CPathManager& store, int e) {
    std::vector<CBasePath*> out;
    for (int i = 0; i < store.GetAllPathNumber(); ++i)
        if (store.GetPath(i)->GetSrcEleID() == e)
            out.push_back(store.GetPath(i));
    return out;
}

// Today's calculation of the element, owned.
struct Today {
    std::vector<std::unique_ptr<CBasePath>> paths;
    explicit Today(int e) {
        for (CBasePath* p : MakePaths(e))
            paths.emplace_back(p);
    }
};

// One text job setting of the output: dialect, places or units, z flipped, the lift.
struct TextJob {
    int type;
    int decimalsOrUnits;
    int zReverse;
    int inch;
};

std::string RouterJob(CBasePath& path, const TextJob& j, double lift) {
    tagTEXTFILECFGTYPE cfg = pathtest::TextSettings(j.type, j.type == TEXTFILE_GCODE ? j.decimalsOrUnits : 3);
    if (j.type != TEXTFILE_GCODE)
        cfg.nHPGLUnits = j.decimalsOrUnits;
    cfg.nZReverse = j.zReverse;
    cfg.nInch = j.inch;
    std::string all;
    for (int key = 1; key <= 2; ++key) // the regions' numbers (the drills' one key is 1)
        all += pathtest::TextOutput(path, key, CDRect(0, 0, 250, 40.3), cfg, lift);
    return all;
}

// The settings each depth case is written in: G-code at 6 and 12 places, flipped at 12, and in inches;
// HPGL with z at every unit count of the corpus, z as it is and flipped.
std::vector<TextJob> TextJobs() {
    std::vector<TextJob> jobs = {{TEXTFILE_GCODE, 6, 0, 0},
                                 {TEXTFILE_GCODE, 12, 0, 0},
                                 {TEXTFILE_GCODE, 12, 1, 0},
                                 {TEXTFILE_GCODE, 6, 0, 1}};
    for (int flip : {0, 1})
        for (int units : {40, 254, 1000, 1016, 2540})
            jobs.push_back({TEXTFILE_HPGL_3D, units, flip, 0});
    return jobs;
}

std::vector<uint8_t> LaserJob(CBasePath& path) {
    SetInitToolDrct();
    VectorFile file;
    tagDEVICEPARA dev = devicetest::LaserDevice();
    tagSPEEDPARA speed = devicetest::LaserSpeed();
    CDWordArray periods;
    CWordArray counts;
    periods.Add(3000);
    counts.Add(10);
    if (auto* laser = AsLaserPath(&path)) {
        CDWordArray accPeriods;
        CWordArray accCounts;
        accPeriods.Add(4000);
        accCounts.Add(300);
        laser->SetSweepAcctable(accPeriods, accCounts);
    }
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(&path))
        sweep->CalcAccLength(dev);
    CDRect job(0, 0, 250, 40.3);
    C3DDPoint pos(0, 40.3, 0);
    char check[16] = {};
    int maxIndex = 0;
    path.OutputUSB(file, pos, dev, speed, periods, counts, check, maxIndex, job);
    file.data.insert(file.data.end(), check, check + 16);
    file.data.push_back((uint8_t)maxIndex);
    return file.data;
}

// The geometry earlier versions worked out from float fields (the sweep's line places, offsets, leads,
// drill centres) lies within this of today's, mm: well inside a plotter unit or a pulse, and no more
// than the float fields themselves resolve.
constexpr double kGeometrySlack = 1e-5;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// The text of word w in a G-code line ("X" up to "Y", ...), empty where it has none.
std::string Word(const std::string& line, char w) {
    const size_t at = line.find(w);
    if (at == std::string::npos)
        return {};
    const size_t end = line.find_first_of("XYZF\r", at + 1);
    return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// Two text jobs are the same job when they have the same lines, every z, feed and plotter unit the same
// characters; only a G-code line's x and y may lie within kGeometrySlack of each other, and its z where
// the kind works z out from the outline (a carve's slopes; its full depth is the field's decimal). The
// largest such distance goes to slack.
::testing::AssertionResult SameJob(const std::string& kept, const std::string& today, bool zWorkedOut,
                                   double& slack) {
    const std::vector<std::string> a = Lines(kept), b = Lines(today);
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " lines against " << b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        const bool gcode = a[i].rfind("G0", 0) == 0;
        if (!gcode || a[i].substr(0, 3) != b[i].substr(0, 3) ||
            (!zWorkedOut && Word(a[i], 'Z') != Word(b[i], 'Z')) || Word(a[i], 'F') != Word(b[i], 'F'))
            return ::testing::AssertionFailure() << "line " << i << ": " << a[i] << " against " << b[i];
        for (char w : {'X', 'Y', 'Z'}) {
            const double d = std::fabs(std::stod(Word(a[i], w)) - std::stod(Word(b[i], w)));
            slack = std::max(slack, d);
            if (!(d <= kGeometrySlack))
                return ::testing::AssertionFailure() << "line " << i << ": " << a[i] << " against " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

class KeptDrawings : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        bytes = FixtureBytes(GetParam());
        ASSERT_FALSE(bytes.empty()) << "no kept drawing of " << GetParam();
        Loaded(bytes, [&](CArchive& ar) { Load(store, ar); });
    }
    std::vector<unsigned char> bytes;
    CPathManager store;
};

TEST_P(KeptDrawings, StoreBackByteForByte) {
    EXPECT_TRUE(Stored([&](CArchive& ar) { Store(store, ar); }) == bytes);
    for (int e = 1; e <= kElementCount; ++e)
        EXPECT_EQ(ElementPaths(store, e).size(), Today(e).paths.size()) << "element " << e;
}

// The regression: a sweep or a carve stored with every z the depth's float (widened) cut a unit shallow in
// HPGL where the float lies below the typed depth. Every router kind of every depth case, in every text
// setting, writes what today's calculation of the same drawing writes.
TEST_P(KeptDrawings, RouterJobsAreTodaysJobs) {
    for (int e = 1; e <= kDepthCaseCount; ++e) {
        const tagDEPTHCASE& c = kDepthCases[e - 1];
        Today today(e);
        const std::vector<CBasePath*> kept = ElementPaths(store, e);
        ASSERT_EQ(kept.size(), today.paths.size());
        // The lift on a half unit too: the depth per pass's decimal.
        const double lift = DecimalValue(c.fStep);
        for (size_t k = 0; k < kept.size(); ++k) {
            if (!dynamic_cast<CMachineBasePath*>(kept[k]))
                continue;
            double slack = 0;
            for (const TextJob& j : TextJobs())
                EXPECT_TRUE(SameJob(RouterJob(*kept[k], j, lift), RouterJob(*today.paths[k], j, lift),
                                    kept[k]->GetDesignPathType() == DESIGN_PATH_MACHINE_25CUT, slack))
                    << GetParam() << " depth " << c.fDepth << " path " << k << " kind "
                    << kept[k]->GetDesignPathType() << " type " << j.type << " " << j.decimalsOrUnits
                    << " flip " << j.zReverse << " inch " << j.inch;
            if (std::getenv("KEPT_SLACK"))
                std::printf("%s depth %g kind %d: x, y within %g\n", GetParam(), c.fDepth,
                            kept[k]->GetDesignPathType(), slack);
        }
    }
}

// The slotting kinds' cut positions are stored as calculated (and as the user then edited them): the
// slot lengths of the kept ones are today's, within the rounding error of the float limits they were
// found with.
TEST_P(KeptDrawings, CutPositionsAreTodays) {
    for (int e = 1; e <= kDepthCaseCount; ++e) {
        Today today(e);
        const std::vector<CBasePath*> kept = ElementPaths(store, e);
        for (size_t k = 0; k < kept.size(); ++k) {
            auto* a = dynamic_cast<CSetWordCutPosPath*>(kept[k]);
            auto* b = dynamic_cast<CSetWordCutPosPath*>(today.paths[k].get());
            if (!a || !b)
                continue;
            ASSERT_EQ(a->GetCutWordPts().GetSize(), b->GetCutWordPts().GetSize()) << GetParam() << " " << e;
            CArray<double, double> la, lb;
            CWordArray ia, ib, ca, cb;
            a->GetLastResult(la, ia, ca);
            b->GetLastResult(lb, ib, cb);
            ASSERT_EQ(la.GetSize(), lb.GetSize());
            for (INT_PTR i = 0; i < la.GetSize(); ++i)
                EXPECT_NEAR(la[i], lb[i], kGeometrySlack) << GetParam() << " element " << e << " path " << k;
            EXPECT_TRUE(ia.GetSize() == ib.GetSize() &&
                        std::equal(ia.GetData(), ia.GetData() + ia.GetSize(), ib.GetData()));
        }
    }
}

TEST_P(KeptDrawings, FullDepthHpglOnTheTypedDecimal) {
    // A sweep 0.1143 deep at 1000 units cuts at 5 (4.5 a half away from zero), not 4; 0.2625 at 1016 at
    // 11, not 10; 4.7625 at 40 units flipped at -8, not -7; a carve 0.1143 deep at 1000 units at 5.
    struct Case {
        int element, path, units, flip;
        const char* line;
    } cases[] = {{1, 0, 1000, 0, ",5;\r\n"},
                 {2, 0, 1016, 0, ",11;\r\n"},
                 {3, 0, 40, 1, ",-8;\r\n"},
                 {1, 1, 1000, 0, ",5;\r\n"}};
    for (const Case& c : cases) {
        const std::vector<CBasePath*> kept = ElementPaths(store, c.element);
        const std::string text = RouterJob(*kept[(size_t)c.path], {TEXTFILE_HPGL_3D, c.units, c.flip, 0}, 2);
        EXPECT_NE(text.find(std::string("PD")), std::string::npos);
        EXPECT_NE(text.find(c.line), std::string::npos) << GetParam() << " element " << c.element;
    }
}

TEST_P(KeptDrawings, LaserJobsAreTodaysJobs) {
    Today today(kLaserElement);
    const std::vector<CBasePath*> kept = ElementPaths(store, kLaserElement);
    ASSERT_EQ(kept.size(), today.paths.size());
    for (size_t k = 0; k < kept.size(); ++k) {
        // Today's path in the document's mode table as the kept one is (the job names the mode's entry).
        CLaserBasePath* made = AsLaserPath(today.paths[k].get());
        made->SetModeInfoDetail(const_cast<tagLASERMODEINFO&>(AsLaserPath(kept[k])->GetModeInfoDetail()));
        made->SetModeGroupIndex(AsLaserPath(kept[k])->GetModeGroup());
        const auto ka = LaserJob(*kept[k]), ta = LaserJob(*today.paths[k]);
        if (std::getenv("KEPT_SLACK") && ka != ta) {
            size_t i = 0;
            while (i < ka.size() && i < ta.size() && ka[i] == ta[i])
                ++i;
            std::printf("laser %zu: sizes %zu %zu first diff at %zu (record %zu)\n", k, ka.size(), ta.size(),
                        i, i / 16);
            for (size_t r = i / 16 * 16; r < i / 16 * 16 + 48 && r + 16 <= std::min(ka.size(), ta.size());
                 r += 16) {
                for (size_t b = 0; b < 16; ++b)
                    std::printf("%02x", ka[r + b]);
                std::printf("  ");
                for (size_t b = 0; b < 16; ++b)
                    std::printf("%02x", ta[r + b]);
                std::printf("\n");
            }
        }
        EXPECT_TRUE(LaserJob(*kept[k]) == LaserJob(*today.paths[k]))
            << GetParam() << " laser path " << k << " kind " << kept[k]->GetDesignPathType();
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, KeptDrawings, ::testing::ValuesIn(kKeptBuilds));

} // namespace
