// Saves that write into the user's file itself (a file with a second hard name, another user's file that
// the group may write, a writable file in a folder the user may not write): killed at every step, or
// failing at any write or sync, they leave a whole version under the file's name or where the user is
// told, which the next save never removes and puts right before it succeeds; readers of a file four
// programs save at once read one version whole; a save gives a file no access list it did not have and
// keeps its set-ID and sticky bits; a new copy takes the source's rights less the process's mask.
#include "inplacesave.h"
#include "savecopies.h"
#include "unprivileged.h"
#include "wintestdir.h"
#include "winport/ini.h"
#include "winport/openfile.h"
#include "winport/savefile.h"
#include "winport/scripted_user.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The ways the layer saves over a file; each writes its new version of kOld and says whether it did.
struct Writer {
    const char* name;
    std::function<bool(const CString& path)> save;
};

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"CSaveFile",
         [](const CString& path) {
             CSaveFile f;
             if (!f.Open(path))
                 return false;
             try {
                 for (size_t at = 0; at < kNew.size(); at += 50000)
                     f.Write(kNew.data() + at, (UINT)std::min<size_t>(50000, kNew.size() - at));
                 f.Close();
             } catch (CFileException* e) {
                 e->Delete();
                 return false;
             }
             return true;
         }},
        {"CSaveFile::OpenCopy",
         [](const CString& path) {
             CSaveFile f;
             if (!f.OpenCopy(path))
                 return false;
             try {
                 f.Seek(7, CFile::begin);
                 f.Write("new", 3);
                 f.Seek(0, CFile::end);
                 f.Write("q=2\r\n", 5);
                 f.Close();
             } catch (CFileException* e) {
                 e->Delete();
                 return false;
             }
             return true;
         }},
        {"CopyFile", [](const CString& path) { return CopyFile("T:\\source.ini", path, FALSE) != FALSE; }},
        {"WritePrivateProfileString",
         [](const CString& path) {
             return WritePrivateProfileString("s", "k", std::string(20000, 'n').c_str(), path) != FALSE;
         }},
    };
    return writers;
}

// What each writer's save makes of kOld.
std::string NewVersion(size_t writer) {
    switch (writer) {
    case 1: {
        std::string bytes = kOld;
        bytes.replace(7, 3, "new");
        return bytes + "q=2\r\n";
    }
    case 3:
        return Settings(std::string(20000, 'n'), 2500);
    default:
        return kNew;
    }
}

} // namespace

