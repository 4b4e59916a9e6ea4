// The point buffer of the drawing context: what is collected, and the calls a flush makes.
#include "drawoutputtestutil.h"

#include <cmath>
#include <functional>

using namespace drawtest;

namespace {

// The drawing calls of a flush (state changes left out).
std::string DrawNames(const Surface& s) {
    std::string out;
    for (const DcCall& c : s.Calls())
        if (c.name != "SelectObject" && c.name != "SetPolyFillMode")
            out += (out.empty() ? "" : " ") + c.name + (c.failed ? "!" : "");
    return out;
}

std::string Counts(const DcCall& c) {
    std::string s;
    for (INT n : c.counts)
        s += (s.empty() ? "" : " ") + std::to_string(n);
    return s;
}

const DcCall* Find(const Surface& s, const std::string& name, int nth = 0) {
    for (const DcCall& c : s.Calls())
        if (c.name == name && nth-- == 0)
            return &c;
    return nullptr;
}

const CDRect kView(0, 0, 200, 200);

// Polylines buffered and flushed: one path goes out with Polyline (and Polygon when filling), several with
// one Poly-Poly call; a failing Poly-Poly call falls back to one Polyline per path.
TEST(DrawOutputBuffer, FlushesTheCollectedPaths) {
    struct Case {
        const char* name;
        std::vector<std::vector<CDPoint>> lines;
        int fill;
        const char* fail;
        const char* calls;
    } cases[] = {
        {"nothing", {}, 1, nullptr, ""},
        {"one path", {{{10, 10}, {50, 10}, {50, 40}}}, 0, nullptr, "Polyline"},
        {"one path filled", {{{10, 10}, {50, 10}, {50, 40}}}, 1, nullptr, "Polygon Polyline"},
        {"two paths", {{{10, 10}, {50, 10}}, {{10, 60}, {50, 60}, {50, 90}}}, 0, nullptr, "PolyPolyline"},
        {"two paths filled",
         {{{10, 10}, {50, 10}}, {{10, 60}, {50, 60}}},
         1,
         nullptr,
         "PolyPolygon PolyPolyline"},
        {"lines fall back",
         {{{10, 10}, {50, 10}}, {{10, 60}, {50, 60}}},
         0,
         "PolyPolyline",
         "PolyPolyline! Polyline Polyline"},
        {"fill falls back",
         {{{10, 10}, {50, 10}}, {{10, 60}, {50, 60}}},
         1,
         "PolyPolygon",
         "PolyPolygon! Polyline Polyline PolyPolyline"},
    };
    for (const Case& c : cases) {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out);
        out.SetFillOut(c.fill);
        for (const auto& line : c.lines)
            out.DrawPolyline(&s.dc, line.data(), (int)line.size(), kView);
        EXPECT_EQ(out.IsBuffEmpty(), c.lines.empty() ? 1 : 0) << c.name;
        if (c.fail)
            s.dc.FailCall(c.fail, 1);
        EXPECT_EQ(out.DrawOut(&s.dc), 0);
        EXPECT_EQ(DrawNames(s), c.calls) << c.name;
        EXPECT_EQ(out.IsBuffEmpty(), 1) << c.name;
    }
    Surface s;
    CDrawOutput out;
    SetUnitMapping(out);
    EXPECT_EQ(out.DrawArrowOut(&s.dc), 1);
    EXPECT_EQ(DrawNames(s), "");
}

TEST(DrawOutputBuffer, ClippedPolylineKeepsJointsAndStartsNewPathsAtGaps) {
    Surface s;
    CDrawOutput out;
    SetUnitMapping(out, 2.0);
    out.SetClientOrg(CDPoint(-5, -5));
    // The middle segment leaves the view; the last one comes back elsewhere.
    const CDPoint pts[] = {{0, 0}, {20, 0}, {20, 200}, {40, 200}, {40, 10}, {60, 10}};
    out.DrawPolyline(&s.dc, pts, 6, CDRect(-1, -1, 80, 80));
    out.DrawOut(&s.dc);
    const DcCall* c = Find(s, "PolyPolyline");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Counts(*c), "3 3");
    EXPECT_EQ(Pts(c->points), "10,10 50,10 50,170 90,170 90,30 130,30");
}

