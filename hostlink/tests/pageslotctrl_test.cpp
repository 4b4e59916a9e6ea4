// The slot control page: tool records, feeds by key and mouse, Esc, and the typed position.
#include "hostlinktest.h"
#include "hostdialogs.h"
#include "pageslotctrl.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

// The bare stop, with its other fields left at MakeCmd's defaults. Records are compared whole, so
// Esc's second stop, which carries a subcommand and a speed, is not equal to this one.
const tagCMDPARA kStop = MakeCmd(CMD_STOP);

// Fixture whose page is a member, so it outlives whatever a test declares locally. The tests
// deliver timer ticks themselves with WM_TIMER 1.
class SlotPage : public HostlinkTest {
protected:
    // The connection is given before the page is shown. Files a test depends on, such as
    // MoveCtrl.ini or the speed unit, are written before this call.
    void Open() {
        m_page.SetActiveUSBCnnt(&m_cnnt);
        Show(m_page);
    }
    HWND Item(int id) { return ::GetDlgItem(m_page.GetSafeHwnd(), id); }
    CPageSlotCtrl m_page;
};

// Each click must send exactly one record. The state is 0 for an "on" button and 1 for an "off"
// button, so IDC_CUT_OFF gives tool 2, state 1; the trailing 10 is the same for all six.
TEST_F(SlotPage, ToolButtonsSendToolRecords) {
    Open();
    const struct {
        int id;
        uint8_t tool, state;
    } cases[] = {{IDC_SLOT_ON, 0, 0},   {IDC_SLOT_OFF, 0, 1}, {IDC_PRESS_ON, 1, 0},
                 {IDC_PRESS_OFF, 1, 1}, {IDC_CUT_ON, 2, 0},   {IDC_CUT_OFF, 2, 1}};
    for (const auto& c : cases) {
        const size_t mark = Mark();
        winport::user::Click(&m_page, c.id);
        EXPECT_EQ(CommandsSince(mark),
                  (std::vector<tagCMDPARA>{MakeCmd(CMD_SLOT_TOOL, 0, c.tool, c.state, 10)}));
    }
    const size_t mark = Mark();
    winport::user::Click(&m_page, IDC_SLOT_HOME);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_HOME, 1)}));
}

TEST_F(SlotPage, FeedsByDistanceAndContinuously) {
    WriteText("English/MoveCtrl.ini", "[POINT MOVE DIST]\r\nA=50\r\nB=200\r\nC=1000\r\n");
    Open();
    // The page opens in mode 0, by distance, and the first two feeds below rely on that.
    EXPECT_EQ(m_page.m_nMoveMode, 0);
    // The focus goes to a button because Left and Right inside the page's edits do not feed.
    const HWND plain = Item(IDC_SLOT_HOME);
    ::SetFocus(plain);
    size_t mark = Mark();
    KeyDownOn(plain, VK_LEFT);
    KeyUpOn(plain, VK_LEFT);
    winport::user::Click(&m_page, IDC_SLOT_FORWARD);
    // By distance, a key press sends one record and its release none, so two feeds give two
    // records and no stop. The fourth argument is the direction: 0 for Left, 1 for Forward.
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 0, 0, 2000),
                                                            MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 0, 1, 2000)}));
    winport::user::Click(&m_page, IDC_SLOT_CONTINUOUS);
    ::SetWindowText(Item(IDC_SLOT_SPEED), "20");
    ::SetFocus(plain);
    mark = Mark();
    // The second key-down without a release stands for auto-repeat: it sends the run record again,
    // while the single release sends one stop.
    KeyDownOn(plain, VK_RIGHT);
    KeyDownOn(plain, VK_RIGHT);
    KeyUpOn(plain, VK_RIGHT);
    // The speed travels in hundredths: 20 typed becomes 2000.
    const tagCMDPARA run = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 1, 2000);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, run, kStop}));
    // The mouse: released outside the button, the feed stops.
    mark = Mark();
    winport::user::MouseDown(Item(IDC_SLOT_BACK), {3, 3});
    winport::user::MouseUp(m_sheet.GetSafeHwnd(), {1, 1});
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 0, 2000), kStop}));
}

