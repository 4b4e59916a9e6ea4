// The output sheet's pages and their blocks (outsetpages.h).
#include "outsetpages.h"

#include "activedevice.h"
#include "dlgbaseroutemath.h"
#include "dlgtooledit.h"
#include "fileoutpages.h"
#include "recfile.h"
#include "savereport.h"
#include "tbarusbdevslct.h"
#include "usbconfigpages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Distances up to this count as no focus distance when the block is loaded, because the stored
// block has no flag of its own for auto focus.
constexpr float kFocusZero = 0.00001f;

// Copies text into a zero-filled field, cut at a character boundary to leave room for the terminator.
void PutText(char* field, int size, const CString& text) {
    // The whole field is zeroed first, so the bytes after the text are the same on each save and
    // the terminator is there without being written.
    std::memset(field, 0, size);
    const CString cut = CutToField(text, size);
    std::memcpy(field, (LPCTSTR)cut, cut.GetLength());
}

// Stops at the first zero or at size, so a field filled to its last byte without a terminator is
// still read within its bounds.
CString GetText(const char* field, int size) {
    return CString(field, (int)strnlen(field, size));
}

// Whether the name has a ".".
bool HasDot(const CString& name) { return name.Find('.') >= 0; }

// Only the part after the last "." is exchanged, and ext comes without a dot: "a.b.nc" with "plt"
// gives "a.b.plt". A name with no dot is returned as it is.
CString ReplaceLastExt(const CString& name, const CString& ext) {
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot + 1) + ext;
}

} // namespace

// The bytes go through a temporary buffer, so a caller's block is never half filled. The file
// position has still moved on after a failure, so a caller that goes on reading does not stand at
// the start of the block.
bool ReadWholeBlock(CFile& file, void* buffer, UINT size) {
    std::vector<BYTE> raw(size);
    UINT got = 0;
    // CFile::Read may return fewer bytes than asked for. The loop goes on until size is reached,
    // and only a read of 0 bytes, the end of the file, counts as failure.
    while (got < size) {
        const UINT n = file.Read(raw.data() + got, size - got);
        if (n == 0)
            return false;
        got += n;
    }
    std::memcpy(buffer, raw.data(), size);
    return true;
}

// ---- scope

IMPLEMENT_DYNCREATE(CPageOutScope, CPageUnitSet)

CPageOutScope::CPageOutScope() : CPageUnitSet(IDD_PAGE_OUTSCOPE) {}

void CPageOutScope::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OUTSCOPE_LENGTH, m_editLength);
    // DDX_Radio stores the zero-based place of the button in its group, so the first button gives
    // 0 and the second 1.
    DDX_Radio(pDX, IDC_OUTSCOPE_CHOICE, m_nScope);
    DDX_Text(pDX, IDC_OUTSCOPE_LAYERS, m_strLayers);
    DDX_Check(pDX, IDC_OUTSCOPE_OPTION1, m_bOption1);
    DDX_Check(pDX, IDC_OUTSCOPE_OPTION2, m_bOption2);
    DDX_Check(pDX, IDC_OUTSCOPE_OPTION3, m_bOption3);
    DDX_TextMetric(pDX, IDC_OUTSCOPE_LENGTH, m_fLength);
}

BOOL CPageOutScope::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    // The edit is attached by DDX_Control during the base class's OnInitDialog, so the spin can be
    // created only after that call.
    m_editLength.CreateSpin();
    return TRUE;
}

// Writes the members as they stand and does not read the controls. The order of the initialisers
// must match the fields of tagOUTSCOPEBLOCK.
void CPageOutScope::SavePara(CFile& file) {
    const tagOUTSCOPEBLOCK block{m_nScope, m_bOption1, m_bOption2, m_bOption3, m_fLength};
    file.Write(&block, sizeof block);
}

void CPageOutScope::LoadPara(CFile& file) {
    tagOUTSCOPEBLOCK block;
    if (!ReadWholeBlock(file, &block, sizeof block))
        return;
    // A scope saved as 1 comes back as 0, so the choice of the selected elements does not carry
    // over from one run of the sheet to the next.
    m_nScope = block.nScope > 0 ? 0 : block.nScope;
    m_bOption1 = block.bOption1;
    m_bOption2 = block.bOption2;
    m_bOption3 = block.bOption3;
    m_fLength = block.fLength;
}

// Layers 1, 3 and 7 become "1,3,7", and an empty array gives an empty text. Only the member is
// set, so a call made before the sheet opens is shown by the first data exchange, while a later
// one needs UpdateData(FALSE).
void CPageOutScope::SetInitLayerinfo(CWordArray& layers) {
    m_strLayers.Empty();
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        CString one;
        one.Format(i == 0 ? "%d" : ",%d", (int)layers[i]);
        m_strLayers += one;
    }
}

