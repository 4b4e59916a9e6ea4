/*
 * Checks the station's helpers for INI settings, log files, folder creation and on/off words,
 * mostly by comparing the files they leave on disk byte for byte. The fixture's tests share a
 * temporary folder, which is both the program folder and drive T:, and a fake clock that dates the
 * log lines. The log switches are kept once read, so a test has to write the INI file first, then
 * reset them, then log. The race test at the end stands apart, with its own folder, the real clock
 * and two programs working on one INI file.
 */
#include "common/stationhelpers.h"
#include "config/workparameters.h"
#include "programsatonce.h"
#include "qdtesttmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// 5 March 2024 14:03:09 UTC.
constexpr int64_t kMarch5 = 1709647389000;

// Binary mode keeps every \r and \n as stored, which the byte comparisons rely on. A file that
// can't be opened reads as empty text, so a missing file shows up as a failed comparison.
std::string ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh program folder (also drive T:) on the fake clock of 5 March 2024, local time UTC.
class StationHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        std::string tmpl = qdtest::TempPath("quendry-helpers-XXXXXX");
        // mkdtemp replaces the X's in place, so tmpl holds the real folder name only from here on.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // The closing slash matters: the tests append bare file names to m_folder.
        m_folder = std::string(tmpl) + "/";
        winport::SetProgramFolder(m_folder.c_str());
        winport::SetDriveRoot('T', tmpl.c_str());
        // Drops switches kept from an earlier test, whose INI file lay in another folder.
        ResetLogFileSettings();
    }
    void TearDown() override {
        ResetLogFileSettings();
        winport::SetDriveRoot('T', nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    std::string Ini() const { return ReadNative(m_folder + "quendry_tests.ini"); }
    // Removing the file first leaves exactly these two keys, in this order, for tests that compare
    // the whole file. The reset comes last so that the next WriteLogFile reads the new values.
    void SetLogKeys(const char* logFile, const char* logList) {
        std::filesystem::remove(m_folder + "quendry_tests.ini");
        EXPECT_TRUE(WriteIniString("System", "LogFile", logFile));
        EXPECT_TRUE(WriteIniString("System", "LogList", logList));
        ResetLogFileSettings();
    }

    // As a member it is built before SetUp runs, so the fake time already holds when the helpers
    // are first called.
    winport::FakeClock m_clock{5000, kMarch5};
    std::string m_folder;
};

TEST_F(StationHelpers, ProgramFolderAndDefaultIniFile) {
    const CString folder = GetModuleFolder();
    EXPECT_EQ(folder, winport::WindowsPath(m_folder));
    EXPECT_EQ(folder.Right(1), "\\");
    // The test program has no extension, so its INI file is its name with ".ini" added.
    EXPECT_EQ(GetDefaultIniPath(), folder + "quendry_tests.ini");
}

TEST_F(StationHelpers, IniReadsWriteBackWhatTheyRead) {
    EXPECT_EQ(GetIniString("System", "LogFile", "0"), "0");
    EXPECT_EQ(Ini(), "[System]\r\nLogFile=0\r\n"); // a missing key appears with its default

    EXPECT_TRUE(WriteIniString("System", "LogList", "cnc,output", ""));
    // The key exists now, so the default "none" is neither returned nor written.
    EXPECT_EQ(GetIniString("System", "LogList", "none"), "cnc,output");
    EXPECT_EQ(GetIniString("Machine", "LastUsed", ""), "");
    EXPECT_EQ(Ini(), "[System]\r\nLogFile=0\r\nLogList=cnc,output\r\n[Machine]\r\nLastUsed=\r\n");

    // A named file is used instead of the program's own.
    const CString other = winport::WindowsPath(m_folder) + "Parameters.ini";
    EXPECT_EQ(GetIniString("Device", "ParkingLift(mm)", "50", other), "50");
    EXPECT_EQ(ReadNative(m_folder + "Parameters.ini"), "[Device]\r\nParkingLift(mm)=50\r\n");
}

TEST_F(StationHelpers, IniValueLongerThanTheBufferIsNotCutInTheFile) {
    const std::string longValue(kIniValueMax + 100, 'v');
    const std::string content = "[Long]\r\nKey=" + longValue + "\r\n";
    std::ofstream(m_folder + "quendry_tests.ini", std::ios::binary) << content;
    EXPECT_EQ(GetIniString("Long", "Key", "").GetLength(), kIniValueMax);
    // The value is 100 characters over the limit and the caller gets it cut. Since a read may
    // write back, writing the cut text would lose those 100 characters for good.
    EXPECT_EQ(Ini(), content);
}

TEST_F(StationHelpers, LogSwitchAndLogList) {
    const std::string gbkYes = winport::Utf8ToAcpString("是");
    const struct {
        const char* logFile;
        const char* logList;
        const char* name;
        const char* file; // written file, or nullptr
    } cases[] = {
        {"enable", "cnc,output", "cnc", "20240305-cnc.log"},
        {"EnAbLe", "cnc,output", "output", "20240305-output.log"},
        {"1", "cnc", "cnc", "20240305-cnc.log"},
        {"yes", "cnc", "cnc", "20240305-cnc.log"},
        {gbkYes.c_str(), "cnc", "cnc", "20240305-cnc.log"},
        {"0", "cnc", "cnc", nullptr},
        {"NO", "cnc", "cnc", nullptr},
        {"", "cnc", "cnc", nullptr},
        {"TRUE", "cnc", "cnc", nullptr}, // unlike IsEnabledText
        {"OK", "cnc", "cnc", nullptr},
        {"1", "cnc,output", "put", "20240305-put.log"}, // any part of the list text counts
        {"1", "cnc,output", "shm", nullptr},
        {"1", " CNC,Output ", " Cnc ", "20240305-Cnc.log"}, // trimmed, matched without case
        {"1", "", "cnc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.logFile) + " / " + c.logList + " / " + c.name);
        // Each row starts from a new INI file, and the loop below deletes the log it finds, so the
        // count belongs to this row alone.
        SetLogKeys(c.logFile, c.logList);
        WriteLogFile(c.name, "x");
        int logs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            if (entry.path().extension() == ".log") {
                ++logs;
                // Where no log is expected, "(none)" matches no file name, so the failure message
                // names the stray file.
                EXPECT_EQ(entry.path().filename().string(), c.file ? c.file : "(none)");
                std::filesystem::remove(entry.path());
            }
        }
        // Needed beside the name check, which never runs when no log was written.
        EXPECT_EQ(logs, c.file ? 1 : 0);
    }
}

TEST_F(StationHelpers, LogLinesByteForByteInDailyFiles) {
    SetLogKeys("1", "cnc");
    WriteLogFile("cnc", "Connected");
    // 61 seconds take the clock from 14:03:09 to 14:04:10.
    m_clock.Advance(61000);
    WriteLogFile("cnc", "Connect String x\r\n"); // the caller's own line end stays
    WriteLogFile("cnc", "no time", TRUE);
    WriteLogFile("cnc", "\r\n");
    WriteLogFile("cnc", "\n");
    WriteLogFile("cnc", "\r");
    WriteLogFile("cnc", "");
    // The second line shows two line ends, the caller's and the log's own. Texts that are nothing
    // but a line end go in bare, without time or added ending, while the empty text still gets
    // both.
    const std::string day1 =
        "14:03:09: Connected\r\n14:04:10: Connect String x\r\n\r\nno time\r\n\r\n\n\r14:04:10: \r\n";
    EXPECT_EQ(ReadNative(m_folder + "20240305-cnc.log"), day1);

    m_clock.Advance(10 * 3600 * 1000); // 00:04:10 of the next day: a new file
    WriteLogFile("cnc", "next day");
    EXPECT_EQ(ReadNative(m_folder + "20240306-cnc.log"), "00:04:10: next day\r\n");
    EXPECT_EQ(ReadNative(m_folder + "20240305-cnc.log"), day1); // left as it was
    // The switches were read once and written back.
    EXPECT_EQ(Ini(), "[System]\r\nLogFile=1\r\nLogList=cnc\r\n");
}

TEST_F(StationHelpers, LogNameThatIsAPathIsAlwaysWritten) {
    SetLogKeys("0", "");
    const CString path = winport::WindowsPath(m_folder) + "logs\\deep\\mine.txt";
    WriteLogFile(path, "line");
    // The drive form with forward slashes reaches the same file as the path above, and the line is
    // appended.
    WriteLogFile("T:/logs/deep/mine.txt", "again", TRUE);
    EXPECT_EQ(ReadNative(m_folder + "logs/deep/mine.txt"), "14:03:09: line\r\nagain\r\n");
}

TEST_F(StationHelpers, MakeDirectoryPathCreatesFoldersButNotTheFileName) {
    const std::string gbkTrail5C = "f\x81\x5c"; // a double-byte character whose trail byte is '\'
    const struct {
        std::string path;
        std::vector<std::string> made;
        std::vector<std::string> notMade;
    } cases[] = {
        {"T:\\a\\b\\log.txt", {"a", "a/b"}, {"a/b/log.txt"}},
        {"T:/c/d/", {"c", "c/d"}, {}},
        {"T:\\e", {}, {"e"}},
        {"T:\\a\\b\\again.txt", {"a/b"}, {"a/b/again.txt"}}, // existing folders are fine
        {"T:\\" + gbkTrail5C + "\\g\\x.txt", {}, {"f", "g"}},
    };
    // The rows share one folder and build on each other: the fourth finds a/b already made by the
    // first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MakeDirectoryPath(c.path.c_str());
        for (const auto& made : c.made)
            EXPECT_TRUE(std::filesystem::is_directory(m_folder + made)) << made;
        for (const auto& notMade : c.notMade)
            EXPECT_FALSE(std::filesystem::exists(m_folder + notMade)) << notMade;
    }
    // This folder is looked up through NativePath because its name on disk need not be the same
    // bytes as in the code page.
    const CString gbkFolder = ("T:\\" + gbkTrail5C + "\\g").c_str();
    EXPECT_TRUE(std::filesystem::is_directory(winport::NativePath(gbkFolder)));
    int startingWithF = 0; // no folder was cut at the trail byte
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        startingWithF += entry.path().filename().string()[0] == 'f';
    EXPECT_EQ(startingWithF, 1);
}

