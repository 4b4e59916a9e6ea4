// Values a laser job writes into a controller's words: a drill burst asking more speed than the network
// speed word holds runs at the machine's top speed on both controllers; a stored speed, power or length its
// word cannot hold is refused with nothing written; a layer past what the job's layer table can state is
// refused and nothing kept; and the laser pages refuse a typed value past the word it feeds.
#include "devicetestkit.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "laserjobfile.h"
#include "laserpageids.h"
#include "modepageids.h"
#include "pagetestkit.h"
#include "pathmanager.h"
#include "pathpageids.h"
#include "sheetpathset.h"

#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kElement = 3;

void AddSquare(CRingArray& rings, double side) {
    CDPointArray pts;
    for (CDPoint p :
         {CDPoint(10, 10), CDPoint(10 + side, 10), CDPoint(10 + side, 10 + side), CDPoint(10, 10 + side)})
        pts.Add(p);
    rings.AddPolygon(pts);
}

// A region drill of element 3 on layer 1: the holes of a square of `side` mm at `spacing` mm.
CLaserDrillRegionPath* Region(double side, float spacing) {
    auto* p = new CLaserDrillRegionPath(kElement, 0);
    p->SetLayerID(1);
    p->SetLaserSpeed(50);
    p->SetMaxPower(40);
    p->HoleDiameter() = 0.2f;
    p->m_fSpacingX = p->m_fSpacingY = spacing;
    CRingArray rings;
    AddSquare(rings, side);
    p->Calc(kElement, rings);
    return p;
}

// A cut of element 3 on layer 1 around a 20 mm square.
CLaserCutPath* Cut() {
    auto* p = new CLaserCutPath(kElement, 0);
    p->SetLayerID(1);
    p->SetLaserSpeed(40);
    p->SetMaxPower(60);
    AddSquare(p->GetCutRings(), 20);
    return p;
}

class ControllerWords : public devicetest::DeviceHostTest {
protected:
    void TearDown() override {
        SetLaserLayerTableBlocks(0);
        devicetest::DeviceHostTest::TearDown();
    }
    void Open(bool network) {
        if (network)
            OpenNetFile(devicetest::NetSettings());
        else
            OpenUsb();
    }
    // The laser job of element 3 on layer 1 with the path alone; its bytes in `bytes`, the messages in
    // `told`.
    long Write(bool network, CBasePath* path) {
        CPathManager manager;
        manager.AddNewPath(path);
        winport::user::ClearMessageBoxes();
        const long result = devicetest::WriteLaserJob(manager, network, m_folder + "/job.dat", bytes);
        told.clear();
        for (const auto& box : winport::user::MessageBoxes())
            told += box.text + "\n";
        return result;
    }
    // The first layer entry of the trailer: the layer's last record as block and index.
    void LayerEnd(bool network, uint16_t& block, uint16_t& index) const {
        const size_t trailer = network ? LASER_TRAILER_NET_AT : bytes.size() - LASER_TRAILER_BYTES;
        block = devicetest::At<uint16_t>(bytes, trailer + LASER_TRAILER_LAYER_AT + 2);
        index = devicetest::At<uint16_t>(bytes, trailer + LASER_TRAILER_LAYER_AT + 4);
    }

    std::vector<BYTE> bytes;
    std::string told;
};

// 100 mm over a burst of 0.003 ms is 33 333 mm/s, past the network speed word (which wrapped it to -32 203
// and ran every stroke at the table's slowest speed with the beam on). Every burst asking more than the
// word holds now writes the job of a burst asking 10 000 mm/s, which the word holds and which runs at the
// top of the test machine's tables (300 mm/s network): the stroke runs as fast as the machine can. The
// USB job was right already and stays so. A burst of 10 ms (10 mm/s) writes another job: the burst drives
// the speed.
TEST_F(ControllerWords, ADrillBurstPastTheSpeedWordRunsAtTheTop) {
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "USB");
        Open(network);
        auto drill = [](float burst) {
            CLaserDrillRegionPath* p = Region(2, 0.5f);
            p->OnTheFly() = 1;
            p->BurstTime() = burst;
            return p;
        };
        ASSERT_GT(Write(network, drill(0.01f)), 0);
        const std::vector<BYTE> top = bytes;
        ASSERT_GT(Write(network, drill(10.0f)), 0);
        EXPECT_NE(bytes, top);
        for (float burst : {0.0031f, 0.00305f, 0.003f, 0.002f, 0.001f, 0.0001f, 1e-30f}) {
            SCOPED_TRACE(burst);
            EXPECT_GT(Write(network, drill(burst)), 0);
            EXPECT_TRUE(told.empty()) << told;
            EXPECT_EQ(bytes, top);
        }
    }
}

