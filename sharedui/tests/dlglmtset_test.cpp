// The limit, homing and motor-mask dialogs: input statuses from and to the USB words and the network
// values, the limit choice, the homing fields and the motor bits.
#include "dlglmtset.h"
#include "dialogtestdir.h"

namespace {

// Checks three dialogs for network device values and one for USB limits, along with the two
// functions that turn USB words into statuses. The dialog tests follow one path: fill the data,
// register a handler for the next modal dialog, compare the shown state and make choices in it,
// then read the data back after IDOK. A status is the index of the checked radio button in its
// group, which Checked finds.
class LimitDialogs : public DialogFolderTest {
protected:
    // The index of the checked button of a group, -1 when none is.
    static int Checked(CDialog& dlg, int group, int buttons) {
        // The start value stays when no button is checked, which keeps an unset status apart from
        // status 0.
        int checked = -1;
        for (int i = 0; i < buttons; ++i)
            if (dlg.IsDlgButtonChecked(RadioButtonId(group, i)))
                checked = i;
        return checked;
    }
};

TEST(LimitStatus, UsbWordsGiveStatusesAndBack) {
    struct Case {
        // Status 2 means the bit is not set in use, whatever level holds; otherwise 0 means level
        // set and 1 means level clear. With use 0x0110 and level 0x0100, bit 0x0010 gives 1 and
        // bit 0x0100 gives 0.
        int use, level, bit, status;
    } const cases[] = {
        {0x0000, 0xFFFF, 0x0001, 2}, {0x0001, 0x0001, 0x0001, 0}, {0x0001, 0x0000, 0x0001, 1},
        {0x8000, 0x8000, 0x8000, 0}, {0x8000, 0x0000, 0x8000, 1}, {0x7FFF, 0xFFFF, 0x8000, 2},
        {0x0110, 0x0100, 0x0010, 1}, {0x0110, 0x0100, 0x0100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetUsbLmtStatus(c.use, c.level, c.bit), c.status) << c.use << " " << c.bit;
        short use = 0, level = 0;
        SetUsbLmtStatus(use, level, c.bit, c.status);
        // The casts matter for bit 0x8000: as a short it is -32768, which would not equal 0x8000
        // once both are widened to int.
        EXPECT_EQ((WORD)use, (WORD)(c.status < 2 ? c.bit : 0)) << c.bit;
        EXPECT_EQ((WORD)level, (WORD)(c.status == 0 ? c.bit : 0)) << c.bit;
    }
}

TEST_F(LimitDialogs, NetworkInputsShowTheirStatusesAndStoreThemBack) {
    struct Case {
        uint32_t levels, mask;       // given
        // Here the level runs the other way from the USB words: a used input shows 1 when its
        // level bit is set and 0 when it is clear; 2 is again unused. Levels 0x001 with mask 0x003
        // show 1 for bit 0, 0 for bit 1 and 2 for the others.
        int status[NET_INPUT_COUNT]; // shown
        uint32_t storedLevels, storedMask;
    } const cases[] = {
        {0x200, 0x200, {2, 2, 2, 2, 2, 2, 2, 2, 2, 1}, 0x200, 0x200},
        {0x001, 0x003, {1, 0, 2, 2, 2, 2, 2, 2, 2, 2}, 0x001, 0x003},
        {0x000, 0x3FF, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x000, 0x3FF},
        // A level without its in-use bit, and bits past the ten inputs, are not kept.
        {0xFFFFFFFF, 0xC0000101, {1, 2, 2, 2, 2, 2, 2, 2, 1, 2}, 0x101, 0x101},
    };
    for (const Case& c : cases) {
        tagNETDEVICEPARA device{};
        device.nInputLevels = c.levels;
        device.nInputMask = c.mask;
        CDlgNetLmtSet dlg;
        dlg.SetInitData(device);
        winport::user::OnNextModal<CDlgNetLmtSet>([&](CDlgNetLmtSet& d) {
            for (int i = 0; i < NET_INPUT_COUNT; ++i)
                EXPECT_EQ(Checked(d, NET_LMT_STATUS_GROUPS[i], 3), c.status[i]) << c.levels << " bit " << i;
            winport::user::Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // The result goes into the same struct the dialog was filled from, so the checks also show
        // that old level and mask bits are replaced.
        dlg.GetLastData(device);
        EXPECT_EQ(device.nInputLevels, c.storedLevels) << c.levels;
        EXPECT_EQ(device.nInputMask, c.storedMask) << c.levels;
    }

    // The user's choices: bit 0 to level 1, bit 9 unused.
    tagNETDEVICEPARA device{};
    // Bit 9 starts as used with level 0 and the other inputs as unused. Setting bit 0 to 1, bit 9
    // to 2 and bit 3 to 0 leaves bits 0 and 3 in the mask, 0x009, and bit 0 alone in the levels,
    // 0x001.
    device.nInputMask = 0x200;
    CDlgNetLmtSet dlg;
    dlg.SetInitData(device);
    winport::user::OnNextModal<CDlgNetLmtSet>([](CDlgNetLmtSet& d) {
        winport::user::Click(&d, RadioButtonId(NET_LMT_STATUS_GROUPS[0], 1));
        winport::user::Click(&d, RadioButtonId(NET_LMT_STATUS_GROUPS[9], 2));
        winport::user::Click(&d, RadioButtonId(NET_LMT_STATUS_GROUPS[3], 0));
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.GetLastData(device);
    EXPECT_EQ(device.nInputLevels, 0x001u);
    EXPECT_EQ(device.nInputMask, 0x009u);
}

TEST_F(LimitDialogs, UsbLimitDialogShowsStatusesValuesAndAChoiceWithinItsList) {
    CDlgLmtSet dlg;
    EXPECT_EQ(dlg.m_nValue1, 100);
    // The last four statuses start at -1, so their groups open with no button checked; the others
    // start at 0.
    for (int i = 0; i < LMT_STATUS_COUNT; ++i)
        EXPECT_EQ(dlg.m_nStatus[i], i < LMT_STATUS_COUNT - 4 ? 0 : -1) << i;
    // 7 lies outside the list: the dialog shows entry 3 and stores 3 on OK. The homing dialog
    // below treats such a value differently and keeps it.
    dlg.m_nChoice = 7;
    dlg.m_nStatus[0] = 2;
    dlg.m_nStatus[9] = 1;
    dlg.m_nValue2 = -5;
    winport::user::OnNextModal<CDlgLmtSet>([](CDlgLmtSet& d) {
        CComboBox* choice = static_cast<CComboBox*>(d.GetDlgItem(IDC_LMT_CHOICE));
        EXPECT_EQ(choice->GetCount(), ORIGIN_CHOICES);
        EXPECT_EQ(choice->GetCurSel(), 3);
        CString text;
        choice->GetLBText(3, text);
        EXPECT_FALSE(text.IsEmpty());
        EXPECT_EQ(Checked(d, LMT_STATUS_GROUPS[0], 3), 2);
        EXPECT_EQ(Checked(d, LMT_STATUS_GROUPS[1], 3), 0);
        EXPECT_EQ(Checked(d, LMT_STATUS_GROUPS[9], 3), 1);
        EXPECT_EQ(Checked(d, LMT_STATUS_GROUPS[10], 3), -1);
        EXPECT_EQ(d.GetDlgItemInt(IDC_LMT_VALUE1), 100u);
        winport::user::Type(&d, IDC_LMT_VALUE3, "12");
        // A click turns the unset group 13 into status 1, while group 12, which nobody touches,
        // comes back as -1.
        winport::user::Click(&d, RadioButtonId(LMT_STATUS_GROUPS[13], 1));
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nChoice, 3);
    EXPECT_EQ(dlg.m_nStatus[0], 2);
    EXPECT_EQ(dlg.m_nStatus[9], 1);
    EXPECT_EQ(dlg.m_nStatus[12], -1);
    EXPECT_EQ(dlg.m_nStatus[13], 1);
    EXPECT_EQ(dlg.m_nValue2, -5);
    EXPECT_EQ(dlg.m_nValue3, 12);
}

TEST_F(LimitDialogs, HomingFieldsAreShownInUnitsAndStoredWhole) {
    // The unit is stored before the dialogs open, so they run under a known one: millimetres with
    // one decimal.
    tagLENGTHUNIT mm = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
    mm.nDecimals = 1;
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &mm));
    struct Case {
        int16_t origin, powerOn;
        int shownOrigin, shownPowerOn;
        const char* speed;
        const char* backX;
        // Typed numbers are cut toward zero, not rounded: 12.7 gives 12, -12.7 gives -12 and 3.9
        // gives 3. Numbers beyond 16 bits stop at the ends of the range, so 1e9 and 40000 give
        // 32767 and -40000 gives -32768.
        int16_t storedOrigin, storedPowerOn, storedSpeed, storedBackX;
    } const cases[] = {
        {2, 1, 2, 1, "12.7", "3.9", 2, 1, 12, 3},
        {7, -1, -1, -1, "-12.7", "1e9", 7, -1, -12, 32767}, // lists without a choice keep their fields
        {3, 2, 3, 2, "40000", "-40000", 3, 2, 32767, -32768},
    };
    for (const Case& c : cases) {
        tagNETDEVICEPARA device{};
        device.nOriginPos = c.origin;
        device.nPowerOnHome = c.powerOn;
        device.nOriginSpeed = 30;
        device.nLimitBack[0] = 5;
        device.nLimitBack[1] = 6;
        device.nLimitBack[2] = 7;
        // A marker in a field that the dialog does not show; it must still be there after
        // GetLastData, which shows that the rest of the struct is left alone.
        device.reserved118[0] = 0xAB;
        CDlgNetGoHomePara dlg;
        dlg.SetInitData(device);
        winport::user::OnNextModal<CDlgNetGoHomePara>([&](CDlgNetGoHomePara& d) {
            EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_HOME_ORIGIN))->GetCount(), ORIGIN_CHOICES);
            EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_HOME_POWER_ON))->GetCount(), POWER_ON_CHOICES);
            // An origin of 7 has no entry and selects nothing, and OK must then leave 7 in the
            // field instead of storing the selection -1.
            EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_HOME_ORIGIN))->GetCurSel(), c.shownOrigin);
            EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_HOME_POWER_ON))->GetCurSel(), c.shownPowerOn);
            CString text;
            d.GetDlgItemText(IDC_HOME_SPEED, text);
            EXPECT_EQ(text, CString("30"));
            d.GetDlgItemText(IDC_HOME_BACK_Z, text);
            EXPECT_EQ(text, CString("7"));
            EXPECT_TRUE(d.m_editSpeed.m_spin.m_hWnd && d.m_editBack[2].m_spin.m_hWnd);
            winport::user::Type(&d, IDC_HOME_SPEED, c.speed);
            winport::user::Type(&d, IDC_HOME_BACK_X, c.backX);
            winport::user::Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.speed;
        dlg.GetLastData(device);
        EXPECT_EQ(device.nOriginPos, c.storedOrigin) << c.speed;
        EXPECT_EQ(device.nPowerOnHome, c.storedPowerOn) << c.speed;
        EXPECT_EQ(device.nOriginSpeed, c.storedSpeed) << c.speed;
        EXPECT_EQ(device.nLimitBack[0], c.storedBackX) << c.speed;
        EXPECT_EQ(device.nLimitBack[1], 6);
        EXPECT_EQ(device.reserved118[0], 0xAB);
    }
}

