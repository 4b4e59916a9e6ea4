// Chain helpers of the node editor's command files: copying a run of a ring's figures and handing a
// chain over as a new ring.
#pragma once

#include "figurearray.h"
#include "ringarray.h"

namespace knotchain {

// Figures from .. to - 1 of figs appended to out.
inline void AppendFigs(CFigureArray& out, const CFigureArray& figs, int from, int to) {
    for (int i = from; i < to; ++i)
        out.Add(figs.GetAt(i));
}

// The chain as a new ring of out; an empty chain adds nothing.
inline void AddChain(CRingArray& out, CFigureArray& chain) {
    if (chain.GetSizes() > 0)
        out.AddNewRing(chain);
}

} // namespace knotchain
