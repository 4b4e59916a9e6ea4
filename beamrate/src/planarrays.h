// The caller's arrays of the exported planners as the planners' vectors, and back.
#pragma once

#include "winport.h"

#include "moveplan.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace beamrate_detail {

// The polyline, flags and table of one planner call, and the records it plans.
struct PlanArrays {
    std::vector<C3DDPoint> points;
    std::vector<uint16_t> flags;
    std::vector<uint32_t> periods;
    std::vector<uint16_t> counts;
    std::vector<tagNEWMOVELINE> records;

    PlanArrays(CArray<C3DDPoint, C3DDPoint&>& pts, CWordArray& f, CDWordArray& p, CWordArray& c)
        : points(pts.GetData(), pts.GetData() + pts.GetSize()), flags(f.GetData(), f.GetData() + f.GetSize()),
          periods(p.GetData(), p.GetData() + p.GetSize()), counts(c.GetData(), c.GetData() + c.GetSize()) {}

    // The entries that a file's table block holds (`blockEntries`): a longer table is cut to its block in
    // the file, so its further entries are never named by a record.
    motioncore::PlanTable Table(int blockEntries) const {
        const size_t n = std::min({periods.size(), counts.size(), (size_t)blockEntries});
        return {periods.data(), counts.data(), (int)n};
    }

    // Hands the records, points and flags back to the caller; returns the number of records.
    ULONG GiveBack(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out, CArray<C3DDPoint, C3DDPoint&>& pts,
                   CWordArray& f) const {
        out.SetSize((INT_PTR)records.size());
        if (!records.empty())
            std::memcpy(out.GetData(), records.data(), records.size() * sizeof(tagNEWMOVELINE));
        pts.SetSize((INT_PTR)points.size());
        for (size_t i = 0; i < points.size(); ++i)
            pts[(INT_PTR)i] = points[i];
        f.SetSize((INT_PTR)flags.size());
        for (size_t i = 0; i < flags.size(); ++i)
            f[(INT_PTR)i] = flags[i];
        return (ULONG)records.size();
    }
};

} // namespace beamrate_detail
