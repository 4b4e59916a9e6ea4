// The text set's selected stretch, clipboard text and Delete key, and the element set's clipboard
// emptying and page copies.
#include "testutil.h"

using namespace rktest;

namespace {

const char kZhong[] = "\xD6\xD0"; // one double-byte character of code page 936

struct ClipDoc : Doc {
    CTextSet* texts = set.GetTextSet();
    int Text(const char* content, CDPoint at = CDPoint(0, 0)) {
        return texts->AddNewTextBlock(nullptr, nullptr, 0, at, content);
    }
    std::string Content(int id) { return texts->GetBlock(set.GetEleTypeID(id))->text; }
};

TEST(TextClipboard, SelectionCopyPasteAndDeleteKeepDoubleByteCharactersWhole) {
    ClipDoc d;
    const std::string source = std::string("A") + kZhong + "BC";
    const int id = d.Text(source.c_str());
    // No current block: nothing can be selected.
    EXPECT_EQ(d.texts->SetSelText(0, 2), 0);
    ASSERT_EQ(d.texts->SetActiveBlock(d.set.GetEleTypeID(id)), 1);
    // Offsets inside the double-byte character fall back to its start; the order does not matter.
    ASSERT_EQ(d.texts->SetSelText(4, 2), 1);
    EXPECT_EQ(d.texts->GetSelText(), std::string(kZhong) + "B");
    EXPECT_EQ(d.texts->SetSelText(2, 2), 1);
    EXPECT_EQ(d.texts->HasSelText(), 0);

    ClipDoc clip;
    EXPECT_EQ(d.texts->CopySelWordTo(clip.texts), 0); // nothing selected: the clipboard stays empty
    EXPECT_EQ(clip.texts->HasCopiedText(), 0);
    d.texts->SetSelText(1, 3);
    ASSERT_EQ(d.texts->CopySelWordTo(clip.texts), 1);
    EXPECT_EQ(clip.texts->GetCopiedText(), kZhong);

    // Delete takes the selection, then the whole character after the caret, one undo step each.
    d.Start();
    EXPECT_EQ(d.texts->OnKeyDown(nullptr, nullptr, VK_DELETE, 0, 0, 0), 1);
    d.End();
    EXPECT_EQ(d.Content(id), "ABC");
    EXPECT_EQ(d.texts->GetCaretOffset(), 1);
    EXPECT_EQ(d.texts->OnKeyDown(nullptr, nullptr, 'X', 1, 0, 0), 0); // other keys change nothing
    // Paste in place of a selection.
    d.texts->SetSelText(1, 2);
    d.Start();
    EXPECT_EQ(d.texts->PasteFrom(nullptr, nullptr, clip.texts, 0), 1);
    d.End();
    EXPECT_EQ(d.Content(id), std::string("A") + kZhong + "C");
    ASSERT_EQ(d.undo.DoUndo(), 1);
    EXPECT_EQ(d.Content(id), "ABC");
    ASSERT_EQ(d.undo.DoUndo(), 1);
    EXPECT_EQ(d.Content(id), source);

    // Out of edit mode nothing is pasted or deleted.
    d.texts->EndEdit();
    EXPECT_EQ(d.texts->PasteFrom(nullptr, nullptr, clip.texts, 0), 0);
    EXPECT_EQ(d.texts->OnKeyDown(nullptr, nullptr, VK_DELETE, 1, 0, 0), 0);
    // Emptying the clipboard set drops its text too.
    clip.set.ClearMyself();
    EXPECT_EQ(clip.texts->HasCopiedText(), 0);
}

TEST(PageCopies, ReplaceCopyMovesEveryElementAndReplacesTheNamedTexts) {
    ClipDoc d;
    const int square = AddSquare(d.set, 0, 0, 10, 10);
    const int name = d.Text("NAME", CDPoint(20, 0));
    d.Text("KEEP", CDPoint(20, 20));
    CDWordArray ids;
    ASSERT_EQ(d.set.GetAllEleID(ids, 0), 3);
    CWordArray blocks;
    blocks.Add((WORD)d.set.GetEleTypeID(name));
    CStringArray cells;
    cells.Add("Li");
    CDWordArray lengths;
    lengths.Add(4);
    d.Start();
    EXPECT_EQ(d.set.ReplaceCopy(nullptr, nullptr, ids, blocks, cells, lengths, 30, 40, 0), 3);
    d.End();
    CDWordArray after;
    ASSERT_EQ(d.set.GetAllEleID(after, 0), 6);
    const CDRect source = d.set.GetEleRect(square), moved = d.set.GetEleRect((int)after[3]);
    EXPECT_DOUBLE_EQ(moved.left - source.left, 30);
    EXPECT_DOUBLE_EQ(moved.top - source.top, 40);
    EXPECT_EQ(d.Content((int)after[4]), "Li");
    EXPECT_EQ(d.Content((int)after[5]), "KEEP");
    EXPECT_EQ(d.texts->GetBlock(d.set.GetEleTypeID((int)after[5]))->origin, CDPoint(50, 60));
    EXPECT_EQ(d.Content(name), "NAME"); // the sources stay as they were
    // One undo step takes every copy back.
    ASSERT_EQ(d.undo.DoUndo(), 1);
    CDWordArray undone;
    EXPECT_EQ(d.set.GetAllEleID(undone, 0), 3);
}

} // namespace
