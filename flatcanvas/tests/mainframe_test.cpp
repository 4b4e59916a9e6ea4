// The operation main frame: operator ownership, status panes, copy data and command lines, full screen,
// palettes and the closing of related programs.
#include "mainframetestkit.h"
#include "palettebar.h"
#include "tableeditoperator.h"
#include "trans2doperator.h"
#include "zoomoperators.h"

#include <memory>

// Exercises the main frame by sending it window messages and commands, then reads back its tools,
// status panes, window rectangles and bars. A normal tool and a zoom tool can exist side by side,
// and the zoom tool is the one reported as current. Test tools share a counter object that tells
// how many are alive and how many were ended in a view, which makes the frame's ownership visible.
// Unit records are written before the frame is made, or announced to it by message afterwards.
IMPLEMENT_DYNCREATE(RecordingView, CZoom2DView)

namespace {

// The frame writes the tool through the pointer in lParam. The answer must be 1 even when there is
// no tool, in which case the pointer comes back null.
COperator* Ask(CWnd& frame, UINT message) {
    COperator* oper = nullptr;
    EXPECT_EQ(frame.SendMessage(message, 0, reinterpret_cast<LPARAM>(&oper)), 1);
    return oper;
}

CString OperName(COperator* oper) {
    CString name;
    oper->GetOperName(name);
    return name;
}

// The check state that an update handler gives a command.
class CheckProbe : public CCmdUI {
public:
    // Starts at -1 so that a handler that never calls SetCheck can be told from one that sets 0.
    int checked = -1;
    void SetCheck(int nCheck) override { checked = nCheck; }
};

TEST_F(MainFrameTest, ZoomGoesAheadOfTheNormalToolAndHandsBackItsCommand) {
    TestMainFrame& frame = MakeFrame();
    OperatorCounters counters;
    auto* normal = new CountingOperator(counters, 41020);
    frame.SetNormal(normal);
    EXPECT_EQ(Ask(frame, WM_GETOPERATOR), normal);

    frame.SendMessage(WM_COMMAND, ID_VIEW_ZOOMRECT, 0);
    COperator* zoom = Ask(frame, WM_GETOPERATOR);
    ASSERT_NE(dynamic_cast<CZoomRectOperator*>(zoom), nullptr);
    EXPECT_EQ(zoom->GetOperator(), 41000u);
    EXPECT_EQ(OperName(zoom), "ZoomRect");
    // The normal tool stays alive under the zoom tool and can still be asked for by its own
    // message.
    EXPECT_EQ(Ask(frame, WM_GETNORMALOPERATOR), normal);

    CheckProbe probe;
    probe.m_nID = ID_VIEW_ZOOMRECT;
    frame.OnUpdateZoomIn(&probe);
    EXPECT_EQ(probe.checked, 1);
    probe.m_nID = 41020;
    // The normal tool's command stays checked while the zoom tool is in front.
    frame.OnUpdateOperator(&probe);
    EXPECT_EQ(probe.checked, 1);

    // The pan tool replaces the zoom tool; stopping it hands the normal tool's command back.
    frame.SendMessage(WM_COMMAND, ID_VIEW_ZOOMMOVE, 0);
    ASSERT_NE(dynamic_cast<CZoomMoveOperator*>(Ask(frame, WM_GETOPERATOR)), nullptr);
    // The probe still holds 1 from the previous check, so a 0 shows that the handler really
    // answered.
    frame.OnUpdateZoomIn(&probe);
    EXPECT_EQ(probe.checked, 0);
    frame.StopCurrZoomOperator();
    EXPECT_EQ(frame.GetSavedCommandId(), 41020u);
    EXPECT_EQ(Ask(frame, WM_GETOPERATOR), normal);
    // Two zoom tools have come and gone, yet the normal tool is still the same live object.
    EXPECT_EQ(counters.live, 1);

    frame.StopCurrNormalOperator();
    EXPECT_EQ(counters.live, 0);
    EXPECT_EQ(counters.ends, 0); // no view: nothing to end it in
    EXPECT_EQ(frame.GetSavedCommandId(), 0u);
    EXPECT_EQ(frame.GetOperState(), 2);
    EXPECT_EQ(Ask(frame, WM_GETOPERATOR), nullptr);
    // The probe still carries 41020, the command of the tool just stopped, which must no longer
    // show as checked.
    frame.OnUpdateOperator(&probe);
    EXPECT_EQ(probe.checked, 0);

    // Without a zoom tool, stopping it changes nothing.
    frame.SetNormal(new CountingOperator(counters, 41021));
    frame.StopCurrZoomOperator();
    // The normal tool has command 41021, but it is handed back only when a zoom tool was really
    // stopped, so the saved command stays 0.
    EXPECT_EQ(frame.GetSavedCommandId(), 0u);
}

TEST_F(MainFrameTest, TemporaryToolsReplaceTheNormalTool) {
    TestMainFrame& frame = MakeFrame();
    RecordingView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPED, CRect(0, 0, 80, 40), nullptr, 0));
    OperatorCounters counters;
    // Bound to a live view, unlike the tool of the previous test, so stopping it has a view to end
    // it in.
    auto* normal = new CountingOperator(counters, 41020, &view);
    frame.SetNormal(normal);

    // An unknown code must be refused before the current tool is touched; otherwise the user would
    // be left without any tool.
    frame.SendMessage(WM_CREATETEMPOPER, 15, 3); // not a temporary tool
    EXPECT_EQ(Ask(frame, WM_GETNORMALOPERATOR), normal);
    EXPECT_EQ(counters.live, 1);

    // wParam picks the kind of tool and lParam carries its argument, here element 6. The old tool
    // is ended once and then deleted, so ends is 1 and live is 0.
    frame.SendMessage(WM_CREATETEMPOPER, 14, 6);
    EXPECT_EQ(counters.ends, 1); // ended in its live view first
    EXPECT_EQ(counters.live, 0);
    auto* trans = dynamic_cast<CTrans2DOperator*>(Ask(frame, WM_GETNORMALOPERATOR));
    ASSERT_NE(trans, nullptr);
    EXPECT_EQ(trans->GetEleID(), 6);
    EXPECT_EQ(trans->GetOperator(), 0u);
    EXPECT_EQ(OperName(trans), "");

    // Each round replaces the table tool of the round before. The code arrives as the kind and
    // lParam as the value, for example 20 and 120.
    for (int code : {20, 21, 22}) {
        frame.SendMessage(WM_CREATETEMPOPER, code, 100 + code);
        auto* table = dynamic_cast<CTableEditOperator*>(Ask(frame, WM_GETNORMALOPERATOR));
        ASSERT_NE(table, nullptr) << code;
        EXPECT_EQ(table->GetKind(), code);
        EXPECT_EQ(table->GetValue(), 100 + code);
        EXPECT_EQ(OperName(table), "TextInputCursor");
    }
    view.DestroyWindow();
}