TEST_F(LimitDialogs, MotorMaskShowsAndStoresBitsZeroToFive) {
    tagNETDEVICEPARA device{};
    device.wMotorBits = 0xFF2D; // bits 0, 2, 3, 5 and bits beyond the six
    CDlgNetMotorMask dlg;
    dlg.SetInitData(device);
    winport::user::OnNextModal<CDlgNetMotorMask>([](CDlgNetMotorMask& d) {
        // 0x2D, the low byte, is 101101 in binary, which gives these buttons from bit 0 up; button
        // 1 of a group means the bit is set.
        const int shown[NET_MOTOR_MASK_BITS] = {1, 0, 1, 1, 0, 1};
        for (int i = 0; i < NET_MOTOR_MASK_BITS; ++i)
            EXPECT_EQ(Checked(d, NET_MOTOR_MASK_GROUPS[i], 2), shown[i]) << i;
        winport::user::Click(&d, RadioButtonId(NET_MOTOR_MASK_GROUPS[1], 1));
        winport::user::Click(&d, RadioButtonId(NET_MOTOR_MASK_GROUPS[5], 0));
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.GetLastData(device);
    // Setting bit 1 and clearing bit 5 leaves bits 0 to 3. The upper byte 0xFF is not carried
    // over.
    EXPECT_EQ(device.wMotorBits, 0x000F);
}

} // namespace
