// The file side of the controller data file frame shared by both motion libraries: the end record with
// the header patch, the move-record writer and check, and the small conversions the start writers share.
#pragma once

#include "winport.h"

#include "ctrlframe.h"
#include "movestruct.h"
#include "netdevicepara.h"

#include <functional>

namespace motioncore {

// The period (clock ticks per pulse) of a pulse rate, truncated; the longest period for a rate of 0 or
// less, so that such a speed is slower than every table entry.
uint32_t PeriodOfRate(int clock, int pulsesPerSecond);

// Writes the end record at the current position, then reads the header back, lets `patch` set its words
// and writes it back at the start. The file position is left behind the header. A file too short to hold
// a header keeps its bytes: only the end record is written.
void WriteEndRecordAndPatch(CFile& file, const std::function<void(CtrlHeader&)>& patch);

// Writes the records at the current position in calls of at most kMoveLineBlock records, the most that a
// file gathers into one system call (1 MiB): a long array goes to the system in calls of that size straight
// from the caller's memory, short ones are gathered by the file. Returns the bytes handed to the file. A
// failed write throws a CFileException*, from this call or, for bytes the file still holds, from its next
// flush, seek, read or close.
constexpr INT_PTR kMoveLineBlock = CFile::kWriteBuffer / sizeof(tagNEWMOVELINE);
ULONG WriteMoveLines(CFile& file, const tagNEWMOVELINE* records, INT_PTR count);

// Folds the records into the 16-byte check and raises `highest` to the largest speed-table index seen
// (checkfold.h: at memory speed, the same check as a byte at a time).
void FoldMoveLines(char* check, const tagNEWMOVELINE* records, INT_PTR count, int& highest);
// WriteMoveLines and FoldMoveLines together: the same bytes, check and `highest` as the two calls one after
// the other. Records from kFoldAlongsideBytes (checkfold.h) on are folded on a thread of their own while they
// are written, so that the check costs the job no time of its own; shorter ones are folded first. Failures
// as WriteMoveLines, once the fold has ended.
ULONG WriteFoldedMoveLines(CFile& file, char* check, const tagNEWMOVELINE* records, INT_PTR count,
                           int& highest);

// The array forms under the names the planners use (the tool-path library exports its own).
typedef CArray<tagNEWMOVELINE, tagNEWMOVELINE&> CMoveLineArray;
ULONG WriteRealMoveLine(CFile& file, CMoveLineArray& lines);
void GetVerifyData(char* check, CMoveLineArray& lines, int& highest);

// The ramp pulse limit that a network start writer leaves for the planners: the sweep ramp length of the
// first speed record (offset 26) x axis-0 pulses per revolution x 100 / axis-0 lead when the length is
// positive, else 1000. Saturates at the 32-bit range; a lead of 0 or less gives 1000.
int NetRampPulseLimit(const tagNETDEVICEPARA& dev, const tagNETSPEEDPARA& speed);

} // namespace motioncore
