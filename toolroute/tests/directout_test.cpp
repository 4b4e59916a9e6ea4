// Direct polyline output to a simulated USB controller: the job file it sends, the bounded waits, the
// temporary file, and the machine-tool form that sends nothing.
#include "devicetestkit.h"
#include "laserjobfile.h"

#include <cmath>
#include <cstdlib>

using namespace devicetest;

namespace {

// A controller whose job ends at the n-th position query; it counts the queries.
class JobController : public usbdevsim::SimUsbController {
public:
    int Control(WORD request, const void* out, int outLength, void* in, int inSize) override {
        if (request == USB_REQ_POSITION) {
            ++queries;
            if (queries >= finishAt)
                SetWorkState(DEV_WORK_IDLE);
            if (queries == unplugAt)
                Unplug();
        }
        return SimUsbController::Control(request, out, outLength, in, inSize);
    }
    int queries = 0;
    int finishAt = 1;
    int unplugAt = 0;
};

class DirectOut : public DeviceHostTest {
protected:
    void SetUp() override {
        DeviceHostTest::SetUp();
        controller->SetParaBlock(sim->ParaBlock());
        RegisterUsbDevice(kUsbPath, controller);
        m_temp = m_folder + "/tmp";
        std::filesystem::create_directories(m_temp);
        const char* old = std::getenv("TMPDIR");
        m_oldTemp = old ? old : "";
        setenv("TMPDIR", m_temp.c_str(), 1);
        // Two polylines of three points.
        const CDPoint pts[] = {{10, 10}, {30, 10}, {30, 30}, {50, 50}, {70, 50}, {70, 70}};
        for (CDPoint p : pts)
            points.Add(p);
        counts.Add(3);
        counts.Add(3);
    }
    void TearDown() override {
        if (m_oldTemp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_oldTemp.c_str(), 1);
        DeviceHostTest::TearDown();
    }
    bool TempFolderEmpty() const { return std::filesystem::is_empty(m_temp); }

    std::shared_ptr<JobController> controller = std::make_shared<JobController>();
    CArray<CDPoint, CDPoint> points;
    CWordArray counts;
    std::string m_temp, m_oldTemp;
};

TEST_F(DirectOut, SendsTheJobAsTest1AndReturnsOnceItHasEnded) {
    OpenUsb();
    ASSERT_EQ(LaserDrctOutPath(&cnnt, host.GetSafeHwnd(), points, counts, 50.0f, 50.0f), 1);
    EXPECT_EQ(controller->queries, 1);
    EXPECT_TRUE(TempFolderEmpty());

    const auto files = controller->Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "test1.dat");
    EXPECT_EQ(controller->StartedIndex(), (int)files[0].index);
    const std::vector<BYTE>& job = files[0].data;
    ASSERT_GT(job.size(), (size_t)CTRL_USB_LASER_START);
    const JobWalk walk = WalkJob(job, CTRL_USB_LASER_START);
    EXPECT_TRUE(walk.checkMatches);
    EXPECT_EQ(walk.endAt, job.size());

    tagDEVICEPARA dev = LaserDevice();
    EXPECT_EQ(At<uint16_t>(job, LASER_HDR_START_MARK), 1);
    EXPECT_EQ(At<int32_t>(job, LASER_HDR_START_X), LaserMM2PulseNumber(0, 10, dev));
    EXPECT_EQ(At<int32_t>(job, LASER_HDR_START_Y), LaserMM2PulseNumber(1, 10, dev));

    // Opening record, the identity power table, the moves, the closing record.
    ASSERT_GT(walk.records.size(), 18u);
    const WORD opening[8] = {0x8007, 200, 16, 0, 0, 0, 500, 1};
    EXPECT_EQ(0, std::memcmp(&walk.records[0], opening, 16));
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 16; ++b)
            ASSERT_EQ(reinterpret_cast<const BYTE*>(&walk.records[1 + r])[b], r * 16 + b);
    WORD closing[8];
    std::memcpy(closing, &walk.records.back(), 16);
    EXPECT_EQ(closing[0], 0x8008);
    EXPECT_EQ(0, std::memcmp(closing + 1, opening + 1, 14));
    // Laser on, one positioning move off, laser on again.
    std::vector<bool> runs;
    for (size_t i = 17; i + 1 < walk.records.size(); ++i) {
        const bool on = (walk.records[i].byAxis & MOVE_LASER_ON) != 0;
        if (runs.empty() || runs.back() != on)
            runs.push_back(on);
    }
    EXPECT_EQ(runs, (std::vector<bool>{true, false, true}));

    // The simulation replays the job.
    const std::string copy = m_folder + "/copy.dat";
    std::ofstream(copy, std::ios::binary).write((const char*)job.data(), (std::streamsize)job.size());
    CFile file(winport::WindowsPath(copy), CFile::modeRead);
    EXPECT_GT(LaserStimulateOut(file), 0u);
}

