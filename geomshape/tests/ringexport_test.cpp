// EPS, HPGL and DXF bodies of a square and a circle, pens, handles, and figures that cannot be written.
#include "decimalplace.h"
#include "ringarray.h"
#include "ringexport.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines the writer appended (CR LF required on each).
std::vector<std::string> Written(const std::function<int(CFile&)>& write, int* result = nullptr) {
    const std::string path = archive_io::ScratchPath();
    int r = 0;
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        r = write(file);
    }
    const std::vector<BYTE> bytes = archive_io::ReadAll(path);
    std::remove(path.c_str());
    if (result)
        *result = r;
    std::vector<std::string> lines;
    std::string text(bytes.begin(), bytes.end()), line;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

void AddSquare(CRingArray& set) {
    set.Add(CDRect(0, 0, 10, 10), nullptr);
}

// A counter-clockwise circle of radius 10 about the origin, from (10, 0).
void AddCircle(CRingArray& set, int flag = 1) {
    CFigureArray a;
    tagFIGURE f;
    f.type = FIG_ELLIPSE;
    f.pt[0] = CDPoint(10, 0), f.pt[1] = CDPoint(0, 0), f.pt[2] = CDPoint(0, 0), f.pt[3] = CDPoint(10, 0);
    f.flag = flag;
    a.Add(f);
    set.AddNewRing(a);
}

std::vector<double> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    double d;
    while (in >> d)
        v.push_back(d);
    return v;
}

