/*
 * Checks that GetSystemParaSize gives 1032 for block 17 and 0 for block 9.
 */
#include "ingestor.h"

#include <gtest/gtest.h>

TEST(Ingestor, BlockTableKnowsItsBlocks) {
    EXPECT_EQ(GetSystemParaSize(17), 1032);
    EXPECT_EQ(GetSystemParaSize(9), 0);
}
