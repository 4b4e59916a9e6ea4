/*
 * Two property sheets edit a device's settings page by page and can load the whole set from a file
 * or save it to one. Each sheet keeps the last loaded record, or the one the pages started with,
 * in m_file. Loading reads a file into a record, keeps it in m_file, hands its parts to the pages
 * and refreshes their controls. Saving takes a copy of m_file, lets the pages write their values
 * over it and stores the result. The page count and the class found at each index decide which
 * parts are exchanged, so the set and get methods must agree on the page order.
 */
#include "sheetdeviceset.h"

#include "flatcanvasmodule.h"
#include "machinepages.h"
#include "netconfigpages.h"
#include "usbconfigpages.h"
#include "winport/savefile.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CSheetDeviceSet, CPropertySheet)
IMPLEMENT_DYNAMIC(CSheetNetDeviceSet, CPropertySheet)

BEGIN_MESSAGE_MAP(CSheetDeviceSet, CPropertySheet)
ON_COMMAND(IDC_SHEET_LOAD_CFG, &CSheetDeviceSet::OnPathLoadCfg)
ON_COMMAND(IDC_SHEET_SAVE_CFG, &CSheetDeviceSet::OnPathSaveCfg)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CSheetNetDeviceSet, CPropertySheet)
ON_COMMAND(IDC_SHEET_LOAD_CFG, &CSheetNetDeviceSet::OnPathLoadCfg)
ON_COMMAND(IDC_SHEET_SAVE_CFG, &CSheetNetDeviceSet::OnPathSaveCfg)
END_MESSAGE_MAP()

namespace {

// MFC filter syntax: a description and its pattern per pair, separated by single bars, with a
// double bar ending the list.
constexpr char kSetFilter[] = "setting Files(*.set) |*.set|All Files(*.*)|*.*||";
constexpr char kNstFilter[] = "setting Files(*.nst) |*.nst|All Files(*.*)|*.*||";

// Page i when the sheet has it and it is of class T, else null.
template <class T> T* PageOf(const CPropertySheet& sheet, int i) {
    // The index is checked before GetPage is called, and dynamic_cast passes a null page through
    // as null, so callers need just one test.
    CPropertyPage* page = i < sheet.GetPageCount() ? sheet.GetPage(i) : nullptr;
    return dynamic_cast<T*>(page);
}

// Takes the values of every page that has a window (TRUE) or shows them (FALSE). FALSE when a page
// refuses a value (it has shown its message and holds the focus on the control).
BOOL UpdatePages(CPropertySheet& sheet, BOOL saveAndValidate) {
    // The walk stops at the first refusal, when earlier pages have already taken over their
    // values. A page without a window is skipped because it has no controls to exchange with; its
    // members stay as they are.
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        CPropertyPage* page = sheet.GetPage(i);
        if (page->GetSafeHwnd() && !page->UpdateData(saveAndValidate)) {
            // The refusing page is brought to the front so that the user sees the control to be
            // corrected.
            sheet.SetActivePage(page);
            return FALSE;
        }
    }
    return TRUE;
}

// OK, Cancel and Apply one button to the left; Apply (when shown) becomes Load, and Save takes the place
// that the last of them had.
void MakeLoadSaveButtons(CPropertySheet& sheet, CButton& save) {
    CWnd* ok = sheet.GetDlgItem(IDOK);
    CWnd* cancel = sheet.GetDlgItem(IDCANCEL);
    CWnd* apply = sheet.GetDlgItem(ID_APPLY_NOW);
    // The style bit is tested because IsWindowVisible would also demand that the sheet itself is
    // visible, which it is not yet during OnInitDialog.
    if (apply && !(apply->GetStyle() & WS_VISIBLE))
        apply = nullptr; // a sheet without an Apply button keeps it hidden
    CRect okRect, cancelRect;
    if (ok && cancel) {
        ok->GetWindowRect(&okRect);
        cancel->GetWindowRect(&cancelRect);
    }
    // The distance between two neighbouring buttons. With left edges at 100, 180 and 260 the shift
    // is 80: the buttons move to 20, 100 and 180, and Save is created at 260. Without Apply, Save
    // gets 180, the old place of Cancel.
    const int shift = cancelRect.left - okRect.left;
    CRect last;
    for (CWnd* button : {ok, cancel, apply}) {
        if (!button)
            continue;
        // Keeps the place before the move, in client coordinates as MoveWindow and Create expect
        // for child windows. After the loop it holds the place of the last button present.
        button->GetWindowRect(&last);
        sheet.ScreenToClient(&last);
        CRect moved = last;
        moved.OffsetRect(-shift, 0);
        button->MoveWindow(&moved);
    }
    CFont* font = sheet.GetFont();
    char text[256] = {};
    if (apply) {
        // With the new id a click arrives as IDC_SHEET_LOAD_CFG and reaches the sheet's message
        // map instead of applying the pages. A sheet without a visible Apply gets no Load button.
        apply->SetDlgCtrlID(IDC_SHEET_LOAD_CFG);
        LoadString(flatcanvas::GetResourceLibrary(), IDS_FC_SHEET_LOAD_CFG, text, sizeof text);
        apply->SetWindowText(text);
        // A property sheet keeps Apply disabled until a page reports a change, but loading must be
        // possible from the start.
        apply->EnableWindow(TRUE);
        font = apply->GetFont();
    }
    LoadString(flatcanvas::GetResourceLibrary(), IDS_FC_SHEET_SAVE_CFG, text, sizeof text);
    save.Create(text, WS_CHILD | WS_VISIBLE, last, &sheet, IDC_SHEET_SAVE_CFG);
    save.SetFont(font);
    save.ShowWindow(SW_SHOW);
}

