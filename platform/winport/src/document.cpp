#include "winport/document.h"
#include "winport/savefile.h"
#include "winport/archive.h"
#include "winport/exceptions.h"
#include "winport/file.h"
#include "winport/frame.h"
#include "winport/lasterror.h"
#include "winport/paths.h"
#include "winport/scripted_user.h"

#include <algorithm>
#include <exception>
#include <new>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
}

void CDocument::AddView(CView* pView) {
    if (!pView || pView->m_pDocument == this)
        return;
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    for (CView* view : std::vector<CView*>(m_views))
        if (view != pSender)
            view->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::IsModified() {
    return m_bModified;
}
void CDocument::SetModifiedFlag(BOOL bModified) {
    m_bModified = bModified;
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

namespace {

// The archive's buffer: large, so that a document of many elements is read and written in large calls
// (a call for each element costs more than copying its bytes through the buffer).
constexpr int kArchiveBuffer = 1 << 20;

// Loads or stores the document through an archive over the open file; on failure the archive is dropped
// and the exception goes on.
void SerializeThrough(CDocument& doc, CFile& file, UINT mode) {
    CArchive ar(&file, mode | CArchive::bNoFlushOnDelete, kArchiveBuffer);
    ar.m_pDocument = &doc;
    try {
        doc.Serialize(ar);
        ar.Close();
    } catch (CException*) {
        ar.Abort();
        throw;
    }
}

// A standard exception as the cause of a failed load or store: its text is the cause the user is told.
class StandardFailure : public CException {
public:
    explicit StandardFailure(const std::exception& e) : CException(FALSE), m_text(e.what()) {}
    BOOL GetErrorMessage(LPSTR text, UINT maxChars, PUINT) const override {
        if (!text || maxChars == 0 || m_text.IsEmpty())
            return FALSE;
        const UINT n = std::min<UINT>(maxChars - 1, (UINT)m_text.GetLength());
        std::copy_n((LPCSTR)m_text, n, text);
        text[n] = 0;
        return TRUE;
    }

private:
    CString m_text;
};

} // namespace

// A view position is the view's place in the list plus one, so that the first view is not null.
POSITION CDocument::GetFirstViewPosition() const {
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CView* CDocument::GetNextView(POSITION& pos) const {
    const uintptr_t place = reinterpret_cast<uintptr_t>(pos);
    if (place == 0 || place > m_views.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = place < m_views.size() ? reinterpret_cast<POSITION>(place + 1) : nullptr;
    return m_views[place - 1];
}

void CDocument::DeleteContents() {}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL) {
    m_strPathName = lpszPathName ? lpszPathName : "";
    const int slash = std::max(m_strPathName.ReverseFind('\\'), m_strPathName.ReverseFind('/'));
    SetTitle(m_strPathName.Mid(slash + 1));
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle ? lpszTitle : "";
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    CFileException fe;
    CFile file;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE); // until the whole file is in
    try {
        if (file.GetLength() != 0)
            SerializeThrough(*this, file, CArchive::load);
        file.Close();
    } catch (CException* e) {
        winport::CatchGuard guard(e);
        file.Abort();
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    } catch (const std::bad_alloc&) { // a file beyond memory is refused, never the end of the program
        file.Abort();
        DeleteContents();
        CMemoryException memory;
        ReportSaveLoadException(lpszPathName, &memory, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    } catch (const std::exception& e) { // any other failure of the reading: refused and told, as above
        file.Abort();
        DeleteContents();
        StandardFailure cause(e);
        ReportSaveLoadException(lpszPathName, &cause, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
    const CString target = lpszPathName ? lpszPathName : "";
    CFileException fe;
    CSaveFile file;
    if (!file.Open(target, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe)) {
        fe.m_strFileName = target;
        ReportSaveLoadException(target, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
        return FALSE;
    }
    try {
        SerializeThrough(*this, file, CArchive::store);
        file.Close();
    } catch (CException* e) {
        winport::CatchGuard guard(e);
        file.Abort();
        ReportSaveLoadException(target, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    } catch (const std::exception& e) { // the file keeps what it held; told, never the end of the program
        file.Abort();
        StandardFailure cause(e);
        ReportSaveLoadException(target, &cause, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
    if (e && e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return;
    const CString path = lpszPathName ? lpszPathName : "";
    CString prompt;
    switch (nIDPDefault) {
    case AFX_IDP_INVALID_FILENAME:
        prompt = AfxFormat("The document could not be saved as %s.", path);
        break;
    case AFX_IDP_FAILED_TO_SAVE_DOC:
        prompt = AfxFormat("The document could not be saved to %s.", path);
        break;
    default:
        prompt = bSaving ? AfxFormat("The document could not be saved to %s.", path)
                         : AfxFormat("The document %s could not be opened.", path);
        break;
    }
    // The cause names the file even when the code that threw it did not know it.
    if (auto* archive = dynamic_cast<CArchiveException*>(e); archive && archive->m_strFileName.IsEmpty())
        archive->m_strFileName = path;
    if (auto* file = dynamic_cast<CFileException*>(e); file && file->m_strFileName.IsEmpty())
        file->m_strFileName = path;
    char cause[512] = {};
    if (e && e->GetErrorMessage(cause, sizeof cause) && cause[0])
        prompt += CString("\n") + cause;
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
}
