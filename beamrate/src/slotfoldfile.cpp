// Controller data files of slotting and folding machines.
//
// A start writer builds the pulse table of the device's first speed record and writes the header with a
// fixed 100 mm work square, the name "test.dat" and one table (periods, repeat counts). The record writers
// append 16-byte strip records and fold each into the caller's check. The end writers append the end
// record and patch the header with the check and the caller's values.
//
// The network table block holds 1024 entries while word 79 announces at most 1023 and words 80 and 81 the
// last of those: the controllers read exactly these words, so they stay as they are.
//
// Folding arcs are bent in pieces: as many as the largest piece angle asks for, fewer when a piece would
// be shorter than the smallest piece length; every piece but the last bends by the piece angle, the last
// by the wanted angle at the arc's end.
#include "beamrate.h"

#include "ctrlfileio.h"
#include "foldcomp.h"
#include "pulseconv.h"
#include "tablearrays.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace motioncore;

namespace {

constexpr int kSlotUsbTableEntries = CTRL_USB_TABLE_ENTRIES;
constexpr int kSlotNetAnnounced = 1023; // most entries that words 79 to 81 of a network file announce
constexpr char kSlotFileName[] = "test.dat";
constexpr int kSlotRectSize = 100; // mm, the fixed work square of words 73-76 and 179-182
constexpr int32_t kSlotAxis2Value = 100;
// Records per write of a long arc: the most that a file gathers into one system call (1 MiB).
constexpr INT_PTR kStripBlock = CFile::kWriteBuffer / sizeof(tagSLOTFOLDLINE);

// A 1 MHz period as a network slotting table entry: units of 2 microseconds, low 16 bits.
uint16_t NetSlotTableEntry(uint32_t period) {
    return (uint16_t)((period >> 1) & 0xFFFF);
}

// Words common to all start writers; `announced` entries in word 79, words 80 and 81 as the controllers
// expect them.
void FillSlotHeader(CtrlHeader& h, uint16_t kind, int announced, int indexCap) {
    h.SetWord(CTRL_W_KIND, kind);
    h.SetTag();
    h.SetRect(CTRL_W_RECT, 0, kSlotRectSize, 0, kSlotRectSize);
    h.SetWord(CTRL_W_TABLE_COUNT, announced);
    const uint16_t last = (uint16_t)(announced - 1);
    h.SetWord(CTRL_W_JUMP_INDEX, last >= indexCap ? indexCap - 1 : last);
    h.SetWord(CTRL_W_WORK_INDEX, last);
    h.SetLong(CTRL_W_AXIS2_PULSES, kSlotAxis2Value);
    h.SetName(kSlotFileName, sizeof kSlotFileName - 1);
}

void NetSlotStart(CFile& file, tagNETDEVICEPARA& dev, tagNETSPEEDPARA& speed, CDWordArray& periods,
                  CWordArray& counts) {
    PulseTable t;
    BuildNetTable(t, speed, NetDistPerPulse(dev, 0)); // a record that builds no table leaves it empty
    CopyTable(t, periods, counts);
    std::vector<uint8_t> out(CTRL_NET_SLOT_START, 0);
    CtrlHeader h;
    FillSlotHeader(h, CTRL_FILE_NET, std::min(t.Size(), kSlotNetAnnounced), CTRL_NET_TABLE_ENTRIES);
    std::copy(h.bytes, h.bytes + CTRL_HEADER_SIZE, out.begin());
    PutTableBlocks(out.data() + 2 * CTRL_HEADER_SIZE, CTRL_NET_TABLE_ENTRIES, t.periods.data(),
                   t.counts.data(), t.Size(), NetSlotTableEntry);
    file.Write(out.data(), (UINT)out.size());
}

void WriteStrip(CFile& file, char* check, const tagSLOTFOLDLINE& r) {
    FoldCheck(check, &r, sizeof r);
    file.Write(&r, sizeof r);
}

void WriteSlot(CFile& file, char* check, int feed, uint16_t mark, uint16_t action) {
    WriteStrip(file, check, SlotRecord(feed, mark, action));
}

std::vector<double> Values(CArray<double, double>& a) {
    return std::vector<double>(a.GetData(), a.GetData() + a.GetSize());
}

struct FoldTables {
    std::vector<double> machine, wanted;
    bool ok;
    FoldTables(CArray<double, double>& t1, CArray<double, double>& t2)
        : machine(Values(t1)), wanted(Values(t2)),
          ok(CheckFoldTables(machine.data(), (int)machine.size(), wanted.data(), (int)wanted.size())) {}
    double Map(double rad) const {
        return FoldMachineAngle(rad, machine.data(), wanted.data(), (int)machine.size());
    }
};

int Axis2Pulses(const tagNETDEVICEPARA& dev) {
    return dev.axis[2].wPulses;
}

} // namespace

