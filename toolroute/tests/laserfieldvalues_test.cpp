// Every number field of every laser path kind (cut, sweep, line and region drill, image) stored as no
// number, either infinity, 0, -0, -1, 1e-30, 1e30 or the float's largest: the drawing opens, the path is
// calculated and its USB and network jobs are written, or the path is refused naming the field, within a
// few seconds and without a crash; a field whose stored value no calculation can use gives the jobs of the
// path with the field at its limit (its least value, or none). Each field's cases run in a child process
// with a time limit, so that a hang or a crash fails the case instead of the test program.
#include "../../beamrate/tests/memfile.h"
#include "../../beamrate/tests/testdevice.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "pagelasermodeset.h" // before the mode test kit, which names the mode file
#include "modetestkit.h"
#include "laserreach.h"
#include "lgpset.h"
#include "pathfloors.h"
#include "pathmanager.h"
#include "pagelasernewcutall.h"
#include "pagelaserpower.h"
#include "pathoptionpages.h"
#include "pathpageids.h"
#include "pathtestkit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace modetest;
constexpr int kEle = 7;
constexpr unsigned kChildSeconds = 60; // the cases of one field, under the sanitizers too

const float kInf = std::numeric_limits<float>::infinity();
const std::vector<float> kValues = {std::nanf(""), kInf, -kInf, 0.0f, -0.0f, -1.0f, 1e-30f, 1e30f, FLT_MAX};

std::string ValueText(float v) {
    char s[32];
    std::snprintf(s, sizeof s, "%g", v);
    return s;
}

// Runs body in a child process that must end within seconds; what it printed, or why it gave nothing.
std::string InChild(const std::function<std::string()>& body, unsigned seconds) {
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return "no child";
    if (pid == 0) {
        close(fds[0]);
        alarm(seconds);
        std::string out;
        try {
            out = body();
        } catch (const std::exception& e) {
            out += std::string("thrown: ") + e.what();
        } catch (...) {
            out += "thrown";
        }
        for (size_t at = 0; at < out.size();) {
            const ssize_t n = write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0)
                break;
            at += (size_t)n;
        }
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return out + (WTERMSIG(status) == SIGALRM ? "no end within the time limit"
                                                  : "ended by signal " + std::to_string(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return out + "exit status " + std::to_string(WEXITSTATUS(status));
    return out;
}

// The path's network job after the job head.
std::vector<uint8_t> NetJob(CBasePath& path) {
    tagNETDEVICEPARA dev = TestNetDevice();
    dev.wRotaryGear = 100, dev.wRotaryPulses = 1000;
    tagNETSPEEDPARA speed = TestNetSpeed();
    tagNETSWEEPACCPARA acc{};
    CDWordArray p1, p2;
    CWordArray c1, c2;
    VectorFile file;
    CString name("net");
    CDRect job(0, 0, 100, 100);
    NetLaserWriteStartOutFile(file, dev, speed, speed, acc, p1, c1, p2, c2, 0, job, 0, 0, 0, nullptr, name);
    const size_t start = file.data.size();
    SetInitToolDrct();
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 100, 0);
    path.NetOutput(file, pos, dev, speed, p1, c1, check, maxIndex, job);
    return std::vector<uint8_t>(file.data.begin() + (long)start, file.data.end());
}

// A laser kind with its fields: make gives the path with ordinary values, set stores one field.
// What a stored value of the field gives: no finite number gives the jobs of the field at `limit` (its
// least value, or none) or, with `refused`, a refusal that names the field; a finite value past the reach
// (1e30, the float's largest) a refusal naming the field, "its <told> of"; with `negative`, a value below 0
// the jobs at the limit too. A field without a law is only held to a job or a refusal within the time limit
// (its words are the job writers' own).
struct Law {
    float limit = std::nanf("");
    bool refused = false;
    const char* told = nullptr;
    bool negative = false; // a value below 0 gives the jobs at the limit too
};
struct Field {
    const char* name;
    std::function<void(CBasePath&, float)> set;
    Law law{};
};
Field With(Field f, Law law) {
    f.law = law;
    return f;
}
Law None(const char* told) {
    return {0.0f, false, told};
}
Law Least(float least, const char* told) {
    return {least, false, told};
}
struct Kind {
    const char* name;
    std::function<CBasePath*()> make;
    std::vector<Field> fields;
};

template <class Path, class Block, class T> Field BlockField(const char* name, T Block::*member) {
    return {name, [member](CBasePath& p, float v) {
                auto& path = dynamic_cast<Path&>(p);
                Block b{};
                path.GetParaBlock(b);
                b.*member = (T)v;
                path.SetParaBlock(b);
            }};
}
#define CUT(m) BlockField<CLaserCutPath>(#m, &tagLASERCUTPARA::m)
#define SWEEP(m) BlockField<CLaserSweepPath>(#m, &tagLASERSWEEPPARA::m)
#define IMAGE(m) BlockField<CLaserImagePath>(#m, &tagLASERIMAGEPARA::m)

HDIB g_picture = nullptr;

void CalcOnShape(CBasePath& path) {
    path.ResetEleID(kEle);
    if (auto* image = dynamic_cast<CLaserImagePath*>(&path)) {
        image->Calc(kEle, g_picture, CDRect(20, 30, 30, 35));
        return;
    }
    CRingArray rings;
    if (dynamic_cast<CLaserDrillPointPath*>(&path)) {
        rings.AddRectangle(CDPoint(10, 10), CDPoint(14, 14), 0);
    } else {
        CDPointArray square;
        for (const CDPoint& p : {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 30), CDPoint(10, 30)})
            square.Add(p);
        rings.AddPolygon(square);
        rings.AddEllipse(CDPoint(60, 60), 10, 10, 0);
    }
    path.Calc(kEle, rings);
}

