// The USB configuration pages: limit statuses, port words, the frequency lists, the speed checks and
// levels, the speed graph, and the two sheets.
#include "usbconfigpages.h"
#include "beamrate.h"
#include "dialogtestdir.h"
#include "graphcapture.h"
#include "dlgarclntset.h"
#include "dlglmtset.h"

#include <vector>

namespace {

// Fixture for the page tests below. Pages that need windows run inside a real modal sheet whose
// handler types and clicks, and the test reads the stored record back once the sheet has closed.
// Other tests set a page's members directly and never open a window, which leaves the dialog data
// exchange out of what they check.
class UsbPages : public DialogFolderTest {
protected:
    // Returns the zero-based index of the checked button in a radio group, or -1 when none is
    // checked. The scan doesn't stop at the first hit, so with several checked it would give the
    // last. The index is what the tests compare with a status or bit value.
    static int Checked(CWnd& dlg, int group, int buttons) {
        int checked = -1;
        for (int i = 0; i < buttons; ++i)
            if (dlg.IsDlgButtonChecked(RadioButtonId(group, i)))
                checked = i;
        return checked;
    }
    // Runs the page alone in a sheet: driver, then OK.
    static INT_PTR RunPage(CPropertyPage& page, std::function<void(CPropertySheet&)> driver) {
        // The sheet lives only for this call while the page belongs to the caller, so the page's
        // members can still be read through GetData after the window is gone.
        CPropertySheet sheet("Device");
        sheet.AddPage(&page);
        // The handler has to be registered before DoModal, which blocks until the sheet ends.
        // Capturing the driver by reference is fine because the handler runs inside that same
        // call. OK is clicked after the driver returns, even when an ASSERT in the driver made it
        // return early.
        winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
            driver(s);
            winport::user::Click(&s, IDOK);
        });
        return sheet.DoModal();
    }
};

