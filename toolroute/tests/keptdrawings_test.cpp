// Drawings stored by earlier builds (fixtures/olddrawings, see the README there): opened, written as G-code,
// HPGL and laser jobs, each job equal to the job of the same paths calculated today, and stored back byte
// for byte.
#include "../../beamrate/tests/memfile.h"
#include "decimalplace.h"
#include "devicetestkit.h"
#include "entryexit.h"
#include "fixtures/olddrawings/drawingset.h"
#include "pathresults.h"
#include "routertestkit.h"
#include "storedresult.h"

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

// The job rectangle of element e: the one far out lies within its own.
CDRect JobRect(int e) {
    return IsPlaceElement(e) && kPlaceCases[e - kFirstPlaceElement].x > 1000 ? CDRect(0, 0, 1300, 1000.3)
                                                                             : CDRect(0, 0, 250, 40.3);
}

std::string RouterJob(CBasePath& path, const TextJob& j, double lift) {
    tagTEXTFILECFGTYPE cfg = pathtest::TextSettings(j.type, j.type == TEXTFILE_GCODE ? j.decimalsOrUnits : 3);
    if (j.type != TEXTFILE_GCODE)
        cfg.nHPGLUnits = j.decimalsOrUnits;
    cfg.nZReverse = j.zReverse;
    cfg.nInch = j.inch;
    std::string all;
    for (int key = 1; key <= 2; ++key) // the regions' numbers (the drills' one key is 1)
        all += pathtest::TextOutput(path, key, JobRect(path.GetSrcEleID()), cfg, lift);
    return all;
}

// The settings each depth case is written in: G-code at 6 and 12 places, flipped at 12, and in inches;
// HPGL with z at every unit count, z as it is and flipped. A place case's depths are written so too; its
// places are what it adds: G-code at 12 places and HPGL at every unit count.
std::vector<TextJob> TextJobs(bool places) {
    std::vector<TextJob> jobs = {{TEXTFILE_GCODE, 12, 0, 0}};
    if (!places)
        jobs.insert(jobs.end(),
                    {{TEXTFILE_GCODE, 6, 0, 0}, {TEXTFILE_GCODE, 12, 1, 0}, {TEXTFILE_GCODE, 6, 0, 1}});
    for (int flip : {0, 1})
        for (int units : {40, 127, 254, 1000, 1016, 2540, 25400})
            if (flip == 0 || !places)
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

// The job of today's laser path made, in the document's mode table as the kept one is (the job names the
// mode's entry).
std::vector<uint8_t> TodaysLaserJob(CBasePath& kept, CBasePath& made) {
    CLaserBasePath* laser = AsLaserPath(&made);
    laser->SetModeInfoDetail(const_cast<tagLASERMODEINFO&>(AsLaserPath(&kept)->GetModeInfoDetail()));
    laser->SetModeGroupIndex(AsLaserPath(&kept)->GetModeGroup());
    return LaserJob(made);
}

// Two jobs are the same job when they are the same bytes; else the first line that differs.
::testing::AssertionResult SameJob(const std::string& kept, const std::string& today) {
    if (kept == today)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < kept.size() && at < today.size() && kept[at] == today[at])
        ++at;
    const size_t line = kept.rfind('\n', at) == std::string::npos ? 0 : kept.rfind('\n', at) + 1;
    return ::testing::AssertionFailure()
           << "at byte " << at << ": " << kept.substr(line, 60) << " against " << today.substr(line, 60);
}

