// The station's job conversion: the two plain entry points that the station binds by name.
//
// QNTransData reads the job's move file into polylines, joins the vertical joints, normalises the heights,
// has the 3D engraving preparation write the whole data file beside the move file, completes the header
// with what only the whole job gives and binds the check to the file tag. It runs on the station's
// conversion thread, which polls nothing else; the stop flag is read between records, polylines and
// chunks. A conversion either leaves a complete data file and returns its running time (at least one
// second), or leaves no data file and returns 0.
#include "motionplan.h"
#include "decimalword.h"

#include "checkbinding.h"
#include "engraveprep.h"
#include "stationjob.h"
#include "transprogress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

using namespace motionplan_detail;

namespace {

bool Stopped(const volatile int32_t* stop) {
    return stop && *stop != 0;
}

struct ConversionPaths {
    CString dataFile; // the move file's path with ".dat" for the extension of its last component
    CString jobName;  // the last component without its extension
};

// Both separators count: the station builds Windows paths, and parts of them may come with '/'.
ConversionPaths SplitMovePath(const CString& moveFile) {
    const int slash = std::max(moveFile.ReverseFind('\\'), moveFile.ReverseFind('/'));
    const int dot = moveFile.ReverseFind('.');
    const CString base = dot > slash ? moveFile.Left(dot) : moveFile;
    return ConversionPaths{base + ".dat", base.Mid(slash + 1)};
}

void RemoveQuietly(const CString& path) {
    try {
        CFile::Remove(path);
    } catch (CException* e) {
        e->Delete();
    }
}

// The conversion proper on open files; 0 when it failed or was stopped.
uint32_t Convert(CFile& in, CFile& out, const CString& jobName, const JOB_INFO& info,
                 CNC_CONFIG_ENTRY& config, tagSPEEDRULER& rule, const volatile int32_t* stop) {
    StationJob job;
    const ReadStatus read = ReadMoveFile(in, info, stop, job);
    if (read == ReadStatus::NotFinite)
        SetTransFailure("a move of the job's move file has a coordinate that is not a number");
    if (read != ReadStatus::Ok)
        return 0;
    JoinVerticalJoints(job);
    const double surfaceOffset = NormaliseHeights(job, FindDepthRange(job));

    tagNETDEVICESETTINGS& settings = config.settings;
    StationHeaderValues values;
    values.surfaceOffset = surfaceOffset;
    // The rule's float fields are carried on as doubles holding their decimals (0.21f is 0.21), which the
    // words' counts then read on their digits.
    values.slowDown = DecimalValue(rule.fSlowDownDist);
    values.zAxis = settings.devPara.axis[2]; // before the preparation unifies the axes
    // The slow-down goes into a 16-bit word of Z pulses: beyond it the job is refused, never wrapped.
    if (!SlowDownFitsItsWord(values.slowDown, values.zAxis)) {
        SetTransFailure(FailureWords("the slow-down of %.4g mm is beyond the 65535 Z pulses its word holds",
                                     values.slowDown));
        return 0;
    }

    const EngraveJob engrave{job.points, job.counts, job.ctrls};
    uint32_t seconds = 0;
    const EngraveStatus status = Prepare3DEngrave(
        out, jobName, engrave, rule, DecimalValue(rule.fLiftHeight),
        EngraveRecords{settings.devPara, settings.speedPara, settings.speedPara2, settings.sweepAccPara},
        stop, seconds);
    if (status != EngraveStatus::Ok || Stopped(stop))
        return 0;
    // The header's rectangle holds signed whole millimetres: a job reaching past them is refused (its data
    // file removed), never written with a wrapped edge. A point past the pulses an axis counts was told
    // above.
    const StationExtent extent = ExtentOf(job);
    if (!StationRectFits(extent)) {
        SetTransFailure(FailureWords("the job reaches from %.6g to %.6g mm in x and from %.6g to %.6g mm in y, "
                                     "beyond the %d to %d mm its header's rectangle holds",
                                     extent.minX, extent.maxX, extent.minY, extent.maxY, CTRL_RECT_EDGE_LEAST,
                                     CTRL_RECT_EDGE_MOST));
        return 0;
    }

    motioncore::CtrlHeader h;
    out.SeekToBegin();
    if (out.Read(h.bytes, CTRL_HEADER_SIZE) != (UINT)CTRL_HEADER_SIZE)
        return 0;
    values.seconds = seconds;
    values.fileLength = out.GetLength();
    CompleteStationHeader(h, job, extent, values);
    BindCheckToTag(h);
    out.SeekToBegin();
    out.Write(h.bytes, CTRL_HEADER_SIZE);
    return std::max<uint32_t>(seconds, 1);
}

} // namespace

extern "C" int32_t QNTransGetFinished(void) {
    return GetTransProgress();
}

extern "C" uint32_t QNTransGetError(char* text, uint32_t size) {
    const std::string reason = GetTransFailure();
    if (text && size > 0) {
        const size_t n = std::min<size_t>(reason.size(), size - 1);
        std::memcpy(text, reason.data(), n);
        text[n] = '\0';
    }
    return (uint32_t)reason.size();
}

extern "C" uint32_t QNTransData(const JOB_INFO* job, const uint32_t* /*deviceId*/, CNC_CONFIG_ENTRY* config,
                                const char* moveFile, tagSPEEDRULER* rule, volatile int32_t* stop) {
    SetTransProgress(0);
    ClearTransFailure();
    if (!job || !config || !moveFile || !*moveFile || !rule) {
        SetTransFailure("the station gave no job, settings or move file");
        return 0;
    }
    const CString movePath(moveFile);
    const ConversionPaths paths = SplitMovePath(movePath);
    // A move file named like its data file would be emptied by creating the data file.
    if (paths.dataFile.CompareNoCase(movePath) == 0) {
        SetTransFailure(FailureWords("the move file %s has the name of its data file", moveFile));
        return 0;
    }

    CFile in;
    if (!in.Open(movePath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
        SetTransFailure(FailureWords("the move file %s cannot be opened", moveFile));
        return 0;
    }
    CFile out;
    if (!out.Open(paths.dataFile, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) {
        SetTransFailure(FailureWords("the data file %s cannot be created", paths.dataFile.GetString()));
        return 0;
    }

    uint32_t seconds = 0;
    try {
        seconds = Convert(in, out, paths.jobName, *job, *config, *rule, stop);
        if (seconds)
            out.Close();
    } catch (CException* e) {
        e->Delete();
        SetTransFailure(FailureWords("the data file %s cannot be written (is the disk full?)",
                                     paths.dataFile.GetString()));
        seconds = 0;
    } catch (const std::bad_alloc&) {
        SetTransFailure("there is not enough memory for the job");
        seconds = 0;
    }
    in.Abort();
    if (!seconds && Stopped(stop))
        SetTransFailure("the conversion was stopped");
    if (!seconds) {
        SetTransFailure(FailureWords("the data file %s could not be completed", paths.dataFile.GetString()));
        out.Abort();
        RemoveQuietly(paths.dataFile);
    }
    return seconds;
}
