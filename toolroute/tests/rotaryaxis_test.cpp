// A rotary cut turns its tool on the rotary axis of a network controller. On a controller whose record has
// no rotary axis (rotary gear or rotary pulses 0) it would travel with the tool on and cut nothing, so the
// job is refused before anything is written, naming the path and why; a controller with the axis writes the
// cut's moves. A USB controller cuts the path's contours without turning the tool, as it cuts any cut.
#include "devicetestkit.h"
#include "laserjobfile.h"
#include "lasercutpath.h"
#include "pathmanager.h"

#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr uint16_t kToolOn = 0x8009, kToolOff = 0x800A;
const std::string kNoAxis = "it is a rotary cut and the machine has no rotary axis (rotary gear or pulses 0)";

// A laser cut of a 20 mm square on element 3, layer 1, at cut position side.
CLaserCutPath* Cut(int side, float gap = 0) {
    auto* p = new CLaserCutPath(3, 0);
    tagLASERCUTPARA b{};
    p->GetParaBlock(b);
    b.nMaxPower = 80;
    b.fSpeed = 50;
    b.fCurveTol = 0.01f;
    b.nCutPos = side;
    b.fSwivelAngle = 45;
    b.fGapLength = gap;
    p->SetParaBlock(b);
    p->SetLayerID(1);
    CRingArray rings;
    rings.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
    p->Calc(3, rings);
    return p;
}

// Moves of the job: of a rotary cut, those between a tool-on record and the next tool-off; of any other cut
// (whose moves carry the laser themselves) all of them.
int CutMoves(const devicetest::JobWalk& walk, bool rotary) {
    int moves = 0;
    bool on = !rotary;
    for (const tagNEWMOVELINE& r : walk.records) {
        if (rotary && r.nX == kToolOn)
            on = true;
        else if (rotary && r.nX == kToolOff)
            on = false;
        else if (on && r.nX < 0x8000)
            ++moves;
    }
    return moves;
}

class RotaryAxis : public devicetest::DeviceHostTest {
protected:
    long Write(bool network) {
        winport::user::ClearMessageBoxes();
        const long result = devicetest::WriteLaserJob(manager, network, m_folder + "/job.dat", bytes);
        told.clear();
        for (const auto& box : winport::user::MessageBoxes())
            told += box.text + "\n";
        return result;
    }

    CPathManager manager;
    std::vector<BYTE> bytes;
    std::string told;
};

TEST_F(RotaryAxis, ARotaryCutOnANetworkControllerWithoutARotaryAxisIsRefusedAndNamed) {
    const struct {
        uint16_t gear, pulses;
        int side;
        bool refused;
    } cases[] = {
        {0, 0, 3, true},       {0, 1000, 3, true},   {100, 0, 3, true}, {65535, 0, 3, true},
        {100, 1000, 3, false}, {1, 65535, 3, false}, {0, 0, 2, false},  {0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gear) + " gear, " + std::to_string(c.pulses) + " pulses, side " +
                     std::to_string(c.side));
        tagNETDEVICESETTINGS settings = devicetest::NetSettings();
        settings.devPara.wRotaryGear = c.gear;
        settings.devPara.wRotaryPulses = c.pulses;
        OpenNetFile(settings);
        CLaserCutPath* cut = Cut(c.side);
        manager.AddNewPath(cut);
        EXPECT_EQ(std::string(PathMissingOutput(cut, &settings.devPara)), c.refused ? kNoAxis : "");
        EXPECT_EQ(std::string(PathMissingOutput(cut)), ""); // no machine named: nothing it lacks
        const long result = Write(true);
        if (c.refused) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes written";
            EXPECT_NE(told.find("The job was not written"), std::string::npos) << told;
            EXPECT_NE(told.find("element 3: " + kNoAxis), std::string::npos) << told;
        } else {
            EXPECT_GT(result, 0);
            EXPECT_TRUE(told.empty()) << told;
            const devicetest::JobWalk walk = devicetest::WalkJob(bytes, CTRL_NET_LASER_START);
            EXPECT_TRUE(walk.checkMatches);
            EXPECT_GT(CutMoves(walk, c.side == 3), 4);
        }
        manager.DeleteAllPath();
    }
}

// The USB road: the rotary cut is written as the contours' cut, moves between tool-on and tool-off.
TEST_F(RotaryAxis, ARotaryCutOnAUsbControllerCutsItsContours) {
    OpenUsb();
    manager.AddNewPath(Cut(3));
    EXPECT_GT(Write(false), 0);
    EXPECT_TRUE(told.empty()) << told;
    const devicetest::JobWalk walk = devicetest::WalkJob(bytes, CTRL_USB_LASER_START);
    EXPECT_TRUE(walk.checkMatches);
    EXPECT_GT(CutMoves(walk, false), 4);
}

// The network rotary cut's head record holds its gap in hundredths of a mm in 16 bits: a gap of 655.35 mm
// is written in that word whole; a stored gap past it (which wrapped round) or below 0 refuses the job with
// nothing written, naming the gap. Other cuts, and the USB road that writes no such word, are not asked
// (the USB case first: the fixture's controller is opened once for each road).
TEST_F(RotaryAxis, ARotaryGapPastItsWordIsRefusedWithNothingWritten) {
    const char* why = "its gap, ";
    const struct {
        float gap;
        int side;
        bool network, refused;
    } cases[] = {
        {700.0f, 3, false, false}, {655.35f, 3, true, false}, {655.36f, 3, true, true},
        {1e30f, 3, true, true},    {-0.01f, 3, true, true},   {700.0f, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gap) + " mm, side " + std::to_string(c.side) +
                     (c.network ? ", network" : ", USB"));
        tagNETDEVICESETTINGS settings = devicetest::NetSettings();
        settings.devPara.wRotaryGear = 100;
        settings.devPara.wRotaryPulses = 1000;
        if (c.network)
            OpenNetFile(settings);
        else
            OpenUsb();
        manager.AddNewPath(Cut(c.side, c.gap));
        const long result = Write(c.network);
        if (c.refused) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes written";
            // Past the word within a laser path's reach the word's range is told; past the reach, the reach.
            EXPECT_NE(told.find("element 3: its gap"), std::string::npos) << told;
            if (std::fabs(c.gap) < 10000) {
                EXPECT_NE(told.find("0 to 655.35 mm"), std::string::npos) << told;
            }
        } else {
            EXPECT_GT(result, 0);
            EXPECT_EQ(told.find(why), std::string::npos) << told;
            if (c.network && c.side == 3) { // the rotary head record: the first 0x8009
                const devicetest::JobWalk walk = devicetest::WalkJob(bytes, CTRL_NET_LASER_START);
                bool found = false;
                for (const tagNEWMOVELINE& r : walk.records) {
                    if (r.nX == 0x8009 && !found) {
                        std::vector<BYTE> rec((const BYTE*)&r, (const BYTE*)&r + sizeof r);
                        EXPECT_EQ(devicetest::At<uint16_t>(rec, 8), 65535); // word 4: the gap
                        found = true;
                    }
                }
                EXPECT_TRUE(found);
            }
        }
        manager.DeleteAllPath();
    }
}

} // namespace
