#include "testutil.h"

#include <algorithm>
#include <memory>
#include <random>

using namespace rktest;

namespace {

std::vector<int> Selection(const CEleSet& set) {
    std::vector<int> v;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i)
        v.push_back(set.GetSelEleID(i));
    return v;
}

TEST(EleSet, ElementsLiveInSubSetsUnderIdsThatAreNeverReused) {
    Doc d;
    CEleSet& s = d.set;
    const int a = AddSquare(s, 0, 0, 10, 10);
    const int t = AddTable(s, 0, 0, 30, 20, 2, 3);
    const int p = AddPicture(s, CDRect(0, 0, 5, 5), 2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(s.GetEleSetIndex(a), MorGetSetIndex(&s, ELEKIND_GRAPH));
    EXPECT_EQ(s.GetEleSetIndex(t), MorGetSetIndex(&s, ELEKIND_TABLE));
    EXPECT_EQ(s.GetEleSetIndex(p), MorGetSetIndex(&s, ELEKIND_IMAGE));
    EXPECT_EQ(MorGetSetIndex(&s, ELEKIND_TEXT), MorGetTextSetIndex(&s));
    EXPECT_EQ(MorGetSetIndex(&s, 9), -1);
    EXPECT_EQ(MorGetTextSet(&s), s.GetTextSet());
    EXPECT_NE(s.GetTextSet(), nullptr);
    EXPECT_EQ(s.GetEleTypeID(t), 0);
    EXPECT_EQ(s.GetElePage(p), 2);
    // Unknown sets and indexes give no element; unknown ids answer "none".
    EXPECT_EQ(s.AddAnEle(ELESET_GRAPH, 7, 0, 0), -1);
    EXPECT_EQ(s.AddAnEle(ELESET_TEXT, 0, 0, 0), -1);
    EXPECT_EQ(s.GetEleSetIndex(-1), -1);
    EXPECT_EQ(s.GetEleTypeID(99), -1);
    // A removed id is not given again.
    EXPECT_EQ(s.RemoveEle(a), 1);
    EXPECT_EQ(s.RemoveEle(a), 0);
    EXPECT_EQ(s.GetEleSetIndex(a), -1);
    EXPECT_EQ(AddSquare(s, 0, 0, 1, 1), 3);
    CDWordArray ids;
    EXPECT_EQ(s.GetAllEleID(ids, 0), 2);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 3u);
    EXPECT_EQ(s.GetAllEleID(ids, 2), 1);
}

TEST(EleSet, AttributesLocksAndDrawingOrder) {
    Doc d;
    CEleSet& s = d.set;
    const int a = AddSquare(s, 0, 0, 1, 1), b = AddSquare(s, 2, 0, 3, 1), c = AddSquare(s, 4, 0, 5, 1);
    s.SetEleAttr(a, ELE_ATTR_LOCKED);
    s.SetEleAttr(a, ELE_ATTR_EDITING);
    EXPECT_EQ(s.GetEleAttr(a), ELE_ATTR_LOCKED | ELE_ATTR_EDITING);
    s.ClearEleAttr(a, ELE_ATTR_EDITING);
    EXPECT_EQ(s.GetEleAttr(a), ELE_ATTR_LOCKED);

    s.AppendNewSelEleID(b);
    s.AppendNewSelEleID(c);
    EXPECT_EQ(s.AppendNewSelEleID(c), 0);
    EXPECT_EQ(s.AddNewSelLockObj(), 2);
    EXPECT_EQ(s.AddNewSelLockObj(), 2);
    EXPECT_EQ(s.GetLockObjID(0), b);
    EXPECT_EQ(s.GetLockObjID(2), -1);
    s.UnselLockObj();
    EXPECT_EQ(s.GetLockObjNumber(), 0);

    struct Case {
        int (CEleSet::*op)(int);
        int id;
        std::vector<int> order;
    } cases[] = {
        {&CEleSet::MoveEleTopLayer, a, {b, c, a}},
        {&CEleSet::MoveEleBottomLayer, a, {a, b, c}},
        {&CEleSet::MoveEleNextLayer, a, {b, a, c}},
        {&CEleSet::MoveEleNextLayer, c, {b, a, c}}, // already on top
        {&CEleSet::MoveElePrevLayer, c, {b, c, a}},
        {&CEleSet::MoveElePrevLayer, b, {b, c, a}}, // already at the bottom
    };
    for (const Case& k : cases) {
        (s.*k.op)(k.id);
        for (int layer = 0; layer < 3; ++layer)
            EXPECT_EQ(s.GetEleLayer(k.order[layer]), layer) << "element " << k.order[layer];
    }
    // A hidden element does not absorb a one-place step.
    s.RemoveEle(c);
    s.MoveEleNextLayer(b);
    EXPECT_EQ(s.GetEleLayer(b), 1);
    EXPECT_EQ(s.GetEleLayer(a), 0);
}

