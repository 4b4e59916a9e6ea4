// The edit view's text input, caret and text messages, through the design host with a real document and
// text set.
#include "editcmdfixture.h"
#include "editcmdids.h"
#include "pathhostkit.h"
#include "pathkinds.h"
#include "textset.h"

#include <string>

namespace {

// Sends window messages to the edit view, or calls its handlers directly, and then checks the text
// set, caret, paths, palette, undo steps and modified flag. The tests pass element ids around:
// AddText returns one, BlockOf turns it into the block id the text set works with, and TextOf
// reads the text back through that. A command that opens a dialog needs its answer registered with
// OnNextModal first, because the dialog is modal and the call returns only once it has closed.
// Redraw checks depend on the view's update region, which Validate empties beforehand.
class EditTextTest : public EditCommandTest {
protected:
    CTextSet* Texts() { return MorGetTextSet(&Set()); }
    // A text element with its block; returns the element.
    int AddText(const char* text, CDPoint at = CDPoint(20, 20)) {
        return Texts()->AddNewTextBlock(view, view->GetDrawOutput(), 0, at, text);
    }
    // For a text element the type id is the number of its block in the text set, so it must not be
    // passed where an element id is wanted.
    int BlockOf(int element) { return Set().GetEleTypeID(element); }
    std::string TextOf(int element) {
        CString s;
        Texts()->GetTextPara(BlockOf(element), s);
        return std::string(s);
    }
    // Paints the view so that nothing is left to redraw.
    void Validate() { view->ValidateRect(nullptr); }
    // GetUpdateRect returns zero when the update region is empty, so whatever was invalidated
    // since the last Validate counts, setup included.
    bool AnythingToRedraw() {
        CRect r;
        return view->GetUpdateRect(&r) != FALSE;
    }
};

} // namespace

