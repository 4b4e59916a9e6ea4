// Following planned move records as the controller runs them, for the planner tests.
#pragma once

#include "movestruct.h"
#include "pulsetable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using motioncore::PulseTable;

int Major(const tagNEWMOVELINE& r) {
    const int axis = r.byAxis & 0x0F;
    return axis == 2 ? r.nZ : axis == 1 ? r.nY : r.nX;
}

// Follows a record as the controller runs it: the start count at the start index, one entry up at a time
// to the target index, the target count there, then down. The pulses must come out exactly at an entry's
// end and the climb must fit the move; returns the index at which the move ends.
int Walk(const PulseTable& t, const tagNEWMOVELINE& r) {
    const int64_t count = Major(r);
    int64_t used = r.nStartPulses;
    int k = r.nStartIndex;
    EXPECT_GE(k, 0);
    EXPECT_LE(r.nStartIndex, r.nSpeedIndex);
    EXPECT_LT(r.nSpeedIndex, t.Size());
    if (k < r.nSpeedIndex) {
        for (++k; k < r.nSpeedIndex; ++k)
            used += t.counts[k];
        used += r.nTargetPulses;
    }
    EXPECT_LE(used, count) << "the move cannot reach its target index within its pulses";
    while (used < count && k > 0)
        used += t.counts[--k];
    EXPECT_EQ(used, count) << "the pulses do not end at an entry";
    return k;
}

// Signed pulses of all records.
void SumPulses(const std::vector<tagNEWMOVELINE>& recs, int64_t& x, int64_t& y, int64_t& z) {
    x = y = z = 0;
    for (const auto& r : recs) {
        x += (r.byDir & MOVE_DIR_X) ? r.nX : -r.nX;
        y += (r.byDir & MOVE_DIR_Y) ? r.nY : -r.nY;
        z += (r.byDir & MOVE_DIR_Z) ? r.nZ : -r.nZ;
    }
}

} // namespace