// Every writer on each road where it writes into the file itself, as the unprivileged user: killed at each
// step of the save (each write of a block into the file or its aside copy, each sync, the naming and the
// removal of the aside copy), the file holds one version whole, or holds a mix while the old version lies
// whole aside, and opening it then gives the old version back. Failing once at any step, the save says so
// and leaves the old version whole with nothing aside; failing at every step from one on, it says so and
// tells the user where the old version is kept whole. After each, the next save succeeds with its own
// version and leaves nothing aside and no copy.
TEST_F(InPlaceSaveTest, AWriteInPlaceCutAnywhereLeavesAWholeVersionThatTheNextSaveKeeps) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    InMemory();
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    OwnFolder("state");
    OwnFolder("tmp");
    OwnFolder("locked", 0755);
    Make("source.ini", 0644, me, group, kNew);

    struct Road {
        const char* what;
        std::string file; // below the test folder
    };
    std::vector<Road> roads;
    for (size_t w = 0; w < Writers().size(); ++w) {
        const std::string tag = "w" + std::to_string(w);
        Make(tag + "-linked.ini", 0644, me, group);
        ASSERT_EQ(::link(Native(tag + "-linked.ini").c_str(), Native(tag + "-second.ini").c_str()), 0);
        roads.push_back({"a file with a second name", tag + "-linked.ini"});
        Make("locked/" + tag + ".ini", 0644, me, group);
        roads.push_back({"a file in a folder the user may not write", "locked/" + tag + ".ini"});
        if (geteuid() == 0) {
            Make(tag + "-theirs.ini", 0664, me - 1, group);
            roads.push_back({"another user's file the group may write", tag + "-theirs.ini"});
        }
    }
    ASSERT_EQ(::chmod(Native("locked").c_str(), 0555), 0);
    const size_t perWriter = roads.size() / Writers().size();

    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        setenv("TMPDIR", Native("tmp").c_str(), 1);
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
        std::string found;
        for (size_t i = 0; i < roads.size(); ++i) {
            const size_t w = i / perWriter;
            const Writer& writer = Writers()[w];
            const std::string file = Native(roads[i].file);
            const CString windows = winport::WindowsPath(file);
            const std::string fresh = NewVersion(w);
            const std::string where = std::string(writer.name) + ", " + roads[i].what + ", ";
            // The next save after whatever happened: it succeeds, its version whole, nothing left over.
            const auto saveAgain = [&](const std::string& after) {
                if (ReadRaw(file) == fresh) // the save before ran to its end
                    Overwrite(file, kOld);
                if (!writer.save(windows))
                    found += where + after + ": the next save failed\n";
                else if (ReadRaw(file) != fresh)
                    found += where + after + ": the next save left " + std::to_string(ReadRaw(file).size()) +
                             " bytes\n";
                if (!AsideCopies(file, Native("state")).empty() || qdtest::SaveCopiesBeside(file) != 0)
                    found += where + after + ": something was left after the next save\n";
                Overwrite(file, kOld);
            };
            bool ranToItsEnd = false;
            for (int step = 1; !ranToItsEnd && step < 60; ++step) {
                const std::string at = "step " + std::to_string(step);
                // Killed.
                ranToItsEnd = !KilledAtStep(step, [&] { writer.save(windows); });
                const std::string now = ReadRaw(file);
                const std::vector<std::string> aside = AsideCopies(file, Native("state"));
                if (now != kOld && now != fresh && (aside.size() != 1 || ReadRaw(aside[0]) != kOld))
                    found += where + "killed at " + at + ": no whole version is left\n";
                if (step % 2 ==
                    0) { // opened before it is saved again: the old version, or the finished new one
                    std::string opened;
                    if (winport::ReadWholeFile(windows, opened, 1 << 20) != winport::WholeFile::Read ||
                        (opened != kOld && opened != fresh))
                        found += where + "killed at " + at + ": the open did not read a whole version\n";
                    if (!AsideCopies(file, Native("state")).empty())
                        found += where + "killed at " + at + ": the open left the old version aside\n";
                }
                saveAgain("killed at " + at);
                // Failing once at the step.
                int seen = 0;
                winport::SetSaveStepHookForTests([&](const char*) { return ++seen == step ? EIO : 0; });
                winport::user::ClearMessageBoxes();
                const bool said = writer.save(windows);
                winport::SetSaveStepHookForTests(nullptr);
                if (said != (seen < step))
                    found += where + "an error at " + at +
                             (said ? " was not told\n" : " failed a save that did not meet it\n");
                if (!said && (ReadRaw(file) != kOld || !AsideCopies(file, Native("state")).empty() ||
                              qdtest::SaveCopiesBeside(file) != 0 || !winport::user::MessageBoxes().empty()))
                    found += where + "an error at " + at + ": the old version was not left whole alone\n";
                saveAgain("an error at " + at);
                // Failing at the step and every one after it: the old version stays whole aside, the user
                // told where.
                seen = 0;
                winport::SetSaveStepHookForTests([&](const char*) { return ++seen >= step ? EIO : 0; });
                winport::user::ClearMessageBoxes();
                const bool saidAgain = writer.save(windows);
                winport::SetSaveStepHookForTests(nullptr);
                if (!saidAgain && ReadRaw(file) != kOld) {
                    const std::vector<std::string> kept = AsideCopies(file, Native("state"));
                    const auto boxes = winport::user::MessageBoxes();
                    if (kept.size() != 1 || ReadRaw(kept[0]) != kOld || boxes.size() != 1 ||
                        boxes[0].text.find(winport::WindowsPath(kept[0]).GetString()) == std::string::npos)
                        found += where + "errors from " + at +
                                 ": the user was not told where the old version is\n";
                }
                saveAgain("errors from " + at);
            }
            if (!ranToItsEnd)
                found += where + "the save never ran to its end\n";
        }
        std::error_code none;
        if (std::distance(std::filesystem::directory_iterator(Native("state/quendry/aside"), none), {}) > 0)
            found += "something was left in the user's own folder\n";
        return found;
    });
    ::chmod(Native("locked").c_str(), 0755);
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
}

