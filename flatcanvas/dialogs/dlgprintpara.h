// The print parameter dialog: the print scale (or fitting to the page), a palette colour and the print
// switches, with the printed size and the number of sheets it takes.
#pragma once

#include "moredlgids.h"
#include "colorlistbox.h"
#include "decimalword.h"
#include "drect.h"
#include "flatcanvas_api.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1538.
struct tagDLGPRINTPARA {
    int32_t bFlag1;     // check box 1496
    int32_t bFit;       // offset 4
    int32_t bFlag2;     // check box 1495, offset 8
    int32_t bUseColor;  // offset 12
    int32_t nColor;     // offset 16
    int32_t nNumber;    // offset 20
    float fScale;       // percent, offset 24
    int32_t nChoice;    // offset 28
};
#pragma pack(pop)
static_assert(sizeof(tagDLGPRINTPARA) == 32);
static_assert(offsetof(tagDLGPRINTPARA, nColor) == 16);
static_assert(offsetof(tagDLGPRINTPARA, fScale) == 24);
static_assert(offsetof(tagDLGPRINTPARA, nChoice) == 28);

namespace flatcanvas {
// The print scale of a percentage: the float nearest percent / 100 taken on the percentage's decimal, so
// that it reads back as that decimal (55 % gives the float that reads 0.55). Printing draws at it and
// its sheets are counted on it.
FLATCANVAS_API float PrintScaleOf(float percent);
// Sheets of `sheet` mm that `length` mm printed at `scale` takes: ceil(length x scale / sheet), worked
// out on the decimals the three stand for (decimalword.h), each by the kind it is held in: 4000 mm at 0.55
// on 200 mm sheets takes 11, a length held in a float field (3161.6f) is its float's decimal. 0 for a
// sheet of no size or nothing to print.
FLATCANVAS_API int PrintSheets(tagHELD length, float scale, tagHELD sheet);
// Sheets of a page size that a printed length takes: ceil(printed / page), as above.
FLATCANVAS_API int PrintSheets(tagHELD printed, tagHELD page);
} // namespace flatcanvas

class FLATCANVAS_API CDlgPrintPara : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgPrintPara)
public:
    explicit CDlgPrintPara(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGPRINTPARA); }

    int m_bFlag1 = 0;
    int m_bFit = 0;
    int m_bFlag2 = 0;
    int m_bUseColor = 0;
    int m_nColor = 0;
    int m_nNumber = 0;
    float m_fScale = 100;
    int m_nChoice = 4;
    // Shown only (mm, and the sheet count).
    float m_fDrawWidth = 0, m_fDrawHeight = 0, m_fPageWidth = 0, m_fPageHeight = 0;
    float m_fOutWidth = 0, m_fOutHeight = 0;
    int m_nSheets = 0;
    // Set by the opener: the printable page, the drawing's output rectangle and the palette.
    CDRect m_rcPage;
    CDRect m_rcDraw;
    int m_nPaletteCount = 0;
    const COLORREF* m_pPalette = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void Recompute();
    // The sheet count for the page, the paper and the scale as they stand.
    void CountSheets();
    void TakeColor();
    afx_msg void OnDeltaposScale(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposNumber(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFitClicked();
    afx_msg void OnUseColorClicked();
    DECLARE_MESSAGE_MAP()

    CCMBColorSlct m_cmbColor;
    CEditMetric m_editOutWidth, m_editOutHeight, m_editPageWidth, m_editPageHeight, m_editDrawWidth,
        m_editDrawHeight;
};
