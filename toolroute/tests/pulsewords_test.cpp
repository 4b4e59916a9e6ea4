// Pulses made from a controller's own words: a USB axis whose parameter block has a travel remainder word
// gives the job the pulses the control panel gives the same length; a picture's first line lies on the
// exact Y pulses of its terms, up only past a half.
#include "activedevice.h"
#include "beamrate.h"
#include "devicetestkit.h"
#include "laserimagepath.h"
#include "pathtestkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The number the user typed (thousandths of a mm), read as the program reads it.
double Typed(int64_t thousandths) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%03lld", thousandths < 0 ? "-" : "",
                  std::llabs(thousandths) / 1000, std::llabs(thousandths) % 1000);
    return std::strtod(text, nullptr);
}

void PutWord(std::vector<BYTE>& block, int word, int value) {
    block[2 * word] = (BYTE)value;
    block[2 * word + 1] = (BYTE)(value >> 8);
}

class TravelRemainder : public devicetest::DeviceHostTest {};

} // namespace

// Axes of 1000 steps on 2.504 mm (travel word 250, remainder 400), 1000 on 12.005 mm and 200 x 2 on
// 11.99999 mm: the panel counts travel word x 1000 + remainder; the job, on the device record decoded
// from the same block, makes the same pulses of every length from 0.00 to 30.00 mm (both signs), the exact
// fraction of the words, and the record encodes back into the same words.
TEST_F(TravelRemainder, TheJobAndThePanelMakeThePulsesOfTheWords) {
    const struct {
        int steps, rest, travel, subdivide;
    } axes[3] = {{1000, 400, 250, 1}, {1000, 500, 1200, 1}, {200, 999, 1199, 2}};
    WORD words[DEV_PARA_WORDS];
    tagDEVICEPARA start = devicetest::LaserDevice();
    tagSPEEDPARA first = devicetest::LaserSpeed(), second = devicetest::LaserSpeed();
    FillDevPara(words, start, first, second);
    std::vector<BYTE> block(reinterpret_cast<const BYTE*>(words),
                            reinterpret_cast<const BYTE*>(words) + sizeof words);
    for (int a = 0; a < 3; ++a) {
        PutWord(block, 12 + 6 * a, axes[a].steps);
        PutWord(block, 13 + 6 * a, axes[a].rest);
        PutWord(block, 14 + 6 * a, axes[a].travel);
        PutWord(block, 15 + 6 * a, axes[a].subdivide);
    }
    sim->SetParaBlock(block);
    OpenUsb();
    ASSERT_EQ(cnnt.InitDevPara(), 1);

    std::memcpy(words, block.data(), sizeof words);
    tagDEVICEPARA dev{};
    GetDevPara(words, dev, first, second);
    WORD again[DEV_PARA_WORDS];
    FillDevPara(again, dev, first, second);
    for (int w = 12; w < 30; ++w)
        EXPECT_EQ(again[w], words[w]) << "word " << w;

    for (int a = 0; a < 3; ++a) {
        const int64_t num = (int64_t)axes[a].steps * axes[a].subdivide * 100000,
                      den = (int64_t)axes[a].travel * 1000 + axes[a].rest;
        for (int64_t h = -3000; h <= 3000; ++h) {
            const double mm = Typed(10 * h);
            const int64_t n = std::llabs(h) * 10 * num, d = 1000 * den;
            const int64_t exact = (h < 0 ? -1 : 1) * ((2 * n + d) / (2 * d));
            ASSERT_EQ(cnnt.MM2Pulse(mm, (BYTE)a), exact) << h << " hundredths on axis " << a;
            ASSERT_EQ(LaserMM2PulseNumber(a, mm, dev), exact) << h << " hundredths on axis " << a;
        }
    }
}

