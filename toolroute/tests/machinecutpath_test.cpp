// The router cut and the 2.5D carve: regions and key ids, offsets and the frame, leads and overlap in the
// text output (golden files), step and rounding rules, drawing labels, parameter blocks and archives.
#include "decimalplace.h"
#include "drawprobe.h"
#include "machinecutpath.h"
#include "routertestkit.h"

#include <cmath>
#include <cstdlib>

using namespace pathtest;

namespace {

const CDRect kJob(0, 0, 100, 50);

// A square of side 12 cut inside by a 2 mm tool (its path a square of side 10 from (1, 1)), a straight
// lead-in, depth 3 in passes of 1.
void SetUpSquareCut(CMachineCutPath& path) {
    path.GetToolPara() = FlatTool(2);
    path.m_nSide = MACHINE_SIDE_INSIDE;
    path.m_EntryPara = {LEAD_LINE, 90.0f, 1.0f};
    path.m_fStep = 0.1f;
    tagMACHINECUTPARA b;
    path.GetParaBlock(b);
    b.machine.fTotalDepth = 3;
    b.machine.bLayered = 1;
    b.machine.fLayerDepth = 1;
    path.SetParaBlock(b);
}

// Two letters: an "o" (a square with a hole) and an "l" (a bar), apart.
void TwoLetters(CRingArray& rings) {
    AddSquare(rings, 0, 0, 20);
    AddSquare(rings, 6, 6, 8);
    rings.AddRectangle(CDPoint(30, 0), CDPoint(36, 20), 0);
}

std::vector<C3DDPoint> CutPoints(const std::string& text) {
    std::vector<C3DDPoint> out;
    for (size_t at = text.find("G01"); at != std::string::npos; at = text.find("G01", at + 1)) {
        C3DDPoint p;
        std::sscanf(text.c_str() + at, "G01X%lfY%lfZ%lf", &p.x, &p.y, &p.z);
        out.push_back(p);
    }
    return out;
}

} // namespace

TEST(MachineCutPath, SquareWithLeadInAndOverlapGolden) {
    CMachineCutPath path(1, 0);
    SetUpSquareCut(path);
    CRingArray rings;
    AddSquare(rings, 0, 0, 12);
    path.Calc(1, rings);
    ASSERT_EQ(path.GetResultRings().GetRingNumbers(), 1);
    ASSERT_EQ(path.GetEntryFigs().GetSizes(), 1);
    // The overlap is read at output: the contour is run 5 mm past its start corner, to the middle of
    // its first side of 10 mm.
    path.m_fOverlap = 5;
    const std::string text = TextOutput(path, 1, kJob);
    ExpectGolden(text, "router_cut_square.nc");
    // Three passes, each the lead-in from inside the square (the waste of an inside cut, where no corner
    // has the waste all round it, so the contour starts in the middle of a side), the corners back to the
    // start and the 5 mm overlap, which ends on the first corner.
    const auto cuts = CutPoints(text);
    ASSERT_EQ(cuts.size() % 3, 0u);
    const size_t pass = cuts.size() / 3;
    const C3DDPoint lead = cuts[0], start = cuts[1], second = cuts[2], end = cuts[pass - 1];
    EXPECT_EQ(rings.IsPointInIt(CDPoint(lead.x, kJob.Height() - lead.y)), 1);
    EXPECT_NEAR(std::hypot(lead.x - start.x, lead.y - start.y), 2, 1e-9);
    EXPECT_NEAR(std::hypot(end.x - start.x, end.y - start.y), 5, 1e-9);
    EXPECT_NEAR(std::hypot(second.x - start.x, second.y - start.y), 5, 1e-9);
    EXPECT_NEAR(std::hypot(end.x - second.x, end.y - second.y), 0, 1e-9);
    EXPECT_EQ(CountLines(text, "G00"), 1 + 2 * 2 + 1);
}

