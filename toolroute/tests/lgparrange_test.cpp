// Light-guide-plate dots: source choice, the meeting of lit edges, circles about point sources, growth,
// dot shapes and settings that could never end.
#include "lgpset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

tahLGPSET Base() {
    tahLGPSET s;
    s.nSourceType = LGP_SOURCE_EDGES;
    s.nShape = LGP_SHAPE_RECTANGLE;
    s.dWidth = s.dHeight = 1;
    s.dMaxWidth = s.dMaxHeight = 1;
    s.nSizePercent = s.nSpacePercent = 100;
    s.dSpaceA = s.dSpaceB = 2;
    s.dMinSpaceA = s.dMinSpaceB = 1;
    return s;
}

TEST(LgpArrange, SourceTypeOtherThanPointsOrEdgesGivesNothing) {
    for (int type : {2, -1, 7}) {
        tahLGPSET s = Base();
        s.nSourceType = type;
        s.nEdgeSet = 15;
        s.nPointSet = 0x777;
        CRingArray rings;
        CDRect r(0, 0, 20, 20);
        GetLastLGPRing(rings, s, r);
        EXPECT_EQ(rings.GetRingNumbers(), 0) << type;
    }
}

TEST(LgpArrange, LeftAndRightEdgesMeetAtTheMiddleLine) {
    // An 11 mm wide plate, dots 1 mm, columns at x = 0.5, 1.5, ... from the left and 10.5, 9.5, ... from
    // the right: both grids reach the middle line x = 5.5 and both keep it; the left grid may pass it by
    // a quarter dot (its distance is reduced by half a dot), the right one never does.
    tahLGPSET s = Base();
    s.nEdgeSet = LGP_EDGE_LEFT | LGP_EDGE_RIGHT;
    s.dSpaceA = s.dSpaceB = 1;
    CDRect r(0, 0, 11, 5);
    CDPointArray lc, ls, rc, rs;
    GetEdgeArrange(lc, ls, r, LGP_EDGE_LEFT, s);
    GetEdgeArrange(rc, rs, r, LGP_EDGE_RIGHT, s);
    double leftMax = -1, rightMin = 99;
    for (INT_PTR i = 0; i < lc.GetSize(); i++) {
        EXPECT_LE(lc[i].x, 5.5 + ls[i].x / 4);
        leftMax = std::max(leftMax, lc[i].x);
    }
    for (INT_PTR i = 0; i < rc.GetSize(); i++) {
        EXPECT_GE(rc[i].x, 5.5);
        rightMin = std::min(rightMin, rc[i].x);
    }
    EXPECT_DOUBLE_EQ(leftMax, 5.5);
    EXPECT_DOUBLE_EQ(rightMin, 5.5);
    // Six columns of five rows each (y = 0.5 .. 4.5).
    EXPECT_EQ(lc.GetSize(), 30);
    EXPECT_EQ(rc.GetSize(), 30);
}

TEST(LgpArrange, TopEdgeRowsAndBottomEdge) {
    tahLGPSET s = Base();
    s.nEdgeSet = LGP_EDGE_TOP;
    CDRect r(0, 0, 4, 4);
    CDPointArray c, z;
    GetEdgeArrange(c, z, r, LGP_EDGE_TOP, s);
    // Rows y = 0.5, 2.5; dots x = 0.5, 2.5 in each.
    ASSERT_EQ(c.GetSize(), 4);
    EXPECT_DOUBLE_EQ(c[0].x, 0.5);
    EXPECT_DOUBLE_EQ(c[0].y, 0.5);
    EXPECT_DOUBLE_EQ(c[3].x, 2.5);
    EXPECT_DOUBLE_EQ(c[3].y, 2.5);
    c.RemoveAll(), z.RemoveAll();
    s.nEdgeSet = LGP_EDGE_BOTTOM;
    GetEdgeArrange(c, z, r, LGP_EDGE_BOTTOM, s);
    ASSERT_EQ(c.GetSize(), 4);
    EXPECT_DOUBLE_EQ(c[0].y, 3.5);
    EXPECT_DOUBLE_EQ(c[2].y, 1.5);
}

