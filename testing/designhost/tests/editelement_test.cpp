// The edit view's commands on the selection as a whole, through the design host with a real document,
// element set and path manager.
#include "cutgraphview.h"
#include "dlghintedit.h"
#include "editcmdfixture.h"
#include "editcmdids.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "sdizoomview.h"
#include "syspara.h"
#include "textset.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Opens the view's output view helper.
class OutputOpeningView : public CEdit2DView {
public:
    using CEdit2DView::OpenOutputView;
};

// Builds elements of known geometry on the page and reads back their rectangles, ring counts and
// ids, so that each test can work out the expected result of a command by hand.
class EditElementTest : public EditCommandTest {
protected:
    // A closed square with its corner at (x, y).
    int AddSquare(double x, double y, double side, int colour = -1) {
        CRingArray rings;
        AddSquareRing(rings, x, y, side);
        return AddElement(rings, colour);
    }
    // Appends one ring and leaves those already in rings alone, so repeated calls on one array
    // build an outline of several rings that becomes a single element.
    static void AddSquareRing(CRingArray& rings, double x, double y, double side) {
        CDPointArray pts;
        for (CDPoint p : {CDPoint(x, y), CDPoint(x + side, y), CDPoint(x + side, y + side), CDPoint(x, y + side)})
            pts.Add(p);
        rings.AddPolygon(pts);
    }
    // Normalizing puts the smaller coordinates in left and top and makes width and height
    // non-negative, whichever way round the element set keeps its edges.
    CDRect Rect(int id) {
        CDRect r = Set().GetEleRect(id);
        r.NormalizeRect();
        return r;
    }
    int RingCount(int id) {
        CRingArray rings;
        Set().GetRealGraphRing(rings, id);
        return rings.GetRingNumbers();
    }
    // Elements on the page now that are not listed in before, in drawing order. Take before ahead
    // of the command; elements the command removed simply do not appear.
    std::vector<int> NewIds(const std::vector<int>& before) {
        std::vector<int> made;
        for (int id : Ids())
            if (std::find(before.begin(), before.end(), id) == before.end())
                made.push_back(id);
        return made;
    }
    // Takes position and size, not two corners. The tolerance absorbs the rounding left by moving
    // and scaling coordinates.
    void ExpectRect(const CDRect& r, double l, double t, double w, double h) {
        EXPECT_NEAR(r.left, l, 1e-4);
        EXPECT_NEAR(r.top, t, 1e-4);
        EXPECT_NEAR(r.Width(), w, 1e-4);
        EXPECT_NEAR(r.Height(), h, 1e-4);
    }
};

} // namespace

TEST_F(EditElementTest, CombiningGivesOneElementOfAllRingsWithThePathsAndOneUndoBringsTheSourcesBack) {
    // A braced list is evaluated left to right, so the ids stand in the order of creation. That is
    // also the drawing order, which the comparison with Ids() after the undo relies on.
    const std::vector<int> sources{AddSquare(0, 0, 10), AddSquare(20, 0, 10), AddSquare(40, 0, 10)};
    CPathManager* paths = Set().GetPathManager();
    for (int id : sources) {
        // Each source gets its own path, tied to it by the element id before the manager receives
        // it. After the combine all of them have to name the one new element, or they would point
        // at a deleted one.
        CBasePath* path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_CUT);
        ASSERT_NE(path, nullptr);
        path->ResetEleID(id);
        paths->AddNewPath(path);
    }
    Select(sources);
    // The step count is compared relative to this value: deleting three sources and adding one
    // element has to be a single step, because one DoUndo is expected to bring everything back.
    const int steps = doc->m_UndoRedo.GetStepNumber();
    EXPECT_EQ(view->OnOperCombine(0), 1);

    const std::vector<int> now = Ids();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(RingCount(now[0]), 3);
    for (int i = 0; i < paths->GetAllPathNumber(); ++i)
        EXPECT_EQ(paths->GetPath(i)->GetSrcEleID(), now[0]);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);

    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(Ids(), sources);
}

TEST_F(EditElementTest, CombiningWhatHasNoRingsKeepsTheSources) {
    // An empty selection: nothing made, nothing marked.
    EXPECT_EQ(view->OnOperCombine(0), 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Ids().empty());
    // Elements without outlines: no element could hold them, so they are not deleted.
    CRingArray none;
    const std::vector<int> empty{AddElement(none), AddElement(none)};
    Select(empty);
    EXPECT_EQ(view->OnOperCombine(0), 1);
    EXPECT_EQ(Ids(), empty);
}

