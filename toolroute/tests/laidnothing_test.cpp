// Paths that lay nothing: the region drill's grid at, below and past its limit, and every kind that comes
// out empty, named by the path itself and refused by the laser (USB and network) and router job writers
// before anything is written.
#include "devicetestkit.h"
#include "drillmatrix.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pathmanager.h"
#include "routertestkit.h"

#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

void AddRectangle(CRingArray& rings, double w, double h) {
    CDPointArray pts;
    for (CDPoint p : {CDPoint(10, 10), CDPoint(10 + w, 10), CDPoint(10 + w, 10 + h), CDPoint(10, 10 + h)})
        pts.Add(p);
    rings.AddPolygon(pts);
}

CLaserDrillRegionPath* LaserRegion(float spacing) {
    auto* p = new CLaserDrillRegionPath(3, 0);
    p->SetLayerID(1);
    p->SetLaserSpeed(50);
    p->SetMaxPower(40);
    p->HoleDiameter() = 0.05f;
    p->m_fSpacingX = p->m_fSpacingY = spacing;
    return p;
}

CMachineDrillRegionPath* RouterRegion(float spacing) {
    auto* p = new CMachineDrillRegionPath(3, 0);
    p->GetToolPara() = pathtest::FlatTool(2);
    p->m_fSpacingX = p->m_fSpacingY = spacing;
    return p;
}

class LaidNothing : public devicetest::DeviceHostTest {
protected:
    // The laser job of element 3 on layer 1; its bytes in `bytes`, the messages shown in `told`.
    long WriteLaser(bool network) {
        winport::user::ClearMessageBoxes();
        const long result = devicetest::WriteLaserJob(manager, network, m_folder + "/job.dat", bytes);
        Told();
        return result;
    }
    // The router text job of element 3 with the paths' tool.
    long WriteRouter() {
        winport::user::ClearMessageBoxes();
        tagTEXTFILECFGTYPE text = pathtest::TextSettings();
        manager.SetStandardTextPara(text, 1);
        const std::string path = m_folder + "/job.nc";
        CFile file;
        EXPECT_TRUE(file.Open(winport::WindowsPath(path), CFile::modeCreate | CFile::modeReadWrite));
        CWordArray eleIds;
        eleIds.Add(3);
        CArray<tagTOOLPARA, tagTOOLPARA&> tools;
        tagTOOLPARA tool = pathtest::FlatTool(2);
        tools.Add(tool);
        CString layers, a, b;
        CDRect job(0, 0, 400, 300);
        const long result =
            manager.OutputUSBMachine(file, eleIds, layers, 100.0f, 2.0f, a, b, job, 1, 0, tools);
        file.Close();
        bytes = devicetest::FileBytes(path);
        Told();
        return result;
    }
    void Told() {
        told.clear();
        for (const auto& box : winport::user::MessageBoxes())
            told += box.text + "\n";
    }
    // The job was refused, naming element 3 and why, and nothing was written.
    void ExpectRefused(long result, const std::string& why) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes written";
        EXPECT_NE(told.find("The job was not written"), std::string::npos) << told;
        EXPECT_NE(told.find("element 3: " + why), std::string::npos) << told;
    }

    CPathManager manager;
    std::vector<BYTE> bytes;
    std::string told;
};

// 250 x 200 mm at 0.1 mm is a grid of 5 000 000 positions, past the limit: the path names its grid, and
// neither controller's job nor the router's is written with the head alone. A 5 mm square at the same
// spacing lays its 2 500 holes into every job.
TEST_F(LaidNothing, ARegionDrillPastItsGridLimitIsNamedAndRefusedAtOutput) {
    const std::string past = "its grid of 2500 columns by 2000 rows would lay up to 5000000 holes, past the "
                             "4000000 a region drill lays";
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "USB");
        if (network)
            OpenNetFile(devicetest::NetSettings());
        else
            OpenUsb();
        for (const double side : {250.0, 5.0}) {
            CRingArray rings;
            AddRectangle(rings, side, side == 250 ? 200 : side);
            CLaserDrillRegionPath* region = LaserRegion(0.1f);
            region->Calc(3, rings);
            manager.AddNewPath(region);
            const long result = WriteLaser(network);
            if (side == 250) {
                EXPECT_EQ(region->GetDrillPoints().GetSize(), 0);
                EXPECT_EQ(std::string(PathMissingOutput(region)).find(past), 0u) << PathMissingOutput(region);
                ExpectRefused(result, past);
            } else {
                EXPECT_EQ(region->GetDrillPoints().GetSize(), 2500);
                EXPECT_TRUE(PathMissingOutput(region).IsEmpty());
                EXPECT_GT(result, 0);
                EXPECT_TRUE(told.empty()) << told;
                const devicetest::JobWalk walk =
                    devicetest::WalkJob(bytes, network ? CTRL_NET_LASER_START : CTRL_USB_LASER_START);
                EXPECT_TRUE(walk.checkMatches);
            }
            manager.DeleteAllPath();
        }
    }
    for (const double side : {250.0, 5.0}) {
        CRingArray rings;
        AddRectangle(rings, side, side == 250 ? 200 : side);
        CMachineDrillRegionPath* region = RouterRegion(0.1f);
        region->Calc(3, rings);
        manager.AddNewPath(region);
        const long result = WriteRouter();
        if (side == 250) {
            ExpectRefused(result, past);
        } else {
            EXPECT_EQ(region->GetDrillPoints().GetSize(), 2500);
            EXPECT_GT(result, 0);
            EXPECT_TRUE(told.empty()) << told;
            EXPECT_FALSE(bytes.empty());
        }
        manager.DeleteAllPath();
    }
}

