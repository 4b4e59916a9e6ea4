// The measuring tools and the click tools of the tool-path design view.
//
// The measuring tools show lengths, rectangles, angles, perimeters and areas in the message pane of the
// main window's status bar and change nothing. Values are shown in the user's length unit (block 8 of
// the system parameter file, read once per tool). The texts are string resources used as templates: a
// template is formatted with the unit's decimal count and label first, and the result formats the
// values; the label takes no part in the second formatting ("%" in it is doubled).
//
// The part fill, grid fill and laser cut flag tools keep the length read-out while dragging and, at the
// release, send one message to their view's window with the address of the release point.
#pragma once

#include "lengthunit.h"
#include "shapeoperators.h"

#include <cstddef>
#include <cstdint>

#ifndef WM_PARTFILL
#define WM_PARTFILL 0x048B
#endif
#ifndef WM_GRIDFILL
#define WM_GRIDFILL 0x04A0
#endif
#ifndef WM_CHANGELASERCUTFLAG
#define WM_CHANGELASERCUTFLAG 0x049A
#endif

// Templates of the read-outs: length (decimals, label, decimals; values length and direction), border
// (decimals and label three times; width, height, diagonal), angle (decimals; value), perimeter and area
// (decimals, label; value).
inline constexpr UINT IDS_MEASURE_LENGTH = 49005;
inline constexpr UINT IDS_MEASURE_BORDER = 49006;
inline constexpr UINT IDS_MEASURE_ANGLE = 49007;
inline constexpr UINT IDS_MEASURE_PERIMETER = 49008;
inline constexpr UINT IDS_MEASURE_AREA = 49013;

// The grid fill's parameters handed to the path design view with WM_GRIDFILL.
struct tagGRIDFILLPARA {
    int32_t nMode;       // 1 a crossed grid, any other value bars in one direction, offset 0
    int32_t nColor;      // colour index of the new element, offset 4
    double dAngle;       // degrees, 0 to 360.00001, offset 8
    double dSpacing;     // mm, at least 0.001, offset 16
    int32_t nRegionOnly; // non-zero: only the region under the point, offset 24
    int32_t reserved;    // offset 28
    double dLineWidth;   // mm, at most a third of the spacing, offset 32
};
static_assert(sizeof(tagGRIDFILLPARA) == 40 && offsetof(tagGRIDFILLPARA, dAngle) == 8 &&
              offsetof(tagGRIDFILLPARA, dSpacing) == 16 && offsetof(tagGRIDFILLPARA, nRegionOnly) == 24 &&
              offsetof(tagGRIDFILLPARA, dLineWidth) == 32);

// The grid record from the dialog's values: the angle brought into 0 to 360.00001, the spacing at
// least 0.001, the line width at most a third of the spacing.
FLATCANVAS_API tagGRIDFILLPARA MakeGridFillPara(int mode, int color, int angle, float spacing, int regionOnly,
                                                float lineWidth);

class FLATCANVAS_API CLengthMessureOperator : public CLineOperator {
public:
    CLengthMessureOperator();
    explicit CLengthMessureOperator(const CString& name);
    CLengthMessureOperator(CZoom2DView* pView, UINT nOperator);
    CLengthMessureOperator(CZoom2DView* pView, UINT nOperator, const CString& name);

    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void GetLastResult(CRingArray& rings, int& kind) override;

    const tagLENGTHUNIT& GetLengthUnit() const { return m_unit; }

protected:
    // Formats template id with the unit arguments given by pattern ('n' decimals, 'u' label), then the
    // result with the values, and shows it in the main window's message pane.
    void ShowMeasure(UINT id, const char* pattern, const double* values, int count) const;
    void ShowLength();

    tagLENGTHUNIT m_unit{}; // block 8, mended
};

class FLATCANVAS_API CBorderMessureOperator : public CLengthMessureOperator {
public:
    CBorderMessureOperator();
    CBorderMessureOperator(CZoom2DView* pView, UINT nOperator);
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
};

class FLATCANVAS_API CAngleMessureOperator : public CLengthMessureOperator {
public:
    CAngleMessureOperator();
    CAngleMessureOperator(CZoom2DView* pView, UINT nOperator);
    int OnRButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void EndTrack() override;

protected:
    CDPoint m_ThirdPt;
};

class FLATCANVAS_API CPerimeterMessureOperator : public CLengthMessureOperator {
public:
    CPerimeterMessureOperator();
    CPerimeterMessureOperator(CZoom2DView* pView, UINT nOperator);
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
};

class FLATCANVAS_API CAreaMessureOperator : public CLengthMessureOperator {
public:
    CAreaMessureOperator();
    CAreaMessureOperator(CZoom2DView* pView, UINT nOperator);
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
};

class FLATCANVAS_API CPartFillOperator : public CLengthMessureOperator {
public:
    CPartFillOperator(int nFillMode, int nFillValue);
    CPartFillOperator(int nFillMode, int nFillValue, CZoom2DView* pView, UINT nOperator);
    void SaveUpData(CDPoint point) override;

protected:
    int32_t m_nFillMode;
    int32_t m_nFillValue;
};

class FLATCANVAS_API CFillGridOperator : public CLengthMessureOperator {
public:
    CFillGridOperator();
    CFillGridOperator(CZoom2DView* pView, UINT nOperator);
    // The grid fill dialog: 1 after OK with the record filled, 0 after Cancel with the record kept.
    int SetInitParas() override;
    void SaveUpData(CDPoint point) override;
    const tagGRIDFILLPARA& GetGridPara() const { return m_gridPara; }

protected:
    tagGRIDFILLPARA m_gridPara{0, 0, 0.0, 4.0, 0, 0, 0.1};
};

class FLATCANVAS_API CChangeLaserCutFlagOperator : public CLengthMessureOperator {
public:
    CChangeLaserCutFlagOperator();
    CChangeLaserCutFlagOperator(CZoom2DView* pView, UINT nOperator);
    void SaveUpData(CDPoint point) override;
};
