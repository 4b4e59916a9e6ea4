// The device setting sheets: their Load and Save buttons and the .set and .nst files in both page forms,
// and a .nst file read back by the station's settings store.
#include "savecopies.h"
#include "config/configdeviceset.h"
#include "filebytes.h"
#include "filesizelimit.h"
#include "flatcanvastestdir.h"
#include "machinepages.h"
#include "netconfigpages.h"
#include "sheetdeviceset.h"
#include "usbconfigpages.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

template <typename T> void WriteRecord(const std::string& path, const T& record, size_t bytes = sizeof(T)) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&record), (std::streamsize)bytes);
}

template <typename T> T RecordOf(const std::vector<BYTE>& bytes) {
    T record;
    EXPECT_EQ(bytes.size(), sizeof record);
    memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

tagSPEEDPARA UsbSpeed(const char* name, double upSpeed) {
    tagSPEEDPARA s{};
    strcpy(s.szName, name);
    s.level[0] = {1, 0, 0, 50, 500};
    s.level[1] = {1, 0, 0, upSpeed, 1000};
    s.dSpeed = s.dJumpSpeed = s.dWorkSpeed = s.dSpeedCopy = upSpeed;
    s.nStartRate = 100;
    s.fSlowDownSpeed = 10;
    s.fFinalAcc = 100;
    s.fAccLength = 100;
    s.nCornerSpeed = 5;
    s.nSweepRampPulses = 6;
    s.dLiftSpeed = 10;
    return s;
}

tagDEVICESETFILE UsbFile() {
    tagDEVICESETFILE f{};
    strcpy(f.device.szManufacturer, "Maker");
    strcpy(f.device.szDeviceName, "Router");
    for (int a = 0; a < 3; ++a)
        f.device.axis[a] = {1600, 0, 5.0, 1, {}};
    f.device.nOutputMode = 1;
    f.speed1 = UsbSpeed("one", 100);
    f.speed2 = UsbSpeed("two", 70);
    return f;
}

tagNETSPEEDPARA NetSpeed(int16_t top) {
    tagNETSPEEDPARA s{};
    s.nTopSpeed = top;
    s.nStartSpeed = 5;
    s.nAcc = 400;
    s.nCornerAcc = 600;
    s.nRampShare = 30;
    s.nRefRadius = 100;
    s.nRefSpeed = 80;
    s.nZSpeed = 50;
    s.nZAcc = 400;
    s.nComplexAcc = 400;
    s.nSweepRampLen = 256;
    return s;
}

tagNETDEVICESETTINGS NetFile() {
    tagNETDEVICESETTINGS f{};
    strcpy(f.devPara.szMachineName, "Cutter");
    strcpy(f.devPara.szManufacturer, "Maker");
    for (int a = 0; a < 3; ++a)
        f.devPara.axis[a] = {50000, 3200, uint16_t(600 + a)};
    f.devPara.wRotaryGear = 8000;
    const int16_t pwm = 291;
    memcpy(reinterpret_cast<BYTE*>(&f.devPara) + NET_DEVICE_SWEEP_PWM_OFFSET, &pwm, sizeof pwm);
    f.speedPara = NetSpeed(120);
    f.speedPara2 = NetSpeed(300);
    for (int i = 0; i < 60 / 2; ++i)
        reinterpret_cast<int16_t*>(&f.sweepAccPara)[i] = int16_t(i + 1);
    return f;
}

// The sheet's child with that id, without bringing one into being.
CWnd* ChildOf(CWnd& parent, int id) {
    for (CWnd* child = parent.GetTopWindow(); child; child = child->GetNextWindow())
        if (child->GetDlgCtrlID() == id)
            return child;
    return nullptr;
}

// The text of a string of the resource library.
std::string ResourceText(UINT id) {
    char text[256] = {};
    LoadString(flatcanvas::GetResourceLibrary(), id, text, sizeof text);
    return text;
}

int16_t PwmOf(const tagNETDEVICEPARA& device) {
    int16_t pwm = 0;
    memcpy(&pwm, reinterpret_cast<const BYTE*>(&device) + NET_DEVICE_SWEEP_PWM_OFFSET, sizeof pwm);
    return pwm;
}

class DeviceSheets : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        winport::user::Reset();
        SetLanguage(0);
        CopyBuilt("chs/libflatcanvasres.so", "chs/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_NE(flatcanvas::GetResourceLibrary(), nullptr);
    }
    void TearDown() override {
        winport::user::Reset();
        ProgramFolderTest::TearDown();
    }
    std::string Native(const std::string& name) const { return m_native + "/" + name; }
    CString Path(const std::string& name) const { return Folder() + "\\" + name.c_str(); }
    // Presses Load or Save with the file dialog answering name (empty: the user cancels).
    void Press(CPropertySheet& sheet, int button, const std::string& name) {
        winport::user::FileDialogAnswer answer;
        answer.result = name.empty() ? IDCANCEL : IDOK;
        if (!name.empty())
            answer.paths = {(const char*)Path(name)};
        winport::user::AnswerNextFileDialog(answer);
        winport::user::Click(&sheet, button);
    }
    // Runs the sheet modally: the driver, then OK.
    template <class Sheet> void Run(Sheet& sheet, std::function<void(Sheet&)> driver) {
        winport::user::OnNextModal<Sheet>([&](Sheet& s) {
            driver(s);
            winport::user::Click(&s, IDOK);
        });
        sheet.DoModal();
    }
    // The full sheet of a network (.nst) or USB (.set) controller, laser or slotting, run with driver.
    void RunFullSheet(bool network, bool laser, const std::function<void(CPropertySheet&)>& driver) {
        if (network)
            RunSheetOf<CSheetNetDeviceSet, CPageNetDevBaseAttr, CPageNetCutSpeedParaSet, CPageNetLaserMore>(
                "Network", laser, driver);
        else
            RunSheetOf<CSheetDeviceSet, CPageUSBDevAttr, CPageUSBDevSpeedPara, CPageUSBDevMoreSet>("Device", laser,
                                                                                                  driver);
    }
    // The sheet's base page, its first speed page, and for a laser its second speed page and its laser page,
    // else the slotting page.
    template <class Sheet, class Base, class Speed, class LaserMore>
    void RunSheetOf(const char* title, bool laser, const std::function<void(CPropertySheet&)>& driver) {
        Base base;
        Speed speed1(51005), speed2(51006);
        if constexpr (std::is_same_v<Speed, CPageUSBDevSpeedPara>)
            speed2.SetSpeedType(1);
        LaserMore laserPage;
        CPageSlotMoreSet slot;
        Sheet sheet(title);
        sheet.AddPage(&base);
        sheet.AddPage(&speed1);
        if (laser) {
            sheet.AddPage(&speed2);
            sheet.AddPage(&laserPage);
        } else {
            sheet.AddPage(&slot);
        }
        Run<Sheet>(sheet, [&](Sheet& s) { driver(s); });
    }
};

