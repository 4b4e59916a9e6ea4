// The library's side of the station's link code: every call goes to one connector of the link, so a
// network controller hears exactly what the station sends it.
#include "netlink.h"

#include "cmdpara.h"
#include "netcncdriver/cnccommandrecord.h"
#include "netcncdriver/netcnconnector.h"

#include <cstring>

// A device command goes to a network controller as the link's command record, byte for byte.
static_assert(sizeof(tagCMDPARA) == sizeof(CNC_COMMAND_RECORD));
// SendRecord passes its bytes on uninterpreted, so two fields that swapped places would still
// compile and still match in size. The offsets catch what the size check cannot.
static_assert(offsetof(tagCMDPARA, bSubCmd) == offsetof(CNC_COMMAND_RECORD, sub) &&
              offsetof(tagCMDPARA, bAxis) == offsetof(CNC_COMMAND_RECORD, arg1) &&
              offsetof(tagCMDPARA, nStyle) == offsetof(CNC_COMMAND_RECORD, arg2) &&
              offsetof(tagCMDPARA, lX) == offsetof(CNC_COMMAND_RECORD, value) &&
              offsetof(tagCMDPARA, lY) == offsetof(CNC_COMMAND_RECORD, more));
// Settings and WriteSettings copy this many bytes through a bare BYTE pointer with no length. If
// the entry grew, they would run past the 284 bytes that callers are told to provide.
static_assert(sizeof(CNC_CONFIG_ENTRY) == 284);
// The number is repeated in netlink.h so that its users need not include the link's headers.
// RelayWindow's message map uses the link's constant, so the two must stay equal.
static_assert(jobupload_internal::UM_CNC_NOTIFY_RELAY == UM_CNC_NOTIFY);

