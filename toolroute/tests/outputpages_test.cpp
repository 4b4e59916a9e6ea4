// The tool page on a small tool library, the copy spacing page with its block and its preview, and the
// text output setting pages with their browse buttons.
#include "fileoutpages.h"
#include "lasercutpath.h"
#include "pagecopyadjustdist.h"
#include "pagetestkit.h"
#include "pagetoolslct.h"
#include "pathmanager.h"
#include "pathtestkit.h"
#include "toolparafile.h"
#include "dlgtooledit.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

// ---- tool page

class ToolPageTest : public PageFolderTest {
protected:
    // Ids are expected to run from 0 in the order of adding, so the library must be empty on
    // entry: AddTools(3) gives T0, T1 and T2 with ids 0 to 2 and top widths 1.0 to 3.0. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void AddTools(int n) {
        for (int i = 0; i < n; ++i) {
            tagTOOLPARA t{};
            t.nID = -1;
            snprintf(t.szName, sizeof t.szName, "T%d", i);
            t.nToolType = TOOL_SHAPE_FLAT;
            t.dTopWidth = i + 1.0;
            ASSERT_EQ(AddToolPara(t), i);
        }
    }
    // Reads the active tool from the library itself, not from the page, so a test sees whether a
    // choice has really been stored. The -99 matches no id made by AddTools: if the call leaves
    // the struct untouched, the comparison fails instead of passing by chance as tool 0.
    static int ActiveId() {
        tagTOOLPARA t{};
        t.nID = -99;
        GetActiveToolPara(t);
        return t.nID;
    }
    // Copies the stored tool and hands the whole record back as the active one. The result of
    // GetToolPara is not looked at, so pass an id that AddTools has already made.
    static void MakeActive(int id) {
        tagTOOLPARA t{};
        GetToolPara(id, t);
        SetActiveToolPara(t);
    }
};

TEST_F(ToolPageTest, AnEmptyLibraryLeavesTheComboEmpty) {
    CPageToolSlct page;
    // The callback runs while the sheet is open and ends by clicking OK or Cancel; RunSheet
    // returns the id of that button.
    RunSheet({&page}, [&](CPropertySheet& s) {
        EXPECT_EQ(page.m_comboTool.GetCount(), 0);
        // The answer has to be registered before the click, because the click opens the modal
        // dialog and returns only when it is closed.
        OnNextModal(IDD_TOOL_EDIT, [](CDialog& d) { Click(&d, IDCANCEL); });
        Click(&page, IDC_TOOL_LIBRARY);
        EXPECT_EQ(page.m_comboTool.GetCount(), 0);
        Click(&s, IDOK);
    });
}

TEST_F(ToolPageTest, ChoosingAToolMakesItActiveAtOnceAndACancelledDialogChangesNothing) {
    AddTools(3);
    MakeActive(1);
    CPageToolSlct page;
    // Set before the sheet opens, since the page fills its controls from the members when it is
    // created; the 2.5 is looked for in the edit below.
    page.m_fCutDepth = 2.5f;
    page.m_bLayered = 1;
    page.m_fPassDepth = 0.5f;
    ASSERT_EQ(RunSheet({&page},
                       [&](CPropertySheet& s) {
                           ASSERT_EQ(page.m_comboTool.GetCount(), 3);
                           EXPECT_EQ(page.m_comboTool.GetCurSel(), 1);
                           CString name;
                           page.m_comboTool.GetLBText(2, name);
                           EXPECT_EQ(name, CString("T2"));
                           // The item data carries the tool id. Here it equals the line index only
                           // because the tools were added in order to an empty library.
                           EXPECT_EQ(page.m_comboTool.GetItemData(2), (DWORD_PTR)2);
                           EXPECT_DOUBLE_EQ(Number(page, IDC_TOOL_CUTDEPTH), 2.5);

                           Select(&page, IDC_TOOL_COMBO, 2);
                           // Checked before any OK or Apply: the combo's selection change alone
                           // must have stored the new active tool.
                           EXPECT_EQ(ActiveId(), 2);

                           // The tool dialog opens on the selected tool; cancelled, nothing changes.
                           OnNextModal(IDD_TOOL_EDIT, [](CDialog& d) { Click(&d, IDCANCEL); });
                           Click(&page, IDC_TOOL_LIBRARY);
                           EXPECT_EQ(page.m_comboTool.GetCurSel(), 2);
                           EXPECT_EQ(ActiveId(), 2);

                           // A tool chosen there becomes the active tool and the selection.
                           OnNextModal(IDD_TOOL_EDIT, [](CDialog& d) {
                               Select(&d, IDC_LISTTOOLNAME, 0);
                               Click(&d, IDOK);
                           });
                           Click(&page, IDC_TOOL_LIBRARY);
                           EXPECT_EQ(page.m_comboTool.GetCurSel(), 0);
                           EXPECT_EQ(ActiveId(), 0);
                           Select(&page, IDC_TOOL_COMBO, 1);
                           Click(&s, IDCANCEL);
                       }),
              IDCANCEL);
    // The choice stands although the sheet was cancelled.
    EXPECT_EQ(ActiveId(), 1);
}

