// Frame, checksum, whitening and field reading of the controller link.
//
// CRC-16/ARC, table form: crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8), starting from 0, over the bytes
// in order; the table is the reflected polynomial 0xA001 applied to every byte value. "123456789" gives
// 0xBB3D. Runs of eight bytes go through eight derived tables at once (same result, fewer dependent steps).
// On a processor with carry-less multiplication a long run is first folded 16 bytes at a step into 16
// bytes that leave the same remainder, which then go through the tables with the rest: no table reads
// for the bulk, so the check costs the same whether or not the tables are still in the cache.
//
// Whitening: the covered run of count bytes is taken as little-endian 16-bit words; word k is XORed with
// table entry (key + count + k) AND 0xFF, and an odd last byte with the low byte of its entry. Both ends
// know the key (the destination port) and the count (datagram length - 2), so the same call undoes it.
//
// Receivers validate before they read: a datagram must hold a whole header, no more than
// FC_MAX_DATAGRAM bytes, and at least the payload its len field announces; only then is the CRC computed.
#include "netcncdriver/fcframe.h"
#include "netcncdriver/fcwhitentable.h"

#include <array>
#include <bit>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FC_CRC_FOLDING 1
#endif
#include <cstdint>
#include <cstdarg>
#include <cstring>

namespace {

constexpr std::array<WORD, 256> MakeCrcTable() {
    std::array<WORD, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        WORD crc = static_cast<WORD>(value);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
        table[value] = crc;
    }
    return table;
}
constexpr std::array<WORD, 256> kCrcTable = MakeCrcTable();

// The same CRC eight bytes at a step: kCrcSlices[k][b] is the CRC of byte b followed by k zero bytes, so
// the eight table reads of a step are independent of each other (the byte form waits on each one).
constexpr std::array<std::array<WORD, 256>, 8> MakeCrcSlices() {
    std::array<std::array<WORD, 256>, 8> slices{};
    slices[0] = MakeCrcTable();
    for (size_t k = 1; k < slices.size(); ++k)
        for (unsigned value = 0; value < 256; ++value) {
            const WORD before = slices[k - 1][value];
            slices[k][value] = static_cast<WORD>((before >> 8) ^ slices[0][before & 0xFF]);
        }
    return slices;
}
constexpr std::array<std::array<WORD, 256>, 8> kCrcSlices = MakeCrcSlices();

// Continues crc over count bytes through the tables.
WORD TableCrc(WORD crc, const BYTE* bytes, size_t left) {
    for (; left >= 8; left -= 8, bytes += 8) {
        const unsigned first = crc ^ (bytes[0] | (bytes[1] << 8));
        crc = static_cast<WORD>(kCrcSlices[7][first & 0xFF] ^ kCrcSlices[6][first >> 8] ^ kCrcSlices[5][bytes[2]] ^
                                kCrcSlices[4][bytes[3]] ^ kCrcSlices[3][bytes[4]] ^ kCrcSlices[2][bytes[5]] ^
                                kCrcSlices[1][bytes[6]] ^ kCrcSlices[0][bytes[7]]);
    }
    for (; left > 0; --left, ++bytes)
        crc = static_cast<WORD>(kCrcTable[(crc ^ *bytes) & 0xFF] ^ (crc >> 8));
    return crc;
}

#ifdef FC_CRC_FOLDING
// Folding. The bytes are the polynomial whose highest term is bit 0 of the first byte (the order in which
// the table form takes them). 16 bytes loaded into a register hold the terms x^127 (bit 0) down to x^0
// (bit 127); a 64-bit half holds x^63 at bit 0. A carry-less product of two such halves comes out one
// term higher than this layout reads (bit r holds x^(126 - r)), so each constant is x^(n - 1) mod G for
// a shift by x^n. G = x^16 + x^15 + x^2 + 1.
constexpr uint64_t FoldConstant(unsigned n) {
    uint32_t remainder = 1;
    for (unsigned i = 0; i < n; ++i) {
        remainder <<= 1;
        if (remainder & 0x10000)
            remainder ^= 0x18005;
    }
    uint64_t half = 0;
    for (unsigned j = 0; j < 16; ++j)
        if ((remainder >> j) & 1)
            half |= uint64_t{1} << (63 - j);
    return half;
}

// A register times x^128 (k1: x^191, x^127) or x^512 (k4: x^575, x^511) modulo G, plus the next 16 bytes.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i a, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), next);
}

__attribute__((target("pclmul,sse2"))) WORD FoldedCrc(const BYTE* bytes, size_t count) {
    const auto load = [bytes](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)); };
    const __m128i k1 = _mm_set_epi64x(static_cast<long long>(FoldConstant(127)),
                                      static_cast<long long>(FoldConstant(191)));
    const __m128i k4 = _mm_set_epi64x(static_cast<long long>(FoldConstant(511)),
                                      static_cast<long long>(FoldConstant(575)));
    // Four registers 64 bytes apart, so that four products are under way at once; then one.
    __m128i run[4] = {load(0), load(16), load(32), load(48)};
    size_t at = 64;
    for (; at + 64 <= count; at += 64)
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            run[i] = Fold(run[i], k4, load(at + 16 * static_cast<size_t>(i)));
    __m128i folded = run[0];
