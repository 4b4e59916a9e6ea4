// Laser mode and layer tables of the path manager, the tools and layers its paths use, the layer list
// parser, the power table and the clamps.
#include "pathtables.h"
#include "pathtestkit.h"

#include <cstring>

using namespace pathtest;

namespace {

tagLASERMODEINFO Mode(int seed) {
    tagLASERMODEINFO m;
    unsigned char* p = reinterpret_cast<unsigned char*>(&m);
    for (size_t i = 0; i < sizeof m; i++)
        p[i] = (unsigned char)(seed + i);
    return m;
}

std::vector<int> Words(const CWordArray& a) {
    std::vector<int> out;
    for (INT_PTR i = 0; i < a.GetSize(); i++)
        out.push_back(a[i]);
    return out;
}

class MachineWithTool : public TestMachinePath {
public:
    explicit MachineWithTool(double width, int layer) {
        m_ToolPara.nToolType = TOOL_SHAPE_FLAT;
        m_ToolPara.dTopWidth = width;
        SetLayerID(layer);
    }
};

} // namespace

TEST(ModeTable, ArchiveByDocumentVersion) {
    CPathManager m;
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    tagLASERMODEINFO m1 = Mode(1), m7 = Mode(7);
    modes.Add(m1);
    modes.Add(m7);
    EXPECT_EQ(m.SetLaserModeInfo(modes), 2);
    const auto stored = Stored([&](CArchive& ar) { m.WriteLaserModeInfo(ar); });
    ASSERT_EQ(stored.size(), 4u + 2 * 144);
    EXPECT_EQ(stored[0], 2);
    EXPECT_EQ(std::memcmp(stored.data() + 4 + 144, &modes[1], 144), 0);

    // Version 219 reads the records whole.
    CPathManager r;
    Loaded(stored, [&](CArchive& ar) { r.ReadLaserModeInfo(ar, 219); });
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> got;
    ASSERT_EQ(r.GetLaserModeInfo(got), 2);
    EXPECT_EQ(std::memcmp(&got[1], &modes[1], 144), 0);

    // Version 218: 96-byte records, the rest of each mode zero; the reader empties its table first.
    Bytes old;
    old.Put<int32_t>(2);
    for (int k : {3, 9}) {
        const tagLASERMODEINFO src = Mode(k);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&src);
        old.b.insert(old.b.end(), p, p + 96);
    }
    old.Put<int32_t>(0x1234);
    int next = 0;
    Loaded(old.b, [&](CArchive& ar) {
        r.ReadLaserModeInfo(ar, 218);
        ar >> next;
    });
    EXPECT_EQ(next, 0x1234);
    ASSERT_EQ(r.GetLaserModeInfo(got), 2);
    const tagLASERMODEINFO want = Mode(9);
    EXPECT_EQ(std::memcmp(&got[1], &want, 96), 0);
    const unsigned char* tail = reinterpret_cast<const unsigned char*>(&got[1]) + 96;
    EXPECT_EQ(std::count(tail, tail + 48, 0), 48);

    // A count larger than the archive holds fails before anything is allocated for it.
    Bytes huge;
    huge.Put<int32_t>(0x7FFFFFFF);
    int cause = -1;
    Loaded(huge.b, [&](CArchive& ar) {
        try {
            r.ReadLaserModeInfo(ar, 219);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
    });
    EXPECT_EQ(cause, CArchiveException::endOfFile);
}

TEST(ModeTable, GetAndSet) {
    CPathManager m;
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> out;
    tagLASERMODEINFO m5 = Mode(5);
    out.Add(m5);
    EXPECT_EQ(m.GetLaserModeInfo(out), 0); // empty table: the caller's array stays
    EXPECT_EQ(out.GetSize(), 1);
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> five;
    for (int i = 0; i < 5; i++) {
        tagLASERMODEINFO mi = Mode(i);
        five.Add(mi);
    }
    m.SetLaserModeInfo(five);
    tagLASERMODEINFO one = Mode(100);
    EXPECT_EQ(m.GetLaserModeInfo(one, 5), -1);
    EXPECT_EQ(one.szName[0], (char)100);
    EXPECT_EQ(m.GetLaserModeInfo(one, 4), 4);
    EXPECT_EQ(one.szName[0], (char)4);
    EXPECT_EQ(m.GetLaserModeInfo(one, -1), -1);
}

