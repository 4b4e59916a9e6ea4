// The all-in-one laser cut and sweep pages: the page-path-mode mapping, Save and Delete of a mode by
// name, and the sweep preparation table editor.
#include "lasercutpath.h"
#include "laserfilejob.h"
#include "lasermodefile.h"
#include "lasersweeppath.h"
#include "modepageids.h"
#include "pagelasermodeset.h"
#include "pagelasernewcutall.h"
#include "pagelasernewsweepall.h"
#include "pagetestkit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using ModeList = CArray<tagLASERMODEINFO, tagLASERMODEINFO&>;

tagLASERMODEINFO Mode(const char* name, int kind, int power = 50) {
    tagLASERMODEINFO m{};
    memcpy(m.szName, name, std::min<size_t>(strlen(name), LASERMODE_NAME_LEN));
    m.byKind = (uint8_t)kind;
    m.byPower = (uint8_t)power;
    m.nSpeed = 200;
    return m;
}

// The text of a string of the path library's resources.
std::string LoadedString(UINT id) {
    CString text;
    text.LoadString(id);
    return (LPCTSTR)text;
}

bool Same(const tagLASERMODEINFO& a, const tagLASERMODEINFO& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

void WriteModes(std::initializer_list<tagLASERMODEINFO> modes) {
    ModeList list;
    for (tagLASERMODEINFO m : modes)
        list.Add(m);
    SaveModeInfoToFile(LaserModeFileName(), list);
}

ModeList ReadModes() {
    ModeList modes;
    LoadModeInfoFromFile(LaserModeFileName(), modes);
    return modes;
}

std::vector<std::string> Names(const ModeList& modes) {
    std::vector<std::string> names;
    for (int i = 0; i < modes.GetSize(); ++i)
        names.push_back((LPCTSTR)LaserModeName(modes[i]));
    return names;
}

std::vector<BYTE> FileBytes(const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return {};
    std::vector<BYTE> bytes((size_t)file.GetLength());
    if (!bytes.empty())
        file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

void WriteBytes(const CString& path, const std::vector<BYTE>& bytes) {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    file.Write(bytes.data(), (UINT)bytes.size());
}

template <class T> void Put(std::vector<BYTE>& bytes, T value) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// The power table of the job a cut path writes: the sixteen records after the path's header.
struct PathJob : LaserFileJob {
    void TestBody() override {}
    std::vector<uint8_t> PowerTable(CLaserCutPath& path) {
        SetUp();
        CDPointArray square;
        for (const CDPoint& p : {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 30), CDPoint(10, 30)})
            square.Add(p);
        path.GetCutRings().AddPolygon(square);
        Run(path);
        if (written.size() < 16 + POWER_TABLE_SIZE)
            return {};
        return {written.begin() + 16, written.begin() + 16 + POWER_TABLE_SIZE};
    }
};

std::vector<uint8_t> PowerTableOf(const tagLASERMODEINFO& mode) {
    BYTE table[POWER_TABLE_SIZE];
    BuildPowerTable(table, mode);
    return {table, table + POWER_TABLE_SIZE};
}

using NewCutPageTest = PageFolderTest;
using NewSweepPageTest = PageFolderTest;

TEST_F(NewCutPageTest, ShowsAndWritesAPathAsTheTableSays) {
    struct Case {
        float closeComp;
        float exitAngle;
        int closeShown;
        const char* distShown;
        const char* angleShown;
    };
    const Case cases[] = {
        {0.000005f, 30.7f, BST_UNCHECKED, nullptr, "30"},
        {-0.5f, -12.9f, BST_CHECKED, "-0.5", "-12"},
    };
    for (const Case& c : cases) {
        CLaserCutPath path;
        tagLASERCUTPARA b;
        path.GetParaBlock(b);
        b.fCloseComp = c.closeComp;
        b.fExitAngle = c.exitAngle;
        b.nExitStyle = 1;
        b.nEntryStyle = 0;
        b.nMaxPower = 40;
        b.fSpeed = 25;
        b.nCutPos = 1;
        b.nModeGroup = -1;
        path.SetParaBlock(b);
        CPageLaserNewCutAll page;
        RunSheet({&page}, [&](CPropertySheet& s) {
            page.SetLaserPathData(&path);
            page.UpdateData(FALSE);
            EXPECT_EQ((int)page.IsDlgButtonChecked(IDC_NEWCUT_CLOSECOMP), c.closeShown) << c.closeComp;
            if (c.distShown) {
                EXPECT_DOUBLE_EQ(Number(page, IDC_NEWCUT_CLOSEDIST), atof(c.distShown));
            }
            EXPECT_EQ(Text(page, IDC_NEWCUT_EXITANGLE), CString(c.angleShown));
            EXPECT_EQ(Text(page, IDC_NEW_POWER), CString("40"));
            // Writing the path back keeps the overlap only while the check box is on.
            Check(&page, IDC_NEWCUT_CLOSECOMP, BST_UNCHECKED);
            page.UpdateData(TRUE);
            CLaserCutPath out;
            page.GetLaserPathData(&out);
            tagLASERCUTPARA w;
            out.GetParaBlock(w);
            EXPECT_EQ(w.fCloseComp, 0.0f);
            EXPECT_EQ(w.fExitAngle, (float)(int)c.exitAngle);
            EXPECT_EQ(w.nCutPos, 1);
            EXPECT_EQ(w.bTrailOffset, 0);
            page.SetLaserPathData(&out);
            page.UpdateData(FALSE);
            EXPECT_EQ(page.IsDlgButtonChecked(IDC_NEWCUT_CLOSECOMP), (UINT)BST_UNCHECKED);
            Click(&s, IDCANCEL);
        });
    }
}

// A path (or an assignment of the colour template) shows its own mode after the user's list changed: the
// entry holding its record, else its record offered behind the user's list, never the user's mode at its
// group's place nor the user's mode of its name.
TEST_F(NewCutPageTest, APathShowsItsOwnModeNotTheOneAtItsGroupsPlace) {
    WriteModes({Mode("wood", 0, 30), Mode("thin", 1, 60), Mode("steel", 0, 80)});
    const struct Case {
        const char* what;
        tagLASERMODEINFO own;
        int group;
        int shown;
    } cases[] = {
        {"its record at another place", Mode("steel", 0, 80), 0, 2},
        {"its name, changed since", Mode("steel", 0, 95), 0, 3},
        {"a mode the list no longer has", Mode("oak", 0, 20), 1, 3},
        {"no mode of its own", tagLASERMODEINFO{}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLaserCutPath path;
        tagLASERCUTPARA b;
        path.GetParaBlock(b);
        b.nModeGroup = c.group;
        b.mode = c.own;
        path.SetParaBlock(b);
        CPageLaserNewCutAll page;
        RunSheet({&page}, [&](CPropertySheet& s) {
            page.SetLaserPathData(&path);
            EXPECT_EQ(page.m_nCurMode, c.shown);
            ASSERT_LT(c.shown, page.m_arModes.GetSize());
            EXPECT_EQ(LaserModeName(page.m_arModes[c.shown]),
                      LaserModeName(c.group == c.shown ? page.m_arModes[c.shown] : c.own));
            Click(&s, IDCANCEL);
        });
    }
    CLaserSweepPath sweep;
    tagLASERMODEINFO fill = Mode("fill", 2, 40);
    WriteModes({Mode("wood", 0, 30), Mode("deep", 3, 70), fill});
    sweep.SetModeInfoDetail(fill);
    sweep.SetModeGroup(1);
    CPageLaserNewSweepAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        page.SetLaserSweepData(&sweep);
        EXPECT_EQ(page.m_nCurMode, 2);
        Click(&s, IDCANCEL);
    });
}

