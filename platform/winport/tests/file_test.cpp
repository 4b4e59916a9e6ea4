#include "filesizelimit.h"
#include "wintestdir.h"
#include "winport/savefile.h"

#include <fstream>
#include <sstream>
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
    for (int i = 0; i < 5000; ++i) { // 5000 short lines: several buffers' worth
        const std::string line = "G01 X" + std::to_string(i) + " Y1.000\r\n";
        f.Write(line.data(), (UINT)line.size());
        expected += line;
        if (i == 10) {
            EXPECT_EQ(f.GetPosition(), (ULONGLONG)expected.size());
            EXPECT_EQ(f.GetLength(), (ULONGLONG)expected.size());
        }
    }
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
