// The remote-jobs page: the job files on one drive of the connected controller (SD card or USB flash), a
// local controller data file sent there, a job file deleted, started with a start option or stopped.
//
// The road of a job ends here: when a conversion has finished, the tray dialog leaves the converted file's
// path in g_ConvertedJobPath, sets g_ConvertedJobReady and posts command 1014 to the page, which sends the
// file without asking. Starting it stays with the user.
//
// Sending. One transfer at a time runs on the connector, followed by the page's transfer watch from its
// 50 ms timer (rate label, progress bar, and at the end "Job was sent successfully" or "Failed to send
// job" in the station log). A converted job that arrives while a transfer runs or is still closing waits
// and goes out as soon as the connector is free; it is never dropped for a running send. The Send Job
// button pressed during a send cancels that send and leaves a waiting converted job where it is.
//
// Names. The controller's drive keeps eight-character names, so two files can share a stored name
// ("front panel 1.dat" and "front panel 2.dat" are both "front pa.dat"). Before every send to a connected
// controller the page asks for the drive's list again and decides on that list only:
// - the list is whole (fewer than kRemoteJobWarnRows rows; from there on the controller may leave jobs
//   out) and holds no job of the stored name: the job goes, and a stored name that is not the file's own
//   is written to the station log;
// - otherwise a job of that name is or may be on the drive. Send Job asks a question that names the file
//   and the job it would replace (its size and date when listed) and sends only after Yes. The converted
//   job, which nobody is there to answer for, is never sent over another job: it takes the first free
//   name "<name>~N.dat" of the whole list, said in the log and given to the panel (its text X); without a
//   whole list (none came, or it may leave jobs out) it is not sent, and the log and the panel say why.
// A name longer than a delete request carries (or a filter longer than a list request carries) is refused
// with a message, never cut.
//
// The file list. The connector's list comes as lines "name,size,date"; the rows follow the lines, and only
// cells whose text changed are written, so a refresh with the same list leaves the rows and the column
// widths alone. The size and the date hold no comma, so a line is split at its last two commas and a name
// may hold commas of its own.
//
// Requests to the drive. The list and the delete are bulk requests, and the link runs one at a time: the
// page queues its own (a list asked again while one is queued is asked once) and sends the next when the
// running one has ended, so no request takes another's answer. A delete is followed by the list. Every
// request the link refuses (the controller runs a job; the link is not open) is told, in a message box
// when the user asked for it and always in the station log, and the rows shown stay as they were. A list
// that does not come whole (a block lost, late or out of order, no answer) is asked once more; if that
// one fails too, the rows it brought are shown, the job count says the list is incomplete, and the log
// (and the box, when the user asked) says where it stopped. A delete the controller did not confirm is
// told the same way.
//
// Selection. The job name follows the selected row and is its name whole, blanks included: the drive can
// hold " lead.dat" beside "lead.dat", and a trimmed name would delete or start the other job. The list also
// reports a change for every cell text that a refresh writes; such reports leave the job name alone, so
// Delete and Start never act on a row that is not the selected one. Delete refuses, with a message, a name
// the request would read as a pattern of other jobs ("*", "?") or as no name (blanks only); Start likewise.
//
// Delete and Start fix their job (drive and whole name) when pressed, before the question or the start
// option dialog, whose modal loop lets the page's messages in: a list read meanwhile may move the job's
// row, take it away or drop the choice. After Yes or OK the command goes for that job while the page
// still shows it on its drive; otherwise nothing is sent and the user is told which job and why. No
// delete or start ever goes without a job's name (the connector refuses one too).
#pragma once

#include "common/resizablelayout.h"
#include "common/xpropertypage.h"
#include "transferwatch.h"
#include "winport.h"

#include <deque>

class CNetCNConnector;
struct CNC_BULK_OUTCOME;

// Resource ids of the page and of the start-option dialog.
inline constexpr UINT IDD_REMOTE_JOB = 144;
inline constexpr UINT IDD_JOB_START_OPTION = 191;
inline constexpr UINT IDS_REMOTE_JOB_CAPTION = 102;
inline constexpr UINT IDS_JOB_FILE = 109;
inline constexpr UINT IDS_JOB_SIZE = 110;
inline constexpr UINT IDS_JOB_DATETIME = 111;
inline constexpr UINT IDS_JOB_SENT = 116;
inline constexpr UINT IDS_JOB_SEND_FAILED = 117;
inline constexpr UINT IDS_CONFIRM_DELETE_JOB = 119;
inline constexpr UINT IDS_STOP_JOB = 128;
inline constexpr UINT IDS_START_JOB = 129;
inline constexpr UINT IDS_TOO_MANY_JOBS = 140;
inline constexpr UINT IDS_JOB_NAME_TOO_LONG = 141;   // a delete request cannot carry the name
inline constexpr UINT IDS_FILTER_TOO_LONG = 142;     // a list request cannot carry the filter
inline constexpr UINT IDS_CONFIRM_STORED_NAME = 143; // the drive keeps the job under another name
inline constexpr UINT IDS_JOB_NAME_PATTERN = 144;    // a delete request would read the name as a pattern

