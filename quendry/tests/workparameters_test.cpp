/*
 * Checks the store behind the import settings, the origin table and the records of the current
 * controller. LoadImportParameters reads the program's INI file into one block in memory, and the
 * tests copy that block out through ExchangeImportParameters to compare it. The block, the table
 * and the records belong to the process and outlive a test, so the fixture gives each test an
 * empty program folder and clears the table. Most tests write a text to the INI, load again and
 * then look at the field, in that order, since writing alone does not change the block.
 */
#include "config/workparameters.h"
#include "qdtesttmp.h"

#include "common/stationhelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A program folder of its own, so the program's INI file starts out missing.
class WorkParameters : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-work-XXXXXX");
        // mkdtemp replaces the X characters in the string it is given, which is why the name is a
        // modifiable local and is read again afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // The closing slash makes the prefix check in IniFile exact: a neighbouring folder whose
        // name merely starts the same way does not match.
        m_folder = std::string(tmpl) + "/";
        winport::SetProgramFolder(m_folder.c_str());
        // The table is not tied to the program folder, so points set by an earlier test would
        // still be there. The flag and the four coordinates of each slot go back to zero.
        for (int i = 0; i < kOriginPointCount; ++i)
            SetOriginPoint(i, 0, 0, 0, 0, 0);
    }
    void TearDown() override {
        // The program folder is reset before the directory is deleted, so the program is not left
        // pointing at a folder that is gone.
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    // The program's INI file where the layer keeps it (its Windows form is no path here).
    std::string IniFile() const {
        const std::string path = winport::NativePath(GetDefaultIniPath());
        // rfind with position 0 can match only at the very start, which makes it a test for a
        // prefix. It guards against a test writing to an INI file outside its own folder.
        EXPECT_EQ(path.rfind(m_folder, 0), 0u) << path;
        return path;
    }
    // Returns a copy of the block in memory. It does not read the INI, so a test that has changed
    // the file has to call LoadImportParameters first.
    static ImportParameters Current() {
        ImportParameters params;
        ExchangeImportParameters(1, &params);
        return params;
    }

    std::string m_folder;
};

TEST_F(WorkParameters, DefaultsAreLoadedAndWrittenBack) {
    // If a file were already there, the values below could come from it and would say nothing
    // about the defaults.
    ASSERT_FALSE(std::filesystem::exists(IniFile()));
    LoadImportParameters();
    const ImportParameters p = Current();
    // The bitwise OR is zero only when all five numbers are zero, so one check covers them.
    EXPECT_EQ(p.nUseGSpeed | p.nIsImage | p.nSmoothData | p.nUseRaxis | p.nRotateAxis, 0);
    EXPECT_EQ(p.fImageStartDistance + p.fImageSpeedLimit + p.fSmoothError + p.fSpeedDownDistance +
                  p.fObjectRadius,
              0.0f);
    EXPECT_EQ(p.fFeedSpeed, 50.0f);
    EXPECT_EQ(p.fTravelSpeed, 100.0f);
    EXPECT_EQ(p.fPlungeSpeed, 10.0f);
    EXPECT_EQ(p.fLiftHeight, 5.0f);
    EXPECT_EQ(p.nStopDelay, 2);

    // The texts as the load writes them: whole values appear without decimals, 50.0 as "50", and
    // the units are part of the key names.
    const struct {
        const char* key;
        const char* value;
    } keys[] = {{"UseGSpeed", "0"},
                {"IsImage", "0"},
                {"ImageStartDistance(mm)", "0"},
                {"ImageSpeedLimit(mm/s)", "0"},
                {"SmoothData", "0"},
                {"SmoothError(mm)", "0"},
                {"FeedSpeed(mm/s)", "50"},
                {"TravelSpeed(mm/s)", "100"},
                {"PlungeSpeed(mm/s)", "10"},
                {"LiftHeight(mm)", "5"},
                {"SpeedDownDistance(mm)", "0"},
                {"StopDelay(second)", "2"},
                {"UseRaxis", "0"},
                {"RotateAxis", "0"},
                {"ObjectRadius(mm)", "0"}};
    for (const auto& k : keys) {
        char buffer[64];
        // The fallback text "missing" matches none of the expected values, so a key that was not
        // written fails the comparison instead of passing by accident.
        GetPrivateProfileString("ImportParameters", k.key, "missing", buffer, sizeof buffer,
                                GetDefaultIniPath());
        EXPECT_STREQ(buffer, k.value) << k.key;
    }
    EXPECT_TRUE(std::filesystem::exists(IniFile()));
}

