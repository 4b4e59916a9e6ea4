// The sweep preparation table file and its page.
#include "pagelaserengravepara.h"

#include "winport/folderlock.h"
#include "winport/savefile.h"
#include "configpageresources.h"
#include "decimalword.h"
#include "savereport.h"
#include "shareduibase.h"
#include "speedgraph.h"
#include "wholenumber.h"

#include <cmath>

namespace {

// A stored value with two decimals: its decimal rounded half away from zero (1.005 shows 1.01, though
// the float 1.005f is 1.00499999 in binary).
CString Hundredths(float value) {
    // The result counts whole hundredths, so 101 is printed as 1.01. If it is not finite, the
    // stored value itself is printed.
    const double hundredths = DecimalWord(value, 2, DECIMAL_ROUND);
    CString text;
    text.Format("%.2f", std::isfinite(hundredths) ? hundredths / 100 : BinaryWidened(value));
    return text;
}

// A stored whole speed as the list shows it: the fraction dropped; a value no int holds (a damaged
// file's) as its float.
CString ShownWhole(float value) {
    CString text;
    if (const auto whole = WholeIfFits<int>(value, WHOLE_TRUNCATE))
        text.Format("%d", *whole);
    else
        text.Format("%g", BinaryWidened(value));
    return text;
}

} // namespace

CString GetLaserSweepParaFileName() {
    CString name = LASER_SWEEP_PREPARA_FILE;
    GetDlgParaFileName(name);
    return name;
}

// Appends to entries without clearing them and returns how many were read. The file is an int32
// count followed by the raw entries. A file that cannot be opened gives 0, just as an empty table
// does.
int ReadLaserSweepPara(const CString& path, CLaserSweepParaArray& entries) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return 0;
    int read = 0;
    try {
        int32_t count = 0;
        if (file.Read(&count, sizeof count) != sizeof count)
            return 0;
        tagLASERSWEEPPARASET entry;
        // Both the count and the data limit the loop: a count of 10 with three whole entries
        // behind it gives 3, and a negative count gives none. After a read error the entries read
        // so far stay.
        while (read < count && file.Read(&entry, sizeof entry) == sizeof entry) {
            entries.Add(entry);
            ++read;
        }
    } catch (CFileException* e) {
        e->Delete();
    }
    return read;
}