// ---- parameters

IMPLEMENT_DYNCREATE(CPageOutParaSet, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageOutParaSet, CPageUnitSet)
ON_BN_CLICKED(IDC_OUTPARA_AUTOFOCUS, &CPageOutParaSet::OnAutoFocus)
ON_NOTIFY(UDN_DELTAPOS, IDC_OUTPARA_UPSPEEDSPIN, &CPageOutParaSet::OnDeltaposUpSpeed)
END_MESSAGE_MAP()

CPageOutParaSet::CPageOutParaSet() : CPageUnitSet(IDD_PAGE_OUTPARASET) {}

void CPageOutParaSet::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OUTPARA_UPSPEED, m_editSpeed);
    DDX_Control(pDX, IDC_OUTPARA_FOCUS, m_editFocus);
    DDX_TextSpeed(pDX, IDC_OUTPARA_UPSPEED, m_fUpSpeed);
    DDX_TextMetric(pDX, IDC_OUTPARA_FOCUS, m_fFocus);
    DDX_Check(pDX, IDC_OUTPARA_AUTOFOCUS, m_bAutoFocus);
}

BOOL CPageOutParaSet::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editFocus.CreateSpin();
    // The base call has already moved m_bAutoFocus into the check box. The edit is set to match
    // here, and OnAutoFocus keeps the two in step afterwards.
    m_editFocus.EnableWindow(m_bAutoFocus);
    return TRUE;
}

void CPageOutParaSet::SavePara(CFile& file) {
    // The distance doubles as the auto focus flag in the file: LoadPara switches auto focus on for
    // any distance above kFocusZero. A distance left in the edit with auto focus off would
    // therefore turn it on at the next load. The member is cleared too, not just the stored value.
    if (!m_bAutoFocus)
        m_fFocus = 0;
    const tagOUTPARABLOCK block{m_fUpSpeed, m_fFocus};
    file.Write(&block, sizeof block);
}

void CPageOutParaSet::LoadPara(CFile& file) {
    tagOUTPARABLOCK block;
    if (!ReadWholeBlock(file, &block, sizeof block))
        return;
    m_fUpSpeed = block.fUpSpeed;
    // A stored -2.5 is read as 2.5 with auto focus on, and a stored 0 leaves it off. The absolute
    // value has to be taken before the comparison, or negative distances would count as off.
    m_fFocus = std::fabs(block.fFocus);
    m_bAutoFocus = m_fFocus > kFocusZero;
}

void CPageOutParaSet::OnAutoFocus() {
    // Reads the new state of the check box into m_bAutoFocus before it is used to enable the edit.
    UpdateData(TRUE);
    m_editFocus.EnableWindow(m_bAutoFocus);
}

void CPageOutParaSet::OnDeltaposUpSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    // The typed speed is fetched first so that the step starts from what the user sees. If the
    // text cannot be read, nothing is changed or written back over it.
    if (!UpdateData(TRUE))
        return;
    // The delta is subtracted, so a negative iDelta raises the speed: 30 with iDelta -1 gives 31,
    // with iDelta 1 it gives 29. A result below zero is replaced by 1, as when 0.5 is stepped down
    // to -0.5.
    m_fUpSpeed -= reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    if (m_fUpSpeed < 0)
        m_fUpSpeed = 1.0f;
    UpdateData(FALSE);
    *pResult = 0;
}

// ---- start position

IMPLEMENT_DYNCREATE(CPageOutPosSet, CPageUnitSet)

CPageOutPosSet::CPageOutPosSet() : CPageUnitSet(IDD_PAGE_OUTPOSSET) {}

void CPageOutPosSet::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_OUTPOS_OPTIONA, m_bOptionA);
    DDX_Radio(pDX, IDC_OUTPOS_CHOICEA, m_nChoiceA);
    DDX_Check(pDX, IDC_OUTPOS_OPTIONB, m_bOptionB);
    DDX_Radio(pDX, IDC_OUTPOS_CHOICEB, m_nChoiceB);
}

// Fixed block of 16 bytes. Its size must not change on its own, since the blocks that follow in
// the file are found only by reading this one in full.
void CPageOutPosSet::SavePara(CFile& file) {
    const tagOUTPOSBLOCK block{m_bOptionA, m_nChoiceA, m_bOptionB, m_nChoiceB};
    file.Write(&block, sizeof block);
}

