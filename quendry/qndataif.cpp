#include "qndataif.h"
#include "decimalword.h"

#include "netcncdriver/cnccommandrecord.h"

#include "common/pagewindowregistry.h"
#include "common/stationhelpers.h"
#include "config/workparameters.h"
#include "jobname.h"
#include "pulseconv.h"
#include "netcncdriver/cnccommandrecord.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

double g_JobTravelSpeed = 100.0;
double g_JobPlungeSpeed = 50.0;

CQNDataIF g_QNDataIF;

namespace {

// Trimmed, '/' turned into '\'.
CString NormalisePath(CString text) {
    text.Trim();
    text.Replace("/", "\\");
    return text;
}

// Pulses per mm of an axis group; 0 without settings.
double PulsesPerMM(const tagNETAXISPARA& axis) {
    return axis.wPulses == 0 || axis.nLead <= 0 ? 0.0 : axis.wPulses * 10000.0 / axis.nLead;
}

} // namespace

bool LiftFitsItsWord(tagHELD mm, const tagNETAXISPARA& zAxis) {
    // Counted as the conversion counts the word (MMToPulses): on the decimals of the length (a float field's
    // as the float's), of the pulses and of the lead, not on their binary quotient.
    if (!std::isfinite(mm.dValue) || mm.dValue < 0)
        return false;
    int pulses = 0;
    return zAxis.wPulses == 0 || zAxis.nLead <= 0 ||
           motioncore::MMToPulsesFit(mm, motioncore::NetAxisPulsesPerMM(zAxis), pulses);
}

CString JobWordsUnfit(const tagSPEEDRULER& rule, const tagNETAXISPARA& zAxis) {
    CString why;
    if (!LiftFitsItsWord(rule.fLiftHeight, zAxis)) {
        why.Format("lift %g mm is beyond its word (0 to %d Z pulses at %g pulses/mm)",
                   double(rule.fLiftHeight), INT_MAX, PulsesPerMM(zAxis));
        return why;
    }
    // The slow-down distance in whole Z pulses, truncated on its decimal as the conversion does.
    const double slowDown =
        zAxis.nLead > 0
            ? motioncore::MMToWholePulses(rule.fSlowDownDist, motioncore::NetAxisPulsesPerMM(zAxis))
            : 0;
    if (!std::isfinite(rule.fSlowDownDist) || !(slowDown >= 0 && slowDown <= 65535)) {
        why.Format("slow-down distance %g mm is beyond its word (0 to 65535 Z pulses at %g pulses/mm)",
                   double(rule.fSlowDownDist), PulsesPerMM(zAxis));
        return why;
    }
    const struct {
        const char* name;
        float value;
    } speeds[] = {{"cut", rule.fCutSpeed}, {"travel", rule.fTravelSpeed}, {"plunge", rule.fPlungeSpeed}};
    for (const auto& speed : speeds) {
        const double whole = std::trunc(double(speed.value));
        if (!std::isfinite(whole) || whole < SHRT_MIN || whole > SHRT_MAX) {
            why.Format("%s speed %g mm/s is beyond its word (%d to %d mm/s)", speed.name, double(speed.value),
                       SHRT_MIN, SHRT_MAX);
            return why;
        }
    }
    return why;
}

CQNDataIF::CQNDataIF() {
    memset(&m_jobInfo, 0, sizeof m_jobInfo);
    memset(&m_configEntry, 0, sizeof m_configEntry);
}

CQNDataIF::~CQNDataIF() {
    // A conversion that outlived StopConvert's wait still runs in this object and in the library: let it
    // end before either goes away.
    while (m_finished == 0)
        Sleep(kConvertPollInterval);
    CloseMoveFile();
    // Idle at program exit, when the layer's thread records may already be gone: take no lock then.
    if (m_library) {
        CSingleLock lock(&m_lock, TRUE);
        ReleaseLibraryLocked();
    }
}

