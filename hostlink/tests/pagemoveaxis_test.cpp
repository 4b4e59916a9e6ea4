// The axis move page against the simulated controller: every button and key as the record it sends, the
// ends of a continuous jog, the distance list, origins, the Z-axis word and the profile speed.
#include "hostlinktest.h"
#include "hostdialogs.h"
#include "pagemoveaxis.h"
#include "qdtesttmp.h"

#include <cmath>
#include <functional>

namespace {

const tagCMDPARA kStop = MakeCmd(CMD_STOP);

class AxisPage : public HostlinkTest {
protected:
    void Open(int zAxes = 1) {
        if (zAxes != 1) {
            USB_IDENTITY_RECORD identity = m_sim->Identity();
            identity.zAxisCount = (uint8_t)zAxes;
            m_sim->SetIdentity(identity);
            m_cnnt.CloseUSBDevice();
            ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
            ASSERT_EQ(m_cnnt.InitDevPara(), 1);
        }
        m_page.SetActiveUSBCnnt(&m_cnnt);
        Show(m_page);
    }
    HWND Item(int id) { return ::GetDlgItem(m_page.GetSafeHwnd(), id); }
    void SetMode(int mode) { winport::user::Click(&m_page, mode ? IDC_MOVE_CONTINUOUS : IDC_MOVE_BY_DIST); }
    void Timer() { m_page.SendMessage(WM_TIMER, 1); }

    CPageMoveAxis m_page;
};

struct MoveCase {
    UINT key;
    int button;
    uint8_t axis;
    uint8_t direction;
};
const MoveCase kMoveCases[] = {
    {VK_LEFT, IDC_MOVE_XLEFT, 0, 0}, {VK_RIGHT, IDC_MOVE_XRIGHT, 0, 1}, {VK_UP, IDC_MOVE_YUP, 1, 1},
    {VK_DOWN, IDC_MOVE_YDOWN, 1, 0}, {VK_PRIOR, IDC_MOVE_ZUP, 2, 0},    {VK_NEXT, IDC_MOVE_ZDOWN, 2, 1},
};

TEST_F(AxisPage, KeysAndButtonsSendTheirMoves) {
    Open();
    ::SetWindowText(Item(IDC_MOVE_SPEED), "12.5");
    m_page.m_fMoveDist = 2.5f;
    const HWND plain = Item(IDC_MOVE_HOME);
    ::SetFocus(plain);
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.key);
        // Continuous: each key-down (auto-repeat too) sends the move, the release stops it.
        SetMode(1);
        ::SetFocus(plain);
        size_t mark = Mark();
        KeyDownOn(plain, c.key);
        KeyDownOn(plain, c.key);
        KeyUpOn(plain, c.key);
        const tagCMDPARA run = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, c.axis, c.direction, 1250);
        EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, run, kStop}));
        // By distance: the key and the button send the distance in pulses; the release sends nothing.
        SetMode(0);
        ::SetFocus(plain);
        mark = Mark();
        KeyDownOn(plain, c.key);
        KeyUpOn(plain, c.key);
        winport::user::Click(&m_page, c.button);
        const tagCMDPARA step = MakeCmd(CMD_MOVE, SUB_MOVE_DIST, c.axis, c.direction, 2500);
        EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{step, step}));
    }
}

TEST_F(AxisPage, KeysInsideEditsDoNotMove) {
    Open();
    for (int id : {IDC_POS_X, IDC_MOVE_SPEED, IDC_MOVE_DIST}) {
        ::SetFocus(Item(id));
        const size_t mark = Mark();
        KeyDownOn(Item(id), VK_LEFT);
        KeyUpOn(Item(id), VK_LEFT);
        KeyDownOn(Item(id), VK_HOME);
        EXPECT_TRUE(CommandsSince(mark).empty()) << id;
    }
}

TEST_F(AxisPage, HomeEndAndSpaceKeys) {
    Open();
    const HWND plain = Item(IDC_MOVE_XLEFT);
    ::SetFocus(plain);
    const size_t mark = Mark();
    KeyDownOn(plain, VK_HOME);
    KeyDownOn(plain, VK_END);
    KeyDownOn(plain, VK_SPACE);
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_HOME), MakeCmd(CMD_ORIGIN, SUB_ORG_Z),
                                       MakeCmd(CMD_ORIGIN, SUB_ORG_HERE)}));
}