// Four programs save one settings file that has a second name (so each save writes into the file itself,
// pausing between its blocks) and read it between their saves, 25 rounds each: every read finds one version
// whole (its value one of the five and its last section there), and the file ends as one version.
TEST_F(InPlaceSaveTest, ReadersOfASettingsFileFourProgramsSaveReadOneVersion) {
    // Each program's value is of its own length and spans several blocks, so a mix of two shows.
    const auto length = [](char c) { return c == 'x' ? size_t(50000) : size_t(70000 + 20000 * (c - 'a')); };
    const auto version = [&](char c) { return Settings(std::string(length(c), c), 1500); };
    InMemory();
    ASSERT_TRUE(Overwrite(Native("shared.ini"), version('x')));
    ASSERT_EQ(::link(Native("shared.ini").c_str(), Native("again.ini").c_str()), 0);
    std::vector<std::string> versions;
    for (const char c : {'x', 'a', 'b', 'c', 'd'})
        versions.push_back(version(c));
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    std::fflush(nullptr);
    for (int k = 0; k < 4; ++k) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0) // all start when the parent closes its end
                _exit(2);
            // Each block written into the file waits a little, so that the others read while it is half done.
            winport::SetSaveStepHookForTests([](const char* step) {
                if (std::strcmp(step, "write") == 0)
                    ::usleep(1000);
                return 0;
            });
            const std::string mine(length(char('a' + k)), char('a' + k));
            std::vector<char> value(200000);
            for (int round = 0; round < 25; ++round) {
                if (!WritePrivateProfileString("s", "k", mine.c_str(), "T:\\shared.ini"))
                    _exit(3);
                const DWORD n = GetPrivateProfileString("s", "k", "", value.data(), (DWORD)value.size(),
                                                        "T:\\shared.ini");
                if (n == 0 || n != length(value[0]) ||
                    std::string(n, value[0]) != std::string(value.data(), n) ||
                    GetPrivateProfileInt("end", "z", 0, "T:\\shared.ini") != 1)
                    _exit(4);
                std::string whole;
                if (winport::ReadWholeFile("T:\\shared.ini", whole, 1 << 20) != winport::WholeFile::Read ||
                    whole.size() < 8 || whole != version(whole[7]))
                    _exit(5);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a program read or saved a file of no one version (status " << status << ")";
    }
    const std::string last = ReadRaw(Native("shared.ini"));
    EXPECT_NE(std::find(versions.begin(), versions.end(), last), versions.end());
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("shared.ini")), 0);
}

namespace {

// A POSIX access list as the system stores it: version 2, then entries of tag, rights and id.
std::string AccessList(const std::vector<std::tuple<uint16_t, uint16_t, uint32_t>>& entries) {
    std::string bytes(4, '\0');
    bytes[0] = 2;
    for (const auto& [tag, perm, id] : entries) {
        char entry[8];
        std::memcpy(entry, &tag, 2);
        std::memcpy(entry + 2, &perm, 2);
        std::memcpy(entry + 4, &id, 4);
        bytes.append(entry, 8);
    }
    return bytes;
}

constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFFu;

std::string AccessListOf(const std::string& path) {
    char value[512];
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
    return n < 0 ? std::string() : std::string(value, (size_t)n);
}

} // namespace

// A folder whose default access list lets another user read and write: a 0640 file with no list of its own
// has none after any writer saved it (its rights unchanged), and one with its own list has exactly that
// list, on the rename road and where the file is written in place.
TEST_F(InPlaceSaveTest, ASaveGivesTheFileExactlyItsOwnAccessList) {
    const uint32_t other = 4321;
    ASSERT_EQ(::mkdir(Native("shared").c_str(), 0755), 0);
    const std::string folderList = AccessList({{kUserObj, 6, kNoId},
                                               {kUser, 6, other},
                                               {kGroupObj, 4, kNoId},
                                               {kMask, 6, kNoId},
                                               {kOther, 0, kNoId}});
    if (::setxattr(Native("shared").c_str(), "system.posix_acl_default", folderList.data(), folderList.size(),
                   0) != 0)
        GTEST_SKIP() << "this file system keeps no access lists: " << std::strerror(errno);
    const std::string ownList = AccessList({{kUserObj, 6, kNoId},
                                            {kUser, 4, other + 1},
                                            {kGroupObj, 4, kNoId},
                                            {kMask, 4, kNoId},
                                            {kOther, 0, kNoId}});
    ASSERT_TRUE(Overwrite(Native("source.ini"), kNew));
    std::string found;
    for (size_t w = 0; w < Writers().size(); ++w) {
        for (const bool own : {false, true}) {
            for (const bool linked : {false, true}) {
                const std::string name = "shared/w" + std::to_string(w) + (own ? "-own" : "-none") +
                                         (linked ? "-linked" : "") + ".ini";
                ASSERT_TRUE(Overwrite(Native(name), kOld));
                ASSERT_EQ(::removexattr(Native(name).c_str(), "system.posix_acl_access") == 0 ||
                              errno == ENODATA,
                          true);
                ASSERT_EQ(::chmod(Native(name).c_str(), 0640), 0);
                if (own) {
                    ASSERT_EQ(::setxattr(Native(name).c_str(), "system.posix_acl_access", ownList.data(),
                                         ownList.size(), 0),
                              0);
                }
                if (linked) {
                    ASSERT_EQ(::link(Native(name).c_str(), Native(name + ".second").c_str()), 0);
                }
                const std::string where = std::string(Writers()[w].name) + " on " + name + ": ";
                if (!Writers()[w].save(winport::WindowsPath(Native(name))))
                    found += where + "the save failed\n";
                if (AccessListOf(Native(name)) != (own ? ownList : std::string()))
                    found += where + "the access list changed\n";
                struct stat st {};
                if (::stat(Native(name).c_str(), &st) != 0 || (st.st_mode & 07777) != 0640)
                    found += where + "the rights changed\n";
            }
        }
    }
    EXPECT_EQ(found, "");
}

