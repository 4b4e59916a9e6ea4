// Machine commands and machine reports exchanged with a connected controller: 16-byte records carried in
// data blocks of the session (block type 1, parameter 1 when the station sends them).
//
// Every record the station sends starts as 16 zero bytes and sets only the bytes of its kind. A received
// block may hold several records back to back; the reader takes them from the start while 16 bytes remain
// and ignores a shorter rest. Records of kinds and sub-commands the station does not read, origin reports
// with an index above 11 and limit events with an unknown limit are skipped.
#pragma once

#include "decimalword.h"
#include "winport.h"

#include <cstddef>
#include <vector>

#pragma pack(push, 1)
struct CNC_COMMAND_RECORD {
    BYTE kind;    // offset 0, CNC_KIND_*
    BYTE sub;     // offset 1, sub-command by kind
    BYTE arg1;    // offset 2, first argument (axis, switch, motion and online bits, origin index...)
    BYTE arg2;    // offset 3, second argument (direction, spindle bits)
    DWORD value;  // offset 4, little-endian: pulses, 0.01 mm/s, 0.01 mm, percent or X in motor steps
    BYTE more[8]; // offset 8: byte 8 = 0xFF for a step move; reports: Y (8 to 11) and Z (12 to 15) in steps
};
#pragma pack(pop)
static_assert(sizeof(CNC_COMMAND_RECORD) == 16);
static_assert(offsetof(CNC_COMMAND_RECORD, kind) == 0 && offsetof(CNC_COMMAND_RECORD, sub) == 1);
static_assert(offsetof(CNC_COMMAND_RECORD, arg1) == 2 && offsetof(CNC_COMMAND_RECORD, arg2) == 3);
static_assert(offsetof(CNC_COMMAND_RECORD, value) == 4 && offsetof(CNC_COMMAND_RECORD, more) == 8);

inline constexpr size_t CNC_COMMAND_RECORD_SIZE = sizeof(CNC_COMMAND_RECORD);

// Kinds (byte 0) and sub-commands (byte 1).
enum : BYTE {
    CNC_KIND_SWITCH = 1, // sent: spindle and online switches
    CNC_KIND_STATUS = 2, // read: status report
    CNC_KIND_MOVE = 3,   // sent: step, continuous move, move to the origin
    CNC_KIND_ORIGIN = 4, // read: one origin of the table
    CNC_KIND_JOB = 5,    // sent: stop the running job
    CNC_KIND_STOP = 6,   // sent: stop motion; read: the job list changed
    CNC_KIND_HOME = 7,   // sent: homing and the origin query; read: limit events and job progress
};
enum : BYTE {
    CNC_SUB_SPINDLE = 21,
    CNC_SUB_ONLINE = 39,
    CNC_SUB_STEP = 1,
    CNC_SUB_CONTINUOUS = 2,
    CNC_SUB_TO_ORIGIN = 3,
    CNC_SUB_STOP_JOB = 9,
    CNC_SUB_STOP_MOTION = 0,
    CNC_SUB_JOB_LIST_CHANGED = 4,
    CNC_SUB_HOME_XY = 1,
    CNC_SUB_HOME_Z = 2,
    CNC_SUB_REPORT_ORIGINS = 6,
    CNC_SUB_LIMIT = 7,
    CNC_SUB_PROGRESS = 128,
};

enum : BYTE { CNC_AXIS_X = 0, CNC_AXIS_Y = 1, CNC_AXIS_Z = 2 };
// Directions of X and Y: towards plus or minus; of Z: up or down.
enum : BYTE { CNC_DIR_MINUS = 0, CNC_DIR_PLUS = 1, CNC_DIR_UP = 0, CNC_DIR_DOWN = 1 };

