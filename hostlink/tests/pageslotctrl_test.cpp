// The slot control page: tool records, feeds by key and mouse, Esc, and the typed position.
#include "hostlinktest.h"
#include "pageslotctrl.h"

namespace {

const tagCMDPARA kStop = MakeCmd(CMD_STOP);

class SlotPage : public HostlinkTest {
protected:
    void Open() {
        m_page.SetActiveUSBCnnt(&m_cnnt);
        Show(m_page);
    }
    HWND Item(int id) { return ::GetDlgItem(m_page.GetSafeHwnd(), id); }
    CPageSlotCtrl m_page;
};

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
    EXPECT_EQ(m_page.m_nMoveMode, 0);
    const HWND plain = Item(IDC_SLOT_HOME);
    ::SetFocus(plain);
    size_t mark = Mark();
    KeyDownOn(plain, VK_LEFT);
    KeyUpOn(plain, VK_LEFT);
    winport::user::Click(&m_page, IDC_SLOT_FORWARD);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 0, 0, 2000),
                                                            MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 0, 1, 2000)}));
    winport::user::Click(&m_page, IDC_SLOT_CONTINUOUS);
    ::SetWindowText(Item(IDC_SLOT_SPEED), "20");
    ::SetFocus(plain);
    mark = Mark();
    KeyDownOn(plain, VK_RIGHT);
    KeyDownOn(plain, VK_RIGHT);
    KeyUpOn(plain, VK_RIGHT);
    const tagCMDPARA run = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 1, 2000);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{run, run, kStop}));
    // The mouse: released outside the button, the feed stops.
    mark = Mark();
    winport::user::MouseDown(Item(IDC_SLOT_BACK), {3, 3});
    winport::user::MouseUp(m_sheet.GetSafeHwnd(), {1, 1});
    EXPECT_EQ(CommandsSince(mark),
              (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 0, 2000), kStop}));
}

TEST_F(SlotPage, LeftAndRightInsideTheEditsDoNotMove) {
    Open();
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
    m_page.UpdateData(TRUE);
    ::SetFocus(Item(IDC_SLOT_SPEED));
    const size_t mark = Mark();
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
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_SPEED_UNIT_BLOCK, &unit));
    Open();
    winport::user::Click(&m_page, IDC_SLOT_CONTINUOUS);
    ::SetFocus(Item(IDC_SLOT_SPEED));
    ::SetWindowText(Item(IDC_SLOT_SPEED), "2");
    KeyDownOn(Item(IDC_SLOT_SPEED), VK_RETURN);
    EXPECT_FLOAT_EQ(m_page.m_fSpeed, 50.8f);
    EXPECT_STREQ(AfxGetApp()->GetProfileString("MOVESPEED", "SLOT", ""), "50.80");
    AfxGetApp()->WriteProfileString("MOVESPEED", "SLOT", nullptr);
}

TEST_F(SlotPage, TypedPositionAndThePoll) {
    Open();
    const int32_t machine[3] = {4000, 0, 0}, origin[3] = {0, 0, 0};
    m_sim->SetPosition(machine, origin);
    m_page.OnSetActive();
    m_page.SendMessage(WM_TIMER, 1);
    EXPECT_FLOAT_EQ(m_page.m_fPos, 4.0f);
    ::SetFocus(Item(IDC_SLOT_POS));
    ::SetWindowText(Item(IDC_SLOT_POS), "10");
    size_t mark = Mark();
    winport::user::SetKeyState(VK_SHIFT, true);
    KeyDownOn(Item(IDC_SLOT_POS), VK_RETURN);
    winport::user::SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 5, 0, 0, 6000, 0, 0)}));
    mark = Mark();
    winport::user::SetKeyState(VK_CONTROL, true);
    KeyDownOn(Item(IDC_SLOT_POS), VK_RETURN);
    winport::user::SetKeyState(VK_CONTROL, false);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 4, 0, 0, 10000, 0, 0)}));
}

} // namespace