TEST_F(AxisPage, XYOriginFormsAndTheSetOrgThatFollows) {
    Open();
    const int32_t machine[3] = {5000, 7000, 0}, origin[3] = {0, 0, 0};
    m_sim->SetPosition(machine, origin);
    struct {
        std::vector<UINT> keys;
        uint8_t kind;
    } const cases[] = {{{}, SUB_ORG_XY}, {{VK_SHIFT}, SUB_ORG_XY_SHIFT}, {{VK_CONTROL}, SUB_ORG_XY_CTRL}};
    for (const auto& c : cases) {
        for (UINT key : c.keys)
            winport::user::SetKeyState((int)key, true);
        const size_t mark = Mark();
        winport::user::Click(&m_page, IDC_SET_XYORG);
        for (UINT key : c.keys)
            winport::user::SetKeyState((int)key, false);
        EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_ORIGIN, c.kind, 0)}));
    }
    // The plain form is kept by the panel (SetOrg), the device keeps the other two itself: shown from the
    // origin, the position of the plain form's origin reads 0.
    winport::user::Click(&m_page, IDC_COR_MODE);
    EXPECT_EQ(m_page.m_bAbsCor, 0);
}

TEST_F(AxisPage, MouseJogStopsWhereverTheButtonIsReleased) {
    Open();
    const HWND button = Item(IDC_MOVE_XRIGHT);
    const tagCMDPARA run = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 1, 30000);
    // Released on the button, released on another control, released outside the sheet.
    for (HWND releaseOn : {button, Item(IDC_POS_X), m_sheet.GetSafeHwnd()}) {
        const size_t mark = Mark();
        winport::user::MouseDown(button, {4, 4});
        EXPECT_EQ(CPageMoveAxis::s_bMouseJog, 1);
        winport::user::MouseUp(releaseOn, {2, 2});
        EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, kStop}));
        EXPECT_EQ(CPageMoveAxis::s_bMouseJog, 0);
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

TEST_F(AxisPage, MouseJogStopsWhenTheCaptureIsLost) {
    Open();
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    const size_t mark = Mark();
    winport::user::MouseDown(Item(IDC_MOVE_ZUP), {4, 4});
    ::SetCapture(other.GetSafeHwnd());
    ::ReleaseCapture();
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 2, 0, 30000), kStop}));
    other.DestroyWindow();
}

TEST_F(AxisPage, KeyJogStopsWhenTheHoldEndsElsewhere) {
    CPropertyPage second(IDD_PAGE_TEST);
    m_sheet.AddPage(&second);
    Open();
    const HWND plain = Item(IDC_MOVE_HOME);
    const tagCMDPARA run = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 1, 1, 30000);

    // Released with the focus moved to an edit of the page.
    ::SetFocus(plain);
    size_t mark = Mark();
    KeyDownOn(plain, VK_UP);
    ::SetFocus(Item(IDC_POS_X));
    KeyUpOn(Item(IDC_POS_X), VK_UP);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, kStop}));

    // The focus leaves the page: the next tick stops.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "Edit", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    ::SetFocus(plain);
    mark = Mark();
    KeyDownOn(plain, VK_UP);
    ::SetFocus(other.GetSafeHwnd());
    Timer();
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, kStop}));

    // Another window becomes active: the next tick stops.
    ::SetFocus(plain);
    mark = Mark();
    KeyDownOn(plain, VK_UP);
    ::SetActiveWindow(other.GetSafeHwnd());
    Timer();
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, kStop}));
    ::SetActiveWindow(m_sheet.GetSafeHwnd());

    // The sheet switches to another page.
    ::SetFocus(plain);
    mark = Mark();
    KeyDownOn(plain, VK_UP);
    m_sheet.SetActivePage(&second);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, kStop}));
    m_sheet.SetActivePage(&m_page);

    // The page is destroyed while the key is held.
    ::SetFocus(plain);
    mark = Mark();
    KeyDownOn(plain, VK_UP);
    m_sheet.DestroyWindow();
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, kStop}));
    other.DestroyWindow();
}

