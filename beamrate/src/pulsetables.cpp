// The exported table builders of the laser library. The writers of this library call the builders of the
// motion core directly, so they never reach the machine-tool library's builder of the same name.
#include "beamrate.h"

#include "tablearrays.h"

using namespace motioncore;

int CreatePulseSepTable(CDWordArray& periods, CWordArray& counts, tagSPEEDPARA& speed, int clock,
                        double dpp) {
    PulseTable t;
    BuildRampTable(t, speed, RampKind::Laser, clock, dpp);
    CopyTable(t, periods, counts);
    return t.Size();
}

int CreateNetPulseSepTable(CDWordArray& periods, CWordArray& counts, tagNETSPEEDPARA& speed, int /*clock*/,
                           double dpp) {
    PulseTable t;
    if (!BuildNetTable(t, speed, dpp))
        return 0;
    AppendTable(t, periods, counts);
    return 1;
}
