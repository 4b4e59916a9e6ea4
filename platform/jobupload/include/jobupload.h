// The controller connection library: one link to one controller, on USB (port 1), through a device file
// on a local drive (ports 2 and 4) or on the network (port 3). Calls answer nonzero on success.
//
// CUSBDevCnnt is the link the device panel and the design libraries drive. Its public data members are
// read and written directly by the callers; those that the library's threads, a caller's worker thread
// and the user interface thread share are atomics. Progress and reports reach the window that a call
// names as posted messages (WM_TRANS_*, WM_USB_STATUS_REPORT, WM_NET_*).
//
// CNetServer finds network controllers (a connector in discovery mode); CNetCNConnector is the network
// session of a link (and the discovery connector of a server).
#pragma once

#include "cmdpara.h"
#include "decimalword.h"
#include "jobupload_api.h"
#include "winport.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline constexpr UINT WM_TRANS_FINISH = 0x7934;        // a transfer to the device's disk ended
inline constexpr UINT WM_TRANS_SIZE = 0x7935;          // lParam: bytes sent so far
inline constexpr UINT WM_USB_STATUS_REPORT = 0x7938;   // lParam: const tagCMDPARA* report
inline constexpr UINT WM_ERROR_REPORT = 0x7939;        // wParam: error kind; answered 1
inline constexpr UINT WM_NET_DRCT_RETRY = 0x793D;      // a direct network transfer should be sent again
inline constexpr UINT WM_NET_CNC_FILE_CHANGE = 0x793E; // wParam: NET_FILE_* below
// A network controller's list or delete request ended (wParam 0), a start of a job ended (wParam 1), or a
// pause or cancel ended (wParam 2): NetRequestOutcome, TakeNetStartEnd and TakeNetStopEnd say how.
inline constexpr UINT WM_NET_REQUEST_ENDED = 0x793F;

enum : WPARAM {
    NET_FILE_LIST_CHANGED = 1,
    NET_FILE_LINKED = 3,
    NET_FILE_CLOSED = 12,
    NET_FILE_LIST_READY = 14,
};

// Ports (CUSBDevCnnt::m_nPort).
enum : int { DEV_PORT_USB = 1, DEV_PORT_DRIVE = 2, DEV_PORT_NET = 3, DEV_PORT_NET_DRIVE = 4 };
// Why UpdateCNCList asked for no list (besides 0: not a network controller), why RequestNetDelete sent no
// delete, and why a start of a network controller's job did not go (TakeNetStartEnd).
enum : int {
    DEV_LIST_REFUSED_BUSY = -1,    // the controller runs a job
    DEV_LIST_REFUSED_PENDING = -2, // another request of the link is still being answered
    DEV_LIST_REFUSED_NO_LINK = -3, // the link to the controller is not open
};
// How a network controller's list, delete or start ended (NetRequestOutcome, TakeNetStartEnd).
enum : int {
    DEV_NET_WAITING = 0,        // not ended yet
    DEV_NET_DONE = 1,           // answered whole: the list published, the delete or the start confirmed
    DEV_NET_BLOCK_LOST = 2,     // a block of the answer was lost or came out of order
    DEV_NET_NO_ANSWER = 3,      // the request and all its resends went unanswered
    DEV_NET_ANSWER_STOPPED = 4, // the answer stopped before its last block
    DEV_NET_LINK_ENDED = 5,     // the link ended while it waited
};

// What StopNetJob asks of a network controller.
enum : int {
    DEV_NET_PAUSE = 1,  // pause the job it runs
    DEV_NET_CANCEL = 2, // end the direct transfer (this side's transfer ends at once)
};

// Error kinds of the USB and drive ports (CUSBDevCnnt::m_nErrorKind and the wParam of WM_ERROR_REPORT);
// a network transfer's kind is the link's negative result code.
enum : int {
    DEV_ERROR_TRANSFER = 1,         // a transfer to the device's disk failed
    DEV_ERROR_DEVICE_FILE_NAME = 2, // a drive's device file was named as one of its disk's files
    DEV_ERROR_NAME_UNFIT = 3,       // a file name the port's request or file entry cannot hold as it is
};

// Work states (CUSBDevCnnt::m_nWorkState).
enum : int { DEV_WORK_IDLE = 0, DEV_WORK_RUNNING = 1, DEV_WORK_PAUSED = 2 };

// Sizes of the reported parameter blocks: the USB block of 120 words, and for network controllers a
// 12-byte head of the library's own before the 272-byte settings record.
inline constexpr int DEV_USB_PARA_BYTES = 240;
inline constexpr int DEV_NET_PARA_HEAD = 12;
inline constexpr int DEV_NET_PARA_BYTES = DEV_NET_PARA_HEAD + 272;

