// Two programs on one mode file (two copies of the designer, each with a mode list open): every add, change
// and delete of each reaches the file, in either order, and a change of a mode the other program changed or
// took away meanwhile is told and writes nothing.
#include "lasermodefile.h"
#include "pagelaserbase.h"
#include "pagelasermodeset.h"
#include "pagetestkit.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

tagLASERMODEINFO Mode(const char* name, int power) {
    tagLASERMODEINFO m{};
    memcpy(m.szName, name, std::min<size_t>(strlen(name), LASERMODE_NAME_LEN));
    m.byKind = 0;
    m.byPower = (uint8_t)power;
    m.nStartPower = 30;
    m.nPulseFreq = 1000;
    m.nStartTime = 5;
    m.byMinPower = 10;
    return m;
}

LaserModeList FileModes() {
    LaserModeList modes;
    LoadModeInfoFromFile(LaserModeFileName(), modes);
    return modes;
}

// name -> power of every mode of the list.
std::map<std::string, int> Powers(const LaserModeList& modes) {
    std::map<std::string, int> powers;
    for (int i = 0; i < modes.GetSize(); ++i)
        powers[(LPCTSTR)LaserModeName(modes[i])] = modes[i].byPower;
    return powers;
}

std::vector<std::string> Names(const LaserModeList& modes) {
    std::vector<std::string> names;
    for (int i = 0; i < modes.GetSize(); ++i)
        names.push_back((LPCTSTR)LaserModeName(modes[i]));
    return names;
}

int IndexOf(const LaserModeList& modes, const char* name) {
    for (int i = 0; i < modes.GetSize(); ++i)
        if (LaserModeName(modes[i]) == name)
            return i;
    return -1;
}

enum class Act { Add, Change, Delete };

// The other program: a second copy with its own list, read when it opened, saving one change of it.
struct OtherProgram {
    LaserModeList seen, list;
    void Open() {
        seen.Copy(FileModes());
        list.Copy(seen);
    }
    // Adds "maple", changes "steel" to 77 % or deletes "thin".
    void Save(Act act) {
        tagMODEFILEEDIT edit;
        int at = -1;
        switch (act) {
        case Act::Add:
            edit.kind = tagMODEFILEEDIT::ADD;
            edit.mode = Mode("maple", 25);
            at = (int)list.Add(edit.mode);
            break;
        case Act::Change:
            at = IndexOf(list, "steel");
            edit.kind = tagMODEFILEEDIT::CHANGE;
            edit.read = list[at];
            edit.mode = list[at];
            edit.mode.byPower = 77;
            list[at] = edit.mode;
            break;
        case Act::Delete:
            at = IndexOf(list, "thin");
            edit.kind = tagMODEFILEEDIT::DELETE;
            edit.read = list[at];
            list.RemoveAt(at);
            break;
        }
        const ModeFileSave saved = SaveUserModeChange(edit, seen, list, at);
        EXPECT_TRUE(saved == ModeFileSave::Written || saved == ModeFileSave::Merged);
    }
};

// What the file holds after the other program's act and the user's (who adds "oak", changes "wood" to 35 %
// or deletes "wood"), whichever came first.
std::map<std::string, int> Expected(Act other, Act user) {
    std::map<std::string, int> m{{"wood", 30}, {"steel", 50}, {"thin", 20}};
    if (other == Act::Add)
        m["maple"] = 25;
    else if (other == Act::Change)
        m["steel"] = 77;
    else
        m.erase("thin");
    if (user == Act::Add)
        m["oak"] = 40;
    else if (user == Act::Change)
        m["wood"] = 35;
    else
        m.erase("wood");
    return m;
}

class SharedModeFileTest : public PageFolderTest {
protected:
    void SetUp() override {
        PageFolderTest::SetUp();
        LaserModeList start;
        for (tagLASERMODEINFO m : {Mode("wood", 30), Mode("steel", 50), Mode("thin", 20)})
            start.Add(m);
        ASSERT_TRUE(SaveModeInfoToFile(LaserModeFileName(), start));
    }
};

void TypeMode(CPropertyPage* page, int nameId, const char* name, const char* power) {
    Type(page, nameId, name);
    Type(page, IDC_MODE_PULSEFREQ, "1000");
    Click(page, IDC_MODE_KIND);
    Type(page, IDC_MODE_POWER, power);
    Type(page, IDC_MODE_STARTPOWER, "30");
    Type(page, IDC_MODE_MINPOWER, "10");
    Type(page, IDC_MODE_STARTTIME, "5");
}

// The user's act on a page whose entry `entry` is wood: Add "oak" before it, Change it to 35 %, Delete it.
void UserActs(CPropertyPage* page, int nameId, Act act, int entry) {
    Select(page, nameId, entry);
    switch (act) {
    case Act::Add:
        TypeMode(page, nameId, "oak", "40");
        Click(page, IDC_MODE_ADD);
        break;
    case Act::Change:
        Type(page, IDC_MODE_POWER, "35");
        Click(page, IDC_MODE_CHANGE);
        break;
    case Act::Delete:
        Click(page, IDC_MODE_DELETE);
        break;
    }
}

