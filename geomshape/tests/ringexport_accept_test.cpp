// Acceptance of the export bodies by real programs: the EPS body, framed by a small prolog, rendered by
// Ghostscript's bounding-box device, and the DXF body, framed by an ENTITIES section, read by ezdxf. Each
// test is skipped when its program is not installed.
#include "ringarray.h"
#include "ringexport.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

constexpr const char* kGhostscript = "/usr/bin/gs";
constexpr const char* kPython = "/usr/bin/python3";

bool Installed(const char* program) {
    struct stat st;
    return stat(program, &st) == 0;
}

// A 10 mm square at the origin and a circle of radius 5 mm about (20, 5): together 0 .. 25 by 0 .. 10 mm.
void FillShapes(CRingArray& set) {
    set.Add(CDRect(0, 0, 10, 10), nullptr);
    CFigureArray a;
    tagFIGURE f;
    f.type = FIG_ELLIPSE;
    f.pt[0] = CDPoint(25, 5), f.pt[1] = CDPoint(20, 5), f.pt[2] = CDPoint(20, 5), f.pt[3] = CDPoint(25, 5);
    f.flag = 1;
    a.Add(f);
    set.AddNewRing(a);
}

void WriteText(CFile& file, const std::string& text) {
    file.Write(text.data(), (UINT)text.size());
}

// Runs the command and returns what it printed (stdout and stderr).
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

TEST(RingExportAccept, GhostscriptDrawsTheEpsBody) {
    if (!Installed(kGhostscript))
        GTEST_SKIP() << "Ghostscript is not installed";
    CRingArray set;
    FillShapes(set);
    const std::string path = archive_io::ScratchPath() + ".eps";
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        WriteText(file, "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 80 40\r\n"
                        "/u { newpath } def /s { 0.01 setlinewidth stroke } def\r\n");
        ASSERT_EQ(set.WriteEps(file), 1);
        WriteText(file, "showpage\r\n%%EOF\r\n");
    }
    const std::string out =
        RunCommand(std::string(kGhostscript) + " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + path + "'");
    std::remove(path.c_str());
    double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    const size_t at = out.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4)
        << out;
    EXPECT_NEAR(x0, 0, 0.5) << out;
    EXPECT_NEAR(y0, 0, 0.5) << out;
    EXPECT_NEAR(x1, 25 * EPS_POINTS_PER_MM, 0.5) << out;
    EXPECT_NEAR(y1, 10 * EPS_POINTS_PER_MM, 0.5) << out;
}

TEST(RingExportAccept, EzdxfReadsTheDxfBody) {
    if (!Installed(kPython) || RunCommand(std::string(kPython) + " -c 'import ezdxf'") != "")
        GTEST_SKIP() << "ezdxf is not installed";
    CRingArray set;
    FillShapes(set);
    const std::string path = archive_io::ScratchPath() + ".dxf";
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        WriteText(file, "0\r\nSECTION\r\n2\r\nENTITIES\r\n");
        int handle = DXF_FIRST_HANDLE;
        ASSERT_EQ(set.WriteDXF(file, handle), 1);
        WriteText(file, "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    }
    // Per polyline: its vertex count and the extent of its vertices.
    const std::string script =
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for p in doc.modelspace().query('POLYLINE'):\n"
        "    v = [x.dxf.location for x in p.vertices]\n"
        "    print(len(v), '%.3f %.3f %.3f %.3f' % (min(q[0] for q in v), min(q[1] for q in v),"
        " max(q[0] for q in v), max(q[1] for q in v)))\n";
    const std::string scriptPath = archive_io::ScratchPath() + ".py";
    {
        std::ofstream s(scriptPath);
        s << script;
    }
    const std::string out = RunCommand(std::string(kPython) + " '" + scriptPath + "' '" + path + "'");
    std::remove(path.c_str());
    std::remove(scriptPath.c_str());
    int square = 0, circle = 0;
    double q[4], c[4];
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %lf %lf %lf %lf %d %lf %lf %lf %lf", &square, &q[0], &q[1], &q[2],
                          &q[3], &circle, &c[0], &c[1], &c[2], &c[3]),
              10)
        << out;
    EXPECT_EQ(square, 5);
    const double wantSquare[4] = {0, 0, 10, 10}, wantCircle[4] = {15, 0, 25, 10};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(q[i], wantSquare[i], 0.001) << out;
        EXPECT_NEAR(c[i], wantCircle[i], 0.01) << out;
    }
    EXPECT_GT(circle, 20);
}

} // namespace
