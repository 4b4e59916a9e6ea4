// The letter commands of the tool-path design view: cut-position paths and their cut points, the scissor
// paths, the DXF of the cut outlines, the fold and slot job files (read back record by record) with their
// hand-over to the device tool bar, and the slotting settings. The controller is a fake of the view's own
// device calls; the tool bar is the real one.
#include "savecopies.h"
#include "ctrldatafile.h"
#include "editcmdfixture.h"
#include "filesizelimit.h"
#include "foldout.h"
#include "dlgmachinepath.h"
#include "hostfixture.h"
#include "lasercutpath.h"
#include "machinecutpath.h"
#include "pathkinds.h"
#include "pathletterout.h"
#include "pathmanager.h"
#include "patheditoperators.h"
#include "setwordcutpospath.h"
#include "slotfoldline.h"
#include "tbarusbdevslct.h"
#include "viewpathdesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// A path design view whose controller is the test's.
class LetterOutView : public CViewPathDesign {
    // The host application makes its view from a runtime class, so this class needs the
    // dynamic-creation macros and has to stay default-constructible; the test's settings are
    // therefore plain members set after creation.
    DECLARE_DYNCREATE(LetterOutView)
public:
    // The tests use 1 for a USB controller and 3 or 4 for a network one.
    int deviceType = 1;
    // Result of both read calls; 0 plays a controller whose records cannot be read.
    int readable = 1;
    tagDEVICEPARA usb{};
    tagSPEEDPARA usb1{}, usb2{};
    tagNETDEVICEPARA net{};
    tagNETSPEEDPARA net1{}, net2{};
    // Doubles as the slot record: the tests copy a tagNETSLOTPARA over its leading bytes, and the
    // bytes behind it must survive a settings round trip.
    tagNETSWEEPACCPARA block{};
    // Counted apart, so that a test can tell which controller was written to and that the other
    // one was left alone.
    int usbWrites = 0, netWrites = 0;
    bool keepJobs = false; // hand-overs kept here instead of going to the tool bar
    std::vector<std::string> kept;
    using CViewPathDesign::GetPageOutRect;

    // With keepJobs set the job is reported as taken and its file stays on disk, so the test can
    // read it after the command has returned and must delete it itself.
    int HandOverJob(char* path, const CString& fileName, int flag) override {
        if (!keepJobs)
            return CViewPathDesign::HandOverJob(path, fileName, flag);
        kept.push_back(path);
        return 1;
    }

    int GetOutDeviceType() override { return deviceType; }
    // The records are copied out even when readable is 0, so a caller notices the failure by the
    // return value and not by empty records.
    int ReadOutNetDevice(tagNETDEVICEPARA& d, tagNETSPEEDPARA& a, tagNETSPEEDPARA& b,
                         tagNETSWEEPACCPARA& k) override {
        d = net, a = net1, b = net2, k = block;
        return readable;
    }
    int ReadOutUSBDevice(tagDEVICEPARA& d, tagSPEEDPARA& a, tagSPEEDPARA& b) override {
        d = usb, a = usb1, b = usb2;
        return readable;
    }
    // What is written replaces what the next read returns, so settings can be followed through a
    // full read, edit and write round trip.
    int WriteOutNetDevice(tagNETDEVICEPARA& d, tagNETSPEEDPARA& a, tagNETSPEEDPARA& b,
                          tagNETSWEEPACCPARA& k) override {
        ++netWrites;
        net = d, net1 = a, net2 = b, block = k;
        return 1;
    }
    int WriteOutUSBDevice(tagDEVICEPARA& d, tagSPEEDPARA& a, tagSPEEDPARA& b) override {
        ++usbWrites;
        usb = d, usb1 = a, usb2 = b;
        return 1;
    }
};
IMPLEMENT_DYNCREATE(LetterOutView, CViewPathDesign)

namespace {

// Counts the requests for the path edit tool and still passes each message on, so the frame
// behaves as it would without the counter.
class LetterFrame : public SettableToolFrame {
public:
    int pathEditAsked = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 162)
            ++pathEditAsked;
        return SettableToolFrame::WindowProc(message, wParam, lParam);
    }
};

// Puts the counting frame and the fake-controller view into the ordinary host application, which
// then builds its windows from them.
class LetterApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new LetterFrame; }
    CRuntimeClass* DesignViewClass() override { return RUNTIME_CLASS(LetterOutView); }
};

// The fields of a tagSLOTFOLDLINE that the tests compare, with the two 16-bit halves of the feed
// joined to one number.
struct Record {
    uint16_t kind;
    int feed; // pulses
    uint16_t mark, action;
};

