// The laser image path: the conversion for the rectangle (sizes, modes, the relief of two-colour
// pictures), the line walk of the output on both devices (blank lines skipped, short gaps stepped, long
// gaps closing the block, reversed lines, complemented pixels), the band, copies, the parameter block and
// the archive with its picture (older documents, damaged sizes).
#include "../../platform/rasterkit/tests/picturefiles.h"
#include "devicetestkit.h"
#include "lasercutpath.h"
#include "laserimagepath.h"
#include "pathtestkit.h"
#include "rasterconvert.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using pathtest::Loaded;
using pathtest::Stored;

using pathtest::Picture;

struct Described {
    int width = 0, height = 0, bits = 0;
};
Described Describe(HDIB dib) {
    Described d;
    if (!dib)
        return d;
    LPVOID p = GlobalLock(dib);
    d.width = (int)DIBWidth(p);
    d.height = (int)DIBHeight(p);
    d.bits = static_cast<const BITMAPINFOHEADER*>(p)->biBitCount;
    GlobalUnlock(dib);
    return d;
}

// ---- Conversion ----

TEST(LaserImagePath, CalcGivesOnePixelPerLineSpacingInEveryMode) {
    HDIB source = Picture(40, 20, 24, [](int x, int) { return x * 6; });
    const struct {
        int mode, bits;
    } cases[] = {{0, 1}, {1, 8}, {2, 1}, {3, 1}, {6, 1}, {4, 0}, {5, 0}};
    for (const auto& c : cases) {
        CLaserImagePath p(3, 0);
        p.m_fLineSpace = 0.1f;
        p.m_nImageMode = c.mode;
        const CDRect rect(20, 30, 30, 35);
        p.Calc(3, source, rect);
        const Described d = Describe(p.GetConvertedDIB());
        EXPECT_EQ(d.bits, c.bits) << "mode " << c.mode;
        if (c.bits) {
            EXPECT_EQ(d.width, 100) << "mode " << c.mode;
            EXPECT_EQ(d.height, 50) << "mode " << c.mode;
        }
        double a = 7, b = 8;
        EXPECT_EQ(p.GetOutRange(a, b), rect);
        EXPECT_EQ(a, 7);
        EXPECT_EQ(p.GetRealOutRect(), rect);
        EXPECT_EQ(p.GetSrcEleID(), 3);
        EXPECT_EQ(p.m_nImageMode, c.mode);
    }
    // Without a line spacing there is no picture (and a second Calc frees the first one).
    CLaserImagePath p;
    p.m_fLineSpace = 0.1f;
    p.Calc(1, source, CDRect(0, 0, 1, 1));
    ASSERT_NE(p.GetConvertedDIB(), nullptr);
    for (float spacing : {0.0f, -0.5f}) {
        p.m_fLineSpace = spacing;
        p.Calc(1, source, CDRect(0, 0, 10, 5));
        EXPECT_EQ(p.GetConvertedDIB(), nullptr) << spacing;
    }
    GlobalFree(source);
}

TEST(LaserImagePath, TwoColourPictureWithSlopeBecomesAGreyRelief) {
    // A black square in the middle of a white two-colour picture of 20 x 20.
    HDIB source = Picture(20, 20, 1, [](int x, int r) { return x >= 4 && x < 16 && r >= 4 && r < 16 ? 0 : 1; });
    CLaserImagePath p;
    p.m_fLineSpace = 0.5f;
    p.m_nImageMode = 3;
    p.m_bSlope = 1;
    p.m_fSlopeWidth = 1.5f; // 3 pixels
    p.SlopePower1() = 80;   // 204
    p.SetSlopePower2(20);   // 51
    p.Calc(1, source, CDRect(0, 0, 10, 10));
    EXPECT_EQ(p.m_nImageMode, 1);
    HDIB out = p.GetConvertedDIB();
    ASSERT_EQ(Describe(out).bits, 8);
    BYTE* bits = FindDIBBits(GlobalLock(out));
    EXPECT_EQ(bits[10 * 20 + 4], 255 - 51);  // the edge
    EXPECT_EQ(bits[10 * 20 + 6], 255 - 204); // the slope's width
    EXPECT_EQ(bits[10 * 20 + 10], 0);        // inside
    EXPECT_EQ(bits[10 * 20 + 1], 255);       // outside
    GlobalUnlock(out);

    // A grey picture with the slope flag keeps its mode.
    HDIB grey = Picture(20, 20, 24, [](int x, int) { return x * 10; });
    CLaserImagePath q;
    q.m_fLineSpace = 0.5f;
    q.m_nImageMode = 3;
    q.m_bSlope = 1;
    q.Calc(1, grey, CDRect(0, 0, 10, 10));
    EXPECT_EQ(q.m_nImageMode, 3);
    EXPECT_EQ(Describe(q.GetConvertedDIB()).bits, 1);
    GlobalFree(grey);
    GlobalFree(source);
}

// The slope of a relief is the typed width over the typed line spacing in whole lines, on the two numbers'
// decimals: every width of 0.01 mm up to twelve spacings at 0.05, 0.1, 0.15 and 0.3 mm gives the relief
// made with that count (1.3 mm at 0.1 mm made 12 lines, 0.45 at 0.15 made 2: the floats' quotient lies
// below the whole number). A spacing typed in inches (0.002, 0.005, 0.007 in) arrives as the float of the
// typed number times 25.4, as the unit exchange stores it: the same whole lines.
TEST(LaserImagePath, TheSlopeHasTheTypedWidthOverTheTypedSpacingInWholeLines) {
    constexpr int kSide = 40; // pixels; the black square is 16 deep from its edge
    HDIB source =
        Picture(kSide, kSide, 1, [](int x, int r) { return x >= 4 && x < 36 && r >= 4 && r < 36 ? 0 : 1; });
    const auto bytes = [](HDIB dib) {
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(dib));
        std::vector<BYTE> v(p, p + GlobalSize(dib));
        GlobalUnlock(dib);
        return v;
    };
    // The spacing: hundredths of a millimetre, or thousandths of an inch. Lines of a width in hundredths of
    // a millimetre: width / hundredths, or width x 100 / (thousandths x 254).
    const struct {
        int typed;
        bool inches;
    } spacings[] = {{5, false}, {10, false}, {15, false}, {30, false}, {2, true}, {5, true}, {7, true}};
    for (const auto& sp : spacings) {
        const int spacingHundredths = sp.inches ? sp.typed * 254 / 100 : sp.typed;
        const std::string spacingText =
            sp.inches ? "0.00" + std::to_string(sp.typed) + " in"
                      : "0." + std::string(sp.typed < 10 ? "0" : "") + std::to_string(sp.typed);
        const float spacing =
            sp.inches ? (float)(sp.typed / 1000.0 * 25.4) : std::strtof(spacingText.c_str(), nullptr);
        const double side = sp.inches ? kSide * (double)spacing : kSide * sp.typed / 100.0;
        const CDRect rect(0, 0, side, side);
        for (int width = 1; width <= 12 * spacingHundredths; ++width) {
            const std::string widthText = std::to_string(width / 100) + "." + (width % 100 < 10 ? "0" : "") +
                                          std::to_string(width % 100);
            CLaserImagePath p;
            p.m_fLineSpace = spacing;
            p.m_nImageMode = 1;
            p.m_bSlope = 1;
            p.m_fSlopeWidth = std::strtof(widthText.c_str(), nullptr);
            p.Calc(1, source, rect);
            ASSERT_EQ(Describe(p.GetConvertedDIB()).width, kSide) << spacingText;
            const int lines = sp.inches ? width * 100 / (sp.typed * 254) : width / sp.typed;
            HDIB expected = StretchDIB(source, kSide, kSide, p.m_nStretchOption, 0, 0, p.m_nBorderOption);
            ASSERT_NE(expected, nullptr);
            if (lines >= 1) {
                ASSERT_TRUE(ChangeDIBSlop(expected, kSide, kSide, lines, (int)(p.SlopePower1() * 255 / 100),
                                          (int)(p.GetSlopePower2() * 255 / 100)));
            }
            ASSERT_EQ(bytes(p.GetConvertedDIB()), bytes(expected))
                << widthText << " mm at " << spacingText << " mm: " << lines << " lines";
            GlobalFree(expected);
        }
    }
    GlobalFree(source);
}

// A picture beyond the layer's limits is refused with the reason and the finest spacing that fits; at the
// limit it is made in every mode. The limits are narrowed so that the pictures stay small.
TEST(LaserImagePath, CalcMakesPicturesUpToTheLimitAndRefusesLargerOnesSayingHowLargeTheyMayBe) {
    HDIB source = Picture(40, 20, 24, [](int x, int) { return x * 6; });
    const CDRect rect(0, 0, 10, 5);
    for (const int mode : {0, 1, 2, 3, 6}) {
        SCOPED_TRACE(mode);
        CLaserImagePath p;
        p.m_nImageMode = mode;
        p.m_fLineSpace = 0.1f; // 100 x 50 pixels
        {
            const ScopedDibLimits limits(DibLimits{5000, 1 << 20});
            winport::user::ClearMessageBoxes();
            p.Calc(1, source, rect);
            EXPECT_EQ(Describe(p.GetConvertedDIB()).width, 100);
            EXPECT_TRUE(winport::user::MessageBoxes().empty());
        }
        const ScopedDibLimits limits(DibLimits{4999, 1 << 20});
        p.Calc(1, source, rect);
        EXPECT_EQ(p.GetConvertedDIB(), nullptr);
        const auto shown = winport::user::MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        const std::string& text = shown[0].text;
        EXPECT_NE(text.find("too large at a line spacing of 0.1 mm: 100 x 50 pixels"), std::string::npos)
            << text;
        EXPECT_NE(text.find("at most 4999 pixels and 1 MB"), std::string::npos) << text;
        // The spacing it names is the finest that fits.
        const size_t at = text.find("at least ");
        ASSERT_NE(at, std::string::npos);
        const double finest = std::atof(text.c_str() + at + 9);
        p.m_fLineSpace = (float)finest;
        p.Calc(1, source, rect);
        EXPECT_NE(p.GetConvertedDIB(), nullptr) << finest;
        p.m_fLineSpace = (float)(finest - 0.0001);
        p.Calc(1, source, rect);
        EXPECT_EQ(p.GetConvertedDIB(), nullptr) << finest;
    }
    GlobalFree(source);
}

