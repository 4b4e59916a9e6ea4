// What the tests of saves that write into the file itself share: raw reads and writes that pass by the
// layer, settings text whose pieces cannot stand in for each other, a save killed at a step, and a test
// folder whose user's own folders lie inside it.
#pragma once

#include "killedsave.h"
#include "unprivileged.h"
#include "wintestdir.h"
#include "winport/openfile.h"
#include "winport/savefile.h"
#include "winport/scripted_user.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

inline std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes bytes into the file that is there (its inode, owner and links stay), or makes it.
inline bool Overwrite(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
    return ::close(fd) == 0 && ok;
}

// Settings lines numbered row by row, so that a piece of one version cannot stand in for another.
inline std::string Settings(const std::string& value, size_t rows) {
    std::string text = "[s]\r\nk=" + value + "\r\n";
    for (size_t i = 0; i < rows; ++i)
        text += "p" + std::to_string(i) + "=" + std::string(40, char('a' + i % 26)) + "\r\n";
    return text + "[end]\r\nz=1\r\n";
}

inline const std::string kOld = Settings("old", 2500);                   // about 120 KiB: two blocks
inline const std::string kNew = Settings(std::string(20000, 'n'), 3000); // about 165 KiB: three blocks

// Old bytes kept aside for the file at native: beside it or in the user's own folder below state.
inline std::vector<std::string> AsideCopies(const std::string& native, const std::string& state) {
    std::vector<std::string> found;
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0)
        return found;
    const std::filesystem::path file(native);
    const std::string beside = native + "." + std::to_string(st.st_ino) + ".~old";
    const std::string own =
        state + "/quendry/aside/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".~old";
    for (const std::string& path : {beside, own})
        if (::access(path.c_str(), F_OK) == 0)
            found.push_back(path);
    return found;
}

// What an open of the file through the layer reads: the whole file, or "<refused>".
inline std::string Opened(const CString& path) {
    std::string bytes;
    return winport::ReadWholeFile(path, bytes, 1 << 20) == winport::WholeFile::Read ? bytes : "<refused>";
}

// Every message the user was shown, one a line.
inline std::string AllBoxes() {
    std::string text;
    for (const auto& box : winport::user::MessageBoxes())
        text += box.text + "\n";
    return text;
}

inline mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class InPlaceSaveTest : public WinTestDir {
protected:
    // Old versions that wait in the user's own folder wait below the test folder.
    void SetUp() override {
        WinTestDir::SetUp();
        const char* state = getenv("XDG_STATE_HOME");
        m_state = state ? state : "";
        m_hadState = state != nullptr;
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
    }
    void TearDown() override {
        winport::user::ClearMessageBoxes(); // what a case was told is not left for the next
        if (m_hadState)
            setenv("XDG_STATE_HOME", m_state.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        WinTestDir::TearDown();
    }
    std::string m_state;
    bool m_hadState = false;

    // The test folder in memory (WinTestDir::InMemory), for a case that saves hundreds of times: each save
    // syncs its files, which on a disk under load takes most of a case's time; the user's own folders go along.
    void InMemory() {
        WinTestDir::InMemory();
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
    }
    void Make(const std::string& name, mode_t mode, uid_t owner, gid_t group,
              const std::string& bytes = kOld) {
        ASSERT_TRUE(Overwrite(Native(name), bytes)) << name;
        ASSERT_EQ(::chown(Native(name).c_str(), owner, group), 0) << name;
        ASSERT_EQ(::chmod(Native(name).c_str(), mode), 0) << name;
    }
    // A folder of the test given to the unprivileged user.
    void OwnFolder(const std::string& name, mode_t mode = 0700) {
        ASSERT_EQ(::mkdir(Native(name).c_str(), mode), 0) << name;
        ASSERT_EQ(::chown(Native(name).c_str(), qdtest::UnprivilegedUser(), qdtest::UnprivilegedGroup()), 0);
    }
};

