/*
 * Checks the rectangle operations, the sizes of the basic types and the packing macros against the
 * Windows conventions, each test on values of its own.
 */
#include "winport.h"

#include <gtest/gtest.h>

TEST(Rect, IntersectAndUnionFollowTheWindowsRules) {
    struct Case {
        RECT a, b;
        BOOL interOk;
        RECT inter, uni;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}}, // touching edges only
        {{0, 0, 10, 10}, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},    // empty one is ignored
    };
    for (const auto& c : cases) {
        // Shared by both calls, so a failed intersection must itself write the empty rectangle,
        // not leave r as it was.
        CRect r;
        EXPECT_EQ(r.IntersectRect(&c.a, &c.b), c.interOk);
        EXPECT_TRUE(r == c.inter);
        r.UnionRect(&c.a, &c.b);
        EXPECT_TRUE(r == c.uni);
    }
}

TEST(Rect, PtInRectExcludesRightAndBottomEdges) {
    CRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
    EXPECT_FALSE(r.PtInRect(CPoint(5, 10)));
}

TEST(Types, WindowsWidths) {
    static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(LONG) == 4);
    static_assert(sizeof(UINT) == 4 && sizeof(BOOL) == 4 && sizeof(COLORREF) == 4 && sizeof(WCHAR) == 2);
    static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
    // Red is the lowest byte: 1 + 2 * 0x100 + 3 * 0x10000.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(MAKELONG(0x1234, 0xABCD), (LONG)0xABCD1234);
    // -5 is packed as 0xFFFB, so it must be sign-extended on the way out; a plain low word would
    // give 65531.
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
}