// A photograph placed 200 x 140.2 mm and engraved at 0.01 mm: a 1-bit picture of 20000 x 14020 pixels
// (35 MB), made within the machine's limits; at 0.001 mm (28 G pixels) it is refused before any work.
TEST(LaserImagePath, APhotographAtAFineSpacingIsMadeAndAtATooFineOneRefused) {
    HDIB source = Picture(40, 20, 24, [](int x, int r) { return (x * 6 + r * 3) & 255; });
    const CDRect rect(0, 0, 200, 140.2);
    CLaserImagePath p;
    p.m_nImageMode = 0;
    p.m_fLineSpace = 0.01f;
    winport::user::ClearMessageBoxes();
    p.Calc(1, source, rect);
    const Described d = Describe(p.GetConvertedDIB());
    EXPECT_EQ(d.width, 20000);
    EXPECT_EQ(d.height, 14020);
    EXPECT_EQ(d.bits, 1);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    // Saved with the document and opened again, the picture comes back byte for byte.
    const auto stored = Stored([&](CArchive& ar) { p.WriteEle(ar); });
    CLaserImagePath back;
    Loaded(stored, [&](CArchive& ar) { back.ReadEle(nullptr, ar, 1, 216); });
    const SIZE_T size = GlobalSize(p.GetConvertedDIB());
    ASSERT_EQ(GlobalSize(back.GetConvertedDIB()), size);
    EXPECT_EQ(0, std::memcmp(GlobalLock(back.GetConvertedDIB()), GlobalLock(p.GetConvertedDIB()), size));
    GlobalUnlock(back.GetConvertedDIB());
    GlobalUnlock(p.GetConvertedDIB());
    p.m_fLineSpace = 0.001f;
    p.Calc(1, source, rect);
    EXPECT_EQ(p.GetConvertedDIB(), nullptr);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find(
                  "too large at a line spacing of 0.001 mm: 200000 x 140200 pixels"),
              std::string::npos)
        << winport::user::MessageBoxes()[0].text;
    GlobalFree(source);
}

// ---- Output ----

struct Event {
    int kind;
    std::vector<CDPoint> points;
    std::vector<tagSWEEPPARARECORD> records;
};
std::vector<Event> g_events;
void Probe(int kind, int, const CSweepPointArray& points, const CWordArray&, const tagSWEEPPARARECORD* records,
           int count) {
    Event e{kind, {}, {}};
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        e.points.emplace_back(points[i].x, points[i].y);
    e.records.assign(records, records + count);
    g_events.push_back(e);
}

// Runs the output of a path (2 mm acceleration at 100 mm/s on either device, 100 pulses a mm) at the
// speed with the seam on; returns the result, the bytes written in `length`.
int RunImage(CLaserImagePath& p, bool net, C3DDPoint& pos, ULONGLONG& length, float speed = 100) {
    CDWordArray sweepPeriods;
    CWordArray sweepCounts;
    sweepPeriods.Add(net ? 200 : 4000);
    sweepCounts.Add(200);
    p.SetSweepAcctable(sweepPeriods, sweepCounts);
    p.Speed() = speed;
    pathtest::ScratchFile scratch("image.bin");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    CDWordArray periods;
    CWordArray counts;
    periods.Add(3000);
    counts.Add(10);
    CDRect job(0, 0, 200, 100);
    char check[16] = {};
    int maxIndex = 0;
    g_events.clear();
    SetSweepOutputProbe(&Probe);
    const int result = net ? p.NetOutput(file, pos, devicetest::NetSettings().devPara, tagNETSPEEDPARA{}, periods,
                                         counts, check, maxIndex, job)
                           : p.OutputUSB(file, pos, devicetest::LaserDevice(), tagSPEEDPARA{}, periods, counts,
                                         check, maxIndex, job);
    SetSweepOutputProbe(nullptr);
    length = file.GetLength();
    return result;
}

// The records of each engraved line of the last run: its start record, its data records, its end record.
std::vector<std::vector<tagSWEEPPARARECORD>> LineLists() {
    std::vector<std::vector<tagSWEEPPARARECORD>> lines;
    for (const Event& e : g_events)
        if (e.kind == SWEEP_PROBE_RECORDS && e.records[0].wCode == 0x8003)
            lines.push_back(e.records);
    return lines;
}

// Engraves the picture (a copy) in rect at the spacing and mode on the USB device, from (0, 0); the lines'
// records, and where the head ends in `end`.
std::vector<std::vector<tagSWEEPPARARECORD>> EngraveOnUsb(HDIB pic, float spacing, int mode, CDRect rect,
                                                          C3DDPoint* end = nullptr) {
    CLaserImagePath p;
    p.m_fLineSpace = spacing;
    p.m_nImageMode = mode;
    p.CopyDataFromSrc(pic, rect);
    C3DDPoint pos(0, 0, 0);
    ULONGLONG length = 0;
    EXPECT_EQ(RunImage(p, false, pos, length), 1);
    if (end)
        *end = pos;
    return LineLists();
}

std::vector<BYTE> DataBytes(const std::vector<tagSWEEPPARARECORD>& list) {
    std::vector<BYTE> out;
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        const BYTE* b = reinterpret_cast<const BYTE*>(&list[i]);
        out.insert(out.end(), b, b + 16);
    }
    return out;
}

