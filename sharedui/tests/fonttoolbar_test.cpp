// The font choice bar over a Font.ini of its own, user fonts written by the outline font writer, and
// the Debian fonts of the build (DejaVu, WenQuanYi Zen Hei) as the system's fonts.
#include "fonttoolbar.h"
#include "textbartest.h"
#include "../../platform/ingestor/tests/userfontwriter.h"

#include <filesystem>
#include <memory>

namespace {

// Control ids of the bar's five drop-down lists; the creation test uses them for both the list
// windows and their toolbar items.
constexpr int kCharSetList = 40035, kGroupList = 40027, kNameList = 40032, kHeightList = 40028,
              kWidthList = 40029;

// Builds a font bar over two small user fonts and a Font.ini that the fixture writes itself,
// beside the installed system fonts. The files must exist before MakeBar, since the groups, sets
// and size presets are checked right after creation. The bar's notifications are read back from
// m_view through Sent, and the font choice is kept in a parameter block between one bar and the
// next. The preview window is tested twice: attached to the name list, and alone, drawing into a
// bitmap whose pixels are counted.
class FontToolBarTest : public TextBarTest {
protected:
    void SetUp() override {
        TextBarTest::SetUp();
        std::filesystem::create_directory(Native("English/fonts"));
        // The outline is filled in before the fonts are written, since WriteFont passes a pointer
        // to it for all three characters.
        m_glyph.AddRectangle(CDPoint(5, 10), CDPoint(45, 80), 0);
        // "Zeta" is written before "Alpha" so that the sorted name list cannot come from the order
        // of writing.
        WriteFont("zeta.vfn", "Zeta");
        WriteFont("alpha.vfn", "Alpha");
        WriteIni(true);
    }
    void WriteFont(const char* file, const char* name) {
        ASSERT_TRUE(WriteUserFontFile(Path((std::string("English\\fonts\\") + file).c_str()),
                                      UserFontMetrics(100, 80), "Outline", name,
                                      {GB2312_CHARSET, RUSSIAN_CHARSET, 77},
                                      {{'A', 50, &m_glyph}, {'a', 50, &m_glyph}, {'1', 50, &m_glyph}}));
    }
    // The preset heights 50 and 100 become "5.0mm" and "10.0mm". Without user fonts the path
    // section stays empty, and the bar then has two groups instead of three.
    void WriteIni(bool withUserFonts) {
        std::string ini =
            "[CHARSET]\r\nWestern=0\r\nChinese GB2312=134\r\nChinese BIG5=136\r\nCyrillic=204\r\n"
            "[FONTHEIGHT]\r\nh1=50\r\nh2=100\r\n[FONT PATH]\r\n";
        if (withUserFonts)
            ini += std::string("p1=") + (LPCTSTR)Path("English\\fonts") + "\r\n";
        WriteText("English/Font.ini", ini);
    }
    std::unique_ptr<CFontToolBar> MakeBar() {
        auto bar = std::make_unique<CFontToolBar>();
        // EXPECT is needed here, as a fatal ASSERT cannot be used in a function that returns a
        // value. The caller destroys the window while the frame is still there.
        EXPECT_EQ(bar->CreateOwn(&m_frame), 1);
        return bar;
    }
    static std::vector<std::string> Texts(const CComboBox& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString t;
            list.GetLBText(i, t);
            out.push_back((LPCTSTR)t);
        }
        return out;
    }
    static void PressEnter(CComboBox& list, const char* text) {
        list.SetWindowText(text);
        MSG msg{list.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        // Enter is taken while messages are being translated, before dispatch; sending the key
        // straight to the list would pass that step by.
        AfxPreTranslateMessage(&msg);
    }
    CRingArray m_glyph;
};

TEST_F(FontToolBarTest, CreatedHiddenWithItsListsPresetsAndGroups) {
    auto bar = MakeBar();
    EXPECT_EQ(bar->GetDlgCtrlID(), 32882);
    EXPECT_EQ(bar->GetBarStyle(), 0x40002834u);
    EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
    for (int id : {kCharSetList, kGroupList, kNameList, kHeightList, kWidthList}) {
        CWnd* list = bar->GetDlgItem(id);
        ASSERT_NE(list, nullptr) << id;
        // Each list sits on its separator.
        CRect item, placed;
        bar->GetItemRect(bar->CommandToIndex(id), &item);
        list->GetWindowRect(&placed);
        bar->ScreenToClient(&placed);
        EXPECT_EQ(placed.left, item.left) << id;
        EXPECT_EQ(item.Width(), placed.Width()) << id;
    }
    // A preset of 50 tenths of a mm in both size lists, with its hundredths as item data; the sizes of
    // an empty block 18 (none stored yet) are 0 and were added at the top.
    for (CComboBox* list : {&bar->m_cmbFontHeight, &bar->m_cmbFontWidth}) {
        // Starting at -1 searches the list from its first entry.
        const int i = list->FindStringExact(-1, "5.0mm");
        ASSERT_GE(i, 0);
        EXPECT_EQ(list->GetItemData(i), 500u);
        EXPECT_EQ(list->GetItemData(list->FindStringExact(-1, "10.0mm")), 1000u);
    }
    EXPECT_EQ(Texts(bar->m_cmbFontGroup),
              (std::vector<std::string>{"System Chinese fonts", "System Western fonts", "Outline"}));
    EXPECT_EQ(bar->m_cmbFontGroup.GetItemData(2), (DWORD_PTR)FONT_GROUP_USER);
    // The four lines of the [CHARSET] section.
    EXPECT_EQ(GetFontCharSetTableSize(), 4);
    // Nothing stored: a Western system font is chosen and its sets come from the system.
    EXPECT_EQ(bar->m_cmbFontGroup.GetCurSel(), 1);
    EXPECT_GE(bar->m_cmbFontName.FindStringExact(-1, "DejaVu Sans"), 0);
    EXPECT_LT(bar->m_cmbFontName.FindStringExact(-1, winport::Utf8ToAcp("文泉驿正黑")), 0);
    bar->DestroyWindow();

    // The file is rewritten between the two bars, so the second one is created without a font
    // path.
    WriteIni(false);
    auto plain = MakeBar();
    EXPECT_EQ(plain->m_cmbFontGroup.GetCount(), 2);
    plain->DestroyWindow();
}

TEST_F(FontToolBarTest, TypedSizesTakeTheirEntryOrANewOneAtTheTop) {
    auto bar = MakeBar();
    m_view.sent.clear();
    // A typed height is also taken as the width: "12" becomes "12.0mm" with item data 1200 at the
    // top of both lists, and one message carries both numbers.
    PressEnter(bar->m_cmbFontHeight, "12");
    for (CComboBox* list : {&bar->m_cmbFontHeight, &bar->m_cmbFontWidth}) {
        CString top;
        list->GetLBText(0, top);
        EXPECT_STREQ(top, "12.0mm");
        EXPECT_EQ(list->GetItemData(0), 1200u);
        EXPECT_EQ(list->GetCurSel(), 0);
    }
    auto sent = Sent(WM_FONTATTRCHANGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, (WPARAM)FONTATTR_HEIGHT_WIDTH);
    EXPECT_EQ(sent[0].values, (std::vector<double>{12, 12}));

    // The text of an existing entry selects it; the typed text stays.
    const int before = bar->m_cmbFontHeight.GetCount();
    m_view.sent.clear();
    PressEnter(bar->m_cmbFontHeight, "5.0mm");
    EXPECT_EQ(bar->m_cmbFontHeight.GetCount(), before);
    EXPECT_EQ(bar->m_cmbFontHeight.GetCurSel(), bar->m_cmbFontHeight.FindStringExact(-1, "5.0mm"));
    sent = Sent(WM_FONTATTRCHANGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<double>{5, 5}));

