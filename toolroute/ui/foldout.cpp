// Fold and slot output dialogs, the fold-set file and the rebound test.
#include "foldout.h"
#include "decimalword.h"

#include "dlgpararecord.h"
#include "outdlgids.h"
#include "winport/folderlock.h"
#include "winport/savefile.h"
#include "wholenumber.h"

#include <filesystem>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Chooses the rings to be output and their order, edits the table of bends and rebounds of a
// fold-set file, and sends a rebound test command. The ring dialogs keep the order as indices into
// the ring lengths; each button changes that array, and RefreshOutList rebuilds the list and the
// total from it. The rebound dialog holds its rows twice, as edited and as last read, and
// SaveFoldChange compares both with the file's present rows to merge changes under a folder lock.
// Bends and rebounds are parallel arrays, so a row must be added to or removed from both.
constexpr char kFoldSetFilter[] = "fold set files(*.fst)|*.fst|All Files(*.*)|*.*||";

// The open dialog for fold-set files; empty when the user cancels.
CString AskFoldSetFile(CWnd* parent, BOOL open) {
    // An opened file must exist; a file to save to may be new, and the dialog asks before an
    // existing one is chosen.
    const DWORD flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dlg(open, "fst", nullptr, flags, kFoldSetFilter, parent);
    if (dlg.DoModal() != IDOK)
        return CString();
    return dlg.GetPathName();
}

// The ring list's line: ring number from 1 and its length.
CString RingLine(int index, double length) {
    CString text;
    text.Format("%d = %.2f", index + 1, length);
    return text;
}

} // namespace

// ---- fold-set file

BOOL LoadFoldParameters(const char* path, CArray<double, double>& bends, CArray<double, double>& rebounds) {
    CFile file;
    if (!path || !*path || !file.Open(path, CFile::modeRead | CFile::typeBinary))
        return FALSE;
    try {
        tagFOLDSETHEAD head{};
        // The head is checked before the arrays are emptied, so a file too short for it leaves the
        // caller's rows alone.
        if (file.Read(&head, sizeof head) != sizeof head)
            return FALSE;
        bends.RemoveAll();
        rebounds.RemoveAll();
        for (int i = 0; i < head.nRows; ++i) {
            double row[2];
            // The count in the head is only an upper bound: a file that announces 5 rows but holds
            // 3 gives 3, and a negative count gives none.
            if (file.Read(row, sizeof row) != sizeof row)
                break;
            bends.Add(row[0]);
            rebounds.Add(row[1]);
        }
    } catch (CFileException* e) {
        e->Delete();
    }
    return TRUE;
}

