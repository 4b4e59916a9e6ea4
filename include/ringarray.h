// The ring array: the contour container that drawing tools, paths, writers and imports hand around.
//
// A ring is one contour, a chain of figures; it is closed when point 3 of its last figure meets point 0
// of its first. All figures of all rings lie in one figure array, ring after ring, and three parallel
// tables describe the rings: where each starts, how many figures it has (16 bits) and an attribute word
// that callers use to label rings (fill parts, selected regions, colours; 0 is the plain attribute).
//
// Invariants: ring i is figures m_RingStart[i] .. m_RingStart[i] + m_FigureNum[i] - 1; rings are only
// ever appended, at the end of the figure array; every builder appends one entry to each table. The
// attribute table alone may be shorter (SetInitRingAttr rebuilds it), so the attribute accessors check
// the index against its own size. A ring may hold no figure at all. A ring is limited to
// RING_MAX_FIGURES figures: a longer one is refused, never stored with a wrapped count.
//
// Indexes of rings and figures are not checked, except by the attribute accessors; callers keep them
// below GetRingNumbers and GetRingFigureNumber. A set cannot be copied or assigned as a whole; Add
// copies one set into another (a set added to itself gets each of its rings once more). The builders
// and Add/AddPure reach AddNewRing (CFigureArray&) and AddNewPureRing through the table of virtual
// operations, so a subclass that overrides those two also changes what the builders store.
//
// The point and figure containment tests keep an index of where each ring can meet a scan line between
// calls (built on the second call that finds the set unchanged, released by RemoveAll and the destructor).
// Every call first checks that it still describes the set: the ring tables are compared with a copy, and
// the figure array's change count (see structcollect.h) with the one it was built at. A figure array that
// has handed out a writable reference that may be kept (ElementAt, the non-const operator[]) is not
// trusted until RemoveAll: the tests then walk every figure. Const calls from several threads are safe.
//
// The destructor is not virtual: destroy a derived set through its own type.
#pragma once

#include <atomic>

#include "drect.h"
#include "figurearray.h"
#include "geomshape_api.h"
#include "intersect.h"
#include "matric.h"

class CDrawOutput;
namespace ringcontain {
class ContainIndex;
}

// Largest number of figures one ring can hold (the figure count table holds 16 bits).
inline constexpr int RING_MAX_FIGURES = 65535;
// First grow step of the three ring tables after construction and RemoveAll; from that many rings on, the
// step doubles whenever the ring count reaches a power of two, so the tables grow geometrically and
// appending n rings costs time in proportion to n.
inline constexpr int RING_TABLE_GROW = 32;

class GEOMSHAPE_API CRingArray {
public:
    CFigureArray m_FigureArray; // the figures of all rings, ring after ring, each in drawing order
    CDWordArray m_RingStart;    // per ring: index in m_FigureArray of its first figure
    CWordArray m_FigureNum;     // per ring: its number of figures, 0 .. RING_MAX_FIGURES
    CWordArray m_RingAttr;      // per ring: its attribute word (0 plain); may be shorter than the others
    // One int32 per ring, the index of the ring that encloses it (-1 for none), kept between calls of the
    // attribute selection that computes it. Null unless that selection holds one; allocate it with
    // new int[], release it with FreeNestBuffer. The destructor releases it.
    int* m_pRingNest;

    CRingArray();
    ~CRingArray();
    CRingArray(const CRingArray&) = delete;
    CRingArray& operator=(const CRingArray&) = delete;

    // ---- Virtual operations, in the order of the table of virtual operations ----

