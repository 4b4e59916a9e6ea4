// The laser motion library: pulse-period tables, millimetre-to-pulse conversion and the frame of USB and
// network laser controller data files.
#pragma once

#include "winport.h"

#include "3ddpoint.h"
#include "ctrldatafile.h"
#include "drect.h"
#include "devicepara.h"
#include "movestruct.h"
#include "netdevicepara.h"
#include "processmsg.h"

#define BEAMRATE_API __attribute__((visibility("default")))

// Pulses of a distance on axis 0, 1 or 2: round(|mm x pulses per mm|) with the sign of mm.
BEAMRATE_API int LaserMM2PulseNumber(int axis, double mm, tagDEVICEPARA& dev);
BEAMRATE_API int NetLaserMM2PulseNumber(int axis, double mm, tagNETDEVICEPARA& dev);

// The larger of the axis-0 and axis-1 distances per pulse, millimetres.
BEAMRATE_API double GetLaserAdvDist(tagDEVICEPARA& dev);

// The pulse-period table of a speed record at `clock` ticks per second for `dpp` millimetres per pulse:
// periods (ticks per pulse, slowest first) and their repeat counts. Replaces the arrays' contents and
// returns the number of entries; 0, with empty arrays, for a record that cannot build a ramp. A slow-down
// speed of 0 in the record is replaced by half the level-0 speed.
BEAMRATE_API int CreatePulseSepTable(CDWordArray& periods, CWordArray& counts, tagSPEEDPARA& speed, int clock,
                                     double dpp);
// The network table (microsecond periods), appended to the arrays. The clock is not used. Returns 1, or 0
// with the arrays unchanged for a record that cannot build a ramp.
BEAMRATE_API int CreateNetPulseSepTable(CDWordArray& periods, CWordArray& counts, tagNETSPEEDPARA& speed,
                                        int clock, double dpp);

// The start writers of laser controller data files. They build table 1 from the cutting record and
// table 2 from the sweep record (limited by its sweep levels) into the arrays, leave the planning context
// for the planners of the same file, and write the header and the tables at the file's position (an empty
// file). They return the bytes written (16896 USB, 9216 network), or 0, writing nothing and leaving the
// arrays empty, when the records cannot build the tables.
BEAMRATE_API ULONG LaserWriteStartOutFile(CFile& file, tagDEVICEPARA& device, tagSPEEDPARA& cut,
                                          tagSPEEDPARA& sweep, CDWordArray& periods1, CWordArray& counts1,
                                          CDWordArray& periods2, CWordArray& counts2, double unused,
                                          CDRect workRect, double value1, double value2, float axis2Distance,
                                          double* unusedPtr, CString& name);
BEAMRATE_API ULONG NetLaserWriteStartOutFile(CFile& file, tagNETDEVICEPARA& device, tagNETSPEEDPARA& cut,
                                             tagNETSPEEDPARA& sweep, tagNETSWEEPACCPARA& sweepAcc,
                                             CDWordArray& periods1, CWordArray& counts1,
                                             CDWordArray& periods2, CWordArray& counts2, double unused,
                                             CDRect workRect, double value1, double value2,
                                             float axis2Distance, double* unusedPtr, CString& name);
// Appends the end record and patches the header: word 81 first, 158 the end flag, 159-166 the check,
// 171-173 second to fourth, 179-182 the work rectangle (as given), 194 last. The file is left behind the
// header.
BEAMRATE_API void LaserWriteEndOutFile(CFile& file, char* check, int first, int second, int third, int fourth,
                                       CDRect& workRect, int last);

// The running time of a finished USB or network laser controller data file, in whole seconds (a job under
// one second counts as 1). Replays every move through the file's tables from the start of the file and
// leaves the position behind the end record. Sends WM_SETPROCESS with each new percent to the main window
// of the running program, when there is one. Returns 0 for a file without records, and for a file that is
// short, of another kind, without tables or without an end record.
BEAMRATE_API ULONG LaserStimulateOut(CFile& file);

// Plans a laser polyline (points in millimetres, one flag per point for the segment that leaves it: 0 jump,
// 1 to 3 laser-on kinds) into 16-byte move records for USB controllers, with speeds as indexes into
// table 1 of the file (periods and repeat counts from LaserWriteStartOutFile, whose ramp pulse limit it
// uses). Corners slow down to the corner speed of the speed record, points on arcs to the arc speed of the
// path calculation library; in direct mode (non-zero) every corner that is not straight stops. The points
// and flags are changed in place (X and Y scaled to one pulse length, collinear points merged unless
// keepPoints, long segments split, points on the pulse grid; one flag per point). The output is emptied
// and refilled; returns the number of records. Fewer than two points return 0 and leave the output
// untouched; input that cannot be planned (empty table, an axis without pulses, too few flags, points or
// speeds that are not finite or beyond the 32-bit pulse range) returns 0 with the output empty.
BEAMRATE_API ULONG GetLaserRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                                CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& flags,
                                                CDWordArray& periods, CWordArray& counts, int direct,
                                                tagDEVICEPARA& device, tagSPEEDPARA& speed, int unused1,
                                                int keepPoints, int unused2);
