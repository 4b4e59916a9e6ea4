// The device parameter page: its list texts, stepping and typing values, and the query rounds of its
// worker thread against the simulated controller.
#include "hostlinktest.h"
#include "pageparaset.h"
#include "typeddigits.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

class ParaPage : public HostlinkTest {
protected:
    void SetUp() override {
        HostlinkTest::SetUp();
        ResetDevParaTables();
    }
    void TearDown() override {
        m_page.WaitQueryEnd(TRUE);
        HostlinkTest::TearDown();
        ResetDevParaTables();
    }
    // Shows the page for a machine type; its timers are left to the test.
    void Open(int type) {
        m_page.SetActiveUSBCnnt(&m_cnnt);
        Show(m_page);
        m_page.KillTimer(1);
        m_page.KillTimer(2);
        m_page.SetMachineType(type);
    }
    // The round of the page start has ended and the refresh has taken its answers.
    void Settle() {
        m_page.CheckDevParas();
        ASSERT_TRUE(WaitRoundEnd());
        m_page.SendMessage(WM_TIMER, 2);
        ASSERT_TRUE(WaitRoundEnd());
    }
    bool WaitRoundEnd() {
        for (int i = 0; i < 500 && m_page.IsQueryRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !m_page.IsQueryRunning();
    }
    int QueriesOf(int id, size_t mark = 0) const {
        int n = 0;
        for (const tagCMDPARA& c : CommandsSince(mark))
            n += c.bCmd == CMD_QUERY_PARA && c.bSubCmd == id;
        return n;
    }
    void AnswerAll(const tagDEVPARASET* table, int count) {
        for (int i = 0; i < count; ++i)
            m_sim->SetParameter(table[i].nID, table[i].nValue + 1);
    }
    CString Row(int row) {
        CString text;
        m_page.m_listPara.GetText(row, text);
        return text;
    }

    CPageparaSet m_page;
};

TEST_F(ParaPage, FrequencyAndValueTexts) {
    CPageparaSet page;
    tagDEVPARASET entry{PARA_ID_FREQUENCY, PARA_KIND_INT, 1.0f, 0, IDS_PARA_FREQUENCY, 0, 1};
    CString name;
    name.LoadString(IDS_PARA_FREQUENCY);
    const struct {
        int32_t value;
        const char* shown;
    } cases[] = {{100, "20.00kHz"}, {2000, "1000Hz"}, {4000, "500Hz"},
                 {1999, "1.00kHz"}, {0, "0"},         {-4, "-4"}};
    for (const auto& c : cases) {
        entry.nValue = c.value;
        EXPECT_STREQ(page.GetParaStr(&entry, 0), name + " \t" + c.shown) << c.value;
    }
    entry.bValid = 0;
    EXPECT_STREQ(page.GetParaStr(&entry, 0), name + " \t");
    tagDEVPARASET scaled{7, PARA_KIND_SCALED, 0.5f, 5, IDS_PARA_SPEED, 0, 1};
    EXPECT_TRUE(page.GetParaStr(&scaled, 0).Right(5) == "\t2.50");
    tagDEVPARASET choice{11, PARA_KIND_CHOICE, 1.0f, 1, IDS_PARA_MODE, IDS_PARA_CHOICE_OFF, 1};
    CString on;
    on.LoadString(IDS_PARA_CHOICE_OFF + 1);
    EXPECT_TRUE(page.GetParaStr(&choice, 0).Right(on.GetLength()) == on);
}

TEST_F(ParaPage, RoundEndsOnceEveryParameterAnswered) {
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    const size_t mark = Mark();
    Open(1);
    m_page.CheckDevParas();
    ASSERT_TRUE(WaitRoundEnd());
    for (int i = 0; i < DEVPARA_OTHER_COUNT; ++i)
        EXPECT_EQ(QueriesOf(g_DevParaOther[i].nID, mark), 1) << g_DevParaOther[i].nID;
    // The refresh takes the answers into the list.
    m_page.SendMessage(WM_TIMER, 2);
    ASSERT_TRUE(WaitRoundEnd());
    EXPECT_EQ(g_DevParaOther[0].nValue, 101);
    EXPECT_EQ(g_DevParaOther[0].bValid, 1);
    EXPECT_TRUE(Row(0).Right(4) == "\t101");
}

TEST_F(ParaPage, TwoQuickRequestsStartOneRoundThatEndsWhenTheDeviceTurnsBusy) {
    AnswerAll(g_DevParaEngraver, DEVPARA_ENGRAVER_COUNT);
    m_sim->SilenceParameter(1);
    const size_t mark = Mark();
    Open(0);
    m_page.CheckDevParas();
    m_page.CheckDevParas();
    EXPECT_TRUE(m_page.IsQueryRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(m_page.IsQueryRunning()); // parameter 1 never answers
    m_cnnt.m_bBusy = 1;
    ASSERT_TRUE(WaitRoundEnd());
    m_cnnt.m_bBusy = 0;
    EXPECT_EQ(QueriesOf(2, mark), 1);
    EXPECT_EQ(QueriesOf(14, mark), 1);
}

TEST_F(ParaPage, ChangingAValueWritesItAndStartsARound) {
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    Open(1);
    Settle();
    winport::user::Select(&m_page, IDC_PARA_LIST, 1); // acceleration, 41 on the device
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_VALUE)));
    size_t mark = Mark();
    winport::user::Click(&m_page, IDC_PARA_PLUS);
    auto sent = CommandsSince(mark);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], MakeCmd(CMD_WRITE_PARA, 4, 0, 0, 42));
    ASSERT_TRUE(WaitRoundEnd());
    EXPECT_GE(QueriesOf(1, mark), 1);
    EXPECT_STREQ(Row(1).Right(3), "\t42") << (const char*)Row(0) << "/" << g_DevParaOther[1].nValue;
    EXPECT_FLOAT_EQ(m_page.m_fEditValue, 42.0f);

    // Typed: Enter in the value edit stores the number, truncated.
    const HWND edit = ::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_VALUE);
    ::SetFocus(edit);
    ::SetWindowText(edit, "57.9");
    mark = Mark();
    KeyDownOn(edit, VK_RETURN);
    ASSERT_TRUE(WaitRoundEnd());
    sent = CommandsSince(mark);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], MakeCmd(CMD_WRITE_PARA, 4, 0, 0, 57));
    // The spin steps by its delta the other way round.
    NMUPDOWN nm{{::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_SPIN), IDC_PARA_SPIN, UDN_DELTAPOS}, 0, 3};
    m_page.SendMessage(WM_NOTIFY, IDC_PARA_SPIN, (LPARAM)&nm);
    ASSERT_TRUE(WaitRoundEnd());
    EXPECT_EQ(g_DevParaOther[1].nValue, 54);
}

