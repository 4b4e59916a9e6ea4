// The laser parameter pages: the built mode record, the mode list buttons, the kind filter, the sweep
// page's depth rules and the values the pages exchange with a path.
#include "lasermodefile.h"
#include "lasersweeppath.h"
#include "pagelaserbase.h"
#include "pagelasermodeset.h"
#include "pagetestkit.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using ModeList = CArray<tagLASERMODEINFO, tagLASERMODEINFO&>;

// Differs from both zero and the 0x5A that the test fills the record with, so lead bytes set by
// the sheet can be recognised.
constexpr BYTE kLeadFill = 0xA5;

// The start power is one above the power, which lets the tests see which of the two fields a page
// or a path took. A name of full length is stored without a terminating zero.
tagLASERMODEINFO Mode(const char* name, int kind, int power = 50) {
    tagLASERMODEINFO m{};
    memcpy(m.szName, name, std::min<size_t>(strlen(name), LASERMODE_NAME_LEN));
    m.byKind = (uint8_t)kind;
    m.byPower = (uint8_t)power;
    m.nStartPower = (int16_t)(power + 1);
    m.nPulseFreq = 1000;
    return m;
}

void SaveModes(std::initializer_list<tagLASERMODEINFO> modes) {
    ModeList list;
    // Taken by value because the list's Add wants a non-const reference, while the elements of an
    // initializer_list are const.
    for (tagLASERMODEINFO m : modes)
        list.Add(m);
    SaveModeInfoToFile(LaserModeFileName(), list);
}

// Loads the list from the file each time, so the tests see what was really saved and not what a
// page holds in memory.
std::vector<std::string> FileNames() {
    ModeList modes;
    LoadModeInfoFromFile(LaserModeFileName(), modes);
    std::vector<std::string> names;
    for (int i = 0; i < modes.GetSize(); ++i)
        names.push_back((LPCTSTR)LaserModeName(modes[i]));
    return names;
}

