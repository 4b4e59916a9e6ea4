/*
 * Checks the read-only property grid that shows a job's machine settings and work parameters.
 * BuildGrid sets up the groups with their initial texts, WriteJobParamValues replaces those texts
 * from two records, and the grid helpers read everything back as paths and strings. The tests go
 * from the layout, through one full set of known values, to single fields with extreme values and
 * the rounding of decimals. The position of an item matters as well as its path, since several
 * checks go by index.
 */
#include "config/jobparamgrid.h"

#include "gridpaths.h"
#include "typeddigits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const CString kYes("Yes"), kNo("No");

// The order of the calls fixes the layout: the moving options come after the basic and speed
// groups, and the tests rely on finding them as top-level property 2.
void BuildGrid(CMFCPropertyGridCtrl& grid, BOOL english) {
    BuildJobParamGroups(grid, english);
    BuildMovingOptions(grid, english, kYes, kNo);
}

// Baseline record with mostly distinct values, so a text written to the wrong item shows. Each
// axis lists lead, pulses and length; the lead is in 0.0001 mm, so 50000 reads as 5.000.
tagNETDEVICESETTINGS KnownSettings() {
    tagNETDEVICESETTINGS s;
    memset(&s, 0, sizeof s);
    strcpy(s.devPara.szMachineName, "Cutter A");
    strcpy(s.devPara.szManufacturer, "Maker B");
    s.devPara.axis[0] = {50000, 2000, 1300};
    s.devPara.axis[1] = {-25000, 1600, 900};
    s.devPara.axis[2] = {40000, 800, 150};
    // Uses the same scale as the axis leads: 3600000 / 10000 shows as 360.000.
    s.devPara.nRotaryValue = 3600000;
    s.devPara.wRotaryPulses = 3200;
    // The largest 16-bit value, which must show as 65535 and not as -1.
    s.devPara.wRotaryGear = 65535;
    // Copied over the struct by position, in an order that differs from the grid's: word 0 is the
    // maximum speed and word 1 the minimum, while the grid shows the minimum first. The zero words
    // have no item in the grid.
    const int16_t words[16] = {300, 5, 2000, 1500, 40, 10, 60, 25, 0, 0, 0, 800, 900, 12, 0, 0};
    memcpy(&s.speedPara, words, sizeof words);
    s.speedPara2.nTopSpeed = 999; // the second profile is not shown
    return s;
}

// The fractions chosen are exact in binary, so these texts don't depend on rounding; a separate
// test covers that.
ImportParameters KnownParams() {
    ImportParameters p{};
    p.nUseGSpeed = 0;
    // A flag of 0 shows as No and every other value as Yes; the -1 on the next line checks that
    // the test isn't for 1.
    p.nIsImage = -1;
    p.fImageStartDistance = 2.5f;
    p.fImageSpeedLimit = 30.0f;
    p.nSmoothData = 1;
    p.fSmoothError = 0.25f;
    p.fFeedSpeed = 80.0f;
    p.fTravelSpeed = 120.0f;
    p.fPlungeSpeed = 10.5f;
    p.fLiftHeight = 5.0f;
    p.fSpeedDownDistance = 1.0f;
    p.nStopDelay = 3;
    p.nUseRaxis = 0;
    p.nRotateAxis = 1;
    p.fObjectRadius = 60.25f;
    return p;
}

