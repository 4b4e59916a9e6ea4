// Both motion libraries export CreatePulseSepTable with one signature and different behaviour. This
// program links the machine-tool library first, so a plain call binds to its builder; the laser library's
// builder is reached by name in the laser library. Each library's own writers must use its own builder.
#include "beamrate.h"
#include "motionplan.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <bit>
#include <cstring>
#include <string>

namespace {

using TableFn = int (*)(CDWordArray&, CWordArray&, tagSPEEDPARA&, int, double);

tagSPEEDPARA Record() {
    tagSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.level[0] = {1, 0, 0, 20, 40};
    sp.nStartRate = 1;
    sp.fFinalAcc = 40;
    return sp;
}

// The laser library's CreatePulseSepTable, found under the symbol name of the one this program binds to.
TableFn LaserBuilder() {
    Dl_info info{};
    if (!dladdr(std::bit_cast<void*>(&CreatePulseSepTable), &info) || !info.dli_sname)
        return nullptr;
    void* lib = dlopen("libbeamrate.so", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return nullptr;
    auto fn = std::bit_cast<TableFn>(dlsym(lib, info.dli_sname));
    dlclose(lib);
    return fn;
}

} // namespace

TEST(TwoLibraries, EachExportsItsOwnTableBuilder) {
    Dl_info info{};
    ASSERT_TRUE(dladdr(std::bit_cast<void*>(&CreatePulseSepTable), &info));
    EXPECT_NE(std::string(info.dli_fname).find("libmotionplan"), std::string::npos);
    TableFn laser = LaserBuilder();
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(std::bit_cast<void*>(laser), std::bit_cast<void*>(&CreatePulseSepTable));

    // Clock 1000 and 1 mm per pulse: the laser ramp ends when its final acceleration runs out (period 492,
    // slow-down speed defaulted to 10 in the record); the machine-tool ramp keeps the record and decelerates
    // to the start rate (period 1000).
    tagSPEEDPARA sp = Record();
    CDWordArray periods;
    CWordArray counts;
    ASSERT_EQ(laser(periods, counts, sp, 1000, 1.0), 7);
    EXPECT_EQ(periods[0], 492u);
    EXPECT_FLOAT_EQ(sp.fSlowDownSpeed, 10);

    sp = Record();
    CDWordArray mPeriods;
    CWordArray mCounts;
    ASSERT_EQ(CreatePulseSepTable(mPeriods, mCounts, sp, 1000, 1.0), 7);
    EXPECT_EQ(mPeriods[0], 1000u);
    EXPECT_EQ(mPeriods[6], 50u);
    EXPECT_FLOAT_EQ(sp.fSlowDownSpeed, 0);
}

TEST(MachineTable, NewEntriesGoInFrontOfWhatTheArraysHold) {
    tagSPEEDPARA sp = Record();
    CDWordArray periods;
    CWordArray counts;
    periods.Add(7);
    counts.Add(9);
    ASSERT_EQ(CreatePulseSepTable(periods, counts, sp, 1000, 1.0), 8);
    EXPECT_EQ(periods[0], 1000u);
    EXPECT_EQ(periods[7], 7u);
    EXPECT_EQ(counts[7], 9);
    // A record that cannot build a ramp leaves the arrays as they are.
    sp.nStartRate = 0;
    EXPECT_EQ(CreatePulseSepTable(periods, counts, sp, 1000, 1.0), 8);
}
