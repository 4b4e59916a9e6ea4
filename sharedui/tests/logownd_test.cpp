// The start-up window on the fake clock, its sound and how the user ends it; the palette bars.
#include "dialogtestdir.h"
#include "logownd.h"
#include "palettebar.h"

namespace {

// Red and blue differ in both colours, so swapped channels would show in the pixel checks.
constexpr COLORREF kSky = RGB(40, 90, 200), kSprite = RGB(250, 20, 20);

// A bottom-up 24-bit .bmp file of one colour.
void WriteBmp(const std::string& native, int width, int height, COLORREF color) {
    // Rows of a .bmp are padded to a multiple of 4 bytes: width 5 gives 15, rounded up to 16. The
    // widths used here, 300 and 16, give 900 and 48 and need no padding.
    const int row = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    // The letters BM in little-endian order, which mark a bitmap file.
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, at 14 + 40 = 54 bytes.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + (DWORD)(row * height);
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::vector<uint8_t> bits((size_t)(row * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 24-bit pixels are stored blue first, then green, then red.
            uint8_t* p = &bits[(size_t)(y * row + x * 3)];
            p[0] = GetBValue(color), p[1] = GetGValue(color), p[2] = GetRValue(color);
        }
    std::ofstream out(native, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(bits.data()), (std::streamsize)bits.size());
}

class LogoTest : public DialogFolderTest {
protected:
    void SetUp() override {
        DialogFolderTest::SetUp();
        // The picture, the sprite and its mask. An all-black mask lets the whole sprite square
        // show.
        std::filesystem::create_directory(Native("logo"));
        WriteBmp(Native("logo/logo.bmp"), 300, 200, kSky);
        WriteBmp(Native("logo/v1.bmp"), 16, 16, kSprite);
        WriteBmp(Native("logo/v2.bmp"), 16, 16, RGB(0, 0, 0));
        // The length 16 is given because the text contains zero bytes, at which a plain C string
        // would end. This header alone is enough for the open to succeed in the tests.
        std::ofstream(Native("logo/start.wav"), std::ios::binary)
            << std::string("RIFF\x24\0\0\0WAVEfmt ", 16);
        std::ofstream(Native("logo/text.wav"), std::ios::binary) << "not a sound at all";
        // The recorded sound calls are shared by all tests, so they are cleared before and after
        // each one.
        winport::ClearMciCalls();
    }
    void TearDown() override {
        winport::ClearMciCalls();
        DialogFolderTest::TearDown();
    }
    // A logo window made as its owner makes it; the window deletes itself.
    CLogoWnd* Show(const char* sound, int duration = 4000, const char* picture = "logo\\logo.bmp") {
        CString path = Path(picture);
        CLogoWnd* logo = new CLogoWnd(path, duration);
        // Set before CreateEx, because the sound is opened while the window is being created.
        logo->m_strSound = sound[0] ? Path(sound) : CString();
        // The 10 by 10 size is only a start; the window takes the size of its picture.
        EXPECT_TRUE(
            logo->CreateEx(0, nullptr, "logo", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
        return logo;
    }
    static std::vector<UINT> Commands() {
        std::vector<UINT> out;
        for (const winport::MciCall& c : winport::MciCalls())
            out.push_back(c.command);
        return out;
    }
};

// With 4000 ms to live the sprite flies for the first 2000 and then rests. Position and size
// change linearly: x from 0 to 172, y from 184 to 64, size from 16 to 64. At 500 ms, a quarter of
// the way, that is x 43, y 154 and size 28.
TEST_F(LogoTest, SpriteFliesGrowsLandsAndTheWindowGoesWhenItsTimeIsUp) {
    winport::FakeClock clock;
    CLogoWnd* logo = Show("logo\\start.wav");
    // Kept apart from the object, which is gone once the window closes; the handle can still be
    // tested then.
    const HWND hwnd = logo->m_hWnd;
    CRect client;
    logo->GetClientRect(client);
    EXPECT_EQ(client.Size(), CSize(300, 200));
    logo->SendMessage(WM_PAINT);

    struct Step {
        int elapsed, x, y, size, landed;
    } steps[] = {{500, 43, 154, 28, 0},
                 {1000, 86, 124, 40, 0},
                 {1500, 129, 94, 52, 0},
                 {2000, 172, 64, 64, 1},
                 {3500, 172, 64, 64, 1}};
    int now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.elapsed);
        // The steps hold times since the start, so only the difference from the previous step is
        // pumped.
        winport::PumpFor((DWORD)(s.elapsed - now));
        now = s.elapsed;
        // Must stop the test: the checks below read members of an object that deletes itself with
        // its window.
        ASSERT_TRUE(::IsWindow(hwnd));
        EXPECT_EQ(logo->m_nElapsed, s.elapsed);
        EXPECT_EQ(logo->m_nSpriteX, s.x);
        EXPECT_EQ(logo->m_nSpriteY, s.y);
        EXPECT_EQ(logo->m_nSpriteWidth, s.size);
        EXPECT_EQ(logo->m_nSpriteHeight, s.size);
        EXPECT_EQ(logo->m_bLanded, s.landed);
    }
    // The landed sprite over the picture; where it flew before, the picture is back.
    CClientDC dc(logo);
    // The centre of the landed sprite, which covers 64 pixels each way from (172, 64).
    EXPECT_EQ(dc.GetPixel(172 + 32, 64 + 32), kSprite);
    // (53, 164) lay inside the sprite at 500 ms and lies outside it after landing.
    EXPECT_EQ(dc.GetPixel(43 + 10, 154 + 10), kSky);
    EXPECT_EQ(dc.GetPixel(10, 10), kSky);
    EXPECT_TRUE(
        SaveBitmapPng(::GetWindowClientBitmap(hwnd), (::testing::TempDir() + "sharedui_logo.png").c_str()));

    // 3500 + 500 reaches the 4000 ms of the window's life.
    winport::PumpFor(500);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(Commands(), (std::vector<UINT>{MCI_OPEN, MCI_PLAY, MCI_STOP, MCI_CLOSE}));
    const auto calls = winport::MciCalls();
    // MCI_WAIT makes the open finish before it returns, so its result and device are known when
    // play is sent.
    EXPECT_EQ(calls[0].flags, (DWORD_PTR)(MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT | MCI_WAIT));
    EXPECT_EQ(calls[0].result, 0u);
    // The start position counts only when this flag is set.
    EXPECT_EQ(calls[1].flags & MCI_FROM, (DWORD_PTR)MCI_FROM);
    EXPECT_EQ(calls[1].from, 0u);
    EXPECT_EQ(calls[1].device, calls[0].device);
    EXPECT_EQ(calls[3].result, 0u);
}

TEST_F(LogoTest, EnterOrAClickEndsTheWindow) {
    CLogoWnd* byKey = Show("");
    const HWND keyed = byKey->m_hWnd;
    // Other keys must leave the window open; 13 below is the Enter key.
    winport::user::PressKey(keyed, 'A');
    EXPECT_TRUE(::IsWindow(keyed));
    winport::user::PressKey(keyed, 13);
    EXPECT_FALSE(::IsWindow(keyed));

    CLogoWnd* byClick = Show("");
    const HWND clicked = byClick->m_hWnd;
    winport::user::ClickAt(clicked, {20, 20});
    EXPECT_FALSE(::IsWindow(clicked));
    // No sound was named: nothing was opened, played, stopped or closed.
    EXPECT_TRUE(winport::MciCalls().empty());
}

// A failed open suppresses only the play command; stop and close are still sent when the window
// goes.
TEST_F(LogoTest, ASoundThatCannotBeOpenedIsNotPlayed) {
    for (const char* sound : {"logo\\text.wav", "logo\\missing.wav"}) {
        SCOPED_TRACE(sound);
        winport::ClearMciCalls();
        CLogoWnd* logo = Show(sound);
        logo->DestroyWindow();
        EXPECT_EQ(Commands(), (std::vector<UINT>{MCI_OPEN, MCI_STOP, MCI_CLOSE}));
        EXPECT_NE(winport::MciCalls()[0].result, 0u);
    }
    // The calls are cleared on each pass, so these belong to the last sound, the missing file.
    EXPECT_EQ(winport::MciCalls()[0].result, (MCIERROR)MCIERR_FILE_NOT_FOUND);
}

TEST_F(LogoTest, MissingPicturesGiveAnEmptyWindowAndNoSprite) {
    // Without the mask the sprite still loads but is not drawn: at 500 ms the point checked below
    // would be inside it, yet it shows the picture.
    std::filesystem::remove(Native("logo/v2.bmp"));
    winport::FakeClock clock;
    CLogoWnd* logo = Show("");
    EXPECT_NE(logo->m_hSprite, nullptr);
    EXPECT_EQ(logo->m_hMask, nullptr);
    const HWND hwnd = logo->m_hWnd;
    winport::PumpFor(500);
    CClientDC dc(logo);
    EXPECT_EQ(dc.GetPixel(43 + 10, 154 + 10), kSky);
    logo->DestroyWindow();
    EXPECT_FALSE(::IsWindow(hwnd));

    CLogoWnd* none = Show("", 4000, "logo\\nothing.bmp");
    EXPECT_EQ(none->m_hPicture, nullptr);
    CRect client;
    none->GetClientRect(client);
    EXPECT_TRUE(client.IsRectEmpty());
    none->DestroyWindow();
}

// Button i ends a row when i + 1 is a multiple of the columns. Seven buttons in 3 columns give 2
// and 5; button 6 stands in an unfinished row and is not marked. Zero columns mark none.
TEST(PaletteBar, ColumnsMarkTheRowEnds) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame"));
    CPaletteBar bar;
    EXPECT_EQ(bar.GetColumns(), 2u);
    EXPECT_EQ(bar.m_cxLeftBorder, 1);
    EXPECT_EQ(bar.m_cyBottomBorder, 1);
    ASSERT_TRUE(bar.Create(&frame));
    const UINT ids[] = {101, 102, 103, 104, 105, 106, 107};
    ASSERT_TRUE(bar.SetButtons(ids, 7));
    struct Case {
        UINT columns;
        std::vector<int> ends;
    } cases[] = {{3, {2, 5}}, {2, {1, 3, 5}}, {1, {0, 1, 2, 3, 4, 5, 6}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        // The same bar is reused, so marks of the previous layout must go: from 3 to 2 columns,
        // button 2 loses its mark.
        bar.SetColumns(c.columns);
        EXPECT_EQ(bar.GetColumns(), c.columns);
        std::vector<int> ends;
        for (int i = 0; i < bar.GetCount(); ++i)
            if (bar.GetButtonStyle(i) & TBBS_WRAPPED)
                ends.push_back(i);
        EXPECT_EQ(ends, c.ends);
    }
    frame.DestroyWindow();
}

TEST(ProcStatusBar, PaintsNoFrame) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame"));
    CProcStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ::WindowStartRecording(bar.m_hWnd, TRUE);
    ::WindowClearRecordedCalls(bar.m_hWnd);
    // The 1 stands for the whole window frame. The message must count as handled, returning 0,
    // without a single drawing call.
    EXPECT_EQ(bar.SendMessage(WM_NCPAINT, 1, 0), 0);
    EXPECT_TRUE(::WindowRecordedCalls(bar.m_hWnd).empty());
    ::WindowStopRecording(bar.m_hWnd);
    frame.DestroyWindow();
}

} // namespace
