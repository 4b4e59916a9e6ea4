#include "testutil.h"

#include "laserimagepath.h"
#include "pathmanager.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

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

// A group refused on the way (by the set's edit, nested in the caller's group) is taken back when its
// outermost level closes, latest entry first, and adds no step: the steps undone before it can still be
// redone. The first reason is kept, and is taken once.
TEST(UndoRedo, ARefusedGroupIsTakenBackAsItClosesAndLeavesTheStepsToRedo) {
    Doc d;
    CEleSet& s = d.set;
    const int a = AddSquare(s, 0, 0, 1, 1);
    const int b = AddSquare(s, 2, 0, 3, 1);
    d.Start();
    s.MoveEle(a, CDPoint(5, 0));
    d.undo.AddMoveUndo(a, 5, 0);
    d.End();
    d.undo.DoUndo();
    d.Start();
    const int c = s.CopyEleToDest(&s, b, 0, 1);
    d.undo.AddUndo(UNDO_ADDED, 0, c, 0);
    s.MoveEle(c, CDPoint(0, 4));
    d.undo.AddMoveUndo(c, 0, 4);
    d.undo.AddUndo(UNDO_REMOVED, 0, b, 0);
    s.RemoveEle(b);
    d.Start();
    EXPECT_EQ(d.undo.RefuseGroup("first"), 1);
    EXPECT_EQ(d.undo.RefuseGroup("second"), 1);
    d.End();
    EXPECT_EQ(d.undo.IsGroupRefused(), 1);
    EXPECT_EQ(s.IsEleValid(c), 1); // not before the outermost level closes
    EXPECT_STREQ((LPCTSTR)d.undo.TakeRefusal(), "");
    d.End();
    EXPECT_EQ(s.IsEleValid(c), 0);
    EXPECT_EQ(s.IsEleValid(b), 1);
    EXPECT_TRUE(SameRect(s.GetEleRect(b), CDRect(2, 0, 3, 1)));
    EXPECT_EQ(s.GetEleNumber(), 2);
    EXPECT_EQ(d.undo.GetStepNumber(), 1);
    EXPECT_STREQ((LPCTSTR)d.undo.TakeRefusal(), "first");
    EXPECT_STREQ((LPCTSTR)d.undo.TakeRefusal(), "");
    EXPECT_EQ(d.undo.RefuseGroup("no group"), 0);
    ASSERT_EQ(d.undo.DoRedo(), 1);
    EXPECT_TRUE(SameRect(s.GetEleRect(a), CDRect(5, 0, 6, 1)));
    // The next group starts unrefused.
    d.Start();
    d.undo.AddMoveUndo(b, 1, 0);
    s.MoveEle(b, CDPoint(1, 0));
    d.End();
    EXPECT_EQ(d.undo.GetStepNumber(), 2);
    EXPECT_TRUE(SameRect(s.GetEleRect(b), CDRect(3, 0, 4, 1)));
}

