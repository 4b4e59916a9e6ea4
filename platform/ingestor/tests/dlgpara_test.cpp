#include "ingestortest.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

namespace {

class DlgParaTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        Put("dlgPara.dat", std::vector<BYTE>(8192, 0)); // as the shared UI makes it
        Open();
    }
    void Open(UINT flags = CFile::modeReadWrite | CFile::typeBinary) {
        if (m_file.IsOpen())
            m_file.Close();
        ASSERT_TRUE(m_file.Open(Path("dlgPara.dat"), flags));
    }
    void WriteRecord(DWORD offset, const std::vector<BYTE>& bytes) {
        m_file.Seek(offset, CFile::begin);
        m_file.Write(bytes.data(), (UINT)bytes.size());
    }
    std::vector<BYTE> ReadRecord(DWORD offset, size_t size) {
        std::vector<BYTE> bytes(size);
        m_file.Seek(offset, CFile::begin);
        bytes.resize(m_file.Read(bytes.data(), (UINT)size));
        return bytes;
    }
    static std::vector<BYTE> Pattern(WORD id, size_t size, int round = 0) {
        std::vector<BYTE> bytes(size);
        for (size_t i = 0; i < size; i++)
            bytes[i] = (BYTE)(id * 7 + round * 13 + i); // never all 0xFF
        bytes[0] = (BYTE)(id & 0x7F);
        return bytes;
    }
    CFile m_file;
};

TEST_F(DlgParaTest, NewIdsGetSlotsThatCountAsStoredOnlyAfterAWrite) {
    struct Case {
        WORD id;
        WORD size;
    };
    const Case cases[] = {{1211, 8}, {1221, 8}, {1222, 120}, {1223, 4}, {1227, 1032}, {1236, 64}, {0, 16}, {65535, 2}};
    std::map<WORD, DWORD> offsets;
    for (const Case& c : cases) {
        DWORD offset = 0;
        EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, c.id, offset, c.size), 0) << c.id;
        EXPECT_GE(offset, DLGPARA_BLOCK_SIZE) << c.id;
        WriteRecord(offset, Pattern(c.id, c.size));
        offsets[c.id] = offset;
        DWORD again = 0;
        EXPECT_NE(GetDlgParaOffsetAndSize(m_file, c.id, again, c.size), 0) << c.id;
        EXPECT_EQ(again, offset) << c.id;
    }
    Open();
    for (const Case& c : cases) {
        DWORD offset = 0;
        EXPECT_NE(GetDlgParaOffsetAndSize(m_file, c.id, offset, c.size), 0) << c.id;
        EXPECT_EQ(offset, offsets[c.id]) << c.id;
        EXPECT_EQ(ReadRecord(offset, c.size), Pattern(c.id, c.size)) << c.id;
        // A smaller record keeps the slot.
        EXPECT_NE(GetDlgParaOffsetAndSize(m_file, c.id, offset, 1), 0) << c.id;
        EXPECT_EQ(offset, offsets[c.id]) << c.id;
    }
    EXPECT_EQ(m_file.GetLength(), 8192u); // all of it fitted into the room the file was born with
}

TEST_F(DlgParaTest, AnIdOnlyReadStaysUnstoredAcrossReopenings) {
    DWORD first = 0;
    EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, 2000, first, 40), 0);
    for (int round = 0; round < 3; round++) {
        Open();
        DWORD offset = 0;
        EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, 2000, offset, 40), 0) << round;
        EXPECT_EQ(offset, first);
    }
    EXPECT_EQ(ReadRecord(first, 40), std::vector<BYTE>(40, DLGPARA_UNSTORED_BYTE));
}

