// The element set: every element of a drawing, with its sub-sets, selection, locks, drawing order, undo
// link and design palette.
//
// Elements have int ids (-1 none), given in increasing order and never reused while the set lives (but for
// the ids an edit gave before it was refused and taken back, CUndoRedo::RefuseGroup, which nothing names);
// the ids are part of the stored body, so paths and undo entries that name an element by id stay bound
// across storing and loading. Each element lies in one sub-set (set numbers below) at an index inside it, on a
// page, with attribute bits (ELE_ATTR_...). Removing an element hides it and keeps it whole, so that undo
// gives it back under its id; hidden elements take part in nothing else.
//
// Drawing order: elements are drawn bottom first; a new element goes on top.
//
// Picking rules (ChangeSlctStatus, GetNearEleGraph, GetCursorStatus):
// - An element is under a point when the point lies closer than the tolerance to its outline (graph
//   elements), or inside its rectangle grown by the tolerance (pictures and tables). Of several, the one
//   with the nearest outline wins, and of equally near ones the upper one.
// - Locked elements and elements of other pages are never picked, by point or by rectangle.
// - Click: without Shift the selection becomes the element under the point alone, or empty on nothing;
//   with Shift the element under the point is added to the selection, or taken out when it was selected,
//   and a Shift click on nothing changes nothing.
// - Rectangle: the elements whose rectangles lie wholly inside it. Neither key: they become the
//   selection; Shift: they are added; Ctrl: they are taken out; Shift and Ctrl: each changes its state.
// - The selection keeps the order in which elements were selected.
//
// Hit codes of GetCursorStatus, with the selection frame F (the union of the selected elements'
// rectangles of the page) and the tolerance t; id receives -1 unless said otherwise:
//   2 (left, top), 4 (left, bottom), 6 (right, top), 8 (right, bottom): within t of that corner of F;
//   3, 7, 10, 12: within t of the middle of the left, right, top, bottom edge;
//   20, 21, 22: a table that is the only selected element: 20 within t of an inner row line, 21 of an
//     inner column line, 22 inside a cell; id the table's id (tested after the handles);
//   14: the rotation request, outside a corner of F beyond the corner handle: between t and 3 t from the
//     corner along both axes;
//   5, 9, 11, 13: the move grips, within t of the left, right, top, bottom edge elsewhere;
//   1: inside F; or, outside F, on an element of the page that can be picked (id that element).
//   0: nothing.
// Smaller y is "top", as the views show it.
//
// Offsets of the element set's own (ChangeGraphBolder, ChangeEleBold) are described at their calls.
#pragma once

#include "colormanage.h"
#include "eleborder.h"
#include "recordcollects.h"
#include "drawoutput.h"
#include "graphset.h"
#include "imageset.h"
#include "recordkeep_api.h"
#include "tableset.h"

#include <limits>
#include <map>
#include <memory>
#include <vector>

class CUndoRedo;
class CTextSet;
class CBasePath;
class CPathManager;
class CLaserImagePath;
class ElePens;

// Set numbers.
inline constexpr int ELESET_GRAPH = 0;
inline constexpr int ELESET_TEXT = 1; // reserved for the text set
inline constexpr int ELESET_TABLE = 2;
inline constexpr int ELESET_IMAGE = 3;

// Set kinds of MorGetSetIndex.
inline constexpr int ELEKIND_GRAPH = 1;
inline constexpr int ELEKIND_TEXT = 2;
inline constexpr int ELEKIND_TABLE = 3;
inline constexpr int ELEKIND_IMAGE = 4;

// Attribute bits.
inline constexpr DWORD ELE_ATTR_LOCKED = 2;
inline constexpr DWORD ELE_ATTR_EDITING = 8;

// Version of the body that Serialize stores; version 1 bodies (without paths) are still read.
inline constexpr DWORD ELESET_BODY_VERSION = 2;
inline constexpr DWORD ELESET_BODY_VERSION_NO_PATHS = 1;
// The body written when an element has a border record: version 2 with each element's border after its
// paths (see the README).
inline constexpr DWORD ELESET_BODY_VERSION_BORDERS = 3;
// Versions of the older body that SerializeOld reads: 101 alone, 102 and later followed by the guide lines.
inline constexpr DWORD ELESET_OLD_BODY_FIRST = 101;
inline constexpr DWORD ELESET_OLD_BODY_HINT_LINES = 102;
// Element ids run from 0 below this limit: the set gives no id at or beyond it, and a body whose next id
// passes it is refused, so what a body can make the set reserve stays small.
inline constexpr int ELESET_ID_LIMIT = 1 << 20;
// The document version whose path records the body holds (the path model's newest record form).
inline constexpr int ELESET_PATH_RECORD_VERSION = 219;
// Leads the ring covers after an element's paths in the body, when any of its paths has one ("RCOV").
inline constexpr DWORD ELESET_RING_COVER_MARK = 0x564F4352;
// Leads the area clips after an element's paths (and their ring covers), when any of its paths has one
// ("CLIP").
inline constexpr DWORD ELESET_AREA_CLIP_MARK = 0x50494C43;