// A scaled parameter stores the typed decimal over its factor, truncated: every value of 0.0 to 100.0 at a
// factor of 0.1 (0.3 went out as 2), and Enter on the value as shown changes nothing, ten times over.
// A scaled value shows the raw value times the factor's decimal to two places, rounded half away from
// zero: 3 at 0.005 is 0.02, where 3 x 0.005f in binary is 0.01499999.
TEST_F(ParaPage, AScaledValueShowsTheExactProductRoundedHalfAway) {
    CPageparaSet page;
    tagDEVPARASET entry{7, PARA_KIND_SCALED, 0.0f, 0, IDS_PARA_SPEED, 0, 1};
    for (const typeddigits::Typed& factor :
         {typeddigits::Make(5, 3), typeddigits::Make(1, 1), typeddigits::Make(1, 2), typeddigits::Make(3, 1),
          typeddigits::Make(25, 2), typeddigits::Make(125, 3), typeddigits::Make(15, 1)}) {
        entry.fFactor = std::strtof(factor.text.c_str(), nullptr);
        for (const typeddigits::Typed& raw : typeddigits::Table(0, 16)) {
            for (int64_t value : {raw.digits, -raw.digits}) {
                entry.nValue = (int32_t)value;
                const int64_t hundredths = typeddigits::Rounded(factor, value, 1, 2);
                const CString text = page.GetParaStr(&entry, 0);
                const int tab = text.Find('\t');
                EXPECT_EQ(std::string(text.Mid(tab + 1).GetString()), typeddigits::FixedText(hundredths, 2))
                    << value << " x " << factor.text;
            }
        }
    }
}

