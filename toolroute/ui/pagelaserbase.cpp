// The laser parameter pages (pagelaserbase.h).
#include "pagelaserbase.h"

#include "decimalword.h"
#include "laserjobfile.h"
#include "lasermodefile.h"
#include "laserbasepath.h"
#include "laserdrillpath.h"
#include "laserreach.h"
#include "lasersweeppath.h"
#include "pagelasermodeset.h"
#include "pathmanager.h"
#include "realequal.h"
#include "savereport.h"
#include "sheetlayerinfoset.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace {

constexpr int kOptionEntries = 3;
constexpr int kOptionLast = 2;
constexpr uint16_t kOptionLastValue = 0xFFFF;
constexpr int kPercentMax = 100;
constexpr int kWordMax = 0xFFFF;
constexpr float kSpeedLeast = 0.1f;
constexpr float kDepthDefault = 1.0f;
// The lead-in and lead-out part of a mode record, which the lead pages fill.
constexpr size_t kLeadOffset = offsetof(tagLASERMODEINFO, nLeadInStyle);
static_assert(kLeadOffset == 96);

// Whether the lead pages hold the leads of the shown mode: the lengths and angles as the pages keep them.
bool SameLeads(const tagLASERMODEINFO& a, const tagLASERMODEINFO& b) {
    return a.nLeadInStyle == b.nLeadInStyle && a.nLeadOutStyle == b.nLeadOutStyle &&
           Unchanged((float)a.dLeadInLength, (float)b.dLeadInLength) &&
           Unchanged((float)a.dLeadInAngle, (float)b.dLeadInAngle) &&
           Unchanged((float)a.dLeadOutLength, (float)b.dLeadOutLength) &&
           Unchanged((float)a.dLeadOutAngle, (float)b.dLeadOutAngle);
}

int16_t Word(int value) {
    return (int16_t)(uint16_t)std::clamp(value, 0, kWordMax);
}

uint8_t Byte(int value) {
    return (uint8_t)std::clamp(value, 0, 0xFF);
}

} // namespace

IMPLEMENT_DYNCREATE(CPageLaserBase, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLaserBase, CPagePathBase)
ON_CBN_SELCHANGE(IDC_LASER_MODE, &CPageLaserBase::OnSelchangeMode)
ON_BN_CLICKED(IDC_MODE_ADD, &CPageLaserBase::OnBttnAdd)
ON_BN_CLICKED(IDC_MODE_CHANGE, &CPageLaserBase::OnBttnChange)
ON_BN_CLICKED(IDC_MODE_DELETE, &CPageLaserBase::OnBttnDel)
ON_BN_CLICKED(IDC_LASER_LAYERTABLE, &CPageLaserBase::OnBttnLayerTable)
ON_BN_CLICKED(IDC_LASER_MODETABLE, &CPageLaserBase::OnBttnModeTable)
ON_BN_CLICKED(IDC_MODE_KIND, &CPageLaserBase::OnRadioKind)
ON_BN_CLICKED(IDC_MODE_KIND2, &CPageLaserBase::OnRadioKind)
ON_BN_CLICKED(IDC_MODE_KIND3, &CPageLaserBase::OnRadioKind)
ON_BN_CLICKED(IDC_MODE_KIND4, &CPageLaserBase::OnRadioKind)
ON_NOTIFY(UDN_DELTAPOS, IDC_LASER_SPEEDSPIN, &CPageLaserBase::OnDeltaposSpeed)
ON_NOTIFY(UDN_DELTAPOS, IDC_LASER_LAYERSPIN, &CPageLaserBase::OnDeltaposLayer)
ON_NOTIFY(UDN_DELTAPOS, IDC_LASER_PRIORITYSPIN, &CPageLaserBase::OnDeltaposPriority)
ON_NOTIFY(UDN_DELTAPOS, IDC_MODE_POWERSPIN, &CPageLaserBase::OnDeltaposPower)
ON_NOTIFY(UDN_DELTAPOS, IDC_MODE_MINPOWERSPIN, &CPageLaserBase::OnDeltaposMinPower)
ON_NOTIFY(UDN_DELTAPOS, IDC_MODE_STARTPOWERSPIN, &CPageLaserBase::OnDeltaposStartPower)
ON_NOTIFY(UDN_DELTAPOS, IDC_MODE_STARTTIMESPIN, &CPageLaserBase::OnDeltaposStartTime)
END_MESSAGE_MAP()