// A drawing's "steel" differs from the user's: the page shows the path's own "steel" beside the user's list.
// Written unchanged, the path keeps the drawing's mode record (what its job cuts with) and the user's file
// stays byte for byte; so does a path of the user's own "steel", written twice, and Delete of the offered
// entry. The speed edited on the page and written: the user's "steel" is saved as edited, the others
// unchanged. The same on the sweep page.
TEST_F(NewCutPageTest, AnUnchangedModeLeavesTheUsersFileAndThePathKeepsTheDrawingsMode) {
    const tagLASERMODEINFO users = Mode("steel", 0, 80);
    tagLASERMODEINFO drawings = Mode("steel", 0, 95);
    drawings.nSpeed = 123;
    drawings.nPowerPoints = 2; // a ramp of its own, not the page's
    drawings.nPowerY[1] = 90;
    WriteModes({Mode("wood", 0, 30), users, Mode("thin", 1, 60)});
    const CString file = LaserModeFileName();
    const std::vector<BYTE> before = FileBytes(file);
    const ModeList kept = ReadModes();
    auto pathOf = [](const tagLASERMODEINFO& mode, int group) {
        auto* path = new CLaserCutPath;
        tagLASERCUTPARA b;
        path->GetParaBlock(b);
        b.nModeGroup = group;
        b.mode = mode;
        path->SetParaBlock(b);
        return path;
    };
    auto modeOf = [](CLaserCutPath& path) {
        tagLASERCUTPARA b;
        path.GetParaBlock(b);
        return b.mode;
    };
    CPageLaserNewCutAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        std::unique_ptr<CLaserCutPath> drawn(pathOf(drawings, 1)), own(pathOf(users, 0));
        for (int round = 0; round < 2; ++round) {
            page.SetLaserPathData(drawn.get());
            ASSERT_EQ(page.m_comboMode.GetCount(), 4) << round; // the drawing's "steel" offered
            EXPECT_EQ(Text(page, IDC_NEW_POWER), CString("95"));
            ASSERT_TRUE(page.UpdateData(TRUE));
            CLaserCutPath out;
            page.GetLaserPathData(&out);
            EXPECT_EQ(FileBytes(file), before) << round;
            EXPECT_TRUE(Same(drawings, modeOf(out))) << round;
            if (round == 0) { // its job cuts with the drawing's "steel"
                const std::vector<uint8_t> table = PathJob().PowerTable(out);
                EXPECT_EQ(table, PowerTableOf(drawings));
                EXPECT_NE(table, PowerTableOf(users));
            }
            page.SetLaserPathData(own.get());
            EXPECT_EQ(page.m_comboMode.GetCount(), 3); // no longer offered
            ASSERT_TRUE(page.UpdateData(TRUE));
            page.GetLaserPathData(&out);
            EXPECT_EQ(FileBytes(file), before) << round;
            EXPECT_TRUE(Same(users, modeOf(out))) << round;
        }
        // Delete of the offered entry: no longer offered, nothing written.
        page.SetLaserPathData(drawn.get());
        Click(&page, IDC_NEWCUT_DELMODE);
        EXPECT_EQ(page.m_comboMode.GetCount(), 3);
        EXPECT_EQ(FileBytes(file), before);

        // The drawing's "steel" with its speed edited on the page: saved by name as edited.
        page.SetLaserPathData(drawn.get());
        Type(&page, IDC_NEW_SPEED, "33");
        ASSERT_TRUE(page.UpdateData(TRUE));
        CLaserCutPath out;
        page.GetLaserPathData(&out);
        const ModeList modes = ReadModes();
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"wood", "steel", "thin"}));
        EXPECT_EQ(modes[1].byPower, 95);
        EXPECT_EQ(modes[1].nSpeed, 330);
        EXPECT_TRUE(Same(modes[1], modeOf(out)));
        for (int i : {0, 2})
            EXPECT_TRUE(Same(modes[i], kept[i])) << i;
        Click(&s, IDCANCEL);
    });
}

