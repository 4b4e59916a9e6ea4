// CUSBDevCnnt: one link to one controller, by port.
//
// USB (1): the device's control pipe answers requests at once; a report thread reads the interrupt pipe
//   while the link is open with link 1 and turns parameter answers into values and arrival bits, and
//   every other report into WM_USB_STATUS_REPORT to the window last named.
// Drive (2, 4): the device file holds the identity and the parameter block; the drive's root folder is
//   the device's disk; commands are refused.
// Network (3): a session of the station's link to the controller; a watch thread keeps the link, busy,
//   work-state and transfer members current.
// Transfers to a USB or drive disk run on a thread of their own, reporting WM_TRANS_SIZE per block and
// one WM_TRANS_FINISH. Every wait of these threads is bounded, and each ends when the link closes.
#include "jobupload.h"

#include "common/ticksince.h"
#include "devicefile.h"
#include "netlink.h"
#include "pulseconv.h"
#include "usbtransport.h"
#include "winport/openfile.h"
#include "wholenumber.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using jobupload_internal::DEVICE_FILE_HEAD;
using jobupload_internal::kDeviceFileBlockOffset;
using jobupload_internal::NetDevice;
using jobupload_internal::NetLink;

namespace {

constexpr int kParaIds = 256;
constexpr int kReportSlots = 256;            // posted reports stay valid until this many more arrive
constexpr DWORD kReportPollMs = 50;          // one wait of the report thread
constexpr auto kQueryAnswerTime = std::chrono::milliseconds(1000); // an unanswered query counts no more
// One turn of the network watch thread: a request or a start that ended is told to the window within it.
constexpr auto kWatchStep = std::chrono::milliseconds(5);
constexpr auto kSettingsWait = std::chrono::milliseconds(3000);
constexpr char kNetPrefix[] = "NET:%";
constexpr int kStartOption = 0;          // a job sent to run at once starts with the first option
constexpr char kRetryName[] = "NetDrct.dat"; // the name under which a direct job is sent again
// A start waits at most this long for a start that is not the connection's own to end (its own starts
// each end after their resends).
constexpr DWORD kStartWaitMs = 10000;

// Controller status bits (the identity's CHKBIT word).
constexpr DWORD kStatusWorking = 0x400;
constexpr DWORD kStatusPaused = 0x800;

// The up (maximum) speed of the first speed profile in the 120-word block, mm/s.
constexpr int kUsbUpSpeedWord = 37;
// The first speed profile in the network settings record (after the 148-byte device record).
constexpr int kNetSpeedOffset = 148;

WORD WordAt(const BYTE* block, int word) {
    return static_cast<WORD>(block[2 * word] | (block[2 * word + 1] << 8));
}

// The travel words of the 120-word block count hundredths of a millimetre and a remainder in thousandths of
// a hundredth: together, units of 0.00001 mm.
constexpr double kUsbTravelUnitsPerMm = 100000.0;

// Pulses per motor revolution and the travel of a revolution of an axis of the 120-word block (X words
// 12-15, Y 18-21, Z 24-27), in the device's integers: steps x subdivision (a subdivision of 0 counts as
// 1), and travel word x 1000 plus its remainder word, in 0.00001 mm.
bool UsbAxis(const BYTE* block, int axis, double& pulsesPerRev, double& travelUnits) {
    if (axis < 0 || axis > 2)
        return false;
    const int base = 12 + 6 * axis;
    const double steps = WordAt(block, base);
    const double sub = WordAt(block, base + 3) != 0 ? WordAt(block, base + 3) : 1;
    pulsesPerRev = steps * sub;
    travelUnits = WordAt(block, base + 2) * 1000.0 + WordAt(block, base + 1);
    return pulsesPerRev > 0 && travelUnits > 0;
}

// The device record's axis group from the network settings record: lead (0.0001 mm) and pulses.
bool NetAxis(const BYTE* entry, int axis, tagNETAXISPARA& group) {
    if (axis < 0 || axis > 2)
        return false;
    std::memcpy(&group, entry + DEV_NET_PARA_HEAD + offsetof(tagNETDEVICEPARA, axis) + sizeof group * axis,
                sizeof group);
    return group.wPulses > 0 && group.nLead > 0;
}

// A new file beside `target` (same folder, a name no device file entry holds: 16 characters or more),
// opened for writing with the usual permissions; its path goes to `part`. Null when none can be made.
FILE* OpenBeside(const std::string& target, std::string& part) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".~upload-%ld-%u", static_cast<long>(::getpid()), counter++);
        const std::string candidate = target + suffix;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        FILE* file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return nullptr;
        }
        part = candidate;
        return file;
    }
    return nullptr;
}

// The command records the connection watches: a continuous move, and the stop that ends it.
constexpr BYTE kCmdMove = 3;
constexpr BYTE kSubMoveContinuous = 2;
constexpr BYTE kCmdStop = 6;

// A file name as a controller's disk takes it: one path component, no drive or stream.
bool IsPlainName(const char* name) {
    if (name == nullptr || *name == '\0')
        return false;
    return std::strpbrk(name, "\\/:") == nullptr && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// A path or name the network transfer text carries as it is: its "|" ends the local path and starts the
// controller's drive and name, so a "|" inside either would send or store another file.
bool FitsTransferText(const char* text) {
    return text != nullptr && std::strchr(text, '|') == nullptr;
}

} // namespace

struct __attribute__((visibility("hidden"))) CUSBDevCnnt::Impl {
    explicit Impl(CUSBDevCnnt& owner) : self(owner) {}

    CUSBDevCnnt& self;
    std::string path;
    DWORD xid = 0;
    bool open = false;
    // A continuous move went out and no stop after it: closing the connection sends the stop first.
    std::atomic<bool> moving{false};
    std::atomic<HWND> window{nullptr};
    HWND netNotify = nullptr;               // the sessions' event window
    CNetCNConnector* netListener = nullptr; // the sessions' discovery connector

    std::mutex lock; // the values below that the threads write
    int paraValue[kParaIds] = {};
    bool paraKnown[kParaIds] = {};
    BYTE paraBlock[DEV_NET_PARA_BYTES] = {};
    bool hasParaBlock = false;
    USB_IDENTITY_RECORD identity{};
    USB_POSITION_RECORD position{};
    USB_POSITION_RECORD shown{};
    bool positionChanged = false;
    int32_t storedOrigin[3] = {};
    std::vector<USB_FILE_RECORD> files;
    tagCMDPARA reports[kReportSlots] = {};
    int nextReport = 0;
    std::chrono::steady_clock::time_point lastQuery{};

    // USB
    std::shared_ptr<CUsbEndpoint> usb;
    std::thread reportThread;
    std::atomic<bool> stopThreads{false};

    // Drive
    std::string driveRoot; // Windows form, ends with '\'
    DEVICE_FILE_HEAD driveHead{};

    // Transfer to a USB or drive disk
    std::thread transferThread;

