// Drawings exchanged with other programs: EPS and DXF read back what the element set wrote, foreign
// forms of both, hostile files, and the text set's plain text.
#include "testutil.h"

#include "../src/eleeps.h"

#include <random>
#include <utility>

namespace {

using namespace rktest;

std::string Text(const std::vector<BYTE>& b) { return std::string(b.begin(), b.end()); }
std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

// A 10 x 20 rectangle at (5, 7) and a circle of radius 4 about (40, 30), both on page 0; a square on
// page 1 that no export of page 0 may hold.
void FillPage(CEleSet& set) {
    AddSquare(set, 5, 7, 15, 27);
    CRingArray circle;
    circle.AddEllipse(CDPoint(40, 30), 4, 4, 0);
    AddRings(set, circle);
    AddSquare(set, 100, 100, 110, 110, 0, 1);
}

// The writers turn the design's y axis up about the page height and the readers turn it back, so a page
// written and read into a page of the same height comes back where it was.
TEST(EleExchange, WrittenEpsAndDxfReadBackAsOneElementOfTheSameExtent) {
    for (const char* kind : {"eps", "dxf"}) {
        SCOPED_TRACE(kind);
        CEleSet source(DefaultPalette());
        FillPage(source);
        TempFile file(kind[0] == 'e' ? "out.eps" : "out.dxf");
        {
            CFile out(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CDRect page(0, 0, 210, 297);
            if (kind[0] == 'e') {
                EXPECT_EQ(source.WriteEps(out, 0, page), 1);
            } else {
                out.Write("0\r\nSECTION\r\n2\r\nENTITIES\r\n", 25);
                EXPECT_EQ(source.WriteDXF(out, 0, page.Height()), 1);
                out.Write("0\r\nENDSEC\r\n0\r\nEOF\r\n", 19);
            }
        }
        CEleSet target(DefaultPalette());
        CDRect added;
        const int id = kind[0] == 'e' ? target.ProcessEpsFile(file.path.c_str(), 2, added, 297)
                                      : target.ProcessDXFFile(file.path.c_str(), 2, added, 297);
        ASSERT_GE(id, 0);
        EXPECT_EQ(target.GetEleNumber(), 1);
        EXPECT_EQ(target.GetElePage(id), 2);
        EXPECT_NEAR(added.left, 5, 1e-3);
        EXPECT_NEAR(added.right, 44, 0.01);
        // It comes back where it was (y up in the file, turned back for a page of the same height).
        EXPECT_NEAR(added.top, 7, 1e-3);
        EXPECT_NEAR(added.bottom, 34, 0.01);
        CRingArray rings;
        target.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.GetRingNumbers(), 2);
    }
}

// Drawings of other programs, run through Ghostscript: the box that Ghostscript's bbox device gives for
// each (points, y up) and the area it paints (pixels at 288 dpi counted once; a touched pixel is painted
// whole, so the count is a little above the exact area). The clipping path of clipped.eps and the
// procedures of prolog.eps's prolog draw nothing of their own; eps2write.eps is Ghostscript's own EPS
// of a scaled rectangle, a circle and a sheared rectangle.
TEST(EleExchange, PostScriptDrawingsComeInAsGhostscriptDrawsThem) {
    const double pt = 25.4 / 72, height = 297;
    const struct {
        const char* file;
        int rings;
        double x0, y0, x1, y1; // points, y up
        double area;           // square points
    } cases[] = {
        {"transforms.eps", 3, 99.99, 99.99, 351.972, 350.01, 11845.8},
        {"arcs.eps", 6, 99.99, 99.99, 449.999, 400.014, 16799.9},
        {"clipped.eps", 1, 149.991, 149.994, 250.009, 250.002, 10000.0},
        {"prolog.eps", 3, 99.99, 99.99, 260.01, 330.012, 9230.0},
        {"eps2write.eps", 3, 99.99, 99.99, 400.014, 350.01, 17902.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CEleSet set(DefaultPalette());
        CDRect added;
        const int id = set.ProcessEpsFile((std::string(QD_FIXTURES) + "/eps/" + c.file).c_str(), 0, added, height);
        ASSERT_GE(id, 0);
        CRingArray rings;
        set.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.GetRingNumbers(), c.rings);
        const CDRect box = rings.GetOutRect();
        EXPECT_NEAR(box.left / pt, c.x0, 0.05);
        EXPECT_NEAR(box.right / pt, c.x1, 0.05);
        EXPECT_NEAR((height - box.bottom) / pt, c.y0, 0.05);
        EXPECT_NEAR((height - box.top) / pt, c.y1, 0.05);
        EXPECT_NEAR(rings.CalcArea() / (pt * pt), c.area, c.area * 0.01);
    }
}

// A file Ghostscript stops on, or one beyond the limits, adds nothing; a coordinate just inside
// 10^6 mm still comes in. The endless loop ends at the processor time limit (one second here).
TEST(EleExchange, PostScriptThatIsRefusedAddsNothing) {
    const recordkeep::EpsLimits before = recordkeep::GetEpsLimits();
    recordkeep::EpsLimits limits = before;
    // The interpreter's own start takes about half a processor second here, more when every core is busy:
    // the limit leaves room for that and still ends the endless loop quickly.
    limits.cpuSeconds = 3;
    limits.wallSeconds = 60;
    limits.memoryBytes = 64u << 20;
    recordkeep::SetEpsLimits(limits);
    using recordkeep::EpsResult;
    const struct {
        const char* name;
        const char* text;
        EpsResult result;
        // A second result that is as good: a file that fills the interpreter's memory may reach the time
        // limit first on a busy machine (collecting its garbage).
        EpsResult alsoGood;
    } cases[] = {
        {"unknown operators", "72 72 m 144 72 l S\n", EpsResult::Refused, EpsResult::Refused},
        {"unclosed procedure", "0 0 moveto 9 9 lineto stroke { 1 2\n", EpsResult::Refused, EpsResult::Refused},
        {"reading another file", "(/etc/passwd) (r) file pop 0 0 moveto 9 9 lineto stroke\n", EpsResult::Refused, EpsResult::Refused},
        {"a loop without end", "0 0 moveto 9 9 lineto stroke { 1 pop } loop\n", EpsResult::TimedOut, EpsResult::TimedOut},
        {"memory without end", "/a 0 def { /a [ a 60000 array ] def } loop\n", EpsResult::Refused, EpsResult::TimedOut},
        {"a number beyond the interpreter's", "0 0 moveto 1e300 1e300 lineto stroke\n", EpsResult::Refused, EpsResult::Refused},
        {"a coordinate the interpreter clamps", "0 0 moveto 1e30 1e30 lineto stroke\n", EpsResult::TooLarge, EpsResult::TooLarge},
        {"beyond 10^6 mm", "0 0 moveto 2900000 0 lineto stroke\n", EpsResult::TooLarge, EpsResult::TooLarge},
        {"beyond 10^6 mm below", "0 0 moveto 0 -2900000 lineto stroke\n", EpsResult::TooLarge, EpsResult::TooLarge},
        {"just inside 10^6 mm", "0 0 moveto 2800000 0 lineto stroke\n", EpsResult::Read, EpsResult::Read},
    };
    bool imported[4] = {}; // through the element set once for each kind of result
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray rings;
        const EpsResult result = recordkeep::ReadEpsPaths(c.text, 297, rings);
        EXPECT_TRUE(result == c.result || result == c.alsoGood) << (int)result;
        EXPECT_EQ(rings.GetRingNumbers(), c.result == EpsResult::Read ? 1 : 0);
        if (c.result == EpsResult::Read) {
            EXPECT_NEAR(rings.GetOutRect().right, 2800000 * 25.4 / 72, 0.01);
        }

        if (std::exchange(imported[(int)c.result], true))
            continue;
        TempFile file("refused.eps");
        file.Write(Bytes(c.text));
        CEleSet set(DefaultPalette());
        CDRect added(1, 2, 3, 4);
        const int id = set.ProcessEpsFile(file.path.c_str(), 0, added, 297);
        EXPECT_EQ(id >= 0, c.result == EpsResult::Read);
        EXPECT_EQ(set.GetEleNumber(), c.result == EpsResult::Read ? 1 : 0);
        if (id < 0) {
            EXPECT_EQ(added.right, 3);
        }
    }
    recordkeep::SetEpsLimits(before);
}

