// CEdit2DView: the editing view of the design document. The interactive tools never touch the document:
// they call the element operations of the view they are bound to, and the view changes the document's
// element set inside one undo group of its journal per operation.
//
// Undo: an editing operation marks the document modified, opens one group with the view's client origin
// and scale (so that undo can restore the view), records its changes and closes the group. Moves and
// stretches redraw the union of the touched elements' rectangles before and after, 8 pixels wider on
// each side.
//
// New graphic elements take the design palette's current colour index as their attribute.
#pragma once

#include "edit2ddoc.h"
#include "editcommands.h"
#include "flatcanvas_api.h"
#include "optionblocks.h"
#include "rasterdib.h"
#include "zoom2dview.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// To the tools' view: wParam a set index, lParam a CDPoint*; answers the nearest element's index inside
// that set, −1 when it belongs to another set, or the element set's negative answer when none is near.
#define WM_QUERYNEARELE 0x470

// The snap commands; none is the edit view's first.
#define ID_SNAP_NONE 41034
#define ID_SNAP_GRID 41035
#define ID_SNAP_MARK 41036
#define ID_SNAP_NODE 41037
#define ID_SNAP_ALONG 41038
#define ID_SNAP_TANGENT 41039
#define ID_SNAP_NORMAL 41040
#define ID_SNAP_CENTROID 41041
#define ID_SNAP_MIDPOINT 41042
#define ID_SNAP_INTERSECT 41043
#define ID_SNAP_LASTPOINT 41044
#define ID_SNAP_GUIDE 41045

// Kinds of SetNewElePos.
inline constexpr int NEWELE_PICTURE = 1;
inline constexpr int NEWELE_TABLE = 2;
inline constexpr int NEWELE_SYMBOL = 3;

// A new table: handed to SetNewElePos (kind 2) by the define-position tools.
struct tagNEWTABLEPARA {
    int32_t nRows;    // offset 0
    int32_t nCols;    // offset 4
    float fYSize;     // mm, offset 8
    float fXSize;     // mm, offset 12
    float fLineWidth; // mm, offset 16
};
static_assert(sizeof(tagNEWTABLEPARA) == 20 && offsetof(tagNEWTABLEPARA, nCols) == 4 &&
              offsetof(tagNEWTABLEPARA, fYSize) == 8 && offsetof(tagNEWTABLEPARA, fXSize) == 12 &&
              offsetof(tagNEWTABLEPARA, fLineWidth) == 16);

// A library symbol: handed to SetNewElePos (kind 3). A file name containing ".smb" is a symbol library,
// any other a graphic library.
struct tagNEWSYMBOLPARA {
    int32_t nReserved;    // offset 0
    int32_t nIndex;       // entry of the library, offset 4
    char szFileName[128]; // zero-terminated, offset 8
    float fSize;          // mm, the larger side after scaling, offset 136
};
static_assert(sizeof(tagNEWSYMBOLPARA) == 140 && offsetof(tagNEWSYMBOLPARA, nIndex) == 4 &&
              offsetof(tagNEWSYMBOLPARA, szFileName) == 8 && offsetof(tagNEWSYMBOLPARA, fSize) == 136);

// The outline check's error list, to the main window: 0x494 with wParam 1 opens the list empty, then
// 0x495 adds error wParam (lParam a tagERRORSTATUS* with the position in user coordinates). The list
// answers with WM_SHOWERROR (wParam the error's index) to the active view.
#define WM_OPENERRORLIST 0x494
#define WM_ADDERRORLIST 0x495
#ifndef WM_SHOWERROR
#define WM_SHOWERROR (WM_USER + 150)
#endif

class FLATCANVAS_API CEdit2DView : public CZoom2DView {
    DECLARE_DYNCREATE(CEdit2DView)
public:
    CEdit2DView();
    ~CEdit2DView() override;

    CEdit2DDoc* GetEditDoc() const;

