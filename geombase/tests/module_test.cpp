/*
 * Checks that InitGrphCalcDLL's address belongs to a loaded module whose attach succeeded, and
 * that calling it adds exactly one entry, that module, at the front of the library chain.
 */
#include "geombase.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Module, LoadsAsExtensionModuleAndJoinsTheChainOnInit) {
    const void* code = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&InitGrphCalcDLL));
    HMODULE self = winport::ModuleOfAddress(code);
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(winport::ModuleAttachFailed(self));
    auto before = winport::GetLibraryChain();
    InitGrphCalcDLL();
    auto after = winport::GetLibraryChain();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.front(), self); // the newest comes first
}
