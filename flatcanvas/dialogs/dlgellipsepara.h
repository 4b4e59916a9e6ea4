// The ellipse dialog (centre and half-axes) and the arc-in-rectangle dialog (the chord's midpoint and
// length, the arc's height and the side of the chord it lies on), each with a sketch whose notes point
// from the figure to the edits.
#pragma once

#include "flatcanvas_api.h"
#include "tooldlgids.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1412.
struct tagDLGELLIPSEPARA {
    float fCenterX; // mm, offset 0
    float fCenterY; // mm, offset 4
    float fHalfX;   // mm, half-axis along X, offset 8
    float fHalfY;   // mm, half-axis along Y, offset 12
};
// Record 1413.
struct tagDLGARCRECTPARA {
    int32_t bSide; // 0: the short arc above the chord in the sketch, 1: the long arc below it, offset 0
    float fX;      // mm, the chord's midpoint, offset 4
    float fY;      // mm, offset 8
    float fHeight; // mm, the arc's height over its chord, offset 12
    float fLength; // mm, the chord's length, offset 16
};
#pragma pack(pop)
static_assert(sizeof(tagDLGELLIPSEPARA) == 16);
static_assert(offsetof(tagDLGELLIPSEPARA, fCenterY) == 4);
static_assert(offsetof(tagDLGELLIPSEPARA, fHalfX) == 8);
static_assert(offsetof(tagDLGELLIPSEPARA, fHalfY) == 12);
static_assert(sizeof(tagDLGARCRECTPARA) == 20);
static_assert(offsetof(tagDLGARCRECTPARA, fX) == 4);
static_assert(offsetof(tagDLGARCRECTPARA, fY) == 8);
static_assert(offsetof(tagDLGARCRECTPARA, fHeight) == 12);
static_assert(offsetof(tagDLGARCRECTPARA, fLength) == 16);

// Kinds of the arc in a rectangle (picture buttons 1525 ... 1527).
inline constexpr int ARC_KIND_OPEN = 0;
inline constexpr int ARC_KIND_PIE = 1;
inline constexpr int ARC_KIND_CHORD = 2;

// The sketch: s = the smaller of the OK button's top and the X label's left edge; DrawMain draws the
// figure into the square (0, 0, s, s) with a pen of GetSketchColor and leaves its bounding box there; the
// notes of the centre and the two half-axes follow, then DrawMore.
class FLATCANVAS_API CDlgEllipsePara : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgEllipsePara)
public:
    explicit CDlgEllipsePara(CWnd* pParent = nullptr);
    // The same members on another template, all values 0, nothing loaded (the arc by its centre).
    CDlgEllipsePara(UINT nIDTemplate, CWnd* pParent);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGELLIPSEPARA); }

    virtual COLORREF GetSketchColor();
    // The sketch box, its centre and the half-axes in pixels.
    virtual void DrawMore(CDC* pDC, CRect& box, CPoint& c, int hx, int hy);
    // Draws the figure in the square and leaves its bounding box in it.
    virtual void DrawMain(CDC* pDC, RECT* pRect);

    float m_fCenterX = 0;
    float m_fCenterY = 0;
    float m_fHalfX = 0;
    float m_fHalfY = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editHalfY;
    CEditMetric m_editHalfX;
    CEditMetric m_editCenterY;
    CEditMetric m_editCenterX;
};

class FLATCANVAS_API CDlgArcRectPara : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgArcRectPara)
public:
    explicit CDlgArcRectPara(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGARCRECTPARA); }

    int m_bSide = 0;
    float m_fX = 0;
    float m_fY = 0;
    float m_fHeight = 0;
    float m_fLength = 0;
    // Not part of the record: the tool sets it before DoModal and reads it after IDOK.
    int m_nArcKind = ARC_KIND_OPEN;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSideClicked();
    afx_msg void OnKindClicked(UINT nID);
    afx_msg void OnPaint();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editLength;
    CEditMetric m_editHeight;
    CEditMetric m_editY;
    CEditMetric m_editX;
};
