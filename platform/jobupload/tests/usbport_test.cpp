// A controller on USB, through the transport, against the simulated USB controller: opening, identity,
// the parameter block, command records, parameters by id, position, the disk, transfers and jobs.
#include "jobuploadtest.h"
#include "usbdevsim.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <unistd.h>
#include "winport/savefile.h"
#include <memory>

using jobuploadtest::Folder;
using jobuploadtest::Message;
using jobuploadtest::Recorder;
using jobuploadtest::WaitFor;
using usbdevsim::SimUsbController;

namespace {

constexpr GUID kControllerClass = {0x77F49320, 0x16EF, 0x11D2, {0xAD, 0x51, 0x00, 0x60, 0x97, 0xB5, 0x14, 0xDD}};
constexpr char kPath[] = "\\\\?\\usb#vid_0471&pid_0888#sim1#{77f49320-16ef-11d2-ad51-006097b514dd}";

void PutWord(std::vector<BYTE>& block, int word, WORD value) {
    block[2 * word] = static_cast<BYTE>(value);
    block[2 * word + 1] = static_cast<BYTE>(value >> 8);
}

// X: 200 steps x 8, 5.00 mm a revolution (320 pulses/mm); Y: 200 x 4, 10 mm (80/mm); Z: 400 x 1, 4 mm (100/mm).
std::vector<BYTE> AxisBlock() {
    std::vector<BYTE> block = jobuploadtest::Pattern(USB_PARA_BYTES, 9);
    const WORD axes[3][4] = {{200, 0, 500, 8}, {200, 0, 1000, 4}, {400, 0, 400, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (int w = 0; w < 4; ++w)
            PutWord(block, 12 + 6 * axis + w, axes[axis][w]);
    return block;
}

class UsbPort : public ::testing::Test {
protected:
    void SetUp() override {
        sim->SetParaBlock(AxisBlock());
        RegisterUsbDevice(kPath, sim);
        cnnt.SetCurrentPortType(DEV_PORT_USB);
        cnnt.SetNewDeviceName(kPath, 0);
    }
    void TearDown() override {
        cnnt.CloseUSBDevice();
        RegisterUsbDevice(kPath, nullptr);
    }
    void Open() {
        ASSERT_EQ(cnnt.OpenUSBDevice(&window, 1), 1);
        ASSERT_EQ(cnnt.InitDevPara(), 1);
    }

    std::shared_ptr<SimUsbController> sim = std::make_shared<SimUsbController>();
    CUSBDevCnnt cnnt;
    Recorder window;
    Folder folder;
};

TEST_F(UsbPort, RegisteredDevicesAreListedOpenedAndClosed) {
    EXPECT_EQ(EnumUsbDevice(&kControllerClass, nullptr), 1);
    std::vector<char> slots(2 * 256, 'x');
    ASSERT_EQ(EnumUsbDevice(&kControllerClass, slots.data()), 1);
    EXPECT_STREQ(slots.data(), kPath);
    EXPECT_EQ(slots[255], 0);
    GUID other = kControllerClass;
    other.Data1 ^= 1;
    EXPECT_EQ(EnumUsbDevice(&other, nullptr), 0);

    EXPECT_EQ(cnnt.IsDeviceOpen(), 0);
    Open();
    EXPECT_EQ(cnnt.IsDeviceOpen(), 1);
    EXPECT_EQ(cnnt.HasDevCnnt(), 1);
    EXPECT_EQ(cnnt.m_bLinked.load(), 1);
    cnnt.CloseUSBDevice();
    EXPECT_EQ(cnnt.IsDeviceOpen(), 0);
    EXPECT_EQ(cnnt.m_bLinked.load(), 0);

    CUSBDevCnnt unknown;
    unknown.SetCurrentPortType(DEV_PORT_USB);
    unknown.SetNewDeviceName("\\\\?\\usb#nothing", 0);
    EXPECT_EQ(unknown.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 0);
    EXPECT_EQ(unknown.IsDeviceOpen(), 0);
}

TEST_F(UsbPort, IdentityAndUserName) {
    USB_IDENTITY_RECORD identity = sim->Identity();
    identity.machineType = 4;
    sim->SetIdentity(identity);
    Open();
    int type = -1;
    DWORD allowed = 0;
    ASSERT_EQ(cnnt.GetDeviceAuth(&type, &allowed), 1);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(allowed, 1u);
    char name[13];
    ASSERT_EQ(cnnt.GetUserNameA(name), 1);
    EXPECT_STREQ(name, "SIMUSB");
    BYTE id[8];
    ASSERT_EQ(cnnt.GetDeviceID(id), 1);
    EXPECT_EQ(0, std::memcmp(id, identity.deviceId, 8));

    // A device without a name answers 0xFF first; a name set is kept to 12 bytes.
    identity.userName[0] = static_cast<char>(0xFF);
    sim->SetIdentity(identity);
    ASSERT_EQ(cnnt.GetUserNameA(name), 1);
    EXPECT_EQ(static_cast<BYTE>(name[0]), 0xFF);
    ASSERT_EQ(cnnt.SetUserName("LASER-ROOM-TWO"), 1);
    EXPECT_EQ(std::string(sim->Identity().userName, 12), "LASER-ROOM-T");
    ASSERT_EQ(cnnt.GetUserNameA(name), 1);
    EXPECT_STREQ(name, "LASER-ROOM-T");
}

TEST_F(UsbPort, ParameterBlockRoundTripAndAxisScale) {
    Open();
    BYTE block[DEV_NET_PARA_BYTES] = {};
    ASSERT_EQ(cnnt.ReportDevParas(block), 1);
    EXPECT_EQ(std::vector<BYTE>(block, block + USB_PARA_BYTES), AxisBlock());
    block[0] = 'N';
    block[239] = 0x5A;
    ASSERT_EQ(cnnt.ResetDevParas(block), 1);
    EXPECT_EQ(sim->ParaBlock(), std::vector<BYTE>(block, block + USB_PARA_BYTES));

    EXPECT_EQ(cnnt.GetPulsePerCircle(0), 1600);
    EXPECT_EQ(cnnt.GetPulsePerCircle(2), 400);
    EXPECT_EQ(cnnt.MM2Pulse(10.0, 0), 3200);
    EXPECT_EQ(cnnt.MM2Pulse(2.5, 1), 200);
    EXPECT_EQ(cnnt.MM2Pulse(-1.0, 2), -100);
    EXPECT_EQ(cnnt.MM2Pulse(1.0, 3), 0); // no fourth axis in the scale
}

TEST_F(UsbPort, PulsesThatACommandCannotCarryAreNoPulses) {
    std::vector<BYTE> block = AxisBlock();
    PutWord(block, 37, 250); // the first profile's up speed
    sim->SetParaBlock(block);
    Open();
    EXPECT_EQ(cnnt.GetMaxSpeed(), 250.0);
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        double mm;
        BYTE axis;
        bool fits;
        int pulses;
    } const cases[] = {
        {10.0, 0, true, 3200},
        {6710886.0, 0, true, 2147483520},     // X: 320 pulses a millimetre
        {6710887.0, 0, false, 0},              // one more would wrap
        {-6710886.4, 0, true, -2147483648},
        {-6710887.0, 0, false, 0},
        {3000000.0, 2, true, 300000000},       // Z: 100 a millimetre
        {30000000.0, 2, false, 0},
        {nan, 0, false, 0},
        {inf, 1, false, 0},
        {-inf, 1, false, 0},
        {1.0, 3, false, 0}, // no scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm);
        int pulses = -1;
        EXPECT_EQ(cnnt.MM2PulseFits(c.mm, c.axis, pulses), c.fits);
        EXPECT_EQ(pulses, c.pulses);
        EXPECT_EQ(cnnt.MM2Pulse(c.mm, c.axis), c.pulses);
    }
    // A go-to with a coordinate without its pulses sends nothing (it would read as machine zero).
    const size_t before = sim->Commands().size();
    EXPECT_EQ(cnnt.MoveTo(nan, 20.0, 0.0, 4), 0);
    EXPECT_EQ(cnnt.MoveTo(5.0, 3e7, 0.0, 5), 0);
    EXPECT_EQ(sim->Commands().size(), before);
}

// The pulses of a length come from the axis' own words: steps x subdivision (0 counting as 1) over the
// travel word in hundredths with its remainder in thousandths of a hundredth. Every length of -30.00 to
// 30.00 mm against the exact fraction, rounded half away from zero; and a position read back in
// millimetres turns into its own pulses again, as a go-to of one axis takes it.
TEST_F(UsbPort, PulsesOfALengthAreTheExactFractionOfTheAxisWords) {
    std::vector<BYTE> block = AxisBlock();
    // 1000 pulses on 12.005 mm, 1000 on 12 mm (0.21 mm is 17.5: it was 17), 3000 on 11.99999 mm.
    const WORD axes[3][4] = {{1000, 500, 1200, 0}, {1000, 0, 1200, 1}, {1000, 999, 1199, 3}};
    for (int axis = 0; axis < 3; ++axis)
        for (int w = 0; w < 4; ++w)
            PutWord(block, 12 + 6 * axis + w, axes[axis][w]);
    sim->SetParaBlock(block);
    Open();
    for (int axis = 0; axis < 3; ++axis) {
        const long long pulses = axes[axis][0] * (axes[axis][3] ? axes[axis][3] : 1);
        const long long travel = axes[axis][2] * 1000LL + axes[axis][1]; // 0.00001 mm
        for (long long h = -3000; h <= 3000; ++h) {
            const long long num = h * pulses * 1000, den = travel; // h / 100 mm x pulses x 100000 / travel
            const long long q = (2 * std::llabs(num) / den + 1) / 2;
            int sent = 0;
            ASSERT_TRUE(cnnt.MM2PulseFits(h / 100.0, (BYTE)axis, sent));
            ASSERT_EQ(sent, h < 0 ? -q : q) << h << " hundredths, axis " << axis;
        }
        for (const int32_t at : {1, -1, 7, 12345, -987654, 2147483000, -2147483000}) {
            const int32_t machine[3] = {at, at, at}, origin[3] = {0, 0, 0};
            sim->SetPosition(machine, origin);
            ASSERT_EQ(cnnt.QueryCorPos(3), 1);
            double xyz[3] = {};
            ASSERT_EQ(cnnt.GetCurPos(xyz, 3), 1);
            EXPECT_EQ(cnnt.MM2Pulse(xyz[axis], (BYTE)axis), at) << at << ", axis " << axis;
        }
    }
}

TEST_F(UsbPort, CommandRecordsArriveByteForByteAndTheAxisByteComesBack) {
    USB_IDENTITY_RECORD identity = sim->Identity();
    identity.zAxisCount = 2;
    sim->SetIdentity(identity);
    Open();
    struct Case {
        tagCMDPARA record;
        BYTE axisBack;
    };
    const Case cases[] = {
        {{3, 1, 0, 1, 3200, 0, 0}, 0},                 // move by a distance
        {{3, 10, 0, 0, -320, 80, 0x7FFFFFFF}, 0},      // origin shift, every value byte used
        {{7, 8, 0, 0, 0, 0, 0}, 1},                    // XY origin, Shift variant: the device keeps it
        {{7, 1, 0, 0, 0, 0, 0}, 0},                    // plain XY origin
        {{1, 31, 0x55, 0, 0x0302, 0, 0}, 2},           // Z-axis word: the device's number of Z axes back
        {{17, 0, 2, 1, 10, 0x01020304, -1}, 2},        // slot tool, odd bytes pass unchanged
    };
    for (const Case& c : cases) {
        tagCMDPARA record = c.record;
        ASSERT_EQ(cnnt.SendDeviceCommand(&window, record), 1);
        EXPECT_EQ(record.bAxis, c.axisBack) << int(c.record.bCmd) << "/" << int(c.record.bSubCmd);
        const tagCMDPARA received = sim->Commands().back();
        EXPECT_EQ(0, std::memcmp(&received, &c.record, sizeof received)) << int(c.record.bCmd);
    }
    EXPECT_EQ(cnnt.m_dwZAxisWord, 0x0302u);
    EXPECT_EQ(cnnt.m_bZAxisByte, 2);
    EXPECT_EQ(cnnt.GetAxisZNumber(), 2);
}

TEST_F(UsbPort, ParametersArriveAfterTheirQuery) {
    sim->SetParameter(5, 200);
    sim->SetParameter(37, -4);
    Open();
    int value = 0;
    EXPECT_EQ(cnnt.GetPara(5, &value), 0);
    cnnt.SetParaFlag(0);
    for (const BYTE id : {5, 37}) {
        tagCMDPARA query{2, id, 0, 0, 0, 0, 0};
        ASSERT_EQ(cnnt.SendDeviceCommand(static_cast<HWND>(nullptr), query), 1);
    }
    ASSERT_TRUE(WaitFor([&] { return cnnt.GetParaFlag() == ((1u << 5) | (1u << (37 % 32))); }));
    EXPECT_TRUE(WaitFor([&] { return cnnt.m_nOpenCmdCount.load() == 0; }));
    ASSERT_EQ(cnnt.GetPara(5, &value), 1);
    EXPECT_EQ(value, 200);
    ASSERT_EQ(cnnt.GetPara(37, &value), 1);
    EXPECT_EQ(value, -4);

    // A written value is the device's at once, and the connection's.
    int written = 150;
    ASSERT_EQ(cnnt.SetPara(5, &written), 1);
    ASSERT_EQ(cnnt.GetPara(5, &value), 1);
    EXPECT_EQ(value, 150);
    EXPECT_EQ(sim->Commands().back().bCmd, 1);
    EXPECT_EQ(sim->Commands().back().lX, 150);
    EXPECT_TRUE(cnnt.m_nOpenCmdCount.load() == 0);

    // A query the device never answers holds the count only for a bounded time.
    sim->SilenceParameter(9);
    tagCMDPARA silent{2, 9, 0, 0, 0, 0, 0};
    ASSERT_EQ(cnnt.SendDeviceCommand(static_cast<HWND>(nullptr), silent), 1);
    EXPECT_EQ(cnnt.m_nOpenCmdCount.load(), 1);
    EXPECT_TRUE(WaitFor([&] { return cnnt.m_nOpenCmdCount.load() == 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(cnnt.GetPara(9, &value), 0);
    EXPECT_EQ(cnnt.GetParaFlag() & (1u << 9), 0u);
}

TEST_F(UsbPort, PositionOriginsAndMoves) {
    const int32_t machine[3] = {3200, 800, -400};
    const int32_t origin[3] = {320, 0, 0};
    sim->SetPosition(machine, origin);
    const int32_t stored[3] = {640, 160, 0};
    sim->SetStoredOrigin(1, stored);
    Open();
    ASSERT_EQ(cnnt.QueryCorPos(3), 1);
    EXPECT_EQ(cnnt.IsCorChange(), 1);
    double xyz[3] = {};
    ASSERT_EQ(cnnt.GetCurPos(xyz, 3), 1);
    EXPECT_DOUBLE_EQ(xyz[0], 10.0);
    EXPECT_DOUBLE_EQ(xyz[1], 10.0);
    EXPECT_DOUBLE_EQ(xyz[2], -4.0);
    EXPECT_EQ(cnnt.IsCorChange(), 0);
    ASSERT_EQ(cnnt.GetCurPos(xyz, 2), 1);
    EXPECT_DOUBLE_EQ(xyz[0], 9.0);
    ASSERT_EQ(cnnt.QueryCorPos(3), 1);
    EXPECT_EQ(cnnt.IsCorChange(), 0); // the same position again

    ASSERT_EQ(cnnt.MoveTo(5.0, 0.0, 0.0, 4), 1);
    EXPECT_EQ(sim->Commands().back().lX, 1600);
    ASSERT_EQ(cnnt.MoveTo(1.0, 0.0, 0.0, 5), 1);
    ASSERT_EQ(cnnt.QueryCorPos(3), 1);
    EXPECT_EQ(cnnt.IsCorChange(), 1);
    ASSERT_EQ(cnnt.GetCurPos(xyz, 3), 1);
    EXPECT_DOUBLE_EQ(xyz[0], 6.0);
    EXPECT_EQ(cnnt.MoveTo(1.0, 0.0, 0.0, 3), 0);

    CStringArray origins;
    ASSERT_EQ(cnnt.GetOrgString(origins), USB_ORIGIN_COUNT);
    EXPECT_STREQ(origins[1], "2: X2.00 Y2.00 Z0.00");
}

TEST_F(UsbPort, TheDiskListsFilesWithSizesAndPackedDates) {
    const DWORD older = (25u << 25) | (3u << 21) | (9u << 16) | (8u << 11) | (30u << 5) | 7u; // 2005-03-09 08:30:14
    const DWORD newer = (45u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    sim->AddFile("A.DAT", jobuploadtest::Pattern(1), older);
    sim->AddFile("LONGNAME.DAT", jobuploadtest::Pattern(1500), newer);
    sim->AddFile("EMPTY.DAT", {}, 0);
    Open();
    const int count = cnnt.GetFileNumber();
    ASSERT_EQ(count, 3);
    ASSERT_EQ(cnnt.ReadFileList(count), 1);
    struct Expect {
        const char* name;
        DWORD bytes;
        DWORD date;
    };
    const Expect expected[] = {{"A.DAT", 1, older}, {"LONGNAME.DAT", 1500, newer}, {"EMPTY.DAT", 0, 0}};
    for (int i = 0; i < count; ++i) {
        char name[16] = {};
        DWORD bytes = 99, date = 99, index = 0;
        ASSERT_EQ(cnnt.GetFileName(i, name), 1);
        ASSERT_EQ(cnnt.GetFileLength(i, &bytes, &date, &index), 1);
        EXPECT_STREQ(name, expected[i].name);
        EXPECT_EQ(bytes, expected[i].bytes);
        EXPECT_EQ(date, expected[i].date);
        EXPECT_EQ(index, sim->Files()[i].index);
    }
    char name[16];
    EXPECT_EQ(cnnt.GetFileName(3, name), 0);
    EXPECT_EQ(cnnt.GetFileName(-1, name), 0);
    cnnt.FinishFileList();
    EXPECT_EQ(cnnt.GetFileName(0, name), 0);

    // Deleting a file: the device reports that its list changed.
    ASSERT_EQ(cnnt.DelSlctFile(window, sim->Files()[0].index, 1, "A.DAT"), 1);
    EXPECT_EQ(sim->Files().size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return !window.Of(WM_USB_STATUS_REPORT).empty(); }));
    EXPECT_EQ(window.Of(WM_USB_STATUS_REPORT)[0].report.bCmd, 6);
    EXPECT_EQ(cnnt.DelSlctFile(window, 999, 1, "NONE.DAT"), 0);
}

TEST_F(UsbPort, ATransferReportsItsSizeThenFinishesOnce) {
    sim->SetClock((40u << 25) | (1u << 21) | (2u << 16));
    Open();
    const std::vector<BYTE> job = jobuploadtest::Pattern(10000, 3);
    const std::string path = folder.Write("job.dat", job);
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "JOB1.DAT", 1, 0, 0, 0), 1);
    ASSERT_TRUE(WaitFor([&] { return !window.Of(WM_TRANS_FINISH).empty(); }));
    EXPECT_TRUE(WaitFor([&] { return cnnt.IsJobSendFinish() == 1; }));
    // Sizes first, growing to the whole file, then the one finish message.
    std::vector<LPARAM> sizes;
    size_t finishAt = 0;
    for (size_t i = 0; i < window.messages.size(); ++i) {
        if (window.messages[i].message == WM_TRANS_SIZE)
            sizes.push_back(window.messages[i].lParam);
        if (window.messages[i].message == WM_TRANS_FINISH)
            finishAt = i;
    }
    EXPECT_EQ(sizes, (std::vector<LPARAM>{4096, 8192, 10000}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(window.Of(WM_TRANS_FINISH).size(), 1u);
    for (size_t i = finishAt; i < window.messages.size(); ++i)
        EXPECT_NE(window.messages[i].message, WM_TRANS_SIZE);
    EXPECT_EQ(cnnt.m_bTransfer.load(), 0);
    EXPECT_EQ(cnnt.m_bError.load(), 0);
    ASSERT_EQ(sim->Files().size(), 1u);
    EXPECT_EQ(sim->Files()[0].name, "JOB1.DAT");
    EXPECT_EQ(sim->Files()[0].data, job);
    EXPECT_EQ(sim->Files()[0].dateTime, (40u << 25) | (1u << 21) | (2u << 16));

    // Names the device's disk cannot take, and missing sources, are refused before anything is sent.
    for (const char* bad : {"..\\JOB.DAT", "A/B.DAT", "C:JOB.DAT", "", "TOOLONGNAME12345.DAT"})
        EXPECT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), bad, 1, 0, 0, 0), 0) << bad;
    EXPECT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(folder.path + "none.dat"), "X.DAT", 1, 0, 0, 0), 0);
    EXPECT_EQ(sim->Files().size(), 1u);
}