// Each act of the other program against each of the user's, the other's saved while the user's page is
// open before the user's (the user's page read the file before it) and after it (the other program read
// it before): the file ends with both, for the mode table and for a laser path page.
TEST_F(SharedModeFileTest, TwoProgramsOnOneModeFileLoseNoChangeOfEither) {
    for (const bool table : {true, false}) {
        for (const Act other : {Act::Add, Act::Change, Act::Delete}) {
            for (const Act user : {Act::Add, Act::Change, Act::Delete}) {
                for (const bool otherFirst : {true, false}) {
                    SCOPED_TRACE(std::string(table ? "table" : "laser page") + ", other " +
                                 std::to_string((int)other) + ", user " + std::to_string((int)user) +
                                 (otherFirst ? ", other first" : ", user first"));
                    ClearMessageBoxes();
                    OtherProgram second;
                    CPageLaserModeSet tablePage;
                    CPageLaserBase laserPage;
                    CPropertyPage* page = table ? (CPropertyPage*)&tablePage : (CPropertyPage*)&laserPage;
                    const int nameId = table ? IDC_MODE_NAME : IDC_LASER_MODE;
                    RunSheet({page}, [&](CPropertySheet& s) {
                        second.Open();
                        if (otherFirst)
                            second.Save(other);
                        UserActs(page, nameId, user, 0); // wood is the page's first entry
                        if (!otherFirst)
                            second.Save(other);
                        Click(&s, IDCANCEL);
                    });
                    EXPECT_EQ(MessageBoxes().size(), 0u);
                    EXPECT_EQ(Powers(FileModes()), Expected(other, user));
                    const LaserModeList& shown = table ? tablePage.m_arModes : laserPage.m_arModes;
                    if (otherFirst) { // the page took the file's list with its save
                        EXPECT_EQ(Names(shown), Names(FileModes()));
                    }
                    TearDown(); // a fresh folder for the next round
                    SetUp();
                }
            }
        }
    }
}

// A new mode goes in before the entry the user chose, by that entry's record, wherever the other program's
// changes have moved it.
TEST_F(SharedModeFileTest, AnAddGoesBeforeTheChosenModeInTheFilesList) {
    OtherProgram second;
    CPageLaserModeSet page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        second.Open();
        second.Save(Act::Delete);                    // thin goes
        UserActs(&page, IDC_MODE_NAME, Act::Add, 1); // before steel
        EXPECT_EQ(Names(FileModes()), (std::vector<std::string>{"wood", "oak", "steel"}));
        EXPECT_EQ(page.m_nCurMode, 1);
        EXPECT_EQ(page.m_comboName.GetCurSel(), 1);
        Click(&s, IDCANCEL);
    });
}

// The mode the user changes or deletes was taken away or changed by the other program meanwhile: the user
// is told which, nothing is written (the other program's mode is neither overwritten nor brought back), the
// page shows the file's list, and OK does not close the sheet on the change.
TEST_F(SharedModeFileTest, AModeTheOtherProgramChangedOrTookAwayIsNeitherOverwrittenNorBroughtBack) {
    struct Case {
        Act other, user;
        UINT message;
    } const cases[] = {
        {Act::Delete, Act::Change, IDS_MODE_GONE_MEANWHILE},
        {Act::Change, Act::Change, IDS_MODE_CHANGED_MEANWHILE},
        {Act::Change, Act::Delete, IDS_MODE_CHANGED_MEANWHILE},
    };
    for (const Case& c : cases) {
        for (const bool table : {true, false}) {
            SCOPED_TRACE(std::to_string((int)c.other) + " " + std::to_string((int)c.user) +
                         (table ? " table" : ""));
            CPageLaserModeSet tablePage;
            CPageLaserBase laserPage;
            CPropertyPage* page = table ? (CPropertyPage*)&tablePage : (CPropertyPage*)&laserPage;
            const int nameId = table ? IDC_MODE_NAME : IDC_LASER_MODE;
            LaserModeList afterOther;
            RunSheet({page}, [&](CPropertySheet& s) {
                // The other program acts on wood.
                LaserModeList seen = FileModes(), list;
                list.Copy(seen);
                tagMODEFILEEDIT edit;
                edit.kind = c.other == Act::Delete ? tagMODEFILEEDIT::DELETE : tagMODEFILEEDIT::CHANGE;
                edit.read = list[0];
                edit.mode = list[0];
                edit.mode.byPower = 66;
                if (c.other == Act::Delete)
                    list.RemoveAt(0);
                else
                    list[0] = edit.mode;
                int at = 0;
                ASSERT_EQ(SaveUserModeChange(edit, seen, list, at), ModeFileSave::Written);
                afterOther.Copy(FileModes());
                const std::vector<BYTE> bytes = [] {
                    CFile f(LaserModeFileName(), CFile::modeRead);
                    std::vector<BYTE> b((size_t)f.GetLength());
                    f.Read(b.data(), (UINT)b.size());
                    return b;
                }();
                ClearMessageBoxes();
                UserActs(page, nameId, c.user, 0);
                ASSERT_EQ(MessageBoxes().size(), 1u);
                CString want;
                want.Format(c.message, "wood");
                EXPECT_EQ(MessageBoxes()[0].text, std::string((LPCTSTR)want));
                CFile f(LaserModeFileName(), CFile::modeRead);
                std::vector<BYTE> now((size_t)f.GetLength());
                f.Read(now.data(), (UINT)now.size());
                f.Close();
                EXPECT_EQ(now, bytes); // nothing written
                const LaserModeList& shown = table ? tablePage.m_arModes : laserPage.m_arModes;
                EXPECT_EQ(Names(shown), Names(afterOther));
                if (c.user == Act::Change) {
                    ClearMessageBoxes();
                    Click(&s, IDOK); // the fields show the file's mode now: nothing left to write
                    EXPECT_TRUE(s.HasEnded());
                } else {
                    Click(&s, IDCANCEL);
                }
            });
            EXPECT_EQ(Powers(FileModes()), Powers(afterOther));
            TearDown(); // a fresh folder for the next round
            SetUp();
        }
    }
}

} // namespace
