// The edit view in the design host, with a real design document: its element operations, the undo
// groups and modified flag they leave, and the zoom view's dispatch of mouse and keys to the frame's tool.
#include "designhost.h"
#include "hostfixture.h"
#include "flatcanvasmodule.h"
#include "hintlineset.h"
#include "operator.h"
#include "rasterdib.h"
#include "shapelibrary.h"
#include "syspara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

// What reached the main window.
struct SeenMessage {
    // The message, its parameter and a copy of what the pointer held; rect and point keep their
    // default values for any message other than the one named beside them.
    UINT message;
    // For WM_SETCOORDINATE this is the sender's pointer turned into a number. It may dangle once
    // the message has been handled, so read point instead.
    WPARAM wParam;
    CDRect rect;   // WM_SETNEWWORDSIZE: the box
    CDPoint point; // WM_SETCOORDINATE: the coordinates
};

// Notes five kinds of message in order of arrival and hands every message on, so the host works as
// usual while the tests look at what it was told.
class RecordingFrame : public CDesignHostFrame {
public:
    std::vector<SeenMessage> seen;
    // Installs a tool as if the user had chosen it. The old tool is stopped first, then the frame
    // takes the new pointer. Passing nullptr leaves no tool, which a test does while its ToolLog
    // is still alive, because a RecordingTool writes to that log by reference.
    void SetNormal(COperator* oper) {
        StopCurrNormalOperator();
        m_pCurrOperator = oper;
    }
    // Returns copies of the messages of one kind, oldest first. Despite the name nothing is
    // removed from seen, so a test that wants a fresh count clears seen itself.
    std::vector<SeenMessage> Take(UINT message) const {
        std::vector<SeenMessage> out;
        for (const SeenMessage& m : seen)
            if (m.message == message)
                out.push_back(m);
        return out;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        SeenMessage m{message, wParam, {}, {}};
        // The box belongs to the sender, so it is copied now, while the pointer is good. With a
        // null lParam the default rectangle stays.
        if (message == WM_SETNEWWORDSIZE && lParam)
            m.rect = *reinterpret_cast<const CDRect*>(lParam);
        if (message == WM_SETCOORDINATE && wParam)
            m.point = *reinterpret_cast<const CDPoint*>(wParam);
        if (message == WM_SETNEWWORDSIZE || message == WM_SETCOORDINATE || message == WM_COMMAND ||
            message == WM_NORMALOPERSTOPPED || message == WM_CREATETEMPOPER)
            seen.push_back(m);
        // Recording comes before forwarding, so a message sent while this one is being handled
        // stands after it in seen.
        return CDesignHostFrame::WindowProc(message, wParam, lParam);
    }
};

class RecordingApp : public CDesignHostApp {
protected:
    // The fixture casts the host frame to RecordingFrame without a check, so the app has to create
    // exactly that type.
    CDesignHostFrame* NewHostFrame() override { return new RecordingFrame; }
};

// The view's protected operations.
struct ViewAccess : CEdit2DView {
    using CEdit2DView::GetActiveRect;
    using CEdit2DView::GetAllRect;
};

// What a test operator saw; kept by the test, since the frame owns and deletes the operator.
struct ToolLog {
    // One word for each event in order of arrival. The tests compare the whole list, so an extra,
    // missing or misplaced event fails them.
    std::vector<std::string> calls;
    // Page coordinates of the last press and release, as the dispatch handed them over.
    CDPoint down, up;
};

// A tool that records its events; its answers to the dispatch's questions are set by the test.
class RecordingTool : public COperator {
public:
    RecordingTool(ToolLog& log, UINT command = 41200) : COperator(nullptr, command, "Test"), m_log(log) {}
    // With these defaults the tool may be moved to another view, asks for no reset and stays in
    // place after a release. The fields are read at each question, so a test can change them after
    // the tool has been installed.
    int changeView = 1, resetOper = 0, stopOper = 0;
    void OnLButtonDown(CZoom2DView*, UINT, CDPoint p) override {
        m_log.calls.push_back("down");
        m_log.down = p;
    }
    void OnLButtonUp(CZoom2DView*, UINT, CDPoint p) override {
        m_log.calls.push_back("up");
        m_log.up = p;
    }
    void OnMouseMove(CZoom2DView*, UINT, CDPoint) override { m_log.calls.push_back("move"); }
    void OnMButtonDown(CZoom2DView*, UINT, CDPoint) override { m_log.calls.push_back("middle"); }
    int OnRButtonUp(CZoom2DView*, UINT, CDPoint) override {
        m_log.calls.push_back("rightup");
        return 1;
    }
    void OnKeyDown(CZoom2DView*, UINT, UINT) override { m_log.calls.push_back("key"); }
    int CanbeChangeView() override { return changeView; }
    int NeedResetCurrOper() override { return resetOper; }
    int NeedStopCurrOper() override { return stopOper; }
    void EndOperator(int) override { m_log.calls.push_back("end"); }

private:
    // A reference, not a copy: the log has to outlive the tool, and a test's local log is gone
    // before TearDown runs.
    ToolLog& m_log;
};

