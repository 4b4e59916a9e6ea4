// The laser mode list page (pagelasermodeset.h).
#include "pagelasermodeset.h"

#include "lasermodefile.h"
#include "savereport.h"
#include "shareduibase.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The combo texts are loaded as IDS_MODE_OPTION_FIRST + 0, 1 and 2, so the three string ids must
// stay consecutive and in the order of the option entries.
constexpr int kOptionEntries = 3;
constexpr int kOptionLast = 2; // the option entry stored as 0xFFFF
constexpr uint16_t kOptionLastValue = 0xFFFF;
constexpr int kPercentMax = 100;
constexpr int kPulseFreqMax = 64000;
// The ramp divides this by the number of steps between points, so a change of the point count
// changes the spacing, not the end.
constexpr int kCurveEnd = 320; // last abscissa of the fixed power ramp
constexpr int kWordMax = 0xFFFF;
constexpr int kModeKindLast = 3; // the page's kind buttons: the cut kinds 0 and 1, the sweep kinds 2 and 3

// A value for a 16-bit field: held at the field's ends instead of wrapping.
int16_t Word(int value) {
    // The bits are kept, not the sign: 40000 is stored as -25536, and a reader has to cast through
    // uint16_t to get 40000 back. 70000 becomes 65535 and -5 becomes 0.
    return (int16_t)(uint16_t)std::clamp(value, 0, kWordMax);
}

} // namespace

// The length is bounded because a name that uses all LASERMODE_NAME_LEN characters need not have a
// terminator within them.
CString LaserModeName(const tagLASERMODEINFO& mode) {
    return CString(mode.szName, (int)strnlen(mode.szName, LASERMODE_NAME_LEN));
}