// The table is written beside the file and put in its place only when all of it was written: a save that
// fails leaves the table that was there, and nothing is said (the tables on the page stay as they are).
BOOL SaveFoldParameters(const char* path, const CArray<double, double>& bends,
                        const CArray<double, double>& rebounds) {
    CSaveFile file;
    if (!path || !*path || !file.Open(path))
        return FALSE;
    try {
        tagFOLDSETHEAD head{};
        head.nVersion = 100;
        head.nRows = (int32_t)bends.GetSize();
        file.Write(&head, sizeof head);
        for (INT_PTR i = 0; i < bends.GetSize(); ++i) {
            // The bends decide how many rows are written. A missing rebound goes out as 0, the
            // same value ReboundOf gives for it.
            const double row[2] = {bends[i], i < rebounds.GetSize() ? rebounds[i] : 0.0};
            file.Write(row, sizeof row);
        }
        // Close belongs inside the try, since it is the step that puts the new table in place;
        // when it throws, Abort drops the copy.
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

namespace {

using Rows = CArray<double, double>;

// A row's bend and rebound as the table holds them; none where it holds no row of that bend.
struct FoldRow {
    // False means the table has no row of that bend, and the rebound beside it then means nothing.
    bool held = false;
    double rebound = 0;
};

// Two bends within this are one row (as the rebound test adds them).
constexpr double kSameBend = 0.00001;

bool SameBits(double a, double b) {
    // Comparing bytes makes a NaN equal to itself. With == such a row would always look changed.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int RowOfBend(const Rows& bends, double bend) {
    // The first match counts. 90 and 90.000005 are one row, 90 and 90.01 are two. The bit test
    // comes first because a NaN or an infinity fails the distance test even against itself.
    for (INT_PTR i = 0; i < bends.GetSize(); ++i)
        if (SameBits(bends[i], bend) || std::fabs(bends[i] - bend) < kSameBend)
            return (int)i;
    return -1;
}

double ReboundOf(const Rows& rebounds, INT_PTR i) {
    return i < rebounds.GetSize() ? rebounds[i] : 0.0;
}

FoldRow RowAt(const Rows& bends, const Rows& rebounds, double bend) {
    const int i = RowOfBend(bends, bend);
    return i < 0 ? FoldRow{} : FoldRow{true, ReboundOf(rebounds, i)};
}

bool SameRow(const FoldRow& a, const FoldRow& b) {
    // Two missing rows are equal, which is how a bend deleted on both sides is recognised as
    // settled.
    return a.held == b.held && (!a.held || SameBits(a.rebound, b.rebound));
}

bool SameTable(const Rows& b1, const Rows& r1, const Rows& b2, const Rows& r2) {
    // Rows are compared position by position and bit by bit, without the tolerance of RowOfBend,
    // so a different order makes a different table.
    if (b1.GetSize() != b2.GetSize())
        return false;
    for (INT_PTR i = 0; i < b1.GetSize(); ++i)
        if (!SameBits(b1[i], b2[i]) || !SameBits(ReboundOf(r1, i), ReboundOf(r2, i)))
            return false;
    return true;
}

// Puts the row in the table: the rebound of the row of its bend, or a new row before the first larger bend.
void PutRow(Rows& bends, Rows& rebounds, double bend, const FoldRow& row) {
    const int at = RowOfBend(bends, bend);
    // A row that is not held stands for a deletion, so the bend is taken out of both arrays if it
    // is there.
    if (!row.held) {
        if (at >= 0) {
            bends.RemoveAt(at);
            if (at < rebounds.GetSize())
                rebounds.RemoveAt(at);
        }
        return;
    }
    if (at >= 0) {
        // The rebound array may be shorter than the bends, so it grows when needed instead of
        // being indexed past its end.
        rebounds.SetAtGrow(at, row.rebound);
        return;
    }
    // Keeps the bends ascending: 45 put into 30, 60, 90 goes in at position 1.
    INT_PTR i = 0;
    while (i < bends.GetSize() && !(bends[i] > bend))
        ++i;
    rebounds.SetSize(bends.GetSize()); // a row short of its rebound reads as 0, as it is written
    bends.InsertAt(i, bend);
    rebounds.InsertAt(i, row.rebound);
}

} // namespace

BOOL SaveFoldChange(const char* path, Rows& seenBends, Rows& seenRebounds, Rows& bends, Rows& rebounds,
                    bool replace, Rows& told) {
    // Emptied before the first return, so a failed save never leaves bends of an earlier one to be
    // reported.
    told.RemoveAll();
    // The lock is held until the function returns, so reading, merging and writing form one step
    // towards others that take the same lock.
    winport::FolderLock lock;
    if (!path || !*path || lock.Take(winport::NativePath(path)) != 0)
        return FALSE;
    // A file that is there is read, or nothing is written: rows not read would be lost.
    Rows fileBends, fileRebounds;
    const DWORD attributes = GetFileAttributes(path);
    // A file that does not exist counts as an empty table.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        CFile in;
        // This open only tests that the file can be read. It is closed again at once, because
        // LoadFoldParameters opens it by itself.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !in.Open(path, CFile::modeRead | CFile::typeBinary))
            return FALSE;
        in.Close();
        LoadFoldParameters(path, fileBends, fileRebounds); // one shorter than its head holds no rows
    }
    Rows outBends, outRebounds, kept;
    // When the file still holds what the dialog read, or is to be replaced, there is nothing to
    // merge and the dialog's rows go out whole.
    if (replace || SameTable(fileBends, fileRebounds, seenBends, seenRebounds)) {
        outBends.Copy(bends);
        outRebounds.Copy(rebounds);
        // Brings the rebounds to the number of bends, with new places set to 0, so both arrays
        // have one entry per row.
        outRebounds.SetSize(outBends.GetSize());
    } else {
        outBends.Copy(fileBends);
        outRebounds.Copy(fileRebounds);
        // Each bend the dialog's rows or the rows it read hold, once: what the dialog did to it is done to
        // the file's row where that row is still as the dialog read it.
        const auto apply = [&](double bend) {
            // Three states of the bend decide. Say 90 was read with rebound 5 and the dialog made
            // it 6: if the file still has 5, it becomes 6; if it has 6 already, nothing is done;
            // if it now has 7, the 7 stays and 90 goes to kept.
            const FoldRow read = RowAt(seenBends, seenRebounds, bend);
            const FoldRow mine = RowAt(bends, rebounds, bend);
            const FoldRow now = RowAt(outBends, outRebounds, bend);
            if (SameRow(mine, read) || SameRow(now, mine))
                return; // left as read, or the file holds the dialog's row already
            if (!SameRow(now, read)) {
                kept.Add(bend); // changed by another program meanwhile: its row stays
                return;
            }
            PutRow(outBends, outRebounds, bend, mine);
        };
        for (INT_PTR i = 0; i < bends.GetSize(); ++i)
            apply(bends[i]);
        // The first loop covers the rows the dialog still has. This one covers bends it read and
        // then deleted, for which "mine" is not held, so PutRow removes them from the file's rows.
        for (INT_PTR i = 0; i < seenBends.GetSize(); ++i)
            if (RowOfBend(bends, seenBends[i]) < 0)
                apply(seenBends[i]);
    }
    // The caller's four arrays change only after the file is written, so a failed save can be
    // tried again with the same edits.
    if (!SaveFoldParameters(path, outBends, outRebounds))
        return FALSE;
    bends.Copy(outBends);
    rebounds.Copy(outRebounds);
    // The saved table becomes the new "as read" state; without this the next save would take the
    // user's own earlier changes for those of another program.
    seenBends.Copy(outBends);
    seenRebounds.Copy(outRebounds);
    told.Copy(kept);
    return TRUE;
}

// ---- ring output base

IMPLEMENT_DYNAMIC(CDlgRingOutBase, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgRingOutBase, CDlgUnit)
ON_BN_CLICKED(IDC_RINGOUT_ADD, &CDlgRingOutBase::OnAdd)
ON_BN_CLICKED(IDC_RINGOUT_REMOVE, &CDlgRingOutBase::OnRemove)
ON_BN_CLICKED(IDC_RINGOUT_INCREASE, &CDlgRingOutBase::OnIncrease)
ON_BN_CLICKED(IDC_RINGOUT_DECREASE, &CDlgRingOutBase::OnDecrease)
END_MESSAGE_MAP()

CDlgRingOutBase::CDlgRingOutBase(UINT nIDTemplate, CWnd* pParent) : CDlgUnit(nIDTemplate, pParent) {}

void CDlgRingOutBase::SetInitRingLengthArray(const CArray<double, double>& lengths) {
    // Copied, so the caller's array need not outlive the call. OnInitDialog fills the list from
    // it, so it has to be set before the dialog runs.
    m_arrRingLength.Copy(lengths);
}

void CDlgRingOutBase::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RINGOUT_RINGS, m_listRings);
    DDX_Control(pDX, IDC_RINGOUT_ORDER, m_listOrder);
    DDX_Control(pDX, IDC_RINGOUT_SPEED, m_editSpeed);
    DDX_Control(pDX, IDC_RINGOUT_TOTALALL, m_editTotalAll);
    DDX_Control(pDX, IDC_RINGOUT_TOTALCHOSEN, m_editTotalChosen);
    DDX_TextSpeed(pDX, IDC_RINGOUT_SPEED, m_fSpeed);
    DDX_Check(pDX, IDC_RINGOUT_SEND, m_nSend);
    DDX_Text(pDX, IDC_RINGOUT_FILENAME, m_strFileName);
    DDX_TextMetric(pDX, IDC_RINGOUT_TOTALALL, m_fTotalAll);
    DDX_TextMetric(pDX, IDC_RINGOUT_TOTALCHOSEN, m_fTotalChosen);
}