// Writes the entries as they lie in memory, so the layout of tagLASERSWEEPPARASET is the file
// format, and changing the struct makes existing files unreadable.
BOOL WriteLaserSweepPara(const CString& path, const CLaserSweepParaArray& entries) {
    CSaveFile file;
    if (!file.Open(path))
        return FALSE;
    try {
        const int32_t count = (int32_t)entries.GetSize();
        file.Write(&count, sizeof count);
        if (count > 0)
            file.Write(entries.GetData(), (UINT)(sizeof(tagLASERSWEEPPARASET) * count));
        file.Close(); // the old table stays until the new one is whole
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// Keeps the table in ascending order of speed, provided it was so before, and returns the entry's
// index. An entry within the tolerance is replaced; otherwise the new one goes before the first
// faster entry, or to the end. Adding 200 to 100 and 300 passes 100 and inserts at index 1.
int AddLaserSweepPara(CLaserSweepParaArray& entries, const tagLASERSWEEPPARASET& entry) {
    // Taken first because entry may refer to an element of entries, which InsertAt or Add can
    // move.
    tagLASERSWEEPPARASET copy = entry;
    // Stored speeds are compared with each other, float with float: their binary values, whose difference
    // is exact, so that speeds a float's step apart are one entry.
    const double speed = BinaryWidened(entry.fLaserSpeed);
    for (int i = 0; i < (int)entries.GetSize(); ++i) {
        const double listed = BinaryWidened(entries[i].fLaserSpeed);
        if (std::fabs(listed - speed) < LASER_SWEEP_SPEED_TOLERANCE) {
            entries[i] = copy;
            return i;
        }
        if (speed + LASER_SWEEP_SPEED_TOLERANCE < listed) {
            entries.InsertAt(i, copy);
            return i;
        }
    }
    return (int)entries.Add(copy);
}

namespace {

// Compares all bytes, so an entry changed in a single field counts as a different one. Returns -1
// if there is none.
int EntryHolding(const CLaserSweepParaArray& entries, const tagLASERSWEEPPARASET& entry) {
    for (int i = 0; i < (int)entries.GetSize(); ++i)
        if (memcmp(&entries[i], &entry, sizeof entry) == 0)
            return i;
    return -1;
}

// The order of the entries counts too. Empty tables are settled before memcmp, as GetData may then
// be null.
bool SameTables(const CLaserSweepParaArray& a, const CLaserSweepParaArray& b) {
    return a.GetSize() == b.GetSize() &&
           (a.GetSize() == 0 ||
            memcmp(a.GetData(), b.GetData(), sizeof(tagLASERSWEEPPARASET) * a.GetSize()) == 0);
}

} // namespace

// Merges three tables: seen is what the page last read or saved, entries what the user made of it,
// and file what is stored now. With seen 100, 200, entries 100, 300 and file 100, 200, 400, the
// result is 100, 300, 400.
BOOL SaveLaserSweepChange(const CString& path, CLaserSweepParaArray& seen, CLaserSweepParaArray& entries) {
    // Held until the function returns, so that reading, merging and writing are one step for
    // programs that take the same lock.
    winport::FolderLock lock;
    if (path.IsEmpty() || lock.Take(winport::NativePath(path)) != 0)
        return FALSE;
    CLaserSweepParaArray file;
    ReadLaserSweepPara(path, file);
    CLaserSweepParaArray table;
    // Nobody else changed the file, so the page's table is stored just as it is.
    if (SameTables(file, seen)) {
        table.Copy(entries);
    } else {
        table.Copy(file);
        // An entry seen but no longer in entries was deleted or changed by the user. It leaves the
        // file only if it is still there byte for byte; one that another program has changed
        // stays.
        for (int i = 0; i < (int)seen.GetSize(); ++i)
            if (EntryHolding(entries, seen[i]) < 0) {
                const int at = EntryHolding(table, seen[i]);
                if (at >= 0)
                    table.RemoveAt(at);
            }
        // Entries not in seen are the user's additions and changes. They go in by speed, so at the
        // same speed the user's entry replaces another program's.
        for (int i = 0; i < (int)entries.GetSize(); ++i)
            if (EntryHolding(seen, entries[i]) < 0)
                AddLaserSweepPara(table, entries[i]);
    }
    // On failure seen and entries stay untouched, so a later save can still work out the user's
    // changes.
    if (!WriteLaserSweepPara(path, table))
        return FALSE;
    entries.Copy(table);
    seen.Copy(table);
    return TRUE;
}

IMPLEMENT_DYNCREATE(CPageLaserEngravePara, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageLaserEngravePara, CPageUnitSet)
ON_NOTIFY(NM_CLICK, IDC_SWEEP_LIST, &CPageLaserEngravePara::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_SWEEP_LIST, &CPageLaserEngravePara::OnListClick)
ON_BN_CLICKED(IDC_SWEEP_ADD, &CPageLaserEngravePara::OnAdd)
ON_BN_CLICKED(IDC_SWEEP_CHANGE, &CPageLaserEngravePara::OnChange)
ON_BN_CLICKED(IDC_SWEEP_DELETE, &CPageLaserEngravePara::OnDelete)
ON_NOTIFY(UDN_DELTAPOS, IDC_SWEEP_SPEED_SPIN, &CPageLaserEngravePara::OnDeltaposSpeed)
ON_NOTIFY(UDN_DELTAPOS, IDC_SWEEP_LAG_SPIN, &CPageLaserEngravePara::OnDeltaposLag)
ON_NOTIFY(UDN_DELTAPOS, IDC_SWEEP_LEAD_SPIN, &CPageLaserEngravePara::OnDeltaposLead)
END_MESSAGE_MAP()

CPageLaserEngravePara::CPageLaserEngravePara() : CPageUnitSet(IDD_LASER_ENGRAVE_PARA) {
    sharedui::RegisterConfigPageResources();
}

// A number that cannot be parsed makes UpdateData(TRUE) return FALSE, on which the handlers stop
// before they touch the table.
void CPageLaserEngravePara::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SWEEP_LIST, m_list);
    DDX_Control(pDX, IDC_SWEEP_BACKLASH, m_editBacklash);
    DDX_Control(pDX, IDC_SWEEP_YSPEED, m_editYSpeed);
    DDX_TextPlainSpeed(pDX, IDC_SWEEP_YSPEED, m_fYSpeed);
    DDX_Text(pDX, IDC_SWEEP_SPEED, m_fLaserSpeed);
    DDX_TextPlainMetric(pDX, IDC_SWEEP_BACKLASH, m_fBacklash);
    DDX_Text(pDX, IDC_SWEEP_LAG, m_fLagTime);
    DDX_Text(pDX, IDC_SWEEP_LEAD, m_fLeadTime);
}

BOOL CPageLaserEngravePara::OnInitDialog() {
    // Must come first: it runs DoDataExchange, which attaches the edit controls that CreateSpin
    // works on.
    CPageUnitSet::OnInitDialog();
    m_editBacklash.CreateSpin();
    m_editYSpeed.CreateSpin();
    static constexpr UINT kHeads[5] = {40104, 40110, 40108, 40106, 40107};
    BuildSweepListColumns(m_list, kHeads, 5, 2);
    m_entries.RemoveAll();
    ReadLaserSweepPara(GetLaserSweepParaFileName(), m_entries);
    // The starting point from which SaveLaserSweepChange later tells the user's changes from those
    // of other programs.
    m_seen.Copy(m_entries);
    FillList();
    return TRUE;
}

