// The bitmap trace wizard: a two-step sheet that shows the picture beside the picture's information page
// and then one parameter page, outline tracing (CPageCurvePara) or thinning (CPageTraceThinning). The
// parameter pages keep their values as records of the dialog-parameter file (tooldlgpara.h); the command
// that runs the wizard saves the page's record after the wizard finished. The picture stays the
// command's: neither the sheet nor its preview frees it.
#pragma once

#include "flatcanvas_api.h"
#include "rasterdib.h"
#include "tooldlgpara.h"
#include "tracedlgids.h"

#include <cstddef>
#include <cstdint>

#define WM_TRACESETDIB (WM_USER + 1001) // wParam: the HDIB to show; returns 1
#define WM_TRACEGETDIB (WM_USER + 1002) // returns the preview's HDIB
static_assert(WM_TRACESETDIB == 0x7E9 && WM_TRACEGETDIB == 0x7EA);

#pragma pack(push, 1)
// Record 188.
struct tagPAGECURVEPARA {
    int32_t bCheck; // check box 1492, offset 0
    float fValue1;  // edit 1495, offset 4
    float fValue2;  // edit 1493, offset 8
};
// Record 1539: the outline tracing fields, then the count.
struct tagPAGETRACETHINNING {
    tagPAGECURVEPARA curve;
    int32_t nCount; // edit 1577, offset 12
};
#pragma pack(pop)
static_assert(sizeof(tagPAGECURVEPARA) == 12);
static_assert(offsetof(tagPAGECURVEPARA, fValue1) == 4 && offsetof(tagPAGECURVEPARA, fValue2) == 8);
static_assert(sizeof(tagPAGETRACETHINNING) == 16 && offsetof(tagPAGETRACETHINNING, nCount) == 12);

namespace flatcanvas {
// The preview's destination for a picture of w x h pixels in a client rectangle: the largest size with
// the picture's proportions (truncated to whole pixels), centred. Empty for a picture of no size.
FLATCANVAS_API CRect TracePreviewRect(const CRect& client, int w, int h);
// A length of `pixels` at `resolution` dots per inch in the unit of the information page (0 pixels,
// 1 inches to 0.001, 2 millimetres to 0.01). A resolution of 0 or less gives the pixels.
FLATCANVAS_API float TraceSizeInUnit(int pixels, int resolution, int unit);
} // namespace flatcanvas

// The owner-drawn preview: the picture centred in the button with its proportions kept.
class FLATCANVAS_API CTracePreviewButton : public CButton {
    DECLARE_DYNAMIC(CTracePreviewButton)
public:
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    HDIB m_hDIB = nullptr;

protected:
    // The reflected WM_DRAWITEM reaches DrawItem.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CTraceSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CTraceSheet)
public:
    // The commands pass caption IDS_TRACE_CAPTION, the edit view and page 0, and set the wizard style.
    CTraceSheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    HDIB m_hDIB = nullptr;
    CTracePreviewButton m_btnPreview;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnTraceSetDib(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTraceGetDib(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The picture's information: colours, resolution and size in a chosen unit. The owner fills every field
// before the wizard runs (sizes in pixels, unit 0).
class FLATCANVAS_API CPageImageInfo : public CPropertyPage {
    DECLARE_DYNCREATE(CPageImageInfo)
public:
    CPageImageInfo();

    int m_nColors = 0;
    float m_fSizeY = 0;
    int m_nResolution = 0; // dots per inch
    float m_fSizeX = 0;
    int m_nUnit = 0; // 0 pixels, 1 inches, 2 millimetres
    int m_nWidth = 0;  // pixels
    int m_nHeight = 0; // pixels

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void SetUnit(int unit);
    afx_msg void OnRadioPixel();
    afx_msg void OnRadioInch();
    afx_msg void OnRadioMillimetre();
    DECLARE_MESSAGE_MAP()
};

// Outline tracing parameters, record 188.
class FLATCANVAS_API CPageCurvePara : public CPropertyPage {
    DECLARE_DYNCREATE(CPageCurvePara)
public:
    CPageCurvePara();

    virtual BOOL LoadDlgPara();
    virtual void SaveDlgPara();
    virtual WORD GetDlgParaSize() const { return sizeof(tagPAGECURVEPARA); }
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;

    int m_bCheck = 0;
    float m_fValue1 = 1.0f;
    float m_fValue2 = 1.0f;

protected:
    explicit CPageCurvePara(UINT nIDTemplate);
    void DoDataExchange(CDataExchange* pDX) override;
    void StepValue(NMHDR* pNMHDR, LRESULT* pResult, float& value);
    afx_msg void OnDeltaposSpinvalue1(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinvalue2(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// Thinning parameters, record 1539: the outline tracing fields and a count.
class FLATCANVAS_API CPageTraceThinning : public CPageCurvePara {
    DECLARE_DYNCREATE(CPageTraceThinning)
public:
    CPageTraceThinning();

    BOOL LoadDlgPara() override;
    void SaveDlgPara() override;
    WORD GetDlgParaSize() const override { return sizeof(tagPAGETRACETHINNING); }

    int m_nCount = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposSpincount(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
