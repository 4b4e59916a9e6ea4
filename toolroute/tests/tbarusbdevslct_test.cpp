// The device selection tool bar over the connection library, with the device selection scripted and
// simulated USB controllers as the devices.
#include "devselect.h"
#include "movectrlsheet.h"
#include "netsim.h"
#include "outdlgids.h"
#include "devicetestkit.h"
#include "pagetestkit.h"
#include "qdtesttmp.h"
#include "tbarusbdevslct.h"
#include "usbdevsim.h"
#include "usbtransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The index ties everything together: SetUp registers sims[i] under kPaths[i], Choose writes
// kPaths[i] into entry i, and the bar gives that entry button 1001 + i. Choose therefore takes at
// most three devices.
const char* const kPaths[3] = {"\\\\?\\usb#sim#bar0", "\\\\?\\usb#sim#bar1", "\\\\?\\usb#sim#bar2"};

// One row for Choose to write into the selection's entries; type goes in raw as nMachineType,
// before the bar maps it to a reported type or an image.
struct Device {
    const char* name; // up to 12 bytes, not terminated at 12
    const char* id;
    int type;
};

class DevBarTest : public PageFolderTest {
protected:
    void SetUp() override {
        PageFolderTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            sims[i] = std::make_shared<usbdevsim::SimUsbController>();
            sims[i]->SetParaBlock(std::vector<BYTE>(240, 0));
            RegisterUsbDevice(kPaths[i], sims[i]);
        }
        // The discovery the selection starts asks on loopback only, at a port where no controller listens.
        bar.m_NetServer.SetBroadcastAddress(0x7F000001);
        bar.m_NetServer.SetControllerPort(9);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(frame.Create(nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
        ASSERT_EQ(bar.CreateOwn(&frame), 1);
    }
    void TearDown() override {
        // The bar goes first because destroying the frame would take its child windows with it.
        bar.DestroyWindow();
        frame.DestroyWindow();
        // The registration is keyed by path and lies outside the fixture, so each path is
        // registered again with no controller before the next test.
        for (const char* path : kPaths)
            RegisterUsbDevice(path, nullptr);
        PageFolderTest::TearDown();
    }

    // Runs the enumeration; the selection lists these devices and the user picks chosen (-1: Cancel).
    void Choose(const std::vector<Device>& devices, int chosen) {
        // The script has to be in place before the command is sent: SendMessage returns only after
        // the handler, and with it the modal dialog, has finished.
        winport::user::OnNextModal<CDlgUSBDevSlct>([devices, chosen](CDlgUSBDevSlct& d) {
            // Stops at the dialog's own entry count as well as at the list's end. Entries beyond
            // the list are left as the dialog had them.
            for (size_t i = 0; i < devices.size() && (int)i < d.m_nEntries; ++i) {
                tagUSBDEVREPORTPARA& e = d.m_pEntries[i];
                // The zeros also end a name shorter than 12 bytes, since the memcpy below brings
                // no terminator with it.
                std::memset(&e, 0, sizeof e);
                std::strcpy(e.szDevPath, kPaths[i]);
                // A 14-character name such as ABCDEFGHIJKLMN fills all 12 bytes and leaves no
                // terminator, so a reader of szName has to stop at 12 by itself.
                std::memcpy(e.szName, devices[i].name, std::min<size_t>(12, std::strlen(devices[i].name)));
                std::strcpy(e.szDevID, devices[i].id);
                e.nMachineType = devices[i].type;
                // The width differs per entry (600, 601, 602), so a tip that took its size from
                // the wrong entry would show it.
                e.nSizeX = 600 + (int)i, e.nSizeY = 400, e.nSizeZ = 50;
                e.nPort = DEV_PORT_USB;
            }
            // The rows the dialog listed when OK took the chosen one.
            d.m_nRows = (int)devices.size();
            d.m_nSlct = chosen;
            d.EndDialog(chosen < 0 ? IDCANCEL : IDOK);
        });
        bar.SendMessage(WM_COMMAND, ID_BTTN_USBDEV_ENUM);
    }
    // Walks the bar by position and keeps only ids in the device range, so the result has the
    // buttons' order on the bar and leaves out the enumeration button.
    std::vector<UINT> DeviceButtons() {
        std::vector<UINT> ids;
        for (int i = 0; i < bar.GetCount(); ++i)
            if (bar.GetItemID(i) >= ID_USBDEV_FIRST && bar.GetItemID(i) <= ID_USBDEV_LAST)
                ids.push_back(bar.GetItemID(i));
        return ids;
    }
    // The image is counted from m_nImageBase, so a test can name device image 0 or 1 wherever the
    // device images start in the bar's list.
    int Image(UINT id) {
        UINT cmd, style;
        int image = -1;
        bar.GetButtonInfo(bar.CommandToIndex(id), cmd, style, image);
        return image - bar.m_nImageBase;
    }
    // Sends the bar the request a tool tip control would send. A null text and an empty one both
    // come back as "", and the text is copied before the local structure goes away.
    std::string Tip(UINT id) {
        TOOLTIPTEXTA tip{};
        tip.hdr.hwndFrom = bar.m_hWnd;
        tip.hdr.idFrom = id;
        tip.hdr.code = TTN_NEEDTEXTA;
        bar.SendMessage(WM_NOTIFY, id, (LPARAM)&tip);
        return tip.lpszText ? tip.lpszText : "";
    }

    // The shared pointers let a test look into a controller's stored files after the bar has
    // talked to it.
    std::shared_ptr<usbdevsim::SimUsbController> sims[3];
    // Declared before the bar so that it is destructed after it.
    CFrameWnd frame;
    CTBarUSBDevSlct bar;
};

const std::vector<Device> kThree = {
    {"ABCDEFGHIJKLMN", "ID0", 5}, // cut to 12; type 5 reported as 1
    {"ENGRAVER", "ID1", 0},
    {"ODD", "ID2", 9}, // outside the five device images
};

TEST_F(DevBarTest, ChoiceMakesButtonsAndOpensTheChosenDevice) {
    ASSERT_NE(bar.m_pMoveCtrlFrame, nullptr);
    Choose(kThree, 1);
    EXPECT_EQ(DeviceButtons(), (std::vector<UINT>{1001, 1002, 1003}));
    EXPECT_EQ(bar.GetButtonText(bar.CommandToIndex(1001)), "ABCDEFGHIJKL");
    EXPECT_EQ(bar.GetButtonText(bar.CommandToIndex(1002)), "ENGRAVER");
    EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(1002));
    EXPECT_FALSE(bar.GetToolBarCtrl().IsButtonChecked(1001));
    EXPECT_EQ(Image(1001), 1); // type 5 shows the image of type 1
    EXPECT_EQ(Image(1002), 0);
    // Type 9 has no image of its own and falls back to image 0.
    EXPECT_EQ(Image(1003), 0);
    EXPECT_EQ(bar.m_nSlctDev, 1);
    EXPECT_EQ(bar.GetActiveDeviceName(), "ENGRAVER[ID1]");
    EXPECT_EQ(bar.GetActiveDeviceType(), 0);
    EXPECT_EQ(bar.m_USBCnnt.IsDeviceOpen(), 1);