TEST(EleExchange, ForeignFormsOfEpsAndDxf) {
    struct Case {
        const char* name;
        std::string text;
        int rings;
        CDRect extent; // mm
    };
    const double pt = 25.4 / 72;
    const Case cases[] = {
        // A procedure that is never called and a string draw nothing; relative operators, closepath and a
        // fill (which closes what it fills) do. The page is 144 points high.
        {"a.eps",
         "%!PS\n/box { 0 0 moveto 99 99 lineto } def (a (nested) 9 9 moveto) pop\n"
         "72 72 moveto 144 72 lineto 144 144 lineto fill\n0 0 moveto 72 0 rlineto 0 72 rlineto closepath stroke\n",
         2, CDRect(0, 0, 144 * pt, 144 * pt)},
        // A curve's box is its own (10 + 40 / 9 points at the top), a stroke's path is its middle line.
        {"b.eps", "10 134 moveto 20 144 30 134 40 134 curveto 5 setlinewidth stroke", 1,
         CDRect(10 * pt, (10 - 40.0 / 9) * pt, 40 * pt, 10 * pt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.name);
        file.Write(Bytes(c.text));
        CEleSet set(DefaultPalette());
        CDRect added;
        const bool eps = std::string(c.name).find(".eps") != std::string::npos;
        const int id = eps ? set.ProcessEpsFile(file.path.c_str(), 0, added, 144 * pt)
                           : set.ProcessDXFFile(file.path.c_str(), 0, added, 297);
        ASSERT_GE(id, 0);
        CRingArray rings;
        set.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.GetRingNumbers(), c.rings);
        EXPECT_NEAR(added.left, c.extent.left, 0.01);
        EXPECT_NEAR(added.top, c.extent.top, 0.01);
        EXPECT_NEAR(added.right, c.extent.right, 0.01);
        EXPECT_NEAR(added.bottom, c.extent.bottom, 0.01);
    }
}

