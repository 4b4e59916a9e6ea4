// The text output setting pages (fileoutpages.h).
#include "fileoutpages.h"
#include "stepword.h"

namespace {

// Moves the settings of five property pages between their members and their controls, and cuts
// texts to the room of their record fields. DoDataExchange ties each member to its control; on OK
// a page with a window reads its controls, and the two pages with texts then cut them with
// CutToField. The spin and the browse buttons read the whole page, change one member and write the
// page back.
constexpr char kProgramFilter[] = "Execute Files(*.exe) | *.exe |All Files(*.*)|*.*||";

// Reads the page from its controls when it has a window.
void ReadShown(CPropertyPage& page) {
    // A property sheet creates a page's window when the page is first shown, and UpdateData needs
    // that window.
    if (page.GetSafeHwnd())
        page.UpdateData(TRUE);
}

} // namespace

CString CutToField(const CString& text, int field) {
    const int room = field - 1;
    const int length = text.GetLength();
    if (length <= room)
        return text;
    // The walk has to start at the front, since a trail byte looked at alone can pass for a lead
    // byte or a plain character. With field 4 there is room for 3 bytes: "ab" and a two-byte
    // character stop at end = 2, because 2 + 2 exceeds 3, and "ab" is returned.
    int end = 0;
    while (end < length) {
        // A byte with its high bit set leads a two-byte character.
        const int size = (static_cast<unsigned char>(text[end]) & 0x80) && end + 1 < length ? 2 : 1;
        if (end + size > room)
            break;
        end += size;
    }
    return text.Left(end);
}

// ---- file type

IMPLEMENT_DYNCREATE(CPageFileOutStyle, CPropertyPage)

CPageFileOutStyle::CPageFileOutStyle() : CPropertyPage(IDD_PAGE_FILEOUTSTYLE) {}

void CPageFileOutStyle::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // DDX_Radio stores the position of the pressed button in its group, counted from 0, so the
    // order of the buttons in the template gives the values their meaning.
    DDX_Radio(pDX, IDC_FILEOUT_TYPE, m_nFileType);
}

void CPageFileOutStyle::OnOK() {
    ReadShown(*this);
    CPropertyPage::OnOK();
}

// ---- units

IMPLEMENT_DYNCREATE(CPageFileOutUnit, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageFileOutUnit, CPropertyPage)
ON_NOTIFY(UDN_DELTAPOS, IDC_FILEOUT_DECIMALSSPIN, &CPageFileOutUnit::OnDeltaposDecimals)
END_MESSAGE_MAP()

CPageFileOutUnit::CPageFileOutUnit() : CPropertyPage(IDD_PAGE_FILEOUTUNIT) {}

void CPageFileOutUnit::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILEOUT_HPGLUNITS, m_nHPGLUnits);
    DDX_Radio(pDX, IDC_FILEOUT_INCH, m_nInch);
    DDX_Text(pDX, IDC_FILEOUT_DECIMALS, m_nDecimals);
}

void CPageFileOutUnit::OnOK() {
    ReadShown(*this);
    CPropertyPage::OnOK();
}

void CPageFileOutUnit::OnDeltaposDecimals(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    m_nDecimals = SpinWithin(m_nDecimals, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    // The exchange sets no lower limit, so the step is stopped at 0 here.
    if (m_nDecimals < 0)
        m_nDecimals = 0;
    UpdateData(FALSE);
    *pResult = 0;
}

// ---- coordinates

IMPLEMENT_DYNCREATE(CPageFileOutCorSet, CPropertyPage)

CPageFileOutCorSet::CPageFileOutCorSet() : CPropertyPage(IDD_PAGE_FILEOUTCORSET) {}

void CPageFileOutCorSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_FILEOUT_COORDCHECK, m_bCoordCheck);
    DDX_Radio(pDX, IDC_FILEOUT_COORDCHOICE, m_nCoordChoice);
    DDX_Radio(pDX, IDC_FILEOUT_ZSIGN, m_nZSign);
}

