// File transfers between the station's session and a simulated controller with its file store, over the
// in-memory datagram pipe on the fake clock (starting 4 s before the tick counter wraps).
#include "common/ticksince.h"
#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/fcresponder.h"
#include "netcncdriver/flowcontrolqueue.h"
#include "qdtesttmp.h"
#include "savecopies.h"
#include "simfilestore.h"
#include "simpipe.h"
#include "unusualfiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using netcncsim::DatagramPipe;
using netcncsim::Endpoint;
using netcncsim::Fault;
using netcncsim::FileStore;
using netcncsim::kLoopback;
using netcncsim::SentDatagram;

namespace {

constexpr ULONGLONG kStartTick = 0xFFFFF000ull;
constexpr DWORD kStepMs = 10;
const Endpoint kStationAt{kLoopback, 50123};
const Endpoint kControllerAt{kLoopback, FC_CONTROLLER_PORT};
const HWND kWindow = reinterpret_cast<HWND>(0x1234);
constexpr UINT kNotifyMessage = 0x8131;
constexpr LPARAM kStationTarget = 1;

std::vector<WPARAM> g_stationNotes;
BOOL RecordNotification(HWND, UINT, WPARAM code, LPARAM lParam) {
    if (lParam == kStationTarget && code >= FC_NOTIFY_FILE_OPENING)
        g_stationNotes.push_back(code);
    return TRUE;
}

std::string MakeTempFolder() {
    std::string pattern = qdtest::TempPath("qd-filexfer-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder below " + qdtest::TempPath(""));
    return pattern + "/";
}

std::string Pattern(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// FNV-1a, to compare big files in a readable failure message.
unsigned long long Hash(const std::string& bytes) {
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string Windows(const std::string& native) {
    return std::string(static_cast<LPCSTR>(winport::WindowsPath(native)));
}

class FileTransfer : public ::testing::Test {
public:
    void SetUp() override {
        g_stationNotes.clear();
        FCQ_SetNotifyPoster(&RecordNotification);
        folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        store = std::make_unique<FileStore>(folder + "controller");
        station = FCQ_Create(0);
        controller = netcncsim::CreateControllerSession();
        store->Attach(controller);
        pipe.Attach(station, kStationAt);
        pipe.Attach(controller, kControllerAt);
        FCQ_UL_SetNotifyWindow(station, kWindow, kStationTarget, kNotifyMessage);
        FCQ_UL_SetNotifyWindow(controller, kWindow, 2, kNotifyMessage);
    }
    void TearDown() override {
        pipe.Detach(station);
        pipe.Detach(controller);
        store->Detach(controller);
        FCQ_Destroy(station);
        FCQ_Destroy(controller);
        FCQ_SetNotifyPoster(nullptr);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    void Step(DWORD ms = kStepMs) {
        pipe.Deliver();
        FCQ_Poll(station);
        FCQ_Poll(controller);
        pipe.Deliver();
        clock.Advance(ms);
    }
    long RunUntil(const std::function<bool()>& done, DWORD limitMs = 120000) {
        for (DWORD t = 0; t <= limitMs; t += kStepMs) {
            if (done())
                return static_cast<long>(t);
            Step();
        }
        return -1;
    }
    void Connect() {
        FCQ_UL_Connect(station, kControllerAt.ip, kControllerAt.port);
        ASSERT_GE(RunUntil([&] { return FCQ_UL_GetState(station) == FC_STATE_CONNECTED; }, 1000), 0);
    }
    bool Idle() const { return FCQ_UL_GetFileState(station) == -1 && FCQ_UL_GetFileState(controller) == -1; }
    // Runs until both ends have no transfer left.
    void RunToEnd(DWORD limitMs = 120000) {
        ASSERT_GE(RunUntil([&] { return Idle(); }, limitMs), 0);
    }

    std::string Local(const std::string& name, const std::string& bytes) {
        WriteFile(folder + name, bytes);
        return Windows(folder + name);
    }
    int Count(WPARAM code) const {
        return static_cast<int>(std::count(g_stationNotes.begin(), g_stationNotes.end(), code));
    }
    bool Logged(const char* line) const { return trace.Text().find(line) != std::string::npos; }
    int SentFromStation(WORD type) const { return pipe.CountSent(kStationAt, type); }

    winport::FakeClock clock{kStartTick};
    winport::TraceCapture trace;
    std::string folder;
    std::unique_ptr<FileStore> store;
    DatagramPipe pipe;
    FC_SESSION* station = nullptr;
    FC_SESSION* controller = nullptr;
};

TEST_F(FileTransfer, OpenRefusalsLeaveNothingBehind) {
    const std::string empty = Local("empty.dat", "");
    const std::string some = Local("a.dat", "abc");
    EXPECT_EQ(FCQ_UL_OpenFile(nullptr, FC_FILE_OP_PUT, some.c_str()), -5);
    EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, empty.c_str()), -19);
    EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, Windows(folder + "none.dat").c_str()), -14);
    EXPECT_EQ(FCQ_UL_GetFileState(station), -1);

    EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, some.c_str()), 2);
    EXPECT_EQ(FCQ_UL_GetFileState(station), FC_FILE_STATE_OPENING);
    station->lastFileResult = -20;
    EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, some.c_str()), -5);
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0); // cleared by the second call
    EXPECT_EQ(FCQ_UL_GetFileBytesSent(station), 0);
}

// The controller keeps a file under its save-as name of at most 127 characters, "S:/" or "U:/" included,
// but its delete request names at most 62: a job sent to drive S or U goes whole up to 62 characters; a
// longer one (it was stored, and then no road could delete it), or one holding a bracket (which would end
// the request's field), is refused with nothing left behind, never cut or changed into another job's
// name. A file read back from the drive keeps the open request's 124 (a job stored so before).
TEST_F(FileTransfer, ARemoteNameTheRequestCannotCarryWholeIsRefused) {
    const std::string path = Local("a.dat", "abc");
    const std::string at(62, 'n'), past(63, 'n'), field(124, 'n');
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + "|S:" + at).c_str()), 2);
    EXPECT_EQ(station->file.saveAsName, "S:/" + at);
    FCQ_UL_AbortFile(station);
    for (const std::string& option :
         {"|S:" + past, "|U:" + past, "|S:" + field, "|S:" + field + "n", "|U:" + std::string(1000, 'n'),
          std::string("|S:job[1].dat"), std::string("|U:job]1.dat"), "|F:0x" + std::string(126, '0')}) {
        SCOPED_TRACE(option.substr(0, 20) + " " + std::to_string(option.size()));
        EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + option).c_str()), FC_FILE_ERROR_NAME);
        EXPECT_EQ(FCQ_UL_GetFileState(station), -1);
    }
    EXPECT_TRUE(FCQ_FitsJobName(at.c_str()));
    EXPECT_FALSE(FCQ_FitsJobName(past.c_str()));
    EXPECT_FALSE(FCQ_FitsJobName(nullptr));
    EXPECT_TRUE(FCQ_FitsDriveName(field.c_str()));
    EXPECT_FALSE(FCQ_FitsDriveName((field + "n").c_str()));
    EXPECT_FALSE(FCQ_FitsDriveName(nullptr));
    const std::string back = Local("back.dat", "");
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (back + "|S:" + field).c_str()), 2);
    EXPECT_EQ(station->file.saveAsName, "S:/" + field);
    FCQ_UL_AbortFile(station);
    EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (back + "|S:" + field + "n").c_str()),
              FC_FILE_ERROR_NAME);
}

// A job stored under a name holding "*" or "?", or of blanks alone, could be neither started nor deleted
// (the start and the delete name it as a pattern): the open request refuses such a name, nothing left behind.
TEST_F(FileTransfer, ANameNoStartOrDeleteCanNameIsRefusedBeforeTheTransfer) {
    const std::string path = Local("a.dat", "abc");
    for (const char* option : {"|S:A?.DAT", "|S:*.DAT", "|U:   ", "|U: ", "|S:A*", "|U:?"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + option).c_str()), FC_FILE_ERROR_NAME);
        EXPECT_EQ(FCQ_UL_GetFileState(station), -1);
        EXPECT_FALSE(FCQ_FitsDriveName(option + 3));
    }
    for (const char* name : {" A.DAT", "A B.DAT", "A.DAT "}) { // blanks beside a name are the name's own
        SCOPED_TRACE(name);
        EXPECT_TRUE(FCQ_FitsDriveName(name));
        ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + "|S:" + name).c_str()), 2);
        FCQ_UL_AbortFile(station);
    }
}