// The set's own edits that replace an element carrying an engraving (a cut, a combination) are taken back
// whole where the copy of the engraving's picture finds no memory, with the caller's journal or without
// one: the source stays with its engraving and no piece is left. With room the engraving goes to one piece
// with its picture.
TEST(UndoRedo, AnEditWhoseEngravingCannotBeCarriedIsTakenBackWhole) {
    constexpr SIZE_T kPictureBytes = 4000;
    struct Edit {
        const char* name;
        std::function<int(CEleSet&, int square, int other)> run; // the elements made
    };
    const Edit edits[] = {
        {"cut by a line",
         [](CEleSet& s, int square, int) {
             s.ClearSelElements();
             s.AppendNewSelEleID(square);
             return s.CutSelByLine(0, CDPoint(5, -1), CDPoint(5, 11));
         }},
        {"combined",
         [](CEleSet& s, int square, int other) {
             s.ClearSelElements();
             s.AppendNewSelEleID(square);
             s.AppendNewSelEleID(other);
             return s.CombEles(0, SM_UNION) >= 0 ? 1 : 0;
         }},
    };
    for (const Edit& e : edits)
        for (const bool journal : {true, false}) {
            SCOPED_TRACE(std::string(e.name) + (journal ? ", with a journal" : ", without one"));
            Doc d;
            CEleSet& s = d.set;
            if (!journal)
                s.SetUndoRedo(nullptr);
            const int square = AddSquare(s, 0, 0, 10, 10);
            const int other = AddSquare(s, 8, 2, 14, 6);
            auto* engraving = new CLaserImagePath(square, 1);
            HDIB picture = GlobalAlloc(GHND, kPictureBytes);
            std::memset(GlobalLock(picture), 0x5A, kPictureBytes);
            GlobalUnlock(picture);
            CDRect place(0, 0, 10, 10);
            ASSERT_TRUE(engraving->CopyDataFromSrc(picture, place));
            GlobalFree(picture);
            s.GetPathManager()->AddNewPath(engraving);

            winport::FailNextGlobalAlloc(1, kPictureBytes);
            EXPECT_EQ(e.run(s, square, other), 0);
            winport::FailNextGlobalAlloc(0);
            EXPECT_EQ(s.IsEleValid(square), 1);
            EXPECT_EQ(s.IsEleValid(other), 1);
            EXPECT_EQ(s.GetEleNumber(), 2);
            ASSERT_EQ(s.GetPathManager()->GetAllPathNumber(), 1);
            EXPECT_EQ(s.GetPathManager()->GetPath(0), engraving);
            if (journal) {
                EXPECT_EQ(d.undo.GetStepNumber(), 0);
                EXPECT_STREQ((LPCTSTR)d.undo.TakeRefusal(),
                             "the engraving of element 0 could not be carried onto the element that replaces "
                             "it: there was not enough memory to copy its picture");
            } else {
                EXPECT_EQ(s.GetUndoRedo(), nullptr);
            }

            EXPECT_GT(e.run(s, square, other), 0);
            EXPECT_EQ(s.IsEleValid(square), 0);
            ASSERT_EQ(s.GetPathManager()->GetAllPathNumber(), 1);
            auto* carried = dynamic_cast<CLaserImagePath*>(s.GetPathManager()->GetPath(0));
            ASSERT_NE(carried, nullptr);
            EXPECT_NE(carried->GetSrcEleID(), square);
            ASSERT_EQ(GlobalSize(carried->GetConvertedDIB()), kPictureBytes);
            const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(carried->GetConvertedDIB()));
            EXPECT_TRUE(std::all_of(bytes, bytes + kPictureBytes, [](BYTE b) { return b == 0x5A; }));
            GlobalUnlock(carried->GetConvertedDIB());
        }
}

