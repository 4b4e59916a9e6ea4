// The small dialogs through which the edit view's commands and the node editing tool ask for their
// parameters. All but the quick text input remember their last confirmed values as a tool dialog record
// (tooldlgpara.h) under their template id.
#pragma once

#include "dlgpointpos.h"
#include "decimalword.h"
#include "drect.h"
#include "editcmdids.h"
#include "flatcanvas_api.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tagDLGPRECISION { // record 1427
    float fPrecision;    // mm
};
struct tagDLGMOVEDIST { // record 1422
    float fX;           // mm
    float fY;           // mm, offset 4
    int32_t bRelative;  // offset 8
};
struct tagDLGMULTICOPY { // record 184
    float fGapX;         // mm
    int32_t nCountX;     // offset 4
    int32_t bFillX;      // offset 8
    float fGapY;         // mm, offset 12
    int32_t nCountY;     // offset 16
    int32_t bFillY;      // offset 20
    int32_t nChoice;     // radio group 1570, offset 24
};
struct tagDLGOFFSETGRAPHICS { // record 1416
    float fDistance;          // mm
    int32_t nCount;           // offset 4
    int32_t nMode;            // 0 ... 3, offset 8
    int32_t nStyle;           // 0 or 1, offset 12
};
struct tagDLGPASTEBYLINE { // record 1003
    int32_t bFlag;         // enables the value
    int32_t bFlag2;        // offset 4
    float fValue;          // offset 8
    int32_t nCount;        // offset 12
};
struct tagDLGQUICKINTERSECT { // record 1453
    float fFirst;             // mm
    float fSecond;            // mm, offset 4
};
struct tagDLGANGLESMOOTH { // record 1452
    int32_t bFlag1;        // check box 1573
    int32_t bFlag2;        // check box 1575, offset 4
    int32_t bFlag3;        // check box 1574, offset 8
    float fValue;          // mm, offset 12
};
struct tagDLGTABLELINESTYLE { // record 1437
    float fWidth;             // mm
    int32_t nChoice;          // offset 4
};
struct tagDLGTABLESPLIT { // record 1436
    int32_t nColumns;
    int32_t nRows; // offset 4
};
struct tagDLGTEXTBLOCKSPLIT { // record 1429
    int32_t nMode;            // 0, 1 or 2
};
#pragma pack(pop)
static_assert(sizeof(tagDLGPRECISION) == 4);
static_assert(sizeof(tagDLGMOVEDIST) == 12 && offsetof(tagDLGMOVEDIST, bRelative) == 8);
static_assert(sizeof(tagDLGMULTICOPY) == 28 && offsetof(tagDLGMULTICOPY, fGapY) == 12 &&
              offsetof(tagDLGMULTICOPY, nChoice) == 24);
static_assert(sizeof(tagDLGOFFSETGRAPHICS) == 16 && offsetof(tagDLGOFFSETGRAPHICS, nStyle) == 12);
static_assert(sizeof(tagDLGPASTEBYLINE) == 16 && offsetof(tagDLGPASTEBYLINE, fValue) == 8 &&
              offsetof(tagDLGPASTEBYLINE, nCount) == 12);
static_assert(sizeof(tagDLGQUICKINTERSECT) == 8 && offsetof(tagDLGQUICKINTERSECT, fSecond) == 4);
static_assert(sizeof(tagDLGANGLESMOOTH) == 16 && offsetof(tagDLGANGLESMOOTH, fValue) == 12);
static_assert(sizeof(tagDLGTABLELINESTYLE) == 8 && offsetof(tagDLGTABLELINESTYLE, nChoice) == 4);
static_assert(sizeof(tagDLGTABLESPLIT) == 8 && offsetof(tagDLGTABLESPLIT, nRows) == 4);
static_assert(sizeof(tagDLGTEXTBLOCKSPLIT) == 4);

// Which lines of the chosen table cells the table line style gives its width.
enum TableLineChoice {
    TABLELINE_ALL = 0,
    TABLELINE_OUTER = 1,
    TABLELINE_INNER = 2,
    TABLELINE_LEFT = 3,
    TABLELINE_RIGHT = 4,
    TABLELINE_TOP = 5,
    TABLELINE_BOTTOM = 6,
    TABLELINE_INNER_HORZ = 7,
    TABLELINE_INNER_VERT = 8,
};

class FLATCANVAS_API CDlgPrecision : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgPrecision)
public:
    explicit CDlgPrecision(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGPRECISION); }

    float m_fPrecision = 1.0f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editPrecision;
};

