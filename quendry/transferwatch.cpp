/*
 * Ties a connector's file transfer to the one watch that started it, through a table shared by all
 * watches. Start enters the watch there once SendFile has accepted the transfer, and Poll reports
 * progress until the connector's file state is no longer above 0. Release takes the entry out
 * again, whether it is reached from Poll, Cancel or the destructor.
 */
#include "transferwatch.h"

#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/ratemeter.h"

#include <map>
#include <mutex>

namespace {

// The watch that follows a transfer of each connector (at most one per connector).
std::mutex g_ownersLock;
std::map<const CNetCNConnector*, const CTransferWatch*> g_owners;

} // namespace

CTransferWatch::CTransferWatch(CNetCNConnector* connector)
    : m_connector(connector != nullptr ? connector : &g_MainConnector) {}

CTransferWatch::~CTransferWatch() {
    // The transfer itself is not cancelled here and may run on; the connector's file state then
    // still keeps other watches from starting.
    Release();
}

void CTransferWatch::Release() {
    if (!m_watching)
        return;
    m_watching = false;
    std::lock_guard<std::mutex> lock(g_ownersLock);
    auto it = g_owners.find(m_connector);
    if (it != g_owners.end() && it->second == this)
        g_owners.erase(it);
}

bool CTransferWatch::IsConnectorBusy() const {
    return m_connector->GetFileState() > 0;
}

bool CTransferWatch::Start(const char* text, int operation) {
    if (m_watching || text == nullptr)
        return false;
    {
        // The lock is held from the check to the entry, so two watches cannot both find the
        // connector free.
        std::lock_guard<std::mutex> lock(g_ownersLock);
        if (g_owners.count(m_connector) != 0)
            return false;
        if (IsConnectorBusy())
            return false;
        if (m_connector->SendFile(text, operation) == 0)
            return false;
        g_owners[m_connector] = this;
    }
    m_watching = true;
    return true;
}

void CTransferWatch::Cancel() {
    if (!m_watching)
        return;
    m_connector->CancelFileTransfer();
    Release();
}

TransferWatchStep CTransferWatch::Poll() {
    TransferWatchStep step;
    if (!m_watching)
        return step;
    if (m_connector->GetFileState() > 0) {
        step.event = TRANSFER_RUNNING;
        const long done = m_connector->GetFileBytesDone();
        step.bytesDone = done > 0 ? done : 0;
        step.rate = m_connector->GetTxRate();
        return step;
    }
    // Read before Release: a watch started afterwards would reset this result.
    step.result = m_connector->GetFileResult();
    step.event = step.result == FC_FILE_OK ? TRANSFER_SUCCEEDED : TRANSFER_FAILED;
    Release();
    return step;
}

CString FormatTransferRate(double bytesPerSecond) {
    CString text;
    text.Format("%sB/s", FormatByteRate(bytesPerSecond).GetString());
    return text;
}