TEST(LgpArrange, CentreSourceCirclesUntilRadiusPassesBothSides) {
    tahLGPSET s = Base();
    s.nSourceType = LGP_SOURCE_POINTS;
    s.nPointSet = 32;
    s.dWidth = s.dHeight = s.dMaxWidth = s.dMaxHeight = 0.1;
    s.dSpaceA = 1;
    s.dSpaceB = 0.5;
    CDRect r(0, 0, 4, 3);
    CDPointArray c, z;
    GetPtArrange(c, z, r, 32, s);
    ASSERT_GT(c.GetSize(), 0);
    // The first dot is at r = 1 in direction (1, 0) from the centre (2, 1.5).
    EXPECT_NEAR(c[0].x, 3, 1e-12);
    EXPECT_NEAR(c[0].y, 1.5, 1e-12);
    double rmax = 0;
    for (INT_PTR i = 0; i < c.GetSize(); i++) {
        EXPECT_TRUE(r.PtInRect(c[i]));
        double d = std::hypot(c[i].x - 2, c[i].y - 1.5);
        rmax = std::max(rmax, d);
        // Every dot lies on a circle of whole radius.
        EXPECT_NEAR(d, std::round(d), 1e-9);
    }
    // Circles r = 1 .. 4 are laid (r = 5 exceeds both the width 4 and the height 3); the plate's
    // half-diagonal is 2.5, so only r = 1 and 2 keep dots.
    EXPECT_NEAR(rmax, 2, 1e-9);
}

TEST(LgpArrange, CirclesGoOnPastTheSmallerSide) {
    // From the left-middle source of a 4 x 3 plate the circle r = 4 (past the height 3, not past the
    // width 4) still reaches the plate at (4, 1.5).
    tahLGPSET s = Base();
    s.nSourceType = LGP_SOURCE_POINTS;
    s.dWidth = s.dHeight = s.dMaxWidth = s.dMaxHeight = 0.1;
    s.dSpaceA = 1;
    s.dSpaceB = 0.5;
    CDRect r(0, 0, 4, 3);
    CDPointArray c, z;
    GetPtArrange(c, z, r, 2, s);
    double rmax = 0;
    for (INT_PTR i = 0; i < c.GetSize(); i++)
        rmax = std::max(rmax, std::hypot(c[i].x, c[i].y - 1.5));
    EXPECT_NEAR(rmax, 4, 1e-9);
}

TEST(LgpArrange, OtherPointSourcesKeepTheirDistance) {
    tahLGPSET s = Base();
    s.nSourceType = LGP_SOURCE_POINTS;
    s.nPointSet = 1 | 1024; // left-top and right-bottom
    s.dSpaceA = 1;
    s.dSpaceB = 0.3;
    s.dWidth = s.dHeight = s.dMaxWidth = s.dMaxHeight = 0.1;
    CDRect r(0, 0, 6, 6);
    CDPointArray c, z;
    GetPtArrange(c, z, r, 1, s);
    ASSERT_GT(c.GetSize(), 0);
    for (INT_PTR i = 0; i < c.GetSize(); i++) {
        double own = std::hypot(c[i].x, c[i].y);
        EXPECT_GE(std::hypot(c[i].x - 6, c[i].y - 6), std::round(own) - 1e-9);
    }
}

TEST(LgpArrange, GrowthIsCappedByTheMaximumAndSpacingByTheMinimum) {
    tahLGPSET s = Base();
    s.nEdgeSet = LGP_EDGE_LEFT;
    s.bSizeGrow = 1;
    s.nSizePercent = 110;
    CDRect r(0, 0, 20, 4);
    CDPointArray c, z;
    GetEdgeArrange(c, z, r, LGP_EDGE_LEFT, s);
    ASSERT_GT(c.GetSize(), 0);
    for (INT_PTR i = 0; i < z.GetSize(); i++)
        EXPECT_EQ(z[i], CDPoint(1, 1));

    s.bSizeGrow = 0;
    s.bSpaceChange = 1;
    s.nSpacePercent = 50; // 2 -> 1 (the minimum) -> 1 ...
    c.RemoveAll(), z.RemoveAll();
    GetEdgeArrange(c, z, r, LGP_EDGE_LEFT, s);
    // Columns at 0.5, 1.5, 2.5, ..., 19.5: twenty columns.
    double lastX = -1;
    int columns = 0;
    for (INT_PTR i = 0; i < c.GetSize(); i++)
        if (c[i].x != lastX)
            lastX = c[i].x, columns++;
    EXPECT_EQ(columns, 20);
    EXPECT_DOUBLE_EQ(lastX, 19.5);
}

