// The tool-path design view in a design host: its mode and device kinds, the path sheet beside the frame,
// the context menu, the path list commands and messages, single-path editing through the path edit tool,
// and the path edit tools themselves, with the document's real path manager and paths.
#include "editcmdfixture.h"
#include "hostfixture.h"
#include "imageset.h"
#include "lasercutpath.h"
#include "pagelaserpathlist.h"
#include "pagelaserpathset.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "patheditoperators.h"
#include "rasterdib.h"
#include "setwordcutpospath.h"
#include "sheetroutemath.h"
#include "viewcanvas.h"
#include "viewpathdesign.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Drives a live design view with the messages and commands its windows would send, and reads the
// outcome from the document's path manager, from the messages this frame records, and from the
// view's pending update region. The app below supplies this frame and the view class, and
// PathDesignTest adds the helpers that build elements and paths. SinglePathTest and
// CutPositionTest extend that fixture with one path and a current tool, so their set-up runs the
// base set-up first. A repaint check needs the view validated before the action, because an update
// region stays pending until then.
class PathHostFrame : public SettableToolFrame {
public:
    // Kept in order of arrival and not cleared by the tests, so it also holds what arrived while
    // the host was being set up.
    std::vector<std::pair<UINT, WPARAM>> seen; // the view's messages to the main window
    // Returns the wParams in order, so comparing the whole vector also catches a message sent once
    // too often. A message that was not recorded gives an empty vector.
    std::vector<WPARAM> Took(UINT message) const {
        std::vector<WPARAM> out;
        for (const auto& m : seen)
            if (m.first == message)
                out.push_back(m.second);
        return out;
    }
    // Records first and then passes the message on, so the base frame still handles it and its
    // result goes back to the view.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PATHSHEETCREATED || message == WM_PATHDESIGNMODE || message == WM_SHOWSORTCHANGED ||
            message == WM_STARTPATHEDIT)
            seen.push_back({message, wParam});
        return SettableToolFrame::WindowProc(message, wParam, lParam);
    }
};

// MFC creates views through their CRuntimeClass, so naming the class here is enough for the host
// to build the path design view with its new documents.
class PathHostApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new PathHostFrame; }
    CRuntimeClass* DesignViewClass() override { return RUNTIME_CLASS(CViewPathDesign); }
};

class CheckProbe : public CCmdUI {
public:
    // -1 means that no handler called SetCheck, which keeps an unanswered command apart from one
    // answered with 0.
    int checked = -1;
    void SetCheck(int check) override { checked = check; }
};

// A laser cut path whose parameter editing answers as the test says and which counts its calculations.
class EditableCutPath : public CLaserCutPath {
public:
    // The answer takes the place of the user's choice: the tests use 0 for a declined edit and 1
    // for a confirmed one.
    EditableCutPath(int id, int answer) : CLaserCutPath(id, 1), m_answer(answer) {}
    int EditPara(CString&, CPathManager*) override {
        ++edits;
        return m_answer;
    }
    // Notes how many rings came in and then runs the real calculation, so the path stays usable
    // after being counted.
    void Calc(int id, CRingArray& rings) override {
        ++calcs;
        calcRings = rings.GetRingNumbers();
        CLaserCutPath::Calc(id, rings);
    }
    int edits = 0, calcs = 0, calcRings = -1;

private:
    int m_answer;
};

// An image path that records what it was calculated from.
class RecordingImagePath : public CLaserCutPath {
public:
    explicit RecordingImagePath(int id) : CLaserCutPath(id, 1) {}
    // The class derives from the cut path, so this answer is what marks it as an image path. The
    // test expects such a path to be calculated through the picture overload below.
    int GetDesignPathType() override { return DESIGN_PATH_LASER_IMAGE; }
    int EditPara(CString&, CPathManager*) override { return 1; }
    // Counts without calculating; any value above 0 shows that the outline was used where the
    // picture was wanted.
    void Calc(int, CRingArray&) override { ++ringCalcs; }
    void Calc(int, HDIB picture, CDRect rect) override {
        dib = picture;
        box = rect;
    }
    int ringCalcs = 0;
    // The handle as passed in, not a copy, so the test can check that it is the very handle held
    // by the image set.
    HDIB dib = nullptr;
    CDRect box;
};

class PathDesignTest : public DesignHostFixture<PathHostApp, PathHostFrame, CViewPathDesign> {
protected:
    // Tools are built with a pointer to the view, so the current one is taken off before the host
    // goes down. The frame is null when set-up failed early. The popup records live outside the
    // fixture and would otherwise reach the next test.
    void TearDown() override {
        if (frame)
            frame->SetNormal(nullptr);
        winport::user::ClearPopupMenus();
        DesignHostFixture::TearDown();
    }

