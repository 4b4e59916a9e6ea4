// The settings this library keeps through the parameter-record library: the system parameter blocks with
// the sizes this library's callers use, and the dialog-parameter records, each reading back what was
// written.
#include "ingestor.h"
#include "shareduitestdir.h"

namespace {

// The seed shifts the whole run, so records differ from the first byte: seed 3 starts at 93, seed
// 4 at 124. The cast to BYTE wraps, so a run longer than 256 bytes repeats itself.
std::vector<BYTE> Pattern(int size, int seed) {
    std::vector<BYTE> bytes((size_t)size);
    for (int i = 0; i < size; ++i)
        bytes[(size_t)i] = (BYTE)(seed * 31 + i);
    return bytes;
}

using SystemParameters = ProgramFolderTest;

TEST_F(SystemParameters, EveryBlockHasItsSizeAndReadsBack) {
    const struct {
        int block, size;
    } blocks[] = {{3, 104}, {4, 32},  {5, 32},    {6, 32},  {7, 32},    {8, 48},
                  {33, 48}, {10, 16}, {11, 28},   {12, 12}, {13, 32},   {14, 28},
                  {15, 56}, {16, 64}, {17, 1032}, {18, 52}, {19, 1792}, {20, 240}};
    CString file;
    GetSystemParaFileName(file);
    // The blocks are all written before the first is read back, so a block that ran into its
    // neighbour would show up as a spoilt pattern in the second loop.
    for (const auto& b : blocks) {
        EXPECT_EQ(GetSystemParaSize(b.block), b.size) << b.block;
        const std::vector<BYTE> written = Pattern(b.size, b.block);
        ASSERT_TRUE(WriteSystemPara(file, b.block, written.data())) << b.block;
    }
    for (const auto& b : blocks) {
        std::vector<BYTE> read((size_t)b.size + 8, 0xEE); // the bytes beyond the block stay
        ASSERT_TRUE(ReadSystemPara(file, b.block, read.data())) << b.block;
        EXPECT_EQ(std::vector<BYTE>(read.begin(), read.begin() + b.size), Pattern(b.size, b.block))
            << b.block;
        EXPECT_EQ(read[(size_t)b.size], 0xEE) << b.block;
    }
}

using DialogRecords = ProgramFolderTest;

TEST_F(DialogRecords, EveryRecordReadsBackWhatWasWritten) {
    const struct {
        WORD id, size;
    } records[] = {{1211, 168}, {1221, 8}, {1222, 12}, {1223, 8}, {1227, 16}, {1236, 12}};
    CString name;
    // An empty name stands for the default file, and the call creates it if needed. The opens
    // below rely on that, since modeReadWrite without modeCreate does not make a file.
    GetDlgParaFileName(name);
    {
        CFile file;
        ASSERT_TRUE(file.Open(name, CFile::modeReadWrite));
        for (const auto& r : records) {
            DWORD offset = 0;
            // For an id not stored yet the call returns 0 but still sets the offset at which the
            // record is to be written. It also enters the id, which is why the same call returns
            // nonzero in the second pass.
            EXPECT_EQ(GetDlgParaOffsetAndSize(file, r.id, offset, r.size), 0) << r.id; // not stored yet
            const std::vector<BYTE> bytes = Pattern(r.size, r.id);
            file.Seek(offset, CFile::begin);
            file.Write(bytes.data(), r.size);
        }
    }
    // The first CFile closed at the end of its block, so this pass finds the records through what
    // reached the disk.
    CFile file;
    ASSERT_TRUE(file.Open(name, CFile::modeReadWrite));
    for (const auto& r : records) {
        DWORD offset = 0;
        ASSERT_NE(GetDlgParaOffsetAndSize(file, r.id, offset, r.size), 0) << r.id;
        std::vector<BYTE> bytes(r.size);
        file.Seek(offset, CFile::begin);
        ASSERT_EQ(file.Read(bytes.data(), r.size), r.size);
        EXPECT_EQ(bytes, Pattern(r.size, r.id)) << r.id;
    }
}

} // namespace
