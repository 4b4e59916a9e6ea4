// The station's job conversion through the two entry points, bound by name from the library loaded as
// the station loads it: move files written record by record, converted into data files whose header words
// show how the records were grouped, joined and normalised; failures that leave no data file; the stop flag.
#include "filesizelimit.h"
#include "motionplan.h"
#include "qdtesttmp.h"
#include "stationjobbuild.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kStart = 5120; // bytes before the first move record

struct Entry {
    HMODULE library = nullptr;
    QNTransGetFinishedProc progress = nullptr;
    QNTransDataProc convert = nullptr;
};

// Loads the library and binds both entry points by name, as the station does at each conversion.
Entry Bind() {
    Entry e;
    e.library = LoadLibrary("motionplan");
    if (e.library) {
        e.progress =
            reinterpret_cast<QNTransGetFinishedProc>(GetProcAddress(e.library, "QNTransGetFinished"));
        e.convert = reinterpret_cast<QNTransDataProc>(GetProcAddress(e.library, "QNTransData"));
    }
    return e;
}

// A move file written record by record.
struct Moves {
    std::vector<tagMOVESTRUCT> records;

    Moves& Move(uint16_t kind, double x, double y, double z) {
        records.push_back(StationMove(kind, x, y, z));
        return *this;
    }
    Moves& Rapid(double x, double y, double z) { return Move(MOVESTRUCT_RAPID, x, y, z); }
    Moves& Feed(double x, double y, double z) { return Move(MOVESTRUCT_FEED, x, y, z); }
    // An arc whose record contributes no point: its coordinates are not read.
    Moves& ArcWithoutPoint() {
        Move(MOVESTRUCT_ARC_CCW, NAN, NAN, NAN);
        records.back().byFlags = 1;
        return *this;
    }
    Moves& Param(char letter, double value) {
        tagMOVESTRUCT r = StationMove(MOVESTRUCT_PARAM);
        r.cParamLetter = letter;
        r.dParamValue = value;
        records.push_back(r);
        return *this;
    }
    // A square of side 10 at depth z, entered and left at the travel height 2.
    Moves& Square(double x, double y, double z) {
        Rapid(x, y, 2)
            .Feed(x, y, z)
            .Feed(x + 10, y, z)
            .Feed(x + 10, y + 10, z)
            .Feed(x, y + 10, z)
            .Feed(x, y, z);
        return Rapid(x, y, 2);
    }
};

CNC_CONFIG_ENTRY Config() {
    return StationConfig();
}

tagSPEEDRULER Rule() {
    tagSPEEDRULER r = StationRule();
    r.fSlowDownDist = 2;
    r.nSpindleDelay = 3;
    return r;
}

JOB_INFO Job(int32_t pathCount = 4) {
    return StationJob(pathCount);
}

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint16_t Word(const std::vector<uint8_t>& d, int w) {
    return (uint16_t)(d[2 * w] | d[2 * w + 1] << 8);
}

int32_t Long(const std::vector<uint8_t>& d, int w) {
    return (int32_t)((uint32_t)Word(d, w) | (uint32_t)Word(d, w + 1) << 16);
}

// A jobs folder mapped to drive Q:, so the paths are the Windows paths the station builds.
class StationConversion : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("motionplan-convert-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_root = tmpl;
        winport::SetDriveRoot('Q', tmpl.c_str());
        m_entry = Bind();
        ASSERT_NE(m_entry.progress, nullptr);
        ASSERT_NE(m_entry.convert, nullptr);
    }
    void TearDown() override {
        if (m_entry.library)
            FreeLibrary(m_entry.library);
        winport::SetDriveRoot('Q', nullptr);
        fs::remove_all(m_root);
    }

    // Writes <root>/Jobs/<folder>/<file> and returns its path as the station gives it.
    std::string WriteMoves(const Moves& m, const std::string& folder = "job",
                           const std::string& file = "job.structs") {
        const fs::path dir = m_root / "Jobs" / folder;
        fs::create_directories(dir);
        std::ofstream out(dir / file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(m.records.data()),
                  (std::streamsize)(m.records.size() * sizeof(tagMOVESTRUCT)));
        return "Q:\\Jobs\\" + folder + "\\" + file;
    }
    fs::path DataFile(const std::string& folder = "job", const std::string& file = "job.dat") const {
        return m_root / "Jobs" / folder / file;
    }

    uint32_t Convert(const std::string& path, JOB_INFO job = Job(), volatile int32_t* stop = nullptr) {
        CNC_CONFIG_ENTRY config = Config();
        tagSPEEDRULER rule = Rule();
        const uint32_t did[4] = {1, 2, 3, 4};
        volatile int32_t noStop = 0;
        return m_entry.convert(&job, did, &config, path.c_str(), &rule, stop ? stop : &noStop);
    }

    fs::path m_root;
    Entry m_entry;
};