BOOL CDlgRingOutBase::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    // The spins are created after the base call, when the edit members have been tied to their
    // controls.
    m_editSpeed.CreateSpin();
    m_editTotalAll.CreateSpin();
    m_editTotalChosen.CreateSpin();
    m_listRings.ResetContent();
    for (INT_PTR i = 0; i < m_arrRingLength.GetSize(); ++i) {
        const int item = m_listRings.AddString(RingLine((int)i, m_arrRingLength[i]));
        // The item data carries the ring's index, so OnAdd does not depend on the position or the
        // text of the entry.
        m_listRings.SetItemData(item, (DWORD_PTR)i);
    }
    return TRUE;
}

// The one place where the output list and its total are rebuilt. OnRemove takes list positions as
// positions in m_arrOutOrder, so each change of that array must end here.
void CDlgRingOutBase::RefreshOutList() {
    // Takes over what was typed in the other fields, since UpdateData(FALSE) at the end rewrites
    // them all from the members.
    UpdateData(TRUE);
    m_listOrder.ResetContent();
    double total = 0.0;
    for (INT_PTR i = 0; i < m_arrOutOrder.GetSize(); ++i) {
        const WORD ring = m_arrOutOrder[i];
        // An order entry beyond the known rings is shown with length 0 and adds nothing to the
        // total.
        const double length = ring < m_arrRingLength.GetSize() ? m_arrRingLength[ring] : 0.0;
        const int item = m_listOrder.AddString(RingLine(ring, length));
        m_listOrder.SetItemData(item, ring);
        total += length;
    }
    m_fTotalChosen = (float)total;
    UpdateData(FALSE);
}