// A one-bit picture of 32 x 60 at 0.5 mm in (10, 10)-(26, 40): device y 60 is its bottom line. Rows 0 to
// 19 blank; row 20 all marked; row 21 marked in its first four pixels; 22, 23 blank (a step); row 24
// marked in pixel 0; 25 to 29 blank (a jump); row 30 marked in pixel 31; the rest blank (a last jump).
TEST(LaserImageOutput, LineWalkOnBothDevices) {
    HDIB pic = Picture(32, 60, 1, [](int x, int r) {
        const bool marked = r == 20 || (r == 21 && x < 4) || (r == 24 && x == 0) || (r == 30 && x == 31);
        return marked ? 0 : 1;
    });
    for (bool net : {false, true}) {
        CLaserImagePath p;
        p.m_fLineSpace = 0.5f;
        p.m_nImageMode = 2;
        p.MaxPower() = 150;
        p.SetModeGroup(3);
        CDRect rect(10, 10, 26, 40);
        p.CopyDataFromSrc(pic, rect);
        C3DDPoint pos(1, 2, 0);
        ULONGLONG length = 0;
        ASSERT_EQ(RunImage(p, net, pos, length), 1);
        const char* dev = net ? "net" : "usb";
        EXPECT_EQ(p.MaxPower(), 150) << dev; // written as 100 %, kept as stored
        EXPECT_DOUBLE_EQ(p.GetCurrAccLength(), 2.0) << dev;

        // Blocks (kind and points) and record lists (codes), in order.
        std::vector<std::pair<int, std::vector<CDPoint>>> blocks;
        std::vector<std::vector<uint16_t>> codes;
        std::vector<std::vector<tagSWEEPPARARECORD>> lists;
        std::string order;
        size_t records = 0;
        for (const Event& e : g_events) {
            records += e.records.size();
            if (e.kind == SWEEP_PROBE_RECORDS) {
                order += 'R';
                lists.push_back(e.records);
            } else {
                order += e.kind == SWEEP_PROBE_JOB_BLOCK ? 'J' : 'S';
                blocks.emplace_back(e.kind, e.points);
            }
        }
        // First jump, start with table; per line its block, its records, the step (S) or the close,
        // jump and restart (R J R); the final close.
        EXPECT_EQ(order, "JR" "SRS" "SRS" "SRRJR" "SRRJR" "R") << dev;
        ASSERT_EQ(blocks.size(), 9u) << dev;
        ASSERT_EQ(lists.size(), 10u) << dev;
        auto expectPoints = [&](size_t i, std::vector<CDPoint> want) {
            ASSERT_EQ(blocks[i].second.size(), want.size()) << dev << " block " << i;
            for (size_t k = 0; k < want.size(); ++k) {
                EXPECT_NEAR(blocks[i].second[k].x, want[k].x, 1e-9) << dev << " block " << i << " point " << k;
                EXPECT_NEAR(blocks[i].second[k].y, want[k].y, 1e-9) << dev << " block " << i << " point " << k;
            }
        };
        expectPoints(0, {{1, 2}, {8, 70}});                  // line 20, run-in start
        expectPoints(1, {{8, 70}, {10, 70}, {12, 70}});      // g 0, forwards
        expectPoints(2, {{12, 70}, {12, 70.5}});             // step to line 21
        expectPoints(3, {{12, 70.5}, {10, 70.5}, {8, 70.5}}); // g 1, backwards
        expectPoints(4, {{24, 70.5}, {24, 72}});             // two blank lines: stepped
        expectPoints(5, {{8, 72}, {10, 72}, {12, 72}});
        expectPoints(6, {{12, 72}, {12, 75}});               // five blank lines: jump
        expectPoints(7, {{12, 75}, {10, 75}, {8, 75}});
        expectPoints(8, {{24, 75}, {24, 90}});               // the end of the image: jump
        EXPECT_EQ(blocks[6].first, SWEEP_PROBE_JOB_BLOCK);
        EXPECT_EQ(blocks[4].first, SWEEP_PROBE_SWEEP_BLOCK);
        EXPECT_EQ(pos.x, 8);
        EXPECT_EQ(pos.y, 90);

        // The first start: beam level of 100 percent, 16 table records follow; restarts announce none.
        const tagSWEEPPARARECORD start = lists[0][0];
        ASSERT_EQ(lists[0].size(), 17u);
        EXPECT_EQ(start.wCode, 0x8001);
        EXPECT_EQ(start.wPower, 255);
        EXPECT_EQ(start.wTables, 16);
        EXPECT_EQ(start.wReserved, 0);
        EXPECT_EQ(start.wModeGroup, 3);
        ASSERT_EQ(lists[4].size(), 1u);
        EXPECT_EQ(lists[4][0].wCode, 0x8002);
        ASSERT_EQ(lists[5].size(), 1u);
        EXPECT_EQ(lists[5][0].wCode, 0x8001);
        EXPECT_EQ(lists[5][0].wTables, 0);
        EXPECT_EQ(lists[5][0].wPower, 255);
        EXPECT_EQ(lists[7][0].wCode, 0x8002);
        EXPECT_EQ(lists[8][0].wCode, 0x8001);
        EXPECT_EQ(lists[9][0].wCode, 0x8002);

        // Line records: 32 pixels, 1600 pulses of width: 50 a pixel, no rest; one bit a pixel.
        const std::vector<tagSWEEPPARARECORD>& line0 = lists[1];
        ASSERT_EQ(line0.size(), 3u);
        EXPECT_EQ(line0[0].wCode, 0x8003);
        EXPECT_EQ(line0[0].wPower, 32);
        EXPECT_EQ(line0[0].wTables, 50);
        EXPECT_EQ(line0[0].wReserved, 0x0100);
        EXPECT_EQ(line0[0].wBacklash, 0);
        EXPECT_EQ(line0[0].wModeGroup, start.wModeGroup);
        EXPECT_EQ(line0[2].wCode, 0x8004);
        EXPECT_EQ(0, std::memcmp(&line0[0].wPower, &line0[2].wPower, 14));
        // The close after a line repeats that line's words.
        EXPECT_EQ(0, std::memcmp(&lists[4][0].wPower, &lists[3][0].wPower, 14));

        // A row of marked pixels is sent as all ones (the padding, zero before the complement, too).
        EXPECT_EQ(DataBytes(line0), std::vector<BYTE>(16, 0xFF)) << dev;
        // Line g 1 runs backwards: its marked first four pixels come last, repacked from bit 7.
        std::vector<BYTE> back(16, 0xFF);
        back[0] = back[1] = back[2] = 0x00;
        back[3] = 0x0F;
        EXPECT_EQ(DataBytes(lists[2]), back) << dev;
        std::vector<BYTE> forward(16, 0xFF);
        forward[0] = 0x80, forward[1] = forward[2] = forward[3] = 0x00;
        EXPECT_EQ(DataBytes(lists[3]), forward) << dev;
        EXPECT_EQ(length % 16, 0u);
        EXPECT_GT(length, records * 16); // and the planned moves
        EXPECT_EQ(p.GetWorkDist(), 4 * 16.0);
    }
    GlobalFree(pic);
}

// An image at speed 0 (the path sheet's "not set") on either controller: no acceleration length, and
// every marked line is still sent, its pixel data as at 100 mm/s; the job does not engrave nothing.
TEST(LaserImageOutput, AnImageAtSpeedZeroStillSendsEveryLine) {
    HDIB pic = Picture(32, 60, 1, [](int x, int r) { return (r == 20 || (r == 30 && x == 31)) ? 0 : 1; });
    for (bool net : {false, true}) {
        SCOPED_TRACE(net ? "network" : "USB");
        const auto run = [&](float speed) {
            CLaserImagePath p;
            p.m_fLineSpace = 0.5f;
            p.m_nImageMode = 2;
            p.MaxPower() = 80;
            CDRect rect(10, 10, 26, 40);
            p.CopyDataFromSrc(pic, rect);
            C3DDPoint pos(1, 2, 0);
            ULONGLONG length = 0;
            EXPECT_EQ(RunImage(p, net, pos, length, speed), 1);
            EXPECT_DOUBLE_EQ(p.GetCurrAccLength(), speed > 0 ? 2.0 : 0.0);
            std::vector<std::vector<BYTE>> data;
            for (const auto& line : LineLists())
                data.push_back(DataBytes(line));
            return data;
        };
        const auto notSet = run(0.0f);
        EXPECT_EQ(notSet.size(), 2u);
        EXPECT_EQ(notSet, run(100.0f));
    }
    GlobalFree(pic);
}

// A framed picture whose height is a whole number of line spacings (20 mm at 0.1 mm: 200 rows, a
// quotient the single-precision spacing leaves a hair below 200) is engraved with both frame edges: one
// line per converted row, the last one the top edge, marked all along.
TEST(LaserImageOutput, WholeNumberOfSpacingsEngravesTheTopRow) {
    const int w = 24, h = 200;
    HDIB pic = Picture(w, h, 1, [&](int x, int r) { return r == 0 || r == h - 1 || x == 0 || x == w - 1 ? 0 : 1; });
    CLaserImagePath p;
    p.m_fLineSpace = 0.1f;
    p.m_nImageMode = 2;
    p.Calc(1, pic, CDRect(10, 5, 12.4, 25));
    ASSERT_EQ(Describe(p.GetConvertedDIB()).height, h);
    C3DDPoint pos(0, 0, 0);
    ULONGLONG length = 0;
    ASSERT_EQ(RunImage(p, false, pos, length), 1);
    const std::vector<std::vector<tagSWEEPPARARECORD>> lines = LineLists();
    ASSERT_EQ(lines.size(), (size_t)h);
    // Both edges marked in every pixel (sent as ones); a middle line only at its two ends.
    std::vector<BYTE> edge(16, 0xFF);
    EXPECT_EQ(DataBytes(lines.front()), edge);
    EXPECT_EQ(DataBytes(lines.back()), edge);
    EXPECT_NE(DataBytes(lines[h / 2]), edge);
    GlobalFree(pic);
}

// Grey levels: every line is engraved; odd lines send the row's first W bytes reversed.
TEST(LaserImageOutput, GreyLinesReversedBytewise) {
    HDIB pic = Picture(20, 4, 8, [](int x, int r) { return r * 50 + x; });
    C3DDPoint pos;
    const std::vector<std::vector<tagSWEEPPARARECORD>> lines =
        EngraveOnUsb(pic, 0.5f, 1, CDRect(10, 10, 20, 12), &pos);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0][0].wReserved, 0x0800);
    std::vector<BYTE> even(32, 0xFF), odd(32, 0xFF);
    for (int x = 0; x < 20; ++x) {
        even[x] = (BYTE)(255 - x);
        odd[x] = (BYTE)(255 - (50 + 19 - x));
    }
    EXPECT_EQ(DataBytes(lines[0]), even);
    EXPECT_EQ(DataBytes(lines[1]), odd);
    EXPECT_EQ(pos.x, 8); // four lines: back at the left
    GlobalFree(pic);
}

// One bit a pixel, 200 pixels: an odd line takes two records of 128 pixels, the unused bits of the
// second sent as 1; an even line sends its 28 stored bytes (padding zero) in two records.
TEST(LaserImageOutput, LongOneBitLinesRepackedInRecordsOf128Pixels) {
    HDIB pic = Picture(200, 2, 1, [](int x, int) { return x == 0 || x == 199 ? 0 : 1; });
    const std::vector<std::vector<tagSWEEPPARARECORD>> lines =
        EngraveOnUsb(pic, 0.5f, 0, CDRect(10, 10, 110, 11));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0].wPower, 200);
    EXPECT_EQ(lines[0][0].wTables, 50); // 10000 pulses over 200 pixels
    EXPECT_EQ(lines[0][0].wBacklash, 0);
    std::vector<BYTE> even(32, 0);
    even[0] = 0x80;  // pixel 0 marked
    even[24] = 0x01; // pixel 199, the last bit of stored byte 24
    for (int k = 25; k < 32; ++k)
        even[k] = 0xFF; // the row's padding bytes (zero) and the buffer's unused bytes
    EXPECT_EQ(DataBytes(lines[0]), even);
    std::vector<BYTE> odd(32, 0);
    odd[0] = 0x80;  // pixel 199 first
    odd[24] = 0x01; // pixel 0 last: bit 71 of the second record
    for (int k = 25; k < 32; ++k)
        odd[k] = 0xFF; // the second record's unused bits
    EXPECT_EQ(DataBytes(lines[1]), odd);
    GlobalFree(pic);
}

