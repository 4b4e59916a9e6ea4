// The edit command dialogs' behaviour (fill boxes, spins, picture button groups, enabling, the table line
// sketch) and the variable duplication dialog with its table file.
#include "dlgduplivariable.h"
#include "dlgeditcmd.h"
#include "tooldlgtestdir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace winport::user;

double Number(CWnd& dlg, int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    return atof(text);
}
bool Enabled(CWnd& dlg, int id) {
    return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}
bool Pressed(CWnd& dlg, int id) {
    return (dlg.GetDlgItem(id)->SendMessage(BM_GETSTATE) & BST_PUSHED) != 0;
}
void Spin(CWnd& dlg, int id, int delta) {
    SpinClick(dlg.GetDlgItem(id)->m_hWnd, delta);
}

// ---- multiple copy

// Copies that fill a length exactly are all counted: every length of 0.1 to 1000.0 mm (tenths) with
// copies and gaps of a few tenths, against integer arithmetic on the tenths (0.9 with 0.1 and 0.1 gave 4).
TEST(MultipleCopy, CopiesThatFillTheLengthExactlyAreCounted) {
    const int pairs[][2] = {{1, 1}, {3, 2}, {7, 0}, {12, 3}, {25, 5}};
    for (const auto& p : pairs)
        for (int l = 1; l <= 10000; ++l) {
            const double length =
                std::strtod((std::to_string(l / 10) + "." + std::to_string(l % 10)).c_str(), nullptr);
            const double size = p[0] / 10.0, gap = p[1] / 10.0;
            ASSERT_EQ(CopiesToFill(length, size, gap), (l + p[1]) / (p[0] + p[1])) << length << " " << size;
        }
}

// Copies that fill the page exactly, with the gap as the dialog holds it (a float) and the page and the
// selection as their edges: every fill of 300.00 mm by n copies of a size in hundredths and n - 1 gaps of
// 0.01 to 1.00 mm, also with page and selection metres from the origin, against integer arithmetic
// (59.92 mm with a 0.1 mm gap gave 4 copies, not 5; 149.9 with 0.2 gave 1, not 2).
TEST(MultipleCopy, ExactFillsWithATypedGapAreCountedWhole) {
    const auto mm = [](long long hundredths) {
        return std::strtod((std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
                            std::to_string(hundredths % 100))
                               .c_str(),
                           nullptr);
    };
    int fills = 0;
    for (long long gap = 1; gap <= 100; ++gap)
        for (long long n = 1; n <= 60; ++n) {
            const long long rest = 30000 - (n - 1) * gap;
            if (rest <= 0 || rest % n != 0)
                continue;
            const long long size = rest / n;
            const float g = std::strtof(std::to_string(gap / 100.0).c_str(), nullptr);
            ASSERT_EQ(CopiesToFill(300, mm(size), g), n) << mm(size) << " with " << g;
            for (const long long at : {0LL, 1237LL, 94045LL, 594045LL}) // the page's left edge, hundredths
                ASSERT_EQ(CopiesBetween(mm(at), mm(at + 30000), mm(at + 311), mm(at + 311 + size), g), n)
                    << mm(size) << " with " << g << " at " << mm(at);
            ++fills;
        }
    EXPECT_GT(fills, 400); // the table is not empty by mistake
}