class RECORDKEEP_API CEleSet {
public:
    CEleSet();
    // A set with the given palette, not read from the system parameter file (the clipboard, tests).
    explicit CEleSet(const CColorManage& palette);
    CEleSet(const CEleSet&) = delete;
    CEleSet& operator=(const CEleSet&) = delete;

    // ---- Virtual operations, in the order of the table of virtual operations ----

    // 1. Every element of the page, bottom first, in its palette colour; screen 1 draws on the screen with
    //    the DC's raster operation, 0 prints (the raster operation is set to copy and restored).
    virtual void DrawAllEle(CDC* dc, CDrawOutput* output, CDRect& visible, int page, int screen);
    // 2. The same in one colour.
    virtual void DrawAllEleOneColor(CDC* dc, CDrawOutput* output, CDRect& visible, int page, int screen,
                                    COLORREF colour);
    // 3. The elements of the page whose colour index is colourIndex (-1 all), only the selected ones when
    //    selectedOnly is set, in their palette colours: the output views' drawing.
    virtual void DrawColorEle(CDC* dc, CDrawOutput* output, CDRect& visible, int page, int colourIndex,
                              int selectedOnly);
    // 4. One element with the DC's current raster operation.
    virtual void DrawEle(CDC* dc, CDrawOutput* output, CDRect& visible, int id);
    // 5. An element's measure box in XOR: with its border record on, its rectangle grown by the record's
    //    distances in the record's colour; else its rectangle with a tick at the middle of each side.
    //    A repaint of the screen (DrawAllEle) draws the boxes of the elements whose border is on.
    virtual void DrawMeasureBox(CDC* dc, CDrawOutput* output, CDRect& visible, int id);
    // 6. The hit test (see the top of this file).
    virtual int GetCursorStatus(CDPoint point, double tolerance, int page, int& id);
    // 7. The element under the point (picking rules); -1 when none.
    virtual int GetNearEleGraph(CDPoint point, int page, double tolerance);
    // 8. The union of the selected elements' rectangles; four zeros without a selection.
    virtual CDRect GetAllSlctRectOut();
    // 9. The union of the rectangles of the page's elements; four zeros without elements.
    virtual CDRect GetAllOutRect(int page);
    // 10. The selection marks: a handle at the corners of every selected element of the page (XOR).
    virtual void DrawSlctFlag(CDC* dc, CDrawOutput* output, CDRect& visible, int page);
    // 11. The handles of the selection frame of the page (XOR).
    virtual void DrawSlctRect(CDC* dc, CDrawOutput* output, CDRect& visible, int page);
    // 12. The union of the rectangles of the page's elements of colourIndex (-1 all), only the selected
    //     ones when selectedOnly is set.
    virtual CDRect GetOutputEleRectOut(int page, int selectedOnly, int colourIndex);
    // 13. The lock marks: a cross at the corners of every locked element of the page (XOR).
    virtual void DrawLockFlag(CDC* dc, CDrawOutput* output, CDRect& visible, int page);
    // 14. The element's outline rings appended to out: a graph element's rings, a table's frame and
    //     lines, a picture's rectangle. 0 for an id the set does not hold.
    virtual int GetRealGraphRing(CRingArray& out, int id);
    // 15. One element's rectangle; four zeros for an id the set does not hold.
    virtual CDRect GetEleRect(int id);
    virtual ~CEleSet();

    // ---- Sub-sets ----