TEST_F(DeviceSheets, ApplyBecomesLoadAndSaveIsAdded) {
    for (bool withApply : {true, false}) {
        CPageUSBDevAttr attr;
        CSheetDeviceSet sheet("Device");
        if (!withApply)
            sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        sheet.AddPage(&attr);
        CRect okBefore;
        Run<CSheetDeviceSet>(sheet, [&](CSheetDeviceSet& s) {
            CWnd* load = ChildOf(s, IDC_SHEET_LOAD_CFG);
            CWnd* save = ChildOf(s, IDC_SHEET_SAVE_CFG);
            ASSERT_NE(save, nullptr);
            EXPECT_EQ(save, &s.m_btnSave);
            EXPECT_TRUE(save->IsWindowVisible());
            CString text;
            save->GetWindowText(text);
            EXPECT_EQ(text, ResourceText(IDS_FC_SHEET_SAVE_CFG).c_str());
            EXPECT_FALSE(ResourceText(IDS_FC_SHEET_SAVE_CFG).empty());
            CRect ok, cancel, saveRect;
            ChildOf(s, IDOK)->GetWindowRect(&ok);
            ChildOf(s, IDCANCEL)->GetWindowRect(&cancel);
            save->GetWindowRect(&saveRect);
            if (withApply) {
                ASSERT_NE(load, nullptr);
                EXPECT_EQ(ChildOf(s, ID_APPLY_NOW), nullptr);
                load->GetWindowText(text);
                EXPECT_EQ(text, ResourceText(IDS_FC_SHEET_LOAD_CFG).c_str());
                EXPECT_TRUE(load->IsWindowEnabled());
                CRect loadRect;
                load->GetWindowRect(&loadRect);
                // The row keeps its spacing: OK, Cancel, Load, Save.
                EXPECT_EQ(loadRect.left - cancel.left, cancel.left - ok.left);
                EXPECT_EQ(saveRect.left - loadRect.left, cancel.left - ok.left);
            } else {
                EXPECT_EQ(load, nullptr);
                EXPECT_EQ(saveRect.left - cancel.left, cancel.left - ok.left);
            }
        });
    }
}

TEST_F(DeviceSheets, SetFilesInTheFourAndThreePageForms) {
    const tagDEVICESETFILE file = UsbFile();
    WriteRecord(Native("in.set"), file);
    for (bool laser : {true, false}) {
        CPageUSBDevAttr attr;
        CPageUSBDevSpeedPara speed1, speed2;
        CPageUSBDevMoreSet more;
        CPageSlotMoreSet slot;
        CSheetDeviceSet sheet("Device");
        sheet.AddPage(&attr);
        sheet.AddPage(&speed1);
        if (laser) {
            sheet.AddPage(&speed2);
            sheet.AddPage(&more);
        } else {
            sheet.AddPage(&slot);
        }
        Run<CSheetDeviceSet>(sheet, [&](CSheetDeviceSet& s) {
            Press(s, IDC_SHEET_LOAD_CFG, "in.set");
            EXPECT_EQ(attr.m_strManufacturer, "Maker");
            EXPECT_EQ(speed1.m_strName, "one");
            EXPECT_DOUBLE_EQ(speed1.m_dUpSpeed, 100);
            if (laser) {
                EXPECT_EQ(speed2.m_strName, "two");
            }
            Press(s, IDC_SHEET_SAVE_CFG, "out.set");
        });
        const tagDEVICESETFILE out = RecordOf<tagDEVICESETFILE>(ReadAll(Native("out.set")));
        EXPECT_STREQ(out.device.szManufacturer, "Maker") << laser;
        EXPECT_STREQ(out.speed1.szName, "one") << laser;
        EXPECT_DOUBLE_EQ(out.speed1.dJumpSpeed, 100) << laser;
        if (laser) {
            EXPECT_STREQ(out.speed2.szName, "two");
            EXPECT_DOUBLE_EQ(out.speed2.dJumpSpeed, 70);
        } else {
            // Speed record 2 of the file never reached a page; record 1 is written in its place.
            EXPECT_EQ(memcmp(&out.speed2, &out.speed1, sizeof out.speed1), 0);
            EXPECT_EQ(out.device.nOutputMode, 1);
        }
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
    }
}

