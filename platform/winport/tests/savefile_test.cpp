// Replacing a user's file whole (CSaveFile, CopyFile, the settings files): as an unprivileged user of a
// shared machine, the file keeps its rights, owner and group, a read-only one is refused and kept, a link
// stays and its file is written, the longest names are saved, and two saves that meet leave one whole.
#include "savecopies.h"
#include "unprivileged.h"
#include "wintestdir.h"
#include "winport/codepage.h"
#include "winport/ini.h"
#include "winport/savefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const std::string kOld = "[s]\r\nk=old\r\n";
const std::string kNew = "[s]\r\nk=new\r\n";

// The ways the layer replaces a file; each writes kNew over kOld (or makes kNew), true when it says it did.
struct Writer {
    const char* name;
    std::function<bool(const CString& path)> save;
};

bool SaveWhole(const CString& path) { return qdtest::SaveWholeThroughCopy(path, kNew); }

bool SaveChange(const CString& path) {
    CSaveFile f;
    if (!f.OpenCopy(path))
        return false;
    try {
        if (f.GetLength() == 0)
            f.Write(kNew.data(), (UINT)kNew.size());
        else
            f.Seek(7, CFile::begin), f.Write("new", 3);
        f.Close();
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
    return true;
}

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"CSaveFile", SaveWhole},
        {"CSaveFile::OpenCopy", SaveChange},
        {"CopyFile", [](const CString& path) { return CopyFile("T:\\source.ini", path, FALSE) != FALSE; }},
        {"WritePrivateProfileString",
         [](const CString& path) { return WritePrivateProfileString("s", "k", "new", path) != FALSE; }},
    };
    return writers;
}

} // namespace

class SaveFileTest : public WinTestDir {
protected:
    // A file of the test folder given to owner and group with these rights.
    void Make(const std::string& name, mode_t mode, uid_t owner, gid_t group, const std::string& bytes = kOld) {
        WriteAll(Native(name), bytes);
        ASSERT_EQ(::chown(Native(name).c_str(), owner, group), 0) << name;
        ASSERT_EQ(::chmod(Native(name).c_str(), mode), 0) << name;
    }
};

// Every writer, as the unprivileged user: a file's rights, owner and group stay (0600, 0640, 0664, and a
// file of another user that the group may write); a read-only file is refused and kept; a link stays and
// the file it names is written; a file in a folder the user may not write is still saved; names of 251 and
// 255 bytes (and one of Chinese characters that just fits) are saved; no copy is left beside any of them.
TEST_F(SaveFileTest, AnUnprivilegedSaveKeepsRightsOwnerLinksAndReadOnlyMarks) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    const bool root = geteuid() == 0;
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    ASSERT_EQ(::mkdir(Native("real").c_str(), 0755), 0);
    ASSERT_EQ(::chown(Native("real").c_str(), me, group), 0);
    ASSERT_EQ(::mkdir(Native("locked").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Native("tmp").c_str(), 0700), 0);
    ASSERT_EQ(::chown(Native("tmp").c_str(), me, group), 0);
    Make("source.ini", 0644, me, group, kNew);

    struct Kept {
        std::string file; // native, below the test folder
        std::string windows;
        mode_t mode;
        uid_t owner;
        bool saved; // false: refused, the old bytes kept
    };
    std::vector<Kept> cases;
    for (size_t w = 0; w < Writers().size(); ++w) {
        const std::string tag = "w" + std::to_string(w);
        for (const mode_t mode : {0600, 0640, 0664}) {
            const std::string name = tag + "-" + std::to_string(mode) + ".ini";
            Make(name, mode, me, group);
            cases.push_back({name, "T:\\" + name, mode, me, true});
        }
        Make(tag + "-readonly.ini", 0444, me, group);
        cases.push_back({tag + "-readonly.ini", "T:\\" + tag + "-readonly.ini", 0444, me, false});
        Make("real/" + tag + "-target.ini", 0640, me, group);
        ASSERT_EQ(::symlink(("real/" + tag + "-target.ini").c_str(), Native(tag + "-link.ini").c_str()), 0);
        ASSERT_EQ(::lchown(Native(tag + "-link.ini").c_str(), me, group), 0);
        cases.push_back({"real/" + tag + "-target.ini", "T:\\" + tag + "-link.ini", 0640, me, true});
        if (root) { // another user's file that the group may write keeps its owner
            Make(tag + "-theirs.ini", 0664, me - 1, group);
            cases.push_back({tag + "-theirs.ini", "T:\\" + tag + "-theirs.ini", 0664, me - 1, true});
        }
        Make("locked/" + tag + ".ini", 0644, me, group);
        cases.push_back({"locked/" + tag + ".ini", "T:\\locked\\" + tag + ".ini", 0644, me, true});
        for (const size_t length : {251u, 255u}) {
            std::string name = tag + "-" + std::string(length - tag.size() - 5, 'n') + ".ini";
            cases.push_back({name, "T:\\" + name, 0, me, true});
        }
        // 82 characters of three bytes each: 253 bytes on the disk, 171 in the system code page.
        std::string wide = tag + "-";
        for (int i = 0; i < 82; ++i)
            wide += "\xE5\x88\x80";
        wide += ".ini";
        cases.push_back({wide, "T:\\" + winport::Utf8ToAcpString(wide), 0, me, true});
    }
    ASSERT_EQ(::chown(Native("locked").c_str(), me, group), 0);
    ASSERT_EQ(::chmod(Native("locked").c_str(), 0555), 0); // the files in it stay writable

    const size_t perWriter = cases.size() / Writers().size();
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        setenv("TMPDIR", Native("tmp").c_str(), 1);
        std::string found;
        const auto fail = [&](const Kept& c, const char* writer, const std::string& what) {
            found += std::string(writer) + " on " + c.file.substr(0, 40) + ": " + what + "\n";
        };
        for (size_t i = 0; i < cases.size(); ++i) {
            const Kept& c = cases[i];
            const Writer& writer = Writers()[i / perWriter];
            struct stat before {};
            const bool existed = ::stat(Native(c.file).c_str(), &before) == 0;
            const bool said = writer.save(c.windows.c_str());
            if (said != c.saved)
                fail(c, writer.name, said ? "a refused save said it succeeded" : "the save failed");
            const std::string bytes = ReadAll(Native(c.file));
            if (bytes != (c.saved ? kNew : kOld))
                fail(c, writer.name, "holds \"" + bytes + "\"");
            struct stat after {};
            if (::stat(Native(c.file).c_str(), &after) != 0) {
                fail(c, writer.name, "is gone");
                continue;
            }
            if (existed && (after.st_mode & 07777) != c.mode)
                fail(c, writer.name, "rights " + std::to_string(after.st_mode & 07777));
            if (existed && (after.st_uid != c.owner || after.st_gid != before.st_gid))
                fail(c, writer.name, "owner or group changed");
            if (existed && after.st_ino != before.st_ino && c.owner != ::geteuid())
                fail(c, writer.name, "another user's file was replaced, not written");
            if (qdtest::SaveCopiesBeside(Native(c.file)) != 0)
                fail(c, writer.name, "a copy was left beside it");
        }
        for (size_t w = 0; w < Writers().size(); ++w) {
            const std::string link = Native("w" + std::to_string(w) + "-link.ini");
            struct stat st {};
            if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
                found += std::string(Writers()[w].name) + ": the link was replaced\n";
        }
        if (std::distance(std::filesystem::directory_iterator(Native("tmp")), {}) != 0)
            found += "copies left in the temporary folder\n";
        return found;
    });
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
    ::chmod(Native("locked").c_str(), 0755);
}