// One file of a network controller's list (in memory only; the list belongs to the caller, who frees it
// with CNetCNConnector::DeleteFileList).
struct tagFileInfo {
    DWORD dwReserved;
    tagFileInfo* pNext; // null at the end
    DWORD dwSize;       // bytes
    DWORD dwDateTime;   // packed: bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15 h, 5-10 min, 0-4 s/2
    char szName[256];
};

namespace jobupload_internal {
class NetLink;
class RelayWindow;
} // namespace jobupload_internal

// The station's link code, which this library is built on, has a class of the same name; the inline
// namespace keeps the two apart in the library while callers name this one plainly.
inline namespace jobupload_api {

class JOBUPLOAD_API CNetCNConnector {
public:
    CNetCNConnector();
    ~CNetCNConnector();
    CNetCNConnector(const CNetCNConnector&) = delete;
    CNetCNConnector& operator=(const CNetCNConnector&) = delete;

    void SendPause(BOOL retry);
    void SendCancel(BOOL retry);
    // The controller's file list as last received, in the controller's order; null when there is none.
    tagFileInfo* GetFileList();
    // What the last list that did not come whole brought before it stopped; null when nothing.
    tagFileInfo* GetPartialFileList();
    static void DeleteFileList(tagFileInfo* list);

    // A discovery connector that is told of the controllers this session links to.
    void SetListenner(CNetCNConnector* listener);
    // The window that gets WM_NET_CNC_FILE_CHANGE; null stops the messages.
    void SetNotifyWnd(HWND window);
    void SetNotifyWnd(CWnd* window) { SetNotifyWnd(window ? window->GetSafeHwnd() : nullptr); }
    // Ends the network thread (waits a bounded time).
    void Stop();

    jobupload_internal::NetLink& Link() { return *m_link; }

private:
    jobupload_internal::NetLink* m_link;
    jobupload_internal::RelayWindow* m_relay = nullptr;
};

} // namespace jobupload_api

class JOBUPLOAD_API CNetServer {
public:
    CNetServer();
    ~CNetServer();
    CNetServer(const CNetServer&) = delete;
    CNetServer& operator=(const CNetServer&) = delete;

    // Settings of the wire: the local address to bind ("" every interface), the controllers' port and
    // the broadcast address (host order).
    void SetLoaclBindIP(const char* address);
    void SetControllerPort(WORD port);
    void SetBroadcastAddress(DWORD address);

    int Start(); // 1 started (or already running)
    void Stop();
    // 1 when the list of controllers changed since the last call.
    int RefreshOnLineCNC();
    int GetCNCCount();
    // name: at least 32 bytes.
    int GetCNCName(int index, char* name, DWORD* xid);
    // ip: host order.
    int GetOnLineCNCIP(DWORD xid, DWORD* ip);
    // idText: at least 16 bytes (the machine name of the settings record); sizes in whole mm.
    int GetCNCBaseParasbyXID(char* idText, int* type, int* x, int* y, int* z, DWORD xid);

    CNetCNConnector m_Connector; // the discovery connector

private:
    std::string m_bindAddress;
    DWORD m_lastSignature = 0;
};

class JOBUPLOAD_API CUSBDevCnnt {
public:
    CUSBDevCnnt();
    ~CUSBDevCnnt();
    CUSBDevCnnt(const CUSBDevCnnt&) = delete;
    CUSBDevCnnt& operator=(const CUSBDevCnnt&) = delete;

    // ---- members the callers use directly
    CNetCNConnector* m_pNetSession = nullptr; // port 3 while open
    int m_nMachineType = 0;
    DWORD m_dwZAxisWord = 0; // bits 0-7 active Z, bits 8-15 flags
    BYTE m_bZAxisByte = 0;   // the byte after the word: the device's number of Z axes
    std::atomic<int> m_nOpenCmdCount{0}; // parameter queries not yet answered
    std::atomic<int> m_bTransfer{0};     // a transfer to the device's disk runs
    std::atomic<int> m_bLinked{0};       // the device is open and answers (network: session connected)
    std::atomic<int> m_bBusy{0};         // the device is busy with a transfer or a listing
    std::atomic<int> m_bStop{0};         // the link is being closed
    std::atomic<int> m_nWorkState{0};    // DEV_WORK_*
    std::atomic<int> m_bError{0};
    std::atomic<int> m_nErrorKind{0};
    int m_nPort = DEV_PORT_USB;

