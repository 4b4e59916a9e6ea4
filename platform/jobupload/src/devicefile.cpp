/*
 * Recognises a controller's device file by checking its name against the identity stored in its
 * own head, and packs file times into one DWORD. ReadDeviceFileHead settles the kind from the name
 * first, so a file with the wrong form of name is never opened; it then reads the head and
 * rebuilds the name the file must have. IsDeviceFileName looks at the extension alone and opens
 * nothing. The functions share no state.
 */
#include "devicefile.h"
#include "winport/openfile.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace jobupload_internal {

bool ReadDeviceFileHead(const char* path, DEVICE_FILE_HEAD& head, bool& network) {
    std::memset(&head, 0, sizeof head);
    const CString full(path != nullptr ? path : "");
    const int slash = std::max(full.ReverseFind('\\'), full.ReverseFind('/'));
    const CString file = full.Mid(slash + 1);
    const int dot = file.ReverseFind('.');
    // A last dot at index 8 leaves a stem of eight characters, two hex digits for each of four
    // identity bytes.
    if (dot != 8)
        return false;
    CString stem = file.Left(8);
    CString extension = file.Mid(9);
    stem.MakeUpper();
    extension.MakeLower();
    if (extension != "vrg" && extension != "nrg")
        return false;
    network = extension == "nrg";
    FILE* in = winport::OpenFileStream(winport::NativePath(full).c_str(), "rb");
    if (in == nullptr)
        return false;
    const size_t got = std::fread(&head, 1, sizeof head, in);
    std::fclose(in);
    char name[16] = {};
    if (network) {
        if (got < offsetof(DEVICE_FILE_HEAD, netIdentity) + 4 ||
            std::memcmp(head.identity, kNetDeviceMagic, sizeof kNetDeviceMagic) != 0)
            return false;
        for (size_t i = sizeof kNetDeviceMagic; i < sizeof head.identity; ++i)
            if (head.identity[i] != 0)
                return false;
        std::snprintf(name, sizeof name, "%08X", head.netIdentity);
    } else {
        if (got < 4)
            return false;
        // Bytes are printed in file order: 12 AB 00 7F must be named 12AB007F. Whatever a short
        // file lacks stays zero in head.
        std::snprintf(name, sizeof name, "%02X%02X%02X%02X", head.identity[0], head.identity[1], head.identity[2],
                      head.identity[3]);
    }
    return stem == name;
}

bool IsDeviceFileName(const char* name) {
    CString lower(name != nullptr ? name : "");
    lower.MakeLower();
    return lower.Right(4) == ".vrg" || lower.Right(4) == ".nrg";
}

DWORD PackedFileTime(const std::string& nativePath) {
    struct stat status {};
    if (stat(nativePath.c_str(), &status) != 0)
        return 0;
    std::tm local{};
    const time_t when = status.st_mtime;
    localtime_r(&when, &local);
    const int year = local.tm_year + 1900 - 1980;
    if (year < 0)
        return 0;
    // Seconds are halved to fit five bits: 13:45:30 gives the low word 0x6DAF.
    return (static_cast<DWORD>(year & 0x7F) << 25) | (static_cast<DWORD>(local.tm_mon + 1) << 21) |
           (static_cast<DWORD>(local.tm_mday) << 16) | (static_cast<DWORD>(local.tm_hour) << 11) |
           (static_cast<DWORD>(local.tm_min) << 5) | static_cast<DWORD>(local.tm_sec / 2);
}

} // namespace jobupload_internal