// A sheet with a stand-in lead page: it fills the lead part of a mode being built and records shown modes.
class LeadSheet : public CPropertySheet {
public:
    LeadSheet() : CPropertySheet("Pages") {}
    std::vector<std::string> shown;
    // A zero w asks for the lead part of the record behind l, and just the bytes from
    // LASERMODEINFO_OLD_SIZE on are touched. Any other w announces a mode to show, whose name is
    // recorded.
    LRESULT OnModeInfo(WPARAM w, LPARAM l) {
        auto* mode = reinterpret_cast<tagLASERMODEINFO*>(l);
        if (w == 0)
            memset(reinterpret_cast<BYTE*>(mode) + LASERMODEINFO_OLD_SIZE, kLeadFill,
                   sizeof *mode - LASERMODEINFO_OLD_SIZE);
        else
            shown.push_back((LPCTSTR)LaserModeName(*mode));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LeadSheet, CPropertySheet)
ON_MESSAGE(WM_GETLASERMODEINFO, &LeadSheet::OnModeInfo)
END_MESSAGE_MAP()

class LaserPageTest : public PageFolderTest {
protected:
    // Sets the controls that GoldenRecord expects to find in the record: power 50, minimum 10,
    // start power 30, start time 5, frequency 1000 and option value 7. Changing a number here
    // means changing it there as well.
    static void Fill(CPageLaserBase& page, const char* name, int kindButton) {
        Type(&page, IDC_LASER_MODE, name);
        Click(&page, kindButton);
        Type(&page, IDC_MODE_POWER, "50");
        Type(&page, IDC_MODE_MINPOWER, "10");
        Type(&page, IDC_MODE_STARTPOWER, "30");
        Type(&page, IDC_MODE_STARTTIME, "5");
        Type(&page, IDC_MODE_PULSEFREQ, "1000");
        Select(&page, IDC_MODE_OPTION, 1);
        Type(&page, IDC_MODE_OPTIONNUMBER, "7");
        Check(&page, IDC_MODE_FLAG);
    }
};

// The record a kind-0 page builds, byte for byte.
std::vector<BYTE> GoldenRecord(BYTE lead) {
    std::vector<BYTE> b(sizeof(tagLASERMODEINFO), 0);
    memcpy(b.data(), "golden", 6);
    // Writes the low byte first, so 1000 = 0x03E8 is stored as E8 03.
    auto put16 = [&](size_t at, int v) {
        b[at] = (BYTE)(v & 0xFF);
        b[at + 1] = (BYTE)((v >> 8) & 0xFF);
    };
    put16(10, 7); // option value
    b[12] = 0;    // kind
    b[13] = 1;    // mode check
    b[14] = 50;
    b[15] = 10;
    put16(16, 30);
    put16(18, 5);
    put16(20, 1000);
    // This value and the next two are not typed by Fill, so they are what the page puts in by
    // itself.
    put16(22, 100);
    put16(24, 300);
    put16(26, 16);
    // Two tables of sixteen 16-bit values. The first runs from 0 to 300 in steps of 20. The second
    // uses whole-number division, so entry 1 is 100 / 16 = 6 and entry 15 is 1500 / 16 = 93.
    for (int i = 0; i < 16; ++i) {
        put16(32 + 2 * i, 20 * i);
        put16(64 + 2 * i, 100 * i / 16);
    }
    for (size_t i = LASERMODEINFO_OLD_SIZE; i < b.size(); ++i)
        b[i] = lead;
    return b;
}

TEST_F(LaserPageTest, TheBuiltRecordIsGoldenWithTheLeadPartFromTheSheetOrZero) {
    for (bool withLead : {false, true}) {
        SCOPED_TRACE(withLead);
        CPageLaserBase page;
        tagLASERMODEINFO built{};
        auto drive = [&](CPropertySheet& s) {
            Fill(page, "golden", IDC_MODE_KIND);
            // Moves the typed text from the controls into the page's members before the record is
            // built from them.
            page.UpdateData(TRUE);
            // Filled with a pattern first, so that any byte BuildMode leaves alone shows up in the
            // comparison. Without a lead page this proves that the lead part is really set to
            // zero.
            memset(&built, 0x5A, sizeof built);
            page.BuildMode(built);
            Click(&s, IDCANCEL);
        };
        if (withLead) {
            LeadSheet sheet;
            sheet.AddPage(&page);
            // Registered before DoModal, which does not return until the driver has closed the
            // sheet with Cancel.
            OnNextModal<LeadSheet>([&](LeadSheet& ls) { drive(ls); });
            sheet.DoModal();
            // Building a mode must ask for the lead part without also announcing a mode to show.
            EXPECT_TRUE(sheet.shown.empty());
        } else {
            RunSheet({&page}, drive);
        }
        const std::vector<BYTE> want = GoldenRecord(withLead ? kLeadFill : 0);
        EXPECT_EQ(std::vector<BYTE>(reinterpret_cast<BYTE*>(&built), reinterpret_cast<BYTE*>(&built) + sizeof built),
                  want);
    }
}

TEST_F(LaserPageTest, SavesThatFailKeepTheFileAndThePagesListAndSaySo) {
    SaveModes({Mode("m0", 0)});
    CPageLaserBase page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        Fill(page, "new", IDC_MODE_KIND);
        const std::string named = ExpectSaveFails([&] { Click(&page, IDC_MODE_ADD); });
        EXPECT_EQ(CString(named.c_str()), LaserModeFileName());
        EXPECT_EQ(page.m_comboMode.GetCount(), 2); // the page keeps what the user made
        Select(&page, IDC_LASER_MODE, 0);
        // The deletion fails to save too, so the file must still hold the one mode it began with.
        ExpectSaveFails([&] { Click(&page, IDC_MODE_DELETE); });
        Click(&s, IDCANCEL);
    });
    EXPECT_EQ(FileNames(), std::vector<std::string>{"m0"});
}

