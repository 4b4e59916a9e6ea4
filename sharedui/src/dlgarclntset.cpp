// The arc speed limit dialog and the automatic tool change dialog (dlgarclntset.h).
#include "dlgarclntset.h"

#include "smalldialogtemplates.h"
#include "stepword.h"

#include <algorithm>

// ---- arc speed levels

IMPLEMENT_DYNAMIC(CDlgArcLntSet, CDialog)

BEGIN_MESSAGE_MAP(CDlgArcLntSet, CDialog)
ON_BN_CLICKED(1352, &CDlgArcLntSet::OnLevelCheck)
ON_BN_CLICKED(1355, &CDlgArcLntSet::OnLevelCheck)
ON_BN_CLICKED(1362, &CDlgArcLntSet::OnLevelCheck)
ON_BN_CLICKED(1367, &CDlgArcLntSet::OnLevelCheck)
ON_BN_CLICKED(1372, &CDlgArcLntSet::OnLevelCheck)
ON_NOTIFY_RANGE(UDN_DELTAPOS, 1356, 1376, &CDlgArcLntSet::OnDeltaposLevelSpin)
END_MESSAGE_MAP()

CDlgArcLntSet::CDlgArcLntSet(CWnd* pParent) : CDlgArcLntSet(IDD_ARC_LNT_SET, pParent) {}

// The comma expression registers the templates before the base class receives the id, as nothing
// in the constructor body could run that early.
CDlgArcLntSet::CDlgArcLntSet(UINT nIDTemplate, CWnd* pParent)
    : CDialog((sharedui::RegisterSmallDialogTemplates(), nIDTemplate), pParent) {}

void CDlgArcLntSet::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        DDX_Check(pDX, ARC_LEVEL_IDS[i].check, m_bLevel[i]);
        DDX_Text(pDX, ARC_LEVEL_IDS[i].radiusEdit, m_nRadius[i]);
        DDX_Text(pDX, ARC_LEVEL_IDS[i].speedEdit, m_nSpeed[i]);
    }
}

// A level may be on only if the one before it is on. Going upwards lets one cleared level switch
// off all later ones in a single pass: 1,0,1 becomes 1,0,0. It works on the members, so callers
// must load them first and send them back to the controls afterwards.
void CDlgArcLntSet::ApplyLevelRule() {
    for (int i = 1; i < SPEED_ACC_LEVELS; ++i)
        if (!m_bLevel[i - 1])
            m_bLevel[i] = 0;
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        const ArcLevelIds& ids = ARC_LEVEL_IDS[i];
        for (int id : {ids.radiusEdit, ids.speedEdit, ids.radiusSpin, ids.speedSpin})
            GetDlgItem(id)->EnableWindow(m_bLevel[i] != 0);
    }
}

BOOL CDlgArcLntSet::OnInitDialog() {
    CDialog::OnInitDialog();
    // The base call has already shown the members as they were set, so after the rule they are
    // transferred once more to show any level it switched off.
    ApplyLevelRule();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgArcLntSet::OnLevelCheck() {
    // Fails when an edit does not hold a valid number; the levels and the enabled state then stay
    // as they were.
    if (!UpdateData(TRUE))
        return;
    ApplyLevelRule();
    UpdateData(FALSE);
}

void CDlgArcLntSet::OnDeltaposLevelSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        const ArcLevelIds& ids = ARC_LEVEL_IDS[i];
        // The notify range also spans ids that are not spins, so only an exact match with a
        // level's radius or speed spin is acted on.
        if ((int)nID != ids.radiusSpin && (int)nID != ids.speedSpin)
            continue;
        const bool radius = (int)nID == ids.radiusSpin;
        const int edit = radius ? ids.radiusEdit : ids.speedEdit;
        const int value = SpinWithin((int)GetDlgItemInt(edit), reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
        // A step cannot take a value below the same value of the level before, or below 1 on the
        // first level. If the previous radius is 10 and the step gives 9, the edit is set to 10.
        // Both numbers are read from the edits, so typed text not yet transferred to the members
        // counts.
        const int least = i == 0 ? 1
                                 : (int)GetDlgItemInt(radius ? ARC_LEVEL_IDS[i - 1].radiusEdit
                                                             : ARC_LEVEL_IDS[i - 1].speedEdit);
        SetDlgItemInt(edit, (UINT)std::max(value, least));
        return;
    }
}

