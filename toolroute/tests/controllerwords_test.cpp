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
#include "lasersweepprepara.h"
#include "lasersweeppath.h"
#include "modepageids.h"
#include "pagetestkit.h"
#include "pathmanager.h"
#include "pathpageids.h"
#include "pathtestkit.h"
#include "sheetpathset.h"

#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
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
    const auto gapPower = [](int v) {
        return [v](CLaserBasePath& p) {
            auto& cut = dynamic_cast<CLaserCutPath&>(p);
            tagLASERCUTPARA b;
            cut.GetParaBlock(b);
            b.bDashCut = 1, b.fDashLength = 2, b.fGapLength = 1, b.nGapPower = v;
            cut.SetParaBlock(b);
        };
    };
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
        {"dash gap power -10", false, gapPower(-10), "its gap power, -10 %, is below 0 %", -1, 0},
        {"dash gap power 0", false, gapPower(0), nullptr, 3, 0x0200},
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

// ---- Sweep and engraving start records ----

// A sweep of element 3 on layer 1 over a 20 mm square at 200 mm/s (the test machine's sweep level 1),
// plain or sloped.
CLaserSweepPath* Sweep(bool slope) {
    auto* p = new CLaserSweepPath(kElement, 0);
    p->SetLayerID(1);
    p->Speed() = 200;
    p->MaxPower() = 50;
    p->m_fLineSpace = 0.5f;
    p->m_nLineMode = 1;
    p->m_bSlope = slope;
    p->m_fSlopeWidth = 1.5f;
    p->SlopePower1() = 80;
    CRingArray rings;
    AddSquare(rings, 20);
    p->Calc(kElement, rings);
    return p;
}

// An engraving of element 3 on layer 1: a one-bit picture of 16 x 16 at 0.5 mm, every other line marked.
CLaserImagePath* Image() {
    auto* p = new CLaserImagePath(kElement, 0);
    p->SetLayerID(1);
    p->Speed() = 200;
    p->MaxPower() = 50;
    p->m_fLineSpace = 0.5f;
    p->m_nImageMode = 2;
    HDIB pic = pathtest::Picture(16, 16, 1, [](int, int r) { return r % 2; });
    CDRect rect(10, 10, 18, 18);
    p->CopyDataFromSrc(pic, rect);
    GlobalFree(pic);
    return p;
}

// The sweep parameter records (a sweep's or an engraving's start) with this code in the job.
std::vector<tagSWEEPPARARECORD> StartRecords(const std::vector<BYTE>& bytes, bool network, uint16_t code) {
    std::vector<tagSWEEPPARARECORD> found;
    const devicetest::JobWalk walk =
        devicetest::WalkJob(bytes, network ? CTRL_NET_LASER_START : CTRL_USB_LASER_START);
    for (const tagNEWMOVELINE& m : walk.records) {
        tagSWEEPPARARECORD r;
        std::memcpy(&r, &m, sizeof r);
        if (r.wCode == code)
            found.push_back(r);
    }
    return found;
}

class SweepStartWords : public ControllerWords {
protected:
    void TearDown() override {
        std::filesystem::remove(PreparaFile());
        ControllerWords::TearDown();
    }
    static std::string PreparaFile() {
        CString name(LASER_SWEEP_PREPARA_FILE);
        GetDlgParaFileName(name);
        return winport::NativePath(name);
    }
    // The USB preparation table of one entry at 200 mm/s.
    static void WritePrepara(float ySpeed, float backlash, float lead = 0.2f) {
        const int32_t n = 1;
        const tagLASERSWEEPPARASET set{200, ySpeed, backlash, lead, 0.3f};
        std::ofstream out(PreparaFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&n), sizeof n);
        out.write(reinterpret_cast<const char*>(&set), sizeof set);
    }
};

