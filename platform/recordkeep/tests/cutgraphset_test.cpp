// The cut set: which elements it gathers, and how CutPage writes them (clipped, turned, with lead-in and
// lead-out lines).
#include "cutgraphset.h"
#include "qdtesttmp.h"
#include "testutil.h"

#include <fstream>
#include <iterator>

namespace {

// 254 dots per inch: ten dots per millimetre.
constexpr int kDpi = 254;

struct Path {
    std::vector<POINT> points;
};

class CutGraphSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = qdtest::TempPath("cutgraphset-XXXXXX");
        const int fd = mkstemp(name.data());
        ASSERT_GE(fd, 0);
        close(fd);
        m_path = name;
        m_writer.SetDrawStatus(2);
        m_writer.SetCutterResolutionDPI(kDpi, kDpi);
        m_writer.ClearSPIndex(0);
    }
    void TearDown() override { std::filesystem::remove(m_path); }

    // Runs CutPage into the file and reads back each path's points from the start-point table.
    std::vector<Path> Cut(CCutGraphSet& cut, CDRect rect, int upright, int clip, int entryExit) {
        m_writer.SetClientOrg(CDPoint(rect.left, rect.top));
        CFile file;
        EXPECT_TRUE(file.Open(m_path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
        cut.CutPage(nullptr, file, &m_writer, rect, 0, upright, clip, entryExit);
        file.Close();
        std::ifstream in(m_path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<Path> paths;
        const CCutStartPointCollect& table = m_writer.GetStartPoints();
        for (int i = table.GetHead(); i >= 0; i = table.GetAt(i).nNext) {
            const tagCUTSTARTPOINT rec = table.GetAt(i);
            Path p;
            for (int k = 0; k < rec.nCount; ++k) {
                int32_t xy[2];
                memcpy(xy, bytes.data() + rec.nPos + 8 * k, 8);
                p.points.push_back(POINT{xy[0], xy[1]});
            }
            paths.push_back(p);
        }
        return paths;
    }

    // The cut set holding the square (10, 20)-(30, 40).
    void GatherSquare(CCutGraphSet& cut) {
        const int id = rktest::AddSquare(m_doc.set, 10, 20, 30, 40);
        tagCUTOUTPARA request{};
        request.nColorIndex = -1;
        ASSERT_EQ(cut.PrepareCutData(nullptr, id, &request), 1);
    }

    rktest::Doc m_doc;
    CCutDrawOutput m_writer;
    std::string m_path;
};

} // namespace

TEST_F(CutGraphSetTest, GathersTheElementsOfTheRequestedColour) {
    const int red = rktest::AddSquare(m_doc.set, 10, 20, 30, 40, 1);
    const int blue = rktest::AddSquare(m_doc.set, 50, 20, 70, 40, 2);
    CCutGraphSet cut(&m_doc.set);
    tagCUTOUTPARA request{};
    request.nColorIndex = 1;
    EXPECT_EQ(cut.PrepareCutData(nullptr, red, &request), 1);
    EXPECT_EQ(cut.PrepareCutData(nullptr, blue, &request), 0);
    EXPECT_EQ(cut.PrepareCutData(nullptr, 999, &request), 0);
    EXPECT_EQ(cut.GetRingCount(), 1);
    request.nColorIndex = -1;
    EXPECT_EQ(cut.PrepareCutData(nullptr, blue, &request), 1);
    EXPECT_EQ(cut.GetRingCount(), 2);
    cut.ClearMyself();
    EXPECT_EQ(cut.GetRingCount(), 0);
}

TEST_F(CutGraphSetTest, WritesThePageUprightTurnedOrClipped) {
    CCutGraphSet cut(&m_doc.set);
    GatherSquare(cut);

    // Upright: dots from the page corner.
    std::vector<Path> paths = Cut(cut, CDRect(0, 0, 100, 50), 1, 0, 0);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].points.front().x, 100);
    EXPECT_EQ(paths[0].points.front().y, 200);

    // Turned a quarter: x' = bottom - y, y' = x; every point stays on the page.
    m_writer.ClearSPIndex(0);
    paths = Cut(cut, CDRect(0, 0, 100, 50), 0, 0, 0);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].points.front().x, 300);
    EXPECT_EQ(paths[0].points.front().y, 100);
    EXPECT_EQ(m_writer.GetClampedPointCount(), 0);

    // Clipped at x = 20: nothing beyond the page's right edge.
    m_writer.ClearSPIndex(0);
    paths = Cut(cut, CDRect(0, 0, 20, 50), 1, 1, 0);
    ASSERT_FALSE(paths.empty());
    for (const Path& p : paths)
        for (const POINT& pt : p.points)
            EXPECT_LE(pt.x, 200);
}

