// Hidden and system attributes set on a file are read back; clearing them, and read-only, work alongside.
#include "winport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(FileAttributes, HiddenAndSystemBitsReadBack) {
    // The process id in the name keeps runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("winport_attr_" + std::to_string(getpid()));
    fs::create_directories(folder);
    winport::SetFakeDrive('s', folder.c_str(), DRIVE_REMOVABLE, 1, "");
    std::ofstream(folder / "device.id") << "label";

    // Only these three bits are compared, so any other bit the file reports cannot fail the test.
    const DWORD kinds = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
    EXPECT_EQ(GetFileAttributes("S:\\device.id") & kinds, 0u);
    // Each set replaces the one before: SYSTEM must also clear HIDDEN and READONLY, and NORMAL,
    // which masks to 0, must clear all three.
    const DWORD cases[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY,
                           FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_NORMAL};
    for (DWORD set : cases) {
        ASSERT_TRUE(SetFileAttributes("S:\\device.id", set)) << set;
        EXPECT_EQ(GetFileAttributes("S:\\device.id") & kinds, set & kinds) << set;
    }
    winport::RemoveFakeDrive('S');
    fs::remove_all(folder);
}