    // Network
    std::unique_ptr<CNetCNConnector> session;
    NetDevice target;
    std::thread watchThread;
    std::atomic<int> netTransfer{-1}; // -1 idle, 1 running, 0 ended (reported once)
    // Held while a transfer starts and while the watch thread looks for its end: a look between the
    // flag going up and the link taking the file would see no transfer and report the new one ended
    // (as a success, with its start command sent) before a byte went out.
    std::mutex netStart;
    // The highest figure GetNetFileTransBytes gave for the transfer under way.
    std::atomic<long> netBytesShown{0};
    std::string startName;
    bool startAfter = false;
    // Starts of the network controller's jobs, one at a time on the link: the first may be sent and wait
    // for its answer, the others wait behind it; ended ones wait for the page (TakeNetStartEnd).
    struct NetStart {
        std::string job;
        std::string text;
        bool afterSend = false; // the start of a job just stored
        DWORD id = 0;           // its number on the link once sent
        DWORD since = 0;        // refused while a start not of this queue waited: since when
    };
    struct NetStartEnd {
        std::string job;
        int result = 0;
        bool afterSend = false;
    };
    std::mutex startLock;
    std::deque<NetStart> starts;
    std::deque<NetStartEnd> startsEnded;
    void QueueStart(NetStart start);
    void RunStarts();
    // Pauses and cancels sent to the network controller and waiting for their answer; ended ones wait for
    // the page (TakeNetStopEnd). They are never refused for one waiting: the same command again joins it.
    struct NetStop {
        std::string job;
        int what = 0; // DEV_NET_PAUSE, DEV_NET_CANCEL
        DWORD id = 0;
        int result = DEV_NET_WAITING;
    };
    std::deque<NetStop> stops;
    std::deque<NetStop> stopsEnded;
    void SendStop(const std::string& job, int what);
    void RunStops();
    std::atomic<int> paused{0};
    std::atomic<int> sysFileUpdate{0};

    NetLink* Net() { return session ? &session->Link() : nullptr; }
    int Control(WORD request, const void* out, int outLength, void* in, int inSize) {
        return usb ? usb->Control(request, out, outLength, in, inSize) : -1;
    }
    void Post(UINT message, WPARAM wParam, LPARAM lParam) {
        const HWND target = window.load();
        if (target != nullptr)
            PostMessage(target, message, wParam, lParam);
    }
    bool ReadIdentity(USB_IDENTITY_RECORD& identity) {
        return Control(USB_REQ_IDENTITY, nullptr, 0, &identity, sizeof identity) == sizeof identity;
    }
    // The network controller of the session, as the link last heard it.
    bool LinkedDevice(NetDevice& device) { return Net()->Device(Net()->CurrentXid(), device); }
    // The device file itself is not one of the device's files: neither deleted nor written over.
    int RefuseDeviceFileName() {
        self.m_nErrorKind = DEV_ERROR_DEVICE_FILE_NAME;
        self.m_bError = 1;
        Post(WM_ERROR_REPORT, DEV_ERROR_DEVICE_FILE_NAME, 0);
        return 0;
    }
    // A name the port's request or file entry cannot hold whole is not cut to fit: cut, it would name
    // another job, which a send would replace and a delete would remove.
    int RefuseName() {
        self.m_nErrorKind = DEV_ERROR_NAME_UNFIT;
        self.m_bError = 1;
        Post(WM_ERROR_REPORT, DEV_ERROR_NAME_UNFIT, 0);
        return 0;
    }
    void ReportLoop();
    void WatchLoop();
    void TransferToDisk(FILE* in, std::string name, USB_FILE_OPEN_RECORD open, bool toDrive);
    bool AxisRatio(int axis, motioncore::PulseRatio& ratio, double* perRev = nullptr);
    void StopThreads();
};

CUSBDevCnnt::CUSBDevCnnt() : m_impl(std::make_unique<Impl>(*this)) {}

CUSBDevCnnt::~CUSBDevCnnt() {
    CloseUSBDevice();
}

// ---- open and close

void CUSBDevCnnt::SetCurrentPortType(int port) {
    m_nPort = port;
}

void CUSBDevCnnt::SetNewDeviceName(const char* path, DWORD xid) {
    m_impl->path = path != nullptr ? path : "";
    m_impl->xid = xid;
}

int CUSBDevCnnt::OpenUSBDevice(HWND window, int link) {
    CloseUSBDevice();
    Impl& d = *m_impl;
    d.stopThreads = false;
    m_bStop = 0;
    m_bError = 0;
    m_nErrorKind = 0;
    m_nOpenCmdCount = 0;
    d.window = window;
    switch (m_nPort) {
    case DEV_PORT_USB: {
        d.usb = FindUsbDevice(d.path.c_str());
        USB_IDENTITY_RECORD identity{};
        if (!d.usb || !d.ReadIdentity(identity)) {
            d.usb.reset();
            return 0;
        }
        {
            std::lock_guard<std::mutex> guard(d.lock);
            d.identity = identity;
        }
        m_bZAxisByte = identity.zAxisCount;
        if (link)
            d.reportThread = std::thread([&d] { d.ReportLoop(); });
        break;
    }
    case DEV_PORT_DRIVE:
    case DEV_PORT_NET_DRIVE: {
        bool network = false;
        if (!jobupload_internal::ReadDeviceFileHead(d.path.c_str(), d.driveHead, network) ||
            network != (m_nPort == DEV_PORT_NET_DRIVE))
            return 0;
        const CString full(d.path.c_str());
        const int slash = full.ReverseFind('\\');
        d.driveRoot = slash >= 0 ? std::string(full.Left(slash + 1)) : std::string();
        break;
    }
    case DEV_PORT_NET: {
        NetDevice device;
        const std::string& text = d.path;
        if (text.compare(0, sizeof kNetPrefix - 1, kNetPrefix) == 0) {
            // "NET:%<name>:<address>:<port>": a controller named by its address, discovered or not.
            const std::string rest = text.substr(sizeof kNetPrefix - 1);
            const size_t portColon = rest.rfind(':');
            const size_t addressColon = portColon == std::string::npos ? std::string::npos : rest.rfind(':', portColon - 1);
            if (addressColon == std::string::npos || portColon == 0)
                return 0;
            in_addr address{};
            const std::string dotted = rest.substr(addressColon + 1, portColon - addressColon - 1);
            char* end = nullptr;
            const unsigned long port = std::strtoul(rest.c_str() + portColon + 1, &end, 10);
            if (inet_pton(AF_INET, dotted.c_str(), &address) != 1 || port == 0 || port > 0xFFFF || *end != '\0')
                return 0;
            device.name = rest.substr(0, addressColon);
            device.ip = ntohl(address.s_addr);
            device.port = port;
            device.xid = d.xid;
        } else if (!jobupload_internal::FindKnownController(d.xid, text.c_str(), device)) {
            return 0;
        }
        d.target = device;
        d.session = std::make_unique<CNetCNConnector>();
        m_pNetSession = d.session.get();
        d.session->SetListenner(d.netListener);
        if (d.netNotify)
            d.session->SetNotifyWnd(d.netNotify);
        NetLink& net = d.session->Link();
        net.SetControllerPort(m_netPort);
        net.SetBroadcastAddress(m_netBroadcast);
        if (!net.Connect(device.ip, static_cast<WORD>(device.port), device.xid)) {
            m_pNetSession = nullptr;
            d.session.reset();
            return 0;
        }
        d.netTransfer = -1;
        d.paused = 0;
        d.watchThread = std::thread([&d] { d.WatchLoop(); });
        break;
    }
    default:
        return 0;
    }
    d.open = true;
    if (m_nPort != DEV_PORT_NET)
        m_bLinked = 1;
    return 1;
}

void CUSBDevCnnt::SetNotifyWnd(HWND window) {
    m_impl->netNotify = window;
    if (m_impl->session)
        m_impl->session->SetNotifyWnd(window);
}

void CUSBDevCnnt::SetNetListenner(CNetCNConnector* listener) {
    m_impl->netListener = listener;
    if (m_impl->session)
        m_impl->session->SetListenner(listener);
}

int CUSBDevCnnt::InitDevPara() {
    Impl& d = *m_impl;
    if (!d.open)
        return 0;
    BYTE block[DEV_NET_PARA_BYTES] = {};
    if (!ReportDevParas(block))
        return 0;
    std::lock_guard<std::mutex> guard(d.lock);
    std::memcpy(d.paraBlock, block, sizeof block);
    d.hasParaBlock = true;
    return 1;
}

void CUSBDevCnnt::Impl::StopThreads() {
    stopThreads = true;
    if (reportThread.joinable())
        reportThread.join();
    if (transferThread.joinable())
        transferThread.join();
    if (watchThread.joinable())
        watchThread.join();
}