TEST_F(EditElementTest, UncombiningGivesOneElementPerRingInTheSourcesColour) {
    // Three squares at x = 0, 20 and 40 in one element with colour index 5; each ring has to come
    // out as an element of its own that inherits the 5.
    CRingArray rings;
    for (int k = 0; k < 3; ++k)
        AddSquareRing(rings, 20.0 * k, 0, 10);
    const int source = AddElement(rings, 5);
    Select({source});
    EXPECT_EQ(view->OnOperUnCombine(0), 1);

    const std::vector<int> made = Ids();
    ASSERT_EQ(made.size(), 3u);
    // A set makes the check independent of the order in which the new elements are made, and
    // rounding lets the left edges compare exactly despite small coordinate errors.
    std::set<double> lefts;
    for (int id : made) {
        EXPECT_NE(id, source);
        EXPECT_EQ(RingCount(id), 1);
        EXPECT_EQ(Set().GetEleColorIndex(id), 5);
        lefts.insert(std::round(Rect(id).left));
    }
    EXPECT_EQ(lefts, (std::set<double>{0, 20, 40}));
    EXPECT_FALSE(Set().IsEleValid(source));
    EXPECT_TRUE(doc->IsModified());
}

// The characters have to land in the graph set, no longer in the text set, and a single undo has
// to restore the text block under its old id.
TEST_F(EditElementTest, UncombiningATextTurnsItsCharactersIntoGraphics) {
    CTextSet* texts = MorGetTextSet(&Set());
    const int text = texts->AddNewTextBlock(view, view->GetDrawOutput(), 0, CDPoint(10, 10), "AB");
    ASSERT_GE(text, 0);
    Select({text});
    view->OnOperUnCombine(0);
    const std::vector<int> made = Ids();
    ASSERT_EQ(made.size(), 2u); // one graphic per character
    for (int id : made)
        EXPECT_EQ(Set().GetEleSetIndex(id), MorGetGraphSetIndex(&Set()));
    EXPECT_FALSE(Set().IsEleValid(text));
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(Ids(), std::vector<int>{text});
}

TEST_F(EditElementTest, AlignmentAndSizeCommandsMoveOrStretchTheOthersToTheFirst) {
    struct Case {
        UINT id;
        double l, t, w, h; // the second element's rectangle after the command
    };
    // Reference (0, 0)-(10, 10); the other (20, 30)-(26, 34).
    const Case cases[] = {
        {ID_ALIGN_LEFT, 0, 30, 6, 4},          {ID_ALIGN_RIGHT, 4, 30, 6, 4},
        {ID_ALIGN_TOP, 20, 0, 6, 4},           {ID_ALIGN_BOTTOM, 20, 6, 6, 4},
        {ID_ALIGN_HCENTER, 2, 30, 6, 4},       {ID_ALIGN_VCENTER, 20, 3, 6, 4},
        {ID_ALIGN_CENTER, 2, 3, 6, 4},         {ID_SAMESIZE_HEIGHT, 20, 30, 6, 10},
        {ID_SAMESIZE_WIDTH, 20, 30, 10, 4},    {ID_SAMESIZE_BOTH, 20, 30, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Every case starts from an empty page, since the previous command has already moved or
        // stretched its elements.
        Set().RemoveAll();
        const int first = AddSquare(0, 0, 10);
        CRingArray rings;
        CDPointArray pts;
        for (CDPoint p : {CDPoint(20, 30), CDPoint(26, 30), CDPoint(26, 34), CDPoint(20, 34)})
            pts.Add(p);
        rings.AddPolygon(pts);
        const int other = AddElement(rings);
        // The order matters: the element selected first is the reference and must not change, the
        // second one is adjusted to it.
        Select({first, other});
        // Cleared after the setup, so that the flag found set below comes from the alignment
        // command and not from adding the elements.
        doc->SetModifiedFlag(FALSE);
        const int steps = doc->m_UndoRedo.GetStepNumber();
        EXPECT_EQ(view->OnAlignChange(c.id), 1);
        ExpectRect(Rect(first), 0, 0, 10, 10);
        ExpectRect(Rect(other), c.l, c.t, c.w, c.h);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);
    }
}