TEST_F(NewSweepPageTest, AnUnchangedModeLeavesTheUsersFileAndThePathKeepsTheDrawingsMode) {
    tagLASERMODEINFO users = Mode("fill", 2, 40);
    users.nSweepLength = 10;
    tagLASERMODEINFO drawings = users;
    drawings.byPower = 70;
    drawings.nSpeed = 500;
    WriteModes({Mode("wood", 0, 30), users});
    const CString file = LaserModeFileName();
    const std::vector<BYTE> before = FileBytes(file);
    const ModeList kept = ReadModes();
    CLaserSweepPath drawn;
    drawn.SetModeInfoDetail(drawings);
    drawn.SetModeGroup(1);
    drawn.Speed() = 50;
    drawn.MaxPower() = 70;
    CPageLaserNewSweepAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        page.SetLaserSweepData(&drawn);
        ASSERT_EQ(page.m_comboMode.GetCount(), 2); // the user's "fill" and the drawing's
        ASSERT_TRUE(page.UpdateData(TRUE));
        CLaserSweepPath out;
        page.GetLaserSweepData(&out);
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_EQ(memcmp(&drawings, &out.GetModeInfoDetail(), sizeof drawings), 0);
        EXPECT_EQ(out.MaxPower(), 70);

        page.SetLaserSweepData(&drawn);
        Type(&page, IDC_NEW_SPEED, "33");
        ASSERT_TRUE(page.UpdateData(TRUE));
        page.GetLaserSweepData(&out);
        const ModeList modes = ReadModes();
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"wood", "fill"}));
        EXPECT_EQ(modes[1].nSpeed, 330);
        EXPECT_EQ(modes[1].byPower, 70);
        EXPECT_EQ(memcmp(&modes[1], &out.GetModeInfoDetail(), sizeof users), 0);
        EXPECT_TRUE(Same(modes[0], kept[0]));
        Click(&s, IDCANCEL);
    });
}

// Picking another mode shows its fields and keeps the path's values typed just before.
TEST_F(NewCutPageTest, PickingAModeKeepsWhatWasTypedForThePath) {
    WriteModes({Mode("wood", 0, 30), Mode("steel", 0, 80)});
    CPageLaserNewCutAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        Type(&page, IDC_NEW_LAYER, "7");
        Type(&page, IDC_NEWCUT_PRECISION, "0.25");
        Select(&page, IDC_NEW_MODELIST, 1);
        EXPECT_EQ(Text(page, IDC_NEW_POWER), CString("80"));
        EXPECT_EQ(Text(page, IDC_NEW_LAYER), CString("7"));
        EXPECT_NEAR(Number(page, IDC_NEWCUT_PRECISION), 0.25, 1e-6);
        Click(&s, IDCANCEL);
    });
}