namespace jobupload_internal {

namespace {

// Where the firmware goes in the controller's flash (as the station's upgrade sends it).
constexpr DWORD kFirmwareFlashBase = 0x28000;
// BulkOutcome and CommandOutcome hand the link's result number to the caller without translating
// it, which works only while both sets of values agree.
static_assert(NetLink::kOutcomeWhole == CNC_BULK_WHOLE && NetLink::kOutcomeBlockLost == CNC_BULK_BLOCK_LOST &&
              NetLink::kOutcomeNoAnswer == CNC_BULK_NO_ANSWER &&
              NetLink::kOutcomeStopped == CNC_BULK_ANSWER_STOPPED &&
              NetLink::kOutcomeLinkEnded == CNC_BULK_LINK_ENDED);
static_assert(int{CNC_COMMAND_ANSWERED} == NetLink::kOutcomeWhole &&
              int{CNC_COMMAND_NO_ANSWER} == NetLink::kOutcomeNoAnswer &&
              int{CNC_COMMAND_LINK_ENDED} == NetLink::kOutcomeLinkEnded);
// SendPause, SendCancel and SendCommandString turn the link's "sent" into 1 and return anything
// else unchanged, so the refusal codes must equal the library's own.
static_assert(NetLink::kListRefusedPending == CNC_COMMAND_REFUSED_PENDING &&
              NetLink::kListRefusedNoLink == CNC_COMMAND_REFUSED_NO_LINK && CNC_COMMAND_REFUSED == 0);

// Copies a link profile into the library's own type. The name may fill its array without a
// terminator, hence strnlen. Any drive letter other than U or u becomes 'S', so an unset drive
// reads as 'S' too.
NetDevice FromProfile(const CNC_PROFILE& profile) {
    NetDevice device;
    device.xid = profile.xid;
    device.ip = profile.ip;
    device.port = profile.port;
    device.type = profile.type;
    device.status = profile.status;
    device.xMax = profile.xMax;
    device.yMax = profile.yMax;
    device.zMax = profile.zMax;
    device.name.assign(profile.name, strnlen(profile.name, sizeof profile.name));
    device.drive = profile.drive[0] == 'U' || profile.drive[0] == 'u' ? 'U' : 'S';
    return device;
}

} // namespace

// Defined here and only declared in netlink.h, which keeps the connector's type out of that
// header. NetLink owns it from constructor to destructor.
struct NetLink::Station {
    CNetCNConnector connector;
};

NetLink::NetLink() : m_station(new Station) {}

// The connector is stopped while it is still whole, and deleted only afterwards.
NetLink::~NetLink() {
    m_station->connector.Stop();
    delete m_station;
}

void NetLink::SetControllerPort(WORD port) {
    m_station->connector.SetControllerPort(port);
}

void NetLink::SetBroadcastAddress(DWORD address) {
    m_station->connector.SetBroadcastAddress(address);
}

void NetLink::SetBindAddress(DWORD address) {
    m_station->connector.SetBindAddress(address);
}

void NetLink::SetNotify(HWND window, UINT message) {
    m_station->connector.SetNotifyWindow(window, message);
}

void NetLink::SetListener(NetLink* listener) {
    m_station->connector.SetListenner(listener != nullptr ? &listener->m_station->connector : nullptr);
}

// A second call while the connector runs reports success and starts nothing.
int NetLink::StartDiscovery() {
    if (m_station->connector.IsRunning())
        return 1;
    return m_station->connector.StartThread(0);
}

// Only address, port and xid are filled in; the rest of the profile goes to the link as zeros.
int NetLink::Connect(DWORD ip, WORD port, DWORD xid) {
    CNC_PROFILE target{};
    target.ip = ip;
    target.port = port;
    target.xid = xid;
    return m_station->connector.Connect(&target) == 1 ? 1 : 0;
}

int NetLink::Disconnect() {
    const int result = m_station->connector.Disconnect();
    return result == 2 ? 1 : 0;
}

void NetLink::Stop() {
    m_station->connector.Stop();
}

bool NetLink::IsRunning() const {
    return m_station->connector.IsRunning();
}

bool NetLink::IsConnected() {
    return m_station->connector.GetDeviceState() == FC_STATE_CONNECTED;
}

int NetLink::DeviceCount() {
    return m_station->connector.GetDeviceCount();
}

bool NetLink::DeviceAt(int index, NetDevice& device) {
    CNC_PROFILE profile{};
    if (!m_station->connector.GetDeviceAt(index, &profile))
        return false;
    device = FromProfile(profile);
    return true;
}

bool NetLink::Device(DWORD xid, NetDevice& device) {
    CNC_PROFILE profile{};
    if (!m_station->connector.GetDeviceInfo(xid, &profile))
        return false;
    device = FromProfile(profile);
    return true;
}

DWORD NetLink::CurrentXid() {
    return m_station->connector.GetCurrentXID();
}

// The buffer must hold 284 bytes. It is left untouched when the link has no settings for the xid,
// so the caller must go by the return value.
bool NetLink::Settings(DWORD xid, BYTE* entry) {
    CNC_CONFIG_ENTRY config{};
    if (!m_station->connector.GetDeviceConfig(xid, &config))
        return false;
    std::memcpy(entry, &config, sizeof config);
    return true;
}

void NetLink::RequestSettings() {
    m_station->connector.RequestDeviceConfig(FALSE);
}

void NetLink::WriteSettings(const BYTE* entry) {
    CNC_CONFIG_ENTRY config;
    std::memcpy(&config, entry, sizeof config);
    m_station->connector.SendDeviceConfig(&config);
}

// A 32-bit FNV-1a hash over the count and then, in list order, the xid, address, name and settings
// of each controller. A reordered list therefore normally gives another number too. Status bits
// are not mixed in, so a controller that merely changes state leaves the signature as it was.
DWORD NetLink::ListSignature() {
    DWORD signature = 2166136261u;
    const auto mix = [&signature](const void* data, size_t length) {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        for (size_t i = 0; i < length; ++i)
            signature = (signature ^ bytes[i]) * 16777619u;
    };
    const int count = m_station->connector.GetDeviceCount();
    mix(&count, sizeof count);
    for (int i = 0; i < count; ++i) {
        CNC_PROFILE profile{};
        // The list can shrink between the count and this look; an entry that is gone is skipped.
        if (!m_station->connector.GetDeviceAt(i, &profile))
            continue;
        mix(&profile.xid, sizeof profile.xid);
        mix(&profile.ip, sizeof profile.ip);
        mix(profile.name, sizeof profile.name);
        CNC_CONFIG_ENTRY config{};
        const int hasSettings = m_station->connector.GetDeviceConfig(profile.xid, &config);
        // Mixed in even when there are no settings, so that their first arrival or their loss
        // counts as a change by itself.
        mix(&hasSettings, sizeof hasSettings);
        if (hasSettings)
            mix(&config.settings, sizeof config.settings);
    }
    return signature;
}

namespace {
WORD CommandPacket(NetLink::Command command) {
    return command == NetLink::kCommandPause    ? FC_PACKET_TYPE_PAUSE
           : command == NetLink::kCommandCancel ? FC_PACKET_TYPE_CANCEL
                                                : FC_PACKET_TYPE_START;
}
} // namespace

int NetLink::SendPause() {
    const int sent = m_station->connector.SendPause(FALSE);
    return sent == CNC_COMMAND_SENT ? 1 : sent;
}

void NetLink::SendResume() {
    m_station->connector.SendResume(FALSE);
}

// The flag goes up before the command is sent, so whoever sees the transfer end during the call
// already finds WasCancelled true. It stays set when the command is refused, and the next SendFile
// or SendFirmware clears it.
int NetLink::SendCancel() {
    m_cancelled = true;
    const int sent = m_station->connector.SendCancel(FALSE);
    return sent == CNC_COMMAND_SENT ? 1 : sent;
}

int NetLink::SendRecord(const void* record, int length) {
    return m_station->connector.SendData(1, 1, record, length) > 0 ? 1 : 0;
}

int NetLink::SendCommandString(const char* text) {
    // Only a text that went out counts: one refused while the last still waits for its answer is not sent.
    const int sent = m_station->connector.SendCommandString(text, static_cast<int>(std::strlen(text)), FALSE);
    return sent == CNC_COMMAND_SENT ? 1 : sent;
}

DWORD NetLink::StartId() {
    return CommandId(kCommandStart);
}

int NetLink::StartOutcome(DWORD id) {
    return CommandOutcome(kCommandStart, id);
}

DWORD NetLink::CommandId(Command command) {
    return m_station->connector.GetCommandId(CommandPacket(command));
}

// Only the latest outcome of each kind is kept, and identifiers are taken to grow. With outcome 7
// kept, asking for 7 gives its result, 5 gives kOutcomeNoAnswer and 8 gives kOutcomeWaiting. An
// identifier that was never sent can thus read as waiting, so pass only what CommandId returned
// after a successful send.
int NetLink::CommandOutcome(Command command, DWORD id) {
    CNC_BULK_OUTCOME outcome{};
    const bool any = m_station->connector.GetCommandOutcome(CommandPacket(command), &outcome) != 0;
    if (any && outcome.requestId == id)
        return outcome.result;
    // A later one of the kind has ended: this one ended before it, its outcome no longer kept.
    if (any && outcome.requestId > id)
        return kOutcomeNoAnswer;
    return kOutcomeWaiting;
}

DWORD NetLink::BulkRequestId() {
    return m_station->connector.GetBulkRequestId();
}

// Unlike CommandOutcome, this asks the link whether the request is still running, so an identifier
// that is neither running nor last ended gives kOutcomeNoAnswer instead of waiting. entries may be
// null; otherwise it is set on every path, to 0 unless the outcome found belongs to id.
int NetLink::BulkOutcome(DWORD id, int* entries) {
    CNetCNConnector& connector = m_station->connector;
    if (entries != nullptr)
        *entries = 0;
    // The running request is looked at before the outcome: one that ends between the two looks has its
    // outcome in place by the second.
    if (connector.IsBulkActive() != 0 && connector.GetBulkRequestId() == id)
        return kOutcomeWaiting;
    CNC_BULK_OUTCOME outcome{};
    if (!connector.GetBulkOutcome(&outcome) || outcome.requestId != id)
        return kOutcomeNoAnswer; // ended, and a later request's outcome has taken the place of its own
    if (entries != nullptr)
        *entries = outcome.entries;
    return outcome.result;
}

DWORD NetLink::LastEndedBulkId() {
    CNC_BULK_OUTCOME outcome{};
    return m_station->connector.GetBulkOutcome(&outcome) ? outcome.requestId : 0;
}

// The link hands over a linked list that must be given back through FreeFileList. Names and
// numbers are copied out first, so files stays valid after that.
void NetLink::PartialFileList(std::vector<NetFile>& files) {
    files.clear();
    int count = 0;
    CNC_FILE_ENTRY* head = m_station->connector.GetPartialFileList(&count);
    for (const CNC_FILE_ENTRY* entry = head; entry != nullptr; entry = entry->next)
        files.push_back({std::string(entry->name, strnlen(entry->name, sizeof entry->name)), entry->size,
                         entry->dateTime});
    CNetCNConnector::FreeFileList(head);
}

int NetLink::RequestFileList(char drive) {
    // 1, or why the link refused it (a job running, another request still running, no link).
    switch (m_station->connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, drive, nullptr, FALSE)) {
    case CNC_BULK_SENT:
        return 1;
    case CNC_BULK_REFUSED_BUSY:
        return kListRefusedBusy;
    case CNC_BULK_REFUSED_PENDING:
        return kListRefusedPending;
    default:
        return kListRefusedNoLink;
    }
}