// Whatever arrives while a continuous feed is held ends it with the stop before it does anything else,
// and nothing it does is a step: each case holds a feed (key Right or the mouse on Back), lets the event
// come, lets the hold go as the user would and ticks; the words are those the controller received.
TEST_F(SlotPage, EveryEventDuringAHeldFeedEndsItWithTheStopFirst) {
    WriteText("English/MoveCtrl.ini", "[POINT MOVE DIST]\r\nA=100\r\n");
    Open();
    const HWND plain = Item(IDC_SLOT_HOME);
    // Rounded rather than cut, since a float times 100 can land just below the whole number.
    const int32_t speed = (int32_t)std::lround(m_page.m_fSpeed * 100.0);
    const tagCMDPARA keyRun = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 1, speed);
    const tagCMDPARA mouseRun = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 0, speed);
    auto setMode = [&](int mode) { winport::user::Click(&m_page, mode ? IDC_SLOT_CONTINUOUS : IDC_SLOT_BY_DIST); };
    // Only has to be a different object from m_cnnt; it is never opened here.
    CUSBDevCnnt other;
    // The words leave out the record that started the feed, which the loop puts in front. For Esc
    // they hold three stops: one ends the feed, the other two are the pair Esc sends even when
    // nothing moves.
    struct Case {
        const char* name;
        bool mouse; // the hold: the mouse on Back, else key Right
        std::function<void()> event;
        std::vector<tagCMDPARA> words; // what the event sent
        bool holdGoesOn = false;       // the event leaves the hold to its release, which stops
    } const cases[] = {
        {"the mode switched to by distance", false, [&] { setMode(0); }, {kStop}},
        {"the mode switched, mouse", true, [&] { setMode(0); }, {kStop}},
        {"the held key's auto-repeat", false, [&] { KeyDownOn(plain, VK_RIGHT); }, {keyRun}, true},
        {"the other feed key", false, [&] { KeyDownOn(plain, VK_LEFT); }, {kStop}},
        {"a feed key during a mouse hold", true, [&] { KeyDownOn(plain, VK_RIGHT); }, {kStop}},
        {"a feed button's click", false, [&] { winport::user::Click(&m_page, IDC_SLOT_BACK); }, {kStop}},
        {"a press on a feed button", false, [&] { winport::user::MouseDown(Item(IDC_SLOT_BACK), {3, 3}); },
         {kStop}},
        {"a tool button", true, [&] { winport::user::Click(&m_page, IDC_SLOT_ON); },
         {kStop, MakeCmd(CMD_SLOT_TOOL, 0, 0, 0, 10)}},
        {"Esc", false, [&] { KeyDownOn(plain, VK_ESCAPE); },
         {kStop, kStop, MakeCmd(CMD_STOP, SUB_MOVE_CONTINUOUS, 0, 0, speed)}},
        {"the distance list's choice", false,
         [&] {
             // Sends the page the notification the list would send its parent, without changing
             // the selection.
             m_page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SLOT_DIST, CBN_SELCHANGE), (LPARAM)Item(IDC_SLOT_DIST));
         },
         {kStop}},
        {"the release reaching the page past its pre-translation (a modal loop)", true,
         [&] { m_page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3)); }, {kStop}},
        {"a modal dialog over the window, and a tick while it is up", false,
         [&] {
             // Registered before DoModal, which does not return until the dialog closes. The tick
             // therefore arrives while the dialog is up, and the feed must end there without any
             // input to the page.
             winport::user::OnNextModal<CDlgZAxisFlag>([&](CDlgZAxisFlag&) { m_page.SendMessage(WM_TIMER, 1); });
             CDlgZAxisFlag dlg(&m_sheet);
             dlg.DoModal();
         },
         {kStop}},
        {"another connection given", false, [&] { m_page.SetActiveUSBCnnt(&other); }, {kStop}},
        {"the port closed (and opened again)", true,
         [&] {
             // Close, open and init together must yield one stop, yet the hold itself survives, so
             // the later release sends another. A failing ASSERT in here leaves only the lambda,
             // not the test.
             m_cnnt.CloseUSBDevice();
             ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
             ASSERT_EQ(m_cnnt.InitDevPara(), 1);
         },
         {kStop}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_page.SetActiveUSBCnnt(&m_cnnt);
        // The previous case ended in by-distance mode. Switching back comes before the mark, so
        // nothing it sends is counted.
        setMode(1);
        ::SetFocus(plain);
        const size_t mark = Mark();
        if (c.mouse)
            winport::user::MouseDown(Item(IDC_SLOT_BACK), {3, 3});
        else
            KeyDownOn(plain, VK_RIGHT);
        c.event();
        // Undoes the case that gave the page another connection. That object is local to this
        // test, and the page must not keep pointing at it afterwards.
        m_page.SetActiveUSBCnnt(&m_cnnt);
        std::vector<tagCMDPARA> expected{c.mouse ? mouseRun : keyRun};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(CommandsSince(mark), expected);
        // The hold's end: the mouse let go; for a key, the mode switch first (a hold still going ends
        // there, and the key's release in this mode sends nothing).
        const size_t released = Mark();
        if (c.mouse)
            winport::user::MouseUp(Item(IDC_SLOT_BACK), {3, 3});
        setMode(0);
        ::SetFocus(plain);
        KeyUpOn(plain, VK_RIGHT);
        // A hold that had wrongly survived would show itself on this tick as an extra record.
        m_page.SendMessage(WM_TIMER, 1);
        EXPECT_EQ(CommandsSince(released), c.holdGoesOn ? std::vector<tagCMDPARA>{kStop}
                                                        : std::vector<tagCMDPARA>{})
            << "after the release";
        // The flag is static, so a leftover value would carry over into the next case and into
        // other tests.
        EXPECT_EQ(CPageSlotCtrl::s_bMouseFeed, 0);
        EXPECT_EQ(::GetCapture(), nullptr);
        // Lets go of whatever the event itself pressed: Back, Left or Esc. It comes after the
        // checks, so these releases cannot disturb the counts, and the next case starts with
        // nothing held.
        winport::user::MouseUp(Item(IDC_SLOT_BACK), {3, 3});
        KeyUpOn(plain, VK_LEFT);
        KeyUpOn(plain, VK_ESCAPE);
    }
}