// Files that cannot be used change nothing and say why; a refused speed page writes no file.
TEST_F(DeviceSheets, UnusableFilesAndRefusedValues) {
    const tagDEVICESETFILE file = UsbFile();
    WriteRecord(Native("short.set"), file, sizeof file - 1);
    WriteRecord(Native("short.nst"), NetFile(), sizeof(tagNETDEVICESETTINGS) - 1);
    struct Case {
        const char* name;
        bool network;
    } const cases[] = {{"short.set", false}, {"missing.set", false}, {"short.nst", true}, {"missing.nst", true}};
    for (const Case& c : cases) {
        winport::user::ClearMessageBoxes();
        if (c.network) {
            CPageNetDevBaseAttr base;
            CPageNetCutSpeedParaSet speed;
            CPageSlotMoreSet slot;
            CSheetNetDeviceSet sheet("Network");
            sheet.AddPage(&base);
            sheet.AddPage(&speed);
            sheet.AddPage(&slot);
            Run<CSheetNetDeviceSet>(sheet, [&](CSheetNetDeviceSet& s) { Press(s, IDC_SHEET_LOAD_CFG, c.name); });
            EXPECT_EQ(base.m_strMachine, "") << c.name;
            EXPECT_EQ(speed.m_fMaxSpeed, 100) << c.name;
        } else {
            CPageUSBDevAttr attr;
            CPageUSBDevSpeedPara speed;
            CPageSlotMoreSet slot;
            CSheetDeviceSet sheet("Device");
            sheet.AddPage(&attr);
            sheet.AddPage(&speed);
            sheet.AddPage(&slot);
            Run<CSheetDeviceSet>(sheet, [&](CSheetDeviceSet& s) { Press(s, IDC_SHEET_LOAD_CFG, c.name); });
            EXPECT_EQ(attr.m_strManufacturer, "") << c.name;
            EXPECT_EQ(speed.m_strName, "") << c.name;
        }
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_NE(boxes[0].text.find(c.name), std::string::npos) << boxes[0].text;
    }

    // A speed record without acceleration is refused by its page: no file, the page's message.
    winport::user::ClearMessageBoxes();
    tagDEVICESETFILE bad = file;
    bad.speed1.level[0].dAcc = 0;
    CPageUSBDevAttr attr;
    CPageUSBDevSpeedPara speed;
    CPageSlotMoreSet slot;
    attr.SetInitData(bad.device);
    speed.SetInitData(bad.device, bad.speed1);
    CSheetDeviceSet sheet("Device");
    sheet.AddPage(&attr);
    sheet.AddPage(&speed);
    sheet.AddPage(&slot);
    winport::user::OnNextModal<CSheetDeviceSet>([&](CSheetDeviceSet& s) {
        Press(s, IDC_SHEET_SAVE_CFG, "refused.set");
        Press(s, IDC_SHEET_SAVE_CFG, ""); // cancelled: nothing at all
        winport::user::Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_FALSE(std::filesystem::exists(Native("refused.set")));
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    CString text;
    text.LoadString(IDS_SPEED_ACC_INVALID);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, (const char*)text);
}

TEST_F(DeviceSheets, NstFilesKeepTheSweepValueAndTheStationReadsThem) {
    const tagNETDEVICESETTINGS file = NetFile();
    WriteRecord(Native("in.nst"), file);
    std::filesystem::create_directories(Native("EDevices"));

    // Laser form: bytes 106 and 107 go to the sweep page and come back from it.
    CPageNetDevBaseAttr base;
    CPageNetCutSpeedParaSet speed1, speed2;
    CPageNetLaserMore laser;
    CSheetNetDeviceSet sheet("Network");
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&base, &speed1, &speed2, &laser})
        sheet.AddPage(page);
    Run<CSheetNetDeviceSet>(sheet, [&](CSheetNetDeviceSet& s) {
        Press(s, IDC_SHEET_LOAD_CFG, "in.nst");
        EXPECT_EQ(laser.m_nPwm, 291);
        EXPECT_EQ(base.m_strMachine, "Cutter");
        EXPECT_EQ(speed2.m_fMaxSpeed, 300);
        s.SetActivePage(3);
        winport::user::Type(&laser, IDC_NET_PWM, "77");
        Press(s, IDC_SHEET_SAVE_CFG, "EDevices\\laser.nst");
    });
    const std::vector<BYTE> saved = ReadAll(Native("EDevices/laser.nst"));
    const tagNETDEVICESETTINGS out = RecordOf<tagNETDEVICESETTINGS>(saved);
    EXPECT_EQ(PwmOf(out.devPara), 77);
    EXPECT_EQ(memcmp(&out.sweepAccPara, &file.sweepAccPara, sizeof file.sweepAccPara), 0);
    EXPECT_EQ(memcmp(&out.speedPara2, &file.speedPara2, sizeof file.speedPara2), 0);
    EXPECT_EQ(memcmp(&out.speedPara, &file.speedPara, sizeof file.speedPara), 0);

    // The station's store reads the file field for field.
    ASSERT_EQ(g_ConfigDeviceSet.Load("laser"), 1);
    tagNETDEVICEPARA device;
    tagNETSPEEDPARA cut, sweep;
    tagNETSWEEPACCPARA table;
    g_ConfigDeviceSet.GetDevicePara(device);
    g_ConfigDeviceSet.GetSpeedPara(cut);
    g_ConfigDeviceSet.GetSpeedPara2(sweep);
    g_ConfigDeviceSet.GetSweepAccPara(table);
    EXPECT_STREQ(device.szMachineName, "Cutter");
    EXPECT_STREQ(device.szManufacturer, "Maker");
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(device.axis[a].nLead, 50000) << a;
        EXPECT_EQ(device.axis[a].wPulses, 3200) << a;
        EXPECT_EQ(device.axis[a].wTravel, 600 + a) << a;
    }
    EXPECT_EQ(device.wRotaryGear, 8000);
    EXPECT_EQ(PwmOf(device), 77);
    EXPECT_EQ(memcmp(&device, &out.devPara, sizeof device), 0);
    EXPECT_EQ(cut.nTopSpeed, 120);
    EXPECT_EQ(cut.nSweepRampLen, 256);
    EXPECT_EQ(sweep.nTopSpeed, 300);
    EXPECT_EQ(memcmp(&table, &file.sweepAccPara, sizeof table), 0);

    // Slotting form: the slot page gets the block's first 24 bytes; speed record 2 and the rest of the
    // block, which no page of this form edits, are written as they were read.
    CPageNetDevBaseAttr base3;
    CPageNetCutSpeedParaSet speed3;
    CPageSlotMoreSet slot;
    CSheetNetDeviceSet slotting("Network");
    slotting.AddPage(&base3);
    slotting.AddPage(&speed3);
    slotting.AddPage(&slot);
    Run<CSheetNetDeviceSet>(slotting, [&](CSheetNetDeviceSet& s) {
        Press(s, IDC_SHEET_LOAD_CFG, "in.nst");
        Press(s, IDC_SHEET_SAVE_CFG, "slot.nst");
    });
    const tagNETDEVICESETTINGS slotOut = RecordOf<tagNETDEVICESETTINGS>(ReadAll(Native("slot.nst")));
    tagNETSLOTPARA want;
    memcpy(&want, &file.slotPara, sizeof want);
    tagNETSLOTPARA expected{};
    slot.SetNetInitData(want);
    slot.GetNetLastData(expected);
    EXPECT_EQ(memcmp(&slotOut.slotPara, &expected, sizeof expected), 0);
    EXPECT_EQ(memcmp(reinterpret_cast<const BYTE*>(&slotOut.sweepAccPara) + 24,
                     reinterpret_cast<const BYTE*>(&file.sweepAccPara) + 24, 36),
              0);
    EXPECT_EQ(memcmp(&slotOut.speedPara2, &file.speedPara2, sizeof file.speedPara2), 0);
    EXPECT_EQ(slotOut.speedPara.nTopSpeed, 120);
}