TEST_F(MainFrameTest, ToolOfAViewThatIsGoneIsDeletedWithoutEnding) {
    TestMainFrame& frame = MakeFrame();
    OperatorCounters counters;
    {
        RecordingView view;
        ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPED, CRect(0, 0, 80, 40), nullptr, 0));
        frame.SetNormal(new CountingOperator(counters, 41020, &view));
        // The C++ view object still exists here, only its window is gone. The frame has to notice
        // that and delete the tool without calling its end in the view.
        view.DestroyWindow();
        frame.StopCurrNormalOperator();
    }
    EXPECT_EQ(counters.ends, 0);
    EXPECT_EQ(counters.live, 0);

    // The frame deletes both of its tools when it goes.
    frame.SetNormal(new CountingOperator(counters, 41020));
    frame.SendMessage(WM_COMMAND, ID_VIEW_ZOOMRECT, 0);
    // Cleared before the delete so that the application does not keep a pointer to a dead frame;
    // m_frame is nulled for the same reason.
    m_app.m_pMainWnd = nullptr;
    delete m_frame;
    m_frame = nullptr;
    EXPECT_EQ(counters.live, 0);
}

struct UnitCase {
    const char* name;
    // False leaves the system parameter file without a unit record, and the three values after it
    // are unused.
    bool write;
    double factor;
    int decimals;
    const char* label;
    const char* coordinate; // pane 1 for (12.5, 3)
    const char* letter;     // pane 3 for 'A' in a 10 x 5 box
};