// Four squares: A and B selectable on page 0, C locked on page 0, D on page 1.
struct Board {
    Doc d;
    int a, b, c, dd;
    Board() {
        a = AddSquare(d.set, 0, 0, 10, 10);
        b = AddSquare(d.set, 20, 0, 30, 10);
        c = AddSquare(d.set, 40, 0, 50, 10);
        dd = AddSquare(d.set, 0, 0, 10, 10, 0, 1);
        d.set.SetEleAttr(c, ELE_ATTR_LOCKED);
    }
    void Select(const std::vector<int>& ids) {
        d.set.ClearSelElements();
        for (int id : ids)
            d.set.AppendNewSelEleID(id);
    }
};

TEST(EleSet, SelectionByPointAndRectangle) {
    Board bd;
    const int A = bd.a, B = bd.b, C = bd.c;
    struct Case {
        const char* what;
        std::vector<int> before;
        bool rect;
        CDPoint p1, p2;
        int shift, ctrl;
        std::vector<int> after;
    } cases[] = {
        {"click on an outline", {B}, false, {0, 5}, {}, 0, 0, {A}},
        {"click inside, away from the outline", {A}, false, {5, 5}, {}, 0, 0, {}},
        {"click on nothing", {A, B}, false, {15, 50}, {}, 0, 0, {}},
        {"Shift click adds", {A}, false, {20, 5}, {}, 1, 0, {A, B}},
        {"Shift click takes out", {A, B}, false, {0.5, 5}, {}, 1, 0, {B}},
        {"Shift click on nothing", {A}, false, {15, 50}, {}, 1, 0, {A}},
        {"click on a locked element", {A}, false, {40, 5}, {}, 0, 0, {}},
        {"rectangle", {}, true, {-1, -1}, {31, 11}, 0, 0, {A, B}},
        {"rectangle over a locked element", {}, true, {-1, -1}, {51, 11}, 0, 0, {A, B}},
        {"rectangle cutting an element", {}, true, {-1, -1}, {25, 11}, 0, 0, {A}},
        {"Shift rectangle adds", {A}, true, {19, -1}, {31, 11}, 1, 0, {A, B}},
        {"Ctrl rectangle takes out", {A, B}, true, {-1, -1}, {11, 11}, 0, 1, {B}},
        {"Shift Ctrl rectangle toggles", {A}, true, {31, 11}, {-1, -1}, 1, 1, {B}},
        {"selection order kept", {B}, false, {0, 5}, {}, 1, 0, {B, A}},
    };
    for (const Case& k : cases) {
        bd.Select(k.before);
        if (k.rect)
            bd.d.set.ChangeSlctStatus(CDRect(k.p1, k.p2), 0, k.shift, k.ctrl);
        else
            bd.d.set.ChangeSlctStatus(k.p1, 0, 1.0, k.shift);
        EXPECT_EQ(Selection(bd.d.set), k.after) << k.what;
    }
    (void)C;
}

