// The machine job: start and end texts with escapes around the paths' lines (golden), the choice of
// tools and layers, each path offered once per key id of its element, the refused controller job and the
// working time.
#include "machinecutpath.h"
#include "routertestkit.h"

#include "winport/scripted_user.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>

using namespace pathtest;

namespace {

CDRect kJob(0, 0, 100, 50);

// A router path that records the key ids it is offered and writes one line of 10 mm for key id 1.
class CountingPath : public CMachineBasePath {
public:
    CountingPath(int ele, int priority, std::vector<WORD> keys, tagTOOLPARA tool, float speed = 13)
        : CMachineBasePath(ele, priority) {
        for (WORD k : keys)
            m_KeyIDArray.Add(k);
        m_ToolPara = tool;
        m_fTotalDepth = 1;
        m_fFeedSpeed = speed;
    }
    int GetDesignPathType() override { return DESIGN_PATH_MACHINE_CUT; }
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA, tagSPEEDPARA, CDWordArray&, CWordArray&, char*,
                  int&, CDRect&) override {
        offered.push_back(m_nActiveKeyID);
        BeginOutput();
        if (m_nActiveKeyID == 1) {
            C3DPointArray line;
            AddPoint3D(line, x, 0, 1);
            AddPoint3D(line, x + 10, 0, 1);
            MachineOutputText(file, pos, line, 1);
        }
        return 0;
    }
    std::vector<int> offered;
    double x = 10; // where the line of key id 1 starts, mm
};

struct Job {
    CPathManager manager;
    CArray<tagTOOLPARA, tagTOOLPARA&> tools;
    CWordArray eleIds;
    long result = -1;

    std::string Run(int mode, CString layers = "", tagTEXTFILECFGTYPE cfg = TextSettings()) {
        manager.SetStandardTextPara(cfg, mode);
        ScratchFile file("job.nc");
        {
            CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
            CString a, b;
            result = manager.OutputUSBMachine(f, eleIds, layers, 100.0f, 2.0f, a, b, kJob, 1, 0, tools);
        }
        const auto bytes = file.Bytes();
        return std::string(bytes.begin(), bytes.end());
    }
};