#pragma GCC unroll 3
    for (int i = 1; i < 4; ++i)
        folded = Fold(folded, k1, run[i]);
    for (; at + 16 <= count; at += 16)
        folded = Fold(folded, k1, load(at));
    BYTE remainderBytes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(remainderBytes), folded);
    return TableCrc(TableCrc(0, remainderBytes, sizeof remainderBytes), bytes + at, count - at);
}

const bool kCanFold = __builtin_cpu_supports("pclmul");
#endif

// Whitening entries i, i+1, i+2, i+3 (modulo 256) as eight bytes in wire order, low byte first.
constexpr std::array<uint64_t, 256> MakeWhitenRuns() {
    std::array<uint64_t, 256> runs{};
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned k = 0; k < 4; ++k)
            runs[i] |= static_cast<uint64_t>(FCQ_WhitenTable[(i + k) & 0xFF]) << (16 * k);
    return runs;
}
constexpr std::array<uint64_t, 256> kWhitenRuns = MakeWhitenRuns();
static_assert(std::endian::native == std::endian::little, "the whitening runs are laid out for little-endian");

#ifdef __SSE2__
// Entries i .. i+7 (modulo 256) as sixteen bytes in wire order: a datagram block is whitened sixteen bytes
// at a step.
struct alignas(16) WhitenRun16 {
    uint64_t low, high;
};
constexpr std::array<WhitenRun16, 256> MakeWhitenRuns16() {
    std::array<WhitenRun16, 256> runs{};
    for (unsigned i = 0; i < 256; ++i)
        runs[i] = {kWhitenRuns[i], kWhitenRuns[(i + 4) & 0xFF]};
    return runs;
}
constexpr std::array<WhitenRun16, 256> kWhitenRuns16 = MakeWhitenRuns16();
#endif

constexpr int kLogLineSize = 2048; // with its NUL

const FC_PACKET_HEADER* HeaderOf(const void* packet) {
    return static_cast<const FC_PACKET_HEADER*>(packet);
}

char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Decimal reading over a run that need not be NUL-terminated.
DWORD ParseDecimalRun(const char* text, size_t length) {
    size_t i = 0;
    while (i < length && text[i] == ' ')
        ++i;
    DWORD value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<DWORD>(text[i] - '0');
    return value;
}

} // namespace

WORD FCQ_BF_CRC16(const void* data, WORD count) {
    if (count > FC_CRC_MAX_COUNT)
        return FC_CRC_OVERLONG;
    const BYTE* bytes = static_cast<const BYTE*>(data);
#ifdef FC_CRC_FOLDING
    if (count >= 64 && kCanFold)
        return FoldedCrc(bytes, count);
#endif
    return TableCrc(0, bytes, count);
}

bool FCQ_BF_CheckCRC(const void* packet, size_t datagramLength) {
    if (packet == nullptr || datagramLength < FC_HEADER_SIZE)
        return false;
    const FC_PACKET_HEADER* header = HeaderOf(packet);
    const size_t len = header->len;
    if (len > datagramLength - FC_HEADER_SIZE || len > FC_MAX_PAYLOAD)
        return false;
    const BYTE* covered = static_cast<const BYTE*>(packet) + offsetof(FC_PACKET_HEADER, seq);
    return header->crc == FCQ_BF_CRC16(covered, static_cast<WORD>(len + 6));
}

void FCQ_BF_Whiten(WORD key, void* bytes, size_t count) {
    BYTE* p = static_cast<BYTE*>(bytes);
    unsigned index = (key + count) & 0xFF;
#ifdef __SSE2__
    for (; count >= 16; count -= 16, p += 16) {
        const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(&kWhitenRuns16[index]));
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(data, mask));
        index = (index + 8) & 0xFF;
    }
#endif
    // Then four words at a step: kWhitenRuns[i] holds entries i..i+3 (wrapping) as they lie in memory.
    for (; count >= 8; count -= 8, p += 8) {
        uint64_t run;
        std::memcpy(&run, p, sizeof run);
        run ^= kWhitenRuns[index];
        std::memcpy(p, &run, sizeof run);
        index = (index + 4) & 0xFF;
    }
    for (; count >= 2; count -= 2, p += 2) {
        const WORD mask = FCQ_WhitenTable[index];
        p[0] ^= LOBYTE(mask);
        p[1] ^= HIBYTE(mask);
        index = (index + 1) & 0xFF;
    }
    if (count == 1)
        p[0] ^= LOBYTE(FCQ_WhitenTable[index]);
}

