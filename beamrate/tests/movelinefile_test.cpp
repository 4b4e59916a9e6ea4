// Writing planned move records in calls of up to 1 MiB, onto disk and into failing files, and folding them
// into the check.
#include "ctrlfileio.h"
#include "filesizelimit.h"
#include "memfile.h"
#include "qdtesttmp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace motioncore;

TEST(MoveLines, WrittenInCallsOfOneMebibyte) {
    constexpr UINT kCall = 1u << 20;
    static_assert(kMoveLineBlock * sizeof(tagNEWMOVELINE) == kCall);
    struct Case {
        INT_PTR count;
        std::vector<UINT> writes;
    } cases[] = {
        {2 * kMoveLineBlock + 500, {kCall, kCall, 8000}},
        {kMoveLineBlock, {kCall}},
        {kMoveLineBlock - 1, {kCall - 16}},
        {1, {16}},
        {0, {}},
    };
    for (const auto& c : cases) {
        std::vector<tagNEWMOVELINE> recs((size_t)c.count);
        for (INT_PTR i = 0; i < c.count; ++i)
            recs[(size_t)i].nX = (uint16_t)i;
        MemFile f;
        EXPECT_EQ(WriteMoveLines(f, recs.data(), c.count), (ULONG)(c.count * 16)) << c.count;
        EXPECT_EQ(f.writes, c.writes) << c.count;
        if (c.count > kMoveLineBlock + 1) {
            EXPECT_EQ(f.Word(16 * (kMoveLineBlock + 1)), (uint16_t)(kMoveLineBlock + 1));
        }
    }
}

