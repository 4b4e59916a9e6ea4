// Typed values on the move pages against the simulated controller: each text through the page's exchange,
// checked against the exact records the controller receives (none where the text is refused), and the
// stop that ends every continuous move.
#include "hostdialogs.h"
#include "hostlinktest.h"
#include "pagemoveaxis.h"
#include "pageslotctrl.h"
#include "pagetest.h"
#include "typeddigits.h"

namespace {

const tagCMDPARA kStop = MakeCmd(CMD_STOP);
using Records = std::vector<tagCMDPARA>;

class TypedValues : public HostlinkTest {
protected:
    void SetUp() override {
        HostlinkTest::SetUp();
        winport::user::ClearMessageBoxes();
    }
    // The machine's maximum speed (the first profile's up speed, word 37 of the parameter block).
    void SetMaxSpeed(int mmPerSecond) {
        std::vector<BYTE> para(USB_PARA_BYTES, 0);
        for (int axis = 0; axis < 3; ++axis) {
            const int base = 12 + 6 * axis;
            PutWord(para, base, kPulsesPerRev);
            PutWord(para, base + 2, 400);
            PutWord(para, base + 3, 1);
        }
        PutWord(para, 37, mmPerSecond);
        m_sim->SetParaBlock(para);
        ASSERT_EQ(m_cnnt.InitDevPara(), 1);
    }
    static HWND ItemOf(CWnd& page, int id) { return ::GetDlgItem(page.GetSafeHwnd(), id); }
    // Jogs by key with the speed typed; the continuous move's speed word, or 0 when the speed is refused.
    int32_t JogAt(CWnd& page, int speedId, int plainId, const char* speed) {
        ::SetWindowText(ItemOf(page, speedId), speed);
        const HWND plain = ItemOf(page, plainId);
        ::SetFocus(plain);
        const size_t mark = Mark();
        KeyDownOn(plain, VK_RIGHT);
        KeyUpOn(plain, VK_RIGHT);
        const Records sent = CommandsSince(mark);
        return sent.size() == 2 && sent[0].bCmd == CMD_MOVE ? sent[0].lX : 0;
    }
    static size_t Boxes() { return winport::user::MessageBoxes().size(); }
    static std::string LastBox() {
        const auto boxes = winport::user::MessageBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
};

class AxisTyped : public TypedValues {
protected:
    void Open() {
        m_page.SetActiveUSBCnnt(&m_cnnt);
        Show(m_page);
        m_page.SetMachineType(0); // an engraver: X, Y and Z
    }
    HWND Item(int id) { return ItemOf(m_page, id); }
    void SetMode(int mode) { winport::user::Click(&m_page, mode ? IDC_MOVE_CONTINUOUS : IDC_MOVE_BY_DIST); }
    // Picks the entry of the distance list that holds these hundredths of a millimetre.
    void SelectEntry(DWORD_PTR hundredths) {
        for (int i = 0; i < m_page.m_cmbMoveDist.GetCount(); ++i)
            if (m_page.m_cmbMoveDist.GetItemData(i) == hundredths)
                winport::user::Select(&m_page, IDC_MOVE_DIST, i);
    }
    CPageMoveAxis m_page;
};

// A refused text leaves the distance as it was; otherwise the distance, or the count that does not fit.
TEST_F(AxisTyped, TypedDistanceIsTakenAsTypedAndSentOnlyWhenItFits) {
    WriteText("English/MoveCtrl.ini", "[POINT MOVE DIST]\r\nA=10\r\nB=100\r\nC=1000\r\nD=2000\r\n");
    Open();
    SetMode(0);
    struct Case {
        const char* text;
        bool taken;     // Enter takes it as the distance
        int32_t pulses; // X right sends this; 0: nothing is sent
    };
    const Case cases[] = {
        {"2", true, 2000},         // not the 20.00 mm entry that starts with it
        {"0", false, 0},           // not the 0.10 mm entry either
        {"20", true, 20000},       // the entry of that value
        {"2.5mm", true, 2500},     // the unit's label may follow
        {" 0.5 ", true, 500},
        {"1e6", true, 1000000000}, // a billion pulses still fit
        {"3000000", true, 0},      // 3e9 pulses: refused when sent
        {"5000000", true, 0},
        {"-5", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"1e30", false, 0},
        {"4,000", false, 0},
        {"abc", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SelectEntry(100); // 1.00 mm before each text
        ASSERT_FLOAT_EQ(m_page.m_fMoveDist, 1.0f);
        ::SetFocus(Item(IDC_MOVE_DIST));
        ::SetWindowText(Item(IDC_MOVE_DIST), c.text);
        KeyDownOn(Item(IDC_MOVE_DIST), VK_RETURN);
        if (!c.taken) {
            EXPECT_FLOAT_EQ(m_page.m_fMoveDist, 1.0f);
            continue;
        }
        const size_t boxes = Boxes();
        const size_t mark = Mark();
        winport::user::Click(&m_page, IDC_MOVE_XRIGHT);
        if (c.pulses) {
            EXPECT_EQ(CommandsSince(mark), (Records{MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 0, 1, c.pulses)}));
            EXPECT_EQ(Boxes(), boxes);
        } else {
            EXPECT_TRUE(CommandsSince(mark).empty());
            EXPECT_EQ(Boxes(), boxes + 1);
        }
    }
    // The value of an entry selects it instead of adding one.
    const int count = m_page.m_cmbMoveDist.GetCount();
    ::SetWindowText(Item(IDC_MOVE_DIST), "10");
    KeyDownOn(Item(IDC_MOVE_DIST), VK_RETURN);
    EXPECT_EQ(m_page.m_cmbMoveDist.GetCount(), count);
    EXPECT_EQ(m_page.m_cmbMoveDist.GetItemData(m_page.m_cmbMoveDist.GetCurSel()), 1000u);
}

TEST_F(AxisTyped, TypedCoordinatesMoveOnlyAsTyped) {
    Open();
    struct Case {
        const char* x;
        int32_t pulses; // X of the go-to record; INT32_MIN: nothing is sent
        const char* message;
    };
    const Case cases[] = {
        {"12", 12000, nullptr},
        {"-2147483", -2147483000, nullptr},
        {"nan", INT32_MIN, "Please enter a number."},
        {"inf", INT32_MIN, "Please enter a number."},
        {"-inf", INT32_MIN, "Please enter a number."},
        {"1e40", INT32_MIN, "Please enter a number."},
        {"4,000", INT32_MIN, "Please enter a number."},
        {"words", INT32_MIN, "Please enter a number."},
        {"3000000", INT32_MIN, "pulse count"},
        {"-2147484", INT32_MIN, "pulse count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ::SetWindowText(Item(IDC_POS_X), c.x);
        ::SetWindowText(Item(IDC_POS_Y), "20");
        ::SetWindowText(Item(IDC_POS_Z), "0");
        ::SetFocus(Item(IDC_POS_X));
        winport::user::ClearMessageBoxes();
        const size_t mark = Mark();
        winport::user::SetKeyState(VK_CONTROL, true);
        KeyDownOn(Item(IDC_POS_X), VK_RETURN);
        winport::user::SetKeyState(VK_CONTROL, false);
        if (c.pulses == INT32_MIN) {
            EXPECT_TRUE(CommandsSince(mark).empty());
            EXPECT_NE(LastBox().find(c.message), std::string::npos) << LastBox();
        } else {
            EXPECT_EQ(CommandsSince(mark), (Records{MakeCmd(CMD_MOVE, 4, 0, 0, c.pulses, 20000, 0)}));
            EXPECT_EQ(Boxes(), 0u);
        }
    }
}

TEST_F(AxisTyped, OriginShiftBeyondACommandIsRefused) {
    Open();
    for (const char* first : {"4000000", "1.5"}) {
        winport::user::OnNextModal<CDlgCoordinate>([first](CDlgCoordinate& dlg) {
            ::SetWindowText(::GetDlgItem(dlg.GetSafeHwnd(), IDC_COR_FIRST), first);
            ::SetWindowText(::GetDlgItem(dlg.GetSafeHwnd(), IDC_COR_SECOND), "2");
            ::SetWindowText(::GetDlgItem(dlg.GetSafeHwnd(), IDC_COR_THIRD), "0");
            winport::user::Click(&dlg, IDOK);
        });
        const size_t mark = Mark();
        winport::user::Click(&m_page, IDC_ORG_SHIFT);
        if (std::string(first) == "1.5")
            EXPECT_EQ(CommandsSince(mark), (Records{MakeCmd(CMD_MOVE, SUB_MOVE_SHIFT_ORG, 0, 0, 1500, 2000, 0)}));
        else
            EXPECT_TRUE(CommandsSince(mark).empty());
    }
    // A word is refused by the dialog itself, which stays open until cancelled.
    winport::user::OnNextModal<CDlgCoordinate>([](CDlgCoordinate& dlg) {
        ::SetWindowText(::GetDlgItem(dlg.GetSafeHwnd(), IDC_COR_FIRST), "nan");
        winport::user::Click(&dlg, IDOK);
        EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));
        winport::user::Click(&dlg, IDCANCEL);
    });
    const size_t mark = Mark();
    winport::user::Click(&m_page, IDC_ORG_SHIFT);
    EXPECT_TRUE(CommandsSince(mark).empty());
}

TEST_F(AxisTyped, JogSpeedOutsideTheMachinesRangeIsNeitherSentNorStored) {
    SetMaxSpeed(200);
    Open();
    m_page.SetMachineType(1);
    SetMode(1);
    struct Case {
        const char* text;
        int32_t value; // the continuous move's value; 0: refused
    };
    const Case cases[] = {
        {"12.5", 1250}, {"200", 20000}, {"0.01", 1}, {"200.01", 0}, {"0", 0},    {"-50", 0},  {"0.001", 0},
        {"nan", 0},     {"inf", 0},     {"1e30", 0}, {"4,000", 0},  {"fast", 0}, {"1e40", 0},
    };
    AfxGetApp()->WriteProfileString("MOVESPEED", "LASER", "33.00");
    const HWND plain = Item(IDC_MOVE_HOME);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ::SetWindowText(Item(IDC_MOVE_SPEED), c.text);
        ::SetFocus(plain);
        winport::user::ClearMessageBoxes();
        const size_t mark = Mark();
        KeyDownOn(plain, VK_RIGHT);
        KeyUpOn(plain, VK_RIGHT);
        if (c.value) {
            EXPECT_EQ(CommandsSince(mark),
                      (Records{MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 1, c.value), kStop}));
        } else {
            // The key's release still sends the stop of continuous mode; no move went before it.
            EXPECT_EQ(CommandsSince(mark), (Records{kStop}));
            EXPECT_FALSE(winport::user::MessageBoxes().empty());
        }
        // Enter in the speed box stores only a speed that is allowed.
        AfxGetApp()->WriteProfileString("MOVESPEED", "LASER", "33.00");
        ::SetFocus(Item(IDC_MOVE_SPEED));
        KeyDownOn(Item(IDC_MOVE_SPEED), VK_RETURN);
        const CString stored = AfxGetApp()->GetProfileString("MOVESPEED", "LASER", "");
        if (c.value) {
            CString expected;
            expected.Format("%.2f", c.value / 100.0);
            EXPECT_STREQ(stored, expected);
        } else {
            EXPECT_STREQ(stored, "33.00");
        }
    }
    // A speed stored by an earlier version without a check reads as the default.
    for (const char* stored : {"nan", "-30.00", "inf", "x", "0x20", "0X1p4", " 0x20 "}) {
        AfxGetApp()->WriteProfileString("MOVESPEED", "LASER", stored);
        m_page.SetMachineType(1);
        EXPECT_FLOAT_EQ(m_page.m_fSpeed, 100.0f) << stored;
    }
    AfxGetApp()->WriteProfileString("MOVESPEED", "LASER", nullptr);
}