// The drawing of the one path saved and opened again; its path.
std::unique_ptr<CPathManager> SavedAndOpened(CBasePath* path) {
    constexpr int kDrawingVersion = 219;
    CPathManager drawing;
    drawing.AddNewPath(path);
    drawing.KeepModeGroups();
    const std::vector<unsigned char> stored = pathtest::Stored([&](CArchive& ar) {
        drawing.WriteEle(ar, kEle);
        drawing.WriteLaserModeInfo(ar);
    });
    auto opened = std::make_unique<CPathManager>();
    pathtest::Loaded(stored, [&](CArchive& ar) {
        opened->ReadEle(ar, kEle, kDrawingVersion);
        opened->ReadLaserModeInfo(ar, kDrawingVersion);
    });
    opened->RestoreLaserModes();
    return opened;
}

// The path stored with the field at value, opened, calculated: "refused: <why>" or its jobs.
std::string Outcome(const Kind& kind, const Field& field, float value) {
    CBasePath* path = kind.make();
    field.set(*path, value);
    std::unique_ptr<CPathManager> opened = SavedAndOpened(path);
    CBasePath& p = *opened->GetPath(0);
    CalcOnShape(p);
    CString why = PathMissingOutput(&p);
    // A sweep's or an engraving's own backlash is refused by the job where it is written: on USB without
    // a sweep preparation table entry, as here (SweepStartWords.AStoredBacklashIsRefusedOnlyWhereItIsWritten).
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(&p); sweep != nullptr && why.IsEmpty())
        why = sweep->OwnBacklashPast();
    if (!why.IsEmpty())
        return "refused: " + std::string(why);
    auto usb = PathJob().Of(p);
    auto net = NetJob(p);
    std::string s(usb.begin(), usb.end());
    s += "|";
    s.append(net.begin(), net.end());
    return s;
}