TEST_F(LaserPageTest, AddChangeAndDeleteKeepTheFileList) {
    SaveModes({Mode("m0", 0), Mode("m1", 1), Mode("m2", 0)});
    CPageLaserBase page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        ASSERT_EQ(page.m_comboMode.GetCount(), 3);
        EXPECT_EQ(page.m_nCurMode, 0);

        struct Case {
            const char* name;
            UINT message; // 0: accepted
        };
        // The first name has eleven characters, one more than fits. The second is already in the
        // list. Both must be refused with their own message and leave the file as it was.
        const Case cases[] = {{"abcdefghijk", IDS_MODE_NAME_LONG}, {"m1", IDS_MODE_NAME_TAKEN}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Boxes from an earlier pass would otherwise spoil the count of one.
            ClearMessageBoxes();
            Fill(page, c.name, IDC_MODE_KIND);
            Click(&page, IDC_MODE_ADD);
            ASSERT_EQ(MessageBoxes().size(), 1u);
            CString want;
            want.LoadString(c.message);
            EXPECT_EQ(MessageBoxes()[0].text, std::string((LPCTSTR)want));
            EXPECT_EQ(FileNames(), (std::vector<std::string>{"m0", "m1", "m2"}));
        }

        // A 10-character name goes in before the third entry, stored without a terminating zero.
        Select(&page, IDC_LASER_MODE, 2);
        Fill(page, "abcdefghij", IDC_MODE_KIND);
        Click(&page, IDC_MODE_ADD);
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"m0", "m1", "abcdefghij", "m2"}));
        EXPECT_EQ(page.m_nCurMode, 2);
        // Compares exactly ten bytes, since no terminating zero follows the name.
        EXPECT_EQ(memcmp(page.m_arModes[2].szName, "abcdefghij", 10), 0);
        EXPECT_EQ(page.m_arModes[2].nSelector, 7);

        // Change rewrites the chosen entry, also under another mode's name.
        Type(&page, IDC_LASER_MODE, "m0");
        Click(&page, IDC_MODE_KIND2);
        Click(&page, IDC_MODE_CHANGE);
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"m0", "m1", "m0", "m2"}));
        EXPECT_EQ(page.m_arModes[2].byKind, 1);
        // Fill typed 30 as the start power, but a record of kind 1 is expected to hold 100.
        EXPECT_EQ(page.m_arModes[2].nStartPower, 100);

        // Deleting the last listed entry selects the new last one.
        Select(&page, IDC_LASER_MODE, 3);
        Click(&page, IDC_MODE_DELETE);
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"m0", "m1", "m0"}));
        EXPECT_EQ(page.m_comboMode.GetCurSel(), 2);
        EXPECT_EQ(page.m_nCurMode, 2);
        Click(&s, IDCANCEL);
    });
}

TEST_F(LaserPageTest, AFullListRefusesAdd) {
    ModeList list;
    for (int i = 0; i < LASERMODE_LIST_MAX; ++i) {
        // Each name is different from the others and from "new", so the refusal can come from the
        // full list alone and not from a taken name.
        std::string name = "m" + std::to_string(i);
        tagLASERMODEINFO m = Mode(name.c_str(), 0);
        list.Add(m);
    }
    SaveModeInfoToFile(LaserModeFileName(), list);
    CPageLaserBase page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        ClearMessageBoxes();
        Fill(page, "new", IDC_MODE_KIND);
        Click(&page, IDC_MODE_ADD);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        CString want;
        want.LoadString(IDS_MODE_LIST_FULL);
        EXPECT_EQ(MessageBoxes()[0].text, std::string((LPCTSTR)want));
        EXPECT_EQ(FileNames().size(), 16u);
        Click(&s, IDCANCEL);
    });
}

TEST_F(LaserPageTest, TheKindFilterListsOnlyThePagesKinds) {
    SaveModes({Mode("sweep", 2), Mode("cut", 0), Mode("pulse", 1), Mode("depth", 3)});
    CPageLaserBase cut;
    // Index 0 is the "sweep" mode, which this page may not show, so the page must move on to the
    // first mode it does list, at index 1.
    cut.m_nCurMode = 0; // a kind-2 mode is never offered on the cut page
    RunSheet({&cut}, [&](CPropertySheet& s) {
        ASSERT_EQ(cut.m_comboMode.GetCount(), 2);
        // An item's data is the mode's index in the whole file list, not its place in the box.
        // "cut" and "pulse" are therefore 1 and 2, and the image page below gets 0 and 3.
        EXPECT_EQ(cut.m_comboMode.GetItemData(0), 1u);
        EXPECT_EQ(cut.m_comboMode.GetItemData(1), 2u);
        EXPECT_EQ(cut.m_nCurMode, 1);
        EXPECT_TRUE(Enabled(cut, IDC_MODE_KIND));
        EXPECT_FALSE(Enabled(cut, IDC_MODE_KIND3));
        Click(&s, IDCANCEL);
    });
    CPageLaserImageBase image;
    RunSheet({&image}, [&](CPropertySheet& s) {
        ASSERT_EQ(image.m_comboMode.GetCount(), 2);
        EXPECT_EQ(image.m_comboMode.GetItemData(0), 0u);
        EXPECT_EQ(image.m_comboMode.GetItemData(1), 3u);
        EXPECT_FALSE(Enabled(image, IDC_MODE_KIND));
        EXPECT_TRUE(Enabled(image, IDC_MODE_KIND4));
        Click(&s, IDCANCEL);
    });
}

