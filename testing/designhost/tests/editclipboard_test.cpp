// The edit view's clipboard, deletion and duplication commands in the design host, with a real element
// set and undo journal, the clipboard of the main frame, and the dialogs driven by the scripted user.
#include "dlgduplivariable.h"
#include "dlgeditcmd.h"
#include "editcmdfixture.h"
#include "textset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace winport::user;

// A tool that takes the Delete key; the frame owns it, the test keeps its log.
class DeleteTool : public COperator {
public:
    // The vector is held by reference, so it has to outlive the tool. The test declares it before
    // the tool is made and reads it after the command has run.
    explicit DeleteTool(std::vector<UINT>& keys) : COperator(nullptr, 41201, "Test"), m_keys(keys) {}
    // A nonzero answer makes the delete command hand the key to OnKeyDown and leave the selection
    // alone.
    int ProcessDeleteKey() override { return 1; }
    void OnKeyDown(CZoom2DView*, UINT key, UINT) override { m_keys.push_back(key); }

private:
    std::vector<UINT>& m_keys;
};

// Base of the clipboard tests. It points TMPDIR at the test's own folder for the length of a test
// and keeps the view's clipboard set at hand, so that a test can compare what the clipboard holds
// with what the document holds.
class ClipboardTest : public EditCommandTest {
protected:
    void SetUp() override {
        EditCommandTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the view is used.
        if (HasFatalFailure())
            return;
        // The variable duplication table goes into the test's own folder.
        const char* old = std::getenv("TMPDIR");
        // The flag tells a variable that was set, even to an empty text, from one that was not
        // set, because TearDown has to set it again in the one case and unset it in the other. The
        // value is copied into a string, since the pointer from getenv may not survive the setenv
        // below.
        m_oldTmp = old ? std::make_pair(true, std::string(old)) : std::make_pair(false, std::string());
        setenv("TMPDIR", m_native.c_str(), 1);
        clip = view->GetClipEleSet();
        ASSERT_NE(clip, nullptr);
    }
    void TearDown() override {
        if (m_oldTmp.first)
            setenv("TMPDIR", m_oldTmp.second.c_str(), 1);
        else
            unsetenv("TMPDIR");
        EditCommandTest::TearDown();
    }

