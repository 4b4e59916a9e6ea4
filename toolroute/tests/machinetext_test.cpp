// Machine-tool text output of one polyline, compared with golden files: depth passes with and without
// retract, G-code in inches, HPGL in plotter units, the z sign flip, and dialects that write nothing.
#include "decimalword.h"
#include "pathtestkit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace pathtest;

namespace {

std::vector<unsigned char> Golden(const char* name) {
    std::ifstream in(std::string(QD_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

tagTEXTFILECFGTYPE Settings(int type, int decimals = 3, int inch = 0, int units = 1016, int flip = 0) {
    tagTEXTFILECFGTYPE cfg{};
    cfg.nType = type;
    cfg.nDecimals = decimals;
    cfg.nInch = inch;
    cfg.nHPGLUnits = units;
    cfg.nZReverse = flip;
    return cfg;
}

struct Job {
    tagTEXTFILECFGTYPE cfg;
    float total, step;
    int layered;
    double safe;
    std::vector<C3DDPoint> points;
    int retract;
};

// Writes the job into a file; returns the file's bytes and the position left behind.
std::vector<unsigned char> Write(TestMachinePath& path, const Job& job, C3DDPoint& pos) {
    path.SetStandardTextPara(const_cast<tagTEXTFILECFGTYPE&>(job.cfg), 1);
    path.Total() = job.total;
    path.Step() = job.step;
    path.Layered() = job.layered;
    path.SetSafeHeight(job.safe);
    CArray<C3DDPoint, C3DDPoint&> points;
    for (C3DDPoint p : job.points)
        points.Add(p);
    ScratchFile file("text.out");
    {
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        path.MachineOutputText(f, pos, points, job.retract);
    }
    return file.Bytes();
}

const std::vector<C3DDPoint> kTriangle = {C3DDPoint(0, 0, 5), C3DDPoint(10, 0, 0.5), C3DDPoint(10, 10, 5)};

} // namespace

TEST(MachineOutputText, GoldenFiles) {
    struct Case {
        const char* golden;
        Job job;
    } cases[] = {
        // Passes at 1, 2 and 3; the point at 0.5 stays at 0.5: 1 + 9 + 4 + 1 lines.
        {"layered_retract.nc", {Settings(TEXTFILE_GCODE), 3, 1, 1, 2, kTriangle, 1}},
        // 1 + 9 + 1 lines.
        {"layered_noretract.nc", {Settings(TEXTFILE_GCODE), 3, 1, 1, 2, kTriangle, 0}},
        {"inch_two_places.nc",
         {Settings(TEXTFILE_GCODE, 2, 1), 10, 0, 0, 2.54, {C3DDPoint(25.4, 50.8, 2.54)}, 0}},
        // 1016 units per inch: 10 mm is 400.
        {"hpgl_3d.plt", {Settings(TEXTFILE_HPGL_3D), 1, 0, 0, 2.54, {C3DDPoint(10, 20, 1)}, 0}},
        {"hpgl_2d.plt", {Settings(TEXTFILE_HPGL_2D), 1, 0, 0, 2.54, {C3DDPoint(10, 20, 1)}, 0}},
        {"z_flipped.nc", {Settings(TEXTFILE_GCODE, 3, 0, 1016, 1), 1, 0, 0, 2, {C3DDPoint(1, 2, 3)}, 0}},
    };
    for (const Case& c : cases) {
        TestMachinePath path;
        C3DDPoint pos;
        const auto written = Write(path, c.job, pos);
        const auto golden = Golden(c.golden);
        ASSERT_FALSE(golden.empty()) << c.golden;
        EXPECT_EQ(std::string(written.begin(), written.end()), std::string(golden.begin(), golden.end()))
            << c.golden;
        const C3DDPoint& last = c.job.points.back();
        EXPECT_EQ(pos, C3DDPoint(last.x, last.y, -c.job.safe)) << c.golden;
    }
}

// Count of lines and the deepest cut of each pass count (a pass's lines are its points' cutting moves).
TEST(MachineOutputText, PassDepths) {
    struct Case {
        const char* what;
        float total, step;
        int layered;
        std::vector<const char*> cutDepths; // Z of the first point's cutting move in each pass
    } cases[] = {
        {"step above total: one pass at the total", 2, 5, 1, {"Z2.000"}},
        {"not layered: one pass at the total", 2, 0.5f, 0, {"Z2.000"}},
        // A depth per pass of 0 or less never reached the total before; now one pass at the total.
        {"step zero", 2, 0, 1, {"Z2.000"}},
        {"step negative", 2, -1, 1, {"Z2.000"}},
        {"last pass held at the total", 2.5f, 1, 1, {"Z1.000", "Z2.000", "Z2.500"}},
    };
    for (const Case& c : cases) {
        TestMachinePath path;
        C3DDPoint pos;
        const auto bytes = Write(
            path, {Settings(TEXTFILE_GCODE), c.total, c.step, c.layered, 1, {C3DDPoint(0, 0, 9)}, 0}, pos);
        std::string text(bytes.begin(), bytes.end());
        std::vector<std::string> cuts;
        for (size_t at = text.find("G01"); at != std::string::npos; at = text.find("G01", at + 1))
            cuts.push_back(text.substr(text.find('Z', at), text.find('\r', at) - text.find('Z', at)));
        ASSERT_EQ(cuts.size(), c.cutDepths.size()) << c.what << "\n" << text;
        for (size_t i = 0; i < cuts.size(); i++)
            EXPECT_EQ(cuts[i], c.cutDepths[i]) << c.what;
    }
    TestMachinePath flat;
    C3DDPoint pos;
    Write(flat, {Settings(TEXTFILE_GCODE), 2, 0.5f, 0, 1, {C3DDPoint(0, 0, 9)}, 0}, pos);
    // Cut in one pass without the layered flag; the depth per pass the user typed stays (a job leaves the
    // drawing's fields as they were).
    EXPECT_EQ(flat.Step(), 0.5f);
}

TEST(MachineOutputText, NothingWritten) {
    // An unknown dialect writes nothing but still ends at the lifted last point.
    TestMachinePath path;
    C3DDPoint pos(7, 7, 7);
    EXPECT_TRUE(Write(path, {Settings(3), 3, 1, 1, 2, kTriangle, 1}, pos).empty());
    EXPECT_EQ(pos, C3DDPoint(10, 10, -2));
    // No points: nothing written and the position kept.
    pos = C3DDPoint(7, 7, 7);
    EXPECT_TRUE(Write(path, {Settings(TEXTFILE_GCODE), 3, 1, 1, 2, {}, 1}, pos).empty());
    EXPECT_EQ(pos, C3DDPoint(7, 7, 7));
}

// Lines the golden files do not reach: a negative decimal count (a damaged settings file) is taken as
// none instead of writing lines without coordinates, and lines longer than the writer's line buffer
// come out whole.
TEST(MachineOutputText, LineWidths) {
    char huge[512];
    std::snprintf(huge, sizeof huge, "G00X%.40fY%.40fZ%.40f\r\n", 1e200, 2.0, -1.0);
    const std::string longLine = huge;
    ASSERT_GT(longLine.size(), 256u);
    struct Case {
        const char* what;
        int decimals;
        C3DDPoint point;
        std::string first; // the rapid move to the first point
    } cases[] = {
        {"negative places", -2, C3DDPoint(1.4, 2.6, 0), "G00X1Y3Z-1\r\n"},
        {"no places", 0, C3DDPoint(1.4, 2.6, 0), "G00X1Y3Z-1\r\n"},
        {"line longer than the buffer", 40, C3DDPoint(1e200, 2, 0), longLine},
    };
    for (const Case& c : cases) {
        TestMachinePath path;
        C3DDPoint pos;
        const auto bytes = Write(path, {Settings(TEXTFILE_GCODE, c.decimals), 1, 0, 0, 1, {c.point}, 0}, pos);
        const std::string text(bytes.begin(), bytes.end());
        ASSERT_GE(text.size(), c.first.size()) << c.what;
        EXPECT_EQ(text.substr(0, c.first.size()), c.first) << c.what;
        // A rapid move, the cut and the rapid move up.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << c.what << "\n" << text;
    }
}

namespace {
struct LinePath : TestMachinePath {
    using CMachineBasePath::FormatTextLine;
};
} // namespace

// A place that is no number or infinite (the job writers refuse such a path before they write: this is the
// text's own guard) is never formatted: the polyline's lines stop at it, in G-code and HPGL alike, and the
// fault names the axis.
TEST(MachineOutputText, APlaceOfNoNumberIsNeverWritten) {
    const double bad[] = {std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (int type : {TEXTFILE_GCODE, TEXTFILE_HPGL_3D, TEXTFILE_HPGL_2D}) {
        for (int axis = 0; axis < 3; axis++) {
            for (double v : bad) {
                if (axis == 2 && v > 0)
                    continue; // a z below the pass depth is cut at the pass depth: not written
                TestMachinePath path;
                std::vector<C3DDPoint> points = kTriangle;
                (axis == 0 ? points[1].x : axis == 1 ? points[1].y : points[1].z) = v;
                C3DDPoint pos;
                const std::vector<unsigned char> bytes =
                    Write(path, {Settings(type), 3, 1, 1, 2, points, 1}, pos);
                const std::string text(bytes.begin(), bytes.end());
                const std::string what = std::to_string(type) + " " + "xyz"[axis] + " " + std::to_string(v);
                EXPECT_EQ(text.find("nan"), std::string::npos) << what << "\n" << text;
                EXPECT_EQ(text.find("inf"), std::string::npos) << what << "\n" << text;
                // The rapid move and the first point only.
                EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << what << "\n" << text;
                const std::string want = std::string("its place's ") + "xyz"[axis] + " is " +
                                         (std::isnan(v) ? "no number" : "infinite") +
                                         ", which no line can state";
                EXPECT_EQ(std::string(path.OutputFault()), want) << what;
                LinePath one;
                tagTEXTFILECFGTYPE cfg = Settings(type);
                one.SetStandardTextPara(cfg, 1);
                EXPECT_TRUE(one.FormatTextLine(points[1], 1, 12.5).IsEmpty()) << what;
            }
        }
    }
}

// Every line comes out as printf's %.*f and %d would write it, also for halves that round to even, signed
// zeros, tiny and huge values, and many places.
TEST(MachineOutputText, NumbersAsPrintfWritesThem) {
    const double values[] = {0.0005, 0.0015, 2.5, 3.5, -0.0, -0.0004, 1e-300, 123456.7895, 1e15, -98765.4321,
                             0.1 + 0.2, 4503599627370497.0};
    for (int decimals : {0, 1, 3, 6, 17}) {
        for (double v : values) {
            LinePath path;
            tagTEXTFILECFGTYPE cfg = Settings(TEXTFILE_GCODE, decimals);
            path.SetStandardTextPara(cfg, 1);
            const C3DDPoint p(v, -v, v / 3);
            char want[512];
            std::snprintf(want, sizeof want, "G01X%.*fY%.*fZ%.*fF%.*f\r\n", decimals, p.x, decimals, p.y, decimals,
                          p.z, decimals, 12.5 * 60);
            EXPECT_EQ(std::string((const char*)path.FormatTextLine(p, 1, 12.5)), want) << v << " " << decimals;
            std::snprintf(want, sizeof want, "G00X%.*fY%.*fZ%.*f\r\n", decimals, p.x, decimals, p.y, decimals, p.z);
            EXPECT_EQ(std::string((const char*)path.FormatTextLine(p, 0, 0)), want) << v << " " << decimals;
        }
    }
    for (double v : {0.0, -0.0, 12.7, -12.7, 1e6, 0.01249}) {
        LinePath path;
        tagTEXTFILECFGTYPE cfg = Settings(TEXTFILE_HPGL_3D);
        path.SetStandardTextPara(cfg, 1);
        const C3DDPoint p(v, 2 * v, -v);
        // 40 units a millimetre, a half away from zero (none of these values lies on a half).
        auto units = [](double mm) { return (int)std::lround(40 * mm); };
        char want[128];
        std::snprintf(want, sizeof want, "PD%d,%d,%d;\r\n", units(p.x), units(p.y), units(p.z));
        EXPECT_EQ(std::string((const char*)path.FormatTextLine(p, 1, 0)), want) << v;
    }
}

// Plotter units are the typed decimal times the units per inch / 25.4, a half away from zero on both sides
// of zero: a depth of -12.7 mm at 1016 units an inch is -508 as 12.7 is 508 (not -507, 0.025 mm short),
// a lift of -2.54 mm is -102, -0.0125 mm half a unit out is -1. Positive values are written as before; a
// decimal exactly on a half (2.1209 mm at 1000 units: 83.5) rounds up however its binary value lies.
TEST(MachineOutputText, HpglUnitsAreTheTypedDecimalRoundedAHalfAwayFromZero) {
    const struct Case {
        double mm;
        int units; // per inch
        int written;
    } cases[] = {
        {-12.7, 1016, -508}, {12.7, 1016, 508},     {-2.54, 1016, -102},  {2.54, 1016, 102},
        {-0.0125, 1016, -1}, {0.0125, 1016, 1},     {-0.0124, 1016, 0},   {0.0124, 1016, 0},
        {-1.99, 1016, -80},  {1.99, 1016, 80},      {-10, 1016, -400},    {10, 1016, 400},
        {-0.0, 1016, 0},     {-2.1209, 1000, -84},  {2.1209, 1000, 84},   {-9.2075, 40, -15},
        {9.2075, 40, 15},    {-1234.5678, 1016, -49383}, {1234.5678, 1016, 49383}, {-0.3175, 1016, -13},
    };
    for (const Case& c : cases)
        for (int type : {TEXTFILE_HPGL_3D, TEXTFILE_HPGL_2D})
            for (int flip : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << c.mm << " mm at " << c.units << " units an inch, type " << type
                                                  << ", z flipped " << flip);
                LinePath path;
                tagTEXTFILECFGTYPE cfg = Settings(type, 3, 0, c.units, flip);
                path.SetStandardTextPara(cfg, 1);
                // The value as x, as y and as a depth (negated by the flip first).
                const C3DDPoint p(c.mm, c.mm, flip ? -c.mm : c.mm);
                char want[128];
                if (type == TEXTFILE_HPGL_3D)
                    std::snprintf(want, sizeof want, "PU%d,%d,%d;\r\n", c.written, c.written, c.written);
                else
                    std::snprintf(want, sizeof want, "PU%d,%d;\r\n", c.written, c.written);
                EXPECT_EQ(std::string((const char*)path.FormatTextLine(p, 0, 0)), want);
            }
}

// The feed of a cut is its float field's decimal: 33.3 mm/s is 1998 mm/min to every place, where its binary
// value (33.29999923706055) gave F1997.999954 at six places, 0.1 F6.00000009 and 4.233 in inches F9.999212.
TEST(MachineOutputText, TheFeedIsTheDecimalOfItsField) {
    const struct {
        float feed;
        int decimals, inch;
        const char* word;
    } cases[] = {{33.3f, 6, 0, "F1998.000000"}, {0.1f, 8, 0, "F6.00000000"}, {4.233f, 6, 1, "F9.999213"}};
    for (const auto& c : cases) {
        TestMachinePath path;
        path.Feed() = c.feed;
        C3DDPoint pos;
        const std::vector<unsigned char> bytes =
            Write(path, {Settings(TEXTFILE_GCODE, c.decimals, c.inch), 1, 1, 0, 2, kTriangle, 0}, pos);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find(c.word), std::string::npos) << c.feed << "\n" << text;
    }
}

// Runs that earlier versions stored hold the depth field's float widened into a double (0.1143f is
// 0.114299997687), or a rounding error below it where a carve clamped its depth to it: such a z is cut at
// the field's decimal depth, in every pass, as today's runs (which hold the decimal) are. A z the float
// can tell from the depth keeps its own value.
TEST(MachineOutputText, StoredRunsAtTheDepthFieldsFloatCutAtItsDecimal) {
    const double below = BinaryWidened(0.1143f); // 0.11429999768733978, a half unit at 1000 less 2.3e-9
    const struct Case {
        float total, step;
        int layered, units, flip;
        double z;
        const char* cut; // the last cutting line's z
    } cases[] = {
        {0.1143f, 0, 0, 1000, 0, below, ",5;"},                          // the float widened
        {0.1143f, 0, 0, 1000, 1, below, ",-5;"},                         // and flipped
        {0.1143f, 0, 0, 1000, 0, below - 0.5e-9, ",5;"},                 // a clamp's rounding error below it
        {0.1143f, 0, 0, 1000, 0, 0.1143, ",5;"},                         // today's decimal
        {0.1143f, 0, 0, 1000, 0, below - 1e-8, ",4;"},                   // shallower: its own value
        {0.1143f, 0.0381f, 1, 1000, 0, below, ",5;"},                    // the last of three passes
        {0.2625f, 0, 0, 1016, 0, BinaryWidened(0.2625f), ",11;"},        // 10 before, where 11
        {4.7625f, 0, 0, 40, 1, BinaryWidened(4.7625f), ",-8;"},          // -7 before, where -8
        {0.045f, 0, 0, 2540, 0, BinaryWidened(0.045f), ",5;"},           // a float above its decimal
        {-0.1143f, 0, 0, 1000, 0, BinaryWidened(-0.1143f), ",-5;"},      // a negative depth alike
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.total << " at " << c.units << " z " << c.z);
        TestMachinePath path;
        C3DDPoint pos;
        const std::vector<C3DDPoint> run = {C3DDPoint(0, 0, c.z), C3DDPoint(10, 0, c.z)};
        const std::vector<unsigned char> bytes = Write(
            path, {Settings(TEXTFILE_HPGL_3D, 3, 0, c.units, c.flip), c.total, c.step, c.layered, 2, run, 0}, pos);
        const std::string text(bytes.begin(), bytes.end());
        const size_t last = text.rfind("PD");
        ASSERT_NE(last, std::string::npos) << text;
        EXPECT_EQ(text.substr(text.find(',', text.find(',', last) + 1), std::strlen(c.cut)), c.cut) << text;
    }
}