    // ---- the element interface
    int GetSlctRect(CDRect& rect) override;

protected:
    int GetActiveRect(CDRect& rect) override;
    int GetAllRect(CDRect& rect) override;

public:
    void SelectEle(int how, CDPoint from, CDPoint to) override;
    void StretchAll(CDPoint& base, double sx, double sy) override;
    void StretchKey(int key, CDPoint& base, double sx, double sy) override;
    void MoveAll(CDPoint& offset) override;
    void MoveAllCopy(CDPoint& offset) override;
    void MoveKey(int key, CDPoint& offset) override;
    int GetCursorPosition(CDPoint point, CDRect& rect, int& index) override;
    int GetDocSlctRect(CArray<CDRect, CDRect>& rects) override;
    void ChangeHintLinePos(int direction, int index, double position) override;
    void CutSelByLine(CDPoint from, CDPoint to) override;
    void CutSelByRect(CDPoint from, CDPoint to, double angle) override;
    void CutSelByEllipse(CDPoint center, double rx, double ry, double angle) override;
    void SplitSlctEle(CRingArray& rings) override;
    int GetNearEleGraph(CDPoint& point, CRingArray& rings) override;
    void GetNearEleGraph(int id, CRingArray& rings) override;
    int ChangeEletoNewGraph(int id, CRingArray& rings, bool cutApart = false) override;
    void TransEle2D(int id, CMatric& matrix) override;
    void SetEleAttr(int id, int attr) override;
    void ClearEleAttr(int id, int attr) override;
    void DrawSingleEle(CDC* pDC, CDRect rect, int id) override;
    int GetNearGuidePos(CDPoint& point) override;
    void AppendNewGraphEle(CRingArray& rings, int kind, int command) override;
    void SetNewElePos(CDRect rect, int how, LONG_PTR data) override;
    int GetActiveEleID(CDRect& rect) override;

    // ---- drawing
    void DrawFramePage(CDC* pDC) override;
    void DrawAll(CDC* pDC) override;
    void DrawGrid(CDC* pDC) override;
    void DrawGuide(CDC* pDC) override;
    // (0, 0) to (page width, page height) of the document, as its outputs lay the current page's drawing
    // on it (CEdit2DDoc::OutputPageRect).
    CDRect GetPageOutRect() override;
    // Origin (−user origin x, −user origin y), unit axes along x and y.
    void GetCurrCoordinate(tagUSER2DCORSYSTEM& system) override;

    // import and export of drawings (editimport.cpp)
    // Asks for a file and imports it into the current page by its kind; remembers the choice in block 22.
    void OnFileImport();
    // Asks for a file name and writes the current page as text, EPS, HPGL or DXF.
    void OnFileExport();
    // The import of a chosen file (kind from GetImportKind) and the export to a chosen name; 1 when
    // something was read or the file was written, 0 with a message to the user otherwise.
    int ImportDrawingFile(const CString& path, int kind);
    int ExportDrawingFile(const CString& path);

    // ---- undo, lock and layer commands (bound by the host's menus)
    // The frame's normal operator's own history first; while it holds states the document's history is
    // left alone.
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    // Locks the selected elements (attribute 2) and clears the selection; unlocking selects them again.
    void OnEditLockObj();
    void OnEditUnlockObj();
    void OnUpdateEditUnlockObj(CCmdUI* pCmdUI);
    // 0 to the top layer, 1 one layer up, 2 one layer down, 3 to the bottom layer; returns 1.
    int OnLayerMove(int type);

