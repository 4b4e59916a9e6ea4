// The mode import and export, path sequence and path kind dialogs (dlgmodeport.h).
#include "dlgmodeport.h"

#include "dlgpararecord.h"
#include "lasermodefile.h"
#include "pagelasermodeset.h"
#include "savereport.h"
#include "shareduibase.h"

#include <climits>
#include <cstdint>

namespace {

// Runs four dialogs around laser modes and path order. Export and import each load a mode file
// into an array, show it as a check list and reduce the array to the checked entries at OK. Export
// then writes that array to a chosen file, while import merges it into the laser mode file. The
// modeless sequence dialog keeps no path data: it sends a pair of positions to the active view and
// acts on the answer. The path kind dialog keeps its last choice in the dialog-parameter store.
constexpr const char* kModeExt = "cfg";
constexpr const char* kModeInitial = "*.cfg";

void ListNames(CCheckListBox& list, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes) {
    list.ResetContent();
    for (int i = 0; i < modes.GetSize(); ++i) {
        const int at = list.AddString(LaserModeName(modes[i]));
        // The row AddString returns can differ from i when the list box sorts, so the array
        // position travels with the row and KeepChecked reads it back.
        list.SetItemData(at, (DWORD_PTR)i);
    }
}

// Keeps the checked modes only, in list order.
void KeepChecked(CCheckListBox& list, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes) {
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> kept;
    for (int i = 0; i < list.GetCount(); ++i) {
        const int at = (int)list.GetItemData(i);
        // Only state 1 counts as checked; an indeterminate box (2) is dropped. The bounds test
        // keeps out item data that does not point into the array.
        if (list.GetCheck(i) == 1 && at >= 0 && at < modes.GetSize())
            kept.Add(modes[at]);
    }
    modes.Copy(kept);
}

} // namespace

// ---- export

IMPLEMENT_DYNAMIC(CDlgModeExport, CDialog)

CDlgModeExport::CDlgModeExport(CWnd* pParent) : CDialog(IDD_DLG_MODEEXPORT, pParent) {}

void CDlgModeExport::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODEPORT_LIST, m_listMode);
}

BOOL CDlgModeExport::OnInitDialog() {
    // The base call runs the data exchange that attaches m_listMode to its control, so the list
    // can be filled only after it.
    CDialog::OnInitDialog();
    LoadModeInfoFromFile(LaserModeFileName(), m_arModes);
    ListNames(m_listMode, m_arModes);
    return TRUE;
}

void CDlgModeExport::OnOK() {
    CFileDialog dlg(FALSE, kModeExt, kModeInitial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, MODE_SET_FILTER,
                    this);
    if (dlg.DoModal() == IDOK) {
        KeepChecked(m_listMode, m_arModes);
        // A failed export is shown and the dialog stays open, its choice kept.
        if (!SaveModeInfoToFile(dlg.GetPathName(), m_arModes)) {
            ReportSaveFailed(dlg.GetPathName());
            return;
        }
    }
    EndDialog(IDOK);
}

// ---- import

IMPLEMENT_DYNAMIC(CDlgModeImport, CDialog)

CDlgModeImport::CDlgModeImport(CWnd* pParent) : CDialog(IDD_DLG_MODEIMPORT, pParent) {}

void CDlgModeImport::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODEPORT_LIST, m_listMode);
    DDX_Check(pDX, IDC_MODEPORT_REPLACE, m_bReplace);
}

BOOL CDlgModeImport::OnInitDialog() {
    CDialog::OnInitDialog();
    LoadModeInfoFromFile(m_strSource, m_arModes);
    ListNames(m_listMode, m_arModes);
    return TRUE;
}

void CDlgModeImport::OnOK() {
    if (!UpdateData(TRUE))
        return;
    KeepChecked(m_listMode, m_arModes);
    const CString target = LaserModeFileName();
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    // The file is read and written under its folder's lock: a mode another program stores meanwhile is
    // neither lost nor imported over.
    const BOOL saved = ChangeModeFile(target, modes, [&](CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& list) {
        // Names are matched against the modes the file held before this import only.
        const int before = (int)list.GetSize();
        // With A and B in the file (before = 2), importing A and C with replace on overwrites
        // entry 0 and appends C, giving three modes; with replace off both are appended, giving
        // four. Two imported modes sharing a new name are both added, as appended entries are
        // never searched.
        for (int i = 0; i < m_arModes.GetSize(); ++i) {
            const CString name = LaserModeName(m_arModes[i]);
            int match = 0;
            while (match < before && LaserModeName(list[match]) != name)
                ++match;
            if (match < before && m_bReplace)
                list[match] = m_arModes[i];
            else
                list.Add(m_arModes[i]);
        }
        return true;
    });
    // A failed import is shown and the dialog stays open; the mode file keeps what it held.
    if (!saved) {
        ReportSaveFailed(target);
        return;
    }
    EndDialog(IDOK);
}