// ---- copy page

TEST_F(PageFolderTest, CopyBlockLoadsWithoutItsCountAndSavesTwelveBytes) {
    pathtest::ScratchFile file("copyblock.bin");
    pathtest::Bytes block;
    // The block is 12 bytes: the count as a 32-bit integer, then the X and the Y spacing as
    // floats. The 5 is there to show that loading passes over the count, which stays 0 in the
    // page.
    block.Put<int32_t>(5).Put<float>(2.5f).Put<float>(3.5f);
    file.SetBytes(block.b);
    CPageCopyAdjustDist page;
    {
        // The inner scope closes the file before SetBytes writes it anew.
        CFile f(file.Path(), CFile::modeRead);
        page.LoadPara(f);
    }
    EXPECT_EQ(page.m_nCopyCount, 0);
    EXPECT_FLOAT_EQ(page.m_fXSpacing, 2.5f);
    EXPECT_FLOAT_EQ(page.m_fYSpacing, 3.5f);

    // A block cut inside the Y spacing keeps the page's Y spacing.
    file.SetBytes(std::vector<unsigned char>(block.b.begin(), block.b.begin() + 10));
    // Ten bytes hold the count, the X spacing and two of the four bytes of Y. The 9 differs from
    // the 3.5 loaded before, so a Y that is read, zeroed or half overwritten would show.
    page.m_fYSpacing = 9;
    {
        CFile f(file.Path(), CFile::modeRead);
        page.LoadPara(f);
    }
    EXPECT_FLOAT_EQ(page.m_fXSpacing, 2.5f);
    EXPECT_FLOAT_EQ(page.m_fYSpacing, 9);

    page.m_nCopyCount = 4;
    {
        // The scope ends before the bytes are compared, so that the file is closed and all of it
        // is on disk.
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        page.SavePara(f);
    }
    pathtest::Bytes expected;
    // Saving does write the count, although loading ignores it. The 9.0 is the Y spacing that
    // survived the cut block.
    expected.Put<int32_t>(4).Put<float>(2.5f).Put<float>(9.0f);
    EXPECT_EQ(file.Bytes(), expected.b);

    RunSheet({&page}, [&](CPropertySheet& s) {
        Type(&page, IDC_COPY_COUNT, "0");
        // One step down from 0 would be -1; the page holds the count at 1 or more.
        Spin(page, IDC_COPY_COUNTSPIN, -1);
        EXPECT_EQ(page.GetDlgItemInt(IDC_COPY_COUNT), 1u);
        // A count at the int's end stepped up stays there; it does not wrap to a negative count (made 1).
        Type(&page, IDC_COPY_COUNT, "2147483647");
        Spin(page, IDC_COPY_COUNTSPIN, 1);
        EXPECT_EQ(page.GetDlgItemInt(IDC_COPY_COUNT), 2147483647u);
        Type(&page, IDC_COPY_COUNT, "1");
        Spin(page, IDC_COPY_COUNTSPIN, 1);
        EXPECT_EQ(page.GetDlgItemInt(IDC_COPY_COUNT), 2u);
        Click(&s, IDOK);
    });
    EXPECT_EQ(page.m_nCopyCount, 2);
}