    // ---- snapping, key lines, the cursor mark and guide lines from the rulers
    // The point moved by the current snap style (ID_SNAP_NONE .. ID_SNAP_GUIDE); other styles leave it.
    CDPoint GetSnapPoint(CDPoint point) override;
    // The snap commands: a key line on the screen is removed first; returns 1.
    BOOL OnSnapStyleChange(UINT id);
    void OnUpdateSnapStyleChange(CCmdUI* pCmdUI);
    // The key line through the outline point of the element nearest p: mode 1 its tangent, 0 its normal.
    // 1 when found (its two points are kept), 0 when no element is near or the outline has no tangent.
    int SearchKeyLine(CDPoint p, int mode);
    // The key line across the visible area, dotted in exclusive-or; drawing it twice removes it.
    void DrawKeyTagentLine(CDC* pDC);
    int IsKeyLineFound() const { return m_bKeyLineFound; }
    // Kind of the object at a client point: 1 graph, 6 text, 4 picture, 2 table, 0 another kind or
    // nothing, 5 nothing but a locked element there. The element's id (−1 none) is kept.
    virtual int GetObjTypeCurrCursor(CPoint& point);
    int GetCursorEleID() const { return m_nCursorEleID; }

protected:
    int SaveCurrDownPt(CDPoint& point) override;
    void DrawCursorPoint(CDC* pDC) override;
    // A guide line dragged out of a ruler: wParam 2 vertical, else horizontal; lParam the client point,
    // signed 16-bit x (low) and y (high).
    afx_msg LRESULT OnHintLineDraw(WPARAM kind, LPARAM point);
    afx_msg LRESULT OnHintLineDown(WPARAM kind, LPARAM point);
    CDPoint GetSnapGridPt(CDPoint p);
    CDPoint GetSnapMarkPt(CDPoint p);
    CDPoint GetSnapCtrlPt(CDPoint p);
    CDPoint GetSnapAlongPt(CDPoint p);
    CDPoint GetSnapKeyLinePt(CDPoint p);
    CDPoint GetSnapGravityPt(CDPoint p);
    CDPoint GetSnapCenterPt(CDPoint p);
    CDPoint GetSnapIntersectionPt(CDPoint p);
    CDPoint GetSnapLastPt(CDPoint p);
    CDPoint GetSnapGuideLinePt(CDPoint p);
    // The outline point of the rings nearest p and the figure it lies on; 0 when the rings have none.
    static int NearestOutlinePoint(CRingArray& rings, CDPoint p, CDPoint& foot, tagFIGURE& figure);
    // Draws the key line once on the view's own client area.
    void DrawKeyLineOnClient();
    int32_t m_nCursorEleID = -1; // the element under the cursor at the last GetObjTypeCurrCursor
    // What the snaps derive from one element's outline alone (its centroids, segment midpoints and the
    // crossings among its own rings), kept while the element under the cursor and its outline stay the
    // same, so that moving over a large element does not work it out again on every move.
    struct SnapCandidates {
        int id = -1;
        std::vector<tagFIGURE> figures; // the outline the points belong to, ring after ring
        std::vector<int> ringSizes;
        int made = 0; // bits: 1 centroids, 2 midpoints, 4 crossings and the outline's box
        std::vector<CDPoint> centroids, midpoints, crossings;
        CDRect box;
    };
    SnapCandidates m_SnapCache;
    SnapCandidates& CandidatesFor(int id, CRingArray& rings);
    // The rings of the element near p and what is kept of it, with the points of bit (1, 2 or 4) made by
    // make when they are missing; null when no element is near.
    SnapCandidates* KeptFor(CDPoint p, CRingArray& rings, int& id, int bit,
                            const std::function<void(CRingArray& rings, SnapCandidates& kept)>& make);
    // The grid origin in page coordinates: the grid settings' origin less the document's user origin.
    CDPoint GetGridPageOrigin();

public:

    // The graphic-library tag given to the library reader when a symbol comes from a graphic library.
    void SetTukuTag(const CString& tag) { m_strTukuTag = tag; }

