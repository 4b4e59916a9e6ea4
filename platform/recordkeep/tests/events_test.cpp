// The text tool's and the table tool's events in the sets: caret placing, dragging a selection, new
// blocks typed where nothing was, caret keys, moving table lines and selecting cells, and moved lines in
// the body.
#include "testutil.h"

#include <cmath>

using namespace rktest;

namespace {

const char kZhong[] = "\xD6\xD0"; // one double-byte character of code page 936

struct TextDoc : Doc {
    CTextSet* texts = set.GetTextSet();
    TextDoc() {
        FONTSTRUCT f{};
        std::strncpy(f.szFontName, "DejaVu Sans", FONT_NAME_SIZE - 1);
        f.nGroup = FONT_GROUP_SYSTEM;
        texts->SetDefaultFont(f);
        texts->SetDefaultSize(10, 10);
    }
    int Add(CDPoint at, const char* text, int page = 0) {
        return set.GetEleTypeID(texts->AddNewTextBlock(nullptr, nullptr, page, at, text));
    }
    // The middle of the cell of character k of the block, as laid out.
    CDPoint Cell(int block, int k) {
        std::vector<CTextSet::Glyph> g;
        texts->LayoutBlock(block, g);
        return CDPoint(g[(size_t)k].cell.x + g[(size_t)k].advance / 2, g[(size_t)k].cell.y + 5);
    }
    int Press(CDPoint p, int page = 0) { return texts->OnLButtonDown(nullptr, nullptr, MK_LBUTTON, &p, page); }
    int Move(CDPoint p) { return texts->OnMouseMove(nullptr, nullptr, MK_LBUTTON, &p, 0); }
    int Release(CDPoint p) { return texts->OnLButtonUp(nullptr, nullptr, 0, &p, 0); }
    int Key(UINT key) { return texts->OnKeyDown(nullptr, nullptr, key, 1, 0, 0); }
};

TEST(TextEvents, PressPlacesTheCaretAndDraggingSelects) {
    TextDoc d;
    const int block = d.Add(CDPoint(0, 0), "abcd");
    d.texts->SetTextMode(1);
    // Just right of the middle of "c" the caret stands after it; just left, before it.
    const CDPoint c = d.Cell(block, 2);
    ASSERT_EQ(d.Press(c + CDPoint(0.3, 0)), 1);
    EXPECT_EQ(d.texts->GetCurrBlock(), block);
    EXPECT_EQ(d.texts->GetCaretOffset(), 3);
    d.Release(c + CDPoint(0.3, 0));
    EXPECT_FALSE(d.texts->HasSelText());
    d.Press(c - CDPoint(0.3, 0));
    EXPECT_EQ(d.texts->GetCaretOffset(), 2);
    // Dragging beyond the end selects up to the end; back over the press selects the other way.
    EXPECT_EQ(d.Move(CDPoint(500, 5)), 1);
    EXPECT_EQ(d.texts->GetSelText(), "cd");
    EXPECT_EQ(d.Move(CDPoint(500, 6)), 0); // the same boundary: nothing new
    d.Release(d.Cell(block, 0) - CDPoint(3, 0));
    EXPECT_EQ(d.texts->GetSelText(), "ab");
    EXPECT_EQ(d.texts->GetCaretOffset(), 0);
    // A move without the button, or after the release, selects nothing more.
    EXPECT_EQ(d.Move(CDPoint(500, 5)), 0);
    EXPECT_EQ(d.texts->GetSelText(), "ab");
    // Delete takes the stretch away.
    d.Start();
    EXPECT_EQ(d.Key(VK_DELETE), 1);
    d.End();
    EXPECT_EQ(d.texts->GetBlock(block)->text, "cd");
}

TEST(TextEvents, PickingTakesTheUpperUnlockedBlockOfThePage) {
    TextDoc d;
    const int lower = d.Add(CDPoint(0, 0), "wwww");
    const int upper = d.Add(CDPoint(5, 0), "wwww");
    const int other = d.Add(CDPoint(0, 40), "wwww", 1);
    const CDPoint both = d.Cell(upper, 0);
    d.Press(both);
    EXPECT_EQ(d.texts->GetCurrBlock(), upper);
    d.set.SetEleAttr(d.set.GetTextRelEleID(upper), ELE_ATTR_LOCKED);
    d.Press(both);
    EXPECT_EQ(d.texts->GetCurrBlock(), lower);
    // The block of page 1 is not there on page 0.
    d.Press(d.Cell(other, 0));
    EXPECT_EQ(d.texts->GetCurrBlock(), -1);
    d.Press(d.Cell(other, 0), 1);
    EXPECT_EQ(d.texts->GetCurrBlock(), other);
}

TEST(TextEvents, TypingWhereNothingWasStartsABlockThatOneUndoTakesBack) {
    TextDoc d;
    d.texts->SetTextMode(1);
    const CDPoint at(20, 30);
    EXPECT_EQ(d.Press(at), 1);
    EXPECT_EQ(d.texts->GetCurrBlock(), -1);
    EXPECT_EQ(d.set.GetEleNumber(), 0);
    // Backspace and other control characters start nothing.
    d.Start();
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 8, 1, 0, 0), 0);
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 27, 1, 0, 0), 0);
    d.End();
    EXPECT_EQ(d.set.GetEleNumber(), 0);
    d.Start();
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 'x', 1, 0, 0), 1);
    EXPECT_EQ(d.texts->InputChar(nullptr, nullptr, 'y', 1, 0, 0), 1);
    d.End();
    ASSERT_EQ(d.set.GetEleNumber(), 1);
    const int block = d.texts->GetCurrBlock();
    ASSERT_GE(block, 0);
    EXPECT_EQ(d.texts->GetBlock(block)->text, "xy");
    EXPECT_EQ(d.texts->GetBlock(block)->origin, at);
    const int id = d.set.GetTextRelEleID(block);
    EXPECT_TRUE(d.set.IsEleValid(id));
    ASSERT_EQ(d.undo.DoUndo(), 1);
    EXPECT_FALSE(d.set.IsEleValid(id));
    // Outside text mode a press on nothing leaves typing with nowhere to go.
    TextDoc e;
    e.Press(at);
    EXPECT_EQ(e.texts->InputString(nullptr, nullptr, "ab", 2, 0), 0);
    EXPECT_EQ(e.set.GetEleNumber(), 0);
}