class LetterOutTest : public DesignHostFixture<LetterApp, LetterFrame, LetterOutView> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function. Without this check the
        // lines below would go on to use a view that may not exist.
        if (HasFatalFailure())
            return;
        // The value is copied at once because a later setenv may invalidate the pointer. The flag
        // keeps an unset variable apart from one that is set but empty, so TearDown can restore
        // either state.
        const char* old = getenv("TMPDIR");
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        // Job files go to a temporary folder of this test's own, so a folder listing shows exactly
        // what a command has left behind.
        m_tmp = m_native + "/tmp";
        std::filesystem::create_directory(m_tmp);
        setenv("TMPDIR", m_tmp.c_str(), 1);
        winport::user::ClearMessageBoxes();
        // 0.01 mm a pulse on the feed axis.
        for (int a = 0; a < 3; ++a) {
            // 200 steps times 5 subdivisions are 1000 pulses for 10 mm of travel, hence 100 pulses
            // a millimetre. The three axes are set alike, so the figure holds whichever of them
            // does the feeding.
            view->usb.axis[a].nSteps = 200;
            view->usb.axis[a].dTravel = 10.0;
            view->usb.axis[a].nSubdivide = 5;
        }
    }
    void TearDown() override {
        // The frame can be missing when SetUp failed. Otherwise the edit tool is taken out first,
        // while the view it was constructed with still exists.
        if (frame)
            frame->SetNormal(nullptr);
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        winport::user::Reset();
        DesignHostFixture::TearDown();
    }

    CPathManager& Paths() { return *doc->m_EleSet.GetPathManager(); }
    int AddSquare(CDPoint corner, double side) {
        CRingArray rings;
        rings.AddRectangle(corner, CDPoint(corner.x + side, corner.y + side), 0);
        return AddElement(rings);
    }
    void Select(std::initializer_list<int> ids) {
        doc->m_EleSet.ClearSelElements();
        for (int id : ids)
            doc->m_EleSet.AppendNewSelEleID(id);
    }
    // The pointers are borrowed from the path manager. A command that replaces an element's paths
    // makes them stale, so fetch them again after running one.
    std::vector<CBasePath*> PathsOf(int id) {
        CWordArray ids;
        Paths().GetPathIDArray(ids, id);
        std::vector<CBasePath*> out;
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            out.push_back(Paths().GetPath(ids[i]));
        return out;
    }
    // Makes a cut-position path directly, without the selection that OnCutWordSetPoint works on.
    // It is calculated before it is added, so the manager receives a path that already has its
    // result.
    int AddCutWordPath(int id) {
        auto* path = new CSetWordCutPosPath(id, 1);
        CRingArray rings;
        doc->m_EleSet.GetRealPureGraphRing(rings, id);
        path->Calc(id, rings, 1.0f, 4.0f, 15.0f, 0.0f);
        return Paths().AddNewPath(path);
    }
    int AddLaserPath(int id) {
        auto* path = new CLaserCutPath(id, 1);
        CRingArray rings;
        doc->m_EleSet.GetRealPureGraphRing(rings, id);
        path->Calc(id, rings);
        return Paths().AddNewPath(path);
    }
    // The fold result of the element's first path: its segment count, and the sum of its lengths.
    size_t FoldSegments(int id, double tolerance, double* sum = nullptr) {
        CArray<double, double> lengths, seconds, thirds;
        CWordArray kinds, counts;
        // The element must have at least one path, as the first is taken unchecked. A path of
        // another type gives a null pointer here.
        auto* path = dynamic_cast<CSetWordCutPosPath*>(PathsOf(id)[0]);
        // The ASSERT macros need a function returning void, so this is an EXPECT followed by a
        // guard; on failure the lists stay empty and the result is 0 segments with a sum of 0.
        EXPECT_NE(path, nullptr);
        if (path)
            path->GetLastFoldResult(lengths, seconds, thirds, kinds, counts, tolerance);
        if (sum) {
            *sum = 0;
            for (INT_PTR i = 0; i < lengths.GetSize(); ++i)
                *sum += lengths[i];
        }
        return (size_t)lengths.GetSize();
    }
    std::vector<std::string> TempFiles() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m_tmp))
            out.push_back(e.path().filename().string());
        return out;
    }
    // Searches the boxes shown since the last clearing. A test that expects a text to be absent,
    // or to appear a second time, has to clear the boxes first.
    bool Said(const std::string& part) {
        for (const auto& m : winport::user::MessageBoxes())
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The records behind the header of a job file, the end record left out.
    std::vector<Record> ReadRecords(const char* path, int header) {
        CFile file;
        std::vector<Record> out;
        // EXPECT instead of ASSERT because the function returns a value; the checks record a
        // failure but do not stop the reading.
        EXPECT_TRUE(file.Open(path, CFile::modeRead));
        const ULONGLONG size = file.GetLength();
        EXPECT_GE(size, (ULONGLONG)header + 16);
        // The rest behind the header must be whole records; a remainder means a wrong header size
        // or a file cut short.
        EXPECT_EQ((size - header) % sizeof(tagSLOTFOLDLINE), 0u);
        file.Seek(header, CFile::begin);
        const size_t n = (size_t)(size - header) / sizeof(tagSLOTFOLDLINE);
        // The last record is the end record and is passed over: with 6 records in the file, 5 are
        // returned. Writing i + 1 < n also keeps the loop from running when n is 0, where n - 1
        // would wrap round.
        for (size_t i = 0; i + 1 < n; ++i) {
            tagSLOTFOLDLINE r{};
            file.Read(&r, sizeof r);
            // A feed may exceed 16 bits: 920 mm are 92000 pulses, stored as high half 1 and low
            // half 26464. The halves are widened to unsigned 32 bits before the shift, so a large
            // high half cannot overflow a signed int.
            out.push_back(
                {r.wKind, (int)((uint32_t)r.wFeedLow | ((uint32_t)r.wFeedHigh << 16)), r.wMark, r.wAction});
        }
        return out;
    }
    // Writes a small fold-parameter file in which each of the three angles is paired with the same
    // value in the second list. The fold jobs need such a file by name.
    std::string FoldSetFile() {
        CArray<double, double> bends, rebounds;
        for (double a : {-180.0, 0.0, 180.0})
            bends.Add(a), rebounds.Add(a);
        const std::string path = m_native + "/t.fst";
        SaveFoldParameters(path.c_str(), bends, rebounds);
        return path;
    }

    std::string m_tmp, m_oldTmp;
    bool m_hadTmp = false;
};