CPageLaserBase::CPageLaserBase() : CPagePathBase(IDD_PAGE_LASERBASE) {}

CPageLaserBase::CPageLaserBase(UINT nIDTemplate) : CPagePathBase(nIDTemplate) {}

void CPageLaserBase::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LASER_MODE, m_comboMode);
    DDX_Control(pDX, IDC_MODE_OPTION, m_comboOption);
    DDX_Text(pDX, IDC_LASER_NAME, m_strPathName);
    DDX_Text(pDX, IDC_LASER_SPEED, m_fSpeed);
    DDV_PathValue(pDX, m_fSpeed, (float)LASER_SPEED_WORD_MOST);
    DDX_Text(pDX, IDC_LASER_LAYER, m_nLayer);
    DDX_Text(pDX, IDC_LASER_PRIORITY, m_nPriority);
    DDX_Text(pDX, IDC_LASER_EXTRALEN, m_fExtraLength);
    DDV_PathValue(pDX, m_fExtraLength, (float)LASER_LENGTH_WORD_MOST);
    DDX_Radio(pDX, IDC_MODE_KIND, m_nKind);
    DDX_Text(pDX, IDC_MODE_POWER, m_nPower);
    DDV_MinMaxInt(pDX, m_nPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_MODE_MINPOWER, m_nMinPower);
    DDV_MinMaxInt(pDX, m_nMinPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_MODE_STARTPOWER, m_nStartPower);
    DDV_MinMaxInt(pDX, m_nStartPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_MODE_STARTTIME, m_nStartTime);
    DDV_MinMaxInt(pDX, m_nStartTime, 0, UINT16_MAX);
    DDX_Text(pDX, IDC_MODE_PULSEFREQ, m_nPulseFreq);
    DDV_MinMaxInt(pDX, m_nPulseFreq, 0, UINT16_MAX);
    DDX_CBIndex(pDX, IDC_MODE_OPTION, m_nOption);
    DDX_Text(pDX, IDC_MODE_OPTIONNUMBER, m_nOptionNumber);
    DDX_Check(pDX, IDC_MODE_FLAG, m_bModeCheck);
}

ModeFileSave CPageLaserBase::SaveList(const tagMODEFILEEDIT& edit, int& at) {
    // The offered paths' modes stay out of the file.
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> user, offered;
    for (int i = 0; i < m_arModes.GetSize(); ++i)
        (i < UserModeCount() ? user : offered).Add(m_arModes[i]);
    // A failed save is shown; the page keeps the list as the user made it.
    const int users = UserModeCount();
    const bool inUsers = at >= 0 && at < users;
    const ModeFileSave saved = SaveUserModeChange(edit, m_arSeen, user, at);
    m_bSeenKnown = true;
    if (saved == ModeFileSave::Merged || saved == ModeFileSave::Refused) {
        // The file's list comes to the page; an offered entry chosen keeps its place behind it.
        if (!inUsers && at >= users)
            at = at - users + (int)user.GetSize();
        m_arModes.Copy(user);
        m_arModes.Append(offered);
    }
    return saved;
}

void CPageLaserBase::LoadUserModes() {
    m_arModes.RemoveAll();
    m_nPathModes = 0;
    LoadModeInfoFromFile(LaserModeFileName(), m_arModes);
    m_arSeen.Copy(m_arModes);
    m_bSeenKnown = true;
}

int CPageLaserBase::OwnModeEntry(const CLaserBasePath& laser, bool byName) {
    m_arModes.SetSize(UserModeCount());
    m_nPathModes = 0;
    const int group = laser.GetModeGroup();
    const tagLASERMODEINFO& own = laser.GetModeInfoDetail();
    static const tagLASERMODEINFO blank{};
    if (group < 0 || memcmp(&own, &blank, sizeof own) == 0)
        return group; // no mode of its own (a new path's): the group's entry, as chosen before
    const int count = (int)m_arModes.GetSize();
    if (byName) {
        // The defaults remember a mode of the user's, which may have been edited since: the user's mode of
        // that name as it stands now.
        const int named = ModeEntryOfName(m_arModes, count, own, group, [this](const tagLASERMODEINFO& m) {
            return PassesFilter(m.byKind);
        });
        if (named >= 0)
            return named;
        // No mode of that name: the group's place, as the list stands; but where the page lists none of
        // the user's modes the defaults keep the mode typed for the last path, offered as a path's own.
        if (ListsAnyUserMode() || !ListsKind(own.byKind))
            return group;
        return OfferOwnMode(own);
    }
    const int equal =
        ModeEntryOfRecord(m_arModes, count, own, group, [](const tagLASERMODEINFO&) { return true; });
    if (equal >= 0)
        return equal;
    return OfferOwnMode(own);
}

