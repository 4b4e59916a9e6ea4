// A host for the tests of the active controller: a main window that hands out a connection, a simulated
// USB controller (or a network controller's device file on a drive of the test), a program folder with
// the settings files, and a walk over a finished job file.
#pragma once

#include "activedevice.h"
#include "beamrate.h"
#include "jobupload.h"
#include "pathmanager.h"
#include "qdtesttmp.h"
#include "shareduibase.h"
#include "usbdevsim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace devicetest {

// The main window of the host: answers WM_GET_USB_DEV_CNNT with its connection (null: no tool bar).
class HostWindow : public CWnd {
public:
    HostWindow() { CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0); }
    ~HostWindow() override {
        if (m_hWnd)
            DestroyWindow();
    }
    CUSBDevCnnt* cnnt = nullptr;
    int asked = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GET_USB_DEV_CNNT) {
            ++asked;
            *reinterpret_cast<CUSBDevCnnt**>(lParam) = cnnt;
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

inline constexpr char kUsbPath[] =
    "\\\\?\\usb#vid_0471&pid_0888#toolroute#{77f49320-16ef-11d2-ad51-006097b514dd}";
inline constexpr char kNetDrive = 'Q';

// 0.01 mm a pulse on X, Y and Z; a 600 x 400 mm work area.
inline tagDEVICEPARA LaserDevice() {
    tagDEVICEPARA dev{};
    std::strcpy(dev.szDeviceName, "SIMLASER");
    for (int a = 0; a < 3; ++a) {
        dev.axis[a].nSteps = 200;
        dev.axis[a].dTravel = 10.0;
        dev.axis[a].nSubdivide = 5;
    }
    dev.nRangeX = 600;
    dev.nRangeY = 400;
    return dev;
}
// Cuts at 100 mm/s, jumps at 300 mm/s, two acceleration levels.
inline tagSPEEDPARA LaserSpeed() {
    tagSPEEDPARA sp{};
    sp.level[0] = {1, 0, 0, 100, 8000};
    sp.level[1] = {1, 0, 0, 300, 5000};
    sp.nStartRate = 1000;
    sp.dJumpSpeed = 300;
    sp.dWorkSpeed = 100;
    sp.fFinalAcc = 3000;
    sp.nCornerSpeed = 20;
    return sp;
}

// 100 pulses a millimetre; 600 x 400 mm.
inline tagNETDEVICESETTINGS NetSettings() {
    tagNETDEVICESETTINGS s{};
    std::strcpy(s.devPara.szMachineName, "NETLASER");
    for (auto& a : s.devPara.axis)
        a = {100000, 1000, 0};
    s.devPara.axis[0].wTravel = 600;
    s.devPara.axis[1].wTravel = 400;
    tagNETSPEEDPARA& sp = s.speedPara;
    sp.nTopSpeed = 300, sp.nStartSpeed = 10, sp.nAcc = 2000, sp.nCornerAcc = 2000, sp.nRampShare = 30;
    sp.nJumpSpeed = 300, sp.nWorkSpeed = 100;
    s.speedPara2 = sp;
    s.sweepAccPara.nSpeed[0] = 200;
    s.sweepAccPara.nDistance[0] = 5;
    return s;
}

// A program folder, the host window as the main window, and a connection to a simulated controller.
class DeviceHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("toolroute-dev-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        winport::SetProgramFolder(m_folder.c_str());
        winport::user::Reset();
        app.m_pMainWnd = &host;
        tagDEVICEPARA dev = LaserDevice();
        tagSPEEDPARA first = LaserSpeed(), second = LaserSpeed();
        SetUsbRecords(dev, first, second);
        RegisterUsbDevice(kUsbPath, sim);
        cnnt.SetCurrentPortType(DEV_PORT_USB);
        cnnt.SetNewDeviceName(kUsbPath, 0);
        host.cnnt = &cnnt;
    }
    void TearDown() override {
        cnnt.CloseUSBDevice();
        RegisterUsbDevice(kUsbPath, nullptr);
        if (m_netDrive)
            winport::RemoveFakeDrive(kNetDrive);
        app.m_pMainWnd = nullptr;
        winport::user::Reset();
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    void SetUsbRecords(tagDEVICEPARA& dev, tagSPEEDPARA& first, tagSPEEDPARA& second) {
        WORD block[DEV_PARA_WORDS];
        FillDevPara(block, dev, first, second);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(block);
        sim->SetParaBlock(std::vector<BYTE>(bytes, bytes + sizeof block));
    }
    void OpenUsb() { ASSERT_EQ(cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1); }

    // Opens the connection on a network controller's device file with these settings.
    void OpenNetFile(const tagNETDEVICESETTINGS& settings) {
        const std::string root = m_folder + "/netdrive";
        std::filesystem::create_directories(root);
        winport::SetFakeDrive(kNetDrive, root.c_str(), DRIVE_REMOVABLE, 0x2468ACE0);
        m_netDrive = true;
        std::vector<BYTE> bytes(64 + DEV_NET_PARA_BYTES, 0);
        std::memcpy(bytes.data(), "MORLAXNETCNC", 12);
        const uint32_t identity = 0x1A2B3C4D;
        std::memcpy(bytes.data() + 36, &identity, 4);
        const int32_t type = 1, blockBytes = DEV_NET_PARA_BYTES;
        std::memcpy(bytes.data() + 28, &type, 4);
        std::memcpy(bytes.data() + 48, &blockBytes, 4);
        std::memcpy(bytes.data() + 64 + DEV_NET_PARA_HEAD, &settings, sizeof settings);
        std::ofstream(root + "/1A2B3C4D.nrg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        cnnt.CloseUSBDevice();
        cnnt.SetCurrentPortType(DEV_PORT_NET_DRIVE);
        cnnt.SetNewDeviceName("Q:\\1A2B3C4D.nrg", 0);
        ASSERT_EQ(cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 0), 1);
    }

    // Writes "baseset.ini" of the language folder and the installation's master password.
    void SetSettingsFiles(const char* baseset) {
        CString ini("baseset.ini");
        GetINIFileName(ini);
        const std::string path = winport::NativePath(ini);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << baseset;
        std::ofstream(m_folder + "/install.ini", std::ios::binary)
            << "[USERPARA]\r\nMASTERPASSWORD=46803\r\n";
    }

    std::string m_folder;
    bool m_netDrive = false;
    CWinApp app;
    HostWindow host;
    std::shared_ptr<usbdevsim::SimUsbController> sim = std::make_shared<usbdevsim::SimUsbController>();
    CUSBDevCnnt cnnt;
};

// A finished job file walked record by record: the records between the head and the end record, and
// whether their check equals the header's.
struct JobWalk {
    std::vector<tagNEWMOVELINE> records;
    bool checkMatches = false;
    size_t endAt = 0; // byte offset behind the end record
};
inline JobWalk WalkJob(const std::vector<BYTE>& bytes, size_t headSize) {
    JobWalk walk;
    char check[16] = {};
    for (size_t at = headSize; at + 16 <= bytes.size(); at += 16) {
        tagNEWMOVELINE r;
        std::memcpy(&r, bytes.data() + at, 16);
        if (r.nX == CTRL_END_MARK) {
            walk.endAt = at + 16;
            break;
        }
        for (int b = 0; b < 16; ++b)
            check[b] ^= (char)bytes[at + b];
        walk.records.push_back(r);
    }
    walk.checkMatches = walk.endAt != 0 && std::memcmp(check, bytes.data() + 2 * CTRL_W_CHECK, 16) == 0;
    return walk;
}

template <typename T> T At(const std::vector<BYTE>& bytes, size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

inline std::vector<BYTE> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the laser job of element `element` on layer 1 into `path` (the network controller's form or the
// USB one), as the output sheet hands it to the manager: a job of `width` x `height` mm named `name`, a
// jump speed of 1000 mm/s. Returns what the writer returned; the file's bytes in `bytes`.
inline long WriteLaserJob(CPathManager& manager, bool network, const std::string& path,
                          std::vector<BYTE>& bytes, int element = 3, double width = 400, double height = 300,
                          const char* name = "job") {
    CFile file;
    EXPECT_TRUE(file.Open(winport::WindowsPath(path), CFile::modeCreate | CFile::modeReadWrite));
    CWordArray eleIds, colours;
    eleIds.Add((WORD)element);
    CString layers("1"), header(name), spare;
    C3DDPoint start;
    CDRect job(0, 0, width, height), used;
    int maxPower = 0, maxCut = 0, maxSweep = 0;
    const long result =
        network ? manager.NetOutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start, job,
                                            used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0)
                : manager.OutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start, job,
                                         used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0);
    file.Close();
    bytes = FileBytes(path);
    return result;
}

} // namespace devicetest
