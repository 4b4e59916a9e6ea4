// The path tree sheet with its two pages: the path set tree with its files and the templates it hands to
// the design view, the path list following a real path manager, and the sheet's close box and lifetime.
#include "filesizelimit.h"
#include "lasercutpath.h"
#include "lasersweeppath.h"
#include "pagelaserpathlist.h"
#include "pagelaserpathset.h"
#include "pagetestkit.h"
#include "pathmanager.h"
#include "qdtesttmp.h"
#include "savecopies.h"
#include "sheetroutemath.h"
#include "shareduibase.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A file that cannot be opened gives an empty vector and no error, so a comparison with expected
// bytes is what reveals a missing file.
Bytes ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when the function returns. An existing file is replaced.
void WriteAll(const std::string& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// What a path writes as its design block.
Bytes DesignBlock(CBasePath& path) {
    // mkstemp replaces the XXXXXX in place, so the name has to be a writable string. Only the
    // unique name is wanted: its descriptor is closed at once and CFile opens the file anew.
    std::string name = qdtest::TempPath("toolroute-block-XXXXXX");
    const int fd = mkstemp(name.data());
    close(fd);
    {
        // The inner scope ends the CFile before the file is read back. Without it the block could
        // still lack buffered bytes.
        CFile file;
        EXPECT_TRUE(file.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite));
        path.SaveDesignToFile(file, PATHSET_VERSION);
    }
    Bytes bytes = ReadAll(name);
    unlink(name.c_str());
    return bytes;
}

// Builds one 44-byte record as the file holds it. A name longer than the field loses its tail: of
// 40 characters 31 stay, followed by the nul.
Bytes Record(int32_t kind, int32_t level, const char* name, int32_t type) {
    tagPATHSETITEM r{};
    // Zeroing also fixes the bytes behind a short name, which the byte-for-byte comparison covers.
    r.nKind = kind;
    r.nLevel = level;
    memcpy(r.szName, name, std::min(strlen(name), sizeof r.szName - 1)); // r is zeroed: the name ends in nul
    r.nDesignType = type;
    const BYTE* p = reinterpret_cast<const BYTE*>(&r);
    return Bytes(p, p + sizeof r);
}

// The path a test's template dialog hands out, able to count and answer its parameter editing.
class EditablePath : public CLaserCutPath {
public:
    EditablePath() : CLaserCutPath(0, 0) {}
    // Returns 1 with a changed name, as a confirmed edit would, and keeps the manager it was given
    // so that a test can check which one arrived.
    int EditPara(CString& name, CPathManager* manager) override {
        editedWith = manager;
        name = "edited";
        return 1;
    }
    CPathManager* editedWith = nullptr;
};

// The template dialog of the tests: the next kind and name the "user" confirms, or a cancel.
struct TemplateDialog {
    static inline bool cancel = false;
    static inline float speed = 10;
    static inline bool editable = false;
    // Each confirmed template gets the next speed and a name made from it: the first is tmpl10
    // with speed 10, the second tmpl11 with 11. This lets a test recognise a template by either
    // value. A cancel returns before the increment and uses up no number.
    static CBasePath* Run(int type, CString& name) {
        if (cancel)
            return nullptr;
        CLaserBasePath* path = nullptr;
        if (type == DESIGN_PATH_LASER_SWEEP)
            path = new CLaserSweepPath(0, 0);
        else
            path = editable ? new EditablePath : new CLaserCutPath(0, 0);
        path->SetLaserSpeed(speed);
        name.Format("tmpl%g", speed);
        speed += 1;
        return path;
    }
};

// A view standing in for the design view: it records the requests of the pages.
class RecordingView : public CView {
public:
    void OnDraw(CDC*) override {}
    struct Got {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Got> got;

protected:
    // Notes the three request messages and still passes them on to CView. Nothing here carries out
    // a request, so the paths named in it stay as they were.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PATHAPPLY || message == WM_PATHLISTDELETE || message == WM_PATHLISTCHANGE)
            got.push_back({message, wParam, lParam});
        return CView::WindowProc(message, wParam, lParam);
    }
};

