// The exported USB laser planner: the caller's arrays in and out, the path calculation library for arcs.
#include "beamrate.h"

#include "moveplan.h"
#include "planningcontext.h"
#include "routemath.h"

#include <algorithm>
#include <cstring>

using namespace motioncore;

namespace {

// Attribute byte and radius of a path calculation record, read at the offsets the planners rely on.
PointAttr AttrOf(const tagPTLINECURVEATTR& a) {
    PointAttr p;
    p.bits = a.nAttr;
    p.radius = a.dRadius;
    return p;
}

ArcService RouteMathArcs(const tagSPEEDPARA& speed) {
    ArcService s;
    s.supported = [&speed] { return IsSupportArc(speed) != 0; };
    s.attributes = [](std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags,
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
    };
    s.maxSpeed = [&speed](double radius, double limit) { return GetArcMaxSpeed(speed, radius, limit); };
    return s;
}

} // namespace

ULONG GetLaserRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                   CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& flags,
                                   CDWordArray& periods, CWordArray& counts, int direct,
                                   tagDEVICEPARA& device, tagSPEEDPARA& speed, int /*unused1*/,
                                   int keepPoints, int /*unused2*/) {
    if (points.GetSize() < 2)
        return 0;
    std::vector<C3DDPoint> pts(points.GetData(), points.GetData() + points.GetSize());
    std::vector<uint16_t> segFlags(flags.GetData(), flags.GetData() + flags.GetSize());
    std::vector<uint32_t> p(periods.GetData(), periods.GetData() + periods.GetSize());
    std::vector<uint16_t> c(counts.GetData(), counts.GetData() + counts.GetSize());
    LaserPlanInput in;
    in.table = {p.data(), c.data(), (int)std::min(p.size(), c.size())};
    in.device = device;
    in.speed = speed;
    in.direct = direct != 0;
    in.keepPoints = keepPoints != 0;
    in.rampPulseLimit = beamrate_detail::g_nRampPulseLimit;
    out.RemoveAll();
    if (!CheckLaserPlanInput(in, pts, segFlags))
        return 0;
    const ArcService arcs = RouteMathArcs(speed);
    std::vector<tagNEWMOVELINE> recs;
    PlanUsbLaserMoves(recs, pts, segFlags, in, &arcs);
    out.SetSize((INT_PTR)recs.size());
    if (!recs.empty())
        std::memcpy(out.GetData(), recs.data(), recs.size() * sizeof(tagNEWMOVELINE));
    points.SetSize((INT_PTR)pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        points[(INT_PTR)i] = pts[i];
    flags.SetSize((INT_PTR)segFlags.size());
    for (size_t i = 0; i < segFlags.size(); ++i)
        flags[(INT_PTR)i] = segFlags[i];
    return (ULONG)recs.size();
}