// A stored speed, power or extra length that its word cannot hold (a speed of tenths of a mm/s in 16 bits
// wraps from 6553.6 mm/s; -100 mm/s was written as 64 536; 1e30 was an undefined conversion) refuses the
// job, naming the path, the field and the range, before a byte is written; a value at the word's limit is
// written as the word's largest value.
TEST_F(ControllerWords, AStoredValuePastItsWordIsRefusedWithNothingWritten) {
    const char* speedWhy = "is outside what the speed word holds, 0 to 6553.5 mm/s";
    const char* lengthWhy = "is outside what the length word holds, 0 to 6553.5 mm";
    const auto speed = [](float v) { return [v](CLaserBasePath& p) { p.SetLaserSpeed(v); }; };
    const auto length = [](float v) { return [v](CLaserBasePath& p) { p.SetLaserExtraLength(v); }; };
    const auto power = [](int v) { return [v](CLaserBasePath& p) { p.SetMaxPower(v); }; };
    const struct Case {
        const char* name;
        bool drill;
        std::function<void(CLaserBasePath&)> set;
        const char* why; // null: written
        int headWord;    // the word of the cut's head record holding the value (-1: none checked)
        uint16_t word;
    } cases[] = {
        {"speed at the limit", false, speed(6553.5f), nullptr, 6, 65535},
        {"speed just past", false, speed(6553.6f), speedWhy, -1, 0},
        {"speed far past", false, speed(1e30f), speedWhy, -1, 0},
        {"speed -100", false, speed(-100.0f), speedWhy, -1, 0},
        {"speed -1e30", false, speed(-1e30f), speedWhy, -1, 0},
        {"drill speed far past", true, speed(1e30f), speedWhy, -1, 0},
        {"power 0", false, power(0), nullptr, -1, 0},
        {"power -1", false, power(-1), "its power, -1 %, is below 0 %", -1, 0},
        {"length at the limit", false, length(6553.5f), nullptr, 4, 65535},
        {"length just past", false, length(6553.6f), lengthWhy, -1, 0},
        {"length -0.1", false, length(-0.1f), lengthWhy, -1, 0},
        {"drill length far past", true, length(1e30f), lengthWhy, -1, 0},
    };
    for (bool network : {false, true}) {
        Open(network);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(network ? "network: " : "USB: ") + c.name);
            CLaserBasePath* path = c.drill ? static_cast<CLaserBasePath*>(Region(2, 0.5f)) : Cut();
            c.set(*path);
            const long result = Write(network, path);
            if (c.why != nullptr) {
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes written";
                EXPECT_NE(told.find("The job was not written"), std::string::npos) << told;
                EXPECT_NE(told.find("element 3: "), std::string::npos) << told;
                EXPECT_NE(told.find(c.why), std::string::npos) << told;
                continue;
            }
            EXPECT_GT(result, 0);
            EXPECT_TRUE(told.empty()) << told;
            if (c.headWord >= 0) {
                const size_t head = network ? CTRL_NET_LASER_START : CTRL_USB_LASER_START;
                const devicetest::JobWalk walk = devicetest::WalkJob(bytes, head);
                ASSERT_FALSE(walk.records.empty());
                EXPECT_EQ(devicetest::At<uint16_t>(bytes, head), 0x8007);
                EXPECT_EQ(devicetest::At<uint16_t>(bytes, head + 2 * (size_t)c.headWord), c.word);
            }
            if (c.headWord == 6) { // the job header's largest cut speed
                EXPECT_EQ(devicetest::At<uint16_t>(bytes, 2 * CTRL_W_END_VALUE3), c.word);
            }
        }
    }
}