void CUSBDevCnnt::CloseUSBDevice() {
    Impl& d = *m_impl;
    if (d.open && d.moving.load()) {
        tagCMDPARA stop{};
        stop.bCmd = kCmdStop;
        SendDeviceCommand(static_cast<HWND>(nullptr), stop);
    }
    d.moving = false;
    m_bStop = 1;
    d.StopThreads();
    if (d.session) {
        d.session->Link().Disconnect();
        d.session->Stop();
    }
    m_pNetSession = nullptr;
    d.session.reset();
    d.usb.reset();
    d.open = false;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        d.hasParaBlock = false;
        d.files.clear();
    }
    {
        // Starts still waiting end with the link, each told.
        std::lock_guard<std::mutex> guard(d.startLock);
        for (const Impl::NetStart& start : d.starts)
            d.startsEnded.push_back({start.job, DEV_NET_LINK_ENDED, start.afterSend});
        d.starts.clear();
        for (Impl::NetStop& stop : d.stops) {
            stop.result = DEV_NET_LINK_ENDED;
            d.stopsEnded.push_back(stop);
        }
        d.stops.clear();
    }
    m_bLinked = 0;
    m_bBusy = 0;
    m_bTransfer = 0;
    m_nWorkState = 0;
    m_nOpenCmdCount = 0;
}

int CUSBDevCnnt::IsDeviceOpen() {
    return m_impl->open ? 1 : 0;
}

int CUSBDevCnnt::HasDevCnnt() {
    return m_impl->path.empty() ? 0 : 1;
}

// ---- identity and parameters

int CUSBDevCnnt::GetDeviceAuth(int* machineType, DWORD* authorised) {
    Impl& d = *m_impl;
    if (!d.open)
        return 0;
    int type = m_nMachineType;
    DWORD allowed = 1;
    if (m_nPort == DEV_PORT_USB) {
        USB_IDENTITY_RECORD identity{};
        if (!d.ReadIdentity(identity))
            return 0;
        type = identity.machineType;
        allowed = identity.authorised;
    } else if (m_nPort == DEV_PORT_DRIVE || m_nPort == DEV_PORT_NET_DRIVE) {
        type = d.driveHead.machineType;
    } else {
        NetDevice device;
        if (!d.LinkedDevice(device))
            return 0;
        type = static_cast<int>(device.type);
    }
    if (machineType != nullptr)
        *machineType = type;
    if (authorised != nullptr)
        *authorised = allowed;
    return 1;
}

int CUSBDevCnnt::GetUserNameA(char* name) {
    Impl& d = *m_impl;
    if (!d.open || name == nullptr)
        return 0;
    std::memset(name, 0, 13);
    if (m_nPort == DEV_PORT_USB) {
        USB_IDENTITY_RECORD identity{};
        if (!d.ReadIdentity(identity))
            return 0;
        std::memcpy(name, identity.userName, 12);
    } else if (m_nPort == DEV_PORT_NET) {
        NetDevice device;
        if (!d.LinkedDevice(device))
            return 0;
        std::strncpy(name, device.name.c_str(), 12);
    } else {
        std::memcpy(name, d.driveHead.userName, 12);
    }
    return 1;
}

int CUSBDevCnnt::SetUserName(const char* name) {
    Impl& d = *m_impl;
    if (!d.open || name == nullptr)
        return 0;
    char bytes[12] = {};
    std::memcpy(bytes, name, strnlen(name, sizeof bytes));
    if (m_nPort == DEV_PORT_USB)
        return d.Control(USB_REQ_SET_NAME, bytes, sizeof bytes, nullptr, 0) >= 0 ? 1 : 0;
    if (m_nPort == DEV_PORT_DRIVE || m_nPort == DEV_PORT_NET_DRIVE) {
        FILE* file = winport::OpenFileStream(winport::NativePath(d.path.c_str()).c_str(), "r+b");
        if (file == nullptr)
            return 0;
        const bool ok = std::fseek(file, offsetof(DEVICE_FILE_HEAD, userName), SEEK_SET) == 0 &&
                        std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
        std::fclose(file);
        if (ok)
            std::memcpy(d.driveHead.userName, bytes, sizeof bytes);
        return ok ? 1 : 0;
    }
    return 0; // a network controller's name is one of its settings, set from the station
}

int CUSBDevCnnt::GetDeviceID(BYTE* id) {
    Impl& d = *m_impl;
    if (!d.open || id == nullptr)
        return 0;
    if (m_nPort == DEV_PORT_USB) {
        USB_IDENTITY_RECORD identity{};
        if (!d.ReadIdentity(identity))
            return 0;
        std::memcpy(id, identity.deviceId, 8);
    } else if (m_nPort == DEV_PORT_NET) {
        const DWORD xid = d.Net()->CurrentXid();
        std::memset(id, 0, 8);
        std::memcpy(id, &xid, sizeof xid);
    } else {
        std::memcpy(id, d.driveHead.deviceId, 8);
    }
    return 1;
}

