/*
 * Drives the speed parameter dialog as a user would and compares three places that must agree: its
 * controls, the program's INI file and the parameter block in memory. Each test registers a
 * callback with OnNextModal and then calls DoModal, which runs the callback on the open dialog;
 * the callback has to close it. OK checks the texts, writes the file and stores the block, while
 * Cancel leaves typed values behind. LoadImportParameters fills the same block from the file, so
 * several tests compare its reading with the dialog's.
 */
#include "config/speedparamdlg.h"
#include "qdtesttmp.h"
#include "unprivileged.h"

#include "common/stationhelpers.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <string>

namespace {

constexpr const char* kSection = "ImportParameters";

// A program folder of its own, so the program's INI file starts out missing.
class SpeedParamDialog : public ::testing::Test {
protected:
    // The program folder must be redirected before the file is touched, as the INI helpers find
    // the file through it. The block is shared by the whole process, so it is saved here and put
    // back in TearDown.
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-speedpara-XXXXXX");
        // mkdtemp replaces the X characters in place, so tmpl holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = std::string(tmpl) + "/";
        winport::SetProgramFolder(m_folder.c_str());
        winport::user::Reset();
        // A first argument of 1 copies the block out to the caller, 0 copies the caller's values
        // in.
        ExchangeImportParameters(1, &m_saved);
    }
    void TearDown() override {
        ExchangeImportParameters(0, &m_saved);
        winport::SetProgramFolder(nullptr);
        winport::user::Reset();
        std::filesystem::remove_all(m_folder);
    }
    // The default text tells a key that is absent from one that is there but empty.
    static std::string Ini(const char* key) { return std::string(GetIniString(kSection, key, "<missing>")); }
    static std::string Text(CDialog& dlg, int id) {
        CString s;
        dlg.GetDlgItemText(id, s);
        return std::string(s);
    }
    static bool Enabled(CDialog& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static ImportParameters Block() {
        ImportParameters p;
        ExchangeImportParameters(1, &p);
        return p;
    }

    std::string m_folder;
    ImportParameters m_saved{};
};

// Opening the dialog is enough to create the entries: it is left by Cancel, and the file still
// holds every default afterwards.
TEST_F(SpeedParamDialog, WithoutIniShowsItsDefaultsAndWritesThemBack) {
    winport::user::OnNextModal<CSpeedParamDlg>([](CSpeedParamDlg& dlg) {
        const std::map<int, std::string> texts = {
            {IDC_FEED_SPEED, "100"},        {IDC_TRAVEL_SPEED, "100"},       {IDC_PLUNGE_SPEED, "10"},
            {IDC_SMOOTH_ERROR, "0.02"},     {IDC_IMAGE_START_DISTANCE, "0"}, {IDC_IMAGE_SPEED_LIMIT, "0"},
            {IDC_OBJECT_RADIUS, "0"},       {IDC_STOP_DELAY, "5"},           {IDC_LIFT_HEIGHT, "5"},
            {IDC_SPEED_DOWN_DISTANCE, "0"},
        };
        for (const auto& [id, text] : texts)
            EXPECT_EQ(Text(dlg, id), text) << id;
        for (int id : {IDC_USE_G_SPEED, IDC_SMOOTH_DATA, IDC_IS_IMAGE, IDC_USE_R_AXIS})
            EXPECT_EQ(dlg.IsDlgButtonChecked(id), 0u) << id;
        // Every dependent control is off while its check is clear.
        for (int id : {IDC_SMOOTH_ERROR, IDC_IMAGE_START_DISTANCE, IDC_IMAGE_SPEED_LIMIT, IDC_ROTATE_AXIS,
                       IDC_OBJECT_RADIUS})
            EXPECT_FALSE(Enabled(dlg, id)) << id;
        // Ends the modal loop; DoModal returns the value given here.
        dlg.EndDialog(IDCANCEL);
    });
    CSpeedParamDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    // The flags are written as "false" here, while a save by OK writes "enable" or "disable".
    const std::map<std::string, std::string> file = {
        {"UseGSpeed", "false"},         {"SmoothData", "false"},        {"IsImage", "false"},
        {"UseRaxis", "false"},          {"FeedSpeed(mm/s)", "100"},     {"TravelSpeed(mm/s)", "100"},
        {"PlungeSpeed(mm/s)", "10"},    {"SmoothError(mm)", "0.02"},    {"ImageStartDistance(mm)", "0"},
        {"ImageSpeedLimit(mm/s)", "0"}, {"ObjectRadius(mm)", "0"},      {"StopDelay(second)", "5"},
        {"LiftHeight(mm)", "5"},        {"SpeedDownDistance(mm)", "0"}, {"RotateAxis", "0"},
    };
    for (const auto& [key, value] : file)
        EXPECT_EQ(Ini(key.c_str()), value) << key;
}

TEST_F(SpeedParamDialog, ChecksEnableTheirControls) {
    const struct {
        int check;
        // Controls that can be used only while the check is set.
        std::vector<int> dependents;
    } cases[] = {
        {IDC_SMOOTH_DATA, {IDC_SMOOTH_ERROR}},
        {IDC_IS_IMAGE, {IDC_IMAGE_START_DISTANCE, IDC_IMAGE_SPEED_LIMIT}},
        {IDC_USE_R_AXIS, {IDC_ROTATE_AXIS, IDC_OBJECT_RADIUS}},
    };
    winport::user::OnNextModal<CSpeedParamDlg>([&](CSpeedParamDlg& dlg) {
        for (const auto& c : cases) {
            // The first click sets the check and the second clears it again, so each case starts
            // from the same state and both directions are tested.
            winport::user::Click(&dlg, c.check);
            for (int id : c.dependents)
                EXPECT_TRUE(Enabled(dlg, id)) << id;
            winport::user::Click(&dlg, c.check);
            for (int id : c.dependents)
                EXPECT_FALSE(Enabled(dlg, id)) << id;
        }
        dlg.EndDialog(IDCANCEL);
    });
    CSpeedParamDlg dlg;
    dlg.DoModal();
}

TEST_F(SpeedParamDialog, SavedValuesSurviveTheWorkParameterLoader) {
    // Written before the dialog opens, so that it has a stored axis to select.
    EXPECT_TRUE(WriteIniString(kSection, "RotateAxis", "2"));
    winport::user::OnNextModal<CSpeedParamDlg>([](CSpeedParamDlg& dlg) {
        EXPECT_EQ(Text(dlg, IDC_ROTATE_AXIS), "2");
        winport::user::Click(&dlg, IDC_SMOOTH_DATA);
        winport::user::Click(&dlg, IDC_USE_R_AXIS);
        winport::user::Type(&dlg, IDC_FEED_SPEED, "12.5");
        winport::user::Type(&dlg, IDC_SMOOTH_ERROR, "0.05");
        winport::user::Type(&dlg, IDC_STOP_DELAY, "7");
        winport::user::Type(&dlg, IDC_OBJECT_RADIUS, "30");
        winport::user::Click(&dlg, IDOK);
    });
    CSpeedParamDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);

