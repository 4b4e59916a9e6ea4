// A chain of figures: the record collection of tagFIGURE. Indexes are positions in the chain; a chain
// is closed when point 3 of its last figure equals point 0 of its first. Operations that walk the
// chain walk the indexes 0 .. GetSizes() - 1.
//
// Archive form, at the archive's current position, little-endian:
//   offset 0        int32 n, the number of records
//   offset 4 + 70i  record i as tagFIGURE, i = 0 .. n - 1
// Type codes are stored and read as they are.
#pragma once

#include "drect.h"
#include "figure.h"
#include "matric.h"
#include "structcollect.h"

class GEOMSHAPE_API CFigureArray : public CTypedStructCollect<tagFIGURE> {
public:
    using CTypedStructCollect::CTypedStructCollect;

    // Moves points 0 and 3 of every figure, and points 1 and 2 of every figure that is not a line.
    void MoveGraph(double dx, double dy);
    // Multiplies all four points of every figure by the matrix; flags are left as they are.
    void operator*=(const CMatric& m);

    // Writes n and the n records; returns the bytes written, 4 + 70 n.
    ULONG WriteToFile(CArchive& ar);
    // Reads n records and appends them; returns the bytes read, 4 + 70 n. A negative n, an archive
    // that ends before the announced records, or a failed allocation appends nothing and returns 0.
    ULONG ReadFromFile(CArchive& ar);

    // Union of the exact bounding rectangles of all figures; four zeros for an empty array.
    CDRect GetOutRect();

    // The pieces of the chain from the start position (figure, parameter) to the end position, appended
    // to out, walking forwards (forward = 1) or backwards, across the closing point when needed and
    // within one round of the chain. The outer ends of the appended pieces are set exactly to startPoint
    // and endPoint. An empty chain appends nothing.
    void CopyPartTo(CFigureArray& out, const CDPoint& startPoint, int startFigure, double startT,
                    const CDPoint& endPoint, int endFigure, double endT, int forward);
    void CopyPosPartTo(CFigureArray& out, const CDPoint& startPoint, int startFigure, double startT,
                       const CDPoint& endPoint, int endFigure, double endT);
    void CopyNegPartTo(CFigureArray& out, const CDPoint& startPoint, int startFigure, double startT,
                       const CDPoint& endPoint, int endFigure, double endT);
    // The first non-empty piece of the forward (backward) walk, with point 0 set to startPoint. When the
    // two positions coincide, the walk goes on to the end of the next (previous) figure. An empty chain
    // gives a zeroed figure.
    tagFIGURE GetNextFirstFigure(const CDPoint& startPoint, int startFigure, double startT, const CDPoint& endPoint,
                                 int endFigure, double endT);
    tagFIGURE GetPrevFirstFigure(const CDPoint& startPoint, int startFigure, double startT, const CDPoint& endPoint,
                                 int endFigure, double endT);

    // Rotational sense of the closed chain: 1 when it passes its leftmost, lowest, rightmost and highest
    // points in this cyclic order (counter-clockwise with y upwards), also for a chain too small to tell;
    // else 0. The array holds the same figures afterwards, compacted from index 0.
    int GetAdvDirection();
};
