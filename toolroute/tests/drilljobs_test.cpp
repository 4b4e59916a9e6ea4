// Router jobs of real work: shop drawings (a speaker grille, pegboards, an acoustic full sheet, sign letters
// cut out with pockets swept inside, a bed surfaced with a wide bit) made,
// saved, opened again and written as G-code and HPGL jobs through the job writer, each job read back
// whole; the job bounded by the bytes free where it is written, refused before a byte is written and
// naming its size; a drill's text the same, byte for byte, as each hole's places summed one at a time on
// their decimals gave it; and a decimal sum built term by term the same as one worked out at once.
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pathmanager.h"
#include "routertestkit.h"

#include "decimalword.h"
#include "winport/drives.h"
#include "winport/paths.h"
#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace pathtest;

namespace {

constexpr int kEle = 5;
constexpr double kSafe = 2;

using Drill = Keyed<CMachineDrillRegionPath>;

// A region drill of the shop's fields: holes of the diameter at the spacing, a flat tool, the depth cut in
// the passes given, 2 mm each (one: not layered).
void SetFields(Drill& drill, double hole, double spacing, double tool, double depthPara, int passes) {
    drill.m_fHoleDiameter = (float)hole;
    drill.m_fSpacingX = drill.m_fSpacingY = (float)spacing;
    drill.GetToolPara() = FlatTool(tool);
    drill.DepthPara() = (float)depthPara;
    drill.Depth() = (float)(2.0 * passes);
    drill.Layered() = passes > 1;
    drill.LayerDepth() = 2.0f;
    drill.Speed() = 25;
}

void CalcOnRectangle(CBasePath& path, double w, double h) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(0, 0), CDPoint(w, h), 0);
    path.ResetEleID(kEle);
    path.Calc(kEle, rings);
}

// The drill's text as the writer wrote it before its hole places were summed on decimals read once: each
// place summed anew with DecimalSum and FlippedY, a hole's points gathered into an array of their own.
struct EachPlaceSummed : Drill {
    using Drill::Drill;
    std::string Text(CDRect job, tagTEXTFILECFGTYPE cfg) {
        ScratchFile file("eachplace.out");
        {
            CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
            SetStandardTextPara(cfg, 1);
            SetActiveKeyID(MACHINE_DRILL_KEY);
            SetSafeHeight(kSafe);
            BeginOutput();
            C3DDPoint pos(0, 0, -kSafe);
            C3DPointArray hole;
            for (INT_PTR i = 0; i < m_DrillPoints.GetSize(); i++) {
                const CDPoint& c = m_DrillPoints[i];
                hole.RemoveAll();
                for (INT_PTR k = 0; k < m_Pattern.GetSize(); k++) {
                    const C3DDPoint& p = m_Pattern[k];
                    AddPoint3D(hole, DecimalSum({c.x, p.x}), FlippedY(job, c.y, p.y), p.z);
                }
                OutputPolyline(f, pos, hole, 0);
            }
        }
        const auto bytes = file.Bytes();
        return std::string(bytes.begin(), bytes.end());
    }
    void Place(std::vector<CDPoint> centres) {
        CArray<CDPoint, CDPoint> points;
        for (const CDPoint& c : centres)
            points.Add(c);
        C3DPointArray pattern;
        pattern.Copy(m_Pattern);
        CopyDataFromSrc(points, pattern);
        Keys().RemoveAll();
        for (size_t i = 0; i < centres.size(); i++)
            Keys().Add((WORD)MACHINE_DRILL_KEY);
    }
};

tagTEXTFILECFGTYPE Settings(int type, int decimals, int inch = 0, int zReverse = 0, int units = 1016) {
    tagTEXTFILECFGTYPE cfg = TextSettings(type, decimals);
    cfg.nInch = inch;
    cfg.nZReverse = zReverse;
    cfg.nHPGLUnits = units;
    return cfg;
}

