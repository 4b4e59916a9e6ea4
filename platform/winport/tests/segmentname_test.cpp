// Names of shared mappings and mutexes of any length: names of double-byte characters and long ASCII
// names that do not fit a segment name written out whole still name one object each.
#include "winport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string Unique(const char* what) {
    static int serial = 0;
    return "SegName_" + std::string(what) + "_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
}

// n double-byte characters of the system code page, all different.
std::string Chinese(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += char(0xB0 + i % 40);
        text += char(0xA1 + i);
    }
    return text;
}

// The segments of this user whose names hold `part`, as the system lists them.
std::vector<std::string> SegmentsWith(const std::string& part) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find(part) != std::string::npos)
            names.push_back(name);
    }
    return names;
}

} // namespace

TEST(SegmentName, EveryNameLengthNamesOneObject) {
    const std::string tag = Unique("t");
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"38 double-byte characters", "PanelTx_" + tag + Chinese(38)},
        {"40 double-byte characters", "PanelRx_" + tag + Chinese(40)},
        {"300 ASCII characters", tag + std::string(300, 'a')},
        {"a long name that differs at its end", tag + std::string(300, 'a') + "b"},
        {"1000 bytes to escape", tag + std::string(1000, '~')},
    };
    std::vector<HANDLE> held;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, c.name.c_str());
        ASSERT_NE(mapping, nullptr) << GetLastError();
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a new object, not one of the names before";
        char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        ASSERT_NE(view, nullptr);
        std::strcpy(view, c.what);
        UnmapViewOfFile(view);

        HANDLE again = OpenFileMapping(FILE_MAP_READ, FALSE, c.name.c_str());
        ASSERT_NE(again, nullptr) << "the same name finds it again";
        char* seen = static_cast<char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
        ASSERT_NE(seen, nullptr);
        EXPECT_STREQ(seen, c.what);
        UnmapViewOfFile(seen);
        CloseHandle(again);

        HANDLE mutex = CreateMutex(nullptr, FALSE, (c.name + "-Mutex").c_str());
        ASSERT_NE(mutex, nullptr) << GetLastError();
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        held.push_back(mapping);
        held.push_back(mutex);
    }
    // Each long segment keeps a readable start and ends in the hash; none splits an escape.
    const std::vector<std::string> segments = SegmentsWith(tag);
    EXPECT_EQ(segments.size(), held.size());
    for (const std::string& segment : segments) {
        SCOPED_TRACE(segment);
        EXPECT_LE(segment.size(), 249u);
        const size_t tilde = segment.rfind('~');
        ASSERT_NE(tilde, std::string::npos);
        EXPECT_EQ(segment.size() - tilde - 1, 32u);
        EXPECT_EQ(segment.find('%', tilde - 2), std::string::npos);
    }
    for (HANDLE h : held)
        CloseHandle(h);
    EXPECT_TRUE(SegmentsWith(tag).empty()) << "the last close removes them";
}
