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
#include "flatcanvas_api.h"
#include "optionblocks.h"
#include "zoom2dview.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// To the tools' view: wParam a set index, lParam a CDPoint*; answers the nearest element's index inside
// that set, −1 when it belongs to another set, or the element set's negative answer when none is near.
#define WM_QUERYNEARELE 0x470

// The snap commands; none is the edit view's first.
#define ID_SNAP_NONE 41034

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
    int ChangeEletoNewGraph(int id, CRingArray& rings) override;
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
    // (0, 0) to (page width, page height) of the document.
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

    // The cursor choice of the edit view's own hit test.
    virtual HCURSOR GetObjTypeCurrCursor(CDPoint& point);

    // The graphic-library tag given to the library reader when a symbol comes from a graphic library.
    void SetTukuTag(const CString& tag) { m_strTukuTag = tag; }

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
    // The undo group of one operation: opened with the view's origin and scale.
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