std::vector<Kind> Kinds() {
    const auto cut = [](std::function<void(tagLASERCUTPARA&)> own) {
        return [own] {
            auto* p = new CLaserCutPath(kEle, 1);
            tagLASERCUTPARA b{};
            p->GetParaBlock(b);
            b.nMaxPower = 80;
            b.fSpeed = 100;
            b.fCurveTol = 0.01f;
            own(b);
            p->SetParaBlock(b);
            return static_cast<CBasePath*>(p);
        };
    };
    std::vector<Kind> kinds;
    kinds.push_back({"laser cut outside with leads",
                     cut([](tagLASERCUTPARA& b) {
                         b.nCutPos = 0, b.bCompensate = 1, b.fCompDist = 0.1f;
                         b.nEntryStyle = b.nExitStyle = LEAD_LINE;
                         b.fEntryLength = b.fExitLength = 2, b.fEntryAngle = b.fExitAngle = 45;
                         b.bStartAtCorner = 1;
                     }),
                     {With(CUT(fCompDist), None("compensation")), With(CUT(fExitAngle), {0.0f}),
                      With(CUT(fExitLength), None("lead-out length")),
                      With(CUT(fCurveTol), Least(CURVE_TOLERANCE_FLOOR.least, "curve tolerance")),
                      CUT(fSpeed), With(CUT(fEntryAngle), {0.0f}),
                      With(CUT(fEntryLength), None("lead-in length")), CUT(fMinPower), CUT(fLaserPara2)}});
    kinds.push_back(
        {"laser cut on the contour",
         cut([](tagLASERCUTPARA& b) {
             b.nCutPos = 2, b.fCloseComp = 1, b.bTrailOffset = 1, b.fTrailLength = 1;
             b.fSwivelAngle = 30, b.bCornerRound = 1, b.fCornerRadius = 1;
             b.nSmoothMode = 1, b.fSmoothValue = 0.5f;
         }),
         {With(CUT(fCloseComp), None("overcut")), With(CUT(fTrailLength), None("trailing offset")),
          With(CUT(fSwivelAngle), {0.0f}), With(CUT(fCornerRadius), {0.0f, false, "corner radius", true}),
          With(CUT(fSmoothValue), {0.0f}), CUT(fLengthWord)}});
    kinds.push_back(
        {"laser cut in dashes",
         cut([](tagLASERCUTPARA& b) {
             b.nCutPos = 2, b.bDashCut = 1, b.fDashLength = 2, b.fGapLength = 1, b.nGapPower = 50;
         }),
         {With(CUT(fDashLength), None("dash length")), With(CUT(fGapLength), None("gap length"))}});
    kinds.push_back({"laser rotary cut",
                     cut([](tagLASERCUTPARA& b) {
                         b.nCutPos = 3, b.fTrailLength = 1, b.fSwivelAngle = 30, b.fGapLength = 1;
                         b.bCornerRound = 1, b.fCornerRadius = 1;
                     }),
                     {With(CUT(fTrailLength), None("trailing offset")), With(CUT(fSwivelAngle), {0.0f}),
                      With(CUT(fGapLength), None("gap length")),
                      With(CUT(fCornerRadius), {0.0f, false, "corner radius", true}),
                      With(CUT(fCurveTol), Least(CURVE_TOLERANCE_FLOOR.least, "curve tolerance"))}});
    kinds.push_back({"laser sweep",
                     [] {
                         auto* p = new CLaserSweepPath(kEle, 1);
                         p->MaxPower() = 80;
                         p->Speed() = 100;
                         p->m_fSweepAngle = 30;
                         p->m_fLineSpace = 0.5f;
                         p->m_bSlope = 1;
                         p->m_fSlopeWidth = 0.5f;
                         p->m_fBacklash = 0.1f;
                         p->m_fLeadTime = 0.1f;
                         p->m_fLagTime = 0.1f;
                         return static_cast<CBasePath*>(p);
                     },
                     {With(SWEEP(fSweepAngle), {0.0f}),
                      With(SWEEP(fLineSpace), Least(SWEEP_LINE_SPACING_FLOOR.least, "line spacing")),
                      SWEEP(fLeadTime), SWEEP(fSpeed), SWEEP(fAccLength), SWEEP(fLagTime),
                      With(SWEEP(fSlopeWidth), {std::nanf(""), true, "slope width"}), SWEEP(fSlopePower1),
                      SWEEP(fSlopePower2), SWEEP(fBacklash), SWEEP(fOutFactor)}});
    const auto drill = [](CLaserDrillPointPath* p) {
        p->SetMaxPower(80);
        p->SetLaserSpeed(100);
        p->HoleDiameter() = 0.5f;
        return static_cast<CBasePath*>(p);
    };
    const auto drillField = [](const char* name, auto member) {
        return Field{name, [member](CBasePath& p, float v) {
                         using Owner = std::remove_reference_t<decltype(member(p))>;
                         member(p) = (Owner)v;
                     }};
    };
    const Field hole = With(drillField("hole diameter",
                                       [](CBasePath& p) -> float& {
                                           return dynamic_cast<CLaserDrillPointPath&>(p).HoleDiameter();
                                       }),
                            Least(HOLE_DIAMETER_FLOOR.least, "hole diameter"));
    const Field burst = drillField("burst time", [](CBasePath& p) -> float& {
        return dynamic_cast<CLaserDrillPointPath&>(p).BurstTime();
    });
    const Field speed = {"speed",
                         [](CBasePath& p, float v) { dynamic_cast<CLaserBasePath&>(p).SetLaserSpeed(v); }};
    kinds.push_back({"laser line drill",
                     [drill] {
                         auto* p = new CLaserDrillLinePath(kEle, 1);
                         p->m_nMode = 0;
                         p->m_fSpacing = 1;
                         return drill(p);
                     },
                     {hole, burst, speed,
                      With(drillField("spacing",
                                      [](CBasePath& p) -> float& {
                                          return dynamic_cast<CLaserDrillLinePath&>(p).m_fSpacing;
                                      }),
                           Least(LINE_DRILL_SPACING_FLOOR.least, "drill spacing"))}});
    kinds.push_back({"laser region drill",
                     [drill] {
                         auto* p = new CLaserDrillRegionPath(kEle, 1);
                         p->m_fSpacingX = p->m_fSpacingY = 1;
                         p->m_bInset = 1;
                         return drill(p);
                     },
                     {hole, burst, speed,
                      With(drillField("column spacing",
                                      [](CBasePath& p) -> float& {
                                          return dynamic_cast<CLaserDrillRegionPath&>(p).m_fSpacingX;
                                      }),
                           Least(REGION_COLUMN_SPACING_FLOOR.least, "column spacing")),
                      With(drillField("row spacing",
                                      [](CBasePath& p) -> float& {
                                          return dynamic_cast<CLaserDrillRegionPath&>(p).m_fSpacingY;
                                      }),
                           Least(REGION_ROW_SPACING_FLOOR.least, "row spacing"))}});
    kinds.push_back({"laser image",
                     [] {
                         auto* p = new CLaserImagePath(kEle, 1);
                         p->MaxPower() = 80;
                         p->Speed() = 100;
                         p->m_fLineSpace = 0.5f;
                         p->m_fBacklash = 0.1f;
                         return static_cast<CBasePath*>(p);
                     },
                     {With(IMAGE(fLineSpace), {std::nanf(""), true, "line spacing"}), IMAGE(fLeadTime),
                      IMAGE(fSpeed), IMAGE(fAccLength), IMAGE(fLagTime), IMAGE(fBacklash), IMAGE(fSlopeWidth),
                      IMAGE(fSlopePower1), IMAGE(fSlopePower2), IMAGE(fOutFactor)}});
    return kinds;
}