// In inches 12.5 / 25.4 gives 0.492 and 10 / 25.4 gives 0.394. Without a usable unit, meaning no
// record or a factor of 0 that cannot divide, the two panes differ: the coordinate loses its
// brackets and label, while the character size falls back to millimetres with two decimals.
// Percent signs in a label must come out unchanged, never read as a format.
TEST_F(MainFrameTest, CoordinateAndCharacterPanesFollowTheUnitRecord) {
    const UnitCase cases[] = {
        {"millimetres", true, 1.0, 2, "mm", "(12.50,3.00)mm", "Character A: 10.00 x 5.00mm"},
        {"inches", true, 25.4, 3, "in", "(0.492,0.118)in", "Character A: 0.394 x 0.197in"},
        {"no record", false, 0, 0, "", "12.50,3.00", "Character A: 10.00 x 5.00mm"},
        {"factor 0", true, 0.0, 2, "mm", "12.50,3.00", "Character A: 10.00 x 5.00mm"},
        {"label with percent signs", true, 1.0, 1, "%s%n%%", "(12.5,3.0)%s%n%%",
         "Character A: 10.0 x 5.0%s%n%%"},
        {"decimals held to 9", true, 1.0, 42, "mm", "(12.500000000,3.000000000)mm",
         "Character A: 10.000000000 x 5.000000000mm"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write)
            WriteUnit(c.factor, c.decimals, c.label);
        TestMainFrame& frame = MakeFrame();
        CDPoint point(12.5, 3.0);
        // The point is passed by address; SendMessage returns only after the frame has handled it,
        // so a local object is enough.
        frame.SendMessage(WM_SETCOORDINATE, reinterpret_cast<WPARAM>(&point), 0);
        EXPECT_EQ(Pane(PANE_COORDINATE), c.coordinate);
        CDRect box(0, 0, 10, 5);
        frame.SendMessage(WM_SETNEWWORDSIZE, 0x41, reinterpret_cast<LPARAM>(&box));
        EXPECT_EQ(Pane(PANE_WORDSIZE), c.letter);
        // Run by hand to give the next case an empty folder and a new frame. Without this, the "no
        // record" case would find the inch record written just before it. The frame reference is
        // dead from here on.
        TearDown();
        SetUp();
    }
}

TEST_F(MainFrameTest, LabelFillingItsSixteenBytesAndAUnitChange) {
    // The label takes all sixteen bytes and leaves no room for a terminator, so the frame must
    // stop by length: the text ends at "f" and "XYZ" is dropped.
    WriteUnit(1.0, 0, "0123456789abcdefXYZ", 16);
    TestMainFrame& frame = MakeFrame();
    frame.ShowCurrCoordinate(2, 3);
    EXPECT_EQ(Pane(PANE_COORDINATE), "(2,3)0123456789abcdef");
    WriteUnit(10.0, 1, "cm");
    // Tells the frame that the record has changed. With factor 10 and one decimal, 25 and 5 then
    // show as 2.5 and 0.5.
    frame.SendMessage(WM_SYSPARACHANGE);
    frame.ShowCurrCoordinate(25, 5);
    EXPECT_EQ(Pane(PANE_COORDINATE), "(2.5,0.5)cm");
}

TEST_F(MainFrameTest, CharacterCodesAndOtherPanes) {
    WriteUnit(1.0, 2, "mm");
    TestMainFrame& frame = MakeFrame();
    CDRect box(0, 0, 10, 5);
    // A printable code is shown as its character and a two-byte code as its bytes, high byte
    // first. A control code or a single byte such as 0x80 that makes no character alone is shown
    // in hex, and code 0 names no character at all.
    const struct {
        WPARAM code;
        std::string shown;
    } codes[] = {
        {0x41, "Character A: 10.00 x 5.00mm"},
        {0x0A, "Character (0a): 10.00 x 5.00mm"},
        {0xB0A1, "Character \xB0\xA1: 10.00 x 5.00mm"},
        {0x80, "Character (80): 10.00 x 5.00mm"},
        {0x00, "Size: 10.00 x 5.00mm"},
    };
    for (const auto& c : codes) {
        frame.SendMessage(WM_SETNEWWORDSIZE, c.code, reinterpret_cast<LPARAM>(&box));
        EXPECT_EQ(Pane(PANE_WORDSIZE), c.shown) << c.code;
    }

    frame.ShowCurrPage(3);
    EXPECT_EQ(Pane(PANE_PAGE), "Page 3");

    // A null text selects the default wording. The frame keeps the wording, so the later messages
    // need to bring only the percentage.
    frame.SendMessage(WM_SETPROCESSSTART, 0, 0);
    EXPECT_EQ(Pane(PANE_PROGRESS), "Processing...");
    frame.SendMessage(WM_SETPROCESS, 40, 0);
    EXPECT_EQ(Pane(PANE_PROGRESS), "Processing... 40%");
    const char* tracing = "Tracing";
    // Here wParam carries the address of the caller's own text, which replaces the default until
    // the process ends.
    frame.SendMessage(WM_SETPROCESSSTART, reinterpret_cast<WPARAM>(tracing), 0);
    frame.SendMessage(WM_SETPROCESS, 7, 0);
    EXPECT_EQ(Pane(PANE_PROGRESS), "Tracing 7%");
    frame.SendMessage(WM_SETPROCESSEND, 0, 0);
    EXPECT_EQ(Pane(PANE_PROGRESS), "");

    // The status bar as the frame made it.
    CStatusBar& bar = frame.GetStatusBar();
    EXPECT_EQ(bar.GetDlgCtrlID(), 59393);
    EXPECT_EQ(bar.GetBarStyle(), 0x50008200u);
    ASSERT_EQ(bar.GetCount(), 7);
    const UINT ids[] = {0, 0, 0, 0, 59137, 59138, 59139};
    for (int i = 0; i < 7; ++i) {
        UINT id, style;
        int width;
        bar.GetPaneInfo(i, id, style, width);
        EXPECT_EQ(id, ids[i]) << i;
        // Only the panes 1 to 3, which include the coordinate and character panes, are checked for
        // width; that of the others is left open.
        if (i >= 1 && i <= 3) {
            EXPECT_EQ(width, 200) << i;
        }
    }
}