// ---- names and the bend table

TEST_F(LetterOutTest, JobNamesAndBendTable) {
    // The folder goes first, with either kind of slash, then everything from the first dot of the
    // name on, and the rest is cut to 8 characters. "Sign.v2.tv6" gives "Sign"; ".hidden" has
    // nothing before its dot and falls back to "new", as the empty path does. The dot in the
    // folder "a.b" must not count.
    const std::pair<const char*, const char*> names[] = {{"C:\\work\\Letters.tv6", "Letters.dat"},
                                                         {"ABCDEFGHIJ", "ABCDEFGH.dat"},
                                                         {"", "new.dat"},
                                                         {"C:\\a.b\\.hidden", "new.dat"},
                                                         {"/home/u/Sign.v2.tv6", "Sign.dat"}};
    for (const auto& n : names)
        EXPECT_EQ(std::string(letterout::LetterJobName(n.first)), n.second) << n.first;
    // Here just the last extension is replaced, so "Sign.v2" keeps its inner dot, unlike in
    // LetterJobName; a name without an extension gets one.
    EXPECT_EQ(std::string(letterout::JobDestName("Sign.v2.DAT")), "Sign.v2.dat");
    EXPECT_EQ(std::string(letterout::JobDestName("Sign")), "Sign.dat");

    double t[FOLD_ANGLE_ENTRIES];
    CViewPathDesign::FillFoldCosTable(t);
    EXPECT_NEAR(t[0], 0.0, 1e-7);
    EXPECT_NEAR(t[10], 0.5974595, 1e-7);
    EXPECT_NEAR(t[44], 1.5855626, 1e-7);
    EXPECT_NEAR(t[134], 2.6739025, 1e-7);
    // The spot values above leave gaps; the strict rise also catches a repeated or swapped entry
    // between them.
    for (int i = 1; i < FOLD_ANGLE_ENTRIES; ++i)
        EXPECT_GT(t[i], t[i - 1]) << i;
}

// ---- slot jobs

struct SlotCase {
    const char* name;
    std::vector<std::vector<std::pair<double, int>>> rings; // per ring: length, kind
    // Ring numbers in output order; a number with no ring behind it is allowed and adds no
    // segments.
    std::vector<WORD> order;
    int mode;
    // Taken off the lengths of kind 1 and not off those of kind 0: with 5 mm, 20 and 30 become 15
    // and 25 while 10 stays.
    double allowance;
    std::vector<std::pair<char, double>> expected; // 'm' move (kind in the mark), 'c' cut-off; mm
    std::vector<int> marks;                        // the moves' marks
};