TEST_F(SlotPage, LeftAndRightInsideTheEditsDoNotMove) {
    Open();
    // Continuous mode makes a leak easy to see, since a key that got through would send a run and
    // then a stop.
    winport::user::Click(&m_page, IDC_SLOT_CONTINUOUS);
    for (int id : {IDC_SLOT_SPEED, IDC_SLOT_DIST, IDC_SLOT_POS}) {
        ::SetFocus(Item(id));
        const size_t mark = Mark();
        KeyDownOn(Item(id), VK_LEFT);
        KeyUpOn(Item(id), VK_LEFT);
        KeyDownOn(Item(id), VK_RIGHT);
        KeyUpOn(Item(id), VK_RIGHT);
        EXPECT_TRUE(CommandsSince(mark).empty()) << id;
    }
}

TEST_F(SlotPage, EscSendsTwoStops) {
    Open();
    winport::user::Click(&m_page, IDC_SLOT_CONTINUOUS);
    ::SetWindowText(Item(IDC_SLOT_SPEED), "12.5");
    // Moves the typed text into the page's members, from which the 1250 (12.5 in hundredths) in
    // the second stop is taken.
    m_page.UpdateData(TRUE);
    ::SetFocus(Item(IDC_SLOT_SPEED));
    const size_t mark = Mark();
    // Unlike the arrow keys, Esc must work while an edit has the focus.
    KeyDownOn(Item(IDC_SLOT_SPEED), VK_ESCAPE);
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{kStop, MakeCmd(CMD_STOP, SUB_MOVE_CONTINUOUS, 0, 0, 1250)}));
}

TEST_F(SlotPage, SpeedInAnotherUnitIsKeptInMillimetresPerSecond) {
    CString file;
    GetSystemParaFileName(file);
    tagLENGTHUNIT unit{};
    unit.nUnit = 2;
    unit.dFactor = 25.4; // inch per second
    unit.nDecimals = 3;
    unit.dSpinStep = 0.1;
    std::strcpy(unit.szLabel, "in/s");
    // The unit must be in the file before the page opens, or the typed 2 would not be read as
    // inches per second.
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_SPEED_UNIT_BLOCK, &unit));
    Open();
    winport::user::Click(&m_page, IDC_SLOT_CONTINUOUS);
    ::SetFocus(Item(IDC_SLOT_SPEED));
    ::SetWindowText(Item(IDC_SLOT_SPEED), "2");
    KeyDownOn(Item(IDC_SLOT_SPEED), VK_RETURN);
    // 2 in/s times 25.4 is 50.8 mm/s. The profile also keeps the converted value, with two
    // decimals, not the number as typed.
    EXPECT_FLOAT_EQ(m_page.m_fSpeed, 50.8f);
    EXPECT_STREQ(AfxGetApp()->GetProfileString("MOVESPEED", "SLOT", ""), "50.80");
    // A null value deletes the entry, so the saved speed does not reach later tests.
    AfxGetApp()->WriteProfileString("MOVESPEED", "SLOT", nullptr);
}

TEST_F(SlotPage, TypedPositionAndThePoll) {
    Open();
    const int32_t machine[3] = {4000, 0, 0}, origin[3] = {0, 0, 0};
    m_sim->SetPosition(machine, origin);
    m_page.OnSetActive();
    // The tick polls the controller: 4000 thousandths show as 4.0.
    m_page.SendMessage(WM_TIMER, 1);
    EXPECT_FLOAT_EQ(m_page.m_fPos, 4.0f);
    ::SetFocus(Item(IDC_SLOT_POS));
    ::SetWindowText(Item(IDC_SLOT_POS), "10");
    size_t mark = Mark();
    winport::user::SetKeyState(VK_SHIFT, true);
    KeyDownOn(Item(IDC_SLOT_POS), VK_RETURN);
    winport::user::SetKeyState(VK_SHIFT, false);
    // With Shift the move is the difference from the polled position: 10000 - 4000 = 6000.
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 5, 0, 0, 6000, 0, 0)}));
    mark = Mark();
    winport::user::SetKeyState(VK_CONTROL, true);
    KeyDownOn(Item(IDC_SLOT_POS), VK_RETURN);
    winport::user::SetKeyState(VK_CONTROL, false);
    // With Ctrl the typed position goes out whole, 10 as 10000, whatever the current position.
    // Each modifier is released right after its Enter so that it cannot colour the next key.
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 4, 0, 0, 10000, 0, 0)}));
}

} // namespace
