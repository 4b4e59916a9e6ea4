// The bevel calculation: a 45-degree bevel of horizontal width w laid inside closed, oriented polylines
// (the material to the left of the direction of travel: outer rings counter-clockwise, holes clockwise,
// with y upwards), described per outline edge, and its break lines.
//
// Contract (what the bevel paths, the edge development and the slope fill read):
// - PrepareData gives one surface per outline edge of non-zero length, ring after ring, edge after edge
//   in travel order. Surface k holds the edge from p1 = pt[0] to p2 = pt[1] at z = 0 and owns the
//   nPointNum points that follow those of surfaces 0 .. k - 1 in the point array.
// - Those points are the bevel's inner points along the edge, in the edge's direction: each is the foot
//   of the edge moved inwards along its normal until the bevel of this edge ends, z its depth: w where
//   the area is wide enough, less where it is narrower than 2w (the ridge where two bevels meet). At a
//   convex corner the first point is the inner corner of the bevel, on the corner's bisector, so it lies
//   farther from p1 in the plane than its depth; at a straight or concave joint it lies on p1's normal.
//   pt[2] is the last point and pt[3] the first (the surface's inner side), nRing the ring's index.
// - GetLastKeyGravePt gives the break lines as 3D polylines: the inner line at depth w (the outline
//   offset inwards by w, closed), the ridges (runs of points shallower than w) and the hips from each
//   convex corner (z = 0) to its inner corner.
// - Depth scales with the angle: z = horizontal distance x tan(angle); 45 degrees gives z = distance.
// Inputs that cannot be used (a width that is not a positive number, rings with fewer than three
// distinct points) give no surfaces.
#pragma once

#include "routemath_api.h"

#include "3ddpoint.h"
#include "ringarray.h"
#include "winport.h"

#include <cstddef>

// One bevel surface, 112 bytes as the callers lay it out.
struct tagSURFACEPARA {
    INT32 nRing = 0;       // offset 0: index of the ring among those added
    INT32 nReserved = 0;   // offset 4
    C3DDPoint pt[4];       // offsets 8, 32, 56, 80: edge start, edge end, last and first inner point
    INT32 nPointNum = 0;   // offset 104: inner points owned by the surface
    INT32 nReserved2 = 0;  // offset 108
};
static_assert(sizeof(tagSURFACEPARA) == 112 && offsetof(tagSURFACEPARA, pt) == 8 &&
              offsetof(tagSURFACEPARA, nPointNum) == 104);

typedef CArray<tagSURFACEPARA, tagSURFACEPARA&> CSurfaceParaArray;
typedef CArray<C3DDPoint, C3DDPoint&> C3DDPointArray;

class ROUTEMATH_API CCalc3DPath {
public:
    CCalc3DPath();
    ~CCalc3DPath();
    CCalc3DPath(const CCalc3DPath&) = delete;
    CCalc3DPath& operator=(const CCalc3DPath&) = delete;

    // window: a progress window, not used; angle in degrees (45 for the bevel); width: the horizontal
    // width w, mm (its magnitude is used); the last two values are reserved and not read.
    void SetGraveParas(CWnd* window, double angle, double width, double reserved1, double reserved2);
    // Adds the rings (their figures taken as chords from point 0 to point 3) to the outline.
    void AddNewRing(CRingArray& rings);
    // surfaces and points are emptied and filled as the contract above says; returns the surface count.
    int PrepareData(CSurfaceParaArray& surfaces, C3DDPointArray& points);
    // points and counts are emptied; each polyline appends its points and its point count. Calls
    // PrepareData itself when it has not run since the last change. Returns the polyline count.
    int GetLastKeyGravePt(C3DDPointArray& points, CDWordArray& counts);

private:
    struct Impl;
    Impl* m_pImpl;
};