void FCQ_WhitenDatagram(WORD key, void* datagram, size_t length) {
    if (datagram != nullptr && length > 2)
        FCQ_BF_Whiten(key, static_cast<BYTE*>(datagram) + 2, length - 2);
}

size_t FCQ_SealPacket(void* packet, size_t bufferSize, WORD seq, WORD type, WORD len) {
    if (packet == nullptr || len > FC_MAX_PAYLOAD || bufferSize < FC_HEADER_SIZE + len)
        return 0;
    FC_PACKET_HEADER* header = static_cast<FC_PACKET_HEADER*>(packet);
    header->magic = FC_PACKET_MAGIC;
    header->seq = seq;
    header->type = type;
    header->len = len;
    const BYTE* covered = static_cast<const BYTE*>(packet) + offsetof(FC_PACKET_HEADER, seq);
    header->crc = FCQ_BF_CRC16(covered, static_cast<WORD>(len + 6));
    return FC_HEADER_SIZE + len;
}

size_t FCQ_BuildPacket(void* buffer, size_t bufferSize, WORD seq, WORD type, const void* payload, WORD len) {
    if (buffer == nullptr || len > FC_MAX_PAYLOAD || bufferSize < FC_HEADER_SIZE + len ||
        (payload == nullptr && len != 0))
        return 0;
    if (len != 0)
        FCQ_MemMove(static_cast<BYTE*>(buffer) + FC_HEADER_SIZE, payload, len);
    return FCQ_SealPacket(buffer, bufferSize, seq, type, len);
}

FCQ_DATAGRAM_CHECK FCQ_CheckDatagram(const void* datagram, size_t length) {
    if (datagram == nullptr || length < FC_HEADER_SIZE || length > FC_MAX_DATAGRAM)
        return FCQ_DATAGRAM_BAD_SIZE;
    if (HeaderOf(datagram)->len > length - FC_HEADER_SIZE)
        return FCQ_DATAGRAM_BAD_LENGTH;
    return FCQ_BF_CheckCRC(datagram, length) ? FCQ_DATAGRAM_OK : FCQ_DATAGRAM_BAD_CRC;
}

int FCQ_GetParam(const char* text, int textLength, const char* key, char* valueBuffer, int valueBufferSize,
                 DWORD* number) {
    if (text == nullptr || key == nullptr || key[0] == '\0' || valueBufferSize <= 0 || textLength <= 0)
        return 0;
    const int keyLength = static_cast<int>(std::strlen(key));
    if (textLength <= keyLength + 2)
        return 0;

    for (int i = 0; i < textLength - keyLength - 2; ++i) {
        if (text[i + keyLength] != '[')
            continue;
        int k = 0;
        while (k < keyLength && FoldCase(text[i + k]) == FoldCase(key[k]))
            ++k;
        if (k < keyLength)
            continue;

        // The first match decides, also when its value is empty.
        const char* value = text + i + keyLength + 1;
        const int available = textLength - (i + keyLength + 1);
        int length = 0;
        while (length < available && length < valueBufferSize - 1 && value[length] != ']' &&
               value[length] != '\0')
            ++length;
        if (length == 0 || (valueBuffer == nullptr && number == nullptr))
            return 0;
        if (valueBuffer != nullptr) {
            std::memcpy(valueBuffer, value, static_cast<size_t>(length));
            valueBuffer[length] = '\0';
        }
        if (number != nullptr)
            *number = ParseDecimalRun(value, static_cast<size_t>(length));
        return length;
    }
    return 0;
}

DWORD FCQ_ParseDecimal(const char* text) {
    return text == nullptr ? 0 : ParseDecimalRun(text, std::strlen(text));
}

DWORD FCQ_ParseHex(const char* text) {
    if (text == nullptr)
        return 0;
    const char* p = text;
    for (const char* q = text; *q != '\0'; ++q) {
        if (*q == 'x' || *q == 'X') {
            p = q + 1;
            break;
        }
    }
    DWORD value = 0;
    for (int digits = 0; digits < 8; ++digits, ++p) {
        const char c = *p;
        DWORD nibble;
        if (c >= '0' && c <= '9')
            nibble = static_cast<DWORD>(c - '0');
        else if (c >= 'a' && c <= 'f')
            nibble = static_cast<DWORD>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            nibble = static_cast<DWORD>(c - 'A' + 10);
        else
            break;
        value = (value << 4) | nibble;
    }
    return value;
}

void FCQ_MemMove(void* destination, const void* source, size_t count) {
    if (count != 0)
        std::memmove(destination, source, count);
}

void FCQ_LogRaw(const char* format, ...) {
    if (format == nullptr)
        return;
    CString line;
    va_list args;
    va_start(args, format);
    winport::AppendFormatV(line, format, args);
    va_end(args);
    if (line.GetLength() >= kLogLineSize)
        line = line.Left(kLogLineSize - 1);
    OutputDebugString(line);
}