void CQNDataIF::ReleaseLibraryLocked() {
    if (m_library)
        FreeLibrary(m_library);
    m_library = nullptr;
    m_getFinished = nullptr;
    m_transData = nullptr;
    m_transError = nullptr;
}

void CQNDataIF::CloseMoveFile() {
    if (m_moveFile.IsOpen())
        m_moveFile.Abort();
}

int CQNDataIF::StartConvert(CString jobsFolder, CString jobName, const CNC_CONFIG_ENTRY* entry,
                            const CNC_PROFILE* profile) {
    // A conversion that is still running keeps the library and this object's records in use.
    if (m_finished == 0)
        return 0;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_failureReason.Empty();
    }
    memset(&m_configEntry, 0, sizeof m_configEntry);
    if (entry)
        memcpy(&m_configEntry, entry, sizeof m_configEntry);
    memset(m_deviceId, 0, sizeof m_deviceId);
    if (profile)
        memcpy(m_deviceId, profile->did, sizeof m_deviceId);

    m_jobsFolder = NormalisePath(jobsFolder);
    m_jobName = NormalisePath(jobName);
    if (m_jobsFolder.IsEmpty() || m_jobsFolder[m_jobsFolder.GetLength() - 1] != '\\')
        m_jobsFolder += "\\";

    InterlockedExchange(&m_stop, 0);
    InterlockedExchange(&m_finished, 0);

    auto fail = [this] {
        InterlockedExchange(&m_finished, 1);
        return 0;
    };
    // The name builds paths below the jobs folder; it must not reach outside it.
    if (!IsSafeJobName(m_jobName))
        return fail();

    CString infoPath, movePath;
    infoPath.Format("%s%s\\%s.jobinfo", m_jobsFolder, m_jobName, m_jobName);
    movePath.Format("%s%s\\%s.structs", m_jobsFolder, m_jobName, m_jobName);
    if (!LoadJobInfo(infoPath) || !OpenJobFile(movePath))
        return fail();

    HMODULE library = LoadLibrary(m_libraryName);
    if (!library)
        return fail();
    auto getFinished = reinterpret_cast<QNTransGetFinishedProc>(GetProcAddress(library, "QNTransGetFinished"));
    auto transData = reinterpret_cast<QNTransDataProc>(GetProcAddress(library, "QNTransData"));
    if (!getFinished || !transData) {
        FreeLibrary(library);
        return fail();
    }
    {
        CSingleLock lock(&m_lock, TRUE);
        m_library = library;
        m_getFinished = getFinished;
        m_transData = transData;
        m_transError = reinterpret_cast<QNTransGetErrorProc>(GetProcAddress(library, "QNTransGetError"));
    }

    m_worker = AfxBeginThread(ConvertThreadProc, this);
    if (!m_worker) {
        CloseMoveFile();
        InterlockedExchange(&m_finished, 1);
        CSingleLock lock(&m_lock, TRUE);
        ReleaseLibraryLocked();
        return 0;
    }
    return 1;
}

void CQNDataIF::StopConvert() {
    if (m_finished != 0)
        return;
    InterlockedExchange(&m_stop, 1);
    const ULONGLONG deadline = GetTickCount64() + kConvertStopWait;
    while (m_finished == 0 && GetTickCount64() < deadline)
        Sleep(kConvertPollInterval);
    if (m_finished == 0)
        return; // still converting: the worker closes nothing of ours and releases the library itself
    CloseMoveFile();
    CSingleLock lock(&m_lock, TRUE);
    ReleaseLibraryLocked();
}

bool CQNDataIF::IsFinished() const {
    return m_finished > 0;
}

int CQNDataIF::GetProgress() {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_getFinished)
        return 0;
    if (m_finished > 0)
        return 100;
    return m_getFinished();
}

int CQNDataIF::GetEstimatedTime() {
    CSingleLock lock(&m_lock, TRUE);
    return m_result;
}

CString CQNDataIF::GetFailureReason() {
    CSingleLock lock(&m_lock, TRUE);
    return m_failureReason;
}