// A jog speed is sent and kept as the hundredths of its typed digits, rounded half away from zero (1.005
// is 101, though the float 1.005f is 1.00499999): the profile keeps the text of the word sent, and the
// speed read back from it sends the same word.
TEST_F(AxisTyped, AKeptSpeedIsTheHundredthsTheJogSends) {
    SetMaxSpeed(30000);
    Open();
    m_page.SetMachineType(1);
    SetMode(1);
    std::vector<typeddigits::Typed> table = typeddigits::Table(3, 8);
    for (const typeddigits::Typed& t : typeddigits::Table(4, 8))
        table.push_back(t);
    for (const typeddigits::Typed& t : table) {
        const int64_t hundredths = typeddigits::Rounded(t, 1, 1, 2);
        if (!typeddigits::FloatHolds(t) || hundredths < 1 || hundredths > 3000000)
            continue;
        SCOPED_TRACE(t.text);
        EXPECT_EQ(JogAt(m_page, IDC_MOVE_SPEED, IDC_MOVE_HOME, t.text.c_str()), hundredths);
        ::SetFocus(Item(IDC_MOVE_SPEED));
        KeyDownOn(Item(IDC_MOVE_SPEED), VK_RETURN);
        const std::string kept = typeddigits::FixedText(hundredths, 2);
        EXPECT_EQ(std::string(AfxGetApp()->GetProfileString("MOVESPEED", "LASER", "").GetString()), kept);
        m_page.SetMachineType(1); // read back from the profile
        CString shown;
        ::GetWindowText(Item(IDC_MOVE_SPEED), shown.GetBuffer(64), 64);
        shown.ReleaseBuffer();
        EXPECT_EQ(JogAt(m_page, IDC_MOVE_SPEED, IDC_MOVE_HOME, shown), hundredths) << shown.GetString();
    }
    AfxGetApp()->WriteProfileString("MOVESPEED", "LASER", nullptr);
}

