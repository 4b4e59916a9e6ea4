// The check folded 16 bytes at a time gives what the byte-at-a-time fold gave, for every length, start
// and starting check; the records' highest speed index with it; written and folded in one pass as in two.
#include "checkfold.h"
#include "ctrlfileio.h"
#include "memfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace motioncore;

namespace {

// The fold as it was: byte i of the call into check[i % 16].
void FoldByteAtATime(char* check, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        check[i % 16] ^= (char)p[i];
}

void FoldRecordsByteAtATime(char* check, const tagNEWMOVELINE* records, size_t count, int& highest) {
    for (size_t i = 0; i < count; ++i) {
        FoldByteAtATime(check, &records[i], sizeof(tagNEWMOVELINE));
        if (records[i].nSpeedIndex > highest)
            highest = records[i].nSpeedIndex;
    }
}

} // namespace

TEST(CheckFold, EqualsTheByteFoldForEveryLengthAndStart) {
    std::mt19937 random(181);
    std::vector<unsigned char> bytes(1200);
    for (unsigned char& b : bytes)
        b = (unsigned char)random();
    // Every length from 0 to past several 64-byte steps, at every start within 16 bytes (unaligned loads),
    // into a check that already holds bytes.
    for (size_t start = 0; start < 16; ++start) {
        for (size_t size = 0; start + size <= 300; ++size) {
            char ours[16], theirs[16];
            for (int k = 0; k < 16; ++k)
                ours[k] = theirs[k] = (char)random();
            FoldCheck(ours, bytes.data() + start, size);
            FoldByteAtATime(theirs, bytes.data() + start, size);
            ASSERT_EQ(std::memcmp(ours, theirs, 16), 0) << "start " << start << ", " << size << " bytes";
        }
    }
    // Long runs, each length once more around a 64-byte step.
    for (size_t size : {1023u, 1024u, 1025u, 1087u, 1088u, 1089u, 1199u}) {
        char ours[16] = {}, theirs[16] = {};
        FoldCheckBytes(ours, bytes.data() + 1, size);
        FoldByteAtATime(theirs, bytes.data() + 1, size);
        EXPECT_EQ(std::memcmp(ours, theirs, 16), 0) << size << " bytes";
    }
}

TEST(CheckFold, RecordsOfEveryCountGiveTheSameCheckAndHighestIndex) {
    std::mt19937 random(173);
    std::vector<tagNEWMOVELINE> records(300);
    for (tagNEWMOVELINE& r : records) {
        uint16_t words[8];
        for (uint16_t& w : words)
            w = (uint16_t)random();
        std::memcpy(&r, words, sizeof r);
    }
    // Speed indexes of every sign, the most negative and the most positive among them.
    records[7].nSpeedIndex = INT16_MIN;
    records[150].nSpeedIndex = INT16_MAX;
    for (size_t first : {0u, 1u, 5u}) {
        for (size_t count = 0; first + count <= records.size(); ++count) {
            for (int before : {-40000, -1, 0, 12000, 40000}) {
                char ours[16] = {}, theirs[16] = {};
                ours[3] = theirs[3] = 0x5A;
                int a = before, b = before;
                FoldMoveLines(ours, records.data() + first, (INT_PTR)count, a);
                FoldRecordsByteAtATime(theirs, records.data() + first, count, b);
                ASSERT_EQ(std::memcmp(ours, theirs, 16), 0) << first << " + " << count << " records";
                ASSERT_EQ(a, b) << first << " + " << count << " records, highest before " << before;
            }
        }
    }
    // Only negative indexes: the highest stays where it was unless one is above it.
    std::vector<tagNEWMOVELINE> low(9);
    for (size_t i = 0; i < low.size(); ++i)
        low[i].nSpeedIndex = (int16_t)(-100 - (int)i);
    char check[16] = {};
    int highest = -1000;
    FoldMoveLines(check, low.data(), (INT_PTR)low.size(), highest);
    EXPECT_EQ(highest, -100);
    highest = 0;
    FoldMoveLines(check, low.data(), (INT_PTR)low.size(), highest);
    EXPECT_EQ(highest, 0);
}

TEST(CheckFold, WrittenAndFoldedInOnePassAsInTwo) {
    std::mt19937 random(7);
    const INT_PTR alongside = (INT_PTR)(kFoldAlongsideBytes / sizeof(tagNEWMOVELINE));
    for (INT_PTR count : {INT_PTR(0), INT_PTR(1), INT_PTR(3), kMoveLineBlock - 1, kMoveLineBlock + 5,
                          alongside - 1, alongside, alongside + 3}) {
        std::vector<tagNEWMOVELINE> records((size_t)count);
        for (tagNEWMOVELINE& r : records) {
            r.nX = (uint16_t)random();
            r.nSpeedIndex = (int16_t)(random() % 2000 - 1000);
        }
        MemFile one, two;
        char a[16] = {}, b[16] = {};
        int ha = 0, hb = 0;
        EXPECT_EQ(WriteFoldedMoveLines(one, a, records.data(), count, ha), (ULONG)(count * 16));
        WriteMoveLines(two, records.data(), count);
        FoldRecordsByteAtATime(b, records.data(), (size_t)count, hb);
        EXPECT_EQ(one.data, two.data) << count;
        EXPECT_EQ(one.writes, two.writes) << count;
        EXPECT_EQ(std::memcmp(a, b, 16), 0) << count;
        EXPECT_EQ(ha, hb) << count;
    }
}

// A write that fails while the records are folded alongside is reported, after the fold has ended, and a
// short run's failure likewise.
TEST(CheckFold, AFailedWriteIsReportedWhetherTheFoldRunsAlongsideOrNot) {
    struct FailingFile : MemFile {
        void Write(const void*, UINT) override { AfxThrowFileException(CFileException::diskFull); }
    };
    for (size_t count : {size_t(10), kFoldAlongsideBytes / sizeof(tagNEWMOVELINE) + 1}) {
        std::vector<tagNEWMOVELINE> records(count);
        FailingFile file;
        char check[16] = {};
        int highest = 0;
        bool reported = false;
        try {
            WriteFoldedMoveLines(file, check, records.data(), (INT_PTR)count, highest);
        } catch (CFileException* e) {
            reported = e->m_cause == CFileException::diskFull;
            e->Delete();
        }
        EXPECT_TRUE(reported) << count;
    }
}