int CUSBDevCnnt::ReportDevParas(void* buffer) {
    Impl& d = *m_impl;
    if (!d.open || buffer == nullptr)
        return 0;
    switch (m_nPort) {
    case DEV_PORT_USB:
        return d.Control(USB_REQ_READ_PARAS, nullptr, 0, buffer, DEV_USB_PARA_BYTES) == DEV_USB_PARA_BYTES ? 1 : 0;
    case DEV_PORT_DRIVE:
    case DEV_PORT_NET_DRIVE: {
        const int bytes = m_nPort == DEV_PORT_DRIVE ? DEV_USB_PARA_BYTES : DEV_NET_PARA_BYTES;
        if (d.driveHead.blockBytes != static_cast<uint32_t>(bytes))
            return 0;
        FILE* file = winport::OpenFileStream(winport::NativePath(d.path.c_str()).c_str(), "rb");
        if (file == nullptr)
            return 0;
        const bool ok = std::fseek(file, kDeviceFileBlockOffset, SEEK_SET) == 0 &&
                        std::fread(buffer, 1, bytes, file) == static_cast<size_t>(bytes);
        std::fclose(file);
        return ok ? 1 : 0;
    }
    case DEV_PORT_NET: {
        NetLink& net = *d.Net();
        BYTE entry[DEV_NET_PARA_BYTES];
        const auto end = std::chrono::steady_clock::now() + kSettingsWait;
        bool asked = false;
        for (;;) {
            const DWORD xid = net.CurrentXid();
            if (xid != 0 && net.Settings(xid, entry))
                break;
            if (!asked && xid != 0) {
                net.RequestSettings();
                asked = true;
            }
            if (std::chrono::steady_clock::now() > end || m_bStop.load())
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::memcpy(buffer, entry, sizeof entry);
        return 1;
    }
    default:
        return 0;
    }
}

int CUSBDevCnnt::ResetDevParas(const void* buffer) {
    Impl& d = *m_impl;
    if (!d.open || buffer == nullptr)
        return 0;
    int result = 0;
    switch (m_nPort) {
    case DEV_PORT_USB:
        result = d.Control(USB_REQ_WRITE_PARAS, buffer, DEV_USB_PARA_BYTES, nullptr, 0) >= 0 ? 1 : 0;
        break;
    case DEV_PORT_DRIVE:
    case DEV_PORT_NET_DRIVE: {
        const int bytes = m_nPort == DEV_PORT_DRIVE ? DEV_USB_PARA_BYTES : DEV_NET_PARA_BYTES;
        FILE* file = winport::OpenFileStream(winport::NativePath(d.path.c_str()).c_str(), "r+b");
        if (file == nullptr)
            return 0;
        const uint32_t length = static_cast<uint32_t>(bytes);
        result = std::fseek(file, offsetof(DEVICE_FILE_HEAD, blockBytes), SEEK_SET) == 0 &&
                         std::fwrite(&length, 1, 4, file) == 4 &&
                         std::fseek(file, kDeviceFileBlockOffset, SEEK_SET) == 0 &&
                         std::fwrite(buffer, 1, bytes, file) == static_cast<size_t>(bytes)
                     ? 1
                     : 0;
        if (std::fclose(file) != 0)
            result = 0;
        if (result)
            d.driveHead.blockBytes = length;
        break;
    }
    case DEV_PORT_NET: {
        if (d.Net()->CurrentXid() == 0)
            return 0;
        BYTE entry[DEV_NET_PARA_BYTES];
        std::memcpy(entry, buffer, sizeof entry);
        const DWORD xid = d.Net()->CurrentXid();
        std::memcpy(entry + 4, &xid, 4);
        d.Net()->WriteSettings(entry);
        result = 1;
        break;
    }
    default:
        return 0;
    }
    if (result) {
        std::lock_guard<std::mutex> guard(d.lock);
        std::memcpy(d.paraBlock, buffer, m_nPort == DEV_PORT_USB || m_nPort == DEV_PORT_DRIVE ? DEV_USB_PARA_BYTES
                                                                                             : DEV_NET_PARA_BYTES);
        d.hasParaBlock = true;
    }
    return result;
}

// ---- commands

int CUSBDevCnnt::SendDeviceCommand(HWND window, tagCMDPARA& command) {
    Impl& d = *m_impl;
    if (!d.open)
        return 0;
    const int sent = SendOneCommand(window, command);
    if (sent > 0 && command.bCmd == kCmdStop)
        d.moving = false;
    else if (sent > 0 && command.bCmd == kCmdMove && command.bSubCmd == kSubMoveContinuous)
        d.moving = true;
    return sent;
}

int CUSBDevCnnt::SendOneCommand(HWND window, tagCMDPARA& command) {
    Impl& d = *m_impl;
    if (window != nullptr)
        d.window = window;
    if (m_nPort == DEV_PORT_NET) {
        if (command.bCmd == 2) {
            // A network controller has no parameters by id: the query is answered at once, without a value.
            m_dwParaFlag.fetch_or(1u << (command.bSubCmd % 32));
            return 1;
        }
        return d.Net()->SendRecord(&command, sizeof command);
    }
    if (m_nPort != DEV_PORT_USB)
        return 0;
    if (command.bCmd == 2) {
        ++m_nOpenCmdCount;
        std::lock_guard<std::mutex> guard(d.lock);
        d.lastQuery = std::chrono::steady_clock::now();
    }
    tagCMDPARA answer{};
    if (d.Control(USB_REQ_COMMAND, &command, sizeof command, &answer, sizeof answer) != sizeof answer) {
        if (command.bCmd == 2 && m_nOpenCmdCount.load() > 0)
            --m_nOpenCmdCount;
        return 0;
    }
    command.bAxis = answer.bAxis;
    if (command.bCmd == 1 && command.bSubCmd == 31) {
        m_dwZAxisWord = static_cast<DWORD>(command.lX);
        m_bZAxisByte = answer.bAxis;
    }
    return 1;
}

int CUSBDevCnnt::GetPara(int id, int* value) {
    Impl& d = *m_impl;
    if (id < 0 || id >= kParaIds || value == nullptr)
        return 0;
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.paraKnown[id])
        return 0;
    *value = d.paraValue[id];
    return 1;
}

int CUSBDevCnnt::SetPara(int id, int* value) {
    Impl& d = *m_impl;
    if (!d.open || m_nPort != DEV_PORT_USB || id < 0 || id >= kParaIds || value == nullptr)
        return 0;
    tagCMDPARA command{};
    command.bCmd = 1;
    command.bSubCmd = static_cast<uint8_t>(id);
    command.lX = *value;
    tagCMDPARA answer{};
    if (d.Control(USB_REQ_COMMAND, &command, sizeof command, &answer, sizeof answer) != sizeof answer)
        return 0;
    std::lock_guard<std::mutex> guard(d.lock);
    d.paraValue[id] = *value;
    d.paraKnown[id] = true;
    return 1;
}

// The axis' pulses of a revolution over its travel, both as the device holds them: a length becomes pulses
// on the two (MMToPulses), not on their binary quotient, as a job's conversion makes them.
bool CUSBDevCnnt::Impl::AxisRatio(int axis, motioncore::PulseRatio& ratio, double* perRev) {
    std::lock_guard<std::mutex> guard(lock);
    if (!hasParaBlock)
        return false;
    double pulses = 0;
    if (self.m_nPort == DEV_PORT_NET || self.m_nPort == DEV_PORT_NET_DRIVE) {
        tagNETAXISPARA group;
        if (!NetAxis(paraBlock, axis, group))
            return false;
        ratio = motioncore::NetAxisPulsesPerMM(group);
        pulses = group.wPulses;
    } else {
        double travelUnits = 0;
        if (!UsbAxis(paraBlock, axis, pulses, travelUnits))
            return false;
        ratio = motioncore::PulseRatio(pulses * kUsbTravelUnitsPerMm, travelUnits);
    }
    if (perRev != nullptr)
        *perRev = pulses;
    return true;
}

int CUSBDevCnnt::MM2Pulse(tagHELD mm, BYTE axis) {
    int pulses = 0;
    return MM2PulseFits(mm, axis, pulses) ? pulses : 0;
}

bool CUSBDevCnnt::MM2PulseFits(tagHELD mm, BYTE axis, int& pulses) {
    pulses = 0;
    motioncore::PulseRatio ratio;
    if (!m_impl->AxisRatio(axis, ratio))
        return false;
    // A command carries 32 signed bits: a count beyond them (or no number at all) would arrive wrapped.
    return motioncore::MMToPulsesFit(mm, ratio, pulses);
}

double CUSBDevCnnt::GetMaxSpeed() {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.hasParaBlock)
        return 0;
    if (m_nPort == DEV_PORT_NET || m_nPort == DEV_PORT_NET_DRIVE) {
        // The maximum speed of the first speed profile, after the 148-byte device record.
        int16_t top;
        std::memcpy(&top, d.paraBlock + DEV_NET_PARA_HEAD + kNetSpeedOffset, sizeof top);
        return top > 0 ? top : 0;
    }
    return WordAt(d.paraBlock, kUsbUpSpeedWord);
}

int CUSBDevCnnt::GetPulsePerCircle(int axis) {
    motioncore::PulseRatio ratio;
    double perRev = 0;
    if (!m_impl->AxisRatio(axis, ratio, &perRev))
        return 0;
    int pulses = 0; // a count the answer cannot hold is as no ratio
    if (!WholeFits<int>(perRev, WHOLE_TRUNCATE, pulses))
        return 0;
    return pulses;
}

int CUSBDevCnnt::GetAxisZNumber() {
    Impl& d = *m_impl;
    if (!d.open)
        return 0;
    if (m_nPort != DEV_PORT_USB)
        return 1;
    std::lock_guard<std::mutex> guard(d.lock);
    return std::max<int>(1, d.identity.zAxisCount);
}

// ---- position

int CUSBDevCnnt::QueryCorPos(int) {
    Impl& d = *m_impl;
    if (d.open && m_nPort == DEV_PORT_NET)
        return IsNetDeviceCnnt(); // a network controller reports its position on its own
    if (!d.open || m_nPort != DEV_PORT_USB)
        return 0;
    USB_POSITION_RECORD position{};
    if (d.Control(USB_REQ_POSITION, nullptr, 0, &position, sizeof position) != sizeof position)
        return 0;
    m_nWorkState = position.workState;
    std::lock_guard<std::mutex> guard(d.lock);
    if (std::memcmp(&position, &d.shown, offsetof(USB_POSITION_RECORD, workState)) != 0)
        d.positionChanged = true;
    d.position = position;
    return 1;
}