// Two programs save one file at the same moment, released together, 60 times with each writer: the file is
// always one of the two versions whole, and a save that says it succeeded left its version or lost the race
// to the other whole one.
TEST_F(SaveFileTest, TwoSavesThatMeetLeaveOneWholeVersion) {
    const auto body = [](char fill, size_t size) {
        std::string bytes(size, fill);
        for (size_t i = 0; i < size; i += 4096)
            bytes[i] = char('0' + (i / 4096) % 10); // a row number, so that pieces of one cannot stand in for another
        return bytes;
    };
    const std::string a = body('a', (256u << 10) + 17), b = body('b', (64u << 10) + 5);
    WriteAll(Native("a.src"), a);
    WriteAll(Native("b.src"), b);
    const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> writers = {
        {"CSaveFile",
         [](const std::string& bytes) {
             CSaveFile f;
             if (!f.Open("T:\\mode.fst"))
                 return false;
             try {
                 for (size_t at = 0; at < bytes.size(); at += 65536) // in pieces, as a table is written
                     f.Write(bytes.data() + at, (UINT)std::min<size_t>(65536, bytes.size() - at));
                 f.Close();
             } catch (CFileException* e) {
                 e->Delete();
                 return false;
             }
             return true;
         }},
        {"CopyFile",
         [&](const std::string& bytes) {
             return CopyFile(bytes == a ? "T:\\a.src" : "T:\\b.src", "T:\\mode.fst", FALSE) != FALSE;
         }},
    };
    for (const auto& [name, save] : writers) {
        WriteAll(Native("mode.fst"), "the first version");
        // Two children, each saving its version once a round; a round starts when the parent writes a byte
        // to each child's pipe, one right after the other, and ends when both have answered on their own.
        constexpr int kRounds = 60;
        int go[2][2];
        int answer[2][2];
        pid_t children[2];
        std::fflush(nullptr);
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(::pipe(go[k]), 0);
            ASSERT_EQ(::pipe(answer[k]), 0);
            children[k] = ::fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                for (int j = 0; j < k; ++j) // the first child's ends stay the parent's alone
                    ::close(go[j][1]), ::close(answer[j][0]);
                for (int round = 0; round < kRounds; ++round) {
                    char c = 0;
                    ssize_t n;
                    while ((n = ::read(go[k][0], &c, 1)) < 0 && errno == EINTR) {
                    }
                    if (n != 1) // the parent gave up
                        _exit(1);
                    c = save(k == 0 ? a : b) ? 'y' : 'n';
                    if (::write(answer[k][1], &c, 1) != 1)
                        _exit(1);
                }
                _exit(0);
            }
            ::close(go[k][0]);
            ::close(answer[k][1]);
        }
        const auto release = [&] {
            for (int k = 0; k < 2; ++k)
                ::close(go[k][1]), ::close(answer[k][0]);
            for (int k = 0; k < 2; ++k) {
                int status = 0;
                ::waitpid(children[k], &status, 0);
            }
        };
        for (int round = 0; round < kRounds; ++round) {
            bool answered = ::write(go[0][1], "g", 1) == 1 && ::write(go[1][1], "g", 1) == 1;
            char said[2] = {};
            for (int k = 0; k < 2 && answered; ++k)
                answered = ::read(answer[k][0], &said[k], 1) == 1;
            if (!answered) {
                release();
                FAIL() << name << ", round " << round << ": a child did not answer";
            }
            const std::string now = ReadAll(Native("mode.fst"));
            if (now != a && now != b) {
                release();
                FAIL() << name << ", round " << round << ": neither version whole, " << now.size() << " bytes";
            }
            EXPECT_EQ(said[now == a ? 0 : 1], 'y') << name << ", round " << round << ": the kept version's save failed";
            EXPECT_EQ(qdtest::SaveCopiesBeside(Native("mode.fst")), 0) << name << ", round " << round;
        }
        release();
    }
}

