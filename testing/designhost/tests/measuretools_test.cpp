// The measuring tools and the click tools of the path design view in the design host: driven by the
// base's mouse sequence on a real edit view, checked by the text in the main frame's message pane and by
// the messages the view's window receives.
#include "dlggridfill.h"
#include "measureoperators.h"
#include "toolhosttest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using MeasureToolTest = ToolHostTest;

// The readout is 360 minus the angle measured from +x towards +y, so it falls from 360 as the drag
// turns towards +y. For (3, 4) that angle is 53.13 and the pane reads 306.87. A drag of no length
// reads 360.00, not 0.00.
TEST_F(MeasureToolTest, LengthAndAngleReadouts) {
    SetUnit(1, 2, "mm");
    CLengthMessureOperator length(view, 1);
    Drag(&length, m, m);
    EXPECT_EQ(Pane(), "Length: 0.00 mm   Angle: 360.00");
    Drag(&length, m, m + CDPoint(3, 4));
    EXPECT_EQ(Pane(), "Length: 5.00 mm   Angle: 306.87");
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 0) << "measuring adds nothing";

    // Order matters: the angle is swept from the first leg to the second and wrapped into a full
    // turn. As single directions (10, 0) reads 360 and (0, 10) reads 270, so the first pair gives
    // 360 - 270 = 90, and the swapped pair gives -90, which becomes 270.
    const struct {
        CDPoint first, second;
        const char* want;
    } cases[] = {{{10, 0}, {0, 10}, "Angle: 90.00"}, {{0, 10}, {10, 0}, "Angle: 270.00"}};
    for (const auto& c : cases) {
        CAngleMessureOperator angle(view, 2);
        SetPane("before");
        Drag(&angle, m, m + c.first);
        EXPECT_EQ(Pane(), "before") << "the first leg shows nothing";
        // The first gesture fixed the vertex m and the first leg. This one has no length, so the
        // second leg must run from that stored vertex to the release point.
        Drag(&angle, m + c.second, m + c.second);
        EXPECT_EQ(Pane(), c.want);
    }
}

// The label is user text and must reach the pane literally. If it were used as part of a format
// string, the %s and %n in it would be interpreted.
TEST_F(MeasureToolTest, LabelIsShownAsTypedAndBadUnitsAreMended) {
    SetUnit(1, 1, "%s%n%");
    CLengthMessureOperator typed(view, 1);
    Drag(&typed, m, m + CDPoint(2, 0));
    EXPECT_EQ(Pane(), "Length: 2.0 %s%n%   Angle: 360.0");

    // The label fills 16 characters with nothing after them, so reading it must stop at the
    // field's size. The factor divides the length: 5 / 10 gives 0.500 with three decimals.
    SetUnit(10, 3, "abcdefghijklmnop", 16); // no terminator
    CLengthMessureOperator full(view, 1);
    Drag(&full, m, m + CDPoint(0, 5));
    EXPECT_EQ(Pane(), "Length: 0.500 abcdefghijklmnop   Angle: 270.000");

    // The label falls back together with the factor, so the pane shows mm instead of xx, while the
    // two decimals are kept.
    SetUnit(0, 2, "xx"); // factor 0 counts as millimetres
    CLengthMessureOperator zero(view, 1);
    EXPECT_EQ(zero.GetLengthUnit().dFactor, 1.0);
    Drag(&zero, m, m + CDPoint(1, 0));
    EXPECT_EQ(Pane(), "Length: 1.00 mm   Angle: 360.00");

    SetUnit(1, 40, "mm"); // decimals held to 9
    CLengthMessureOperator many(view, 1);
    EXPECT_EQ(many.GetLengthUnit().nDecimals, 9);
}

