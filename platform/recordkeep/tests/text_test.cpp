// The text set: typing with the double-byte rules, layout with installed fonts (DejaVu Sans, WenQuanYi Zen
// Hei), attribute changes, splitting, conversion to graphs and texts in the body.
#include "testutil.h"

#include "figureparts.h"
#include "pathmanager.h"
#include "winport/png.h"
#include "../../ingestor/tests/userfontwriter.h"

#include <cmath>
#include <functional>

using namespace rktest;

namespace {

// A code page 936 character (U+4E2D) and another (U+6587).
const char kZhong[] = "\xD6\xD0";
const char kWen[] = "\xCE\xC4";

FONTSTRUCT Font(const char* face) {
    FONTSTRUCT f{};
    std::strncpy(f.szFontName, face, FONT_NAME_SIZE - 1);
    f.nGroup = FONT_GROUP_SYSTEM;
    return f;
}

struct TextDoc : Doc {
    CTextSet* texts = set.GetTextSet();
    TextDoc(const char* face = "DejaVu Sans") {
        texts->SetDefaultFont(Font(face));
        texts->SetDefaultSize(10, 10);
    }
    int Block(int id) { return set.GetEleTypeID(id); }
    CTextBlock* Of(int id) { return texts->GetBlock(Block(id)); }
};

tagWORDINFO Word(WORD code, double d) {
    tagWORDINFO w{};
    w.wCode = code;
    w.value.d = d;
    return w;
}

TEST(TextSet, TypingKeepsDoubleByteCharactersWhole) {
    TextDoc d("WenQuanYi Zen Hei");
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "x");
    ASSERT_GE(id, 0);
    EXPECT_EQ(d.set.GetEleSetIndex(id), ELESET_TEXT);
    ASSERT_EQ(d.texts->SetActiveBlock(d.Block(id)), 1);
    CTextBlock* b = d.Of(id);
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 8, 1, 0, 0), 1); // the x goes
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 'A', 1, 0, 0), 1);
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 'B', 1, 0, 0), 1);
    const double afterB = d.texts->GetCaretPoint().x;
    // The lead byte alone changes nothing; with its trail the character goes in.
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, (BYTE)kZhong[0], 1, 0, 0), 0);
    EXPECT_EQ(b->text, "AB");
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, (BYTE)kZhong[1], 1, 0, 0), 1);
    EXPECT_EQ(b->text, std::string("AB") + kZhong);
    EXPECT_EQ(d.texts->GetCaretOffset(), 4);
    const double afterZhong = d.texts->GetCaretPoint().x;
    EXPECT_NEAR(afterZhong - afterB, 10.0, 0.5); // a full-width character is an em wide
    EXPECT_EQ(CTextSet::GetWordLength(b->text.c_str()), 3);
    // Backspace takes both bytes, and the caret goes back over both.
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 8, 1, 0, 0), 1);
    EXPECT_EQ(b->text, "AB");
    EXPECT_EQ(d.texts->GetCaretOffset(), 2);
    EXPECT_NEAR(d.texts->GetCaretPoint().x, afterB, 1e-9);
    // Enter starts a line one line pitch down; repeat counts repeat.
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 13, 1, 0, 0), 1);
    EXPECT_NEAR(d.texts->GetCaretPoint().y, 10.0, 1e-9);
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 'z', 3, 0, 0), 1);
    EXPECT_EQ(b->text, "AB\nzzz");
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 8, 5, 0, 0), 1);
    EXPECT_EQ(b->text, "A");
    // Control characters other than backspace and Enter change nothing.
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 27, 1, 0, 0), 0);
    // A two-character input method result is one string input.
    EXPECT_EQ(d.texts->InputString(nullptr, nullptr, (std::string(kZhong) + kWen).c_str(), 4, 0), 1);
    EXPECT_EQ(b->text, std::string("A") + kZhong + kWen);
    EXPECT_EQ(d.texts->GetCaretOffset(), 5);
    // Half a character at the end of a string is dropped.
    EXPECT_EQ(d.texts->InputString(nullptr, nullptr, kZhong, 1, 0), 0);
    EXPECT_EQ(CTextSet::GetWordLength(b->text.c_str()), 3);
}

TEST(TextSet, LayoutPlacesOutlinesOfTheRightSize) {
    TextDoc d;
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(20, 30), "H");
    CRingArray rings;
    ASSERT_GT(d.set.GetRealGraphRing(rings, id), 0);
    const CDRect h = rings.GetOutRect();
    // DejaVu Sans' capital height is 0.729 em; the baseline lies at the ascent (0.928 em) below the top.
    EXPECT_NEAR(h.bottom - h.top, 7.29, 0.05);
    EXPECT_NEAR(h.bottom, 30 + 9.28, 0.1);
    EXPECT_GT(h.left, 20.0);
    // Twice as wide: the outline stretches in x alone.
    EXPECT_EQ(d.texts->SetBlockSize(d.Block(id), 20, 10), 1);
    CRingArray wide;
    d.set.GetRealGraphRing(wide, id);
    EXPECT_NEAR(wide.GetOutRect().Width(), 2 * h.Width(), 0.01);
    EXPECT_NEAR(wide.GetOutRect().Height(), h.Height(), 0.01);
}

TEST(TextSet, DirectionsAndAlignmentPlaceTheCharacters) {
    TextDoc d;
    // Left to right, top to bottom; right to left; alignment of a short line under a long one.
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "HH\nH");
    const int block = d.Block(id);
    std::vector<CTextSet::Glyph> g;
    d.texts->LayoutBlock(block, g);
    ASSERT_EQ(g.size(), 3u);
    const double adv = g[0].advance;
    EXPECT_NEAR(g[1].cell.x, adv, 1e-9);
    EXPECT_NEAR(g[2].cell.y, 10.0, 1e-9);
    struct Case {
        int align;
        double secondLineX;
    } cases[] = {{TEXT_ALIGN_START, 0}, {TEXT_ALIGN_CENTRE, adv / 2}, {TEXT_ALIGN_END, adv}};
    for (const Case& c : cases) {
        tagWORDINFO w{};
        w.wCode = WORDATTR_LINEALIGN;
        w.value.w = (WORD)c.align;
        d.texts->ChangeFontInfo(nullptr, block, &w, 1);
        d.texts->LayoutBlock(block, g);
        EXPECT_NEAR(g[2].cell.x, c.secondLineX, 1e-9) << c.align;
        // The block centred on its origin.
        EXPECT_EQ(d.texts->SetBlockAlignStyle(block, TEXT_ALIGN_CENTRE), 1);
        d.texts->LayoutBlock(block, g);
        EXPECT_NEAR(g[2].cell.x, c.secondLineX - adv, 1e-9) << c.align;
        EXPECT_NEAR(g[0].cell.x, -adv, 1e-9) << c.align;
        EXPECT_EQ(d.texts->SetBlockAlignStyle(block, TEXT_ALIGN_START), 1);
    }
    EXPECT_EQ(d.texts->SetBlockAlignStyle(block, 3), 0); // not an alignment code
    tagWORDINFO start{};
    start.wCode = WORDATTR_LINEALIGN;
    d.texts->ChangeFontInfo(nullptr, block, &start, 1);
    // Top to bottom: the characters go down one height each, the second line is a column to the left.
    EXPECT_EQ(d.texts->SetBlockAdvDrct(id, block, TEXT_ADV_DOWN), 1);
    EXPECT_EQ(d.texts->SetBlockAdvDrct(id, block, TEXT_ADV_DOWN), 0);
    d.texts->LayoutBlock(block, g);
    EXPECT_NEAR(g[1].cell.y, 10.0, 1e-9);
    EXPECT_NEAR(g[1].cell.x, 0.0, 1e-9);
    EXPECT_NEAR(g[2].cell.x, -10.0, 1e-9);
    // Right to left: the first character stands at the right end.
    d.texts->SetBlockAdvDrct(id, block, TEXT_ADV_LEFT);
    d.texts->LayoutBlock(block, g);
    EXPECT_NEAR(g[0].cell.x, adv, 1e-9);
    EXPECT_NEAR(g[1].cell.x, 0.0, 1e-9);
    // Directions the set does not know change nothing.
    for (int drct : {-1, 4, 8, 16, 99})
        EXPECT_EQ(d.texts->SetBlockAdvDrct(id, block, drct), 0) << drct;
    EXPECT_EQ(d.Of(id)->info.nAdvDrct, TEXT_ADV_LEFT);
}

