// Records of a station job: the job-information record (the whole content of a .jobinfo file, written
// by the panel program) and the job speeds that the station hands to the job conversion.
//
// The job-information record is packed (fields at odd offsets occur); read its members by value, never
// bind a reference or pointer to one. Texts are zero-terminated 8-bit strings in the system code page.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct JOB_INFO {
    char szText[2][260];     // offset 0
    char szConnect[260];     // the job's connect text, offset 520
    char szProfile[260];     // machine profile name, offset 780
    int32_t nValue1040[2];   // offset 1040
    int32_t nFlip[3];        // flip values 1 to 3, offset 1048
    int32_t nValue1060;      // offset 1060
    double dValue1064[2];    // offset 1064
    double dTravelSpeed;     // mm/s, offset 1080
    double dCutSpeed;        // cutting (feed) speed, mm/s, offset 1088
    double dPlungeSpeed;     // mm/s, offset 1096
    double dValue1104[2];    // offset 1104
    int32_t nCopies[3];      // copy counts 1 to 3 (below 1 counts as 1), offset 1120
    double dValue1132[4];    // offset 1132
    int32_t nValue1164[3];   // offset 1164
    int32_t nPathCount;      // item count, multiplied by the copy counts when loaded, offset 1176
    double dPoint1180[2][3]; // offset 1180
    double dValue1228[2];    // offset 1228
    int32_t nValue1244;      // offset 1244
    char szText1248[260];    // offset 1248
    int32_t nValue1508[10];  // offset 1508
    double dValue1548;       // offset 1548
    int32_t nValue1556[2];   // offset 1556
    double dValue1564[2];    // offset 1564
    int32_t nValue1580[3];   // offset 1580
    uint8_t byValue1592;     // offset 1592
    uint8_t byJobType;       // offset 1593
    uint8_t byValue1594;     // offset 1594
    int32_t nValue1595;      // offset 1595
    uint8_t byValue1599[8];  // offset 1599
    uint8_t byOption[8];     // option flags: [0] "Q", [2] "T", [3] "F" (use the job's feed codes), [4] "S",
                             // offset 1607
    double dValue1615;       // offset 1615
    double dPoint1623[2][3]; // offset 1623
    int32_t nValue1671;      // offset 1671
    uint8_t byValue1675;     // offset 1675
    uint8_t byBlock1676[16][56]; // offset 1676
    double dValue2572[11];       // [7] is the smoothing tolerance, mm (on above 1e-8), offset 2572
    double dPoint2660[3];        // offset 2660
    int16_t nValue2684[2];       // offset 2684
    double dValue2688;           // offset 2688
    int32_t nImageMode;          // image mode switch, offset 2696
    double dImageStartDist;      // mm, offset 2700
    double dImageSpeedLimit;     // mm/s, offset 2708
    double dSpeedDownDist;       // mm, offset 2716
    int32_t nStopDelay;          // stop (spindle) delay, seconds, offset 2724
    double dObjectRadius;        // rotary axis object radius, mm, offset 2728
    int16_t nRotaryInUse;        // offset 2736
    int16_t nRotaryAxis;         // rotary axis selection, offset 2738
};
#pragma pack(pop)
static_assert(sizeof(JOB_INFO) == 2740);
static_assert(offsetof(JOB_INFO, szConnect) == 520);
static_assert(offsetof(JOB_INFO, nFlip) == 1048);
static_assert(offsetof(JOB_INFO, dTravelSpeed) == 1080);
static_assert(offsetof(JOB_INFO, dCutSpeed) == 1088);
static_assert(offsetof(JOB_INFO, dPlungeSpeed) == 1096);
static_assert(offsetof(JOB_INFO, nCopies) == 1120);
static_assert(offsetof(JOB_INFO, nPathCount) == 1176);
static_assert(offsetof(JOB_INFO, byJobType) == 1593);
static_assert(offsetof(JOB_INFO, byOption) == 1607);
static_assert(offsetof(JOB_INFO, byBlock1676) == 1676);
static_assert(offsetof(JOB_INFO, dValue2572) + 7 * 8 == 2628);
static_assert(offsetof(JOB_INFO, nImageMode) == 2696);
static_assert(offsetof(JOB_INFO, dSpeedDownDist) == 2716);
static_assert(offsetof(JOB_INFO, nStopDelay) == 2724);
static_assert(offsetof(JOB_INFO, dObjectRadius) == 2728);
static_assert(offsetof(JOB_INFO, nRotaryInUse) == 2736);
static_assert(offsetof(JOB_INFO, nRotaryAxis) == 2738);

// The job speeds of one conversion: fifteen 4-byte fields, the layout of the station's import parameters.
struct tagSPEEDRULER {
    int32_t nUseJobSpeeds; // keep the job's own feed codes ("F" flag), offset 0
    int32_t nSlowStart;    // slow-start (image mode) flag, offset 4
    float fSlowStartDist;  // mm, offset 8
    float fSlowStartSpeed; // mm/s, offset 12
    int32_t nSmooth;       // smoothing on, offset 16
    float fSmoothTol;      // smoothing tolerance, mm, offset 20
    float fCutSpeed;       // mm/s, offset 24
    float fTravelSpeed;    // mm/s, offset 28
    float fPlungeSpeed;    // mm/s, offset 32
    float fLiftHeight;     // parking lift, mm, offset 36
    float fSlowDownDist;   // mm, offset 40
    int32_t nSpindleDelay; // seconds, offset 44
    int32_t nRotary;       // rotary axis in use, offset 48
    int32_t nRotaryOnY;    // the rotary axis replaces Y (else X), offset 52
    float fObjectRadius;   // mm; not read by the conversion, offset 56
};
static_assert(sizeof(tagSPEEDRULER) == 60);
static_assert(offsetof(tagSPEEDRULER, nSmooth) == 16);
static_assert(offsetof(tagSPEEDRULER, fCutSpeed) == 24);
static_assert(offsetof(tagSPEEDRULER, fLiftHeight) == 36);
static_assert(offsetof(tagSPEEDRULER, fSlowDownDist) == 40);
static_assert(offsetof(tagSPEEDRULER, nSpindleDelay) == 44);
static_assert(offsetof(tagSPEEDRULER, nRotaryOnY) == 52);
static_assert(offsetof(tagSPEEDRULER, fObjectRadius) == 56);
