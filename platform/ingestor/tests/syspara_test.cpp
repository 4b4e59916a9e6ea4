#include "savecopies.h"
#include "filesizelimit.h"
#include "ingestortest.h"
#include "killedsave.h"
#include "programsatonce.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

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
    // Every block of the table, each written once, in table order.
    void WriteAllBlocks() {
        for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS)
            ASSERT_TRUE(WriteSystemPara(m_path, b.nBlock, Block(b.nBlock).data())) << b.nBlock;
    }
    // File offset of the record head of a block in a file written by WriteAllBlocks.
    static size_t HeadOffset(int block) {
        size_t at = sizeof(tagSYSPARAFILEHEAD);
        for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS) {
            if (b.nBlock == block)
                return at;
            at += sizeof(tagSYSPARARECHEAD) + (size_t)b.nSize;
        }
        return 0;
    }
    // Whether the block reads back as the given bytes.
    bool Holds(int block, const std::vector<BYTE>& want) {
        std::vector<BYTE> read((size_t)GetSystemParaSize(block), 0);
        return ReadSystemPara(m_path, block, read.data()) && read == want;
    }
    CString m_path;
};

bool Contains(const std::vector<BYTE>& bytes, const std::vector<BYTE>& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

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
    PutRecords({{23, later}, {10, Block(10)}});
    ASSERT_TRUE(WriteSystemPara(m_path, 10, Block(10, 5).data()));
    ASSERT_TRUE(WriteSystemPara(m_path, 12, Block(12).data()));
    const std::vector<BYTE> bytes = Bytes(SYSPARA_FILE_NAME);
    ASSERT_GE(bytes.size(), 16u + 8 + 5);
    tagSYSPARARECHEAD head;
    memcpy(&head, bytes.data() + 16, sizeof head);
    EXPECT_EQ(head.nBlock, 23);
    EXPECT_EQ(head.dwSize, 5u);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 24, bytes.begin() + 29), later);
    std::vector<BYTE> buffer(16);
    ASSERT_TRUE(ReadSystemPara(m_path, 10, buffer.data()));
    EXPECT_EQ(buffer, Block(10, 5));
}

TEST_F(SysParaTest, AFailedWriteLeavesTheOldFile) {
    ASSERT_TRUE(WriteSystemPara(m_path, 10, Block(10).data()));
    const std::vector<BYTE> before = Bytes(SYSPARA_FILE_NAME);
    std::filesystem::permissions(Native(SYSPARA_FILE_NAME), std::filesystem::perms::owner_read); // read-only
    EXPECT_FALSE(WriteSystemPara(m_path, 15, Block(15).data()));
    EXPECT_EQ(Bytes(SYSPARA_FILE_NAME), before);
    std::vector<BYTE> buffer(56);
    EXPECT_FALSE(ReadSystemPara(m_path, 15, buffer.data()));
    std::filesystem::permissions(Native(SYSPARA_FILE_NAME), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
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

// One changed byte in any block's record head hides that block only, and neither the next write of another
// block nor the write of the damaged block loses any other: the damaged record's bytes stay in the file.
TEST_F(SysParaTest, ADamagedRecordHeadCostsOnlyItsOwnBlock) {
    WriteAllBlocks();
    const std::vector<BYTE> sound = Bytes(SYSPARA_FILE_NAME);
    const struct {
        const char* what;
        size_t at;  // in the head
        int change; // added to the byte
    } damages[] = {{"unknown block number", 0, 0x40}, {"negative block number", 3, 0x80},
                   {"byte count + 1", 4, 1},          {"byte count - 1", 4, -1},
                   {"byte count + 256", 5, 1},        {"byte count past the end", 7, 0x40}};
    for (const tagSYSPARABLOCKSIZE& damaged : SYSPARA_BLOCKS) {
        for (const auto& d : damages) {
            SCOPED_TRACE(testing::Message() << "block " << damaged.nBlock << ", " << d.what);
            std::vector<BYTE> bytes = sound;
            const size_t head = HeadOffset(damaged.nBlock);
            bytes[head + d.at] = (BYTE)(bytes[head + d.at] + d.change);
            const std::vector<BYTE> record(bytes.begin() + (std::ptrdiff_t)head,
                                           bytes.begin() + (std::ptrdiff_t)(head + 8 + (size_t)damaged.nSize));
            Put(SYSPARA_FILE_NAME, bytes);

            const int other = damaged.nBlock == 10 ? 15 : 10;
            ASSERT_TRUE(WriteSystemPara(m_path, other, Block(other, 9).data()));
            for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS) {
                if (b.nBlock != damaged.nBlock) {
                    EXPECT_TRUE(Holds(b.nBlock, Block(b.nBlock, b.nBlock == other ? 9 : 0))) << b.nBlock;
                }
            }
            EXPECT_FALSE(Holds(damaged.nBlock, Block(damaged.nBlock)));
            EXPECT_TRUE(Contains(Bytes(SYSPARA_FILE_NAME), record)); // kept for whoever mends the file

            ASSERT_TRUE(WriteSystemPara(m_path, damaged.nBlock, Block(damaged.nBlock, 4).data()));
            for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS) {
                const int seed = b.nBlock == damaged.nBlock ? 4 : b.nBlock == other ? 9 : 0;
                EXPECT_TRUE(Holds(b.nBlock, Block(b.nBlock, seed))) << b.nBlock;
            }
            EXPECT_TRUE(Contains(Bytes(SYSPARA_FILE_NAME), record));
        }
    }
}