int CPageLaserBase::OfferOwnMode(const tagLASERMODEINFO& own) {
    m_arModes.SetSize(UserModeCount());
    tagLASERMODEINFO offered = own;
    m_nPathModes = 1;
    return (int)m_arModes.Add(offered);
}

void CPageLaserBase::ChooseMode(int index) {
    m_nCurMode = index;
    FillModes(); // its entry selected, or the first, whose mode is then the chosen one
    if (m_nCurMode >= 0 && m_nCurMode < m_arModes.GetSize())
        ShowMode(m_nCurMode);
    else if (m_comboMode.GetSafeHwnd())
        ShowOwnFields();
}

bool CPageLaserBase::ListsAnyUserMode() const {
    for (int i = 0; i < UserModeCount(); ++i)
        if (PassesFilter(m_arModes[i].byKind))
            return true;
    return false;
}

void CPageLaserBase::ShowOwnFields() {
    // The fields keep what they show (the path's values, or what was typed); the kind is one the page
    // lists, so that the mode ChangeCurrent makes of them is one of the page's.
    if (!ListsKind(m_nKind))
        m_nKind = m_nFilter == 1 ? 0 : 2;
    const bool cut = m_nKind == 0 || m_nKind == 1;
    EnableIds({IDC_MODE_PULSEFREQ}, m_nKind == 1);
    EnableIds({IDC_MODE_STARTTIME, IDC_MODE_STARTTIMESPIN, IDC_MODE_STARTPOWER, IDC_MODE_STARTPOWERSPIN}, cut);
    EnableIds({IDC_MODE_KIND, IDC_MODE_KIND2}, m_nFilter == 1);
    EnableIds({IDC_MODE_KIND3, IDC_MODE_KIND4}, m_nFilter == 0);
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CPageLaserBase::ReloadUserModes() {
    const int place = m_nCurMode;
    const bool had = place >= 0 && place < m_arModes.GetSize();
    const tagLASERMODEINFO chosen = had ? m_arModes[place] : tagLASERMODEINFO{};
    const bool offered = had && place >= UserModeCount();
    LoadUserModes();
    int at = place;
    if (had) {
        const int count = (int)m_arModes.GetSize();
        at = ModeEntryOfRecord(m_arModes, count, chosen, place, [](const tagLASERMODEINFO&) { return true; });
        if (at < 0 && offered) {
            tagLASERMODEINFO again = chosen;
            m_nPathModes = 1;
            at = (int)m_arModes.Add(again);
        } else if (at < 0) {
            at = ModeEntryOfName(m_arModes, count, chosen, place,
                                 [this](const tagLASERMODEINFO& m) { return PassesFilter(m.byKind); });
            if (at < 0)
                at = place;
        }
    }
    ChooseMode(at);
}

BOOL CPageLaserBase::OnInitDialog() {
    CPagePathBase::OnInitDialog();
    if (m_arModes.GetSize() == 0) {
        LoadModeInfoFromFile(LaserModeFileName(), m_arModes);
        m_arSeen.Copy(m_arModes);
        m_bSeenKnown = true;
    } else if (!m_bSeenKnown) {
        ReadUserModes(m_arSeen);
        m_bSeenKnown = true;
    }
    for (int i = 0; i < kOptionEntries; ++i) {
        CString entry;
        entry.LoadString(IDS_MODE_OPTION_FIRST + i);
        m_comboOption.AddString(entry);
    }
    m_comboOption.SetCurSel(m_nOption);
    ChooseMode(m_nCurMode);
    UpdateData(FALSE);
    return TRUE;
}

void CPageLaserBase::EnableIds(std::initializer_list<int> ids, BOOL enable) {
    if (!GetSafeHwnd())
        return;
    for (int id : ids)
        EnableItem(id, enable);
}

void CPageLaserBase::SelectCurMode() {
    for (int i = 0; i < m_comboMode.GetCount(); ++i)
        if ((int)m_comboMode.GetItemData(i) == m_nCurMode) {
            m_comboMode.SetCurSel(i);
            return;
        }
    if (m_comboMode.GetCount() > 0) {
        m_comboMode.SetCurSel(0);
        m_nCurMode = (int)m_comboMode.GetItemData(0);
    } else {
        // No mode of the page's kinds: none is chosen, rather than a mode the list does not show.
        m_comboMode.SetCurSel(-1);
        m_nCurMode = -1;
    }
}

void CPageLaserBase::FillModes() {
    if (!m_comboMode.GetSafeHwnd())
        return;
    m_comboMode.ResetContent();
    for (int i = 0; i < m_arModes.GetSize(); ++i)
        if (PassesFilter(m_arModes[i].byKind)) {
            const int at = m_comboMode.AddString(LaserModeName(m_arModes[i]));
            m_comboMode.SetItemData(at, (DWORD_PTR)i);
        }
    SelectCurMode();
}

void CPageLaserBase::ShowMode(int index) {
    if (index < 0 || index >= m_arModes.GetSize())
        return;
    tagLASERMODEINFO mode = m_arModes[index];
    m_nKind = mode.byKind;
    const bool cut = m_nKind == 0 || m_nKind == 1;
    if (cut) {
        m_nPower = mode.byPower;
        if (m_nKind == 0)
            m_nStartPower = (uint16_t)mode.nStartPower;
    } else if (m_nKind <= 3) {
        m_nPower = (uint16_t)mode.nStartPower;
    }
    if (m_nKind >= 0 && m_nKind <= 3) {
        m_nMinPower = mode.byMinPower;
        EnableIds({IDC_MODE_PULSEFREQ}, m_nKind == 1);
        EnableIds({IDC_MODE_STARTTIME, IDC_MODE_STARTTIMESPIN, IDC_MODE_STARTPOWER, IDC_MODE_STARTPOWERSPIN},
                  cut);
    }
    const uint16_t option = (uint16_t)mode.nSelector;
    if (option == 0) {
        m_nOption = 0;
    } else if (option == kOptionLastValue) {
        m_nOption = kOptionLast;
    } else {
        m_nOption = 1;
        m_nOptionNumber = option;
    }
    m_bModeCheck = mode.byOnOff;
    m_nPulseFreq = (uint16_t)mode.nPulseFreq;
    m_nStartTime = (uint16_t)mode.nStartTime;
    EnableIds({IDC_MODE_KIND, IDC_MODE_KIND2}, m_nFilter == 1);
    EnableIds({IDC_MODE_KIND3, IDC_MODE_KIND4}, m_nFilter == 0);
    if (GetSafeHwnd()) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_GETLASERMODEINFO, 1, (LPARAM)&mode);
        UpdateData(FALSE);
    }
}