class PathTreeSheet : public PageFolderTest {
protected:
    // The order matters: the frame is the parent of the view and the sheet, and the view must be
    // the active one before a page sends its requests to it.
    void SetUp() override {
        PageFolderTest::SetUp();
        TemplateDialog::cancel = false;
        TemplateDialog::speed = 10;
        TemplateDialog::editable = false;
        SetPathTemplateDialog(&TemplateDialog::Run);
        ASSERT_TRUE(m_frame.Create(nullptr, "main"));
        m_app.m_pMainWnd = &m_frame;
        ASSERT_TRUE(m_view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_frame,
                                  AFX_IDW_PANE_FIRST));
        m_frame.SetActiveView(&m_view);
        OpenSheet();
    }
    // Undoes SetUp backwards, the sheet going before the view and the frame it was created on.
    void TearDown() override {
        CloseSheet();
        SetPathTemplateDialog(nullptr);
        m_view.DestroyWindow();
        m_app.m_pMainWnd = nullptr;
        m_frame.DestroyWindow();
        PageFolderTest::TearDown();
    }

    // As the design view makes it: both pages bound to the manager, the list registered, the sheet hidden.
    void OpenSheet() {
        m_sheet = new CSheetRoutemath("Paths", &m_frame);
        m_set = new CPageLaserPathSet;
        m_list = new CPageLaserPathList;
        m_sheet->AddPage(m_set);
        m_sheet->AddPage(m_list);
        ASSERT_TRUE(m_sheet->Create(&m_frame, WS_POPUP | WS_CAPTION | WS_SYSMENU));
        // A property page gets its window only when it is first activated. Visiting both pages
        // creates both trees, which SetTree and ListTree need; the last call returns to the path
        // set page.
        m_sheet->SetActivePage(0);
        m_sheet->SetActivePage(1);
        m_sheet->SetActivePage(0);
        m_set->SetRelPathmanager(&m_manager);
        m_list->SetRelPathmanager(&m_manager);
        m_manager.SetRelListPage(m_list);
    }
    void CloseSheet() {
        // The manager outlives the sheet, so it must let go of the list page before that page is
        // gone. With m_sheet already null the delete does nothing, which makes a second call
        // harmless.
        m_manager.SetRelListPage(nullptr);
        delete m_sheet;
        m_sheet = nullptr;
    }

    CTreeCtrl& SetTree() { return *static_cast<CTreeCtrl*>(m_set->GetDlgItem(IDC_PATHSET_TREE)); }
    CTreeCtrl& ListTree() { return *static_cast<CTreeCtrl*>(m_list->GetDlgItem(IDC_PATHLIST_TREE)); }
    // SendMessage returns only after the command has been handled, so a test can look at the tree
    // on its next line.
    void SetCommand(UINT id) { m_set->SendMessage(WM_COMMAND, id); }
    void ListCommand(UINT id) { m_list->SendMessage(WM_COMMAND, id); }
    // File and WinFile name the same file in two notations: the pages are given the WinFile form,
    // the test's own reads and writes use the native one.
    std::string File(const char* name) const { return m_native + "/" + name; }
    CString WinFile(const char* name) const { return winport::GetProgramFolder() + name; }

    std::vector<HTREEITEM> Children(CTreeCtrl& tree, HTREEITEM parent) {
        std::vector<HTREEITEM> out;
        for (HTREEITEM h = tree.GetChildItem(parent); h; h = tree.GetNextSiblingItem(h))
            out.push_back(h);
        return out;
    }
    // The tree as text: one "level:text[:speed]" per item in pre-order; the speeds of the templates of a
    // path set tree, not of the list's items (whose data are element ids or the manager's paths).
    std::string Shape(CTreeCtrl& tree) {
        const bool templates = &tree == &SetTree();
        std::string out;
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM h, int level) {
            for (; h; h = tree.GetNextSiblingItem(h)) {
                out += std::to_string(level) + ":" + (LPCTSTR)tree.GetItemText(h);
                // The item data holds a CBasePath pointer, so it is first turned back into exactly
                // that type and only then cast down to the laser path. The root and the groups
                // hold zero and get no speed.
                if (auto* p = !templates ? nullptr
                                         : static_cast<CLaserBasePath*>(
                                               reinterpret_cast<CBasePath*>(tree.GetItemData(h))))
                    out += ":" + std::to_string((int)p->GetLaserSpeed());
                out += " ";
                walk(tree.GetChildItem(h), level + 1);
            }
        };
        walk(tree.GetRootItem(), 0);
        return out;
    }

    // The new group is the last child of the root, and the name goes in through its label edit.
    HTREEITEM AddGroup(const char* name) {
        SetCommand(ID_PATHMAN_ADDNEWGROUP);
        CTreeCtrl& tree = SetTree();
        HTREEITEM group = Children(tree, tree.GetRootItem()).back();
        winport::user::EditTreeLabel(tree.m_hWnd, group, name);
        return group;
    }
    // Returns the last child of the item that should have received the template. After a cancelled
    // dialog this is an older template, and that item must then already have a child.
    HTREEITEM AddTemplate(HTREEITEM select, UINT command) {
        CTreeCtrl& tree = SetTree();
        tree.SelectItem(select);
        SetCommand(command);
        // Item data other than zero marks a template, whose parent receives the new one. A group
        // or the root receives it itself, and no selection means the root.
        HTREEITEM parent = select && tree.GetItemData(select) ? tree.GetParentItem(select) : select;
        return Children(tree, parent ? parent : tree.GetRootItem()).back();
    }

    // The tree of the file tests: a group of a cut and a sweep template, an empty group, a template at the
    // root with a 40-character name.
    void BuildSample() {
        // In a fresh fixture the three templates get the speeds 10, 11 and 12, in the order they
        // are added. The expected shapes rely on these numbers.
        CTreeCtrl& tree = SetTree();
        HTREEITEM group = AddGroup("cuts");
        AddTemplate(group, ID_PATHMAN_ADDCUT);
        AddTemplate(group, ID_PATHMAN_ADDSWEEP);
        AddGroup("empty");
        tree.SelectItem(nullptr);
        HTREEITEM loose = AddTemplate(nullptr, ID_PATHMAN_ADDCUT);
        tree.SetItemText(loose, "0123456789012345678901234567890123456789");
    }

    CWinApp m_app;
    CFrameWnd m_frame;
    RecordingView m_view;
    CPathManager m_manager;
    // Must be null once the sheet has destroyed itself, since CloseSheet deletes whatever is set
    // here. The two pages below belong to the sheet and are not deleted by the fixture.
    CSheetRoutemath* m_sheet = nullptr;
    CPageLaserPathSet* m_set = nullptr;
    CPageLaserPathList* m_list = nullptr;
};