// A block number changed into that of another block of the same size: either record may be the damaged
// one, so neither block is read; writing each of them gives it back and keeps the other record's bytes.
TEST_F(SysParaTest, TwoRecordsOfOneBlockAreNotRead) {
    WriteAllBlocks();
    std::vector<BYTE> bytes = Bytes(SYSPARA_FILE_NAME);
    bytes[HeadOffset(6)] = 5; // block 6 (32 bytes) now claims to be block 5 (32 bytes)
    Put(SYSPARA_FILE_NAME, bytes);
    EXPECT_FALSE(Holds(5, Block(5)));
    EXPECT_FALSE(Holds(5, Block(6)));
    EXPECT_FALSE(Holds(6, Block(6)));
    ASSERT_TRUE(WriteSystemPara(m_path, 10, Block(10, 1).data()));
    EXPECT_FALSE(Holds(5, Block(5)));
    ASSERT_TRUE(WriteSystemPara(m_path, 5, Block(5, 2).data()));
    ASSERT_TRUE(WriteSystemPara(m_path, 6, Block(6, 3).data()));
    for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS) {
        const int seed = b.nBlock == 10 ? 1 : b.nBlock == 5 ? 2 : b.nBlock == 6 ? 3 : 0;
        EXPECT_TRUE(Holds(b.nBlock, Block(b.nBlock, seed))) << b.nBlock;
    }
    EXPECT_TRUE(Contains(Bytes(SYSPARA_FILE_NAME), Block(6)));
    EXPECT_TRUE(Contains(Bytes(SYSPARA_FILE_NAME), Block(5)));
}

// The byte count of a block the table does not know (a kept-bytes record of an earlier repair, or a newer
// block) is checked by the head behind its record: a damaged one hides none of the blocks after it.
TEST_F(SysParaTest, ADamagedCountOfAnUnknownBlockHidesNoOther) {
    const std::vector<BYTE> kept(40, 0x11);
    const struct {
        size_t at; // in the count
        int change;
    } damages[] = {{0, 1}, {0, -1}, {1, 1}};
    for (const auto& d : damages) {
        SCOPED_TRACE(testing::Message() << d.at << " " << d.change);
        PutRecords({{10, Block(10)}, {SYSPARA_KEPT_BLOCK, kept}, {15, Block(15)}, {33, Block(33)}});
        std::vector<BYTE> bytes = Bytes(SYSPARA_FILE_NAME);
        const size_t count = 16 + 8 + 16 + 4; // of the kept-bytes record
        bytes[count + d.at] = (BYTE)(bytes[count + d.at] + d.change);
        Put(SYSPARA_FILE_NAME, bytes);
        EXPECT_TRUE(Holds(15, Block(15)));
        ASSERT_TRUE(WriteSystemPara(m_path, 12, Block(12).data()));
        for (int block : {10, 15, 33, 12})
            EXPECT_TRUE(Holds(block, Block(block))) << block;
        EXPECT_TRUE(Contains(Bytes(SYSPARA_FILE_NAME), kept));
    }
}

// Bytes that are no record stay behind the records, where they hide none: later writes, even of blocks
// long enough to fill a record cut short, keep every block.
TEST_F(SysParaTest, BytesThatAreNoRecordNeverHideLaterBlocks) {
    std::vector<BYTE> material = Block(19);
    PutRecords({{10, Block(10)}, {19, material}}, 1000); // block 19 cut short, 792 of its bytes left
    const std::vector<BYTE> before = Bytes(SYSPARA_FILE_NAME);
    for (int block : {17, 20, 22, 19, 33}) {
        ASSERT_TRUE(WriteSystemPara(m_path, block, Block(block, 2).data())) << block;
        EXPECT_TRUE(Holds(10, Block(10))) << block;
    }
    for (int block : {17, 20, 22, 19, 33})
        EXPECT_TRUE(Holds(block, Block(block, 2))) << block;
    const std::vector<BYTE> after = Bytes(SYSPARA_FILE_NAME);
    EXPECT_TRUE(Contains(after, std::vector<BYTE>(before.begin() + 16 + 8 + 16, before.end())));
}