// A drawing tool: a line from the press to the release, handed to its view as a new element.
class LineTool : public COperator {
public:
    // Stands in for a real drawing command. The press only remembers its point; the release builds
    // the line and passes it on, so one press and release give one element.
    LineTool() : COperator(nullptr, 41201, "Line") {}
    void OnLButtonDown(CZoom2DView*, UINT, CDPoint p) override { m_from = p; }
    void OnLButtonUp(CZoom2DView* view, UINT, CDPoint p) override {
        CRingArray rings;
        rings.AddLine(m_from, p);
        // Going through the view is what leaves an undo step and sets the modified flag; the
        // fixture's AddLine writes straight into the element set and leaves no step.
        view->AppendNewGraphEle(rings, 14, 0);
    }

private:
    CDPoint m_from;
};

class EditViewTest : public DesignHostFixture<RecordingApp, RecordingFrame, ViewAccess> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the code below would go on with a null view.
        if (HasFatalFailure())
            return;
        CRect client;
        view->GetClientRect(&client);
        // The tests place lines and clicks around the middle of the view, so a tiny or empty
        // client area would make their results meaningless.
        ASSERT_GT(client.Width(), 100);
        ASSERT_GT(client.Height(), 100);
        // Drops what was sent while the document was being opened, so each test counts only the
        // messages it causes.
        frame->seen.clear();
    }

    // The result is in whole pixels, so turning it back with Page need not give the same point.
    // Tests that compare positions therefore start from Page of the pixel.
    CPoint Pixel(CDPoint p) { return view->GetDrawOutput()->PPtoCP(p); }
    CDPoint Page(CPoint c) { return view->GetDrawOutput()->CPtoPP(c); }
    LPARAM At(CPoint c) { return MAKELPARAM(c.x, c.y); }
    // Ids in the order in which the set keeps them. The order matters: the cases below tell {b, a}
    // from {a, b}.
    std::vector<int> Selection() {
        std::vector<int> out;
        for (int i = 0; i < doc->m_EleSet.GetSelEleNumbers(); ++i)
            out.push_back(doc->m_EleSet.GetSelEleID(i));
        return out;
    }
    // The middle of the visible page area.
    CDPoint Middle() { return Centre(view->GetClientPageRect()); }
    // Taking the mean of opposite edges gives the same point whichever way round the rectangle's
    // edges are stored.
    static CDPoint Centre(const CDRect& r) { return CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

};

TEST_F(EditViewTest, SelectionByClickAndRectangleWithShiftAndCtrl) {
    const CDPoint m = Middle();
    const int a = AddLine(m, m + CDPoint(10, 0));
    const int b = AddLine(m + CDPoint(0, 20), m + CDPoint(10, 20));
    // Line a lies at y 0 and line b at y 20 relative to m, both from x 0 to 10. The first point is
    // the middle of a; the second is 10 away from either line, so a click there should find
    // nothing.
    const CDPoint onA = m + CDPoint(5, 0), empty = m + CDPoint(5, 10);
    // Corners of a box from (-1, -1) to (11, 1), which holds the whole of a and no part of b.
    const CDPoint boxA1 = m + CDPoint(-1, -1), boxA2 = m + CDPoint(11, 1);

    struct Case {
        const char* name;
        std::vector<int> before;
        int flags;
        CDPoint p1, p2;
        std::vector<int> after;
    } cases[] = {
        {"click picks one", {b}, 0, onA, onA, {a}},
        {"click on nothing clears", {a}, 0, empty, empty, {}},
        {"shift click adds", {b}, MK_SHIFT, onA, onA, {b, a}},
        {"shift click removes", {a, b}, MK_SHIFT, onA, onA, {b}},
        {"ctrl click is a plain click", {b}, MK_CONTROL, onA, onA, {a}},
        {"rectangle takes what lies inside", {b}, 0, boxA1, boxA2, {a}},
        {"shift rectangle adds", {b}, MK_SHIFT, boxA1, boxA2, {b, a}},
        {"ctrl rectangle removes", {a, b}, MK_CONTROL, boxA1, boxA2, {b}},
        {"shift ctrl rectangle toggles", {b}, MK_SHIFT | MK_CONTROL, boxA1, boxA2, {b, a}},
    };
    for (const Case& c : cases) {
        // The elements stay the same for all cases; only the selection is built anew, in the order
        // the case lists it.
        doc->m_EleSet.ClearSelElements();
        for (int id : c.before)
            doc->m_EleSet.AppendNewSelEleID(id);
        frame->seen.clear();
        const int steps = doc->m_UndoRedo.GetStepNumber();
        // Two equal points make a click, two different ones a rectangle.
        view->SelectEle(c.flags, c.p1, c.p2);
        EXPECT_EQ(Selection(), c.after) << c.name;
        // The first selected element's box goes to the main window, only when something is selected.
        const auto sizes = frame->Take(WM_SETNEWWORDSIZE);
        if (c.after.empty()) {
            EXPECT_TRUE(sizes.empty()) << c.name;
        } else {
            ASSERT_EQ(sizes.size(), 1u) << c.name;
            EXPECT_EQ(sizes[0].wParam, 0u);
            // The box is that of the first id in the list, so after a shift click that turns {b}
            // into {b, a} it is still b that is reported.
            const CDRect first = doc->m_EleSet.GetEleRect(c.after[0]);
            EXPECT_DOUBLE_EQ(sizes[0].rect.Width(), first.Width()) << c.name;
        }
        // Selecting changes no drawing data, so it must leave neither a modified mark nor an undo
        // step.
        EXPECT_FALSE(doc->IsModified()) << c.name;
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps) << c.name;
    }
}