int CUSBDevCnnt::IsCorChange() {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> guard(d.lock);
    return d.positionChanged ? 1 : 0;
}

int CUSBDevCnnt::GetCurPos(double* xyz, int mode) {
    Impl& d = *m_impl;
    if (!d.open || xyz == nullptr || (mode != 2 && mode != 3))
        return 0;
    USB_POSITION_RECORD position;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        position = d.position;
        d.shown = position;
        d.positionChanged = false;
    }
    for (int axis = 0; axis < 3; ++axis) {
        motioncore::PulseRatio ratio;
        if (!d.AxisRatio(axis, ratio))
            return 0;
        const double pulses = mode == 3 ? position.machine[axis] : double(position.machine[axis]) - position.origin[axis];
        xyz[axis] = pulses * ratio.per / ratio.pulses;
    }
    return 1;
}

int CUSBDevCnnt::MoveTo(tagHELD x, tagHELD y, tagHELD z, int mode) {
    if (mode != 4 && mode != 5)
        return 0;
    tagCMDPARA command{};
    command.bCmd = 3;
    command.bSubCmd = static_cast<uint8_t>(mode);
    // Every coordinate must have its pulses: a lost one would read as 0, machine zero for mode 4.
    int pulses[3];
    const tagHELD mm[3] = {x, y, z}; // each with the kind its holder says
    for (int axis = 0; axis < 3; ++axis)
        if (!MM2PulseFits(mm[axis], static_cast<BYTE>(axis), pulses[axis]))
            return 0;
    command.lX = pulses[0];
    command.lY = pulses[1];
    command.lZ = pulses[2];
    return SendDeviceCommand(static_cast<HWND>(nullptr), command);
}

int CUSBDevCnnt::SetOrg(int kind) {
    Impl& d = *m_impl;
    if (!d.open || m_nPort != DEV_PORT_USB || !QueryCorPos(3))
        return 0;
    std::lock_guard<std::mutex> guard(d.lock);
    const bool xy = kind == 1 || kind == 3 || kind == 8 || kind == 9;
    const bool z = kind == 2 || kind == 3;
    for (int axis = 0; axis < 3; ++axis)
        if ((axis < 2 && xy) || (axis == 2 && z))
            d.storedOrigin[axis] = d.position.machine[axis];
    return xy || z ? 1 : 0;
}

int CUSBDevCnnt::GetOrgString(CStringArray& origins) {
    Impl& d = *m_impl;
    origins.RemoveAll();
    if (!d.open || m_nPort != DEV_PORT_USB)
        return 0;
    int32_t table[USB_ORIGIN_COUNT][3] = {};
    if (d.Control(USB_REQ_ORIGINS, nullptr, 0, table, sizeof table) != sizeof table)
        return 0;
    for (int i = 0; i < USB_ORIGIN_COUNT; ++i) {
        double mm[3] = {};
        for (int axis = 0; axis < 3; ++axis) {
            motioncore::PulseRatio ratio;
            mm[axis] = d.AxisRatio(axis, ratio) ? table[i][axis] * ratio.per / ratio.pulses : 0.0;
        }
        CString text;
        text.Format("%d: X%.2f Y%.2f Z%.2f", i + 1, mm[0], mm[1], mm[2]);
        origins.Add(text);
    }
    return static_cast<int>(origins.GetSize());
}

// ---- reports of a USB device

void CUSBDevCnnt::Impl::ReportLoop() {
    while (!stopThreads.load()) {
        tagCMDPARA report{};
        const int got = usb->ReadReport(report, kReportPollMs);
        if (got < 0) {
            self.m_bLinked = 0;
            return;
        }
        if (got == 0) {
            // Queries that no answer followed within the answer time count no more, so a waiting
            // query round goes on.
            std::lock_guard<std::mutex> guard(lock);
            if (self.m_nOpenCmdCount.load() > 0 && std::chrono::steady_clock::now() - lastQuery > kQueryAnswerTime)
                self.m_nOpenCmdCount = 0;
            continue;
        }
        if (report.bCmd == 1 || report.bCmd == 2) {
            {
                std::lock_guard<std::mutex> guard(lock);
                paraValue[report.bSubCmd] = report.lX;
                paraKnown[report.bSubCmd] = true;
            }
            self.m_dwParaFlag.fetch_or(1u << (report.bSubCmd % 32));
            if (report.bCmd == 2) {
                int open = self.m_nOpenCmdCount.load();
                while (open > 0 && !self.m_nOpenCmdCount.compare_exchange_weak(open, open - 1)) {
                }
            }
            continue;
        }
        tagCMDPARA* slot;
        {
            std::lock_guard<std::mutex> guard(lock);
            slot = &reports[nextReport];
            nextReport = (nextReport + 1) % kReportSlots;
            *slot = report;
        }
        Post(WM_USB_STATUS_REPORT, 0, reinterpret_cast<LPARAM>(slot));
    }
}

// ---- the device's disk

int CUSBDevCnnt::IsFileNameSearch() {
    return 0; // a listing is read whole by ReadFileList
}

int CUSBDevCnnt::GetFileNumber() {
    Impl& d = *m_impl;
    if (!d.open)
        return -1;
    if (m_nPort == DEV_PORT_USB) {
        DWORD count = 0;
        if (d.Control(USB_REQ_FILE_COUNT, nullptr, 0, &count, sizeof count) != sizeof count)
            return -1;
        return static_cast<int>(count);
    }
    if (m_nPort == DEV_PORT_DRIVE || m_nPort == DEV_PORT_NET_DRIVE) {
        // The files of the drive's root folder, the device files excepted.
        std::vector<USB_FILE_RECORD> files;
        std::error_code error;
        const std::string root = winport::NativePath(d.driveRoot.c_str());
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            std::error_code kind;
            if (!entry.is_regular_file(kind))
                continue;
            const CString name(winport::Utf8ToAcp(entry.path().filename().string().c_str()));
            if (jobupload_internal::IsDeviceFileName(name) || name.GetLength() >= 16)
                continue; // the device itself, and names no device file entry holds (transfers under way)
            USB_FILE_RECORD record{};
            record.index = static_cast<uint32_t>(files.size());
            std::error_code sizeError;
            const auto size = entry.file_size(sizeError);
            record.length = sizeError ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(size, 0xFFFFFFFFu));
            record.dateTime = jobupload_internal::PackedFileTime(entry.path().string());
            std::strncpy(record.name, name, sizeof record.name - 1);
            files.push_back(record);
        }
        if (error)
            return -1;
        std::lock_guard<std::mutex> guard(d.lock);
        d.files = files;
        return static_cast<int>(files.size());
    }
    return -1; // a network controller's list comes whole (UpdateCNCList)
}

int CUSBDevCnnt::ReadFileList(int count) {
    Impl& d = *m_impl;
    if (!d.open || count < 0)
        return 0;
    if (m_nPort != DEV_PORT_USB)
        return m_nPort == DEV_PORT_DRIVE || m_nPort == DEV_PORT_NET_DRIVE ? 1 : 0;
    std::vector<USB_FILE_RECORD> files;
    for (DWORD i = 0; i < static_cast<DWORD>(count); ++i) {
        USB_FILE_RECORD record{};
        if (d.Control(USB_REQ_FILE_ENTRY, &i, sizeof i, &record, sizeof record) != sizeof record)
            break;
        record.name[sizeof record.name - 1] = '\0';
        files.push_back(record);
    }
    std::lock_guard<std::mutex> guard(d.lock);
    d.files = files;
    return 1;
}

int CUSBDevCnnt::GetFileName(int index, char* name) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> guard(d.lock);
    if (name == nullptr || index < 0 || index >= static_cast<int>(d.files.size()))
        return 0;
    std::memcpy(name, d.files[index].name, sizeof d.files[index].name);
    return 1;
}

