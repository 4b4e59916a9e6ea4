// Every field of every router kind, stored in a drawing as no number, an infinity, 0, -0, -1, a hair above
// 0, 1e30 or the float's largest, and typed into its page past its range: the drawing opens and saves back
// byte for byte, and the path gives a job of finite words (equal to the job at the field's limit where the
// value is laid there) or is named as lacking the field, so that no job cuts it; never a crash or a hang.
// Each field's cases run in a child process with a time limit.
#include "dlgcutsetwordpos.h"
#include "dlglaserpath.h"
#include "dlgmachinepath.h"
#include "dlgtooledit.h"
#include "layeredpasses.h"
#include "lasercutpath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pagetoolslct.h"
#include "pathdlgtestkit.h"
#include "pathmanager.h"
#include "pathoptionpages.h"
#include "routerranges.h"
#include "routertestkit.h"
#include "toolparafile.h"
#include "winport/drives.h"
#include "winport/globalmem.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
constexpr int kEle = 7;
// Seconds a child may take for one field's cases (under the sanitizers too).
constexpr unsigned kChildSeconds = 120;

// How a field's values outside its range are taken.
enum class Rule {
    Refused, // no finite number, or one past the most: the path is named as lacking the field
    None,    // no finite number is laid as none (0); a finite one past the most is refused, named
    Floored, // pathfloors.h lays what lays nothing at the least value; any other value is laid as it is
};

struct RangeField {
    const char* kind;
    std::function<CBasePath*()> make; // the path with ordinary values
    const char* field;                // the field's name as a refusal names it
    std::function<void(CBasePath&, double)> set;
    Rule rule;
    double most = 0;   // the field's most (Rule::Refused and Rule::None)
    bool tool = false; // a field of the tool
};

template <class Path> Path& As(CBasePath& p) {
    return static_cast<Path&>(p);
}

// The element: a 20 mm square and a 10 mm round circle; the line and region drills' holes on a 20 mm square,
// the point drill's at a marked point.
void CalcOnShape(CBasePath& path) {
    CRingArray rings;
    if (dynamic_cast<CMachineDrillLinePath*>(&path) || dynamic_cast<CMachineDrillRegionPath*>(&path)) {
        rings.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
    } else if (dynamic_cast<CMachineDrillPointPath*>(&path)) {
        rings.AddPoint(CDPoint(20, 20));
    } else {
        rings.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
        rings.AddEllipse(CDPoint(60, 60), 10, 10, 0);
    }
    path.ResetEleID(kEle);
    path.Calc(kEle, rings);
}

std::unique_ptr<CPathManager> SavedAndOpened(CPathManager& drawing, std::vector<unsigned char>& bytes) {
    constexpr int kDrawingVersion = 219;
    bytes = pathtest::Stored([&](CArchive& ar) { drawing.WriteEle(ar, kEle); });
    auto opened = std::make_unique<CPathManager>();
    pathtest::Loaded(bytes, [&](CArchive& ar) { opened->ReadEle(ar, kEle, kDrawingVersion); });
    return opened;
}

// The path's G-code and HPGL text jobs of each region (the HPGL words are whole plotter units: a coordinate
// of no finite number would reach them through a conversion the sanitizers' build checks).
std::string Jobs(CBasePath& path) {
    std::string s;
    for (int type : {TEXTFILE_GCODE, TEXTFILE_HPGL_3D})
        for (int key = 0; key < 4; ++key)
            s += pathtest::TextOutput(path, key, CDRect(0, 0, 100, 100), pathtest::TextSettings(type));
    return s;
}

// True when every word of the G-code text is a number: no "nan" or "inf" anywhere.
bool WordsAreNumbers(const std::string& text) {
    std::string lower(text);
    for (char& c : lower)
        c = (char)std::tolower((unsigned char)c);
    return lower.find("nan") == std::string::npos && lower.find("inf") == std::string::npos;
}

// One value of one field, stored, opened, calculated and written: "R:<why>" for a refusal, else
// "J:<words are numbers>:<job equals the job at 0>"; then ":B<saved back byte for byte>".
std::string Outcome(const RangeField& f, double value, const std::string& atZero) {
    CBasePath* path = f.make();
    f.set(*path, value);
    CPathManager drawing;
    drawing.AddNewPath(path);
    std::vector<unsigned char> bytes, again;
    std::unique_ptr<CPathManager> opened = SavedAndOpened(drawing, bytes);
    SavedAndOpened(*opened, again);
    CBasePath& read = *opened->GetPath(0);
    CalcOnShape(read);
    const CString why = PathMissingOutput(&read);
    std::string out;
    if (!why.IsEmpty()) {
        out = "R:" + std::string(why);
    } else {
        const std::string job = Jobs(read);
        out = std::string("J:") + (WordsAreNumbers(job) ? "1" : "0") + ":" + (job == atZero ? "1" : "0") +
              ":" + std::to_string(job.size());
    }
    return out + ":B" + (again == bytes ? "1" : "0");
}

const std::vector<double>& Values() {
    static const std::vector<double> values = {std::nan(""), HUGE_VAL, -HUGE_VAL, 0.0,    -0.0,
                                               -1.0,         1e-30,    1e30,      FLT_MAX};
    return values;
}

// The outcomes of every value of the field, worked out in a child process that must end within the time
// limit; an empty list when it crashed or hung (the reason in why).
std::vector<std::string> OutcomesInChild(const RangeField& f, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        alarm(kChildSeconds);
        std::string lines;
        CBasePath* zero = f.make();
        f.set(*zero, 0);
        CalcOnShape(*zero);
        const std::string atZero = Jobs(*zero);
        delete zero;
        for (double v : Values())
            lines += Outcome(f, v, atZero) + "\n";
        size_t done = 0;
        while (done < lines.size()) {
            const ssize_t n = write(fds[1], lines.data() + done, lines.size() - done);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        _exit(0);
    }
    close(fds[1]);
    std::string read;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        read.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "failed";
        return {};
    }
    std::vector<std::string> lines;
    std::istringstream in(read);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The kinds with ordinary values: an outside cut, compensated, with straight leads; a 2.5D carve with a cone;
// a sweep; point, line and region drills of 3 mm holes with a 1 mm tool.
template <class Path> Path* Router(double depth = 2) {
    auto* p = new pathtest::Keyed<Path>(kEle, 1);
    p->Depth() = (float)depth;
    p->Speed() = 30;
    p->GetToolPara() = pathtest::FlatTool(1);
    return p;
}