// A picture whose rectangle has changed since it was made (an engraving that follows the shape it was
// combined with) is sent at one pixel a line spacing of its rectangle, each pixel the picture's nearest one
// to the left; the line record's 16-bit pixel count and pulses a pixel are kept to (at most 65535 pixels,
// at least one pulse a pixel). One line each, 100 pulses a mm; value 1 is a blank pixel.
TEST(LaserImageOutput, PicturesAreSentAtOnePixelALineSpacingOfTheirRectangle) {
    const struct {
        const char* name;
        int width;                   // of the picture
        std::function<int(int)> bit; // of pixel x
        double rectWidth;            // mm
        float spacing;
        int pixels, pitch, rest; // of the line record
        int firstByte;           // of the data sent (the complement)
    } cases[] = {
        {"its own size", 4, [](int x) { return x == 1; }, 2, 0.5f, 4, 50, 0, 0xBF},
        {"stretched twice as wide", 4, [](int x) { return x == 1; }, 4, 0.5f, 8, 50, 0, 0xCF},
        {"shrunk to half", 8, [](int x) { return x % 4 == 2; }, 2, 0.5f, 4, 50, 0, 0xAF},
        {"wider than a line record holds", 8, [](int) { return 0; }, 700, 0.01f, 65535, 1, 70000 - 65535,
         0xFF},
        {"pixels finer than a pulse", 8, [](int) { return 0; }, 2, 0.005f, 200, 1, 0, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HDIB pic = Picture(c.width, 1, 1, [&](int x, int) { return c.bit(x); });
        const std::vector<std::vector<tagSWEEPPARARECORD>> lines =
            EngraveOnUsb(pic, c.spacing, 0, CDRect(10, 10, 10 + c.rectWidth, 10 + c.spacing));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][0].wPower, c.pixels);
        EXPECT_EQ(lines[0][0].wTables, c.pitch);
        EXPECT_EQ(lines[0][0].wBacklash, c.rest);
        // The data records: as many as the line's pixels take (rows padded to 32 bits, 16 bytes a record).
        const std::vector<BYTE> data = DataBytes(lines[0]);
        EXPECT_EQ(data.size(), ((size_t)(c.pixels + 31) / 32 * 4 + 15) / 16 * 16);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data[0], c.firstByte);
        GlobalFree(pic);
    }
}

TEST(LaserImageOutput, OutsideTheBandOrWithoutPictureWritesNothing) {
    HDIB pic = Picture(8, 8, 1, [](int, int) { return 0; });
    CLaserImagePath p;
    p.m_fLineSpace = 0.5f;
    CDRect rect(10, 10, 14, 14); // bottom line at device y 86
    p.CopyDataFromSrc(pic, rect);
    CDRect band(0, 0, 200, 50);
    p.SetSegmentRegion(band);
    C3DDPoint pos(1, 2, 0);
    ULONGLONG length = 0;
    for (bool net : {false, true}) {
        EXPECT_EQ(RunImage(p, net, pos, length), 0);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(pos.x, 1);
    }
    band = CDRect(0, 50, 200, 100);
    p.SetSegmentRegion(band);
    EXPECT_EQ(RunImage(p, false, pos, length), 1);
    EXPECT_GT(length, 0u);
    // Without a picture nothing is written, and that is not reported as written.
    CLaserImagePath empty;
    empty.m_fLineSpace = 0.5f;
    EXPECT_EQ(RunImage(empty, false, pos, length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(empty.MissingOutput(), "it has no converted picture; calculate the path again");
    GlobalFree(pic);
}

TEST(LaserImageOutput, StartPointAndFirstLineRoundedToPulses) {
    // 0.3 mm a Y pulse on a USB device: line 0 at device y 86.0 lies 2/3 of the way to the next pulse.
    CLaserImagePath p;
    p.m_fLineSpace = 0.5f;
    HDIB pic = Picture(8, 8, 1, [](int, int) { return 0; });
    CDRect rect(10, 10, 14, 14);
    p.CopyDataFromSrc(pic, rect);
    CDRect job(0, 0, 200, 100);
    tagDEVICEPARA dev = devicetest::LaserDevice();
    dev.axis[1].dTravel = 300.0; // 1000 pulses a revolution: 0.3 mm
    const C3DDPoint s = p.GetStartPoint(job, dev);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 86);
    pathtest::ScratchFile scratch("round.bin");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    CDWordArray periods;
    CWordArray counts;
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 0, 0);
    g_events.clear();
    SetSweepOutputProbe(&Probe);
    p.OutputUSB(file, pos, dev, tagSPEEDPARA{}, periods, counts, check, maxIndex, job);
    SetSweepOutputProbe(nullptr);
    ASSERT_FALSE(g_events.empty());
    EXPECT_NEAR(g_events[0].points[1].y, 86.1, 1e-9); // 287 pulses
    GlobalFree(pic);
}

// The two axis kinds whose pulses per millimetre end as no decimal: 200 x 2 steps on a 48 mm travel
// (8.333... pulses a mm, 0.12 mm a pulse) and 1000 pulses on a 12 mm lead (83.333...). Y keeps 100 a mm.
tagDEVICEPARA CoarseUsb() {
    tagDEVICEPARA dev = devicetest::LaserDevice();
    dev.axis[0] = {200, 0, 48.0, 2, {}};
    return dev;
}
tagNETDEVICESETTINGS LeadNet() {
    tagNETDEVICESETTINGS s = devicetest::NetSettings();
    s.devPara.axis[0].nLead = 120000;
    s.devPara.axis[0].wPulses = 1000;
    return s;
}

// Runs the output of a path made with Calc (one pixel a line spacing) on the device; the lines' records,
// and the bytes written in `bytes`.
template <typename Dev, typename Speed>
std::vector<std::vector<tagSWEEPPARARECORD>> EngraveOn(CLaserImagePath& p, Dev dev, Speed speed,
                                                       std::vector<unsigned char>* bytes = nullptr) {
    pathtest::ScratchFile scratch("width.bin");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    CDWordArray periods, sweepPeriods;
    CWordArray counts, sweepCounts;
    sweepPeriods.Add(4000);
    sweepCounts.Add(200);
    p.SetSweepAcctable(sweepPeriods, sweepCounts);
    CDRect job(0, 0, 1000, 100);
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 0, 0);
    g_events.clear();
    SetSweepOutputProbe(&Probe);
    int result = 0;
    if constexpr (std::is_same_v<Dev, tagDEVICEPARA>)
        result = p.OutputUSB(file, pos, dev, speed, periods, counts, check, maxIndex, job);
    else
        result = p.NetOutput(file, pos, dev, speed, periods, counts, check, maxIndex, job);
    SetSweepOutputProbe(nullptr);
    EXPECT_EQ(result, 1);
    if (bytes) {
        file.Close();
        *bytes = scratch.Bytes();
    }
    return LineLists();
}

// The text of n hundredths of a millimetre, as typed ("125.9" as "125.90").
std::string Hundreds(long long n) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", n / 100, n % 100);
    return text;
}

// The pulses of a picture's line are the exact pulses of its width typed in hundredths, taken between its
// edges (a rectangle away from the origin holds its width only as a binary difference), the fraction
// dropped; the job's moves round the same exact fraction. At one pixel a pulse (0.12 mm spacing on the
// coarse USB axis) every column that has its pulse is sent. The edges' difference, truncated, gave 499 pulses
// for 6 mm at 12.37 mm on the lead, 49 on the USB axis (a column lost), and 334 for 4.02 mm at 0. A picture
// typed far from the origin (125.9 to 1240.45 mm across, 60.5 to 620.23 down) and moved to its place by the
// move dialog (its float less the far corner) is written as the picture typed at the place, byte for byte:
// 0.42 mm moved to 2.11 gave 34 pulses where 35 on the lead, 0.12 mm 0 where 1 on the USB axis.
TEST(LaserImageOutput, TheLinesPulsesAreThoseOfTheTypedWidthBetweenItsEdgesOnBothAxisKinds) {
    const long long lefts[] = {0, 1237, 94045, 211};                                  // hundredths of a mm
    const long long widths[] = {600, 402, 21, 147, 6, 13, 1200, 2345, 10001, 42, 12}; // hundredths of a mm
    const struct {
        long long x, y; // hundredths of a mm; 0 for a picture typed at its place
    } froms[] = {{0, 0}, {12590, 6050}, {35012, 17506}, {94045, 47022}, {124045, 62023}};
    const auto typed = [](long long hundredths) {
        return std::strtod(Hundreds(hundredths).c_str(), nullptr);
    };
    HDIB source = Picture(8, 1, 1, [](int x, int) { return x % 4 == 3; }); // marked but every 4th
    for (const long long l : lefts)
        for (const long long w : widths)
            for (const bool net : {false, true}) {
                std::vector<unsigned char> atPlace;
                for (const auto& from : froms) {
                    const double left = (double)l / 100, width = (double)w / 100;
                    SCOPED_TRACE(std::string(net ? "network " : "USB ") + std::to_string(left) + " + " +
                                 std::to_string(width) + " from " + Hundreds(from.x) + ", " +
                                 Hundreds(from.y));
                    CDRect rect(left, 10, left + width, 10.12);
                    if (from.x != 0) {
                        // Drawn between corners typed there, moved by the dialog to (left, 10).
                        const CDPoint offset((double)(float)left - typed(from.x),
                                             (double)(float)10.0 - typed(from.y));
                        rect = CDRect(typed(from.x) + offset.x, typed(from.y) + offset.y,
                                      typed(from.x + w) + offset.x, typed(from.y + 12) + offset.y);
                    }
                    CLaserImagePath p;
                    p.m_fLineSpace = 0.12f;
                    p.m_nImageMode = 2;
                    p.Calc(1, source, rect);
                    const int columns = Describe(p.GetConvertedDIB()).width;
                    ASSERT_GT(columns, 0);
                    tagDEVICEPARA usb = CoarseUsb();
                    tagNETDEVICESETTINGS lead = LeadNet();
                    // w / 100 x 400 / 48, or w / 100 x 1000 x 10000 / 120000: truncated for the line, rounded
                    // half up for the job's moves.
                    const long long num = net ? w * 1000 * 10000 : w * 400,
                                    den = net ? 100LL * 120000 : 100LL * 48;
                    const long long exact = num / den;
                    const int job = net ? NetLaserMM2PulseNumber(0, width, lead.devPara)
                                        : LaserMM2PulseNumber(0, width, usb);
                    EXPECT_EQ(job, (2 * num / den + 1) / 2);
                    std::vector<unsigned char> bytes;
                    const auto lines = net ? EngraveOn(p, lead.devPara, tagNETSPEEDPARA{}, &bytes)
                                           : EngraveOn(p, usb, tagSPEEDPARA{}, &bytes);
                    ASSERT_EQ(lines.size(), 1u);
                    const tagSWEEPPARARECORD& r = lines[0][0];
                    ASSERT_GT(r.wPower, 0);
                    EXPECT_EQ((long long)r.wTables * r.wPower + r.wBacklash, exact);
                    // Every column of the picture while there is a pulse for each (one pixel at the least).
                    EXPECT_EQ(r.wPower, std::max<long long>(1, std::min<long long>(columns, exact)));
                    if (from.x == 0)
                        atPlace = bytes;
                    else
                        EXPECT_TRUE(bytes == atPlace)
                            << "the moved picture's job differs from the typed one's";
                }
            }
    GlobalFree(source);
}