// X and Y through the point dialog's edits, and whether they are a displacement.
class FLATCANVAS_API CDlgMoveDist : public CDlgPointPos {
    DECLARE_DYNAMIC(CDlgMoveDist)
public:
    explicit CDlgMoveDist(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGMOVEDIST); }

    int m_bRelative = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Stores record 1422 only.
    void OnOK() override;
};

class FLATCANVAS_API CDlgMultiCopy : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgMultiCopy)
public:
    explicit CDlgMultiCopy(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGMULTICOPY); }

    float m_fGapX = 0;
    int m_nCountX = 1;
    int m_bFillX = 0;
    float m_fGapY = 0;
    int m_nCountY = 1;
    int m_bFillY = 0;
    int m_nChoice = 1;
    // Set by the command before DoModal: the output page and the selection's bounding rectangle.
    CDRect m_rectPage;
    CDRect m_rectSelect;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDeltaposCountX(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposCountY(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFillX();
    afx_msg void OnFillY();
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editGapY;
    CEditMetric m_editGapX;
};

// How many copies of a given size with a gap fit into a length: the whole part of (length + gap) /
// (size + gap) as whole steps (wholesteps.h: on the decimals of the three, each by the kind it is held in:
// the dialog's float gap as that float's decimal, a count reached within rounding taken whole); 1 when
// size + gap is not above 0.
FLATCANVAS_API int CopiesToFill(tagHELD length, tagHELD size, tagHELD gap);
// The same for a space from `from` to `to` and a selection from selFrom to selTo, edges typed or worked
// out (a selection moved, stretched or imported).
FLATCANVAS_API int CopiesBetween(tagHELD from, tagHELD to, tagHELD selFrom, tagHELD selTo, tagHELD gap);

class FLATCANVAS_API CDlgOffsetGraphics : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgOffsetGraphics)
public:
    explicit CDlgOffsetGraphics(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGOFFSETGRAPHICS); }

    float m_fDistance = 0;
    int m_nCount = 1;
    int m_nMode = 0;
    int m_nStyle = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyButtonStates();
    afx_msg void OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPictureClicked(UINT nID);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editDistance;
    CBitmapButton m_btnMode[4];
    CBitmapButton m_btnStyle[2];
};

class FLATCANVAS_API CDlgPasteByLine : public CDialog {
    DECLARE_DYNAMIC(CDlgPasteByLine)
public:
    explicit CDlgPasteByLine(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGPASTEBYLINE); }

    int m_bFlag = 0;
    int m_bFlag2 = 0;
    float m_fValue = 1.0f;
    int m_nCount = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyEnabling();
    afx_msg void OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposValue(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFlag();
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CDlgQuickIntersect : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgQuickIntersect)
public:
    explicit CDlgQuickIntersect(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGQUICKINTERSECT); }

    float m_fFirst = 0.5f;
    float m_fSecond = 3.0f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editFirst;
    CEditMetric m_editSecond;
};

class FLATCANVAS_API CDlgAngleSmooth : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgAngleSmooth)
public:
    explicit CDlgAngleSmooth(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGANGLESMOOTH); }

    int m_bFlag1 = 0;
    int m_bFlag2 = 0;
    int m_bFlag3 = 0;
    float m_fValue = 0.1f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editValue;
};

class FLATCANVAS_API CDlgTableLineStyle : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgTableLineStyle)
public:
    explicit CDlgTableLineStyle(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGTABLELINESTYLE); }

    float m_fWidth = 0.2f;
    int m_nChoice = TABLELINE_ALL;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnChoiceClicked(UINT nID);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editWidth;
};

class FLATCANVAS_API CDlgTableSplit : public CDialog {
    DECLARE_DYNAMIC(CDlgTableSplit)
public:
    explicit CDlgTableSplit(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGTABLESPLIT); }

    int m_nColumns = 2;
    int m_nRows = 2;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnDeltaposColumns(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposRows(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CDlgTextBlockSplit : public CDialog {
    DECLARE_DYNAMIC(CDlgTextBlockSplit)
public:
    explicit CDlgTextBlockSplit(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGTEXTBLOCKSPLIT); }

    int m_nMode = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyButtonStates();
    afx_msg void OnMode0();
    afx_msg void OnMode1();
    afx_msg void OnMode2();
    DECLARE_MESSAGE_MAP()

    CBitmapButton m_btnMode[3];
};

// One line of text, not remembered.
class FLATCANVAS_API CDlgTextQuickInput : public CDialog {
    DECLARE_DYNAMIC(CDlgTextQuickInput)
public:
    explicit CDlgTextQuickInput(CWnd* pParent = nullptr);

    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
