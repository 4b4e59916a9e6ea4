/*
 * Lets the user edit a set of lights one at a time on a property page. SetInitData copies the
 * caller's lights into m_LightSet and GetLastData copies them out. Between those calls, ShowLight
 * loads one entry into the page's members and controls, and StoreLight writes the members back.
 * Edits stay in the members until the update button or a step of the light number stores them, so
 * GetLastData returns only stored values. Handlers that read the controls call UpdateData(TRUE)
 * first, and ShowBttnStatus then enables controls from the members.
 */
#include "pagelightset.h"

#include <algorithm>

namespace {

// The three ids of each array must be consecutive, in the order x, y, z; the message map and
// DoDataExchange count from the same first id.
constexpr int kPositionEdits[3] = {IDC_EDITLIGHTX, IDC_EDITLIGHTX + 1, IDC_EDITLIGHTX + 2};
constexpr int kPositionSpins[3] = {IDC_SPINLIGHTX, IDC_SPINLIGHTX + 1, IDC_SPINLIGHTX + 2};
constexpr int kColorButtons[3] = {IDC_BTTNAMBIENT, IDC_BTTNDIFFUSE, IDC_BTTNSPECULAR};

// The page's layout, registered once: the layer has no resource files.
void RegisterLightSetTemplate() {
    if (winport::FindDialogTemplate(IDD_PAGE_LIGHTSET))
        return;
    winport::DialogTemplate t;
    t.id = IDD_PAGE_LIGHTSET;
    t.style = WS_CHILD | DS_CONTROL | WS_CAPTION;
    t.cx = 220;
    t.cy = 150;
    auto edit = [&](int id, int x, int y) {
        t.items.push_back({id, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, x, y, 40, 12});
    };
    auto spin = [&](int id, int x, int y) {
        t.items.push_back({id, "msctls_updown32", "", UDS_ARROWKEYS, x, y, 10, 12});
    };
    edit(IDC_EDITLIGHTNUMBER, 60, 7);
    spin(IDC_SPINLIGHTNUMBER, 100, 7);
    // WS_GROUP starts the radio group here and the next WS_GROUP, on the first colour button, ends
    // it. DDX_Radio numbers the buttons within the group, so this one is 0 and the next is 1.
    t.items.push_back({IDC_RADIOLIGHTOPEN, "Button", "", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 120, 7, 40, 10});
    t.items.push_back({IDC_RADIOLIGHTCLOSE, "Button", "", BS_AUTORADIOBUTTON, 165, 7, 40, 10});
    for (int i = 0; i < 3; ++i) {
        // Row i holds one colour button and one coordinate, 18 units apart: y is 27, 45 and 63.
        t.items.push_back({kColorButtons[i], "Button", "", WS_GROUP | WS_TABSTOP | BS_OWNERDRAW, 60, 27 + 18 * i, 30, 14});
        edit(kPositionEdits[i], 140, 27 + 18 * i);
        spin(kPositionSpins[i], 180, 27 + 18 * i);
    }
    t.items.push_back({IDC_CHECKINFINITE, "Button", "", WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 140, 85, 60, 10});
    t.items.push_back({IDC_BTTNUPDATE, "Button", "", WS_TABSTOP, 60, 125, 50, 14});
    t.items.push_back({IDC_BTTNRELOAD, "Button", "", WS_TABSTOP, 120, 125, 50, 14});
    winport::RegisterDialogTemplate(t);
}

} // namespace