// The panel program saves a job again while it is uploaded, into the file itself (the job has a second
// name) and with another length each time: the length the controller is told is the length of the bytes it
// is sent, taken from the job as opened, so every upload arrives whole as one of the versions.
TEST_F(UsbPort, AJobSavedInPlaceWithANewLengthWhileUploadedArrivesWhole) {
    Open();
    const std::vector<BYTE> versions[2] = {jobuploadtest::Pattern(6000, 5), jobuploadtest::Pattern(9000, 6)};
    const std::string path = folder.Write("job.dat", versions[0]);
    ASSERT_EQ(::link(path.c_str(), (folder.path + "second.dat").c_str()), 0); // saves go into the file itself
    std::atomic<bool> saving{true};
    std::atomic<int> saves{0};
    std::thread saver([&] {
        for (int v = 1; saving.load(); v ^= 1) {
            if (winport::ReplaceFileWith(path, versions[v].data(), versions[v].size()) == 0)
                ++saves;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    constexpr int kUploads = 12;
    for (int i = 0; i < kUploads; ++i) {
        const std::string name = "JOB" + std::to_string(i) + ".DAT";
        const size_t finished = window.Of(WM_TRANS_FINISH).size();
        ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), name.c_str(), 1, 0, 0, 0), 1)
            << name;
        ASSERT_TRUE(WaitFor([&] { return window.Of(WM_TRANS_FINISH).size() > finished; })) << name;
        EXPECT_EQ(window.Of(WM_TRANS_FINISH).back().wParam, 1u) << name << " failed";
    }
    saving = false;
    saver.join();
    EXPECT_GT(saves.load(), 0);
    ASSERT_EQ(sim->Files().size(), size_t(kUploads));
    for (const auto& file : sim->Files())
        EXPECT_TRUE(file.data == versions[0] || file.data == versions[1]) << file.name;
}