// ---- Records that survive a save

// Every byte a distinct value (seed + 7 i), so that a byte zeroed or moved by a save shows.
template <typename T> T Pattern(int seed) {
    T record;
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = BYTE(seed + 7 * i);
    return record;
}

// A name with bytes after its terminator, which a save must leave alone too.
template <size_t N> void Name(char (&field)[N], const char* text) {
    memcpy(field, text, strlen(text) + 1);
}

// A speed record that the speed page accepts as it is: three levels in use (flags other than 1), the
// fields the page shows as whole numbers not whole, and the four speed fields all different.
tagSPEEDPARA PatternSpeed(int seed) {
    tagSPEEDPARA s = Pattern<tagSPEEDPARA>(seed);
    Name(s.szName, "Profile");
    const double stops[3] = {20.123456789012345, 55.5, 120.25};
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        s.level[i].nUsed = i < 3 ? 0x0101 * (i + 3) : 0;
        s.level[i].dSpeed = i < 3 ? stops[i] : 0.1 * i;
        s.level[i].dAcc = 100.0 / 3 * (i + 1);
    }
    s.dSpeed = 99.75;
    s.dJumpSpeed = 100.125;
    s.dWorkSpeed = 80.5;
    s.dSpeedCopy = 100.0625;
    s.dLiftSpeed = 12.3456789;
    s.fSlowDownSpeed = 10.75f;
    s.fFinalAcc = 250.5f;
    s.fAccLength = 33.25f;
    s.fCompensation1 = 0.3f;
    s.fCompensation2 = -0.29f;
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        s.nArcRadius[i] = 5 + i;
        s.nArcSpeedTable[i] = 100 + seed + i;
    }
    s.nArcSpeed = (int16_t)s.nArcSpeedTable[SPEED_ACC_LEVELS - 1];
    return s;
}

tagDEVICESETFILE PatternSetFile(bool laser) {
    tagDEVICESETFILE f;
    f.device = Pattern<tagDEVICEPARA>(3);
    Name(f.device.szManufacturer, "Maker");
    Name(f.device.szDeviceName, "Router");
    for (int a = 0; a < 4; ++a) {
        f.device.axis[a].nSteps = 1600 + a;
        f.device.axis[a].dTravel = 5.1 + a / 3.0; // not a float
        f.device.axis[a].fTravelRest = 0.125f * a;
    }
    f.device.nRangeX = 1300;
    f.device.nRangeY = 900;
    f.device.nRangeZ = 80;
    f.device.nOption = DEVICE_THIRD_AXIS_MARKER;
    f.device.nPulseFreqChoice = 3001;
    f.device.nLength1 = 1234; // hundredths that single precision used to lose
    f.device.nLength2 = 30;
    f.speed1 = PatternSpeed(11);
    f.speed2 = laser ? PatternSpeed(13) : f.speed1;
    return f;
}

tagNETDEVICESETTINGS PatternNstFile(bool laser) {
    tagNETDEVICESETTINGS f = Pattern<tagNETDEVICESETTINGS>(5);
    Name(f.devPara.szMachineName, "Cutter");
    Name(f.devPara.szManufacturer, "Maker");
    f.devPara.szMachineName[15] = 0; // the page cuts names to 15 characters
    f.devPara.szManufacturer[15] = 0;
    f.devPara.axis[0].nLead = 25001; // 2.50006 mm: more decimals than the length edit shows
    f.devPara.axis[1].nLead = 12346;
    f.devPara.axis[2].nLead = 2147483000;
    f.speedPara.nRampShare = 30; // the page clamps the load factor to 0 to 100
    f.speedPara2.nRampShare = 100;
    if (laser) {
        // Entries with a scan speed are kept; the others are cleared whenever the table is handed on.
        for (int i = 0; i < 5; ++i)
            f.sweepAccPara.nSpeed[i] = int16_t(50 * (i + 1));
    }
    return f;
}

// Makes the pages' windows, as a user leafing through the sheet does, and comes back to the first.
void VisitAll(CPropertySheet& sheet) {
    for (int i = sheet.GetPageCount() - 1; i >= 0; --i)
        sheet.SetActivePage(i);
}

