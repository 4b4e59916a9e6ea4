// The unit edits: values shown in the user's unit and read back in millimetres, stepping by the unit's
// step, the spin routing of the unit bases (a clicked spin and the arrow keys), and the rule for unit
// records that are missing or unusable.
#include "dialogtestdir.h"
#include "typeddigits.h"
#include "unitedit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kFirst = 1001, kSecond = 1002, kSpeed = 1003;

tagLENGTHUNIT Unit(double factor, int decimals, double step, const char* label) {
    tagLENGTHUNIT unit{};
    unit.nUnit = 2;
    unit.dFactor = factor;
    unit.nDecimals = decimals;
    unit.dSpinStep = step;
    strncpy(unit.szLabel, label, sizeof unit.szLabel);
    return unit;
}

// A dialog on the unit base with two length edits and a speed edit, each with its spin.
class TwoEditsDlg : public CDlgUnit {
public:
    TwoEditsDlg() : CDlgUnit(0x7001) {}
    BOOL OnInitDialog() override {
        CDlgUnit::OnInitDialog();
        m_first.CreateSpin();
        m_second.CreateSpin();
        m_speedEdit.CreateSpin();
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        CDlgUnit::DoDataExchange(pDX);
        DDX_Control(pDX, kFirst, m_first);
        DDX_Control(pDX, kSecond, m_second);
        DDX_Control(pDX, kSpeed, m_speedEdit);
        DDX_TextMetric(pDX, kFirst, m_length1);
        DDX_TextMetric(pDX, kSecond, m_length2);
        DDX_TextSpeed(pDX, kSpeed, m_speed);
        DDV_PositiveFloat(pDX, m_speed);
    }
    CEditMetric m_first, m_second;
    CEditSpeed m_speedEdit;
    float m_length1 = 0, m_length2 = 0, m_speed = 0;
};

class UnitEdits : public DialogFolderTest {
protected:
    void Store(int block, const tagLENGTHUNIT& unit) {
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, block, &unit));
    }
    static CString Text(CWnd& w) {
        CString text;
        w.GetWindowText(text);
        return text;
    }
};

TEST_F(UnitEdits, ValuesShowInTheUsersUnitAndReadBackInMillimetres) {
    struct Case {
        tagLENGTHUNIT unit;
        float mm;
        const char* shown;
    } const cases[] = {
        {Unit(25.4, 3, 0.1, "in"), 25.4f, "1.000"},      {Unit(1.0, 2, 0.1, "mm"), -1.5f, "-1.50"},
        {Unit(1.0, 2, 0.1, "mm"), 0.125f, "0.13"}, // half away from zero
        {Unit(1.0, 2, 0.1, "mm"), -0.125f, "-0.13"},     {Unit(10.0, 0, 1.0, "cm"), 14.9f, "1"},
        {Unit(1.0, 12, 0.1, "mm"), 1.0f, "1.000000000"}, // decimals held at 9
        {Unit(1.0, -3, 0.1, "mm"), 2.4f, "2"},
    };
    for (const Case& c : cases) {
        Store(SYSPARA_LENGTH_UNIT_BLOCK, c.unit);
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
        CEditMetric edit;
        ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 80, 20), &parent, kFirst));
        edit.SetInitValue(c.mm);
        EXPECT_EQ(Text(edit), CString(c.shown)) << c.mm;
        parent.DestroyWindow();
    }

    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(25.4, 3, 0.1, "in"));
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CEditMetric edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 80, 20), &parent, kFirst));
    for (auto [typed, mm] : {std::pair{"2", 50.8f}, {"-0.5", -12.7f}, {"abc", 0.0f}, {"", 0.0f}}) {
        edit.SetWindowText(typed);
        EXPECT_FLOAT_EQ(edit.GetLastValue(), mm) << typed;
    }
    parent.DestroyWindow();
}