    CGraphSet* GetGraphSet() { return &m_graphSet; }
    CImageSet* GetImageSet() { return &m_imageSet; }
    CTableSet* GetTableSet() { return &m_tableSet; }
    // The text set, owned by the set: its blocks are the entries of the text elements.
    CTextSet* GetTextSet() { return m_textSet.get(); }
    // The document's path manager, owned by the set; its paths name their elements by id. The paths follow
    // their elements: a move moves them, a stretch, matrix transform or exchange (the undo of either) works
    // them out again from the element as it now is, and a removed element's paths leave the manager with it
    // and come back when undo shows the element again (the set keeps them meanwhile).
    CPathManager* GetPathManager() { return m_pathManager.get(); }
    // How the rings of an element made from others are traced to the rings they come from (RingOrigins):
    // InPlace, ring for ring when the counts agree (an outline rewritten ring by ring), else as ByShape;
    // ByShape, each ring to the source ring most of its length belongs to: a piece lying on a source ring
    // (within kRingOnOutline) to that ring, one lying on none to the innermost source ring whose region
    // holds it, one outside every region to the nearest ring; Nearest, as ByShape without the region rule
    // (offsets, each ring drawn beside the ring it comes from).
    enum class RingMatch { InPlace, ByShape, Nearest };
    // A ring lies on another where its figures' middle points are no farther from it than this (mm).
    static constexpr double kRingOnOutline = 0.05;
    // Gives element toId copies of the paths of element fromId (live or removed) that cut the rings toId's
    // rings come from, each covering just those of toId's rings and worked out from them: an element
    // rewritten as a new one keeps its paths, each ring the paths of the shape it came from, while the
    // removed one keeps its own for undo. The second form is told the ring of fromId each ring of toId
    // comes from (-1: none). Returns the number of paths given.
    //
    // Every copy is made before any is given, all or none: where one cannot be made whole (an engraving
    // whose picture finds no memory for its copy), toId gets none, -1 is returned, and the open undo group
    // is refused with the reason (CUndoRedo::RefuseGroup), so the edit that replaced fromId by toId is taken
    // back when the group closes. Without an open group the caller has to undo its edit itself.
    //
    // A path along outlines (a cut) goes to every new element with a ring carrying part of the outline it
    // works on, covering those rings; a ring carrying the worked outlines of several shapes or rings takes
    // the paths of the one it follows most, so that no ring is worked twice; a ring along none of the
    // sources' outlines goes by the ring it comes from (match, fromRings). A path over an area (a sweep)
    // goes to each new element whose region (even-odd) holds part of the region it worked before, covering
    // just that part (its ring cover where the rings enclose just it, else an area clip): holes and what
    // the edit took away are not worked; of elements lying inside one another each works its region
    // without the smaller ones', so no area is worked twice. A path that goes nowhere is told in a line
    // naming its element (TellLeftOut); undo gives it back with its element.
    int CarryPaths(int fromId, int toId, RingMatch match = RingMatch::InPlace);
    int CarryPaths(int fromId, int toId, const std::vector<int>& fromRings);
    // Element toId is element fromId reshaped by itself (its knots moved, added, deleted, joined or broken,
    // its corners rounded, its outline turned round or started elsewhere): it gets fromId's paths as
    // CarryPaths(fromId, toId) gives them, but for a sweep, which goes with the shape rather than keeping
    // to the area swept before: one that swept the whole region of its rings sweeps the whole region of
    // the rings they became (holes left unswept); one kept to part of the shape (an area clip) keeps that
    // part moved with the shape where every knot moved alike, else cut to the new region. A sweep whose
    // rings have no area left is told, as CarryPaths tells it. All or none (-1), as CarryPaths.
    int ReshapePaths(int fromId, int toId);
    // Gives each of the pieces cut from element fromId its paths as CarryPaths does, except that a path
    // along no rings of its own (a picture's engraving) goes whole to exactly one piece: the one holding
    // most of the outline of the rings it came with; where no piece has a ring coming from them, the one
    // whose region covers most of its picture, else the first. The second form is told, for each piece,
    // the ring of fromId each of its rings comes from (-1: none).
    // All pieces or none (-1, as above).
    int CarryPaths(int fromId, const std::vector<int>& pieces, RingMatch match);
    int CarryPaths(int fromId, const std::vector<int>& pieces, const std::vector<std::vector<int>>& fromRings);
    // Gives element toId copies of the paths of the sources (live or removed), which keep their own, as
    // CarryPaths gives them (rework: rings traced ByShape, else InPlace against the sources' rings one
    // after the other). The n-th path of a kind and settings that an earlier source also had as its n-th
    // is joined into that one's copy: toId gets one path where the sources had one each, covering the
    // rings of all of them. Without rework, a copy of one source's path whose rings keep their order
    // keeps its place as it lies. Returns the number of paths given; -1 when one could not be made whole,
    // as CarryPaths refuses. An engraving goes to toId whether or not any of its rings comes from the
    // rings the engraving came with (a picture united with a frame around it).
    int JoinPaths(const std::vector<int>& sources, int toId, bool rework);
    CColorManage* GetColorManage() { return &m_palette; }

    // ---- Elements ----

    // A new element for entry index of set number setIndex on page; returns its id, -1 for an unknown set,
    // an index the sub-set does not hold, or when every id below ELESET_ID_LIMIT has been given. The last
    // argument is not used.
    int AddAnEle(int setIndex, int index, int page, int unused);
    // Hides the element (kept whole for undo), takes it out of the selection and the lock list. 0 for an id
    // the set does not hold.
    int RemoveEle(int id);
    int IsEleValid(int id) const;
    int GetEleSetIndex(int id) const;
    int GetEleTypeID(int id) const;
    int GetElePage(int id) const;
    // Element ids of the page in drawing order (bottom first); returns the count. The word form adds only
    // ids below 65536 and returns the number it added.
    int GetAllEleID(CDWordArray& ids, int page);
    int GetAllEleID(CWordArray& ids, int page);
    int GetEleNumber() const;
    DWORD GetEleAttr(int id) const;
    int SetEleAttr(int id, int attr);
    int ClearEleAttr(int id, int attr);
    // The colour index of an element's attribute record; 0 for pictures and tables.
    int GetEleColorIndex(int id);
    // Empties the set: elements, sub-sets, selection, locks, the path manager's paths; ids start again
    // from 0.
    void RemoveAll();

    // ---- Locks ----

    // Adds the selected elements to the lock list (those not yet in it); returns the list's size.
    int AddNewSelLockObj();
    // Empties the lock list (the attribute bits stay as they are).
    void UnselLockObj();
    int GetLockObjNumber() const { return (int)m_locks.size(); }
    int GetLockObjID(int i) const;

    // ---- Drawing order ----

    int MoveEleTopLayer(int id);
    int MoveEleBottomLayer(int id);
    // One place up (towards the top) or down.
    int MoveEleNextLayer(int id);
    int MoveElePrevLayer(int id);
    // The element's place in the drawing order, 0 at the bottom; -1 for an id the set does not hold.
    int GetEleLayer(int id) const;

    // ---- Selection ----

