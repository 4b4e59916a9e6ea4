// The two entry points of the motion planning library that the station loads by name to convert a job
// into a controller data file. Both run on the station's side of the call; the library exports them as
// plain C names.
//
//   QNTransGetFinished: progress of the running conversion in percent (whole move records read times 100
//   divided by the record count), 0 right after loading. Changes nothing.
//   QNTransData: converts the job's move file; returns the estimated working time in seconds, or 0 when
//   the move file cannot be opened or the data file cannot be created. Arguments, all pointers:
//     job        the job's 2740-byte record (read only);
//     deviceId   the controller's device identity, four 32-bit words (read only);
//     config     a copy of the controller's 284-byte configuration entry, which the library writes into
//                (the job's speeds, rotary axis words), so nothing must read it afterwards;
//     moveFile   the CString holding the path of the .structs file; the data file is written beside it
//                with the extension ".dat";
//     rule       the job speeds, filled by the station;
//     stop       the station's stop flag (not read by the library).
#pragma once

#include <cstdint>

class CString;
struct JOB_INFO;
struct CNC_CONFIG_ENTRY;
struct tagSPEEDRULER;

typedef int32_t (*QNTransGetFinishedProc)();
typedef uint32_t (*QNTransDataProc)(const JOB_INFO* job, const uint32_t* deviceId, CNC_CONFIG_ENTRY* config,
                                    const CString* moveFile, tagSPEEDRULER* rule, volatile int32_t* stop);