TEST(TextEvents, CaretKeys) {
    TextDoc d;
    const std::string text = std::string("a") + kZhong + "b\ncd";
    const int block = d.Add(CDPoint(0, 0), text.c_str());
    d.texts->SetActiveBlock(block); // caret at the end, 7
    const struct {
        UINT key;
        int from, to;
    } cases[] = {
        {VK_LEFT, 7, 6},  {VK_LEFT, 4, 3},  {VK_LEFT, 3, 1}, // the double-byte character at 1 is one step
        {VK_LEFT, 0, 0},  {VK_RIGHT, 1, 3}, {VK_RIGHT, 7, 7}, {VK_HOME, 6, 5}, {VK_HOME, 3, 0},
        {VK_END, 1, 4},   {VK_END, 5, 7},   {VK_DOWN, 1, 6}, // below "a": after "c"
        {VK_UP, 7, 3},                                        // above the end of "cd": after the wide one
        {VK_UP, 1, 1},    {VK_DOWN, 6, 6},  {'A', 1, 1},
    };
    for (const auto& c : cases) {
        d.texts->GetBlock(block)->caret = c.from;
        d.Key(c.key);
        EXPECT_EQ(d.texts->GetCaretOffset(), c.to) << c.key << " from " << c.from;
    }
    // A key ends a selection even when the caret stays.
    d.texts->SetSelText(0, 3);
    d.texts->GetBlock(block)->caret = 0;
    EXPECT_EQ(d.Key(VK_LEFT), 1);
    EXPECT_FALSE(d.texts->HasSelText());
}

TEST(TextEvents, TurnedTextIsPickedWhereItIsDrawn) {
    TextDoc d;
    const int block = d.Add(CDPoint(0, 0), "abcd");
    CMatric turn; // a quarter turn about the origin
    turn.SetData(0, 0, 0), turn.SetData(0, 1, 1), turn.SetData(1, 0, -1), turn.SetData(1, 1, 0);
    ASSERT_EQ(CTextSet::TransformBlock(*d.texts->GetBlock(block), turn), 1);
    std::vector<CTextSet::Glyph> g;
    d.texts->LayoutBlock(block, g); // framed cells
    // The drawn middle of "c": its framed cell corner plus half an advance along the turned line and half
    // a height across it.
    const CDPoint mid = g[2].cell + CDPoint(0, g[2].advance / 2 + 0.3) + CDPoint(-5, 0);
    d.Press(mid);
    EXPECT_EQ(d.texts->GetCurrBlock(), block);
    EXPECT_EQ(d.texts->GetCaretOffset(), 3);
}

// ---- Tables ----

TEST(TableEvents, ActiveTableAndItsFlags) {
    TableDoc d;
    EXPECT_EQ(d.tables->GetActiveTypeID(), d.index);
    EXPECT_EQ(d.tables->IsActive(), 1);
    EXPECT_EQ(d.tables->SetActiveTypeID(99), 0);
    EXPECT_EQ(d.tables->GetActiveTypeID(), -1);
    EXPECT_EQ(d.tables->IsActive(), 0);
    d.tables->SetActive(1); // nothing to be active on
    EXPECT_EQ(d.tables->IsActive(), 0);
    EXPECT_EQ(d.Press(CDPoint(5, 5)), 0);
    d.tables->SetActiveTypeID(d.index);
    EXPECT_EQ(d.Press(CDPoint(5, 5), 1), 0); // another page
    EXPECT_EQ(d.Press(CDPoint(50, 50)), 0);  // outside
    d.set.RemoveAll();
    EXPECT_EQ(d.tables->GetActiveTypeID(), -1);
}

