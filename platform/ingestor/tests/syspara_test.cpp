#include "filesizelimit.h"
#include "ingestortest.h"

#include <cstring>

namespace {

class SysParaTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        GetSystemParaFileName(m_path);
    }
    static std::vector<BYTE> Block(int block, int seed = 0) {
        std::vector<BYTE> bytes((size_t)GetSystemParaSize(block));
        for (size_t i = 0; i < bytes.size(); i++)
            bytes[i] = (BYTE)(block * 31 + seed + i * 7);
        return bytes;
    }
    // A file of our header and the given records, written by hand.
    void PutRecords(const std::vector<std::pair<int32_t, std::vector<BYTE>>>& records, size_t cut = 0) {
        std::vector<BYTE> bytes;
        tagSYSPARAFILEHEAD head{};
        memcpy(head.szMagic, "SYSPARA1", 8);
        head.dwVersion = 1;
        AppendBytes(bytes, head);
        for (const auto& [block, content] : records) {
            AppendBytes(bytes, tagSYSPARARECHEAD{block, (uint32_t)content.size()});
            bytes.insert(bytes.end(), content.begin(), content.end());
        }
        bytes.resize(bytes.size() - cut);
        Put(SYSPARA_FILE_NAME, bytes);
    }
    CString m_path;
};

TEST_F(SysParaTest, TheFileLiesInTheProgramFolder) { EXPECT_EQ(m_path, Path("syspara.dat")); }

TEST_F(SysParaTest, EveryBlockComesBackByteForByte) {
    for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS)
        ASSERT_TRUE(WriteSystemPara(m_path, b.nBlock, Block(b.nBlock).data())) << b.nBlock;
    ASSERT_TRUE(WriteSystemPara(m_path, 15, Block(15, 1).data())); // a rewrite replaces
    for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS) {
        std::vector<BYTE> read((size_t)b.nSize, 0);
        ASSERT_TRUE(ReadSystemPara(m_path, b.nBlock, read.data())) << b.nBlock;
        EXPECT_EQ(read, Block(b.nBlock, b.nBlock == 15 ? 1 : 0)) << b.nBlock;
    }
    // Each block is stored once: header, and per block an 8-byte head and its bytes.
    size_t total = sizeof(tagSYSPARAFILEHEAD);
    for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS)
        total += sizeof(tagSYSPARARECHEAD) + (size_t)b.nSize;
    EXPECT_EQ(Bytes(SYSPARA_FILE_NAME).size(), total);
}

TEST_F(SysParaTest, NothingIsReadFromAMissingFileOrForAnUnknownBlock) {
    BYTE buffer[1032];
    memset(buffer, 0xAB, sizeof buffer);
    for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS)
        EXPECT_FALSE(ReadSystemPara(m_path, b.nBlock, buffer)) << b.nBlock;
    for (int unknown : {0, 1, 2, 9, 21, 23, 34, -1})
        EXPECT_FALSE(WriteSystemPara(m_path, unknown, buffer)) << unknown;
    EXPECT_FALSE(PathFileExists(m_path));
    ASSERT_TRUE(WriteSystemPara(m_path, 8, Block(8).data()));
    for (int unknown : {9, 23})
        EXPECT_FALSE(ReadSystemPara(m_path, unknown, buffer)) << unknown;
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(buffer[1031], 0xAB);
}

TEST_F(SysParaTest, ABlockIsReadOnlyWhole) {
    std::vector<BYTE> shortUnit = Block(8);
    shortUnit.resize(40);
    PutRecords({{10, Block(10)}, {8, shortUnit}, {17, Block(17)}}, 100); // block 17 cut short too
    std::vector<BYTE> buffer(1032, 0xAB);
    EXPECT_FALSE(ReadSystemPara(m_path, 8, buffer.data()));
    EXPECT_FALSE(ReadSystemPara(m_path, 17, buffer.data()));
    EXPECT_EQ(buffer, std::vector<BYTE>(1032, 0xAB));
    ASSERT_TRUE(ReadSystemPara(m_path, 10, buffer.data()));
    buffer.resize(16);
    EXPECT_EQ(buffer, Block(10));

    Put(SYSPARA_FILE_NAME, {'n', 'o', 't', ' ', 'o', 'u', 'r', 's', 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0});
    EXPECT_FALSE(ReadSystemPara(m_path, 10, buffer.data()));
}

