// The laser planner's input that the benchmarks plan with: the test controller and laser speed, and the
// ramp table built from them into the caller's table (the input points into it).
#pragma once

#include "moveplan.h"
#include "pulsetable.h"

#include "testdevice.h"

inline motioncore::LaserPlanInput BenchLaserPlanInput(motioncore::PulseTable& table) {
    using namespace motioncore;
    tagSPEEDPARA sp = TestLaserSpeed(); // the ramp build may update the record
    BuildRampTable(table, sp, RampKind::Laser, kPlanClock, 0.01);
    LaserPlanInput in;
    in.table = {table.periods.data(), table.counts.data(), table.Size()};
    in.device = TestUsbDevice();
    in.speed = sp;
    in.rampPulseLimit = 50;
    return in;
}
