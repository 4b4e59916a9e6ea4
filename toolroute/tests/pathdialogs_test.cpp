// The path dialogs: the laser parameter records as golden bytes, the kind's defaults (Replace), the named
// configurations in a real record file, the spins, More with its sheet, path copies both ways and the
// letter cut position dialog; and the laser values by role that the parameter pages exchange with paths.
#include "dlgcutsetwordpos.h"
#include "dlglaserpath.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "pagelaserbase.h"
#include "pagelaserpower.h"
#include "pathdlgtestkit.h"
#include "pathoptionpages.h"
#include "recfile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

using LaserPathDialogTest = PathDialogTest;

// Builds the table that ExpectGoldenRecords checks. After the name and the maker come the number
// of bytes WritePara writes, the size GetDlgParaSize reports, the offset of the priority and the
// defaults that are not zero. The two sizes need not agree: the image and the drills report four
// bytes more than they write (212 against 216, 152 against 156).
std::vector<RecordCase> RecordCases() {
    // Each field is an offset, a value and whether it is stored as a float (true) or a 32-bit
    // integer (false). The point drill's last field sits at 148 and takes four bytes, which ends
    // its 152-byte payload exactly. An offset left out of a list is expected to hold zero, so a
    // new default in a dialog needs an entry here.
    const std::vector<Field> point = {{0, 90, false}, {4, 100, true}, {8, 0.5, true}, {148, 60, false}};
    // Both copies are taken before anything is added, so the point drill keeps its four fields
    // while the line and region drills extend the same beginning.
    std::vector<Field> line = point, region = point;
    line.push_back({156, 0.5, true});
    region.push_back({152, 0.5, true});
    region.push_back({156, 0.5, true});
    return {
        {"cut", [] { return std::make_unique<CDlgLaserCut>(); }, 204, 204, 52,
         {{16, 0.1, true}, {20, 90, false}, {48, 3, false}, {192, 20, true}, {200, 0.2, true}}},
        {"image", [] { return std::make_unique<CDlgLaserImageSweep>(); }, 212, 216, 24,
         {{0, 0.1, true}, {4, 200, true}, {8, 0.1, true}, {12, 300, true}, {16, 30, true}, {20, 0.1, true},
          {32, 100, false}, {36, 40, false}, {48, 300, false}, {188, 80, true}, {192, 20, true}}},
        {"sweep", [] { return std::make_unique<CDlgLaserSweep>(); }, 188, 188, 36,
         {{8, 0.1, true}, {44, 3, true}, {176, 80, true}, {180, 20, true}}},
        {"point", [] { return std::make_unique<CDlgPointDrill>(); }, 152, 156, 12, point},
        {"line", [] { return std::make_unique<CDlgLineDrill>(); }, 160, 164, 12, line},
        {"region", [] { return std::make_unique<CDlgRegionDrill>(); }, 168, 172, 12, region},
    };
}

// The dialogs must show their constructors' defaults, which holds because the fixture gives each
// test a new program folder with no stored record in it.
TEST_F(LaserPathDialogTest, RecordsHaveTheirGoldenBytesAndReadBackWhole) {
    ExpectGoldenRecords(RecordCases());
}

// A dialog that is only constructed, never opened, already carries its layer and priority. The
// layer needs this test of its own because the golden records do not contain it.
TEST_F(LaserPathDialogTest, LayerAndPriorityDefaultsOfEachKind) {
    struct Case {
        std::function<std::unique_ptr<CDlgBaseRoutemath>()> make;
        int layer, priority;
    };
    const Case cases[] = {{[] { return std::make_unique<CDlgLaserCut>(); }, 1, 10},
                          {[] { return std::make_unique<CDlgLaserImageSweep>(); }, 4, 1},
                          {[] { return std::make_unique<CDlgLaserSweep>(); }, 2, 0},
                          {[] { return std::make_unique<CDlgPointDrill>(); }, 3, 10},
                          {[] { return std::make_unique<CDlgLineDrill>(); }, 1, 10},
                          {[] { return std::make_unique<CDlgRegionDrill>(); }, 1, 10}};
    for (const Case& c : cases) {
        auto dlg = c.make();
        EXPECT_EQ(dlg->m_nLayer, c.layer);
        EXPECT_EQ(dlg->m_nPriority, c.priority);
    }
}