TEST_F(PathTreeSheet, PathSetFileHasItsLayoutByteForByte) {
    BuildSample();
    CString name = WinFile("sample.pds");
    ASSERT_TRUE(m_set->SavePathSetToFile(name));

    CTreeCtrl& tree = SetTree();
    auto top = Children(tree, tree.GetRootItem());
    auto cuts = Children(tree, top[0]);
    // The header is the 22 characters of the magic padded with zeros to 128 bytes, then a 4-byte
    // version. The first record therefore starts at offset 132.
    Bytes want(128, 0);
    memcpy(want.data(), "PATHDESIGNSETQWN760815", 22);
    const int32_t version = 100;
    want.insert(want.end(), (const BYTE*)&version, (const BYTE*)&version + 4);
    auto add = [&](const Bytes& b) { want.insert(want.end(), b.begin(), b.end()); };
    // The expected blocks come from the very paths in the tree. The test thus pins where a block
    // stands and how long it is, not what a path writes into it.
    auto block = [&](HTREEITEM h) { return DesignBlock(*reinterpret_cast<CBasePath*>(tree.GetItemData(h))); };
    // The kind is 0 for the root, 1 for a group and 2 for a template, and only a template record
    // is followed by a design block. The level alone would not do: the group "empty" and the loose
    // template are both at level 1.
    add(Record(0, 0, "Path sets", 0));
    add(Record(1, 1, "cuts", 0));
    add(Record(2, 2, "tmpl10", 1));
    add(block(cuts[0]));
    add(Record(2, 2, "tmpl11", 2));
    add(block(cuts[1]));
    add(Record(1, 1, "empty", 0));
    add(Record(2, 1, "0123456789012345678901234567890", 1)); // cut to 31 bytes
    add(block(top[2]));
    EXPECT_EQ(ReadAll(File("sample.pds")), want);
}

