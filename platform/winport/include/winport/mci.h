// The media control calls that play a sound file: open a waveform-audio device on a file, play it, stop
// it, close it. The device plays nothing aloud; it checks what it is given and records every call, so a
// test sees what a user would have heard. Opening a missing file, or one that is not a RIFF WAVE file,
// fails as on Windows.
#pragma once

#include "winport/wintypes.h"

#include <string>
#include <vector>

typedef UINT MCIDEVICEID;
typedef DWORD MCIERROR;

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_STOP 0x0808
#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_FROM 0x00000004L
#define MCI_TO 0x00000008L
#define MCI_OPEN_ELEMENT 0x00000200L
#define MCI_OPEN_TYPE_ID 0x00001000L
#define MCI_OPEN_TYPE 0x00002000L
#define MCI_DEVTYPE_WAVEFORM_AUDIO 522
#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)

struct MCI_OPEN_PARMS {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;
    LPCSTR lpstrDeviceType; // with MCI_OPEN_TYPE_ID: the device type number in the low word
    LPCSTR lpstrElementName;
    LPCSTR lpstrAlias;
};
struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};
struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};

WINPORT_API MCIERROR mciSendCommand(MCIDEVICEID IDDevice, UINT uMsg, DWORD_PTR fdwCommand, DWORD_PTR dwParam);

namespace winport {

struct MciCall {
    UINT command;       // MCI_OPEN, MCI_PLAY, MCI_STOP, MCI_CLOSE ...
    MCIDEVICEID device; // the device addressed; for MCI_OPEN the one opened (0 when it failed)
    DWORD_PTR flags;
    std::string element; // MCI_OPEN: the file named
    DWORD from;          // MCI_PLAY with MCI_FROM: the start position
    MCIERROR result;     // 0 for success
};
WINPORT_API std::vector<MciCall> MciCalls();
WINPORT_API void ClearMciCalls();

} // namespace winport