TEST_F(AxisTyped, RefusedSpeedStartsNoMouseJogAndALostReleaseStillStops) {
    Open();
    SetMode(1);
    const HWND button = Item(IDC_MOVE_XRIGHT);
    // The refused speed: no move, no capture, so the release (while the message is up) has nothing to end.
    ::SetWindowText(Item(IDC_MOVE_SPEED), "-50");
    size_t mark = Mark();
    winport::user::MouseDown(button, {4, 4});
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Boxes(), 1u);
    winport::user::MouseUp(button, {4, 4});
    EXPECT_TRUE(CommandsSince(mark).empty());

    // A jog whose release never reaches the page: another window becomes active, the next tick stops.
    ::SetWindowText(Item(IDC_MOVE_SPEED), "25");
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    mark = Mark();
    winport::user::MouseDown(button, {4, 4});
    ::SetActiveWindow(other.GetSafeHwnd());
    m_page.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(CommandsSince(mark), (Records{MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, 1, 2500), kStop}));
    EXPECT_EQ(CPageMoveAxis::s_bMouseJog, 0);
    ::SetActiveWindow(m_sheet.GetSafeHwnd());
    other.DestroyWindow();
}

class SlotTyped : public TypedValues {
protected:
    void Open() {
        m_page.SetActiveUSBCnnt(&m_cnnt);
        Show(m_page);
    }
    HWND Item(int id) { return ItemOf(m_page, id); }
    CPageSlotCtrl m_page;
};