void CPageOutPosSet::LoadPara(CFile& file) {
    tagOUTPOSBLOCK block;
    // The block is read into a local and copied only when complete, so the four settings change
    // together or not at all.
    if (!ReadWholeBlock(file, &block, sizeof block))
        return;
    m_bOptionA = block.bOptionA;
    m_nChoiceA = block.nChoiceA;
    m_bOptionB = block.bOptionB;
    m_nChoiceB = block.nChoiceB;
}

// ---- device

IMPLEMENT_DYNCREATE(CPageOutDevice, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageOutDevice, CPropertyPage)
ON_BN_CLICKED(IDC_OUTDEV_BROWSE, &CPageOutDevice::OnBrowse)
ON_BN_CLICKED(IDC_OUTDEV_TYPESET, &CPageOutDevice::OnTypeSettings)
ON_BN_CLICKED(IDC_OUTDEV_STDTEXT, &CPageOutDevice::OnStdTextOut)
ON_CBN_SELCHANGE(IDC_OUTDEV_TYPE, &CPageOutDevice::OnTypeChange)
ON_CBN_SELCHANGE(IDC_OUTDEV_DEVICE, &CPageOutDevice::OnNothing)
ON_EN_CHANGE(IDC_OUTDEV_FILENAME, &CPageOutDevice::OnNothing)
END_MESSAGE_MAP()

CPageOutDevice::CPageOutDevice() : CPropertyPage(IDD_PAGE_OUTDEVICE) {}

// Only the file name and the two check boxes are exchanged here. The device and type lists are
// read by hand in OnOK and in the type handlers, because what counts there is the item data.
void CPageOutDevice::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OUTDEV_FILENAME, m_strFileName);
    DDX_Check(pDX, IDC_OUTDEV_SEND, m_bSendOption);
    DDX_Check(pDX, IDC_OUTDEV_STDTEXT, m_bStdTextOut);
}

tagTEXTFILECFGTYPE CPageOutDevice::GetTextCfg() const {
    tagTEXTFILECFGTYPE cfg;
    // A byte copy between two structs is enough because the header asserts that both are 552
    // bytes. A field moved in one of them has to be moved in the other as well.
    std::memcpy(&cfg, &m_TextSet, sizeof cfg);
    return cfg;
}

// The block's length varies: a head of 16 bytes and 128 bytes for each folder, so three folders
// take 400 bytes. LoadPara goes by the count in the head, which is why the count written must be
// the capped n and not the size of the array.
void CPageOutDevice::SavePara(CFile& file) {
    const int n = (int)std::min<INT_PTR>(m_BkPaths.GetSize(), OUTSET_MAX_BKPATHS);
    const tagOUTDEVICEHEAD head{m_bStdTextOut, m_nTypeIndex, n, m_nBkSlct};
    file.Write(&head, sizeof head);
    for (int i = 0; i < n; ++i) {
        char field[OUTSET_BKPATH_BYTES];
        PutText(field, sizeof field, m_BkPaths[i]);
        file.Write(field, sizeof field);
    }
}

void CPageOutDevice::LoadPara(CFile& file) {
    tagOUTDEVICEHEAD head;
    if (!ReadWholeBlock(file, &head, sizeof head))
        return;
    // Folders are gathered in a local array, and the members are touched only after the last one
    // has been read.
    CStringArray paths;
    // A count outside 1 to OUTSET_MAX_BKPATHS reads no folder names, which leaves the list empty
    // while the other head fields are still taken over.
    if (head.nBkPaths >= 1 && head.nBkPaths <= OUTSET_MAX_BKPATHS)
        for (int i = 0; i < head.nBkPaths; ++i) {
            char field[OUTSET_BKPATH_BYTES];
            if (!ReadWholeBlock(file, field, sizeof field))
                return; // a block cut short leaves the page as it was
            paths.Add(GetText(field, sizeof field));
        }
    m_bStdTextOut = head.bStdTextOut;
    m_nTypeIndex = head.nTypeIndex;
    if (m_nTypeIndex < 0 || m_nOutKind == 1)
        m_bStdTextOut = 0;
    m_BkPaths.RemoveAll();
    m_BkPaths.Append(paths);
    // Keeps the choice inside the list just loaded. With three folders a stored 5 becomes 2 and a
    // stored -1 becomes 0; with no folders the upper bound is -1, which GetBkPath takes as nothing
    // chosen.
    m_nBkSlct = std::min<int>(std::max(head.nBkSlct, 0), (int)m_BkPaths.GetSize() - 1);
}

