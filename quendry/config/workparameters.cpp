/*
 * Keeps the import parameters, the origin table and the current device's profile and configuration
 * in one block shared between threads. Access is by copy under one mutex, so no caller holds a
 * reference into the block. A table of keys drives both the loading from the INI file and the
 * checks offered to the settings dialog, so the two judge a text by the same parsers and ranges.
 * The whole-text parsers beneath them change their output only on success, which is what makes the
 * fallback to a default work.
 */
#include "config/workparameters.h"

#include "common/stationhelpers.h"
#include "decimalword.h"
#include "netcncdriver/cnccommandrecord.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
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

// Guards all of g_work. Each function below that touches the block holds it through a CSingleLock,
// which locks at construction and releases when the function returns.
CMutex g_workMutex;
WorkData g_work; // zero-initialised: nothing loaded, no origin valid

constexpr const char* kSection = "ImportParameters";

// A flag is an integer that also takes the words the speed parameter dialog writes ("enable" 1, "disable"
// 0). A text that its field cannot hold (not wholly a number, not finite, beyond the field) is not used:
// the field takes its default, as when the key is absent.
enum class KeyType { Integer, Flag, Real };

struct KeyOfField {
    const char* key;
    const char* defaultValue;
    KeyType type;
    // Byte position in ImportParameters, where LoadImportParameters copies the four-byte value.
    size_t offset;
    // The range of a real field: a value its command word cannot carry is not used.
    double minimum = -BinaryWidened(FLT_MAX); // without a range: what a float holds
    double maximum = BinaryWidened(FLT_MAX);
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
    {"LiftHeight(mm)", "5", KeyType::Real, offsetof(ImportParameters, fLiftHeight), 0,
     kCncHundredthsMaxValue},
    {"SpeedDownDistance(mm)", "0", KeyType::Real, offsetof(ImportParameters, fSpeedDownDistance)},
    {"StopDelay(second)", "2", KeyType::Integer, offsetof(ImportParameters, nStopDelay)},
    {"RotateAxis", "0", KeyType::Integer, offsetof(ImportParameters, nRotateAxis)},
    {"ObjectRadius(mm)", "0", KeyType::Real, offsetof(ImportParameters, fObjectRadius)},
};
// Ties the table to the struct: fifteen keys for fifteen four-byte fields. A field added without
// its key stops the build, instead of staying zero after every load.
static_assert(sizeof kKeys / sizeof kKeys[0] == sizeof(ImportParameters) / 4);

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The field's value from its text: a text its field cannot hold takes the field's default instead.
int32_t ReadInteger(const char* text, const char* defaultValue) {
    // The default is parsed only when the text fails. For the stop delay "7" gives 7, while "7.5"
    // is no whole integer and gives the default 2.
    int32_t value = 0;
    if (ParseWholeInt32(text, value) || ParseWholeInt32(defaultValue, value))
        return value;
    return 0;
}

// The match is exact, including case and unit. The result points into the constant table, and a
// null or unknown key gives null.
const KeyOfField* FieldOfKey(const char* key) {
    for (const KeyOfField& field : kKeys)
        if (key != nullptr && std::strcmp(field.key, key) == 0)
            return &field;
    return nullptr;
}

bool RealFits(const KeyOfField& field, const char* text, float& value) {
    float number = 0;
    // The range is that of the decimal the float holds, which is what its word carries: a lift typed at
    // the word's last hundredth fits, though its float lies above it.
    if (!ParseWholeFloat(text, number) || DecimalValue(number) < field.minimum ||
        DecimalValue(number) > field.maximum)
        return false;
    // Set only once the range has passed, so ReadReal can go on to the default with value still
    // unset.
    value = number;
    return true;
}

float ReadReal(const KeyOfField& field, const char* text) {
    float value = 0;
    // The default is parsed without a range check, so a table entry must itself lie within its
    // range. A lift height of "-1" is below the minimum 0 and becomes 5.
    if (RealFits(field, text, value) || ParseWholeFloat(field.defaultValue, value))
        return value;
    return 0;
}

// The words match in any case and with blanks around them: " Enable " gives 1. Anything else is
// read as an integer, so "3" stays 3 and is not reduced to 1, while "yes" takes the default.
int32_t ReadFlag(CString text, const char* defaultValue) {
    CString word = text;
    word.Trim();
    if (word.CompareNoCase("enable") == 0)
        return 1;
    if (word.CompareNoCase("disable") == 0)
        return 0;
    return ReadInteger(text, defaultValue);
}

bool IndexInTable(int index) {
    return index >= 0 && index < kOriginPointCount;
}

} // namespace

bool ParseWholeInteger(const char* text, long long& value) {
    if (text == nullptr)
        return false;
    while (IsBlank(*text))
        ++text;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    // Only spaces and tabs may follow the number: "12 " gives 12, "12mm" is refused.
    while (IsBlank(*end))
        ++end;
    if (*end != '\0')
        return false;
    value = number;
    return true;
}