TEST_F(LetterOutTest, SlotJobsAreWrittenAsPlanned) {
    // Gap A = 40 mm, cut-off offset B = 100 mm.
    view->usb.nPulseFreqChoice = 4000;
    // At 0.01 mm a pulse, the 4000 pulses set above are the 40 mm of A, and these 10000 are the
    // 100 mm of B.
    view->usb.nLength1 = 10000;
    // In the expected lists a cut-off comes 120 mm of feed after its strip's end, which is B plus
    // half of A. In the second case the first strip ends at 60 and is due for cutting at 180. The
    // gap brings the feed to 100, so the 200 mm move is split into 80, the cut, and 120. In the
    // fourth case the strips ending at 10 and 60 are due at 130 and 180, both inside the 1000 mm
    // move that starts at 100: 30, 50, and 920 left over.
    const SlotCase cases[] = {
        {"allowance",
         {{{10, 0}, {20, 1}, {30, 1}}},
         {0},
         0,
         5,
         {{'m', 0}, {'m', 10}, {'m', 15}, {'m', 25}, {'c', 120}},
         {0, 0, 1, 1}},
        {"cut-off splits the spanning move",
         {{{60, 0}}, {{200, 0}}},
         {0, 1},
         0,
         0,
         {{'m', 0}, {'m', 60}, {'m', 40}, {'c', 80}, {'m', 120}, {'c', 120}},
         {0, 0, 0, 0}},
        {"mode 1 rebuilds one strip",
         {{{10, 0}, {20, 1}}},
         {0},
         1,
         0,
         {{'m', 0}, {'m', 30}, {'m', 40}, {'m', 40}, {'c', 120}},
         {0, 0, 0, 1}},
        {"two cut-offs in one move",
         {{{10, 0}}, {{10, 0}}, {{1000, 0}}},
         {0, 1, 2},
         0,
         0,
         {{'m', 0}, {'m', 10}, {'m', 40}, {'m', 10}, {'m', 40}, {'c', 30}, {'c', 50}, {'m', 920}, {'c', 120}},
         {0, 0, 0, 0, 0, 0}},
        {"rings outside the list are empty", {{{10, 0}}}, {7}, 0, 0, {{'m', 0}, {'c', 120}}, {0}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->usb.nOutputMode = c.mode;
        CArray<double, double> lengths;
        CWordArray kinds, counts, order;
        CDWordArray starts;
        for (const auto& ring : c.rings) {
            // Taken before the ring's segments are appended, so it is the index of the ring's
            // first segment in the flat lists. Rings of 3 and 2 segments would have the starts 0
            // and 3.
            starts.Add((DWORD)lengths.GetSize());
            counts.Add((WORD)ring.size());
            for (const auto& s : ring)
                lengths.Add(s.first), kinds.Add((WORD)s.second);
        }
        for (WORD r : c.order)
            order.Add(r);
        // Filled in by WriteSlotData, which picks the temporary file's name itself; after a
        // success the file is the caller's to delete.
        char path[MAX_PATH];
        ASSERT_EQ(view->WriteSlotData(path, order, lengths, kinds, starts, counts, 100, 50, 50, c.allowance),
                  1);
        const auto records = ReadRecords(path, CTRL_USB_SLOT_START);
        // Fatal on a mismatch, because the loop below indexes the expected list by the record
        // number.
        ASSERT_EQ(records.size(), c.expected.size());
        size_t move = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            const bool cut = c.expected[i].first == 'c';
            EXPECT_EQ(records[i].action, cut ? STRIP_SLOT_ADV_CUT : STRIP_SLOT_FEED) << i;
            // 100 pulses a millimetre; rounded, since the product is a floating-point number and
            // the file holds whole pulses.
            EXPECT_EQ(records[i].feed, (int)std::lround(c.expected[i].second * 100)) << i;
            // The mark index advances on moves alone, so it runs behind the record index once a
            // cut-off has come up.
            if (!cut && move < c.marks.size()) {
                EXPECT_EQ(records[i].mark, c.marks[move++]) << i;
            }
        }
        DeleteFile(path);
    }
}

TEST_F(LetterOutTest, SlotJobOfANetworkControllerAndUnreadableRecords) {
    CArray<double, double> lengths;
    CWordArray kinds, counts, order;
    CDWordArray starts;
    lengths.Add(10), kinds.Add(0), lengths.Add(20), kinds.Add(1);
    counts.Add(2), starts.Add(0), order.Add(0);
    view->deviceType = 3;
    // A network controller keeps the gap and the cut-off offset in its slot record, which travels
    // inside the block. The values are the same 40 and 100 mm as in the USB test.
    tagNETSLOTPARA slot{};
    slot.nGap = 4000;
    slot.nCutOff = 10000;
    std::memcpy(&view->block, &slot, sizeof slot);
    char path[MAX_PATH];
    ASSERT_EQ(view->WriteSlotData(path, order, lengths, kinds, starts, counts, 100, 50, 50, 0), 1);
    // Lead-in, two moves, the cut-off; then the same end record as a USB file.
    const auto records = ReadRecords(path, CTRL_NET_SLOT_START);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].action, STRIP_SLOT_ADV_CUT);
    DeleteFile(path);

    // Records that cannot be read: nothing is written and no file is left.
    view->readable = 0;
    EXPECT_EQ(view->WriteSlotData(path, order, lengths, kinds, starts, counts, 100, 50, 50, 0), 0);
    // The buffer still held the first job's name, so a failed call must empty it; otherwise a
    // caller could go on with a file that is not there.
    EXPECT_EQ(path[0], 0);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Said("could not be read"));
}

// ---- fold jobs

TEST_F(LetterOutTest, FoldJobWritesTheChosenRings) {
    view->deviceType = 4;
    // Two rings of 3 and 2 straight segments.
    CArray<double, double> lengths, seconds, thirds;
    CWordArray kinds, counts, order;
    CDWordArray starts;
    for (int i = 0; i < 5; ++i)
        lengths.Add(10 + i), seconds.Add(0), thirds.Add(0.5), kinds.Add(1);
    // Ring 0 has segments 0 to 2 and ring 1 has segments 3 and 4.
    counts.Add(3), counts.Add(2), starts.Add(0), starts.Add(3);
    order.Add(1), order.Add(9); // ring 9 is not in the lists
    CString foldSet = FoldSetFile().c_str();
    char path[MAX_PATH];
    ASSERT_EQ(view->WriteFoldData(path, order, lengths, seconds, thirds, kinds, starts, counts, 100, 1,
                                  0.0254, foldSet),
              1);
    const auto records = ReadRecords(path, CTRL_NET_SLOT_START);
    // Ring 1 gives two records, the missing ring 9 gives none, and the closing cut makes three.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_NE(records[0].kind, STRIP_FOLD_CUT);
    EXPECT_NE(records[1].kind, STRIP_FOLD_CUT);
    EXPECT_EQ(records[2].kind, STRIP_FOLD_CUT);
    DeleteFile(path);

    // A writer that refuses its values (an arc of radius 0) stops the job: no file is left.
    kinds[3] = 2;
    // Index 3 is the first segment of the chosen ring, now an arc whose value in the second list
    // is 0. The failure comes after the job has begun, so the temporary file has to be cleaned up.
    EXPECT_EQ(view->WriteFoldData(path, order, lengths, seconds, thirds, kinds, starts, counts, 100, 1,
                                  0.0254, foldSet),
              0);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Said("cannot be used"));

    // A USB controller gets nothing.
    kinds[3] = 1;
    // The arc is turned back into a straight segment first, so that the refusal can come from the
    // controller type alone.
    view->deviceType = 1;
    EXPECT_EQ(view->WriteFoldData(path, order, lengths, seconds, thirds, kinds, starts, counts, 100, 1,
                                  0.0254, foldSet),
              0);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Said("network controller"));
}