// Exact fills of a selection drawn at the origin and placed where the user typed (the move dialog moves by
// its floats, so the left edge is a float and the right edge that float plus the width): 59.92 mm at
// x = 1.1 gave 4 copies where 5 fill 300 mm with 0.1 mm gaps, 149.95 at 940.45 gave 1 where 2 fill. Every
// exact fill below, and the size a hundredth either side, at places typed in hundredths 0.01 to 1500.00
// (every 53rd), also with overlapping copies (a negative gap), against integer arithmetic.
// Gaps typed into the dialog's float fields are their floats' decimals, whatever their digits: 2 x 133.237
// + 33.526 and 3 x 77.066 + 2 x 34.401 fill 300 mm exactly; a selection a thousandth wider holds one fewer.
TEST(MultipleCopy, AFloatGapCountsItsDigits) {
    EXPECT_EQ(CopiesBetween(0, 300, 0, 133.237, 33.526f), 2);
    EXPECT_EQ(CopiesBetween(0, 300, 0, 133.238, 33.526f), 1);
    EXPECT_EQ(CopiesBetween(0, 300, 0, 77.066, 34.401f), 3);
    EXPECT_EQ(CopiesBetween(0, 300, 0, 77.067, 34.401f), 2);
    EXPECT_EQ(CopiesToFill(300, 133.237, 33.526f), 2);
    // Every gap typed with five digits beside a selection that fills the page with it exactly.
    int exact = 0;
    for (long long gap = 10000; gap <= 99999; gap += 7) { // thousandths: 10.000 to 99.999
        for (const long long n : {2LL, 3LL, 4LL}) {
            const long long rest = 300000 - (n - 1) * gap; // n sizes
            if (rest <= 0 || rest % n != 0)
                continue;
            char g[32], sz[32];
            std::snprintf(g, sizeof g, "%lld.%03lld", gap / 1000, gap % 1000);
            std::snprintf(sz, sizeof sz, "%lld.%03lld", rest / n / 1000, rest / n % 1000);
            ASSERT_EQ(CopiesBetween(0, 300, 0, std::strtod(sz, nullptr), std::strtof(g, nullptr)), n)
                << sz << " with gaps of " << g;
            ++exact;
        }
    }
    EXPECT_GT(exact, 1000);
}

TEST(MultipleCopy, ExactFillsOfAMovedSelectionAreCountedWhole) {
    const auto typed = [](long long thousandths) {
        const long long a = thousandths < 0 ? -thousandths : thousandths;
        char text[48];
        std::snprintf(text, sizeof text, "%s%lld.%03lld", thousandths < 0 ? "-" : "", a / 1000, a % 1000);
        return std::strtod(text, nullptr);
    };
    EXPECT_EQ(CopiesBetween(0, 300, (double)1.1f, 59.92 + (double)1.1f, 0.1f), 5);
    EXPECT_EQ(CopiesBetween(0, 300, (double)940.45f, 149.95 + (double)940.45f, 0.1f), 2);
    const struct {
        long long size, gap; // thousandths of a mm
    } fills[] = {{59920, 100}, {29910, 100}, {149950, 100}, {74775, 300}, {60080, -100}, {30018, -20}};
    int counted = 0;
    for (const auto& f : fills)
        for (const long long size : {f.size - 10, f.size, f.size + 10}) {
            const long long want = (300000 + f.gap) / (size + f.gap);
            const float gap = (float)typed(f.gap);
            for (long long at = 1; at <= 150000; at += 53) {
                const double x = (double)(float)typed(at * 10), s = typed(size);
                ASSERT_EQ(CopiesBetween(0, 300, x, x + s, gap), want) << s << " at " << x << " gap " << gap;
                // Upwards, on a page whose lower edge is at 300 and the selection moved to a negative place.
                ASSERT_EQ(CopiesBetween(0, 300, -x - s, -x, gap), want) << s << " at " << -x << " gap " << gap;
                ++counted;
            }
        }
    EXPECT_GT(counted, 50000);
}

