// The measure box dialog: the margins of a measure box round the selected element, its colour and
// whether the box is given or taken away, with a preview of the box round an ellipse.
//
// Check-box rules (on initialisation and whenever one of the three is clicked): "one margin all round"
// sets the two others; the bottom margin as top and the right margin as left can be chosen only without
// it; the bottom margin edit is enabled when neither "all round" nor "bottom as top" is set, the left one
// without "all round", the right one when neither "all round" nor "right as left" is set; the top margin
// is always enabled.
#pragma once

#include "colorlistbox.h"
#include "flatcanvas_api.h"
#include "tooldlgids.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1451.
struct tagDLGMEASUREBOXPARA {
    int32_t bAllRound;    // one margin all round, offset 0
    int32_t bBottomAsTop; // offset 4
    int32_t bRightAsLeft; // offset 8
    float fBottom;        // mm, offset 12
    float fLeft;          // mm, offset 16
    float fRight;         // mm, offset 20
    float fTop;           // mm, offset 24
    int32_t nMode;        // 0 give the element a measure box, 1 take it away, offset 28
};
#pragma pack(pop)
static_assert(sizeof(tagDLGMEASUREBOXPARA) == 32);
static_assert(offsetof(tagDLGMEASUREBOXPARA, bRightAsLeft) == 8);
static_assert(offsetof(tagDLGMEASUREBOXPARA, fBottom) == 12);
static_assert(offsetof(tagDLGMEASUREBOXPARA, fLeft) == 16);
static_assert(offsetof(tagDLGMEASUREBOXPARA, fRight) == 20);
static_assert(offsetof(tagDLGMEASUREBOXPARA, fTop) == 24);
static_assert(offsetof(tagDLGMEASUREBOXPARA, nMode) == 28);

class FLATCANVAS_API CDlgMeasureBox : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgMeasureBox)
public:
    explicit CDlgMeasureBox(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGMEASUREBOXPARA); }

    int m_bAllRound = 0;
    int m_bBottomAsTop = 0;
    int m_bRightAsLeft = 0;
    float m_fBottom = 0;
    float m_fLeft = 0;
    float m_fRight = 0;
    float m_fTop = 0;
    int m_nMode = 0;
    // The chosen colour's index in the design palette; not part of the record.
    int m_nColor = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnCheckClicked();
    afx_msg void OnColorChanged();
    afx_msg void OnPaint();
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    DECLARE_MESSAGE_MAP()

    void ApplyCheckRules();

    CEditMetric m_editTop;
    CEditMetric m_editLeft;
    CEditMetric m_editBottom;
    CEditMetric m_editRight;
    CColorListBox m_listColor;
};