int CUSBDevCnnt::GetFileLength(int index, DWORD* bytes, DWORD* dateTime, DWORD* fileIndex) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> guard(d.lock);
    if (index < 0 || index >= static_cast<int>(d.files.size()))
        return 0;
    const USB_FILE_RECORD& record = d.files[index];
    if (bytes != nullptr)
        *bytes = record.length;
    if (dateTime != nullptr)
        *dateTime = record.dateTime;
    if (fileIndex != nullptr)
        *fileIndex = record.index;
    return 1;
}

void CUSBDevCnnt::FinishFileList() {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->files.clear();
}

int CUSBDevCnnt::DelSlctFile(HWND window, DWORD fileIndex, int, const char* name) {
    Impl& d = *m_impl;
    if (!d.open)
        return 0;
    if (window != nullptr)
        d.window = window;
    switch (m_nPort) {
    case DEV_PORT_USB: {
        USB_FILE_RECORD record{};
        record.index = fileIndex;
        if (name != nullptr)
            std::strncpy(record.name, name, sizeof record.name - 1);
        return d.Control(USB_REQ_FILE_DELETE, &record, sizeof record, nullptr, 0) >= 0 ? 1 : 0;
    }
    case DEV_PORT_DRIVE:
    case DEV_PORT_NET_DRIVE: {
        CString target;
        if (!IsPlainName(name) || !winport::SafeJoinPath(d.driveRoot.c_str(), name, target))
            return 0;
        if (jobupload_internal::IsDeviceFileName(name))
            return d.RefuseDeviceFileName();
        return ::DeleteFile(target) ? 1 : 0;
    }
    case DEV_PORT_NET:
        if (!IsPlainName(name) || !d.Net()->IsConnected())
            return 0;
        if (!FitsFileName(name, true))
            return d.RefuseName();
        return d.Net()->RequestDelete(d.target.drive, name) == 1 ? 1 : 0;
    default:
        return 0;
    }
}

int CUSBDevCnnt::FileNameMax(bool deleting) const {
    switch (m_nPort) {
    case DEV_PORT_NET:
        return deleting ? NetLink::DeleteNameMax() : NetLink::SendNameMax();
    default:
        // A USB controller's file entry, which its open request, its listing and its delete all carry; a
        // drive's listing shows only the names such an entry holds.
        static_assert(sizeof(USB_FILE_RECORD::name) == sizeof(USB_FILE_OPEN_RECORD::name));
        return static_cast<int>(sizeof(USB_FILE_RECORD::name)) - 1;
    }
}

bool CUSBDevCnnt::FitsFileName(const char* name, bool deleting) const {
    if (name == nullptr || std::strlen(name) > static_cast<size_t>(FileNameMax(deleting)))
        return false;
    if (m_nPort != DEV_PORT_NET)
        return true;
    if (!deleting)
        return NetLink::FitsSendName(name);
    // A network controller's delete request names a pattern: "*" or "?" would name other jobs too, and a
    // name of blanks alone may be read as none, which names every job.
    return NamesOneJob(name);
}

bool CUSBDevCnnt::NamesOneJob(const char* name) {
    return NetLink::NamesOneJob(name);
}

int CUSBDevCnnt::FormatDisk(HWND window) {
    Impl& d = *m_impl;
    if (!d.open || m_nPort != DEV_PORT_USB)
        return 0;
    if (window != nullptr)
        d.window = window;
    return d.Control(USB_REQ_FORMAT, nullptr, 0, nullptr, 0) >= 0 ? 1 : 0;
}

// in: the job, opened before the length in open was taken from it; closed here.
void CUSBDevCnnt::Impl::TransferToDisk(FILE* in, std::string target, USB_FILE_OPEN_RECORD open,
                                       bool toDrive) {
    // A drive's copy is written beside the target and takes its place only when whole, so that a failed
    // upload (a full card, a pulled drive) leaves the earlier copy of the name as it was.
    std::string part;
    FILE* out = toDrive ? OpenBeside(target, part) : nullptr;
    bool ok = in != nullptr && (!toDrive || out != nullptr) &&
              (toDrive || Control(USB_REQ_FILE_OPEN, &open, sizeof open, nullptr, 0) >= 0);
    long sent = 0;
    std::vector<BYTE> block(USB_FILE_CHUNK);
    while (ok && !stopThreads.load()) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got == 0) {
            ok = std::ferror(in) == 0;
            break;
        }
        ok = toDrive ? std::fwrite(block.data(), 1, got, out) == got
                     : Control(USB_REQ_FILE_DATA, block.data(), static_cast<int>(got), nullptr, 0) >= 0;
        if (ok) {
            sent += static_cast<long>(got);
            Post(WM_TRANS_SIZE, 0, sent);
        }
    }
    if (stopThreads.load())
        ok = false;
    if (in != nullptr)
        std::fclose(in);
    if (toDrive) {
        if (out != nullptr && std::fclose(out) != 0)
            ok = false;
        std::error_code error;
        if (ok) {
            std::filesystem::rename(part, target, error);
            ok = !error;
        }
        if (!ok && !part.empty())
            std::filesystem::remove(part, error);
    } else if (usb) {
        const DWORD keep = ok ? 1 : 0;
        if (Control(USB_REQ_FILE_CLOSE, &keep, sizeof keep, nullptr, 0) < 0)
            ok = false;
    }
    if (!ok) {
        self.m_nErrorKind = DEV_ERROR_TRANSFER;
        self.m_bError = 1;
        Post(WM_ERROR_REPORT, DEV_ERROR_TRANSFER, 0);
    }
    self.m_bTransfer = 0;
    self.m_bBusy = 0;
    Post(WM_TRANS_FINISH, ok ? 1 : 0, 0);
}

