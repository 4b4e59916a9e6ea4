// The colour list bar and the colour choice dialog: the palette they show and keep, the messages they send,
// the bar's layout and its hint circle.
#include "colorlisttestkit.h"
#include "dlgcolorlist.h"

namespace {

// The usual test palette holds these at indexes 0, 1 and 2 with index 1 selected, so green is the
// selected colour and blue the last one. That tells apart code that uses the selection from code
// that uses the end of the list.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr UINT kBarTemplate = 0x7A10;

struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CPoint point; // the point lParam named, for WM_PARTFILL with wParam 0
};

// Keeps the messages that reach the active view, in order of arrival. CView leaves OnDraw pure
// virtual, so the empty override is needed to create the class at all.
class RecordingView : public CView {
public:
    void OnDraw(CDC*) override {}
    std::vector<Message> got;
    LRESULT OnColorChange(WPARAM w, LPARAM l) {
        got.push_back({WM_COLORCHANGE, w, l, {}});
        return 0;
    }
    LRESULT OnPartFill(WPARAM w, LPARAM l) {
        // For wParam 0 the lParam is the address of the sender's CPoint, which need not outlive
        // the call, so the point is copied now. Any other wParam, or a null address, is not
        // followed.
        got.push_back({WM_PARTFILL, w, l, l && w == 0 ? *reinterpret_cast<CPoint*>(l) : CPoint()});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RecordingView, CView)
ON_MESSAGE(WM_COLORCHANGE, &RecordingView::OnColorChange)
ON_MESSAGE(WM_PARTFILL, &RecordingView::OnPartFill)
END_MESSAGE_MAP()

class RecordingFrame : public CFrameWnd {
public:
    std::vector<Message> got;
    LRESULT OnPartFill(WPARAM w, LPARAM l) {
        // The main window's lParam is a plain number, not an address, so it is stored without
        // being read through.
        got.push_back({WM_PARTFILL, w, l, {}});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RecordingFrame, CFrameWnd)
ON_MESSAGE(WM_PARTFILL, &RecordingFrame::OnPartFill)
END_MESSAGE_MAP()

class ColorListBarTest : public DialogFolderTest {
protected:
    // The base class goes first, since it resets the scriptable user. The template and menu must
    // be registered before a test creates a bar, and the frame must exist before the view that is
    // its child.
    void SetUp() override {
        DialogFolderTest::SetUp();
        winport::DialogTemplate t;
        t.id = kBarTemplate;
        t.style = WS_CHILD;
        t.cx = 40;
        t.cy = 150;
        // The list is owner-drawn, as its rows are colour swatches, and LBS_NOTIFY makes it tell
        // its parent when the selection changes.
        t.items.push_back({(int)IDC_LISTCOLORLIST, "ListBox", "",
                           (DWORD)(LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL), 0, 40, 40, 110});
        winport::RegisterDialogTemplate(t);
        winport::RegisterMenu(
            IDR_COLORLIST_MENU,
            {{0,
              "colours",
              {{ID_BTTNADD, "add", {}}, {ID_BTTNCHANGE, "change", {}}, {ID_BTTNPARTFILL, "fill", {}}}}});
        winport::user::ClearPopupMenus();
        ASSERT_TRUE(m_frame.Create(nullptr, "main"));
        // Makes the recording frame the application's main window, which is where the second
        // part-fill message is expected.
        m_app.m_pMainWnd = &m_frame;
        ASSERT_TRUE(m_view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &m_frame,
                                  AFX_IDW_PANE_FIRST));
        // Code that asks the frame for its active view now gets the recording one.
        m_frame.SetActiveView(&m_view);
    }
    void TearDown() override {
        // The application object is declared before the frame and so outlives it; clearing the
        // pointer keeps it from naming a destroyed window.
        m_app.m_pMainWnd = nullptr;
        winport::UnregisterMenu(IDR_COLORLIST_MENU);
        winport::user::ClearPopupMenus();
        DialogFolderTest::TearDown();
    }
    // Write the palette before calling this, as the bar takes its colours from the stored record.
    // It returns void because ASSERT_TRUE leaves a function by a plain return.
    void MakeBar(CDlgColorList& bar) {
        ASSERT_TRUE(bar.Create(&m_frame, kBarTemplate, WS_VISIBLE | CBRS_ALIGN_TOP, 0xE900));
    }

