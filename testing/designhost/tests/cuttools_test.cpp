// The cut and split tools in the design host: driven by the base's mouse sequence on a real edit view
// and design document, and on a recording view that keeps what the tools asked of it.
#include "hostviewfixture.h"
#include "cutoperators.h"
#include "dlgellipsepara.h"
#include "dlgrectpara.h"
#include "ringarray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kHalfPi = 1.570796325;
constexpr double kDeg = 0.017453292500000002;

// Keeps every cut and split request instead of carrying it out; its selection box is set by the test.
class RecordingView : public CEdit2DView {
public:
    struct Call {
        std::string what;
        CDPoint p1, p2;
        double a = 0, b = 0, angle = 0;
        int rings = 0;
    };
    std::vector<Call> calls;
    CDRect selection{0, 0, 0, 0};

    void CutSelByLine(CDPoint from, CDPoint to) override { calls.push_back({"line", from, to}); }
    void CutSelByRect(CDPoint from, CDPoint to, double angle) override {
        calls.push_back({"rect", from, to, 0, 0, angle});
    }
    void CutSelByEllipse(CDPoint c, double rx, double ry, double angle) override {
        calls.push_back({"ellipse", c, c, rx, ry, angle});
    }
    void SplitSlctEle(CRingArray& rings) override {
        Call c;
        c.what = "split";
        c.rings = rings.GetRingNumbers();
        calls.push_back(c);
    }
    int GetSlctRect(CDRect& rect) override {
        rect = selection;
        return 1;
    }
};

class CutToolTest : public HostViewTest {
protected:
    void SetUp() override {
        HostViewTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(spy.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), child, 4712));
        m = CDPoint(100, 100);
    }
    void TearDown() override {
        spy.DestroyWindow();
        HostViewTest::TearDown();
    }
    void Drag(COperator* tool, CZoom2DView* v, CDPoint a, CDPoint b) {
        tool->OnLButtonDown(v, MK_LBUTTON, a);
        tool->OnMouseMove(v, MK_LBUTTON, (a + b) * 0.5);
        tool->OnMouseMove(v, MK_LBUTTON, b);
        tool->OnLButtonUp(v, 0, b);
    }

    RecordingView spy;
    CDPoint m;
};

TEST_F(CutToolTest, CutToolsAskTheViewOnlyWhenTheGestureIsFinished) {
    // The line cut ends with its drag; ending while the button is held cuts nothing.
    {
        CLineCutOperator held(&spy, 1);
        held.OnLButtonDown(&spy, MK_LBUTTON, m);
        held.OnMouseMove(&spy, MK_LBUTTON, m + CDPoint(20, 0));
        held.EndOperator(1);
        EXPECT_TRUE(spy.calls.empty());
    }
    CLineCutOperator line(&spy, 1);
    Drag(&line, &spy, m, m + CDPoint(30, 10));
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].what, "line");
    EXPECT_NEAR(spy.calls[0].p2.x - spy.calls[0].p1.x, 30, 1e-9);

    // An ellipse of equal sides, ended by a right click after its first drag: half axes swapped, the
    // angle raised by a quarter turn.
    spy.calls.clear();
    CEllipseCutOperator ellipse(&spy, 2);
    Drag(&ellipse, &spy, m, m + CDPoint(10, 10));
    EXPECT_TRUE(spy.calls.empty());
    ellipse.OnRButtonDown(&spy, 0, m);
    ellipse.EndOperator(1);
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].what, "ellipse");
    EXPECT_NEAR(spy.calls[0].a, 5, 1e-9);
    EXPECT_NEAR(spy.calls[0].b, 5, 1e-9);
    EXPECT_NEAR(spy.calls[0].angle, kHalfPi, 1e-12);
    EXPECT_NEAR(spy.calls[0].p1.x, m.x + 5, 1e-9);

    // A wide ellipse keeps its order and angle.
    spy.calls.clear();
    Drag(&ellipse, &spy, m, m + CDPoint(20, 6));
    ellipse.EndOperator(1);
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_NEAR(spy.calls[0].a, 10, 1e-9);
    EXPECT_NEAR(spy.calls[0].b, 3, 1e-9);
    EXPECT_NEAR(spy.calls[0].angle, 0, 1e-12);
}