CBasePath* OutsideCut() {
    auto* p = Router<CMachineCutPath>();
    p->m_nSide = MACHINE_SIDE_OUTSIDE;
    p->m_fStep = 0.1f;
    p->m_EntryPara = p->m_ExitPara = {LEAD_LINE, 45, 2};
    return p;
}
CBasePath* OverlapCut() {
    auto* p = Router<CMachineCutPath>();
    p->m_nSide = MACHINE_SIDE_INSIDE;
    p->m_fStep = 0.1f;
    p->m_fOverlap = 1;
    return p;
}
CBasePath* LayeredCut() {
    auto* p = static_cast<pathtest::Keyed<CMachineCutPath>*>(OverlapCut());
    p->Layered() = 1;
    p->LayerDepth() = 0.5f;
    return p;
}
CBasePath* Carve() {
    auto* p = Router<CMachine25CutPath>();
    p->GetToolPara() = pathtest::ConeTool(60, 0.2, 6);
    p->m_fStep = 0.1f;
    return p;
}
CBasePath* Sweep() {
    auto* p = Router<CMachineSweepPath>(1);
    p->m_fLineSpace = 1;
    p->m_fSweepAngle = 30;
    static_cast<pathtest::Keyed<CMachineSweepPath>*>(p)->DepthPara() = 0.1f;
    return p;
}
CBasePath* BallSweep() {
    auto* p = static_cast<CMachineSweepPath*>(Sweep());
    p->GetToolPara().nToolType = TOOL_SHAPE_BALL;
    p->GetToolPara().dRadius = 0.5;
    return p;
}
template <class Path> CBasePath* Drill() {
    auto* p = Router<Path>(1);
    p->m_fHoleDiameter = 3;
    static_cast<pathtest::Keyed<Path>*>(p)->DepthPara() = 0.2f;
    return p;
}
CBasePath* LineDrill() {
    auto* p = static_cast<CMachineDrillLinePath*>(Drill<CMachineDrillLinePath>());
    p->m_nMode = 0;
    p->m_fSpacing = 5;
    return p;
}
CBasePath* RegionDrill() {
    auto* p = static_cast<CMachineDrillRegionPath*>(Drill<CMachineDrillRegionPath>());
    p->m_fSpacingX = p->m_fSpacingY = 5;
    return p;
}

// Setters of the fields every kind shares.
template <class Path> auto Tool(double tagTOOLPARA::*member) {
    return [member](CBasePath& p, double v) { As<Path>(p).GetToolPara().*member = v; };
}
template <class Path> auto Total() {
    return [](CBasePath& p, double v) { As<pathtest::Keyed<Path>>(p).Depth() = (float)v; };
}
template <class Path> auto DepthPara() {
    return [](CBasePath& p, double v) { As<pathtest::Keyed<Path>>(p).DepthPara() = (float)v; };
}
template <class Path> auto PassDepth() {
    return [](CBasePath& p, double v) { As<pathtest::Keyed<Path>>(p).LayerDepth() = (float)v; };
}
template <class Path> auto Feed() {
    return [](CBasePath& p, double v) { As<pathtest::Keyed<Path>>(p).Speed() = (float)v; };
}
template <class Path, class T> auto Member(T Path::*member) {
    return [member](CBasePath& p, double v) { As<Path>(p).*member = (T)v; };
}

std::vector<RangeField> Fields() {
    using Cut = CMachineCutPath;
    using Cut25 = CMachine25CutPath;
    using SweepPath = CMachineSweepPath;
    using Point = CMachineDrillPointPath;
    using Line = CMachineDrillLinePath;
    using Region = CMachineDrillRegionPath;
    const double len = ROUTER_LENGTH_MOST, tool = TOOL_SIZE_MOST;
    const auto lead = [](tagENTRYEXITPARA Cut::*which, bool length) {
        return [which, length](CBasePath& p, double v) {
            (length ? (As<Cut>(p).*which).fLength : (As<Cut>(p).*which).fAngle) = (float)v;
        };
    };
    return {
        {"outside cut", OutsideCut, "tool width", Tool<Cut>(&tagTOOLPARA::dTopWidth), Rule::Refused, tool,
         true},
        {"outside cut", OutsideCut, "depth", Total<Cut>(), Rule::Refused, len},
        {"outside cut", OutsideCut, "speed", Feed<Cut>(), Rule::Refused, ROUTER_FEED_MOST},
        {"2.5D carve", Carve, "speed", Feed<Cut25>(), Rule::Refused, ROUTER_FEED_MOST},
        {"sweep", Sweep, "speed", Feed<SweepPath>(), Rule::Refused, ROUTER_FEED_MOST},
        {"point drill", Drill<Point>, "speed", Feed<Point>(), Rule::Refused, ROUTER_FEED_MOST},
        {"region drill", RegionDrill, "speed", Feed<Region>(), Rule::Refused, ROUTER_FEED_MOST},
        {"outside cut", OutsideCut, "lead-in length", lead(&Cut::m_EntryPara, true), Rule::None, len},
        {"outside cut", OutsideCut, "lead-out length", lead(&Cut::m_ExitPara, true), Rule::None, len},
        {"outside cut", OutsideCut, "lead-in angle", lead(&Cut::m_EntryPara, false), Rule::None, DBL_MAX},
        {"outside cut", OutsideCut, "lead-out angle", lead(&Cut::m_ExitPara, false), Rule::None, DBL_MAX},
        {"outside cut", OutsideCut, "step", Member(&Cut::m_fStep), Rule::Floored},
        {"inside cut", OverlapCut, "overlap", Member(&Cut::m_fOverlap), Rule::None, len},
        {"inside cut in passes", LayeredCut, "depth per pass", PassDepth<Cut>(), Rule::Floored},
        {"inside cut in passes", LayeredCut, "depth", Total<Cut>(), Rule::Refused, len},
        {"2.5D carve", Carve, "tool width", Tool<Cut25>(&tagTOOLPARA::dTopWidth), Rule::Refused, tool, true},
        {"2.5D carve", Carve, "tool tip width", Tool<Cut25>(&tagTOOLPARA::dBottomWidth), Rule::Refused, tool,
         true},
        {"2.5D carve", Carve, "tool angle", Tool<Cut25>(&tagTOOLPARA::dAngle), Rule::Refused, TOOL_ANGLE_MOST,
         true},
        {"2.5D carve", Carve, "depth", Total<Cut25>(), Rule::Refused, len},
        {"2.5D carve", Carve, "depth parameter", DepthPara<Cut25>(), Rule::Refused, len},
        {"2.5D carve", Carve, "step", Member(&Cut25::m_fStep), Rule::Floored},
        {"sweep", Sweep, "tool width", Tool<SweepPath>(&tagTOOLPARA::dTopWidth), Rule::Refused, tool, true},
        {"sweep", Sweep, "depth", Total<SweepPath>(), Rule::Refused, len},
        {"sweep", Sweep, "depth parameter", DepthPara<SweepPath>(), Rule::Refused, len},
        {"sweep", Sweep, "line spacing", Member(&SweepPath::m_fLineSpace), Rule::Floored},
        {"sweep", Sweep, "sweep angle", Member(&SweepPath::m_fSweepAngle), Rule::None, DBL_MAX},
        {"ball sweep", BallSweep, "tool radius", Tool<SweepPath>(&tagTOOLPARA::dRadius), Rule::Refused, tool,
         true},
        {"point drill", Drill<Point>, "hole diameter", Member(&Point::m_fHoleDiameter), Rule::None, len},
        {"line drill", LineDrill, "drill spacing", Member(&Line::m_fSpacing), Rule::Floored},
        {"region drill", RegionDrill, "tool width", Tool<Region>(&tagTOOLPARA::dTopWidth), Rule::Refused,
         tool, true},
        {"region drill", RegionDrill, "depth", Total<Region>(), Rule::Refused, len},
        {"region drill", RegionDrill, "depth parameter", DepthPara<Region>(), Rule::Refused, len},
        {"region drill", RegionDrill, "hole diameter", Member(&Region::m_fHoleDiameter), Rule::None, len},
        {"region drill", RegionDrill, "column spacing", Member(&Region::m_fSpacingX), Rule::Floored},
        {"region drill", RegionDrill, "row spacing", Member(&Region::m_fSpacingY), Rule::Floored},
    };
}

