// Checks of a start writer whose ramp is longer than the file's table block, shared by the laser and the
// machine-tool file tests.
#pragma once

#include "memfile.h"
#include "movestruct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using MoveLines = CArray<tagNEWMOVELINE, tagNEWMOVELINE&>;

// The table is cut to the block of `block` entries, keeping its slow end (the whole ramp's first
// entries): in the arrays, in the header's count and speed words, and in the stored blocks at
// `tableOffset` (periods, then the repeat counts a block later), whose last period entry is `lastEntry`.
inline void ExpectCutToBlock(const MemFile& f, const CDWordArray& periods, const CWordArray& counts,
                             const CDWordArray& whole, int block, size_t tableOffset, uint16_t lastEntry) {
    ASSERT_EQ(periods.GetSize(), block);
    ASSERT_EQ(counts.GetSize(), block);
    EXPECT_EQ(periods[block - 1], whole[block - 1]);
    EXPECT_EQ(f.HeaderWord(79), block);
    EXPECT_LT(f.HeaderWord(80), block);
    EXPECT_LT(f.HeaderWord(81), block);
    EXPECT_EQ(f.Word(tableOffset + 2 * (size_t)(block - 1)), lastEntry);
    EXPECT_EQ(f.Word(tableOffset + 2 * (size_t)block + 2 * (size_t)(block - 1)), counts[block - 1]);
}

// Moves planned on the cut arrays name only entries of the block; planned on the whole ramp, they use the
// same entries and come out the same.
inline void
ExpectPlannedWithinBlock(CDWordArray& periods, CWordArray& counts, CDWordArray& whole,
                         CWordArray& wholeCounts, int block,
                         const std::function<INT_PTR(MoveLines&, CDWordArray&, CWordArray&)>& plan) {
    MoveLines out, onWhole;
    ASSERT_GT(plan(out, periods, counts), 0);
    for (INT_PTR i = 0; i < out.GetSize(); ++i) {
        EXPECT_GE(out[i].nStartIndex, 0) << i;
        EXPECT_LE(out[i].nStartIndex, out[i].nSpeedIndex) << i;
        EXPECT_LT(out[i].nSpeedIndex, block) << i;
    }
    ASSERT_EQ(plan(onWhole, whole, wholeCounts), out.GetSize());
    EXPECT_EQ(std::memcmp(onWhole.GetData(), out.GetData(), out.GetSize() * sizeof(tagNEWMOVELINE)), 0);
}