    CWinApp m_app;
    RecordingFrame m_frame;
    RecordingView m_view;
};

TEST_F(ColorListBarTest, ShowsThePaletteAndTellsTheViewOfAChosenColour) {
    WritePalette(3, 1, {kRed, kGreen, kBlue});
    CDlgColorList bar;
    MakeBar(bar);
    EXPECT_EQ(bar.m_dwReserved, 0u);
    ASSERT_EQ(bar.m_ColorList.GetCount(), 3);
    EXPECT_EQ(bar.m_ColorList.GetCurSel(), 1);
    EXPECT_NE(bar.m_Menu.m_hMenu, nullptr);

    winport::user::Select(&bar, IDC_LISTCOLORLIST, 2);
    // One choice gives exactly one message, with the chosen index in wParam.
    ASSERT_EQ(m_view.got.size(), 1u);
    EXPECT_EQ(m_view.got[0].msg, (UINT)WM_COLORCHANGE);
    EXPECT_EQ(m_view.got[0].wParam, 2u);
    EXPECT_EQ(m_view.got[0].lParam, 0);
    EXPECT_EQ(bar.m_ColorList.m_palette.nCurrIndex, 2);
    // The choice alone is not written; the whole record is, when the bar goes.
    EXPECT_EQ(ReadPalette().nCurrIndex, 1);
    bar.DestroyWindow();
    EXPECT_EQ(ReadPalette().nCurrIndex, 2);
    EXPECT_FALSE(IsMenu(bar.m_Menu.m_hMenu));
}

TEST_F(ColorListBarTest, AddingAColourStartsAtTheLastAndStoresTheLongerList) {
    WritePalette(3, 1, {kRed, kGreen, kBlue});
    CDlgColorList bar;
    MakeBar(bar);
    // The answer is queued first, because the command below opens the colour dialog and returns
    // only when it has closed.
    winport::user::AnswerNextColorDialog(IDOK, RGB(1, 2, 3));
    bar.SendMessage(WM_COMMAND, ID_BTTNADD);
    auto dialogs = winport::user::CommonDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // Adding starts from the last colour, blue, and not from the selected green.
    EXPECT_EQ(dialogs[0].startColor, kBlue);
    EXPECT_EQ(dialogs[0].flags & (CC_SOLIDCOLOR | CC_FULLOPEN), (DWORD)(CC_SOLIDCOLOR | CC_FULLOPEN));
    ASSERT_EQ(bar.m_ColorList.GetCount(), 4);
    EXPECT_EQ(bar.m_ColorList.GetItemData(3), (DWORD_PTR)RGB(1, 2, 3));
    // Read while the bar still exists: an added colour is stored at once, unlike a mere change of
    // selection, which waits until the bar is destroyed.
    tagDesignPalette stored = ReadPalette();
    EXPECT_EQ(stored.nColorNum, 4);
    EXPECT_EQ(stored.crColor[3], RGB(1, 2, 3));

    // A cancelled dialog changes nothing.
    winport::user::AnswerNextColorDialog(IDCANCEL, RGB(9, 9, 9));
    bar.SendMessage(WM_COMMAND, ID_BTTNADD);
    EXPECT_EQ(bar.m_ColorList.GetCount(), 4);
    EXPECT_EQ(ReadPalette().nColorNum, 4);
    bar.DestroyWindow();
}

TEST_F(ColorListBarTest, AFullListTakesNoMoreColours) {
    tagDesignPalette full{};
    full.nColorNum = DESIGN_PALETTE_MAX;
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(WriteSystemPara(file, DESIGN_PALETTE_BLOCK, &full));
    CDlgColorList bar;
    MakeBar(bar);
    // An answer is queued although no dialog should open. If one did, it would be accepted with
    // red, and the count checks would fail as well.
    winport::user::AnswerNextColorDialog(IDOK, kRed);
    bar.SendMessage(WM_COMMAND, ID_BTTNADD);
    EXPECT_TRUE(winport::user::CommonDialogs().empty());
    EXPECT_EQ(bar.m_ColorList.GetCount(), DESIGN_PALETTE_MAX);
    bar.DestroyWindow();
    EXPECT_EQ(ReadPalette().nColorNum, DESIGN_PALETTE_MAX);
}

TEST_F(ColorListBarTest, AnEmptyListStartsTheColourDialogAtBlack) {
    // There is no last colour to start from, so the dialog must fall back to black, and the first
    // colour must still be added.
    WritePalette(0, 0, {});
    CDlgColorList bar;
    MakeBar(bar);
    winport::user::AnswerNextColorDialog(IDOK, kGreen);
    bar.SendMessage(WM_COMMAND, ID_BTTNADD);
    ASSERT_EQ(winport::user::CommonDialogs().size(), 1u);
    EXPECT_EQ(winport::user::CommonDialogs()[0].startColor, RGB(0, 0, 0));
    EXPECT_EQ(ReadPalette().nColorNum, 1);
    bar.DestroyWindow();
}

TEST_F(ColorListBarTest, ChangingReplacesTheSelectedColourAndPartFillTellsViewAndMainWindow) {
    WritePalette(3, 1, {kRed, kGreen, kBlue});
    CDlgColorList bar;
    MakeBar(bar);
    winport::user::AnswerNextColorDialog(IDOK, RGB(7, 8, 9));
    bar.SendMessage(WM_COMMAND, ID_BTTNCHANGE);
    ASSERT_EQ(winport::user::CommonDialogs().size(), 1u);
    // Changing starts from the colour being replaced, the selected one at index 1, where adding
    // would have started from blue.
    EXPECT_EQ(winport::user::CommonDialogs()[0].startColor, kGreen);
    EXPECT_EQ(bar.m_ColorList.GetItemData(1), (DWORD_PTR)RGB(7, 8, 9));
    EXPECT_EQ(ReadPalette().crColor[1], RGB(7, 8, 9));

    // Part fill, here picked from the context menu: the view first, then the main window.
    winport::user::AnswerNextPopupMenu(ID_BTTNPARTFILL);
    // WM_CONTEXTMENU carries the position packed in lParam, x in the low word and y in the high
    // word, and the menu must open at that spot. The command picked there is carried out before
    // SendMessage returns.
    bar.SendMessage(WM_CONTEXTMENU, (WPARAM)bar.m_hWnd, MAKELPARAM(15, 25));
    auto menus = winport::user::PopupMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].commands, (std::vector<UINT>{ID_BTTNADD, ID_BTTNCHANGE, ID_BTTNPARTFILL}));
    EXPECT_EQ(menus[0].pt.x, 15);
    EXPECT_EQ(menus[0].pt.y, 25);
    EXPECT_TRUE(menus[0].flags & TPM_RIGHTBUTTON);
    // A single message also shows that replacing the colour earlier sent the view nothing.
    ASSERT_EQ(m_view.got.size(), 1u);
    EXPECT_EQ(m_view.got[0].msg, (UINT)WM_PARTFILL);
    EXPECT_EQ(m_view.got[0].wParam, 0u);
    EXPECT_EQ(m_view.got[0].point, CPoint(0, 0));
    ASSERT_EQ(m_frame.got.size(), 1u);
    // The main window gets 1 in both parameters, where the view gets 0 and the address of a point.
    EXPECT_EQ(m_frame.got[0].wParam, 1u);
    EXPECT_EQ(m_frame.got[0].lParam, 1);
    bar.DestroyWindow();
}