// Holes on halves of the last place written, left of and below the origin, far out, sharing a row or a
// column with the hole before, and in a job rectangle that lies off the origin, written in every dialect:
// the same bytes both ways.
TEST(DrillText, EachHolesPlacesAreTheSumsOfTheirDecimalsAsBefore) {
    struct Tool {
        double tool, hole, depthPara;
        int passes;
    } const tools[] = {{1.1, 3.3, 0.25, 1}, {1.5, 3, 0.5, 3}, {3.175, 6.35, 0.4, 2}, {6, 6, 0, 1}};
    const std::vector<CDPoint> centres = {
        {10, 20},          {10.0005, 20.0005}, {-12.0005, -7.25},    {0.0005, 33.3335}, {-0.0005, -0.0015},
        {1234.5625, 0.05}, {10000.0625, -1e4}, {0.1 + 0.2, 0.7 - 0.4}, {1e-9, 2.5e-7},   {99999.9995, 1.0005},
        {15, 1.0005},      {15, 25.0005},      {-0.0, 25.0005},      {0.0, 25.0005}}; // rows and columns
    const CDRect jobs[] = {CDRect(0, 0, 100, 100), CDRect(-50, -20, 150, 80.0005), CDRect(0, 0, 2440, 1220)};
    const tagTEXTFILECFGTYPE settings[] = {
        Settings(TEXTFILE_GCODE, 3),     Settings(TEXTFILE_GCODE, 0),        Settings(TEXTFILE_GCODE, 4, 1),
        Settings(TEXTFILE_GCODE, 2, 0, 1), Settings(TEXTFILE_HPGL_3D, 3),    Settings(TEXTFILE_HPGL_2D, 3, 0, 0, 40),
        Settings(TEXTFILE_HPGL_3D, 3, 0, 1, 25400)};
    int compared = 0;
    for (const Tool& t : tools) {
        EachPlaceSummed drill(kEle, 0);
        SetFields(drill, t.hole, 5, t.tool, t.depthPara, t.passes);
        CalcOnRectangle(drill, 20, 20);
        drill.Place(centres);
        for (const CDRect& job : jobs)
            for (const tagTEXTFILECFGTYPE& cfg : settings) {
                SCOPED_TRACE("tool " + std::to_string(t.tool) + ", dialect " + std::to_string(cfg.nType) +
                             ", decimals " + std::to_string(cfg.nDecimals) + ", job bottom " +
                             std::to_string(job.bottom));
                const std::string before = drill.Text(job, cfg);
                const std::string now = TextOutput(drill, MACHINE_DRILL_KEY, job, cfg, kSafe);
                ASSERT_FALSE(now.empty());
                EXPECT_EQ(now, before);
                ++compared;
            }
    }
    EXPECT_EQ(compared, 4 * 3 * 7);
}

