/*
 * Converts jobs from a temporary program folder through a stub planning library and checks the
 * data file, the estimated time and the state left behind. A test writes a job record and its move
 * file, calls StartConvert, waits until IsFinished holds and only then reads results, since the
 * work runs in the background. The stub writes what it was handed into the .dat file, which lets
 * the tests compare it byte by byte. A job text of "hold n" makes the library pause until a
 * .structs.go file appears, which the progress and stop tests rely on. The remaining checks cover
 * number ranges and job names directly.
 */
#include "jobname.h"
#include "qdtesttmp.h"
#include "qndataif.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// readlink adds no closing zero, so the string is built from the returned count. On failure the
// path is empty, rfind gives npos, npos + 1 wraps to 0 and the result is an empty string.
std::string BinFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path(buf, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

// Creates missing parent folders and replaces an existing file. With size 0 it leaves an empty
// file, which is enough for the signal that releases a held library.
void WriteBytes(const fs::path& path, const void* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// A file that is missing yields an empty string, so callers check the size before they copy
// anything out of it.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for at most 10000 sleeps of 1 ms. The last call asks again, so a conversion that ends
// during the final sleep still counts as finished.
bool WaitFinished(CQNDataIF& conversion) {
    for (int i = 0; i < 10000 && !conversion.IsFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return conversion.IsFinished();
}

// A program folder (also drive Q:) holding the stand-in libraries, Parameters.ini and the jobs folder.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-convert-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        // The libraries are copied because one outside the program folder is refused, as a case
        // further down shows.
        for (const char* lib : {"libmotionplan_stub.so", "libmotionplan_stub_noprogress.so"})
            fs::copy_file(BinFolder() + lib, m_folder / lib);
        winport::SetProgramFolder((m_folder.string() + "/").c_str());
        // Drive Q: and m_folder are the same place, so the tests can pass "Q:/Jobs" to the
        // conversion and look at the files through m_folder.
        winport::SetDriveRoot('Q', tmpl.c_str());
        m_conversion.SetLibraryName("motionplan_stub");
    }
    void TearDown() override {
        // The conversion has to end first: a worker still running would use the folder, the drive
        // and the library that the next lines take away.
        m_conversion.StopConvert();
        winport::SetDriveRoot('Q', nullptr);
        winport::SetProgramFolder(nullptr);
        fs::remove_all(m_folder);
    }

    // The whole job name appears twice, as folder and as file: "sub/job" with ".dat" becomes
    // Jobs/sub/job/sub/job.dat. Backslashes are turned into slashes so that std::filesystem splits
    // the name here too.
    fs::path JobFile(const std::string& job, const char* extension) const {
        std::string name = job;
        for (char& c : name)
            if (c == '\\')
                c = '/';
        return m_folder / "Jobs" / name / (name + extension);
    }
    // Writes a job: its record (size bytes of it) and records move records.
    void WriteJob(const std::string& job, const JOB_INFO& info, int records, size_t size = sizeof(JOB_INFO)) {
        // The buffer is never smaller than the record, so the memcpy fits even when the test asks
        // for a shorter file; only size bytes are then written. Bytes past the record are 5A, not
        // zero, so reading them would show.
        std::vector<char> bytes(std::max(size, sizeof info), 0x5A);
        memcpy(bytes.data(), &info, sizeof info);
        WriteBytes(JobFile(job, ".jobinfo"), bytes.data(), size);
        std::vector<char> moves(size_t(records) * kMoveRecordSize, 0x11);
        WriteBytes(JobFile(job, ".structs"), moves.data(), moves.size());
    }
    // The base record that tests alter. Its item count is 30: 5 paths x 2 x 3, with the third copy
    // count of 0 taken as 1. The text must fit szText[0], since strcpy does not check.
    static JOB_INFO Job(const char* text = "") {
        JOB_INFO info;
        memset(&info, 0, sizeof info);
        strcpy(info.szText[0], text);
        info.nPathCount = 5;
        info.nCopies[0] = 2;
        info.nCopies[1] = 3;
        info.nCopies[2] = 0;
        info.dTravelSpeed = 300;
        info.dCutSpeed = 120.5;
        info.dPlungeSpeed = 20;
        info.byOption[3] = 1;
        info.dValue2572[7] = 0.05;
        info.nImageMode = 1;
        info.dImageStartDist = 4;
        info.dImageSpeedLimit = 80;
        info.dSpeedDownDist = 2.5;
        info.nStopDelay = 3;
        info.dObjectRadius = 40;
        info.nRotaryInUse = -1;
        info.nRotaryAxis = 1;
        return info;
    }

    fs::path m_folder;
    CQNDataIF m_conversion;
};

// Follows each input to its place in the data file: the speed rule built from the job and the ini
// file, the identity from the profile, the settings from the entry, and the item count.
TEST_F(Conversion, ConvertsAJobWithItsSpeedsIdentityAndSettings) {
    WriteJob("sub/job", Job(), 8);
    fs::resize_file(JobFile("sub/job", ".structs"), 1000); // 8 whole records and a remainder
    WriteBytes(m_folder / "Parameters.ini", "[Device]\r\nParkingLift(mm)=12.5\r\n", 31);
    CNC_CONFIG_ENTRY entry;
    memset(&entry, 0x33, sizeof entry);
    CNC_PROFILE profile{};
    profile.did[0] = 0xA1;
    profile.did[3] = 0xD4;

    // The second round shows that the library, released after the first, can be loaded again and
    // gives the same result.
    for (int round = 0; round < 2; ++round) {
        // The blanks round the name are trimmed and forward slashes are accepted; the data file
        // path checked below has backslashes throughout.
        ASSERT_EQ(m_conversion.StartConvert("Q:/Jobs", " sub/job ", &entry, &profile), 1);
        EXPECT_EQ(m_conversion.GetTotalCount(), 30);
        EXPECT_EQ(m_conversion.GetRecordCount(), 8);
        ASSERT_TRUE(WaitFinished(m_conversion));
        // The stub's time is 10 plus 1 for each whole move record, so 8 records give 18. The later
        // tests count the same way.
        EXPECT_EQ(m_conversion.GetEstimatedTime(), 18);
        EXPECT_EQ(m_conversion.GetProgress(), 0); // the library is released again
        EXPECT_EQ(GetModuleHandle("motionplan_stub"), nullptr);
    }
    EXPECT_EQ(m_conversion.GetDataFilePath(), "Q:\\Jobs\\sub\\job\\sub\\job.dat");
    EXPECT_EQ(g_JobTravelSpeed, 300.0);
    EXPECT_EQ(g_JobPlungeSpeed, 20.0);

    const std::string data = ReadBytes(JobFile("sub/job", ".dat"));
    // The parts follow one another without gaps: the speed rule at 0 (60 bytes), the identity at
    // 60 (16), the settings at 76 (284) and the item count at 360 (4).
    ASSERT_EQ(data.size(), 60u + 16 + 284 + 4);
    tagSPEEDRULER rule;
    memcpy(&rule, data.data(), sizeof rule);
    // Fifteen values of 4 bytes fill the 60 bytes without padding, which is what makes the memcmp
    // below valid. The lift of 12.5 comes from Parameters.ini, the other distances and the speeds
    // from the job.
    const tagSPEEDRULER expected{1, 1, 4.0f, 80.0f, 1, 0.05f, 120.5f, 300.0f, 20.0f, 12.5f, 2.5f, 3, -1, 1, 40.0f};
    EXPECT_EQ(memcmp(&rule, &expected, sizeof rule), 0);
    uint32_t did[4];
    // Copied out with memcpy because the bytes of a string need not be aligned for a uint32_t.
    memcpy(did, data.data() + 60, sizeof did);
    EXPECT_EQ(did[0], 0xA1u);
    EXPECT_EQ(did[3], 0xD4u);
    EXPECT_EQ(data.substr(76, 284), std::string(284, 0x33));
    int32_t items;
    memcpy(&items, data.data() + 360, sizeof items);
    EXPECT_EQ(items, 30);
}

TEST_F(Conversion, WithoutParametersOrSettingsTheDefaultsApply) {
    JOB_INFO info = Job();
    info.dValue2572[7] = 1e-9; // smoothing off
    WriteJob("plain", info, 0);
    // The jobs folder may also end in a backslash. No profile is passed here, and the settings
    // pointer is null.
    ASSERT_EQ(m_conversion.StartConvert("Q:\\Jobs\\", "plain", nullptr), 1);
    ASSERT_TRUE(WaitFinished(m_conversion));
    EXPECT_EQ(m_conversion.GetEstimatedTime(), 10); // an empty move file converts too
    const std::string data = ReadBytes(JobFile("plain", ".dat"));
    ASSERT_EQ(data.size(), 364u);
    tagSPEEDRULER rule;
    memcpy(&rule, data.data(), sizeof rule);
    EXPECT_EQ(rule.nSmooth, 0);
    EXPECT_EQ(rule.fLiftHeight, 50.0f);
    // The 300 bytes are the identity (16) and the settings (284), both zero when the caller
    // supplies neither.
    EXPECT_EQ(data.substr(60, 300), std::string(300, '\0'));
}

// "ParkingLift(mm)" goes into the converted job's lift word in Z pulses (32-bit signed): at 1000 pulses a
// millimetre the largest lift (a float) that fits is 2147483.5 mm; the next one, the Home Z word's largest
// lift and anything not a non-negative number take the default 50 mm. Without Z settings no pulses can be
// counted (the conversion itself refuses such a job): a finite, non-negative lift is passed on.
TEST_F(Conversion, AParkingLiftBeyondItsWordInZPulsesTakesTheDefault) {
    CNC_CONFIG_ENTRY entry;
    memset(&entry, 0, sizeof entry);
    // Pulses per millimetre work out as the second figure x 10000 / the first: 5000 x 10000 /
    // 50000 is 1000. The first lift past the limit, 2147483.75, would be 2147483750 pulses against
    // a largest value of 2147483647.
    entry.settings.devPara.axis[2] = {50000, 5000, 1000}; // 1000 pulses a millimetre
    const struct {
        const char* text;
        float lift;
        bool settings;
    } cases[] = {{"12.5", 12.5f, true},
                 {"0", 0.0f, true},
                 {"2147483.5", 2147483.5f, true},
                 {"2147483.75", 50.0f, true},
                 {"42949672.95", 50.0f, true},
                 {"1e30", 50.0f, true},
                 {"-5", 50.0f, true},
                 {"0x20", 50.0f, true},
                 {"42949672.95", 42949672.95f, false}};
    // "0x20" would be 32 if hexadecimal were read, so the default of 50 shows that only decimal
    // numbers count. The last case repeats an oversized lift without settings, where it goes
    // through unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.settings ? "" : " without settings"));
        const std::string ini = std::string("[Device]\r\nParkingLift(mm)=") + c.text + "\r\n";
        WriteBytes(m_folder / "Parameters.ini", ini.data(), ini.size());
        WriteJob("lift", Job(), 0);
        ASSERT_EQ(m_conversion.StartConvert("Q:/Jobs", "lift", c.settings ? &entry : nullptr), 1);
        ASSERT_TRUE(WaitFinished(m_conversion));
        const std::string data = ReadBytes(JobFile("lift", ".dat"));
        // Stops the case here if the data file is missing or short, since the memcpy below would
        // read past its end.
        ASSERT_GE(data.size(), sizeof(tagSPEEDRULER));
        tagSPEEDRULER rule;
        memcpy(&rule, data.data(), sizeof rule);
        EXPECT_EQ(rule.fLiftHeight, c.lift);
    }
}

