// The machine pages: orientation codes, compensation signs, the port page's type rules, the serial lists,
// command words within their fields, the wizard buttons, and the slotting page's two forms.
#include "machinepages.h"
#include "dialogtestdir.h"

#include <cstring>

namespace {

// Drives the machine pages both as plain objects and inside a modal sheet. The plain checks load a
// record into a page, look at the page's members and write the record back, often over a patterned
// buffer so that stray writes show. The sheet checks register a handler with OnNextModal and then
// call DoModal; the handler clicks, reads controls and closes the sheet. RunSheet packs that
// sequence and ends with Cancel, so a driver that needs control values back in the page calls
// UpdateData itself.
class MachinePages : public DialogFolderTest {
protected:
    // Runs the pages in a machine sheet: driver, then the sheet ends with the given button.
    static void RunSheet(CSheetCfgMachine& sheet, std::function<void(CSheetCfgMachine&)> driver) {
        // The handler has to be registered before DoModal, which does not return until the sheet
        // closes. Capturing by reference works because DoModal begins and ends within this call.
        winport::user::OnNextModal<CSheetCfgMachine>([&](CSheetCfgMachine& s) {
            driver(s);
            winport::user::Click(&s, IDCANCEL);
        });
        sheet.DoModal();
    }
};

// Each radio stands for a pair of codes and the check picks one of the two: radio 2 is code 5 with
// the check and 7 without. The two codes are 2 apart for the first four radios but 1 apart for the
// last (9 and 10), so one formula does not fit them all.
TEST_F(MachinePages, OrientationCodesBothWays) {
    // code, radio, check
    const int table[][3] = {{1, 0, 1}, {3, 0, 0}, {2, 1, 1}, {4, 1, 0}, {5, 2, 1},
                            {7, 2, 0}, {6, 3, 1}, {8, 3, 0}, {9, 4, 1}, {10, 4, 0}};
    for (const auto& row : table) {
        tagMACHINE2DPARA machine{};
        machine.nOrientation = row[0];
        CPageSet2DCor page;
        page.SetInitData(machine);
        EXPECT_EQ(page.m_nRadio, row[1]) << row[0];
        EXPECT_EQ(page.m_nCheck, row[2]) << row[0];
        machine.nOrientation = 0;
        page.GetLastData(machine);
        EXPECT_EQ(machine.nOrientation, row[0]);
    }
    // An unknown code leaves the radio; no radio keeps the record's code.
    tagMACHINE2DPARA machine{};
    machine.nOrientation = 11;
    CPageSet2DCor page;
    page.SetInitData(machine);
    EXPECT_EQ(page.m_nRadio, -1);
    page.GetLastData(machine);
    EXPECT_EQ(machine.nOrientation, 11);

    // Through the controls: code 7 shows radio 2 with the check clear and comes back as 7.
    CSheetCfgMachine sheet("Machine");
    sheet.m_machine.nOrientation = 7;
    CPageSet2DCor shown;
    sheet.AddPage(&shown);
    RunSheet(sheet, [&](CPropertySheet&) {
        EXPECT_TRUE(shown.IsDlgButtonChecked(1258));
        EXPECT_FALSE(shown.IsDlgButtonChecked(1264));
        // RunSheet cancels the sheet, so the control states are pulled into the members here;
        // GetLastData below runs after the window is gone.
        shown.UpdateData(TRUE);
    });
    tagMACHINE2DPARA out{};
    shown.GetLastData(out);
    EXPECT_EQ(out.nOrientation, 7);
}

TEST_F(MachinePages, CompensationSignIsTheCheck) {
    tagMACHINE2DPARA machine{};
    machine.fCompensation1 = -0.5f;
    machine.fCompensation2 = 0.25f;
    CPageSetCompensive page;
    page.SetInitData(machine);
    EXPECT_FLOAT_EQ(page.m_fComp1, 0.5f);
    EXPECT_FALSE(page.m_bCheck1);
    EXPECT_FLOAT_EQ(page.m_fComp2, 0.25f);
    EXPECT_TRUE(page.m_bCheck2);
    tagMACHINE2DPARA out;
    std::memset(&out, 0x5A, sizeof out);
    page.GetLastData(out);
    EXPECT_FLOAT_EQ(out.fCompensation1, -0.5f);
    EXPECT_FLOAT_EQ(out.fCompensation2, 0.25f);
    EXPECT_EQ(out.nOrientation, 0x5A5A5A5A); // only the two values written

    // The USB form: 0.00001 is not above the threshold; the third value takes part.
    tagSPEEDPARA speed{};
    // Half of the threshold, so the check stays clear although the stored number is positive.
    // Writing back applies the clear check, and the value returns as -0.000005.
    speed.fCompensation2 = 0.000005f; // control 1267
    speed.fCompensation1 = 0.00002f;  // control 1268
    speed.nCompensation3 = 3;         // control 1269
    CPageUSBSetCompensive usb;
    usb.SetInitData(speed);
    EXPECT_FALSE(usb.m_bCheck1);
    EXPECT_TRUE(usb.m_bCheck2);
    EXPECT_TRUE(usb.m_bCheck3);
    EXPECT_FLOAT_EQ(usb.m_fComp3, 3);
    usb.m_bCheck3 = FALSE;
    // The third value is a whole number in the record. With the check clear, 2.7 is cut towards
    // zero and stored as -2; rounding would give -3.
    usb.m_fComp3 = 2.7f;
    usb.GetLastData(speed);
    EXPECT_FLOAT_EQ(speed.fCompensation2, -0.000005f);
    EXPECT_FLOAT_EQ(speed.fCompensation1, 0.00002f);
    EXPECT_EQ(speed.nCompensation3, -2);

    // The page in the sheet exchanges with the sheet's speed record on OK.
    CSheetCfgMachine sheet("Speed");
    sheet.m_speed.fCompensation2 = -1.5f;
    CPageUSBSetCompensive shown;
    sheet.AddPage(&shown);
    // RunSheet does not fit here because the values have to be accepted with OK. The record starts
    // at -1.5, so field 1267 is disabled until the click on 1270 sets the check.
    winport::user::OnNextModal<CSheetCfgMachine>([&](CSheetCfgMachine& s) {
        EXPECT_FALSE(shown.GetDlgItem(1267)->IsWindowEnabled());
        winport::user::Click(&shown, 1270);
        EXPECT_TRUE(shown.GetDlgItem(1267)->IsWindowEnabled());
        winport::user::Click(&s, IDOK);
    });
    sheet.DoModal();
    EXPECT_FLOAT_EQ(sheet.m_speed.fCompensation2, 1.5f);
}

// The type decides which port boxes can be used. Flags for boxes that the type rules out are
// dropped once the page is shown, so the flags read back can be fewer than those loaded.
TEST_F(MachinePages, PortPageFollowsTheMachineType) {
    CSheetCfgMachine sheet("Machine");
    sheet.m_nTypeValue = 4;
    CPageSlctPort page;
    page.SetInitData(0x0F);
    sheet.AddPage(&page);
    RunSheet(sheet, [&](CPropertySheet&) {
        for (int id = 1257; id <= 1259; ++id) {
            EXPECT_FALSE(page.IsDlgButtonChecked(id)) << id;
            EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
        }
        EXPECT_TRUE(page.IsDlgButtonChecked(1260));
        EXPECT_TRUE(page.GetDlgItem(1260)->IsWindowEnabled());
    });
    EXPECT_EQ(page.GetLastData(), 0x08);

    CSheetCfgMachine serial("Machine");
    serial.m_nTypeValue = 2;
    CPageSlctPort page2;
    // 0x09 is 0x01 for 1257 plus 0x08 for 1260. Type 2 disables 1260, which leaves 0x01.
    page2.SetInitData(0x09);
    serial.AddPage(&page2);
    RunSheet(serial, [&](CPropertySheet&) {
        EXPECT_TRUE(page2.IsDlgButtonChecked(1257));
        EXPECT_FALSE(page2.IsDlgButtonChecked(1260));
        EXPECT_FALSE(page2.GetDlgItem(1260)->IsWindowEnabled());
    });
    EXPECT_EQ(page2.GetLastData(), 0x01);
}

TEST_F(MachinePages, SerialListsBothWays) {
    struct Case {
        uint16_t baud;
        uint8_t parity;
        // The parity list does not follow the stored values: 1 sits at index 2 and 2 at index 1,
        // while 0, 3 and 4 sit at their own number. An index of -1 means that the stored value has
        // no list entry.
        int baudIndex, parityIndex;
    } cases[] = {{110, 0, 0, 0},   {9600, 1, 6, 2},   {56000, 2, 10, 1}, {4800, 3, 5, 3},
                 {19200, 4, 8, 4}, {57600, 9, -1, -1}}; // outside the lists: indices left as they were
    for (const Case& c : cases) {
        tagCOMMPARA comm{};
        comm.wBaud = c.baud;
        comm.bParity = c.parity;
        comm.bDataBits = 7;
        comm.bOptions = COMM_OPTION_2;
        comm.bStopBits = 2;
        CPageComSet page;
        EXPECT_EQ(page.SetLastData(comm), 1);
        EXPECT_EQ(page.m_nBaud, c.baudIndex) << c.baud;
        EXPECT_EQ(page.m_nParity, c.parityIndex) << (int)c.parity;
        EXPECT_EQ(page.m_nDataBits, 2);
        EXPECT_TRUE(page.m_bCheck1264);
        EXPECT_FALSE(page.m_bCheck1260);
        // The target starts as a copy, so an index of -1 has to leave the unlisted 57600 baud and
        // parity 9 in place. Bytes 0 and 12 get values of their own to show that GetLastData does
        // not write them.
        tagCOMMPARA out = comm;
        out.bytes[0] = 0x77;
        out.bytes[12] = 0x66;
        EXPECT_EQ(page.GetLastData(out), 1);
        EXPECT_EQ(out.wBaud, c.baud);
        EXPECT_EQ(out.bParity, c.parity);
        EXPECT_EQ(out.bOptions, COMM_OPTION_2);
        EXPECT_EQ(out.bytes[0], 0x77);
        EXPECT_EQ(out.bytes[12], 0x66);
    }
    // A chosen list entry stores its listed value.
    CSheetCfgMachine sheet("Machine");
    CPageComSet page;
    tagCOMMPARA comm{};
    page.SetLastData(comm);
    sheet.AddPage(&page);
    RunSheet(sheet, [&](CPropertySheet&) {
        winport::user::Select(&page, 1258, 9);
        winport::user::Select(&page, 1261, 1);
        page.UpdateData(TRUE);
    });
    page.GetLastData(comm);
    EXPECT_EQ(comm.wBaud, 38400);
    EXPECT_EQ(comm.bParity, 2);
}

TEST_F(MachinePages, CommandWordsStayWithinTheirFields) {
    tagMACHINE2DPARA machine;
    std::memset(&machine, 0x5A, sizeof machine);
    std::memcpy(machine.szWord1, "PU\r", 4);
    CPageSet2DCommand page;
    page.SetInitData(machine);
    EXPECT_EQ(page.m_strWord[6], "PU\\r");
    // Field 1273 ends at the record's end; a full field without a zero is read to its end only.
    EXPECT_EQ(page.m_strWord[5].GetLength(), MACHINE2D_LASTWORD_LEN);

    // 52 letters, more than the fields checked below can take. The cut leaves room for the
    // terminator: szWord1 keeps 5 letters, szWord5 keeps 4 and szText 25.
    for (CString& w : page.m_strWord)
        w = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    page.m_strWord[0] = "\\1B\\0D"; // two escapes, two bytes
    tagMACHINE2DPARA out;
    std::memset(&out, 0x5A, sizeof out);
    page.GetLastData(out);
    EXPECT_STREQ(out.szWord4, "\x1B\r");
    EXPECT_EQ(std::string(out.szWord1), "ABCDE");
    EXPECT_EQ(std::string(out.szWord5), "ABCD");
    EXPECT_EQ(std::string(out.szText), std::string("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(std::string(out.szWord8).size(), (size_t)MACHINE2D_LASTWORD_LEN - 1);
    // The neighbours still hold the fill pattern. 0x5A5A5A5A is an ordinary float, so comparing it
    // with the equally filled record works, which it would not with a pattern that is a NaN.
    EXPECT_EQ(out.nOrientation, 0x5A5A5A5A);
    EXPECT_EQ(out.fCompensation1, machine.fCompensation1);
}

TEST_F(MachinePages, WizardPostsItsButtonsAndTakesTheValues) {
    CSheetCfgMachine sheet("Machine");
    sheet.m_machine.nSize1 = 1200;
    sheet.m_machine.nCount1 = 3;
    sheet.m_nTypeMask = 0x06;
    CPageSlctType type;
    type.SetInitData(0x06, 0x04);
    CPageSlctPort port;
    port.SetInitData(0x01);
    CPageComSet comm;
    CPageSet2DSize size;
    CPageSet2DCommand command;
    sheet.AddPage(&type);
    sheet.AddPage(&port);
    sheet.AddPage(&size);
    sheet.AddPage(&command);
    // The serial page is handed over separately instead of being added. The sheet brings it in
    // after the port page when the serial port is chosen.
    sheet.m_pExtraPage = &comm;
    sheet.SetWizardMode();
    winport::user::OnNextModal<CSheetCfgMachine>([&](CSheetCfgMachine& s) {
        // The buttons are set by a posted message, so GetWizardButtons can be checked only after
        // the queue has been emptied.
        winport::PumpUntilIdle();
        EXPECT_EQ(s.GetWizardButtons(), (DWORD)PSWIZB_NEXT);
        EXPECT_FALSE(type.GetDlgItem(1256)->IsWindowEnabled());
        EXPECT_TRUE(type.GetDlgItem(1257)->IsWindowEnabled());
        EXPECT_TRUE(type.IsDlgButtonChecked(1258));
        winport::user::Click(&type, 1257);
        s.PressButton(PSBTN_NEXT);
        winport::PumpUntilIdle();
        EXPECT_EQ(sheet.m_nTypeValue, 2);
        EXPECT_EQ(s.GetWizardButtons(), (DWORD)(PSWIZB_BACK | PSWIZB_NEXT));
        // The serial port is chosen: the serial page follows the port page.
        s.PressButton(PSBTN_NEXT);
        EXPECT_EQ(s.GetActivePage(), &comm);
        s.PressButton(PSBTN_NEXT);
        EXPECT_EQ(s.GetActivePage(), &size);
        // Typed into the control and carried to the sheet's record by Next. The closing Cancel
        // does not take it back, so nCount1 ends at 5 while the untouched nSize1 keeps 1200.
        size.SetDlgItemText(1264, "5");
        s.PressButton(PSBTN_NEXT);
        winport::PumpUntilIdle();
        EXPECT_EQ(s.GetActivePage(), &command);
        EXPECT_EQ(s.GetWizardButtons(), (DWORD)(PSWIZB_BACK | PSWIZB_FINISH));
        s.PressButton(PSBTN_BACK);
        winport::PumpUntilIdle();
        EXPECT_EQ(s.GetWizardButtons(), (DWORD)(PSWIZB_BACK | PSWIZB_NEXT));
        winport::user::Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(sheet.m_machine.nCount1, 5u);
    EXPECT_EQ(sheet.m_machine.nSize1, 1200);
    EXPECT_EQ(sheet.m_nPortFlags, 0x01);
}

TEST_F(MachinePages, SlotPageTwoForms) {
    tagNETSLOTPARA net;
    std::memset(&net, 0, sizeof net);
    net.wMode = 1;
    net.nGap = 1234;
    net.nValue4 = 560; // whole number 5
    net.nCheck = 0;
    CPageSlotMoreSet page;
    page.SetNetInitData(net);
    EXPECT_FLOAT_EQ(page.m_f1400, 12.34f);
    EXPECT_EQ(page.m_n1393, 5);
    page.m_bCheck = TRUE;
    page.m_f1394 = 1.239f; // a changed value is rounded to hundredths
    page.GetNetLastData(net);
    EXPECT_EQ(net.nCheck, 1u);
    EXPECT_EQ(net.nCutOff, 124);
    EXPECT_EQ(net.nValue4, 560); // whole number left as loaded: the stored hundredths stay
    // The page shows 560 as 5, so storing 5 * 100 would lose the 60. A number that differs from
    // the loaded one is written in full: 7 gives 700.
    page.m_n1393 = 7;
    page.GetNetLastData(net);
    EXPECT_EQ(net.nValue4, 700);
    EXPECT_EQ(net.nGap, 1234);
    const uint8_t* bytes = (const uint8_t*)&net;
    EXPECT_EQ(bytes[20], 1);

    tagDEVICEPARA device;
    std::memset(&device, 0xA5, sizeof device);
    device.nOutputMode = 1;
    // 40000 does not fit a signed 16-bit field and is held as -25536; read as signed it would show
    // -255.36.
    device.nLength1 = (int16_t)40000; // read unsigned: 400.00
    device.nPulseFreqChoice = 3000;
    device.nLength2 = 700; // 1393 is a whole number of millimetres
    CPageSlotMoreSet usb;
    usb.SetInitData(device);
    EXPECT_FLOAT_EQ(usb.m_f1394, 400.0f);
    EXPECT_FLOAT_EQ(usb.m_f1400, 30.0f);
    tagDEVICEPARA out = device;
    usb.GetData(out);
    EXPECT_EQ(std::memcmp(&out, &device, sizeof out), 0); // a round trip leaves every byte
    usb.m_f1400 = 12.5f;
    usb.GetData(out);
    EXPECT_EQ(out.nPulseFreqChoice, 1250);
    // Built from the original record with one field changed, so the byte comparison proves that
    // the edit touched nothing else.
    tagDEVICEPARA expect = device;
    expect.nPulseFreqChoice = 1250;
    EXPECT_EQ(std::memcmp(&out, &expect, sizeof out), 0);
}

} // namespace