TEST_F(EditViewTest, MoveAllCopyIsOneUndoStepThatTakesTheCopiesAway) {
    const CDPoint m = Middle();
    const int ids[3] = {AddLine(m, m + CDPoint(5, 0)), AddLine(m + CDPoint(0, 5), m + CDPoint(5, 5)),
                        AddLine(m + CDPoint(0, 10), m + CDPoint(5, 10))};
    for (int id : ids)
        doc->m_EleSet.AppendNewSelEleID(id);
    const int before = doc->m_EleSet.GetEleNumber();
    CDPoint offset(20, 3);
    view->MoveAllCopy(offset);

    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), before + 3);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    EXPECT_EQ(Selection(), std::vector<int>(ids, ids + 3)); // the selection stays on the sources
    std::vector<int> copies;
    CWordArray all;
    doc->m_EleSet.GetAllEleID(all, 0);
    // The copies are the ids that are not among the three sources. They are gathered in list
    // order, and the comparison below relies on copy k belonging to source k.
    for (INT_PTR i = 0; i < all.GetSize(); ++i)
        if (std::find(ids, ids + 3, (int)all[i]) == ids + 3)
            copies.push_back(all[i]);
    ASSERT_EQ(copies.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const CDRect source = doc->m_EleSet.GetEleRect(ids[k]);
        const CDRect copy = doc->m_EleSet.GetEleRect(copies[k]);
        // Either edge may be the smaller one, hence the minimum on both sides. A source starting
        // at m.x must have its copy start at m.x + 20.
        EXPECT_NEAR(std::min(copy.left, copy.right), std::min(source.left, source.right) + 20, 1e-9);
    }

    // One undo has to take away all three copies, which shows that they were grouped in a single
    // step.
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    for (int id : copies)
        EXPECT_FALSE(doc->m_EleSet.IsEleValid(id));
    for (int id : ids)
        EXPECT_TRUE(doc->m_EleSet.IsEleValid(id));
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), before);
    // Redone, the copies come back where they were moved.
    ASSERT_TRUE(doc->m_UndoRedo.DoRedo());
    const CDRect again = doc->m_EleSet.GetEleRect(copies[0]);
    // The redone element is looked up under the id it had before the undo, so this also checks
    // that redo gives the old id back.
    EXPECT_NEAR(std::min(again.left, again.right), std::min(m.x, m.x + 5) + 20, 1e-9);
}