// The disk's file entry holds 15 characters of name: a name at the limit is stored whole; longer ones are
// refused with the name error before the device hears of them, never cut to another job's name.
TEST_F(UsbPort, ANameLongerThanTheFileEntryIsRefusedNotCut) {
    Open();
    const std::vector<BYTE> job = jobuploadtest::Pattern(5000, 4);
    const std::string path = winport::WindowsPath(folder.Write("job.dat", job)).GetString();
    const std::string fits = "ABCDEFGHIJK.DAT"; // 15
    ASSERT_EQ(cnnt.TransDataToDisk(window, path.c_str(), fits.c_str(), 1, 0, 0, 0), 1);
    ASSERT_TRUE(WaitFor([&] { return !window.Of(WM_TRANS_FINISH).empty(); }));
    for (const std::string& bad : {fits + "X", fits + std::string(300, 'X')}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cnnt.TransDataToDisk(window, path.c_str(), bad.c_str(), 1, 0, 0, 0), 0);
        EXPECT_EQ(cnnt.m_nErrorKind.load(), DEV_ERROR_NAME_UNFIT);
        EXPECT_EQ(window.Of(WM_ERROR_REPORT).back().wParam, (WPARAM)DEV_ERROR_NAME_UNFIT);
    }
    EXPECT_TRUE(WaitFor([&] { return cnnt.IsJobSendFinish() == 1; }));
    ASSERT_EQ(sim->Files().size(), 1u);
    EXPECT_EQ(sim->Files()[0].name, fits);
    EXPECT_EQ(sim->Files()[0].data, job);
}