void CPageFileOutCorSet::OnOK() {
    ReadShown(*this);
    CPropertyPage::OnOK();
}

// ---- head and end texts

IMPLEMENT_DYNCREATE(CPageFileOutHeadTail, CPropertyPage)

CPageFileOutHeadTail::CPageFileOutHeadTail() : CPropertyPage(IDD_PAGE_FILEOUTHEADTAIL) {}

void CPageFileOutHeadTail::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILEOUT_HEAD, m_strHead);
    DDX_Text(pDX, IDC_FILEOUT_TAIL, m_strTail);
}

void CPageFileOutHeadTail::OnOK() {
    if (GetSafeHwnd()) {
        UpdateData(TRUE);
        // Cutting comes after the read, on the members the opener takes back; a 128-byte field
        // keeps at most 127 bytes.
        m_strHead = CutToField(m_strHead, FILEOUT_TEXT_FIELD);
        m_strTail = CutToField(m_strTail, FILEOUT_TEXT_FIELD);
    }
    CPropertyPage::OnOK();
}

// ---- where the file goes

IMPLEMENT_DYNCREATE(CPageFileOutFinish, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageFileOutFinish, CPropertyPage)
ON_BN_CLICKED(IDC_FILEOUT_BROWSEFOLDER, &CPageFileOutFinish::OnBrowseFolder)
ON_BN_CLICKED(IDC_FILEOUT_BROWSEPROGRAM, &CPageFileOutFinish::OnBrowseProgram)
END_MESSAGE_MAP()

CPageFileOutFinish::CPageFileOutFinish() : CPropertyPage(IDD_PAGE_FILEOUTFINISH) {}

void CPageFileOutFinish::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILEOUT_EXT, m_strExt);
    DDX_Text(pDX, IDC_FILEOUT_FOLDER, m_strFolder);
    DDX_Text(pDX, IDC_FILEOUT_PROGRAM, m_strProgram);
    DDX_Text(pDX, IDC_FILEOUT_NAME, m_strName);
}

void CPageFileOutFinish::OnOK() {
    if (GetSafeHwnd()) {
        UpdateData(TRUE);
        // Each text has its own room: 11 bytes for the extension, 127 for folder and program, 63
        // for the name.
        m_strExt = CutToField(m_strExt, FILEOUT_EXT_FIELD);
        m_strFolder = CutToField(m_strFolder, FILEOUT_TEXT_FIELD);
        m_strProgram = CutToField(m_strProgram, FILEOUT_TEXT_FIELD);
        m_strName = CutToField(m_strName, FILEOUT_NAME_FIELD);
    }
    CPropertyPage::OnOK();
}

void CPageFileOutFinish::OnBrowseFolder() {
    CString title;
    title.LoadString(IDS_FILEOUT_FOLDER_TITLE);
    // The shell writes the chosen folder's display name here and expects room for MAX_PATH
    // characters; the path itself comes from the item list below.
    char display[MAX_PATH] = {};
    BROWSEINFO info{};
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_STATUSTEXT;
    LPITEMIDLIST list = SHBrowseForFolder(&info);
    if (!list)
        return;
    char folder[MAX_PATH] = {};
    // This fails for shell folders that have no file system path, and the folder field then stays
    // as it was.
    if (SHGetPathFromIDList(list, folder)) {
        // Reading the page first keeps what was typed in the other fields, which UpdateData(FALSE)
        // would otherwise overwrite with old member values.
        UpdateData(TRUE);
        m_strFolder = folder;
        UpdateData(FALSE);
    }
    // The caller owns the item list, so it is freed whether or not it gave a path.
    CoTaskMemFree(list);
}

void CPageFileOutFinish::OnBrowseProgram() {
    CFileDialog dialog(TRUE, "exe", "*.exe", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kProgramFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    // As in OnBrowseFolder, the page is read before one member changes, so other typed texts
    // survive.
    UpdateData(TRUE);
    m_strProgram = dialog.GetPathName();
    UpdateData(FALSE);
}