TEST(TextSet, TextOnAnArcStandsOnTheCircle) {
    TextDoc d;
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "HHH");
    tagSTRINGINPUT arc{};
    arc.dRadius = 50;
    arc.dStartAngle = 90;
    arc.ptCentre = CDPoint(100, 100);
    int element = -1;
    ASSERT_EQ(d.texts->SetBlockAdvToArc(d.Block(id), &arc, element), 1);
    EXPECT_EQ(element, id);
    EXPECT_EQ(d.texts->SetBlockAdvToArc(d.Block(id), &arc, element), 0);
    std::vector<CTextSet::Glyph> g;
    d.texts->LayoutBlock(d.Block(id), g);
    ASSERT_EQ(g.size(), 3u);
    for (const CTextSet::Glyph& one : g) {
        // Each character's foot is on the circle and its outline outside it.
        EXPECT_NEAR(std::hypot(one.cell.x - 100, one.cell.y - 100), 50, 1e-9);
        const CDRect r = one.rings->GetOutRect();
        const CDPoint mid((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_GT(std::hypot(mid.x - 100, mid.y - 100), 50);
    }
    // Clockwise from the top: the first to the left of the second, the third to the right.
    EXPECT_LT(g[0].cell.x, g[1].cell.x);
    EXPECT_LT(g[1].cell.x, g[2].cell.x);
    arc.dRadius = 0;
    EXPECT_EQ(d.texts->SetBlockAdvToArc(d.Block(id), &arc, element), 0);
}

TEST(TextSet, FontInfoReportsOnlyRealChanges) {
    TextDoc d;
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "ae");
    const int block = d.Block(id);
    // Code 23 of the size bar arrives as two entries, height and width.
    tagWORDINFO both[2] = {Word(WORDATTR_HEIGHT, 12.5), Word(WORDATTR_WIDTH, 12.5)};
    EXPECT_EQ(d.texts->ChangeFontInfo(nullptr, block, both, 2), 1);
    EXPECT_EQ(d.Of(id)->info.dCharWidth, 12.5);
    EXPECT_EQ(d.Of(id)->info.dCharHeight, 12.5);
    EXPECT_EQ(d.texts->ChangeFontInfo(nullptr, block, both, 2), 0);
    tagWORDINFO align{};
    align.wCode = WORDATTR_LINEALIGN;
    align.value.w = TEXT_ALIGN_SPREAD;
    EXPECT_EQ(d.texts->ChangeFontInfo(nullptr, block, &align, 1), 1);
    EXPECT_EQ(d.texts->ChangeFontInfo(nullptr, block, &align, 1), 0);
    align.value.w = 3;
    EXPECT_EQ(d.texts->ChangeFontInfo(nullptr, block, &align, 1), 0);
    EXPECT_EQ(d.Of(id)->info.nLineAlign, TEXT_ALIGN_SPREAD);
    struct Case {
        tagWORDINFO w;
    } refused[] = {{Word(99, 1.0)}, {Word(WORDATTR_HEIGHT, 0)}, {Word(WORDATTR_WIDTH, -3)},
                   {Word(WORDATTR_HEIGHT, NAN)}, {Word(WORDATTR_SLANT, 1.6)}};
    for (Case& c : refused)
        EXPECT_EQ(d.texts->ChangeFontInfo(nullptr, block, &c.w, 1), 0) << c.w.wCode;
    EXPECT_EQ(d.Of(id)->info.dCharHeight, 12.5);
    // Font name: a change only when the record differs; no active block, no current change.
    EXPECT_EQ(d.texts->ChangeFontType(nullptr, Font("DejaVu Sans"), block), 0);
    EXPECT_EQ(d.texts->ChangeFontType(nullptr, Font("WenQuanYi Zen Hei"), block), 1);
    EXPECT_EQ(d.texts->ChangeFontType(nullptr, Font("DejaVu Sans")), 0);
    // Letter case converts the outlines, not the stored text.
    tagWORDINFO upper{};
    upper.wCode = WORDATTR_LETTERCASE;
    upper.value.n = 1;
    CRingArray before, after;
    d.set.GetRealGraphRing(before, id);
    EXPECT_EQ(d.texts->ChangeFontInfo(nullptr, block, &upper, 1), 1);
    d.set.GetRealGraphRing(after, id);
    EXPECT_EQ(d.Of(id)->text, "ae");
    EXPECT_GT(after.GetOutRect().Height(), before.GetOutRect().Height() + 1); // capitals stand taller
}

TEST(TextSet, FontsThatAreNotInstalledFallBack) {
    TextDoc d("No Such Face 123");
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "H");
    CRingArray rings;
    EXPECT_GT(d.set.GetRealGraphRing(rings, id), 0);
}

TEST(TextSet, ProgramOutlineFontsAreLaidOutLikeInstalledOnes) {
    TempFile font("test.vfn");
    CRingArray box;
    box.AddRectangle(CDPoint(100, 0), CDPoint(600, 800), 0);
    ASSERT_TRUE(WriteUserFontFile(font.path.c_str(), UserFontMetrics(1000, 800), "Mine", "Boxes", {GB2312_CHARSET},
                                  {{65, 700, &box}}));
    TextDoc d;
    FONTSTRUCT f{};
    std::strcpy(f.szFontName, "Boxes");
    f.nGroup = FONT_GROUP_USER;
    d.texts->SetDefaultFont(f);
    d.texts->GetFontmetric()->AddUserFont("Boxes", font.path.c_str());
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(10, 20), "AA");
    CRingArray rings;
    d.set.GetRealGraphRing(rings, id);
    ASSERT_EQ(rings.GetRingNumbers(), 2);
    const CDRect r = rings.GetOutRect();
    EXPECT_NEAR(r.left, 11, 1e-3); // 100 units at 10 mm an em (outline rectangles carry a little slack)
    EXPECT_NEAR(r.right, 10 + 7 + 6, 1e-3); // the second one advanced by 700 units
    EXPECT_NEAR(r.top, 20, 1e-3);
    EXPECT_NEAR(r.bottom, 28, 1e-3);
    // Closing the font files reads them again on the next layout.
    d.texts->GetFontmetric()->CloseFontFile();
    CRingArray again;
    EXPECT_EQ(d.set.GetRealGraphRing(again, id), 1);
    EXPECT_EQ(again.GetRingNumbers(), 2);
}