// Files of 02775, 04755 and 01664 keep those rights when every writer saves them, as their owner (also
// through a second name, written in place) and as the administrator.
TEST_F(InPlaceSaveTest, SetIdAndStickyBitsStayThroughASave) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    OwnFolder("state");
    Make("source.ini", 0644, me, group, kNew);
    struct Case {
        std::string file;
        mode_t mode;
    };
    std::vector<Case> cases;
    for (size_t w = 0; w < Writers().size(); ++w)
        for (const mode_t mode : {02775, 04755, 01664})
            for (const char* how : {"", "-linked"}) {
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(mode) + how + ".ini";
                Make(name, mode, me, group);
                if (*how) {
                    ASSERT_EQ(::link(Native(name).c_str(), Native(name + ".second").c_str()), 0);
                }
                cases.push_back({name, mode});
            }
    const auto saveAll = [&](const char* who) {
        std::string found;
        for (size_t i = 0; i < cases.size(); ++i) {
            const Writer& writer = Writers()[i / (cases.size() / Writers().size())];
            Overwrite(Native(cases[i].file), kOld);
            ::chmod(Native(cases[i].file).c_str(), cases[i].mode); // a write by hand drops them
            struct stat st {};
            ::stat(Native(cases[i].file).c_str(), &st);
            if ((st.st_mode & 07777) != cases[i].mode)
                continue; // this system would not let the owner set them
            if (!writer.save(winport::WindowsPath(Native(cases[i].file))))
                found +=
                    std::string(who) + ", " + writer.name + " on " + cases[i].file + ": the save failed\n";
            ::stat(Native(cases[i].file).c_str(), &st);
            if ((st.st_mode & 07777) != cases[i].mode)
                found += std::string(who) + ", " + writer.name + " on " + cases[i].file + ": rights " +
                         std::to_string(st.st_mode & 07777) + "\n";
        }
        return found;
    };
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
        return saveAll("the owner");
    });
    if (run.ran) {
        EXPECT_EQ(run.failures, "");
    }
    if (geteuid() == 0) {
        EXPECT_EQ(saveAll("the administrator"), "");
    }
}

// CopyFile to a new file gives it the source's rights less the process's mask, as a copy on this system.
TEST_F(InPlaceSaveTest, ANewCopyTakesTheSourcesRightsLessTheMask) {
    struct Case {
        mode_t mask, source, copy;
    };
    const Case cases[] = {{077, 0644, 0600}, {022, 0755, 0755}, {027, 0666, 0640}, {0, 0640, 0640}};
    const mode_t before = ::umask(022);
    std::string found;
    int n = 0;
    for (const Case& c : cases) {
        const std::string source = "s" + std::to_string(n), copy = "c" + std::to_string(n++);
        ASSERT_TRUE(Overwrite(Native(source), kOld));
        ASSERT_EQ(::chmod(Native(source).c_str(), c.source), 0);
        ::umask(c.mask);
        const bool copied = CopyFile(("T:\\" + source).c_str(), ("T:\\" + copy).c_str(), TRUE) != FALSE;
        ::umask(022);
        struct stat st {};
        if (!copied || ::stat(Native(copy).c_str(), &st) != 0 || (st.st_mode & 07777) != c.copy)
            found += "mask " + std::to_string(c.mask) + ", source " + std::to_string(c.source) + ": rights " +
                     std::to_string(st.st_mode & 07777) + "\n";
    }
    ::umask(before);
    EXPECT_EQ(found, "");
}

