// The exported machine-tool planner: the caller's arrays in and out, the library's planning context.
#include "motionplan.h"

#include "ctrldatafile.h"
#include "machinecontext.h"
#include "machineplan.h"

#include <algorithm>
#include <cstring>

using namespace motionplan_detail;

int MachineGetRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                   CArray<C3DDPoint, C3DDPoint&>& points, CDWordArray& periods,
                                   CWordArray& counts, tagDEVICEPARA& device, tagSPEEDPARA& speed, int feed) {
    out.RemoveAll();
    if (points.GetSize() < 2)
        return 0;
    std::vector<C3DDPoint> pts(points.GetData(), points.GetData() + points.GetSize());
    std::vector<uint32_t> p(periods.GetData(), periods.GetData() + periods.GetSize());
    std::vector<uint16_t> c(counts.GetData(), counts.GetData() + counts.GetSize());
    MachinePlanInput in;
    in.table = {p.data(), c.data(), (int)std::min(p.size(), c.size())};
    in.device = device;
    in.speed = speed;
    in.feed = feed;
    in.rampPulseLimit = g_nMachineRampPulseLimit;
    if (!CheckMachinePlanInput(in, pts))
        return 0;
    // Only the entries that the file's table block holds: a longer table is cut to its block in the file.
    in.table.size = std::min(in.table.size, CTRL_USB_TABLE_ENTRIES);
    std::vector<tagNEWMOVELINE> recs;
    PlanMachineMoves(recs, pts, in);
    out.SetSize((INT_PTR)recs.size());
    if (!recs.empty())
        std::memcpy(out.GetData(), recs.data(), recs.size() * sizeof(tagNEWMOVELINE));
    points.SetSize((INT_PTR)pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        points[(INT_PTR)i] = pts[i];
    return (int)recs.size();
}
