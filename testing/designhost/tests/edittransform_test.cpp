// The edit view's transforms by typed values in the design host: the move dialog's starting values and
// the displacement it gives, and the mirrors with and without a copy left behind.
#include "dlgeditcmd.h"
#include "editcmdfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace winport::user;

class TransformTest : public EditCommandTest {
protected:
    int Count() { return (int)Ids().size(); }
    int Id(int i) { return Ids()[(size_t)i]; }
    // Element rectangles are widened by a hair where an outline runs along an axis, and the mirror axes
    // come from those rectangles.
    static void ExpectNear(const std::vector<CDPoint>& a, const std::vector<CDPoint>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 1e-4) << i;
            EXPECT_NEAR(a[i].y, b[i].y, 1e-4) << i;
        }
    }
};

TEST_F(TransformTest, MoveOpensWithTheRelativeFlagOffAndMovesByWhatWasTyped) {
    const int id = AddPolyline({CDPoint(10, 20), CDPoint(30, 40)});
    Set().AppendNewSelEleID(id);
    const std::vector<CDPoint> start = Points(id);

    // The relative flag with (0, 0) moves nothing.
    OnNextModal(IDD_DLGMOVEDIST, [](CDialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MOVEDIST_RELATIVE), 0u);
        TypePoint(d, 0, 0, true);
    });
    view->OnTrans2DMove();
    EXPECT_EQ(CDlgMoveDist().m_bRelative, 1); // stored as confirmed
    ExpectNear(Points(id), start);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);

    // The dialog opens with the flag off and the corner (x min, y max) in user coordinates; confirming
    // it moves nothing.
    CDPoint corner(10, 40);
    const CDPoint user = view->PPtoUP(corner);
    OnNextModal(IDD_DLGMOVEDIST, [&](CDialog& d) {
        auto& dlg = static_cast<CDlgMoveDist&>(d);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MOVEDIST_RELATIVE), 0u);
        EXPECT_FLOAT_EQ(dlg.m_fX, (float)user.x);
        EXPECT_FLOAT_EQ(dlg.m_fY, (float)user.y);
        Click(&d, IDOK);
    });
    view->OnTrans2DMove();
    ExpectNear(Points(id), start);

    // A typed displacement moves along the user axes; a typed position puts the corner there.
    OnNextModal(IDD_DLGMOVEDIST, [](CDialog& d) { TypePoint(d, 5, -2, true); });
    view->OnTrans2DMove();
    ExpectNear(Points(id), {CDPoint(15, 18), CDPoint(35, 38)});
    CDPoint target(50, 60);
    const CDPoint typed = view->PPtoUP(target);
    OnNextModal(IDD_DLGMOVEDIST, [&](CDialog& d) { TypePoint(d, typed.x, typed.y, false); });
    view->OnTrans2DMove();
    ExpectNear(Points(id), {CDPoint(50, 40), CDPoint(70, 60)});
    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 4);
    doc->m_UndoRedo.DoUndo();
    doc->m_UndoRedo.DoUndo();
    ExpectNear(Points(id), start);
}

TEST_F(TransformTest, MirrorsReflectInTheSelectionsCentreLines) {
    // A level line has no height: mirrored left to right it still runs the other way.
    const int line = AddPolyline({CDPoint(10, 50), CDPoint(30, 50)});
    const int bent = AddPolyline({CDPoint(40, 10), CDPoint(60, 10), CDPoint(60, 30)});
    Set().AppendNewSelEleID(line);
    view->OnTrans2DMirrorHorz();
    ExpectNear(Points(line), {CDPoint(30, 50), CDPoint(10, 50)});
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    EXPECT_TRUE(doc->IsModified());

    // Both elements: the selection spans x 10 to 60 and y 10 to 50.
    Set().AppendNewSelEleID(bent);
    view->OnTrans2DMirrorVert();
    ExpectNear(Points(bent), {CDPoint(40, 50), CDPoint(60, 50), CDPoint(60, 30)});
    ExpectNear(Points(line), {CDPoint(30, 10), CDPoint(10, 10)});
    view->OnTrans2DMirrorVert();
    ExpectNear(Points(bent), {CDPoint(40, 10), CDPoint(60, 10), CDPoint(60, 30)});
    ExpectNear(Points(line), {CDPoint(30, 50), CDPoint(10, 50)});
    view->OnTrans2DMirrorHorz();
    view->OnTrans2DMirrorHorz();
    ExpectNear(Points(bent), {CDPoint(40, 10), CDPoint(60, 10), CDPoint(60, 30)});
    EXPECT_EQ(Count(), 2);
    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 5);
    for (int i = 0; i < 5; ++i)
        doc->m_UndoRedo.DoUndo();
    ExpectNear(Points(line), {CDPoint(10, 50), CDPoint(30, 50)});
}

TEST_F(TransformTest, MirrorWithShiftLeavesAnUnchangedCopyOfEachElement) {
    const int line = AddPolyline({CDPoint(10, 50), CDPoint(30, 50)});
    const int bent = AddPolyline({CDPoint(40, 10), CDPoint(60, 10), CDPoint(60, 30)});
    Set().AppendNewSelEleID(line);
    Set().AppendNewSelEleID(bent);
    SetKeyState(VK_SHIFT, true);
    view->OnTrans2DMirrorHorz();
    SetKeyState(VK_SHIFT, false);
    ASSERT_EQ(Count(), 4);
    ExpectNear(Points(Id(2)), {CDPoint(10, 50), CDPoint(30, 50)});
    ExpectNear(Points(Id(3)), {CDPoint(40, 10), CDPoint(60, 10), CDPoint(60, 30)});
    ExpectNear(Points(line), {CDPoint(60, 50), CDPoint(40, 50)});
    ExpectNear(Points(bent), {CDPoint(30, 10), CDPoint(10, 10), CDPoint(10, 30)});
    EXPECT_EQ(Set().GetSelEleNumbers(), 2);
    EXPECT_EQ(Set().GetSelEleID(0), line);
    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    doc->m_UndoRedo.DoUndo();
    EXPECT_EQ(Count(), 2);
    ExpectNear(Points(line), {CDPoint(10, 50), CDPoint(30, 50)});
}

} // namespace