TEST(EleExchange, MissingEmptyAndHostileFilesAddNothingOrWhatTheyHold) {
    CEleSet set(DefaultPalette());
    CDRect added(1, 2, 3, 4);
    EXPECT_EQ(set.ProcessEpsFile("/nonexistent/x.eps", 0, added, 297), -1);
    TempFile empty("empty.dxf");
    empty.Write({});
    EXPECT_EQ(set.ProcessDXFFile(empty.path.c_str(), 0, added, 297), -1);
    EXPECT_EQ(set.GetEleNumber(), 0);
    EXPECT_EQ(added.right, 3);

    std::mt19937 random(101);
    const char alphabet[] = "0123456789.-e \n\r%(){}/mlcvyh moveto lineto curveto closepath LINE VERTEX SEQEND";
    TempFile hostile("r.txt");
    for (int round = 0; round < 60; round++) {
        std::string text(1 + random() % 3000, ' ');
        for (char& ch : text)
            ch = round % 3 ? alphabet[random() % (sizeof alphabet - 1)] : (char)random();
        hostile.Write(Bytes(text));
        set.ProcessEpsFile(hostile.path.c_str(), 0, added, 297);
        set.ProcessDXFFile(hostile.path.c_str(), 0, added, 297);
    }
}

TEST(EleExchange, PageExportsLeaveOtherPagesAndPicturesOut) {
    CEleSet set(DefaultPalette());
    FillPage(set);
    AddPicture(set, CDRect(60, 60, 70, 70));
    TempFile file("p.plt");
    {
        CFile out(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(set.WritePlt(out, 0, 297), 1);
    }
    const std::string plt = Text(file.Bytes());
    EXPECT_NE(plt.find("PU200,11600;"), std::string::npos) << plt; // the corner (5, 7), y up: 297 - 7
    EXPECT_EQ(plt.find("PD4000"), std::string::npos);            // nothing of page 1 (x 100 mm)
    EXPECT_EQ(plt.find("2400,"), std::string::npos);             // nor the picture's frame (x 60 mm)
}

TEST(EleExchange, TextsOfLiveBlocksWithWindowsLineEnds) {
    CEleSet set(DefaultPalette());
    CTextSet* texts = set.GetTextSet();
    texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "one\ntwo");
    const int gone = texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 20), "gone");
    texts->AddNewTextBlock(nullptr, nullptr, 1, CDPoint(0, 40), "three");
    set.RemoveEle(gone);
    TempFile file("t.txt");
    {
        CFile out(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(texts->WriteToTxt(out), 2);
    }
    EXPECT_EQ(Text(file.Bytes()), "one\r\ntwo\r\nthree\r\n");
}

} // namespace