TEST_F(EditElementTest, CentringOnThePageMovesEverySelectedElementAndNothingSelectedIsNotConsumed) {
    // With nothing selected the handler returns 0, which leaves the command unconsumed, and the
    // document stays unmodified.
    EXPECT_EQ(view->OnAlignChange(ID_ALIGN_LEFT), 0);
    EXPECT_FALSE(doc->IsModified());
    doc->m_PageSet.fSize[0] = 300;
    doc->m_PageSet.fSize[1] = 200;

    const int a = AddSquare(0, 0, 10);
    Select({a});
    const CDRect out = CDRect(0, 0, doc->m_PageSet.fSize[0], doc->m_PageSet.fSize[1]);
    EXPECT_EQ(view->OnAlignChange(ID_ALIGN_PAGE_HCENTER), 1);
    // The middle of the square has to meet the middle of the page: on a width of 300 the 10 wide
    // square gets its left edge at 145. Vertically, on 200, the top goes to 95.
    EXPECT_NEAR(Rect(a).left + 5, out.Width() / 2, 1e-4);
    EXPECT_EQ(view->OnAlignChange(ID_ALIGN_PAGE_VCENTER), 1);
    EXPECT_NEAR(Rect(a).top + 5, out.Height() / 2, 1e-4);
}

TEST_F(EditElementTest, SizeMatchLeavesAnAxisWithoutExtentUnscaled) {
    const int reference = AddSquare(0, 0, 10);
    // A horizontal line has no height to scale from: the ratio 10 / 0 does not exist. Only its
    // width may be stretched, from 4 to 10, and the height has to stay practically zero.
    const int line = AddLine(CDPoint(20, 30), CDPoint(24, 30)); // no height
    Select({reference, line});
    EXPECT_EQ(view->OnAlignChange(ID_SAMESIZE_BOTH), 1);
    EXPECT_NEAR(Rect(line).Width(), 10, 1e-4);
    EXPECT_LT(Rect(line).Height(), 1e-3);
    // The line is 10 wide by now, so the width ratio is 1. A height ratio taken from it would be 0
    // and would flatten the square; the axis is left unscaled instead and the square keeps its 10
    // by 10.
    Select({line, reference}); // now the reference has no height
    EXPECT_EQ(view->OnAlignChange(ID_SAMESIZE_BOTH), 1);
    ExpectRect(Rect(reference), 0, 0, 10, 10);
}

TEST_F(EditElementTest, UpdateRulesOfTheAlignmentCommandsWithOneSelectedElement) {
    Select({AddSquare(0, 0, 10)});
    // Walks the command ids as one consecutive range, so an id added between the two ends is
    // tested too. Centring on the page needs no second element and is the only thing enabled here.
    // The probe starts at -1, so a command whose handler never calls Enable fails as well.
    for (UINT id = ID_ALIGN_LEFT; id <= ID_ALIGN_RADIUS_CENTER; ++id) {
        // The Enabled() helper does not serve here, because the handler tells the commands apart
        // by m_nID and the probe has to carry it.
        EnableProbe probe;
        probe.m_nID = id;
        view->OnUpdateAlignChange(&probe);
        EXPECT_EQ(probe.enabled, id == ID_ALIGN_PAGE_HCENTER || id == ID_ALIGN_PAGE_VCENTER ? 1 : 0) << id;
    }
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateMultiSel), 0);
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateSingleSel), 1);
    Set().ClearSelElements();
    EXPECT_EQ(Enabled(&CEdit2DView::OnUpdateEditLockObj), 0);
}

TEST_F(EditElementTest, EvenSpacingGivesEachOfEqualRectanglesItsOwnSlot) {
    // Two equal squares and one further right: the second equal one takes the middle slot.
    const int a = AddSquare(0, 0, 10), b = AddSquare(0, 0, 10), c = AddSquare(30, 0, 10);
    Select({a, b, c});
    // The span runs from 0 to 40 and the squares take up 30 of it, which leaves two gaps of 5. The
    // middle slot therefore starts at 10 + 5 = 15, while the outer two stay where they are.
    EXPECT_EQ(view->OnAlignChange(ID_SPACE_HORZ), 1);
    EXPECT_NEAR(Rect(a).left, 0, 1e-4);
    EXPECT_NEAR(Rect(b).left, 15, 1e-4);
    EXPECT_NEAR(Rect(c).left, 30, 1e-4);

    // Along y, the selection order does not decide the places.
    const int d = AddSquare(50, 40, 4), e = AddSquare(50, 0, 2), f = AddSquare(50, 10, 6);
    // The element selected first is the one with the largest y. It has to stay at 40, which is
    // also where the spacing puts it: 18 + 6 + 16.
    Select({d, e, f});
    EXPECT_EQ(view->OnAlignChange(ID_SPACE_VERT), 1);
    EXPECT_NEAR(Rect(e).top, 0, 1e-4);
    EXPECT_NEAR(Rect(f).top, 2 + 16, 1e-4); // span 44, sizes 12: gaps of 16
    EXPECT_NEAR(Rect(d).top, 40, 1e-4);
}

