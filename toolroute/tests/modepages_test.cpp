// The laser mode list page, the layer attribute sheet with its templates, the mode import and export
// dialogs, the path sequence dialog and the path kind dialog.
#include "dlgmodeport.h"
#include "lasermodefile.h"
#include "pagelasermodeset.h"
#include "pagetestkit.h"
#include "sheetlayerinfoset.h"
#include "shareduibase.h"

#include <cstring>
#include <tuple>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

// A file that cannot be opened and a file of zero bytes both come back as an empty vector. Tests
// use this to compare a snapshot taken before the file exists with one taken after a refused
// action.
std::vector<BYTE> FileBytes(const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return {};
    std::vector<BYTE> bytes((size_t)file.GetLength());
    // The read is skipped at size zero, where data() of an empty vector may be null.
    if (!bytes.empty())
        file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

// Builds a record with the rest of its fields zero. The name is cut at LASERMODE_NAME_LEN bytes
// and a name of that full length gets no terminator, so it must be read through LaserModeName. The
// start power is set to the same value as the power, and both are narrowed by the casts, so a
// power must fit in a byte.
tagLASERMODEINFO Mode(const char* name, int kind = 0, int power = 50) {
    tagLASERMODEINFO m{};
    memcpy(m.szName, name, std::min<size_t>(strlen(name), LASERMODE_NAME_LEN));
    m.byKind = (uint8_t)kind;
    m.byPower = (uint8_t)power;
    m.nStartPower = (int16_t)power;
    m.nPulseFreq = 1000;
    return m;
}

using ModeList = CArray<tagLASERMODEINFO, tagLASERMODEINFO&>;

ModeList Modes(std::initializer_list<tagLASERMODEINFO> modes) {
    ModeList list;
    // Takes each mode by value, because the elements of an initializer list are const and the
    // list's Add wants a non-const reference.
    for (tagLASERMODEINFO m : modes)
        list.Add(m);
    return list;
}

// Goes through LaserModeName instead of reading szName as a string, since a name that fills its
// field has no zero byte behind it.
std::vector<std::string> Names(const ModeList& modes) {
    std::vector<std::string> names;
    for (int i = 0; i < modes.GetSize(); ++i)
        names.push_back((LPCTSTR)LaserModeName(modes[i]));
    return names;
}

// The result of the load is not looked at, so a mode file that was not written yet reads as an
// empty list. RefusedAddsLeaveTheListAndChangeAcceptsAnotherModesName counts on that.
ModeList ReadModes(const CString& file) {
    ModeList modes;
    LoadModeInfoFromFile(file, modes);
    return modes;
}

// Message tests compare the box's text with the resource string itself, so a change of wording in
// the resources does not break them.
std::string MessageText(UINT id) {
    CString s;
    s.LoadString(id);
    return (LPCTSTR)s;
}

// A design view that records what the dialogs send it and answers the sequence message as told.
class RecordingView : public CView {
public:
    // CView leaves OnDraw pure virtual, so the class could not be instantiated without this empty
    // body.
    void OnDraw(CDC*) override {}
    // The message number, then its wParam and lParam, in order of arrival.
    std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> got;
    // What OnSequence returns to the dialog: with 1 the dialog takes the new position, with 0 it
    // keeps the old one. A test may change it between two clicks.
    LRESULT answer = 1;
    LRESULT OnModeChange(WPARAM w, LPARAM l) {
        got.push_back({WM_LASERMODECHANGE, {w, l}});
        return 0;
    }
    LRESULT OnSequence(WPARAM w, LPARAM l) {
        got.push_back({WM_PATHCHANGESEQ, {w, l}});
        return answer;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RecordingView, CView)
ON_MESSAGE(WM_LASERMODECHANGE, &RecordingView::OnModeChange)
ON_MESSAGE(WM_PATHCHANGESEQ, &RecordingView::OnSequence)
END_MESSAGE_MAP()

class ModeFolderTest : public PageFolderTest {
protected:
    // Gives the test a main window with an active view, for the tests that check messages sent to
    // the view. The frame comes first because it is the view's parent. The ASSERT macros need a
    // void function and leave just this function, so the calling test runs on after a failure
    // here.
    void MakeView() {
        ASSERT_TRUE(m_frame.Create(nullptr, "main"));
        m_app.m_pMainWnd = &m_frame;
        ASSERT_TRUE(m_view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &m_frame,
                                  AFX_IDW_PANE_FIRST));
        // Being a child of the frame is not enough: the frame reports a view as active once it has
        // been set here.
        m_frame.SetActiveView(&m_view);
    }
    // Takes the frame out of the application object before the base class cleans up, so nothing
    // that runs there can reach it as the main window. The frame and the view are members and go
    // later, with the fixture.
    void TearDown() override {
        m_app.m_pMainWnd = nullptr;
        PageFolderTest::TearDown();
    }
    // Fills the fields of the page for a mode of the kind.
    static void Fill(CPageLaserModeSet& page, const char* name, int kindButton, const char* power,
                     const char* startPower = "30") {
        Type(&page, IDC_MODE_NAME, name);
        Type(&page, IDC_MODE_PULSEFREQ, "1000"); // before the kind: its exchange checks the range
        Click(&page, kindButton);
        Type(&page, IDC_MODE_POWER, power);
        Type(&page, IDC_MODE_STARTPOWER, startPower);
        // Written for any kind, even where the kind has greyed the field, as IDC_MODE_KIND2 does.
        // The text is set in the control either way.
        Type(&page, IDC_MODE_MINPOWER, "10");
        Type(&page, IDC_MODE_STARTTIME, "5");
    }
    CWinApp m_app;
    CFrameWnd m_frame;
    RecordingView m_view;
};

// ---- laser mode list page

using ModePageTest = ModeFolderTest;

// The first Add succeeds and puts "abc" into the file. The second Add and the Change then run
// inside ExpectSaveFails, which returns the file name given to the user. The page ends with two
// modes while the file still has one, and leaving with Cancel does not write the difference.
TEST_F(ModePageTest, SavesThatFailKeepTheFileAndThePagesListAndSaySo) {
    const CString file = LaserModeFileName();
    CPageLaserModeSet page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        Fill(page, "abc", IDC_MODE_KIND, "50");
        Click(&page, IDC_MODE_ADD);
        Fill(page, "new", IDC_MODE_KIND, "60");
        const std::string named = ExpectSaveFails([&] { Click(&page, IDC_MODE_ADD); });
        EXPECT_EQ(CString(named.c_str()), file);
        EXPECT_EQ(page.m_arModes.GetSize(), 2); // the page keeps what the user made
        Type(&page, IDC_MODE_POWER, "70");
        ExpectSaveFails([&] { Click(&page, IDC_MODE_CHANGE); });
        Click(&s, IDCANCEL);
    });
    EXPECT_EQ(Names(ReadModes(file)), std::vector<std::string>{"abc"});
}

