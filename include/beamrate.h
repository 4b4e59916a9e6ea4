// The laser motion library: pulse-period tables, millimetre-to-pulse conversion and the frame of USB and
// network laser controller data files.
#pragma once

#include "winport.h"

#include "3ddpoint.h"
#include "ctrldatafile.h"
#include "decimalword.h"
#include "drect.h"
#include "devicepara.h"
#include "movestruct.h"
#include "netdevicepara.h"
#include "processmsg.h"
#include "slotfoldline.h"

#include <initializer_list>

#define BEAMRATE_API __attribute__((visibility("default")))

// Pulses of a distance on axis 0, 1 or 2: round(|mm x pulses per mm|) with the sign of mm.
BEAMRATE_API int LaserMM2PulseNumber(int axis, tagHELD mm, tagDEVICEPARA& dev);
BEAMRATE_API int NetLaserMM2PulseNumber(int axis, tagHELD mm, tagNETDEVICEPARA& dev);
// Whole pulses of the span from one coordinate to another on axis 0, 1 or 2 (the fraction dropped toward
// zero), each coordinate read as its own decimal: a picture's width between its edges.
BEAMRATE_API int LaserSpan2WholePulses(int axis, tagHELD from, tagHELD to, tagDEVICEPARA& dev);
BEAMRATE_API int NetLaserSpan2WholePulses(int axis, tagHELD from, tagHELD to, tagNETDEVICEPARA& dev);

// Pulses of a coordinate given as the sum of its terms on axis 0, 1 or 2, each term read as its own
// decimal: the whole pulses toward zero, one more when the rest exceeds half a pulse (an exact half stays).
BEAMRATE_API int LaserSum2PulsesOverHalf(int axis, std::initializer_list<tagHELD> terms, tagDEVICEPARA& dev);
BEAMRATE_API int NetLaserSum2PulsesOverHalf(int axis, std::initializer_list<tagHELD> terms,
                                            tagNETDEVICEPARA& dev);
// The travel of a revolution of axis 0, 1 or 2 as the controller counts it, millimetres: dTravel, with the
// remainder that a record decoded from the controller's parameter block keeps apart where the block
// written from the record carries it (the travel the pulses of the functions above are counted on).
BEAMRATE_API double LaserAxisTravel(int axis, tagDEVICEPARA& dev);

// Whether every edge of a work rectangle, rounded to whole mm as the start and end records take it, lies
// within CTRL_RECT_EDGE_LEAST to CTRL_RECT_EDGE_MOST; a start writer given one that does not writes nothing.
BEAMRATE_API bool LaserRectFitsHeader(const CDRect& rect);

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
// file). A table longer than its block (2048 USB, 1024 network entries) is cut to the block, in the file
// and in the arrays alike. They return the bytes written (16896 USB, 9216 network), or 0, writing nothing
// and leaving the arrays empty, when the records cannot build the tables.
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
// speeds that are not finite or beyond the 32-bit pulse range) returns 0 with the output empty. Only the
// table entries that the file's block holds (the first 2048) are used.
BEAMRATE_API ULONG GetLaserRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                                CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& flags,
                                                CDWordArray& periods, CWordArray& counts, int direct,
                                                tagDEVICEPARA& device, tagSPEEDPARA& speed, int unused1,
                                                int keepPoints, int unused2);

// Plans a laser polyline for network controllers (1 MHz table 1 of NetLaserWriteStartOutFile, whose ramp
// limits it uses); arguments and results as GetLaserRealNewMoveLineArray. All three axes take part; flag 4
// is a further laser-on kind. Corners slow down by the corner factor and the reference radius of the speed
// record; in job output, short peaks between short segments are smoothed. Only the table entries that the
// file's block holds (the first 1024) are used.
BEAMRATE_API ULONG GetNetLaserRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                                   CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& flags,
                                                   CDWordArray& periods, CWordArray& counts, int direct,
                                                   tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed,
                                                   int unused1, int keepPoints, int unused2);
