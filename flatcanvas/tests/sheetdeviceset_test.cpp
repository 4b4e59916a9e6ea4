// The device setting sheets: their Load and Save buttons and the .set and .nst files in both page forms,
// and a .nst file read back by the station's settings store.
#include "config/configdeviceset.h"
#include "filebytes.h"
#include "flatcanvastestdir.h"
#include "machinepages.h"
#include "netconfigpages.h"
#include "sheetdeviceset.h"
#include "usbconfigpages.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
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

} // namespace
