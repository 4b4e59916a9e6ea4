// The node editor: takes up one element's contours as pure rings, lets the user pick, select, drag and
// nudge knots, control points, figure bodies and whole rings, and writes the rings back into the element
// when the user turns to another element, when the document is saved and when the editor ends.
#pragma once

#include "baseeditoperator.h"

#include <functional>
#include <vector>

// Edit modes (SetCurrMoveStatus).
inline constexpr int KNOTEDIT_MODE_KNOT = 0;
inline constexpr int KNOTEDIT_MODE_RING = 1;
inline constexpr int KNOTEDIT_MODE_REPLACE = 2;
inline constexpr int KNOTEDIT_MODE_PROJECT = 3;
// Attribute of the element while it is being edited.
inline constexpr int KNOTEDIT_ELE_ATTR = 8;

class FLATCANVAS_API CKnotEditOperator : public CBaseEditOperator {
public:
    CKnotEditOperator();
    CKnotEditOperator(CZoom2DView* pView, UINT nOperator);

    void SetCurrMoveStatus(int mode);
    int GetCurrMoveStatus() const { return m_currMoveStatus; }
    void SetCurrProjectStatus(int status) { m_currProjectStatus = status; }
    int GetCurrProjectStatus() const { return m_currProjectStatus; }
    void SetCurrReplaceStatus(int status);
    int GetCurrReplaceStatus() const { return m_currReplaceStatus; }
    void SetSmoothStatus(int status);
    int GetSmoothStatus() const { return m_smoothStatus; }
    int GetCurrEleId() const { return m_currEleId; }

    // The hit test: kind KNOT_START .. KNOT_NONE, with the ring, figure and point hit. On a miss ring is
    // the last ring looked at and figure is left alone.
    int GetPointRealPos(CDPoint pt, int& ring, int& figure, CDPoint& hit);
    // Neighbouring figures of a knot's figure, -1 past the end of an open ring or for KNOT_NONE.
    int GetPrevFig(tagKNOTPOINT knot);
    int GetNextFig(tagKNOTPOINT knot);
    // Selection by rectangle and by picked knot; only MK_SHIFT of flags counts.
    void ResetSlctKnots(CDRect& rect, UINT flags);
    void ResetSlctKnots(tagKNOTPOINT knot, UINT flags);
    // Selected records, in selection order.
    int GetSlctKnotCount() const { return m_slctKnots.GetSizes(); }
    tagKNOTPOINT GetSlctKnot(int i) const { return m_slctKnots.GetAt(i); }

    // ---- virtual operations, in virtual table order (COperator's, CBaseEditOperator's, then its own)
    ~CKnotEditOperator() override;
    void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int OnRButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnKeyDown(CZoom2DView* pView, UINT nChar, UINT nFlags) override;
    int SaveTempFile() override;
    int ProcessDeleteKey() override;
    void OnDraw(CDC* pDC) override;
    int CanbeChangeView() override;
    void EndOperator(int how) override;
    void ClearAll() override;
    void InitialStatus() override;
    // An unselected knot mark: DrawSelPoint with the handle size.
    virtual void DrawUnSelEnd(CDC* pDC, CDRect clip, CDPoint p, int shape);
    // A mark at p: shape 0 a circle of radius size, 2 a square of side size, others a circle of radius
    // size / 2. The caller selects the pen.
    virtual void DrawSelPoint(CDC* pDC, CDRect clip, CDPoint p, double size, int shape);
    // Every knot mark: unselected knots in blue, selected records in red, each over the background.
    virtual void DrawKnotPoint(CDC* pDC);
    // The first (last) handle of a Bezier: a half-size square at the control point and the line to its knot.
    virtual void DrawFirstPartCtrlFig(CDC* pDC, CDRect clip, tagFIGURE& fig);
    virtual void DrawLastPartCtrlFig(CDC* pDC, CDRect clip, tagFIGURE& fig);
    virtual int DrawReplaceFig(CDC* pDC, CDRect rect);
    // Appends the knot numbers of the ring's selected knots to out; returns 1.
    virtual int GetSelEndIndex(int ring, CWordArray& out);
    // 1 when knot is in list.
    virtual int IsSelEnd(int knot, CWordArray& list);
    virtual void DefineStart();
    virtual void Reverse();
    virtual void SavePath();
    virtual void SplitPath(double length);
    virtual void SelectPath();
    virtual void SortPath();
    virtual int CanbeDefineStart();
    virtual int CanbeGravePathEdit();
    virtual int CanbeSave();
    virtual int CanbeSlctPath();