void CDlgRingOutBase::OnAdd() {
    for (int i = 0; i < m_listRings.GetCount(); ++i) {
        if (m_listRings.GetSel(i) <= 0)
            continue;
        const WORD ring = (WORD)m_listRings.GetItemData(i);
        bool present = false;
        // A ring is output at most once. With ring 2 already in the order, adding the selected
        // rings 0 and 2 gives 2, 0.
        for (INT_PTR k = 0; k < m_arrOutOrder.GetSize() && !present; ++k)
            present = m_arrOutOrder[k] == ring;
        if (!present)
            m_arrOutOrder.Add(ring);
    }
    RefreshOutList();
}

// Going backwards keeps the positions still to be visited valid: with entries 1 and 3 selected,
// removing 3 first leaves 1 where it was.
void CDlgRingOutBase::OnRemove() {
    // The output list stands in output order: remove from the last selected entry to the first.
    for (int i = m_listOrder.GetCount() - 1; i >= 0; --i)
        if (m_listOrder.GetSel(i) > 0 && i < m_arrOutOrder.GetSize())
            m_arrOutOrder.RemoveAt(i);
    RefreshOutList();
}

// Sorts the order array by ring length through pairwise exchange; the lengths themselves stay in
// place. Lengths 5, 3, 8 with order 0, 1, 2 become order 1, 0, 2 increasing and 2, 0, 1
// decreasing.
void CDlgRingOutBase::SortOrder(bool decreasing) {
    auto length = [this](WORD ring) {
        return ring < m_arrRingLength.GetSize() ? m_arrRingLength[ring] : 0.0;
    };
    const INT_PTR n = m_arrOutOrder.GetSize();
    for (INT_PTR i = 0; i < n; ++i)
        for (INT_PTR k = i + 1; k < n; ++k) {
            const double a = length(m_arrOutOrder[i]);
            const double b = length(m_arrOutOrder[k]);
            // Both comparisons are strict, so equal lengths are not exchanged with each other.
            if (decreasing ? b > a : b < a) {
                const WORD t = m_arrOutOrder[i];
                m_arrOutOrder[i] = m_arrOutOrder[k];
                m_arrOutOrder[k] = t;
            }
        }
    RefreshOutList();
}

void CDlgRingOutBase::OnIncrease() {
    SortOrder(false);
}
void CDlgRingOutBase::OnDecrease() {
    SortOrder(true);
}

// ---- fold output

IMPLEMENT_DYNAMIC(CDlgFoldOut, CDlgRingOutBase)

BEGIN_MESSAGE_MAP(CDlgFoldOut, CDlgRingOutBase)
ON_BN_CLICKED(IDC_RINGOUT_BROWSE, &CDlgFoldOut::OnBrowse)
ON_BN_CLICKED(IDC_FOLDOUT_REBOUND, &CDlgFoldOut::OnRebound)
END_MESSAGE_MAP()