    EXPECT_EQ(Ini("SmoothData"), "enable");
    EXPECT_EQ(Ini("UseRaxis"), "enable");
    // A check left alone is saved too, as the word for off.
    EXPECT_EQ(Ini("UseGSpeed"), "disable");
    EXPECT_EQ(Ini("SmoothError(mm)"), "0.05");
    EXPECT_EQ(Ini("StopDelay(second)"), "7");
    EXPECT_EQ(Ini("RotateAxis"), "2");

    // The block the dialog stored and the block the loader reads from the file agree.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "stored by the dialog" : "read by the loader");
        if (pass == 1) {
            // Cleared first, so the second pass can only find values that the loader read from the
            // file.
            ImportParameters zero{};
            ExchangeImportParameters(0, &zero);
            LoadImportParameters();
        }
        const ImportParameters p = Block();
        EXPECT_EQ(p.nSmoothData, 1);
        EXPECT_EQ(p.nUseRaxis, 1);
        EXPECT_EQ(p.nUseGSpeed, 0);
        EXPECT_EQ(p.nIsImage, 0);
        EXPECT_EQ(p.fFeedSpeed, 12.5f);
        // 0.05 has no exact binary form; the check holds because the text is converted to the same
        // nearest float as the literal.
        EXPECT_EQ(p.fSmoothError, 0.05f);
        EXPECT_EQ(p.nStopDelay, 7);
        EXPECT_EQ(p.nRotateAxis, 2);
        EXPECT_EQ(p.fObjectRadius, 30.0f);
        // This field was not typed into: its default went through the save like the others.
        EXPECT_EQ(p.fTravelSpeed, 100.0f);
    }
}