// A layer states its end as a block of 1024 (USB) or 512 (network) records in 16 bits: a layer ending past
// 65 536 blocks cannot be stated (the block lost 65 536). With the table lowered to the job's own blocks
// the job is written as with the whole table, byte for byte; one block fewer and the job is refused, the
// layer, its records and the limit named, and nothing is kept.
TEST_F(ControllerWords, ALayerPastItsTableIsRefusedAndNothingKept) {
    EXPECT_EQ(LaserLayerTableReach(0), 67108864u);
    EXPECT_EQ(LaserLayerTableReach(1), 33554432u);
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "USB");
        Open(network);
        const int per = network ? LASER_LAYER_BLOCK_NET : LASER_LAYER_BLOCK_USB;
        ASSERT_GT(Write(network, Region(10, 0.5f)), 0);
        const std::vector<BYTE> whole = bytes;
        uint16_t block = 0, index = 0;
        LayerEnd(network, block, index);
        ASSERT_GE(block, 1) << "the job must reach past its first block";
        const unsigned records = (unsigned)block * per + index + 1;

        SetLaserLayerTableBlocks(block + 1u); // the last record in the table's last block
        EXPECT_GT(Write(network, Region(10, 0.5f)), 0);
        EXPECT_TRUE(told.empty()) << told;
        EXPECT_EQ(bytes, whole);

        SetLaserLayerTableBlocks(block);
        EXPECT_EQ(Write(network, Region(10, 0.5f)), 0);
        EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes kept";
        EXPECT_NE(told.find("The job was not written: layer 1 reaches record " + std::to_string(records)),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("past the " + std::to_string(block * per) + " records"), std::string::npos)
            << told;
        SetLaserLayerTableBlocks(0);
    }
}

// The job's rectangle words hold signed whole millimetres: a cut whose work reaches past them (40 m out, on
// either side) is refused before anything is written, with its extent and the words' range; written, an
// edge would wrap (40 000 read as -25 536). The same cut near the words' end is written.
TEST_F(ControllerWords, AWorkPastTheRectangleWordsIsRefusedWithNothingWritten) {
    const struct Case {
        double dx, dy;
        bool written;
    } cases[] = {{32700, 0, true}, {40000, 0, false}, {-40000, 0, false}, {0, -40000, false}, {0, 0, true}};
    for (bool network : {false, true}) {
        Open(network);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(network ? "network: " : "USB: ") + std::to_string(c.dx) + ", " +
                         std::to_string(c.dy));
            CLaserCutPath* path = Cut();
            path->MoveEle(c.dx, c.dy);
            const long result = Write(network, path);
            if (c.written) {
                EXPECT_GT(result, 0);
                EXPECT_TRUE(told.empty()) << told;
                continue;
            }
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes written";
            EXPECT_NE(told.find("The job was not written: its work reaches from "), std::string::npos) << told;
            EXPECT_NE(told.find("beyond the -32768 to 32767 mm that the job's rectangle words hold"),
                      std::string::npos)
                << told;
        }
    }
}

class ControllerWordPages : public PageFolderTest {};

