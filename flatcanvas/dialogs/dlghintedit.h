// The guide-line editor: the guide lines of one direction as a list of positions in the user's length
// unit, each with a check box for its lock flag. The user adds (a copy of the selected line, edited in
// place), deletes, locks, sorts and retypes them. The opener fills the positions (mm) and flags and the
// direction before DoModal and reads them back after IDOK; the editor keeps no dialog record.
//
// A row keeps the exact position it was filled with until its text is edited: confirming or sorting
// reads back from the text only the rows whose text no longer shows their position.
#pragma once

#include "flatcanvas_api.h"
#include "lengthunit.h"
#include "reportctrl.h"
#include "tracedlgids.h"

class FLATCANVAS_API CDlgHintEdit : public CDialog {
    DECLARE_DYNAMIC(CDlgHintEdit)
public:
    explicit CDlgHintEdit(CWnd* pParent = nullptr);

    // Rebuilds positions and flags from the list, in list order (nothing while the dialog is not open).
    void GetLastData();

    CListCtrlHint m_listHint;
    int m_nDirection = -1; // radio 1521: 0 horizontal lines (y), 1 vertical lines (x)
    CString m_strUnit;
    CArray<double, double> m_arrPos; // mm
    CWordArray m_arrFlag;            // 0 or 1, one per position

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The text a position shows in the user's unit.
    CString PositionText(double position) const;
    // Empties the list and puts in one row per position with its lock flag.
    void FillList();

    afx_msg void OnBttnadd();
    afx_msg void OnBttnsort();
    afx_msg void OnBttndelete();
    afx_msg void OnBttnlock();
    DECLARE_MESSAGE_MAP()

    tagLENGTHUNIT m_unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
};
