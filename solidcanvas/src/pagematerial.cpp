/*
 * Edits one material's ambient, diffuse and specular colours and its shininess on a property page.
 * SetInitData fills the members, DoDataExchange moves them to and from the edits with range
 * checks, and GetLastData hands them back. GetLastData reads members only, so text still in the
 * edits counts after a successful exchange.
 */
#include "pagematerial.h"

#include "decimalword.h"

namespace {

constexpr double kColorMin = -1, kColorMax = 1;
constexpr double kShininessMin = 0, kShininessMax = 128;

// The page's layout, registered once: the layer has no resource files.
void RegisterMaterialTemplate() {
    if (winport::FindDialogTemplate(IDD_PAGE_MATERIAL))
        return;
    winport::DialogTemplate t;
    t.id = IDD_PAGE_MATERIAL;
    t.style = WS_CHILD | DS_CONTROL | WS_CAPTION;
    t.cx = 220;
    t.cy = 110;
    // Ids run row by row from IDC_EDITAMBIENTR, so row 1, column 2 is that id plus 5.
    // DoDataExchange uses the same formula, and the two must change together.
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            t.items.push_back({IDC_EDITAMBIENTR + 3 * row + k, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                               60 + 50 * k, 7 + 18 * row, 40, 12});
    t.items.push_back({IDC_EDITSHININESS, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 60, 61, 40, 12});
    winport::RegisterDialogTemplate(t);
}

} // namespace

IMPLEMENT_DYNCREATE(CPageMaterial, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageMaterial, CPropertyPage)
END_MESSAGE_MAP()

CPageMaterial::CPageMaterial() : CPropertyPage(IDD_PAGE_MATERIAL) {
    RegisterMaterialTemplate();
}

CPageMaterial::~CPageMaterial() = default;

void CPageMaterial::SetInitData(tagMATERIALPARA* pMaterial) {
    for (int k = 0; k < 3; ++k) {
        m_dAmbient[k] = pMaterial->dAmbient[k];
        m_dDiffuse[k] = pMaterial->dDiffuse[k];
        m_dSpecular[k] = pMaterial->dSpecular[k];
    }
    m_dShininess = DecimalValue(pMaterial->fShininess); // shown as typed, not as the float's binary digits
}

void CPageMaterial::GetLastData(tagMATERIALPARA* pMaterial) {
    for (int k = 0; k < 3; ++k) {
        pMaterial->dAmbient[k] = m_dAmbient[k];
        pMaterial->dDiffuse[k] = m_dDiffuse[k];
        pMaterial->dSpecular[k] = m_dSpecular[k];
    }
    // The page has no edit for the fourth component, so it is always returned as 1, whatever the
    // caller passed in.
    pMaterial->dAmbient[3] = pMaterial->dDiffuse[3] = pMaterial->dSpecular[3] = 1;
    pMaterial->fShininess = (float)m_dShininess;
}

void CPageMaterial::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    double* rows[3] = {m_dAmbient, m_dDiffuse, m_dSpecular};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k) {
            DDX_Text(pDX, IDC_EDITAMBIENTR + 3 * row + k, rows[row][k]);
            // Each check directly follows its own DDX_Text, because a failed check puts the focus
            // on the control exchanged last.
            DDV_MinMaxDouble(pDX, rows[row][k], kColorMin, kColorMax);
        }
    DDX_Text(pDX, IDC_EDITSHININESS, m_dShininess);
    DDV_MinMaxDouble(pDX, m_dShininess, kShininessMin, kShininessMax);
}
