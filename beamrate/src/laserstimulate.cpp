// The running time of a finished laser controller data file.
//
// Besides move records a laser file carries command records (first word with the top bit set): sweep
// mode on and off (moves then use table 2 and the work-speed cap for both caps), image lines whose pixel
// records follow them, and skips over records that carry data for the controller. Image lines run at the
// period of the last move's speed index; one that comes before any move runs at the period of the active
// table's first cap, the speed a move would be held to. The job time counts only when the end record is
// reached: a file that stops before it is not a finished job and gives 0.
#include "beamrate.h"

#include "ctrlsimulate.h"
#include "processmsg.h"

#include <climits>

using namespace motioncore;

namespace {

// Command words of laser files.
constexpr uint16_t CMD_SWEEP_ON = 0x8001;
constexpr uint16_t CMD_SWEEP_OFF = 0x8002;
constexpr uint16_t CMD_IMAGE_LINE = 0x8003;
constexpr uint16_t CMD_SWEEP_ON2 = 0x8005;
constexpr uint16_t CMD_SWEEP_OFF2 = 0x8006;
constexpr uint16_t CMD_SKIP = 0x8007;
constexpr uint16_t CMD_FLAG = 0x8000;
// Pixels that one record of an image line holds: 16 at one byte per pixel (word 3 high byte 8), else 128.
constexpr uint16_t IMAGE_BYTE_PIXELS = 8;

void ReportPercent(int percent) {
    if (percent < 0)
        return;
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd)
        ::SendMessage(main->m_hWnd, WM_SETPROCESS, (WPARAM)percent, 0);
}

} // namespace

ULONG LaserStimulateOut(CFile& file) {
    SimFrame frame;
    if (!ReadSimFrame(file, SimKind::Laser, frame))
        return 0;
    const ULONGLONG length = file.GetLength();
    SimProgress progress(length > (ULONGLONG)frame.frameBytes ? (length - frame.frameBytes) / CTRL_RECORD_SIZE
                                                              : 0);
    RecordReader reader(file);
    uint64_t micros = 0;
    uint32_t skip = 0, imagePending = 0;
    bool sweep = false, moved = false, ended = false;
    uint32_t imagePeriod = 1;
    while (const uint8_t* rec = reader.Next()) {
        ReportPercent(progress.Step());
        const uint16_t w0 = RecWord(rec, 0);
        if (skip > 0) {
            --skip;
            continue;
        }
        if (w0 == CTRL_END_MARK && imagePending == 0) {
            ended = true;
            break;
        }
        if (imagePending > 0) {
            --imagePending;
            continue;
        }
        const SimTable& table = sweep ? frame.table2 : frame.table1;
        const int capFirst = sweep ? frame.cap2 : frame.cap1;
        if (w0 & CMD_FLAG) {
            switch (w0) {
            case CMD_SWEEP_ON:
            case CMD_SWEEP_ON2:
                sweep = true;
                skip = RecWord(rec, 2);
                break;
            case CMD_SWEEP_OFF:
            case CMD_SWEEP_OFF2:
                sweep = false;
                break;
            case CMD_SKIP:
                skip = RecWord(rec, 2);
                break;
            case CMD_IMAGE_LINE: {
                const uint32_t pixels = RecWord(rec, 1);
                const uint32_t perRecord = (RecWord(rec, 3) >> 8) == IMAGE_BYTE_PIXELS ? 16 : 128;
                imagePending = (pixels + perRecord - 1) / perRecord;
                const int64_t pulses = (int64_t)RecWord(rec, 2) * pixels + (int16_t)RecWord(rec, 7);
                const uint32_t period = moved ? imagePeriod : table.periods[CapIndex(table, capFirst)];
                if (pulses > 0)
                    micros += (uint64_t)pulses * period;
                break;
            }
            default: // the remaining commands take no time
                break;
            }
            continue;
        }
        moved = true;
        imagePeriod = ImagePeriod(table, (int16_t)RecWord(rec, 6));
        AddMoveTime(table, capFirst, frame.cap2, rec, micros);
    }
    reader.Settle();
    if (!ended)
        return 0;
    ReportPercent(progress.Finish());
    return (ULONG)JobSeconds(micros, UINT32_MAX);
}
