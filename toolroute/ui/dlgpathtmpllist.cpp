// The path template list (dlgpathtmpllist.h).
#include "dlgpathtmpllist.h"

#include "basepath.h"
#include "dlgbaseroutemath.h"
#include "pathdlgkit.h"
#include "recfile.h"
#include "savereport.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Takes a design block in memory, to learn its size before anything reaches the template file.
class BlockFile : public CFile {
public:
    std::vector<BYTE> bytes;
    size_t pos = 0;

    UINT Read(void* buffer, UINT count) override {
        const size_t n = pos < bytes.size() ? std::min<size_t>(count, bytes.size() - pos) : 0;
        memcpy(buffer, bytes.data() + pos, n);
        pos += n;
        return (UINT)n;
    }
    void Write(const void* buffer, UINT count) override {
        if (pos + count > bytes.size())
            bytes.resize(pos + count);
        memcpy(bytes.data() + pos, buffer, count);
        pos += count;
    }
    ULONGLONG Seek(LONGLONG offset, UINT from) override {
        const LONGLONG base = from == begin ? 0 : from == current ? (LONGLONG)pos : (LONGLONG)bytes.size();
        pos = (size_t)std::max<LONGLONG>(0, base + offset);
        return pos;
    }
    ULONGLONG GetPosition() const override { return pos; }
    ULONGLONG GetLength() const override { return bytes.size(); }
    void Flush() override {}
    void Close() override {}
};

} // namespace

CString PathTemplateFileName(const CString& initFileName) {
    const int dot = initFileName.ReverseFind('.');
    if (dot < 0)
        return CString();
    return initFileName.Left(dot + 1) + "tpl";
}

IMPLEMENT_DYNAMIC(CDlgPathTmplList, CDialog)

BEGIN_MESSAGE_MAP(CDlgPathTmplList, CDialog)
ON_BN_CLICKED(IDC_TMPL_SAVENEW, &CDlgPathTmplList::OnSaveNew)
ON_BN_CLICKED(IDC_TMPL_OVERWRITE, &CDlgPathTmplList::OnOverwrite)
ON_BN_CLICKED(IDC_TMPL_DELETE, &CDlgPathTmplList::OnDelete)
END_MESSAGE_MAP()

CDlgPathTmplList::CDlgPathTmplList(CWnd* pParent) : CDialog(IDD_DLG_PATHTMPLLIST, pParent) {}

void CDlgPathTmplList::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TMPL_LIST, m_listTmpl);
}

BOOL CDlgPathTmplList::SetupTemplates(CFileRecPara& rec, CFile& file) {
    if (!m_pTmplPath)
        return FALSE;
    CString name = PathTemplateFileName(m_pTmplPath->GetInitParaFileName());
    if (name.IsEmpty())
        return FALSE;
    GetUserRecFileName(name);
    if (name.IsEmpty())
        return FALSE;
    rec.SetRecParaFileName(name);
    rec.SetRecParaLength(PATH_TMPL_RECORD_LENGTH);
    rec.OpenRecParaFile(file); // a missing file acts as an empty one; adding creates it
    return TRUE;
}

BOOL CDlgPathTmplList::OnInitDialog() {
    CDialog::OnInitDialog();
    m_listTmpl.ResetContent();
    CFileRecPara rec;
    CFile file;
    if (!SetupTemplates(rec, file))
        return FALSE;
    file.Close();
    FillRecordNames(m_listTmpl, rec);
    return TRUE;
}

BOOL CDlgPathTmplList::BuildTemplate(std::vector<BYTE>& record) {
    BlockFile block;
    if (!Guarded([&] { m_pTmplPath->SaveDesignToFile(block, PATH_TMPL_DESIGN_VERSION); }) ||
        block.bytes.size() > (size_t)PATH_TMPL_RECORD_LENGTH)
        return FALSE;
    record.assign(sizeof(tagRECPARAHEAD) + PATH_TMPL_RECORD_LENGTH, 0);
    tagRECPARAHEAD head{};
    MakeRecordName(m_strTmplName, head.szName);
    memcpy(record.data(), &head, sizeof head);
    memcpy(record.data() + sizeof head, block.bytes.data(), block.bytes.size());
    return TRUE;
}

BOOL CDlgPathTmplList::WriteTemplate(CFile& file, std::vector<BYTE>& record, int index) {
    const int32_t at = index;
    memcpy(record.data() + offsetof(tagRECPARAHEAD, nIndex), &at, sizeof at);
    return Guarded([&] {
        file.Write(record.data(), (UINT)record.size());
        file.Close();
    });
}

