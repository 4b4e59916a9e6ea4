// The registry of USB devices by interface path, the device enumeration and the job file test.
#include "jobupload.h"
#include "usbtransport.h"

#include "ctrldatafile.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// Maps device paths to shared endpoints for the whole process, and tells job files from other
// files by their first bytes. Registering, finding and enumerating take the same mutex, so a walk
// over the table cannot meet a change halfway. A lookup returns its own shared_ptr, so an endpoint
// in use stays alive after its path is erased or given a new endpoint.
std::mutex g_devicesLock;
std::map<std::string, std::shared_ptr<CUsbEndpoint>> g_devices;

// The interface class of the controllers on USB.
constexpr GUID kControllerInterface = {0x77F49320, 0x16EF, 0x11D2, {0xAD, 0x51, 0x00, 0x60, 0x97, 0xB5, 0x14, 0xDD}};
constexpr int kPathSlot = 256;

} // namespace

CUsbEndpoint::~CUsbEndpoint() = default;

void RegisterUsbDevice(const char* path, std::shared_ptr<CUsbEndpoint> endpoint) {
    // The longest path accepted is 255 characters, which leaves room for the terminator in a
    // 256-byte slot; EnumUsbDevice copies without checking the length again.
    if (path == nullptr || *path == '\0' || std::strlen(path) >= kPathSlot)
        return;
    std::lock_guard<std::mutex> lock(g_devicesLock);
    if (endpoint)
        g_devices[path] = std::move(endpoint);
    else
        g_devices.erase(path);
}

std::shared_ptr<CUsbEndpoint> FindUsbDevice(const char* path) {
    if (path == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_devicesLock);
    const auto it = g_devices.find(path);
    return it != g_devices.end() ? it->second : nullptr;
}

int EnumUsbDevice(const GUID* interfaceClass, char* buffer) {
    if (interfaceClass == nullptr || std::memcmp(interfaceClass, &kControllerInterface, sizeof(GUID)) != 0)
        return 0;
    std::lock_guard<std::mutex> lock(g_devicesLock);
    int count = 0;
    for (const auto& [path, endpoint] : g_devices) {
        // A null buffer asks for the count alone. Otherwise the buffer needs 256 bytes per device:
        // the third path starts at byte 512.
        if (buffer != nullptr) {
            char* slot = buffer + static_cast<size_t>(count) * kPathSlot;
            std::memset(slot, 0, kPathSlot);
            std::memcpy(slot, path.c_str(), path.size());
        }
        ++count;
    }
    return count;
}

int IsFileDspData(const char* path) {
    if (path == nullptr)
        return 0;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return 0;
    BYTE head[2 + 2 * CTRL_FILE_TAG_LEN] = {};
    const UINT got = file.Read(head, sizeof head);
    file.Close();
    if (got < sizeof head)
        return 0;
    // The low byte comes first: 01 03 gives 0x0301, which is 769.
    const WORD kind = static_cast<WORD>(head[0] | (head[1] << 8));
    if (kind != CTRL_FILE_USB && kind != CTRL_FILE_NET && kind != CTRL_FILE_MACHINE)
        return 0;
    for (int i = 0; i < CTRL_FILE_TAG_LEN; ++i) {
        const WORD letter = static_cast<WORD>(head[2 + 2 * i] | (head[3 + 2 * i] << 8));
        if (letter != static_cast<BYTE>(CTRL_FILE_TAG[i]))
            return 0;
    }
    return 1;
}