using RouterRangesTest = PathDialogTest;

TEST_F(RouterRangesTest, EveryStoredRouterFieldGivesAJobOfNumbersOrARefusalNamingIt) {
    for (const RangeField& f : Fields()) {
        SCOPED_TRACE(std::string(f.kind) + ", " + f.field);
        std::string why;
        const std::vector<std::string> outcomes = OutcomesInChild(f, why);
        ASSERT_EQ(outcomes.size(), Values().size()) << why;
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const double v = Values()[i];
            const std::string& o = outcomes[i];
            SCOPED_TRACE(std::to_string(v) + " -> " + o);
            EXPECT_EQ(o.substr(o.size() - 3), ":B1"); // the drawing saves back byte for byte
            const bool refused = o.rfind("R:", 0) == 0;
            // A spacing or step laid as it is may lay nothing: the kind's own reason names that.
            if (refused && f.rule != Rule::Floored) {
                EXPECT_NE(o.find(f.field), std::string::npos) << "the refusal names the field";
            } else if (!refused) {
                EXPECT_EQ(o.rfind("J:1:", 0), 0u) << "every word of the job is a number";
            }
            // A tool's size or angle below 0 is no tool's.
            const bool past = !(std::fabs(v) <= f.most) || (f.tool && v < 0);
            switch (f.rule) {
            case Rule::Refused:
                EXPECT_EQ(refused, past);
                break;
            case Rule::None:
                if (!std::isfinite(v)) {
                    EXPECT_EQ(o.rfind("J:1:1:", 0), 0u) << "laid as none: the job at 0";
                } else {
                    EXPECT_EQ(refused, past);
                }
                break;
            case Rule::Floored:
                break;
            }
        }
    }
}

// A depth per pass that would cut the depth in more passes than a depth is cut in is refused with the
// count; one that cuts it in as many is written, its last pass at the depth.
TEST_F(RouterRangesTest, ALayeredDepthIsCutInCountedPasses) {
    for (const auto& [pass, refused] : {std::pair{0.00025f, false}, std::pair{0.00015f, true}}) {
        SCOPED_TRACE(pass);
        std::unique_ptr<CBasePath> path(LayeredCut());
        auto& keyed = As<pathtest::Keyed<CMachineCutPath>>(*path);
        keyed.LayerDepth() = pass;
        CalcOnShape(*path);
        const std::string why(PathMissingOutput(path.get()));
        if (refused) {
            EXPECT_NE(why.find("depth per pass"), std::string::npos) << why;
            EXPECT_NE(why.find("13334 passes"), std::string::npos) << why;
            continue;
        }
        EXPECT_EQ(why, "");
        // The passes of a short run: a 2-point polyline.
        C3DPointArray run;
        AddPoint3D(run, 0, 0, 2);
        AddPoint3D(run, 1, 0, 2);
        pathtest::ScratchFile file("passes.out");
        {
            CFile out(file.Path(), CFile::modeCreate | CFile::modeWrite);
            tagTEXTFILECFGTYPE cfg = pathtest::TextSettings();
            path->SetStandardTextPara(cfg, 1);
            C3DDPoint pos;
            keyed.MachineOutputText(out, pos, run, 0);
        }
        const auto bytes = file.Bytes();
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(pathtest::CountLines(text, "G01"), 2 * 8000);
        EXPECT_NE(text.find("G01X1.000Y0.000Z2.000\r\n"), std::string::npos);
    }
}

