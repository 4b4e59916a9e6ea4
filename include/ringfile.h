// The ring array's own file forms, as stored on disk (little-endian, packed).
//
// Archive form (CRingArray::WriteToFile / ReadFromFile):
//   int16 ring count n, int16 attribute count m, per ring int32 figure count k and k tagFIGURE records,
//   then m int16 attribute words.
// File form (CRingArray::SaveTo / LoadFrom):
//   short head: uint16 n (> 0), per ring uint16 k and k records; no attribute words.
//   long head:  uint16 0, uint16 n, uint16 m, the rings, then m int16 attribute words.
//   Then the trailer RINGFILE_MARK: a reader that finds it takes type codes and flags as written; a file
//   without it uses the older type numbering (5 ellipse, 6 elliptic arc, 14 Bezier) and its flags are
//   not meaningful. Readers that predate the trailer stop before it.
// Old file form (CRingArray::LoadFromOld): uint16 n, per ring uint16 k and k tagOLDFIGURE records.
#pragma once

#include "dpoint.h"

#include <cstddef>

#pragma pack(push, 1)
// One figure of the old file form: 68 bytes.
struct tagOLDFIGURE {
    INT16 type = 0; // offset 0: type code in the older numbering
    CDPoint pt[4];  // offsets 2, 18, 34, 50: mm
    WORD flag = 0;  // offset 66: the low half of the flag
};

// Trailer of the file form written by this version: 6 bytes.
struct tagRINGFILEMARK {
    char magic[4] = {'Q', 'R', 'N', 'G'}; // offset 0
    WORD version = 2;                     // offset 4: 2 = type codes as held, flags kept
};
#pragma pack(pop)
static_assert(sizeof(tagOLDFIGURE) == 68 && offsetof(tagOLDFIGURE, pt) == 2 &&
              offsetof(tagOLDFIGURE, flag) == 66);
static_assert(sizeof(tagRINGFILEMARK) == 6 && offsetof(tagRINGFILEMARK, version) == 4);

inline constexpr WORD RINGFILE_VERSION = 2;
// Figures moved per read or write call of the archive form (31990 bytes).
inline constexpr int RINGFILE_BLOCK_FIGURES = 457;
