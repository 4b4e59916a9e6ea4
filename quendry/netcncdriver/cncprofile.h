// A network controller as the station knows it: CNC_PROFILE, filled from the controller's identity text,
// and CNC_NET_CONFIG, the record of a settings text; the readers and builders of those NAME[value] texts.
//
// Both records live in memory only (device lists, dialogs, the connect target). The one part that
// leaves the station is the device identity: its four words are handed to the job conversion library
// by a pointer 160 bytes into the profile, so that offset is fixed below.
#pragma once

#include "winport.h"

#include <cstddef>
#include <ctime>

// Bits of CNC_PROFILE::status (the CHKBIT word of the identity text).
inline constexpr DWORD CNC_STATUS_WORKING_CODE = 0x1;
inline constexpr DWORD CNC_STATUS_LOGO = 0x4;
inline constexpr DWORD CNC_STATUS_UPGRADE_MODE = 0x8;
inline constexpr DWORD CNC_STATUS_FONT_LIBRARY = 0x10;
inline constexpr DWORD CNC_STATUS_SD_CARD = 0x40;    // drive S usable
inline constexpr DWORD CNC_STATUS_USB_DRIVE = 0x80;  // drive U usable
inline constexpr DWORD CNC_STATUS_SD_CARD_2 = 0x100; // shown beside CNC_STATUS_SD_CARD
inline constexpr DWORD CNC_STATUS_WORKING = 0x400;   // a job runs: the controller is busy
inline constexpr DWORD CNC_STATUS_PAUSED = 0x800;

inline constexpr DWORD CNC_SIZE_NOT_GIVEN = 0xFFFFFFFF; // xMax, yMax, zMax and the settings fields

struct CNC_PROFILE {
    CNC_PROFILE* next;  // device list link, offset 0
    DWORD lastSeen;     // GetTickCount when the entry was last written, offset 8
    DWORD ownerIP;      // OWNERIP: station holding the controller's session, host order, offset 12
    DWORD ownerPort;    // OWNERPORT, offset 16
    DWORD version;      // VER, first 8 digits: high byte major, low byte minor ("V%d.%02d"), offset 20
    DWORD buildDate;    // VER, digits 9 on: 0xYYYYMMDD written in hexadecimal digits, offset 24
    DWORD type;         // TYPE (hexadecimal), offset 28
    DWORD factory;      // FAC: maker code (hexadecimal), offset 32
    DWORD language;     // LANG (hexadecimal), offset 36
    DWORD functions;    // FUNC: function bits (hexadecimal), offset 40
    char model[32];     // MODEL, at most 31 characters, offset 44
    char drive[8];      // DRIVE, at most 7 characters; its first letter names the file drive, offset 76
    DWORD heads;        // HEADS, offset 84
    DWORD xMax;         // XMAX, working size; CNC_SIZE_NOT_GIVEN when not given, offset 88
    DWORD yMax;         // YMAX, offset 92
    DWORD zMax;         // ZMAX, offset 96
    DWORD status;       // CHKBIT (hexadecimal): CNC_STATUS_* bits, offset 100
    DWORD state;        // STATE: the controller's session state 0 to 5, offset 104
    DWORD xid;          // XID: controller identifier, key of every list, offset 108
    double sendRate;    // bytes per second; kept when an entry is refreshed, offset 112
    double receiveRate; // bytes per second; kept when an entry is refreshed, offset 120
    DWORD dhcp;         // DHCP: 1 when the controller takes its address by DHCP, offset 128
    DWORD log;          // LOG, offset 132
    DWORD ip;           // IP, host order (first octet in the top byte), offset 136
    DWORD subnet;       // SUBNET, host order, offset 140
    DWORD gateway;      // GATEWAY, host order, offset 144
    DWORD dns;          // DNS, host order, offset 148
    DWORD port;         // PORT: the controller's UDP port, offset 152
    DWORD reserved;     // keeps the device identity at offset 160, offset 156
    DWORD did[4];       // DID: device identity, offset 160 (handed on by address)
    char mac[32];       // MAC, at most 31 characters, offset 176
    char name[32];      // NAME, at most 31 characters, offset 208
    DWORD tProtect;     // TPROTECT, offset 240
    DWORD noForce;      // NOFORCE, offset 244
    DWORD loForce;      // LOFORCE, offset 248
    DWORD hiForce;      // HIFORCE, offset 252
    DWORD tOn;          // TON, offset 256
    DWORD tOnGap;       // TONGAP, offset 260
    DWORD heatMode;     // HEATMODE, offset 264
};
static_assert(offsetof(CNC_PROFILE, did) == 160 && sizeof(CNC_PROFILE::did) == 16,
              "the job conversion receives the device identity 160 bytes into the profile");

// The record of a settings text (SendNetConfig). Numbers of 0 (IP, SUBNET, GATEWAY, DNS, TON, TONGAP,
// HEATMODE) or CNC_SIZE_NOT_GIVEN (TPROTECT, NOFORCE, LOFORCE, HIFORCE, XMAX, ZMAX) are not sent.
struct CNC_NET_CONFIG {
    char name[64]; // at most 63 characters; empty: not sent
    DWORD xid;
    DWORD dhcp;
    DWORD ip; // host order
    DWORD subnet;
    DWORD gateway;
    DWORD dns;
    DWORD tProtect;
    DWORD noForce;
    DWORD loForce;
    DWORD hiForce;
    DWORD tOn;
    DWORD tOnGap;
    DWORD heatMode;
    DWORD xMax;
    DWORD zMax;
};

// The hexadecimal value of a text (FCQ_ParseHex): reading starts after the first "x" or "X" when there
// is one; at most 8 digits.
DWORD ParseHexValue(const char* text);

// Fills profile (zeroed first) from an identity text of textLength bytes (a payload length, counting
// its NUL) and returns the XID (0 when the text has none). The link, last-seen time and rates are left
// for the device list to set.
DWORD ParseDeviceText(const char* text, int textLength, CNC_PROFILE* profile);

// The settings texts the station sends as packet type 3. Each writes its text with a NUL into buffer and
// returns the text length (the payload length is that + 1), or -1 when the buffer is too small (the
// buffer then holds an empty text). Values that would carry a "]" are cut before it, since the reader
// at the other end ends a value there.
int BuildNetConfigText(const CNC_NET_CONFIG& config, char* buffer, int size);
// clock: the local time to send with the CLOCK field; null reads the local clock.
int BuildNetSettingsText(const CNC_PROFILE& profile, DWORD reset, bool withClock, const std::tm* clock,
                         char* buffer, int size);
int BuildBeepText(DWORD xid, char* buffer, int size);

// The CLOCK values: date as YYMMDD (year less 2000 when above 2000) and time as HHMMSS.
DWORD ClockDateValue(const std::tm& clock);
DWORD ClockTimeValue(const std::tm& clock);
