// Router jobs whose depths, passes, lifts and edges were typed into float fields: every HPGL number is the
// decimal the G-code of the same job writes times the plotter units, a half away from zero, for every
// router kind, job height and unit count; the fold dialog's stored fold length and the light-guide-plate
// pages' dot sizes and spacings read as their decimals.
#include "dlgpararecord.h"
#include "foldout.h"
#include "lgppages.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "outdlgids.h"
#include "pagetestkit.h"
#include "pathmanager.h"
#include "routertestkit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

using namespace pathtest;

namespace {

// The coordinate words of a G-code text of nine places (after X, Y and Z) in billionths of a millimetre:
// the decimal the text writes, read from its digits.
std::vector<long long> GcodeBillionths(const std::string& text) {
    std::vector<long long> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 'X' && text[i] != 'Y' && text[i] != 'Z')
            continue;
        size_t at = i + 1;
        const bool negative = at < text.size() && text[at] == '-';
        at += negative;
        long long whole = 0, fraction = 0;
        int places = 0;
        for (; at < text.size() && std::isdigit((unsigned char)text[at]); ++at)
            whole = whole * 10 + (text[at] - '0');
        if (at < text.size() && text[at] == '.')
            for (++at; at < text.size() && std::isdigit((unsigned char)text[at]); ++at, ++places)
                fraction = fraction * 10 + (text[at] - '0');
        EXPECT_EQ(places, 9) << text.substr(i, 24);
        const long long value = whole * 1000000000 + fraction;
        out.push_back(negative ? -value : value);
        i = at - 1;
    }
    return out;
}

// The numbers of the PU and PD words of an HPGL text.
std::vector<long long> HpglNumbers(const std::string& text) {
    std::vector<long long> out;
    for (size_t at = 0; (at = text.find('P', at)) != std::string::npos;) {
        at += 2;
        const size_t end = text.find(';', at);
        const std::string word = text.substr(at, end - at);
        for (const char* s = word.c_str(); *s;) {
            char* next = nullptr;
            out.push_back(std::strtoll(s, &next, 10));
            s = *next == ',' ? next + 1 : next;
        }
        at = end;
    }
    return out;
}

// billionths of a mm x units an inch / 25.4, a half away from zero, in whole numbers.
long long UnitsOf(long long billionths, int unitsPerInch) {
    const long long n = billionths * unitsPerInch * 10, den = 254000000000;
    const long long whole = (2 * std::llabs(n) + den) / (2 * den);
    return n < 0 ? -whole : whole;
}

std::string FixedNine(double mm) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9f", mm);
    return text;
}

// One job of the four router kinds, each an element of its own, their edges on halves of 1016 units an
// inch (0.0125 mm) once the job's y is flipped, their depth, depth per pass and the job's lift typed.
struct RouterJob {
    CPathManager manager;
    CArray<tagTOOLPARA, tagTOOLPARA&> tools;
    CWordArray eleIds;

    RouterJob(float depth, float pass, double height) {
        // y of the drawing at which an edge flips onto height - y = 10.0125
        const double top = height - 10.0125 - 12;
        const tagTOOLPARA flat = FlatTool(3.175), cone = ConeTool(30, 0.2, 6);
        tools.Add(const_cast<tagTOOLPARA&>(flat));
        tools.Add(const_cast<tagTOOLPARA&>(cone));

        auto* inside = new Keyed<CMachineCutPath>(1, 0);
        inside->GetToolPara() = flat;
        inside->m_nSide = MACHINE_SIDE_INSIDE; // edges 1.5875 in from the square's, on halves too
        inside->m_fStep = 0.1f;
        Tool(*inside, depth, pass);
        Add(inside, 1, 10.0125, top, 12);

        auto* contour = new Keyed<CMachineCutPath>(2, 0);
        contour->GetToolPara() = flat;
        contour->m_nSide = 2; // on the contour
        contour->m_fStep = 0.1f;
        Tool(*contour, depth, pass);
        Add(contour, 2, 30.0375, top - 0.025, 7.5);

        auto* drill = new Keyed<CMachineDrillLinePath>(3, 0);
        drill->GetToolPara() = flat;
        drill->m_nMode = 0;
        drill->m_fSpacing = 2.5f;
        drill->m_fHoleDiameter = 6.35f; // circles out to 3.175 - 1.5875
        drill->DepthPara() = 0.7f;
        Tool(*drill, depth, pass);
        Add(drill, 3, 50.0125, top, 5);

        auto* sweep = new Keyed<CMachineSweepPath>(4, 0);
        sweep->GetToolPara() = flat;
        sweep->m_fLineSpace = 1.27f;
        Tool(*sweep, depth, pass);
        Add(sweep, 4, 60.0125, top, 10);

        auto* carve = new Keyed<CMachine25CutPath>(5, 0);
        carve->GetToolPara() = cone;
        carve->m_nFrame = 1;
        carve->m_fStep = 0.5f;
        Tool(*carve, depth, pass);
        Add(carve, 5, 80.0125, top, 15);
    }

