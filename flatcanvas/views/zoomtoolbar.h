// CZoomToolBar: the zoom tool bar of the host's main frame. It holds the buttons of the zoom commands and
// zoom tools and, in place of its seventh button, an editable box of zoom ratios in per cent. Choosing a
// ratio, or typing one and pressing Enter, zooms the view of the active document window about its centre
// (WM_VIEWZOOMRATIO with the percentage).
//
// The list starts with the ratio table, each entry "n%" with n as item data; a typed ratio that is not in
// the list yet is added at its top and stays there for the life of the bar. A typed text is read for its
// leading whole number; a text without one, or with one of 0 or less or beyond what an int holds, puts the
// current ratio back and zooms nothing.
#pragma once

#include "flatcanvas_api.h"
#include "winport.h"

#ifndef WM_VIEWZOOMRATIO
#define WM_VIEWZOOMRATIO 0x7E9
#endif

inline constexpr UINT ZOOMBAR_ID = 41007;
inline constexpr UINT ZOOMBAR_RATIO_ID = 41005;
inline constexpr int ZOOMBAR_RATIO_BUTTON = 6; // the button the ratio box replaces
inline constexpr int ZOOMBAR_RATIO_WIDTH = 60; // pixels
inline constexpr int ZOOMBAR_RATIO_DROP_HEIGHT = 240;
inline constexpr int ZOOMBAR_RATIO_TEXT_MAX = 18; // characters of the box read at Enter
inline constexpr int ZOOMBAR_RATIOS[] = {1, 2, 5, 10, 20, 25, 50, 100, 150, 200, 250, 400, 500, 800};

class FLATCANVAS_API CZoomToolBar : public CToolBar {
    DECLARE_DYNAMIC(CZoomToolBar)
public:
    CZoomToolBar();
    ~CZoomToolBar() override;

    // Makes the bar in the frame (not yet visible), loads its buttons and title and places the ratio box;
    // 1, or 0 when the bar cannot be made or loaded.
    int CreateOwn(CFrameWnd* frame);
    // Puts the ratio box on the seventh item, which becomes a separator as wide as the box.
    void SetItemRect();
    // Fills the box from the ratio table.
    void SetInitZoomRatio();
    // Shows a percentage in the box.
    void ShowCurrRatio(int percent);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CComboBox& GetRatioBox() { return m_cmbZoomRatio; }
    // The leading whole number of a typed ratio; false when there is none, or it is 0 or less or does not
    // fit an int.
    static bool ParseRatio(const char* text, int& percent);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSelchangeCmbZoomRatio();
    DECLARE_MESSAGE_MAP()

    CComboBox m_cmbZoomRatio;
    CFont m_font;

private:
    // Enter in the box: the typed ratio is selected (added when new) and sent to the view.
    void OnRatioTyped();
    // Sends the percentage to the view of the main frame's active child, when there is one.
    static void SendToActiveChildView(int percent);
    CString m_strCurrRatio; // the text of the ratio shown last, put back over a refused entry
};