TEST_F(DeviceSheets, FilesLoadedAndSavedUnchangedComeBackByteForByte) {
    struct Case {
        const char* name;
        bool network, laser;
        bool emptySecondProfile = false; // speed record 2 all zero: its page does not take it
    } const cases[] = {{"laser.set", false, true},
                       {"slot.set", false, false},
                       {"unused.set", false, true, true},
                       {"laser.nst", true, true},
                       {"slot.nst", true, false}};
    for (const Case& c : cases) {
        winport::user::ClearMessageBoxes();
        const std::string saved = std::string("saved-") + c.name;
        if (c.network) {
            WriteRecord(Native(c.name), PatternNstFile(c.laser));
        } else {
            tagDEVICESETFILE file = PatternSetFile(c.laser);
            if (c.emptySecondProfile)
                file.speed2 = tagSPEEDPARA{};
            WriteRecord(Native(c.name), file);
        }
        RunFullSheet(c.network, c.laser, [&](CPropertySheet& s) {
            Press(s, IDC_SHEET_LOAD_CFG, c.name);
            VisitAll(s);
            Press(s, IDC_SHEET_SAVE_CFG, saved);
        });
        EXPECT_TRUE(winport::user::MessageBoxes().empty()) << c.name;
        const std::vector<BYTE> in = ReadAll(Native(c.name)), out = ReadAll(Native(saved));
        ASSERT_EQ(out.size(), in.size()) << c.name;
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_EQ(out[i], in[i]) << c.name << " byte " << i;
    }
}

// A real field of a device file damaged on disk (NaN, an infinity, a value past every page's range, -0) and
// left untouched on the sheet is saved with its own bytes, and no other field changes: the speed page's
// good up, down and copy speeds were once rebuilt from a NaN up speed, which == takes for a change. Every
// real field of the USB file, in the laser form (two speed records) and in the slotting form (speed record 2
// a copy of record 1, damaged alike); a network settings file holds whole numbers only. A value the speed
// page's rules refuse is told and nothing is written.
TEST_F(DeviceSheets, DamagedRealFieldsLoadedAndSavedUnchangedKeepTheirBytes) {
    struct Field {
        const char* name;
        size_t offset;
        bool isDouble;
    };
    std::vector<Field> device, speed;
    for (int a = 0; a < 4; ++a) {
        const size_t axis = offsetof(tagDEVICEPARA, axis) + a * sizeof(tagDEVICEAXISPARA);
        device.push_back({"fTravelRest", axis + offsetof(tagDEVICEAXISPARA, fTravelRest), false});
        device.push_back({"dTravel", axis + offsetof(tagDEVICEAXISPARA, dTravel), true});
    }
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        const size_t level = offsetof(tagSPEEDPARA, level) + i * sizeof(tagSPEEDACCLEVEL);
        speed.push_back({"level.dSpeed", level + offsetof(tagSPEEDACCLEVEL, dSpeed), true});
        speed.push_back({"level.dAcc", level + offsetof(tagSPEEDACCLEVEL, dAcc), true});
    }
    speed.insert(speed.end(), {{"dSpeed", offsetof(tagSPEEDPARA, dSpeed), true},
                               {"dJumpSpeed", offsetof(tagSPEEDPARA, dJumpSpeed), true},
                               {"dWorkSpeed", offsetof(tagSPEEDPARA, dWorkSpeed), true},
                               {"fSlowDownSpeed", offsetof(tagSPEEDPARA, fSlowDownSpeed), false},
                               {"dLiftSpeed", offsetof(tagSPEEDPARA, dLiftSpeed), true},
                               {"dSpeedCopy", offsetof(tagSPEEDPARA, dSpeedCopy), true},
                               {"fCompensation1", offsetof(tagSPEEDPARA, fCompensation1), false},
                               {"fCompensation2", offsetof(tagSPEEDPARA, fCompensation2), false},
                               {"fFinalAcc", offsetof(tagSPEEDPARA, fFinalAcc), false},
                               {"fAccLength", offsetof(tagSPEEDPARA, fAccLength), false}});
    const double damages[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e30, -0.0};
    struct Place {
        const Field* field;
        size_t record; // where the field's record starts in the file; 0 for the device record
        bool mirrored; // the slotting form's copy of speed record 1 is damaged alike
    };
    int runs = 0, refused = 0;
    for (const bool laser : {true, false}) {
        std::vector<Place> places;
        for (const Field& f : device)
            places.push_back({&f, 0, false});
        for (const Field& f : speed) {
            places.push_back({&f, offsetof(tagDEVICESETFILE, speed1), !laser});
            if (laser)
                places.push_back({&f, offsetof(tagDEVICESETFILE, speed2), false});
        }
        for (const Place& p : places)
            for (const double damage : damages) {
                tagDEVICESETFILE file = PatternSetFile(laser);
                BYTE* bytes = reinterpret_cast<BYTE*>(&file);
                const float single = (float)damage; // 1e30 and the others are held by a float too
                for (const size_t record :
                     {p.record, p.mirrored ? offsetof(tagDEVICESETFILE, speed2) : p.record})
                    if (p.field->isDouble)
                        memcpy(bytes + record + p.field->offset, &damage, sizeof damage);
                    else
                        memcpy(bytes + record + p.field->offset, &single, sizeof single);
                WriteRecord(Native("damaged.set"), file);
                winport::user::ClearMessageBoxes();
                RunFullSheet(false, laser, [&](CPropertySheet& s) {
                    Press(s, IDC_SHEET_LOAD_CFG, "damaged.set");
                    VisitAll(s);
                    Press(s, IDC_SHEET_SAVE_CFG, "saved.set");
                });
                ++runs;
                const std::string what = std::string(laser ? "laser " : "slotting ") + "record at " +
                                         std::to_string(p.record) + " " + p.field->name + " " +
                                         std::to_string(damage);
                // The speed page's rules (levels ascending, accelerations above 0, the last level at least
                // the up speed) refuse an infinite, huge or -0 value there, with their message, and write
                // nothing. A NaN, and every other field, is written back.
                const std::string field = p.field->name;
                const bool ruled = !std::isnan(damage) && (field == "level.dSpeed" || field == "level.dAcc" ||
                                                           field == "dJumpSpeed");
                const auto boxes = winport::user::MessageBoxes();
                const bool saved = ReadAll(Native("saved.set")).size() != 0;
                if (!boxes.empty() || !saved) {
                    ++refused;
                    EXPECT_TRUE(ruled && !saved && boxes.size() == 1) << what << ": refused";
                    continue;
                }
                const std::vector<BYTE> in = ReadAll(Native("damaged.set")),
                                        out = ReadAll(Native("saved.set"));
                ASSERT_EQ(out.size(), in.size()) << what;
                for (size_t i = 0; i < in.size(); ++i)
                    if (out[i] != in[i]) {
                        ADD_FAILURE()
                            << what << ": byte " << i << " is " << int(out[i]) << ", was " << int(in[i]);
                        break;
                    }
                remove(Native("saved.set").c_str());
            }
    }
    EXPECT_EQ(runs, ((8 + 20 * 2) + (8 + 20)) * 5);
    EXPECT_LT(refused, runs / 4);
}