INT_PTR RunModeImport(CWnd* pParent) {
    CFileDialog open(TRUE, kModeExt, kModeInitial, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, MODE_SET_FILTER,
                     pParent);
    if (open.DoModal() != IDOK)
        return IDCANCEL;
    CDlgModeImport dlg(pParent);
    // Must be set before DoModal, since OnInitDialog reads the modes from it.
    dlg.m_strSource = open.GetPathName();
    return dlg.DoModal();
}

// ---- path sequence

IMPLEMENT_DYNAMIC(CDlgPathSequenceSet, CDialog)

BEGIN_MESSAGE_MAP(CDlgPathSequenceSet, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_SEQ_CURRENTSPIN, &CDlgPathSequenceSet::OnDeltaposCurrent)
ON_NOTIFY(UDN_DELTAPOS, IDC_SEQ_NEWSPIN, &CDlgPathSequenceSet::OnDeltaposNew)
ON_BN_CLICKED(IDC_SEQ_PREV, &CDlgPathSequenceSet::OnMovePrev)
ON_BN_CLICKED(IDC_SEQ_NEXT, &CDlgPathSequenceSet::OnMoveNext)
ON_BN_CLICKED(IDC_SEQ_CHANGE, &CDlgPathSequenceSet::OnChange)
ON_BN_CLICKED(IDC_SEQ_CLOSE, &CDlgPathSequenceSet::OnBttnClose)
END_MESSAGE_MAP()

CDlgPathSequenceSet::CDlgPathSequenceSet(CWnd* pParent) : CDialog(IDD_DLG_PATHSEQUENCE, pParent) {}

BOOL CDlgPathSequenceSet::Create(CWnd* pParent) {
    return CDialog::Create(IDD_DLG_PATHSEQUENCE, pParent);
}

void CDlgPathSequenceSet::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SEQ_CURRENT, m_nCurrent);
    DDX_Text(pDX, IDC_SEQ_NEW, m_nNew);
}

LRESULT CDlgPathSequenceSet::AskView(int from, int to) {
    CView* view = MorGetActiveView();
    if (!view || !view->GetSafeHwnd())
        return 0;
    // SendMessage returns after the view has handled the message, so its answer is available here.
    // Callers cannot tell a 0 answer from having no view.
    return view->SendMessage(WM_PATHCHANGESEQ, (WPARAM)from, (LPARAM)to);
}

void CDlgPathSequenceSet::SpinPosition(NMHDR* pNMHDR, LRESULT* pResult, int& value) {
    StepBySpin(*this, pNMHDR, pResult, value, 1, INT_MAX);
}

void CDlgPathSequenceSet::OnDeltaposCurrent(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinPosition(pNMHDR, pResult, m_nCurrent);
}

void CDlgPathSequenceSet::OnDeltaposNew(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinPosition(pNMHDR, pResult, m_nNew);
}

void CDlgPathSequenceSet::OnMovePrev() {
    if (!UpdateData(TRUE))
        return;
    // The number follows the path: from 3 the view is asked for 3 to 2, and on a nonzero answer
    // the field shows 2, so pressing again moves the same path further. At 1 the view is not
    // asked.
    if (m_nCurrent > 1 && AskView(m_nCurrent, m_nCurrent - 1))
        --m_nCurrent;
    UpdateData(FALSE);
}

void CDlgPathSequenceSet::OnMoveNext() {
    if (!UpdateData(TRUE))
        return;
    // The last position is not known here, so the view decides whether a next one exists; the
    // INT_MAX test only keeps the addition from overflowing.
    if (m_nCurrent < INT_MAX && AskView(m_nCurrent, m_nCurrent + 1))
        ++m_nCurrent;
    UpdateData(FALSE);
}

void CDlgPathSequenceSet::OnChange() {
    if (!UpdateData(TRUE))
        return;
    // The answer is not used, and both fields keep their numbers.
    AskView(m_nCurrent, m_nNew);
}

void CDlgPathSequenceSet::OnBttnClose() {
    // Hides the window without destroying it, so the object and its positions remain for the next
    // showing.
    ShowWindow(SW_HIDE);
}

// ---- path kind

IMPLEMENT_DYNAMIC(CDlgPathSlct, CDialog)

CDlgPathSlct::CDlgPathSlct(CWnd* pParent) : CDialog(IDD_DLG_PATHSLCT, pParent) {
    // Read into a local first, so a missing record or an unknown kind such as 2 leaves m_nKind at
    // its default, KIND_LASER_SWEEP.
    int32_t kind = 0;
    if (sharedui::ReadDlgParaRecord(IDD_DLG_PATHSLCT, &kind, sizeof kind) &&
        (kind == KIND_LASER_SWEEP || kind == KIND_LASER_CUT))
        m_nKind = kind;
}

void CDlgPathSlct::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The radio value is the button's zero-based place in its group, so the button order must
    // match the KIND_ values.
    DDX_Radio(pDX, IDC_PATHSLCT_KIND, m_nKind);
}

void CDlgPathSlct::OnOK() {
    // The base OnOK transfers the radio choice into m_nKind, so it has to run before the kind is
    // stored.
    CDialog::OnOK();
    const int32_t kind = m_nKind;
    sharedui::WriteDlgParaRecord(IDD_DLG_PATHSLCT, &kind, sizeof kind);
}
