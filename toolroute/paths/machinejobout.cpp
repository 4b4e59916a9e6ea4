// Machine job output: the router paths of the chosen elements, layers and tools as one G-code or HPGL
// text job.
//
// Passes:
//   1. a controller job is refused before anything is written: router paths have no controller form; so
//      is a job with a chosen path that lays nothing (MissingOutput), naming it;
//   2. the start text of the text settings, in its stored form (escapes turned into bytes);
//   3. output order: elements keyed by the greatest priority of their router paths (SortOutEle); each
//      element is written region by region, key id 0 up to its paths' largest, and for each key id every
//      router path of the element whose tool is among the chosen tools and whose layer is chosen writes
//      what belongs to that key id, starting where the previous one left the head;
//   4. the end text.
// The result is the working time: every written move's length at its path's speed, summed in seconds.
#include "decimalword.h"
#include "devicelistfile.h"
#include "machinebasepath.h"
#include "pathmanager.h"
#include "pathresults.h"
#include "pathtables.h"
#include "toolparafile.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char CONTROLLER_JOB_REFUSED[] =
    "Router paths are written as G-code or HPGL text only: choose a text output type for this job.";

CMachineBasePath* AsRouterPath(CBasePath* path) {
    return path && path->IsMachinePath() ? dynamic_cast<CMachineBasePath*>(path) : nullptr;
}

// Writes the stored form of a settings text field (zero-terminated within its bytes) when it is not empty.
void WriteSettingText(CFile& file, const char* field, size_t bytes) {
    const CString editable(field, (int)strnlen(field, bytes));
    if (editable.IsEmpty())
        return;
    std::vector<char> stored(bytes + 1, 0);
    GetRealOutWord(stored.data(), editable, (int)stored.size());
    const size_t length = strnlen(stored.data(), stored.size());
    if (length > 0)
        file.Write(stored.data(), (UINT)length);
}

bool Contains(const CWordArray& list, int value) {
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i] == value)
            return true;
    return false;
}

// The element's router paths that the job writes: tool among the chosen ones, layer chosen (every layer
// when none is named).
std::vector<CMachineBasePath*> ChosenPaths(CPathManager& manager, int eleId, const CWordArray& layers,
                                           CArray<tagTOOLPARA, tagTOOLPARA&>& tools, int* lastKey) {
    CWordArray ids;
    manager.GetPathIDArray(ids, eleId);
    std::vector<CMachineBasePath*> paths;
    for (INT_PTR i = 0; i < ids.GetSize(); i++) {
        CMachineBasePath* path = AsRouterPath(manager.GetPath(ids[i]));
        if (!path)
            continue;
        if (lastKey)
            *lastKey = std::max(*lastKey, path->GetMaxKeyID());
        if (IsNewToolPara(tools, path->GetToolPara()) != 0)
            continue;
        if (layers.GetSize() > 0 && !Contains(layers, path->GetLayerID()))
            continue;
        paths.push_back(path);
    }
    return paths;
}

// A job with a chosen path that lays nothing is refused before anything is written, naming each such path,
// its element and why: a job never counts a path as written that sent nothing.
bool RefusedForMissingOutput(CPathManager& manager, const CWordArray& eleIds, const CWordArray& layers,
                             CArray<tagTOOLPARA, tagTOOLPARA&>& tools) {
    std::vector<CBasePath*> chosen;
    for (INT_PTR e = 0; e < eleIds.GetSize(); e++)
        for (CMachineBasePath* path : ChosenPaths(manager, eleIds[e], layers, tools, nullptr))
            chosen.push_back(path);
    const CString list = PathsMissingOutput(chosen);
    return RefusedForPathsListed(list);
}

// The bytes free where the file is written (the free space its folder's file system gives the user), and
// that folder; false where the file has no name or the space cannot be learnt.
bool RoomOf(CFile& file, double& room, CString& folder) {
    const CString path = file.GetFilePath();
    if (path.IsEmpty())
        return false;
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    folder = slash >= 0 ? path.Left(slash + 1) : CString(".");
    if (slash < 0 && path.GetLength() >= 2 && path[1] == ':')
        folder = path.Left(2) + "\\"; // "J:job.nc": the drive's
    ULARGE_INTEGER free{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceEx(folder, &free, &total, &totalFree))
        return false;
    room = (double)free.QuadPart;
    return true;
}

// The most bytes the job's text takes, as its paths count them (JobBytes: every line at the longest its
// dialect writes, the start and end texts at their most), and the path that takes the most, told with what
// makes it that large.
struct JobSize {
    double bytes = double(TEXTFILE_START_BYTES + TEXTFILE_END_BYTES);
    CString largest;
};

JobSize SizeOfJob(CPathManager& manager, const CWordArray& eleIds, const CWordArray& layers,
                  CArray<tagTOOLPARA, tagTOOLPARA&>& tools, const tagTEXTFILECFGTYPE& cfg, const CDRect& job,
                  double safe) {
    JobSize size;
    double most = -1;
    for (INT_PTR e = 0; e < eleIds.GetSize(); e++)
        for (CMachineBasePath* path : ChosenPaths(manager, eleIds[e], layers, tools, nullptr)) {
            const double bytes = path->JobBytes(cfg, job, safe);
            size.bytes += bytes;
            if (bytes > most) {
                most = bytes;
                size.largest.Format("%s, element %d: %s, %s", (const char*)path->GetPathName(), (int)eleIds[e],
                                    (const char*)path->JobCounted(),
                                    (const char*)CMachineBasePath::BytesText(bytes));
            }
        }
    return size;
}