    CPathManager& Paths() { return *doc->m_EleSet.GetPathManager(); }
    CEleSet& Set() { return doc->m_EleSet; }

    // The corner is the one with the smaller coordinates: corner (10, 10) with side 20 gives the
    // square from (10, 10) to (30, 30). Returns the id of the new element.
    int AddSquare(CDPoint corner, double side) {
        CRingArray rings;
        rings.AddRectangle(corner, CDPoint(corner.x + side, corner.y + side), 0);
        return AddElement(rings);
    }
    // One element of two squares side by side.
    int AddTwoSquares() {
        CRingArray rings;
        rings.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
        rings.AddRectangle(CDPoint(50, 10), CDPoint(70, 30), 0);
        return AddElement(rings);
    }
    // A laser cut path of the element, calculated from its outline and handed to the manager.
    int AddCutPath(int id, CLaserCutPath* path = nullptr) {
        if (!path)
            path = new CLaserCutPath(id, 1);
        CRingArray rings;
        Set().GetRealPureGraphRing(rings, id);
        // This calculation counts too, so a test that watches an EditableCutPath sets its counters
        // back to 0 after adding it.
        path->Calc(id, rings);
        return Paths().AddNewPath(path);
    }
    // A letter cut-position path of the element: its corners are the cut positions.
    int AddCutWordPath(int id) {
        auto* path = new CSetWordCutPosPath(id, 1);
        CRingArray rings;
        Set().GetRealPureGraphRing(rings, id);
        path->Calc(id, rings, 1.0f, 4.0f, 15.0f, 0.0f);
        return Paths().AddNewPath(path);
    }
    // Turns the manager's ids for the element into path pointers, the form WM_VIEWPATHDELETE and
    // WM_VIEWPATHEDIT take in lParam. An element without paths gives an empty vector.
    std::vector<CBasePath*> PathsOf(int id) {
        CWordArray ids;
        Paths().GetPathIDArray(ids, id);
        std::vector<CBasePath*> out;
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            out.push_back(Paths().GetPath(ids[i]));
        return out;
    }
    // Asks for the command's state the way MFC does before it shows a menu item, through the
    // command routing and not by calling a handler directly. Returns -1 when nothing set a check.
    int Check(UINT id) {
        CheckProbe probe;
        probe.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.checked;
    }
    // SendMessage returns after the handler has run, so a test can look at the result on the next
    // line.
    void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
    // Reading the update region does not validate it, so the answer stays true until
    // ValidateRect(nullptr). Validate before the step under test, or an earlier repaint is taken
    // for its own.
    bool Repainted() {
        CRect update;
        return view->GetUpdateRect(&update) != FALSE;
    }
    // A new document with its own view, which reads the profile afresh.
    CViewPathDesign* OpenSecondView() {
        // A null file name makes MFC open a new, empty document. Its child frame is then the
        // active one, which is how the view is found; a view of another class gives null.
        m_app.GetDesignTemplate()->OpenDocumentFile(nullptr);
        auto* child = DYNAMIC_DOWNCAST(CRulerScrllFrame, frame->MDIGetActive());
        return child ? DYNAMIC_DOWNCAST(CViewPathDesign, child->GetActiveView()) : nullptr;
    }
    std::vector<UINT> ShownMenu() {
        const auto menus = winport::user::PopupMenus();
        return menus.empty() ? std::vector<UINT>{} : menus.back().commands;
    }
    // Clears the records first, so that the last menu recorded belongs to this click.
    // WM_CONTEXTMENU carries screen coordinates, hence the conversion from the client point (40,
    // 50).
    void RightClick() {
        winport::user::ClearPopupMenus();
        POINT pt{40, 50};
        view->ClientToScreen(&pt);
        view->SendMessage(WM_CONTEXTMENU, (WPARAM)view->m_hWnd, MAKELPARAM(pt.x, pt.y));
    }
};

// ---- mode, device kinds and the profile