    int GetSelEleNumbers() const { return (int)m_sel.size(); }
    int GetSelEleID(int i) const;
    int GetRealSelEleArray(CDWordArray& ids);
    int GetRealSelEleArray(CWordArray& ids);
    void ClearSelElements() { m_sel.clear(); }
    // Appends an element to the selection; 0 when it is not held or already selected.
    int AppendNewSelEleID(int id);
    int IsEleSelected(int id) const;
    // Removes the selected elements, recording each (kind 2) in the undo journal.
    int RemoveAllSlct();
    // By point and by rectangle (picking rules); both return the selection count.
    int ChangeSlctStatus(CDPoint point, int page, double tolerance, int shift);
    int ChangeSlctStatus(CDRect rect, int page, int shift, int ctrl);

    // ---- Queries ----

    // The element's own extent: a graph element's the union of its figures' extents (CRingArray::
    // GetExtentRect), which gives an upright or level line no width; a table's, picture's or text's its
    // rectangle. Unlike the rectangles above, which picking, hit tests and repaints use, it is the size and
    // place the user reads and the commands that size, place or count copies work with. Four zeros for an
    // id the set does not hold.
    CDRect GetEleExtent(int id);
    // The union of the selected elements' extents; four zeros without a selection.
    CDRect GetAllSlctExtent();
    // The unions of extents that GetOutputEleRectOut and GetAllOutRect give of rectangles: what an output
    // of the page spans and the pitch of its copies.
    CDRect GetOutputEleExtent(int page, int selectedOnly, int colourIndex);
    CDRect GetAllExtent(int page) { return GetOutputEleExtent(page, 0, -1); }

    // The outline rings with every ring's attribute word set to the element's colour index, curves as
    // lines and Beziers, appended to out (the caller's own copy, to change). A text's is the one its layout
    // keeps (CTextSet::GetKeptPureTextRings), copied.
    int GetRealPureGraphRing(CRingArray& out, int id);
    // The same outline for a caller that only reads it: a text's kept outline itself, no copy; any other
    // element's made into scratch (emptied first), and scratch emptied for an id the set does not hold.
    // Never null. Read only: valid until the next call on the set (another text's layout may let it go).
    CRingArray* ReadPureGraphRing(int id, CRingArray& scratch);
    // The centre of an element of graph kind 6 to 9 (its first ellipse or arc figure); 1 when it has one.
    int GetRadiusCenter(int id, CDPoint& centre);

    // ---- Edits (recorded in the undo journal by themselves unless said otherwise) ----

    // Moves and stretches are recorded by the caller.
    int MoveEle(int id, CDPoint offset);
    // MoveEle with a graph element's points placed on the decimals of each coordinate and the offset
    // (PlaceOnDecimals, decimalplace.h): the move that lays an imported drawing on the page.
    int MoveEleOnDecimals(int id, CDPoint offset);
    int StretchEle(int id, CDPoint& base, double sx, double sy);
    // The matrix applied to element id (pictures and tables: to their rectangle; texts stay texts, see
    // textset.h); recorded as an exchange. 0 when nothing changed: a text along a graphic (it follows its
    // graphic), a matrix that would flatten a text, or a picture whose copy for undo finds no memory (which
    // refuses the open undo group, CUndoRedo::RefuseGroup).
    int Trans2DimEle(CMatric* matrix, int id);
    // A copy of element id put into dest (this set or another, the clipboard) on page; returns the
    // copy's id, -1 when id is not held. Not recorded; the last argument is not used. A copy of an element
    // held that cannot be made (no memory for a picture's copy, no id left) is -1 too, with the reason in
    // GetCopyFailure, and refuses dest's open undo group (CUndoRedo::RefuseGroup): a paste or duplication
    // that cannot make every copy is taken back whole.
    int CopyEleToDest(CEleSet* dest, int id, int page, int unused);
    // Why the last CopyEleToDest of an element held failed; empty after one that succeeded.
    CString GetCopyFailure() const { return m_copyFailure; }
    // Cuts every selected graph element of the page along a line through p1 and p2 (the whole line), the
    // outline of the rectangle of corners p1 and p2 turned by angle about its centre, or the ellipse of half
    // axes a (along angle) and b: closed elements fall into the regions on either side, open ones into
    // pieces. The pieces replace the element (its colour, graph kind 14) and are selected. Returns the number of
    // new elements.
    int CutSelByLine(int page, CDPoint p1, CDPoint p2);
    int CutSelByRect(int page, CDPoint p1, CDPoint p2, double angle);
    int CutSelByEllipse(int page, CDPoint centre, double a, double b, double angle);
    // Splits every selected graph element of the page by the closed rings: the parts inside and outside
    // them, piece by piece.
    int SplitSlctEle(int page, CRingArray& rings);
    // The selected graph elements of the page (two or more) become one element: CombEles mode 0 the union
    // of their regions, 1 the intersection, 2 the first selected minus the others; CombineSelEles the
    // exclusive or (what an odd number of them covers). The result takes the first one's colour and is
    // selected; the sources are removed. Returns the new id, -1 when nothing was made.
    int CombEles(int page, int mode);
    int CombineSelEles(int page);
    // Offset contours beside element id: count contours (at least 1), the k-th offset by k x distance / 2
    // from the outline (the distance is the full width of the border, as GetBorderData takes it); direction
    // 0 outwards (grows the region), 1 inwards; style 1 round corners, 0 mitred; keepSource 0 removes the
    // source. Each contour set becomes one element of the colour. Returns the number of new elements.
    int ChangeGraphBolder(void* progress, int id, double distance, int colour, int direction, int keepSource,
                          int count, int style);
    // The outline drawn bold: a band of the width around every ring of element id (half on each side)
    // becomes a new element of the colour; outerOnly 1 keeps only the band's outer contours (the region
    // grown by half the width), 0 both sides of the band. The fourth argument is not used; style as above.
    // Returns the new id, -1 when nothing was made.
    int ChangeEleBold(int id, double width, int colour, int unused, int outerOnly, int style);
    // Every selected graph element gets the colour index (recorded as exchanges). Returns the count.
    int ChangeSelColorIndex(int index);