// The network settings file holds whole numbers only; the base page shows its leads, gear, rotary value and
// travels as reals. Each at the ends of its word, loaded and saved untouched, keeps its bytes.
TEST_F(DeviceSheets, NetworkWordsShownAsRealsAtTheirEndsKeepTheirBytes) {
    struct Case {
        const char* what;
        size_t offset, width;
        int64_t value;
    } const cases[] = {
        {"X lead", offsetof(tagNETDEVICEPARA, axis) + offsetof(tagNETAXISPARA, nLead), 4, INT32_MAX},
        {"Y lead", offsetof(tagNETDEVICEPARA, axis) + 8 + offsetof(tagNETAXISPARA, nLead), 4, 1},
        {"Z lead", offsetof(tagNETDEVICEPARA, axis) + 16 + offsetof(tagNETAXISPARA, nLead), 4, 2147483001},
        {"rotary value", offsetof(tagNETDEVICEPARA, nRotaryValue), 4, INT32_MAX},
        {"rotary value", offsetof(tagNETDEVICEPARA, nRotaryValue), 4, 1},
        {"gear", offsetof(tagNETDEVICEPARA, wRotaryGear), 2, 65535},
        {"gear", offsetof(tagNETDEVICEPARA, wRotaryGear), 2, 1},
        {"X travel", offsetof(tagNETDEVICEPARA, axis) + offsetof(tagNETAXISPARA, wTravel), 2, 65535},
        {"Y travel", offsetof(tagNETDEVICEPARA, axis) + 8 + offsetof(tagNETAXISPARA, wTravel), 2, 1},
    };
    for (const Case& c : cases) {
        tagNETDEVICESETTINGS file = PatternNstFile(true);
        memcpy(reinterpret_cast<BYTE*>(&file) + c.offset, &c.value, c.width); // little-endian
        WriteRecord(Native("ends.nst"), file);
        winport::user::ClearMessageBoxes();
        RunFullSheet(true, true, [&](CPropertySheet& s) {
            Press(s, IDC_SHEET_LOAD_CFG, "ends.nst");
            VisitAll(s);
            Press(s, IDC_SHEET_SAVE_CFG, "ends-saved.nst");
        });
        EXPECT_TRUE(winport::user::MessageBoxes().empty()) << c.what << " " << c.value;
        EXPECT_EQ(ReadAll(Native("ends-saved.nst")), ReadAll(Native("ends.nst"))) << c.what << " " << c.value;
        remove(Native("ends-saved.nst").c_str());
    }
}

// A save over a file the user has, on a disk that takes only part of the record: the message names the
// file and the cause, and the file stays byte for byte; both sheets, both kinds.
TEST_F(DeviceSheets, ASaveThatFailsPartWayLeavesTheFileThatWasThere) {
    const struct {
        const char* name;
        bool network, laser;
    } cases[] = {{"laser.set", false, true}, {"slot.set", false, false}, {"laser.nst", true, true}};
    for (const auto& c : cases) {
        const std::string theirs = std::string("theirs-") + c.name;
        if (c.network)
            WriteRecord(Native(c.name), PatternNstFile(c.laser));
        else
            WriteRecord(Native(c.name), PatternSetFile(c.laser));
        const std::vector<BYTE> loaded = ReadAll(Native(c.name));
        for (const rlim_t disk : {rlim_t(0), rlim_t(loaded.size() / 2), rlim_t(loaded.size() - 1)}) {
            const std::vector<BYTE> old(loaded.size() / 3, 0x3C);
            std::ofstream(Native(theirs), std::ios::binary)
                .write(reinterpret_cast<const char*>(old.data()), (std::streamsize)old.size());
            winport::user::ClearMessageBoxes();
            RunFullSheet(c.network, c.laser, [&](CPropertySheet& s) {
                Press(s, IDC_SHEET_LOAD_CFG, c.name);
                FileSizeLimit limit(disk);
                Press(s, IDC_SHEET_SAVE_CFG, theirs);
            });
            EXPECT_EQ(ReadAll(Native(theirs)), old) << c.name << " " << disk;
            EXPECT_EQ(qdtest::SaveCopiesBeside(Native(theirs)), 0) << c.name << " " << disk;
            const auto boxes = winport::user::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << c.name << " " << disk;
            EXPECT_NE(boxes[0].text.find(theirs + ": the disk is full."), std::string::npos) << boxes[0].text;
        }
    }
}

// A sheet opened on records the pages were given, without a file, saves those records as given.
TEST_F(DeviceSheets, SaveWithoutLoadKeepsTheRecordsThePagesWereGiven) {
    tagDEVICESETFILE file = PatternSetFile(true);
    const tagDEVICESETFILE given = file;
    CPageUSBDevAttr attr;
    CPageUSBDevSpeedPara speed1, speed2;
    CPageUSBDevMoreSet more;
    attr.SetInitData(file.device);
    speed1.SetInitData(file.device, file.speed1);
    speed2.SetInitData(file.device, file.speed2);
    more.SetInitData(file.device);
    CSheetDeviceSet sheet("Device");
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&attr, &speed1, &speed2, &more})
        sheet.AddPage(page);
    Run<CSheetDeviceSet>(sheet, [&](CSheetDeviceSet& s) {
        VisitAll(s);
        Press(s, IDC_SHEET_SAVE_CFG, "given.set");
    });
    const std::vector<BYTE> out = ReadAll(Native("given.set"));
    ASSERT_EQ(out.size(), sizeof given);
    EXPECT_EQ(memcmp(out.data(), &given, sizeof given), 0);
}

