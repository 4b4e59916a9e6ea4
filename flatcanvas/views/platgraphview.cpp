// The platform output view (see platgraphview.h).
#include "platgraphview.h"

#include "dlgplatdesign.h"
#include "edit2ddoc.h"
#include "outputpanels.h"

// Builds the platform output view's tool windows and supplies its output rectangle and page frame.
// CreateAndShowToolBar rebuilds the view's per-colour records, hands the same array to the design
// panel, and gives the output panel the view's parameters and the rectangle from
// GetRealOutputRect.
IMPLEMENT_DYNCREATE(CPlatGraphView, CCutGraphView)

BEGIN_MESSAGE_MAP(CPlatGraphView, CCutGraphView)
// job files
ON_MESSAGE(WM_PREPARECUTDATA, &CPlatGraphView::OnWMPrepareCutData)
END_MESSAGE_MAP()

CPlatGraphView::CPlatGraphView() = default;

CPlatGraphView::~CPlatGraphView() { delete[] m_pColorRecords; }

CDRect CPlatGraphView::GetRealOutputRect() {
    CEdit2DDoc* doc = GetDocument();
    if (!doc)
        return CDRect();
    const CDRect ele = doc->m_EleSet.GetOutputEleExtent(GetCurrPage(), m_OutPara.bCheck1297, -1);
    // Within the page the drawing is output on, as the cutter's (CCutGraphView::GetRealOutputRect).
    CDRect out;
    // Without an overlap between drawing and page the result is set to an empty rectangle, so
    // nothing is carried on from a failed intersection.
    if (!out.IntersectRect(ele, doc->OutputPageRect(GetCurrPage())))
        out = CDRect();
    // Only the near edges move to 0, so the blank margin before the drawing counts in the size: an
    // overlap from 10 to 110 across becomes 0 to 110.
    out.left = out.top = 0;
    return out;
}

void CPlatGraphView::DrawFramePage(CDC* pDC) {
    // With an XOR pen, drawing the same frame a second time restores the pixels beneath it; both
    // modes are put back for later drawing.
    const int rop = pDC->SetROP2(R2_XORPEN);
    const int bk = pDC->SetBkMode(TRANSPARENT);
    DrawPageOutFrame(pDC, GetClientPageRect());
    pDC->SetBkMode(bk);
    pDC->SetROP2(rop);
}

void CPlatGraphView::DrawAll(CDC* pDC) { DrawOutputEles(pDC, false); }

void CPlatGraphView::CreateAndShowToolBar() {
    CControlBar* bar = CreateDeviceBar(CUTVIEW_MACHINE_PLATFORM);
    CRect frame;
    if (CFrameWnd* f = GetParentFrame())
        f->GetWindowRect(&frame);
    else
        GetWindowRect(&frame);

    auto* out = new CDlgPlatOutSet(this);
    out->m_pPara = &m_OutPara;
    out->m_rcExtent = GetRealOutputRect();
    out->m_pOwner = this;
    ShowPanel(out, IDD_PLAT_OUT_SET, CPoint(frame.left + 24, frame.top + 48));

    auto* design = new CDlgPlatDesign(this);
    design->m_pView = this;
    CEdit2DDoc* doc = GetDocument();
    const int colours = doc ? doc->m_EleSet.GetColorManage()->GetRGBColorNumbers() : 0;
    // Pointer and count are reset together, so without a document or colours they agree on "no
    // records".
    delete[] m_pColorRecords;
    m_pColorRecords = nullptr;
    m_nColorRecords = 0;
    if (colours > 0) {
        m_pColorRecords = new tagPlatPara[colours]();
        m_nColorRecords = colours;
        design->m_nColorNum = colours;
        design->m_pColors = new int[colours];
        for (int i = 0; i < colours; ++i)
            design->m_pColors[i] = (int)doc->m_EleSet.GetColorManage()->GetSrcRGBColor(nullptr, i);
        design->m_pEntries = m_pColorRecords;
    }
    if (design->Create(IDD_PLAT_DESIGN, this)) {
        design->ShowWindow(SW_SHOW);
        CRect r;
        design->GetWindowRect(&r);
        // Right-aligned in the frame: with frame.right 1000 and a panel 300 wide, the left edge
        // lands at 676.
        design->MoveWindow(frame.right - 24 - r.Width(), frame.top + 48, r.Width(), r.Height());
    }
    AddToolWnd(design);
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_SHOWDEVICEBAR, DeviceBarKind(), (LPARAM)bar);
}