TEST(TextSet, ChangeTextToGraphGivesTheOutlines) {
    TextDoc d;
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(5, 5), "A B");
    CRingArray text;
    d.set.GetRealGraphRing(text, id);
    CWordArray graphs;
    ASSERT_EQ(d.texts->ChangeTextToGraph(d.set.GetGraphSet(), d.Block(id), graphs), 2); // the space has none
    CRingArray joined;
    for (INT_PTR i = 0; i < graphs.GetSize(); ++i)
        joined.Add(d.set.GetGraphSet()->GetItem(graphs[i])->rings);
    ASSERT_EQ(joined.GetRingNumbers(), text.GetRingNumbers());
    for (int r = 0; r < text.GetRingNumbers(); ++r) {
        ASSERT_EQ(joined.GetRingFigureNumber(r), text.GetRingFigureNumber(r));
        for (int f = 0; f < text.GetRingFigureNumber(r); ++f) {
            const tagFIGURE a = joined.GetFigure(r, f), b = text.GetFigure(r, f);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        }
    }
}

TEST(TextSet, SplitModes) {
    struct Case {
        int mode;
        std::vector<std::string> pieces;
    } cases[] = {
        {0, {"ab cd", std::string("e") + kZhong}},
        {1, {"a", "b", "c", "d", "e", kZhong}},
        {2, {"ab", "cd", std::string("e") + kZhong}},
    };
    for (const Case& c : cases) {
        TextDoc d("WenQuanYi Zen Hei");
        const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), (std::string("ab cd\ne") + kZhong).c_str());
        std::vector<CTextSet::Glyph> before;
        d.texts->LayoutBlock(d.Block(id), before);
        ASSERT_EQ(d.texts->SpltTextBlock(nullptr, d.Block(id), c.mode), (int)c.pieces.size()) << c.mode;
        CDWordArray ids;
        d.set.GetAllEleID(ids, 0);
        ASSERT_EQ(ids.GetSize(), (INT_PTR)c.pieces.size() + 1) << c.mode;
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            CTextBlock* piece = d.Of((int)ids[(INT_PTR)k + 1]);
            EXPECT_EQ(piece->text, c.pieces[k]) << c.mode;
            // Each piece stands where its first character stood.
            for (const CTextSet::Glyph& g : before)
                if (d.Of(id)->text.compare((size_t)g.offset, piece->text.size(), piece->text) == 0) {
                    EXPECT_NEAR(piece->origin.x, g.cell.x, 1e-9) << c.mode << " " << k;
                    EXPECT_NEAR(piece->origin.y, g.cell.y, 1e-9) << c.mode << " " << k;
                    break;
                }
        }
    }
    // One character does not split.
    TextDoc d;
    const int one = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "a");
    for (int mode : {0, 1, 2, 3})
        EXPECT_EQ(d.texts->SpltTextBlock(nullptr, d.Block(one), mode), 0) << mode;
}

TEST(TextSet, SelectionRelationsAndUndo) {
    TextDoc d;
    const int square = AddSquare(d.set, 0, 0, 50, 20);
    const int text = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(60, 0), "ab");
    const int along = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "cd");
    EXPECT_EQ(d.texts->SetBlockAlongGraph(d.Block(along), d.set.GetEleTypeID(square)), 1);
    EXPECT_EQ(d.texts->GetRelativeGraphID(d.Block(along)), d.set.GetEleTypeID(square));
    EXPECT_EQ(d.set.GetRelTextID(square), d.Block(along));
    EXPECT_EQ(d.set.GetTextRelEleID(d.Block(text)), text);
    EXPECT_EQ(d.set.GetEleIDbyTypeID(ELESET_GRAPH, d.set.GetEleTypeID(square)), square);
    d.set.AppendNewSelEleID(square);
    d.set.AppendNewSelEleID(text);
    CWordArray blocks;
    EXPECT_EQ(d.set.GetSelTextIDArray(blocks), 2);
    EXPECT_EQ(blocks[0], d.Block(along));
    EXPECT_EQ(blocks[1], d.Block(text));
    // The text along the square's first edge stands on it.
    std::vector<CTextSet::Glyph> g;
    d.texts->LayoutBlock(d.Block(along), g);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NEAR(g[0].cell.y, 0, 1e-9);
    // An arrangement change is one undo step.
    d.Start();
    EXPECT_EQ(d.undo.AddTextArrangeChangeUndo(text, 0), 1);
    d.texts->SetBlockSize(d.Block(text), 20, 20);
    d.End();
    ASSERT_EQ(d.undo.DoUndo(), 1);
    EXPECT_EQ(d.Of(text)->info.dCharWidth, 10);
    ASSERT_EQ(d.undo.DoRedo(), 1);
    EXPECT_EQ(d.Of(text)->info.dCharWidth, 20);
    // Moving a text moves its block.
    d.set.MoveEle(text, CDPoint(1, 2));
    EXPECT_EQ(d.Of(text)->origin.x, 61);
}

TEST(TextSet, TextAlongACurveAndJoinedOutlines) {
    TextDoc d("WenQuanYi Zen Hei");
    CRingArray line;
    line.AddLine(CDPoint(0, 50), CDPoint(100, 50));
    const int curve = AddRings(d.set, line);
    const int text = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "ab");
    // A cut path on the letters, which follows them (and is carried to what replaces them).
    const auto givePath = [&](int id) {
        CBasePath* path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_CUT);
        CRingArray outline;
        d.set.GetRealPureGraphRing(outline, id);
        path->Calc(id, outline);
        d.set.GetPathManager()->AddNewPath(path);
    };
    const auto expectPathOnOutline = [&](int id, const char* when) {
        CPathManager* m = d.set.GetPathManager();
        CRingArray outline;
        d.set.GetRealPureGraphRing(outline, id);
        int found = 0;
        for (int i = 0; i < m->GetAllPathNumber(); ++i)
            if (m->GetPath(i)->GetSrcEleID() == id) {
                ++found;
                EXPECT_TRUE(SameRect(m->GetPath(i)->GetRealOutRect(), outline.GetOutRect())) << when;
            }
        EXPECT_EQ(found, 1) << when;
    };
    givePath(text);
    d.set.AppendNewSelEleID(text);
    d.set.AppendNewSelEleID(curve);
    tagCURVELAYOUTPARA para{};
    para.head[0] = 1;
    para.word[0] = 1; // the middle of the curve
    d.Start();
    EXPECT_EQ(d.set.ChangeSelTextToCurve(&para), 1);
    d.End();
    EXPECT_EQ(d.set.ChangeSelTextToCurve(&para), 0);
    expectPathOnOutline(text, "along the curve");
    CRingArray rings;
    d.set.GetRealGraphRing(rings, text);
    CDRect r = rings.GetOutRect();
    EXPECT_NEAR((r.left + r.right) / 2, 50, 1.5);
    EXPECT_LT(r.bottom, 50 + 2.5); // standing on the line (descenders aside)
    para.word[1] = 1; // hanging below it
    EXPECT_EQ(d.set.ChangeSelTextToCurve(&para), 1);
    CRingArray below;
    d.set.GetRealGraphRing(below, text);
    EXPECT_GT(below.GetOutRect().top, 50 - 1e-6);
    // Undoing both changes gives the plain block back.
    d.undo.DoUndo();
    EXPECT_EQ(d.Of(text)->info.nCurveSide, 0);
    d.undo.DoUndo();
    EXPECT_EQ(d.Of(text)->info.nAdvDrct, TEXT_ADV_RIGHT);
    para.word[0] = 3;
    EXPECT_EQ(d.set.ChangeSelTextToCurve(&para), 0);

    // Overlapping characters join into one region; undo gives the text back.
    const int overlap = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 100), "oo");
    tagWORDINFO tight{};
    tight.wCode = WORDATTR_WORDSPACE;
    tight.value.d = -0.12;
    d.texts->ChangeFontInfo(nullptr, d.Block(overlap), &tight, 1);
    givePath(overlap);
    d.set.ClearSelElements();
    d.set.AppendNewSelEleID(overlap);
    d.Start();
    EXPECT_EQ(d.set.DelIntersect(), 1);
    d.End();
    EXPECT_EQ(d.set.IsEleValid(overlap), 0);
    const int joined = d.set.GetSelEleID(0);
    CRingArray outline;
    d.set.GetRealGraphRing(outline, joined);
    EXPECT_EQ(outline.GetRingNumbers(), 3); // one outer contour and the two holes
    expectPathOnOutline(joined, "joined");
    d.undo.DoUndo();
    EXPECT_EQ(d.set.IsEleValid(overlap), 1);
    EXPECT_EQ(d.set.IsEleValid(joined), 0);
    expectPathOnOutline(overlap, "joining undone");
}

