// The library registers itself when loaded and joins the calling module's chain on request.
#include "geomshape.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(GeomshapeModule, RegistersAtLoadAndJoinsTheChainOnRequest) {
    const HMODULE self = LoadLibrary("geomshape"); // already loaded with the program: its own handle
    ASSERT_NE(self, nullptr);
    EXPECT_NE(self, WINPORT_THIS_MODULE); // the library, not the test program
    EXPECT_FALSE(winport::ModuleAttachFailed(self));

    const std::vector<HMODULE> before = winport::GetLibraryChain();
    EXPECT_EQ(std::count(before.begin(), before.end(), self), 0); // loading alone does not join the chain
    InitDataClltDLL();
    const std::vector<HMODULE> after = winport::GetLibraryChain();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.front(), self);
    FreeLibrary(self);
}
