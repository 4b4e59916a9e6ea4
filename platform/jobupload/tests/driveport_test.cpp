// Device files on a local drive (ports 2 and 4), and the job file test.
#include "jobuploadtest.h"
#include "filesizelimit.h"

#include "ctrldatafile.h"

using jobuploadtest::Folder;
using jobuploadtest::Recorder;
using jobuploadtest::WaitFor;

namespace {

// Exercises a connection whose device is a file on a drive: the fixture maps a drive letter to a
// temporary folder, and the tests put a device file there, open it, and upload, list or delete
// jobs through the connection. An accepted upload ends later, so the tests wait for the finish
// message before they look at the folder. The job file test at the end uses no connection and
// passes small files straight to the check.
constexpr char kDrive = 'K';

// The head of a device file: identity bytes (or the network magic and identity), name, type, block size.
std::vector<BYTE> DeviceFile(bool network, const BYTE identity[4], const char* name, int type, int blockBytes) {
    // The head takes 64 bytes and the parameter block follows it. The name starts at 16 and the
    // type at 28, so a name may have at most 12 characters before it would be overwritten.
    std::vector<BYTE> bytes(64 + blockBytes, 0);
    if (network) {
        // Only 12 bytes are copied, so bytes 12 to 15 stay zero as the padding of the magic. The
        // identity moves to 36 because the magic takes its place at the start.
        std::memcpy(bytes.data(), "MORLAXNETCNC", 12);
        std::memcpy(bytes.data() + 36, identity, 4);
    } else {
        std::memcpy(bytes.data(), identity, 4);
    }
    std::memcpy(bytes.data() + 16, name, std::strlen(name));
    std::memcpy(bytes.data() + 28, &type, 4);
    std::memcpy(bytes.data() + 48, &blockBytes, 4);
    // The values wrap at 256 (index 86 gives 258, stored as 2), so neighbouring bytes differ and a
    // shifted block would not compare equal.
    for (int i = 0; i < blockBytes; ++i)
        bytes[64 + i] = static_cast<BYTE>(i * 3);
    return bytes;
}

// Members are destroyed in reverse order, so the folder outlives the connection and the window.
class DrivePort : public ::testing::Test {
protected:
    void SetUp() override { winport::SetFakeDrive(kDrive, folder.path.c_str(), DRIVE_REMOVABLE, 0x12345678); }
    void TearDown() override {
        // The connection closes while the drive letter still leads to the folder; only then is the
        // mapping removed.
        cnnt.CloseUSBDevice();
        winport::RemoveFakeDrive(kDrive);
    }
    // Port and name are set first because OpenUSBDevice is given neither and works from what the
    // connection holds.
    int Open(int port, const char* name) {
        cnnt.SetCurrentPortType(port);
        cnnt.SetNewDeviceName(CString("K:\\") + name, 0);
        return cnnt.OpenUSBDevice(&window, 1);
    }

