// The laser cut path written into a controller data file: the record stream checked against the planner
// itself, the header words, closing gap and overcut, bands, flagged lines, the dash split, the
// trailing-tool offset with its start line, and the rotate cut. Every job is replayed by the simulation.
#include "lasercutout.h"
#include "lasercutpath.h"

#include "../../beamrate/tests/memfile.h"
#include "../../beamrate/tests/testdevice.h"
#include "beamrate.h"
#include "laserfilejob.h"
#include "laserjobfile.h"
#include "matric.h"
#include "pathtables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class CutOut : public CLaserCutPath {
public:
    CutOut() {
        m_fSpeed = 40;
        m_nMaxPower = 150;
        m_ModeInfo.byPower = 80;
        m_nModeGroup = 3;
    }
    using CLaserCutPath::m_bDashCut;
    using CLaserCutPath::m_bTrailOffset;
    using CLaserCutPath::m_fCloseComp;
    using CLaserCutPath::m_fCurveTol;
    using CLaserCutPath::m_fDashLength;
    using CLaserCutPath::m_fGapLength;
    using CLaserCutPath::m_fSpeed;
    using CLaserCutPath::m_fSwivelAngle;
    using CLaserCutPath::m_fTrailLength;
    using CLaserCutPath::m_ModeInfo;
    using CLaserCutPath::m_nCutPos;
    using CLaserCutPath::m_nGapPower;
    using CLaserCutPath::m_nHeaderOption;
    using CLaserCutPath::m_nMaxPower;
    void SetBand(CDRect r) { SetSegmentRegion(r); }
};

void Polyline(CRingArray& rings, std::vector<CDPoint> pts, bool closed) {
    CDPointArray p;
    for (const CDPoint& q : pts)
        p.Add(q);
    if (closed)
        rings.AddPolygon(p);
    else
        rings.AddPolyline(p);
}

class CutJob : public LaserFileJob {
protected:
    void ExpectStream(CutOut& path, const std::vector<Block>& blocks) {
        LaserFileJob::ExpectStream(path.m_ModeInfo, path.m_fSpeed, blocks, false);
    }
};

