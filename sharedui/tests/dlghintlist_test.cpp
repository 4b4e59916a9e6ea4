// The error hint bar: its lines, what choosing and stepping send, the button states and the layout.
#include "dialogtestdir.h"
#include "dlghintlist.h"
#include "userrecorder.h"

namespace {

class HintListTest : public DialogFolderTest {
protected:
    void SetUp() override {
        DialogFolderTest::SetUp();
        ASSERT_TRUE(m_frame.Create(nullptr, "main"));
        m_app.m_pMainWnd = &m_frame;
        ASSERT_TRUE(m_view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &m_frame,
                                  AFX_IDW_PANE_FIRST));
        m_frame.SetActiveView(&m_view);
        ASSERT_TRUE(m_bar.Create(&m_frame, IDD_HINT_LIST, WS_VISIBLE | CBRS_ALIGN_BOTTOM, 0xE920));
        tagERRORSTATUS e{};
        for (int i = 0; i < 3; ++i) {
            e.nKind = i + 1;
            e.ptError = {1.5 * i, 2.0};
            EXPECT_EQ(m_bar.AddHintList(10 + i, e), i);
        }
    }
    void TearDown() override {
        // The bar goes while its parent frame still exists, and the app then lets go of the frame
        // before the members are destroyed.
        m_bar.DestroyWindow();
        m_app.m_pMainWnd = nullptr;
        DialogFolderTest::TearDown();
    }
    bool Enabled(int id) {
        // No idle loop runs in a test, so the button states are brought up to date by hand; FALSE
        // leaves buttons without an update handler as they are.
        m_bar.UpdateDialogControls(&m_bar, FALSE);
        return m_bar.GetDlgItem(id)->IsWindowEnabled() != FALSE;
    }

    CWinApp m_app;
    RecordingUserFrame m_frame;
    RecordingUserView m_view;
    CDlgHintList m_bar;
};

TEST_F(HintListTest, LinesByKindCarryTheirIndex) {
    CString line;
    m_bar.m_list.GetText(1, line);
    EXPECT_EQ(line, CString("12: self-intersecting outline at (1.500, 2.000)"));
    tagERRORSTATUS odd{};
    // A kind without a text still gets its line, empty but with index 7 as item data, so line
    // numbers and errors stay in step.
    odd.nKind = 5;
    EXPECT_EQ(m_bar.AddHintList(7, odd), 3);
    m_bar.m_list.GetText(3, line);
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_EQ(m_bar.m_list.GetItemData(3), (DWORD_PTR)7);
    m_bar.ResetHintList();
    EXPECT_EQ(m_bar.m_list.GetCount(), 0);
}

TEST_F(HintListTest, SteppingSendsTheErrorIndexAndStopsAtBothEnds) {
    EXPECT_TRUE(Enabled(IDC_HINT_NEXT)); // nothing selected
    EXPECT_FALSE(Enabled(IDC_HINT_PREV));
    winport::user::Click(&m_bar, IDC_HINT_PREV);
    winport::user::Click(&m_bar, IDC_HINT_NEXT); // no selection: nothing
    EXPECT_TRUE(m_view.sent.empty());

    m_bar.m_list.SetCurSel(0);
    winport::user::Click(&m_bar, IDC_HINT_PREV);
    EXPECT_TRUE(m_view.sent.empty());
    winport::user::Click(&m_bar, IDC_HINT_NEXT);
    winport::user::Click(&m_bar, IDC_HINT_NEXT);
    EXPECT_FALSE(Enabled(IDC_HINT_NEXT));
    EXPECT_TRUE(Enabled(IDC_HINT_PREV));
    winport::user::Click(&m_bar, IDC_HINT_NEXT); // on the last line
    winport::user::Click(&m_bar, IDC_HINT_PREV);
    ASSERT_EQ(m_view.sent.size(), 3u);
    const WPARAM expected[] = {11, 12, 11};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_view.sent[i].msg, (UINT)WM_SHOWERROR);
        EXPECT_EQ(m_view.sent[i].wParam, expected[i]);
        EXPECT_EQ(m_view.sent[i].lParam, 0);
    }

    m_view.sent.clear();
    m_bar.m_list.SetCurSel(2);
    m_bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HINT_LIST, LBN_DBLCLK), (LPARAM)m_bar.m_list.m_hWnd);
    MSG enter{m_bar.m_list.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    // TRUE means the key is used up here and is not dispatched further.
    EXPECT_TRUE(m_bar.PreTranslateMessage(&enter));
    ASSERT_EQ(m_view.sent.size(), 2u);
    EXPECT_EQ(m_view.sent[1].wParam, (WPARAM)12);

    m_frame.SetActiveView(nullptr); // no active view: nothing
    winport::user::Click(&m_bar, IDC_HINT_PREV);
    EXPECT_EQ(m_view.sent.size(), 2u);

    winport::user::Click(&m_bar, IDC_HINT_CLOSE);
    ASSERT_EQ(m_frame.sent.size(), 1u);
    EXPECT_EQ(m_frame.sent[0].msg, (UINT)WM_HIDEHINTLIST);
    EXPECT_TRUE(Enabled(IDC_HINT_CLOSE));
}

TEST_F(HintListTest, ResizingPlacesTheListAndTheButtons) {
    CRect r;
    m_bar.GetDlgItem(IDC_HINT_CLOSE)->GetWindowRect(&r);
    const int w = r.Width(), h = r.Height();
    m_bar.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 120));
    auto place = [&](int id) {
        CRect p;
        m_bar.GetDlgItem(id)->GetWindowRect(&p);
        m_bar.ScreenToClient(&p);
        return p;
    };
    EXPECT_EQ(place(IDC_HINT_LIST), CRect(0, 0, 400 - w - 10, 120));
    const int x = 400 - w - 5;
    EXPECT_EQ(place(IDC_HINT_PREV), CRect(x, 0, x + w, h));
    // The free height is shared equally above and below Next: with h = 20 it is (120 - 60) / 2 =
    // 30, so Next spans 50 to 70 between Prev at 0 to 20 and Close at 100 to 120.
    const int y = (120 - 3 * h) / 2 + h;
    EXPECT_EQ(place(IDC_HINT_NEXT), CRect(x, y, x + w, y + h));
    EXPECT_EQ(place(IDC_HINT_CLOSE), CRect(x, 120 - h, x + w, 120));
    m_bar.SendMessage(WM_SIZE, SIZE_RESTORED, 0); // a zero size changes nothing
    EXPECT_EQ(place(IDC_HINT_CLOSE), CRect(x, 120 - h, x + w, 120));
}

} // namespace
