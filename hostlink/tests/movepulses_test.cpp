// The pulses of the move page's moves: by distance, go to (all axes, and one axis by Shift), and the origin
// shift, on axes whose pulses per millimetre end as no decimal (1000 pulses on 12 mm: 83.333..., 1000 on
// 120 mm: 8.333...) and on 50 a millimetre, over USB and the network. Every distance of 0.00 to 3.00
// typed in hundredths of a millimetre and of an inch, and the lengths typed in thousandths that lie at an
// exact half pulse, is sent as the exact fraction of its digits rounded half away from zero (a half is a
// pulse), which is also what the job's conversion makes of the same length on the same axis. The
// controllers' simulators read back what was sent.
#include "beamrate.h"
#include "hostdialogs.h"
#include "hostlinktest.h"
#include "netsim.h"
#include "pagemoveaxis.h"
#include "unitedit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// One axis: its motor revolution in pulses (steps x subdivision) and in travel.
struct Scale {
    int steps, subdivide;
    int travelHundredths; // mm x 100 a revolution
    int PulsesPerRev() const { return steps * subdivide; }
};
// X: 83.333... a millimetre; Y: 8.333... (250 steps x 4); Z: 50 (100 steps x 2 on 4 mm).
constexpr Scale kAxes[3] = {{1000, 1, 1200}, {250, 4, 12000}, {100, 2, 400}};

// A length as typed, and the millimetres its digits stand for: num / den.
struct Typed {
    std::string text;
    long long num, den;
};

// 0.00 to 3.00 in hundredths; in millimetres also the thousandths at which X has a half pulse
// (0.006 + 0.012 k) that are no hundredth. The other axes' halves, and every half in inches, are hundredths.
std::vector<Typed> TypedLengths(bool inch) {
    std::vector<Typed> all;
    char text[16];
    for (int h = 0; h <= 300; ++h) {
        std::snprintf(text, sizeof text, "%d.%02d", h / 100, h % 100);
        all.push_back({text, inch ? h * 254LL : h, inch ? 1000LL : 100LL});
    }
    if (!inch)
        for (int k = 6; k <= 3000; k += 12)
            if (k % 10 != 0) {
                std::snprintf(text, sizeof text, "%d.%03d", k / 1000, k % 1000);
                all.push_back({text, k, 1000});
            }
    return all;
}

// The exact pulses of the typed length on the axis, rounded half away from zero, in integers.
int32_t Exact(const Typed& t, const Scale& a) {
    const long long num = t.num * a.PulsesPerRev() * 100, den = t.den * a.travelHundredths;
    return (int32_t)((2 * num / den + 1) / 2);
}

tagLENGTHUNIT Unit(bool inch) {
    tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
    if (inch) {
        unit.dFactor = 25.4;
        unit.nDecimals = 3;
        std::strcpy(unit.szLabel, "in");
    }
    return unit;
}

// The job's conversion of the same length on the same axes.
tagDEVICEPARA UsbDevice() {
    tagDEVICEPARA dev{};
    for (int a = 0; a < 3; ++a)
        dev.axis[a] = {kAxes[a].steps, 0, kAxes[a].travelHundredths / 100.0, kAxes[a].subdivide, {}};
    return dev;
}
tagNETDEVICESETTINGS NetSettings() {
    tagNETDEVICESETTINGS settings{};
    std::strncpy(settings.devPara.szMachineName, "MACH-A", 15);
    for (int a = 0; a < 3; ++a)
        settings.devPara.axis[a] = {kAxes[a].travelHundredths * 100, (uint16_t)kAxes[a].PulsesPerRev(), 600};
    settings.speedPara.nTopSpeed = 400;
    return settings;
}

class MovePulses : public HostlinkTest {
protected:
    void SetUp() override {
        HostlinkTest::SetUp();
        std::vector<BYTE> para(USB_PARA_BYTES, 0);
        for (int a = 0; a < 3; ++a) {
            const int base = 12 + 6 * a;
            PutWord(para, base, kAxes[a].steps);
            PutWord(para, base + 2, kAxes[a].travelHundredths);
            PutWord(para, base + 3, kAxes[a].subdivide);
        }
        m_sim->SetParaBlock(para);
        m_cnnt.CloseUSBDevice();
        ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
        ASSERT_EQ(m_cnnt.InitDevPara(), 1);
    }