TEST_F(MeasureToolTest, BorderPerimeterAndAreaInCentimetres) {
    CRingArray square;
    square.AddRectangle(m, m + CDPoint(10, 10), 0);
    view->AppendNewGraphEle(square, 3, 0);
    ASSERT_EQ(doc->m_EleSet.GetEleNumber(), 1);
    SetUnit(10, 2, "cm");

    CBorderMessureOperator border(view, 1);
    Drag(&border, m, m + CDPoint(30, 40));
    EXPECT_EQ(Pane(), "Width: 3.00 cm   Height: 4.00 cm   Diagonal: 5.00 cm");

    CPerimeterMessureOperator perimeter(view, 2);
    Drag(&perimeter, m + CDPoint(10, 5), m + CDPoint(10, 5));
    EXPECT_EQ(Pane(), "Perimeter: 4.00 cm");
    // Area divides by the factor squared: 10 x 10 = 100, and 100 / (10 * 10) = 1.00. The perimeter
    // above divides once, 40 / 10 = 4.00. Both clicks land on an edge of the square.
    CAreaMessureOperator area(view, 3);
    Drag(&area, m + CDPoint(0, 5), m + CDPoint(0, 5));
    EXPECT_EQ(Pane(), "Area: 1.00 square cm");

    // A click on nothing leaves the pane as it was.
    SetPane("kept");
    Drag(&perimeter, m + CDPoint(60, 60), m + CDPoint(60, 60));
    Drag(&area, m + CDPoint(60, 60), m + CDPoint(60, 60));
    EXPECT_EQ(Pane(), "kept");
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 1);
}

TEST(GridFillParaTest, DialogValuesAreNormalised) {
    // Angles are brought into range by whole turns: 725 - 720 = 5 and -750 + 1080 = 330, while 0
    // and 360 both stay as typed. A spacing of 0 is raised to 0.001. The width is capped at a
    // third of the spacing, so width 1 at spacing 2 becomes 0.667.
    const struct {
        int angle;
        float spacing, width;
        double wantAngle, wantSpacing, wantWidth;
    } cases[] = {
        // The widths and spacings typed (floats) come in as their decimals: 0.1f is 0.1.
        {-30, 4, 0.1f, 330, 4, 0.1},
        {725, 4, 0.1f, 5, 4, 0.1},
        {360, 4, 0.1f, 360, 4, 0.1},
        {0, 0, 0, 0, 0.001, 0},
        {0, 2, 1, 0, 2, 0.6666666666666666},
        {-750, 1, 0.5f, 330, 1, 0.3333333333333333},
        {0, 0.3f, 0.1f, 0, 0.3, 0.1}, // a third of the spacing exactly
        {0, 0.3f, 0.1001f, 0, 0.3, 0.09999999999999999},
    };
    for (const auto& c : cases) {
        const tagGRIDFILLPARA p = MakeGridFillPara(1, 7, c.angle, c.spacing, 1, c.width);
        EXPECT_EQ(p.nMode, 1);
        EXPECT_EQ(p.nColor, 7);
        EXPECT_EQ(p.nRegionOnly, 1);
        EXPECT_DOUBLE_EQ(p.dAngle, c.wantAngle) << c.angle;
        EXPECT_DOUBLE_EQ(p.dSpacing, c.wantSpacing) << c.spacing;
        EXPECT_DOUBLE_EQ(p.dLineWidth, c.wantWidth) << c.width;
    }
}

// An edit view of the document that records the messages of the click tools.
struct Received {
    UINT msg = 0;
    WPARAM wParam = 0;
    CDPoint point;
    tagGRIDFILLPARA grid{};
};
class RecordingView : public CEdit2DView {
public:
    Received got;

protected:
    // The three tool messages end here and do not reach CEdit2DView, so no fill or flag change is
    // carried out on the document.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_PARTFILL || msg == WM_GRIDFILL || msg == WM_CHANGELASERCUTFLAG) {
            got.msg = msg;
            got.wParam = wParam;
            // lParam carries the address of a point, so the value is copied while the message is
            // being handled. The address need not stay valid afterwards.
            got.point = *reinterpret_cast<CDPoint*>(lParam);
            // Just this message carries a record's address in wParam. For the others wParam is a
            // plain number and must not be dereferenced.
            if (msg == WM_GRIDFILL)
                got.grid = *reinterpret_cast<tagGRIDFILLPARA*>(wParam);
            return 0;
        }
        return CEdit2DView::WindowProc(msg, wParam, lParam);
    }
};