TEST_F(ModePageTest, AddAndChangeWriteTheWholeFileWithTheKindRulesAndTheFixedRamp) {
    const CString file = LaserModeFileName();
    CPageLaserModeSet page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        EXPECT_EQ(page.m_comboName.GetCount(), 0);
        EXPECT_EQ(Text(page, IDC_MODE_POWER), CString("0"));
        Fill(page, "abc", IDC_MODE_KIND, "50");
        Click(&page, IDC_MODE_ADD);
        std::vector<BYTE> bytes = FileBytes(file);
        // The file has 4 bytes at its head and then 144 bytes for each mode, so one mode makes
        // 148. The record is copied out instead of being read through a pointer, so its place at
        // offset 4 needs no alignment.
        ASSERT_EQ(bytes.size(), 4u + 144u);
        tagLASERMODEINFO m;
        memcpy(&m, bytes.data() + 4, sizeof m);
        EXPECT_STREQ(m.szName, "abc");
        EXPECT_EQ(m.byKind, 0);
        EXPECT_EQ(m.byPower, 50);
        EXPECT_EQ(m.byMinPower, 10);
        EXPECT_EQ(m.nStartPower, 30);
        EXPECT_EQ(m.nStartTime, 5);
        EXPECT_EQ(m.nPulseFreq, 1000);
        EXPECT_EQ(m.nScale, 100);
        EXPECT_EQ(m.nSpeed, 320);
        EXPECT_EQ(m.nPowerPoints, 16);
        // The ramp has 16 points from (0, 0) to (320, 100), with the fractions cut off, not
        // rounded. Point i lies at i * 320 / 15 and i * 100 / 15: point 2 is 42.67 and 13.33,
        // stored as 42 and 13, and point 8 is 170.67 and 53.33, stored as 170 and 53.
        const int16_t xs[16] = {0, 21, 42, 64, 85, 106, 128, 149, 170, 192, 213, 234, 256, 277, 298, 320};
        const int16_t ys[16] = {0, 6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100};
        EXPECT_EQ(memcmp(m.nPowerX, xs, sizeof xs), 0);
        EXPECT_EQ(memcmp(m.nPowerY, ys, sizeof ys), 0);

        // Kind 1 stores a start power of 100; the new mode goes before the selected one.
        Fill(page, "k1", IDC_MODE_KIND2, "60", "40");
        EXPECT_FALSE(Enabled(page, IDC_MODE_MINPOWER));
        Click(&page, IDC_MODE_ADD);
        ModeList modes = ReadModes(file);
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"k1", "abc"}));
        // The start power typed was 40. The kind overrides it when the record is stored.
        EXPECT_EQ(modes[0].nStartPower, 100);
        EXPECT_EQ(page.m_nCurMode, 0);

        // Kinds 2 and 3 copy the power to offset 16 and show it back from there.
        Type(&page, IDC_MODE_NAME, "k3");
        // The buttons count from one and the stored kinds from zero, so IDC_MODE_KIND4 stores kind
        // 3.
        Click(&page, IDC_MODE_KIND4);
        EXPECT_TRUE(Enabled(page, IDC_MODE_MINPOWER));
        EXPECT_FALSE(Enabled(page, IDC_MODE_STARTTIME));
        Type(&page, IDC_MODE_POWER, "70");
        Click(&page, IDC_MODE_CHANGE);
        modes = ReadModes(file);
        ASSERT_EQ(Names(modes), (std::vector<std::string>{"k3", "abc"}));
        EXPECT_EQ(modes[0].byKind, 3);
        // The start power field of the record now holds the power of 70, not the start power typed
        // earlier.
        EXPECT_EQ(modes[0].nStartPower, 70);
        // Goes to "abc" and back, so that the 70 checked below has to be read from the record.
        // Without the detour it could be the text left over from typing.
        Select(&page, IDC_MODE_NAME, 1);
        EXPECT_EQ(Text(page, IDC_MODE_POWER), CString("50"));
        Select(&page, IDC_MODE_NAME, 0);
        EXPECT_EQ(Text(page, IDC_MODE_POWER), CString("70"));
        Click(&s, IDCANCEL);
    });
}

// Opening the page writes nothing; the caller's list goes to the file with the first change.
TEST_F(ModePageTest, TheCallersListGoesToTheFileWithAnAddThatInsertsBeforeTheSelectedEntry) {
    // The file starts with a mode that is not in the caller's list. That tells the two lists
    // apart: "old" must still be there after opening and must be gone after the first Add, which
    // writes the page's whole list.
    ModeList old = Modes({Mode("old")});
    SaveModeInfoToFile(LaserModeFileName(), old);
    CPageLaserModeSet page;
    page.m_arModes.Copy(Modes({Mode("m0"), Mode("m1"), Mode("m2"), Mode("m3")}));
    // The list and the current index are set before the sheet runs, because the page fills its
    // controls from them when it opens.
    page.m_nCurMode = 2;
    RunSheet({&page}, [&](CPropertySheet& s) {
        EXPECT_EQ(Names(ReadModes(LaserModeFileName())), (std::vector<std::string>{"old"}));
        EXPECT_EQ(page.m_comboName.GetCurSel(), 2);
        // With m3 at index 3 selected, the new mode takes index 3 and m3 moves to 4. The page then
        // makes the new mode the current one, so the index and the combo selection both stay at 3.
        Select(&page, IDC_MODE_NAME, 3);
        Fill(page, "new", IDC_MODE_KIND, "20");
        Click(&page, IDC_MODE_ADD);
        EXPECT_EQ(Names(ReadModes(LaserModeFileName())),
                  (std::vector<std::string>{"m0", "m1", "m2", "new", "m3"}));
        EXPECT_EQ(page.m_nCurMode, 3);
        EXPECT_EQ(page.m_comboName.GetCurSel(), 3);
        Click(&s, IDCANCEL);
    });
}

