/*
 * Builds a machine ramp table for the caller's arrays; when the build fails they stay untouched
 * and the present size of periods is returned.
 */
#include "motionplan.h"

#include "tablearrays.h"

using namespace motioncore;

int CreatePulseSepTable(CDWordArray& periods, CWordArray& counts, tagSPEEDPARA& speed, int clock,
                        double dpp) {
    PulseTable t;
    if (BuildRampTable(t, speed, RampKind::Machine, clock, dpp))
        PrependTable(t, periods, counts);
    return (int)periods.GetSize();
}