    // clipboard, deletion, duplication and transforms by value (bound by the host's menus). Each command
    // that changes the document is one undo group; the clipboard is the main frame's element set.
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnEditCut();
    void OnEditDel();
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnEditPasteByLine();
    void OnUpdateEditPasteByLine(CCmdUI* pCmdUI);
    void OnEditMulticopy();
    void OnUpdateEditMulticopy(CCmdUI* pCmdUI);
    // count - 1 copies of the selection turned about the centre by whole parts of a turn, the reference
    // point going round with them; rotate non-zero turns each copy with its place.
    void DupliEleByCircle(CDPoint& reference, CDPoint& centre, int count, int rotate) override;
    void OnEditDupliVarible();
    void OnUpdateEditDupliVarible(CCmdUI* pCmdUI);
    void OnTrans2DMove();
    void OnTrans2DMirrorVert();
    void OnTrans2DMirrorHorz();
    // The clipboard element set of the main window; null when the main window is not an operation frame.
    CEleSet* GetClipEleSet();
    // The document's text set is in text editing.
    BOOL IsTextMode();

private:
    // Reads the next copy's cells from the variable duplication table; FALSE at the file's end.
    static BOOL ReadTableRow(CStdioFile& file, int columns, CStringArray& cells);
    // Mirrors the selection in its rectangle's horizontal (top and bottom exchange) or vertical centre
    // line, leaving a copy behind when Shift is held.
    void MirrorSelection(bool topToBottom);
    // Runs the move dialog on the corner (x min, y max) of rect, its relative flag cleared first when asked;
    // FALSE on Cancel, else the page displacement that the typed values give.
    BOOL AskMoveOffset(CDRect rect, bool clearRelative, CDPoint& offset);

public:
    // bitmap tracing, thinning and quick intersect (bound by the host's menus)
    // The picture is the first selected element's when that is a picture, else one chosen from a .bmp or
    // .tif file, placed at its resolution and added to the drawing after what is traced from it. The
    // two-page wizard asks for the parameters; everything the command adds is one undo group.
    void OnFileVectoarize();
    void OnFileThinning();
    // Every colour plane of the picture but white traced into one graphic element whose colour index is
    // the plane's entry, placed in rect with the picture's top row at rect's y max; each element is
    // recorded as added in the undo group the caller opened. Return 1 when an element was added; 0 when
    // none was, with a message that names the picture (name: how the user knows it, e.g. "of element 3"
    // or a file's name in quotes) and why: it cannot be read, a plane could not be traced (too large
    // for tracing or no memory), or tracing found no outline.
    int TraceDIB(HDIB dib, int flag, float first, float second, CDRect rect, const CString& name = CString());
    int ThinningDIB(HDIB dib, int flag, float first, float second, int count, CDRect rect,
                    const CString& name = CString());
    // The first selected element replaced (one undo group) by the smoothed centre lines of its outline
    // drawn at 600 dots per inch with a 3-pixel pen; other selected elements stay. An outline whose
    // drawing has no pixel in a direction, or more than QUICKINTERSECT_MAX_CELLS pixels, is refused.
    void OnQuickIntersect();
    static constexpr long long QUICKINTERSECT_MAX_CELLS = 40000000;
    // The pixels quick intersect draws an outline of that rectangle in: the whole parts of its width and
    // height at 600 dots per inch.
    static void QuickIntersectPixels(const CDRect& outline, long long& width, long long& height);

private:
    void RunTraceCommand(bool thinning);
    // Marks each plane in a zero-filled buffer of (w + 2) x (h + 2) cells of cellBytes bytes, traces it
    // with trace (progress window, rings, cells, w + 2, h + 2) and adds the placed rings.
    int TracePlanes(HDIB dib, CDRect rect, size_t cellBytes, const CString& name,
                    const std::function<int(CWnd*, CRingArray&, HGLOBAL, int, int)>& trace);

