// The colour list bar (a dockable dialog bar showing the design palette, with a circle of the chosen
// colour above the list) and the modal colour choice dialog.
#pragma once

#include "colorlistbox.h"

// To the active view: the current design colour changed (wParam its index, lParam 0).
#define WM_COLORCHANGE 0x0406
// Fill a part of the drawing: to the active view with wParam 0 and lParam a CPoint*, then to the main
// window with wParam 1 and lParam the chosen colour index.
#define WM_PARTFILL 0x048B

inline constexpr UINT IDC_LISTCOLORLIST = 1227;
inline constexpr UINT IDR_COLORLIST_MENU = 1235;
inline constexpr UINT IDD_DLGSLCTCOLOR = 1230;
inline constexpr UINT ID_BTTNADD = 40067;
inline constexpr UINT ID_BTTNCHANGE = 40068;
inline constexpr UINT ID_BTTNPARTFILL = 40069;

class SHAREDUI_API CDlgColorList : public CDialogBar {
    DECLARE_DYNAMIC(CDlgColorList)
public:
    // Makes the bar as CDialogBar::Create does, then Init; returns what the base call returned.
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    // Templates are kept by id on this platform: a name made with MAKEINTRESOURCE is taken as its id, any
    // other name finds no template and the bar is not made.
    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    // Binds control 1227 to the list, fills it from block 17 and loads the context menu 1235. Returns 1.
    BOOL Init();

    CColorListBox m_ColorList;
    DWORD m_dwReserved = 0;
    CMenu m_Menu;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSelchangeListcolorlist();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnBttnadd();
    afx_msg void OnBttnchange();
    afx_msg void OnBttnPartFill();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The circle of the selected colour in the square above the list; nothing without a selection.
    void DrawHintCircle(CDC* dc);
    // Writes the palette to its block; report shows a failed save to the user.
    void WritePalette(bool report);
};

// The modal choice of a design colour from a list of big swatches (template 1230).
class SHAREDUI_API CDlgSlctColor : public CDialog {
    DECLARE_DYNAMIC(CDlgSlctColor)
public:
    explicit CDlgSlctColor(CWnd* pParent = nullptr);

    CBigColorListBox m_ColorList;
    int m_nSlctIndex = -1; // the chosen list index after OK

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    DECLARE_MESSAGE_MAP()
};