// The file dialog of the setting files; empty when the user cancels.
CString AskFileName(BOOL open, LPCTSTR extension, LPCTSTR filter, CWnd* parent) {
    // The pattern, such as *.set, also serves as the initial text of the file name field.
    const CString pattern = CString("*.") + extension;
    CFileDialog dialog(open, extension, pattern, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, parent);
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

// Reads the file's first `bytes` bytes into record. A file that cannot be opened or read, or that is
// shorter, leaves record alone and is reported.
BOOL ReadSettingFile(const CString& path, void* record, UINT bytes) {
    // Reading goes into a buffer first, so record changes only after all bytes have arrived.
    std::vector<BYTE> buffer(bytes);
    CFileException error;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        error.ReportError();
        return FALSE;
    }
    try {
        UINT got = 0;
        // Read may deliver less than asked, so it is repeated until the record is full or it
        // returns 0 at the end of the file. For 160 wanted bytes and a file of 100, got becomes
        // 100, the next read gives 0 and the exception below is thrown. Bytes beyond the record
        // are ignored.
        for (UINT n = 1; got < bytes && n > 0; got += n)
            n = file.Read(buffer.data() + got, bytes - got);
        file.Close();
        if (got < bytes)
            AfxThrowFileException(CFileException::endOfFile, -1, path);
    } catch (CException* e) {
        winport::CatchGuard guard(e);
        file.Abort();
        e->ReportError();
        return FALSE;
    }
    memcpy(record, buffer.data(), bytes);
    return TRUE;
}

// Writes record as the whole file, in its place only once all of it was written; a failure is reported
// and leaves the file that was there.
BOOL WriteSettingFile(const CString& path, const void* record, UINT bytes) {
    CFileException error;
    CSaveFile file;
    if (!file.Open(path, 0, &error)) {
        error.ReportError();
        return FALSE;
    }
    try {
        file.Write(record, bytes);
        // Close belongs inside the try so that a failure while finishing the file is reported like
        // one in Write.
        file.Close();
    } catch (CException* e) {
        winport::CatchGuard guard(e);
        file.Abort();
        e->ReportError();
        return FALSE;
    }
    return TRUE;
}

} // namespace

// ---- CSheetDeviceSet

CSheetDeviceSet::CSheetDeviceSet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
CSheetDeviceSet::CSheetDeviceSet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}
CSheetDeviceSet::~CSheetDeviceSet() = default;

BOOL CSheetDeviceSet::OnInitDialog() {
    // The base class comes first: the buttons rearranged next are looked up as children of the
    // finished sheet.
    const BOOL result = CPropertySheet::OnInitDialog();
    MakeLoadSaveButtons(*this, m_btnSave);
    // Until a file is loaded, the records are those the pages were given.
    if (auto* attr = PageOf<CPageUSBDevAttr>(*this, 0))
        m_file.device = attr->m_device;
    // The speed page at index 1 fills both speed records; a second speed page at index 2 then
    // replaces speed2. With a slot page there instead, both records stay equal, as GetPagesData
    // also keeps them.
    if (auto* speed = PageOf<CPageUSBDevSpeedPara>(*this, 1))
        m_file.speed1 = m_file.speed2 = speed->m_speed;
    if (auto* speed2 = PageOf<CPageUSBDevSpeedPara>(*this, 2))
        m_file.speed2 = speed2->m_speed;
    return result;
}