    // ---- Texts ----

    // The text blocks of the selected elements (a text element's own block, the blocks related to a graph
    // element), in selection order, each once; returns the count.
    int GetSelTextIDArray(CWordArray& blocks);
    // The same for one element.
    int GetSelTextIDArray(int id, CWordArray& blocks);
    // The first text block of element id (see above); -1 for none.
    int GetRelTextID(int id);
    // The set that relates graph entries to their text blocks.
    CTextSet* GetRelBaseSet() { return m_textSet.get(); }
    // The element of text block index; -1 when no live element holds it.
    int GetTextRelEleID(int block) { return GetEleIDbyTypeID(ELESET_TEXT, block); }
    // The live element of entry index of set number set; -1 for none.
    int GetEleIDbyTypeID(int set, int index);
    // Every selected, unlocked text element becomes one graph element of its outlines joined where they
    // overlap (the union of its characters' regions), in its colour, and is selected in its place.
    // Recorded. Returns the number of texts changed.
    int DelIntersect();
    // The first selected text element is laid along the first ring of the first selected graph element:
    // the record's 16-bit value at byte 20 is the placement (0 start, 1 middle, 2 end), at byte 22 the
    // side (non-zero: the characters hang below the curve), the 32-bit value at byte 28 non-zero runs the
    // text from the curve's end. Recorded as an arrangement change. 1 when something changed.
    int ChangeSelTextToCurve(tagCURVELAYOUTPARA* para);
    // Works the element's paths out again over its outline as it now is, each over the rings it covers
    // (an image path from its picture). For a change made in place that moves the outline, such as a
    // text's layout, font or letters; nothing is recorded (the undo's exchange reworks them likewise).
    // Returns the number of paths left as they were because their cover names a ring the outline lacks.
    int RecalcElePaths(int id);

    // ---- Clipboard and page copies ----

    // Empties the set as RemoveAll does, and its text set's clipboard text.
    void ClearMyself();
    // One copy of the elements ids (a page), each put on page and moved by (dx, dy); the copies of the
    // text blocks textBlocks[k] take the text cells[k] (blocks without a cell keep theirs). Every copy is
    // recorded as added and moved in the undo journal's open group. The progress window and the source
    // texts' character counts (lengths) are not used. Returns the number of copies made.
    int ReplaceCopy(CWnd* view, CWnd* progress, const CDWordArray& ids, const CWordArray& textBlocks,
                    const CStringArray& cells, const CDWordArray& lengths, double dx, double dy, int page);

    // ---- Undo ----

    // Links the set and the journal both ways; null unlinks.
    void SetUndoRedo(CUndoRedo* undo);
    CUndoRedo* GetUndoRedo() const { return m_pUndo; }

    // ---- Body ----

    // Stores or loads the body (format in the library's README). Loading replaces the set; a damaged body
    // throws CArchiveException and leaves the set empty. The undo journal is emptied by a load.
    void Serialize(CArchive& ar);
    // Loads the older body (format in the library's README); nothing when storing. Failures as Serialize.
    void SerializeOld(CArchive& ar);
    // The body version of the last body loaded or stored (ELESET_BODY_VERSION_BORDERS when it held border
    // records).
    DWORD GetBodyVersion() const { return m_bodyVersion; }

    // ---- Drawings of other programs (eleexchange.cpp, eleeps.cpp, eledxf.cpp)