TEST_F(PathTreeSheet, SavedSetLoadsBackWithEveryValueAndASecondFileReplacesIt) {
    BuildSample();
    CString first = WinFile("first.pds");
    ASSERT_TRUE(m_set->SavePathSetToFile(first));
    const std::string before = Shape(SetTree());

    SetCommand(ID_PATHMAN_CREATENEW); // a new set, its root being renamed
    winport::user::EditTreeLabel(SetTree().m_hWnd, SetTree().GetRootItem(), "other");
    // The sample used the speeds 10 to 12, so this template is tmpl13.
    AddTemplate(SetTree().GetRootItem(), ID_PATHMAN_ADDSWEEP);
    CString second = WinFile("second.pds");
    ASSERT_TRUE(m_set->SavePathSetToFile(second));
    EXPECT_EQ(Shape(SetTree()), "0:other 1:tmpl13:13 ");

    ASSERT_TRUE(m_set->LoadPathSetFromFile(first));
    EXPECT_EQ(Shape(SetTree()), "0:Path sets 1:cuts 2:tmpl10:10 2:tmpl11:11 1:empty "
                                "1:0123456789012345678901234567890:12 ");
    // The tree kept all 40 characters until the set was loaded from the file, which holds 31.
    EXPECT_NE(before, Shape(SetTree())); // only by the cut name
    CString again = WinFile("again.pds");
    ASSERT_TRUE(m_set->SavePathSetToFile(again));
    // Once a name has been cut, saving and loading change nothing more.
    EXPECT_EQ(ReadAll(File("again.pds")), ReadAll(File("first.pds")));

    ASSERT_TRUE(m_set->LoadPathSetFromFile(second)); // the first set's templates are gone (sanitizers)
    EXPECT_EQ(Shape(SetTree()), "0:other 1:tmpl13:13 ");
}

