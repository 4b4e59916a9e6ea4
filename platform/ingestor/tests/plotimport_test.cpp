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
        EXPECT_EQ(m == PLOT_PLACE_REFUSED ? 0 : m, rings.GetRingNumbers());
    }
}

// A stitch or jump record of dx, dy steps (each within 121), in the balanced threes the format counts in.
std::array<BYTE, 3> StitchRecord(int dx, int dy, bool jump) {
    // The bits of +1, +3, +9, +27, +81 (the minus bit is the next one up, or the next one down for y).
    static constexpr struct {
        int byte;
        BYTE plusX, minusX, plusY, minusY;
    } kDigits[] = {{0, 0x01, 0x02, 0x80, 0x40}, {1, 0x01, 0x02, 0x80, 0x40}, {0, 0x04, 0x08, 0x20, 0x10},
                   {1, 0x04, 0x08, 0x20, 0x10}, {2, 0x04, 0x08, 0x20, 0x10}};
    std::array<BYTE, 3> r{0, 0, BYTE(jump ? 0x83 : 0x03)};
    for (const auto& d : kDigits) {
        const auto digit = [](int& v) {
            int m = ((v % 3) + 3) % 3;
            const int out = m == 2 ? -1 : m;
            v = (v - out) / 3;
            return out;
        };
        const int x = digit(dx), y = digit(dy);
        r[d.byte] |= x > 0 ? d.plusX : x < 0 ? d.minusX : 0;
        r[d.byte] |= y > 0 ? d.plusY : y < 0 ? d.minusY : 0;
    }
    return r;
}

// Far places: a plot whose pen goes past the import's bound (1 000 000 mm, 40 000 000 plotter units) at a
// line's end, at a place it only moves to, or by relative moves that add up to it, and a stitch file whose
// jumps add up past it, are refused whole: nothing of them, not the groups read before. At the bound they
// are read.
TEST_F(PlotImportTest, PlacesPastTheImportBoundRefuseTheWholeFile) {
    const auto relative = [](const char* step, int times) {
        std::string text = "IN;SP1;PU0,0;PR;PD";
        for (int i = 0; i < times; i++)
            text += std::string(i ? "," : "") + step + ",0";
        return text + ";";
    };
    const struct {
        const char* name;
        std::string plot;
        int rings; // PLOT_PLACE_REFUSED when refused
    } cases[] = {
        {"at the bound", "IN;SP1;PU0,0;PD40000000,0,0,-40000000;", 1},
        {"a unit past it", "IN;SP1;PU0,0;PD40000001,0;", PLOT_PLACE_REFUSED},
        {"a unit past it below", "IN;SP1;PU0,0;PD0,-40000001;", PLOT_PLACE_REFUSED},
        {"4e14 mm", "IN;SP1;PU0,0;PD16000000000000000,0;", PLOT_PLACE_REFUSED},
        {"1e15 mm", "IN;SP1;PU0,0;PD0,40000000000000000;", PLOT_PLACE_REFUSED},
        {"1e20 mm", "IN;SP1;PU0,0;PD4000000000000000000000,0;", PLOT_PLACE_REFUSED},
        {"moved to only", "IN;SP1;PU40000001,0;PA;PD0,0,400,400;", PLOT_PLACE_REFUSED},
        {"after a good group", "IN;SP1;PU0,0;PD400,400;SP2;PU0,0;PD16000000000000000,0;", PLOT_PLACE_REFUSED},
        {"40 relative moves to 4e14 mm", relative("400000000000000", 40), PLOT_PLACE_REFUSED},
        {"40 relative moves past the bound", relative("1000001", 40), PLOT_PLACE_REFUSED},
        {"40 relative moves to the bound", relative("1000000", 40), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put("far.plt", std::vector<BYTE>(c.plot.begin(), c.plot.end()));
        CRingArray rings;
        CString path = Path("far.plt");
        EXPECT_EQ(GetPlt(rings, path), c.rings);
        EXPECT_EQ(rings.GetRingNumbers(), c.rings < 0 ? 0 : c.rings);
        if (c.rings > 0) {
            EXPECT_DOUBLE_EQ(std::max(rings.GetExtentRect().right, -rings.GetExtentRect().top), 1e6);
        }
        // The group reader says so at the call that meets the place, and again at a call from the same state,
        // with the buffer it was given or another.
        CFile file(path, CFile::modeRead);
        std::vector<BYTE> buffer(PRINTDATA_MIN_BUFFER), other(PRINTDATA_MIN_BUFFER);
        int state = 0, end = 0, before = 0;
        CRingArray group;
        while (!end) {
            before = state;
            end = GetPrintData(group, file, buffer.data(), (int)buffer.size(), state, PRINTDATA_MODE_PLOTTER);
        }
        EXPECT_EQ(end == PRINTDATA_REFUSED, c.rings < 0);
        if (end == PRINTDATA_REFUSED) {
            EXPECT_EQ(group.GetRingNumbers(), 0);
            EXPECT_EQ(state, before);
            EXPECT_EQ(GetPrintData(group, file, other.data(), (int)other.size(), state, PRINTDATA_MODE_PLOTTER),
                      PRINTDATA_REFUSED);
        }
    }

    // Stitches: 121 steps (12.1 mm) a jump, and a last stitch to the place; 10 000 000 steps are 1 000 000 mm.
    for (const long last : {10000000L, 10000001L, 10900000L}) {
        SCOPED_TRACE(last);
        std::vector<std::array<BYTE, 3>> records{StitchRecord(0, 0, false), StitchRecord(1, 1, false)};
        long at = 1;
        for (; at + 121 < last; at += 121)
            records.push_back(StitchRecord(121, 0, true));
        records.push_back(StitchRecord((int)(last - at), 0, false));
        records.push_back({0x00, 0x00, 0xF3});
        PutDst("far.dst", records);
        CRingArray rings;
        CString path = Path("far.dst");
        const bool within = last <= 10000000L;
        EXPECT_EQ(GetDst(rings, path), within ? 2 : PLOT_PLACE_REFUSED);
        EXPECT_EQ(rings.GetRingNumbers(), within ? 2 : 0);
        if (within) {
            EXPECT_DOUBLE_EQ(rings.GetExtentRect().right, 1e6);
        }
    }
    // Far down in y, by jumps of -121.
    std::vector<std::array<BYTE, 3>> down(82645, StitchRecord(0, -121, true));
    down.push_back(StitchRecord(1, 0, false));
    PutDst("down.dst", down);
    CRingArray rings;
    CString path = Path("down.dst");
    EXPECT_EQ(GetDst(rings, path), PLOT_PLACE_REFUSED);
}

} // namespace