TEST_F(FileTransfer, ANameWithACommaSendsThatFileNotItsFirstPart) {
    const std::string first = Local("fw", std::string(100, 'a'));
    const std::string whole = Local("fw,v2.fw", std::string(200, 'b'));
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (whole + "|F:0x28000").c_str()), 2);
    EXPECT_STREQ(station->file.fileName, whole.c_str());
    EXPECT_EQ(station->file.size, 200u);
    FCQ_UL_AbortFile(station);
    // Without such a file the text after the comma is no part of the name, as before.
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (first + ",v3.fw|F:0x28000").c_str()), 2);
    EXPECT_STREQ(station->file.fileName, first.c_str());
    EXPECT_EQ(station->file.size, 100u);
    FCQ_UL_AbortFile(station);
}

TEST_F(FileTransfer, OpenTextSelectsDriveNameAndFlashFields) {
    const std::string path = Local("a.dat", std::string(300, 'x'));
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    struct Case {
        std::string text;
        int drive;
        const char* saveAs;
        DWORD flashBase;
        DWORD flashSize;
    };
    const Case cases[] = {
        {path, FC_DRIVE_S, "S:/a.dat", 0, 300}, // the local file's name, not the whole path
        {path + "|U:", FC_DRIVE_U, "U:/a.dat", 0, 300},
        {slashed + "|U:b.dat", FC_DRIVE_U, "U:/b.dat", 0, 300},
        {path + ",extra", FC_DRIVE_S, "S:/a.dat", 0, 300},
        {path + "|F:0x10000", FC_DRIVE_F, "0x10000", 0x10000, 300},
        {path + "|F:10000:0x20000", FC_DRIVE_F, "10000:0x20000", 0x10000, 0x20000}, // each from its own field
        {path + "|P:0x100:200", FC_DRIVE_P, "0x100:200", 0x100, 0x200},
        {path + "|B:0x8000:0x100", FC_DRIVE_B, "0x8000:0x100", 0x8000, 300}, // base only
        {path + "|Q:x.dat", FC_DRIVE_S, "S:/x.dat", 0, 300},                 // unknown letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, c.text.c_str()), 2);
        EXPECT_EQ(station->file.drive, c.drive);
        EXPECT_STREQ(station->file.saveAsName, c.saveAs);
        EXPECT_STREQ(station->file.fileName, path.c_str()); // "\" as separator
        EXPECT_EQ(station->file.flashBase, c.flashBase);
        EXPECT_EQ(station->file.flashSize, c.flashSize);
        EXPECT_EQ(station->file.size, 300u);
        FCQ_UL_AbortFile(station);
        EXPECT_EQ(FCQ_UL_GetFileState(station), -1);
    }
}

struct UploadCase {
    const char* name;
    size_t size;
    bool lossy;
};

class Upload : public FileTransfer, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(Upload, ArrivesByteIdentical) {
    const UploadCase c = GetParam();
    if (c.lossy) {
        auto random = std::make_shared<std::mt19937>(static_cast<unsigned>(c.size));
        pipe.SetFaultRule([random](const SentDatagram&) {
            const unsigned roll = (*random)() % 100;
            return roll < 5    ? Fault::Drop
                   : roll < 8  ? Fault::Duplicate
                   : roll < 11 ? Fault::Delay
                               : Fault::Deliver;
        });
    }
    Connect();
    const std::string bytes = Pattern(c.size, 7);
    const std::string text = Local("job.dat", bytes) + "|S:job.dat";
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, text.c_str()), 2);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetState(station), FC_STATE_CONNECTED);
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0)
        << trace.Text().substr(trace.Text().size() > 6000 ? trace.Text().size() - 6000 : 0);
    EXPECT_EQ(Count(FC_NOTIFY_FILE_OPENED), 1);
    EXPECT_EQ(Count(FC_NOTIFY_FILE_CLOSED), 1);
    EXPECT_EQ(Count(FC_NOTIFY_FILE_FAILED), 0);
    const std::string stored = ReadFile(store->PathOf('S', "job.dat"));
    EXPECT_EQ(stored.size(), bytes.size());
    EXPECT_EQ(Hash(stored), Hash(bytes));
    EXPECT_FALSE(Exists(store->PathOf('S', "job.dat") + ".part"));
    if (c.size == 1024) {
        EXPECT_TRUE(Logged("Read nothing, Send EOF"));
    }
    if (c.size == 1500) {
        EXPECT_TRUE(Logged("Send last [476 bytes] with EOF"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Upload,
                         ::testing::Values(UploadCase{"One", 1, false}, UploadCase{"OneK", 1024, false},
                                           UploadCase{"OneAndHalfK", 1500, false},
                                           UploadCase{"ThreeHundredK", 300 * 1024, false},
                                           UploadCase{"OneLossy", 1, true},
                                           UploadCase{"OneKLossy", 1024, true},
                                           UploadCase{"OneAndHalfKLossy", 1500, true},
                                           UploadCase{"ThreeHundredKLossy", 300 * 1024, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTransfer, FlashAndClockDrives) {
    Connect();
    const std::string firmware = Pattern(5000, 3);
    const std::string path = Local("fw.bin", firmware);
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + "|F:0x28000").c_str()), 2);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
    EXPECT_EQ(ReadFile(store->FlashImagePath()).substr(0x28000, firmware.size()), firmware);

    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + "|K:F000").c_str()), 2);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
    EXPECT_EQ(ReadFile(store->PathOf('K', "F000")), firmware);
    bool clockSent = false;
    for (const SentDatagram& d : pipe.Sent())
        if (d.from == kStationAt && d.packet.type == FC_PACKET_FILE_OPEN)
            clockSent |= std::string(d.packet.payload.begin(), d.packet.payload.end()).find("]CLOCK[") !=
                         std::string::npos;
    EXPECT_TRUE(clockSent);
}