// An application that keeps the command lines it was asked to run.
class RecordingApp : public CWinApp {
public:
    struct Run {
        int command;
        std::string file;
    };
    std::vector<Run> runs;
    BOOL ProcessShellCommand(CCommandLineInfo& info) override {
        // Copies the file name into a string of its own, because the info object belongs to the
        // caller and may be gone when the test looks.
        runs.push_back({info.m_nShellCommand, (const char*)info.m_strFileName});
        return TRUE;
    }
};

// The byte count is passed separately from the data so that a test can send a count that does not
// match the text. The cast is needed because the structure holds a non-const pointer.
LRESULT SendCopyData(CWnd& to, ULONG_PTR code, const void* data, DWORD bytes) {
    COPYDATASTRUCT cds{code, bytes, const_cast<void*>(data)};
    return to.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

TEST(MainFrameCopyData, CommandLinesAreParsedAndBoundedAndViewDataIsForwarded) {
    RecordingApp app;
    COperMainFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "design", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    app.m_pMainWnd = &frame;

    // The part up to the first blank is dropped as the program name and all the rest is one
    // argument, so a path with blanks needs no quotes. Without a blank the whole text is the file
    // name. The longest line taken is 255 bytes; 256 bytes and an empty line return 0 and run
    // nothing.
    const struct {
        std::string data;
        LRESULT result;
        int command; // -2: nothing run
        std::string file;
    } cases[] = {
        {"design.exe C:\\My Designs\\plate 2.dsn", 1, CCommandLineInfo::FileOpen,
         "C:\\My Designs\\plate 2.dsn"},
        {"design.exe /p", 1, CCommandLineInfo::FilePrint, ""},
        {"design.exe -nologo", 1, CCommandLineInfo::FileNew, ""},
        {"plate.dsn", 1, CCommandLineInfo::FileOpen, "plate.dsn"},
        {"", 0, -2, ""},
        {std::string(255, 'a'), 1, CCommandLineInfo::FileOpen, std::string(255, 'a')},
        {std::string(256, 'a'), 0, -2, ""},
    };
    for (const auto& c : cases) {
        // The runs pile up in the application, so they are emptied before each case.
        app.runs.clear();
        EXPECT_EQ(SendCopyData(frame, COPYDATA_COMMANDLINE, c.data.data(), (DWORD)c.data.size()), c.result)
            << c.data;
        if (c.command == -2) {
            EXPECT_TRUE(app.runs.empty()) << c.data;
            continue;
        }
        ASSERT_EQ(app.runs.size(), 1u) << c.data;
        EXPECT_EQ(app.runs[0].command, c.command) << c.data;
        EXPECT_EQ(app.runs[0].file, c.file) << c.data;
    }

    // Only cbData bytes count: no terminator needed, nothing read beyond them.
    const char unterminated[] = {'x', ' ', 'a', '.', 'd', 's', 'n', 'Z', 'Z'};
    app.runs.clear();
    // The seven bytes are "x a.dsn"; the two letters Z behind them must not appear in the file
    // name.
    EXPECT_EQ(SendCopyData(frame, COPYDATA_COMMANDLINE, unterminated, 7), 1);
    ASSERT_EQ(app.runs.size(), 1u);
    EXPECT_EQ(app.runs[0].file, "a.dsn");
    // A count without data must be refused before anything is read, and so must a code the frame
    // does not know.
    EXPECT_EQ(SendCopyData(frame, COPYDATA_COMMANDLINE, nullptr, 5), 0);
    EXPECT_EQ(SendCopyData(frame, 77, "x", 1), 0);

    // 1155 goes to the active view of the active child.
    CMDIChildWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                             CFrameWnd::rectDefault, &frame));
    RecordingView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &child,
                            AFX_IDW_PANE_FIRST));
    // Forwarding goes by the active view, so creating the view inside the child is not enough.
    child.SetActiveView(&view);
    EXPECT_EQ(SendCopyData(frame, COPYDATA_TOVIEW, "v", 1), 1);
    EXPECT_EQ(view.Take(WM_COPYDATA).size(), 1u);
    // The command number reaches the active view as the wParam of a WM_COMMAND.
    frame.OnTransCmd(41500);
    ASSERT_EQ(view.Take(WM_COMMAND).size(), 1u);
    EXPECT_EQ(view.Take(WM_COMMAND)[0].wParam, 41500u);

    // A parsed command line handed over by message is shown, then run.
    winport::user::ClearMessageBoxes();
    CCommandLineInfo info;
    // FALSE says that the text is not a switch and TRUE that it is the last argument, which turns
    // the command into FileOpen.
    info.ParseParam("x.dsn", FALSE, TRUE);
    app.runs.clear();
    frame.SendMessage(WM_PROCESSCMDINFO, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    // The box shows the command number followed by the file name: FileOpen has the value 1, giving
    // "1x.dsn".
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, "1x.dsn");
    EXPECT_EQ(app.runs.size(), 1u);
    view.DestroyWindow();
    // The frame is destroyed before the application at the end of the scope, so the pointer to it
    // is dropped first.
    app.m_pMainWnd = nullptr;
}

