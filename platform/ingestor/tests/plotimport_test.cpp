#include "ingestortest.h"

#include <random>

namespace {

class PlotImportTest : public ProgramFolderTest {
protected:
    // A stitch file: the head padded with blanks, then the records.
    void PutDst(const std::string& name, const std::vector<std::array<BYTE, 3>>& records) {
        std::vector<BYTE> bytes(DST_HEAD_BYTES, ' ');
        memcpy(bytes.data(), "LA:test", 7);
        for (const auto& r : records)
            bytes.insert(bytes.end(), r.begin(), r.end());
        Put(name, bytes);
    }
    static std::vector<CDPoint> Points(CRingArray& rings, int ring) {
        std::vector<CDPoint> out;
        for (int f = 0; f < rings.GetRingFigureNumber(ring); f++) {
            const tagFIGURE fig = rings.GetFigure(ring, f);
            if (f == 0)
                out.push_back(fig.pt[0]);
            out.push_back(fig.pt[3]);
        }
        return out;
    }
};

// Records: a stitch of +1 x, one of +9 y, +81 x; a jump of -3 y; a stitch of -27 x; a colour change with
// +1 y; a stitch of -1 x -1 y; the end.
const std::vector<std::array<BYTE, 3>> kStitches = {
    {0x01, 0x00, 0x03}, {0x20, 0x00, 0x03}, {0x00, 0x00, 0x07}, {0x00, 0x40, 0x83},
    {0x00, 0x08, 0x03}, {0x80, 0x00, 0xC3}, {0x42, 0x00, 0x03}, {0x00, 0x00, 0xF3},
};

TEST_F(PlotImportTest, StitchFilesGiveOneRingPerRunInTenthsOfAMillimetre) {
    PutDst("a.dst", kStitches);
    CRingArray rings;
    CString path = Path("a.dst");
    ASSERT_EQ(GetDst(rings, path), 3);
    const std::vector<std::vector<CDPoint>> want = {
        {{0, 0}, {0.1, 0}, {0.1, 0.9}, {8.2, 0.9}},
        {{8.2, 0.6}, {5.5, 0.6}},
        {{5.5, 0.7}, {5.4, 0.6}},
    };
    for (int r = 0; r < 3; r++) {
        const std::vector<CDPoint> got = Points(rings, r);
        ASSERT_EQ(got.size(), want[r].size()) << r;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i].x, want[r][i].x, 1e-9) << r << " " << i;
            EXPECT_NEAR(got[i].y, want[r][i].y, 1e-9) << r << " " << i;
        }
    }
    EXPECT_EQ(rings.GetRingAttr(0), 0);
    EXPECT_EQ(rings.GetRingAttr(2), 1);
}

TEST_F(PlotImportTest, StitchFilesCutOrMissingReadWhatTheyHold) {
    CRingArray rings;
    CString missing = Path("none.dst");
    EXPECT_EQ(GetDst(rings, missing), 0);
    // Cut inside the head, inside the second record, and without an end record.
    Put("short.dst", std::vector<BYTE>(100, ' '));
    CString shortPath = Path("short.dst");
    EXPECT_EQ(GetDst(rings, shortPath), 0);
    PutDst("cut.dst", kStitches);
    std::vector<BYTE> bytes = Bytes("cut.dst");
    bytes.resize(DST_HEAD_BYTES + 3 * 2 + 1);
    Put("cut.dst", bytes);
    CString cut = Path("cut.dst");
    ASSERT_EQ(GetDst(rings, cut), 1);
    EXPECT_EQ(Points(rings, 0).size(), 3u);
}