// The reference: the decimal sum worked out at once, its double read from the decimal's text.
double SumAtOnce(std::initializer_list<tagHELD> terms) {
    double sum = 0;
    for (const tagHELD& t : terms)
        sum += t.dValue;
    decimalword_detail::Wide digits;
    int exponent;
    if (!std::isfinite(sum) || !decimalword_detail::SumOf(terms.begin(), (int)terms.size(), digits, exponent))
        return sum;
    const decimalword_detail::Wide limit = (decimalword_detail::Wide)INT64_MAX;
    if (digits > limit || -digits > limit)
        return sum;
    if (digits == 0)
        return 0.0;
    char text[64];
    char* end = std::to_chars(text, text + 32, (int64_t)digits).ptr;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;
    double out = sum;
    std::from_chars(text, end, out);
    return out;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Terms of every kind a place is made of (typed decimals, floats, binary sums, halves of the last place,
// whole numbers, far and tiny values, no number), summed two and four at a time: the same bits whether the
// sum is worked out at once or built term by term with terms read once.
TEST(DrillText, ADecimalSumBuiltTermByTermIsTheSumWorkedOutAtOnce) {
    std::mt19937_64 random(20261218);
    auto term = [&]() -> tagHELD {
        const int kind = int(random() % 10);
        const double sign = random() % 2 ? -1.0 : 1.0;
        const int64_t n = int64_t(random() % 100000000);
        switch (kind) {
        case 0:
            return sign * (double)n / 10000.0; // a typed decimal of 4 places
        case 1:
            return (float)(sign * (double)n / 1000.0); // a float field
        case 2:
            return sign * ((double)(n % 1000) + 0.0005); // a half of the last place of 3
        case 3:
            return sign * (double)n; // whole
        case 4:
            return sign * std::ldexp((double)n, -int(random() % 60)); // binary
        case 5:
            return sign * (double)n * 1e12; // far
        case 6:
            return sign * (double)n * 1e-22; // tiny
        case 7:
            return sign * std::cos((double)n); // a pattern's circle
        case 8:
            return random() % 50 == 0 ? std::nan("") : 0.0;
        default:
            return sign * (0.1 + 0.2) * (double)(n % 100);
        }
    };
    for (int i = 0; i < 200000; ++i) {
        const tagHELD a = term(), b = term(), c = term(), d = term();
        const double two = SumAtOnce({a, b}), four = SumAtOnce({a, b, c, d});
        CDecimalSum first;
        first.Add(a);
        CDecimalSum x = first;
        x.Add(tagHELDDECIMAL(b));
        CDecimalSum y = first;
        y.Add(b);
        y.Add(c);
        y.Add(tagHELDDECIMAL(d));
        ASSERT_TRUE(SameBits(x.Value(), two) || (std::isnan(two) && std::isnan(x.Value())))
            << a.dValue << " + " << b.dValue << ": " << x.Value() << " against " << two;
        ASSERT_TRUE(SameBits(y.Value(), four) || (std::isnan(four) && std::isnan(y.Value())))
            << a.dValue << " + " << b.dValue << " + " << c.dValue << " + " << d.dValue;
        ASSERT_TRUE(SameBits(DecimalSum({a, b, c, d}), four) || std::isnan(four));
    }
}

// ---- the shop's drawings written as jobs

struct ShopDrawing {
    const char* name;
    double width, height; // the sheet, mm
    double hole, spacing, tool, depthPara;
    int passes;
    double holes, holePoints; // what the job holds: holes, points a hole
};

// The shop's drawings: as the jobs the earlier versions wrote for them.
const ShopDrawing kDrawings[] = {
    {"speaker grille", 300, 300, 3, 5, 1.5, 0.5, 3, 3600, 59},
    {"pegboard 1/4 inch", 2440, 1220, 6.35, 25.4, 3, 0.5, 2, 4608, 96},
    {"pegboard 10 mm", 2440, 1220, 10, 32, 6, 0.5, 3, 2888, 59},
    {"acoustic full sheet", 2440, 1220, 8, 16, 3.175, 0.5, 1, 11552, 128},
};

struct WrittenJob {
    long result = -1;
    std::string text, told;
    bool savedBack = false; // the drawing opened and saved again is the drawing saved, byte for byte
};

// The drawing made, saved and opened again, its job written by the job writer into the file named (a
// Windows path), and read back.
WrittenJob WriteShopJob(const ShopDrawing& d, tagTEXTFILECFGTYPE cfg, const std::string& windowsFile,
                        const std::string& nativeFile, std::vector<unsigned char>* saved = nullptr,
                        std::function<bool(double)> watch = nullptr) {
    CPathManager drawing;
    {
        auto drill = std::make_unique<Drill>(kEle, 0);
        SetFields(*drill, d.hole, d.spacing, d.tool, d.depthPara, d.passes);
        CalcOnRectangle(*drill, d.width, d.height);
        drawing.AddNewPath(drill.release());
    }
    const std::vector<unsigned char> bytes = Stored([&](CArchive& ar) { drawing.WriteEle(ar, kEle); });
    if (saved)
        *saved = bytes;
    CPathManager opened;
    Loaded(bytes, [&](CArchive& ar) { opened.ReadEle(ar, kEle, 219); });
    const bool savedBack = Stored([&](CArchive& ar) { opened.WriteEle(ar, kEle); }) == bytes;
    opened.SetStandardTextPara(cfg, 1);
    opened.SetJobWatch(watch);
    CWordArray eleIds;
    eleIds.Add(kEle);
    CArray<tagTOOLPARA, tagTOOLPARA&> tools;
    tagTOOLPARA tool = FlatTool(d.tool);
    tools.Add(tool);
    CString layers, a, b;
    CDRect job(0, 0, d.width, d.height);
    winport::user::ClearMessageBoxes();
    WrittenJob out;
    out.savedBack = savedBack;
    {
        CFile file;
        EXPECT_TRUE(file.Open(windowsFile.c_str(), CFile::modeCreate | CFile::modeReadWrite));
        out.result = opened.OutputUSBMachine(file, eleIds, layers, 100.0f, (float)kSafe, a, b, job, 1, 0, tools);
        file.Close();
    }
    for (const auto& box : winport::user::MessageBoxes())
        out.told += box.text + "\n";
    if (FILE* f = std::fopen(nativeFile.c_str(), "rb")) {
        char buf[1 << 16];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            out.text.append(buf, n);
        std::fclose(f);
    }
    std::remove(nativeFile.c_str());
    return out;
}

// The lines of a job read back whole: each ends in CR LF; the rapid moves and the cuts counted.
struct ReadBack {
    size_t lines = 0, rapids = 0, cuts = 0;
    bool allEnded = true;
    std::string first, last;
};

ReadBack Read(const std::string& text, const char* rapid, const char* cut) {
    ReadBack r;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            r.allEnded = false;
            break;
        }
        const std::string line = text.substr(at, end - at);
        if (r.lines == 0)
            r.first = line;
        r.last = line;
        ++r.lines;
        r.rapids += line.compare(0, std::strlen(rapid), rapid) == 0;
        r.cuts += line.compare(0, std::strlen(cut), cut) == 0;
        at = end + 2;
    }
    return r;
}