TEST_F(EditTextTest, AnInputMethodResultGoesIntoTheEditedBlockAsOneString) {
    const int text = AddText("AB");
    // Composed and typed characters go to the active block, not to the selection; nothing is
    // selected in this test.
    ASSERT_TRUE(Texts()->SetActiveBlock(BlockOf(text)));
    // Without a result string the message is the window's default business.
    view->SendMessage(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    EXPECT_EQ(TextOf(text), "AB");
    EXPECT_FALSE(doc->IsModified());

    const char two[] = "\xD6\xD0\xCE\xC4"; // two double-byte characters
    EXPECT_EQ(winport::user::ImeCompose(view->m_hWnd, two), 1);
    EXPECT_EQ(TextOf(text), std::string("AB") + two);
    EXPECT_TRUE(doc->IsModified());
    // The insertion has to close any undo group it opens, or later edits could end up in the same
    // group.
    EXPECT_FALSE(doc->m_UndoRedo.IsGroupOpen());

    // Typed characters go in the same way.
    view->SendMessage(WM_CHAR, 'C', 1);
    EXPECT_EQ(TextOf(text), std::string("AB") + two + "C");
}

TEST_F(EditTextTest, AttributeCodeTwentyThreeSetsHeightAndWidthOfTheSelectedBlocks) {
    const int text = AddText("AB");
    Select({text});
    double size = 12.5;
    // LPARAM carries the address of a double. SendMessage returns only after the message is
    // handled, so a local variable lives long enough.
    EXPECT_EQ(view->SendMessage(WM_FONTATTRCHANGE, FONTATTR_HEIGHT_WIDTH, (LPARAM)&size), 1);
    const CTextBlock* b = Texts()->GetBlock(BlockOf(text));
    EXPECT_DOUBLE_EQ(b->info.dCharHeight, 12.5);
    EXPECT_DOUBLE_EQ(b->info.dCharWidth, 12.5);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    // One undo brings back the height of 10 that the new block started with.
    EXPECT_DOUBLE_EQ(Texts()->GetBlock(BlockOf(text))->info.dCharHeight, 10);
}

TEST_F(EditTextTest, AnAttributeChangeThatNoBlockTakesRedrawsNothing) {
    Select({AddLine(CDPoint(0, 0), CDPoint(10, 0))});
    double size = 4;
    // Adding and selecting the line may have invalidated the view, so the region is emptied just
    // before the message under test.
    Validate();
    EXPECT_EQ(view->SendMessage(WM_FONTATTRCHANGE, FONTATTR_WORD_SPACE, (LPARAM)&size), 1);
    EXPECT_FALSE(AnythingToRedraw());
    EXPECT_TRUE(doc->IsModified()); // marked in any case
    // A code outside the table, or a value that is missing, changes nothing either.
    const int text = AddText("AB");
    // With a text block now selected, only the unknown code 99 or the null value can be why
    // nothing changes.
    Select({text});
    EXPECT_EQ(view->SendMessage(WM_FONTATTRCHANGE, 99, (LPARAM)&size), 1);
    EXPECT_EQ(view->SendMessage(WM_FONTATTRCHANGE, FONTATTR_WORD_SPACE, 0), 1);
    EXPECT_FALSE(AnythingToRedraw());
}

TEST_F(EditTextTest, TheCaretIsKeptTwentyFourPixelsInsideTheView) {
    CRect client;
    view->GetClientRect(&client);
    ASSERT_GT(client.Width(), 100);
    double height = 5;
    EXPECT_EQ(view->SendMessage(WM_CHANGECARETHEIGHT, 0, (LPARAM)&height), 1);
    winport::CaretState caret = winport::GetCaretState();
    EXPECT_EQ(caret.owner, view->m_hWnd);
    EXPECT_EQ(caret.width, GetSystemMetrics(SM_CYBORDER));
    // The message gives the height in page units, while the caret is measured in pixels, hence the
    // conversion of the same 5.0.
    EXPECT_EQ(caret.height, view->GetDrawOutput()->PPtoCP(5.0));

    struct Case {
        CPoint at;     // client pixel of the caret point before
        CPoint placed; // where the caret ends
    };
    const int w = client.Width(), h = client.Height();
    // Each coordinate is held between 24 and the client size less 24: x = 10 becomes 24, w - 5
    // becomes w - 24 and y = 3 becomes 24, while (100, h / 2) is already inside and stays.
    const Case cases[] = {{CPoint(10, h / 2), CPoint(24, h / 2)},
                          {CPoint(100, h / 2), CPoint(100, h / 2)},
                          {CPoint(w - 5, 30), CPoint(w - 24, 30)},
                          {CPoint(60, 3), CPoint(60, 24)}};
    for (const Case& c : cases) {
        // Packs both coordinates into one label for a failure message: (60, 3) shows as 600003.
        SCOPED_TRACE(c.at.x * 10000 + c.at.y);
        CDPoint page = view->GetDrawOutput()->CPtoPP(c.at);
        EXPECT_EQ(view->SendMessage(WM_CHANGECARETPOS, 0, (LPARAM)&page), 1);
        caret = winport::GetCaretState();
        // The point went from pixels to page units and back, so rounding may shift it by a pixel.
        EXPECT_NEAR(caret.pos.x, c.placed.x, 1);
        EXPECT_NEAR(caret.pos.y, c.placed.y, 1);
        EXPECT_TRUE(caret.Visible());
        // The handler also writes the corrected point back through LPARAM: for the first case page
        // must now convert to about x = 24, not the 10 that was sent.
        const CPoint now = view->GetDrawOutput()->PPtoCP(page);
        EXPECT_EQ(now.x, caret.pos.x);
        EXPECT_EQ(now.y, caret.pos.y);
    }
    EXPECT_EQ(view->SendMessage(WM_DESTROYCARET, 0, 0), 1);
    EXPECT_FALSE(winport::GetCaretState().Visible());
    DestroyCaret();
}

TEST_F(EditTextTest, QuickInputMakesABlockAtTheOriginOrReplacesTheSelectedText) {
    auto type = [](const char* text) {
        winport::user::OnNextModal<CDlgTextQuickInput>([text](CDlgTextQuickInput& d) {
            winport::user::Type(&d, IDC_QUICKTEXT, text);
            winport::user::Click(&d, IDOK);
        });
    };
    type("XY");
    EXPECT_EQ(view->SendMessage(WM_TEXTQUICKINPUT, 0, 0), 1);
    ASSERT_EQ(Ids().size(), 1u);
    const int made = Ids()[0];
    EXPECT_EQ(TextOf(made), "XY");
    EXPECT_EQ(Texts()->GetBlock(BlockOf(made))->origin, CDPoint(0, 0));
    EXPECT_TRUE(doc->IsModified());

    Select({made});
    doc->SetModifiedFlag(FALSE);
    std::string shown;
    winport::user::OnNextModal<CDlgTextQuickInput>([&shown](CDlgTextQuickInput& d) {
        // Read before anything is typed, so this is the text the dialog was opened with.
        shown = std::string(d.m_strText);
        winport::user::Type(&d, IDC_QUICKTEXT, "Hello");
        winport::user::Click(&d, IDOK);
    });
    view->OnCmdTextQuickInput();
    EXPECT_EQ(shown, "XY");
    // The same id shows that the text was replaced inside the existing element, not by deleting it
    // and adding another.
    EXPECT_EQ(Ids(), std::vector<int>{made});
    EXPECT_EQ(TextOf(made), "Hello");
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(TextOf(made), "XY");

    // An empty text changes nothing.
    doc->SetModifiedFlag(FALSE);
    type("");
    view->SendMessage(WM_TEXTQUICKINPUT, 0, 0);
    EXPECT_EQ(TextOf(made), "XY");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditTextTest, BlockSplitByLinesCharactersAndWords) {
    struct Case {
        int mode;
        const char* text;
        size_t blocks;
    };
    const Case cases[] = {{0, "AB\nCD", 2}, {1, "ABC", 3}, {2, "AB CD EF", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The redo that ends each case leaves its pieces and their paths behind, which would spoil
        // the counts of the next case.
        Set().RemoveAll();
        const int text = AddText(c.text);
        CPathManager& paths = *Set().GetPathManager();
        CBasePath* cut = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_CUT);
        // Ties the path to the text element by id; the split has to carry it over to the pieces.
        cut->ResetEleID(text);
        paths.AddNewPath(cut);
        Select({text});
        winport::user::OnNextModal<CDlgTextBlockSplit>([&c](CDlgTextBlockSplit& d) {
            const int buttons[] = {IDC_TEXTSPLIT_MODE0, IDC_TEXTSPLIT_MODE1, IDC_TEXTSPLIT_MODE2};
            // The mode doubles as the index into the buttons, so their order must match the modes
            // 0 to 2.
            winport::user::Click(&d, buttons[c.mode]);
            winport::user::Click(&d, IDOK);
        });
        EXPECT_EQ(view->SendMessage(WM_TEXTBLOCKSPLIT, 0, 0), 0);
        EXPECT_FALSE(Set().IsEleValid(text));
        EXPECT_EQ(Ids().size(), c.blocks);
        EXPECT_EQ(Set().GetSelEleNumbers(), 0);
        // Each piece has the text's path, and only the pieces have paths.
        for (int id : Ids()) {
            ASSERT_EQ(ElementPaths(paths, id).size(), 1u);
            EXPECT_EQ(ElementPaths(paths, id)[0]->GetDesignPathType(), DESIGN_PATH_LASER_CUT);
        }
        // With one path on each piece, an equal total proves that none is left on the removed
        // text.
        EXPECT_EQ((size_t)paths.GetAllPathNumber(), c.blocks);
        ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
        EXPECT_TRUE(Set().IsEleValid(text));
        EXPECT_EQ(Ids(), std::vector<int>{text}); // the pieces go again
        EXPECT_EQ(ElementPaths(paths, text).size(), 1u);
        EXPECT_EQ(paths.GetAllPathNumber(), 1);
        ASSERT_TRUE(doc->m_UndoRedo.DoRedo());
        EXPECT_EQ(Ids().size(), c.blocks);
        EXPECT_EQ((size_t)paths.GetAllPathNumber(), c.blocks);
    }
}

TEST_F(EditTextTest, ColourChangesTheSelectionAndWithoutADocumentAnswersZero) {
    CEdit2DView bare; // a view without a document
    // Called directly because this view has no window to receive a message.
    EXPECT_EQ(bare.OnWMColorChange(3, 0), 0);

    const int line = AddLine(CDPoint(0, 0), CDPoint(10, 0), 1);
    Select({line});
    // Index -1 is stored in the palette but not applied to the selection: the line keeps colour 1
    // and the answer is 0.
    EXPECT_EQ(view->SendMessage(WM_COLORCHANGE, (WPARAM)-1, 0), 0);
    EXPECT_EQ(doc->GetDesignPalette()->nCurrIndex, -1);
    EXPECT_EQ(Set().GetEleColorIndex(line), 1);
    EXPECT_EQ(view->SendMessage(WM_COLORCHANGE, 4, 0), 1);
    EXPECT_EQ(doc->GetDesignPalette()->nCurrIndex, 4);
    EXPECT_EQ(Set().GetEleColorIndex(line), 4);
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(Set().GetEleColorIndex(line), 1);
}

TEST_F(EditTextTest, RemovingOverlapsIsOneUndoStepAndMarksTheDocument) {
    const int text = AddText("AB");
    Select({text});
    // Setup may already have recorded steps, so only the difference is checked.
    const int steps = doc->m_UndoRedo.GetStepNumber();
    EXPECT_EQ(view->SendMessage(WM_TEXTDELINTERSECT, 0, 0), 1);
    EXPECT_FALSE(Set().IsEleValid(text));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    // The undo must also take away whatever elements the command put in the text's place.
    EXPECT_EQ(Ids(), std::vector<int>{text});
}

TEST_F(EditTextTest, PageQueriesAnswerInPageAndClientUnits) {
    doc->m_PageSet.fSize[0] = 300;
    doc->m_PageSet.fSize[1] = 200;
    CDRect page;
    EXPECT_EQ(view->SendMessage(WM_GETPAGEINFO, 0, (LPARAM)&page), 1);
    EXPECT_EQ(page, CDRect(0, 0, 300, 200));
    EXPECT_EQ(view->SendMessage(WM_GETCURRPAGE, 0, 0), 0);
    CDrawOutput* output = nullptr;
    EXPECT_EQ(view->SendMessage(WM_GETDRAWOUTPUT, 0, (LPARAM)&output), 1);
    // The view hands out its own output object, not a copy, so the caller must not delete it.
    EXPECT_EQ(output, view->GetDrawOutput());
    CDRect pageRect(10, 10, 50, 30), back;
    CRect client;
    // In both conversions WPARAM is the client rectangle and LPARAM the page rectangle; the
    // message decides which one is read and which is written.
    EXPECT_EQ(view->SendMessage(WM_PPTOCPRECT, (WPARAM)&client, (LPARAM)&pageRect), 1);
    EXPECT_EQ(client, output->PPtoCP(pageRect));
    EXPECT_EQ(view->SendMessage(WM_CPTOPPRECT, (WPARAM)&client, (LPARAM)&back), 1);
    // Client coordinates are whole pixels, so the round trip may be off by up to one pixel,
    // expressed here in page units.
    EXPECT_NEAR(back.left, 10, output->CPtoPP(1));
    EXPECT_NEAR(back.right, 50, output->CPtoPP(1));
    Validate();
    EXPECT_EQ(view->SendMessage(WM_ALLREDRAW, 0, 0), 0);
    EXPECT_TRUE(AnythingToRedraw());
}