void CPageLaserBase::BuildMode(tagLASERMODEINFO& mode, const tagLASERMODEINFO* leads) {
    mode = tagLASERMODEINFO{};
    if (leads) // what the lead pages that were never opened do not fill
        memcpy(reinterpret_cast<BYTE*>(&mode) + kLeadOffset,
               reinterpret_cast<const BYTE*>(leads) + kLeadOffset, sizeof mode - kLeadOffset);
    CString name;
    if (m_comboMode.GetSafeHwnd())
        m_comboMode.GetWindowText(name);
    memcpy(mode.szName, (LPCTSTR)name, std::min(name.GetLength(), LASERMODE_NAME_LEN));
    mode.nSelector = m_nOption == 0             ? 0
                     : m_nOption == kOptionLast ? (int16_t)kOptionLastValue
                                                : Word(m_nOptionNumber);
    mode.byOnOff = Byte(m_bModeCheck);
    mode.byKind = Byte(m_nKind);
    mode.byPower = Byte(m_nPower);
    mode.byMinPower = Byte(m_nMinPower);
    mode.nStartPower = m_nKind == 0 ? Word(m_nStartPower) : m_nKind == 1 ? (int16_t)kPercentMax : Word(m_nPower);
    const int last = LASERMODE_POWER_POINTS - 1;
    for (int i = 0; i < LASERMODE_POWER_POINTS; ++i) {
        mode.nPowerX[i] = (int16_t)(LASERPAGE_RAMP_STEP * i);
        mode.nPowerY[i] = (int16_t)(kPercentMax * i / LASERMODE_POWER_POINTS);
    }
    mode.nSpeed = mode.nPowerX[last];
    mode.nPowerPoints = LASERMODE_POWER_POINTS;
    mode.nStartTime = Word(m_nStartTime);
    mode.nPulseFreq = Word(m_nPulseFreq);
    mode.nScale = kPercentMax;
    if (GetSafeHwnd())
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_GETLASERMODEINFO, 0, (LPARAM)&mode);
}

