// The pages of the options sheet against a system parameter file: units and language, colours, the
// block pages, the jump lengths.
#include "dialogtestdir.h"
#include "dlglmtset.h"
#include "optionpages.h"
#include "typeddigits.h"

#include <filesystem>

namespace {

// Each test writes blocks into the parameter file, builds a page from them, drives it inside a
// modal sheet and then looks at the page's records or at the file. Blocks must be written before
// the page is constructed, because the constructor already loads them.
class OptionPagesTest : public DialogFolderTest {
protected:
    void SetUp() override {
        DialogFolderTest::SetUp();
        GetSystemParaFileName(m_file);
    }
    template <class T> T ReadBlock(int block) {
        // The value starts zeroed, so a failed read gives zeros and a failure that names the
        // block. A function that returns a value cannot use the ASSERT macros, hence EXPECT.
        T value{};
        EXPECT_TRUE(ReadSystemPara(m_file, block, &value)) << block;
        return value;
    }
    // Runs a sheet holding the page; the driver acts on the page and ends the sheet itself.
    template <class Page> INT_PTR RunSheet(Page& page, std::function<void(CPropertySheet&)> driver) {
        // The sheet takes a pointer to the page, so the caller owns the page and can still read
        // its members after the sheet is gone.
        CPropertySheet sheet("Options");
        sheet.AddPage(&page);
        // The driver has to be registered first: DoModal returns only once the sheet has ended,
        // and it is the driver's click on IDOK or IDCANCEL that ends it.
        winport::user::OnNextModal<CPropertySheet>(driver);
        return sheet.DoModal();
    }
    static CString Text(CWnd& w, int id) {
        CString text;
        w.GetDlgItemText(id, text);
        return text;
    }
    CString m_file;
};

const char* const kEnglishBaseset = "[DIST UNIT]\r\nmm=1\r\nTwentyCharacterUnits=25.4\r\ncm=10\r\n"
                                    "[SPEED UNIT]\r\nmm/s=1\r\nm/min=16.6667\r\n"
                                    "[LANGUAGE SET]\r\nSimplified=0\r\nTraditional=1\r\nEnglish=2\r\n";

TEST_F(OptionPagesTest, BaseUnitsFromTheIniInFileOrderAndTheSpinLimits) {
    WriteText("English/baseset.ini", kEnglishBaseset);
    tagLENGTHUNIT cm = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
    // nUnit counts from 1 while the combo counts from 0, so unit 3 shows as selection 2, the third
    // line of the ini's section.
    cm.nUnit = 3;
    cm.dFactor = 10;
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_LENGTH_UNIT_BLOCK, &cm));
    const tagBASESET base{100, 15, 2, 1};
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_BASE_BLOCK, &base));

    CPageBaseCfg page;
    // These hold before any window exists: the constructor has read both the base block and the
    // unit lists.
    EXPECT_EQ(page.m_nUndoDepth, 100);
    ASSERT_EQ(page.m_lengthUnits.names.GetSize(), 3);
    EXPECT_EQ(page.m_lengthUnits.names[1], CString("TwentyCharacterUnits"));
    EXPECT_DOUBLE_EQ(page.m_speedUnits.factors[1], 16.6667);
    ASSERT_EQ(RunSheet(page,
                       [&](CPropertySheet& s) {
                           EXPECT_EQ(page.m_comboLengthUnit.GetCurSel(), 2);
                           EXPECT_EQ(page.m_comboSpeedUnit.GetCurSel(), 0);
                           EXPECT_EQ(page.m_comboLanguage.GetCurSel(), 2);
                           // The item data carries the number the ini gives the language, here
                           // Traditional=1.
                           EXPECT_EQ(page.m_comboLanguage.GetItemData(1), (DWORD_PTR)1);
                           winport::user::Select(&page, 1009, 1);
                           winport::user::Select(&page, 1014, 1);
                           // Each row types a number, clicks the spin once and names the number
                           // then shown. A delta of -1 counts up and 1 counts down, which is why
                           // the loop passes -delta to SpinClick. Edit 1005 goes from 127 to 128
                           // and stops there, and stops at 1 on the way down; 1011 and 1007 stop
                           // at 0; 1016 goes from 3 to 4.
                           const struct {
                               int edit, spin;
                               const char* typed;
                               int delta;
                               UINT shown;
                           } steps[] = {
                               {1005, 1006, "127", -1, 128}, {1005, 1006, "128", -1, 128},
                               {1005, 1006, "2", 1, 1},      {1005, 1006, "1", 1, 1},
                               {1011, 1012, "0", 1, 0},      {1007, 1008, "0", 1, 0},
                               {1016, 1017, "3", -1, 4},
                           };
                           for (const auto& st : steps) {
                               winport::user::Type(&page, st.edit, st.typed);
                               winport::user::SpinClick(page.GetDlgItem(st.spin)->m_hWnd, -st.delta);
                               EXPECT_EQ(page.GetDlgItemInt(st.edit), st.shown) << st.edit << " " << st.typed;
                           }
                           winport::user::Click(&s, IDOK);
                       }),
              IDOK);
    page.GetLastData();
    // Selection 1 was chosen in the length combo, and 1 + 1 gives unit 2 with the factor on that
    // ini line.
    EXPECT_EQ(page.m_lengthUnit.nUnit, 2);
    EXPECT_DOUBLE_EQ(page.m_lengthUnit.dFactor, 25.4);
    EXPECT_STREQ(page.m_lengthUnit.szLabel, "TwentyCharacter"); // 15 characters
    EXPECT_EQ(page.m_speedUnit.nUnit, 2);
    EXPECT_STREQ(page.m_speedUnit.szLabel, "m/min");
    EXPECT_EQ(page.m_speedUnit.nDecimals, 4);
    // The last row for edit 1005 typed 1 and was held at 1, so this is the depth taken over in
    // place of the 100 loaded.
    EXPECT_EQ(page.m_base.nUndoDepth, 1);
    EXPECT_EQ(page.m_base.nLanguage, 2);
    EXPECT_EQ(page.m_base.bCheck1204, 1);
    // The page writes none of its blocks itself.
    EXPECT_EQ(ReadBlock<tagLENGTHUNIT>(SYSPARA_LENGTH_UNIT_BLOCK).nUnit, 3);
}