// OK on the page with nothing changed leaves the user's file byte for byte (a mode made on another page,
// with its own power table, is not rewritten with the page's ramp); a mode edited on the page is saved as
// edited, the bytes the page does not show kept.
TEST_F(ModePageTest, OkWritesOnlyWhatTheUserChanged) {
    const CString file = LaserModeFileName();
    // One mode of kind 0 and one of kind 2, because the page treats the power of these kinds
    // differently. The first gets a two-point power table, a start power unlike its power and a
    // lead-in length, all of which would change in the file if OK rebuilt the record from the
    // page's fields.
    tagLASERMODEINFO steel = Mode("steel", 0, 80), thin = Mode("thin", 2, 60);
    steel.nPowerPoints = 2;
    steel.nPowerX[1] = 100, steel.nPowerY[1] = 100;
    steel.nStartPower = 25;
    steel.dLeadInLength = 1.5;
    ModeList users = Modes({steel, thin});
    SaveModeInfoToFile(file, users);
    const std::vector<BYTE> before = FileBytes(file);
    for (int chosen : {0, 1}) {
        // The page gets no list from the caller here and so works on the modes in the file. A
        // fresh page for each index makes each mode the current one once.
        CPageLaserModeSet page;
        page.m_nCurMode = chosen;
        RunSheet({&page}, [&](CPropertySheet& s) { s.PressButton(PSBTN_OK); });
        EXPECT_EQ(FileBytes(file), before) << chosen;
    }
    CPageLaserModeSet page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        // Only the power is edited, without a click on Change, so OK itself has to store it.
        Type(&page, IDC_MODE_POWER, "65");
        s.PressButton(PSBTN_OK);
    });
    ModeList after = ReadModes(file);
    ASSERT_EQ(after.GetSize(), 2);
    EXPECT_EQ(after[0].byPower, 65);
    // The start power of 25 is kept because kind 0 has its own start power. For kind 2 or 3 it
    // would have followed the new power.
    EXPECT_EQ(after[0].nStartPower, 25);
    EXPECT_EQ(after[0].dLeadInLength, 1.5);
    EXPECT_EQ(memcmp(&after[1], &thin, sizeof thin), 0);
}

// Each case breaks one rule alone, so the message shows which check refused: a name of 11
// characters where 10 fit, a name already in the list, and a new name in a list that has reached
// LASERMODE_LIST_MAX. The mode file must stay unwritten through all three cases, or the count of
// zero would fail in the next one as well.
TEST_F(ModePageTest, RefusedAddsLeaveTheListAndChangeAcceptsAnotherModesName) {
    struct Case {
        const char* name;
        int modes;
        UINT message;
    } cases[] = {
        {"abcdefghijk", 1, IDS_MODE_NAME_LONG},
        {"m0", 1, IDS_MODE_NAME_TAKEN},
        {"x", LASERMODE_LIST_MAX, IDS_MODE_LIST_FULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageBoxes();
        CPageLaserModeSet page;
        for (int i = 0; i < c.modes; ++i) {
            // A named local, since Add takes its element by non-const reference.
            tagLASERMODEINFO m = Mode(("m" + std::to_string(i)).c_str());
            page.m_arModes.Add(m);
        }
        RunSheet({&page}, [&](CPropertySheet& s) {
            Fill(page, c.name, IDC_MODE_KIND, "20");
            Click(&page, IDC_MODE_ADD);
            // An ASSERT in a driver lambda leaves only the lambda, so after a failure here the
            // Cancel below is not reached.
            ASSERT_EQ(MessageBoxes().size(), 1u);
            EXPECT_EQ(MessageBoxes()[0].text, MessageText(c.message));
            EXPECT_EQ(ReadModes(LaserModeFileName()).GetSize(), 0); // neither opening nor the Add wrote
            Click(&s, IDCANCEL);
        });
    }
    // Change does not look for duplicates.
    ClearMessageBoxes();
    CPageLaserModeSet page;
    page.m_arModes.Copy(Modes({Mode("a"), Mode("b")}));
    // The mode "b" is current, so typing "a" and clicking Change renames it and leaves two modes
    // with the same name.
    page.m_nCurMode = 1;
    RunSheet({&page}, [&](CPropertySheet& s) {
        Type(&page, IDC_MODE_NAME, "a");
        Click(&page, IDC_MODE_CHANGE);
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(Names(ReadModes(LaserModeFileName())), (std::vector<std::string>{"a", "a"}));
        Click(&s, IDCANCEL);
    });
}

TEST_F(ModePageTest, ATenCharacterNameHasNoTerminatorAndStillComparesWhole) {
    CPageLaserModeSet page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        Fill(page, "abcdefghij", IDC_MODE_KIND, "20");
        Type(&page, IDC_MODE_OPTIONNUMBER, "7");
        Select(&page, IDC_MODE_OPTION, 1);
        Click(&page, IDC_MODE_ADD);
        const std::vector<BYTE> bytes = FileBytes(LaserModeFileName());
        ASSERT_EQ(bytes.size(), 4u + 144u);
        EXPECT_EQ(memcmp(bytes.data() + 4, "abcdefghij", 10), 0);
        // The name takes bytes 4 to 13 of the file, so byte 14 is the low byte of the option
        // number. A reader that looked for a zero byte would run on into this 7.
        EXPECT_EQ(bytes[4 + 10], 7); // the option number follows at once
        CString shown;
        // The combo must show exactly ten characters, without the option number's byte at the end.
        page.m_comboName.GetLBText(0, shown);
        EXPECT_EQ(shown, CString("abcdefghij"));
        // The same name is typed again to show that the duplicate check compares all ten bytes,
        // although no terminator ends the stored name.
        Type(&page, IDC_MODE_NAME, "abcdefghij");
        Click(&page, IDC_MODE_ADD);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, MessageText(IDS_MODE_NAME_TAKEN));
        Click(&s, IDCANCEL);
    });
}

