/*
 * Turns failures into exception objects and into the text a user sees. A Windows error code or an
 * errno value is first reduced to one of a small set of causes, then a new object carrying cause,
 * original code and file name is thrown by pointer. Whoever catches it can ask for the message,
 * which is built from the cause through a text table, or have it shown in a message box. Since the
 * objects come from new, a handler that does not rethrow one releases it with Delete.
 */
#include "winport/exceptions.h"
#include "winport/lasterror.h"
#include "winport/openfile.h"
#include "winport/scripted_user.h"

#include <cerrno>
#include <cstdio>

#ifndef ERROR_SEEK
// Used only where the headers above define no such code, so that the switch in OsErrorToException
// still compiles.
#define ERROR_SEEK 25u
#endif

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

namespace {

// Shared last step of the message builders. A message longer than the buffer is cut to maxChars -
// 1 characters plus the terminator, and the result is still TRUE; FALSE means there was no buffer
// to fill.
BOOL CopyMessage(const CString& message, LPSTR text, UINT maxChars, PUINT helpContext) {
    if (helpContext)
        *helpContext = 0;
    if (!text || maxChars == 0)
        return FALSE;
    snprintf(text, maxChars, "%s", message.GetString());
    return TRUE;
}

} // namespace

// Tries three sources in order: the exception's own text, the caller's message number, then a
// fixed sentence. An empty text counts as none.
int CException::ReportError(UINT nType, UINT nMessageID) {
    char text[512] = {};
    if (GetErrorMessage(text, sizeof text) && text[0])
        return AfxMessageBox(text, nType);
    if (nMessageID)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox("An unknown error occurred.", nType);
}

// The object may be gone on return, so the caller must not touch it afterwards. With m_bAutoDelete
// off it stays, and its owner remains responsible for it.
void CException::Delete() {
    if (m_bAutoDelete)
        delete this;
}

// The base class has no text: it leaves an empty string and returns FALSE, which sends ReportError
// on to its fallbacks.
BOOL CException::GetErrorMessage(LPSTR text, UINT maxChars, PUINT helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (text && maxChars)
        text[0] = '\0';
    return FALSE;
}

// Several codes share a cause, so the mapping cannot be reversed: ERROR_ALREADY_EXISTS and
// ERROR_ACCESS_DENIED both give accessDenied. That is why the throwing helpers store the original
// code beside the cause.
int CFileException::OsErrorToException(LONG osError) {
    switch ((DWORD)osError) {
    case ERROR_SUCCESS:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
    case ERROR_BAD_FILE_TYPE:
        return invalidFile;
    case ERROR_DIR_NOT_EMPTY:
        return removeCurrentDir;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK:
        return badSeek;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

// EIO is settled before translation, so it gives hardIO whatever Windows code ErrorFromErrno picks
// for it.
int CFileException::ErrnoToException(int err) {
    if (err == EIO)
        return hardIO;
    return OsErrorToException((LONG)winport::ErrorFromErrno(err));
}

void CFileException::ThrowOsError(LONG osError, LPCSTR fileName) {
    throw new CFileException(OsErrorToException(osError), osError, fileName);
}

void CFileException::ThrowErrno(int err, LPCSTR fileName) {
    throw new CFileException(ErrnoToException(err), (LONG)winport::ErrorFromErrno(err), fileName);
}

BOOL CFileException::GetErrorMessage(LPSTR text, UINT maxChars, PUINT helpContext) const {
    // Indexed by m_cause, so the order must follow the cause values from none to endOfFile; a new
    // cause needs its text at the same position.
    static const char* const kWhat[] = {
        "no error occurred",        "an unspecified error occurred", "was not found",
        "contains an invalid path", "could not be opened because there are too many open files",
        "could not be accessed",    "is not a valid file",      "could not be removed because it is the current folder",
        "could not be created because the folder is full", "a seek error occurred", "a hardware I/O error occurred",
        "a sharing violation occurred", "a locking violation occurred", "the disk is full",
        "an attempt was made to access beyond the end of the file",
    };
    // A cause outside the table gets the generic text instead of an index past the array.
    const char* what = (m_cause >= 0 && m_cause <= endOfFile) ? kWhat[m_cause] : kWhat[genericException];
    const CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    return CopyMessage(AfxFormat("%s: %s.", name, what), text, maxChars, helpContext);
}

BOOL CArchiveException::GetErrorMessage(LPSTR text, UINT maxChars, PUINT helpContext) const {
    static const char* const kWhat[] = {
        "no error occurred",
        "an unexpected format",
        "cannot be written while loading",
        "ended unexpectedly",
        "cannot be read while storing",
        "holds data in an invalid format",
        "holds an unexpected object",
        "holds an object of an unexpected version",
    };
    // badSchema is the last index of this table; the bound and the table must change together.
    const char* what = (m_cause >= 0 && m_cause <= badSchema) ? kWhat[m_cause] : kWhat[genericException];
    const CString name = m_strFileName.IsEmpty() ? CString("The archive") : m_strFileName;
    return CopyMessage(AfxFormat("%s: %s.", name, what), text, maxChars, helpContext);
}

void AfxThrowFileException(int cause, LONG osError, LPCSTR fileName) {
    throw new CFileException(cause, osError, fileName);
}

void AfxThrowArchiveException(int cause, LPCSTR fileName) { throw new CArchiveException(cause, fileName); }

void AfxThrowMemoryException() { throw new CMemoryException(); }

void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }

void AfxThrowUserException() { throw new CUserException(); }