IMPLEMENT_DYNCREATE(CPageLightSet, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLightSet, CPropertyPage)
ON_WM_DRAWITEM()
ON_BN_CLICKED(IDC_BTTNAMBIENT, &CPageLightSet::OnBttnAmbient)
ON_BN_CLICKED(IDC_BTTNDIFFUSE, &CPageLightSet::OnBttnDiffuse)
ON_BN_CLICKED(IDC_BTTNSPECULAR, &CPageLightSet::OnBttnSpecular)
ON_BN_CLICKED(IDC_CHECKINFINITE, &CPageLightSet::OnInfiniteCheck)
ON_BN_CLICKED(IDC_RADIOLIGHTOPEN, &CPageLightSet::OnInfiniteCheck)
ON_BN_CLICKED(IDC_RADIOLIGHTCLOSE, &CPageLightSet::OnInfiniteCheck)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINLIGHTX, &CPageLightSet::OnDeltaposSpinx)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINLIGHTX + 1, &CPageLightSet::OnDeltaposSpiny)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINLIGHTX + 2, &CPageLightSet::OnDeltaposSpinz)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINLIGHTNUMBER, &CPageLightSet::OnDeltaposSpinlightnumber)
ON_BN_CLICKED(IDC_BTTNRELOAD, &CPageLightSet::OnBttnReload)
ON_BN_CLICKED(IDC_BTTNUPDATE, &CPageLightSet::OnBttnUpdate)
END_MESSAGE_MAP()

CPageLightSet::CPageLightSet() : CPropertyPage(IDD_PAGE_LIGHTSET) {
    // The template has to be registered before the page's window is created from its id.
    RegisterLightSetTemplate();
    for (tagLIGHTSET& l : m_LightSet)
        l = tagLIGHTSET{};
}

CPageLightSet::~CPageLightSet() = default;

// pLight must point to at least GL_VIEW_LIGHT_COUNT entries. The controls are not refreshed here;
// OnInitDialog or a later ShowLight displays the new values.
void CPageLightSet::SetInitData(tagLIGHTSET* pLight) {
    std::copy(pLight, pLight + GL_VIEW_LIGHT_COUNT, m_LightSet);
}

void CPageLightSet::GetLastData(tagLIGHTSET* pLight) {
    std::copy(m_LightSet, m_LightSet + GL_VIEW_LIGHT_COUNT, pLight);
}

void CPageLightSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDITLIGHTNUMBER, m_nLightNumber);
    DDX_Text(pDX, IDC_EDITLIGHTX, m_nPosX);
    DDX_Text(pDX, IDC_EDITLIGHTX + 1, m_nPosY);
    DDX_Text(pDX, IDC_EDITLIGHTX + 2, m_nPosZ);
    DDX_Check(pDX, IDC_CHECKINFINITE, m_bInfinite);
    DDX_Radio(pDX, IDC_RADIOLIGHTOPEN, m_nLightOff);
}

BOOL CPageLightSet::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    ShowLight(m_nLightNumber);
    // Comes after ShowLight because it reads the m_nLightOff and m_bInfinite that ShowLight has
    // just loaded.
    ShowBttnStatus();
    return TRUE;
}

void CPageLightSet::ShowLight(int n) {
    // Keeps the index inside the array: stepping down from light 0 asks for -1 and shows light 0
    // again.
    m_nShownLight = std::clamp(n, 0, GL_VIEW_LIGHT_COUNT - 1);
    const tagLIGHTSET& l = m_LightSet[m_nShownLight];
    m_nLightNumber = m_nShownLight;
    m_nLightOff = l.nOff;
    m_crAmbient = l.crAmbient;
    m_crDiffuse = l.crDiffuse;
    m_crSpecular = l.crSpecular;
    m_nPosX = l.nPosX;
    m_nPosY = l.nPosY;
    m_nPosZ = l.nPosZ;
    m_bInfinite = l.nInfinite;
    // Fills the edits, radios and check box only. The colours are not part of the data exchange,
    // so callers changing lights on a visible page also call RepaintColorButtons.
    UpdateData(FALSE);
}

void CPageLightSet::StoreLight() {
    // Indexes by m_nShownLight, not m_nLightNumber, since the user may have typed another number
    // over the one whose values are on the page.
    tagLIGHTSET& l = m_LightSet[m_nShownLight];
    l.nOff = m_nLightOff;
    l.crAmbient = m_crAmbient;
    l.crDiffuse = m_crDiffuse;
    l.crSpecular = m_crSpecular;
    l.nPosX = m_nPosX;
    l.nPosY = m_nPosY;
    l.nPosZ = m_nPosZ;
    l.nInfinite = m_bInfinite;
}