TEST_F(ColorListBarTest, ResizingKeepsASquareAboveTheListWithTheHintCircle) {
    WritePalette(3, 1, {kRed, kGreen, kBlue});
    CDlgColorList bar;
    MakeBar(bar);
    bar.MoveWindow(0, 0, 60, 300);
    CRect list;
    bar.m_ColorList.GetWindowRect(list);
    bar.ScreenToClient(list);
    // The square's side is the bar's width, 60, and the list takes the remaining 240 pixels below
    // it.
    EXPECT_EQ(list, CRect(0, 60, 60, 300));

    // r = min(60, 60) / 2 - 1 = 29 around (30, 30), filled with the selected colour.
    ::WindowStartRecording(bar.m_hWnd, TRUE);
    bar.SendMessage(WM_PAINT);
    std::vector<DcCall> ellipses;
    for (const DcCall& c : ::WindowRecordedCalls(bar.m_hWnd))
        if (c.name == "Ellipse")
            ellipses.push_back(c);
    ::WindowStopRecording(bar.m_hWnd);
    // An ASSERT, since the lines below index the first entry.
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].args, Args({1, 1, 59, 59}));
    EXPECT_EQ(ellipses[0].brush.lbColor, kGreen);

    // The picture of the bar: its square with the circle, and the list's swatches below.
    RecordingCanvas picture(60, 300);
    ::BitBlt(picture.handle(), 0, 0, 60, 60, ::GetDC(bar.m_hWnd), 0, 0, SRCCOPY);
    ::SetViewportOrgEx(picture.handle(), 0, 60, nullptr);
    // With the origin moved down by 60, the list's first row lands just below the square, as it
    // does in the bar.
    winport::DrawListItems(bar.m_ColorList.m_hWnd, picture.handle());
    ::SetViewportOrgEx(picture.handle(), 0, 0, nullptr);
    EXPECT_EQ(picture.dc().GetPixel(30, 30), kGreen);
    // Rows are 18 pixels high here, so index 1 starts at 60 + 18 = 78, and 9 more is its middle.
    EXPECT_EQ(picture.dc().GetPixel(30, 60 + 18 + 9), kGreen);
    EXPECT_TRUE(SaveDCPng(picture.handle(), (::testing::TempDir() + "sharedui_color_list_bar.png").c_str()));

    // Without a selection nothing is drawn.
    bar.m_ColorList.SetCurSel(-1);
    ::WindowStartRecording(bar.m_hWnd, TRUE);
    ::WindowClearRecordedCalls(bar.m_hWnd);
    bar.SendMessage(WM_PAINT);
    for (const DcCall& c : ::WindowRecordedCalls(bar.m_hWnd))
        EXPECT_NE(c.name, "Ellipse");
    ::WindowStopRecording(bar.m_hWnd);
    bar.DestroyWindow();
}