    Folder folder;
    CUSBDevCnnt cnnt;
    Recorder window;
};

const BYTE kIdentity[4] = {0x0A, 0x1B, 0x2C, 0x3D};

TEST_F(DrivePort, ADeviceFileOpensOnlyUnderTheNameOfItsIdentity) {
    const std::vector<BYTE> file = DeviceFile(false, kIdentity, "CARD", 2, DEV_USB_PARA_BYTES);
    // Stored in lower case and opened below in upper case, so a match has to ignore case in both
    // the digits and the extension.
    folder.Write("0a1b2c3d.vrg", file);
    // The content is the same and only the last digit of the name differs (E for D), so the name
    // alone is the reason for the refusal.
    folder.Write("0A1B2C3E.vrg", file);
    // This has the right name for its identity bytes but no network magic, so the network port
    // must refuse it.
    folder.Write("0A1B2C3D.nrg", file);
    EXPECT_EQ(Open(DEV_PORT_DRIVE, "0A1B2C3E.vrg"), 0);
    EXPECT_EQ(Open(DEV_PORT_NET_DRIVE, "0A1B2C3D.nrg"), 0);
    EXPECT_EQ(Open(DEV_PORT_DRIVE, "MISSING0.vrg"), 0);
    ASSERT_EQ(Open(DEV_PORT_DRIVE, "0A1B2C3D.VRG"), 1); // the name compares without regard to case

    int type = 0;
    ASSERT_EQ(cnnt.GetDeviceAuth(&type), 1);
    EXPECT_EQ(type, 2);
    // The name field runs from byte 16 to 27, so 12 characters and a terminator fill this buffer.
    char name[13];
    ASSERT_EQ(cnnt.GetUserNameA(name), 1);
    EXPECT_STREQ(name, "CARD");
    ASSERT_EQ(cnnt.SetUserName("SHOP"), 1);
    ASSERT_EQ(cnnt.GetUserNameA(name), 1);
    EXPECT_STREQ(name, "SHOP");

    BYTE block[DEV_NET_PARA_BYTES] = {};
    ASSERT_EQ(cnnt.ReportDevParas(block), 1);
    EXPECT_EQ(0, std::memcmp(block, file.data() + 64, DEV_USB_PARA_BYTES));
    // Byte 10 of the block held 30 (10 times 3), so finding 0xEE in the file proves that the write
    // reached it.
    block[10] = 0xEE;
    ASSERT_EQ(cnnt.ResetDevParas(block), 1);
    const std::vector<BYTE> stored = jobuploadtest::ReadAll(folder.path + "0a1b2c3d.vrg");
    EXPECT_EQ(stored[64 + 10], 0xEE);
    // Five bytes include the terminator after SHOP.
    EXPECT_EQ(0, std::memcmp(stored.data() + 16, "SHOP", 5));

    // A drive device takes no commands.
    tagCMDPARA home{3, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(cnnt.SendDeviceCommand(&window, home), 0);
    EXPECT_EQ(cnnt.StartWork(window, 0, 0), 0);
    EXPECT_EQ(cnnt.FormatDisk(window), 0);
}

TEST_F(DrivePort, AJobIsCopiedIntoTheDriveAndListed) {
    folder.Write("0A1B2C3D.vrg", DeviceFile(false, kIdentity, "CARD", 1, DEV_USB_PARA_BYTES));
    ASSERT_EQ(Open(DEV_PORT_DRIVE, "0A1B2C3D.vrg"), 1);
    Folder source;
    const std::vector<BYTE> job = jobuploadtest::Pattern(9000, 5);
    const std::string path = source.Write("job.dat", job);
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "JOB2.DAT", 1, 0, 0, 0), 1);
    // The return value 1 means only that the copy was accepted. Reading the file before the finish
    // message could find it incomplete.
    ASSERT_TRUE(WaitFor([&] { return !window.Of(WM_TRANS_FINISH).empty(); }));
    EXPECT_EQ(jobuploadtest::ReadAll(folder.path + "JOB2.DAT"), job);
    EXPECT_EQ(window.Of(WM_TRANS_SIZE).back().lParam, 9000);

    const int count = cnnt.GetFileNumber();
    ASSERT_EQ(count, 1); // the device file is not one of the disk's files
    ASSERT_EQ(cnnt.ReadFileList(count), 1);
    char name[16];
    // The index starts at 9 so that the 0 expected below can only come from the call.
    DWORD bytes = 0, date = 0, index = 9;
    ASSERT_EQ(cnnt.GetFileName(0, name), 1);
    ASSERT_EQ(cnnt.GetFileLength(0, &bytes, &date, &index), 1);
    EXPECT_STREQ(name, "JOB2.DAT");
    EXPECT_EQ(bytes, 9000u);
    // The top seven bits count years from 1980: 2020 gives 40 and 2024 gives 44.
    EXPECT_GE(date >> 25, 40u); // written now: after 2020
    EXPECT_EQ(index, 0u);