// The command: only cut-position paths give rings; without a tool bar the job is not handed over and its
// file is removed.
TEST_F(LetterOutTest, FoldOutputCollectsTheCutPositionPathsOnly) {
    view->deviceType = 3;
    const int letter = AddSquare(CDPoint(10, 10), 20);
    AddCutWordPath(letter);
    // A second element with a path of another kind; it must add neither a ring nor length to the
    // total shown.
    AddLaserPath(AddSquare(CDPoint(50, 10), 20));
    const std::string foldSet = FoldSetFile();
    int ringsShown = -1;
    float total = 0;
    CString name;
    // Plays the user of the dialog, and has to be registered before the command opens it. The ring
    // and total are noted first, then ring 0 is put into the output order and the dialog closed
    // with OK.
    winport::user::OnNextModal<CDlgFoldOut>([&](CDlgFoldOut& d) {
        ringsShown = (int)d.m_arrRingLength.GetSize();
        total = d.m_fTotalAll;
        name = d.m_strFileName;
        d.m_arrOutOrder.Add(0);
        d.m_strFoldSet = foldSet.c_str();
        d.EndDialog(IDOK);
    });
    view->OnFoldOut();
    double expected = 0;
    FoldSegments(letter, 0.0254, &expected);
    EXPECT_EQ(ringsShown, 1);
    // Keeps the next comparison from passing with 0 on both sides.
    EXPECT_GT(expected, 0);
    EXPECT_NEAR(total, expected, 1e-3);
    // The fallback that LetterJobName gives when there is no stem to use.
    EXPECT_EQ(std::string(name), "new.dat");
    EXPECT_TRUE(Said("not handed over"));
    EXPECT_TRUE(TempFiles().empty());
}

// The ring starts come from the second collection: a tolerance that changes the segments of the first
// letter still writes exactly the segments of the chosen second one.
TEST_F(LetterOutTest, FoldOutputUsesTheSecondCollection) {
    view->deviceType = 3;
    // The command would otherwise pass the job on and its file would be gone before it could be
    // read.
    view->keepJobs = true;
    CRingArray circle;
    circle.AddEllipse(CDPoint(20, 20), 15, 15, 0);
    const int round = AddElement(circle);
    AddCutWordPath(round);
    const int square = AddSquare(CDPoint(50, 10), 20);
    AddCutWordPath(square);
    const float tolerance = 2.0f;
    // The test proves something only if the circle's segment count changes with the tolerance. If
    // it went from, say, 40 to 12, the square would start at 12 in the second collection, and a
    // start of 40 kept from the first would miss it.
    ASSERT_NE(FoldSegments(round, 0.0254), FoldSegments(round, tolerance));
    const std::string foldSet = FoldSetFile();
    winport::user::OnNextModal<CDlgFoldOut>([&](CDlgFoldOut& d) {
        // Ring 1 is the square, which lies behind the circle in the lists and so depends on the
        // circle's count.
        d.m_arrOutOrder.Add(1);
        d.m_strFoldSet = foldSet.c_str();
        d.m_fFold2 = tolerance;
        d.EndDialog(IDOK);
    });
    view->OnFoldOut();
    ASSERT_EQ(view->kept.size(), 1u);
    const auto records = ReadRecords(view->kept[0].c_str(), CTRL_NET_SLOT_START);
    // One record for each segment of the square, and one for the closing cut.
    EXPECT_EQ(records.size(), FoldSegments(square, tolerance) + 1);
    EXPECT_EQ(records.back().kind, STRIP_FOLD_CUT);
    DeleteFile(view->kept[0].c_str());
}

// ---- the hand-over