// The fill box counts with the gap as typed: the reported selections on the 300 mm page; in inches, a gap
// of 0.1 or 0.05 in between selections that fill a 12 in page exactly.
TEST_F(ToolDialogTest, MultipleCopyFillCountsWithTheTypedGap) {
    const struct {
        double page, left, right; // the page's width and the selection, mm
        const char* gap;
        bool inches;
        int copies;
    } cases[] = {{300, 12.37, 72.29, "0.1", false, 5},  {300, 12.37, 42.28, "0.1", false, 10},
                 {300, 12.37, 162.27, "0.2", false, 2}, {304.8, 12.7, 86.995, "0.1", true, 4},
                 {304.8, 12.7, 71.628, "0.1", true, 5}, {304.8, 12.7, 72.644, "0.05", true, 5},
                 {304.8, 12.7, 72.645, "0.05", true, 4}};
    CString sysFile;
    GetSystemParaFileName(sysFile);
    for (const auto& c : cases) {
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        if (c.inches) {
            unit.dFactor = 25.4;
            unit.nDecimals = 3;
            strcpy(unit.szLabel, "in");
        }
        ASSERT_TRUE(WriteSystemPara(sysFile, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
        CDlgMultiCopy dlg;
        dlg.m_rectPage = CDRect(0, 0, c.page, 200);
        dlg.m_rectSelect = CDRect(c.left, 10, c.right, 30);
        OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
            Type(&d, IDC_MULTICOPY_GAPX, c.gap);
            Click(&d, IDC_MULTICOPY_FILLX);
            EXPECT_EQ(Number(d, IDC_MULTICOPY_COUNTX), c.copies) << c.right - c.left;
            Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nCountX, c.copies) << c.right - c.left;
        EXPECT_EQ(dlg.m_fGapX, TypedUnitValue(std::strtod(c.gap, nullptr), unit)) << c.gap;
    }
}

TEST_F(ToolDialogTest, MultipleCopyFillsThePageAndOpensWithTheFillBoxesClear) {
    EXPECT_EQ(CopiesToFill(100, 30, 5), 3);
    EXPECT_EQ(CopiesToFill(100, 0, 0), 1);   // nothing to divide by
    EXPECT_EQ(CopiesToFill(100, 10, -10), 1);
    EXPECT_EQ(CopiesToFill(100, 10, -12), 1);

    CDlgMultiCopy dlg;
    dlg.m_rectPage = CDRect(0, 0, 100, 50);
    dlg.m_rectSelect = CDRect(10, 10, 40, 30); // 30 x 20
    OnNextModal(IDD_DLGMULTICOPY, [](CDialog& d) {
        Type(&d, IDC_MULTICOPY_GAPX, "5");
        Click(&d, IDC_MULTICOPY_FILLX);
        EXPECT_EQ(Number(d, IDC_MULTICOPY_COUNTX), 3);
        EXPECT_FALSE(Enabled(d, IDC_MULTICOPY_COUNTX));
        EXPECT_FALSE(Enabled(d, IDC_SPINMULTICOPYX));
        // Down: (50 + 0) / (20 + 0).
        Click(&d, IDC_MULTICOPY_FILLY);
        EXPECT_EQ(Number(d, IDC_MULTICOPY_COUNTY), 2);
        Click(&d, IDC_MULTICOPY_FILLY);
        EXPECT_TRUE(Enabled(d, IDC_MULTICOPY_COUNTY));
        EXPECT_TRUE(Enabled(d, IDC_SPINMULTICOPYY));
        Click(&d, IDC_MULTICOPY_FILLY);
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nCountX, 3);
    EXPECT_EQ(dlg.m_bFillX, 1);
    EXPECT_EQ(dlg.m_bFillY, 1);
    CDlgMultiCopy again;
    EXPECT_EQ(again.m_nCountX, 3);
    OnNextModal(IDD_DLGMULTICOPY, [](CDialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MULTICOPY_FILLX), 0u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MULTICOPY_FILLY), 0u);
        EXPECT_TRUE(Enabled(d, IDC_MULTICOPY_COUNTX));
        Click(&d, IDCANCEL);
    });
    again.DoModal();
}

// ---- spins (their steps are in the tool dialogs' spin table)

TEST_F(ToolDialogTest, AnOffsetCountTypedAsZeroIsTaken) {
    CDlgOffsetGraphics offset;
    OnNextModal(IDD_DLGOFFSETGRAPHICS, [](CDialog& d) {
        Type(&d, IDC_OFFSET_COUNT, "0");
        Click(&d, IDOK);
    });
    ASSERT_EQ(offset.DoModal(), IDOK);
    EXPECT_EQ(CDlgOffsetGraphics().m_nCount, 0);
}