// Empties the link's receive queue. Later position reports overwrite earlier ones, so the newest
// wins, while listChanged stays set once seen. Nothing in reports is cleared here: start with a
// fresh NetReports, or old flags will look new.
void NetLink::TakeReports(NetReports& reports) {
    CNetCNConnector& connector = m_station->connector;
    BYTE block[kCncReceiveBufferBytes];
    while (connector.HasReceivedData() > 0) {
        DWORD type = 0, parameter = 0;
        const int length = connector.ReceiveData(&type, &parameter, block, sizeof block);
        // Leaves the loop when a block cannot be read, even if the link still claims to have data;
        // otherwise the loop could spin on it.
        if (length <= 0)
            break;
        for (const CNC_REPORT& report : ReadCncReports(block, length)) {
            if (report.type == CNC_REPORT_STATUS) {
                reports.position = true;
                reports.xyz[0] = report.x;
                reports.xyz[1] = report.y;
                reports.xyz[2] = report.z;
            } else if (report.type == CNC_REPORT_JOB_LIST_CHANGED) {
                reports.listChanged = true;
            }
        }
    }
}

bool NetLink::IsBulkActive() {
    return m_station->connector.IsBulkActive() != 0;
}

// Works as PartialFileList does, but also tells whether there was a list. A list without entries
// gives false, just like no list.
bool NetLink::FileList(std::vector<NetFile>& files) {
    files.clear();
    int count = 0;
    CNC_FILE_ENTRY* head = m_station->connector.GetFileList(&count, nullptr, nullptr);
    for (const CNC_FILE_ENTRY* entry = head; entry != nullptr; entry = entry->next)
        files.push_back({std::string(entry->name, strnlen(entry->name, sizeof entry->name)), entry->size,
                         entry->dateTime});
    CNetCNConnector::FreeFileList(head);
    return head != nullptr;
}