// A path shown on an open page keeps every value it holds: showing its mode must not read the controls,
// which still show the values before it, back over them.
TEST_F(NewCutPageTest, APathShownOnAnOpenPageKeepsAllItsValues) {
    WriteModes({Mode("wood", 0, 30), Mode("steel", 0, 80)});
    CLaserCutPath path;
    tagLASERCUTPARA b;
    path.GetParaBlock(b);
    b.nLayer = 9;
    b.fCurveTol = 0.7f;
    b.fLengthWord = 3.5f;
    b.nModeGroup = 1;
    path.SetParaBlock(b);
    CPageLaserNewCutAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        page.SetLaserPathData(&path);
        EXPECT_EQ(page.m_nLayer, 9);
        EXPECT_FLOAT_EQ(page.m_fPrecision, 0.7f);
        EXPECT_FLOAT_EQ(page.m_fExtraLength, 3.5f);
        page.UpdateData(FALSE);
        EXPECT_EQ(Text(page, IDC_NEW_LAYER), CString("9"));
        Click(&s, IDCANCEL);
    });
}

TEST_F(NewCutPageTest, EntryStyleEnablesTheLeadInFieldsAndTheModeShowsItsValues) {
    tagLASERMODEINFO m = Mode("cut", 0, 60);
    m.nSpeed = 124;
    m.nLeadInStyle = 0;
    m.nLeadOutStyle = 2;
    m.dLeadOutAngle = 45.9;
    WriteModes({m});
    CPageLaserNewCutAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        EXPECT_EQ(page.m_comboMode.GetCount(), 1);
        EXPECT_EQ(Text(page, IDC_NEW_POWER), CString("60"));
        EXPECT_EQ(Text(page, IDC_NEWCUT_EXITANGLE), CString("45"));
        EXPECT_FALSE(Enabled(page, IDC_NEWCUT_ENTRYLENGTH));
        EXPECT_FALSE(Enabled(page, IDC_NEWCUT_ENTRYANGLE));
        EXPECT_TRUE(Enabled(page, IDC_NEWCUT_EXITLENGTH));
        Select(&page, IDC_NEWCUT_ENTRYSTYLE, 1);
        EXPECT_TRUE(Enabled(page, IDC_NEWCUT_ENTRYLENGTH));
        EXPECT_TRUE(Enabled(page, IDC_NEWCUT_ENTRYANGLESPIN));
        EXPECT_FALSE(Enabled(page, IDC_NEWCUT_PULSEFREQ)); // kind 0
        EXPECT_TRUE(Enabled(page, IDC_NEW_MINPOWER));
        Click(&s, IDCANCEL);
    });
}

TEST_F(NewCutPageTest, SaveReplacesByNameAppendsAndLeavesSweepModesAlone) {
    const tagLASERMODEINFO sweep = Mode("same", 2, 77);
    WriteModes({Mode("a", 0), sweep, Mode("b", 1)});
    CPageLaserNewCutAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        ASSERT_EQ(page.m_comboMode.GetCount(), 2); // the sweep mode is not listed
        // The name of a listed mode: replaced in place.
        Type(&page, IDC_NEW_MODELIST, "b");
        Click(&page, IDC_NEWCUT_KIND);
        Type(&page, IDC_NEW_POWER, "33");
        Type(&page, IDC_NEW_SPEED, "6553.5"); // x 10 fills the field
        Click(&page, IDC_NEW_SAVEMODE);
        ModeList modes = ReadModes();
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"a", "same", "b"}));
        EXPECT_EQ(modes[2].byPower, 33);
        EXPECT_EQ(modes[2].byKind, 0);
        EXPECT_EQ((uint16_t)modes[2].nSpeed, 0xFFFF);
        EXPECT_EQ(modes[2].nPowerX[15], 300);
        EXPECT_EQ(modes[2].nPowerY[4], 25);
        EXPECT_EQ(page.m_nCurMode, 2);

        // The sweep mode's name on the cut page is a new cut mode; with no selection it goes last.
        page.m_comboMode.SetCurSel(-1);
        Type(&page, IDC_NEW_MODELIST, "same");
        Click(&page, IDC_NEW_SAVEMODE);
        modes = ReadModes();
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"a", "same", "b", "same"}));
        EXPECT_EQ(memcmp(&modes[1], &sweep, sizeof sweep), 0);
        EXPECT_EQ(modes[3].byKind, 0);

        // An empty name is no mode's: refused, told, the file as it was.
        Select(&page, IDC_NEW_MODELIST, 0);
        Type(&page, IDC_NEW_MODELIST, "");
        ClearMessageBoxes();
        Click(&page, IDC_NEW_SAVEMODE);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, LoadedString(IDS_MODE_NAME_EMPTY));
        EXPECT_EQ(Names(ReadModes()), (std::vector<std::string>{"a", "same", "b", "same"}));
        // A selected entry puts the new mode before its mode.
        Select(&page, IDC_NEW_MODELIST, 0);
        Type(&page, IDC_NEW_MODELIST, "first");
        Click(&page, IDC_NEW_SAVEMODE);
        modes = ReadModes();
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"first", "a", "same", "b", "same"}));

        // Delete removes the cut mode of the entry's name, never the sweep mode of that name.
        for (int i = 0; i < page.m_comboMode.GetCount(); ++i)
            if ((int)page.m_comboMode.GetItemData(i) == 4)
                Select(&page, IDC_NEW_MODELIST, i);
        Click(&page, IDC_NEWCUT_DELMODE);
        modes = ReadModes();
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"first", "a", "same", "b"}));
        EXPECT_EQ(modes[2].byKind, 2);

        // Too long a name stops with its message.
        Type(&page, IDC_NEW_MODELIST, "elevenchars");
        Click(&page, IDC_NEW_SAVEMODE);
        EXPECT_EQ(ReadModes().GetSize(), 4);
        Click(&s, IDCANCEL);
    });
}

