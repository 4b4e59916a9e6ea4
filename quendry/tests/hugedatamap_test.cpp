/*
 * Tests a file-backed store that keeps records in fixed slots of 107 bytes behind an 8-byte head.
 * Each test runs in a temporary program folder of its own, so the store's files can be counted and
 * removed. Records handed to the store are deleted by it, and a global counter checks this for
 * accepted and refused calls alike. SlotOf builds the bytes a slot should hold and SlotAt copies
 * what it does hold, so most content checks compare the two.
 */
#include "hugedatamap.h"
#include "qdtesttmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts deletions, so a test sees that the store deleted every record it was handed.
int g_deleted = 0;
// Fills the whole body, including bytes the store drops for some kinds. With a fill other than
// zero, a dropped byte that reached the slot would show up against the expected zero.
class CountedRecord : public CHugeDataRecord {
public:
    CountedRecord(WORD kind, BYTE fill) {
        record.head = 0x11223344;
        record.kind = kind;
        std::memset(record.body, fill, sizeof record.body);
    }
    ~CountedRecord() override { ++g_deleted; }
};

// The bytes a slot should hold for a record of that kind and fill.
std::vector<BYTE> SlotOf(WORD kind, BYTE fill) {
    CountedRecord r(kind, fill);
    // Cancels in advance the count that r's destructor adds on return, so calling SlotOf leaves
    // g_deleted as it was.
    --g_deleted;
    std::vector<BYTE> slot(kHugeDataSlotBytes, 0);
    // The length comes from the function under test, which is why the first test also checks that
    // function against literal numbers.
    std::memcpy(slot.data(), &r.record, HugeDataKeptBytes(kind));
    return slot;
}

// A missing record gives an empty vector, which can't equal a SlotOf result of 107 bytes.
std::vector<BYTE> SlotAt(CHugeDataMap& map, DWORD index) {
    const BYTE* p = map.GetRecord(index);
    return p ? std::vector<BYTE>(p, p + kHugeDataSlotBytes) : std::vector<BYTE>{};
}

class WorkStore : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place and so needs a writable string. The counter is global and
    // must start at zero for each test.
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-work-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = std::string(tmpl) + "/";
        winport::SetProgramFolder(m_folder.c_str());
        g_deleted = 0;
    }
    // Runs after the test body has returned, so its local stores are already destroyed when the
    // folder is deleted.
    void TearDown() override {
        winport::SetProgramFolder(nullptr);
        fs::remove_all(m_folder);
    }
    fs::path Native(const CString& path) { return winport::NativePath(path); }
    // A Temp folder that doesn't exist sets the error code and counts as 0 files instead of
    // throwing.
    size_t FilesInTemp() {
        std::error_code ec;
        size_t n = 0;
        for (auto it = fs::directory_iterator(m_folder + "Temp", ec); !ec && it != fs::directory_iterator();
             ++it)
            ++n;
        return n;
    }
    std::string m_folder;
};

TEST_F(WorkStore, EachKindKeepsItsLeadingBytesAndTheRestOfTheSlotIsZero) {
    struct Case {
        WORD kind;
        DWORD kept;
    } const cases[] = {{0, 83}, {1, 83}, {2, 107}, {3, 107}, {0xFFFF, 37}, {4, 22}, {0x7FFF, 22}};
    CHugeDataMap map;
    ASSERT_TRUE(map.Create(kHugeDataHeadBytes + 20 * kHugeDataSlotBytes));
    for (const Case& c : cases) {
        EXPECT_EQ(HugeDataKeptBytes(c.kind), c.kept);
        // The cast keeps the low byte: 0xA0 + 0xFFFF is 0x1009F, giving fill 0x9F. No kind in the
        // table ends up with fill 0.
        map.Append(new CountedRecord(c.kind, BYTE(0xA0 + c.kind)));
        EXPECT_EQ(SlotAt(map, map.GetCount() - 1), SlotOf(c.kind, BYTE(0xA0 + c.kind))) << c.kind;
    }
    EXPECT_EQ(g_deleted, int(std::size(cases)));
    // Slot i lies at 8 + 107 i from the view's first byte.
    EXPECT_EQ(map.GetRecord(3), map.GetView() + 8 + 3 * 107);
    EXPECT_EQ(map.GetRecord(map.GetCount()), nullptr);
}