TEST_F(ColorListBarTest, ChoiceDialogShowsThePaletteAndGivesTheChosenIndex) {
    WritePalette(3, 1, {kRed, kGreen, kBlue});
    CDlgSlctColor dlg(&m_frame);
    EXPECT_EQ(dlg.m_nSlctIndex, -1);
    // The script fills these by reference and they are checked after DoModal. The starting values
    // differ from the expected ones, so a script that never ran would fail the test.
    int shown = -1, selected = -1, height = 0;
    winport::user::OnNextModal<CDlgSlctColor>([&](CDlgSlctColor& d) {
        shown = d.m_ColorList.GetCount();
        selected = d.m_ColorList.GetCurSel();
        // Asks for the row height the way Windows asks the parent of an owner-drawn list: the
        // height goes in as 0 and the dialog fills it in.
        MEASUREITEMSTRUCT measure{ODT_LISTBOX, IDC_LISTCOLORLIST, 0, 0, 0, 0};
        d.SendMessage(WM_MEASUREITEM, IDC_LISTCOLORLIST, reinterpret_cast<LPARAM>(&measure));
        height = (int)measure.itemHeight;
        winport::user::Select(&d, IDC_LISTCOLORLIST, 2);
        winport::user::Click(&d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(height, 32);
    // The index is the row picked by the user, not the palette's stored selection of 1.
    EXPECT_EQ(dlg.m_nSlctIndex, 2);
}

} // namespace
