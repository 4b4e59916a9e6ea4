// The point dialog (one point: the point, line-arc and define-position tools) and the polyline dialog
// (the next point of a polyline), which also stores the point dialog's record.
#pragma once

#include "flatcanvas_api.h"
#include "tooldlgids.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1408.
struct tagDLGPOINTPOSPARA {
    float fX; // mm, offset 0
    float fY; // mm, offset 4
};
// Record 1415.
struct tagDLGPOLYLINEPARA {
    tagDLGPOINTPOSPARA point; // offset 0
    int32_t bFlag;            // check box 1450, offset 8
};
#pragma pack(pop)
static_assert(sizeof(tagDLGPOINTPOSPARA) == 8);
static_assert(offsetof(tagDLGPOINTPOSPARA, fY) == 4);
static_assert(sizeof(tagDLGPOLYLINEPARA) == 12);
static_assert(offsetof(tagDLGPOLYLINEPARA, bFlag) == 8);

class FLATCANVAS_API CDlgPointPos : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgPointPos)
public:
    explicit CDlgPointPos(CWnd* pParent = nullptr);
    // The same dialog on another template, X = Y = 0, nothing loaded (the polyline and move dialogs).
    CDlgPointPos(UINT nIDTemplate, CWnd* pParent);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGPOINTPOSPARA); }

    float m_fX = 0;
    float m_fY = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editX;
    CEditMetric m_editY;
};

class FLATCANVAS_API CDlgPolylinePara : public CDlgPointPos {
    DECLARE_DYNAMIC(CDlgPolylinePara)
public:
    explicit CDlgPolylinePara(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGPOLYLINEPARA); }

    int m_bFlag = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Stores record 1408 (the point) and then record 1415.
    void OnOK() override;
};