TEST_F(PathDesignTest, ModeComesBackWithTheStoredKind) {
    EXPECT_EQ(view->GetDeviceKind(), 0);
    EXPECT_EQ(view->GetLastDeviceKind(), 1); // no profile value
    // The call switches the mode: 0 becomes the stored kind 1, and the next call gives 0 again.
    // The main window is told 1 and then 0.
    view->OnRoutemath();
    EXPECT_EQ(view->GetDeviceKind(), 1);
    view->OnRoutemath();
    EXPECT_EQ(view->GetDeviceKind(), 0);
    EXPECT_EQ(frame->Took(WM_PATHDESIGNMODE), (std::vector<WPARAM>{1, 0}));

    // The choice is stored while the mode is off and the mode stays off.
    Command(ID_PATHDEVICE_3);
    EXPECT_EQ(view->GetDeviceKind(), 0);
    EXPECT_EQ(AfxGetApp()->GetProfileInt("CONFIG", "DEVICE", 0), 3u);
    CViewPathDesign* second = OpenSecondView();
    ASSERT_NE(second, nullptr);
    // The view is looked up as the active one, so this makes sure that a new document really came
    // up and the fixture's own view was not found again.
    ASSERT_NE(second, view);
    EXPECT_EQ(second->GetLastDeviceKind(), 3);
    second->OnRoutemath();
    EXPECT_EQ(second->GetDeviceKind(), 3);

    // A stored value that names no kind is the first kind.
    AfxGetApp()->WriteProfileInt("CONFIG", "DEVICE", 7);
    CViewPathDesign* third = OpenSecondView();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetLastDeviceKind(), 1);
}

TEST_F(PathDesignTest, EnterMessageAndCheckMarks) {
    // Off, the message with 0 leaves the kind to come back with.
    Command(ID_PATHDEVICE_2);
    EXPECT_EQ(view->SendMessage(WM_ENTERPATHDESIGN, 0, 0), 1);
    EXPECT_EQ(view->GetLastDeviceKind(), 2);
    EXPECT_EQ(view->GetDeviceKind(), 0);
    for (UINT id : {ID_PATHDEVICE_1, ID_PATHDEVICE_2, ID_PATHDEVICE_OTHER, ID_PATHDEVICE_3})
        EXPECT_EQ(Check(id), 0) << id;

    // Entering by message takes up the kind chosen while the mode was off, here 2.
    EXPECT_EQ(view->SendMessage(WM_ENTERPATHDESIGN, 1, 0), 1);
    EXPECT_EQ(view->GetDeviceKind(), 2);
    CheckProbe mode;
    view->OnUpdateRoutemath(&mode);
    EXPECT_EQ(mode.checked, 1);
    // With the mode on, choosing a device changes the current kind at once, and the marks below
    // move with it.
    Command(ID_PATHDEVICE_1);
    EXPECT_EQ(view->GetDeviceKind(), 1);
    const struct {
        UINT id;
        int checked;
    } marks[] = {{ID_PATHDEVICE_1, 1}, {ID_PATHDEVICE_2, 0}, {ID_PATHDEVICE_OTHER, 0}, {ID_PATHDEVICE_3, 0}};
    for (const auto& m : marks)
        EXPECT_EQ(Check(m.id), m.checked) << m.id;

    EXPECT_EQ(view->SendMessage(WM_ENTERPATHDESIGN, 0, 0), 1);
    EXPECT_EQ(view->GetDeviceKind(), 0);
    EXPECT_EQ(view->GetLastDeviceKind(), 1);
    // The probe still holds 1 from the first call, so reading 0 proves that the handler set it
    // again.
    view->OnUpdateRoutemath(&mode);
    EXPECT_EQ(mode.checked, 0);
    // The message changes the mode without telling the main window.
    EXPECT_TRUE(frame->Took(WM_PATHDESIGNMODE).empty());
}

// ---- the context menu

TEST_F(PathDesignTest, ContextMenuFollowsTheKindUnlessThePathToolIsCurrent) {
    RightClick();
    EXPECT_TRUE(ShownMenu().empty()); // mode off, no tool: the zoom view's (empty) second menu

    CMenu source;
    ASSERT_TRUE(source.LoadMenu(IDR_PATHDESIGN_MENU));
    for (int kind = 1; kind <= 3; ++kind) {
        // Leaves the mode before choosing the device, so each round enters with the stored kind
        // instead of changing a kind already in force.
        view->SendMessage(WM_ENTERPATHDESIGN, 0, 0);
        Command(kind == 1 ? ID_PATHDEVICE_1 : kind == 2 ? ID_PATHDEVICE_2 : ID_PATHDEVICE_3);
        view->SendMessage(WM_ENTERPATHDESIGN, 1, 0);
        RightClick();
        const auto menus = winport::user::PopupMenus();
        ASSERT_EQ(menus.size(), 1u) << kind;
        // Kinds count from 1 and sub-menus from 0, so kind 2 must show sub-menu 1. Comparing the
        // first command is enough to tell which one was shown.
        CMenu* sub = source.GetSubMenu(kind - 1);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(menus[0].commands.front(), sub->GetMenuItemID(0)) << kind;
        EXPECT_EQ(menus[0].owner, frame->m_hWnd);
        EXPECT_EQ(menus[0].flags, (UINT)TPM_RIGHTBUTTON);
    }

    // The path edit tools bring the zoom view's own menu back: their sub-menus 1 and 2.
    frame->SetNormal(new CToolPathEditOperator(view, 0));
    // The mode is still on with kind 3 here, so this shows that the current tool goes before the
    // device kind in choosing the menu.
    RightClick();
    EXPECT_EQ(ShownMenu().front(), 41010u);
    frame->SetNormal(new CCutWordPathEditOperator(view, 0));
    RightClick();
    EXPECT_EQ(ShownMenu().front(), 41060u);
}