// 10000 connected visible segments: paths of at most 4000 points, each next one starting where the one
// before ends, and no path of a single point left at the end.
TEST(DrawOutputBuffer, LongPolylinesAreCutIntoPathsOf4000Points) {
    Surface s(50, 50);
    CDrawOutput out;
    SetUnitMapping(out);
    std::vector<CDPoint> pts;
    for (int i = 0; i <= 10000; ++i)
        pts.emplace_back(i % 2 ? 40 : 2, 2 + (i % 4 < 2 ? 0 : 30));
    out.DrawPolyline(&s.dc, pts.data(), (int)pts.size(), CDRect(0, 0, 45, 45));
    out.DrawOut(&s.dc);
    const DcCall* c = Find(s, "PolyPolyline");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Counts(*c), "4000 4000 2003");
    EXPECT_EQ(c->points[3999].x, c->points[4000].x);
    EXPECT_EQ(c->points[3999].y, c->points[4000].y);
    EXPECT_EQ(c->points[7999].x, c->points[8000].x);
}

// Rings at a known scale and origin, flattened and flushed as client paths.
TEST(DrawOutputBuffer, QuickRingPaths) {
    struct Case {
        const char* name;
        int status;
        std::function<void(CRingArray&)> build;
        const char* counts; // per path; "" for an empty buffer
        const char* points; // all points, or nullptr not to check
    } cases[] = {
        {"rectangle", 0, [](CRingArray& r) { r.Add(CDRect(10, 10, 30, 20), nullptr); }, "5",
         "20,20 60,20 60,40 20,40 20,20"},
        {"two lines", 0,
         [](CRingArray& r) {
             r.AddLine(CDPoint(10, 10), CDPoint(20, 10));
             r.AddLine(CDPoint(10, 30), CDPoint(10, 40));
         },
         "2 2", "20,20 40,20 20,60 20,80"},
        {"zero-length line on screen", 0, [](CRingArray& r) { r.AddLine(CDPoint(50, 50), CDPoint(50, 50)); },
         "2 2", "94,94 106,106 94,106 106,94"},
        {"zero-length line printing", 1, [](CRingArray& r) { r.AddLine(CDPoint(50, 50), CDPoint(50, 50)); },
         "", nullptr},
        {"within one pixel", 0, [](CRingArray& r) { r.AddLine(CDPoint(50, 50), CDPoint(50.1, 50.1)); }, "",
         nullptr},
        {"mark point", 0, [](CRingArray& r) { r.AddPoint(CDPoint(5, 5)); }, "", nullptr},
    };
    for (const Case& c : cases) {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out, 2.0);
        out.SetDrawStatus(c.status);
        CRingArray rings;
        c.build(rings);
        out.DrawQuickRing(&s.dc, rings);
        out.DrawOut(&s.dc);
        const DcCall* line = Find(s, "Polyline");
        const DcCall* lines = Find(s, "PolyPolyline");
        std::string counts = line ? std::to_string(line->points.size()) : lines ? Counts(*lines) : "";
        EXPECT_EQ(counts, c.counts) << c.name;
        if (c.points) {
            EXPECT_EQ(Pts((line ? line : lines)->points), c.points) << c.name;
        }
    }
}

// An elliptic arc that runs clockwise still gives a path from its point 0 to its point 3.
TEST(DrawOutputBuffer, ClockwiseArcRunsFromItsStart) {
    for (int flag : {0, 1}) {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out, 10.0);
        out.SetClientOrg(CDPoint(-5, -5));
        CRingArray rings;
        CDPoint a(2, 0), b(0, 2);
        rings.AddArc(0, CDPoint(0, 0), 2, 2, 0, a, b, flag);
        const tagFIGURE f = rings.GetFigure(0, 0);
        out.DrawQuickRing(&s.dc, rings);
        out.DrawOut(&s.dc);
        const DcCall* c = Find(s, "Polyline");
        ASSERT_NE(c, nullptr);
        const CPoint first = out.PPtoCP(CDPoint(f.pt[0])), last = out.PPtoCP(CDPoint(f.pt[3]));
        EXPECT_EQ(c->points.front().x, first.x) << flag;
        EXPECT_EQ(c->points.front().y, first.y) << flag;
        EXPECT_EQ(c->points.back().x, last.x) << flag;
        EXPECT_EQ(c->points.back().y, last.y) << flag;
        EXPECT_GT(c->points.size(), 3u);
    }
}