TEST(LgpArrange, ShapesGiveTheirRings) {
    tahLGPSET s = Base();
    CDPointArray c, z;
    c.Add(CDPoint(5, 5));
    z.Add(CDPoint(2, 1));
    struct Case {
        int shape;
        int figures;
    } cases[] = {{LGP_SHAPE_DIAMOND, 4}, {LGP_SHAPE_RECTANGLE, 4}, {LGP_SHAPE_HEXAGON, 6}};
    for (const Case& k : cases) {
        s.nShape = k.shape;
        CRingArray rings;
        GetLastLGPRingFromPt(rings, c, z, s);
        ASSERT_EQ(rings.GetRingNumbers(), 1) << k.shape;
        EXPECT_EQ(rings.GetRingFigureNumber(0), k.figures) << k.shape;
        EXPECT_EQ(rings.IsClose(), 1) << k.shape;
        CDRect box = rings.GetOutRect();
        EXPECT_NEAR(box.right - box.left, 2, 1e-4) << k.shape;
    }
    s.nShape = LGP_SHAPE_ELLIPSE;
    CRingArray rings;
    GetLastLGPRingFromPt(rings, c, z, s);
    ASSERT_EQ(rings.GetRingNumbers(), 1);
    s.nShape = 9;
    CRingArray none;
    GetLastLGPRingFromPt(none, c, z, s);
    EXPECT_EQ(none.GetRingNumbers(), 0);
}

TEST(LgpArrange, SpacingsThatCouldNeverEndARowGiveNothing) {
    struct Case {
        double a, b, minA, minB;
        int change, percent;
    } cases[] = {
        {0, 2, 1, 1, 0, 100},           // spacing A zero
        {2, 0.00001, 1, 1, 0, 100},     // spacing B at the limit
        {2, 2, 0, 1, 1, 50},            // shrinking A can reach 0
        {2, 2, 1, -1, 1, 0},            // shrinking B can reach below 0
        {NAN, 2, 1, 1, 0, 100},         // not a number
        {2, INFINITY, 1, 1, 0, 100},    // the arc step of a circle would be 0
    };
    for (const Case& k : cases) {
        tahLGPSET s = Base();
        s.nEdgeSet = 15;
        s.nPointSet = 32;
        s.dSpaceA = k.a, s.dSpaceB = k.b, s.dMinSpaceA = k.minA, s.dMinSpaceB = k.minB;
        s.bSpaceChange = k.change, s.nSpacePercent = k.percent;
        CDRect r(0, 0, 10, 10);
        for (int type : {LGP_SOURCE_EDGES, LGP_SOURCE_POINTS}) {
            s.nSourceType = type;
            CRingArray rings;
            GetLastLGPRing(rings, s, r);
            EXPECT_EQ(rings.GetRingNumbers(), 0) << k.a << " " << k.b << " " << type;
        }
    }
    // Growing spacings with a zero minimum are fine: they never shrink.
    tahLGPSET s = Base();
    s.nEdgeSet = LGP_EDGE_TOP;
    s.bSpaceChange = 1, s.nSpacePercent = 120, s.dMinSpaceA = 0;
    CRingArray rings;
    CDRect r(0, 0, 10, 10);
    GetLastLGPRing(rings, s, r);
    EXPECT_GT(rings.GetRingNumbers(), 0);
}

} // namespace

