// The exported USB laser planner: the caller's arrays in and out, the path calculation library for arcs.
#include "beamrate.h"

#include "ctrldatafile.h"
#include "moveplan.h"
#include "planarrays.h"
#include "planningcontext.h"
#include "routearcs.h"
#include "routemath.h"

using namespace motioncore;

namespace {

// Attribute byte and radius of a path calculation record, read at the offsets the planners rely on.
PointAttr AttrOf(const tagPTLINECURVEATTR& a) {
    PointAttr p;
    p.bits = a.nAttr;
    p.radius = a.dRadius;
    return p;
}

} // namespace

namespace beamrate_detail {

// Runs the path calculation library on copies of the polyline and its flags, so pts and flags stay
// as they are whatever the library does with its arrays. The result replaces what `out` held.
void RouteMathAttributes(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags,
                         std::vector<PointAttr>& out) {
    CArray<C3DDPoint, C3DDPoint&> points;
    points.SetSize((INT_PTR)pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        points[(INT_PTR)i] = pts[i];
    CWordArray segFlags;
    segFlags.SetSize((INT_PTR)flags.size());
    for (size_t i = 0; i < flags.size(); ++i)
        segFlags[(INT_PTR)i] = flags[i];
    CPtLineCurveAttrArray attrs;
    SetLineCurveAttr(attrs, points, segFlags, 1);
    out.clear();
    for (INT_PTR i = 0; i < attrs.GetSize(); ++i)
        out.push_back(AttrOf(attrs[i]));
}

} // namespace beamrate_detail

namespace {

// The lambdas hold a reference to the speed record, not a copy, so the record must outlive the
// returned service.
ArcService RouteMathArcs(const tagSPEEDPARA& speed) {
    ArcService s;
    s.supported = [&speed] { return IsSupportArc(speed) != 0; };
    s.attributes = beamrate_detail::RouteMathAttributes;
    s.maxSpeed = [&speed](double radius, double limit) { return GetArcMaxSpeed(speed, radius, limit); };
    return s;
}

} // namespace

ULONG GetLaserRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                   CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& flags,
                                   CDWordArray& periods, CWordArray& counts, int direct,
                                   tagDEVICEPARA& device, tagSPEEDPARA& speed, int /*unused1*/,
                                   int keepPoints, int /*unused2*/) {
    // This return comes before `out` is emptied, so the caller's old records survive it; a failed
    // input check further down leaves `out` empty instead.
    if (points.GetSize() < 2)
        return 0;
    beamrate_detail::PlanArrays a(points, flags, periods, counts);
    LaserPlanInput in;
    // The table points into the vectors of `a`, so `a` must stay alive, with its periods and
    // counts unresized, until planning is done.
    in.table = a.Table(CTRL_USB_TABLE_ENTRIES);
    in.device = device;
    in.speed = speed;
    in.direct = direct != 0;
    in.keepPoints = keepPoints != 0;
    // The limit comes from the start writer that ran last, so the file's start writer has to run
    // before its moves are planned.
    in.rampPulseLimit = beamrate_detail::g_nRampPulseLimit;
    out.RemoveAll();
    if (!CheckLaserPlanInput(in, a.points, a.flags))
        return 0;
    const ArcService arcs = RouteMathArcs(speed);
    PlanUsbLaserMoves(a.records, a.points, a.flags, in, &arcs);
    // Only a completed plan writes the working points and flags back; after either early return
    // the caller's own are untouched.
    return a.GiveBack(out, points, flags);
}
