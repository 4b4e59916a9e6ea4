// Programs and threads that write one settings file at once, through every writer of one (the profile
// calls, the application profile, the registry kept in the file): each keeps every key it wrote and every
// call says it succeeded, on every road a save of the file takes (replaced by a rename, written into
// itself, made new) and whatever name each writer gives it. A writer that cannot get the file's lock
// within its time fails and changes nothing.
#include "programsatonce.h"
#include "savecopies.h"
#include "unprivileged.h"
#include "wintestdir.h"
#include "winport/clock.h"
#include "winport/folderlock.h"
#include "winport/ini.h"
#include "winport/registry.h"
#include "winport/savefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kKeys = 60; // each writer's

std::string KeyName(int writer, int i) {
    return "w" + std::to_string(writer) + "k" + std::to_string(i);
}
std::string Value(int writer, int i) {
    return std::to_string(writer * 1000 + i);
}

// Writer k's keys, each through the k-th way of writing a settings file (by k % 3): the profile call with
// the file named, the application profile, the registry; k % 3 also picks the spelling of the file.
// The calls that did not say they succeeded.
int WriteKeys(int writer, const std::vector<CString>& spellings) {
    const CString& file = spellings[size_t(writer) % spellings.size()];
    int failed = 0;
    HKEY key = nullptr;
    if (writer % 3 == 2 && RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Writers", 0, nullptr, 0,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return kKeys;
    for (int i = 0; i < kKeys; ++i) {
        const std::string name = KeyName(writer, i), value = Value(writer, i);
        bool ok = false;
        switch (writer % 3) {
        case 0:
            ok = WritePrivateProfileString("keys", name.c_str(), value.c_str(), file);
            break;
        case 1:
            ok = WriteProfileString("keys", name.c_str(), value.c_str());
            break;
        default:
            ok = RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               DWORD(value.size() + 1)) == ERROR_SUCCESS;
        }
        failed += ok ? 0 : 1;
    }
    if (key)
        RegCloseKey(key);
    return failed;
}

// Runs writers 0..count-1 at once, as programs of their own or as threads of this one, with the
// application profile and the registry in the file of spellings[1] and [2]; what went wrong, each line
// after what. hadOther: the file held a key "x" of its own before, which must stay.
std::string WriteAtOnce(int count, bool threads, const std::vector<CString>& spellings, bool hadOther,
                        const std::string& what) {
    winport::SetAppProfileFile(spellings[1 % spellings.size()]);
    winport::SetRegistryFile(spellings[2 % spellings.size()]);
    std::string found;
    if (threads) {
        std::atomic<bool> go{false};
        std::vector<int> failed(size_t(count), 0);
        std::vector<std::thread> writers;
        for (int k = 0; k < count; ++k)
            writers.emplace_back([&, k] {
                while (!go)
                    std::this_thread::yield();
                failed[size_t(k)] = WriteKeys(k, spellings);
            });
        go = true;
        for (auto& t : writers)
            t.join();
        for (int k = 0; k < count; ++k)
            if (failed[size_t(k)])
                found += what + "writer " + std::to_string(k) + ": " + std::to_string(failed[size_t(k)]) +
                         " calls failed\n";
    } else {
        int gate[2];
        if (::pipe(gate) != 0)
            return what + "no pipe\n";
        std::vector<pid_t> children;
        std::fflush(nullptr);
        for (int k = 0; k < count; ++k) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(gate[1]);
                char c;
                if (::read(gate[0], &c, 1) != 0) // all start when the parent closes its end
                    _exit(255);
                _exit(std::min(WriteKeys(k, spellings), 254));
            }
            if (pid > 0)
                children.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (size_t k = 0; k < children.size(); ++k) {
            int status = 0;
            while (::waitpid(children[k], &status, 0) < 0 && errno == EINTR) {
            }
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                found += what + "writer " + std::to_string(k) + " ended with status " +
                         std::to_string(status) + "\n";
        }
        if (children.size() != size_t(count))
            found += what + "not every writer started\n";
    }
    // Every key of every writer, read back as its writer wrote it.
    HKEY key = nullptr;
    RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Writers", 0, KEY_READ, &key);
    for (int k = 0; k < count; ++k) {
        int lost = 0;
        for (int i = 0; i < kKeys; ++i) {
            const std::string name = KeyName(k, i);
            char value[32] = "";
            DWORD size = sizeof value, type = 0;
            if (k % 3 == 2)
                lost += key &&
                                RegQueryValueEx(key, name.c_str(), nullptr, &type,
                                                reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
                                type == REG_SZ && Value(k, i) == value
                            ? 0
                            : 1;
            else
                lost += GetPrivateProfileString("keys", name.c_str(), "", value, sizeof value, spellings[0]) >
                                    0 &&
                                Value(k, i) == value
                            ? 0
                            : 1;
        }
        if (lost)
            found +=
                what + "writer " + std::to_string(k) + " lost " + std::to_string(lost) + " of its keys\n";
    }
    if (key)
        RegCloseKey(key);
    char other[8];
    if (hadOther && GetPrivateProfileString("other", "x", "", other, sizeof other, spellings[0]) != 5)
        found += what + "the line that was there before is gone\n";
    winport::SetAppProfileFile(nullptr);
    winport::SetRegistryFile(nullptr);
    return found;
}

} // namespace