TEST(TextSet, StretchingAndCopyingTexts) {
    TextDoc d;
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(10, 10), "ab");
    CDPoint base(0, 0);
    EXPECT_EQ(d.set.StretchEle(id, base, 2, 0.5), 1);
    EXPECT_EQ(d.Of(id)->info.dCharWidth, 20);
    EXPECT_EQ(d.Of(id)->info.dCharHeight, 5);
    EXPECT_EQ(d.Of(id)->origin.x, 20);
    EXPECT_EQ(d.Of(id)->origin.y, 5);
    TextDoc other;
    const int copy = d.set.CopyEleToDest(&other.set, id, 2, 0);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(other.Of(copy)->text, "ab");
    EXPECT_EQ(other.set.GetElePage(copy), 2);
}

TEST(TextSet, TextsAndPathsInTheBody) {
    TextDoc d("WenQuanYi Zen Hei");
    const int square = AddSquare(d.set, 0, 0, 50, 20, 3);
    const int text = d.texts->AddNewTextBlock(nullptr, nullptr, 1, CDPoint(60, 0), (std::string("ab") + kZhong).c_str());
    const int along = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "cd");
    d.texts->SetBlockAlongGraph(d.Block(along), d.set.GetEleTypeID(square));
    d.texts->SetBlockAdvDrct(text, d.Block(text), TEXT_ADV_DOWN);
    for (int id : {square, text}) {
        CBasePath* path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_CUT);
        path->ResetEleID(id);
        path->SetLayerID(id + 10);
        d.set.GetPathManager()->AddNewPath(path);
    }
    TempFile tmp("texts.bin");
    {
        CFile f(tmp.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        d.set.Serialize(ar);
    }
    TextDoc back;
    {
        CFile f(tmp.path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        back.set.Serialize(ar);
    }
    EXPECT_EQ(back.set.GetEleNumber(), 3);
    EXPECT_EQ(back.Of(text)->text, d.Of(text)->text);
    EXPECT_EQ(back.Of(text)->info.nAdvDrct, TEXT_ADV_DOWN);
    EXPECT_EQ(back.set.GetElePage(text), 1);
    EXPECT_EQ(back.set.GetRelTextID(square), back.Block(along));
    EXPECT_TRUE(SameRect(back.set.GetEleRect(text), d.set.GetEleRect(text)));
    CPathManager* m = back.set.GetPathManager();
    ASSERT_EQ(m->GetAllPathNumber(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m->GetPath(i)->GetLayerID(), m->GetPath(i)->GetSrcEleID() + 10);
    // A cut anywhere fails cleanly.
    const std::vector<BYTE> whole = tmp.Bytes();
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        tmp.Write(std::vector<BYTE>(whole.begin(), whole.begin() + cut));
        TextDoc target;
        CFile f(tmp.path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        EXPECT_GE(ArchiveCause([&] { target.set.Serialize(ar); }), 0) << cut;
        EXPECT_EQ(target.set.GetEleNumber(), 0) << cut;
        EXPECT_EQ(target.texts->GetSize(), 0) << cut;
    }
}

// A white picture of w x h pixels in a memory DC, and the output that draws a document rectangle into it
// (y down, one document mm scale pixels).
struct Picture {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    CDrawOutput output;
    Picture(int w, int h, CDPoint origin, double scale) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        output.SetDeviceRes(100, 100);
        output.SetShowScale(scale);
        output.SetYAxisDrct(1);
        output.SetClientOrg(origin);
    }
    ~Picture() { dc.SelectObject(old); }
};

TEST(TextSet, ABlockDrawnIntoAPicture) {
    TextDoc d;
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(2, 2), "Hi");
    // One mm a pixel at a display scale of 4.
    TempFile png("text.png");
    {
        Picture picture(120, 60, CDPoint(0, 0), 4.0);
        CDRect visible(0, 0, 30, 15);
        d.set.DrawEle(&picture.dc, &picture.output, visible, id);
        ASSERT_TRUE(SaveDCPng(picture.dc.m_hDC, png.path.c_str()));
    }
    HBITMAP loaded = LoadBitmapPng(png.path.c_str());
    ASSERT_NE(loaded, nullptr);
    CDC back;
    back.CreateCompatibleDC(nullptr);
    HGDIOBJ prev = ::SelectObject(back.m_hDC, loaded);
    // The ink lies inside the block's rectangle, as pixels.
    const CDRect r = d.set.GetEleRect(id);
    int inside = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            if (back.GetPixel(x, y) == RGB(255, 255, 255))
                continue;
            const double mx = x / 4.0, my = y / 4.0;
            (mx >= r.left - 0.5 && mx <= r.right + 0.5 && my >= r.top - 0.5 && my <= r.bottom + 0.5 ? inside : outside)++;
        }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);
    ::SelectObject(back.m_hDC, prev);
    ::DeleteObject(loaded);
}

