// The arc dialogs: three points of an arc (or two of a line-arc segment), the arc kind asked when an arc
// tool starts, an arc by its centre, half-axes and angles, and the arrow style of the line-arc tool.
#pragma once

#include "moredlgids.h"
#include "dlgellipsepara.h"
#include "flatcanvas_api.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1411.
struct tagDLGTHREEPOINTARC {
    float fX1, fY1; // mm, offsets 0 and 4
    float fX2, fY2; // mm, offsets 8 and 12
    float fX3, fY3; // mm, offsets 16 and 20
};
// Record 1432.
struct tagDLGARCINIT {
    int32_t nArcKind;
};
// Record 1414: the ellipse of record 1412, then the direction and the two angles.
struct tagDLGARCCENTERPARA {
    float fCenterX, fCenterY, fHalfX, fHalfY; // mm
    int32_t bDirection;                       // offset 16
    float fStartAngle;                        // degrees, offset 20
    float fEndAngle;                          // degrees, offset 24
};
// Record 1438.
struct tagDLGLINEARCSTYLE {
    int32_t nStyle;     // 0 none, 1 line arrow, 2 solid arrow, 3 barbed arrow
    float fHeadWidth;   // mm, offset 4
    float fBarbDepth;   // mm, offset 8
    float fHeadLength;  // mm, offset 12
    float fShaftWidth;  // mm, offset 16
};
#pragma pack(pop)
static_assert(sizeof(tagDLGTHREEPOINTARC) == 24);
static_assert(offsetof(tagDLGTHREEPOINTARC, fX3) == 16);
static_assert(sizeof(tagDLGARCINIT) == 4);
static_assert(sizeof(tagDLGARCCENTERPARA) == 28);
static_assert(offsetof(tagDLGARCCENTERPARA, bDirection) == 16);
static_assert(offsetof(tagDLGARCCENTERPARA, fStartAngle) == 20);
static_assert(offsetof(tagDLGARCCENTERPARA, fEndAngle) == 24);
static_assert(sizeof(tagDLGLINEARCSTYLE) == 20);
static_assert(offsetof(tagDLGLINEARCSTYLE, fHeadWidth) == 4);
static_assert(offsetof(tagDLGLINEARCSTYLE, fShaftWidth) == 16);

namespace flatcanvas {
// An arc-kind picture button (1525 open, 1526 pie, 1527 chord): focus, frame (sunken for the current
// kind), with whiteInside the current one filled white 4 pixels inside, then its arc figure.
FLATCANVAS_API void DrawArcKindButton(CDC* pDC, const DRAWITEMSTRUCT& item, int currentKind, BOOL whiteInside);
// A float value stepped by a spin: values taken, value -= iDelta, bound (when given) applied, shown
// again; the notification's result is 0. FALSE, nothing stepped, when the values cannot be taken.
FLATCANVAS_API BOOL StepFloatSpin(CDialog& dlg, NMHDR* pNMHDR, LRESULT* pResult, float& value,
                                  void (*bound)(float&) = nullptr);
} // namespace flatcanvas

class FLATCANVAS_API CDlgThreePointArc : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgThreePointArc)
public:
    explicit CDlgThreePointArc(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGTHREEPOINTARC); }
    // Line-arc mode: the third point is hidden (and kept as it is); the caption becomes string 49004.
    void SetLineArcMode();
    // The caption becomes the resource library's string id.
    void LoadText(UINT id);

    float m_fX1 = 0, m_fY1 = 0, m_fX2 = 0, m_fY2 = 0, m_fX3 = 0, m_fY3 = 0;
    // Not stored: the arc kind (-1 hides the kind buttons), the line-arc mode and the caption.
    int m_nArcKind = -1;
    BOOL m_bLineArcMode = FALSE;
    CString m_strCaption;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnKindClicked(UINT nID);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editY3, m_editY2, m_editY1, m_editX3, m_editX2, m_editX1;
};

class FLATCANVAS_API CDlgArcInit : public CDialog {
    DECLARE_DYNAMIC(CDlgArcInit)
public:
    explicit CDlgArcInit(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGARCINIT); }

    int m_nArcKind = 0;

protected:
    void OnOK() override;
    afx_msg void OnKindClicked(UINT nID);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CDlgArcCenterPara : public CDlgEllipsePara {
    DECLARE_DYNAMIC(CDlgArcCenterPara)
public:
    explicit CDlgArcCenterPara(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGARCCENTERPARA); }

    COLORREF GetSketchColor() override;
    void DrawMain(CDC* pDC, RECT* pRect) override;
    void DrawMore(CDC* pDC, CRect& box, CPoint& c, int a, int b) override;

    int m_bDirection = 0;
    float m_fStartAngle = 0;
    float m_fEndAngle = 0;
    // Not stored; the opener sets it (-1: an arc of a ring, no kind buttons). 0 when it sets none.
    int m_nArcKind = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDeltaposStart(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposEnd(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDirectionClicked();
    afx_msg void OnKindClicked(UINT nID);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CDlgLineArcStyle : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgLineArcStyle)
public:
    explicit CDlgLineArcStyle(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGLINEARCSTYLE); }

    int m_nStyle = 0;
    float m_fHeadWidth = 0;
    float m_fBarbDepth = 0;
    float m_fHeadLength = 0;
    float m_fShaftWidth = 0;

    // The arrow of a style in the rectangle with the current pen; with notes the lengths are marked
    // and led to their edits (the sketch), without them it is the bare figure (the buttons).
    void DrawArrow(CDC* pDC, const CRect& rect, int style, BOOL notes);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyEnabling();
    afx_msg void OnStyleClicked(UINT nID);
    afx_msg void OnPaint();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editShaftWidth, m_editHeadLength, m_editBarbDepth, m_editHeadWidth;
};