class KeptDrawings : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        bytes = FixtureBytes(GetParam());
        ASSERT_FALSE(bytes.empty()) << "no kept drawing of " << GetParam();
        Loaded(bytes, [&](CArchive& ar) { Load(store, ar); });
        // As the document does once its tables are read: each element's paths against its outline.
        if (!std::getenv("KEPT_AS_STORED"))
            for (int e = 1; e <= kElementCount; ++e) {
                CRingArray rings;
                Outline(rings, e);
                store.TakeTodaysResults(e, rings);
            }
    }
    // Each laser path of element e writes the job of the same path calculated today.
    void LaserJobsOf(int e) {
        Today today(e);
        const std::vector<CBasePath*> kept = ElementPaths(store, e);
        ASSERT_EQ(kept.size(), today.paths.size());
        for (size_t k = 0; k < kept.size(); ++k) {
            const auto ka = LaserJob(*kept[k]), ta = TodaysLaserJob(*kept[k], *today.paths[k]);
            size_t at = 0;
            while (at < ka.size() && at < ta.size() && ka[at] == ta[at])
                ++at;
            EXPECT_TRUE(ka == ta) << GetParam() << " element " << e << " laser path " << k << " kind "
                                  << kept[k]->GetDesignPathType() << ": sizes " << ka.size() << " and "
                                  << ta.size() << ", first difference in record " << at / 16;
        }
    }

    std::vector<unsigned char> bytes;
    CPathManager store;
};

TEST_P(KeptDrawings, StoreBackByteForByte) {
    EXPECT_TRUE(Stored([&](CArchive& ar) { Store(store, ar); }) == bytes);
    for (int e = 1; e <= kElementCount; ++e)
        EXPECT_EQ(ElementPaths(store, e).size(), Today(e).paths.size()) << "element " << e;
}

// Every router kind of every depth case and place case, in every text setting, writes what today's
// calculation of the same drawing writes, byte for byte: the full depth on the typed decimal (a sweep
// or a carve stored with every z the depth's float cut a unit shallow), and the sweep lines, offset rings
// and lead ends earlier versions worked out on the float fields' binary values on today's places.
TEST_P(KeptDrawings, RouterJobsAreTodaysJobs) {
    for (int e = 1; e <= kElementCount; ++e) {
        if (e > kDepthCaseCount && !IsPlaceElement(e))
            continue;
        // The lift on a half unit too: the depth per pass's decimal.
        const double lift = DecimalValue(e <= kDepthCaseCount ? kDepthCases[e - 1].fStep
                                                              : kPlaceCases[e - kFirstPlaceElement].fStep);
        Today today(e);
        const std::vector<CBasePath*> kept = ElementPaths(store, e);
        ASSERT_EQ(kept.size(), today.paths.size());
        for (size_t k = 0; k < kept.size(); ++k) {
            if (!dynamic_cast<CMachineBasePath*>(kept[k]))
                continue;
            for (const TextJob& j : TextJobs(IsPlaceElement(e)))
                EXPECT_TRUE(SameJob(RouterJob(*kept[k], j, lift), RouterJob(*today.paths[k], j, lift)))
                    << GetParam() << " element " << e << " path " << k << " kind "
                    << kept[k]->GetDesignPathType() << " type " << j.type << " " << j.decimalsOrUnits
                    << " flip " << j.zReverse << " inch " << j.inch;
        }
    }
}

// The slotting kinds' cut positions are stored as calculated (and as the user then edited them): the
// slot lengths of the kept ones are today's, within the rounding error of the float limits they were
// found with (mm). They write no job of their own and stay as stored.
constexpr double kCutPositionSlack = 1e-5;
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
                EXPECT_NEAR(la[i], lb[i], kCutPositionSlack)
                    << GetParam() << " element " << e << " path " << k;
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

// Every laser kind, and inside and outside cuts at each compensation, writes today's job byte for byte.
TEST_P(KeptDrawings, LaserJobsAreTodaysJobs) {
    for (int e = kLaserElement; e <= kElementCount; ++e) {
        if (e != kLaserElement && !IsCompElement(e))
            continue;
        LaserJobsOf(e);
    }
}