TEST_F(LetterOutTest, HandOverToTheDeviceToolBar) {
    // Writes the smallest useful job, one ring with a single 10 mm segment. A fresh file is needed
    // for every attempt, since each hand-over below ends with its file gone.
    auto write = [&](char* path) {
        CArray<double, double> lengths;
        CWordArray kinds, counts, order;
        CDWordArray starts;
        lengths.Add(10), kinds.Add(0), counts.Add(1), starts.Add(0), order.Add(0);
        return view->WriteSlotData(path, order, lengths, kinds, starts, counts, 100, 50, 50, 0);
    };
    char path[MAX_PATH];
    // No tool bar.
    ASSERT_EQ(write(path), 1);
    EXPECT_EQ(view->HandOverJob(path, "JOB.DAT", 0), 0);
    EXPECT_TRUE(Said("not handed over"));
    EXPECT_TRUE(TempFiles().empty());

    // A tool bar with its move-control panel takes the job; without a connected controller its panel
    // drops the file, which is the panel's from the hand-over on.
    const std::filesystem::path built = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // The tool bar's resources come from a library built beside the test program, located through
    // the running executable so that the working directory does not matter. It is copied to where
    // LoadLibrary looks for it.
    std::filesystem::create_directories(m_native + "/chs");
    std::filesystem::copy_file(built / "chs/libtoolrouteres.so", m_native + "/chs/libtoolrouteres.so");
    HMODULE res = LoadLibrary(winport::GetProgramFolder() + "chs\\toolrouteres.dll");
    ASSERT_NE(res, nullptr);
    // The resource handle is switched for the creation of the bar alone and put back before the
    // result is asserted, so a failed creation cannot leave the wrong resources active.
    HINSTANCE old = AfxGetResourceHandle();
    AfxSetResourceHandle(res);
    const BOOL made = frame->CreateDeviceBar();
    AfxSetResourceHandle(old);
    ASSERT_TRUE(made);
    ASSERT_NE(frame->m_pDevBar->m_pMoveCtrlFrame, nullptr);
    // The first attempt has already shown "not handed over"; without clearing, the check for its
    // absence below would fail.
    winport::user::ClearMessageBoxes();
    ASSERT_EQ(write(path), 1);
    EXPECT_EQ(view->HandOverJob(path, "JOB.DAT", 0), 1);
    EXPECT_FALSE(Said("not handed over"));
    EXPECT_TRUE(TempFiles().empty());

    // Without the panel the bar answers 0: said so, and the file is gone.
    CMoveCtrlPropSheetFrame* panel = frame->m_pDevBar->m_pMoveCtrlFrame;
    // The panel is hidden by taking its pointer out of the bar, not destroyed; the pointer is put
    // back at the end so that the bar closes down with its panel in place.
    frame->m_pDevBar->m_pMoveCtrlFrame = nullptr;
    winport::user::ClearMessageBoxes();
    ASSERT_EQ(write(path), 1);
    EXPECT_EQ(view->HandOverJob(path, "JOB.DAT", 0), 0);
    EXPECT_TRUE(Said("not handed over"));
    EXPECT_TRUE(TempFiles().empty());
    frame->m_pDevBar->m_pMoveCtrlFrame = panel;
    FreeLibrary(res);
}

// ---- cut positions, cut points and the path edit command

TEST_F(LetterOutTest, CutPositionsReplaceTheElementsPaths) {
    const int id = AddSquare(CDPoint(20, 20), 100);
    AddLaserPath(id);
    // The command works on the selection, so the element has to be selected first.
    Select({id});
    view->OnCutWordSetPoint();
    // The first run must replace the laser path and the second the cut-position path of the first;
    // adding instead of replacing would leave two or three paths.
    view->OnCutWordSetPoint();
    const auto paths = PathsOf(id);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->GetDesignPathType(), DESIGN_PATH_SET_WORD_CUT_POS);
}

TEST_F(LetterOutTest, CutPointCommandsNeedThePathEditToolAndAPick) {
    const int id = AddSquare(CDPoint(20, 20), 100);
    AddCutWordPath(id);
    auto* path = dynamic_cast<CSetWordCutPosPath*>(PathsOf(id)[0]);
    ASSERT_NE(path, nullptr);
    const INT_PTR before = path->GetCutWordPts().GetSize();
    // Another tool, then the path edit tool without a pick: nothing changes.
    frame->SetNormal(new CBaseEditOperator(view, 0, "OTHER"));
    view->OnCutWordPathAdd();
    auto* tool = new CCutWordPathEditOperator(view, 0);
    frame->SetNormal(tool);
    view->OnCutWordPathAdd();
    view->OnCutWordPathDelete();
    // Neither a foreign tool nor a path edit tool without a pick may change the points; the count
    // is compared once for the three calls.
    EXPECT_EQ(path->GetCutWordPts().GetSize(), before);
    // Picked on an edge: a point is added there, and removed again.
    tool->OnLButtonDown(view, MK_LBUTTON, CDPoint(60, 20));
    // (60, 20) lies on the edge at y = 20, which runs from x = 20 to x = 120. Press and release at
    // the same place make a click and not a drag.
    tool->OnLButtonUp(view, 0, CDPoint(60, 20));
    view->OnCutWordPathAdd();
    EXPECT_EQ(path->GetCutWordPts().GetSize(), before + 1);
    // There is no new click in between, so this also shows that the tool still has a point to work
    // on after the adding.
    view->OnCutWordPathDelete();
    EXPECT_EQ(path->GetCutWordPts().GetSize(), before);
}

TEST_F(LetterOutTest, PathEditTurnsTheOrderNumbersOnAndAsksForTheTool) {
    // The command must be seen to switch the numbers on, so they have to be off at the start.
    ASSERT_FALSE(Paths().IsShowSort());
    view->OnCutWordPathEdit();
    EXPECT_TRUE(Paths().IsShowSort());
    view->OnCutWordPathEdit();
    EXPECT_TRUE(Paths().IsShowSort()); // stays on
    // The tool is asked for on each call, also when the numbers were already showing.
    EXPECT_EQ(frame->pathEditAsked, 2);
}