namespace {

// FNV-1a over the bytes of the dot centres and sizes.
uint64_t DotsHash(const CDPointArray& c, const CDPointArray& z) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const CDPointArray& a) {
        for (INT_PTR i = 0; i < a.GetSize(); i++) {
            const double v[2] = {a[i].x, a[i].y};
            const auto* b = reinterpret_cast<const unsigned char*>(v);
            for (size_t k = 0; k < sizeof v; k++)
                h = (h ^ b[k]) * 1099511628211ull;
        }
    };
    mix(c);
    mix(z);
    return h;
}

// Ordinary plates, both kinds of source with growth: the same dots, to the bit, as they always were.
TEST(LgpArrange, OrdinaryPlatesKeepTheirDots) {
    tahLGPSET s = Base();
    s.nShape = LGP_SHAPE_ELLIPSE;
    s.nEdgeSet = LGP_EDGE_LEFT | LGP_EDGE_TOP | LGP_EDGE_RIGHT;
    s.nPointSet = 1 | 32 | 1024;
    s.dWidth = s.dHeight = 0.3;
    s.dMaxWidth = 0.8, s.dMaxHeight = 0.7;
    s.bSizeGrow = 1, s.nSizePercent = 103;
    s.bSpaceChange = 1, s.nSpacePercent = 97;
    s.dSpaceA = 1.7, s.dSpaceB = 1.3, s.dMinSpaceA = 0.9, s.dMinSpaceB = 0.6;
    CDRect r(3, 4, 63, 44);
    struct Case {
        int type;
        INT_PTR dots;
        uint64_t hash;
    } cases[] = {{LGP_SOURCE_EDGES, 2389, 8977607584100518946ull}, {LGP_SOURCE_POINTS, 2194, 3389399562665534143ull}};
    for (const Case& k : cases) {
        s.nSourceType = k.type;
        CDPointArray c, z;
        for (int bit : {1, 2, 4, 8, 16, 32, 64, 256, 512, 1024})
            if (k.type == LGP_SOURCE_EDGES ? (s.nEdgeSet & bit) : (s.nPointSet & bit))
                k.type == LGP_SOURCE_EDGES ? GetEdgeArrange(c, z, r, bit, s) : GetPtArrange(c, z, r, bit, s);
        EXPECT_EQ(c.GetSize(), k.dots) << k.type;
        EXPECT_EQ(DotsHash(c, z), k.hash) << k.type;
        CRingArray rings;
        GetLastLGPRing(rings, s, r);
        EXPECT_EQ(rings.GetRingNumbers(), k.dots) << k.type;
    }
}

} // namespace