// Each input has one bit in each of two words: in use, and level. Status 0 means used with the
// level set, 1 used with the level clear, 2 unused. The page must split the words into these
// statuses for the limit dialog and join them again after OK.
TEST_F(UsbPages, AttributePageRebuildsTheLimitWordsFromTheDialog) {
    tagDEVICEPARA device{};
    device.wInputsInUse = 0x00FD; // bit 1 unused
    device.wInputLevels = 0x0005;
    device.nLimitValue1 = 77;
    device.nLimitChoice = 2;
    CPageUSBDevAttr page;
    page.SetInitData(device);
    // Registered before the page opens, because the button click made by the driver runs the limit
    // dialog modally inside the page's own modal loop. The notes on the checks name inputs by mask
    // value, and the groups don't follow mask order: group 4 is mask 4 and group 3 is mask 8.
    winport::user::OnNextModal<CDlgLmtSet>([](CDlgLmtSet& d) {
        EXPECT_EQ(Checked(d, LMT_STATUS_GROUPS[0], 3), 0); // bit 1: used, level set
        EXPECT_EQ(Checked(d, LMT_STATUS_GROUPS[1], 3), 2); // bit 2: unused
        EXPECT_EQ(Checked(d, LMT_STATUS_GROUPS[4], 3), 0); // bit 4: used, level set
        EXPECT_EQ(Checked(d, LMT_STATUS_GROUPS[3], 3), 1); // bit 8: used, level clear
        EXPECT_EQ(d.m_nValue1, 77);
        EXPECT_EQ(d.m_nChoice, 2);
        winport::user::Click(&d, RadioButtonId(LMT_STATUS_GROUPS[1], 0)); // bit 2 to status 0
        winport::user::Click(&d, RadioButtonId(LMT_STATUS_GROUPS[0], 1)); // bit 1 to status 1
        winport::user::Click(&d, RadioButtonId(LMT_STATUS_GROUPS[4], 2)); // bit 4 unused
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(RunPage(page, [&](CPropertySheet&) { winport::user::Click(&page, IDC_USB_LIMIT_BUTTON); }),
              IDOK);
    tagDEVICEPARA out = device;
    page.GetData(out);
    // In use: 0xFD gains mask 2 and loses mask 4, giving 0xFB. Levels: 0x05 loses mask 1, gains
    // mask 2 and loses mask 4, giving 0x02. So an unused input has its level bit cleared too. The
    // high bytes are masked off and not checked.
    EXPECT_EQ(out.wInputsInUse & 0x00FF, 0x00FB);
    EXPECT_EQ(out.wInputLevels & 0x00FF, 0x0002);
    EXPECT_EQ(out.nLimitValue1, 77);
}

// A travel read from the controller holds its part finer than hundredths as a remainder beside it (2.504
// mm: 2.5 and 0.4). Left as it is, both stay; typed anew on any axis, that axis' old remainder is dropped,
// so the controller and the job take the travel typed.
TEST_F(UsbPages, ATypedTravelDropsTheRemainderOfTheTravelItReplaces) {
    tagDEVICEPARA device{};
    // Each axis starts with a travel of 2.5 and a remainder of 0.4 hundredths, so a change on one
    // axis can be told from the two that must keep both values.
    for (int a = 0; a < 3; ++a)
        device.axis[a] = {1000, 0.4f, 2.5, 1, {}};
    const struct {
        int control; // -1: nothing typed
        const char* text;
        int axis;
        // One control per axis is typed into, plus a run that types nothing. 12.005 is itself
        // finer than a hundredth: it must be stored whole in the travel, with the remainder at
        // zero rather than split between the two fields.
        double travel;
    } cases[] = {{-1, "", -1, 0}, {1001, "3", 0, 3.0}, {1005, "2.75", 1, 2.75}, {1010, "12.005", 2, 12.005}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CPageUSBDevAttr page;
        page.SetInitData(device);
        ASSERT_EQ(RunPage(page,
                          [&](CPropertySheet&) {
                              if (c.control >= 0)
                                  winport::user::Type(&page, c.control, c.text);
                          }),
                  IDOK);
        tagDEVICEPARA out = device;
        page.GetData(out);
        // All three axes are checked in each case, so a remainder dropped on the wrong axis also
        // fails.
        for (int a = 0; a < 3; ++a) {
            EXPECT_DOUBLE_EQ(out.axis[a].dTravel, a == c.axis ? c.travel : 2.5) << a;
            EXPECT_FLOAT_EQ(out.axis[a].fTravelRest, a == c.axis ? 0.0f : 0.4f) << a;
        }
    }
}

// Each bit of the two port words has its own pair of radio buttons, where button 0 stands for a
// clear bit and button 1 for a set one. Bits 0 and 15 are used because they are the ends of the
// word, where a wrong shift or a sign extension would show.
TEST_F(UsbPages, PortPageShowsAndStoresOneBitPerGroup) {
    tagDEVICEPARA device{};
    device.wPortLevel1 = 0x8001;
    device.wPortLevel2 = 0x0002;
    CPageUSBDevInOutPortSet page;
    page.SetInitData(device);
    ASSERT_EQ(RunPage(page,
                      [&](CPropertySheet&) {
                          for (int b = 0; b < 16; ++b) {
                              EXPECT_EQ(Checked(page, PortLevelGroup1(b), 2), b == 0 || b == 15 ? 1 : 0) << b;
                              EXPECT_EQ(Checked(page, PortLevelGroup2(b), 2), b == 1 ? 1 : 0) << b;
                          }
                          winport::user::Click(&page, RadioButtonId(PortLevelGroup1(0), 0));
                          winport::user::Click(&page, RadioButtonId(PortLevelGroup2(15), 1));
                      }),
              IDOK);
    page.GetData(device);
    // Clearing bit 0 takes 0x8001 to 0x8000, and setting bit 15 takes 0x0002 to 0x8002. The bits
    // not clicked must come through unchanged.
    EXPECT_EQ(device.wPortLevel1, 0x8000);
    EXPECT_EQ(device.wPortLevel2, 0x8002);
}

// Covers the frequency choice as a list index, the spin limits, and lengths that pass through the
// page as text and must come back as the same count of hundredths.
TEST_F(UsbPages, MorePageListsFrequenciesAndKeepsLengthsInHundredths) {
    tagDEVICEPARA device{};
    device.nPulseFreqChoice = 3;
    device.nPulseFreqChoice2 = 1023;
    device.nPulseWidth = 99;
    device.nLength1 = 1234;
    device.nBaseCount = 1;
    CPageUSBDevMoreSet page;
    page.SetInitData(device);
    ASSERT_EQ(RunPage(page,
                      [&](CPropertySheet&) {
                          CComboBox* list = (CComboBox*)page.GetDlgItem(IDC_USB_FREQ_LIST);
                          ASSERT_EQ(list->GetCount(), USB_FREQ_CHOICES);
                          CString first, last;
                          list->GetLBText(0, first);
                          list->GetLBText(1023, last);
                          EXPECT_EQ(first, "125.0000k");
                          // Both ends fit 125 divided by the index plus one: 125 / 1 at index 0
                          // and 125 / 1024 = 0.12207 at index 1023, shown with four decimals.
                          EXPECT_EQ(last, "0.1221k");
                          EXPECT_EQ(list->GetCurSel(), 3);
                          // Spins: pulse width at most 100, base count at least 1.
                          for (auto [spin, edit, delta, expected] :
                               {std::tuple{1344, 1343, -5, 100}, {1370, 1369, 3, 1}, {1346, 1345, 2, 0}}) {
                              // A negative delta raises the value, so the width would go from 99
                              // to 104 and is held at 100, while the base count would go from 1 to
                              // -2 and is held at 1. The notification is sent by hand with
                              // position 0, so the result has to come from the edit's own value.
                              NMUPDOWN ud{{nullptr, (UINT_PTR)spin, UDN_DELTAPOS}, 0, delta};
                              page.SendMessage(WM_NOTIFY, spin, (LPARAM)&ud);
                              EXPECT_EQ((int)page.GetDlgItemInt(edit), expected) << spin;
                          }
                      }),
              IDOK);
    page.GetData(device);
    EXPECT_EQ(device.nLength1, 1234);
    EXPECT_EQ(device.nPulseFreqChoice2, 1023);
    // The width was 99 in the record; 100 is what the spin left in the edit, which shows that a
    // spun value is stored on OK like a typed one.
    EXPECT_EQ(device.nPulseWidth, 100);
}

// Every typed length of 0.01 to 99.99 mm is stored as its own hundredths (single precision used to turn
// about a fifth of them into one less), and the output mode group stores only a button the user checked.
TEST_F(UsbPages, MorePageStoresTypedLengthsExactlyAndOnlyAChosenOutputMode) {
    // Runs the whole range of typed lengths in one open page, then checks that an output mode
    // matching no button survives until the user picks one.
    tagDEVICEPARA device{};
    device.nOutputMode = 7; // no button of the group: shown unchecked, kept
    device.nPulseWidth = 80;
    device.nBaseCount = 1;
    CPageUSBDevMoreSet page;
    page.SetInitData(device);
    // Failing lengths are collected instead of checked one by one, so a rounding fault gives one
    // message with a count and the first value rather than thousands of lines.
    std::vector<int> wrong;
    ASSERT_EQ(RunPage(page,
                      [&](CPropertySheet&) {
                          EXPECT_EQ(Checked(page, IDC_USB_OUTPUT_MODE, USB_OUTPUT_MODES), -1);
                          // UpdateData(TRUE) moves the control contents into the page's members,
                          // so it has to come before each GetData while the page is still open.
                          // Here it runs with no button checked, and mode 7 must be left alone.
                          ASSERT_TRUE(page.UpdateData(TRUE));
                          tagDEVICEPARA out = device;
                          page.GetData(out);
                          EXPECT_EQ(out.nOutputMode, 7);
                          for (int n = 1; n <= 9999; ++n) {
                              CString text;
                              // The hundredths are padded to two digits: 5 becomes "0.05" and 1234
                              // becomes "12.34". Without the padding 5 would read "0.5", which is
                              // 50 hundredths.
                              text.Format("%d.%02d", n / 100, n % 100);
                              winport::user::Type(&page, 1366, text);
                              ASSERT_TRUE(page.UpdateData(TRUE)) << n;
                              page.GetData(out);
                              if (out.nLength2 != n)
                                  wrong.push_back(n);
                          }
                          winport::user::Click(&page, RadioButtonId(IDC_USB_OUTPUT_MODE, 1));
                      }),
              IDOK);
    // The text after the check is evaluated only when the check fails, so front() isn't reached on
    // an empty vector.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " lengths stored wrongly, the first " << wrong.front();
    page.GetData(device);
    EXPECT_EQ(device.nOutputMode, 1);
}

// A refused length names its range in the unit the field is typed in, and each limit named, typed back,
// is taken: stored as the count of hundredths at that end of the field.
TEST_F(UsbPages, TheLimitsARefusalNamesAreTakenTypedBack) {
    CString file;
    GetSystemParaFileName(file);
    // The unit record is written before the page is created, so each round shows, refuses and
    // converts lengths by its own factor. The stored count must reach the same two ends whatever
    // the factor.
    for (double factor : {25.4, 10.0, 1.0}) {
        SCOPED_TRACE(factor);
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        unit.dFactor = factor;
        unit.nDecimals = 3;
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
        tagDEVICEPARA device{};
        device.nBaseCount = 1;
        CPageUSBDevMoreSet page;
        page.SetInitData(device);
        ASSERT_EQ(RunPage(page,
                          [&](CPropertySheet&) {
                              winport::user::ClearMessageBoxes();
                              // A million is beyond the 16-bit count of hundredths in each of the
                              // three units: even at factor 1.0 it would be 100000000 against a
                              // limit of 32767.
                              winport::user::Type(&page, 1365, "1e6");
                              EXPECT_FALSE(page.UpdateData(TRUE));
                              ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
                              const std::string refusal = winport::user::MessageBoxes()[0].text;
                              // "Please enter a number between <low> and <high>."
                              const size_t from = refusal.find(" between ") + 9, to = refusal.find(" and ");
                              ASSERT_NE(to, std::string::npos) << refusal;
                              const std::string low = refusal.substr(from, to - from);
                              // " between " is 9 characters long and " and " is 5. The last length
                              // takes off 6, those 5 and the closing full stop, so that the limit
                              // can be typed back as a plain number.
                              const std::string upper = refusal.substr(to + 5, refusal.size() - to - 6);
                              const struct {
                                  std::string text;
                                  int16_t stored;
                              } ends[] = {{low, INT16_MIN}, {upper, INT16_MAX}};
                              // At factor 1.0 the ends are -327.68 and 327.67. The limits are
                              // taken from the message itself, so rounding in the shown text that
                              // put a limit just outside the accepted range, or one count short,
                              // would fail here.
                              for (const auto& end : ends) {
                                  winport::user::Type(&page, 1365, end.text.c_str());
                                  ASSERT_TRUE(page.UpdateData(TRUE)) << end.text;
                                  tagDEVICEPARA out = device;
                                  page.GetData(out);
                                  EXPECT_EQ(out.nLength1, end.stored) << end.text;
                              }
                          }),
                  IDOK);
    }
}

// A device with three identical axes and no travel remainder, so a distance computed from it
// doesn't depend on which axis is used.
tagDEVICEPARA UsbDevice() {
    tagDEVICEPARA d{};
    for (int a = 0; a < 3; ++a)
        d.axis[a] = {1600, 0, 5.0, 1, {}};
    return d;
}

// A speed record that passes the page's checks: stops rise from 50 to 100, accelerations are
// positive, and the up speed equals the last stop. Tests change single values from here, so keep
// it valid when editing it. Two radius limits are set, and only the second has a speed in the arc
// table.
tagSPEEDPARA UsbSpeed() {
    tagSPEEDPARA s{};
    strcpy(s.szName, "cut");
    s.level[0] = {1, 0, 0, 50, 500};
    s.level[1] = {1, 0, 0, 100, 1000};
    s.dSpeed = s.dJumpSpeed = s.dWorkSpeed = s.dSpeedCopy = 100;
    s.nStartRate = 100;
    s.fSlowDownSpeed = 10;
    s.fFinalAcc = 100;
    s.fAccLength = 100;
    s.nCornerSpeed = 5;
    s.nSweepRampPulses = 6;
    s.dLiftSpeed = 10;
    s.nArcRadius[0] = 10;
    s.nArcRadius[1] = 20;
    s.nArcSpeedTable[1] = 42;
    return s;
}

// Each refused case breaks one rule and keeps the others, so the message tells which check fired.
// In the first two the up speed equals the last stop, 40. The two near 20 bracket the tolerance:
// 0.000005 above the last stop passes, 0.00002 doesn't. With no level in use the last stop counts
// as 0, so an up speed of 0 passes and 1 is refused.
TEST_F(UsbPages, SpeedChecksRefuseBadLevelsWithTheirMessages) {
    struct Case {
        int used;
        double stop[5], acc[5];
        double up;
        UINT message;
    } const cases[] = {
        {2, {50, 40}, {10, 20}, 40, IDS_SPEED_STOP_DECREASES},
        {4, {10, 20, 30, 40}, {10, 20, 30, 0}, 40, IDS_SPEED_ACC_INVALID},
        {2, {10, 20}, {10, 20}, 20.000005, 0},
        {2, {10, 20}, {10, 20}, 20.00002, IDS_SPEED_LAST_STOP_LOW},
        {0, {}, {}, 0, 0},
        {0, {}, {}, 1, IDS_SPEED_LAST_STOP_LOW},
    };
    for (const Case& c : cases) {
        CPageUSBDevSpeedPara page;
        for (int i = 0; i < 5; ++i) {
            // The levels in use are filled from the first one up without gaps, as the page itself
            // keeps them.
            page.m_bLevel[i] = i < c.used;
            page.m_dStop[i] = c.stop[i];
            page.m_dAcc[i] = c.acc[i];
        }
        page.m_dUpSpeed = c.up;
        winport::user::ClearMessageBoxes();
        tagSPEEDPARA speed = UsbSpeed();
        const tagSPEEDPARA before = speed;
        const int stored = page.GetData(speed);
        EXPECT_EQ(stored, c.message == 0 ? 1 : 0) << c.up;
        const auto boxes = winport::user::MessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            CString text;
            text.LoadString(c.message);
            EXPECT_EQ(boxes[0].text, (const char*)text);
            // A refusal must leave the caller's record untouched, so the whole struct is compared
            // rather than single fields.
            EXPECT_EQ(memcmp(&speed, &before, sizeof speed), 0);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(speed.dWorkSpeed, c.up);
        }
    }
}

// Works on the members without opening the page. A record whose first level is unused is ignored
// even though its second level is marked as used; the same record with the first level in use is
// then taken.
TEST_F(UsbPages, SpeedPageStoresItsFieldsAndClampsTheStartFrequency) {
    tagDEVICEPARA device = UsbDevice();
    tagSPEEDPARA speed = UsbSpeed();
    CPageUSBDevSpeedPara page;
    tagSPEEDPARA unused = speed;
    unused.level[0].nUsed = 0;
    page.SetInitData(device, unused); // level 1 not in use: nothing taken
    EXPECT_EQ(page.m_nWorkAcc, 100);
    EXPECT_FALSE(page.m_bLevel[0]);
    page.SetInitData(device, speed);
    EXPECT_TRUE(page.m_bLevel[1]);
    // The start frequency goes into a field that holds at most 32767: 40000 is cut to that, 0 is
    // raised to 1, and 250 passes unchanged.
    for (auto [freq, stored] : {std::pair{40000, 32767}, {0, 1}, {250, 250}}) {
        page.m_nStartFreq = freq;
        tagSPEEDPARA out = speed;
        // Seeded with a wrong value, so that the 42 expected below can only have been written by
        // GetData.
        out.nArcSpeed = 7;
        ASSERT_EQ(page.GetData(out), 1);
        EXPECT_EQ(out.nStartRate, stored) << freq;
        EXPECT_EQ(out.nArcSpeed, 42); // of the highest radius limit in use
        EXPECT_EQ(out.nCornerSpeed, 5);
        EXPECT_EQ(out.nSweepRampPulses, 6);
        EXPECT_STREQ(out.szName, "cut");
    }
}

// Levels in use must form an unbroken run from the first. The extra stops, 102 to 104, continue
// the rise from 100, so all five levels start out valid.
TEST_F(UsbPages, ClearingALevelClearsAndDisablesTheLevelsAfterIt) {
    tagDEVICEPARA device = UsbDevice();
    tagSPEEDPARA speed = UsbSpeed();
    for (int i = 2; i < 5; ++i)
        speed.level[i] = {1, 0, 0, 100.0 + i, 1000};
    CPageUSBDevSpeedPara page;
    page.SetInitData(device, speed);
    ASSERT_EQ(RunPage(page,
                      [&](CPropertySheet&) {
                          EXPECT_TRUE(page.GetDlgItem(SPEED_LEVEL_IDS[4].check)->IsWindowEnabled());
                          winport::user::Check(&page, SPEED_LEVEL_IDS[1].check, BST_UNCHECKED);
                          for (int i = 2; i < 5; ++i) {
                              EXPECT_FALSE(page.IsDlgButtonChecked(SPEED_LEVEL_IDS[i].check)) << i;
                              EXPECT_FALSE(page.GetDlgItem(SPEED_LEVEL_IDS[i].check)->IsWindowEnabled()) << i;
                              EXPECT_FALSE(page.GetDlgItem(SPEED_LEVEL_IDS[i].accEdit)->IsWindowEnabled())
                                  << i;
                          }
                          // The cleared level keeps its own check box enabled so it can be
                          // switched on again, though its edits are disabled.
                          EXPECT_TRUE(page.GetDlgItem(SPEED_LEVEL_IDS[1].check)->IsWindowEnabled());
                          EXPECT_FALSE(page.GetDlgItem(SPEED_LEVEL_IDS[1].stopEdit)->IsWindowEnabled());
                          // With only level 1 in use its stop speed must reach the up speed.
                          winport::user::Type(&page, 1032, "50");
                      }),
              IDOK);
    // The copy starts with all five levels in use, so each zero found below was written by
    // GetData.
    tagSPEEDPARA out = speed;
    ASSERT_EQ(page.GetData(out), 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(out.level[i].nUsed, 0) << i;
}

// Returns the texts the page draws, in the order the capture gives them. The comparisons below are
// on whole vectors, so a changed order or an extra label fails as well.
std::vector<std::string> DrawUsbGraph(CPageUSBDevSpeedPara& page, const std::string& png) {
    return CaptureGraphTexts([&](CDC& dc, CRect r) { page.DrawGraph(dc, r); }, png);
}

// Curve type 0 plots acceleration against speed: after the two axis names comes a starting point,
// then one point per level in use, its stop and its acceleration. Types 1 and 2 draw the ramp and
// differ in their texts only by the first axis name, T or S.
TEST_F(UsbPages, SpeedGraphDrawsLevelsOrTheRampWithItsValues) {
    tagDEVICEPARA device = UsbDevice();
    tagSPEEDPARA speed = UsbSpeed();
    CPageUSBDevSpeedPara page;
    page.SetInitData(device, speed);

    page.m_nCurveType = 0;
    EXPECT_EQ(DrawUsbGraph(page, "sharedui_usb_speed_graph0.png"),
              (std::vector<std::string>{"V", "A", "(10,100)", "(50,500)", "(100,1000)"}));

    // The expected ramp values are worked out from the record the page would store, with the same
    // pulse table function, so the test checks the summing and the labels rather than the table
    // itself.
    tagSPEEDPARA stored = page.StoredRecord();
    CDWordArray periods;
    CWordArray counts;
    const double step = GetLaserAdvDist(device);
    ASSERT_GE(CreatePulseSepTable(periods, counts, stored, 16000000, step), 2);
    double n = 0, t = 0;
    // Entry i stands for counts[i] pulses, each periods[i] clock ticks long. n therefore adds up
    // pulses and t ticks: 3 pulses of 1600 ticks add 3 and 4800.
    for (INT_PTR i = 0; i < periods.GetSize(); ++i) {
        n += counts[i];
        t += (double)counts[i] * periods[i];
    }
    char l[32], tt[32], v[32];
    // Length is pulses times the distance per pulse. Time is ticks times 0.0000000625, which is 1
    // / 16000000. Speed is clock over period times distance, so 1600 ticks means 10000 pulses a
    // second. It uses the last period but one, hence the demand for at least two entries above.
    snprintf(l, sizeof l, "L=%.3f", n * step);
    snprintf(tt, sizeof tt, "T=%.3f", t * 0.0000000625);
    snprintf(v, sizeof v, "V=%.3f", 16000000.0 / periods[periods.GetSize() - 2] * step);
    for (int type : {1, 2}) {
        page.m_nCurveType = type;
        EXPECT_EQ(DrawUsbGraph(page, "sharedui_usb_speed_graph" + std::to_string(type) + ".png"),
                  (std::vector<std::string>{type == 1 ? "T" : "S", "V", l, tt, v}))
            << type;
    }

    // Values that fail the checks, or no level in use, draw the frame and the axes only.
    page.m_dUpSpeed = 500;
    // An up speed of 500 is far above the last stop of 100, so the checks refuse the values and no
    // ramp or value text is drawn.
    page.m_nCurveType = 1;
    EXPECT_EQ(DrawUsbGraph(page, "sharedui_usb_speed_graph_empty.png"), (std::vector<std::string>{"T", "V"}));
    page.m_bLevel[0] = FALSE;
    page.m_nCurveType = 0;
    EXPECT_EQ(DrawUsbGraph(page, "sharedui_usb_speed_graph_none.png"), (std::vector<std::string>{"V", "A"}));
}

// A bare page that counts how often the sheet passes it OK, and still runs the base handler so the
// sheet closes as usual.
class NamedPage : public CPropertyPage {
public:
    explicit NamedPage(UINT id) : CPropertyPage(id) {}
    void OnOK() override {
        ++oks;
        CPropertyPage::OnOK();
    }
    int oks = 0;
};

TEST_F(UsbPages, ExtraPageFollowsTheActivePage) {
    // The pages are declared before the sheet, so they are destroyed after it and the sheet's
    // pointers stay valid for its whole life.
    NamedPage a(31001), b(31002), c(31003), extra(31004);
    CSheetCfgMachine sheet("Machine");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    winport::user::OnNextModal<CSheetCfgMachine>([&](CSheetCfgMachine& s) {
        sheet.ShowExtraPage(&extra); // the first time: at the end
        EXPECT_EQ(sheet.GetPageIndex(&extra), 3);
        sheet.HideExtraPage();
        EXPECT_EQ(sheet.GetPageCount(), 3);
        // The place is decided when the extra page is shown: with page 1 active it goes in at
        // index 2 and pushes the last page to 3. Hiding it first is what lets the same page be
        // shown again elsewhere.
        s.SetActivePage(1);
        sheet.ShowExtraPage(&extra);
        ASSERT_EQ(sheet.GetPageCount(), 4);
        EXPECT_EQ(sheet.GetPage(0), &a);
        EXPECT_EQ(sheet.GetPage(1), &b);
        EXPECT_EQ(sheet.GetPage(2), &extra);
        EXPECT_EQ(sheet.GetPage(3), &c);
        winport::user::Click(&s, IDCANCEL);
    });
    sheet.DoModal();

    // Machines by kind from their blocks.
    tagDEVICEPARA device = UsbDevice();
    tagSPEEDPARA speed = UsbSpeed();
    // The kind decides how the two untyped blocks are read: 4 takes a device and a speed record, 1
    // a machine and a communication record. Passing blocks of another type would misread memory.
    EXPECT_TRUE(sheet.LoadMachine(4, &device, &speed));
    EXPECT_EQ(sheet.m_speed.nArcSpeedTable[1], 42);
    tagMACHINE2DPARA machine{};
    strcpy(machine.szDeviceName, "plotter");
    tagCOMMPARA comm{{9, 6}};
    EXPECT_TRUE(sheet.LoadMachine(1, &machine, &comm));
    EXPECT_STREQ(sheet.m_machine.szDeviceName, "plotter");
    EXPECT_EQ(sheet.m_comm.bytes[1], 6);
    // Kind 2 is refused, and the kind loaded before it stays in place.
    EXPECT_FALSE(sheet.LoadMachine(2, &machine, &comm));
    EXPECT_EQ(sheet.m_nKind, 1);
}

TEST_F(UsbPages, AddChangeSheetButtonsSetTheChoiceAndEndWithOk) {
    for (const auto& buttonAndChoice : {std::pair{IDC_SHEET_CHANGE, 1}, {IDC_SHEET_ADD, 2}}) {
        // Before C++20 a lambda can't capture a structured binding, so the click handler below
        // gets a plain local.
        const int button = buttonAndChoice.first, choice = buttonAndChoice.second;
        NamedPage page(31005);
        CSheetAddChange sheet("Templates");
        sheet.AddPage(&page);
        winport::user::OnNextModal<CSheetAddChange>([&](CSheetAddChange& s) {
            // The buttons are looked up inside the handler because they exist only once the sheet
            // has its window.
            CWnd* change = s.GetDlgItem(IDC_SHEET_CHANGE);
            CWnd* add = s.GetDlgItem(IDC_SHEET_ADD);
            ASSERT_NE(change, nullptr);
            ASSERT_NE(add, nullptr);
            CString text, expected;
            change->GetWindowText(text);
            expected.LoadString(40102);
            EXPECT_EQ(text, expected);
            EXPECT_TRUE(add->IsWindowEnabled());
            CRect addRect, changeRect;
            add->GetWindowRect(&addRect);
            change->GetWindowRect(&changeRect);
            EXPECT_GT(changeRect.left, addRect.left);
            winport::user::Click(&s, button);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        EXPECT_EQ(sheet.m_nChoice, choice);
        // One OK on the page shows that both buttons end the sheet through the normal OK path, so
        // page data is stored before the choice is acted on.
        EXPECT_EQ(page.oks, 1);
    }
}

} // namespace

namespace {

TEST_F(UsbPages, SpeedSpinsShortFormAndArcTable) {
    tagDEVICEPARA device = UsbDevice();
    tagSPEEDPARA speed = UsbSpeed();
    CPageUSBDevSpeedPara page;
    // The short form is chosen before the page gets its window, and the two controls checked first
    // in the driver must then be hidden.
    page.SetSpeedType(1);
    page.SetInitData(device, speed);
    ASSERT_EQ(RunPage(page,
                      [&](CPropertySheet&) {
                          EXPECT_FALSE(page.GetDlgItem(1380)->IsWindowVisible());
                          EXPECT_FALSE(page.GetDlgItem(1388)->IsWindowVisible());
                          struct Spin {
                              int spin, edit, delta;
                              double shown;
                          } const spins[] = {
                              {SPEED_LEVEL_IDS[0].accSpin, SPEED_LEVEL_IDS[0].accEdit, 600, 0},
                              {SPEED_LEVEL_IDS[1].stopSpin, SPEED_LEVEL_IDS[1].stopEdit, -5, 105},
                              {1071, 1032, 10, 100}, // not below the down speed
                              {1071, 1032, -10, 110},
                              {1016, 1015, 50, 1},
                              {1014, 1013, -1, 101},
                          };
                          for (const Spin& sp : spins) {
                              NMUPDOWN ud{{nullptr, (UINT_PTR)sp.spin, UDN_DELTAPOS}, 0, sp.delta};
                              // Result 0 lets the spin's own change go ahead; a non-zero answer to
                              // this notification would veto it.
                              EXPECT_EQ(page.SendMessage(WM_NOTIFY, sp.spin, (LPARAM)&ud), 0);
                              CString text;
                              page.GetDlgItemText(sp.edit, text);
                              EXPECT_DOUBLE_EQ(atof(text), sp.shown) << sp.spin;
                          }
                          // The short form's arc table: the kept record takes its values on OK.
                          winport::user::OnNextModal<CDlgArcLntSetAlt>([](CDlgArcLntSetAlt& d) {
                              winport::user::Type(&d, ARC_LEVEL_IDS[0].speedEdit, "33");
                              winport::user::Click(&d, IDOK);
                          });
                          winport::user::Click(&page, IDC_USB_ARC_BUTTON);
                          // The spins left values that OK would refuse: an acceleration of 0 in a
                          // level in use, and an up speed of 110 above the last stop of 105. Both
                          // are put back in range, while the new stop and start rate stay to be
                          // checked.
                          winport::user::Type(&page, SPEED_LEVEL_IDS[0].accEdit, "500");
                          winport::user::Type(&page, 1032, "100");
                      }),
              IDOK);
    // Starts from an empty record, so what is checked below comes from the page and the record it
    // keeps. The typed arc speed must reach both the table and the first level.
    tagSPEEDPARA out{};
    ASSERT_EQ(page.GetData(out), 1);
    EXPECT_EQ(out.nArcSpeedTable[0], 33);
    EXPECT_EQ(out.level[0].nArcSpeed, 33);
    EXPECT_EQ(out.nStartRate, 101);
    EXPECT_EQ(out.level[1].dSpeed, 105);
}

} // namespace