// A depth that is a whole number of passes in its typed decimals is cut in that many: 169 mm at 0.0169 mm
// a pass is 10 000 passes, where the doubles' quotient (10000.000000000002) rounds up to 10 001, past the
// passes a depth is cut in. So is every depth of 10 000 passes of 0.0001 to 0.9999 mm; a depth a typed
// digit past takes a pass more.
TEST_F(RouterRangesTest, ADepthOfWholePassesInItsDecimalsIsCutInThatMany) {
    int binaryPast = 0;
    for (int ten = 1; ten <= 9999; ++ten) { // the depth per pass in ten-thousandths of a mm
        char typed[16];
        std::snprintf(typed, sizeof typed, "0.%04d", ten);
        const float pass = std::strtof(typed, nullptr), depth = (float)ten;
        ASSERT_EQ(DecimalValue(pass), std::strtod(typed, nullptr)) << typed; // the typed digits
        EXPECT_EQ(LayeredPassCount(depth, pass), 10000) << depth << " at " << pass;
        binaryPast += std::ceil(DecimalValue(depth) / DecimalValue(pass)) > 10000;
    }
    EXPECT_EQ(binaryPast, 89); // the pairs the doubles' quotient counts a pass more (169 at 0.0169 first)
    struct Case {
        float depth, pass;
        double passes;
    } cases[] = {
        {169.0f, 0.0169f, 10000},
        {169.0001f, 0.0169f, 10001},
        {168.9999f, 0.0169f, 10000},
        {0.3f, 0.1f, 3},
        {0.30001f, 0.1f, 4},
        {0.1f, 0.1f, 1},
        {0.1f, 0.3f, 1},
        {2.0f, 0.0f, 1},
        {2.0f, std::nanf(""), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayeredPassCount(c.depth, c.pass), c.passes) << c.depth << " at " << c.pass;

    // Written: 10 000 passes, the last at the depth; nothing named missing.
    std::unique_ptr<CBasePath> path(LayeredCut());
    auto& keyed = As<pathtest::Keyed<CMachineCutPath>>(*path);
    keyed.Depth() = 169.0f;
    keyed.LayerDepth() = 0.0169f;
    CalcOnShape(*path);
    EXPECT_EQ(keyed.LayeredPasses(), 10000);
    EXPECT_EQ(std::string(PathMissingOutput(path.get())), "");
    C3DPointArray run;
    AddPoint3D(run, 0, 0, 200);
    AddPoint3D(run, 1, 0, 200);
    pathtest::ScratchFile file("wholepasses.out");
    {
        CFile out(file.Path(), CFile::modeCreate | CFile::modeWrite);
        tagTEXTFILECFGTYPE cfg = pathtest::TextSettings();
        path->SetStandardTextPara(cfg, 1);
        C3DDPoint pos;
        keyed.MachineOutputText(out, pos, run, 0);
    }
    const auto bytes = file.Bytes();
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(pathtest::CountLines(text, "G01"), 2 * 10000);
    EXPECT_NE(text.find("Z169.000\r\n"), std::string::npos);
    EXPECT_NE(text.find("Z0.017\r\n"), std::string::npos);
}

// The tool page counts the passes of the depth and depth per pass typed as the job writer does: 169 mm at
// 0.0169 mm a pass is taken, a depth per pass or a depth a digit finer or deeper is refused with its count.
TEST_F(RouterRangesTest, TheToolPageTakesADepthOfWholePassesInItsDecimals) {
    tagTOOLPARA flat{};
    flat.nID = -1;
    strcpy(flat.szName, "Flat 6");
    flat.nToolType = TOOL_SHAPE_FLAT;
    flat.dTopWidth = 6;
    ASSERT_EQ(AddToolPara(flat), 0);
    SetActiveToolPara(flat);
    struct Case {
        const char *depth, *pass;
        const char* refusal; // the count named, or none
    } cases[] = {{"169", "0.0169", nullptr},
                 {"169.0001", "0.0169", "10001 passes"},
                 {"169", "0.0168", "10060 passes"},
                 {"1", "0.0001", nullptr},
                 {"9999", "0.9999", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.depth) + " at " + c.pass);
        CDlgMachineCut dlg;
        dlg.m_Para.depth.fCutDepth = 2;
        dlg.m_Para.depth.bLayered = 1;
        dlg.m_Para.depth.fPassDepth = 1;
        std::vector<std::string> shown;
        bool ended = false;
        OnNextModalOfClass(typeid(dlg), [&](CDialog& d) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                s.SetActivePage(1);
                Type(s.GetPage(1), IDC_TOOL_CUTDEPTH, c.depth);
                Type(s.GetPage(1), IDC_TOOL_PASSDEPTH, c.pass);
                ClearMessageBoxes();
                Click(&s, IDOK);
                for (const auto& m : MessageBoxes())
                    shown.push_back(m.text);
                ended = s.HasEnded();
                if (!ended)
                    Click(&s, IDCANCEL);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_EQ(ended, c.refusal == nullptr);
        ASSERT_EQ(shown.size(), c.refusal ? 1u : 0u);
        if (c.refusal) {
            EXPECT_NE(shown[0].find(c.refusal), std::string::npos) << shown[0];
        }
    }
}

// A hole past what a hole's pattern holds against a narrow tool is refused with the count; the same hole
// against a wider tool is drilled.
TEST_F(RouterRangesTest, ARegionDrillsHolePatternIsCountedBeforeItIsLaid) {
    std::unique_ptr<CBasePath> wide(RegionDrill());
    As<CMachineDrillRegionPath>(*wide).m_fHoleDiameter = 9000;
    As<pathtest::Keyed<CMachineDrillRegionPath>>(*wide).DepthPara() = 0;
    As<CMachineDrillRegionPath>(*wide).GetToolPara() = pathtest::FlatTool(0.001);
    CalcOnShape(*wide);
    const std::string why(PathMissingOutput(wide.get()));
    EXPECT_NE(why.find("hole diameter of 9000 mm"), std::string::npos) << why;
    EXPECT_EQ(As<CMachineDrillRegionPath>(*wide).GetPattern().GetSize(), 1);

    std::unique_ptr<CBasePath> drilled(RegionDrill());
    As<CMachineDrillRegionPath>(*drilled).m_fHoleDiameter = 30;
    CalcOnShape(*drilled);
    EXPECT_EQ(std::string(PathMissingOutput(drilled.get())), "");
    EXPECT_GT(As<CMachineDrillRegionPath>(*drilled).GetPattern().GetSize(), 48); // 48 circles of the tool
}

// Values typed past a router field's range: refused at the field with the range message, the dialog (or
// sheet) left open; values at the limits are taken.
TEST_F(RouterRangesTest, TypedRouterValuesPastTheirRangeAreRefusedAtTheField) {
    const auto drill = [] {
        return std::unique_ptr<CDlgBaseRoutemath>(std::make_unique<CDlgMachinePointDrill>());
    };
    const auto region = [] {
        return std::unique_ptr<CDlgBaseRoutemath>(std::make_unique<CDlgMachineRegionDrill>());
    };
    const auto cut = [] { return std::unique_ptr<CDlgBaseRoutemath>(std::make_unique<CDlgMachineCut>()); };
    const auto carve = [] {
        return std::unique_ptr<CDlgBaseRoutemath>(std::make_unique<CDlgMachine25CutPath>());
    };
    const auto sweep = [] {
        return std::unique_ptr<CDlgBaseRoutemath>(std::make_unique<CDlgMachineSweep>());
    };
    ExpectTypedValuesRefused({
        {"hole diameter", drill, IDC_PATHDLG_HOLEDIA, "1e30"},
        {"hole diameter", drill, IDC_PATHDLG_HOLEDIA, "1e12"},
        {"hole diameter", region, IDC_PATHDLG_HOLEDIA, "nan"},
        {"hole diameter", region, IDC_PATHDLG_HOLEDIA, "-1"},
        {"feed speed", drill, IDC_PATHDLG_SPEED, "1e30"},
        {"feed speed", drill, IDC_PATHDLG_SPEED, "10001"},
        {"feed speed", cut, IDC_PATHDLG_ADVSPEED, "1e30"},
        {"feed speed", carve, IDC_PATHDLG_ADVSPEED, "3.4e38"},
        {"feed speed", sweep, IDC_PATHDLG_SWEEPSPEED, "1e30"},
    });

    tagTOOLPARA flat{};
    flat.nID = -1;
    strcpy(flat.szName, "Flat 6");
    flat.nToolType = TOOL_SHAPE_FLAT;
    flat.dTopWidth = 6;
    ASSERT_EQ(AddToolPara(flat), 0);
    SetActiveToolPara(flat);
    // The cut's sheet: page 1 the tool page, 3 and 4 the lead pages (straight leads: angle and length).
    struct Case {
        int page, edit;
        const char* typed;
        bool refused;
    };
    const Case cases[] = {
        {1, IDC_TOOL_CUTDEPTH, "1e30", true},      {1, IDC_TOOL_CUTDEPTH, "10001", true},
        {1, IDC_TOOL_CUTDEPTH, "10000", false},    {1, IDC_TOOL_SECONDLENGTH, "-1", true},
        {1, IDC_TOOL_SECONDLENGTH, "inf", true},   {1, IDC_TOOL_PASSDEPTH, "0.0001", true},
        {1, IDC_TOOL_PASSDEPTH, "0.00025", false}, {3, IDC_ENTRY_LENGTH, "1e12", true},
        {3, IDC_ENTRY_LENGTH, "1e30", true},       {3, IDC_ENTRY_LENGTH, "10000", false},
        {3, IDC_ENTRY_ANGLE, "inf", true},         {3, IDC_ENTRY_ANGLE, "-1e30", false},
        {4, IDC_EXIT_LENGTH, "-2", true},          {4, IDC_EXIT_ANGLE, "nan", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.edit));
        CDlgMachineCut dlg;
        dlg.m_Para.depth.fCutDepth = 2;
        dlg.m_Para.depth.bLayered = 1;
        dlg.m_Para.depth.fPassDepth = 5; // 2 000 passes at the deepest depth the page takes
        dlg.m_Para.nEntryStyle = dlg.m_Para.nExitStyle = 2;
        const tagDLGMACHINECUTPARA before = dlg.m_Para;
        OnNextModalOfClass(typeid(dlg), [&](CDialog& d) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                s.SetActivePage(c.page);
                Type(s.GetPage(c.page), c.edit, c.typed);
                ClearMessageBoxes();
                Click(&s, IDOK);
                const auto shown = MessageBoxes();
                EXPECT_EQ(shown.size(), c.refused ? 1u : 0u);
                EXPECT_EQ(s.HasEnded(), !c.refused);
                if (c.refused)
                    Click(&s, IDCANCEL);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDCANCEL);
        });
        dlg.DoModal();
        if (c.refused) {
            EXPECT_EQ(memcmp(&dlg.m_Para, &before, sizeof before), 0);
        }
    }
}

