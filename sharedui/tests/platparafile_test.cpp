// Platform design tables: the file byte for byte, adding and changing tables, the active index, reading
// entries, long names, and the entry described in words.
#include "savecopies.h"
#include "testvalues.h"
#include "filesizelimit.h"
#include "shareduitestdir.h"

namespace {

// Checks the platform design table calls against the bytes of their file in a fresh program
// folder. The file is a 12-byte head, holding 100, the table count and the active index, followed
// by tables of fixed size. Tables are added or changed through the calls, then read back through
// them or compared byte for byte, so the file carries all state from one call to the next. A table
// is a 128-byte name field and then its entries: 14464 - 128 leaves 14336 bytes, room for 256
// entries of 56 bytes.
constexpr size_t kTableSize = 14464;

// Makes entries that can be told apart by seed and position: Entries(3, 10) has counts 10, 11, 12
// and kinds 0, 1, 2. Fields not set here stay as value initialisation leaves them.
std::vector<tagPlatPara> Entries(int n, int seed) {
    std::vector<tagPlatPara> out((size_t)n);
    for (int i = 0; i < n; ++i) {
        out[(size_t)i].nKind = i % 3;
        out[(size_t)i].nCount = (uint32_t)(seed + i);
        out[(size_t)i].nExitAngle = -seed;
    }
    return out;
}

using PlatTables = ProgramFolderTest;

TEST_F(PlatTables, TwoTablesByteForByteAndTheActiveIndex) {
    CString file;
    EXPECT_EQ(GetPlatParaFileName(file), 1);
    EXPECT_EQ(file, Path("platpara.dat"));
    // The head of an empty file: no tables, and -1 for no active table.
    EXPECT_EQ(Read("platpara.dat"), BytesOf(std::array<int32_t, 3>{100, 0, -1}));

    const std::vector<tagPlatPara> first = Entries(3, 10), second = Entries(256, 20);
    EXPECT_EQ(AddNewPlatDesignTable("first", 3, first.data()), 1);
    EXPECT_EQ(AddNewPlatDesignTable("second", 256, second.data()), 1);
    const Bytes bytes = Read("platpara.dat");
    ASSERT_EQ(bytes.size(), 12 + 2 * kTableSize);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), BytesOf(std::array<int32_t, 3>{100, 2, -1}));
    // The expected table starts as zeros, so the comparison also requires zeros after the name and
    // in the 253 entries not given.
    Bytes table(kTableSize, 0);
    memcpy(table.data(), "first", 5);
    memcpy(table.data() + 128, first.data(), 3 * sizeof(tagPlatPara));
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 12 + kTableSize), table);
    EXPECT_EQ(memcmp(bytes.data() + 12 + kTableSize + 128, second.data(), 256 * sizeof(tagPlatPara)), 0);

    CStringArray names;
    EXPECT_EQ(GetAllDesignTableName(names), -1);
    EXPECT_EQ(TextsOf(names), (std::vector<std::string>{"first", "second"}));
    // Indexes count from 0, so with two tables 2 is refused and 1 is the last one accepted.
    EXPECT_EQ(SetPlatDesignActive(2), 0);
    EXPECT_EQ(SetPlatDesignActive(1), 1);
    names.RemoveAll();
    EXPECT_EQ(GetAllDesignTableName(names), 1);

    // A change in range overwrites; an index equal to the count appends.
    EXPECT_EQ(ChangePlatDesignTable(0, "renamed", 1, second.data()), 1);
    // With a count of 0 there are no entries to copy, so a null pointer is accepted.
    EXPECT_EQ(ChangePlatDesignTable(2, "third", 0, nullptr), 1);
    names.RemoveAll();
    EXPECT_EQ(GetAllDesignTableName(names), 1);
    EXPECT_EQ(TextsOf(names), (std::vector<std::string>{"renamed", "second", "third"}));
    EXPECT_EQ(Read("platpara.dat").size(), 12 + 3 * kTableSize);
    CString name;
    std::vector<tagPlatPara> got(3);
    // Table 0 held three entries before it was changed to one. Zeros at got[1] show that the
    // change cleared the old entries as well.
    ASSERT_EQ(GetPlatDesignTable(0, name, 3, got.data()), 1);
    EXPECT_EQ(BytesOf(got[0]), BytesOf(second[0]));
    EXPECT_EQ(BytesOf(got[1]), BytesOf(tagPlatPara{})); // the rest of a shorter table is zero
}

