// Property sheets changing pages, wizards, the property grid, the tray icon and the common dialogs.
#include "winport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum { IDD_PAGE_A = 400, IDD_PAGE_B, IDD_PAGE_C, IDC_VALUE = 1100 };

// Test page whose counters show which notifications the sheet sent. The tests read them after
// DoModal returns, so the pages have to outlive the sheet that holds their pointers.
class CountingPage : public CPropertyPage {
public:
    explicit CountingPage(UINT id) : CPropertyPage(id) {}
    int value = 5;
    int setActive = 0, killActive = 0, applied = 0, reset = 0;
    // 0 lets the wizard move to the following page, while a page's template id sends it to that
    // page instead.
    LRESULT wizardNext = 0;
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_VALUE, value);
        // The range check has to follow the DDX_Text of the same control, because a failure refers
        // back to the control exchanged last. On saving, 42 is outside 0 to 9, so a message box
        // appears and the exchange fails.
        DDV_MinMaxInt(pDX, value, 0, 9);
    }
    BOOL OnSetActive() override {
        ++setActive;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        // Counted before the base class decides, so a refused attempt to leave counts too.
        ++killActive;
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override {
        ++applied;
        return CPropertyPage::OnApply();
    }
    void OnReset() override { ++reset; }
    LRESULT OnWizardNext() override { return wizardNext; }
};

// Registers a one-edit template. Every page can use IDC_VALUE because control ids need to be
// unique only within one dialog. The caption matters, since the sheet shows it as the tab's text.
void RegisterPage(UINT id, const char* caption) {
    winport::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = WS_CHILD | DS_CONTROL | WS_CAPTION;
    t.items = {{IDC_VALUE, "Edit", "", WS_TABSTOP, 10, 10, 40, 12}};
    winport::RegisterDialogTemplate(t);
}

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what earlier tests left behind; the first test expects an exact number of message
        // boxes.
        winport::user::Reset();
        RegisterPage(IDD_PAGE_A, "First");
        RegisterPage(IDD_PAGE_B, "Second");
        RegisterPage(IDD_PAGE_C, "Third");
    }
    // These members are constructed before SetUp runs, so the page objects exist before their
    // templates are registered. The templates must be in place by the time a sheet creates the
    // page windows.
    CountingPage a{IDD_PAGE_A}, b{IDD_PAGE_B}, c{IDD_PAGE_C};
};