    // PostScript, HPGL and DXF have y pointing up: a file's point (x, y) is the design's (x, H - y), and the
    // design's (x, y) is written as (x, H - y), H being the page height given (the height of the page read
    // into or written), so that an export read back into a page of the same size comes back in place.
    //
    // Reads the paths an EPS, PS or (older) AI file paints, as Ghostscript's interpreter runs it (points,
    // y up; cut by the file's clipping paths; text other than Type 3 glyphs, and images, left out) as one
    // new graph element on page, coloured with the palette's current colour; added receives its extent
    // (GetEleExtent), by which the caller places it and sizes the page. Returns the new element's id, -1 when the file cannot be opened or holds nothing that
    // draws (added left alone). The file comes from outside: what cannot be read is stepped over, never
    // read past, and the interpreter sees none of the user's files. A file that the interpreter stops on
    // (an error, or beyond its time or memory limit), one larger than 256 MiB, one that makes more than
    // 4000000 figures or holds a coordinate beyond 10^6 mm, adds nothing and gives -1 (GetImportMessage
    // then says why).
    int ProcessEpsFile(const CString& path, int page, CDRect& added, double pageHeight);
    // Reads the outlines of a DXF file (its entities and the blocks they insert, in the units its header
    // names) onto page, one new graph element per visible layer, coloured with the palette's current
    // colour. Pieces whose ends meet are joined. added receives the extent of all it added. Returns the
    // id of the first new element, -1 when the file cannot be opened, holds nothing that draws, or is
    // refused (GetImportMessage then says why; nothing is added). Entities of kinds it does not read
    // (text, hatches and the others) are counted by kind in GetImportMessage.
    int ProcessDXFFile(const CString& path, int page, CDRect& added, double pageHeight);
    // Why the last ProcessEpsFile or ProcessDXFFile refused its file ("it holds ..."), or, for a DXF file,
    // what it left out ("it left out 3 entities ..."); empty when neither.
    const CString& GetImportMessage() const { return m_importMessage; }
    // WriteEps writes a whole EPS file of the page's graph, text and table outlines (pictures are left
    // out): the EPSF-3.0 head with the drawing's bounding box (points, y up, for a page of rect's height),
    // the body of CRingArray::WriteEps and a showpage. WritePlt and WriteDXF append the bodies of those
    // outlines (CRingArray::WritePlt, WriteDXF with handles from 63 on) at the file's position, y up for a
    // page of pageHeight. 1 when every outline was written whole.
    [[nodiscard]] int WriteEps(CFile& file, int page, CDRect& rect);
    [[nodiscard]] int WritePlt(CFile& file, int page, double pageHeight);
    [[nodiscard]] int WriteDXF(CFile& file, int page, double pageHeight);

private:
    friend class CUndoRedo;
    struct Element {
        int set = -1;
        int index = -1;
        int page = 0;
        DWORD attr = 0;
        bool live = false;
    };
    const Element* Find(int id) const;
    Element* Find(int id);
    // Undo journal's operations.
    int HideEle(int id);
    int ShowEle(int id);
    int ExchangeEle(int id, int other);
    int DuplicateEntry(int set, int index);
    int MoveEleToEnd(int id, bool top);
    // The union of the elements' rectangles (extents); four zeros for none.
    CDRect UnionOfRects(const std::vector<int>& ids, bool extents = false);
    // The live elements of the page, only the selected ones when selectedOnly is set, of colourIndex (-1
    // all), in drawing order.
    std::vector<int> OutputIds(int page, int selectedOnly, int colourIndex);
    // pens: the pens of a drawing pass (one per colour, kept selected between elements); without them the
    // element makes its own pen and restores the DC's.
    void DrawOne(CDC* dc, CDrawOutput* output, const CDRect& visible, int id, const COLORREF* colour,
                 ElePens* pens = nullptr);
    void RecordAdded(int id);
    void RecordRemoved(int id);
    // Replaces graph element src by the numbered pieces of result (one element each); each piece gets copies
    // of src's paths worked out from its own outline, while src keeps its own for undo.
    int ReplaceByPieces(int id, CRingArray& pieces, std::vector<int>& made);
    int CutSelByRegion(int page, CRingArray& cutter);
    int Combine(int page, int operation);
    struct GridEntry;
    // Spatial index of the live elements of each page, rebuilt when the set changed: the elements whose
    // rectangles meet area (and those spanning many cells).
    void Candidates(int page, const CDRect& area, std::vector<GridEntry>& found);
    void Touch() { m_indexDirty = true; }
    int PickAt(CDPoint point, int page, double tolerance, bool lockedToo);
    // Distance from point to the outline of graph element id (entry index) when some figure lies within
    // bound of it, else GEOM_NO_DISTANCE; measured through the element's pick summary. The measuring stops
    // early, answering the nearest distance so far, once that is below stopBelow and at most stopAtMost
    // (the outline's distance is then too).
    double OutlineDistance(int id, int index, const CDPoint& point, double bound,
                           double stopBelow = -std::numeric_limits<double>::infinity(),
                           double stopAtMost = std::numeric_limits<double>::infinity());
    // The elements after the body's head, as Serialize and SerializeOld read them.
    void LoadElements(CArchive& ar, bool withPaths, bool withBorders = false);
    // Returns the highest ring place a cover of the element's paths names, -1 for none.
    int LoadPaths(CArchive& ar, int id);
    // The ring covers of the element's paths at those places of the path list, behind their archive:
    // nothing when none has one, else the mark, int32 entry count, then per covered path its int32 place
    // among the paths the reader makes, int32 ring count and the int32 rings, ascending. Then their area
    // clips: nothing when none has one, else ELESET_AREA_CLIP_MARK, int32 entry count, then per clipped
    // path its int32 place and the clip's rings in their archive form (CRingArray::WriteToFile).
    void WriteRingCovers(CArchive& ar, const int* places, int count);
    void WriteCovers(CArchive& ar, std::vector<std::pair<int, std::vector<int>>>& covered, int element);
    // The covers of the paths read from first on; anything out of order or bounds throws. Returns the
    // highest ring place named.
    int ReadRingCovers(CArchive& ar, int first, unsigned bytes);
    // The area clips of the paths read from first on: each on an area path, in order, closed rings with
    // area; anything else throws.
    void ReadAreaClips(CArchive& ar, int first);
    // Throws when a ring place a cover names lies beyond its element's outline: per element id, the
    // highest place named. Called once the body's elements are all read (a text along a graphic is laid
    // out along its graph only then).
    void CheckRingCovers(const std::vector<std::pair<int, int>>& highest);
    // The outline (GetRealPureGraphRing) of a live or a hidden element.
    int OutlineOf(CRingArray& out, int id);
    // The same to read (ReadPureGraphRing).
    CRingArray* ReadOutlineOf(int id, CRingArray& scratch);
    // For each ring of made, the ring of from it comes from (match ByShape or Nearest); -1 when from is
    // empty.
    static std::vector<int> RingOrigins(CRingArray& made, CRingArray& from, RingMatch match);
    // For each ring of made, the length of its figures that lies on each ring of from (within
    // kRingOnOutline, the nearest ring).
    static std::vector<std::vector<double>> RingShares(CRingArray& made, CRingArray& from);
    // The line that tells a path of an edit's sources was given to none of the new elements, with the
    // reason: without takers, its area (area: a sweep) or its outline (a path along outlines) is all gone
    // from what the edit made; with takers, what the edit made of it went to them: the rings (rings: how
    // many) carrying its outline are cut with the settings of the takers, whose outlines they mostly
    // follow, or the area it worked is swept with the settings of the takers, whose shapes come before it
    // in the selection.
    static CString LeftOutLine(CBasePath& path, bool area, const std::vector<CBasePath*>& takers = {},
                               int rings = 0);
    // Tells the line with the open undo group (CUndoRedo::TellGroup), else at once.
    void TellLeftOut(const CString& line);
    // A copy of a path made for an element and not yet in the manager; calc when it is to be worked out
    // from the element's rings once given.
    struct GivenPath {
        std::unique_ptr<CBasePath> path;
        int toId = -1;
        bool calc = false;
        std::shared_ptr<CRingArray> rings;
    };
    // CarryPaths and JoinPaths: the paths of the sources given to the new elements (targets; a source
    // among them is passed over). fromRings, when given, names for each target the origin of each of its
    // rings. MakeGivenPaths appends the copies to given; false (with the group refused) when one could not
    // be made whole, or an engraving has no target to go to. AddGivenPaths hands them to the manager and
    // works them out; returns how many.
    // reshaped: one source reshaped by itself into one target (ReshapePaths).
    int GivePaths(const std::vector<int>& sources, const std::vector<int>& targets, RingMatch match,
                  const std::vector<std::vector<int>>* fromRings, bool keepPlace, bool reshaped = false);
    bool MakeGivenPaths(const std::vector<int>& sources, const std::vector<int>& targets, RingMatch match,
                        const std::vector<std::vector<int>>* fromRings, bool keepPlace,
                        std::vector<GivenPath>& given, bool reshaped = false);
    int AddGivenPaths(std::vector<GivenPath>& given);
    // A copy of one of fromId's paths could not be made whole: the open group is refused.
    void RefuseCarry(CBasePath& copy, int fromId);
    // An engraving of the sources has no new element to go to: the open group is refused.
    void RefuseNowhere(CBasePath& path);
    // An element added by a refused group, taken back: the paths it was given, parked with it, and its
    // entry go, and the highest id goes back to be given again (nothing else names it).
    void ForgetEle(int id);
    // The backup entry an exchange of element id kept for undo, taken back with a refused group: nothing
    // names it any more, and it goes with its memory.
    void ForgetBackup(int id, int other);
    // Lets entry index of sub-set set go (CSubSetStore::DropItem), with the carried places kept for it.
    void DropEntry(int set, int index);
    void ParkPaths(int id);
    void UnparkPaths(int id);
    // The engravings carried onto element id from a picture combined with it (none on a picture element,
    // whose engraving is made again from its picture). A stretch or turn of the element places them as the
    // picture would be placed; an undo of a turn puts back where they lay (CarriedPlaces).
    std::vector<CLaserImagePath*> CarriedEngravings(int id);
    // The paths of element id with an area clip, which a stretch or turn of the element moves with it; an
    // undo of a turn puts back where they lay (CarriedPlaces).
    std::vector<CBasePath*> ClippedPaths(int id);

