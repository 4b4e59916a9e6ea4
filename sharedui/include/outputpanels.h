// The cutter and platform output panels and their more sheet.
//
// The output view creates its panel modeless, bound to its cutter parameter block (tagNEW2DCUTOUTPARA,
// block 20 of the system parameter file): the view sets m_pPara, m_rcExtent (its real output rectangle)
// and m_pOwner before creating the panel. The panel edits the material size, the page splitting and a
// few switches, tells the view of each change (WM_CUTDATAPARACHANGE, the view refreshes m_rcExtent) and
// asks it to prepare the cut files (WM_PREPARECUTDATA, lParam = the panel's progress control).
//
// Page count (cutter): with W x H the extent and mw x mh the material, each side compared with the
// material's fit tolerance (CutSheetFitTolerance, cutsheet.h, as the cutter view tiles): a drawing that
// fits is one page; one that fits only turned is one page when the turn is on or may be switched on here;
// otherwise the pages along each side are the whole material lengths that fit plus one for a rest above
// the tolerance, and the count is their product (turned: H by mw and W by mh). A material side of
// OUTSET_EPS or less gives no pages, and so does a count above CUTPAGE_MAX_PAGES (the view refuses it).
//
// The cutter panel takes sheet lengths from CUTSHEET_MIN_MM to CUTSHEET_MAX_MM only: any other typed
// value (or one that is not a number) is refused with a message, and the panel keeps its last good value.
#pragma once

#include "cutsheet.h"

#include "cutdrawoutput.h"
#include "drect.h"
#include "optionpages.h"
#include "outsetrecords.h"
#include "sharedui_api.h"
#include "unitedit.h"
#include "winport.h"

#define IDD_2D_OUT_SET 1211
#define IDD_PLAT_OUT_SET 1227
#define IDD_OUT_MULTI_PAGE 1222
#define IDD_2D_OUT_MORE 1223
#define IDD_OUT_MULTI 1236

#define IDC_OUT_PROGRESS 1282
#define IDC_OUT_WIDTH 1241
#define IDC_OUT_HEIGHT 1242
#define IDC_OUT_MORE 1279
#define IDC_OUT_MATERIAL 1287
#define IDC_OUT_START 1249
#define IDC_OUT_ROTATE 1240
#define IDC_OUT_ALL 1283
#define IDC_OUT_PAGE_COUNT 1285
#define IDC_OUT_PAGE_TEXT 1284

#ifndef WM_PREPARECUTDATA
#define WM_PREPARECUTDATA (WM_USER + 63)
#endif
#ifndef WM_CUTDATAPARACHANGE
#define WM_CUTDATAPARACHANGE (WM_USER + 117)
#endif
#ifndef WM_CUTPAGESCHANGE
#define WM_CUTPAGESCHANGE (WM_USER + 119)
#endif
#ifndef WM_PAGENUMBER
#define WM_PAGENUMBER (WM_USER + 120)
#endif

inline constexpr double OUTSET_EPS = 0.00001;

// Pages of w x h material needed for an extent of W x H, as the cutter panel counts them (above); the
// turn decides the pairing of the sides.
SHAREDUI_API UINT CountOutputPages(double W, double H, double mw, double mh, bool turned);

