#include "show3dtoolbar.h"

#include "opengl3dview.h"

namespace {

// The bar's buttons, registered once: the layer has no resource files.
void RegisterShow3DToolBar() {
    if (winport::FindToolBar(IDR_SHOW3DTOOLBAR))
        return;
    winport::RegisterToolBar(IDR_SHOW3DTOOLBAR,
                             {ID_3DVIEW_ROTATE_AUTO, ID_SEPARATOR, ID_3DVIEW_STYLE_XYZ, ID_3DVIEW_STYLE_XZ,
                              ID_3DVIEW_STYLE_YZ, ID_3DVIEW_STYLE_XY, ID_SEPARATOR, ID_3DVIEW_SHOW_COORDINATE,
                              ID_3DVIEW_SHOW_LIGHT, ID_3DVIEW_SHOW_ZEROPLANE, ID_3DVIEW_SHOW_XYGRID});
}

// A child bar, docked at the top, with tool tips and fly-by help, sized dynamically; not visible until
// the host shows it, and without a gripper.
constexpr DWORD kBarStyle = WS_CHILD | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;

} // namespace

IMPLEMENT_DYNAMIC(CShow3DToolBar, CToolBar)

CShow3DToolBar::CShow3DToolBar() {
    RegisterShow3DToolBar();
}

CShow3DToolBar::~CShow3DToolBar() = default;

BOOL CShow3DToolBar::CreateOwn(CFrameWnd* pFrame) {
    if (!CreateEx(pFrame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), ID_SHOW3DTOOLBAR) ||
        !LoadToolBar(IDR_SHOW3DTOOLBAR))
        return 0;
    CString title;
    title.LoadString(IDS_SHOW3DTOOLBAR);
    SetWindowText(title);
    return 1;
}