    // Switching: the new device is opened and its parameters read.
    bar.SendMessage(WM_COMMAND, 1001);
    EXPECT_EQ(bar.m_nSlctDev, 0);
    EXPECT_EQ(bar.GetActiveDeviceName(), "ABCDEFGHIJKL[ID0]");
    EXPECT_EQ(bar.GetActiveDeviceType(), 1);
    EXPECT_EQ(bar.m_USBCnnt.IsDeviceOpen(), 1);

    // A second press of the selected device leaves the connection as it is.
    bar.m_USBCnnt.CloseUSBDevice();
    bar.SendMessage(WM_COMMAND, 1001);
    EXPECT_EQ(bar.m_USBCnnt.IsDeviceOpen(), 0);

    // While a switch runs, device buttons are declined and shown disabled.
    bar.m_bBusy = 1;
    bar.SendMessage(WM_COMMAND, 1003);
    EXPECT_EQ(bar.m_nSlctDev, 0);
    // The update is called directly, so the check does not depend on idle processing.
    bar.OnUpdateCmdUI(&bar, FALSE);
    EXPECT_FALSE(bar.GetToolBarCtrl().IsButtonEnabled(1003));
    bar.m_bBusy = 0;
    bar.OnUpdateCmdUI(&bar, FALSE);
    EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonEnabled(1003));
}

