// Dialogs: data exchange both ways, the parse rules, radio groups, modal runs driven by a script, and
// message box answers that change the path taken.
#include "winport.h"

#include <gtest/gtest.h>

#include "typeddigits.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The values run on from 1001, so the three mode radios are 1005 to 1007 and the two unit radios
// 1008 and 1009. GetCheckedRadioButton is given the first and last id of a group, so each group
// has to stay contiguous and in order.
enum { IDD_SETTINGS = 300, IDC_NAME = 1001, IDC_COUNT, IDC_SPEED, IDC_ENABLE, IDC_MODE_A, IDC_MODE_B, IDC_MODE_C,
       IDC_UNIT_MM, IDC_UNIT_IN, IDC_MODEL };

// Each member starts at a value different from the one the scripted run enters, so a field that
// failed to travel back would show up in the checks after DoModal.
class SettingsDlg : public CDialog {
public:
    SettingsDlg() : CDialog(IDD_SETTINGS) {}
    CString m_name = "router";
    int m_count = 3;
    double m_speed = 12.5;
    int m_enable = 1;
    int m_mode = 2;
    int m_unit = 0;
    int m_model = 1;
    CComboBox m_cbModel;
    int initCalls = 0;

    // Runs in both directions: pDX says whether members go to the controls or come back. The order
    // matters on the way back, because a failure at one line leaves the members below it
    // untouched. Each DDV check directly follows the DDX line that stored its value.
    void DoDataExchange(CDataExchange* pDX) override {
        // Attaches the member to the control, which lets a script read the list through m_cbModel
        // once the first exchange has run.
        DDX_Control(pDX, IDC_MODEL, m_cbModel);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 99);
        DDX_Text(pDX, IDC_SPEED, m_speed);
        DDX_Check(pDX, IDC_ENABLE, m_enable);
        // Only the first radio of the group is named; the value is the zero-based position in it.
        // The starting m_mode of 2 therefore checks IDC_MODE_C, and 0 stands for IDC_MODE_A.
        DDX_Radio(pDX, IDC_MODE_A, m_mode);
        DDX_Radio(pDX, IDC_UNIT_MM, m_unit);
        DDX_CBIndex(pDX, IDC_MODEL, m_model);
    }
    BOOL OnInitDialog() override {
        ++initCalls;
        // The list is filled before the values go in, as dialogs usually do.
        CComboBox* cb = static_cast<CComboBox*>(GetDlgItem(IDC_MODEL));
        // Filled through GetDlgItem, since m_cbModel is not attached until the exchange runs. The
        // strings go in out of order on purpose for the sorted list, so a position in it differs
        // from the order of adding.
        cb->AddString("M-300");
        cb->AddString("M-100");
        cb->AddString("M-200");
        // The base call performs the first exchange, members to controls, so it comes last:
        // m_model of 1 can select nothing while the list is empty.
        return CDialog::OnInitDialog();
    }
};

void RegisterSettingsTemplate() {
    winport::DialogTemplate t;
    t.id = IDD_SETTINGS;
    t.caption = "Settings";
    // WS_GROUP marks where a group begins and, by that, where the one before it ends. Having it on
    // IDC_UNIT_MM keeps the unit radios apart from the mode radios, and having it on IDC_MODEL
    // closes the unit group.
    t.items = {
        {IDC_NAME, "Edit", "", WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 80, 12},
        {IDC_COUNT, "Edit", "", WS_TABSTOP, 10, 26, 40, 12},
        {IDC_SPEED, "Edit", "", WS_TABSTOP, 10, 42, 40, 12},
        {IDC_ENABLE, "Button", "Enable", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 58, 60, 10},
        {IDC_MODE_A, "Button", "A", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 10, 70, 30, 10},
        {IDC_MODE_B, "Button", "B", BS_AUTORADIOBUTTON, 40, 70, 30, 10},
        {IDC_MODE_C, "Button", "C", BS_AUTORADIOBUTTON, 70, 70, 30, 10},
        {IDC_UNIT_MM, "Button", "mm", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 10, 82, 30, 10},
        {IDC_UNIT_IN, "Button", "in", BS_AUTORADIOBUTTON, 40, 82, 30, 10},
        {IDC_MODEL, "ComboBox", "", WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, 10, 94, 60, 50},
        {IDOK, "Button", "OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 100, 40, 14},
        {IDCANCEL, "Button", "Cancel", WS_TABSTOP, 150, 100, 40, 14},
    };
    winport::RegisterDialogTemplate(t);
}

// Gives each test the settings template and clears the shared user state before and after it, so
// message boxes recorded by one test are not counted by the next.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        winport::user::Reset();
        RegisterSettingsTemplate();
    }
    void TearDown() override { winport::user::Reset(); }
};