TEST_F(DlgParaTest, ALargerSizeMovesTheSlotKeepingItsBytes) {
    DWORD a = 0, b = 0, c = 0;
    GetDlgParaOffsetAndSize(m_file, 10, a, 8);
    WriteRecord(a, Pattern(10, 8));
    GetDlgParaOffsetAndSize(m_file, 11, b, 8);
    WriteRecord(b, Pattern(11, 8));
    GetDlgParaOffsetAndSize(m_file, 12, c, 8); // never written

    DWORD moved = 0;
    EXPECT_NE(GetDlgParaOffsetAndSize(m_file, 10, moved, 24), 0);
    EXPECT_NE(moved, a);
    std::vector<BYTE> expected(24, 0); // the old bytes, then zeros
    const std::vector<BYTE> old = Pattern(10, 8);
    std::copy(old.begin(), old.end(), expected.begin());
    EXPECT_EQ(ReadRecord(moved, 24), expected);
    WriteRecord(moved, Pattern(10, 24, 1)); // the larger writer never reaches its neighbour
    EXPECT_EQ(ReadRecord(b, 8), Pattern(11, 8));

    DWORD movedUnstored = 0;
    EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, 12, movedUnstored, 30), 0);
    EXPECT_EQ(ReadRecord(movedUnstored, 30), std::vector<BYTE>(30, DLGPARA_UNSTORED_BYTE));

    // The room the moved slot left is used again.
    DWORD reused = 0;
    GetDlgParaOffsetAndSize(m_file, 13, reused, 8);
    EXPECT_EQ(reused, a);
}

TEST_F(DlgParaTest, ThreeHundredRecordsGrowTheFileAndTheDirectory) {
    std::map<WORD, DWORD> offsets;
    for (WORD id = 1; id <= 300; id++) {
        DWORD offset = 0;
        GetDlgParaOffsetAndSize(m_file, id, offset, 256);
        WriteRecord(offset, Pattern(id, 256));
        offsets[id] = offset;
    }
    EXPECT_GT(m_file.GetLength(), 8192u);
    Open();
    for (WORD id = 1; id <= 300; id++) {
        DWORD offset = 0;
        ASSERT_NE(GetDlgParaOffsetAndSize(m_file, id, offset, 256), 0) << id;
        EXPECT_EQ(offset, offsets[id]);
        EXPECT_EQ(ReadRecord(offset, 256), Pattern(id, 256)) << id;
    }
}

// Writers of random ids and sizes, with reopenings: no write ever reaches another slot.
TEST_F(DlgParaTest, PropertySlotsNeverOverlap) {
    std::mt19937 random(51);
    std::map<WORD, std::vector<BYTE>> contents; // what each id's writer wrote last
    const auto check = [&] {
        std::vector<std::pair<DWORD, DWORD>> ranges;
        for (const auto& [id, bytes] : contents) {
            DWORD offset = 0;
            ASSERT_NE(GetDlgParaOffsetAndSize(m_file, id, offset, (WORD)bytes.size()), 0) << id;
            ASSERT_EQ(ReadRecord(offset, bytes.size()), bytes) << id;
            ranges.push_back({offset, offset + (DWORD)bytes.size()});
        }
        std::sort(ranges.begin(), ranges.end());
        for (size_t i = 1; i < ranges.size(); i++)
            ASSERT_LE(ranges[i - 1].second, ranges[i].first);
    };
    for (int step = 0; step < 1500; step++) {
        const WORD id = (WORD)(random() % 200);
        const WORD size = (WORD)(1 + random() % 700);
        DWORD offset = 0;
        const int stored = GetDlgParaOffsetAndSize(m_file, id, offset, size);
        const auto known = contents.find(id);
        ASSERT_EQ(stored != 0, known != contents.end()) << step;
        size_t length = size;
        if (known != contents.end())
            length = std::max(length, known->second.size());
        if (random() % 4 != 0) { // most callers write; the others only read
            contents[id] = Pattern(id, length, step);
            WriteRecord(offset, contents[id]);
        }
        if (step % 100 == 99) {
            Open();
            check();
        }
    }
    check();
}