void CPageLightSet::ShowBttnStatus() {
    // Radio index 0, the "open" button, means the light is on. With the light off, all the
    // controls handled here are disabled.
    const BOOL on = m_nLightOff == 0;
    for (int id : kColorButtons)
        GetDlgItem(id)->EnableWindow(on);
    GetDlgItem(IDC_CHECKINFINITE)->EnableWindow(on);
    // An infinite light keeps its colours and check box enabled but has its coordinates locked.
    const BOOL position = on && !m_bInfinite;
    for (int i = 0; i < 3; ++i) {
        GetDlgItem(kPositionEdits[i])->EnableWindow(position);
        GetDlgItem(kPositionSpins[i])->EnableWindow(position);
    }
}

void CPageLightSet::RepaintColorButtons() {
    for (int id : kColorButtons)
        GetDlgItem(id)->Invalidate();
}

void CPageLightSet::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // Points at the member colour, so a newly picked colour shows before it is stored; any other
    // control goes to the base class.
    const COLORREF* color = nIDCtl == IDC_BTTNAMBIENT   ? &m_crAmbient
                            : nIDCtl == IDC_BTTNDIFFUSE  ? &m_crDiffuse
                            : nIDCtl == IDC_BTTNSPECULAR ? &m_crSpecular
                                                         : nullptr;
    if (!color) {
        CPropertyPage::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CBrush brush(*color);
    CBrush* old = dc->SelectObject(&brush);
    dc->Rectangle(&lpDrawItemStruct->rcItem);
    // The old brush goes back before the local one is destroyed, as a GDI object must not be
    // deleted while selected.
    dc->SelectObject(old);
}

// Changes only the member passed in; m_LightSet keeps the old colour until StoreLight. Cancelling
// the dialog changes nothing.
void CPageLightSet::PickColor(COLORREF& color, int button) {
    CColorDialog dlg(color, CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    color = dlg.GetColor();
    GetDlgItem(button)->Invalidate();
}

void CPageLightSet::OnBttnAmbient() {
    PickColor(m_crAmbient, IDC_BTTNAMBIENT);
}

void CPageLightSet::OnBttnDiffuse() {
    PickColor(m_crDiffuse, IDC_BTTNDIFFUSE);
}

void CPageLightSet::OnBttnSpecular() {
    PickColor(m_crSpecular, IDC_BTTNSPECULAR);
}

void CPageLightSet::OnInfiniteCheck() {
    // Brings the clicked state into the members, from which ShowBttnStatus decides.
    UpdateData(TRUE);
    ShowBttnStatus();
}

void CPageLightSet::StepPosition(int& value, NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Takes in typed text first so the step starts from what is visible; text that fails the
    // exchange cancels the step.
    if (!UpdateData(TRUE))
        return;
    // The delta is subtracted: with 10 in the edit, an iDelta of -1 gives 11.
    value -= reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    UpdateData(FALSE);
}

void CPageLightSet::OnDeltaposSpinx(NMHDR* pNMHDR, LRESULT* pResult) {
    StepPosition(m_nPosX, pNMHDR, pResult);
}

void CPageLightSet::OnDeltaposSpiny(NMHDR* pNMHDR, LRESULT* pResult) {
    StepPosition(m_nPosY, pNMHDR, pResult);
}

void CPageLightSet::OnDeltaposSpinz(NMHDR* pNMHDR, LRESULT* pResult) {
    StepPosition(m_nPosZ, pNMHDR, pResult);
}

void CPageLightSet::OnDeltaposSpinlightnumber(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    // Must run before ShowLight, which overwrites the members and moves m_nShownLight.
    StoreLight();
    // Steps from the number in the edit: with light 2 shown, 5 typed and an iDelta of -1, light 2
    // is stored and 6 is requested, subject to the clamp.
    ShowLight(m_nLightNumber - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    RepaintColorButtons();
    ShowBttnStatus();
}

void CPageLightSet::OnBttnReload() {
    // Reloads the stored entry without reading the controls, so unstored edits and a typed light
    // number are dropped.
    ShowLight(m_nShownLight);
    RepaintColorButtons();
    ShowBttnStatus();
}

void CPageLightSet::OnBttnUpdate() {
    if (UpdateData(TRUE))
        StoreLight();
}
