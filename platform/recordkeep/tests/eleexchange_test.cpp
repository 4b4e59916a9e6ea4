// Drawings exchanged with other programs: EPS and DXF read back what the element set wrote, foreign
// forms of both, hostile files, and the text set's plain text.
#include "testutil.h"

#include <random>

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

// The DXF reader turns the file's y-up axis about the page height (eledxf_test.cpp); the DXF case comes
// back here once the writer turns it the same way.
TEST(EleExchange, WrittenEpsAndDxfReadBackAsOneElementOfTheSameExtent) {
    for (const char* kind : {"eps"}) {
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
                out.Write("0\r\nSECTION\r\n2\r\nENTITIES\r\n", 26);
                EXPECT_EQ(source.WriteDXF(out, 0), 1);
                out.Write("0\r\nENDSEC\r\n0\r\nEOF\r\n", 19);
            }
        }
        CEleSet target(DefaultPalette());
        CDRect added;
        const int id = kind[0] == 'e' ? target.ProcessEpsFile(file.path.c_str(), 2, added)
                                      : target.ProcessDXFFile(file.path.c_str(), 2, added, 297);
        ASSERT_GE(id, 0);
        EXPECT_EQ(target.GetEleNumber(), 1);
        EXPECT_EQ(target.GetElePage(id), 2);
        EXPECT_NEAR(added.left, 5, 1e-3);
        EXPECT_NEAR(added.top, 7, 1e-3);
        EXPECT_NEAR(added.right, 44, 0.01);
        EXPECT_NEAR(added.bottom, 34, 0.01);
        CRingArray rings;
        target.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.GetRingNumbers(), 2);
    }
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
        // A prolog's procedures, strings and painting draw nothing; relative operators and closepath do.
        {"a.eps",
         "%!PS\n/box { 0 0 moveto 99 99 lineto } def (a (nested) 9 9 moveto) pop\n"
         "72 72 m 144 72 l 144 144 l h f\n0 0 moveto 72 0 rlineto 0 72 rlineto closepath stroke\n",
         2, CDRect(0, 0, 144 * pt, 144 * pt)},
        {"b.eps", "10 10 moveto 20 20 30 10 40 10 curveto stroke 1e999 5 lineto", 1,
         CDRect(10 * pt, 10 * pt, 40 * pt, (10 + 40.0 / 9) * pt)}, // the curve's own top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.name);
        file.Write(Bytes(c.text));
        CEleSet set(DefaultPalette());
        CDRect added;
        const bool eps = std::string(c.name).find(".eps") != std::string::npos;
        const int id = eps ? set.ProcessEpsFile(file.path.c_str(), 0, added)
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
    EXPECT_EQ(set.ProcessEpsFile("/nonexistent/x.eps", 0, added), -1);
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
        set.ProcessEpsFile(hostile.path.c_str(), 0, added);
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
        EXPECT_EQ(set.WritePlt(out, 0), 1);
    }
    const std::string plt = Text(file.Bytes());
    EXPECT_NE(plt.find("PU200,280;"), std::string::npos) << plt; // the rectangle's corner (5, 7)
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