// path is left untouched when 0 is returned. m_bBackup is neither exchanged with a control nor
// stored in the settings block by this page, so it has to be set on the object from outside.
int CPageOutDevice::GetBkPath(CString& path) {
    if (!m_bBackup || m_nBkSlct < 0 || m_nBkSlct >= m_BkPaths.GetSize())
        return 0;
    path = m_BkPaths[m_nBkSlct];
    return 1;
}

int CPageOutDevice::VerifyData() {
    // The limit on the name's length applies only to controller data files. With standard text
    // output the name and its folder stay as OnOK made them.
    if (m_bStdTextOut)
        return 1;
    // Takes off the folder, then everything from the first dot: "C:\jobs\PART1.v2.nc" becomes
    // "PART1.v2.nc", then "PART1", and is stored as "PART1.dat". Without a backslash ReverseFind
    // gives -1, so Mid starts at 0 and keeps the whole name.
    CString name = m_strFileName.Mid(m_strFileName.ReverseFind('\\') + 1);
    const int dot = name.Find('.');
    if (dot > 0)
        name = name.Left(dot);
    // The length is taken before ".dat" is added, so the limit of 8 covers the bare name. The
    // shortened name is stored even when the check then fails.
    const int length = name.GetLength();
    m_strFileName = name + ".dat";
    if (length > OUTSET_MAX_NAME) {
        AfxMessageBox(IDS_OUTSET_BADNAME, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

// GetUserRecFileName takes the plain file name and changes it in place. All access to the type
// file goes through this method, so the list, the reads and the saves work on the same file.
CString CPageOutDevice::TypeFileName() const {
    CString name = OUTFILETYPE_FILE;
    GetUserRecFileName(name);
    return name;
}

// A record is a tagRECPARAHEAD followed by the 552 bytes of settings, the order in which
// OnTypeSettings writes it. Both parts are read into locals first, so on failure the index, name
// and settings of the previous type remain.
bool CPageOutDevice::ReadTypeRecord(int index) {
    CFileRecPara rec;
    rec.SetRecParaFileName(TypeFileName());
    rec.SetRecParaLength(sizeof(tagTEXTFILEOUTSET));
    CFile file;
    if (!rec.OpenRecParaFile(file) || !rec.MoveToCurrRec(file, index))
        return false;
    tagRECPARAHEAD head;
    tagTEXTFILEOUTSET set;
    if (!ReadWholeBlock(file, &head, sizeof head) || !ReadWholeBlock(file, &set, sizeof set))
        return false;
    m_nTypeIndex = head.nIndex;
    m_strTypeName = GetText(head.szName, sizeof head.szName);
    m_TextSet = set;
    return true;
}

// With m_bStdTextOut off, "part.v2.nc" becomes "part.dat"; with it on and a type extension of "nc"
// it becomes "part.nc". The dot is added here, so szExt is expected without one. Only the member
// changes, and the callers follow with UpdateData(FALSE).
void CPageOutDevice::Resuffix() {
    const int dot = m_strFileName.Find('.');
    const CString base = dot < 0 ? m_strFileName : m_strFileName.Left(dot);
    const CString ext = m_bStdTextOut ? GetText(m_TextSet.szExt, sizeof m_TextSet.szExt) : CString("dat");
    m_strFileName = base + "." + ext;
}

// The positions come from m_strFileName and not from the edit's text, so the control must already
// show that name. For "part.dat" characters 0 to 4 are selected, so that typing replaces the name
// and keeps the extension.
void CPageOutDevice::SelectNamePart() {
    CEdit* edit = (CEdit*)GetDlgItem(IDC_OUTDEV_FILENAME);
    const int dot = m_strFileName.Find('.');
    edit->SetFocus();
    if (dot > 0)
        edit->SetSel(0, dot);
}

void CPageOutDevice::ShowTypeControls() {
    const int show = m_nOutKind != 1 ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_OUTDEV_STDTEXT, IDC_OUTDEV_TYPE, IDC_OUTDEV_TYPESET})
        GetDlgItem(id)->ShowWindow(show);
    // A router job can switch between text and controller data, so here the controls follow the
    // check box. A laser job has the type controls hidden above and leaves the browse button as
    // the caller set it.
    if (m_nOutKind == 0) {
        GetDlgItem(IDC_OUTDEV_TYPE)->EnableWindow(m_bStdTextOut);
        GetDlgItem(IDC_OUTDEV_TYPESET)->EnableWindow(m_bStdTextOut);
        GetDlgItem(IDC_OUTDEV_BROWSE)->ShowWindow(m_bStdTextOut ? SW_SHOW : SW_HIDE);
    }
}

BOOL CPageOutDevice::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CComboBox* devices = (CComboBox*)GetDlgItem(IDC_OUTDEV_DEVICE);
    CTBarUSBDevSlct* bar = nullptr;
    // The main window is asked for the device bar by message, with the address of bar as the place
    // for the answer. bar starts as null, so a main window that does not handle the message simply
    // leaves the device list empty.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_GET_USB_DEV_CNNT, (WPARAM)&bar, 0);
    if (bar) {
        const CString name = bar->GetActiveDeviceName();
        // A device is offered only if its type equals the kind of this job. Its kind goes into the
        // item data, from where OnOK reads it back.
        if (bar->GetActiveDeviceType() == m_nOutKind && !name.IsEmpty())
            devices->SetItemData(devices->AddString(name), m_nOutKind);
    }
    GetDlgItem(IDC_OUTDEV_SEND)->ShowWindow(SW_SHOW);
    // Must come before ShowTypeControls, which shows the button again for a router job with text
    // output on.
    GetDlgItem(IDC_OUTDEV_BROWSE)->ShowWindow(SW_HIDE);
    ShowTypeControls();
    // With no device in the list this selects nothing, and OnOK then leaves the device name empty
    // and the kind 0.
    devices->SetCurSel(0);
    if (m_nOutKind == 0) {
        CComboBox* types = (CComboBox*)GetDlgItem(IDC_OUTDEV_TYPE);
        CFileRecPara rec;
        rec.SetRecParaFileName(TypeFileName());
        rec.SetRecParaLength(sizeof(tagTEXTFILEOUTSET));
        CFile file;
        if (rec.OpenRecParaFile(file)) {
            CStringArray names;
            CWordArray indices;
            const int n = rec.GetRecNameIndexArray(file, names, indices);
            for (int i = 0; i < n; ++i) {
                // AddString returns the item's real position, which in a sorted list can differ
                // from i. The record's index is kept as item data, so later code finds the record
                // whatever the order of the list.
                const int item = types->AddString(names[i]);
                types->SetItemData(item, indices[i]);
                if (indices[i] == m_nTypeIndex)
                    types->SetCurSel(item);
            }
            file.Close();
        }
        // The stored index is read even if no listed item matched it. If the record is gone,
        // ReadTypeRecord fails and the settings stay as they were.
        if (m_nTypeIndex >= 0)
            ReadTypeRecord(m_nTypeIndex);
    }
    // The extension is set only now, since it depends on the type record read above. The order
    // matters: fetch the name, change it, show it, then select its first part.
    UpdateData(TRUE);
    Resuffix();
    UpdateData(FALSE);
    SelectNamePart();
    // FALSE tells the dialog manager that the focus has been set here. With TRUE it would move the
    // focus to the first control and undo SelectNamePart.
    return FALSE;
}