// A full disk while a table is added or changed: the file stays as it was and the call says so.
TEST_F(PlatTables, FailedWritesLeaveTheFileAsItWas) {
    CString file;
    GetPlatParaFileName(file);
    const std::vector<tagPlatPara> entries = Entries(256, 5);
    ASSERT_EQ(AddNewPlatDesignTable("first", 256, entries.data()), 1);
    const Bytes before = Read("platpara.dat");
    {
        // The file is 14476 bytes with one table, and a second needs 28940. The limit leaves room
        // for just 100 bytes of it, so both ways of appending run out part-way.
        FileSizeLimit full(before.size() + 100);
        EXPECT_EQ(AddNewPlatDesignTable("second", 256, entries.data()), 0);
        EXPECT_EQ(ChangePlatDesignTable(1, "second", 256, entries.data()), 0);
    }
    {
        // Now the limit is below the present size. Setting the active index fails too, although
        // its place in the head lies well under the limit.
        FileSizeLimit full(before.size() / 2);
        EXPECT_EQ(ChangePlatDesignTable(0, "renamed", 3, entries.data()), 0);
        EXPECT_EQ(SetPlatDesignActive(0), 0);
    }
    EXPECT_EQ(Read("platpara.dat"), before);
    // A failed save must not leave its working copy beside the table file either.
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("platpara.dat")), 0);
}

TEST_F(PlatTables, ReadingIsLimitedToTheTableAndItsIndex) {
    const std::vector<tagPlatPara> entries = Entries(256, 1);
    // The call asks for 300 entries but the array has 256. The add has to stop at 256, or it would
    // read past the end of the array.
    ASSERT_EQ(AddNewPlatDesignTable("t", 300, entries.data()), 1);
    // Every element starts with count 99, a marker that shows which ones the read overwrote.
    std::vector<tagPlatPara> got(300, Entries(1, 99)[0]);
    CString name = "old";
    ASSERT_EQ(GetPlatDesignTable(0, name, 300, got.data()), 1);
    EXPECT_EQ(name, "t");
    EXPECT_EQ(memcmp(got.data(), entries.data(), 256 * sizeof(tagPlatPara)), 0);
    EXPECT_EQ(got[256].nCount, 99u); // nothing past 256 entries is written
    // With one table, -1 and 1 are the nearest indexes out of range. Both are refused and leave
    // the caller's name untouched.
    for (int index : {-1, 1}) {
        name = "kept";
        EXPECT_EQ(GetPlatDesignTable(index, name, 1, got.data()), 0);
        EXPECT_EQ(name, "kept");
    }

    // A head that claims more tables than the file holds reads as the whole tables there.
    Bytes bytes = Read("platpara.dat");
    const int32_t many = 5;
    // The table count is the second number of the head, at byte 4. It now says 5 while the file's
    // size still allows one table.
    memcpy(bytes.data() + 4, &many, 4);
    Write("platpara.dat", bytes);
    CStringArray names;
    GetAllDesignTableName(names);
    EXPECT_EQ(names.GetSize(), 1);
    EXPECT_EQ(GetPlatDesignTable(1, name, 1, got.data()), 0);
}

TEST_F(PlatTables, LongNameIsCutWithoutSplittingACharacter) {
    // 126 ASCII bytes and a double-byte character: 128 bytes do not fit in 127.
    const CString name = CString(std::string(126, 'n').c_str()) + "\xB0\xA1";
    // Cutting at 127 bytes would keep the first half of the last character, so the whole character
    // goes and 126 bytes remain.
    ASSERT_EQ(AddNewPlatDesignTable(name, 0, nullptr), 1);
    CStringArray names;
    GetAllDesignTableName(names);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], CString(std::string(126, 'n').c_str()));
}

// Kind 0 gives "None" whatever the other fields hold. The choice counts from 0, so 2 reads as
// "Option 3", and a choice with no option, such as 7, adds no words.
TEST_F(PlatTables, EntryInWords) {
    const struct {
        int32_t kind, halving, count, choice;
        const char* text;
    } cases[] = {
        {0, 1, 5, 1, "None"},
        {1, 1, 5, 0, "Mode 1 Count:5 Halving Option 1"},
        {2, 0, 250, 2, "Mode 2 Count:250 No halving Option 3"},
        {1, 0, 3, 7, "Mode 1 Count:3 No halving"},
    };
    for (const auto& c : cases) {
        tagPlatPara e{};
        e.nKind = c.kind;
        e.nHalving = c.halving;
        e.nCount = (uint32_t)c.count;
        e.nChoice = c.choice;
        EXPECT_EQ(GetPlatLS(e), c.text);
    }
}

} // namespace