void CPageLaserBase::OnSelchangeMode() {
    const int sel = m_comboMode.GetCurSel();
    if (sel < 0)
        return;
    // What was typed on the page is read first: showing the picked mode shows every member again.
    UpdateData(TRUE);
    ChooseMode((int)m_comboMode.GetItemData(sel));
}

void CPageLaserBase::OnBttnAdd() {
    if (!UpdateData(TRUE))
        return;
    CString name;
    m_comboMode.GetWindowText(name);
    if (name.GetLength() > LASERMODE_NAME_LEN) {
        AfxMessageBox(IDS_MODE_NAME_LONG);
        return;
    }
    tagLASERMODEINFO mode;
    BuildMode(mode);
    // Only a named mode of a kind the page lists goes into the user's file.
    if (!ModeMayBeKept(mode, m_nFilter == 1 ? 0 : 2, m_nFilter == 1 ? 1 : 3))
        return;
    for (int i = 0; i < m_arModes.GetSize(); ++i)
        if (LaserModeName(m_arModes[i]) == name) {
            AfxMessageBox(IDS_MODE_NAME_TAKEN);
            return;
        }
    if (UserModeCount() >= LASERMODE_LIST_MAX) {
        AfxMessageBox(IDS_MODE_LIST_FULL);
        return;
    }
    // A new mode is the user's: it goes into the user's list, ahead of an offered path's mode.
    const int sel = m_comboMode.GetCurSel();
    int at = sel >= 0 ? std::min((int)m_comboMode.GetItemData(sel), UserModeCount()) : UserModeCount();
    tagMODEFILEEDIT edit;
    edit.kind = tagMODEFILEEDIT::ADD;
    edit.mode = mode;
    if (at < UserModeCount())
        edit.before = LaserModeName(m_arModes[at]);
    m_arModes.InsertAt(at, mode);
    SaveList(edit, at);
    ChooseMode(at);
    SetModified();
}

bool CPageLaserBase::ChangeCurrent() {
    if (!UpdateData(TRUE))
        return false;
    CString name;
    m_comboMode.GetWindowText(name);
    if (name.GetLength() > LASERMODE_NAME_LEN) {
        // Refused, not passed over: OK would otherwise close the sheet without what was typed.
        AfxMessageBox(IDS_MODE_NAME_LONG);
        return false;
    }
    if (m_nCurMode < 0 || m_nCurMode >= m_arModes.GetSize()) {
        if (!m_comboMode.GetSafeHwnd())
            return true; // never shown: the page holds the path's values, nothing was typed
        // No mode to choose (none of the page's kinds in the user's list): the values shown become the
        // path's own mode, offered behind the user's list as a path's own mode is. The mode file is left
        // alone; the drawing keeps the mode with the path.
        tagLASERMODEINFO mode;
        BuildMode(mode);
        ChooseMode(OfferOwnMode(mode));
        SetModified();
        return true;
    }
    // Only a change of the chosen mode is written: fields that still show it leave the mode, and the
    // file, byte for byte as they were.
    tagLASERMODEINFO mode;
    BuildMode(mode, &m_arModes[m_nCurMode]);
    if (SameShownMode(mode, m_arModes[m_nCurMode]) && SameLeads(mode, m_arModes[m_nCurMode]))
        return true;
    // A user's mode whose name was emptied is not written into the file (told; the sheet stays open).
    if (m_nCurMode < UserModeCount() && !ModeMayBeKept(mode, m_nFilter == 1 ? 0 : 2, m_nFilter == 1 ? 1 : 3))
        return false;
    tagMODEFILEEDIT edit;
    edit.kind = tagMODEFILEEDIT::CHANGE;
    edit.read = m_arModes[m_nCurMode];
    edit.mode = mode;
    m_arModes[m_nCurMode] = mode;
    int at = m_nCurMode;
    // An offered path's mode changes for the path alone. A change the file no longer has room for (its
    // mode changed or taken away by another program meanwhile) is told and not kept: the page shows the
    // file's list, and the sheet stays open.
    if (m_nCurMode < UserModeCount() && SaveList(edit, at) == ModeFileSave::Refused) {
        m_nCurMode = -1;
        FillModes();
        ChooseMode(at);
        return false;
    }
    ChooseMode(at);
    SetModified();
    return true;
}

