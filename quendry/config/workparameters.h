// The station's shared working data: the import parameters of section "ImportParameters" of the
// program's own INI file, the table of twelve origin points, and copies of the current controller's
// identity record and configuration entry. One mutex guards all of it, so every copy in or out is whole
// while the conversion thread reads what the user-interface thread stores.
#pragma once

#include "netcncdriver/cncprofile.h"
#include "netdevicepara.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

// Fifteen 4-byte values, copied as one 60-byte block; the conversion's tagSPEEDRULER has the same layout.
// The INI key of each field is in its comment.
struct ImportParameters {
    int32_t nUseGSpeed;        // "UseGSpeed": keep the speeds of the job's G code, offset 0
    int32_t nIsImage;          // "IsImage": relief path, offset 4
    float fImageStartDistance; // "ImageStartDistance(mm)", mm, offset 8
    float fImageSpeedLimit;    // "ImageSpeedLimit(mm/s)", mm/s, offset 12
    int32_t nSmoothData;       // "SmoothData": arc transition, offset 16
    float fSmoothError;        // "SmoothError(mm)": largest deviation of the transition, mm, offset 20
    float fFeedSpeed;          // "FeedSpeed(mm/s)": largest working speed, mm/s, offset 24
    float fTravelSpeed;        // "TravelSpeed(mm/s)", mm/s, offset 28
    float fPlungeSpeed;        // "PlungeSpeed(mm/s)", mm/s, offset 32
    float fLiftHeight;         // "LiftHeight(mm)": tool lift height, mm, offset 36
    float fSpeedDownDistance;  // "SpeedDownDistance(mm)": slow-down height, mm, offset 40
    int32_t nStopDelay;        // "StopDelay(second)": start and stop delay, s, offset 44
    int32_t nUseRaxis;         // "UseRaxis": work with a rotary axis, offset 48
    int32_t nRotateAxis;       // "RotateAxis": which rotary axis, offset 52
    float fObjectRadius;       // "ObjectRadius(mm)": workpiece size for the rotary axis, mm, offset 56
};
static_assert(sizeof(ImportParameters) == 60);
static_assert(offsetof(ImportParameters, nSmoothData) == 16);
static_assert(offsetof(ImportParameters, fFeedSpeed) == 24);
static_assert(offsetof(ImportParameters, fLiftHeight) == 36);
static_assert(offsetof(ImportParameters, nStopDelay) == 44);
static_assert(offsetof(ImportParameters, nRotateAxis) == 52);
static_assert(offsetof(ImportParameters, fObjectRadius) == 56);

// One origin: valid flag, then the X, Y, Z and R positions in mm.
struct OriginPoint {
    int32_t nValid; // 1 valid, 0 not set
    double x;
    double y;
    double z;
    double r;
};

inline constexpr int kOriginPointCount = 12;

// The origin's valid flag with its positions; -1 with the outputs unchanged for an index outside 0 to 11.
int GetOriginPoint(int index, double& x, double& y, double& z, double& r);
// Stores one origin; an index outside 0 to 11 is ignored.
void SetOriginPoint(int index, int valid, double x, double y, double z, double r);

// Fills the import parameters from section "ImportParameters" of the program's own INI file; keys that
// are missing take their defaults and are written back with them. A text its field cannot hold (not
// wholly a number, "nan", "inf", beyond a float, a 32-bit integer or the field's range) takes the field's
// default too; the flags also take the words "enable" and "disable".
void LoadImportParameters();
// The default text of an import parameter's key ("FeedSpeed(mm/s)" gives "50"), or null for no such key.
const char* ImportParameterDefault(const char* key);
// Whether text is a value the key's field holds: wholly a number (ParseWholeInt32 for integers,
// ParseWholeFloat for reals) within the field's range. The lift height ends in the Home Z word, which
// carries 0 to kCncHundredthsMaxValue mm; the other fields hold whatever their type holds.
bool ImportParameterFits(const char* key, const char* text);
// The range of a real key's field ([-FLT_MAX, FLT_MAX] for most); false for no such key.
bool ImportParameterRange(const char* key, double& minimum, double& maximum);
// The whole text (blanks around it allowed) as a decimal integer within 64 bits; false, value unchanged,
// for anything else.
bool ParseWholeInteger(const char* text, long long& value);
// The whole text (blanks around it allowed) as a finite decimal number ("nan", "inf", hex and words are
// none); false, value unchanged, for anything else.
bool ParseWholeReal(const char* text, double& value);
// As ParseWholeInteger, within 32 bits.
bool ParseWholeInt32(const char* text, int32_t& value);
// As ParseWholeReal, within a float.
bool ParseWholeFloat(const char* text, float& value);
// Non-zero direction copies the block out into buffer, zero copies buffer into the block (memory only).
void ExchangeImportParameters(int direction, ImportParameters* buffer);

void SetCurrentDeviceInfo(const CNC_PROFILE& profile);
int GetCurrentDeviceInfo(CNC_PROFILE& profile);
void SetCurrentDeviceConfig(const CNC_CONFIG_ENTRY& entry);
int GetCurrentDeviceConfig(CNC_CONFIG_ENTRY& entry);
