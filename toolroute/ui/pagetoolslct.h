// The tool page of the router paths: the tools of the tool library in a combo, where choosing a tool
// makes it the library's active tool at once, and the depth settings of the path. The owner sets the
// members before the sheet runs, reads them after OK and takes the active tool from the library.
#pragma once

#include "pathpageids.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

class TOOLROUTE_API CPageToolSlct : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageToolSlct)
public:
    CPageToolSlct();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    float m_fCutDepth = 0;     // mm
    float m_fSecondLength = 0; // mm
    int m_bLayered = 0;        // cut in passes of the depth per pass
    float m_fPassDepth = 0;    // mm
    int m_nOrder = 0;

    CComboBox m_comboTool; // tool names, each with its tool id as item data
    CEditMetric m_editCutDepth;
    CEditMetric m_editSecondLength;
    CEditMetric m_editPassDepth;

protected:
    // Names and ids of the library in library order; the active tool selected, else the first.
    void FillToolCombo();
    // After the pass depth's exchange: a depth per pass that would cut the depth in more passes than a
    // depth is cut in (routerranges.h) is refused with a message naming the count and the least it takes.
    void DDV_PassCount(CDataExchange* pDX);
    afx_msg void OnSelchangeTool();
    afx_msg void OnToolLibrary();
    DECLARE_MESSAGE_MAP()
};
