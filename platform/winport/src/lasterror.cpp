/*
 * Holds the Win32 last-error value and translates errno values into Win32 error codes.
 * SetLastErrorFromErrno joins the two: it translates the current errno, stores the result and
 * returns it, so it has to be called before another library call can change errno.
 */
#include "winport/lasterror.h"
#include "winport/openfile.h"

#include <cerrno>

namespace {
// One value per thread, so a failure in one thread does not overwrite the code another is about to
// read.
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

namespace winport {

DWORD ErrorFromErrno(int err) {
    // Several errno values can share one code, so the translation cannot be reversed. EACCES,
    // EPERM, EROFS and EISDIR, for example, all become ERROR_ACCESS_DENIED.
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EFBIG:
        return ERROR_DISK_FULL; // the file may grow no further: to its writer the disk is full
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENODEV: return ERROR_BAD_FILE_TYPE; // a pipe or device where a file was meant
    case EFAULT: return ERROR_NOACCESS;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    // An errno without a mapping still yields a failure code, not ERROR_SUCCESS.
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD SetLastErrorFromErrno() {
    DWORD e = ErrorFromErrno(errno);
    SetLastError(e);
    return e;
}

} // namespace winport
