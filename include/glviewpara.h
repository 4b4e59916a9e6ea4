// The lights and the material of the 3D views, as the system parameter file stores them: block 3 holds
// the material, blocks 4 to 7 lights 0 to 3. Little-endian records, read and written byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

// System parameter blocks of the 3D view.
constexpr int SYSPARA_GL_MATERIAL_BLOCK = 3;
constexpr int SYSPARA_FIRST_LIGHT_BLOCK = 4;
constexpr int GL_VIEW_LIGHT_COUNT = 4;

// One light. Colours are COLORREF values (0x00BBGGRR); the position is a direction in object units.
struct tagLIGHTSET {
    int32_t nOff;         // 0 the light is on, 1 it is off, offset 0
    uint32_t crAmbient;   // COLORREF, offset 4
    uint32_t crDiffuse;   // COLORREF, offset 8
    uint32_t crSpecular;  // COLORREF, offset 12
    int32_t nPosX;        // offset 16
    int32_t nPosY;        // offset 20
    int32_t nPosZ;        // offset 24
    int32_t nInfinite;    // 1: infinitely far (the light page then locks the position), offset 28
};
static_assert(sizeof(tagLIGHTSET) == 32);
static_assert(offsetof(tagLIGHTSET, crAmbient) == 4 && offsetof(tagLIGHTSET, crSpecular) == 12);
static_assert(offsetof(tagLIGHTSET, nPosX) == 16 && offsetof(tagLIGHTSET, nInfinite) == 28);

// The material of both faces: colours as red, green, blue, alpha in 0 to 1 (the page allows -1 to 1).
struct tagMATERIALPARA {
    double dAmbient[4];  // offset 0
    double dDiffuse[4];  // offset 32
    double dSpecular[4]; // offset 64
    float fShininess;    // 0 to 128, offset 96
    uint8_t pad[4];      // offset 100, kept as read
};
static_assert(sizeof(tagMATERIALPARA) == 104);
static_assert(offsetof(tagMATERIALPARA, dDiffuse) == 32 && offsetof(tagMATERIALPARA, dSpecular) == 64);
static_assert(offsetof(tagMATERIALPARA, fShininess) == 96);