TEST_F(UsbPort, StartWorkAndPauseTheCurrentJob) {
    sim->AddFile("JOB.DAT", jobuploadtest::Pattern(64), 0);
    Open();
    const DWORD index = sim->Files()[0].index;
    EXPECT_EQ(cnnt.StartWork(window, index + 100, 0), 0);
    ASSERT_EQ(cnnt.StartWork(window, index, 2), 1);
    EXPECT_EQ(sim->StartedIndex(), static_cast<int>(index));
    EXPECT_EQ(sim->StartedMode(), 2);
    ASSERT_EQ(cnnt.QueryCorPos(3), 1);
    EXPECT_EQ(cnnt.m_nWorkState.load(), DEV_WORK_RUNNING);
    ASSERT_EQ(cnnt.PauseCurrJob(window, 0xFFFF), 1);
    EXPECT_EQ(sim->WorkState(), DEV_WORK_PAUSED);
    sim->SetWorkState(0);
    ASSERT_EQ(cnnt.QueryCorPos(3), 1);
    EXPECT_EQ(cnnt.m_nWorkState.load(), DEV_WORK_IDLE);
    EXPECT_EQ(cnnt.PauseCurrJob(window, 0xFFFF), 0); // nothing runs

    // A job sent with start runs once it is stored.
    const std::string path = folder.Write("test1.dat", jobuploadtest::Pattern(100));
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "test1.dat", 1, 1, 1, 1), 1);
    ASSERT_TRUE(WaitFor([&] { return cnnt.IsJobSendFinish() == 1; }));
    ASSERT_EQ(cnnt.QueryCorPos(3), 1);
    EXPECT_EQ(cnnt.m_nWorkState.load(), DEV_WORK_RUNNING);
}

TEST_F(UsbPort, ReportsReachTheWindowAndAnUnpluggedDeviceDropsTheLink) {
    Open();
    sim->Report({3, 1, 0, 0, 7, 8, 9});
    sim->Report({5, 14, 0, 1, 0, 0, 0});
    ASSERT_TRUE(WaitFor([&] { return window.Of(WM_USB_STATUS_REPORT).size() == 2; }));
    const std::vector<Message> reports = window.Of(WM_USB_STATUS_REPORT);
    EXPECT_EQ(reports[0].report.bCmd, 3);
    EXPECT_EQ(reports[0].report.lZ, 9);
    EXPECT_EQ(reports[1].report.nStyle, 1);
    sim->Unplug();
    EXPECT_TRUE(WaitFor([&] { return cnnt.m_bLinked.load() == 0; }));
    tagCMDPARA stop{6, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(cnnt.SendDeviceCommand(&window, stop), 0);
}

} // namespace