    // The middle comes out the same whichever way round the rectangle's edges are, so no
    // normalizing is needed.
    CDPoint Centre(int id) {
        CDRect r = Set().GetEleRect(id);
        return CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Returns the element id of the new text, not its number in the text set. GetEleTypeID turns
    // the one into the other, as in Content.
    int Text(const char* content, CDPoint at) {
        return MorGetTextSet(&Set())->AddNewTextBlock(view, view->GetDrawOutput(), 0, at, content);
    }
    // The id must be that of a text element. The block is used without a check, which is why
    // CopiedTexts looks at the element's set index before calling this.
    std::string Content(int id) { return MorGetTextSet(&Set())->GetBlock(Set().GetEleTypeID(id))->text; }
    CEleSet* clip = nullptr;
    std::pair<bool, std::string> m_oldTmp;
};

// ---- copy, cut, delete and paste

TEST_F(ClipboardTest, CopyFillsOrEmptiesTheClipboardAndPasteTakesItAgainAndAgain) {
    // The line's corner of least x and greatest y is (10, 40), the point the paste below is
    // measured from.
    const int line = AddLine(CDPoint(10, 20), CDPoint(30, 40));
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditCopy), 0);
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditPaste), 0);
    Select({line});
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditCopy), 1);
    view->OnEditCopy();
    ASSERT_EQ(clip->GetSelEleNumbers(), 1);
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditPaste), 1);
    // Copying only reads the drawing, so it neither marks the document as modified nor adds an
    // undo step.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);

    // The typed point is where the (x min, y max) corner of the clipboard goes, in user coordinates.
    const CDPoint target(50, 60);
    CDPoint t = target;
    const CDPoint user = view->PPtoUP(t);
    // Two rounds from one copy show that a paste does not use up the clipboard. The answer to the
    // dialog has to be set before the command, because the dialog opens and closes inside the
    // OnEditPaste call.
    for (int round = 0; round < 2; ++round) {
        OnNextModal(IDD_DLGMOVEDIST, [&](CDialog& d) { TypePoint(d, user.x, user.y, false); });
        view->OnEditPaste();
    }
    std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 3u);
    // Corner (10, 40) goes to (50, 60), a shift of (40, 20), so the ends (10, 20) and (30, 40)
    // come to (50, 40) and (70, 60). Both copies land on the same spot because the typed point is
    // absolute.
    for (int copy : {ids[1], ids[2]})
        EXPECT_EQ(Points(copy), (std::vector<CDPoint>{CDPoint(50, 40), CDPoint(70, 60)}));
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 2);
    EXPECT_TRUE(doc->IsModified());

    // With the relative flag a typed (0, 0) lays the copy on its source; Cancel pastes nothing.
    OnNextModal(IDD_DLGMOVEDIST, [](CDialog& d) { TypePoint(d, 0, 0, true); });
    view->OnEditPaste();
    ASSERT_EQ(Ids().size(), 4u);
    EXPECT_EQ(Points(Ids()[3]), Points(line));
    OnNextModal(IDD_DLGMOVEDIST, [](CDialog& d) { Click(&d, IDCANCEL); });
    view->OnEditPaste();
    EXPECT_EQ(Ids().size(), 4u);

    // Copy with nothing selected leaves the clipboard empty.
    Select({});
    view->OnEditCopy();
    EXPECT_EQ(clip->GetSelEleNumbers(), 0);
    EXPECT_EQ(clip->GetEleNumber(), 0);
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditPaste), 0);
    view->OnEditPaste(); // no dialog, no change
    EXPECT_EQ(Ids().size(), 4u);
}

TEST_F(ClipboardTest, DeleteRemovesTheSelectionInOneStepUnlessTheToolTakesTheKey) {
    const int a = AddLine(CDPoint(10, 10), CDPoint(20, 10));
    const int b = AddLine(CDPoint(10, 30), CDPoint(20, 30));
    Select({a, b});
    std::vector<UINT> keys;
    frame->SetNormal(new DeleteTool(keys));
    view->OnEditDel();
    // The tool got the key once, and the checks below show that the selection, the elements and
    // the document were left as they were.
    EXPECT_EQ(keys, std::vector<UINT>{VK_DELETE});
    EXPECT_EQ(Set().GetSelEleNumbers(), 2);
    EXPECT_EQ(Ids().size(), 2u);
    EXPECT_FALSE(doc->IsModified());

    // Without a current tool the same command reaches the selection.
    frame->SetNormal(nullptr);
    view->OnEditDel();
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    doc->m_UndoRedo.DoUndo();
    // One undo brings back both lines, with their old ids and in their old order, so ids kept by a
    // caller stay good after an undo.
    EXPECT_EQ(Ids(), (std::vector<int>{a, b}));
    // Nothing selected: no step.
    Select({});
    view->OnEditDel();
    // The undone deletion still counts as a step, so an unchanged count is 1 here and not 0.
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
}

