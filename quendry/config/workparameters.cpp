#include "config/workparameters.h"

#include "common/stationhelpers.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct WorkData {
    ImportParameters params;
    OriginPoint origins[kOriginPointCount];
    CNC_PROFILE profile;
    CNC_CONFIG_ENTRY config;
};

CMutex g_workMutex;
WorkData g_work; // zero-initialised: nothing loaded, no origin valid

constexpr const char* kSection = "ImportParameters";

// A flag is an integer that also takes the words the speed parameter dialog writes ("enable" 1, "disable"
// 0); any other text reads as an integer.
enum class KeyType { Integer, Flag, Real };

struct KeyOfField {
    const char* key;
    const char* defaultValue;
    KeyType type;
    size_t offset;
};

// In the order the keys are read.
constexpr KeyOfField kKeys[] = {
    {"UseGSpeed", "0", KeyType::Flag, offsetof(ImportParameters, nUseGSpeed)},
    {"SmoothData", "0", KeyType::Flag, offsetof(ImportParameters, nSmoothData)},
    {"IsImage", "0", KeyType::Flag, offsetof(ImportParameters, nIsImage)},
    {"UseRaxis", "0", KeyType::Flag, offsetof(ImportParameters, nUseRaxis)},
    {"ImageStartDistance(mm)", "0", KeyType::Real, offsetof(ImportParameters, fImageStartDistance)},
    {"ImageSpeedLimit(mm/s)", "0", KeyType::Real, offsetof(ImportParameters, fImageSpeedLimit)},
    {"SmoothError(mm)", "0", KeyType::Real, offsetof(ImportParameters, fSmoothError)},
    {"FeedSpeed(mm/s)", "50", KeyType::Real, offsetof(ImportParameters, fFeedSpeed)},
    {"TravelSpeed(mm/s)", "100", KeyType::Real, offsetof(ImportParameters, fTravelSpeed)},
    {"PlungeSpeed(mm/s)", "10", KeyType::Real, offsetof(ImportParameters, fPlungeSpeed)},
    {"LiftHeight(mm)", "5", KeyType::Real, offsetof(ImportParameters, fLiftHeight)},
    {"SpeedDownDistance(mm)", "0", KeyType::Real, offsetof(ImportParameters, fSpeedDownDistance)},
    {"StopDelay(second)", "2", KeyType::Integer, offsetof(ImportParameters, nStopDelay)},
    {"RotateAxis", "0", KeyType::Integer, offsetof(ImportParameters, nRotateAxis)},
    {"ObjectRadius(mm)", "0", KeyType::Real, offsetof(ImportParameters, fObjectRadius)},
};
static_assert(sizeof kKeys / sizeof kKeys[0] == sizeof(ImportParameters) / 4);

// The leading decimal integer with blanks and a sign allowed, as atoi reads it; 0 without digits. Values
// beyond 32 bits are held at its limits instead of wrapping.
int32_t ReadInteger(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// The leading decimal number narrowed to 32 bits; 0 without one. Values beyond the float range are held
// at its largest value so that the narrowing stays defined.
float ReadReal(const char* text) {
    const double value = std::strtod(text, nullptr);
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return float(value);
}

int32_t ReadFlag(CString text) {
    CString word = text;
    word.Trim();
    if (word.CompareNoCase("enable") == 0)
        return 1;
    if (word.CompareNoCase("disable") == 0)
        return 0;
    return ReadInteger(text);
}

bool IndexInTable(int index) {
    return index >= 0 && index < kOriginPointCount;
}

} // namespace

int GetOriginPoint(int index, double& x, double& y, double& z, double& r) {
    if (!IndexInTable(index))
        return -1;
    CSingleLock hold(&g_workMutex, TRUE);
    const OriginPoint& point = g_work.origins[index];
    x = point.x;
    y = point.y;
    z = point.z;
    r = point.r;
    return point.nValid;
}

void SetOriginPoint(int index, int valid, double x, double y, double z, double r) {
    if (!IndexInTable(index))
        return;
    CSingleLock hold(&g_workMutex, TRUE);
    g_work.origins[index] = OriginPoint{valid, x, y, z, r};
}

void LoadImportParameters() {
    CSingleLock hold(&g_workMutex, TRUE);
    ImportParameters& params = g_work.params;
    memset(&params, 0, sizeof params);
    for (const KeyOfField& field : kKeys) {
        const CString text = GetIniString(kSection, field.key, field.defaultValue);
        char* target = reinterpret_cast<char*>(&params) + field.offset;
        if (field.type != KeyType::Real) {
            const int32_t value = field.type == KeyType::Flag ? ReadFlag(text) : ReadInteger(text);
            memcpy(target, &value, sizeof value);
        } else {
            const float value = ReadReal(text);
            memcpy(target, &value, sizeof value);
        }
    }
}

void ExchangeImportParameters(int direction, ImportParameters* buffer) {
    if (!buffer)
        return;
    CSingleLock hold(&g_workMutex, TRUE);
    if (direction)
        memcpy(buffer, &g_work.params, sizeof *buffer);
    else
        memcpy(&g_work.params, buffer, sizeof *buffer);
}

void SetCurrentDeviceInfo(const CNC_PROFILE& profile) {
    CSingleLock hold(&g_workMutex, TRUE);
    memcpy(&g_work.profile, &profile, sizeof profile);
}

int GetCurrentDeviceInfo(CNC_PROFILE& profile) {
    CSingleLock hold(&g_workMutex, TRUE);
    memcpy(&profile, &g_work.profile, sizeof profile);
    return 1;
}

void SetCurrentDeviceConfig(const CNC_CONFIG_ENTRY& entry) {
    CSingleLock hold(&g_workMutex, TRUE);
    memcpy(&g_work.config, &entry, sizeof entry);
}

int GetCurrentDeviceConfig(CNC_CONFIG_ENTRY& entry) {
    CSingleLock hold(&g_workMutex, TRUE);
    memcpy(&entry, &g_work.config, sizeof entry);
    return 1;
}