TEST(EleSet, HitCodesOfTheSelectionFrameAndOfTables) {
    Doc d;
    CEleSet& s = d.set;
    const int sq = AddSquare(s, 10, 10, 30, 20);
    const int other = AddSquare(s, 40, 40, 45, 45);
    const int locked = AddSquare(s, 60, 60, 65, 65);
    s.SetEleAttr(locked, ELE_ATTR_LOCKED);
    const int table = AddTable(s, 100, 100, 30, 20, 2, 3);
    s.AppendNewSelEleID(sq);
    struct Case {
        CDPoint p;
        int code, id;
    } cases[] = {
        {{10, 10}, 2, -1}, {{10, 20}, 4, -1}, {{30, 10}, 6, -1}, {{30, 20}, 8, -1},
        {{10, 15}, 3, -1}, {{30, 15}, 7, -1}, {{20, 10}, 10, -1}, {{20, 20}, 12, -1},
        {{10, 12.5}, 5, -1}, {{30, 17.5}, 9, -1}, {{14, 10}, 11, -1}, {{26, 20}, 13, -1},
        {{8, 8}, 14, -1}, {{32.5, 22}, 14, -1}, {{8.5, 21.5}, 14, -1},
        {{20, 15}, 1, -1}, {{40, 42}, 1, other}, {{60, 62}, 0, -1}, {{0, 50}, 0, -1},
    };
    for (const Case& k : cases) {
        int id = 99;
        EXPECT_EQ(s.GetCursorStatus(k.p, 1.0, 0, id), k.code) << k.p.x << "," << k.p.y;
        EXPECT_EQ(id, k.id) << k.p.x << "," << k.p.y;
    }
    // Another page has no selection there.
    int id = 0;
    EXPECT_EQ(s.GetCursorStatus(CDPoint(20, 15), 1.0, 1, id), 0);

    s.ClearSelElements();
    s.AppendNewSelEleID(table);
    const Case tableCases[] = {
        {{105, 110}, 20, table}, {{110, 105}, 21, table}, {{120.5, 115}, 21, table},
        {{105, 105}, 22, table}, {{100, 100}, 2, -1},     {{115, 100}, 10, -1},
    };
    for (const Case& k : tableCases) {
        EXPECT_EQ(s.GetCursorStatus(k.p, 1.0, 0, id), k.code) << k.p.x << "," << k.p.y;
        EXPECT_EQ(id, k.id) << k.p.x << "," << k.p.y;
    }
}

TEST(EleSet, QueriesOfRectanglesRingsAndNearElements) {
    Doc d;
    CEleSet& s = d.set;
    const int a = AddSquare(s, 0, 0, 10, 10, 3);
    const int b = AddSquare(s, 20, 0, 30, 10, 5);
    const int t = AddTable(s, 0, 20, 30, 20, 2, 3);
    CRingArray circle;
    circle.AddEllipse(CDPoint(50, 50), 5, 5, 0);
    const int c = AddRings(s, circle, 0, 0, 6);
    s.AppendNewSelEleID(b);
    EXPECT_TRUE(SameRect(s.GetAllSlctRectOut(), CDRect(20, 0, 30, 10)));
    EXPECT_TRUE(SameRect(s.GetAllOutRect(0), CDRect(0, 0, 55, 55)));
    EXPECT_TRUE(SameRect(s.GetAllOutRect(4), CDRect()));
    EXPECT_TRUE(SameRect(s.GetOutputEleRectOut(0, 0, 3), CDRect(0, 0, 10, 10)));
    EXPECT_TRUE(SameRect(s.GetOutputEleRectOut(0, 1, -1), CDRect(20, 0, 30, 10)));
    EXPECT_EQ(s.GetNearEleGraph(CDPoint(10.5, 5), 0, 1.0), a);
    EXPECT_EQ(s.GetNearEleGraph(CDPoint(15, 5), 0, 1.0), -1);
    EXPECT_EQ(s.GetNearEleGraph(CDPoint(15, 30), 0, 1.0), t);
    CRingArray rings;
    EXPECT_EQ(s.GetRealGraphRing(rings, t), 1);
    EXPECT_EQ(rings.GetRingNumbers(), 1 + 1 + 2); // frame, one row line, two column lines
    rings.RemoveAll();
    s.GetRealPureGraphRing(rings, b);
    EXPECT_EQ(rings.GetRingAttr(0), 5);
    CDPoint centre;
    EXPECT_EQ(s.GetRadiusCenter(c, centre), 1);
    EXPECT_TRUE(centre == CDPoint(50, 50));
    EXPECT_EQ(s.GetRadiusCenter(a, centre), 0);
}