// A paint of a part of a long block draws the letters in view: the same pixels as every letter clipped to
// the view, for views over a corner, a middle band, beside the block and over a turned block; a block
// wholly in view is drawn from its kept outlines without a copy.
TEST(TextSet, APaintOfAPartOfALongBlockDrawsWhatIsInViewAsEveryLetterClipped) {
    TextDoc d;
    std::string text;
    for (int line = 0; line < 40; ++line)
        text += "Kx7 abc WqgM\n";
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(2, 2), text.c_str());
    ASSERT_GE(id, 0);
    const int block = d.Block(id);
    const auto paint = [&](const CDRect& visible, bool everyLetter) {
        Picture picture(200, 150, visible.TopLeft(), std::min(200 / visible.Width(), 150 / visible.Height()));
        CDRect clip = visible;
        if (everyLetter) {
            picture.output.DrawRing(&picture.dc, clip, *d.texts->GetKeptTextRings(block));
            picture.output.DrawOut(&picture.dc);
        } else {
            d.set.DrawEle(&picture.dc, &picture.output, clip, id);
        }
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                pixels.push_back(picture.dc.GetPixel(x, y));
        return pixels;
    };
    const auto inked = [](const std::vector<COLORREF>& p) {
        return std::count_if(p.begin(), p.end(), [](COLORREF c) { return c != RGB(255, 255, 255); });
    };
    const struct {
        const char* name;
        CDRect visible;
        bool turned;
    } views[] = {{"the top left corner", CDRect(0, 0, 40, 30), false},
                 {"a band in the middle", CDRect(27, 183, 127, 258), false},
                 {"beside the block", CDRect(500, 0, 540, 30), false},
                 {"the middle of the block turned", CDRect(), true}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        CDRect visible = v.visible;
        if (v.turned) {
            CMatric turn = GetRotateMatric(CDPoint(2, 2), 0.5);
            ASSERT_EQ(d.set.Trans2DimEle(&turn, id), 1);
            const CDRect r = d.set.GetEleRect(id);
            const CDPoint mid((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            visible = CDRect(mid.x - 30, mid.y - 20, mid.x + 30, mid.y + 20);
        }
        const std::vector<COLORREF> drawn = paint(visible, false);
        EXPECT_TRUE(drawn == paint(visible, true));
        EXPECT_EQ(inked(drawn) > 0, visible.left < 400) << inked(drawn);
        CRingArray scratch;
        CRingArray* inView = d.texts->GetKeptTextRingsIn(block, visible, scratch);
        EXPECT_EQ(inView, &scratch);
        EXPECT_LT(scratch.GetRingNumbers(), d.texts->GetKeptTextRings(block)->GetRingNumbers() / 4);
    }
    CRingArray scratch;
    EXPECT_EQ(d.texts->GetKeptTextRingsIn(block, CDRect(-1000, -1000, 1000, 1000), scratch),
              d.texts->GetKeptTextRings(block));
}

// The largest distance between corresponding points of two outlines of the same figures; infinity when
// their figures do not correspond.
double OutlineGap(CRingArray& a, CRingArray& b) {
    if (a.GetRingNumbers() != b.GetRingNumbers() || a.GetRingNumbers() == 0)
        return INFINITY;
    double gap = 0;
    for (int r = 0; r < a.GetRingNumbers(); ++r) {
        if (a.GetRingFigureNumber(r) != b.GetRingFigureNumber(r))
            return INFINITY;
        for (int f = 0; f < a.GetRingFigureNumber(r); ++f) {
            const tagFIGURE x = a.GetFigure(r, f), y = b.GetFigure(r, f);
            if (x.type != y.type)
                return INFINITY;
            for (int k = 0; k < 4; ++k) {
                if (x.type == FIG_LINE && (k == 1 || k == 2))
                    continue; // a segment's middle points are not used
                const CDPoint p = x.pt[k], q = y.pt[k];
                gap = std::max(gap, std::hypot(p.x - q.x, p.y - q.y));
            }
        }
    }
    return gap;
}

TEST(TextSet, MatrixTransformsKeepTextsAsTexts) {
    // Blocks: two slanted lines with line spacing; a vertical block centred on its origin; text on an arc.
    struct Fixture {
        const char* name;
        int drct;
    } fixtures[] = {{"lines", TEXT_ADV_RIGHT}, {"vertical", TEXT_ADV_DOWN}, {"arc", TEXT_ADV_ARC}};
    const double turn30 = 30 * 3.14159265358979323846 / 180;
    struct Case {
        const char* name;
        CMatric m;
        double width, height; // the straight blocks' character size afterwards (from 10 x 10)
    } cases[] = {
        {"move", GetOffsetMatric(7, -3), 10, 10},
        {"turn 90", GetRotateMatric(CDPoint(5, 5), 3.14159265358979323846 / 2), 10, 10},
        {"turn 30", GetRotateMatric(CDPoint(-20, 40), turn30), 10, 10},
        {"mirror", GetMirrorMatric(CDPoint(0, 0), CDPoint(30, 10)), 10, 10},
        {"skew", GetKrewmatric(CDPoint(10, 20), 0.4, 0), 10, 10},
        {"scale", GetStretchMatric(CDPoint(0, 0), 2, 0.5), 20, 5},
        {"turn and stretch", GetRotateMatric(CDPoint(0, 0), turn30) * GetStretchMatric(CDPoint(3, 3), 1.5, -0.75), 0, 0},
    };
    for (const Fixture& fx : fixtures)
        for (const Case& c : cases) {
            const std::string what = std::string(fx.name) + " / " + c.name;
            TextDoc d;
            const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(10, 20), "Hg\nAy");
            const int block = d.Block(id);
            tagWORDINFO attrs[2] = {Word(WORDATTR_SLANT, 0.2), Word(WORDATTR_LINESPACE, 0.3)};
            d.texts->ChangeFontInfo(nullptr, block, attrs, 2);
            if (fx.drct == TEXT_ADV_ARC) {
                tagSTRINGINPUT arc{};
                arc.dRadius = 40;
                arc.dStartAngle = 120;
                arc.ptCentre = CDPoint(30, 30);
                int element = -1;
                ASSERT_EQ(d.texts->SetBlockAdvToArc(block, &arc, element), 1);
            } else if (fx.drct != TEXT_ADV_RIGHT) {
                d.texts->SetBlockAdvDrct(id, block, fx.drct);
                d.texts->SetBlockAlignStyle(block, TEXT_ALIGN_CENTRE);
            }
            CRingArray before;
            ASSERT_GT(d.set.GetRealGraphRing(before, id), 0) << what;
            // Applied twice: the frame composes with what the block already holds.
            CRingArray expected;
            expected.Add(before);
            for (int pass = 0; pass < 2; ++pass) {
                expected.Change2Dimision(&c.m);
                CMatric m = c.m;
                d.Start();
                ASSERT_EQ(d.set.Trans2DimEle(&m, id), 1) << what;
                d.End();
                EXPECT_EQ(d.set.GetEleSetIndex(id), ELESET_TEXT) << what;
                CRingArray after;
                d.set.GetRealGraphRing(after, id);
                EXPECT_LT(OutlineGap(after, expected), 1e-6) << what << " pass " << pass;
                // The element's rectangle holds the outline.
                const CDRect r = d.set.GetEleRect(id), o = after.GetOutRect();
                EXPECT_TRUE(r.left <= o.left + 1e-6 && r.top <= o.top + 1e-6 && r.right >= o.right - 1e-6 &&
                            r.bottom >= o.bottom - 1e-6)
                    << what;
            }
            if (fx.drct != TEXT_ADV_ARC && c.width > 0) {
                // The scale is the characters' size; a move or a turn leaves it.
                EXPECT_NEAR(d.Of(id)->info.dCharWidth, 10 * (c.width / 10) * (c.width / 10), 1e-9) << what;
                EXPECT_NEAR(d.Of(id)->info.dCharHeight, 10 * (c.height / 10) * (c.height / 10), 1e-9) << what;
            }
            // One undo step each: two undos give the block back.
            ASSERT_EQ(d.undo.DoUndo(), 1);
            ASSERT_EQ(d.undo.DoUndo(), 1);
            CRingArray undone;
            d.set.GetRealGraphRing(undone, id);
            EXPECT_LT(OutlineGap(undone, before), 1e-12) << what;
            EXPECT_EQ(d.texts->GetBlock(d.Block(id))->info.dCharWidth, 10) << what;
        }
}