// A picture whose height and width lie on a half of a spacing a single-precision float holds exactly
// (0.375 mm at 0.25: 1.5 rows, so 2) keeps its rows and pixels wherever its rectangle came from: read from a
// plot file (units of 0.025 mm) at plot x and y of 28 to 623 units and laid on the page's edges, its sizes
// carry the scale's rounding a hair below the half (15 units from 28 is 0.3749999999999999 mm); drawn far
// out and moved in. The conversion and the job count it alike, and the job is the one of the picture typed
// at its place, byte for byte; a size typed a unit of the sixth decimal short of the half stays lower.
TEST(LaserImageOutput, APictureOnAHalfSpacingKeepsItsRowsWhereverItCameFrom) {
    const struct {
        float spacing;
        long long size; // millionths of a mm
        int count;
    } cases[] = {{0.25f, 375000, 2}, {0.5f, 1250000, 3}, {0.25f, 625000, 3}, {0.25f, 374999, 1},
                 {0.5f, 1249999, 2}};
    const long long plotFrom[] = {28, 56, 112, 147, 294, 623, 1288};        // plot units of 0.025 mm
    const long long froms[] = {125900000, 350120000, 1240450000, 999999370000}; // millionths of a mm
    const auto mm = [](long long millionths) {
        char text[40];
        std::snprintf(text, sizeof text, "%lld.%06lld", millionths / 1000000, millionths % 1000000);
        return std::strtod(text, nullptr);
    };
    HDIB source = Picture(4, 4, 1, [](int, int) { return 0; }); // marked all over
    tagNETDEVICESETTINGS lead = LeadNet();
    for (const auto& c : cases) {
        std::vector<CDRect> roads = {CDRect(0, 0, mm(c.size), mm(c.size))}; // typed at its place
        if (c.size % 25000 == 0)
            for (const long long p : plotFrom) {
                const double l = p * 0.025, r = (p + c.size / 25000) * 0.025;
                roads.push_back(CDRect(l - l, l - l, r - l, r - l));
            }
        for (const long long from : froms) {
            const double offset = 0 - mm(from);
            roads.push_back(CDRect(mm(from) + offset, mm(from) + offset, mm(from + c.size) + offset,
                                   mm(from + c.size) + offset));
        }
        std::vector<unsigned char> atPlace;
        for (size_t k = 0; k < roads.size(); ++k) {
            SCOPED_TRACE(std::to_string(c.size) + " millionths at " + std::to_string(c.spacing) + ", road " +
                         std::to_string(k));
            CLaserImagePath p;
            p.m_fLineSpace = c.spacing;
            p.m_nImageMode = 2;
            p.Calc(1, source, roads[k]);
            const Described d = Describe(p.GetConvertedDIB());
            ASSERT_EQ(d.width, c.count);
            ASSERT_EQ(d.height, c.count);
            std::vector<unsigned char> bytes;
            const auto lines = EngraveOn(p, lead.devPara, tagNETSPEEDPARA{}, &bytes);
            EXPECT_EQ(lines.size(), (size_t)c.count);
            if (k == 0)
                atPlace = bytes;
            else
                EXPECT_TRUE(bytes == atPlace) << "this picture's job differs from the typed one's";
        }
    }
    GlobalFree(source);
}

// ---- Copies, parameter block and archive ----

void Configure(CLaserImagePath& p) {
    p.SetLayerID(4);
    p.m_fLineSpace = 0.1f;
    p.MaxPower() = 70;
    p.m_fLeadTime = 1.5f;
    p.Speed() = 250;
    p.m_fAccLength = 3;
    p.m_fLagTime = 2.5f;
    p.m_nImageMode = 6;
    p.m_nImageOptA = 11, p.m_nImageOptB = 12, p.m_nStretchOption = 1, p.m_nImageOptC = 13, p.m_nImageOptD = 14;
    p.m_nImageOptE = 15;
    p.m_fBacklash = 0.25f;
    p.m_bBorder = 1, p.m_nBorderValue = 2, p.m_nBorderOption = 1;
    p.m_bSlope = 1;
    p.m_fSlopeWidth = 0.4f;
    p.SlopePower1() = 70;
    p.SetSlopePower2(30);
    SetDefaultPowerCurve(p.PowerCurve());
    p.PowerCurve().nLevel[3] = 77;
    p.SetModeGroup(2);
    std::strcpy(p.ModeInfo().szName, "M2");
    p.SetOutFactor(1.5f);
}

