// DXF drawings read into graph elements: the fixtures of a DXF library measured against what it says
// they hold, exact arcs and curves, units, the y axis, layers, long contours and hostile files.
#include "testutil.h"

#include "figuregeom.h"
#include "importlimits.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using namespace rktest;

// mm: the page height the fixtures are read onto
constexpr double kPageHeight = 300;

std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

std::string Fixture(const char* name) { return std::string(QD_FIXTURES) + "/dxf/" + name; }

struct Read {
    std::vector<int> ids;
    int first = -1;
    CDRect added;
    CString message;
};

Read Import(CEleSet& set, const std::string& path, double pageHeight = kPageHeight) {
    Read r;
    const int before = set.GetEleNumber();
    r.first = set.ProcessDXFFile(path.c_str(), 0, r.added, pageHeight);
    r.message = set.GetImportMessage();
    CDWordArray ids;
    set.GetAllEleID(ids, 0);
    for (INT_PTR i = before; i < ids.GetSize(); i++)
        r.ids.push_back((int)ids[i]);
    return r;
}

Read ImportText(CEleSet& set, const std::string& text, double pageHeight = kPageHeight) {
    TempFile file("in.dxf");
    file.Write(Bytes(text));
    return Import(set, file.path, pageHeight);
}

// Measures of all rings of the elements: figure lengths, the areas of the closed rings, ring counts.
struct Measures {
    double length = 0, area = 0;
    int rings = 0, closed = 0, figures = 0;
    CDRect box;
};

// The ring's area, its curves flattened within 0.0001 mm.
double FineArea(CRingArray& rings, int ring) {
    CDPointArray pts;
    GetLineRingPoints(pts, rings, ring, 0.0001);
    double twice = 0;
    for (INT_PTR i = 0; i < pts.GetSize(); i++) {
        const CDPoint p = pts[i], q = pts[(i + 1) % pts.GetSize()];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2;
}

Measures Measure(CEleSet& set, const std::vector<int>& ids) {
    Measures m;
    bool first = true;
    for (const int id : ids) {
        CRingArray rings;
        set.GetRealGraphRing(rings, id);
        const CDRect r = rings.GetOutRect();
        if (first)
            m.box = r, first = false;
        m.box.left = std::min(m.box.left, r.left), m.box.top = std::min(m.box.top, r.top);
        m.box.right = std::max(m.box.right, r.right), m.box.bottom = std::max(m.box.bottom, r.bottom);
        for (int i = 0; i < rings.GetRingNumbers(); i++) {
            CFigureArray figs(64 * (int)sizeof(tagFIGURE));
            rings.GetRing(figs, i);
            m.rings++;
            m.figures += figs.GetSizes();
            m.length += GetLineLength(figs);
            const CDPoint a = figs.GetAt(0).pt[0], b = figs.GetAt(figs.GetSizes() - 1).pt[3];
            if (a == b) {
                m.closed++;
                m.area += std::fabs(FineArea(rings, i));
            }
        }
    }
    return m;
}

// The table printed by fixtures/dxf/make_dxf_fixtures.py (ezdxf's measures, y up), with the ring counts
// the drawings are made of.
struct FixtureCase {
    const char* file;
    double length, area; // mm, mm2
    double box[4];       // x min, y min, x max, y max (mm, y up)
    int elements;        // layers that draw
    int rings, closed;
};
const FixtureCase kFixtures[] = {
    {"slot_r12.dxf", 514.1592, 8884.0689, {0.0000, -20.0000, 180.0000, 80.0000}, 1, 2, 2},
    {"slot_r2000.dxf", 514.1592, 8884.0689, {0.0000, -20.0000, 180.0000, 80.0000}, 1, 2, 2},
    {"arcs_r12.dxf", 3322.2343, 785398.1977, {70.0000, 70.0000, 1100.0000, 1100.0000}, 1, 3, 1},
    {"mirrored_r12.dxf", 191.9862, 706.8581, {112.4123, 45.0000, 255.0000, 140.0000}, 1, 2, 1},
    {"mirrored_r2000.dxf", 191.9862, 706.8581, {112.4123, 45.0000, 255.0000, 140.0000}, 1, 2, 1},
    {"ellipses_r2000.dxf", 500.1098, 5026.5477, {39.4690, 50.0000, 440.0000, 147.7668}, 1, 3, 1},
    {"splines_r2000.dxf", 838.0997, 0.0000, {0.0000, 0.0000, 350.0000, 332.5660}, 1, 4, 0},
    {"blocks_r12.dxf", 746.5316, 2054.4686, {-5.0000, 45.0000, 245.0000, 235.0000}, 1, 18, 18},
    {"blocks_r2000.dxf", 746.5316, 2054.4686, {-5.0000, 45.0000, 245.0000, 235.0000}, 1, 18, 18},
    {"inches_r2000.dxf", 232.1964, 1797.0273, {25.4000, 25.4000, 139.7000, 50.8000}, 1, 2, 2},
    {"layers_r2000.dxf", 248.4955, 942.4775, {0.0000, 10.0000, 110.0000, 70.0000}, 3, 4, 3},
    {"joined_r12.dxf", 401.3299, 3406.8581, {0.0000, 0.0000, 260.0000, 30.0002}, 1, 3, 2},
};

TEST(EleDxf, FixturesHoldWhatTheDxfLibrarySays) {
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        CEleSet set(DefaultPalette());
        const Read r = Import(set, Fixture(c.file));
        ASSERT_GE(r.first, 0) << (const char*)r.message;
        EXPECT_EQ((int)r.ids.size(), c.elements);
        const Measures m = Measure(set, r.ids);
        EXPECT_EQ(m.rings, c.rings);
        EXPECT_EQ(m.closed, c.closed);
        EXPECT_NEAR(m.length, c.length, 1e-4 * c.length + 1e-3);
        EXPECT_NEAR(m.area, c.area, 1e-4 * c.area + 1e-3);
        // y up in the file, down on the page: y -> page height - y
        EXPECT_NEAR(m.box.left, c.box[0], 2e-3);
        EXPECT_NEAR(m.box.right, c.box[2], 2e-3);
        EXPECT_NEAR(m.box.top, kPageHeight - c.box[3], 2e-3);
        EXPECT_NEAR(m.box.bottom, kPageHeight - c.box[1], 2e-3);
        EXPECT_TRUE(SameRect(r.added, m.box));
    }
}