    template <class Path> void Tool(Keyed<Path>& path, float depth, float pass) {
        path.Depth() = depth;
        path.Layered() = pass > 0;
        path.LayerDepth() = pass;
    }

    void Add(CBasePath* path, int ele, double x, double y, double side) {
        CRingArray rings;
        AddSquare(rings, x, y, side);
        path->Calc(ele, rings);
        manager.AddNewPath(path);
        eleIds.Add((WORD)ele);
    }

    std::string Run(tagTEXTFILECFGTYPE cfg, float safe, const CDRect& job) {
        manager.SetStandardTextPara(cfg, 1);
        ScratchFile file("held.out");
        {
            CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
            CString layers, a, b;
            CDRect rect = job;
            EXPECT_GT(manager.OutputUSBMachine(f, eleIds, layers, 100.0f, safe, a, b, rect, 1, 0, tools), 0);
        }
        const auto bytes = file.Bytes();
        return std::string(bytes.begin(), bytes.end());
    }
};

} // namespace

// Depths, passes and lifts on halves of a plotter unit at six unit counts (a float's binary value lies a
// hair off such a half), at three job heights and with the depth's sign flipped or not: the HPGL and the
// G-code of one job agree on every number, and the depth, each pass and the lift are written as typed.
TEST(RouterHeldFloats, EveryHpglNumberIsTheGcodesDecimalTimesTheUnits) {
    const struct Case {
        int units; // an inch
        float depth, pass, safe;
    } cases[] = {
        {40, 0.9525f, 0.3175f, 2.8575f},   // 1.5, 0.5 and 4.5 units
        {1000, 2.1209f, 0.6985f, 2.1209f}, // 83.5, 27.5
        {1016, 0.1625f, 0.0625f, 2.0125f}, // 6.5, 2.5, 80.5
        {254, 2.05f, 0.65f, 5.05f},        // 20.5, 6.5, 50.5
        {100, 1.397f, 0, 3.429f},          // 5.5 in one pass, 13.5
        {2540, 1.005f, 0.125f, 2.345f},    // 100.5, 12.5, 234.5
    };
    for (const Case& c : cases)
        for (const double height : {50.0, 73.4125, 120.0375}) {
            RouterJob job(c.depth, c.pass, height);
            const CDRect rect(0, 0, 100, height);
            for (int flip : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << c.units << " units, depth " << c.depth << ", lift " << c.safe
                                                  << ", height " << height << ", flipped " << flip);
                tagTEXTFILECFGTYPE gcode = TextSettings(TEXTFILE_GCODE, 9), hpgl = TextSettings(TEXTFILE_HPGL_3D);
                hpgl.nHPGLUnits = c.units;
                gcode.nZReverse = hpgl.nZReverse = flip;
                const std::string text = job.Run(gcode, c.safe, rect), plot = job.Run(hpgl, c.safe, rect);
                const std::vector<long long> decimals = GcodeBillionths(text), units = HpglNumbers(plot);
                ASSERT_EQ(units.size(), decimals.size());
                ASSERT_GT(units.size(), 300u);
                int off = 0;
                for (size_t i = 0; i < units.size() && off < 5; ++i) {
                    if (units[i] == UnitsOf(decimals[i], c.units))
                        continue;
                    ADD_FAILURE() << "number " << i << ": " << units[i] << " where " << UnitsOf(decimals[i], c.units)
                                  << " (" << decimals[i] << " billionths)";
                    ++off;
                }
                // The depth, the first pass and the lift as typed, in G-code and in plotter units.
                const double sign = flip ? -1 : 1;
                const long long depth = std::llround(DecimalValue(c.depth) * 1e9),
                                lift = -std::llround(DecimalValue(c.safe) * 1e9);
                for (long long mm : {depth, lift}) {
                    const long long z = (long long)sign * mm;
                    EXPECT_NE(text.find("Z" + FixedNine((double)z / 1e9)), std::string::npos) << z;
                    EXPECT_NE(plot.find("," + std::to_string(UnitsOf(z, c.units)) + ";"), std::string::npos) << z;
                }
                if (c.pass > 0) {
                    EXPECT_NE(text.find("Z" + FixedNine(sign * DecimalValue(c.pass))), std::string::npos);
                }
            }
        }
}