// A file without unit blocks, or with a factor that cannot divide, shows millimetres instead of the
// result of a division by 0.
// A length shows the decimal it was typed as, in the unit, rounded half away from zero on its digits:
// 1.005 mm is 1.01 (the float 1.005f is 1.00499999), 0.0127 mm is 0.001 in (half a thousandth).
TEST_F(UnitEdits, ValuesShowTheirTypedDigitsRoundedHalfAway) {
    const struct {
        tagLENGTHUNIT unit;
        int64_t num, den; // mm x num / den is the value in the unit
        int typedDecimals;
    } units[] = {{Unit(1.0, 2, 0.1, "mm"), 1, 1, 3}, {Unit(25.4, 3, 0.1, "in"), 10, 254, 4}};
    for (const auto& u : units) {
        Store(SYSPARA_LENGTH_UNIT_BLOCK, u.unit);
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
        CEditMetric edit;
        ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 80, 20), &parent, kFirst));
        std::vector<typeddigits::Typed> table = typeddigits::Table(u.typedDecimals);
        for (int64_t odd : {1, 3, 11, 101, 1001, 10001}) // odd multiples of 0.0127 mm: halves in inches
            table.push_back(typeddigits::Make(127 * odd, 4));
        for (const typeddigits::Typed& typed : table) {
            for (const typeddigits::Typed& t : {typed, typeddigits::Make(-typed.digits, typed.decimals)}) {
                if (!typeddigits::FloatHolds(t))
                    continue;
                const int64_t shown = typeddigits::Rounded(t, u.num, u.den, u.unit.nDecimals);
                if (shown == 0 && t.digits < 0)
                    continue; // a negative that rounds to nothing keeps its sign ("-0.00")
                edit.SetInitValue(std::strtof(t.text.c_str(), nullptr));
                const std::string want = typeddigits::FixedText(shown, u.unit.nDecimals);
                EXPECT_EQ(std::string(Text(edit).GetString()), want) << t.text << " " << u.unit.szLabel;
            }
        }
        parent.DestroyWindow();
    }
}

TEST_F(UnitEdits, UnusableUnitRecordsAreTakenAsMillimetres) {
    const tagLENGTHUNIT missing = ReadUnitRecord(SYSPARA_LENGTH_UNIT_BLOCK);
    EXPECT_EQ(missing.dFactor, 1.0);
    EXPECT_EQ(missing.nDecimals, 2);
    EXPECT_STREQ(missing.szLabel, "mm");
    EXPECT_STREQ(ReadUnitRecord(SYSPARA_SPEED_UNIT_BLOCK).szLabel, "mm/s");
    for (double factor : {0.0, -25.4, std::nan(""), (double)INFINITY}) {
        Store(SYSPARA_SPEED_UNIT_BLOCK, Unit(factor, 4, 5.0, "xx"));
        const tagLENGTHUNIT unit = ReadUnitRecord(SYSPARA_SPEED_UNIT_BLOCK);
        EXPECT_EQ(unit.dFactor, 1.0) << factor;
        EXPECT_EQ(unit.nDecimals, 2) << factor;
        EXPECT_STREQ(unit.szLabel, "mm/s") << factor;
        EXPECT_EQ(UnitShownValue(12.5, unit), 12.5) << factor;
    }
}

TEST_F(UnitEdits, ExchangeConvertsBothWaysAndRefusesText) {
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(25.4, 3, 0.1, "in"));
    Store(SYSPARA_SPEED_UNIT_BLOCK, Unit(1000.0 / 60.0, 1, 1.0, "m/min"));
    TwoEditsDlg dlg;
    dlg.m_length1 = 25.4f;
    dlg.m_length2 = 12.7f;
    dlg.m_speed = 50.0f;
    winport::user::OnNextModal<TwoEditsDlg>([](TwoEditsDlg& d) {
        EXPECT_EQ(Text(d.m_first), CString("1"));
        EXPECT_EQ(Text(d.m_second), CString("0.5"));
        EXPECT_EQ(Text(d.m_speedEdit), CString("3"));
        winport::user::Type(&d, kFirst, "2");
        winport::user::Type(&d, kSpeed, "6");
        EXPECT_TRUE(d.UpdateData(TRUE));
        EXPECT_FLOAT_EQ(d.m_length1, 50.8f);
        EXPECT_FLOAT_EQ(d.m_length2, 12.7f);
        EXPECT_FLOAT_EQ(d.m_speed, 100.0f);
        winport::user::Type(&d, kSecond, "1,5");
        EXPECT_FALSE(d.UpdateData(TRUE));
        EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(UnitEdits, StepsUseTheEditsOwnUnitAndSnapToZero) {
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(1.0, 2, 0.1, "mm"));
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CEditMetric edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 80, 20), &parent, kFirst));
    struct Case {
        const char* before;
        int delta;
        const char* after;
    } const cases[] = {{"0.00", 1, "-0.10"}, {"0.10", 1, "0.00"}, {"-0.10", -1, "0.00"},
                       {"2.5", -3, "2.80"},  {"abc", -1, "0.10"}, {"99999", -10, "100000.00"}};
    for (const Case& c : cases) {
        edit.SetWindowText(c.before);
        edit.UpdateSpin(c.delta);
        EXPECT_EQ(Text(edit), CString(c.after)) << c.before;
    }
    // A change of units shows at the next value shown, and the step is then the step of the unit that
    // value is shown in; an edit made later has the new unit from the start.
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(25.4, 3, 0.5, "in"));
    edit.UpdateSpin(-1);
    EXPECT_EQ(Text(edit), CString("100000.10"));
    edit.SetInitValue(25.4f);
    EXPECT_EQ(Text(edit), CString("1.000"));
    edit.UpdateSpin(-1);
    EXPECT_EQ(Text(edit), CString("1.500"));
    CEditMetric later;
    ASSERT_TRUE(later.Create(WS_CHILD, CRect(0, 30, 80, 50), &parent, kSecond));
    later.SetWindowText("1");
    later.UpdateSpin(-1);
    EXPECT_EQ(Text(later), CString("1.500"));
    parent.DestroyWindow();
}