TEST(LaserImagePath, CreateNewCopyAndParameterBlock) {
    CLaserImagePath p(5, 9);
    Configure(p);
    HDIB pic = Picture(16, 4, 1, [](int x, int) { return x & 1; });
    CDRect rect(1, 2, 3, 4);
    p.CopyDataFromSrc(pic, rect);
    GlobalFree(pic); // the path holds its own copy
    std::unique_ptr<CBasePath> made(p.CreateNew());
    auto* n = dynamic_cast<CLaserImagePath*>(made.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetConvertedDIB(), nullptr);
    EXPECT_EQ(n->m_bSlope, 0);
    EXPECT_EQ(n->m_fSlopeWidth, 0);
    EXPECT_EQ(n->SlopePower1(), 0);
    tagLASERIMAGEPARA a, b;
    p.GetParaBlock(a);
    n->GetParaBlock(b);
    a.bSlope = 0, a.fSlopeWidth = 0, a.fSlopePower1 = 0, a.fSlopePower2 = 0;
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
    EXPECT_EQ(b.nPriority, 9);
    p.CopyDataToDst(n);
    ASSERT_NE(n->GetConvertedDIB(), nullptr);
    EXPECT_NE(n->GetConvertedDIB(), p.GetConvertedDIB());
    EXPECT_EQ(GlobalSize(n->GetConvertedDIB()), GlobalSize(p.GetConvertedDIB()));
    EXPECT_EQ(n->GetImageRect(), rect);
    n->MoveEle(1, -1);
    EXPECT_EQ(n->GetImageRect(), CDRect(2, 1, 4, 3));
    EXPECT_EQ(n->GetMoveRange(0.5f), CDRect(1.5, 1, 4.5, 3));

    // The block: 376 bytes at version 105, fields at their offsets, read back whole.
    pathtest::ScratchFile scratch("image.cfg");
    {
        CFile f(scratch.Path(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(p.SaveDesignToFile(f, 100), 1);
    }
    const std::vector<unsigned char> bytes = scratch.Bytes();
    ASSERT_EQ(bytes.size(), 376u);
    auto at = [&](size_t offset) {
        int32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    };
    EXPECT_EQ(at(0), 105);
    EXPECT_EQ(at(36), 6);
    EXPECT_EQ(at(48), 1);
    EXPECT_EQ(at(60), 15);
    EXPECT_EQ(at(88 + 12), 77);
    EXPECT_EQ(at(224), 2);
    CLaserImagePath back;
    {
        CFile f(scratch.Path(), CFile::modeRead);
        EXPECT_EQ(back.ReadDesignToFile(f, 100), 1);
    }
    back.GetParaBlock(b);
    p.GetParaBlock(a);
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
    // Version 100: no mode group, mode record or factor.
    std::vector<unsigned char> old(bytes.begin(), bytes.begin() + 224);
    old[0] = 100;
    scratch.SetBytes(old);
    CLaserImagePath fromOld;
    {
        CFile f(scratch.Path(), CFile::modeRead);
        fromOld.ReadDesignToFile(f, 100);
    }
    fromOld.GetParaBlock(b);
    EXPECT_EQ(b.nModeGroup, 0);
    EXPECT_EQ(b.mode.szName[0], 0);
    EXPECT_EQ(b.fOutFactor, 0);
    EXPECT_EQ(b.nImageOptE, 15);
}

TEST(LaserImagePath, ArchiveRoundTripOlderDocumentsAndDamagedSizes) {
    CLaserImagePath p(5, 9);
    Configure(p);
    // A picture larger than one archive piece.
    HDIB pic = Picture(200, 300, 1, [](int x, int r) { return (x + r) & 1; });
    CDRect rect(1, 2, 21, 32);
    p.CopyDataFromSrc(pic, rect);
    const SIZE_T size = GlobalSize(pic);
    ASSERT_GT(size, 4096u * 2);
    const auto bytes = Stored([&](CArchive& ar) { p.WriteEle(ar); });
    CLaserImagePath back;
    Loaded(bytes, [&](CArchive& ar) { back.ReadEle(nullptr, ar, 5, 216); });
    tagLASERIMAGEPARA a, b;
    p.GetParaBlock(a);
    back.GetParaBlock(b);
    EXPECT_EQ(0, std::memcmp(&a.fLineSpace, &b.fLineSpace, offsetof(tagLASERIMAGEPARA, fBacklash) + 4 - 12));
    EXPECT_EQ(b.fOutFactor, 1.5f);
    EXPECT_EQ(b.nModeGroup, 2);
    EXPECT_EQ(back.GetImageRect(), rect);
    ASSERT_NE(back.GetConvertedDIB(), nullptr);
    ASSERT_EQ(GlobalSize(back.GetConvertedDIB()), size);
    EXPECT_EQ(0, std::memcmp(GlobalLock(back.GetConvertedDIB()), GlobalLock(pic), size));
    GlobalUnlock(back.GetConvertedDIB());
    GlobalUnlock(pic);

    // Version 203: 24 bytes in place of the curve, no option E, backlash, mode group or factor.
    const auto old = Stored([&](CArchive& ar) {
        ar << (int32_t)2 << (int32_t)1 << (int32_t)-1 << 0.0 << 0.0;
        CWordArray ids;
        ids.Serialize(ar);
        ar << 0.2f << (int32_t)55 << 1.0f << 120.0f << 9.0f << 2.0f;
        for (int32_t v : {0, 1, 2, 3, 4, 5})
            ar << v;
        const BYTE skipped[24] = {};
        ar.Write(skipped, 24);
        ar << 1.0 << 2.0 << 3.0 << 4.0 << (int32_t)0;
    });
    CLaserImagePath read;
    Loaded(old, [&](CArchive& ar) { read.ReadEle(nullptr, ar, 1, 203); });
    EXPECT_EQ(read.MaxPower(), 55);
    EXPECT_EQ(read.m_nImageOptD, 5);
    EXPECT_EQ(read.GetImageRect(), CDRect(1, 2, 3, 4));
    EXPECT_EQ(read.GetConvertedDIB(), nullptr);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(read.PowerCurve().nLevel[k], 16 * k + 15);
        EXPECT_EQ(read.PowerCurve().fPercent[k], 100.0f * (k + 1) / 16);
    }
    EXPECT_EQ(read.m_fBacklash, 0);

    // The stored size sits in front of the picture; the mode group and the factor follow it.
    const size_t sizeAt = bytes.size() - 8 - size - 4;
    int32_t stored = 0;
    std::memcpy(&stored, bytes.data() + sizeAt, 4);
    ASSERT_EQ(stored, (int32_t)size);
    auto expectRefused = [&](std::vector<unsigned char> damaged, const char* name) {
        CLaserImagePath q;
        bool thrown = false;
        try {
            Loaded(damaged, [&](CArchive& ar) { q.ReadEle(nullptr, ar, 5, 216); });
        } catch (CArchiveException* e) {
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown) << name;
        EXPECT_EQ(q.GetConvertedDIB(), nullptr) << name;
    };
    for (int32_t bad : {0x7FFFFFFF, -5, (int32_t)size + 9}) {
        std::vector<unsigned char> damaged = bytes;
        std::memcpy(damaged.data() + sizeAt, &bad, 4);
        expectRefused(damaged, "size");
    }
    std::vector<unsigned char> notPicture = bytes;
    notPicture[sizeAt + 4] = 7; // biSize
    expectRefused(notPicture, "header");
    GlobalFree(pic);
}

TEST(LaserImagePath, AStoredPicturePastThisMachinesLimitIsKeptAsStoredAndDamageIsStillRefused) {
    // A drawing made on a machine with more memory: its converted picture is past this machine's limit.
    CLaserImagePath p(5, 9);
    Configure(p);
    HDIB pic = Picture(200, 300, 1, [](int x, int r) { return (x * r) % 3 == 0; });
    CDRect rect(1, 2, 21, 32);
    p.CopyDataFromSrc(pic, rect);
    const SIZE_T size = GlobalSize(pic);
    const auto bytes = Stored([&](CArchive& ar) { p.WriteEle(ar); });
    const size_t sizeAt = bytes.size() - 8 - size - 4, headAt = sizeAt + 4;
    GlobalFree(pic);
    const DibLimits machine = GetDibLimits();
    struct Limit {
        const char* name;
        DibLimits limits;
    };
    const Limit limits[] = {
        {"pixels", {200 * 300 - 1, machine.bytes}},
        {"bytes", {machine.pixels, size - 1}},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.name);
        ScopedDibLimits narrow(l.limits);
        CLaserImagePath back;
        Loaded(bytes, [&](CArchive& ar) { back.ReadEle(nullptr, ar, 5, 216); });
        // Kept as stored, told, refused as a job; everything after it read as before.
        EXPECT_EQ(back.GetModeGroup(), 2);
        EXPECT_EQ(back.GetImageRect(), rect);
        const CString why = back.PictureNotHeld();
        EXPECT_NE(std::string(why).find("its converted picture of 200 x 300 pixels (60000 pixels, "),
                  std::string::npos)
            << why;
        EXPECT_NE(std::string(why).find("is past this machine's limit of"), std::string::npos) << why;
        EXPECT_EQ(back.MissingOutput(), why);
        EXPECT_EQ(Stored([&](CArchive& ar) { back.WriteEle(ar); }), bytes);
        // A copy keeps the stored picture too.
        std::unique_ptr<CBasePath> copy(back.CreateNew());
        back.CopyDataToDst(copy.get());
        EXPECT_EQ(Stored([&](CArchive& ar) { copy->WriteEle(ar); }), bytes);

        // Damage is still damage, whatever the limits: sizes beyond the stored bytes, a form not read here.
        struct Damage {
            const char* name;
            size_t at;
            int32_t value;
        };
        const Damage damages[] = {
            {"taller than its bytes", headAt + offsetof(BITMAPINFOHEADER, biHeight), 301},
            {"wider than its bytes", headAt + offsetof(BITMAPINFOHEADER, biWidth), 4000},
            {"unknown bit count", headAt + offsetof(BITMAPINFOHEADER, biBitCount), 3},
            {"header size", headAt, 7},
        };
        for (const Damage& d : damages) {
            std::vector<unsigned char> damaged = bytes;
            if (d.at == headAt + offsetof(BITMAPINFOHEADER, biBitCount))
                std::memcpy(damaged.data() + d.at, &d.value, 2);
            else
                std::memcpy(damaged.data() + d.at, &d.value, 4);
            CLaserImagePath q;
            bool thrown = false;
            try {
                Loaded(damaged, [&](CArchive& ar) { q.ReadEle(nullptr, ar, 5, 216); });
            } catch (CArchiveException* e) {
                thrown = true;
                e->Delete();
            }
            EXPECT_TRUE(thrown) << d.name;
        }
    }
    // With room again the same bytes are a picture the path engraves.
    CLaserImagePath roomy;
    Loaded(bytes, [&](CArchive& ar) { roomy.ReadEle(nullptr, ar, 5, 216); });
    EXPECT_EQ(roomy.PictureNotHeld(), "");
    EXPECT_EQ(roomy.MissingOutput(), "");
}

