#include "filesizelimit.h"
#include "unusualfiles.h"
#include "wintestdir.h"
#include "winport/savefile.h"
#include "winport/openfile.h"

#include <functional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

using FileTest = WinTestDir;

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TEST_F(FileTest, OpenModesReadWriteSeekAndLength) {
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open("T:\\missing.dat", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_STREQ(error.m_strFileName, "T:\\missing.dat");

    ASSERT_TRUE(f.Open("T:\\a.dat", CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite));
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetPosition(), 10u);
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 4u); // the end of the file is not an error
    EXPECT_STREQ(buf, "6789");
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    EXPECT_STREQ(f.GetFileName(), "a.dat");
    EXPECT_STREQ(f.GetFileTitle(), "a");
    f.Close();

    // modeNoTruncate keeps the contents; without it modeCreate empties the file.
    ASSERT_TRUE(f.Open("T:\\A.DAT", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(f.SeekToEnd(), 3u);
    f.Write("x", 1);
    f.Close();
    EXPECT_EQ(ReadAll(Native("a.dat")), "012x");
    ASSERT_TRUE(f.Open("T:\\a.dat", CFile::modeCreate | CFile::modeWrite));
    f.Close();
    EXPECT_EQ(ReadAll(Native("a.dat")), "");

    CFile::Rename("T:\\a.dat", "T:\\b.dat");
    CFileStatus status;
    EXPECT_TRUE(CFile::GetStatus("T:\\b.dat", status));
    EXPECT_EQ(status.m_size, 0u);
    CFile::Remove("T:\\b.dat");
    EXPECT_FALSE(CFile::GetStatus("T:\\b.dat", status));
}

TEST_F(FileTest, FileErrorsThrowPointersWithTheirCause) {
    CFile f("T:\\ro.dat", CFile::modeCreate | CFile::modeRead);
    int cause = -1;
    try {
        f.Write("x", 1);
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CFileException::accessDenied);

    TRY {
        f.Seek(-1, CFile::begin);
        FAIL() << "seeking before the start must throw";
    }
    CATCH(CFileException, e) {
        cause = e->m_cause; // deleted by the macros
    }
    END_CATCH
    EXPECT_EQ(cause, CFileException::badSeek);

    EXPECT_TRUE(ThrowsPointer<CFileException>([&] { CFile("T:\\no\\such.dat", CFile::modeRead); }));
    try {
        CFile::Remove("T:\\nothing.dat");
    } catch (CException* e) {
        char text[200];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_NE(std::string(text).find("nothing.dat"), std::string::npos);
        e->Delete();
    }
}

// Writes are gathered in the object's buffer; everything that looks at the file sees them, and a write
// that fails once the buffer goes to the system is reported by the call that sent it.
TEST_F(FileTest, GatheredWritesAreSeenByEveryCallAndFailuresReachClose) {
    CFile f("T:\\lines.txt", CFile::modeCreate | CFile::modeReadWrite);
    std::string expected;
    for (int i = 0; i < 150000; ++i) { // 150 000 short lines: several buffers' worth at the largest size
        const std::string line = "G01 X" + std::to_string(i) + " Y1.000\r\n";
        f.Write(line.data(), (UINT)line.size());
        expected += line;
        if (i == 10) { // position, length and a seek to the end count the pending bytes without handing them over
            EXPECT_EQ(f.GetPosition(), (ULONGLONG)expected.size());
            EXPECT_EQ(f.GetLength(), (ULONGLONG)expected.size());
            EXPECT_EQ(f.SeekToEnd(), (ULONGLONG)expected.size());
            EXPECT_EQ(ReadAll(Native("lines.txt")).size(), 0u);
        }
    }
    EXPECT_EQ(f.GetPosition(), (ULONGLONG)expected.size());
    std::string big(CFile::kWriteBuffer + 7, 'b'); // a block larger than the buffer goes straight through
    f.Write(big.data(), (UINT)big.size());
    expected += big;
    f.Write("end", 3);
    expected += "end";
    EXPECT_EQ(f.GetLength(), (ULONGLONG)expected.size());
    f.Seek(0, CFile::begin);
    char head[4] = {};
    EXPECT_EQ(f.Read(head, 3), 3u);
    EXPECT_STREQ(head, "G01");
    f.SeekToEnd();
    f.Write("!", 1);
    expected += "!";
    // Bytes pending inside a longer file: the length and the end are the system's, reached after them.
    f.Seek(3, CFile::begin);
    f.Write("02", 2);
    expected.replace(3, 2, "02");
    EXPECT_EQ(f.GetLength(), (ULONGLONG)expected.size());
    EXPECT_EQ(f.SeekToEnd(), (ULONGLONG)expected.size());
    f.Write("?", 1);
    expected += "?";
    f.Close();
    EXPECT_EQ(ReadAll(Native("lines.txt")), expected);

    { // the destructor writes what is pending
        CFile g("T:\\dropped.txt", CFile::modeCreate | CFile::modeWrite);
        g.Write("kept", 4);
    }
    EXPECT_EQ(ReadAll(Native("dropped.txt")), "kept");

    CFile full;
    ASSERT_TRUE(full.Open("/dev/full", CFile::modeWrite));
    full.Write("x", 1); // pending: nothing has failed yet
    EXPECT_TRUE(ThrowsPointer<CFileException>([&] { full.Close(); }));
    EXPECT_FALSE(full.IsOpen());
}

TEST_F(FileTest, StdioFileWritesCrLfInTextMode) {
    {
        CStdioFile f("T:\\t.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("one\ntwo\n");
        f.WriteString("three");
    }
    EXPECT_EQ(ReadAll(Native("t.txt")), "one\r\ntwo\r\nthree");
    CStdioFile f("T:\\t.txt", CFile::modeRead);
    std::vector<std::string> lines;
    CString line;
    while (f.ReadString(line))
        lines.push_back(line.GetString());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    f.SeekToBegin();
    char buf[16];
    EXPECT_STREQ(f.ReadString(buf, sizeof buf), "one\n");
    f.Close();

    CStdioFile b("T:\\b.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    b.WriteString("a\n");
    b.Close();
    EXPECT_EQ(ReadAll(Native("b.txt")), "a\n");
}

TEST_F(FileTest, FileFindListsMatchesInOrder) {
    for (const char* n : {"b.TXT", "a.txt", "c.dat"})
        std::ofstream(Native(n)) << "12";
    std::filesystem::create_directory(Native("dir.txt"));
    CFileFind find;
    std::vector<std::string> names;
    for (BOOL more = find.FindFile("T:\\*.txt"); more;) {
        more = find.FindNextFile();
        names.push_back(std::string(find.GetFileName()) + (find.IsDirectory() ? "/" : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.TXT", "dir.txt/"}));
    EXPECT_STREQ(find.GetFilePath(), "T:\\dir.txt");
    EXPECT_FALSE(find.FindFile("T:\\*.none"));
}

TEST_F(FileTest, SaveFileReplacesTheTargetOnlyWhenWhollyWritten) {
    { std::ofstream(Native("keep.dat"), std::ios::binary) << "old contents"; }
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(m_native), {}); };
    // Written and closed: the new bytes in place, nothing beside them.
    {
        CSaveFile f;
        ASSERT_TRUE(f.Open("T:\\keep.dat"));
        f.Write("new", 3);
        EXPECT_EQ(ReadAll(Native("keep.dat")), "old contents"); // not yet in place
        f.Close();
    }
    EXPECT_EQ(ReadAll(Native("keep.dat")), "new");
    EXPECT_EQ(entries(), 1);
    // Abandoned (an exception between the writes): the old file stays, the temporary one goes.
    {
        CSaveFile f;
        ASSERT_TRUE(f.Open("T:\\keep.dat"));
        f.Write("half", 4);
    }
    EXPECT_EQ(ReadAll(Native("keep.dat")), "new");
    EXPECT_EQ(entries(), 1);
    // A full disk: Write or, for bytes still gathered in the buffer, Close throws; the old file stays.
    {
        CSaveFile f;
        ASSERT_TRUE(f.Open("T:\\keep.dat"));
        const std::string big(8192, 'x');
        {
            FileSizeLimit full(4096);
            EXPECT_TRUE(ThrowsPointer<CFileException>([&] {
                f.Write(big.data(), (UINT)big.size());
                f.Close();
            }));
        }
        f.Abort();
    }
    EXPECT_EQ(ReadAll(Native("keep.dat")), "new");
    EXPECT_EQ(entries(), 1);
    // A copy to change part of the file: the old bytes first, the target unchanged until Close.
    {
        CSaveFile f;
        ASSERT_TRUE(f.OpenCopy("T:\\keep.dat"));
        f.Seek(1, CFile::begin);
        f.Write("E", 1);
        EXPECT_EQ(ReadAll(Native("keep.dat")), "new");
        f.Close();
    }
    EXPECT_EQ(ReadAll(Native("keep.dat")), "nEw");
    {
        CSaveFile f;
        ASSERT_TRUE(f.OpenCopy("T:\\fresh.dat")); // none yet: an empty copy
        EXPECT_EQ(f.GetLength(), 0u);
        std::filesystem::create_directory(Native("folder.dat"));
        EXPECT_FALSE(f.OpenCopy("T:\\folder.dat")); // there, but not a file to copy
    }
    EXPECT_EQ(entries(), 2);
    // A folder that is not there: Open fails and names the target.
    CSaveFile f;
    CFileException error;
    EXPECT_FALSE(f.Open("T:\\no\\keep.dat", 0, &error));
    EXPECT_STREQ(error.m_strFileName, "T:\\no\\keep.dat");
}

// A name the user chose may be a named pipe, a device or a folder. Every way the layer opens a file refuses
// what it cannot read to an end, at once (a pipe with no writer would block a plain open for ever), and a
// regular file still opens through each.
TEST_F(FileTest, PipesDevicesAndFoldersAreRefusedByEveryOpenWithoutWaiting) {
    ASSERT_TRUE(qdtest::MakeFifo(Native("pipe.txt")));
    std::filesystem::create_directory(Native("folder.txt"));
    { std::ofstream(Native("plain.txt"), std::ios::binary) << "[s]\r\nk=v\r\n"; }
    { std::ofstream(Native("source.txt"), std::ios::binary) << "[s]\r\nk=v\r\n"; }
    const qdtest::HangGuard guard(20);

    struct Opener {
        const char* how;
        bool forWriting;
        std::function<bool(const std::string& windowsPath, const std::string& native)> open; // true: opened
    };
    const Opener openers[] = {
        {"CFile read", false, [](const std::string& w, const std::string&) {
             CFile f;
             CFileException error;
             const bool opened = f.Open(w.c_str(), CFile::modeRead, &error) != FALSE;
             return opened;
         }},
        {"CStdioFile read", false, [](const std::string& w, const std::string&) {
             CStdioFile f;
             return f.Open(w.c_str(), CFile::modeRead | CFile::typeText) != FALSE;
         }},
        {"CFile write", true, [](const std::string& w, const std::string&) {
             CFile f;
             return f.Open(w.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite) != FALSE;
         }},
        {"CreateFile read", false, [](const std::string& w, const std::string&) {
             HANDLE h = CreateFile(w.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
             const bool opened = h != INVALID_HANDLE_VALUE;
             if (opened)
                 CloseHandle(h);
             return opened;
         }},
        {"OpenFileStream rb", false, [](const std::string&, const std::string& n) {
             FILE* f = winport::OpenFileStream(n.c_str(), "rb");
             if (f)
                 fclose(f);
             return f != nullptr;
         }},
        {"OpenFileStream r+b", true, [](const std::string&, const std::string& n) {
             FILE* f = winport::OpenFileStream(n.c_str(), "r+b");
             if (f)
                 fclose(f);
             return f != nullptr;
         }},
        {"ReadWholeFile", false, [](const std::string& w, const std::string&) {
             std::string bytes;
             return winport::ReadWholeFile(w.c_str(), bytes, 1 << 20) == winport::WholeFile::Read;
         }},
        {"settings read", false, [](const std::string& w, const std::string&) {
             char value[16] = "";
             GetPrivateProfileString("s", "k", "none", value, sizeof value, w.c_str());
             return std::string(value) == "v";
         }},
        {"settings write", true, [](const std::string& w, const std::string&) {
             return WritePrivateProfileString("s", "k2", "w", w.c_str()) != FALSE;
         }},
        {"CopyFile from", false, [](const std::string& w, const std::string&) {
             return CopyFile(w.c_str(), "T:\\copy.txt", FALSE) != FALSE;
         }},
        {"CopyFile to", true, [](const std::string& w, const std::string&) {
             return CopyFile("T:\\source.txt", w.c_str(), FALSE) != FALSE;
         }},
    };
    for (const Opener& o : openers) {
        SCOPED_TRACE(o.how);
        EXPECT_TRUE(o.open("T:\\plain.txt", Native("plain.txt")));
        EXPECT_FALSE(o.open("T:\\pipe.txt", Native("pipe.txt")));
        EXPECT_FALSE(o.open("T:\\folder.txt", Native("folder.txt")));
        if (!o.forWriting) { // a device holds no file to read; one may still be written (/dev/null)
            EXPECT_FALSE(o.open("/dev/zero", "/dev/zero"));
        }
    }
    // Looking at a pipe's attributes does not wait on it either.
    EXPECT_NE(GetFileAttributes("T:\\pipe.txt"), INVALID_FILE_ATTRIBUTES);
    // The cause a refused pipe gives names what it is.
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open("T:\\pipe.txt", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::invalidFile);
    EXPECT_EQ(error.m_lOsError, (LONG)ERROR_BAD_FILE_TYPE);
    std::string bytes;
    EXPECT_EQ(winport::ReadWholeFile("T:\\pipe.txt", bytes, 100), winport::WholeFile::NotAFile);
    EXPECT_EQ(winport::ReadWholeFile("T:\\folder.txt", bytes, 100), winport::WholeFile::NotAFile);
    EXPECT_EQ(winport::ReadWholeFile("T:\\missing.txt", bytes, 100), winport::WholeFile::NotOpened);
    // A pipe is still a pipe: nothing was written into it or put in its place.
    struct stat st {};
    ASSERT_EQ(stat(Native("pipe.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A whole-file read is held to its limit before any memory is taken (an 8 GiB sparse file costs nothing),
// keeps nothing of a refused file, and a failed allocation is a refusal, not the end of the program.
TEST_F(FileTest, WholeFileReadsAreHeldToTheirLimitAndToMemory) {
    ASSERT_TRUE(qdtest::MakeSparseFile(Native("huge.txt"), off_t(8) << 30));
    { std::ofstream(Native("ten.txt"), std::ios::binary) << "0123456789"; }
    std::string bytes = "old";
    EXPECT_EQ(winport::ReadWholeFile("T:\\huge.txt", bytes, 256ull << 20), winport::WholeFile::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(winport::ReadWholeFile("T:\\ten.txt", bytes, 9), winport::WholeFile::TooLarge);
    EXPECT_EQ(winport::ReadWholeFile("T:\\ten.txt", bytes, 10), winport::WholeFile::Read);
    EXPECT_EQ(bytes, "0123456789");
    winport::FailWholeFileMemoryForTests(true);
    EXPECT_EQ(winport::ReadWholeFile("T:\\ten.txt", bytes, 10), winport::WholeFile::NoMemory);
    winport::FailWholeFileMemoryForTests(false);
    EXPECT_TRUE(bytes.empty());

    const struct {
        winport::WholeFile result;
        ULONGLONG limit;
        const char* text;
    } messages[] = {
        {winport::WholeFile::TooLarge, 256ull << 20, "it is larger than 256 MiB, the most a text import reads"},
        {winport::WholeFile::TooLarge, 1ull << 20, "it is larger than 1 MiB, the most a text import reads"},
        {winport::WholeFile::TooLarge, 1000, "it is larger than 1000 bytes, the most a text import reads"},
        {winport::WholeFile::NotAFile, 0, "it is not a file but a folder, a pipe or a device"},
        {winport::WholeFile::NoMemory, 0, "it needs more memory than there is"},
        {winport::WholeFile::NotOpened, 0, "it could not be read"},
        {winport::WholeFile::Read, 0, ""},
    };
    for (const auto& m : messages)
        EXPECT_STREQ((const char*)winport::WholeFileRefusal(m.result, m.limit, "a text import"), m.text);
}

// A settings file that is there but cannot be read whole (beyond its limit) is neither read nor written
// over: writing a key would otherwise replace every other key with nothing.
TEST_F(FileTest, SettingsFilesBeyondTheirLimitAreNotWrittenOver) {
    ASSERT_TRUE(qdtest::MakeSparseFile(Native("big.ini"), (off_t(4) << 20) + 1));
    char value[8] = "";
    EXPECT_EQ(GetPrivateProfileString("s", "k", "d", value, sizeof value, "T:\\big.ini"), 1u);
    EXPECT_STREQ(value, "d");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "T:\\big.ini"));
    struct stat st {};
    ASSERT_EQ(stat(Native("big.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, (off_t(4) << 20) + 1);
    // A missing file is still made by a write.
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", "T:\\new.ini"));
    EXPECT_EQ(ReadAll(Native("new.ini")), "[s]\r\nk=v\r\n");
}
