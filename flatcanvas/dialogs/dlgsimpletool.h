// The tool dialogs without a preview: the edge number of the regular polygon tool, the copies of the
// circular duplication tool and the table of the table position tool. Each keeps its record
// (tooldlgpara.h) under its template id.
#pragma once

#include "flatcanvas_api.h"
#include "tooldlgids.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1405.
struct tagDLGEDGENUMBERPARA {
    int32_t nEdgeNumber; // number of edges, offset 0
};
// Record 1423.
struct tagDLGDUPLICIRCLEPARA {
    int32_t bRotate; // turn each copy by its angle, 0 or 1, offset 0
    int32_t nCopies; // number of copies, offset 4
};
// Record 1433.
struct tagDLGTABLEDEFPARA {
    float fCellWidth;  // mm, offset 0
    float fCellHeight; // mm, offset 4
    float fSpacing;    // mm between cells, offset 8
    int32_t nRows;     // offset 12
    int32_t nColumns;  // offset 16
};
#pragma pack(pop)
static_assert(sizeof(tagDLGEDGENUMBERPARA) == 4);
static_assert(sizeof(tagDLGDUPLICIRCLEPARA) == 8);
static_assert(offsetof(tagDLGDUPLICIRCLEPARA, nCopies) == 4);
static_assert(sizeof(tagDLGTABLEDEFPARA) == 20);
static_assert(offsetof(tagDLGTABLEDEFPARA, fSpacing) == 8);
static_assert(offsetof(tagDLGTABLEDEFPARA, nRows) == 12);
static_assert(offsetof(tagDLGTABLEDEFPARA, nColumns) == 16);

// The lower bound of the edge number spin, and what the regular polygon tool raises a smaller number to.
inline constexpr int EDGE_NUMBER_MIN = 3;

class FLATCANVAS_API CDlgEdgeNumber : public CDialog {
    DECLARE_DYNAMIC(CDlgEdgeNumber)
public:
    explicit CDlgEdgeNumber(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGEDGENUMBERPARA); }

    int m_nEdgeNumber = 5;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnDeltaposSpinedgenumber(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CDlgDupliCircle : public CDialog {
    DECLARE_DYNAMIC(CDlgDupliCircle)
public:
    explicit CDlgDupliCircle(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGDUPLICIRCLEPARA); }

    int m_bRotate = 0;
    int m_nCopies = 3;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnDeltaposSpincopies(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

inline constexpr int TABLE_COUNT_MIN = 1;

class FLATCANVAS_API CDlgTableDef : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgTableDef)
public:
    explicit CDlgTableDef(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGTABLEDEFPARA); }

    float m_fCellWidth = 0;
    float m_fCellHeight = 0;
    float m_fSpacing = 0;
    int m_nRows = 0;
    int m_nColumns = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDeltaposSpinrows(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpincolumns(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editCellWidth;
    CEditMetric m_editCellHeight;
    CEditMetric m_editSpacing;
};
