/*
 * Serves a session's file transfers from folders on disk, through two callbacks that carry the
 * store as their context. Opening records the direction, the announced size and the paths in
 * members, and closing reads them to settle the result, so one store handles one transfer at a
 * time. Drive files are written through a part file, while flash writes go straight into one
 * shared image.
 */
#include "simfilestore.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace netcncsim {

namespace {

constexpr char kStoreDrives[] = "SUKPB";
constexpr size_t kWriteBufferBytes = 64 * 1024;

// "X:/name" or "X:\name" loses its drive prefix; any other name stays as given.
std::string WithoutDrivePrefix(const std::string& name) {
    // The length must exceed 3, so "S:/a" becomes "a" while a bare "S:/" stays whole.
    if (name.size() > 3 && name[1] == ':' && (name[2] == '/' || name[2] == '\\'))
        return name.substr(3);
    return name;
}

} // namespace

FileStore::FileStore(std::string nativeRoot) : m_root(std::move(nativeRoot)) {
    if (m_root.empty() || m_root.back() != '/')
        m_root += '/';
    ::mkdir(m_root.c_str(), 0755);
    for (const char* d = kStoreDrives; *d != '\0'; ++d)
        ::mkdir((m_root + *d).c_str(), 0755);
}

FileStore::~FileStore() = default;

void FileStore::Attach(FC_SESSION* session) {
    FCQ_SetFileSteps(session, &FileStore::Open, &FileStore::Close, this);
}

void FileStore::Detach(FC_SESSION* session) {
    FCQ_SetFileSteps(session, nullptr, nullptr, nullptr);
}

std::string FileStore::PathOf(char drive, const std::string& name) const {
    // strchr also matches the terminating zero, so a drive of '\0' would pass the search without
    // the second test.
    if (std::strchr(kStoreDrives, drive) == nullptr || drive == '\0')
        return std::string();
    const CString folder = winport::WindowsPath(m_root + drive);
    CString joined;
    if (!winport::SafeJoinPath(folder, WithoutDrivePrefix(name).c_str(), joined))
        return std::string();
    return winport::NativePath(joined);
}

FILE* FileStore::Open(void* context, const FC_FILE_REQUEST& request) {
    return static_cast<FileStore*>(context)->OpenFor(request);
}

int FileStore::Close(void* context, FILE* file, int code, DWORD bytesWritten) {
    return static_cast<FileStore*>(context)->CloseWith(file, code, bytesWritten);
}

FILE* FileStore::OpenFor(const FC_FILE_REQUEST& request) {
    // A flash write leaves both paths empty, which is how CloseWith knows there is nothing to
    // rename or remove.
    m_partPath.clear();
    m_finalPath.clear();
    m_writing = request.operation == FC_FILE_OP_PUT;
    m_expected = request.size;
    if (request.drive == FC_DRIVE_F) {
        // Only writing is simulated: a read would have to stop at the flash size, not at the image's end.
        const DWORD size = request.flashSize != 0 ? request.flashSize : request.size;
        // The base is checked before the unsigned subtraction, which could otherwise wrap. A base
        // of 0x300000 leaves 0x100000 bytes of the image, and a larger size is refused.
        if (!m_writing || request.flashBase == FC_FLASH_BASE_NONE || request.flashBase > kFlashImageSize ||
            size > kFlashImageSize - request.flashBase || request.size > size)
            return nullptr;
        const std::string image = FlashImagePath();
        // Mode "r+b" keeps what earlier transfers wrote; "w+b" would truncate the image, so it is
        // used only when this open fails.
        FILE* file = std::fopen(image.c_str(), "r+b");
        if (file == nullptr) {
            file = std::fopen(image.c_str(), "w+b");
            if (file == nullptr)
                return nullptr;
            // One byte written at offset 4194303 gives a new image its full length.
            std::fseek(file, static_cast<long>(kFlashImageSize) - 1, SEEK_SET);
            std::fputc(0xFF, file);
        }
        std::fseek(file, static_cast<long>(request.flashBase), SEEK_SET);
        return file;
    }
    const char drive = request.drive >= 0 && request.drive < 6 ? FC_DRIVE_LETTERS[request.drive] : 'S';
    const std::string path = PathOf(drive, request.saveAsName != nullptr ? request.saveAsName : "");
    if (path.empty())
        return nullptr;
    if (!m_writing)
        return request.operation == FC_FILE_OP_GET ? std::fopen(path.c_str(), "rb") : nullptr;
    m_finalPath = path;
    m_partPath = path + ".part";
    FILE* file = std::fopen(m_partPath.c_str(), "wb");
    // Blocks arrive one packet at a time: a larger buffer writes them in fewer calls. stdio takes the
    // size only together with a buffer; the session frees it after closing the file.
    if (file != nullptr && request.buffer != nullptr && *request.buffer == nullptr) {
        *request.buffer = new (std::nothrow) char[kWriteBufferBytes];
        // setvbuf must come before any other operation on the stream. If the allocation failed,
        // the file keeps its default buffer.
        if (*request.buffer != nullptr)
            std::setvbuf(file, *request.buffer, _IOFBF, kWriteBufferBytes);
    }
    return file;
}

int FileStore::CloseWith(FILE* file, int code, DWORD bytesWritten) {
    if (!m_writing)
        return code;
    // Buffered data may fail to reach the disk only now, so it is flushed before the rename. A
    // failure code passed in is kept.
    if (file != nullptr && std::fflush(file) != 0 && code >= 0)
        code = FC_FILE_ERROR_WRITE;
    if (code >= 0 && bytesWritten != m_expected)
        code = FC_FILE_ERROR_WRITE;
    if (!m_partPath.empty()) {
        // The part file lies in the target's folder, so the rename stays on one file system and
        // replaces an existing target.
        if (code >= 0 && std::rename(m_partPath.c_str(), m_finalPath.c_str()) != 0)
            code = FC_FILE_ERROR_WRITE;
        if (code < 0)
            std::remove(m_partPath.c_str());
    }
    m_partPath.clear();
    m_finalPath.clear();
    m_writing = false;
    return code;
}

} // namespace netcncsim