TEST_F(ModePageTest, DeletingTheLastEntrySelectsTheNewLastAndTheOnlyEntryLeavesTheFields) {
    CPageLaserModeSet page;
    page.m_arModes.Copy(Modes({Mode("a", 0, 10), Mode("b", 0, 20), Mode("c", 0, 30)}));
    RunSheet({&page}, [&](CPropertySheet& s) {
        // Deleting "c" at index 2 leaves no entry at that index, so the selection falls back to
        // index 1 and the fields show the power of "b", 20.
        Select(&page, IDC_MODE_NAME, 2);
        Click(&page, IDC_MODE_DELETE);
        EXPECT_EQ(Names(ReadModes(LaserModeFileName())), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(page.m_comboName.GetCurSel(), 1);
        EXPECT_EQ(page.m_nCurMode, 1);
        EXPECT_EQ(Text(page, IDC_MODE_POWER), CString("20"));
        // The two clicks remove "b" and then "a". The file keeps its 4 bytes at the head with no
        // records, and the power field still shows the 10 of "a", as there is no mode left to fill
        // it from.
        Click(&page, IDC_MODE_DELETE);
        Click(&page, IDC_MODE_DELETE);
        EXPECT_EQ(FileBytes(LaserModeFileName()).size(), 4u);
        EXPECT_EQ(page.m_comboName.GetCount(), 0);
        EXPECT_EQ(Text(page, IDC_MODE_POWER), CString("10"));
        Click(&page, IDC_MODE_DELETE); // nothing left to delete
        EXPECT_EQ(FileBytes(LaserModeFileName()).size(), 4u);
        Click(&s, IDCANCEL);
    });
}

TEST_F(ModePageTest, ApplyWritesTheCurrentModeAndTellsTheActiveView) {
    MakeView();
    CPageLaserModeSet page;
    page.m_arModes.Copy(Modes({Mode("a"), Mode("b")}));
    page.m_nCurMode = 1;
    EXPECT_EQ(RunSheet({&page},
                       [&](CPropertySheet& s) {
                           // The power is typed but Change is not clicked. OK has to store the
                           // edit in the current mode, at index 1, before it tells the view.
                           Type(&page, IDC_MODE_POWER, "77");
                           Click(&s, IDOK);
                       }),
              IDOK);
    ASSERT_EQ(m_view.got.size(), 1u);
    // The message number is written out here, while the view's map uses WM_LASERMODECHANGE, so a
    // changed value of the constant is noticed.
    EXPECT_EQ(m_view.got[0].first, 0x49Cu);
    EXPECT_EQ(m_view.got[0].second, (std::pair<WPARAM, LPARAM>{0, 0}));
    ModeList modes = ReadModes(LaserModeFileName());
    ASSERT_EQ(modes.GetSize(), 2);
    EXPECT_EQ(modes[1].byPower, 77);
    EXPECT_EQ(page.m_nCurMode, 1);
}

TEST_F(ModePageTest, AFieldOutOfRangeStoresNothingAndWideValuesHoldAtTheFieldsTop) {
    MakeView();
    CPageLaserModeSet page;
    page.m_arModes.Copy(Modes({Mode("a")}));
    RunSheet({&page}, [&](CPropertySheet& s) {
        // Nothing has been written yet, so this snapshot is empty. The comparisons below therefore
        // also show that a refused value does not create the file.
        const std::vector<BYTE> before = FileBytes(LaserModeFileName());
        // The power of 150 is above the limit of 100. Add, Change and OK each have to stop at it.
        Fill(page, "b", IDC_MODE_KIND, "150");
        for (int button : {IDC_MODE_ADD, IDC_MODE_CHANGE}) {
            ClearMessageBoxes();
            Click(&page, button);
            EXPECT_EQ(MessageBoxes().size(), 1u);
            EXPECT_EQ(FileBytes(LaserModeFileName()), before);
        }
        ClearMessageBoxes();
        Click(&s, IDOK); // the sheet stays open
        // OK was refused, so the view was not told either.
        EXPECT_TRUE(m_view.got.empty());
        EXPECT_EQ(FileBytes(LaserModeFileName()), before);

        Type(&page, IDC_MODE_POWER, "50");
        // Both numbers are too large for 16 bits and must stop at 65535. If the upper bits were
        // simply dropped, 70000 would be stored as 4464 and 99999 as 34463.
        Type(&page, IDC_MODE_STARTTIME, "70000");
        Type(&page, IDC_MODE_OPTIONNUMBER, "99999");
        Select(&page, IDC_MODE_OPTION, 1);
        Click(&page, IDC_MODE_ADD);
        ModeList modes = ReadModes(LaserModeFileName());
        ASSERT_EQ(modes.GetSize(), 2);
        // The new mode went in before "a", so it is at index 0. The casts compare the 16 bits as
        // unsigned, because in a signed field the same bits read as -1.
        EXPECT_EQ((uint16_t)modes[0].nStartTime, 0xFFFF);
        EXPECT_EQ((uint16_t)modes[0].nSelector, 0xFFFF);
        Click(&s, IDCANCEL);
    });
}

TEST_F(ModePageTest, SpinsBoundTheirFields) {
    CPageLaserModeSet page;
    // This test does not type a pulse frequency, and the page's exchange checks its range, so a
    // value is set before the sheet opens.
    page.m_nPulseFreq = 100;
    RunSheet({&page}, [&](CPropertySheet& s) {
        Spin(page, IDC_MODE_STARTTIMESPIN, 1);
        EXPECT_EQ(Text(page, IDC_MODE_STARTTIME), CString("1"));
        // The steps are added to what the field shows, here 0. A step of 150 stops at 100, and
        // below a step of -5 stops at 0.
        Spin(page, IDC_MODE_POWERSPIN, 150); // the spin reports the arrow against its range
        EXPECT_EQ(Text(page, IDC_MODE_POWER), CString("100"));
        Spin(page, IDC_MODE_MINPOWERSPIN, -5);
        EXPECT_EQ(Text(page, IDC_MODE_MINPOWER), CString("0"));
        Spin(page, IDC_MODE_STARTPOWERSPIN, 3);
        EXPECT_EQ(Text(page, IDC_MODE_STARTPOWER), CString("3"));
        Click(&s, IDCANCEL);
    });
}

// ---- layer sheet

class LayerSheetTest : public ModeFolderTest {
protected:
    // Stores a layer the way a user does. The first page is activated first because the number and
    // name fields are on it and a test may have left another page in front. The Change button
    // belongs to the sheet, and it adds the layer or replaces the one with the same number.
    static void StoreLayer(CSheetLayerInfoSet& s, const char* number, const char* name) {
        s.SetActivePage(0);
        Type(&s.m_pageBase, IDC_LAYER_NUMBER, number);
        Type(&s.m_pageBase, IDC_LAYER_NAME, name);
        Click(&s, IDC_LAYER_CHANGE);
    }
    static std::vector<std::string> Lines(CListBox& list) {
        std::vector<std::string> lines;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString line;
            list.GetText(i, line);
            lines.push_back((LPCTSTR)line);
        }
        return lines;
    }
    // The pages are added and the driver is registered before DoModal, because DoModal does not
    // return until the driver has closed the sheet. The result is the command that closed it.
    static INT_PTR Run(CSheetLayerInfoSet& sheet, std::function<void(CSheetLayerInfoSet&)> driver) {
        sheet.AddPages();
        OnNextModal<CSheetLayerInfoSet>(driver);
        return sheet.DoModal();
    }
    static tagLAYERINFO Layer(int number) {
        tagLAYERINFO l{};
        l.nLayer = (int16_t)number;
        // The remainder keeps the name to five characters at most, as in "L-999". The copy brings
        // no terminator and relies on the zeroed record for it.
        const std::string name = "L" + std::to_string(number % 1000);
        memcpy(l.szName, name.data(), name.size());
        return l;
    }
};

TEST_F(LayerSheetTest, LayersStaySortedAndAStoredNumberReplacesItsLineInPlace) {
    CSheetLayerInfoSet sheet(IDS_LAYER_CAPTION);
    // The numbers 0 and -2 are there to be ignored: layers count from 1, so only 4 appears in the
    // list, and the other two are not in the result after OK either.
    for (int n : {0, 4, -2}) {
        tagLAYERINFO l = Layer(n);
        sheet.m_arLayerInfo.Add(l);
    }
    EXPECT_EQ(
        Run(sheet,
            [&](CSheetLayerInfoSet& s) {
                EXPECT_EQ(Lines(s.m_listLayer), (std::vector<std::string>{"4.L4"}));
                StoreLayer(s, "5", "five");
                StoreLayer(s, "2", "two");
                // An empty name is accepted, and the line is then the number and the dot alone.
                StoreLayer(s, "9", "");
                EXPECT_EQ(Lines(s.m_listLayer), (std::vector<std::string>{"2.two", "4.L4", "5.five", "9."}));
                StoreLayer(s, "5", "V");
                EXPECT_EQ(Lines(s.m_listLayer), (std::vector<std::string>{"2.two", "4.L4", "5.V", "9."}));
                Select(&s, IDC_LAYER_LIST, 1);
                EXPECT_EQ(Text(s.m_pageBase, IDC_LAYER_NUMBER), CString("4"));
                Click(&s, IDC_LAYER_DELETE);
                EXPECT_EQ(Lines(s.m_listLayer), (std::vector<std::string>{"2.two", "5.V", "9."}));
                Click(&s, IDOK);
            }),
        IDOK);
    ASSERT_EQ(sheet.m_arLayerInfo.GetSize(), 3);
    EXPECT_EQ(sheet.m_arLayerInfo[1].nLayer, 5);
    EXPECT_STREQ(sheet.m_arLayerInfo[1].szName, "V");
}