// A whole ellipse goes out in its own sense: the polylines of a clockwise and a counter-clockwise one
// sweep areas of opposite sign.
TEST(DrawOutputBuffer, WholeEllipseRunsInItsOwnSense) {
    double area[2] = {0, 0};
    for (int flag : {0, 1}) {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out, 10.0);
        out.SetClientOrg(CDPoint(-5, -5));
        CRingArray one;
        one.AddEllipse(CDPoint(0, 0), 3, 2, 0);
        CFigureArray figs;
        one.GetRing(figs, 0);
        figs.EditAt(0).flag = flag;
        CRingArray rings;
        rings.AddNewRing(figs);
        out.DrawQuickRing(&s.dc, rings);
        out.DrawOut(&s.dc);
        const DcCall* c = Find(s, "Polyline");
        ASSERT_NE(c, nullptr);
        ASSERT_GT(c->points.size(), 10u);
        for (size_t i = 0; i + 1 < c->points.size(); i++)
            area[flag] += double(c->points[i].x) * c->points[i + 1].y - double(c->points[i + 1].x) * c->points[i].y;
    }
    EXPECT_NE(area[0], 0);
    EXPECT_NEAR(area[0], -area[1], std::fabs(area[1]) * 0.01);
}

// What of a set lies in the clip rectangle: whole sets, closed cuts when filling, open pieces otherwise.
TEST(DrawOutputBuffer, CutRingsToTheView) {
    struct Case {
        const char* name;
        CDRect clip;
        int fill;
        int result;
        int rings; // at least
        bool closed;
    } cases[] = {
        {"wholly inside", CDRect(0, 0, 100, 100), 1, 1, 1, true},
        {"wholly outside", CDRect(200, 200, 300, 300), 1, 0, 0, true},
        {"cut filled", CDRect(0, 0, 30, 100), 1, 1, 1, true},
        {"cut as lines", CDRect(0, 0, 30, 100), 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        CRingArray rings, out;
        rings.Add(CDRect(10, 10, 50, 50), nullptr);
        EXPECT_EQ(GetCutRing(out, c.clip, rings, c.fill), c.result) << c.name;
        EXPECT_GE(out.GetRingNumbers(), c.rings) << c.name;
        if (c.rings == 0) {
            EXPECT_EQ(out.GetRingNumbers(), 0) << c.name;
        }
        if (c.rings) {
            EXPECT_EQ(out.IsClose() == 1, c.closed) << c.name;
            const CDRect b = out.GetOutRect();
            EXPECT_LE(b.right, c.clip.right + 0.001) << c.name;
        }
    }
}

TEST(DrawOutputBuffer, DrawRingClipsAndDrawsMarkPointsAtOnce) {
    {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out);
        CRingArray rings;
        rings.Add(CDRect(10, 10, 50, 50), nullptr);
        out.DrawRing(&s.dc, CDRect(0, 0, 30, 100), rings);
        out.DrawOut(&s.dc);
        const DcCall* c = Find(s, "Polyline");
        if (!c)
            c = Find(s, "PolyPolyline");
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->points.size(), 4u);
        for (const POINT& p : c->points)
            EXPECT_LE(p.x, 30);
    }
    for (int status : {0, 1}) {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out);
        out.SetDrawStatus(status);
        CRingArray mark;
        mark.AddPoint(CDPoint(20, 30));
        out.DrawRing(&s.dc, kView, mark);
        EXPECT_EQ(out.IsBuffEmpty(), 1);
        EXPECT_EQ(Strokes(s.Calls()), status == 0 ? "M15,30 L25,30 M20,25 L20,35" : "") << status;
    }
}

TEST(DrawOutputBuffer, ArrowsAtTheMiddleOfLongSegments) {
    Surface s;
    CDrawOutput out;
    SetUnitMapping(out);
    // A 20-pixel segment gets an arrow, a 6-pixel one (36 squared) none.
    const CDPoint pts[] = {{0, 10}, {20, 10}, {20, 16}};
    out.DrawPolyline(&s.dc, pts, 3, kView);
    EXPECT_EQ(out.DrawArrowOut(&s.dc), 1);
    EXPECT_EQ(Strokes(s.Calls()), "M10,10 L5,12 M10,10 L5,7");
    EXPECT_EQ(DrawNames(s), "MoveTo LineTo MoveTo LineTo Polyline");
    EXPECT_EQ(out.IsBuffEmpty(), 1);
}

