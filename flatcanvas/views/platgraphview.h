// CPlatGraphView: the cutter output view prepared for a platform machine. Its tool windows are the device
// tool bar (platform machine type), the platform output panel and the platform design panel, which fills
// one colour record per design colour (the view owns the records). Its output rectangle covers all colours
// and always starts at the page origin; its page frame shows no split lines.
#pragma once

#include "cutgraphview.h"
#include "platpara.h"

class FLATCANVAS_API CPlatGraphView : public CCutGraphView {
    DECLARE_DYNCREATE(CPlatGraphView)
public:
    CPlatGraphView();
    ~CPlatGraphView() override;

    void CreateAndShowToolBar() override;
    void DrawFramePage(CDC* pDC) override;
    void DrawAll(CDC* pDC) override;
    CDRect GetRealOutputRect();

    int GetColorRecordCount() const { return m_nColorRecords; }
    tagPlatPara* GetColorRecords() const { return m_pColorRecords; }

    // platform job file (cutjobfiles.cpp)
    // WM_PREPARECUTDATA: one cut file for the output rectangle, the job list "PlatJob.txt" and the output
    // program; 1 when handed over, 0 when the file could not be made or the program neither runs nor
    // could be started.
    afx_msg LRESULT OnWMPrepareCutData(WPARAM wParam, LPARAM lParam);
    // Writes the platform cut file of the rectangle (one block per output colour); 0 when it could not
    // be made.
    int PrepareCutData(CString& fileName, CDRect& rect, CProgressCtrl* progress);
    // The colours to output, in output order, of the first count colours that have a platform record:
    // those whose mode is not 0, mode 1 before mode 2, then by ascending order value. Returns their number.
    int GetAllRealOutColor(CWordArray& colours, int count);
    // Replaces the platform records (count of them, copied); for hosts and tests without the design panel.
    void SetColorRecords(const tagPlatPara* records, int count);

protected:
    LPCTSTR ViewClassName() const override { return "platGraphView"; }
    int DeviceBarKind() const override { return 2; }
    DECLARE_MESSAGE_MAP()

    tagPlatPara* m_pColorRecords = nullptr;
    int m_nColorRecords = 0;
};