TEST_F(CutToolTest, KeyboardRectangleKeepsTheDrawnRotation) {
    using namespace winport::user;
    CRectCutOperator rect(&spy, 3);
    // Nothing drawn: the typed rectangle is cut unrotated.
    OnNextModal<CDlgRectPara>([&](CDlgRectPara& d) { Click(&d, IDOK); });
    rect.SetParas();
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].what, "rect");
    EXPECT_EQ(spy.calls[0].angle, 0);

    // A rectangle drawn and turned a quarter by the second drag keeps that turn.
    spy.calls.clear();
    Drag(&rect, &spy, m, m + CDPoint(10, 4));
    rect.OnLButtonDown(&spy, MK_LBUTTON, m + CDPoint(5, 12));
    rect.OnMouseMove(&spy, MK_LBUTTON, m + CDPoint(5, 12));
    OnNextModal<CDlgRectPara>([&](CDlgRectPara& d) { Click(&d, IDOK); });
    rect.SetParas();
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_NEAR(spy.calls[0].angle, std::atan2(10, 0), 1e-9);
    rect.OnLButtonUp(&spy, 0, m + CDPoint(5, 12)); // the entry ended the shape
    EXPECT_EQ(spy.calls.size(), 1u);

    // Cancel cuts nothing.
    OnNextModal<CDlgRectPara>([&](CDlgRectPara& d) { Click(&d, IDCANCEL); });
    rect.SetParas();
    EXPECT_EQ(spy.calls.size(), 1u);
}

TEST_F(CutToolTest, LineCutOfTwoRectanglesIsOneUndoStep) {
    CRingArray r1, r2;
    r1.AddRectangle(m, m + CDPoint(10, 10), 0);
    r2.AddRectangle(m + CDPoint(20, 0), m + CDPoint(30, 10), 0);
    view->AppendNewGraphEle(r1, 3, 1);
    view->AppendNewGraphEle(r2, 3, 1);
    ASSERT_EQ(doc->m_EleSet.GetEleNumber(), 2);
    CWordArray all;
    doc->m_EleSet.GetAllEleID(all, 0);
    doc->m_EleSet.ClearSelElements();
    for (int k = 0; k < all.GetSize(); ++k)
        doc->m_EleSet.AppendNewSelEleID(all[k]);
    doc->m_UndoRedo.RemoveAll();

    CLineCutOperator line(view, 1);
    Drag(&line, view, m + CDPoint(-5, 5), m + CDPoint(35, 5));
    EXPECT_GT(doc->m_EleSet.GetEleNumber(), 2);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 2);
}

TEST_F(CutToolTest, StripSplitOfASelectedRectangleIsOneUndoStep) {
    CRingArray r;
    r.AddRectangle(m, m + CDPoint(40, 100), 0);
    view->AppendNewGraphEle(r, 3, 1);
    CWordArray all;
    doc->m_EleSet.GetAllEleID(all, 0);
    doc->m_EleSet.ClearSelElements();
    doc->m_EleSet.AppendNewSelEleID(all[0]);
    doc->m_UndoRedo.RemoveAll();

    CPalSplitOperator pal(view, 5);
    pal.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(20, 40));
    pal.OnMouseMove(view, MK_LBUTTON, m + CDPoint(20, 50));
    pal.OnLButtonUp(view, 0, m + CDPoint(20, 50));
    EXPECT_GT(doc->m_EleSet.GetEleNumber(), 1);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 1);
}

// Centres of the rings' boxes, in ring order.
std::vector<CDPoint> Centres(CRingArray& rings) {
    std::vector<CDPoint> out;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int k = 0; k < rings.GetRingFigureNumber(r); ++k) {
            const tagFIGURE f = rings.GetFigure(r, k);
            for (CDPoint p : {CDPoint(f.pt[0]), CDPoint(f.pt[3])}) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        }
        out.push_back(CDPoint((x0 + x1) / 2, (y0 + y1) / 2));
    }
    return out;
}