// Values typed beyond what their field holds are refused with the range message; no file is written.
// Values at the ends of the range are stored as typed.
TEST_F(DeviceSheets, TypedValuesBeyondTheirFieldAreRefused) {
    WriteRecord(Native("in.set"), PatternSetFile(true));
    WriteRecord(Native("in.nst"), PatternNstFile(true));
    struct Case {
        bool network;
        int page, control;
        const char* text;
        size_t offset, width; // where an accepted value is stored; width 0: the value is refused
        int64_t stored;
        bool slotting = false; // the three-page form, the slotting page third
    } const cases[] = {
        // Network sheet: device record at 0, speed record 1 at 148.
        {true, 0, 1091, "70000", 0, 0, 0}, // X pulses, uint16
        {true, 0, 1091, "-1", 0, 0, 0},
        {true, 0, 1091, "65535", 36, 2, 65535},
        {true, 0, 1095, "-5", 0, 0, 0},     // Y travel, uint16 mm
        {true, 0, 1096, "300000", 0, 0, 0}, // Z lead, int32 of 0.0001 mm
        {true, 0, 1096, "2.50006", 48, 4, 25001},
        {true, 0, 1100, "700", 0, 0, 0}, // gear, uint16 of 0.01
        {true, 0, 1100, "655.35", 62, 2, 65535},
        {true, 1, 1079, "40000", 0, 0, 0}, // maximum speed, int16 mm/s
        {true, 1, 1079, "32767", 148, 2, 32767},
        {true, 3, IDC_NET_PWM, "40000", 0, 0, 0},
        // USB sheet: device record at 0, speed record 1 at 304.
        {false, 3, 1343, "150", 0, 0, 0}, // pulse width, 1 to 100
        {false, 3, 1343, "0", 0, 0, 0},
        {false, 3, 1343, "100", 136, 4, 100},
        {false, 3, 1345, "-5", 0, 0, 0},  // machine delay, 0 or more
        {false, 3, 1369, "0", 0, 0, 0},   // base count, 1 or more
        {false, 3, 1365, "400", 0, 0, 0}, // first length, int16 of 0.01 mm
        {false, 3, 1365, "0.29", 144, 2, 29},
        {false, 3, 1365, "-327.68", 144, 2, -32768},
        {false, 1, 1015, "0", 0, 0, 0},       // work speed, 1 or more
        {false, 1, 1013, "40000", 0, 0, 0},   // start frequency, int16
        {false, 0, 1002, "70000", 0, 0, 0},   // X steps, one controller word
        {false, 0, 1001, "700", 0, 0, 0},     // X travel, hundredths in one word
        {false, 0, 1001, "5.125", 216, 8, 0}, // a double: compared below
        // Slotting page: 16-bit words, hundredths in a word of the USB record and 32 bits in the network one.
        {false, 2, 1394, "700", 0, 0, 0, true},
        {false, 2, 1394, "655.35", 144, 2, 65535, true},
        {true, 2, 1397, "70000", 0, 0, 0, true},
        {true, 2, 1394, "700", 224, 4, 70000, true},
    };
    for (const Case& c : cases) {
        winport::user::ClearMessageBoxes();
        const std::string label =
            std::string(c.network ? "nst " : "set ") + std::to_string(c.control) + " " + c.text;
        const std::string outName = c.network ? "out.nst" : "out.set";
        std::filesystem::remove(Native(outName));
        auto drive = [&](CPropertySheet& s) {
            Press(s, IDC_SHEET_LOAD_CFG, c.network ? "in.nst" : "in.set");
            s.SetActivePage(c.page);
            winport::user::Type(s.GetPage(c.page), c.control, c.text);
            Press(s, IDC_SHEET_SAVE_CFG, outName);
        };
        CPageSlotMoreSet slot;
        if (c.network) {
            CPageNetDevBaseAttr base;
            CPageNetCutSpeedParaSet speed1, speed2;
            CPageNetLaserMore laserPage;
            CSheetNetDeviceSet sheet("Network");
            const std::vector<CPropertyPage*> pages =
                c.slotting ? std::vector<CPropertyPage*>{&base, &speed1, &slot}
                           : std::vector<CPropertyPage*>{&base, &speed1, &speed2, &laserPage};
            for (CPropertyPage* page : pages)
                sheet.AddPage(page);
            Run<CSheetNetDeviceSet>(sheet, [&](CSheetNetDeviceSet& s) { drive(s); });
        } else {
            CPageUSBDevAttr attr;
            CPageUSBDevSpeedPara speed1, speed2;
            CPageUSBDevMoreSet more;
            CSheetDeviceSet sheet("Device");
            const std::vector<CPropertyPage*> pages =
                c.slotting ? std::vector<CPropertyPage*>{&attr, &speed1, &slot}
                           : std::vector<CPropertyPage*>{&attr, &speed1, &speed2, &more};
            for (CPropertyPage* page : pages)
                sheet.AddPage(page);
            Run<CSheetDeviceSet>(sheet, [&](CSheetDeviceSet& s) { drive(s); });
        }
        const auto boxes = winport::user::MessageBoxes();
        if (c.width == 0) {
            EXPECT_FALSE(std::filesystem::exists(Native(outName))) << label;
            ASSERT_GE(boxes.size(), 1u) << label;
            EXPECT_NE(boxes[0].text.find("between"), std::string::npos) << label << ": " << boxes[0].text;
            continue;
        }
        EXPECT_TRUE(boxes.empty()) << label;
        const std::vector<BYTE> out = ReadAll(Native(outName));
        ASSERT_GE(out.size(), c.offset + c.width) << label;
        if (c.width == 8) {
            double travel = 0;
            memcpy(&travel, out.data() + c.offset, sizeof travel);
            EXPECT_EQ(travel, 5.125) << label;
            continue;
        }
        int64_t value = 0;
        if (c.width == 2) {
            int16_t v;
            memcpy(&v, out.data() + c.offset, 2);
            value = c.stored > INT16_MAX ? (int64_t)(uint16_t)v : (int64_t)v;
        } else {
            int32_t v;
            memcpy(&v, out.data() + c.offset, 4);
            value = v;
        }
        EXPECT_EQ(value, c.stored) << label;
    }
}