TEST_F(EditElementTest, OutlineOffsetHandsTheBorderWidthToTheElementSet) {
    // Modes 0 and 1 give the element set the whole border (twice the typed distance), modes 2 and 3 the
    // band's width as typed: the view's result matches the element set's own for those values.
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        Set().RemoveAll();
        const int direct = AddSquare(20, 20, 10);
        const int colour = doc->GetDesignPalette()->nCurrIndex;
        // ChangeGraphBolder's new element is fetched as the topmost id through the comma operator,
        // while ChangeEleBold returns the id itself. The 3.0 is twice the 1.5 typed into the
        // dialog below; modes 2 and 3 share one call and so expect the same rectangle.
        const int expected = mode < 2 ? (Set().ChangeGraphBolder(nullptr, direct, 3.0, colour, mode, 1, 1, 0), Ids().back())
                                      : Set().ChangeEleBold(direct, 1.5, colour, 2, 0, 0);
        ASSERT_GE(expected, 0);
        // The rectangle has to be read before RemoveAll takes the reference element off the page,
        // so that the view then works on the same square alone.
        const CDRect want = Rect(expected);
        Set().RemoveAll();
        const int square = AddSquare(20, 20, 10);
        Select({square});
        const std::vector<int> before = Ids();
        // The answer is registered before the command runs, because OffsetGraphics does not return
        // until its modal dialog is closed.
        winport::user::OnNextModal<CDlgOffsetGraphics>([mode](CDlgOffsetGraphics& d) {
            winport::user::Type(&d, IDC_OFFSET_DISTANCE, "1.5");
            winport::user::Type(&d, IDC_OFFSET_COUNT, "1");
            const int buttons[] = {IDC_OFFSET_MODE0, IDC_OFFSET_MODE1, IDC_OFFSET_MODE2, IDC_OFFSET_MODE3};
            winport::user::Click(&d, buttons[mode]);
            winport::user::Click(&d, IDC_OFFSET_STYLE0);
            winport::user::Click(&d, IDOK);
        });
        doc->SetModifiedFlag(FALSE);
        view->OffsetGraphics();
        // The source square survives an offset, so the new element is found by comparing with the
        // ids from before, and there must be exactly one for a count of 1.
        const std::vector<int> made = NewIds(before);
        ASSERT_EQ(made.size(), 1u);
        ExpectRect(Rect(made[0]), want.left, want.top, want.Width(), want.Height());
        EXPECT_TRUE(Set().IsEleValid(square));
        EXPECT_TRUE(doc->IsModified());
    }
    // Cancel changes nothing.
    Set().RemoveAll();
    Select({AddSquare(0, 0, 10)});
    doc->SetModifiedFlag(FALSE);
    winport::user::OnNextModal<CDlgOffsetGraphics>([](CDlgOffsetGraphics& d) { winport::user::Click(&d, IDCANCEL); });
    view->OffsetGraphics();
    EXPECT_EQ(Ids().size(), 1u);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditElementTest, TheCutterViewOpensThroughTheFrameAndAViewThatCannotBeMadeIsReported) {
    EXPECT_EQ(view->OnFileCutOut(0), 1);
    auto* cut = dynamic_cast<CCutGraphView*>(frame->GetActiveView());
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(frame->IsInPreviewMode());
    CPrintPreviewState* state = cut->GetPreviewState();
    ASSERT_NE(state, nullptr);
    // Leaves the preview the way the frame itself would, through the close procedure kept in the
    // view's state. The second half needs the frame out of preview mode to show that a failed
    // opening does not enter it.
    state->lpfnCloseProc(frame);
    EXPECT_FALSE(frame->IsInPreviewMode());
    EXPECT_TRUE(winport::user::MessageBoxes().empty());

    // Emptied so that the single box counted below can only come from the failed opening.
    winport::user::ClearMessageBoxes();
    EXPECT_EQ(static_cast<OutputOpeningView*>(static_cast<CEdit2DView*>(view))->OpenOutputView(RUNTIME_CLASS(CZoom2DView)), 0);
    const auto shown = winport::user::MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The output view could not be opened.");
    EXPECT_FALSE(frame->IsInPreviewMode());
}

