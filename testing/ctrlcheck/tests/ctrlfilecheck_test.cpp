// The data file checker on small files of both laser layouts and a network engraving job, each sound
// and then damaged in one place.
#include "ctrlfilecheck.h"

#include "ctrldatafile.h"
#include "laserjobfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Builds small data files in memory, hands them to CheckDataFile and compares the verdict's flag,
// record count and text. LaserFile makes a sound laser job of either layout, and the tests then
// damage it in one place, so that an expected message can be tied to one change. The engraving
// test assembles its own file, because its frame and its check differ. Put copies a value in the
// machine's byte order to a byte offset and does not grow the vector, so the target bytes must
// already exist.
template <typename T> void Put(std::vector<uint8_t>& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

// A laser job of `records` records on two layers (ending at records 1 and records - 1), mode bit 0.
// Records 3 to 6 are an image line of 200 one-bit pixels: 0x8003, two data records of which the first
// starts with 0xFFFF, 0x8004.
std::vector<uint8_t> LaserFile(bool net, uint32_t records) {
    const size_t start = net ? CTRL_NET_LASER_START : CTRL_USB_LASER_START;
    std::vector<uint8_t> b(start, 0);
    Put<uint16_t>(b, 0, net ? CTRL_FILE_NET : CTRL_FILE_USB);
    // Word offsets are doubled into byte offsets, and each tag character fills a word of its own.
    // The cast keeps a character above 127 from being sign-extended into the high byte.
    for (int i = 0; i < CTRL_FILE_TAG_LEN; ++i)
        Put<uint16_t>(b, 2 * (CTRL_W_TAG + i), (uint8_t)CTRL_FILE_TAG[i]);
    uint8_t check[16] = {};
    for (uint32_t r = 0; r < records; ++r) {
        uint8_t rec[16];
        for (int k = 0; k < 16; ++k)
            rec[k] = (uint8_t)(r * 7 + k);
        rec[0] = (uint8_t)r, rec[1] = 0; // never the end mark
        // 200 one-bit pixels take 25 bytes and so fill two 16-byte records, 4 and 5, which puts
        // the closing 0x8004 at record 6.
        if (r == 3 || r == 6) {
            rec[0] = r == 3 ? 0x03 : 0x04, rec[1] = 0x80;
            rec[2] = 200, rec[3] = 0, rec[6] = 0, rec[7] = 1;
        } else if (r == 4) {
            // This looks like an end record, so a walk that did not step over pixel data by the
            // count would stop here.
            rec[0] = rec[1] = 0xFF;
        }
        // Byte k of the check is the XOR of byte k of each record, pixel data included; the end
        // record is appended after the loop and stays out of it.
        for (int k = 0; k < 16; ++k)
            check[k] ^= rec[k];
        b.insert(b.end(), rec, rec + 16);
    }
    std::memcpy(b.data() + 2 * CTRL_W_CHECK, check, 16);
    uint8_t end[16] = {0xFF, 0xFF};
    b.insert(b.end(), end, end + 16);
    size_t trailer = LASER_TRAILER_NET_AT;
    if (!net) {
        // A size that is already aligned gets one whole further block, so at least one zero byte
        // precedes the trailer. The "padding" case needs that byte.
        b.resize(b.size() + (LASER_TRAILER_ALIGN - b.size() % LASER_TRAILER_ALIGN), 0);
        trailer = b.size();
        b.resize(b.size() + LASER_TRAILER_BYTES, 0);
    }
    Put<uint16_t>(b, LASER_HDR_MODE_BITS, 1);
    const uint16_t block = net ? LASER_LAYER_BLOCK_NET : LASER_LAYER_BLOCK_USB;
    // Each entry is a layer number and its end, split into full blocks and a remainder. The first
    // layer ends at 0 * block + 1 = record 1.
    const uint16_t layers[2][3] = {{1, 0, 1}, {4, (uint16_t)((records - 1) / block), (uint16_t)((records - 1) % block)}};
    std::memcpy(b.data() + trailer + LASER_TRAILER_LAYER_AT, layers, sizeof layers);
    // Must come after the last resize, since it counts all 16-byte units behind the header: 601
    // for a network job of 600 records, and for USB the padding and trailer as well.
    Put<uint32_t>(b, LASER_HDR_RECORDS, (uint32_t)((b.size() - start) / 16));
    return b;
}

TEST(CtrlFileCheck, SoundLaserJobsOfBothLayouts) {
    for (bool net : {false, true}) {
        const ctrlcheck::Verdict v = ctrlcheck::CheckDataFile(LaserFile(net, 600));
        EXPECT_TRUE(v.ok) << v.text;
        EXPECT_EQ(v.records, 600u);
        EXPECT_NE(v.text.find(net ? "network layout" : "USB layout"), std::string::npos) << v.text;
        EXPECT_NE(v.text.find("layers 1,4"), std::string::npos) << v.text;
    }
}

// The design program's network laser jobs carry 0xFFFF in word 211, the engraving job's section mark.
TEST(CtrlFileCheck, NetworkLaserJobWithTheSectionMarkWord) {
    // The mark alone must not send a laser job down the engraving path, so the text still has to
    // name the network layout.
    std::vector<uint8_t> b = LaserFile(true, 200);
    Put<uint16_t>(b, 2 * 211, 0xFFFF);
    ctrlcheck::Verdict v = ctrlcheck::CheckDataFile(b);
    EXPECT_TRUE(v.ok) << v.text;
    EXPECT_NE(v.text.find("network layout"), std::string::npos) << v.text;
    // Byte 40 is byte 8 of record 2, an ordinary record. Its first word is untouched, so the walk
    // still succeeds and only the check can notice.
    b[CTRL_NET_LASER_START + 40] ^= 1;
    v = ctrlcheck::CheckDataFile(b);
    EXPECT_FALSE(v.ok);
    EXPECT_NE(v.text.find("XOR check"), std::string::npos) << v.text;
}

TEST(CtrlFileCheck, EveryDamageIsAFault) {
    // Each row names a layout, one change to a sound file and a part of the message expected for
    // it. Some changes break more than one rule, and the row then fixes which fault is named
    // first: "line end" turns 0x8004 into 0x8005, which upsets the XOR too, yet the line fault
    // must be reported. "layer order" relies on record 199 lying in the first block, so that a
    // remainder of 0 puts the end before record 1.
    const struct {
        const char* name;
        bool net;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* says;
    } cases[] = {
        {"short", true, [](auto& b) { b.resize(300); }, "shorter than the 512-byte header"},
        {"line end", true, [](auto& b) { b[CTRL_NET_LASER_START + 6 * 16] = 0x05; }, "not followed by its end"},
        {"kind", true, [](auto& b) { Put<uint16_t>(b, 0, 101); }, "kind word 101"},
        {"tag", false, [](auto& b) { b[2 * CTRL_W_TAG + 4] = 'x'; }, "tag character 3"},
        {"no end", true, [](auto& b) { b.erase(b.end() - 16, b.end()); }, "no end record"},
        {"record", false, [](auto& b) { b[CTRL_USB_LASER_START + 40] ^= 1; }, "XOR check"},
        {"check", true, [](auto& b) { b[2 * CTRL_W_CHECK + 3] ^= 1; }, "XOR check"},
        {"tail", true, [](auto& b) { b.resize(b.size() + 16); }, "follow the end record"},
        {"padding", false, [](auto& b) { b[b.size() - LASER_TRAILER_BYTES - 1] = 1; }, "before the trailer"},
        {"count", true, [](auto& b) { Put<uint32_t>(b, LASER_HDR_RECORDS, 5); }, "byte 464 counts 5"},
        {"mode zero", true, [](auto& b) { b[LASER_HDR_MODE_ZERO + 2] = 1; }, "behind the mode bits"},
        {"layer past", true,
         [](auto& b) { Put<uint16_t>(b, LASER_TRAILER_NET_AT + LASER_TRAILER_LAYER_AT + 6 + 4, 300); },
         "past the last record"},
        {"layer order", true,
         [](auto& b) { Put<uint16_t>(b, LASER_TRAILER_NET_AT + LASER_TRAILER_LAYER_AT + 6 + 4, 0); },
         "before the one before it"},
        {"layer gap", true,
         [](auto& b) {
             // Clears only the first 6-byte entry, so layer 4 now follows an empty one; the next
             // case clears both entries.
             std::memset(b.data() + LASER_TRAILER_NET_AT + LASER_TRAILER_LAYER_AT, 0, 6);
         },
         "follows an unused one"},
        {"no layer", true,
         [](auto& b) { std::memset(b.data() + LASER_TRAILER_NET_AT + LASER_TRAILER_LAYER_AT, 0, 12); },
         "names no layer"},
    };
    for (const auto& c : cases) {
        // A new file for each case, so that damage does not add up.
        std::vector<uint8_t> b = LaserFile(c.net, 200);
        c.damage(b);
        const ctrlcheck::Verdict v = ctrlcheck::CheckDataFile(b);
        EXPECT_FALSE(v.ok) << c.name;
        EXPECT_NE(v.text.find(c.says), std::string::npos) << c.name << ": " << v.text;
    }
    EXPECT_FALSE(ctrlcheck::CheckDataFile(std::string("/nonexistent/job.dat")).ok);
}

TEST(CtrlFileCheck, EngravingJobOnTheCommonFrame) {
    std::vector<uint8_t> b(5120 + 32, 0); // the head, one record, the end record
    Put<uint16_t>(b, 0, CTRL_FILE_NET);
    for (int i = 0; i < CTRL_FILE_TAG_LEN; ++i)
        Put<uint16_t>(b, 2 * (CTRL_W_TAG + i), (uint8_t)CTRL_FILE_TAG[i]);
    // No record count, mode or layer trailer is written, and the file must still pass as an
    // engraving job.
    Put<uint16_t>(b, 2 * 211, 0xFFFF);
    const uint8_t rec[16] = {1, 2, 3};
    std::copy(rec, rec + 16, b.begin() + 5120);
    // The check as the station stores it: bound to the tag (character i + 3 turned left by 3 bits,
    // then character i + 5 with its bits reversed).
    auto reversed = [](uint8_t v) {
        // Bit k moves to bit 7 - k, so 0x03 becomes 0xC0.
        uint8_t r = 0;
        for (int k = 0; k < 8; ++k)
            if (v & (1 << k))
                r |= (uint8_t)(0x80 >> k);
        return r;
    };
    for (int i = 0; i < 16; ++i) {
        // The index wraps within the tag: check byte 0 uses character 3, byte 5 character 0, byte
        // 8 character 5. With a single record, the XOR over the records is that record itself.
        const uint8_t c = (uint8_t)CTRL_FILE_TAG[(i + (i < 8 ? 3 : 5)) % 8];
        b[2 * CTRL_W_CHECK + i] = rec[i] ^ (i < 8 ? (uint8_t)((c << 3) | (c >> 5)) : reversed(c));
    }
    b[5136] = 0xFF;
    b[5137] = 0xFF;
    const ctrlcheck::Verdict v = ctrlcheck::CheckDataFile(b);
    EXPECT_TRUE(v.ok) << v.text;
    EXPECT_EQ(v.records, 1u);
    b[2 * CTRL_W_CHECK] ^= 1;
    EXPECT_FALSE(ctrlcheck::CheckDataFile(b).ok);
}

} // namespace
