#include "winport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// "\xB0\xA1" is one double-byte character; a cut must never keep its lead byte alone.
TEST(TextFit, CutsAtCharacterBoundary) {
    const struct {
        const char* text;
        int maxBytes;
        int expected;
    } cases[] = {
        {"abc", 5, 3},           {"abc", 2, 2},           {"a\xB0\xA1", 3, 3}, {"a\xB0\xA1", 2, 1},
        {"\xB0\xA1\xB0\xA1", 3, 2}, {"", 4, 0},          {"abc", 0, 0},       {"abc", -1, 0},
        {"ab\xB0", 3, 3}, // a lead byte at the very end is a byte of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(winport::AcpFitBytes(c.text, c.maxBytes), c.expected) << c.text << " " << c.maxBytes;
    EXPECT_EQ(winport::AcpFitBytes(nullptr, 4), 0);
}

TEST(TextFit, CopyToFieldZeroFillsAndNeverSplits) {
    char field[4];
    memset(field, 'x', sizeof field);
    EXPECT_EQ(winport::AcpCopyToField(field, sizeof field, "a\xB0\xA1\xB0\xA1"), 3);
    EXPECT_EQ(std::string(field, 4), std::string("a\xB0\xA1\0", 4));
    EXPECT_EQ(winport::AcpCopyToField(field, sizeof field, "ab\xB0\xA1"), 2);
    EXPECT_EQ(std::string(field, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(winport::AcpCopyToField(field, 0, "a"), 0);
}
