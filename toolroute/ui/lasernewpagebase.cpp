// The mode list of the all-in-one laser pages (lasernewpagebase.h).
#include "lasernewpagebase.h"

#include "lasermodefile.h"
#include "lasernewpageids.h"
#include "modepageids.h"
#include "pagelasermodeset.h"
#include "savereport.h"
#include "shownfields.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kRampStep = 20; // abscissa step of the power ramp
constexpr int kPercentMax = 100;
constexpr uint16_t kWordMax = 0xFFFF;

} // namespace

int16_t ModeWord(double value) {
    if (!(value > 0))
        return 0;
    return (int16_t)WholeWithin<uint16_t>(value, WHOLE_FLOOR, 0, kWordMax, 0);
}

void SetModeRamp(tagLASERMODEINFO& mode) {
    mode.nPowerPoints = LASERMODE_POWER_POINTS;
    for (int i = 0; i < LASERMODE_POWER_POINTS; ++i) {
        mode.nPowerX[i] = (int16_t)(kRampStep * i);
        mode.nPowerY[i] = (int16_t)(kPercentMax * i / LASERMODE_POWER_POINTS);
    }
}

IMPLEMENT_DYNAMIC(CPageLaserNewBase, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageLaserNewBase, CPageUnitSet)
ON_CBN_SELCHANGE(IDC_NEW_MODELIST, &CPageLaserNewBase::OnSelchangeCmbmodeslct)
END_MESSAGE_MAP()

CPageLaserNewBase::CPageLaserNewBase(UINT nIDTemplate, int kindFirst, int kindLast)
    : CPageUnitSet(nIDTemplate), m_nKindFirst(kindFirst), m_nKindLast(kindLast) {}

bool CPageLaserNewBase::IsOwnKind(const tagLASERMODEINFO& mode) const {
    return mode.byKind >= m_nKindFirst && mode.byKind <= m_nKindLast;
}

void CPageLaserNewBase::EnableIds(std::initializer_list<int> ids, BOOL enable) {
    if (!GetSafeHwnd())
        return;
    for (int id : ids)
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(enable);
}

bool CPageLaserNewBase::SelectModeEntry(int index) {
    if (!m_comboMode.GetSafeHwnd())
        return false;
    for (int i = 0; i < m_comboMode.GetCount(); ++i)
        if ((int)m_comboMode.GetItemData(i) == index) {
            m_comboMode.SetCurSel(i);
            return true;
        }
    return false;
}

int CPageLaserNewBase::FillModeList() {
    int first = -1;
    if (!m_comboMode.GetSafeHwnd())
        return first;
    m_comboMode.ResetContent();
    for (int i = 0; i < m_arModes.GetSize(); ++i) {
        if (!IsOwnKind(m_arModes[i]))
            continue;
        const int at = m_comboMode.AddString(LaserModeName(m_arModes[i]));
        m_comboMode.SetItemData(at, (DWORD_PTR)i);
        if (first < 0)
            first = i;
    }
    return first;
}

void CPageLaserNewBase::SetInitModeData() {
    if (m_arModes.GetSize() == 0) {
        m_nPathModes = 0;
        LoadModeInfoFromFile(LaserModeFileName(), m_arModes);
    }
    ChooseMode(m_nCurMode);
}

void CPageLaserNewBase::ChooseMode(int index) {
    m_nCurMode = index;
    if (m_comboMode.GetSafeHwnd()) {
        const int first = FillModeList();
        if (!SelectModeEntry(m_nCurMode)) {
            m_nCurMode = first;
            if (!SelectModeEntry(first))
                m_comboMode.SetCurSel(-1);
        }
    }
    // An index left pointing at a mode of the other page's kinds (a path's index on a page not yet open)
    // shows nothing rather than a mode this page cannot hold.
    if (IsCurrentOwnMode())
        SetModeInfo(m_nCurMode);
}

void CPageLaserNewBase::NoteShownMode() {
    if (GetSafeHwnd())
        m_strShown = ShownFields(*this, ModeFieldIds());
}

bool CPageLaserNewBase::ModeFieldsChanged() {
    return GetSafeHwnd() && ShownFields(*this, ModeFieldIds()) != m_strShown;
}