// A dialog that stays open while the options change the units reads each text in the unit it was shown
// in; a text left as shown leaves its value as it was (not rounded through the text); the next show is in
// the unit of the day, with the label and the step following it.
TEST_F(UnitEdits, TextsAreReadInTheUnitTheyWereShownIn) {
    const tagLENGTHUNIT mm = Unit(1.0, 2, 0.1, "mm"), inch = Unit(25.4, 3, 0.5, "in"),
                        cm = Unit(10.0, 1, 1.0, "cm");
    const tagLENGTHUNIT mms = Unit(1.0, 1, 1.0, "mm/s"), mmin = Unit(1000.0 / 60.0, 1, 1.0, "m/min");
    struct Case {
        const char* name;
        std::vector<tagLENGTHUNIT> later; // length units the options store while the dialog is open
        bool showAgain;                   // the dialog shows its values again after the changes
        const char* typed;                // typed into the first edit before the changes (or nullptr)
        const char* typedAfter;           // typed into the first edit after the changes (or nullptr)
        float first;                      // the first length read back
        const char* shownFirst;           // the first edit's text at the end
        const char* label;                // its label at the end
    } const cases[] = {
        {"untouched across a change", {inch}, false, nullptr, nullptr, 12.345f, "12.35", "mm"},
        {"untouched across two changes", {inch, cm}, false, nullptr, nullptr, 12.345f, "12.35", "mm"},
        {"untouched, back to the first unit", {inch, mm}, false, nullptr, nullptr, 12.345f, "12.35", "mm"},
        {"typed before a change", {inch}, false, "450", nullptr, 450.0f, "450", "mm"},
        {"typed after a change", {inch, cm}, false, nullptr, "450", 450.0f, "450", "mm"},
        {"shown again", {inch}, true, nullptr, nullptr, 12.345f, "0.486", "in"},
        {"typed, then shown again", {cm, inch}, true, "450", nullptr, 450.0f, "17.717", "in"},
        {"shown again, then typed", {inch}, true, nullptr, "2", 50.8f, "2", "in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(SYSPARA_LENGTH_UNIT_BLOCK, mm);
        Store(SYSPARA_SPEED_UNIT_BLOCK, mms);
        TwoEditsDlg dlg;
        dlg.m_length1 = 12.345f;
        dlg.m_length2 = 0.1f + 0.2f;
        dlg.m_speed = 33.333f;
        const float second = dlg.m_length2, speed = dlg.m_speed;
        winport::user::OnNextModal<TwoEditsDlg>([&](TwoEditsDlg& d) {
            EXPECT_EQ(Text(d.m_first), CString("12.35"));
            if (c.typed)
                winport::user::Type(&d, kFirst, c.typed);
            for (const tagLENGTHUNIT& unit : c.later)
                Store(SYSPARA_LENGTH_UNIT_BLOCK, unit);
            Store(SYSPARA_SPEED_UNIT_BLOCK, mmin);
            if (c.showAgain) {
                ASSERT_TRUE(d.UpdateData(TRUE));
                d.UpdateData(FALSE);
            }
            if (c.typedAfter)
                winport::user::Type(&d, kFirst, c.typedAfter);
            EXPECT_TRUE(d.UpdateData(TRUE));
            EXPECT_EQ(Text(d.m_first), CString(c.shownFirst));
            EXPECT_EQ(Text(d.m_first.m_label), CString(c.label));
            EXPECT_STREQ(d.m_first.m_unit.szLabel, c.label);
            d.EndDialog(IDOK);
        });
        dlg.DoModal();
        EXPECT_FLOAT_EQ(dlg.m_length1, c.first);
        if (!c.typed && !c.typedAfter) {
            EXPECT_EQ(memcmp(&dlg.m_length1, &c.first, sizeof c.first), 0); // bit for bit
        }
        EXPECT_EQ(memcmp(&dlg.m_length2, &second, sizeof second), 0);
        EXPECT_EQ(memcmp(&dlg.m_speed, &speed, sizeof speed), 0);
    }
}

// An edit shown with SetInitValue (a tool bar's, which stays open as long as the program): GetLastValue
// gives the value shown while the text is as shown, and a typed text in the unit it was shown in.
TEST_F(UnitEdits, LastValueIsReadInTheUnitOfItsText) {
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(1.0, 2, 0.1, "mm"));
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CEditMetric edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 80, 20), &parent, kFirst));
    edit.CreateSpin();
    edit.SetInitValue(1.234f);
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(25.4, 3, 0.5, "in"));
    EXPECT_EQ(edit.GetLastValue(), 1.234f);
    edit.SetWindowText("2");
    EXPECT_FLOAT_EQ(edit.GetLastValue(), 2.0f);
    edit.UpdateSpin(-1); // the step of the unit shown: 0.1 mm
    EXPECT_EQ(Text(edit), CString("2.10"));
    EXPECT_FLOAT_EQ(edit.GetLastValue(), 2.1f);
    EXPECT_EQ(Text(edit.m_label), CString("mm"));
    edit.SetInitValue(25.4f);
    EXPECT_EQ(Text(edit), CString("1.000"));
    EXPECT_EQ(Text(edit.m_label), CString("in"));
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(1.0, 2, 0.1, "mm"));
    edit.SetWindowText("2");
    EXPECT_FLOAT_EQ(edit.GetLastValue(), 50.8f);
    parent.DestroyWindow();
}

