// Laser mode files in both forms and the default power-table file.
#include "filesizelimit.h"
#include "shareduitestdir.h"

namespace {

using ModeArray = CArray<tagLASERMODEINFO, tagLASERMODEINFO&>;

// A mode whose every byte differs from its neighbours', so a shifted or cut record shows.
tagLASERMODEINFO Mode(uint8_t seed) {
    // Filled through a byte pointer, so padding bytes are set too and the whole-record comparisons
    // stay exact.
    tagLASERMODEINFO m;
    auto* p = reinterpret_cast<uint8_t*>(&m);
    // Each byte is the seed plus 7 per position, modulo 256. 7 is odd, so values repeat only after
    // 256 bytes, more than the 144 of a record. Mode(1) starts 1, 8, 15 and has 154 at offset 95.
    for (size_t i = 0; i < sizeof m; ++i)
        p[i] = (uint8_t)(seed + i * 7);
    return m;
}

// The bytes of a 32-bit integer as it lies in memory: the count that leads both kinds of file, and
// also the single values of the power table.
Bytes Count(int32_t n) {
    return BytesOf(n);
}

// Cuts a record or file short. n must not exceed b.size(), since the end iterator is formed
// without a check.
Bytes Prefix(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + (std::ptrdiff_t)n);
}

class ModeFile : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_file = Path("English\\lasermodeset.cfg");
    }
    CString m_file;
};

// A file is in the older form only when its length is exactly 4 + count * 96; otherwise it is read
// as 144-byte records, as many as are whole and no more than counted. Count 2 with 192 bytes after
// it is older, and each record gets 48 zero bytes to fill it up. Count 2 with 194 bytes is the
// full form: one record, 50 bytes dropped.
TEST_F(ModeFile, OlderAndCurrentFormsLoad) {
    const Bytes a = BytesOf(Mode(1)), b = BytesOf(Mode(2)), c = BytesOf(Mode(3));
    const struct {
        const char* what;
        Bytes file;
        std::vector<Bytes> modes;
    } cases[] = {
        {"older form: count 2 and 192 bytes",
         Count(2) + Prefix(a, 96) + Prefix(b, 96),
         {Prefix(a, 96) + Bytes(48, 0), Prefix(b, 96) + Bytes(48, 0)}},
        // 292 bytes: exactly three older records (and two full ones), so the older form.
        {"count 3 and two full records",
         Count(3) + a + b,
         {Prefix(a, 96) + Bytes(48, 0), Bytes(a.begin() + 96, a.end()) + Prefix(b, 48) + Bytes(48, 0),
          Bytes(b.begin() + 48, b.end()) + Bytes(48, 0)}},
        // Not the older form's length for its count: read as the full form, one whole record.
        {"count 3 and two older records",
         Count(3) + Prefix(a, 96) + Prefix(b, 96),
         {Prefix(a, 96) + Prefix(b, 48)}},
        {"count 3 and three records", Count(3) + a + b + c, {a, b, c}},
        {"empty table", Count(0), {}},
        {"negative count", Count(-1) + a, {}},
        {"huge count, one record", Count(0x7FFFFFFF) + a, {a}},
        // Cut short: whole records in the full form, the cut one dropped (never read as older records).
        {"count 3, two full records and part of the third", Count(3) + a + b + Prefix(c, 100), {a, b}},
        {"count 2, one full record and 50 bytes", Count(2) + a + Prefix(b, 50), {a}},
        {"count 12, five full records", Count(12) + a + b + c + a + b, {a, b, c, a, b}},
        {"no count", Bytes{1, 0}, {}},
    };
    for (const auto& t : cases) {
        Write("English/lasermodeset.cfg", t.file);
        ModeArray modes;
        // Add takes a non-const reference here, so the record needs a named variable.
        tagLASERMODEINFO old = Mode(9);
        modes.Add(old); // emptied first
        LoadModeInfoFromFile(m_file, modes);
        // Stops the test on a wrong size, because the loop below indexes the array by the expected
        // count.
        ASSERT_EQ(modes.GetSize(), (INT_PTR)t.modes.size()) << t.what;
        for (size_t i = 0; i < t.modes.size(); ++i)
            EXPECT_EQ(BytesOf(modes[(INT_PTR)i]), t.modes[i]) << t.what << " #" << i;
    }
}

// Saving uses the full form: 4 + 3 * 144 = 436 bytes. The older form with count 3 would be 292, so
// the loader cannot take one for the other; the two lengths agree only for count 0.
TEST_F(ModeFile, SavedTablesComeBackByteForByte) {
    ModeArray modes;
    for (uint8_t seed : {10, 20, 30}) {
        tagLASERMODEINFO mode = Mode(seed);
        modes.Add(mode);
    }
    EXPECT_TRUE(SaveModeInfoToFile(m_file, modes));
    EXPECT_EQ(Read("English/lasermodeset.cfg"),
              Count(3) + BytesOf(Mode(10)) + BytesOf(Mode(20)) + BytesOf(Mode(30)));
    ModeArray back;
    LoadModeInfoFromFile(m_file, back);
    ASSERT_EQ(back.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BytesOf(back[i]), BytesOf(modes[i]));

    // An empty table still writes its count, and the 436 bytes of the earlier save must shrink to
    // 4.
    ModeArray none;
    SaveModeInfoToFile(m_file, none);
    EXPECT_EQ(Read("English/lasermodeset.cfg"), Count(0));
}