TEST_F(ClipboardTest, InTextModeCutAndPasteWorkOnTheSelectedText) {
    const int line = AddLine(CDPoint(10, 10), CDPoint(20, 10));
    const int text = Text("ABCDEF", CDPoint(30, 30));
    Select({line});
    CTextSet* texts = MorGetTextSet(&Set());
    // Making a block active is what puts the view into text mode. It takes the number within the
    // text set, hence the GetEleTypeID.
    ASSERT_EQ(texts->SetActiveBlock(Set().GetEleTypeID(text)), 1);
    ASSERT_TRUE(view->IsTextMode());
    // In text mode only selected text can be copied.
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditCopy), 0);
    // The range is half open: 1 to 3 in "ABCDEF" takes the characters at 1 and 2, "BC".
    texts->SetSelText(1, 3);
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditCopy), 1);
    // Multiple copy works on elements and stays off in text mode, although the line is still
    // selected.
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditMulticopy), 0);

    view->OnEditCut();
    // Cut text goes to the text set of the clipboard as plain characters. No element is put there,
    // so the element count stays 0 while paste is still enabled.
    EXPECT_EQ(MorGetTextSet(clip)->GetCopiedText(), "BC");
    EXPECT_EQ(clip->GetSelEleNumbers(), 0);
    EXPECT_EQ(Content(text), "ADEF");
    EXPECT_EQ(Ids().size(), 2u); // the selected element stays
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditPaste), 1);

    // After the cut the insertion point stands where "BC" was, so pasting at once restores the
    // text.
    view->OnEditPaste();
    EXPECT_EQ(Content(text), "ABCDEF");
    // The cut and the paste are a step each, so a single undo takes back the paste alone.
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 2);
    doc->m_UndoRedo.DoUndo();
    EXPECT_EQ(Content(text), "ADEF");

    // Clipboard text is pasted only in text mode.
    texts->EndEdit();
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditPaste), 0);
}

// ---- paste along a path

TEST_F(ClipboardTest, PasteAlongAClosedPathSpacesTheCopiesEquallyAndCanGrowThem) {
    // A closed square with sides of 40, its last corner repeating the first. The way round is 160,
    // so four equal steps of 40 put the copies exactly on the corners.
    CRingArray square;
    CDPointArray corners;
    for (CDPoint p : {CDPoint(100, 100), CDPoint(140, 100), CDPoint(140, 140), CDPoint(100, 140), CDPoint(100, 100)})
        corners.Add(p);
    square.AddPolyline(corners);
    CDRect rect = square.GetOutRect();
    tagELEATTRIBUTE attr;
    // An element is made in two stages: the graph set stores the rings and returns its own number
    // for them, and the element set then joins that number with the graph set's index under a new
    // element id.
    const int path = Set().AddAnEle(MorGetGraphSetIndex(&Set()),
                                    MorGetGraphSet(&Set())->AddRingArray(0, square, rect, &attr, 1, 14), 0, 0);
    const int piece = AddLine(CDPoint(0, 0), CDPoint(4, 0));

    // Without a clipboard element the command stops after its dialog.
    Select({path});
    // OK is pressed with an empty clipboard, so the two elements must be left as they are.
    OnNextModal(IDD_DLGPASTEBYLINE, [](CDialog& d) { Click(&d, IDOK); });
    view->OnEditPasteByLine();
    EXPECT_EQ(Ids().size(), 2u);
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditPasteByLine), 0);

    Select({piece});
    view->OnEditCopy();
    Select({path});
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditPasteByLine), 1);
    // Both boxes are cleared so that the result rests on the count alone.
    OnNextModal(IDD_DLGPASTEBYLINE, [](CDialog& d) {
        Check(&d, IDC_PASTELINE_FLAG, BST_UNCHECKED);
        Check(&d, IDC_PASTELINE_FLAG2, BST_UNCHECKED);
        Type(&d, IDC_PASTELINE_COUNT, "4");
        Click(&d, IDOK);
    });
    view->OnEditPasteByLine();
    std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 6u);
    // Centres are kept as whole thousandths in a set, so neither rounding noise nor the order of
    // the copies matters. Four different entries from four copies also prove that no two lie on
    // one another.
    std::set<std::pair<long, long>> centres;
    for (size_t i = 2; i < ids.size(); ++i) {
        const CDPoint c = Centre(ids[i]);
        centres.insert({std::lround(c.x * 1000), std::lround(c.y * 1000)});
        // The width stays 4 on every corner, so the copies are neither grown nor turned to follow
        // the path.
        EXPECT_NEAR(Set().GetEleRect(ids[i]).right - Set().GetEleRect(ids[i]).left, 4, 1e-3);
    }
    EXPECT_EQ(centres, (std::set<std::pair<long, long>>{
                           {100000, 100000}, {140000, 100000}, {140000, 140000}, {100000, 140000}}));
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    doc->m_UndoRedo.DoUndo();
    EXPECT_EQ(Ids().size(), 2u);

    // Growing copies: each one the factor larger than the one before.
    OnNextModal(IDD_DLGPASTEBYLINE, [](CDialog& d) {
        Check(&d, IDC_PASTELINE_FLAG, BST_CHECKED);
        Type(&d, IDC_PASTELINE_VALUE, "2");
        Type(&d, IDC_PASTELINE_COUNT, "2");
        Click(&d, IDOK);
    });
    view->OnEditPasteByLine();
    ids = Ids();
    ASSERT_EQ(ids.size(), 4u);
    // The longer side is taken, so the measure holds whether a copy lies along x or along y.
    auto width = [&](int id) {
        const CDRect r = Set().GetEleRect(id);
        return std::max(r.right - r.left, r.bottom - r.top);
    };
    // The ratio of neighbours is tested, which does not depend on the size of the first copy.
    EXPECT_NEAR(width(ids[3]) / width(ids[2]), 2.0, 1e-3);
}