TEST_F(CutJob, TwoRingsGiveHeaderTableTravelAndCutBlocksAndTheEndRecord) {
    CutOut path;
    Polyline(path.GetCutRings(), {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true);
    Polyline(path.GetCutRings(), {{50, 20}, {70, 25}}, false);
    Run(path);
    // Ring 0 starts from the head position; ring 1 from ring 0's end.
    ExpectStream(path, {{{P(0, 0), P(10, 10)}, {0, 0}, false},
                        {{P(10, 10), P(30, 10), P(30, 30), P(10, 30), P(10, 10)}, {1, 1, 1, 1, 1}, true},
                        {{P(10, 10), P(50, 20)}, {0, 0}, false},
                        {{P(50, 20), P(70, 25)}, {1, 1}, true}});
    EXPECT_EQ(path.GetMaxPowerOut(), 255); // limited to 100 %
    EXPECT_NEAR(path.GetWorkDist(), 80 + std::hypot(20.0, 5.0), 1e-9);
    EXPECT_NEAR(pos.x, 70, 1e-9);
    EXPECT_NEAR(pos.y, 75, 1e-9);
}

// A whole ellipse stretched unevenly and sheared: the job's start is where its cut begins, and the closed
// cut ends there again.
TEST_F(CutJob, StretchedAndShearedEllipseStartsWhereItsCutBegins) {
    CutOut path;
    path.GetCutRings().AddEllipse(CDPoint(50, 50), 20, 12, 0.3);
    const CDPoint oldStart = path.GetCutRings().GetFigure(0, 0).pt[0];
    const CMatric stretch = GetStretchMatric(CDPoint(50, 50), 1, 1.6), shear = GetKrewmatric(CDPoint(50, 50), 0.4, 0);
    path.GetCutRings().Change2Dimision(&stretch);
    path.GetCutRings().Change2Dimision(&shear);
    const CDPoint image = oldStart * stretch * shear;
    const C3DDPoint start = path.GetStartPoint(job, dev);
    EXPECT_NEAR(start.x, image.x, 1e-9);
    EXPECT_NEAR(start.y, job.Height() - image.y, 1e-9);
    Run(path);
    // The head ends where the closed cut began: at the job's start.
    EXPECT_NEAR(pos.x, start.x, 0.01);
    EXPECT_NEAR(pos.y, start.y, 0.01);
}

TEST_F(CutJob, HeaderWords) {
    struct Case {
        int power, dash, gapPower, option;
        uint16_t beam, bytes6and7;
    } cases[] = {{80, 0, 50, 0, 204, 0x0200},
                 {100, 1, 50, 0, 255, 0x0280},
                 {100, 1, 100, 3, 255, 0x01ff},
                 {100, 1, 150, 0, 255, 0x02ff},
                 // Past what 256 times the power holds in an int: the byte's most, no undefined product.
                 {100, 1, 1000000000, 0, 255, 0x02ff}};
    for (const Case& c : cases) {
        SetUp();
        CutOut path;
        path.m_ModeInfo.byPower = (BYTE)c.power;
        path.m_ModeInfo.byKind = 1;
        path.m_bDashCut = c.dash;
        path.m_fDashLength = 50, path.m_fGapLength = 50; // longer than the line: one piece
        path.m_nGapPower = c.gapPower;
        path.m_nHeaderOption = c.option;
        Polyline(path.GetCutRings(), {{10, 10}, {20, 10}}, false);
        Run(path);
        EXPECT_EQ(HeaderWord(0), 0x8007);
        EXPECT_EQ(HeaderWord(1), c.beam) << c.power;
        EXPECT_EQ(HeaderWord(2), 16);
        EXPECT_EQ(HeaderWord(3), c.bytes6and7) << c.gapPower;
        EXPECT_EQ(HeaderWord(5), 3);
        EXPECT_EQ(HeaderWord(6), 400);
        EXPECT_EQ(HeaderWord(7), 1);
    }
}

// The job's speed word is the tenths of the mm/s the path holds, as typed: 38.1 is 381 (380 in binary).
TEST_F(CutJob, TheSpeedWordIsTheTenthsOfTheTypedSpeed) {
    const struct {
        const char* speed;
        uint16_t word;
    } cases[] = {{"38.1", 381}, {"4.1", 41}, {"25.4", 254}, {"12.7", 127}, {"0.3", 3}, {"1199.9", 11999}};
    for (const auto& c : cases) {
        SetUp();
        CutOut path;
        path.m_fSpeed = std::strtof(c.speed, nullptr);
        Polyline(path.GetCutRings(), {{10, 10}, {20, 10}}, false);
        Run(path);
        EXPECT_EQ(HeaderWord(6), c.word) << c.speed;
    }
}

TEST_F(CutJob, ClosingOvercutAndGap) {
    for (float comp : {2.0f, -2.0f}) {
        SetUp();
        CutOut path;
        path.m_fCloseComp = comp;
        Polyline(path.GetCutRings(), {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, true);
        Run(path);
        const Block cut =
            comp > 0 ? Block{{P(10, 10), P(20, 10), P(20, 20), P(10, 20), P(10, 10), P(12, 10)},
                             {1, 1, 1, 1, 1, 1},
                             true}
                     : Block{{P(10, 10), P(20, 10), P(20, 20), P(10, 20), P(10, 12)}, {1, 1, 1, 1, 1}, true};
        ExpectStream(path, {{{P(0, 0), P(10, 10)}, {0, 0}, false}, cut});
    }
}

TEST_F(CutJob, AFlaggedLineCarriesCodeThree) {
    CutOut path;
    Polyline(path.GetCutRings(), {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, true);
    tagFIGURE line = path.GetCutRings().GetFigure(0, 1);
    line.flag = 1;
    path.GetCutRings().SetFigure(0, 1, line);
    Run(path);
    ExpectStream(path, {{{P(0, 0), P(10, 10)}, {0, 0}, false},
                        {{P(10, 10), P(20, 10), P(20, 20), P(10, 20), P(10, 10)}, {1, 3, 1, 1, 1}, true}});
}

TEST_F(CutJob, BandsDropTheOvercut) {
    CutOut path;
    path.m_fCloseComp = 2;
    Polyline(path.GetCutRings(), {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, true);
    path.SetBand(CDRect(0, 0, 100, 100));
    Run(path);
    // Banded: the square comes back as an open piece, without the overcut.
    ASSERT_GT(written.size(), 17u * 16);
    CRingArray clipped;
    CDRect band(0, 0, 100, 100);
    path.GetCutRings().CutUnCloseRing(clipped, band);
    CFigureArray ring;
    clipped.GetRing(ring, 0);
    std::vector<C3DDPoint> pts;
    std::vector<WORD> codes;
    for (int k = 0; k < ring.GetSizes(); ++k) {
        CDPoint a = ring[k].pt[0];
        pts.push_back(P(a.x, a.y));
        codes.push_back(1);
    }
    CDPoint end = ring[ring.GetSizes() - 1].pt[3];
    pts.push_back(P(end.x, end.y));
    codes.push_back(1);
    ExpectStream(path, {{{P(0, 0), pts[0]}, {0, 0}, false}, {pts, codes, true}});
}

TEST_F(CutJob, NoRingsOrAllOutsideTheBandWriteNothing) {
    CutOut empty;
    Run(empty);
    EXPECT_TRUE(written.empty());
    CutOut outside;
    Polyline(outside.GetCutRings(), {{10, 10}, {20, 10}}, false);
    outside.SetBand(CDRect(0, 50, 100, 60));
    Run(outside);
    EXPECT_TRUE(written.empty());
}

TEST(CutSplit, DashAndGapPiecesWithTheirCodes) {
    CutOut path;
    path.m_bDashCut = 1, path.m_fDashLength = 2, path.m_fGapLength = 1;
    Points pts;
    CWordArray codes;
    C3DDPoint a(0, 0, 0), b(10, 0, 0);
    pts.Add(a), pts.Add(b);
    codes.Add(1), codes.Add(1);
    path.SplitLinetoStampStyle(pts, codes);
    const double xs[] = {0, 2, 3, 5, 6, 8, 9, 10};
    const WORD want[] = {1, 2, 1, 2, 1, 2, 1};
    ASSERT_EQ(pts.GetSize(), 8);
    ASSERT_EQ(codes.GetSize(), 7); // the last point has no code
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(pts[k].x, xs[k], 1e-9) << k;
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(codes[k], want[k]) << k;
}

TEST(CutSplit, TrailingOffsetSwivelsAtSharpCornersOnly) {
    SetInitToolDrct();
    CutOut path;
    // A square (90-degree corners) and a corner of 30 degrees, swivel angle 90: a turn of at least 90
    // degrees swivels.
    Points pts;
    CWordArray codes;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(10, 0), CDPoint(10, 10), CDPoint(0, 10), CDPoint(0, 0)}) {
        C3DDPoint q(p.x, p.y, 0);
        pts.Add(q), codes.Add(1);
    }
    codes.RemoveAt(4); // as the dash split leaves it: the last point without a code
    path.ApplyTrailingOffset(pts, codes, 1.0, 90);
    ASSERT_EQ(pts.GetSize(), codes.GetSize());
    // Start at (1, 0) (tool direction +x), three swivelled corners, end past the closing point.
    EXPECT_NEAR(pts[0].x, 1, 1e-9);
    EXPECT_NEAR(pts[0].y, 0, 1e-9);
    int onCircle = 0;
    for (INT_PTR k = 0; k < pts.GetSize(); ++k)
        for (CDPoint v : {CDPoint(10, 0), CDPoint(10, 10), CDPoint(0, 10)})
            if (std::fabs(std::hypot(pts[k].x - v.x, pts[k].y - v.y) - 1) < 1e-6)
                ++onCircle;
    EXPECT_GT(onCircle, 3 * 10); // arcs of 0.01 steps at each corner
    EXPECT_NEAR(pts[pts.GetSize() - 1].x, 0, 1e-9);
    EXPECT_NEAR(pts[pts.GetSize() - 1].y, -1, 1e-9);
    EXPECT_EQ(codes[codes.GetSize() - 1], 1);
    EXPECT_EQ(codes[codes.GetSize() - 2], 0); // the closing point, left without a code by the dash split
    EXPECT_NEAR(ToolDirection().y, -1, 1e-9);

    SetInitToolDrct();
    Points flat;
    CWordArray flatCodes;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(10, 0), CDPoint(20, 3)}) {
        C3DDPoint q(p.x, p.y, 0);
        flat.Add(q), flatCodes.Add(1);
    }
    path.ApplyTrailingOffset(flat, flatCodes, 1.0, 90);
    EXPECT_EQ(flat.GetSize(), 4); // start, the shifted corner, the end and the point past it
}