inline constexpr int IDC_REMOTE_JOB_LIST = 1007;
inline constexpr int IDC_REMOTE_DRIVE_SD = 1008;
inline constexpr int IDC_REMOTE_DRIVE_UFLASH = 1009;
inline constexpr int IDC_REMOTE_DELETE_JOB = 1012;
inline constexpr int IDC_REMOTE_START_JOB = 1013;
inline constexpr int IDC_REMOTE_SEND_JOB = 1014;
inline constexpr int IDC_REMOTE_RETRIEVE_LIST = 1015;
inline constexpr int IDC_REMOTE_PAUSE_JOB = 1026;
inline constexpr int IDC_REMOTE_PROGRESS = 1030;
inline constexpr int IDC_REMOTE_FILTER = 1033;
inline constexpr int IDC_REMOTE_FILTER_LABEL = 1034;
inline constexpr int IDC_REMOTE_SEND_RATE = 1054;
inline constexpr int IDC_REMOTE_JOB_NAME_LABEL = 1076;
inline constexpr int IDC_REMOTE_JOB_NAME = 1077;
inline constexpr int IDC_REMOTE_JOB_COUNT = 1091;

inline constexpr int IDC_START_OPTION_NEW_ORIGIN = 1074;
inline constexpr int IDC_START_OPTION_LAST_ORIGIN = 1075;
inline constexpr int IDC_START_OPTION_CONTINUE = 1076;
inline constexpr int IDC_START_OPTION_NEAREST = 1077;

inline constexpr UINT kRemoteJobTimerId = 1;
inline constexpr UINT kRemoteJobTimerMs = 50;
inline constexpr int kRemoteJobWarnRows = 50; // from this many rows on, the warning box on every refresh
inline constexpr int kStartCommandBufferBytes = 128; // the start text holds at most 127 characters
inline constexpr DWORD kSendListWaitMs = 10000;      // a send waits this long for the drive's list
// A queued request waits this long for a request of the link that is not the page's own to end.
inline constexpr DWORD kDriveRequestWaitMs = 15000;
inline constexpr int kListTries = 2; // a list that does not come whole is asked for once more
// Codes the page posts to the tray dialog (index 0) with a text, for the panel: the name the converted job
// is stored under ("S:name.dat"), and why the converted job was not sent.
inline constexpr UINT kParamConvertedJobStored = 212;
inline constexpr UINT kParamConvertedJobRefused = 213;
// Code the tray dialog posts to the page when a bulk request ended without its whole answer.
inline constexpr UINT kParamBulkFailed = 214;

// Registers the page's template 144, the start-option template 191 and their strings, English (english set)
// or Chinese.
void RegisterRemoteJobResources(BOOL english);

// The name a local path is stored under on the controller, without ".dat": "/" and ":" as "\", the text
// before its last "." and after its last "\", at most 8 bytes; when those 8 bytes end with the first byte of
// a double-byte character, the eighth becomes "~".
CString ControllerShortName(CString path);
// The name the controller's drive keeps the job of a local path under: its short name with "[" and "]"
// as "(" and ")" (the transfer's open request cannot carry brackets in a name), and ".dat".
CString ControllerStoredName(const CString& path);
// The stored name with the number n: the stored name's first bytes (never half a double-byte character),
// "~n" and ".dat", within the drive's eight bytes ("front pa.dat", 1 gives "front ~1.dat").
CString NumberedStoredName(const CString& stored, int n);
// One line of the page's file list: "%s,%lu,%04d-%02d-%02d  %02d:%02d:%02d" from the name, the size and
// the FAT date (high 16 bits) and time (low 16 bits).
CString FileListLine(const char* name, DWORD size, DWORD dateTime);
// Splits a file-list line into name, size and date at its last two commas; false for a line with fewer.
bool SplitFileListLine(const CString& line, CString& name, CString& size, CString& date);
// The start text "%d %s" of option and "%c:/%s" (drive, job) into a buffer of kStartCommandBufferBytes;
// false, with nothing usable in text, when it would not fit (a cut name would start another file) or the
// job is no single job's name (none, blanks alone, "*" or "?": CncNamesOneJob).
bool BuildStartCommand(int option, char drive, const char* job, char (&text)[kStartCommandBufferBytes]);