// A job whose text takes more bytes than are free where it is written is refused before a byte is written,
// told with its size, the room and the path that takes the most. A job written to a file whose room cannot
// be learnt is written, and a write that fails on the way removes it (the job writers).
bool RefusedForRoom(CFile& file, const JobSize& size) {
    double room = 0;
    CString folder;
    if (!RoomOf(file, room, folder) || !(size.bytes > room))
        return false;
    CString text;
    text.Format("The job was not written: it would take %s, more than the %.0f bytes free where it is written "
                "(%s).\n%s",
                (const char*)CMachineBasePath::BytesText(size.bytes), room, (const char*)folder,
                (const char*)size.largest);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return true;
}

} // namespace

long CPathManager::OutputUSBMachine(CFile& file, CWordArray& eleIds, CString& layerText, float,
                                    float safeHeight, CString&, CString&, CDRect& job, int, int,
                                    CArray<tagTOOLPARA, tagTOOLPARA&>& tools) {
    if (m_nTextOutMode == 0) {
        AfxMessageBox(CONTROLLER_JOB_REFUSED, MB_OK | MB_ICONWARNING);
        return 0;
    }
    // The job is written from today's results (the paths of a drawing just opened take them now).
    TakePendingResults(*this);
    CWordArray layers;
    GetLayerID(layers, layerText);
    if (RefusedForMissingOutput(*this, eleIds, layers, tools))
        return 0;
    // The safe height as the decimal its float holds: every lift is written from it, in G-code and HPGL alike.
    const double safe = DecimalValue(safeHeight);
    const JobSize size = SizeOfJob(*this, eleIds, layers, tools, m_TextCfg, job, safe);
    if (RefusedForRoom(file, size))
        return 0;
    const ULONGLONG start = file.GetPosition();
    WriteSettingText(file, m_TextCfg.szStart, sizeof(m_TextCfg.szStart));
    // The watch is told the share of the job written after each polyline; where it answers false the job
    // stops and nothing of it is kept.
    bool stopped = false;
    const CMachineBasePath::OutputWatch watch = [&](ULONGLONG at) {
        const double share = at > start ? std::min(1.0, double(at - start) / size.bytes) : 0.0;
        stopped = stopped || !m_JobWatch(share);
        return !stopped;
    };

    // Each element's router paths in GetPathIDArray order, its key and its largest key id.
    const INT_PTR n = eleIds.GetSize();
    CWordArray keys;
    for (INT_PTR e = 0; e < n; e++) {
        CWordArray ids;
        GetPathIDArray(ids, eleIds[e]);
        int key = 0;
        for (INT_PTR i = 0; i < ids.GetSize(); i++)
            if (CMachineBasePath* path = AsRouterPath(GetPath(ids[i])))
                key = std::max(key, path->m_nPriority);
        keys.Add((WORD)key);
    }
    SortOutEle(eleIds, keys, job);

    tagDEVICEPARA device{};
    tagSPEEDPARA speed{};
    CDWordArray pulses;
    CWordArray counts;
    char check[16] = {};
    int maxSpeedIndex = 0;
    C3DDPoint pos(0, 0, -safe);
    double seconds = 0;
    bool written = false;
    for (INT_PTR e = 0; e < eleIds.GetSize(); e++) {
        int lastKey = 0;
        const std::vector<CMachineBasePath*> paths = ChosenPaths(*this, eleIds[e], layers, tools, &lastKey);
        for (int key = 0; key <= lastKey; key++) {
            for (CMachineBasePath* path : paths) {
                path->SetStandardTextPara(m_TextCfg, m_nTextOutMode);
                path->SetActiveKeyID(key);
                path->SetSafeHeight(safe);
                const ULONGLONG before = file.GetPosition();
                path->SetOutputWatch(m_JobWatch ? &watch : nullptr);
                path->OutputUSB(file, pos, device, speed, pulses, counts, check, maxSpeedIndex, job);
                path->SetOutputWatch(nullptr);
                if (stopped) {
                    // Stopped by the user: nothing of the job kept, nothing told.
                    file.SetLength(0);
                    file.SeekToBegin();
                    return 0;
                }
                if (!path->OutputFault().IsEmpty()) {
                    // A line its text cannot state: the job is refused and nothing of it kept.
                    file.SetLength(0);
                    file.SeekToBegin();
                    CString line;
                    line.Format("%s, element %d: %s\n", (const char*)path->GetPathName(), (int)eleIds[e],
                                (const char*)path->OutputFault());
                    CString text;
                    text.Format(
                        "The job was not written: these paths hold a place their text cannot state.\n%s",
                        (const char*)line);
                    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
                    return 0;
                }
                if (file.GetPosition() != before)
                    written = true;
                int unit = 0;
                const double feed = path->GetMaxSpeed(unit);
                if (feed > 0)
                    seconds += path->GetWorkDist() / feed;
            }
        }
    }

    WriteSettingText(file, m_TextCfg.szEnd, sizeof(m_TextCfg.szEnd));
    if (!written)
        return 0;
    // Whole seconds, a half away from zero; a time past the result's range is at its end.
    return std::max(1L, WholeWithin<long>(seconds, WHOLE_ROUND, 0));
}