// Whatever arrives while a continuous move is held ends it with the stop before it does anything else,
// and nothing it does is a step: each case holds a move (key Up or the mouse on X right), lets the event
// come, lets the hold go as the user would and ticks; the words are those the controller received.
TEST_F(AxisPage, EveryEventDuringAHeldMoveEndsItWithTheStopFirst) {
    WriteText("English/MoveCtrl.ini", "[POINT MOVE DIST]\r\nA=100\r\n");
    Open();
    const HWND plain = Item(IDC_MOVE_HOME);
    const tagCMDPARA kRun = MakeCmd(0xFF); // stands for the hold's own move in the table
    const tagCMDPARA home = MakeCmd(CMD_MOVE, SUB_MOVE_HOME);
    const tagCMDPARA here = MakeCmd(CMD_ORIGIN, SUB_ORG_HERE);
    CUSBDevCnnt other;
    struct Case {
        const char* name;
        bool mouse; // the hold: the mouse on X right, else key Up
        std::function<void()> event;
        std::vector<tagCMDPARA> words; // what the event sent
        bool holdGoesOn = false;       // the event leaves the hold to its release, which stops
    } const cases[] = {
        {"the mode switched to by distance", false, [&] { SetMode(0); }, {kStop}},
        {"the mode switched, mouse", true, [&] { SetMode(0); }, {kStop}},
        {"the held key's auto-repeat", false, [&] { KeyDownOn(plain, VK_UP); }, {kRun}, true},
        {"a second move key", false, [&] { KeyDownOn(plain, VK_LEFT); }, {kStop}},
        {"a move key during a mouse hold", true, [&] { KeyDownOn(plain, VK_LEFT); }, {kStop}},
        {"the Home and Space keys", false,
         [&] {
             KeyDownOn(plain, VK_HOME);
             KeyDownOn(plain, VK_SPACE);
         },
         {kStop, home, here}},
        {"a move button's click", false, [&] { winport::user::Click(&m_page, IDC_MOVE_XLEFT); }, {kStop}},
        {"a press on a move button", false, [&] { winport::user::MouseDown(Item(IDC_MOVE_XLEFT), {4, 4}); },
         {kStop}},
        {"the home button", false, [&] { winport::user::Click(&m_page, IDC_MOVE_HOME); }, {kStop, home}},
        {"the home button, mouse", true, [&] { winport::user::Click(&m_page, IDC_MOVE_HOME); }, {kStop, home}},
        {"the distance list's choice", false,
         [&] {
             m_page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MOVE_DIST, CBN_SELCHANGE), (LPARAM)Item(IDC_MOVE_DIST));
         },
         {kStop}},
        {"the right mouse button", true,
         [&] {
             MSG msg{Item(IDC_MOVE_XRIGHT), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4), GetTickCount(), {0, 0}};
             if (!AfxPreTranslateMessage(&msg))
                 DispatchMessage(&msg);
         },
         {kStop}},
        {"the release reaching the page past its pre-translation (a modal loop)", true,
         [&] { m_page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4)); }, {kStop}},
        {"a modal dialog over the window, and a tick while it is up", false,
         [&] {
             winport::user::OnNextModal<CDlgZAxisFlag>([&](CDlgZAxisFlag&) { Timer(); });
             CDlgZAxisFlag dlg(&m_sheet);
             dlg.DoModal();
         },
         {kStop}},
        {"another connection given", false, [&] { m_page.SetActiveUSBCnnt(&other); }, {kStop}},
        {"the port closed (and opened again)", false,
         [&] {
             m_cnnt.CloseUSBDevice();
             ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
             ASSERT_EQ(m_cnnt.InitDevPara(), 1);
         },
         {kStop}, true},
        {"the machine type set", false, [&] { m_page.SetMachineType(0); }, {kStop}},
        {"the speed typed and left", false, [&] { winport::user::Type(&m_page, IDC_MOVE_SPEED, "50"); },
         {kStop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_page.SetActiveUSBCnnt(&m_cnnt);
        SetMode(1);
        ::SetFocus(plain);
        const int32_t speed = (int32_t)std::lround(m_page.m_fSpeed * 100.0);
        const tagCMDPARA run = c.mouse ? MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 1, speed)
                                       : MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 1, 1, speed);
        const size_t mark = Mark();
        if (c.mouse)
            winport::user::MouseDown(Item(IDC_MOVE_XRIGHT), {4, 4});
        else
            KeyDownOn(plain, VK_UP);
        c.event();
        m_page.SetActiveUSBCnnt(&m_cnnt);
        std::vector<tagCMDPARA> expected{run};
        for (const tagCMDPARA& word : c.words)
            expected.push_back(word == kRun ? run : word);
        EXPECT_EQ(CommandsSince(mark), expected);
        // The hold's end: the mouse let go; for a key, the mode switch first (a hold still going ends
        // there, and the key's release in this mode sends nothing).
        const size_t released = Mark();
        if (c.mouse)
            winport::user::MouseUp(Item(IDC_MOVE_XRIGHT), {4, 4});
        SetMode(0);
        ::SetFocus(plain);
        KeyUpOn(plain, VK_UP);
        Timer();
        EXPECT_EQ(CommandsSince(released), c.holdGoesOn ? std::vector<tagCMDPARA>{kStop}
                                                        : std::vector<tagCMDPARA>{})
            << "after the release";
        EXPECT_EQ(CPageMoveAxis::s_bMouseJog, 0);
        EXPECT_EQ(::GetCapture(), nullptr);
        winport::user::MouseUp(Item(IDC_MOVE_XLEFT), {4, 4});
        KeyUpOn(plain, VK_LEFT);
        KeyUpOn(plain, VK_HOME);
        KeyUpOn(plain, VK_SPACE);
        winport::user::ClearMessageBoxes();
    }
    AfxGetApp()->WriteProfileString("MOVESPEED", "ENGRAVER", nullptr);
}