// The start record's output factor (x 10), Y speed word (1000000 / the Y pulses of the Y speed) and backlash
// (X pulses) are 16-bit words. Values past them were laid at 65 535: a Y speed of 1 mm/s on a network Y axis
// of 10 pulses a mm (word 100 000), or of 0.15 or 0.01 mm/s on USB (100 pulses a mm), stepped Y 1.5 to 15
// times faster than the table says; a backlash of 65.54 mm on a 1 000-pulse axis and an output factor of
// 6553.6 were other values too. Each now refuses the job before a byte is written, naming the path, the field
// and the table's level it came from; the values at the words' ends are written as those ends, for the sweep
// (plain and sloped) and the engraving alike.
TEST_F(SweepStartWords, AStartWordPastItsWordIsRefusedNamingTheFieldAndLevel) {
    struct Case {
        const char* name;
        bool network;
        std::function<void(tagNETDEVICESETTINGS&)> machine; // network: the machine's settings
        std::function<void()> prepara;                      // USB: the preparation table
        float factor;
        const char* why; // null: written
        int word;        // written: the start record's word (0-based, 4 factor, 6 Y speed, 7 backlash)
        uint16_t value;
    };
    const auto yAxis10 = [](int16_t ySpeed) {
        return [ySpeed](tagNETDEVICESETTINGS& s) {
            s.devPara.axis[1] = {100000, 100, 400}; // 10 mm a turn of 100 pulses: 10 pulses a mm
            s.sweepAccPara.nYSpeed[0] = ySpeed;
        };
    };
    const auto xAxis1000 = [](int16_t backlash) {
        return [backlash](tagNETDEVICESETTINGS& s) {
            s.devPara.axis[0] = {10000, 1000, 600}; // 1 mm a turn of 1000 pulses: 1000 pulses a mm
            s.sweepAccPara.nYSpeed[0] = 20;
            s.sweepAccPara.nBacklash[0] = backlash;
        };
    };
    const auto usb = [](float ySpeed, float backlash) { return [=] { WritePrepara(ySpeed, backlash); }; };
    const auto plainNet = [](tagNETDEVICESETTINGS& s) { s.sweepAccPara.nYSpeed[0] = 20; };
    const Case cases[] = {
        {"USB Y speed 0.15 mm/s", false, nullptr, usb(0.15f, 0.1f), 0,
         "its Y speed, 0.15 mm/s (entry 1 of the sweep preparation table), is 15 Y pulses a second", 0, 0},
        {"USB Y speed 0.01 mm/s", false, nullptr, usb(0.01f, 0.1f), 0,
         "its Y speed, 0.01 mm/s (entry 1 of the sweep preparation table), is 1 Y pulses a second", 0, 0},
        {"USB Y speed 0.16 mm/s", false, nullptr, usb(0.16f, 0.1f), 0, nullptr, 6, 62500},
        {"USB Y speed 20 mm/s", false, nullptr, usb(20, 0.1f), 1.5f, nullptr, 6, 500},
        {"USB Y speed 20 mm/s, factor", false, nullptr, usb(20, 0.1f), 1.5f, nullptr, 4, 15},
        {"USB Y speed 20 mm/s, backlash", false, nullptr, usb(20, 0.1f), 1.5f, nullptr, 7, 10},
        {"USB Y speed of no number", false, nullptr, usb(std::nanf(""), 0.1f), 0,
         "its Y speed (entry 1 of the sweep preparation table) is no number", 0, 0},
        {"USB backlash 655.36 mm", false, nullptr, usb(20, 655.36f), 0,
         "its backlash, 655.36 mm (entry 1 of the sweep preparation table), is 65536 X pulses", 0, 0},
        {"USB backlash 655.35 mm", false, nullptr, usb(20, 655.35f), 0, nullptr, 7, 65535},
        {"USB factor 6553.6", false, nullptr, usb(20, 0.1f), 6553.6f,
         "its output factor, 6553.6, is outside what the factor word holds", 0, 0},
        {"network Y speed 1 mm/s at 10 pulses a mm", true, yAxis10(1), nullptr, 0,
         "its Y speed, 1 mm/s (level 1 of the machine's sweep table, 200 mm/s), is 10 Y pulses a second, "
         "outside what the Y speed word holds",
         0, 0},
        {"network Y speed 2 mm/s at 10 pulses a mm", true, yAxis10(2), nullptr, 0, nullptr, 6, 50000},
        {"network backlash 65.54 mm at 1000 pulses a mm", true, xAxis1000(6554), nullptr, 0,
         "its backlash, 65.54 mm (level 1 of the machine's sweep table, 200 mm/s), is 65540 X pulses, "
         "outside "
         "what the backlash word holds, 0 to 65535 pulses",
         0, 0},
        {"network backlash 65.53 mm at 1000 pulses a mm", true, xAxis1000(6553), nullptr, 0, nullptr, 7,
         65530},
        {"network backlash below 0", true, xAxis1000(-1), nullptr, 0,
         "its backlash, -0.01 mm (level 1 of the machine's sweep table, 200 mm/s), is -10 X pulses", 0, 0},
        {"network factor 6553.6", true, plainNet, nullptr, 6553.6f,
         "its output factor, 6553.6, is outside what the factor word holds, 0 to 6553.5", 0, 0},
        {"network factor 6553.5", true, plainNet, nullptr, 6553.5f, nullptr, 4, 65535},
        {"network factor of no number", true, plainNet, nullptr, std::nanf(""), "its output factor, nan", 0,
         0},
    };
    // The USB cases first: the connection goes over to the network controller's file for the others.
    for (const Case& c : cases)
        for (int kind : {0, 1, 2}) { // plain sweep, slope sweep, engraving
            SCOPED_TRACE(std::string(c.name) + (kind == 0   ? ", plain"
                                                : kind == 1 ? ", slope"
                                                            : ", engraving"));
            std::filesystem::remove(PreparaFile());
            if (c.network) {
                tagNETDEVICESETTINGS s = devicetest::NetSettings();
                c.machine(s);
                OpenNetFile(s);
            } else {
                OpenUsb();
                c.prepara();
            }
            CLaserSweepPath* path = kind == 2 ? Image() : Sweep(kind == 1);
            path->SetOutFactor(c.factor);
            const long result = Write(c.network, path);
            if (c.why != nullptr) {
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes written";
                EXPECT_NE(told.find("The job was not written"), std::string::npos) << told;
                EXPECT_NE(told.find("element 3: "), std::string::npos) << told;
                EXPECT_NE(told.find(c.why), std::string::npos) << told;
                continue;
            }
            ASSERT_GT(result, 0);
            EXPECT_TRUE(told.empty()) << told;
            const auto starts =
                StartRecords(bytes, c.network, kind == 1 ? SWEEP_REC_SLOPE_START : SWEEP_REC_START);
            ASSERT_FALSE(starts.empty());
            for (const tagSWEEPPARARECORD& r : starts) {
                uint16_t words[8];
                std::memcpy(words, &r, sizeof words);
                EXPECT_EQ(words[c.word], c.value);
            }
        }
}