TEST(LayerTable, ArchiveAndCopies) {
    CPathManager m;
    CArray<tagLAYERINFO, tagLAYERINFO&> out;
    tagLAYERINFO blank{};
    out.Add(blank);
    EXPECT_EQ(m.GetLayerInfo(out), 0); // an empty table empties the caller's array
    EXPECT_EQ(out.GetSize(), 0);

    CArray<tagLAYERINFO, tagLAYERINFO&> layers;
    tagLAYERINFO a{};
    a.nLayer = 3;
    a.wIOBits = 0x8003;
    std::memcpy(a.szName, "EIGHTCHR", 8);
    layers.Add(a);
    a.nLayer = -2;
    layers.Add(a);
    EXPECT_EQ(m.SetLayerInfo(layers), 2);
    const auto stored = Stored([&](CArchive& ar) { m.WriteLayerInfo(ar); });
    Bytes want;
    want.Put<int32_t>(2);
    for (INT_PTR i = 0; i < 2; i++) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&layers[i]);
        want.b.insert(want.b.end(), p, p + 32);
    }
    EXPECT_EQ(stored, want.b);
    CPathManager r;
    Loaded(stored, [&](CArchive& ar) { r.ReadLayerInfo(ar); });
    ASSERT_EQ(r.GetLayerInfo(out), 2);
    EXPECT_EQ(out[1].nLayer, -2);
    EXPECT_EQ(std::memcmp(out[0].szName, "EIGHTCHR", 8), 0);
}

TEST(PathManager, ToolsAndLayersOfThePaths) {
    CPathManager m;
    m.AddNewPath(new MachineWithTool(3, 5));
    m.AddNewPath(new TestPath(1, 0, 1));
    m.AddNewPath(new MachineWithTool(6, 2));
    m.AddNewPath(new MachineWithTool(3, 5));
    CArray<tagTOOLPARA, tagTOOLPARA&> tools;
    EXPECT_EQ(m.GetAllToolParas(tools), 2);
    EXPECT_EQ(tools[1].dTopWidth, 6);
    EXPECT_EQ(m.GetAllToolParas(tools), 2); // already listed

    CWordArray layers;
    layers.Add(9);
    layers.Add(5);
    m.GetAllLayerInfo(layers);
    EXPECT_EQ(Words(layers), (std::vector<int>{0, 2, 5, 9}));
}

TEST(LayerList, Parse) {
    struct Case {
        const char* text;
        std::vector<int> layers;
    } cases[] = {
        {"1, 3-5 8", {1, 3, 4, 5, 8}},
        {"5-3", {3, 4, 5}},
        {"-2", {0, 1, 2}},
        {"3 - 1", {0, 1, 3}}, // a blank before "-" ends the 3; the range starts at 0
        {"2,2 1", {1, 2}},
        {"", {}},
        {"3- 5", {3, 4, 5}},
        {"7", {7}},
        {"a-b", {}},
        {"65534-99999999999", {65534, 65535}}, // a 16-bit list holds no larger layer
    };
    for (const Case& c : cases) {
        CWordArray layers;
        layers.Add(42);
        GetLayerID(layers, CString(c.text));
        EXPECT_EQ(Words(layers), c.layers) << c.text;
    }
}

TEST(PowerTable, TwoPointCurve) {
    tagLASERMODEINFO mode{};
    mode.nPowerPoints = 2;
    mode.nPowerX[0] = 50, mode.nPowerY[0] = 50;
    mode.nPowerX[1] = 100, mode.nPowerY[1] = 100;
    BYTE table[256];
    BuildPowerTable(table, mode);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[127], 124);
    EXPECT_EQ(table[128], 127);
    EXPECT_EQ(table[255], 255);
    for (int i = 1; i < 256; i++)
        ASSERT_GE(table[i], table[i - 1]) << i;
    // The mode is only read; the curve's end is the last point's x.
    EXPECT_EQ(mode.nSpeed, 0);
    EXPECT_EQ(PowerCurveEnd(mode), 100);
}

