/*
 * Writes colour blocks into the system parameter file of a temporary program folder and checks
 * what CColorManage then reports. Block 15 carries the colour set and block 17 the design palette;
 * a manager picks both up when it is constructed and reads them again on ReadColorPara. The cases
 * run from a consistent palette to impossible counts and finally a deleted file, where the
 * defaults must show.
 */
#include "ingestortest.h"

#include <cstring>

namespace {

class ColorManageTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        GetSystemParaFileName(m_path);
    }
    // count and current are stored as given, whatever the number of colours listed, so a test can
    // write a palette that contradicts itself. Entries not listed stay zero, which reads back as
    // black.
    void PutPalette(int32_t count, int32_t current, std::initializer_list<COLORREF> colors) {
        tagDesignPalette palette{};
        palette.nColorNum = count;
        palette.nCurrIndex = current;
        int i = 0;
        for (COLORREF c : colors)
            palette.crColor[i++] = c;
        ASSERT_TRUE(WriteSystemPara(m_path, 17, &palette));
    }
    CString m_path;
};

TEST_F(ColorManageTest, ColoursComeFromBlocksFifteenAndSeventeen) {
    tagCOLORSET set{};
    for (int i = 0; i < COLORSET_ENTRIES; i++)
        set.crColor[i] = RGB(i, 2 * i, 3 * i);
    ASSERT_TRUE(WriteSystemPara(m_path, 15, &set));
    // The second colour has a high byte set: GetRGBColor and GetSlctColor must drop it, while
    // GetSrcRGBColor must keep it.
    PutPalette(3, 1, {RGB(1, 2, 3), 0x02000000u | RGB(200, 100, 50), RGB(9, 9, 9)});

    CColorManage colors;
    EXPECT_EQ(memcmp(colors.GetColorSetPtr(), &set, sizeof set), 0);
    EXPECT_EQ(colors.GetColorSetPtr()->crColor[COLORSET_GUIDE], RGB(13, 26, 39));
    EXPECT_EQ(colors.GetRGBColorNumbers(), 3);
    EXPECT_EQ(colors.GetDesignPalette()->nCurrIndex, 1);
    struct Case {
        int index;
        COLORREF rgb;
    };
    // An index outside the palette gives its first colour.
    for (const Case& c : {Case{0, RGB(1, 2, 3)}, Case{1, RGB(200, 100, 50)}, Case{2, RGB(9, 9, 9)},
                          Case{3, RGB(1, 2, 3)}, Case{-1, RGB(1, 2, 3)}, Case{255, RGB(1, 2, 3)}})
        EXPECT_EQ(colors.GetRGBColor(nullptr, c.index), c.rgb) << c.index;
    EXPECT_EQ(colors.GetSrcRGBColor(nullptr, 1), 0x02000000u | RGB(200, 100, 50)); // as stored
    EXPECT_EQ(colors.GetSlctColor(), RGB(200, 100, 50));

    // The manager already exists here, so the new block shows only after ReadColorPara. Current
    // index 7 is past the count of 2, so the selection falls back to entry 0.
    PutPalette(2, 7, {RGB(4, 4, 4), RGB(5, 5, 5)});
    EXPECT_TRUE(colors.ReadColorPara());
    EXPECT_EQ(colors.GetRGBColorNumbers(), 2);
    EXPECT_EQ(colors.GetSlctColor(), RGB(4, 4, 4)); // a current index outside the palette
}

TEST_F(ColorManageTest, EmptyDamagedAndMissingPalettes) {
    PutPalette(0, 0, {RGB(7, 7, 7)});
    CColorManage empty;
    EXPECT_EQ(empty.GetRGBColorNumbers(), 0);
    EXPECT_EQ(empty.GetRGBColor(nullptr, 0), RGB(0, 0, 0));
    EXPECT_EQ(empty.GetSlctColor(), RGB(0, 0, 0));

    PutPalette(100000, 0, {RGB(7, 7, 7)});
    CColorManage tooMany;
    EXPECT_EQ(tooMany.GetRGBColorNumbers(), DESIGN_PALETTE_MAX);
    EXPECT_EQ(tooMany.GetRGBColor(nullptr, 255), RGB(0, 0, 0)); // in range, never past the record

    PutPalette(-5, 0, {RGB(7, 7, 7)});
    EXPECT_EQ(CColorManage().GetRGBColorNumbers(), 0);

    DeleteFile(m_path);
    CColorManage defaults;
    EXPECT_FALSE(defaults.ReadColorPara());
    // Neither record is initialised here, so the byte comparisons hold only if the GetDefault
    // calls fill them completely.
    tagCOLORSET set;
    tagDesignPalette palette;
    CColorManage::GetDefaultColorSet(set);
    CColorManage::GetDefaultPalette(palette);
    EXPECT_EQ(memcmp(defaults.GetColorSetPtr(), &set, sizeof set), 0);
    EXPECT_EQ(memcmp(defaults.GetDesignPalette(), &palette, sizeof palette), 0);
    EXPECT_GT(defaults.GetRGBColorNumbers(), 0);
}

} // namespace