// A copy that a killed save left is removed by the next save; one that a live save holds is not.
TEST_F(SaveFileTest, ACopyLeftByAKilledSaveGoesWithTheNextSave) {
    WriteAll(Native("table.fst"), "old");
    winport::FileReplacement live;
    ASSERT_EQ(live.Begin(Native("table.fst")), 0);
    WriteAll(Native("table.fst.abcdef.~sav"), "left by a save that was killed");
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("table.fst")), 2);
    ASSERT_TRUE(SaveWhole("T:\\table.fst"));
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("table.fst")), 1); // the live one
    ASSERT_EQ(::write(live.Descriptor(), "newest", 6), 6);
    EXPECT_EQ(live.Commit(), 0);
    EXPECT_EQ(ReadAll(Native("table.fst")), "newest");
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("table.fst")), 0);
}


// A link is written through wherever it leads: from a folder that is itself a link, by a relative path, and
// to a file whose name the system code page cannot spell (the copy is never reopened by a name in it).
TEST_F(SaveFileTest, ALinkIsWrittenThroughWhereverItLeads) {
    ASSERT_EQ(::mkdir(Native("real").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Native("other").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("real", Native("via").c_str()), 0);
    Make("source.ini", 0644, ::geteuid(), ::getegid(), kNew);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(m_native.c_str()), 0);
    struct Road {
        const char* what;
        std::string file;  // the file the link names, below the test folder
        std::string link;  // the link, below the test folder
        std::string to;    // what the link holds
        std::string saved; // the name the writer is given
    };
    std::string found;
    for (size_t w = 0; w < Writers().size(); ++w) {
        const std::string tag = std::to_string(w);
        const std::vector<Road> roads = {
            {"a file in a linked folder", "real/a" + tag + ".ini", "", "", "T:\\via\\a" + tag + ".ini"},
            {"a relative link in a linked folder", "other/b" + tag + ".ini", "real/b" + tag + ".ini",
             "../other/b" + tag + ".ini", "T:\\via\\b" + tag + ".ini"},
            {"a relative path through a relative link", "other/c" + tag + ".ini", "real/c" + tag + ".ini",
             "../other/c" + tag + ".ini", "real\\c" + tag + ".ini"},
            {"a link to a name outside the code page", "other/\xED\x95\x9C" + tag + ".ini", "d" + tag + ".ini",
             "other/\xED\x95\x9C" + tag + ".ini", "T:\\d" + tag + ".ini"},
        };
        for (const Road& r : roads) {
            Make(r.file, 0640, ::geteuid(), ::getegid());
            if (!r.link.empty()) {
                ASSERT_EQ(::symlink(r.to.c_str(), Native(r.link).c_str()), 0) << r.link;
            }
            const std::string where = std::string(Writers()[w].name) + ", " + r.what + ": ";
            if (!Writers()[w].save(r.saved.c_str()))
                found += where + "the save failed\n";
            if (ReadAll(Native(r.file)) != kNew)
                found += where + "the file holds the old bytes\n";
            struct stat st {};
            if (::stat(Native(r.file).c_str(), &st) != 0 || (st.st_mode & 07777) != 0640)
                found += where + "the rights changed\n";
            if (!r.link.empty() && (::lstat(Native(r.link).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)))
                found += where + "the link was replaced\n";
            if (qdtest::SaveCopiesBeside(Native(r.file)) != 0)
                found += where + "a copy was left\n";
        }
    }
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(found, "");
}
