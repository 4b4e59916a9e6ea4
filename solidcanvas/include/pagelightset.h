// The light page: edits the four lights of the 3D views, one at a time. The page works on a table of
// the four records handed to it; the controls show one light, and what they hold goes into the table only
// with the update button or when the light number is stepped to another light.
#pragma once

#include "glviewpara.h"
#include "solidcanvas_api.h"
#include "winport.h"

constexpr UINT IDD_PAGE_LIGHTSET = 1500;
constexpr int IDC_EDITLIGHTNUMBER = 2026;
constexpr int IDC_SPINLIGHTNUMBER = 2027;
constexpr int IDC_EDITLIGHTX = 1007; // y and z at 1008, 1009
constexpr int IDC_SPINLIGHTX = 2033; // y and z at 2034, 2035
constexpr int IDC_CHECKINFINITE = 1011;
constexpr int IDC_RADIOLIGHTOPEN = 2028;  // the light is on
constexpr int IDC_RADIOLIGHTCLOSE = 2029; // the light is off
constexpr int IDC_BTTNAMBIENT = 2030;
constexpr int IDC_BTTNDIFFUSE = 2031;
constexpr int IDC_BTTNSPECULAR = 2032;
constexpr int IDC_BTTNUPDATE = 2036;
constexpr int IDC_BTTNRELOAD = 2037;

class SOLIDCANVAS_API CPageLightSet : public CPropertyPage {
    DECLARE_DYNCREATE(CPageLightSet)
public:
    CPageLightSet();
    ~CPageLightSet() override;

    // Copies the four lights in (out); the controls are not touched.
    void SetInitData(tagLIGHTSET* pLight);
    void GetLastData(tagLIGHTSET* pLight);

    int m_nLightNumber = 0; // 0 to 3
    int m_nPosX = 0;
    int m_nPosY = 0;
    int m_nPosZ = 0;
    BOOL m_bInfinite = FALSE;
    int m_nLightOff = 0; // radio group: 0 on, 1 off
    COLORREF m_crAmbient = 0;
    COLORREF m_crDiffuse = 0;
    COLORREF m_crSpecular = 0;
    tagLIGHTSET m_LightSet[GL_VIEW_LIGHT_COUNT];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enables the colour buttons and the infinite switch while the light is on, the position while it is
    // on and not infinite.
    void ShowBttnStatus();
    // Shows light n of the table (kept within 0 to 3) in the controls.
    void ShowLight(int n);
    // The controls' values into the light shown.
    void StoreLight();
    void RepaintColorButtons();
    void PickColor(COLORREF& color, int button);
    void StepPosition(int& value, NMHDR* pNMHDR, LRESULT* pResult);

    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnBttnAmbient();
    afx_msg void OnBttnDiffuse();
    afx_msg void OnBttnSpecular();
    afx_msg void OnInfiniteCheck();
    afx_msg void OnDeltaposSpinx(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpiny(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinz(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinlightnumber(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBttnReload();
    afx_msg void OnBttnUpdate();
    DECLARE_MESSAGE_MAP()

private:
    // The light the controls show; the number edit may hold a typed value until it is taken.
    int m_nShownLight = 0;
};
