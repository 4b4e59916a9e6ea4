/*
 * Gives the Windows file calls over POSIX descriptors. CreateFile turns the Windows path into a
 * native one, maps access and disposition to open flags, and puts the descriptor into a FileObject
 * behind a new handle. The other calls get that object back through FileOf, which sets
 * ERROR_INVALID_HANDLE when the handle is not a file's, and then work on its descriptor. The file
 * position lives in the descriptor, so ReadFile, WriteFile, SetFilePointer and SetEndOfFile on one
 * handle share it. Failures are reported through the last error, in most places translated from
 * errno.
 */
#include "winport/filehandle.h"

#include "fileobject.h"
#include "winport/file.h"
#include "winport/openfile.h"
#include "winport/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace winport::detail;

// Runs when the last shared_ptr goes. A call that got the object from FileOf holds one, so the
// descriptor stays open until that call returns.
winport::detail::FileObject::~FileObject() {
    if (fd >= 0)
        close(fd);
    if (deleteOnClose)
        unlink(path.c_str());
}

HANDLE CreateFile(LPCSTR windowsPath, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                  DWORD flags, HANDLE) {
    const std::string native = windowsPath && *windowsPath ? winport::NativePath(windowsPath) : std::string();
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const char* path = native.c_str();
    const bool read = access & (GENERIC_READ | GENERIC_ALL);
    const bool write = access & (GENERIC_WRITE | GENERIC_ALL);
    // Without a read or write bit in access the file is opened read-only.
    int oflags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW:
        oflags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        oflags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        oflags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Without O_CREAT a missing file stays an error here, unlike under CREATE_ALWAYS.
        oflags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // Asked before the open, which may create the file; afterwards an old file could not be told
    // from a new one.
    const bool existed = stat(path, &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = winport::OpenFileDescriptor(path, oflags); // refuses pipes and devices without waiting on them
    if (fd < 0) {
        int e = errno;
        // With O_CREAT a missing file would have been made, so ENOENT then means that a folder of
        // the path is missing.
        SetLastError(e == EEXIST                         ? ERROR_FILE_EXISTS
                     : e == ENOENT && (oflags & O_CREAT) ? ERROR_PATH_NOT_FOUND
                                                         : winport::ErrorFromErrno(e));
        return INVALID_HANDLE_VALUE;
    }
    auto f = std::make_shared<FileObject>();
    f->fd = fd;
    f->readable = read;
    f->writable = write;
    f->deleteOnClose = flags & FILE_FLAG_DELETE_ON_CLOSE;
    f->path = path;
    HANDLE h = NewHandle(f);
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return h;
}

namespace {
std::shared_ptr<FileObject> FileOf(HANDLE h) {
    auto f = ObjectAs<FileObject>(h);
    if (!f)
        SetLastError(ERROR_INVALID_HANDLE);
    return f;
}
} // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    if (read)
        *read = 0;
    auto f = FileOf(file);
    if (!f)
        return FALSE;
    // A null buffer is accepted for a length of 0; the loop then does not run and the call
    // succeeds.
    if (overlapped || (!buffer && toRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    // One read may return less than asked, so it is repeated. With 100 asked and 60 left in the
    // file, the second read returns 0 and the call succeeds with 60.
    while (done < toRead) {
        ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            winport::SetLastErrorFromErrno();
            return FALSE;
        }
        if (n == 0)
            break; // end of file: success with fewer bytes
        done += DWORD(n);
    }
    if (read)
        *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
    if (written)
        *written = 0;
    auto f = FileOf(file);
    if (!f)
        return FALSE;
    if (overlapped || (!buffer && toWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < toWrite) {
        ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            winport::SetLastErrorFromErrno();
            // Bytes written before the failure are in the file, so their count is still reported.
            if (written)
                *written = done;
            return FALSE;
        }
        done += DWORD(n);
    }
    if (written)
        *written = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
    auto f = FileOf(file);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    // With a high part the low part counts as unsigned: high 0 and low -1 make 4294967295, high -1
    // and low -1 make -1. Without one, distance keeps its own sign.
    int64_t d =
        distanceHigh ? int64_t((uint64_t(uint32_t(*distanceHigh)) << 32) | uint32_t(distance)) : distance;
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // The target is worked out as an absolute position, so that one before the start gets its own
    // error: 150 back from the end of a 100-byte file is -50.
    off_t base = whence == SEEK_SET ? 0 : lseek(f->fd, 0, whence);
    if (base + d < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    off_t pos = lseek(f->fd, base + d, SEEK_SET);
    if (pos < 0) {
        winport::SetLastErrorFromErrno();
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = LONG(uint64_t(pos) >> 32);
    else if (pos > 0x7FFFFFFF) {
        // A 32-bit caller cannot represent the position.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    SetLastError(ERROR_SUCCESS); // INVALID_SET_FILE_POINTER can be a valid low part
    return DWORD(uint64_t(pos) & 0xFFFFFFFFu);
}

// Cuts or extends the file to the current position; bytes added by extending read as zero.
BOOL SetEndOfFile(HANDLE file) {
    auto f = FileOf(file);
    if (!f)
        return FALSE;
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(f->fd, pos) != 0) {
        winport::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    auto f = FileOf(file);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) {
        if (f)
            winport::SetLastErrorFromErrno();
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh)
        *sizeHigh = DWORD(uint64_t(st.st_size) >> 32);
    // A low part of 0xFFFFFFFF equals INVALID_FILE_SIZE; the cleared error tells such a size from
    // a failure.
    SetLastError(ERROR_SUCCESS);
    return DWORD(uint64_t(st.st_size) & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE file) {
    auto f = FileOf(file);
    if (!f)
        return FALSE;
    if (fsync(f->fd) != 0) {
        winport::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}