// A file that cannot be opened leaves the caller's entries alone, unlike one too short to hold a
// count, which empties the table.
TEST_F(ModeFile, MissingFileLeavesTheTable) {
    ModeArray modes;
    tagLASERMODEINFO mode = Mode(1);
    modes.Add(mode);
    LoadModeInfoFromFile(Path("English\\none.cfg"), modes);
    EXPECT_EQ(modes.GetSize(), 1);
    EXPECT_FALSE(SaveModeInfoToFile(Path("nofolder\\x.cfg"), modes)); // cannot be created: reported
    // The failed save must not create the folder either.
    EXPECT_FALSE(Exists("nofolder"));
}

// A full disk halfway through a save: the old file stays whole, nothing is left beside it, and the
// caller hears of it.
TEST_F(ModeFile, FailedSavesKeepTheOldFile) {
    // Twelve records need 4 + 12 * 144 = 1732 bytes, far over the limit of 100 set below, while
    // the three saved first take 436.
    ModeArray three, twelve;
    for (uint8_t seed = 0; seed < 12; ++seed) {
        tagLASERMODEINFO mode = Mode(seed);
        twelve.Add(mode);
        if (seed < 3)
            three.Add(mode);
    }
    ASSERT_TRUE(SaveModeInfoToFile(m_file, three));
    const Bytes before = Read("English/lasermodeset.cfg");
    // Sixteen pairs make 4 + 16 * 8 = 132 bytes, enough for the power table to exceed the same
    // limit.
    int n = 16, first[16] = {}, second[16] = {};
    const CString power = Path("English\\lasernewpower.cfg");
    ASSERT_TRUE(SaveDefaultPowerValue(power, n, first, second));
    const Bytes powerBefore = Read("English/lasernewpower.cfg");
    // The stored pairs are all zero; new values make an overwritten file differ from the old one.
    for (int i = 0; i < 16; ++i)
        first[i] = second[i] = i + 1;
    {
        // The limit is confined to this block, so the checks after it run without it.
        FileSizeLimit full(100);
        EXPECT_FALSE(SaveModeInfoToFile(m_file, twelve));
        EXPECT_FALSE(SaveDefaultPowerValue(power, n, first, second));
    }
    EXPECT_EQ(Read("English/lasermodeset.cfg"), before);
    EXPECT_EQ(Read("English/lasernewpower.cfg"), powerBefore);
    // Just the two saved files may be in the folder; a leftover partial file would make it three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Native("English")), {}), 2);
}

class PowerFile : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_file = Path("English\\lasernewpower.cfg");
        // -7 occurs in no test file, so an entry still holding it was not written by the loader.
        for (int i = 0; i <= LASER_POWER_PAIRS_MAX; ++i)
            m_first[i] = m_second[i] = -7;
    }
    CString m_file;
    // One entry beyond the callers' capacity, to see that nothing is written there.
    int m_first[LASER_POWER_PAIRS_MAX + 1];
    int m_second[LASER_POWER_PAIRS_MAX + 1];
};

// The file holds the count, then first and second of pair 0, then of pair 1 and so on: 4 + 3 * 8 =
// 28 bytes here.
TEST_F(PowerFile, PairsAreInterleavedAndReadBack) {
    int n = 3;
    int first[3] = {0, 500, 1000}, second[3] = {10, 50, 100};
    SaveDefaultPowerValue(m_file, n, first, second);
    EXPECT_EQ(Read("English/lasernewpower.cfg"),
              Count(3) + Count(0) + Count(10) + Count(500) + Count(50) + Count(1000) + Count(100));
    int got = -1;
    LoadDefaultPowerValue(m_file, got, m_first, m_second);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(m_first[2], 1000);
    EXPECT_EQ(m_second[2], 100);
    // The entry after the last pair keeps its mark: the loader fills only what it read.
    EXPECT_EQ(m_first[3], -7);

    n = -2; // a negative count is stored as none
    SaveDefaultPowerValue(m_file, n, first, second);
    EXPECT_EQ(Read("English/lasernewpower.cfg"), Count(0));
}

// The count handed back is the number of pairs read, not the one stored. In the last case 5 are
// counted but 20 bytes follow, which is two pairs and half of a third, so 2 is expected.
TEST_F(PowerFile, CountsAreBoundedByWhatFitsAndWhatIsThere) {
    Bytes pairs;
    // Pair i is (i, 100 + i). The first case needs these 40 pairs to be more than
    // LASER_POWER_PAIRS_MAX.
    for (int i = 0; i < 40; ++i)
        pairs = pairs + Count(i) + Count(100 + i);
    const struct {
        const char* what;
        Bytes file;
        int pairsRead;
    } cases[] = {
        {"more than the arrays hold", Count(40) + pairs, LASER_POWER_PAIRS_MAX},
        {"negative", Count(-3) + pairs, 0},
        {"fewer pairs than counted", Count(5) + Prefix(pairs, 2 * 8 + 4), 2},
    };
    for (const auto& c : cases) {
        Write("English/lasernewpower.cfg", c.file);
        int n = -1;
        LoadDefaultPowerValue(m_file, n, m_first, m_second);
        EXPECT_EQ(n, c.pairsRead) << c.what;
        EXPECT_EQ(m_first[LASER_POWER_PAIRS_MAX], -7) << c.what;
        EXPECT_EQ(m_second[LASER_POWER_PAIRS_MAX], -7) << c.what;
        if (c.pairsRead > 1) {
            EXPECT_EQ(m_second[1], 101) << c.what;
        }
    }
    // With no file the count keeps the value the caller gave it.
    int n = 4;
    LoadDefaultPowerValue(Path("English\\none.cfg"), n, m_first, m_second);
    EXPECT_EQ(n, 4);
}

} // namespace