// Runs body in a child process with a time limit; the text it gives back, or "ended badly".
std::string InChild(unsigned seconds, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        alarm(seconds);
        const std::string out = body();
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
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? read : "ended badly: " + read;
}

class ShopJobs : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = (std::filesystem::temp_directory_path() / ("drilljobs_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(m_folder);
        winport::SetFakeDrive('J', m_folder.c_str(), DRIVE_FIXED, 0x2440, "SHOP");
    }
    void TearDown() override {
        winport::RemoveFakeDrive('J');
        std::filesystem::remove_all(m_folder);
    }
    std::string m_folder;
};

// Each drawing in G-code (mm and inch) and HPGL (with and without z): written whole, its holes, cuts and
// lifts counted back, every line ended, the last a lift at the safe height; the drawing saved back byte for
// byte. The acoustic full sheet is written in G-code in mm alone (its 1.5 million points take their time
// under the sanitizers).
TEST_F(ShopJobs, EachDrawingIsWrittenWholeOnEveryOutputKind) {
    for (const ShopDrawing& d : kDrawings) {
        const bool full = d.holes > 10000;
        const tagTEXTFILECFGTYPE kinds[] = {Settings(TEXTFILE_GCODE, 3), Settings(TEXTFILE_GCODE, 4, 1),
                                            Settings(TEXTFILE_HPGL_3D, 3), Settings(TEXTFILE_HPGL_2D, 3)};
        for (const tagTEXTFILECFGTYPE& cfg : kinds) {
            if (full && &cfg != &kinds[0])
                continue;
            SCOPED_TRACE(std::string(d.name) + ", dialect " + std::to_string(cfg.nType) + ", inch " +
                         std::to_string(cfg.nInch));
            std::vector<unsigned char> saved;
            const WrittenJob job =
                WriteShopJob(d, cfg, "J:\\job.nc", m_folder + "/job.nc", &saved);
            EXPECT_GT(job.result, 0) << job.told;
            EXPECT_EQ(job.told, "");
            EXPECT_TRUE(job.savedBack);
            const bool gcode = cfg.nType == TEXTFILE_GCODE;
            const ReadBack r = Read(job.text, gcode ? "G00" : "PU", gcode ? "G01" : "PD");
            EXPECT_TRUE(r.allEnded);
            EXPECT_EQ(r.rapids, size_t(2 * d.holes));
            EXPECT_EQ(r.cuts, size_t(d.holes * d.holePoints * d.passes));
            EXPECT_EQ(r.lines, r.rapids + r.cuts);
            if (gcode) {
                EXPECT_NE(r.first.find("Z-"), std::string::npos) << r.first;
                EXPECT_NE(r.last.find(cfg.nInch ? "Z-0.0787" : "Z-2.000"), std::string::npos) << r.last;
            } else {
                EXPECT_EQ(r.last.back(), ';') << r.last;
            }
        }
    }
}