    // The width list alone.
    m_view.sent.clear();
    PressEnter(bar->m_cmbFontWidth, "7.5");
    sent = Sent(WM_FONTATTRCHANGE);
    ASSERT_EQ(sent.size(), 1u);
    // A width typed alone is sent with its own code and a single value, and the height stays at 5.
    EXPECT_EQ(sent[0].wParam, (WPARAM)FONTATTR_WIDTH);
    EXPECT_EQ(sent[0].values, (std::vector<double>{7.5}));
    double h = 0, w = 0;
    bar->GetCurrFontSize(h, w);
    EXPECT_DOUBLE_EQ(h, 5);
    EXPECT_DOUBLE_EQ(w, 7.5);

    // A text that is no size and names no entry changes nothing.
    m_view.sent.clear();
    // "x" is no number and "-3" is negative; neither may reach the view.
    PressEnter(bar->m_cmbFontHeight, "x");
    PressEnter(bar->m_cmbFontWidth, "-3");
    EXPECT_TRUE(Sent(WM_FONTATTRCHANGE).empty());

    // Choosing a preset: height and width both, the width field showing its text.
    Choose(bar->m_cmbFontHeight, bar->m_cmbFontHeight.FindStringExact(-1, "10.0mm"));
    sent = Sent(WM_FONTATTRCHANGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<double>{10, 10}));
    CString widthText;
    bar->m_cmbFontWidth.GetWindowText(widthText);
    EXPECT_STREQ(widthText, "10.0mm");
    bar->DestroyWindow();
}

