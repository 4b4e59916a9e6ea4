// The network configuration pages: names and kept bytes of the device record, the speed record's load
// factor, the ramp's period table and its graph, and the laser page's sweep table rules.
#include "netconfigpages.h"
#include "netsweeptable.h"
#include "dialogtestdir.h"
#include "graphcapture.h"
#include "dlglmtset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// Checks the network pages together with the calculations behind them: NetCreatePeriodTable for
// the speed ramp, and the functions that store, remove and clear sweep table entries. Tests that
// work with a page use the NetPages fixture; the calculations need no dialog and use plain TEST.
// Sheet tests register a handler, call DoModal and, where stored values matter, read the page with
// GetLastData after the sheet has closed. PatternDevice and Table build records whose bytes or
// columns differ, so a value that lands in the wrong place is noticed.
class NetPages : public DialogFolderTest {};

// Fills the record with bytes that depend on their position: 7 is odd, so i * 7 + 3 takes 256
// different values before it repeats. The fields set afterwards have values a page can show, such
// as a lead of 50000, which is 5 mm in units of 0.0001 mm.
tagNETDEVICEPARA PatternDevice() {
    tagNETDEVICEPARA d;
    auto* p = reinterpret_cast<uint8_t*>(&d);
    for (size_t i = 0; i < sizeof d; ++i)
        p[i] = uint8_t(i * 7 + 3);
    memcpy(d.szManufacturer, "ABCDEFGHIJKLMNOP", 16); // 16 characters, no terminator
    memcpy(d.szMachineName, "Cutter\0", 7);
    d.axis[0] = {50000, 3200, 600};
    d.axis[1] = {60000, 1600, 700};
    d.axis[2] = {12300, 800, 80};
    d.wRotaryGear = 8050;
    d.nRotaryValue = 1234; // shown as 1.234, a float just below it
    return d;
}

