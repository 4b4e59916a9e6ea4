// The guide-line editor (add, delete, lock, sort, retyped and untouched rows, the unit's format) and the
// grid fill dialog (record, angle spin, colour table and the stored colour).
#include "dlggridfill.h"
#include "dlghintedit.h"
#include "tooldlgtestdir.h"

#include "colormanage.h"

#include <functional>
#include <vector>

namespace {

using namespace winport::user;

// Drives two modal dialogs through scripted user actions. A callback given to OnNextModal works on
// the open dialog and closes it with OK or Cancel, and once DoModal has returned the tests compare
// the dialog's members or the stored record. System parameter blocks are written before the dialog
// object is constructed. Guide-line cases also fill the position and flag arrays by hand before
// opening, and the grid fill fixture adds a known palette and background to the same base.
class HintGridTest : public ToolDialogTest {
protected:
    // Starts from the millimetre unit, so the fields not set here keep valid values. A failed
    // ASSERT leaves only this helper, not the test that called it.
    static void WriteUnit(double factor, int decimals, const char* label) {
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        unit.dFactor = factor;
        unit.nDecimals = decimals;
        // The zero fill together with the copy limit of size - 1 keeps the label terminated even
        // when the text is longer than the field.
        memset(unit.szLabel, 0, sizeof unit.szLabel);
        strncpy(unit.szLabel, label, sizeof unit.szLabel - 1);
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
    }
};

// The two arrays are filled independently, so a caller may pass fewer flags than positions to get
// a list with flags missing at its end.
void Fill(CDlgHintEdit& dlg, const std::vector<double>& positions, const std::vector<int>& flags) {
    for (double p : positions)
        dlg.m_arrPos.Add(p);
    for (int f : flags)
        dlg.m_arrFlag.Add((WORD)f);
}
std::vector<double> Positions(const CDlgHintEdit& dlg) {
    std::vector<double> v;
    for (int i = 0; i < (int)dlg.m_arrPos.GetSize(); ++i)
        v.push_back(dlg.m_arrPos[i]);
    return v;
}
std::vector<int> Flags(const CDlgHintEdit& dlg) {
    std::vector<int> v;
    for (int i = 0; i < (int)dlg.m_arrFlag.GetSize(); ++i)
        v.push_back(dlg.m_arrFlag[i]);
    return v;
}
// Joins the text of column 0 and the check box into one string, so that a single comparison covers
// both: a checked row at 20 reads "20.00+".
std::vector<std::string> Rows(CDlgHintEdit& dlg) {
    std::vector<std::string> v;
    for (int i = 0; i < dlg.m_listHint.GetItemCount(); ++i)
        v.push_back(std::string(dlg.m_listHint.GetItemText(i, 0)) + (dlg.m_listHint.GetCheck(i) ? "+" : ""));
    return v;
}
// Only adds to the selection; rows that are already selected stay so.
void SelectRows(CDlgHintEdit& dlg, std::initializer_list<int> rows) {
    for (int row : rows)
        dlg.m_listHint.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

// Each case gets its own dialog. The rows are compared while the window is open, the arrays only
// after OK, so both the display and the data handed back are covered. In the sort case the flag 1
// starts at index 1 beside 10 and must end at index 0 with it.
TEST_F(HintGridTest, HintEditorButtons) {
    const struct Case {
        const char* name;
        std::vector<double> positions;
        std::vector<int> flags;
        std::function<void(CDlgHintEdit&)> act;
        std::vector<std::string> rows; // texts after the act, "+" for a checked box
        std::vector<double> wantPositions;
        std::vector<int> wantFlags;
    } cases[] = {
        {"add with the third row selected",
         {10, 20, 30, 40},
         {0, 1, 0, 0},
         [](CDlgHintEdit& d) {
             // Row 2 holds 30, so the list gets a second 30 next to it and the edit box opens with
             // that text. The ASSERT in this callback leaves only the callback, so the dialog is
             // still closed by the OK click that follows.
             SelectRows(d, {2});
             Click(&d, IDC_HINT_ADD);
             CEdit* edit = d.m_listHint.GetEditControl();
             ASSERT_NE(edit, nullptr);
             CString text;
             edit->GetWindowText(text);
             EXPECT_EQ(std::string(text), "30.00");
         },
         {"10.00", "20.00+", "30.00", "30.00", "40.00"},
         {10, 20, 30, 30, 40},
         {0, 1, 0, 0, 0}},
        {"add takes the checked boxes over up to the selected row",
         {10, 20},
         {0, 0},
         [](CDlgHintEdit& d) {
             // Only the box is checked here; the flag array still holds 0 for this row. The
             // expected flags 1, 0, 0 show that the box reached the data.
             d.m_listHint.SetCheck(0, TRUE);
             SelectRows(d, {1});
             Click(&d, IDC_HINT_ADD);
         },
         {"10.00+", "20.00", "20.00"},
         {10, 20, 20},
         {1, 0, 0}},
        {"add without a selection adds nothing",
         {10},
         {0},
         [](CDlgHintEdit& d) { Click(&d, IDC_HINT_ADD); },
         {"10.00"},
         {10},
         {0}},
        {"delete two rows",
         {10, 20, 30, 40},
         {1, 0, 1, 0},
         [](CDlgHintEdit& d) {
             // Two separate rows go at once: after row 1 is removed, the former row 3 sits at
             // index 2, so a deletion that ignored the shift would hit the wrong row. The flags
             // must move up with their positions, leaving 1 and 1 for 10 and 30.
             SelectRows(d, {1, 3});
             Click(&d, IDC_HINT_DELETE);
         },
         {"10.00+", "30.00+"},
         {10, 30},
         {1, 1}},
        {"lock inverts the selected rows",
         {10, 20, 30},
         {0, 1, 0},
         [](CDlgHintEdit& d) {
             // Flags 0 and 1 turn into 1 and 0; the unselected third row keeps its 0.
             SelectRows(d, {0, 1});
             Click(&d, IDC_HINT_LOCK);
         },
         {"10.00+", "20.00", "30.00"},
         {10, 20, 30},
         {1, 0, 0}},
        {"lock without a selection takes the check boxes over",
         {10, 20, 30},
         {0, 1, 0},
         [](CDlgHintEdit& d) {
             // With nothing selected there is nothing to invert: the boxes as they stand become
             // the flags, 0, 1, 0 turning into 0, 0, 1.
             d.m_listHint.SetCheck(1, FALSE);
             d.m_listHint.SetCheck(2, TRUE);
             Click(&d, IDC_HINT_LOCK);
         },
         {"10.00", "20.00", "30.00+"},
         {10, 20, 30},
         {0, 0, 1}},
        {"sort takes the flags along",
         {30, 10, 20},
         {0, 1, 0},
         [](CDlgHintEdit& d) { Click(&d, IDC_HINT_SORT); },
         {"10.00+", "20.00", "30.00"},
         {10, 20, 30},
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgHintEdit dlg;
        Fill(dlg, c.positions, c.flags);
        dlg.m_nDirection = 1;
        // Has to be registered before DoModal, which does not return until the dialog closes; the
        // case captured by reference therefore outlives the callback.
        OnNextModal(IDD_DLGHINTEDIT, [&](CDialog& d) {
            auto& hint = static_cast<CDlgHintEdit&>(d);
            c.act(hint);
            EXPECT_EQ(Rows(hint), c.rows);
            Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(Positions(dlg), c.wantPositions);
        EXPECT_EQ(Flags(dlg), c.wantFlags);
    }
}

TEST_F(HintGridTest, HintEditorKeepsUntouchedPositionsAndReadsEditedRowsInTheUnit) {
    // Inches with three decimals; the label is shown as it stands, never read as a format.
    WriteUnit(25.4, 3, "in %s%n");
    CDlgHintEdit dlg;
    // Divided by 25.4 the positions give 0.48605, 3.93701, -0.00016 and 0.19685, shown with three
    // decimals. Reading 0.486 back would give 12.3444, so untouched rows must keep their stored
    // 12.3456 instead of being parsed again.
    Fill(dlg, {12.3456, 100.0, -0.004, 5.0}, {0, 1});
    dlg.m_nDirection = 0;
    OnNextModal(IDD_DLGHINTEDIT, [](CDialog& d) {
        auto& hint = static_cast<CDlgHintEdit&>(d);
        CString label;
        d.GetDlgItemText(IDC_HINT_UNIT, label);
        EXPECT_EQ(std::string(label), "in %s%n");
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_HINT_DIRECTION, IDC_HINT_DIRECTION_VERT), IDC_HINT_DIRECTION);
        // Flags missing at the end count as unlocked.
        EXPECT_EQ(Rows(hint), (std::vector<std::string>{"0.486", "3.937+", "-0.000", "0.197"}));
        EditListLabel(hint.m_listHint.m_hWnd, 1, "1.5");
        EditListLabel(hint.m_listHint.m_hWnd, 3, "2,5"); // refused: the row keeps its text
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // 1.5 in is the decimal 38.1 mm (held to a float's digits), not the float's binary 38.0999985.
    EXPECT_EQ(Positions(dlg), (std::vector<double>{12.3456, 38.1, -0.004, 5.0}));
    // Two flags went in and four come out: the array is brought to the length of the positions,
    // with 0 for the missing ones.
    EXPECT_EQ(Flags(dlg), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(HintGridTest, HintEditorShowsNineDecimalsAtMostAndCancelKeepsTheOpenersValues) {
    WriteUnit(1.0, 12, "mm");
    CDlgHintEdit dlg;
    Fill(dlg, {1.25}, {1});
    OnNextModal(IDD_DLGHINTEDIT, [](CDialog& d) {
        auto& hint = static_cast<CDlgHintEdit&>(d);
        EXPECT_EQ(Rows(hint), (std::vector<std::string>{"1.250000000+"}));
        // The edit changes the row in the list only; after Cancel the position must still be 1.25.
        EditListLabel(hint.m_listHint.m_hWnd, 0, "7");
        Click(&d, IDCANCEL);
    });
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Positions(dlg), (std::vector<double>{1.25}));
    dlg.GetLastData(); // closed: nothing to read, nothing lost
    EXPECT_EQ(Positions(dlg), (std::vector<double>{1.25}));
    EXPECT_EQ(Flags(dlg), (std::vector<int>{1}));
}

// ---- grid fill

class GridFillTest : public HintGridTest {
protected:
    // Palette colour i is RGB(i, 2i, 3i); the background of the colour set is given.
    static void WriteColors(COLORREF background) {
        CString file;
        GetSystemParaFileName(file);
        tagOPTIONPALETTE palette{};
        for (int i = 0; i < OPTION_PALETTE_SIZE; ++i)
            palette.crColor[i] = RGB(i, 2 * i, 3 * i);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_PALETTE_BLOCK, &palette));
        // Starting from the default set leaves the background as the only colour that differs.
        tagCOLORSET set;
        CColorManage::GetDefaultColorSet(set);
        set.crColor[COLORSET_BACKGROUND] = background;
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_COLORSET_BLOCK, &set));
    }
};

TEST_F(GridFillTest, DefaultsRecordAndANegativeAngle) {
    CDlgGridFill dlg;
    // Six fields of four bytes each: angle, spacing, kind, colour, region and line width, the
    // order in which the record is compared below.
    EXPECT_EQ(dlg.GetDlgParaSize(), 24);
    EXPECT_EQ(dlg.m_nAngle, 0);
    EXPECT_FLOAT_EQ(dlg.m_fSpacing, 3.0f);
    EXPECT_FLOAT_EQ(dlg.m_fLineWidth, 0.05f);
    OnNextModal(IDD_DLGGRIDFILL, [](CDialog& d) {
        // The spin's default range runs from 100 down to 0: its lower arrow steps by +1.
        SpinClick(d.GetDlgItem(IDC_SPINGRIDFILLANGLE)->m_hWnd, -1);
        CString angle;
        d.GetDlgItemText(IDC_GRIDFILL_ANGLE, angle);
        EXPECT_EQ(std::string(angle), "-1");
        Type(&d, IDC_GRIDFILL_SPACING, "4");
        Click(&d, IDC_GRIDFILL_KIND1);
        Select(&d, IDC_GRIDFILL_COLOR, 3);
        Click(&d, IDC_GRIDFILL_REGION1);
        Type(&d, IDC_GRIDFILL_LINEWIDTH, "0.1");
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Comparing bytes also pins the field order and types, so a reordered record fails even if the
    // dialog could read its own output.
    EXPECT_EQ(RecordBytes(IDD_DLGGRIDFILL, 24), RecordBytesOf().I(-1).F(4).I(1).I(3).I(1).F(0.1f).bytes);

    // Cancel keeps the record.
    CDlgGridFill cancelled;
    OnNextModal(IDD_DLGGRIDFILL, [](CDialog& d) {
        Type(&d, IDC_GRIDFILL_ANGLE, "45");
        Click(&d, IDCANCEL);
    });
    cancelled.DoModal();
    // A newly constructed dialog loads the record, so it shows the -1 saved by the first dialog
    // and not the cancelled 45.
    EXPECT_EQ(CDlgGridFill().m_nAngle, -1);
}

TEST_F(GridFillTest, ColourTableAndTheStoredColour) {
    WriteColors(RGB(5, 10, 15));
    CDlgGridFill dlg;
    // The background equals palette colour 5, RGB(5, 10, 15), so index 5 is preselected.
    EXPECT_EQ(dlg.m_colors.nPreIndex, 5);
    EXPECT_EQ(dlg.GetPreselectedColor(), RGB(5, 10, 15));
    EXPECT_EQ(dlg.GetColorIndex(RGB(15, 30, 45)), 15);
    // Palette colour 1 is RGB(1, 2, 3), so RGB(1, 1, 1) has no exact match and the index falls
    // back to 0.
    EXPECT_EQ(dlg.GetColorIndex(RGB(1, 1, 1)), 0);
    WriteColors(RGB(1, 1, 1));
    // A new dialog is constructed because the colours are read at construction.
    EXPECT_EQ(CDlgGridFill().m_colors.nPreIndex, 0);

    // The stored colour is chosen when the dialog opens; an index outside the table shows the first.
    const struct {
        int stored;
        int shown;
    } cases[] = {{7, 7}, {15, 15}, {16, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const tagDLGGRIDFILLPARA para{0, 3.0f, 0, c.stored, 0, 0.05f};
        ASSERT_TRUE(flatcanvas::WriteDlgParaRecord(IDD_DLGGRIDFILL, &para, sizeof para));
        CDlgGridFill again;
        // Construction keeps the stored index unchecked, even 16 or -1; it is only replaced once
        // the dialog has been opened and confirmed.
        EXPECT_EQ(again.m_nColor, c.stored);
        OnNextModal(IDD_DLGGRIDFILL, [&](CDialog& d) {
            auto* box = static_cast<CComboBox*>(d.GetDlgItem(IDC_GRIDFILL_COLOR));
            // With 16 entries, 15 is the last valid index and 16 the first one outside.
            EXPECT_EQ(box->GetCount(), 16);
            EXPECT_EQ(box->GetCurSel(), c.shown);
            EXPECT_EQ((COLORREF)box->GetItemData(3), RGB(3, 6, 9));
            Click(&d, IDOK);
        });
        ASSERT_EQ(again.DoModal(), IDOK);
        EXPECT_EQ(again.m_nColor, c.shown);
    }
}

} // namespace