    // The network kind instead: a simulated controller on loopback with the same axes.
    void UseNetwork() {
        m_cnnt.CloseUSBDevice();
        m_net = std::make_unique<netsim::Controllers>(netsim::Identity{0xA1, "ALPHA", netsim::kLoopback},
                                                      m_native + "/");
        ASSERT_TRUE(m_net->Ok());
        m_net->SetSettings(0, NetSettings());
        m_server.SetControllerPort(m_net->Port());
        m_server.SetBroadcastAddress(netsim::kLoopback);
        m_server.SetLoaclBindIP("");
        ASSERT_EQ(m_server.Start(), 1);
        ASSERT_TRUE(Wait([&] { return m_server.GetCNCCount() == 1; }));
        m_cnnt.SetNetControllerPort(m_net->Port());
        m_cnnt.SetNetBroadcastAddress(netsim::kLoopback);
        m_cnnt.SetCurrentPortType(DEV_PORT_NET);
        m_cnnt.SetNewDeviceName("ALPHA", 0xA1);
        ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
        ASSERT_TRUE(Wait([&] { return m_cnnt.m_bLinked.load() == 1; }));
        ASSERT_EQ(m_cnnt.InitDevPara(), 1);
    }
    void TearDown() override {
        m_cnnt.CloseUSBDevice();
        if (m_net)
            m_server.Stop();
        HostlinkTest::TearDown();
        m_net.reset();
    }
    bool Wait(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (winport::PumpUntilIdle(), !done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // What the controller received since the mark (USB), or the next `count` records (network).
    std::vector<tagCMDPARA> Sent(size_t mark, size_t count) {
        if (!m_net)
            return CommandsSince(mark);
        std::vector<tagCMDPARA> records;
        while (records.size() < count) {
            const std::vector<BYTE> block = m_net->ReceivedBlock();
            if (block.empty())
                break;
            for (size_t at = 0; at + sizeof(tagCMDPARA) <= block.size(); at += sizeof(tagCMDPARA)) {
                tagCMDPARA record;
                std::memcpy(&record, block.data() + at, sizeof record);
                records.push_back(record);
            }
        }
        return records;
    }

    // Every typed length through the page's moves, in one unit. oneAxisFrom: the machine position (in
    // pulses) from which a Shift go-to of each axis alone goes to the typed coordinate.
    void RunTable(bool inch, const int32_t* oneAxisFrom) {
        CString file;
        GetSystemParaFileName(file);
        const tagLENGTHUNIT unit = Unit(inch);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
        CPageMoveAxis page;
        page.SetActiveUSBCnnt(&m_cnnt);
        Show(page);
        winport::user::Click(&page, IDC_MOVE_BY_DIST);
        const auto item = [&](int id) { return ::GetDlgItem(page.GetSafeHwnd(), id); };
        const auto keyed = [&](int id, const std::string& text, int held) {
            ::SetWindowText(item(id), text.c_str());
            ::SetFocus(item(id));
            if (held)
                winport::user::SetKeyState(held, true);
            KeyDownOn(item(id), VK_RETURN);
            if (held)
                winport::user::SetKeyState(held, false);
        };
        tagDEVICEPARA usb = UsbDevice();
        tagNETDEVICESETTINGS net = NetSettings();

        for (const Typed& t : TypedLengths(inch)) {
            SCOPED_TRACE(t.text + (inch ? " in" : " mm"));
            int32_t want[3];
            const float held = TypedUnitValue(std::strtod(t.text.c_str(), nullptr), unit); // the page's float
            for (int a = 0; a < 3; ++a) {
                want[a] = Exact(t, kAxes[a]);
                ASSERT_EQ(m_net ? NetLaserMM2PulseNumber(a, held, net.devPara)
                                : LaserMM2PulseNumber(a, held, usb),
                          want[a])
                    << "the job's pulses, axis " << a;
            }
            // Go to: every axis to the typed coordinate (Z shown with the opposite sign).
            size_t mark = Mark();
            for (int id : {IDC_POS_Y, IDC_POS_Z})
                ::SetWindowText(item(id), t.text.c_str());
            keyed(IDC_POS_X, t.text, VK_CONTROL);
            ASSERT_EQ(Sent(mark, 1),
                      (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 4, 0, 0, want[0], want[1], -want[2])}));
            // The origin shift by the typed distances.
            winport::user::OnNextModal<CDlgCoordinate>([&](CDlgCoordinate& dlg) {
                for (int id : {IDC_COR_FIRST, IDC_COR_SECOND, IDC_COR_THIRD})
                    ::SetWindowText(::GetDlgItem(dlg.GetSafeHwnd(), id), t.text.c_str());
                winport::user::Click(&dlg, IDOK);
            });
            mark = Mark();
            winport::user::Click(&page, IDC_ORG_SHIFT);
            ASSERT_EQ(Sent(mark, 1), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_SHIFT_ORG, 0, 0,
                                                                      want[0], want[1], want[2])}));
            // By the distance typed into the list (at least a hundredth): X right, Y up, Z down.
            if (t.num > 0) {
                keyed(IDC_MOVE_DIST, t.text, 0);
                mark = Mark();
                for (int id : {IDC_MOVE_XRIGHT, IDC_MOVE_YUP, IDC_MOVE_ZDOWN})
                    winport::user::Click(&page, id);
                ASSERT_EQ(Sent(mark, 3),
                          (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 0, 1, want[0]),
                                                   MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 1, 1, want[1]),
                                                   MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 2, 1, want[2])}));
            }
            // Shift: one axis alone, by its pulses to the typed coordinate less those where it stands.
            for (int a = 0; a < 3; ++a) {
                const int32_t origin[3] = {0, 0, 0};
                m_sim->SetPosition(oneAxisFrom, origin);
                ASSERT_EQ(m_cnnt.QueryCorPos(3), 1);
                mark = Mark();
                keyed(IDC_POS_X + a, t.text, VK_SHIFT);
                int32_t by[3] = {0, 0, 0};
                by[a] = (a == 2 ? -want[a] : want[a]) - oneAxisFrom[a];
                ASSERT_EQ(Sent(mark, 1),
                          (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, 5, 0, 0, by[0], by[1], by[2])}))
                    << "axis " << a;
            }
        }
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        m_sheet.DestroyWindow();
        m_sheet.RemovePage(&page);
    }

    std::unique_ptr<netsim::Controllers> m_net;
    CNetServer m_server;
};

// 0.21 mm on X was 17 pulses (17.5 exactly), 0.06 mm on Y none (0.5), 0.01 mm on Z none (0.5); a Shift
// go-to from one pulse short of 0.21 mm on X moved by the binary difference, one pulse short.
TEST_F(MovePulses, UsbMovesSendTheTypedDigitsPulses) {
    const int32_t from[3] = {7, 5, -3};
    RunTable(false, from);
    RunTable(true, from);
}

TEST_F(MovePulses, NetworkMovesSendTheTypedDigitsPulses) {
    UseNetwork();
    const int32_t from[3] = {0, 0, 0}; // no position reported: the controller stands at 0
    RunTable(false, from);
    RunTable(true, from);
}

} // namespace