int CUSBDevCnnt::TransDataToDisk(HWND window, const char* path, const char* name, int jobFlag, int, int, int start) {
    Impl& d = *m_impl;
    if (!d.open || path == nullptr || !IsPlainName(name) || m_bTransfer.load() || !m_bLinked.load())
        return 0;
    if (window != nullptr)
        d.window = window;
    if (!FitsFileName(name, false))
        return d.RefuseName();
    const std::string source = winport::NativePath(path);
    std::error_code error;
    if (source.empty() || !std::filesystem::is_regular_file(source, error))
        return 0;
    if (m_nPort == DEV_PORT_NET) {
        NetLink& net = *d.Net();
        if (!net.IsConnected() || net.FileState() == jobupload_internal::NET_FILE_RUNNING ||
            !FitsTransferText(path) || !FitsTransferText(name))
            return 0;
        CString text;
        text.Format("%s|%c:%s", path, d.target.drive, name);
        std::lock_guard<std::mutex> starting(d.netStart);
        d.startName = name;
        d.startAfter = start != 0;
        m_bTransfer = 1;
        d.netBytesShown = 0;
        d.netTransfer = 1;
        if (!net.SendFile(text)) {
            d.netTransfer = -1;
            m_bTransfer = 0;
            return 0;
        }
        m_bError = 0;
        d.paused = 0;
        return 1;
    }
    if (d.transferThread.joinable())
        d.transferThread.join();
    // The job is opened here, once, and its length taken from that descriptor: the panel program may save
    // it again meanwhile (in place, with another length), and the controller must be told the length of
    // the bytes it is sent. The open holds the file's shared lock, so a save into the file itself waits
    // until the upload has read it; a save that replaces it leaves this descriptor on the bytes announced.
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, Closer> in(winport::OpenFileStream(source.c_str(), "rb")); // no pipe or device
    struct stat status {};
    if (!in || fstat(fileno(in.get()), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    USB_FILE_OPEN_RECORD open{};
    std::string target;
    if (m_nPort == DEV_PORT_USB) {
        std::strncpy(open.name, name, sizeof open.name - 1);
        if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > 0xFFFFFFFFu)
            return 0;
        open.length = static_cast<uint32_t>(status.st_size);
        open.jobFlag = jobFlag ? 1 : 0;
        open.start = start ? 1 : 0;
    } else if (m_nPort == DEV_PORT_DRIVE || m_nPort == DEV_PORT_NET_DRIVE) {
        // A new upload supersedes the error of the one before; a refusal below reports its own.
        m_bError = 0;
        m_nErrorKind = 0;
        if (jobupload_internal::IsDeviceFileName(name))
            return d.RefuseDeviceFileName();
        CString joined;
        if (!winport::SafeJoinPath(d.driveRoot.c_str(), name, joined))
            return 0;
        target = winport::NativePath(joined);
        if (target.empty() || target == source)
            return 0;
    } else {
        return 0;
    }
    m_bError = 0;
    m_bTransfer = 1;
    m_bBusy = 1;
    const bool toDrive = m_nPort != DEV_PORT_USB;
    FILE* job = in.release();
    d.transferThread =
        std::thread([&d, job, target, open, toDrive] { d.TransferToDisk(job, target, open, toDrive); });
    return 1;
}

int CUSBDevCnnt::IsJobSendFinish() {
    return m_bTransfer.load() ? 0 : 1;
}

int CUSBDevCnnt::StartWork(HWND window, DWORD fileIndex, int mode, const char* name) {
    Impl& d = *m_impl;
    if (!d.open)
        return 0;
    if (window != nullptr)
        d.window = window;
    if (m_nPort == DEV_PORT_USB) {
        const DWORD request[2] = {fileIndex, static_cast<DWORD>(mode)};
        if (d.Control(USB_REQ_START, request, sizeof request, nullptr, 0) < 0)
            return 0;
        m_nWorkState = DEV_WORK_RUNNING;
        return 1;
    }
    if (m_nPort == DEV_PORT_NET) {
        // The start text names the job; the caller's place is not looked up in the list the link last
        // received, which need not be the list the caller's row came from. No name, or a pattern, is no
        // job of the caller's.
        if (!NamesOneJob(name))
            return 0;
        CString text;
        text.Format("%d %c:/%s", mode, d.target.drive, name);
        d.QueueStart({std::string(name), std::string(text.GetString()), false});
        return 1;
    }
    return 0;
}

void CUSBDevCnnt::Impl::QueueStart(NetStart start) {
    {
        std::lock_guard<std::mutex> guard(startLock);
        starts.push_back(std::move(start));
    }
    RunStarts();
}

// The first start goes when no start waits on the link, and ends with its outcome; every start ends once,
// carried out or not, in startsEnded.
void CUSBDevCnnt::Impl::RunStarts() {
    if (!session)
        return;
    NetLink& net = *Net();
    std::lock_guard<std::mutex> guard(startLock);
    while (!starts.empty()) {
        NetStart& start = starts.front();
        int result = 0;
        if (start.id != 0) {
            result = net.StartOutcome(start.id);
            if (result == NetLink::kOutcomeWaiting)
                return;
        } else {
            const int sent = net.SendCommandString(start.text.c_str());
            if (sent == 1) {
                start.id = net.StartId();
                return;
            }
            if (sent == NetLink::kListRefusedPending) {
                if (start.since == 0)
                    start.since = StoredTick();
                if (TicksSince(start.since) < kStartWaitMs)
                    return;
            }
            result = sent;
        }
        startsEnded.push_back({start.job, result, start.afterSend});
        starts.pop_front();
        Post(WM_NET_REQUEST_ENDED, 1, 0);
    }
}

bool CUSBDevCnnt::TakeNetStartEnd(CString& job, int& result, bool& afterSend) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> guard(d.startLock);
    if (d.startsEnded.empty())
        return false;
    job = d.startsEnded.front().job.c_str();
    result = d.startsEnded.front().result;
    afterSend = d.startsEnded.front().afterSend;
    d.startsEnded.pop_front();
    return true;
}

int CUSBDevCnnt::PauseCurrJob(HWND window, DWORD fileIndex) {
    Impl& d = *m_impl;
    if (!d.open)
        return 0;
    if (window != nullptr)
        d.window = window;
    if (m_nPort == DEV_PORT_USB) {
        if (d.Control(USB_REQ_PAUSE, &fileIndex, sizeof fileIndex, nullptr, 0) < 0)
            return 0;
        m_nWorkState = DEV_WORK_PAUSED;
        return 1;
    }
    if (m_nPort == DEV_PORT_NET && d.session) {
        d.SendStop(std::string(), DEV_NET_PAUSE);
        return 1;
    }
    return 0;
}

int CUSBDevCnnt::StopNetJob(HWND window, int what, const char* job) {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.open || !d.session || (what != DEV_NET_PAUSE && what != DEV_NET_CANCEL))
        return 0;
    if (window != nullptr)
        d.window = window;
    d.SendStop(job != nullptr ? job : "", what);
    return 1;
}

// Sent at once; one the link refuses ends there, told like the others.
void CUSBDevCnnt::Impl::SendStop(const std::string& job, int what) {
    NetLink& net = *Net();
    const NetLink::Command command = what == DEV_NET_PAUSE ? NetLink::kCommandPause : NetLink::kCommandCancel;
    if (what == DEV_NET_CANCEL)
        net.CancelFile(); // the controller hears first that the transfer ends
    const int sent = what == DEV_NET_PAUSE ? net.SendPause() : net.SendCancel();
    {
        std::lock_guard<std::mutex> guard(startLock);
        NetStop stop{job, what, sent == 1 ? net.CommandId(command) : 0, sent == 1 ? DEV_NET_WAITING : sent};
        if (sent != 1) {
            stopsEnded.push_back(stop);
        } else {
            // The same command again, while the one before waits, goes as that one and ends with it.
            bool joined = false;
            for (const NetStop& waiting : stops)
                joined = joined || (waiting.what == what && waiting.id == stop.id && waiting.job == job);
            if (!joined)
                stops.push_back(stop);
            return;
        }
    }
    Post(WM_NET_REQUEST_ENDED, 2, 0);
}

// Every pause or cancel that ended moves to stopsEnded; a confirmed pause marks the job paused.
void CUSBDevCnnt::Impl::RunStops() {
    if (!session)
        return;
    NetLink& net = *Net();
    bool ended = false;
    bool reportsPaused = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        reportsPaused = (target.status & kStatusPaused) != 0;
    }
    {
        std::lock_guard<std::mutex> guard(startLock);
        for (auto it = stops.begin(); it != stops.end();) {
            const NetLink::Command command =
                it->what == DEV_NET_PAUSE ? NetLink::kCommandPause : NetLink::kCommandCancel;
            int result = net.CommandOutcome(command, it->id);
            if (result == NetLink::kOutcomeWaiting) {
                ++it;
                continue;
            }
            // A controller that reports itself paused carried the pause out, whatever became of its answer
            // (the link is closed around a paused job as soon as the controller says so).
            if (it->what == DEV_NET_PAUSE && result != DEV_NET_DONE && reportsPaused)
                result = DEV_NET_DONE;
            if (result == DEV_NET_DONE && it->what == DEV_NET_PAUSE)
                paused = 1;
            it->result = result;
            stopsEnded.push_back(*it);
            it = stops.erase(it);
            ended = true;
        }
    }
    if (ended)
        Post(WM_NET_REQUEST_ENDED, 2, 0);
}

bool CUSBDevCnnt::TakeNetStopEnd(CString& job, int& what, int& result) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> guard(d.startLock);
    if (d.stopsEnded.empty())
        return false;
    job = d.stopsEnded.front().job.c_str();
    what = d.stopsEnded.front().what;
    result = d.stopsEnded.front().result;
    d.stopsEnded.pop_front();
    return true;
}

// ---- network controllers