// A path that records the drawing context's origin and scale each time it is drawn.
class OriginSpy : public pathtest::TestPath {
public:
    void Draw(CDC*, CDrawOutput* output, CDRect, CColorManage&, DWORD, int) override {
        origins->push_back(output->GetClientOrg());
        scales->push_back(output->GetShowScale());
    }
    // Both pointers must be set before the first draw, as Draw uses them without a check. The
    // vectors belong to the test, so the records can be read and cleared there between paints.
    std::vector<CDPoint>* origins = nullptr;
    std::vector<double>* scales = nullptr;
};

TEST_F(PageFolderTest, CopyPreviewDrawsFourCopiesAtTheSpacing) {
    std::vector<CDPoint> origins;
    std::vector<double> scales;
    CPathManager manager;
    auto* cut = new CLaserCutPath(1, 0);
    CRingArray rings;
    CDPointArray corners;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(20, 0), CDPoint(20, 10), CDPoint(0, 10)})
        corners.Add(p);
    rings.AddPolygon(corners);
    cut->Calc(1, rings);
    manager.AddNewPath(cut);
    auto* spy = new OriginSpy;
    spy->origins = &origins;
    spy->scales = &scales;
    // The same 20 by 10 as the cut rectangle and the reference rectangle, so the expected
    // distances below can be worked out from one width and one height.
    spy->m_range = CDRect(0, 0, 20, 10);
    manager.AddNewPath(spy);

    CPageCopyAdjustDist page;
    page.m_fXSpacing = 4;
    page.m_fYSpacing = 2;
    page.m_RefRect = CDRect(0, 0, 20, 10);
    RunSheet({&page}, [&](CPropertySheet& s) {
        // No path manager: nothing drawn.
        page.SendMessage(WM_PAINT, 0, 0);
        EXPECT_TRUE(origins.empty());

        page.m_pPathManager = &manager;
        // Sent rather than posted, so the drawing is finished when the call returns. The spy is
        // drawn once for each copy, which makes four entries.
        page.SendMessage(WM_PAINT, 0, 0);
        ASSERT_EQ(origins.size(), 4u);
        // One scale step in path units, the most that rounding an origin to a whole number can
        // shift it. Read only after the size check, since scales is empty if nothing was drawn.
        const double s1 = 1 / scales[0];
        const double w = 20, h = 10;
        // Copy 2 lies the width plus the X spacing beside copy 1, copy 3 the height plus the Y spacing,
        // copy 4 both; the whole-number origins shift each by less than one scale step.
        EXPECT_NEAR(origins[1].x - origins[0].x, -(w + 4), s1);
        EXPECT_DOUBLE_EQ(origins[1].y, origins[0].y);
        EXPECT_DOUBLE_EQ(origins[2].x, origins[0].x);
        EXPECT_NEAR(origins[2].y - origins[0].y, h + 2, s1);
        EXPECT_DOUBLE_EQ(origins[3].x, origins[1].x);
        EXPECT_DOUBLE_EQ(origins[3].y, origins[2].y);
        const std::string png = ::testing::TempDir() + "toolroute_copy_preview.png";
        EXPECT_TRUE(SaveBitmapPng(GetWindowClientBitmap(page.m_hWnd), png.c_str())) << png;

        // A new X spacing and refresh moves the second column.
        Type(&page, IDC_COPY_XSPACING, "10");
        // Cleared before the click, so that a paint made by the refresh itself is counted.
        origins.clear();
        Click(&page, IDC_COPY_REFRESH);
        // The refresh may paint at once or only mark the window for painting. Painting again
        // without this test could record eight origins instead of four.
        if (origins.empty())
            page.SendMessage(WM_PAINT, 0, 0);
        ASSERT_EQ(origins.size(), 4u);
        EXPECT_NEAR(origins[1].x - origins[0].x, -(w + 10), s1);
        Click(&s, IDOK);
    });
    EXPECT_FLOAT_EQ(page.m_fXSpacing, 10);
}

