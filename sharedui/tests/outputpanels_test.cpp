// The cutter and platform output panels: the page count, the block fields, the messages to the view,
// the records kept when a panel goes, the material list and the more sheet.
#include "dialogtestdir.h"
#include "dlginputpassword.h"
#include "dlglmtset.h"
#include "outputpanels.h"
#include "userrecorder.h"

namespace {

// Plays the output view: keeps the block, answers the panel's messages and records them.
class OutputView : public CWnd {
public:
    // Messages are kept in order of arrival. Tests clear the list before a step when they want to
    // count what that step alone sends.
    std::vector<UserMessage> sent;
    CDRect refreshed{0, 0, 120, 80};
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // lParam must point to a CDRect, and the panel passes its own m_rcExtent. Writing through
        // it means that after this message the panel counts pages for 120 x 80, whatever extent it
        // was opened with.
        if (message == WM_CUTDATAPARACHANGE) {
            *reinterpret_cast<CDRect*>(lParam) = refreshed;
        }
        // Messages from WM_USER up to 0x7FFF are recorded and answered with 1 without reaching
        // CWnd; everything else is handled as usual.
        if (message >= WM_USER && message < 0x8000) {
            sent.push_back({message, wParam, lParam});
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class OutputPanelTest : public DialogFolderTest {
protected:
    void SetUp() override {
        DialogFolderTest::SetUp();
        ASSERT_TRUE(m_frame.Create(nullptr, "main"));
        // The panel sends some messages to the application's main window and not to its view.
        // Making m_frame that window lets the tests see them in m_frame.sent.
        m_app.m_pMainWnd = &m_frame;
        ASSERT_TRUE(
            m_view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &m_frame, 1));
        // A plain memset puts every field and reserved byte at zero, so a test sets only what it
        // needs.
        memset(&m_para, 0, sizeof m_para);
    }
    void TearDown() override {
        // The application object outlives m_frame, as members are destroyed in reverse order, so
        // the pointer is cleared here first.
        m_app.m_pMainWnd = nullptr;
        DialogFolderTest::TearDown();
    }
    template <class Panel> void Open(Panel& panel, double w, double h) {
        // Block, extent and owner must be set before Create, because the panel fills its fields
        // and counts the pages while it is being created. The panel works on the fixture's m_para
        // directly, so what it stores can be read there.
        panel.m_pPara = &m_para;
        panel.m_rcExtent = CDRect(0, 0, w, h);
        panel.m_pOwner = &m_view;
        ASSERT_TRUE(panel.Create(Panel::IDD_VALUE, &m_view));
    }
    static bool Enabled(CWnd& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static CString TextOf(CWnd& w) {
        CString text;
        w.GetWindowText(text);
        return text;
    }

    CWinApp m_app;
    RecordingUserFrame m_frame;
    OutputView m_view;
    tagNEW2DCUTOUTPARA m_para;
};

// This adds only the dialog id that Open needs as Panel::IDD_VALUE; the behaviour is that of the
// base class.
struct CutPanel : CDlg2DOutSet {
    static constexpr UINT IDD_VALUE = IDD_2D_OUT_SET;
};
struct PlatPanel : CDlgPlatOutSet {
    static constexpr UINT IDD_VALUE = IDD_PLAT_OUT_SET;
};

TEST(OutputPages, CountAlongBothSides) {
    // Each side is divided by the sheet's side and rounded up, and the two numbers are multiplied:
    // 250 x 150 on 100 x 100 is 3 x 2 = 6. Turned, 250 x 150 on 100 x 200 is 150 by 100 and 250 by
    // 200, so 2 x 2 = 4. A sheet side of 0, or one as small as 0.00001, gives 0 pages.
    const struct {
        double W, H, mw, mh;
        bool turned;
        UINT pages;
    } cases[] = {
        {250, 150, 100, 100, false, 6},        {300, 100, 100, 100, false, 3}, // a rest of 0 adds no page
        {300.000005, 100, 100, 100, false, 3},                                 // nor one within the margin
        {300.00004, 100, 100, 100, false, 3}, // nor both edges' widening of a drawing that fills them
        {300.001, 100, 100, 100, false, 4},    {250, 150, 100, 200, true, 4}, // turned: H by mw, W by mh
        {250, 150, 200, 100, true, 3},         {250, 150, 0, 100, false, 0},
        {250, 150, 100, 0.00001, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountOutputPages(c.W, c.H, c.mw, c.mh, c.turned), c.pages) << c.W << " " << c.mw;
}

TEST_F(OutputPanelTest, PageRecountWhenTheCutterPanelOpens) {
    // 150 x 80 on 100 x 200 would take two pages upright but one when turned (80 by 100, 150 by
    // 200), so the panel ticks the rotation itself. The page controls are enabled only in the
    // cases with more than one page.
    const struct {
        double W, H;
        float mw, mh;
        UINT pages;
        bool turned, enabled;
    } cases[] = {
        {250, 150, 100, 100, 6, false, true}, {300, 100, 100, 100, 3, false, true},
        {90, 90, 100, 100, 1, false, false},  {150, 80, 100, 200, 1, true, false}, // fits only turned
        {250, 150, 0, 100, 0, false, false},                                       // no material
    };
    for (const auto& c : cases) {
        m_para.fMaterialWidth = c.mw;
        m_para.fMaterialHeight = c.mh;
        // The block is shared by all cases, so the flag is cleared each time; a tick seen below is
        // then the panel's own choice.
        m_para.bRotate = 0;
        CutPanel panel;
        Open(panel, c.W, c.H);
        EXPECT_EQ(panel.GetDlgItemInt(IDC_OUT_PAGE_COUNT), c.pages) << c.W << " " << c.mw;
        EXPECT_EQ(panel.IsDlgButtonChecked(IDC_OUT_ROTATE) != 0, c.turned) << c.W;
        for (int id : {IDC_OUT_ALL, IDC_OUT_PAGE_COUNT, IDC_OUT_PAGE_TEXT, 1280})
            EXPECT_EQ(Enabled(panel, id), c.enabled) << c.W << " " << id;
        panel.DestroyWindow();
    }
}

TEST_F(OutputPanelTest, CutterFieldsAndMessages) {
    // A colour index that is not negative opens the panel with check 1238 ticked.
    m_para.nColorIndex = 3;
    m_para.fMaterialWidth = 100;
    m_para.fMaterialHeight = 100;
    m_para.nRadio1273 = 1;
    strcpy(m_para.szPageText, "1-2");
    // The pattern here and the 777 below mark bytes that the panel has to leave alone; they are
    // compared again after Start.
    memset(m_para.reserved204, 0x5A, sizeof m_para.reserved204);
    m_para.nStartPointPos = 777;
    CutPanel panel;
    Open(panel, 250, 150);
    EXPECT_TRUE(panel.IsDlgButtonChecked(1238));
    EXPECT_TRUE(panel.IsDlgButtonChecked(RadioButtonId(1273, 1)));
    EXPECT_TRUE(Enabled(panel, IDC_OUT_PAGE_TEXT));

    winport::user::Click(&panel, 1238); // colour check off: -1, the view is told
    EXPECT_EQ(m_para.nColorIndex, -1);
    ASSERT_EQ(m_view.sent.size(), 1u);
    EXPECT_EQ(m_view.sent[0].msg, (UINT)WM_CUTDATAPARACHANGE);
    EXPECT_EQ(m_view.sent[0].lParam, (LPARAM)&panel.m_rcExtent);
    // 120 needs two sheets of 100 and 80 needs one, so the count falls from the 6 of the opening
    // extent to 2.
    EXPECT_EQ(panel.GetDlgItemInt(IDC_OUT_PAGE_COUNT), 2u); // the view's new 120 x 80 extent
    winport::user::Click(&panel, 1238);
    // Ticking the check again gives index 1 and not the 3 the block was loaded with.
    EXPECT_EQ(m_para.nColorIndex, 1);
    EXPECT_TRUE(m_frame.sent.empty());

    winport::user::Click(&panel, IDC_OUT_ALL);
    EXPECT_FALSE(Enabled(panel, IDC_OUT_PAGE_TEXT));
    winport::user::Click(&panel, 1280);
    // Check 1280 tells the main window, whereas the colour check told the view.
    ASSERT_EQ(m_frame.sent.size(), 1u);
    EXPECT_EQ(m_frame.sent[0].msg, (UINT)WM_CUTPAGESCHANGE);
    EXPECT_EQ(m_para.bCheck1280, 1);
    EXPECT_EQ(m_para.bOutputAll, 1);
    // The view answers with its own page count in wParam, and the panel shows it as it is.
    EXPECT_EQ(panel.SendMessage(WM_PAGENUMBER, 9, 0), 1);
    EXPECT_EQ(panel.GetDlgItemInt(IDC_OUT_PAGE_COUNT), 9u);

    winport::user::Type(&panel, IDC_OUT_PAGE_TEXT, "3,5");
    m_view.sent.clear();
    winport::user::Click(&panel, IDC_OUT_START);
    ASSERT_EQ(m_view.sent.size(), 1u);
    EXPECT_EQ(m_view.sent[0].msg, (UINT)WM_PREPARECUTDATA);
    // The view gets a pointer to the panel's progress control, so the panel must stay alive while
    // the message is handled.
    EXPECT_EQ(m_view.sent[0].lParam, (LPARAM)&panel.m_progress);
    EXPECT_STREQ(m_para.szPageText, "3,5");
    EXPECT_EQ(m_para.nRadio1273, 1);
    EXPECT_EQ(m_para.nStartPointPos, 777); // bytes the panel does not own stay
    EXPECT_EQ(m_para.reserved204[11], 0x5A);

    // Enter in the width edit is swallowed, reads the size and recounts.
    winport::user::Type(&panel, IDC_OUT_WIDTH, "50");
    // The messages are built by hand and given straight to PreTranslateMessage. Both the press and
    // the release of the key have to be swallowed.
    MSG down{panel.GetDlgItem(IDC_OUT_WIDTH)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    MSG up = down;
    up.message = WM_KEYUP;
    EXPECT_TRUE(panel.PreTranslateMessage(&down));
    EXPECT_TRUE(panel.PreTranslateMessage(&up));
    EXPECT_FLOAT_EQ(panel.m_fWidth, 50.0f);
    // Counted from the sizes, 120 x 80 on 50 x 100 would be 3.
    EXPECT_EQ(panel.GetDlgItemInt(IDC_OUT_PAGE_COUNT), 9u); // check 1280 keeps the view's count
    panel.DestroyWindow();

    CDlg2DOutSet again; // the record written when the panel went
    EXPECT_EQ(again.m_bColor, 1);
    EXPECT_EQ(again.m_bCheck1280, 1);
    EXPECT_FLOAT_EQ(again.m_fWidth, 50.0f);
    EXPECT_EQ(again.m_nPageCount, 9u);
    EXPECT_EQ(again.m_strPageText, CString("3,5"));
    EXPECT_EQ(again.m_nRadio1233, 0);
    EXPECT_EQ(again.m_nRadio1273, 1);
}

TEST_F(OutputPanelTest, SheetLengthsOutsideTheRangeAreRefusedWithAMessage) {
    m_para.fMaterialWidth = 200;
    m_para.fMaterialHeight = 150;
    CutPanel panel;
    Open(panel, 400, 150);
    ASSERT_EQ(panel.GetDlgItemInt(IDC_OUT_PAGE_COUNT), 2u);
    // Both ends of the range are taken. 1e40 is too large for a float, nan compares false with
    // every limit, and abc is no number at all, so for it only the number of messages is checked
    // and not the text.
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {
        {"0.5", false}, {"0", false},   {"-5", false},  {"1e-30", false}, {"20000", false}, {"1e40", false},
        {"nan", false}, {"inf", false}, {"abc", false}, {"1", true},      {"10000", true},  {"200", true},
    };
    // The last length taken. After a refusal the panel and the block must both still hold it.
    float good = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        winport::user::ClearMessageBoxes();
        m_view.sent.clear();
        // Typed and left (the edit reads the size when it loses the focus), then Start.
        winport::user::Type(&panel, IDC_OUT_WIDTH, c.typed);
        // Type has already moved the focus away, so the length has been read once before this
        // click. Start must send nothing while the edit still holds a refused text.
        winport::user::Click(&panel, IDC_OUT_START);
        const auto boxes = winport::user::MessageBoxes();
        if (c.taken) {
            good = (float)atof(c.typed);
            EXPECT_TRUE(boxes.empty());
            ASSERT_EQ(m_view.sent.size(), 1u);
            EXPECT_EQ(m_view.sent[0].msg, (UINT)WM_PREPARECUTDATA);
        } else {
            ASSERT_EQ(boxes.size(), 1u); // on leaving the edit; Start does not repeat it
            EXPECT_TRUE(m_view.sent.empty());
            if (strcmp(c.typed, "abc") != 0) {
                EXPECT_EQ(boxes[0].text, "Please enter a sheet length from 1 mm to 10000 mm.");
            }
            // The count still follows the last good width: 400 on 200 and 150 on 150 give 2 pages.
            EXPECT_EQ(panel.GetDlgItemInt(IDC_OUT_PAGE_COUNT), CountOutputPages(400, 150, good, 150, false));
            // Start once more: the user hears it again.
            winport::user::Click(&panel, IDC_OUT_START);
            EXPECT_EQ(winport::user::MessageBoxes().size(), 2u);
            EXPECT_TRUE(m_view.sent.empty());
        }
        EXPECT_FLOAT_EQ(panel.m_fWidth, good);
        EXPECT_FLOAT_EQ(m_para.fMaterialWidth, good);
    }
    // Closing with a refused length keeps the last good one in the record, without asking again.
    winport::user::Type(&panel, IDC_OUT_WIDTH, "0.001");
    // 0.001 is below 1 mm. The message comes on leaving the edit and is cleared, so any box found
    // after DestroyWindow would come from closing.
    EXPECT_EQ(winport::user::MessageBoxes().size(), 1u); // typed, then left
    winport::user::ClearMessageBoxes();
    panel.DestroyWindow();
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    CDlg2DOutSet again;
    // The last case took 200, so the record must hold that and not 0.001.
    EXPECT_FLOAT_EQ(again.m_fWidth, good);
}

// The options change the length unit while a panel stays open: Start cuts the sheets the panel showed,
// a size typed is taken in the unit it was typed in, and the panel's sizes show in the new unit from the
// next time it shows them (a material chosen from the list).
TEST_F(OutputPanelTest, AChangeOfUnitsWhileThePanelIsOpenCutsTheSheetsShown) {
    CString file;
    GetSystemParaFileName(file);
    // Rewrites the unit record in the file, as the options would. The open panel is told nothing
    // about it.
    auto storeUnit = [&](double factor, int decimals, const char* label) {
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        unit.dFactor = factor;
        unit.nDecimals = decimals;
        strcpy(unit.szLabel, label);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
    };
    tagMATERIALSIZELIST sizes{};
    sizes.entry[0] = {"Small", 100, 50, 1};
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_MATERIAL_SIZE_BLOCK, &sizes));
    // The width 200.125 shows as 200.13 with two decimals, so a sheet read back from the text
    // would be off by 0.005 mm; the untouched cases expect exactly 200.125. After a material is
    // chosen the new unit counts: 5 in is 5 x 25.4 = 127 mm, and the 100 mm entry shows as 10 cm.
    struct Case {
        const char* name;
        bool plat;
        const char* typedBefore;        // typed into the width while millimetres show (or nullptr)
        int changes;                    // 1: inches; 2: inches, then centimetres
        bool material;                  // after the changes, the material list's entry is chosen
        const char* typedAfter;         // then typed into the width (or nullptr)
        float width, height;            // the sheet Start cuts
        const char* shown, *label;      // the width's text and label at Start
        const char* refusal;            // the message for "0.01" typed after the changes
    } const cases[] = {
        {"untouched", false, nullptr, 1, false, nullptr, 200.125f, 150.0f, "200.13", "mm", nullptr},
        {"untouched, two changes", false, nullptr, 2, false, nullptr, 200.125f, 150.0f, "200.13", "mm", nullptr},
        {"platform, untouched", true, nullptr, 2, false, nullptr, 200.125f, 150.0f, "200.13", "mm", nullptr},
        {"typed before", false, "300", 1, false, nullptr, 300.0f, 150.0f, "300", "mm", nullptr},
        {"typed after", false, nullptr, 2, false, "30", 30.0f, 150.0f, "30", "mm", nullptr},
        {"refused after", false, nullptr, 1, false, nullptr, 200.125f, 150.0f, "200.13", "mm",
         "Please enter a sheet length from 1 mm to 10000 mm."},
        {"material, then typed", false, nullptr, 1, true, "5", 127.0f, 50.0f, "5", "in", nullptr},
        {"material, refused", false, nullptr, 2, true, nullptr, 100.0f, 50.0f, "10", "cm",
         "Please enter a sheet length from 0.1 cm to 1000 cm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is set back to millimetres before the panel is created, since the case before
        // left it at inches or centimetres.
        storeUnit(1, 2, "mm");
        winport::user::ClearMessageBoxes();
        m_view.sent.clear();
        memset(&m_para, 0, sizeof m_para);
        m_para.fMaterialWidth = 200.125f;
        m_para.fMaterialHeight = 150;
        CutPanel cut;
        PlatPanel plat;
        // Both panels are constructed but only one is opened; the rest of the loop works through
        // the common base class.
        COutSetPanel& panel = c.plat ? (COutSetPanel&)plat : (COutSetPanel&)cut;
        if (c.plat) {
            Open(plat, 600, 300);
        } else {
            Open(cut, 600, 300);
            // 600 on 200.125 needs three sheets and 300 on 150 needs two.
            EXPECT_EQ(panel.GetDlgItemInt(IDC_OUT_PAGE_COUNT), 6u);
        }
        EXPECT_EQ(TextOf(panel.m_editWidth), CString("200.13"));
        if (c.typedBefore)
            winport::user::Type(&panel, IDC_OUT_WIDTH, c.typedBefore);
        storeUnit(25.4, 3, "in");
        if (c.changes > 1)
            storeUnit(10, 1, "cm");
        if (c.material) {
            // The click on the material button runs the list modally, so the choice of its first
            // line must be registered beforehand.
            winport::user::OnNextModal<CDlgPopupList>([&](CDlgPopupList& d) {
                CRect item;
                d.m_list.GetItemRect(0, &item);
                winport::user::ClickAt(d.m_list.m_hWnd, item.CenterPoint());
            });
            winport::user::Click(&panel, IDC_OUT_MATERIAL);
        }
        if (c.typedAfter)
            winport::user::Type(&panel, IDC_OUT_WIDTH, c.typedAfter);
        if (c.refusal) {
            const CString before = TextOf(panel.m_editWidth);
            winport::user::Type(&panel, IDC_OUT_WIDTH, "0.01");
            ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
            EXPECT_EQ(winport::user::MessageBoxes()[0].text, c.refusal);
            winport::user::ClearMessageBoxes();
            // The text shown before the refusal is typed again. Although this is 200.13 in one
            // case, the sheet cut is still 200.125: the same text must stand for the exact size
            // behind it.
            winport::user::Type(&panel, IDC_OUT_WIDTH, before);
        }
        EXPECT_EQ(TextOf(panel.m_editWidth), CString(c.shown));
        EXPECT_EQ(TextOf(panel.m_editWidth.m_label), CString(c.label));
        m_view.sent.clear();
        winport::user::Click(&panel, IDC_OUT_START);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        ASSERT_FALSE(m_view.sent.empty());
        // Earlier steps may have sent messages of their own, so only the last one has to be
        // Start's.
        EXPECT_EQ(m_view.sent.back().msg, (UINT)WM_PREPARECUTDATA);
        EXPECT_EQ(m_para.fMaterialWidth, c.width);
        EXPECT_EQ(m_para.fMaterialHeight, c.height);
        panel.DestroyWindow();
    }
}

// The limits a refusal names, in the unit the sizes show, are sizes the panel takes typed back: rounded
// inward where the nearest shown number lies beyond the range (393.701 in is 10000.005 mm).
TEST_F(OutputPanelTest, TheLimitsARefusalNamesAreTakenTypedBack) {
    CString file;
    GetSystemParaFileName(file);
    // Six digits are shown. 10000 mm is 393.7008 in, and 393.701 would pass the limit, so 393.7 is
    // named; for the same reason mil ends at 393700. At the low end 0.0393701 in is just over 1
    // mm. 32.8084 ft comes to 10000.0003 mm, which a float holds as 10000.
    const struct {
        double factor;
        int decimals;
        const char* label;
        const char* refusal;
    } units[] = {
        {1, 2, "mm", "Please enter a sheet length from 1 mm to 10000 mm."},
        {25.4, 3, "in", "Please enter a sheet length from 0.0393701 in to 393.7 in."},
        {10, 1, "cm", "Please enter a sheet length from 0.1 cm to 1000 cm."},
        {304.8, 4, "ft", "Please enter a sheet length from 0.00328084 ft to 32.8084 ft."},
        {0.0254, 0, "mil", "Please enter a sheet length from 39.3701 mil to 393700 mil."},
    };
    for (const auto& u : units) {
        SCOPED_TRACE(u.label);
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        unit.dFactor = u.factor;
        unit.nDecimals = u.decimals;
        strcpy(unit.szLabel, u.label);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
        m_para.fMaterialWidth = 200;
        m_para.fMaterialHeight = 150;
        CutPanel panel;
        Open(panel, 400, 150);
        winport::user::ClearMessageBoxes();
        // 1e9 lies beyond the range in every unit of the table; even in mil it is 25,400,000 mm.
        winport::user::Type(&panel, IDC_OUT_WIDTH, "1e9");
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        const std::string refusal = winport::user::MessageBoxes()[0].text;
        EXPECT_EQ(refusal, u.refusal);
        winport::user::ClearMessageBoxes();
        // Each number the message names, typed back, is taken: Start cuts sheets of it.
        char low[32] = "", high[32] = "";
        // The pattern skips the first unit label as one word, so a label with a space would break
        // it. The width 31 leaves room for the terminator in the 32-byte buffers.
        ASSERT_EQ(sscanf(refusal.c_str(), "Please enter a sheet length from %31s %*s to %31s", low, high), 2);
        for (const char* limit : {low, high}) {
            m_view.sent.clear();
            winport::user::Type(&panel, IDC_OUT_WIDTH, limit);
            winport::user::Click(&panel, IDC_OUT_START);
            EXPECT_TRUE(winport::user::MessageBoxes().empty()) << limit;
            ASSERT_FALSE(m_view.sent.empty()) << limit;
            // The expected size comes from the same unit conversion the page units use, and is
            // then held against the range itself, so rounding cannot carry a named limit outside
            // it.
            EXPECT_EQ(m_para.fMaterialWidth, TypedUnitValue(atof(limit), unit)) << limit;
            EXPECT_GE(m_para.fMaterialWidth, CUTSHEET_MIN_MM);
            EXPECT_LE(m_para.fMaterialWidth, CUTSHEET_MAX_MM);
        }
        panel.DestroyWindow();
    }
}

TEST_F(OutputPanelTest, PlatformStartStoresItsFixedFields) {
    // Colour index, radio 1233, check 1280 and the page text start with values that Start has to
    // replace by its fixed ones. The jump length is not among those and must stay at 3.
    m_para.nColorIndex = 4;
    m_para.nRadio1233 = 1;
    m_para.bCheck1280 = 1;
    m_para.fJumpLength1 = 3;
    // The array is filled to its last byte with no terminator, so the loop below shows that the
    // whole of it is cleared and not just the first character.
    memset(m_para.szPageText, 'x', sizeof m_para.szPageText);
    m_para.fMaterialWidth = 600;
    m_para.fMaterialHeight = 400;
    m_para.bCheck1239 = 1;
    PlatPanel panel;
    Open(panel, 100, 100);
    winport::user::Click(&panel, IDC_OUT_ROTATE);
    EXPECT_EQ(m_view.sent.size(), 1u);
    winport::user::Click(&panel, IDC_OUT_START);
    EXPECT_EQ(m_para.bOutputAll, 1);
    EXPECT_EQ(m_para.nColorIndex, -1);
    EXPECT_EQ(m_para.nRadio1233, 0);
    EXPECT_EQ(m_para.bCheck1280, 0);
    EXPECT_EQ(m_para.bRotate, 1);
    EXPECT_FLOAT_EQ(m_para.fJumpLength1, 3.0f);
    for (char c : m_para.szPageText)
        ASSERT_EQ(c, 0);
    winport::user::Click(&panel, IDCANCEL); // asks the view to close
    // The view in this test only records the request to close, so the window is still there and
    // has to be destroyed here; that is when the record is written.
    panel.DestroyWindow();
    CDlgPlatOutSet again;
    EXPECT_EQ(again.m_bCheck1239, 1);
    EXPECT_EQ(again.m_bRotate, 1);
    EXPECT_FLOAT_EQ(again.m_fWidth, 600.0f);
    EXPECT_FLOAT_EQ(again.m_fHeight, 400.0f);
}

// A platform panel whose exchange is refused (a sheet length that is no number, read after one that is)
// changes nothing: neither the block on a check's click nor the record when the panel goes.
TEST_F(OutputPanelTest, PlatformRefusedExchangeChangesNothing) {
    m_para.fMaterialWidth = 600;
    m_para.fMaterialHeight = 400;
    {
        PlatPanel panel;
        Open(panel, 100, 100);
        panel.DestroyWindow(); // the record: 600 x 400, not turned
    }
    // The copy is taken after the first panel has closed, so it holds whatever that panel left in
    // the block.
    const tagNEW2DCUTOUTPARA before = m_para;
    PlatPanel panel;
    Open(panel, 100, 100);
    winport::user::Type(&panel, IDC_OUT_HEIGHT, "300"); // read first, then the width refused
    winport::user::Type(&panel, IDC_OUT_WIDTH, "wide");
    // Messages raised while typing are dropped here, so the single one counted below belongs to
    // the click.
    winport::user::ClearMessageBoxes();
    winport::user::Click(&panel, IDC_OUT_ROTATE);
    EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
    // The whole block is compared: neither the 300 that could be read nor the clicked rotation may
    // have reached it.
    EXPECT_EQ(memcmp(&m_para, &before, sizeof before), 0);
    EXPECT_TRUE(m_view.sent.empty());
    panel.DestroyWindow();
    CDlgPlatOutSet again;
    // The record is still the first panel's, although the rotation was ticked and a height of 300
    // typed.
    EXPECT_EQ(again.m_bRotate, 0);
    EXPECT_FLOAT_EQ(again.m_fWidth, 600.0f);
    EXPECT_FLOAT_EQ(again.m_fHeight, 400.0f);
}

TEST_F(OutputPanelTest, MaterialListLinesAndChoice) {
    tagLENGTHUNIT cm = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
    cm.dFactor = 10;
    cm.nDecimals = 1;
    // The percent sign in the label must come out as it is. If the label were used as part of a
    // format, the list lines below would be wrong.
    strcpy(cm.szLabel, "c%m");
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &cm));
    tagMATERIALSIZELIST sizes{};
    sizes.entry[1] = {"A4", 210, 297, 1};
    sizes.entry[2] = {"unused", 1, 1, 0};
    // The name fills all 16 bytes, so reading it as an ordinary string would run on into the
    // fields behind it. The list must stop after 16 characters.
    memcpy(sizes.entry[5].szName, "SixteenCharsLong", 16); // no terminator
    sizes.entry[5].nWidth = 100;
    sizes.entry[5].nHeight = 50;
    sizes.entry[5].bUsed = 1;
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_MATERIAL_SIZE_BLOCK, &sizes));

    m_para.fMaterialWidth = 10;
    m_para.fMaterialHeight = 10;
    CutPanel panel;
    Open(panel, 250, 150);
    winport::user::OnNextModal<CDlgPopupList>([&](CDlgPopupList& d) {
        ASSERT_EQ(d.m_texts.GetSize(), 2);
        // 210 mm divided by 10 and shown with one decimal is 21.0. Entry 0 is all zero and entry 2
        // is marked unused, so A4 is the first line.
        EXPECT_EQ(d.m_texts[0], CString("A4(21.0,29.7)c%m"));
        EXPECT_EQ(d.m_texts[1], CString("SixteenCharsLong(10.0,5.0)c%m"));
        // The list keeps the entry's index in the record beside each line: the second line stands
        // for entry 5.
        EXPECT_EQ(d.m_values[1], 5);
        CRect button;
        panel.GetDlgItem(IDC_OUT_MATERIAL)->GetWindowRect(&button);
        // The list opens under the button, at the middle of its lower edge in screen coordinates.
        EXPECT_EQ(d.m_ptPos, CPoint(button.CenterPoint().x, button.bottom));
        CRect item;
        d.m_list.GetItemRect(1, &item);
        winport::user::ClickAt(d.m_list.m_hWnd, item.CenterPoint());
    });
    winport::user::Click(&panel, IDC_OUT_MATERIAL);
    EXPECT_FLOAT_EQ(panel.m_fWidth, 100.0f);
    EXPECT_FLOAT_EQ(panel.m_fHeight, 50.0f);
    EXPECT_EQ(panel.GetDlgItemInt(IDC_OUT_PAGE_COUNT), 9u); // 250 x 150 on 100 x 50
    panel.DestroyWindow();
}

