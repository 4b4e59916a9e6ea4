/*
 * Moves a built pulse table into the callers' period and count arrays. Replacing, appending and
 * prepending share one routine, which grows both arrays by the table's size and then copies the
 * entries in; a replacement is an append to arrays that were emptied first.
 */
#include "tablearrays.h"

#include <cstring>

namespace motioncore {

namespace {

constexpr INT_PTR kGrowth = 2048;

// Writes the table behind the arrays' contents, or in front of them.
void Place(const PulseTable& t, CDWordArray& periods, CWordArray& counts, bool prepend) {
    const INT_PTR n = t.Size();
    const INT_PTR oldP = periods.GetSize(), oldC = counts.GetSize();
    if (n == 0)
        return;
    periods.SetSize(oldP + n, kGrowth);
    counts.SetSize(oldC + n, kGrowth);
    // The old entries must move up before the table takes their place, and the two ranges may
    // overlap, hence memmove: with 3 old entries and n = 2, indices 0..2 move to 2..4.
    if (prepend) {
        std::memmove(periods.GetData() + n, periods.GetData(), oldP * sizeof(DWORD));
        std::memmove(counts.GetData() + n, counts.GetData(), oldC * sizeof(WORD));
    }
    std::memcpy(periods.GetData() + (prepend ? 0 : oldP), t.periods.data(), n * sizeof(DWORD));
    std::memcpy(counts.GetData() + (prepend ? 0 : oldC), t.counts.data(), n * sizeof(WORD));
}

} // namespace

void CopyTable(const PulseTable& t, CDWordArray& periods, CWordArray& counts) {
    periods.SetSize(0, kGrowth);
    counts.SetSize(0, kGrowth);
    Place(t, periods, counts, false);
}

void AppendTable(const PulseTable& t, CDWordArray& periods, CWordArray& counts) {
    Place(t, periods, counts, false);
}

void PrependTable(const PulseTable& t, CDWordArray& periods, CWordArray& counts) {
    Place(t, periods, counts, true);
}

} // namespace motioncore