TEST_F(EditViewTest, ModifiedFlagAndUndoStepOfEachOperation) {
    const CDPoint m = Middle();
    struct Case {
        const char* name;
        // The operation under test, called with the id of a fresh element that is already
        // selected. Operations on the whole selection ignore the id.
        std::function<void(int id)> run;
        bool modified;
        int steps;
    } cases[] = {
        {"MoveAll",
         [&](int) {
             CDPoint o(1, 1);
             view->MoveAll(o);
         },
         true, 1},
        {"MoveKey",
         [&](int id) {
             CDPoint o(1, 1);
             view->MoveKey(id, o);
         },
         true, 1},
        {"MoveAllCopy",
         [&](int) {
             CDPoint o(1, 1);
             view->MoveAllCopy(o);
         },
         true, 1},
        {"StretchAll",
         [&](int) {
             CDPoint b = m;
             view->StretchAll(b, 2, 2);
         },
         true, 1},
        {"StretchKey",
         [&](int id) {
             CDPoint b = m;
             view->StretchKey(id, b, 2, 2);
         },
         true, 1},
        {"TransEle2D",
         [&](int id) {
             CMatric mx;
             view->TransEle2D(id, mx);
         },
         true, 1},
        {"SetEleAttr", [&](int id) { view->SetEleAttr(id, 2); }, false, 0},
        {"ClearEleAttr", [&](int id) { view->ClearEleAttr(id, 2); }, false, 0},
        {"guide line moved", [&](int) { view->ChangeHintLinePos(0, 0, m.x + 1); }, true, 0},
        {"selection", [&](int) { view->SelectEle(0, m, m); }, false, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty document with an empty undo list, so its step count is
        // its own. The guide line added below has index 0, the one the guide case moves.
        doc->m_EleSet.RemoveAll();
        doc->m_UndoRedo.RemoveAll();
        doc->m_HintLineSet.RemoveAll();
        doc->m_HintLineSet.AddNewHintLine(m.x, 0, 0);
        const int id = AddLine(m, m + CDPoint(10, 4));
        doc->m_EleSet.AppendNewSelEleID(id);
        // Cleared last, after the guide line, the element and the selection are in place, so that
        // only the operation itself can set the flag.
        doc->SetModifiedFlag(FALSE);
        c.run(id);
        EXPECT_EQ(!!doc->IsModified(), c.modified) << c.name;
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), c.steps) << c.name;
        // A group left open would take in the steps of later operations, so every operation has to
        // close what it opened.
        EXPECT_FALSE(doc->m_UndoRedo.IsGroupOpen()) << c.name;
    }
}

TEST_F(EditViewTest, GuideLineDraggedOutOfTheViewIsRemoved) {
    CDRect visible = view->GetClientPageRect();
    // The page rectangle may come with its edges swapped; once normalised, right + 1 and bottom +
    // 1 are surely outside and the edges themselves are the last positions inside.
    visible.NormalizeRect();
    struct Case {
        // 0 is a vertical line, whose position is an x; 1 is a horizontal one, whose position is a
        // y.
        int direction;
        double position;
        bool kept;
    } cases[] = {
        {0, visible.right, true},     {0, visible.right + 1, false}, {0, visible.left, true},
        {0, visible.left - 1, false}, {1, visible.bottom, true},     {1, visible.bottom + 1, false},
        {1, visible.top, true},       {1, visible.top - 1, false},
    };
    for (const Case& c : cases) {
        doc->m_HintLineSet.RemoveAll();
        // The line starts at the middle of its axis, well inside the view, so only the move can be
        // the reason for its removal.
        doc->m_HintLineSet.AddNewHintLine(c.direction ? Centre(visible).y : Centre(visible).x, c.direction,
                                          0);
        view->ChangeHintLinePos(c.direction, 0, c.position);
        ASSERT_EQ(doc->m_HintLineSet.GetHintLineNumber(c.direction), c.kept ? 1 : 0) << c.position;
        if (c.kept) {
            EXPECT_DOUBLE_EQ(doc->m_HintLineSet.GetHintLinePos(0, c.direction), c.position);
        }
    }
}

TEST_F(EditViewTest, CursorPositionReportsFreeGuideLinesAndOtherwiseHandles) {
    const CDPoint m = Middle();
    const int id = AddLine(m, m + CDPoint(20, 10));
    doc->m_EleSet.AppendNewSelEleID(id);
    const CDRect r = doc->m_EleSet.GetEleRect(id);
    const double left = std::min(r.left, r.right), top = std::min(r.top, r.bottom);

    CDRect out;
    int index = -1;
    // A free vertical guide line through the selection's left edge wins.
    doc->m_HintLineSet.AddNewHintLine(left, 0, 0);
    // The point lies on the guide line and on the selection's corner at once, so the answer shows
    // which of the two is asked first.
    EXPECT_EQ(view->GetCursorPosition(CDPoint(left, top), out, index), 81);
    EXPECT_EQ(index, 0);
    EXPECT_DOUBLE_EQ(out.left, left);
    // Locked, it is passed over and the selection's corner handle is reported.
    doc->m_HintLineSet.RemoveAll();
    doc->m_HintLineSet.AddNewHintLine(left, 0, 1);
    const int code = view->GetCursorPosition(CDPoint(left, top), out, index);
    EXPECT_NE(code, 81);
    EXPECT_GT(code, 0);
    // Handle codes run below the guide line codes 80 and 81; here any code from 1 to 14 is
    // accepted.
    EXPECT_LT(code, 15);
    // A horizontal one gives 80 and its position as top and bottom.
    doc->m_HintLineSet.AddNewHintLine(top - 50, 1, 0);
    // The cursor is 30 to the left of the selection and 50 above it, away from its handles and
    // from the locked vertical line, so only the new line can answer.
    EXPECT_EQ(view->GetCursorPosition(CDPoint(left - 30, top - 50), out, index), 80);
    EXPECT_DOUBLE_EQ(out.top, top - 50);
    EXPECT_DOUBLE_EQ(out.bottom, top - 50);
    // Nothing under the cursor.
    EXPECT_EQ(view->GetCursorPosition(CDPoint(left - 30, top + 40), out, index), 0);
}

