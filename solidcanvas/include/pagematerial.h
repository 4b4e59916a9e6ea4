// The material page: the ambient, diffuse and specular colours of the 3D views' material (red, green and
// blue each within -1 to 1) and its shininess (0 to 128).
#pragma once

#include "glviewpara.h"
#include "solidcanvas_api.h"
#include "winport.h"

constexpr UINT IDD_PAGE_MATERIAL = 1501;
constexpr int IDC_EDITSHININESS = 1012;
constexpr int IDC_EDITAMBIENTR = 1013; // green, blue at 1014, 1015
constexpr int IDC_EDITDIFFUSER = 1016; // green, blue at 1017, 1018
constexpr int IDC_EDITSPECULARR = 1019; // green, blue at 1020, 1021

class SOLIDCANVAS_API CPageMaterial : public CPropertyPage {
    DECLARE_DYNCREATE(CPageMaterial)
public:
    CPageMaterial();
    ~CPageMaterial() override;

    // Takes the nine colour values and the shininess; the alphas are not shown.
    void SetInitData(tagMATERIALPARA* pMaterial);
    // Gives them back with the three alphas set to 1; every other byte of the record is left as it was.
    void GetLastData(tagMATERIALPARA* pMaterial);

    double m_dAmbient[3] = {0, 0, 0};
    double m_dDiffuse[3] = {0, 0, 0};
    double m_dSpecular[3] = {0, 0, 0};
    double m_dShininess = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};