// Runs body in a child process that must end within a minute; true when it ended normally and body gave true.
bool EndsInChild(const std::function<bool()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(MachineJob, StartAndEndTextsAroundTheRegions) {
    Job job;
    auto* cut = new Keyed<CMachineCutPath>(7, 0);
    cut->GetToolPara() = FlatTool(2);
    cut->Depth() = 1.5f;
    cut->m_nSide = MACHINE_SIDE_INSIDE;
    cut->m_fStep = 0.1f;
    CRingArray rings;
    AddSquare(rings, 0, 0, 12);
    AddSquare(rings, 20, 0, 12);
    cut->Calc(7, rings);
    job.manager.AddNewPath(cut);
    job.tools.Add(cut->GetToolPara());
    job.eleIds.Add(7);
    tagTEXTFILECFGTYPE cfg = TextSettings();
    std::strcpy(cfg.szStart, "%\\r\\nG21\\r\\n");  // "%", CR LF, "G21", CR LF
    std::strcpy(cfg.szEnd, "M30\\r\\n\\25\\r\\n"); // "M30", CR LF, "%" as a hexadecimal escape, CR LF
    const std::string text = job.Run(1, "", cfg);
    ExpectGolden(text, "machine_job.nc");
    EXPECT_EQ(text.substr(0, 8), "%\r\nG21\r\n");
    EXPECT_EQ(text.substr(text.size() - 8), "M30\r\n%\r\n");
    // Region 1, then region 2: two contours, each lifted at its end.
    EXPECT_EQ(CountLines(text, "G00"), 4);
    // A path without a speed adds no time; a job that wrote moves still reports at least a second.
    EXPECT_EQ(job.result, 1);
}

TEST(MachineJob, ToolsLayersAndKeyIds) {
    Job job;
    const tagTOOLPARA chosen = FlatTool(2), other = FlatTool(3);
    auto* a = new CountingPath(1, 5, {1, 2, 2}, chosen);
    auto* b = new CountingPath(1, 1, {1}, chosen);
    auto* c = new CountingPath(1, 3, {1}, other);
    auto* d = new CountingPath(2, 0, {1}, chosen);
    d->SetLayerID(4);
    for (CountingPath* p : {a, b, c, d})
        job.manager.AddNewPath(p);
    job.tools.Add(const_cast<tagTOOLPARA&>(chosen));
    job.eleIds.Add(1);
    job.eleIds.Add(2);

    const std::string all = job.Run(1);
    // Each chosen path of element 1 is offered once per key id 0 .. 2, the other tool's never.
    EXPECT_EQ(a->offered, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b->offered, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(c->offered.empty());
    EXPECT_EQ(d->offered, (std::vector<int>{0, 1}));
    EXPECT_EQ(CountLines(all, "G01"), 3 * 2);
    // Working time: each of the three lines is 10 mm of approach (from the origin, then from the last
    // line's end), 3 down, 10 along and 3 up, 78 mm at 13 mm/s.
    EXPECT_EQ(job.result, 6);

    // Layer 4 only: element 2's path.
    for (CountingPath* p : {a, b, c, d})
        p->offered.clear();
    const std::string layer4 = job.Run(1, "4");
    EXPECT_TRUE(a->offered.empty());
    EXPECT_EQ(d->offered, (std::vector<int>{0, 1}));
    EXPECT_EQ(CountLines(layer4, "G01"), 2);
    // No layer with paths: nothing written and no time.
    EXPECT_TRUE(job.Run(1, "9").empty());
    EXPECT_EQ(job.result, 0);
}

// Two speeds in one job: every path's first cutting line states its feed, in mm/min or inch/min, and no
// cutting line runs before a feed was stated; the lines keep their form otherwise.
TEST(MachineJob, FeedWordsOfATwoSpeedJob) {
    Job job;
    const tagTOOLPARA tool = FlatTool(2);
    auto* slow = new CountingPath(1, 5, {1, 1}, tool, 10);
    auto* fast = new CountingPath(1, 1, {1}, tool, 25);
    auto* again = new CountingPath(2, 0, {1}, tool, 25);
    for (CountingPath* p : {slow, fast, again})
        job.manager.AddNewPath(p);
    job.tools.Add(const_cast<tagTOOLPARA&>(tool));
    job.eleIds.Add(1);
    job.eleIds.Add(2);
    struct Case {
        int inch;
        const char* slowFeed;
        const char* fastFeed;
    } cases[] = {{0, "F600.000", "F1500.000"}, {1, "F23.622", "F59.055"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inch);
        tagTEXTFILECFGTYPE cfg = TextSettings();
        cfg.nInch = c.inch;
        const std::string text = job.Run(1, "", cfg);
        // The cutting lines in order, each with the feed it states ("" for none).
        std::vector<std::string> feeds;
        for (size_t at = 0; (at = text.find("G01", at)) != std::string::npos; at++) {
            const std::string line = text.substr(at, text.find("\r\n", at) - at);
            const size_t f = line.find('F');
            feeds.push_back(f == std::string::npos ? "" : line.substr(f));
            // X, Y and Z as before, the feed last.
            EXPECT_EQ(line.rfind("G01X", 0), 0u) << line;
            EXPECT_TRUE(f == std::string::npos || f > line.find('Z')) << line;
        }
        // Each path writes one polyline of two cutting moves: the first states the path's feed.
        ASSERT_EQ(feeds.size(), 6u);
        std::multiset<std::string> stated;
        for (size_t k = 0; k < feeds.size(); k += 2) {
            stated.insert(feeds[k]);
            EXPECT_EQ(feeds[k + 1], "") << k;
        }
        EXPECT_EQ(stated, (std::multiset<std::string>{c.slowFeed, c.fastFeed, c.fastFeed}));
        if (c.inch == 0) {
            EXPECT_NE(text.find("G01X10.000Y0.000Z1.000F600.000\r\n"), std::string::npos);
        }
    }
    // HPGL has no feed word.
    const std::string plot = job.Run(1, "", TextSettings(TEXTFILE_HPGL_3D));
    EXPECT_EQ(plot.find('F'), std::string::npos);
}

TEST(MachineJob, ControllerJobRefused) {
    Job job;
    auto* a = new CountingPath(1, 0, {1}, FlatTool(2));
    job.manager.AddNewPath(a);
    job.tools.Add(a->GetToolPara());
    job.eleIds.Add(1);
    tagTEXTFILECFGTYPE cfg = TextSettings();
    std::strcpy(cfg.szStart, "START");
    winport::user::ClearMessageBoxes();
    EXPECT_TRUE(job.Run(0, "", cfg).empty());
    EXPECT_EQ(job.result, 0);
    EXPECT_TRUE(a->offered.empty());
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
}

// An HPGL place is a 32-bit number of plotter units: 2^31 units lie 2.1 km from the origin at 25 400 units
// an inch, and a place past them was an undefined conversion. Such a job is refused, naming the path and
// the place, and nothing of it is kept; the same place at 1 016 units an inch, and a place just inside the
// range, are written. G-code states any place.
TEST(MachineJob, AnHpglPlacePastItsNumberIsRefusedNamingThePlace) {
    struct Case {
        int type, units;
        double x;
        bool refused;
    };
    const Case cases[] = {
        {TEXTFILE_HPGL_3D, 25400, 2147000, false}, {TEXTFILE_HPGL_3D, 25400, 2147474, true},
        {TEXTFILE_HPGL_2D, 25400, 2200000, true},  {TEXTFILE_HPGL_2D, 25400, -2200000, true},
        {TEXTFILE_HPGL_3D, 1016, 2200000, false},  {TEXTFILE_GCODE, 25400, 2200000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.x));
        // In a child with a time limit: a place past the int was an undefined conversion, which the
        // sanitizers' build ends the program on.
        EXPECT_TRUE(EndsInChild([&] {
            Job job;
            auto* a = new CountingPath(1, 0, {1}, FlatTool(2));
            a->x = c.x;
            job.manager.AddNewPath(a);
            job.tools.Add(a->GetToolPara());
            job.eleIds.Add(1);
            tagTEXTFILECFGTYPE cfg = TextSettings(c.type);
            cfg.nHPGLUnits = c.units;
            std::strcpy(cfg.szStart, "START");
            winport::user::ClearMessageBoxes();
            const std::string text = job.Run(1, "", cfg);
            const auto shown = winport::user::MessageBoxes();
            if (!c.refused)
                return job.result > 0 && shown.empty() && text.substr(0, 5) == "START";
            return job.result == 0 && text.empty() && shown.size() == 1 &&
                   shown[0].text.find("The job was not written") != std::string::npos &&
                   shown[0].text.find("element 1: its place (") != std::string::npos &&
                   shown[0].text.find("past the 2147483647 plotter units (at 25400 an inch)") !=
                       std::string::npos;
        }));
    }
    // The far line's ends in plotter units, just inside and just past.
    Job job;
    auto* a = new CountingPath(1, 0, {1}, FlatTool(2));
    a->x = 2147000;
    job.manager.AddNewPath(a);
    job.tools.Add(a->GetToolPara());
    job.eleIds.Add(1);
    tagTEXTFILECFGTYPE cfg = TextSettings(TEXTFILE_HPGL_2D);
    cfg.nHPGLUnits = 25400;
    const std::string text = job.Run(1, "", cfg);
    EXPECT_NE(text.find("PD2147010000,0;"), std::string::npos) << text;
}

// A stored feed past what the page takes (1e30 mm/s was written as an F word of 41 digits) refuses the job
// before anything is written, naming the field; the page's most is written.
TEST(MachineJob, AStoredFeedPastItsRangeIsRefused) {
    for (float feed : {1e30f, 10000.5f, 10000.0f}) {
        SCOPED_TRACE(feed);
        Job job;
        auto* a = new CountingPath(1, 0, {1}, FlatTool(2), feed);
        job.manager.AddNewPath(a);
        job.tools.Add(a->GetToolPara());
        job.eleIds.Add(1);
        winport::user::ClearMessageBoxes();
        const std::string text = job.Run(1);
        const auto shown = winport::user::MessageBoxes();
        if (feed <= 10000) {
            EXPECT_GT(job.result, 0);
            EXPECT_NE(text.find("F600000.000"), std::string::npos) << text;
            continue;
        }
        EXPECT_EQ(job.result, 0);
        EXPECT_TRUE(text.empty());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("element 1: its feed speed of "), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find("past the 10000 mm/s the field takes"), std::string::npos)
            << shown[0].text;
    }
}