TEST_F(ToolDialogTest, PasteByLineValueFollowsItsCheckBoxAndStepsByTenths) {
    CDlgPasteByLine dlg;
    OnNextModal(IDD_DLGPASTEBYLINE, [](CDialog& d) {
        EXPECT_FALSE(Enabled(d, IDC_PASTELINE_VALUE));
        EXPECT_FALSE(Enabled(d, IDC_SPINPASTELINEVALUE));
        Click(&d, IDC_PASTELINE_FLAG);
        EXPECT_TRUE(Enabled(d, IDC_PASTELINE_VALUE));
        EXPECT_TRUE(Enabled(d, IDC_SPINPASTELINEVALUE));
        Spin(d, IDC_SPINPASTELINEVALUE, -3);
        EXPECT_NEAR(Number(d, IDC_PASTELINE_VALUE), 0.7, 1e-6);
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CDlgPasteByLine again;
    EXPECT_EQ(again.m_bFlag, 1);
    OnNextModal(IDD_DLGPASTEBYLINE, [](CDialog& d) {
        EXPECT_TRUE(Enabled(d, IDC_PASTELINE_VALUE));
        Click(&d, IDCANCEL);
    });
    again.DoModal();
}

// ---- picture button groups

TEST_F(ToolDialogTest, PictureButtonGroupsShowTheirChoicePressed) {
    CDlgOffsetGraphics offset;
    OnNextModal(IDD_DLGOFFSETGRAPHICS, [](CDialog& d) {
        EXPECT_TRUE(Pressed(d, IDC_OFFSET_MODE0));
        EXPECT_TRUE(Pressed(d, IDC_OFFSET_STYLE0));
        Click(&d, IDC_OFFSET_MODE2);
        Click(&d, IDC_OFFSET_STYLE1);
        for (int id : {IDC_OFFSET_MODE0, IDC_OFFSET_MODE1, IDC_OFFSET_MODE2, IDC_OFFSET_MODE3})
            EXPECT_EQ(Pressed(d, id), id == IDC_OFFSET_MODE2) << id;
        EXPECT_FALSE(Pressed(d, IDC_OFFSET_STYLE0));
        EXPECT_TRUE(Pressed(d, IDC_OFFSET_STYLE1));
        Click(&d, IDOK);
    });
    ASSERT_EQ(offset.DoModal(), IDOK);
    EXPECT_EQ(offset.m_nMode, 2);
    EXPECT_EQ(offset.m_nStyle, 1);

    // The text block split: the split mode in a 4-byte record, kept on cancel.
    CDlgTextBlockSplit split;
    EXPECT_EQ(split.GetDlgParaSize(), 4);
    EXPECT_EQ(split.m_nMode, 0);
    OnNextModal(IDD_DLGTEXTBLOCKSPLIT, [](CDialog& d) {
        EXPECT_TRUE(Pressed(d, IDC_TEXTSPLIT_MODE0));
        Click(&d, IDC_TEXTSPLIT_MODE2);
        EXPECT_FALSE(Pressed(d, IDC_TEXTSPLIT_MODE0));
        EXPECT_TRUE(Pressed(d, IDC_TEXTSPLIT_MODE2));
        Click(&d, IDOK);
    });
    ASSERT_EQ(split.DoModal(), IDOK);
    EXPECT_EQ(RecordBytes(IDD_DLGTEXTBLOCKSPLIT, 4), RecordBytesOf().I(2).bytes);
    CDlgTextBlockSplit cancelled;
    EXPECT_EQ(cancelled.m_nMode, 2);
    OnNextModal(IDD_DLGTEXTBLOCKSPLIT, [](CDialog& d) {
        EXPECT_TRUE(Pressed(d, IDC_TEXTSPLIT_MODE2));
        Click(&d, IDC_TEXTSPLIT_MODE1);
        Click(&d, IDCANCEL);
    });
    cancelled.DoModal();
    EXPECT_EQ(CDlgTextBlockSplit().m_nMode, 2);
}

TEST_F(ToolDialogTest, QuickTextInputKeepsNothing) {
    const std::vector<BYTE> before = FileBytes();
    CDlgTextQuickInput dlg;
    EXPECT_TRUE(dlg.m_strText.IsEmpty());
    OnNextModal(IDD_DLGTEXTQUICKINPUT, [](CDialog& d) {
        Type(&d, IDC_QUICKTEXT, "Serial 12");
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.m_strText), "Serial 12");
    EXPECT_EQ(FileBytes(), before);
}

// ---- the table line sketch

struct Segment {
    CPoint from, to;
    int width;
    COLORREF color;
};

std::vector<Segment> Segments(const std::vector<DcCall>& calls) {
    std::vector<Segment> segments;
    CPoint at;
    for (const DcCall& call : calls) {
        if (call.name == "MoveTo" && call.args.size() >= 2) {
            at = CPoint(call.args[0], call.args[1]);
        } else if (call.name == "LineTo" && call.args.size() >= 2) {
            const CPoint to(call.args[0], call.args[1]);
            segments.push_back({at, to, (int)call.pen.lopnWidth.x, call.pen.lopnColor});
            at = to;
        }
    }
    return segments;
}

TEST_F(ToolDialogTest, TableLineSketchDrawsTheChosenLinesBold) {
    const struct {
        int choice;
        int outer, inner; // bold lines on the block's border and inside it
    } cases[] = {{1, 4, 0}, {2, 0, 3}, {0, 4, 3}, {5, 1, 0}, {8, 0, 1}, {7, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        CDlgTableLineStyle dlg;
        dlg.m_nChoice = c.choice;
        OnNextModal(IDD_DLGTABLELINESTYLE, [&](CDialog& d) {
            CRect box(0, ClientRectOf(d, IDC_TABLELINE_WIDTH).bottom, ClientRectOf(d, IDC_TABLELINE_CHOICE).left,
                      ClientRectOf(d, IDOK).top);
            box.DeflateRect(10, 10);
            const std::vector<Segment> segments = Segments(PaintCalls(d));
            int grey = 0, outer = 0, inner = 0;
            for (const Segment& s : segments) {
                const bool horizontal = s.from.y == s.to.y;
                EXPECT_TRUE(horizontal || s.from.x == s.to.x);
                if (s.color == RGB(192, 192, 192) && s.width <= 1) {
                    ++grey;
                    continue;
                }
                EXPECT_EQ(s.color, RGB(0, 0, 0));
                EXPECT_EQ(s.width, 3);
                const bool onBorder = horizontal ? (s.from.y == box.top || s.from.y == box.bottom)
                                                 : (s.from.x == box.left || s.from.x == box.right);
                ++(onBorder ? outer : inner);
            }
            EXPECT_EQ(grey, 7);
            EXPECT_EQ(outer, c.outer);
            EXPECT_EQ(inner, c.inner);
            if (c.choice == 1)
                SavePicture(d, "tablelinestyle_outer");
            Click(&d, IDCANCEL);
        });
        dlg.DoModal();
    }
    // A click on a choice repaints with it.
    CDlgTableLineStyle dlg;
    OnNextModal(IDD_DLGTABLELINESTYLE, [](CDialog& d) {
        Click(&d, IDC_TABLELINE_CHOICE + TABLELINE_INNER);
        CRect update;
        EXPECT_TRUE(d.GetUpdateRect(&update));
        int bold = 0;
        for (const Segment& s : Segments(PaintCalls(d)))
            bold += s.width == 3;
        EXPECT_EQ(bold, 3);
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nChoice, TABLELINE_INNER);
}

// ---- variable duplication

class DupliVariableTest : public ToolDialogTest {
protected:
    void SetUp() override {
        ToolDialogTest::SetUp();
        const char* old = getenv("TMPDIR");
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        m_tmp = m_native + "/tmp";
        std::filesystem::create_directories(m_tmp);
        setenv("TMPDIR", m_tmp.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ToolDialogTest::TearDown();
    }
    static std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static std::string Content(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Native(const CString& path) { return winport::NativePath(path); }
    static std::vector<std::string> Rows(CListCtrl& list) {
        std::vector<std::string> rows;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            std::string row;
            for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c)
                row += std::string(list.GetItemText(r, c)) + "|";
            rows.push_back(row);
        }
        return rows;
    }
    static void Titles(CDlgDupliVariable& dlg) {
        for (const char* title : {"NAME", "NO", "CITY"})
            dlg.m_listTable.m_arrCaption.Add(title);
    }

    std::string m_tmp, m_oldTmp;
    bool m_hadTmp = false;
};

TEST_F(DupliVariableTest, TheTableFileHoldsTheRowCountAndOneLinePerCell) {
    CDlgDupliVariable dlg;
    Titles(dlg);
    OnNextModal(IDD_DLGDUPLIVARIABLE, [](CDialog& d) {
        auto& list = static_cast<CDlgDupliVariable&>(d).m_listTable;
        // The table starts with one row holding the titles.
        ASSERT_EQ(Rows(list), std::vector<std::string>{"NAME|NO|CITY|"});
        list.SetItemText(0, 0, "Li");
        list.SetItemText(0, 1, "1");
        list.SetItemText(0, 2, "");
        Click(&d, IDC_DUPLIVAR_ADDROW);
        list.SetItemText(1, 1, "2");
        list.SetItemText(1, 2, "Xi'an");
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_FALSE(dlg.m_strFilePath.IsEmpty());
    const std::string path = Native(dlg.m_strFilePath);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(m_tmp));
    EXPECT_EQ(std::filesystem::path(path).filename().string().substr(0, 3), "dat");
    EXPECT_EQ(Content(path), "2\r\nLi\r\n1\r\n\r\nLi\r\n2\r\nXi'an\r\n");
    // The grid settings went into record 288.
    EXPECT_EQ(RecordBytes(IDD_DLGDUPLIVARIABLE, 24), RecordBytesOf().I(3).I(3).I(1).F(0).F(0).I(1).bytes);
}

TEST_F(DupliVariableTest, RowsAreAddedAfterTheSelectionAndDeletedWithIt) {
    CDlgDupliVariable dlg;
    Titles(dlg);
    OnNextModal(IDD_DLGDUPLIVARIABLE, [](CDialog& d) {
        auto& list = static_cast<CDlgDupliVariable&>(d).m_listTable;
        list.SetItemText(0, 0, "a");
        Click(&d, IDC_DUPLIVAR_ADDROW); // nothing selected: a copy of the last row
        list.SetItemText(1, 0, "b");
        Click(&d, IDC_DUPLIVAR_ADDROW);
        list.SetItemText(2, 0, "c");
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"a|NO|CITY|", "b|NO|CITY|", "c|NO|CITY|"}));
        // The second row selected: its copy right below it.
        ClickListItem(list.m_hWnd, 1);
        Click(&d, IDC_DUPLIVAR_ADDROW);
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"a|NO|CITY|", "b|NO|CITY|", "b|NO|CITY|", "c|NO|CITY|"}));
        // Two neighbouring rows selected: both go.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        Click(&d, IDC_DUPLIVAR_DELROWS);
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"a|NO|CITY|", "c|NO|CITY|"}));
        // Everything deleted, then added: a row of titles.
        list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        Click(&d, IDC_DUPLIVAR_DELROWS);
        EXPECT_EQ(list.GetItemCount(), 0);
        Click(&d, IDC_DUPLIVAR_DELROWS);
        EXPECT_EQ(list.GetItemCount(), 0);
        Click(&d, IDC_DUPLIVAR_ADDROW);
        EXPECT_EQ(Rows(list), std::vector<std::string>{"NAME|NO|CITY|"});
        Click(&d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.m_strFilePath.IsEmpty());
    EXPECT_TRUE(Files(m_tmp).empty());
}

