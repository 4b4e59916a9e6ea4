// One cutting tool of the router and engraver paths, as the tool library file stores it: a packed
// 112-byte record, little-endian, written byte for byte.
//
// Fields each shape uses (the others keep what they held and are ignored by the width functions and by
// the comparison): V-cone T, B, A; flat T; ball T, R; bull-nose T, R (flat width T - 2R); tipped cone
// T, B, R, A.
#pragma once

#include <cstddef>
#include <cstdint>

// Shape codes (tagTOOLPARA::nToolType).
constexpr int32_t TOOL_SHAPE_VCONE = 0;      // cone with a flat tip of the bottom width
constexpr int32_t TOOL_SHAPE_FLAT = 1;       // flat end mill
constexpr int32_t TOOL_SHAPE_BALL = 2;       // ball end mill
constexpr int32_t TOOL_SHAPE_BULLNOSE = 3;   // flat end with rounded corners
constexpr int32_t TOOL_SHAPE_TIPPEDCONE = 4; // cone whose flat tip has rounded corners of the radius
constexpr int TOOL_SHAPE_COUNT = 5;

// Length of the name field, terminator included.
constexpr int TOOL_NAME_BYTES = 64;

#pragma pack(push, 1)
struct tagTOOLPARA {
    int32_t nID; // index in the library; negative: deleted (slot free); -1 not yet added, offset 0
    char szName[TOOL_NAME_BYTES]; // zero-terminated, system code page, offset 4
    int32_t nToolType;            // TOOL_SHAPE_*, offset 68
    int32_t nReserved1;           // written 0, offset 72
    int32_t nReserved2;           // written 0, offset 76
    double dTopWidth;             // T, mm: full width of the cutting part, offset 80
    double dBottomWidth;          // B, mm: width of the flat tip, offset 88
    double dRadius;               // R, mm: ball radius, corner radius, tip radius, offset 96
    double dAngle;                // A, degrees: between the cone flank and the tool axis, offset 104
};
#pragma pack(pop)
static_assert(sizeof(tagTOOLPARA) == 112);
static_assert(offsetof(tagTOOLPARA, szName) == 4 && offsetof(tagTOOLPARA, nToolType) == 68);
static_assert(offsetof(tagTOOLPARA, nReserved1) == 72 && offsetof(tagTOOLPARA, nReserved2) == 76);
static_assert(offsetof(tagTOOLPARA, dTopWidth) == 80 && offsetof(tagTOOLPARA, dBottomWidth) == 88);
static_assert(offsetof(tagTOOLPARA, dRadius) == 96 && offsetof(tagTOOLPARA, dAngle) == 104);
