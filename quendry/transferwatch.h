// How a station page follows a file transfer that it started on a connector (the remote-jobs page's job
// upload, the firmware page's flash upload): start it, look at it from the page's timer, cancel it.
//
// The connector runs one transfer at a time and keeps one result for it, the result of the last transfer.
// Opening a new transfer resets that result, so a second page that started its transfer while the first
// one's was still closing (or had just ended and not yet been looked at) would make the first page read
// the newcomer's result as its own. A watch therefore refuses to start while the connector still runs a
// transfer or while another watch of the same connector still follows one; its own end is reported once
// and only after the connector shows the transfer over.
//
// Poll, called from the page's timer:
//   idle      nothing is followed;
//   running   the transfer runs: bytes done and the average send rate;
//   succeeded the transfer is over and its result is FC_FILE_OK;
//   failed    the transfer is over with any other result (the session ended, the controller refused or
//             closed the file, the file time-out, an ERR, a read error), carried in `result`.
// After succeeded or failed the watch is idle again. Cancel ends the following at once: a cancelled
// transfer is never reported (the user asked for it), but the connector may still be closing it, which
// IsConnectorBusy shows, and no watch starts until it has closed.
//
// Everything runs on the user interface thread; the connector's own locks cover its network thread.
#pragma once

#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/netcnconnector.h"
#include "winport.h"

enum TransferWatchEvent {
    TRANSFER_IDLE = 0,
    TRANSFER_RUNNING = 1,
    TRANSFER_SUCCEEDED = 2,
    TRANSFER_FAILED = 3,
};

struct TransferWatchStep {
    TransferWatchEvent event = TRANSFER_IDLE;
    long bytesDone = 0; // bytes sent (or received) so far; running only
    double rate = 0.0;  // bytes per second, the connector's average; running only
    int result = 0;     // the connector's file result once over (FC_FILE_OK or a negative FC_FILE_ code)
};

class CTransferWatch {
public:
    // null: the main connector.
    explicit CTransferWatch(CNetCNConnector* connector = nullptr);
    ~CTransferWatch();
    CTransferWatch(const CTransferWatch&) = delete;
    CTransferWatch& operator=(const CTransferWatch&) = delete;

    // Starts a transfer with the connector's SendFile text ("<local path>|<drive>:<name>", or a flash
    // designator). False, with nothing started, while the connector is busy or another watch of it follows
    // a transfer, or when the connector refuses the transfer (no session, no such local file, empty file).
    bool Start(const char* text, int operation = FC_FILE_OP_PUT);
    // Cancels the followed transfer on the connector and stops following it. Nothing when none is followed.
    void Cancel();
    // One look at the followed transfer (see the top of the file).
    TransferWatchStep Poll();

    bool IsWatching() const { return m_watching; }
    // A transfer of the connector still runs or closes, followed by anyone or not.
    bool IsConnectorBusy() const;
    CNetCNConnector& Connector() const { return *m_connector; }

private:
    void Release();

    CNetCNConnector* m_connector;
    bool m_watching = false;
};

// The send rate as the pages show it: FormatByteRate's text followed by "B/s" ("1.50KB/s").
CString FormatTransferRate(double bytesPerSecond);