TEST_F(SlotTyped, FeedPositionAndSpeedAsTyped) {
    WriteText("English/MoveCtrl.ini", "[POINT MOVE DIST]\r\nA=50\r\nB=200\r\nC=1000\r\n");
    Open();
    // The feed distance: 4 000 000 mm would arrive as -294967296 pulses.
    ::SetFocus(Item(IDC_SLOT_DIST));
    ::SetWindowText(Item(IDC_SLOT_DIST), "4000000");
    KeyDownOn(Item(IDC_SLOT_DIST), VK_RETURN);
    size_t mark = Mark();
    winport::user::Click(&m_page, IDC_SLOT_FORWARD);
    EXPECT_TRUE(CommandsSince(mark).empty());
    EXPECT_EQ(Boxes(), 1u);

    // The position by Ctrl+Enter.
    const struct {
        const char* text;
        int32_t pulses; // INT32_MIN: nothing is sent
    } positions[] = {{"7.5", 7500}, {"4000000", INT32_MIN}, {"nan", INT32_MIN}, {"inf", INT32_MIN},
                     {"1e6", 1000000000}, {"7,5", INT32_MIN}};
    for (const auto& c : positions) {
        SCOPED_TRACE(c.text);
        ::SetWindowText(Item(IDC_SLOT_POS), c.text);
        ::SetFocus(Item(IDC_SLOT_POS));
        mark = Mark();
        winport::user::SetKeyState(VK_CONTROL, true);
        KeyDownOn(Item(IDC_SLOT_POS), VK_RETURN);
        winport::user::SetKeyState(VK_CONTROL, false);
        if (c.pulses == INT32_MIN)
            EXPECT_TRUE(CommandsSince(mark).empty());
        else
            EXPECT_EQ(CommandsSince(mark), (Records{MakeCmd(CMD_MOVE, 4, 0, 0, c.pulses, 0, 0)}));
    }
    ::SetWindowText(Item(IDC_SLOT_POS), "0");

    // A refused speed starts no feed, by key or by mouse.
    winport::user::Click(&m_page, IDC_SLOT_CONTINUOUS);
    const HWND plain = Item(IDC_SLOT_HOME);
    for (const char* speed : {"0", "-50", "nan", "1e30"}) {
        SCOPED_TRACE(speed);
        ::SetWindowText(Item(IDC_SLOT_SPEED), speed);
        ::SetFocus(plain);
        mark = Mark();
        KeyDownOn(plain, VK_RIGHT);
        KeyUpOn(plain, VK_RIGHT);
        EXPECT_EQ(CommandsSince(mark), (Records{kStop}));
        mark = Mark();
        winport::user::MouseDown(Item(IDC_SLOT_BACK), {3, 3});
        EXPECT_EQ(::GetCapture(), nullptr);
        winport::user::MouseUp(Item(IDC_SLOT_BACK), {3, 3});
        EXPECT_TRUE(CommandsSince(mark).empty());
    }
}

