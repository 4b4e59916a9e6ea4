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

protected:
    LPCTSTR ViewClassName() const override { return "platGraphView"; }
    int DeviceBarKind() const override { return 2; }
    DECLARE_MESSAGE_MAP()

    tagPlatPara* m_pColorRecords = nullptr;
    int m_nColorRecords = 0;
};