TEST_F(DevBarTest, ToolTipsNameTypeAndSize) {
    Choose(kThree, 0);
    // The type name is looked up with the raw type 5, although the bar reports that device as type
    // 1. Its tip gives two sizes, while the type 0 device below gives all three.
    const std::string laser =
        std::string("ABCDEFGHIJKL[ID0]:") + (LPCSTR)GetUSBDeviceTypeName(5, DEV_PORT_USB) + " (600,400)";
    EXPECT_EQ(Tip(1001), laser);
    const std::string engraver =
        std::string("ENGRAVER[ID1]:") + (LPCSTR)GetUSBDeviceTypeName(0, DEV_PORT_USB) + " (601,400,50)";
    EXPECT_EQ(Tip(1002), engraver);
    EXPECT_EQ(Tip(1004), ""); // no such device
    EXPECT_EQ(Tip(ID_BTTN_USBDEV_ENUM), "");
}

TEST_F(DevBarTest, CancelledChoiceLeavesNoDevice) {
    // A device is chosen and opened first, so the cancel has buttons and a connection to drop
    // rather than an already empty bar.
    Choose(kThree, 2);
    ASSERT_EQ(DeviceButtons().size(), 3u);
    Choose(kThree, -1);
    EXPECT_TRUE(DeviceButtons().empty());
    EXPECT_EQ(bar.GetActiveDeviceName(), "");
    EXPECT_EQ(bar.GetActiveDeviceType(), -1);
    EXPECT_EQ(bar.m_USBCnnt.IsDeviceOpen(), 0);
}

// A device counted but never listed by the selection (a controller that answered after its last rows)
// has no entry: it gets no button, so that no click opens a device the user never saw.
TEST_F(DevBarTest, ADeviceTheSelectionNeverListedGetsNoButton) {
    Choose({kThree[0], kThree[1]}, 1);
    EXPECT_EQ(DeviceButtons(), (std::vector<UINT>{1001, 1002}));
    EXPECT_EQ(bar.GetActiveDeviceName(), "ENGRAVER[ID1]");
    // The command is sent although no such button exists; the selection has to stay at index 1.
    bar.SendMessage(WM_COMMAND, 1003);
    EXPECT_EQ(bar.m_nSlctDev, 1);
    EXPECT_EQ(bar.GetActiveDeviceName(), "ENGRAVER[ID1]");
}

TEST_F(DevBarTest, NetworkEventsAreAnsweredAndChangeNoSelection) {
    Choose(kThree, 1);
    for (WPARAM code : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 21, 99}) {
        EXPECT_EQ(bar.SendMessage(WM_NET_CNC_FILE_CHANGE, code), 1) << code;
        EXPECT_EQ(bar.m_nSlctDev, 1) << code;
        EXPECT_EQ(bar.m_USBCnnt.IsDeviceOpen(), 1) << code;
    }
}

