// Start and end writers of machine-tool controller data files: one 16 MHz table of 2048 entries behind
// the header. The start writer checks the records first and writes nothing when they cannot build the
// table.
#include "motionplan.h"

#include "ctrlfileio.h"
#include "pulseconv.h"
#include "tablearrays.h"

#include <algorithm>
#include <vector>

using namespace motioncore;

extern "C" int MachineWriteStartOutFile(CFile& file, tagDEVICEPARA& dev, tagSPEEDPARA& speed,
                                        CDWordArray& periods, CWordArray& counts, CDRect rect, double value1,
                                        double value2, double axis2Distance, void* /*unused*/,
                                        CString& name) {
    periods.SetSize(0, 2048);
    counts.SetSize(0, 2048);
    // A work rectangle whose edges its words cannot hold writes nothing, as a table that cannot be built.
    if (!CtrlRectFits(rect.left, rect.right, rect.top, rect.bottom))
        return 0;
    const double dpp = UsbDistPerPulse(dev, 0);
    PulseTable t;
    if (!BuildRampTable(t, speed, RampKind::Machine, CTRL_USB_CLOCK, dpp))
        return 0;
    // A longer ramp is cut to the block, keeping its slow end. The caller plans with these arrays and the
    // speed words index them, so no record or word can name an entry that the file does not hold.
    t.CutTo(CTRL_USB_TABLE_ENTRIES);
    CopyTable(t, periods, counts);

    std::vector<uint8_t> out(CTRL_MACHINE_START, 0);
    CtrlHeader h;
    h.SetWord(CTRL_W_KIND, CTRL_FILE_MACHINE);
    h.SetWord(CTRL_W_TABLE_COUNT, t.Size());
    auto index = [&](double speedMM, int axis) {
        uint32_t period = PeriodOfRate(CTRL_USB_CLOCK, MMToPulses(speedMM, MachinePulsesPerMM(dev, axis)));
        return NearestEntry(t.periods.data(), t.Size(), period);
    };
    h.SetWord(CTRL_W_JUMP_INDEX, std::min(index(speed.dJumpSpeed, 0), CTRL_USB_TABLE_ENTRIES - 1));
    h.SetWord(CTRL_W_WORK_INDEX, index(speed.dWorkSpeed, 2));
    rect.NormalizeRect();
    h.SetRect(CTRL_W_RECT, rect.left, rect.right, rect.top, rect.bottom);
    h.SetHundredths(CTRL_W_VALUE1, value1);
    h.SetHundredths(CTRL_W_VALUE2, value2);
    h.SetTag();
    h.SetLong(CTRL_W_AXIS2_PULSES, MMToPulses(axis2Distance, MachinePulsesPerMM(dev, 2)));
    h.SetName(name, (size_t)name.GetLength());
    std::copy(h.bytes, h.bytes + CTRL_HEADER_SIZE, out.begin());
    PutTableBlocks(out.data() + CTRL_HEADER_SIZE, CTRL_USB_TABLE_ENTRIES, t.periods.data(), t.counts.data(),
                   t.Size(), UsbTableEntry);
    file.Write(out.data(), (UINT)out.size());
    return CTRL_MACHINE_START;
}

extern "C" void MachineWriteEndOutFile(CFile& file, char* check, int first, CDRect& rect, int last) {
    WriteEndRecordAndPatch(file, [&](CtrlHeader& h) {
        h.SetWord(CTRL_W_WORK_INDEX, first);
        h.SetWord(CTRL_W_END_FLAG, CTRL_END_FLAG_VALUE);
        h.SetCheck(check);
        h.SetWord(CTRL_W_END_VALUE3, first);
        h.SetWord(CTRL_W_END_VALUE4, first);
        h.SetRect(CTRL_W_END_RECT, rect.left, rect.right, rect.top, rect.bottom);
        h.SetWord(CTRL_W_END_LAST, last);
    });
}
