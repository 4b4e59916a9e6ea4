#include "rasterdib.h"

#include <gtest/gtest.h>

namespace {

TEST(RasterDib, NullInputs) {
    EXPECT_EQ(DIBWidth(nullptr), 0u);
    CPalette pal;
    EXPECT_FALSE(CreateDIBPalette(nullptr, &pal));
}

} // namespace