// Recalculated on the machine that cannot hold it (its element stretched, turned, or an edit undone), the
// stored picture stays until a new one replaces it: a save still writes it back, and the user is told.
TEST(LaserImagePath, ARecalculationThatMakesNoPictureKeepsTheStoredOneAndSaysSo) {
    CLaserImagePath made(5, 9);
    Configure(made);
    HDIB pic = Picture(200, 300, 1, [](int x, int r) { return (x * r) % 3 == 0; });
    CDRect rect(1, 2, 21, 32);
    made.CopyDataFromSrc(pic, rect);
    GlobalFree(pic);
    const auto bytes = Stored([&](CArchive& ar) { made.WriteEle(ar); });
    HDIB source = Picture(40, 60, 24, [](int x, int r) { return (x * 5 + r * 3) % 256; });
    const ScopedDibLimits narrow(DibLimits{200 * 300 - 1, GetDibLimits().bytes});
    struct Case {
        const char* name;
        HDIB source;
        CDRect rect;
        const char* why;
    };
    const Case cases[] = {
        {"the same place: too large", source, rect, "too large at a line spacing of 0.1 mm: 200 x 300 pixels"},
        {"stretched: too large", source, CDRect(0, 0, 30, 40), "too large at a line spacing of 0.1 mm: 300 x 400"},
        {"no source picture", nullptr, rect, "it has no picture to convert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLaserImagePath p;
        Loaded(bytes, [&](CArchive& ar) { p.ReadEle(nullptr, ar, 5, 216); });
        const CString held = p.PictureNotHeld();
        ASSERT_FALSE(held.IsEmpty());
        winport::user::ClearMessageBoxes();
        p.Calc(5, c.source, c.rect);
        const auto shown = winport::user::MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("The engraving of element 5 was not calculated again: "), std::string::npos)
            << shown[0].text;
        EXPECT_NE(shown[0].text.find(c.why), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find("It keeps the picture stored with the drawing"), std::string::npos);
        EXPECT_EQ(p.PictureNotHeld(), held);
        EXPECT_EQ(p.MissingOutput(), held);
        EXPECT_EQ(p.GetImageRect(), rect);
        EXPECT_EQ(Stored([&](CArchive& ar) { p.WriteEle(ar); }), bytes);
        // Again (an undo after the edit), and on a copy of the path.
        p.Calc(5, c.source, c.rect);
        std::unique_ptr<CBasePath> copy(p.CreateNew());
        p.CopyDataToDst(copy.get());
        copy->Calc(5, c.source, c.rect);
        EXPECT_EQ(winport::user::MessageBoxes().size(), 3u);
        EXPECT_EQ(Stored([&](CArchive& ar) { p.WriteEle(ar); }), bytes);
        EXPECT_EQ(Stored([&](CArchive& ar) { copy->WriteEle(ar); }), bytes);
    }
    // A new picture this machine can hold replaces the stored one, without a word.
    CLaserImagePath p;
    Loaded(bytes, [&](CArchive& ar) { p.ReadEle(nullptr, ar, 5, 216); });
    winport::user::ClearMessageBoxes();
    const CDRect small(1, 2, 5, 8);
    p.Calc(5, source, small);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(Describe(p.GetConvertedDIB()).width, 40);
    EXPECT_EQ(p.PictureNotHeld(), "");
    EXPECT_EQ(p.MissingOutput(), "");
    EXPECT_EQ(p.GetImageRect(), small);
    GlobalFree(source);
}

TEST(LaserImagePath, FactoryCodeThreeAndItsNames) {
    std::unique_ptr<CBasePath> p(CPathManager::CreateDesignPath(DESIGN_PATH_LASER_IMAGE));
    ASSERT_NE(dynamic_cast<CLaserImagePath*>(p.get()), nullptr);
    EXPECT_EQ(p->GetDesignPathType(), 3);
    EXPECT_EQ(p->GetInitParaFileName(), "laserimageinitpath.cfg");
    pathtest::ScratchFile scratch("image.txt");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    EXPECT_EQ(p->OutputFile(file, 0), 1);
    EXPECT_EQ(file.GetLength(), 0u);
}

} // namespace

namespace {

// ---- A whole job ----

// The records up to the end record, stepping over image line data by the count its 0x8003 record gives;
// whether their check equals the header's.
bool ImageJobWalks(const std::vector<BYTE>& bytes, size_t head, int& lines, int& dataRecords) {
    char check[16] = {};
    lines = dataRecords = 0;
    uint32_t left = 0;
    for (size_t at = head; at + 16 <= bytes.size(); at += 16) {
        uint16_t w[8];
        std::memcpy(w, bytes.data() + at, 16);
        if (left > 0) {
            --left;
            ++dataRecords;
        } else if (w[0] == 0xFFFF) {
            return std::memcmp(check, bytes.data() + 2 * CTRL_W_CHECK, 16) == 0;
        } else if (w[0] == 0x8003) {
            ++lines;
            left = (w[1] * (w[3] >> 8) + 127) / 128;
        }
        for (int b = 0; b < 16; ++b)
            check[b] ^= (char)bytes[at + b];
    }
    return false;
}

class ImageJob : public devicetest::DeviceHostTest {
protected:
    long Run(bool network) {
        // A picture whose every line has marked pixels, some of them white runs of 16 pixels that the
        // complement turns into data starting with 0xFFFF.
        HDIB pic = Picture(64, 40, 1, [](int x, int r) { return (x / 16 + r) % 3 == 0 ? 0 : 1; });
        auto* p = NewPath(0.25f);
        CDRect rect(20, 20, 36, 30);
        p->CopyDataFromSrc(pic, rect);
        GlobalFree(pic);
        manager.AddNewPath(p);
        return Write(network);
    }
    // An image path of element 1 on layer 1, not yet in the manager.
    static CLaserImagePath* NewPath(float spacing) {
        auto* p = new CLaserImagePath(1, 0);
        p->SetLayerID(1);
        p->Speed() = 200;
        p->MaxPower() = 60;
        p->m_fLineSpace = spacing;
        return p;
    }
    // The job of element 1's paths on layer 1, its bytes in `bytes`.
    long Write(bool network) {
        return devicetest::WriteLaserJob(manager, network, m_folder + "/image.dat", bytes, 1, 200, 100, "image");
    }
    CPathManager manager;
    std::vector<BYTE> bytes;
};

TEST_F(ImageJob, WholeJobsOnBothControllersWalkToTheirEnd) {
    for (bool network : {false, true}) {
        if (network)
            OpenNetFile(devicetest::NetSettings());
        else
            OpenUsb();
        const long seconds = Run(network);
        EXPECT_GT(seconds, 0) << network;
        int lines = 0, data = 0;
        EXPECT_TRUE(ImageJobWalks(bytes, network ? CTRL_NET_LASER_START : CTRL_USB_LASER_START, lines, data))
            << network;
        EXPECT_EQ(lines, 40) << network;
        EXPECT_EQ(data, 40) << network;
        manager.DeleteAllPath();
    }
}

// The line records of a job (0x8003), stepping over their data records.
std::vector<tagSWEEPPARARECORD> ImageLineRecords(const std::vector<BYTE>& bytes, size_t head) {
    std::vector<tagSWEEPPARARECORD> out;
    uint32_t left = 0;
    for (size_t at = head; at + 16 <= bytes.size(); at += 16) {
        tagSWEEPPARARECORD r;
        std::memcpy(&r, bytes.data() + at, 16);
        if (left > 0) {
            --left;
        } else if (r.wCode == 0xFFFF) {
            break;
        } else if (r.wCode == 0x8003) {
            out.push_back(r);
            left = (r.wPower * (r.wReserved >> 8) + 127) / 128;
        }
    }
    return out;
}

// A job written with a 6 mm picture at x = 12.37 mm and read back: its lines are 500 pulses on the network
// axis of 1000 pulses on 12 mm and 50 on the USB axis of 8.333... pulses a mm (all 50 columns at a 0.12 mm
// spacing), the pulses the job's moves give 6 mm on the same axis.
TEST_F(ImageJob, AJobsLinesHaveThePulsesOfTheTypedWidth) {
    HDIB source = Picture(50, 4, 1, [](int x, int r) { return (x + r) % 2; });
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "USB");
        tagDEVICEPARA usb = CoarseUsb();
        tagNETDEVICESETTINGS lead = LeadNet();
        if (network) {
            OpenNetFile(lead);
        } else {
            tagSPEEDPARA first = devicetest::LaserSpeed(), second = devicetest::LaserSpeed();
            SetUsbRecords(usb, first, second);
            OpenUsb();
        }
        auto* p = NewPath(0.12f);
        p->m_nImageMode = 2;
        p->Calc(1, source, CDRect(12.37, 20, 12.37 + 6, 20.48));
        ASSERT_EQ(Describe(p->GetConvertedDIB()).width, 50);
        manager.AddNewPath(p);
        ASSERT_GT(Write(network), 0);
        const std::vector<tagSWEEPPARARECORD> lines =
            ImageLineRecords(bytes, network ? CTRL_NET_LASER_START : CTRL_USB_LASER_START);
        ASSERT_EQ(lines.size(), 4u);
        const int pulses = network ? NetLaserMM2PulseNumber(0, 6.0, lead.devPara) : LaserMM2PulseNumber(0, 6.0, usb);
        EXPECT_EQ(pulses, network ? 500 : 50);
        for (const tagSWEEPPARARECORD& r : lines) {
            EXPECT_EQ(r.wPower, 50);
            EXPECT_EQ(r.wTables * r.wPower + r.wBacklash, pulses);
        }
        manager.DeleteAllPath();
    }
    GlobalFree(source);
}