// Circles, arcs, bulges and ellipses are single ellipse figures, splines cubic Beziers: exact where the
// file's curve is a cubic, within 0.001 mm of it otherwise.
TEST(EleDxf, CurvesStayCurves) {
    {
        CEleSet set(DefaultPalette());
        const Read r = Import(set, Fixture("arcs_r12.dxf"));
        CRingArray rings;
        set.GetRealGraphRing(rings, r.first);
        ASSERT_EQ(rings.GetRingNumbers(), 3);
        const tagFIGURE circle = rings.GetFigure(0, 0);
        EXPECT_EQ(rings.GetRingFigureNumber(0), 1);
        EXPECT_EQ(circle.type, FIG_ELLIPSE);
        CDPoint centre;
        double a, b, angle;
        GetEllipseParas(circle, centre, a, b, angle);
        EXPECT_NEAR(centre.x, 600, 1e-9);
        EXPECT_NEAR(centre.y, kPageHeight - 600, 1e-9);
        EXPECT_NEAR(a, 500, 1e-9);
        EXPECT_NEAR(b, 500, 1e-9);
        EXPECT_EQ(rings.GetFigure(1, 0).type, FIG_EARC);
    }
    {
        CEleSet set(DefaultPalette());
        const Read r = Import(set, Fixture("slot_r2000.dxf"));
        CRingArray rings;
        set.GetRealGraphRing(rings, r.first);
        ASSERT_EQ(rings.GetRingNumbers(), 2);
        EXPECT_EQ(rings.GetRingFigureNumber(0), 4); // two lines, two half circles
        EXPECT_EQ(rings.GetFigure(0, 1).type, FIG_EARC);
    }
    CEleSet set(DefaultPalette());
    const Read r = Import(set, Fixture("splines_r2000.dxf"));
    CRingArray rings;
    set.GetRealGraphRing(rings, r.first);
    ASSERT_EQ(rings.GetRingNumbers(), 4);
    // Six control points of degree 3: three Beziers; five of degree 2: three.
    EXPECT_EQ(rings.GetRingFigureNumber(0), 3);
    EXPECT_EQ(rings.GetRingFigureNumber(1), 3);
    for (int i = 0; i < rings.GetRingNumbers(); i++)
        for (int k = 0; k < rings.GetRingFigureNumber(i); k++)
            EXPECT_EQ(rings.GetFigure(i, k).type, FIG_BEZIER);
    // The rational quarter circle (radius 50 about (300, 0)) within the tolerance everywhere.
    double worst = 0;
    for (int k = 0; k < rings.GetRingFigureNumber(2); k++) {
        const tagFIGURE f = rings.GetFigure(2, k);
        CDPoint p[4];
        GetBezierParas(f, p);
        for (int j = 0; j <= 32; j++) {
            const double s = j / 32.0, q = 1 - s;
            const CDPoint at = p[0] * (q * q * q) + p[1] * (3 * q * q * s) + p[2] * (3 * q * s * s) + p[3] * (s * s * s);
            worst = std::max(worst, std::fabs(std::hypot(at.x - 300, at.y - kPageHeight) - 50));
        }
    }
    EXPECT_LT(worst, 0.001);
}