    CColorManage m_palette;
    CGraphSet m_graphSet;
    CImageSet m_imageSet;
    CTableSet m_tableSet{this};
    std::unique_ptr<CTextSet> m_textSet;
    std::unique_ptr<CPathManager> m_pathManager;
    std::unique_ptr<CPathManager> m_parkedPaths; // the paths of removed elements, kept for undo
    // Where an element's carried engravings lay when its entry was kept for an exchange (a turn's undo):
    // by the kept entry's set and index, with the element's rectangle then, which tells a stale record.
    struct CarriedPlaces {
        CDRect elementRect;
        std::vector<CDRect> rects;
        // The area clips of the element's paths (ClippedPaths), as they lay.
        std::vector<std::shared_ptr<CRingArray>> clips;
    };
    std::map<std::pair<int, int>, CarriedPlaces> m_carriedPlaces;
    // Where the carried engravings lie now, with the element's rectangle; nothing when there are none.
    CarriedPlaces PlacesOf(int id, const std::vector<CLaserImagePath*>& carried);
    // Keeps the places with the entry (set, index) kept for an exchange; none kept forgets what was.
    void KeepCarriedPlaces(std::pair<int, int> entry, CarriedPlaces places);
    CUndoRedo* m_pUndo = nullptr;
    std::vector<Element> m_elements; // by id, up to the highest id held
    // The next id the loaded body named; ids between the highest held one and it belong to elements removed
    // before the body was stored, and the body stored again names at least this next id.
    int m_nextIdFloor = 0;
    std::vector<int> m_order;        // ids, bottom first, hidden ones included
    std::vector<int> m_sel;
    std::vector<int> m_locks;
    DWORD m_bodyVersion = ELESET_BODY_VERSION;
    CString m_importMessage; // why the last import refused its file, or what it left out

