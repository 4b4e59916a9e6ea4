// An engraving's converted picture against what its lines say: the output refuses a picture whose bits do
// not match the line records; a stored picture this machine cannot hold comes back through a calculation
// that asks for it again (an undo); picture settings it was not made with go back; a picture kept where a
// calculation for another place made none says so.
#include "devicetestkit.h"
#include "laserimagepath.h"
#include "pathtestkit.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using pathtest::Loaded;
using pathtest::Stored;

using pathtest::Picture;

// The path's output on either device into a scratch file: its result and the bytes written.
int Output(CLaserImagePath& p, bool net, ULONGLONG& length) {
    CDWordArray sweepPeriods, periods;
    CWordArray sweepCounts, counts;
    sweepPeriods.Add(net ? 200 : 4000);
    sweepCounts.Add(200);
    p.SetSweepAcctable(sweepPeriods, sweepCounts);
    p.Speed() = 100;
    periods.Add(3000);
    counts.Add(10);
    pathtest::ScratchFile scratch("kept.bin");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    CDRect job(0, 0, 200, 100);
    C3DDPoint pos(0, 0, 0);
    char check[16] = {};
    int maxIndex = 0;
    const int result = net ? p.NetOutput(file, pos, devicetest::NetSettings().devPara, tagNETSPEEDPARA{},
                                         periods, counts, check, maxIndex, job)
                           : p.OutputUSB(file, pos, devicetest::LaserDevice(), tagSPEEDPARA{}, periods,
                                         counts, check, maxIndex, job);
    length = file.GetLength();
    return result;
}

// The messages of the last calculation: one that holds `told`, or none when it is null.
void ExpectTold(const char* told) {
    const auto shown = winport::user::MessageBoxes();
    if (!told) {
        EXPECT_TRUE(shown.empty()) << shown[0].text;
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(told), std::string::npos) << shown[0].text;
}

// The text holds `part`, or is empty when it is null.
void ExpectHolds(const CString& text, const char* part) {
    if (part)
        EXPECT_NE(std::string(text).find(part), std::string::npos) << text;
    else
        EXPECT_EQ(text, "");
}

TEST(KeptPicture, TheOutputRefusesAPictureWhoseBitsAreNotThoseOfItsLineRecords) {
    struct Case {
        int mode;
        int bits;
        bool written;
    };
    const Case cases[] = {
        {IMAGE_MODE_BAYER, 1, true},       {IMAGE_MODE_GREY, 8, true},   {IMAGE_MODE_DIFFUSION, 1, true},
        {IMAGE_MODE_GREY, 1, false},       {IMAGE_MODE_BAYER, 8, false}, {IMAGE_MODE_THRESHOLD, 8, false},
        {IMAGE_MODE_BAYER_RAW, 24, false},
    };
    for (const Case& c : cases) {
        for (bool net : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << c.mode << ", " << c.bits << " bits, " << (net ? "net" : "usb"));
            // 400 pixels a line at 0.05 mm: 4 records of one bit, 25 of eight.
            HDIB pic = Picture(400, 6, c.bits, [](int x, int r) { return (x + r) % 2 ? 0 : 200; });
            CLaserImagePath p(7, 0);
            p.m_fLineSpace = 0.05f;
            p.m_nImageMode = c.mode;
            CDRect rect(10, 10, 30, 10.3);
            p.CopyDataFromSrc(pic, rect);
            GlobalFree(pic);
            winport::user::ClearMessageBoxes();
            const CString missing = p.MissingOutput();
            ULONGLONG length = 0;
            const int result = Output(p, net, length);
            if (c.written) {
                EXPECT_EQ(missing, "");
                EXPECT_EQ(result, 1);
                EXPECT_GT(length, 0u);
                EXPECT_TRUE(winport::user::MessageBoxes().empty());
                continue;
            }
            // The job refuses it before writing (its reason names the bits); the output itself writes
            // nothing and names the element.
            EXPECT_NE(std::string(missing).find("bits a pixel"), std::string::npos) << missing;
            EXPECT_EQ(result, 0);
            EXPECT_EQ(length, 0u);
            if (c.bits == 24) // no picture the output reads at all: nothing to name
                continue;
            ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
            const std::string told = winport::user::MessageBoxes()[0].text;
            EXPECT_NE(told.find("The engraving of element 7 was not written: its converted picture has "),
                      std::string::npos)
                << told;
        }
    }
    // Eight bits a pixel with a table of 16 colours: the output reads no lines of it, so the job refuses it
    // before writing rather than leaving the engraving out.
    HDIB pic = Picture(400, 6, 8, [](int x, int r) { return (x + r) % 16; });
    static_cast<BITMAPINFOHEADER*>(GlobalLock(pic))->biClrUsed = 16;
    GlobalUnlock(pic);
    CLaserImagePath p(7, 0);
    p.m_fLineSpace = 0.05f;
    p.m_nImageMode = IMAGE_MODE_GREY;
    CDRect rect(10, 10, 30, 10.3);
    p.CopyDataFromSrc(pic, rect);
    GlobalFree(pic);
    const CString missing = p.MissingOutput();
    EXPECT_NE(std::string(missing).find("colour table"), std::string::npos) << missing;
    winport::user::ClearMessageBoxes();
}