TEST_F(EditElementTest, TheGuideLineEditorShowsUserPositionsSortedAndStoresThePageOnesBack) {
    // Added in descending order and with different locks, 0 at position 30 and 1 at 10. Sorting
    // has to carry the lock along with its position, so the dialog shows the flags as 1, 0.
    doc->m_HintLineSet.AddNewHintLine(30, 0, 0);
    doc->m_HintLineSet.AddNewHintLine(10, 0, 1);
    CDPoint p30(30, 0), p10(10, 0);
    const double u10 = view->PPtoUP(p10).x, u30 = view->PPtoUP(p30).x;
    std::vector<double> shown;
    std::vector<int> flags;
    // The lambda runs inside the SendMessage below, while the vectors it captures by reference are
    // still alive. It presses OK without editing, so whatever is stored has only gone from page to
    // user coordinates and back.
    winport::user::OnNextModal<CDlgHintEdit>([&](CDlgHintEdit& d) {
        EXPECT_EQ(d.m_nDirection, 1);
        for (INT_PTR i = 0; i < d.m_arrPos.GetSize(); ++i) {
            shown.push_back(d.m_arrPos[i]);
            flags.push_back(d.m_arrFlag[i]);
        }
        winport::user::Click(&d, IDOK);
    });
    EXPECT_EQ(view->SendMessage(WM_HINTLINEPOSEDIT, 1, 0), 1);
    EXPECT_EQ(shown, (std::vector<double>{u10, u30}));
    EXPECT_EQ(flags, (std::vector<int>{1, 0}));
    CArray<double, double> positions;
    CWordArray locks;
    doc->m_HintLineSet.GetHintLinePos(positions, locks, 0);
    ASSERT_EQ(positions.GetSize(), 2);
    // Page coordinates again, not the user ones the dialog showed. The small tolerance is for
    // adding and taking away the origin.
    EXPECT_NEAR(positions[0], 10, 1e-9);
    EXPECT_NEAR(positions[1], 30, 1e-9);
    EXPECT_TRUE(doc->IsModified());
}

namespace {

// A main window that keeps what the views send it.
class RecordingFrame : public CDesignHostFrame {
public:
    std::vector<std::pair<UINT, WPARAM>> received;
    // Keeps the bare pointer value of the message, not the data behind it; the test only compares
    // the address.
    LPARAM copied = 0;
    LRESULT OnViewCopyData(WPARAM w, LPARAM l) {
        received.emplace_back(WM_VIEWCOPYDATA, w);
        copied = l;
        return 1;
    }
    LRESULT OnInputLangNotify(WPARAM w, LPARAM) {
        received.emplace_back(WM_INPUTLANGNOTIFY, w);
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};
// The handlers are not virtual: without these entries the two messages would pass the frame by and
// received would stay empty.
BEGIN_MESSAGE_MAP(RecordingFrame, CDesignHostFrame)
ON_MESSAGE(WM_VIEWCOPYDATA, &RecordingFrame::OnViewCopyData)
ON_MESSAGE(WM_INPUTLANGNOTIFY, &RecordingFrame::OnInputLangNotify)
END_MESSAGE_MAP()
class RecordingApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new RecordingFrame; }
};
using MainWindowMessageTest = DesignHostFixture<RecordingApp, RecordingFrame, CEdit2DView>;

} // namespace