TEST_F(ParaPage, AScaledValueStoresTheTypedDecimalOverItsFactor) {
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    g_DevParaOther[1].nKind = PARA_KIND_SCALED;
    g_DevParaOther[1].fFactor = 0.1f;
    Open(1);
    Settle();
    winport::user::Select(&m_page, IDC_PARA_LIST, 1);
    const HWND edit = ::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_VALUE);
    for (int n = 0; n <= 1000; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d", n / 10, n % 10);
        ::SetFocus(edit);
        ::SetWindowText(edit, text);
        KeyDownOn(edit, VK_RETURN);
        ASSERT_EQ(g_DevParaOther[1].nValue, n) << text;
        if (n % 101 != 3)
            continue;
        for (int round = 0; round < 10; ++round) {
            ::SetFocus(edit);
            KeyDownOn(edit, VK_RETURN);
        }
        ASSERT_EQ(g_DevParaOther[1].nValue, n) << text;
    }
    ASSERT_TRUE(WaitRoundEnd());
}

// Regression: "3000000000" or "1e12" was converted past the integer's range and sent as -2147483648.
TEST_F(ParaPage, ATypedValueOutsideTheIntegerRangeIsRefusedWithAMessage) {
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    Open(1);
    Settle();
    winport::user::Select(&m_page, IDC_PARA_LIST, 1);
    const int before = g_DevParaOther[1].nValue;
    const HWND edit = ::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_VALUE);
    for (const char* typed : {"3000000000", "1e12", "-2147483649", "inf", "nan"}) {
        winport::user::ClearMessageBoxes();
        ::SetFocus(edit);
        ::SetWindowText(edit, typed);
        const size_t mark = Mark();
        KeyDownOn(edit, VK_RETURN);
        ASSERT_TRUE(WaitRoundEnd());
        EXPECT_TRUE(CommandsSince(mark).empty()) << typed;
        EXPECT_EQ(g_DevParaOther[1].nValue, before) << typed;
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u) << typed;
        EXPECT_EQ(winport::user::MessageBoxes()[0].text, "The value is outside the parameter's range");
    }
    // The ends of the range are values like any other.
    for (const char* typed : {"2147483647.9", "-2147483648"}) {
        winport::user::ClearMessageBoxes();
        ::SetFocus(edit);
        ::SetWindowText(edit, typed);
        const size_t mark = Mark();
        KeyDownOn(edit, VK_RETURN);
        ASSERT_TRUE(WaitRoundEnd());
        const auto sent = CommandsSince(mark);
        ASSERT_FALSE(sent.empty()) << typed;
        const int32_t value = sent[0].lX;
        EXPECT_EQ(value, typed[0] == '-' ? INT32_MIN : INT32_MAX) << typed;
        EXPECT_TRUE(winport::user::MessageBoxes().empty()) << typed;
    }
}