class LaserFieldValues : public ModeFolderTest {
protected:
    void SetUp() override {
        ModeFolderTest::SetUp();
        g_picture = pathtest::Picture(40, 20, 24, [](int x, int) { return x * 6; });
    }
    void TearDown() override {
        GlobalFree(g_picture);
        g_picture = nullptr;
        ModeFolderTest::TearDown();
    }
};

// Each kind's table: every field at every value, one child process per field.
TEST_F(LaserFieldValues, EveryFieldGivesAJobOrARefusalNamingIt) {
    for (const Kind& kind : Kinds()) {
        for (const Field& field : kind.fields) {
            SCOPED_TRACE(std::string(kind.name) + " / " + field.name);
            const Law& law = field.law;
            const std::string faults = InChild(
                [&] {
                    std::string out;
                    const std::string limit = std::isnan(law.limit) ? "" : Outcome(kind, field, law.limit);
                    for (float v : kValues) {
                        const std::string got = Outcome(kind, field, v);
                        const bool refused = got.rfind("refused: ", 0) == 0;
                        const std::string named = std::string("refused: its ") + (law.told ? law.told : "");
                        std::string fault;
                        if (!refused && got.size() < 100)
                            fault = "neither a job nor a refusal";
                        else if (!std::isfinite(v) && law.refused && got.rfind(named, 0) != 0)
                            fault = "not refused naming the field";
                        else if ((!std::isfinite(v) || (law.negative && v < 0)) && !law.refused &&
                                 !limit.empty() && got != limit)
                            fault = "not the job at the field's limit";
                        else if (PastLaserReach(v) && law.told && got.rfind(named + " of", 0) != 0)
                            fault = "not refused naming the field past its reach";
                        if (!fault.empty())
                            out += ValueText(v) + ": " + fault + " (" + got.substr(0, 120) + ")\n";
                    }
                    return out;
                },
                kChildSeconds);
            EXPECT_EQ(faults, "");
        }
    }
}