inline constexpr BYTE CNC_STEP_MARK = 0xFF;           // byte 8 of a step move
inline constexpr BYTE CNC_ORIGIN_VALID = 0xAA;        // byte 2 of an origin report for a set origin
inline constexpr int CNC_ORIGIN_COUNT = 12;           // origins 0 to 11
inline constexpr BYTE CNC_STATUS_MOTION_BITS = 0x0F;  // byte 2 of a status report
inline constexpr BYTE CNC_STATUS_ONLINE_BIT = 0x10;   // byte 2 of a status report
inline constexpr BYTE CNC_STATUS_SPINDLE_BITS = 0x0F; // byte 3 of a status report

// Limit switches named by a limit event (byte 2).
enum {
    CNC_LIMIT_X_MINUS = 1,
    CNC_LIMIT_X_PLUS,
    CNC_LIMIT_Y_MINUS,
    CNC_LIMIT_Y_PLUS,
    CNC_LIMIT_Z_MINUS,
    CNC_LIMIT_Z_PLUS
};

// ---- records the station sends

// Switch the spindle: byte 4 is 1 when the station's spindle state word is above 0.
CNC_COMMAND_RECORD CncSpindleRecord(LONG spindleState);
// Switch online or offline: byte 2 is 1 when the station's online word is 0.
CNC_COMMAND_RECORD CncOnlineRecord(LONG onlineWord);
// A step of pulses motor pulses on axis in direction.
CNC_COMMAND_RECORD CncStepRecord(BYTE axis, BYTE direction, DWORD pulses);
// Move continuously on axis in direction at speed mm/s (sent as 0.01 mm/s, truncated) until a stop record.
CNC_COMMAND_RECORD CncMoveRecord(BYTE axis, BYTE direction, tagHELD speedMmPerSecond);
CNC_COMMAND_RECORD CncMoveToOriginRecord();
CNC_COMMAND_RECORD CncStopJobRecord();
CNC_COMMAND_RECORD CncStopMotionRecord();
CNC_COMMAND_RECORD CncHomeXYRecord();
// Home Z, then lift by liftMm (sent as 0.01 mm, truncated).
CNC_COMMAND_RECORD CncHomeZRecord(tagHELD liftMm);
// Ask for all twelve origins; they come back as origin reports.
CNC_COMMAND_RECORD CncReportOriginsRecord();

// A value in hundredths, truncated towards 0, as the 32-bit unsigned field carries it: a negative or
// undefined value gives 0, one beyond the field gives 0xFFFFFFFF. The hundredths are those of the decimal
// the value stands for (a stored 0.29 mm is 29), not of its binary approximation (decimalword.h).
DWORD CncHundredths(tagHELD value);
// The largest value (mm or mm/s) a hundredths word carries.
inline constexpr double kCncHundredthsMaxValue = 42949672.95;
// Whether value lies within what a hundredths word carries (0 to kCncHundredthsMaxValue, finite): a value
// outside is not a lift or a speed to clamp into the word, but one to refuse.
bool CncHundredthsFit(double value);

// ---- records the station reads

enum CNC_REPORT_TYPE {
    CNC_REPORT_STATUS = 1,
    CNC_REPORT_ORIGIN,
    CNC_REPORT_JOB_LIST_CHANGED,
    CNC_REPORT_LIMIT,
    CNC_REPORT_PROGRESS,
};

struct CNC_REPORT {
    CNC_REPORT_TYPE type;
    int positionKind; // status: byte 1 (1, 2 or 3: which positions follow; shown alike)
    int motionBits;   // status: byte 2 bits 0 to 3; any set means the axes move
    int online;       // status: byte 2 bit 4, as 0 or 1
    int spindleBits;  // status: byte 3 bits 0 to 3
    int originIndex;  // origin: 0 to 11
    bool originValid; // origin: byte 2 is CNC_ORIGIN_VALID
    int limit;        // limit event: CNC_LIMIT_*
    LONG percent;     // progress of the running job
    LONG x, y, z;     // status and origin: positions in motor steps
};

// Reads one record; false (out untouched) when the station does not read it.
bool DecodeCncReport(const CNC_COMMAND_RECORD& record, CNC_REPORT& out);
// Reads the records of a received block of length bytes, in order, keeping those the station reads.
std::vector<CNC_REPORT> ReadCncReports(const void* block, int length);