    DWORD GetParaFlag() const { return m_dwParaFlag.load(); }
    void SetParaFlag(DWORD flags) { m_dwParaFlag.store(flags); }

    // ---- open and close
    void SetCurrentPortType(int port);
    // path: USB interface path, device file path, controller name or "NET:%<name>:<address>:<port>".
    void SetNewDeviceName(const char* path, DWORD xid);
    // link 0 opens only to read or write parameters (no reports, no network session for port 4).
    int OpenUSBDevice(HWND window, int link);
    int OpenUSBDevice(CWnd* window, int link) { return OpenUSBDevice(window ? window->GetSafeHwnd() : nullptr, link); }
    int InitDevPara();
    void CloseUSBDevice();
    int IsDeviceOpen();
    int HasDevCnnt();
    // Network settings used when the link opens a session (as the discovery server's).
    void SetNetControllerPort(WORD port) { m_netPort = port; }
    void SetNetBroadcastAddress(DWORD address) { m_netBroadcast = address; }
    // The window that gets the network sessions' WM_NET_CNC_FILE_CHANGE events and the discovery connector
    // that hears of the controllers they link to: for the session open now and every one opened later.
    void SetNotifyWnd(HWND window);
    void SetNotifyWnd(CWnd* window) { SetNotifyWnd(window ? window->GetSafeHwnd() : nullptr); }
    void SetNetListenner(CNetCNConnector* listener);

    // ---- identity and parameters
    int GetDeviceAuth(int* machineType, DWORD* authorised = nullptr);
    int GetUserNameA(char* name); // 12 bytes and a terminator; first byte 0xFF: none
    int SetUserName(const char* name);
    int GetDeviceID(BYTE* id); // 8 bytes
    // The parameter block: USB and drive devices the 240-byte block, network controllers the 12-byte head
    // and the 272-byte settings record. buffer: at least DEV_NET_PARA_BYTES bytes.
    int ReportDevParas(void* buffer);
    int ResetDevParas(const void* buffer);

    // ---- commands
    // A continuous move sent and not yet followed by a stop is stopped when the connection closes.
    int SendDeviceCommand(HWND window, tagCMDPARA& command);
    int SendDeviceCommand(CWnd* window, tagCMDPARA& command) {
        return SendDeviceCommand(window ? window->GetSafeHwnd() : nullptr, command);
    }
    int GetPara(int id, int* value);
    int SetPara(int id, int* value);
    // Pulses for mm on an axis, rounded; 0 without the axis' scale or when the count does not fit the 32
    // bits of a command (MM2PulseFits tells these apart: false for them, with pulses 0).
    int MM2Pulse(tagHELD mm, BYTE axis);
    bool MM2PulseFits(tagHELD mm, BYTE axis, int& pulses);
    // The machine's maximum speed in mm/s from its parameters (the first speed profile's up speed); 0 while
    // the parameters are unknown.
    double GetMaxSpeed();
    int GetPulsePerCircle(int axis);
    int GetAxisZNumber();

    // ---- position
    int QueryCorPos(int mode);
    int IsCorChange();
    // xyz: 3 values in mm; mode 3 machine coordinates, 2 from the origin.
    int GetCurPos(double* xyz, int mode);
    // mode 4: to machine coordinates; 5: by the given distances from the current position. 0, with nothing
    // sent, when a coordinate's pulses are unknown or do not fit a command.
    int MoveTo(tagHELD x, tagHELD y, tagHELD z, int mode);
    int SetOrg(int kind);
    int GetOrgString(CStringArray& origins);