// The scale divides by the extent and by the preview area: either empty draws nothing.
TEST_F(PageFolderTest, CopyPreviewStaysBlankForAnEmptyExtentOrArea) {
    std::vector<CDPoint> origins;
    std::vector<double> scales;
    CPathManager manager;
    auto* spy = new OriginSpy;
    spy->origins = &origins;
    spy->scales = &scales;
    // A path covering no area: its extent turned upside down is the empty rectangle.
    spy->m_range = CDRect(0, 50, 0, 50);
    manager.AddNewPath(spy);
    CPageCopyAdjustDist page;
    page.m_pPathManager = &manager;
    page.m_RefRect = CDRect(0, 0, 100, 50);
    RunSheet({&page}, [&](CPropertySheet& s) {
        page.SendMessage(WM_PAINT, 0, 0);
        EXPECT_TRUE(origins.empty());
        // The same page and manager now draw four copies, which shows that the blank preview came
        // from the empty extent and not from the set-up.
        spy->m_range = CDRect(0, 0, 20, 10);
        page.SendMessage(WM_PAINT, 0, 0);
        EXPECT_EQ(origins.size(), 4u);
        origins.clear();
        // A page narrower than its edit column has no preview area.
        page.MoveWindow(0, 0, 20, 20);
        page.SendMessage(WM_PAINT, 0, 0);
        EXPECT_TRUE(origins.empty());
        Click(&s, IDOK);
    });
}

// ---- text output pages