// A job past the bytes free where it is written is refused before a byte is written, naming its size, the
// room and what makes it that large: the acoustic full sheet on a drive with 10 MB free, and a 1234 mm hole
// over a 1 m region at 7 mm (some 20 000 holes of a quarter of a million points: about 150 GB) on a disk of
// 500 GB with 100 GB free, found within seconds. With the room it needs the full sheet is written.
TEST_F(ShopJobs, AJobPastTheRoomWhereItIsWrittenIsRefusedBeforeAByte) {
    const ShopDrawing& sheet = kDrawings[3];
    const ShopDrawing wide = {"1234 mm over 1 m", 1000, 1000, 1234, 7, 3, 0.5, 1, 0, 0};
    struct Case {
        const ShopDrawing* drawing;
        double room;
        const char* size; // the size the refusal names; null: written
    } const cases[] = {{&sheet, 10e6, "MB ("}, {&wide, 100e9, "GB ("}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing->name);
        winport::SetFakeDriveFreeSpace('J', (ULONGLONG)c.room);
        const std::string out = InChild(60, [&] {
            const WrittenJob job =
                WriteShopJob(*c.drawing, Settings(TEXTFILE_GCODE, 3), "J:\\job.nc", m_folder + "/job.nc");
            return std::to_string(job.result) + "|" + std::to_string(job.text.size()) + "|" + job.told;
        });
        EXPECT_EQ(out.rfind("0|0|The job was not written: it would take ", 0), 0u) << out;
        EXPECT_NE(out.find(c.size), std::string::npos) << out;
        EXPECT_NE(out.find("bytes free where it is written (J:\\)"), std::string::npos) << out;
        EXPECT_NE(out.find("element 5: its hole diameter of"), std::string::npos) << out;
        EXPECT_NE(out.find("makes a job of about"), std::string::npos) << out;
    }
    // What a sheet's job takes is counted with room to spare, not far past it: 50 to 70 MB.
    winport::SetFakeDriveFreeSpace('J', (ULONGLONG)70e6);
    const WrittenJob written = WriteShopJob(sheet, Settings(TEXTFILE_GCODE, 3), "J:\\job.nc", m_folder + "/job.nc");
    EXPECT_GT(written.result, 0) << written.told;
    EXPECT_GT(written.text.size(), 35e6);
}

// A job's watch is told the share written as it goes, rising to about the whole (the job counted at its
// longest lines); a watch that answers false half-way stops the job: nothing of it is kept, nothing told.
TEST_F(ShopJobs, AJobShowsItsProgressAndCanBeStoppedLeavingNothing) {
    const ShopDrawing& grille = kDrawings[0];
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped half-way" : "written whole");
        std::vector<double> shares;
        const WrittenJob job = WriteShopJob(grille, Settings(TEXTFILE_GCODE, 3), "J:\\job.nc", m_folder + "/job.nc",
                                            nullptr, [&](double share) {
                                                shares.push_back(share);
                                                return !(stop && share > 0.5);
                                            });
        ASSERT_FALSE(shares.empty());
        for (size_t i = 1; i < shares.size(); i++)
            ASSERT_LE(shares[i - 1], shares[i]) << i;
        EXPECT_EQ(job.told, "");
        if (stop) {
            EXPECT_EQ(job.result, 0);
            EXPECT_EQ(job.text.size(), 0u);
            EXPECT_LT(shares.back(), 0.6);
            EXPECT_LT(shares.size(), size_t(grille.holes));
        } else {
            EXPECT_GT(job.result, 0);
            EXPECT_EQ(shares.size(), size_t(grille.holes)); // a share after each hole
            EXPECT_GT(shares.back(), 0.7);
            EXPECT_LE(shares.back(), 1.0);
        }
    }
}

// ---- sign letters with pockets, a bed surfaced: cuts and sweeps

// A shop drawing of router paths other than drills: its element's rings, its paths (one tool for all) and
// the sheet the job is laid on.
struct RouterDrawing {
    const char* name;
    double width, height;
    double tool;
    std::function<void(CRingArray&)> rings;
    std::function<std::vector<std::unique_ptr<CBasePath>>()> paths;
    size_t rapids, cuts; // what the job holds, as this version wrote it
};

