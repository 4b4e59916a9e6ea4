// The device file of a controller on a local drive (ports 2 and 4). Its first bytes identify it, as the
// device selection reads them; the rest of the layout is the library's own (README).
#pragma once

#include "winport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace jobupload_internal {

#pragma pack(push, 1)
struct DEVICE_FILE_HEAD {
    uint8_t identity[16];  // ".vrg": 4 identity bytes; ".nrg": "MORLAXNETCNC" zero-padded, offset 0
    char userName[12];     // first byte 0xFF: no name, offset 16
    int32_t machineType;   // offset 28
    uint32_t reserved32;   // offset 32
    uint32_t netIdentity;  // ".nrg": the identity that names the file ("%08X"), offset 36
    uint8_t deviceId[8];   // offset 40
    uint32_t blockBytes;   // bytes of the parameter block at offset 64, offset 48
    uint8_t reserved52[12]; // offset 52
};
#pragma pack(pop)
static_assert(sizeof(DEVICE_FILE_HEAD) == 64);
static_assert(offsetof(DEVICE_FILE_HEAD, userName) == 16 && offsetof(DEVICE_FILE_HEAD, machineType) == 28);
static_assert(offsetof(DEVICE_FILE_HEAD, netIdentity) == 36 && offsetof(DEVICE_FILE_HEAD, deviceId) == 40);
static_assert(offsetof(DEVICE_FILE_HEAD, blockBytes) == 48);

inline constexpr int kDeviceFileBlockOffset = 64;
inline constexpr char kNetDeviceMagic[] = "MORLAXNETCNC";

// Whether the file at `path` (Windows form) is a valid device file of its kind (".vrg" or ".nrg", by
// extension): its name must be the identity it carries. head receives the first 64 bytes.
bool ReadDeviceFileHead(const char* path, DEVICE_FILE_HEAD& head, bool& network);

// Whether a file name in a drive's root is one a device file takes (".vrg" or ".nrg", in any case): such
// a file is the device itself, never one of the files on its disk.
bool IsDeviceFileName(const char* name);

// The packed date and time of a file's modification time (local time).
DWORD PackedFileTime(const std::string& nativePath);

} // namespace jobupload_internal