// What is saved is the selected line, not the text in the box. Without a selection that is 0,
// neither the typed 7 nor the 3 from the file.
TEST_F(SpeedParamDialog, TypedRotaryAxisWithoutSelectionSavesZero) {
    EXPECT_TRUE(WriteIniString(kSection, "RotateAxis", "3"));
    winport::user::OnNextModal<CSpeedParamDlg>([](CSpeedParamDlg& dlg) {
        winport::user::Click(&dlg, IDC_USE_R_AXIS);
        // -1 clears the selection that the stored 3 had made.
        static_cast<CComboBox*>(dlg.GetDlgItem(IDC_ROTATE_AXIS))->SetCurSel(-1);
        winport::user::Type(&dlg, IDC_ROTATE_AXIS, "7");
        winport::user::Click(&dlg, IDOK);
    });
    CSpeedParamDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Ini("RotateAxis"), "0");
    EXPECT_EQ(Block().nRotateAxis, 0);
}

TEST_F(SpeedParamDialog, TextsTheirFieldsCannotCarryAreRefused) {
    // Out of range for a 32-bit integer (99999999999) or a float (1e40), not a whole number (2.5),
    // trailing characters (5mm), a separator (4,000), hexadecimal, negative, not finite, or empty.
    // 1e30 would fit a float but is more than the lift height accepts.
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {IDC_STOP_DELAY, "99999999999"}, {IDC_STOP_DELAY, "2.5"},   {IDC_STOP_DELAY, "abc"},
        {IDC_LIFT_HEIGHT, "1e40"},       {IDC_LIFT_HEIGHT, "5mm"},  {IDC_FEED_SPEED, "nan"},
        {IDC_LIFT_HEIGHT, "-3.4e38"},    {IDC_LIFT_HEIGHT, "-0.5"}, {IDC_LIFT_HEIGHT, "1e30"},
        {IDC_FEED_SPEED, "inf"},         {IDC_FEED_SPEED, "4,000"}, {IDC_TRAVEL_SPEED, ""},
        {IDC_PLUNGE_SPEED, "0x10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Written again for each case, so a value saved wrongly by one case cannot hide in the
        // next.
        EXPECT_TRUE(WriteIniString(kSection, "StopDelay(second)", "5"));
        EXPECT_TRUE(WriteIniString(kSection, "LiftHeight(mm)", "5"));
        EXPECT_TRUE(WriteIniString(kSection, "FeedSpeed(mm/s)", "100"));
        ImportParameters before{};
        // A marker that differs from the 100 in the file, so applying the dialog's values would
        // show.
        before.fFeedSpeed = 1;
        ExchangeImportParameters(0, &before);
        winport::user::ClearMessageBoxes();
        winport::user::OnNextModal<CSpeedParamDlg>([&](CSpeedParamDlg& dlg) {
            winport::user::Type(&dlg, c.id, c.text);
            winport::user::Click(&dlg, IDOK);
            EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd())) << "the dialog stays open";
            ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
            EXPECT_NE(winport::user::MessageBoxes()[0].text.find(c.text), std::string::npos);
            // The focus goes to the refused field, so the user can correct it at once.
            EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(c.id)->GetSafeHwnd());
            // The refused OK left the dialog open, so the callback has to close it or DoModal
            // would not return.
            winport::user::Click(&dlg, IDCANCEL);
        });
        CSpeedParamDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(Ini("StopDelay(second)"), "5");
        EXPECT_EQ(Ini("LiftHeight(mm)"), "5");
        EXPECT_EQ(Ini("FeedSpeed(mm/s)"), "100");
        EXPECT_EQ(Block().fFeedSpeed, 1.0f);
    }
    // The ends of the fields are taken.
    winport::user::OnNextModal<CSpeedParamDlg>([](CSpeedParamDlg& dlg) {
        // The largest 32-bit signed integer.
        winport::user::Type(&dlg, IDC_STOP_DELAY, "2147483647");
        winport::user::Type(&dlg, IDC_LIFT_HEIGHT, "42949672.95"); // what the Home Z word carries
        winport::user::Click(&dlg, IDOK);
    });
    CSpeedParamDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Block().nStopDelay, 2147483647);
    // Floats of this size are 4 apart, so the typed text and the literal both become 42949672 and
    // compare equal.
    EXPECT_EQ(Block().fLiftHeight, 42949672.95f);
}

