// The machine-tool motion library: its pulse-period table and the frame of machine-tool controller data
// files. The station loads it by name for its job conversion.
#pragma once

#include "winport.h"

#include "3ddpoint.h"
#include "ctrldatafile.h"
#include "drect.h"
#include "devicepara.h"
#include "jobinfo.h"
#include "movestruct.h"
#include "netdevicepara.h"
#include "processmsg.h"
#include "qntrans.h"

#include <cstddef>
#include <cstdint>

#define MOTIONPLAN_API __attribute__((visibility("default")))

// The settings of one polyline of a 3D engraving job (24 bytes). Only the tool and the spindle speed take
// effect in the planning; the other fields are carried.
struct tagCTRLPARA {
    double dFeed;     // feed speed as the job gives it, offset 0
    int32_t nTool;    // tool number, offset 8
    int32_t nSpindle; // spindle speed, offset 12
    int32_t nFlag;    // offset 16
    int32_t nSpare;   // offset 20
};
static_assert(sizeof(tagCTRLPARA) == 24);
static_assert(offsetof(tagCTRLPARA, nTool) == 8 && offsetof(tagCTRLPARA, nSpindle) == 12);
static_assert(offsetof(tagCTRLPARA, nFlag) == 16 && offsetof(tagCTRLPARA, nSpare) == 20);

// The machine-tool table: as the laser library's function of the same name and signature, except that it
// puts the new entries in front of what the arrays hold (callers pass empty ones), leaves the record
// unchanged, decelerates down to the start pulse rate with the level-0 acceleration as its final one and
// keeps every entry. Returns the number of entries in the arrays; with a record that cannot build a ramp
// the arrays are unchanged.
MOTIONPLAN_API int CreatePulseSepTable(CDWordArray& periods, CWordArray& counts, tagSPEEDPARA& speed,
                                       int clock, double dpp);

extern "C" {
// The start writer of machine-tool controller data files: builds the table into the arrays (cleared
// first) and writes header and table at the file's position (an empty file). A table longer than the
// file's block of 2048 entries is cut to it, in the file and in the arrays alike. Returns 8704, or 0,
// writing nothing, when the records cannot build the table.
MOTIONPLAN_API int MachineWriteStartOutFile(CFile& file, tagDEVICEPARA& device, tagSPEEDPARA& speed,
                                            CDWordArray& periods, CWordArray& counts, CDRect workRect,
                                            double value1, double value2, double axis2Distance, void* unused,
                                            CString& name);
// Appends the end record and patches the header: words 81, 172 and 173 first, 158 the end flag, 159-166
// the check, 179-182 the work rectangle (as given), 194 last. The file is left behind the header.
MOTIONPLAN_API void MachineWriteEndOutFile(CFile& file, char* check, int first, CDRect& workRect, int last);

// The running time of a finished machine-tool (kind 101) or network station controller data file, in whole
// seconds (a job under one second counts as 1). Dispatches at most one waiting message of the calling
// thread per record; each new percent goes to the main window (WM_SETPROCESS) and to the conversion
// progress. Returns 0 for a file without records, and for a file that is short, of another kind, without
// a table or without an end record.
MOTIONPLAN_API int MachineStimulateOut(CFile& file);

// Plans a machine-tool polyline (millimetres; left scaled to the coarsest axis, merged, split and snapped)
// into move records against table 1 (16 MHz) of a machine-tool file. feed: 0 a rapid at the jump speed,
// 1 a feed at the work speed with bit 7 of byte 7 set, any other value the work speed without it. Returns
// the number of records (the array is emptied first); 0 with fewer than two points, for input that cannot
// be planned (a table without periods, an axis without pulses, coordinates or speeds that are not finite
// or lie beyond the 32-bit pulse range), and when a value would not fit its 16-bit record field (nothing
// is written cut). Only the table entries that the file's block holds (the first 2048) are used.
MOTIONPLAN_API int MachineGetRealNewMoveLineArray(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& out,
                                                  CArray<C3DDPoint, C3DDPoint&>& points, CDWordArray& periods,
                                                  CWordArray& counts, tagDEVICEPARA& device,
                                                  tagSPEEDPARA& speed, int feed);

// The station's job conversion (qntrans.h has the contract of each).
MOTIONPLAN_API int32_t QNTransGetFinished(void);
MOTIONPLAN_API uint32_t QNTransData(const JOB_INFO* job, const uint32_t* deviceId, CNC_CONFIG_ENTRY* config,
                                    const char* moveFile, tagSPEEDRULER* rule, volatile int32_t* stop);
MOTIONPLAN_API uint32_t QNTransGetError(char* text, uint32_t size);

// Adds the library to the resource and class chain of the calling module.
MOTIONPLAN_API void InitMotionplanDLL(void);
}

// A 3D engraving job (polylines in millimetres, Z normalised: 0 the work surface, positive in the
// material) becomes a whole network controller data file written into `file` (empty, open for reading and
// writing): header, period table, the travel and cut records of every polyline, the tool-section tables,
// the end record; the file is then simulated. The device and both speed records are changed in place
// (the unified axis groups, the job's speeds); the points come back in millimetres. Returns the simulated
// running time in whole seconds (a job shorter than one second gives 1, a job without moves 0); 0, writing
// nothing, when the records cannot plan (an axis without pulses, a speed record that builds no table), a
// point is not finite or lies beyond the pulse range, or the counts do not match the points.
MOTIONPLAN_API ULONG NetPrepare3DEngraveData(CFile& file, CString& name,
                                             CArray<CV3DDPoint, CV3DDPoint&>& points, CDWordArray& counts,
                                             CArray<tagCTRLPARA, tagCTRLPARA&>& ctrls, tagSPEEDRULER& rule,
                                             double lift, tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed1,
                                             tagNETSPEEDPARA& speed2, tagNETSWEEPACCPARA& sweep);

// The variant for jobs whose points also carry a rotary axis angle (degrees, the first further value): the
// job is cut into linear runs (the angle kept) and rotary runs (X kept, the X drive turning the rotary
// axis), each between two mode records (0x8200 / 0x8201 linear, 0x8202 / 0x8203 rotary) and planned with
// its own axes; surface mode is off meanwhile. The Z of the caller's points is negated and stays so; a
// travel speed below the cutting speed is raised to it in `rule`. Result and refusals as above.
MOTIONPLAN_API ULONG NetPrepareABC3DEngraveData(CFile& file, CString& name,
                                                CArray<CV3DDPoint, CV3DDPoint&>& points, CDWordArray& counts,
                                                CArray<tagCTRLPARA, tagCTRLPARA&>& ctrls, tagSPEEDRULER& rule,
                                                double lift, tagNETDEVICEPARA& device,
                                                tagNETSPEEDPARA& speed1, tagNETSPEEDPARA& speed2,
                                                tagNETSWEEPACCPARA& sweep);