// A template file that cannot be read (its header damaged) is copied, byte for byte, to the first free
// name "<file>.damaged", "<file>.damaged2", ...; file is then left on a fresh, empty copy that the new
// template starts. The name the old file was kept under, or empty when the copy could not be made.
static CString SetAsideDamaged(CFileRecPara& rec, CSaveFile& file) {
    const CString name = rec.GetRecParaFileName();
    for (int n = 1; n <= 100; ++n) {
        CString aside = name + ".damaged";
        if (n > 1)
            aside.AppendFormat("%d", n);
        if (GetFileAttributes(aside) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (!CopyFile(name, aside, TRUE))
            break;
        if (!file.Open(name)) { // an empty copy: the old file stays until the new one is complete
            DeleteFile(aside);
            break;
        }
        return aside;
    }
    return CString();
}

void CDlgPathTmplList::OnSaveNew() {
    CFileRecPara rec;
    CSaveFile file;
    std::vector<BYTE> record;
    if (!SetupTemplates(rec, file) || !BuildTemplate(record))
        return;
    // A damaged file would refuse every new template: it is set aside and a new one started.
    CString keptAs;
    if (file.IsOpen() && !rec.IsRecParaFile(file)) {
        keptAs = SetAsideDamaged(rec, file);
        if (keptAs.IsEmpty()) {
            file.Abort();
            ReportSaveFailed(rec.GetRecParaFileName());
            return;
        }
    }
    const int index = rec.AddNewRec(file);
    if (index < 0 || !WriteTemplate(file, record, index)) {
        file.Abort(); // the copy goes, and the folder is let go before the user is asked to read a message
        if (!keptAs.IsEmpty())
            DeleteFile(keptAs); // the damaged file is still in its place
        ReportSaveFailed(rec.GetRecParaFileName());
        return;
    }
    if (!keptAs.IsEmpty()) {
        ReportFileSetAside(rec.GetRecParaFileName(), keptAs);
        m_listTmpl.ResetContent();
    }
    const int at = m_listTmpl.AddString((LPCSTR)(record.data() + offsetof(tagRECPARAHEAD, szName)));
    m_listTmpl.SetItemData(at, index);
}

// The template is the one listed: its record and the name it was listed under. Another program may have
// deleted or renamed it since the list was read, and a new template may have taken its record index; then
// nothing is done to whatever the record holds now, and the user is told which template.
BOOL CDlgPathTmplList::SetupSelected(CFileRecPara& rec, CFile& file, int& at, int& index) {
    at = m_listTmpl.GetCurSel();
    if (at < 0 || !SetupTemplates(rec, file))
        return FALSE;
    index = (int)m_listTmpl.GetItemData(at);
    CString listed;
    m_listTmpl.GetText(at, listed);
    // A file that would not open is left to the command, which tells it as a failed save or load.
    if (!file.IsOpen() || IsRecordListed(rec, file, index, listed))
        return TRUE;
    file.Abort(); // the folder is let go before the message is read
    CString told;
    told.Format(IDS_TMPL_GONE, (LPCTSTR)listed);
    AfxMessageBox(told, MB_ICONEXCLAMATION);
    return FALSE;
}

void CDlgPathTmplList::OnOverwrite() {
    CFileRecPara rec;
    CSaveFile file;
    int at = -1, index = -1;
    if (!SetupSelected(rec, file, at, index))
        return;
    std::vector<BYTE> record;
    if (!BuildTemplate(record))
        return;
    if (!rec.MoveToCurrRec(file, index) || !WriteTemplate(file, record, index)) {
        file.Abort();
        ReportSaveFailed(rec.GetRecParaFileName());
        return;
    }
    m_listTmpl.DeleteString(at);
    m_listTmpl.InsertString(at, (LPCSTR)(record.data() + offsetof(tagRECPARAHEAD, szName)));
    m_listTmpl.SetItemData(at, index);
    m_listTmpl.SetCurSel(at);
}

void CDlgPathTmplList::OnDelete() {
    CFileRecPara rec;
    CSaveFile file;
    int at = -1, index = -1;
    if (!SetupSelected(rec, file, at, index))
        return;
    if (!rec.RemoveRec(file, index) || !Guarded([&] { file.Close(); })) {
        file.Abort();
        ReportSaveFailed(rec.GetRecParaFileName());
        return;
    }
    m_listTmpl.DeleteString(at);
}

// Nothing picked: the dialog stays open.
void CDlgPathTmplList::OnOK() {
    CFileRecPara rec;
    CFile file;
    int at = -1, index = -1;
    if (!SetupSelected(rec, file, at, index) || !rec.MoveToCurrRec(file, index))
        return;
    tagRECPARAHEAD head{};
    // A template that cannot be read whole leaves the path as it was and the dialog open.
    if (!Guarded([&] {
            if (file.Read(&head, sizeof head) != sizeof head)
                AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
            m_pTmplPath->ReadDesignToFile(file, PATH_TMPL_DESIGN_VERSION);
        }))
        return;
    head.szName[sizeof head.szName - 1] = 0;
    m_strTmplName = head.szName;
    CDialog::OnOK();
}