class SettingsWritersTest : public WinTestDir {};

// Four programs, each writing 60 keys of its own into one settings file, on each road: a file replaced by
// a rename, a file not there yet, a file with a second name, a file in a folder the writer may not write,
// another user's file the group may write (the last three written into the file itself), and one file
// named three ways (a link to it, a link to its folder, its own name); two programs and four threads of one
// program too for the first and the last. As the unprivileged user where the test runs as root.
TEST_F(SettingsWritersTest, ProgramsAndThreadsWritingOneFileKeepEveryKey) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    InMemory();
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    for (const char* own : {"state", "tmp", "locked", "real"}) {
        ASSERT_EQ(::mkdir(Native(own).c_str(), 0755), 0);
        ASSERT_EQ(::chown(Native(own).c_str(), me, group), 0);
    }
    struct Road {
        const char* what;
        const char* file;                        // below the test folder
        std::vector<const char*> spellings = {}; // the Windows names the writers give it; none: T:\<file>
        const char* secondName = nullptr;        // a hard link made beside it
        uid_t owner = qdtest::UnprivilegedUser();
        bool made = true;      // there before the writers start
        bool everyRun = false; // also by two programs and four threads of one (else by four programs)
        bool inPlace = false;  // written into itself: it keeps its inode
    };
    std::vector<Road> roads = {
        {.what = "a file replaced by a rename", .file = "plain.ini", .everyRun = true},
        {.what = "a file not there yet", .file = "new.ini", .made = false},
        {.what = "a file with a second name",
         .file = "linked.ini",
         .secondName = "second.ini",
         .inPlace = true},
        {.what = "a file in a folder the writer may not write",
         .file = "locked/settings.ini",
         .inPlace = true},
        {.what = "a file named three ways",
         .file = "real/settings.ini",
         .spellings = {"T:\\link.ini", "T:\\alias\\settings.ini", "T:\\real\\settings.ini"},
         .everyRun = true},
    };
    if (geteuid() == 0)
        roads.push_back({.what = "another user's file the group may write",
                         .file = "theirs.ini",
                         .owner = me - 1,
                         .inPlace = true});
    ASSERT_EQ(::symlink("real", Native("alias").c_str()), 0);
    struct Run {
        int writers;
        bool threads;
    };
    const Run runs[] = {{2, false}, {4, false}, {4, true}};
    const auto runsOn = [&](const Road& road, size_t r) {
        return road.everyRun || (runs[r].writers == 4 && !runs[r].threads);
    };
    // Each run writes a file of its own: "<run>-<name>" in the road's folder.
    const auto fileOf = [](const Road& road, size_t run) {
        std::string name = road.file;
        const size_t slash = name.rfind('/');
        return name.insert(slash == std::string::npos ? 0 : slash + 1, std::to_string(run) + "-");
    };
    for (const Road& road : roads)
        for (size_t r = 0; r < std::size(runs); ++r) {
            if (!runsOn(road, r))
                continue;
            const std::string file = Native(fileOf(road, r));
            if (road.made) {
                std::ofstream(file, std::ios::binary) << "[other]\r\nx=other\r\n";
                ASSERT_EQ(::chown(file.c_str(), road.owner, group), 0);
                ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
            }
            if (road.spellings.size() > 1) { // "<run>-link.ini" leads to it
                ASSERT_EQ(::symlink(fileOf(road, r).c_str(), Native(std::to_string(r) + "-link.ini").c_str()),
                          0);
            }
            if (road.secondName) {
                ASSERT_EQ(::link(file.c_str(), Native(std::to_string(r) + "-" + road.secondName).c_str()), 0);
            }
        }
    ASSERT_EQ(::chmod(Native("locked").c_str(), 0555), 0);

    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        setenv("TMPDIR", Native("tmp").c_str(), 1);
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
        std::string found;
        for (const Road& road : roads)
            for (size_t r = 0; r < std::size(runs); ++r) {
                if (!runsOn(road, r))
                    continue;
                std::vector<CString> spellings;
                const std::string file = fileOf(road, r);
                for (const char* s : road.spellings) { // "T:\link.ini" names run r's "r-link.ini"
                    std::string name = s;
                    name.insert(name.rfind('\\') + 1, std::to_string(r) + "-");
                    spellings.push_back(name.c_str());
                }
                if (spellings.empty())
                    spellings.push_back(winport::WindowsPath(Native(file)));
                const std::string what = std::string(road.what) + ", " + std::to_string(runs[r].writers) +
                                         (runs[r].threads ? " threads" : " programs") + ": ";
                struct stat before {
                }, after{};
                ::stat(Native(file).c_str(), &before);
                found += WriteAtOnce(runs[r].writers, runs[r].threads, spellings, road.made, what);
                if (road.inPlace &&
                    (::stat(Native(file).c_str(), &after) != 0 || after.st_ino != before.st_ino))
                    found += what + "the file was not written into itself\n";
                if (qdtest::SaveCopiesBeside(Native(file)) != 0)
                    found += what + "a copy was left beside the file\n";
            }
        return found;
    });
    ::chmod(Native("locked").c_str(), 0755);
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
}