// Row i shows entry i; SelectedEntry depends on this, so the list must be refilled whenever
// m_entries changes.
void CPageLaserEngravePara::FillList() {
    m_list.DeleteAllItems();
    for (int i = 0; i < (int)m_entries.GetSize(); ++i) {
        const tagLASERSWEEPPARASET& e = m_entries[i];
        CString text;
        text = ShownWhole(e.fLaserSpeed);
        const int item = m_list.InsertItem(i, text);
        // Sets state image 1, which in a list with check boxes is the empty box.
        m_list.SetItemState(item, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
        text = ShownWhole(e.fYSpeed);
        m_list.SetItemText(item, 1, text);
        m_list.SetItemText(item, 2, Hundredths(e.fBacklash));
        m_list.SetItemText(item, 3, Hundredths(e.fLeadTime));
        m_list.SetItemText(item, 4, Hundredths(e.fLagTime));
    }
}

// Returns the index in m_entries of the first selected row, or -1 without a window or a selection.
int CPageLaserEngravePara::SelectedEntry() {
    if (!m_list.GetSafeHwnd())
        return -1;
    const int item = m_list.GetNextItem(-1, LVNI_SELECTED);
    return item >= 0 && item < (int)m_entries.GetSize() ? item : -1;
}

void CPageLaserEngravePara::OnListClick(NMHDR*, LRESULT* pResult) {
    const int i = SelectedEntry();
    if (i >= 0) {
        // The fields take the stored values, not the shortened texts of the list.
        const tagLASERSWEEPPARASET& e = m_entries[i];
        m_fLaserSpeed = e.fLaserSpeed;
        m_fYSpeed = e.fYSpeed;
        m_fBacklash = e.fBacklash;
        m_fLeadTime = e.fLeadTime;
        m_fLagTime = e.fLagTime;
        UpdateData(FALSE);
    }
    *pResult = 0;
}

// Changes only the table in memory; SaveToFile stores it. An entry of the same speed is replaced.
void CPageLaserEngravePara::OnAdd() {
    if (!UpdateData(TRUE))
        return;
    AddLaserSweepPara(m_entries,
                      tagLASERSWEEPPARASET{m_fLaserSpeed, m_fYSpeed, m_fBacklash, m_fLeadTime, m_fLagTime});
    FillList();
    SetModified();
}

// The fields are read before the entry is removed, so a bad number does not lose it. OnAdd then
// files it by its new speed: changing 100 to 250 in 100, 200, 300 gives 200, 250, 300.
void CPageLaserEngravePara::OnChange() {
    const int i = SelectedEntry();
    if (i < 0 || !UpdateData(TRUE))
        return;
    m_entries.RemoveAt(i);
    OnAdd();
}

void CPageLaserEngravePara::OnDelete() {
    const int i = SelectedEntry();
    if (i < 0)
        return;
    m_entries.RemoveAt(i);
    FillList();
    SetModified();
}

// Reads the fields first, so that a number just typed is the one stepped. iDelta is subtracted
// because a spin with the default range reports the up arrow as negative.
void CPageLaserEngravePara::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    m_fLaserSpeed -= ((NMUPDOWN*)pNMHDR)->iDelta;
    // Keeps the speed above zero: 0.5 less a step of 1 is -0.5 and becomes 0.1.
    if (DecimalValue(m_fLaserSpeed) < LASER_SWEEP_SPEED_TOLERANCE)
        m_fLaserSpeed = 0.1f;
    UpdateData(FALSE);
    *pResult = 0;
}

// Stops at zero: 0.5 less a step of 1 gives 0.
void CPageLaserEngravePara::OnDeltaposLag(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    m_fLagTime -= ((NMUPDOWN*)pNMHDR)->iDelta;
    if (m_fLagTime < 0)
        m_fLagTime = 0;
    UpdateData(FALSE);
    *pResult = 0;
}

void CPageLaserEngravePara::OnDeltaposLead(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    m_fLeadTime -= ((NMUPDOWN*)pNMHDR)->iDelta;
    if (m_fLeadTime < 0)
        m_fLeadTime = 0;
    UpdateData(FALSE);
    *pResult = 0;
}

// The list is refilled after a save because the merge can add entries and shift rows.
void CPageLaserEngravePara::SaveToFile() {
    // A failed save is shown; the page keeps the table as the user made it. Entries another program
    // stored meanwhile are kept, and come to the page's table.
    if (!SaveLaserSweepChange(GetLaserSweepParaFileName(), m_seen, m_entries))
        ReportSaveFailed(GetLaserSweepParaFileName());
    else if (m_list.GetSafeHwnd())
        FillList();
}

// Saves before telling the view, so a view that reads the file on the message finds the stored
// table. SendMessage returns only once the view has handled it.
BOOL CPageLaserEngravePara::OnApply() {
    SaveToFile();
    CView* view = MorGetActiveView();
    if (view && ::IsWindow(view->GetSafeHwnd()))
        view->SendMessage(WM_LASER_SWEEP_PREPARA_CHANGED, 0, 0);
    return TRUE;
}