// The chosen layer stays chosen when Change replaces its line in place and when a layer is stored
// before it: Delete then removes that layer, not the one at its former place.
TEST_F(LayerSheetTest, TheChosenLayerStaysChosenWhenItsLineIsReplacedOrLinesComeBeforeIt) {
    CSheetLayerInfoSet sheet(IDS_LAYER_CAPTION);
    for (int n : {2, 4, 6}) {
        tagLAYERINFO l = Layer(n);
        sheet.m_arLayerInfo.Add(l);
    }
    Run(sheet, [&](CSheetLayerInfoSet& s) {
        Select(&s, IDC_LAYER_LIST, 1);
        StoreLayer(s, "4", "four");
        EXPECT_EQ(s.m_listLayer.GetCurSel(), 1);
        // The stored layer 1 goes to the front and moves "4.four" from index 1 to 2, and the
        // selection has to move with it. At the old index 1 there is now "2.L2", which a selection
        // left in place would delete.
        StoreLayer(s, "1", "one");
        EXPECT_EQ(Lines(s.m_listLayer), (std::vector<std::string>{"1.one", "2.L2", "4.four", "6.L6"}));
        EXPECT_EQ(s.m_listLayer.GetCurSel(), 2);
        Click(&s, IDC_LAYER_DELETE);
        EXPECT_EQ(Lines(s.m_listLayer), (std::vector<std::string>{"1.one", "2.L2", "6.L6"}));
        Click(&s, IDCANCEL);
    });
}

// Sets fields on all three pages and then stores once from the first page. The record must have
// the values of the pages no longer in front as well as those of the visible one.
TEST_F(LayerSheetTest, ARecordTakesEachPagesFieldsIntoItsOwnBytes) {
    CSheetLayerInfoSet sheet(IDS_LAYER_CAPTION);
    Run(sheet, [&](CSheetLayerInfoSet& s) {
        Select(&s.m_pageBase, IDC_LAYER_CHOICE1, 1);
        Type(&s.m_pageBase, IDC_LAYER_VALUE, "300");
        s.SetActivePage(1);
        Check(&s.m_pageIO, IDC_LAYER_IOFIRST);
        Check(&s.m_pageIO, IDC_LAYER_IOFIRST + 15);
        s.SetActivePage(2);
        EXPECT_EQ(Text(s.m_pageTime, IDC_LAYER_FREQ1), CString("10.00KHz"));
        // The period starts at 100 microseconds, shown as 10.00KHz. The step of 1900 makes it
        // 2000, which is 500Hz, and the record has it in nTime2.
        Spin(s.m_pageTime, IDC_LAYER_PERIOD1SPIN, 1900);
        EXPECT_EQ(Text(s.m_pageTime, IDC_LAYER_FREQ1), CString("500Hz"));
        Spin(s.m_pageTime, IDC_LAYER_PERCENTSPIN, 200);
        StoreLayer(s, "3", "abcdefghij");
        Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.m_arLayerInfo.GetSize(), 1);
    const tagLAYERINFO& l = sheet.m_arLayerInfo[0];
    EXPECT_EQ(l.nLayer, 3);
    EXPECT_EQ(l.byBase1, 1);
    EXPECT_EQ(l.byBase2, 0xFF); // the list without a selection marks only its own byte
    EXPECT_EQ(l.nValue, 300);
    // The check boxes map to bits by their offset from IDC_LAYER_IOFIRST: the first sets bit 0 and
    // the one at offset 15 sets bit 15, together 0x8001.
    EXPECT_EQ(l.wIOBits, 0x8001);
    EXPECT_EQ(l.nTime1, 100);
    EXPECT_EQ(l.nTime2, 2000);
    EXPECT_EQ(l.nPercent, 100);
    EXPECT_EQ(l.nTime3, 100);
    EXPECT_EQ(l.nStored, 100);
    // The name of ten characters is cut to eight bytes, so it is compared by length and not as a
    // terminated string.
    EXPECT_EQ(memcmp(l.szName, "abcdefgh", 8), 0);
}

TEST_F(LayerSheetTest, TemplatesAreStoredInPlaceByNameAndReadBackAtMostSixteenLayers) {
    const CString file = CSheetLayerInfoSet::TemplateFileName();
    CSheetLayerInfoSet sheet(IDS_LAYER_CAPTION);
    for (int n = 1; n <= 20; ++n) {
        tagLAYERINFO l = Layer(n);
        sheet.m_arLayerInfo.Add(l);
    }
    Run(sheet, [&](CSheetLayerInfoSet& s) {
        EXPECT_EQ(s.m_comboTmpl.GetCount(), 0);
        Type(&s, IDC_LAYER_TMPLLIST, "");
        Click(&s, IDC_LAYER_TMPL);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, MessageText(IDS_LAYER_TMPLNAME_EMPTY));
        EXPECT_TRUE(MessageBoxes()[0].type & MB_ICONERROR);
        EXPECT_TRUE(FileBytes(file).empty());

        Type(&s, IDC_LAYER_TMPLLIST, "twenty");
        Click(&s, IDC_LAYER_TMPL);
        // A template takes 580 bytes however many layers it has, and the records start at the
        // beginning of the file with no head before them. Three templates therefore make 1740
        // bytes.
        EXPECT_EQ(FileBytes(file).size(), 580u);
        Click(&s, IDC_LAYER_DELETE); // nothing selected
        for (const char* name : {"two", "one"}) {
            Select(&s, IDC_LAYER_LIST, 0);
            // The second letter decides how many layers stay: two for "two" and one for "one".
            // Layers are removed from the front, so "two" is saved with 19 and 20, and "one" with
            // 20 alone.
            while (s.m_arLayerInfo.GetSize() > (name[1] == 'w' ? 2 : 1)) {
                Select(&s, IDC_LAYER_LIST, 0);
                Click(&s, IDC_LAYER_DELETE);
            }
            Type(&s, IDC_LAYER_TMPLLIST, name);
            Click(&s, IDC_LAYER_TMPL);
        }
        EXPECT_EQ(FileBytes(file).size(), 3u * 580u);
        EXPECT_EQ(s.m_comboTmpl.GetCount(), 3);
        // "twenty" again: same place, its layers now the single one left.
        Type(&s, IDC_LAYER_TMPLLIST, "twenty");
        Click(&s, IDC_LAYER_TMPL);
        const std::vector<BYTE> bytes = FileBytes(file);
        ASSERT_EQ(bytes.size(), 3u * 580u);
        tagLAYERTEMPLATE t;
        memcpy(&t, bytes.data(), sizeof t);
        EXPECT_STREQ(t.szName, "twenty");
        EXPECT_EQ(t.nCount, 1);
        EXPECT_EQ(t.layers[0].nLayer, 20);
        // The first save had layer 2 in this slot. The zero shows that saving over a template
        // clears the slots no longer used.
        EXPECT_EQ(t.layers[1].nLayer, 0);
        Click(&s, IDCANCEL);
    });

    // A new sheet lists the three and loads the one chosen.
    CSheetLayerInfoSet again(IDS_LAYER_CAPTION);
    Run(again, [&](CSheetLayerInfoSet& s) {
        ASSERT_EQ(s.m_comboTmpl.GetCount(), 3);
        // The combo lists the templates in file order, "twenty", "two", "one", so index 2 is the
        // one with a single layer.
        Select(&s, IDC_LAYER_TMPLLIST, 2);
        EXPECT_EQ(Lines(s.m_listLayer), (std::vector<std::string>{"20.L20"}));
        Select(&s, IDC_LAYER_TMPLLIST, 1);
        EXPECT_EQ(Lines(s.m_listLayer), (std::vector<std::string>{"19.L19", "20.L20"}));
        Click(&s, IDCANCEL);
    });
    // Twenty layers saved as a template come back as sixteen.
    CSheetLayerInfoSet twenty(IDS_LAYER_CAPTION);
    for (int n = 1; n <= 20; ++n) {
        tagLAYERINFO l = Layer(n);
        twenty.m_arLayerInfo.Add(l);
    }
    Run(twenty, [&](CSheetLayerInfoSet& s) {
        Type(&s, IDC_LAYER_TMPLLIST, "all");
        Click(&s, IDC_LAYER_TMPL);
        // Loads "two" first, which brings the sheet down to two layers. The sixteen counted after
        // the next selection can then come only from the template "all" at index 3, which keeps
        // the first sixteen of the twenty layers in their order.
        Select(&s, IDC_LAYER_TMPLLIST, 1);
        Select(&s, IDC_LAYER_TMPLLIST, 3);
        EXPECT_EQ(s.m_arLayerInfo.GetSize(), 16);
        EXPECT_EQ(s.m_arLayerInfo[15].nLayer, 16);
        Click(&s, IDCANCEL);
    });
}

