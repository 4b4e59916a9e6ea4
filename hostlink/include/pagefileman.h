// The file page of the move-control sheet: the job files stored on the connected controller (read entry
// by entry over USB, received whole from a network controller), delete, format, sending job files and
// firmware, start and pause, and a direct network transfer carried through pause, disconnection,
// reconnection and resumption. Everything runs from a 500 ms timer and the messages the connection posts.
#pragma once

#include "hostlink_api.h"
#include "jobupload.h"
#include "winport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// One controller file while a USB listing is shown.
#pragma pack(push, 1)
struct tagUSBFILEINDEXDATA {
    char szName[16];     // 8.3 name, zero-filled, offset 0
    uint32_t dwLength;   // bytes, offset 16
    uint32_t dwDateTime; // packed: bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15 h, 5-10 min, 0-4 s/2, offset 20
    uint32_t dwIndex;    // the controller's own number of the file, offset 24
};
#pragma pack(pop)
static_assert(sizeof(tagUSBFILEINDEXDATA) == 28);
static_assert(offsetof(tagUSBFILEINDEXDATA, dwDateTime) == 20 && offsetof(tagUSBFILEINDEXDATA, dwIndex) == 24);

// States of a direct transfer to a network controller.
enum : int {
    NET_STATE_HANDED = -1,  // handed to the connection (queue or direct), or nothing yet
    NET_STATE_STARTED = 0,  // a direct transfer has just been started
    NET_STATE_BUSY = 1,     // the controller is busy with it
    NET_STATE_PAUSED = 2,   // paused by the user or on destruction
    NET_STATE_DISCONNECTING = 3,
    NET_STATE_RECONNECTING = 4,
    NET_STATE_RESUMABLE = 5 // ended, or the link is back: a resumption may start
};

class HOSTLINK_API CPageFileman : public CPropertyPage {
    DECLARE_DYNAMIC(CPageFileman)
public:
    CPageFileman();
    ~CPageFileman() override;