// A stored result the fields do not give, the user's own edit (a sweep point, an offset ring's corner, a
// lead's end, a laser ring moved by 0.1 mm), is cut as stored, and such a drawing comes back byte for
// byte; the paths beside it still take today's.
TEST_P(KeptDrawings, EditedResultsAreCutAsStored) {
    const int place = kFirstPlaceElement + 2; // 254 units
    struct Edit {
        int element;
        size_t path;
        const char* what;
        void (*move)(CBasePath&);
    } edits[] = {
        {place, 1, "sweep point",
         [](CBasePath& p) { dynamic_cast<CMachineSweepPath&>(p).GetPoints()[3].x += 0.1; }},
        {place, 2, "inside ring corner",
         [](CBasePath& p) {
             CRingArray& rings = dynamic_cast<CMachineCutPath&>(p).GetResultRings();
             tagFIGURE f = rings.GetFigure(0, 1);
             f.pt[0].y += 0.1;
             rings.SetFigure(0, 1, f);
         }},
        {place, 3, "lead end",
         [](CBasePath& p) {
             CFigureArray& leads = dynamic_cast<CMachineCutPath&>(p).GetEntryFigs();
             tagFIGURE f = leads.GetAt(0);
             f.pt[0].x -= 0.1;
             leads.SetAt(f, 0);
         }},
        {kFirstCompElement, 0, "laser ring",
         [](CBasePath& p) {
             CRingArray& rings = dynamic_cast<CLaserCutPath&>(p).GetCutRings();
             tagFIGURE f = rings.GetFigure(0, 0);
             f.pt[3].x += 0.1;
             rings.SetFigure(0, 0, f);
         }},
    };
    for (const Edit& edit : edits) {
        // The drawing as the user left it: opened, the place edited, saved.
        CPathManager edited;
        Loaded(bytes, [&](CArchive& ar) { Load(edited, ar); });
        edit.move(*ElementPaths(edited, edit.element)[edit.path]);
        const std::vector<unsigned char> saved = Stored([&](CArchive& ar) { Store(edited, ar); });
        const bool laser = edit.element == kFirstCompElement;
        CBasePath& mine = *ElementPaths(edited, edit.element)[edit.path];
        const std::string editedJob =
            laser ? std::string() : RouterJob(mine, {TEXTFILE_HPGL_3D, 254, 0, 0}, 2);
        const std::vector<uint8_t> editedLaser = laser ? LaserJob(mine) : std::vector<uint8_t>();

        CPathManager opened;
        Loaded(saved, [&](CArchive& ar) { Load(opened, ar); });
        int taken = 0;
        for (int e = 1; e <= kElementCount; ++e) {
            CRingArray rings;
            Outline(rings, e);
            taken += opened.TakeTodaysResults(e, rings);
        }
        EXPECT_TRUE(Stored([&](CArchive& ar) { Store(opened, ar); }) == saved) << edit.what;
        CBasePath& path = *ElementPaths(opened, edit.element)[edit.path];
        Today today(edit.element);
        if (laser) {
            CLaserBasePath* made = AsLaserPath(today.paths[edit.path].get());
            made->SetModeInfoDetail(const_cast<tagLASERMODEINFO&>(AsLaserPath(&path)->GetModeInfoDetail()));
            made->SetModeGroupIndex(AsLaserPath(&path)->GetModeGroup());
            const std::vector<uint8_t> job = LaserJob(path);
            EXPECT_TRUE(job == editedLaser) << edit.what;
            EXPECT_FALSE(job == LaserJob(*today.paths[edit.path])) << edit.what;
        } else {
            const std::string job = RouterJob(path, {TEXTFILE_HPGL_3D, 254, 0, 0}, 2);
            EXPECT_EQ(job, editedJob) << edit.what;
            EXPECT_FALSE(SameJob(job, RouterJob(*today.paths[edit.path], {TEXTFILE_HPGL_3D, 254, 0, 0}, 2)))
                << edit.what;
        }
        // The rest of the drawing took today's: every path but the edited one.
        int paths = 0;
        for (int e = 1; e <= kElementCount; ++e)
            paths += (int)ElementPaths(opened, e).size();
        EXPECT_GE(taken, 1) << edit.what;
        EXPECT_LT(taken, paths) << edit.what;
    }
}