// Typed on the laser cut's page and on the rotary cut's page: a length past the reach (or a corner radius
// below 0) is refused at its field with the range, and the page stays open; one within it is taken. Numbers
// that are no finite number are refused by every number field's own exchange.
TEST_F(LaserFieldValues, ATypedLengthPastTheReachIsRefusedAtItsField) {
    // In the unit the edit shows (mm here), or plain where the field has no unit.
    const std::string signedRange = "Please enter a number between -10000 mm and 10000 mm.";
    const std::string radiusRange = "Please enter a number between 0 mm and 10000 mm.";
    const std::string plainRange = "Please enter a number between -10000 and 10000.";
    struct Case {
        bool rotary;
        int id;
        const char* typed;
        std::string told; // empty: taken
    };
    const Case cases[] = {
        {false, IDC_CUTPOS_OFFSETDIST, "1e30", signedRange},
        {false, IDC_CUTPOS_OFFSETDIST, "-10001", signedRange},
        {false, IDC_CUTPOS_OFFSETDIST, "-0.2", ""},
        {false, IDC_CUTPOS_STAMPFIRST, "3.40282e38", plainRange},
        {false, IDC_CUTPOS_STAMPSECOND, "20000", plainRange},
        {false, IDC_CUTPOS_STAMPSECOND, "2", ""},
        {false, IDC_CUTPOS_ROUNDRADIUS, "1e30", radiusRange},
        {false, IDC_CUTPOS_ROUNDRADIUS, "-1", radiusRange},
        {false, IDC_CUTPOS_ROUNDRADIUS, "0.5", ""},
        {false, IDC_CUTPOS_LOOPLENGTH, "1e12", signedRange},
        {true, IDC_ROTATE_ROUNDRADIUS, "1e30", radiusRange},
        {true, IDC_ROTATE_LOOPLENGTH, "-1e30", signedRange},
        {true, IDC_ROTATE_STAMPSECOND, "10001", plainRange},
        {true, IDC_ROTATE_LOOPLENGTH, "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        winport::user::ClearMessageBoxes();
        CPageCutPos cut;
        CPageRoateCut rotary;
        cut.m_nCutSide = 0;
        cut.m_bOffset = cut.m_bStamp = cut.m_bRounding = cut.m_bCornerLoop = 1;
        rotary.m_fSpeed = 10;
        CPropertyPage* page = c.rotary ? static_cast<CPropertyPage*>(&rotary) : &cut;
        bool stayed = false;
        RunSheet({page}, [&](CPropertySheet& sheet) {
            winport::user::Type(page, c.id, c.typed);
            winport::user::Click(&sheet, IDOK);
            stayed = !sheet.HasEnded();
            if (stayed)
                winport::user::Click(&sheet, IDCANCEL);
        });
        const auto boxes = winport::user::MessageBoxes();
        EXPECT_EQ(stayed, !c.told.empty());
        if (c.told.empty()) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.told);
    }
}