TEST_F(LayerSheetTest, ATemplateSaveThatFailsKeepsTheTemplatesAndTheLayersAndSaysSo) {
    CSheetLayerInfoSet sheet(IDS_LAYER_CAPTION);
    tagLAYERINFO l = Layer(1);
    sheet.m_arLayerInfo.Add(l);
    Run(sheet, [&](CSheetLayerInfoSet& s) {
        Type(&s, IDC_LAYER_TMPLLIST, "kept");
        Click(&s, IDC_LAYER_TMPL);
        ASSERT_EQ(s.m_comboTmpl.GetCount(), 1);
        // "kept" would replace an existing template and "new" would append one, so both ways of
        // saving are made to fail. Afterwards the combo must not list "new".
        for (const char* name : {"kept", "new"}) {
            Type(&s, IDC_LAYER_TMPLLIST, name);
            const std::string named = ExpectSaveFails([&] { Click(&s, IDC_LAYER_TMPL); });
            EXPECT_EQ(CString(named.c_str()), CSheetLayerInfoSet::TemplateFileName());
        }
        EXPECT_EQ(s.m_comboTmpl.GetCount(), 1);
        EXPECT_EQ(s.m_arLayerInfo.GetSize(), 1);
        Click(&s, IDCANCEL);
    });
}

// Runs a plain property sheet with the same pages first and uses its measured layout as the
// reference. The layer sheet's positions are then checked as offsets from it, so the test does not
// depend on the absolute sizes that fonts and dialog units give.
TEST_F(LayerSheetTest, TheSheetGainsALeftColumnWithTheListsAndTheButtonRow) {
    CPageLayerBaseAttr p1;
    CPageLayerIOCtrl p2;
    CPageLayerTimeCtrl p3;
    CPropertySheet plain("plain");
    for (CPropertyPage* p : {(CPropertyPage*)&p1, (CPropertyPage*)&p2, (CPropertyPage*)&p3})
        plain.AddPage(p);
    CRect sheetRect, tabRect, pageRect, okRect, cancelRect, applyRect;
    OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        s.GetWindowRect(sheetRect);
        // Window rectangles are in screen coordinates. They are converted to the client area of
        // the sheet, so the two sheets compare equal wherever they open on the screen.
        auto child = [&](CWnd* w) {
            CRect r;
            w->GetWindowRect(r);
            s.ScreenToClient(r);
            return r;
        };
        tabRect = child(s.GetTabControl());
        pageRect = child(s.GetActivePage());
        okRect = child(s.GetDlgItem(IDOK));
        cancelRect = child(s.GetDlgItem(IDCANCEL));
        applyRect = child(s.GetDlgItem(ID_APPLY_NOW));
        Click(&s, IDCANCEL);
    });
    plain.DoModal();
    const int column = CSheetLayerInfoSet::LEFT_COLUMN;
    // The distance from the left edge of OK to that of Cancel, which is one button place. The row
    // is shifted right by the column and back by one such place, which frees a place at each end:
    // one for the template button and one for Delete.
    const int step = cancelRect.left - okRect.left;

    CSheetLayerInfoSet sheet(IDS_LAYER_CAPTION);
    Run(sheet, [&](CSheetLayerInfoSet& s) {
        auto child = [&](int id) {
            CRect r;
            s.GetDlgItem(id)->GetWindowRect(r);
            s.ScreenToClient(r);
            return r;
        };
        CRect r;
        s.GetWindowRect(r);
        EXPECT_EQ(r.Width(), sheetRect.Width() + column);
        CRect tab = child(AFX_IDC_TAB_CONTROL);
        EXPECT_EQ(tab,
                  CRect(tabRect.left + column, tabRect.top, tabRect.right + column + 120, tabRect.bottom));
        CRect page;
        s.GetActivePage()->GetWindowRect(page);
        s.ScreenToClient(page);
        EXPECT_EQ(page, CRect(pageRect.left + column, pageRect.top, pageRect.right + column + 120,
                              pageRect.bottom));
        EXPECT_EQ(child(IDOK).left, okRect.left + column - step);
        EXPECT_EQ(child(IDCANCEL).left, cancelRect.left + column - step);
        CRect change = child(IDC_LAYER_CHANGE);
        EXPECT_EQ(change.left, applyRect.left + column - step);
        // Change stands where the plain sheet has Apply. A property sheet keeps Apply grey until a
        // page reports a change, but Change has to work from the start.
        EXPECT_TRUE(s.GetDlgItem(IDC_LAYER_CHANGE)->IsWindowEnabled());
        EXPECT_EQ(Text(s, IDC_LAYER_CHANGE), CString("Change"));
        EXPECT_EQ(child(IDC_LAYER_TMPL).left, column - step);
        EXPECT_EQ(child(IDC_LAYER_TMPL).top, change.top);
        EXPECT_EQ(child(IDC_LAYER_DELETE).left, change.left + step);
        CRect list = child(IDC_LAYER_LIST);
        EXPECT_EQ(list.top, pageRect.top + 4);
        EXPECT_EQ(list.bottom, pageRect.bottom + 12);
        EXPECT_LE(list.right, column);
        EXPECT_EQ(child(IDC_LAYER_TMPLLIST).top, tabRect.top);
        EXPECT_LE(child(IDC_LAYER_TMPLLIST).right, column);
        Click(&s, IDCANCEL);
    });
}

