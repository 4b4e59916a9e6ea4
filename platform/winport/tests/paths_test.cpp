/*
 * Checks how Windows-style paths and file calls act on the native file system. The fixture's tests
 * share one pattern: Native() names a file by its native path and T: names the same directory in
 * Windows form, so files are set up and examined through the standard library or POSIX and acted
 * on through the Windows calls in between. The path-joining test needs no fixture and compares
 * strings. GetLastError is read right after the call that failed, before another call can replace
 * the code.
 */
#include "filesizelimit.h"
#include "wintestdir.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

using PathsTest = WinTestDir;

TEST_F(PathsTest, WindowsPathsMapToNativeOnesWithCaseFallback) {
    std::filesystem::create_directories(Native("Jobs/Sub"));
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is used.
    std::ofstream(Native("Jobs/Sub/Part.DAT")) << "x";
    const struct {
        const char* windows;
        std::string native;
    } cases[] = {
        {"T:\\Jobs\\Sub\\Part.DAT", Native("Jobs/Sub/Part.DAT")},
        {"t:\\JOBS\\sub\\part.dat", Native("Jobs/Sub/Part.DAT")}, // case-insensitive fall-back
        {"T:\\jobs\\new\\file.txt", Native("Jobs/new/file.txt")}, // the missing part stays as written
        {"T:/Jobs/Sub/", Native("Jobs/Sub/")},
        {"Q:\\anything", ""}, // an unmapped drive
    };
    for (const auto& c : cases)
        EXPECT_EQ(winport::NativePath(c.windows), c.native) << c.windows;

    // Chinese names are stored as UTF-8; a trail byte 0x5C is no separator.
    const char* name = "T:\\\xD5\x5C.txt";
    EXPECT_EQ(winport::NativePath(name), Native("誠.txt"));
    EXPECT_STREQ(winport::WindowsPath(Native("誠.txt")), name);
    // A native path outside the T: directory comes out on drive Z:, with its closing slash kept.
    EXPECT_STREQ(winport::WindowsPath("/usr/lib/"), "Z:\\usr\\lib\\");
    EXPECT_FALSE(PathFileExists("T:\\nothing"));
    EXPECT_TRUE(PathFileExists("T:\\jobs\\SUB\\part.dat"));
}