TEST(TableEvents, CellsAreSelectedByPressAndDragAndMovedByKeys) {
    TableDoc d;
    d.Drag(CDPoint(5, 5), CDPoint(5, 5));
    EXPECT_EQ(d.Sel(), (std::vector<int>{0, 0, 0, 0}));
    d.Drag(CDPoint(25, 15), CDPoint(5, 5)); // from the far cell back to the first
    EXPECT_EQ(d.Sel(), (std::vector<int>{0, 0, 1, 2}));
    d.Drag(CDPoint(15, 5), CDPoint(100, 100)); // beyond the table: held to its last cell
    EXPECT_EQ(d.Sel(), (std::vector<int>{0, 1, 1, 2}));
    const struct {
        UINT key;
        std::vector<int> sel;
    } keys[] = {
        {VK_LEFT, {1, 1, 1, 1}}, {VK_LEFT, {1, 0, 1, 0}}, {VK_LEFT, {1, 0, 1, 0}},
        {VK_UP, {0, 0, 0, 0}},   {VK_RIGHT, {0, 1, 0, 1}}, {VK_ESCAPE, {}},
    };
    for (const auto& k : keys) {
        d.tables->OnKeyDown(nullptr, nullptr, k.key, 1, 0, 0);
        EXPECT_EQ(d.Sel(), k.sel) << k.key;
    }
    EXPECT_EQ(d.tables->OnKeyDown(nullptr, nullptr, VK_LEFT, 1, 0, 0), 0); // nothing selected
}

TEST(TableEvents, LinesMoveHeldBetweenTheirNeighboursAndUndoBack) {
    TableDoc d;
    // The first column line from x 10 to 14: the outline and the hit codes follow it.
    d.Start();
    d.Drag(CDPoint(10.2, 5), CDPoint(14, 7));
    d.End();
    EXPECT_DOUBLE_EQ(d.T()->ColX(1), 14);
    EXPECT_DOUBLE_EQ(d.T()->ColX(2), 20);
    EXPECT_TRUE(d.Sel().empty()); // a line press selects no cell
    d.set.ClearSelElements();
    d.set.AppendNewSelEleID(d.id);
    int hit = -1;
    EXPECT_EQ(d.set.GetCursorStatus(CDPoint(14, 5), 0.5, 0, hit), 21);
    EXPECT_EQ(d.set.GetCursorStatus(CDPoint(10, 5), 0.5, 0, hit), 22);
    CRingArray rings;
    d.set.GetRealGraphRing(rings, d.id);
    ASSERT_EQ(rings.GetRingNumbers(), 4); // frame, row line, the two column lines
    EXPECT_NEAR(rings.GetFigure(2, 0).pt[0].x, 14, 1e-9);
    // Dragged past its neighbour, the row line stops short of the edge; without a group it makes one.
    d.Drag(CDPoint(20, 10.1), CDPoint(20, 35));
    EXPECT_GT(d.T()->RowY(1), 19.5);
    EXPECT_LT(d.T()->RowY(1), 20);
    EXPECT_EQ(d.undo.GetStepNumber(), 2);
    ASSERT_EQ(d.undo.DoUndo(), 1);
    EXPECT_DOUBLE_EQ(d.T()->RowY(1), 10);
    ASSERT_EQ(d.undo.DoUndo(), 1);
    EXPECT_DOUBLE_EQ(d.T()->ColX(1), 10);
    // A stretch mirrored across x turns the lines end for end.
    d.Drag(CDPoint(10.2, 5), CDPoint(6, 5));
    CDPoint base(0, 0);
    d.set.StretchEle(d.id, base, -1, 1);
    EXPECT_NEAR(d.T()->ColX(1), -20, 1e-9);
    EXPECT_NEAR(d.T()->ColX(2), -6, 1e-9);
}

TEST(TableEvents, MovedLinesAreStoredAndDamagedOnesRefused) {
    TempFile tmp("table.bin");
    {
        TableDoc d;
        d.Drag(CDPoint(20, 3), CDPoint(25, 3));
        CFile f(tmp.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        d.set.Serialize(ar);
    }
    const std::vector<BYTE> good = tmp.Bytes();
    {
        Doc back;
        ASSERT_EQ(LoadCause(tmp, back), -1);
        const CTableItem* t = back.set.GetTableSet()->GetItem(0);
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->RowY(1), 10);
        EXPECT_DOUBLE_EQ(t->ColX(1), 10);
        EXPECT_DOUBLE_EQ(t->ColX(2), 25);
    }
    const size_t lines = 1044 + 20 + 48; // the row line, then the two column lines
    const struct {
        const char* what;
        size_t offset;
        double value;
    } cases[] = {
        {"a line at the edge", lines, 1.0},
        {"a line before the one before", lines + 16, 0.2},
        {"a line outside", lines + 8, -0.5},
        {"not a number", lines + 8, std::nan("")},
    };
    for (const auto& c : cases)
        ExpectPatchRefused(tmp, good, c.offset, c.value, c.what);
    // Fractions for a count of lines the table does not have.
    std::vector<BYTE> b = good;
    const int rows = 3;
    std::memcpy(b.data() + 1044 + 20 + 32, &rows, 4);
    tmp.Write(b);
    Doc target;
    EXPECT_EQ(LoadCause(tmp, target), CArchiveException::badIndex);
}

} // namespace
