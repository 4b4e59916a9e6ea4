// Curve fitting: a chain of figures replaced by fewer lines and cubic Beziers that follow it within a
// tolerance.
#pragma once

#include "figurearray.h"
#include "rastertrace_api.h"

class CWnd;

// Appends to out (passed empty) lines and cubic Beziers that run from the first point of in to its last
// and stay within tolerance (mm) of in; closed non-zero for a closed input gives a closed chain (its last
// point exactly its first). The window is a progress owner and is not used. A tolerance that is not a
// positive number, or an input without length, copies in unchanged. Returns the number of figures
// appended.
RASTERTRACE_API int Get3DCurveFromLine(CWnd* window, CFigureArray& out, CFigureArray& in, int closed,
                                       double tolerance);