// A travel typed finer than the block's 0.00001 mm reaches the controller rounded to them (2.123456 mm as
// 212 hundredths and 346 thousandths of one, and 2.123455 on its half too, where its binary value is a hair
// under it): the job counts on that travel too, and a travel the block holds as it is keeps its own numbers.
TEST(TravelWords, ATravelFinerThanTheBlockIsCountedAsTheBlockGivesIt) {
    const struct {
        double travel;
        int hundredths, rest;
    } cases[] = {{2.123456, 212, 346}, {2.123455, 212, 346}, {7.000005, 700, 1},
                 {11.999996, 1200, 0}, {2.504, 250, 400},    {12.0, 1200, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        tagDEVICEPARA dev = devicetest::LaserDevice();
        dev.axis[0] = {1000, 0, c.travel, 1, {}};
        tagSPEEDPARA first = devicetest::LaserSpeed(), second = devicetest::LaserSpeed();
        WORD words[DEV_PARA_WORDS];
        FillDevPara(words, dev, first, second);
        ASSERT_EQ(words[14], c.hundredths);
        ASSERT_EQ(words[13], c.rest);
        const int64_t num = 1000 * 100000LL, den = (int64_t)c.hundredths * 1000 + c.rest;
        for (int64_t h = 0; h <= 3000; ++h) {
            const int64_t n = h * 10 * num, d = 1000 * den;
            ASSERT_EQ(LaserMM2PulseNumber(0, Typed(10 * h), dev), (2 * n + d) / (2 * d)) << h;
        }
    }
}

namespace {

struct Event {
    std::vector<CDPoint> points;
};
std::vector<Event> g_events;
void Probe(int, int, const CSweepPointArray& points, const CWordArray&, const tagSWEEPPARARECORD*, int) {
    Event e;
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        e.points.emplace_back(points[i].x, points[i].y);
    g_events.push_back(e);
}

// An 8 x 8 one-bit picture whose rows from `first` up (counted from the bottom) have marks.
HDIB PictureFrom(int first) {
    const DWORD row = DibRowBytes(8, 1);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 2 * 4 + (size_t)row * 8);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, 8, 8, 1, 1, BI_RGB, row * 8, 0, 0, 2, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(p + sizeof hdr);
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
    BYTE* bits = p + sizeof hdr + 2 * 4;
    for (int r = 0; r < 8; ++r)
        bits[(size_t)r * row] = r >= first ? 0x00 : 0xFF; // bit 0 marks a pixel
    GlobalUnlock(dib);
    return dib;
}

// The y (mm) the output sends the head to for the picture's first line.
template <typename Dev> double FirstLineY(CLaserImagePath& p, Dev dev) {
    pathtest::ScratchFile scratch("firstline.bin");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    CDWordArray periods;
    CWordArray counts;
    CDRect job(0, 0, 200, 100);
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 0, 0);
    g_events.clear();
    SetSweepOutputProbe(&Probe);
    if constexpr (std::is_same_v<Dev, tagDEVICEPARA>)
        p.OutputUSB(file, pos, dev, tagSPEEDPARA{}, periods, counts, check, maxIndex, job);
    else
        p.NetOutput(file, pos, dev, tagNETSPEEDPARA{}, periods, counts, check, maxIndex, job);
    SetSweepOutputProbe(nullptr);
    EXPECT_FALSE(g_events.empty());
    return g_events.empty() || g_events[0].points.size() < 2 ? 0 : g_events[0].points[1].y;
}

} // namespace

// The first line with marks lies at the job's height less the picture's bottom edge plus its line
// spacings, each read as typed; it goes to whole Y pulses truncated, one more only when the rest exceeds
// half a pulse: a y at exactly half a pulse stays down, one a hair above a whole pulse stays on it. Y of
// 1000 pulses on 12 mm (0.012 mm a pulse) and of 8.333... a mm (0.12 mm), USB and network, bottom edges
// every hundredth over 1.2 mm, lines 0 and 3 at spacings of 0.1, 0.12 and 0.05 mm, against the exact
// fraction of the terms; the job's pulses of the y sent are that count.
TEST(ImageFirstLine, LiesOnTheExactYPulsesOfItsTermsAnExactHalfStayingDown) {
    const struct {
        const char* name;
        bool net;
        int steps, subdivide, travelHundredths; // USB
        int32_t lead;                           // network (1000 pulses)
    } axes[] = {
        {"USB 1000 on 12 mm", false, 1000, 1, 1200, 0},
        {"USB 250 x 4 on 120 mm", false, 250, 4, 12000, 0},
        {"network 1000 on 12 mm", true, 0, 0, 0, 120000},
        {"network 1000 on 120 mm", true, 0, 0, 0, 1200000},
    };
    const int spacings[] = {100, 120, 50}; // thousandths
    for (const auto& ax : axes) {
        // y mm x num / den pulses.
        const int64_t num = ax.net ? 1000LL * 10000 : (int64_t)ax.steps * ax.subdivide * 100,
                      den = ax.net ? ax.lead : ax.travelHundredths;
        tagDEVICEPARA usb = devicetest::LaserDevice();
        usb.axis[1] = {ax.steps, 0, ax.travelHundredths / 100.0, ax.subdivide, {}};
        tagNETDEVICESETTINGS net = devicetest::NetSettings();
        net.devPara.axis[1].nLead = ax.lead;
        net.devPara.axis[1].wPulses = 1000;
        int halves = 0, wholes = 0;
        for (const int s : spacings)
            for (const int first : {0, 3})
                for (int64_t b = 1000; b < 1120; ++b) {            // hundredths
                    const int64_t y = 100000 - 10 * b + first * s; // thousandths
                    const int64_t n = y * num, d = 1000 * den;
                    int64_t exact = n / d;
                    if (2 * (n % d) > d)
                        ++exact;
                    halves += 2 * (n % d) == d;
                    wholes += n % d == 0;
                    SCOPED_TRACE(std::string(ax.name) + ": bottom " + std::to_string(b) +
                                 " hundredths, line " + std::to_string(first) + " at " + std::to_string(s) +
                                 " thousandths");
                    CLaserImagePath p;
                    p.m_fLineSpace = (float)Typed(s);
                    const double bottom = Typed(10 * b), height = Typed(8 * s);
                    HDIB pic = PictureFrom(first);
                    CDRect rect(10, bottom - height, 10 + height, bottom);
                    p.CopyDataFromSrc(pic, rect);
                    const double at = ax.net ? FirstLineY(p, net.devPara) : FirstLineY(p, usb);
                    const int sent =
                        ax.net ? NetLaserMM2PulseNumber(1, at, net.devPara) : LaserMM2PulseNumber(1, at, usb);
                    GlobalFree(pic);
                    ASSERT_EQ(sent, exact);
                }
        EXPECT_GT(halves, 10) << ax.name;
        EXPECT_GT(wholes, 10) << ax.name;
    }
}
