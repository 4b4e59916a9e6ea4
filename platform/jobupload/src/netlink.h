// The library's side of the station's controller link: one connector of the link code, behind names of
// the library's own, so that the public classes never see the link's headers (the link has a class of
// the same name as the public network session).
#pragma once

#include "winport.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace jobupload_internal {

// A network controller as the link knows it.
struct NetDevice {
    DWORD xid = 0;
    DWORD ip = 0; // host order
    DWORD port = 0;
    DWORD type = 0;
    DWORD status = 0; // the controller's status bits
    DWORD xMax = 0, yMax = 0, zMax = 0;
    std::string name;
    char drive = 'S';
};

struct NetFile {
    std::string name;
    DWORD size = 0;
    DWORD dateTime = 0;
};

// What the controller's reports since the last look said.
struct NetReports {
    bool position = false; // xyz holds the latest position
    int32_t xyz[3] = {};   // motor steps
    bool listChanged = false;
};

// Results of FileState.
enum { NET_FILE_IDLE = 0, NET_FILE_RUNNING = 1 };

class NetLink {
public:
    NetLink();
    ~NetLink();
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;

    void SetControllerPort(WORD port);
    void SetBroadcastAddress(DWORD address);
    void SetBindAddress(DWORD address);
    void SetNotify(HWND window, UINT message);
    void SetListener(NetLink* listener);

    int StartDiscovery();
    int Connect(DWORD ip, WORD port, DWORD xid);
    int Disconnect();
    void Stop();
    bool IsRunning() const;
    bool IsConnected();

    int DeviceCount();
    bool DeviceAt(int index, NetDevice& device);
    bool Device(DWORD xid, NetDevice& device);
    DWORD CurrentXid();
    // The station's 284-byte settings entry of a controller (12-byte head, 272-byte record).
    bool Settings(DWORD xid, BYTE* entry);
    void RequestSettings();
    void WriteSettings(const BYTE* entry);
    // A number that changes whenever the device list or a settings entry changes.
    DWORD ListSignature();

    // A pause or a cancel: 1 sent (CommandId names it; it ends once, CommandOutcome), else
    // kListRefusedNoLink. A cancel drops this side's file transfer in any case.
    int SendPause();
    void SendResume();
    int SendCancel();
    enum Command { kCommandStart, kCommandPause, kCommandCancel };
    // The number of the last command of the kind sent (0 before the first).
    DWORD CommandId(Command command);
    // How the command `id` ended (kOutcome*), kOutcomeWaiting while it waits.
    int CommandOutcome(Command command, DWORD id);
    int SendRecord(const void* record, int length);
    // A start text: 1 sent (StartId names it; it ends once, StartOutcome), else why not: kListRefusedPending
    // (the start before still waits for its answer), kListRefusedNoLink, or 0 (no text, text too long).
    int SendCommandString(const char* text);
    DWORD StartId();
    // How the start text `id` ended (kOutcome*), kOutcomeWaiting while it waits.
    int StartOutcome(DWORD id);
    // 1 when asked, else why not (the values of DEV_LIST_REFUSED_* of jobupload.h).
    static constexpr int kListRefusedBusy = -1, kListRefusedPending = -2, kListRefusedNoLink = -3;
    int RequestFileList(char drive);
    // How a request ended (the values of DEV_NET_* of jobupload.h).
    static constexpr int kOutcomeWaiting = 0, kOutcomeWhole = 1, kOutcomeBlockLost = 2, kOutcomeNoAnswer = 3,
                         kOutcomeStopped = 4, kOutcomeLinkEnded = 5;
    // The identifier of the last list or delete request sent (0 before the first).
    DWORD BulkRequestId();
    // How the list or delete request `id` ended (kOutcome*), kOutcomeWaiting while it runs; entries: the
    // file entries an incomplete list brought.
    int BulkOutcome(DWORD id, int* entries);
    // The identifier of the last list or delete request that ended (0: none yet).
    DWORD LastEndedBulkId();
    // The entries of the last list that did not come whole.
    void PartialFileList(std::vector<NetFile>& files);
    // Reads every data block the controller sent and keeps what its reports say.
    void TakeReports(NetReports& reports);
    // A delete request, sent at once or refused: 1 sent (BulkRequestId names it), else why not (the
    // kListRefused* values, 0 for a name longer than the request holds). A request still running is
    // never waited for here: the caller queues the delete until that request has ended.
    int RequestDelete(char drive, const char* name);
    // The longest name a delete request carries whole.
    static int DeleteNameMax();
    // Whether a delete or a start can name the job: not empty, not blanks alone, no "*" or "?" (the
    // controller would read them as a pattern, or as every job).
    static bool NamesOneJob(const char* name);
    // Whether a transfer's open request carries `name` whole and unchanged as the job's name on the
    // controller's drive (no "[" or "]"), and names one job that a start and a delete can name after it
    // (NamesOneJob, and at most SendNameMax characters: what the delete request carries, though the open
    // request would carry 124).
    static bool FitsSendName(const char* name);
    static int SendNameMax();
    // Waits (at most timeoutMs, real time) until the socket is open, then probes and asks for settings.
    void ProbeNow(DWORD timeoutMs);
    bool IsBulkActive();
    bool FileList(std::vector<NetFile>& files);

    // text: "<local path>|<drive>:<name>".
    int SendFile(const char* text);
    int SendFirmware(const char* path);
    int FileState();  // NET_FILE_*
    int FileResult(); // 0 success, negative: the link's failure code
    long FileBytesDone();
    void CancelFile();
    // Whether the transfer last started was cancelled from this side.
    bool WasCancelled() const { return m_cancelled.load(); }

private:
    std::atomic<bool> m_cancelled{false};
    struct Station;
    Station* m_station;
};

} // namespace jobupload_internal

namespace jobupload_internal {

// A hidden window on the calling thread that takes the link's notifications and hands the file and link
// events (codes 1, 3, 12 and 14) to `target` as WM_NET_CNC_FILE_CHANGE; posted texts are freed.
class RelayWindow;
inline constexpr UINT UM_CNC_NOTIFY_RELAY = 0x8131; // the link's notification message
RelayWindow* CreateRelayWindow(HWND target, UINT message);
void DestroyRelayWindow(RelayWindow* relay);
HWND RelayHandle(RelayWindow* relay);

// The controllers that the running discovery servers know, for a link that opens one by its XID.
void RegisterServerLink(NetLink* link);
void UnregisterServerLink(NetLink* link);
bool FindKnownController(DWORD xid, const char* name, NetDevice& device);

} // namespace jobupload_internal
