// The silent waveform-audio device (mci.h).
#include "winport/mci.h"
#include "winport/paths.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

namespace {

// The mutex m guards the other fields. An id is in open from a successful MCI_OPEN until
// MCI_CLOSE; next only counts up, so closing a device does not give its id back.
struct MciState {
    std::mutex m;
    std::set<MCIDEVICEID> open;
    MCIDEVICEID next = 1;
    std::vector<winport::MciCall> calls;
};
MciState& S() {
    static MciState s;
    return s;
}

// A RIFF file of form WAVE: "RIFF", its length, "WAVE".
bool IsWaveFile(const std::string& native, MCIERROR& error) {
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        error = MCIERR_FILE_NOT_FOUND;
        return false;
    }
    char head[12] = {};
    in.read(head, sizeof head);
    // Fewer than 12 bytes counts as an invalid file, not a missing one. The length in bytes 4 to 7
    // is not compared with the real size.
    if (in.gcount() != (std::streamsize)sizeof head || memcmp(head, "RIFF", 4) != 0 ||
        memcmp(head + 8, "WAVE", 4) != 0) {
        error = MCIERR_INVALID_FILE;
        return false;
    }
    return true;
}

MCIERROR Open(DWORD_PTR flags, MCI_OPEN_PARMS* p, winport::MciCall& call) {
    if (!p)
        return MCIERR_UNSUPPORTED_FUNCTION;
    // With both flags set, lpstrDeviceType carries a number in its low word instead of a string
    // pointer. A type given as a string is not checked.
    if ((flags & MCI_OPEN_TYPE) && (flags & MCI_OPEN_TYPE_ID) &&
        LOWORD((DWORD_PTR)p->lpstrDeviceType) != MCI_DEVTYPE_WAVEFORM_AUDIO)
        return MCIERR_UNSUPPORTED_FUNCTION;
    if (!(flags & MCI_OPEN_ELEMENT) || !p->lpstrElementName)
        return MCIERR_FILE_NOT_FOUND;
    // Recorded before the file is examined, so the log entry of a failed open still names the
    // file.
    call.element = p->lpstrElementName;
    MCIERROR error = 0;
    if (!IsWaveFile(winport::NativePath(p->lpstrElementName), error))
        return error;
    p->wDeviceID = S().next++;
    S().open.insert(p->wDeviceID);
    call.device = p->wDeviceID;
    return 0;
}

} // namespace

// The lock is held for the whole command because Open changes the shared state without locking.
// Refused commands are logged too, with their error as the result.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT msg, DWORD_PTR flags, DWORD_PTR param) {
    std::lock_guard<std::mutex> g(S().m);
    winport::MciCall call{msg, device, flags, {}, 0, 0};
    if (msg == MCI_OPEN) {
        call.device = 0;
        call.result = Open(flags, reinterpret_cast<MCI_OPEN_PARMS*>(param), call);
    } else if (!S().open.count(device)) {
        call.result = MCIERR_INVALID_DEVICE_ID;
    } else if (msg == MCI_PLAY) {
        const auto* p = reinterpret_cast<const MCI_PLAY_PARMS*>(param);
        call.from = p && (flags & MCI_FROM) ? p->dwFrom : 0;
    } else if (msg == MCI_CLOSE) {
        // A second close of the same id gets MCIERR_INVALID_DEVICE_ID from the check above.
        S().open.erase(device);
    } else if (msg != MCI_STOP) {
        call.result = MCIERR_UNRECOGNIZED_COMMAND;
    }
    S().calls.push_back(call);
    return call.result;
}

std::vector<winport::MciCall> winport::MciCalls() {
    std::lock_guard<std::mutex> g(S().m);
    return S().calls;
}

void winport::ClearMciCalls() {
    std::lock_guard<std::mutex> g(S().m);
    S().calls.clear();
}