// Every writer of a settings file that cannot get the file's lock, because another writer holds it
// (through a link to the folder: the lock is the folder's, however it is named), waits its time on the
// layer's clock and then fails (the profile calls with ERROR_BUSY), the file as it was; once the lock is let
// go, the write succeeds. A writer that may not read the folder cannot lock it and fails the same way,
// changing nothing.
TEST_F(SettingsWritersTest, AWriterThatCannotLockTheFolderFailsAndChangesNothing) {
    winport::SetAppProfileFile("T:\\held.ini");
    winport::SetRegistryFile("T:\\held.ini");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Held", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueEx(key, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "old", "T:\\held.ini"));
    const auto bytes = [&](const std::string& name) {
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes("held.ini");
    const struct {
        const char* what;
        std::function<bool()> write;
        bool busy; // tells ERROR_BUSY
    } writers[] = {
        {"WritePrivateProfileString",
         [] { return WritePrivateProfileString("s", "k", "new", "T:\\held.ini"); }, true},
        {"a section deleted", [] { return WritePrivateProfileString("s", nullptr, nullptr, "T:\\held.ini"); },
         true},
        {"WriteProfileString", [] { return WriteProfileString("s", "k2", "new"); }, true},
        {"RegSetValueEx",
         [&] {
             return RegSetValueEx(key, "w", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) ==
                    ERROR_SUCCESS;
         },
         false},
        {"RegDeleteValue", [&] { return RegDeleteValue(key, "v") == ERROR_SUCCESS; }, false},
        {"RegCreateKeyEx",
         [&] {
             HKEY sub = nullptr;
             return RegCreateKeyEx(key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) ==
                    ERROR_SUCCESS;
         },
         false},
    };
    ASSERT_EQ(::symlink(m_native.c_str(), Native("alias").c_str()), 0);
    const int other = ::open(Native("alias").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    for (const auto& w : writers) {
        winport::FakeClock clock;
        const ULONGLONG start = GetTickCount64();
        SetLastError(0);
        EXPECT_FALSE(w.write()) << w.what;
        if (w.busy) {
            EXPECT_EQ(GetLastError(), ERROR_BUSY) << w.what;
        }
        EXPECT_GE(GetTickCount64() - start, winport::FolderLock::kWaitMs) << w.what;
        EXPECT_EQ(bytes("held.ini"), before) << w.what;
        EXPECT_EQ(qdtest::SaveCopiesBeside(Native("held.ini")), 0) << w.what;
    }
    ::close(other);
    for (const auto& w : writers)
        EXPECT_TRUE(w.write()) << w.what;
    char value[8];
    EXPECT_EQ(GetPrivateProfileString("s", "k2", "", value, sizeof value, "T:\\held.ini"), 3u);
    EXPECT_EQ(GetPrivateProfileString("HKEY_CURRENT_USER\\Software\\Held\\Sub", "@", "", value, sizeof value,
                                      "T:\\held.ini"),
              3u);
    RegCloseKey(key);
    winport::SetAppProfileFile(nullptr);
    winport::SetRegistryFile(nullptr);

    // A folder the writer may pass through and write but not read.
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    ASSERT_EQ(::mkdir(Native("dropbox").c_str(), 0700), 0);
    std::ofstream(Native("dropbox/settings.ini"), std::ios::binary) << "[s]\r\nk=old\r\n";
    for (const char* name : {"dropbox", "dropbox/settings.ini"})
        ASSERT_EQ(::chown(Native(name).c_str(), qdtest::UnprivilegedUser(), qdtest::UnprivilegedGroup()), 0);
    ASSERT_EQ(::chmod(Native("dropbox").c_str(), 0300), 0);
    const CString file = winport::WindowsPath(Native("dropbox/settings.ini"));
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        SetLastError(0);
        if (WritePrivateProfileString("s", "k", "new", file))
            return std::string("the write said it succeeded\n");
        return GetLastError() == ERROR_ACCESS_DENIED
                   ? std::string()
                   : "the write failed with " + std::to_string(GetLastError());
    });
    ::chmod(Native("dropbox").c_str(), 0700);
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
    EXPECT_EQ(bytes("dropbox/settings.ini"), "[s]\r\nk=old\r\n");
}

