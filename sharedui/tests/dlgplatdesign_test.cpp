// The platform design panel (tables, colour lines, editing an entry) and the colour parameter dialog
// (enabling, halving, the count limits, the style sheet).
#include "savecopies.h"
#include "dialogtestdir.h"
#include "dlgplatdesign.h"
#include "filesizelimit.h"
#include "platparafile.h"
#include "savereport.h"

#include <cstdlib>
#include <cstring>

namespace {

// Drives the design panel and the colour parameter dialog against a table file in the test's own
// folder. The panel works directly on m_entries through a pointer, so a test can change an entry
// before a save and see the result of an edit or a table load without asking the panel. The colour
// dialog instead takes a copy with SetData and hands it back with GetData after IDOK. Modal
// dialogs opened by a click are served by a handler registered just before that click.
class PlatDesignTest : public DialogFolderTest {
protected:
    static bool Enabled(CWnd& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static double Shown(CWnd& d, int id) {
        CString text;
        d.GetDlgItemText(id, text);
        // Reading stops at the first character that is not part of a number, so the check does not
        // depend on how many decimals are shown.
        return atof(text);
    }
    // A panel over three colours, created modeless as the platform view does.
    void MakePanel(CDlgPlatDesign& panel) {
        panel.m_nColorNum = 3;
        // The array passes to the panel: the tests do not delete it, and the pointer is null after
        // DestroyWindow. The colours and entries are set before Create, as the list has its three
        // lines as soon as the window exists.
        panel.m_pColors = new int[3]{0x0000FF, 0x00FF00, 0xFF0000};
        panel.m_pEntries = m_entries;
        ASSERT_TRUE(panel.Create(IDD_PLAT_DESIGN, nullptr));
    }
    tagPlatPara m_entries[3]{};
};

TEST_F(PlatDesignTest, HalvingAndTheCountLimits) {
    CDlgPlatColorSet dlg;
    EXPECT_FLOAT_EQ(dlg.m_fValue, 40.0f);
    tagPlatPara e{};
    e.nKind = 1;
    e.nCount = 7;
    dlg.SetData(e);
    winport::user::OnNextModal<CDlgPlatColorSet>([](CDlgPlatColorSet& d) {
        EXPECT_TRUE(Enabled(d, IDC_PLAT_COUNT));
        EXPECT_FALSE(Enabled(d, IDC_PLAT_LENGTH1)); // halving clear
        // Switching halving on divides the count as an integer, 7 / 2 = 3, and enables both
        // lengths; switching it off doubles the count, and 200 would become 400, hence the limit.
        winport::user::Click(&d, IDC_PLAT_HALVING);
        EXPECT_EQ(d.GetDlgItemInt(IDC_PLAT_COUNT), 3u);
        EXPECT_TRUE(Enabled(d, IDC_PLAT_LENGTH1));
        EXPECT_TRUE(Enabled(d, IDC_PLAT_LENGTH2));
        winport::user::Type(&d, IDC_PLAT_COUNT, "200");
        winport::user::Click(&d, IDC_PLAT_HALVING); // cleared: doubled, kept at 250
        EXPECT_EQ(d.GetDlgItemInt(IDC_PLAT_COUNT), 250u);
        const struct {
            // The click gets -delta, so a positive delta lowers the count: {5, -2, 7} is 5 + 2,
            // {1, 3, 1} would reach -2 and stays at 1, and {250, -3, 250} would reach 253 and
            // stays at 250.
            int typed, delta;
            UINT shown;
        } steps[] = {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}, {249, -1, 250}, {250, -3, 250}, {5, -2, 7}};
        for (const auto& s : steps) {
            d.SetDlgItemInt(IDC_PLAT_COUNT, (UINT)s.typed);
            winport::user::SpinClick(d.GetDlgItem(IDC_PLAT_COUNT_SPIN)->m_hWnd, -s.delta);
            EXPECT_EQ(d.GetDlgItemInt(IDC_PLAT_COUNT), s.shown) << s.typed << " " << s.delta;
        }
        winport::user::Click(&d, IDC_PLAT_MODE); // mode 0 disables the count and the lengths
        for (int id : {IDC_PLAT_COUNT, IDC_PLAT_COUNT_SPIN, IDC_PLAT_HALVING, IDC_PLAT_LENGTH1})
            EXPECT_FALSE(Enabled(d, id)) << id;
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.GetData(e);
    EXPECT_EQ(e.nKind, 0);
    // This 7 is what the last spin step left in the edit, not the 7 the entry started with; a
    // disabled count is still stored.
    EXPECT_EQ(e.nCount, 7u);
}

// Each edit is read in the unit its label names: the value of 1335 is a plain number of millimetres,
// the two lengths are in the user's unit; a value nobody touched comes back bit for bit.
TEST_F(PlatDesignTest, EachEditIsReadInTheUnitItsLabelNames) {
    CString file;
    GetSystemParaFileName(file);
    const float kUntouched = 1.0f / 30; // "0.0333333" in six digits, another float read back
    // Two units show that the lengths follow the stored unit while the plain value stays in
    // millimetres under both.
    for (double factor : {25.4, 10.0}) {
        SCOPED_TRACE(factor);
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        unit.dFactor = factor;
        unit.nDecimals = factor == 25.4 ? 3 : 2;
        strcpy(unit.szLabel, factor == 25.4 ? "in" : "cm");
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
        CDlgPlatColorSet dlg;
        tagPlatPara e{};
        e.nKind = 1;
        e.nHalving = 1;
        e.nCount = 4;
        e.fLength1 = e.fLength2 = e.fValue24 = kUntouched;
        dlg.SetData(e);
        const struct {
            int id;
            // The references point into the dialog object, so one table serves both the checks
            // while it is open and those after it has closed.
            CEditMetric& edit;
            float& value;
            const char* label;
            float typed; // stored for "0.3"
        } edits[] = {
            {IDC_PLAT_VALUE, dlg.m_editValue, dlg.m_fValue, "mm", 0.3f},
            {IDC_PLAT_LENGTH1, dlg.m_editLength1, dlg.m_fLength1, unit.szLabel, TypedUnitValue(0.3, unit)},
            {IDC_PLAT_LENGTH2, dlg.m_editLength2, dlg.m_fLength2, unit.szLabel, TypedUnitValue(0.3, unit)},
        };
        winport::user::OnNextModal<CDlgPlatColorSet>([&](CDlgPlatColorSet& d) {
            // Forces a transfer from the edits before anything is typed. Reading the rounded text
            // back would give another float, so the bitwise comparison shows that an untouched
            // edit keeps its stored value.
            ASSERT_TRUE(d.UpdateData(TRUE));
            for (const auto& x : edits) {
                CString label;
                x.edit.m_label.GetWindowText(label);
                EXPECT_STREQ(label, x.label) << x.id;
                EXPECT_EQ(std::memcmp(&x.value, &kUntouched, sizeof kUntouched), 0) << x.id;
                winport::user::Type(&d, x.id, "0.3");
            }
            winport::user::Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        for (const auto& x : edits)
            EXPECT_EQ(x.value, x.typed) << x.id;
        dlg.GetData(e);
        EXPECT_EQ(e.fValue24, 0.3f);
    }
}

TEST_F(PlatDesignTest, StyleSheetCarriesTheSixValues) {
    CDlgPlatColorSet dlg;
    tagPlatPara e{};
    e.nEntryStyle = 2;
    e.nEntryAngle = 30;
    e.nExitAngle = 0;
    e.fExitLength = 5;
    dlg.SetData(e);
    winport::user::OnNextModal<CDlgPlatColorSet>([](CDlgPlatColorSet& d) {
        // The sheet opens while the outer dialog's handler is still running, so its handler is
        // registered here, ahead of the click on the style button. That click returns once the
        // sheet has closed, and OK on the dialog then accepts the values.
        winport::user::OnNextModal<CPropertySheet>([](CPropertySheet& s) {
            auto* entry = static_cast<CPagePlatEntryStyle*>(s.GetPage(0));
            EXPECT_TRUE(entry->IsDlgButtonChecked(IDC_PLAT_ENTRY_RADIO + 2));
            winport::user::SpinClick(entry->GetDlgItem(IDC_PLAT_ENTRY_SPIN)->m_hWnd, 5); // no limit
            // A property page gets its window when it is first shown, so page 1 must be active
            // before its controls can be used.
            s.SetActivePage(1);
            auto* exit = static_cast<CPagePlatExitStyle*>(s.GetPage(1));
            winport::user::SpinClick(exit->GetDlgItem(IDC_PLAT_EXIT_SPIN)->m_hWnd, -3);
            // The angle is read as signed, since three steps down from 0 must give -3.
            EXPECT_EQ((int)exit->GetDlgItemInt(IDC_PLAT_EXIT_ANGLE, nullptr, TRUE), -3);
            winport::user::Type(exit, IDC_PLAT_EXIT_LENGTH, "2.5");
            winport::user::Click(&s, IDOK);
        });
        winport::user::Click(&d, IDC_PLAT_STYLE);
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.GetData(e);
    EXPECT_EQ(e.nEntryStyle, 2);
    EXPECT_EQ(e.nEntryAngle, 35);
    EXPECT_EQ(e.nExitAngle, -3);
    EXPECT_FLOAT_EQ(e.fExitLength, 2.5f);
}

TEST_F(PlatDesignTest, TablesAddChangeAndEdit) {
    CDlgPlatDesign panel;
    MakePanel(panel);
    ASSERT_EQ(panel.m_list.GetCount(), 3);
    EXPECT_EQ(panel.m_list.GetItemData(2), (DWORD_PTR)0xFF0000);
    EXPECT_EQ(panel.m_nCurTable, -1);

    // With no table stored the current index is -1, and the click must not create a table without
    // a name.
    winport::user::Click(&panel, IDC_PLAT_ADD); // empty name: nothing
    CStringArray names;
    EXPECT_EQ(GetAllDesignTableName(names), -1);
    EXPECT_EQ(names.GetSize(), 0);

    // The entries are changed through the shared array before Add, so the stored table has content
    // to compare later.
    m_entries[1].nKind = 2;
    m_entries[1].nCount = 9;
    panel.m_comboTable.SetWindowText("wood");
    winport::user::Click(&panel, IDC_PLAT_ADD);
    EXPECT_EQ(GetAllDesignTableName(names), 0);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], CString("wood"));
    EXPECT_EQ(panel.m_nCurTable, 0);

    // Edit line 1: lengths 0 open as 1; the halving switch keeps them at least 1 after OK.
    panel.m_list.SetCurSel(1);
    winport::user::OnNextModal<CDlgPlatColorSet>([](CDlgPlatColorSet& d) {
        EXPECT_DOUBLE_EQ(Shown(d, IDC_PLAT_LENGTH1), 1.0);
        EXPECT_DOUBLE_EQ(Shown(d, IDC_PLAT_LENGTH2), 1.0);
        winport::user::Click(&d, IDC_PLAT_HALVING);
        winport::user::Type(&d, IDC_PLAT_LENGTH2, "0");
        winport::user::Click(&d, IDOK);
    });
    winport::user::Click(&panel, IDC_PLAT_EDIT);
    EXPECT_EQ(m_entries[1].nHalving, 1);
    EXPECT_EQ(m_entries[1].nCount, 4u);
    EXPECT_FLOAT_EQ(m_entries[1].fLength1, 1.0f);
    EXPECT_FLOAT_EQ(m_entries[1].fLength2, 1.0f);
    CString line;
    panel.m_list.GetText(1, line);
    // The edited line is rebuilt from its entry, and its colour and the selection have to survive
    // that.
    EXPECT_EQ(line, GetPlatLS(m_entries[1]));
    EXPECT_EQ(panel.m_list.GetItemData(1), (DWORD_PTR)0x00FF00);
    EXPECT_EQ(panel.m_list.GetCurSel(), 1); // the line edited stays chosen

    // Change overwrites the current table, under the new name.
    panel.m_comboTable.SetWindowText("oak");
    winport::user::Click(&panel, IDC_PLAT_CHANGE);
    // The list is emptied so that the count below comes from this call alone.
    names.RemoveAll();
    GetAllDesignTableName(names);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], CString("oak"));
    tagPlatPara stored[3]{};
    CString name;
    ASSERT_EQ(GetPlatDesignTable(0, name, 3, stored), 1);
    // The whole table is compared byte for byte; both arrays start zeroed.
    EXPECT_EQ(memcmp(stored, m_entries, sizeof stored), 0);
    EXPECT_EQ(panel.m_comboTable.GetCurSel(), 0);
    panel.DestroyWindow();
    EXPECT_EQ(panel.m_pColors, nullptr);
}

TEST_F(PlatDesignTest, TableSavesThatFailKeepTheFileAndTheNamesAndSaySo) {
    CDlgPlatDesign panel;
    MakePanel(panel);
    panel.m_comboTable.SetWindowText("wood");
    winport::user::Click(&panel, IDC_PLAT_ADD);
    // The complete file as it stood after a good save; a failed save must leave exactly these
    // bytes.
    const Bytes before = Read("platpara.dat");
    for (int button : {IDC_PLAT_ADD, IDC_PLAT_CHANGE}) {
        SCOPED_TRACE(button);
        // Without this the second button would also count the message box of the first.
        winport::user::ClearMessageBoxes();
        panel.m_comboTable.SetWindowText("oak");
        {
            // The limit holds for this block alone, so the save cannot be completed while the
            // checks after it run under normal conditions.
            FileSizeLimit full(16);
            winport::user::Click(&panel, button);
        }
        EXPECT_EQ(Read("platpara.dat"), before);
        EXPECT_EQ(qdtest::SaveCopiesBeside(Native("platpara.dat")), 0);
        EXPECT_EQ(panel.m_comboTable.GetCount(), 1);
        const auto shown = winport::user::MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        CString text;
        ASSERT_TRUE(text.LoadString(IDS_SAVE_FAILED));
        // A match at position 0 with the search limited to 0 means the message starts with this
        // text; the file name follows somewhere after it.
        EXPECT_EQ(shown[0].text.rfind((LPCSTR)(text + "\n"), 0), 0u) << shown[0].text;
        EXPECT_NE(shown[0].text.find("platpara.dat"), std::string::npos);
    }
    panel.DestroyWindow();
}

TEST_F(PlatDesignTest, OpeningAndChoosingLoadTheTable) {
    tagPlatPara a[3]{}, b[3]{};
    a[0].nCount = 11;
    b[0].nCount = 22;
    b[2].nKind = 1;
    ASSERT_EQ(AddNewPlatDesignTable("a", 3, a), 1);
    ASSERT_EQ(AddNewPlatDesignTable("b", 3, b), 1);
    // Table index 1 is "b"; the panel must open with that table and write its entries over
    // m_entries, so the count becomes 22.
    ASSERT_EQ(SetPlatDesignActive(1), 1);
    CDlgPlatDesign panel;
    MakePanel(panel);
    EXPECT_EQ(panel.m_nCurTable, 1);
    EXPECT_EQ(m_entries[0].nCount, 22u);
    CString line;
    panel.m_list.GetText(2, line);
    EXPECT_EQ(line, GetPlatLS(b[2]));
    winport::user::Select(&panel, IDC_PLAT_TABLE, 0);
    EXPECT_EQ(panel.m_nCurTable, 0);
    EXPECT_EQ(m_entries[0].nCount, 11u);
    CStringArray names;
    // Choosing a table also stores it as the active one: the returned index went from 1 to 0.
    EXPECT_EQ(GetAllDesignTableName(names), 0);
    // A change with no current table adds one (here the table is current, so it overwrites).
    panel.m_comboTable.SetWindowText("c");
    winport::user::Click(&panel, IDC_PLAT_CHANGE);
    names.RemoveAll();
    GetAllDesignTableName(names);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[0], CString("c"));
    panel.DestroyWindow();
}

} // namespace