// A plain sweep's walk starts every segment the beam lead time ahead: a stored lead time of no number, with
// no preparation table to give another (a new USB installation), put no number into every segment's start
// and the job was told written with its head alone. The job is now refused, naming the field; where the
// table gives the lead time the job is written, as it is for a sloped sweep, whose walk has no lead.
TEST_F(SweepStartWords, ALeadTimeOfNoNumberIsRefusedOrTakenFromTheTable) {
    OpenUsb();
    for (float lead : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(lead);
        std::filesystem::remove(PreparaFile());
        CLaserSweepPath* plain = Sweep(false);
        plain->m_fYSpeed = 20;
        plain->m_fLeadTime = lead;
        EXPECT_EQ(Write(false, plain), 0);
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(told.find("element 3: its beam lead time is no number"), std::string::npos) << told;
        // The table's lead time replaces it: written, with a sweep record.
        WritePrepara(20, 0.1f, 0.2f);
        plain = Sweep(false);
        plain->m_fLeadTime = lead;
        EXPECT_GT(Write(false, plain), 0);
        EXPECT_TRUE(told.empty()) << told;
        EXPECT_FALSE(StartRecords(bytes, false, SWEEP_REC_START).empty());
        // A sloped sweep does not read it.
        std::filesystem::remove(PreparaFile());
        CLaserSweepPath* slope = Sweep(true);
        slope->m_fYSpeed = 20;
        slope->m_fLeadTime = lead;
        EXPECT_GT(Write(false, slope), 0);
        EXPECT_TRUE(told.empty()) << told;
        EXPECT_FALSE(StartRecords(bytes, false, SWEEP_REC_SLOPE_START).empty());
    }
}