TEST_F(WorkParameters, ValuesAreConvertedByTheirType) {
    const struct {
        const char* key;
        const char* text;
        // The place of the field inside the block. With it, one table can cover integer and real
        // fields alike; real then tells how the four bytes are to be read.
        size_t offset;
        bool real;
        double expected;
    } cases[] = {
        {"FeedSpeed(mm/s)", "12.5", offsetof(ImportParameters, fFeedSpeed), true, 12.5},
        {"UseGSpeed", "1", offsetof(ImportParameters, nUseGSpeed), false, 1},
        {"SmoothData", "yes", offsetof(ImportParameters, nSmoothData), false, 0},
        {"StopDelay(second)", " -3 ", offsetof(ImportParameters, nStopDelay), false, -3},
        {"TravelSpeed(mm/s)", "2.5e2", offsetof(ImportParameters, fTravelSpeed), true, 250},
        // Texts their fields cannot hold take the field's default, as an absent key does.
        {"StopDelay(second)", " -3s", offsetof(ImportParameters, nStopDelay), false, 2},
        {"RotateAxis", "99999999999", offsetof(ImportParameters, nRotateAxis), false, 0},
        {"ObjectRadius(mm)", "abc", offsetof(ImportParameters, fObjectRadius), true, 0},
        {"LiftHeight(mm)", "1e300", offsetof(ImportParameters, fLiftHeight), true, 5},
        {"SmoothError(mm)", "0.05mm", offsetof(ImportParameters, fSmoothError), true, 0},
    };
    // The rounds build on one another, since earlier keys stay in the file. StopDelay loads as -3
    // in one round and as 2 in a later one, which shows that a text it cannot hold brings back the
    // default and does not leave the previous value standing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.text + "\"");
        EXPECT_TRUE(WriteIniString("ImportParameters", c.key, c.text));
        LoadImportParameters();
        const ImportParameters p = Current();
        const char* field = reinterpret_cast<const char*>(&p) + c.offset;
        if (c.real) {
            float value;
            // The bytes are copied instead of reading through a cast pointer, which would break
            // the aliasing rules. The count 4 is the size of both float and int32_t.
            memcpy(&value, field, 4);
            EXPECT_EQ(value, float(c.expected));
        } else {
            int32_t value;
            memcpy(&value, field, 4);
            EXPECT_EQ(value, int32_t(c.expected));
        }
    }
}

// Texts in the INI that a field cannot hold are not used: the field takes its default, never NaN, a
// clamped extreme or the leading part of the text.
TEST_F(WorkParameters, TextsAFieldCannotHoldLoadAsItsDefault) {
    // One row for a field, with the default it must return to. Several of these are not zero, so a
    // field that was merely zeroed would be noticed.
    const struct {
        const char* key;
        size_t offset;
        bool real;
        double fallback;
    } fields[] = {
        {"FeedSpeed(mm/s)", offsetof(ImportParameters, fFeedSpeed), true, 50},
        {"TravelSpeed(mm/s)", offsetof(ImportParameters, fTravelSpeed), true, 100},
        {"PlungeSpeed(mm/s)", offsetof(ImportParameters, fPlungeSpeed), true, 10},
        {"LiftHeight(mm)", offsetof(ImportParameters, fLiftHeight), true, 5},
        {"ObjectRadius(mm)", offsetof(ImportParameters, fObjectRadius), true, 0},
        {"StopDelay(second)", offsetof(ImportParameters, nStopDelay), false, 2},
        {"RotateAxis", offsetof(ImportParameters, nRotateAxis), false, 0},
        {"UseGSpeed", offsetof(ImportParameters, nUseGSpeed), false, 0},
    };
    // Covers non-finite names, numbers beyond the range, digits followed by other characters and
    // plain words. 1e40 exceeds the largest float, about 3.4e38, and 3000000000 exceeds the
    // largest 32-bit integer, 2147483647.
    const char* const texts[] = {"nan", "-nan", "inf", "-inf", "1e40", "-1e39", "4,000", "1e6x", "12abc",
                                 "0x10", "",    "word", "3000000000", "- 5"};
    // The eight fields meet fourteen texts, less the one number that the five real fields can
    // hold, which makes 112 - 5 = 107 loads.
    for (const auto& f : fields) {
        for (const char* text : texts) {
            // Integers carry "1e40" and "1e6x" as words; reals carry "3000000000" as a number.
            if (f.real && std::string(text) == "3000000000")
                continue;
            SCOPED_TRACE(std::string(f.key) + " = \"" + text + "\"");
            EXPECT_TRUE(WriteIniString("ImportParameters", f.key, text));
            LoadImportParameters();
            const ImportParameters p = Current();
            const char* field = reinterpret_cast<const char*>(&p) + f.offset;
            if (f.real) {
                float value;
                memcpy(&value, field, 4);
                EXPECT_EQ(value, float(f.fallback));
            } else {
                int32_t value;
                memcpy(&value, field, 4);
                EXPECT_EQ(value, int32_t(f.fallback));
            }
        }
        EXPECT_TRUE(WriteIniString("ImportParameters", f.key, nullptr));
    }
    // Values a field holds are taken as written, at the ends of its range too.
    EXPECT_TRUE(WriteIniString("ImportParameters", "FeedSpeed(mm/s)", "3.4e38"));
    // The lowest value of a 32-bit integer. It must be taken as written, so the range check has to
    // include its end.
    EXPECT_TRUE(WriteIniString("ImportParameters", "StopDelay(second)", "-2147483648"));
    // A word can switch this field on as well as a number, and the blanks around it are ignored.
    EXPECT_TRUE(WriteIniString("ImportParameters", "UseGSpeed", " enable "));
    LoadImportParameters();
    EXPECT_EQ(Current().fFeedSpeed, 3.4e38f);
    EXPECT_EQ(Current().nStopDelay, INT32_MIN);
    EXPECT_EQ(Current().nUseGSpeed, 1);
}

