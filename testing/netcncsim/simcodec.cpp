// Encoding seals the packet in clear and whitens the whole datagram but the magic with the station's
// port; decoding undoes the whitening on a copy with the controller's own port, then checks size,
// length field and CRC before taking any field.
#include "simcodec.h"

#include "netcncdriver/fcframe.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace netcncsim {

namespace {

// Bounds both the text one Append call can add and the value one read can take, the closing NUL
// included.
constexpr int kValueBufferSize = 1024;

// The attribute can stand on a declaration but not on a definition, hence the separate line; it
// has the compiler check the arguments against the format.
void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
    char chunk[kValueBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts what does not fit, so one call adds at most 1023 characters. A long text has
    // to be built in several calls, as BuildIdentityText does.
    std::vsnprintf(chunk, sizeof chunk, format, args);
    va_end(args);
    text += chunk;
}

// A missing key or an empty value leaves the field untouched, so a caller may ignore the result
// and keep the old value.
bool ReadNumber(const char* text, int textLength, const char* key, DWORD& field) {
    char value[kValueBufferSize];
    DWORD number = 0;
    if (FCQ_GetParam(text, textLength, key, value, sizeof value, &number) <= 0)
        return false;
    field = number;
    return true;
}

bool ReadText(const char* text, int textLength, const char* key, std::string& field, size_t maxLength) {
    char value[kValueBufferSize];
    const int length = FCQ_GetParam(text, textLength, key, value, sizeof value, nullptr);
    if (length <= 0)
        return false;
    // The copy is cut to maxLength: with a limit of 31, a name of 40 characters keeps its first
    // 31.
    field.assign(value, std::min(static_cast<size_t>(length), maxLength));
    return true;
}

} // namespace

std::string BuildIdentityText(const ControllerIdentity& id) {
    std::string text;
    Append(text, "STATE[%u]XID[%u]DHCP[%u]LOG[%u]IP[%u]SUBNET[%u]GATEWAY[%u]DNS[%u]PORT[%u]", id.state,
           id.xid, id.dhcp, id.log, id.ip, id.subnet, id.gateway, id.dns, id.port);
    Append(text, "OWNERIP[%u]OWNERPORT[%u]", id.ownerIP, id.ownerPort);
    // The four words run together as 32 hexadecimal digits, each padded to eight so that the
    // boundaries stay fixed.
    Append(text, "DID[%08X%08X%08X%08X]", id.did[0], id.did[1], id.did[2], id.did[3]);
    Append(text, "MAC[%s]NAME[%s]XMAX[%u]YMAX[%u]ZMAX[%u]", id.mac.c_str(), id.name.c_str(), id.xMax, id.yMax,
           id.zMax);
    // VER holds version and build date in one value: 0x0102 and 0x20120530 give
    // VER[0000010220120530].
    Append(text, "CHKBIT[%08X]VER[%08X%08X]MODEL[%s]", id.status, id.version, id.buildDate, id.model.c_str());
    Append(text, "TYPE[%X]FAC[%X]LANG[%X]FUNC[%X]HEADS[%u]DRIVE[%s]", id.type, id.factory, id.language,
           id.functions, id.heads, id.drive.c_str());
    Append(text, "TPROTECT[%u]NOFORCE[%u]LOFORCE[%u]HIFORCE[%u]TON[%u]TONGAP[%u]HEATMODE[%u]", id.tProtect,
           id.noForce, id.loForce, id.hiForce, id.tOn, id.tOnGap, id.heatMode);
    return text;
}