TEST_F(FileTransfer, GetFetchesAStoredFile) {
    Connect();
    const std::string bytes = Pattern(2600, 5);
    WriteFile(store->PathOf('S', "back.dat"), bytes);
    const std::string local = Windows(folder + "fetched.dat");
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (local + "|S:back.dat").c_str()), 2);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
    EXPECT_EQ(Count(FC_NOTIFY_FILE_CLOSED), 1);
    EXPECT_EQ(ReadFile(folder + "fetched.dat"), bytes);
}

// A download over a file the user has goes beside it and takes its place only whole: cancelled while it
// runs, refused by the controller or cut off by the session's end, it leaves the older file as it was; a
// whole one replaces it keeping its rights, and through a link writes the file the link names; a read-only
// file is refused at the open.
TEST_F(FileTransfer, ADownloadThatDoesNotEndWholeLeavesTheOlderFile) {
    Connect();
    const std::string bytes = Pattern(300 * 1024, 11);
    WriteFile(store->PathOf('S', "back.dat"), bytes);
    const std::string older = "the older settings";
    const std::string local = Local("kept.dat", older);
    ASSERT_EQ(::chmod((folder + "kept.dat").c_str(), 0640), 0);
    const auto halfway = [&] { // the local file open, the controller's close not yet come
        ASSERT_GE(RunUntil([&] { return FCQ_UL_GetFileState(station) == FC_FILE_STATE_TRANSFERRING; }), 0);
    };

    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (local + "|S:back.dat").c_str()), 2);
    halfway();
    FCQ_UL_CancelFile(station);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileResult(station), FC_FILE_ERROR_CANCELLED);
    EXPECT_EQ(Hash(ReadFile(folder + "kept.dat")), Hash(older));

    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (local + "|S:none.dat").c_str()), 2);
    RunToEnd();
    EXPECT_LT(FCQ_UL_GetFileResult(station), 0);
    EXPECT_EQ(Hash(ReadFile(folder + "kept.dat")), Hash(older));

    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (local + "|S:back.dat").c_str()), 2);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
    EXPECT_EQ(Hash(ReadFile(folder + "kept.dat")), Hash(bytes));
    struct stat st {};
    ASSERT_EQ(::stat((folder + "kept.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ::mkdir((folder + "elsewhere").c_str(), 0755);
    WriteFile(folder + "elsewhere/real.dat", older);
    ASSERT_EQ(::symlink((folder + "elsewhere/real.dat").c_str(), (folder + "link.dat").c_str()), 0);
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (Windows(folder + "link.dat") + "|S:back.dat").c_str()), 2);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
    struct stat link {};
    ASSERT_EQ(::lstat((folder + "link.dat").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(Hash(ReadFile(folder + "elsewhere/real.dat")), Hash(bytes));

    const std::string readOnly = Local("readonly.dat", older);
    ASSERT_EQ(::chmod((folder + "readonly.dat").c_str(), 0444), 0);
    EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (readOnly + "|S:back.dat").c_str()), FC_FILE_ERROR_OPEN);
    EXPECT_EQ(ReadFile(folder + "readonly.dat"), older);

    const std::string other = Local("other.dat", older);
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (other + "|S:back.dat").c_str()), 2);
    halfway();
    FCQ_UL_Disconnect(station);
    EXPECT_EQ(FCQ_UL_GetFileResult(station), FC_FILE_ERROR_NO_SESSION);
    EXPECT_EQ(ReadFile(folder + "other.dat"), older);
    EXPECT_EQ(qdtest::SaveCopiesBeside(folder + "kept.dat") + qdtest::SaveCopiesBeside(folder + "other.dat"), 0);
}