// The constructor loads the kind's stored defaults, so a dialog made after a run shows what that
// run stored. OK only leaves the values in the dialog object and in the configuration name;
// Replace also writes the record that the next dialog of the same kind starts from.
TEST_F(LaserPathDialogTest, ReplaceStoresTheDefaultsAndOkDoesNot) {
    CDlgLaserCut ok;
    // Run registers the driver before it calls DoModal, so the lambda works on the open dialog and
    // has to close it itself. The checks on the object follow once the modal loop has returned.
    Run<CDlgLaserCut>(ok, [](CDlgLaserCut& d) {
        Type(&d, IDC_PATHDLG_SPEED, "55");
        Type(&d, IDC_PATHDLG_PRIORITY, "4");
        // No configuration of this name exists. The text in the combo box is still taken as the
        // path's name on OK.
        d.m_comboConfig.SetWindowText("outline");
        Click(&d, IDOK);
    });
    EXPECT_EQ(ok.m_nReplace, 0);
    EXPECT_EQ(ok.m_strPathName, CString("outline"));
    EXPECT_FLOAT_EQ(ok.m_Para.fSpeed, 55.0f);
    // A new dialog still has speed 0, so the 55 confirmed with OK stayed in the one object.
    EXPECT_FLOAT_EQ(CDlgLaserCut().m_Para.fSpeed, 0.0f);

    CDlgLaserCut replace;
    Run<CDlgLaserCut>(replace, [](CDlgLaserCut& d) {
        Type(&d, IDC_PATHDLG_SPEED, "66");
        Type(&d, IDC_PATHDLG_PRIORITY, "5");
        Click(&d, IDC_PATHDLG_REPLACE);
    });
    // m_nReplace tells the caller which button closed the dialog: 0 after OK, 1 after Replace.
    EXPECT_EQ(replace.m_nReplace, 1);
    CDlgLaserCut next;
    EXPECT_FLOAT_EQ(next.m_Para.fSpeed, 66.0f);
    EXPECT_EQ(next.m_nPriority, 5);
    EXPECT_EQ(next.m_nLayer, 1); // the layer is no part of the record
    // Another kind keeps its own defaults.
    EXPECT_FLOAT_EQ(CDlgPointDrill().m_Para.fSpeed, 100.0f);
}

// A speed beyond the laser's range is refused with the range in the unit the speed is typed in, each end
// a speed the dialog takes typed back (47.2441 in/s would be 1200.0001 mm/s).
TEST_F(LaserPathDialogTest, TheSpeedRangeIsNamedInTheUnitTypedAndTakenTypedBack) {
    // The refusal text serves twice: as the exact message expected and as the source of the two
    // limits that are typed back. In inches 1200 / 25.4 is 47.24409, shown with three decimals as
    // 47.244, which is 1199.9976 mm/s and so within range. In centimetres 1200 / 10 is exactly
    // 120.
    const struct {
        double factor;
        const char* refusal;
    } units[] = {
        {25.4, "Please enter a number between 0 in/s and 47.244 in/s."},
        {10, "Please enter a number between 0 cm/s and 120 cm/s."},
    };
    for (const auto& u : units) {
        SCOPED_TRACE(u.refusal);
        // The unit is stored before the dialog is made, so that the dialog works in it from the
        // start.
        StoreUserUnit(u.factor);
        CDlgLaserCut dlg;
        Run<CDlgLaserCut>(dlg, [&](CDlgLaserCut& d) {
            winport::user::ClearMessageBoxes();
            // Beyond the range in either unit: 1000 in/s is 25400 mm/s and 1000 cm/s is 10000
            // mm/s.
            Type(&d, IDC_PATHDLG_SPEED, "1000");
            // The exchange is called directly rather than through OK, so the dialog stays open
            // after a value is accepted and the next limit can be typed.
            EXPECT_FALSE(d.UpdateData(TRUE));
            ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
            EXPECT_EQ(winport::user::MessageBoxes()[0].text, u.refusal);
            char low[32] = "", high[32] = "";
            // The starred conversion skips the unit after the lower limit and is not counted, so
            // two results mean that both limits were found. The width of 31 leaves room for the
            // terminator in the 32-byte buffers.
            ASSERT_EQ(sscanf(u.refusal, "Please enter a number between %31s %*s and %31s", low, high), 2);
            for (const char* limit : {low, high}) {
                Type(&d, IDC_PATHDLG_SPEED, limit);
                EXPECT_TRUE(d.UpdateData(TRUE)) << limit;
                // The comparison is exact, so the expected value repeats the same steps: the text
                // becomes a float, is multiplied by the factor as a double and is rounded to a
                // float again. Leaving out the inner cast could change the last bit.
                EXPECT_EQ(d.m_Para.fSpeed, (float)((float)atof(limit) * u.factor)) << limit;
                EXPECT_LE(d.m_Para.fSpeed, LASER_DLG_SPEED_MAX) << limit;
            }
            Click(&d, IDOK);
        });
    }
}