// The user's units changed in the options while a sheet stays open: its texts are read in the unit they
// were shown in. A file saved without a change comes back byte for byte, a value typed is stored as typed
// in the unit it was typed in, and a page shown again (made active once more) shows the new unit.
TEST_F(DeviceSheets, AChangeOfUnitsWhileTheSheetIsOpenChangesNothingStored) {
    CString sysFile;
    GetSystemParaFileName(sysFile);
    auto unit = [](double factor, int decimals, const char* label) {
        tagLENGTHUNIT u = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        u.dFactor = factor;
        u.nDecimals = decimals;
        memset(u.szLabel, 0, sizeof u.szLabel);
        strcpy(u.szLabel, label);
        return u;
    };
    const tagLENGTHUNIT mm = unit(1, 2, "mm"), inch = unit(25.4, 3, "in"), cm = unit(10, 1, "cm");
    const tagLENGTHUNIT mms = unit(1, 1, "mm/s"), ins = unit(25.4, 2, "in/s");
    auto setUnits = [&](const tagLENGTHUNIT& length, const tagLENGTHUNIT& speed) {
        ASSERT_TRUE(WriteSystemPara(sysFile, SYSPARA_LENGTH_UNIT_BLOCK, &length));
        ASSERT_TRUE(WriteSystemPara(sysFile, SYSPARA_SPEED_UNIT_BLOCK, &speed));
    };
    tagNETDEVICESETTINGS nst = PatternNstFile(true);
    nst.devPara.axis[0].nLead = 51234;
    nst.devPara.axis[0].wTravel = 610;
    nst.speedPara.nTopSpeed = 110;
    WriteRecord(Native("in.nst"), nst);
    WriteRecord(Native("slot-in.nst"), PatternNstFile(false));
    WriteRecord(Native("in.set"), PatternSetFile(true));
    WriteRecord(Native("slot-in.set"), PatternSetFile(false));

    struct Typed {
        int page, control;
        const char* text;
        size_t offset, width; // where it is stored
        int64_t stored;
    };
    struct Case {
        const char* file;
        bool network, laser;
        std::vector<tagLENGTHUNIT> later; // length units stored while the sheet is open (speeds in in/s)
        bool leaf;                        // the user leafs through the pages between the changes
        std::vector<Typed> typed;         // typed before the changes, while the pages show mm
        std::vector<Typed> typedAfter;    // typed after the changes
    } const cases[] = {
        {"in.nst", true, true, {inch}, false, {}, {}},
        {"in.nst", true, true, {inch, cm}, true, {}, {}},
        {"in.nst", true, true, {inch, mm}, false, {}, {}},
        {"slot-in.nst", true, false, {inch}, true, {}, {}},
        {"in.set", false, true, {inch}, false, {}, {}},
        {"in.set", false, true, {cm, inch}, true, {}, {}},
        {"slot-in.set", false, false, {inch}, true, {}, {}},
        // X travel typed as 450 while the page showed mm; the page was then left and shown again in inches.
        {"in.nst", true, true, {inch}, false, {{0, 1092, "450", 38, 2, 450}, {1, 1079, "120", 148, 2, 120}}, {}},
        {"in.nst", true, true, {inch}, true, {{0, 1092, "450", 38, 2, 450}}, {{0, 1090, "0.2", 32, 4, 50800}}},
        {"in.nst", true, true, {inch, cm}, true, {}, {{0, 1092, "45", 38, 2, 450}, {1, 1079, "4", 148, 2, 102}}},
        {"in.set", false, true, {inch}, false, {{3, 1365, "4.5", 144, 2, 450}}, {}},
        {"in.set", false, true, {inch}, true, {}, {{3, 1365, "0.5", 144, 2, 1270}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " changes " + std::to_string(c.later.size()) + (c.leaf ? " leafed" : "") +
                     " typed " + std::to_string(c.typed.size() + c.typedAfter.size()));
        winport::user::ClearMessageBoxes();
        setUnits(mm, mms);
        const std::string saved = std::string("saved-") + c.file;
        std::filesystem::remove(Native(saved));
        auto drive = [&](CPropertySheet& s) {
            Press(s, IDC_SHEET_LOAD_CFG, c.file);
            VisitAll(s);
            auto type = [&](const Typed& t) {
                s.SetActivePage(t.page);
                winport::user::Type(s.GetPage(t.page), t.control, t.text);
            };
            for (const Typed& t : c.typed)
                type(t);
            for (const tagLENGTHUNIT& u : c.later) {
                setUnits(u, ins);
                if (c.leaf)
                    VisitAll(s);
            }
            if (c.network) {
                // The X travel's label names the unit its text shows: the new one once the page was shown again.
                CString label;
                static_cast<CPageNetDevBaseAttr*>(s.GetPage(0))->m_edit[4].m_label.GetWindowText(label);
                EXPECT_EQ(label, c.leaf ? c.later.back().szLabel : "mm");
            }
            for (const Typed& t : c.typedAfter)
                type(t);
            Press(s, IDC_SHEET_SAVE_CFG, saved);
        };
        RunFullSheet(c.network, c.laser, drive);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        std::vector<BYTE> expected = ReadAll(Native(c.file));
        const std::vector<BYTE> out = ReadAll(Native(saved));
        ASSERT_EQ(out.size(), expected.size());
        std::vector<Typed> all = c.typed;
        all.insert(all.end(), c.typedAfter.begin(), c.typedAfter.end());
        for (const Typed& t : all) {
            if (t.width == 2) {
                const uint16_t v = (uint16_t)t.stored;
                memcpy(expected.data() + t.offset, &v, 2);
            } else {
                const int32_t v = (int32_t)t.stored;
                memcpy(expected.data() + t.offset, &v, 4);
            }
        }
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], expected[i]) << "byte " << i;
    }
}

} // namespace