    // Names from outside never leave the drive's root, and the device file stays.
    for (const char* bad : {"..\\OUT.DAT", "SUB\\IN.DAT", "/tmp/x.dat"})
        EXPECT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), bad, 1, 0, 0, 0), 0) << bad;
    // Deletes follow the same rule as uploads: neither a path that climbs out of the root nor the
    // device file itself is accepted.
    EXPECT_EQ(cnnt.DelSlctFile(window, 0, 1, "..\\0A1B2C3D.vrg"), 0);
    EXPECT_EQ(cnnt.DelSlctFile(window, 0, 1, "0A1B2C3D.vrg"), 0);
    ASSERT_EQ(cnnt.DelSlctFile(window, 0, 1, "JOB2.DAT"), 1);
    EXPECT_EQ(cnnt.GetFileNumber(), 0);
}

// A drive lists only the names a device file entry holds (15 characters): a longer name would be stored
// and never shown, so it is refused as on USB.
TEST_F(DrivePort, ANameTheListCannotShowIsRefused) {
    folder.Write("0A1B2C3D.vrg", DeviceFile(false, kIdentity, "CARD", 1, DEV_USB_PARA_BYTES));
    ASSERT_EQ(Open(DEV_PORT_DRIVE, "0A1B2C3D.vrg"), 1);
    Folder source;
    const std::string path =
        winport::WindowsPath(source.Write("job.dat", jobuploadtest::Pattern(3000, 6))).GetString();
    // Eleven letters and ".DAT" make 15 characters, the longest name accepted. The first bad name
    // below has one letter more.
    ASSERT_EQ(cnnt.TransDataToDisk(window, path.c_str(), "ABCDEFGHIJK.DAT", 1, 0, 0, 0), 1);
    ASSERT_TRUE(WaitFor([&] { return !window.Of(WM_TRANS_FINISH).empty(); }));
    for (const char* bad : {"ABCDEFGHIJKL.DAT", "A-NAME-OF-FORTY-CHARACTERS-AND-MORE-1.DAT"}) {
        EXPECT_EQ(cnnt.TransDataToDisk(window, path.c_str(), bad, 1, 0, 0, 0), 0) << bad;
        EXPECT_EQ(cnnt.m_nErrorKind.load(), DEV_ERROR_NAME_UNFIT) << bad;
        EXPECT_FALSE(std::filesystem::exists(folder.path + bad)) << bad;
    }
    // Only the 15-character job counts; the refused names left nothing behind.
    EXPECT_EQ(cnnt.GetFileNumber(), 1);
}

// Regression: an upload named like the drive's device file overwrote it and reported success.
TEST_F(DrivePort, AnUploadUnderTheDeviceFilesNameIsRefusedAsADeleteIs) {
    const std::vector<BYTE> device = DeviceFile(false, kIdentity, "CARD", 1, DEV_USB_PARA_BYTES);
    folder.Write("0A1B2C3D.vrg", device);
    ASSERT_EQ(Open(DEV_PORT_DRIVE, "0A1B2C3D.vrg"), 1);
    Folder source;
    const std::string path = source.Write("job.dat", jobuploadtest::Pattern(5000, 3));
    size_t reports = 0;
    // The first two are the open device's own name in different case. The others name no file in
    // the folder, so the refusal must also cover other names with a device file extension.
    for (const char* name : {"0A1B2C3D.VRG", "0a1b2c3d.vrg", "12345678.nrg", "OTHER.Vrg"}) {
        EXPECT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), name, 1, 0, 0, 0), 0) << name;
        EXPECT_EQ(cnnt.m_bError.load(), 1) << name;
        EXPECT_EQ(cnnt.m_nErrorKind.load(), DEV_ERROR_DEVICE_FILE_NAME) << name;
        EXPECT_EQ(cnnt.m_bTransfer.load(), 0) << name;
        EXPECT_EQ(cnnt.DelSlctFile(window, 0, 1, name), 0) << name;
        // Each name is refused twice, once as an upload and once as a delete, and each refusal
        // posts one report: after four names there are eight.
        reports += 2;
        ASSERT_EQ(window.Of(WM_ERROR_REPORT).size(), reports) << name;
        EXPECT_EQ(window.Of(WM_ERROR_REPORT).back().wParam, (WPARAM)DEV_ERROR_DEVICE_FILE_NAME);
    }
    EXPECT_TRUE(window.Of(WM_TRANS_FINISH).empty());
    EXPECT_EQ(jobuploadtest::ReadAll(folder.path + "0A1B2C3D.vrg"), device);
    EXPECT_EQ(cnnt.GetFileNumber(), 0);
    // Opening again reads the device file anew, which an overwritten file would not survive.
    cnnt.CloseUSBDevice();
    EXPECT_EQ(Open(DEV_PORT_DRIVE, "0A1B2C3D.vrg"), 1); // the device still opens

    // The next upload clears the error.
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "JOB.DAT", 1, 0, 0, 0), 1);
    EXPECT_EQ(cnnt.m_bError.load(), 0);
    ASSERT_TRUE(WaitFor([&] { return !window.Of(WM_TRANS_FINISH).empty(); }));
}