// Regression: "+" on 2147483647 (taken and sent) overflowed the page's integer, and a build without the
// check sent -2147483648; "-" at -2147483648 and the spin likewise. A step past either end of the 32-bit
// word is refused with the typed value's message, the value stays at the end and nothing goes to the
// controller; the step that reaches the end is sent, and steps back from it are values like any other.
TEST_F(ParaPage, AStepPastTheWordsEndIsRefusedAndNothingWrappedIsSent) {
    enum Kind { Plus, Minus, Spin };
    const struct {
        int32_t start;
        Kind kind;
        int delta; // the spin's: the page steps by -delta
        std::vector<int32_t> written;
        int32_t end;
        bool told;
    } cases[] = {
        {INT32_MAX, Plus, 0, {}, INT32_MAX, true},
        {INT32_MAX - 1, Plus, 0, {INT32_MAX}, INT32_MAX, false},
        {INT32_MAX, Minus, 0, {INT32_MAX - 1}, INT32_MAX - 1, false},
        {INT32_MIN, Minus, 0, {}, INT32_MIN, true},
        {INT32_MIN + 1, Minus, 0, {INT32_MIN}, INT32_MIN, false},
        {INT32_MIN, Plus, 0, {INT32_MIN + 1}, INT32_MIN + 1, false},
        {INT32_MAX, Spin, -1, {}, INT32_MAX, true},
        {INT32_MAX - 1, Spin, -1, {INT32_MAX}, INT32_MAX, false},
        {INT32_MAX, Spin, 1, {INT32_MAX - 1}, INT32_MAX - 1, false},
        {INT32_MIN, Spin, 1, {}, INT32_MIN, true},
        {INT32_MIN, Spin, -1, {INT32_MIN + 1}, INT32_MIN + 1, false},
        {0, Spin, INT_MIN, {}, 0, true},
        {-1, Spin, INT_MIN, {INT32_MAX}, INT32_MAX, false},
        {INT32_MIN, Spin, INT_MAX, {}, INT32_MIN, true},
        {INT32_MAX, Spin, INT_MAX, {0}, 0, false},
    };
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    Open(1);
    const HWND spin = ::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_SPIN);
    for (const int row : {1, 6}) { // an acceleration, and the frequency (shown in Hz or kHz)
        const int id = g_DevParaOther[row].nID;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "row " << row << " from " << c.start << " kind " << c.kind
                                            << " delta " << c.delta);
            m_sim->SetParameter(id, c.start);
            Settle();
            winport::user::Select(&m_page, IDC_PARA_LIST, row);
            ASSERT_EQ(g_DevParaOther[row].nValue, c.start);
            winport::user::ClearMessageBoxes();
            const size_t mark = Mark();
            if (c.kind == Spin) {
                NMUPDOWN nm{{spin, IDC_PARA_SPIN, UDN_DELTAPOS}, 0, c.delta};
                m_page.SendMessage(WM_NOTIFY, IDC_PARA_SPIN, (LPARAM)&nm);
            } else {
                winport::user::Click(&m_page, c.kind == Plus ? IDC_PARA_PLUS : IDC_PARA_MINUS);
            }
            ASSERT_TRUE(WaitRoundEnd());
            std::vector<int32_t> written;
            for (const tagCMDPARA& sent : CommandsSince(mark))
                if (sent.bCmd == CMD_WRITE_PARA)
                    written.push_back(sent.lX);
            EXPECT_EQ(written, c.written);
            EXPECT_EQ(g_DevParaOther[row].nValue, c.end);
            EXPECT_EQ(winport::user::MessageBoxes().size(), c.told ? 1u : 0u);
            if (c.told && !winport::user::MessageBoxes().empty()) {
                EXPECT_EQ(winport::user::MessageBoxes()[0].text,
                          "The value is outside the parameter's range");
            }
        }
    }
}