// A drawing of an earlier version holds a value below 0 that the stored rule keeps and cuts (a signed
// field): the path's dialog, and each page of its sheet that shows the value, confirmed as opened, take it
// back unchanged, and the path and its job stay byte for byte; the same value typed anew is still refused
// with the range message.
struct KeptCase {
    const char* what;
    std::function<CBasePath*()> make;
    std::function<void(CBasePath&)> set; // the stored value
    std::function<std::unique_ptr<CDlgBaseRoutemath>(CBasePath&)> load;
    std::function<void(CDlgBaseRoutemath&, CBasePath&)> store;
    int page; // the sheet's page showing it; -1: the dialog itself
    int edit;
    const char* typed;
};

template <class Dlg, class Path> std::unique_ptr<CDlgBaseRoutemath> Loaded(CBasePath& p) {
    auto dlg = std::make_unique<Dlg>();
    dlg->LoadInitPara(&As<Path>(p));
    return dlg;
}
template <class Dlg, class Path> void Stored(CDlgBaseRoutemath& d, CBasePath& p) {
    static_cast<Dlg&>(d).SetLastPara(&As<Path>(p));
}

// Runs the dialog loaded from the path: the sheet's page (More) shown, a value typed or not, OK on the sheet
// and on the dialog. The messages shown, and whether both ended with OK.
bool RunKept(CDlgBaseRoutemath& dlg, const KeptCase& c, const char* typed, std::vector<std::string>& told) {
    bool ended = true;
    const auto ok = [&](CWnd& w, bool sheet) {
        if (typed && ((c.page < 0) != sheet))
            Type(sheet ? static_cast<CPropertySheet&>(w).GetPage(c.page) : &w, c.edit, typed);
        ClearMessageBoxes();
        Click(&w, IDOK);
        for (const auto& box : MessageBoxes())
            told.push_back(box.text);
        const bool done =
            sheet ? static_cast<CPropertySheet&>(w).HasEnded() : static_cast<CDialog&>(w).HasEnded();
        if (!done) {
            ended = false;
            Click(&w, IDCANCEL);
        }
    };
    const auto& made = dlg;
    OnNextModalOfClass(typeid(made), [&](CDialog& d) {
        if (c.page >= 0) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                s.SetActivePage(c.page);
                ok(s, true);
            });
            Click(&d, IDC_PATHDLG_MORE);
        }
        if (!d.HasEnded())
            ok(d, false);
    });
    dlg.DoModal();
    return ended;
}

TEST_F(RouterRangesTest, AStoredValueTheRuleKeepsIsTakenBackUnchangedAndOneTypedAnewIsRefused) {
    using Cut = CMachineCutPath;
    using Cut25 = CMachine25CutPath;
    using SweepPath = CMachineSweepPath;
    using Point = CMachineDrillPointPath;
    using Region = CMachineDrillRegionPath;
    // The library's active tool is the paths' own: the dialogs take the active tool as the path's.
    tagTOOLPARA flat = pathtest::FlatTool(1), cone = pathtest::ConeTool(60, 0.2, 6);
    for (tagTOOLPARA* t : {&flat, &cone}) {
        t->nID = -1;
        strcpy(t->szName, t == &flat ? "Flat 1" : "Cone 60");
        ASSERT_GE(AddToolPara(*t), 0);
    }
    // The cut's and the carve's step is one their precision slider cannot show (it shows 0.1, 0.01, ...):
    // the More sheet confirmed unchanged takes it back as stored.
    static const float kStoredStep = 0.03f;
    const KeptCase cases[] = {
        {"sweep, depth parameter", Sweep,
         [](CBasePath& p) {
             As<SweepPath>(p).m_fSweepAngle = 0; // the sweep dialog lays its lines at 0 degrees
             DepthPara<SweepPath>()(p, -0.5);
         },
         Loaded<CDlgMachineSweep, SweepPath>, Stored<CDlgMachineSweep, SweepPath>, 1, IDC_TOOL_SECONDLENGTH,
         "-1"},
        {"region drill, depth parameter", RegionDrill, [](CBasePath& p) { DepthPara<Region>()(p, -0.5); },
         Loaded<CDlgMachineRegionDrill, Region>, Stored<CDlgMachineRegionDrill, Region>, 1,
         IDC_TOOL_SECONDLENGTH, "-1"},
        {"2.5D carve, depth parameter", Carve,
         [](CBasePath& p) {
             As<Cut25>(p).m_fStep = kStoredStep;
             DepthPara<Cut25>()(p, -0.5);
         },
         Loaded<CDlgMachine25CutPath, Cut25>, Stored<CDlgMachine25CutPath, Cut25>, 1, IDC_TOOL_SECONDLENGTH,
         "-1"},
        {"router cut, depth parameter", OutsideCut,
         [](CBasePath& p) {
             As<Cut>(p).m_fStep = kStoredStep;
             DepthPara<Cut>()(p, -0.5);
         },
         Loaded<CDlgMachineCut, Cut>, Stored<CDlgMachineCut, Cut>, 1, IDC_TOOL_SECONDLENGTH, "-1"},
        {"router cut, lead-in", OutsideCut,
         [](CBasePath& p) {
             As<Cut>(p).m_fStep = kStoredStep;
             As<Cut>(p).m_EntryPara.fLength = -2;
         },
         Loaded<CDlgMachineCut, Cut>, Stored<CDlgMachineCut, Cut>, 3, IDC_ENTRY_LENGTH, "-3"},
        {"router cut, lead-out", OutsideCut,
         [](CBasePath& p) {
             As<Cut>(p).m_fStep = kStoredStep;
             As<Cut>(p).m_ExitPara.fLength = -2;
         },
         Loaded<CDlgMachineCut, Cut>, Stored<CDlgMachineCut, Cut>, 4, IDC_EXIT_LENGTH, "-3"},
        {"region drill, hole", RegionDrill, [](CBasePath& p) { As<Region>(p).m_fHoleDiameter = -6; },
         Loaded<CDlgMachineRegionDrill, Region>, Stored<CDlgMachineRegionDrill, Region>, -1,
         IDC_PATHDLG_HOLEDIA, "-7"},
        {"point drill, hole", Drill<Point>, [](CBasePath& p) { As<Point>(p).m_fHoleDiameter = -6; },
         Loaded<CDlgMachinePointDrill, Point>, Stored<CDlgMachinePointDrill, Point>, -1, IDC_PATHDLG_HOLEDIA,
         "-7"},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.what);
        CBasePath* made = c.make();
        auto* router = static_cast<CMachineBasePath*>(made);
        const bool coned = router->GetToolPara().nToolType == cone.nToolType;
        SetActiveToolPara(coned ? cone : flat);
        GetActiveToolPara(router->GetToolPara());
        c.set(*made);
        CPathManager drawing;
        drawing.AddNewPath(made);
        std::vector<unsigned char> saved, again;
        std::unique_ptr<CPathManager> opened = SavedAndOpened(drawing, saved);
        CBasePath& path = *opened->GetPath(0);
        CalcOnShape(path);
        ASSERT_EQ(std::string(PathMissingOutput(&path)), "") << "the stored rule keeps the value";
        const std::string job = Jobs(path);
        SavedAndOpened(*opened, saved); // the path as worked out, before the dialog

        std::vector<std::string> told;
        auto dlg = c.load(path);
        EXPECT_TRUE(RunKept(*dlg, c, nullptr, told));
        EXPECT_EQ(told, std::vector<std::string>{});
        c.store(*dlg, path);
        CalcOnShape(path);
        SavedAndOpened(*opened, again);
        EXPECT_EQ(again, saved) << "the path byte for byte";
        EXPECT_EQ(Jobs(path), job) << "its job byte for byte";

        // A value below 0 typed anew is refused with the range message.
        told.clear();
        auto typedDlg = c.load(path);
        EXPECT_FALSE(RunKept(*typedDlg, c, c.typed, told));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "Please enter a number between 0 mm and 10000 mm.");
    }
}