TEST_F(EditViewTest, ChangeEletoNewGraphReplacesOrOnlyRemoves) {
    const CDPoint m = Middle();
    // An id that names no element must be turned down before anything is recorded: no undo step
    // and no modified mark. The temporary ring array lives until the call is over.
    EXPECT_EQ(view->ChangeEletoNewGraph(-1, *std::make_unique<CRingArray>()), -1);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);
    EXPECT_FALSE(doc->IsModified());

    const int id = AddLine(m, m + CDPoint(10, 0));
    doc->m_EleSet.AppendNewSelEleID(id);
    CRingArray rings;
    // The old line is 10 wide and flat, the new one 10 high and upright, so the height checked
    // below can only come from the replacement.
    rings.AddLine(m, m + CDPoint(0, 10));
    const int replaced = view->ChangeEletoNewGraph(id, rings);
    ASSERT_GE(replaced, 0);
    EXPECT_FALSE(doc->m_EleSet.IsEleValid(id));
    EXPECT_EQ(doc->m_EleSet.GetSelEleNumbers(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NEAR(doc->m_EleSet.GetEleRect(replaced).Height(), 10, 1e-9);

    CRingArray none;
    // With empty rings the element is removed and nothing takes its place. The -1 then means that
    // there is no new element, not that nothing happened.
    EXPECT_EQ(view->ChangeEletoNewGraph(replaced, none), -1);
    EXPECT_FALSE(doc->m_EleSet.IsEleValid(replaced));
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 0);
    // One step for the replacement and one for the removal; a replacement is therefore a single
    // step although it removes and adds.
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 2);
    // Undoing the removal alone brings the element back and adds nothing.
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_TRUE(doc->m_EleSet.IsEleValid(replaced));
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 1);
}