TEST_F(FileTransfer, RefusedOpensAndNamesOutsideTheStore) {
    Connect();
    const std::string path = Local("a.dat", "abc");
    for (const char* option :
         {"|S:../escaped.dat", "|U:..\\escaped.dat", "|S:/etc/escaped.dat", "|F:0x7FFFFFFF"}) {
        SCOPED_TRACE(option);
        g_stationNotes.clear();
        ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + option).c_str()), 2);
        RunToEnd();
        EXPECT_EQ(FCQ_UL_GetFileResult(station), -18);
        EXPECT_EQ(Count(FC_NOTIFY_FILE_OPEN_FAILED), 1);
        EXPECT_EQ(Count(FC_NOTIFY_FILE_OPENED), 0);
    }
    EXPECT_FALSE(Exists(folder + "escaped.dat"));
    EXPECT_FALSE(Exists(folder + "controller/escaped.dat"));
    EXPECT_FALSE(Exists("/etc/escaped.dat"));
    EXPECT_EQ(FCQ_UL_GetState(station), FC_STATE_CONNECTED);
}

// Starts a 300 KiB upload and runs it until some data has gone. A lost answer now and then keeps the
// upload from finishing within one delivery round.
void StartBigUpload(FileTransfer& t, FC_SESSION* station, const std::string& path) {
    auto count = std::make_shared<int>(0);
    t.pipe.SetFaultRule([count](const SentDatagram& d) {
        return d.from == kControllerAt && ++*count % 20 == 0 ? Fault::Drop : Fault::Deliver;
    });
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + "|S:big.dat").c_str()), 2);
    ASSERT_GE(t.RunUntil([&] { return FCQ_UL_GetFileBytesSent(station) > 16 * 1024; }), 0);
    ASSERT_EQ(FCQ_UL_GetFileState(station), FC_FILE_STATE_TRANSFERRING);
    t.pipe.SetFaultRule(nullptr);
}

TEST_F(FileTransfer, BusyControllerRefusesASecondOpenAndKeepsItsTransfer) {
    Connect();
    const std::string path = Local("big.dat", Pattern(300 * 1024, 2));
    StartBigUpload(*this, station, path);
    FCQ_UL_AbortFile(station); // the controller is not told
    EXPECT_EQ(FCQ_UL_GetFileResult(station), -22);
    g_stationNotes.clear();
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + "|S:other.dat").c_str()), 2);
    ASSERT_GE(RunUntil([&] { return FCQ_UL_GetFileState(station) == -1; }), 0);
    EXPECT_EQ(FCQ_UL_GetFileResult(station), FC_ERROR_FILE_IN_PROGRESS);
    EXPECT_EQ(g_stationNotes, std::vector<WPARAM>{FC_NOTIFY_FILE_OPEN_FAILED});
    EXPECT_EQ(FCQ_UL_GetFileState(controller), FC_FILE_STATE_TRANSFERRING); // its own transfer goes on
    RunToEnd(30000); // until the controller's transfer times out
    EXPECT_FALSE(Exists(store->PathOf('S', "big.dat")));
    EXPECT_FALSE(Exists(store->PathOf('S', "big.dat") + ".part"));
}

// A named pipe chosen as the local file is refused at the open: one to send is no file (it would never
// end), and one to fetch into was opened before and blocked the station once the pipe was full.
TEST_F(FileTransfer, APipeChosenAsTheLocalFileIsRefusedAtOnce) {
    const std::string pipe = folder + "pipe.fw";
    ASSERT_TRUE(qdtest::MakeFifo(pipe));
    Connect();
    const qdtest::HangGuard guard(30);
    EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (Windows(pipe) + "|S:fw.dat").c_str()),
              FC_FILE_ERROR_NOT_FOUND);
    EXPECT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (Windows(pipe) + "|S:fw.dat").c_str()), FC_FILE_ERROR_OPEN);
    EXPECT_EQ(FCQ_UL_GetFileState(station), -1);
}