TEST_F(MainFrameTest, FullScreenTwiceKeepsTheFirstPlacement) {
    TestMainFrame& frame = MakeFrame(CRect(10, 20, 810, 620));
    CRect status;
    // Measured before the switch, because the full screen rectangle is expected to be taller by
    // exactly this height, pushing the status bar below the screen edge.
    frame.GetStatusBar().GetWindowRect(&status);
    frame.OnFullScreen();
    EXPECT_TRUE(frame.IsFullScreen());
    EXPECT_EQ(CRect(frame.GetSavedPlacement().rcNormalPosition), CRect(10, 20, 810, 620));
    // The view area (the client less the status bar) covers the screen exactly.
    EXPECT_EQ(frame.GetFullScreenRect(), CRect(0, 0, 1920, 1080 + status.Height()));
    CRect now;
    frame.GetWindowRect(&now);
    EXPECT_EQ(now, frame.GetFullScreenRect());

    MINMAXINFO info{};
    // The window is taller than the screen, so the frame has to raise the maximum tracking size or
    // the system would cut the height.
    frame.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize.x, 1920);
    EXPECT_EQ(info.ptMaxTrackSize.y, 1080 + status.Height());

    // Saving the placement again now would store the full screen rectangle, and leaving full
    // screen would then have nothing to go back to.
    frame.OnFullScreen();
    EXPECT_EQ(CRect(frame.GetSavedPlacement().rcNormalPosition), CRect(10, 20, 810, 620));
    frame.EndFullScreen();
    EXPECT_FALSE(frame.IsFullScreen());
    frame.GetWindowRect(&now);
    EXPECT_EQ(now, CRect(10, 20, 810, 620));
}

