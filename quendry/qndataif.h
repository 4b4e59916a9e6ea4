// The job conversion: turns a job's move file (<jobs>\<job>\<job>.structs, packed 118-byte move records)
// and context file (<job>.jobinfo, one JOB_INFO) into the controller data file <job>.dat beside them.
// The station plans no motion itself: at each start it loads the motion planning library from the
// program folder, binds its two entry points (qntrans.h) and runs the conversion on one worker thread;
// the library is released as soon as the conversion ends.
//
// Threads: the user interface thread starts, stops and polls (every 20 ms); the worker runs the library
// call without the object's lock. The finished flag is set by the worker before it takes the lock to
// release the library, and the progress call enters the library only under the lock and only while that
// flag is 0, so the library is never released while a progress call runs in it. The library is released
// exactly once per load, by whichever of the failed start, the worker, StopConvert or the destructor
// finds the handle still set under the lock.
//
// Stopping: the library does not read the stop flag, so a conversion always runs to its end. StopConvert
// waits for it at most kConvertStopWait ms; when the worker is still running after that, it is left to
// finish and release the library itself, and no new conversion starts until it has.
#pragma once

#include "decimalword.h"
#include "jobinfo.h"
#include "netdevicepara.h"
#include "netcncdriver/cncprofile.h"
#include "qntrans.h"
#include "winport.h"

inline constexpr int kMoveRecordSize = 118;          // bytes of one move record
inline constexpr DWORD kConvertPollInterval = 20;     // ms between checks while StopConvert waits
inline constexpr DWORD kConvertStopWait = 30000;      // ms StopConvert waits for a running conversion
inline constexpr double kSmoothingOnAbove = 1e-8;     // mm; a smaller tolerance means smoothing off
inline constexpr const char* kDefaultLiftHeight = "50"; // mm, "ParkingLift(mm)" when not set

// The words of the converted job that take numbers of the station and of the job, each checked in the
// unit it is written in, after the conversion's own rounding; a number beyond its word is never held to
// the word's end. The lift goes in Z pulses into a 32-bit signed word (rounded to the nearest pulse); with
// no Z settings (no pulses or lead) a finite, non-negative lift fits (the conversion refuses the job then).
bool LiftFitsItsWord(tagHELD mm, const tagNETAXISPARA& zAxis);
// The job's own numbers: the slow-down distance in whole Z pulses into a 16-bit word (0 to 65535), the cut,
// travel and plunge speeds in whole mm/s into 16-bit signed words, and the lift as above. Empty when all
// fit, else the first that does not, with its value and its word's range.
CString JobWordsUnfit(const tagSPEEDRULER& rule, const tagNETAXISPARA& zAxis);

// The job's travel and plunge speeds (mm/s) of the last conversion that reached its worker, for the move
// control page. Written by the worker, read without a lock.
extern double g_JobTravelSpeed;
extern double g_JobPlungeSpeed;

class CQNDataIF {
public:
    CQNDataIF();
    virtual ~CQNDataIF();
    CQNDataIF(const CQNDataIF&) = delete;
    CQNDataIF& operator=(const CQNDataIF&) = delete;

    // Starts converting job jobName below jobsFolder with a copy of the controller's configuration entry
    // (zeros when null) and the controller's identity (its device identity is handed to the library;
    // zeros when null). 1 when the worker runs, 0 when the start failed (the job name leaves the jobs
    // folder, a file is missing or short, the library or an entry point is missing, a conversion still
    // runs, or no thread could be started); the finished flag is 1 again after every failure.
    int StartConvert(CString jobsFolder, CString jobName, const CNC_CONFIG_ENTRY* entry,
                     const CNC_PROFILE* profile = nullptr);
    // Asks a running conversion to stop and waits for it to end (at most kConvertStopWait ms).
    void StopConvert();
    bool IsFinished() const;
    int GetProgress();          // percent, 0 to 100
    int GetEstimatedTime();     // seconds, result of the last conversion
    // Why the last conversion that reached its worker failed, in words the user can act on: a number of
    // the job its word cannot take, or the library's reason (an axis and a length where one is the
    // cause); empty after a success, for a failed start and when the library gives none.
    CString GetFailureReason();
    int GetTotalCount();        // the job's item count times its copy counts
    CString GetDataFilePath() const;

    int LoadJobInfo(LPCTSTR path);
    int OpenJobFile(LPCTSTR path);
    int GetJobInfo(JOB_INFO& info);
    int GetRecordCount();
    int ReadMoveRecord(int index, void* record);

    // The library loaded at each start, by its name without "lib" and ".so" ("motionplan"); tests load a
    // stand-in instead.
    void SetLibraryName(LPCTSTR name) { m_libraryName = name; }

    static UINT ConvertThreadProc(LPVOID param);

private:
    UINT ConvertWorker();
    void ReleaseLibraryLocked();
    void FillSpeedRule(tagSPEEDRULER& rule, float liftHeight) const;
    void CloseMoveFile();

    HMODULE m_library = nullptr;
    QNTransGetFinishedProc m_getFinished = nullptr;
    QNTransDataProc m_transData = nullptr;
    QNTransGetErrorProc m_transError = nullptr; // optional
    CString m_failureReason;
    CMutex m_lock;
    CString m_jobsFolder;
    CString m_jobName;
    int32_t m_result = 0;
    CFile m_moveFile;
    CString m_moveFilePath;
    JOB_INFO m_jobInfo;
    CNC_CONFIG_ENTRY m_configEntry;
    int32_t m_recordCount = 0;
    CWinThread* m_worker = nullptr;
    volatile LONG m_stop = 0;
    volatile LONG m_finished = 1;
    DWORD m_deviceId[4] = {};
    CString m_libraryName = "motionplan";
};

extern CQNDataIF g_QNDataIF;