TEST_F(EditViewTest, NewElementsTakeTheCurrentColourAndPlacedPictureTableAndSymbol) {
    doc->GetDesignPalette()->nCurrIndex = 3;
    CRingArray rings;
    rings.AddLine(CDPoint(1, 1), CDPoint(4, 5));
    view->AppendNewGraphEle(rings, 9, 0);
    ASSERT_EQ(doc->m_EleSet.GetEleNumber(), 1);
    CWordArray all;
    doc->m_EleSet.GetAllEleID(all, 0);
    EXPECT_EQ(doc->m_EleSet.GetEleColorIndex(all[0]), 3);

    const CDRect place(10, 20, 50, 80);
    // A picture.
    HDIB dib = CreateNullDIB(8, 8, 2, RGB(255, 255, 255));
    ASSERT_NE(dib, nullptr);
    view->SetNewElePos(place, NEWELE_PICTURE, reinterpret_cast<LONG_PTR>(dib));
    // The test keeps ownership of the bitmap handle and frees it before it looks at the element.
    GlobalFree(dib);
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 2);
    doc->m_EleSet.GetAllEleID(all, 0);
    // The newest element is taken from the end of the id list; the checks for the table and the
    // symbol do the same.
    const int pictureId = all[all.GetSize() - 1];
    EXPECT_EQ(doc->m_EleSet.GetEleSetIndex(pictureId), MorGetImageSetIndex(&doc->m_EleSet));
    EXPECT_NEAR(doc->m_EleSet.GetEleRect(pictureId).Width(), 40, 1e-9);

    // A table at the place's smaller corner with the description's sizes.
    tagNEWTABLEPARA table{3, 4, 30.0f, 40.0f, 0.5f};
    // The corners are given in reverse on purpose. The table starts at the smaller one, (10, 20),
    // and takes its 40 by 30 from the description, not the 40 by 60 of the place.
    view->SetNewElePos(CDRect(50, 80, 10, 20), NEWELE_TABLE, reinterpret_cast<LONG_PTR>(&table));
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 3);
    doc->m_EleSet.GetAllEleID(all, 0);
    const int tableId = all[all.GetSize() - 1];
    EXPECT_EQ(doc->m_EleSet.GetEleSetIndex(tableId), MorGetTableSetIndex(&doc->m_EleSet));
    const CDRect t = doc->m_EleSet.GetEleRect(tableId);
    EXPECT_NEAR(std::min(t.left, t.right), 10, 1e-6);
    EXPECT_NEAR(std::min(t.top, t.bottom), 20, 1e-6);
    EXPECT_NEAR(t.Width(), 40, 1e-6);
    EXPECT_NEAR(t.Height(), 30, 1e-6);

    // A symbol of a symbol library: 40 wide and 10 high, scaled by 20 / 40 and put at the place's corner.
    CString library = "symbols.smb";
    ASSERT_TRUE(CreateNewSymbolmanage(winport::WindowsPath(m_native), library, "test"));
    CRingArray symbolRings;
    symbolRings.AddLine(CDPoint(0, 0), CDPoint(40, 10));
    ASSERT_TRUE(AddNewSymbolManage(library, symbolRings));
    CRingArray stored;
    ASSERT_TRUE(GetSymbol(library, 0, stored));
    // Measured after the symbol was read back, so whatever storing does to its size does not
    // disturb the comparison.
    const CDRect storedRect = stored.GetOutRect();
    tagNEWSYMBOLPARA symbol{};
    symbol.nIndex = 0;
    // The structure was zeroed and one byte is held back, so the name is always terminated.
    strncpy(symbol.szFileName, library, sizeof symbol.szFileName - 1);
    symbol.fSize = 20.0f;
    const int stepsBefore = doc->m_UndoRedo.GetStepNumber();
    view->SetNewElePos(place, NEWELE_SYMBOL, reinterpret_cast<LONG_PTR>(&symbol));
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), stepsBefore + 1);
    doc->m_EleSet.GetAllEleID(all, 0);
    CRingArray placed;
    doc->m_EleSet.GetRealGraphRing(placed, all[all.GetSize() - 1]);
    const CDRect p = placed.GetOutRect();
    // fSize is the length of the longer side: for 40 by 10 the factor is 20 / 40 = 0.5 and the
    // placed symbol measures about 20 by 5.
    const double factor = 20.0 / std::max(storedRect.Width(), storedRect.Height());
    EXPECT_NEAR(std::min(p.left, p.right), 10, 1e-4);
    EXPECT_NEAR(std::min(p.top, p.bottom), 20, 1e-4);
    EXPECT_NEAR(p.Width(), storedRect.Width() * factor, 1e-3);
    EXPECT_NEAR(p.Height(), storedRect.Height() * factor, 1e-3);

    // A library that cannot be read adds nothing; an unknown kind neither.
    strncpy(symbol.szFileName, "C:\\nowhere\\none.smb", sizeof symbol.szFileName - 1);
    const int count = doc->m_EleSet.GetEleNumber();
    view->SetNewElePos(place, NEWELE_SYMBOL, reinterpret_cast<LONG_PTR>(&symbol));
    view->SetNewElePos(place, 7, 0);
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), count);
}

// ---- dispatch

TEST_F(EditViewTest, MiddleButtonStartsAndStopsPanning) {
    const CPoint c = Pixel(Middle());
    view->SendMessage(WM_MBUTTONDOWN, 0, At(c));
    const auto commands = frame->Take(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), ID_VIEW_ZOOMMOVE);
    ASSERT_NE(frame->GetOperator(), nullptr);
    // The two calls share a name but differ: the frame's gives the current tool, the tool's gives
    // its command number.
    EXPECT_EQ(frame->GetOperator()->GetOperator(), (UINT)ID_VIEW_ZOOMMOVE);
    EXPECT_EQ(frame->GetOperator()->GetView(), view);

    frame->seen.clear();
    // The second press ends the panning directly. No command is sent this time, and the frame is
    // left without a tool.
    view->SendMessage(WM_MBUTTONDOWN, 0, At(c));
    EXPECT_TRUE(frame->Take(WM_COMMAND).empty());
    EXPECT_EQ(frame->GetOperator(), nullptr);
}

