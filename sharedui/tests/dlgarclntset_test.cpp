// The arc speed limit dialog (levels from and to the speed record, the level rule, the stepping limits)
// and the automatic tool change dialog (lengths in units, enabled by the switch).
#include "dlgarclntset.h"
#include "dialogtestdir.h"

namespace {

// Each test runs the same round: fill the dialog's members, script the user with OnNextModal, run
// DoModal, then check what came back. The script has to be set before DoModal, which does not
// return until the dialog is closed, so every script ends by clicking OK.
class ArcDialogs : public DialogFolderTest {
protected:
    // Fills the two tables but leaves nArcRadius and nArcSpeed inside each level at zero, so
    // values found there later were put there by GetData. The dSpeed values, 100 to 500, are
    // markers that the dialog must leave alone.
    static tagSPEEDPARA Record(std::array<int, 5> radius, std::array<int, 5> speed) {
        tagSPEEDPARA record{};
        for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
            record.nArcRadius[i] = radius[(size_t)i];
            record.nArcSpeedTable[i] = speed[(size_t)i];
            record.level[i].dSpeed = 100.0 * (i + 1);
        }
        return record;
    }
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
};

TEST_F(ArcDialogs, LevelsAfterAClearLevelAreClearedAndWrittenAsZero) {
    // Level 2 has a speed but no radius, which is enough to make it clear: SetData drops its 60.
    // Level 3 is still marked as set after SetData; it is switched off later, by the rule that a
    // level needs the one before it.
    tagSPEEDPARA record = Record({5, 0, 8, 0, 0}, {50, 60, 80, 0, 0});
    CDlgArcLntSet dlg;
    EXPECT_EQ(dlg.m_bLevel[0], 1);
    dlg.SetData(record);
    EXPECT_EQ(dlg.m_bLevel[0], 1);
    EXPECT_EQ(dlg.m_bLevel[1], 0);
    EXPECT_EQ(dlg.m_bLevel[2], 1);
    EXPECT_EQ(dlg.m_nSpeed[1], 0);
    winport::user::OnNextModal<CDlgArcLntSet>([](CDlgArcLntSet& d) {
        EXPECT_EQ(d.GetTemplateId(), (UINT)IDD_ARC_LNT_SET);
        EXPECT_TRUE(d.IsDlgButtonChecked(1352));
        EXPECT_FALSE(d.IsDlgButtonChecked(1362)); // level 2 is clear
        for (int id : {1353, 1356, 1354, 1357})
            EXPECT_TRUE(Enabled(d, id)) << id;
        // Level 3's fields, 1363 to 1366, are disabled although the record gave it a radius of 8,
        // because level 2 is off.
        for (int id : {1358, 1359, 1360, 1361, 1363, 1364, 1365, 1366, 1373, 1376})
            EXPECT_FALSE(Enabled(d, id)) << id;
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.GetData(record);
    // The record still holds 8 and 80 for level 3 when GetData is called, so these zeros show that
    // cleared levels are overwritten rather than skipped.
    const int radius[5] = {5, 0, 0, 0, 0}, speed[5] = {50, 0, 0, 0, 0};
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        EXPECT_EQ(record.nArcRadius[i], radius[i]) << i;
        EXPECT_EQ(record.nArcSpeedTable[i], speed[i]) << i;
        EXPECT_EQ(record.level[i].nArcRadius, radius[i]) << i;
        EXPECT_EQ(record.level[i].nArcSpeed, speed[i]) << i;
        EXPECT_EQ(record.level[i].dSpeed, 100.0 * (i + 1)) << i;
    }
}

TEST_F(ArcDialogs, ChecksFollowTheLevelBeforeAndTheLow16BitsAreCopied) {
    tagSPEEDPARA record = Record({5, 10, 0, 0, 0}, {50, 0x12345, 0, 0, 0});
    CDlgArcLntSetAlt dlg;
    dlg.SetData(record);
    winport::user::OnNextModal<CDlgArcLntSetAlt>([](CDlgArcLntSetAlt& d) {
        EXPECT_EQ(d.GetTemplateId(), (UINT)IDD_ARC_LNT_SET_ALT);
        // Allowed because level 2 came in with a radius of 10 and is therefore on.
        winport::user::Click(&d, 1362); // level 3 on
        EXPECT_TRUE(d.IsDlgButtonChecked(1362));
        EXPECT_TRUE(Enabled(d, 1363));
        winport::user::Type(&d, 1363, "70000");
        winport::user::Type(&d, 1365, "30");
        winport::user::Click(&d, 1367); // level 4 on, then level 2 off clears 3 and 4
        winport::user::Click(&d, 1355);
        EXPECT_FALSE(d.IsDlgButtonChecked(1362));
        EXPECT_FALSE(d.IsDlgButtonChecked(1367));
        EXPECT_FALSE(Enabled(d, 1363));
        winport::user::Click(&d, 1355); // level 2 on again; 3 stays off until checked
        // The numbers are not typed again: 70000 and 30 stay in the fields while the level is off
        // and count once it is checked.
        winport::user::Click(&d, 1362);
        EXPECT_TRUE(d.IsDlgButtonChecked(1362));
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.GetData(record);
    EXPECT_EQ(record.nArcRadius[2], 70000);
    EXPECT_EQ(record.nArcSpeedTable[1], 0x12345);
    // The table keeps the whole number, while the copy in the level has 16 bits: 0x12345 becomes
    // 0x2345, and 70000 becomes 70000 - 65536 = 4464.
    EXPECT_EQ(record.level[1].nArcSpeed, 0x2345);
    EXPECT_EQ(record.level[2].nArcRadius, (int16_t)(uint16_t)(70000 & 0xFFFF));
    EXPECT_EQ(record.level[2].nArcSpeed, 30);
    // Level 4 went off with level 2 and was not checked again.
    EXPECT_EQ(record.nArcRadius[3], 0);
}

TEST_F(ArcDialogs, SteppingStopsAtTheLevelBefore) {
    tagSPEEDPARA record = Record({2, 10, 12, 0, 0}, {2, 40, 41, 0, 0});
    CDlgArcLntSet dlg;
    dlg.SetData(record);
    winport::user::OnNextModal<CDlgArcLntSet>([](CDlgArcLntSet& d) {
        // The steps build on each other, so their order matters: the radius goes 12, 11, 10, 10,
        // 15. The delta is the amount taken off the value, so -5 raises it. A step that would pass
        // the limit lands on it: 41 - 3 is 38, which becomes level 2's 40.
        const struct {
            int spin, edit, delta, shown;
        } steps[] = {
            {1364, 1363, 1, 11},  {1364, 1363, 1, 10},
            {1364, 1363, 1, 10},                      // level 3 radius stops at level 2's
            {1364, 1363, -5, 15},                     // upwards is free
            {1366, 1365, 3, 40},                      // level 3 speed stops at 40
            {1356, 1353, 1, 1},   {1356, 1353, 1, 1}, // level 1 stops at 1
            {1357, 1354, 1, 1},
        };
        for (const auto& s : steps) {
            // The sign is turned because the table counts downwards and SpinClick upwards.
            winport::user::SpinClick(d.GetDlgItem(s.spin)->m_hWnd, -s.delta);
            EXPECT_EQ(d.GetDlgItemInt(s.edit), (UINT)s.shown) << s.spin << " " << s.delta;
        }
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.GetData(record);
    EXPECT_EQ(record.nArcRadius[2], 15);
    EXPECT_EQ(record.nArcSpeedTable[2], 40);
}

TEST_F(ArcDialogs, ToolChangeLengthsFollowTheSwitch) {
    tagLENGTHUNIT inch{};
    inch.dFactor = 25.4;
    inch.nDecimals = 2;
    inch.dSpinStep = 0.5;
    strcpy(inch.szLabel, "in");
    CString file;
    GetSystemParaFileName(file);
    // Stored before the dialog is made, so that it finds inches as the unit.
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &inch));
    CDlgAutoToolChange dlg;
    EXPECT_EQ(dlg.m_bUse, 0);
    // The members stay in the base unit whatever is shown: 25.4 is 1 inch and 50.8 is 2 inches.
    // Length 2 is left at its starting value.
    dlg.m_fLength1 = 25.4f;
    dlg.m_fLength3 = 50.8f;
    winport::user::OnNextModal<CDlgAutoToolChange>([](CDlgAutoToolChange& d) {
        for (int id : {IDC_TOOL_CHANGE_LENGTH1, IDC_TOOL_CHANGE_LENGTH2, IDC_TOOL_CHANGE_LENGTH3})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_FALSE(d.m_editLength[0].m_spin.IsWindowEnabled());
        CString text;
        d.GetDlgItemText(IDC_TOOL_CHANGE_LENGTH3, text);
        // A value loaded at the start is shown without trailing zeros, while the stepped one below
        // has the unit's two decimals.
        EXPECT_EQ(text, CString("2"));
        winport::user::Click(&d, IDC_TOOL_CHANGE_USE);
        for (int id : {IDC_TOOL_CHANGE_LENGTH1, IDC_TOOL_CHANGE_LENGTH2, IDC_TOOL_CHANGE_LENGTH3})
            EXPECT_TRUE(Enabled(d, id)) << id;
        d.m_editLength[1].SetFocus();
        // One step adds 0.5 inch to zero, which comes back as 0.5 * 25.4 = 12.7.
        winport::user::SpinClick(d.m_editLength[1].m_spin.m_hWnd, +1);
        d.GetDlgItemText(IDC_TOOL_CHANGE_LENGTH2, text);
        EXPECT_EQ(text, CString("0.50"));
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bUse, 1);
    // Lengths 1 and 3 were not edited, so they must survive the trip into inches and back.
    EXPECT_FLOAT_EQ(dlg.m_fLength1, 25.4f);
    EXPECT_FLOAT_EQ(dlg.m_fLength2, 12.7f);
    EXPECT_FLOAT_EQ(dlg.m_fLength3, 50.8f);
}

} // namespace