bool ApplySettingsText(ControllerIdentity& id, const char* text, int textLength) {
    DWORD xid = 0;
    // The XID is checked before anything is written, so a text for another controller, or one
    // without an XID, changes nothing.
    if (!ReadNumber(text, textLength, "XID", xid) || xid != id.xid)
        return false;
    const struct {
        const char* key;
        DWORD* field;
    } numbers[] = {
        {"DHCP", &id.dhcp},       {"LOG", &id.log},           {"IP", &id.ip},
        {"SUBNET", &id.subnet},   {"GATEWAY", &id.gateway},   {"DNS", &id.dns},
        {"PORT", &id.port},       {"XMAX", &id.xMax},         {"YMAX", &id.yMax},
        {"ZMAX", &id.zMax},       {"TPROTECT", &id.tProtect}, {"NOFORCE", &id.noForce},
        {"LOFORCE", &id.loForce}, {"HIFORCE", &id.hiForce},   {"TON", &id.tOn},
        {"TONGAP", &id.tOnGap},   {"HEATMODE", &id.heatMode}, {"RESET", &id.reset},
    };
    // The results are dropped on purpose: a key that is not in the text leaves its field as it
    // was.
    for (const auto& number : numbers)
        ReadNumber(text, textLength, number.key, *number.field);
    if (ReadText(text, textLength, "MAC", id.mac, 31))
        std::transform(id.mac.begin(), id.mac.end(), id.mac.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    ReadText(text, textLength, "NAME", id.name, 31);
    ReadText(text, textLength, "MODEL", id.model, 31);
    DWORD beep = 0;
    // The presence of a value counts, not the value itself, so BEEP[0] adds one as well.
    if (ReadNumber(text, textLength, "BEEP", beep))
        ++id.beeps;
    std::string clock;
    if (ReadText(text, textLength, "CLOCK", clock, kValueBufferSize)) {
        // "120530,101500" gives the date 120530 and the time 101500. Without a comma, substr takes
        // the whole text as the date and the time becomes 0.
        const size_t comma = clock.find(',');
        id.clockDate = FCQ_ParseDecimal(clock.substr(0, comma).c_str());
        id.clockTime = comma == std::string::npos ? 0 : FCQ_ParseDecimal(clock.c_str() + comma + 1);
    }
    return true;
}

std::vector<BYTE> EncodeDatagram(WORD seq, WORD type, const void* payload, size_t length,
                                 WORD destinationPort) {
    // This check has to come before the cast to WORD below, which would otherwise shorten a large
    // length without notice.
    if (length > FC_MAX_PAYLOAD)
        return {};
    std::vector<BYTE> datagram(FC_HEADER_SIZE + length);
    if (FCQ_BuildPacket(datagram.data(), datagram.size(), seq, type, payload, static_cast<WORD>(length)) == 0)
        return {};
    FCQ_WhitenDatagram(destinationPort, datagram.data(), datagram.size());
    return datagram;
}

std::vector<BYTE> EncodeTextDatagram(WORD seq, WORD type, const std::string& text, WORD destinationPort) {
    // The extra byte is the NUL that c_str guarantees. It counts towards the payload limit, so the
    // longest text is one byte shorter than FC_MAX_PAYLOAD.
    return EncodeDatagram(seq, type, text.c_str(), text.size() + 1, destinationPort);
}

bool DecodeDatagram(const void* datagram, size_t length, WORD ownPort, Packet& packet) {
    if (datagram == nullptr || length < FC_HEADER_SIZE || length > FC_MAX_DATAGRAM)
        return false;
    std::vector<BYTE> clear(static_cast<const BYTE*>(datagram), static_cast<const BYTE*>(datagram) + length);
    // The same call whitens and unwhitens; it gives back clear bytes when the port equals the one
    // the sender used.
    FCQ_WhitenDatagram(ownPort, clear.data(), clear.size());
    if (FCQ_CheckDatagram(clear.data(), clear.size()) != FCQ_DATAGRAM_OK)
        return false;
    FC_PACKET_HEADER header;
    std::memcpy(&header, clear.data(), sizeof header);
    packet.seq = header.seq;
    packet.type = header.type;
    // The length field can be used here because the check above has compared it with the datagram.
    // The packet is filled after all checks, so a refused datagram leaves it unchanged.
    packet.payload.assign(clear.begin() + FC_HEADER_SIZE, clear.begin() + FC_HEADER_SIZE + header.len);
    return true;
}

} // namespace netcncsim