    void SetActiveUSBCnnt(CUSBDevCnnt* pCnnt) { m_pUSBCnnt = pCnnt; }
    void SetMachineType(int) { m_bReload = 1; }
    int LoadFileList();
    int ReshowFileList();
    void ShowNetFileList();
    // Whether a network controller's list has been shown since the link came up: a job handed over to run
    // at once is checked against that list.
    bool NetListShown() const { return m_bNetListKnown; }
    void TransDataToDst(char* src, char* dst, int jobFlag, int unused, int one, int start, int c);
    void SetColumns(CStringArray& titles);
    void FormatInsert(int row, CStringArray& texts);
    int FillNetRows(tagFileInfo* list);
    static CString ChangeToDate(uint32_t dateTime);
    static void SortFileListByTime(tagUSBFILEINDEXDATA* records, int count);
    static int IsFileNew(const tagUSBFILEINDEXDATA& a, const tagUSBFILEINDEXDATA& b);
    int CanbeClose() { return 1; }
    // Deletes of the page waiting (for the list that finds their jobs, or to go) or running on a network
    // controller; those, a list of the page, or a start waiting for the list that finds its job.
    bool NetDeletesRunning() const {
        return !m_netDeletes.empty() || m_dwNetDeleteId != 0 ||
               std::any_of(m_netChecks.begin(), m_netChecks.end(),
                           [](const RowCommand& c) { return !c.start; });
    }
    bool NetRequestsRunning() const {
        return NetDeletesRunning() || !m_netChecks.empty() || m_dwNetListId != 0 || m_bNetListWanted;
    }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    CListCtrl m_listFile;
    CBitmapButton m_btnTransfer;
    CBitmapButton m_btnStart;
    CBitmapButton m_btnPause;
    CBitmapButton m_btnLoad;
    CBitmapButton m_btnFormat;
    CBitmapButton m_btnDelete;
    CToolTipCtrl m_ToolTip;
    int m_bReload = 0;
    int m_bPending = 0;
    int m_nJobFlag = 0;
    int m_bListReady = 0;
    CString m_strSrcPath;
    CString m_strDstName;
    CString m_strLastNetJob;
    int m_bDirectNet = 0;
    int m_nLastHint = 0;
    int m_nLastWorkState = -1;
    int m_nA = 0;
    int m_nB = 0;
    CStringArray m_arySrc;
    CStringArray m_aryDst;
    int m_bStartGuard = 0;
    int m_nNetState = NET_STATE_HANDED;
    int m_nFileNum = 0;
    CUSBDevCnnt* m_pUSBCnnt = nullptr;
    // The job at the head of the queue may go: the disk's list holds no job of its name, or the user said
    // Yes to replacing it.
    int m_bUploadCleared = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnLoad();
    afx_msg void OnFormat();
    afx_msg void OnTransfer();
    afx_msg void OnStartWork();
    afx_msg void OnPauseRetry();
    afx_msg void OnDelete();
    afx_msg LRESULT OnTransFinish(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTransSize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStatusReport(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNetRetry(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnErrorReport(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNetRequestEnded(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // A job of the controller's disk as a list read from it says.
    struct DiskJob {
        CString name;
        DWORD bytes = 0;
        DWORD dateTime = 0;
    };
    // A Start or a Delete taken on a network controller's row: the job the row shows, which a list read
    // after the command must hold as the row showed it (name, size and date) before the command goes.
    struct RowCommand {
        DiskJob job;
        bool start = false;
        int mode = 0; // the start mode
    };
    static std::vector<DiskJob> JobsOf(const tagFileInfo* list);
    // The job a network controller's row shows: the entry of the list the row came from.
    bool NetRowJob(int row, DiskJob& job);
    // Each command waiting for a list is checked against the list that ended: list (null when none came),
    // whether it came whole, and else why not.
    void CheckRowCommands(const std::vector<DiskJob>* list, bool whole, const CString& why);
    // Whether a list of the disk holds every job on it: a network controller's list of
    // kWholeListRows jobs or more may leave some out.
    enum class DiskList { Whole, Partial, Unread };
    DiskList ReadDiskJobs(std::vector<DiskJob>& jobs);
    DiskList NetDiskJobs(std::vector<DiskJob>& jobs) const;
    // 1: the queued job may go; 0: its disk's list is still awaited; -1: it does not go.
    int ClearQueuedUpload();
    bool ConfirmUpload(const CString& path, const CString& name, DiskList kind,
                       const std::vector<DiskJob>& jobs);
    bool IsNet() const;
    bool NetBusy() const;
    void ShowText(const CString& text, bool statusBar);
    void ShowText(UINT id, bool statusBar);
    void TellListRefused(int reason, bool box);
    void TimerStep();
    void StartQueued();
    int SendNetJob(const CString& path);

    // The page's requests to a network controller (see the top of the file).
    // 1 when the list was asked for (or the page's list is already coming), else DEV_LIST_REFUSED_*.
    int AskNetList();
    void RunNetRequests();
    void StepNetRequests();
    void NetListEnded(int result, int entries);
    // True while a request refused because one that is not the page's own runs may still wait for it.
    bool WaitForOtherRequest();
    void EndNetRequests();
    void TellDelete(const CString& text);
    void TellNetStarts();
    // Every pause or cancel that ended without being carried out is told; a pause not carried out gives
    // back the state it left.
    void TellNetStops();
    void SendNetStop(int what);
    CString RefusalText(int reason) const;
    CString OutcomeText(int result) const;

    // The network controller's list as last shown, and the lists shown so far since the link came up.
    std::vector<DiskJob> m_netJobs;
    int m_nNetLists = 0;
    bool m_bNetListKnown = false;
    // A queued job's wait for the network controller's list: since when, whether the list was asked for,
    // and the lists shown before.
    bool m_bListWait = false;
    bool m_bListAsked = false;
    DWORD m_dwListWaitSince = 0;
    int m_nListsBefore = 0;
    // Deletes waiting to go, the one running (its job and its identifier on the link), the list running
    // (its identifier, the lists sent for it, the lists shown before it), and a list still to ask.
    std::deque<RowCommand> m_netChecks; // commands on rows waiting for the list that finds their jobs
    CString m_strStartsTold;            // starts of rows not carried out, for their box
    std::deque<CString> m_netDeletes;
    CString m_strNetDeleting;
    DWORD m_dwNetDeleteId = 0;
    DWORD m_dwNetListId = 0;
    int m_nNetListTries = 0;
    int m_nListsAtAsk = 0;
    bool m_bNetListWanted = false;
    bool m_bNetListBox = false;     // Load asked for it: an incomplete list is told in a box too
    bool m_bNetListPartial = false; // the rows are what an incomplete list brought
    UINT m_nListMark = 0;           // the mark the link's state line gives the rows (0: none)
    DWORD m_dwOtherWaitSince = 0;   // a request waits for one that is not the page's own since
    CString m_strDeletesTold;       // the deletes of the batch not carried out, for its box
    bool m_bInRequests = false;
    bool m_bInStarts = false;
    bool m_bInStops = false;
    int m_nStateBeforeStop = NET_STATE_HANDED; // the state a pause left
};