// Each number checked in the unit and range of the word it ends in, after the conversion's rounding: the
// lift in Z pulses rounded to the nearest (to 2147483647), the slow-down in whole Z pulses (to 65535), the
// speeds in whole mm/s (16-bit signed). A job whose own number does not fit is not converted at all.
TEST_F(Conversion, AJobNumberBeyondItsWordIsRefused) {
    // By the same reckoning the first axis has 1 pulse a millimetre, so a lift in millimetres
    // equals its pulses and the rounding at the limit can be tested directly. The second has 1000.
    tagNETAXISPARA perMillimetre{10000, 1, 0}, thousand{50000, 5000, 0};
    EXPECT_TRUE(LiftFitsItsWord(2147483647.0, perMillimetre));
    EXPECT_TRUE(LiftFitsItsWord(2147483647.49, perMillimetre));
    EXPECT_FALSE(LiftFitsItsWord(2147483647.5, perMillimetre)) << "rounds to one past the word";
    EXPECT_FALSE(LiftFitsItsWord(-0.01, perMillimetre));
    // NAN compares false with everything, so a test written only as "too small or too large" would
    // let it through.
    EXPECT_FALSE(LiftFitsItsWord(NAN, perMillimetre));

    const auto rule = [](float lift, float slowDown, float cut, float travel, float plunge) {
        tagSPEEDRULER r{};
        r.fLiftHeight = lift;
        r.fSlowDownDist = slowDown;
        r.fCutSpeed = cut;
        r.fTravelSpeed = travel;
        r.fPlungeSpeed = plunge;
        return r;
    };
    // The first row sits on the limits: 65.535 mm is 65535 pulses, and 32767.9 mm/s drops its
    // fraction to 32767, which still fits 16 bits. Each later row moves a single number out of its
    // range, so the message must name that one.
    const struct {
        tagSPEEDRULER rule;
        const char* unfit; // "" when every word takes its number
    } cases[] = {
        {rule(50, 65.535f, 32767.9f, -32768, 0), ""},
        {rule(50, 65.536f, 10, 10, 10),
         "slow-down distance 65.536 mm is beyond its word (0 to 65535 Z pulses"},
        {rule(50, -1, 10, 10, 10), "slow-down distance -1 mm"},
        {rule(50, 2, 32768, 10, 10), "cut speed 32768 mm/s is beyond its word (-32768 to 32767 mm/s)"},
        {rule(50, 2, 10, -32769, 10), "travel speed -32769 mm/s"},
        {rule(50, 2, 10, 10, NAN), "plunge speed nan mm/s"},
        {rule(2147483.75f, 2, 10, 10, 10),
         "lift 2.14748e+06 mm is beyond its word (0 to 2147483647 Z pulses"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unfit);
        const std::string why = JobWordsUnfit(c.rule, thousand).GetString();
        // The empty text needs a comparison of its own: find("") returns 0 for any string, so the
        // prefix test would accept every message.
        if (*c.unfit == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_EQ(why.find(c.unfit), 0u) << why;
    }
    // 10.24 mm at 6400 Z pulses/mm is 65536 pulses, counted on the decimal as the header's word is; the
    // float's binary value lies just below it and would pass as 65535.
    const tagNETAXISPARA fine{5000, 3200, 0};
    EXPECT_EQ(JobWordsUnfit(rule(50, 10.24f, 10, 10, 10), fine).Find("slow-down distance 10.24 mm"), 0);
    // Just below the limit: 10.2398 x 6400 is 65534.72 pulses, which still fits.
    EXPECT_EQ(JobWordsUnfit(rule(50, 10.2398f, 10, 10, 10), fine), "");

    // Through the conversion: a slow-down of 100 mm (100000 Z pulses) leaves no data file and no time.
    CNC_CONFIG_ENTRY entry;
    memset(&entry, 0, sizeof entry);
    entry.settings.devPara.axis[2] = thousand;
    JOB_INFO info = Job();
    info.dSpeedDownDist = 100;
    WriteJob("slow", info, 0);
    // The start itself succeeds, because the number is refused only during the run. The refusal
    // shows as an estimated time of 0 and a data file that does not exist.
    ASSERT_EQ(m_conversion.StartConvert("Q:/Jobs", "slow", &entry), 1);
    ASSERT_TRUE(WaitFinished(m_conversion));
    EXPECT_EQ(m_conversion.GetEstimatedTime(), 0);
    EXPECT_FALSE(fs::exists(JobFile("slow", ".dat")));
}

// The record is 2740 bytes. One byte less is refused, while a longer file is accepted and its
// extra bytes are ignored.
TEST_F(Conversion, AContextRecordMustBeWhole) {
    struct Case {
        size_t size;
        int loaded;
    } cases[] = {{2740, 1}, {2739, 0}, {2800, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        WriteJob("sized", Job(), 1, c.size);
        CString path;
        path.Format("Q:\\Jobs\\sized\\sized.jobinfo");
        EXPECT_EQ(m_conversion.LoadJobInfo(path), c.loaded);
        EXPECT_EQ(m_conversion.StartConvert("Q:\\Jobs", "sized", nullptr), c.loaded);
        // Holds for the refused sizes too, since a start that fails leaves the conversion in the
        // finished state.
        EXPECT_TRUE(WaitFinished(m_conversion));
    }
    EXPECT_EQ(m_conversion.LoadJobInfo("Q:\\Jobs\\none\\none.jobinfo"), 0);
}

TEST_F(Conversion, AFailedStartLeavesItFinishedWithThePreviousResult) {
    WriteJob("good", Job(), 3);
    ASSERT_EQ(m_conversion.StartConvert("Q:\\Jobs", "good", nullptr), 1);
    ASSERT_TRUE(WaitFinished(m_conversion));
    // 10 plus 3 move records. This result has to survive every failed start below, so it differs
    // from the 0 that a failed run would leave.
    ASSERT_EQ(m_conversion.GetEstimatedTime(), 13);
    WriteJob("nomoves", Job(), 0);
    // The file has to go altogether; an empty move file is a valid job and would convert.
    fs::remove(JobFile("nomoves", ".structs"));

    struct Case {
        const char* what;
        const char* job;
        const char* library;
    } cases[] = {
        {"library missing", "good", "motionplan_none"},
        {"progress entry missing", "good", "motionplan_stub_noprogress"},
        {"library outside the program folder", "good", "/tmp/motionplan_stub"},
        {"move file missing", "nomoves", "motionplan_stub"},
        {"context file missing", "absent", "motionplan_stub"},
        {"parent folder", "../Jobs/good", "motionplan_stub"},
        {"inner parent folder", "good/../good", "motionplan_stub"},
        {"absolute path", "/Jobs/good", "motionplan_stub"},
        {"drive", "Q:good", "motionplan_stub"},
        {"control character", "go\x01od", "motionplan_stub"},
        {"empty", "  ", "motionplan_stub"},
    };
    // The cases share one conversion object, so each of them also shows that the failure before it
    // left nothing running.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_conversion.SetLibraryName(c.library);
        EXPECT_EQ(m_conversion.StartConvert("Q:\\Jobs", c.job, nullptr), 0);
        EXPECT_TRUE(m_conversion.IsFinished());
        EXPECT_EQ(m_conversion.GetEstimatedTime(), 13);
        EXPECT_EQ(m_conversion.GetProgress(), 0);
    }
    // This library can be loaded and fails only when its progress entry is looked up, so the
    // refusal has to release it again.
    EXPECT_EQ(GetModuleHandle("motionplan_stub_noprogress"), nullptr);
}

// The output is opened during the run, so the start still returns 1. The time of 0 marks the
// failure; a successful run of two records would give 12.
TEST_F(Conversion, ResultZeroWhenTheDataFileCannotBeWritten) {
    WriteJob("locked", Job(), 2);
    fs::create_directories(JobFile("locked", ".dat")); // a folder where the data file belongs
    ASSERT_EQ(m_conversion.StartConvert("Q:\\Jobs", "locked", nullptr), 1);
    ASSERT_TRUE(WaitFinished(m_conversion));
    EXPECT_EQ(m_conversion.GetEstimatedTime(), 0);
}

TEST_F(Conversion, ProgressIsPolledAndStopWaitsForTheLibrary) {
    m_conversion.StopConvert(); // nothing runs: returns at once
    EXPECT_EQ(m_conversion.GetProgress(), 0);
    // The library stops at record 5 of 10, so the progress settles at 50 and stays there until the
    // .structs.go file appears.
    WriteJob("held", Job("hold 5"), 10);
    ASSERT_EQ(m_conversion.StartConvert("Q:\\Jobs", "held", nullptr), 1);
    int progress = 0;
    // Polls because the worker needs time to load the library and reach the hold. The limit on the
    // rounds keeps a broken progress value from hanging the test.
    for (int i = 0; i < 10000 && progress != 50; ++i) {
        progress = m_conversion.GetProgress();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(progress, 50);
    EXPECT_FALSE(m_conversion.IsFinished());
    // A second start while one runs is refused and changes nothing.
    EXPECT_EQ(m_conversion.StartConvert("Q:\\Jobs", "held", nullptr), 0);
    EXPECT_FALSE(m_conversion.IsFinished());

    std::atomic<bool> stopped{false};
    // StopConvert blocks until the library ends, so it runs on a thread of its own while this one
    // checks that it waits and then releases the library.
    std::thread stopper([&] {
        m_conversion.StopConvert();
        stopped = true;
    });
    // Gives the other thread time to enter StopConvert. Had it returned without waiting, stopped
    // would normally be true by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stopped); // the library goes on to the end
    WriteBytes(JobFile("held", ".structs.go"), "", 0);
    // The join comes before the results are read, and it must happen in this scope because the
    // thread holds references to stopped and m_conversion.
    stopper.join();
    EXPECT_TRUE(m_conversion.IsFinished());
    // 10 plus all 10 records: the stop did not cut the work short.
    EXPECT_EQ(m_conversion.GetEstimatedTime(), 20);
    EXPECT_EQ(m_conversion.GetProgress(), 0);
}

TEST_F(Conversion, StopGivesUpAfterItsBoundAndTheWorkerStillFinishes) {
    WriteJob("slow", Job("hold 1"), 4);
    ASSERT_EQ(m_conversion.StartConvert("Q:\\Jobs", "slow", nullptr), 1);
    {
        // The block limits the fake clock to the stop. The waits after it need real time to pass,
        // because they depend on the worker.
        winport::FakeClock clock; // each 20 ms sleep of the wait moves it on
        const ULONGLONG start = GetTickCount64();
        m_conversion.StopConvert();
        // The clock is the only sign of how long the wait lasted, as StopConvert gives up here
        // without reporting it.
        EXPECT_GE(GetTickCount64() - start, kConvertStopWait);
    }
    EXPECT_FALSE(m_conversion.IsFinished());
    // Without this file the worker would stay in the hold, and the folder and library would still
    // be in use at TearDown.
    WriteBytes(JobFile("slow", ".structs.go"), "", 0);
    ASSERT_TRUE(WaitFinished(m_conversion));
    EXPECT_EQ(m_conversion.GetEstimatedTime(), 14);
    // The release of the library is waited for separately instead of being taken as done once
    // IsFinished holds.
    for (int i = 0; i < 10000 && GetModuleHandle("motionplan_stub"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(GetModuleHandle("motionplan_stub"), nullptr);
}

// The name is judged step by step between separators: an empty step, "." or ".." is refused, which
// rules out "job\\" and "a\\\\b", while "..job" passes because dots that only begin a longer name
// lead nowhere. Colons and control characters, 7F included, are refused anywhere.
TEST(JobName, StaysInsideTheJobsFolder) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"JOB1", true},        {"sub\\job", true},    {"a.b", true},        {"..job", true},
        {"", false},           {"..", false},         {".", false},         {"sub\\..\\x", false},
        {"\\abs", false},      {"C:job", false},      {"job\\", false},     {"a\\\\b", false},
        {"job:stream", false}, {"a\tb", false},       {"a\x7f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeJobName(c.name), c.safe) << c.name;
    // The second byte of a double-byte character is no separator.
    EXPECT_TRUE(IsSafeJobName("\x81\x5C" "..\\x"));
}

} // namespace
