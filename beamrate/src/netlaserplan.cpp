// The exported network and rotary laser planners: the caller's arrays in and out, the path calculation
// library for arcs (network job output only), the ramp limits of the file's start writer.
#include "beamrate.h"

#include "ctrldatafile.h"
#include "netplan.h"
#include "planarrays.h"
#include "planningcontext.h"
#include "routearcs.h"

using namespace motioncore;

namespace {

// Shared path of both network planners: the caller fills in the device, speed and mode fields, and
// the table and ramp limits are added here, overwriting whatever `in` held for them.
ULONG PlanNet(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out, CArray<C3DDPoint, C3DDPoint&>& points,
              CWordArray& flags, CDWordArray& periods, CWordArray& counts, NetPlanInput& in) {
    if (points.GetSize() < 2)
        return 0;
    beamrate_detail::PlanArrays a(points, flags, periods, counts);
    in.table = a.Table(CTRL_NET_TABLE_ENTRIES);
    // Both limits must stem from the network start writer of the same file, which sets the length
    // limit to a hundredth of the pulse limit: 250 pulses give 2.5. A USB start writer run in
    // between would replace the first and leave the second.
    in.rampPulseLimit = beamrate_detail::g_nRampPulseLimit;
    in.rampLengthLimit = beamrate_detail::g_dRampLengthLimit;
    out.RemoveAll();
    if (!CheckNetPlanInput(in, a.points, a.flags))
        return 0;
    // Only the attribute callback is set; the support test and the arc speed limit that the USB
    // planner supplies keep their defaults here.
    ArcService arcs;
    arcs.attributes = beamrate_detail::RouteMathAttributes;
    PlanNetLaserMoves(a.records, a.points, a.flags, in, &arcs);
    return a.GiveBack(out, points, flags);
}

} // namespace

ULONG GetNetLaserRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                      CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& flags,
                                      CDWordArray& periods, CWordArray& counts, int direct,
                                      tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed, int /*unused1*/,
                                      int keepPoints, int /*unused2*/) {
    NetPlanInput in;
    in.device = device;
    in.speed = speed;
    in.direct = direct != 0;
    in.keepPoints = keepPoints != 0;
    return PlanNet(out, points, flags, periods, counts, in);
}

// The rotary variant takes no direct or keep-points argument, so both fields stay at the defaults
// of NetPlanInput; the circumference counts together with the rotary flag.
ULONG GetNetRotateLaserRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                            CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& flags,
                                            CDWordArray& periods, CWordArray& counts,
                                            tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed,
                                            double circumference) {
    NetPlanInput in;
    in.device = device;
    in.speed = speed;
    in.rotary = true;
    in.circumference = circumference;
    return PlanNet(out, points, flags, periods, counts, in);
}