// Plans a job on a turning cylinder: z is the length on its surface and repeats after `circumference` mm;
// every move turns the short way (any number of turns). Job output, points merged, no arcs. The points come
// back with z made continuous (each at most half a circumference from the one before). A circumference
// that is not a positive number, and input the network planner refuses, give 0 with the output empty.
BEAMRATE_API ULONG GetNetRotateLaserRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                                         CArray<C3DDPoint, C3DDPoint&>& points,
                                                         CWordArray& flags, CDWordArray& periods,
                                                         CWordArray& counts, tagNETDEVICEPARA& device,
                                                         tagNETSPEEDPARA& speed, double circumference);

// Slotting and folding machine files. A job is: a start writer, the strip records of every outline (each
// folded into the caller's 16-byte check, cleared by the caller before the start), then an end writer.
//
// The start writers build the table of the first speed record on the axis-0 distance per pulse (16 MHz for
// USB files, 1 MHz for network files) into the arrays and write header and table: 8704 bytes (USB, kind
// 357) or 5120 bytes (network, kind 768, both network writers alike). A record that builds no table gives
// a header announcing 0 entries and empty tables.
BEAMRATE_API void SlotWriteStartOutFile(CFile& file, tagDEVICEPARA& device, tagSPEEDPARA& speed,
                                        CDWordArray& periods, CWordArray& counts);
BEAMRATE_API void NetSlotWriteStartOutFile(CFile& file, tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed,
                                           CDWordArray& periods, CWordArray& counts);
BEAMRATE_API void NetFoldWriteStartOutFile(CFile& file, tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed,
                                           CDWordArray& periods, CWordArray& counts);
// Slotting records: feed by `length` mm on axis 0, then the caller's mark (feed), a cut or an advanced cut.
BEAMRATE_API void SlotWriteNormalNewLine(CFile& file, char* check, double length, short mark,
                                         tagDEVICEPARA& device, tagSPEEDPARA& unused);
BEAMRATE_API void SlotWriteCutInfo(CFile& file, char* check, double length, tagDEVICEPARA& device,
                                   tagSPEEDPARA& unused);
BEAMRATE_API void SlotWriteAdvCutInfo(CFile& file, char* check, double length, tagDEVICEPARA& device,
                                      tagSPEEDPARA& unused);
BEAMRATE_API void NetSlotWriteNormalNewLine(CFile& file, char* check, double length, short mark,
                                            tagNETDEVICEPARA& device, tagNETSPEEDPARA& unused);
BEAMRATE_API void NetSlotWriteCutInfo(CFile& file, char* check, double length, tagNETDEVICEPARA& device,
                                      tagNETSPEEDPARA& unused);
BEAMRATE_API void NetSlotWriteAdvCutInfo(CFile& file, char* check, double length, tagNETDEVICEPARA& device,
                                         tagNETSPEEDPARA& unused);
// Folding records. The cut ends an outline. A straight segment is fed by `length` mm and bent by the
// wanted angle (radians, signed) mapped through the fold compensation tables (table 1 machine angles,
// table 2 wanted angles, degrees). An arc of `length` mm and `radius` mm is fed and bent in pieces of at
// most `largestPieceDeg` degrees and, where the arc is long enough, at least `smallestPiece` mm, turning
// clockwise when `direction` is set; its last piece bends by `endAngle`. Both return FALSE and write
// nothing when the tables are not of equal size or their wanted angles not strictly ascending, for angles
// or lengths that are not finite numbers, and (arcs) for a radius or a largest piece angle of 0.
BEAMRATE_API void NetFoldWriteCutInfo(CFile& file, char* check);
BEAMRATE_API BOOL NetFoldWriteLineInfo(CFile& file, char* check, double length, double angle,
                                       tagNETDEVICEPARA& device, double* unused,
                                       CArray<double, double>& table1, CArray<double, double>& table2);
BEAMRATE_API BOOL NetFoldWriteClockArcInfo(CFile& file, char* check, double length, double endAngle,
                                           double radius, int direction, double largestPieceDeg,
                                           double smallestPiece, tagNETDEVICEPARA& device, double* unused,
                                           CArray<double, double>& table1, CArray<double, double>& table2);
// Append the end record and patch the header: the check, the caller's values (slotting: words 172, 173,
// 171 take first, second, third; folding: word 172 the value) and the fixed work square. USB and network
// slotting files share SlotWriteEndOutFile.
BEAMRATE_API void SlotWriteEndOutFile(CFile& file, char* check, int first, int second, int third);
BEAMRATE_API void NetFoldWriteEndOutFile(CFile& file, char* check, int value);