// Sizes around the copy's block, each replacing the copy of the same name before it.
TEST_F(DrivePort, UploadsArriveWholeAndReplaceTheEarlierCopy) {
    folder.Write("0A1B2C3D.vrg", DeviceFile(false, kIdentity, "CARD", 1, DEV_USB_PARA_BYTES));
    folder.Write("JOB.DAT", jobuploadtest::Pattern(7000, 1));
    ASSERT_EQ(Open(DEV_PORT_DRIVE, "0A1B2C3D.vrg"), 1);
    Folder source;
    size_t finished = 0;
    // The sizes take in an empty job, a single byte, 4096 and one byte past it, and a long job of
    // 17 times 4096 plus 368 bytes.
    for (size_t size : {0u, 1u, 4096u, 4097u, 70000u}) {
        // The size cut to a byte is the seed: 4096 gives 0, 4097 gives 1 and 70000 gives 112.
        // Successive jobs therefore differ in content as well as length, and a stale copy cannot
        // pass.
        const std::vector<BYTE> job = jobuploadtest::Pattern(size, static_cast<BYTE>(size));
        const std::string path = source.Write("job.dat", job);
        ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "JOB.DAT", 1, 0, 0, 0), 1) << size;
        // The recorder keeps the finish messages of earlier rounds, so the wait is for one more
        // than before; a test for any message would pass at once from the second round on.
        ASSERT_TRUE(WaitFor([&] { return window.Of(WM_TRANS_FINISH).size() == finished + 1; })) << size;
        ++finished;
        EXPECT_EQ(window.Of(WM_TRANS_FINISH).back().wParam, 1u) << size;
        EXPECT_EQ(jobuploadtest::ReadAll(folder.path + "JOB.DAT"), job) << size;
        EXPECT_EQ(cnnt.GetFileNumber(), 1) << size; // nothing left beside it
        // Two entries are the device file and JOB.DAT. The source lies in a folder of its own and
        // does not count.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2) << size;
    }
}

// Regression: a failed upload (a full card) deleted the earlier copy of the same name. The card is full
// once a file would grow past a limit the test sets for the process (writes beyond it fail).
TEST_F(DrivePort, AFailedUploadLeavesTheCardAsItWas) {
    folder.Write("0A1B2C3D.vrg", DeviceFile(false, kIdentity, "CARD", 1, DEV_USB_PARA_BYTES));
    const std::vector<BYTE> earlier = jobuploadtest::Pattern(3000, 9);
    folder.Write("JOB.DAT", earlier);
    ASSERT_EQ(Open(DEV_PORT_DRIVE, "0A1B2C3D.vrg"), 1);
    Folder source;
    // 200000 bytes exceed the limit of 65536, so the copy fails after it has begun. The earlier
    // job of 3000 bytes lies well below it.
    const std::string path = source.Write("job.dat", jobuploadtest::Pattern(200000, 4));
    {
        FileSizeLimit full(64 * 1024);
        // The upload is still accepted here; its failure comes later, as a finish message with
        // wParam 0.
        ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "JOB.DAT", 1, 0, 0, 0), 1);
        // Waiting inside the braces keeps the limit object alive until the copy has ended.
        ASSERT_TRUE(WaitFor([&] { return !window.Of(WM_TRANS_FINISH).empty(); }));
    }
    EXPECT_EQ(window.Of(WM_TRANS_FINISH).back().wParam, 0u);
    EXPECT_EQ(cnnt.m_bError.load(), 1);
    EXPECT_EQ(cnnt.m_nErrorKind.load(), DEV_ERROR_TRANSFER);
    ASSERT_EQ(window.Of(WM_ERROR_REPORT).size(), 1u);
    EXPECT_EQ(jobuploadtest::ReadAll(folder.path + "JOB.DAT"), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2); // no part left
}

