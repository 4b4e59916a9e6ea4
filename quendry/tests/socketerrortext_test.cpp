/*
 * Checks the texts for socket error codes, both through the call that fills a caller's buffer and
 * through the one that returns a string object. Known codes give "code:text", other codes one
 * fixed text.
 */
#include "netcncdriver/socketerrortext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The call's return value must equal the text's length without the terminator, also when the text
// was cut.
std::string Text(int code, int size = 256) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '#');
    const int n = FCQ_SocketErrorText(code, buffer.data(), size);
    EXPECT_EQ(n, static_cast<int>(std::string(buffer.data()).size()));
    return buffer.data();
}

TEST(SocketErrorText, Texts) {
    const struct {
        int code;
        // The size counts the terminator: 6 leaves room for "10054" alone, 1 for an empty text.
        int size;
        const char* text;
    } cases[] = {
        {10054, 256, "10054:Connection reset by peer"},
        {10092, 256, "10092:Winsock"},
        {10035, 256, "10035:Resource temporarily unavailable"},
        {6, 256, "6:Specified event object handle is invalid"},
        {11015, 256, "11015:QoS generic error"},
        {10059, 256, "Unkown error"},
        {0, 256, "Unkown error"},
        {-1, 256, "Unkown error"},
        {10054, 6, "10054"},
        {10054, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.code, c.size), c.text) << c.code;
    EXPECT_EQ(FCQ_SocketErrorText(10054, nullptr, 10), 0);
}

TEST(SocketErrorText, EveryCoveredCodeHasItsText) {
    std::vector<int> codes = {6,     8,     87,    258,   995,   996,   997,   10004, 10009, 10013, 10014,
                              10022, 10024, 10060, 10061, 10064, 10065, 10067, 10091, 10092, 10093};
    // Ends before 10059, which has no text of its own and gives the fixed one.
    for (int code = 10035; code <= 10058; ++code)
        codes.push_back(code);
    for (int code = 10101; code <= 10112; ++code)
        codes.push_back(code);
    for (int code = 11001; code <= 11015; ++code)
        codes.push_back(code);
    for (int code : codes) {
        const std::string text = Text(code);
        const std::string prefix = std::to_string(code) + ":";
        EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
        // Something must follow the colon; the prefix alone would pass the check above.
        EXPECT_GT(text.size(), prefix.size()) << code;
        EXPECT_EQ(text.find('.'), std::string::npos) << text;
    }
}

} // namespace

namespace {

TEST(SocketErrorText, AsStringObject) {
    EXPECT_STREQ(FCQ_SocketErrorString(10054), "10054:Connection reset by peer");
    EXPECT_STREQ(FCQ_SocketErrorString(1), "Unkown error");
}

} // namespace
