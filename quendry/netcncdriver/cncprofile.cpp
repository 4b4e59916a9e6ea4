// Identity texts in, settings texts out.
//
// An identity text is a run of NAME[value] items. Numbers are decimal except CHKBIT, TYPE, FAC, LANG,
// FUNC, DID and VER, which are hexadecimal; DID packs four words as 8 digits each and VER two (firmware
// version, then build date). Keys are read in a fixed order with FCQ_GetParam, whose first match wins
// even inside a longer key, which is why controllers send IP before OWNERIP and PORT before OWNERPORT.
//
// Settings texts are built field by field; every number is a 32-bit unsigned decimal, addresses
// included (host order). Optional fields are left out by the record's "not given" values.
#include "netcncdriver/cncprofile.h"
#include "netcncdriver/fcframe.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kValueBufferSize = 1024; // longest value read from an identity text, with its NUL
constexpr int kDidWordDigits = 8;

// Appends formatted text to a caller's buffer and remembers whether everything fitted.
class TextBuilder {
public:
    TextBuilder(char* buffer, int size) : buffer_(buffer), size_(size) {
        if (buffer_ != nullptr && size_ > 0)
            buffer_[0] = '\0';
        ok_ = buffer_ != nullptr && size_ > 0;
    }

    __attribute__((format(printf, 2, 3))) void Add(const char* format, ...) {
        if (!ok_)
            return;
        va_list args;
        va_start(args, format);
        const int room = size_ - length_;
        const int n = std::vsnprintf(buffer_ + length_, static_cast<size_t>(room), format, args);
        va_end(args);
        if (n < 0 || n >= room) {
            ok_ = false;
            return;
        }
        length_ += n;
    }

    int Finish() {
        if (ok_)
            return length_;
        if (buffer_ != nullptr && size_ > 0)
            buffer_[0] = '\0';
        return -1;
    }

private:
    char* buffer_;
    int size_;
    int length_ = 0;
    bool ok_;
};

// A text field as it may be sent: up to its NUL (or the end of its array) and before any "]".
template <size_t N> std::string FieldValue(const char (&field)[N]) {
    const size_t length = strnlen(field, N);
    std::string value(field, length);
    const size_t bracket = value.find(']');
    if (bracket != std::string::npos)
        value.resize(bracket);
    return value;
}

// A number that is sent only when it differs from its field's "not given" value.
struct OptionalField {
    const char* key;
    DWORD value;
    DWORD notSent;
};

template <size_t N> void AddOptionalFields(TextBuilder& text, const OptionalField (&fields)[N]) {
    for (const OptionalField& field : fields)
        if (field.value != field.notSent)
            text.Add("%s[%u]", field.key, field.value);
}

DWORD ReadNumber(const char* text, int textLength, const char* key) {
    DWORD value = 0;
    char scratch[kValueBufferSize];
    FCQ_GetParam(text, textLength, key, scratch, sizeof scratch, &value);
    return value;
}

DWORD ReadHex(const char* text, int textLength, const char* key) {
    char value[kValueBufferSize];
    return FCQ_GetParam(text, textLength, key, value, sizeof value, nullptr) > 0 ? ParseHexValue(value) : 0;
}

template <size_t N> void ReadText(const char* text, int textLength, const char* key, char (&field)[N]) {
    FCQ_GetParam(text, textLength, key, field, static_cast<int>(N), nullptr);
}

// The hexadecimal value of the characters [first, first + count) of value (count < 0: to its end).
DWORD HexDigits(const char* value, int valueLength, int first, int count) {
    if (first >= valueLength)
        return 0;
    const int available = valueLength - first;
    const int length = (count < 0 || count > available) ? available : count;
    std::string digits(value + first, static_cast<size_t>(length));
    return ParseHexValue(digits.c_str());
}

} // namespace

DWORD ParseHexValue(const char* text) {
    return FCQ_ParseHex(text);
}