FILE* FullDiskOpen(void*, const FC_FILE_REQUEST&) {
    FILE* file = std::fopen("/dev/full", "wb");
    if (file != nullptr)
        std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

TEST_F(FileTransfer, PeerCloseWithAWriteError) {
    FCQ_SetFileSteps(controller, &FullDiskOpen, nullptr, nullptr);
    Connect();
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, Local("a.dat", Pattern(9000, 1)).c_str()), 2);
    RunToEnd();
    EXPECT_TRUE(Logged("Received FC_PACKET_FILE_CLOSE: code=-20"));
    EXPECT_EQ(FCQ_UL_GetFileResult(station), -20);
    ASSERT_EQ(g_stationNotes.size(), 3u) << ::testing::PrintToString(g_stationNotes);
    EXPECT_EQ(g_stationNotes[1], FC_NOTIFY_FILE_FAILED); // before "closed"
    EXPECT_EQ(g_stationNotes[2], FC_NOTIFY_FILE_CLOSED);
    EXPECT_EQ(FCQ_UL_GetState(station), FC_STATE_CONNECTED);
}

TEST_F(FileTransfer, AbnormalEndsFailTheTransfer) {
    struct Case {
        const char* name;
        std::function<void(FileTransfer&)> cause;
        int result;
    };
    const Case cases[] = {
        {"peer ERR -22",
         [](FileTransfer& t) {
             const char text[] = "-22, cancelled";
             t.pipe.InjectPacket(0, FC_PACKET_TYPE_ERR, text, sizeof text, kControllerAt, kStationAt);
         },
         -22},
        {"local cancel", [](FileTransfer& t) { FCQ_UL_CancelFile(t.station); }, -22},
        {"read error",
         [](FileTransfer& t) {
             // The descriptor under the stream now names a folder: every further read fails.
             const int folder = ::open(t.folder.c_str(), O_RDONLY | O_DIRECTORY);
             ::dup2(folder, ::fileno(t.station->file.localFile));
             ::close(folder);
         },
         -21},
    };
    Connect();
    const std::string path = Local("big.dat", Pattern(300 * 1024, 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stationNotes.clear();
        pipe.ClearSent();
        StartBigUpload(*this, station, path);
        c.cause(*this);
        RunToEnd();
        EXPECT_EQ(FCQ_UL_GetFileResult(station), c.result);
        EXPECT_EQ(Count(FC_NOTIFY_FILE_FAILED), 1) << ::testing::PrintToString(g_stationNotes);
        ASSERT_FALSE(g_stationNotes.empty());
        EXPECT_EQ(g_stationNotes.back(), FC_NOTIFY_FILE_CLOSED);
        EXPECT_FALSE(Exists(store->PathOf('S', "big.dat")));
        EXPECT_FALSE(Exists(store->PathOf('S', "big.dat") + ".part"));
        EXPECT_EQ(FCQ_UL_GetState(station), FC_STATE_CONNECTED);
    }
    EXPECT_EQ(std::count_if(pipe.Sent().begin(), pipe.Sent().end(),
                            [](const SentDatagram& d) {
                                return d.from == kStationAt && d.packet.type == FC_PACKET_TYPE_ERR;
                            }),
              0); // the last case, the read error, tells the peer by FILE_CLOSE alone
}

TEST_F(FileTransfer, CancelSendsThreeErrorsAndBeforeTheOpenLeavesNothing) {
    Connect();
    const std::string path = Local("big.dat", Pattern(300 * 1024, 9));
    StartBigUpload(*this, station, path);
    FCQ_UL_CancelFile(station);
    EXPECT_EQ(SentFromStation(FC_PACKET_TYPE_ERR), 3);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileResult(station), -22);

    // Cancelled while the open request still waits: the controller never hears of it.
    g_stationNotes.clear();
    pipe.ClearSent();
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, path.c_str()), 2);
    FCQ_UL_CancelFile(station);
    EXPECT_EQ(FCQ_UL_GetFileState(station), -1);
    EXPECT_EQ(Count(FC_NOTIFY_FILE_FAILED), 1);
    RunToEnd();
    EXPECT_EQ(SentFromStation(FC_PACKET_FILE_OPEN), 0);
    EXPECT_EQ(SentFromStation(FC_PACKET_TYPE_ERR), 0); // nor a report that could end a later transfer
    EXPECT_EQ(FCQ_UL_GetFileState(controller), -1);
}