TEST_F(NetPages, DevicePageCutsNamesAndKeepsTheBytesItDoesNotEdit) {
    const tagNETDEVICEPARA given = PatternDevice();
    tagNETDEVICEPARA device = given;
    CPageNetDevBaseAttr page;
    page.SetInitData(device);
    EXPECT_EQ(device.szManufacturer[15], 0); // the caller's record is cut too
    EXPECT_EQ(page.m_strManufacturer, "ABCDEFGHIJKLMNO");
    EXPECT_FLOAT_EQ(page.m_fXLead, 5.0f);
    EXPECT_FLOAT_EQ(page.m_fGear, 80.5f);

    // Through a sheet the user sees and OKs, so the exchange runs both ways.
    CPropertySheet sheet("Device");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([](CPropertySheet& s) { winport::user::Click(&s, IDOK); });
    ASSERT_EQ(sheet.DoModal(), IDOK);

    tagNETDEVICEPARA out;
    memset(&out, 0xEE, sizeof out);
    page.GetLastData(out);
    EXPECT_STREQ(out.szManufacturer, "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(out.szMachineName, "Cutter");
    EXPECT_EQ(out.axis[0].nLead, 50000);
    EXPECT_EQ(out.axis[1].nLead, 60000);
    EXPECT_EQ(out.axis[2].nLead, 12300);
    EXPECT_EQ(out.axis[1].wPulses, 1600);
    EXPECT_EQ(out.axis[2].wTravel, 80);
    EXPECT_EQ(out.wRotaryGear, 8050);
    EXPECT_EQ(out.nRotaryValue, 1234);
    const auto* a = reinterpret_cast<const uint8_t*>(&given);
    const auto* b = reinterpret_cast<const uint8_t*>(&out);
    // Half-open ranges that join end to end, so bytes 72 to 147 are compared without a gap. The
    // reference is the untouched original, not the copy that SetInitData has cut.
    for (auto [from, to] : {std::pair{72, 96}, {96, 112}, {112, 118}, {118, 132}, {132, 148}})
        for (int i = from; i < to; ++i)
            EXPECT_EQ(b[i], a[i]) << "byte " << i;
}

TEST_F(NetPages, SpeedPageClampsTheLoadFactorAndKeepsUneditedBytes) {
    tagNETDEVICEPARA device = PatternDevice();
    tagNETSPEEDPARA speed{100, 5, 400, 600, 30, 100, 80, 50, 11, 12, 13, 400, 400, 256, {14, 15}};
    CPageNetCutSpeedParaSet page;
    page.SetInitData(device, speed);
    struct Case {
        // Loads outside 0 to 100 go to the nearer end. Zero is allowed here; NetCreatePeriodTable
        // raises it to 1 in the record it is given.
        int load, stored;
    } const cases[] = {{150, 100}, {-3, 0}, {100, 100}, {0, 0}};
    for (const Case& c : cases) {
        page.m_nLoad = c.load;
        tagNETSPEEDPARA out = speed;
        EXPECT_EQ(page.GetLastData(out), 1);
        EXPECT_EQ(out.nRampShare, c.stored);
        EXPECT_EQ(out.nWorkSpeed, 11);
        EXPECT_EQ(out.nJumpSpeed, 13);
        EXPECT_EQ(out.reserved28[1], 15);
    }
    page.m_fMaxSpeed = 99.9f; // truncated towards zero
    tagNETSPEEDPARA out = speed;
    page.GetLastData(out);
    EXPECT_EQ(out.nTopSpeed, 99);
}

// Step 0.0015625 mm: 5 mm lead over 3200 pulses.
constexpr double kStep = 50000.0 / 3200 * 0.0001;

// Entries are periods in whole microseconds, step / speed * 1000000 with the fraction cut, each
// paired with a pulse count. At speed 5 that is 312.5, stored as 312, and at speed 100 it is
// 15.625, stored as 15.
TEST(NetPeriodTable, RampRunsFromTheMinimumToTheMaximumSpeed) {
    for (int load : {100, 30, 1}) {
        tagNETSPEEDPARA speed{};
        speed.nTopSpeed = 100;
        speed.nStartSpeed = 5;
        speed.nAcc = 400;
        speed.nCornerAcc = 600;
        speed.nRampShare = (int16_t)load;
        std::vector<uint32_t> periods;
        std::vector<uint16_t> counts;
        NetCreatePeriodTable(speed, kStep, periods, counts);
        ASSERT_GE(periods.size(), 2u) << load;
        EXPECT_EQ(periods.front(), (uint32_t)(kStep / 5 * 1000000)) << load;
        EXPECT_EQ(periods.back(), (uint32_t)(kStep / 100 * 1000000)) << load;
        // Equal neighbours are allowed because cutting to whole microseconds merges close speeds:
        // 99 gives 15.78 and 100 gives 15.625, both stored as 15.
        for (size_t i = 1; i < periods.size(); ++i)
            EXPECT_LE(periods[i], periods[i - 1]) << load << " at " << i;
        for (uint16_t c : counts)
            EXPECT_GT(c, 0) << load;
    }

    // Load factor 100: phase 1 ends at the midpoint, phase 2 adds nothing, and phase 3 (its first step
    // without acceleration) takes one step at the midpoint speed itself before ramping up again.
    tagNETSPEEDPARA speed{};
    speed.nTopSpeed = 100;
    // The midpoint of 20 and 100 is 60, whose period is 26.04, so 26 is the entry looked for.
    // Another start speed here needs another midpoint in that check.
    speed.nStartSpeed = 20;
    speed.nAcc = 400;
    speed.nCornerAcc = 0; // phase 3 then holds the midpoint speed for one step
    speed.nRampShare = 100;
    std::vector<uint32_t> periods;
    std::vector<uint16_t> counts;
    NetCreatePeriodTable(speed, kStep, periods, counts);
    ASSERT_FALSE(periods.empty());
    EXPECT_NE(std::find(periods.begin(), periods.end(), (uint32_t)(kStep / 60 * 1000000)), periods.end());
    EXPECT_EQ(periods.back(), (uint32_t)(kStep / 100 * 1000000));
}

TEST(NetPeriodTable, RecordsThatGiveNoRampGiveAnEmptyTable) {
    // The rows fail for different reasons: a zero start speed would mean an endless first period,
    // zero acceleration never reaches the top, a zero step has no length, and a top speed at or
    // below the start leaves nothing to ramp. A negative start speed is refused too.
    struct Case {
        int16_t top, start, acc;
        double step;
    } const cases[] = {{100, 0, 400, kStep}, {100, 5, 0, kStep}, {100, 5, 400, 0},
                       {5, 5, 400, kStep},   {4, 5, 400, kStep}, {100, -5, 400, kStep}};
    for (const Case& c : cases) {
        tagNETSPEEDPARA speed{};
        speed.nTopSpeed = c.top;
        speed.nStartSpeed = c.start;
        speed.nAcc = c.acc;
        speed.nCornerAcc = 600;
        speed.nRampShare = 0; // clamped to 1 in the record
        // The vectors start with old contents to prove that a refused record empties them instead
        // of leaving them as they were.
        std::vector<uint32_t> periods{7};
        std::vector<uint16_t> counts{7};
        NetCreatePeriodTable(speed, c.step, periods, counts);
        EXPECT_TRUE(periods.empty() && counts.empty()) << c.top << " " << c.start << " " << c.acc;
        EXPECT_EQ(speed.nRampShare, 1);
    }
    // A negative curve acceleration slows the ramp down; it still ends.
    tagNETSPEEDPARA speed{};
    speed.nTopSpeed = 100;
    speed.nStartSpeed = 5;
    speed.nAcc = 10;
    speed.nCornerAcc = -30000;
    speed.nRampShare = 50;
    std::vector<uint32_t> periods;
    std::vector<uint16_t> counts;
    NetCreatePeriodTable(speed, kStep, periods, counts);
    EXPECT_FALSE(periods.empty());
}

// Draws the page's graph into a bitmap of w x h and returns the recorded texts.
std::vector<std::string> DrawNetGraph(CPageNetCutSpeedParaSet& page, const char* png) {
    return CaptureGraphTexts([&](CDC& dc, CRect r) { page.DrawGraph(dc, r); }, png);
}

TEST_F(NetPages, GraphWritesLengthTimeAndTopSpeedOfItsTable) {
    tagNETDEVICEPARA device = PatternDevice();
    tagNETSPEEDPARA speed{100, 5, 400, 600, 30, 100, 80, 50, 0, 0, 0, 400, 400, 256, {0, 0}};
    for (int type : {0, 1, 2}) {
        CPageNetCutSpeedParaSet page;
        page.SetInitData(device, speed);
        page.m_nCurveType = type;
        // The file name carries the type, so the three images get different names. The temporary
        // string behind c_str() lives until the full statement ends, which is after DrawNetGraph
        // has returned.
        const std::vector<std::string> texts =
            DrawNetGraph(page, ("sharedui_net_speed_graph" + std::to_string(type) + ".png").c_str());

        // Computed on a copy because NetCreatePeriodTable may write a clamped load into the record
        // it gets, and speed is used again for the next type.
        tagNETSPEEDPARA copy = speed;
        std::vector<uint32_t> periods;
        std::vector<uint16_t> counts;
        NetCreatePeriodTable(copy, kStep, periods, counts);
        double n = 0, t = 0;
        for (size_t i = 0; i < periods.size(); ++i) {
            n += counts[i];
            t += (double)counts[i] * periods[i];
        }
        char l[32], tt[32], v[32];
        snprintf(l, sizeof l, "L=%.3f", n * kStep);
        snprintf(tt, sizeof tt, "T=%.3f", t * 0.000001);
        // The speed is taken back from the second-last period, which needs two entries; the ramp
        // test above asserts them for the same values at load 30. The cut period makes the figure
        // approximate: a period of 15 would print 104.167, not 100.
        snprintf(v, sizeof v, "V=%.3f", 1000000.0 / periods[periods.size() - 2] * kStep);
        static const char* const kLetters[3][2] = {{"V", "A"}, {"T", "V"}, {"T", "A"}};
        const std::vector<std::string> expected{kLetters[type][0], kLetters[type][1], l, tt, v};
        EXPECT_EQ(texts, expected) << type;
    }

    // No X pulses: the frame and the axes, no curve and no values.
    device.axis[0].wPulses = 0;
    CPageNetCutSpeedParaSet page;
    page.SetInitData(device, speed);
    EXPECT_EQ(DrawNetGraph(page, "sharedui_net_speed_graph_empty.png"), (std::vector<std::string>{"V", "A"}));
}

// Builds a table from scan speeds, at most NET_SWEEP_LEVELS of them. The other columns are the
// speed plus 1 to 5, so a value tells both its entry and its column: with speeds 100 and 200, 102
// is the backlash of the first. Unlisted entries stay zero, which is how an empty entry looks.
tagNETSWEEPACCPARA Table(std::initializer_list<int> speeds) {
    tagNETSWEEPACCPARA t{};
    int i = 0;
    for (int s : speeds) {
        t.nSpeed[i] = (int16_t)s;
        t.nDistance[i] = (int16_t)(s + 1);
        t.nBacklash[i] = (int16_t)(s + 2);
        t.nYSpeed[i] = (int16_t)(s + 3);
        t.nLaserOn[i] = (int16_t)(s + 4);
        t.nLaserOff[i] = (int16_t)(s + 5);
        ++i;
    }
    return t;
}

TEST(NetSweepTable, StoringKeepsUsedEntriesSortedAndClearsEmptyOnes) {
    struct Case {
        std::initializer_list<int> before;
        int speed, index;
        std::vector<int> after;
    } const cases[] = {
        {{10, 20, 30}, 25, 2, {10, 20, 25, 30, 0}},
        {{10, 20, 30}, 20, 1, {10, 20, 30, 0, 0}},            // an equal speed replaces its entry
        {{10, 20, 30, 40, 50}, 60, -1, {10, 20, 30, 40, 50}}, // a sixth larger speed is dropped
        {{10, 20, 30, 40, 50}, 5, 0, {5, 10, 20, 30, 40}},    // the last entry falls off
        {{}, 7, 0, {7, 0, 0, 0, 0}},
        {{10}, 0, -1, {10, 0, 0, 0, 0}}, // no scan speed: nothing stored
    };
    for (const Case& c : cases) {
        tagNETSWEEPACCPARA t = Table(c.before);
        EXPECT_EQ(StoreNetSweepEntry(t, {(int16_t)c.speed, 1, 2, 3, 4, 5}), c.index) << c.speed;
        for (int i = 0; i < NET_SWEEP_LEVELS; ++i)
            EXPECT_EQ(t.nSpeed[i], c.after[i]) << c.speed << " entry " << i;
        if (c.index >= 0) {
            EXPECT_EQ(t.nLaserOff[c.index], 5);
        }
    }

    tagNETSWEEPACCPARA t = Table({10, 20, 30});
    RemoveNetSweepEntry(t, 0);
    EXPECT_EQ(t.nSpeed[0], 20);
    EXPECT_EQ(t.nYSpeed[1], 33);
    EXPECT_EQ(t.nSpeed[4], 0);

    // The entries with speed -4 and 0 are emptied where they stand. The gap is not closed: if
    // speed 30 moved down to index 1, the check for zeros there would fail.
    t = Table({10, -4, 0, 30});
    ClearNetSweepEmpty(t);
    EXPECT_EQ(GetNetSweepEntry(t, 0).laserOff, 15);
    for (int i : {1, 2, 4}) {
        const NetSweepEntry e = GetNetSweepEntry(t, i);
        EXPECT_EQ(e.speed | e.distance | e.backlash | e.ySpeed | e.laserOn | e.laserOff, 0) << i;
    }
}

// The sweep entry keeps the hundredths of the typed backlash and laser times: every value of 0.00 to
// 100.00 (millimetres and milliseconds as typed), against integer arithmetic on the digits.
TEST_F(NetPages, LaserPageKeepsTheHundredthsOfTheTypedValues) {
    tagNETSWEEPACCPARA table = Table({100});
    CPageNetLaserMore page;
    page.SetInitData(table, 1000);
    CPropertySheet sheet("Laser");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        winport::user::Type(&page, 1118, "100");
        for (int n = 0; n <= 10000; ++n) {
            char text[32];
            // The text is made from whole numbers, so the expected value is n itself: 57 becomes
            // 0.57. In doubles 0.57 * 100 is slightly below 57, so cutting instead of rounding
            // would store 56.
            std::snprintf(text, sizeof text, "%d.%02d", n / 100, n % 100);
            for (int id : {29023, 1122, 1123})
                winport::user::Type(&page, id, text);
            // Change works on the selected row, so row 0 is selected anew in each pass. The speed
            // stays 100, which keeps the entry at index 0.
            page.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            winport::user::Click(&page, IDC_NET_SWEEP_CHANGE);
            ASSERT_EQ(page.m_table.nSpeed[0], 100) << text;
            ASSERT_EQ(page.m_table.nBacklash[0], n) << text;
            ASSERT_EQ(page.m_table.nLaserOn[0], n) << text;
            ASSERT_EQ(page.m_table.nLaserOff[0], n) << text;
        }
        winport::user::Click(&s, IDCANCEL);
    });
    sheet.DoModal();
}