TEST_F(WorkStore, CreateRefusesAFileWithoutItsHeadAndLeavesNoFile) {
    // All three sizes are below the 8 bytes of the head.
    for (DWORD size : {0u, 1u, 7u}) {
        CHugeDataMap map;
        EXPECT_FALSE(map.Create(size)) << size;
        EXPECT_EQ(map.GetView(), nullptr);
        map.Append(new CountedRecord(0, 1));
        EXPECT_FALSE(map.Insert(0, new CountedRecord(0, 1)));
        EXPECT_FALSE(map.SetRecord(0, new CountedRecord(0, 1)));
        EXPECT_EQ(map.GetCount(), 0u);
        EXPECT_EQ(map.GetRecord(0), nullptr);
        EXPECT_EQ(FilesInTemp(), 0u);
    }
    // Three sizes with three refused calls each: the store deletes a record even when it can't
    // keep it.
    EXPECT_EQ(g_deleted, 9);
    // A head without slots is a store of capacity 0.
    CHugeDataMap map;
    ASSERT_TRUE(map.Create(8));
    EXPECT_EQ(map.GetCapacity(), 0u);
}

// Follows one store from 105 slots through growth to closing. The path is taken while the store is
// open, so the file can be looked for afterwards.
TEST_F(WorkStore, GrowsToThePredictedCountAndRemovesItsFileWhenClosed) {
    CHugeDataMap map;
    ASSERT_TRUE(map.Create(kHugeDataHeadBytes + 105 * kHugeDataSlotBytes));
    const fs::path file = Native(map.GetPath());
    EXPECT_EQ(fs::file_size(file), 105u * 107 + 8);
    for (int i = 0; i < 100; ++i)
        map.Append(new CountedRecord(2, BYTE(i)));
    EXPECT_EQ(map.GetCapacity(), 105u); // no rate: no growth while the records fit
    // Half the work is done, so 100 records predict 200. The next append grows the store although
    // slot 100 of 105 is still free, and the prediction uses the count before that append.
    map.SetRate(1, 2);
    map.Append(new CountedRecord(2, 100));
    EXPECT_EQ(map.GetCapacity(), 200u); // predicted 100 / 0.5
    EXPECT_EQ(fs::file_size(file), 21408u);
    // Samples slots 0, 25, 50, 75 and 100, which covers records written before the growth and the
    // one that caused it.
    for (DWORD i = 0; i <= 100; i += 25)
        EXPECT_EQ(SlotAt(map, i), SlotOf(2, BYTE(i))) << i;
    map.Close();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.GetView(), nullptr);
}

TEST_F(WorkStore, GrowsBySpareSlotsWithoutARateOrATotal) {
    // Rates that give no usable prediction: none set, no total, nothing done, and more done than
    // the total. In the last case 3 records would predict 3 / 3 = 1, fewer than are already held.
    struct Case {
        DWORD done, total;
    } const cases[] = {{0, 0}, {5, 0}, {0, 100}, {300, 100}};
    for (const Case& c : cases) {
        CHugeDataMap map;
        ASSERT_TRUE(map.Create(kHugeDataHeadBytes + 3 * kHugeDataSlotBytes));
        map.SetRate(c.done, c.total);
        for (int i = 0; i < 30; ++i)
            map.Append(new CountedRecord(0, BYTE(i)));
        EXPECT_EQ(map.GetCount(), 30u) << c.done << "/" << c.total;
        // Only a lower bound, so the number of spare slots can change without breaking the test.
        EXPECT_GE(map.GetCapacity(), 30u);
        EXPECT_EQ(SlotAt(map, 29), SlotOf(0, 29));
    }
}