// The user's length and speed units: inches and inches per second.
void StoreInches() {
    CString file;
    GetSystemParaFileName(file);
    for (int block : {SYSPARA_LENGTH_UNIT_BLOCK, SYSPARA_SPEED_UNIT_BLOCK}) {
        tagLENGTHUNIT unit = MillimetreUnit(block);
        unit.dFactor = 25.4;
        strcpy(unit.szLabel, block == SYSPARA_SPEED_UNIT_BLOCK ? "in/s" : "in");
        ASSERT_TRUE(WriteSystemPara(file, block, &unit));
    }
}

// The jog speed's refusal names its range in the unit the speed edit reads, each limit a speed the page
// takes typed back: mm/s on the axis page, whose edit holds a plain number of mm/s (and says so), the
// user's unit on the slot page.
TEST_F(TypedValues, JogSpeedLimitsAreNamedInTheEditsUnitAndTakenTypedBack) {
    StoreInches();
    SetMaxSpeed(200);
    CPageMoveAxis axis;
    axis.SetActiveUSBCnnt(&m_cnnt);
    Show(axis);
    axis.SetMachineType(1);
    winport::user::Click(&axis, IDC_MOVE_CONTINUOUS);
    CString label;
    axis.m_editSpeed.m_label.GetWindowText(label);
    EXPECT_STREQ(label, "mm/s");
    EXPECT_EQ(JogAt(axis, IDC_MOVE_SPEED, IDC_MOVE_HOME, "2"), 200); // 2 mm/s, not 2 in/s

    CPageSlotCtrl slot;
    slot.SetActiveUSBCnnt(&m_cnnt);
    Show(slot);
    winport::user::Click(&slot, IDC_SLOT_CONTINUOUS);
    slot.m_editSpeed.m_label.GetWindowText(label);
    EXPECT_STREQ(label, "in/s");

    const struct {
        CWnd* page;
        int speedId, plainId;
        const char* refusal;
        double factor;
    } pages[] = {
        {&axis, IDC_MOVE_SPEED, IDC_MOVE_HOME, "Please enter a speed between 0.01 mm/s and 200.00 mm/s.", 1},
        {&slot, IDC_SLOT_SPEED, IDC_SLOT_HOME, "Please enter a speed between 0.01 in/s and 7.87 in/s.", 25.4},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.refusal);
        winport::user::ClearMessageBoxes();
        EXPECT_EQ(JogAt(*p.page, p.speedId, p.plainId, "300"), 0);
        ASSERT_EQ(Boxes(), 1u);
        EXPECT_EQ(LastBox(), p.refusal);
        char low[32] = "", high[32] = "";
        ASSERT_EQ(sscanf(p.refusal, "Please enter a speed between %31s %*s and %31s", low, high), 2);
        for (const char* limit : {low, high}) {
            winport::user::ClearMessageBoxes();
            const float mmPerSecond = (float)((float)atof(limit) * p.factor);
            EXPECT_EQ(JogAt(*p.page, p.speedId, p.plainId, limit), (int32_t)std::round(mmPerSecond * 100.0))
                << limit;
            EXPECT_EQ(Boxes(), 0u) << limit;
        }
    }
}