void SlotWriteStartOutFile(CFile& file, tagDEVICEPARA& dev, tagSPEEDPARA& speed, CDWordArray& periods,
                           CWordArray& counts) {
    PulseTable t;
    BuildRampTable(t, speed, RampKind::Laser, CTRL_USB_CLOCK, UsbDistPerPulse(dev, 0));
    CopyTable(t, periods, counts);
    std::vector<uint8_t> out(CTRL_USB_SLOT_START, 0);
    CtrlHeader h;
    FillSlotHeader(h, CTRL_FILE_USB, t.Size(), CTRL_USB_TABLE_ENTRIES);
    std::copy(h.bytes, h.bytes + CTRL_HEADER_SIZE, out.begin());
    PutTableBlocks(out.data() + CTRL_HEADER_SIZE, kSlotUsbTableEntries, t.periods.data(), t.counts.data(),
                   t.Size(), UsbTableEntry);
    file.Write(out.data(), (UINT)out.size());
}

void NetSlotWriteStartOutFile(CFile& file, tagNETDEVICEPARA& dev, tagNETSPEEDPARA& speed,
                              CDWordArray& periods, CWordArray& counts) {
    NetSlotStart(file, dev, speed, periods, counts);
}

void NetFoldWriteStartOutFile(CFile& file, tagNETDEVICEPARA& dev, tagNETSPEEDPARA& speed,
                              CDWordArray& periods, CWordArray& counts) {
    NetSlotStart(file, dev, speed, periods, counts);
}

void SlotWriteNormalNewLine(CFile& file, char* check, double length, short mark, tagDEVICEPARA& dev,
                            tagSPEEDPARA& /*unused*/) {
    WriteSlot(file, check, LaserMM2PulseNumber(0, length, dev), (uint16_t)mark, STRIP_SLOT_FEED);
}

void SlotWriteCutInfo(CFile& file, char* check, double length, tagDEVICEPARA& dev, tagSPEEDPARA& /*unused*/) {
    WriteSlot(file, check, LaserMM2PulseNumber(0, length, dev), 0, STRIP_SLOT_CUT);
}

void SlotWriteAdvCutInfo(CFile& file, char* check, double length, tagDEVICEPARA& dev,
                         tagSPEEDPARA& /*unused*/) {
    WriteSlot(file, check, LaserMM2PulseNumber(0, length, dev), 0, STRIP_SLOT_ADV_CUT);
}

void NetSlotWriteNormalNewLine(CFile& file, char* check, double length, short mark, tagNETDEVICEPARA& dev,
                               tagNETSPEEDPARA& /*unused*/) {
    WriteSlot(file, check, NetLaserMM2PulseNumber(0, length, dev), (uint16_t)mark, STRIP_SLOT_FEED);
}

void NetSlotWriteCutInfo(CFile& file, char* check, double length, tagNETDEVICEPARA& dev,
                         tagNETSPEEDPARA& /*unused*/) {
    WriteSlot(file, check, NetLaserMM2PulseNumber(0, length, dev), 0, STRIP_SLOT_CUT);
}

void NetSlotWriteAdvCutInfo(CFile& file, char* check, double length, tagNETDEVICEPARA& dev,
                            tagNETSPEEDPARA& /*unused*/) {
    WriteSlot(file, check, NetLaserMM2PulseNumber(0, length, dev), 0, STRIP_SLOT_ADV_CUT);
}

void NetFoldWriteCutInfo(CFile& file, char* check) {
    tagSLOTFOLDLINE r{};
    r.wKind = STRIP_FOLD_CUT;
    WriteStrip(file, check, r);
}

