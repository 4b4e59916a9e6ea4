/*
 * Checks named and file-backed mappings, named mutexes, process start and command-line splitting,
 * partly inside one process and partly against a helper program that must lie beside the test
 * binary. For work between processes a test builds a Shared, which creates a mapping and a mutex
 * under fresh names, and hands those names to RunPeer, which starts the helper and reports its
 * exit code. The two sides then talk through fixed places in the view: text at 0, the reply at
 * 256, a counter at 512 and a "mutex taken" flag at 600.
 */
#include "qdtesttmp.h"
#include "winport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Follows the link to the running binary and cuts after the last slash, so "/out/bin/tests" gives
// "/out/bin/". If readlink fails the path is empty, rfind gives npos, npos + 1 wraps to 0 and the
// result is an empty string.
std::string BinFolder() {
    char buf[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path(buf, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

// Names unique to this run, so that parallel runs on one machine never meet.
std::string UniqueName(const char* what) {
    // Keeps two names of the same kind apart within one process. It is a plain int, so names are
    // to be made on one thread at a time.
    static int serial = 0;
    char name[96];
    snprintf(name, sizeof name, "WinportTest_%s_%d_%d", what, int(getpid()), ++serial);
    return name;
}

// Without a process pointer this waits and returns the peer's exit code, or 999 if it has not
// ended within 20 seconds. With one it returns 0 as soon as the peer has started, and the caller
// must wait for the handle and close it. A failed start gives 1000 plus the error code, to stand
// apart from the small exit codes the tests expect.
DWORD RunPeer(const std::vector<std::string>& args, HANDLE* process = nullptr) {
    std::vector<std::string> argv{"winport_peer"};
    argv.insert(argv.end(), args.begin(), args.end());
    PROCESS_INFORMATION pi{};
    if (!winport::StartProcess(BinFolder() + "winport_peer", argv, nullptr, &pi))
        return 1000 + GetLastError();
    CloseHandle(pi.hThread);
    if (process) {
        *process = pi.hProcess;
        return 0;
    }
    DWORD code = 999;
    if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code;
}

// One mapping with its view and one mutex, all new for each test. The mutex starts unowned, so a
// test or a peer has to wait for it first.
struct Shared {
    HANDLE mapping = nullptr;
    HANDLE mutex = nullptr;
    char* view = nullptr;
    // Must stay declared before mutexName, which is built from it: members are initialised in the
    // order of their declaration.
    std::string mapName = UniqueName("map");
    std::string mutexName = mapName + "-Mutex";
    Shared() {
        mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 34088, mapName.c_str());
        // A name already in use would still give a valid handle, with ERROR_ALREADY_EXISTS. The
        // error is therefore what proves the name new, and it has to be read before the next call
        // can change it.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        mutex = CreateMutex(nullptr, FALSE, mutexName.c_str());
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        // A length of 0 maps everything from the offset to the end, here all 34088 bytes.
        view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    }
    ~Shared() {
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        CloseHandle(mutex);
    }
};

} // namespace

TEST(Mapping, NamedMappingIsSharedAndReportsAnExistingName) {
    Shared s;
    ASSERT_NE(s.view, nullptr);
    EXPECT_EQ(s.view[34087], 0); // zero-filled to the size asked for
    // Asks for just 100 bytes of a name that already has 34088; the larger size must win, as the
    // read at 34087 shows.
    HANDLE again =
        CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, s.mapName.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    char* second = static_cast<char*>(MapViewOfFile(again, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    strcpy(second, "seen");
    EXPECT_STREQ(s.view, "seen");
    EXPECT_EQ(second[34087], 0); // the existing size stays
    UnmapViewOfFile(second);
    CloseHandle(again);

    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, UniqueName("none").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, UniqueName("none").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE m2 = CreateMutex(nullptr, FALSE, s.mutexName.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(m2);
}

TEST(Mapping, LastCloseRemovesTheNameAndViewsOutliveTheHandle) {
    std::string name = UniqueName("life");
    HANDLE m = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    char* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    CloseHandle(m);
    strcpy(view, "kept"); // the view keeps the mapping
    HANDLE o = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(o, nullptr);
    char* ro = static_cast<char*>(MapViewOfFile(o, FILE_MAP_READ, 0, 0, 0));
    EXPECT_STREQ(ro, "kept");
    UnmapViewOfFile(ro);
    CloseHandle(o);
    // With both handles closed, this view is the last thing that holds the mapping. Removing it
    // frees the name, so a second unmap of the same address fails and the open below finds
    // nothing.
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
}

// The per-user lock of the named objects exists only while a step runs: once a mapping and a mutex were
// made and closed, nothing of theirs is left in the shared-memory folder. (Another program of this user
// may be inside a step at the same moment, so the check is repeated after further steps of our own.)
TEST(Mapping, NamedObjectsLeaveNothingInTheSharedMemoryFolder) {
    const std::string lock = "/dev/shm/wp" + std::to_string(unsigned(getuid())) + ".names";
    bool gone = false;
    // Ends at the first round that finds the lock file absent. With 5 ms between rounds, 200
    // rounds allow about a second of sleep before the test fails.
    for (int i = 0; i < 200 && !gone; ++i) {
        const std::string name = UniqueName("leave");
        HANDLE m = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
        ASSERT_NE(m, nullptr);
        HANDLE x = CreateMutex(nullptr, FALSE, (name + "-Mutex").c_str());
        ASSERT_NE(x, nullptr);
        CloseHandle(x);
        CloseHandle(m);
        gone = access(lock.c_str(), F_OK) != 0;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(gone) << lock;
}

TEST(Mapping, TwoProcessesExchangeUnderTheNamedMutex) {
    Shared s;
    ASSERT_NE(s.view, nullptr);
    strcpy(s.view, "ping");
    EXPECT_EQ(RunPeer({"exchange", s.mapName, s.mutexName}), 0u);
    EXPECT_STREQ(s.view + 256, "pong:ping");
    EXPECT_EQ(RunPeer({"exchange", s.mapName, s.mutexName}), 0u);
    // The mapping began as zeros, so 2 after two runs shows that the second peer saw what the
    // first had left.
    EXPECT_EQ(*reinterpret_cast<LONG*>(s.view + 512), 2);

    // The peer holds the mutex for a while: a short wait times out, a long one gets it.
    HANDLE peer;
    ASSERT_EQ(RunPeer({"hold", s.mapName, s.mutexName, "300"}, &peer), 0u);
    for (int i = 0; i < 5000 && !s.view[600]; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag must be seen before the mutex is tried: otherwise the 20 ms wait could win the
    // mutex before the peer has taken it.
    ASSERT_EQ(s.view[600], 1);
    EXPECT_EQ(WaitForSingleObject(s.mutex, 20), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(s.mutex, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(s.mutex));
    EXPECT_EQ(WaitForSingleObject(peer, 10000), WAIT_OBJECT_0);
    CloseHandle(peer);
}

TEST(Mapping, MutexOfADeadProcessIsAbandoned) {
    Shared s;
    ASSERT_NE(s.view, nullptr);
    EXPECT_EQ(RunPeer({"die-holding", s.mapName, s.mutexName}), 0u);
    EXPECT_EQ(s.view[600], 1);
    // WAIT_ABANDONED also grants ownership. The next wait therefore makes it two levels deep, two
    // releases succeed and the third is refused.
    EXPECT_EQ(WaitForSingleObject(s.mutex, 1000), WAIT_ABANDONED);
    EXPECT_EQ(WaitForSingleObject(s.mutex, 0), WAIT_OBJECT_0); // owned, recursively
    EXPECT_TRUE(ReleaseMutex(s.mutex));
    EXPECT_TRUE(ReleaseMutex(s.mutex));
    EXPECT_FALSE(ReleaseMutex(s.mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(RunPeer({"exchange", s.mapName, s.mutexName}), 0u); // usable again by others
}

TEST(Mapping, StaleSegmentOfACrashedRunIsTakenAsNew) {
    std::string name = UniqueName("stale");
    EXPECT_EQ(RunPeer({"crash-creating", name}), 0u);
    HANDLE m = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
    // ERROR_SUCCESS rather than ERROR_ALREADY_EXISTS: what the crashed peer left under this name
    // counts as gone, contents and size included.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    char* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(view[8191], 0); // the new size
    UnmapViewOfFile(view);
    CloseHandle(m);
    EXPECT_EQ(RunPeer({"crash-creating", name}), 0u);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()), nullptr); // a stale one is not opened
}

TEST(Mapping, FileMappingGrowsTheFileAndRemaps) {
    std::string tmpl = qdtest::TempPath("winport_map_XXXXXX");
    // Creates an empty file and writes its real name into tmpl, which is why OPEN_ALWAYS below
    // succeeds and still reports ERROR_ALREADY_EXISTS.
    int fd = mkstemp(tmpl.data());
    ASSERT_GE(fd, 0);
    close(fd);
    HANDLE f = CreateFile(tmpl.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A size of 0 means the present size of the file, and an empty file has nothing to map.
    EXPECT_EQ(CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr); // empty file
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    // A size beyond the end of the file extends it, so the file itself is 4096 bytes long
    // afterwards.
    HANDLE m = CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetFileSize(f, nullptr), 4096u);
    char* v = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    strcpy(v, "head");
    UnmapViewOfFile(v);
    CloseHandle(m);
    // Grow by moving the end, then map the whole file again.
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(f, 3 * 4096, &high, FILE_BEGIN), 3u * 4096);
    EXPECT_TRUE(SetEndOfFile(f));
    m = CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    v = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 4096, 0));
    ASSERT_NE(v, nullptr);
    // The view starts at 4096 and runs to the end at 12288, so it has 8192 bytes. Index 8191 is
    // its last one and also the last byte of the file, which is read back through the file handle
    // below.
    v[2 * 4096 - 1] = 'z';
    // An offset must be a multiple of the allocation granularity, which 100 is not.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 100, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
    UnmapViewOfFile(v);
    CloseHandle(m);
    char buf[5] = {};
    DWORD read = 0;
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(f, buf, 4, &read, nullptr));
    EXPECT_STREQ(buf, "head");
    // One byte before the end: the read asks for 4 bytes, succeeds and delivers 1.
    SetFilePointer(f, -1, nullptr, FILE_END);
    EXPECT_TRUE(ReadFile(f, buf, 4, &read, nullptr));
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(SetFilePointer(f, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    CloseHandle(f);
    EXPECT_EQ(CreateFile(tmpl.c_str(), GENERIC_READ, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    unlink(tmpl.c_str());
}

// Backslashes count as escapes only before a quote. Three and a quote give one backslash and a
// literal quote; two and a quote give one backslash, and the quote closes the argument, as in c\.
// A doubled quote inside quotes gives one quote, and blanks alone give no arguments.
TEST(Process, CommandLinesSplitByTheWindowsRules) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"a b\tc", {"a", "b", "c"}},
        {"\"C:\\Program Files\\x.exe\" job.txt", {"C:\\Program Files\\x.exe", "job.txt"}},
        {"a\\\\\\\"b \"c\\\\\" d", {"a\\\"b", "c\\", "d"}},
        {"x \"say \"\"hi\"\"\" ; rm -rf", {"x", "say \"hi\"", ";", "rm", "-rf"}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(winport::SplitCommandLine(c.line), c.args) << c.line;
}

TEST(Process, CreateProcessRunsWithoutAShell) {
    std::string peer = BinFolder() + "winport_peer";
    // A shell would run the $(touch ...) part and create the file whose absence is checked below.
    std::string line = "winport_peer \"$(touch /tmp/winport_never)\" x y";
    PROCESS_INFORMATION pi{};
    // The program is named with ".exe" although the binary has no such ending, so the start has to
    // cope with the Windows form. The command line is passed as a writable buffer, as the API
    // demands.
    ASSERT_TRUE(CreateProcess((peer + ".exe").c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, nullptr, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 4u); // the peer found no mapping of that odd name: it got the text as it was
    EXPECT_NE(access("/tmp/winport_never", F_OK), 0);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_FALSE(CreateProcess("/nonexistent/prog", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Mapping, NamedMutexJoinsWaitsForSeveralObjects) {
    Shared s;
    // Manual reset: once set it stays set, so it satisfies the later waits without being set
    // again.
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> held{false}, release{false};
    // A mutex belongs to a thread and can be taken again by its owner, so only another thread can
    // make the waits below block.
    std::thread owner([&] {
        HANDLE m = OpenMutex(SYNCHRONIZE, FALSE, s.mutexName.c_str());
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ReleaseMutex(m);
        CloseHandle(m);
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HANDLE both[] = {ev, s.mutex};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 20), WAIT_TIMEOUT);
    SetEvent(ev);
    // The result counts from WAIT_OBJECT_0 by array index, so this value names the event, at index
    // 0, and not the mutex.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT); // the mutex is still held
    release = true;
    owner.join();
    // Waiting for all takes the mutex too, which is why the release after it succeeds.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 1000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(s.mutex));
    CloseHandle(ev);
}