TEST_F(CutGraphSetTest, ClosedRingsGetTheirLeadInAndLeadOut) {
    CCutGraphSet cut(&m_doc.set);
    GatherSquare(cut);
    const std::vector<Path> plain = Cut(cut, CDRect(0, 0, 100, 50), 1, 0, 1);
    ASSERT_EQ(plain.size(), 1u);

    tagPlatPara para{};
    para.nEntryStyle = 1;
    para.fEntryLength = 5;
    para.nExitStyle = 1;
    para.fExitLength = 3;
    cut.SetEntryExitPara(&para);
    m_writer.ClearSPIndex(0);
    std::vector<Path> led = Cut(cut, CDRect(0, 0, 100, 50), 1, 0, 1);
    ASSERT_EQ(led.size(), 1u);
    const POINT start = plain[0].points.front();
    // The lead-in starts 5 mm before the ring's start along its first direction; the lead-out leaves 3 mm.
    const POINT in = led[0].points.front(), out = led[0].points.back();
    EXPECT_EQ(std::abs(in.x - start.x) + std::abs(in.y - start.y), 50);
    EXPECT_EQ(std::abs(out.x - start.x) + std::abs(out.y - start.y), 30);
    EXPECT_EQ(led[0].points.size(), plain[0].points.size() + 2);

    // Without the entry and exit switch the settings are not used.
    m_writer.ClearSPIndex(0);
    led = Cut(cut, CDRect(0, 0, 100, 50), 1, 0, 0);
    EXPECT_EQ(led[0].points.size(), plain[0].points.size());
}

// Typed lead lengths enter as their decimals: 0.35 mm at 10 dots a millimetre is 3.5 dots, which lie a half
// dot before and after the ring's start on its first direction, each rounded away from zero, so the two
// leads reach 3 and 4 dots from it (the float 0.35 is 0.349999994, which made both 3).
TEST_F(CutGraphSetTest, TypedLeadLengthsAreTheirDecimals) {
    CCutGraphSet cut(&m_doc.set);
    GatherSquare(cut);
    const std::vector<Path> plain = Cut(cut, CDRect(0, 0, 100, 50), 1, 0, 1);
    ASSERT_EQ(plain.size(), 1u);
    tagPlatPara para{};
    para.nEntryStyle = 1;
    para.fEntryLength = 0.35f;
    para.nExitStyle = 1;
    para.fExitLength = 0.35f;
    cut.SetEntryExitPara(&para);
    m_writer.ClearSPIndex(0);
    const std::vector<Path> led = Cut(cut, CDRect(0, 0, 100, 50), 1, 0, 1);
    ASSERT_EQ(led.size(), 1u);
    const POINT start = plain[0].points.front(), in = led[0].points.front(), out = led[0].points.back();
    const int before = std::abs(in.x - start.x) + std::abs(in.y - start.y);
    const int after = std::abs(out.x - start.x) + std::abs(out.y - start.y);
    EXPECT_EQ(before + after, 7) << before << " and " << after;
    EXPECT_EQ(std::abs(before - after), 1);
}