TEST_F(AxisPage, DistanceListFromMoveCtrlIni) {
    // No keys: an empty list and no distance.
    {
        CPageMoveAxis page;
        page.SetActiveUSBCnnt(&m_cnnt);
        Show(page);
        EXPECT_EQ(page.m_cmbMoveDist.GetCount(), 0);
        EXPECT_EQ(page.m_fMoveDist, 0.0f);
        m_sheet.DestroyWindow();
        m_sheet.RemovePage(&page);
    }
    WriteText("English/MoveCtrl.ini", "[POINT MOVE DIST]\r\nA=50\r\nB=100\r\nC=1000\r\n");
    Open();
    SetMode(0);
    CComboBox& box = m_page.m_cmbMoveDist;
    ASSERT_EQ(box.GetCount(), 3);
    CString text;
    box.GetLBText(box.GetCurSel(), text);
    EXPECT_STREQ(text, "1.00mm");
    EXPECT_FLOAT_EQ(m_page.m_fMoveDist, 1.0f);

    // A typed prefix of an entry selects it; a new value goes to the top.
    ::SetFocus(Item(IDC_MOVE_DIST));
    ::SetWindowText(Item(IDC_MOVE_DIST), "10.0");
    KeyDownOn(Item(IDC_MOVE_DIST), VK_RETURN);
    EXPECT_EQ(box.GetCount(), 3);
    EXPECT_EQ(box.GetCurSel(), 2);
    EXPECT_FLOAT_EQ(m_page.m_fMoveDist, 10.0f);
    ::SetWindowText(Item(IDC_MOVE_DIST), "2.5");
    KeyDownOn(Item(IDC_MOVE_DIST), VK_RETURN);
    ASSERT_EQ(box.GetCount(), 4);
    EXPECT_EQ(box.GetCurSel(), 0);
    box.GetLBText(0, text);
    EXPECT_STREQ(text, "2.50mm");
    EXPECT_EQ(box.GetItemData(0), 250u);
    EXPECT_FLOAT_EQ(m_page.m_fMoveDist, 2.5f);
    // A text that is no positive distance changes nothing.
    ::SetWindowText(Item(IDC_MOVE_DIST), "x");
    KeyDownOn(Item(IDC_MOVE_DIST), VK_RETURN);
    EXPECT_EQ(box.GetCount(), 4);
    EXPECT_FLOAT_EQ(m_page.m_fMoveDist, 2.5f);
    // A selection takes the item's hundredths.
    winport::user::Select(&m_page, IDC_MOVE_DIST, 1);
    EXPECT_FLOAT_EQ(m_page.m_fMoveDist, 0.5f);
}