    // Empties the figure array (its blocks stay allocated) and the three tables (grow size 32).
    virtual void RemoveAll();
    // Four lines (left, top) -> (right, top) -> (right, bottom) -> (left, bottom) -> (left, top); every
    // corner multiplied by the matrix when one is given.
    virtual void Add(const CDRect& rect, const CMatric* matrix);
    // Appends every ring of other through AddNewRing (CFigureArray&), each new ring taking its source
    // ring's attribute; a ring that adds nothing (no figures) leaves the attributes alone. Returns this
    // set's ring count.
    virtual int Add(CRingArray& other);
    // The same through AddNewPureRing.
    virtual int AddPure(CRingArray& other);
    // One ring of lines joining the points in order; steps shorter than GEOM_EPS add no line (the ring then
    // has a gap below GEOM_EPS, and may hold no line at all). Fewer than two points add nothing.
    virtual void AddNewRing(const CDPointArray& points);
    // The figures copied as one ring with attribute 0; returns the index of the last figure in this set's
    // figure array. An empty array, or one longer than RING_MAX_FIGURES, adds nothing and returns 0.
    virtual int AddNewRing(CFigureArray& figures);
    // The figures as one ring of lines and Beziers only: ellipses and arcs become Beziers, Beziers are cut
    // at their extreme points, mark points are dropped. Always adds a ring, an empty one too (unless the
    // result is longer than RING_MAX_FIGURES, which adds nothing); returns the figure total - 1.
    virtual int AddNewPureRing(CFigureArray& figures);

    // ---- Bookkeeping and accessors ----

    // RemoveAll with grow size grow for the three tables; the first argument is not used.
    void SetSizes(int unused, int grow);
    int GetRingNumbers() const { return (int)m_RingStart.GetSize(); }
    int GetRingFigureNumber(int ring) const { return m_FigureNum[ring]; }
    // out is emptied (its virtual RemoveAll) and receives copies of the ring's figures in order.
    void GetRing(CFigureArray& out, int ring) const;
    // The ring without its degenerate figures (zero-length lines and arcs, Beziers collapsed to a point,
    // mark points after a dropped figure); Beziers flat in x or y become lines. A ring of one figure keeps
    // it. Returns the number of figures appended to out (which is emptied first).
    int GetNoPointRing(CFigureArray& out, int ring) const;
    tagFIGURE GetFigure(int ring, int index) const {
        return m_FigureArray.GetAt((int)m_RingStart[ring] + index);
    }
    void SetFigure(int ring, int index, const tagFIGURE& figure) {
        m_FigureArray.SetAt(figure, (int)m_RingStart[ring] + index);
    }
    // Appends the rings of other cleaned by GetNoPointRing and closed onto their last point; rings left
    // with fewer than two figures are not added. Returns this set's ring count.
    int NoPointAdd(CRingArray& other);
    // 1 when the set is one ring of one FIG_POINT figure; else 0.
    int IsMarkPoint() const;

    // ---- Builders: each adds one ring with attribute 0 through AddNewRing (CFigureArray&) ----

    // One FIG_POINT figure at p.
    void AddPoint(const CDPoint& p);
    void AddLine(const CDPoint& a, const CDPoint& b);
    // The closed outline of the rectangle with corners p1 and p2 turned by angle about its centre.
    void AddRectangle(const CDPoint& p1, const CDPoint& p2, double angle);
    // Ellipse about centre, semi-axes a >= b, major axis at angle; starts at the end of the major axis.
    void AddEllipse(const CDPoint& centre, double a, double b, double angle);
    // Rectangle with corners p1 and p2, turned by angle, with corners of the given radius: style 0 round
    // (counter-clockwise arcs), 1 inverse (clockwise arcs about the corners), 2 or more cut straight.
    void AddRdRect(const CDPoint& p1, const CDPoint& p2, double radius, double angle, int corner);
    // Lines from point to point; fewer than two points add nothing.
    void AddPolyline(const CDPointArray& points);
    // The polyline closed back to the first point when the last one differs; one point adds nothing.
    void AddPolygon(const CDPointArray& points);
    // Elliptic arc from start to end in direction dir; kind 8 closes it through the centre (a sector),
    // kind 9 by its chord, any other kind leaves it open.
    void AddArc(int kind, CDPoint centre, double a, double b, double angle, const CDPoint& start,
                const CDPoint& end, int dir);
    // Ring sector between the circle through start and end about centre and the circle of radius r; the
    // first, third and fifth arguments are not used.
    void AddFan(int unused1, CDPoint centre, double unused3, double r, double unused5, const CDPoint& start,
                const CDPoint& end, int dir);
    // Cubic Beziers through 3m + 1 points, consecutive curves sharing their ends.
    void AddBezier(const CDPointArray& points);