// Picking among many overlapping outlines gives what measuring every element gives: the nearest outline
// within the tolerance, and of equally near ones the upper one; also after elements moved.
TEST(EleSet, PickingMatchesMeasuringEveryElement) {
    Doc d;
    CEleSet& s = d.set;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 60), size(0.5, 8);
    std::vector<int> ids;
    for (int i = 0; i < 400; ++i) {
        const double x = pos(rng), y = pos(rng);
        ids.push_back(AddSquare(s, x, y, x + size(rng), y + size(rng)));
    }
    for (int i = 0; i < 60; ++i) { // circles and Bezier rings among the squares
        const CDPoint c(pos(rng), pos(rng));
        const double r = size(rng);
        CRingArray rings;
        if (i % 2) {
            rings.AddEllipse(c, r, r / 2, 0.3);
        } else {
            CDPointArray controls;
            for (const CDPoint& d : {CDPoint(0, 0), CDPoint(r, -r), CDPoint(2 * r, r), CDPoint(r, 2 * r),
                                     CDPoint(0, r), CDPoint(-r, r / 2), CDPoint(0, 0)})
                controls.Add(CDPoint(c.x + d.x, c.y + d.y));
            rings.AddBezier(controls);
        }
        ids.push_back(AddRings(s, rings));
    }
    ids.push_back(AddSquare(s, 80, 80, 90, 90)); // the same square twice: the upper one is picked
    ids.push_back(AddSquare(s, 80, 80, 90, 90));
    const double tolerance = 0.7;
    std::vector<std::unique_ptr<CRingArray>> outlines;
    auto measured = [&](CDPoint p) {
        int best = -1;
        double bestDist = tolerance;
        for (size_t k = 0; k < ids.size(); ++k) { // bottom first
            CDPoint q = p;
            int ring = -1;
            const double dist = outlines[k]->GetMinGraphPtDist(q, ring);
            if (dist < tolerance && (best < 0 || dist <= bestDist + GEOM_EPS))
                best = ids[k], bestDist = std::min(dist, bestDist);
        }
        return best;
    };
    EXPECT_EQ(s.GetNearEleGraph(CDPoint(85, 80.2), 0, tolerance), ids.back());
    for (int round = 0; round < 2; ++round) {
        outlines.clear();
        for (int id : ids) {
            outlines.push_back(std::make_unique<CRingArray>());
            s.GetRealGraphRing(*outlines.back(), id);
        }
        int hits = 0;
        for (int i = 0; i < 1000; ++i) {
            const CDPoint p(pos(rng), pos(rng));
            const int expected = measured(p);
            hits += expected >= 0;
            ASSERT_EQ(s.GetNearEleGraph(p, 0, tolerance), expected) << p.x << "," << p.y;
        }
        EXPECT_GT(hits, 200);
        for (int k : {3, 100, 250}) // the index follows moved elements
            s.MoveEle(ids[k], CDPoint(2.5, -1.5));
    }
}

