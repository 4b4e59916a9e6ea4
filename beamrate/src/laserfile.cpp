// Start and end writers of USB and network laser controller data files.
//
// A start writer builds both pulse tables (table 1 for cutting, table 2 for sweeping, limited by the sweep
// levels), leaves the planning context, fills the header and writes header and tables in one write. It
// checks the records first and writes nothing when they cannot build a table. The end writer appends the
// end record and patches the header with the check, the caller's values and the work rectangle.
#include "beamrate.h"

#include "ctrlfileio.h"
#include "planningcontext.h"
#include "pulseconv.h"
#include "tablearrays.h"

#include <algorithm>
#include <vector>

using namespace motioncore;

namespace beamrate_detail {
int g_nRampPulseLimit = 0;
double g_dRampLengthLimit = 0;
} // namespace beamrate_detail

namespace {

// Words 73 to 78, 1 to 8, 88-89 and the name, common to both laser start writers.
void FillCommonWords(CtrlHeader& h, CDRect rect, double value1, double value2, int axis2Pulses,
                     const CString& name) {
    rect.NormalizeRect();
    h.SetRect(CTRL_W_RECT, rect.left, rect.right, rect.top, rect.bottom);
    h.SetHundredths(CTRL_W_VALUE1, value1);
    h.SetHundredths(CTRL_W_VALUE2, value2);
    h.SetTag();
    h.SetLong(CTRL_W_AXIS2_PULSES, axis2Pulses);
    h.SetName(name, (size_t)name.GetLength());
}

// A table longer than its block is cut to the block, keeping its slow end. The caller plans with the
// arrays these tables are copied into and the speed words index them, so no record or word can name an
// entry that the file does not hold.
void CutToBlocks(PulseTable& t1, PulseTable& t2, int entries) {
    t1.CutTo(entries);
    t2.CutTo(entries);
}

int Index(const PulseTable& t, uint32_t period) {
    return NearestEntry(t.periods.data(), t.Size(), period);
}

} // namespace

bool LaserRectFitsHeader(const CDRect& rect) {
    return CtrlRectFits(rect.left, rect.right, rect.top, rect.bottom);
}

// A work rectangle whose edges its words cannot hold writes no header: nothing is written, as for tables
// that cannot be built.
ULONG LaserWriteStartOutFile(CFile& file, tagDEVICEPARA& dev, tagSPEEDPARA& cut, tagSPEEDPARA& sweep,
                             CDWordArray& periods1, CWordArray& counts1, CDWordArray& periods2,
                             CWordArray& counts2, double /*unused*/, CDRect rect, double value1,
                             double value2, float axis2Distance, double* /*unused*/, CString& name) {
    const double dpp = UsbDistPerPulse(dev, 0);
    PulseTable t1, t2;
    if (!LaserRectFitsHeader(rect) || !CheckRampInput(cut, RampKind::Laser, CTRL_USB_CLOCK, dpp) ||
        !CheckRampInput(sweep, RampKind::Laser, CTRL_USB_CLOCK, dpp) ||
        !BuildRampTable(t1, cut, RampKind::Laser, CTRL_USB_CLOCK, dpp) ||
        !BuildRampTable(t2, sweep, RampKind::Laser, CTRL_USB_CLOCK, dpp)) {
        CopyTable(PulseTable(), periods1, counts1);
        CopyTable(PulseTable(), periods2, counts2);
        return 0;
    }
    LimitUsbSweep(t2, sweep, CTRL_USB_CLOCK, dpp, UsbPulsesPerMM(dev, 0));
    CutToBlocks(t1, t2, CTRL_USB_TABLE_ENTRIES);
    beamrate_detail::g_nRampPulseLimit = cut.nSweepRampPulses;
    CopyTable(t1, periods1, counts1);
    CopyTable(t2, periods2, counts2);

    std::vector<uint8_t> out(CTRL_USB_LASER_START, 0);
    CtrlHeader h;
    h.SetWord(CTRL_W_KIND, CTRL_FILE_USB);
    h.SetWord(CTRL_W_TABLE_COUNT, t1.Size());
    const int jump =
        Index(t1, PeriodOfRate(CTRL_USB_CLOCK, MMToPulses(cut.dJumpSpeed, UsbPulsesPerMM(dev, 0))));
    h.SetWord(CTRL_W_JUMP_INDEX, std::min(jump, CTRL_USB_TABLE_ENTRIES - 1));
    h.SetWord(CTRL_W_WORK_INDEX,
              Index(t1, PeriodOfRate(CTRL_USB_CLOCK, MMToPulses(cut.dWorkSpeed, UsbPulsesPerMM(dev, 2)))));
    FillCommonWords(h, rect, value1, value2, MMToPulses(axis2Distance, UsbPulsesPerMM(dev, 2)), name);
    std::copy(h.bytes, h.bytes + CTRL_HEADER_SIZE, out.begin());
    uint8_t* tables = out.data() + CTRL_HEADER_SIZE;
    PutTableBlocks(tables, CTRL_USB_TABLE_ENTRIES, t1.periods.data(), t1.counts.data(), t1.Size(),
                   UsbTableEntry);
    PutTableBlocks(tables + 2 * CTRL_USB_TABLE_BYTES, CTRL_USB_TABLE_ENTRIES, t2.periods.data(),
                   t2.counts.data(), t2.Size(), UsbTableEntry);
    file.Write(out.data(), (UINT)out.size());
    return CTRL_USB_LASER_START;
}