// A spin step typed on the page goes into the unit record as the number typed (0.1, not the float 0.1f's
// 0.100000001490116), so that the record read back and kept holds the same double.
TEST_F(OptionPagesTest, SpinStepsAreKeptAsTyped) {
    WriteText("English/baseset.ini", kEnglishBaseset);
    std::vector<typeddigits::Typed> table = typeddigits::Table(3, 2);
    for (const typeddigits::Typed& t : typeddigits::Table(6, 2))
        table.push_back(t);
    for (const typeddigits::Typed& t : table) {
        // The page keeps a step in a float, so texts that a float cannot hold are left out of the
        // comparison.
        if (!typeddigits::FloatHolds(t))
            continue;
        CPageBaseCfg page;
        ASSERT_EQ(RunSheet(page,
                           [&](CPropertySheet& s) {
                               winport::user::Type(&page, 1010, t.text.c_str());
                               winport::user::Type(&page, 1015, t.text.c_str());
                               winport::user::Click(&s, IDOK);
                           }),
                  IDOK);
        page.GetLastData();
        // The comparison is exact on purpose: a tolerance would also accept the double made from
        // 0.1f.
        EXPECT_EQ(page.m_lengthUnit.dSpinStep, std::strtod(t.text.c_str(), nullptr)) << t.text;
        EXPECT_EQ(page.m_speedUnit.dSpinStep, std::strtod(t.text.c_str(), nullptr)) << t.text;
    }
    // A step the record holds with more digits than the page's float keeps them when left alone.
    tagLENGTHUNIT mm = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
    // As a float this number becomes exactly 0.25. If an untouched step were written back from the
    // page's float, the last digits would be lost and the check below would fail.
    mm.dSpinStep = 0.25000000001;
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_LENGTH_UNIT_BLOCK, &mm));
    CPageBaseCfg page;
    ASSERT_EQ(RunSheet(page, [&](CPropertySheet& s) { winport::user::Click(&s, IDOK); }), IDOK);
    page.GetLastData();
    EXPECT_EQ(page.m_lengthUnit.dSpinStep, 0.25000000001);
}