// A drawing written y up about a page height comes back where it was on a page of that height.
TEST(EleDxf, AYUpFileLandsWhereItWasWritten) {
    const double h = 297;
    std::ostringstream dxf;
    dxf << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
    for (const CDPoint p : {CDPoint(5, 7), CDPoint(15, 7), CDPoint(15, 27), CDPoint(5, 27)})
        dxf << "10\n" << p.x << "\n20\n" << h - p.y << "\n";
    dxf << "0\nCIRCLE\n8\n0\n10\n40\n20\n" << h - 30 << "\n40\n4\n0\nENDSEC\n0\nEOF\n";
    CEleSet set(DefaultPalette());
    const Read r = ImportText(set, dxf.str(), h);
    ASSERT_GE(r.first, 0);
    EXPECT_TRUE(SameRect(r.added, CDRect(5, 7, 44, 34)));
    CRingArray rings;
    set.GetRealGraphRing(rings, r.first);
    EXPECT_EQ(rings.GetRingNumbers(), 2);
    EXPECT_NEAR(Measure(set, r.ids).area, 200 + 16 * 3.14159265358979, 0.005);
}

TEST(EleDxf, HeaderUnitsBecomeMillimetres) {
    const struct {
        const char* header;
        double mm; // of one drawing unit
    } cases[] = {
        {"", 1},
        {"9\n$INSUNITS\n70\n1\n", 25.4},
        {"9\n$INSUNITS\n70\n5\n", 10},
        {"9\n$INSUNITS\n70\n6\n", 1000},
        {"9\n$MEASUREMENT\n70\n0\n", 25.4},
        {"9\n$INSUNITS\n70\n0\n9\n$MEASUREMENT\n70\n0\n", 25.4},
        {"9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n0\n", 1},
        {"9\n$INSUNITS\n70\n99\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        CEleSet set(DefaultPalette());
        const Read r = ImportText(set, std::string("0\nSECTION\n2\nHEADER\n") + c.header +
                                           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                           "0\nLINE\n8\n0\n10\n1\n20\n0\n11\n3\n21\n0\n0\nENDSEC\n0\nEOF\n");
        ASSERT_GE(r.first, 0);
        EXPECT_NEAR(r.added.left, c.mm, 1e-9);
        EXPECT_NEAR(r.added.right, 3 * c.mm, 1e-9);
    }
}

// The page map (x, y) -> (x, H - y) comes after the unit scale and is worked out on the decimals of the two:
// a point of 0.58 inch up lands at 297 - 14.732 = 282.268 mm (297 + 0.58 x -25.4 in binary is a hair off it),
// and every y of hundredths of an inch or thousandths of a millimetre up lands on its decimal.
TEST(EleDxf, PointsLandOnTheDecimalsTheirUnitsName) {
    const struct {
        const char* header;
        long tenThousandths; // of a millimetre, of one step of the file's units
        const char* format;
    } cases[] = {{"9\n$INSUNITS\n70\n1\n", 2540, "%ld.%02ld"}, {"", 10, "%ld.%03ld"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const long per = c.tenThousandths == 10 ? 1000 : 100, steps = c.tenThousandths == 10 ? 297000 : 1169;
        const long every = c.tenThousandths == 10 ? 37 : 1;
        std::string text = std::string("0\nSECTION\n2\nHEADER\n") + c.header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (long k = 1; k <= steps; k += every) {
            char y[32];
            std::snprintf(y, sizeof y, c.format, k / per, k % per);
            text += std::string("0\nLINE\n8\n0\n10\n0\n20\n") + y + "\n11\n1\n21\n" + y + "\n";
        }
        text += "0\nENDSEC\n0\nEOF\n";
        CEleSet set(DefaultPalette());
        const Read r = ImportText(set, text, 297);
        ASSERT_GE(r.first, 0);
        int wrong = 0;
        size_t lines = 0;
        for (const int id : r.ids) {
            CRingArray rings;
            set.GetRealGraphRing(rings, id);
            for (int ring = 0; ring < rings.GetRingNumbers(); ring++, lines++) {
                const CDPoint p = rings.GetFigure(ring, 0).pt[0];
                // 297 mm less the y: ten-thousandths 2970000 - k x the unit's
                const long k = std::lround((297 - p.y) * 10000 / (double)c.tenThousandths);
                const long long t = 2970000 - (long long)k * c.tenThousandths;
                char want[40];
                std::snprintf(want, sizeof want, "%lld.%04lld", t / 10000, t % 10000);
                if (p.y != std::strtod(want, nullptr) && ++wrong < 4)
                    ADD_FAILURE() << p.y << " where " << want;
            }
        }
        EXPECT_EQ(lines, (size_t)((steps - 1) / every + 1));
        EXPECT_EQ(wrong, 0);
    }
}

// Closed contours longer than a ring holds go on in further rings, nothing dropped.
TEST(EleDxf, LongContoursAreSplitIntoRings) {
    const int n = 70000;
    for (const bool lw : {true, false}) {
        SCOPED_TRACE(lw ? "LWPOLYLINE" : "POLYLINE");
        std::ostringstream dxf;
        dxf.precision(12);
        dxf << "0\nSECTION\n2\nENTITIES\n0\n" << (lw ? "LWPOLYLINE\n8\n0\n90\n" : "POLYLINE\n8\n0\n66\n1\n")
            << (lw ? std::to_string(n) + "\n" : "") << "70\n1\n";
        for (int i = 0; i < n; i++) {
            const double t = 2 * 3.14159265358979 * i / n;
            dxf << (lw ? "" : "0\nVERTEX\n8\n0\n") << "10\n" << 100 + 80 * std::cos(t) << "\n20\n"
                << 100 + 80 * std::sin(t) << "\n";
        }
        dxf << (lw ? "" : "0\nSEQEND\n") << "0\nENDSEC\n0\nEOF\n";
        CEleSet set(DefaultPalette());
        const Read r = ImportText(set, dxf.str());
        ASSERT_GE(r.first, 0) << (const char*)r.message;
        CRingArray rings;
        set.GetRealGraphRing(rings, r.first);
        ASSERT_EQ(rings.GetRingNumbers(), 2);
        EXPECT_EQ(rings.GetRingFigureNumber(0), RING_MAX_FIGURES);
        EXPECT_EQ(rings.GetRingFigureNumber(0) + rings.GetRingFigureNumber(1), n);
        const CDPoint end = rings.GetFigure(0, RING_MAX_FIGURES - 1).pt[3];
        EXPECT_TRUE(end == rings.GetFigure(1, 0).pt[0]); // the second ring goes on where the first stopped
        const CDPoint last = rings.GetFigure(1, rings.GetRingFigureNumber(1) - 1).pt[3];
        EXPECT_TRUE(last == rings.GetFigure(0, 0).pt[0]);
    }
}

// Files that are damaged or made to hurt: refused with a message, or read as far as they hold, quickly.
TEST(EleDxf, HostileFilesAreRefusedOrReadSafely) {
    const std::string head = "0\nSECTION\n2\nENTITIES\n", tail = "0\nENDSEC\n0\nEOF\n";
    std::string arcs, wideArcs;
    for (int i = 0; i < 2000; i++) {
        arcs += "0\nARC\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n40\n1\n50\n999999\n51\n-999999\n";
        wideArcs += "0\nARC\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n40\n1\n50\n1e7\n51\n0\n";
    }
    std::string nested = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 0; i < 40; i++)
        nested += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n10\n0\n20\n0\n0\nINSERT\n2\nB" + std::to_string(i + 1) +
                  "\n10\n1\n20\n0\n0\nENDBLK\n";
    nested += "0\nBLOCK\n2\nB40\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n0\nENDSEC\n";
    const std::string loop = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nINSERT\n2\nB\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
                             "0\nENDBLK\n0\nBLOCK\n2\nB\n0\nINSERT\n2\nA\n0\nENDBLK\n0\nENDSEC\n";
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n";
    const struct {
        const char* name;
        std::string text;
        const char* refusal; // part of the message, or null when it reads
        int rings;
    } cases[] = {
        {"huge coordinate", head + "0\nLINE\n10\n1e300\n20\n0\n11\n1\n21\n1\n" + tail, "coordinate", 0},
        {"overflowing coordinate", head + "0\nLINE\n10\n1e999\n20\n0\n11\n1\n21\n1\n" + tail, "finite number", 0},
        {"not a number", head + "0\nCIRCLE\n10\nnan\n20\n0\n40\n5\n" + tail, "finite number", 0},
        {"not a number at all", head + "0\nARC\n10\n0\n20\n0\n40\n1\n50\nx\n51\n90\n" + tail, "finite number", 0},
        {"beyond the limit after scaling", "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n" + head +
                                               "0\nCIRCLE\n10\n999\n20\n0\n40\n5\n" + tail,
         "coordinate", 0},
        {"arcs of many turns", head + arcs + tail, nullptr, 2000},
        {"arc beyond the turn limit", head + wideArcs + tail, "10000 turns", 0},
        {"block loop", loop + head + "0\nINSERT\n2\nA\n10\n0\n20\n0\n" + tail, "loop", 0},
        {"deep blocks", nested + head + "0\nINSERT\n2\nB0\n10\n0\n20\n0\n" + tail, "nested", 0},
        {"huge array", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nE\n0\nENDBLK\n0\nENDSEC\n" + head +
                           "0\nINSERT\n2\nE\n70\n30000\n71\n30000\n44\n1\n45\n1\n" + tail,
         "figures", 0},
        {"forged counts", head + "0\nLWPOLYLINE\n90\n2000000000\n10\n0\n20\n0\n10\n5\n20\n0\n10\n5\n20\n5\n" +
                              "0\nSPLINE\n71\n3\n72\n2147483647\n73\n1000000000\n74\n-5\n10\n20\n20\n20\n10\n21\n20\n21\n" + tail,
         nullptr, 2},
        {"long value", head + "0\nLINE\n8\n" + std::string(100000, 'L') + "\n10\n0\n20\n0\n11\n1\n21\n1\n" + tail,
         nullptr, 1},
        {"no end", head + line, nullptr, 1},
        {"out of step", head + line + "LINE\n0\n" + line + tail, nullptr, 1},
        {"no DXF at all", "%PDF-1.4 binary \x01\x02", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEleSet set(DefaultPalette());
        const auto start = std::chrono::steady_clock::now();
        const Read r = ImportText(set, c.text);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 30); // generous: the machine may be busy; the faults took minutes or forever
        if (c.refusal) {
            EXPECT_EQ(r.first, -1);
            EXPECT_EQ(set.GetEleNumber(), 0);
            EXPECT_NE(std::string((const char*)r.message).find(c.refusal), std::string::npos)
                << (const char*)r.message;
        } else {
            EXPECT_TRUE(r.message.IsEmpty()) << (const char*)r.message;
            EXPECT_EQ(Measure(set, r.ids).rings, c.rings);
        }
    }
}

// Entities of kinds the import does not read are counted by kind in the message, those of the model
// space and of blocks; paper space is no part of the drawing and is not counted.
TEST(EleDxf, EntitiesNotReadAreCountedByKind) {
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n";
    const std::string text = "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\nA\n";
    const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n" + text +
                               "0\nENDBLK\n0\nBLOCK\n2\n*Paper_Space\n10\n0\n20\n0\n" + text +
                               "0\nVIEWPORT\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n";
    const std::string entities = "0\nSECTION\n2\nENTITIES\n" + line + text + "0\nMTEXT\n8\n0\n10\n0\n20\n0\n1\nB\n" +
                                 "0\nHATCH\n8\n0\n10\n0\n20\n0\n" + "0\nTEXT\n67\n1\n10\n0\n20\n0\n1\nP\n" +
                                 "0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    CEleSet set(DefaultPalette());
    const Read r = ImportText(set, blocks + entities);
    ASSERT_GE(r.first, 0);
    EXPECT_STREQ((const char*)r.message, "it left out 4 entities that the import does not read: 2 TEXT, 1 MTEXT, 1 HATCH");

    const Read none = ImportText(set, "0\nSECTION\n2\nENTITIES\n" + text + "0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(none.first, -1);
    EXPECT_STREQ((const char*)none.message, "it holds no outline, only 1 entity that the import does not read: 1 TEXT");

    const Read plain = ImportText(set, "0\nSECTION\n2\nENTITIES\n" + line + "0\nENDSEC\n0\nEOF\n");
    ASSERT_GE(plain.first, 0);
    EXPECT_TRUE(plain.message.IsEmpty()) << (const char*)plain.message;
}

TEST(EleDxf, PageGrowthStopsAtTheLargestPage) {
    const struct {
        double current, extent, grown;
    } cases[] = {{297, 400, 400}, {297, 100, 297}, {297, 2e6, IMPORT_PAGE_LIMIT},
                 {2e6, 3e6, 2e6}, {297, std::nan(""), 297}, {297, HUGE_VAL, IMPORT_PAGE_LIMIT}};
    for (const auto& c : cases)
        EXPECT_EQ(GrowImportPage(c.current, c.extent), c.grown) << c.current << " " << c.extent;
}

// A grown page side is stored in the least float that reads back at least the size: the float nearest
// 1234.5678 reads 1234.5677, so the one above; sizes a float holds are those floats.
TEST(EleDxf, AGrownPageSideIsStoredInAFloatThatHoldsIt) {
    const struct {
        double size, held;
    } cases[] = {{1234.5678, 1234.5679},
                 {10000.0375, 10000.038},
                 {99999.9999, 100000},
                 {2047.9999, 2047.9999},
                 {420, 420},
                 {0.1, 0.1},
                 {IMPORT_PAGE_LIMIT, IMPORT_PAGE_LIMIT}};
    for (const auto& c : cases) {
        const float f = FloatHoldingAtLeast(c.size);
        EXPECT_EQ(DecimalValue(f), c.held) << c.size;
        EXPECT_LT(DecimalValue(std::nextafter(f, 0.0f)), c.size) << c.size;
    }
    EXPECT_TRUE(std::isnan(FloatHoldingAtLeast(std::nan(""))));
    EXPECT_EQ(FloatHoldingAtLeast(1e300), FLT_MAX);
}

// An output lays a drawing on its own far edge where that edge lies past the stored side by no more than
// the float's rounding (the float nearest the edge is the side, as an earlier import stored it), and on the
// stored side otherwise: a drawing within the page, one further off it, and edges that are not numbers.
TEST(EleDxf, AnOutputLaysADrawingAFloatsRoundingPastItsPageOnItsOwnEdge) {
    const struct {
        float stored;
        double reach, side;
    } cases[] = {{(float)1234.5678, 1234.5678, 1234.5678},
                 {(float)1234.5678, 1234.56778, 1234.56778},
                 {(float)1234.5678, 1234.5677, 1234.5677},
                 {(float)1234.5678, 1000, 1234.5677},
                 {(float)1234.5678, 1234.5679, 1234.5677},
                 {(float)1234.5678, 1234.6, 1234.5677},
                 {(float)10000.0375, 10000.0375, 10000.0375},
                 {(float)10000.0375, 10000.038, 10000.037},
                 {(float)3000.0001, 3000.0001, 3000.0001},
                 {(float)3000.0001, 3000.0003, 3000},
                 {420, 420, 420},
                 {420, 420.00001, 420.00001},
                 {420, 420.0001, 420},
                 {(float)1234.5678, std::nan(""), 1234.5677},
                 {(float)1234.5678, HUGE_VAL, 1234.5677}};
    for (const auto& c : cases)
        EXPECT_EQ(PageSideReached(c.stored, c.reach), c.side) << c.stored << " " << c.reach;
}

} // namespace
