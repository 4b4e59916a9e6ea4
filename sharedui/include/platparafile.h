// The platform design tables "platpara.dat": named lists of up to PLATTABLE_ENTRIES tagPlatPara entries,
// one of them marked active.
//
// File layout (little-endian):
//     offset 0                 int32     version, PLATPARA_VERSION
//     offset 4                 int32     number of tables
//     offset 8                 int32     index of the active table, -1 for none
//     offset 12 + 14464 x i    char[128] name of table i, zero-terminated
//     offset 140 + 14464 x i   256 x tagPlatPara, the entries of table i; unused entries are zero
// Tables are never removed. A head that announces more tables than the file holds reads as the whole
// tables that are there.
//
// Every function but GetPlatLS works on the program folder's file, which it names (and creates when
// missing) with GetPlatParaFileName, and opens and closes it within the call.
#pragma once

#include "platpara.h"
#include "sharedui_api.h"
#include "winport.h"

inline constexpr int32_t PLATPARA_VERSION = 100;
inline constexpr int PLATTABLE_ENTRIES = 256;
inline constexpr int PLATTABLE_NAME_SIZE = 128;
inline constexpr int PLATTABLE_SIZE = PLATTABLE_NAME_SIZE + PLATTABLE_ENTRIES * (int)sizeof(tagPlatPara);

// Strings that GetPlatLS uses.
inline constexpr UINT IDS_PLAT_KIND0 = 40089; // + kind: the kind's name, kinds 0 to 2
inline constexpr UINT IDS_PLAT_COUNT = 40092;
inline constexpr UINT IDS_PLAT_HALVING_ON = 40093;
inline constexpr UINT IDS_PLAT_HALVING_OFF = 40094;
inline constexpr UINT IDS_PLAT_CHOICE0 = 40117; // + choice, choices 0 to 2

// name := program folder + "\platpara.dat"; a missing file is created with the head {100, 0, -1}. Returns 1.
SHAREDUI_API int GetPlatParaFileName(CString& name);
// Appends a table: the name (cut to 127 bytes at a character boundary) and the first n entries (n limited to
// 0..256), the rest zero. The active index stays. 1, or 0 when the file cannot be written.
SHAREDUI_API int AddNewPlatDesignTable(const CString& name, int n, const tagPlatPara* entries);
// When 0 <= index < number of tables: overwrites that table the same way; otherwise appends a new one.
SHAREDUI_API int ChangePlatDesignTable(int index, const CString& name, int n, const tagPlatPara* entries);
// Appends every table's name in file order; returns the active index (-1 when the file cannot be read).
SHAREDUI_API int GetAllDesignTableName(CStringArray& names);
// When 0 <= index < number of tables: the name and the first min(n, 256) entries; 1. Otherwise 0.
SHAREDUI_API int GetPlatDesignTable(int index, CString& name, int n, tagPlatPara* entries);
// When 0 <= index < number of tables: makes it the active table; 1. Otherwise 0.
SHAREDUI_API int SetPlatDesignActive(int index);
// The entry in words: the kind's name; for a kind other than 0 followed by the count, the halving switch and
// the choice (a choice other than 0 to 2 adds nothing).
SHAREDUI_API CString GetPlatLS(const tagPlatPara& entry);