TEST_F(FontToolBarTest, UserGroupListsItsFontsSortedWithTheirOwnCharacterSets) {
    auto bar = MakeBar();
    Choose(bar->m_cmbFontGroup, 2);
    EXPECT_EQ(Texts(bar->m_cmbFontName), (std::vector<std::string>{"Alpha", "Zeta"}));
    // Changing the group fills the names but chooses none; the character sets and the message to
    // the view follow once a name is chosen.
    EXPECT_EQ(bar->m_cmbFontName.GetCurSel(), -1);
    m_view.sent.clear();
    Choose(bar->m_cmbFontName, 1);
    // Sets of the file that the table names (77 it does not), none of the system's.
    EXPECT_EQ(Texts(bar->m_cmbCharSet), (std::vector<std::string>{"Chinese GB2312", "Cyrillic"}));
    const auto sent = Sent(WM_FONTNAMECHANGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].font.szFontName, "Zeta");
    EXPECT_EQ(sent[0].font.nGroup, FONT_GROUP_USER);
    // The first of the font's sets that the table names becomes the current one.
    EXPECT_EQ(sent[0].font.nCharSet, GB2312_CHARSET);
    EXPECT_EQ(bar->m_wndShowFont.m_nGroup, 2);
    // For a user font the preview holds the path of its file; for a system font it holds the face
    // name.
    EXPECT_STREQ(bar->m_wndShowFont.m_strFont, Path("English\\fonts\\zeta.vfn"));

    // The choice and a typed size outlive the bar in block 18.
    PressEnter(bar->m_cmbFontHeight, "12");
    // Destroying the window is what the stored block depends on, so it comes before the read. Both
    // sizes are 12, because the typed height set the width as well.
    bar->DestroyWindow();
    CString file;
    GetSystemParaFileName(file);
    tagFONTCHOICE stored{};
    ASSERT_TRUE(ReadSystemPara(file, SYSPARA_FONT_CHOICE_BLOCK, &stored));
    EXPECT_EQ(stored.nGroup, FONT_GROUP_USER);
    EXPECT_STREQ(stored.szName, "Zeta");
    EXPECT_EQ(stored.nCharSet, GB2312_CHARSET);
    EXPECT_FLOAT_EQ(stored.fHeight, 12);
    EXPECT_FLOAT_EQ(stored.fWidth, 12);

    m_view.sent.clear();
    auto next = MakeBar();
    EXPECT_EQ(next->m_cmbFontGroup.GetCurSel(), 2);
    EXPECT_EQ(next->m_cmbFontName.GetCurSel(), next->m_cmbFontName.FindStringExact(-1, "Zeta"));
    EXPECT_EQ(next->m_cmbFontHeight.GetCurSel(), next->m_cmbFontHeight.FindStringExact(-1, "12.0mm"));
    // Restoring the choice also tells the view about the font, once, so the two start out in
    // agreement.
    ASSERT_EQ(Sent(WM_FONTNAMECHANGE).size(), 1u);
    next->DestroyWindow();

    // A stored user font that is no longer there selects nothing.
    strcpy(stored.szName, "Gone");
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_FONT_CHOICE_BLOCK, &stored));
    auto missing = MakeBar();
    EXPECT_EQ(missing->m_cmbFontGroup.GetCurSel(), -1);
    EXPECT_EQ(missing->m_cmbFontName.GetCurSel(), -1);
    missing->DestroyWindow();
}