TEST_F(EditViewTest, ToolBoundElsewhereGetsPressesOnlyWhenItMayChangeView) {
    ToolLog log;
    auto* tool = new RecordingTool(log);
    frame->SetNormal(tool);
    CEdit2DView other; // a view the tool is bound to, without a window
    tool->SetView(&other);
    tool->changeView = 0;
    const CPoint c = Pixel(Middle());

    view->SendMessage(WM_LBUTTONDOWN, 0, At(c));
    view->SendMessage(WM_MOUSEMOVE, 0, At(c));
    view->SendMessage(WM_LBUTTONUP, 0, At(c));
    view->SendMessage(WM_RBUTTONUP, 0, At(c));
    view->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    // None of the five events may get through while the tool belongs to another view and refuses
    // to change.
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(tool->GetView(), &other);
    // Moves over a view the tool is not bound to still show the coordinates, on the main window and on
    // the ruler frame's rulers.
    const auto coordinates = frame->Take(WM_SETCOORDINATE);
    ASSERT_EQ(coordinates.size(), 1u);
    CDPoint page = Page(c);
    // Tools receive page coordinates, whereas the main window and the rulers are told user
    // coordinates, so the same pixel is checked in both systems.
    const CDPoint user = view->PPtoUP(page);
    EXPECT_NEAR(coordinates[0].point.x, user.x, 1e-9);
    EXPECT_NEAR(coordinates[0].point.y, user.y, 1e-9);
    EXPECT_NEAR(child->GetHorzRuler().GetCurPos(), user.x, 1e-9);
    EXPECT_NEAR(child->GetVertRuler().GetCurPos(), user.y, 1e-9);

    // Allowed to change, it is ended in the other view and bound to this one, then takes the press.
    tool->changeView = 1;
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(c));
    EXPECT_EQ(tool->GetView(), view);
    view->SendMessage(WM_MOUSEMOVE, 0, At(c));
    view->SendMessage(WM_LBUTTONUP, 0, At(c));
    view->SendMessage(WM_RBUTTONUP, 0, At(c));
    view->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    // The leading "end" comes from leaving the other view, before the press is delivered. None
    // follows the release, because stopOper is 0.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"end", "down", "move", "up", "rightup", "key"}));
    EXPECT_NEAR(log.down.x, page.x, 1e-9);
    EXPECT_NEAR(log.down.y, page.y, 1e-9);
    // Takes the tool out while log still exists.
    frame->SetNormal(nullptr);
}

// A view whose down point snapping finds a key line: the press is consumed.
class KeyLineView : public CEdit2DView {
public:
    int SaveCurrDownPt(CDPoint&) override { return 1; }
};

TEST_F(EditViewTest, PressConsumedBySnappingReachesNoTool) {
    ToolLog log;
    auto* tool = new RecordingTool(log);
    frame->SetNormal(tool);
    KeyLineView snapping;
    ASSERT_TRUE(snapping.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), child, 4711));
    snapping.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(log.calls.empty());
    // The tool is still bound to no view, so snapping is asked before the dispatch binds the tool,
    // not merely before it passes on the press.
    EXPECT_EQ(tool->GetView(), nullptr);
    frame->SetNormal(nullptr);
    snapping.DestroyWindow();
}

TEST_F(EditViewTest, ToolThatAsksToStopIsStoppedOnRelease) {
    ToolLog log;
    auto* tool = new RecordingTool(log);
    tool->stopOper = 1;
    frame->SetNormal(tool);
    const CPoint c = Pixel(Middle());
    view->SendMessage(WM_LBUTTONDOWN, 0, At(c));
    view->SendMessage(WM_LBUTTONUP, 0, At(c));
    EXPECT_EQ(frame->GetNormalOperator(), nullptr);
    // The tool gets its release first and is ended afterwards, so it can finish its work. From
    // here on the tool pointer must not be used, as the frame deletes tools it stops.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"down", "up", "end"}));
    const auto stopped = frame->Take(WM_NORMALOPERSTOPPED);
    EXPECT_EQ(stopped.size(), 1u);
}

TEST_F(EditViewTest, PressOnARotationHandlePutsTheRotateToolInPlace) {
    const CDPoint m = Middle();
    const int id = AddLine(m, m + CDPoint(20, 20));
    doc->m_EleSet.AppendNewSelEleID(id);
    const CDRect r = doc->m_EleSet.GetEleRect(id);
    const double t = view->GetSnapDist();
    // The handle's position is rounded to a whole pixel for the click; a snap distance of more
    // than 2 pixels keeps that rounding from missing the handle.
    ASSERT_GT(view->GetDrawOutput()->PPtoCP(t), 2);
    // The rotation handle used here lies two snap distances beyond the corner with the larger x
    // and y.
    const CDPoint handle(std::max(r.left, r.right) + 2 * t, std::max(r.top, r.bottom) + 2 * t);

    ToolLog log;
    auto* tool = new RecordingTool(log);
    tool->resetOper = 1;
    frame->SetNormal(tool);
    view->SendMessage(WM_LBUTTONDOWN, 0, At(Pixel(handle)));
    const auto temp = frame->Take(WM_CREATETEMPOPER);
    ASSERT_EQ(temp.size(), 1u);
    EXPECT_EQ(temp[0].wParam, 14u);
    COperator* now = frame->GetNormalOperator();
    ASSERT_NE(now, nullptr);
    // Only the addresses are compared, since the first tool may already have been deleted.
    EXPECT_NE(now, tool);
    EXPECT_EQ(now->GetView(), view);
    // The replaced tool may or may not have been ended, but the press itself must not have reached
    // it.
    EXPECT_TRUE(log.calls.empty() || log.calls == std::vector<std::string>{"end"});
}

