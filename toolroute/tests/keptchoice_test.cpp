// The chosen row of the tool-path lists: a command acts on the row the list shows chosen, kept by what it
// names while the list is filled again or grows, or it is refused and the user is told. The mark a list
// view keeps of the last row clicked, and a position remembered from a row no longer shown, never stand
// in for a choice.
#include "dlglaserpath.h"
#include "dlgpowertable.h"
#include "dlgtooledit.h"
#include "foldout.h"
#include "outdlgids.h"
#include "outsetids.h"
#include "outsetpages.h"
#include "pathdlgtestkit.h"
#include "recfile.h"
#include "toolparafile.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

class KeptChoiceTest : public PathDialogTest {
public:
    // The named configurations of the laser cut dialog as the record file holds them: name and priority.
    std::vector<std::pair<std::string, int>> Configurations() {
        CFileRecPara rec;
        CString path = "lasercut.cfg";
        GetUserRecFileName(path);
        rec.SetRecParaFileName(path);
        rec.SetRecParaLength(DLG_LASERCUT_SIZE);
        std::vector<std::pair<std::string, int>> out;
        CFile file;
        if (!rec.OpenRecParaFile(file))
            return out;
        CStringArray names;
        CWordArray indices;
        const int n = rec.GetRecNameIndexArray(file, names, indices);
        for (int i = 0; i < n; ++i) {
            CDlgLaserCut reader;
            EXPECT_TRUE(rec.MoveToCurrRec(file, indices[i]));
            tagRECPARAHEAD head{};
            file.Read(&head, sizeof head);
            reader.ReadPara(file);
            out.emplace_back(std::string(names[i]), reader.m_nPriority);
        }
        return out;
    }
    // Each case starts without named configurations.
    static void ForgetConfigurations() {
        CString path = "lasercut.cfg";
        GetUserRecFileName(path);
        std::filesystem::remove(winport::NativePath(path));
    }
    static void SaveConfiguration(CDlgLaserCut& d, const char* name, const char* priority) {
        Type(&d, IDC_PATHDLG_PRIORITY, priority);
        d.m_comboConfig.SetWindowText(name);
        AnswerNextPopupMenu(ID_PATHCONFIG_SAVENEW);
        Click(&d, IDC_PATHDLG_TEMPLATE);
    }
    // The laser cut dialog without stored configurations, given two, "first" and "second" (priorities 1
    // and 2); the driver acts on it, then it is cancelled.
    void RunConfigurations(std::function<void(CDlgLaserCut&)> driver) {
        ForgetConfigurations();
        CDlgLaserCut dlg;
        Run<CDlgLaserCut>(dlg, [&](CDlgLaserCut& d) {
            SaveConfiguration(d, "first", "1");
            SaveConfiguration(d, "second", "2");
            driver(d);
            Click(&d, IDCANCEL);
        });
    }
    static void ChangeConfiguration(CDlgLaserCut& d) {
        AnswerNextPopupMenu(ID_PATHCONFIG_CHANGE);
        Click(&d, IDC_PATHDLG_TEMPLATE);
    }
    static void AddBend(CDialog& d, const char* bend, const char* rebound) {
        Type(&d, IDC_REBOUND_BEND, bend);
        Type(&d, IDC_REBOUND_VALUE, rebound);
        Click(&d, IDC_REBOUND_ADD);
    }
    // The rebound dialog with bends 5 and 10 in its table; the driver acts on it, then it is cancelled.
    static void RunRebound(std::function<void(CDlgReboundTest&, CListCtrl&)> driver) {
        CDlgReboundTest dlg;
        OnNextModal<CDlgReboundTest>([&](CDlgReboundTest& d) {
            AddBend(d, "5", "0.5");
            AddBend(d, "10", "1");
            driver(d, *static_cast<CListCtrl*>(d.GetDlgItem(IDC_REBOUND_LIST)));
            d.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }
    static std::vector<double> Bends(const CDlgReboundTest& d) {
        std::vector<double> v;
        for (INT_PTR i = 0; i < d.m_arrBend.GetSize(); ++i)
            v.push_back(d.m_arrBend[i]);
        return v;
    }
    // The row the user clicks: selected and marked, as a click leaves it.
    static void ClickRow(CListCtrl& list, int row) { list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
    // The user takes the selection off the row again (a control click): the mark stays where it was.
    static void Unselect(CListCtrl& list, int row) { list.SetItemState(row, 0, LVIS_SELECTED); }
};

struct ChoiceCase {
    const char* list;
    const char* situation;
    std::function<void(KeptChoiceTest&)> run;
};

TEST_F(KeptChoiceTest, CommandsActOnTheRowShownChosenOrAreRefusedAndTold) {
    const std::vector<ChoiceCase> cases = {
        {"path configurations", "none chosen: the edit shows the path's name",
         [](KeptChoiceTest& t) {
             t.RunConfigurations([](CDlgLaserCut& d) {
                 EXPECT_EQ(d.m_comboConfig.GetCurSel(), -1);
                 Type(&d, IDC_PATHDLG_PRIORITY, "9");
                 ClearMessageBoxes();
                 ChangeConfiguration(d);
                 ASSERT_EQ(MessageBoxes().size(), 1u);
                 EXPECT_EQ(MessageBoxes()[0].text.rfind("No configuration is chosen.", 0), 0u);
             });
             // The first configuration is not overwritten in the place of none.
             EXPECT_EQ(t.Configurations(),
                       (std::vector<std::pair<std::string, int>>{{"first", 1}, {"second", 2}}));
         }},
        {"path configurations", "one chosen, then more saved",
         [](KeptChoiceTest& t) {
             t.RunConfigurations([](CDlgLaserCut& d) {
                 Select(&d, IDC_PATHDLG_CONFIG, 1);
                 SaveConfiguration(d, "third", "3");
                 Type(&d, IDC_PATHDLG_PRIORITY, "8");
                 d.m_comboConfig.SetWindowText("second");
                 ClearMessageBoxes();
                 ChangeConfiguration(d);
                 EXPECT_TRUE(MessageBoxes().empty());
             });
             EXPECT_EQ(t.Configurations(),
                       (std::vector<std::pair<std::string, int>>{{"first", 1}, {"second", 8}, {"third", 3}}));
         }},
        {"rebound table", "a row clicked, then its selection taken off",
         [](KeptChoiceTest&) {
             RunRebound([](CDlgReboundTest& d, CListCtrl& list) {
                 ClickRow(list, 1);
                 Unselect(list, 1);
                 ASSERT_EQ(list.GetSelectionMark(), 1);
                 Click(&d, IDC_REBOUND_DELETE);
                 EXPECT_EQ(Bends(d), (std::vector<double>{5.0, 10.0}));
             });
         }},
        {"rebound table", "a row chosen, then a row added before it",
         [](KeptChoiceTest&) {
             RunRebound([](CDlgReboundTest& d, CListCtrl& list) {
                 ClickRow(list, 1);
                 Click(&d, IDC_REBOUND_DELETE); // the row chosen goes, not the one at its place later
                 EXPECT_EQ(Bends(d), (std::vector<double>{5.0}));
                 AddBend(d, "10", "1");
                 ClickRow(list, 1);
                 AddBend(d, "2", "0.2"); // the table is shown again: no row is shown chosen
                 EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
                 Click(&d, IDC_REBOUND_DELETE);
                 EXPECT_EQ(Bends(d), (std::vector<double>{2.0, 5.0, 10.0}));
             });
         }},
        {"output tools", "a row clicked, another selected",
         [](KeptChoiceTest&) {
             std::vector<tagTOOLPARA> tools;
             for (const char* name : {"Flat", "Ball", "Vee"}) {
                 tagTOOLPARA tool{};
                 std::snprintf(tool.szName, sizeof tool.szName, "%s", name);
                 tool.nID = -1;
                 tool.nID = AddToolPara(tool);
                 ASSERT_GE(tool.nID, 0);
                 tools.push_back(tool);
             }
             CPageOutToolSlct page;
             page.AddToolParas(tools);
             std::vector<std::string> opened; // the tool the library shows chosen
             auto library = [&] {
                 OnNextModal(IDD_TOOL_EDIT, [&](CDialog& d) {
                     auto* names = static_cast<CListBox*>(d.GetDlgItem(IDC_LISTTOOLNAME));
                     CString name;
                     if (names->GetCurSel() >= 0)
                         names->GetText(names->GetCurSel(), name);
                     opened.push_back((LPCTSTR)name);
                     Click(&d, IDCANCEL);
                 });
                 Click(&page, IDC_OUTTOOL_LIBRARY);
             };
             KeptChoiceTest::RunSheet({&page}, [&](CPropertySheet& s) {
                 ClickRow(page.m_list, 2);
                 Unselect(page.m_list, 2);
                 ClickRow(page.m_list, 0);
                 page.m_list.SetSelectionMark(2); // a mark left behind by an earlier click
                 library();
                 Unselect(page.m_list, 0);
                 Click(&page, IDC_OUTTOOL_LIBRARY); // nothing chosen: no library opens on the marked row
                 Click(&s, IDCANCEL);
             });
             EXPECT_EQ(opened, (std::vector<std::string>{"Flat"}));
         }},
        {"power curve points", "a point chosen, then a named curve recalled",
         [](KeptChoiceTest&) {
             CDlgPowerTable dlg;
             OnNextModal<CDlgPowerTable>([](CDlgPowerTable& d) {
                 Type(&d, IDC_PTABLE_RECORD, "stored");
                 Click(&d, IDC_PTABLE_SAVENEW);
                 const int stored = d.m_Curve.nLevel[3];
                 Select(&d, IDC_PTABLE_LIST, 3);
                 Type(&d, IDC_PTABLE_X, "200");
                 KeptChoiceTest::Spin(d, IDC_PTABLE_XSPIN, 0);
                 ASSERT_EQ(d.m_Curve.nLevel[3], 200);
                 Select(&d, IDC_PTABLE_RECORD, 0);
                 // The point stays chosen and shows its value in the curve now shown.
                 EXPECT_EQ(d.m_list.GetCurSel(), 3);
                 EXPECT_EQ(atoi(Text(d, IDC_PTABLE_X)), stored);
                 KeptChoiceTest::Spin(d, IDC_PTABLE_XSPIN, 0); // stores the field: the point as shown
                 EXPECT_EQ(d.m_Curve.nLevel[3], stored);
                 Click(&d, IDCANCEL);
             });
             dlg.DoModal();
         }},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::string(c.list) + ": " + c.situation);
        c.run(*this);
    }
}

} // namespace