BOOL CPageOutDevice::OnSetActive() {
    const BOOL result = CPropertyPage::OnSetActive();
    // The members are shown again on each activation because the page's code can change the file
    // name without updating the edit, as OnOK and VerifyData do.
    UpdateData(FALSE);
    SelectNamePart();
    return result;
}

void CPageOutDevice::OnStdTextOut() {
    // Fetches the check box and also the typed file name. Without this the UpdateData(FALSE) at
    // the end would put back the old name.
    UpdateData(TRUE);
    GetDlgItem(IDC_OUTDEV_TYPE)->EnableWindow(m_bStdTextOut);
    GetDlgItem(IDC_OUTDEV_TYPESET)->EnableWindow(m_bStdTextOut);
    GetDlgItem(IDC_OUTDEV_BROWSE)->ShowWindow(m_bStdTextOut ? SW_SHOW : SW_HIDE);
    Resuffix();
    UpdateData(FALSE);
}

void CPageOutDevice::OnTypeChange() {
    UpdateData(TRUE);
    CComboBox* types = (CComboBox*)GetDlgItem(IDC_OUTDEV_TYPE);
    const int item = types->GetCurSel();
    if (item < 0)
        return;
    // Also sets m_nTypeIndex and m_TextSet, so the extension used below is already that of the new
    // type. If the record cannot be read, the previous type's extension is used.
    ReadTypeRecord((int)types->GetItemData(item));
    if (m_bStdTextOut && HasDot(m_strFileName))
        m_strFileName = ReplaceLastExt(m_strFileName, GetText(m_TextSet.szExt, sizeof m_TextSet.szExt));
    UpdateData(FALSE);
}