// ---- multiple copy

TEST_F(ClipboardTest, MultipleCopyLaysCopiesInColumnsAndRows) {
    struct Case {
        const char* name;
        int columns, rows, upwards;
        // A column is 10 + 2 = 12 wide and a row 4 + 1 = 5 high, and y grows downwards, so rows
        // going up have negative offsets. The order matters too: copies are made column by column,
        // the source taking the first cell, so 2 x 2 gives (0, -5), (12, 0), (12, -5).
        std::vector<CDPoint> offsets; // of the copies from the source
    };
    // The source: 10 x 4 at (20, 30); the gaps are 2 across and 1 down.
    const std::vector<Case> cases = {
        {"one cell copies nothing", 1, 1, 0, {}},
        {"one row lies along x", 3, 1, 1, {{12, 0}, {24, 0}}},
        {"rows go down", 1, 2, 0, {{0, 5}}},
        {"rows go up", 2, 2, 1, {{0, -5}, {12, 0}, {12, -5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The elements and the journal are both emptied, so that each case starts with its source
        // as the one element and can expect a step count of exactly 1.
        Set().RemoveAll();
        doc->m_UndoRedo.RemoveAll();
        CRingArray rings;
        rings.AddRectangle(CDPoint(20, 30), CDPoint(30, 34), 0);
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        const int source = Set().AddAnEle(MorGetGraphSetIndex(&Set()),
                                          MorGetGraphSet(&Set())->AddRingArray(0, rings, rect, &attr, 1, 14), 0, 0);
        Select({source});
        const CDRect before = Set().GetEleRect(source);
        OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
            CString text;
            text.Format("%d", c.columns);
            Type(&d, IDC_MULTICOPY_COUNTX, text);
            text.Format("%d", c.rows);
            Type(&d, IDC_MULTICOPY_COUNTY, text);
            Type(&d, IDC_MULTICOPY_GAPX, "2");
            Type(&d, IDC_MULTICOPY_GAPY, "1");
            // The two choices have consecutive ids: the first lays rows downwards, the next one
            // upwards.
            Click(&d, c.upwards ? IDC_MULTICOPY_CHOICE + 1 : IDC_MULTICOPY_CHOICE);
            Click(&d, IDOK);
        });
        view->OnEditMulticopy();
        // The source was added first, so it stands at index 0 and the copies follow in the order
        // they were made.
        const std::vector<int> ids = Ids();
        ASSERT_EQ(ids.size(), c.offsets.size() + 1);
        std::vector<CDPoint> offsets;
        for (size_t i = 1; i < ids.size(); ++i) {
            const CDRect r = Set().GetEleRect(ids[i]);
            // Rounded to thousandths, so that the offsets can be compared exactly with the whole
            // numbers of the table.
            offsets.push_back(CDPoint(std::round((r.left - before.left) * 1000) / 1000,
                                      std::round((r.top - before.top) * 1000) / 1000));
        }
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(Set().GetSelEleNumbers(), 1); // copies do not join the selection
        if (!c.offsets.empty()) {
            ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
            doc->m_UndoRedo.DoUndo();
            EXPECT_EQ(Ids().size(), 1u);
        }
    }
}

TEST_F(ClipboardTest, MultipleCopyToThePageEdgesMovesTheSourceFirst) {
    const int source = AddLine(CDPoint(20, 30), CDPoint(30, 30));
    Select({source});
    const CDRect page = view->GetPageOutRect();
    const CDRect before = Set().GetAllSlctRectOut();
    const CDRect drawn = Set().GetAllSlctExtent(); // the line itself, without the picking rectangle's room
    OnNextModal(IDD_DLGMULTICOPY, [](CDialog& d) {
        Click(&d, IDC_MULTICOPY_FILLX);
        Click(&d, IDC_MULTICOPY_FILLY);
        Click(&d, IDC_MULTICOPY_CHOICE + 1);
        // The counts the fill boxes gave are kept small for the test.
        d.GetDlgItem(IDC_MULTICOPY_COUNTX)->EnableWindow(TRUE);
        d.GetDlgItem(IDC_MULTICOPY_COUNTY)->EnableWindow(TRUE);
        // One by one makes no copies, which leaves the move of the source as the only change to
        // see.
        Type(&d, IDC_MULTICOPY_COUNTX, "1");
        Type(&d, IDC_MULTICOPY_COUNTY, "1");
        Click(&d, IDOK);
    });
    view->OnEditMulticopy();
    ASSERT_EQ(Ids().size(), 1u);
    const CDRect after = Set().GetEleRect(source);
    // The shift is taken between two rectangles that both include the picking room, so the room
    // cancels out. The expected distance comes from the drawn line, since that is what has to
    // touch the page's edge.
    EXPECT_NEAR(after.left - before.left, page.left - drawn.left, 1e-9);
    // Rows go up: the source's lower edge comes onto the page's lower edge.
    EXPECT_NEAR(after.top - before.top, page.bottom - drawn.bottom, 1e-9);
    // The move is journaled as a step even though no copy was made.
    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    doc->m_UndoRedo.DoUndo();
    EXPECT_EQ(Set().GetEleRect(source), before);
}

// Filling the page's width: five copies of a selection (n x size + (n - 1) x gap is the width exactly) are
// made with the gap typed as 0.1, the last ending on the page's right edge (four were made).
TEST_F(ClipboardTest, MultipleCopyFillsThePageExactlyWithTheTypedGap) {
    const CDRect page = view->GetPageOutRect();
    const double width = page.right - page.left;
    // The sum below casts the width to an integer, which is exact only for whole millimetres.
    ASSERT_EQ(width, std::round(width)) << "a page of whole millimetres";
    // 5 x size + 4 x 0.1 = width, in hundredths: size = (100 width - 40) / 5.
    const long long size = ((long long)width * 100 - 40) / 5;
    const long long end = 1210 + size; // the line from 12.10 mm, hundredths
    // The end is written out and read back as text to get the double nearest to the decimal
    // number, which adding two doubles might miss. The zero is needed for small remainders: 5402
    // has to become "54.02" and not "54.2".
    const double right = std::strtod(
        (std::to_string(end / 100) + "." + (end % 100 < 10 ? "0" : "") + std::to_string(end % 100)).c_str(),
        nullptr);
    const int source = AddLine(CDPoint(12.10, 30), CDPoint(right, 30));
    Select({source});
    OnNextModal(IDD_DLGMULTICOPY, [](CDialog& d) {
        // The gap is typed before the fill box is clicked, because the count is worked out from
        // it.
        Type(&d, IDC_MULTICOPY_GAPX, "0.1");
        Click(&d, IDC_MULTICOPY_FILLX);
        // The count is (width + gap) / (size + gap), for a width of 210 that is 210.1 / 42.02 = 5.
        // A quotient that comes out a hair below 5 must not be cut down to 4.
        EXPECT_EQ(d.GetDlgItemInt(IDC_MULTICOPY_COUNTX), 5u);
        Type(&d, IDC_MULTICOPY_COUNTY, "1");
        Click(&d, IDOK);
    });
    view->OnEditMulticopy();
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 5u);
    double last = -1e9;
    for (int id : ids)
        last = std::max(last, Set().GetEleRect(id).right);
    EXPECT_NEAR(last, page.right, 1e-6);
}