TEST_F(AxisPage, ActiveZAndZAxisFlagsWriteTheWord) {
    Open(3);
    m_page.SetMachineType(0);
    ASSERT_EQ(m_page.m_cmbActiveZ.GetCount(), 3);
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_ACTIVE_Z)));
    m_cnnt.m_dwZAxisWord = 0xFFFF0300; // the panel writes the upper half as 0
    size_t mark = Mark();
    winport::user::Select(&m_page, IDC_ACTIVE_Z, 2);
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_WRITE_PARA, SUB_ZAXIS_WORD, 3, 0, 0x0302)}));
    EXPECT_EQ(m_cnnt.m_dwZAxisWord, 0x0302u);

    winport::user::OnNextModal<CDlgZAxisFlag>([](CDlgZAxisFlag& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ZFLAG_0), 1u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ZFLAG_1), 1u);
        winport::user::Check(&dlg, IDC_ZFLAG_0, BST_UNCHECKED);
        winport::user::Check(&dlg, IDC_ZFLAG_3, BST_CHECKED);
        winport::user::Click(&dlg, IDOK);
    });
    mark = Mark();
    winport::user::Click(&m_page, IDC_ZAXIS_SET);
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_WRITE_PARA, SUB_ZAXIS_WORD, 3, 0, 0x0A02)}));
}

TEST_F(AxisPage, OriginsAreStoredAndRecalledOnlyWithAnOpenDevice) {
    Open();
    const int32_t slot2[3] = {1000, 2000, 0};
    m_sim->SetStoredOrigin(2, slot2);
    winport::user::OnNextModal<CDlgOrgList>([](CDlgOrgList& dlg) {
        EXPECT_EQ(dlg.m_listOrg.GetCount(), 8);
        winport::user::Select(&dlg, IDC_ORG_LISTBOX, 2);
        winport::user::Click(&dlg, IDC_ORG_CHOICE + 1);
        winport::user::Click(&dlg, IDOK);
    });
    size_t mark = Mark();
    winport::user::Click(&m_page, IDC_SAVE_ORG);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_ORIGIN, SUB_ORG_HERE),
                                                            MakeCmd(CMD_ORIGIN, SUB_ORG_STORE, 2, 1)}));
    // Enter on a control that is no edit (the home button) runs the same flow; with Shift no list.
    winport::user::SetKeyState(VK_SHIFT, true);
    ::SetFocus(Item(IDC_MOVE_HOME));
    mark = Mark();
    KeyDownOn(Item(IDC_MOVE_HOME), VK_RETURN);
    winport::user::SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_ORIGIN, SUB_ORG_HERE)}));

    winport::user::OnNextModal<CDlgOrgList>([](CDlgOrgList& dlg) {
        CString caption;
        dlg.GetWindowText(caption);
        CString title;
        title.LoadString(IDS_LOAD_ORG_TITLE);
        EXPECT_STREQ(caption, title);
        winport::user::Select(&dlg, IDC_ORG_LISTBOX, 2);
        winport::user::Click(&dlg, IDOK);
    });
    mark = Mark();
    winport::user::Click(&m_page, IDC_LOAD_ORG);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_ORIGIN, SUB_ORG_RECALL, 2)}));

    m_cnnt.CloseUSBDevice();
    winport::user::Click(&m_page, IDC_SAVE_ORG);
    winport::user::Click(&m_page, IDC_LOAD_ORG);
    ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
    EXPECT_EQ(CommandsSince(mark).size(), 1u);
}