// Within one program the folder lock is re-entrant: a settings write (or a change through a copy) made by the
// thread that holds the folder, for a file of its own or through a copy it holds open, goes through at once
// instead of waiting on itself; another thread of the program waits its turn and then goes through.
TEST_F(SettingsWritersTest, ANestedWriteInsideAHeldLockDoesNotWaitOnItself) {
    const CString ini = winport::WindowsPath(Native("nested.ini"));
    const CString record = winport::WindowsPath(Native("record.dat"));
    std::ofstream(Native("record.dat"), std::ios::binary) << "old";
    {
        winport::FakeClock clock; // a wait would move it: none may
        const ULONGLONG start = GetTickCount64();
        winport::FolderLock outer;
        ASSERT_EQ(outer.Take(Native("nested.ini")), 0);
        CSaveFile copy;
        ASSERT_TRUE(copy.OpenCopy(record)); // holds the folder too
        EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", ini));
        copy.SeekToEnd();
        copy.Write("+new", 4);
        EXPECT_NO_THROW(copy.Close());
        EXPECT_LT(GetTickCount64() - start, 1000u) << "a nested write waited";
    }
    char value[8];
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", value, sizeof value, ini), 1u);
    std::ifstream in(Native("record.dat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old+new");

    // Another thread waits until the holder lets go.
    winport::FolderLock holder;
    ASSERT_EQ(holder.Take(Native("nested.ini")), 0);
    std::atomic<int> written{-1};
    std::thread other([&] { written = WritePrivateProfileString("s", "k", "w", ini) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(written.load(), -1) << "the other thread did not wait";
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", value, sizeof value, ini), 1u);
    EXPECT_STREQ(value, "v");
    holder.Release();
    other.join();
    EXPECT_EQ(written.load(), 1);
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", value, sizeof value, ini), 1u);
    EXPECT_STREQ(value, "w");
}

// Programs and threads that each change one file through a copy (CSaveFile::OpenCopy: read, change,
// replace) at once: every change each was told of is in the file.
TEST_F(SettingsWritersTest, ChangesThroughCopiesByProgramsAndThreadsKeepEveryChange) {
    constexpr int kChanges = 25;
    const CString file = winport::WindowsPath(Native("shared.dat"));
    const auto change = [&](int writer) {
        int told = 0;
        for (int i = 0; i < kChanges; ++i) {
            try {
                CSaveFile copy;
                if (!copy.OpenCopy(file))
                    continue;
                const std::string line = "w" + std::to_string(writer) + "-" + std::to_string(i) + "\n";
                copy.SeekToEnd();
                copy.Write(line.data(), UINT(line.size()));
                copy.Close();
                ++told;
            } catch (CException* e) {
                e->Delete();
            }
        }
        return told;
    };
    const auto lines = [&] {
        std::ifstream in(Native("shared.dat"), std::ios::binary);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto expected = [&](int writers) {
        std::vector<std::string> all;
        for (int k = 0; k < writers; ++k)
            for (int i = 0; i < kChanges; ++i)
                all.push_back("w" + std::to_string(k) + "-" + std::to_string(i));
        std::sort(all.begin(), all.end());
        return all;
    };
    for (const int programs : {2, 4}) {
        ::unlink(Native("shared.dat").c_str()); // the first change makes it
        const qdtest::ProgramsRun run =
            qdtest::RunProgramsAtOnce(programs, [&](int k) { return std::to_string(change(k)); });
        ASSERT_EQ(run.whyNot, "");
        for (const std::string& told : run.reports)
            EXPECT_EQ(told, std::to_string(kChanges)) << programs << " programs";
        EXPECT_EQ(lines(), expected(programs)) << programs << " programs";
    }
    // One file named two ways, through a link to it from another folder and by its own name.
    ASSERT_EQ(::mkdir(Native("real").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("real/shared.dat", Native("link.dat").c_str()), 0);
    std::ofstream(Native("real/shared.dat"), std::ios::binary) << "";
    const CString names[2] = {winport::WindowsPath(Native("link.dat")), winport::WindowsPath(Native("real/shared.dat"))};
    const qdtest::ProgramsRun linked = qdtest::RunProgramsAtOnce(4, [&](int k) {
        int told = 0;
        for (int i = 0; i < kChanges; ++i) {
            try {
                CSaveFile copy;
                if (!copy.OpenCopy(names[k % 2]))
                    continue;
                const std::string line = "w" + std::to_string(k) + "-" + std::to_string(i) + "\n";
                copy.SeekToEnd();
                copy.Write(line.data(), UINT(line.size()));
                copy.Close();
                ++told;
            } catch (CException* e) {
                e->Delete();
            }
        }
        return std::to_string(told);
    });
    ASSERT_EQ(linked.whyNot, "");
    for (const std::string& told : linked.reports)
        EXPECT_EQ(told, std::to_string(kChanges)) << "through a link";
    {
        std::ifstream in(Native("real/shared.dat"), std::ios::binary);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, expected(4)) << "through a link";
        struct stat st {};
        EXPECT_TRUE(::lstat(Native("link.dat").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link stays";
    }
    ::unlink(Native("shared.dat").c_str());
    std::vector<std::thread> threads;
    std::vector<int> told(4, 0);
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] { told[size_t(k)] = change(k); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(told, std::vector<int>(4, kChanges));
    EXPECT_EQ(lines(), expected(4)) << "4 threads";
}

// A value read and written back is written only where the file still holds it or lacks the key.
TEST_F(SettingsWritersTest, AWriteBackLeavesANewerValue) {
    const CString ini = winport::WindowsPath(Native("back.ini"));
    const struct {
        const char* what;
        const char* before; // the file's bytes
        const char* after;
    } cases[] = {
        {"no file", nullptr, "[s]\r\nk=read\r\n"},
        {"no key", "[s]\r\nx=1\r\n", "[s]\r\nx=1\r\nk=read\r\n"},
        {"the value read", "[s]\r\nk = read \r\n", "[s]\r\nk=read\r\n"},
        {"the value read, quoted", "[s]\r\nk=\"read\"\r\n", "[s]\r\nk=read\r\n"},
        {"a newer value", "[s]\r\nk=newer\r\n", "[s]\r\nk=newer\r\n"},
        {"an emptied value", "[s]\r\nk=\r\n", "[s]\r\nk=\r\n"},
    };
    for (const auto& c : cases) {
        ::unlink(Native("back.ini").c_str());
        if (c.before)
            std::ofstream(Native("back.ini"), std::ios::binary) << c.before;
        EXPECT_TRUE(winport::WriteBackPrivateProfileString("s", "k", "read", ini)) << c.what;
        std::ifstream in(Native("back.ini"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.after) << c.what;
    }
}