TEST_F(OptionPagesTest, LanguageIsWrittenAtOnceAndTheUnitNamesComeFromItsFolder) {
    WriteText("English/baseset.ini", kEnglishBaseset);
    // The folder has to exist before the ini is written into it. Its lists use other names than
    // the English ones, so the text in the combo shows which file was read.
    std::filesystem::create_directory(Native("chs"));
    WriteText("chs/baseset.ini", "[DIST UNIT]\r\nhaomi=1\r\nyingcun=25.4\r\nlimi=10\r\n"
                                 "[SPEED UNIT]\r\nhaomi/miao=1\r\n[LANGUAGE SET]\r\nA=0\r\nB=1\r\nC=2\r\n");
    const tagBASESET base{64, 5, 2, 0};
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_BASE_BLOCK, &base));
    CPageBaseCfg page;
    EXPECT_EQ(RunSheet(page,
                       [&](CPropertySheet& s) {
                           winport::user::Type(&page, 1005, "9"); // not written by the language change
                           winport::user::Select(&page, 1013, 0);
                           // The file is read while the sheet is still open, which shows that the
                           // write comes with the selection and not with OK.
                           const tagBASESET now = ReadBlock<tagBASESET>(SYSPARA_BASE_BLOCK);
                           EXPECT_EQ(now.nLanguage, 0);
                           // The write changes the language alone: the stored depth stays 64
                           // although 9 stands in the edit.
                           EXPECT_EQ(now.nUndoDepth, 64);
                           CString name;
                           page.m_comboLengthUnit.GetLBText(1, name);
                           EXPECT_EQ(name, CString("yingcun"));
                           EXPECT_EQ(page.m_comboLengthUnit.GetCurSel(), 0);
                           // The new ini has one speed unit and the English one has two, so a
                           // count of 1 shows that the list was replaced and not added to.
                           EXPECT_EQ(page.m_comboSpeedUnit.GetCount(), 1);
                           winport::user::Click(&s, IDCANCEL);
                       }),
              IDCANCEL);
    EXPECT_EQ(ReadBlock<tagBASESET>(SYSPARA_BASE_BLOCK).nLanguage, 0); // the cancel does not undo it
}