TEST_F(UnitEdits, SpinsAndLabelsSitBesideTheirEdits) {
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(25.4, 3, 0.1, "in"));
    Store(SYSPARA_SPEED_UNIT_BLOCK, Unit(1.0, 1, 1.0, "mm/s"));
    TwoEditsDlg dlg;
    winport::user::OnNextModal<TwoEditsDlg>([](TwoEditsDlg& d) {
        d.m_first.MoveWindow(10, 10, 200, 20);
        CEditMetric& e = d.m_first;
        // CreateSpin ran in the initialisation on an edit of the default size; run it on a placed one.
        e.m_spin.DestroyWindow();
        e.m_label.DestroyWindow();
        e.CreateSpin();
        CRect edit, spin, label;
        e.GetWindowRect(edit);
        e.m_spin.GetWindowRect(spin);
        e.m_label.GetWindowRect(label);
        d.ScreenToClient(edit);
        d.ScreenToClient(spin);
        d.ScreenToClient(label);
        EXPECT_EQ(e.m_spin.GetDlgCtrlID(), IDC_UNIT_SPIN);
        EXPECT_EQ(e.m_label.GetDlgCtrlID(), IDC_UNIT_LABEL);
        EXPECT_EQ(e.m_spin.GetBuddy(), &e);
        EXPECT_TRUE(e.m_spin.GetStyle() & UDS_ARROWKEYS);
        EXPECT_EQ(Text(e.m_label), CString("in"));
        EXPECT_EQ(label, CRect(210 - UNIT_LABEL_WIDTH_METRIC, 10, 210, 30));
        EXPECT_EQ(spin.left, edit.right);
        EXPECT_EQ(spin.right, label.left);
        EXPECT_EQ(edit.left, 10);
        EXPECT_EQ(Text(d.m_speedEdit.m_label), CString("mm/s"));

        e.SetReadOnly(TRUE);
        EXPECT_FALSE(e.m_spin.IsWindowEnabled());
        EXPECT_TRUE(e.GetStyle() & ES_READONLY);
        e.SetReadOnly(FALSE);
        EXPECT_TRUE(e.m_spin.IsWindowEnabled());
        e.ShowWindow(SW_HIDE);
        EXPECT_FALSE(e.IsWindowVisible() || e.m_spin.IsWindowVisible() || e.m_label.IsWindowVisible());
        e.ShowWindow(SW_SHOW);
        EXPECT_TRUE(e.IsWindowVisible() && e.m_spin.IsWindowVisible() && e.m_label.IsWindowVisible());
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

// Two unit edits in one dialog: a click on the second one's spin steps the second, though the first has
// the focus; the arrow keys step the focused one.
TEST_F(UnitEdits, TheClickedSpinOrTheFocusedEditIsStepped) {
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(1.0, 2, 0.1, "mm"));
    Store(SYSPARA_SPEED_UNIT_BLOCK, Unit(1.0, 1, 5.0, "mm/s"));
    TwoEditsDlg dlg;
    dlg.m_length1 = 1.0f;
    dlg.m_length2 = 2.0f;
    dlg.m_speed = 10.0f;
    winport::user::OnNextModal<TwoEditsDlg>([](TwoEditsDlg& d) {
        d.m_first.SetInitValue(1.0f);
        d.m_second.SetInitValue(2.0f);
        d.m_first.SetFocus();
        winport::user::SpinClick(d.m_second.m_spin.m_hWnd, +1);
        EXPECT_EQ(Text(d.m_first), CString("1.00"));
        EXPECT_EQ(Text(d.m_second), CString("2.10"));
        EXPECT_EQ(::GetCapture(), nullptr);

        winport::user::PressKey(d.m_first.m_hWnd, VK_DOWN);
        winport::user::PressKey(d.m_first.m_hWnd, VK_DOWN);
        EXPECT_EQ(Text(d.m_first), CString("0.80"));
        EXPECT_EQ(Text(d.m_second), CString("2.10"));

        d.m_speedEdit.SetFocus();
        winport::user::PressKey(d.m_speedEdit.m_hWnd, VK_UP);
        EXPECT_EQ(Text(d.m_speedEdit), CString("15.0"));
        winport::user::SpinClick(d.m_first.m_spin.m_hWnd, -1);
        EXPECT_EQ(Text(d.m_first), CString("0.70"));
        EXPECT_EQ(Text(d.m_speedEdit), CString("15.0"));

        // With the focus on a window that is no unit edit and no spin pressed, nothing is stepped.
        d.SetFocus();
        NMUPDOWN nm{};
        nm.hdr.idFrom = IDC_UNIT_SPIN;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = 1;
        LRESULT result = 1;
        d.OnDeltaposSpinSize(&nm.hdr, &result);
        EXPECT_EQ(result, 0);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

// A page and a bar on the unit bases route their spins the same way; the page is made by class name.
TEST_F(UnitEdits, PagesAndBarsRouteTheirSpins) {
    Store(SYSPARA_LENGTH_UNIT_BLOCK, Unit(1.0, 1, 2.0, "mm"));
    CObject* made = CRuntimeClass::CreateObject("CPageUnitSet");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
    delete made;

    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 300, 100), nullptr, 0));
    CDlgUnitBar bar;
    ASSERT_TRUE(bar.Create(&frame, 0x7002, WS_CHILD | WS_VISIBLE, 0xE900));
    CEditMetric edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &bar, kFirst));
    edit.CreateSpin();
    edit.SetWindowText("1.0");
    winport::user::SpinClick(edit.m_spin.m_hWnd, +1);
    EXPECT_EQ(Text(edit), CString("3.0"));
    frame.DestroyWindow();
}

} // namespace

