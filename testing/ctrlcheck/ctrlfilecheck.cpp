#include "ctrlfilecheck.h"

#include "checkbinding.h"
#include "ctrldatafile.h"
#include "laserjobfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ctrlcheck {

namespace {

constexpr int kWordSectionMark = 211; // 0xFFFF in a network 3D engraving job
constexpr size_t kEngraveStart = 5120; // its header, tool tables and two period tables
constexpr uint16_t kLineStart = 0x8003; // image line data start: pixels (word 1), bits (high byte, word 3)
constexpr uint16_t kLineEnd = 0x8004;

template <typename T> T At(const std::vector<uint8_t>& b, size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

Verdict Fault(const char* format, unsigned long a = 0, unsigned long b = 0) {
    Verdict v;
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    v.text = std::string("FAULT: ") + text;
    return v;
}

// The file on the engraving frame (when its section mark is set) or on the laser frame.
Verdict CheckFrame(const std::vector<uint8_t>& bytes, bool marked) {
    if (bytes.size() < (size_t)CTRL_HEADER_SIZE)
        return Fault("%lu bytes: shorter than the 512-byte header", bytes.size());
    const uint16_t kind = At<uint16_t>(bytes, 0);
    const bool net = kind >= CTRL_FILE_NET;
    if (kind != CTRL_FILE_USB && !net)
        return Fault("kind word %lu is no laser or network job", kind);
    for (int i = 0; i < CTRL_FILE_TAG_LEN; ++i)
        if (At<uint16_t>(bytes, 2 * (CTRL_W_TAG + i)) != (uint8_t)CTRL_FILE_TAG[i])
            return Fault("tag character %lu differs", (unsigned long)i + 1);
    const bool engraving = net && marked;
    const size_t start = engraving ? kEngraveStart : net ? CTRL_NET_LASER_START : CTRL_USB_LASER_START;
    if (bytes.size() < start)
        return Fault("%lu bytes: shorter than the %lu bytes of header and tables", bytes.size(), start);

    // The records up to the end record, folded into the check.
    uint8_t check[CTRL_RECORD_SIZE] = {};
    size_t endAt = 0;
    uint32_t records = 0;
    // Image line data records (between 0x8003 and 0x8004) carry raw pixels, whatever their first word.
    uint32_t dataLeft = 0;
    bool lineEnd = false;
    for (size_t at = start; at + CTRL_RECORD_SIZE <= bytes.size(); at += CTRL_RECORD_SIZE) {
        const uint16_t code = At<uint16_t>(bytes, at);
        if (dataLeft > 0) {
            --dataLeft;
        } else if (lineEnd) {
            if (code != kLineEnd)
                return Fault("record %lu: the image line's data is not followed by its end record", records);
            lineEnd = false;
        } else if (code == CTRL_END_MARK) {
            endAt = at + CTRL_RECORD_SIZE;
            break;
        } else if (code == kLineStart) {
            const uint32_t pixels = At<uint16_t>(bytes, at + 2), bits = bytes[at + 7];
            dataLeft = (pixels * bits + 127) / 128;
            lineEnd = true;
        }
        for (int k = 0; k < CTRL_RECORD_SIZE; ++k)
            check[k] ^= bytes[at + k];
        ++records;
    }
    if (endAt == 0)
        return Fault("no end record in %lu records", records);
    uint8_t stored[CTRL_RECORD_SIZE];
    std::memcpy(stored, bytes.data() + 2 * CTRL_W_CHECK, CTRL_RECORD_SIZE);
    if (engraving) {
        // The station binds the check of its files to their tag.
        uint8_t tag[CTRL_FILE_TAG_LEN];
        for (int i = 0; i < CTRL_FILE_TAG_LEN; ++i)
            tag[i] = (uint8_t)CTRL_FILE_TAG[i];
        for (int i = 0; i < CTRL_RECORD_SIZE; ++i)
            stored[i] ^= motionplan_detail::CheckBindingByte(i, tag);
    }
    if (std::memcmp(check, stored, CTRL_RECORD_SIZE) != 0)
        return Fault("the XOR check of the %lu records differs from the header's", records);

    char text[300];
    Verdict v;
    v.records = records;
    if (engraving) {
        std::snprintf(text, sizeof text, "ok: network 3D engraving job, %u records to the end record, check matches",
                      records);
        v.ok = true;
        v.text = text;
        return v;
    }

    // Laser job: the record count and the trailer.
    const uint32_t counted = At<uint32_t>(bytes, LASER_HDR_RECORDS);
    size_t trailerAt = 0;
    if (net) {
        trailerAt = LASER_TRAILER_NET_AT;
        if (bytes.size() != endAt)
            return Fault("%lu bytes follow the end record", bytes.size() - endAt);
    } else {
        trailerAt = endAt + (LASER_TRAILER_ALIGN - endAt % LASER_TRAILER_ALIGN);
        if (bytes.size() != trailerAt + LASER_TRAILER_BYTES)
            return Fault("the file is %lu bytes, the trailer ends at %lu", bytes.size(),
                         trailerAt + LASER_TRAILER_BYTES);
        for (size_t at = endAt; at < trailerAt; ++at)
            if (bytes[at])
                return Fault("byte %lu before the trailer is not zero", at);
    }
    if ((uint64_t)counted * CTRL_RECORD_SIZE != bytes.size() - start)
        return Fault("byte 464 counts %lu records, the file holds %lu", counted,
                     (bytes.size() - start) / CTRL_RECORD_SIZE);
    if (At<uint32_t>(bytes, LASER_HDR_MODE_ZERO) != 0)
        return Fault("the 4 bytes behind the mode bits are not zero");
    const uint16_t modeBits = At<uint16_t>(bytes, LASER_HDR_MODE_BITS);
    // Layer entries: layer, block, index of the layer's last record; unused entries are zero and
    // follow the used ones; the last records lie before the end record, in order.
    const uint32_t block = net ? LASER_LAYER_BLOCK_NET : LASER_LAYER_BLOCK_USB;
    int layers = 0;
    uint32_t previous = 0;
    bool unused = false;
    std::string layerList;
    for (int i = 0; i < LASER_TRAILER_ENTRIES; ++i) {
        const size_t at = trailerAt + LASER_TRAILER_LAYER_AT + 6 * (size_t)i;
        const uint16_t layer = At<uint16_t>(bytes, at), hi = At<uint16_t>(bytes, at + 2),
                       lo = At<uint16_t>(bytes, at + 4);
        if (layer == 0 && hi == 0 && lo == 0) {
            unused = true;
            continue;
        }
        if (unused)
            return Fault("layer entry %lu follows an unused one", (unsigned long)i);
        if (lo >= block)
            return Fault("layer entry %lu: index %lu beyond its block", (unsigned long)i, lo);
        const uint32_t last = (uint32_t)hi * block + lo;
        if (last >= records)
            return Fault("layer entry %lu ends at record %lu, past the last record", (unsigned long)i, last);
        if (last < previous)
            return Fault("layer entry %lu ends before the one before it", (unsigned long)i);
        previous = last;
        layerList += (layers ? "," : "") + std::to_string(layer);
        ++layers;
    }
    if (records > 0 && layers == 0)
        return Fault("the trailer names no layer for %lu records", records);
    std::snprintf(text, sizeof text,
                  "ok: laser job, %s layout, %u records to the end record, check matches, %u records counted at "
                  "byte 464, modes 0x%04X, layers %s",
                  net ? "network" : "USB", records, counted, modeBits, layers ? layerList.c_str() : "none");
    v.ok = true;
    v.text = text;
    return v;
}

} // namespace

// The design program's laser output sets the section mark's word too: a marked file that does not hold
// on the engraving frame is checked as the network laser job it then is.
Verdict CheckDataFile(const std::vector<uint8_t>& bytes) {
    const bool marked =
        bytes.size() >= (size_t)CTRL_HEADER_SIZE && At<uint16_t>(bytes, 2 * kWordSectionMark) == 0xFFFF;
    Verdict v = CheckFrame(bytes, marked);
    if (!v.ok && marked) {
        Verdict laser = CheckFrame(bytes, false);
        if (laser.ok)
            return laser;
    }
    return v;
}

Verdict CheckDataFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Verdict v;
        v.text = "FAULT: " + path + " cannot be read";
        return v;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return CheckDataFile(bytes);
}

} // namespace ctrlcheck