void CPageOutDevice::OnBrowse() {
    UpdateData(TRUE);
    const CString ext = GetText(m_TextSet.szExt, sizeof m_TextSet.szExt);
    // The dialog opens in the type's folder with a pattern as its name, for example folder "D:\nc"
    // and extension "nc" give "D:\nc\*.nc".
    const CString start = GetText(m_TextSet.szFolder, sizeof m_TextSet.szFolder) + "\\*." + ext;
    CFileDialog dialog(FALSE, ext, start, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "GCode files(*.nc)|*.nc|HPGL files(*.plt)|*.plt|All Files(*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    // This is a full path. OnOK sees the backslash and does not put the type's folder in front of
    // it.
    m_strFileName = dialog.GetPathName();
    UpdateData(FALSE);
}

void CPageOutDevice::OnTypeSettings() {
    UpdateData(TRUE);
    CFileRecPara rec;
    rec.SetRecParaFileName(TypeFileName());
    rec.SetRecParaLength(sizeof(tagTEXTFILEOUTSET));
    // The record is read again so that the sheet starts from what the file holds now. With no type
    // or an unreadable record the sheet starts from zeroed settings, from which a new type can be
    // made.
    if (m_nTypeIndex < 0 || !ReadTypeRecord(m_nTypeIndex))
        m_TextSet = tagTEXTFILEOUTSET{};

    // The type to change is the one chosen when the user asks for its settings, by its record and the name
    // it was listed under: the sheet's time is no reason to write into another record.
    CComboBox* types = (CComboBox*)GetDlgItem(IDC_OUTDEV_TYPE);
    // Index and name are taken before the sheet runs, as its message loop may stay open for long.
    // The name is compared with the file again before anything is written.
    const int chosenItem = types->GetCurSel();
    const int chosenIndex = chosenItem >= 0 ? (int)types->GetItemData(chosenItem) : -1;
    CString chosenName;
    if (chosenItem >= 0)
        types->GetLBText(chosenItem, chosenName);

    CSheetAddChange sheet(IDS_OUTSET_TYPESHEET, this);
    CPageFileOutStyle style;
    CPageFileOutUnit unit;
    CPageFileOutCorSet coord;
    CPageFileOutHeadTail headTail;
    CPageFileOutFinish finish;
    // The pages are local objects that hold plain copies of the settings. Until the sheet is
    // closed with OK nothing flows back into m_TextSet.
    style.m_nFileType = m_TextSet.nType;
    unit.m_nInch = m_TextSet.nInch;
    unit.m_nHPGLUnits = m_TextSet.nHPGLUnits;
    unit.m_nDecimals = m_TextSet.nDecimals;
    coord.m_nCoordChoice = m_TextSet.nCoordChoice;
    coord.m_bCoordCheck = m_TextSet.nCoordCheck;
    coord.m_nZSign = m_TextSet.nZSign;
    headTail.m_strHead = GetText(m_TextSet.szHead, sizeof m_TextSet.szHead);
    headTail.m_strTail = GetText(m_TextSet.szTail, sizeof m_TextSet.szTail);
    finish.m_strExt = GetText(m_TextSet.szExt, sizeof m_TextSet.szExt);
    finish.m_strFolder = GetText(m_TextSet.szFolder, sizeof m_TextSet.szFolder);
    finish.m_strProgram = GetText(m_TextSet.szProgram, sizeof m_TextSet.szProgram);
    finish.m_strName = m_strTypeName;
    for (CPropertyPage* page : {(CPropertyPage*)&style, (CPropertyPage*)&unit, (CPropertyPage*)&coord,
                                (CPropertyPage*)&headTail, (CPropertyPage*)&finish})
        sheet.AddPage(page);
    if (sheet.DoModal() != IDOK) {
        UpdateData(FALSE);
        return;
    }

    m_TextSet.nType = style.m_nFileType;
    m_TextSet.nInch = unit.m_nInch;
    m_TextSet.nHPGLUnits = unit.m_nHPGLUnits;
    m_TextSet.nDecimals = unit.m_nDecimals;
    m_TextSet.nCoordChoice = coord.m_nCoordChoice;
    m_TextSet.nCoordCheck = coord.m_bCoordCheck;
    m_TextSet.nZSign = coord.m_nZSign;
    PutText(m_TextSet.szHead, sizeof m_TextSet.szHead, headTail.m_strHead);
    PutText(m_TextSet.szTail, sizeof m_TextSet.szTail, headTail.m_strTail);
    PutText(m_TextSet.szExt, sizeof m_TextSet.szExt, finish.m_strExt);
    PutText(m_TextSet.szFolder, sizeof m_TextSet.szFolder, finish.m_strFolder);
    PutText(m_TextSet.szProgram, sizeof m_TextSet.szProgram, finish.m_strProgram);
    // The name is cut as it will be for the record, so that the text put in the list below is the
    // one compared with the file when the type is changed again.
    m_strTypeName = CutToField(finish.m_strName, RECPARA_NAME_LENGTH);

    // The sheet's choice 2 stores the settings as a new type; any other choice changes the one
    // picked in the list. Adding therefore works with nothing picked.
    const bool adding = sheet.m_nChoice == 2;
    if (adding || chosenIndex >= 0) {
        // The record goes to a copy of the file that replaces it only when all of it was written.
        CSaveFile file;
        rec.OpenRecParaFile(file);
        const int index = adding ? rec.AddNewRec(file) : chosenIndex;
        tagRECPARAHEAD head{};
        head.nIndex = index;
        PutText(head.szName, sizeof head.szName, m_strTypeName);
        // (A file that would not open is told as a failed save below.)
        if (!adding && file.IsOpen() && !IsRecordListed(rec, file, index, chosenName)) {
            // Another program deleted or renamed the type meanwhile (its record may even hold another type
            // now): nothing is written, and the user is told which type and why.
            file.Abort();
            CString told;
            told.Format(IDS_OUTSET_TYPE_GONE, (LPCTSTR)chosenName);
            AfxMessageBox(told, MB_ICONEXCLAMATION);
            Resuffix();
            UpdateData(FALSE);
            return;
        }
        // An existing record has to be sought before writing. For a new one there is no seek: the
        // write goes where AddNewRec left the file, and a negative index means there is nothing to
        // write to.
        bool saved = index >= 0 && (adding || rec.MoveToCurrRec(file, index));
        // The entry changed, found by its record wherever it now stands; -1 for a new one.
        int item = -1;
        for (int i = 0; !adding && i < types->GetCount(); ++i)
            if ((int)types->GetItemData(i) == index)
                item = i;
        try {
            if (saved) {
                file.Write(&head, sizeof head);
                file.Write(&m_TextSet, sizeof m_TextSet);
                // Close stays inside the try so that an exception from it also clears saved. The
                // list and m_nTypeIndex are then left unchanged.
                file.Close();
            }
        } catch (CException* e) {
            e->Delete();
            saved = false;
        }
        if (saved) {
            m_nTypeIndex = index;
            if (item >= 0)
                types->DeleteString(item);
            // The renamed entry goes back to the place it was deleted from. For a new type item is
            // -1, which InsertString takes as the end of the list. The new entry has no item data,
            // so the record index must be set again.
            const int at = types->InsertString(item, m_strTypeName);
            types->SetItemData(at, index);
            // Selecting from code sends no CBN_SELCHANGE, so OnTypeChange does not run. That is
            // why m_nTypeIndex is set by hand above.
            types->SetCurSel(at);
        } else {
            file.Abort(); // the copy goes, and the folder is let go before the message is read
            ReportSaveFailed(rec.GetRecParaFileName());
        }
    } else {
        // Nothing chosen to change: no stored type is overwritten in its place, and the user is told.
        AfxMessageBox(IDS_OUTSET_NOTYPE, MB_ICONEXCLAMATION);
    }
    // The type's extension may have been edited, so the file name is brought in line before it is
    // shown.
    Resuffix();
    UpdateData(FALSE);
}

void CPageOutDevice::OnNothing() {}

void CPageOutDevice::OnOK() {
    CComboBox* devices = (CComboBox*)GetDlgItem(IDC_OUTDEV_DEVICE);
    // Name and kind are reset first, so a run without a selected device does not keep those of an
    // earlier one.
    const int device = devices->GetCurSel();
    m_strDevice.Empty();
    m_nDeviceKind = 0;
    if (device >= 0) {
        devices->GetLBText(device, m_strDevice);
        m_nDeviceKind = (int)devices->GetItemData(device);
    }
    UpdateData(TRUE);
    if (m_bStdTextOut) {
        CComboBox* types = (CComboBox*)GetDlgItem(IDC_OUTDEV_TYPE);
        const int item = types->GetCurSel();
        if (item >= 0)
            m_nTypeIndex = (int)types->GetItemData(item);
        // The extension is exchanged before the folder is put in front. Afterwards a dot in the
        // folder's name could be taken for the one that starts the extension.
        if (HasDot(m_strFileName))
            m_strFileName = ReplaceLastExt(m_strFileName, GetText(m_TextSet.szExt, sizeof m_TextSet.szExt));
        // A bare name gets the type's folder: "part.nc" with "D:\nc" becomes "D:\nc\part.nc". A
        // name that already has a backslash is taken as a path and kept.
        if (m_strFileName.Find('\\') < 0)
            m_strFileName = GetText(m_TextSet.szFolder, sizeof m_TextSet.szFolder) + "\\" + m_strFileName;
    } else if (HasDot(m_strFileName)) {
        m_strFileName = ReplaceLastExt(m_strFileName, "dat");
    }
    CPropertyPage::OnOK();
}

// ---- tools

namespace {
// Counted from the start of the record, not of the name. The mark is four bytes wide and takes
// bytes 60 to 63.
constexpr int kChosenOffset = 60; // the chosen mark inside the name field of the page's copies
}

IMPLEMENT_DYNCREATE(CPageOutToolSlct, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageOutToolSlct, CPropertyPage)
ON_BN_CLICKED(IDC_OUTTOOL_LIBRARY, &CPageOutToolSlct::OnToolLibrary)
END_MESSAGE_MAP()

CPageOutToolSlct::CPageOutToolSlct() : CPropertyPage(IDD_PAGE_OUTTOOLSLCT) {}

// The mark lies inside a char field, so it is copied out with memcpy rather than read through an
// int pointer. Any value other than 0 counts as chosen.
bool CPageOutToolSlct::IsChosen(const tagTOOLPARA& tool) {
    int32_t mark;
    std::memcpy(&mark, reinterpret_cast<const BYTE*>(&tool) + kChosenOffset, sizeof mark);
    return mark != 0;
}

void CPageOutToolSlct::SetChosen(tagTOOLPARA& tool, bool chosen) {
    const int32_t mark = chosen ? 1 : 0;
    std::memcpy(reinterpret_cast<BYTE*>(&tool) + kChosenOffset, &mark, sizeof mark);
}

// Replaces the earlier list and its marks. The rows are made from m_Tools in OnInitDialog, so the
// tools must be handed over before the page is created.
void CPageOutToolSlct::AddToolParas(const std::vector<tagTOOLPARA>& tools) {
    m_Tools = tools;
    for (tagTOOLPARA& t : m_Tools) {
        // Puts the terminator in byte 59 of the record, just before the mark. Without it a long
        // name would run on into the mark's bytes.
        t.szName[kChosenOffset - offsetof(tagTOOLPARA, szName) - 1] = 0; // the name ends before the mark
        SetChosen(t, false);
    }
}

BOOL CPageOutToolSlct::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_list.SubclassDlgItem(IDC_OUTTOOL_LIST, this);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 200);
    for (size_t i = 0; i < m_Tools.size(); ++i) {
        // Row i stands for m_Tools[i]. OnOK and OnToolLibrary rely on this, so rows must not be
        // sorted or removed on their own.
        m_list.InsertItem((int)i, GetText(m_Tools[i].szName, kChosenOffset - offsetof(tagTOOLPARA, szName)));
        m_list.SetCheck((int)i, IsChosen(m_Tools[i]));
    }
    // A single tool is ticked in the list as well as marked, since OnOK copies the ticks back over
    // the marks.
    if (m_Tools.size() == 1) {
        m_list.SetCheck(0, TRUE);
        SetChosen(m_Tools[0], true);
    }
    return TRUE;
}