TEST_F(FontToolBarTest, SystemFontsByCharacterSetAndFontRecords) {
    auto bar = MakeBar();
    const std::string zenHei = winport::Utf8ToAcpString("文泉驿正黑");
    // A set the current font lacks: the fonts that hold it, and the group of the first.
    EXPECT_EQ(bar->ChangeCharSet(GB2312_CHARSET), 1);
    EXPECT_EQ(bar->m_cmbFontGroup.GetCurSel(), 0);
    EXPECT_GE(bar->m_cmbFontName.FindStringExact(-1, zenHei.c_str()), 0);
    EXPECT_LT(bar->m_cmbFontName.FindStringExact(-1, "DejaVu Sans"), 0);
    EXPECT_EQ(bar->m_cmbCharSet.GetItemData(bar->m_cmbCharSet.GetCurSel()), (DWORD_PTR)GB2312_CHARSET);

    FONTSTRUCT font{};
    strcpy(font.szFontName, "DejaVu Sans");
    font.nGroup = FONT_GROUP_SYSTEM;
    font.nCharSet = RUSSIAN_CHARSET;
    bar->SetCurrFontInfo(font);
    // The same entry is chosen again to run the handler that loads the font's character sets.
    Choose(bar->m_cmbFontName, bar->m_cmbFontName.GetCurSel());
    FONTSTRUCT back{};
    bar->GetCurrFontInfo(back);
    EXPECT_STREQ(back.szFontName, "DejaVu Sans");
    EXPECT_EQ(back.nGroup, FONT_GROUP_SYSTEM);
    EXPECT_EQ(bar->m_cmbFontGroup.GetCurSel(), 1);
    EXPECT_EQ(Texts(bar->m_cmbCharSet), (std::vector<std::string>{"Western", "Cyrillic"}));
    // The font has the requested set, so it is kept; the first entry, Western, does not replace
    // it.
    EXPECT_EQ(back.nCharSet, RUSSIAN_CHARSET);

    // Sizes shown in the unit, and the buttons' messages.
    bar->SetCurrFontSize(3.26, 4);
    double h = 0, w = 0;
    bar->GetCurrFontSize(h, w);
    EXPECT_DOUBLE_EQ(h, 3.3);
    EXPECT_DOUBLE_EQ(w, 4);
    m_view.sent.clear();
    // This button is a switch: the first click sends 1 and the second 0. The other two send their
    // own messages.
    Click(*bar, 40021);
    Click(*bar, 40021);
    Click(*bar, 40054);
    Click(*bar, 40070);
    ASSERT_EQ(m_view.sent.size(), 4u);
    EXPECT_EQ(m_view.sent[0].lParam, 1);
    EXPECT_EQ(m_view.sent[1].lParam, 0);
    EXPECT_EQ(m_view.sent[2].message, (UINT)WM_TEXTBLOCKSPLIT);
    EXPECT_EQ(m_view.sent[3].message, (UINT)WM_TEXTDELINTERSECT);
    bar->DestroyWindow();
}

TEST_F(FontToolBarTest, PreviewFollowsTheDroppedDownNameList) {
    auto bar = MakeBar();
    CShowFontStyleWnd& preview = bar->m_wndShowFont;
    ASSERT_TRUE(preview.m_hWnd);
    EXPECT_EQ(bar->m_cmbFontName.m_pShowWnd, &preview);
    EXPECT_FALSE(preview.IsWindowVisible());
    bar->m_cmbFontName.ShowDropDown(TRUE);
    EXPECT_TRUE(preview.IsWindowVisible());
    CRect list, shown;
    bar->m_cmbFontName.GetWindowRect(&list);
    preview.GetWindowRect(&shown);
    EXPECT_EQ(shown.left, list.right);
    EXPECT_EQ(shown.Size(), CSize(240, 80));

    // Moving through the dropped list: the item under the cursor is previewed.
    const int serif = bar->m_cmbFontName.FindStringExact(-1, "DejaVu Serif");
    ASSERT_GE(serif, 0);
    bar->m_cmbFontName.SetCurSel(serif);
    CClientDC dc(&bar->m_cmbFontName);
    // The list asks its parent for colours when it repaints, and the preview is updated on that
    // request; sending it by hand stands for the repaint after the cursor has moved.
    bar->m_cmbFontName.SendMessage(WM_CTLCOLORLISTBOX, (WPARAM)dc.GetSafeHdc(),
                                   (LPARAM)bar->m_cmbFontName.m_hWnd);
    EXPECT_STREQ(preview.m_strFont, "DejaVu Serif");
    // A COLORREF holds blue in its highest byte, so this is blue text.
    EXPECT_EQ(dc.GetTextColor(), (COLORREF)0xFF0000);
    bar->m_cmbFontName.ShowDropDown(FALSE);
    EXPECT_FALSE(preview.IsWindowVisible());
    bar->DestroyWindow();
}