// The router cut's and the 2.5D carve's (and the laser cut's) More sheet starts its precision slider from the
// path's stored step and, confirmed unchanged, takes the step back as stored, one the slider cannot show
// included; a slider moved sets the step it shows.
TEST_F(RouterRangesTest, TheMoreSheetsSliderStartsFromTheStoredStepAndKeepsItUnlessMoved) {
    tagTOOLPARA flat = pathtest::FlatTool(1);
    flat.nID = -1;
    strcpy(flat.szName, "Flat 1");
    ASSERT_GE(AddToolPara(flat), 0);
    SetActiveToolPara(flat);
    const float steps[] = {0.1f, 0.001f, 0.03f, 0.0047f, 0.25f, 0.0f, 1e-7f};
    const struct {
        const char* what;
        std::function<CBasePath*()> make;
        std::function<std::unique_ptr<CDlgBaseRoutemath>(CBasePath&)> load;
        std::function<void(CDlgBaseRoutemath&, CBasePath&)> store;
        std::function<float&(CBasePath&, float&)> step; // the path's stored step, in the float given
        std::function<void(CBasePath&, float)> put;
        int page; // the sheet's page with the slider
    } dialogs[] = {
        {"router cut", OutsideCut, Loaded<CDlgMachineCut, CMachineCutPath>,
         Stored<CDlgMachineCut, CMachineCutPath>,
         [](CBasePath& p, float&) -> float& { return As<CMachineCutPath>(p).m_fStep; },
         [](CBasePath& p, float v) { As<CMachineCutPath>(p).m_fStep = v; }, 2},
        {"2.5D carve", Carve, Loaded<CDlgMachine25CutPath, CMachine25CutPath>,
         Stored<CDlgMachine25CutPath, CMachine25CutPath>,
         [](CBasePath& p, float&) -> float& { return As<CMachine25CutPath>(p).m_fStep; },
         [](CBasePath& p, float v) { As<CMachine25CutPath>(p).m_fStep = v; }, 0},
        {"laser cut (its curve tolerance)", [] { return static_cast<CBasePath*>(new CLaserCutPath); },
         Loaded<CDlgLaserCut, CLaserCutPath>, Stored<CDlgLaserCut, CLaserCutPath>,
         [](CBasePath& p, float& out) -> float& {
             tagLASERCUTPARA b{};
             As<CLaserCutPath>(p).GetParaBlock(b);
             return out = b.fCurveTol;
         },
         [](CBasePath& p, float v) {
             tagLASERCUTPARA b{};
             As<CLaserCutPath>(p).GetParaBlock(b);
             b.fCurveTol = v;
             As<CLaserCutPath>(p).SetParaBlock(b);
         },
         1},
    };
    for (const auto& d : dialogs) {
        for (const float step : steps) {
            for (const int move : {0, 1, -1}) {
                SCOPED_TRACE(std::string(d.what) + ", step " + std::to_string(step) + ", slider moved by " +
                             std::to_string(move));
                std::unique_ptr<CBasePath> path(d.make());
                if (auto* router = dynamic_cast<CMachineBasePath*>(path.get()))
                    GetActiveToolPara(router->GetToolPara());
                d.put(*path, step);
                auto dlg = d.load(*path);
                const int start = PrecisionToSlider(DecimalValue(step));
                const int to =
                    start + move < 0 || start + move > PRECISION_SLIDER_MAX ? start - move : start + move;
                int shown = -1;
                const CDlgBaseRoutemath& made = *dlg;
                OnNextModalOfClass(typeid(made), [&](CDialog& w) {
                    OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                        s.SetActivePage(d.page);
                        auto* slider =
                            static_cast<CSliderCtrl*>(s.GetPage(d.page)->GetDlgItem(IDC_PRECISION_SLIDER));
                        shown = slider->GetPos();
                        slider->SetPos(to);
                        Click(&s, IDOK);
                    });
                    Click(&w, IDC_PATHDLG_MORE);
                    Click(&w, IDOK);
                });
                ASSERT_EQ(dlg->DoModal(), IDOK);
                EXPECT_EQ(shown, start) << "the slider starts from the stored step";
                d.store(*dlg, *path);
                const float want = to == start ? step : SliderToPrecision(to);
                float kept = 0;
                EXPECT_EQ(std::memcmp(&d.step(*path, kept), &want, sizeof want), 0) << d.step(*path, kept);
            }
        }
    }
}

