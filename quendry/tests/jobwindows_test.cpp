/*
 * Checks the job-name rules and drives the rename dialog, the wizard container, the property pages
 * and the file manager with simulated typing, clicks and keys. The fixtures build on one another:
 * Windows resets the simulated user state and registers the strings, Pages adds a host window with
 * a sheet, and FileManager adds a temporary folder mapped to drive Q: and a page on that sheet. A
 * modal dialog is scripted before DoModal is called, because the script has to end the dialog for
 * that call to return. The derived SetUp methods run their base first, since they need its windows
 * or its reset state.
 */
#include "filemanagerdlg.h"
#include "jobmanagerdlg.h"
#include "jobrenamedlg.h"
#include "jobwindowresources.h"
#include "jobwizard.h"
#include "qdtesttmp.h"

#include "common/pagewindowregistry.h"
#include "common/xpagesheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using winport::Utf8ToAcp;

// The table shows that a colon cuts the path as a slash does, that blanks and tabs around the path
// are dropped, and that a path ending in a separator yields an empty name.
TEST(JobRename, DeviceNameIsTheFileNameOfTheLocalPath) {
    struct Case {
        const char* path;
        const char* name;
    } const cases[] = {
        {"D:/jobs/part1.dat", "part1.dat"},
        {"U:part1.dat", "part1.dat"},
        {"part1.dat", "part1.dat"},
        {"  C:\\a\\b\\job.dat \t", "job.dat"},
        {"C:\\jobs\\", ""},
        // A '\' that is the second byte of a double-byte character does not cut the name.
        {"C:\\x\\\xB1\x5C.dat", "\xB1\x5C.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceJobNameFromPath(c.path), CString(c.name)) << c.path;
}

TEST(JobRename, NamesFollowTheControllersEightThreeRule) {
    // The limit counts bytes in the ANSI code page, where these characters take two bytes: four of
    // them make 8 and fit before the dot, five make 10 and do not.
    const std::string five = Utf8ToAcp("作业管理表");
    const std::string four = Utf8ToAcp("作业管理");
    // JOB passes but JOBS does not, so a name without a dot does not get the eight-byte allowance.
    // A second dot, separators, wildcards, control characters and square brackets are refused as
    // well.
    struct Case {
        std::string name;
        bool accepted;
    } const cases[] = {
        {"ABCDEFGH.DAT", true}, {"ABCDEFGHI.DAT", false},
        {"JOB.DATA", false},    {"JOB", true},
        {"JOBS", false},        {"A.B.CD", false},
        {"A.B", true},          {five + ".dat", false},
        {four + ".dat", true},  {"", false},
        {"A\\B.DAT", false},    {"A/B.DAT", false},
        {"C:B.DAT", false},     {"A*.DAT", false},
        {"A?.DAT", false},      {"A\x01.DAT", false},
        {"JOB[1].DAT", false},  {"JOB]1.DAT", false},
        {"\xB1\x5C.DAT", true}, // its 0x5C is a trail byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDeviceJobName(c.name.c_str()), c.accepted) << c.name;
}

class Windows : public ::testing::Test {
protected:
    // Language 1 gives the English texts; a test that wants the Chinese ones registers language 0
    // itself.
    void SetUp() override {
        winport::user::Reset();
        RegisterJobWindowStrings(1);
    }
    void TearDown() override { winport::user::Reset(); }
};

TEST_F(Windows, RenameDialogKeepsAskingUntilTheNameFits) {
    // Queued first and run inside DoModal, when the controls exist and the name field has already
    // been filled from the local path.
    winport::user::OnNextModal<CJobRenameDlg>([](CJobRenameDlg& dlg) {
        CString text;
        dlg.GetDlgItemText(IDC_DEVICE_JOB_NAME, text);
        EXPECT_EQ(text, CString("part1.dat"));
        dlg.GetDlgItemText(IDC_LOCAL_JOB_PATH, text);
        EXPECT_EQ(text, CString("D:/jobs/part1.dat"));
        // A refused OK must leave the dialog open and raise one message box, so these four inputs
        // account for the four boxes counted below.
        for (const char* bad : {"", "   ", "LONGNAME1.DAT", "a\\b.dat"}) {
            winport::user::Type(&dlg, IDC_DEVICE_JOB_NAME, bad);
            winport::user::Click(&dlg, IDOK);
            EXPECT_FALSE(dlg.HasEnded()) << bad;
        }
        // The blanks around the name are accepted and trimmed: GetDeviceName returns JOB2.DAT
        // without them.
        winport::user::Type(&dlg, IDC_DEVICE_JOB_NAME, "  JOB2.DAT ");
        winport::user::Click(&dlg, IDOK);
    });
    CJobRenameDlg dlg(nullptr, "D:/jobs/part1.dat");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetDeviceName(), CString("JOB2.DAT"));
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "File name MUST be in 8.3 format");
    // The low four bits of a message box type hold the button set; the mask drops the icon flags
    // above them.
    EXPECT_EQ(boxes[0].type & 0xF, (UINT)MB_OK);
}

TEST_F(Windows, RenameDialogCancelKeepsNoName) {
    // Cancel has to end the dialog without a complaint about the name.
    winport::user::OnNextModal<CJobRenameDlg>(
        [](CJobRenameDlg& dlg) { winport::user::Click(&dlg, IDCANCEL); });
    CJobRenameDlg dlg(nullptr, "job.dat");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

TEST_F(Windows, ChineseRefusalText) {
    // Replaces the strings from the fixture before the dialog is constructed.
    RegisterJobWindowStrings(0);
    winport::user::OnNextModal<CJobRenameDlg>([](CJobRenameDlg& dlg) {
        winport::user::Type(&dlg, IDC_DEVICE_JOB_NAME, "TOOLONGNAME.DAT");
        winport::user::Click(&dlg, IDOK);
        // The refused OK leaves the dialog running, so it takes Cancel to let DoModal return.
        winport::user::Click(&dlg, IDCANCEL);
    });
    CJobRenameDlg dlg(nullptr, "job.dat");
    dlg.DoModal();
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text,
              Utf8ToAcp("设备不支持的文件名，即：文件名不超过8位字符（或4个汉字）、扩展名不超过3位字符"));
}

TEST_F(Windows, WizardIgnoresReturnEscapeOkAndCancel) {
    // Set inside the script, so the test fails if the checks in there were never reached.
    bool ran = false;
    winport::user::OnNextModal<CWizardContainerDlg>([&](CWizardContainerDlg& dlg) {
        ran = true;
        EXPECT_EQ(winport::ResourceIdOf(dlg.GetIcon(TRUE)), IDR_WIZARD_ICON);
        EXPECT_EQ(winport::ResourceIdOf(dlg.GetIcon(FALSE)), IDR_WIZARD_ICON);
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(caption, CString(Utf8ToAcp("作业向导")));
        // The container starts without a sheet window and without pages, so the resize further
        // down has to cope with both missing.
        EXPECT_EQ(dlg.m_sheet.m_hWnd, nullptr);
        EXPECT_EQ(dlg.m_sheet.GetPage(0), nullptr);
        winport::user::Click(&dlg, IDOK);
        winport::user::Click(&dlg, IDCANCEL);
        winport::user::PressKey(dlg.m_hWnd, VK_RETURN);
        winport::user::PressKey(dlg.m_hWnd, VK_ESCAPE);
        EXPECT_FALSE(dlg.HasEnded());
        dlg.MoveWindow(0, 0, 300, 200); // sizing lays out an empty frame
        // 7 differs from IDOK and IDCANCEL, so the result proves that this call closed the dialog
        // and none of the clicks or keys before it.
        dlg.EndDialog(7);
    });
    CWizardContainerDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_TRUE(ran);
}

// A host window with a sheet that pages are added to.
class Pages : public Windows {
protected:
    void SetUp() override {
        Windows::SetUp();
        host.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
        ASSERT_TRUE(sheet.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &host, 50));
    }
    // Takes the windows down from the child to its parent, and only then resets the simulated user
    // state.
    void TearDown() override {
        sheet.DestroyWindow();
        host.DestroyWindow();
        Windows::TearDown();
    }
    CWnd host;
    CXPropertySheet sheet;
};

