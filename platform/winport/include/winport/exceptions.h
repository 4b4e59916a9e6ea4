// The class library's exceptions. They are thrown as pointers to heap objects (`throw new
// CFileException(...)`, or the AfxThrow functions) and the handler ends them with Delete(). The TRY/CATCH
// macros delete the caught exception at the end of the handler unless the handler throws it on with
// THROW_LAST().
#pragma once

#include "winport/cstring.h"
#include "winport/object.h"

class WINPORT_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
    // Ends a heap exception; one that is not auto-deleting (a static one) stays.
    void Delete();
    // Writes a message for the user into `text` (at most maxChars - 1 characters); FALSE when none.
    virtual BOOL GetErrorMessage(LPSTR text, UINT maxChars, PUINT helpContext = nullptr) const;
    // Shows the error message in a message box of type nType (the string nMessageID when the exception
    // has no message of its own); returns the box's answer.
    virtual int ReportError(UINT nType = 0 /* MB_OK */, UINT nMessageID = 0);

    BOOL m_bAutoDelete;
};

class WINPORT_API CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };
    explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    // The cause that belongs to a Windows error code.
    static int OsErrorToException(LONG osError);
    static int ErrnoToException(int err);
    [[noreturn]] static void ThrowOsError(LONG osError, LPCSTR fileName = nullptr);
    [[noreturn]] static void ThrowErrno(int err, LPCSTR fileName = nullptr);
    BOOL GetErrorMessage(LPSTR text, UINT maxChars, PUINT helpContext = nullptr) const override;

    int m_cause;
    LONG m_lOsError; // Windows error code, -1 when none
    CString m_strFileName;
};

class WINPORT_API CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, LPCSTR fileName = nullptr)
        : m_cause(cause), m_strFileName(fileName) {}
    BOOL GetErrorMessage(LPSTR text, UINT maxChars, PUINT helpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

class WINPORT_API CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
};

class WINPORT_API CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
};

class WINPORT_API CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

[[noreturn]] WINPORT_API void AfxThrowFileException(int cause, LONG osError = -1, LPCSTR fileName = nullptr);
[[noreturn]] WINPORT_API void AfxThrowArchiveException(int cause, LPCSTR fileName = nullptr);
[[noreturn]] WINPORT_API void AfxThrowMemoryException();
[[noreturn]] WINPORT_API void AfxThrowNotSupportedException();
[[noreturn]] WINPORT_API void AfxThrowUserException();

namespace winport {
// Deletes a caught exception when the handler ends, unless it was thrown on.
class CatchGuard {
public:
    explicit CatchGuard(CException* e) : m_e(e) {}
    ~CatchGuard() {
        if (m_e)
            m_e->Delete();
    }
    CatchGuard(const CatchGuard&) = delete;
    CatchGuard& operator=(const CatchGuard&) = delete;
    void Release() { m_e = nullptr; }

private:
    CException* m_e;
};
} // namespace winport

#define TRY try
#define CATCH(class_name, e)                                                                                 \
    catch (class_name * e) {                                                                                 \
        winport::CatchGuard winport_catch_guard(e);
#define AND_CATCH(class_name, e)                                                                             \
    }                                                                                                        \
    catch (class_name * e) {                                                                                 \
        winport::CatchGuard winport_catch_guard(e);
#define END_CATCH }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) AND_CATCH(CException, e)
#define END_CATCH_ALL }
#define THROW(e) throw e
#define THROW_LAST() (winport_catch_guard.Release(), throw)