// The flag is cleared before the transfer starts, so a cancel that arrives once it runs is not
// wiped out.
int NetLink::SendFile(const char* text) {
    m_cancelled = false;
    return m_station->connector.SendFile(text, FC_FILE_OP_PUT);
}

int NetLink::SendFirmware(const char* path) {
    m_cancelled = false;
    CString text;
    // The flash address stands where an ordinary transfer has its target name, and F where it has
    // the drive: "fw.bin" becomes "fw.bin|F:0x28000".
    text.Format("%s|F:0x%05X", path, static_cast<UINT>(kFirmwareFlashBase));
    return m_station->connector.SendFile(text, FC_FILE_OP_PUT);
}

int NetLink::FileState() {
    return m_station->connector.GetFileState() > 0 ? NET_FILE_RUNNING : NET_FILE_IDLE;
}

int NetLink::FileResult() {
    return m_station->connector.GetFileResult();
}

long NetLink::FileBytesDone() {
    return m_station->connector.GetFileBytesDone();
}

void NetLink::CancelFile() {
    m_cancelled = true;
    m_station->connector.CancelFileTransfer();
}

} // namespace jobupload_internal

// ---- the relay window and the servers' controllers

#include "common/pagewindowregistry.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace jobupload_internal {

// Stands between the link and the target window so that texts are freed here and the target
// receives bare event codes. It is created without WS_VISIBLE and belongs to the thread that
// constructs it, which must pump messages for notifications to arrive.
class RelayWindow : public CWnd {
public:
    RelayWindow(HWND target, UINT message) : m_target(target), m_message(message) {
        CreateEx(0, nullptr, "jobupload relay", WS_OVERLAPPED, CRect(0, 0, 1, 1), nullptr, 0);
    }
    ~RelayWindow() override {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    // A text notification carries its text in lParam and this handler must free it, so it is never
    // passed on. The four forwarded codes are posted with lParam 0, which leaves the target
    // nothing to release. Other codes are dropped.
    LRESULT OnNotify(WPARAM code, LPARAM lParam) {
        if (code == CNC_NOTIFY_TEXT) {
            FreePostedText(lParam);
            return 0;
        }
        if (code == CNC_NOTIFY_DEVICE_LIST || code == CNC_NOTIFY_CONNECTED || code == CNC_NOTIFY_FILE_CLOSED ||
            code == CNC_NOTIFY_FILE_LIST)
            ::PostMessage(m_target, m_message, code, 0);
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    HWND m_target;
    UINT m_message;
};

BEGIN_MESSAGE_MAP(RelayWindow, CWnd)
ON_MESSAGE(UM_CNC_NOTIFY, &RelayWindow::OnNotify)
END_MESSAGE_MAP()

RelayWindow* CreateRelayWindow(HWND target, UINT message) {
    return new RelayWindow(target, message);
}

// Freeing a posted text takes a trip through OnNotify, so the queue is pumped while the window
// still exists. Call it on the thread that created the relay, after the link has stopped notifying
// it: a text posted after the pump would be lost with the window.
void DestroyRelayWindow(RelayWindow* relay) {
    if (relay == nullptr)
        return;
    winport::PumpUntilIdle(); // no posted text may stay behind
    delete relay;
}

HWND RelayHandle(RelayWindow* relay) {
    return relay != nullptr ? relay->GetSafeHwnd() : nullptr;
}

// Negative results concern the state of the link, so the same request may succeed later. 0 means
// the name itself was turned down, and queueing it again would not help.
int NetLink::RequestDelete(char drive, const char* name) {
    // One bulk request runs on the link at a time; only a request that went out counts.
    switch (m_station->connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, drive, name, FALSE)) {
    case CNC_BULK_SENT:
        return 1;
    case CNC_BULK_REFUSED_BUSY:
        return kListRefusedBusy;
    case CNC_BULK_REFUSED_PENDING:
        return kListRefusedPending;
    case CNC_BULK_REFUSED_NAME:
    case CNC_BULK_REFUSED_NO_JOB:
        return 0;
    default:
        return kListRefusedNoLink;
    }
}

int NetLink::DeleteNameMax() {
    return kCncBulkNameMax;
}

bool NetLink::NamesOneJob(const char* name) {
    return name != nullptr && CncNamesOneJob(name, std::strlen(name));
}

bool NetLink::FitsSendName(const char* name) {
    return FCQ_FitsJobName(name);
}

int NetLink::SendNameMax() {
    return FC_JOB_NAME_MAX;
}

// Blocks the calling thread in 1 ms steps while the local port is still 0, which is how an
// unopened socket shows. The wait also ends early if the connector stops running.
void NetLink::ProbeNow(DWORD timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_station->connector.GetLocalPort() == 0 && m_station->connector.IsRunning() &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop may have ended by timeout or by a stopped connector, so the port is checked again;
    // without one, nothing is sent and the caller is not told.
    if (m_station->connector.GetLocalPort() == 0)
        return;
    m_station->connector.SendDiscovery();
    m_station->connector.RequestDeviceConfig(FALSE);
}

namespace {
std::mutex g_serversLock;
// Pointers the list does not own, guarded by g_serversLock. A link must be unregistered before it
// is destroyed.
std::vector<NetLink*> g_servers;
} // namespace

void RegisterServerLink(NetLink* link) {
    std::lock_guard<std::mutex> lock(g_serversLock);
    g_servers.push_back(link);
}

// Waits for a search in progress, so once it returns FindKnownController no longer touches the
// link. It removes every copy of the pointer, and an unknown link is no error.
void UnregisterServerLink(NetLink* link) {
    std::lock_guard<std::mutex> lock(g_serversLock);
    g_servers.erase(std::remove(g_servers.begin(), g_servers.end(), link), g_servers.end());
}

// Links are searched in order of registration, each by xid first and then by exact name, so a name
// match on an earlier link comes before an xid match on a later one. An xid of 0 or an empty name
// skips that test. The lock is held throughout to keep the links registered while they are used.
// On false, device may hold the last controller looked at.
bool FindKnownController(DWORD xid, const char* name, NetDevice& device) {
    std::lock_guard<std::mutex> lock(g_serversLock);
    for (NetLink* link : g_servers) {
        if (xid != 0 && link->Device(xid, device))
            return true;
        if (name == nullptr || *name == '\0')
            continue;
        for (int i = 0; i < link->DeviceCount(); ++i)
            if (link->DeviceAt(i, device) && device.name == name)
                return true;
    }
    return false;
}

} // namespace jobupload_internal