TEST_F(DlgParaTest, DamagedEntriesAreNotTrusted) {
    DWORD kept = 0;
    GetDlgParaOffsetAndSize(m_file, 7, kept, 16);
    WriteRecord(kept, Pattern(7, 16));
    // Entries after id 7's: one past the end of the file, one over id 7's slot, one over the directory,
    // one whose size runs past the end; and a chain pointer past the end.
    const tagDLGPARAENTRY damaged[] = {
        {5, 8, 100000}, {6, 8, kept + 4}, {8, 8, 16}, {9, 200, 8100}};
    for (int i = 0; i < 4; i++)
        WriteRecord(sizeof(tagDLGPARABLOCKHEAD) + (1 + i) * sizeof(tagDLGPARAENTRY),
                    std::vector<BYTE>((const BYTE*)&damaged[i], (const BYTE*)&damaged[i] + 8));
    const tagDLGPARABLOCKHEAD head{50000, 0};
    WriteRecord(0, std::vector<BYTE>((const BYTE*)&head, (const BYTE*)&head + sizeof head));
    Open();

    std::vector<std::pair<DWORD, DWORD>> ranges = {{0, DLGPARA_BLOCK_SIZE}, {kept, kept + 16}};
    for (WORD id : {5, 6, 8, 9}) {
        DWORD offset = 0;
        EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, id, offset, 8), 0) << id;
        WriteRecord(offset, Pattern(id, 8));
        ranges.push_back({offset, offset + 8});
    }
    DWORD offset = 0;
    EXPECT_NE(GetDlgParaOffsetAndSize(m_file, 7, offset, 16), 0);
    EXPECT_EQ(offset, kept);
    EXPECT_EQ(ReadRecord(kept, 16), Pattern(7, 16));
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); i++)
        EXPECT_LE(ranges[i - 1].second, ranges[i].first);
    EXPECT_LE(ranges.back().second, m_file.GetLength());
}

// A next-block pointer to a block the file does not hold (a file cut after its first block, or three
// bytes whose missing rest reads as zero) must not turn the slots written later into a "block".
TEST_F(DlgParaTest, DanglingNextBlockPointerNeverTakesOverSlots) {
    std::vector<BYTE> cut(DLGPARA_BLOCK_SIZE, 0);
    const tagDLGPARABLOCKHEAD head{DLGPARA_BLOCK_SIZE, 0};
    memcpy(cut.data(), &head, sizeof head);
    const struct {
        const char* what;
        std::vector<BYTE> file;
    } cases[] = {{"cut after the first block", cut}, {"three bytes", {0x00, 0x04, 0x00}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put("dlgPara.dat", c.file);
        Open();
        DWORD a = 0, b = 0;
        EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, 1, a, 168), 0);
        WriteRecord(a, Pattern(1, 168));
        EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, 2, b, 1792), 0);
        WriteRecord(b, Pattern(2, 1792));
        ASSERT_GT(m_file.GetLength(), 2u * DLGPARA_BLOCK_SIZE); // past where the pointer pointed
        const auto bothKept = [&] {
            Open();
            DWORD offset = 0;
            EXPECT_NE(GetDlgParaOffsetAndSize(m_file, 1, offset, 168), 0);
            EXPECT_EQ(offset, a);
            EXPECT_EQ(ReadRecord(offset, 168), Pattern(1, 168));
            EXPECT_NE(GetDlgParaOffsetAndSize(m_file, 2, offset, 1792), 0);
            EXPECT_EQ(offset, b);
            EXPECT_EQ(ReadRecord(offset, 1792), Pattern(2, 1792));
        };
        bothKept();
        EXPECT_EQ(ReadRecord(0, 4), std::vector<BYTE>(4, 0)); // the pointer was cleared
        // Had the pointer stayed, the "block" it names lies over trusted slots and is not followed.
        WriteRecord(0, std::vector<BYTE>((const BYTE*)&head, (const BYTE*)&head + sizeof head));
        bothKept();
    }
}

TEST_F(DlgParaTest, EmptyAndReadOnlyFiles) {
    Put("dlgPara.dat", {}); // an empty file is an empty directory too
    Open();
    DWORD offset = 0;
    EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, 3, offset, 12), 0);
    WriteRecord(offset, Pattern(3, 12));
    EXPECT_NE(GetDlgParaOffsetAndSize(m_file, 3, offset, 12), 0);

    const std::vector<BYTE> before = Bytes("dlgPara.dat");
    Open(CFile::modeRead | CFile::typeBinary);
    EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, 4, offset, 12), 0);
    EXPECT_NE(GetDlgParaOffsetAndSize(m_file, 3, offset, 12), 0);
    EXPECT_EQ(GetDlgParaOffsetAndSize(m_file, 3, offset, 20), 0); // cannot move: nothing to read
    m_file.Close();
    EXPECT_EQ(Bytes("dlgPara.dat"), before);

    CFile closed;
    EXPECT_EQ(GetDlgParaOffsetAndSize(closed, 3, offset, 12), 0);
}

} // namespace
