// The drawing of cut rings that the laser and the router cut kinds share.
#pragma once

#include "colormanage.h"
#include "drawoutput.h"
#include "ringarray.h"

#include <functional>

// Draws every ring that has figures with direction arrows, in the pen of colour-set entry 5 when it is
// open, 2 when it is closed and runs counter-clockwise, 3 when clockwise; label (ring index, the ring
// alone) runs right after the ring is drawn; then the ring's lead-in and lead-out figures (entry i and exit
// i belong to ring i) follow in the same pen. The DC's pen, mix and background modes are restored.
void DrawCutRings(CDC* dc, CDrawOutput* output, const CDRect& view, const tagCOLORSET* set, CRingArray& rings,
                  CFigureArray& entries, CFigureArray& exits,
                  const std::function<void(int, CRingArray&)>& label);