// More copies than the drawing has ids for, typed or worked out by the fill from a hair-thin selection (the
// count reaches the int's end), are refused before a copy is made: told, the drawing and its undo unchanged.
TEST_F(ClipboardTest, MultipleCopyPastWhatTheDrawingHoldsIsRefusedBeforeACopy) {
    struct Case {
        const char* what;
        double width;
        // The count across is null in the case that fills, where the dialog works it out itself.
        const char *countX, *countY;
        bool fillX;
    };
    // The largest typed pair multiplies to about 4.6e18, far past an int, so the number of cells
    // has to be judged in a wider type. The last case asks for 1048577 cells, one of them the
    // source's.
    const Case cases[] = {
        {"typed 2000 x 1000", 10, "2000", "1000", false},
        {"typed past an int's product", 10, "2147483647", "2147483647", false},
        {"filled from a line 1e-9 mm wide", 1e-9, nullptr, "1", true},
        {"typed one past the ids left", 10, "1048577", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set().RemoveAll();
        const int source = AddLine(CDPoint(20, 30), CDPoint(20 + c.width, 30));
        Select({source});
        // The journal is not emptied between these cases, so the step count is compared with its
        // value just before the command.
        const int steps = doc->m_UndoRedo.GetStepNumber();
        const std::vector<int> before = Ids();
        OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
            if (c.fillX) {
                // Without a gap the count is the page's width over 1e-9: 200 mm would give 2e11,
                // well past the largest int.
                Type(&d, IDC_MULTICOPY_GAPX, "0");
                Click(&d, IDC_MULTICOPY_FILLX);
            }
            else
                Type(&d, IDC_MULTICOPY_COUNTX, c.countX);
            Type(&d, IDC_MULTICOPY_COUNTY, c.countY);
            Click(&d, IDOK);
        });
        // Emptied first, so that the one message expected below is known to come from this
        // command.
        ClearMessageBoxes();
        view->OnEditMulticopy();
        EXPECT_EQ(Ids(), before);
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_NE(MessageBoxes()[0].text.find("No copies were made"), std::string::npos) << MessageBoxes()[0].text;
        EXPECT_NE(MessageBoxes()[0].text.find("room for"), std::string::npos);
    }
    // Within the ids left the copies are made.
    Set().RemoveAll();
    // Three columns by two rows are six cells. The source fills one, so five copies bring the
    // drawing to six elements.
    Select({AddLine(CDPoint(20, 30), CDPoint(21, 30))});
    OnNextModal(IDD_DLGMULTICOPY, [](CDialog& d) {
        Type(&d, IDC_MULTICOPY_COUNTX, "3");
        Type(&d, IDC_MULTICOPY_COUNTY, "2");
        Click(&d, IDOK);
    });
    ClearMessageBoxes();
    view->OnEditMulticopy();
    EXPECT_EQ(Ids().size(), 6u);
    EXPECT_TRUE(MessageBoxes().empty());
}