BOOL NetFoldWriteLineInfo(CFile& file, char* check, double length, double angle, tagNETDEVICEPARA& dev,
                          double* /*unused*/, CArray<double, double>& table1,
                          CArray<double, double>& table2) {
    const FoldTables tables(table1, table2);
    if (!tables.ok || !std::isfinite(angle) || !std::isfinite(length))
        return FALSE;
    const int bend = FoldBendPulses(tables.Map(angle), Axis2Pulses(dev));
    WriteStrip(file, check, FoldRecord(NetLaserMM2PulseNumber(0, length, dev), bend, angle >= 0));
    return TRUE;
}

BOOL NetFoldWriteClockArcInfo(CFile& file, char* check, double length, double endAngle, double radius,
                              int direction, double largestPieceDeg, double smallestPiece,
                              tagNETDEVICEPARA& dev, double* /*unused*/, CArray<double, double>& table1,
                              CArray<double, double>& table2) {
    const FoldTables tables(table1, table2);
    if (!tables.ok || !std::isfinite(endAngle) || !std::isfinite(length) || !std::isfinite(smallestPiece))
        return FALSE;
    // A radius or a piece angle of 0 gives no arc angle or no piece count: the arc is not written.
    if (!std::isfinite(radius) || std::fabs(radius) < kEps || !std::isfinite(largestPieceDeg) ||
        std::fabs(largestPieceDeg) < kEps)
        return FALSE;
    const double theta = length / radius;
    const int64_t n = FoldArcPieces(length, theta, largestPieceDeg * kFoldPi / 180, smallestPiece);
    if (n < 1)
        return FALSE;
    // A piece's feed: length x pulses / (lead x n) on the typed length's decimal, not on length / n.
    const PulseRatio perMM = NetPulsesPerMM(dev, 0);
    const int feed = MMToPulses(length, PulseRatio(perMM.pulses, perMM.per * (double)n));
    const double piece = direction ? -std::fabs(theta) / (double)n : std::fabs(theta) / (double)n;
    const tagSLOTFOLDLINE pieceRec =
        FoldRecord(feed, FoldBendPulses(tables.Map(piece), Axis2Pulses(dev)), direction == 0);
    std::vector<tagSLOTFOLDLINE> block((size_t)std::min<int64_t>(n - 1, kStripBlock), pieceRec);
    for (int64_t left = n - 1; left > 0;) {
        const INT_PTR k = (INT_PTR)std::min<int64_t>(left, kStripBlock);
        FoldCheck(check, block.data(), (size_t)k * sizeof(tagSLOTFOLDLINE));
        file.Write(block.data(), (UINT)(k * sizeof(tagSLOTFOLDLINE)));
        left -= k;
    }
    const int endBend = FoldBendPulses(tables.Map(endAngle), Axis2Pulses(dev));
    WriteStrip(file, check, FoldRecord(feed, endBend, endAngle >= 0));
    return TRUE;
}

void SlotWriteEndOutFile(CFile& file, char* check, int first, int second, int third) {
    WriteEndRecordAndPatch(file, [&](CtrlHeader& h) {
        h.SetWord(CTRL_W_END_FLAG, 0);
        h.SetCheck(check);
        h.SetWord(CTRL_W_END_VALUE2, third);
        h.SetWord(CTRL_W_END_VALUE3, first);
        h.SetWord(CTRL_W_END_VALUE4, second);
        h.SetRect(CTRL_W_END_RECT, 0, kSlotRectSize, 0, kSlotRectSize);
        h.SetWord(CTRL_W_END_LAST, 0);
    });
}

void NetFoldWriteEndOutFile(CFile& file, char* check, int value) {
    WriteEndRecordAndPatch(file, [&](CtrlHeader& h) {
        h.SetWord(CTRL_W_END_FLAG, 0);
        h.SetCheck(check);
        h.SetWord(CTRL_W_END_VALUE2, 0);
        h.SetWord(CTRL_W_END_VALUE3, value);
        h.SetWord(CTRL_W_END_VALUE4, 0);
        h.SetRect(CTRL_W_END_RECT, 0, kSlotRectSize, 0, kSlotRectSize);
        h.SetWord(CTRL_W_END_LAST, 0);
    });
}