int CQNDataIF::GetTotalCount() {
    CSingleLock lock(&m_lock, TRUE);
    return m_jobInfo.nPathCount;
}

CString CQNDataIF::GetDataFilePath() const {
    CString path;
    path.Format("%s%s\\%s.dat", m_jobsFolder, m_jobName, m_jobName);
    return path;
}

int CQNDataIF::LoadJobInfo(LPCTSTR path) {
    {
        CSingleLock lock(&m_lock, TRUE);
        m_recordCount = 0;
    }
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
        return 0;
    JOB_INFO info;
    bool whole = false;
    try {
        whole = file.GetLength() >= sizeof info && file.Read(&info, sizeof info) == sizeof info;
    } catch (CFileException* e) {
        e->Delete();
    }
    file.Abort();
    if (!whole)
        return 0;

    CString line;
    line.Format("Flip(%d, %d, %d), type=%d\r\n", info.nFlip[0], info.nFlip[1], info.nFlip[2],
                int(info.byJobType));
    WriteLogFile("output", line, 0);

    int32_t count = info.nPathCount;
    for (int32_t copies : info.nCopies)
        count = int32_t(uint32_t(count) * uint32_t(copies < 1 ? 1 : copies)); // 32-bit, wrapping
    info.nPathCount = count;
    CSingleLock lock(&m_lock, TRUE);
    m_jobInfo = info;
    return 1;
}

