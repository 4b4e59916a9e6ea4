// Hidden and system attributes. A FAT volume (a memory card or stick) keeps them in its directory entries,
// reached with the FAT driver's attribute calls, so that Windows sees them too. Other file systems keep
// them in the extended attribute "user.winport.dosattrib" as a hexadecimal number; where the file system
// has no extended attributes the bits are not kept.
#include "fileattrib.h"
#include "winport/paths.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kAttributeName = "user.winport.dosattrib";
constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The FAT attribute byte of the file; false when the file is not on a FAT volume.
bool FatAttributes(const std::string& native, uint32_t& bits) {
    // Never waits: the name may be a pipe, which the ioctl then refuses like any file off a FAT volume.
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool fat = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &bits) == 0;
    close(fd);
    return fat;
}

} // namespace

DWORD winport::detail::ReadDosAttributes(const std::string& native) {
    uint32_t fat = 0;
    if (FatAttributes(native, fat))
        return fat & kKept; // the FAT bits have the Windows values
    char text[16] = {};
    const ssize_t n = getxattr(native.c_str(), kAttributeName, text, sizeof text - 1);
    if (n <= 0)
        return 0;
    return (DWORD)strtoul(text, nullptr, 16) & kKept;
}

void winport::detail::WriteDosAttributes(const std::string& native, DWORD attributes) {
    const DWORD bits = attributes & kKept;
    uint32_t fat = 0;
    if (FatAttributes(native, fat)) {
        fat = (fat & ~kKept) | bits;
        const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &fat);
            close(fd);
        }
        return;
    }
    if (bits == 0) {
        removexattr(native.c_str(), kAttributeName);
        return;
    }
    char text[16];
    const int n = snprintf(text, sizeof text, "%x", (unsigned)bits);
    setxattr(native.c_str(), kAttributeName, text, (size_t)n, 0);
}
