// The running time of a finished machine-tool or station controller data file: one table, no command
// records (every other record with the top bit set is passed over), every move held to the caps of
// words 80 and 81. While it reads, it dispatches at most one waiting message of the calling thread per
// record, so that the windows of that thread stay alive, and reports its percent both to the main window
// (when it belongs to the calling thread) and as the conversion progress. A file that stops before its end record is not a finished job and
// gives 0.
#include "motionplan.h"

#include "ctrlsimulate.h"
#include "processmsg.h"
#include "threadwindow.h"
#include "transprogress.h"

#include <climits>

using namespace motioncore;

namespace {

void ReportPercent(int percent) {
    if (percent < 0)
        return;
    motionplan_detail::SetTransProgress(percent);
    motionplan_detail::SendToOwnMainWindow(WM_SETPROCESS, (WPARAM)percent);
}

} // namespace

extern "C" int MachineStimulateOut(CFile& file) {
    SimFrame frame;
    if (!ReadSimFrame(file, SimKind::Machine, frame))
        return 0;
    const ULONGLONG length = file.GetLength();
    SimProgress progress(length > (ULONGLONG)frame.frameBytes ? (length - frame.frameBytes) / CTRL_RECORD_SIZE
                                                              : 0);
    RecordReader reader(file);
    uint64_t micros = 0;
    bool ended = false;
    while (const uint8_t* rec = reader.Next()) {
        motionplan_detail::DispatchOneMessage();
        ReportPercent(progress.Step());
        const uint16_t w0 = RecWord(rec, 0);
        if (w0 == CTRL_END_MARK) {
            ended = true;
            break;
        }
        if (w0 & 0x8000)
            continue;
        AddMoveTime(frame.table1, frame.cap1, frame.cap2, rec, micros);
    }
    reader.Settle();
    if (!ended)
        return 0;
    ReportPercent(progress.Finish());
    return (int)JobSeconds(micros, INT_MAX);
}