    // ---- Ring attributes ----

    // The ring's attribute; 0 when the ring has no entry in the attribute table.
    int GetRingAttr(int ring) const;
    // Stores attr (16 bits) for the ring; nothing when the ring has no entry in the attribute table.
    void SetRingAttr(int ring, int attr);
    // Rebuilds the attribute table: one entry attr per ring.
    void SetInitRingAttr(int attr);
    // Every attribute 0 becomes attr.
    void ChangeBaseAttrType(int attr);
    // Every attribute equal to from[j] (the first j that matches) becomes to[j].
    void ChangeAttrType(const CWordArray& to, const CWordArray& from);
    // The distinct attributes in order of first appearance; a single non-zero value gets a 0 appended
    // and gives 1. Returns the number of entries, and 0 (out untouched) for an empty attribute table.
    int GetAttrTypeArray(CWordArray& out) const;
    // Copies every ring of attribute attr into out (passed empty), each keeping attr.
    void GetAttrSmplRing(CRingArray& out, int attr) const;

    // ---- Transforms and measures ----

    // Flag 0: every point of every figure moves by (dx, dy). Otherwise only vertical figures move in x
    // and horizontal ones in y (points 0 and 3 exactly equal in x, or else in y). Nothing for a move below
    // GEOM_EPS in both directions.
    void MoveGraph(double dx, double dy, int flag);
    // Every figure scaled about base; 0 and nothing changed when both factors are within GEOM_EPS of 1.
    int Stretch(const CDPoint& base, double sx, double sy);
    // Every point turned counter-clockwise about the origin (quarter turns exact); nothing below GEOM_EPS.
    void Rotate(double angle);
    // Every point sheared to (x + tan(angle) y, y); nothing below GEOM_EPS.
    void Slop(double angle);
    // Every point of lines, ellipses, arcs and Beziers multiplied by the matrix; mark points stay. Nothing
    // for a null matrix.
    void Change2Dimision(const CMatric* matrix);
    // Every point scaled by (sx, sy), then (flag 0) turned a quarter turn counter-clockwise, then moved
    // by origin.
    void ChangeCor(CDPoint origin, int flag, double sx, double sy);
    // Vertical lines run from rect top to rect bottom, horizontal ones from rect left to rect right.
    // Returns 1.
    int RegularPage(const CDRect& rect);
    // Appends every ring of other mirrored top to bottom within box, each new ring taking its source ring's
    // attribute; a ring without figures adds nothing. The new rings hold the very same doubles as Add
    // followed by MoveGraph(0, -box.top, 0), Stretch(CDPoint(box.left, 0), 1, -1) and
    // MoveGraph(0, box.bottom, 0) would give them, in one pass without the copies; the rings this set held
    // before stay as they are. The figures are stored as this class's AddNewRing (CFigureArray&) stores
    // them, not through the table of virtual operations. Returns this set's ring count.
    int AddMirrored(const CRingArray& other, const CDRect& box);
    // Union of the exact (quick) bounding rectangles of all figures; four zeros without figures.
    CDRect GetOutRect() const;
    CDRect GetQuickOutRect() const;
    // Union of the figures' own extents (GetExtentRect of a figure): the drawing's size and place, without
    // the room the bounding rectangles give an upright or level line; four zeros without figures.
    CDRect GetExtentRect() const;
    // 0 when a ring with figures ends away from its start; else 1 (also for an empty set).
    int IsClose() const;
    // Appends, per figure of every ring, the length from the ring's start to the figure's end.
    void SetInitLength(CArray<double, double>& lengths) const;

    // ---- Members of later groups ----
    // Each group adds its members below under its own heading, in this order: containment and clipping;
    // intersections and distances; selection by attribute and area; nesting and output order; drawing;
    // files and archive forms. Nothing of the members above changes for them.

    // ---- Containment and clipping ----