CDlgFoldOut::CDlgFoldOut(CWnd* pParent) : CDlgRingOutBase(IDD_DLGFOLDOUT, pParent) {}

BOOL CDlgFoldOut::LoadDlgPara() {
    tagFOLDOUTRECORD record{};
    // Without a stored record the members keep the values they have.
    if (!sharedui::ReadDlgParaRecord(IDD_DLGFOLDOUT, &record, sizeof record))
        return FALSE;
    m_fSpeed = record.fSpeed;
    m_nSend = record.nSend;
    m_dFold1 = DecimalValue(record.fFold1); // the stored float's decimal, which the record keeps again
    m_fFold2 = record.fFold2;
    // The stored bytes may lack a terminator, so the last one is forced to zero before the field
    // is read as a string.
    record.szFoldSet[sizeof record.szFoldSet - 1] = 0;
    m_strFoldSet = record.szFoldSet;
    return TRUE;
}

void CDlgFoldOut::SaveDlgPara() {
    tagFOLDOUTRECORD record{};
    record.fSpeed = m_fSpeed;
    record.nSend = m_nSend;
    record.fFold1 = (float)m_dFold1;
    record.fFold2 = m_fFold2;
    // A path that does not fit is stored empty: a cut path would name another file.
    if ((size_t)m_strFoldSet.GetLength() < sizeof record.szFoldSet)
        std::snprintf(record.szFoldSet, sizeof record.szFoldSet, "%s", (LPCSTR)m_strFoldSet);
    sharedui::WriteDlgParaRecord(IDD_DLGFOLDOUT, &record, sizeof record);
}

void CDlgFoldOut::DoDataExchange(CDataExchange* pDX) {
    CDlgRingOutBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FOLDOUT_FOLD2, m_editFold2);
    DDX_TextPlainMetric(pDX, IDC_FOLDOUT_FOLD2, m_fFold2);
    DDX_Text(pDX, IDC_FOLDOUT_FOLDSET, m_strFoldSet);
}

BOOL CDlgFoldOut::OnInitDialog() {
    CDlgRingOutBase::OnInitDialog();
    m_editFold2.CreateSpin();
    // The record is loaded here and not in the constructor, so it replaces values the opener set
    // before DoModal. UpdateData(FALSE) then shows them, as the base call has already filled the
    // controls.
    LoadDlgPara();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgFoldOut::OnOK() {
    // A refused field keeps the dialog open and the stored record as it was.
    if (!UpdateData(TRUE))
        return;
    SaveDlgPara();
    EndDialog(IDOK);
}

void CDlgFoldOut::OnBrowse() {
    const CString path = AskFoldSetFile(this, TRUE);
    if (path.IsEmpty())
        return;
    m_strFoldSet = path;
    UpdateData(FALSE);
}

void CDlgFoldOut::OnRebound() {
    CDlgReboundTest dlg(this);
    dlg.m_strPath = m_strFoldSet;
    dlg.m_pCnnt = m_pCnnt;
    dlg.DoModal();
    // The path is taken back however the test dialog ended, because browsing or saving there may
    // have moved on to another file.
    m_strFoldSet = dlg.m_strPath;
    // Only this field is written, so text typed in the other fields stays.
    SetDlgItemText(IDC_FOLDOUT_FOLDSET, m_strFoldSet);
}

// ---- rebound test

IMPLEMENT_DYNAMIC(CDlgReboundTest, CDialog)

BEGIN_MESSAGE_MAP(CDlgReboundTest, CDialog)
ON_BN_CLICKED(IDC_REBOUND_ADD, &CDlgReboundTest::OnAdd)
ON_BN_CLICKED(IDC_REBOUND_DELETE, &CDlgReboundTest::OnDelete)
ON_BN_CLICKED(IDC_RINGOUT_BROWSE, &CDlgReboundTest::OnBrowse)
ON_BN_CLICKED(IDC_REBOUND_SAVE, &CDlgReboundTest::OnSave)
ON_BN_CLICKED(IDC_REBOUND_TEST, &CDlgReboundTest::OnTest)
ON_BN_CLICKED(IDC_REBOUND_MODE, &CDlgReboundTest::OnMode)
ON_BN_CLICKED(IDC_REBOUND_MODE1, &CDlgReboundTest::OnMode)
ON_NOTIFY(NM_CLICK, IDC_REBOUND_LIST, &CDlgReboundTest::OnClickList)
END_MESSAGE_MAP()

namespace {
// The largest bend and arc the test command's words hold (the bend in hundredths, the arc times 628.31853).
constexpr double kBendMost = 21474836.47;
// 3417811 * 628.31853 is about 2147473983, which stays below 2147483647, the largest signed 32-bit
// value.
constexpr double kArcMost = 3417811;
} // namespace

CDlgReboundTest::CDlgReboundTest(CWnd* pParent) : CDialog(IDD_DLGREBOUNDTEST, pParent) {}

void CDlgReboundTest::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REBOUND_LIST, m_list);
    DDX_Text(pDX, IDC_REBOUND_PATH, m_strPath);
    DDX_Text(pDX, IDC_REBOUND_BEND, m_dBend);
    // The bend goes to the test command in hundredths, the arc times 628.31853, each in a 32-bit word.
    DDV_MinMaxDouble(pDX, m_dBend, -kBendMost, kBendMost);
    DDX_Text(pDX, IDC_REBOUND_VALUE, m_dRebound);
    // Mode 0 takes the rebound as typed; mode 1 derives it from the count and also gives the test
    // command an arc and a count.
    DDX_Radio(pDX, IDC_REBOUND_MODE, m_nMode);
    DDX_Text(pDX, IDC_REBOUND_ARC, m_dArc);
    DDV_MinMaxDouble(pDX, m_dArc, -kArcMost, kArcMost);
    DDX_Text(pDX, IDC_REBOUND_COUNT, m_nCount);
}