TEST_F(Pages, CaptionsFollowTheLanguageAndReturnOrEscapeCloseNoPage) {
    struct Case {
        CXPropertyPage* (*make)();
        const char* english;
        const char* chinese;
    } const cases[] = {
        {[]() -> CXPropertyPage* { return new CJobManagerDlg; }, "Job Manager", " 作业管理 "},
        {[]() -> CXPropertyPage* { return new CFileManagerDlg; }, "Job Manager", " 作业管理 "},
        {[]() -> CXPropertyPage* { return new CWizardParamDlg; }, "Speed", "作业速度规划"},
        {[]() -> CXPropertyPage* { return new CWizardProcessingDlg; }, "Optimization", "作业优化"},
        {[]() -> CXPropertyPage* { return new CWizardSendDlg; }, "Send Job", "作业下发"},
        {[]() -> CXPropertyPage* { return new CWizardStartJobDlg; }, "Start Job", "启动作业"},
    };
    for (int language : {1, 0}) {
        RegisterJobWindowStrings(language);
        for (const Case& c : cases) {
            // The caption is read before the page joins the sheet, so the constructor must have
            // picked it from the strings registered at that moment.
            CXPropertyPage* page = c.make();
            const CString want = language == 1 ? CString(c.english) : CString(Utf8ToAcp(c.chinese));
            EXPECT_EQ(page->caption, want);
            ASSERT_NE(sheet.AddPage(page), nullptr);
            // Both keys go straight to the page's own window, which must still exist afterwards.
            for (UINT vk : {VK_RETURN, VK_ESCAPE})
                winport::user::PressKey(page->m_hWnd, vk);
            EXPECT_TRUE(::IsWindow(page->m_hWnd));
        }
    }
    // By now the sheet holds twelve pages, six for either language, and must lay them out at a
    // smaller size.
    sheet.MoveWindow(0, 0, 500, 400);
}