void CPageLaserBase::OnBttnChange() {
    ChangeCurrent();
}

void CPageLaserBase::OnBttnDel() {
    int sel = m_comboMode.GetCurSel();
    if (sel < 0 || sel >= m_comboMode.GetCount())
        return;
    const int index = (int)m_comboMode.GetItemData(sel);
    if (index < 0 || index >= m_arModes.GetSize())
        return;
    const bool offered = index >= UserModeCount();
    tagMODEFILEEDIT edit;
    edit.kind = tagMODEFILEEDIT::DELETE;
    edit.read = m_arModes[index];
    m_arModes.RemoveAt(index);
    int at = index;
    if (offered)
        --m_nPathModes; // no longer offered; the file holds none of it
    else if (SaveList(edit, at) == ModeFileSave::Refused)
        sel = -1; // refused: the file's list is shown, on the entry the page had chosen
    m_nCurMode = -1;
    FillModes();
    if (sel < 0) {
        ChooseMode(at);
        return;
    }
    // The entry now at the deleted one's place, or the last, is chosen and shown.
    if (sel >= m_comboMode.GetCount())
        sel = m_comboMode.GetCount() - 1;
    ChooseMode(sel >= 0 ? (int)m_comboMode.GetItemData(sel) : -1);
    SetModified();
}

void CPageLaserBase::OnBttnLayerTable() {
    if (!m_pPathManager)
        return;
    CSheetLayerInfoSet sheet(IDS_LAYER_CAPTION, this);
    m_pPathManager->GetLayerInfo(sheet.m_arLayerInfo);
    if (sheet.DoModal() == IDOK)
        m_pPathManager->SetLayerInfo(sheet.m_arLayerInfo);
}

int RunLaserModeTable(CWnd* parent, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes, int curMode,
                      const CArray<tagLASERMODEINFO, tagLASERMODEINFO&>* seen) {
    CPropertySheet sheet(IDS_MODE_CAPTION, parent);
    CPageLaserModeSet page;
    page.m_arModes.Copy(modes);
    page.m_nCurMode = curMode;
    // The caller read its list from the file: what it read is what the table's saves compare with.
    page.m_arSeen.Copy(seen ? *seen : modes);
    page.m_bSeenGiven = true;
    sheet.AddPage(&page);
    const INT_PTR result = sheet.DoModal();
    modes.RemoveAll();
    LoadModeInfoFromFile(LaserModeFileName(), modes);
    // The table shows its first entry when it was given none; OK chooses it only when the user did.
    const int at = page.m_nCurMode;
    if (result != IDOK || !page.m_bModeChosen || at < 0 || at >= page.m_arModes.GetSize())
        return -1;
    // The table wrote each change as it was made: its entry is found in the file as the table holds it.
    return ModeEntryOfRecord(modes, (int)modes.GetSize(), page.m_arModes[at], at,
                             [](const tagLASERMODEINFO&) { return true; });
}

void CPageLaserBase::OnBttnModeTable() {
    // The mode table works on the user's list alone; an offered path's mode stays offered behind it.
    const int users = UserModeCount();
    const int place = m_nCurMode;
    const bool had = place >= 0 && place < m_arModes.GetSize();
    const bool ownChosen = had && place >= users;
    const tagLASERMODEINFO chosen = had ? m_arModes[place] : tagLASERMODEINFO{};
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> offered;
    for (int i = users; i < m_arModes.GetSize(); ++i)
        offered.Add(m_arModes[i]);
    m_arModes.SetSize(users);
    const int picked = RunLaserModeTable(this, m_arModes, had && !ownChosen ? place : -1,
                                         m_bSeenKnown ? &m_arSeen : nullptr);
    const int reloaded = (int)m_arModes.GetSize();
    m_arSeen.Copy(m_arModes); // the file's list, read after the table
    m_bSeenKnown = true;
    m_arModes.Append(offered);
    m_nPathModes = (int)offered.GetSize();
    int at = picked;
    if (at < 0 && ownChosen) {
        at = reloaded + (place - users);
    } else if (at < 0 && had) {
        // Nothing chosen in the table: the page keeps its mode, which the table may have changed or
        // deleted in the file; then it is offered as it was.
        at = ModeEntryOfRecord(m_arModes, reloaded, chosen, place,
                               [](const tagLASERMODEINFO&) { return true; });
        if (at < 0) {
            tagLASERMODEINFO kept = chosen;
            ++m_nPathModes;
            at = (int)m_arModes.Add(kept);
        }
    } else if (at < 0) {
        at = place;
    }
    ChooseMode(at);
}

