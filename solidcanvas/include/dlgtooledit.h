// The tool editor (dialog 2001): a list of the library's tools of one shape, the shape chosen with five
// radio buttons beside picture buttons, the shape's values, and buttons to add, change and delete tools.
// OK chooses the selected tool; when its values were changed in the dialog, the changed tool is added as
// a new one and chosen instead, so a tool that paths already use never changes under them.
#pragma once

#include "solidcanvas_api.h"
#include "toolpara.h"
#include "winport.h"

// Dialog template and control ids.
constexpr UINT IDD_TOOL_EDIT = 2001;
constexpr int IDC_LISTTOOLNAME = 1477;
constexpr int IDC_RADIOTOOL1 = 2015;      // shape 0; shapes 1 to 4 at 2017, 2019, 2021, 2023
constexpr int IDC_BTTNTOOL1 = 2016;       // picture button of shape 0; the others at 2018 ... 2024
constexpr int IDC_EDITTOPWIDTH = 2005;    // its label 2006
constexpr int IDC_EDITANGLE = 2007;       // its label 2008
constexpr int IDC_EDITRADIUS = 2009;      // its label 2010
constexpr int IDC_EDITBOTTOMWIDTH = 2011; // its label 2012
constexpr int IDC_EDITTOOLNAME = 1182;
constexpr int IDC_BTTNADDTOOL = 1485;
constexpr int IDC_BTTNDELTOOL = 1486;
constexpr int IDC_BTTNCHANGETOOL = 1487;
// The delete question (Yes/No).
constexpr UINT IDS_TOOL_DELETE_ASK = 50001;
// The bitmap strips of the picture buttons: the current shape's cell from the first, the others from the
// second. Each cell is 28 x 28 pixels.
constexpr UINT IDB_TOOL_CURRENT = 2001;
constexpr UINT IDB_TOOL_OTHER = 2000;

// Reads tool n, lets the user choose or edit a tool and returns the id of the tool chosen (or added) on
// OK; -1 otherwise.
SOLIDCANVAS_API int SlctTool(int n);

class SOLIDCANVAS_API CDlgToolEdit : public CDialog {
public:
    explicit CDlgToolEdit(CWnd* pParent = nullptr);
    ~CDlgToolEdit() override;
    // Loads a tool into the dialog: chosen id, shape, name and values.
    void SetToolPara(tagTOOLPARA& tool);

protected:
    CListBox m_ctrlToolName;
    int m_nToolType = 0;
    double m_dTopWidth = 0;
    double m_dAngle = 0;
    double m_dRadius = 0;
    double m_dBottomWidth = 0;
    CString m_strName;
    int m_nToolID = -1; // the chosen tool: the dialog's result

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Fills the list with the tools of the dialog's shape and selects the chosen tool (else the first).
    void GetToolTypeFromLib();
    // Shows the edits that the dialog's shape uses.
    void ShowParaStatus();
    // The dialog's tool as a record, its values made consistent for its shape.
    tagTOOLPARA GetToolPara();
    // 1 when the dialog's shape, name or a value that the shape shows differs from the record.
    int IsToolParaChange(tagTOOLPARA& tool);
    afx_msg void OnRadiotool1();
    afx_msg void OnSelchangeListtoolname();
    afx_msg void OnBttnaddtool();
    afx_msg void OnBttnchangetool();
    afx_msg void OnBttndeltool();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    friend SOLIDCANVAS_API int SlctTool(int n);

private:
    // Adds this record (id -1) to the library and its name to the list, selected; the new id, or -1.
    int AddToList(tagTOOLPARA& tool);
};