// A text in the INI that its field cannot hold is not shown: the field's default, the value the
// work-parameter loader uses in its place, is; a fitting text is shown as written.
TEST_F(SpeedParamDialog, TextsTheirFieldsCannotHoldShowTheFieldsDefault) {
    // A text that cannot be used is not treated like a missing key: the feed speed shows 50 here
    // but 100 without a file, and the stop delay 2 instead of 5. The last case fits its field and
    // must stay as written.
    const struct {
        const char* key;
        int id;
        const char* text;
        const char* shown;
    } cases[] = {
        {"FeedSpeed(mm/s)", IDC_FEED_SPEED, "nan", "50"},
        {"TravelSpeed(mm/s)", IDC_TRAVEL_SPEED, "1e40", "100"},
        {"PlungeSpeed(mm/s)", IDC_PLUNGE_SPEED, "4,000", "10"},
        {"LiftHeight(mm)", IDC_LIFT_HEIGHT, "1e30", "5"},
        {"StopDelay(second)", IDC_STOP_DELAY, "99999999999", "2"},
        {"SpeedDownDistance(mm)", IDC_SPEED_DOWN_DISTANCE, "1.5", "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(WriteIniString(kSection, c.key, c.text));
    winport::user::OnNextModal<CSpeedParamDlg>([&](CSpeedParamDlg& dlg) {
        for (const auto& c : cases)
            EXPECT_EQ(Text(dlg, c.id), c.shown) << c.key;
        // The replaced texts have to pass the checks made on OK, so no message box may appear.
        winport::user::Click(&dlg, IDOK);
    });
    CSpeedParamDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    // Saved, the shown texts replace the unusable ones, and the block holds what was shown.
    for (const auto& c : cases)
        EXPECT_EQ(Ini(c.key), c.shown) << c.key;
    // The block must hold the shown defaults, not zeros or what was left of the unusable texts.
    const ImportParameters p = Block();
    EXPECT_EQ(p.fFeedSpeed, 50.0f);
    EXPECT_EQ(p.fTravelSpeed, 100.0f);
    EXPECT_EQ(p.fPlungeSpeed, 10.0f);
    EXPECT_EQ(p.fLiftHeight, 5.0f);
    EXPECT_EQ(p.nStopDelay, 2);
    EXPECT_EQ(p.fSpeedDownDistance, 1.5f);
}

TEST_F(SpeedParamDialog, CancelWritesNothing) {
    EXPECT_TRUE(WriteIniString(kSection, "FeedSpeed(mm/s)", "77"));
    ImportParameters before{};
    // Neither the 77 in the file nor the typed 12, so the last check can tell which of them
    // reached the block.
    before.fFeedSpeed = 1;
    ExchangeImportParameters(0, &before);
    winport::user::OnNextModal<CSpeedParamDlg>([](CSpeedParamDlg& dlg) {
        winport::user::Type(&dlg, IDC_FEED_SPEED, "12");
        winport::user::Click(&dlg, IDCANCEL);
    });
    CSpeedParamDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Ini("FeedSpeed(mm/s)"), "77");
    EXPECT_EQ(Block().fFeedSpeed, 1.0f);
}

} // namespace

