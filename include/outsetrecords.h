// Records of the dialog-parameter file kept by the option pages and the cutter and platform output
// panels: the last values each dialog showed. Little-endian, 32-bit fields.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t DLGPARA_CUTOUTSET = 1211;
inline constexpr uint16_t DLGPARA_JUMPLENGTH = 1221;
inline constexpr uint16_t DLGPARA_OUTMULTI_PAGE = 1222;
inline constexpr uint16_t DLGPARA_OUTMORE_PAGE = 1223;
inline constexpr uint16_t DLGPARA_PLATOUTSET = 1227;
inline constexpr uint16_t DLGPARA_OUTMULTI = 1236;

// 1211, the cutter output panel: 168 bytes.
struct tagCUTOUTSETREC {
    int32_t bCheck1280;   // offset 0
    int32_t bCheck1239;   // offset 4
    int32_t bOutputAll;   // offset 8: check 1283
    int32_t bRotate;      // offset 12: check 1240
    int32_t bColor;       // offset 16: check 1238
    int32_t nPageCount;   // offset 20
    float fHeight;        // offset 24: mm
    float fWidth;         // offset 28: mm
    int32_t nRadio1233;   // offset 32
    int32_t nRadio1273;   // offset 36
    char szPageText[128]; // offset 40: zero-padded
};
static_assert(sizeof(tagCUTOUTSETREC) == 168 && offsetof(tagCUTOUTSETREC, nPageCount) == 20 &&
              offsetof(tagCUTOUTSETREC, fWidth) == 28 && offsetof(tagCUTOUTSETREC, szPageText) == 40);

// 1221, the jump page: 8 bytes.
struct tagJUMPLENGTHREC {
    float fLength1; // offset 0: mm
    float fLength2; // offset 4: mm
};
static_assert(sizeof(tagJUMPLENGTHREC) == 8);

// 1222 (the multiple-output page) and 1236 (the multiple-output dialog): 12 bytes.
struct tagOUTMULTIREC {
    int32_t nCount; // offset 0
    float fLength1; // offset 4: mm (1293)
    float fLength2; // offset 8: mm (1294)
};
static_assert(sizeof(tagOUTMULTIREC) == 12 && offsetof(tagOUTMULTIREC, fLength2) == 8);

// 1223, the third page of the more sheet: 8 bytes.
struct tagOUTMOREREC {
    int32_t bCheck; // offset 0: 1295
    float fLength;  // offset 4: mm (1294)
};
static_assert(sizeof(tagOUTMOREREC) == 8);

// 1227, the platform output panel: 16 bytes.
struct tagPLATOUTSETREC {
    int32_t bCheck1239; // offset 0
    int32_t bRotate;    // offset 4: check 1240
    float fHeight;      // offset 8: mm
    float fWidth;       // offset 12: mm
};
static_assert(sizeof(tagPLATOUTSETREC) == 16 && offsetof(tagPLATOUTSETREC, fWidth) == 12);