TEST_F(OptionPagesTest, ColoursByPaletteIndexBackgroundAndPaletteEdit) {
    tagOPTIONPALETTE palette{};
    // The red value tells the entries apart, so a colour found later gives away its index: entry 5
    // is RGB(50, 0, 0).
    for (int i = 0; i < OPTION_PALETTE_SIZE; ++i)
        palette.crColor[i] = RGB(10 * i, 0, 0);
    tagCOLORSET colors{};
    // Element e takes palette entry e + 1, so a loaded index should be one above the element's
    // number. The palette must have more entries than there are elements.
    for (int e = 0; e < COLORSET_ENTRIES; ++e)
        colors.crColor[e] = palette.crColor[e + 1];
    colors.crColor[3] = RGB(1, 2, 3); // not in the palette
    colors.crColor[COLORSET_BACKGROUND] = palette.crColor[5];
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_PALETTE_BLOCK, &palette));
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_COLORSET_BLOCK, &colors));

    CPageColorSet page;
    // A colour with no match in the palette falls to index 0. The colour itself is then gone:
    // element 3 is later stored as palette entry 0 and not as RGB(1, 2, 3).
    EXPECT_EQ(page.m_nIndex[3], 0);
    EXPECT_EQ(page.m_nIndex[0], 1);
    ASSERT_EQ(RunSheet(page,
                       [&](CPropertySheet& s) {
                           for (const COptionColorCombo& combo : page.m_combo) {
                               EXPECT_EQ(combo.GetBackColor(), palette.crColor[5]);
                               EXPECT_EQ(combo.GetCount(), OPTION_PALETTE_SIZE);
                           }
                           EXPECT_EQ(page.m_comboBackground.GetItemData(15), (DWORD_PTR)palette.crColor[15]);
                           // The element combos are numbered from 1212, so 1215 belongs to element
                           // 3.
                           EXPECT_EQ(((CComboBox*)page.GetDlgItem(1215))->GetCurSel(), 0);
                           winport::user::Select(&page, IDC_COLOR_BACKGROUND, 9);
                           for (const COptionColorCombo& combo : page.m_combo)
                               EXPECT_EQ(combo.GetBackColor(), palette.crColor[9]);
                           winport::user::Select(&page, 1212, 4);

                           // Both the edits and the answer must be queued before the click,
                           // because the colour dialog opens and closes within it. Entries 4 and 9
                           // are the ones just selected for element 0 and the background.
                           winport::user::EditNextCustomColors({{4, RGB(0, 200, 0)}, {9, RGB(0, 0, 90)}});
                           winport::user::AnswerNextColorDialog(IDOK, RGB(0, 200, 0));
                           winport::user::Click(&page, IDC_COLOR_EDIT_PALETTE);
                           const auto dialogs = winport::user::CommonDialogs();
                           ASSERT_EQ(dialogs.size(), 1u);
                           EXPECT_EQ(dialogs[0].flags & (CC_FULLOPEN | CC_SOLIDCOLOR),
                                     (DWORD)(CC_FULLOPEN | CC_SOLIDCOLOR));
                           // Palette and element colours are both read back before OK is clicked,
                           // so the palette edit has to store them at once.
                           const auto stored = ReadBlock<tagOPTIONPALETTE>(SYSPARA_PALETTE_BLOCK);
                           EXPECT_EQ(stored.crColor[4], RGB(0, 200, 0));
                           EXPECT_EQ(stored.crColor[9], RGB(0, 0, 90));
                           // The selection stays on index 9 and only the colour behind it changes,
                           // so the combos must take the new background from the palette again.
                           EXPECT_EQ(page.m_comboBackground.GetCurSel(), 9);
                           for (const COptionColorCombo& combo : page.m_combo)
                               EXPECT_EQ(combo.GetBackColor(), RGB(0, 0, 90));
                           const auto elements = ReadBlock<tagCOLORSET>(SYSPARA_COLORSET_BLOCK);
                           EXPECT_EQ(elements.crColor[0], RGB(0, 200, 0)); // combo 1212 on index 4
                           EXPECT_EQ(elements.crColor[3], palette.crColor[0]);
                           EXPECT_EQ(elements.crColor[COLORSET_BACKGROUND], RGB(0, 0, 90));
                           winport::user::Click(&s, IDOK);
                       }),
              IDOK);
    page.GetLastData();
    EXPECT_EQ(page.m_colors.crColor[3], palette.crColor[0]);
    // Element 1 was never touched and sat on entry 2, which the edit left alone, so it keeps its
    // colour.
    EXPECT_EQ(page.m_colors.crColor[1], palette.crColor[2]);
}