    // contour rewriting, the outline check, the measure box and symbol libraries (bound by the host's
    // menus, WM_SHOWERROR by the view). The rewrites and the check replace each selected
    // graph element that has an outline by a new element of the rewritten rings (each ring keeping its
    // attribute word) in one undo group; other selected elements stay as they are.
public:
    // Each ring flattened into lines within the precision dialog's value.
    void OnCombineSegment();
    // Bezier curves turned into arcs and lines within the precision dialog's value.
    void OnCombineSegmentArc();
    // Corners of the kinds ticked in the smoothing dialog rounded with its radius.
    void OnCombineAngleSmooth();
    // Every ring reversed.
    void OnCombineReverse();
    // Fills the document's error list from the selected outlines (the crossing rings split) and hands it
    // to the main window.
    void OnCombineCheckInterSection();
    // Centres the view on error wParam of the document's list and puts the mouse cursor there; an index
    // outside the list does nothing. Answers 1.
    afx_msg LRESULT OnWMShowError(WPARAM index, LPARAM);
    // The measure box dialog on the first selected element's border record. Marks the document modified;
    // no undo step.
    void OnMeasureAddBox();
    // Stores the outline of the element last found under the cursor in a symbol library.
    void OnEditSendtoSymbol();
    // The table commands on the table under edit (the document's table set), each one undo step that
    // redraws the view when the table changed. Split and line style ask for their values first, only
    // while a table is being edited.
    void OnTableCombine();
    void OnTableAddHorz();
    void OnTableAddVert();
    void OnTableDelHorz();
    void OnTableDelVert();
    void OnTableSplit();
    void OnTableChangeLineStyle();
    // Enables the table commands while a table is being edited.
    void OnUpdateTableOperator(CCmdUI* pCmdUI);

private:
    // The element's outline with curves as lines and Beziers, each ring keeping its stored attribute word;
    // 0 for an element that is not a graph or has no ring.
    int GetRewriteOutline(int id, CRingArray& rings);
    // The frame of the rewrites and the check: make fills out from in and answers non-zero when the
    // element changed on the screen (it is then erased and the new one drawn, in exclusive-or). An element
    // whose new outline has no ring is kept.
    void ReplaceSelectedOutlines(const std::function<int(CRingArray& in, CRingArray& out)>& make);
    // The rewrites: ring by ring, a ring whose result is empty dropped.
    void RewriteSelectedRings(const std::function<void(CFigureArray& out, CFigureArray& in)>& rewrite);
    // The document's table set while a table is being edited; null otherwise.
    CTableSet* ActiveTableSet();
    // Runs a table edit in one undo group; on a change marks the document modified and redraws.
    void RunTableEdit(const std::function<int(CTableSet&)>& edit);
    // element commands, text input and view services (editelement.cpp, edittextinput.cpp)
public:
    // The view's own window class, whose background brush follows the colour set's background.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    // Reads the colour set, the grid and display blocks (and with wParam 1 the page and user origin
    // blocks into the document) again, repaints the class background and updates every view; returns 1.
    afx_msg LRESULT OnWMSysParaChange(WPARAM wParam, LPARAM lParam);
    // Background XOR first colour: exclusive-or drawing over the background shows the first colour.
    COLORREF GetNeutralColor() override;
    COLORREF GetBkGroundColor() override;
    // The palette's colour count and its colours.
    COLORREF* GetDesignPalette(int& count) override;
    void OnEditParaSet();
    void OnUpdateMultiSel(CCmdUI* pCmdUI);
    void OnUpdateEditLockObj(CCmdUI* pCmdUI);
    void OnUpdateSingleSel(CCmdUI* pCmdUI);
    void OnUpdateSplitOper(CCmdUI* pCmdUI);
    afx_msg void OnDestroy();
    // The selection becomes one element of all its rings, with copies of its paths (CEleSet::JoinPaths);
    // returns 1.
    int OnOperCombine(UINT nID);
    // Each selected element becomes one element per ring (texts their characters' outlines), each with
    // copies of the source's paths that cut its rings, worked out from them; returns 1.
    int OnOperUnCombine(UINT nID);
    // A text element, or a graph element with related text, into graphics; inside the caller's group.
    void SplitText(int ID);
    // Mode 3 the exclusive or of the selection, else CEleSet::CombEles's modes; returns 1.
    int CombineGraphics(int mode);
    // The cutter and platform output views (a view that cannot be made is reported to the user); 1.
    int OnFileCutOut(UINT nID);
    int OnFilePlatOut(UINT nID);
    void OffsetGraphics();
    // ID_ALIGN_LEFT .. ID_ALIGN_RADIUS_CENTER; 0 without a selection (the command is not consumed).
    int OnAlignChange(UINT id);
    void OnUpdateAlignChange(CCmdUI* pCmdUI);
    // The move that aligns r with reference for an alignment id; (0, 0) for other ids.
    CDPoint GetOffset(UINT id, CDRect& reference, CDRect& r);
    // Even gaps between the selected elements along x or y, inside the caller's group.
    void SpaceHorz();
    void SpaceVert();
    afx_msg LRESULT OnWMHintLinePosEdit(WPARAM vertical, LPARAM);
    afx_msg LRESULT OnWMCopyData(WPARAM, LPARAM data);
    afx_msg LRESULT OnWMCloseVecFontFile(WPARAM, LPARAM);
    // text input
    afx_msg LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMInputLangChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMInputLangChangeRequest(WPARAM wParam, LPARAM lParam);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnGetPageInfo(WPARAM, LPARAM rect);
    afx_msg LRESULT OnGetCurrPage(WPARAM, LPARAM);
    afx_msg LRESULT OnPPtoCPRect(WPARAM clientRect, LPARAM pageRect);
    afx_msg LRESULT OnCPtoPPRect(WPARAM clientRect, LPARAM pageRect);
    afx_msg LRESULT OnInvertRgn(WPARAM, LPARAM region);
    afx_msg LRESULT OnGetDrawOutput(WPARAM, LPARAM output);
    afx_msg LRESULT OnChangeCaretHeight(WPARAM, LPARAM height);
    afx_msg LRESULT OnChangeCaretWidth(WPARAM, LPARAM width);
    afx_msg LRESULT OnChangeCaretPos(WPARAM, LPARAM point);
    afx_msg LRESULT OnDestroyCaret(WPARAM, LPARAM);
    afx_msg LRESULT OnAllRedraw(WPARAM, LPARAM);
    afx_msg LRESULT OnWMFontNameChange(WPARAM, LPARAM font);
    afx_msg LRESULT OnFontAttrChange(WPARAM code, LPARAM value);
    afx_msg LRESULT OnTextArrangeChange(WPARAM kind, LPARAM value);
    // 0 without a document or for a negative index, else 1.
    afx_msg LRESULT OnWMColorChange(WPARAM index, LPARAM);
    afx_msg LRESULT OnTextQuickInput(WPARAM, LPARAM);
    afx_msg LRESULT OnTextDelInterSect(WPARAM, LPARAM);
    afx_msg LRESULT OnTextBlockSplit(WPARAM, LPARAM);
    void OnCmdTextQuickInput();

protected:
    // The output view of viewClass through the SDI zoom view; 0, the user told, when it cannot be made.
    int OpenOutputView(CRuntimeClass* viewClass);
    // After the outermost undo group closed: true, the user told why, when the element set refused the edit
    // and it was taken back; else false, the user told of the paths the edit gave to none of its new shapes.
    bool TellRefusedEdit();

private:
    // Copy: the clipboard emptied and given copies of the selected elements (or the selected text); false,
    // told, with the clipboard left empty, when a copy could not be made.
    bool CopyToClipboard();
    // One undo group around change, the document marked modified first when asked.
    void InUndoGroup(bool markModified, const std::function<void()>& change);
    // The selected elements' ids in selection order (the real selection).
    CDWordArray RealSelection();
    // A new graph element of the rings (no attribute of its own), recorded as added; its id.
    int AddRingsElement(CRingArray& rings, const tagELEATTRIBUTE* attr);
    // Even spacing along x (false) or y (true).
    void SpaceEvenly(bool vertical);
    // The selection marks erased (XOR) on the client area.
    void EraseSelectionMarks();
    // The caret rebuilt and the edited block's frame redrawn after a change of the current block.
    void RebuildCaret();
    // A font change: to the current block when there is one (the caret rebuilt on a change), else to
    // every selected text block (every view updated on a change).
    void ChangeCurrentOrSelectedBlocks(const std::function<int()>& current,
                                       const std::function<int(int block)>& each);
    // The brush the edit views' window class paints its background with (made by OnWMSysParaChange).
    static HBRUSH s_hBackground;

protected:
    afx_msg LRESULT OnWMQueryNearEle(WPARAM setIndex, LPARAM point);
    DECLARE_MESSAGE_MAP()