// An engraving on a shape that an edit of the set replaces goes whole to exactly one of the new elements,
// whether or not any of their rings comes from its own: a union with a shape that outlines the result or a
// frame around it keeps it; a cut gives it to one piece. Undo gives it back to its shape.
TEST(UndoRedo, AnEngravingGoesWholeToExactlyOneOfTheElementsThatReplaceItsShape) {
    constexpr SIZE_T kPictureBytes = 3000;
    struct Edit {
        const char* name;
        CDRect other;
        std::function<int(CEleSet&)> run;
    };
    const auto combine = [](int mode) {
        return [mode](CEleSet& s) { return mode == SM_XOR ? s.CombineSelEles(0) : s.CombEles(0, mode); };
    };
    const Edit edits[] = {
        {"union with an overlapping shape", CDRect(30, 25, 50, 40), combine(SM_UNION)},
        {"union with a frame around it", CDRect(10, 10, 60, 50), combine(SM_UNION)},
        {"intersection with a frame around it", CDRect(10, 10, 60, 50), combine(SM_INTERSECT)},
        {"difference with an overlapping shape", CDRect(30, 25, 50, 40), combine(SM_DIFFERENCE)},
        {"exclusive or with a frame around it", CDRect(10, 10, 60, 50), combine(SM_XOR)},
        {"cut by a line", CDRect(), [](CEleSet& s) { return s.CutSelByLine(0, CDPoint(30, 0), CDPoint(30, 50)); }},
        {"cut by a rectangle", CDRect(),
         [](CEleSet& s) { return s.CutSelByRect(0, CDPoint(30, 15), CDPoint(50, 35), 0); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        Doc d;
        CEleSet& s = d.set;
        const int square = AddSquare(s, 20, 20, 40, 30);
        auto* engraving = new CLaserImagePath(square, 1);
        HDIB picture = GlobalAlloc(GHND, kPictureBytes);
        std::memset(GlobalLock(picture), 0x6B, kPictureBytes);
        GlobalUnlock(picture);
        CDRect place(20, 20, 40, 30);
        ASSERT_TRUE(engraving->CopyDataFromSrc(picture, place));
        GlobalFree(picture);
        s.GetPathManager()->AddNewPath(engraving);
        s.ClearSelElements();
        s.AppendNewSelEleID(square);
        if (e.other.Width() > 0)
            s.AppendNewSelEleID(AddSquare(s, e.other.left, e.other.top, e.other.right, e.other.bottom));

        d.Start();
        EXPECT_GE(e.run(s), 0);
        d.End();
        EXPECT_STREQ((LPCTSTR)d.undo.TakeRefusal(), "");
        EXPECT_EQ(s.IsEleValid(square), 0);
        std::vector<CLaserImagePath*> live;
        for (int k = 0; k < s.GetPathManager()->GetAllPathNumber(); ++k)
            if (auto* image = dynamic_cast<CLaserImagePath*>(s.GetPathManager()->GetPath(k)))
                live.push_back(image);
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(s.IsEleValid(live[0]->GetSrcEleID()), 1);
        ASSERT_EQ(GlobalSize(live[0]->GetConvertedDIB()), kPictureBytes);
        const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(live[0]->GetConvertedDIB()));
        EXPECT_TRUE(std::all_of(bytes, bytes + kPictureBytes, [](BYTE b) { return b == 0x6B; }));
        GlobalUnlock(live[0]->GetConvertedDIB());
        EXPECT_EQ(live[0]->GetImageRect(), place);

        ASSERT_EQ(d.undo.DoUndo(), 1);
        ASSERT_EQ(s.GetPathManager()->GetAllPathNumber(), 1);
        EXPECT_EQ(s.GetPathManager()->GetPath(0), engraving);
    }
}

// The entries a refused edit made go with it: the copies of pictures a paste made before one of them found
// no memory, and the picture kept for undo by a turn in a group refused afterwards. The picture set is then
// as before the edit, and the same edit with room goes through.
TEST(UndoRedo, ARefusedEditLetsTheCopiesItMadeGo) {
    constexpr SIZE_T kLarge = 6000;
    Doc d;
    CEleSet& s = d.set;
    const int small = AddPicture(s, CDRect(0, 0, 10, 10));
    HDIB block = GlobalAlloc(GHND, kLarge);
    std::memset(GlobalLock(block), 0x3C, kLarge);
    GlobalUnlock(block);
    const int large = s.AddAnEle(MorGetImageSetIndex(&s), s.GetImageSet()->AddAnImage(block, CDRect(20, 0, 30, 10), 0),
                                 0, 0);
    GlobalFree(block);
    ASSERT_GE(large, 0);
    const int entries = s.GetImageSet()->GetSize();
    const auto paste = [&] {
        d.Start();
        for (int id : {small, large}) {
            const int copy = s.CopyEleToDest(&s, id, 0, 1);
            if (copy >= 0)
                d.undo.AddUndo(UNDO_ADDED, 0, copy, 0);
        }
        d.End();
    };
    winport::FailNextGlobalAlloc(1, kLarge);
    paste();
    winport::FailNextGlobalAlloc(0);
    EXPECT_FALSE(d.undo.TakeRefusal().IsEmpty());
    EXPECT_EQ(s.GetEleNumber(), 2);
    EXPECT_EQ(s.GetImageSet()->GetSize(), entries); // the small picture's copy went with the refusal
    paste();
    EXPECT_EQ(s.GetEleNumber(), 4);
    EXPECT_EQ(s.GetImageSet()->GetSize(), entries + 2);
    ASSERT_EQ(d.undo.DoUndo(), 1);

    // A turn keeps the picture it replaces for undo; the group refused later lets that copy go too.
    const int before = s.GetImageSet()->GetSize();
    d.Start();
    CMatric turn = GetRotateMatric(CDPoint(25, 5), 3.14159265358979323846 / 2);
    EXPECT_GT(s.Trans2DimEle(&turn, large), 0);
    EXPECT_EQ(s.GetImageSet()->GetSize(), before + 1);
    d.undo.RefuseGroup("refused");
    d.End();
    EXPECT_EQ(s.GetImageSet()->GetSize(), before);
    EXPECT_TRUE(SameRect(s.GetEleRect(large), CDRect(20, 0, 30, 10)));
}

} // namespace