// ---- circular duplication

TEST_F(ClipboardTest, CircularDuplicationPlacesQuarterTurnsExactly) {
    const int source = AddLine(CDPoint(110, 100), CDPoint(120, 100));
    Select({source});
    CDPoint reference(115, 100), centre(100, 100);
    // A count of 1 is the source alone, so nothing is added and no step is journaled.
    view->DupliEleByCircle(reference, centre, 1, 1);
    EXPECT_EQ(Ids().size(), 1u);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);

    struct Case {
        int rotate;
        std::vector<std::vector<CDPoint>> copies;
    };
    // The count of 4 includes the source, so three copies stand a quarter turn apart. With
    // rotation the line itself turns about the centre. Without it only the reference point turns
    // and the line moves along unturned: (115, 100) goes to (100, 115), a shift of (-15, 15),
    // which takes (110, 100) to (95, 115).
    const std::vector<Case> cases = {
        {1,
         {{CDPoint(100, 110), CDPoint(100, 120)},
          {CDPoint(90, 100), CDPoint(80, 100)},
          {CDPoint(100, 90), CDPoint(100, 80)}}},
        {0,
         {{CDPoint(95, 115), CDPoint(105, 115)},
          {CDPoint(80, 100), CDPoint(90, 100)},
          {CDPoint(95, 85), CDPoint(105, 85)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        view->DupliEleByCircle(reference, centre, 4, c.rotate);
        const std::vector<int> ids = Ids();
        ASSERT_EQ(ids.size(), 4u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Points(ids[i + 1]), c.copies[i]) << i; // exact, not near
        EXPECT_EQ(Set().GetSelEleNumbers(), 1);
        // One undo takes back all three copies, leaving the source for the next case.
        doc->m_UndoRedo.DoUndo();
        EXPECT_EQ(Ids().size(), 1u);
    }
}

// ---- variable duplication

class VariableDuplicationTest : public ClipboardTest {
protected:
    // A text and a frame around it; the text is selected.
    void SetUp() override {
        ClipboardTest::SetUp();
        frameId = AddLine(CDPoint(10, 10), CDPoint(50, 10));
        text = Text("NAME", CDPoint(12, 12));
        Select({text});
        // The size of one grid cell, taken from everything drawn. It has to be measured before a
        // copy exists, or the copies would be counted in. Normalizing keeps width and height
        // positive for the division in CopiedTexts.
        unit = Set().GetAllOutRect(0);
        unit.NormalizeRect();
    }
    // Drives the dialog: count across fixed at 3, rows downwards, no gaps, the given cells; then, when
    // asked, the table file is replaced by the given content.
    void Run(std::vector<std::string> cells, const char* replaceFile = nullptr) {
        // The cells and the file content are captured by value. The handler also needs the fixture
        // itself, since it leaves the table's path in tablePath for the test to check.
        OnNextModal(IDD_DLGDUPLIVARIABLE, [=, this](CDialog& d) {
            auto& dlg = static_cast<CDlgDupliVariable&>(d);
            auto& list = dlg.m_listTable;
            // The table opens with one row, so a row is added only from the second cell on.
            for (size_t r = 0; r < cells.size(); ++r) {
                if (r > 0)
                    Click(&d, IDC_DUPLIVAR_ADDROW);
                list.SetItemText((int)r, 0, cells[r].c_str());
            }
            Click(&d, IDC_DUPLIVAR_FIXED1);
            Type(&d, IDC_GRID_COLUMNS, "3");
            Type(&d, IDC_DUPLIVAR_GAPX, "0");
            Type(&d, IDC_DUPLIVAR_GAPY, "0");
            Click(&d, IDC_DUPLIVAR_ORDER);
            Click(&d, IDOK);
            // The path is read and the file replaced after OK, when the dialog has written its
            // table, but still inside the handler, before the command goes on to read it. The
            // temporary stream closes at the end of its statement, so the new content is complete
            // by then, and binary mode keeps the line ends as given.
            tablePath = winport::NativePath(dlg.m_strFilePath);
            if (replaceFile)
                std::ofstream(tablePath, std::ios::binary) << replaceFile;
        });
        view->OnEditDupliVarible();
    }
    // The copies' texts by their grid cell.
    std::vector<std::pair<std::pair<long, long>, std::string>> CopiedTexts() {
        std::vector<std::pair<std::pair<long, long>, std::string>> out;
        const CDPoint origin = MorGetTextSet(&Set())->GetBlock(Set().GetEleTypeID(text))->origin;
        // A copy's distance from the source text, divided by the cell size, gives its column and
        // row. A text two cell widths to the right is at column 2, and rounding takes off the
        // small error.
        const double w = unit.right - unit.left, h = unit.bottom - unit.top;
        for (int id : Ids())
            if (id != text && Set().GetEleSetIndex(id) == MorGetTextSetIndex(&Set())) {
                const CDPoint at = MorGetTextSet(&Set())->GetBlock(Set().GetEleTypeID(id))->origin;
                out.push_back({{std::lround((at.x - origin.x) / w), std::lround((at.y - origin.y) / h)}, Content(id)});
            }
        return out;
    }

    // Element ids of the line and the source text. Both belong to the page that is duplicated,
    // though only the text is selected.
    int frameId = -1, text = -1;
    CDRect unit;
    std::string tablePath;
};

TEST_F(VariableDuplicationTest, FiveRowsWithThreeColumnsFixedFillRowsZeroAndOne) {
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditDupliVarible), 1);
    // The source keeps cell (0, 0), so with three columns row n of the table goes to column n mod
    // 3 and row n / 3: the third to (0, 1), the fifth to (2, 1).
    Run({"c1", "c2", "c3", "c4", "c5"});
    using Cell = std::pair<std::pair<long, long>, std::string>;
    EXPECT_EQ(CopiedTexts(), (std::vector<Cell>{
                                 {{1, 0}, "c1"}, {{2, 0}, "c2"}, {{0, 1}, "c3"}, {{1, 1}, "c4"}, {{2, 1}, "c5"}}));
    EXPECT_EQ(Ids().size(), 12u); // the page (a frame and its text) five times more
    EXPECT_EQ(Content(text), "NAME");
    // The table file is removed once the command has read it.
    EXPECT_FALSE(std::filesystem::exists(tablePath));
    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    doc->m_UndoRedo.DoUndo();
    EXPECT_EQ(Ids().size(), 2u);
}