    // ---- members, in this order
    tagGRIDSET m_GridSet{}; // block 13 of the system parameter file
    int32_t m_nSnapCmd = ID_SNAP_NONE;
    CDPoint m_DownPt; // the last button-down point, mm
    int32_t m_bDownPtSaved = 0;
    int32_t m_bKeyLineFound = 0;
    CDPoint m_KeyPt1;
    CDPoint m_KeyPt2;
    int32_t m_nKeyValue1 = 0;
    int32_t m_nKeyValue2 = 0;

private:
    // The undo group of one operation: opened with the view's origin and scale. An edit the element set
    // refused (CUndoRedo::RefuseGroup) is taken back as the outermost group closes, and told.
    void StartUndo();
    void EndUndo();
    // Erases (or draws again) the selection marks in exclusive-or.
    void DrawSelectionMarks(CDC* dc);
    // Invalidates a page rectangle, 8 pixels wider on each side.
    void InvalidatePageRect(const CDRect& rect);
    // The attribute of new graphic elements.
    tagELEATTRIBUTE NewAttribute();
    // Changes each element in one undo group (the document marked modified) and redraws what the
    // elements covered before and after.
    void ChangeIds(const CDWordArray& ids, const std::function<void(int id)>& change);
    void MoveIds(const CDWordArray& ids, CDPoint& offset);
    // One undo group around a change of the selection by the element set, then every view updated.
    void SelectionChange(const std::function<void(CEleSet& set, int page)>& change);
    CDWordArray SelectedIds();
    // Draws the selection and lock marks once (XOR) around a change of the lock list.
    void LockChange(const std::function<bool(CEleSet& set)>& change);
    // 1 undo, 0 redo: what the command does (1 the operator's step, 2 the document's, 0 nothing).
    int UndoTarget(bool undo);
    void TakeHistoryStep(bool undo);

    // Draws one element in exclusive-or over the visible area.
    void DrawNewEle(int id);

    CString m_strTukuTag;
};