// The plunge at the end of the lead-in lies in the waste: outside the square for an outside cut,
// inside it for an inside cut, in either running direction.
TEST(MachineCutPath, PlungeOnTheWasteSideInEitherDirection) {
    for (int side : {MACHINE_SIDE_OUTSIDE, MACHINE_SIDE_INSIDE})
        for (int direction : {0, 1}) {
            SCOPED_TRACE(std::to_string(side) + " direction " + std::to_string(direction));
            Keyed<CMachineCutPath> path(1, 0);
            path.GetToolPara() = FlatTool(3);
            path.m_nSide = side;
            path.m_EntryPara = {LEAD_LINE, 90.0f, 2.0f};
            path.m_fStep = 0.1f;
            path.Direction() = direction;
            CRingArray rings;
            rings.AddRectangle(CDPoint(30, 10), CDPoint(70, 40), 0);
            path.Calc(1, rings);
            ASSERT_EQ(path.GetEntryFigs().GetSizes(), 1);
            const auto cuts = CutPoints(TextOutput(path, 1, kJob));
            ASSERT_FALSE(cuts.empty());
            // Back in the drawing (y mirrored in the job), 1.5 mm of tool radius and 4 mm of lead away.
            const CDPoint plunge(cuts[0].x, kJob.Height() - cuts[0].y);
            EXPECT_EQ(rings.IsPointInIt(plunge), side == MACHINE_SIDE_INSIDE ? 1 : 0) << plunge.x << "," << plunge.y;
            int ring;
            CDPoint probe = plunge;
            EXPECT_NEAR(rings.GetMinGraphPtDist(probe, ring), 5.5, 0.25);
        }
}

TEST(MachineCutPath, RegionsAndKeyIdsOfTwoLetters) {
    Keyed<CMachineCutPath> path(1, 0);
    path.GetToolPara() = FlatTool(1);
    path.m_nSide = MACHINE_SIDE_INSIDE;
    path.m_fStep = 0.5f;
    CRingArray rings;
    TwoLetters(rings);
    path.Calc(1, rings);
    CRingArray& result = path.GetResultRings();
    ASSERT_EQ(result.GetRingNumbers(), 3);
    ASSERT_EQ(path.Keys().GetSize(), 3);
    EXPECT_EQ(path.GetMaxKeyID(), 2);
    // Every contour's key id is its region: the "o" with its hole is one, the bar the other.
    int keyOfBar = 0, keyOfO = 0;
    for (int r = 0; r < 3; r++) {
        const bool bar = result.GetOutRect().right > 25 && result.GetFigure(r, 0).pt[0].x > 25;
        int& key = bar ? keyOfBar : keyOfO;
        if (key == 0)
            key = path.Keys()[r];
        EXPECT_EQ(path.Keys()[r], key) << "contour " << r;
    }
    EXPECT_NE(keyOfBar, keyOfO);
    // Output with one key id writes that region's contours only.
    for (int key = 1; key <= 2; key++) {
        const auto cuts = CutPoints(TextOutput(path, key, kJob));
        ASSERT_FALSE(cuts.empty());
        for (const C3DDPoint& p : cuts)
            EXPECT_EQ(p.x > 25, key == keyOfBar) << "key " << key;
    }
    EXPECT_TRUE(TextOutput(path, 0, kJob).empty());
    EXPECT_TRUE(TextOutput(path, 3, kJob).empty());
}

// A plate with round corners and round holes whose centres (and starts) lie on the lines through the
// corner arcs' joints with the upright sides: each hole is an island of the plate, cut round its wall.
TEST(MachineCutPath, HolesOnTheLinesThroughCornerJointsAreIslands) {
    const CDPoint holes[] = {{80, 20}, {40, 60}, {100, 60}};
    CRingArray rings;
    rings.AddRdRect(CDPoint(10, 10), CDPoint(120, 70), 10, 0, 0);
    for (const CDPoint& c : holes)
        rings.AddEllipse(c, 5, 5, 0);
    CMachineCutPath path(1, 1);
    path.GetToolPara() = FlatTool(3);
    path.m_nSide = MACHINE_SIDE_INSIDE;
    path.Calc(1, rings);
    CRingArray& result = path.GetResultRings();
    ASSERT_EQ(result.GetRingNumbers(), 4);
    int islands = 0;
    for (int r = 0; r < 4; r++) {
        CFigureArray figs;
        result.GetRing(figs, r);
        const CDRect box = figs.GetOutRect();
        if (box.Width() > 50) {
            // The plate's contour, a tool radius in from its outline.
            EXPECT_NEAR(box.left, 11.5, 0.01);
            EXPECT_NEAR(box.right, 118.5, 0.01);
            EXPECT_NEAR(box.top, 11.5, 0.01);
            EXPECT_NEAR(box.bottom, 68.5, 0.01);
            continue;
        }
        // An island's contour, a tool radius out from its wall (as flattened by the offset).
        islands++;
        const CDPoint centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        EXPECT_NEAR(box.Width(), 13, 0.01) << "island at " << centre.x << ", " << centre.y;
        EXPECT_NEAR(box.Height(), 13, 0.01) << "island at " << centre.x << ", " << centre.y;
    }
    EXPECT_EQ(islands, 3);
}

