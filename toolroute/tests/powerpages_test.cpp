// The power pages and the power curve table dialog: the curve check, the constant-power enabling, the
// dialog's range check, spins, Enter, record file and plot.
#include "dlgpowertable.h"
#include "lasersweeppath.h"
#include "pagelaserpower.h"
#include "pagetestkit.h"
#include "recfile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace winport::user;

// Point 0 has 0 percent whatever zeros is, so zeros counts the empty points after it: Curve(0) has
// one point at 0 percent, Curve(7) eight and Curve(8) nine. The remaining points stand at 50.
tagLASERPOWERCURVE Curve(int zeros) {
    tagLASERPOWERCURVE c{};
    for (int i = 0; i < LASER_CURVE_POINTS; ++i) {
        c.nLevel[i] = 10 * i;
        c.fPercent[i] = i == 0 ? 0.0f : (i <= zeros ? 0.0f : 50.0f);
    }
    return c;
}

using PowerPageTest = PageFolderTest;

TEST_F(PowerPageTest, APathCurveWithEightEmptyPointsBecomesTheRamp) {
    // The two sides of the limit: with 7 both pages keep the path's curve, with 8 both replace it.
    for (int zeros : {7, 8}) {
        SCOPED_TRACE(zeros);
        CLaserSweepPath path;
        path.SetPowerCurve(Curve(zeros));
        CPageLaserPower cut;
        CPageSweepLaserPower sweep;
        cut.SetPathPara(&path);
        sweep.SetPathPara(&path);
        for (const tagLASERPOWERCURVE* got : {&cut.m_PowerCurve, &sweep.m_PowerCurve}) {
            if (zeros == 7) {
                // Compared as raw bytes, so levels and percentages both have to come through
                // unchanged.
                EXPECT_EQ(memcmp(got, &path.GetPowerCurve(), sizeof *got), 0);
            } else {
                // The ramp climbs 16 levels and 6.25 percent a point: point 15 is 15 * 16 = 240
                // and 15 * 6.25 = 93.75. The path's own curve would show 150 and 50 there.
                EXPECT_EQ(got->nLevel[15], 240);
                EXPECT_FLOAT_EQ(got->fPercent[1], 6.25f);
                EXPECT_FLOAT_EQ(got->fPercent[15], 93.75f);
            }
        }
    }
}

TEST_F(PowerPageTest, AModeSetsConstantPowerButOnlyTheCheckChangesTheEnabling) {
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    tagLASERMODEINFO pulse{};
    // Copies the five letters without a terminator; the zeroed struct supplies it.
    memcpy(pulse.szName, "pulse", 5);
    pulse.byKind = 1;
    pulse.byPower = 40;
    pulse.byMinPower = 12;
    modes.Add(pulse);
    CPageLaserPower page;
    page.m_arModes.Copy(modes);
    page.m_nCurMode = 0; // the owner's mode: its values are taken
    // Starts off, so the 1 read below has to come from the mode.
    page.m_bConstant = 0;
    RunSheet({&page}, [&](CPropertySheet& s) {
        EXPECT_EQ(page.m_bConstant, 1);
        EXPECT_EQ(Text(page, IDC_POWER_POWER), CString("40"));
        // Constant power is on by now, yet the minimum is still enabled: taking over the mode's
        // values does not run the enabling. The box therefore needs a click off and a click on
        // before the controls are disabled.
        EXPECT_TRUE(Enabled(page, IDC_POWER_MIN));
        Click(&page, IDC_POWER_CONSTANT); // off
        EXPECT_TRUE(Enabled(page, IDC_POWER_CURVE));
        Click(&page, IDC_POWER_CONSTANT); // on
        EXPECT_FALSE(Enabled(page, IDC_POWER_MIN));
        EXPECT_FALSE(Enabled(page, IDC_POWER_MINSPIN));
        EXPECT_FALSE(Enabled(page, IDC_POWER_CURVE));
        Click(&s, IDCANCEL);
    });
}

class PowerTableTest : public PageFolderTest {
protected:
    // DoModal does not return until the dialog ends, so the driver is registered before it and
    // runs inside it. That is also why drivers may capture the caller's locals by reference.
    static void Run(CDlgPowerTable& dlg, std::function<void(CDlgPowerTable&)> driver) {
        OnNextModal<CDlgPowerTable>(driver);
        dlg.DoModal();
    }
};

TEST_F(PowerTableTest, AnOutOfRangeCurveGivesWayToTheTableDefault) {
    // As a float, 100.00001 is the next value above 100, about 100.0000076. The check tolerates
    // that much, while 100.5 discards the whole curve and not just the one point.
    for (float y : {100.5f, 100.00001f}) {
        SCOPED_TRACE(y);
        tagLASERPOWERCURVE c = Curve(0);
        c.fPercent[3] = y;
        CDlgPowerTable dlg;
        dlg.SetCurve(c);
        Run(dlg, [&](CDlgPowerTable& d) {
            CString row;
            d.m_list.GetText(3, row);
            // Row texts count from 1, so index 3 reads "4.". A kept curve shows its own level 10 *
            // 3 = 30; the table default has 63 and 25 percent at that point.
            EXPECT_EQ(row, y > 100.1f ? CString("4.(63,25.00%)") : CString("4.(30,100.00%)"));
            Click(&d, IDCANCEL);
        });
    }
}