TEST_F(CutJob, StartLineOncePerJob) {
    CutOut first, second;
    for (CutOut* p : {&first, &second}) {
        p->m_bTrailOffset = 1, p->m_fTrailLength = 1, p->m_fSwivelAngle = 90;
        Polyline(p->GetCutRings(), {{10, 10}, {20, 10}, {30, 10}}, false);
    }
    Run(first);
    const size_t withLine = written.size();
    const size_t before = file.data.size();
    second.OutputUSB(file, pos, dev, speed, periods, counts, check, maxIndex, job);
    const size_t withoutLine = file.data.size() - before;
    EXPECT_GT(withLine, withoutLine);
    // The second path's first travel block goes straight to its ring, no start line in between.
    EXPECT_EQ(StartLineFlag(), 1);
    SetInitToolDrct();
    EXPECT_EQ(StartLineFlag(), 0);
}

TEST(CutVectors, CorrectionWeighsThePulseLengthsAndLeavesEmptyRecordsAtZero) {
    Moves moves;
    tagNEWMOVELINE m{};
    m.nX = 300, m.nY = 400, m.nZ = 77;
    moves.Add(m);
    m.nX = 0, m.nY = 0, m.nZ = 77;
    moves.Add(m);
    CorrectCutVectors(moves, 0.01f, 0.01f);
    EXPECT_EQ(moves[0].nZ, 64); // (5 / 4 - 1) x 256
    EXPECT_EQ(moves[1].nZ, 0);
}