// ---- the path sheet

TEST_F(PathDesignTest, SheetIsMadeHiddenBesideTheFrameAndToggled) {
    CSheetRoutemath* sheet = view->GetPathSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(::IsWindow(sheet->GetSafeHwnd()));
    // Reads the sheet's own style bit; IsWindowVisible would also depend on whether its parent
    // windows are visible.
    EXPECT_FALSE(sheet->GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(frame->Took(WM_PATHSHEETCREATED).empty());
    CString caption;
    sheet->GetWindowText(caption);
    EXPECT_STREQ(caption, "Paths");

    // GetWindowRect gives screen coordinates for the three windows, so their edges can be compared
    // without conversion.
    CRect frameRect, sheetRect, tabRect;
    view->GetParentFrame()->GetWindowRect(frameRect);
    sheet->GetWindowRect(sheetRect);
    sheet->GetTabControl()->GetWindowRect(tabRect);
    EXPECT_EQ(sheetRect.right, frameRect.right - PATHSHEET_RIGHT_GAP);
    EXPECT_EQ(sheetRect.top, frameRect.top + PATHSHEET_TOP_GAP);
    EXPECT_EQ(sheetRect.Height(), tabRect.Height() + PATHSHEET_EXTRA_HEIGHT);
    ASSERT_EQ(sheet->GetPageCount(), 2);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    for (int i = 0; i < 2; ++i) {
        CPropertyPage* page = sheet->GetPage(i);
        ASSERT_TRUE(::IsWindow(page->GetSafeHwnd())) << i;
        CRect pageRect;
        page->GetWindowRect(pageRect);
        EXPECT_EQ(pageRect.Width(), PATHSHEET_AREA_WIDTH) << i;
        EXPECT_EQ(pageRect.Height(), PATHSHEET_AREA_HEIGHT) << i;
    }
    EXPECT_NE(DYNAMIC_DOWNCAST(CPageLaserPathSet, sheet->GetPage(0)), nullptr);
    EXPECT_NE(DYNAMIC_DOWNCAST(CPageLaserPathList, sheet->GetPage(1)), nullptr);

    Command(45015);
    EXPECT_TRUE(sheet->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(Check(45015), 1);
    Command(45015);
    EXPECT_FALSE(sheet->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(Check(45015), 0);

    // Switching the mode hides the sheet.
    Command(45015);
    // The sheet was shown just before, so a cleared bit afterwards can come from the mode change
    // alone.
    view->OnRoutemath();
    EXPECT_FALSE(sheet->GetStyle() & WS_VISIBLE);
}

// The sheet, its pages and the list page's binding go with the view; the manager stays usable.
TEST_F(PathDesignTest, ClosingTheViewTakesTheSheetAlong) {
    // Uses a second document so that the fixture's own view and frame are still there for
    // TearDown.
    CViewPathDesign* second = OpenSecondView();
    ASSERT_NE(second, nullptr);
    auto* doc2 = DYNAMIC_DOWNCAST(CEdit2DDoc, second->GetDocument());
    ASSERT_NE(doc2, nullptr);
    // The handle is saved while the sheet exists, because the sheet must not be reached through
    // the view once the frame is destroyed. IsWindow can still be asked about the old handle.
    const HWND sheet = second->GetPathSheet()->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(sheet));
    second->GetParentFrame()->DestroyWindow();
    EXPECT_FALSE(::IsWindow(sheet));
}

// ---- order numbers and the path list

TEST_F(PathDesignTest, OrderNumbersAndThePathEditCommand) {
    const int a = AddSquare(CDPoint(10, 10), 20);
    AddCutPath(a);
    EXPECT_EQ(Check(45028), 0);
    Command(45003);
    EXPECT_TRUE(Paths().IsShowSort());
    EXPECT_EQ(frame->Took(WM_STARTPATHEDIT).size(), 1u);
    Command(45003); // already shown: stays on
    EXPECT_TRUE(Paths().IsShowSort());
    EXPECT_EQ(Check(45028), 1);
    view->ValidateRect(nullptr);
    Command(45028);
    EXPECT_FALSE(Paths().IsShowSort());
    EXPECT_TRUE(Repainted());
    Command(45028);
    // 45028 sends the new state each time it switches, 0 and then 1. The two 45003 commands turned
    // the numbers on without this message, or the list would be longer.
    EXPECT_EQ(frame->Took(WM_SHOWSORTCHANGED), (std::vector<WPARAM>{0, 1}));
}

TEST_F(PathDesignTest, DeletingPathsByElementByPathAndBySelection) {
    const int a = AddSquare(CDPoint(10, 10), 20);
    const int b = AddSquare(CDPoint(50, 10), 20);
    const int c = AddSquare(CDPoint(90, 10), 20);
    AddCutPath(a);
    AddCutPath(a);
    AddCutPath(b);
    AddCutPath(c);
    const int none = AddSquare(CDPoint(10, 50), 10);

    // One path of a, then every path of b.
    CBasePath* first = PathsOf(a).front();
    // With a path in lParam just that path goes, and with 0 every path of the element goes. Of the
    // four paths added, one of a and the one of b are deleted, which leaves the 2 counted below.
    EXPECT_EQ(view->SendMessage(WM_VIEWPATHDELETE, (WPARAM)a, (LPARAM)first), 1);
    EXPECT_EQ(PathsOf(a).size(), 1u);
    EXPECT_EQ(view->SendMessage(WM_VIEWPATHDELETE, (WPARAM)b, 0), 1);
    EXPECT_TRUE(PathsOf(b).empty());
    // An element without paths: repainted, nothing changed.
    view->ValidateRect(nullptr);
    EXPECT_EQ(view->SendMessage(WM_VIEWPATHDELETE, (WPARAM)none, 0), 1);
    EXPECT_TRUE(Repainted());
    EXPECT_EQ(Paths().GetAllPathNumber(), 2);

    // The selection's paths.
    Set().ClearSelElements();
    Set().AppendNewSelEleID(a);
    // Mixes an element without paths into the selection to show that it does not stop the deletion
    // for a. Element c is not selected and keeps its path.
    Set().AppendNewSelEleID(none);
    Command(45004);
    EXPECT_TRUE(PathsOf(a).empty());
    EXPECT_EQ(PathsOf(c).size(), 1u);
}

TEST_F(PathDesignTest, EditedPathIsWorkedOutAgainFromItsElement) {
    const int a = AddTwoSquares();
    auto* declined = new EditableCutPath(a, 0);
    auto* confirmed = new EditableCutPath(a, 1);
    AddCutPath(a, declined);
    AddCutPath(a, confirmed);
    // AddCutPath has already calculated both paths once, so the counters start again from 0 here.
    declined->calcs = confirmed->calcs = 0;

    EXPECT_EQ(view->SendMessage(WM_VIEWPATHEDIT, 0, (LPARAM)declined), 1);
    EXPECT_EQ(declined->edits, 1);
    EXPECT_EQ(declined->calcs, 0);
    view->ValidateRect(nullptr);
    EXPECT_EQ(view->SendMessage(WM_VIEWPATHEDIT, 0, (LPARAM)confirmed), 1);
    EXPECT_EQ(confirmed->calcs, 1);
    // The element has two squares, so 2 shows that its full outline was handed over and not just
    // one ring.
    EXPECT_EQ(confirmed->calcRings, 2);
    EXPECT_TRUE(Repainted());

    // A path whose element is gone keeps what it has.
    Set().RemoveEle(a);
    EXPECT_EQ(view->SendMessage(WM_VIEWPATHEDIT, 0, (LPARAM)confirmed), 1);
    EXPECT_EQ(confirmed->edits, 2);
    // The edit was confirmed, as the second call to EditPara shows, but without an element there
    // is no outline to calculate from, so the count stays at 1.
    EXPECT_EQ(confirmed->calcs, 1);
}

TEST_F(PathDesignTest, ImagePathIsWorkedOutFromThePictureAndItsRectangle) {
    HDIB dib = CreateNullDIB(8, 8, 2, RGB(255, 255, 255));
    ASSERT_NE(dib, nullptr);
    const CDRect rect(20, 30, 60, 70);
    CImageSet* images = MorGetImageSet(&Set());
    const int index = images->AddAnImage(dib, rect, 0);
    ::GlobalFree(dib);
    ASSERT_GE(index, 0);
    const int id = Set().AddAnEle(MorGetImageSetIndex(&Set()), index, 0, 0);
    auto* path = new RecordingImagePath(id);
    // Added without a calculation, so whatever the path records comes from the edit message.
    Paths().AddNewPath(path);
    EXPECT_EQ(view->SendMessage(WM_VIEWPATHEDIT, 0, (LPARAM)path), 1);
    EXPECT_EQ(path->ringCalcs, 0);
    // Compared with the image set's own handle, because the one created above has been freed.
    EXPECT_EQ(path->dib, images->GetItem(index)->dib);
    EXPECT_EQ(path->box.left, Set().GetEleRect(id).left);
    EXPECT_EQ(path->box.bottom, Set().GetEleRect(id).bottom);
}

TEST_F(PathDesignTest, OrderNumbersExchangedOnlyWhenBothExist) {
    const int a = AddSquare(CDPoint(10, 10), 20);
    const int b = AddSquare(CDPoint(50, 10), 20);
    AddCutPath(a);
    AddCutPath(b);
    Command(45028);
    view->ValidateRect(nullptr);
    // Two paths carry the numbers 1 and 2, and 99 belongs to none. The refused exchange answers 0
    // and must leave the view without a repaint.
    EXPECT_EQ(view->SendMessage(WM_PATHCHANGESEQ, 1, 99), 0);
    EXPECT_FALSE(Repainted());
    EXPECT_EQ(view->SendMessage(WM_PATHCHANGESEQ, 1, 2), 1);
    EXPECT_TRUE(Repainted());
}

// ---- single-path editing through the path edit tool

class SinglePathTest : public PathDesignTest {
protected:
    void SetUp() override {
        PathDesignTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so without this
        // check the code below could use a view or document that was never made.
        if (HasFatalFailure())
            return;
        element = AddTwoSquares();
        AddCutPath(element);
        tool = new CToolPathEditOperator(view, 0);
        frame->SetNormal(tool);
        // Pick the ring that comes first in the path.
        for (CDPoint p : {CDPoint(20, 10), CDPoint(60, 10)}) {
            // The points lie halfway along the lower edges of the two squares, at y = 10. The
            // order of the rings within the path is not assumed: the first square is tried, then
            // the second, until ring 0 is picked.
            tool->OnLButtonDown(view, MK_LBUTTON, p);
            tool->OnLButtonUp(view, 0, p);
            if (Pick().ring == 0)
                break;
        }
    }
    // The -1 values stay in place when the tool has nothing to report, so a missing pick cannot
    // pass for path 0 or ring 0.
    struct PickInfo {
        int got = 0, path = -1, ring = -1;
        CDPoint point;
    };
    PickInfo Pick() {
        PickInfo p;
        p.got = tool->GetPathEditInfo(p.path, p.ring, p.point);
        return p;
    }
    // The start of the path's ring hit at p.
    CDPoint StartOfRingAt(CDPoint p) {
        // Finds the ring again by its position, since an edit may have changed the path. A miss
        // gives (-1, -1), which lies on neither square, so the comparison fails instead of passing
        // by chance.
        CRingArray rings;
        int ring = -1;
        CDPoint nearPt;
        if (Paths().GetNearPathID(p, rings, ring, nearPt, 1.0) < 0 || ring < 0)
            return CDPoint(-1, -1);
        return rings.GetFigure(ring, 0).pt[0];
    }
    int element = -1;
    CToolPathEditOperator* tool = nullptr;
};

TEST_F(SinglePathTest, RingMovesFollowThePick) {
    ASSERT_EQ(Pick().got, 1);
    ASSERT_EQ(Pick().ring, 0);
    // The first ring cannot go earlier: nothing changes, nothing is repainted.
    view->ValidateRect(nullptr);
    Command(41057);
    EXPECT_EQ(Pick().ring, 0);
    EXPECT_FALSE(Repainted());
    // 41058 moves the picked ring one place later and 41057 one place earlier. The pick goes with
    // the ring, from 0 to 1 and back to 0.
    Command(41058);
    EXPECT_EQ(Pick().ring, 1);
    EXPECT_TRUE(Repainted());
    Command(41057);
    EXPECT_EQ(Pick().ring, 0);
}

TEST_F(SinglePathTest, StartAndDirectionOfThePickedRing) {
    const PickInfo pick = Pick();
    ASSERT_EQ(pick.got, 1);
    view->ValidateRect(nullptr);
    Command(41055);
    EXPECT_TRUE(Repainted());
    // The picked point is in the middle of an edge and not at a corner, so the ring must really
    // have been opened there for its start to match.
    const CDPoint start = StartOfRingAt(pick.point);
    EXPECT_NEAR(start.x, pick.point.x, 1e-6);
    EXPECT_NEAR(start.y, pick.point.y, 1e-6);
    view->ValidateRect(nullptr);
    Command(41056);
    EXPECT_TRUE(Repainted());
}

TEST_F(SinglePathTest, CommandsNeedThePathToolAndItsPick) {
    // Another tool: nothing.
    frame->SetNormal(new CBaseEditOperator(view, 0, "OTHER"));
    // The frame now has another tool, so the fixture's pointer to the former one must not be used
    // again.
    tool = nullptr;
    view->ValidateRect(nullptr);
    for (UINT id : {41055u, 41056u, 41057u, 41058u})
        Command(id);
    EXPECT_FALSE(Repainted());
    // The path tool without a pick: nothing.
    frame->SetNormal(new CToolPathEditOperator(view, 0));
    // The new tool has had no press and so has no pick. The view is still validated from above, so
    // making the tool current must not cause a repaint either.
    for (UINT id : {41055u, 41056u, 41057u, 41058u})
        Command(id);
    EXPECT_FALSE(Repainted());
    // 41059 and 41062 end the tool.
    Command(41059);
    EXPECT_EQ(frame->GetNormalOperator(), nullptr);
    frame->SetNormal(new CToolPathEditOperator(view, 0));
    Command(41062);
    EXPECT_EQ(frame->GetNormalOperator(), nullptr);
}

// ---- the path edit tools

TEST_F(SinglePathTest, PressPicksAndAPressAwayKeepsThePick) {
    const PickInfo first = Pick();
    ASSERT_EQ(first.got, 1);
    EXPECT_EQ(first.path, 0);
    EXPECT_NEAR(first.point.y, 10, 1e-6);
    CRingArray picked;
    tool->GetCurrRingArray(picked);
    // The tool gives the rings of the whole path, both squares, and not just the ring that was
    // picked.
    EXPECT_EQ(picked.GetRingNumbers(), 2);
    int path = -1;
    CArray<CDPoint, CDPoint> points;
    EXPECT_EQ(tool->GetPathSlctPoints(path, points), 0);

    // (40, 100) is well away from both squares, so the press hits nothing and the earlier pick
    // must come through unchanged.
    tool->OnLButtonDown(view, MK_LBUTTON, CDPoint(40, 100));
    const PickInfo after = Pick();
    EXPECT_EQ(after.got, 1);
    EXPECT_EQ(after.ring, first.ring);
    EXPECT_EQ(after.point, first.point);
    int menu = -1;
    EXPECT_EQ(tool->GetContextSubMenuIndex(menu), 1);
    EXPECT_EQ(menu, 0);
    EXPECT_EQ(tool->CanbeChangeView(), 0);
}

TEST_F(SinglePathTest, StatusDrawnTwiceLeavesTheBitmap) {
    Canvas canvas(view, RGB(255, 255, 255));
    const auto before = canvas.Pixels();
    const int rop = canvas.dc.GetROP2();
    // The first draw puts the status on and an identical second one takes it off, so draws must
    // come in pairs with the same state. The raster operation has to be put back, or later drawing
    // on the same DC would use the wrong one.
    tool->OnDraw(&canvas.dc);
    EXPECT_NE(canvas.Pixels(), before);
    EXPECT_EQ(canvas.dc.GetROP2(), rop);
    tool->OnDraw(&canvas.dc);
    EXPECT_EQ(canvas.Pixels(), before);
}

class CutPositionTest : public PathDesignTest {
protected:
    void SetUp() override {
        PathDesignTest::SetUp();
        if (HasFatalFailure())
            return;
        // The square runs from (20, 20) to (120, 120), and its four corners are the cut positions.
        // The press at (60, 20) is on its lower edge and picks the path before any box is drawn.
        AddCutWordPath(AddSquare(CDPoint(20, 20), 100));
        tool = new CCutWordPathEditOperator(view, 0);
        frame->SetNormal(tool);
        tool->OnLButtonDown(view, MK_LBUTTON, CDPoint(60, 20));
        tool->OnLButtonUp(view, 0, CDPoint(60, 20));
    }
    // Goes through the halfway point, as a real drag sends moves before the release. The start
    // must lie away from the path, because a press on the path picks it and starts no box.
    void Drag(CDPoint a, CDPoint b) {
        tool->OnLButtonDown(view, MK_LBUTTON, a);
        tool->OnMouseMove(view, MK_LBUTTON, (a + b) * 0.5);
        tool->OnMouseMove(view, MK_LBUTTON, b);
        tool->OnLButtonUp(view, 0, b);
    }
    std::vector<CDPoint> Selected() {
        int path = -1;
        CArray<CDPoint, CDPoint> points;
        std::vector<CDPoint> out;
        // 0 means that no cut position is selected, and the result is then empty.
        if (!tool->GetPathSlctPoints(path, points))
            return out;
        EXPECT_EQ(path, 0);
        for (INT_PTR i = 0; i < points.GetSize(); ++i)
            out.push_back(points[i]);
        return out;
    }
    CCutWordPathEditOperator* tool = nullptr;
};

TEST_F(CutPositionTest, BoxesDraggedInEveryDirectionSelect) {
    int path = -1, ring = -1;
    CDPoint point;
    ASSERT_EQ(tool->GetPathEditInfo(path, ring, point), 1);
    // Each pair spans the same area, from (0, 0) to (40, 40), from a different starting corner.
    // Only the cut position (20, 20) lies in it, as the next nearest ones have a coordinate of
    // 120.
    const std::pair<CDPoint, CDPoint> boxes[] = {{CDPoint(0, 0), CDPoint(40, 40)},
                                                 {CDPoint(40, 40), CDPoint(0, 0)},
                                                 {CDPoint(0, 40), CDPoint(40, 0)},
                                                 {CDPoint(40, 0), CDPoint(0, 40)}};
    for (const auto& box : boxes) {
        Drag(box.first, box.second);
        const auto got = Selected();
        ASSERT_EQ(got.size(), 1u) << box.first.x << "," << box.first.y;
        EXPECT_EQ(got[0], CDPoint(20, 20));
        // Cut positions selected: no single pick to edit.
        EXPECT_EQ(tool->GetPathEditInfo(path, ring, point), 0);
    }
    // A box to (140, 140) goes round the whole square, so its four corners are selected.
    Drag(CDPoint(0, 0), CDPoint(140, 140));
    EXPECT_EQ(Selected().size(), 4u);
    int menu = -1;
    EXPECT_EQ(tool->GetContextSubMenuIndex(menu), 2);
}

TEST_F(CutPositionTest, PressAwayStartsABoxAndKeepsTheSelectionUntilRelease) {
    Drag(CDPoint(0, 0), CDPoint(40, 40));
    ASSERT_EQ(Selected().size(), 1u);
    tool->OnLButtonDown(view, MK_LBUTTON, CDPoint(70, 70));
    // The view holds the mouse capture during the drag, so it still gets the moves and the release
    // when the pointer leaves it. The release must give the capture up.
    EXPECT_EQ(::GetCapture(), view->m_hWnd);
    EXPECT_EQ(Selected().size(), 1u);
    // A release without a drag selects with a box of no size: nothing there.
    tool->OnLButtonUp(view, 0, CDPoint(70, 70));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_TRUE(Selected().empty());
    int path = -1, ring = -1;
    CDPoint point;
    // With the selection empty the first pick can be edited again; the box hid it but did not drop
    // it.
    EXPECT_EQ(tool->GetPathEditInfo(path, ring, point), 1);
    // A press on the path picks afresh and empties the selection.
    Drag(CDPoint(0, 0), CDPoint(40, 40));
    tool->OnLButtonDown(view, MK_LBUTTON, CDPoint(80, 20));
    tool->OnLButtonUp(view, 0, CDPoint(80, 20));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(tool->GetPathEditInfo(path, ring, point), 1);
    // The pick is the newly pressed point on the lower edge, not x = 60 from the set-up.
    EXPECT_NEAR(point.x, 80, 1e-6);
}

TEST_F(CutPositionTest, StatusAndFrameDrawnTwiceLeaveTheBitmap) {
    Drag(CDPoint(0, 0), CDPoint(140, 140));
    Canvas canvas(view, RGB(255, 255, 255));
    const auto before = canvas.Pixels();
    tool->OnDraw(&canvas.dc);
    const auto status = canvas.Pixels();
    EXPECT_NE(status, before);
    tool->OnDraw(&canvas.dc);
    EXPECT_EQ(canvas.Pixels(), before);
    const CDRect clip = view->GetClientPageRect();
    // The drag goes from the larger corner to the smaller one. The second call needs the same
    // corners and the same clip to take the frame off again.
    tool->DrawFrameSlctRect(&canvas.dc, CDPoint(40, 40), CDPoint(10, 20), clip);
    EXPECT_NE(canvas.Pixels(), before);
    tool->DrawFrameSlctRect(&canvas.dc, CDPoint(40, 40), CDPoint(10, 20), clip);
    EXPECT_EQ(canvas.Pixels(), before);
}

} // namespace