void CUSBDevCnnt::Impl::WatchLoop() {
    NetLink& net = session->Link();
    DWORD endedBulk = net.LastEndedBulkId();
    while (!stopThreads.load()) {
        // The window learns at once that a request ended (the outcome of the last one that did).
        const DWORD ended = net.LastEndedBulkId();
        if (ended != endedBulk) {
            endedBulk = ended;
            Post(WM_NET_REQUEST_ENDED, 0, 0);
        }
        const bool connected = net.IsConnected();
        self.m_bLinked = connected ? 1 : 0;
        NetDevice device;
        if (net.Device(net.CurrentXid(), device)) {
            std::lock_guard<std::mutex> guard(lock);
            target.status = device.status;
            target.type = device.type;
            target.name = device.name;
            self.m_nWorkState = (device.status & kStatusPaused) != 0    ? DEV_WORK_PAUSED
                                : (device.status & kStatusWorking) != 0 ? DEV_WORK_RUNNING
                                                                        : DEV_WORK_IDLE;
        }
        jobupload_internal::NetReports reports;
        net.TakeReports(reports);
        if (reports.position) {
            std::lock_guard<std::mutex> guard(lock);
            if (std::memcmp(position.machine, reports.xyz, sizeof reports.xyz) != 0)
                positionChanged = true;
            std::memcpy(position.machine, reports.xyz, sizeof reports.xyz);
        }
        if (reports.listChanged) {
            sysFileUpdate = 1;
            Post(WM_NET_CNC_FILE_CHANGE, NET_FILE_LIST_CHANGED, 0);
        }
        std::unique_lock<std::mutex> starting(netStart);
        if (netTransfer.load() == 1 && net.FileState() == jobupload_internal::NET_FILE_IDLE) {
            const int result = net.FileResult();
            self.m_bTransfer = 0;
            if (result == 0) {
                if (startAfter) {
                    CString text;
                    text.Format("%d %c:/%s", kStartOption, target.drive, startName.c_str());
                    QueueStart({startName, std::string(text.GetString()), true});
                }
                netTransfer = 0;
            } else {
                self.m_nErrorKind = result;
                self.m_bError = 1;
                netTransfer = -1;
                Post(WM_ERROR_REPORT, static_cast<WPARAM>(result), 0);
                // A job sent to run at once is offered for one more try, unless it was cancelled or was
                // that try already.
                if (startAfter && !net.WasCancelled() && startName != kRetryName)
                    Post(WM_NET_DRCT_RETRY, 0, 0);
            }
        }
        starting.unlock();
        RunStarts();
        RunStops();
        self.m_bBusy = self.m_bTransfer.load();
        std::this_thread::sleep_for(kWatchStep);
    }
}

int CUSBDevCnnt::IsNetDeviceCnnt() {
    Impl& d = *m_impl;
    return m_nPort == DEV_PORT_NET && d.session && d.Net()->IsConnected() ? 1 : 0;
}

int CUSBDevCnnt::IsNetDeviceBusy() {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.session)
        return 0;
    std::lock_guard<std::mutex> guard(d.lock);
    return m_bTransfer.load() || (d.target.status & kStatusWorking) != 0 ? 1 : 0;
}

int CUSBDevCnnt::IsPaused() {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.session)
        return 0;
    std::lock_guard<std::mutex> guard(d.lock);
    return d.paused.load() || (d.target.status & kStatusPaused) != 0 ? 1 : 0;
}

int CUSBDevCnnt::IsReadyToCnnt() {
    Impl& d = *m_impl;
    return m_nPort == DEV_PORT_NET && d.session && !d.Net()->IsRunning() ? 1 : 0;
}

int CUSBDevCnnt::ConnectNetCNC() {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.session || d.Net()->IsRunning())
        return 0;
    d.paused = 0;
    return d.Net()->Connect(d.target.ip, static_cast<WORD>(d.target.port), d.target.xid);
}

int CUSBDevCnnt::DisConnectNetCNC() {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.session)
        return 0;
    d.Net()->Disconnect();
    d.Net()->Stop();
    m_bLinked = 0;
    return 1;
}

int CUSBDevCnnt::GetNetDeviceStatusBits(DWORD* bits) {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.session || bits == nullptr)
        return 0;
    NetDevice device;
    if (!d.LinkedDevice(device))
        return 0;
    *bits = device.status;
    return 1;
}

long CUSBDevCnnt::GetNetFileTransBytes() {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.session)
        return -1;
    int state = d.netTransfer.load();
    if (state == 1) {
        // A transfer under way counts at least one byte, and its figure only grows: between the link
        // clearing its record and the watch thread seeing the end, the link has no figure to give.
        const long done = d.Net()->FileBytesDone();
        long shown = d.netBytesShown.load();
        while (done > shown && !d.netBytesShown.compare_exchange_weak(shown, done)) {
        }
        return std::max({done, shown, 1L});
    }
    if (state == 0 && d.netTransfer.compare_exchange_strong(state, -1))
        return 0; // the end of a transfer is reported once
    return -1;
}

int CUSBDevCnnt::UpdateCNCList(int) {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET)
        return 0;
    if (!d.session || !d.Net()->IsConnected())
        return DEV_LIST_REFUSED_NO_LINK;
    if (d.Net()->IsBulkActive())
        return DEV_LIST_REFUSED_PENDING;
    static_assert(jobupload_internal::NetLink::kListRefusedBusy == DEV_LIST_REFUSED_BUSY &&
                  jobupload_internal::NetLink::kListRefusedPending == DEV_LIST_REFUSED_PENDING &&
                  jobupload_internal::NetLink::kListRefusedNoLink == DEV_LIST_REFUSED_NO_LINK);
    return d.Net()->RequestFileList(d.target.drive);
}

int CUSBDevCnnt::RequestNetDelete(HWND window, const char* name) {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.open || !IsPlainName(name) || !FitsFileName(name, true))
        return 0;
    if (window != nullptr)
        d.window = window;
    if (!d.session || !d.Net()->IsConnected())
        return DEV_LIST_REFUSED_NO_LINK;
    return d.Net()->RequestDelete(d.target.drive, name);
}

DWORD CUSBDevCnnt::NetRequestId() {
    Impl& d = *m_impl;
    return m_nPort == DEV_PORT_NET && d.session ? d.Net()->BulkRequestId() : 0;
}

int CUSBDevCnnt::NetRequestOutcome(DWORD id, int* entries) {
    Impl& d = *m_impl;
    if (entries != nullptr)
        *entries = 0;
    if (m_nPort != DEV_PORT_NET || !d.session || id == 0)
        return DEV_NET_LINK_ENDED;
    static_assert(NetLink::kOutcomeWaiting == DEV_NET_WAITING && NetLink::kOutcomeWhole == DEV_NET_DONE &&
                  NetLink::kOutcomeBlockLost == DEV_NET_BLOCK_LOST &&
                  NetLink::kOutcomeNoAnswer == DEV_NET_NO_ANSWER &&
                  NetLink::kOutcomeStopped == DEV_NET_ANSWER_STOPPED &&
                  NetLink::kOutcomeLinkEnded == DEV_NET_LINK_ENDED);
    return d.Net()->BulkOutcome(id, entries);
}

int CUSBDevCnnt::UpdateNetProg(const char* path) {
    Impl& d = *m_impl;
    if (m_nPort != DEV_PORT_NET || !d.session || !FitsTransferText(path) || !d.Net()->IsConnected())
        return 0;
    std::lock_guard<std::mutex> starting(d.netStart);
    if (!d.Net()->SendFirmware(path))
        return 0;
    d.startAfter = false;
    m_bTransfer = 1;
    d.netBytesShown = 0;
    d.netTransfer = 1;
    return 1;
}

int CUSBDevCnnt::SetSysFileUpdate(int update) {
    return m_impl->sysFileUpdate.exchange(update);
}