// Old bytes kept aside by a cut save of a file that was removed since are never written over a new file
// that took its inode (beside it under its name, or in the user's own folder): the new file is opened and
// saved as it is, and the old bytes stay where they were.
TEST_F(InPlaceSaveTest, OldBytesOfARemovedFileNeverGoIntoANewOneOfItsInode) {
    ASSERT_TRUE(Overwrite(Native("new.ini"), kNew));
    struct stat st {};
    ASSERT_EQ(::stat(Native("new.ini").c_str(), &st), 0);
    struct statx born {};
    if (::statx(AT_FDCWD, Native("new.ini").c_str(), 0, STATX_BTIME, &born) != 0 ||
        !(born.stx_mask & STATX_BTIME))
        GTEST_SKIP() << "this file system keeps no birth times";
    ASSERT_EQ(::mkdir(Native("state").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(Native("state/quendry").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(Native("state/quendry/aside").c_str(), 0700), 0);
    const std::string asides[] = {
        Native("new.ini." + std::to_string(st.st_ino) + ".~old"),
        Native("state/quendry/aside/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) +
               ".~old"),
    };
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const std::string& aside : asides) {
        ASSERT_TRUE(Overwrite(aside, kOld));
        ASSERT_EQ(::chmod(aside.c_str(), 0600), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, aside.c_str(), anHourAgo, 0), 0); // written before the file was made
        std::string opened;
        ASSERT_EQ(winport::ReadWholeFile("T:\\new.ini", opened, 1 << 20), winport::WholeFile::Read);
        EXPECT_EQ(opened, kNew) << aside;
        EXPECT_TRUE(Writers()[0].save("T:\\new.ini")) << aside;
        EXPECT_EQ(ReadRaw(Native("new.ini")), kNew) << aside;
        EXPECT_EQ(ReadRaw(aside), kOld) << aside;
        ::unlink(aside.c_str());
    }
}

// A mark on the file (which anyone who may write the file can set) never puts bytes back nor gives rights,
// whatever it names: a copy beside the file, another user's copy, another file, with set-ID rights. With the
// mark and no record of the user's own the open is refused, told, and the file, the named copy and a
// private file stay exactly as they were; with the mark taken off, the file reads as it is.
TEST_F(InPlaceSaveTest, AMarkAloneNeverPutsBytesBackNorGivesRights) {
    const std::string file = Native("new.ini");
    ASSERT_TRUE(Overwrite(file, kNew));
    ASSERT_EQ(::chmod(file.c_str(), 0755), 0);
    if (::setxattr(file.c_str(), "user.quendry.cutwrite", "x", 1, 0) != 0)
        GTEST_SKIP() << "this file system keeps no marks of a user's";
    ::removexattr(file.c_str(), "user.quendry.cutwrite");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const std::string beside = file + "." + std::to_string(st.st_ino) + ".~old";
    const std::string secret = Native("secret");
    ASSERT_TRUE(Overwrite(secret, "what only its owner may read"));
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    ASSERT_TRUE(Overwrite(beside, kOld));
    struct Case {
        const char* what;
        std::string mark;
        uid_t copyOwner;
    };
    const Case cases[] = {{"no mark", "", 0},
                          {"a mark naming another file", "755 " + secret, 0},
                          {"a mark naming another user's copy", "755 " + beside, 54321},
                          {"a mark naming the user's copy with set-ID rights", "4755 " + beside, 0},
                          {"a mark naming it with every right", "6777 " + beside, 0},
                          {"a mark of no form", "x", 0}};
    std::string found;
    for (const Case& c : cases) {
        ASSERT_EQ(::chown(beside.c_str(), c.copyOwner, c.copyOwner), 0);
        if (!c.mark.empty()) {
            ASSERT_EQ(::setxattr(file.c_str(), "user.quendry.cutwrite", c.mark.data(), c.mark.size(), 0), 0);
        }
        winport::user::ClearMessageBoxes();
        std::string bytes;
        const winport::WholeFile read = winport::ReadWholeFile("T:\\new.ini", bytes, 1 << 20);
        if (c.mark.empty() ? read != winport::WholeFile::Read || bytes != kNew
                           : read == winport::WholeFile::Read || winport::user::MessageBoxes().size() != 1)
            found += std::string(c.what) + ": the open read the file or was not told\n";
        ::stat(file.c_str(), &st);
        if (ReadRaw(file) != kNew || (st.st_mode & 07777) != 0755 || ReadRaw(beside) != kOld ||
            ReadRaw(secret) != "what only its owner may read")
            found += std::string(c.what) + ": a file changed\n";
        ::removexattr(file.c_str(), "user.quendry.cutwrite");
        if (winport::ReadWholeFile("T:\\new.ini", bytes, 1 << 20) != winport::WholeFile::Read || bytes != kNew)
            found += std::string(c.what) + ": without the mark the file was not read as it is\n";
    }
    EXPECT_EQ(found, "");
}