bool CPageLaserNewBase::SaveModeIfChanged() {
    if (IsCurrentOwnMode() && !ModeFieldsChanged())
        return true;
    // Values without a mode name (a new installation's page, which lists no mode) are no mode of the
    // user's: they become the path's own mode, and the user's file is not written.
    if (ShownModeName().IsEmpty())
        return KeepAsPathMode();
    if (SaveModeByName())
        return true;
    // Not saved: a refused value, a name too long or a full list (each told), or a file that could not be
    // written (told; the mode stays in the page's list and is the chosen one). Only in the last case does
    // the chosen mode hold what the page shows.
    return IsCurrentOwnMode() && !ModeFieldsChanged();
}

void CPageLaserNewBase::OnSelchangeCmbmodeslct() {
    const int sel = m_comboMode.GetCurSel();
    if (sel < 0)
        return;
    // What was typed on the page is read first: showing the picked mode shows every member again. A value
    // the page refuses keeps the mode shown, so the user can mend it.
    if (!UpdateData(TRUE)) {
        SelectModeEntry(m_nCurMode);
        return;
    }
    ChooseMode((int)m_comboMode.GetItemData(sel));
}

CString CPageLaserNewBase::ShownModeName() const {
    CString name;
    if (m_comboMode.GetSafeHwnd())
        m_comboMode.GetWindowText(name);
    return name;
}

bool CPageLaserNewBase::KeepAsPathMode() {
    if (GetSafeHwnd() && !UpdateData(TRUE))
        return false;
    // The bytes the page does not own come from the mode shown, if any.
    tagLASERMODEINFO mode = IsCurrentOwnMode() ? m_arModes[m_nCurMode] : tagLASERMODEINFO{};
    GetModePara(mode);
    m_arModes.SetSize(UserModeCount()); // an earlier offered mode goes
    m_nPathModes = 1;
    ChooseMode((int)m_arModes.Add(mode));
    SetModified();
    return true;
}

bool CPageLaserNewBase::SaveModeByName() {
    if (!UpdateData(TRUE))
        return false;
    CString name;
    m_comboMode.GetWindowText(name);
    if (name.GetLength() > LASERMODE_NAME_LEN) {
        AfxMessageBox(IDS_MODE_NAME_LONG);
        return false;
    }
    {
        // Only a named mode of a kind the page makes goes into the user's file (each page makes the two
        // kinds from its first one).
        tagLASERMODEINFO shown{};
        GetModePara(shown);
        if (!ModeMayBeKept(shown, m_nKindFirst, m_nKindFirst + 1))
            return false;
    }
    // The entry chosen on the page, by its record: a new mode goes before it, where the file still holds it.
    const int sel = m_comboMode.GetCurSel();
    const int chosen = sel < 0 ? -1 : (int)m_comboMode.GetItemData(sel);
    const bool beforeKnown = chosen >= 0 && chosen < UserModeCount();
    const tagLASERMODEINFO beforeMode = beforeKnown ? m_arModes[chosen] : tagLASERMODEINFO{};
    // The file is read, changed by name and written under its folder's lock, so that a mode another
    // program stored meanwhile is kept.
    bool full = false;
    int at = -1;
    const bool saved = ChangeModeFile(LaserModeFileName(), m_arModes, [&](LaserModeList& list) {
                           int found = -1;
                           for (int i = 0; i < list.GetSize(); ++i)
                               if (IsOwnKind(list[i]) && LaserModeName(list[i]) == name)
                                   found = i;
                           if (found < 0 && list.GetSize() >= LASERMODE_LIST_MAX) {
                               full = true;
                               return false;
                           }
                           tagLASERMODEINFO mode{};
                           if (found >= 0)
                               mode = list[found];
                           GetModePara(mode);
                           if (found >= 0) {
                               list[found] = mode;
                               at = found;
                               return true;
                           }
                           const int before =
                               beforeKnown ? ModeEntryOfRecord(list, (int)list.GetSize(), beforeMode, chosen,
                                                               [](const tagLASERMODEINFO&) { return true; })
                                           : -1;
                           if (before >= 0) {
                               list.InsertAt(before, mode);
                               at = before;
                           } else {
                               at = (int)list.Add(mode);
                           }
                           return true;
                       }) != FALSE;
    if (full) {
        // The list read is the page's now (its path's offered mode gone); the fields keep what was typed.
        m_nPathModes = 0;
        AfxMessageBox(IDS_MODE_LIST_FULL);
        return false;
    }
    if (at >= 0) { // the file was read: the page holds its list, the change made
        m_nPathModes = 0;
        m_nCurMode = at;
    }
    // A failed save is shown; the file keeps what it held.
    if (!saved)
        ReportSaveFailed(LaserModeFileName());
    SetInitModeData();
    SetModified();
    return saved;
}