// Shows the reason itself, so callers only stop. A page with no kind button set holds -1, which
// GetModePara narrows to 255; that lies above any kindLast the page passes and is refused here.
bool ModeMayBeKept(const tagLASERMODEINFO& mode, int kindFirst, int kindLast) {
    if (LaserModeName(mode).IsEmpty()) {
        AfxMessageBox(IDS_MODE_NAME_EMPTY, MB_ICONEXCLAMATION);
        return false;
    }
    if (mode.byKind < kindFirst || mode.byKind > kindLast) {
        AfxMessageBox(IDS_MODE_KIND_NONE, MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Compares what the page shows for the kind, not the whole record. The ramp and the other bytes
// are left out, so a record built again from untouched fields equals the stored one even where
// those bytes differ.
bool SameShownMode(const tagLASERMODEINFO& a, const tagLASERMODEINFO& b) {
    if (LaserModeName(a) != LaserModeName(b) || a.nSelector != b.nSelector || a.byKind != b.byKind ||
        a.byOnOff != b.byOnOff || a.nStartTime != b.nStartTime || a.nPulseFreq != b.nPulseFreq ||
        a.byMinPower != b.byMinPower)
        return false;
    // The power field lives in byPower for kinds 0 and 1 and in nStartPower for the others. For
    // kind 1 GetModePara writes a fixed nStartPower that no field shows, so a difference there
    // must not count as a change.
    switch (a.byKind) {
    case 0:
        return a.byPower == b.byPower && a.nStartPower == b.nStartPower;
    case 1:
        return a.byPower == b.byPower;
    default:
        return a.nStartPower == b.nStartPower;
    }
}

namespace {

// The entry at `prefer` when it matches, else the first that matches; -1 when none does.
int PreferredEntry(int count, int prefer, const std::function<bool(int)>& matches) {
    if (prefer >= 0 && prefer < count && matches(prefer))
        return prefer;
    for (int i = 0; i < count; ++i)
        if (matches(i))
            return i;
    return -1;
}

} // namespace

// Matches byte for byte, so bytes no field shows count too. Only the first count entries are
// searched, which lets a caller leave out entries at the end of its list; prefer settles which of
// several equal entries is meant.
int ModeEntryOfRecord(const CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes, int count,
                      const tagLASERMODEINFO& mode, int prefer,
                      const std::function<bool(const tagLASERMODEINFO&)>& fits) {
    return PreferredEntry(std::min(count, (int)modes.GetSize()), prefer, [&](int i) {
        return memcmp(&modes[i], &mode, sizeof mode) == 0 && fits(modes[i]);
    });
}

// Compares the name exactly, case included, and ignores all other values, so it still finds a mode
// whose values were changed.
int ModeEntryOfName(const CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes, int count,
                    const tagLASERMODEINFO& mode, int prefer,
                    const std::function<bool(const tagLASERMODEINFO&)>& fits) {
    const CString name = LaserModeName(mode);
    return PreferredEntry(std::min(count, (int)modes.GetSize()), prefer,
                          [&](int i) { return LaserModeName(modes[i]) == name && fits(modes[i]); });
}

CString LaserModeFileName() {
    CString file = LASERMODE_FILE_NAME;
    GetDlgParaFileName(file);
    return file;
}

void ReadUserModes(LaserModeList& modes) {
    // Emptied first, so that no entry from before the call is left, whatever the load does.
    modes.RemoveAll();
    LoadModeInfoFromFile(LaserModeFileName(), modes);
}

namespace {

// Order counts: the same modes in another order are a different list, and a save then takes the
// merging way.
bool SameLists(const LaserModeList& a, const LaserModeList& b) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        if (memcmp(&a[i], &b[i], sizeof a[i]) != 0)
            return false;
    return true;
}

int EntryNamed(const LaserModeList& modes, const CString& name) {
    for (int i = 0; i < modes.GetSize(); ++i)
        if (LaserModeName(modes[i]) == name)
            return i;
    return -1;
}

// The message that a mode the page read is no longer in the file as read: changed there, or gone.
void TellModeMoved(const LaserModeList& file, const tagLASERMODEINFO& read) {
    const CString name = LaserModeName(read);
    CString text;
    text.Format(EntryNamed(file, name) >= 0 ? IDS_MODE_CHANGED_MEANWHILE : IDS_MODE_GONE_MEANWHILE,
                (LPCTSTR)name);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

} // namespace

// The caller makes the edit in modes first and then calls this with the same edit described in
// edit. After Written, at is as passed; after Merged or Refused, modes is the file's list and at
// the entry to select, -1 for none. After NotSaved seen, modes and at are untouched, so a later
// save against an unchanged file also writes the edit that failed.
ModeFileSave SaveUserModeChange(const tagMODEFILEEDIT& edit, LaserModeList& seen, LaserModeList& modes,
                                int& at) {
    const auto anyMode = [](const tagLASERMODEINFO&) { return true; };
    ModeFileSave outcome = ModeFileSave::Written;
    int place = at;
    UINT refusal = 0;
    LaserModeList file;
    // Under the folder's lock: what the file holds now decides, and nothing lands between the read and
    // the write.
    const BOOL saved = ChangeModeFile(LaserModeFileName(), file, [&](LaserModeList& list) {
        // The file is still what the caller read, so its list, which already holds the edit, can
        // replace it whole. Otherwise only the one edit is repeated on the file's own list, which
        // keeps the other program's changes.
        if (SameLists(list, seen)) {
            list.Copy(modes);
            return true;
        }
        outcome = ModeFileSave::Merged;
        const int count = (int)list.GetSize();
        switch (edit.kind) {
        case tagMODEFILEEDIT::ADD: {
            // Both limits are checked again although the page checked its own list: the other
            // program may have added this name or filled the list meanwhile.
            if (EntryNamed(list, LaserModeName(edit.mode)) >= 0)
                refusal = IDS_MODE_NAME_TAKEN;
            else if (count >= LASERMODE_LIST_MAX)
                refusal = IDS_MODE_LIST_FULL;
            if (refusal) {
                place = edit.before.IsEmpty() ? -1 : EntryNamed(list, edit.before);
                return false;
            }
            // The place is found by the neighbour's name, as indexes may have moved. X added
            // before B in A, B, C has index 1 on the page; if the file is now Z, A, B, C, it goes
            // in at 2, still before B. With the neighbour gone it goes to the end.
            const int before = edit.before.IsEmpty() ? -1 : EntryNamed(list, edit.before);
            tagLASERMODEINFO mode = edit.mode;
            if (before >= 0)
                list.InsertAt(before, mode);
            place = before >= 0 ? before : (int)list.Add(mode);
            return true;
        }
        case tagMODEFILEEDIT::CHANGE:
        case tagMODEFILEEDIT::DELETE: {
            // The entry must still hold the exact bytes the page read. If another program changed
            // even one value, no entry matches and its change is not overwritten.
            const int entry = ModeEntryOfRecord(list, count, edit.read, at, anyMode);
            if (entry < 0) {
                // A delete of a mode already gone has nothing left to do; anything else is refused.
                const bool gone = EntryNamed(list, LaserModeName(edit.read)) < 0;
                if (edit.kind == tagMODEFILEEDIT::DELETE && gone) {
                    // refusal stays 0, so this ends as Merged, without a message. With at 2 and
                    // two entries left, entry 1 is selected; an empty list gives -1.
                    place = std::min(at, count - 1);
                    return false;
                }
                // A marker, not a string id: it is tested first below and leads to TellModeMoved,
                // which puts the mode's name into its text.
                refusal = 1;
                place = EntryNamed(list, LaserModeName(edit.read));
                return false;
            }
            place = entry;
            if (edit.kind == tagMODEFILEEDIT::DELETE) {
                list.RemoveAt(entry);
                // The entry that moved up takes the selection, or the new last one when the last
                // was deleted; -1 when the list is now empty.
                place = std::min(entry, (int)list.GetSize() - 1);
            } else {
                list[entry] = edit.mode;
            }
            return true;
        }
        }
        return false;
    });
    if (!saved) {
        ReportSaveFailed(LaserModeFileName());
        return ModeFileSave::NotSaved;
    }
    // Done after a refusal too: the page now shows this list, so the user's next edit has to be
    // judged against it.
    seen.Copy(file);
    if (outcome == ModeFileSave::Written)
        return outcome;
    modes.Copy(file);
    at = place;
    if (refusal == 1)
        TellModeMoved(file, edit.read);
    else if (refusal)
        AfxMessageBox(refusal, MB_ICONEXCLAMATION);
    return refusal ? ModeFileSave::Refused : ModeFileSave::Merged;
}

// Reads the fields before stepping, so that the step starts from what was typed; when a field is
// invalid no step is made. The caller's value must be a member that DoDataExchange transfers, or
// the new value would not be shown.
bool StepBySpin(CWnd& dlg, NMHDR* pNMHDR, LRESULT* pResult, int& value, int least, int most) {
    *pResult = 0;
    if (!dlg.UpdateData(TRUE))
        return false;
    // iDelta is subtracted: from 50, a delta of -1 gives 51 and a delta of 1 gives 49. The sum is
    // taken in long long because the start time may stand at INT_MAX, where one more step would
    // overflow an int.
    const long long next = (long long)value - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    value = (int)std::clamp<long long>(next, least, most);
    dlg.UpdateData(FALSE);
    return true;
}

IMPLEMENT_DYNCREATE(CPageLaserModeSet, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLaserModeSet, CPageUnitSet)
ON_CBN_SELCHANGE(IDC_MODE_NAME, &CPageLaserModeSet::OnSelchangeCmbmodename)
ON_BN_CLICKED(IDC_MODE_ADD, &CPageLaserModeSet::OnBttnadd)
ON_BN_CLICKED(IDC_MODE_CHANGE, &CPageLaserModeSet::OnBttnchange)
ON_BN_CLICKED(IDC_MODE_DELETE, &CPageLaserModeSet::OnBttndel)
ON_BN_CLICKED(IDC_MODE_KIND, &CPageLaserModeSet::OnRadioModeChange)
ON_BN_CLICKED(IDC_MODE_KIND2, &CPageLaserModeSet::OnRadioModeChange)
ON_BN_CLICKED(IDC_MODE_KIND3, &CPageLaserModeSet::OnRadioModeChange)
ON_BN_CLICKED(IDC_MODE_KIND4, &CPageLaserModeSet::OnRadioModeChange)
ON_NOTIFY(UDN_DELTAPOS, IDC_MODE_STARTTIMESPIN, &CPageLaserModeSet::OnDeltaposSpinstarttime)
ON_NOTIFY(UDN_DELTAPOS, IDC_MODE_POWERSPIN, &CPageLaserModeSet::OnDeltaposSpinaveragepower)
ON_NOTIFY(UDN_DELTAPOS, IDC_MODE_STARTPOWERSPIN, &CPageLaserModeSet::OnDeltaposSpinstartpower)
ON_NOTIFY(UDN_DELTAPOS, IDC_MODE_MINPOWERSPIN, &CPageLaserModeSet::OnDeltaposSpinminpower)
END_MESSAGE_MAP()

CPageLaserModeSet::CPageLaserModeSet() : CPageUnitSet(IDD_PAGE_LASERMODESET) {}

// Each range check must directly follow the transfer of its own field, since a failing check puts
// the focus on the field transferred last. The start time and option number have no check here;
// Word holds them to the field's range when the record is built.
void CPageLaserModeSet::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODE_NAME, m_comboName);
    DDX_Control(pDX, IDC_MODE_OPTION, m_comboOption);
    DDX_Text(pDX, IDC_MODE_STARTTIME, m_nStartTime);
    DDX_Radio(pDX, IDC_MODE_KIND, m_nKind);
    DDX_Text(pDX, IDC_MODE_POWER, m_nPower);
    DDV_MinMaxInt(pDX, m_nPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_MODE_STARTPOWER, m_nStartPower);
    DDV_MinMaxInt(pDX, m_nStartPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_MODE_MINPOWER, m_nMinPower);
    DDV_MinMaxInt(pDX, m_nMinPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_MODE_PULSEFREQ, m_nPulseFreq);
    DDV_MinMaxInt(pDX, m_nPulseFreq, 1, kPulseFreqMax);
    DDX_CBIndex(pDX, IDC_MODE_OPTION, m_nOption);
    DDX_Text(pDX, IDC_MODE_OPTIONNUMBER, m_nOptionNumber);
    DDX_Check(pDX, IDC_MODE_FLAG, m_bFlag);
}

bool CPageLaserModeSet::SaveList(const tagMODEFILEEDIT& edit, int& at) {
    // A failed save is shown; the page keeps the list as the user made it. A change another program made
    // meanwhile comes to the page's list with this one.
    const ModeFileSave saved = SaveUserModeChange(edit, m_arSeen, m_arModes, at);
    return saved == ModeFileSave::Written || saved == ModeFileSave::Merged;
}

BOOL CPageLaserModeSet::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    // Without a list from the caller the file's list comes to the page. Opening writes nothing: the file
    // changes only by what the user changes on the page.
    if (m_arModes.GetSize() == 0)
        LoadModeInfoFromFile(LaserModeFileName(), m_arModes);
    // A list given by the caller must not be read afresh here. A change made to the file since the
    // caller's read would then look already known, and the next save would overwrite it with the
    // page's older list.
    if (!m_bSeenGiven)
        ReadUserModes(m_arSeen);
    for (int i = 0; i < kOptionEntries; ++i) {
        CString entry;
        entry.LoadString(IDS_MODE_OPTION_FIRST + i);
        m_comboOption.AddString(entry);
    }
    // The base call above transferred the fields while this combo was still empty, so the option
    // has to be selected again.
    m_comboOption.SetCurSel(m_nOption);
    FillNames();
    // Without an entry from the caller the first is shown, for Change, but not chosen until the user
    // picks it (or another).
    m_bModeChosen = m_nCurMode >= 0 && m_nCurMode < m_arModes.GetSize();
    // 0 is set even for an empty list; users of m_nCurMode therefore check it against the list
    // size.
    if (!m_bModeChosen)
        m_nCurMode = 0;
    if (m_arModes.GetSize() > 0) {
        m_comboName.SetCurSel(m_nCurMode);
        ResetModePara(m_nCurMode);
    }
    NoteShownFields();
    return TRUE;
}