TEST(JobParamGrid, BuiltWithInitialTextsInDisplayOrder) {
    CMFCPropertyGridCtrl grid;
    BuildGrid(grid, TRUE);
    const std::vector<GridItem> items = GridItems(grid);
    // Stops the test on a wrong count, because the fixed indexes below would otherwise read past
    // the end.
    ASSERT_EQ(items.size(), (size_t)kJobParamItemCount);
    const std::vector<GridItem> some = {
        {"Basic Info./Model", "Vendor"},
        {"Basic Info./MachineName", "DeviceName"},
        {"Basic Info./X/Lead   X", "XDistPerCircle"},
        {"Basic Info./X/Pulse  X", "XPulseNumberPerCircle"},
        {"Basic Info./X/Length X", "XDistance"},
        {"Basic Info./Y/Lead   Y", "YDistPerCircle"},
        {"Basic Info./R/Length R", "RDistance"},
        {"Speed/Min(mm/s)", "MinSpeed"},
        {"Speed/StableFactor", "StablePara"},
        {"Moving Options/Use F", "UseGSpeed"},
        {"Moving Options/WorkRadius(mm)", "ToolRadius"},
    };
    // Grid positions of the entries above, pair by pair. Items 0 and 1 are the names, 2 to 13 four
    // axes of three values, 14 to 24 the speeds and 25 to 39 the moving options.
    const size_t at[] = {0, 1, 2, 3, 4, 5, 13, 14, 24, 25, 39};
    for (size_t i = 0; i < std::size(at); ++i) {
        EXPECT_EQ(items[at[i]].path, some[i].path);
        EXPECT_EQ(items[at[i]].value, some[i].value);
    }
    // This label contains a Chinese character even in the English grid, so the UTF-8 literal is
    // converted to the ANSI code page before the lookup.
    EXPECT_EQ(GridValues(grid)[winport::Utf8ToAcpString("Speed/Max.Acc.(mm/秒)")], "MaxSpeed");
    EXPECT_TRUE(AllReadOnly(grid));

    CMFCPropertyGridProperty* moving = grid.GetProperty(2);
    ASSERT_EQ(moving->GetSubItemsCount(), 15);
    CMFCPropertyGridProperty* useF = moving->GetSubItem(0);
    // The options are listed with No first, although BuildGrid passes Yes first.
    ASSERT_EQ(useF->GetOptionCount(), 2);
    EXPECT_STREQ(useF->GetOption(0), "No");
    EXPECT_STREQ(useF->GetOption(1), "Yes");
    // Sub-item 13 of this group is item 25 + 13 = 38 of the whole grid, the rotation axis.
    CMFCPropertyGridProperty* axis = moving->GetSubItem(13);
    ASSERT_EQ(axis->GetOptionCount(), 4);
    EXPECT_STREQ(axis->GetOption(3), "R");

    CMFCPropertyGridCtrl chinese;
    // The language flag changes the labels but not the positions, so the same indexes serve both
    // grids.
    BuildGrid(chinese, FALSE);
    const std::vector<GridItem> zh = GridItems(chinese);
    EXPECT_EQ(zh[2].path, winport::Utf8ToAcpString("基本配置/X设置/X导程"));
    EXPECT_EQ(zh[2].value, "XDistPerCircle"); // initial texts are the same in both languages
    EXPECT_EQ(zh[39].path, winport::Utf8ToAcpString("速度规划参数/工件直径(毫米)"));
}

TEST(JobParamGrid, ShowsTheSettingsRecordAndWorkParameters) {
    CMFCPropertyGridCtrl grid;
    BuildGrid(grid, TRUE);
    WriteJobParamValues(grid, KnownSettings(), KnownParams(), kYes, kNo);
    // Listed in display order, one text for each item, and compared by index.
    const std::vector<std::string> expected = {
        "Maker B", "Cutter A",          // Model is the maker, then the machine name
        "5.000",   "2000",     "1300",  // X
        "-2.500",  "1600",     "900",   // Y
        "4.000",   "800",      "150",   // Z
        "360.000", "3200",     "65535", // R from bytes 56 to 63
        "5",       "300",      "2000",    "40",     "1500",
        "800",                                            // Min, Max, Line, Load, Curve, Z Acc.
        "900",     "25",       "10",      "60",     "12", // Axis Acc., Speed Z, Ref. radius and speed, stable
        "No",      "Yes",      "2.500",   "30.000", "Yes", // Use F, 2.5D, start, limit, smooth
        "0.250",   "80.000",   "120.000", "10.500",        // error, feed, travel, plunge
        "5.000",   "1.000",    "3",       "No",     "Y",
        "60.250"}; // lift, slow-down, delay, rotate, axis, radius
    const std::vector<GridItem> got = GridItems(grid);
    // Must hold before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i].value, expected[i]) << got[i].path;
    // Checked again here because writing the values must not make an item editable.
    EXPECT_TRUE(AllReadOnly(grid));
}