// ---- scissor paths

TEST_F(LetterOutTest, BottomFaceFollowsTheTopFace) {
    const int id = AddSquare(CDPoint(0, 0), 10);
    Select({id});
    // Registers the answer to the next cutting dialog, so it is called before each command that is
    // to open one. The values are captured by copy because the inner lambda runs after this one
    // has returned.
    auto runDialog = [](int offsetOn, float v) {
        winport::user::OnNextModal<CDlgMachineCut>([=](CDlgMachineCut& d) {
            d.m_Para.tool = tagTOOLPARA{}; // a tool without width: the result is the contour itself
            d.m_Para.bOffset = offsetOn;
            d.m_Para.fOffsetDist = v;
            d.EndDialog(IDOK);
        });
    };
    // The outer box of a face's result, style 1 being the top and 2 the bottom. Without such a
    // path the box is that of an empty ring list.
    auto box = [&](int style) {
        CBasePath* p = Paths().GetExtendPath(id, style);
        CRingArray r;
        if (p)
            p->GetResultRegion(r);
        return r.GetOutRect();
    };
    // No top face: nothing.
    runDialog(0, 0);
    view->OnScissorBottom();
    EXPECT_TRUE(PathsOf(id).empty());

    runDialog(0, 0);
    view->OnScissorTop();
    ASSERT_NE(Paths().GetExtendPath(id, 1), nullptr);
    const CDRect top = box(1);
    EXPECT_NEAR(top.Width(), 10, 1e-3);
    runDialog(1, 0.5f);
    view->OnScissorBottom();
    runDialog(1, 0.5f);
    view->OnScissorBottom();
    EXPECT_EQ(PathsOf(id).size(), 2u); // the second bottom face replaced the first
    const CDRect bottom = box(2);
    // The 0.5 mm offset applies on both sides: 10 + 2 * 0.5 = 11. It is still 11 after the second
    // run, not 12, so the bottom is worked out from the top face and not from the earlier bottom.
    EXPECT_NEAR(bottom.Width(), 11, 1e-3);
    EXPECT_NEAR(bottom.Height(), 11, 1e-3);
    EXPECT_NEAR(bottom.left, top.left - 0.5, 1e-3);
}

// ---- DXF of the cut outlines