TEST(IsEnabledText, WordsAndNumbers) {
    const struct {
        const char* text;
        bool on;
    } cases[] = {
        {"ENABLE", true}, {" enable ", true}, {"True", true},     {"yes", true},    {"ok", true},
        {"1", true},      {"42abc", true},    {"0", false},       {"-3", false},    {"", false},
        {"no", false},    {"on", false},      {"disable", false}, {nullptr, false},
    };
    // A leading number counts even with text behind it, so "42abc" is on, but it has to be above
    // zero: "-3" is off.
    for (const auto& c : cases)
        EXPECT_EQ(IsEnabledText(c.text), c.on) << (c.text ? c.text : "(null)");
    EXPECT_TRUE(IsEnabledText(winport::Utf8ToAcp(" 是 ")));
}

} // namespace

namespace {

// The station loading its work parameters (each key read and written back) while another program saves
// one of them, on the real clock: every save the other program is told succeeded is still there when it
// reads it back, never undone by a value the loader read just before.
TEST(StationSettingsRace, ALoadRacingAnotherProgramsSavesUndoesNone) {
    std::string tmpl = qdtest::TempPath("quendry-race-XXXXXX");
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string folder = tmpl + "/";
    winport::SetProgramFolder(folder.c_str());
    // Puts the key in the file before either program starts.
    ASSERT_TRUE(WriteIniString("ImportParameters", "FeedSpeed(mm/s)", "0"));
    const std::string done = folder + "saver-done";
    constexpr int kSaves = 200;
    const qdtest::ProgramsRun run = qdtest::RunProgramsAtOnce(2, [&](int program) {
        if (program == 0) {
            int loads = 0;
            // The cap on loads ends the loop even if the saver never leaves its marker file.
            while (!std::filesystem::exists(done) && loads < 100000) {
                LoadImportParameters();
                ++loads;
            }
            return std::to_string(loads);
        }
        std::string found;
        const auto holds = [](const std::string& value) {
            char back[32] = "";
            // Read directly, because GetIniString could write the value back and so disturb the
            // race being watched.
            GetPrivateProfileString("ImportParameters", "FeedSpeed(mm/s)", "", back, sizeof back,
                                    GetDefaultIniPath());
            return value == back ? std::string() : std::string(back);
        };
        // Every save has a new value, so a restored old one can be told apart. If the loader reads
        // 41, the saver stores 42 and the loader then writes 41 back, the report says that save 42
        // was undone and the file holds 41.
        for (int i = 1; i <= kSaves; ++i) {
            const std::string value = std::to_string(i);
            if (!WriteIniString("ImportParameters", "FeedSpeed(mm/s)", value.c_str())) {
                found += "save " + value + " failed\n";
                continue;
            }
            // The loader's turn; then the save must still be there.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const std::string other = holds(value);
            if (!other.empty())
                found += "save " + value + " undone: the file holds " + other + "\n";
        }
        // Written after the last check, so the loader keeps loading through all the saves.
        std::ofstream(done) << "done";
        return found;
    });
    // Cleaning up comes before the checks, since a failing ASSERT leaves the test at once.
    winport::SetProgramFolder(nullptr);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(run.whyNot, "");
    // With no load at all there was no race, and an empty report from the saver would prove
    // nothing.
    EXPECT_GT(std::atoi(run.reports[0].c_str()), 0) << "the loader ran";
    EXPECT_EQ(run.reports[1], "");
}

} // namespace