void CPageLaserBase::OnRadioKind() {
    UpdateData(TRUE);
    const bool cut = m_nKind == 0 || m_nKind == 1;
    EnableIds({IDC_MODE_PULSEFREQ}, TRUE);
    EnableIds({IDC_MODE_STARTTIME, IDC_MODE_STARTTIMESPIN, IDC_MODE_STARTPOWER, IDC_MODE_STARTPOWERSPIN}, cut);
    EnableIds({IDC_MODE_MINPOWER, IDC_MODE_MINPOWERSPIN}, m_nKind == 0 || m_nKind == 3);
}

void CPageLaserBase::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    m_fSpeed -= (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    if (DecimalValue(m_fSpeed) < PATH_PAGE_FLOOR_EPS)
        m_fSpeed = kSpeedLeast;
    UpdateData(FALSE);
}

void CPageLaserBase::OnDeltaposLayer(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nLayer, 1, INT_MAX);
}

void CPageLaserBase::OnDeltaposPriority(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nPriority, 1, INT_MAX);
}

void CPageLaserBase::OnDeltaposPower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nPower, 0, kPercentMax);
}

void CPageLaserBase::OnDeltaposMinPower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nMinPower, 0, kPercentMax);
}

void CPageLaserBase::OnDeltaposStartPower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nStartPower, 0, kPercentMax);
}

void CPageLaserBase::OnDeltaposStartTime(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nStartTime, 1, INT_MAX);
}

BOOL CPageLaserBase::OnApply() {
    if (!ChangeCurrent())
        return FALSE;
    return CPagePathBase::OnApply();
}

void CPageLaserBase::GetPathPara(CBasePath* path) {
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    if (!laser)
        return;
    laser->SetLaserSpeed(m_fSpeed);
    laser->SetLayerID(m_nLayer);
    laser->SetPriority(m_nPriority);
    laser->SetModeGroupIndex(m_nCurMode);
    laser->SetLaserExtraLength(m_fExtraLength);
    if (m_nCurMode >= 0 && m_nCurMode < m_arModes.GetSize()) {
        laser->SetModeInfoDetail(m_arModes[m_nCurMode]);
        laser->SetMaxPower(m_arModes[m_nCurMode].byPower);
    }
}

void CPageLaserBase::SetPathPara(CBasePath* path) {
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    if (!laser)
        return;
    m_fSpeed = laser->GetLaserSpeed();
    m_nLayer = laser->GetLayerID();
    m_nPriority = laser->GetPriority();
    m_fExtraLength = laser->GetLaserExtraLength();
    // Shown where no mode can be: the power the path runs at (a mode shown replaces it).
    m_nPower = std::clamp(laser->GetMaxPower(), 0, kPercentMax);
    // The path's mode (an offered one among the entries) is chosen and shown at once, also on a page that
    // is open: its fields never keep the mode shown before.
    ChooseMode(OwnModeEntry(*laser, m_bDefaults));
}

void CPageLaserBase::SetDefaultsPara(CBasePath* path) {
    m_bDefaults = true;
    SetPathPara(path);
    m_bDefaults = false;
}

// ---- drill

IMPLEMENT_DYNCREATE(CPageLaserDrillBase, CPageLaserBase)

CPageLaserDrillBase::CPageLaserDrillBase() : CPageLaserBase(IDD_PAGE_LASERDRILLBASE) {}

void CPageLaserDrillBase::DoDataExchange(CDataExchange* pDX) {
    CPageLaserBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LASER_HOLEDIA, m_fHoleDiameter);
    // Within a laser path's reach (laserreach.h); a diameter of either sign is a hole's, as stored.
    DDV_UnitMinMax(pDX, m_fHoleDiameter, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
}

void CPageLaserDrillBase::GetPathPara(CBasePath* path) {
    CPageLaserBase::GetPathPara(path);
    if (auto* drill = dynamic_cast<CLaserDrillPointPath*>(path))
        drill->HoleDiameter() = m_fHoleDiameter;
}