// A drive Q: over a temporary folder with two subfolders and two files.
class FileManager : public Pages {
protected:
    void SetUp() override {
        Pages::SetUp();
        std::string tmpl = qdtest::TempPath("quendry-files-XXXXXX");
        // mkdtemp replaces the X characters in place, so tmpl holds the real folder name from here
        // on.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        fs::create_directories(root / "beta" / "inner");
        fs::create_directories(root / "Alpha");
        // Five bytes, which the size column of the list must later show as 5.
        std::ofstream(root / "beta" / "b.dat") << "12345";
        std::ofstream(root / "z.txt") << "1";
        // Mapped before the page is created and added, because the tests look for Q: in its tree
        // without refreshing it.
        winport::SetDriveRoot('Q', tmpl.c_str());
        page = new CFileManagerDlg;
        ASSERT_NE(sheet.AddPage(page), nullptr);
    }
    // The page goes first, so that nothing is still showing the drive when its mapping and its
    // folder are removed.
    void TearDown() override {
        Pages::TearDown();
        winport::SetDriveRoot('Q', nullptr);
        fs::remove_all(root);
    }
    // Looks through direct children only and returns null when no text matches, which the tests
    // also use to prove that an entry is absent.
    HTREEITEM Child(HTREEITEM parent, const char* text) {
        CTreeCtrl& tree = page->m_wndShellTree;
        for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i))
            if (tree.GetItemText(i) == text)
                return i;
        return nullptr;
    }
    // Keeps the display order, so comparing the result checks the sorting as well as the content.
    std::vector<std::string> ListNames() {
        std::vector<std::string> names;
        for (int i = 0; i < page->m_wndShellList.GetItemCount(); ++i)
            names.push_back((LPCTSTR)page->m_wndShellList.GetItemText(i, 0));
        return names;
    }
    // Sends the list the notification that its header control would send its parent on a double
    // click; item is the column index.
    void HeaderDoubleClick(int item) {
        NMHEADER nm{};
        nm.hdr.hwndFrom = page->m_wndShellList.GetHeaderCtrl()->m_hWnd;
        nm.hdr.code = HDN_ITEMDBLCLICK;
        nm.iItem = item;
        page->m_wndShellList.SendMessage(WM_NOTIFY, 0, (LPARAM)&nm);
    }
    fs::path root;
    CFileManagerDlg* page = nullptr;
};

