/*
 * Runs the layer's shell copy and drive queries against a test folder on the real disk. The calls
 * under test name files by drive letter, while the helpers write and read the same files through
 * the native path, so a result is not checked by the code that made it. Prompts are answered by
 * the test: the answer has to be set before the call that asks, and the recorded message boxes
 * show whether it asked.
 */
#include "wintestdir.h"

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ShellFileOp : public WinTestDir {
protected:
    void TearDown() override {
        winport::user::Reset();
        WinTestDir::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the next call. An existing file is replaced.
        std::ofstream(m_native + "/" + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        // A missing file reads as an empty string.
        std::ifstream in(m_native + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int Copy(const char* from, const char* to, FILEOP_FLAGS flags, BOOL* aborted = nullptr) {
        SHFILEOPSTRUCT op{};
        op.wFunc = FO_COPY;
        // Both lists end with two NULs: the callers write one and the string literal adds the
        // other.
        op.pFrom = from;
        op.pTo = to;
        op.fFlags = flags;
        const int result = SHFileOperation(&op);
        // A refused prompt still returns 0, so the flag is the only sign of it.
        if (aborted)
            *aborted = op.fAnyOperationsAborted;
        return result;
    }
};

TEST_F(ShellFileOp, CopiesIntoNewFoldersAndAsksBeforeReplacing) {
    Write("a.dat", "first");
    // Missing folders are made without asking.
    EXPECT_EQ(Copy("T:\\a.dat\0", "T:\\x\\y\\b.dat\0", FOF_NOCONFIRMMKDIR), 0);
    EXPECT_EQ(Read("x/y/b.dat"), "first");
    EXPECT_TRUE(winport::user::MessageBoxes().empty());

    // Replacing asks; No keeps the old file and reports the operation aborted.
    Write("a.dat", "second");
    BOOL aborted = FALSE;
    winport::user::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(Copy("T:\\a.dat\0", "T:\\x\\y\\b.dat\0", FOF_NOCONFIRMMKDIR, &aborted), 0);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(Read("x/y/b.dat"), "first");
    winport::user::AnswerNextMessageBox(IDYES);
    EXPECT_EQ(Copy("T:\\a.dat\0", "T:\\x\\y\\b.dat\0", FOF_NOCONFIRMMKDIR, &aborted), 0);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(Read("x/y/b.dat"), "second");
    // The first copy asked nothing, so these are the two replace prompts.
    EXPECT_EQ(winport::user::MessageBoxes().size(), 2u);

    // Several files into an existing folder, each under its own name.
    Write("c.dat", "third");
    // A single NUL separates the two sources.
    EXPECT_EQ(Copy("T:\\a.dat\0T:\\c.dat\0", "T:\\x\0", FOF_NOCONFIRMMKDIR | FOF_NOCONFIRMATION), 0);
    EXPECT_EQ(Read("x/a.dat"), "second");
    EXPECT_EQ(Read("x/c.dat"), "third");
}

TEST_F(ShellFileOp, FailuresAndOtherOperations) {
    EXPECT_EQ(Copy("T:\\missing.dat\0", "T:\\b.dat\0", FOF_NOCONFIRMMKDIR), (int)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs::exists(m_native + "/b.dat"));
    // Without FOF_NOCONFIRMMKDIR the user is asked for the folder.
    Write("a.dat", "x");
    BOOL aborted = FALSE;
    winport::user::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(Copy("T:\\a.dat\0", "T:\\new\\a.dat\0", 0, &aborted), 0);
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(fs::exists(m_native + "/new"));
    SHFILEOPSTRUCT op{};
    op.wFunc = FO_DELETE;
    op.pFrom = "T:\\a.dat\0";
    EXPECT_EQ(SHFileOperation(&op), (int)ERROR_INVALID_FUNCTION);
    EXPECT_TRUE(fs::exists(m_native + "/a.dat"));
}

TEST_F(ShellFileOp, VersionAndFreeSpaceOfAFakeDrive) {
    EXPECT_GE(LOBYTE(LOWORD(GetVersion())), 5);
    winport::SetFakeDrive('q', m_native.c_str(), DRIVE_REMOVABLE, 7);
    ULARGE_INTEGER caller{}, total{}, totalFree{};
    ASSERT_TRUE(GetDiskFreeSpaceEx("Q:\\", &caller, &total, &totalFree));
    const ULONGLONG real = caller.QuadPart;
    winport::SetFakeDriveFreeSpace('q', 1234);
    ASSERT_TRUE(GetDiskFreeSpaceEx("Q:\\", &caller, &total, &totalFree));
    EXPECT_EQ(caller.QuadPart, 1234u);
    EXPECT_EQ(totalFree.QuadPart, 1234u);
    // A new presentation of the drive forgets it.
    winport::SetFakeDrive('q', m_native.c_str(), DRIVE_REMOVABLE, 7);
    ASSERT_TRUE(GetDiskFreeSpaceEx("Q:\\", &caller, &total, &totalFree));
    // The real free space can change between queries, so only its side of 1234 is compared. With
    // gigabytes free both sides are true, and a remembered 1234 would make the left one false.
    EXPECT_EQ(caller.QuadPart > 1234u, real > 1234u);
    winport::RemoveFakeDrive('q');
}

} // namespace