void CPageLaserDrillBase::SetPathPara(CBasePath* path) {
    CPageLaserBase::SetPathPara(path);
    if (auto* drill = dynamic_cast<CLaserDrillPointPath*>(path))
        m_fHoleDiameter = drill->HoleDiameter();
}

// ---- image

IMPLEMENT_DYNCREATE(CPageLaserImageBase, CPageLaserBase)

CPageLaserImageBase::CPageLaserImageBase() : CPageLaserBase(IDD_PAGE_LASERIMAGEBASE) {
    m_nFilter = 0;
}

void CPageLaserImageBase::DoDataExchange(CDataExchange* pDX) {
    CPageLaserBase::DoDataExchange(pDX);
    DDX_FlooredSpacing(pDX, IDC_LASER_LINESPACE, m_fLineSpace, SWEEP_LINE_SPACING_FLOOR, DDX_PlainSpacing);
}

void CPageLaserImageBase::GetPathPara(CBasePath* path) {
    CPageLaserBase::GetPathPara(path);
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path))
        sweep->m_fLineSpace = m_fLineSpace;
}

void CPageLaserImageBase::SetPathPara(CBasePath* path) {
    CPageLaserBase::SetPathPara(path);
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path))
        m_fLineSpace = sweep->m_fLineSpace;
}

// ---- sweep

IMPLEMENT_DYNCREATE(CPageLaserSweepBase, CPageLaserBase)

BEGIN_MESSAGE_MAP(CPageLaserSweepBase, CPageLaserBase)
ON_CBN_SELCHANGE(IDC_LASER_MODE, &CPageLaserSweepBase::OnSelchangeSweepMode)
END_MESSAGE_MAP()

CPageLaserSweepBase::CPageLaserSweepBase() : CPageLaserBase(IDD_PAGE_LASERSWEEPBASE) {
    m_nFilter = 0;
}

void CPageLaserSweepBase::DoDataExchange(CDataExchange* pDX) {
    CPageLaserBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_LASER_DEPTHON, m_bDepthOn);
    DDX_Text(pDX, IDC_LASER_DEPTH, m_fDepth);
    if (m_bDepthOn) // an unused depth is not looked at; a used one lies within a laser path's reach
        DDV_PathValue(pDX, m_fDepth, LASER_LENGTH_REACH);
}

void CPageLaserSweepBase::EnableDepth() {
    EnableIds({IDC_LASER_DEPTHON, IDC_LASER_DEPTH}, m_bDepthOn != 0);
}

void CPageLaserSweepBase::SelectMode(int index) {
    if (GetSafeHwnd())
        UpdateData(TRUE);
    if (index >= 0 && index < m_arModes.GetSize()) {
        m_bDepthOn = m_arModes[index].byKind == 3 ? 1 : 0;
        if (m_bDepthOn && DecimalValue(m_fDepth) < PATH_PAGE_FLOOR_EPS)
            m_fDepth = kDepthDefault;
    }
    EnableDepth();
    ChooseMode(index);
}

void CPageLaserSweepBase::OnSelchangeSweepMode() {
    const int sel = m_comboMode.GetCurSel();
    if (sel >= 0)
        SelectMode((int)m_comboMode.GetItemData(sel));
}

void CPageLaserSweepBase::GetPathPara(CBasePath* path) {
    CPageLaserBase::GetPathPara(path);
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    if (m_nCurMode >= 0 && m_nCurMode < m_arModes.GetSize()) {
        if (m_arModes[m_nCurMode].byKind != 3)
            m_bDepthOn = 0;
        if (laser)
            laser->SetMaxPower((uint16_t)m_arModes[m_nCurMode].nStartPower);
    }
    m_bDepthOn = LaidSlope(m_bDepthOn, m_fDepth);
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path)) {
        sweep->m_fSlopeWidth = m_fDepth;
        sweep->m_bSlope = m_bDepthOn;
    }
}

void CPageLaserSweepBase::SetPathPara(CBasePath* path) {
    CPageLaserBase::SetPathPara(path);
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path)) {
        m_fDepth = sweep->m_fSlopeWidth;
        m_bDepthOn = sweep->m_bSlope;
    }
    if (m_bDepthOn && DecimalValue(m_fDepth) < PATH_PAGE_FLOOR_EPS)
        m_fDepth = kDepthDefault;
}
