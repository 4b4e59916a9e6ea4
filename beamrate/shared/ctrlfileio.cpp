/*
 * Appends move records to a controller data file and closes it off by writing the end record and
 * rewriting the header at the start. The array forms and the folding writer all go through the
 * same block writer, so the bytes do not depend on which one a planner calls. The check and
 * highest index belong to the caller and build up from call to call.
 */
#include "ctrlfileio.h"

#include "checkfold.h"

#include <climits>
#include <cstring>

namespace motioncore {

uint32_t PeriodOfRate(int clock, int pulsesPerSecond) {
    if (pulsesPerSecond <= 0)
        return UINT32_MAX;
    // At 16 000 000 ticks, 3 000 000 pulses a second give 5; a rate above the clock gives 0.
    return (uint32_t)(clock / pulsesPerSecond);
}

void WriteEndRecordAndPatch(CFile& file, const std::function<void(CtrlHeader&)>& patch) {
    uint8_t end[CTRL_RECORD_SIZE] = {};
    std::memcpy(end, &CTRL_END_MARK, sizeof CTRL_END_MARK);
    file.Write(end, sizeof end);
    file.SeekToBegin();
    CtrlHeader header;
    if (file.Read(header.bytes, CTRL_HEADER_SIZE) != (UINT)CTRL_HEADER_SIZE)
        return;
    patch(header);
    file.SeekToBegin();
    file.Write(header.bytes, CTRL_HEADER_SIZE);
}

ULONG WriteMoveLines(CFile& file, const tagNEWMOVELINE* records, INT_PTR count) {
    for (INT_PTR done = 0; done < count;) {
        const INT_PTR n = count - done < kMoveLineBlock ? count - done : kMoveLineBlock;
        // The block limit also keeps the byte count within UINT, however long the array is.
        file.Write(records + done, (UINT)(n * sizeof(tagNEWMOVELINE)));
        done += n;
    }
    return (ULONG)(count * sizeof(tagNEWMOVELINE));
}

void FoldMoveLines(char* check, const tagNEWMOVELINE* records, INT_PTR count, int& highest) {
    if (count > 0)
        FoldMoveRecords(check, records, (size_t)count, highest);
}

ULONG WriteFoldedMoveLines(CFile& file, char* check, const tagNEWMOVELINE* records, INT_PTR count,
                           int& highest) {
    if (count <= 0)
        return 0;
    FoldMoveRecordsAlongside(check, records, (size_t)count, highest,
                             [&] { WriteMoveLines(file, records, count); });
    return (ULONG)(count * sizeof(tagNEWMOVELINE));
}

ULONG WriteRealMoveLine(CFile& file, CMoveLineArray& lines) {
    return WriteMoveLines(file, lines.GetData(), lines.GetSize());
}

void GetVerifyData(char* check, CMoveLineArray& lines, int& highest) {
    FoldMoveLines(check, lines.GetData(), lines.GetSize(), highest);
}

int NetRampPulseLimit(const tagNETDEVICEPARA& dev, const tagNETSPEEDPARA& speed) {
    if (speed.nSweepRampLen <= 0 || dev.axis[0].nLead <= 0)
        return 1000;
    // Multiplied in 64 bits before the one division: 5000 x 10 000 x 100 is already past 32 bits,
    // though a lead of 5000 brings it back to 1 000 000.
    const int64_t v = (int64_t)speed.nSweepRampLen * dev.axis[0].wPulses * 100 / dev.axis[0].nLead;
    return v > INT_MAX ? INT_MAX : (int)v;
}

} // namespace motioncore