TEST(LayerNames, TextsAreCutWithoutSplittingADoubleByteCharacter) {
    // The limit counts bytes. In the second case the two-byte character takes bytes 8 and 9, so a
    // cut at 8 would keep half of it and the text ends at 7 instead. In the third it takes bytes 7
    // and 8 and stays, and just the "x" is dropped.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"abcdefghij", 8, "abcdefgh"},
        {"abcdefg\xD6\xD0", 8, "abcdefg"}, // the lead byte would stand alone
        {"abcdef\xD6\xD0x", 8, "abcdef\xD6\xD0"},
        {"short", 8, "short"},
        {"", 8, ""},
    };
    for (auto [text, bytes, cut] : cases)
        EXPECT_EQ(CutAtCharBoundary(text, bytes), CString(cut)) << text;
    const CString longName(std::string(70, 't').c_str());
    // One byte of the template name field is left for the terminator, so 70 characters come back
    // as 63.
    EXPECT_EQ(CutAtCharBoundary(longName, LAYER_TMPL_NAME_BYTES - 1).GetLength(), 63);
}

TEST(LayerFreqText, PeriodsInMicrosecondsShowAsFrequencies) {
    // The frequency is 1000000 divided by the period. From 1000 Hz up it is shown in KHz with two
    // decimals, so a period of 1000 gives 1.00KHz and 2000 gives 500Hz. A period of 0 or less has
    // no frequency and gives an empty text, and a period of 1 stays in KHz.
    const std::pair<int, const char*> cases[] = {
        {100, "10.00KHz"}, {1000, "1.00KHz"}, {2000, "500Hz"},   {3, "333.33KHz"},
        {0, ""},           {-5, ""},          {1, "1000.00KHz"},
    };
    for (auto [period, text] : cases)
        EXPECT_EQ(GetFreqText(period), CString(text)) << period;
}

// ---- mode import and export

class ModePortTest : public ModeFolderTest {
protected:
    // Writes the modes to a second mode file for the import to read. GetDlgParaFileName changes
    // the bare name in place to the one used for the file, so the returned value is what the file
    // dialog must be answered with.
    CString Source(const ModeList& modes) {
        CString file = "source.cfg";
        GetDlgParaFileName(file);
        ModeList copy;
        copy.Copy(modes);
        SaveModeInfoToFile(file, copy);
        return file;
    }
    static void CheckAll(CCheckListBox& list, std::initializer_list<int> items) {
        for (int i : items)
            list.SetCheck(i, 1);
    }
};