// A router cut's stored closing overlap comes back as stored when the More sheet is confirmed unchanged, one
// a hair above 0 included (shown checked, so its sign stays): the path and its job byte for byte. Clicking
// the check still turns the overlap's sign, as before.
TEST_F(RouterRangesTest, AStoredClosingOverlapIsTakenBackAsStoredUnlessTheCheckIsClicked) {
    tagTOOLPARA flat = pathtest::FlatTool(1);
    flat.nID = -1;
    strcpy(flat.szName, "Flat 1");
    ASSERT_GE(AddToolPara(flat), 0);
    SetActiveToolPara(flat);
    const float overlaps[] = {0.000005f, 1e-9f, 0.00001f, -0.000005f, -1e-9f, 0.5f, -0.5f, 0.0f};
    for (const float overlap : overlaps) {
        for (const bool click : {false, true}) {
            SCOPED_TRACE(std::to_string(overlap) + (click ? ", check clicked" : ", unchanged"));
            CBasePath* made = OverlapCut();
            GetActiveToolPara(static_cast<CMachineBasePath*>(made)->GetToolPara());
            As<CMachineCutPath>(*made).m_fOverlap = overlap;
            CPathManager drawing;
            drawing.AddNewPath(made);
            std::vector<unsigned char> saved, again;
            std::unique_ptr<CPathManager> opened = SavedAndOpened(drawing, saved);
            CBasePath& path = *opened->GetPath(0);
            CalcOnShape(path);
            const std::string job = Jobs(path);
            SavedAndOpened(*opened, saved); // the path as worked out, before the dialog

            auto dlg = Loaded<CDlgMachineCut, CMachineCutPath>(path);
            const CDlgBaseRoutemath& shown = *dlg;
            OnNextModalOfClass(typeid(shown), [&](CDialog& w) {
                OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                    s.SetActivePage(2);
                    if (click)
                        Click(s.GetPage(2), IDC_INSERT_CHECK);
                    Click(&s, IDOK);
                });
                Click(&w, IDC_PATHDLG_MORE);
                Click(&w, IDOK);
            });
            ASSERT_EQ(dlg->DoModal(), IDOK);
            Stored<CDlgMachineCut, CMachineCutPath>(*dlg, path);
            if (!click) {
                CalcOnShape(path);
                SavedAndOpened(*opened, again);
                EXPECT_EQ(again, saved) << "the path byte for byte";
                EXPECT_EQ(Jobs(path), job) << "its job byte for byte";
            } else {
                const float want = overlap == 0 ? 0.0f : -overlap;
                const float got = As<CMachineCutPath>(path).m_fOverlap;
                EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << got;
            }
        }
    }
}

// A hole far wider than the tool makes a job that fits where it is written or none: a router region drill
// of hole 1234 mm with a 3 mm tool on a 20 mm square at 7 mm (4 holes of a quarter of a million points,
// some 30 MB of G-code) is written by the job writer onto a drive with 100 MB free, within the time limit
// of a child process; larger holes over the square and over a 1 m square (some 20 000 places), and the
// 1234 mm hole over the 1 m square (some 150 GB), are refused before a byte is written, naming the hole
// diameter and the points (a hole's or the job's, with the job's size). A hole typed into the dialog that
// one hole's pattern cannot hold is refused at OK with its count.
TEST_F(RouterRangesTest, ARegionDrillsJobIsBoundedBeforeItIsWorkedOut) {
    struct Case {
        double hole, side;
    } const cases[] = {{10, 20}, {1234, 20}, {3000, 20}, {1234, 1000}, {3000, 1000}, {10000, 1000}};
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("routerranges_room_" + std::to_string(::getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    winport::SetFakeDrive('R', folder.c_str(), DRIVE_FIXED, 0x100, "ROOM");
    winport::SetFakeDriveFreeSpace('R', 100000000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hole) + " mm over " + std::to_string(c.side) + " mm");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            alarm(kChildSeconds);
            std::unique_ptr<CBasePath> path(RegionDrill());
            auto& drill = As<CMachineDrillRegionPath>(*path);
            drill.m_fHoleDiameter = (float)c.hole;
            drill.m_fSpacingX = drill.m_fSpacingY = 7;
            drill.GetToolPara() = pathtest::FlatTool(3);
            CRingArray rings;
            rings.AddRectangle(CDPoint(0, 0), CDPoint(c.side, c.side), 0);
            path->ResetEleID(kEle);
            path->Calc(kEle, rings);
            std::string out(PathMissingOutput(path.get()));
            if (out.empty()) {
                // The job writer, onto drive R.
                CPathManager drawing;
                drawing.AddNewPath(path.release());
                tagTEXTFILECFGTYPE gcode = pathtest::TextSettings();
                drawing.SetStandardTextPara(gcode, 1);
                CWordArray eleIds;
                eleIds.Add(kEle);
                CArray<tagTOOLPARA, tagTOOLPARA&> tools;
                tagTOOLPARA tool = pathtest::FlatTool(3);
                tools.Add(tool);
                CString layers, a, b;
                CDRect job(0, 0, c.side, c.side);
                ClearMessageBoxes();
                CFile file;
                if (!file.Open("R:\\job.nc", CFile::modeCreate | CFile::modeReadWrite))
                    _exit(3);
                const long written =
                    drawing.OutputUSBMachine(file, eleIds, layers, 100.0f, 2.0f, a, b, job, 1, 0, tools);
                const ULONGLONG bytes = file.GetLength();
                file.Close();
                out = written > 0 ? "J" + std::to_string(bytes)
                                  : (MessageBoxes().empty() ? std::string("none") : MessageBoxes()[0].text) +
                                        " (" + std::to_string(bytes) + " bytes)";
            }
            (void)!write(fds[1], out.data(), out.size());
            _exit(0);
        }
        close(fds[1]);
        std::string read;
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            read.append(buf, (size_t)n);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended within the limit";
        ASSERT_FALSE(read.empty());
        if (read[0] != 'J') {
            EXPECT_NE(read.find("hole diameter of"), std::string::npos) << read;
            EXPECT_NE(read.find(" points"), std::string::npos) << read;
        }
        if (c.hole == 10) {
            EXPECT_EQ(read[0], 'J') << read; // an ordinary hole: written
        } else if (c.hole == 1234 && c.side == 20) {
            // Its 4 holes of 249144 points: a line each, of some 30 bytes.
            ASSERT_EQ(read[0], 'J') << read;
            EXPECT_GT(std::stod(read.substr(1)), 996576 * 25.0) << read;
        } else {
            EXPECT_NE(read[0], 'J') << "refused: " << read;
            if (read.find("points a hole") == std::string::npos) { // the job's size against the room
                EXPECT_NE(read.find("The job was not written: it would take about "), std::string::npos) << read;
                EXPECT_NE(read.find("more than the 100000000 bytes free where it is written (R:\\)"),
                          std::string::npos)
                    << read;
                EXPECT_NE(read.find(" (0 bytes)"), std::string::npos) << read;
            }
        }
        if (c.hole == 1234 && c.side == 1000) { // past any room of a disk: some 150 GB
            EXPECT_NE(read.find(" GB ("), std::string::npos) << read;
        }
    }

    winport::RemoveFakeDrive('R');
    std::filesystem::remove_all(folder);

    // At OK: a hole typed that one hole's pattern cannot hold, with a 0.01 mm tool, on a machine of 4 GB.
    winport::SetFakePhysicalMemory(4ull << 30);
    tagTOOLPARA narrow = pathtest::FlatTool(0.01);
    narrow.nID = -1;
    strcpy(narrow.szName, "Flat 0.01");
    ASSERT_GE(AddToolPara(narrow), 0);
    SetActiveToolPara(narrow);
    CDlgMachineRegionDrill dlg;
    GetActiveToolPara(dlg.m_Para.tool);
    OnNextModalOfClass(typeid(dlg), [&](CDialog& d) {
        Type(&d, IDC_PATHDLG_HOLEDIA, "9000");
        ClearMessageBoxes();
        Click(&d, IDOK);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_NE(MessageBoxes()[0].text.find("hole diameter of 9000 mm"), std::string::npos)
            << MessageBoxes()[0].text;
        EXPECT_NE(MessageBoxes()[0].text.find("points a hole"), std::string::npos);
        EXPECT_FALSE(d.HasEnded());
        Type(&d, IDC_PATHDLG_HOLEDIA, "3");
        ClearMessageBoxes();
        Click(&d, IDOK);
        EXPECT_EQ(MessageBoxes().size(), 0u);
        EXPECT_TRUE(d.HasEnded());
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    winport::SetFakePhysicalMemory(0);
}

// The tool library's dialog holds the range of each value its shape shows, and of the width the record is
// made consistent to; a tool in range is added.
TEST_F(RouterRangesTest, TheToolLibraryRefusesSizesAndAnglesPastTheirRange) {
    struct Case {
        int shape, edit;
        const char* typed;
        bool refused;
    };
    const Case cases[] = {
        {TOOL_SHAPE_FLAT, IDC_EDITTOPWIDTH, "1e30", true},
        {TOOL_SHAPE_FLAT, IDC_EDITTOPWIDTH, "inf", true},
        {TOOL_SHAPE_FLAT, IDC_EDITTOPWIDTH, "-1", true},
        {TOOL_SHAPE_FLAT, IDC_EDITTOPWIDTH, "1000", false},
        {TOOL_SHAPE_VCONE, IDC_EDITANGLE, "91", true},
        {TOOL_SHAPE_VCONE, IDC_EDITANGLE, "nan", true},
        {TOOL_SHAPE_VCONE, IDC_EDITBOTTOMWIDTH, "1e12", true},
        {TOOL_SHAPE_BALL, IDC_EDITRADIUS, "1e30", true},
        {TOOL_SHAPE_BULLNOSE, IDC_EDITRADIUS, "600", true}, // twice the radius makes the tool 1200 mm wide
        {TOOL_SHAPE_BULLNOSE, IDC_EDITRADIUS, "400", false},
        {TOOL_SHAPE_FLAT, IDC_EDITANGLE, "1e30", false}, // not shown for a flat tool
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.edit));
        tagTOOLPARA tool{};
        tool.nID = -1;
        tool.nToolType = c.shape;
        tool.dTopWidth = 6;
        tool.dAngle = 30;
        tool.dBottomWidth = 0.2;
        tool.dRadius = 1;
        CDlgToolEdit dlg;
        dlg.SetToolPara(tool);
        OnNextModal<CDlgToolEdit>([&](CDlgToolEdit& d) {
            Type(&d, c.edit, c.typed);
            Type(&d, IDC_EDITTOOLNAME, "new");
            ClearMessageBoxes();
            Click(&d, IDOK);
            const auto shown = MessageBoxes();
            EXPECT_EQ(shown.size(), c.refused ? 1u : 0u);
            EXPECT_EQ(d.HasEnded(), !c.refused);
            if (c.refused)
                Click(&d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), c.refused ? IDCANCEL : IDOK);
    }
    CStringArray names;
    CWordArray ids;
    GetAllToolName(names, ids);
    // The two tools in range added; the flat tool chosen again unchanged (its angle not shown) adds none.
    EXPECT_EQ(names.GetSize(), 2);
}