DWORD ParseDeviceText(const char* text, int textLength, CNC_PROFILE* profile) {
    if (profile == nullptr)
        return 0;
    std::memset(static_cast<void*>(profile), 0, sizeof *profile);

    profile->state = ReadNumber(text, textLength, "STATE");
    profile->xid = ReadNumber(text, textLength, "XID");
    profile->dhcp = ReadNumber(text, textLength, "DHCP");
    profile->log = ReadNumber(text, textLength, "LOG");
    profile->ip = ReadNumber(text, textLength, "IP");
    profile->subnet = ReadNumber(text, textLength, "SUBNET");
    profile->gateway = ReadNumber(text, textLength, "GATEWAY");
    profile->dns = ReadNumber(text, textLength, "DNS");
    profile->port = ReadNumber(text, textLength, "PORT");
    profile->ownerIP = ReadNumber(text, textLength, "OWNERIP");
    profile->ownerPort = ReadNumber(text, textLength, "OWNERPORT");

    char value[kValueBufferSize];
    int length = FCQ_GetParam(text, textLength, "DID", value, sizeof value, nullptr);
    for (int word = 0; word < 4; ++word)
        profile->did[word] = HexDigits(value, length, word * kDidWordDigits, word < 3 ? kDidWordDigits : -1);

    ReadText(text, textLength, "MAC", profile->mac);
    ReadText(text, textLength, "NAME", profile->name);
    profile->status = ReadHex(text, textLength, "CHKBIT");

    length = FCQ_GetParam(text, textLength, "VER", value, sizeof value, nullptr);
    profile->version = HexDigits(value, length, 0, 8);
    profile->buildDate = HexDigits(value, length, 8, -1);

    profile->type = ReadHex(text, textLength, "TYPE");
    profile->factory = ReadHex(text, textLength, "FAC");
    profile->language = ReadHex(text, textLength, "LANG");
    profile->functions = ReadHex(text, textLength, "FUNC");
    ReadText(text, textLength, "MODEL", profile->model);
    profile->xMax = ReadNumber(text, textLength, "XMAX");
    profile->yMax = ReadNumber(text, textLength, "YMAX");
    profile->zMax = ReadNumber(text, textLength, "ZMAX");
    profile->heads = ReadNumber(text, textLength, "HEADS");
    ReadText(text, textLength, "DRIVE", profile->drive);
    profile->tProtect = ReadNumber(text, textLength, "TPROTECT");
    profile->noForce = ReadNumber(text, textLength, "NOFORCE");
    profile->loForce = ReadNumber(text, textLength, "LOFORCE");
    profile->hiForce = ReadNumber(text, textLength, "HIFORCE");
    profile->tOn = ReadNumber(text, textLength, "TON");
    profile->tOnGap = ReadNumber(text, textLength, "TONGAP");
    profile->heatMode = ReadNumber(text, textLength, "HEATMODE");
    return profile->xid;
}

int BuildNetConfigText(const CNC_NET_CONFIG& config, char* buffer, int size) {
    TextBuilder text(buffer, size);
    text.Add("XID[%u]DHCP[%u]", config.xid, config.dhcp);
    const std::string name = FieldValue(config.name);
    if (!name.empty())
        text.Add("NAME[%s]", name.c_str());
    const OptionalField fields[] = {
        {"IP", config.ip, 0},
        {"SUBNET", config.subnet, 0},
        {"GATEWAY", config.gateway, 0},
        {"DNS", config.dns, 0},
        {"TPROTECT", config.tProtect, CNC_SIZE_NOT_GIVEN},
        {"NOFORCE", config.noForce, CNC_SIZE_NOT_GIVEN},
        {"LOFORCE", config.loForce, CNC_SIZE_NOT_GIVEN},
        {"HIFORCE", config.hiForce, CNC_SIZE_NOT_GIVEN},
        {"XMAX", config.xMax, CNC_SIZE_NOT_GIVEN},
        {"ZMAX", config.zMax, CNC_SIZE_NOT_GIVEN},
        {"TON", config.tOn, 0},
        {"TONGAP", config.tOnGap, 0},
        {"HEATMODE", config.heatMode, 0},
    };
    AddOptionalFields(text, fields);
    return text.Finish();
}

DWORD ClockDateValue(const std::tm& clock) {
    DWORD year = static_cast<DWORD>(clock.tm_year + 1900);
    if (year > 2000)
        year -= 2000;
    return year * 10000 + static_cast<DWORD>(clock.tm_mon + 1) * 100 + static_cast<DWORD>(clock.tm_mday);
}

DWORD ClockTimeValue(const std::tm& clock) {
    return static_cast<DWORD>(clock.tm_hour) * 10000 + static_cast<DWORD>(clock.tm_min) * 100 +
           static_cast<DWORD>(clock.tm_sec);
}

int BuildNetSettingsText(const CNC_PROFILE& profile, DWORD reset, bool withClock, const std::tm* clock,
                         char* buffer, int size) {
    TextBuilder text(buffer, size);
    text.Add("XID[%u]DHCP[%u]LOG[%u]IP[%u]SUBNET[%u]GATEWAY[%u]DNS[%u]PORT[%u]", profile.xid, profile.dhcp,
             profile.log, profile.ip, profile.subnet, profile.gateway, profile.dns, profile.port);
    if (withClock) {
        std::tm now{};
        if (clock == nullptr) {
            const std::time_t seconds = std::time(nullptr);
            localtime_r(&seconds, &now);
            clock = &now;
        }
        text.Add("CLOCK[%u,%u]", ClockDateValue(*clock), ClockTimeValue(*clock));
    }
    text.Add("MAC[%s]RESET[%u]", FieldValue(profile.mac).c_str(), reset);
    const std::string model = FieldValue(profile.model);
    if (!model.empty())
        text.Add("MODEL[%s]", model.c_str());
    const std::string name = FieldValue(profile.name);
    if (!name.empty())
        text.Add("NAME[%s]", name.c_str());
    const OptionalField sizes[] = {
        {"XMAX", profile.xMax, CNC_SIZE_NOT_GIVEN},
        {"YMAX", profile.yMax, CNC_SIZE_NOT_GIVEN},
        {"ZMAX", profile.zMax, CNC_SIZE_NOT_GIVEN},
    };
    AddOptionalFields(text, sizes);
    return text.Finish();
}

int BuildBeepText(DWORD xid, char* buffer, int size) {
    TextBuilder text(buffer, size);
    text.Add("XID[%u]BEEP[3]", xid);
    return text.Finish();
}