// An off-screen picture the size of the preview. It starts white, so pixels that were not painted
// differ from both the red sample and the yellow ground.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Canvas() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(240, 80, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 240, 80, RGB(255, 255, 255));
    }
    // The old bitmap goes back first: members are destroyed in reverse order, the bitmap before
    // the DC, and GDI does not delete a bitmap that is still selected.
    ~Canvas() { dc.SelectObject(old); }
    int Count(COLORREF c, CRect* box = nullptr) {
        int n = 0;
        // The box starts inside out so that the first match sets all four edges; without a match
        // it stays that way. Right and bottom lie one past the last pixel, which makes Width and
        // Height true sizes.
        CRect b(240, 80, 0, 0);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 240; ++x)
                if (dc.GetPixel(x, y) == c) {
                    ++n;
                    b.left = std::min<int>(b.left, x), b.top = std::min<int>(b.top, y);
                    b.right = std::max<int>(b.right, x + 1), b.bottom = std::max<int>(b.bottom, y + 1);
                }
        if (box)
            *box = b;
        return n;
    }
};

TEST_F(FontToolBarTest, PreviewFitsTheSampleRedOnLightYellow) {
    CShowFontStyleWnd preview;
    ASSERT_TRUE(preview.OwnCreate(&m_frame));
    CRect client;
    preview.GetClientRect(&client);
    EXPECT_EQ(preview.GetStyle() & (WS_POPUP | WS_DISABLED | WS_BORDER),
              (DWORD)(WS_POPUP | WS_DISABLED | WS_BORDER));

    const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 128);
    {
        preview.SetNewFontStyle("DejaVu Sans", FONT_SCRIPT_WESTERN, 1);
        Canvas canvas;
        preview.DrawFontSample(&canvas.dc, CRect(0, 0, 240, 80));
        CRect ink;
        // Exact pixel counts depend on how the glyphs are rendered, so these are loose lower
        // bounds.
        EXPECT_GT(canvas.Count(red, &ink), 500);
        EXPECT_GT(canvas.Count(yellow), 2000);
        // Fitted: the sample fills the window in one direction and is centred in the other.
        EXPECT_TRUE(ink.Width() >= 236 || ink.Height() >= 76) << ink.Width() << " x " << ink.Height();
        // Equal margins on opposite sides, within 3 pixels, mean the sample is centred.
        EXPECT_NEAR(ink.left, 240 - ink.right, 3);
        EXPECT_NEAR(ink.top, 80 - ink.bottom, 3);
        EXPECT_TRUE(SaveDCPng(canvas.dc.m_hDC, (::testing::TempDir() + "sharedui_font_preview.png").c_str()));
    }
    {
        // A user font: the view is asked to close its font file first.
        preview.SetNewFontStyle(Path("English\\fonts\\alpha.vfn"), FONT_SCRIPT_WESTERN, 2);
        m_view.sent.clear();
        Canvas canvas;
        preview.DrawFontSample(&canvas.dc, CRect(0, 0, 240, 80));
        EXPECT_EQ(Sent(WM_CLOSEUSERFONTFILE).size(), 1u);
        EXPECT_GT(canvas.Count(red), 1000);
        EXPECT_GT(canvas.Count(yellow), 100);
    }
    {
        // A missing user font: the message only, nothing filled.
        preview.SetNewFontStyle(Path("English\\fonts\\gone.vfn"), FONT_SCRIPT_WESTERN, 2);
        Canvas canvas;
        preview.DrawFontSample(&canvas.dc, CRect(0, 0, 240, 80));
        EXPECT_EQ(canvas.Count(red) + canvas.Count(yellow), 0);
        // Some pixels are no longer white, though none is pure red or yellow: that is the drawn
        // message.
        EXPECT_LT(canvas.Count(RGB(255, 255, 255)), 240 * 80);
    }
    preview.DestroyWindow();
}

} // namespace
