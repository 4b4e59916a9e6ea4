/*
 * Translates between the station's values and the 16-byte controller records, keeping no state
 * between calls. Outgoing commands all pass through Record, which zeroes the whole record first;
 * speeds and lifts are scaled by CncHundredths on the way. Incoming blocks are cut into records by
 * ReadCncReports, and DecodeCncReport either turns a record into a typed report or rejects it, so
 * one unread record does not stop the rest of its block.
 */
#include "netcncdriver/cnccommandrecord.h"

#include "decimalword.h"
#include "wholenumber.h"

#include <cmath>
#include <cstring>

namespace {

CNC_COMMAND_RECORD Record(BYTE kind, BYTE sub, BYTE arg1 = 0, BYTE arg2 = 0, DWORD value = 0) {
    CNC_COMMAND_RECORD record;
    std::memset(&record, 0, sizeof record);
    record.kind = kind;
    record.sub = sub;
    record.arg1 = arg1;
    record.arg2 = arg2;
    record.value = value;
    return record;
}

// Joins four bytes, lowest first, whatever the byte order of the host: FE FF FF FF gives -2. The
// offset counts from the start of the record, so 8 and 12 reach into more; it must not exceed 12.
LONG SignedAt(const CNC_COMMAND_RECORD& record, size_t offset) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&record) + offset;
    const DWORD word = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
    return LONG(word);
}

} // namespace

DWORD CncHundredths(tagHELD value) {
    const double hundredths = DecimalWord(value, 2, DECIMAL_TRUNCATE); // 0.29 mm is 29, not 28
    return WholeWithin<DWORD>(hundredths, WHOLE_TRUNCATE,
                              0); // below 0 and NaN as 0, past the word at its end
}

// The record builders do not call this. A caller has to ask before building a move or a Z homing,
// since CncHundredths would turn a speed of -1 into 0 without any sign of it.
bool CncHundredthsFit(double value) {
    return value >= 0 && value <= kCncHundredthsMaxValue; // NaN fails both
}

CNC_COMMAND_RECORD CncSpindleRecord(LONG spindleState) {
    return Record(CNC_KIND_SWITCH, CNC_SUB_SPINDLE, 0, 0, spindleState > 0 ? 1 : 0);
}

CNC_COMMAND_RECORD CncOnlineRecord(LONG onlineWord) {
    // Inverted, and carried in arg1, while the spindle switch travels in value.
    return Record(CNC_KIND_SWITCH, CNC_SUB_ONLINE, onlineWord == 0 ? 1 : 0);
}

CNC_COMMAND_RECORD CncStepRecord(BYTE axis, BYTE direction, DWORD pulses) {
    CNC_COMMAND_RECORD record = Record(CNC_KIND_MOVE, CNC_SUB_STEP, axis, direction, pulses);
    record.more[0] = CNC_STEP_MARK;
    return record;
}

CNC_COMMAND_RECORD CncMoveRecord(BYTE axis, BYTE direction, tagHELD speedMmPerSecond) {
    return Record(CNC_KIND_MOVE, CNC_SUB_CONTINUOUS, axis, direction, CncHundredths(speedMmPerSecond));
}

CNC_COMMAND_RECORD CncMoveToOriginRecord() {
    return Record(CNC_KIND_MOVE, CNC_SUB_TO_ORIGIN, 1);
}

CNC_COMMAND_RECORD CncStopJobRecord() {
    return Record(CNC_KIND_JOB, CNC_SUB_STOP_JOB);
}

CNC_COMMAND_RECORD CncStopMotionRecord() {
    return Record(CNC_KIND_STOP, CNC_SUB_STOP_MOTION);
}

CNC_COMMAND_RECORD CncHomeXYRecord() {
    return Record(CNC_KIND_HOME, CNC_SUB_HOME_XY);
}

CNC_COMMAND_RECORD CncHomeZRecord(tagHELD liftMm) {
    return Record(CNC_KIND_HOME, CNC_SUB_HOME_Z, 0, 0, CncHundredths(liftMm));
}

CNC_COMMAND_RECORD CncReportOriginsRecord() {
    return Record(CNC_KIND_HOME, CNC_SUB_REPORT_ORIGINS);
}

bool DecodeCncReport(const CNC_COMMAND_RECORD& record, CNC_REPORT& out) {
    // Filled locally and copied to out only on success; fields that do not belong to the report's
    // type stay 0.
    CNC_REPORT report = {};
    switch (record.kind) {
    case CNC_KIND_STATUS:
        report.type = CNC_REPORT_STATUS;
        report.positionKind = record.sub;
        // One byte carries two things: an arg1 of 0x13 gives motionBits 3 and online 1.
        report.motionBits = record.arg1 & CNC_STATUS_MOTION_BITS;
        report.online = (record.arg1 & CNC_STATUS_ONLINE_BIT) ? 1 : 0;
        report.spindleBits = record.arg2 & CNC_STATUS_SPINDLE_BITS;
        break;
    case CNC_KIND_ORIGIN:
        if (record.sub >= CNC_ORIGIN_COUNT)
            return false;
        report.type = CNC_REPORT_ORIGIN;
        report.originIndex = record.sub;
        report.originValid = record.arg1 == CNC_ORIGIN_VALID;
        break;
    case CNC_KIND_STOP:
        if (record.sub != CNC_SUB_JOB_LIST_CHANGED)
            return false;
        report.type = CNC_REPORT_JOB_LIST_CHANGED;
        break;
    case CNC_KIND_HOME:
        // A limit event with arg1 0 or 7 fails this range, matches no other branch and is
        // rejected.
        if (record.sub == CNC_SUB_LIMIT && record.arg1 >= CNC_LIMIT_X_MINUS &&
            record.arg1 <= CNC_LIMIT_Z_PLUS) {
            report.type = CNC_REPORT_LIMIT;
            report.limit = record.arg1;
        } else if (record.sub == CNC_SUB_PROGRESS) {
            report.type = CNC_REPORT_PROGRESS;
            report.percent = SignedAt(record, 4);
        } else {
            return false;
        }
        break;
    default:
        return false;
    }
    // Only these two types carry positions; in a progress report the bytes at offset 4 are the
    // percentage.
    if (report.type == CNC_REPORT_STATUS || report.type == CNC_REPORT_ORIGIN) {
        report.x = SignedAt(record, 4);
        report.y = SignedAt(record, 8);
        report.z = SignedAt(record, 12);
    }
    out = report;
    return true;
}

std::vector<CNC_REPORT> ReadCncReports(const void* block, int length) {
    std::vector<CNC_REPORT> reports;
    // Also turns away a negative length, which the cast to size_t in the loop would make huge.
    if (!block || length < int(CNC_COMMAND_RECORD_SIZE))
        return reports;
    const BYTE* bytes = static_cast<const BYTE*>(block);
    // With a length of 40, records are read at 0 and 16; the one at 32 would need 48 bytes, so the
    // last 8 are left.
    for (size_t at = 0; at + CNC_COMMAND_RECORD_SIZE <= size_t(length); at += CNC_COMMAND_RECORD_SIZE) {
        CNC_COMMAND_RECORD record;
        std::memcpy(&record, bytes + at, sizeof record);
        CNC_REPORT report;
        if (DecodeCncReport(record, report))
            reports.push_back(report);
    }
    return reports;
}