TEST_F(NewCutPageTest, ModeSavesThatFailKeepTheFileAndSaySo) {
    WriteModes({Mode("a", 0)});
    CPageLaserNewCutAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        Type(&page, IDC_NEW_MODELIST, "b");
        const std::string named = ExpectSaveFails([&] { Click(&page, IDC_NEW_SAVEMODE); });
        EXPECT_EQ(CString(named.c_str()), LaserModeFileName());
        Select(&page, IDC_NEW_MODELIST, 0);
        ExpectSaveFails([&] { Click(&page, IDC_NEWCUT_DELMODE); });
        Click(&s, IDCANCEL);
    });
    EXPECT_EQ(Names(ReadModes()), std::vector<std::string>{"a"});
}

// ---- speeds to tenths of a mm/s, in every unit

struct SpeedUnit {
    const char* label;
    double factor;      // mm/s per unit
    int decimals;       // shown and typed
    long long num, den; // the factor as a ratio
    long long last;     // the last typed count (of 10^-decimals), at or below 1200 mm/s
};
const SpeedUnit kSpeedUnits[] = {
    {"mm/s", 1.0, 1, 1, 1, 12000},               // 0.0 to 1200.0 mm/s
    {"in/s", 25.4, 2, 254, 10, 4724},            // 0.00 to 47.24 in/s
    {"m/min", 1000.0 / 60.0, 2, 1000, 60, 7200}, // 0.00 to 72.00 m/min
};

void StoreSpeedUnit(const SpeedUnit& u) {
    CString file;
    GetSystemParaFileName(file);
    tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_SPEED_UNIT_BLOCK);
    unit.dFactor = u.factor;
    unit.nDecimals = u.decimals;
    strcpy(unit.szLabel, u.label);
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_SPEED_UNIT_BLOCK, &unit));
}

std::string TypedCount(long long n, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    std::string frac = std::to_string(n % scale);
    return std::to_string(n / scale) + "." + std::string((size_t)decimals - frac.size(), '0') + frac;
}

// Every speed the field shows from 0 to 1200 mm/s, typed in mm/s, in/s and m/min, stores the tenths of the
// typed number in mm/s with the fraction dropped, as integer arithmetic on the typed digits gives them
// (38.1 mm/s is 381, 1 in/s 254, 0.5 in/s 127; binary arithmetic gave 380, 253 and 126).
TEST_F(NewCutPageTest, ATypedSpeedStoresTheTenthsOfTheTypedNumberInEveryUnit) {
    for (const SpeedUnit& u : kSpeedUnits) {
        SCOPED_TRACE(u.label);
        StoreSpeedUnit(u);
        CPageLaserNewCutAll page;
        RunSheet({&page}, [&](CPropertySheet& s) {
            long long scale = 1;
            for (int i = 0; i < u.decimals; ++i)
                scale *= 10;
            for (long long n = 0; n <= u.last; ++n) {
                const std::string typed = TypedCount(n, u.decimals);
                Type(&page, IDC_NEW_SPEED, typed.c_str());
                ASSERT_TRUE(page.UpdateData(TRUE));
                tagLASERMODEINFO m{};
                page.GetModePara(m);
                ASSERT_EQ((uint16_t)m.nSpeed, n * u.num * 10 / (scale * u.den)) << typed << " " << u.label;
            }
            Click(&s, IDCANCEL);
        });
    }
}