// A path changed after the drawing was opened (moved with its element) is saved as it now is, and opens
// again where it was moved to.
TEST_P(KeptDrawings, APathChangedAfterOpeningIsSavedAsItNowIs) {
    const int place = kFirstPlaceElement + 2;
    auto& sweep = dynamic_cast<CMachineSweepPath&>(*ElementPaths(store, place)[0]);
    const C3DDPoint first = sweep.GetPoints()[0];
    store.MoveEle(place, 1.25, -0.5);
    const std::vector<unsigned char> saved = Stored([&](CArchive& ar) { Store(store, ar); });
    EXPECT_FALSE(saved == bytes);
    CPathManager opened;
    Loaded(saved, [&](CArchive& ar) { Load(opened, ar); });
    const C3DDPoint moved = dynamic_cast<CMachineSweepPath&>(*ElementPaths(opened, place)[0]).GetPoints()[0];
    EXPECT_EQ(moved.x, MovedOnDecimals(first.x, 1.25));
    EXPECT_EQ(moved.y, MovedOnDecimals(first.y, -0.5));
    // Untouched elements keep their bytes.
    for (int e : {1, kLaserElement, kFirstCompElement})
        EXPECT_TRUE(Stored([&](CArchive& ar) { store.WriteEle(ar, e); }) ==
                    Stored([&](CArchive& ar) { opened.WriteEle(ar, e); }))
            << e;
}

// Opening reads: the paths wait for today's results (each with its element's outline as read) and the
// drawing stores back as read. The first road that needs them takes them (here the job placement), and
// then every path writes the jobs of the drawing taken at opening, byte for byte; a move after opening, a
// copy, and the store back give what they give after taking at opening.
TEST_P(KeptDrawings, TodaysResultsTakenWhenNeededAreThoseTakenAtOpening) {
    const auto outlineOf = [](int e, CRingArray& scratch) {
        Outline(scratch, e);
        return &scratch;
    };
    CPathManager waiting;
    Loaded(bytes, [&](CArchive& ar) { Load(waiting, ar); });
    int paths = 0;
    for (int e = 1; e <= kElementCount; ++e)
        paths += (int)ElementPaths(waiting, e).size();
    const int marked = KeepTodaysResultsPending(waiting, outlineOf);
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, paths); // the slotting kinds keep what they store
    EXPECT_EQ(PendingResults(waiting), marked);
    EXPECT_TRUE(Stored([&](CArchive& ar) { Store(waiting, ar); }) == bytes);

    // A copy made while its source waits is stored with today's result, as one made after taking is.
    const int place = kFirstPlaceElement + 2, copyId = kElementCount + 1;
    CPathManager copiesEager, copiesWaiting;
    ASSERT_TRUE(store.CopyPathtoDest(&copiesEager, place, copyId));
    ASSERT_TRUE(waiting.CopyPathtoDest(&copiesWaiting, place, copyId));
    EXPECT_EQ(PendingResults(copiesWaiting), (int)ElementPaths(waiting, place).size());
    const auto copyBytes = [&](CPathManager& m) {
        return Stored([&](CArchive& ar) { m.WriteEle(ar, copyId); });
    };
    EXPECT_TRUE(copyBytes(copiesWaiting) == copyBytes(copiesEager));
    EXPECT_EQ(PendingResults(copiesWaiting), 0);

    // A move takes the moved element's paths first.
    CPathManager movedEager, movedWaiting;
    Loaded(bytes, [&](CArchive& ar) { Load(movedEager, ar); });
    Loaded(bytes, [&](CArchive& ar) { Load(movedWaiting, ar); });
    for (int e = 1; e <= kElementCount; ++e) {
        CRingArray rings;
        Outline(rings, e);
        movedEager.TakeTodaysResults(e, rings);
    }
    KeepTodaysResultsPending(movedWaiting, outlineOf);
    movedEager.MoveEle(place, 1.25, -0.5);
    movedWaiting.MoveEle(place, 1.25, -0.5);
    EXPECT_TRUE(Stored([&](CArchive& ar) { movedWaiting.WriteEle(ar, place); }) ==
                Stored([&](CArchive& ar) { movedEager.WriteEle(ar, place); }));
    EXPECT_GT(PendingResults(movedWaiting), 0);
    EXPECT_LT(PendingResults(movedWaiting), marked);

    // The job placement takes every path.
    waiting.GetAllOutRect(CDRect(0, 0, 250, 40.3));
    EXPECT_EQ(PendingResults(waiting), 0);
    EXPECT_TRUE(Stored([&](CArchive& ar) { Store(waiting, ar); }) == bytes);
    for (int e = 1; e <= kElementCount; ++e) {
        const std::vector<CBasePath*> taken = ElementPaths(waiting, e), atOpening = ElementPaths(store, e);
        ASSERT_EQ(taken.size(), atOpening.size());
        for (size_t k = 0; k < taken.size(); ++k) {
            if (dynamic_cast<CMachineBasePath*>(taken[k])) {
                for (const TextJob& j : TextJobs(IsPlaceElement(e)))
                    EXPECT_TRUE(SameJob(RouterJob(*taken[k], j, 2), RouterJob(*atOpening[k], j, 2)))
                        << GetParam() << " element " << e << " path " << k;
            } else if (AsLaserPath(taken[k])) {
                EXPECT_TRUE(LaserJob(*taken[k]) == LaserJob(*atOpening[k]))
                    << GetParam() << " element " << e << " path " << k;
            }
        }
    }
}