// A radius above zero is what marks a level as used; there is no separate flag in the record.
// Unused levels show zeros whatever speed was stored.
void CDlgArcLntSet::SetData(tagSPEEDPARA& speed) {
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        const bool used = speed.nArcRadius[i] > 0;
        m_bLevel[i] = used ? 1 : 0;
        m_nRadius[i] = used ? speed.nArcRadius[i] : 0;
        m_nSpeed[i] = used ? speed.nArcSpeedTable[i] : 0;
    }
}

// The first unchecked level ends the list: it and all later ones are written as 0, which SetData
// reads back as unused. The members are cleared too, so the dialog object agrees with the record.
void CDlgArcLntSet::GetData(tagSPEEDPARA& speed) {
    bool cleared = false;
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        cleared = cleared || !m_bLevel[i];
        if (cleared)
            m_bLevel[i] = 0;
        speed.nArcRadius[i] = cleared ? 0 : m_nRadius[i];
        speed.nArcSpeedTable[i] = cleared ? 0 : m_nSpeed[i];
    }
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        // The record holds each value twice, and the level entries are 16 bits wide. Only the low
        // 16 bits are kept, so 70000 would become 4464; the full value stays in the arrays.
        speed.level[i].nArcRadius = (int16_t)(uint16_t)(speed.nArcRadius[i] & 0xFFFF);
        speed.level[i].nArcSpeed = (int16_t)(uint16_t)(speed.nArcSpeedTable[i] & 0xFFFF);
    }
}

IMPLEMENT_DYNAMIC(CDlgArcLntSetAlt, CDlgArcLntSet)

CDlgArcLntSetAlt::CDlgArcLntSetAlt(CWnd* pParent) : CDlgArcLntSet(IDD_ARC_LNT_SET_ALT, pParent) {}

// ---- automatic tool change

namespace {
constexpr int kToolChangeLengthIds[3] = {IDC_TOOL_CHANGE_LENGTH1, IDC_TOOL_CHANGE_LENGTH2,
                                         IDC_TOOL_CHANGE_LENGTH3};
}

IMPLEMENT_DYNAMIC(CDlgAutoToolChange, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgAutoToolChange, CDlgUnit)
ON_BN_CLICKED(IDC_TOOL_CHANGE_USE, &CDlgAutoToolChange::OnUseClicked)
END_MESSAGE_MAP()

CDlgAutoToolChange::CDlgAutoToolChange(CWnd* pParent)
    : CDlgUnit((sharedui::RegisterSmallDialogTemplates(), IDD_AUTO_TOOL_CHANGE), pParent) {}

void CDlgAutoToolChange::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    float* values[3] = {&m_fLength1, &m_fLength2, &m_fLength3};
    for (int i = 0; i < 3; ++i) {
        // The edit is attached to its control before its value is transferred. The order of the
        // ids and of the values array must match, as the index alone pairs them.
        DDX_Control(pDX, kToolChangeLengthIds[i], m_editLength[i]);
        DDX_TextMetric(pDX, kToolChangeLengthIds[i], *values[i]);
    }
    DDX_Check(pDX, IDC_TOOL_CHANGE_USE, m_bUse);
}

void CDlgAutoToolChange::EnableLengths() {
    // The spins go with their edits, so that a disabled length cannot be stepped either.
    for (CEditMetric& edit : m_editLength) {
        edit.EnableWindow(m_bUse != 0);
        // The spin has no window until CreateSpin has run, so it is skipped until then.
        if (edit.m_spin.m_hWnd)
            edit.m_spin.EnableWindow(m_bUse != 0);
    }
}

BOOL CDlgAutoToolChange::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    // The spins are made after the base initialisation, which attaches the edits, and before
    // EnableLengths, so that they start in the same state as their edits.
    for (CEditMetric& edit : m_editLength)
        edit.CreateSpin();
    EnableLengths();
    return TRUE;
}

void CDlgAutoToolChange::OnUseClicked() {
    // The transfer refreshes m_bUse, which EnableLengths reads. If a length cannot be read, the
    // enabled state is left alone.
    if (UpdateData(TRUE))
        EnableLengths();
}