    // An element in a cell of the grid, with its rectangle (normalised), so that a query tests the
    // rectangle without looking the element up; flipped when the element's own rectangle is not
    // normalised (a pick then reads it as it stands). For a graph element, where its entry and its first
    // figures lay when the grid was made: a pick asks for that memory ahead while it follows the element's
    // own way to them. These addresses are never read through (one gone stale costs a wasted fetch, never a
    // wrong answer).
    struct GridEntry {
        int id;
        bool flipped;
        CDRect rect;
        const void* itemAhead = nullptr;
        const void* figuresAhead = nullptr;
    };
    struct PageGrid {
        CDRect bounds;
        int nx = 1, ny = 1;
        double cw = 1, ch = 1;
        // Cell k (row after row) holds entries[first[k] .. first[k + 1]).
        std::vector<size_t> first;
        std::vector<GridEntry> entries;
        std::vector<GridEntry> wide; // elements spanning many cells, tested always
    };
    std::map<int, PageGrid> m_grids;
    bool m_indexDirty = true;
    std::vector<unsigned> m_seen; // per id, the query stamp that last reported it
    std::vector<int> m_layerPos;  // per id, its place in m_order
    unsigned m_stamp = 0;
    std::vector<GridEntry> m_pickCands; // the candidates of the last pick, kept for their room
    // What a pick reads of a graph element instead of all its figures: the box of each run of a few
    // consecutive figures of a ring, so that only the runs within reach of the point are measured. Made by
    // the second pick that measures the element (the first measures every figure and notes the visit with
    // ring count -1) and trusted only while it describes the element's rings as
    // they are: the same rings, the figure array's change count and ring count it was made at, no writable
    // figure reference out, and no change of the set since (every change of the set marks the grid, whose
    // rebuild advances m_pickGeneration).
    struct PickRun {
        float left, top, right, bottom; // rounded outwards
        int first;                      // index of its first figure in the figure array
        int count;
    };
    struct PickSummary {
        const CRingArray* rings = nullptr;
        unsigned long long modCount = 0;
        unsigned generation = 0;
        int ringCount = 0;
        std::vector<PickRun> runs;
    };
    std::vector<PickSummary> m_pickSummaries; // by id
    unsigned m_pickGeneration = 1;

    // ---- border records (measure boxes)
public:
    // The element's border record; an element without one answers a record of zeros (off). 0 for an id
    // the set does not hold.
    int GetEleBorderPara(int id, tagELEBORDERPARA& para);
    // Sets the element's border record; 0 for an id the set does not hold. Not recorded for undo.
    int SetEleBorderPara(int id, const tagELEBORDERPARA& para);

private:
    // An element's border in the body: uint32 bytes (0 or 48), then the record.
    void WriteBorder(CArchive& ar, int id);
    void LoadBorder(CArchive& ar, int id);
    std::map<int, tagELEBORDERPARA> m_borders; // by id
    CString m_copyFailure;                     // GetCopyFailure
};

// The sub-sets of a set and their set numbers; null or -1 for a null set.
RECORDKEEP_API CGraphSet* MorGetGraphSet(CEleSet* set);
RECORDKEEP_API CTextSet* MorGetTextSet(CEleSet* set);
RECORDKEEP_API CTableSet* MorGetTableSet(CEleSet* set);
RECORDKEEP_API CImageSet* MorGetImageSet(CEleSet* set);
RECORDKEEP_API int MorGetGraphSetIndex(CEleSet* set);
RECORDKEEP_API int MorGetTextSetIndex(CEleSet* set);
RECORDKEEP_API int MorGetTableSetIndex(CEleSet* set);
RECORDKEEP_API int MorGetImageSetIndex(CEleSet* set);
// The set number of a set kind (ELEKIND_...); -1 for another kind.
RECORDKEEP_API int MorGetSetIndex(CEleSet* set, int kind);
// Which part of the rectangle's frame the point hits, by the handle codes of the selection frame: 2, 4, 6,
// 8 corners (left-top, left-bottom, right-top, right-bottom), 3 and 7 middles of the left and right
// edges, 10 and 12 middles of the top and bottom edges, 5, 9, 11, 13 the rest of the left, right, top and
// bottom edges, 1 inside, 0 none. A part is hit when the point is nearer than tolerance on both axes.
RECORDKEEP_API int GetRectStatus(CDRect& rect, CDPoint& point, double tolerance);