namespace {

// Settings the pages take that place no dot: no ring, and the answer names the field to change.
TEST(LgpArrange, SettingsThatPlaceNoDotSayWhich) {
    struct Case {
        const char* what;
        void (*change)(tahLGPSET&);
        CDRect rect;
        int empty;
        const char* told;
    } cases[] = {
        {"no lit edge", [](tahLGPSET& s) { s.nEdgeSet = 0; }, {0, 0, 10, 10}, LGP_EMPTY_SOURCE, "no light source"},
        {"no lit point",
         [](tahLGPSET& s) { s.nSourceType = LGP_SOURCE_POINTS, s.nPointSet = 8; },
         {0, 0, 10, 10},
         LGP_EMPTY_SOURCE,
         "no light source"},
        {"unknown source",
         [](tahLGPSET& s) { s.nSourceType = 7; },
         {0, 0, 10, 10},
         LGP_EMPTY_SOURCE,
         "no light source"},
        {"spacing A 0", [](tahLGPSET& s) { s.dSpaceA = 0; }, {0, 0, 10, 10}, LGP_EMPTY_SPACING, "spacing A"},
        {"spacing B -1", [](tahLGPSET& s) { s.dSpaceB = -1; }, {0, 0, 10, 10}, LGP_EMPTY_SPACING, "spacing A"},
        {"shrinking to a minimum 0",
         [](tahLGPSET& s) { s.bSpaceChange = 1, s.nSpacePercent = 0, s.dMinSpaceB = 0; },
         {0, 0, 10, 10},
         LGP_EMPTY_SPACING,
         "minimums"},
        {"width 0", [](tahLGPSET& s) { s.dWidth = 0; }, {0, 0, 10, 10}, LGP_EMPTY_SIZE, "dot width"},
        {"height -1", [](tahLGPSET& s) { s.dHeight = -1; }, {0, 0, 10, 10}, LGP_EMPTY_SIZE, "dot width"},
        {"width NaN", [](tahLGPSET& s) { s.dWidth = NAN; }, {0, 0, 10, 10}, LGP_EMPTY_SIZE, "dot width"},
        {"height +inf", [](tahLGPSET& s) { s.dHeight = INFINITY; }, {0, 0, 10, 10}, LGP_EMPTY_SIZE, "dot width"},
        {"growing by 0 %",
         [](tahLGPSET& s) { s.bSizeGrow = 1, s.nSizePercent = 0; },
         {0, 0, 10, 10},
         LGP_EMPTY_SIZE,
         "percent above 0"},
        {"growing to a maximum 0",
         [](tahLGPSET& s) { s.bSizeGrow = 1, s.nSizePercent = 110, s.dMaxWidth = 0; },
         {0, 0, 10, 10},
         LGP_EMPTY_SIZE,
         "maximum width"},
        {"unknown shape", [](tahLGPSET& s) { s.nShape = 9; }, {0, 0, 10, 10}, LGP_EMPTY_SHAPE, "dot shape"},
        {"empty page", [](tahLGPSET&) {}, {0, 0, 0, 0}, LGP_EMPTY_PLATE, "no dot fits"},
        {"page not a number", [](tahLGPSET&) {}, {0, 0, NAN, 10}, LGP_EMPTY_PLATE, "no dot fits"},
    };
    for (const Case& k : cases) {
        tahLGPSET s = Base();
        s.nEdgeSet = LGP_EDGE_LEFT;
        k.change(s);
        CDRect r = k.rect;
        CRingArray rings;
        const tagLGPLAID laid = GetLastLGPRing(rings, s, r);
        EXPECT_EQ(rings.GetRingNumbers(), 0) << k.what;
        EXPECT_FALSE(laid.Whole()) << k.what;
        EXPECT_EQ(laid.nEmpty, k.empty) << k.what;
        EXPECT_EQ(laid.nStop, LGP_LAID_WHOLE) << k.what;
        const std::string told = (LPCTSTR)LGPLaidMessage(laid);
        EXPECT_EQ(told.rfind("The light-guide-plate pattern over the page places no dot: ", 0), 0u) << told;
        EXPECT_NE(told.find(k.told), std::string::npos) << k.what << ": " << told;
    }
    // An ordinary plate is whole and has no message.
    tahLGPSET s = Base();
    s.nEdgeSet = LGP_EDGE_LEFT;
    CDRect r(0, 0, 10, 10);
    CRingArray rings;
    const tagLGPLAID laid = GetLastLGPRing(rings, s, r);
    EXPECT_TRUE(laid.Whole());
    EXPECT_EQ(laid.nDots, 25);
    EXPECT_EQ(rings.GetRingNumbers(), 25);
    EXPECT_TRUE(LGPLaidMessage(laid).IsEmpty());
}

// A pattern the dot or place limit would cut short gives no ring and says how many dots it needs: at the
// limit it is whole, one below it is refused. The limits are passed small; the real ones are the defaults.
TEST(LgpArrange, PatternsPastALimitAreNotCutShort) {
    tahLGPSET s = Base();
    s.nEdgeSet = LGP_EDGE_LEFT;
    s.dSpaceA = s.dSpaceB = 1;
    CDRect r(0, 0, 10, 10); // ten rows of ten dots; each row looks at ten places and one for its end
    tahLGPSET p = Base();   // the ordinary point-source plate of three sources
    p.nSourceType = LGP_SOURCE_POINTS, p.nPointSet = 1 | 32 | 1024;
    p.dWidth = p.dHeight = p.dMaxWidth = p.dMaxHeight = 0.3;
    p.dSpaceA = 1.7, p.dSpaceB = 1.3;
    CDRect pr(3, 4, 63, 44);
    tagLGPLAID whole;
    {
        CRingArray rings;
        whole = GetLastLGPRing(rings, p, pr);
        ASSERT_TRUE(whole.Whole());
    }
    struct Case {
        const char* what;
        tahLGPSET set;
        CDRect rect;
        tagLGPLIMITS limits;
        int stop;
        long long dots, needed;
    } cases[] = {
        {"dots at the limit", s, r, {100, LGP_MAX_PLACES}, LGP_LAID_WHOLE, 100, 100},
        {"dots one past", s, r, {99, LGP_MAX_PLACES}, LGP_LAID_DOT_LIMIT, 99, 100},
        {"dots far past", s, r, {7, LGP_MAX_PLACES}, LGP_LAID_DOT_LIMIT, 7, 100},
        {"places at the limit", s, r, {LGP_MAX_DOTS, 110}, LGP_LAID_WHOLE, 100, 100},
        {"places one past", s, r, {LGP_MAX_DOTS, 109}, LGP_LAID_PLACE_LIMIT, 100, 100},
        {"places in the fifth row", s, r, {LGP_MAX_DOTS, 50}, LGP_LAID_PLACE_LIMIT, 46, 46},
        {"point dots at the limit", p, pr, {whole.nDots, LGP_MAX_PLACES}, LGP_LAID_WHOLE, whole.nDots, whole.nDots},
        {"point dots one past",
         p,
         pr,
         {whole.nDots - 1, LGP_MAX_PLACES},
         LGP_LAID_DOT_LIMIT,
         whole.nDots - 1,
         whole.nDots},
    };
    for (const Case& k : cases) {
        tahLGPSET set = k.set;
        CDRect rect = k.rect;
        CRingArray rings;
        const tagLGPLAID laid = GetLastLGPRing(rings, set, rect, k.limits);
        EXPECT_EQ(laid.nStop, k.stop) << k.what;
        EXPECT_EQ(laid.nDots, k.dots) << k.what;
        EXPECT_EQ(laid.nNeeded, k.needed) << k.what;
        EXPECT_EQ(rings.GetRingNumbers(), k.stop == LGP_LAID_WHOLE ? k.dots : 0) << k.what;
        const std::string told = (LPCTSTR)LGPLaidMessage(laid);
        EXPECT_EQ(told.empty(), k.stop == LGP_LAID_WHOLE) << k.what;
        if (k.stop != LGP_LAID_WHOLE) {
            EXPECT_NE(told.find("Nothing is added"), std::string::npos) << told;
        }
    }
    CRingArray rings;
    tagLGPLAID laid = GetLastLGPRing(rings, s, r, {99, LGP_MAX_PLACES});
    EXPECT_EQ(std::string((LPCTSTR)LGPLaidMessage(laid)),
              "The light-guide-plate pattern over the page needs 100 dots, more than a pattern may hold, 99 dots. "
              "Nothing is added; change the settings and press Finish again.");
    laid = GetLastLGPRing(rings, p, pr, {1000, LGP_MAX_PLACES});
    ASSERT_GT(whole.nDots, 1000);
    ASSERT_LT(whole.nDots, 10000);
    const std::string needed = std::to_string(whole.nDots);
    EXPECT_NE(std::string((LPCTSTR)LGPLaidMessage(laid))
                  .find("needs " + needed.substr(0, 1) + " " + needed.substr(1) +
                        " dots, more than a pattern may hold, 1 000 dots."),
              std::string::npos)
        << (LPCTSTR)LGPLaidMessage(laid);
    laid = GetLastLGPRing(rings, s, r, {LGP_MAX_DOTS, 50});
    EXPECT_NE(std::string((LPCTSTR)LGPLaidMessage(laid)).find("stopped at 50 places looked at, with at least 46 dots"),
              std::string::npos);
    // The real limits are the defaults.
    const tagLGPLIMITS defaults;
    EXPECT_EQ(defaults.nMaxDots, LGP_MAX_DOTS);
    EXPECT_EQ(defaults.nMaxPlaces, LGP_MAX_PLACES);
}

} // namespace