// A contour past what the offset library works with (its grid of 0.0001 mm reaches 4.6e14 mm): the library's
// exception is caught at the path, which lays nothing and is named with the field the offset was laid with,
// instead of the program ending; the same contour near the origin is cut.
TEST_F(RouterRangesTest, AnOffsetTheGeometryLibraryCannotWorkWithIsCaughtAndNamed) {
    for (const auto& [x, caught] : {std::pair{5e14, true}, std::pair{10.0, false}}) {
        SCOPED_TRACE(x);
        for (auto make : {OutsideCut, Sweep}) {
            std::unique_ptr<CBasePath> path(make());
            CRingArray rings;
            rings.AddRectangle(CDPoint(x, 10), CDPoint(x + 20, 30), 0);
            path->ResetEleID(kEle);
            path->Calc(kEle, rings);
            const std::string why(PathMissingOutput(path.get()));
            if (caught) {
                EXPECT_NE(why.find("tool width"), std::string::npos) << why;
                EXPECT_NE(why.find("could not be worked with"), std::string::npos) << why;
            } else {
                EXPECT_EQ(why, "");
            }
        }
    }
}

// The router sweep's angle holds the range its spin steps in; the cut positions' lengths hold 0 up to the
// longest length, their corner angle any finite number (its spin has no bounds).
TEST_F(RouterRangesTest, TheSweepAngleAndTheCutPositionValuesHoldTheirRanges) {
    for (const auto& c : {std::pair{"400", true}, std::pair{"-1", true}, std::pair{"360", false}}) {
        const char* typed = c.first;
        const bool refused = c.second;
        SCOPED_TRACE(typed);
        CDlgMachineSweep dlg;
        OnNextModalOfClass(typeid(dlg), [&](CDialog& d) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                Type(s.GetPage(0), IDC_SWEEP_ANGLE, typed);
                ClearMessageBoxes();
                Click(&s, IDOK);
                EXPECT_EQ(MessageBoxes().size(), refused ? 1u : 0u);
                EXPECT_EQ(s.HasEnded(), !refused);
                if (refused)
                    Click(&s, IDCANCEL);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_FLOAT_EQ(dlg.m_Para.fAngle, refused ? 0.0f : 360.0f);
    }
    struct Case {
        int edit;
        const char* typed;
        bool refused;
    };
    const Case cases[] = {{IDC_WORDPOS_LOWER, "1e30", true},    {IDC_WORDPOS_UPPER, "-4", true},
                          {IDC_WORDPOS_TOLERANCE, "nan", true}, {IDC_WORDPOS_ANGLE, "inf", true},
                          {IDC_WORDPOS_UPPER, "10000", false},  {IDC_WORDPOS_ANGLE, "-720", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.edit));
        CDlgCutSetWordPos dlg;
        OnNextModal<CDlgCutSetWordPos>([&](CDlgCutSetWordPos& d) {
            Type(&d, c.edit, c.typed);
            ClearMessageBoxes();
            Click(&d, IDOK);
            EXPECT_EQ(MessageBoxes().size(), c.refused ? 1u : 0u);
            EXPECT_EQ(d.HasEnded(), !c.refused);
            if (c.refused)
                Click(&d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), c.refused ? IDCANCEL : IDOK);
    }
}

} // namespace