// A held "+" steps up to the end, is refused there once, told once, and the hold ends.
TEST_F(ParaPage, AHeldStepEndsAtTheWordsEndToldOnce) {
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    m_sim->SetParameter(g_DevParaOther[1].nID, INT32_MAX - 3);
    Open(1);
    Settle();
    winport::user::Select(&m_page, IDC_PARA_LIST, 1);
    winport::user::ClearMessageBoxes();
    const size_t mark = Mark();
    const HWND plus = ::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_PLUS);
    winport::user::MouseDown(plus, {3, 3});
    for (int tick = 0; tick < 5; ++tick)
        m_page.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(m_page.m_bPlusHeld, 0);
    winport::user::MouseUp(plus, {3, 3});
    ASSERT_TRUE(WaitRoundEnd());
    std::vector<int32_t> written;
    for (const tagCMDPARA& sent : CommandsSince(mark))
        if (sent.bCmd == CMD_WRITE_PARA)
            written.push_back(sent.lX);
    EXPECT_EQ(written, (std::vector<int32_t>{INT32_MAX - 2, INT32_MAX - 1, INT32_MAX}));
    EXPECT_EQ(g_DevParaOther[1].nValue, INT32_MAX);
    EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
}

TEST_F(ParaPage, ChoiceParameterTogglesWithItsEditDisabled) {
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    m_sim->SetParameter(11, 0);
    Open(1);
    Settle();
    winport::user::Select(&m_page, IDC_PARA_LIST, 5);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_VALUE)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_SPIN)));
    const size_t mark = Mark();
    winport::user::Click(&m_page, IDC_PARA_PLUS);
    ASSERT_TRUE(WaitRoundEnd());
    winport::user::Click(&m_page, IDC_PARA_PLUS);
    ASSERT_TRUE(WaitRoundEnd());
    winport::user::Click(&m_page, IDC_PARA_MINUS);
    ASSERT_TRUE(WaitRoundEnd());
    std::vector<int32_t> written;
    for (const tagCMDPARA& c : CommandsSince(mark))
        if (c.bCmd == CMD_WRITE_PARA)
            written.push_back(c.lX);
    EXPECT_EQ(written, (std::vector<int32_t>{1, 0, 1}));
}

TEST_F(ParaPage, HeldButtonStepsOnEveryTickAndOnceMoreOnTheClick) {
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    Open(1);
    Settle();
    const HWND plus = ::GetDlgItem(m_page.GetSafeHwnd(), IDC_PARA_PLUS);
    winport::user::MouseDown(plus, {3, 3});
    EXPECT_EQ(m_page.m_bPlusHeld, 1);
    m_page.SendMessage(WM_TIMER, 1);
    m_page.SendMessage(WM_TIMER, 1);
    winport::user::MouseUp(plus, {3, 3});
    EXPECT_EQ(m_page.m_bPlusHeld, 0);
    m_page.SendMessage(WM_TIMER, 1);
    ASSERT_TRUE(WaitRoundEnd());
    EXPECT_EQ(g_DevParaOther[0].nValue, 101 + 4); // the press, two ticks, the click

    // A hold whose button lost the mouse (the release never came) steps no more.
    winport::user::MouseDown(plus, {3, 3});
    ::ReleaseCapture();
    m_page.SendMessage(WM_TIMER, 1);
    m_page.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(m_page.m_bPlusHeld, 0);
    ASSERT_TRUE(WaitRoundEnd());
    EXPECT_EQ(g_DevParaOther[0].nValue, 101 + 5);
}

} // namespace

namespace {

TEST_F(ParaPage, PaintsTheSelectedParameterLarge) {
    AnswerAll(g_DevParaOther, DEVPARA_OTHER_COUNT);
    Open(1);
    Settle();
    winport::user::Select(&m_page, IDC_PARA_LIST, 0);
    m_page.UpdateWindow();
    const CRect rect = m_page.GetDrawRect();
    ASSERT_FALSE(rect.IsRectEmpty());
    CDC* dc = m_page.GetDC();
    // The 3-pixel frame in 0xFF0000 on the rectangle's edge, the red text inside.
    EXPECT_EQ(dc->GetPixel(rect.left + rect.Width() / 2, rect.top), (COLORREF)0xFF0000);
    CRect inner = rect;
    inner.DeflateRect(8, 8);
    int red = 0;
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x)
            red += dc->GetPixel(x, y) == (COLORREF)255;
    m_page.ReleaseDC(dc);
    EXPECT_GT(red, 20);
}

} // namespace