// Two outcomes are checked. A header or record with an unknown value is refused and the tree stays
// as it was; a file that ends early after its first template loads with the items that were
// complete.
TEST_F(PathTreeSheet, DamagedFilesKeepWhatTheyShould) {
    BuildSample();
    CString good = WinFile("good.pds");
    ASSERT_TRUE(m_set->SavePathSetToFile(good));
    const Bytes bytes = ReadAll(File("good.pds"));
    // The set is loaded once before its shape is taken, because the cases also start from the
    // loaded tree with its cut name.
    ASSERT_TRUE(m_set->LoadPathSetFromFile(good));
    const std::string full = Shape(SetTree());
    const size_t cutBlock = DesignBlock(*reinterpret_cast<CBasePath*>(SetTree().GetItemData(Children(
                                            SetTree(), Children(SetTree(), SetTree().GetRootItem())[0])[0])))
                                .size();

    struct Case {
        const char* what;
        Bytes file;
        bool loads;
        std::string shape;
    };
    Bytes otherMagic = bytes;
    otherMagic[3] = 'X';
    // Header and version take 132 bytes, the records of the root and of "cuts" 44 each, so the
    // first template record starts at 220.
    const size_t firstTemplate = 132 + 44 * 2;
    // Ends 20 bytes into the second template's record. The next one holds that record whole but
    // only 10 bytes of its design block; in both, only the first template may appear.
    Bytes inRecord(bytes.begin(), bytes.begin() + firstTemplate + 44 + (long)cutBlock + 20);
    Bytes inBlock(bytes.begin(), bytes.begin() + firstTemplate + 44 + (long)cutBlock + 44 + 10);
    // A template of a group before any group record.
    Bytes orphan(bytes.begin(), bytes.begin() + 132 + 44);
    // The record claims level 2 although no group precedes it. It is followed by the first
    // template's block, hence the speed 10, and must end up directly under the root.
    const Bytes tmpl = Record(2, 2, "orphan", 1);
    orphan.insert(orphan.end(), tmpl.begin(), tmpl.end());
    orphan.insert(orphan.end(), bytes.begin() + firstTemplate + 44,
                  bytes.begin() + firstTemplate + 44 + (long)cutBlock);
    // One changed byte: a version, a record kind or a design type this version does not know.
    const auto changed = [&](size_t offset, BYTE value) {
        Bytes b = bytes;
        b[offset] = value;
        return b;
    };
    // The offsets follow from the layout: 128 is the low byte of the version, 132 the root's kind,
    // 176 the group's kind, and 40 bytes into a record its design type.
    const Case cases[] = {
        {"other magic", otherMagic, false, full},
        {"unknown version", changed(128, 101), false, full},
        {"root of another kind", changed(132, 3), false, full},
        {"group of an unknown kind", changed(132 + 44, 7), false, full},
        {"template of an unknown design type", changed(firstTemplate + 40, 9), false, full},
        {"template record of an unknown kind", changed(firstTemplate, 9), false, full},
        {"cut inside a record", inRecord, true, "0:Path sets 1:cuts 2:tmpl10:10 "},
        {"cut inside a design block", inBlock, true, "0:Path sets 1:cuts 2:tmpl10:10 "},
        {"template before any group", orphan, true, "0:Path sets 1:orphan:10 "},
        {"header only", Bytes(bytes.begin(), bytes.begin() + 100), false, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the good set, so that a refused file is seen to leave it alone
        // and no case inherits the tree of the one before.
        ASSERT_TRUE(m_set->LoadPathSetFromFile(good));
        WriteAll(File("bad.pds"), c.file);
        CString bad = WinFile("bad.pds");
        EXPECT_EQ(m_set->LoadPathSetFromFile(bad), c.loads ? TRUE : FALSE);
        EXPECT_EQ(Shape(SetTree()), c.shape);
    }
    CString missing = WinFile("missing.pds");
    EXPECT_FALSE(m_set->LoadPathSetFromFile(missing));
}

// A full disk while the set is saved over its file: the old file stays whole and the save says so.
TEST_F(PathTreeSheet, FailedSaveKeepsTheOldFile) {
    BuildSample();
    CString name = WinFile("kept.pds");
    ASSERT_TRUE(m_set->SavePathSetToFile(name));
    const Bytes before = ReadAll(File("kept.pds"));
    AddTemplate(SetTree().GetRootItem(), ID_PATHMAN_ADDSWEEP);
    {
        // The set has one template more than the old file, so it cannot fit into half that file's
        // size and the write must break off.
        FileSizeLimit full(before.size() / 2);
        EXPECT_FALSE(m_set->SavePathSetToFile(name));
    }
    EXPECT_EQ(ReadAll(File("kept.pds")), before);
    EXPECT_EQ(qdtest::SaveCopiesBeside(File("kept.pds")), 0);
}

TEST_F(PathTreeSheet, TemplatesGoToTheSelectionsGroupAndTheViewGetsAtMostSixteen) {
    CTreeCtrl& tree = SetTree();
    HTREEITEM group = AddGroup("many");
    // With a template selected, the following ones must join its group and not become its
    // children.
    HTREEITEM first = AddTemplate(group, ID_PATHMAN_ADDCUT);
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(tree.GetParentItem(AddTemplate(first, ID_PATHMAN_ADDCUT)),
                  group); // beside the selected one
    TemplateDialog::cancel = true;
    AddTemplate(group, ID_PATHMAN_ADDSWEEP);
    EXPECT_EQ(Children(tree, group).size(), 20u);

    tagDESIGNTEMPLATES got{};
    tree.SelectItem(group);
    // The message returns the same number it puts into nCount. The group holds 20 templates, and
    // the first 16 are handed over in tree order.
    EXPECT_EQ(m_set->SendMessage(WM_GETDESIGNTEMPLATES, 0, (LPARAM)&got), 16);
    EXPECT_EQ(got.nCount, 16);
    // The pointers are those stored in the tree, not copies, so they are good only while their
    // items exist.
    EXPECT_EQ(got.pPaths[15], (CBasePath*)tree.GetItemData(Children(tree, group)[15]));
    tree.SelectItem(first);
    EXPECT_EQ(m_set->SendMessage(WM_GETDESIGNTEMPLATES, 0, (LPARAM)&got), 1);
    EXPECT_EQ(got.pPaths[0], (CBasePath*)tree.GetItemData(first));
    tree.SelectItem(tree.GetRootItem());
    EXPECT_EQ(m_set->SendMessage(WM_GETDESIGNTEMPLATES, 0, (LPARAM)&got), 0);
    EXPECT_EQ(got.nCount, 0);

    // The apply commands ask the active view; it fetches the templates itself.
    SetCommand(ID_PATHMAN_APPLY);
    SetCommand(ID_PATH_PARTFILL);
    SetCommand(ID_PATH_COLORAPPLY);
    ASSERT_EQ(m_view.got.size(), 3u);
    for (WPARAM i = 0; i < 3; ++i) {
        EXPECT_EQ(m_view.got[i].message, WM_PATHAPPLY);
        EXPECT_EQ(m_view.got[i].wParam, i + 1);
    }

    // Deleting: the root stays; a group goes with its templates.
    SetCommand(ID_PATHMAN_DELETE);
    // The root, the group and its 20 templates make 22 items.
    EXPECT_EQ(tree.GetCount(), 22u);
    tree.SelectItem(group);
    SetCommand(ID_PATHMAN_DELETE);
    EXPECT_EQ(tree.GetCount(), 1u);
}

TEST_F(PathTreeSheet, PopupMenuRenameAndParameterEditing) {
    CTreeCtrl& tree = SetTree();
    // This must precede AddTemplate: the cast to EditablePath further down holds only if the
    // dialog made such a path.
    TemplateDialog::editable = true;
    HTREEITEM item = AddTemplate(tree.GetRootItem(), ID_PATHMAN_ADDCUT);
    tree.SelectItem(item);

    winport::user::ClearPopupMenus(); // menus other tests showed
    // The answer is queued before the click because the menu opens and is answered while the click
    // is being handled.
    winport::user::AnswerNextPopupMenu(ID_PATH_CHANGEATTR);
    winport::user::ClickAt(tree.m_hWnd, CPoint(5, 5), true);
    ASSERT_EQ(winport::user::PopupMenus().size(), 1u);
    EXPECT_EQ(winport::user::PopupMenus()[0].commands.size(), 14u); // sub-menu 0
    EXPECT_EQ(tree.GetItemText(item), "edited");
    EXPECT_EQ(static_cast<EditablePath*>(reinterpret_cast<CBasePath*>(tree.GetItemData(item)))->editedWith,
              &m_manager);

    SetCommand(ID_PATHMAN_CHANGENAME);
    // The edit control exists only while the label is being edited, so it shows that the command
    // began the renaming and that the new text ended it.
    ASSERT_NE(tree.GetEditControl(), nullptr);
    winport::user::EditTreeLabel(tree.m_hWnd, item, "renamed");
    EXPECT_EQ(tree.GetItemText(item), "renamed");
    EXPECT_EQ(tree.GetEditControl(), nullptr);
}

TEST_F(PathTreeSheet, TheLastSavedFileOpensWithTheNextPage) {
    BuildSample();
    CString ini = PATHSET_INI_FILE;
    GetINIFileName(ini);
    char path[256] = {};

    // A file that cannot be made leaves the setting.
    winport::user::AnswerNextFileDialog({IDOK, {m_native + "/no/such/folder/x.pds"}});
    SetCommand(ID_PATH_SAVECURR);
    GetPrivateProfileString(PATHSET_INI_SECTION, PATHSET_INI_KEY, "", path, sizeof path, ini);
    EXPECT_STREQ(path, "");

    winport::user::AnswerNextFileDialog({IDOK, {File("last.pds")}});
    SetCommand(ID_PATH_SAVECURR);
    GetPrivateProfileString(PATHSET_INI_SECTION, PATHSET_INI_KEY, "", path, sizeof path, ini);
    EXPECT_NE(std::string(path).find("last.pds"), std::string::npos);

    CloseSheet();
    OpenSheet();
    // The name of 31 characters proves that the tree came from the file, as the tree before the
    // sheet was closed still had all 40.
    EXPECT_EQ(Shape(SetTree()), "0:Path sets 1:cuts 2:tmpl10:10 2:tmpl11:11 1:empty "
                                "1:0123456789012345678901234567890:12 ");
}

TEST_F(PathTreeSheet, ASaveThatFailsIsShownAndKeepsTheSetting) {
    BuildSample();
    winport::user::AnswerNextFileDialog({IDOK, {File("full.pds")}});
    // The returned text must name the file, so that the user learns which save failed.
    const std::string named = ExpectSaveFails([&] { SetCommand(ID_PATH_SAVECURR); });
    EXPECT_NE(named.find("full.pds"), std::string::npos);
    CString ini = PATHSET_INI_FILE;
    GetINIFileName(ini);
    char path[256] = {};
    GetPrivateProfileString(PATHSET_INI_SECTION, PATHSET_INI_KEY, "", path, sizeof path, ini);
    EXPECT_STREQ(path, "");
}

TEST_F(PathTreeSheet, PathListFollowsARealManager) {
    CTreeCtrl& tree = ListTree();
    auto cut = [](int element) { return new CLaserCutPath(element, 0); };
    CBasePath* a1 = cut(3);
    m_manager.AddNewPath(a1);
    m_manager.AddNewPath(cut(3));
    CBasePath* b = new CLaserSweepPath(7, 0);
    m_manager.AddNewPath(b);
    // Both cuts of element 3 hang under a single element item. They have the same path name, so a1
    // serves for both.
    EXPECT_EQ(Shape(tree), "0:Paths 1:Element 3 2:" + std::string(a1->GetPathName()) +
                               " 2:" + std::string(a1->GetPathName()) +
                               " 1:Element 7 2:" + std::string(b->GetPathName()) + " ");

    m_manager.DeletePath(b); // the element's last path takes its item along
    EXPECT_EQ(Children(tree, tree.GetRootItem()).size(), 1u);
    m_manager.AddNewPath(cut(7));
    // Element 7 must get a new item, as its former one went with its last path.
    EXPECT_EQ(Children(tree, tree.GetRootItem()).size(), 2u);

    // Requests to the view: the root sends nothing, an element its id, a path itself.
    tree.SelectItem(tree.GetRootItem());
    ListCommand(ID_PATHLIST_DELETE);
    ListCommand(ID_PATHLIST_CHANGE);
    EXPECT_TRUE(m_view.got.empty());
    HTREEITEM element = Children(tree, tree.GetRootItem())[0];
    tree.SelectItem(element);
    ListCommand(ID_PATHLIST_DELETE);
    // A change request needs a path: with an element selected nothing is sent. Hence the three
    // requests counted below are the element's delete, the path's delete and the path's change.
    ListCommand(ID_PATHLIST_CHANGE);
    tree.SelectItem(Children(tree, element)[0]);
    winport::user::AnswerNextPopupMenu(ID_PATHLIST_DELETE);
    winport::user::ClickAt(tree.m_hWnd, CPoint(5, 5), true);
    // The recording view has not acted on the delete request, so a1 is still selected and can be
    // sent again.
    ListCommand(ID_PATHLIST_CHANGE);
    ASSERT_EQ(m_view.got.size(), 3u);
    EXPECT_EQ(m_view.got[0].message, WM_PATHLISTDELETE);
    EXPECT_EQ(m_view.got[0].wParam, 3u);
    EXPECT_EQ(m_view.got[0].lParam, 0);
    EXPECT_EQ(m_view.got[1].wParam, 0u);
    EXPECT_EQ(m_view.got[1].lParam, (LPARAM)a1);
    EXPECT_EQ(m_view.got[2].message, WM_PATHLISTCHANGE);
    EXPECT_EQ(m_view.got[2].lParam, (LPARAM)a1);

    // Given an element id instead of a path, this removes both cuts of element 3; the next call
    // clears the cut left on element 7.
    m_manager.DeletePath(3);
    m_manager.DeleteAllPath();
    EXPECT_EQ(Shape(tree), "0:Paths ");
    // An entry for element 7 left over from before would lead to an item that is gone.
    m_manager.AddNewPath(cut(7)); // the element map starts afresh
    EXPECT_EQ(Children(tree, tree.GetRootItem()).size(), 1u);
}

TEST_F(PathTreeSheet, CloseBoxHidesAndThePagesKeepTheirState) {
    m_sheet->ShowWindow(SW_SHOW);
    AddGroup("kept");
    m_manager.AddNewPath(new CLaserCutPath(1, 0));
    const std::string set = Shape(SetTree()), list = Shape(ListTree());
    m_sheet->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    // The window must survive the close box and only become invisible, since the pages keep their
    // trees in it.
    EXPECT_TRUE(::IsWindow(m_sheet->m_hWnd));
    EXPECT_FALSE(m_sheet->IsWindowVisible());
    m_sheet->ShowWindow(SW_SHOW);
    EXPECT_EQ(Shape(SetTree()), set);
    EXPECT_EQ(Shape(ListTree()), list);

    // Destroyed with its window, the sheet takes its pages and itself along (the sanitizers watch).
    m_manager.SetRelListPage(nullptr);
    m_sheet->DestroyWindow();
    // The object is gone with its window. Without this, CloseSheet in TearDown would delete it a
    // second time.
    m_sheet = nullptr;
}

} // namespace