TEST_F(AxisPage, OriginShiftSendsPulses) {
    Open();
    winport::user::OnNextModal<CDlgCoordinate>([](CDlgCoordinate& dlg) {
        ::SetWindowText(::GetDlgItem(dlg.GetSafeHwnd(), IDC_COR_FIRST), "1.5");
        ::SetWindowText(::GetDlgItem(dlg.GetSafeHwnd(), IDC_COR_SECOND), "-2");
        ::SetWindowText(::GetDlgItem(dlg.GetSafeHwnd(), IDC_COR_THIRD), "0.25");
        winport::user::Click(&dlg, IDOK);
    });
    const size_t mark = Mark();
    winport::user::Click(&m_page, IDC_ORG_SHIFT);
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_SHIFT_ORG, 0, 0, 1500, -2000, 250)}));
}

TEST_F(AxisPage, TypedMovesAndThePositionPoll) {
    Open();
    const int32_t machine[3] = {10000, 20000, -3000}, origin[3] = {0, 0, 0};
    m_sim->SetPosition(machine, origin);
    m_page.OnSetActive();
    Timer();
    EXPECT_FLOAT_EQ(m_page.m_fX, 10.0f);
    EXPECT_FLOAT_EQ(m_page.m_fY, 20.0f);
    EXPECT_FLOAT_EQ(m_page.m_fZ, 3.0f); // shown with the opposite sign
    CString text;
    m_page.m_editZ.GetWindowText(text);
    EXPECT_STREQ(text, "3.00");

    ::SetFocus(Item(IDC_POS_X));
    ::SetWindowText(Item(IDC_POS_X), "12");
    size_t mark = Mark();
    winport::user::SetKeyState(VK_CONTROL, true);
    KeyDownOn(Item(IDC_POS_X), VK_RETURN);
    winport::user::SetKeyState(VK_CONTROL, false);
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 4, 0, 0, 12000, 20000, -3000)}));
    // Shift: only the edited axis's difference, by mode 5 (the device is now at X 12).
    ::SetWindowText(Item(IDC_POS_X), "15");
    mark = Mark();
    winport::user::SetKeyState(VK_SHIFT, true);
    m_cnnt.QueryCorPos(3);
    KeyDownOn(Item(IDC_POS_X), VK_RETURN);
    winport::user::SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 5, 0, 0, 3000, 0, 0)}));
}

// The options change the length unit while the page stays open: a target typed over a position shown
// in millimetres, and a distance typed beside entries shown in millimetres, move by millimetres; the next
// poll shows the positions in the new unit, and what is typed then is read in it.
TEST_F(AxisPage, TypedTargetsAndDistancesAreReadInTheUnitTheyWereShownIn) {
    WriteText("English/MoveCtrl.ini", "[POINT MOVE DIST]\r\nA=50\r\nB=100\r\nC=1000\r\n");
    Open();
    SetMode(0);
    const int32_t machine[3] = {10000, 20000, -3000}, origin[3] = {0, 0, 0};
    m_sim->SetPosition(machine, origin);
    m_page.OnSetActive();
    Timer();
    CString text;
    m_page.m_editX.GetWindowText(text);
    EXPECT_STREQ(text, "10.00");

    CString file;
    GetSystemParaFileName(file);
    tagLENGTHUNIT inch = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
    inch.dFactor = 25.4;
    inch.nDecimals = 3;
    strcpy(inch.szLabel, "in");
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &inch));

    ::SetFocus(Item(IDC_POS_X));
    ::SetWindowText(Item(IDC_POS_X), "12");
    size_t mark = Mark();
    winport::user::SetKeyState(VK_CONTROL, true);
    KeyDownOn(Item(IDC_POS_X), VK_RETURN);
    winport::user::SetKeyState(VK_CONTROL, false);
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 4, 0, 0, 12000, 20000, -3000)}));

    ::SetFocus(Item(IDC_MOVE_DIST));
    ::SetWindowText(Item(IDC_MOVE_DIST), "2.5");
    KeyDownOn(Item(IDC_MOVE_DIST), VK_RETURN);
    EXPECT_FLOAT_EQ(m_page.m_fMoveDist, 2.5f);
    CComboBox& box = m_page.m_cmbMoveDist;
    box.GetLBText(box.GetCurSel(), text);
    EXPECT_STREQ(text, "2.50mm");

    // The next poll shows the positions in inches; a target typed now is in inches.
    m_cnnt.QueryCorPos(3);
    Timer();
    m_page.m_editX.GetWindowText(text);
    EXPECT_STREQ(text, "0.472");
    m_page.m_editX.m_label.GetWindowText(text);
    EXPECT_STREQ(text, "in");
    ::SetFocus(Item(IDC_POS_X));
    ::SetWindowText(Item(IDC_POS_X), "1");
    mark = Mark();
    winport::user::SetKeyState(VK_CONTROL, true);
    KeyDownOn(Item(IDC_POS_X), VK_RETURN);
    winport::user::SetKeyState(VK_CONTROL, false);
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 4, 0, 0, 25400, 20000, -3000)}));
}