    // Filled by the drag, nudge, ring move, projection, delete and replace operations.
    void OnMouseMoveNormal(UINT nFlags, CDPoint point);
    void OnMouseMoveRing(CDPoint offset);
    void MoveKnot(CDPoint offset);
    // Projection of the selected knots onto the guide lines near a press in project mode.
    void ProjectToGuide(CDPoint point);
    void ProjectSlctKnot(int mode, CDPoint target);
    // Mode 0 takes target's x, 1 its y, 2 the whole target; others leave pt.
    static CDPoint GetProjectPt(CDPoint pt, int mode, CDPoint target);
    // Reshapes fig into a Bezier through p at parameter t; t within 0.00001 of 0 or 1 leaves it.
    static void MoveFigToPassPoint(tagFIGURE& fig, CDPoint& p, double t);
    // The first selected body point of ring: 1 with the record and its index, else 0.
    int GetSelPartKnot(int ring, tagKNOTPOINT& knot, int& index);
    static void QuitSortIntArray(CWordArray& list);
    // The marks of one ring, every unselected one a square (the ring move).
    void DrawRingKnotPoint(CDC* pDC, int ring);
    // The rubber band between m_lastPt and m_currPt; nothing when they are equal.
    void DrawSlctRect(CDC* pDC);
    // One figure: lines from start to end, other figures through the converter; nothing for figure < 0.
    void DrawFig(CDC* pDC, CDRect& clip, int ring, int figure);
    int CanbeDeleteKnot();

    // ---- availability of the node commands (non-zero: the command applies to the present selection)
    int CanbeSplit();
    int CanbeAddKnot();
    int CanbeAutoSmooth();
    int CanbeExploder();
    int CanbeMinusPt();
    int CanbeJoin();
    int CanbeJoinByAddLine();
    int CanbeLine();
    int CanbeCurve();
    int CanbeZoom();
    int CanbeRotate();
    int CanbeAlign();
    int CanbeSharp();
    int CanbeSmooth();
    int CanbeSymmetry();
    int CanbeAutoClose();
    int CanbeCut();
    int CanbeExtend();
    int CanbeSetStart();
    int CanbeAutoDelete();
    int CanbeGetSubPath();
    // Members kept for the host's menus; they do nothing.
    void AutoDelete();
    void GetSubPath();
    void Rotate();
    void Zoom();
    void DeleteKnot();
    void ReplaceCurrFig();
    // The figure's handles, its neighbours' adjacent handles and its direction arrow; with ends also the
    // three figures and the figure's two knot marks (the drag preview).
    void DrawRelativeFigs(CDC* pDC, int ring, int prev, int figure, int next, int withEnds);
    void DrawEditRings(CDC* pDC);