TEST_F(OptionPagesTest, BlockPagesRoundTripAndTheSnapSpinStopsAtOne) {
    // The page shows the two size blocks as one run of fields from 1020: 1023 is index 3 of the
    // first block, 1027 index 0 and 1029 index 2 of the second.
    const tagDEFSIZE defSize{{1, 2, 3, 4, 5, 6, 7}};
    const tagDEFSIZE2 defSize2{{8, 9, 10}};
    // Of the two flags after the values, the first is check 1022 and the second check 1021, as the
    // page shows below: 1022 starts ticked, and one click on 1021 sets it.
    const tagGRIDSET grid{{11, 12, 13, 14, 15, 16}, 1, 0};
    const tagDISPLAYSET display{{1, 0, 1, 0}, 0.5f, 3, 2};
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_DEFSIZE_BLOCK, &defSize));
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_DEFSIZE2_BLOCK, &defSize2));
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_GRID_BLOCK, &grid));
    ASSERT_TRUE(WriteSystemPara(m_file, SYSPARA_DISPLAY_BLOCK, &display));

    CPageDefSize sizes;
    ASSERT_EQ(RunSheet(sizes,
                       [&](CPropertySheet& s) {
                           EXPECT_EQ(atof(Text(sizes, 1023)), 4.0);
                           EXPECT_EQ(atof(Text(sizes, 1029)), 10.0);
                           winport::user::Type(&sizes, 1027, "18");
                           winport::user::Click(&s, IDOK);
                       }),
              IDOK);
    sizes.GetLastData();
    // Only a field of the second block was typed into, so the first must come back byte for byte.
    EXPECT_EQ(memcmp(&sizes.m_defSize, &defSize, sizeof defSize), 0);
    EXPECT_FLOAT_EQ(sizes.m_defSize2.fSize[0], 18.0f);
    EXPECT_FLOAT_EQ(sizes.m_defSize2.fSize[2], 10.0f);

    CPageGridSet gridPage;
    ASSERT_EQ(RunSheet(gridPage,
                       [&](CPropertySheet& s) {
                           EXPECT_EQ(atof(Text(gridPage, 1020)), 16.0);
                           EXPECT_TRUE(gridPage.IsDlgButtonChecked(1022));
                           winport::user::Click(&gridPage, 1021);
                           winport::user::Click(&s, IDOK);
                       }),
              IDOK);
    gridPage.GetLastData();
    EXPECT_FLOAT_EQ(gridPage.m_grid.fValue[5], 16.0f);
    EXPECT_EQ(gridPage.m_grid.bCheck1021, 1);
    EXPECT_EQ(gridPage.m_grid.bCheck1022, 1);

    CPageDisplay displayPage;
    ASSERT_EQ(RunSheet(displayPage,
                       [&](CPropertySheet& s) {
                           EXPECT_TRUE(displayPage.IsDlgButtonChecked(RadioButtonId(1334, 2)));
                           // Four steps down from the stored 3 go 2, 1, 1, 1: the snap distance
                           // must not reach 0.
                           for (int i = 0; i < 4; ++i)
                               winport::user::SpinClick(displayPage.GetDlgItem(1211)->m_hWnd, -1);
                           EXPECT_EQ(displayPage.GetDlgItemInt(1210), 1u);
                           winport::user::Click(&s, IDOK);
                       }),
              IDOK);
    displayPage.GetLastData();
    EXPECT_EQ(displayPage.m_display.nSnapDistance, 1);
    EXPECT_FLOAT_EQ(displayPage.m_display.fLength, 0.5f);
    EXPECT_EQ(displayPage.m_display.bSwitch[2], 1);
    EXPECT_EQ(displayPage.m_display.nRadio, 2);
}

TEST_F(OptionPagesTest, JumpLengthsLiveInTheirRecord) {
    {
        CPageJumpLength page;
        // With no record in the file yet, the lengths start at 0.
        EXPECT_EQ(page.m_fLength1, 0.0f);
        ASSERT_EQ(RunSheet(page,
                           [&](CPropertySheet& s) {
                               winport::user::Type(&page, 1288, "2.5");
                               winport::user::Type(&page, 1289, "7");
                               winport::user::Click(&s, IDOK);
                           }),
                  IDOK);
    }
    // The first page is out of scope by now, so these values can only come from the stored record.
    // Here the test neither calls GetLastData nor writes a block itself.
    CPageJumpLength again;
    EXPECT_FLOAT_EQ(again.m_fLength1, 2.5f);
    EXPECT_FLOAT_EQ(again.m_fLength2, 7.0f);
}

} // namespace
