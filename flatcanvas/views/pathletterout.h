// What the letter job output of the path design view shares with its tests: the job's names and the
// plan of a slotting job.
#pragma once

#include "flatcanvas_api.h"
#include "winport.h"

#include <vector>

namespace letterout {

// "<name of the document's file, before its first dot, at most 8 characters>.dat"; "new.dat" without one.
FLATCANVAS_API CString LetterJobName(const CString& pathName);
// The controller's name of a job: the file name up to its last dot, then ".dat".
FLATCANVAS_API CString JobDestName(const CString& fileName);

// One record of a slotting job: a feed ending in a notch of kind `mark`, or a feed and a cut-off.
struct SlotStep {
    bool cutOff;
    double length; // mm
    int mark;
};

// The records of the rings in `order` (indexes into starts and counts; others give empty rings): the
// notch allowance taken off every notch (kind 1) but a ring's first segment, in mode 1 one strip of
// inverted notches, then a lead-in before each ring (0, then the gap), the segments, and a cut-off
// the gap's half and the cut-off offset behind each ring's end, made within the move that reaches it.
FLATCANVAS_API std::vector<SlotStep> PlanSlotJob(const CWordArray& order,
                                                 const CArray<double, double>& lengths,
                                                 const CWordArray& kinds, const CDWordArray& starts,
                                                 const CWordArray& counts, int mode, double gap,
                                                 double cutOff, double allowance);

} // namespace letterout