// The check as the header holds it: the XOR of the move records, each byte XORed with the binding of
// the file tag (first eight bytes: tag character i + 3 turned left by three bits; last eight: character
// i + 5 with its bits reversed).
void ExpectCheckBoundToTag(const std::vector<uint8_t>& d) {
    uint8_t check[16] = {};
    for (size_t at = kStart; at + 16 < d.size(); at += 16)
        for (int i = 0; i < 16; ++i)
            check[i] ^= d[at + i];
    uint8_t tag[8];
    for (int i = 0; i < 8; ++i)
        tag[i] = (uint8_t)Word(d, 1 + i);
    for (int i = 0; i < 16; ++i) {
        uint8_t bind = 0;
        if (i < 8) {
            bind = std::rotl(tag[(i + 3) % 8], 3);
        } else {
            const uint8_t c = tag[(i + 5) % 8];
            for (int b = 0; b < 8; ++b)
                if (c & (1 << b))
                    bind |= (uint8_t)(0x80 >> b);
        }
        EXPECT_EQ(d[2 * 159 + i], (uint8_t)(check[i] ^ bind)) << "check byte " << i;
    }
}

} // namespace

TEST_F(StationConversion, WritesACompleteDataFileBesideTheMoveFile) {
    Moves m;
    m.Square(0, 0, -1).Square(20, 0, -2);
    // A helix of two turns of radius 5 down to -3, then a rapid away.
    m.Rapid(45, 0, 2).Feed(45, 0, 0);
    for (int i = 1; i <= 72; ++i) {
        const double a = i * 3.14159265 / 18;
        m.Feed(40 + 5 * std::cos(a), 5 * std::sin(a), -3.0 * i / 72);
    }
    m.Rapid(0, 0, 10);
    const uint32_t seconds = Convert(WriteMoves(m));
    // Two squares of 40 mm and about 63 mm of helix at 20 mm/s.
    ASSERT_GE(seconds, 7u);
    EXPECT_EQ(m_entry.progress(), 100);

    const std::vector<uint8_t> d = ReadAll(DataFile());
    ASSERT_GE(d.size(), (size_t)kStart + 16);
    ASSERT_EQ((d.size() - kStart) % 16, 0u);
    EXPECT_EQ(Word(d, 0), CTRL_FILE_NET);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Word(d, 1 + i), (uint16_t)CTRL_FILE_TAG[i]);
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data() + 180), "job");
    EXPECT_EQ(Word(d, d.size() / 2 - 8), CTRL_END_MARK);
    // Extent in whole millimetres: X 0 to 45, Y -5 to 10; depths 0 to 3 below the surface, travel 2 above.
    EXPECT_EQ(Word(d, 73), 0);
    EXPECT_EQ(Word(d, 74), 45);
    EXPECT_EQ((int16_t)Word(d, 75), -5);
    EXPECT_EQ(Word(d, 76), 10);
    EXPECT_EQ((int16_t)Word(d, 77), -200);
    EXPECT_EQ(Word(d, 78), 300);
    EXPECT_EQ(Word(d, 158), 3);    // spindle delay
    EXPECT_EQ(Word(d, 177), 2000); // slow-down distance, Z pulses
    EXPECT_EQ(Long(d, 184), 0);    // the surface is the top of the cut range
    EXPECT_EQ(Word(d, 186), 1);
    EXPECT_EQ(Word(d, 187), 1);
    EXPECT_EQ(Word(d, 210), 1); // one tool section
    EXPECT_EQ(Word(d, 212), 0xFFFF);
    EXPECT_EQ(Long(d, 232), (int32_t)((d.size() - kStart) / 16));
    EXPECT_EQ(Long(d, 88), 10000); // lift
    ExpectCheckBoundToTag(d);

    // The header's running time is the one the file replays to.
    CFile f;
    ASSERT_TRUE(f.Open(DataFile().c_str(), CFile::modeRead | CFile::typeBinary));
    const int replayed = MachineStimulateOut(f);
    EXPECT_EQ(Long(d, 234), replayed);
    EXPECT_EQ(seconds, (uint32_t)std::max(replayed, 1));
}