// Cancel, then upload again, twenty times, over a wire that holds every datagram 5 to 60 ms (the
// station's error reports 300 ms, so that they come after the next open), loses 3 % and doubles 3 %: the
// reports of a cancelled transfer never end the upload that follows it. Half the cycles cancel before the
// open request has gone out (the controller never hears of that transfer), the others once the
// controller has the file open.
TEST_F(FileTransfer, CancelReportsNeverEndTheNextUpload) {
    Connect();
    std::mt19937 random(20261214);
    pipe.SetLatencyRule([&](const SentDatagram& d) {
        const DWORD latency = 5 + random() % 56;
        return d.from == kStationAt && d.packet.type == FC_PACKET_TYPE_ERR ? 300 : latency;
    });
    pipe.SetFaultRule([&](const SentDatagram&) {
        const unsigned roll = random() % 100;
        return roll < 3 ? Fault::Drop : roll < 6 ? Fault::Duplicate : Fault::Deliver;
    });
    const std::string bytes = Pattern(6 * 1024, 4);
    const std::string path = Local("job.dat", bytes);
    const std::string text = path + "|S:job.dat";
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, text.c_str()), 2);
        if (cycle % 2 == 1) {
            ASSERT_GE(RunUntil([&] { return FCQ_UL_GetFileState(controller) != -1; }, 5000), 0);
        }
        FCQ_UL_CancelFile(station);
        RunToEnd();
        EXPECT_EQ(FCQ_UL_GetFileResult(station), -22);

        g_stationNotes.clear();
        ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, text.c_str()), 2);
        RunToEnd();
        EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
        EXPECT_EQ(Count(FC_NOTIFY_FILE_FAILED), 0) << ::testing::PrintToString(g_stationNotes);
        EXPECT_EQ(Hash(ReadFile(store->PathOf('S', "job.dat"))), Hash(bytes));
        ASSERT_EQ(FCQ_UL_GetState(station), FC_STATE_CONNECTED);
    }
    EXPECT_TRUE(Logged("Stale cancel report ignored")); // late reports did reach the next transfer
}

// The network thread turns without waiting only while the pump has a packet to queue and room for it;
// otherwise the transfer waits on the controller (it once spun for as long as file data was pending).
// A progress display asks from its own thread while the network thread holds the state lock (it keeps it
// across each send): the answers come at once, as that thread's last step left them.
TEST_F(FileTransfer, ReadersDoNotWaitWhileAnotherThreadHoldsTheStateLock) {
    using namespace std::chrono_literals;
    Connect();
    const std::string path = Local("big.dat", Pattern(64 * 1024, 7));
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + "|S:big.dat").c_str()), 2);
    ASSERT_GE(RunUntil([&] { return FCQ_UL_GetFileBytesSent(station) > 0; }), 0);
    const long bytes = FCQ_UL_GetFileBytesSent(station);
    const int state = FCQ_UL_GetFileState(station);
    ASSERT_NE(state, -1);

    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        EnterCriticalSection(&station->stateLock);
        held = true;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        LeaveCriticalSection(&station->stateLock);
    });
    while (!held)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FCQ_UL_GetState(station), FC_STATE_CONNECTED);
    EXPECT_EQ(FCQ_UL_GetFileState(station), state);
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
    EXPECT_EQ(FCQ_UL_GetFileBytesSent(station), bytes);
    const auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    holder.join();
    EXPECT_LT(waited, 5s); // the holder lets go after 10 s at the latest

    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileState(station), -1);
    EXPECT_EQ(FCQ_UL_GetFileBytesSent(station), -1);
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
    EXPECT_EQ(ReadFile(store->PathOf('S', "big.dat")).size(), 64u * 1024);
}

TEST_F(FileTransfer, TransferBusyOnlyWhileThePumpCanQueue) {
    Connect();
    const std::string path = Local("big.dat", Pattern(300 * 1024, 5));
    EXPECT_FALSE(FCQ_UL_IsTransferBusy(station)); // no transfer
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_PUT, (path + "|S:big.dat").c_str()), 2);
    EXPECT_TRUE(FCQ_UL_IsTransferBusy(station)); // the open request waits to be queued
    FCQ_Poll(station);
    ASSERT_EQ(SentFromStation(FC_PACKET_FILE_OPEN), 1);
    EXPECT_FALSE(FCQ_UL_IsTransferBusy(station)); // the controller's answer comes first
    // Once the blocks flow, the controller's answers are lost: without them the ring fills, one block
    // a turn, and then the transfer waits.
    FC_SESSION* const sender = station;
    pipe.SetFaultRule([sender](const SentDatagram& d) {
        return d.from == kControllerAt && FCQ_UL_GetFileState(sender) == FC_FILE_STATE_TRANSFERRING
                   ? Fault::Drop
                   : Fault::Deliver;
    });
    ASSERT_GE(RunUntil([&] { return FCQ_UL_GetFileState(station) == FC_FILE_STATE_TRANSFERRING; }), 0);
    EXPECT_TRUE(FCQ_UL_IsTransferBusy(station));
    for (int i = 0; i < 1000 && FCQ_UL_IsTransferBusy(station); ++i)
        FCQ_Poll(station);
    EXPECT_FALSE(FCQ_UL_IsTransferBusy(station));
    EXPECT_EQ(FCQ_UL_CanSend(station), 0);
    EXPECT_EQ(FCQ_UL_GetFileState(station), FC_FILE_STATE_TRANSFERRING);
    pipe.SetFaultRule(nullptr);
    RunToEnd();
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
    EXPECT_EQ(ReadFile(store->PathOf('S', "big.dat")).size(), 300u * 1024);
    EXPECT_FALSE(FCQ_UL_IsTransferBusy(station));
}