TEST(TextSet, TransformedTextsEditSplitAndStoreInPlace) {
    TextDoc d;
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(10, 20), "ab cd");
    const int block = d.Block(id);
    // A quarter turn and its inverse leave no frame behind.
    CMatric there = GetRotateMatric(CDPoint(0, 0), 3.14159265358979323846 / 2);
    CMatric back = GetRotateMatric(CDPoint(0, 0), -3.14159265358979323846 / 2);
    ASSERT_EQ(d.set.Trans2DimEle(&there, id), 1);
    EXPECT_NE(d.Of(id)->info.dFrame[1], 0);
    ASSERT_EQ(d.set.Trans2DimEle(&back, id), 1);
    for (double v : d.Of(id)->info.dFrame)
        EXPECT_EQ(v, 0);
    EXPECT_NEAR(d.Of(id)->origin.x, 10, 1e-9);
    // A mirrored, skewed block: the caret follows the frame, typing keeps it.
    CMatric m = GetMirrorMatric(CDPoint(0, 0), CDPoint(10, 3)) * GetKrewmatric(CDPoint(0, 0), 0.3, 0);
    ASSERT_EQ(d.set.Trans2DimEle(&m, id), 1);
    ASSERT_EQ(d.texts->SetActiveBlock(block), 1);
    std::vector<CTextSet::Glyph> g;
    d.texts->LayoutBlock(block, g);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 8, 1, 0, 0), 1); // the d goes: the caret stands at its cell
    EXPECT_NEAR(d.texts->GetCaretPoint().x, g[4].cell.x, 1e-9);
    EXPECT_NEAR(d.texts->GetCaretPoint().y, g[4].cell.y, 1e-9);
    d.texts->InputChar(nullptr, nullptr, 'd', 1, 0, 0);
    d.texts->EndEdit();
    EXPECT_EQ(d.texts->SetBlockAlignStyle(block, TEXT_ALIGN_CENTRE), 1);
    CRingArray whole;
    d.set.GetRealGraphRing(whole, id);
    // Split into words: the pieces stand where the words stood, framed alike (the centred block too).
    ASSERT_EQ(d.texts->SpltTextBlock(nullptr, block, 2), 2);
    CDWordArray ids;
    d.set.GetAllEleID(ids, 0);
    ASSERT_EQ(ids.GetSize(), 3);
    CRingArray pieces;
    d.set.GetRealGraphRing(pieces, (int)ids[1]);
    d.set.GetRealGraphRing(pieces, (int)ids[2]);
    EXPECT_LT(OutlineGap(pieces, whole), 1e-6);
    // The frame goes into the body and comes back.
    TempFile tmp("framed.bin");
    {
        CFile f(tmp.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        d.set.Serialize(ar);
    }
    auto load = [&](TextDoc& into) {
        CFile f(tmp.path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        return ArchiveCause([&] { into.set.Serialize(ar); });
    };
    TextDoc loaded;
    ASSERT_EQ(load(loaded), -1);
    CRingArray again;
    loaded.set.GetRealGraphRing(again, (int)ids[1]);
    loaded.set.GetRealGraphRing(again, (int)ids[2]);
    EXPECT_LT(OutlineGap(again, pieces), 1e-12);
    // A frame that is flat or not a number is refused with the body. The first stored element is the
    // hidden source's first piece; its frame lies 72 bytes into EDITINFO, 84 bytes into the payload.
    const std::vector<BYTE> good = tmp.Bytes();
    const size_t frameAt = 1044 + 20 + 84 + 72;
    double frame[4];
    std::memcpy(frame, good.data() + frameAt, sizeof frame);
    ASSERT_TRUE(frame[0] != 0 || frame[1] != 0);
    const double bad[2][4] = {{1, 0, 2, 0}, {NAN, 0, 0, 1}};
    for (const double* b : bad) {
        std::vector<BYTE> damaged = good;
        std::memcpy(damaged.data() + frameAt, b, sizeof frame);
        tmp.Write(damaged);
        TextDoc target;
        EXPECT_EQ(load(target), CArchiveException::badIndex);
        EXPECT_EQ(target.set.GetEleNumber(), 0);
    }
}

TEST(TextSet, TransformsTheTextCannotTakeChangeNothing) {
    TextDoc d;
    const int square = AddSquare(d.set, 0, 0, 50, 20);
    const int text = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(60, 0), "ab");
    const int along = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), "cd");
    d.texts->SetBlockAlongGraph(d.Block(along), d.set.GetEleTypeID(square));
    CMatric flat = GetBaseStretchMatric(0, 1), lined = GetBaseKrewMatric(1, 1), turn = GetRotateMatric(CDPoint(0, 0), 1);
    CMatric nan = GetOffsetMatric(NAN, 0);
    const CTextBlock before = *d.Of(text);
    d.Start();
    for (CMatric* m : {&flat, &lined, &nan})
        EXPECT_EQ(d.set.Trans2DimEle(m, text), 0);
    // Text along a graphic follows its graphic: turning the graphic turns the text with it.
    EXPECT_EQ(d.set.Trans2DimEle(&turn, along), 0);
    d.End();
    EXPECT_EQ(d.undo.CanBeUndo(), 0);
    EXPECT_EQ(std::memcmp(&d.Of(text)->info, &before.info, sizeof before.info), 0);
    EXPECT_EQ(d.Of(text)->origin.x, 60);
    std::vector<CTextSet::Glyph> g;
    EXPECT_EQ(d.set.Trans2DimEle(&turn, square), 1);
    d.texts->LayoutBlock(d.Block(along), g);
    ASSERT_EQ(g.size(), 2u);
    CRingArray edge;
    d.set.GetRealGraphRing(edge, square);
    const tagFIGURE first = edge.GetFigure(0, 0);
    CDPoint nearest;
    EXPECT_LT(GetDistPtToFigure(g[0].cell, first, nearest), 1e-9);
}