// An outline kept as its element's figures as stored, made of lines and Beziers only when a path takes
// (KeepTodaysResultsPendingAsStored, as a drawing opens), gives every path what the outline made at opening
// gives: the same paths take, their jobs and the store back match byte for byte. Each ring takes the
// attribute given, and an empty ring stays a ring.
TEST_P(KeptDrawings, OutlinesMadeWhenTakenGiveWhatOutlinesMadeAtOpeningGive) {
    const int attr = 6;
    const auto stored = [](CRingArray& rings, int e) {
        Outline(rings, e);
        CFigureArray none;
        rings.AddNewPureRing(none);
        rings.SetRingAttr(0, 3);
    };
    const auto madeNow = [&](int e, CRingArray& scratch) {
        CRingArray figures;
        stored(figures, e);
        scratch.AddPure(figures);
        for (int r = 0; r < scratch.GetRingNumbers(); ++r)
            scratch.SetRingAttr(r, attr);
        return &scratch;
    };
    const auto madeWhenTaken = [&](int e, CRingArray& scratch, std::optional<int>& pureAttr) {
        stored(scratch, e);
        pureAttr = attr;
        return &scratch;
    };
    CPathManager now, later;
    Loaded(bytes, [&](CArchive& ar) { Load(now, ar); });
    Loaded(bytes, [&](CArchive& ar) { Load(later, ar); });
    const int marked = KeepTodaysResultsPending(now, madeNow);
    EXPECT_GT(marked, 0);
    EXPECT_EQ(KeepTodaysResultsPendingAsStored(later, madeWhenTaken), marked);
    EXPECT_TRUE(Stored([&](CArchive& ar) { Store(later, ar); }) == bytes);
    const int taken = TakePendingResults(now);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(TakePendingResults(later), taken);
    EXPECT_EQ(PendingResults(later), 0);
    EXPECT_TRUE(Stored([&](CArchive& ar) { Store(later, ar); }) ==
                Stored([&](CArchive& ar) { Store(now, ar); }));
    for (int e = 1; e <= kElementCount; ++e) {
        const std::vector<CBasePath*> a = ElementPaths(later, e), b = ElementPaths(now, e);
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            if (dynamic_cast<CMachineBasePath*>(a[k])) {
                for (const TextJob& j : TextJobs(IsPlaceElement(e)))
                    EXPECT_TRUE(SameJob(RouterJob(*a[k], j, 2), RouterJob(*b[k], j, 2)))
                        << GetParam() << " element " << e << " path " << k;
            } else if (AsLaserPath(a[k])) {
                EXPECT_TRUE(LaserJob(*a[k]) == LaserJob(*b[k]))
                    << GetParam() << " element " << e << " path " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, KeptDrawings, ::testing::ValuesIn(kKeptBuilds));

// Laser cuts compensated on half steps of the offset library's grid, of one to four significant digits
// (fixtures/olddrawings/fdeff646-halfsteps.drw), their sides' offsets on the grid's half step below a half
// pulse. fdeff646 offset by the compensation's float and laid each such place a grid step beside today's,
// the same figures in the same order, so that each of its jobs is a pulse off today's job. Opened, such a
// cut takes today's result and writes today's job byte for byte. Where fdeff646's offset has another
// figure count (a corner's round join of another distance) or another start on a ring (a split at another
// place, as the user's choice of a start makes), it is another result and is cut as stored. The drawing is
// stored back byte for byte.
TEST(KeptHalfSteps, LaserCutsCompensatedOnTheOffsetGridsHalfStepsAreTodaysJobs) {
    const std::vector<unsigned char> bytes = FixtureBytes("fdeff646-halfsteps");
    ASSERT_FALSE(bytes.empty());
    // Per compensation: whether fdeff646's inside and outside cuts are today's within a step of the grid.
    struct Case {
        float comp;
        bool inside, outside;
    } const cases[] = {
        {0.0001f, false, false}, // another start inside; round joins outside
        {0.0007f, true, true},   {0.0035f, true, true}, {0.0095f, false, true}, // another start inside
        {0.0125f, true, true},   {0.0375f, true, true}, {0.0635f, true, true},  {0.1375f, true, true},
        {0.3175f, true, true},   {0.5555f, true, true}, {0.9999f, true, true},
    };
    ASSERT_EQ(sizeof cases / sizeof cases[0], (size_t)kHalfStepCount);
    CPathManager asStored, store;
    Loaded(bytes, [&](CArchive& ar) { Load(asStored, ar, kHalfSteps); });
    Loaded(bytes, [&](CArchive& ar) { Load(store, ar, kHalfSteps); });
    for (int e = kFirstHalfStepElement; e <= kLastHalfStepElement; ++e) {
        const Case& c = cases[e - kFirstHalfStepElement];
        ASSERT_EQ(c.comp, CompensationOf(e));
        CRingArray rings;
        Outline(rings, e);
        Today today(e);
        const std::vector<CBasePath*> kept = ElementPaths(store, e), stored = ElementPaths(asStored, e);
        ASSERT_EQ(kept.size(), 2u);
        ASSERT_EQ(today.paths.size(), 2u);
        const bool takes[2] = {c.inside, c.outside}; // the element's inside cut first
        EXPECT_EQ(store.TakeTodaysResults(e, rings), (int)takes[0] + (int)takes[1])
            << "compensation " << c.comp;
        for (size_t k = 0; k < kept.size(); ++k) {
            SCOPED_TRACE(::testing::Message()
                         << "compensation " << c.comp << (k == 0 ? " inside" : " outside"));
            const auto job = TodaysLaserJob(*kept[k], *today.paths[k]), was = LaserJob(*stored[k]);
            EXPECT_TRUE(LaserJob(*kept[k]) == (takes[k] ? job : was));
            EXPECT_FALSE(was == job); // as stored, a pulse off (or another order)
            // What is taken lies a step beside today's: beyond the float slack alone, within the step.
            CRingArray& a = dynamic_cast<CLaserCutPath&>(*stored[k]).GetCutRings();
            CRingArray& b = dynamic_cast<CLaserCutPath&>(*today.paths[k]).GetCutRings();
            double reach = 0;
            storedresult::Widen(reach, a), storedresult::Widen(reach, b);
            if (takes[k]) {
                EXPECT_FALSE(storedresult::SameRings(a, b, storedresult::Slack(reach)));
                EXPECT_TRUE(storedresult::SameRings(a, b, storedresult::OffsetSlack(reach)));
            }
        }
    }
    EXPECT_TRUE(Stored([&](CArchive& ar) { Store(store, ar, kHalfSteps); }) == bytes);
}

// Router kinds of a 1/16 inch tool stored by fdeff646 (fixtures/olddrawings/fdeff646-sixteenths.drw). Its
// sweeps shrank their areas by the tool's float (1.58749997615814 mm), whose half lies a hair below a half
// step of the offset library's grid: every side of the area lay a step (0.0001 mm) beside today's, and every
// run laid in it along the axes, each G-code line 0.0001 off and HPGL lines a unit off. Opened, such a sweep
// takes today's result and writes today's jobs byte for byte, in every text setting; what it takes lies
// beyond the float slack alone and within the step. The outside cuts (taken within the step before), the
// carves (laid by routemath's own geometry, today's within the float slack) and the inset region drills
// write today's jobs too. Another result is cut as stored: a sweep whose runs moved by more than the step
// (a slanted one's ends on sides along the axes, ends on pieces of a round hole, runs laid from another
// multiple of a spacing's float), and an inside cut of another start or figure count. The drawing opened and
// its paths taken is stored back byte for byte.
TEST(KeptSixteenths, RouterKindsOfASixteenthInchToolAreTodaysJobs) {
    const std::vector<unsigned char> bytes = FixtureBytes("fdeff646-sixteenths");
    ASSERT_FALSE(bytes.empty());
    // Per element, path by path (sweeps at 0, 90 and 30 degrees, inside and outside cut, carve, router and
    // laser region drill): whether the path writes today's jobs (it took today's result), else as stored.
    const std::vector<std::vector<bool>> todays = {
        {true, true, false, false, true, true, true, true},
        {true, true, false, true, true, true, true, true},
        {false, false, false, false, true, true, true, true}, // the spacing 0.3429's float lays other runs
        {false, false, false, false, true, true, true, true}, // the round hole
    };
    ASSERT_EQ(todays.size(), (size_t)kSixteenthCount);
    CPathManager asStored, store;
    Loaded(bytes, [&](CArchive& ar) { Load(asStored, ar, kSixteenths); });
    Loaded(bytes, [&](CArchive& ar) { Load(store, ar, kSixteenths); });
    int offByAStep = 0;
    for (int e = kFirstSixteenthElement; e <= kLastSixteenthElement; ++e) {
        const tagSIXTEENTHCASE& c = kSixteenthCases[e - kFirstSixteenthElement];
        const std::vector<bool>& today = todays[(size_t)(e - kFirstSixteenthElement)];
        CRingArray rings;
        Outline(rings, e);
        Today made(e);
        const std::vector<CBasePath*> kept = ElementPaths(store, e), stored = ElementPaths(asStored, e);
        ASSERT_EQ(kept.size(), made.paths.size());
        ASSERT_EQ(kept.size(), today.size());
        EXPECT_EQ(store.TakeTodaysResults(e, rings), (int)std::count(today.begin(), today.end(), true))
            << "element " << e;
        EXPECT_TRUE(Stored([&](CArchive& ar) { store.WriteEle(ar, e); }) ==
                    Stored([&](CArchive& ar) { asStored.WriteEle(ar, e); }))
            << "element " << e;
        const double lift = DecimalValue(c.fStep);
        for (size_t k = 0; k < kept.size(); ++k) {
            SCOPED_TRACE(::testing::Message()
                         << "element " << e << " path " << k << " kind " << kept[k]->GetDesignPathType());
            if (AsLaserPath(kept[k])) {
                EXPECT_TRUE(LaserJob(*kept[k]) ==
                            (today[k] ? TodaysLaserJob(*kept[k], *made.paths[k]) : LaserJob(*stored[k])));
                continue;
            }
            bool storedWasOff = false;
            for (const TextJob& j : TextJobs(false)) {
                const std::string job = RouterJob(*made.paths[k], j, lift);
                const std::string was = RouterJob(*stored[k], j, lift);
                EXPECT_TRUE(SameJob(RouterJob(*kept[k], j, lift), today[k] ? job : was))
                    << "type " << j.type << " " << j.decimalsOrUnits << " flip " << j.zReverse << " inch "
                    << j.inch;
                storedWasOff = storedWasOff || was != job;
            }
            // A sweep taken: as stored, a step off its jobs; beyond the float slack, within the step.
            auto* a = dynamic_cast<CMachineSweepPath*>(stored[k]);
            if (a && today[k]) {
                auto& b = dynamic_cast<CMachineSweepPath&>(*made.paths[k]);
                double reach = 0;
                storedresult::Widen(reach, a->GetPoints()), storedresult::Widen(reach, b.GetPoints());
                EXPECT_TRUE(storedWasOff);
                EXPECT_FALSE(
                    storedresult::SamePoints(a->GetPoints(), b.GetPoints(), storedresult::Slack(reach)));
                EXPECT_TRUE(storedresult::SamePoints(a->GetPoints(), b.GetPoints(),
                                                     storedresult::OffsetSlack(reach)));
                ++offByAStep;
            }
        }
    }
    EXPECT_EQ(offByAStep, 4);
}

} // namespace