bool ParseWholeReal(const char* text, double& value) {
    if (text == nullptr)
        return false;
    while (IsBlank(*text))
        ++text;
    // Looks past one sign, so that "-.5" is judged by its point. strtod would otherwise also read
    // "0x10" as a hexadecimal number.
    const char* digits = text + (*text == '+' || *text == '-' ? 1 : 0);
    // Digits or a point must open the number: "nan", "inf" and words are none; hex is none either.
    if ((!std::isdigit((unsigned char)*digits) && *digits != '.') || std::strchr(text, 'x') ||
        std::strchr(text, 'X'))
        return false;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // A lone "." gets past the test above, but strtod converts nothing and end stays at the start.
    // "1e400" overflows to infinity and is refused here.
    if (end == text || !std::isfinite(number))
        return false;
    while (IsBlank(*end))
        ++end;
    if (*end != '\0')
        return false;
    value = number;
    return true;
}

bool ParseWholeInt32(const char* text, int32_t& value) {
    long long number = 0;
    if (!ParseWholeInteger(text, number) || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = int32_t(number);
    return true;
}

bool ParseWholeFloat(const char* text, float& value) {
    double number = 0;
    // Checked while still a double, since narrowing a value beyond the float range is undefined.
    if (!ParseWholeReal(text, number) || std::fabs(number) > BinaryWidened(FLT_MAX))
        return false;
    value = float(number);
    return true;
}

const char* ImportParameterDefault(const char* key) {
    const KeyOfField* field = FieldOfKey(key);
    return field != nullptr ? field->defaultValue : nullptr;
}

bool ImportParameterFits(const char* key, const char* text) {
    const KeyOfField* field = FieldOfKey(key);
    if (field == nullptr)
        return false;
    // Flags are judged as plain integers here: the words that ReadFlag takes do not fit by this
    // test.
    if (field->type != KeyType::Real) {
        int32_t value = 0;
        return ParseWholeInt32(text, value);
    }
    float value = 0;
    return RealFits(*field, text, value);
}

// For an unknown key both outputs keep the caller's values. Integer and flag fields report the
// float limits, as their rows set no range.
bool ImportParameterRange(const char* key, double& minimum, double& maximum) {
    const KeyOfField* field = FieldOfKey(key);
    if (field == nullptr)
        return false;
    minimum = field->minimum;
    maximum = field->maximum;
    return true;
}

// Returns -1 for an index outside the table and leaves the outputs untouched. Otherwise it returns
// the stored validity and fills all four coordinates, even when that validity is 0, so the result
// must be checked before they are used.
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

// Replaces validity and coordinates together under the lock, so a reader cannot see a mixture of
// two points. An index outside the table is ignored without notice.
void SetOriginPoint(int index, int valid, double x, double y, double z, double r) {
    if (!IndexInTable(index))
        return;
    CSingleLock hold(&g_workMutex, TRUE);
    g_work.origins[index] = OriginPoint{valid, x, y, z, r};
}

void LoadImportParameters() {
    // Held from the clearing to the last key, so no other thread can copy out a block that is
    // zeroed or half loaded.
    CSingleLock hold(&g_workMutex, TRUE);
    ImportParameters& params = g_work.params;
    memset(&params, 0, sizeof params);
    for (const KeyOfField& field : kKeys) {
        const CString text = GetIniString(kSection, field.key, field.defaultValue);
        char* target = reinterpret_cast<char*>(&params) + field.offset;
        if (field.type != KeyType::Real) {
            const int32_t value = field.type == KeyType::Flag ? ReadFlag(text, field.defaultValue)
                                                              : ReadInteger(text, field.defaultValue);
            memcpy(target, &value, sizeof value);
        } else {
            const float value = ReadReal(field, text);
            memcpy(target, &value, sizeof value);
        }
    }
}

void ExchangeImportParameters(int direction, ImportParameters* buffer) {
    if (!buffer)
        return;
    CSingleLock hold(&g_workMutex, TRUE);
    // A nonzero direction copies the block out to the buffer; 0 replaces the whole block with it,
    // as the speed dialog does after saving.
    if (direction)
        memcpy(buffer, &g_work.params, sizeof *buffer);
    else
        memcpy(&g_work.params, buffer, sizeof *buffer);
}

void SetCurrentDeviceInfo(const CNC_PROFILE& profile) {
    CSingleLock hold(&g_workMutex, TRUE);
    memcpy(&g_work.profile, &profile, sizeof profile);
}

// The result is 1 in every case, even before a profile has been set; the caller then receives
// zeros.
int GetCurrentDeviceInfo(CNC_PROFILE& profile) {
    CSingleLock hold(&g_workMutex, TRUE);
    memcpy(&profile, &g_work.profile, sizeof profile);
    return 1;
}

void SetCurrentDeviceConfig(const CNC_CONFIG_ENTRY& entry) {
    CSingleLock hold(&g_workMutex, TRUE);
    memcpy(&g_work.config, &entry, sizeof entry);
}

// As with the profile, 1 does not tell whether an entry was ever set.
int GetCurrentDeviceConfig(CNC_CONFIG_ENTRY& entry) {
    CSingleLock hold(&g_workMutex, TRUE);
    memcpy(&entry, &g_work.config, sizeof entry);
    return 1;
}