// Each save runs inside ExpectSaveFails, which limits the file size, compares the whole program
// folder before and after, and requires exactly one error message. What is left to check here is
// the list in the dialog.
TEST_F(LaserPathDialogTest, ConfigurationSavesThatFailKeepTheNamesAndTheFileAndSaySo) {
    CDlgLaserCut dlg;
    Run<CDlgLaserCut>(dlg, [&](CDlgLaserCut& d) {
        d.m_comboConfig.SetWindowText("first");
        // The menu choice has to be prepared before the click, because the click opens the menu
        // and needs the answer while it is being handled.
        AnswerNextPopupMenu(ID_PATHCONFIG_SAVENEW);
        Click(&d, IDC_PATHDLG_TEMPLATE);
        ASSERT_EQ(d.m_comboConfig.GetCount(), 1);
        d.m_comboConfig.SetWindowText("second");
        ExpectSaveFails([&] {
            AnswerNextPopupMenu(ID_PATHCONFIG_SAVENEW);
            Click(&d, IDC_PATHDLG_TEMPLATE);
        });
        // Choosing entry 0 makes "first" the configuration that Change would overwrite. The new
        // text is set afterwards, so a successful Change would have renamed it to "second".
        Select(&d, IDC_PATHDLG_CONFIG, 0);
        d.m_comboConfig.SetWindowText("second");
        ExpectSaveFails([&] {
            AnswerNextPopupMenu(ID_PATHCONFIG_CHANGE);
            Click(&d, IDC_PATHDLG_TEMPLATE);
        });
        // One check covers both failures: a second entry would come from the failed new save, a
        // changed name from the failed Change.
        ASSERT_EQ(d.m_comboConfig.GetCount(), 1);
        CString listed;
        d.m_comboConfig.GetLBText(0, listed);
        EXPECT_EQ(listed, CString("first"));
        Click(&d, IDCANCEL);
    });
}

// Follows configurations from saving through recall and change to a second dialog that reads them
// back from the file. The first dialog ends with Cancel, which shows that configurations are
// written at once and do not depend on OK.
TEST_F(LaserPathDialogTest, ConfigurationsAreSavedChangedAndRecalled) {
    // Longer than a stored name can be: of the 70 characters the list shows the first 63.
    const std::string longName(70, 'n');
    CDlgLaserCut dlg;
    Run<CDlgLaserCut>(dlg, [&](CDlgLaserCut& d) {
        EXPECT_EQ(d.m_comboConfig.GetCount(), 0);
        Type(&d, IDC_PATHDLG_PRIORITY, "5");
        Type(&d, IDC_PATHDLG_SPEED, "12");
        d.m_comboConfig.SetWindowText(longName.c_str());
        AnswerNextPopupMenu(ID_PATHCONFIG_SAVENEW);
        Click(&d, IDC_PATHDLG_TEMPLATE);
        ASSERT_EQ(d.m_comboConfig.GetCount(), 1);
        CString listed;
        d.m_comboConfig.GetLBText(0, listed);
        EXPECT_EQ(std::string(listed), longName.substr(0, 63));

        // The speed is not typed again, so both configurations hold 12 and differ in name and
        // priority.
        d.m_comboConfig.SetWindowText("second");
        Type(&d, IDC_PATHDLG_PRIORITY, "6");
        AnswerNextPopupMenu(ID_PATHCONFIG_SAVENEW);
        Click(&d, IDC_PATHDLG_TEMPLATE);
        ASSERT_EQ(d.m_comboConfig.GetCount(), 2);

        // All three fields are moved away from the saved values, so the recall can be seen.
        // Priority and speed return to 5 and 12, while the layer stays at 6 because a
        // configuration does not contain it.
        Type(&d, IDC_PATHDLG_PRIORITY, "9");
        Type(&d, IDC_PATHDLG_LAYER, "6");
        Type(&d, IDC_PATHDLG_SPEED, "40");
        Select(&d, IDC_PATHDLG_CONFIG, 0);
        EXPECT_EQ(d.m_nPriority, 5);
        EXPECT_EQ(atoi(Text(d, IDC_PATHDLG_LAYER)), 6);
        EXPECT_FLOAT_EQ(d.m_Para.fSpeed, 12.0f);

        // Change overwrites the configuration last chosen, under the edited name.
        Type(&d, IDC_PATHDLG_PRIORITY, "8");
        // Changing the text does not change which entry was chosen, so the new priority and the
        // new name both go into entry 0 and no third entry appears.
        d.m_comboConfig.SetWindowText("first");
        AnswerNextPopupMenu(ID_PATHCONFIG_CHANGE);
        Click(&d, IDC_PATHDLG_TEMPLATE);
        d.m_comboConfig.GetLBText(0, listed);
        EXPECT_EQ(listed, CString("first"));
        Click(&d, IDCANCEL);
    });

    // A new dialog object can only know the configurations from the file. Entry 1 still has
    // priority 6 and entry 0 now has 8, so Change wrote in place and left its neighbour alone.
    CDlgLaserCut again;
    Run<CDlgLaserCut>(again, [](CDlgLaserCut& d) {
        ASSERT_EQ(d.m_comboConfig.GetCount(), 2);
        Select(&d, IDC_PATHDLG_CONFIG, 1);
        EXPECT_EQ(d.m_nPriority, 6);
        // Entry 0 is chosen last on purpose: its name is the one that OK hands over as the path
        // name below.
        Select(&d, IDC_PATHDLG_CONFIG, 0);
        EXPECT_EQ(d.m_nPriority, 8);
        Click(&d, IDOK);
    });
    EXPECT_EQ(again.m_strPathName, CString("first"));

    // Two records of index, name and the 204-byte record, one after the other.
    CString path = "lasercut.cfg";
    GetUserRecFileName(path);
    // The size also proves that Change did not append: a third record would add another head and
    // another 204 bytes.
    EXPECT_EQ(std::filesystem::file_size(winport::NativePath(path)),
              sizeof(tagRECPARAFILEHEAD) + 2 * (sizeof(tagRECPARAHEAD) + DLG_LASERCUT_SIZE));
}