TEST_F(DrivePort, ANetworkDeviceFileReportsTheNetworkBlock) {
    const BYTE identity[4] = {0x78, 0x56, 0x34, 0x12}; // u32 0x12345678
    const std::vector<BYTE> file = DeviceFile(true, identity, "NETCARD", 1, DEV_NET_PARA_BYTES);
    // The network name reads the four identity bytes as a little-endian number, so 78 56 34 12
    // gives 12345678. A .vrg name lists them in file order instead: 0A 1B 2C 3D gives 0A1B2C3D.
    folder.Write("12345678.nrg", file);
    std::vector<BYTE> badMagic = file;
    badMagic[14] = 'X'; // the magic text must be zero-padded
    folder.Write("12345679.nrg", badMagic);
    EXPECT_EQ(Open(DEV_PORT_NET_DRIVE, "12345679.nrg"), 0);
    ASSERT_EQ(Open(DEV_PORT_NET_DRIVE, "12345678.nrg"), 1);
    BYTE block[DEV_NET_PARA_BYTES] = {};
    ASSERT_EQ(cnnt.ReportDevParas(block), 1);
    EXPECT_EQ(0, std::memcmp(block, file.data() + 64, DEV_NET_PARA_BYTES));
}

TEST(JobFile, OnlyAControllerDataFileHeaderCounts) {
    Folder folder;
    // Builds the layout IsFileDspData reads: the kind with its low byte first, then each tag
    // letter as 16 bits with a zero high byte. Letter 0 lands at byte 2 and letter 7 at byte 16.
    const auto header = [](WORD kind, const char* tag) {
        std::vector<BYTE> bytes(CTRL_HEADER_SIZE, 0);
        bytes[0] = static_cast<BYTE>(kind);
        bytes[1] = static_cast<BYTE>(kind >> 8);
        for (int i = 0; i < 8 && tag[i] != '\0'; ++i)
            bytes[2 + 2 * i] = static_cast<BYTE>(tag[i]);
        return bytes;
    };
    const std::vector<BYTE> full = header(CTRL_FILE_USB, CTRL_FILE_TAG);
    // Plain machine code text: its first bytes, 'G' and '0', read as the kind 0x3047.
    const std::vector<BYTE> text = {'G', '0', '0', ' ', 'X', '1', '0', '\r', '\n', 'G', '0', '1', ' ', 'Y', '2', '0', '\r', '\n'};
    // The wrong kind comes with the right tag and the wrong tag with a right kind, so each check
    // has to refuse by itself. The short file stops after 10 bytes: the kind and four letters, all
    // correct, which must not be enough.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int expected;
    } cases[] = {
        {"usb.dat", header(CTRL_FILE_USB, CTRL_FILE_TAG), 1},
        {"net.dat", header(CTRL_FILE_NET, CTRL_FILE_TAG), 1},
        {"machine.dat", header(CTRL_FILE_MACHINE, CTRL_FILE_TAG), 1},
        {"otherkind.dat", header(769, CTRL_FILE_TAG), 0},
        {"othertag.dat", header(CTRL_FILE_USB, "QAWN0816"), 0},
        {"text.nc", text, 0},
        {"short.dat", std::vector<BYTE>(full.begin(), full.begin() + 10), 0},
        {"empty.dat", {}, 0},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write(c.name, c.bytes);
        EXPECT_EQ(IsFileDspData(winport::WindowsPath(path)), c.expected) << c.name;
    }
    // This file was never written, so the check must answer 0 when the open fails.
    EXPECT_EQ(IsFileDspData(winport::WindowsPath(folder.path + "missing.dat")), 0);
    EXPECT_EQ(IsFileDspData(nullptr), 0);
}

} // namespace