TEST_F(OutputPanelTest, MoreSheetRoundTrip) {
    m_para.nMultiCount = 1; // a count of 1 loads with its check clear
    // These values belong to different pages of the sheet. Those not edited must come back
    // unchanged when OK is clicked.
    m_para.fMultiLength1 = 2;
    m_para.fJumpLength2 = 6;
    m_para.fMoreLength = 4;
    m_para.bMoreCheck = 1;
    CutPanel panel;
    Open(panel, 50, 50);
    winport::user::OnNextModal<CPropertySheet>([](CPropertySheet& s) {
        EXPECT_EQ(s.GetPageCount(), 3);
        // A property page gets its window when it is first shown, so the page is made active
        // before its controls are used.
        s.SetActivePage(1);
        auto* multi = static_cast<CPageOutMulti*>(s.GetPage(1));
        EXPECT_FALSE(multi->IsDlgButtonChecked(1290));
        EXPECT_EQ(multi->GetDlgItemInt(1291), 1u);
        EXPECT_FALSE(multi->GetDlgItem(1293)->IsWindowEnabled());
        winport::user::SpinClick(multi->GetDlgItem(1292)->m_hWnd, -1); // stays at 1
        EXPECT_EQ(multi->GetDlgItemInt(1291), 1u);
        winport::user::Click(multi, 1290);
        EXPECT_TRUE(multi->GetDlgItem(1293)->IsWindowEnabled());
        // A count typed at the int's end and stepped up stays there; it does not wrap below 1.
        winport::user::Type(multi, 1291, "2147483647");
        winport::user::SpinClick(multi->GetDlgItem(1292)->m_hWnd, 1);
        EXPECT_EQ(multi->GetDlgItemInt(1291), 2147483647u);
        winport::user::Type(multi, 1291, "1");
        // 1 and two steps up give 3, which is stored as a positive count because the check is now
        // on.
        winport::user::SpinClick(multi->GetDlgItem(1292)->m_hWnd, 2);
        s.SetActivePage(2);
        winport::user::Type(s.GetPage(2), 1294, "8");
        winport::user::Click(&s, IDOK);
    });
    winport::user::Click(&panel, IDC_OUT_MORE);
    EXPECT_EQ(m_para.nMultiCount, 3);
    EXPECT_FLOAT_EQ(m_para.fMultiLength1, 2.0f);
    EXPECT_FLOAT_EQ(m_para.fJumpLength2, 6.0f);
    EXPECT_FLOAT_EQ(m_para.fMoreLength, 8.0f);
    EXPECT_EQ(m_para.bMoreCheck, 1);
    // The pages are constructed without a sheet or a block, so these values come from their
    // records.
    CPageOutMulti multi; // the page records written on OK
    EXPECT_EQ(multi.m_nCount, 3);
    CPage2DOutMore more;
    EXPECT_FLOAT_EQ(more.m_fLength, 8.0f);

    winport::user::OnNextModal<CPropertySheet>([](CPropertySheet& s) {
        s.SetActivePage(1);
        // The sheet opens from the block with a count of 3 and the check on. The sign carries the
        // state of the check, so clearing it stores -3 and the number is not lost.
        winport::user::Click(s.GetPage(1), 1290); // off: the count is kept, negative
        winport::user::Click(&s, IDOK);
    });
    winport::user::Click(&panel, IDC_OUT_MORE);
    EXPECT_EQ(m_para.nMultiCount, -3);
    panel.DestroyWindow();

    PlatPanel plat;
    Open(plat, 50, 50);
    winport::user::OnNextModal<CPropertySheet>([](CPropertySheet& s) {
        EXPECT_EQ(s.GetPageCount(), 1);
        EXPECT_FALSE(s.GetPage(0)->IsDlgButtonChecked(1290));
        // The stored -3 shows as 3 with the check clear, and OK without a change must write -3
        // again.
        EXPECT_EQ(s.GetPage(0)->GetDlgItemInt(1291), 3u);
        winport::user::Click(&s, IDOK);
    });
    winport::user::Click(&plat, IDC_OUT_MORE);
    EXPECT_EQ(m_para.nMultiCount, -3);
    plat.DestroyWindow();
}

TEST_F(OutputPanelTest, MultipleOutputDialogKeepsItsRecord) {
    {
        CDlgOutMulti dlg;
        // Without a record the count starts at 0, which is also the lower limit here, unlike the
        // page in the sheet that stops at 1.
        EXPECT_EQ(dlg.m_nCount, 0);
        winport::user::OnNextModal<CDlgOutMulti>([](CDlgOutMulti& d) {
            winport::user::SpinClick(d.GetDlgItem(1332)->m_hWnd, 1);
            winport::user::SpinClick(d.GetDlgItem(1332)->m_hWnd, -1);
            winport::user::SpinClick(d.GetDlgItem(1332)->m_hWnd, -1); // stops at 0
            EXPECT_EQ(d.GetDlgItemInt(1330), 0u);
            winport::user::Type(&d, 1330, "4");
            winport::user::Type(&d, 1293, "1.5");
            winport::user::Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }
    // The first dialog has been destroyed, so the count and the length are read back from the
    // record it left.
    CDlgOutMulti again;
    EXPECT_EQ(again.m_nCount, 4);
    EXPECT_FLOAT_EQ(again.m_fLength1, 1.5f);
}

} // namespace