// With no configuration there is nothing to overwrite. Change must neither add an entry nor create
// the configuration file.
TEST_F(LaserPathDialogTest, ChangingWithAnEmptyListDoesNothing) {
    CDlgLaserSweep dlg;
    Run<CDlgLaserSweep>(dlg, [](CDlgLaserSweep& d) {
        AnswerNextPopupMenu(ID_PATHCONFIG_CHANGE);
        Click(&d, IDC_PATHDLG_TEMPLATE);
        EXPECT_EQ(d.m_comboConfig.GetCount(), 0);
        Click(&d, IDCANCEL);
    });
    CString path = "lasersweep.cfg";
    GetUserRecFileName(path);
    EXPECT_FALSE(std::filesystem::exists(winport::NativePath(path)));
}

// The last argument of ClickAt selects the right button. On the template button it opens the same
// menu as a left click, shown by the configuration that gets saved.
TEST_F(LaserPathDialogTest, ARightClickOnTheTemplateButtonOpensTheMenuElsewhereNothing) {
    CDlgPointDrill dlg;
    Run<CDlgPointDrill>(dlg, [](CDlgPointDrill& d) {
        d.m_comboConfig.SetWindowText("holes");
        AnswerNextPopupMenu(ID_PATHCONFIG_SAVENEW);
        ClickAt(d.GetDlgItem(IDC_PATHDLG_TEMPLATE)->m_hWnd, {2, 2}, true);
        EXPECT_EQ(d.m_comboConfig.GetCount(), 1);
        // The number of menus shown so far is kept, because the first click has already added one.
        // The click on the dialog's own area must leave it unchanged.
        const size_t shown = PopupMenus().size();
        ClickAt(d.m_hWnd, {1, 1}, true);
        EXPECT_EQ(PopupMenus().size(), shown);
        Click(&d, IDCANCEL);
    });
    CString path = "laserpointdrill.cfg";
    GetUserRecFileName(path);
    EXPECT_EQ(std::filesystem::file_size(winport::NativePath(path)),
              sizeof(tagRECPARAFILEHEAD) + sizeof(tagRECPARAHEAD) + DLG_POINTDRILL_SIZE);
}