void CPageLaserNewBase::DeleteModeByName() {
    const int sel = m_comboMode.GetCurSel();
    if (sel < 0 || sel >= m_comboMode.GetCount())
        return;
    const int index = (int)m_comboMode.GetItemData(sel);
    if (index >= UserModeCount() && index < m_arModes.GetSize()) {
        // An offered path's mode: the file holds none of it.
        m_arModes.RemoveAt(index);
        --m_nPathModes;
        m_nCurMode = -1;
        SetInitModeData();
        SetModified();
        return;
    }
    CString name;
    m_comboMode.GetLBText(sel, name);
    // Deleted by name from the file as it is now, under its folder's lock (the file is written as before
    // also where it holds no such mode any more: its list then goes back as it was).
    const BOOL saved = ChangeModeFile(LaserModeFileName(), m_arModes, [&](LaserModeList& list) {
        for (int i = 0; i < list.GetSize(); ++i)
            if (IsOwnKind(list[i]) && LaserModeName(list[i]) == name) {
                list.RemoveAt(i);
                break;
            }
        return true;
    });
    // A failed save is shown; the file keeps what it held.
    if (!saved)
        ReportSaveFailed(LaserModeFileName());
    else
        m_nPathModes = 0; // the page holds the file's list
    SetInitModeData();
    SetModified();
}

void CPageLaserNewBase::SetModeName(tagLASERMODEINFO& mode) {
    CString name;
    m_comboMode.GetWindowText(name);
    memset(mode.szName, 0, sizeof mode.szName);
    memcpy(mode.szName, (LPCTSTR)name, std::min(name.GetLength(), LASERMODE_NAME_LEN));
}

bool CPageLaserNewBase::IsCurrentOwnMode() const {
    return m_nCurMode >= 0 && m_nCurMode < m_arModes.GetSize() && IsOwnKind(m_arModes[m_nCurMode]);
}

int CPageLaserNewBase::OwnModeEntry(int group, const tagLASERMODEINFO& own) {
    m_arModes.SetSize(UserModeCount()); // an earlier path's offered mode goes
    m_nPathModes = 0;
    if (m_arModes.GetSize() == 0)
        LoadModeInfoFromFile(LaserModeFileName(), m_arModes);
    static const tagLASERMODEINFO blank{};
    if (memcmp(&own, &blank, sizeof own) == 0 || !IsOwnKind(own))
        return group;
    const int count = (int)m_arModes.GetSize();
    const auto ownKind = [this](const tagLASERMODEINFO& m) { return IsOwnKind(m); };
    if (m_bDefaults) {
        // The defaults remember a mode of the user's, which may have been edited since: the user's mode of
        // that name as it stands now.
        const int named = ModeEntryOfName(m_arModes, count, own, group, ownKind);
        return named >= 0 ? named : group;
    }
    const int equal = ModeEntryOfRecord(m_arModes, count, own, group, ownKind);
    if (equal >= 0)
        return equal;
    tagLASERMODEINFO offered = own;
    m_nPathModes = 1;
    return (int)m_arModes.Add(offered);
}

bool CPageLaserNewBase::CurrentHolds(const tagLASERMODEINFO& own) const {
    return IsCurrentOwnMode() && memcmp(&m_arModes[m_nCurMode], &own, sizeof own) == 0;
}

void CPageLaserNewBase::CopyCurrentMode(int32_t& modeGroup, tagLASERMODEINFO& detail) const {
    if (!IsCurrentOwnMode())
        return;
    modeGroup = m_nCurMode;
    detail = m_arModes[m_nCurMode];
}