CDPointArray Outline(std::initializer_list<CDPoint> points, double x0, double y0) {
    CDPointArray out;
    for (const CDPoint& p : points)
        out.Add(CDPoint(x0 + p.x, y0 + p.y));
    return out;
}

// "HOLE" in block letters 150 mm high on a 700 x 250 mm sign: an H and an L and an E of straight strokes
// 30 mm wide, an O of a 120 x 150 mm ring around its 60 x 90 mm counter.
void SignLetters(CRingArray& rings) {
    rings.AddPolygon(Outline({{0, 0}, {30, 0}, {30, 60}, {90, 60}, {90, 0}, {120, 0}, {120, 150}, {90, 150},
                              {90, 90}, {30, 90}, {30, 150}, {0, 150}},
                             40, 50));
    rings.AddRectangle(CDPoint(190, 50), CDPoint(310, 200), 0);
    rings.AddRectangle(CDPoint(220, 80), CDPoint(280, 170), 0);
    rings.AddPolygon(Outline({{0, 0}, {110, 0}, {110, 30}, {30, 30}, {30, 150}, {0, 150}}, 340, 50));
    rings.AddPolygon(Outline({{0, 0}, {110, 0}, {110, 30}, {30, 30}, {30, 60}, {90, 60}, {90, 90}, {30, 90},
                              {30, 120}, {110, 120}, {110, 150}, {0, 150}},
                             500, 50));
}

// The letters cut out along their outside with a 6 mm bit, 12 mm deep in passes of 4 mm, and a pocket
// 3 mm deep swept inside each with the same bit at 4 mm between runs.
std::vector<std::unique_ptr<CBasePath>> SignPaths() {
    std::vector<std::unique_ptr<CBasePath>> paths;
    auto cut = std::make_unique<Keyed<CMachineCutPath>>(kEle, 0);
    cut->GetToolPara() = FlatTool(6);
    cut->m_nSide = MACHINE_SIDE_OUTSIDE;
    cut->m_EntryPara = {LEAD_LINE, 90.0f, 3.0f};
    cut->m_fStep = 0.1f;
    cut->Depth() = 12;
    cut->Layered() = 1;
    cut->LayerDepth() = 4;
    cut->Speed() = 20;
    auto pocket = std::make_unique<Keyed<CMachineSweepPath>>(kEle, 1);
    pocket->GetToolPara() = FlatTool(6);
    pocket->DepthPara() = 0.5f;
    pocket->Depth() = 3;
    pocket->Speed() = 25;
    pocket->m_fLineSpace = 4;
    paths.push_back(std::move(pocket));
    paths.push_back(std::move(cut));
    return paths;
}

// A spoilboard surfaced whole: a sweep over the 2440 x 1220 mm bed with a 25 mm bit, runs 20 mm apart,
// 0.5 mm deep in one pass: 60 runs of the 1195 mm the bit's centre reaches across.
std::vector<std::unique_ptr<CBasePath>> BedPaths() {
    std::vector<std::unique_ptr<CBasePath>> paths;
    auto sweep = std::make_unique<Keyed<CMachineSweepPath>>(kEle, 0);
    sweep->GetToolPara() = FlatTool(25);
    sweep->Depth() = 0.5f;
    sweep->Speed() = 60;
    sweep->m_fLineSpace = 20;
    paths.push_back(std::move(sweep));
    return paths;
}

const RouterDrawing kRouterDrawings[] = {
    {"sign letters with pockets", 700, 250, 6, SignLetters, SignPaths, 44, 1335},
    {"bed surfacing", 2440, 1220, 25,
     [](CRingArray& rings) { rings.AddRectangle(CDPoint(0, 0), CDPoint(2440, 1220), 0); }, BedPaths, 2, 121},
};