    // Even-odd test over all rings: 1 inside, or within GEOM_EPS (in x) of the boundary on the line
    // through the point; 0 outside.
    int IsPointInIt(CDPoint point) const;
    // 1 inside, -1 outside, 0 within 0.0001 (in x) of the boundary (unsure is then 0); unsure is 1 when
    // the parities of the crossings left and right of the point differ (the set is open on that line).
    int IsPointInIt(CDPoint point, int& unsure) const;
    // -1 when a middle point of the figure lies outside the set's bounds; otherwise the two-argument
    // IsPointInIt of a middle point of the figure, halving it towards its start while the answer is unsure.
    int IsfigInIt(const tagFIGURE& figure);
    // The first non-zero IsfigInIt over the figures in order; 0 when all are 0.
    int IsfigArrayInIt(CFigureArray& figures);
    // Appends to out the rings that no other ring of the set encloses.
    void GetOutRing(CRingArray& out);
    // Appends to out the pieces of the rings that lie in rect, chained into open rings; 1 when any piece
    // was kept, else 0.
    int CutUnCloseRing(CRingArray& out, CDRect& rect) const;
    // Normalises rect in place, then appends to out the closed rings that result from cutting the set's
    // rings, taken as closed, to rect. 1 when out received a ring, else 0.
    int CutCloseRing(CRingArray& out, CDRect& rect);

    // ---- Intersections and distances ----

    // The length along the ring from its first point to point, which lies on figure index of the ring;
    // lengths is what SetInitLength gave for this set.
    double GetDistToStart(const CArray<double, double>& lengths, int ring, int index, const CDPoint& point) const;
    // The smallest distance from point to a figure of the set; ring and index receive that figure (the first
    // of equal ones) and point the nearest point on it. A set without a measurable figure gives
    // GEOM_NO_DISTANCE with ring and index -1 and point unchanged.
    double GetMinGraphPtDist(CDPoint& point, int& ring, int& index) const;
    double GetMinGraphPtDist(CDPoint& point, int& ring) const;
    // 1 when point lies closer than tolerance to some figure of the set, else 0.
    int IsPtOnIt(const CDPoint& point, double tolerance) const;

    // ---- Selection by attribute and area ----

    // Gives attr to the innermost rings around point (the rings that enclose it and none of the other rings
    // that do). 1 when some ring encloses point, else 0 and nothing changes.
    int SetRingAttr(int attr, const CDPoint& point);
    // Copies into out (through its AddNewRing) the rings of attribute attr, in ring order. In a closed set
    // the rings directly inside each of them follow (the holes of a region), except inside a ring whose own
    // enclosing ring carries attr too; each ring is copied once. The nesting is computed afresh with mode 0
    // or 3, and taken from the previous call with mode 1 or 2 when that call left it for the same number of
    // rings (else computed afresh); mode 2 or 3 releases it afterwards. The third argument is not used.
    void GetAttrAllRing(CRingArray& out, int attr, int unused, int mode);
    // The area a closed set encloses, holes subtracted (each ring flattened within 0.01); 0 for an open set.
    double CalcArea();
    // Number of rings m_pRingNest was made for; it is valid only while it equals the ring count.
    int m_RingNestCount = 0;

    // ---- Nesting and output order ----
    // Free functions, in ringnest.h (GetPropInOut, SortRingIntoOut, SortbyNearDist).

    // ---- Drawing ----

    // Draws the rings straight into dc: a point p goes to (trunc(sx (p.x - origin.x) + 0.5) + offset.x,
    // trunc(sy (p.y - origin.y) + 0.5) + offset.y), curves flattened at one device unit. Closed sets are
    // filled with the DC's brush (when they fit the first point buffer) and every ring is outlined with
    // its pen. Nothing is drawn when neither scale is above 0.
    void Draw(CDC* dc, const CPoint& offset, const CDPoint& origin, double sx, double sy);
    // Marks the editable points of every ring with XOR handles of output: figure ends, ellipse axis ends,
    // the middle of elliptic arcs and the inner Bezier control points, with dashed lines to their ends.
    void DrawKnotRing(CDC* dc, CDrawOutput* output, const CDRect& clip);

