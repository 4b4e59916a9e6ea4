// The device list "devall.cfg": every machine the user can choose, each with a 64-byte index record
// (tagNEWDEVICEPARA) and two data blocks, an active machine per kind, and the user's own list.
//
// File layout (little-endian):
//     offset 0    int32      version, DEVLIST_VERSION
//     offset 4    int32      number of slots
//     offset 8    int32      -1 (not used)
//     offset 12   int32[32]  active id per kind bit (entry i for kind bit i), -1 for none
//     offset 140  slot i at 140 + 64 x i, room for DEVLIST_SLOTS_MAX slots
//     behind the record area: the data blocks, only ever appended at the end of the file
//
// Machine kinds are single bits; the kind masks choose the machines whose kind has a bit in them. The data
// blocks by kind: kind 1 a tagMACHINE2DPARA and a tagCOMMPARA; kinds 4 and 8 a tagDEVICEPARA and a
// tagSPEEDPARA. Other kinds carry blocks the callers define, and have no names.
//
// Every function takes the file's full path first, opens and closes the file within the call and reports
// nothing to the user. Ids outside 0 to the slot count - 1 are refused; ids inside are not checked against
// the in-use mark, so a removed machine can still be read by id. The listings append to the caller's
// arrays without emptying them and skip free slots.
#pragma once

#include "newdevicepara.h"
#include "sharedui_api.h"
#include "winport.h"

inline constexpr int32_t DEVLIST_VERSION = 100;
inline constexpr int DEVLIST_KIND_BITS = 32;
inline constexpr int DEVLIST_SLOTS_MAX = 2048;
inline constexpr int DEVLIST_RECORDS_OFFSET = 140;
// The first byte behind the reserved record area, where a new file's first data block goes.
inline constexpr int DEVLIST_DATA_OFFSET = DEVLIST_RECORDS_OFFSET + DEVLIST_SLOTS_MAX * 64;
// The largest active id that GetActiveNewDevice still follows.
inline constexpr int DEVLIST_ACTIVE_ID_MAX = 65279;

struct tagDEVLISTHEAD {
    int32_t nVersion;                   // DEVLIST_VERSION, offset 0
    int32_t nSlots;                     // offset 4
    int32_t nUnused;                    // -1, offset 8
    int32_t nActive[DEVLIST_KIND_BITS]; // offset 12
};
static_assert(sizeof(tagDEVLISTHEAD) == DEVLIST_RECORDS_OFFSET);
static_assert(offsetof(tagDEVLISTHEAD, nSlots) == 4 && offsetof(tagDEVLISTHEAD, nActive) == 12);

// name := program folder + "\devall.cfg"; a missing file is created with an empty head, every active id -1
// and the zeroed record area. Returns 1.
SHAREDUI_API int GetAllDeviceFileName(CString& name);

// Takes the first free slot or appends one; stores the record with its in-use mark and id (in the caller's
// record too) and with both block offsets at the end of the file, then block 1 (its length from the
// record) and, when its length is above 0, block 2. Returns the slot number; -1 when the file cannot be
// opened or written, or the record area is full (DEVLIST_SLOTS_MAX machines).
SHAREDUI_API int AddNewDevice(const CString& file, tagNEWDEVICEPARA& device, const void* block1,
                              const void* block2);
// When 0 <= id < slot count: sets the record's id, appends both blocks at the end of the file, points the
// record at them and stores it; 1. Otherwise 0. The old blocks stay in the file unused.
SHAREDUI_API int ChangeNewDevice(const CString& file, int id, tagNEWDEVICEPARA& device, const void* block1,
                                 const void* block2);
// ChangeNewDevice for a machine edited from its record as read earlier (listed): stores only while slot id
// still holds that machine, and gives DEVICE_SLOT_CHANGED, nothing written, when another program removed
// it, changed it or gave its slot to another machine since (its use, kind, id or data blocks differ). The
// chosen port item and the own-list mark are kept as the slot holds them now.
inline constexpr int DEVICE_SLOT_CHANGED = -1;
SHAREDUI_API int ChangeListedDevice(const CString& file, int id, const tagNEWDEVICEPARA& listed,
                                    tagNEWDEVICEPARA& device, const void* block1, const void* block2);
// When 0 <= id < slot count: the slot's id becomes -1 and its in-use mark 0; 1. Otherwise 0.
SHAREDUI_API int RemoveNewDevice(const CString& file, int id);
// When 0 <= id < slot count and the record's blocks lie inside the file (and, for kinds 1, 4 and 8, are no
// longer than the kind's records): the record and both blocks (block 2 only when its length is above 0)
// into the caller's buffers, which hold the stored lengths; 1. Otherwise 0 and nothing is written.
SHAREDUI_API int GetNewDevicePara(const CString& file, int id, tagNEWDEVICEPARA& device, void* block1,
                                  void* block2);
// Only the 64-byte record: read (Get) or written as given (Reset) when 0 <= id < slot count; 1, else 0.
SHAREDUI_API int GetNewDeviceSet(const CString& file, tagNEWDEVICEPARA& device, int id);
SHAREDUI_API int ResetNewDeviceSet(const CString& file, tagNEWDEVICEPARA& device, int id);
// For kind bits 0 to 31 in the mask, in order: the first active id that is not negative; an id above
// DEVLIST_ACTIVE_ID_MAX ends the search, an id past the last slot is passed over. Reads that slot's record
// and returns the id; -1 (record untouched) when there is none.
SHAREDUI_API int GetActiveNewDevice(const CString& file, tagNEWDEVICEPARA& device, int kindMask);
// When id >= 0: id becomes the active id of every kind bit in the mask.
SHAREDUI_API void SetActiveNewDeviceID(const CString& file, int id, int kindMask);

// Manufacturer names of the used slots of a kind in the mask, each name once, in slot order.
SHAREDUI_API void GetAllNewManufactureName(const CString& file, CStringArray& names, int kindMask);
// Device name and id of every used slot of a kind in the mask.
SHAREDUI_API void GetAllNewDeviceName(const CString& file, CStringArray& names, CWordArray& ids,
                                      int kindMask);
// The same, limited to the slots of that manufacturer.
SHAREDUI_API void GetAllNewDeviceName(const CString& file, const CString& manufacturer, CStringArray& names,
                                      CWordArray& ids, int kindMask);
// The same, limited to the slots in the user's own list; 1, or 0 when the file cannot be opened.
SHAREDUI_API int GetUserDeviceName(const CString& file, CStringArray& names, CWordArray& ids, int kindMask);

// The names held in a data block 1 of that kind; empty for other kinds.
SHAREDUI_API CString GetManufactureName(int kind, const char* block1);
SHAREDUI_API CString GetDeviceName(int kind, const char* block1);

// The editable form of a stored command text: CR, LF, tab and backslash as "\r", "\n", "\t", "\\", every
// other byte below 0x20 and every byte from 0x80 as a backslash and two lower-case hexadecimal digits.
SHAREDUI_API CString GetEditableWord(const char* stored);
// The stored form of an editable text, zero-terminated, into a field of outSize bytes: at most outSize - 1
// bytes are written before the zero, never more. "\n" and "\N" give LF, "\r" and "\R" CR, "\t" a tab, "\\"
// a backslash, a backslash and two hexadecimal digits that byte; a backslash followed by two characters
// that are not both hexadecimal digits is copied as written. A backslash at the very end, or one with a
// single character after it, ends the text there.
SHAREDUI_API void GetRealOutWord(char* out, const CString& editable, int outSize);