TEST_F(DupliVariableTest, GridCountsNeverGoBelowOneAndTheFixedCountIsEnabled) {
    CDlgDupliVariable dlg;
    EXPECT_EQ(dlg.GetDlgParaSize(), 24);
    OnNextModal(IDD_DLGDUPLIVARIABLE, [](CDialog& d) {
        // Choice 1 by default: the copies per row are fixed and editable.
        EXPECT_TRUE(Enabled(d, IDC_GRID_COLUMNS));
        EXPECT_TRUE(Enabled(d, IDC_SPINGRIDCOLUMNS));
        EXPECT_FALSE(Enabled(d, IDC_GRID_ROWS));
        EXPECT_FALSE(Enabled(d, IDC_SPINGRIDROWS));
        Click(&d, IDC_DUPLIVAR_FIXED);
        EXPECT_TRUE(Enabled(d, IDC_GRID_ROWS));
        EXPECT_FALSE(Enabled(d, IDC_GRID_COLUMNS));
        const struct {
            int edit, spin;
            const char* start;
            int delta;
            double expected;
        } steps[] = {{IDC_GRID_ROWS, IDC_SPINGRIDROWS, "3", -1, 2},  {IDC_GRID_ROWS, IDC_SPINGRIDROWS, "2", -1, 1},
                     {IDC_GRID_ROWS, IDC_SPINGRIDROWS, "1", -3, 1},  {IDC_GRID_ROWS, IDC_SPINGRIDROWS, "1", 2, 3},
                     {IDC_GRID_COLUMNS, IDC_SPINGRIDCOLUMNS, "2", -5, 1}};
        for (const auto& s : steps) {
            if (s.edit == IDC_GRID_COLUMNS) {
                Click(&d, IDC_DUPLIVAR_FIXED1);
                EXPECT_TRUE(Enabled(d, IDC_GRID_COLUMNS));
            }
            Type(&d, s.edit, s.start);
            Spin(d, s.spin, s.delta);
            EXPECT_EQ(Number(d, s.edit), s.expected) << s.start << " " << s.delta;
        }
        Click(&d, IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DupliVariableTest, ARefusedOkOrAnUnwritableFolderLeavesNoFile) {
    CDlgDupliVariable dlg;
    Titles(dlg);
    OnNextModal(IDD_DLGDUPLIVARIABLE, [&](CDialog& d) {
        // A value that is no number: the exchange says so and nothing is written.
        Type(&d, IDC_DUPLIVAR_GAPX, "abc");
        Click(&d, IDOK);
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(MessageBoxes().size(), 1u);
        EXPECT_TRUE(Files(m_tmp).empty());
        // The temporary folder is gone: a message, the dialog stays open, no path.
        Type(&d, IDC_DUPLIVAR_GAPX, "2.5");
        setenv("TMPDIR", (m_native + "/missing").c_str(), 1);
        Click(&d, IDOK);
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(MessageBoxes().size(), 2u);
        EXPECT_TRUE(static_cast<CDlgDupliVariable&>(d).m_strFilePath.IsEmpty());
        // Back: the file is made and the dialog ends.
        setenv("TMPDIR", m_tmp.c_str(), 1);
        Click(&d, IDOK);
        EXPECT_TRUE(d.HasEnded());
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Files(m_tmp).size(), 1u);
    EXPECT_EQ(Content(Native(dlg.m_strFilePath)), "1\r\nNAME\r\nNO\r\nCITY\r\n");
    CDlgDupliVariable again;
    EXPECT_FLOAT_EQ(again.m_fGapX, 2.5f);
}

} // namespace
