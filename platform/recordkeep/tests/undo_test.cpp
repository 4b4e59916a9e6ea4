#include "testutil.h"

using namespace rktest;

namespace {

// The view's copy command: three copies moved in one group are one step.
TEST(UndoRedo, CopiesOfThreeElementsAreOneStep) {
    Doc d;
    CEleSet& s = d.set;
    std::vector<int> src = {AddSquare(s, 0, 0, 1, 1), AddSquare(s, 2, 0, 3, 1), AddSquare(s, 4, 0, 5, 1)};
    CDPoint origin(7, 8);
    d.undo.StartANewUndo(origin, 2.5);
    std::vector<int> copies;
    for (int id : src) {
        const int c = s.CopyEleToDest(&s, id, 0, 1);
        s.MoveEle(c, CDPoint(0, 10));
        d.undo.AddUndo(1, 0, c, 0);
        d.undo.AddMoveUndo(c, 0, 10);
        copies.push_back(c);
    }
    d.End();
    EXPECT_EQ(d.undo.GetStepNumber(), 1);
    EXPECT_EQ(s.GetEleNumber(), 6);
    CDPoint o;
    double scale = 0;
    ASSERT_EQ(d.undo.DoUndo(o, scale), 1);
    EXPECT_TRUE(o == CDPoint(7, 8));
    EXPECT_EQ(scale, 2.5);
    EXPECT_EQ(s.GetEleNumber(), 3);
    for (int c : copies)
        EXPECT_EQ(s.IsEleValid(c), 0);
    EXPECT_EQ(d.undo.CanBeUndo(), 0);
    ASSERT_EQ(d.undo.CanBeRedo(), 1);
    d.undo.DoRedo();
    EXPECT_EQ(s.GetEleNumber(), 6);
    for (int c : copies)
        EXPECT_TRUE(SameRect(s.GetEleRect(c), s.GetEleRect(src[0]) + CDPoint(0, 10) +
                                                  CDPoint(2.0 * (c - copies[0]), 0)));
}

TEST(UndoRedo, ARemovedElementComesBackWholeUnderItsId) {
    Doc d;
    CEleSet& s = d.set;
    const int holed = AddHoled(s, 0, 0);
    const int other = AddSquare(s, 20, 0, 30, 10);
    s.SetEleAttr(holed, ELE_ATTR_LOCKED);
    s.AppendNewSelEleID(holed);
    s.AddNewSelLockObj();
    d.Start();
    s.RemoveAllSlct();
    d.End();
    EXPECT_EQ(s.IsEleValid(holed), 0);
    EXPECT_EQ(s.GetLockObjNumber(), 0);
    EXPECT_EQ(s.GetSelEleNumbers(), 0);
    d.undo.DoUndo();
    EXPECT_EQ(s.IsEleValid(holed), 1);
    EXPECT_NEAR(Area(s, holed), 84, 1e-6);
    EXPECT_EQ(s.GetEleLayer(holed), 0); // back at its place under the other one
    EXPECT_EQ(s.GetEleLayer(other), 1);
    EXPECT_EQ(s.GetLockObjID(0), holed); // still locked
    d.undo.DoRedo();
    EXPECT_EQ(s.IsEleValid(holed), 0);
}

TEST(UndoRedo, GroupsThatRecordNothingAddNoStepAndGroupsNest) {
    Doc d;
    CEleSet& s = d.set;
    const int a = AddSquare(s, 0, 0, 10, 10);
    d.Start();
    d.End();
    EXPECT_EQ(d.undo.CanBeUndo(), 0);
    // Outside a group nothing is recorded; unknown kinds and ids are refused.
    EXPECT_EQ(d.undo.AddMoveUndo(a, 1, 1), 0);
    d.Start();
    EXPECT_EQ(d.undo.AddUndo(3, 0, a, 0), 0);
    EXPECT_EQ(d.undo.AddUndo(1, 0, 99, 0), 0);
    CDPoint base(0, 0);
    EXPECT_EQ(d.undo.AddStretchUndo(a, base, 0, 1), 0);
    // A nested group (the element set's own) joins the open one.
    s.AppendNewSelEleID(a);
    s.MoveEle(a, CDPoint(1, 0));
    d.undo.AddMoveUndo(a, 1, 0);
    s.StretchEle(a, base, 2, 2);
    d.undo.AddStretchUndo(a, base, 2, 2);
    s.ChangeSelColorIndex(4);
    d.End();
    EXPECT_EQ(d.undo.GetStepNumber(), 1);
    EXPECT_EQ(s.GetEleColorIndex(a), 4);
    d.undo.DoUndo();
    EXPECT_TRUE(SameRect(s.GetEleRect(a), CDRect(0, 0, 10, 10)));
    EXPECT_EQ(s.GetEleColorIndex(a), 0);
    d.undo.DoRedo();
    EXPECT_TRUE(SameRect(s.GetEleRect(a), CDRect(2, 0, 22, 20)));
    EXPECT_EQ(s.GetEleColorIndex(a), 4);
    // A new step drops what could have been redone.
    d.undo.DoUndo();
    d.Start();
    d.undo.AddMoveUndo(a, 0, 0);
    d.End();
    EXPECT_EQ(d.undo.CanBeRedo(), 0);
    EXPECT_EQ(d.undo.GetStepNumber(), 1);
}

TEST(UndoRedo, TransformsAreExchangedBackAndForth) {
    Doc d;
    CEleSet& s = d.set;
    const int a = AddSquare(s, 0, 0, 10, 4);
    CMatric turn = GetRotateMatric(CDPoint(0, 0), GEOM_HALF_PI);
    d.Start();
    s.Trans2DimEle(&turn, a);
    d.End();
    const CDRect turned = s.GetEleRect(a);
    EXPECT_NEAR(turned.Width(), 4, 1e-3);
    d.undo.DoUndo();
    EXPECT_TRUE(SameRect(s.GetEleRect(a), CDRect(0, 0, 10, 4)));
    d.undo.DoRedo();
    EXPECT_TRUE(SameRect(s.GetEleRect(a), turned));
}

TEST(UndoRedo, TheLinkHoldsBothWaysAndOutlivesEitherSide) {
    auto set = std::make_unique<CEleSet>(DefaultPalette());
    CUndoRedo undo;
    set->SetUndoRedo(&undo);
    EXPECT_EQ(undo.GetEleSet(), set.get());
    set.reset();
    EXPECT_EQ(undo.GetEleSet(), nullptr);
    EXPECT_EQ(undo.DoUndo(), 0);
    CEleSet other(DefaultPalette());
    {
        CUndoRedo shortLived;
        shortLived.SetEleSet(&other);
        EXPECT_EQ(other.GetUndoRedo(), &shortLived);
    }
    EXPECT_EQ(other.GetUndoRedo(), nullptr);
}

} // namespace