TEST(MachineCutPath, OutsideCutAddsTheFrameToACopyOnly) {
    CMachineCutPath path(1, 0);
    path.GetToolPara() = FlatTool(2);
    path.m_nSide = MACHINE_SIDE_OUTSIDE;
    path.m_fStep = 0.1f;
    CRingArray rings;
    AddSquare(rings, 0, 0, 10);
    path.Calc(1, rings);
    // The caller's set is left alone; the real output rectangle includes the frame 4 W out.
    EXPECT_EQ(rings.GetRingNumbers(), 1);
    EXPECT_NEAR(path.GetRealOutRect().left, -8, 1e-3);
    EXPECT_NEAR(path.GetRealOutRect().right, 18, 1e-3);
    // The result is the square grown by the tool radius (the frame's offset leaves the frame out).
    ASSERT_EQ(path.GetResultRings().GetRingNumbers(), 1);
    const CDRect box = path.GetResultRings().GetOutRect();
    EXPECT_NEAR(box.left, -1, 1e-3);
    EXPECT_NEAR(box.right, 11, 1e-3);
    EXPECT_EQ(path.m_bCompensate, 1);
    // A tool without width adds no frame, which would otherwise be cut as a contour of its own.
    path.GetToolPara() = FlatTool(0);
    path.Calc(1, rings);
    ASSERT_EQ(path.GetResultRings().GetRingNumbers(), 1);
    EXPECT_NEAR(path.GetResultRings().GetOutRect().right, 10, 1e-3);
}

TEST(MachineCutPath, StepLaidAtTheLeastAtOutputAndRoundingRules) {
    CMachineCutPath path(1, 0);
    path.GetToolPara() = FlatTool(0);
    path.m_nSide = 2; // on the contour
    CRingArray rings;
    AddSquare(rings, 0, 0, 10);
    path.Calc(1, rings);
    path.m_fStep = 0;
    const std::string text = TextOutput(path, 1, kJob);
    EXPECT_EQ(path.m_fStep, 0.0f);         // laid at the least step, kept as stored
    EXPECT_EQ(CutPoints(text).size(), 5u); // the four corners and the closing point
    EXPECT_EQ(TextOutput(path, 1, kJob), text);

    // Sharp corners are rounded at output when the contour turns right there (clockwise); a contour of
    // two figures is not rounded.
    path.m_bRoundCorner = 1;
    path.m_fCornerRadius = 1;
    CRingArray triangle;
    CDPointArray corners;
    corners.Add(CDPoint(0, 0));
    corners.Add(CDPoint(10, 0));
    corners.Add(CDPoint(5, 8.66));
    triangle.AddPolygon(corners);
    for (int direction = 0; direction < 2; direction++) {
        tagMACHINECUTPARA b;
        path.GetParaBlock(b);
        b.machine.nDirection = direction;
        path.SetParaBlock(b);
        path.Calc(1, triangle);
        CFigureArray figs;
        path.GetResultRings().GetRing(figs, 0);
        const size_t points = CutPoints(TextOutput(path, 1, kJob)).size();
        if (figs.GetAdvDirection())
            EXPECT_EQ(points, 4u) << "direction " << direction;
        else
            EXPECT_GT(points, 10u) << "direction " << direction;
    }
    CMachineCutPath open(1, 0);
    open.m_nSide = 2;
    open.m_bRoundCorner = 1;
    open.m_fCornerRadius = 2;
    open.m_fStep = 0.1f;
    CRingArray vee;
    CDPointArray pts;
    pts.Add(CDPoint(0, 0));
    pts.Add(CDPoint(10, 0));
    pts.Add(CDPoint(10, 10));
    vee.AddPolyline(pts);
    open.Calc(1, vee);
    EXPECT_EQ(CutPoints(TextOutput(open, 1, kJob)).size(), 3u);

    // CreateNew keeps the rounding; the archive has no field for it.
    std::unique_ptr<CBasePath> copy(path.CreateNew());
    auto* cut = dynamic_cast<CMachineCutPath*>(copy.get());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->m_bRoundCorner, 1);
    EXPECT_EQ(cut->m_fCornerRadius, 1.0f);
    const auto bytes = Stored([&](CArchive& ar) { path.WriteEle(ar); });
    CMachineCutPath back;
    Loaded(bytes, [&](CArchive& ar) { back.ReadEle(nullptr, ar, 1, 220); });
    EXPECT_EQ(back.m_bRoundCorner, 0);
}

