// The regular polygon and star dialogs: centre, radius, number of corners and start angle (the star adds
// its inner radius), with a sketch whose notes point from the figure to the edits.
//
// The sketch (every paint, client coordinates): s = the smaller of the OK button's top and the start
// angle edit's left edge; the grey circle of the square from (10, 10) with side 2s/3, its centre c and
// radius r; DrawMain draws the figure in it, its first corner always at SKETCH_FIRST_CORNER whatever
// angle is entered and with at least SKETCH_MIN_CORNERS corners whatever count is entered; then the
// notes of the centre, the radius (to the circle's point at 45 degrees below left) and the angle, and
// DrawMore with c and r / 2.
#pragma once

#include "flatcanvas_api.h"
#include "tooldlgids.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1404.
struct tagDLGREGPOLYGONPARA {
    int32_t nEdgeNumber; // number of corners, offset 0
    float fStartAngle;   // degrees, counter-clockwise from +X to the first corner, offset 4
    float fCenterX;      // mm, offset 8
    float fCenterY;      // mm, offset 12
    float fRadius;       // mm, centre to every corner, offset 16
};
// Record 1406: the polygon's fields (the radius at the points), then the inner radius.
struct tagDLGSTARPARA {
    tagDLGREGPOLYGONPARA polygon; // offset 0
    float fInnerRadius;           // mm, offset 20
};
#pragma pack(pop)
static_assert(sizeof(tagDLGREGPOLYGONPARA) == 20);
static_assert(offsetof(tagDLGREGPOLYGONPARA, fStartAngle) == 4);
static_assert(offsetof(tagDLGREGPOLYGONPARA, fCenterX) == 8);
static_assert(offsetof(tagDLGREGPOLYGONPARA, fCenterY) == 12);
static_assert(offsetof(tagDLGREGPOLYGONPARA, fRadius) == 16);
static_assert(sizeof(tagDLGSTARPARA) == 24);
static_assert(offsetof(tagDLGSTARPARA, fInnerRadius) == 20);

inline constexpr double SKETCH_FIRST_CORNER = 0.523598775; // radians, 30 degrees
inline constexpr int SKETCH_MIN_CORNERS = 3;
// The start angle spin keeps the angle within these degrees.
inline constexpr float START_ANGLE_MIN = 0;
inline constexpr float START_ANGLE_MAX = 360;

class FLATCANVAS_API CDlgRegpolygon : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgRegpolygon)
public:
    explicit CDlgRegpolygon(CWnd* pParent = nullptr);
    // The same dialog on another template, without loading: a derived dialog loads its own record.
    CDlgRegpolygon(UINT nIDTemplate, CWnd* pParent);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGREGPOLYGONPARA); }

    virtual void DrawMain(CDC* pDC, CPoint c, double r);
    virtual void DrawMore(CDC* pDC, CPoint c, double r);

    int m_nEdgeNumber = 6;
    float m_fStartAngle = 0;
    float m_fCenterX = 0;
    float m_fCenterY = 0;
    float m_fRadius = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDeltaposSpinedgenumber(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinstartangle(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    // The record's values, shared with the star's record.
    tagDLGREGPOLYGONPARA GetPolygonPara() const;
    void SetPolygonPara(const tagDLGREGPOLYGONPARA& para);
    // The corner count the sketch draws.
    int SketchCorners() const;

    CEditMetric m_editRadius;
    CEditMetric m_editCenterY;
    CEditMetric m_editCenterX;
};

class FLATCANVAS_API CDlgStar : public CDlgRegpolygon {
    DECLARE_DYNAMIC(CDlgStar)
public:
    explicit CDlgStar(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGSTARPARA); }

    void DrawMain(CDC* pDC, CPoint c, double r) override;
    void DrawMore(CDC* pDC, CPoint c, double r) override;

    float m_fInnerRadius = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Stores record 1404 (the polygon's part) and then record 1406.
    void OnOK() override;

    CEditMetric m_editInnerRadius;
};