TEST_F(StationConversion, GroupsJoinsAndNormalisesTheMoves) {
    struct Case {
        const char* name;
        Moves moves;
        int minX, maxX, minY, maxY; // words 73 to 76
        int minZ, maxZ;             // words 77, 78: hundredths of a millimetre below the surface, a half
                                    // away from zero
        int surfaceOffset;          // words 184-185, Z pulses
        int travel, cut;            // words 236-237 and 240-241, mm
    };
    const Case cases[] = {
        {"a job that starts with a feed starts at the origin",
         Moves().Feed(10, 0, -1).Feed(10, 10, -1).Rapid(10, 10, 5), 0, 10, 0, 10, 0, 100, 0, 0, 20},
        {"rapid, feed, feed, rapid: one polyline of four points",
         Moves().Rapid(5, 5, 2).Feed(5, 5, -1).Feed(25, 5, -1).Rapid(25, 5, 2), 5, 25, 5, 6, -200, 100, 0, 7,
         23},
        {"an arc without a point opens a polyline that the next rapid closes",
         Moves()
             .Rapid(0, 0, 2)
             .Feed(0, 0, -1)
             .Feed(10, 0, -1)
             .Rapid(10, 20, 2)
             .ArcWithoutPoint()
             .Rapid(30, 0, 2)
             .Feed(30, 0, -1)
             .Feed(30, 10, -1)
             .Rapid(30, 10, 2),
         0, 30, 0, 20, -200, 100, 0, 48, 26},
        {"unknown kinds and parameter letters are passed over",
         Moves()
             .Rapid(5, 5, 2)
             .Move(7, NAN, NAN, NAN)
             .Param('X', NAN)
             .Feed(5, 5, -1)
             .Feed(25, 5, -1)
             .Rapid(25, 5, 2),
         5, 25, 5, 6, -200, 100, 0, 7, 23},
        {"contour passes that plunge again where they ended are joined",
         Moves().Square(0, 0, -1).Square(0, 0, -2), 0, 10, 0, 10, -200, 200, 0, 0, 84},
        {"a path that only moves in Z walks to the last point",
         Moves().Rapid(5, 5, 2).Feed(5, 5, -1).Rapid(5, 5, 2).Feed(5, 5, -2).Rapid(5, 5, 2), 5, 6, 5, 6, -200,
         200, 0, 7, 4},
        {"cut range below zero, travel above: depths",
         Moves().Rapid(0, 0, 5).Feed(0, 0, -1).Feed(10, 0, -5).Rapid(10, 0, 5), 0, 10, 0, 1, -500, 500, 0, 0,
         17},
        {"heights already depths, travel at the surface",
         Moves().Rapid(0, 0, 0).Feed(0, 0, 1).Feed(10, 0, 5).Rapid(10, 0, 0), 0, 10, 0, 1, 0, 500, 0, 0, 12},
        {"cut range across zero", Moves().Rapid(0, 0, 5).Feed(0, 0, 2).Feed(10, 0, -1).Rapid(10, 0, 5), 0, 10,
         0, 1, -300, 300, 2000, 0, 13},
        // Every edge and height a half away from zero on its decimal, alike on both sides: the work from x
        // -12.7 to -2.5 is -13 to -3 (not -12 to -2, a frame 0.7 mm short of the work), y -0.5 widened to
        // 0.5 is -1 to 1, the travel 2.54 above the surface -254 hundredths (not -253).
        {"a job left of and below the origin at typed decimals",
         Moves().Rapid(-12.7, -0.5, 2.54).Feed(-12.7, -0.5, -1.27).Feed(-2.5, -0.5, -1.27).Rapid(-2.5, -0.5, 2.54),
         -13, -3, -1, 1, -254, 127, 0, 13, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(Convert(WriteMoves(c.moves)), 1u);
        const std::vector<uint8_t> d = ReadAll(DataFile());
        ASSERT_GE(d.size(), (size_t)kStart);
        EXPECT_EQ((int16_t)Word(d, 73), c.minX);
        EXPECT_EQ((int16_t)Word(d, 74), c.maxX);
        EXPECT_EQ((int16_t)Word(d, 75), c.minY);
        EXPECT_EQ((int16_t)Word(d, 76), c.maxY);
        EXPECT_EQ((int16_t)Word(d, 77), c.minZ);
        EXPECT_EQ((int16_t)Word(d, 78), c.maxZ);
        EXPECT_EQ(Long(d, 184), c.surfaceOffset);
        EXPECT_EQ(Long(d, 236), c.travel);
        EXPECT_EQ(Long(d, 240), c.cut);
    }
}

// Heights on halves of the header's hundredths: a travel height and a cut range typed in thousandths, the
// depths measured from the cut range on their decimals. Words 77 and 78 (the lowest and highest depth) are
// the exact depths a half away from zero: 1.005 mm of travel over a cut from -1.275 to -100.125 is -101
// hundredths, where the depth worked out in binary was -1.00499999 and gave -100.
TEST_F(StationConversion, HeightsOnHalvesGiveTheirDigitsWords) {
    const auto typed = [](long long thousandths) {
        char text[48];
        const long long a = std::llabs(thousandths);
        std::snprintf(text, sizeof text, "%s%lld.%03lld", thousandths < 0 ? "-" : "", a / 1000, a % 1000);
        return std::strtod(text, nullptr);
    };
    const auto hundredths = [](long long thousandths) { // a half away from zero
        const long long whole = (std::llabs(thousandths) + 5) / 10;
        return thousandths < 0 ? -whole : whole;
    };
    const struct {
        long long low, high; // the cut range, thousandths of a mm
    } ranges[] = {{-100125, -1275}, {-12785, -335}, {-45155, 2315}, {1005, 30045}};
    int counted = 0;
    for (const auto& r : ranges)
        for (long long t = 40005; t <= 49995; t += 490) { // travel heights above the cut, on halves
            SCOPED_TRACE(::testing::Message()
                         << "travel " << typed(t) << " over " << typed(r.low) << " to " << typed(r.high));
            ASSERT_GE(Convert(WriteMoves(Moves()
                                             .Rapid(0, 0, typed(t))
                                             .Feed(0, 0, typed(r.high))
                                             .Feed(10, 0, typed(r.low))
                                             .Rapid(10, 0, typed(t)))),
                      1u);
            const std::vector<uint8_t> d = ReadAll(DataFile());
            ASSERT_GE(d.size(), (size_t)kStart);
            // Depths down from the top of the cut range: m - span + (high - z), m the deepest point's
            // distance from the surface (the span where the range lies across zero).
            const long long span = r.high - r.low;
            const long long m =
                (r.low < 0) != (r.high < 0) ? span : std::max(std::llabs(r.low), std::llabs(r.high));
            const auto depth = [&](long long z) { return m - span + (r.high - z); };
            EXPECT_EQ((int16_t)Word(d, 77), hundredths(depth(t)));
            EXPECT_EQ((int16_t)Word(d, 78), hundredths(depth(r.low)));
            ++counted;
        }
    EXPECT_EQ(counted, 4 * 21);
}

TEST_F(StationConversion, ParametersApplyToTheFollowingPolylines) {
    Moves m;
    m.Param('T', 2.9).Param('S', 12000).Param('F', 5).Param('F', 7);
    m.Rapid(0, 0, 2).Feed(0, 0, -1).Feed(10, 0, -1).Rapid(10, 0, 2);
    m.Param('T', 3);
    m.Rapid(20, 0, 2).Feed(20, 0, -1).Feed(30, 0, -1).Rapid(30, 0, 2);
    // A huge and a zero item count only size the arrays.
    for (int32_t pathCount : {0, -5, 0x7FFFFFFF}) {
        SCOPED_TRACE(pathCount);
        ASSERT_GE(Convert(WriteMoves(m), Job(pathCount)), 1u);
        const std::vector<uint8_t> d = ReadAll(DataFile());
        ASSERT_GE(d.size(), (size_t)kStart);
        EXPECT_EQ(Word(d, 210), 2);
        EXPECT_EQ(Word(d, 212), 0);
        EXPECT_EQ(Word(d, 768 / 2), 12000); // spindle table
        EXPECT_EQ(Word(d, 776 / 2), 12000);
        EXPECT_EQ(Word(d, 896 / 2), 2); // tool table
        EXPECT_EQ(Word(d, 904 / 2), 3);
        EXPECT_EQ(Word(d, 902 / 2), 100);
    }
}

TEST_F(StationConversion, FailuresLeaveNoDataFile) {
    const Moves square = Moves().Square(0, 0, -1);
    struct Case {
        const char* name;
        std::string path;
        bool makeOldDataFile;
    };
    const std::string good = WriteMoves(square);
    WriteMoves(Moves().Rapid(0, 0, 2).Feed(0, 0, -1).Feed(NAN, 3, -1).Rapid(0, 0, 2), "nan", "job.structs");
    WriteMoves(Moves().Rapid(0, 0, 2).Feed(0, 0, -1).Feed(1e300, 3, -1).Rapid(0, 0, 2), "far", "job.structs");
    WriteMoves(square, "samename", "job.dat");
    const Case cases[] = {
        {"missing move file", "Q:\\Jobs\\absent\\job.structs", false},
        {"non-finite coordinate", "Q:\\Jobs\\nan\\job.structs", true},
        {"coordinate beyond the pulse range", "Q:\\Jobs\\far\\job.structs", true},
        {"unmapped drive", "P:\\Jobs\\job\\job.structs", false},
        {"empty path", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.path.size() > 8 ? c.path.substr(8, c.path.find('\\', 8) - 8) : "x";
        if (c.makeOldDataFile)
            std::ofstream(DataFile(folder)) << "old";
        EXPECT_EQ(Convert(c.path), 0u);
        EXPECT_FALSE(fs::exists(DataFile(folder)));
    }
    // A move file named like its data file is not emptied.
    EXPECT_EQ(Convert("Q:\\Jobs\\samename\\job.dat"), 0u);
    EXPECT_EQ(fs::file_size(DataFile("samename")), square.records.size() * sizeof(tagMOVESTRUCT));

    // Null arguments.
    CNC_CONFIG_ENTRY config = Config();
    tagSPEEDRULER rule = Rule();
    const JOB_INFO job = Job();
    EXPECT_EQ(m_entry.convert(nullptr, nullptr, &config, good.c_str(), &rule, nullptr), 0u);
    EXPECT_EQ(m_entry.convert(&job, nullptr, nullptr, good.c_str(), &rule, nullptr), 0u);
    EXPECT_EQ(m_entry.convert(&job, nullptr, &config, good.c_str(), nullptr, nullptr), 0u);
    EXPECT_FALSE(fs::exists(DataFile()));
    // Settings records that cannot plan: an axis without pulses, a top speed below the start speed.
    config.settings.devPara.axis[1].wPulses = 0;
    EXPECT_EQ(m_entry.convert(&job, nullptr, &config, good.c_str(), &rule, nullptr), 0u);
    EXPECT_FALSE(fs::exists(DataFile()));
    config = Config();
    config.settings.speedPara.nTopSpeed = config.settings.speedPara.nStartSpeed - 1;
    EXPECT_EQ(m_entry.convert(&job, nullptr, &config, good.c_str(), &rule, nullptr), 0u);
    EXPECT_FALSE(fs::exists(DataFile()));
}

// A rotary job takes the rotary axis group in place of X (or Y). Where that group has no rotary value or
// no pulses, the job is refused naming the rotary axis, whose settings the user must mend, not the axis
// whose place it takes (whose own settings are right). Set right, the same job converts.
TEST_F(StationConversion, ARotaryJobWithoutRotaryValuesNamesTheRotaryAxis) {
    const std::string path = WriteMoves(Moves().Square(0, 0, -1));
    auto reasonFn = reinterpret_cast<QNTransGetErrorProc>(GetProcAddress(m_entry.library, "QNTransGetError"));
    ASSERT_NE(reasonFn, nullptr);
    const struct Case {
        int32_t value;
        uint16_t pulses;
        int onY;
        const char* says;
    } cases[] = {
        {0, 3200, 0,
         "the rotary axis has no pulses per revolution or no rotary value in the controller's settings (3200 "
         "R pulses, a rotary value of 0.000), where it takes the place of X"},
        {0, 3200, 1,
         "the rotary axis has no pulses per revolution or no rotary value in the controller's settings (3200 "
         "R pulses, a rotary value of 0.000), where it takes the place of Y"},
        {50000, 0, 0,
         "the rotary axis has no pulses per revolution or no rotary value in the controller's settings (0 R "
         "pulses, a rotary value of 50.000), where it takes the place of X"},
        {50000, 3200, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        CNC_CONFIG_ENTRY config = Config();
        config.settings.devPara.nRotaryValue = c.value;
        config.settings.devPara.wRotaryPulses = c.pulses;
        config.settings.devPara.wRotaryGear = 150;
        tagSPEEDRULER rule = Rule();
        rule.nRotary = 1;
        rule.nRotaryOnY = c.onY;
        const JOB_INFO job = Job();
        volatile int32_t noStop = 0;
        const uint32_t seconds = m_entry.convert(&job, nullptr, &config, path.c_str(), &rule, &noStop);
        char reason[512] = {};
        reasonFn(reason, sizeof reason);
        EXPECT_EQ(std::string(reason), c.says);
        EXPECT_EQ(seconds != 0, *c.says == 0);
        EXPECT_EQ(fs::exists(DataFile()), *c.says == 0);
    }
}

// The first point's pulses go into the start words (196-197 X, 198-199 Y) as every coordinate's pulses: a
// half away from zero on the point's own digits. A point at 12.001953125 mm, a short decimal that a
// float holds too, is 3072.5 pulses on an axis of 3200 pulses a 12.5 mm turn and on one of 1280 on a
// 5 mm lead: 3073, and -3073 for -12.001953125, where the float's shorter digits gave 3072.
TEST_F(StationConversion, TheStartWordsOfAPointOnAHalfPulseRoundAwayFromZero) {
    const tagNETAXISPARA groups[] = {{125000, 3200, 1000}, {50000, 1280, 1000}};
    for (const tagNETAXISPARA& g : groups)
        for (const double sign : {1.0, -1.0}) {
            SCOPED_TRACE(std::to_string(g.wPulses) + " pulses on " + std::to_string(g.nLead) + ", x " +
                         std::to_string(sign * 12.001953125));
            Moves m;
            m.Rapid(sign * 12.001953125, -sign * 12.001953125, 2)
                .Feed(sign * 12.001953125, -sign * 12.001953125, -1)
                .Feed(20, 20, -1)
                .Rapid(20, 20, 2);
            const std::string path = WriteMoves(m);
            CNC_CONFIG_ENTRY config = Config();
            config.settings.devPara.axis[0] = g;
            config.settings.devPara.axis[1] = g;
            tagSPEEDRULER rule = Rule();
            const JOB_INFO job = Job();
            volatile int32_t noStop = 0;
            ASSERT_GE(m_entry.convert(&job, nullptr, &config, path.c_str(), &rule, &noStop), 1u);
            const std::vector<uint8_t> d = ReadAll(DataFile());
            ASSERT_GE(d.size(), (size_t)kStart);
            EXPECT_EQ(Long(d, 196), sign > 0 ? 3073 : -3073);
            EXPECT_EQ(Long(d, 198), sign > 0 ? -3073 : 3073);
        }
}

// The lift goes into its header word (88, 32-bit signed) in pulses and the slow-down distance into its
// 16-bit word (177) in Z pulses: at their words' ends they are written as they are; past them the job is
// refused and no data file is left, never a number held to the word's end or cut to its low bits. At 1000
// pulses a millimetre the largest lift (a float) that fits is 2147483.5 mm, 2147483500 pulses; the next
// one, 2147483.75 mm, is past the end; the lift that the Home Z word takes at most (42949672.95 mm in
// hundredths) is far past it.
TEST_F(StationConversion, ALiftOrSlowDownBeyondItsWordIsRefusedNotHeldToItsEnd) {
    const std::string path = WriteMoves(Moves().Square(0, 0, -1));
    const struct Case {
        const char* name;
        float lift, slowDown;
        bool converts;
        int32_t liftWord;
        uint16_t slowDownWord;
        int32_t zLead = 50000; // the Z axis: 0.0001 mm a revolution, pulses a revolution
        uint16_t zPulses = 5000;
    } cases[] = {
        {"a lift at the word's end", 2147483.5f, 2, true, 2147483500, 2000},
        {"a lift past it", 2147483.75f, 2, false, 0, 0},
        {"the Home Z word's largest lift", 42949672.95f, 2, false, 0, 0},
        {"a lift beyond any word", 1e30f, 2, false, 0, 0},
        {"a slow-down at its word's end (65535 pulses)", 10, 65.535f, true, 10000, 65535},
        {"a slow-down one past it", 10, 65.536f, false, 0, 0},
        {"a negative slow-down", 10, -1, false, 0, 0},
        // 10.24 mm at 6400 pulses/mm is 65536 pulses; its float lies just below the decimal, so a count on
        // the binary value would pass it and the 16-bit word would take 0.
        {"a slow-down one past its word whose float lies below it", 10, 10.24f, false, 0, 0, 5000, 3200},
        // 1000 pulses on a 12 mm lead (83.333... a mm, the coarsest axis): 0.21 mm is 17.5 pulses, a lift
        // rounds it up, the slow-down word drops the half; on the quotient's 15 digits the lift gave 17.
        {"a lift and a slow-down at an exact half pulse", 0.21f, 0.21f, true, 18, 17, 120000, 1000},
        // Z finer than X: the lift on Z's own 1000 pulses on 0.12 mm (0.00018 mm is 1.5 pulses), not on the
        // lift scaled to the coarsest axis in binary; the slow-down word as well (0.3 mm: 2500).
        {"a lift at a half pulse of a Z axis finer than X", 0.00018f, 0.3f, true, 2, 2500, 1200, 1000},
    };
    // The speeds go in whole mm/s into 16-bit signed words: past them the job is refused too.
    for (const float speed : {32768.0f, -32769.0f, NAN}) {
        SCOPED_TRACE(speed);
        CNC_CONFIG_ENTRY config = Config();
        tagSPEEDRULER rule = Rule();
        rule.fTravelSpeed = speed;
        const JOB_INFO job = Job();
        EXPECT_EQ(m_entry.convert(&job, nullptr, &config, path.c_str(), &rule, nullptr), 0u);
        EXPECT_FALSE(fs::exists(DataFile()));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNC_CONFIG_ENTRY config = Config();
        config.settings.devPara.axis[2].nLead = c.zLead;
        config.settings.devPara.axis[2].wPulses = c.zPulses;
        tagSPEEDRULER rule = Rule();
        rule.fLiftHeight = c.lift;
        rule.fSlowDownDist = c.slowDown;
        const JOB_INFO job = Job();
        const uint32_t seconds = m_entry.convert(&job, nullptr, &config, path.c_str(), &rule, nullptr);
        EXPECT_EQ(seconds > 0, c.converts);
        EXPECT_EQ(fs::exists(DataFile()), c.converts);
        if (!c.converts)
            continue;
        const std::vector<uint8_t> d = ReadAll(DataFile());
        ASSERT_GE(d.size(), (size_t)kStart);
        EXPECT_EQ(Long(d, 88), c.liftWord);
        EXPECT_EQ(Word(d, 177), c.slowDownWord);
    }
}

// The header's rectangle holds signed whole millimetres: a job that reaches past -32768 or 32767 mm in x or
// y is refused with its extent, never written with a wrapped edge; one that reaches the words' ends is
// written with them.
TEST_F(StationConversion, AJobReachingPastTheRectangleWordsIsRefusedWithItsExtent) {
    auto reasonFn = reinterpret_cast<QNTransGetErrorProc>(GetProcAddress(m_entry.library, "QNTransGetError"));
    ASSERT_NE(reasonFn, nullptr);
    const struct Case {
        double x, y; // the square's corner; it is 10 mm a side
        const char* says;
        int16_t left, right, top, bottom;
    } cases[] = {
        {32757, 0, "", 32757, 32767, 0, 10},
        {32757.5, 0,
         "the job reaches from 32757.5 to 32767.5 mm in x and from 0 to 10 mm in y, beyond the -32768 to 32767 "
         "mm its header's rectangle holds", 0, 0, 0, 0},
        {-32768, -32768, "", -32768, -32758, -32768, -32758},
        {0, -32768.5,
         "the job reaches from 0 to 10 mm in x and from -32768.5 to -32758.5 mm in y, beyond the -32768 to "
         "32767 mm its header's rectangle holds", 0, 0, 0, 0},
        {0, 40000,
         "the job reaches from 0 to 10 mm in x and from 40000 to 40010 mm in y, beyond the -32768 to 32767 mm "
         "its header's rectangle holds", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string path = WriteMoves(Moves().Square(c.x, c.y, -1));
        CNC_CONFIG_ENTRY config = Config();
        tagSPEEDRULER rule = Rule();
        const JOB_INFO job = Job();
        const uint32_t seconds = m_entry.convert(&job, nullptr, &config, path.c_str(), &rule, nullptr);
        char reason[512] = {};
        reasonFn(reason, sizeof reason);
        EXPECT_EQ(std::string(reason), c.says);
        EXPECT_EQ(seconds != 0, *c.says == 0);
        ASSERT_EQ(fs::exists(DataFile()), *c.says == 0);
        if (*c.says != 0)
            continue;
        const std::vector<uint8_t> d = ReadAll(DataFile());
        ASSERT_GE(d.size(), (size_t)kStart);
        EXPECT_EQ((int16_t)Word(d, 73), c.left);
        EXPECT_EQ((int16_t)Word(d, 74), c.right);
        EXPECT_EQ((int16_t)Word(d, 75), c.top);
        EXPECT_EQ((int16_t)Word(d, 76), c.bottom);
    }
}

// A long job leaves in calls of up to 1 MiB; wherever the disk fills (the file size limit standing in for
// it), in the first gathered call, in the last one or at the end record and header, the conversion fails
// and leaves no data file; with room it writes the file whole with its check.
TEST_F(StationConversion, AFullDiskLeavesNoDataFile) {
    Moves m;
    m.Rapid(0, 0, 2).Feed(0, 0, -1);
    for (int row = 0; row < 70; ++row) // a serpentine of 70 rows of 1000 feeds: 1.1 MB of records
        for (int i = 0; i < 1000; ++i)
            m.Feed(0.1 * (row % 2 ? 999 - i : i), 0.1 * row, -1 - 0.2 * (i % 2));
    m.Rapid(0, 0, 2);
    const std::string path = WriteMoves(m);
    ASSERT_GE(Convert(path), 1u);
    const std::vector<uint8_t> whole = ReadAll(DataFile());
    ASSERT_GT(whole.size(), (size_t)kStart + (1u << 20));
    ExpectCheckBoundToTag(whole);
    for (const size_t limit : {(size_t)kStart + 1000, whole.size() - 40000, whole.size() - 8}) {
        SCOPED_TRACE(limit);
        std::ofstream(DataFile()) << "old";
        uint32_t seconds = 1;
        {
            FileSizeLimit full((rlim_t)limit);
            seconds = Convert(path);
        }
        EXPECT_EQ(seconds, 0u);
        EXPECT_FALSE(fs::exists(DataFile()));
    }
}

TEST_F(StationConversion, EmptyAndTruncatedMoveFilesStillConvert) {
    // No records at all, and a trailing piece shorter than a record: a job without moves, which still
    // reports success, with the default extent.
    const std::string path = WriteMoves(Moves());
    EXPECT_EQ(Convert(path), 1u);
    std::vector<uint8_t> d = ReadAll(DataFile());
    ASSERT_EQ(d.size(), (size_t)kStart + 16);
    EXPECT_EQ(Word(d, 74), 210);
    EXPECT_EQ(Word(d, 76), 297);
    EXPECT_EQ(Long(d, 234), 0);
    EXPECT_EQ(Long(d, 232), 1);

    std::ofstream(m_root / "Jobs" / "job" / "job.structs", std::ios::binary | std::ios::app) << "short";
    EXPECT_EQ(Convert(path), 1u);
    EXPECT_EQ(ReadAll(DataFile()).size(), (size_t)kStart + 16);
}

TEST_F(StationConversion, PathsSplitOnBothSeparators) {
    // A dot in a folder name is not an extension; '/' separates like '\'.
    WriteMoves(Moves().Square(0, 0, -1), "a.b", "job");
    ASSERT_GE(Convert("Q:/Jobs/a.b/job"), 1u);
    const std::vector<uint8_t> d = ReadAll(DataFile("a.b", "job.dat"));
    ASSERT_GE(d.size(), (size_t)kStart);
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data() + 180), "job");

    WriteMoves(Moves().Square(0, 0, -1), "mixed", "name.structs");
    ASSERT_GE(Convert("Q:\\Jobs/mixed\\name.structs"), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(ReadAll(DataFile("mixed", "name.dat")).data() + 180), "name");
}

namespace {

// Sets the stop flag once the planning pass reports `at` percent or more.
class StoppingWindow : public CWnd {
public:
    volatile int32_t* stop = nullptr;
    int at = 50;
    int starts = 0;
    std::vector<int> percents;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETPROCESSSTART) {
            ++starts;
            return 0;
        }
        if (message == WM_SETPROCESS) {
            percents.push_back((int)wParam);
            if ((int)wParam >= at && stop)
                *stop = 1;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct StopRun {
    QNTransDataProc convert = nullptr;
    std::string path;
    bool stopping = true;
    uint32_t result = 0;
    int starts = 0;
    std::vector<int> percents;
};

UINT ConvertWithMainWindow(LPVOID param) {
    auto* run = static_cast<StopRun*>(param);
    volatile int32_t stop = 0;
    StoppingWindow w;
    EXPECT_TRUE(w.CreateEx(0, nullptr, "main", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    w.stop = run->stopping ? &stop : nullptr;
    AfxGetThread()->m_pMainWnd = &w;
    JOB_INFO job = Job();
    CNC_CONFIG_ENTRY config = Config();
    tagSPEEDRULER rule = Rule();
    run->result = run->convert(&job, nullptr, &config, run->path.c_str(), &rule, &stop);
    AfxGetThread()->m_pMainWnd = nullptr;
    run->starts = w.starts;
    run->percents = w.percents;
    w.DestroyWindow();
    return 0;
}

void RunOnThread(StopRun& run) {
    CWinThread* t = AfxBeginThread(ConvertWithMainWindow, &run, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    WaitForSingleObject(t->m_hThread, INFINITE);
    delete t;
}

} // namespace

TEST_F(StationConversion, StopFlagEndsTheConversionWithoutAFile) {
    Moves m;
    for (int i = 0; i < 20; ++i)
        m.Square(20.0 * i, 0, -1);

    StopRun whole;
    whole.convert = m_entry.convert;
    whole.path = WriteMoves(m);
    whole.stopping = false;
    RunOnThread(whole);
    EXPECT_GE(whole.result, 1u);
    EXPECT_EQ(whole.starts, 1);
    ASSERT_FALSE(whole.percents.empty());
    EXPECT_TRUE(fs::exists(DataFile()));

    StopRun stopped = whole;
    stopped.stopping = true;
    stopped.percents.clear();
    RunOnThread(stopped);
    EXPECT_EQ(stopped.result, 0u);
    EXPECT_FALSE(fs::exists(DataFile()));
    // Stopped right after the planning reached half of the job: the old data file is gone too.
    ASSERT_FALSE(stopped.percents.empty());
    EXPECT_GE(stopped.percents.back(), 50);
    EXPECT_LT(stopped.percents.size(), whole.percents.size());

    // A flag set before the start stops the reading pass.
    volatile int32_t stop = 1;
    EXPECT_EQ(Convert(whole.path, Job(), &stop), 0u);
    EXPECT_FALSE(fs::exists(DataFile()));
}

TEST(MotionplanModule, RegistersAtLoadAndJoinsTheChainOnRequest) {
    const HMODULE self = LoadLibrary("motionplan");
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(winport::ModuleAttachFailed(self));
    const std::vector<HMODULE> before = winport::GetLibraryChain();
    EXPECT_EQ(std::count(before.begin(), before.end(), self), 0);
    InitMotionplanDLL();
    const std::vector<HMODULE> after = winport::GetLibraryChain();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.front(), self);
    FreeLibrary(self);
}