// Each value is typed close to or beyond a limit, then moved by one click. A speed of 1199.5 would
// go to 1200.5 and is held at 1200; 0.005 would fall below zero and is held at 0.01. Priority and
// layer stop at 0.
TEST_F(LaserPathDialogTest, SpinsHoldTheirLimits) {
    struct Case {
        const char* name;
        int spin;
        const char* edit;
        int delta;
        double expected;
    };
    // A click that lowers the value: the notification's delta is 1.
    const Case cut[] = {{"priority", IDC_PATHDLG_PRIORITYSPIN, "0", -1, 0},
                        {"layer", IDC_PATHDLG_LAYERSPIN, "0", -1, 0},
                        {"speed low", IDC_PATHDLG_SPEEDSPIN, "0.005", -1, 0.01},
                        {"speed high", IDC_PATHDLG_SPEEDSPIN, "1199.5", 1, 1200}};
    CDlgLaserCut dlg;
    Run<CDlgLaserCut>(dlg, [&](CDlgLaserCut& d) {
        for (const Case& c : cut) {
            SCOPED_TRACE(c.name);
            // The table names only the spin, so its edit field and the member to read are derived
            // from it. A spin that is neither priority nor layer counts as the speed; another kind
            // of spin in the table needs a branch in both places.
            const int edit = c.spin == IDC_PATHDLG_PRIORITYSPIN ? IDC_PATHDLG_PRIORITY
                             : c.spin == IDC_PATHDLG_LAYERSPIN  ? IDC_PATHDLG_LAYER
                                                                : IDC_PATHDLG_SPEED;
            Type(&d, edit, c.edit);
            Spin(d, c.spin, c.delta);
            const double got = c.spin == IDC_PATHDLG_PRIORITYSPIN ? d.m_nPriority
                               : c.spin == IDC_PATHDLG_LAYERSPIN  ? d.m_nLayer
                                                                  : d.m_Para.fSpeed;
            // The speed is a float, and 0.01 as a float is not equal to 0.01 as a double, hence
            // the tolerance.
            EXPECT_NEAR(got, c.expected, 1e-6);
        }
        Click(&d, IDCANCEL);
    });
    CDlgLaserSweep sweep;
    Run<CDlgLaserSweep>(sweep, [](CDlgLaserSweep& d) {
        // The sweep's speed has a higher floor than the cut's: going down from 0.5 ends at 1, not
        // at 0.01.
        Type(&d, IDC_PATHDLG_SWEEPSPEED, "0.5");
        Spin(d, IDC_PATHDLG_SWEEPSPEEDSPIN, -1);
        EXPECT_FLOAT_EQ(d.m_Para.fSpeed, 1.0f);
        Click(&d, IDCANCEL);
    });
    // The function is also called without a dialog, with starting values already outside the
    // range. They land on the nearer limit.
    EXPECT_FLOAT_EQ(SpinLaserSpeed(1300, 1, true), 1200.0f);
    EXPECT_FLOAT_EQ(SpinLaserSpeed(0.005f, 1, false), 0.01f);
}

// A speed typed below 0, above the most the speed spins keep (1200) or as no number, and a negative
// spacing: OK and Replace give the message and change nothing. The untouched defaults (speed 0: not set)
// still confirm with OK.
TEST_F(LaserPathDialogTest, TypedValuesOutOfRangeAreRefused) {
    // The cases hold makers and not dialogs because ExpectTypedValuesRefused needs several for
    // each case: one for the stored defaults beforehand, one to drive and one to show that the
    // defaults have not changed.
    const auto cut = [] { return std::make_unique<CDlgLaserCut>(); };
    const auto sweep = [] { return std::make_unique<CDlgLaserSweep>(); };
    const auto image = [] { return std::make_unique<CDlgLaserImageSweep>(); };
    const auto point = [] { return std::make_unique<CDlgPointDrill>(); };
    // The words "nan" and "inf" matter because the C library's conversion accepts them as numbers.
    // Each ordered comparison with a NaN is false, so a test for too low or too high alone would
    // let it pass.
    ExpectTypedValuesRefused({
        {"cut", cut, IDC_PATHDLG_SPEED, "-20"},
        {"cut", cut, IDC_PATHDLG_SPEED, "1200.5"},
        {"cut", cut, IDC_PATHDLG_SPEED, "fast"},
        {"cut", cut, IDC_PATHDLG_SPEED, "nan"},
        {"sweep", sweep, IDC_PATHDLG_SWEEPSPEED, "-20"},
        {"sweep", sweep, IDC_PATHDLG_SWEEPSPEED, "1300"},
        {"image", image, IDC_PATHDLG_SWEEPSPEED, "-0.5"},
        {"image", image, IDC_PATHDLG_LINESPACE, "-0.1"},
        {"point", point, IDC_PATHDLG_SPEED, "-1"},
        {"point", point, IDC_PATHDLG_SPEED, "inf"},
    });

    CDlgLaserCut untouched;
    ASSERT_FLOAT_EQ(untouched.m_Para.fSpeed, 0.0f);
    // The refused cases leave their last message behind, which would make the check for no
    // messages fail.
    ClearMessageBoxes();
    Run<CDlgLaserCut>(untouched, [](CDlgLaserCut& d) { Click(&d, IDOK); });
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(untouched.m_nModalResult, IDOK);
    EXPECT_FLOAT_EQ(untouched.m_Para.fSpeed, 0.0f);
}