class TestTyped : public TypedValues {
protected:
    CPageTest m_page;
};

TEST_F(TestTyped, RevolutionsOutsideOneToACommandsPulsesAreRefused) {
    m_page.SetActiveUSBCnnt(&m_cnnt);
    Show(m_page);
    winport::user::Select(&m_page, IDC_TEST_AXIS, 0);
    // 4000 pulses per revolution: 536870 revolutions are the most one command carries.
    const struct {
        const char* text;
        int32_t pulses; // 0: refused
    } cases[] = {{"2", 8000},  {"536870", 2147480000}, {"536871", 0}, {"0", 0},
                 {"-2", 0},    {"abc", 0},             {"99999999999", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ::SetWindowText(ItemOf(m_page, IDC_TEST_TURNS), c.text);
        winport::user::ClearMessageBoxes();
        const size_t mark = Mark();
        winport::user::Click(&m_page, IDC_TEST_START);
        if (c.pulses) {
            EXPECT_EQ(CommandsSince(mark), (Records{MakeCmd(CMD_MOVE, SUB_MOVE_TEST, 0, 0, c.pulses)}));
        } else {
            EXPECT_TRUE(CommandsSince(mark).empty());
            EXPECT_EQ(Boxes(), 1u);
        }
    }
    ::SetWindowText(ItemOf(m_page, IDC_TEST_TURNS), "0");
    winport::user::ClearMessageBoxes();
    const size_t mark = Mark();
    winport::user::Click(&m_page, IDC_TEST_START);
    EXPECT_TRUE(CommandsSince(mark).empty());
    EXPECT_NE(LastBox().find("between 1 and 536870"), std::string::npos) << LastBox();
}

} // namespace