TEST(RingExport, SquareBodies) {
    CRingArray set;
    AddSquare(set);
    int result = 0;
    EXPECT_EQ(Written([&](CFile& f) { return set.WriteEps(f); }, &result),
              (std::vector<std::string>{"s", "u", "0.00000 0.00000 moveto", "28.34646 0.00000 lineto",
                                        "28.34646 28.34646 lineto", "0.00000 28.34646 lineto",
                                        "0.00000 0.00000 lineto", "s", "s"}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Written([&](CFile& f) { return set.WritePlt(f); }, &result),
              (std::vector<std::string>{"SP1;", "PU0,0;", "PD400,0;", "PD400,400;", "PD0,400;", "PD0,0;"}));
    EXPECT_EQ(result, 1);

    int handle = DXF_FIRST_HANDLE;
    const std::vector<std::string> dxf = Written([&](CFile& f) { return set.WriteDXF(f, handle); }, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(handle, 63 + 2 + 5);
    const std::vector<std::string> head = {"0", "POLYLINE", "5", "3fd", "8", "0",  "66",
                                           "1", "10",       "0", "20",  "0", "30", "0"};
    ASSERT_EQ(dxf.size(), head.size() + 5 * 12 + 6);
    EXPECT_EQ(std::vector<std::string>(dxf.begin(), dxf.begin() + 14), head);
    // The second vertex, at (10, 0).
    EXPECT_EQ(std::vector<std::string>(dxf.begin() + 26, dxf.begin() + 38),
              (std::vector<std::string>{"0", "VERTEX", "5", "41d", "8", "0", "10", "10.000000", "20",
                                        "0.000000", "30", "0.000000"}));
    EXPECT_EQ(std::vector<std::string>(dxf.end() - 6, dxf.end()),
              (std::vector<std::string>{"0", "SEQEND", "5", "45d", "8", "0"}));
}

// The circle is written as Beziers (EPS) or a chain of points (HPGL, DXF) on the circle, in its direction.
TEST(RingExport, CircleIsWrittenAsCurves) {
    const double k = EPS_POINTS_PER_MM;
    for (int flag : {1, 0}) {
        CRingArray set;
        AddCircle(set, flag);
        const double turn = flag ? 1 : -1;
        int result = 0;
        const std::vector<std::string> eps = Written([&](CFile& f) { return set.WriteEps(f); }, &result);
        EXPECT_EQ(result, 1);
        ASSERT_GE(eps.size(), 6u);
        EXPECT_EQ(eps[2], "28.34646 0.00000 moveto");
        for (size_t i = 3; i + 2 < eps.size(); i++) {
            ASSERT_NE(eps[i].find(" curveto"), std::string::npos) << eps[i];
            const std::vector<double> v = Numbers(eps[i]);
            ASSERT_EQ(v.size(), 6u);
            EXPECT_NEAR(std::hypot(v[4], v[5]), 10 * k, 1e-3) << eps[i];
        }
        const std::vector<double> first = Numbers(eps[3]);
        EXPECT_GT(first[1] * turn, 0) << "direction, flag " << flag;
        const std::vector<double> last = Numbers(eps[eps.size() - 3]);
        EXPECT_NEAR(last[4], 10 * k, 1e-4);
        EXPECT_NEAR(last[5], 0, 1e-4);

        const std::vector<std::string> plt = Written([&](CFile& f) { return set.WritePlt(f); }, &result);
        EXPECT_EQ(result, 1);
        ASSERT_GT(plt.size(), 20u);
        EXPECT_EQ(plt[0], "SP1;");
        EXPECT_EQ(plt[1], "PU400,0;");
        EXPECT_EQ(plt.back(), "PD400,0;");
        for (size_t i = 2; i < plt.size(); i++) {
            long x = 0, y = 0;
            ASSERT_EQ(std::sscanf(plt[i].c_str(), "PD%ld,%ld;", &x, &y), 2) << plt[i];
            EXPECT_NEAR(std::hypot((double)x, (double)y), 400, 2.5) << plt[i];
        }

        int handle = 255;
        const std::vector<std::string> dxf =
            Written([&](CFile& f) { return set.WriteDXF(f, handle); }, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(dxf[3], "ffd");
        const size_t vertices = (dxf.size() - 14 - 6) / 12;
        EXPECT_EQ(handle, 255 + 2 + (int)vertices);
        for (size_t v = 0; v < vertices; v++) {
            const double x = std::stod(dxf[14 + 12 * v + 7]), y = std::stod(dxf[14 + 12 * v + 9]);
            EXPECT_NEAR(std::hypot(x, y), 10, 0.0011) << v;
        }
    }
}

TEST(RingExport, EmptySetsPensAndTruncation) {
    CRingArray empty;
    int handle = 63;
    EXPECT_EQ(Written([&](CFile& f) { return empty.WriteEps(f); }), (std::vector<std::string>{"s", "s"}));
    EXPECT_TRUE(Written([&](CFile& f) { return empty.WritePlt(f); }).empty());
    EXPECT_TRUE(Written([&](CFile& f) { return empty.WriteDXF(f, handle); }).empty());
    EXPECT_EQ(handle, 63);

    CRingArray set;
    CDPointArray pts;
    pts.Add(CDPoint(1.99, -1.99));
    pts.Add(CDPoint(-1.99, 1.99));
    for (int i = 0; i < 3; i++)
        set.AddNewRing(pts);
    set.m_RingAttr.SetSize(3);
    set.m_RingAttr[0] = 2, set.m_RingAttr[1] = 2, set.m_RingAttr[2] = 0;
    EXPECT_EQ(Written([&](CFile& f) { return set.WritePlt(f); }),
              (std::vector<std::string>{"SP3;", "PU79,-79;", "PD-79,79;", "PU79,-79;", "PD-79,79;", "SP1;",
                                        "PU79,-79;", "PD-79,79;"}));
}

// A figure that cannot be written is left out and the writer answers 0; the rest is still written.
TEST(RingExport, FiguresLeftOutAreReported) {
    struct Case {
        const char* name;
        int type;
        double x;
    };
    const Case cases[] = {
        {"unknown type", 9, 5},
        {"not finite", FIG_LINE, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        CRingArray set;
        CFigureArray a;
        tagFIGURE f;
        f.type = FIG_LINE;
        f.pt[0] = CDPoint(0, 0), f.pt[3] = CDPoint(1, 0);
        a.Add(f);
        f.type = (INT16)c.type;
        f.pt[0] = CDPoint(1, 0), f.pt[3] = CDPoint(c.x, 1);
        a.Add(f);
        set.AddNewRing(a);
        int result = -1, handle = 63;
        EXPECT_EQ(Written([&](CFile& file) { return set.WriteEps(file); }, &result).size(), 6u) << c.name;
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(Written([&](CFile& file) { return set.WritePlt(file); }, &result).size(), 3u) << c.name;
        EXPECT_EQ(result, 0) << c.name;
        Written([&](CFile& file) { return set.WriteDXF(file, handle); }, &result);
        EXPECT_EQ(result, 0) << c.name;
    }
}

// A page's point turned y-up about the page height is written in the plotter units its decimals name: the
// point (7.4, 243.8) of an A4 page is (7.4, 53.2) mm up, 2128 units, where 297 - 243.8 in binary is
// 53.19999999999999 and truncated 2127; so is every y on whole plotter units of the page, near the origin
// and far from it (the page as tall as the import's limit).
TEST(RingExport, TurnedOverPointsAreWrittenInTheUnitsTheirDecimalsName) {
    {
        CRingArray set;
        CDPointArray pts;
        pts.Add(CDPoint(7.4, 243.8));
        pts.Add(CDPoint(0.35, 296.975));
        set.AddNewRing(pts);
        PlaceOnDecimals(set, 0, 297, true);
        EXPECT_EQ(Written([&](CFile& f) { return set.WritePlt(f); }),
                  (std::vector<std::string>{"SP1;", "PU296,2128;", "PD14,1;"}));
        int handle = DXF_FIRST_HANDLE;
        const std::vector<std::string> dxf = Written([&](CFile& f) { return set.WriteDXF(f, handle); });
        ASSERT_GE(dxf.size(), 24u);
        EXPECT_EQ(dxf[21], "7.400000");
        EXPECT_EQ(dxf[23], "53.200000");
    }
    {
        // A place another edit left a hair off its decimal is written in the units the DXF's 53.200000 names.
        volatile double height = 297;
        CRingArray set;
        CDPointArray pts;
        pts.Add(CDPoint(7.4, height - 243.8));
        pts.Add(CDPoint(0, 0));
        set.AddNewRing(pts);
        EXPECT_EQ(Written([&](CFile& f) { return set.WritePlt(f); }),
                  (std::vector<std::string>{"SP1;", "PU296,2128;", "PD0,0;"}));
    }
    struct Page {
        double height;
        long from; // the first y, units
    };
    for (const Page page : {Page{297, 0}, Page{1000000, 39988120}}) {
        SCOPED_TRACE(page.height);
        const long top = (long)page.height * 40;
        CRingArray set;
        CDPointArray pts;
        for (long u = page.from; u <= page.from + 11880; u++)
            pts.Add(CDPoint((double)(u % 8400) / 40, (double)(top - u) / 40)); // the page's y of u units up
        set.AddNewRing(pts);
        PlaceOnDecimals(set, 0, page.height, true);
        const std::vector<std::string> plt = Written([&](CFile& f) { return set.WritePlt(f); });
        ASSERT_EQ(plt.size(), 11881u + 1);
        int wrong = 0;
        for (long u = page.from; u <= page.from + 11880; u++) {
            char want[64];
            std::snprintf(want, sizeof want, u == page.from ? "PU%ld,%ld;" : "PD%ld,%ld;", u % 8400, u);
            wrong += plt[(size_t)(u - page.from) + 1] != want;
            if (plt[(size_t)(u - page.from) + 1] != want && wrong < 4)
                ADD_FAILURE() << plt[(size_t)(u - page.from) + 1] << " where " << want;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The EPS body gives each place in points to 5 decimals of its exact value (mm x 72 / 25.4, a half away
// from zero), worked out on the millimetres' decimals: whole and half plotter units over a page, both signs.
TEST(RingExport, EpsPointsAreTheExactValuesOfTheirMillimetres) {
    CRingArray set;
    CDPointArray pts;
    std::vector<long> halves; // half plotter units, 80 a millimetre
    for (long h = -24001; h <= 24001; h += 7)
        halves.push_back(h);
    for (long h : halves)
        pts.Add(CDPoint((double)h / 80, (double)-h / 80));
    set.AddNewRing(pts);
    const std::vector<std::string> eps = Written([&](CFile& f) { return set.WriteEps(f); });
    ASSERT_EQ(eps.size(), halves.size() + 4);
    // Points x 10^5 = halves x 72 x 10^5 / (25.4 x 80) = halves x 900000 / 254, a half away from zero.
    const auto exact = [](long h) {
        const long long n = (long long)std::labs(h) * 900000, q = (2 * n + 254) / (2 * 254);
        char text[64];
        std::snprintf(text, sizeof text, "%s%lld.%05lld", h < 0 && q != 0 ? "-" : "", q / 100000, q % 100000);
        return std::string(text);
    };
    for (size_t i = 0; i < halves.size(); i++)
        EXPECT_EQ(eps[i + 2], exact(halves[i]) + " " + exact(-halves[i]) + (i == 0 ? " moveto" : " lineto"));
    // Millimetres whose points end on a half of the 5th decimal: 0.000714375 mm is 0.002025 points.
    CRingArray ties;
    CDPointArray at;
    at.Add(CDPoint(0.000714375, -0.001063625));
    at.Add(CDPoint(0.002651125, 0));
    ties.AddNewRing(at);
    EXPECT_EQ(Written([&](CFile& f) { return ties.WriteEps(f); }),
              (std::vector<std::string>{"s", "u", "0.00203 -0.00302 moveto", "0.00752 0.00000 lineto", "s", "s"}));
}

// Turning over places a line's ends, a Bezier's points and a mark on their decimals; an arc keeps its shape
// and direction and its ends meet the lines beside it exactly.
TEST(RingExport, TurningOverPlacesEveryKindOfFigure) {
    CFigureArray a;
    a.Add(LineFigure(CDPoint(0.1, 0.7), CDPoint(10.1, 0.7)));
    tagFIGURE arc;
    arc.type = FIG_EARC;
    arc.pt[0] = CDPoint(10.1, 0.7), arc.pt[1] = CDPoint(10.1, 5.7), arc.pt[2] = CDPoint(10.1, 5.7);
    arc.pt[3] = CDPoint(10.1, 10.7);
    arc.flag = 1;
    a.Add(arc);
    a.Add(LineFigure(CDPoint(10.1, 10.7), CDPoint(0.1, 0.7)));
    tagFIGURE mark;
    mark.type = FIG_POINT;
    mark.pt[0] = mark.pt[1] = mark.pt[2] = mark.pt[3] = CDPoint(3.3, 243.8);
    CRingArray set;
    set.AddNewRing(a);
    CFigureArray b;
    b.Add(mark);
    set.AddNewRing(b);
    PlaceOnDecimals(set, 0.2, 297, true);
    const tagFIGURE first = set.GetFigure(0, 0), turned = set.GetFigure(0, 1), last = set.GetFigure(0, 2);
    EXPECT_EQ(CDPoint(first.pt[0]).x, 0.3);
    EXPECT_EQ(CDPoint(first.pt[0]).y, 296.3);
    EXPECT_EQ(CDPoint(first.pt[3]).x, 10.3);
    EXPECT_EQ(CDPoint(turned.pt[0]).x, CDPoint(first.pt[3]).x);
    EXPECT_EQ(CDPoint(turned.pt[0]).y, CDPoint(first.pt[3]).y);
    EXPECT_EQ(CDPoint(turned.pt[3]).y, 286.3);
    EXPECT_EQ(CDPoint(turned.pt[3]).y, CDPoint(last.pt[0]).y);
    EXPECT_EQ(turned.flag, 0); // turned over, it runs the other way round
    EXPECT_NEAR(CDPoint(turned.pt[1]).y, 291.3, 1e-9);
    const CDPoint placed = set.GetFigure(1, 0).pt[3];
    EXPECT_EQ(placed.x, 3.5);
    EXPECT_EQ(placed.y, 53.2);
}

} // namespace