TEST(TextSet, TextAlongArcsAndCurvesFollowsThemExactly) {
    TextDoc d;
    const CDPoint centre(50, 50);
    const double radius = 30;
    CRingArray arcRing;
    arcRing.AddArc(0, centre, radius, radius, 0, CDPoint(80, 50), CDPoint(20, 50), 1);
    const int arc = AddRings(d.set, arcRing);
    // The reference: each character along a level line, its foot at its cell.
    CRingArray level;
    level.AddLine(CDPoint(0, 0), CDPoint(500, 0));
    const int line = AddRings(d.set, level);
    const char* text = "HgW";
    const int onArc = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), text);
    const int onLine = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), text);
    d.texts->SetBlockAlongGraph(d.Block(onArc), d.set.GetEleTypeID(arc));
    d.texts->SetBlockAlongGraph(d.Block(onLine), d.set.GetEleTypeID(line));
    for (int reversed : {0, 1})
        for (int place : {0, 1, 2}) {
            d.Of(onArc)->info.nCurveReversed = reversed;
            d.Of(onArc)->info.nCurvePlace = place;
            std::vector<CTextSet::Glyph> g, ref;
            d.texts->LayoutBlock(d.Block(onArc), g);
            d.texts->LayoutBlock(d.Block(onLine), ref);
            ASSERT_EQ(g.size(), 3u);
            for (size_t k = 0; k < g.size(); ++k) {
                const CDPoint foot = g[k].cell;
                EXPECT_NEAR(std::hypot(foot.x - centre.x, foot.y - centre.y), radius, 1e-6) << reversed << place << k;
                // The baseline runs along the tangent, the way the text goes.
                CDPoint tangent(-(foot.y - centre.y) / radius, (foot.x - centre.x) / radius);
                const CDPoint next = k + 1 < g.size() ? g[k + 1].cell : foot, prev = k > 0 ? g[k - 1].cell : foot;
                if ((next.x - prev.x) * tangent.x + (next.y - prev.y) * tangent.y < 0)
                    tangent = CDPoint(-tangent.x, -tangent.y);
                CRingArray expected;
                expected.Add(*ref[k].rings);
                expected.MoveGraph(-ref[k].cell.x, -ref[k].cell.y, 0);
                expected.Rotate(std::atan2(tangent.y, tangent.x));
                expected.MoveGraph(foot.x, foot.y, 0);
                EXPECT_LT(OutlineGap(*g[k].rings, expected), 1e-6) << reversed << place << k;
            }
            // Middle and end placements centre the text on the arc's middle, end it at the arc's end.
            const double halfTurn = 3.14159265358979323846 * radius;
            double along = 0;
            for (const CTextSet::Glyph& one : g)
                along += one.advance;
            const CDPoint first = g[0].cell;
            const double startAngle = std::atan2(first.y - centre.y, first.x - centre.x);
            const double runFromStart = place == 0 ? g[0].advance / 2 : place == 1 ? (halfTurn - along) / 2 + g[0].advance / 2
                                                                                     : halfTurn - along + g[0].advance / 2;
            // The arc runs from (80, 50) or, written against it, from (20, 50).
            const double from = reversed ? 3.14159265358979323846 : 0;
            EXPECT_NEAR(std::fabs(std::remainder(startAngle - from, 2 * 3.14159265358979323846)) * radius, runFromStart, 1e-5)
                << reversed << place;
        }
    // A Bezier: every foot lies on the curve.
    CDPointArray pts;
    for (const CDPoint& p : {CDPoint(0, 100), CDPoint(40, 60), CDPoint(80, 140), CDPoint(120, 100)})
        pts.Add(p);
    CRingArray wave;
    wave.AddBezier(pts);
    const int curve = AddRings(d.set, wave);
    d.texts->SetBlockAlongGraph(d.Block(onLine), d.set.GetEleTypeID(curve));
    std::vector<CTextSet::Glyph> g;
    d.texts->LayoutBlock(d.Block(onLine), g);
    ASSERT_EQ(g.size(), 3u);
    for (const CTextSet::Glyph& one : g) {
        CDPoint nearest;
        EXPECT_LT(GetDistPtToFigure(one.cell, wave.GetFigure(0, 0), nearest), 1e-6);
    }
}

} // namespace

// ---- The kept layout ----

namespace {

// Everything a block's layout answers, as bytes: its outlines and ring count, its rectangle, its cells and
// the caret's point at every offset (the block made current for it and left again).
std::string LayoutBytes(TextDoc& d, int id) {
    std::string out;
    auto put = [&](const void* p, size_t n) { out.append((const char*)p, n); };
    const int block = d.Block(id);
    CRingArray rings;
    const int count = d.texts->GetTextRings(block, rings);
    put(&count, sizeof count);
    for (int r = 0; r < rings.GetRingNumbers(); ++r)
        for (int k = 0; k < rings.GetRingFigureNumber(r); ++k) {
            const tagFIGURE f = rings.GetFigure(r, k);
            put(&f, sizeof f);
        }
    const CDRect rect = d.texts->GetTextRect(block);
    put(&rect, sizeof rect);
    std::vector<CTextSet::Glyph> glyphs;
    d.texts->LayoutBlock(block, glyphs);
    for (const CTextSet::Glyph& g : glyphs) {
        put(&g.cell, sizeof g.cell);
        const int n = g.rings->GetRingNumbers();
        put(&n, sizeof n);
    }
    const int active = d.texts->GetCurrBlock();
    CTextBlock* b = d.texts->GetBlock(block);
    const int caret = b->caret;
    d.texts->SetActiveBlock(block);
    for (int at = 0; at <= (int)b->text.size(); ++at) {
        b->caret = at;
        const CDPoint p = d.texts->GetCaretPoint();
        put(&p, sizeof p);
    }
    const int hit = d.texts->GetCaretOffsetAt(block, CDPoint(12, 7));
    put(&hit, sizeof hit);
    b->caret = caret;
    if (active >= 0)
        d.texts->SetActiveBlock(active);
    else
        d.texts->EndEdit();
    return out;
}

// A ring set as bytes: per ring its figure count, attribute and figures.
std::string RingBytes(const CRingArray& rings) {
    std::string out;
    auto put = [&](const void* p, size_t n) { out.append((const char*)p, n); };
    const int count = rings.GetRingNumbers();
    put(&count, sizeof count);
    for (int r = 0; r < count; ++r) {
        const int n = rings.GetRingFigureNumber(r), attr = rings.GetRingAttr(r);
        put(&n, sizeof n);
        put(&attr, sizeof attr);
        for (int k = 0; k < n; ++k) {
            const tagFIGURE f = rings.GetFigure(r, k);
            put(&f, sizeof f);
        }
    }
    return out;
}

// The outline the outputs take, as it was made before the layout kept it: the text's outlines copied, made
// lines and Beziers by AddPure, every ring given the element's colour.
std::string OutputOutlineAsBefore(TextDoc& d, int id) {
    CRingArray rings, out;
    d.texts->GetTextRings(d.Block(id), rings);
    out.AddPure(rings);
    for (int r = 0; r < out.GetRingNumbers(); ++r)
        out.SetRingAttr(r, d.set.GetEleColorIndex(id));
    return RingBytes(out);
}

// The outline the outputs take as the set gives it, a copy (GetRealPureGraphRing, behind a ring already
// there) and to read (ReadPureGraphRing); both must agree.
std::string OutputOutline(TextDoc& d, int id) {
    CRingArray copy, scratch;
    copy.AddLine(CDPoint(0, 0), CDPoint(1, 1));
    EXPECT_EQ(d.set.GetRealPureGraphRing(copy, id), 1);
    CRingArray* read = d.set.ReadPureGraphRing(id, scratch);
    EXPECT_TRUE(read && read != &scratch); // a text's kept outline, not a copy
    CRingArray copied;
    for (int r = 1; r < copy.GetRingNumbers(); ++r) {
        CFigureArray figures;
        copy.GetRing(figures, r);
        copied.AddNewRing(figures);
        copied.SetRingAttr(r - 1, copy.GetRingAttr(r));
    }
    const std::string bytes = RingBytes(copied);
    EXPECT_TRUE(read && RingBytes(*read) == bytes);
    return bytes;
}

} // namespace

