// The engraving ring array: fills its rings with parallel hatch lines.
//
// Every figure is turned about the origin by the hatch angle when it is added, so that the hatch lines
// become the horizontal scan lines y = constant of the "hatch frame". The rotated outline is indexed once
// as pieces along which y rises strictly (lines and y-monotone parts of Beziers; a ring's ellipses and
// arcs are held as their Beziers, within GRAVE_CURVE_TOLERANCE of the curve). Each piece hangs in the
// list of the height where it starts; the height index is sorted and holds no two heights closer than
// GEOM_EPS. A sweep upwards through that index keeps the active list of pieces that the scan line crosses,
// sorted left to right by insertion, and reads the crossings off it without sorting.
//
// The scan operations (gravering.cpp), the hatch line output (hatchoutput.cpp) and the linking into
// continuous tool paths (hatchlink.cpp) work in the hatch frame; the ones that return hatch lines turn
// their output back by the negative angle.
//
// The set itself holds the rings in the hatch frame, so the linking measures contour positions on it by
// the ring and figure words of the crossings; no second copy of the rings is kept.
//
// Progress goes to a window only when the caller passes one, as WM_GETPROGRESS (bar in wParam, percent in
// lParam, sent only when the percent grows); the answer is not read.
#pragma once

#include "geomshape_api.h"
#include "3ddpoint.h"
#include "decimalword.h"
#include "ringarray.h"

#include <vector>

#ifndef WM_GETPROGRESS
#define WM_GETPROGRESS (WM_USER + 400)
#endif

class BezierLineCrossing;
class CWnd;

// One height of the index.
struct tagHEIGHTINDEX {
    double height;  // mm in the hatch frame
    double height2; // the same value
    int head;       // first piece starting at this height, -1 for none
};

// One y-monotone piece of a figure.
struct tagFIGUREINDEX {
    int ring;          // ring index in this set
    int figure;        // figure index within its ring
    CDPoint low;       // the end with the smaller y
    CDPoint high;      // the end with the larger y
    double lowPara;    // curve parameter of low on its figure (lines: 0 at point 0, 1 at point 3)
    double highPara;   // curve parameter of high
    int word1;         // FIG_BEZIER for a piece of a Bezier, 0 for a line
    int word2;         // 0 when made
    int next;          // next piece starting at the same height, -1 ends the list
    int self;          // own index in the piece buffer
};

// A block: segments stacked on consecutive scan lines, one per line, bounded by the same two rings.
// Eighteen 32-bit words.
struct tagCONTHATCHLINE {
    int firstSeg;     // segment on its first scan line
    int lastSeg;      // segment on its last scan line
    int firstLine;    // scan line of firstSeg
    int lastLine;     // scan line of lastSeg
    int narrowSeg;    // the segment of the smallest width
    int enterStart;   // 1: the path enters at firstSeg, 0: at lastSeg
    int enterLeft;    // 1: at the left end of that segment, 0: at its right end
    int endEntrySide; // 1: the path leaves on the side where it entered
    int chainEnd;     // -1 when the block ends a chain
    int next;         // block visited after this one, -1 none
    int inserted;     // block visited as a detour from this one, -1 none
    int insertCorner; // corner where the detour starts (0 left/1 right of first, 2 left/3 right of last)
    int visited;      // 1 once the block has a place in a path
    int nearChain;    // -1 when made
    int spare[4];     // 0 when made
};
static_assert(sizeof(tagCONTHATCHLINE) == 72);

// Contour position (mm along its ring from the ring's start) of each corner of a block, in corner order.
struct tagBLOCKDIST {
    double pos[4];
};

// Capacity of the two index buffers when made, and their growth.
inline constexpr int GRAVE_INDEX_INIT = 10240;
inline constexpr int GRAVE_HEIGHT_GROW = 1024;
inline constexpr int GRAVE_PIECE_GROW = 10240;
// Most scan lines one scan may run; a step so small that a fill needs more is refused.
inline constexpr double GRAVE_MAX_SCAN_LINES = 50000000.0;
// Largest distance (mm) between an ellipse or elliptic arc of a ring and the Beziers the set fills in
// its place.
inline constexpr double GRAVE_CURVE_TOLERANCE = GEOM_EPS;
// Most points of one output polyline (its count is 16 bits); longer ones are cut.
inline constexpr int GRAVE_MAX_POLYLINE = 32000;