TEST_F(NetPages, LaserPageChangesDeletesAndClearsEmptyEntries) {
    tagNETSWEEPACCPARA table = Table({100, 200, 300});
    table.nDistance[3] = 9; // an empty entry with a leftover value
    CPageNetLaserMore page;
    page.SetInitData(table, 1000);
    EXPECT_EQ(table.nDistance[3], 0); // cleared on the way in

    CPropertySheet sheet("Laser");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        CListCtrl* list = (CListCtrl*)page.GetDlgItem(IDC_NET_SWEEP_LIST);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetItemText(0, 3), "1.02");
        // Select entry 1 (speed 200) and change its speed to 100: it replaces that entry.
        list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        // The page fills its fields from the chosen row when it gets this notification, sent by
        // hand here. Change relies on that: fields not typed again keep the values of entry 200.
        NMHDR click{list->m_hWnd, IDC_NET_SWEEP_LIST, NM_CLICK};
        page.SendMessage(WM_NOTIFY, IDC_NET_SWEEP_LIST, (LPARAM)&click);
        EXPECT_EQ(page.m_fScanSpeed, 200);
        winport::user::Type(&page, 1118, "100");
        winport::user::Type(&page, 29023, "0.57");
        // Change takes out the chosen entry 200 and stores the fields under speed 100, where they
        // replace the entry already there. Three rows become two, and 300 moves up to row 1.
        winport::user::Click(&page, IDC_NET_SWEEP_CHANGE);
        EXPECT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetItemText(0, 3), "0.57");
        EXPECT_EQ(list->GetItemText(1, 0), "300");
        winport::user::Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    short pwm = 0;
    tagNETSWEEPACCPARA out;
    memset(&out, 0x55, sizeof out);
    page.GetLastData(out, pwm);
    EXPECT_EQ(pwm, 1000);
    EXPECT_EQ(out.nSpeed[0], 100);
    EXPECT_EQ(out.nBacklash[0], 57);
    EXPECT_EQ(out.nDistance[0], 201); // from entry 200, loaded by the click
    EXPECT_EQ(out.nSpeed[1], 300);
    for (int i = 2; i < NET_SWEEP_LEVELS; ++i)
        EXPECT_EQ(out.nSpeed[i] | out.nDistance[i] | out.nLaserOff[i], 0) << i;
}