    // ---- the device's disk
    int IsFileNameSearch();
    int GetFileNumber();
    int ReadFileList(int count);
    int GetFileName(int index, char* name); // name: at least 16 bytes
    int GetFileLength(int index, DWORD* bytes, DWORD* dateTime, DWORD* fileIndex);
    void FinishFileList();
    // A name the port cannot carry whole (longer than FileNameMax, or on a network port one FitsFileName
    // refuses) is refused before anything is sent: 0, with DEV_ERROR_NAME_UNFIT as the error.
    int DelSlctFile(HWND window, DWORD fileIndex, int last, const char* name);
    // The longest file name the current port carries whole: for a send (its file entry or open request),
    // never longer than a delete of the job carries (a network controller's open request would carry 124
    // characters, its delete request 62), or for a delete.
    int FileNameMax(bool deleting) const;
    // Whether the current port carries name whole and unchanged for a send or a delete: at most
    // FileNameMax characters; for a send to a network controller no "[" or "]", and for a send or a delete
    // there no "*" or "?" (the delete's and the start's requests name a pattern) and not blanks alone: a
    // job sent under such a name could be neither started nor deleted.
    bool FitsFileName(const char* name, bool deleting) const;
    // Whether a network controller's delete or start can name the job: not empty, not blanks alone, no
    // "*" or "?" (the controller would read them as a pattern of other jobs, or as every job).
    static bool NamesOneJob(const char* name);
    int FormatDisk(HWND window);
    // On a network controller a job sent with start nonzero is started once it is stored, by the start
    // road of StartWork.
    int TransDataToDisk(HWND window, const char* path, const char* name, int jobFlag, int a, int b, int start);
    int IsJobSendFinish();
    // A USB controller starts the file of its own number fileIndex (as its listing gave it). A network
    // controller's start names the job: name, the job the caller's row shows (a place in a list names no
    // job for sure, since the controller's list may have changed since the caller read it); its start text
    // goes at once, or waits behind a start still waiting for its answer; 1 then, and how it ended is
    // taken with TakeNetStartEnd. 0 on a network controller for a name that names no single job
    // (NamesOneJob), and on the other ports.
    int StartWork(HWND window, DWORD fileIndex, int mode, const char* name = nullptr);
    // On a network controller the pause goes as StopNetJob's, for the running job (no name): how it ended is
    // taken with TakeNetStopEnd, and IsPaused holds once the controller confirmed it.
    int PauseCurrJob(HWND window, DWORD fileIndex);
    // A pause (DEV_NET_PAUSE) or a cancel of the direct transfer (DEV_NET_CANCEL) of the network
    // controller's job named job: 1 when handed to the link, 0 on another port or while closed. Every one
    // ends once, refused or not, and TakeNetStopEnd gives how.
    int StopNetJob(HWND window, int what, const char* job);

    // ---- network controllers
    int IsNetDeviceCnnt();
    int IsNetDeviceBusy();
    int IsPaused();
    int IsReadyToCnnt();
    int ConnectNetCNC();
    int DisConnectNetCNC();
    int GetNetDeviceStatusBits(DWORD* bits);
    long GetNetFileTransBytes();
    // 1 when the network controller's list was asked for, 0 on another port, else DEV_LIST_REFUSED_*.
    int UpdateCNCList(int force);
    // A delete of the network controller's job name, sent at once: 1 (NetRequestId names it), else
    // DEV_LIST_REFUSED_* or 0 (another port, a name the request cannot carry). Nothing is waited for.
    int RequestNetDelete(HWND window, const char* name);
    // The identifier of the last list or delete request sent to the network controller (0: none).
    DWORD NetRequestId();
    // How the list or delete request id ended: DEV_NET_WAITING while it runs, else DEV_NET_*; entries:
    // the jobs an incomplete list brought (GetPartialFileList of the session gives them).
    int NetRequestOutcome(DWORD id, int* entries = nullptr);
    // The next start of a network controller's job that ended, oldest first: its job name, DEV_NET_DONE
    // or why it was not carried out (DEV_NET_NO_ANSWER, DEV_NET_LINK_ENDED, DEV_LIST_REFUSED_PENDING,
    // DEV_LIST_REFUSED_NO_LINK, 0: the start text cannot carry the name), and whether it followed a send
    // (the job is stored). False when none ended since the last call.
    bool TakeNetStartEnd(CString& job, int& result, bool& afterSend);
    // The next pause or cancel that ended, oldest first: the job named, DEV_NET_PAUSE or DEV_NET_CANCEL,
    // DEV_NET_DONE or why it was not carried out (DEV_NET_NO_ANSWER, DEV_NET_LINK_ENDED,
    // DEV_LIST_REFUSED_NO_LINK). False when none ended since the last call.
    bool TakeNetStopEnd(CString& job, int& what, int& result);
    int UpdateNetProg(const char* path);
    int SetSysFileUpdate(int update);

private:
    struct Impl;
    int SendOneCommand(HWND window, tagCMDPARA& command);
    std::atomic<DWORD> m_dwParaFlag{0};
    WORD m_netPort = 7878;
    DWORD m_netBroadcast = 0xFFFFFFFF;
    std::unique_ptr<Impl> m_impl;
};

// The registered USB controllers: their count; with a buffer, their paths in 256-byte zero-filled slots.
JOBUPLOAD_API int EnumUsbDevice(const GUID* interfaceClass, char* buffer);
// 1 when the file begins with a controller data file header (word 0 357, 768 or 101, then the tag).
JOBUPLOAD_API int IsFileDspData(const char* path);