TEST_F(VariableDuplicationTest, TheTableFileIsReadAsOutsideInput) {
    using Cell = std::pair<std::pair<long, long>, std::string>;
    struct Case {
        const char* name;
        const char* file;
        std::vector<Cell> copies;
    };
    // The first line of the file gives the count, which is only an upper limit: 4 with two rows
    // makes two copies. A count below zero or one that is no number makes none.
    const std::vector<Case> cases = {
        {"fewer rows than the count says", "4\r\nx\r\ny\r\n", {{{1, 0}, "x"}, {{2, 0}, "y"}}},
        {"a negative count", "-3\r\nx\r\n", {}},
        {"no number", "many\r\nx\r\n", {}},
        {"lines ending in LF alone", "1\nz\n", {{{1, 0}, "z"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run({"a"}, c.file);
        EXPECT_EQ(CopiedTexts(), c.copies);
        EXPECT_FALSE(std::filesystem::exists(tablePath));
        // A case without copies has nothing of its own to undo, and the drawing must already be
        // back at two elements.
        if (!c.copies.empty())
            doc->m_UndoRedo.DoUndo();
        EXPECT_EQ(Ids().size(), 2u);
    }
}

TEST_F(VariableDuplicationTest, NothingHappensWithoutASelectedTextOrOnCancel) {
    OnNextModal(IDD_DLGDUPLIVARIABLE, [](CDialog& d) { Click(&d, IDCANCEL); });
    view->OnEditDupliVarible();
    EXPECT_EQ(Ids().size(), 2u);
    // With only the line selected there is no text to vary, so the command is off and, when called
    // all the same, returns without asking.
    Select({frameId});
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditDupliVarible), 0);
    view->OnEditDupliVarible(); // the dialog is not shown
    EXPECT_EQ(Ids().size(), 2u);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);
}

} // namespace
