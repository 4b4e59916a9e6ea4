// Figure arrays: moving and transforming by figure type, and the archive form with golden bytes,
// round trips and damaged input.
#include "figurearray.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

tagFIGURE Fig(int type, CDPoint p0, CDPoint p1, CDPoint p2, CDPoint p3, int flag = 0) {
    tagFIGURE f;
    f.type = (INT16)type;
    f.pt[0] = p0;
    f.pt[1] = p1;
    f.pt[2] = p2;
    f.pt[3] = p3;
    f.flag = flag;
    return f;
}

// Returns a copy, so it also works on a figure that lives just for one expression.
CDPoint P(const tagFIGURE& f, int k) {
    return f.pt[k];
}

void ExpectPoint(CDPoint got, CDPoint want, const std::string& what) {
    EXPECT_DOUBLE_EQ(got.x, want.x) << what;
    EXPECT_DOUBLE_EQ(got.y, want.y) << what;
}

// A line from (1, 2) to (3, 4), and a counter-clockwise arc about (0, 0) with focus (0.5, 0).
void FillTwo(CFigureArray& a) {
    a.Add(Fig(FIG_LINE, CDPoint(1, 2), CDPoint(), CDPoint(), CDPoint(3, 4)));
    a.Add(Fig(FIG_EARC, CDPoint(1, 0), CDPoint(0, 0), CDPoint(0.5, 0), CDPoint(-1, 0), 1));
}

std::string Hex(const std::vector<BYTE>& bytes) {
    std::string s;
    // Two digits and the closing zero fit. %02x keeps leading zeros, so each byte gives two
    // characters and the strings line up with the golden one.
    char b[4];
    for (BYTE c : bytes) {
        snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

} // namespace

TEST(FigureArray, MoveGraphMovesControlPointsOfCurvesOnly) {
    const CDPoint a(1, 1), b(2, 2), c(3, 3), d(4, 4), m(10, -5);
    struct Case {
        int type;
        // A line moves just its two ends: pt[0] goes from (1, 1) to (11, -4) while pt[1] stays at
        // (2, 2). Types the array does not know, such as 99, move with all four points.
        bool movesInner;
    } cases[] = {{FIG_LINE, false},  {FIG_ELLIPSE, true}, {FIG_EARC, true},
                 {FIG_BEZIER, true}, {FIG_POINT, true},   {99, true}};
    CFigureArray arr;
    for (const Case& k : cases)
        arr.Add(Fig(k.type, a, b, c, d, 1));
    arr.MoveGraph(m.x, m.y);
    for (int i = 0; i < arr.GetSizes(); i++) {
        const tagFIGURE f = arr[i];
        const std::string what = "type " + std::to_string(cases[i].type);
        const CDPoint inner = cases[i].movesInner ? m : CDPoint();
        EXPECT_EQ(f.type, cases[i].type);
        EXPECT_EQ(f.flag, 1);
        ExpectPoint(P(f, 0), a + m, what);
        ExpectPoint(P(f, 1), b + inner, what);
        ExpectPoint(P(f, 2), c + inner, what);
        ExpectPoint(P(f, 3), d + m, what);
    }
}

TEST(FigureArray, MatrixTransformsAllPointsAndKeepsTheFlag) {
    CFigureArray before, arr;
    FillTwo(before);
    FillTwo(arr);
    const CMatric mirror = GetMirrorXAxleMatric();
    // Works in place, which is why an untouched second array is needed for comparison. The inner
    // points of the line are transformed too, and the arc keeps flag 1 even though it is mirrored.
    arr *= mirror;
    for (int i = 0; i < 2; i++) {
        const tagFIGURE f = arr[i], g = before[i];
        for (int k = 0; k < 4; k++)
            ExpectPoint(P(f, k), P(g, k) * mirror, "figure " + std::to_string(i));
        EXPECT_EQ(f.type, g.type);
        EXPECT_EQ(f.flag, g.flag);
    }
    EXPECT_DOUBLE_EQ(P(arr[0], 0).y, -2); // the mirror really moved the line's start
    EXPECT_EQ(arr[1].flag, 1);
}

TEST(FigureArray, ArchiveBytes) {
    CFigureArray arr;
    FillTwo(arr);
    ULONG written = 0;
    const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { written = arr.WriteToFile(ar); });
    // A four-byte count, then 70 bytes for each figure: 2 for the type, 8 doubles of 8 bytes and 4
    // for the flag, with no padding between them.
    EXPECT_EQ(written, 4u + 2 * 70);
    // count 2; line: type 1, (1, 2), (0, 0), (0, 0), (3, 4), flag 0;
    // arc: type 7, (1, 0), (0, 0), (0.5, 0), (-1, 0), flag 1.
    const std::string golden = "02000000"
                               "0100"
                               "000000000000f03f"
                               "0000000000000040"
                               "0000000000000000"
                               "0000000000000000"
                               "0000000000000000"
                               "0000000000000000"
                               "0000000000000840"
                               "0000000000001040"
                               "00000000"
                               "0700"
                               "000000000000f03f"
                               "0000000000000000"
                               "0000000000000000"
                               "0000000000000000"
                               "000000000000e03f"
                               "0000000000000000"
                               "000000000000f0bf"
                               "0000000000000000"
                               "01000000";
    // Numbers are stored with the low byte first, so the count 2 is 02000000 and the double 1.0
    // ends in f03f.
    EXPECT_EQ(Hex(bytes), golden);

    CFigureArray empty;
    const std::vector<BYTE> none = StoreBytes([&](CArchive& ar) { written = empty.WriteToFile(ar); });
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(Hex(none), "00000000");
    ULONG read = 99;
    LoadBytes(none, [&](CArchive& ar) { read = empty.ReadFromFile(ar); });
    // An empty array still reads its count, so the result 4 differs from the 0 that stands for a
    // failed read.
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(empty.GetSizes(), 0);
}