TEST(MachineCutPath, ParameterBlockAndArchiveRoundTrip) {
    CMachineCutPath path(1, 4);
    SetUpSquareCut(path);
    path.SetLayerID(3);
    path.m_nPosMode = 7;
    path.m_ExitPara = {1, 45.0f, 2.5f};
    path.m_fOverlap = 0;
    CRingArray rings;
    AddSquare(rings, 0, 0, 12);
    path.Calc(1, rings);

    ScratchFile file("cut.blk");
    {
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(path.SaveDesignToFile(f, 100), 1);
    }
    const auto block = file.Bytes();
    ASSERT_EQ(block.size(), 192u);
    int32_t version = 0, side = 0;
    float overlap = -1;
    std::memcpy(&version, block.data(), 4);
    std::memcpy(&side, block.data() + 12, 4);
    std::memcpy(&overlap, block.data() + 56, 4);
    EXPECT_EQ(version, 100);
    EXPECT_EQ(side, MACHINE_SIDE_INSIDE);
    EXPECT_EQ(overlap, 0.0f);
    CMachineCutPath read;
    {
        CFile f(file.Path(), CFile::modeRead);
        EXPECT_EQ(read.ReadDesignToFile(f, 100), 1);
    }
    ScratchFile again("cut2.blk");
    {
        CFile f(again.Path(), CFile::modeCreate | CFile::modeWrite);
        read.SaveDesignToFile(f, 100);
    }
    EXPECT_EQ(again.Bytes(), block);

    const auto stored = Stored([&](CArchive& ar) { path.WriteEle(ar); });
    CMachineCutPath loaded;
    Loaded(stored, [&](CArchive& ar) { loaded.ReadEle(nullptr, ar, 1, 220); });
    EXPECT_EQ(Stored([&](CArchive& ar) { loaded.WriteEle(ar); }), stored);
    EXPECT_EQ(TextOutput(loaded, 1, kJob), TextOutput(path, 1, kJob));
    EXPECT_EQ(loaded.GetEntryFigs().GetSizes(), 1);
    EXPECT_EQ(loaded.GetExitFigs().GetSizes(), 1);
    // A block cut short is refused and leaves the path as it was.
    ScratchFile shortBlock("cut3.blk");
    shortBlock.SetBytes(std::vector<unsigned char>(block.begin(), block.begin() + 100));
    CFile f(shortBlock.Path(), CFile::modeRead);
    CMachineCutPath untouched;
    bool thrown = false;
    try {
        untouched.ReadDesignToFile(f, 100);
    } catch (CFileException* e) {
        thrown = e->m_cause == CFileException::endOfFile;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(untouched.m_nSide, MACHINE_SIDE_OUTSIDE);
}

TEST(MachineCutPath, DrawsContoursWithLabels) {
    Keyed<CMachineCutPath> path(1, 0);
    path.GetToolPara() = FlatTool(1);
    path.m_nSide = MACHINE_SIDE_INSIDE;
    CRingArray rings;
    TwoLetters(rings);
    path.Calc(1, rings);
    DrawProbe probe(300, 200);
    path.Draw(&probe.dc, &probe.out, CDRect(-10, -10, 60, 40), *probe.colours, 0, 0);
    const auto texts = probe.Texts();
    ASSERT_EQ(texts.size(), 3u);
    for (int r = 0; r < 3; r++)
        EXPECT_EQ(texts[r], std::to_string(r) + "[" + std::to_string(path.Keys()[r]) + "]");
    EXPECT_GT(probe.Lines(), 0);
}

// ---- 2.5D ----

namespace {

void SetUpCarve(CMachine25CutPath& path, int frame) {
    tagMACHINE25CUTPARA b;
    path.GetParaBlock(b);
    b.nFrame = frame;
    b.fStep = 0.1f;
    b.fSpeed = 20;
    b.machine.tool = ConeTool(45, 0, 20);
    b.machine.fTotalDepth = 2;
    b.machine.nDirection = 1;
    path.SetParaBlock(b);
}

} // namespace

TEST(Machine25CutPath, PointsWithTheirOwnDepthGolden) {
    // A strip 2 mm wide and 6 mm long carved by a 45 degree cone to 2 mm: the middle runs at depth 1.
    CMachine25CutPath path(1, 0);
    SetUpCarve(path, 1);
    CRingArray rings;
    rings.AddRectangle(CDPoint(0, 0), CDPoint(6, 2), 0);
    path.Calc(1, rings);
    ASSERT_EQ(path.GetCounts().GetSize(), 1);
    double zMin = 0, zMax = 0;
    path.GetOutRange(zMin, zMax);
    EXPECT_NEAR(zMax, 1, 1e-6);
    tagMACHINE25CUTPARA b0;
    path.GetParaBlock(b0);
    ExpectGolden(TextOutput(path, 1, kJob), "carve_strip.nc");
    ExpectGolden(TextOutput(path, 1, kJob, TextSettings(TEXTFILE_HPGL_3D)), "carve_strip.plt");
    // A stored step of 0 still flattens the contours (at the least step), and stays stored.
    tagMACHINE25CUTPARA zero;
    path.GetParaBlock(zero);
    zero.fStep = 0;
    path.SetParaBlock(zero);
    path.Calc(1, rings);
    EXPECT_EQ(path.GetCounts().GetSize(), 1);
    EXPECT_EQ(path.m_fStep, 0.0f);
    path.SetParaBlock(b0);
    path.Calc(1, rings);
    // Direction choice 0 keeps each contour's points in reverse order.
    C3DPointArray forward;
    forward.Copy(path.GetPoints());
    tagMACHINE25CUTPARA b;
    path.GetParaBlock(b);
    b.machine.nDirection = 0;
    path.SetParaBlock(b);
    path.Calc(1, rings);
    const INT_PTR n = forward.GetSize();
    ASSERT_EQ(path.GetPoints().GetSize(), n);
    for (INT_PTR i = 0; i < n; i++)
        EXPECT_EQ(path.GetPoints()[i], forward[n - 1 - i]);
}

TEST(Machine25CutPath, FrameCarvesTheBackgroundWithoutItsOwnPath) {
    CMachine25CutPath path(1, 0);
    SetUpCarve(path, 0);
    CRingArray rings;
    TwoLetters(rings);
    path.Calc(1, rings);
    EXPECT_EQ(rings.GetRingNumbers(), 3);
    // The background region holds the frame and both letters' outlines; the frame's own path is left
    // out, so the two outlines remain there, and the "o"'s hole is a region of its own.
    EXPECT_EQ(path.GetCounts().GetSize(), 3);
    EXPECT_EQ(path.GetMaxKeyID(), 2);
    double zMin = 0, zMax = 0;
    const CDRect range = path.GetOutRange(zMin, zMax);
    EXPECT_LT(range.left, 0);
    EXPECT_GT(range.left, -3); // beside the letters, not along the frame 4 W out
    EXPECT_NEAR(zMax, 2, 1e-9);
    // Labels "%d[%d]" at each contour's first point.
    DrawProbe probe(300, 200);
    path.Draw(&probe.dc, &probe.out, CDRect(-10, -10, 60, 40), *probe.colours, 0, 0);
    EXPECT_EQ(probe.Texts().size(), 3u);
    EXPECT_EQ(probe.Texts()[0].find('['), 1u);
}

TEST(Machine25CutPath, ParameterBlockAndArchiveRoundTrip) {
    CMachine25CutPath path(1, 2);
    SetUpCarve(path, 1);
    path.SetLayerID(5);
    CRingArray rings;
    rings.AddRectangle(CDPoint(0, 0), CDPoint(6, 2), 0);
    path.Calc(1, rings);
    ScratchFile file("carve.blk");
    {
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        path.SaveDesignToFile(f, 100);
    }
    const auto block = file.Bytes();
    ASSERT_EQ(block.size(), 156u);
    float depth = 0;
    std::memcpy(&depth, block.data() + 136, 4);
    EXPECT_EQ(depth, 2.0f);
    CMachine25CutPath read;
    {
        CFile f(file.Path(), CFile::modeRead);
        read.ReadDesignToFile(f, 100);
    }
    EXPECT_EQ(read.GetLayerID(), 5);
    EXPECT_EQ(read.m_nFrame, 1);

    const auto stored = Stored([&](CArchive& ar) { path.WriteEle(ar); });
    CMachine25CutPath loaded;
    Loaded(stored, [&](CArchive& ar) { loaded.ReadEle(nullptr, ar, 1, 220); });
    EXPECT_EQ(Stored([&](CArchive& ar) { loaded.WriteEle(ar); }), stored);
    // A copy through CreateNew and CopyDataToDst writes the same job.
    std::unique_ptr<CBasePath> copy(path.CreateNew());
    path.CopyDataToDst(copy.get());
    EXPECT_EQ(TextOutput(*copy, 1, kJob), TextOutput(path, 1, kJob));
    // MoveEle moves every point, on the decimals of point and offset.
    loaded.MoveEle(1, 2);
    EXPECT_EQ(loaded.GetPoints()[0].x, MovedOnDecimals(path.GetPoints()[0].x, 1));
    EXPECT_EQ(loaded.GetPoints()[0].y, MovedOnDecimals(path.GetPoints()[0].y, 2));
}

namespace {

// The numbers of a text job's lines in order, each as a whole count of its last decimal place
// (G-code "X-10.0125" at 4 places is -100125) or of plotter units (HPGL).
std::vector<long long> Numbers(const std::string& text) {
    std::vector<long long> out;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '-' || (c >= '0' && c <= '9')) {
            if (c != '-' && at > 0 && text[at - 1] == 'G') { // the G-code word's own number
                at += 2;
                continue;
            }
            const bool negative = c == '-';
            long long v = 0;
            for (at += negative; at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.');
                 ++at)
                if (text[at] != '.')
                    v = v * 10 + (text[at] - '0');
            out.push_back(negative ? -v : v);
        } else {
            ++at;
        }
    }
    return out;
}

} // namespace