TEST_F(MainFrameTest, FloatingPalettesNumberedInOrderAndStandardBarsToggled) {
    TestMainFrame& frame = MakeFrame();
    // The bar counter is shared by all frames, so earlier tests would shift the ids and titles
    // unless it is reset.
    TestMainFrame::ResetFloatBarCount();
    CPaletteBar snap, broken, table;
    ASSERT_TRUE(frame.CreateSnapBar(&snap, 3));
    EXPECT_EQ(snap.GetDlgCtrlID(), 0xE807);
    CString text;
    snap.GetWindowText(text);
    EXPECT_EQ(text, "8");
    EXPECT_EQ(snap.GetStyle() & WS_VISIBLE, 0u);
    EXPECT_TRUE(snap.IsFloating());
    EXPECT_EQ(snap.GetColumns(), 3u);
    EXPECT_EQ(snap.GetCount(), 12);

    // The failed creation must not use up a number: the next bar gets 0xE808 and the title "9",
    // directly after 0xE807 and "8".
    EXPECT_FALSE(frame.CreateFloatToolBar(&broken, 9999, 2)); // no such tool bar
    EXPECT_EQ(broken.m_hWnd, nullptr);
    ASSERT_TRUE(frame.CreateTableEditBar(&table, 2));
    EXPECT_EQ(table.GetDlgCtrlID(), 0xE808);
    table.GetWindowText(text);
    EXPECT_EQ(text, "9");

    // The standard bars: the first call hides the visible ones, the second shows them again.
    CStatusBar& status = frame.GetStatusBar();
    // The first call has to remember which bars it hid, since the second brings back those.
    frame.SetVisibleStandCtrlBars();
    EXPECT_FALSE(status.GetStyle() & WS_VISIBLE);
    frame.SetVisibleStandCtrlBars();
    EXPECT_TRUE(status.GetStyle() & WS_VISIBLE);

    frame.EnableDocking(CBRS_ALIGN_ANY);
    CWnd* top = frame.GetDlgItem(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(top, nullptr);
    // Enabling docking creates the dock bars, but they stay hidden while nothing is docked in
    // them.
    EXPECT_FALSE(top->GetStyle() & WS_VISIBLE);
    frame.ShowDockFloatBar();
    // The ids run top, left, right, bottom, so this loop covers the first three and does not look
    // at the bottom one.
    for (UINT id = AFX_IDW_DOCKBAR_TOP; id <= AFX_IDW_DOCKBAR_RIGHT; ++id)
        EXPECT_TRUE(frame.GetDlgItem((int)id)->GetStyle() & WS_VISIBLE) << id;
}

TEST_F(MainFrameTest, BarDockedRightOfAnotherTakesItsSide) {
    TestMainFrame& frame = MakeFrame();
    frame.EnableDocking(CBRS_ALIGN_ANY);
    CToolBar left, right;
    ASSERT_TRUE(left.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, 0xE820));
    ASSERT_TRUE(right.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, 0xE821));
    // Floated first, so that the docking has something to change. The bar was created for the top
    // edge and its neighbour for the bottom edge, and it must take over the neighbour's side.
    frame.FloatControlBar(&right, CPoint(300, 300));
    frame.DockControlBarLeftOf(&right, &left);
    EXPECT_FALSE(right.IsFloating());
    EXPECT_TRUE(right.GetBarStyle() & CBRS_ALIGN_BOTTOM);
}

TEST_F(MainFrameTest, SplashWindowInTheMiddleOfTheScreen) {
    TestMainFrame& frame = MakeFrame(CRect(100, 50, 900, 650));
    // The bitmap path does not exist; the window with its texts must appear all the same.
    frame.ShowLogoWnd(nullptr, "C:\\nowhere\\logo.bmp", "", "first", "second", 3000, 0);
    CWnd* logo = frame.GetDlgItem(222);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              (DWORD)(WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_TRUE(logo->GetStyle() & WS_VISIBLE);
    // Kept aside because destroying the window also deletes the C++ object, after which logo must
    // not be used.
    const HWND handle = logo->m_hWnd;
    logo->DestroyWindow(); // the window deletes itself
    EXPECT_FALSE(::IsWindow(handle));
}

TEST_F(MainFrameTest, RelatedProgramsWithThePropertyAreClosed) {
    TestMainFrame& frame = MakeFrame();
    CWnd windows[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            windows[i].CreateEx(0, nullptr, "related", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    // Windows 0 and 2 carry the property and window 1 does not. All three have the same title, so
    // only the property can decide which ones are closed.
    windows[0].SetProp("DesignRelated", reinterpret_cast<HANDLE>(1));
    windows[2].SetProp("DesignRelated", reinterpret_cast<HANDLE>(1));
    frame.CloseRelModule("DesignRelated");
    EXPECT_FALSE(::IsWindow(windows[0].m_hWnd));
    EXPECT_TRUE(::IsWindow(windows[1].m_hWnd));
    EXPECT_FALSE(::IsWindow(windows[2].m_hWnd));
    // The frame that gives the order does not have the property and must survive it.
    EXPECT_TRUE(::IsWindow(frame.m_hWnd));
    windows[1].DestroyWindow();
}

} // namespace