TEST_F(MainWindowMessageTest, CopiedDataStartingWithOneAndLanguageChangesGoToTheMainWindow) {
    int32_t one[2] = {1, 77}, two = 2;
    // Two bytes that begin like the accepted value 1. Reading a 32-bit number here would run past
    // the end of the array, so the size has to be checked first.
    BYTE shortOne[2] = {1, 0};
    COPYDATASTRUCT full{0, sizeof one, one}, other{0, sizeof two, &two}, shortData{0, sizeof shortOne, shortOne};
    EXPECT_EQ(view->SendMessage(WM_COPYDATA, 0, (LPARAM)&other), 1);
    EXPECT_EQ(view->SendMessage(WM_COPYDATA, 0, (LPARAM)&shortData), 1); // fewer than 4 bytes: not read
    // A null COPYDATASTRUCT pointer also has to be answered with 1 and without touching it.
    EXPECT_EQ(view->SendMessage(WM_COPYDATA, 0, 0), 1);
    EXPECT_TRUE(frame->received.empty());
    EXPECT_EQ(view->SendMessage(WM_COPYDATA, 0, (LPARAM)&full), 1);
    ASSERT_EQ(frame->received.size(), 1u);
    EXPECT_EQ(frame->received[0], (std::pair<UINT, WPARAM>{WM_VIEWCOPYDATA, 0}));
    // The main window receives the address of the data itself, not that of the COPYDATASTRUCT
    // around it.
    EXPECT_EQ(frame->copied, (LPARAM)one);

    EXPECT_EQ(view->SendMessage(WM_INPUTLANGCHANGE, 134, 0x8040804), 1);
    ASSERT_EQ(frame->received.size(), 2u);
    EXPECT_EQ(frame->received[1], (std::pair<UINT, WPARAM>{WM_INPUTLANGNOTIFY, 134}));
}

TEST_F(EditElementTest, TheSystemParametersGiveTheColoursAndTheClassBackground) {
    // Starts from a copy of the document's colours, so that only the two entries set here differ
    // in the block written to the file.
    tagCOLORSET colours = *doc->GetColorSet();
    colours.crColor[COLORSET_BACKGROUND] = RGB(10, 20, 30);
    colours.crColor[COLORSET_FIRST] = RGB(1, 2, 3);
    CString file;
    GetSystemParaFileName(file);
    // The message carries no colours, so the block has to be in the parameter file before
    // WM_SYSPARACHANGE makes the view take them up.
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_COLORSET_BLOCK, &colours));
    EXPECT_EQ(view->SendMessage(WM_SYSPARACHANGE, 0, 0), 1);
    EXPECT_EQ(view->GetBkGroundColor(), RGB(10, 20, 30));
    // The neutral colour is the background XOR the first colour, here (11, 22, 29). Drawn with XOR
    // over the background it shows as the first colour, and drawn a second time it vanishes.
    EXPECT_EQ(view->GetNeutralColor(), RGB(10, 20, 30) ^ RGB(1, 2, 3));
    CClientDC dc(view);
    view->SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(10, 20, 30));
    // Starting at -1 shows that the call really fills in the count. The pointer has to be the
    // document's own array, so the view does not hand out a copy.
    int count = -1;
    COLORREF* palette = view->GetDesignPalette(count);
    EXPECT_EQ(count, doc->GetDesignPalette()->nColorNum);
    EXPECT_EQ(palette, doc->GetDesignPalette()->crColor);
}

namespace {

// A tool that counts its parameter dialogs.
class ParaTool : public COperator {
public:
    // Built without a view, so that a view found later must have been set by the command. The
    // counter belongs to the test and has to outlive the use of the tool.
    explicit ParaTool(int* shown) : COperator(nullptr, 41050, "ParaTool"), m_shown(shown) {}
    void SetParas() override { ++*m_shown; }
    int* m_shown;
};

} // namespace

TEST_F(EditElementTest, TheFramesToolGetsTheViewAndItsParametersAndTheSplitCommandsCheckMark) {
    view->OnEditParaSet(); // no tool: nothing
    int shown = 0;
    auto* tool = new ParaTool(&shown);
    frame->SetNormal(tool);
    view->OnEditParaSet();
    EXPECT_EQ(shown, 1);
    // The edit view has to put itself into the tool, which was constructed with a null view.
    EXPECT_EQ(tool->GetView(), view);

    struct CheckProbe : EnableProbe {
        int checked = -1;
        void SetCheck(int nCheck) override { checked = nCheck; }
    };
    Select({AddSquare(0, 0, 10)});
    // 41050 is the id the tool was built with, so only that command gets the check mark; its
    // neighbour is enabled but explicitly unchecked. A checked value still at -1 would mean
    // SetCheck was never called.
    for (UINT id : {41050u, 41051u}) {
        CheckProbe probe;
        probe.m_nID = id;
        view->OnUpdateSplitOper(&probe);
        EXPECT_EQ(probe.enabled, 1);
        EXPECT_EQ(probe.checked, id == 41050u ? 1 : 0);
    }
    // Takes the tool out of the frame while the counter it points to still exists, and before the
    // fixture tears the frame down.
    frame->SetNormal(nullptr);
}