// Keeps the whole record, so that values no page edits survive into the next save. The speed pages
// get the device record along with their own speeds.
void CSheetDeviceSet::SetPagesData(tagDEVICESETFILE& file) {
    m_file = file;
    if (auto* attr = PageOf<CPageUSBDevAttr>(*this, 0))
        attr->SetInitData(file.device);
    if (auto* speed = PageOf<CPageUSBDevSpeedPara>(*this, 1))
        speed->SetInitData(file.device, file.speed1);
    // Four pages mean a second speed page at index 2 and further settings at index 3. Otherwise
    // index 2 may hold the slot page.
    if (GetPageCount() == 4) {
        if (auto* speed2 = PageOf<CPageUSBDevSpeedPara>(*this, 2))
            speed2->SetInitData(file.device, file.speed2);
        if (auto* more = PageOf<CPageUSBDevMoreSet>(*this, 3))
            more->SetInitData(file.device);
    } else if (auto* slot = PageOf<CPageSlotMoreSet>(*this, 2)) {
        slot->SetInitData(file.device);
    }
    // Must follow the SetInitData calls, since it copies the pages' members into their controls.
    UpdatePages(*this, FALSE);
}

// Controls are transferred to the pages' members before the members are collected. On FALSE, file
// may be partly filled, so callers should pass a copy.
BOOL CSheetDeviceSet::GetPagesData(tagDEVICESETFILE& file) {
    if (!UpdatePages(*this, TRUE))
        return FALSE;
    if (auto* attr = PageOf<CPageUSBDevAttr>(*this, 0))
        attr->GetData(file.device);
    auto* speed = PageOf<CPageUSBDevSpeedPara>(*this, 1);
    if (speed && !speed->GetData(file.speed1))
        return FALSE;
    if (GetPageCount() == 4) {
        auto* speed2 = PageOf<CPageUSBDevSpeedPara>(*this, 2);
        if (speed2 && !speed2->GetData(file.speed2))
            return FALSE;
        // Writes into the same device record as the first page, and after it, so this page wins
        // where both set a field.
        if (auto* more = PageOf<CPageUSBDevMoreSet>(*this, 3))
            more->GetData(file.device);
    } else {
        // A sheet with one speed page stores its values in both speed records.
        if (speed && !speed->GetData(file.speed2))
            return FALSE;
        if (auto* slot = PageOf<CPageSlotMoreSet>(*this, 2))
            slot->GetData(file.device);
    }
    return TRUE;
}

// The file is the bare image of the record, so a change to the size or layout of tagDEVICESETFILE
// would make existing files unreadable or misread. A cancelled dialog or a failed read leaves
// pages and m_file unchanged.
void CSheetDeviceSet::OnPathLoadCfg() {
    const CString path = AskFileName(TRUE, "set", kSetFilter, this);
    tagDEVICESETFILE file{};
    if (!path.IsEmpty() && ReadSettingFile(path, &file, sizeof file))
        SetPagesData(file);
}

void CSheetDeviceSet::OnPathSaveCfg() {
    const CString path = AskFileName(FALSE, "set", kSetFilter, this);
    // Working on a copy leaves m_file intact when a page refuses its value; nothing is written
    // then.
    tagDEVICESETFILE file = m_file;
    if (!path.IsEmpty() && GetPagesData(file))
        WriteSettingFile(path, &file, sizeof file);
}

// ---- CSheetNetDeviceSet

CSheetNetDeviceSet::CSheetNetDeviceSet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
CSheetNetDeviceSet::CSheetNetDeviceSet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}
CSheetNetDeviceSet::~CSheetNetDeviceSet() = default;

BOOL CSheetNetDeviceSet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    MakeLoadSaveButtons(*this, m_btnSave);
    // Until a file is loaded, the records are those the pages were given.
    if (auto* base = PageOf<CPageNetDevBaseAttr>(*this, 0))
        m_file.devPara = base->m_device;
    if (auto* speed = PageOf<CPageNetCutSpeedParaSet>(*this, 1))
        m_file.speedPara = speed->m_speed;
    // speedPara2 is taken from a second speed page only; unlike in the other sheet, the first one
    // does not fill it.
    if (auto* speed2 = PageOf<CPageNetCutSpeedParaSet>(*this, 2))
        m_file.speedPara2 = speed2->m_speed;
    if (auto* laser = PageOf<CPageNetLaserMore>(*this, 3))
        m_file.sweepAccPara = laser->m_table;
    return result;
}

