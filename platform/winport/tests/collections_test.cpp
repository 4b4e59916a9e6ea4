/*
 * Checks the array, list and map classes and the run-time class information of CObject. Each
 * container test makes a series of edits on one object, so a later expectation depends on the
 * steps before it. The object test makes an instance from a class name, which works only for a
 * class declared and implemented with the DYNCREATE macros.
 */
#include "winport.h"

#include <gtest/gtest.h>

struct Rec {
    int a;
    double b;
};

TEST(CArray, GrowsInsertsAndRemovesWithZeroedElements) {
    CArray<Rec, Rec&> recs;
    recs.SetSize(3, 8);
    EXPECT_EQ(recs.GetSize(), 3);
    EXPECT_EQ(recs[2].a, 0);
    Rec r{7, 1.5};
    EXPECT_EQ(recs.Add(r), 3);
    EXPECT_EQ(recs.GetUpperBound(), 3);
    // Index 6 is past the four elements, so the array grows to seven, and the skipped elements 4
    // and 5 are zeroed.
    recs.SetAtGrow(6, r);
    EXPECT_EQ(recs.GetCount(), 7);
    EXPECT_EQ(recs[5].a, 0);
    EXPECT_EQ(recs[6].b, 1.5);

    CStringArray names;
    names.Add("b");
    names.Add(CString("d"));
    names.InsertAt(0, "a");
    // Inserts two copies: a b c c d. RemoveAt(1, 2) below then takes out b and one c, leaving a c
    // d.
    names.InsertAt(2, "c", 2);
    ASSERT_EQ(names.GetSize(), 5);
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[2], "c");
    EXPECT_STREQ(names[3], "c");
    EXPECT_STREQ(names[4], "d");
    names.RemoveAt(1, 2);
    EXPECT_STREQ(names[1], "c");
    names.Add(names[0]); // an element of the array itself, across a reallocation
    EXPECT_STREQ(names.GetAt(3), "a");
    CStringArray copy;
    copy.Copy(names);
    copy.Append(names);
    EXPECT_EQ(copy.GetSize(), 8);
    EXPECT_STREQ(copy.ElementAt(7), "a");
    copy.RemoveAll();
    EXPECT_TRUE(copy.IsEmpty());

    CWordArray words;
    words.Add(1);
    words.InsertAt(0, (WORD)9);
    EXPECT_EQ(words.GetData()[0], 9);
    EXPECT_EQ(words.GetData()[1], 1);
}

TEST(CList, KeepsOrderAndPositions) {
    CList<int, int> list;
    list.AddTail(2);
    list.AddHead(1);
    // The position stays good while other elements are added, so 3 can go in before 4.
    POSITION last = list.AddTail(4);
    list.InsertBefore(last, 3);
    int want = 1;
    // GetNext returns the element and moves pos on; pos is null after the last one.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        EXPECT_EQ(list.GetNext(pos), want++);
    EXPECT_EQ(list.GetCount(), 4);
    list.RemoveAt(list.Find(3));
    EXPECT_EQ(list.RemoveTail(), 4);
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.GetHead(), 2);
    // With 3, 4 and 1 taken out, 2 is the only element and index 1 does not exist.
    EXPECT_EQ(list.FindIndex(1), nullptr);
}

TEST(CMap, LooksUpIteratesAndRemoves) {
    CMapStringToPtr map;
    int x = 0, y = 0;
    map.SetAt("alpha", &x);
    map["beta"] = &y;
    void* p = nullptr;
    EXPECT_TRUE(map.Lookup(CString("alpha"), p));
    EXPECT_EQ(p, &x);
    EXPECT_FALSE(map.Lookup("Alpha", p)); // keys are case-sensitive
    int seen = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        map.GetNextAssoc(pos, key, p);
        // The map promises no order, so whole pairs are counted, whichever comes first.
        seen += (key == "alpha" && p == &x) || (key == "beta" && p == &y);
    }
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(map.RemoveKey("alpha"));
    EXPECT_EQ(map.GetCount(), 1);
    CMap<int, int, CString, const char*> byId;
    // Indexing a missing key adds an empty value, which Format then fills in place.
    for (int i = 0; i < 100; ++i)
        byId[i].Format("%d", i * 2);
    EXPECT_STREQ(byId[42], "84");
}

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
// DYNCREATE adds creation by name to what DYNAMIC gives; CShape has only the type information.
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int radius = 3;
};
IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(CObject, RunTimeClassesAndCreationByName) {
    // The caller owns the new object and must delete it.
    CObject* made = CRuntimeClass::CreateObject("CCircle");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(static_cast<CCircle*>(made)->radius, 3);
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CCircle");
    delete made;
    EXPECT_EQ(CRuntimeClass::CreateObject("CShape"), nullptr); // not creatable
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    CShape shape;
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CCircle)));
}