TEST_F(LetterOutTest, DxfOfTheCutOutlines) {
    // Answers the file dialog, runs the command and returns the file's bytes. Binary reading keeps
    // the line ends as written; a file that was not created comes back as an empty string.
    auto exportTo = [&](const std::string& file) {
        winport::user::FileDialogAnswer answer;
        answer.paths = {file};
        winport::user::AnswerNextFileDialog(answer);
        view->OnCutWordSendDXF();
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(exportTo(m_native + "/empty.dxf"),
              "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");

    // Apart from each other, so that each letter gives an outline of its own.
    const int squares[] = {AddSquare(CDPoint(0, 0), 30), AddSquare(CDPoint(50, 0), 30)};
    for (int id : squares)
        AddCutWordPath(id);
    const std::string two = exportTo(m_native + "/two.dxf");
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(two.rfind("0\r\nSECTION\r\n2\r\nENTITIES\r\n", 0), 0u);
    EXPECT_NE(two.find("POLYLINE"), std::string::npos);
    // Another program reads the file back (python3-ezdxf comes with scripts/install-deps).
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null"), 0) << "python3-ezdxf";
    {
        const std::string cmd = "/usr/bin/python3 -c \"import sys, ezdxf; "
                                "print(len(ezdxf.readfile(sys.argv[1]).modelspace().query('POLYLINE')))\" '" +
                                m_native + "/two.dxf' > '" + m_native + "/n.txt'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream n(m_native + "/n.txt");
        int count = 0;
        n >> count;
        // One polyline for each of the two letters.
        EXPECT_EQ(count, 2);
    }
    // y up, as DXF has it: the strips' y (as the path design view draws them) from y0 to y1 are written
    // from H - y1 to H - y0, H the page height.
    {
        // The limits start the wrong way round, so the first strip's box sets both of them.
        double y0 = 1e9, y1 = -1e9;
        for (int id : squares) {
            auto* path = dynamic_cast<CSetWordCutPosPath*>(PathsOf(id)[0]);
            ASSERT_NE(path, nullptr);
            CRingArray strip;
            path->GetLastRing(strip);
            y0 = std::min(y0, strip.GetOutRect().top), y1 = std::max(y1, strip.GetOutRect().bottom);
        }
        ASSERT_LT(y0, y1);
        // The mirroring swaps the ends: on a page 300 high, strips from 10 to 40 would be written
        // from 260 to 290.
        const double height = view->GetPageOutRect().Height();
        const std::string cmd = "/usr/bin/python3 -c \"import sys, ezdxf; "
                                "ys = [v.dxf.location.y for p in ezdxf.readfile(sys.argv[1]).modelspace().query('POLYLINE') "
                                "for v in p.vertices]; print(min(ys), max(ys))\" '" +
                                m_native + "/two.dxf' > '" + m_native + "/y.txt'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream y(m_native + "/y.txt");
        double low = -1, high = -1;
        y >> low >> high;
        EXPECT_NEAR(low, height - y1, 1e-3);
        EXPECT_NEAR(high, height - y0, 1e-3);
    }

    // A file that cannot be created is reported.
    exportTo(m_native + "/no/such/folder/x.dxf");
    EXPECT_TRUE(Said("could not be created"));
}

// On a full disk the fold and slot jobs and the outline drawing are refused with a message naming the
// cause; no job file is left to be handed over, and a drawing the user had under that name stays whole.
TEST_F(LetterOutTest, AFullDiskIsToldAndLeavesNoJobAndTheFileThatWasThere) {
    CArray<double, double> lengths, seconds, thirds;
    CWordArray kinds, counts, order;
    CDWordArray starts;
    // 40 segments make the job large enough to run into the highest of the limits below.
    for (int i = 0; i < 40; ++i)
        lengths.Add(10 + i), seconds.Add(0), thirds.Add(0.5), kinds.Add(1);
    counts.Add(40), starts.Add(0), order.Add(0);
    CString foldSet = FoldSetFile().c_str();
    // Each job sets its own controller type, because the two take turns within every limit.
    // std::function lets the differently typed lambdas share one array.
    const std::function<int(char*)> jobs[] = {
        [&](char* path) {
            view->deviceType = 4;
            return view->WriteFoldData(path, order, lengths, seconds, thirds, kinds, starts, counts, 100, 1,
                                       0.0254, foldSet);
        },
        [&](char* path) {
            view->deviceType = 1;
            return view->WriteSlotData(path, order, lengths, kinds, starts, counts, 100, 50, 50, 0);
        },
    };
    // In bytes. With 0 not even the first byte fits; the others let a part through before the
    // failure, so a half-written file left behind would show.
    for (const rlim_t disk : {rlim_t(0), rlim_t(600), rlim_t(1000)}) {
        int k = 0;
        for (const auto& job : jobs) {
            winport::user::ClearMessageBoxes();
            // Neither start value is a result the function may give here, so the empty path and
            // the 0 checked below must have come from the call.
            char path[MAX_PATH] = "x";
            int written = -1;
            {
                // The limit lasts for the inner block alone and is lifted before the checks.
                FileSizeLimit limit(disk);
                written = job(path);
            }
            EXPECT_EQ(written, 0) << disk << " " << k;
            EXPECT_EQ(path[0], 0) << disk << " " << k;
            EXPECT_TRUE(TempFiles().empty()) << disk << " " << k;
            EXPECT_TRUE(Said("The job file could not be written.")) << disk << " " << k;
            EXPECT_TRUE(Said("the disk is full")) << disk << " " << k;
            ++k;
        }
    }

    const int square = AddSquare(CDPoint(0, 0), 30);
    AddCutWordPath(square);
    const std::string file = m_native + "/mine.dxf", old = "the user's own drawing";
    // The unnamed stream is closed at the end of this statement, so the old drawing is complete on
    // disk before the command runs.
    std::ofstream(file, std::ios::binary) << old;
    winport::user::ClearMessageBoxes();
    winport::user::FileDialogAnswer answer;
    answer.paths = {file};
    winport::user::AnswerNextFileDialog(answer);
    {
        // A drawing without any entity already takes 44 bytes, so one with an outline cannot fit
        // into 60; the writing starts and then fails.
        FileSizeLimit limit(60);
        view->OnCutWordSendDXF();
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_TRUE(Said("The file could not be written:"));
    EXPECT_TRUE(Said("the disk is full"));
    // The failed attempt must not leave a working copy next to the user's drawing either.
    EXPECT_EQ(qdtest::SaveCopiesBeside(file), 0);
}

// ---- slotting settings

TEST_F(LetterOutTest, SlotSettingsGoBackToTheController) {
    view->deviceType = 1;
    // A value to recognise the second speed record by; the settings do not change it, but it is
    // written back together with the others.
    view->usb2.dSpeed = 77;
    view->OnSlotCfg();
    EXPECT_EQ(view->usbWrites, 1);
    EXPECT_EQ(view->usb2.dSpeed, 77); // the second speed record as it was read
    EXPECT_EQ(view->netWrites, 0);

    view->deviceType = 3;
    tagNETSLOTPARA slot{};
    slot.nGap = 1234;
    std::memcpy(&view->block, &slot, sizeof slot);
    view->block.nLaserOff[4] = 55; // beyond the slot record: kept
    view->OnSlotCfg();
    EXPECT_EQ(view->netWrites, 1);
    // The slot record is taken out of the block that was written, to show that the gap came
    // through the settings unchanged.
    std::memcpy(&slot, &view->block, sizeof slot);
    EXPECT_EQ(slot.nGap, 1234);
    EXPECT_EQ(view->block.nLaserOff[4], 55);

    // Records that cannot be read: no sheet, nothing written.
    view->readable = 0;
    view->OnSlotCfg();
    // Still the one write from before.
    EXPECT_EQ(view->netWrites, 1);
}

} // namespace