TEST_F(CutToolTest, SplitPatterns) {
    const CDRect box(0, 0, 40, 100);
    const CDPoint middle(20, 50);

    // Strips of 12 with a gap of 6 over a selection 100 high, from its middle: centres 0, +-18, +-36, +-54.
    CPalSplitOperator pal;
    pal.SetReference(middle, box);
    CRingArray strips;
    pal.GetSuitableRing(strips);
    std::vector<double> ys;
    for (const CDPoint& c : Centres(strips))
        ys.push_back(c.y - middle.y);
    std::sort(ys.begin(), ys.end());
    const std::vector<double> want = {-54, -36, -18, 0, 18, 36, 54};
    ASSERT_EQ(ys.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(ys[k], want[k], 1e-9);

    // A strip width or gap that is not positive gives no pattern (instead of never ending).
    for (auto [w, g] : {std::pair{0.0, 6.0}, {12.0, 0.0}, {12.0, -20.0}}) {
        pal.SetStripParas(0, w, g);
        CRingArray none;
        pal.GetSuitableRing(none);
        EXPECT_EQ(none.GetRingNumbers(), 0) << w << " " << g;
    }

    struct RayCase {
        const char* name;
        double sector, gap;
        int rings;
        int dir;
    } rays[] = {
        {"60 and no gap: the sector ending at the full turn is dropped", 60, 0, 5, 1},
        {"negative sector runs clockwise", -60, 0, 5, 0},
        {"sector 90 with gap 30", 90, 30, 3, 1},
        {"sector of 0 is refused", 0, 5, 0, 1},
        {"gap that turns the sectors back is refused", 30, -40, 0, 1},
    };
    for (const RayCase& c : rays) {
        CRaySplitOperator ray;
        ray.SetRayParas(0, c.sector * kDeg, c.gap * kDeg);
        ray.SetReference(middle, box);
        CRingArray out;
        ray.GetSuitableRing(out);
        ASSERT_EQ(out.GetRingNumbers(), c.rings) << c.name;
        if (c.rings > 0) {
            const tagFIGURE arc = out.GetFigure(0, 1);
            EXPECT_EQ(arc.type, FIG_EARC) << c.name;
            EXPECT_EQ(arc.flag, c.dir) << c.name;
            // The first sector starts on the start angle 0 and turns by the sector.
            EXPECT_NEAR(arc.pt[0].y, middle.y, 1e-9) << c.name;
            EXPECT_EQ(arc.pt[3].y > middle.y, c.sector > 0) << c.name;
        }
    }

    // Concentric circles: farthest corner is hypot(20, 50) = 53.85.
    const double rmax = std::hypot(20, 50);
    struct RingCase {
        double start;
        int even;
    } circles[] = {{60, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (const RingCase& c : circles) {
        CRingSplitOperator ring;
        ring.SetRingParas(c.start, 4, 3, c.even);
        ring.SetReference(middle, box);
        CRingArray out;
        ring.GetSuitableRing(out);
        if (c.start > rmax) {
            EXPECT_EQ(out.GetRingNumbers(), 0);
            continue;
        }
        const int n = out.GetRingNumbers();
        EXPECT_EQ(n % 2 == 0, c.even != 0) << c.start;
        // Radii r0, r0 + 3, r0 + 7, ...; at most one circle beyond the first past the farthest corner.
        int beyond = 0;
        for (int r = 0; r < n; ++r) {
            const double radius = out.GetFigure(r, 0).pt[0].x - middle.x;
            EXPECT_NEAR(radius, c.start + (r / 2) * 7 + (r % 2) * 3, 1e-9);
            beyond += radius > rmax;
        }
        EXPECT_GE(beyond, 1);
        EXPECT_LE(beyond, 2);
    }
}

TEST_F(CutToolTest, SplitToolsHandThePatternOverOnRelease) {
    spy.selection = CDRect(0, 0, 40, 100);
    CPalSplitOperator pal(&spy, 5);
    CString name;
    pal.GetOperName(name);
    EXPECT_EQ(name, CString("SPLITPALLINE"));
    CDPoint at;
    EXPECT_NE(pal.GetCursorHandle(at), nullptr);
    for (CSplitOperator* other : {static_cast<CSplitOperator*>(new CRaySplitOperator(&spy, 6)),
                                  static_cast<CSplitOperator*>(new CRingSplitOperator(&spy, 7))}) {
        EXPECT_NE(other->GetCursorHandle(at), nullptr);
        delete other;
    }
    pal.OnLButtonDown(&spy, MK_LBUTTON, CDPoint(20, 40));
    pal.OnMouseMove(&spy, MK_LBUTTON, CDPoint(20, 50));
    pal.EndOperator(1); // the button is still held: nothing yet
    EXPECT_TRUE(spy.calls.empty());
    pal.OnLButtonUp(&spy, 0, CDPoint(20, 50));
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].what, "split");
    EXPECT_EQ(spy.calls[0].rings, 7);
    pal.EndOperator(1); // the finished mark is cleared: no second split
    EXPECT_EQ(spy.calls.size(), 1u);
}

} // namespace