// The lift height ends in the Home Z word of hundredths of a millimetre (32 bits): a stored height outside
// 0 to 42949672.95 mm is not clamped into it but takes the field's default; the ends are taken.
TEST_F(WorkParameters, ALiftHeightBeyondItsWordLoadsAsTheDefault) {
    // At a hundredth of a millimetre a unit, the word ends at 4294967295. 42949672 mm needs
    // 4294967200 and fits; 42949800 mm needs 4294980000 and does not. Floats of this size are 4
    // apart, and both numbers are multiples of 4, so they are held exactly.
    const struct {
        const char* text;
        float loaded;
    } cases[] = {
        {"12.5", 12.5f}, {"0", 0.0f},  {"42949672", 42949672.0f}, {"42949800", 5.0f},
        {"1e30", 5.0f},  {"-5", 5.0f}, {"-0.01", 5.0f},           {"3.4e38", 5.0f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(WriteIniString("ImportParameters", "LiftHeight(mm)", c.text));
        LoadImportParameters();
        EXPECT_EQ(Current().fLiftHeight, c.loaded) << c.text;
        // The check used before storing must agree with what a load accepts. Comparing with 5
        // works as long as no accepted row uses 5 itself, because there it stands for a refused
        // text.
        EXPECT_EQ(ImportParameterFits("LiftHeight(mm)", c.text), c.loaded != 5.0f) << c.text;
    }
    EXPECT_TRUE(WriteIniString("ImportParameters", "LiftHeight(mm)", nullptr));
}

TEST_F(WorkParameters, ExchangeCopiesTheBlockBothWays) {
    ImportParameters in{};
    in.fFeedSpeed = 33.25f;
    in.nRotateAxis = 2;
    // Direction 0 copies the caller's block into memory. A nonzero direction copies the other way,
    // which is shown with 7 here and with 1 in Current.
    ExchangeImportParameters(0, &in);
    ImportParameters out;
    ExchangeImportParameters(7, &out);
    // out was not initialised, so equal bytes over the whole size show that the complete block was
    // copied and not just the two fields set above.
    EXPECT_EQ(memcmp(&in, &out, sizeof in), 0);
    ExchangeImportParameters(0, &out);
    const ImportParameters now = Current();
    EXPECT_EQ(memcmp(&now, &in, sizeof in), 0);
    EXPECT_FALSE(std::filesystem::exists(IniFile())); // memory only
}

TEST_F(WorkParameters, OriginTable) {
    // Starting values that no call has set. A refused index must leave them alone, and 4 * 9 gives
    // the 36 checked after the loop.
    double x = 9, y = 9, z = 9, r = 9;
    // Valid slots run from 0 to 11, so 12 is the first beyond the end; slot 11 is used further
    // down as the last valid one.
    for (int index : {-1, 12, 1000}) {
        EXPECT_EQ(GetOriginPoint(index, x, y, z, r), -1);
        SetOriginPoint(index, 1, 1, 2, 3, 4); // ignored
    }
    EXPECT_EQ(x + y + z + r, 36);
    // The result is the flag stored with the point. It is 0 here after the set-up, which differs
    // from the -1 given for an index outside the table.
    EXPECT_EQ(GetOriginPoint(5, x, y, z, r), 0);
    EXPECT_EQ(x + y + z + r, 0);

    // The second argument is the flag that GetOriginPoint later returns; the four coordinates
    // follow it.
    SetOriginPoint(11, 1, 10.5, -2, 3.25, 0);
    EXPECT_EQ(GetOriginPoint(11, x, y, z, r), 1);
    EXPECT_EQ(x, 10.5);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, 3.25);
    EXPECT_EQ(r, 0);
    // The neighbouring slot is still unset, so the write to slot 11 touched no other point there.
    EXPECT_EQ(GetOriginPoint(10, x, y, z, r), 0);
}

// The profile and the configuration are stored separately, each with its own pair of calls. The
// lead set deep inside the configuration is checked through a comparison of the whole entry.
TEST_F(WorkParameters, CurrentControllerRecords) {
    CNC_PROFILE profile{};
    profile.xid = 0x12345678;
    strcpy(profile.name, "CNC-1");
    SetCurrentDeviceInfo(profile);
    CNC_PROFILE gotProfile{};
    EXPECT_EQ(GetCurrentDeviceInfo(gotProfile), 1);
    EXPECT_EQ(gotProfile.xid, 0x12345678u);
    EXPECT_STREQ(gotProfile.name, "CNC-1");

    CNC_CONFIG_ENTRY entry{};
    entry.nXID = 7;
    entry.settings.devPara.axis[0].nLead = 50000;
    SetCurrentDeviceConfig(entry);
    CNC_CONFIG_ENTRY gotEntry{};
    EXPECT_EQ(GetCurrentDeviceConfig(gotEntry), 1);
    EXPECT_EQ(memcmp(&gotEntry, &entry, sizeof entry), 0);
}

} // namespace