class GEOMSHAPE_API CGraveRingArray : public CRingArray {
public:
    int m_nGraveStyle;            // the last hatch preset (0 none)
    double m_dGraveAngle;         // radians; the rings are stored turned by it
    tagHEIGHTINDEX* m_pHeightIndex; // sorted heights
    tagFIGUREINDEX* m_pFigureIndex; // pieces
    int m_nHeightSize, m_nHeightNum; // entries allocated, used
    int m_nIndexSize, m_nIndexNum;   // entries allocated, used
    CWordArray m_CrossRing;       // per crossing of the last scan: ring of its piece
    CWordArray m_CrossFigure;     // per crossing: figure (within its ring) of its piece
    int m_bSetMinMax;             // 1 after SetMinMax
    double m_dMinY, m_dMaxY;      // the band of SetMinMax

    CGraveRingArray();
    explicit CGraveRingArray(int style);
    ~CGraveRingArray();
    CGraveRingArray(const CGraveRingArray&) = delete;
    CGraveRingArray& operator=(const CGraveRingArray&) = delete;

    // Empties the set and frees both index buffers; the band, angle and crossing words stay.
    void RemoveAll() override;
    using CRingArray::Add;
    // Adds the rings (cleaned of degenerate figures) that meet the band; returns this set's ring count.
    int Add(CRingArray& rings) override;
    // One ring of lines through the points, in the hatch frame, indexed (lines outside the band are not).
    void AddNewRing(const CDPointArray& points) override;
    // One ring in the hatch frame, indexed; an empty array adds an empty ring. Ellipses and arcs are
    // stored and indexed as their Beziers. A ring longer than RING_MAX_FIGURES (after that) adds nothing.
    // Returns this set's figure total - 1.
    int AddNewRing(CFigureArray& figures) override;

    // Style 1: 90 degrees, 2: 45, 3: 135, any other: 0.
    void SetGraveStyle(int style);
    // Sets the angle from degrees and returns it in radians; the style stays.
    double SetGraveAngle(double degrees);
    void SetMinMax(double min, double max);

    // Appends the line a-b, turned into the hatch frame, to ring 0 and indexes it; the ints are not used.
    // Refused (nothing added) when the set holds more than one ring, where the line would not lie in ring 0.
    void InsertRotateLine(int, int, CDPoint a, CDPoint b);
    void InsertFig(int ring, int figure, const tagFIGURE& fig);
    void InsertLine(int ring, int figure, CDPoint a, CDPoint b);
    void InsertBezier(int ring, int figure, const CDPoint* points);
    int InsertNewHeight(double y);
    void InsertNewFig(int height, tagFIGUREINDEX& piece);
    void ExpandHeightIndex(int n);
    void ExpandFigureIndex(int n);
    // Frees both buffers and allocates new ones of GRAVE_INDEX_INIT entries; both counts 0.
    void SetInitBufferSize();

    // ---- The sweep ----
    // One step to height y: drops the pieces that end below it, adds those that start below and reach
    // above it; returns the next height index to process.
    int InsertNewFig(CArray<tagFIGUREINDEX, tagFIGUREINDEX>& active, int height, double y);
    void InsertFigIndex(CArray<tagFIGUREINDEX, tagFIGUREINDEX>& active, const tagFIGUREINDEX& piece);
    // 1 when a lies right of b (by at least GEOM_EPS) over their common heights, else -1.
    int CompareFigIndex(const tagFIGUREINDEX& a, const tagFIGUREINDEX& b) const;
    double GetFigIntersect(const tagFIGUREINDEX& piece, double y) const;
    void GetGraveLineNumbers(CArray<tagFIGUREINDEX, tagFIGUREINDEX>& active, int& count, double y) const;
    void GetGraveLines(CArray<tagFIGUREINDEX, tagFIGUREINDEX>& active, CDPointArray& out, double y);
    // The contour pieces next to the vertical axis (side 0 left of it, else right) within y1 .. y2.
    void GetFirstLines(CDPointArray& out, double y1, double y2, int side);
    // All crossing points of a scan from y0 (or the lowest height) at spacing step, in the hatch frame.
    // 0 and nothing when step is not a positive finite number or would need too many scan lines, or
    // after a ring with a point that is not finite was refused.
    int GetDrawLines(CWnd* progress, CDPointArray& out, double y0, double step);