// Every way a block or what its layout depends on can change, each made after the block's layout was kept:
// what the set answers then is what a layout made afresh answers (the fonts closed and read again).
TEST(TextSet, AKeptLayoutIsMadeAgainAfterEveryChange) {
    TempFile font("kept.vfn");
    CRingArray box;
    box.AddRectangle(CDPoint(100, 0), CDPoint(600, 800), 0);
    ASSERT_TRUE(WriteUserFontFile(font.path.c_str(), UserFontMetrics(1000, 800), "Mine", "Boxes", {GB2312_CHARSET},
                                  {{'A', 700, &box}}));
    TextDoc d;
    CRingArray line;
    line.AddLine(CDPoint(0, 50), CDPoint(100, 60));
    const int curve = AddRings(d.set, line);
    const int id = d.texts->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(3, 4), "Ab\nKx");
    const int block = d.Block(id);
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a letter typed", [&] { d.texts->SetActiveBlock(block), d.texts->InputChar(nullptr, nullptr, 'q', 1, 0, 0); }},
        {"a double-byte letter typed",
         [&] {
             d.texts->SetActiveBlock(block);
             d.texts->InputString(nullptr, nullptr, kZhong, 2, 0);
         }},
        {"backspace", [&] { d.texts->SetActiveBlock(block), d.texts->InputChar(nullptr, nullptr, 8, 1, 0, 0); }},
        {"Enter", [&] { d.texts->SetActiveBlock(block), d.texts->InputChar(nullptr, nullptr, 13, 1, 0, 0); }},
        {"delete at the start",
         [&] {
             d.texts->SetActiveBlock(block);
             d.texts->GetBlock(block)->caret = 0;
             d.texts->OnKeyDown(nullptr, nullptr, VK_DELETE, 1, 0, 0);
         }},
        {"pasted",
         [&] {
             d.texts->SetActiveBlock(block);
             d.texts->SetSelText(0, 2);
             d.texts->CopySelWordTo(d.texts);
             d.texts->SetSelText(0, 0);
             d.texts->PasteFrom(nullptr, nullptr, d.texts, 0);
         }},
        {"text replaced", [&] { d.texts->ReplaceTextContent(nullptr, block, "Wg y\n7", 1); }},
        {"font", [&] { d.texts->ChangeFontType(nullptr, Font("WenQuanYi Zen Hei"), block); }},
        {"size", [&] { d.texts->SetBlockSize(block, 7, 12); }},
        {"slant", [&] { tagWORDINFO w = Word(WORDATTR_SLANT, 0.2); d.texts->ChangeFontInfo(nullptr, block, &w, 1); }},
        {"word space", [&] { tagWORDINFO w = Word(WORDATTR_WORDSPACE, 0.3); d.texts->ChangeFontInfo(nullptr, block, &w, 1); }},
        {"line space", [&] { tagWORDINFO w = Word(WORDATTR_LINESPACE, 0.5); d.texts->ChangeFontInfo(nullptr, block, &w, 1); }},
        {"baseline", [&] { tagWORDINFO w = Word(WORDATTR_BASELINE, 0.1); d.texts->ChangeFontInfo(nullptr, block, &w, 1); }},
        {"letter case",
         [&] {
             tagWORDINFO w{};
             w.wCode = WORDATTR_LETTERCASE;
             w.value.n = 1;
             d.texts->ChangeFontInfo(nullptr, block, &w, 1);
         }},
        {"line alignment",
         [&] {
             tagWORDINFO w{};
             w.wCode = WORDATTR_LINEALIGN;
             w.value.w = TEXT_ALIGN_CENTRE;
             d.texts->ChangeFontInfo(nullptr, block, &w, 1);
         }},
        {"block alignment", [&] { d.texts->SetBlockAlignStyle(block, TEXT_ALIGN_END); }},
        {"vertical", [&] { d.texts->SetBlockAdvDrct(0, block, TEXT_ADV_DOWN); }},
        {"upwards", [&] { d.texts->SetBlockAdvDrct(0, block, TEXT_ADV_UP); }},
        {"right to left", [&] { d.texts->SetBlockAdvDrct(0, block, TEXT_ADV_LEFT); }},
        {"moved", [&] { d.set.MoveEle(id, CDPoint(2, -1)); }},
        {"turned",
         [&] {
             CMatric m;
             m.SetData(0, 0, 0.8), m.SetData(0, 1, 0.6), m.SetData(1, 0, -0.6), m.SetData(1, 1, 0.8);
             CTextSet::TransformBlock(*d.texts->GetBlock(block), m);
         }},
        {"on an arc",
         [&] {
             tagSTRINGINPUT arc{};
             arc.dRadius = 40, arc.dStartAngle = 30, arc.ptCentre = CDPoint(50, 50);
             int element = 0;
             d.texts->SetBlockAdvToArc(block, &arc, element);
         }},
        {"the arc's radius in place", [&] { d.texts->GetBlock(block)->arc.dRadius = 45; }},
        {"along the curve", [&] { d.texts->SetBlockAlongGraph(block, d.set.GetEleTypeID(curve)); }},
        {"the curve moved", [&] { d.set.MoveEle(curve, CDPoint(0, 5)); }},
        {"placed at the curve's end", [&] { d.texts->GetBlock(block)->info.nCurvePlace = 2; }},
        {"text in place", [&] { d.texts->GetBlock(block)->text += "Z"; }},
        {"back to straight text", [&] { d.texts->SetBlockAdvDrct(0, block, TEXT_ADV_RIGHT); }},
        {"a program font not yet known",
         [&] {
             FONTSTRUCT f{};
             std::strcpy(f.szFontName, "Boxes");
             f.nGroup = FONT_GROUP_USER;
             d.texts->ChangeFontType(nullptr, f, block);
         }},
        {"that font made known", [&] { d.texts->GetFontmetric()->AddUserFont("Boxes", font.path.c_str()); }},
        {"the colour (no layout change)", [&] { d.texts->SetActiveBlock(block), d.texts->ChangeColor(nullptr, 3, 0); }},
    };
    std::string before = LayoutBytes(d, id);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        // The output outline first (the block laid out for it alone), then a paint of the whole block (laid
        // out again with its outlines), then everything else.
        const std::string output = OutputOutline(d, id);
        CRingArray scratch, copied;
        CRingArray* drawn = d.texts->GetKeptTextRingsIn(block, CDRect(-1e6, -1e6, 1e6, 1e6), scratch);
        ASSERT_TRUE(drawn != nullptr);
        const std::string painted = RingBytes(*drawn);
        d.texts->GetTextRings(block, copied);
        EXPECT_TRUE(painted == RingBytes(copied));
        const std::string kept = LayoutBytes(d, id);
        EXPECT_TRUE(output == OutputOutlineAsBefore(d, id));
        EXPECT_TRUE(OutputOutline(d, id) == output);
        d.texts->GetFontmetric()->CloseFontFile(); // every kept layout and letter made again
        const std::string fresh = LayoutBytes(d, id);
        EXPECT_TRUE(kept == fresh);
        // Made from the kept outlines now: the same.
        EXPECT_TRUE(OutputOutline(d, id) == output);
        if (std::string(c.name) != "the colour (no layout change)") {
            EXPECT_FALSE(fresh == before);
        }
        before = fresh;
        d.texts->EndEdit();
    }
}