CString TextOf(CWnd& dlg, int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
}

TEST_F(DialogTest, ScriptedModalRunMovesValuesBothWays) {
    SettingsDlg dlg;
    // The script is set up before DoModal and runs inside it, after OnInitDialog. Naming the
    // dialog type gives the script a SettingsDlg, so it can reach m_cbModel.
    winport::user::OnNextModal<SettingsDlg>([](SettingsDlg& d) {
        // What the user sees after initialisation.
        EXPECT_STREQ(TextOf(d, IDC_NAME), "router");
        EXPECT_STREQ(TextOf(d, IDC_COUNT), "3");
        EXPECT_STREQ(TextOf(d, IDC_SPEED), "12.5");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_ENABLE), 1u);
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_MODE_A, IDC_MODE_C), IDC_MODE_C);
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_UNIT_MM, IDC_UNIT_IN), IDC_UNIT_MM);
        // Sorted list: M-100, M-200, M-300; index 1 is M-200.
        CString model;
        d.m_cbModel.GetWindowText(model);
        EXPECT_STREQ(model, "M-200");
        // What the user does.
        winport::user::Type(&d, IDC_NAME, "laser");
        // The surrounding blanks are part of the test: the integer parse skips them and stores 42.
        winport::user::Type(&d, IDC_COUNT, " 42 ");
        winport::user::Type(&d, IDC_SPEED, "0.25");
        // A click toggles the automatic check box, so the starting 1 becomes 0.
        winport::user::Click(&d, IDC_ENABLE);
        // Checking A clears C in the same group and leaves the unit radios alone, so m_mode
        // returns as 0.
        winport::user::Click(&d, IDC_MODE_A);
        winport::user::Click(&d, IDC_UNIT_IN);
        winport::user::Select(&d, IDC_MODEL, 2);
        // OK runs the exchange from controls to members and ends the dialog only if that succeeds.
        winport::user::Click(&d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_STREQ(dlg.m_name, "laser");
    EXPECT_EQ(dlg.m_count, 42);
    EXPECT_DOUBLE_EQ(dlg.m_speed, 0.25);
    EXPECT_EQ(dlg.m_enable, 0);
    EXPECT_EQ(dlg.m_mode, 0);
    EXPECT_EQ(dlg.m_unit, 1);
    EXPECT_EQ(dlg.m_model, 2);
    // The window is gone after DoModal while the C++ object lives on, which is why the members can
    // still be read here.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

TEST_F(DialogTest, FailedParseShowsTheMessageAndKeepsTheDialogOpen) {
    SettingsDlg dlg;
    winport::user::OnNextModal(IDD_SETTINGS, [](CDialog& d) {
        winport::user::Type(&d, IDC_COUNT, "12a");
        winport::user::Click(&d, IDOK);
        EXPECT_FALSE(d.HasEnded());
        // A failed field gets the focus back, so the user lands on the text to correct.
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_COUNT));
        winport::user::Type(&d, IDC_COUNT, "120");
        winport::user::Click(&d, IDOK);
        EXPECT_FALSE(d.HasEnded());
        // The count is valid now, but the 13-character name is exchanged first and breaks its
        // limit of 8, so this OK never gets as far as the count.
        winport::user::Type(&d, IDC_COUNT, "12");
        winport::user::Type(&d, IDC_NAME, "much too long");
        winport::user::Click(&d, IDOK);
        EXPECT_FALSE(d.HasEnded());
        // Cancel closes without an exchange: it adds no fourth message, and the 12 in the field
        // does not reach m_count.
        winport::user::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Please enter an integer.");
    EXPECT_EQ(boxes[0].type, (UINT)(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes[1].text, "Please enter an integer between 1 and 99.");
    EXPECT_EQ(boxes[2].text, "Please enter no more than 8 characters.");
    // A value is stored before its check runs, and the exchange stops at the first failure, as the class
    // library does: 120 failed its range check after being stored; the name failed before the count came.
    EXPECT_EQ(dlg.m_count, 120);
}

TEST_F(DialogTest, ParseRulesOfNumbers) {
    // One text is judged by three parsers. The unsigned one is checked for acceptance alone, while
    // intValue and realValue are compared only where the matching flag is true.
    struct Case {
        const char* text;
        bool intOk;
        int intValue;
        bool uintOk;
        bool realOk;
        double realValue;
    } cases[] = {
        {"42", true, 42, true, true, 42},
        {"  -7\t", true, -7, false, true, -7},
        {"0", true, 0, true, true, 0},
        {"", false, 0, false, false, 0},
        // Zeros in every form a text reads whole as a number.
        {"+0", true, 0, true, true, 0},
        {"-0", true, 0, true, true, 0},
        {"-0.0", false, 0, false, true, 0},
        {".5", false, 0, false, true, 0.5},
        {"1e2", false, 0, false, true, 100},
        {"-", false, 0, false, false, 0},
        {".", false, 0, false, false, 0},
        {"e5", false, 0, false, false, 0},
        {"1e", false, 0, false, false, 0},
        {"abc", false, 0, false, false, 0},
        {"12a", false, 0, false, false, 0},
        {"3.5", false, 0, false, true, 3.5},
        {".0", false, 0, false, true, 0},
        {"1e3", false, 0, false, true, 1000},
        {"99999999999", true, 2147483647, true, true, 99999999999.0},
        // No field carries these: they are refused as words are.
        {"nan", false, 0, false, false, 0},
        {"inf", false, 0, false, false, 0},
        {" -inf", false, 0, false, false, 0},
        {"1e400", false, 0, false, false, 0},
    };
    // The member which picks the variable bound to control 10, so the same text can be put through
    // the int, unsigned, double or float overload of DDX_Text without rebuilding the window.
    struct Probe : CDialog {
        int i = 0;
        UINT u = 0;
        double d = 0;
        float f = 0;
        int which = 0;
        void DoDataExchange(CDataExchange* pDX) override {
            if (which == 0)
                DDX_Text(pDX, 10, i);
            else if (which == 1)
                DDX_Text(pDX, 10, u);
            else if (which == 2)
                DDX_Text(pDX, 10, d);
            else
                DDX_Text(pDX, 10, f);
        }
    } probe;
    ASSERT_TRUE(probe.Create(999u));
    for (const Case& c : cases) {
        probe.SetDlgItemText(10, c.text);
        probe.which = 0;
        EXPECT_EQ(probe.UpdateData(TRUE), c.intOk) << "int " << c.text;
        if (c.intOk) {
            // An integer too large for the type is accepted and clamped: 99999999999 arrives as
            // 2147483647. A real that overflows, such as 1e400, is refused instead.
            EXPECT_EQ(probe.i, c.intValue) << c.text;
        }
        probe.which = 1;
        EXPECT_EQ(probe.UpdateData(TRUE), c.uintOk) << "uint " << c.text;
        probe.which = 2;
        EXPECT_EQ(probe.UpdateData(TRUE), c.realOk) << "double " << c.text;
        if (c.realOk) {
            EXPECT_DOUBLE_EQ(probe.d, c.realValue) << c.text;
        }
    }
    // A float takes only what it can hold.
    const struct {
        const char* text;
        bool ok;
    } floats[] = {{"3.4e38", true}, {"-3.4e38", true}, {"1e40", false}, {"-1e39", false}, {"nan", false}};
    // The largest float is about 3.4028e38, so 3.4e38 just fits. 1e40 and -1e39 are ordinary
    // doubles but lie outside the float range and must be refused.
    probe.which = 3;
    for (const auto& c : floats) {
        probe.SetDlgItemText(10, c.text);
        // The refusals in the loop above left their boxes recorded; clearing them makes the count
        // of one belong to this text alone.
        winport::user::ClearMessageBoxes();
        EXPECT_EQ(probe.UpdateData(TRUE), c.ok) << "float " << c.text;
        if (!c.ok) {
            ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
            EXPECT_EQ(winport::user::MessageBoxes()[0].text, "Please enter a number.");
        }
    }
    // Values go out with the class library's formats.
    probe.which = 2;
    // One third has no exact decimal form, so the result shows the cut at fifteen significant
    // digits.
    probe.d = 1.0 / 3.0;
    probe.UpdateData(FALSE);
    EXPECT_STREQ(TextOf(probe, 10), "0.333333333333333");
    probe.DestroyWindow();
}

// A float range names its limits as the numbers they were given as, however many digits (an upper limit
// of 1234.567f is named 1234.567, not the 1234.57 beyond it), and each named limit typed back is taken.
TEST_F(DialogTest, FloatRangeNamesLimitsTheFieldTakesTypedBack) {
    struct Probe : CDialog {
        float value = 0, lo = 0, hi = 0;
        void DoDataExchange(CDataExchange* pDX) override {
            DDX_Text(pDX, 10, value);
            DDV_MinMaxFloat(pDX, value, lo, hi);
        }
    } probe;
    ASSERT_TRUE(probe.Create(999u));
    const std::vector<typeddigits::Typed> table = typeddigits::Table(3, 6);
    for (const typeddigits::Typed& t : table) {
        // Entries that FloatHolds rejects are skipped, since the limits below are floats.
        if (!typeddigits::FloatHolds(t))
            continue;
        SCOPED_TRACE(t.text);
        // The range is symmetric, so each entry tests the naming of a negative limit as well as a
        // positive one.
        probe.lo = -std::strtof(t.text.c_str(), nullptr);
        probe.hi = std::strtof(t.text.c_str(), nullptr);
        // The text has to parse as a float and still lie above hi, so that the range check fails
        // and its message names both limits.
        probe.SetDlgItemText(10, "1e30");
        winport::user::ClearMessageBoxes();
        EXPECT_FALSE(probe.UpdateData(TRUE));
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        const std::string text = winport::user::MessageBoxes()[0].text;
        const std::string head = "Please enter a number between ", middle = " and ";
        ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
        // The message is taken apart at its fixed words. For a limit of 1234.567 it reads "Please
        // enter a number between -1234.567 and 1234.567."; low is what stands between head and
        // middle, and high is the rest without the closing full stop.
        const size_t and_ = text.find(middle, head.size());
        ASSERT_NE(and_, std::string::npos) << text;
        const std::string low = text.substr(head.size(), and_ - head.size());
        const std::string high = text.substr(and_ + middle.size(), text.size() - and_ - middle.size() - 1);
        // Compared as doubles because floats would hide a difference: 1234.567f widened is about
        // 1234.5670166, which rounds to the same float but is not the number that was given.
        EXPECT_EQ(std::strtod(high.c_str(), nullptr), std::strtod(t.text.c_str(), nullptr)) << text;
        EXPECT_EQ(std::strtod(low.c_str(), nullptr), -std::strtod(t.text.c_str(), nullptr)) << text;
        // Both limits belong to the range, so the named texts must parse back to floats that are
        // not beyond lo or hi.
        for (const std::string& limit : {low, high}) {
            probe.SetDlgItemText(10, limit.c_str());
            EXPECT_TRUE(probe.UpdateData(TRUE)) << limit;
        }
    }
    probe.DestroyWindow();
}

TEST_F(DialogTest, ItemsMadeOnFirstUseTakeTheirKindFromThatUse) {
    // No template for this dialog: every control comes into being when first addressed.
    struct Loose : CDialog {
        Loose() : CDialog(777u) {}
        CString text = "abc";
        // Position 1 in a group starting at id 10 means id 11, so the first exchange has to bring
        // a second radio into being.
        int radio = 1;
        int check = 1;
        CComboBox combo;
        void DoDataExchange(CDataExchange* pDX) override {
            DDX_Text(pDX, 1, text);
            DDX_Radio(pDX, 10, radio);
            DDX_Check(pDX, 20, check);
            DDX_Control(pDX, 30, combo);
        }
    } dlg;
    winport::user::OnNextModal(777, [](CDialog& d) {
        char cls[32];
        d.GetDlgItem(1)->GetClassName(cls, sizeof cls);
        EXPECT_STREQ(cls, "Edit");
        d.GetDlgItem(30)->GetClassName(cls, sizeof cls);
        EXPECT_STREQ(cls, "ComboBox");
        EXPECT_EQ(d.GetCheckedRadioButton(10, 11), 11);
        winport::user::Click(&d, 10); // the other radio of the group clears
        EXPECT_EQ(d.IsDlgButtonChecked(11), 0u);
        // Check sets the state directly, whereas Click would toggle it.
        winport::user::Check(&d, 20, BST_UNCHECKED);
        winport::user::Type(&d, 1, "xyz");
    }); // no click: the dialog ends with its default button (OK)
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.text, "xyz");
    EXPECT_EQ(dlg.radio, 0);
    EXPECT_EQ(dlg.check, 0);
}

// A dialog whose Cancel asks before discarding: the answer decides whether it closes.
class EditorDlg : public CDialog {
public:
    EditorDlg() : CDialog(IDD_SETTINGS) {}
    bool saved = false;
    // Escape and the Cancel button both arrive here. The base version is not called, because it
    // would end the dialog whatever the answer.
    void OnCancel() override {
        int answer = MessageBox("Save changes?", "Editor", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return; // stays open
        saved = answer == IDYES;
        // Yes makes a cancelled dialog return IDOK, so the caller sees the save in the result of
        // DoModal as well as in saved.
        EndDialog(answer == IDYES ? IDOK : IDCANCEL);
    }
};

TEST_F(DialogTest, MessageBoxAnswerChangesThePathTaken) {
    struct Case {
        std::vector<int> answers;
        INT_PTR result;
        bool saved;
        size_t boxes;
    } cases[] = {
        {{IDYES}, IDOK, true, 1},
        {{IDNO}, IDCANCEL, false, 1},
        {{IDCANCEL, IDNO}, IDCANCEL, false, 2},
        {{}, IDOK, true, 1}, // unanswered: the default button, Yes
    };
    for (const Case& c : cases) {
        // The expected number of boxes is per case, so those of the previous case have to be
        // cleared.
        winport::user::Reset();
        for (int a : c.answers)
            winport::user::AnswerNextMessageBox(a);
        EditorDlg dlg;
        winport::user::OnNextModal(IDD_SETTINGS, [](CDialog& d) {
            // The key goes to a child control, and the dialog turns it into a cancel.
            winport::user::PressKey(d.GetDlgItem(IDC_NAME)->m_hWnd, VK_ESCAPE);
            // Still open only when the first answer was Cancel. The second attempt then uses the
            // next queued answer, which gives the two boxes of the third case.
            if (!d.HasEnded())
                winport::user::Click(&d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.saved, c.saved);
        auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(boxes[0].text, "Save changes?");
        EXPECT_EQ(boxes[0].caption, "Editor");
        EXPECT_EQ(boxes[0].type, (UINT)(MB_YESNOCANCEL | MB_ICONQUESTION));
    }
}

// While a box is open the program's posted messages come in (the test pumps them, as the box's own loop
// would): a box shown meanwhile is recorded after it, and each box keeps the answer scripted for it.
TEST_F(DialogTest, WhileAMessageBoxIsOpenPostedMessagesComeIn) {
    winport::user::Reset();
    struct Poster : CWnd {
        std::vector<std::string> seen;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_APP) {
                // Recorded before the inner box opens, so seen counts deliveries whether or not
                // that box has been answered.
                seen.push_back("posted");
                ::MessageBox(m_hWnd, "Inner", "T", MB_OK);
                return 0;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } poster;
    ASSERT_TRUE(poster.CreateEx(0, nullptr, "poster", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    // The only scripted answer. It belongs to the outer box, although the inner one opens before
    // the outer one returns; the inner box falls back to its default, OK.
    winport::user::AnswerNextMessageBox(IDNO);
    std::string openText;
    winport::user::WhileNextMessageBox([&](const std::string& text) {
        openText = text;
        winport::PumpUntilIdle();
    });
    // Posting only queues the message. It is delivered when the callback pumps, while the outer
    // box is open.
    poster.PostMessage(WM_APP, 0, 0);
    EXPECT_EQ(::MessageBox(poster.m_hWnd, "Outer?", "T", MB_YESNO), IDNO);
    EXPECT_EQ(openText, "Outer?");
    EXPECT_EQ(poster.seen, std::vector<std::string>{"posted"});
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Outer?");
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[1].text, "Inner");
    EXPECT_EQ(boxes[1].answer, IDOK);
    // Used once: the next box runs nothing.
    poster.PostMessage(WM_APP, 0, 0);
    ::MessageBox(poster.m_hWnd, "Again", "T", MB_OK);
    EXPECT_EQ(poster.seen.size(), 1u);
    // The second post is still queued; draining it here delivers it while the window exists.
    winport::PumpUntilIdle();
    poster.DestroyWindow();
    winport::user::Reset();
}

TEST_F(DialogTest, AModalDialogHiddenByItsOwnSetUpStaysHidden) {
    struct Hidden : CDialog {
        Hidden() : CDialog(IDD_SETTINGS) {}
        BOOL OnInitDialog() override {
            CDialog::OnInitDialog();
            // Comes after the base set-up and before the script runs, so the script sees whether
            // the modal run showed the window again.
            ShowWindow(SW_HIDE);
            return TRUE;
        }
    } hidden;
    // Starts as true so that the false expected below can only come from the script having run;
    // the second run then has to turn it back to true.
    bool visible = true;
    winport::user::OnNextModal(IDD_SETTINGS, [&](CDialog& d) { visible = d.IsWindowVisible(); });
    EXPECT_EQ(hidden.DoModal(), IDOK);
    EXPECT_FALSE(visible);

    SettingsDlg shown;
    winport::user::OnNextModal(IDD_SETTINGS, [&](CDialog& d) { visible = d.IsWindowVisible(); });
    shown.DoModal();
    EXPECT_TRUE(visible);
}

class TickingDlg : public CDialog {
public:
    TickingDlg() : CDialog(IDD_SETTINGS) {}
    int ticks = 0;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // With no callback given, the ticks arrive as WM_TIMER messages and reach OnTimer through
        // the message map.
        SetTimer(1, 10, nullptr);
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR) {
        // Testing for equality posts the key once, even if more ticks arrive before the dialog
        // closes.
        if (++ticks == 3)
            PostMessage(WM_KEYDOWN, VK_RETURN, 0); // as if the user pressed Return
    }
    DECLARE_MESSAGE_MAP()
};

// Without the timer entry OnTimer would not be called, Return would not be posted, and the modal
// loop would have nothing to end it.
BEGIN_MESSAGE_MAP(TickingDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(DialogTest, AModalLoopRunsTimersUntilReturnPressesTheDefaultButton) {
    winport::UseRealClock(); // the loop waits for real timer ticks
    // This dialog has no script, so DoModal has to run its own message loop for the timer and the
    // posted key to be handled.
    winport::user::SetRunModalLoops(true);
    TickingDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.ticks, 3);
}

} // namespace