TEST(DrawOutputBuffer, StartMarksKeepTheBuffer) {
    Surface s;
    CDrawOutput out;
    SetUnitMapping(out);
    const CDPoint a[] = {{20, 30}, {60, 30}}, b[] = {{100, 100}, {120, 100}};
    out.DrawPolyline(&s.dc, a, 2, kView);
    out.DrawPolyline(&s.dc, b, 2, kView);
    EXPECT_EQ(out.DrawStartPt(&s.dc, 7), 1);
    EXPECT_EQ(Strokes(s.Calls()), "M15,25 L25,35 M15,35 L25,25 M95,95 L105,105 M95,105 L105,95");
    int texts = 0;
    for (const DcCall& c : s.Calls())
        if (c.name == "TextOut") {
            ++texts;
            EXPECT_EQ(c.text, "7");
        }
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(out.IsBuffEmpty(), 0);
}

// A show scale that is not above 0 draws nothing and buffers nothing.
TEST(DrawOutputBuffer, NoScaleDrawsNothing) {
    for (double scale : {0.0, -1.0}) {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out, scale);
        CRingArray rings;
        rings.AddEllipse(CDPoint(50, 50), 20, 10, 0);
        const CDPoint pts[] = {{0, 0}, {50, 50}};
        out.DrawRing(&s.dc, kView, rings);
        out.DrawQuickRing(&s.dc, rings);
        out.DrawPolyline(&s.dc, pts, 2, kView);
        out.DrawLine(&s.dc, kView, pts[0], pts[1]);
        out.DrawPoint(&s.dc, kView, pts[1]);
        EXPECT_EQ(out.IsBuffEmpty(), 1);
        out.DrawOut(&s.dc);
        EXPECT_EQ(DrawNames(s), "") << scale;
    }
}

} // namespace

namespace {

// The protected appenders, as a derived context (the cutter output) uses them.
class AppendingOutput : public CDrawOutput {
public:
    using CDrawOutput::AddOnlyPoint;
    using CDrawOutput::AddPoints;
};

TEST(DrawOutputBuffer, AppendersOpenPathsAndSkipRepeats) {
    Surface s;
    AppendingOutput out;
    SetUnitMapping(out);
    EXPECT_EQ(out.AddOnlyPoint(CDPoint(1, 1), 0), 1);     // no path open yet: one is opened for it
    EXPECT_EQ(out.AddOnlyPoint(CDPoint(1.2, 1.2), 0), 1); // the same pixel
    EXPECT_EQ(out.AddOnlyPoint(CDPoint(5, 1), 0), 1);
    CDPointArray pts;
    pts.Add(CDPoint(5, 1));
    pts.Add(CDPoint(5, 1));
    pts.Add(CDPoint(9, 9));
    EXPECT_EQ(out.AddPoints(pts, 1), 2); // a new path keeps its first point even where the last one ended
    EXPECT_EQ(out.AddPoints(pts, 0), 2);
    out.DrawOut(&s.dc);
    const DcCall* c = Find(s, "PolyPolyline");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Counts(*c), "2 4");
    EXPECT_EQ(Pts(c->points), "1,1 5,1 5,1 9,9 5,1 9,9");
}

// Regression: a visible piece of a clipped polyline that maps to one pixel used to stay behind as a path
// of one point, which makes the Poly-Poly call of the flush fail, so the arrow flush drew no line at all.
TEST(DrawOutputBuffer, SinglePixelPiecesLeaveNoPath) {
    Surface s;
    CDrawOutput out;
    SetUnitMapping(out);
    const CDPoint a[] = {{10, 10}, {40, 10}}, b[] = {{100.2, 50}, {300, 50}}, c[] = {{10, 60}, {40, 60}};
    out.DrawPolyline(&s.dc, a, 2, CDRect(0, 0, 100, 100));
    out.DrawPolyline(&s.dc, b, 2, CDRect(0, 0, 100.4, 100)); // visible from 100.2 to 100.4 only
    out.DrawPolyline(&s.dc, c, 2, CDRect(0, 0, 100, 100));
    out.DrawArrowOut(&s.dc);
    const DcCall* lines = Find(s, "PolyPolyline");
    ASSERT_NE(lines, nullptr);
    EXPECT_FALSE(lines->failed);
    EXPECT_EQ(Counts(*lines), "2 2");
}

} // namespace