TEST_F(FileManager, TreeSelectionShowsTheFolderAndTheHeaderGoesUp) {
    CTreeCtrl& tree = page->m_wndShellTree;
    HTREEITEM computer = tree.GetRootItem();
    ASSERT_NE(computer, nullptr);
    EXPECT_TRUE(tree.GetItemState(computer, TVIS_EXPANDED) & TVIS_EXPANDED);
    HTREEITEM drive = Child(computer, "Q:");
    ASSERT_NE(drive, nullptr);
    // The drive is expanded before its subfolders are looked up.
    tree.Expand(drive, TVE_EXPAND);
    HTREEITEM beta = Child(drive, "beta");
    ASSERT_NE(beta, nullptr);
    EXPECT_NE(Child(drive, "Alpha"), nullptr);
    EXPECT_EQ(Child(drive, "z.txt"), nullptr); // folders only

    tree.SelectItem(beta);
    // Folders come before files, so b.dat is row 1 and its size is read from there.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"inner", "b.dat"}));
    EXPECT_EQ(page->m_wndShellList.GetItemText(1, 1), CString("5"));
    CString folder;
    page->m_wndShellList.GetCurrentFolder(folder);
    EXPECT_EQ(folder, CString("Q:\\beta\\"));

    HeaderDoubleClick(1); // not the first column: nothing
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"inner", "b.dat"}));
    HeaderDoubleClick(0);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Alpha", "beta", "z.txt"}));
    HeaderDoubleClick(0); // at the drive's root: stays
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Alpha", "beta", "z.txt"}));
    EXPECT_TRUE(page->m_wndShellList.IsShellContextMenuEnabled());
}

TEST_F(FileManager, FolderSelectorFillsTheEditBoxUnlessCancelled) {
    CString text;
    page->GetDlgItemText(IDC_FOLDER_TEXT, text);
    EXPECT_EQ(text, CString("c:\\"));
    // The answer has to be waiting before the click, because the click handler opens the folder
    // dialog itself.
    winport::user::AnswerNextFolderDialog(IDCANCEL, "");
    winport::user::Click(page, IDC_SELECT_FOLDER);
    EXPECT_EQ(page->m_strFolder, CString("c:\\"));
    winport::user::AnswerNextFolderDialog(IDOK, "Q:\\beta");
    winport::user::Click(page, IDC_SELECT_FOLDER);
    EXPECT_EQ(page->m_strFolder, CString("Q:\\beta"));
    page->GetDlgItemText(IDC_FOLDER_TEXT, text);
    EXPECT_EQ(text, CString("Q:\\beta"));
}

// The rows share one page and run in order, so the flags a row expects may have been set by an
// earlier one. Code 200 carries 4 but must leave 0 as the last value, while 206 must keep its -1.
TEST_F(FileManager, UpdateCodesSetTheLinkFlags) {
    struct Case {
        UINT code;
        LPARAM value;
        LONG last;
        BOOL connected, busy;
    } const cases[] = {
        {201, 5, 5, TRUE, FALSE}, {205, 6, 6, TRUE, TRUE},    {209, 9, 9, TRUE, TRUE},
        {200, 4, 0, TRUE, TRUE},  {206, -1, -1, TRUE, FALSE}, {202, 0, 0, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page->SendMessage(UM_CNC_UPDATE_PARAM, c.code, c.value), 0);
        EXPECT_EQ(page->m_lastParam, c.last) << c.code;
        EXPECT_EQ(page->m_bConnected, c.connected) << c.code;
        EXPECT_EQ(page->m_bBusy, c.busy) << c.code;
    }
}

TEST_F(FileManager, ListGrowsInHeightOnly) {
    // The sheet starts at 800 by 600 from the fixture. Its loss of 40 in height must reach the
    // list in full, its loss of 100 in width not at all.
    CRect before, after;
    page->m_wndShellList.GetWindowRect(&before);
    sheet.MoveWindow(0, 0, 700, 560); // 40 pixels less high, 100 less wide
    page->m_wndShellList.GetWindowRect(&after);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height() - 40);
}

} // namespace