// A value refused at its field changes nothing: neither Change (which would drop the chosen entry and store
// one of the fields read before the refused one) nor Delete touches the table, its list or the stored record.
TEST_F(NetPages, ARefusedValueLeavesTheSweepTableAsItWas) {
    const tagNETSWEEPACCPARA table = Table({100, 200, 300});
    CPageNetLaserMore page;
    tagNETSWEEPACCPARA given = table;
    page.SetInitData(given, 1000);
    CPropertySheet sheet("Laser");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        CListCtrl* list = (CListCtrl*)page.GetDlgItem(IDC_NET_SWEEP_LIST);
        ASSERT_NE(list, nullptr);
        list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        NMHDR click{list->m_hWnd, IDC_NET_SWEEP_LIST, NM_CLICK};
        page.SendMessage(WM_NOTIFY, IDC_NET_SWEEP_LIST, (LPARAM)&click);
        const tagNETSWEEPACCPARA before = page.m_table;
        // The speed (read before the Y speed) typed anew; the Y speed past its 16-bit field.
        for (const auto& [scan, ySpeed] :
             {std::pair{"150", "40000"}, std::pair{"250", "-40000"}, std::pair{"150", "abc"}}) {
            SCOPED_TRACE(ySpeed);
            // 150 and 250 would both end up in row 1 in place of 200, with three rows still there,
            // so the row's text is checked as well as the count. 40000 and -40000 lie outside
            // -32768 to 32767, and abc is no number.
            winport::user::Type(&page, 1118, scan);
            winport::user::Type(&page, 1120, ySpeed);
            for (int button : {IDC_NET_SWEEP_CHANGE, IDC_NET_SWEEP_DELETE}) {
                winport::user::ClearMessageBoxes();
                winport::user::Click(&page, button);
                EXPECT_EQ(winport::user::MessageBoxes().size(), 1u); // the refusal, told once
                EXPECT_EQ(memcmp(&page.m_table, &before, sizeof before), 0);
                ASSERT_EQ(list->GetItemCount(), 3);
                EXPECT_EQ(list->GetItemText(1, 0), "200");
            }
        }
        winport::user::ClearMessageBoxes();
        winport::user::Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    tagNETSWEEPACCPARA out;
    short pwm = 0;
    page.GetLastData(out, pwm);
    EXPECT_EQ(memcmp(&out, &table, sizeof out), 0);
}

} // namespace