TEST_F(EditViewTest, DrawingToolDrivenByClicksAddsOneElementThatUndoTakesAway) {
    frame->SetNormal(new LineTool);
    const CDPoint m = Middle();
    const CPoint from = Pixel(m), to = Pixel(m + CDPoint(15, 5));
    winport::user::MouseDown(view->m_hWnd, from);
    winport::user::MouseUp(view->m_hWnd, to);
    ASSERT_EQ(doc->m_EleSet.GetEleNumber(), 1);
    EXPECT_TRUE(doc->IsModified());
    CWordArray all;
    doc->m_EleSet.GetAllEleID(all, 0);
    const CDRect r = doc->m_EleSet.GetEleRect(all[0]);
    // The expected ends are worked out from the clicked pixels, not from m and m + (15, 5),
    // because the mouse can only deliver whole pixels.
    const CDPoint a = Page(from), b = Page(to);
    EXPECT_NEAR(r.Width(), std::fabs(b.x - a.x), 1e-9);
    EXPECT_NEAR(r.Height(), std::fabs(b.y - a.y), 1e-9);

    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 0);
    frame->SetNormal(nullptr);
}

TEST_F(EditViewTest, ZoomToolsMenuIsAppendedToAHostMenu) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 100, "Own");
    EXPECT_EQ(ZoomOperAppendMenu(&menu), 1);
    CMenu source;
    ASSERT_TRUE(source.LoadMenu(IDR_ZOOMOPER_MENU));
    CMenu* popup = source.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // The host's own item and a separator come first, so item i of the zoom menu is found at i +
    // 2.
    ASSERT_EQ(menu.GetMenuItemCount(), 2 + popup->GetMenuItemCount());
    EXPECT_EQ(menu.GetMenuItemID(1), 0u); // the separator
    for (UINT i = 0; i < popup->GetMenuItemCount(); ++i) {
        CString expected, got;
        popup->GetMenuString(i, expected, MF_BYPOSITION);
        menu.GetMenuString(i + 2, got, MF_BYPOSITION);
        EXPECT_EQ(menu.GetMenuItemID((int)i + 2), popup->GetMenuItemID((int)i));
        EXPECT_EQ(got, expected);
        EXPECT_FALSE(got.IsEmpty());
    }

    winport::user::ClearMessageBoxes();
    EXPECT_EQ(ZoomOperCommand(41008), 1);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The command number is shown as text in a single message box, which is how the test sees that
    // the command was carried out.
    EXPECT_EQ(boxes[0].text, "41008");
}

} // namespace

namespace {

TEST_F(EditViewTest, QueryNearElementAnswersItsIndexInTheAskedSet) {
    const CDPoint m = Middle();
    // Takes index 0, so the element asked for has index 1 and a correct answer cannot be confused
    // with a plain 0.
    AddLine(m + CDPoint(0, 30), m + CDPoint(10, 30)); // index 0 of the graph set
    const int id = AddLine(m, m + CDPoint(10, 0));
    CEleSet& set = doc->m_EleSet;
    // The first point lies on the second line; the other is 15 away from both lines, at y 0 and y
    // 30, and should find neither.
    CDPoint on = m + CDPoint(5, 0), far = m + CDPoint(5, 15);
    EXPECT_EQ(view->SendMessage(WM_QUERYNEARELE, MorGetGraphSetIndex(&set), reinterpret_cast<LPARAM>(&on)),
              set.GetEleTypeID(id));
    EXPECT_EQ(set.GetEleTypeID(id), 1);
    // The same point is asked of the table set. A graph element lies there, but it does not belong
    // to that set, so the answer is -1.
    EXPECT_EQ(view->SendMessage(WM_QUERYNEARELE, MorGetTableSetIndex(&set), reinterpret_cast<LPARAM>(&on)),
              -1);
    EXPECT_LT(view->SendMessage(WM_QUERYNEARELE, MorGetGraphSetIndex(&set), reinterpret_cast<LPARAM>(&far)),
              0);
}

} // namespace