TEST(RotateCut, DirectionArcAndRotaryAxisRecord) {
    CDPoint up(0, 1), none(0, 0);
    EXPECT_NEAR(GetDirectionArcLength(up, 20), 20 * 3.14159265 / 2, 1e-6);
    EXPECT_EQ(GetDirectionArcLength(none, 20), 0);
    tagNETDEVICEPARA dev{}, rot{};
    dev.wRotaryGear = 100, dev.wRotaryPulses = 3200;
    EXPECT_EQ(MakeRotateDevicePara(rot, dev, 20), 1.0);
    EXPECT_EQ(rot.axis[2].nLead, (int32_t)(20 * 6283185.3 / 100));
    EXPECT_EQ(rot.axis[2].wPulses, 3200);
    EXPECT_EQ(rot.axis[2].wTravel, 125);
}

} // namespace

namespace {

tagNETDEVICEPARA RotaryDevice() {
    tagNETDEVICEPARA dev = TestNetDevice();
    dev.wRotaryGear = 100, dev.wRotaryPulses = 1000;
    return dev;
}

// Groups of laser-on records, one per run of the rotate cut.
int LaserOnRuns(Moves& moves) {
    int runs = 0;
    bool on = false;
    for (INT_PTR i = 0; i < moves.GetSize(); ++i) {
        const bool now = (moves[i].byAxis & 0xF0) != 0;
        runs += now && !on;
        on = now;
    }
    return runs;
}

TEST(RotateCut, SquareSplitsIntoFourRunsAndTheJobReplays) {
    tagNETDEVICEPARA dev = RotaryDevice();
    tagNETSPEEDPARA speed = TestNetSpeed();
    tagNETSWEEPACCPARA acc{};
    CDWordArray p1, p2;
    CWordArray c1, c2;
    VectorFile file;
    CString name("rotate");
    CDRect job(0, 0, 100, 100);
    ASSERT_GT(NetLaserWriteStartOutFile(file, dev, speed, speed, acc, p1, c1, p2, c2, 0, job, 0, 0, 0,
                                        nullptr, name),
              0u);
    const size_t start = file.data.size();

    // The runs alone: four sides, split at every corner (a turn of 90 degrees >= 180 - 135).
    Points square;
    CWordArray codes;
    for (CDPoint p : {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 30), CDPoint(10, 30), CDPoint(10, 10)}) {
        C3DDPoint q(p.x, p.y, 0);
        square.Add(q), codes.Add(1);
    }
    SetInitToolDrct();
    C3DDPoint pos(0, 0, 0);
    Moves moves;
    SplitRotateRuns(pos, moves, square, codes, p1, c1, dev, speed, ToolDirection(), 0, 135, 0);
    EXPECT_EQ(LaserOnRuns(moves), 4);
    Moves wide;
    SetInitToolDrct();
    pos = C3DDPoint(0, 0, 0);
    SplitRotateRuns(pos, wide, square, codes, p1, c1, dev, speed, ToolDirection(), 0, 30, 0);
    EXPECT_EQ(LaserOnRuns(wide), 1); // 90 degrees < 150: no split