TEST_F(WorkStore, InsertMovesLaterRecordsUpAndRefusesPastTheEnd) {
    CHugeDataMap map;
    ASSERT_TRUE(map.Create(kHugeDataHeadBytes + 4 * kHugeDataSlotBytes));
    for (BYTE f : {1, 2, 3})
        map.Append(new CountedRecord(1, f));
    // Fills 1, 2, 3 become 1, 9, 2, 3, which uses up all 4 slots; the insert at index 4 then has
    // to grow the store.
    EXPECT_TRUE(map.Insert(1, new CountedRecord(1, 9)));
    EXPECT_TRUE(map.Insert(4, new CountedRecord(1, 4)));  // at count: an append
    EXPECT_FALSE(map.Insert(6, new CountedRecord(1, 7))); // past count
    EXPECT_TRUE(map.SetRecord(0, new CountedRecord(3, 5)));
    // Index 5 equals the count. Insert accepts that position, but SetRecord needs a record that is
    // already there.
    EXPECT_FALSE(map.SetRecord(5, new CountedRecord(3, 5)));
    const std::vector<std::vector<BYTE>> want = {SlotOf(3, 5), SlotOf(1, 9), SlotOf(1, 2), SlotOf(1, 3),
                                                 SlotOf(1, 4)};
    ASSERT_EQ(map.GetCount(), want.size());
    for (DWORD i = 0; i < want.size(); ++i)
        EXPECT_EQ(SlotAt(map, i), want[i]) << i;
    // Three appends, three inserts and two replacements, including the two refused calls.
    EXPECT_EQ(g_deleted, 8);
}

TEST_F(WorkStore, InsertStoreCopiesTheOtherStoresSlotsAndLeavesItAlone) {
    CHugeDataMap a, b;
    ASSERT_TRUE(a.Create(kHugeDataHeadBytes + 2 * kHugeDataSlotBytes));
    ASSERT_TRUE(b.Create(kHugeDataHeadBytes + 8 * kHugeDataSlotBytes));
    a.Append(new CountedRecord(0, 1));
    a.Append(new CountedRecord(0, 2));
    b.Append(new CountedRecord(2, 7));
    b.Append(new CountedRecord(0xFFFF, 8));
    b.Append(new CountedRecord(5, 9));
    // Store a has 2 slots and ends with 5 records, so it must grow before b's three go between its
    // own two.
    EXPECT_TRUE(a.InsertStore(1, &b));
    const std::vector<std::vector<BYTE>> want = {SlotOf(0, 1), SlotOf(2, 7), SlotOf(0xFFFF, 8), SlotOf(5, 9),
                                                 SlotOf(0, 2)};
    ASSERT_EQ(a.GetCount(), want.size());
    for (DWORD i = 0; i < want.size(); ++i)
        EXPECT_EQ(SlotAt(a, i), want[i]) << i;
    EXPECT_EQ(b.GetCount(), 3u);
    EXPECT_EQ(SlotAt(b, 0), SlotOf(2, 7));
    // Into itself, at its end.
    EXPECT_TRUE(b.InsertStore(3, &b));
    // The three records present at the start are copied once, so slot 5 repeats slot 2.
    EXPECT_EQ(b.GetCount(), 6u);
    EXPECT_EQ(SlotAt(b, 5), SlotOf(5, 9));

    // Never created, so it has no view to copy from, and the insert is refused.
    CHugeDataMap empty;
    EXPECT_FALSE(a.InsertStore(0, &empty));
    EXPECT_FALSE(a.InsertStore(a.GetCount() + 1, &b));
    EXPECT_FALSE(a.InsertStore(0, nullptr));
    EXPECT_EQ(a.GetCount(), 5u);
}

} // namespace