TEST_F(ModePortTest, ImportReplacesTheFirstEqualNameOrAppends) {
    ModeList start = Modes({Mode("a", 0, 1), Mode("b", 0, 2)});
    // The source has "a" twice to show the order of the import. With replace on, the first "a"
    // overwrites the power of 1 with 10 and the second overwrites that with 20, both at index 0,
    // and "c" is appended. With replace off, all three are appended. The mode "d" is not checked
    // and must not arrive.
    const CString source = Source(Modes({Mode("a", 0, 10), Mode("a", 0, 20), Mode("c", 0, 30), Mode("d")}));
    struct Case {
        int replace;
        std::vector<std::string> names;
        std::vector<int> powers;
    } cases[] = {
        {1, {"a", "b", "c"}, {20, 2, 30}},
        {0, {"a", "b", "a", "a", "c"}, {1, 2, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replace);
        SaveModeInfoToFile(LaserModeFileName(), start);
        // RunModeImport asks for the source file before it shows its dialog and returns when both
        // are done, so the answer and the driver are set up ahead of the call.
        AnswerNextFileDialog({IDOK, {(LPCTSTR)source}});
        OnNextModal<CDlgModeImport>([&](CDlgModeImport& d) {
            ASSERT_EQ(d.m_listMode.GetCount(), 4);
            CheckAll(d.m_listMode, {0, 1, 2});
            Check(&d, IDC_MODEPORT_REPLACE, c.replace ? BST_CHECKED : BST_UNCHECKED);
            Click(&d, IDOK);
        });
        EXPECT_EQ(RunModeImport(nullptr), IDOK);
        const ModeList modes = ReadModes(LaserModeFileName());
        EXPECT_EQ(Names(modes), c.names);
        std::vector<int> powers;
        for (int i = 0; i < modes.GetSize(); ++i)
            powers.push_back(modes[i].byPower);
        EXPECT_EQ(powers, c.powers);
    }
    ASSERT_FALSE(CommonDialogs().empty());
    EXPECT_EQ(CommonDialogs()[0].kind, "open");
    EXPECT_TRUE(CommonDialogs()[0].flags & OFN_FILEMUSTEXIST);
    // No answer is waiting for the file dialog this time, so it counts as cancelled and the import
    // ends before its own dialog.
    EXPECT_EQ(RunModeImport(nullptr), IDCANCEL); // no file chosen
}

TEST_F(ModePortTest, ExportWritesTheCheckedModesInOrder) {
    ModeList modes = Modes({Mode("a"), Mode("b"), Mode("c")});
    SaveModeInfoToFile(LaserModeFileName(), modes);
    CString out = "out.cfg";
    GetDlgParaFileName(out);
    const std::string native = (LPCTSTR)out;
    // With nothing checked, the export still writes a file, made of the 4 bytes at its head. The
    // second pick checks the last mode before the first, yet the file must follow the order of the
    // list: "a", then "c".
    const std::vector<std::vector<int>> picks = {{}, {2, 0}};
    for (const std::vector<int>& pick : picks) {
        AnswerNextFileDialog({IDOK, {native}});
        CDlgModeExport dlg;
        OnNextModal<CDlgModeExport>([&](CDlgModeExport& d) {
            ASSERT_EQ(d.m_listMode.GetCount(), 3);
            for (int i : pick)
                d.m_listMode.SetCheck(i, 1);
            Click(&d, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        const ModeList written = ReadModes(out);
        EXPECT_EQ(FileBytes(out).size(), 4u + 144u * pick.size());
        if (!pick.empty()) {
            EXPECT_EQ(Names(written), (std::vector<std::string>{"a", "c"}));
        }
    }
    // No file chosen: the dialog still ends with OK.
    CDlgModeExport dlg;
    // Nothing is checked and no file is chosen. The file must still have "a" and "c" from the
    // second pick, since writing here would have emptied it.
    OnNextModal<CDlgModeExport>([&](CDlgModeExport& d) { Click(&d, IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Names(ReadModes(out)), (std::vector<std::string>{"a", "c"}));
}

TEST_F(ModePortTest, ImportAndExportThatFailToSaveStayOpenAndSaySo) {
    ModeList start = Modes({Mode("a"), Mode("b")});
    SaveModeInfoToFile(LaserModeFileName(), start);
    CString out = "out.cfg";
    GetDlgParaFileName(out);

    CDlgModeExport dlg;
    OnNextModal<CDlgModeExport>([&](CDlgModeExport& d) {
        d.m_listMode.SetCheck(0, 1);
        // The export asks for its file after OK, so the answer is set up just before the click.
        AnswerNextFileDialog({IDOK, {(LPCTSTR)out}});
        EXPECT_EQ(ExpectSaveFails([&] { Click(&d, IDOK); }), std::string(out));
        EXPECT_EQ(d.m_listMode.GetCheck(0), 1); // still open, the choice kept
        Click(&d, IDCANCEL);
    });
    // The failed save left the dialog open, so the result is that of the Cancel click and not of
    // OK.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    const CString source = Source(Modes({Mode("c"), Mode("d")}));
    AnswerNextFileDialog({IDOK, {(LPCTSTR)source}});
    OnNextModal<CDlgModeImport>([&](CDlgModeImport& d) {
        CheckAll(d.m_listMode, {0, 1});
        // An import writes to the mode file, not to the chosen source, so this is the name the
        // user must be told.
        EXPECT_EQ(ExpectSaveFails([&] { Click(&d, IDOK); }), std::string(LaserModeFileName()));
        Click(&d, IDCANCEL);
    });
    EXPECT_EQ(RunModeImport(nullptr), IDCANCEL);
    EXPECT_EQ(Names(ReadModes(LaserModeFileName())), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ModePortTest, ACheckListBoxTogglesOnItsBoxAndTheSpaceBar) {
    // The dialog is constructed before the mode file is written and still has two rows to click
    // on, because it reads the file when it opens.
    CDlgModeExport dlg;
    ModeList two = Modes({Mode("a"), Mode("b")});
    SaveModeInfoToFile(LaserModeFileName(), two);
    OnNextModal<CDlgModeExport>([&](CDlgModeExport& d) {
        CRect item;
        d.m_listMode.GetItemRect(1, item);
        // At x = 3 the click is on the check box, which toggles the item and selects it. The click
        // at x = 40 below leaves the check as it is, and the space bar then toggles the selected
        // item back to 0.
        ClickAt(d.m_listMode.m_hWnd, CPoint(3, item.top + 2));
        EXPECT_EQ(d.m_listMode.GetCheck(1), 1);
        EXPECT_EQ(d.m_listMode.GetCurSel(), 1);
        ClickAt(d.m_listMode.m_hWnd, CPoint(40, item.top + 2)); // on the text: selects only
        EXPECT_EQ(d.m_listMode.GetCheck(1), 1);
        PressKey(d.m_listMode.m_hWnd, VK_SPACE);
        EXPECT_EQ(d.m_listMode.GetCheck(1), 0);
        Click(&d, IDCANCEL);
    });
    dlg.DoModal();
}

// ---- path sequence and path kind

using PathDialogTest = ModeFolderTest;

TEST_F(PathDialogTest, TheSequenceDialogMovesThroughTheActiveView) {
    MakeView();
    CDlgPathSequenceSet dlg;
    // The dialog is modeless: Create returns at once and the test clicks on it directly, without a
    // registered driver.
    ASSERT_TRUE(dlg.Create(&m_frame));
    dlg.ShowWindow(SW_SHOW);
    Click(&dlg, IDC_SEQ_PREV); // position 1: nothing to ask
    EXPECT_TRUE(m_view.got.empty());
    Type(&dlg, IDC_SEQ_CURRENT, "3");
    Click(&dlg, IDC_SEQ_PREV);
    EXPECT_EQ(Text(dlg, IDC_SEQ_CURRENT), CString("2"));
    // From here the view refuses. Next still asks for 3, but the field must stay at 2.
    m_view.answer = 0;
    Click(&dlg, IDC_SEQ_NEXT);
    EXPECT_EQ(Text(dlg, IDC_SEQ_CURRENT), CString("2"));
    Type(&dlg, IDC_SEQ_NEW, "7");
    Click(&dlg, IDC_SEQ_CHANGE);
    // wParam is the current position and lParam the wanted one: 3 to 2 by Prev, 2 to 3 by the
    // refused Next, and 2 to 7 by Change. The first click on Prev, at position 1, is missing
    // because it sent nothing.
    const std::vector<std::pair<WPARAM, LPARAM>> sent = {{3, 2}, {2, 3}, {2, 7}};
    ASSERT_EQ(m_view.got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(m_view.got[i].first, 0x49Eu);
        EXPECT_EQ(m_view.got[i].second, sent[i]);
    }
    // The field shows 7, and a step of -10 would lead to -3. Positions start at 1, so it stops
    // there.
    Spin(dlg, IDC_SEQ_NEWSPIN, -10);
    EXPECT_EQ(Text(dlg, IDC_SEQ_NEW), CString("1"));
    // Close hides the window without destroying it, so the test has to destroy it itself.
    Click(&dlg, IDC_SEQ_CLOSE);
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
}

TEST_F(PathDialogTest, ThePathKindChosenLastIsPreselected) {
    {
        CDlgPathSlct dlg;
        // The starting kind, which holds as long as no kind chosen earlier is remembered.
        EXPECT_EQ(dlg.m_nKind, CDlgPathSlct::KIND_LASER_SWEEP);
        OnNextModal<CDlgPathSlct>([](CDlgPathSlct& d) {
            Click(&d, IDC_PATHSLCT_KIND + 1);
            Click(&d, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    // The first dialog is gone by now, as its block has ended. The kind must therefore have been
    // kept outside the dialog object when OK was clicked, and it is already in m_nKind before the
    // window opens.
    CDlgPathSlct again;
    EXPECT_EQ(again.m_nKind, CDlgPathSlct::KIND_LASER_CUT);
    OnNextModal<CDlgPathSlct>([](CDlgPathSlct& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PATHSLCT_KIND + 1), (UINT)BST_CHECKED);
        Click(&d, IDCANCEL);
    });
    again.DoModal();
}

} // namespace