TEST(PowerTable, MendedCases) {
    BYTE table[256];
    // No points: all zero, and the speed word keeps its value (the sweep length is not copied there).
    tagLASERMODEINFO none{};
    none.nSpeed = 321;
    none.nSweepLength = 77;
    std::memset(table, 9, sizeof table);
    BuildPowerTable(table, none);
    EXPECT_EQ(std::count(table, table + 256, 0), 256);
    EXPECT_EQ(PowerCurveEnd(none), 321);

    // A last x of 0: every point at index 0, no division by it.
    tagLASERMODEINFO zero{};
    zero.nPowerPoints = 2;
    zero.nPowerX[0] = 0, zero.nPowerY[0] = 40;
    zero.nPowerX[1] = 0, zero.nPowerY[1] = 60;
    BuildPowerTable(table, zero);
    EXPECT_EQ(table[0], 60 * 255 / 100);
    EXPECT_EQ(table[255], 60 * 255 / 100);

    // A vertical step of a curve ending at 200 lies at its own x (index 128), not at the table's end.
    tagLASERMODEINFO step{};
    step.nPowerPoints = 3;
    step.nPowerX[0] = 100, step.nPowerY[0] = 20;
    step.nPowerX[1] = 100, step.nPowerY[1] = 80;
    step.nPowerX[2] = 200, step.nPowerY[2] = 90;
    BuildPowerTable(table, step);
    EXPECT_EQ(table[127], 19 * 255 / 100);
    EXPECT_EQ(table[128], 80 * 255 / 100);
    EXPECT_EQ(table[255], 90 * 255 / 100);

    // Point counts above 16 count as 16; stored powers above 100 percent are held at 100.
    tagLASERMODEINFO many{};
    many.nPowerPoints = 40;
    for (int i = 0; i < 16; i++)
        many.nPowerX[i] = (int16_t)(10 * (i + 1)), many.nPowerY[i] = 300;
    BuildPowerTable(table, many);
    EXPECT_EQ(PowerCurveEnd(many), 160);
    EXPECT_EQ(table[255], 255);
    EXPECT_EQ(table[1], (BYTE)((int)(1 * 160 / 255.0 * 300 / 10) * 255 / 100));
}

TEST(Limits, IntAndFloat) {
    int v = 5;
    EXPECT_EQ(LimitIntValue(v, 10, 20), &v);
    EXPECT_EQ(v, 10);
    v = 25;
    LimitIntValue(v, 10, 20);
    EXPECT_EQ(v, 20);
    v = 15;
    LimitIntValue(v, 10, 20);
    EXPECT_EQ(v, 15);
    float f = -1;
    EXPECT_EQ(LimitFloatValue(f, 0, 100), &f);
    EXPECT_EQ(f, 0);
    f = 100.5f;
    LimitFloatValue(f, 0, 100);
    EXPECT_EQ(f, 100);
}

TEST(MachineBasePath, RegionNumbersOfNestedRings) {
    TestMachinePath p;
    CRingArray rings;
    rings.AddRectangle(CDPoint(2, 2), CDPoint(8, 8), 0);    // a hole of the first square
    rings.AddRectangle(CDPoint(0, 0), CDPoint(10, 10), 0);  // outer square
    rings.AddRectangle(CDPoint(20, 0), CDPoint(30, 10), 0); // a second region
    CWordArray regions, levels;
    EXPECT_EQ(p.CalcSrcRegionID(rings, regions, levels), 2);
    ASSERT_EQ(rings.GetRingNumbers(), 3);
    ASSERT_EQ(regions.GetSize(), 3);
    // The hole is at depth 1 and carries the number of the square around it; the other square has its own.
    int hole = -1, outer = -1, other = -1;
    for (int i = 0; i < 3; i++) {
        CRingArray one;
        CFigureArray f;
        rings.GetRing(f, i);
        one.AddNewRing(f);
        const CDRect r = one.GetOutRect();
        (r.Width() < 7 ? hole : r.left < 1 ? outer : other) = i;
    }
    ASSERT_TRUE(hole >= 0 && outer >= 0 && other >= 0);
    EXPECT_EQ(levels[hole], 1);
    EXPECT_EQ(levels[outer], 0);
    EXPECT_EQ(regions[hole], regions[outer]);
    EXPECT_NE(regions[other], regions[outer]);
    CRingArray none;
    EXPECT_EQ(p.CalcSrcRegionID(none, regions, levels), 1);
}
