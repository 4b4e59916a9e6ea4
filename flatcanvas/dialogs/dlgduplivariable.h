// The variable duplication dialog: a table of texts, one row per copy and one column per selected text,
// and the grid the copies are laid out in. On OK the table goes into a new text file in the temporary
// folder whose path the dialog keeps for the command:
//   the number of rows ("%d"), then one line per cell, row after row, column after column;
//   lines end with CR LF, so r rows of c columns give 1 + r x c lines.
// The file is written only once the values were taken; the command that reads it removes it.
#pragma once

#include "editcmdids.h"
#include "flatcanvas_api.h"
#include "reportctrl.h"
#include "tooldlgpara.h"
#include "unitedit.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tagDLGDUPLIVARIABLE { // record 288
    int32_t nRows;           // copies per column
    int32_t nColumns;        // copies per row, offset 4
    int32_t nFixed;          // 0 the rows are fixed, 1 the columns, offset 8
    float fGapX;             // mm, offset 12
    float fGapY;             // mm, offset 16
    int32_t nOrder;          // radio group 1572, offset 20
};
#pragma pack(pop)
static_assert(sizeof(tagDLGDUPLIVARIABLE) == 24);
static_assert(offsetof(tagDLGDUPLIVARIABLE, nFixed) == 8 && offsetof(tagDLGDUPLIVARIABLE, fGapX) == 12 &&
              offsetof(tagDLGDUPLIVARIABLE, nOrder) == 20);

// Writes the table of a report list to path in the table file's form; FALSE when it cannot be written.
FLATCANVAS_API BOOL WriteDupliTableFile(const CListCtrl& table, LPCTSTR path);

class FLATCANVAS_API CDlgDupliVariable : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgDupliVariable)
public:
    explicit CDlgDupliVariable(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGDUPLIVARIABLE); }

    CReportCtrl m_listTable; // the command fills m_listTable.m_arrCaption before DoModal
    CEditMetric m_editGapX;
    CEditMetric m_editGapY;
    CString m_strFilePath; // the table file, set on OK

    UINT m_nRows = 3;
    UINT m_nColumns = 3;
    int m_nFixed = 1;
    float m_fGapX = 0;
    float m_fGapY = 0;
    int m_nOrder = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyEnabling();
    // Writes the table into a new temporary file and keeps its path; FALSE, after saying so, when the
    // file cannot be made or written.
    [[nodiscard]] BOOL WriteTableFile();
    afx_msg void OnAddRow();
    afx_msg void OnDeleteRows();
    afx_msg void OnFixedClicked();
    afx_msg void OnDeltaposRows(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposColumns(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