// The power goes to a 16-bit word in tenths of a percent: a power it cannot hold was laid at its end (or
// at 0) and the job sent at another power. It is refused now, the user told, nothing sent; the word's most
// is sent as it.
TEST_F(DirectOut, APowerPastItsWordIsRefusedWithNothingSent) {
    OpenUsb();
    for (float power : {6553.6f, -0.1f, std::nanf(""), 1e30f}) {
        SCOPED_TRACE(power);
        winport::user::ClearMessageBoxes();
        EXPECT_EQ(LaserDrctOutPath(&cnnt, host.GetSafeHwnd(), points, counts, 50.0f, power), 0);
        const auto shown = winport::user::MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("is outside what the power word holds, 0 to 6553.5 %"),
                  std::string::npos)
            << shown[0].text;
        EXPECT_TRUE(controller->Files().empty());
        EXPECT_TRUE(TempFolderEmpty());
    }
    ASSERT_EQ(LaserDrctOutPath(&cnnt, host.GetSafeHwnd(), points, counts, 50.0f, 6553.5f), 1);
    const auto files = controller->Files();
    ASSERT_EQ(files.size(), 1u);
    const JobWalk walk = WalkJob(files[0].data, CTRL_USB_LASER_START);
    ASSERT_FALSE(walk.records.empty());
    const WORD opening[8] = {0x8007, 200, 16, 0, 0, 0, 65535, 1};
    EXPECT_EQ(0, std::memcmp(&walk.records[0], opening, 16));
}

TEST_F(DirectOut, GivesUpWhenTheControllerNeverDeliversItsParameters) {
    winport::FakeClock clock;
    const DWORD start = GetTickCount();
    // The device is not open: it never answers.
    EXPECT_EQ(LaserDrctOutPath(&cnnt, host.GetSafeHwnd(), points, counts, 50.0f, 50.0f), 0);
    EXPECT_GE(GetTickCount() - start, DIRECT_PARA_WAIT_MS);
    EXPECT_LT(GetTickCount() - start, DIRECT_PARA_WAIT_MS + 2 * DIRECT_POLL_MS);
    EXPECT_TRUE(controller->Files().empty());
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DirectOut, RefusesMissingConnectionBadCountsAndTheMachineForm) {
    OpenUsb();
    EXPECT_EQ(LaserDrctOutPath(nullptr, host.GetSafeHwnd(), points, counts, 50.0f, 50.0f), 0);
    CWordArray tooMany;
    tooMany.Add(7);
    EXPECT_EQ(LaserDrctOutPath(&cnnt, host.GetSafeHwnd(), points, tooMany, 50.0f, 50.0f), 0);

    cnnt.SetCurrentPortType(DEV_PORT_NET_DRIVE); // a network controller's settings are no USB block
    EXPECT_EQ(LaserDrctOutPath(&cnnt, host.GetSafeHwnd(), points, counts, 50.0f, 50.0f), 0);
    cnnt.SetCurrentPortType(DEV_PORT_USB);

    CArray<C3DDPoint, C3DDPoint&> points3;
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        C3DDPoint p(points[i].x, points[i].y, -1);
        points3.Add(p);
    }
    CArray<double, double> speeds;
    speeds.Add(10);
    speeds.Add(10);
    EXPECT_EQ(MachineDrctOutPath(&cnnt, host.GetSafeHwnd(), points3, counts, speeds), 0);
    EXPECT_TRUE(controller->Files().empty());
    EXPECT_EQ(controller->StartedIndex(), -1);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DirectOut, ALostDeviceEndsTheWaitForTheRunningJob) {
    OpenUsb();
    controller->finishAt = 1000000; // the job never ends on its own
    controller->unplugAt = 2;
    EXPECT_EQ(LaserDrctOutPath(&cnnt, host.GetSafeHwnd(), points, counts, 50.0f, 50.0f), 0);
    EXPECT_EQ(controller->Files().size(), 1u);
    EXPECT_TRUE(TempFolderEmpty());
}

} // namespace
