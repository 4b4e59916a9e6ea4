// The controller's side of the wire for the network controller simulator: datagrams sealed and whitened
// for the station's port and read from the controller's own, the identity text the controller answers
// with, and the settings texts it takes. It shares the station's framing code, so both ends agree on
// the frame by construction; what the simulator adds is the controller's half of each exchange.
#pragma once

#include "winport.h"

#include <string>
#include <vector>

namespace netcncsim {

// What a simulated controller says about itself in its identity text.
struct ControllerIdentity {
    DWORD state = 0; // session state 0 to 5
    DWORD xid = 0x00A1B2C3;
    DWORD dhcp = 1;
    DWORD log = 0;
    DWORD ip = 0x7F000001; // host order
    DWORD subnet = 0xFF000000;
    DWORD gateway = 0x7F000001;
    DWORD dns = 0x7F000001;
    DWORD port = 7878;
    DWORD ownerIP = 0;
    DWORD ownerPort = 0;
    DWORD did[4] = {0x51AD0001, 0x00000002, 0x00000003, 0x0000000A};
    std::string mac = "00:01:24:38:0A:0B";
    std::string name = "SimController";
    std::string model = "SIM-1";
    std::string drive = "SU";
    DWORD xMax = 1300;
    DWORD yMax = 900;
    DWORD zMax = 200;
    DWORD status = 0x40 | 0x80; // drives S and U usable
    DWORD version = 0x0102;     // V1.02
    DWORD buildDate = 0x20120530;
    DWORD type = 0x11;
    DWORD factory = 0x2A;
    DWORD language = 0x1;
    DWORD functions = 0x3;
    DWORD heads = 1;
    DWORD tProtect = 60;
    DWORD noForce = 10;
    DWORD loForce = 20;
    DWORD hiForce = 80;
    DWORD tOn = 5;
    DWORD tOnGap = 2;
    DWORD heatMode = 1;
    // Effects of settings texts that have no identity field.
    DWORD beeps = 0;     // BEEP items received
    DWORD reset = 0;     // last RESET value
    DWORD clockDate = 0; // last CLOCK date YYMMDD
    DWORD clockTime = 0; // last CLOCK time HHMMSS
};

// The identity text, IP before OWNERIP and PORT before OWNERPORT, as the station's reader requires.
std::string BuildIdentityText(const ControllerIdentity& identity);

// Applies a settings text of textLength bytes when its XID names this controller; returns whether it
// did. Fields absent from the text keep their values; MAC is upper-cased.
bool ApplySettingsText(ControllerIdentity& identity, const char* text, int textLength);

struct Packet {
    WORD seq = 0;
    WORD type = 0;
    std::vector<BYTE> payload;
};

// A sealed, whitened datagram for destinationPort; empty when the payload is too long for one.
std::vector<BYTE> EncodeDatagram(WORD seq, WORD type, const void* payload, size_t length,
                                 WORD destinationPort);
// A text payload with its NUL.
std::vector<BYTE> EncodeTextDatagram(WORD seq, WORD type, const std::string& text, WORD destinationPort);

// Unwhitens a received datagram with the controller's own port and checks it; false for any datagram
// that is not a whole, intact packet.
bool DecodeDatagram(const void* datagram, size_t length, WORD ownPort, Packet& packet);

} // namespace netcncsim