ULONG NetLaserWriteStartOutFile(CFile& file, tagNETDEVICEPARA& dev, tagNETSPEEDPARA& cut,
                                tagNETSPEEDPARA& sweep, tagNETSWEEPACCPARA& sweepAcc, CDWordArray& periods1,
                                CWordArray& counts1, CDWordArray& periods2, CWordArray& counts2,
                                double /*unused*/, CDRect rect, double value1, double value2,
                                float axis2Distance, double* /*unused*/, CString& name) {
    const double dpp = NetDistPerPulse(dev, 0);
    PulseTable t1, t2;
    if (!LaserRectFitsHeader(rect) || !BuildNetTable(t1, cut, dpp) || !BuildNetTable(t2, sweep, dpp)) {
        CopyTable(PulseTable(), periods1, counts1);
        CopyTable(PulseTable(), periods2, counts2);
        return 0;
    }
    LimitNetSweep(t2, sweepAcc, dpp, NetPulsesPerMM(dev, 0));
    CutToBlocks(t1, t2, CTRL_NET_TABLE_ENTRIES);
    beamrate_detail::g_nRampPulseLimit = NetRampPulseLimit(dev, cut);
    beamrate_detail::g_dRampLengthLimit = beamrate_detail::g_nRampPulseLimit / 100.0;
    CopyTable(t1, periods1, counts1);
    CopyTable(t2, periods2, counts2);

    std::vector<uint8_t> out(CTRL_NET_LASER_START, 0);
    CtrlHeader h;
    h.SetWord(CTRL_W_KIND, CTRL_FILE_NET);
    h.SetWord(CTRL_W_TABLE_COUNT, t1.Size());
    const int jump =
        Index(t1, PeriodOfRate(CTRL_NET_CLOCK, MMToPulses(cut.nJumpSpeed, NetPulsesPerMM(dev, 0))));
    h.SetWord(CTRL_W_JUMP_INDEX, std::min(jump, CTRL_NET_TABLE_ENTRIES - 1));
    h.SetWord(CTRL_W_WORK_INDEX,
              Index(t1, PeriodOfRate(CTRL_NET_CLOCK, MMToPulses(cut.nWorkSpeed, NetPulsesPerMM(dev, 2)))));
    FillCommonWords(h, rect, value1, value2, MMToPulses(axis2Distance, NetPulsesPerMM(dev, 2)), name);
    std::copy(h.bytes, h.bytes + CTRL_HEADER_SIZE, out.begin());
    uint8_t* tables = out.data() + 2 * CTRL_HEADER_SIZE;
    PutTableBlocks(tables, CTRL_NET_TABLE_ENTRIES, t1.periods.data(), t1.counts.data(), t1.Size(),
                   NetTableEntry);
    PutTableBlocks(tables + 2 * CTRL_NET_TABLE_BYTES, CTRL_NET_TABLE_ENTRIES, t2.periods.data(),
                   t2.counts.data(), t2.Size(), NetTableEntry);
    file.Write(out.data(), (UINT)out.size());
    return CTRL_NET_LASER_START;
}

void LaserWriteEndOutFile(CFile& file, char* check, int first, int second, int third, int fourth,
                          CDRect& rect, int last) {
    WriteEndRecordAndPatch(file, [&](CtrlHeader& h) {
        h.SetWord(CTRL_W_WORK_INDEX, first);
        h.SetWord(CTRL_W_END_FLAG, CTRL_END_FLAG_VALUE);
        h.SetCheck(check);
        h.SetWord(CTRL_W_END_VALUE2, second);
        h.SetWord(CTRL_W_END_VALUE3, third);
        h.SetWord(CTRL_W_END_VALUE4, fourth);
        h.SetRect(CTRL_W_END_RECT, rect.left, rect.right, rect.top, rect.bottom);
        h.SetWord(CTRL_W_END_LAST, last);
    });
}