int CQNDataIF::OpenJobFile(LPCTSTR path) {
    CString stored(path ? path : "");
    const int dot = stored.ReverseFind('.');
    if (dot >= 0)
        stored = stored.Left(dot);
    stored += ".structs";
    m_moveFilePath = stored;
    CloseMoveFile();
    if (!PathFileExists(m_moveFilePath))
        return 0;
    if (!m_moveFile.Open(m_moveFilePath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
        return 0;
    const ULONGLONG records = m_moveFile.GetLength() / kMoveRecordSize;
    CSingleLock lock(&m_lock, TRUE);
    m_recordCount = records > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(records);
    return 1;
}

int CQNDataIF::GetJobInfo(JOB_INFO& info) {
    CSingleLock lock(&m_lock, TRUE);
    info = m_jobInfo;
    return 1;
}

int CQNDataIF::GetRecordCount() {
    CSingleLock lock(&m_lock, TRUE);
    return m_recordCount;
}

int CQNDataIF::ReadMoveRecord(int index, void* record) {
    if (!m_moveFile.IsOpen() || !record || index < 0)
        return 0;
    try {
        m_moveFile.Seek(LONGLONG(index) * kMoveRecordSize, CFile::begin);
        return m_moveFile.Read(record, kMoveRecordSize) == UINT(kMoveRecordSize) ? 1 : 0;
    } catch (CFileException* e) {
        e->Delete();
        return 0;
    }
}

UINT CQNDataIF::ConvertThreadProc(LPVOID param) {
    return static_cast<CQNDataIF*>(param)->ConvertWorker();
}

void CQNDataIF::FillSpeedRule(tagSPEEDRULER& rule, float liftHeight) const {
    const JOB_INFO& job = m_jobInfo;
    const double smoothing = job.dValue2572[7];
    rule.nUseJobSpeeds = int32_t(job.byOption[3]);
    rule.nSlowStart = job.nImageMode;
    rule.fSlowStartDist = float(job.dImageStartDist);
    rule.fSlowStartSpeed = float(job.dImageSpeedLimit);
    rule.nSmooth = smoothing > kSmoothingOnAbove ? 1 : 0;
    rule.fSmoothTol = float(smoothing);
    rule.fCutSpeed = float(job.dCutSpeed);
    rule.fTravelSpeed = float(job.dTravelSpeed);
    rule.fPlungeSpeed = float(job.dPlungeSpeed);
    rule.fLiftHeight = liftHeight;
    rule.fSlowDownDist = float(job.dSpeedDownDist);
    rule.nSpindleDelay = job.nStopDelay;
    rule.nRotary = int32_t(job.nRotaryInUse);
    rule.nRotaryOnY = int32_t(job.nRotaryAxis);
    rule.fObjectRadius = float(job.dObjectRadius);
}

UINT CQNDataIF::ConvertWorker() {
    CloseMoveFile();
    CString moveFile, jobName;
    {
        CSingleLock lock(&m_lock, TRUE);
        moveFile.Format("%s%s\\%s.structs", m_jobsFolder, m_jobName, m_jobName);
        jobName = m_jobName;
    }

    char lift[260] = {};
    GetPrivateProfileString("Device", "ParkingLift(mm)", kDefaultLiftHeight, lift, sizeof lift,
                            GetModuleFolder() + "Parameters.ini");
    // A lift its field cannot hold ("nan", "1e40", "4,000", a word, a negative height or one beyond what
    // the job's lift word carries in Z pulses) is not used: the default is, and the log says so.
    float liftMm = 0;
    const tagNETAXISPARA& zAxis = m_configEntry.settings.devPara.axis[2];
    if (!ParseWholeFloat(lift, liftMm) || !LiftFitsItsWord(liftMm, zAxis)) {
        ParseWholeFloat(kDefaultLiftHeight, liftMm);
        CString line;
        line.Format("ParkingLift(mm)=%s is not used: the lift word takes 0 to %d Z pulses; %s mm is", lift,
                    INT_MAX, kDefaultLiftHeight);
        PostLogTextTo(0, line);
    }
    tagSPEEDRULER rule;
    FillSpeedRule(rule, liftMm);
    // Carried on as doubles: each the decimal its float field holds (12.29, not 12.2899999), which the move
    // records' hundredths then read on their digits.
    g_JobTravelSpeed = DecimalValue(rule.fTravelSpeed);
    g_JobPlungeSpeed = DecimalValue(rule.fPlungeSpeed);

    CString line;
    line.Format("Travel=%.3f, Cutting=%.3f, Plunge=%.3f", double(rule.fTravelSpeed), double(rule.fCutSpeed),
                double(rule.fPlungeSpeed));
    PostLogTextTo(0, line);
    line.Format("F Code=%d, SlowDown=%.3f, Lift=%.3f, SpindleDelay=%d", rule.nUseJobSpeeds,
                double(rule.fSlowDownDist), double(rule.fLiftHeight), rule.nSpindleDelay);
    PostLogTextTo(0, line);

    // A number of the job that its word cannot take refuses the job (no data file, the station reports the
    // conversion failed).
    const CString unfit = JobWordsUnfit(rule, zAxis);
    if (!unfit.IsEmpty()) {
        line.Format("Job %s is not converted: its %s", jobName.GetString(), unfit.GetString());
        PostLogTextTo(0, line);
        CSingleLock lock(&m_lock, TRUE);
        m_result = 0;
        m_failureReason = "its " + unfit;
    } else if (m_transData) {
        const uint32_t seconds = m_transData(&m_jobInfo, reinterpret_cast<const uint32_t*>(m_deviceId),
                                             &m_configEntry, LPCSTR(moveFile), &rule,
                                             reinterpret_cast<volatile int32_t*>(&m_stop));
        // The library's reason for a failure (one line), taken on this thread before the library is
        // released; the station reports it with the failure.
        CString reason;
        if (!seconds && m_transError) {
            char text[1024] = {};
            m_transError(text, sizeof text);
            reason = text;
        }
        CSingleLock lock(&m_lock, TRUE);
        m_result = int32_t(seconds);
        m_failureReason = reason;
    }
    InterlockedExchange(&m_finished, 1);
    {
        CSingleLock lock(&m_lock, TRUE);
        ReleaseLibraryLocked();
    }
    OutputDebugString(winport::Utf8ToAcp("线程终止\r\n"));
    return 0;
}