TEST_F(PlotImportTest, PlotFilesReadWholeInMillimetres) {
    Put("a.plt", {'I', 'N', ';', 'S', 'P', '1', ';', 'P', 'U', '0', ',', '0', ';', 'P', 'D', '4', '0', '0',
                  ',', '0', ',', '4', '0', '0', ',', '8', '0', '0', ';', 'S', 'P', '2', ';', 'P', 'U', '4',
                  '0', ',', '4', '0', ';', 'P', 'D', '8', '0', ',', '4', '0', ';'});
    CRingArray rings;
    CString path = Path("a.plt");
    ASSERT_EQ(GetPlt(rings, path), 2);
    const std::vector<CDPoint> first = Points(rings, 0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NEAR(first[2].x, 10, 1e-9);
    EXPECT_NEAR(first[2].y, 20, 1e-9); // y up, as the plotter has it
    const std::vector<CDPoint> second = Points(rings, 1);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NEAR(second[1].x, 2, 1e-9);
    CString missing = Path("none.plt");
    EXPECT_EQ(GetPlt(rings, missing), 0);
    EXPECT_EQ(rings.GetRingNumbers(), 0);
}

// Places come in as the decimals they name: stitches of a tenth of a millimetre (82 steps are 8.2 mm, where
// 82 x 0.1 is 8.200000000000001), and relative plot moves in tenths of a unit added up (a thousand steps of
// 0.1 are 100 units, 2.5 mm, where the binary sum falls short and a plot written again would say 99).
TEST_F(PlotImportTest, StitchesAndRelativeStepsLandOnTheDecimalsTheyName) {
    PutDst("a.dst", kStitches);
    CRingArray rings;
    CString path = Path("a.dst");
    ASSERT_EQ(GetDst(rings, path), 3);
    const std::vector<CDPoint> first = Points(rings, 0), second = Points(rings, 1);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[3].x, 8.2);
    EXPECT_EQ(first[3].y, 0.9);
    EXPECT_EQ(second[0].y, 0.6);
    EXPECT_EQ(second[1].x, 5.5);

    std::string text = "IN;PU0,0;PR;PD";
    for (int i = 0; i < 1000; i++)
        text += i ? ",0.1,0.3" : "0.1,0.3";
    text += ";";
    Put("b.plt", std::vector<BYTE>(text.begin(), text.end()));
    CString plot = Path("b.plt");
    ASSERT_EQ(GetPlt(rings, plot), 1);
    const std::vector<CDPoint> walk = Points(rings, 0);
    ASSERT_EQ(walk.size(), 1001u);
    for (size_t i = 0; i < walk.size(); i++) {
        // i tenths of a unit in x and 3 i in y, over 40 units a millimetre: i / 400 and 3 i / 400 mm.
        ASSERT_NEAR(walk[i].x * 400, (double)i, 1e-9) << i;
        ASSERT_NEAR(walk[i].y * 400, 3.0 * (double)i, 1e-9) << i;
    }
    EXPECT_EQ(walk.back().x, 2.5);
    EXPECT_EQ(walk.back().y, 7.5);
}

// Hostile bytes: random records (any bits, any kinds) and random plot text, cut at random lengths.
TEST_F(PlotImportTest, RandomFilesNeverReadPastWhatTheyHold) {
    std::mt19937 random(101);
    for (int round = 0; round < 60; round++) {
        std::vector<BYTE> bytes(DST_HEAD_BYTES + random() % 4000);
        for (BYTE& b : bytes)
            b = (BYTE)random();
        Put("r.dst", bytes);
        CRingArray rings;
        CString dst = Path("r.dst");
        const int n = GetDst(rings, dst);
        EXPECT_EQ(n, rings.GetRingNumbers());
        // Every stitch moves at most 121 steps in each direction.
        const CDRect box = rings.GetOutRect();
        const double reach = 12.1 * (double)(bytes.size() - DST_HEAD_BYTES) / 3 + 1;
        if (n > 0) {
            EXPECT_LE(std::max(std::fabs(box.left), std::fabs(box.right)), reach);
        }
        Put("r.plt", bytes);
        CString plt = Path("r.plt");
        const int m = GetPlt(rings, plt);
        EXPECT_EQ(m, rings.GetRingNumbers());
    }
}

} // namespace