// Opens the sheet behind More and compares what its page shows with the record. The dialog itself
// is cancelled, yet the precision and overlap are read from its record afterwards, because the
// sheet's OK has already put them there.
TEST_F(LaserPathDialogTest, MoreShowsPrecisionDigitsAndTheSignedOverlap) {
    struct Case {
        int digits;
        float overlap;
        float precision;
        bool checked;
    };
    // The precision is one decimal place finer than the digits: 0 gives 0.1, 3 gives 0.0001 and 5
    // gives 0.000001. The overlap's sign becomes the check box and its size the distance, so -2
    // shows as unchecked with 2, and 1.5 as checked with 1.5.
    const Case cases[] = {{0, -2.0f, 0.1f, false}, {5, 0.0f, 0.000001f, false}, {3, 1.5f, 0.0001f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        CDlgLaserCut dlg;
        dlg.m_Para.nDigits = c.digits;
        dlg.m_Para.fCloseOverlap = c.overlap;
        Run<CDlgLaserCut>(dlg, [&](CDlgLaserCut& d) {
            // The sheet's driver is registered before the click on More, since that click runs the
            // sheet as a nested modal window and returns only after it has ended.
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                ASSERT_EQ(s.GetPageCount(), 5);
                // A property page gets its window when it is first activated, so its controls
                // cannot be read before this call.
                s.SetActivePage(1);
                auto* insert = dynamic_cast<CPageCutInsertDist*>(s.GetPage(1));
                ASSERT_NE(insert, nullptr);
                EXPECT_EQ(insert->IsDlgButtonChecked(IDC_INSERT_CHECK) != 0, c.checked);
                EXPECT_NEAR(Number(*insert, IDC_INSERT_DIST), std::fabs(c.overlap), 1e-4);
                Click(&s, IDOK);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDCANCEL);
        });
        EXPECT_FLOAT_EQ(dlg.m_Para.fPrecision, c.precision);
        EXPECT_FLOAT_EQ(dlg.m_Para.fCloseOverlap, c.overlap);
        // Negating an unchecked distance of 0 would give -0.0, which compares equal to 0 and would
        // pass the check above. Only the sign bit shows the difference.
        EXPECT_FALSE(std::signbit(dlg.m_Para.fCloseOverlap) && c.overlap == 0);
    }
}

// A stored mode of 3 is lowered to 2 when the dialog is constructed, but 3 can still be reached
// through the list on the sheet's first page.
TEST_F(LaserPathDialogTest, ImageModeOpensAtMostTwoAndTheListPicksTheKind) {
    {
        // Stores the mode as the kind's default, which the dialog made after this block loads.
        CDlgLaserImageSweep stored;
        stored.m_Para.nImageMode = 3;
        stored.SaveDlgPara(IDD_DLG_LASERIMAGESWEEP);
    }
    CDlgLaserImageSweep dlg;
    EXPECT_EQ(dlg.m_Para.nImageMode, 2);
    Run<CDlgLaserImageSweep>(dlg, [](CDlgLaserImageSweep& d) {
        OnNextModal<CPropertySheet>([](CPropertySheet& s) {
            ASSERT_EQ(s.GetPageCount(), 4);
            auto* image = dynamic_cast<CPageLaserIamge2BW*>(s.GetPage(0));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->m_nMode, 2);
            // With the page in mode 2, entry 1 of the list turns the mode into 3 once the sheet is
            // confirmed.
            Select(image, IDC_IMAGE_DITHER, 1);
            Click(&s, IDOK);
        });
        Click(&d, IDC_PATHDLG_MORE);
        Click(&d, IDCANCEL);
    });
    EXPECT_EQ(dlg.m_Para.nImageMode, 3);
}

// Values out of range can be saved; the limits are applied on reading. A power of 150 comes back
// as 100 and one of -5 as 0, so a record with bad values cannot bring them into the dialog.
TEST_F(LaserPathDialogTest, SweepRecordIsHeldInRangeWhenRead) {
    {
        CDlgLaserSweep stored;
        stored.m_Para.fMinPower = 150;
        stored.m_Para.fFirstPower = -5;
        stored.SaveDlgPara(IDD_DLG_LASERSWEEP);
    }
    CDlgLaserSweep dlg;
    EXPECT_FLOAT_EQ(dlg.m_Para.fMinPower, 100.0f);
    EXPECT_FLOAT_EQ(dlg.m_Para.fFirstPower, 0.0f);
    EXPECT_EQ(dlg.m_Para.nZero, 0);
}