    // ---- Hatch line output ----
    // Hatch segments at spacing step turned back to the drawing: mode 0 one direction, 1 alternating,
    // other values zigzag polylines (SortOutputLines with sortSpacing). 0 (nothing appended) for a bad
    // step or after a ring with a point that is not finite was refused, else 1.
    int GetDrawLines(CWnd* progress, CDPointArray& out, CWordArray& counts, double sortSpacing, double step, int,
                     int mode);
    void SortOutputLines(CDPointArray& out, CWordArray& counts, const CDPointArray& crossings,
                         const CDWordArray& lineStarts, double spacing, int = 0);
    // Continuous tool paths through blocks of segments, joined along the contour where that is not longer
    // than linkLength. 0 for a bad step or a refused ring (as GetDrawLines), else 1.
    int GetContinueDrawLines(CDPointArray& out, CWordArray& counts, double, double step, int, int,
                             double linkLength);
    void GetContinueOutputLines(CDPointArray& out, CWordArray& counts, const CDPointArray& crossings,
                                const CDWordArray& lineStarts, double step, double linkLength);

    // ---- Members of later groups ----

protected:
    using BlockArray = CArray<tagCONTHATCHLINE, tagCONTHATCHLINE>;

    // The crossing list and line starts of a scan from y0 at spacing step (per-line even counts; lines
    // with fewer than two crossings are not recorded); progress bar 2 when a window is given.
    int ScanCrossings(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts, double y0, double step);
    // The same crossings and line starts as ScanCrossings, found piece by piece and sorted along each line
    // rather than read off the active list; the crossing words (m_CrossRing, m_CrossFigure) are left empty.
    // For the outputs that use the crossings alone.
    // Where a scan may write the segments of output mode 0 or 1 itself (in the hatch frame) instead of the
    // crossing list and line starts.
    struct Segments {
        CDPointArray* out;
        CWordArray* counts;
        int mode; // 0: all left to right; 1: lines with crossings alternately left to right and back
        bool finite = false; // set by the scan when it knows every point it wrote to be a finite number
    };
    int BucketCrossings(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts, double y0, double step,
                        Segments* segments = nullptr);
    // The bucketed scan from the scan start of step (returned in y0) of a set whose pieces have not been
    // linked into the height index yet, without linking them: the same crossings and line starts as
    // BucketCrossings after the linking. -1 (nothing done) where it cannot tell the line a piece enters
    // on without the index: the set was linked before, or heights crowd a scan line.
    int BucketCrossingsUnlinked(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts, double step,
                                double& y0, Segments* segments = nullptr);
    // The first scan height for step: a multiple of step below the lowest height.
    double GetScanStart(double step) const;
    // The same from the lowest height.
    static double ScanStartOf(double lowest, double step);
    // Turns the points from index first on back by -angle.
    void RotateBack(CDPointArray& out, INT_PTR first) const;