class CJobStartOptionDlg : public CDialog {
public:
    explicit CJobStartOptionDlg(CWnd* pParent = nullptr);

    int option = 0; // 0 new origin, 1 last origin, 2 continue, 3 nearest

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void CheckOption();
    afx_msg void OnOption(UINT id);
    DECLARE_MESSAGE_MAP()
};

class CRemoteJobDlg : public CXPropertyPage, public CRSLayout {
public:
    // The page works with the main connector unless given another one.
    explicit CRemoteJobDlg(CNetCNConnector* connector = nullptr);

    // A list or delete request of the page (see Requests at the top of the file).
    struct DriveRequest {
        int kind = 0; // BLOCK_TYPE_FILE_LIST or BLOCK_TYPE_FILE_DELETE
        char drive = 0;
        CString name;       // the filter of a list, the job of a delete
        bool asked = false; // the user pressed for it: what becomes of it is shown in a box too
        int tries = 0;      // lists sent for it so far
        int serial = 0;     // the order it was asked in
    };

    void UpdateButtons();
    // Asks for the list of `drive`; asked: the user pressed for it. False when no list will come (no link,
    // a filter too long for the request).
    bool RetrieveList(bool asked = false);
    void TakeFileList();
    void RefreshList();
    // Puts the highlight on the chosen job's row, or drops the choice when the job is not listed.
    void PlaceChoice();
    // No job chosen: no row highlighted, the name box empty.
    void DropChoice();
    void FitColumns();

    char drive = 'S';
    CString selectedJob;
    CStringArray fileLines;
    LONG transferRunning = 0;
    CListCtrl list;
    CProgressCtrl progress;
    CString filter;
    CString jobNameText;
    // A converted job waits for the connector to be free (see the top of the file).
    BOOL convertedJobWaiting = FALSE;
    // Whether fileLines holds the list of `drive` as the controller last sent it.
    bool listKnown = false;
    // A send waiting for the drive's list (see Names at the top of the file): its local path, whether it
    // is the converted job, and the tick its list was asked for.
    CString waitingPath;
    bool waitingConverted = false;
    DWORD waitingSince = 0;
    char waitingDrive = 0; // the drive whose list the waiting send asked for
    int waitingSerial = 0; // the list request the waiting send waits for
    // The request running on the link (its identifier there, 0 for none) and the ones waiting for it.
    DWORD requestId = 0;
    DriveRequest running;
    std::deque<DriveRequest> queued;
    bool listIncomplete = false; // the rows are what an incomplete answer brought
    CString listTrouble;         // why the last list of the drive did not come whole ("" when it did)
    // The start text last sent, until its outcome is in (its number on the link, 0 for none), and its job.
    DWORD startId = 0;
    CString startJob;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CWnd* GetLayoutWnd() override { return this; }

    void QueueRequest(DriveRequest request, bool first = false);
    void IssueRequests();
    void SettleRequest();
    void RequestEnded(const DriveRequest& request, const CNC_BULK_OUTCOME& outcome);
    void RequestRefused(const DriveRequest& request, int reason);
    void ListEnded(const DriveRequest& request, bool whole);
    void Tell(const CString& text, bool box);
    void CheckStartOutcome();
    void ShowJobCount();
    void ClearList();
    void SendJob(bool fromButton);
    void StartSend(const CString& path, bool converted);
    void FinishSend(const CString& path, bool converted);
    void EndListWait(bool listCame);
    bool ConfirmStoredName(const CString& path, const CString& stored);
    bool ChooseConvertedName(const CString& path, CString& stored);
    void RefuseConvertedJob(const CString& path, const CString& reason);
    int ListedLine(const CString& name) const; // the line of fileLines naming it (any case), or -1
    int ShownRow(const CString& job) const;    // the row showing the job by its whole name, or -1
    // Whether the page still shows the job on its drive; else why not, for the user.
    bool JobStillShown(char jobDrive, const CString& job, CString& why) const;
    bool ListIsWhole() const;
    void OnSelection(int item);
    CString LoadText(UINT id) const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDriveSD();
    afx_msg void OnDriveUFlash();
    afx_msg void OnRetrieveList();
    afx_msg void OnSendJob();
    afx_msg void OnDeleteJob();
    afx_msg void OnStartJob();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnUpdateParam(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CNetCNConnector* m_connector;
    CTransferWatch m_watch;
    bool m_sendFromButton = false; // the 1014 being handled came from the button, not from the tray dialog
    bool m_listFromButton = false; // the same for 1015
    bool m_placingChoice = false;  // a refresh moves the highlight to the chosen job's row itself
    int m_serial = 0;
    DWORD m_queuedSince = 0; // the first request queued waits since (for another request of the link)
};