void CSheetNetDeviceSet::SetPagesData(tagNETDEVICESETTINGS& file) {
    m_file = file;
    if (auto* base = PageOf<CPageNetDevBaseAttr>(*this, 0))
        base->SetInitData(file.devPara);
    if (auto* speed = PageOf<CPageNetCutSpeedParaSet>(*this, 1))
        speed->SetInitData(file.devPara, file.speedPara);
    if (GetPageCount() == 4) {
        if (auto* speed2 = PageOf<CPageNetCutSpeedParaSet>(*this, 2))
            speed2->SetInitData(file.devPara, file.speedPara2);
        if (auto* laser = PageOf<CPageNetLaserMore>(*this, 3)) {
            // The laser page shows the sweep table together with a PWM value that lies inside the
            // device record. It is copied bytewise because the offset need not be aligned for a
            // short.
            short pwm = 0;
            memcpy(&pwm, reinterpret_cast<const BYTE*>(&file.devPara) + NET_DEVICE_SWEEP_PWM_OFFSET, sizeof pwm);
            laser->SetInitData(file.sweepAccPara, pwm);
        }
    } else if (auto* slot = PageOf<CPageSlotMoreSet>(*this, 2)) {
        tagNETSLOTPARA slotPara;
        memcpy(&slotPara, &file.slotPara, sizeof slotPara);
        slot->SetNetInitData(slotPara);
    }
    UpdatePages(*this, FALSE);
}

// Only UpdatePages can make this fail. Without a second speed page, speedPara2 keeps what the
// caller passed in.
BOOL CSheetNetDeviceSet::GetPagesData(tagNETDEVICESETTINGS& file) {
    if (!UpdatePages(*this, TRUE))
        return FALSE;
    if (auto* base = PageOf<CPageNetDevBaseAttr>(*this, 0))
        base->GetLastData(file.devPara);
    if (auto* speed = PageOf<CPageNetCutSpeedParaSet>(*this, 1))
        speed->GetLastData(file.speedPara);
    if (GetPageCount() == 4) {
        if (auto* speed2 = PageOf<CPageNetCutSpeedParaSet>(*this, 2))
            speed2->GetLastData(file.speedPara2);
        if (auto* laser = PageOf<CPageNetLaserMore>(*this, 3)) {
            short pwm = 0;
            memcpy(&pwm, reinterpret_cast<const BYTE*>(&file.devPara) + NET_DEVICE_SWEEP_PWM_OFFSET, sizeof pwm);
            // Table and PWM start from the current record, so whatever the page leaves untouched
            // is kept.
            tagNETSWEEPACCPARA table = file.sweepAccPara;
            laser->GetLastData(table, pwm);
            file.sweepAccPara = table;
            // Written back after the first page has filled devPara; in the reverse order that page
            // could overwrite the PWM.
            memcpy(reinterpret_cast<BYTE*>(&file.devPara) + NET_DEVICE_SWEEP_PWM_OFFSET, &pwm, sizeof pwm);
        }
    } else if (auto* slot = PageOf<CPageSlotMoreSet>(*this, 2)) {
        tagNETSLOTPARA slotPara;
        // The slot page works on a local record preloaded from the file, which keeps the fields it
        // does not set.
        memcpy(&slotPara, &file.slotPara, sizeof slotPara);
        slot->GetNetLastData(slotPara);
        memcpy(&file.slotPara, &slotPara, sizeof slotPara);
    }
    return TRUE;
}

void CSheetNetDeviceSet::OnPathLoadCfg() {
    const CString path = AskFileName(TRUE, "nst", kNstFilter, this);
    tagNETDEVICESETTINGS file{};
    if (!path.IsEmpty() && ReadSettingFile(path, &file, sizeof file))
        SetPagesData(file);
}

void CSheetNetDeviceSet::OnPathSaveCfg() {
    const CString path = AskFileName(FALSE, "nst", kNstFilter, this);
    // Starts from m_file so that parts without a page on this sheet are saved as they were loaded.
    tagNETDEVICESETTINGS file = m_file;
    if (!path.IsEmpty() && GetPagesData(file))
        WriteSettingFile(path, &file, sizeof file);
}
