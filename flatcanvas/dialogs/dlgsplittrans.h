// The dialogs of the splitting, transforming, stretching and corner rounding tools.
#pragma once

#include "moredlgids.h"
#include "flatcanvas_api.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>


// The strip of pictures the transform and stretch buttons show, 48 x 48 pixels each.
inline constexpr int TRANS2D_ICON_SIZE = 48;

#pragma pack(push, 1)
struct tagDLGPALSPLIT { // record 1419
    int32_t nDirection; // 0 horizontal, 1 vertical, 2 at the angle
    float fAngle;       // degrees, offset 4
    float fWidth;       // mm, offset 8
    float fGap;         // mm, offset 12
};
struct tagDLGRINGSPLIT { // record 1420
    int32_t bFlag;
    float fWidth; // mm, offset 4
    float fGap;   // mm, offset 8
    float fFirst; // mm, offset 12
};
struct tagDLGRAYSPLIT { // record 1421, degrees
    float fSector;
    float fGap;
    float fStart;
};
struct tagDLGTRANS2D { // record 1439
    int32_t nKind; // 0 rotation, 1 horizontal skew, 2 vertical skew
    float fAngle;  // degrees, offset 4
    float fX;      // mm, offset 8
    float fY;      // mm, offset 12
};
struct tagDLGSTRETCHPARA { // record 1441
    float fXPercent;
    float fYPercent;  // offset 4
    float fWidth;     // mm, offset 8
    float fHeight;    // mm, offset 12
    int32_t bBySize;  // offset 16
    int32_t bXOn;     // offset 20
    int32_t bYOn;     // offset 24
    int32_t bProp;    // offset 28
};
struct tagDLGROUNDANGLE { // record 1426
    float fRadius;     // mm
    float fDistance;   // mm, offset 4
    float fPercent;    // offset 8
    int32_t nMethod;   // 0 radius, 1 distance, 2 percentage, offset 12
};
#pragma pack(pop)
static_assert(sizeof(tagDLGPALSPLIT) == 16);
static_assert(offsetof(tagDLGPALSPLIT, fGap) == 12);
static_assert(sizeof(tagDLGRINGSPLIT) == 16);
static_assert(offsetof(tagDLGRINGSPLIT, fFirst) == 12);
static_assert(sizeof(tagDLGRAYSPLIT) == 12);
static_assert(offsetof(tagDLGRAYSPLIT, fStart) == 8);
static_assert(sizeof(tagDLGTRANS2D) == 16);
static_assert(offsetof(tagDLGTRANS2D, fY) == 12);
static_assert(sizeof(tagDLGSTRETCHPARA) == 32);
static_assert(offsetof(tagDLGSTRETCHPARA, bBySize) == 16);
static_assert(offsetof(tagDLGSTRETCHPARA, bProp) == 28);
static_assert(sizeof(tagDLGROUNDANGLE) == 16);
static_assert(offsetof(tagDLGROUNDANGLE, nMethod) == 12);

class FLATCANVAS_API CDlgPalSplit : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgPalSplit)
public:
    explicit CDlgPalSplit(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGPALSPLIT); }

    int m_nDirection = 0;
    float m_fAngle = 0;
    float m_fWidth = 0;
    float m_fGap = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyButtonStates();
    afx_msg void OnPaint();
    afx_msg void OnDirectionClicked(UINT nID);
    afx_msg void OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editGap, m_editWidth;
    CBitmapButton m_btnVert, m_btnAngled, m_btnHorz;
};

class FLATCANVAS_API CDlgRingSplit : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgRingSplit)
public:
    explicit CDlgRingSplit(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGRINGSPLIT); }

    int m_bFlag = 0;
    float m_fWidth = 0.2f;
    float m_fGap = 0.4f;
    float m_fFirst = 0.8f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editFirst, m_editGap, m_editWidth;
};

class FLATCANVAS_API CDlgRaySplit : public CDialog {
    DECLARE_DYNAMIC(CDlgRaySplit)
public:
    explicit CDlgRaySplit(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGRAYSPLIT); }

    float m_fSector = 10;
    float m_fGap = 5;
    float m_fStart = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg void OnDeltaposSector(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposGap(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposStart(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CDlgTrans2D : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgTrans2D)
public:
    explicit CDlgTrans2D(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGTRANS2D); }

    int m_nKind = 0;
    float m_fAngle = 0;
    float m_fX = 0;
    float m_fY = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnKindClicked(UINT nID);
    afx_msg void OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editY, m_editX;
};

class FLATCANVAS_API CDlgStretchPara : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgStretchPara)
public:
    explicit CDlgStretchPara(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGSTRETCHPARA); }

    float m_fXPercent = 100;
    float m_fYPercent = 100;
    float m_fWidth = 0;
    float m_fHeight = 0;
    int m_bBySize = 0;
    int m_bXOn = 1;
    int m_bYOn = 1;
    int m_bProp = 1;
    // Not stored: the reference point and the initial size of what is scaled (mm), set by the opener.
    float m_fX = 0;
    float m_fY = 0;
    float m_fInitWidth = 0;
    float m_fInitHeight = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyEnabling();
    void RedrawButton(int id);
    // One axis' percentage drives its size (and, with proportions kept, the other axis).
    void FollowXPercent();
    void FollowYPercent();
    // One axis' size drives its percentage (and, with proportions kept, the other axis).
    void SizeLostFocus(int editId, bool xAxis);
    afx_msg void OnBySizeClicked();
    afx_msg void OnXOnClicked();
    afx_msg void OnYOnClicked();
    afx_msg void OnPropClicked();
    afx_msg void OnDeltaposX(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposY(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnXPercentKillFocus();
    afx_msg void OnXPercentChange();
    afx_msg void OnYPercentKillFocus();
    afx_msg void OnYPercentChange();
    afx_msg void OnWidthKillFocus();
    afx_msg void OnHeightKillFocus();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editHeight, m_editWidth, m_editY, m_editX;
    // Set while the dialog shows its own values, so that the edits' change notifications are not
    // taken for the user's typing.
    bool m_bShowing = true;
    void Show();
};

class FLATCANVAS_API CDlgRoundAngle : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgRoundAngle)
public:
    explicit CDlgRoundAngle(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGROUNDANGLE); }

    float m_fRadius = 0;
    float m_fDistance = 0;
    float m_fPercent = 50;
    int m_nMethod = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyEnabling();
    afx_msg void OnMethodClicked(UINT nID);
    afx_msg void OnDeltaposPercent(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editDistance, m_editRadius;
};