namespace {

constexpr int kPlainLength = 1011, kPlainSpeed = 1012;

// A dialog with a length edit and a speed edit that hold plain millimetres (per second).
class PlainEditsDlg : public CDlgUnit {
public:
    PlainEditsDlg() : CDlgUnit(0x7002) {}
    BOOL OnInitDialog() override {
        CDlgUnit::OnInitDialog();
        m_lengthEdit.CreateSpin();
        m_speedEdit.CreateSpin();
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        CDlgUnit::DoDataExchange(pDX);
        DDX_Control(pDX, kPlainLength, m_lengthEdit);
        DDX_Control(pDX, kPlainSpeed, m_speedEdit);
        DDX_TextPlainMetric(pDX, kPlainLength, m_length);
        DDX_TextPlainSpeed(pDX, kPlainSpeed, m_speed);
    }
    CEditMetric m_lengthEdit;
    CEditSpeed m_speedEdit;
    float m_length = 0, m_speed = 0;
};

// Whatever unit the user chose, a plain edit is labelled and stepped in millimetres (per second), or in
// the user's own millimetre record; a typed number is stored as typed, and a value nobody touched comes
// back bit for bit, also one the class library's six digits do not show whole.
TEST_F(UnitEdits, PlainEditsAreLabelledStoredAndKeptInMillimetres) {
    const float kUntouched = 1.0f / 30;
    const struct {
        const char* name;
        tagLENGTHUNIT length, speed;
        const char *lengthLabel, *speedLabel, *stepped;
    } cases[] = {
        {"inches", Unit(25.4, 3, 0.1, "in"), Unit(25.4, 3, 0.1, "in/s"), "mm", "mm/s", "3.00"},
        {"centimetres", Unit(10, 2, 0.1, "cm"), Unit(10, 2, 0.1, "cm/s"), "mm", "mm/s", "3.00"},
        {"the user's millimetres", Unit(1, 3, 0.5, "mm"), Unit(1, 3, 0.5, "mm/s"), "mm", "mm/s", "2.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store(SYSPARA_LENGTH_UNIT_BLOCK, c.length);
        Store(SYSPARA_SPEED_UNIT_BLOCK, c.speed);
        PlainEditsDlg dlg;
        dlg.m_length = dlg.m_speed = kUntouched;
        winport::user::OnNextModal<PlainEditsDlg>([&](PlainEditsDlg& d) {
            EXPECT_EQ(Text(d.m_lengthEdit.m_label), CString(c.lengthLabel));
            EXPECT_EQ(Text(d.m_speedEdit.m_label), CString(c.speedLabel));
            EXPECT_TRUE(d.UpdateData(TRUE));
            EXPECT_EQ(std::memcmp(&d.m_length, &kUntouched, sizeof kUntouched), 0);
            EXPECT_EQ(std::memcmp(&d.m_speed, &kUntouched, sizeof kUntouched), 0);
            winport::user::Type(&d, kPlainLength, "0.3");
            winport::user::Type(&d, kPlainSpeed, "2");
            EXPECT_TRUE(d.UpdateData(TRUE));
            EXPECT_EQ(d.m_length, 0.3f);
            EXPECT_EQ(d.m_speed, 2.0f);
            d.m_speedEdit.UpdateSpin(-1);
            EXPECT_EQ(Text(d.m_speedEdit), CString(c.stepped));
            d.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// A limit a refusal names is a number its field takes typed back: the nearest shown number where the
// field takes it, else moved inward by its last shown digit.
TEST(InwardLimits, NamedLimitsAreNumbersTheFieldTakes) {
    auto panel = [](double factor) {
        return [factor](const CString& text) {
            const float mm = (float)((float)atof(text) * factor);
            return mm >= 1.0 && mm <= 10000.0;
        };
    };
    auto upTo = [](double most) { return [most](const CString& text) { return (float)atof(text) <= most; }; };
    const struct {
        const char* name;
        double limit;
        bool upper;
        int decimals;
        std::function<bool(const CString&)> accepts;
        const char* text;
    } cases[] = {
        {"inches, upper: 393.701 in is 10000.0054 mm", 10000 / 25.4, true, -6, panel(25.4), "393.7"},
        {"inches, lower", 1 / 25.4, false, -6, panel(25.4), "0.0393701"},
        {"centimetres", 10000 / 10.0, true, -6, panel(10), "1000"},
        {"feet, upper", 10000 / 304.8, true, -6, panel(304.8), "32.8084"},
        {"feet, lower", 1 / 304.8, false, -6, panel(304.8), "0.00328084"},
        {"a float beside a two-decimal limit", 1234.56, true, 2, upTo(1234.56), "1234.55"},
        {"a limit the field takes as shown", 1234.561, true, 2, upTo(1234.561), "1234.56"},
        {"zero", 0, false, -6, [](const CString& t) { return atof(t) >= 0; }, "0"},
    };
    for (const auto& c : cases) {
        const CString text = InwardLimitText(c.limit, c.upper, c.decimals, c.accepts);
        EXPECT_EQ(text, CString(c.text)) << c.name;
        EXPECT_TRUE(c.accepts(text)) << c.name;
    }
}

} // namespace
