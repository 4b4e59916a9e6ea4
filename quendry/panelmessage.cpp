/*
 * Packs panel messages into fixed-size slots, works out a job's finished items and decides which
 * attach paths are accepted.
 */
#include "panelmessage.h"

#include <algorithm>
#include <cstring>

int BuildPanelMessage(PANEL_MSG& msg, uint16_t code, const void* payload, int length) {
    length = std::clamp(length, 0, kPanelMsgPayloadMax);
    memset(&msg, 0, sizeof msg);
    msg.code = code;
    msg.length = uint16_t(length);
    if (payload && length)
        memcpy(msg.payload, payload, size_t(length));
    return kPanelMsgHeadSize + length;
}

int BuildJobStateMessage(PANEL_MSG& msg, const char* text) {
    // One byte stays free for the terminator, which BuildPanelMessage does not count; the length
    // and the returned size take it in afterwards. "Idle" gives length 5 and 9 bytes.
    const size_t n = strnlen(text, kPanelMsgPayloadMax - 1);
    const int bytes = BuildPanelMessage(msg, PANEL_REPLY_JOB_STATE, text, int(n));
    msg.payload[n] = 0;
    msg.length = uint16_t(n + 1);
    return bytes + 1;
}

uint32_t JobItemsDone(uint32_t total, uint32_t percent) {
    // Multiplied in 64 bits: 3000000000 at 50 percent gives 1500000000, where a 32-bit product
    // would wrap.
    const uint64_t done = uint64_t(total) * percent / 100;
    return done > UINT32_MAX ? UINT32_MAX : uint32_t(done);
}

#include "jobname.h"

bool IsAttachPathAllowed(CString path, const CString& programFolder) {
    path.Trim();
    path.Replace('/', '\\');
    CString jobs = programFolder + "Jobs\\";
    jobs.Replace('/', '\\');
    static const CString extension = ".jobinfo";
    // Equal lengths would leave no name between folder and extension, so the path must be longer.
    if (path.GetLength() <= jobs.GetLength() + extension.GetLength())
        return false;
    if (path.Left(jobs.GetLength()).CompareNoCase(jobs) != 0 ||
        path.Right(extension.GetLength()).CompareNoCase(extension) != 0)
        return false;
    return IsSafeJobName(path.Mid(jobs.GetLength()));
}