// A sweep's or an engraving's own backlash is written only on USB without a preparation table entry; the
// network machine's sweep table, and a table entry on USB, give the backlash written. A stored backlash
// below 0, of no number or past the laser reach refused every job, the network one too, though the path's
// value was never written there: such a job is written again with the table's value, byte for byte the job
// of the same path with a backlash in range, and the value is refused, named, only where it is written.
TEST_F(SweepStartWords, AStoredBacklashIsRefusedOnlyWhereItIsWritten) {
    const struct Stored {
        float backlash;
        const char* why;
    } values[] = {
        {-1.0f, "its backlash, -1 mm, is below 0"},
        {-0.004f, "its backlash, -0.004 mm, is below 0"},
        {std::nanf(""), "its backlash is no number of millimetres"},
        {-std::numeric_limits<float>::infinity(), "its backlash is no number of millimetres"},
        {10000.5f, "its backlash of 10000.5 mm is past the 10000 mm a laser path lays"},
    };
    const auto make = [](int kind, float backlash) {
        CLaserSweepPath* path = kind == 2 ? Image() : Sweep(kind == 1);
        path->m_fYSpeed = 20;
        path->m_fLeadTime = 0.2f, path->m_fLagTime = 0.3f;
        path->m_fBacklash = backlash;
        return path;
    };
    // Road: 0 network with its sweep table, 1 USB with a preparation table entry, 2 USB without one.
    for (int road : {1, 2, 0})       // the USB roads first: the connection goes over to the network's file
        for (int kind : {0, 1, 2}) { // plain sweep, slope sweep, engraving
            SCOPED_TRACE(std::string(road == 0   ? "network"
                                     : road == 1 ? "USB table"
                                                 : "USB, no table") +
                         (kind == 0   ? ", plain"
                          : kind == 1 ? ", slope"
                                      : ", engraving"));
            std::filesystem::remove(PreparaFile());
            if (road == 0) {
                tagNETDEVICESETTINGS s = devicetest::NetSettings();
                s.sweepAccPara.nYSpeed[0] = 20;
                s.sweepAccPara.nBacklash[0] = 25; // 0.25 mm
                OpenNetFile(s);
            } else {
                OpenUsb();
                if (road == 1)
                    WritePrepara(20, 0.25f);
            }
            // The same path with a backlash in range: the job the table's value makes.
            ASSERT_GT(Write(road == 0, make(kind, 0.5f)), 0) << told;
            const std::vector<BYTE> inRange = bytes;
            for (const Stored& v : values) {
                SCOPED_TRACE(v.backlash);
                const long result = Write(road == 0, make(kind, v.backlash));
                if (road == 2) {
                    EXPECT_EQ(result, 0);
                    EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes written";
                    EXPECT_NE(told.find(std::string("element 3: ") + v.why), std::string::npos) << told;
                } else {
                    EXPECT_GT(result, 0);
                    EXPECT_TRUE(told.empty()) << told;
                    EXPECT_TRUE(bytes == inRange);
                }
            }
            if (road == 2) { // the own value in range is written: 0.5 mm is 50 X pulses
                const auto starts =
                    StartRecords(inRange, false, kind == 1 ? SWEEP_REC_SLOPE_START : SWEEP_REC_START);
                ASSERT_FALSE(starts.empty());
                EXPECT_EQ(starts[0].wBacklash, 50);
            }
        }
}

// Runs body in a child process that must end within a minute; true when it ended normally with 0 (a
// conversion the sanitizers' build checks ends it otherwise).
bool EndsInChild(const std::function<bool()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A slope sweep's stored first slope power of no number or of minus infinity made the power the job
// reports an undefined conversion on every job road. It raises nothing now, as in the output (which finds
// it no larger than the maximum power): the job is written as with a first slope power of 0.
TEST_F(SweepStartWords, ASlopePowerOfNoNumberRaisesNothing) {
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "USB");
        Open(network);
        const auto job = [&](float power) {
            CLaserSweepPath* p = Sweep(true);
            p->SlopePower1() = power;
            p->m_fYSpeed = 20;
            const long result = Write(network, p);
            return result > 0 && told.empty() ? bytes : std::vector<BYTE>();
        };
        const std::vector<BYTE> atZero = job(0);
        ASSERT_FALSE(atZero.empty());
        for (float power : {std::nanf(""), -std::numeric_limits<float>::infinity(), -1e30f}) {
            SCOPED_TRACE(power);
            // The conversion first, in a child (the USB simulator's threads stay with the parent: the job is
            // written here once the child has shown the power defined).
            ASSERT_TRUE(EndsInChild([&] {
                CLaserSweepPath p;
                p.m_bSlope = 1;
                p.MaxPower() = 50;
                p.SlopePower1() = power;
                return p.GetMaxPowerOut() == 127;
            }));
            EXPECT_EQ(job(power), atZero);
        }
        CLaserSweepPath p;
        p.m_bSlope = 1;
        p.MaxPower() = 50;
        for (const auto& [power, out] : {std::pair{80.0f, 204}, std::pair{1e30f, 255},
                                         std::pair{std::numeric_limits<float>::infinity(), 255}}) {
            p.SlopePower1() = power;
            EXPECT_EQ(p.GetMaxPowerOut(), out) << power;
        }
    }
}

} // namespace