TEST(JobParamGrid, ValueConversions) {
    // Each case changes one field of the baseline and names the item to look at. The lambdas
    // capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* path;
        void (*set)(tagNETDEVICESETTINGS&, ImportParameters&);
        const char* text;
    };
    // A lead of 1 is 0.0001 mm and shows as 0.000; the lowest 32-bit value is -214748.3648 and
    // rounds to -214748.365. Negative speed words are widened to 32 bits and shown unsigned:
    // -32768 becomes 4294967296 - 32768 = 4294934528. Axis numbers 0 to 2 give X, Y and Z, and
    // numbers outside that range, such as 7 or -1, give R.
    const Case cases[] = {
        {"Basic Info./X/Lead   X",
         [](tagNETDEVICESETTINGS& s, ImportParameters&) { s.devPara.axis[0].nLead = 1; }, "0.000"},
        {"Basic Info./Z/Lead   Z",
         [](tagNETDEVICESETTINGS& s, ImportParameters&) { s.devPara.axis[2].nLead = -2147483647 - 1; },
         "-214748.365"},
        {"Speed/Min(mm/s)", [](tagNETDEVICESETTINGS& s, ImportParameters&) { s.speedPara.nStartSpeed = -1; },
         "4294967295"},
        {"Speed/StableFactor",
         [](tagNETDEVICESETTINGS& s, ImportParameters&) { s.speedPara.nSweepRampLen = -32768; },
         "4294934528"},
        {"Moving Options/RotateAxis", [](tagNETDEVICESETTINGS&, ImportParameters& p) { p.nRotateAxis = 7; },
         "R"},
        {"Moving Options/RotateAxis", [](tagNETDEVICESETTINGS&, ImportParameters& p) { p.nRotateAxis = -1; },
         "R"},
        {"Moving Options/RotateAxis", [](tagNETDEVICESETTINGS&, ImportParameters& p) { p.nRotateAxis = 0; },
         "X"},
        {"Moving Options/RotateAxis", [](tagNETDEVICESETTINGS&, ImportParameters& p) { p.nRotateAxis = 2; },
         "Z"},
        {"Moving Options/Use F", [](tagNETDEVICESETTINGS&, ImportParameters& p) { p.nUseGSpeed = -1; },
         "Yes"},
        {"Moving Options/SetRotate", [](tagNETDEVICESETTINGS&, ImportParameters& p) { p.nUseRaxis = 2; },
         "Yes"},
        {"Moving Options/SpindleDelay(s)",
         [](tagNETDEVICESETTINGS&, ImportParameters& p) { p.nStopDelay = -2; }, "4294967294"},
        // Sixteen-byte names without a terminator are read within their field.
        {"Basic Info./MachineName",
         [](tagNETDEVICESETTINGS& s, ImportParameters&) {
             // Copies the 16 letters without the literal's terminator; strcpy would write a
             // seventeenth byte beyond the field.
             memcpy(s.devPara.szMachineName, "ABCDEFGHIJKLMNOP", 16);
         },
         "ABCDEFGHIJKLMNOP"},
        {"Basic Info./Model",
         [](tagNETDEVICESETTINGS& s, ImportParameters&) {
             memcpy(s.devPara.szManufacturer, "0123456789abcdef", 16);
         },
         "0123456789abcdef"},
    };
    for (const Case& c : cases) {
        // A new grid for each case keeps texts of an earlier case from hiding a value that wasn't
        // written.
        CMFCPropertyGridCtrl grid;
        BuildGrid(grid, TRUE);
        tagNETDEVICESETTINGS s = KnownSettings();
        ImportParameters p = KnownParams();
        // The change has to come before WriteJobParamValues, which fills the grid from the records
        // as they are then.
        c.set(s, p);
        WriteJobParamValues(grid, s, p, kYes, kNo);
        EXPECT_EQ(GridValues(grid)[c.path], c.text) << c.path;
    }
}

// Decimals are shown to three places of the number the field stands for, rounded half away from zero: a
// float parameter typed with four decimals (1.0005 is the float 1.00049996) and a lead in 0.0001 mm.
TEST(JobParamGrid, DecimalsShowTheTypedDigitsRoundedHalfAway) {
    for (const typeddigits::Typed& t : typeddigits::Table(4)) {
        // The feed speed passes through a float, so numbers that the helper reports a float can't
        // hold are left out.
        if (!typeddigits::FloatHolds(t))
            continue;
        CMFCPropertyGridCtrl grid;
        BuildGrid(grid, TRUE);
        tagNETDEVICESETTINGS s = KnownSettings();
        ImportParameters p = KnownParams();
        // For 1.0005 the nearest float lies just below the half, and rounding its exact value
        // would give 1.000; the grid must show 1.001.
        p.fFeedSpeed = std::strtof(t.text.c_str(), nullptr);
        // The same digits serve as a whole number of 0.0001 mm: 1.0005 gives -10005, expected as
        // -1.001. The minus sign tests that halves round away from zero and not upwards.
        s.devPara.axis[1].nLead = -(int32_t)t.digits;
        WriteJobParamValues(grid, s, p, kYes, kNo);
        std::map<std::string, std::string> values = GridValues(grid);
        EXPECT_EQ(values["Moving Options/FeedSpeed(mm/s)"], typeddigits::FixedText(typeddigits::Rounded(t, 1, 1, 3), 3))
            << t.text;
        const int64_t lead = typeddigits::Rounded(t, -1, 1, 3);
        if (lead != 0) { // a negative lead that rounds to nothing keeps its sign ("-0.000")
            EXPECT_EQ(values["Basic Info./Y/Lead   Y"], typeddigits::FixedText(lead, 3)) << t.text;
        }
    }
}

} // namespace