// SetLastPara writes the dialog's values into a path and LoadInitPara reads a path into the
// dialog. Each kind is tested where the two sides differ in name, type or permitted value.
TEST_F(LaserPathDialogTest, PathsGoIntoTheDialogAndBack) {
    CLaserCutPath cut(0, 3);
    cut.SetLayerID(5);
    CDlgLaserCut cutDlg;
    cutDlg.m_Para.fCloseOverlap = -1.5f;
    cutDlg.m_Para.bConstant = 1;
    cutDlg.m_Para.fMinPower = 33;
    cutDlg.m_Para.nCutSide = 1;
    cutDlg.m_nLayer = 5;
    // The priority exists both beside the record and inside it. The two are made equal because the
    // comparison of the whole record below includes the inner one.
    cutDlg.m_Para.nPriority = cutDlg.m_nPriority;
    cutDlg.SetLastPara(&cut);
    EXPECT_EQ(cut.GetConstantPower(), 1);
    EXPECT_FLOAT_EQ(cut.GetMinPower(), 33.0f);
    EXPECT_EQ(cut.GetLayerID(), 5);
    CDlgLaserCut cutBack;
    cutBack.LoadInitPara(&cut);
    cutBack.m_Para.nDigits = cutDlg.m_Para.nDigits; // the digits stay with the dialog
    // Comparing all bytes also covers the fields this test does not name, so a value lost on the
    // way through the path shows up here.
    EXPECT_EQ(memcmp(&cutBack.m_Para, &cutDlg.m_Para, sizeof cutDlg.m_Para), 0);
    EXPECT_EQ(cutBack.m_nLayer, 5);

    // The sweep: field 2 and the path's sweep angle are cleared, a spacing of 0 becomes 0.04.
    CLaserSweepPath sweep;
    // Loading is not read-only for a sweep path: the angle of 30 is reset in the path itself,
    // while the replacement for the spacing of 0 is checked in the dialog's record.
    sweep.m_fSweepAngle = 30;
    sweep.m_fLineSpace = 0;
    // The path's slope switch and slope width are the dialog's depth switch and depth.
    sweep.m_bSlope = 1;
    sweep.m_fSlopeWidth = 2.5f;
    CDlgLaserSweep sweepDlg;
    sweepDlg.LoadInitPara(&sweep);
    EXPECT_FLOAT_EQ(sweep.m_fSweepAngle, 0.0f);
    EXPECT_FLOAT_EQ(sweepDlg.m_Para.fLineSpace, 0.04f);
    EXPECT_EQ(sweepDlg.m_Para.bDepthOn, 1);
    EXPECT_FLOAT_EQ(sweepDlg.m_Para.fDepth, 2.5f);
    sweepDlg.m_Para.fFirstPower = 70;
    sweepDlg.m_Para.fMinPower = 15;
    sweepDlg.SetLastPara(&sweep);
    EXPECT_FLOAT_EQ(sweep.GetFirstPower(), 70.0f);
    EXPECT_FLOAT_EQ(sweep.GetMinPower(), 15.0f);

    // The image: the level goes into both of its members, the real power is truncated.
    CLaserImagePath image;
    CDlgLaserImageSweep imageDlg;
    imageDlg.m_Para.nLevel = 55;
    // 80.9 arrives as 80, where rounding would give 81.
    imageDlg.m_Para.fMaxPower = 80.9f;
    imageDlg.SetLastPara(&image);
    EXPECT_EQ(image.m_nImageOptA, 55);
    EXPECT_EQ(image.m_nImageOptB, 55);
    EXPECT_EQ(image.GetMaxPower(), 80);
    EXPECT_EQ(image.m_nImageOptC, 100);
    EXPECT_EQ(image.m_nImageOptE, 300);

    // The drills: the minimum power is a whole number in the dialog and a real in the path.
    CLaserDrillRegionPath region;
    // The fraction is lost for good: 33.7 is shown as 33, and writing the dialog back leaves the
    // path with 33.0.
    region.SetMinPower(33.7f);
    // These two values go into m_Region, a structure the region drill keeps apart from m_Para.
    region.m_fSpacingX = 2;
    region.m_nGridMode = 1;
    CDlgRegionDrill regionDlg;
    regionDlg.LoadInitPara(&region);
    EXPECT_EQ(regionDlg.m_Para.nMinPower, 33);
    EXPECT_FLOAT_EQ(regionDlg.m_Region.fColSpacing, 2.0f);
    EXPECT_EQ(regionDlg.m_Region.bRegion2, 1);
    regionDlg.SetLastPara(&region);
    EXPECT_FLOAT_EQ(region.GetMinPower(), 33.0f);
}

