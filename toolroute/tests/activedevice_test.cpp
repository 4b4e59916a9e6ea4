// The parameter word codec, and the active controller fetched from the main window: reading, writing,
// and the settings password in front of both writers.
#include "devicetestkit.h"

#include "dlginputpassword.h"

#include <array>
#include <random>

using namespace devicetest;

namespace {

// The travel is cut, not rounded, to whole hundredths in word 14, and what is left goes to word 13
// in thousandths of a hundredth. 2.504 is 250.4 hundredths: 250 in word 14 and 0.4 * 1000 = 400 in
// word 13. Decoding keeps the two parts apart, so dTravel comes back as 2.5 and fTravelRest as
// 0.4.
TEST(DevParaCodec, AxisTravelSplitsIntoHundredthsAndANonNegativeRest) {
    struct Case {
        double travel;
        WORD travelWord, restWord;
        double decodedTravel;
        float decodedRest;
    } const cases[] = {
        {2.5, 250, 0, 2.5, 0.0f},
        {2.504, 250, 400, 2.5, 0.4f},
        {2.506, 250, 600, 2.5, 0.6f}, // rounding up would leave a negative rest
        {2.51, 251, 0, 2.51, 0.0f},
    };
    for (const Case& c : cases) {
        tagDEVICEPARA dev = LaserDevice();
        tagSPEEDPARA s1{}, s2{};
        dev.axis[0].dTravel = c.travel;
        WORD w[DEV_PARA_WORDS];
        EXPECT_EQ(FillDevPara(w, dev, s1, s2), DEV_PARA_WORDS);
        EXPECT_EQ(w[14], c.travelWord) << c.travel;
        EXPECT_EQ(w[13], c.restWord) << c.travel;
        tagDEVICEPARA back{};
        EXPECT_EQ(GetDevPara(w, back, s1, s2), DEV_PARA_WORDS);
        EXPECT_DOUBLE_EQ(back.axis[0].dTravel, c.decodedTravel) << c.travel;
        EXPECT_FLOAT_EQ(back.axis[0].fTravelRest, c.decodedRest) << c.travel;
    }
}

TEST(DevParaCodec, FieldsRoundTripAndDecodingDerivesArcSpeedAndMark) {
    tagDEVICEPARA dev = LaserDevice();
    std::strcpy(dev.szDeviceName, "ABCDEFGHIJKLMN"); // 14 characters: 12 are kept
    dev.nRangeZ = 70000;                             // low 16 bits
    // The travel of 3.0 has no remainder of its own, so the 0.25 expected back for this axis can
    // only come from fTravelRest.
    dev.axis[3] = {400, 0.25f, 3.0, 2, {}};
    dev.wInputLevels = 0xBEEF;
    dev.nLength1 = -5;
    dev.nBaseCount = 3;
    dev.wPortLevel1 = 0x1234;
    dev.wPortLevel2 = 0x4321;
    tagSPEEDPARA s1 = LaserSpeed(), s2 = LaserSpeed();
    s1.dSpeed = 123.9; // truncated
    s1.fCompensation1 = 1.25f;
    // Two radius limits are in use here. The third speed, 55, has no limit behind it and must not
    // be picked when decoding derives nArcSpeed.
    s1.nArcRadius[0] = 10, s1.nArcRadius[1] = 20;
    s1.nArcSpeedTable[0] = 33, s1.nArcSpeedTable[1] = 44, s1.nArcSpeedTable[2] = 55;
    s2.nArcSpeed = 77; // second record without radius limits keeps word 93
    s2.fAccLength = 12.5f;

    WORD w[DEV_PARA_WORDS];
    FillDevPara(w, dev, s1, s2);
    // The 12 characters fill words 0 to 5 completely and leave no room for a terminator, so the
    // string is built with an explicit length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w), 12), "ABCDEFGHIJKL");
    EXPECT_EQ(w[9], (WORD)(70000 & 0xFFFF));
    EXPECT_EQ(w[36], 123);
    // Compensation is held in hundredths: 1.25 becomes 125. The acceleration length in word 101 is
    // held in whole units instead, so 12.5 loses its half and decodes as 12.
    EXPECT_EQ(w[43], 125);
    EXPECT_EQ(w[93], 77);
    EXPECT_EQ(w[101], 12);

    tagDEVICEPARA d{};
    tagSPEEDPARA a{}, b{};
    GetDevPara(w, d, a, b);
    EXPECT_STREQ(d.szDeviceName, "ABCDEFGHIJKL");
    EXPECT_EQ(d.nRangeX, 600);
    EXPECT_EQ(d.nRangeZ, 70000 & 0xFFFF);
    EXPECT_EQ(d.axis[1].nSteps, 200);
    EXPECT_EQ(d.axis[1].nSubdivide, 5);
    EXPECT_FLOAT_EQ(d.axis[3].fTravelRest, 0.25f);
    EXPECT_DOUBLE_EQ(d.axis[3].dTravel, 3.0);
    EXPECT_EQ(d.wInputLevels, 0xBEEF);
    EXPECT_EQ(d.nLength1, -5);
    EXPECT_EQ(d.nBaseCount, 3);
    EXPECT_EQ(d.wPortLevel1, 0x1234);
    EXPECT_EQ(d.wPortLevel2, 0x4321);
    // This byte is read by its offset in the struct, so the check depends on the layout of
    // tagDEVICEPARA: a field added or resized before offset 114 shifts it.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(&d)[114], 13);
    EXPECT_DOUBLE_EQ(a.dSpeed, 123.0);
    EXPECT_DOUBLE_EQ(a.dJumpSpeed, 300.0);
    EXPECT_FLOAT_EQ(a.fCompensation1, 1.25f);
    EXPECT_EQ(a.level[1].nUsed, 1);
    EXPECT_DOUBLE_EQ(a.level[1].dAcc, 5000.0);
    EXPECT_EQ(a.nArcSpeed, 44); // the speed of limit 2, the highest one in use
    EXPECT_EQ(b.nArcSpeed, 77);
    EXPECT_FLOAT_EQ(b.fAccLength, 12.0f);
    EXPECT_FLOAT_EQ(a.fFinalAcc, 3000.0f);
}

// A block as a controller holds it: a zero-padded name, any other word, and the second record's arc
// speed word equal to the speed of its highest radius limit in use (decoding derives it so).
std::array<WORD, DEV_PARA_WORDS> ControllerBlock(std::mt19937& random) {
    std::uniform_int_distribution<int> word(0, 0xFFFF), letter('A', 'Z'), length(0, 12);
    std::array<WORD, DEV_PARA_WORDS> w{};
    for (WORD& v : w)
        v = (WORD)word(random);
    // The name replaces the random words 0 to 5. Its length may be 0 or the full 12, which covers
    // both an empty name and one without a terminator.
    char name[12] = {};
    const int n = length(random);
    for (int i = 0; i < n; ++i)
        name[i] = (char)letter(random);
    std::memcpy(w.data(), name, sizeof name);
    // The search runs from the top level down and stops at the first limit that is not 0. With
    // only words 108 and 109 set, k ends at 1 and word 93 takes word 115. If all limits are 0,
    // word 93 keeps its random value, which must survive the round trip too.
    for (int k = SPEED_ACC_LEVELS - 1; k >= 0; --k)
        if (w[108 + k] != 0) {
            w[93] = w[114 + k];
            break;
        }
    return w;
}

// Decodes a block into zeroed records and encodes those again. Since the records start empty, a
// word that decoding does not carry over shows up as a difference in the result.
std::array<WORD, DEV_PARA_WORDS> ReadAndWrite(const std::array<WORD, DEV_PARA_WORDS>& block) {
    std::array<WORD, DEV_PARA_WORDS> in = block, out{};
    tagDEVICEPARA d{};
    tagSPEEDPARA s1{}, s2{};
    GetDevPara(in.data(), d, s1, s2);
    FillDevPara(out.data(), d, s1, s2);
    return out;
}

// Regression: the X, Y and Z remainder words were written back as 0 (2.504 mm per revolution became
// 2.500), and the hundredths words lost one about every other save (2807 -> 28.07f -> 2806).
TEST(DevParaCodec, AnUnchangedBlockIsWrittenBackWordForWord) {
    // The fixed seed repeats the same blocks on each run, so a failing word can be reproduced.
    std::mt19937 random(20261214);
    std::vector<std::array<WORD, DEV_PARA_WORDS>> blocks;
    std::array<WORD, DEV_PARA_WORDS> known{};
    // The axis records lie six words apart: the remainder is in words 13, 19 and 25, the
    // hundredths in 14, 20 and 26.
    known[12] = 200, known[13] = 400, known[14] = 250, known[15] = 5; // X: 2.504 mm
    known[19] = 999, known[20] = 1, known[25] = 1, known[26] = 65535; // Y and Z remainders
    known[43] = 2807, known[44] = 1, known[73] = 65535, known[74] = 2899;
    blocks.push_back(known);
    for (int i = 0; i < 500; ++i)
        blocks.push_back(ControllerBlock(random));
    for (const auto& block : blocks) {
        const auto once = ReadAndWrite(block);
        // The second pass starts from the first one's output, so a loss that builds up from save
        // to save is caught as well.
        const auto twice = ReadAndWrite(once);
        for (int i = 0; i < DEV_PARA_WORDS; ++i) {
            ASSERT_EQ(once[i], block[i]) << "word " << i;
            ASSERT_EQ(twice[i], block[i]) << "word " << i;
        }
    }
    // Any block, however filled, is stable from its first write on.
    for (int i = 0; i < 200; ++i) {
        // Here the name may hold bytes after a zero and word 93 need not match the radius limits,
        // so the first write may differ from the input. Only the second write is required to equal
        // the first.
        std::array<WORD, DEV_PARA_WORDS> any{};
        for (WORD& v : any)
            v = (WORD)std::uniform_int_distribution<int>(0, 0xFFFF)(random);
        const auto once = ReadAndWrite(any);
        ASSERT_EQ(ReadAndWrite(once), once);
    }
}

using ActiveDevice = DeviceHostTest;

TEST_F(ActiveDevice, WithoutAConnectionEveryCallFailsSilently) {
    SetSettingsFiles("[USERPARA]\r\nDEBUG=1\r\n");
    // Two ways of having no connection are covered: no main window at all, and a main window whose
    // connection is null.
    for (bool window : {false, true}) {
        app.m_pMainWnd = window ? &host : nullptr;
        host.cnnt = nullptr;
        // The record starts out filled, so the zero range checked below shows that the failed read
        // cleared it.
        tagDEVICEPARA dev = LaserDevice();
        tagSPEEDPARA s1 = LaserSpeed(), s2 = LaserSpeed();
        tagNETDEVICESETTINGS net = NetSettings();
        EXPECT_EQ(GetActiveDeviceType(), 0);
        EXPECT_EQ(GetActiveDeviceName(), "");
        EXPECT_EQ(GetActiveDeviceParas(dev, s1, s2), 0);
        EXPECT_EQ(dev.nRangeX, 0); // zeroed
        EXPECT_EQ(WriteActiveDeviceParas(dev, s1, s2), 0);
        EXPECT_EQ(GetActiveNetDeviceParas(net.devPara, net.speedPara, net.speedPara2, net.sweepAccPara), 0);
        EXPECT_EQ(WriteActiveNetDeviceParas(net.devPara, net.speedPara, net.speedPara2, net.sweepAccPara), 0);
    }
    // The window was really asked for its connection, so the second pass did not fail at an
    // earlier step.
    EXPECT_GT(host.asked, 0);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

TEST_F(ActiveDevice, ReadingNeedsAnOpenDeviceAndADevice) {
    tagDEVICEPARA dev{};
    tagSPEEDPARA s1{}, s2{};
    EXPECT_EQ(GetActiveDeviceType(), 0);
    EXPECT_EQ(GetActiveDeviceParas(dev, s1, s2), 0);
    // Unlike a missing connection, a closed device is reported to the user: the two failed calls
    // above leave two message boxes.
    auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].type & MB_ICONWARNING);