TEST_F(PowerTableTest, SpinsHoldTheRangeAndEnterStoresThePointWithoutClosing) {
    CDlgPowerTable dlg;
    Run(dlg, [&](CDlgPowerTable& d) {
        // The selected row decides which point the edits, spins and Enter below change.
        Select(&d, IDC_PTABLE_LIST, 2);
        struct Case {
            int edit, spin;
            const char* typed;
            int delta;
            const char* shown;
        };
        // 300 comes back to the top level 255, -1 plus one step is 0, the lowest level, and 100
        // percent cannot be pushed higher.
        const Case cases[] = {{IDC_PTABLE_X, IDC_PTABLE_XSPIN, "300", 1, "255"},
                              {IDC_PTABLE_X, IDC_PTABLE_XSPIN, "-1", 1, "0"},
                              {IDC_PTABLE_Y, IDC_PTABLE_YSPIN, "100", 1, "100"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            Type(&d, c.edit, c.typed);
            Spin(d, c.spin, c.delta);
            // Compared as numbers, so the count of decimals shown does not matter.
            EXPECT_EQ(atof(Text(d, c.edit)), atof(c.shown));
        }
        // The last X and Y results are already in the curve: a spin stores its value without
        // Enter.
        EXPECT_EQ(d.m_Curve.nLevel[2], 0);
        EXPECT_FLOAT_EQ(d.m_Curve.fPercent[2], 100.0f);

        Type(&d, IDC_PTABLE_X, "77");
        Type(&d, IDC_PTABLE_Y, "33.5");
        d.GetDlgItem(IDC_PTABLE_Y)->SetFocus();
        // Enter in a dialog normally presses the default button. Here it has to store both edits
        // in the selected point, rewrite that row and leave the dialog open.
        PressKey(d.GetDlgItem(IDC_PTABLE_Y)->m_hWnd, VK_RETURN);
        EXPECT_TRUE(d.GetSafeHwnd() && d.IsWindowVisible());
        EXPECT_EQ(d.m_Curve.nLevel[2], 77);
        EXPECT_FLOAT_EQ(d.m_Curve.fPercent[2], 33.5f);
        CString row;
        d.m_list.GetText(2, row);
        EXPECT_EQ(row, CString("3.(77,33.50%)"));
        Click(&d, IDOK);
    });
    // OK keeps the curve for the next dialog.
    CDlgPowerTable next;
    // Constructing the dialog is enough to load the kept curve; it is not shown again.
    EXPECT_EQ(next.m_Curve.nLevel[2], 77);
}

TEST_F(PowerTableTest, NamedCurvesGoIntoTheRecordFile) {
    CDlgPowerTable dlg;
    Run(dlg, [&](CDlgPowerTable& d) {
        EXPECT_EQ(d.m_comboRecord.GetCount(), 0);
        Type(&d, IDC_PTABLE_RECORD, "soft");
        Click(&d, IDC_PTABLE_SAVENEW);
        ASSERT_EQ(d.m_comboRecord.GetCount(), 1);
        Select(&d, IDC_PTABLE_LIST, 0);
        Type(&d, IDC_PTABLE_X, "9");
        // A spin of 0 steps makes the dialog take the typed 9 without moving it.
        Spin(d, IDC_PTABLE_XSPIN, 0);
        Select(&d, IDC_PTABLE_RECORD, 0);  // reads the stored curve back
        // 15 is the table default's first level, which "soft" was saved with; the unsaved 9 is
        // gone, so the edit is made again below.
        EXPECT_EQ(d.m_Curve.nLevel[0], 15);
        Select(&d, IDC_PTABLE_LIST, 0);
        Type(&d, IDC_PTABLE_X, "9");
        Spin(d, IDC_PTABLE_XSPIN, 0);
        Type(&d, IDC_PTABLE_RECORD, "hard");
        // Save, unlike Save New, overwrites the selected record and renames it, so the file ends
        // up with one record, "hard". The Cancel that follows does not take it back.
        Click(&d, IDC_PTABLE_SAVE);
        Click(&d, IDCANCEL);
    });
    CFileRecPara rec;
    rec.SetRecParaFileName(CDlgPowerTable::TableFileName());
    // The record length has to match the curve struct, since it is what the file's records are
    // measured by.
    rec.SetRecParaLength(sizeof(tagLASERPOWERCURVE));
    CFile file;
    ASSERT_TRUE(rec.OpenRecParaFile(file));
    CStringArray names;
    CWordArray indices;
    ASSERT_EQ(rec.GetRecNameIndexArray(file, names, indices), 1);
    EXPECT_EQ(names[0], CString("hard"));
    ASSERT_TRUE(rec.MoveToCurrRec(file, indices[0]));
    tagRECPARAHEAD head{};
    tagLASERPOWERCURVE curve{};
    // Each record is a head followed by its curve, so the head is read first to reach the curve.
    file.Read(&head, sizeof head);
    file.Read(&curve, sizeof curve);
    EXPECT_EQ(curve.nLevel[0], 9);
    // The second level is still the table default's 31: the whole curve was stored, not just the
    // edited point.
    EXPECT_EQ(curve.nLevel[1], 31);
}

TEST_F(PowerTableTest, SavesThatFailKeepTheNamesAndTheFileAndSaySo) {
    CDlgPowerTable dlg;
    Run(dlg, [&](CDlgPowerTable& d) {
        Type(&d, IDC_PTABLE_RECORD, "soft");
        Click(&d, IDC_PTABLE_SAVENEW);
        ASSERT_EQ(d.m_comboRecord.GetCount(), 1);
        Type(&d, IDC_PTABLE_RECORD, "hard");
        // The first save succeeded, so there is one good record that the failing ones could
        // damage.
        const std::string named = ExpectSaveFails([&] { Click(&d, IDC_PTABLE_SAVENEW); });
        EXPECT_EQ(CString(named.c_str()), CDlgPowerTable::TableFileName());
        Select(&d, IDC_PTABLE_RECORD, 0);
        Type(&d, IDC_PTABLE_RECORD, "renamed");
        ExpectSaveFails([&] { Click(&d, IDC_PTABLE_SAVE); });
        // Neither the new name "hard" nor the rename shows in the list, because the list follows
        // only what was written.
        ASSERT_EQ(d.m_comboRecord.GetCount(), 1);
        CString name;
        d.m_comboRecord.GetLBText(0, name);
        EXPECT_EQ(name, CString("soft"));
        Click(&d, IDCANCEL);
    });
}

TEST_F(PowerTableTest, ThePlotDrawsAxesTicksLineAndSquares) {
    CDlgPowerTable dlg;
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(320, 280, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(screen, bitmap);
    // A bitmap created without bits has undefined contents, so it is painted white first.
    PatBlt(screen, 0, 0, 320, 280, WHITENESS);
    CDC dc;
    dc.Attach(screen);
    dc.StartRecording();
    // The dialog has no window here; the plot needs only the curve its constructor loaded and a
    // DC.
    dlg.DrawCurve(dc, CRect(24, 10, 300, 250));
    const std::vector<DcCall> calls = dc.GetRecordedCalls();
    dc.StopRecording();
    int blackLines = 0, blueLines = 0, redSquares = 0, labels = 0;
    for (const DcCall& c : calls) {
        if (c.name == "LineTo" && c.pen.lopnColor == RGB(0, 0, 0))
            ++blackLines;
        if (c.name == "LineTo" && c.pen.lopnColor == RGB(0, 0, 255))
            ++blueLines;
        // The size test keeps other red rectangles out of the count: only 6 by 6 ones are points.
        if (c.name == "Rectangle" && c.brush.lbColor == RGB(255, 0, 0) && c.args.size() == 4 &&
            c.args[2] - c.args[0] == 6 && c.args[3] - c.args[1] == 6)
            ++redSquares;
        if (c.name == "TextOut") {
            ++labels;
            EXPECT_EQ(c.bkMode, TRANSPARENT);
        }
    }
    EXPECT_EQ(blackLines, 2 + 4 + 16 + 10); // axes, arrow heads, ticks
    // One axis has 16 ticks but only 8 labels; the other labels each of its 10 ticks.
    EXPECT_EQ(labels, 8 + 10);
    EXPECT_EQ(blueLines, 16);
    // Seventeen squares are joined by sixteen line segments.
    EXPECT_EQ(redSquares, 17);
    const std::string png = m_native + "/curve.png";
    // The CDC would delete a DC it still holds, and this one is deleted by hand below. The bitmap
    // likewise has to be selected out before DeleteObject can free it.
    dc.Detach();
    SelectObject(screen, old);
    EXPECT_TRUE(SaveBitmapPng(bitmap, png.c_str()));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    DeleteObject(bitmap);
    DeleteDC(screen);
}

TEST(PowerTableFace, AWindowsFaceThisMachineLacksMapsToAnInstalledOne) {
    const CString face = winport::InstalledFaceFor("MS Sans Serif");
    ASSERT_FALSE(face.IsEmpty());
    LOGFONT wanted{};
    strncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool installed = false;
    HDC dc = CreateCompatibleDC(nullptr);
    EnumFontFamiliesEx(
        dc, &wanted,
        [](const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM found) {
            *reinterpret_cast<bool*>(found) = true;
            // Returning 0 stops the enumeration, as one match is enough. The lambda captures
            // nothing, so that it converts to the plain callback pointer, and reports through the
            // LPARAM.
            return 0;
        },
        (LPARAM)&installed, 0);
    DeleteDC(dc);
    EXPECT_TRUE(installed) << (LPCTSTR)face;
    EXPECT_TRUE(winport::InstalledFaceFor("").IsEmpty());
}

} // namespace
