// The key relation table: lookup, lists of related keys, removal and the reuse of nodes and key ids.
#include "correspondingcollect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Related(CCorrespondingCollect& t, int key) {
    CDWordArray out;
    t.GetRelativeKeys(key, out);
    std::vector<int> v;
    for (INT_PTR i = 0; i < out.GetSize(); i++)
        v.push_back((int)out.GetAt(i));
    return v;
}

} // namespace

TEST(CorrespondingCollect, NewTableIsEmpty) {
    CCorrespondingCollect t;
    for (int key : {-5, 0, 1, 100}) {
        int pos = -1;
        EXPECT_EQ(t.GetKeyIDPos(key, pos), 0) << key;
        EXPECT_EQ(pos, 1) << key;
        EXPECT_EQ(t.GetFirstKeyPos(key), 0);
        EXPECT_EQ(t.GetRelativeKeyNumbers(key), 0);
    }
    EXPECT_EQ(t.GetFreeKeyID(), 1);
    EXPECT_EQ(t.GetMaxKeyID(), 0);
    EXPECT_EQ(t.GetNextKeyPos(0), 0);
}

TEST(CorrespondingCollect, LookupPositionsInSortedKeys) {
    CCorrespondingCollect t;
    for (int key : {40, -7, 10, 30, 20})
        t.AddAnKey(key, 1);
    // Keys -7, 10, 20, 30, 40 at positions 1 .. 5.
    struct Case {
        int key, found, pos;
    } cases[] = {{-8, 0, 1}, {-7, 1, 1}, {0, 0, 2},  {10, 1, 2}, {15, 0, 3}, {20, 1, 3},
                 {25, 0, 4}, {30, 1, 4}, {35, 0, 5}, {40, 1, 5}, {41, 0, 6}};
    for (const Case& c : cases) {
        int pos = -1;
        EXPECT_EQ(t.GetKeyIDPos(c.key, pos), c.found) << c.key;
        EXPECT_EQ(pos, c.pos) << c.key;
    }
    // Signed order for lookup, unsigned for the largest id.
    EXPECT_EQ(t.GetMaxKeyID(), -7);
}

TEST(CorrespondingCollect, AddWalkAndRemovePairs) {
    CCorrespondingCollect t;
    const int n10 = t.AddAnKey(5, 10);
    const int n11 = t.AddAnKey(5, 11);
    t.AddAnKey(3, 7);
    int pos3 = 0, pos5 = 0;
    EXPECT_EQ(t.GetKeyIDPos(3, pos3), 1);
    EXPECT_EQ(t.GetKeyIDPos(5, pos5), 1);
    EXPECT_EQ(pos3, 1);
    EXPECT_EQ(pos5, 2);
    EXPECT_EQ(Related(t, 5), (std::vector<int>{10, 11}));
    EXPECT_EQ(t.GetRelativeKeyNumbers(5), 2);
    EXPECT_EQ(t.GetFirstKeyPos(5), n10);
    EXPECT_EQ(t.GetNextKey(n10), 10);
    EXPECT_EQ(t.GetNextKeyPos(n10), n11);
    EXPECT_EQ(t.GetNextKeyPos(n11), 0);

    // A pair that exists is returned and not added again.
    EXPECT_EQ(t.AddAnKey(5, 11), n11);
    EXPECT_EQ(t.AddAnKey(5, 10), n10);
    EXPECT_EQ(t.GetRelativeKeyNumbers(5), 2);

    EXPECT_EQ(t.RemoveAnKey(9), -1);
    EXPECT_EQ(t.RemoveAnKey(9, 10), -1);
    EXPECT_EQ(t.RemoveAnKey(5, 99), -2);

    EXPECT_EQ(t.RemoveAnKey(5, 10), n11); // the new head
    EXPECT_EQ(t.RemoveAnKey(5, 11), 0);   // the list is empty: the key goes
    int pos = 0;
    EXPECT_EQ(t.GetKeyIDPos(5, pos), 0);
    EXPECT_EQ(t.GetFreeKeyID(), 5);
    EXPECT_EQ(t.GetFreeKeyID(), 4); // no freed id left: largest key + 1
}