    CUSBDevCnnt none;
    host.cnnt = &none;
    winport::user::ClearMessageBoxes();
    EXPECT_EQ(GetActiveDeviceParas(dev, s1, s2), 0);
    EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
    // The fixture's connection must be put back: the rest of the test opens and reads it, and the
    // local one ends with this test.
    host.cnnt = &cnnt;

    OpenUsb();
    EXPECT_EQ(GetActiveDeviceType(), DEV_PORT_USB);
    ASSERT_EQ(GetActiveDeviceParas(dev, s1, s2), 1);
    EXPECT_STREQ(dev.szDeviceName, "SIMLASER");
    EXPECT_EQ(dev.nRangeY, 400);
    EXPECT_DOUBLE_EQ(s2.dWorkSpeed, 100.0);
    BYTE id[8];
    ASSERT_EQ(cnnt.GetDeviceID(id), 1);
    CString hex;
    for (BYTE b : id) {
        CString part;
        // Two digits per byte, zero-padded, so 0x0A gives "0a" and the 8 bytes always make 16
        // characters.
        part.Format("%02x", b);
        hex += part;
    }
    EXPECT_EQ(GetActiveDeviceName(), hex);
    EXPECT_EQ(GetActiveDeviceName().GetLength(), 16);
}

// Runs each password case through both writers against a closed device, then looks at the
// simulated device's block to see whether anything was really written.
TEST_F(ActiveDevice, BothWritersAskForTheSettingsPassword) {
    struct Case {
        const char* baseset;
        int press; // IDOK with the right password, IDCANCEL; 0: no dialog expected
        int written;
    } const cases[] = {
        {"[USERPARA]\r\nDEBUG=0\r\n", IDOK, 1},
        {"[USERPARA]\r\nDEBUG=0\r\n", IDCANCEL, 0},
        {"[USERPARA]\r\nDEBUG=1\r\n", 0, 1},
    };
    for (bool network : {false, true}) {
        for (const Case& c : cases) {
            SetSettingsFiles(c.baseset);
            // Clearing the block before each case keeps an earlier case's write from passing for
            // this one.
            sim->SetParaBlock(std::vector<BYTE>(DEV_USB_PARA_BYTES, 0));
            bool asked = false;
            // The handler is registered only where a dialog is expected. It captures by reference,
            // which holds because the write below runs within the same iteration.
            if (c.press)
                winport::user::OnNextModal<CDlgInputPassword>([&](CDlgInputPassword& dlg) {
                    asked = true;
                    winport::user::Type(&dlg, IDC_PASSWORD_EDIT, "46803");
                    // The password is typed in the cancelled case too, so it is the button alone
                    // that stops the write.
                    winport::user::Click(&dlg, c.press);
                });
            tagDEVICEPARA dev = LaserDevice();
            tagSPEEDPARA s1 = LaserSpeed(), s2 = LaserSpeed();
            tagNETDEVICESETTINGS net = NetSettings();
            // The device is closed: a write opens it and closes it again.
            const int result = network ? WriteActiveNetDeviceParas(net.devPara, net.speedPara, net.speedPara2,
                                                                   net.sweepAccPara)
                                       : WriteActiveDeviceParas(dev, s1, s2);
            EXPECT_EQ(result, c.written) << network << c.baseset << c.press;
            EXPECT_EQ(asked, c.press != 0);
            EXPECT_EQ(cnnt.IsDeviceOpen(), 0);
            const std::vector<BYTE> block = sim->ParaBlock();
            if (!c.written) {
                EXPECT_EQ(block, std::vector<BYTE>(DEV_USB_PARA_BYTES, 0));
            } else if (!network) {
                WORD w[DEV_PARA_WORDS];
                FillDevPara(w, dev, s1, s2);
                EXPECT_EQ(0, std::memcmp(block.data(), w, sizeof w));
            } else { // the record lies behind the connection's head
                // Only the first 16 bytes of the device record are compared, enough to show that
                // it starts right after the head.
                EXPECT_EQ(0, std::memcmp(block.data() + NET_PARA_REPORT_HEAD, &net.devPara, 16));
            }
        }
    }
    // A cancelled password is no error to report: it ends in a result of 0 without a message box.
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

TEST_F(ActiveDevice, NetworkRecordsComeFromBehindTheReportHead) {
    tagNETDEVICESETTINGS settings = NetSettings();
    OpenNetFile(settings);
    EXPECT_EQ(GetActiveDeviceType(), DEV_PORT_NET_DRIVE);
    tagNETDEVICESETTINGS got;
    // The filler makes any byte the read leaves untouched differ in the comparison below, which
    // spans the whole struct and so all four records.
    std::memset(&got, 0x55, sizeof got);
    ASSERT_EQ(GetActiveNetDeviceParas(got.devPara, got.speedPara, got.speedPara2, got.sweepAccPara), 1);
    EXPECT_EQ(0, std::memcmp(&got, &settings, sizeof got));

    // With DEBUG=1 the writer asks for no password, so the write below needs no dialog handler.
    SetSettingsFiles("[USERPARA]\r\nDEBUG=1\r\n");
    got.devPara.axis[0].wTravel = 900;
    ASSERT_EQ(WriteActiveNetDeviceParas(got.devPara, got.speedPara, got.speedPara2, got.sweepAccPara), 1);
    // Reading into a fresh, zeroed struct means the 900 can only have come back through the
    // connection.
    tagNETDEVICESETTINGS again{};
    ASSERT_EQ(GetActiveNetDeviceParas(again.devPara, again.speedPara, again.speedPara2, again.sweepAccPara),
              1);
    EXPECT_EQ(again.devPara.axis[0].wTravel, 900);
}

} // namespace