// A stored speed chosen and saved again without typing stays what it was, in every unit: every seventh word
// of 0 to 1200 mm/s once (DecimalWord's own test takes every word through ten rounds), and ten open /
// choose / save rounds of the reported ones, the file byte for byte.
TEST_F(NewCutPageTest, AStoredSpeedChosenAndSavedAgainStaysAsItIs) {
    for (const SpeedUnit& u : kSpeedUnits) {
        SCOPED_TRACE(u.label);
        StoreSpeedUnit(u);
        WriteModes({Mode("a", 0)});
        CPageLaserNewCutAll page;
        RunSheet({&page}, [&](CPropertySheet& s) {
            for (int w = 0; w <= 12000; w += 7) {
                tagLASERMODEINFO m = Mode("a", 0);
                m.nSpeed = (int16_t)w;
                page.m_arModes.SetAt(0, m);
                page.SetModeInfo(0);
                ASSERT_TRUE(page.UpdateData(TRUE));
                tagLASERMODEINFO out{};
                page.GetModePara(out);
                ASSERT_EQ(out.nSpeed, w) << u.label;
            }
            Click(&s, IDCANCEL);
        });
        for (int w : {41, 381, 127}) {
            tagLASERMODEINFO m = Mode("a", 0);
            m.nSpeed = (int16_t)w;
            WriteModes({m});
            std::vector<BYTE> first;
            for (int round = 0; round < 10; ++round) {
                CPageLaserNewCutAll again;
                RunSheet({&again}, [&](CPropertySheet& s) {
                    Select(&again, IDC_NEW_MODELIST, 0);
                    Click(&again, IDC_NEW_SAVEMODE);
                    Click(&s, IDOK);
                });
                const ModeList modes = ReadModes();
                ASSERT_EQ(modes.GetSize(), 1);
                ASSERT_EQ(modes[0].nSpeed, w) << "round " << round;
                if (round == 0)
                    first = FileBytes(LaserModeFileName());
                else
                    ASSERT_EQ(FileBytes(LaserModeFileName()), first) << "round " << round;
            }
        }
    }
}

// The sweep page rounds: a speed typed in mm/s to the nearest tenth, a line spacing typed in the user's
// length unit to the nearest hundredth of a millimetre, on the typed digits (in millimetres and inches).
TEST_F(NewSweepPageTest, TypedSpeedsAndSpacingsRoundOnTheTypedDigits) {
    for (const bool inches : {false, true}) {
        if (inches)
            StoreUserUnit(25.4);
        CPageLaserNewSweepAll page;
        RunSheet({&page}, [&](CPropertySheet& s) {
            for (long long n = 0; n <= 20000; ++n) {
                const std::string speed = TypedCount(n, 2); // 0.00 to 200.00 mm/s
                const std::string space =
                    TypedCount(n, inches ? 3 : 2); // 0.000 to 20.000 in, 0.00 to 200.00 mm
                Type(&page, IDC_NEW_SPEED, speed.c_str());
                Type(&page, IDC_NEWSWEEP_LINESPACE, space.c_str());
                ASSERT_TRUE(page.UpdateData(TRUE));
                tagLASERMODEINFO m{};
                page.GetModePara(m);
                ASSERT_EQ((uint16_t)m.nSpeed, (n + 5) / 10) << speed;
                const long long hundredths = inches ? (n * 254 + 50) / 100 : n;
                ASSERT_EQ((uint16_t)m.nSweepLength, std::min(hundredths, 65535LL)) << space;
            }
            Click(&s, IDCANCEL);
        });
    }
}

TEST_F(NewSweepPageTest, ModeFieldsRoundTheSpeedAndSpacingAndATenCharacterNameSavesAgain) {
    WriteModes({Mode("cut", 0)});
    CPageLaserNewSweepAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        EXPECT_EQ(page.m_comboMode.GetCount(), 0);
        EXPECT_EQ(page.IsDlgButtonChecked(IDC_NEWSWEEP_OPTION), (UINT)BST_CHECKED);
        Type(&page, IDC_NEW_MODELIST, "tencharsXY");
        Click(&page, IDC_NEWSWEEP_KIND2);
        Type(&page, IDC_NEW_MINPOWER, "7");
        Click(&page, IDC_NEWSWEEP_KIND);
        EXPECT_FALSE(Enabled(page, IDC_NEW_MINPOWER));
        EXPECT_FALSE(Enabled(page, IDC_NEWSWEEP_DEPTH));
        Type(&page, IDC_NEW_POWER, "45");
        Type(&page, IDC_NEW_SPEED, "12.35");
        Type(&page, IDC_NEWSWEEP_LINESPACE, "0.1");
        Click(&page, IDC_NEW_SAVEMODE);
        ModeList modes = ReadModes();
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"cut", "tencharsXY"}));
        const tagLASERMODEINFO& m = modes[1];
        EXPECT_EQ(m.byKind, 2);
        EXPECT_EQ(m.byPower, 45);
        EXPECT_EQ(m.byMinPower, 45);
        EXPECT_EQ(m.nStartPower, 45);
        EXPECT_EQ(m.nSpeed, 124);
        EXPECT_EQ(m.nSweepLength, 10);
        EXPECT_EQ((uint16_t)m.nSelector, 0xFFFF);
        EXPECT_EQ(m.byOnOff, 0);
        ASSERT_EQ(page.m_comboMode.GetCount(), 1);
        CString listed;
        page.m_comboMode.GetLBText(0, listed);
        EXPECT_EQ(listed, CString("tencharsXY"));
        EXPECT_EQ(Text(page, IDC_NEW_SPEED).Left(4), CString("12.4"));
        EXPECT_EQ(Text(page, IDC_NEW_MINPOWER), CString("7")); // kind 2 leaves it as it was

        // Saved again under its listed name: replaced, not added.
        Click(&page, IDC_NEWSWEEP_KIND2);
        Click(&page, IDC_NEW_SAVEMODE);
        modes = ReadModes();
        ASSERT_EQ(modes.GetSize(), 2);
        EXPECT_EQ(modes[1].byKind, 3);
        EXPECT_EQ(modes[1].byMinPower, 7);
        EXPECT_EQ(modes[0].byKind, 0);
        Click(&s, IDCANCEL);
    });
}