namespace {

std::vector<tagNEWMOVELINE> NumberedRecords(size_t count) {
    std::vector<tagNEWMOVELINE> recs(count);
    for (size_t i = 0; i < count; ++i) {
        recs[i].nX = (uint16_t)i;
        recs[i].nY = (uint16_t)(i >> 16);
        recs[i].nSpeedIndex = (int16_t)(i % 700);
    }
    return recs;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a 512-byte start and then the records in pieces of `piece` records; the first failure caught.
struct WriteOutcome {
    bool failed = false;
    UINT cause = 0;
};
WriteOutcome WritePieces(CFile& f, const std::vector<tagNEWMOVELINE>& recs, INT_PTR piece) {
    WriteOutcome out;
    try {
        const std::string start(512, 'S');
        f.Write(start.data(), (UINT)start.size());
        for (INT_PTR done = 0; done < (INT_PTR)recs.size(); done += piece)
            WriteMoveLines(f, recs.data() + done, std::min(piece, (INT_PTR)recs.size() - done));
        f.Close();
    } catch (CFileException* e) {
        out.failed = true;
        out.cause = (UINT)e->m_cause;
        e->Delete();
        f.Abort();
    }
    return out;
}

} // namespace

// Whatever the pieces the records come in, a file on disk holds the start and then the records, byte for
// byte, and the check folded from those bytes is the one the writers fold.
TEST(MoveLines, OnDiskTheBytesAreTheRecordsWhateverThePieces) {
    const std::vector<tagNEWMOVELINE> recs = NumberedRecords(3 * (size_t)kMoveLineBlock + 123);
    const std::string want = std::string(512, 'S') + std::string(reinterpret_cast<const char*>(recs.data()),
                                                                 recs.size() * sizeof(tagNEWMOVELINE));
    char check[16] = {};
    int highest = 0;
    FoldMoveLines(check, recs.data(), (INT_PTR)recs.size(), highest);
    EXPECT_EQ(highest, 699);
    const std::string path = qdtest::TempPath("movelines-pieces.dat");
    for (const INT_PTR piece : {(INT_PTR)1, (INT_PTR)101, (INT_PTR)2000, kMoveLineBlock / 2 - 1,
                                kMoveLineBlock / 2, kMoveLineBlock + 1, (INT_PTR)recs.size()}) {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        ASSERT_FALSE(WritePieces(f, recs, piece).failed) << piece;
        const std::string got = ReadFileBytes(path);
        ASSERT_EQ(got.size(), want.size()) << piece;
        EXPECT_TRUE(got == want) << piece;
        char fileCheck[16] = {};
        for (size_t at = 512; at < got.size(); at += 16)
            for (int i = 0; i < 16; ++i)
                fileCheck[i] ^= got[at + (size_t)i];
        EXPECT_EQ(std::memcmp(fileCheck, check, sizeof check), 0) << piece;
    }
    std::remove(path.c_str());
}

// A full disk, a file size limit and a descriptor closed under the file: the failure is reported (by the
// write that met it, or for bytes still gathered by the close), whether the records go out in calls of
// their own or gathered, and the file holds no byte beyond what the system took.
TEST(MoveLines, FailedWritesAreReported) {
    const std::vector<tagNEWMOVELINE> recs = NumberedRecords(3 * (size_t)kMoveLineBlock);
    const std::string all = std::string(512, 'S') + std::string(reinterpret_cast<const char*>(recs.data()),
                                                                recs.size() * sizeof(tagNEWMOVELINE));
    const std::string path = qdtest::TempPath("movelines-failure.dat");
    enum Kind { DiskFull, SizeLimit, ClosedDescriptor };
    struct Case {
        Kind kind;
        rlim_t limit; // bytes, for SizeLimit
        INT_PTR piece;
        const char* name;
    } cases[] = {
        {DiskFull, 0, kMoveLineBlock, "disk full, 1 MiB calls"},
        {DiskFull, 0, 100, "disk full, gathered"},
        {SizeLimit, 1000, 100, "limit within the first gathered call"},
        {SizeLimit, 1500000, kMoveLineBlock, "limit within the second 1 MiB call"},
        {SizeLimit, 2u << 20, 7, "limit at 2 MiB, gathered from 112-byte pieces"},
        {SizeLimit, 3u << 20, kMoveLineBlock, "limit 512 bytes short of the end"},
        {ClosedDescriptor, 0, kMoveLineBlock, "closed descriptor, 1 MiB calls"},
        {ClosedDescriptor, 0, 100, "closed descriptor, gathered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFile f;
        WriteOutcome out;
        if (c.kind == DiskFull) {
            ASSERT_TRUE(f.Open("/dev/full", CFile::modeWrite));
            out = WritePieces(f, recs, c.piece);
            EXPECT_EQ(out.cause, (UINT)CFileException::diskFull);
        } else if (c.kind == SizeLimit) {
            ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
            {
                FileSizeLimit limit(c.limit);
                out = WritePieces(f, recs, c.piece);
            }
            // The system took the bytes up to the limit and no others.
            const std::string got = ReadFileBytes(path);
            EXPECT_EQ(got.size(), (size_t)c.limit);
            EXPECT_TRUE(got == all.substr(0, got.size()));
        } else {
            ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
            ::close((int)(intptr_t)f.m_hFile);
            out = WritePieces(f, recs, c.piece);
        }
        EXPECT_TRUE(out.failed);
        EXPECT_FALSE(f.IsOpen());
    }
    std::remove(path.c_str());
}

TEST(MoveLines, CheckIsTheXorOfAllRecordsAndTheHighestIndexIsKept) {
    tagNEWMOVELINE a{}, b{};
    a.nX = 0x1234, a.byAxis = 0x81, a.nSpeedIndex = 300;
    b.nY = 0x00FF, b.nSpeedIndex = -5;
    struct Case {
        std::vector<tagNEWMOVELINE> recs;
        int highestBefore, highestAfter;
        uint8_t byte0, byte2, byte7;
    } cases[] = {
        {{a, a}, 0, 300, 0, 0, 0},                                   // two identical records cancel out
        {{a, b}, 0, 300, 0x34, 0xFF, 0x81}, {{b}, 0, 0, 0, 0xFF, 0}, // a negative index raises nothing
        {{b}, -10, -5, 0, 0xFF, 0},         {{}, 7, 7, 0, 0, 0},
    };
    for (const auto& c : cases) {
        char check[16] = {};
        int highest = c.highestBefore;
        FoldMoveLines(check, c.recs.data(), (INT_PTR)c.recs.size(), highest);
        EXPECT_EQ(highest, c.highestAfter);
        EXPECT_EQ((uint8_t)check[0], c.byte0);
        EXPECT_EQ((uint8_t)check[2], c.byte2);
        EXPECT_EQ((uint8_t)check[7], c.byte7);
    }
}

TEST(MoveLines, ArrayForms) {
    CMoveLineArray lines;
    tagNEWMOVELINE rec{};
    rec.nSpeedIndex = 12;
    rec.nX = 0x0102;
    lines.Add(rec);
    rec.nX = 0x0300;
    rec.nSpeedIndex = 40;
    lines.Add(rec);
    MemFile f;
    EXPECT_EQ(WriteRealMoveLine(f, lines), 32u);
    EXPECT_EQ(f.writes, (std::vector<UINT>{32}));
    EXPECT_EQ(f.Word(16), 0x0300);
    char check[16] = {};
    int highest = 0;
    GetVerifyData(check, lines, highest);
    EXPECT_EQ(highest, 40);
    EXPECT_EQ((uint8_t)check[0], 0x02);
    EXPECT_EQ((uint8_t)check[1], 0x02);
    EXPECT_EQ((uint8_t)check[12], 12 ^ 40);
    CMoveLineArray empty;
    MemFile g;
    EXPECT_EQ(WriteRealMoveLine(g, empty), 0u);
    EXPECT_TRUE(g.data.empty());
}

TEST(MoveLines, RampPulseLimitOfTheNetworkStartWriters) {
    tagNETDEVICEPARA dev{};
    dev.axis[0] = {50000, 10000, 0}; // 5 mm lead, 10000 pulses
    tagNETSPEEDPARA sp{};
    struct Case {
        int16_t length;
        int32_t lead;
        int limit;
    } cases[] = {
        {5, 50000, 100},                                             // 5 x 10000 x 100 / 50000
        {0, 50000, 1000},                                            // no length: the default
        {-3, 50000, 1000}, {256, 1, 256000000}, {32767, 1, INT_MAX}, // beyond 32 bits: saturated
        {5, 0, 1000},                                                // no lead
    };
    for (const auto& c : cases) {
        sp.nSweepRampLen = c.length;
        dev.axis[0].nLead = c.lead;
        EXPECT_EQ(NetRampPulseLimit(dev, sp), c.limit) << c.length << " " << c.lead;
    }
}
