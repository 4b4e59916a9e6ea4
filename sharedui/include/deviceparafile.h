// The device and speed parameter files: named collections of device records (tagDEVICEPARA) and speed
// records (tagSPEEDPARA) kept in slots, each file with its active slot.
//
// File layout (little-endian), the same for all four files:
//     offset 0   int32  version, always PARAFILE_VERSION
//     offset 4   int32  number of slots
//     offset 8   int32  active record id, -1 when none
//     offset 12  slots; slot i at 12 + i x record size (304 for device files, 344 for speed files)
// A slot whose record id is negative is free and is taken by the next addition; the number of slots
// never shrinks. A head that announces a negative count, or more slots than the file holds, reads as the
// whole slots that are there.
//
// Every function takes the file's full path first, opens and closes the file within the call and reports
// nothing to the user; a file that cannot be opened or read gives the failure result named below. The
// listings append to the caller's arrays without emptying them; ids go into them as 16-bit values.
#pragma once

#include "devicepara.h"
#include "sharedui_api.h"
#include "winport.h"

inline constexpr int32_t PARAFILE_VERSION = 100;

struct tagPARAFILEHEAD {
    int32_t nVersion; // PARAFILE_VERSION, offset 0
    int32_t nSlots;   // offset 4
    int32_t nActive;  // active record id, -1 when none, offset 8
};
static_assert(sizeof(tagPARAFILEHEAD) == 12);
static_assert(offsetof(tagPARAFILEHEAD, nSlots) == 4 && offsetof(tagPARAFILEHEAD, nActive) == 8);

// File names: each makes name the full path in the program folder of its file, creates a missing file
// with an empty head {100, 0, -1} and returns 1. GetDeviceFileName takes the name passed in ("deviceset.cfg"
// when it is empty); the others always name their own file and ignore the text passed in.
SHAREDUI_API int GetDeviceFileName(CString& name);
SHAREDUI_API int GetCutDeviceFileName(CString& name);
SHAREDUI_API int GetSpeedParaFileName(CString& name);
SHAREDUI_API int GetCutSpeedParaFileName(CString& name);

// ---- device records

// Stores the record in the first free slot, or a new one at the end; sets its id (in the caller's record
// too) to the slot number and returns it; -1 on failure.
SHAREDUI_API int AddNewDevice(const CString& file, tagDEVICEPARA& device);
// When 0 <= id < slot count: the record, with its id set to id, overwrites that slot; 1. Otherwise 0.
SHAREDUI_API int ChangeDevice(const CString& file, int id, tagDEVICEPARA& device);
// When 0 <= id < slot count: marks that slot free (its id -1, its other bytes kept); 1. Otherwise 0.
SHAREDUI_API int RemoveDevice(const CString& file, int id);
// When 0 <= id < slot count: reads that slot, free or not; 1. Otherwise 0, the record untouched.
SHAREDUI_API int GetDevicePara(const CString& file, int id, tagDEVICEPARA& device);
// Appends the manufacturer name of every used slot that names lacks yet, in slot order.
SHAREDUI_API void GetAllManufactureName(const CString& file, CStringArray& names);
// Appends the device name and id of every used slot of that manufacturer, in slot order.
SHAREDUI_API void GetAllDeviceName(const CString& file, const CString& manufacturer, CStringArray& names,
                                   CWordArray& ids);
// Appends the device name and id of every used slot, in slot order.
SHAREDUI_API void GetAllDeviceName(const CString& file, CStringArray& names, CWordArray& ids);
// Reads the active slot and returns its id; -1, the record untouched, when there is no active slot or
// it has been removed.
SHAREDUI_API int GetActiveDevice(const CString& file, tagDEVICEPARA& device);
// When 0 <= id < slot count: makes that slot the active one; otherwise nothing.
SHAREDUI_API void SetActiveDeviceID(const CString& file, int id);

// ---- speed records: the same operations on speed slots

SHAREDUI_API int AddNewSpeedPara(const CString& file, tagSPEEDPARA& speed);
SHAREDUI_API int ChangeSpeedPara(const CString& file, int id, tagSPEEDPARA& speed);
SHAREDUI_API int RemoveSpeedPara(const CString& file, int id);
// Fills the record when 0 <= id < slot count; leaves it untouched otherwise.
SHAREDUI_API void GetSpeedPara(const CString& file, int id, tagSPEEDPARA& speed);
SHAREDUI_API int GetActiveSpeedPara(const CString& file, tagSPEEDPARA& speed);
SHAREDUI_API void SetActiveSpeedParaID(const CString& file, int id);
// Appends the template name and id of every used slot of that group, in slot order.
SHAREDUI_API void GetAllSpeedParaTmplName(const CString& file, int group, CStringArray& names,
                                          CWordArray& ids);