// A router job that lies across zero, written as HPGL with and without the depth's sign flipped: every
// coordinate, depth and lift is the decimal the G-code of the same job writes times 40 units a millimetre
// (1016 an inch), a half away from zero. The square's edges lie on halves of a unit on the negative side
// (x -10.0125, y -2.2625 ...), which the plotter units once took a unit toward zero.
TEST(MachineCutPath, AJobAcrossZeroWritesItsNegativeCoordinatesAsTyped) {
    CMachineCutPath path(1, 0);
    SetUpSquareCut(path);
    // The cut's square runs from x -10.0125 to -0.0125, and (the job's y running down from its height 50)
    // from y -12.2625 to -2.2625.
    CRingArray rings;
    AddSquare(rings, -11.0125, 51.2625, 12);
    path.Calc(1, rings);
    for (int flip : {0, 1}) {
        SCOPED_TRACE(flip);
        tagTEXTFILECFGTYPE gcode = TextSettings(TEXTFILE_GCODE, 4), hpgl = TextSettings(TEXTFILE_HPGL_3D);
        gcode.nZReverse = hpgl.nZReverse = flip;
        const std::vector<long long> typed = Numbers(TextOutput(path, 1, kJob, gcode, 2.54));
        const std::string plot = TextOutput(path, 1, kJob, hpgl, 2.54);
        const std::vector<long long> units = Numbers(plot);
        ASSERT_EQ(units.size(), typed.size());
        ASSERT_EQ(units.size() % 3, 0u);
        int negativeHalves = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            // ten-thousandths x 40 / 10000, a half away from zero
            const long long n = typed[i] * 40, whole = (std::llabs(n) + 5000) / 10000;
            EXPECT_EQ(units[i], n < 0 ? -whole : whole) << "number " << i << " of " << plot;
            negativeHalves += n < 0 && std::llabs(n) % 10000 == 5000;
        }
        EXPECT_GT(negativeHalves, 10);
        // The lift: -2.54 mm (2.54 flipped) is -102 (102) units.
        EXPECT_NE(plot.find(flip ? ",102;" : ",-102;"), std::string::npos);
        EXPECT_NE(plot.find("PD-401,"), std::string::npos);
    }
}

