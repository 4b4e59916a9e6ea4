// The rectangle dialogs: a reference point, a width, a height and the anchor (which of nine points of the
// rectangle the reference point is), turned into corners by GetRect; the rounded rectangle adds a corner
// radius and style, and CDlgRoundRectInit fixes a radius and style for rectangles that are dragged.
//
// The anchors are the radio buttons 1424 ... 1432 of a 3 x 3 grid read row by row from the top left.
// GetRect (user coordinates, Y upwards): the anchor's column puts X at the left edge (0, 3, 6), the
// middle (1, 4, 7) or the right edge (2, 5, 8); its row puts Y at the top edge (0, 1, 2), the middle
// (3, 4, 5) or the bottom edge (6, 7, 8). Width and height are used as entered.
//
// The sketch: the rectangle between the centres of radios 1424 and 1432, distance notes above the top
// row (width) and right of the right column (height), and a point note from the chosen anchor's radio.
#pragma once

#include "dpoint.h"
#include "flatcanvas_api.h"
#include "tooldlgids.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1409.
struct tagDLGRECTPARA {
    int32_t nAnchor; // 0 ... 8, offset 0
    float fHeight;   // mm, offset 4
    float fWidth;    // mm, offset 8
    float fX;        // mm, reference point, offset 12
    float fY;        // mm, offset 16
};
// Record 1410: the rectangle's fields, then the corners.
struct tagDLGROUNDRECTPARA {
    tagDLGRECTPARA rect; // offset 0
    float fRadius;       // mm, offset 20
    int32_t nStyle;      // ROUNDRECT_STYLE_*, offset 24
};
// Record 1407.
struct tagDLGROUNDRECTINITPARA {
    int32_t bFixed; // use a fixed corner radius, 0 or 1, offset 0
    float fRadius;  // mm, offset 4
    int32_t nStyle; // ROUNDRECT_STYLE_*, offset 8
};
#pragma pack(pop)
static_assert(sizeof(tagDLGRECTPARA) == 20);
static_assert(offsetof(tagDLGRECTPARA, fHeight) == 4);
static_assert(offsetof(tagDLGRECTPARA, fWidth) == 8);
static_assert(offsetof(tagDLGRECTPARA, fX) == 12);
static_assert(offsetof(tagDLGRECTPARA, fY) == 16);
static_assert(sizeof(tagDLGROUNDRECTPARA) == 28);
static_assert(offsetof(tagDLGROUNDRECTPARA, fRadius) == 20);
static_assert(offsetof(tagDLGROUNDRECTPARA, nStyle) == 24);
static_assert(sizeof(tagDLGROUNDRECTINITPARA) == 12);
static_assert(offsetof(tagDLGROUNDRECTINITPARA, fRadius) == 4);
static_assert(offsetof(tagDLGROUNDRECTINITPARA, nStyle) == 8);

inline constexpr int ROUNDRECT_STYLE_ROUND = 0;   // rounded corners
inline constexpr int ROUNDRECT_STYLE_REVERSE = 1; // inward rounded corners
inline constexpr int ROUNDRECT_STYLE_CHAMFER = 2; // chamfered corners

class FLATCANVAS_API CDlgRectPara : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgRectPara)
public:
    explicit CDlgRectPara(CWnd* pParent = nullptr);
    // The same dialog on another template, without loading.
    CDlgRectPara(UINT nIDTemplate, CWnd* pParent);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGRECTPARA); }

    // p1 = (left, bottom), p2 = (right, top).
    virtual void GetRect(CDPoint& p1, CDPoint& p2);
    virtual void DrawMain(CDC* pDC);
    virtual void DrawMore(CDC* pDC);

    int m_nAnchor = 0;
    float m_fHeight = 0;
    float m_fWidth = 0;
    float m_fX = 0;
    float m_fY = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnAnchorClicked(UINT nID);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    tagDLGRECTPARA GetRectPara() const;
    void SetRectPara(const tagDLGRECTPARA& para);
    // The sketch rectangle: from the centre of the first anchor radio to that of the last.
    CRect SketchRect() const;

    CEditMetric m_editY;
    CEditMetric m_editX;
    CEditMetric m_editWidth;
    CEditMetric m_editHeight;
};

class FLATCANVAS_API CDlgRoundRectPara : public CDlgRectPara {
    DECLARE_DYNAMIC(CDlgRoundRectPara)
public:
    explicit CDlgRoundRectPara(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGROUNDRECTPARA); }

    void DrawMain(CDC* pDC) override;
    void DrawMore(CDC* pDC) override;

    float m_fRadius = 0;
    int m_nStyle = ROUNDRECT_STYLE_ROUND;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Limits the radius to the rectangle (|radius|, at most half the width, then half the height) and
    // stores record 1410 only.
    void OnOK() override;
    afx_msg void OnStyleClicked(UINT nID);
    afx_msg void OnUpdateStyle(CCmdUI* pCmdUI);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editRadius;
};

class FLATCANVAS_API CDlgRoundRectInit : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgRoundRectInit)
public:
    explicit CDlgRoundRectInit(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGROUNDRECTINITPARA); }

    int m_bFixed = 0;
    float m_fRadius = 0;
    int m_nStyle = ROUNDRECT_STYLE_ROUND;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnFixedClicked();
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editRadius;
};