TEST_F(AxisPage, SpeedIsKeptInTheProfileWithTwoDecimals) {
    Open();
    m_page.SetMachineType(1);
    EXPECT_FLOAT_EQ(m_page.m_fSpeed, 100.0f);
    // A laser has no Z: its edit, spin, label and caption are hidden; an engraver shows them.
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_POS_Z)));
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_POS_Z_LABEL)));
    EXPECT_FALSE(m_page.m_editZ.m_spin.IsWindowVisible());
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_ACTIVE_Z))); // one Z axis
    m_page.SetMachineType(0);
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_POS_Z)));
    m_page.SetMachineType(1);
    ::SetFocus(Item(IDC_MOVE_SPEED));
    ::SetWindowText(Item(IDC_MOVE_SPEED), "45.678");
    KeyDownOn(Item(IDC_MOVE_SPEED), VK_RETURN);
    EXPECT_STREQ(AfxGetApp()->GetProfileString("MOVESPEED", "LASER", ""), "45.68");
    ::SetWindowText(Item(IDC_MOVE_SPEED), "7");
    ::SetFocus(Item(IDC_MOVE_HOME));
    EXPECT_STREQ(AfxGetApp()->GetProfileString("MOVESPEED", "LASER", ""), "7.00");
    AfxGetApp()->WriteProfileString("MOVESPEED", "LASER", nullptr);
}

// A speed the profile cannot keep (its folder is not there) is used all the same, and the user is told
// that it will not be there the next time, the profile's file named.
TEST_F(AxisPage, ASpeedTheProfileRefusesIsUsedAndTheUserTold) {
    Open();
    m_page.SetMachineType(1);
    const CString profile = winport::WindowsPath(qdtest::TempPath("no-such-folder-e2b") + "/profile.ini");
    winport::SetAppProfileFile(profile);
    winport::user::ClearMessageBoxes();
    ::SetFocus(Item(IDC_MOVE_SPEED));
    ::SetWindowText(Item(IDC_MOVE_SPEED), "45.678");
    KeyDownOn(Item(IDC_MOVE_SPEED), VK_RETURN);
    winport::SetAppProfileFile(nullptr);
    EXPECT_NEAR(m_page.m_fSpeed, 45.68f, 0.01f);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(std::string(profile)), std::string::npos) << boxes[0].text;
}

TEST_F(AxisPage, HintsFollowThePointer) {
    Open();
    EXPECT_EQ(m_page.m_ToolTip.GetToolCount(), 12);
    winport::user::MouseDown(Item(IDC_SET_ZORG), {10, 10});
    winport::user::MouseUp(Item(IDC_SET_ZORG), {10, 10});
    CString hint, expected;
    ::GetWindowText(Item(IDC_MOVE_HINT), hint.GetBuffer(128), 128);
    hint.ReleaseBuffer();
    expected.LoadString(IDC_SET_ZORG);
    EXPECT_STREQ(hint, expected);
    ASSERT_NE(m_page.m_ToolTip.ShownTool(), nullptr);
    EXPECT_EQ(m_page.m_ToolTip.ShownTool()->id, (UINT_PTR)IDC_SET_ZORG);
}

} // namespace