TEST_F(SheetTest, ChangingPagesAsksThePagesAndOkAppliesTheOnesThatExist) {
    CPropertySheet sheet("Options");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    // The script has to be queued before DoModal, which runs it while the sheet is open. An ASSERT
    // that fails inside leaves the lambda only, and the checks after DoModal still run.
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        CTabCtrl* tab = s.GetTabControl();
        ASSERT_EQ(tab->GetItemCount(), 3);
        TCITEM item{TCIF_TEXT, 0, 0, nullptr, 0, 0, 0};
        char text[32];
        item.pszText = text;
        // GetItem copies the caption into the caller's buffer, so both the pointer and its
        // capacity must be set before the call.
        item.cchTextMax = sizeof text;
        tab->GetItem(1, &item);
        EXPECT_STREQ(text, "Second");
        // Only the first page has a window yet.
        EXPECT_NE(a.m_hWnd, nullptr);
        EXPECT_EQ(b.m_hWnd, nullptr);
        EXPECT_EQ(c.m_hWnd, nullptr);

        winport::user::SelectTab(tab->m_hWnd, 1); // a user's click on the tab
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_TRUE(b.IsWindowVisible());
        EXPECT_FALSE(a.IsWindowVisible());

        // A value the page refuses keeps the page.
        winport::user::Type(&b, IDC_VALUE, "42");
        // Leaving the page runs its data exchange, which fails on 42, so the sheet stays at index
        // 1. The click on the tab below takes the other route to the same refusal.
        EXPECT_FALSE(s.SetActivePage(0));
        EXPECT_EQ(s.GetActiveIndex(), 1);
        winport::user::SelectTab(tab->m_hWnd, 0);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        // The tab control's own selection must agree with the active page after a refused click,
        // or the highlighted tab would not match the page shown.
        EXPECT_EQ(tab->GetCurSel(), 1);
        winport::user::Type(&b, IDC_VALUE, "7");
        EXPECT_TRUE(s.SetActivePage(&a));
        winport::user::Click(&s, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // Once when the sheet opened and once on the return from the second page.
    EXPECT_EQ(a.setActive, 2);
    EXPECT_EQ(b.setActive, 1);
    EXPECT_EQ(b.killActive, 3); // refused twice, then left
    // OK reaches both pages that have a window, although only the first is active at that moment.
    EXPECT_EQ(a.applied, 1);
    EXPECT_EQ(b.applied, 1);
    EXPECT_EQ(c.applied, 0); // never shown, so never applied
    EXPECT_EQ(b.value, 7);
    EXPECT_EQ(c.setActive, 0);
    EXPECT_EQ(winport::user::MessageBoxes().size(), 2u); // the range message, once per refusal
}

TEST_F(SheetTest, CancelResetsThePagesAndAWizardFollowsThePagesAnswers) {
    CPropertySheet sheet("Wizard");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    sheet.SetWizardMode();
    a.wizardNext = IDD_PAGE_C; // skip the second page
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        // The first page offers no Back, and Finish is kept for the last page.
        EXPECT_EQ(s.GetWizardButtons(), (DWORD)PSWIZB_NEXT);
        s.PressButton(PSBTN_NEXT);
        EXPECT_EQ(s.GetActivePage(), &c);
        EXPECT_EQ(s.GetWizardButtons(), (DWORD)(PSWIZB_BACK | PSWIZB_FINISH));
        // Jumping from the first page to the third must not create the page that was skipped.
        EXPECT_EQ(b.m_hWnd, nullptr);
        s.PressButton(PSBTN_BACK);
        // Back goes by position in the sheet, not by the route taken: from index 2 it reaches
        // index 1, though the user came from index 0.
        EXPECT_EQ(s.GetActivePage(), &b);
        s.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // All three pages have windows by now, the second since Back was pressed, and the cancel
    // resets them.
    EXPECT_EQ(a.reset + b.reset + c.reset, 3);

    CPropertySheet again("Wizard");
    CountingPage only{IDD_PAGE_A};
    again.AddPage(&only);
    again.SetWizardMode();
    winport::user::OnNextModal<CPropertySheet>([](CPropertySheet& s) { s.PressButton(PSBTN_FINISH); });
    // A single page is both first and last, so Finish is available at once, and it ends the sheet
    // with its own result instead of IDOK.
    EXPECT_EQ(again.DoModal(), ID_WIZFINISH);
}

// ---- property grid

class GridOwner : public CWnd {
public:
    // Properties in the order their change messages arrived. The pointers are borrowed and valid
    // only while the grid's properties live.
    std::vector<CMFCPropertyGridProperty*> changed;
    afx_msg LRESULT OnPropertyChanged(WPARAM, LPARAM lParam) {
        changed.push_back(reinterpret_cast<CMFCPropertyGridProperty*>(lParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GridOwner, CWnd)
ON_REGISTERED_MESSAGE(AFX_WM_PROPERTY_CHANGED, &GridOwner::OnPropertyChanged)
END_MESSAGE_MAP()

TEST(PropertyGrid, GroupsOptionsAndReadOnlyItems) {
    // Declared before the grid, so it is destroyed after it and the grid never outlives its
    // parent.
    GridOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0));
    CMFCPropertyGridCtrl grid;
    ASSERT_TRUE(
        grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(0, 0, 200, 200), &owner, (UINT)-1));
    grid.EnableHeaderCtrl(FALSE);
    grid.EnableDescriptionArea();
    grid.SetVSDotNetLook();
    grid.MarkModifiedProperties();

    // A property made from a name alone is a group without a value. The test deletes none of these
    // objects, because AddSubItem and AddProperty hand the tree over to the grid.
    auto* basic = new CMFCPropertyGridProperty("Basic Info.");
    auto* name = new CMFCPropertyGridProperty("Name", COleVariant("router"), nullptr);
    auto* axis = new CMFCPropertyGridProperty("RotateAxis", COleVariant("X"), nullptr);
    for (const char* o : {"X", "Y", "Z", "R"})
        axis->AddOption(o);
    auto* x = new CMFCPropertyGridProperty("X");
    auto* lead = new CMFCPropertyGridProperty("Lead", COleVariant("5.000"), nullptr, 77);
    x->AddSubItem(lead);
    basic->AddSubItem(name);
    basic->AddSubItem(axis);
    basic->AddSubItem(x);
    for (auto* p : {basic, name, axis, x, lead})
        p->AllowEdit(FALSE);
    EXPECT_EQ(grid.AddProperty(basic), 0);

    EXPECT_EQ(grid.GetPropertyCount(), 1);
    // Direct children only: name, axis and x. The lead property sits one level deeper and is not
    // counted.
    EXPECT_EQ(grid.GetProperty(0)->GetSubItemsCount(), 3);
    EXPECT_EQ(grid.FindItemByData(77), lead);
    EXPECT_EQ(lead->GetParent(), x);
    EXPECT_STREQ(axis->GetOption(3), "R");
    EXPECT_FALSE(axis->AddOption("R")); // options are unique

    // Read-only: typing is refused, picking an option is not.
    EXPECT_FALSE(winport::user::ChangeGridValue(grid, name, COleVariant("laser")));
    EXPECT_TRUE(winport::user::ChangeGridValue(grid, axis, COleVariant("Z")));
    EXPECT_FALSE(winport::user::ChangeGridValue(grid, basic, COleVariant("x")));
    // Just the accepted change notified the owner; the two refused ones sent nothing.
    EXPECT_EQ(owner.changed, std::vector<CMFCPropertyGridProperty*>{axis});
    EXPECT_TRUE(axis->IsModified());
    EXPECT_STREQ(axis->FormatProperty(), "Z");

    // The program writes values freely; a value of another type is refused.
    lead->SetValue(COleVariant("6.500"));
    EXPECT_STREQ(lead->FormatProperty(), "6.500");
    // The property holds a string and 3L is an integer variant, so the call leaves 6.500 in place.
    lead->SetValue(COleVariant(3L));
    EXPECT_STREQ((LPCTSTR)(_bstr_t)lead->GetValue(), "6.500");
    // Still one entry, as SetValue called by the program does not notify the owner.
    EXPECT_EQ(owner.changed.size(), 1u);
}

// A number changed to a whole type is taken toward zero where the type holds it; a number it cannot hold
// (or not a number) is refused as an overflow and the variant keeps its value and type.
TEST(Sheet, VariantWholeTypesRefuseWhatTheyCannotHold) {
    struct Row {
        double value;
        VARTYPE to;
        bool fits;
        // Expected result, read only when fits is true. The limit applies after the fraction is
        // dropped: 32767.9 becomes 32767 and fits VT_I2, and -0.5 becomes 0 and fits even an
        // unsigned byte.
        long want;
    } rows[] = {
        {-2.7, VT_I2, true, -2},          {32767.9, VT_I2, true, 32767},
        {32768.0, VT_I2, false, 0},       {-32769.0, VT_I2, false, 0},
        {255.5, VT_UI1, true, 255},       {256.0, VT_UI1, false, 0},
        {-1.0, VT_UI1, false, 0},         {-0.5, VT_UI1, true, 0},
        {4294967295.0, VT_UI4, true, -1}, {4294967296.0, VT_UINT, false, 0},
        {-3e9, VT_I4, false, 0},          {2147483647.0, VT_I4, true, 2147483647},
        {1e30, VT_I4, false, 0},          {std::nan(""), VT_I2, false, 0},
        {-INFINITY, VT_UI4, false, 0},
    };
    for (const Row& r : rows) {
        COleVariant v(r.value);
        EXPECT_EQ(v.ChangeType(r.to) != FALSE, r.fits) << r.value << " to " << r.to;
        if (!r.fits) {
            EXPECT_EQ(v.vt, VT_R8) << r.value;
            // NaN never equals itself, so that row needs the isnan test to show the value was
            // kept.
            EXPECT_TRUE(v.dblVal == r.value || (std::isnan(r.value) && std::isnan(v.dblVal))) << r.value;
            continue;
        }
        EXPECT_EQ(v.vt, r.to);
        // The variant's members share storage, so the one matching the new type must be read. The
        // last branch serves VT_UI4: 4294967295 passes through the 32-bit LONG and becomes -1,
        // whatever the width of long.
        const long got = r.to == VT_I2    ? v.iVal
                         : r.to == VT_UI1 ? v.bVal
                         : r.to == VT_I4  ? v.lVal
                                          : (long)(LONG)v.ulVal;
        EXPECT_EQ(got, r.want) << r.value;
    }
}

// ---- tray icon and common dialogs

#define UM_TRAY (WM_USER + 1)

class TrayWnd : public CWnd {
public:
    // The mouse message arrives in lParam. The result tells the test which branch ran: 1 after
    // showing the window, 0 for anything else.
    afx_msg LRESULT OnTray(WPARAM, LPARAM lParam) {
        if (lParam != WM_LBUTTONDOWN)
            return 0;
        ShowWindow(SW_SHOWNORMAL);
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TrayWnd, CWnd)
ON_MESSAGE(UM_TRAY, &TrayWnd::OnTray)
END_MESSAGE_MAP()

TEST(Shell, TrayIconIsRecordedAndItsClicksReachTheWindow) {
    TrayWnd w;
    // Created without WS_VISIBLE, so the window starts hidden and the later visibility checks show
    // what the click did.
    ASSERT_TRUE(w.CreateEx(0, nullptr, "tray", WS_OVERLAPPED, CRect(0, 0, 100, 100), nullptr, 0));
    NOTIFYICONDATA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = w.m_hWnd;
    // The window handle and this id together identify the icon for the clicks and the delete
    // below.
    nid.uID = 1;
    // The flags say which members are filled in; without NIF_TIP the tip text would be ignored.
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = UM_TRAY;
    nid.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    strcpy(nid.szTip, "Station");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
    auto icons = winport::user::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, "Station");
    EXPECT_EQ(winport::user::ClickTrayIcon(w.m_hWnd, 1, WM_RBUTTONUP), 0);
    EXPECT_FALSE(w.IsWindowVisible());
    EXPECT_EQ(winport::user::ClickTrayIcon(w.m_hWnd, 1, WM_LBUTTONDOWN), 1);
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
    // The icon is already gone, so deleting it again fails.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
    EXPECT_TRUE(winport::user::TrayIcons().empty());
}

TEST(Shell, CommonDialogsReturnTheScriptedResultElseCancel) {
    // The count of five records at the end needs an empty log to start from.
    winport::user::Reset();
    CFileDialog open(TRUE, "dat", nullptr, OFN_FILEMUSTEXIST, "Data files (*.dat)|*.dat||");
    // With no answer queued the dialog cancels, yet it is still recorded.
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    winport::user::AnswerNextFileDialog({IDOK, {"C:\\Jobs\\part"}, 0});
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_STREQ(open.GetPathName(), "C:\\Jobs\\part.dat"); // the default extension is added
    EXPECT_STREQ(open.GetFileTitle(), "part");
    EXPECT_STREQ(open.GetFolderPath(), "C:\\Jobs");

    CColorDialog colour(RGB(1, 2, 3));
    winport::user::AnswerNextColorDialog(IDOK, RGB(10, 20, 30));
    EXPECT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(10, 20, 30));

    BROWSEINFO bi{};
    char name[MAX_PATH];
    // The shell writes the chosen folder's display name here, so the buffer must hold MAX_PATH
    // characters. It receives just "Jobs"; the full path comes from the item list.
    bi.pszDisplayName = name;
    bi.lpszTitle = "Choose a folder";
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    winport::user::AnswerNextFolderDialog(IDOK, "D:\\Out\\Jobs");
    LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
    ASSERT_NE(pidl, nullptr);
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDList(pidl, path));
    EXPECT_STREQ(path, "D:\\Out\\Jobs");
    EXPECT_STREQ(name, "Jobs");
    // The caller owns the returned item list and must release it with the COM task allocator.
    CoTaskMemFree(pidl);
    auto records = winport::user::CommonDialogs();
    // Two file dialogs, one colour dialog and two folder dialogs, cancelled ones included, in call
    // order. Index 4 is therefore the second folder dialog.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[4].kind, "folder");
    EXPECT_EQ(records[4].title, "Choose a folder");
}

} // namespace