CDPoint Mid(const CDRect& r) { return CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The outlines of the live elements of page 0, bottom first, copied, for MeasuredPick.
std::vector<std::pair<int, std::unique_ptr<CRingArray>>> Outlines(CEleSet& s) {
    CDWordArray order;
    s.GetAllEleID(order, 0);
    std::vector<std::pair<int, std::unique_ptr<CRingArray>>> out;
    for (INT_PTR k = 0; k < order.GetSize(); ++k) {
        out.emplace_back((int)order[k], std::make_unique<CRingArray>());
        s.GetRealGraphRing(*out.back().second, (int)order[k]);
    }
    return out;
}

// The element under p by measuring every outline: the nearest within the tolerance, of equally near ones
// the upper one.
int MeasuredPick(const std::vector<std::pair<int, std::unique_ptr<CRingArray>>>& outlines, const CDPoint& p,
                 double tolerance) {
    int best = -1;
    double bestDist = tolerance;
    for (const auto& [id, outline] : outlines) {
        CDPoint q = p;
        int ring = -1;
        const double dist = outline->GetMinGraphPtDist(q, ring);
        if (dist < tolerance && (best < 0 || dist <= bestDist + GEOM_EPS))
            best = id, bestDist = std::min(dist, bestDist);
    }
    return best;
}

// Near ties between overlapping outlines whose nearest figures come last in their rings: the nearer one is
// picked, of equally near ones the upper one, a locked one never; the same at the first pick that reaches
// the elements, at the one that makes their pick summaries and at a later one.
TEST(EleSet, PickingNearTiesWithTheNearestFigureLast) {
    Doc d;
    CEleSet& s = d.set;
    // Three squares whose left edges (the last figure of each ring) lie 0.1 apart, the topmost locked.
    const int lower = AddSquare(s, 0, 0, 10, 10);
    const int upper = AddSquare(s, 0.3, 0, 10.3, 10);
    const int locked = AddSquare(s, 0.2, 0, 10.2, 10);
    s.SetEleAttr(locked, ELE_ATTR_LOCKED);
    // A ring whose first figure passes 0.4 from (50, 50) and whose last ones pass about 0.1 from it, above a
    // square whose edge lies 0.2 from it.
    const int square = AddSquare(s, 50.2, 45, 55, 55);
    CDPointArray pts;
    for (const CDPoint& q : {CDPoint(49.6, 40), CDPoint(49.6, 60), CDPoint(70, 60), CDPoint(50.1, 50)})
        pts.Add(q);
    CRingArray rings;
    rings.AddPolygon(pts);
    const int ring = AddRings(s, rings);
    const double tolerance = 0.5;
    struct Case {
        CDPoint p;
        int id;
    } cases[] = {
        {{0.14, 5}, lower},    // 0.14 against 0.16
        {{0.15, 5}, upper},    // equally near: the upper one
        {{0.16, 5}, upper},    // 0.16 against 0.14
        {{-0.45, 5}, lower},   // the upper one beyond the tolerance
        {{0.79, 5}, upper},    // the lower one beyond the tolerance
        {{5, 5}, -1},          // inside, away from every outline
        {{0.15, 10.3}, lower}, // beside the lower one's corner, beyond the upper one's
        {{50, 50}, ring},      // the ring's last figures 0.1 away, the square's edge 0.2
        {{50, 45.5}, ring},    // the ring's last figure 0.125 away, the square's edge 0.2
        {{50.3, 46}, square},  // the square's edge 0.1 away, the ring's last figure 0.4
        {{55.3, 50}, square},  // the square alone
    };
    for (int round = 0; round < 3; ++round)
        for (const Case& k : cases)
            EXPECT_EQ(s.GetNearEleGraph(k.p, 0, tolerance), k.id) << "round " << round << " at " << k.p.x << ","
                                                                   << k.p.y;
}

// Picking keeps a summary of each measured element's figures between picks; it must follow every way in
// which an element's rings change: moves, stretches, matrices and their undo and redo, figures and rings
// changed in place through the graph set, hidden and shown elements, a writable figure reference kept out,
// and a body loaded over the set. After each, picking gives what measuring every element gives.
TEST(EleSet, PickingFollowsEveryChangeOfTheRings) {
    Doc d;
    CEleSet& s = d.set;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(5, 55), radius(1, 6), jitter(0.7, 1.3), unit(0, 1);
    std::vector<int> ids;
    for (int i = 0; i < 150; ++i) {
        const CDPoint c(pos(rng), pos(rng));
        const double r = radius(rng);
        CRingArray rings;
        if (i % 10 == 7) { // axis-parallel: a stretch keeps it an ellipse inside the stretched rectangle
            rings.AddEllipse(c, r, r / 2, 0);
        } else if (i % 10 == 8) {
            rings.AddRdRect(CDPoint(c.x - r, c.y - r / 2), CDPoint(c.x + r, c.y + r / 2), r / 4, 0.2, 0);
        } else { // polygons of many lines: several runs of figures each
            const int n = 12 + (int)(unit(rng) * 100);
            CDPointArray pts;
            for (int k = 0; k < n; ++k) {
                const double a = GEOM_TWO_PI * k / n;
                pts.Add(CDPoint(c.x + r * jitter(rng) * std::cos(a), c.y + r * jitter(rng) * std::sin(a)));
            }
            rings.AddPolygon(pts);
        }
        ids.push_back(AddRings(s, rings));
    }
    const double tolerance = 0.4;
    // Random points, points near the figures' ends of random elements, and the points given.
    auto check = [&](const char* step, const std::vector<CDPoint>& extra = {}) {
        const auto outlines = Outlines(s);
        int hits = 0;
        for (int i = 0; i < 400 + (int)extra.size(); ++i) {
            CDPoint p(pos(rng), pos(rng));
            if (i >= 400) {
                p = extra[i - 400];
            } else if (i % 2) {
                const CRingArray& outline = *outlines[(size_t)(unit(rng) * outlines.size())].second;
                if (outline.GetRingNumbers()) {
                    const int ring = (int)(unit(rng) * outline.GetRingNumbers());
                    const int n = outline.GetRingFigureNumber(ring);
                    const CDPoint at = outline.GetFigure(ring, (int)(unit(rng) * n)).pt[0];
                    p = CDPoint(at.x + (unit(rng) - 0.5), at.y + (unit(rng) - 0.5));
                }
            }
            const int expected = MeasuredPick(outlines, p, tolerance);
            hits += expected >= 0;
            ASSERT_EQ(s.GetNearEleGraph(p, 0, tolerance), expected) << step << " at " << p.x << "," << p.y;
        }
        EXPECT_GT(hits, 100) << step;
    };
    check("first picks");
    d.Start();
    for (int k = 0; k < 150; k += 7) {
        d.undo.AddMoveUndo(ids[k], 1.5, -2);
        s.MoveEle(ids[k], CDPoint(1.5, -2));
    }
    d.End();
    check("moved");
    d.Start();
    for (int k = 1; k < 150; k += 9) { // mirrored about a point beside the element
        CDPoint base = Mid(s.GetEleRect(ids[k]));
        base.x += 1;
        d.undo.AddStretchUndo(ids[k], base, -1, 1.5);
        s.StretchEle(ids[k], base, -1, 1.5);
    }
    d.End();
    check("stretched");
    CMatric turn = GetRotateMatric(CDPoint(30, 30), 0.5);
    d.Start();
    for (int k = 2; k < 150; k += 11)
        s.Trans2DimEle(&turn, ids[k]);
    d.End();
    check("turned");
    ASSERT_TRUE(d.undo.DoUndo());
    check("turn undone");
    ASSERT_TRUE(d.undo.DoUndo());
    check("stretch undone");
    ASSERT_TRUE(d.undo.DoRedo());
    check("stretch redone");
    // Figures and rings changed in place, inside the element's rectangle: one end of a line pulled half way
    // to the rectangle's middle, and a new small ring.
    for (int k = 3; k < 150; k += 5) {
        CGraphItem* g = s.GetGraphSet()->GetItem(s.GetEleTypeID(ids[k]));
        const CDPoint mid = Mid(g->rect);
        const int n = g->rings.GetRingFigureNumber(0);
        tagFIGURE f = g->rings.GetFigure(0, n / 2);
        if (f.type != FIG_LINE)
            continue;
        const CDPoint end = f.pt[3];
        f = LineFigure(f.pt[0], CDPoint((end.x + mid.x) / 2, (end.y + mid.y) / 2));
        g->rings.SetFigure(0, n / 2, f);
        CDPointArray small;
        for (const CDPoint& q : {CDPoint(-0.6, -0.3), CDPoint(0.6, -0.3), CDPoint(0, 0.6)})
            small.Add(CDPoint(mid.x + q.x, mid.y + q.y));
        g->rings.AddPolygon(small);
    }
    check("figures changed in place");
    for (int k = 4; k < 150; k += 6)
        s.AppendNewSelEleID(ids[k]);
    s.RemoveAllSlct();
    check("removed");
    ASSERT_TRUE(d.undo.DoUndo());
    check("removal undone");
    // A writable reference kept out: the summary is not trusted, before and after a write through it.
    {
        CGraphItem* g = s.GetGraphSet()->GetItem(s.GetEleTypeID(ids[10]));
        tagFIGURE& kept = g->rings.m_FigureArray.ElementAt((int)g->rings.m_RingStart[0]);
        check("reference out");
        const CDPoint mid = Mid(g->rect), end = kept.pt[3];
        ASSERT_EQ(kept.type, FIG_LINE);
        kept = LineFigure(mid, end);
        std::vector<CDPoint> along; // beside the moved line, where only it can be near
        for (int k = 0; k <= 20; ++k)
            along.push_back(
                CDPoint(mid.x + (end.x - mid.x) * k / 20 + 0.1, mid.y + (end.y - mid.y) * k / 20));
        check("written through the reference", along);
    }
    // A body loaded over the set: the same ids name new rings.
    {
        TempFile file("picking.bin");
        {
            CFile f(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            s.Serialize(ar);
        }
        CDPoint base(30, 30);
        for (int id : ids) // changed after storing, and summarised by the checks
            s.StretchEle(id, base, 0.8, 0.8);
        check("shrunk before loading");
        CFile f(file.path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        s.Serialize(ar);
    }
    check("loaded");
}

TEST(EleSet, MovesStretchesAndCopiesIntoAnotherSet) {
    Doc d;
    CEleSet& s = d.set;
    const int a = AddSquare(s, 0, 0, 10, 10);
    const int t = AddTable(s, 0, 0, 10, 10, 1, 1);
    s.MoveEle(a, CDPoint(5, 5));
    EXPECT_TRUE(SameRect(s.GetEleRect(a), CDRect(5, 5, 15, 15)));
    CDPoint base(5, 5);
    s.StretchEle(a, base, 2, 0.5);
    EXPECT_TRUE(SameRect(s.GetEleRect(a), CDRect(5, 5, 25, 10)));
    s.StretchEle(t, base, -1, 1);
    EXPECT_TRUE(SameRect(s.GetEleRect(t), CDRect(0, 0, 10, 10)));
    CEleSet clip(DefaultPalette());
    const int copy = s.CopyEleToDest(&clip, a, 0, 1);
    EXPECT_EQ(copy, 0);
    EXPECT_TRUE(clip.GetEleRect(copy) == s.GetEleRect(a));
    EXPECT_EQ(s.CopyEleToDest(&clip, 42, 0, 1), -1);
    // Editing the copy leaves the source alone.
    clip.MoveEle(copy, CDPoint(1, 0));
    EXPECT_TRUE(SameRect(s.GetEleRect(a), CDRect(5, 5, 25, 10)));
}

} // namespace
