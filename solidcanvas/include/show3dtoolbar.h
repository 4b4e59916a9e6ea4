// The 3D view's tool bar: automatic rotation, the four fixed rotations and the four display switches, as
// commands to the active view.
#pragma once

#include "solidcanvas_api.h"
#include "winport.h"

constexpr UINT IDR_SHOW3DTOOLBAR = 1502; // tool-bar resource
constexpr UINT ID_SHOW3DTOOLBAR = 42000; // child id of the bar in its frame
constexpr UINT IDS_SHOW3DTOOLBAR = 50006; // the bar's title

class SOLIDCANVAS_API CShow3DToolBar : public CToolBar {
    DECLARE_DYNAMIC(CShow3DToolBar)
public:
    CShow3DToolBar();
    ~CShow3DToolBar() override;
    // Creates the hidden, flat bar at the top of the frame with its buttons and title; 1, or 0 when the
    // bar cannot be created or its buttons cannot be loaded.
    BOOL CreateOwn(CFrameWnd* pFrame);
};
