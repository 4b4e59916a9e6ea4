// The grid fill dialog: angle, spacing, kind, colour, region mode and line width of the grid fill tool,
// kept as record 1454 (tooldlgpara.h). The colour is an index into the colour page's 16 colours (system
// parameter block 16); the colour box draws them on the view's background colour (block 15).
#pragma once

#include "colorlistbox.h"
#include "flatcanvas_api.h"
#include "optionblocks.h"
#include "tooldlgpara.h"
#include "tracedlgids.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1454.
struct tagDLGGRIDFILLPARA {
    int32_t nAngle;    // degrees, offset 0
    float fSpacing;    // mm, offset 4
    int32_t nKind;     // radio group 1582, offset 8
    int32_t nColor;    // index in the colour table, offset 12
    int32_t nRegion;   // radio group 1587, offset 16
    float fLineWidth;  // mm, offset 20
};
#pragma pack(pop)
static_assert(sizeof(tagDLGGRIDFILLPARA) == 24);
static_assert(offsetof(tagDLGGRIDFILLPARA, fSpacing) == 4);
static_assert(offsetof(tagDLGGRIDFILLPARA, nKind) == 8);
static_assert(offsetof(tagDLGGRIDFILLPARA, nColor) == 12);
static_assert(offsetof(tagDLGGRIDFILLPARA, nRegion) == 16);
static_assert(offsetof(tagDLGGRIDFILLPARA, fLineWidth) == 20);

// The colours of the grid fill: the colour page's palette, the index of the preselected colour in it and
// the element colours, whose background entry is the preselected colour.
struct tagGRIDFILLCOLORS {
    tagOPTIONPALETTE palette; // block 16
    int32_t nPreIndex;        // index of the preselected colour in the palette
    uint32_t crColorSet[14];  // block 15
};
static_assert(sizeof(tagGRIDFILLCOLORS) == 64 + 4 + 56);
// The value of block 15 at byte offset 28: the view background.
inline constexpr int GRIDFILL_PRESELECT_ENTRY = 28 / 4;

class FLATCANVAS_API CDlgGridFill : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgGridFill)
public:
    explicit CDlgGridFill(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGGRIDFILLPARA); }
    // The index (0 .. 15) of the colour in the colour table; 0 when it is not there.
    int GetColorIndex(COLORREF color) const;
    // The preselected colour, the background of the colour box.
    COLORREF GetPreselectedColor() const { return m_colors.crColorSet[GRIDFILL_PRESELECT_ENTRY]; }

    int m_nAngle = 0;
    float m_fSpacing = 3.0f;
    int m_nKind = 0;
    int m_nColor = 0;
    int m_nRegion = 0;
    float m_fLineWidth = 0.05f;
    tagGRIDFILLCOLORS m_colors{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDeltaposSpinfillangle(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CCMBColorSlct m_cmbColor;
    CEditMetric m_editSpacing;
    CEditMetric m_editLineWidth;
};