TEST_F(MeasureToolTest, FillAndFlagToolsSendTheReleasePointToTheView) {
    RecordingView recording;
    RecordingView* rec = &recording;
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    CRect client;
    view->GetClientRect(&client);
    ASSERT_TRUE(
        rec->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, view->GetParent(), 0x7F01, &context));
    Received& g_received = rec->got;
    // This local hides the fixture's member of the same name, so the tools built below send to the
    // recording window. Drag cannot see the local, which is why rec is passed to it explicitly.
    CEdit2DView* view = rec;
    const CDPoint a = m + CDPoint(1, 2), b = m + CDPoint(4, 6);

    SetUnit(1, 2, "mm");
    CPartFillOperator fill(0x12345, 0x10002, view, 1);
    g_received = {};
    fill.OnLButtonDown(view, MK_LBUTTON, a);
    fill.OnMouseMove(view, MK_LBUTTON, b);
    EXPECT_EQ(Pane(), "Length: 5.00 mm   Angle: 306.87") << "dragging shows the length";
    EXPECT_EQ(g_received.msg, 0u) << "nothing before the release";
    // The release is one unit beyond the last move, so the checks below can tell the release point
    // from the last dragged point.
    fill.OnLButtonUp(view, 0, b + CDPoint(1, 0));
    EXPECT_EQ(g_received.msg, (UINT)WM_PARTFILL);
    // Each constructor value is cut to 16 bits and packed: 0x12345 gives the low word 0x2345, and
    // 0x10002 gives the high word 0x0002.
    EXPECT_EQ(g_received.wParam, (WPARAM)0x00022345);
    EXPECT_EQ(g_received.point.x, b.x + 1);
    EXPECT_EQ(g_received.point.y, b.y);

    // The handler must be queued before SetInitParas opens the dialog. The values are normalised
    // on the way in: -30 becomes 330, and width 1 is capped at 2 / 3.
    winport::user::OnNextModal<CDlgGridFill>([](CDlgGridFill& d) {
        d.m_nAngle = -30;
        d.m_fSpacing = 2;
        d.m_fLineWidth = 1;
        d.m_nKind = 1;
        d.m_nColor = 3;
        d.EndDialog(IDOK);
    });
    CFillGridOperator grid(view, 2);
    ASSERT_EQ(grid.SetInitParas(), 1);
    g_received = {};
    Drag(&grid, a, b, rec);
    EXPECT_EQ(g_received.msg, (UINT)WM_GRIDFILL);
    // wParam points at the operator's own record, not a copy, so the operator must outlive the
    // handling of the message.
    EXPECT_EQ(g_received.wParam, (WPARAM)&grid.GetGridPara());
    EXPECT_EQ(g_received.grid.nMode, 1);
    EXPECT_EQ(g_received.grid.nColor, 3);
    EXPECT_DOUBLE_EQ(g_received.grid.dAngle, 330);
    EXPECT_DOUBLE_EQ(g_received.grid.dLineWidth, 0.6666666666666666);
    EXPECT_EQ(g_received.point.x, b.x);

    // The angle is changed before cancelling, so the check for 330 would fail if the dialog's
    // fields were taken over regardless of its result.
    winport::user::OnNextModal<CDlgGridFill>([](CDlgGridFill& d) {
        d.m_nAngle = 90;
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(grid.SetInitParas(), 0);
    EXPECT_DOUBLE_EQ(grid.GetGridPara().dAngle, 330) << "Cancel keeps the record";

    CChangeLaserCutFlagOperator flag(view, 3);
    g_received = {};
    Drag(&flag, a, a, rec);
    EXPECT_EQ(g_received.msg, (UINT)WM_CHANGELASERCUTFLAG);
    EXPECT_EQ(g_received.wParam, 0u);
    EXPECT_EQ(g_received.point.x, a.x);
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 0);

    rec->DestroyWindow();
}

} // namespace