TEST_F(DevBarTest, JobFileReachesTheControllerThroughThePanel) {
    Choose(kThree, 1);
    std::vector<BYTE> job(3000);
    // Taken modulo 256, so byte 37 is 259 - 256 = 3. As 7 is odd the pattern repeats only every
    // 256 bytes, and a smaller shift in the stored data would show.
    for (size_t i = 0; i < job.size(); ++i)
        job[i] = (BYTE)(i * 7);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the transfer reads it.
    std::ofstream(m_native + "/job.dat", std::ios::binary)
        .write((const char*)job.data(), (std::streamsize)job.size());
    CString src = winport::GetProgramFolder() + "job.dat";
    // A result of 1 does not mean the file has arrived, hence the wait below.
    ASSERT_EQ(bar.TransDataSrcToDst(src.GetBuffer(), const_cast<char*>("JOB.DAT"), 1, 0, 1), 1);
    src.ReleaseBuffer();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Pumps messages between the looks, for at most 10 seconds. If nothing arrives, the size check
    // after the loop fails.
    while (sims[1]->Files().empty() && std::chrono::steady_clock::now() < end) {
        winport::PumpFor(200);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(sims[1]->Files().size(), 1u);
    EXPECT_EQ(sims[1]->Files()[0].name, "JOB.DAT");
    EXPECT_EQ(sims[1]->Files()[0].data, job);
}

// The bar chooses a simulated network controller and hands it a job file: the controller stores the
// same bytes.
TEST_F(DevBarTest, JobFileReachesASimulatedNetworkController) {
    std::filesystem::create_directories(m_native + "/store");
    netsim::Controllers net(netsim::Identity{0xA1, "ALPHA", netsim::kLoopback}, m_native + "/store/");
    ASSERT_TRUE(net.Ok());
    // Replaces the port where nothing listens from SetUp. The discovery and the connection each
    // keep their own port, so both are set.
    bar.m_NetServer.SetControllerPort(net.Port());
    bar.m_USBCnnt.SetNetControllerPort(net.Port());
    bar.m_USBCnnt.SetNetBroadcastAddress(netsim::kLoopback);
    auto wait = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The comma pumps pending messages before every check, the first included. The deadline is
        // looked at only after a failed check, so a condition met late still counts.
        while (winport::PumpUntilIdle(), !done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            winport::PumpFor(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    bool found = false;
    winport::user::OnNextModal<CDlgUSBDevSlct>([&](CDlgUSBDevSlct& d) {
        // The result is kept and asserted after the command, because a fatal assertion in here
        // would leave only this lambda and not the test.
        found = wait([&] { return d.m_pServer->GetCNCCount() == 1; });
        const int row = d.m_nDevices; // the network rows follow the USB devices
        tagUSBDEVREPORTPARA& e = d.m_pEntries[row];
        std::memset(&e, 0, sizeof e);
        std::strcpy(e.szDevPath, "ALPHA");
        std::strcpy(e.szName, "ALPHA");
        e.nMachineType = 1;
        e.nPort = DEV_PORT_NET;
        // The same identity the simulated controller was started with.
        e.dwXID = 0xA1;
        // Rows count from 0: with three USB devices the network row is 3 and there are 4 rows.
        d.m_nRows = row + 1;
        d.m_nSlct = row;
        d.EndDialog(IDOK);
    });
    bar.SendMessage(WM_COMMAND, ID_BTTN_USBDEV_ENUM);
    ASSERT_TRUE(found);
    // The brackets are empty because the script left szDevID zeroed.
    EXPECT_EQ(bar.GetActiveDeviceName(), "ALPHA[]");
    // The link comes up after the choice has returned, so the transfer waits for it.
    ASSERT_TRUE(wait([&] { return bar.m_USBCnnt.m_bLinked.load() == 1; }));

    std::vector<BYTE> job(3000);
    for (size_t i = 0; i < job.size(); ++i)
        job[i] = (BYTE)(i * 7 + 1);
    std::ofstream(m_native + "/net.dat", std::ios::binary)
        .write((const char*)job.data(), (std::streamsize)job.size());
    CString src = winport::GetProgramFolder() + "net.dat";
    ASSERT_EQ(bar.TransDataSrcToDst(src.GetBuffer(), const_cast<char*>("NETJOB.DAT"), 1, 0, 1), 1);
    src.ReleaseBuffer();
    // Gives no bytes until the controller has a file of that name, so it can be polled from the
    // start.
    auto stored = [&] {
        const std::string path = net.Stored("NETJOB.DAT");
        return path.empty() ? std::vector<BYTE>() : devicetest::FileBytes(path);
    };
    // Waits for the full length first, since the file may be seen while still partly written; the
    // bytes are compared afterwards.
    ASSERT_TRUE(wait([&] { return stored().size() == job.size(); }));
    EXPECT_EQ(stored(), job);
    // Closed here because net is a local and is gone before TearDown destroys the bar.
    bar.m_USBCnnt.CloseUSBDevice();
}

TEST(DevBarNoPanel, TransferWithoutPanelKeepsTheFile) {
    std::string tmpl = qdtest::TempPath("toolroute-devbar-XXXXXX");
    // mkdtemp writes the final name over the XXXXXX in place, so tmpl names the real folder from
    // here on.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string native = std::string(tmpl) + "/job.dat";
    std::ofstream(native) << "job";
    CTBarUSBDevSlct bar; // never created: no panel
    CString src = winport::WindowsPath(native);
    // Refused with 0, and the source file must still exist afterwards.
    EXPECT_EQ(bar.TransDataSrcToDst(src.GetBuffer(), const_cast<char*>("JOB.DAT"), 1, 0, 1), 0);
    src.ReleaseBuffer();
    EXPECT_TRUE(std::filesystem::exists(native));
    EXPECT_EQ(bar.GetActiveDeviceName(), "");
    EXPECT_EQ(bar.GetActiveDeviceType(), -1);
    std::filesystem::remove_all(tmpl);
}

} // namespace