    // The path: rotate header, then per ring tool off, travel, tool on, the runs; tool off at the end. A
    // ring of a single point writes nothing of its own.
    SetInitToolDrct();
    CutOut path;
    path.m_nCutPos = 3, path.m_fSwivelAngle = 135, path.m_fGapLength = 1.5f;
    Polyline(path.GetCutRings(), {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true);
    path.GetCutRings().AddPoint(CDPoint(50, 50));
    char check[16] = {};
    int maxIndex = 0;
    pos = C3DDPoint(0, 100, 0);
    path.NetOutput(file, pos, dev, speed, p1, c1, check, maxIndex, job);
    std::vector<uint16_t> heads;
    for (size_t k = start; k < file.data.size(); k += 16) {
        uint16_t w0;
        std::memcpy(&w0, file.data.data() + k, 2);
        if (w0 >= 0x8000)
            heads.push_back(w0);
    }
    EXPECT_EQ(heads, (std::vector<uint16_t>{0x8009, 0x800A, 0x8009, 0x800A}));
    uint16_t words[8];
    std::memcpy(words, file.data.data() + start, 16);
    EXPECT_EQ(words[4], 150);
    EXPECT_EQ(words[6], 400);
    VectorFile copy;
    copy.data = file.data;
    copy.pos = copy.data.size();
    LaserWriteEndOutFile(copy, check, 0, 0, 0, 0, job, 0);
    EXPECT_GT(LaserStimulateOut(copy), 0u);
}

} // namespace

namespace {

TEST(NetCutOutput, NormalOutputInDashesReplays) {
    tagNETDEVICEPARA dev = TestNetDevice();
    tagNETSPEEDPARA speed = TestNetSpeed();
    tagNETSWEEPACCPARA acc{};
    CDWordArray p1, p2;
    CWordArray c1, c2;
    VectorFile file;
    CString name("net");
    CDRect job(0, 0, 100, 100);
    ASSERT_GT(NetLaserWriteStartOutFile(file, dev, speed, speed, acc, p1, c1, p2, c2, 0, job, 0, 0, 0,
                                        nullptr, name),
              0u);
    const size_t start = file.data.size();
    SetInitToolDrct();
    CutOut path;
    path.m_bDashCut = 1, path.m_fDashLength = 2, path.m_fGapLength = 1, path.m_nGapPower = 50;
    Polyline(path.GetCutRings(), {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true);
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 100, 0);
    EXPECT_EQ(path.NetOutput(file, pos, dev, speed, p1, c1, check, maxIndex, job), 0);
    // Header, table, travel and cut blocks, the end record: the cut runs in dashes at 40 mm/s.
    uint16_t w0 = 0;
    std::memcpy(&w0, file.data.data() + start, 2);
    EXPECT_EQ(w0, 0x8007);
    std::memcpy(&w0, file.data.data() + file.data.size() - 16, 2);
    EXPECT_EQ(w0, 0x8008);
    EXPECT_GT(file.data.size() - start, 18u * 16);
    EXPECT_GT(maxIndex, 0);
    EXPECT_NEAR(pos.x, 10, 1e-9);
    EXPECT_NEAR(pos.y, 90, 1e-9);
    VectorFile copy;
    copy.data = file.data;
    copy.pos = copy.data.size();
    LaserWriteEndOutFile(copy, check, 0, 0, 0, 0, job, 0);
    EXPECT_GT(LaserStimulateOut(copy), 0u);
}

} // namespace