// A megabyte of zeros is 131072 empty records of block 0: walked at once, and kept.
TEST_F(SysParaTest, ManyRecordsAreWalkedAtOnce) {
    PutRecords({{10, Block(10)}});
    std::vector<BYTE> bytes = Bytes(SYSPARA_FILE_NAME);
    bytes.resize(bytes.size() + (1u << 20), 0);
    Put(SYSPARA_FILE_NAME, bytes);
    ASSERT_TRUE(WriteSystemPara(m_path, 15, Block(15).data()));
    EXPECT_TRUE(Holds(10, Block(10)));
    EXPECT_TRUE(Holds(15, Block(15)));
    EXPECT_EQ(Bytes(SYSPARA_FILE_NAME).size(), bytes.size() + 8 + 56);
}

// A file that is there but cannot be read is not replaced by the one block being written.
TEST_F(SysParaTest, AFileThatCannotBeReadIsNotWritten) {
    std::filesystem::create_directory(Native(SYSPARA_FILE_NAME));
    EXPECT_FALSE(WriteSystemPara(m_path, 10, Block(10).data()));
    EXPECT_TRUE(std::filesystem::is_directory(Native(SYSPARA_FILE_NAME)));
    std::filesystem::remove(Native(SYSPARA_FILE_NAME));

    WriteAllBlocks();
    const std::vector<BYTE> blocks = Bytes(SYSPARA_FILE_NAME);
    std::filesystem::resize_file(Native(SYSPARA_FILE_NAME), 16u << 20 | 1); // too long to be read
    EXPECT_FALSE(WriteSystemPara(m_path, 10, Block(10, 1).data()));
    EXPECT_EQ(std::filesystem::file_size(Native(SYSPARA_FILE_NAME)), 16u << 20 | 1);
    std::vector<BYTE> start(blocks.size());
    std::ifstream(Native(SYSPARA_FILE_NAME), std::ios::binary).read((char*)start.data(), (std::streamsize)start.size());
    EXPECT_EQ(start, blocks);
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native(SYSPARA_FILE_NAME)), 0);
}

// A write killed half-way through the new file leaves the old one whole; the next write goes through.
TEST_F(SysParaTest, AWriteKilledMidwayLeavesTheOldFile) {
    WriteAllBlocks();
    const std::vector<BYTE> before = Bytes(SYSPARA_FILE_NAME);
    ASSERT_TRUE(KilledAtWrite(before.size() / 2, [&] { EXPECT_FALSE(WriteSystemPara(m_path, 10, Block(10, 1).data())); }));
    EXPECT_EQ(Bytes(SYSPARA_FILE_NAME), before);
    for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS)
        EXPECT_TRUE(Holds(b.nBlock, Block(b.nBlock))) << b.nBlock;
    ASSERT_TRUE(WriteSystemPara(m_path, 10, Block(10, 1).data()));
    EXPECT_TRUE(Holds(10, Block(10, 1)));
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native(SYSPARA_FILE_NAME)), 0);
}

} // namespace

namespace {

// Programs that each store a block of their own into the one system parameter file at once: no block a
// program stored is undone by another's store (each program looks for its last store before the next).
TEST_F(SysParaTest, ProgramsStoringBlocksAtOnceUndoNone) {
    constexpr int kStores = 30;
    for (const int programs : {2, 4}) {
        DeleteFile(m_path);
        const qdtest::ProgramsRun run = qdtest::RunProgramsAtOnce(programs, [&](int program) {
            const int block = SYSPARA_BLOCKS[program].nBlock;
            std::string found;
            for (int i = 1; i <= kStores; ++i) {
                if (i > 1) {
                    std::vector<BYTE> back((size_t)GetSystemParaSize(block));
                    if (!ReadSystemPara(m_path, block, back.data()) || back != Block(block, i - 1))
                        found += "block " + std::to_string(block) + " store " + std::to_string(i - 1) + " undone\n";
                }
                if (!WriteSystemPara(m_path, block, Block(block, i).data()))
                    found += "store " + std::to_string(i) + " failed\n";
                std::this_thread::sleep_for(std::chrono::microseconds(500)); // the others' turn
            }
            return found;
        });
        ASSERT_EQ(run.whyNot, "");
        for (int k = 0; k < programs; ++k)
            EXPECT_EQ(run.reports[(size_t)k], "") << programs << " programs, program " << k;
    }
}

} // namespace
