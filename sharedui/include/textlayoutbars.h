// The text arrangement, attribute and font management bars. They keep no document data: every change
// goes at once to the active design view (the management mode to the main window), and the host moves a
// text's values in and out through EDITINFO.
//
// Codes: the line and block alignments 0 to 3 are sent and stored as 0, 1, 2 and 4; the arrangement as
// the bits of EDITINFO::nArrange (TEXT_ARRANGE_*). Percent values are sent as factors (percent x 0.01),
// the slant in radians.
#pragma once

#include "recordcollects.h"
#include "sharedui_api.h"
#include "textbarmessages.h"
#include "textrecords.h"
#include "winport.h"

inline constexpr double SLANT_RADIANS_PER_DEGREE = 0.0174532925;
inline constexpr double SLANT_DEGREES_PER_RADIAN = 57.29577957855229;
// A factor or slant at most this far from 0 counts as none.
inline constexpr double TEXT_ATTR_TOLERANCE = 0.00001;
inline constexpr int SLANT_MAX_DEGREES = 89;
inline constexpr int BORDER_MIN_PERCENT = 1;

// The stored form of an alignment value 0 to 3; -1 for a code that is none of 0, 1, 2, 4.
SHAREDUI_API int AlignCodeOf(int value);
SHAREDUI_API int AlignValueOf(int code);

class SHAREDUI_API CFontAlignBar : public CToolBar {
    DECLARE_DYNAMIC(CFontAlignBar)
public:
    CFontAlignBar();
    // Creates the bar (child id 32882) with its 17 buttons; 1, or 0 when creating or loading fails.
    int CreateOwn(CFrameWnd* pFrame);
    void GetAlignStyle(EDITINFO* pInfo);
    void SetAlignStyle(const EDITINFO* pInfo);
    void GetCurvePara(tagCURVELAYOUTPARA& para);
    // Buttons 8 to 16 for the current arrangement: the curve placements along a curve, else the line
    // and block alignments with the images of the horizontal or the vertical arrangement.
    void ChangeAlignBitmap();

    int m_nArrange;    // 0 horizontal, 1 vertical, 2 along a curve
    int m_nDirection;  // 1 forwards, 0 reversed
    int m_nAlign;      // line alignment 0 to 3
    int m_nWholeAlign; // block alignment 0 to 3
    int m_nCurvePlace; // 0 to 2
    int m_nCurveSide;  // 0 or 1

protected:
    afx_msg void OnBttnArrangeChange(UINT nID);
    afx_msg void OnBttnAlignChange(UINT nID);
    afx_msg void OnBttnWholeAlignChange(UINT nID);
    afx_msg void OnFontCurveChange(UINT nID);
    afx_msg void OnTextQuickInput();
    afx_msg void OnUpdateBttnArrange(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBttnAlign(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBttnWholeAlign(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFontCurveChange(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void SendCurve();
};

class SHAREDUI_API CFontAttrBar : public CToolBar {
    DECLARE_DYNAMIC(CFontAttrBar)
public:
    // The five values in bar order, and the ids of their edits (the spin's id is one more).
    enum { BORDER, SLANT, WORD_SPACE, LINE_SPACE, BASELINE, VALUE_COUNT };
    static constexpr UINT EDIT_IDS[VALUE_COUNT] = {40001, 40004, 40007, 40010, 40013};

    CFontAttrBar();
    // Creates the bar (child id 32881) with its edits and spins; 1, or 0 when creating or loading fails.
    int CreateOwn(CFrameWnd* pFrame);
    void SetFontAttr(const EDITINFO* pInfo);
    void GetFontAttr(EDITINFO* pInfo);
    // Reads the control's value, sends it to the active view and shows the values again.
    void DataChanged(UINT nID);
    void SetItemRect();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CEdit m_edit[VALUE_COUNT];
    CSpinButtonCtrl m_spin[VALUE_COUNT];
    CFont m_font;
    int m_nBorder;   // percent
    int m_nItalic;   // degrees
    int m_nWordDist; // percent
    int m_nRowDist;  // percent
    int m_nBaseLine; // percent
    int m_bBorder;
    int m_bItalic;
    int m_nCase; // 0 as typed, 1 or 2
    CString m_strBorder, m_strWordDist, m_strRowDist, m_strBaseLine;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDeltaposSpinBorder(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinItalic(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinWordDist(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinRowDist(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinBaseLine(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBttnUpperLowerCase(UINT nID);
    afx_msg void OnBttnAddBorder();
    afx_msg void OnBttnItalic();
    afx_msg void OnUpdateBttnCase(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBttnAddBorder(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBttnItalic(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlwaysChecked(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    int* Value(int which);
    void ReadControls();
    void ShowValues();
    void Step(int which, NMHDR* pNMHDR, LRESULT* pResult);
    void SendValue(int which);
};

class SHAREDUI_API CFontManageBar : public CToolBar {
    DECLARE_DYNAMIC(CFontManageBar)
public:
    CFontManageBar();
    int CreateOwn(CFrameWnd* pFrame);
    int m_nMode; // 1 to 3

protected:
    afx_msg BOOL OnBttnSlctChange(UINT nID);
    afx_msg void OnUpdateBttnEnable(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