TEST(CorrespondingCollect, RemovingInsideAListReturnsTheSuccessor) {
    CCorrespondingCollect t;
    CDWordArray values;
    for (DWORD v : {1u, 2u, 3u, 4u})
        values.Add(v);
    const int last = t.AddKeys(8, values);
    CDWordArray nodes;
    ASSERT_EQ(t.GetRelativeKeyPoss(8, nodes), 4);
    EXPECT_EQ((int)nodes.GetAt(3), last);

    EXPECT_EQ(t.RemoveAnKey(8, 2), (int)nodes.GetAt(2));
    EXPECT_EQ(t.RemoveAnKey(8, 4), 0); // the last node: no successor, the key stays
    EXPECT_EQ(Related(t, 8), (std::vector<int>{1, 3}));

    // Appending to a known key links behind its last node.
    values.RemoveAll();
    values.Add(9);
    t.AddKeys(8, values);
    EXPECT_EQ(Related(t, 8), (std::vector<int>{1, 3, 9}));

    // An empty list enters nothing.
    values.RemoveAll();
    EXPECT_EQ(t.AddKeys(77, values), 0);
    int pos = 0;
    EXPECT_EQ(t.GetKeyIDPos(77, pos), 0);
}

TEST(CorrespondingCollect, FreedNodesAreReusedLastFirst) {
    CCorrespondingCollect t;
    t.AddAnKey(1, 100);
    const int freed = t.AddAnKey(1, 101);
    t.AddAnKey(1, 102);
    t.RemoveAnKey(1, 101);
    EXPECT_EQ(t.AddAnKey(2, 200), freed);

    // A whole key's nodes go to the free list in list order, so its last node comes back first.
    CDWordArray nodes;
    t.GetRelativeKeyPoss(1, nodes);
    EXPECT_EQ(t.RemoveAnKey(1), 1);
    EXPECT_EQ(t.AddAnKey(3, 300), (int)nodes.GetAt(1));
    EXPECT_EQ(t.AddAnKey(3, 301), (int)nodes.GetAt(0));
    EXPECT_EQ(Related(t, 3), (std::vector<int>{300, 301}));
}

TEST(CorrespondingCollect, FreeKeyIds) {
    CCorrespondingCollect t;
    t.AddAnKey(4, 1);
    t.AddAnKey(9, 1);
    t.AddAnKey(6, 1);
    EXPECT_EQ(t.GetMaxKeyID(), 9);
    EXPECT_EQ(t.GetFreeKeyID(), 10);

    t.RemoveAnKey(4);
    t.RemoveAnKey(6);
    EXPECT_EQ(t.GetFreeKeyID(), 6); // last removed first
    // Key 4 was entered again after it was removed, so it is no longer free.
    t.AddAnKey(4, 2);
    EXPECT_EQ(t.GetFreeKeyID(), 10);

    // Unsigned comparison: a negative key is the largest id.
    t.AddAnKey(-2, 1);
    EXPECT_EQ(t.GetMaxKeyID(), -2);
    EXPECT_EQ(t.GetFreeKeyID(), -1);
}

TEST(CorrespondingCollect, ResetEmptiesTheTable) {
    CCorrespondingCollect t;
    t.AddAnKey(2, 3);
    t.RemoveAnKey(2);
    t.AddAnKey(5, 6);
    t.Reset(16);
    EXPECT_EQ(t.GetFirstKeyPos(5), 0);
    EXPECT_EQ(t.GetFreeKeyID(), 1);
    EXPECT_EQ(t.AddAnKey(7, 8), 1); // node 1 again: the node arrays were emptied too
    t.Initialize(4);
    EXPECT_EQ(t.GetMaxKeyID(), 0);
}
