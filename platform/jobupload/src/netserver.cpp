// The network session and the discovery server of the public interface, on the library's link.
#include "jobupload.h"
#include "netlink.h"

#include <cstring>

using jobupload_internal::NetDevice;
using jobupload_internal::NetFile;
using jobupload_internal::NetLink;

// ---- CNetCNConnector

CNetCNConnector::CNetCNConnector() : m_link(new NetLink) {}

// Stop comes before the delete so the link is at rest when freed. The relay goes last, because
// SetNotifyWnd gave the link its handle.
CNetCNConnector::~CNetCNConnector() {
    m_link->Stop();
    delete m_link;
    jobupload_internal::DestroyRelayWindow(m_relay);
}

void CNetCNConnector::SendPause(BOOL) {
    m_link->SendPause();
}

void CNetCNConnector::SendCancel(BOOL) {
    // The controller is told first that the transfer ends (its close and error reports), so that it
    // takes the next job on this link; the cancel command's own drop of the host's side then finds
    // nothing open to drop.
    m_link->CancelFile();
    m_link->SendCancel();
}

namespace {
// Builds the list in the vector's order. An empty vector gives null, and the nodes belong to the
// caller, who frees them through DeleteFileList.
tagFileInfo* LinkedFiles(const std::vector<NetFile>& files) {
    tagFileInfo* head = nullptr;
    tagFileInfo** tail = &head;
    for (const NetFile& file : files) {
        tagFileInfo* node = new tagFileInfo{};
        node->dwSize = file.size;
        node->dwDateTime = file.dateTime;
        // The copy stops one byte short of the field. That byte stays zero from the node's
        // initialisation, so a longer name is cut but still terminated.
        std::strncpy(node->szName, file.name.c_str(), sizeof node->szName - 1);
        *tail = node;
        tail = &node->pNext;
    }
    return head;
}
} // namespace

tagFileInfo* CNetCNConnector::GetFileList() {
    std::vector<NetFile> files;
    m_link->FileList(files);
    return LinkedFiles(files);
}

tagFileInfo* CNetCNConnector::GetPartialFileList() {
    std::vector<NetFile> files;
    m_link->PartialFileList(files);
    return LinkedFiles(files);
}

void CNetCNConnector::DeleteFileList(tagFileInfo* list) {
    while (list != nullptr) {
        // The successor must be read before the node holding it is freed.
        tagFileInfo* next = list->pNext;
        delete list;
        list = next;
    }
}

void CNetCNConnector::SetListenner(CNetCNConnector* listener) {
    m_link->SetListener(listener != nullptr ? listener->m_link : nullptr);
}

void CNetCNConnector::SetNotifyWnd(HWND window) {
    // The old relay is kept until the link has the new handle. Destroying it first would leave the
    // link notifying a window that is gone.
    jobupload_internal::RelayWindow* old = m_relay;
    m_relay = window != nullptr ? jobupload_internal::CreateRelayWindow(window, WM_NET_CNC_FILE_CHANGE) : nullptr;
    m_link->SetNotify(jobupload_internal::RelayHandle(m_relay), jobupload_internal::UM_CNC_NOTIFY_RELAY);
    jobupload_internal::DestroyRelayWindow(old);
}

void CNetCNConnector::Stop() {
    m_link->Stop();
}

// ---- CNetServer

CNetServer::CNetServer() {
    jobupload_internal::RegisterServerLink(&m_Connector.Link());
}

CNetServer::~CNetServer() {
    // The link leaves the register before it stops and before m_Connector is destroyed, so the
    // register never holds a dead pointer. The connector's destructor calls Stop again, so a
    // repeated Stop must be harmless.
    jobupload_internal::UnregisterServerLink(&m_Connector.Link());
    m_Connector.Stop();
}

void CNetServer::SetLoaclBindIP(const char* address) {
    m_bindAddress = address != nullptr ? address : "";
    // Zero is passed on for null, empty or unparsable text alike. A parsed address goes to the
    // link in host byte order.
    DWORD bind = 0;
    if (!m_bindAddress.empty()) {
        in_addr parsed{};
        if (inet_pton(AF_INET, m_bindAddress.c_str(), &parsed) == 1)
            bind = ntohl(parsed.s_addr);
    }
    m_Connector.Link().SetBindAddress(bind);
}

void CNetServer::SetControllerPort(WORD port) {
    m_Connector.Link().SetControllerPort(port);
}

void CNetServer::SetBroadcastAddress(DWORD address) {
    m_Connector.Link().SetBroadcastAddress(address);
}

// A repeated call while the link runs returns 1 without probing again. The probe goes out only
// after discovery has started.
int CNetServer::Start() {
    NetLink& link = m_Connector.Link();
    if (link.IsRunning())
        return 1;
    if (!link.StartDiscovery())
        return 0;
    link.ProbeNow(1000);
    return 1;
}

void CNetServer::Stop() {
    m_Connector.Stop();
}

// Reports each difference once, since the call stores the signature it compares. With 5 stored,
// readings of 5, 7, 7 return 0, 1, 0, so a second poller would miss the change.
int CNetServer::RefreshOnLineCNC() {
    const DWORD signature = m_Connector.Link().ListSignature();
    if (signature == m_lastSignature)
        return 0;
    m_lastSignature = signature;
    return 1;
}

int CNetServer::GetCNCCount() {
    return m_Connector.Link().DeviceCount();
}

int CNetServer::GetCNCName(int index, char* name, DWORD* xid) {
    NetDevice device;
    if (!m_Connector.Link().DeviceAt(index, device))
        return 0;
    if (name != nullptr) {
        // The caller's buffer must hold 32 bytes: up to 31 characters and the terminator.
        std::memset(name, 0, 32);
        std::strncpy(name, device.name.c_str(), 31);
    }
    if (xid != nullptr)
        *xid = device.xid;
    return 1;
}

int CNetServer::GetOnLineCNCIP(DWORD xid, DWORD* ip) {
    NetDevice device;
    if (!m_Connector.Link().Device(xid, device))
        return 0;
    if (ip != nullptr)
        *ip = device.ip;
    return 1;
}

int CNetServer::GetCNCBaseParasbyXID(char* idText, int* type, int* x, int* y, int* z, DWORD xid) {
    NetDevice device;
    NetLink& link = m_Connector.Link();
    if (!link.Device(xid, device))
        return 0;
    // A known device without settings still returns 1, with an empty idText and zero lengths.
    BYTE entry[DEV_NET_PARA_BYTES] = {};
    const bool settings = link.Settings(xid, entry);
    // The settings record's machine name and axis lengths, as the link's parameter report shows them.
    const auto word = [&entry](int offset) { return static_cast<int>(entry[offset] | (entry[offset + 1] << 8)); };
    if (idText != nullptr) {
        std::memset(idText, 0, 16);
        if (settings)
            std::memcpy(idText, entry + DEV_NET_PARA_HEAD, 15);
    }
    if (type != nullptr)
        *type = static_cast<int>(device.type);
    // Words are stored low byte first and read unsigned: bytes 0x2C, 0x01 at offset 50 give 44 +
    // 256 = 300.
    if (x != nullptr)
        *x = settings ? word(50) : 0;
    if (y != nullptr)
        *y = settings ? word(58) : 0;
    if (z != nullptr)
        *z = settings ? word(66) : 0;
    return 1;
}
