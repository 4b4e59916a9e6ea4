/*
 * Checks in one test, whose steps build on each other, what LoadCursor finds before, during and
 * after a registration by number and by name.
 */
#include "winport.h"

#include <gtest/gtest.h>

// Standard cursors always load; a module's cursors only while that module has them registered.
TEST(Cursors, ExistOnlyWhileRegistered) {
    EXPECT_NE(LoadCursor(nullptr, IDC_CROSS), nullptr);
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), LoadCursor(nullptr, IDC_CROSS));
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(30988)), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, "ZoomRectTest"), nullptr);

    winport::RegisterCursor(30988);
    winport::RegisterCursor("ZoomRectTest");
    HCURSOR byId = LoadCursor(nullptr, MAKEINTRESOURCE(30988));
    // Registered in mixed case, looked up in lower and then upper case: the case of a name must
    // not matter.
    HCURSOR byName = LoadCursor(nullptr, "zoomrecttest");
    ASSERT_NE(byId, nullptr);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(winport::ResourceIdOf(byId), 30988u);
    EXPECT_NE(byName, byId);
    EXPECT_EQ(LoadCursor(nullptr, "ZOOMRECTTEST"), byName);
    // Must report success, yet the name has to give this same handle value again below.
    EXPECT_TRUE(DestroyCursor(byName));

    winport::UnregisterCursor(30988);
    winport::UnregisterCursor("ZoomRectTest");
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(30988)), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, "ZoomRectTest"), nullptr);
    winport::RegisterCursor("ZoomRectTest"); // back again under the same handle
    EXPECT_EQ(LoadCursor(nullptr, "ZoomRectTest"), byName);
    // Left registered, the name would fail the null check at the top when the test is repeated in
    // one process.
    winport::UnregisterCursor("ZoomRectTest");
}
