/*
 * Checks font enumeration and the layout of toolbar items against fixed expectations. For fonts, a
 * callback gathers what each enumeration reports into a record passed through lParam, and the test
 * then looks up families and character sets there. Each enumeration gets a fresh record, while one
 * LOGFONT is reused and changed between them, so a filter left in it carries over to the next. The
 * toolbar test stands apart and shares none of this.
 */
#include "winport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

struct Seen {
    std::map<std::string, std::set<int>> sets;
    int calls = 0;
    int stopAfter = 0;
};

// The count is raised before the comparison, so it starts at 1 and a stopAfter of 0 never ends the
// enumeration.
int CALLBACK Collect(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM lParam) {
    Seen& seen = *reinterpret_cast<Seen*>(lParam);
    seen.sets[lf->lfFaceName].insert(lf->lfCharSet);
    EXPECT_EQ(type, (DWORD)TRUETYPE_FONTTYPE);
    EXPECT_GT(tm->tmHeight, 0);
    EXPECT_EQ(tm->tmCharSet, lf->lfCharSet);
    return ++seen.calls == seen.stopAfter ? 0 : 1;
}

// The Debian fonts of the build: DejaVu (Western, Cyrillic, Greek; no Chinese) and WenQuanYi Zen Hei,
// listed under its simplified Chinese name with the Chinese sets.
TEST(FontEnum, FamiliesWithTheCharacterSetsTheirCoverageGives) {
    // Face names arrive as bytes in the ANSI code page, so the UTF-8 literal is converted before
    // it serves as a map key.
    const std::string zenHei = winport::Utf8ToAcpString("文泉驿正黑");
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    Seen all;
    EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, Collect, (LPARAM)&all, 0), 1);
    ASSERT_TRUE(all.sets.count("DejaVu Sans"));
    EXPECT_TRUE(all.sets["DejaVu Sans"].count(ANSI_CHARSET));
    EXPECT_TRUE(all.sets["DejaVu Sans"].count(RUSSIAN_CHARSET));
    EXPECT_FALSE(all.sets["DejaVu Sans"].count(GB2312_CHARSET));
    ASSERT_TRUE(all.sets.count(zenHei));
    EXPECT_TRUE(all.sets[zenHei].count(GB2312_CHARSET));
    EXPECT_TRUE(all.sets[zenHei].count(CHINESEBIG5_CHARSET));
    EXPECT_FALSE(all.sets.count("WenQuanYi Zen Hei"));

    // One character set only; one face by any of its names; a callback that answers 0 ends it.
    Seen chinese;
    lf.lfCharSet = GB2312_CHARSET;
    EnumFontFamiliesEx(nullptr, &lf, Collect, (LPARAM)&chinese, 0);
    EXPECT_TRUE(chinese.sets.count(zenHei));
    EXPECT_FALSE(chinese.sets.count("DejaVu Sans"));
    Seen one;
    lf.lfCharSet = DEFAULT_CHARSET;
    strcpy(lf.lfFaceName, "wenquanyi zen hei");
    EnumFontFamiliesEx(nullptr, &lf, Collect, (LPARAM)&one, 0);
    ASSERT_EQ(one.sets.size(), 1u);
    EXPECT_EQ(one.sets.begin()->first, zenHei);
    Seen stopped;
    stopped.stopAfter = 2;
    // Empties the face name left by the search above, so that all families are listed again and a
    // second call can happen.
    lf.lfFaceName[0] = 0;
    // The result is the callback's last answer: 1 after the first font, 0 after the second, which
    // ends it.
    EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, Collect, (LPARAM)&stopped, 0), 0);
    EXPECT_EQ(stopped.calls, 2);
}

TEST(ToolBarItems, SeparatorsTakeTheWidthTheirInfoGives) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 400, 40), nullptr, 0));
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    const UINT ids[] = {101, ID_SEPARATOR, 102, 103};
    bar.SetButtons(ids, 4);
    bar.SetButtonInfo(2, 102, TBBS_SEPARATOR, 96);
    CRect r;
    // Buttons are 23 wide and a plain separator 8, so item 1 ends at 23 + 8 = 31. Item 2, turned
    // into a separator of 96, ends at 31 + 96 = 127 and pushes the last button to 127..150.
    const struct { int index, left, right; } cases[] = {{0, 0, 23}, {1, 23, 31}, {2, 31, 127}, {3, 127, 150}};
    for (const auto& c : cases) {
        bar.GetItemRect(c.index, &r);
        EXPECT_EQ(r.left, c.left) << c.index;
        EXPECT_EQ(r.right, c.right) << c.index;
        EXPECT_EQ(r.Height(), 22);
    }
    UINT id, style;
    int image;
    // For a separator the image value carries its width.
    bar.GetButtonInfo(2, id, style, image);
    EXPECT_EQ(image, 96);
    EXPECT_TRUE(style & TBBS_SEPARATOR);
    parent.DestroyWindow();
}

} // namespace