    // ---- Files and archive forms ----

    // The archive form (ringfile.h); returns the bytes written. More than 32767 rings or attribute words
    // throw CArchiveException (badIndex) before anything is written.
    ULONG WriteToFile(CArchive& ar);
    // Appends the rings of the archive form through AddNewRing (CFigureArray&); a ring of no figures adds
    // nothing. When m > 0 the m words replace the attribute list. Returns the bytes read. A count that is
    // negative, above RING_MAX_FIGURES or beyond the archive's end throws CArchiveException (badIndex or
    // endOfFile) and leaves the set as it was.
    ULONG ReadFromFile(CArchive& ar);
    // The file form with the version trailer (ringfile.h); more than 65535 rings or attribute words throw
    // CFileException (invalidFile) before anything is written.
    void SaveTo(CFile& file);
    // Appends the rings of the file form (either head; with or without the trailer). A damaged or truncated
    // file throws CFileException (invalidFile or endOfFile) and leaves the set as it was.
    void LoadFrom(CFile& file);
    // Appends the rings of the old 68-byte form, an empty ring for a count of 0; errors as LoadFrom.
    void LoadFromOld(CFile& file);
    // Shape-library records (shapelibrecord.h) with the fixed key, or with a tag's key when flag is
    // non-zero. The readers scale only the rings they read to fit width x height, proportions kept, and
    // append them; a record cut short throws CArchiveException (endOfFile) and appends nothing.
    void SaveTuKu(CArchive& ar);
    void LoadTuKu(CArchive& ar, double height, double width);
    void SaveProfTuKu(CArchive& ar, int flag, const char* tag);
    void LoadProfTuKu(CArchive& ar, double height, double width, int flag, const char* tag);

    // Text bodies for other programs, appended at the file's position, each line ended by CR LF: PostScript
    // path operators in points (the prolog defines "u" and "s"), HPGL in plotter units with the ring
    // attribute + 1 as pen, DXF POLYLINE entities with handles from handle on. Ellipses and elliptic arcs
    // are written as Beziers (line chains in HPGL and DXF); marks only as HPGL lines. 1 when every figure
    // was written; 0 when one was left out (unknown type, coordinate not finite or beyond the format's
    // range). Write errors throw the file's exception.
    [[nodiscard]] int WriteEps(CFile& file);
    [[nodiscard]] int WritePlt(CFile& file);
    [[nodiscard]] int WriteDXF(CFile& file, int& handle);

protected:
    // Releases the nesting buffer and sets the member to null.
    void FreeNestBuffer();
    // Called before a ring's entries are appended to the tables: raises their grow step to the ring
    // count when that count is a power of two from RING_TABLE_GROW on (see RING_TABLE_GROW).
    void GrowRingTables();

private:
    // Appends the ring bookkeeping for figures already appended to the figure array from first on.
    void AppendRingEntry(int first, int count);

    // The containment index (see above), created by the first containment call that wants it.
    friend class ringcontain::ContainIndex;
    mutable std::atomic<ringcontain::ContainIndex*> m_pContainIndex{nullptr};
    // Releases the containment index; the next containment call starts afresh.
    void DropContainIndex();
};

// Every ring of in as a ring of segments in out (emptied first): curves are flattened within step, and
// each segment carries in its flag the index within its ring of the figure it comes from. source
// (emptied first) receives, per ring of out, the index of the ring of in it comes from. Rings that give
// no segment, or one segment whose ends meet, are left out.
GEOMSHAPE_API void GetLineRing(CRingArray& out, CWordArray& source, CRingArray& in, double step);
// Ring ring of in flattened as GetLineRing flattens it, as points: the start of its first segment, then
// the end of every segment (out is emptied first; a ring whose segments reach no farther than its start
// gives none). The ring is not limited to RING_MAX_FIGURES segments. Returns the number of points.
GEOMSHAPE_API int GetLineRingPoints(CDPointArray& out, CRingArray& in, int ring, double step);
