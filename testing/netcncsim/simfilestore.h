// The simulated controller's file store: one folder per drive (S, U, K, P, B) under a root folder of its
// own, and for drive F a flash image that a transfer writes at its flash base. Attached to a controller
// session, it opens and closes the files of the transfers the station asks for.
//
// Names come from the wire: they are joined to their drive's folder only through the safe join, so no
// name reaches outside the root. A PUT is written beside its target and takes its place only when the
// station closes it with success and every announced byte arrived; anything else leaves the old file.
#pragma once

#include "netcncdriver/fcfilexfer.h"

#include <string>

namespace netcncsim {

class FileStore {
public:
    static constexpr DWORD kFlashImageSize = 4u << 20;

    explicit FileStore(std::string nativeRoot); // creates the root and the drive folders
    ~FileStore();
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    void Attach(FC_SESSION* session);
    void Detach(FC_SESSION* session);

    // Native path of a stored file: drive letter and the name as the station gave it ("S:/a.dat" or
    // "a.dat"); "" when the name would leave the store.
    std::string PathOf(char drive, const std::string& name) const;
    std::string FlashImagePath() const { return m_root + "flash.img"; }
    const std::string& Root() const { return m_root; }

private:
    static FILE* Open(void* context, const FC_FILE_REQUEST& request);
    static int Close(void* context, FILE* file, int code, DWORD bytesWritten);
    FILE* OpenFor(const FC_FILE_REQUEST& request);
    int CloseWith(FILE* file, int code, DWORD bytesWritten);

    std::string m_root; // native, with a trailing '/'
    // The transfer under way.
    std::string m_partPath;
    std::string m_finalPath;
    DWORD m_expected = 0;
    bool m_writing = false;
};

} // namespace netcncsim