TEST_F(FileTransfer, FileTimeoutAndSessionEnd) {
    // Without a file store the controller accepts a GET and never sends anything.
    store->Detach(controller);
    Connect();
    const std::string local = Windows(folder + "never.dat");
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (local + "|S:x.dat").c_str()), 2);
    ASSERT_GE(RunUntil([&] { return FCQ_UL_GetFileState(station) == FC_FILE_STATE_TRANSFERRING; }), 0);
    const long took = RunUntil([&] { return FCQ_UL_GetFileState(station) == -1; }, 30000);
    EXPECT_GE(took, 19900);
    EXPECT_LE(took, 20100);
    EXPECT_TRUE(Logged(" Timeout: "));
    EXPECT_EQ(Count(FC_NOTIFY_FILE_TIMEOUT), 1);
    EXPECT_EQ(FCQ_UL_GetFileResult(station), FC_FILE_ERROR_TIMEOUT);
    EXPECT_EQ(FCQ_UL_GetState(station), FC_STATE_CONNECTED); // keep-alives held the session

    // The session ends under a transfer: failed, not silently gone.
    g_stationNotes.clear();
    ASSERT_EQ(FCQ_UL_OpenFile(station, FC_FILE_OP_GET, (local + "|S:x.dat").c_str()), 2);
    Step();
    FCQ_UL_Disconnect(station);
    EXPECT_EQ(FCQ_UL_GetFileState(station), -1);
    EXPECT_EQ(FCQ_UL_GetFileResult(station), -5);
    EXPECT_EQ(Count(FC_NOTIFY_FILE_FAILED), 1);
}

TEST_F(FileTransfer, CommandOvertakesWaitingFilePackets) {
    Connect();
    const std::string bytes = Pattern(300 * 1024, 4);
    StartBigUpload(*this, station, Local("big.dat", bytes));
    for (int i = 0; i < 40; ++i) // file packets pile up behind the one in flight
        FCQ_Poll(station);
    ASSERT_GT(station->outstanding, 30);
    const WORD inFlight = [&] {
        FC_PACKET_HEADER header;
        std::memcpy(&header, station->sendSlots[station->sendHead].packet, sizeof header);
        return header.seq;
    }();
    const FC_BLOCK_HEADER command{52, 0, 7, 4};
    BYTE block[sizeof command + 4] = {};
    std::memcpy(block, &command, sizeof command);
    std::memcpy(block + sizeof command, "STOP", 4);
    ASSERT_EQ(FCQ_UL_Send(station, block, sizeof block, 0, 0), static_cast<int>(sizeof block));
    RunToEnd();

    int commandSeq = -1;
    for (const SentDatagram& d : pipe.Sent())
        if (d.from == kStationAt && d.packet.type == FC_PACKET_TYPE_DATA)
            commandSeq = d.packet.seq;
    EXPECT_EQ(commandSeq, static_cast<WORD>(inFlight + 1));
    char data[16] = {};
    DWORD type = 0, parameter = 0;
    ASSERT_EQ(FCQ_UL_Receive(controller, data, sizeof data, &type, &parameter, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(data, 4), "STOP");
    EXPECT_EQ(type, 52u);
    const std::string stored = ReadFile(store->PathOf('S', "big.dat"));
    EXPECT_EQ(stored.size(), bytes.size());
    EXPECT_EQ(Hash(stored), Hash(bytes)); // renumbered packets intact
    EXPECT_EQ(FCQ_UL_GetFileResult(station), 0);
}

} // namespace
