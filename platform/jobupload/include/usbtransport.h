// The USB transport of the controller connection library: a device is reached by its interface path,
// through a control pipe (one request and its answer at a time) and an interrupt pipe that carries the
// device's 16-byte reports. Devices are registered under their path by whoever provides them (a driver
// layer, or a simulated controller in the tests); EnumUsbDevice lists the registered paths.
//
// Requests of the control pipe and the records they carry are the library's own; they are written down
// in the README.
#pragma once

#include "cmdpara.h"
#include "jobupload_api.h"
#include "winport.h"

#include <memory>

enum : WORD {
    USB_REQ_IDENTITY = 1,    // in: USB_IDENTITY_RECORD
    USB_REQ_SET_NAME = 2,    // out: 12 name bytes
    USB_REQ_READ_PARAS = 3,  // in: the 240-byte parameter block
    USB_REQ_WRITE_PARAS = 4, // out: the 240-byte parameter block
    USB_REQ_COMMAND = 5,     // out: tagCMDPARA; in: the record as the device took it (bAxis written back)
    USB_REQ_POSITION = 6,    // in: USB_POSITION_RECORD
    USB_REQ_FILE_COUNT = 7,  // in: DWORD count of files on the device's disk
    USB_REQ_FILE_ENTRY = 8,  // out: DWORD position; in: USB_FILE_RECORD
    USB_REQ_FILE_DELETE = 9, // out: USB_FILE_RECORD (index and name)
    USB_REQ_FORMAT = 10,     // no data
    USB_REQ_FILE_OPEN = 11,  // out: USB_FILE_OPEN_RECORD
    USB_REQ_FILE_DATA = 12,  // out: at most USB_FILE_CHUNK bytes of the file
    USB_REQ_FILE_CLOSE = 13, // out: DWORD 1 keep the file, 0 drop it
    USB_REQ_START = 14,      // out: DWORD index, DWORD mode
    USB_REQ_PAUSE = 15,      // out: DWORD index (0xFFFF: the running job)
    USB_REQ_ORIGINS = 16,    // in: USB_ORIGIN_COUNT x 3 int32 stored origins (pulses)
};

inline constexpr int USB_FILE_CHUNK = 4096;
inline constexpr int USB_PARA_WORDS = 120;
inline constexpr int USB_PARA_BYTES = USB_PARA_WORDS * 2;
inline constexpr int USB_ORIGIN_COUNT = 8;

#pragma pack(push, 1)
struct USB_IDENTITY_RECORD {
    int32_t machineType;   // offset 0
    uint32_t authorised;   // 1 when the device may be driven, offset 4
    char userName[12];     // first byte 0xFF: no name, offset 8
    uint8_t deviceId[8];   // offset 20
    uint8_t zAxisCount;    // offset 28
    uint8_t reserved[3];   // offset 29
};
struct USB_POSITION_RECORD {
    int32_t machine[3]; // X, Y, Z in pulses from the machine's home, offset 0
    int32_t origin[3];  // the current origin in the same coordinates, offset 12
    int32_t workState;  // 0 idle, 1 running, 2 paused, offset 24
};
struct USB_FILE_RECORD {
    uint32_t index;    // the device's own number of the file, offset 0
    uint32_t length;   // bytes, offset 4
    uint32_t dateTime; // packed date and time, offset 8
    char name[16];     // 8.3 name, zero-padded, offset 12
};
struct USB_FILE_OPEN_RECORD {
    char name[16];     // target name, offset 0
    uint32_t length;   // bytes that follow, offset 16
    uint32_t jobFlag;  // 1: a controller data file, offset 20
    uint32_t start;    // nonzero: run the job once it is stored, offset 24
};
#pragma pack(pop)
static_assert(sizeof(USB_IDENTITY_RECORD) == 32 && offsetof(USB_IDENTITY_RECORD, deviceId) == 20);
static_assert(offsetof(USB_IDENTITY_RECORD, userName) == 8 && offsetof(USB_IDENTITY_RECORD, zAxisCount) == 28);
static_assert(sizeof(USB_POSITION_RECORD) == 28 && offsetof(USB_POSITION_RECORD, workState) == 24);
static_assert(sizeof(USB_FILE_RECORD) == 28 && offsetof(USB_FILE_RECORD, name) == 12);
static_assert(sizeof(USB_FILE_OPEN_RECORD) == 28 && offsetof(USB_FILE_OPEN_RECORD, start) == 24);

// One device behind the transport. Calls come from the user interface thread and the library's own
// threads; an endpoint serialises them as it needs.
class JOBUPLOAD_API CUsbEndpoint {
public:
    virtual ~CUsbEndpoint();
    // One control transfer: the bytes answered into `in` (0 or more), or -1 when the device refuses the
    // request or is gone.
    virtual int Control(WORD request, const void* out, int outLength, void* in, int inSize) = 0;
    // The next report of the interrupt pipe, waiting at most timeoutMs (real time): 1 with a report, 0
    // without one, -1 when the device is gone.
    virtual int ReadReport(tagCMDPARA& report, DWORD timeoutMs) = 0;
};

// Registers (or replaces) the device at `path`; an empty pointer removes it. Open connections keep the
// endpoint they opened until they close.
JOBUPLOAD_API void RegisterUsbDevice(const char* path, std::shared_ptr<CUsbEndpoint> endpoint);
JOBUPLOAD_API std::shared_ptr<CUsbEndpoint> FindUsbDevice(const char* path);