TEST_F(NewSweepPageTest, SweepPathRoundTrip) {
    CLaserSweepPath path;
    path.m_nSweepOption = 1;
    path.m_fLagTime = 0.25f;
    path.m_fLeadTime = 0.5f;
    path.m_fBacklash = 0.25f;
    path.Speed() = 300;
    path.MaxPower() = 80;
    path.SetMinPower(12.7f);
    path.m_fLineSpace = 0.08f;
    path.m_bSlope = 1;
    path.m_nLineMode = 1;
    path.SetLayerID(3);
    CPageLaserNewSweepAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        page.SetLaserSweepData(&path);
        page.UpdateData(FALSE);
        EXPECT_EQ(page.m_row.fLaserSpeed, 300.0f);
        EXPECT_EQ(Text(page, IDC_NEW_MINPOWER), CString("12"));
        CLaserSweepPath out;
        page.GetLaserSweepData(&out);
        EXPECT_EQ(out.m_nSweepOption, 1);
        EXPECT_EQ(out.m_fLagTime, 0.25f);
        EXPECT_EQ(out.m_fLeadTime, 0.5f);
        EXPECT_EQ(out.m_fBacklash, 0.25f);
        EXPECT_EQ(out.Speed(), 300.0f);
        EXPECT_EQ(out.MaxPower(), 80);
        EXPECT_EQ(out.GetMinPower(), 12.0f);
        EXPECT_EQ(out.m_bSlope, 1);
        EXPECT_EQ(out.m_nLineMode, 1);
        EXPECT_EQ(out.GetLayerID(), 3);
        // Values under no name are the path's own mode of the shown kind; the user's file holds none.
        EXPECT_EQ(ReadModes().GetSize(), 0);
        EXPECT_EQ(out.GetModeGroup(), 0);
        EXPECT_EQ(out.GetModeInfoDetail().byKind, 3);
        EXPECT_EQ(out.GetModeInfoDetail().nStartPower, 80);
        Click(&s, IDCANCEL);
    });
}

// ---- the sweep preparation table

tagLASERSWEEPPARASET Row(float speed, float second = 10, float length = 0.5f) {
    return {speed, second, length, 1.0f, 2.0f};
}

void TypeRow(CWnd& page, const tagLASERSWEEPPARASET& r) {
    auto put = [&](int id, float v) {
        CString t;
        t.Format("%g", v);
        Type(&page, id, t);
    };
    put(IDC_NEWSWEEP_ROWSPEED, r.fLaserSpeed);
    put(IDC_NEWSWEEP_ROWYSPEED, r.fYSpeed);
    put(IDC_NEWSWEEP_ROWBACKLASH, r.fBacklash);
    put(IDC_NEWSWEEP_ROWLEAD, r.fLeadTime);
    put(IDC_NEWSWEEP_ROWLAG, r.fLagTime);
}

std::vector<std::string> Column(CListCtrl& list, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i)
        texts.push_back((LPCTSTR)list.GetItemText(i, column));
    return texts;
}

TEST_F(NewSweepPageTest, TableStaysSortedBySpeedInTheListAndTheFile) {
    CPageLaserNewSweepAll page;
    const CString file = CPageLaserNewSweepAll::SweepTableFileName();
    RunSheet({&page}, [&](CPropertySheet& s) {
        EXPECT_EQ(page.m_list.GetItemCount(), 0);
        for (float speed : {200.0f, 50.0f, 100.0f}) {
            TypeRow(page, Row(speed));
            Click(&page, IDC_NEWSWEEP_ADD);
        }
        EXPECT_EQ(Column(page.m_list, 0), (std::vector<std::string>{"50", "100", "200"}));
        std::vector<BYTE> golden;
        Put<int32_t>(golden, 3);
        for (float speed : {50.0f, 100.0f, 200.0f})
            for (float v : {speed, 10.0f, 0.5f, 1.0f, 2.0f})
                Put<float>(golden, v);
        EXPECT_EQ(FileBytes(file), golden);

        // A speed within 0.00001 of a row replaces it.
        TypeRow(page, Row(100.000004f, 99.9f, 12.3456f));
        Click(&page, IDC_NEWSWEEP_ADD);
        EXPECT_EQ(Column(page.m_list, 0), (std::vector<std::string>{"50", "100", "200"}));
        EXPECT_EQ(page.m_list.GetItemText(1, 1), CString("99"));
        EXPECT_EQ(page.m_list.GetItemText(1, 2), CString("12.35"));

        // Changing the row of 50 to 300 moves it to the end.
        page.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        TypeRow(page, Row(300));
        Click(&page, IDC_NEWSWEEP_CHANGE);
        EXPECT_EQ(Column(page.m_list, 0), (std::vector<std::string>{"100", "200", "300"}));
        CLaserSweepParaArray stored;
        EXPECT_EQ(ReadLaserSweepPara(file, stored), 3);
        EXPECT_EQ(stored[2].fLaserSpeed, 300.0f);

        // Delete the selected row.
        page.m_list.SetItemState(0, 0, LVIS_SELECTED);
        page.m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        Click(&page, IDC_NEWSWEEP_DELROW);
        EXPECT_EQ(Column(page.m_list, 0), (std::vector<std::string>{"100", "300"}));
        EXPECT_EQ(FileBytes(file).size(), 4u + 2 * 20u);
        Click(&s, IDCANCEL);
    });
}