// Stored where there was room: 200 x 300 pixels at 0.1 mm in (0, 0)-(20, 30); opened where the limit is one
// pixel below it. Each step is a calculation from the picture element, as an edit or its undo asks for it.
TEST(KeptPicture, AStoredPictureComesBackForItsPlaceAndSettingsItCannotBeMadeWithStayAsTheyWere) {
    const CDRect place(0, 0, 20, 30);
    HDIB source = Picture(40, 60, 24, [](int x, int r) { return (x * 5 + r * 3) % 256; });
    CLaserImagePath made(5, 9);
    made.SetLayerID(4);
    made.m_fLineSpace = 0.1f;
    made.m_nImageMode = IMAGE_MODE_BAYER;
    made.Calc(5, source, place);
    ASSERT_NE(made.GetConvertedDIB(), nullptr);
    const auto stored = Stored([&](CArchive& ar) { made.WriteEle(ar); });

    const ScopedDibLimits narrow(DibLimits{200 * 300 - 1, GetDibLimits().bytes});
    CLaserImagePath p;
    Loaded(stored, [&](CArchive& ar) { p.ReadEle(nullptr, ar, 5, 216); });
    const CString notHeld = p.PictureNotHeld();
    ASSERT_FALSE(notHeld.IsEmpty());
    const CDRect half(0, 0, 20, 15), wider(0, 0, 40, 30);
    struct Step {
        const char* name;
        std::function<void()> change; // of the path's settings before the calculation
        CDRect rect;
        const char* told;     // in the message (null: none)
        bool asStored;        // the path is the stored one again, byte for byte
        const char* mismatch; // in PictureMismatch for the rectangle asked (null: none)
    };
    const Step steps[] = {
        {"stretched to half: a picture that fits replaces it", [] {}, half, nullptr, false, nullptr},
        {"the undo: too large here, the stored picture comes back", [] {}, place,
         "It takes back the picture stored with the drawing for this place", true, nullptr},
        {"grey levels: too large here, the mode stays", [&] { p.m_nImageMode = IMAGE_MODE_GREY; }, place,
         "Its picture settings stay those the picture was made with (line spacing 0.1 mm, image mode 0)",
         true, nullptr},
        {"a finer spacing: too large here, the spacing stays", [&] { p.m_fLineSpace = 0.05f; }, place,
         "not the line spacing of 0.05 mm", true, nullptr},
        {"a relief asked: too large here, the picture keeps none", [&] {
             p.m_bSlope = 1;
             p.m_fSlopeWidth = 0.5f;
         },
         place, "Its picture settings stay those the picture was made with", true, nullptr},
        {"stretched wider: kept where it was", [] {}, wider, "It keeps the picture stored with the drawing",
         true, "was made for (0, 0)-(20, 30) mm, where its picture now lies at (0, 0)-(40, 30) mm"},
        {"back in place", [] {}, place, "It keeps the picture stored with the drawing", true, nullptr},
        {"a coarser spacing: a picture that fits replaces it", [&] { p.m_fLineSpace = 0.2f; }, place, nullptr,
         false, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        winport::user::ClearMessageBoxes();
        s.change();
        p.Calc(5, source, s.rect);
        ASSERT_NE(p.GetConvertedDIB(), nullptr);
        ExpectTold(s.told);
        EXPECT_EQ(Stored([&](CArchive& ar) { p.WriteEle(ar); }) == stored, s.asStored);
        EXPECT_EQ(p.PictureNotHeld() == notHeld, s.asStored);
        ExpectHolds(p.PictureMismatch(&s.rect), s.mismatch);
        // Here the job is refused for what this machine cannot hold; a new picture is engraved.
        EXPECT_EQ(p.MissingOutput(), s.asStored ? notHeld : CString());
    }
    winport::user::ClearMessageBoxes();
    GlobalFree(source);
}

// Made where there was room: a photograph of 400 x 400 pixels on (10, 10)-(110, 110) mm, engraved at 1 mm
// lines (a converted picture of 100 x 100). Opened where the rule is 159 999 pixels the photograph is past it
// and the engraving's own picture within it; where it is 9 999 both are. No calculation there can make the
// picture again from the photograph: it stays, with its place and settings, through every step, and a new
// picture made from another one (the element exchanged) holds it aside until it is asked for again.
TEST(KeptPicture, APictureWhoseElementThisMachineCannotReadStaysThroughEveryCalculation) {
    const CDRect place(10, 10, 110, 110), half(10, 10, 60, 60), twice(10, 10, 210, 210);
    HDIB photo = Picture(400, 400, 24, [](int x, int r) { return (x * 7 + r * 3) % 256; });
    CLaserImagePath made(5, 9);
    made.m_fLineSpace = 1;
    made.m_nImageMode = IMAGE_MODE_BAYER_RAW;
    made.Calc(5, photo, place);
    ASSERT_NE(made.GetConvertedDIB(), nullptr);
    const auto stored = Stored([&](CArchive& ar) { made.WriteEle(ar); });
    HDIB small = Picture(40, 40, 24, [](int x, int r) { return (x + r) * 3; }); // read everywhere

    const char* const madeFor = "was made for (10, 10)-(110, 110) mm, where its picture now lies at ";
    struct Step {
        const char* name;
        std::function<void(CLaserImagePath&)> change; // of the path's settings before the calculation
        HDIB source;
        CDRect rect;
        const char* told;     // in the message
        bool asStored;        // the path is the stored one again, byte for byte
        const char* mismatch; // in PictureMismatch for the rectangle asked (null: none)
    };
    const Step steps[] = {
        {"the same place (mirrored about its middle)", [](CLaserImagePath&) {}, photo, place,
         "was not calculated again", true, nullptr},
        {"stretched to half: kept where it was", [](CLaserImagePath&) {}, photo, half, "where it was", true,
         madeFor},
        {"a relief asked at half size: the settings stay",
         [](CLaserImagePath& p) {
             p.m_bSlope = 1;
             p.m_fSlopeWidth = 0.5f;
         },
         photo, half, "Its picture settings stay those the picture was made with", true, madeFor},
        {"the stretch undone: its own settings, at its place", [](CLaserImagePath&) {}, photo, place,
         "was not calculated again", true, nullptr},
        {"a finer spacing: the spacing stays", [](CLaserImagePath& p) { p.m_fLineSpace = 0.5f; }, photo,
         place, "not the line spacing of 0.5 mm", true, nullptr},
        {"stretched twice as large: kept where it was", [](CLaserImagePath&) {}, photo, twice, "where it was",
         true, madeFor},
        {"undone", [](CLaserImagePath&) {}, photo, place, "was not calculated again", true, nullptr},
        {"another picture exchanged in at half size: made from it", [](CLaserImagePath&) {}, small, half,
         nullptr, false, nullptr},
        {"the photograph back at its place: the picture held aside comes back", [](CLaserImagePath&) {},
         photo, place, "It takes back the picture", true, nullptr},
    };
    for (const unsigned long long rule : {159999ull, 9999ull}) {
        SCOPED_TRACE(testing::Message() << "rule " << rule);
        const ScopedDibLimits narrow(DibLimits{rule, GetDibLimits().bytes});
        CLaserImagePath p;
        Loaded(stored, [&](CArchive& ar) { p.ReadEle(nullptr, ar, 5, 216); });
        const CString notHeld = p.PictureNotHeld();
        ASSERT_EQ(notHeld.IsEmpty(), rule > 100 * 100);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            winport::user::ClearMessageBoxes();
            s.change(p);
            p.Calc(5, s.source, s.rect);
            ASSERT_NE(p.GetConvertedDIB(), nullptr) << "the picture was lost";
            ExpectTold(s.told);
            EXPECT_EQ(Stored([&](CArchive& ar) { p.WriteEle(ar); }) == stored, s.asStored);
            const CString mismatch = p.PictureMismatch(&s.rect);
            ExpectHolds(mismatch, s.mismatch);
            // The job: refused where the picture cannot be held here or lies elsewhere; else engraved.
            if (s.asStored && !notHeld.IsEmpty())
                EXPECT_EQ(p.MissingOutput(), notHeld);
            else
                EXPECT_EQ(p.MissingOutput(), mismatch);
        }
    }
    winport::user::ClearMessageBoxes();
    GlobalFree(small);
    GlobalFree(photo);
}

} // namespace