void CPageOutToolSlct::OnOK() {
    for (size_t i = 0; i < m_Tools.size(); ++i)
        SetChosen(m_Tools[i], m_list.GetCheck((int)i) != FALSE);
    CPropertyPage::OnOK();
}

int CPageOutToolSlct::VerifyData() {
    // Repeated here because the page's window, and with it OnInitDialog, may never have been
    // created if the user did not open the page.
    if (m_Tools.size() == 1)
        SetChosen(m_Tools[0], true);
    for (const tagTOOLPARA& t : m_Tools)
        if (IsChosen(t))
            return 1;
    AfxMessageBox(IDS_OUTSET_NOTOOL, MB_OK | MB_ICONERROR);
    return 0;
}

void CPageOutToolSlct::GetSlctTools(std::vector<tagTOOLPARA>& tools) const {
    // The copies keep the mark in their name field, so their names must be read only up to the
    // terminator set by AddToolParas.
    tools.clear();
    for (const tagTOOLPARA& t : m_Tools)
        if (IsChosen(t))
            tools.push_back(t);
}

void CPageOutToolSlct::OnToolLibrary() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED); // the row shown chosen, not the last one clicked
    // GetNextItem gives -1 when no row is selected, and then nothing is opened.
    if (row >= 0 && row < (int)m_Tools.size())
        SlctTool(m_Tools[row].nID);
}