// A row's backlash typed below 0 or past the laser reach is refused with the range before the row is added;
// the table and its file keep what they held. One within the range is added.
TEST_F(NewSweepPageTest, ARowBacklashOutsideWhatTheJobWritesIsRefusedWithTheRange) {
    CPageLaserNewSweepAll page;
    const CString file = CPageLaserNewSweepAll::SweepTableFileName();
    RunSheet({&page}, [&](CPropertySheet& s) {
        TypeRow(page, Row(50));
        Click(&page, IDC_NEWSWEEP_ADD);
        const std::vector<BYTE> before = FileBytes(file);
        for (float backlash : {-1.0f, -0.01f, 10000.5f, 1e30f}) {
            SCOPED_TRACE(backlash);
            winport::user::ClearMessageBoxes();
            TypeRow(page, Row(100, 10, backlash));
            Click(&page, IDC_NEWSWEEP_ADD);
            const auto boxes = winport::user::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Please enter a number between 0 mm and 10000 mm.");
            EXPECT_EQ(page.m_list.GetItemCount(), 1);
            EXPECT_EQ(FileBytes(file), before);
        }
        winport::user::ClearMessageBoxes();
        TypeRow(page, Row(100, 10, 0.25f));
        Click(&page, IDC_NEWSWEEP_ADD);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        EXPECT_EQ(page.m_list.GetItemCount(), 2);
        Click(&s, IDCANCEL);
    });
}

TEST_F(NewSweepPageTest, TableSavesThatFailKeepTheFileAndThePagesRowsAndSaySo) {
    CPageLaserNewSweepAll page;
    const CString file = CPageLaserNewSweepAll::SweepTableFileName();
    RunSheet({&page}, [&](CPropertySheet& s) {
        TypeRow(page, Row(50));
        Click(&page, IDC_NEWSWEEP_ADD);
        // A refused value on Change keeps the row, in the list and in the file.
        page.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        Type(&page, IDC_NEWSWEEP_ROWSPEED, "fast");
        Click(&page, IDC_NEWSWEEP_CHANGE);
        EXPECT_EQ(Column(page.m_list, 0), std::vector<std::string>{"50"});
        EXPECT_EQ(FileBytes(file).size(), 4u + 20u);
        page.m_list.SetItemState(0, 0, LVIS_SELECTED);
        TypeRow(page, Row(100));
        const std::string named = ExpectSaveFails([&] { Click(&page, IDC_NEWSWEEP_ADD); });
        EXPECT_EQ(CString(named.c_str()), file);
        EXPECT_EQ(Column(page.m_list, 0), (std::vector<std::string>{"50", "100"})); // the page keeps the row
        page.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        TypeRow(page, Row(70));
        ExpectSaveFails([&] { Click(&page, IDC_NEWSWEEP_CHANGE); }); // one message for one change
        EXPECT_EQ(Column(page.m_list, 0), (std::vector<std::string>{"70", "100"}));
        page.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        ExpectSaveFails([&] { Click(&page, IDC_NEWSWEEP_DELROW); });
        Click(&s, IDCANCEL);
    });
    EXPECT_EQ(FileBytes(file).size(), 4u + 20u);
}

TEST_F(NewSweepPageTest, AFileShorterThanItsCountGivesTheWholeRows) {
    std::vector<BYTE> bytes;
    Put<int32_t>(bytes, 3);
    for (float v : {10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 20.0f, 5.0f, 6.0f, 7.0f, 8.0f, 30.0f, 9.0f})
        Put<float>(bytes, v);
    WriteBytes(CPageLaserNewSweepAll::SweepTableFileName(), bytes);
    CPageLaserNewSweepAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        EXPECT_EQ(Column(page.m_list, 0), (std::vector<std::string>{"10", "20"}));
        EXPECT_EQ(page.m_list.GetItemText(1, 4), CString("8.00"));
        Click(&s, IDCANCEL);
    });
}

} // namespace