// The light-guide plate's settings: every size and spacing field (edge and point sources, growing sizes and
// shrinking spacings) at every value, each field's cases in a child with a time limit: the arrangement ends
// and either lays whole rings of finite points or lays none and says why (a limit, or the field to change).
TEST_F(LaserFieldValues, EveryLightGuidePlateFieldEndsWithDotsOrSaysWhy) {
    struct PlateField {
        const char* name;
        double tahLGPSET::*member;
    };
    const PlateField fields[] = {
        {"width", &tahLGPSET::dWidth},         {"height", &tahLGPSET::dHeight},
        {"most width", &tahLGPSET::dMaxWidth}, {"most height", &tahLGPSET::dMaxHeight},
        {"spacing A", &tahLGPSET::dSpaceA},    {"least spacing A", &tahLGPSET::dMinSpaceA},
        {"spacing B", &tahLGPSET::dSpaceB},    {"least spacing B", &tahLGPSET::dMinSpaceB},
    };
    for (const PlateField& field : fields) {
        SCOPED_TRACE(field.name);
        const std::string faults = InChild(
            [&] {
                std::string out;
                for (int type : {LGP_SOURCE_EDGES, LGP_SOURCE_POINTS}) {
                    for (float v : kValues) {
                        tahLGPSET set;
                        set.nSourceType = type;
                        set.nEdgeSet = LGP_EDGE_LEFT | LGP_EDGE_TOP;
                        set.nPointSet = 1 | 32;
                        set.nShape = LGP_SHAPE_ELLIPSE;
                        set.dWidth = set.dHeight = 0.5, set.dMaxWidth = set.dMaxHeight = 0.8;
                        set.bSizeGrow = 1, set.nSizePercent = 103;
                        set.bSpaceChange = 1, set.nSpacePercent = 97;
                        set.dSpaceA = set.dSpaceB = 2, set.dMinSpaceA = set.dMinSpaceB = 1;
                        set.*field.member = v;
                        CRingArray rings;
                        CDRect plate(0, 0, 30, 20);
                        const tagLGPLAID laid = GetLastLGPRing(rings, set, plate, {20000, 200000});
                        const CDRect box = rings.GetRingNumbers() > 0 ? rings.GetOutRect() : CDRect();
                        const bool finite = std::isfinite(box.left) && std::isfinite(box.right) &&
                                            std::isfinite(box.top) && std::isfinite(box.bottom);
                        if (laid.Whole() ? rings.GetRingNumbers() == 0 || !finite
                                         : rings.GetRingNumbers() != 0 || LGPLaidMessage(laid).IsEmpty())
                            out += std::to_string(type) + " " + ValueText(v) + ": " +
                                   std::to_string(rings.GetRingNumbers()) + " rings, " +
                                   std::string(LGPLaidMessage(laid)) + "\n";
                    }
                }
                return out;
            },
            kChildSeconds);
        EXPECT_EQ(faults, "");
    }
}

// Typed on the sweep compensation page: a backlash below 0 or past the laser reach, which the job refuses
// where it writes the path's own backlash, is refused at its field with the range and the page stays open;
// one within it is taken. A stored backlash outside the range that the edit still shows as loaded comes back
// as stored: where the machine's sweep table gives the backlash, it is never written.
TEST_F(LaserFieldValues, ATypedBacklashOutsideWhatTheJobWritesIsRefusedAtItsField) {
    const std::string range = "Please enter a number between 0 mm and 10000 mm.";
    const struct {
        const char* typed;
        bool refused;
        float taken;
    } cases[] = {
        {"-1", true, 0},    {"-0.01", true, 0},     {"10000.5", true, 0},       {"1e30", true, 0},
        {"0", false, 0.0f}, {"0.25", false, 0.25f}, {"10000", false, 10000.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        winport::user::ClearMessageBoxes();
        CPageSweepCommpensive page;
        page.m_fLength = 0.1f;
        bool stayed = false;
        RunSheet({&page}, [&](CPropertySheet& sheet) {
            winport::user::Type(&page, IDC_COMP_LENGTH, c.typed);
            winport::user::Click(&sheet, IDOK);
            stayed = !sheet.HasEnded();
            if (stayed)
                winport::user::Click(&sheet, IDCANCEL);
        });
        const auto boxes = winport::user::MessageBoxes();
        EXPECT_EQ(stayed, c.refused);
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, range);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(page.m_fLength, c.taken);
        }
    }
    for (float stored : {-1.0f, -0.004f, 20000.0f}) {
        SCOPED_TRACE(stored);
        winport::user::ClearMessageBoxes();
        CLaserSweepPath path;
        path.m_fBacklash = stored;
        CPageSweepCommpensive page;
        page.SetPathPara(&path);
        bool ended = false;
        RunSheet({&page}, [&](CPropertySheet& sheet) {
            winport::user::Click(&sheet, IDOK);
            ended = sheet.HasEnded();
            if (!ended)
                winport::user::Click(&sheet, IDCANCEL);
        });
        EXPECT_TRUE(ended);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        page.GetPathPara(&path);
        EXPECT_EQ(std::memcmp(&path.m_fBacklash, &stored, sizeof stored), 0) << path.m_fBacklash;
    }
}