    // knot adding, deleting and splitting; joining and linking contours; whole-ring commands
    void AddKnot();
    void Split();
    void Join();
    void JoinByAddLine();
    void AutoClose();
    // Asks for the link distance (precision dialog), then links every ring as AutoLinkRings does.
    void AutoLink();
    void Exploder();
    void DeleteRing();
    void ReverseRing();
    void SetStart();

protected:
    // The rings that linking may still take, in index order, with their first and last points.
    struct LinkPool {
        std::vector<int> rings;
        std::vector<CDPoint> starts, ends;
    };
    void DeleteCurrFig();
    void DeleteCurrRing();
    // Chains the rings whose ends lie within d of each other and closes the chains whose ends come
    // within d: one undo step, the selection ends.
    void AutoLinkRings(double d);
    // Appends to chain the pool's ring whose start or end is nearest to the chain's end (within d) and
    // takes it out of the pool: 1, or 0 when none is near enough.
    int LinkNearestRing(CFigureArray& chain, CRingArray& rings, LinkPool& pool, double d);
    // The ring's selected knot numbers that name a knot of it, ascending and each once.
    std::vector<int> SortedSelKnots(int ring);
    // 1 when a selection record of a present figure is related to ring.
    int RingHasSelRecord(int ring);
    // Two ends of open rings to join (Join, JoinByAddLine); 0 unless exactly two are selected.
    int GetJoinEnds(int& ringA, int& endA, int& ringB, int& endB);
    // Join (withLine 0) or JoinByAddLine (1) of the two selected ends; nothing without exactly two.
    void JoinSelectedEnds(int withLine);
    // The common command pattern with a whole new set: each ring of rings keeps its attribute word.
    void ReplaceEditRings(CRingArray& rings, int endSelection);
    // Drops the selection records that no ring refers to any more, keeping the order of the rest.
    void CompactSelection();

public:
    // ---- converting, reducing and refining, extending and cutting, aligning and rounding, replacing
    // (bodies in knotconvert.cpp and knotreplace.cpp)
    // Squares the corner at the start of each selected record's figure between two lines.
    void ChangeToHVLine();
    void ChangeToLine();
    void ChangeToCurve();
    // Each selected Bezier becomes a sharp corner of lines.
    void AcuteAngle();
    // The rings with a selected record become smooth chains.
    void AutoSmooth();
    // Refits the rings with a selected record with fewer figures (tolerance from the precision dialog).
    void MinusPt();
    // Halves every figure of the rings with a selected record.
    void RefinePt();
    // The work of MinusPt and RefinePt without dialog, drawing, undo or selection handling.
    void DoAllMinus(double tolerance);
    void DoAllRefine();
    // Refits the section between the first two selected records of knot's ring.
    void DoMinusPt(tagKNOTPOINT& knot);
    // Extends the free end of the one selected figure up to the target's figure.
    void DoExtendPt(tagKNOTPOINT& knot);
    // Cuts the one selected figure and the target's figure at their crossing.
    void DoCutPt(tagKNOTPOINT& knot);
    // Mode 0 gives the selected knots the first one's x, other modes its y.
    void Align(int mode);
    // Rounds the corners at the selected knots between two lines (corner rounding dialog).
    void RoundAngle();

protected:
    // The rebuild of the common command pattern, apart from its drawing and undo: the edited rings are
    // replaced by the new set, built ring by ring.
    void BuildRings(const std::function<int(int, CFigureArray&, CRingArray&)>& rebuild);
    // Erases the drawing, records the undo step, replaces the edited rings by rings, ends the selection
    // when endSelection is set and draws again.
    void CommitRings(CRingArray& rings, int endSelection);
    // Erases the drawing, records the undo step, runs change (which changes figures in place), draws again.
    void ChangeInPlace(const std::function<void()>& change);
    // ChangeInPlace over the figure of every selected record, rings in order, records in selection order;
    // a figure is stored back when change returns non-zero.
    void ChangeSelectedFigures(const std::function<int(tagFIGURE&)>& change);
    // Records of the ring in selection order that name a present figure of it.
    std::vector<tagKNOTPOINT> RingSelection(int ring);
    // 1 when some ring has a selected record.
    int AnyRingSelected();
    // For the one selected record: 1 when target names another figure and the two figures have exactly one
    // common point (within or beyond their ends), with the record and the point.
    int OneCrossing(const tagKNOTPOINT& target, tagKNOTPOINT& selected, CDPoint& crossing);
    // The replacement of the part from `from` to `to` through third, by m_currReplaceStatus.
    void MakeReplaceFigs(CDPoint from, CDPoint third, CDPoint to, CFigureArray& out);
    // The replace ring rebuilt around the two replace points; 0 to keep it as it is.
    int BuildReplaceRing(CFigureArray& figures, CFigureArray& chain);

protected:
    // One ring's part in a command that rebuilds the set: appends the ring's new rings (possibly none)
    // to out and returns 1, or returns 0 to keep the ring as it is. figures holds the ring's figures.
    using RingRebuild = std::function<int(int ring, CFigureArray& figures, CRingArray& out)>;
    // The common command pattern: erase the drawing, record an undo step, rebuild the set ring by ring,
    // replace the edited rings, end the selection when endSelection is set, draw again. Rebuilt rings
    // take their source ring's attribute word unless the rebuild set one itself; untouched rings keep
    // theirs.
    void RebuildRings(const RingRebuild& rebuild, int endSelection);
    // Records of the selection that name a present figure, in selection order.
    std::vector<tagKNOTPOINT> ValidSelection() const;
    // Selected knot numbers over all rings.
    int SelectedKnotTotal();

    int32_t m_currMoveStatus = KNOTEDIT_MODE_KNOT;
    int32_t m_currProjectStatus = 2; // both guide-line directions
    int32_t m_currReplaceStatus = 0; // two points
    int32_t m_replaceRing = -1;
    int32_t m_replaceFirstFig = -1;
    int32_t m_replaceSecondFig = -1;
    CDPoint m_replaceFirstPt, m_replaceSecondPt, m_replaceThirdPt;
    int32_t m_replacePickCount = 0;
    int32_t m_replaceFirstShown = 0;
    int32_t m_replaceSecondShown = 0;
    int32_t m_replaceThirdShown = 0;
    int32_t m_currEleId = -1;
    int32_t m_movingRing = -1;
    CKnotPointCollect m_slctKnots;
    CCorrespondingCollect m_slctKnotIndex;
    CDPoint m_lastPt;
    CDPoint m_currPt;
    int32_t m_pressed = 0;
    tagKNOTPOINT m_downKnot{};
    tagKNOTPOINT m_hoverKnot{};
    double m_downPara = 0;
    int32_t m_smoothStatus = 0;

private:
    class CXorDC;
    class CDrawState;
    void DrawMarks(CDC* pDC, int ring, int allSquares);
    COLORREF MarkColor(COLORREF pure);
    void Init();
    // Empties the selection and its index; the press and hover knots stay.
    void EmptySelection();
    void ResetReplace();
    double HandleSize();
    int IsRingClosed(int ring) const;
    // 1 when ring and figure name a figure of the edited rings.
    int HasFigure(int ring, int figure) const;
    void Constrain(UINT flags);
    void DrawDragPreview(CDC* pDC);
    void NudgeSide(int ring, int figure, int endSide, CDPoint offset, std::vector<tagFIGURE>& before,
                   std::vector<tagFIGURE>& after);
    // Knot number of a selection record, -1 for a body point.
    int KnotNumber(const tagKNOTPOINT& knot) const;
    int AddSlct(const tagKNOTPOINT& knot);
    void TakeUp(CZoom2DView* pView, CDC* pDC, int id, CRingArray& rings);
    void WriteBack(CZoom2DView* pView, CDC* pDC);
};