namespace {

TEST_F(SpeedParamDialog, LoaderReadsTheFlagWordsTheDialogWrites) {
    const struct {
        // Case and surrounding blanks do not matter, but the whole word has to match: "enabled"
        // gives 0. Other texts are read as numbers and kept as they are, so "3" gives 3 and not 1.
        const char* text;
        int32_t flag;
    } cases[] = {{"enable", 1}, {" ENABLE ", 1}, {"disable", 0}, {"Disable", 0},
                 {"1", 1},      {"3", 3},        {"yes", 0},     {"enabled", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const char* key : {"UseGSpeed", "SmoothData", "IsImage", "UseRaxis"})
            EXPECT_TRUE(WriteIniString(kSection, key, c.text));
        EXPECT_TRUE(WriteIniString(kSection, "RotateAxis", "1")); // not a flag: words read as 0 there
        // Reads the file anew into the block, replacing the values of the previous case.
        LoadImportParameters();
        const ImportParameters p = Block();
        EXPECT_EQ(p.nUseGSpeed, c.flag);
        EXPECT_EQ(p.nSmoothData, c.flag);
        EXPECT_EQ(p.nIsImage, c.flag);
        EXPECT_EQ(p.nUseRaxis, c.flag);
        EXPECT_EQ(p.nRotateAxis, 1);
    }
}

// A settings folder the user may enter but not read (0311) refuses the write: the user is told, naming the
// file, and the dialog stays open with the values typed; nothing is applied and the file keeps what it held.
TEST_F(SpeedParamDialog, ASaveTheSettingsFolderRefusesIsToldAndTheDialogKeepsItsValues) {
    // The file has to exist before the folder's rights are taken away; it also gives the last
    // check a value to compare with.
    ASSERT_TRUE(WriteIniString(kSection, "FeedSpeed(mm/s)", "100"));
    const std::string ini = winport::NativePath(GetDefaultIniPath());
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_folder));
    // The file itself may be written by anyone, so a refusal can come only from the rights of the
    // folder.
    ASSERT_EQ(::chmod(ini.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_folder.c_str(), 0311), 0);
    // The body gathers what it finds as text and returns it; an empty text means that nothing went
    // wrong, and the test checks that after the run.
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        std::string found;
        ImportParameters before{};
        // Stays 1 unless the dialog applies the typed 12.5 although it could not save it.
        before.fFeedSpeed = 1;
        ExchangeImportParameters(0, &before);
        winport::user::ClearMessageBoxes();
        winport::user::OnNextModal<CSpeedParamDlg>([&](CSpeedParamDlg& dlg) {
            winport::user::Type(&dlg, IDC_FEED_SPEED, "12.5");
            winport::user::Click(&dlg, IDOK);
            if (!::IsWindow(dlg.GetSafeHwnd()))
                found += "the dialog closed\n";
            const auto boxes = winport::user::MessageBoxes();
            if (boxes.size() != 1)
                found += std::to_string(boxes.size()) + " message boxes shown\n";
            else if (boxes[0].text.find(std::string(GetDefaultIniPath())) == std::string::npos ||
                     !(boxes[0].type & MB_ICONERROR))
                found += "the message does not name the file: " + boxes[0].text + "\n";
            // The text must still be there, so the user can try again without typing it anew.
            if (Text(dlg, IDC_FEED_SPEED) != "12.5")
                found += "the typed value is gone\n";
            winport::user::Click(&dlg, IDCANCEL);
        });
        CSpeedParamDlg dlg;
        if (dlg.DoModal() != IDCANCEL)
            found += "the dialog was not left by Cancel\n";
        if (Block().fFeedSpeed != 1.0f)
            found += "the values not saved were applied\n";
        return found;
    });
    ::chmod(m_folder.c_str(), 0755);
    // The folder's rights are restored before this point, so TearDown can remove it also when the
    // test is skipped because the unprivileged run was not possible.
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
    // Read back by the test itself after the run: the refused save left the old value whole.
    EXPECT_EQ(Ini("FeedSpeed(mm/s)"), "100");
}

} // namespace