    void GetContinueBlock(CWnd* progress, BlockArray& blocks, const CDPointArray& crossings,
                          const CDWordArray& lineStarts, double step);
    int GetContinueBlock(int& narrowest, int segment, int line, int* used, const CDPointArray& crossings,
                         const CDWordArray& lineStarts, double step);
    static int GetCurrHeightIndex(int segment, const CDWordArray& lineStarts);
    static int IsHorzLineComm(const CDPoint& a1, const CDPoint& a2, const CDPoint& b1, const CDPoint& b2);
    int GetNextLine(int segment, int line, CDPoint& left, CDPoint& right, const CDPointArray& crossings,
                    const CDWordArray& lineStarts) const;
    int SetContinueBlockStatus(BlockArray& blocks, const tagBLOCKDIST* dist, const double* ringLength);
    int GetNextNearBlock(int ring, int block, BlockArray& blocks, const tagBLOCKDIST* dist,
                         const double* ringLength);
    int GetNeedInsertBlock(CWordArray& chain, int& ring, BlockArray& blocks, const tagBLOCKDIST* dist,
                           const double* ringLength);
    double GetNearBlockDist(int& corner, int& otherCorner, int block, int other, const BlockArray& blocks,
                            const tagBLOCKDIST* dist, const double* ringLength) const;
    double GetNearBlockDist(int ring, int& corner, double position, const tagCONTHATCHLINE& block,
                            const tagBLOCKDIST& dist, double ringLength) const;
    void GetLastPath(int block, CDPointArray& out, CWordArray& counts, BlockArray& blocks,
                     const CDPointArray& crossings, const CDWordArray& lineStarts,
                     const CArray<double, double>& lengths, const double* ringLength, double linkLength);
    void GetBlockPath(CDPointArray& out, const tagCONTHATCHLINE& block, const CDPointArray& crossings,
                      const CDWordArray& lineStarts, const CArray<double, double>& lengths,
                      const double* ringLength);
    void GetBlockStartPath(CDPointArray& out, const tagCONTHATCHLINE& block, const CDPointArray& crossings,
                           const CDWordArray& lineStarts, const CArray<double, double>& lengths,
                           const double* ringLength);
    void GetBlockEndPath(CDPointArray& out, const tagCONTHATCHLINE& block, const CDPointArray& crossings,
                         const CDWordArray& lineStarts, const CArray<double, double>& lengths,
                         const double* ringLength);
    int ConnectBlock(CDPointArray& out, const tagCONTHATCHLINE from, const tagCONTHATCHLINE& to,
                     const CDPointArray& crossings, const CArray<double, double>& lengths,
                     const double* ringLength, int mode, double linkLength);
    int GetPathCnntLine(CDPointArray& out, int ring, int figureA, int figureB, const CDPoint& from,
                        const CDPoint& to, const CArray<double, double>& lengths, const double* ringLength,
                        int mode, double linkLength);

private:
    // Pieces from m_nLinkedNum on and the heights in m_PendingHeights are not in the height index yet:
    // adding a ring only appends them, and LinkPending sorts them in once before the next read, so that
    // building the index of n pieces costs O(n log n) and not one shift of the index per height.
    int m_nLinkedNum;
    std::vector<double> m_PendingHeights;
    void LinkPending();
    // The part of its Bezier that a Bezier piece is, made ready for crossing (beziercrossing.h), and where
    // the line y crosses that part.
    void PieceCurve(const tagFIGUREINDEX& piece, BezierLineCrossing& part) const;
    static double PieceCurveCrossing(const tagFIGUREINDEX& piece, const BezierLineCrossing& part, double y);
    // The crossings of a piece from low to high with the scan lines y0 + j step, j = first .. end - 1, each
    // given to put(j, x): a line by its ends, a Bezier piece (curve, when not null) cut out of its curve once
    // for all its lines. A line through the low end crosses there.
    template <class Put>
    void CrossPiece(const CDPoint& low, const CDPoint& high, const tagFIGUREINDEX* curve, double y0, double step,
                    long long first, long long end, Put&& put) const;
    // BucketCrossings from the line each piece enters on (-1: never); highest bounds the lines' table.
    // With segments, the segments of output mode 0 are appended there instead.
    int BucketFromEnters(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts, double y0,
                         double step, double highest, std::vector<long long>& enters, Segments* segments);
    // The crossings of the current scan line, one per active piece (GetGraveLines), kept between lines.
    std::vector<double> m_LineX;
    // 1 when a ring with a coordinate that is not a finite number, or with more figures than a ring holds
    // (its ellipses' Beziers counted), was refused since the set was emptied: the hatch of the rest would be
    // silently incomplete, so the scans fail while it is set.
    int m_bRefusedRing;
    static bool FiniteFigure(const tagFIGURE& f);
    // Drops what a scan appended when a point of it is not finite; false then.
    static bool KeepFiniteOutput(CDPointArray& out, INT_PTR first, CWordArray& counts, INT_PTR firstCount);
    // The scan the hatch paths start from: links the pending pieces, empties the crossing record and scans
    // from the lowest height at spacing step. false when there is nothing to work on, with result set to
    // what the caller returns: 1 (nothing to fill) without heights, 0 when the scan is refused.
    bool ScanFromLowest(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts, double step,
                        int& result);
    // Where the polyline being linked starts in the output; AppendNew does not repeat its last point.
    INT_PTR m_nPathStart;
    void AppendNew(CDPointArray& out, const CDPoint& p) const;