TEST_F(LaserPageTest, TheSweepPagesDepthFollowsTheModeKind) {
    // Mode stores 41 and 61 as the start powers, so these can be told from the powers 40 and 60.
    SaveModes({Mode("plain", 2, 40), Mode("depth", 3, 60)});
    CPageLaserSweepBase page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        // The kind-3 mode switches the depth on with a value of 1 and enables its field; going
        // back to the kind-2 mode below must undo both the switch and the field.
        Select(&page, IDC_LASER_MODE, 1);
        EXPECT_EQ(page.m_bDepthOn, 1);
        EXPECT_FLOAT_EQ(page.m_fDepth, 1.0f);
        EXPECT_TRUE(Enabled(page, IDC_LASER_DEPTH));
        EXPECT_EQ(Text(page, IDC_MODE_POWER), CString("61")); // kinds 2 and 3 show offset 16

        CLaserSweepPath path;
        page.GetPathPara(&path);
        // For this kind the path takes the start power, 61, as its highest power, matching the
        // number on the page.
        EXPECT_EQ(path.GetMaxPower(), 61);
        // The group is the mode's index in the page's list, and the path also receives a full copy
        // of the record.
        EXPECT_EQ(path.GetModeGroup(), 1);
        EXPECT_EQ(memcmp(&path.GetModeInfoDetail(), &page.m_arModes[1], sizeof(tagLASERMODEINFO)), 0);

        Select(&page, IDC_LASER_MODE, 0);
        EXPECT_EQ(page.m_bDepthOn, 0);
        EXPECT_FALSE(Enabled(page, IDC_LASER_DEPTH));
        Click(&s, IDCANCEL);
    });
}

TEST_F(LaserPageTest, TheVariantsAreLaserBasePagesAndExchangeTheirPathValues) {
    CPageLaserDrillBase drill;
    CPageLaserImageBase image;
    CPageLaserSweepBase sweep;
    for (CObject* page : std::initializer_list<CObject*>{&drill, &image, &sweep})
        EXPECT_TRUE(page->IsKindOf(RUNTIME_CLASS(CPageLaserBase)));
    EXPECT_EQ(drill.m_nFilter, 1);
    EXPECT_EQ(image.m_nFilter, 0);
    EXPECT_FLOAT_EQ(drill.m_fHoleDiameter, 2.0f);
    EXPECT_FLOAT_EQ(image.m_fLineSpace, 0.04f);

    // No sheet is opened here: the members are set directly, and GetPathPara works from them
    // without any controls.
    CPageLaserBase page;
    page.m_fSpeed = 12.5f;
    page.m_nLayer = 3;
    page.m_nPriority = 4;
    tagLASERMODEINFO a = Mode("a", 0, 70);
    page.m_arModes.Add(a);
    page.m_nCurMode = 0;
    CLaserSweepPath path;
    page.GetPathPara(&path);
    EXPECT_FLOAT_EQ(path.GetLaserSpeed(), 12.5f);
    EXPECT_EQ(path.GetLayerID(), 3);
    EXPECT_EQ(path.GetPriority(), 4);
    // A kind-0 mode hands over its power of 70; its start power would have given 71.
    EXPECT_EQ(path.GetMaxPower(), 70);
    // A fresh page with no modes of its own takes the values from the path, including the chosen
    // index, so the exchange works in both directions.
    CPageLaserBase back;
    back.SetPathPara(&path);
    EXPECT_FLOAT_EQ(back.m_fSpeed, 12.5f);
    EXPECT_EQ(back.m_nLayer, 3);
    EXPECT_EQ(back.m_nPriority, 4);
    EXPECT_EQ(back.m_nCurMode, 0);
}

} // namespace
