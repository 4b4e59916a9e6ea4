// Editing the table under edit: combining and splitting cells, adding and taking out rows and columns,
// line widths, their undo, and merged cells and widths in the body.
#include "testutil.h"

#include <cmath>

using namespace rktest;

namespace {

std::vector<std::vector<int>> Merged(const CTableItem* t) {
    std::vector<std::vector<int>> v;
    for (const CTableMerge& m : t->merged)
        v.push_back({m.r0, m.c0, m.r1, m.c1});
    return v;
}

void Store(CEleSet& set, const TempFile& tmp) {
    CFile f(tmp.path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    set.Serialize(ar);
}

TEST(TableCells, CombinedBlocksHideTheirLinesAndAreSelectedWhole) {
    TableDoc d;
    d.Drag(CDPoint(5, 5), CDPoint(15, 15)); // rows 0..1, columns 0..1
    ASSERT_EQ(d.tables->CombineCells(), 1);
    EXPECT_EQ(Merged(d.T()), (std::vector<std::vector<int>>{{0, 0, 1, 1}}));
    // The frame, the row line beside the last column only, the last column line whole.
    CRingArray rings;
    d.T()->GetRings(rings);
    ASSERT_EQ(rings.GetRingNumbers(), 3);
    EXPECT_NEAR(rings.GetFigure(1, 0).pt[0].x, 20, 1e-9);
    // A press in the block selects all of it; a block reaching into it takes it whole.
    d.Drag(CDPoint(5, 5), CDPoint(5, 5));
    EXPECT_EQ(d.Sel(), (std::vector<int>{0, 0, 1, 1}));
    d.Drag(CDPoint(25, 5), CDPoint(15, 5));
    EXPECT_EQ(d.Sel(), (std::vector<int>{0, 0, 1, 2}));
    EXPECT_EQ(d.tables->CombineCells(), 1); // the larger block replaces the one inside it
    EXPECT_EQ(Merged(d.T()), (std::vector<std::vector<int>>{{0, 0, 1, 2}}));
    EXPECT_EQ(d.tables->CombineCells(), 0); // already one cell
    // Split 1 x 1 leaves the block; 2 x 3 along its own lines undoes the merge. Undo gives each state back.
    EXPECT_EQ(d.tables->SplitCells(1, 1), 0);
    EXPECT_EQ(d.tables->SplitCells(2, 3), 1);
    EXPECT_TRUE(d.T()->merged.empty());
    EXPECT_EQ(d.undo.GetStepNumber(), 3);
    ASSERT_EQ(d.undo.DoUndo(), 1);
    EXPECT_EQ(Merged(d.T()), (std::vector<std::vector<int>>{{0, 0, 1, 2}}));
    ASSERT_EQ(d.undo.DoUndo(), 1);
    EXPECT_EQ(Merged(d.T()), (std::vector<std::vector<int>>{{0, 0, 1, 1}}));
}

TEST(TableCells, SplittingAddsLinesAcrossAndKeepsOtherCellsWhole) {
    TableDoc d;
    d.Drag(CDPoint(25, 5), CDPoint(25, 5)); // row 0, column 2: x 20..30, y 0..10
    ASSERT_EQ(d.tables->SplitCells(3, 2), 1);
    const CTableItem* t = d.T();
    ASSERT_EQ(t->rows, 4);
    ASSERT_EQ(t->cols, 4);
    EXPECT_NEAR(t->RowY(1), 10.0 / 3, 1e-9);
    EXPECT_NEAR(t->RowY(2), 20.0 / 3, 1e-9);
    EXPECT_NEAR(t->RowY(3), 10, 1e-9);
    EXPECT_NEAR(t->ColX(3), 25, 1e-9);
    EXPECT_DOUBLE_EQ(t->size.cx, 30);
    EXPECT_DOUBLE_EQ(t->size.cy, 20);
    // The cells beside the block in its rows, and the one below it, each stay one cell.
    EXPECT_EQ(Merged(t), (std::vector<std::vector<int>>{{0, 0, 2, 0}, {0, 1, 2, 1}, {3, 2, 3, 3}}));
    EXPECT_EQ(d.Sel(), (std::vector<int>{0, 2, 2, 3}));
    // Splitting a merged block along lines it already has only undoes the merge.
    TableDoc e;
    e.Drag(CDPoint(5, 5), CDPoint(15, 15));
    e.tables->CombineCells();
    ASSERT_EQ(e.tables->SplitCells(2, 2), 1);
    EXPECT_EQ(e.T()->rows, 2);
    EXPECT_EQ(e.T()->cols, 3);
    EXPECT_TRUE(e.T()->merged.empty());
    // Counts outside 1 .. TABLE_MAX_SPLIT, or no selection, change nothing.
    const int bad[][2] = {{0, 1}, {1, 0}, {-2, 2}, {CTableSet::TABLE_MAX_SPLIT + 1, 1}};
    for (const auto& b : bad)
        EXPECT_EQ(e.tables->SplitCells(b[0], b[1]), 0) << b[0] << " " << b[1];
    e.tables->OnKeyDown(nullptr, nullptr, VK_ESCAPE, 1, 0, 0);
    EXPECT_EQ(e.tables->SplitCells(2, 2), 0);
}

TEST(TableCells, RowsAndColumnsAreAddedAfterTheSelectionAndTakenOut) {
    TableDoc d;
    // Without a selection the row goes after the last, as high as it.
    ASSERT_EQ(d.tables->AddOneRow(), 1);
    EXPECT_EQ(d.T()->rows, 3);
    EXPECT_DOUBLE_EQ(d.T()->size.cy, 30);
    EXPECT_EQ(d.tables->DelSelectRow(), 0); // nothing selected
    // A block over rows 0..1 of column 0, then a row after row 0: the block grows over it.
    d.Drag(CDPoint(5, 5), CDPoint(5, 15));
    d.tables->CombineCells();
    d.Drag(CDPoint(15, 5), CDPoint(15, 5));
    ASSERT_EQ(d.tables->AddOneRow(), 1);
    EXPECT_EQ(d.T()->rows, 4);
    EXPECT_NEAR(d.T()->RowY(2), 20, 1e-9);
    EXPECT_EQ(Merged(d.T()), (std::vector<std::vector<int>>{{0, 0, 2, 0}}));
    ASSERT_EQ(d.tables->AddOneCol(), 1); // after column 1, as wide
    EXPECT_EQ(d.T()->cols, 4);
    EXPECT_DOUBLE_EQ(d.T()->size.cx, 40);
    EXPECT_NEAR(d.T()->ColX(3), 30, 1e-9);
    // Taking out rows 1..2 shrinks the block to its first row (then no block) and the table.
    d.Drag(CDPoint(35, 15), CDPoint(35, 25));
    EXPECT_EQ(d.Sel(), (std::vector<int>{1, 3, 2, 3}));
    ASSERT_EQ(d.tables->DelSelectRow(), 1);
    EXPECT_EQ(d.T()->rows, 2);
    EXPECT_DOUBLE_EQ(d.T()->size.cy, 20);
    EXPECT_TRUE(d.T()->merged.empty());
    EXPECT_TRUE(d.Sel().empty());
    ASSERT_TRUE(CTableItem::AreLinesSound(d.T()->rowAt, d.T()->rows));
    // The last row or column is never taken out.
    d.Drag(CDPoint(5, 5), CDPoint(35, 15));
    EXPECT_EQ(d.tables->DelSelectRow(), 0);
    EXPECT_EQ(d.tables->DelSelectCol(), 0);
    d.Drag(CDPoint(5, 5), CDPoint(5, 5));
    ASSERT_EQ(d.tables->DelSelectCol(), 1);
    EXPECT_EQ(d.T()->cols, 3);
    EXPECT_DOUBLE_EQ(d.T()->size.cx, 30);
    // None of it without the table under edit.
    d.tables->SetActive(0);
    EXPECT_EQ(d.tables->AddOneRow(), 0);
    EXPECT_EQ(d.tables->AddOneCol(), 0);
}

TEST(TableCells, LineStylesWidenTheNamedLinesOfTheSelection) {
    // Block rows 0..1, columns 0..1 of the 2 x 3 table: which pieces each choice widens, as
    // (row line?, line, beside) triples.
    struct Piece {
        bool rowLine;
        int line, beside;
    };
    const struct {
        int style;
        std::vector<Piece> widened;
    } cases[] = {
        {TABLE_LINES_OUTER, {{true, 0, 0}, {true, 0, 1}, {true, 2, 1}, {false, 0, 1}, {false, 2, 0}}},
        {TABLE_LINES_INNER, {{true, 1, 0}, {true, 1, 1}, {false, 1, 0}, {false, 1, 1}}},
        {TABLE_LINES_TOP, {{true, 0, 0}, {true, 0, 1}}},
        {TABLE_LINES_BOTTOM, {{true, 2, 0}, {true, 2, 1}}},
        {TABLE_LINES_LEFT, {{false, 0, 0}, {false, 0, 1}}},
        {TABLE_LINES_RIGHT, {{false, 2, 0}, {false, 2, 1}}},
        {TABLE_LINES_INNER_HORZ, {{true, 1, 1}}},
        {TABLE_LINES_INNER_VERT, {{false, 1, 1}}},
    };
    for (const auto& c : cases) {
        TableDoc d;
        d.Drag(CDPoint(5, 5), CDPoint(15, 15));
        ASSERT_EQ(d.tables->ChangeTableLineStyle(c.style, 0.5), 1) << c.style;
        for (const Piece& p : c.widened)
            EXPECT_DOUBLE_EQ(d.T()->PieceWidth(p.rowLine, p.line, p.beside), 0.5) << c.style;
        EXPECT_DOUBLE_EQ(d.T()->PieceWidth(true, 0, 2), 0.2) << c.style; // beside the block
        EXPECT_DOUBLE_EQ(d.T()->PieceWidth(false, 3, 0), 0.2) << c.style;
    }
    TableDoc d;
    d.Drag(CDPoint(5, 5), CDPoint(15, 15));
    ASSERT_EQ(d.tables->ChangeTableLineStyle(TABLE_LINES_ALL, 0.5), 1);
    EXPECT_DOUBLE_EQ(d.T()->PieceWidth(true, 1, 0), 0.5);
    EXPECT_DOUBLE_EQ(d.T()->PieceWidth(false, 2, 1), 0.5);
    EXPECT_EQ(d.tables->ChangeTableLineStyle(TABLE_LINES_ALL, 0.5), 0); // the same again
    for (double bad : {-0.1, std::nan(""), (double)INFINITY})
        EXPECT_EQ(d.tables->ChangeTableLineStyle(TABLE_LINES_ALL, bad), 0) << bad;
    EXPECT_EQ(d.tables->ChangeTableLineStyle(9, 1), 0);
    // Back to the table's own width everywhere, the width tables go.
    ASSERT_EQ(d.tables->ChangeTableLineStyle(TABLE_LINES_ALL, 0.2), 1);
    EXPECT_TRUE(d.T()->rowLineWidth.empty());
}

TEST(TableCells, MergedCellsAndWidthsAreStoredMirroredAndDamagedOnesRefused) {
    TempFile tmp("cells.bin");
    {
        TableDoc d;
        d.Drag(CDPoint(5, 5), CDPoint(15, 15));
        d.tables->CombineCells();
        d.tables->ChangeTableLineStyle(TABLE_LINES_OUTER, 0.7);
        // A copy takes the cells along; mirroring turns them end for end.
        CEleSet other{DefaultPalette()};
        const int copy = d.set.CopyEleToDest(&other, d.id, 0, 0);
        ASSERT_GE(copy, 0);
        EXPECT_EQ(Merged(other.GetTableSet()->GetItem(0)), Merged(d.T()));
        Store(d.set, tmp);
        CDPoint base(15, 0);
        d.set.StretchEle(d.id, base, -1, 1);
        EXPECT_EQ(Merged(d.T()), (std::vector<std::vector<int>>{{0, 1, 1, 2}}));
        EXPECT_DOUBLE_EQ(d.T()->PieceWidth(false, 3, 0), 0.7);
        EXPECT_DOUBLE_EQ(d.T()->PieceWidth(true, 0, 2), 0.7);
        EXPECT_DOUBLE_EQ(d.T()->PieceWidth(true, 0, 0), 0.2);
    }
    const std::vector<BYTE> good = tmp.Bytes();
    {
        Doc back;
        ASSERT_EQ(LoadCause(tmp, back), -1);
        const CTableItem* t = back.set.GetTableSet()->GetItem(0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Merged(t), (std::vector<std::vector<int>>{{0, 0, 1, 1}}));
        EXPECT_DOUBLE_EQ(t->PieceWidth(false, 0, 1), 0.7);
        EXPECT_DOUBLE_EQ(t->PieceWidth(false, 1, 0), 0.2);
        EXPECT_NEAR(t->ColX(1), 10, 1e-12);
    }
    // After the 48 bytes and the three line fractions: the block count, the block, the width flag.
    const size_t cells = 1044 + 20 + 48 + 24;
    const struct {
        const char* what;
        size_t offset;
        int value;
    } cases[] = {
        {"a block beyond the table", cells + 4 + 8, 2},
        {"a block turned round", cells + 4 + 12, -1},
        {"more blocks than bytes", cells, 1000},
        {"a width flag of 2", cells + 4 + 16, 2},
    };
    for (const auto& c : cases)
        ExpectPatchRefused(tmp, good, c.offset, c.value, c.what);
    ExpectPatchRefused(tmp, good, cells + 4 + 16 + 4, -1.0, "a negative width");
}

TEST(TableCells, SelectedCellsAreInvertedOnTheirPageAndBackWhenDrawnAgain) {
    TableDoc d;
    Canvas c;
    EXPECT_EQ(d.tables->DrawSelCells(&c.dc, &c.out, 0), 0); // nothing selected
    d.Drag(CDPoint(25, 5), CDPoint(25, 5));
    EXPECT_EQ(d.tables->DrawSelCells(&c.dc, &c.out, 1), 0); // another page
    const std::vector<COLORREF> before = c.Pixels();
    ASSERT_EQ(d.tables->DrawSelCells(&c.dc, &c.out, 0), 1);
    const CPoint inside = c.out.PPtoCP(CDPoint(25, 5)), beside = c.out.PPtoCP(CDPoint(15, 5));
    EXPECT_NE(c.dc.GetPixel(inside.x, inside.y), kWhite);
    EXPECT_EQ(c.dc.GetPixel(beside.x, beside.y), kWhite);
    d.tables->DrawSelCells(&c.dc, &c.out, 0);
    EXPECT_EQ(c.Pixels(), before);
}

} // namespace