// The path set sheet refuses a typed speed, extra length, start time or burst time past the word it feeds
// with the range message and keeps the path as it was; a value at the limit is taken.
TEST_F(ControllerWordPages, ATypedValuePastItsWordIsRefusedAtTheField) {
    using namespace winport::user;
    const struct Case {
        bool drill;
        int page, edit;
        const char* typed;
        bool taken;
        std::function<double(CLaserBasePath&)> read;
    } cases[] = {
        {false, 0, IDC_LASER_SPEED, "6553.5", true, [](CLaserBasePath& p) { return p.GetLaserSpeed(); }},
        {false, 0, IDC_LASER_SPEED, "6553.6", false, nullptr},
        {false, 0, IDC_LASER_SPEED, "1e30", false, nullptr},
        {false, 0, IDC_LASER_EXTRALEN, "6553.5", true,
         [](CLaserBasePath& p) { return p.GetLaserExtraLength(); }},
        {false, 0, IDC_LASER_EXTRALEN, "6553.6", false, nullptr},
        {false, 0, IDC_LASER_EXTRALEN, "-1", false, nullptr},
        {false, 0, IDC_MODE_STARTTIME, "65536", false, nullptr},
        {false, 0, IDC_MODE_STARTTIME, "-1", false, nullptr},
        {true, 1, IDC_DRILL_SECONDVALUE, "0.001", true,
         [](CLaserBasePath& p) { return static_cast<CLaserDrillRegionPath&>(p).BurstTime(); }},
        {true, 1, IDC_DRILL_SECONDVALUE, "100", true,
         [](CLaserBasePath& p) { return static_cast<CLaserDrillRegionPath&>(p).BurstTime(); }},
        {true, 1, IDC_DRILL_SECONDVALUE, "0.0009", false, nullptr},
        {true, 1, IDC_DRILL_SECONDVALUE, "0", false, nullptr},
        {true, 1, IDC_DRILL_SECONDVALUE, "-0.2", false, nullptr},
        {true, 1, IDC_DRILL_SECONDVALUE, "100.5", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.edit) + " " + c.typed);
        CPathManager manager;
        std::unique_ptr<CLaserBasePath> path;
        if (c.drill) {
            auto drill = std::make_unique<CLaserDrillRegionPath>(1, 0);
            drill->OnTheFly() = 1; // the burst time counts while the drill runs on the fly
            path = std::move(drill);
        } else {
            path = std::make_unique<CLaserCutPath>(3, 0);
        }
        path->SetLaserSpeed(40);
        CSheetPathSet sheet("Paths");
        sheet.m_pPathManager = &manager;
        sheet.SetPathType(path->GetDesignPathType());
        sheet.LoadPathSet(path.get());
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            s.SetActivePage(c.page);
            Type(s.GetPage(c.page), c.edit, c.typed);
            ClearMessageBoxes();
            Click(&s, IDOK);
            if (c.taken) {
                EXPECT_TRUE(MessageBoxes().empty());
                if (!s.HasEnded())
                    Click(&s, IDCANCEL);
                return;
            }
            const auto shown = MessageBoxes();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.rfind("Please enter a", 0), 0u) << shown[0].text;
            EXPECT_FALSE(s.HasEnded());
            Click(&s, IDCANCEL);
        });
        const INT_PTR result = sheet.DoModal();
        if (c.taken) {
            EXPECT_EQ(result, IDOK);
            sheet.GetPathData(path.get());
            EXPECT_FLOAT_EQ((float)c.read(*path), (float)std::atof(c.typed));
        } else {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_FLOAT_EQ(path->GetLaserSpeed(), 40.0f);
        }
    }

    // A drill that does not run on the fly keeps the burst field as it is: its 0 is no refusal.
    CPathManager manager;
    CLaserDrillRegionPath drill(1, 0);
    drill.SetLaserSpeed(40);
    drill.BurstTime() = 0;
    CSheetPathSet sheet("Paths");
    sheet.m_pPathManager = &manager;
    sheet.SetPathType(drill.GetDesignPathType());
    sheet.LoadPathSet(&drill);
    ClearMessageBoxes();
    OnNextModal<CSheetPathSet>([](CSheetPathSet& s) { Click(&s, IDOK); });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(MessageBoxes().empty());
}

// An engraving's line record states the X pulses of one pixel in 16 bits. At 100 pulses a millimetre a
// pixel of 655.35 mm is 65 535 pulses and can be sent; one of 655.36 mm, or a line spacing that leaves one
// pixel over a metre, cannot, and the job names the line spacing before it writes anything.
TEST(ControllerWordImage, PixelsWiderThanTheLineRecordStatesAreNamed) {
    tagNETDEVICESETTINGS net = devicetest::NetSettings();
    const struct {
        double width;
        float spacing;
        bool past;
    } cases[] = {
        {655.35, 655.35f, false}, {655.36, 655.36f, true}, {1000, 700, true},
        {1000, 500, false},       {20, 0.1f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " mm at " + std::to_string(c.spacing));
        CLaserImagePath image(kElement, 1);
        image.SetImageRect(CDRect(10, 10, 10 + c.width, 20));
        image.m_fLineSpace = c.spacing;
        const std::string why(image.PixelsPastWord(net.devPara));
        if (c.past) {
            EXPECT_EQ(why.rfind("its line spacing, ", 0), 0u) << why;
            EXPECT_NE(why.find("past the 65535 a line record states"), std::string::npos) << why;
        } else {
            EXPECT_EQ(why, "");
        }
    }
}

} // namespace
