// Region ordering by rectangles: the banded travel order and the serpentine order.
#include "ringorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct RegionCase {
    const char* name;
    std::vector<CDRect> rects; // rectangle i belongs to id 100 + i
    std::vector<int> order;    // expected ids minus 100
};

std::vector<int> Order(void (*sort)(CWordArray&, CDRect*), std::vector<CDRect> rects) {
    CWordArray ids;
    for (size_t i = 0; i < rects.size(); i++)
        ids.Add((WORD)(100 + i));
    sort(ids, rects.data());
    std::vector<int> out;
    for (INT_PTR i = 0; i < ids.GetSize(); i++)
        out.push_back(ids[i] - 100);
    return out;
}

TEST(RegionOrder, SortRegionTravelOrder) {
    const std::vector<RegionCase> cases = {
        {"one id", {CDRect(5, 5, 9, 9)}, {0}},
        // The first row is entered from the right, the next one from the side where the first ended.
        {"one row", {CDRect(30, 0, 35, 10), CDRect(10, 0, 15, 10), CDRect(20, 0, 25, 10)}, {0, 2, 1}},
        {"two rows, serpentine",
         {CDRect(0, 0, 10, 10), CDRect(20, 0, 30, 10), CDRect(0, 20, 10, 30), CDRect(20, 20, 30, 30)},
         {1, 0, 2, 3}},
        {"overlapping pair keeps one band",
         {CDRect(0, 0, 12, 10), CDRect(10, 2, 20, 8), CDRect(40, 0, 50, 10)},
         {2, 1, 0}},
    };
    for (const RegionCase& k : cases)
        EXPECT_EQ(Order(SortRegion, k.rects), k.order) << k.name;
}

TEST(RegionOrder, OldSortRegionSerpentine) {
    const std::vector<RegionCase> cases = {
        {"one id", {CDRect(5, 5, 9, 9)}, {0}},
        {"one row by left", {CDRect(30, 0, 35, 10), CDRect(10, 0, 15, 10), CDRect(20, 0, 25, 10)}, {1, 2, 0}},
        {"second row right to left",
         {CDRect(0, 0, 10, 10), CDRect(20, 0, 30, 10), CDRect(0, 20, 10, 30), CDRect(20, 20, 30, 30)},
         {0, 1, 3, 2}},
        {"unnormalised rectangles", {CDRect(15, 10, 10, 0), CDRect(5, 10, 0, 0)}, {1, 0}},
    };
    for (const RegionCase& k : cases)
        EXPECT_EQ(Order(OldSortRegion, k.rects), k.order) << k.name;

    CWordArray none;
    OldSortRegion(none, nullptr);
    SortRegion(none, nullptr);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(RegionOrder, EveryIdPlaced) {
    // Rows of uneven length and staggered rectangles, so that rows are entered from both sides.
    std::vector<CDRect> rects;
    unsigned seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff; };
    for (int i = 0; i < 60; i++) {
        double x = next() % 200, y = (next() % 6) * 12.0, w = 3 + next() % 20, h = 4 + next() % 8;
        rects.push_back(CDRect(x, y, x + w, y + h));
    }
    for (auto sort : {OldSortRegion, SortRegion}) {
        std::vector<int> order = Order(sort, rects);
        std::sort(order.begin(), order.end());
        for (int i = 0; i < (int)rects.size(); i++)
            ASSERT_EQ(order[i], i);
    }
}

} // namespace
