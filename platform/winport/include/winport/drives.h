// Drives. The drive letters are those mapped to folders (paths.h: Z: is "/", others by SetDriveRoot or
// WINPORT_DRIVE_X); in addition, file systems mounted below /media and /run/media (removable media)
// are given the free letters from D: on, as they come and go. A drive's type and volume information
// come from the mounted file system that holds its folder: removable for media mounts, remote for
// network file systems, fixed otherwise. The volume serial number of a FAT or exFAT volume is the one
// Windows shows (its UUID "1234-ABCD" is serial 0x1234ABCD); other file systems get a number made from
// their file-system id.
//
// Tests present a folder as a drive of their own with winport::SetFakeDrive (type and serial chosen).
#pragma once

#include "winport/wintypes.h"

#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define DRIVE_RAMDISK 6u

#define FILE_CASE_SENSITIVE_SEARCH 0x00000001u
#define FILE_CASE_PRESERVED_NAMES 0x00000002u
#define FILE_UNICODE_ON_DISK 0x00000004u

// Bit 0 is A:, bit 25 is Z:.
WINPORT_API DWORD GetLogicalDrives();
// "D:\" texts one after another, ended by an empty one; the length without the last NUL, or the size
// needed when the buffer is too small.
WINPORT_API DWORD GetLogicalDriveStrings(DWORD size, LPSTR buffer);
// root is "X:\" or "X:" (null: the drive of the current folder).
WINPORT_API UINT GetDriveType(LPCSTR root);
WINPORT_API BOOL GetVolumeInformation(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize,
                                      LPDWORD serialNumber, LPDWORD maxComponentLength,
                                      LPDWORD fileSystemFlags, LPSTR fileSystemName,
                                      DWORD fileSystemNameSize);

namespace winport {
// Presents nativeFolder as drive letter with that type, serial number and volume label (maps the
// letter with SetDriveRoot). RemoveFakeDrive unmaps it again.
WINPORT_API void SetFakeDrive(char letter, const char* nativeFolder, UINT type, DWORD serialNumber,
                              const char* label = "");
WINPORT_API void RemoveFakeDrive(char letter);
} // namespace winport

namespace winport {
// The free bytes that GetDiskFreeSpaceEx reports for a fake drive (both the caller's and the total free
// bytes); until set, those of the file system that holds its folder. RemoveFakeDrive forgets it.
WINPORT_API void SetFakeDriveFreeSpace(char letter, ULONGLONG freeBytes);
// The free bytes set for a fake drive; false when none are set.
WINPORT_API bool GetFakeDriveFreeSpace(char letter, ULONGLONG& freeBytes);
} // namespace winport