// The job of a drawing's element as the job writer writes it into the file named, read from its native path.
std::string WriteJob(CPathManager& drawing, const RouterDrawing& d, tagTEXTFILECFGTYPE cfg,
                     const std::string& windowsFile, const std::string& nativeFile, long& result,
                     std::string& told) {
    drawing.SetStandardTextPara(cfg, 1);
    CWordArray eleIds;
    eleIds.Add(kEle);
    CArray<tagTOOLPARA, tagTOOLPARA&> tools;
    tagTOOLPARA tool = FlatTool(d.tool);
    tools.Add(tool);
    CString layers, a, b;
    CDRect job(0, 0, d.width, d.height);
    winport::user::ClearMessageBoxes();
    {
        CFile file;
        EXPECT_TRUE(file.Open(windowsFile.c_str(), CFile::modeCreate | CFile::modeReadWrite));
        result = drawing.OutputUSBMachine(file, eleIds, layers, 100.0f, (float)kSafe, a, b, job, 1, 0, tools);
        file.Close();
    }
    told.clear();
    for (const auto& box : winport::user::MessageBoxes())
        told += box.text + "\n";
    std::string text;
    if (FILE* f = std::fopen(nativeFile.c_str(), "rb")) {
        char buf[1 << 16];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    std::remove(nativeFile.c_str());
    return text;
}

// Sign letters cut out with pockets swept inside, and a bed surfaced whole, on every output kind: each made,
// its job written, saved, opened again (saved back byte for byte) and its job written again, the same byte
// for byte; the job read back whole: every line ended, rapids and cuts counted, no place of no number, the
// last line a lift at the safe height.
TEST_F(ShopJobs, SignLettersAndABedSurfacingAreWrittenWholeOnEveryOutputKind) {
    for (const RouterDrawing& d : kRouterDrawings) {
        const tagTEXTFILECFGTYPE kinds[] = {Settings(TEXTFILE_GCODE, 3), Settings(TEXTFILE_GCODE, 4, 1),
                                            Settings(TEXTFILE_HPGL_3D, 3), Settings(TEXTFILE_HPGL_2D, 3)};
        for (const tagTEXTFILECFGTYPE& cfg : kinds) {
            SCOPED_TRACE(std::string(d.name) + ", dialect " + std::to_string(cfg.nType) + ", inch " +
                         std::to_string(cfg.nInch));
            CPathManager made;
            CRingArray rings;
            d.rings(rings);
            for (std::unique_ptr<CBasePath>& path : d.paths()) {
                path->ResetEleID(kEle);
                path->Calc(kEle, rings);
                made.AddNewPath(path.release());
            }
            long result = -1;
            std::string told;
            const std::string before = WriteJob(made, d, cfg, "J:\\job.nc", m_folder + "/job.nc", result, told);
            EXPECT_GT(result, 0) << told;
            EXPECT_EQ(told, "");
            const std::vector<unsigned char> bytes = Stored([&](CArchive& ar) { made.WriteEle(ar, kEle); });
            CPathManager opened;
            Loaded(bytes, [&](CArchive& ar) { opened.ReadEle(ar, kEle, 219); });
            EXPECT_EQ(Stored([&](CArchive& ar) { opened.WriteEle(ar, kEle); }), bytes);
            const std::string after = WriteJob(opened, d, cfg, "J:\\job.nc", m_folder + "/job.nc", result, told);
            EXPECT_GT(result, 0) << told;
            EXPECT_TRUE(after == before) << "the job after saving and opening differs: " << after.size()
                                         << " bytes against " << before.size();
            const bool gcode = cfg.nType == TEXTFILE_GCODE;
            const ReadBack r = Read(after, gcode ? "G00" : "PU", gcode ? "G01" : "PD");
            EXPECT_TRUE(r.allEnded);
            EXPECT_EQ(r.rapids, d.rapids);
            EXPECT_EQ(r.cuts, d.cuts);
            EXPECT_EQ(r.lines, r.rapids + r.cuts);
            std::string lower = after;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char ch) { return (char)std::tolower(ch); });
            EXPECT_EQ(lower.find("nan"), std::string::npos);
            EXPECT_EQ(lower.find("inf"), std::string::npos);
            if (gcode)
                EXPECT_EQ(r.last.rfind("G00", 0), 0u) << r.last;
            else
                EXPECT_EQ(r.last.rfind("PU", 0), 0u) << r.last;
        }
    }
}

} // namespace