// Typed on the new laser cut page: a length past the reach refused at its field with the range, one within it
// taken. (The lead, offset, overcut and smoothing edits are enabled only by their own choices on the page,
// and are held the same way.)
TEST_F(LaserFieldValues, ATypedLengthPastTheReachIsRefusedOnTheNewCutPage) {
    const std::string range = "Please enter a number between -10000 mm and 10000 mm.";
    const struct {
        int id;
        const char* typed;
        bool refused;
    } cases[] = {
        {IDC_NEWCUT_PRECISION, "1e30", true},    {IDC_NEWCUT_STAMPFIRST, "3.4e38", true},
        {IDC_NEWCUT_STAMPSECOND, "-1e30", true}, {IDC_NEWCUT_STAMPFIRST, "10001", true},
        {IDC_NEWCUT_PRECISION, "0.01", false},   {IDC_NEWCUT_STAMPSECOND, "10000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        CLaserCutPath path;
        tagLASERCUTPARA b{};
        path.GetParaBlock(b);
        b.nCutPos = 1, b.bCompensate = 1, b.fCompDist = 0.1f;
        b.nEntryStyle = b.nExitStyle = LEAD_LINE, b.fEntryLength = b.fExitLength = 1;
        b.fCloseComp = 0.5f, b.nSmoothMode = 1, b.fSmoothValue = 0.5f;
        b.bDashCut = 1, b.fDashLength = 2, b.fGapLength = 1;
        b.nMaxPower = 40, b.fSpeed = 25, b.fCurveTol = 0.01f, b.nModeGroup = -1;
        path.SetParaBlock(b);
        CPageLaserNewCutAll page;
        RunSheet({&page}, [&](CPropertySheet& sheet) {
            page.SetLaserPathData(&path);
            page.UpdateData(FALSE);
            winport::user::ClearMessageBoxes();
            winport::user::Type(&page, c.id, c.typed);
            EXPECT_EQ(page.UpdateData(TRUE), !c.refused);
            const auto boxes = winport::user::MessageBoxes();
            if (c.refused) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, range);
            } else {
                EXPECT_TRUE(boxes.empty());
            }
            winport::user::Click(&sheet, IDCANCEL);
        });
    }
}

// Typed on the sweep's power page (the relief's slope width, with the relief on) and on the drill page (the
// hole diameter): past the reach refused at the field, within it taken.
TEST_F(LaserFieldValues, ATypedSlopeWidthOrHoleDiameterPastTheReachIsRefused) {
    const struct {
        bool drill;
        const char* typed;
        const char* told; // null: taken
    } cases[] = {
        {false, "1e30", "Please enter a number between 0 and 10000."},
        {false, "10001", "Please enter a number between 0 and 10000."},
        {false, "3", nullptr},
        {true, "1e30", "Please enter a number between -10000 and 10000."},
        {true, "-20000", "Please enter a number between -10000 and 10000."},
        {true, "0.5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.drill ? "drill " : "sweep ") + c.typed);
        winport::user::ClearMessageBoxes();
        CPageSweepLaserPower power;
        power.m_bDepthOn = 1;
        CPageLaserDrillBase drill;
        CPropertyPage* page = c.drill ? static_cast<CPropertyPage*>(&drill) : &power;
        const int id = c.drill ? IDC_LASER_HOLEDIA : IDC_LASER_DEPTH;
        bool stayed = false;
        RunSheet({page}, [&](CPropertySheet& sheet) {
            winport::user::Type(page, id, c.typed);
            winport::user::Click(&sheet, IDOK);
            stayed = !sheet.HasEnded();
            if (stayed)
                winport::user::Click(&sheet, IDCANCEL);
        });
        const auto boxes = winport::user::MessageBoxes();
        EXPECT_EQ(stayed, c.told != nullptr);
        if (!c.told) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.told);
    }
}

} // namespace