// The cases that were a unit toward zero: a lift of 2.1209 at 1000 units an inch, a depth of 0.9525 at 40
// (0.635 mm shallower in every line) and of 0.1625 at 1016, each in a cut job of one square.
TEST(RouterHeldFloats, ReportedDepthsAndLifts) {
    const struct Case {
        int units;
        float depth, safe;
        const char* depthWord; // ",<z>;" of every cutting line
        const char* liftWord;
    } cases[] = {
        {1000, 1.0f, 2.1209f, ",39;", ",-84;"},
        {40, 0.9525f, 2.0f, ",2;", ",-3;"},
        {1016, 0.1625f, 2.0f, ",7;", ",-80;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        CPathManager manager;
        auto* cut = new Keyed<CMachineCutPath>(1, 0);
        cut->GetToolPara() = FlatTool(2);
        cut->m_nSide = 2;
        cut->m_fStep = 0.1f;
        cut->Depth() = c.depth;
        CRingArray rings;
        AddSquare(rings, 10, 10, 10);
        cut->Calc(1, rings);
        manager.AddNewPath(cut);
        CArray<tagTOOLPARA, tagTOOLPARA&> tools;
        tools.Add(cut->GetToolPara());
        CWordArray ids;
        ids.Add(1);
        tagTEXTFILECFGTYPE cfg = TextSettings(TEXTFILE_HPGL_3D);
        cfg.nHPGLUnits = c.units;
        manager.SetStandardTextPara(cfg, 1);
        ScratchFile file("reported.plt");
        {
            CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
            CString layers, a, b;
            CDRect job(0, 0, 100, 50);
            EXPECT_GT(manager.OutputUSBMachine(f, ids, layers, 100.0f, c.safe, a, b, job, 1, 0, tools), 0);
        }
        const auto bytes = file.Bytes();
        const std::string plot(bytes.begin(), bytes.end());
        int cuts = 0, lifts = 0;
        for (size_t at = 0, end; (end = plot.find("\r\n", at)) != std::string::npos; at = end + 2) {
            const std::string line = plot.substr(at, end - at);
            const std::string word = line.substr(line.rfind(','));
            const bool cutting = line.rfind("PD", 0) == 0;
            EXPECT_EQ(word, cutting ? c.depthWord : c.liftWord) << line;
            ++(cutting ? cuts : lifts);
        }
        EXPECT_GE(cuts, 5);
        EXPECT_EQ(lifts, 2);
    }
}

using RouterHeldFloatsPages = PageFolderTest;

// The fold output's fold length is stored as a float in the dialog's record and held as a double: read
// back it is the decimal it was typed as (0.3, not 0.30000001192...), and stored again the record's bytes
// are the same.
TEST_F(RouterHeldFloatsPages, FoldLengthReadAsItsDecimal) {
    const struct {
        float typed;
        double held;
    } cases[] = {{0.3f, 0.3}, {1.27f, 1.27}, {0.0254f, 0.0254}, {2.1209f, 2.1209}};
    for (const auto& c : cases) {
        const float typed = c.typed;
        tagFOLDOUTRECORD record{};
        record.fSpeed = 50;
        record.fFold1 = typed;
        record.fFold2 = 0.5f;
        ASSERT_TRUE(sharedui::WriteDlgParaRecord(IDD_DLGFOLDOUT, &record, sizeof record));
        CDlgFoldOut dlg;
        ASSERT_TRUE(dlg.LoadDlgPara());
        EXPECT_EQ(dlg.m_dFold1, c.held) << typed;
        dlg.SaveDlgPara();
        tagFOLDOUTRECORD again{};
        ASSERT_TRUE(sharedui::ReadDlgParaRecord(IDD_DLGFOLDOUT, &again, sizeof again));
        EXPECT_EQ(std::memcmp(&again, &record, sizeof record), 0) << typed;
    }
}

// The light-guide-plate pages hand their typed dot sizes and spacings on as the decimals typed: the dots
// a spacing lays along an edge are counted on them.
TEST_F(RouterHeldFloatsPages, LightGuideLengthsAreTheirDecimals) {
    const float typed[4] = {0.3f, 2.1f, 0.29f, 59.2f};
    const double held[4] = {0.3, 2.1, 0.29, 59.2};
    CPageLightBaseGraph graph;
    CPageLightArrange arrange;
    std::copy(typed, typed + 4, graph.m_fLen);
    std::copy(typed, typed + 4, arrange.m_fLen);
    tahLGPSET set;
    graph.GetLastData(set);
    arrange.GetLastData(set);
    EXPECT_EQ(set.dWidth, held[0]);
    EXPECT_EQ(set.dHeight, held[1]);
    EXPECT_EQ(set.dMaxWidth, held[2]);
    EXPECT_EQ(set.dMaxHeight, held[3]);
    EXPECT_EQ(set.dMinSpaceA, held[0]);
    EXPECT_EQ(set.dSpaceA, held[1]);
    EXPECT_EQ(set.dMinSpaceB, held[2]);
    EXPECT_EQ(set.dSpaceB, held[3]);
}