// The pictures of the report, 16385 x 16384 pixels (beyond the 2^28 pixels of the layer's drawing surfaces,
// within the machine's limits), in every form, engraved at 100 x 100 mm and 1 mm in mode 3: each picture
// made whole from its rows and written as a whole job, 100 lines. The sources are zero-filled blocks
// written only in the rows the nearest stretch samples (left halves white).
TEST_F(ImageJob, PicturesPastTheDrawingSurfacesBoundAreEngravedWhole) {
    constexpr int w = 16385, h = 16384, lines = 100;
    OpenUsb();
    for (const picturefiles::Form& f : picturefiles::Forms()) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(DibWithinLimits(w, h, f.bits, picturefiles::FormHead(f)));
        HDIB source = picturefiles::BlankPicture(w, h, f);
        ASSERT_NE(source, nullptr);
        for (int y = 0; y < lines; ++y)
            picturefiles::WhiteRun(source, f, h - 1 - (int)((2LL * y + 1) * h / (2 * lines)), 0, w / 2);
        auto* p = NewPath(1.0f);
        p->m_nImageMode = IMAGE_MODE_BAYER_RAW;
        winport::user::ClearMessageBoxes();
        p->Calc(1, source, CDRect(20, 20, 120, 120));
        GlobalFree(source);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        const Described d = Describe(p->GetConvertedDIB());
        EXPECT_EQ(d.width, lines);
        EXPECT_EQ(d.height, lines);
        EXPECT_TRUE(p->MissingOutput().IsEmpty());
        manager.AddNewPath(p);
        EXPECT_GT(Write(false), 0);
        int written = 0, data = 0;
        EXPECT_TRUE(ImageJobWalks(bytes, CTRL_USB_LASER_START, written, data));
        EXPECT_EQ(written, lines);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        manager.DeleteAllPath();
    }
}

// Every form at the layer's limit (narrowed to 64 x 64 pixels) is converted and engraved, 64 lines; one pixel
// past it the conversion makes nothing and says which picture and why; the engraving then writes nothing and
// a job with it is refused, its file left empty, with a message that names the path and the reason.
TEST_F(ImageJob, EveryFormIsEngravedAtTheLimitAndAJobWithAPictureOnePastIsRefused) {
    OpenUsb();
    for (const picturefiles::Form& f : picturefiles::Forms()) {
        SCOPED_TRACE(f.name);
        const ScopedDibLimits limits(DibLimits{64 * 64, 1 << 20});
        for (const int width : {64, 65}) {
            HDIB source = picturefiles::BlankPicture(width, 64, f);
            for (int y = 0; y < 64; ++y)
                picturefiles::WhiteRun(source, f, y, 0, 32);
            auto* p = NewPath(1.0f);
            p->m_nImageMode = IMAGE_MODE_BAYER_RAW;
            winport::user::ClearMessageBoxes();
            p->Calc(1, source, CDRect(20, 20, 84, 84));
            GlobalFree(source);
            manager.AddNewPath(p);
            const long result = Write(false);
            const auto shown = winport::user::MessageBoxes();
            if (width == 64) {
                EXPECT_EQ(Describe(p->GetConvertedDIB()).width, 64);
                EXPECT_GT(result, 0);
                int written = 0, data = 0;
                EXPECT_TRUE(ImageJobWalks(bytes, CTRL_USB_LASER_START, written, data));
                EXPECT_EQ(written, 64);
                EXPECT_TRUE(shown.empty());
            } else {
                EXPECT_EQ(p->GetConvertedDIB(), nullptr);
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(bytes.empty());
                ASSERT_EQ(shown.size(), 2u);
                EXPECT_NE(
                    shown[0].text.find("The picture of element 1 could not be converted for engraving: its "
                                       "picture of 65 x 64 pixels is larger than a picture may be"),
                    std::string::npos)
                    << shown[0].text;
                EXPECT_NE(shown[1].text.find("The job was not written"), std::string::npos) << shown[1].text;
                EXPECT_NE(shown[1].text.find("element 1: its picture of 65 x 64 pixels"), std::string::npos)
                    << shown[1].text;
                ULONGLONG length = 1;
                C3DDPoint pos(0, 0, 0);
                EXPECT_EQ(RunImage(*p, false, pos, length), 0);
                EXPECT_EQ(length, 0u);
            }
            manager.DeleteAllPath();
        }
    }
}

// A conversion that fails for want of memory is told (the element and the picture's size), the path keeps
// no picture, and a job with it is refused with nothing written, on both controllers; a path copied from it
// carries the reason. A path whose line spacing was set to 0 after its picture was made is refused too.
TEST_F(ImageJob, AConversionThatFailsIsToldAndItsJobRefusedWithNothingWritten) {
    HDIB source = Picture(40, 20, 24, [](int x, int) { return x * 6; });
    for (const int mode : {0, 1, 2, 3, 6}) {
        SCOPED_TRACE(mode);
        auto* p = NewPath(0.5f);
        p->m_nImageMode = mode;
        winport::user::ClearMessageBoxes();
        winport::FailNextGlobalAlloc(1);
        p->Calc(1, source, CDRect(0, 0, 20, 10));
        winport::FailNextGlobalAlloc(0);
        EXPECT_EQ(p->GetConvertedDIB(), nullptr);
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        EXPECT_NE(winport::user::MessageBoxes()[0].text.find(
                      "The picture of element 1 could not be converted for engraving: there was not enough "
                      "memory to make its picture of 40 x 20 pixels"),
                  std::string::npos)
            << winport::user::MessageBoxes()[0].text;
        manager.AddNewPath(p);
        std::unique_ptr<CBasePath> copy(p->CreateNew());
        p->CopyDataToDst(copy.get());
        EXPECT_EQ(static_cast<CLaserImagePath*>(copy.get())->MissingOutput(), p->MissingOutput());
        for (bool network : {false, true}) {
            if (network)
                OpenNetFile(devicetest::NetSettings());
            else
                OpenUsb();
            winport::user::ClearMessageBoxes();
            EXPECT_EQ(Write(network), 0) << network;
            EXPECT_TRUE(bytes.empty()) << network;
            ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
            EXPECT_NE(winport::user::MessageBoxes()[0].text.find("element 1: there was not enough memory"),
                      std::string::npos);
        }
        manager.DeleteAllPath();
    }
    auto* p = NewPath(0.5f);
    p->Calc(1, source, CDRect(0, 0, 20, 10));
    ASSERT_NE(p->GetConvertedDIB(), nullptr);
    {
        // A copy that cannot take the picture says so, not the whole source's reason (none).
        std::unique_ptr<CBasePath> copy(p->CreateNew());
        winport::FailNextGlobalAlloc(1);
        p->CopyDataToDst(copy.get());
        winport::FailNextGlobalAlloc(0);
        EXPECT_EQ(static_cast<CLaserImagePath*>(copy.get())->MissingOutput(),
                  CString("there was not enough memory to copy its picture"));
    }
    p->m_fLineSpace = 0;
    manager.AddNewPath(p);
    OpenUsb();
    winport::user::ClearMessageBoxes();
    EXPECT_EQ(Write(false), 0);
    EXPECT_TRUE(bytes.empty());
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find("its line spacing is not above 0"),
              std::string::npos);
    GlobalFree(source);
}

// The path manager's copies of an element's paths are all or none: where the copy of the engraving's
// picture finds no memory, the destination gets none of them (not the cut made before it either), the
// user is told, and the source keeps its paths as they were. With room the copies carry the picture byte
// for byte, and the job of the copies copied back is the job of the originals.
TEST_F(ImageJob, ThePathManagersCopiesOfAnEngravingAreAllOrNone) {
    const auto bytesOf = [](HDIB dib) {
        std::vector<BYTE> out(GlobalSize(dib));
        std::memcpy(out.data(), GlobalLock(dib), out.size());
        GlobalUnlock(dib);
        return out;
    };
    OpenUsb();
    ASSERT_GT(Run(false), 0);
    const std::vector<BYTE> job = bytes;
    // The same engraving behind a cut of its element, which is copied first.
    manager.DeleteAllPath();
    manager.AddNewPath(new CLaserCutPath(1, 0));
    HDIB pic = Picture(64, 40, 1, [](int x, int r) { return (x / 16 + r) % 3 == 0 ? 0 : 1; });
    auto* engraving = NewPath(0.25f);
    CDRect rect(20, 20, 36, 30);
    ASSERT_TRUE(engraving->CopyDataFromSrc(pic, rect));
    GlobalFree(pic);
    manager.AddNewPath(engraving);
    const std::vector<BYTE> picture = bytesOf(engraving->GetConvertedDIB());

    CPathManager dest;
    dest.AddNewPath(new CLaserCutPath(8, 0));
    winport::user::ClearMessageBoxes();
    winport::FailNextGlobalAlloc(1, picture.size());
    EXPECT_FALSE(manager.CopyPathtoDest(&dest, 1, 7));
    winport::FailNextGlobalAlloc(0);
    EXPECT_EQ(dest.GetAllPathNumber(), 1);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text,
              "The paths of element 1 were not copied: there was not enough memory to copy its picture. "
              "Element 7 was given none of them.");
    ASSERT_EQ(manager.GetAllPathNumber(), 2);
    EXPECT_EQ(manager.GetPath(1), engraving);
    EXPECT_EQ(bytesOf(engraving->GetConvertedDIB()), picture);

    winport::user::ClearMessageBoxes();
    EXPECT_TRUE(manager.CopyPathtoDest(&dest, 1, 7));
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    ASSERT_EQ(dest.GetAllPathNumber(), 3);
    auto* copy = dynamic_cast<CLaserImagePath*>(dest.GetPath(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSrcEleID(), 7);
    EXPECT_EQ(bytesOf(copy->GetConvertedDIB()), picture);
    EXPECT_EQ(copy->GetImageRect(), engraving->GetImageRect());
    manager.DeleteAllPath();
    EXPECT_TRUE(dest.CopyPathtoDest(&manager, 7, 1));
    ASSERT_EQ(manager.GetAllPathNumber(), 2);
    manager.DeletePath(manager.GetPath(0)); // the cut, which writes no job of its own
    EXPECT_GT(Write(false), 0);
    EXPECT_EQ(bytes, job);
}

} // namespace
