// The laser mode file and the default power-table file.
//
// Laser mode file (the system uses "lasermodeset.cfg" in the language folder):
//     offset 0  int32  record count n
//     offset 4  n records of LASERMODEINFO_SIZE bytes, or of LASERMODEINFO_OLD_SIZE bytes in the older form
// The form is decided once per file: only a file of exactly 4 + n x 96 bytes holds the older form, whose
// records are read into zeroed full records; any other file is read in the full form, as many whole
// records as it holds. Writing always produces the full form.
//
// Default power-table file (the system uses "lasernewpower.cfg"):
//     offset 0       int32  pair count n
//     offset 4 + 8i  int32  first value of pair i
//     offset 8 + 8i  int32  second value of pair i
//
// A read error ends the read quietly: records read so far stay. Saving writes a new file beside the old
// one and puts it in place only when all of it was written: a failed save leaves the old file as it was
// and answers FALSE.
#pragma once

#include "lasermodeinfo.h"
#include "sharedui_api.h"
#include "winport.h"

#include <functional>

// Pairs the callers' arrays hold; LoadDefaultPowerValue reads no more.
inline constexpr int LASER_POWER_PAIRS_MAX = 16;

// Empties modes, then appends the file's records in order. A file that cannot be opened leaves modes
// untouched.
SHAREDUI_API void LoadModeInfoFromFile(const CString& file,
                                       CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes);
// Writes the count and every record in the full form. FALSE, the old file kept, when that fails.
SHAREDUI_API BOOL SaveModeInfoToFile(const CString& file, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes);
// A change of the user's mode file by what one program did, for a file that two programs change (two
// copies of the designer, each with a mode table open): under the lock of the file's folder
// (winport::FolderLock, the one every changer of a file there takes) the file's list is read, change is
// applied to it, and, when change answers true, the list is written in the file's place (a replacement
// that keeps the file's rights and the link it is reached through, as SaveModeInfoToFile does). So a mode
// another program added, changed or deleted since this one read the file is neither lost nor brought
// back. modes gets the file's list as change left it: as written, or as read when change wrote nothing
// (a file not there reads as no modes). FALSE, the file left as it was, when the folder cannot be locked
// (held past its time by another changer) or a file that is there cannot be read (modes then untouched,
// change not called), or the save fails (modes then holding change's list).
SHAREDUI_API BOOL
ChangeModeFile(const CString& file, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes,
               const std::function<bool(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>&)>& change);
// Writes n and the n pairs (first[i], second[i]); a negative n is written as 0. FALSE, the old file kept,
// when that fails.
SHAREDUI_API BOOL SaveDefaultPowerValue(const CString& file, int& n, int* first, int* second);
// Reads the file's pairs into first and second, at most LASER_POWER_PAIRS_MAX of them (none for a
// negative count), and sets n to the pairs read. A file that cannot be opened leaves n as it was.
SHAREDUI_API void LoadDefaultPowerValue(const CString& file, int& n, int* first, int* second);
