/*
 * Checks that a host folder can stand in for a drive, and that listing, type, volume data and file
 * access all agree about it. The steps depend on their order: R is set up, queried, written
 * through and removed again, while Z is expected to exist without any setup here.
 */
#include "winport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Drives, FakeRemovableDriveWithItsSerialNumber) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("winport_drive_" + std::to_string(getpid()));
    fs::create_directories(folder);
    winport::SetFakeDrive('r', folder.c_str(), DRIVE_REMOVABLE, 0x1234ABCD, "CARD");
    // Bit 0 stands for A, so R is bit 17.
    EXPECT_TRUE(GetLogicalDrives() & (1u << ('R' - 'A')));
    EXPECT_TRUE(GetLogicalDrives() & (1u << ('Z' - 'A')));
    char strings[128];
    DWORD n = GetLogicalDriveStrings(sizeof strings, strings);
    // A result not below the buffer size would mean that the list did not fit.
    ASSERT_LT(n, sizeof strings);
    bool listed = false;
    // The names follow one another, each with its own terminator, and an empty one ends the list.
    for (const char* p = strings; *p; p += strlen(p) + 1)
        listed = listed || strcmp(p, "R:\\") == 0;
    EXPECT_TRUE(listed);

    struct Case {
        // A root is accepted in either case and without its backslash, but a path below it is not
        // a root.
        const char* root;
        UINT type;
    } cases[] = {{"R:\\", DRIVE_REMOVABLE},
                 {"r:", DRIVE_REMOVABLE},
                 {"Z:\\", DRIVE_FIXED},
                 {"Q:\\", DRIVE_NO_ROOT_DIR},
                 {"R:\\sub", DRIVE_NO_ROOT_DIR}};
    for (const auto& c : cases)
        EXPECT_EQ(GetDriveType(c.root), c.type) << c.root;

    char name[32], fsName[32];
    DWORD serial = 0, maxLen = 0, flags = 0;
    ASSERT_TRUE(
        GetVolumeInformation("R:\\", name, sizeof name, &serial, &maxLen, &flags, fsName, sizeof fsName));
    EXPECT_EQ(serial, 0x1234ABCDu);
    EXPECT_STREQ(name, "CARD");
    EXPECT_EQ(maxLen, 255u);
    EXPECT_TRUE(GetVolumeInformation("Z:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(GetVolumeInformation("Q:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A file written through the drive lands in the folder.
    HANDLE f = CreateFile("R:\\job.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    EXPECT_TRUE(fs::exists(folder / "job.dat"));

    winport::RemoveFakeDrive('R');
    EXPECT_FALSE(GetLogicalDrives() & (1u << ('R' - 'A')));
    fs::remove_all(folder);
}