TEST_F(PageFolderTest, TextsAreCutToTheirFieldsAtACharacterBoundary) {
    const std::string wide = winport::Utf8ToAcpString("中"); // two bytes
    // The field size counts the terminating zero, so a field of 4 holds three bytes. In "ab" plus
    // the wide character the third byte would be half a character, so the whole character goes; in
    // "a" plus the wide character all three bytes fit and only the "b" is dropped.
    const struct {
        std::string text;
        int field;
        std::string cut;
    } rows[] = {
        {"abc", 4, "abc"},
        {"abcd", 4, "abc"},
        {"ab" + wide, 4, "ab"},
        {"a" + wide + "b", 4, "a" + wide},
        {std::string(200, 'x'), FILEOUT_TEXT_FIELD, std::string(127, 'x')},
        {"", FILEOUT_EXT_FIELD, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(CutToField(CString(row.text.c_str()), row.field)), row.cut) << row.text;
}

TEST_F(PageFolderTest, UnopenedTextPagesGiveBackWhatTheyWereGiven) {
    CPageFileOutStyle style;
    CPageFileOutUnit unit;
    CPageFileOutCorSet corSet;
    CPageFileOutHeadTail headTail;
    CPageFileOutFinish finish;
    style.m_nFileType = 2;
    unit.m_nDecimals = 3;
    unit.m_nHPGLUnits = 40;
    corSet.m_nZSign = 1;
    // Longer than the 127 bytes a FILEOUT_TEXT_FIELD text keeps. The head and tail page is never
    // made active, so the OK must give the text back uncut.
    const CString longText(std::string(300, 'h').c_str());
    headTail.m_strHead = longText;
    finish.m_strFolder = "D:\\out";
    RunSheet({&style, &unit, &corSet, &headTail, &finish}, [&](CPropertySheet& s) {
        s.SetActivePage(&unit);
        EXPECT_EQ(unit.GetDlgItemInt(IDC_FILEOUT_DECIMALS), 3u);
        // Unlike the copy count, the decimals may be 0, and a step down from there stays at 0.
        Type(&unit, IDC_FILEOUT_DECIMALS, "0");
        Spin(unit, IDC_FILEOUT_DECIMALSSPIN, -1);
        EXPECT_EQ(unit.GetDlgItemInt(IDC_FILEOUT_DECIMALS), 0u);
        Type(&unit, IDC_FILEOUT_DECIMALS, "2147483647");
        Spin(unit, IDC_FILEOUT_DECIMALSSPIN, 1);
        EXPECT_EQ(unit.GetDlgItemInt(IDC_FILEOUT_DECIMALS), 2147483647u);
        Type(&unit, IDC_FILEOUT_DECIMALS, "0");
        // Leaves 1 in the edit, different from the 3 given at the start, so the check after OK
        // shows that the opened page does store what its controls hold.
        Spin(unit, IDC_FILEOUT_DECIMALSSPIN, 1);
        Click(&s, IDOK);
    });
    EXPECT_EQ(style.m_nFileType, 2);
    EXPECT_EQ(unit.m_nDecimals, 1);
    EXPECT_EQ(unit.m_nHPGLUnits, 40);
    EXPECT_EQ(corSet.m_nZSign, 1);
    EXPECT_EQ(headTail.m_strHead, longText);
    EXPECT_EQ(finish.m_strFolder, CString("D:\\out"));
}

TEST_F(PageFolderTest, FinishPageBrowsesForTheFolderAndTheProgram) {
    CPageFileOutFinish finish;
    finish.m_strFolder = "D:\\out";
    finish.m_strProgram = "D:\\tools\\send.exe";
    RunSheet({&finish}, [&](CPropertySheet& s) {
        // Cancelled browsers change nothing, not even what was typed meanwhile.
        Type(&finish, IDC_FILEOUT_EXT, "nc");
        // No answer is queued for this folder dialog, and it counts as cancelled: the first record
        // below has IDCANCEL.
        Click(&finish, IDC_FILEOUT_BROWSEFOLDER);
        AnswerNextFileDialog({IDCANCEL, {}, 0});
        Click(&finish, IDC_FILEOUT_BROWSEPROGRAM);
        EXPECT_EQ(finish.m_strFolder, CString("D:\\out"));
        EXPECT_EQ(finish.m_strProgram, CString("D:\\tools\\send.exe"));
        // Still empty although "nc" stands in the edit: a cancelled browser must not move the
        // controls into the members.
        EXPECT_EQ(finish.m_strExt, CString());
        EXPECT_EQ(Text(finish, IDC_FILEOUT_FOLDER), CString("D:\\out"));

        AnswerNextFolderDialog(IDOK, "E:\\jobs");
        Click(&finish, IDC_FILEOUT_BROWSEFOLDER);
        EXPECT_EQ(Text(finish, IDC_FILEOUT_FOLDER), CString("E:\\jobs"));
        // The typed extension has to outlive an accepted folder. Refreshing the controls from the
        // members without reading them first would wipe it out, as m_strExt was still empty.
        EXPECT_EQ(Text(finish, IDC_FILEOUT_EXT), CString("nc"));
        AnswerNextFileDialog({IDOK, {"E:\\bin\\post.exe"}, 0});
        Click(&finish, IDC_FILEOUT_BROWSEPROGRAM);
        EXPECT_EQ(Text(finish, IDC_FILEOUT_PROGRAM), CString("E:\\bin\\post.exe"));
        Type(&finish, IDC_FILEOUT_NAME, std::string(80, 'n').c_str());
        Click(&s, IDOK);
    });
    EXPECT_EQ(finish.m_strFolder, CString("E:\\jobs"));
    EXPECT_EQ(finish.m_strProgram, CString("E:\\bin\\post.exe"));
    EXPECT_EQ(finish.m_strExt, CString("nc"));
    // The 80 characters typed are cut to the name field, less one for the terminating zero.
    EXPECT_EQ(finish.m_strName.GetLength(), FILEOUT_NAME_FIELD - 1);

    const std::vector<CommonDialogRecord> shown = CommonDialogs();
    // One record for each browse click, in order: folder and program cancelled, then folder and
    // program accepted. An ASSERT, because the lines below index the list.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, "folder");
    EXPECT_EQ(shown[0].title, "Choose the folder of the output files");
    EXPECT_EQ(shown[0].answer, IDCANCEL);
    // Only the bit asked for is compared, so other flags may be set as well.
    EXPECT_EQ(shown[0].flags & BIF_STATUSTEXT, (DWORD)BIF_STATUSTEXT);
    EXPECT_EQ(shown[1].kind, "open");
    EXPECT_EQ(shown[1].title, "Execute Files(*.exe) ");
    EXPECT_EQ(shown[1].flags & (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST),
              (DWORD)(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
    EXPECT_EQ(shown[2].answer, IDOK);
    EXPECT_EQ(shown[3].answer, IDOK);
}

} // namespace