    void Init(int style);
    void FreeBuffers();
    // Appends the ring bookkeeping of figures already in m_FigureArray (no attribute word).
    void AppendRing(int first, int count);
    // Adds ring `index` of rings read in place and cleaned as GetNoPointRing cleans, as Add would through
    // GetNoPointRing and AddNewRing (true also when the cleaning leaves nothing to add), when what is left
    // holds no ellipse, arc or point that is not finite, and is not the kept figure of a ring of one;
    // false (nothing done) otherwise.
    bool AddPlainRing(const CRingArray& rings, int index);
    // InsertLine for the n lines of ring `ring` that start at figure `first` of the set (InsertFig for a
    // figure that is not a line).
    void IndexLines(int ring, int first, int n);
    // Rings m_nLazyFirst .. m_nLazyEnd - 1, consecutive, added in place, whose pieces and
    // heights are not stored yet: every operation that reads or adds to the index stores them first
    // (IndexLazyRings), so the pieces keep the order of the rings; the scan of a set that holds nothing
    // else reads them from the figures instead (ScanLazyRings).
    int m_nLazyFirst, m_nLazyEnd;
    // What AddPlainRing keeps of each figure of the ring it reads (scratch).
    std::vector<unsigned char> m_KeptScratch;
    // The pieces of the lazy rings as the scan of ScanLazyRings reads them, made by AddPlainRing while each
    // ring's figures are at hand, so that a set filled and hatched once reads its figures once; with what
    // they were made from, and used only while that is unchanged (hatchpieces.h). Null when none are kept.
    struct LazyPieces;
    LazyPieces* m_pLazyPieces;
    void DropLazyPieces();
    void IndexLazyRings();
    // BucketCrossingsUnlinked (without progress) read from the figures of the rings not indexed yet, when
    // they are the whole index; -1 (nothing done) where it cannot.
    int ScanLazyRings(CDPointArray& crossings, CDWordArray& lineStarts, double step, double& y0,
                      Segments* segments);
    void StorePiece(tagFIGUREINDEX& piece);
    // The y-monotone parts of a Bezier as InsertBezier indexes them, in the order of the curve (parts
    // less than GEOM_EPS high are left out): their ends, low end first, and curve parameters. Returns their
    // count (at most 4).
    struct CurvePart {
        CDPoint low, high;
        double lowPara, highPara;
    };
    static int CutBezier(const CDPoint* points, CurvePart* parts);
    // The zigzag walk of a block from its entry segment; see hatchlink.cpp.
    void WalkBlock(CDPointArray& out, const tagCONTHATCHLINE& block, int extra, bool appendEntry,
                   const CDPointArray& crossings, const CDWordArray& lineStarts,
                   const CArray<double, double>& lengths, const double* ringLength);

    // ---- Hole points (holepoints.cpp); short and narrow laser paths (shortpath.cpp) ----
public:
    // Drill points along the hatch segments of a scan at lineSpacing, in the hatch frame: each hole is the
    // polyline (x, y, 0) - (x, y, depth), count 2. 0 and nothing appended when a spacing is not a positive
    // finite number or the fill would need too many scan lines or holes, else 1.
    int GetHolePoints(CArray<C3DDPoint, C3DDPoint>& out, CWordArray& counts, tagHELD holeSpacing,
                      double lineSpacing, double depth, int stagger);
    // The holes of a crossing list and its line starts; stagger 1 shifts the holes of odd lines by half a
    // spacing. 0 and nothing appended for an unusable spacing or too many holes, else 1.
    int SetHolePoints(CArray<C3DDPoint, C3DDPoint>& out, CWordArray& counts, const CDPointArray& crossings,
                      const CDWordArray& lineStarts, tagHELD holeSpacing, double depth, int stagger);

    // Laser paths of one segment per polyline at spacing step, turned back to the drawing: type 2 sweeps
    // block by block, moving to the nearest unfinished block; type 3 keeps the parts narrower than
    // minWidth; other types give nothing. The int before type is not used. 0 for a bad step, else 1.
    int GetShortPathDrawLines(CWnd* progress, CDPointArray& out, CWordArray& counts, double minWidth,
                              double step, int, int type);
    // Sweeps one block in one direction, one polyline per segment; returns the last point appended.
    CDPoint GetShortLaserPath(CDPointArray& out, CWordArray& counts, const CDPointArray& crossings,
                              const CDWordArray& lineStarts, const tagCONTHATCHLINE& block);
    // The unvisited block with the corner nearest to from (-1 when none); sets its entry flags.
    int GetNearBlock(const CDPoint& from, BlockArray& blocks, const CDPointArray& crossings,
                     const CDWordArray& lineStarts) const;
    // The narrow parts of all segments.
    void GetNarrowSwapLaserPath(CWnd* progress, CDPointArray& out, CWordArray& counts,
                                const CDPointArray& crossings, const CDWordArray& lineStarts, double minWidth,
                                double step);
    // Follows one chain of overlapping segments upwards from a segment and appends its narrow parts.
    void GetNarrowPath(CDPointArray& out, CWordArray& counts, int segment, int line,
                       const CDPointArray& crossings, const CDWordArray& lineStarts, int* used,
                       double* referenceHeight, double minWidth, double step);
    // The narrow parts of one block's zigzag; returns the zigzag's last point.
    CDPoint GetNarrowLaserPath(CDPointArray& out, CWordArray& counts, const CDPointArray& crossings,
                               const CDWordArray& lineStarts, const tagCONTHATCHLINE& block, double minWidth);

protected:
    // Length of the common part of the two segments' x ranges; 0 when they lie more than GEOM_EPS apart.
    static double GetHorzLineComm(const CDPoint& a1, const CDPoint& a2, const CDPoint& b1,
                                  const CDPoint& b2);
};