class SHAREDUI_API CPageOutMulti : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageOutMulti)
public:
    CPageOutMulti();
    BOOL OnInitDialog() override;
    void OnOK() override;
    CEditMetric m_editLength2; // 1294
    CEditMetric m_editLength1; // 1293
    int m_bMulti = 0;          // 1290
    int m_nCount = 1;          // 1291
    float m_fLength1 = 0;      // 1293
    float m_fLength2 = 0;      // 1294

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableValues();
    afx_msg void OnMulti();
    afx_msg void OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPage2DOutMore : public CPageUnitSet {
    DECLARE_DYNCREATE(CPage2DOutMore)
public:
    CPage2DOutMore();
    BOOL OnInitDialog() override;
    void OnOK() override;
    CEditMetric m_editLength; // 1294
    int m_bCheck = 0;         // 1295
    float m_fLength = 0;      // 1294

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class SHAREDUI_API CDlgOutMulti : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgOutMulti)
public:
    explicit CDlgOutMulti(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    CEditMetric m_editLength2; // 1294
    CEditMetric m_editLength1; // 1293
    float m_fLength1 = 0;      // 1293
    int m_nCount = 0;          // 1330
    float m_fLength2 = 0;      // 1294

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// What both panels share: the block, the extent, the owner, the material list and the more sheet.
class SHAREDUI_API COutSetPanel : public CDlgUnit {
    DECLARE_DYNAMIC(COutSetPanel)
public:
    CProgressCtrl m_progress; // 1282
    CEditMetric m_editWidth;  // 1241
    CEditMetric m_editHeight; // 1242
    float m_fHeight = 0;
    float m_fWidth = 0;
    tagNEW2DCUTOUTPARA* m_pPara = nullptr;
    CDRect m_rcExtent;
    CWnd* m_pOwner = nullptr;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    COutSetPanel(UINT nIDTemplate, CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // Reads the controls after a change of the material size (focus leaving, Enter, material list).
    virtual void SizeChanged() { UpdateData(TRUE); }
    virtual void StorePanel() = 0;
    virtual void UpdatePanel() = 0;
    virtual bool HasJumpAndMorePages() const = 0;
    // True when the sheet lengths must lie from CUTSHEET_MIN_MM to CUTSHEET_MAX_MM.
    virtual bool LimitsSheetSize() const { return false; }
    // One sheet length edit; with the limits, a value outside them is refused with a message and value
    // keeps its last good one. While m_bSilentRefusal is set the refusal shows no message; while
    // m_bKeepOnRefusal is set the value is only kept and the exchange goes on.
    void ExchangeSheetLength(CDataExchange* pDX, int nIDC, float& value);
    bool m_bSilentRefusal = false;
    bool m_bKeepOnRefusal = false;
    // A sheet length was refused since this was last cleared.
    bool m_bRefused = false;
    // The edit's focus loss has just shown a refusal: the click that took the focus does not repeat it.
    bool m_bFocusRefused = false;
    afx_msg void OnStart();
    afx_msg void OnMaterial();
    afx_msg void OnMore();
    afx_msg void OnUpdateCheck();
    afx_msg void OnKillfocusSize();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CDlg2DOutSet : public COutSetPanel {
    DECLARE_DYNAMIC(CDlg2DOutSet)
public:
    explicit CDlg2DOutSet(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    // The page recount; allowTurn lets it switch on the turn for a drawing that fits only turned.
    void CountPages(bool allowTurn);

    int m_bCheck1280 = 0;
    int m_bCheck1239 = 0;
    int m_bOutputAll = 0;  // 1283
    int m_bRotate = 0;     // 1240
    int m_bColor = 0;      // 1238
    UINT m_nPageCount = 0; // 1285
    CString m_strPageText; // 1284
    int m_nRadio1233 = -1;
    int m_nRadio1273 = -1;
    int m_bCheck1289 = 0;
    int m_bCheck1297 = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void SizeChanged() override;
    void StorePanel() override;
    void UpdatePanel() override;
    bool HasJumpAndMorePages() const override { return true; }
    bool LimitsSheetSize() const override { return true; }
    afx_msg void OnOutputAll();
    afx_msg LRESULT OnPageNumber(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CDlgPlatOutSet : public COutSetPanel {
    DECLARE_DYNAMIC(CDlgPlatOutSet)
public:
    explicit CDlgPlatOutSet(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    int m_bCheck1239 = 0;
    int m_bRotate = 0; // 1240
    int m_bCheck1297 = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void StorePanel() override;
    void UpdatePanel() override;
    bool HasJumpAndMorePages() const override { return false; }
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
