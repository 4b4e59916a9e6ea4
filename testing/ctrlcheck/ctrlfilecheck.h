// A reader that checks a finished controller data file, for demonstrations and the controller
// simulator: the kind word, the tag, the 16-byte records walked up to the end record, the XOR check of
// those records against the header's (the raw pixel records between an image line's 0x8003 and 0x8004
// records are stepped over by the count the 0x8003 record gives, whatever their first word), and for
// laser jobs the record count at byte 464 and the mode and
// layer trailer (network layout: in the block behind the header; USB layout: behind the end record,
// after zero bytes up to a multiple of 512). A network 3D engraving job of the station (its section mark
// word set) is checked on the common frame, its check taken as the station binds it to the tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ctrlcheck {

struct Verdict {
    bool ok = false;
    std::string text; // one line: what was found, or the first fault
    uint32_t records = 0; // records before the end record
};

Verdict CheckDataFile(const std::vector<uint8_t>& bytes);
// Reads the file first; a file that cannot be read is a fault.
Verdict CheckDataFile(const std::string& path);

} // namespace ctrlcheck
