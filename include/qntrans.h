// The two entry points of the motion planning library that the station loads by name to convert a job
// into a controller data file. Both are plain C names with C types, so the station and the library agree
// on them whatever either is built with; this header is the one declaration both sides use.
//
//   QNTransGetFinished: progress of the running conversion in percent of the pass that runs (reading the
//   move file, planning, simulating; each pass counts 0 to 100), 0 right after loading. Changes nothing;
//   may be called from any thread while QNTransData runs.
//
//   QNTransData: converts the job's move file into its controller data file. Arguments, all pointers:
//     job        the job's 2740-byte record (read only): its cutting speed seeds the feed speed, its item
//                count only sizes the working arrays (any value, 0 or huge, is safe);
//     deviceId   the controller's device identity, four 32-bit words (not read);
//     config     a copy of the controller's 284-byte configuration entry, which the library writes into
//                (the job's speeds, the unified axis groups), so nothing must read it afterwards;
//     moveFile   the path of the .structs file as a zero-terminated string, in the Windows form the
//                station builds (system code page, '\' or '/' as separators); the data file is written
//                beside it: the path with the extension of its last component replaced by ".dat";
//     rule       the job speeds, filled by the station (read; restored before the call returns);
//     stop       the station's stop flag: when it becomes non-zero the conversion ends within a bounded
//                time (between records, polylines and chunks) as a failure.
//   Result:
//     0          failure: the move file cannot be opened or holds non-finite coordinates, the data file
//                cannot be created or written, the controller settings cannot plan, or the stop flag was
//                set. No data file is left behind (a partial one is removed).
//     1 or more  success: the data file is complete; the value is the estimated working time in whole
//                seconds, at least 1 (a job shorter than one second, or without moves, still gives 1).
//
//   QNTransGetError (optional: a library without it gives no reason): why the last QNTransData of the
//   loaded library failed, as one line the user can act on (an axis and a length where one is the cause,
//   "the X axis has no pulses per revolution ..."); empty after a success. Copies at most size - 1 bytes
//   and a terminating zero into text (nothing with a null text or size 0) and returns the reason's whole
//   length in bytes. Call it on the thread that ran QNTransData, before the library is released.
#pragma once

#include <stdint.h>

struct JOB_INFO;
struct CNC_CONFIG_ENTRY;
struct tagSPEEDRULER;

typedef int32_t (*QNTransGetFinishedProc)(void);
typedef uint32_t (*QNTransGetErrorProc)(char* text, uint32_t size);
typedef uint32_t (*QNTransDataProc)(const struct JOB_INFO* job, const uint32_t* deviceId,
                                    struct CNC_CONFIG_ENTRY* config, const char* moveFile,
                                    struct tagSPEEDRULER* rule, volatile int32_t* stop);