TEST_F(SysParaTest, WritesKeepBlocksTheTableDoesNotKnow) {
    const std::vector<BYTE> later = {1, 2, 3, 4, 5};
    PutRecords({{22, later}, {10, Block(10)}});
    ASSERT_TRUE(WriteSystemPara(m_path, 10, Block(10, 5).data()));
    ASSERT_TRUE(WriteSystemPara(m_path, 12, Block(12).data()));
    const std::vector<BYTE> bytes = Bytes(SYSPARA_FILE_NAME);
    ASSERT_GE(bytes.size(), 16u + 8 + 5);
    tagSYSPARARECHEAD head;
    memcpy(&head, bytes.data() + 16, sizeof head);
    EXPECT_EQ(head.nBlock, 22);
    EXPECT_EQ(head.dwSize, 5u);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 24, bytes.begin() + 29), later);
    std::vector<BYTE> buffer(16);
    ASSERT_TRUE(ReadSystemPara(m_path, 10, buffer.data()));
    EXPECT_EQ(buffer, Block(10, 5));
}

TEST_F(SysParaTest, AFailedWriteLeavesTheOldFile) {
    ASSERT_TRUE(WriteSystemPara(m_path, 10, Block(10).data()));
    const std::vector<BYTE> before = Bytes(SYSPARA_FILE_NAME);
    std::filesystem::create_directory(Native("syspara.dat.~sav")); // the temporary file cannot be made
    EXPECT_FALSE(WriteSystemPara(m_path, 15, Block(15).data()));
    EXPECT_EQ(Bytes(SYSPARA_FILE_NAME), before);
    std::vector<BYTE> buffer(56);
    EXPECT_FALSE(ReadSystemPara(m_path, 15, buffer.data()));
    std::filesystem::remove(Native("syspara.dat.~sav"));
    // A full disk half-way through the new file.
    {
        FileSizeLimit full(before.size() + 20);
        EXPECT_FALSE(WriteSystemPara(m_path, 15, Block(15).data()));
    }
    EXPECT_EQ(Bytes(SYSPARA_FILE_NAME), before);
    EXPECT_TRUE(WriteSystemPara(m_path, 15, Block(15).data()));
}

// One changed byte in the header (its version word, or its magic) hides no block, and a write after it
// keeps them all.
TEST_F(SysParaTest, ADamagedHeaderKeepsEveryBlock) {
    for (size_t offset : {8u, 0u}) {
        SCOPED_TRACE(offset);
        for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS)
            ASSERT_TRUE(WriteSystemPara(m_path, b.nBlock, Block(b.nBlock).data()));
        std::vector<BYTE> bytes = Bytes(SYSPARA_FILE_NAME);
        bytes[offset] ^= 0x5A;
        Put(SYSPARA_FILE_NAME, bytes);
        ASSERT_TRUE(WriteSystemPara(m_path, 10, Block(10, 3).data()));
        for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS) {
            std::vector<BYTE> read((size_t)b.nSize, 0);
            ASSERT_TRUE(ReadSystemPara(m_path, b.nBlock, read.data())) << b.nBlock;
            EXPECT_EQ(read, Block(b.nBlock, b.nBlock == 10 ? 3 : 0)) << b.nBlock;
        }
        const std::vector<BYTE> after = Bytes(SYSPARA_FILE_NAME);
        EXPECT_EQ(std::vector<BYTE>(after.begin(), after.begin() + 12),
                  std::vector<BYTE>({'S', 'Y', 'S', 'P', 'A', 'R', 'A', '1', 1, 0, 0, 0}));
    }
}

} // namespace