// Router jobs whose y (the job's height less the drawing's y) lies on halves of a plotter unit, on jobs of
// several heights and places: the HPGL of each number is the decimal the G-code of the same job writes,
// times the units a millimetre, a half away from zero, y as x. The flipped y is worked out on the decimals
// of the job's edges and of the drawing's y, not in binary, where a y of 0.0125 or -0.0125 mm fell a hair
// toward zero.
TEST(MachineCutPath, FlippedYOnHalvesIsWrittenAsTheGCodeWritesIt) {
    const auto typed = [](long long tenThousandths) {
        char text[48];
        const long long a = std::llabs(tenThousandths);
        std::snprintf(text, sizeof text, "%s%lld.%04lld", tenThousandths < 0 ? "-" : "", a / 10000,
                      a % 10000);
        return std::strtod(text, nullptr);
    };
    const struct {
        long long top, bottom; // ten-thousandths of a mm
    } jobs[] = {{0, 500000}, {-203500, 11806500}, {33000, 20033000}, {0, 99999000}, {-12345, 7654321}};
    int halves = 0, negatives = 0;
    for (const auto& j : jobs)
        for (const long long k : {0LL, 1LL, 7LL, 40LL}) {
            // The square's inner path runs from y + 1 to y + 11; flipped, its upper edge lies at
            // 0.0125 + k x 0.025 mm and its lower edge 10 mm below, both on halves of 1016 units an inch.
            const long long height = j.bottom - j.top, flippedTop = 125 + 250 * k;
            CMachineCutPath path(1, 0);
            SetUpSquareCut(path);
            CRingArray rings;
            AddSquare(rings, typed(-110125 - 250 * k), typed(height - 10000 - flippedTop), 12);
            path.Calc(1, rings);
            const CDRect job(0, typed(j.top), 100, typed(j.bottom));
            SCOPED_TRACE(::testing::Message() << "job " << job.top << " to " << job.bottom << ", k " << k);
            tagTEXTFILECFGTYPE gcode = TextSettings(TEXTFILE_GCODE, 4), hpgl = TextSettings(TEXTFILE_HPGL_3D);
            const std::vector<long long> decimals = Numbers(TextOutput(path, 1, job, gcode, 2.54));
            const std::string plot = TextOutput(path, 1, job, hpgl, 2.54);
            const std::vector<long long> units = Numbers(plot);
            ASSERT_EQ(units.size(), decimals.size());
            for (size_t i = 0; i < units.size(); ++i) {
                const long long n = decimals[i] * 40, whole = (std::llabs(n) + 5000) / 10000;
                ASSERT_EQ(units[i], n < 0 ? -whole : whole) << "number " << i << " of " << plot;
                if (i % 3 == 1 && std::llabs(n) % 10000 == 5000) {
                    ++halves;
                    negatives += n < 0;
                }
            }
        }
    EXPECT_GT(halves, 40);
    EXPECT_GT(negatives, 20);
}