TEST(Paths, SafeJoinKeepsOutsideNamesInTheirFolder) {
    const struct {
        const char* name;
        const char* joined; // nullptr: refused
    } cases[] = {
        {"job1.dat", "C:\\Jobs\\job1.dat"},
        {"sub\\job1.dat", "C:\\Jobs\\sub\\job1.dat"},
        {"\xD5\x5C.dat", "C:\\Jobs\\\xD5\x5C.dat"}, // a double-byte name ending in 0x5C
        {"..\\evil.dat", nullptr},
        {"sub\\..\\..\\evil", nullptr},
        {"..", nullptr},
        {"C:\\Windows\\x", nullptr},
        {"\\abs", nullptr},
        {"/abs", nullptr},
        {"a:b", nullptr},
        {"a\\\\b", nullptr},
        {"a*b", nullptr},
        {"a\nb", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // The starting text shows that a refused name leaves out as it was.
        CString out("untouched");
        const BOOL ok = winport::SafeJoinPath("C:\\Jobs", c.name, out);
        EXPECT_EQ(ok, c.joined != nullptr) << c.name;
        EXPECT_STREQ(out, c.joined ? c.joined : "untouched") << c.name;
    }
    CString out;
    EXPECT_TRUE(winport::SafeJoinPath("C:\\Jobs\\", "a", out));
    EXPECT_STREQ(out, "C:\\Jobs\\a");
}

TEST_F(PathsTest, ProgramFolderTempNamesAndFileCalls) {
    char module[MAX_PATH];
    const DWORD len = GetModuleFileName(nullptr, module, MAX_PATH);
    ASSERT_GT(len, 0u);
    const CString folder = winport::GetProgramFolder();
    EXPECT_EQ(CString(module).Left(folder.GetLength()), folder);
    EXPECT_EQ(folder.Right(1), "\\");
    // Takes a native path, and the getter hands back its Windows form with a closing backslash.
    // The folder is set back to null right after the check, so this one does not carry over into
    // other tests.
    winport::SetProgramFolder(m_native.c_str());
    EXPECT_STREQ(winport::GetProgramFolder(), winport::WindowsPath(m_native + "/"));
    winport::SetProgramFolder(nullptr);

    char temp[MAX_PATH];
    // The prefix is cut to three letters, quendry to que. Number 0 asks the call to pick a free
    // number, create the file and return the number, which stands in hexadecimal in the name.
    const UINT n = GetTempFileName("T:\\", "quendry", 0, temp);
    ASSERT_NE(n, 0u);
    EXPECT_STREQ(temp, AfxFormat("T:\\que%X.TMP", n));
    EXPECT_TRUE(PathFileExists(temp));
    // A number other than 0 is used as given, so 0x1A2B with the prefix ab makes ab1A2B, and the
    // missing backslash after T: is added.
    EXPECT_EQ(GetTempFileName("T:", "ab", 0x1A2B, temp), 0x1A2Bu);
    EXPECT_STREQ(temp, "T:\\ab1A2B.TMP");

    ULARGE_INTEGER freeBytes, total;
    EXPECT_TRUE(GetDiskFreeSpaceEx("T:\\", &freeBytes, &total, nullptr));
    EXPECT_GT(total.QuadPart, 0u);

    EXPECT_TRUE(CreateDirectory("T:\\Out", nullptr));
    EXPECT_FALSE(CreateDirectory("T:\\out", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileAttributes("T:\\OUT") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    std::ofstream(Native("a.txt")) << "abc";
    // TRUE means fail if the target exists: the first call makes b.txt, and the same call again is
    // refused.
    EXPECT_TRUE(CopyFile("T:\\a.txt", "T:\\Out\\b.txt", TRUE));
    EXPECT_FALSE(CopyFile("T:\\a.txt", "T:\\Out\\b.txt", TRUE));
    EXPECT_FALSE(MoveFile("T:\\a.txt", "T:\\Out\\B.TXT")); // the target exists
    EXPECT_TRUE(MoveFile("T:\\a.txt", "T:\\Out\\c.txt"));
    EXPECT_TRUE(DeleteFile("T:\\Out\\c.txt"));
    EXPECT_FALSE(DeleteFile("T:\\Out\\c.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes("T:\\Out\\c.txt"), INVALID_FILE_ATTRIBUTES);
}

// A copy that fails part way (a full disk) leaves the file that was at the destination byte for byte and
// nothing beside it; one that succeeds replaces it whole, with the source's bytes.
TEST_F(PathsTest, ACopyThatFailsLeavesTheDestinationAsItWas) {
    const std::string big(200000, 'n');
    std::ofstream(Native("new.dat"), std::ios::binary) << big;
    const std::string old = "the job the user had\r\n";
    for (const bool shellCopy : {false, true}) {
        std::ofstream(Native("job.dat"), std::ios::binary) << old;
        {
            // The source has 200000 bytes, so under this limit a copy can write no more than half.
            // The limit ends with the block, so the checks after it and the next round's setup run
            // without it.
            FileSizeLimit disk(100000);
            if (shellCopy) {
                // SHFileOperation reads lists of names that end in two zeros; the written one and
                // the literal's own make the pair.
                const char from[] = "T:\\new.dat\0", to[] = "T:\\job.dat\0";
                SHFILEOPSTRUCT op{};
                op.wFunc = FO_COPY;
                op.pFrom = from;
                op.pTo = to;
                op.fFlags = FOF_NOCONFIRMATION;
                EXPECT_NE(SHFileOperation(&op), 0);
            } else {
                EXPECT_FALSE(CopyFile("T:\\new.dat", "T:\\job.dat", FALSE));
            }
        }
        std::ifstream in(Native("job.dat"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old) << shellCopy;
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_native)) {
            (void)entry;
            ++files;
        }
        // new.dat and job.dat make two; a leftover temporary file would make three.
        EXPECT_EQ(files, 2u) << shellCopy; // no half copy beside them
    }
    EXPECT_TRUE(CopyFile("T:\\new.dat", "T:\\job.dat", FALSE));
    std::ifstream in(Native("job.dat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), big);
    EXPECT_FALSE(CopyFile("T:\\new.dat", "T:\\job.dat", TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
}

// A copy over a file the user had keeps that file's rights, refuses a read-only one, and writes through a
// link to the file it names.
TEST_F(PathsTest, ACopyOverAFileKeepsItsRightsRefusesReadOnlyAndFollowsLinks) {
    std::ofstream(Native("new.dat"), std::ios::binary) << "new";
    std::ofstream(Native("job.dat"), std::ios::binary) << "old";
    // 0640 differs from the 0644 a new file gets under the usual umask, so finding it again shows
    // that the old file's rights were kept.
    ASSERT_EQ(::chmod(Native("job.dat").c_str(), 0640), 0);
    EXPECT_TRUE(CopyFile("T:\\new.dat", "T:\\job.dat", FALSE));
    struct stat st {};
    ASSERT_EQ(::stat(Native("job.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    std::ofstream(Native("kept.dat"), std::ios::binary) << "kept";
    ASSERT_EQ(::chmod(Native("kept.dat").c_str(), 0444), 0);
    EXPECT_FALSE(CopyFile("T:\\new.dat", "T:\\kept.dat", FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    std::ifstream kept(Native("kept.dat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");

    std::ofstream(Native("target.dat"), std::ios::binary) << "old";
    ASSERT_EQ(::symlink(Native("target.dat").c_str(), Native("link.dat").c_str()), 0);
    EXPECT_TRUE(CopyFile("T:\\new.dat", "T:\\link.dat", FALSE));
    // Renaming a finished copy over the link's own name would have turned it into an ordinary file
    // and left target.dat with the old text.
    EXPECT_TRUE(std::filesystem::is_symlink(Native("link.dat")));
    std::ifstream target(Native("target.dat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "new");
}

// A move that would replace a read-only file is refused and the file kept, as a copy over it is.
TEST_F(PathsTest, AMoveOverAReadOnlyFileIsRefused) {
    std::ofstream(Native("new.dat"), std::ios::binary) << "new";
    std::ofstream(Native("kept.dat"), std::ios::binary) << "kept";
    ASSERT_EQ(::chmod(Native("kept.dat").c_str(), 0444), 0);
    // The flag allows replacing, so the refusal comes from the read-only mode. A bare native
    // rename checks the directory's rights and not the target file's, so the mode has to be looked
    // at separately.
    EXPECT_FALSE(MoveFileEx("T:\\new.dat", "T:\\kept.dat", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    std::ifstream kept(Native("kept.dat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    EXPECT_TRUE(std::filesystem::exists(Native("new.dat")));
    // Giving back the write right is the sole change before the same call succeeds, which ties the
    // refusal to it.
    ASSERT_EQ(::chmod(Native("kept.dat").c_str(), 0644), 0);
    EXPECT_TRUE(MoveFileEx("T:\\new.dat", "T:\\kept.dat", MOVEFILE_REPLACE_EXISTING));
}