TEST_F(LaserPathDialogTest, LetterCutPositionKeepsTheLastOkAndSpinsTheAngleFreely) {
    // With nothing stored, the constructor supplies 4 and 15. The same constructor later returns
    // the whole record of the last OK.
    CDlgCutSetWordPos fresh;
    EXPECT_FLOAT_EQ(fresh.m_Para.fUpperLength, 4.0f);
    EXPECT_FLOAT_EQ(fresh.m_Para.fLineAngle, 15.0f);
    CDlgCutSetWordPos dlg;
    // The driver is registered directly instead of through Run, because Run discards the result of
    // DoModal and this test checks it.
    OnNextModal<CDlgCutSetWordPos>([](CDlgCutSetWordPos& d) {
        Type(&d, IDC_WORDPOS_ANGLE, "0.5");
        Spin(d, IDC_WORDPOS_ANGLESPIN, -1);
        // The angle is neither held nor wrapped: one click down from 0.5 gives -0.5, and one up
        // from 359.5 gives 360.5.
        EXPECT_FLOAT_EQ(d.m_Para.fLineAngle, -0.5f);
        Type(&d, IDC_WORDPOS_ANGLE, "359.5");
        Spin(d, IDC_WORDPOS_ANGLESPIN, 1);
        EXPECT_FLOAT_EQ(d.m_Para.fLineAngle, 360.5f);
        Type(&d, IDC_WORDPOS_LOWER, "2");
        Type(&d, IDC_WORDPOS_TOLERANCE, "0.3");
        Click(&d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CDlgCutSetWordPos next;
    EXPECT_EQ(memcmp(&next.m_Para, &dlg.m_Para, sizeof dlg.m_Para), 0);
    EXPECT_FLOAT_EQ(next.m_Para.fLineAngle, 360.5f);
    EXPECT_FLOAT_EQ(next.m_Para.fLowerLength, 2.0f);
}

// ---- the laser values by role, between the parameter pages and the paths' records

TEST_F(LaserPathDialogTest, PagesExchangeTheLaserValuesThatThePathRecordsKeep) {
    CLaserCutPath cut;
    CPageLaserBase base;
    base.m_fExtraLength = 1.25f;
    // The direction is easy to misread: GetPathPara writes the page's values into the path, and
    // SetPathPara reads the path's values into the page. Both pages write to the same path, so the
    // second call must leave the first page's length intact.
    base.GetPathPara(&cut);
    CPageLaserPower power;
    power.m_bConstant = 1;
    power.m_fMinPower = 22.5f;
    power.GetPathPara(&cut);
    // The block starts at zero, so the values found in it must come from the path. The page's
    // extra length appears as fLengthWord and its constant power switch as nModeKind.
    tagLASERCUTPARA block{};
    cut.GetParaBlock(block);
    EXPECT_FLOAT_EQ(block.fLengthWord, 1.25f);
    EXPECT_EQ(block.nModeKind, 1);
    EXPECT_FLOAT_EQ(block.fMinPower, 22.5f);
    CPageLaserBase baseBack;
    CPageLaserPower powerBack;
    // Set to the opposite of the expected value, so that the 1 found below can only have come from
    // the path.
    powerBack.m_bConstant = 0;
    baseBack.SetPathPara(&cut);
    powerBack.SetPathPara(&cut);
    EXPECT_FLOAT_EQ(baseBack.m_fExtraLength, 1.25f);
    EXPECT_EQ(powerBack.m_bConstant, 1);
    EXPECT_FLOAT_EQ(powerBack.m_fMinPower, 22.5f);

    // The sweep's record uses other names for the same roles: the depth switch and depth are
    // bSlope and fSlopeWidth, and the first and minimum power are fSlopePower1 and fSlopePower2.
    CLaserSweepPath sweep;
    CPageSweepLaserPower sweepPower;
    sweepPower.m_bDepthOn = 1;
    sweepPower.m_fDepth = 1.5f;
    sweepPower.m_fFirstPower = 90;
    sweepPower.m_fMinPower = 30;
    sweepPower.GetPathPara(&sweep);
    tagLASERSWEEPPARA sb{};
    sweep.GetParaBlock(sb);
    EXPECT_EQ(sb.bSlope, 1);
    EXPECT_FLOAT_EQ(sb.fSlopeWidth, 1.5f);
    EXPECT_FLOAT_EQ(sb.fSlopePower1, 90.0f);
    EXPECT_FLOAT_EQ(sb.fSlopePower2, 30.0f);
    CPageSweepLaserPower sweepBack;
    sweepBack.SetPathPara(&sweep);
    EXPECT_EQ(sweepBack.m_bDepthOn, 1);
    EXPECT_FLOAT_EQ(sweepBack.m_fDepth, 1.5f);
    EXPECT_FLOAT_EQ(sweepBack.m_fFirstPower, 90.0f);
    EXPECT_FLOAT_EQ(sweepBack.m_fMinPower, 30.0f);

    // The sweep laser page: a depth without a range is switched off before it reaches the path.
    CPageLaserSweepBase sweepBase;
    // The order counts. The path still has its slope on from above, so the range of 0 shows that
    // it is really switched off. The range of 2 comes last and leaves the path in the state that
    // the page reads back afterwards.
    for (float range : {0.0f, 2.0f}) {
        sweepBase.m_bDepthOn = 1;
        sweepBase.m_fDepth = range;
        sweepBase.GetPathPara(&sweep);
        EXPECT_EQ(sweep.m_bSlope, range > 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(sweep.m_fSlopeWidth, range);
    }
    CPageLaserSweepBase sweepBaseBack;
    sweepBaseBack.SetPathPara(&sweep);
    EXPECT_EQ(sweepBaseBack.m_bDepthOn, 1);
    EXPECT_FLOAT_EQ(sweepBaseBack.m_fDepth, 2.0f);
}

} // namespace
