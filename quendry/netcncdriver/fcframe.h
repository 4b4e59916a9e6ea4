// The frame of every UDP datagram between the station and a network controller, and the NAME[value]
// field reader that all text payloads of the protocol share.
//
// A datagram is a 10-byte FC_PACKET_HEADER followed by len payload bytes. The CRC-16 covers seq, type,
// len and the payload (bytes 4 to 9 + len); the whole datagram but its two magic bytes is whitened on
// the wire with a key that is the destination's UDP port. Senders seal a packet in clear, copy it and
// whiten the copy; receivers unwhiten with their own port and then check the datagram before they read
// any field of it (FCQ_CheckDatagram).
#pragma once

#include "winport.h"

#include <cstddef>

#pragma pack(push, 1)
struct FC_PACKET_HEADER {
    WORD magic; // FC_PACKET_MAGIC (bytes 5A A5 on the wire, never whitened), offset 0
    WORD crc;   // CRC-16 of the bytes from offset 4 to 9 + len, offset 2
    WORD seq;   // sequence number, wraps from 65535 to 0, offset 4
    WORD type;  // packet type; data packets: low byte 12, high byte the sub-type, offset 6
    WORD len;   // payload bytes (a text payload counts its terminating NUL), offset 8
};
#pragma pack(pop)
static_assert(sizeof(FC_PACKET_HEADER) == 10);
static_assert(offsetof(FC_PACKET_HEADER, magic) == 0 && offsetof(FC_PACKET_HEADER, crc) == 2);
static_assert(offsetof(FC_PACKET_HEADER, seq) == 4 && offsetof(FC_PACKET_HEADER, type) == 6);
static_assert(offsetof(FC_PACKET_HEADER, len) == 8);

inline constexpr WORD FC_PACKET_MAGIC = 0xA55A;
inline constexpr WORD FC_CONTROLLER_PORT = 7878; // where controllers listen
inline constexpr size_t FC_HEADER_SIZE = sizeof(FC_PACKET_HEADER);
inline constexpr size_t FC_MAX_DATAGRAM = 1460; // largest datagram a receiver accepts
inline constexpr size_t FC_MAX_PAYLOAD = FC_MAX_DATAGRAM - FC_HEADER_SIZE; // 1450
inline constexpr size_t FC_CRC_MAX_COUNT = 1500; // longest run the CRC is defined for
inline constexpr WORD FC_CRC_OVERLONG = 0xFFFF;  // CRC of a run above FC_CRC_MAX_COUNT

// CRC-16/ARC of count bytes (reflected 0x8005, initial 0, no final XOR). count is a 16-bit number;
// above FC_CRC_MAX_COUNT the result is FC_CRC_OVERLONG and nothing is read.
WORD FCQ_BF_CRC16(const void* data, WORD count);

// True when the packet's crc field matches its seq, type, len and payload. datagramLength is the number
// of bytes the packet buffer really holds: a len field that claims more than the datagram carries, or
// more than FC_MAX_PAYLOAD, fails before any payload byte is read.
bool FCQ_BF_CheckCRC(const void* packet, size_t datagramLength);

// XORs count bytes in place with the whitening table, starting at entry (key + count) AND 0xFF; applying
// it twice with the same key restores the bytes. The key is the destination's UDP port.
void FCQ_BF_Whiten(WORD key, void* bytes, size_t count);

// Whitens (or unwhitens) a whole datagram of length bytes: every byte but the two of the magic.
void FCQ_WhitenDatagram(WORD key, void* datagram, size_t length);

// Fills magic, seq, type, len and crc of a packet whose payload already stands at offset 10.
// Returns the datagram length 10 + len, or 0 (nothing written) when len exceeds FC_MAX_PAYLOAD or the
// buffer of bufferSize bytes cannot hold the packet.
size_t FCQ_SealPacket(void* packet, size_t bufferSize, WORD seq, WORD type, WORD len);

// Copies len payload bytes (payload may be null when len is 0) behind the header and seals the packet.
// Same result as FCQ_SealPacket.
size_t FCQ_BuildPacket(void* buffer, size_t bufferSize, WORD seq, WORD type, const void* payload, WORD len);

// What a receiver checks of an unwhitened datagram before it reads any of it.
enum FCQ_DATAGRAM_CHECK {
    FCQ_DATAGRAM_OK = 0,
    FCQ_DATAGRAM_BAD_SIZE = 1,   // shorter than a header or longer than FC_MAX_DATAGRAM
    FCQ_DATAGRAM_BAD_LENGTH = 2, // the len field claims more payload than the datagram carries
    FCQ_DATAGRAM_BAD_CRC = 3,
};
FCQ_DATAGRAM_CHECK FCQ_CheckDatagram(const void* datagram, size_t length);

// Reads the field key of a NAME[value] text of textLength bytes. The key matches, without regard to
// letter case, wherever its characters are followed by "["; the first such place wins, also inside a
// longer key ("IP" matches in "OWNERIP[" when that comes first). The value runs to the first "]", NUL
// or the end of the text, at most valueBufferSize - 1 characters; an empty value counts as absent.
// valueBuffer (may be null) receives the value with a NUL; number (may be null) receives it read by
// FCQ_ParseDecimal. Returns the value length, or 0 when absent or when neither output was given; on 0
// the outputs are left as they were, so a caller's default stands.
int FCQ_GetParam(const char* text, int textLength, const char* key, char* valueBuffer, int valueBufferSize,
                 DWORD* number);

// Unsigned decimal number: leading spaces (only the space character) skipped, digits accumulated modulo
// 2^32 up to the first other character. 0 for null, empty or signed texts.
DWORD FCQ_ParseDecimal(const char* text);

// Hexadecimal number: when the text holds an "x" or "X" reading starts after the first one, else at
// the start; at most 8 digits of either case are read, up to the first other character.
DWORD FCQ_ParseHex(const char* text);

// Byte copy that is correct for overlapping runs.
void FCQ_MemMove(void* destination, const void* source, size_t count);

// Packet and status lines of the link go to the debug trace. The line is formatted with the Windows
// printf rules (%lu takes a DWORD) and cut to 2047 characters; it carries its own line end.
void FCQ_LogRaw(const char* format, ...);
template <typename... A> void FCQ_Log(const char* format, const A&... args) {
    FCQ_LogRaw(format, winport::VarArg(args)...);
}