// Keeps the record the untouched fields would build. ChangeCurrent compares with it when there is
// no entry to compare with. The values come from the members, so these must agree with the
// controls when this is called.
void CPageLaserModeSet::NoteShownFields() {
    m_Shown = tagLASERMODEINFO{};
    GetModePara(m_Shown);
}

// Combo indexes are used as indexes into m_arModes, which holds only while the combo does not sort
// its entries. Emptying it also clears the selection and the name text, so callers select an entry
// again afterwards.
void CPageLaserModeSet::FillNames() {
    m_comboName.ResetContent();
    for (int i = 0; i < m_arModes.GetSize(); ++i)
        m_comboName.AddString(LaserModeName(m_arModes[i]));
}

void CPageLaserModeSet::EnableIds(std::initializer_list<int> ids, BOOL enable) {
    // Without a window there are no controls to reach, so the call does nothing before the page is
    // created.
    if (!GetSafeHwnd())
        return;
    for (int id : ids)
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(enable);
}

// Fills the fields from an entry but leaves the name combo alone; the caller selects the name. An
// index outside the list changes nothing, so after the last mode is deleted the old values stay in
// the fields.
void CPageLaserModeSet::ResetModePara(int index) {
    if (index < 0 || index >= m_arModes.GetSize())
        return;
    const tagLASERMODEINFO& mode = m_arModes[index];
    m_nKind = mode.byKind;
    if (m_nKind == 0 || m_nKind == 1) {
        m_nPower = mode.byPower;
        // Kind 1 leaves the start power field as it was, since its record holds only the fixed
        // value there.
        if (m_nKind == 0)
            m_nStartPower = (uint16_t)mode.nStartPower;
    } else {
        m_nPower = (uint16_t)mode.nStartPower;
    }
    m_nMinPower = mode.byMinPower;
    // Showing a mode sets the start fields and the pulse frequency by kind; the minimum power is left to
    // the next change of kind.
    const BOOL startFields = m_nKind == 0 || m_nKind == 1;
    EnableIds({IDC_MODE_STARTTIME, IDC_MODE_STARTTIMESPIN, IDC_MODE_STARTPOWER, IDC_MODE_STARTPOWERSPIN},
              startFields);
    EnableIds({IDC_MODE_PULSEFREQ}, m_nKind == 1);
    m_nPulseFreq = (uint16_t)mode.nPulseFreq;
    m_nStartTime = (uint16_t)mode.nStartTime;
    m_bFlag = mode.byOnOff;
    // The cast makes the stored -1 compare equal to 0xFFFF. So 0 shows entry 0, -1 shows entry 2,
    // and 12 shows entry 1 with the number 12; the first two leave the number field as it was.
    const uint16_t option = (uint16_t)mode.nSelector;
    if (option == 0) {
        m_nOption = 0;
    } else if (option == kOptionLastValue) {
        m_nOption = kOptionLast;
    } else {
        m_nOption = 1;
        m_nOptionNumber = option;
    }
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

// Only the name is read from its control; the rest comes from the members, so UpdateData(TRUE) or
// an equivalent filling of the members must come first. Bytes not set here keep what the caller
// passed in: zero for a new mode, the old record's for a change.
void CPageLaserModeSet::GetModePara(tagLASERMODEINFO& mode) {
    CString name;
    m_comboName.GetWindowText(name);
    // The whole field is cleared first, so that no tail of a longer old name stays behind; records
    // are compared with memcmp, where such a tail would count.
    memset(mode.szName, 0, sizeof mode.szName);
    memcpy(mode.szName, (LPCTSTR)name, std::min(name.GetLength(), LASERMODE_NAME_LEN));
    mode.nSelector = m_nOption == 0             ? 0
                     : m_nOption == kOptionLast ? (int16_t)kOptionLastValue
                                                : Word(m_nOptionNumber);
    mode.byKind = (uint8_t)m_nKind;
    mode.byOnOff = m_bFlag ? 1 : 0;
    mode.byPower = (uint8_t)m_nPower;
    mode.byMinPower = (uint8_t)m_nMinPower;
    // The reverse of ResetModePara: kinds 2 and 3 carry the power field here. A power of 60 gives
    // nStartPower 60 for kind 2, while for kind 1 it is 100 and only byPower holds 60.
    mode.nStartPower = m_nKind == 0   ? Word(m_nStartPower)
                       : m_nKind == 1 ? (int16_t)kPercentMax
                                      : Word(m_nPower);
    mode.nStartTime = Word(m_nStartTime);
    mode.nPulseFreq = Word(m_nPulseFreq);
    mode.nScale = kPercentMax;
    mode.nSpeed = kCurveEnd;
    mode.nPowerPoints = LASERMODE_POWER_POINTS;
    const int last = LASERMODE_POWER_POINTS - 1;
    for (int i = 0; i < LASERMODE_POWER_POINTS; ++i) {
        // Multiplied before dividing, so that rounding does not build up. With 16 steps point 5 is
        // x = 1600 / 16 = 100 and y = 500 / 16 = 31, and the last point is exactly 320, 100.
        mode.nPowerX[i] = (int16_t)(kCurveEnd * i / last);
        mode.nPowerY[i] = (int16_t)(kPercentMax * i / last);
    }
}

// Used when the user changes the kind. Unlike ResetModePara it also sets the minimum power fields,
// and it enables the pulse frequency for every kind.
void CPageLaserModeSet::EnableShowParas() {
    const bool cut = m_nKind == 0 || m_nKind == 1;
    EnableIds({IDC_MODE_STARTTIME, IDC_MODE_STARTTIMESPIN, IDC_MODE_STARTPOWER, IDC_MODE_STARTPOWERSPIN},
              cut);
    EnableIds({IDC_MODE_MINPOWER, IDC_MODE_MINPOWERSPIN}, m_nKind == 0 || m_nKind == 3);
    EnableIds({IDC_MODE_PULSEFREQ}, TRUE);
}

void CPageLaserModeSet::OnSelchangeCmbmodename() {
    const int sel = m_comboName.GetCurSel();
    if (sel < 0 || sel >= m_arModes.GetSize())
        return;
    m_nCurMode = sel;
    m_bModeChosen = true;
    // Values typed for the mode shown before and not yet applied are replaced here.
    ResetModePara(sel);
}

void CPageLaserModeSet::OnBttnadd() {
    if (!UpdateData(TRUE))
        return;
    CString name;
    m_comboName.GetWindowText(name);
    if (name.GetLength() > LASERMODE_NAME_LEN) {
        AfxMessageBox(IDS_MODE_NAME_LONG);
        return;
    }
    // Zeroed because GetModePara does not set every byte, and the record is later looked up in the
    // file byte for byte.
    tagLASERMODEINFO mode{};
    GetModePara(mode);
    if (!ModeMayBeKept(mode, 0, kModeKindLast))
        return;
    // A merging save finds neighbours by name, so a second entry of the same name would make the
    // place unclear.
    for (int i = 0; i < m_arModes.GetSize(); ++i)
        if (LaserModeName(m_arModes[i]) == name) {
            AfxMessageBox(IDS_MODE_NAME_TAKEN);
            return;
        }
    if (m_arModes.GetSize() >= LASERMODE_LIST_MAX) {
        AfxMessageBox(IDS_MODE_LIST_FULL);
        return;
    }
    // The new mode goes before the selected entry: with A, B and B selected the list becomes A,
    // new, B and at is 1. With nothing selected it goes to the end.
    int at = m_comboName.GetCurSel();
    tagMODEFILEEDIT edit;
    edit.kind = tagMODEFILEEDIT::ADD;
    edit.mode = mode;
    if (at >= 0 && at < m_arModes.GetSize()) {
        // Must be read before the insertion; afterwards the entry at this index is the new mode
        // itself.
        edit.before = LaserModeName(m_arModes[at]);
        m_arModes.InsertAt(at, mode);
    } else {
        at = (int)m_arModes.Add(mode);
    }
    // A refused add gives -1 when the neighbour is gone from the file too; the first entry is then
    // selected, if there is one. When the file could not be written, at still points to the new
    // mode, which stays on the page.
    if (!SaveList(edit, at) && at < 0)
        at = m_arModes.GetSize() > 0 ? 0 : -1;
    FillNames();
    m_comboName.SetCurSel(at);
    m_nCurMode = at;
    m_bModeChosen = true;
    SetModified();
}

// Shared by the Change button and OnApply. False stops the apply; true lets it go on, which
// includes the case that there was nothing to write.
bool CPageLaserModeSet::ChangeCurrent() {
    if (!UpdateData(TRUE))
        return false;
    CString name;
    m_comboName.GetWindowText(name);
    if (name.GetLength() > LASERMODE_NAME_LEN) {
        AfxMessageBox(IDS_MODE_NAME_LONG);
        return true;
    }
    // Without a chosen entry nothing is replaced, and nothing written; but what the user typed into the
    // fields of an empty list is not dropped without a word: OK is refused until it is added as a mode
    // (or the fields are put back).
    if (m_nCurMode < 0 || m_nCurMode >= m_arModes.GetSize()) {
        tagLASERMODEINFO typed{};
        GetModePara(typed);
        if (SameShownMode(typed, m_Shown))
            return true;
        AfxMessageBox(IDS_MODE_NONE_CHOSEN);
        return false;
    }
    tagLASERMODEINFO mode = m_arModes[m_nCurMode]; // the bytes the page does not own stay as they were
    GetModePara(mode);
    // A byte comparison would not do: GetModePara has just rebuilt the ramp and the fixed values,
    // which may differ from the stored ones with nothing typed, and each OK would then write the
    // file.
    if (SameShownMode(mode, m_arModes[m_nCurMode]))
        return true; // the fields still show the mode: nothing to write
    if (!ModeMayBeKept(mode, 0, kModeKindLast))
        return false; // a name emptied or no kind chosen: told, nothing written
    tagMODEFILEEDIT edit;
    edit.kind = tagMODEFILEEDIT::CHANGE;
    // The old record has to be copied before the list entry is replaced, because a merging save
    // looks for these bytes in the file.
    edit.read = m_arModes[m_nCurMode];
    edit.mode = mode;
    m_arModes[m_nCurMode] = mode;
    m_bModeChosen = true;
    int at = m_nCurMode;
    // Called directly and not through SaveList, whose bool does not tell Refused from NotSaved.
    // After NotSaved the change stays on the page and the apply goes on; after Refused it is
    // dropped and the apply stops.
    const ModeFileSave saved = SaveUserModeChange(edit, m_arSeen, m_arModes, at);
    FillNames();
    if (saved == ModeFileSave::Refused) {
        // The file's list is shown as it is now, on the mode the page had chosen where it is still there;
        // the change is not kept, so OK does not close the sheet on it.
        m_nCurMode = std::max(at, 0);
        m_bModeChosen = at >= 0;
        m_comboName.SetCurSel(m_nCurMode < m_arModes.GetSize() ? m_nCurMode : -1);
        ResetModePara(m_nCurMode);
        NoteShownFields();
        return false;
    }
    // A merge may have moved the entry, and FillNames has cleared the selection, so both are set
    // from at.
    m_nCurMode = at;
    m_comboName.SetCurSel(m_nCurMode);
    SetModified();
    return true;
}

void CPageLaserModeSet::OnBttnchange() {
    ChangeCurrent();
}

// The record is copied before the removal, and the removal comes before the save, since
// SaveUserModeChange writes the page's list as it stands when the file is unchanged.
void CPageLaserModeSet::OnBttndel() {
    int sel = m_comboName.GetCurSel();
    if (sel < 0 || sel >= m_arModes.GetSize())
        return;
    tagMODEFILEEDIT edit;
    edit.kind = tagMODEFILEEDIT::DELETE;
    edit.read = m_arModes[sel];
    m_arModes.RemoveAt(sel);
    SaveList(edit, sel);
    FillNames();
    // An unmerged save leaves sel as it was, which is past the end when the last entry was
    // deleted: index 2 of three becomes 1. Deleting the only entry gives -1.
    if (sel >= m_arModes.GetSize())
        sel = (int)m_arModes.GetSize() - 1;
    m_comboName.SetCurSel(sel);
    ResetModePara(sel);
    m_nCurMode = sel;
    m_bModeChosen = sel >= 0;
    UpdateData(FALSE);
    // With the list now empty the fields still show the deleted mode. Noting them here keeps
    // ChangeCurrent from taking those values for something the user typed, which would hold up OK.
    NoteShownFields();
    SetModified();
}

void CPageLaserModeSet::OnRadioModeChange() {
    // The kind is transferred ahead of the range checks, so m_nKind is already the new one for
    // EnableShowParas even when a power is out of range.
    UpdateData(TRUE);
    EnableShowParas();
}

void CPageLaserModeSet::OnDeltaposSpinstarttime(NMHDR* pNMHDR, LRESULT* pResult) {
    // The spin stops at 1 below but has no practical upper end; a start time of 70000 can be
    // shown, and the record gets 65535.
    StepBySpin(*this, pNMHDR, pResult, m_nStartTime, 1, INT_MAX);
}

void CPageLaserModeSet::OnDeltaposSpinaveragepower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nPower, 0, kPercentMax);
}

void CPageLaserModeSet::OnDeltaposSpinstartpower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nStartPower, 0, kPercentMax);
}

void CPageLaserModeSet::OnDeltaposSpinminpower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nMinPower, 0, kPercentMax);
}

BOOL CPageLaserModeSet::OnApply() {
    // A false result leaves before the view is told, so the view hears only of an apply that went
    // through.
    if (!ChangeCurrent())
        return FALSE;
    CView* view = MorGetActiveView();
    if (view && view->GetSafeHwnd())
        view->SendMessage(WM_LASERMODECHANGE, 0, 0);
    return CPageUnitSet::OnApply();
}
