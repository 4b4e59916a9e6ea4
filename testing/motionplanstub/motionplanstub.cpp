// A stand-in for the motion planning library's job conversion, for the station's tests.
//
// QNTransData reads the move file record by record, keeping the progress that QNTransGetFinished reports,
// and writes into the data file (the move file's path with ".dat" in place of its extension) what it was
// handed: the speed record (60 bytes), the device identity (16), the configuration entry (284) and the
// job's item count (4). It returns 10 plus the number of records as the working time, or 0 when the move
// file cannot be opened or the data file cannot be created.
//
// A job whose first text is "hold <n>" makes the conversion wait before record n until the test lets it
// go on: the file "<move file>.go" exists, or the move file is gone (the test has ended and removed its
// folder). The wait has no time limit of its own, so how busy the machine is never decides when a held
// conversion ends.
#include "jobinfo.h"
#include "netdevicepara.h"
#include "qntrans.h"
#include "winport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kRecordSize = 118;
std::atomic<int32_t> g_progress{0};

void WaitForGo(const CString& moveFile) {
    const CString go = moveFile + ".go";
    while (!PathFileExists(go) && PathFileExists(moveFile))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

#ifndef STUB_WITHOUT_PROGRESS
STUB_EXPORT int32_t QNTransGetFinished() {
    return g_progress;
}
#endif

STUB_EXPORT uint32_t QNTransData(const JOB_INFO* job, const uint32_t* deviceId, CNC_CONFIG_ENTRY* config,
                                 const char* movePath, tagSPEEDRULER* rule, volatile int32_t*) {
    g_progress = 0;
    const CString moveFile(movePath);
    CFile in;
    if (!in.Open(moveFile, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
        return 0;
    CString dataFile = moveFile;
    const int dot = dataFile.ReverseFind('.');
    if (dot >= 0)
        dataFile = dataFile.Left(dot);
    dataFile += ".dat";
    CFile out;
    if (!out.Open(dataFile, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return 0;

    int holdAt = -1;
    if (strncmp(job->szText[0], "hold ", 5) == 0)
        holdAt = atoi(job->szText[0] + 5);
    const int count = int(in.GetLength() / kRecordSize);
    BYTE record[kRecordSize];
    for (int i = 0; i < count; ++i) {
        g_progress = int32_t(int64_t(i) * 100 / count);
        if (i == holdAt)
            WaitForGo(moveFile);
        if (in.Read(record, kRecordSize) != kRecordSize)
            break;
    }
    const int32_t items = job->nPathCount;
    out.Write(rule, sizeof *rule);
    out.Write(deviceId, 16);
    out.Write(config, sizeof *config);
    out.Write(&items, sizeof items);
    out.Close();
    return uint32_t(10 + count);
}