BOOL CDlgReboundTest::OnInitDialog() {
    CDialog::OnInitDialog();
    CString head;
    head.LoadString(IDS_REBOUND_BENDHEAD);
    m_list.InsertColumn(0, head, LVCFMT_LEFT, m_list.GetStringWidth("9999") + 12);
    head.LoadString(IDS_REBOUND_VALUEHEAD);
    m_list.InsertColumn(1, head, LVCFMT_LEFT, m_list.GetStringWidth("9999.999") + 12);
    // A path handed over by the opener is read at once; without one the table starts empty.
    if (!m_strPath.IsEmpty()) {
        ReadTable();
        RefreshList();
    }
    EnableModeEdits();
    return TRUE;
}

// List row i is always table row i, which OnDelete and OnClickList rely on. The two decimals are
// for display only; the arrays keep the full values. Each bend needs its rebound here, as the
// second array is read without a length check.
void CDlgReboundTest::RefreshList() {
    m_list.DeleteAllItems();
    CString text;
    for (INT_PTR i = 0; i < m_arrBend.GetSize(); ++i) {
        text.Format("%.2f", m_arrBend[i]);
        const int item = m_list.InsertItem((int)i, text);
        text.Format("%.2f", m_arrRebound[i]);
        m_list.SetItemText(item, 1, text);
    }
}

void CDlgReboundTest::EnableModeEdits() {
    GetDlgItem(IDC_REBOUND_VALUE)->EnableWindow(m_nMode == 0);
    GetDlgItem(IDC_REBOUND_ARC)->EnableWindow(m_nMode == 1);
    GetDlgItem(IDC_REBOUND_COUNT)->EnableWindow(m_nMode == 1);
}

void CDlgReboundTest::OnAdd() {
    if (!UpdateData(TRUE))
        return;
    if (m_nMode == 1) {
        // A count of 0 or less derives no rebound value: nothing is added.
        if (m_nCount <= 0)
            return;
        // The count divides a full turn, and the result takes the sign of the bend: a count of 8
        // gives 45 for a bend of 90 and -45 for a bend of -90.
        m_dRebound = 360.0 / m_nCount;
        if (m_dBend < 0)
            m_dRebound = -m_dRebound;
        UpdateData(FALSE);
    }
    INT_PTR i = 0;
    for (; i < m_arrBend.GetSize(); ++i) {
        // A bend that is already there gets the new rebound instead of a second row.
        if (std::fabs(m_arrBend[i] - m_dBend) < 0.00001) {
            m_arrRebound[i] = m_dRebound;
            RefreshList();
            return;
        }
        // The first larger bend marks the place to insert, which keeps an ascending table
        // ascending. The search also ends here, so it counts on that order to find an existing
        // bend.
        if (m_arrBend[i] > m_dBend)
            break;
    }
    m_arrBend.InsertAt(i, m_dBend);
    m_arrRebound.InsertAt(i, m_dRebound);
    RefreshList();
}