// A line drill at the spacing is held to the same count: a 100 mm square's 400 mm at 0.00005 mm would be
// 8 000 000 holes, past the limit, and is named and refused (laser and router); a 20 mm square at 0.01 mm
// lays its 8 000.
TEST_F(LaidNothing, ALineDrillPastTheHoleLimitIsNamedAndRefused) {
    OpenUsb();
    const std::string past =
        "its spacing would lay 8000000 holes along its contours, past the 4000000 a drill "
        "lays";
    for (bool laser : {true, false}) {
        SCOPED_TRACE(laser ? "laser" : "router");
        for (const double side : {100.0, 20.0}) {
            CRingArray rings;
            AddRectangle(rings, side, side);
            const float spacing = side == 100 ? 0.00005f : 0.01f;
            CBasePath* path = nullptr;
            if (laser) {
                auto* line = new CLaserDrillLinePath(3, 0);
                line->SetLayerID(1);
                line->SetLaserSpeed(50);
                line->SetMaxPower(40);
                line->HoleDiameter() = 0.05f;
                line->m_nMode = 0;
                line->m_fSpacing = spacing;
                path = line;
            } else {
                auto* line = new CMachineDrillLinePath(3, 0);
                line->GetToolPara() = pathtest::FlatTool(2);
                line->m_nMode = 0;
                line->m_fSpacing = spacing;
                path = line;
            }
            path->Calc(3, rings);
            manager.AddNewPath(path);
            const long result = laser ? WriteLaser(false) : WriteRouter();
            if (side == 100) {
                EXPECT_EQ(std::string(PathMissingOutput(path)).find(past), 0u) << PathMissingOutput(path);
                ExpectRefused(result, past);
            } else {
                EXPECT_TRUE(PathMissingOutput(path).IsEmpty()) << PathMissingOutput(path);
                EXPECT_GT(result, 0);
                EXPECT_TRUE(told.empty()) << told;
            }
            manager.DeleteAllPath();
        }
    }
}

// Every kind worked out from nothing (no contour, no area, no marked point) names what it lacks, and the
// job writers refuse it, naming it, before writing a byte; a job of another path beside it is refused too,
// so that no job is told as written that leaves a path out.
TEST_F(LaidNothing, EveryKindThatLaysNothingIsRefusedNamingIt) {
    OpenUsb();
    struct Case {
        const char* kind;
        std::function<CBasePath*()> make;
        const char* why;
        bool laser;
    };
    const Case cases[] = {
        {"laser cut", [] { return new CLaserCutPath(3, 0); }, "it has no contour to cut", true},
        {"laser sweep", [] { return new CLaserSweepPath(3, 0); }, "no sweep line lies inside its area", true},
        {"laser point drill", [] { return new CLaserDrillPointPath(3, 0); }, "it has no holes", true},
        {"laser line drill", [] { return new CLaserDrillLinePath(3, 0); }, "it has no holes", true},
        {"laser region drill", [] { return new CLaserDrillRegionPath(3, 0); }, "it has no holes", true},
        {"router cut", [] { return new CMachineCutPath(3, 0); }, "it has no contour to cut", false},
        {"router 2.5D cut", [] { return new CMachine25CutPath(3, 0); }, "it has no contour to carve", false},
        {"router sweep", [] { return new CMachineSweepPath(3, 0); }, "no sweep line lies inside its area",
         false},
        {"router point drill", [] { return new CMachineDrillPointPath(3, 0); }, "it has no holes", false},
        {"router line drill", [] { return new CMachineDrillLinePath(3, 0); }, "it has no holes", false},
        {"router region drill", [] { return new CMachineDrillRegionPath(3, 0); }, "it has no holes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (bool beside : {false, true}) {
            CBasePath* path = c.make();
            path->SetLayerID(1);
            if (auto* router = dynamic_cast<CMachineBasePath*>(path))
                router->GetToolPara() = pathtest::FlatTool(2);
            CRingArray none;
            path->Calc(3, none);
            EXPECT_EQ(std::string(PathMissingOutput(path)), c.why);
            manager.AddNewPath(path);
            if (beside) { // a path of the same element that lays something
                CRingArray rings;
                AddRectangle(rings, 5, 5);
                CBasePath* full = c.laser ? static_cast<CBasePath*>(LaserRegion(1.0f))
                                          : static_cast<CBasePath*>(RouterRegion(1.0f));
                full->Calc(3, rings);
                ASSERT_TRUE(PathMissingOutput(full).IsEmpty());
                manager.AddNewPath(full);
            }
            if (c.laser) {
                ExpectRefused(WriteLaser(false), c.why);
            } else {
                ExpectRefused(WriteRouter(), c.why);
            }
            manager.DeleteAllPath();
        }
    }
}

} // namespace