namespace {

TEST_F(NetPages, DeviceDialogsEditTheKeptCopyOnlyOnOk) {
    tagNETDEVICEPARA device = PatternDevice();
    // Starting from zero, 0x0004 in the result comes from the choice made in the motor dialog. The
    // limit dialog also gets a choice but is cancelled, so its mask has to come out as the 0x3FF
    // set here.
    device.wMotorBits = 0;
    device.nInputMask = 0x3FF;
    device.nInputLevels = 0;
    CPageNetDevBaseAttr page;
    page.SetInitData(device);
    CPropertySheet sheet("Device");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        // Each dialog's handler must be registered before the click that opens the dialog, because
        // that click does not return until the dialog is closed.
        winport::user::OnNextModal<CDlgNetMotorMask>([](CDlgNetMotorMask& d) {
            winport::user::Click(&d, RadioButtonId(NET_MOTOR_MASK_GROUPS[2], 1));
            winport::user::Click(&d, IDOK);
        });
        winport::user::Click(&page, 1102);
        winport::user::OnNextModal<CDlgNetLmtSet>([](CDlgNetLmtSet& d) {
            winport::user::Click(&d, RadioButtonId(NET_LMT_STATUS_GROUPS[0], 2));
            winport::user::Click(&d, IDCANCEL);
        });
        winport::user::Click(&page, 1101);
        winport::user::Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    tagNETDEVICEPARA out{};
    page.GetLastData(out);
    EXPECT_EQ(out.wMotorBits, 0x0004);
    EXPECT_EQ(out.nInputMask, 0x3FFu);
}

TEST_F(NetPages, SpeedPageSpinClampsTheLoadFactorAndItsGraphIsOwnerDrawn) {
    tagNETDEVICEPARA device = PatternDevice();
    tagNETSPEEDPARA speed{100, 5, 400, 600, 98, 100, 80, 50, 0, 0, 0, 400, 400, 256, {0, 0}};
    CPageNetCutSpeedParaSet page(51005);
    page.SetInitData(device, speed);
    CPropertySheet sheet("Speed");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        // The spin subtracts its delta, and each step starts from the result of the one before: 98
        // + 5 is limited to 100, 100 - 150 to 0, and 0 + 30 gives 30. The order of the pairs
        // therefore matters.
        for (auto [delta, shown] : {std::pair{-5, 100}, {150, 0}, {-30, 30}}) {
            NMUPDOWN ud{{nullptr, IDC_NET_LOAD_SPIN, UDN_DELTAPOS}, 0, delta};
            EXPECT_EQ(page.SendMessage(WM_NOTIFY, IDC_NET_LOAD_SPIN, (LPARAM)&ud), 0);
            EXPECT_EQ((int)page.GetDlgItemInt(1082), shown) << delta;
        }
        CWnd* graph = page.GetDlgItem(IDC_NET_GRAPH);
        ASSERT_NE(graph, nullptr);
        CRect rc;
        graph->GetClientRect(&rc);
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr));
        CBitmap* old = mem.SelectObject(&bitmap);
        // The white ground lets the black frame pixel be told apart later. Recording starts after
        // this fill, so the text count covers the graph's own drawing.
        mem.FillSolidRect(0, 0, rc.Width(), rc.Height(), RGB(255, 255, 255));
        winport::user::Select(&page, IDC_NET_CURVE_TYPE, 2);
        winport::user::Click(&page, IDC_NET_PREVIEW);
        EXPECT_EQ(page.m_nCurveType, 2);
        mem.StartRecording();
        EXPECT_TRUE(winport::DrawOwnerDrawnItem(graph->m_hWnd, mem.m_hDC));
        int texts = 0;
        for (const DcCall& call : mem.GetRecordedCalls())
            texts += call.text.empty() ? 0 : 1;
        EXPECT_EQ(texts, 5); // the two letters and the three values
        EXPECT_EQ(mem.GetPixel(0, rc.Height() / 2), RGB(0, 0, 0));
        mem.StopRecording();
        // The bitmap is destroyed before mem, in reverse order of declaration, and GDI does not
        // delete a bitmap that is still selected into a DC.
        mem.SelectObject(old);
        winport::user::Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    tagNETSPEEDPARA out = speed;
    page.GetLastData(out);
    EXPECT_EQ(out.nRampShare, 30);
}

} // namespace