void CDlgReboundTest::OnDelete() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED); // the row shown chosen, not the last one clicked
    if (row < 0 || row >= m_arrBend.GetSize())
        return;
    m_arrBend.RemoveAt(row);
    m_arrRebound.RemoveAt(row);
    RefreshList();
}

void CDlgReboundTest::OnBrowse() {
    const CString path = AskFoldSetFile(this, TRUE);
    if (path.IsEmpty())
        return;
    m_strPath = path;
    SetDlgItemText(IDC_REBOUND_PATH, m_strPath);
    ReadTable();
    RefreshList();
}

// Starts a new comparison state for the path. If the file cannot be read, the rows on the page
// stay and the rows as read are empty, so a later save to this path treats the page's rows as
// added by the user.
void CDlgReboundTest::ReadTable() {
    m_arrSeenBend.RemoveAll();
    m_arrSeenRebound.RemoveAll();
    m_strSeenPath = m_strPath;
    if (!LoadFoldParameters(m_strPath, m_arrSeenBend, m_arrSeenRebound))
        return;
    m_arrBend.Copy(m_arrSeenBend);
    m_arrRebound.Copy(m_arrSeenRebound);
}

void CDlgReboundTest::OnSave() {
    const CString path = AskFoldSetFile(this, FALSE);
    if (path.IsEmpty())
        return;
    // The file the rows were read from gets what the user changed in them; another file, which the user
    // chose to replace, gets the rows whole.
    std::error_code error;
    // The text comparison settles the plain case; equivalent also finds the same file under
    // another spelling of its path. The error code form does not throw, and a file that does not
    // exist yet counts as another file.
    const bool same =
        !m_strSeenPath.IsEmpty() &&
        (path == m_strSeenPath ||
         std::filesystem::equivalent(winport::NativePath(path), winport::NativePath(m_strSeenPath), error));
    m_strPath = path;
    SetDlgItemText(IDC_REBOUND_PATH, m_strPath);
    Rows kept;
    if (!SaveFoldChange(m_strPath, m_arrSeenBend, m_arrSeenRebound, m_arrBend, m_arrRebound, !same, kept))
        return;
    // Set only after a successful save, so after a failure the rows as read still belong to the
    // file they came from.
    m_strSeenPath = m_strPath;
    // The merge may have brought in rows that another program wrote, so the list is filled again.
    RefreshList();
    if (kept.GetSize() == 0)
        return;
    CString bends, one;
    for (INT_PTR i = 0; i < kept.GetSize(); ++i) {
        one.Format("%.2f", kept[i]);
        if (i)
            bends += ", ";
        bends += one;
    }
    CString text;
    text.Format(IDS_REBOUND_KEPT_MEANWHILE, (LPCTSTR)bends);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

tagCMDPARA CDlgReboundTest::MakeTestCommand() const {
    tagCMDPARA cmd{};
    cmd.bCmd = 3;
    cmd.bSubCmd = 6;
    // The sign of the bend travels here and its size in lX: -90 gives bAxis 0 and lX 9000.
    cmd.bAxis = m_dBend >= 0 ? 1 : 0;
    cmd.nStyle = (uint8_t)m_nMode;
    // Hundredths of the typed angle; the dialog takes only what the word holds (NaN is never typed).
    cmd.lX = WholeWithin<int32_t>(DecimalWord(std::fabs(m_dBend), 2, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    // In mode 0 lY and lZ stay 0 from the initialisation. In mode 1 an arc of 10 gives 6283.1853,
    // cut to 6283; the sign of the arc is dropped.
    if (m_nMode == 1) {
        cmd.lY = WholeWithin<int32_t>(DecimalTimes(std::fabs(m_dArc), 628.31853, DECIMAL_TRUNCATE),
                                      WHOLE_TRUNCATE, 0);
        cmd.lZ = m_nCount;
    }
    return cmd;
}

void CDlgReboundTest::OnTest() {
    // Without a device connection nothing is done. Otherwise the fields are read first, because
    // MakeTestCommand works on the members and relies on the limits checked in the exchange.
    if (!m_pCnnt || !UpdateData(TRUE))
        return;
    tagCMDPARA cmd = MakeTestCommand();
    CString text;
    text.Format("nStyle = %d,bAxis = %d,lX = %d, lY = %d, lZ= %d", cmd.nStyle, cmd.bAxis, cmd.lX, cmd.lY,
                cmd.lZ);
    // The command goes out after this box is closed; the box has only an OK button, so it shows
    // the words but does not offer to cancel.
    AfxMessageBox(text, MB_OK);
    m_pCnnt->SendDeviceCommand(this, cmd);
}

void CDlgReboundTest::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // OK does not write the table; the fold-set file changes only through OnSave.
    EndDialog(IDOK);
}

void CDlgReboundTest::OnMode() {
    // EnableModeEdits looks at m_nMode, so the radio buttons have to be read first.
    UpdateData(TRUE);
    EnableModeEdits();
}

void CDlgReboundTest::OnClickList(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    // Reads the page so that mode, arc and count survive the UpdateData(FALSE) below; bend and
    // rebound are then replaced by the row's full values, not by the rounded text of the list.
    UpdateData(TRUE);
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED); // the row shown chosen, not the last one clicked
    if (row < 0 || row >= m_arrBend.GetSize())
        return;
    m_dBend = m_arrBend[row];
    m_dRebound = m_arrRebound[row];
    UpdateData(FALSE);
}

// ---- slot output

IMPLEMENT_DYNAMIC(CDlgSlotOut, CDlgRingOutBase)

BEGIN_MESSAGE_MAP(CDlgSlotOut, CDlgRingOutBase)
ON_LBN_DBLCLK(IDC_RINGOUT_RINGS, &CDlgSlotOut::OnAdd)
ON_LBN_DBLCLK(IDC_RINGOUT_ORDER, &CDlgSlotOut::OnRemove)
END_MESSAGE_MAP()

CDlgSlotOut::CDlgSlotOut(CWnd* pParent) : CDlgRingOutBase(IDD_DLGSLOTOUT, pParent) {
    // Unlike the fold dialog, this one loads its record on construction, so values the opener sets
    // before DoModal stay in force.
    LoadDlgPara();
}

BOOL CDlgSlotOut::LoadDlgPara() {
    tagSLOTOUTRECORD record{};
    if (!sharedui::ReadDlgParaRecord(IDD_DLGSLOTOUT, &record, sizeof record))
        return FALSE;
    m_fSpeed = record.fSpeed;
    m_nSend = record.nSend;
    m_fSpeed2 = record.fSpeed2;
    m_fLength = record.fLength;
    m_fMark = record.fMark;
    return TRUE;
}

void CDlgSlotOut::SaveDlgPara() {
    // The values are matched to the record's fields by position alone, so their order here must
    // follow the order of the fields in the structure.
    const tagSLOTOUTRECORD record{m_fSpeed, m_nSend, m_fSpeed2, m_fLength, m_fMark};
    sharedui::WriteDlgParaRecord(IDD_DLGSLOTOUT, &record, sizeof record);
}

void CDlgSlotOut::DoDataExchange(CDataExchange* pDX) {
    CDlgRingOutBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RINGOUT_SPEED2, m_editSpeed2);
    DDX_Control(pDX, IDC_SLOTOUT_LENGTH, m_editLength);
    DDX_Control(pDX, IDC_SLOTOUT_MARK, m_editMark);
    DDX_TextSpeed(pDX, IDC_RINGOUT_SPEED2, m_fSpeed2);
    DDX_TextMetric(pDX, IDC_SLOTOUT_LENGTH, m_fLength);
    DDX_TextMetric(pDX, IDC_SLOTOUT_MARK, m_fMark);
}

BOOL CDlgSlotOut::OnInitDialog() {
    CDlgRingOutBase::OnInitDialog();
    m_editSpeed2.CreateSpin();
    m_editLength.CreateSpin();
    m_editMark.CreateSpin();
    // Writes the members to the controls once more, now that the spins exist.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgSlotOut::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // The record is written only when all fields were accepted; cancelling leaves the stored one
    // unchanged.
    SaveDlgPara();
    EndDialog(IDOK);
}