TEST(FigureArray, ArchiveRoundTripAppends) {
    CFigureArray src;
    FillTwo(src);
    src.Add(Fig(5, CDPoint(7, 8), CDPoint(9, 10), CDPoint(11, 12), CDPoint(7, 8), 0)); // an old code stays
    const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { src.WriteToFile(ar); });

    CFigureArray dst;
    FillTwo(dst);
    ULONG read = 0;
    LoadBytes(bytes, [&](CArchive& ar) { read = dst.ReadFromFile(ar); });
    // The count covers the three figures read, not the two already in dst.
    EXPECT_EQ(read, 4u + 3 * 70);
    ASSERT_EQ(dst.GetSizes(), 5);
    for (int i = 0; i < 3; i++) {
        const tagFIGURE want = src[i], got = dst[2 + i];
        // Comparing raw bytes works because a figure takes 70 bytes, the sum of its fields, which
        // leaves no padding with chance contents.
        EXPECT_EQ(memcmp(&want, &got, sizeof(tagFIGURE)), 0) << i;
    }
}

TEST(FigureArray, ArchiveRoundTripAcrossBlocks) {
    // 25 figures fill two blocks and half of a third. The indices checked below are the first
    // figure, both sides of the first block border and the last figure. The archive itself shows
    // no trace of the blocks.
    CFigureArray src(700); // ten figures per block
    for (int i = 0; i < 25; i++)
        src.Add(Fig(FIG_BEZIER, CDPoint(i, 0), CDPoint(i, 1), CDPoint(i, 2), CDPoint(i, 3), i));
    const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { src.WriteToFile(ar); });
    ASSERT_EQ(bytes.size(), 4u + 25 * 70);
    CFigureArray dst(700);
    LoadBytes(bytes, [&](CArchive& ar) { dst.ReadFromFile(ar); });
    ASSERT_EQ(dst.GetSizes(), 25);
    for (int i : {0, 9, 10, 24}) {
        EXPECT_EQ(dst[i].flag, i);
        EXPECT_DOUBLE_EQ(P(dst[i], 2).x, i);
    }
}

TEST(FigureArray, DamagedArchivesAppendNothing) {
    CFigureArray src;
    FillTwo(src);
    const std::vector<BYTE> good = StoreBytes([&](CArchive& ar) { src.WriteToFile(ar); });
    // Replaces the first four bytes, the count, and leaves the two records as they are.
    auto withCount = [&](INT32 n) {
        std::vector<BYTE> b = good;
        memcpy(b.data(), &n, 4);
        return b;
    };
    // The count has to be checked against the bytes really there before anything is added.
    // INT32_MAX * 70 does not fit in 32 bits, so that check must not wrap around. With the last
    // byte missing the first record is still whole, yet it must not be added either.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"no count", {}},
        {"half a count", {2, 0}},
        {"negative count", withCount(-1)},
        {"most negative count", withCount(INT32_MIN)},
        {"count beyond the data", withCount(3)},
        {"huge count", withCount(INT32_MAX)},
        {"last record cut short", std::vector<BYTE>(good.begin(), good.end() - 1)},
        {"only the count", std::vector<BYTE>(good.begin(), good.begin() + 4)},
    };
    for (const Case& c : cases) {
        CFigureArray dst;
        dst.Add(Fig(FIG_POINT, CDPoint(5, 5), CDPoint(), CDPoint(), CDPoint(5, 5)));
        // Starts at a value no read returns here, so a 0 afterwards was really set by
        // ReadFromFile.
        ULONG read = 99;
        LoadBytes(c.bytes, [&](CArchive& ar) { read = dst.ReadFromFile(ar); });
        EXPECT_EQ(read, 0u) << c.what;
        ASSERT_EQ(dst.GetSizes(), 1) << c.what;
        EXPECT_EQ(dst[0].type, FIG_POINT) << c.what;
    }
}

TEST(FigureArray, ReadingWithoutMemoryForTheRecordsAppendsNothing) {
    CFigureArray src(700);
    for (int i = 0; i < 15; i++)
        src.Add(Fig(FIG_LINE, CDPoint(i, 0), CDPoint(), CDPoint(), CDPoint(i, 1)));
    const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { src.WriteToFile(ar); });
    CFigureArray dst(700);
    // Set after src is stored and dst is built, so that the failure falls into the load. The 15
    // figures need two blocks of ten.
    FailNextAllocation();
    ULONG read = 99;
    LoadBytes(bytes, [&](CArchive& ar) { read = dst.ReadFromFile(ar); });
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(dst.GetSizes(), 0);
    // The same array then takes the same bytes in full, so the failed attempt left it usable.
    LoadBytes(bytes, [&](CArchive& ar) { read = dst.ReadFromFile(ar); });
    EXPECT_EQ(read, 4u + 15 * 70);
    EXPECT_EQ(dst.GetSizes(), 15);
}
