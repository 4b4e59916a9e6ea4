// The cut files of the cutter and platform output views, their job lists and the hand-over to the
// output programs (a recording stand-in of testing/ in the programs' place).
#include "cutgraphset.h"
#include "cutgraphview.h"
#include "devicebars.h"
#include "devicelistfile.h"
#include "dlgeditcmd.h"
#include "edit2ddoc.h"
#include "edit2dview.h"
#include "editcommands.h"
#include "editimport.h"
#include "filesizelimit.h"
#include "matric.h"
#include "flatcanvasres_ids.h"
#include "outputpanels.h"
#include "plotimport.h"
#include "platgraphview.h"
#include "syspara.h"
#include "winport/clock.h"
#include "winport/scripted_user.h"
#include "zoomviewfixture.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDpi = 1000;

std::vector<uint8_t> ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string Native(const CString& windowsPath) {
    return winport::NativePath((LPCTSTR)windowsPath);
}

int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v = 0;
    if (offset + 4 <= bytes.size())
        memcpy(&v, bytes.data() + offset, 4);
    return v;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), {});
}

void AddSquare(CEdit2DDoc& doc, double l, double t, double size, int colour) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(l, t), CDPoint(l + size, t + size), 0);
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = colour;
    const int index = MorGetGraphSet(&doc.m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    doc.m_EleSet.AddAnEle(MorGetGraphSetIndex(&doc.m_EleSet), index, 0, 0);
}

// A top-level window standing for a running output program: it records WM_CUTJOBREADY.
class RunningProgram : public CWnd {
public:
    std::vector<WPARAM> ready;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CUTJOBREADY)
            ready.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CutJobTest : public ZoomViewTest {
protected:
    void SetUp() override {
        ZoomViewTest::SetUp();
        winport::user::Reset();
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_NE(m_doc, nullptr);
        m_doc->m_PageSet.fSize[0] = 400;
        m_doc->m_PageSet.fSize[1] = 300;
        m_doc->m_EleSet.GetColorManage()->GetDesignPalette()->nColorNum = 4;
    }
    void TearDown() override {
        m_view.reset();
        m_doc.reset();
        for (const std::string& f : m_files)
            std::filesystem::remove(f);
        winport::user::Reset();
        ZoomViewTest::TearDown();
    }
    // Block 20: sheets of 100 x 100 mm, automatic tiles, every colour, the page list text.
    void WriteBlock(int manual, const char* pages) {
        tagNEW2DCUTOUTPARA para{};
        para.fMaterialWidth = 100;
        para.fMaterialHeight = 100;
        para.bCheck1280 = manual;
        para.nColorIndex = -1;
        strncpy(para.szPageText, pages, sizeof para.szPageText - 1);
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para));
    }
    template <class View> View& Make() {
        auto* view = new View;
        m_view.reset(view);
        m_doc->AddView(view);
        EXPECT_TRUE(view->Create(nullptr, "out", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                 AFX_IDW_PANE_FIRST));
        tagMACHINE2DPARA& record = view->GetCutterPara();
        strcpy(record.szManufacturer, "OWN");
        record.nCount2 = record.nCount1 = kDpi;
        return *view;
    }
    // The recording stand-in installed under the program's name in the language folder.
    std::string InstallProgram(const char* name) {
        CopyBuilt("cutjobrecorder", std::string("chs/") + name);
        return m_native + "/chs/" + name + ".args";
    }
    std::string JobList(const char* name) { return Native(Folder() + "\\chs\\" + name); }
    std::vector<std::string> Remember(const std::vector<std::string>& files) {
        m_files.insert(m_files.end(), files.begin(), files.end());
        return files;
    }
    // The words of a job list (count, then paths), native paths remembered for removal.
    std::vector<std::string> ListedFiles(const std::string& list) {
        const std::vector<uint8_t> bytes = ReadNative(list);
        std::vector<std::string> words = Words(std::string(bytes.begin(), bytes.end()));
        std::vector<std::string> files;
        for (size_t i = 1; i < words.size(); ++i)
            files.push_back(Native(words[i].c_str()));
        return Remember(files);
    }
    // Waits (a few seconds at most) for the stand-in to record its arguments.
    static std::vector<std::string> RecordedArguments(const std::string& args) {
        for (int i = 0; i < 500 && !std::filesystem::exists(args); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(args);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::unique_ptr<CEdit2DDoc> m_doc;
    std::unique_ptr<CCutGraphView> m_view;
    std::vector<std::string> m_files;
};

} // namespace

TEST_F(CutJobTest, ThePageListChoosesThePagesInAscendingOrderAndTheProgramGetsTheJobList) {
    WriteBlock(0, "3 1");
    // One square on each of the three 100 mm tiles of an output 230 mm wide.
    AddSquare(*m_doc, 10, 10, 20, 0);
    AddSquare(*m_doc, 110, 10, 20, 0);
    AddSquare(*m_doc, 225, 10, 5, 0);
    CCutGraphView& view = Make<CCutGraphView>();
    CArray<CDRect, CDRect> pages;
    CWordArray oversize;
    ASSERT_EQ(view.GetAllPageSize(pages, oversize), 3);
    const std::string args = InstallProgram("Drelling2D");

    EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);

    const std::vector<uint8_t> listBytes = ReadNative(JobList("CutterJob.txt"));
    const std::string list(listBytes.begin(), listBytes.end());
    const std::vector<std::string> files = ListedFiles(JobList("CutterJob.txt"));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(list.substr(0, 2), "2 ");
    EXPECT_NE(list.back(), '\n');
    // The first point of each file's one path, in dots from its page's corner: page 1, then page 3.
    EXPECT_EQ(IntAt(ReadNative(files[0]), CUTFILE_DATA_OFFSET), 394);
    EXPECT_EQ(IntAt(ReadNative(files[1]), CUTFILE_DATA_OFFSET), 984);
    // The program was started with the list's words as its arguments.
    const std::vector<std::string> recorded = RecordedArguments(args);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded, Words(list));
}

TEST_F(CutJobTest, TheUsbCutterWritesItsOwnRecordAndOtherTypesKeepTheViews) {
    WriteBlock(0, "");
    AddSquare(*m_doc, 10, 10, 20, 0);
    InstallProgram("Zirevuzo2DORO");
    InstallProgram("Drelling2D");
    CCutGraphView& view = Make<CCutGraphView>();

    // Another type: head byte 0 is the type, the view's record follows as it is.
    view.SetDeviceType(3);
    const tagMACHINE2DPARA own = view.GetCutterPara();
    ASSERT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
    std::vector<std::string> files = ListedFiles(JobList("CutterJob.txt"));
    ASSERT_EQ(files.size(), 1u);
    std::vector<uint8_t> bytes = ReadNative(files[0]);
    ASSERT_GE(bytes.size(), 480u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(memcmp(bytes.data() + 16, &own, sizeof own), 0);

    // Type 6: the head and the USB cutter's record, byte for byte.
    view.SetDeviceType(CUTVIEW_DEVICE_USB);
    ASSERT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
    files = ListedFiles(JobList("CutterJob.txt"));
    ASSERT_EQ(files.size(), 1u);
    bytes = ReadNative(files[0]);
    ASSERT_GE(bytes.size(), 480u + 28u);
    std::vector<uint8_t> golden(240, 0);
    golden[0] = 6;
    memcpy(&golden[20], "TARNHOLM", 8);
    memcpy(&golden[52], "R208", 4);
    const int32_t ints[][2] = {{100, 1625}, {104, 1625}, {108, 630}, {112, 32000}, {116, 1}, {236, 45}};
    for (const auto& [offset, value] : ints)
        memcpy(&golden[offset], &value, 4);
    const float overlap = 0.3f;
    memcpy(&golden[128], &overlap, 4);
    memcpy(&golden[132], &overlap, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 240), golden);
    // The block as the view holds it, with the extent and the table offset the writer put at its end.
    const tagNEW2DCUTOUTPARA& block = view.GetOutPara();
    EXPECT_EQ(memcmp(bytes.data() + 240, &block, 216), 0);
    EXPECT_EQ(IntAt(bytes, 240 + 216), 1);
    EXPECT_EQ(IntAt(bytes, 240 + 236), (int32_t)bytes.size() - 28);
}

TEST_F(CutJobTest, APageLargerThanTheMediaIsReportedAndNothingIsWritten) {
    WriteBlock(1, "");
    AddSquare(*m_doc, 10, 10, 200, 0);
    CCutGraphView& view = Make<CCutGraphView>();
    const std::string args = InstallProgram("Drelling2D");

    EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 0);

    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    char text[256] = {};
    LoadString(flatcanvas::GetResourceLibrary(), IDS_FC_PAGE_TOO_LARGE, text, sizeof text);
    ASSERT_STRNE(text, "");
    EXPECT_EQ(boxes[0].text, std::string("1") + text);
    EXPECT_TRUE(boxes[0].type & MB_ICONWARNING);
    EXPECT_FALSE(std::filesystem::exists(JobList("CutterJob.txt")));
    EXPECT_FALSE(std::filesystem::exists(args));
}

TEST_F(CutJobTest, ARunningProgramIsToldAndWithoutOneOrItsFileTheUserHears) {
    WriteBlock(0, "");
    AddSquare(*m_doc, 10, 10, 20, 0);
    CCutGraphView& view = Make<CCutGraphView>();

    RunningProgram running;
    ASSERT_TRUE(running.CreateEx(0, nullptr, "Drelling2D", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 100),
                                 nullptr, 0));
    EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
    EXPECT_EQ(running.ready, std::vector<WPARAM>{1});
    EXPECT_TRUE(running.GetExStyle() & WS_EX_TOPMOST);
    ListedFiles(JobList("CutterJob.txt"));
    running.DestroyWindow();

    // Neither running nor installed: a message names the program, the files and the list stay.
    EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 0);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Drelling2D"), std::string::npos);
    const std::vector<std::string> files = ListedFiles(JobList("CutterJob.txt"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(files[0]));
}

TEST_F(CutJobTest, PlatformColoursAreOrderedByModeThenOrder) {
    CPlatGraphView& view = Make<CPlatGraphView>();
    const struct {
        std::vector<std::pair<int, int>> records; // mode, order
        std::vector<WORD> expected;
    } cases[] = {
        {{{2, 5}, {1, 9}, {0, 1}, {1, 3}}, {3, 1, 0}},
        {{{1, 5}, {1, 5}, {1, 3}}, {2, 1, 0}},
        {{{0, 1}, {0, 2}}, {}},
    };
    for (const auto& c : cases) {
        std::vector<tagPlatPara> records(c.records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].nKind = c.records[i].first;
            records[i].nCount = (uint32_t)c.records[i].second;
        }
        view.SetColorRecords(records.data(), (int)records.size());
        CWordArray colours;
        EXPECT_EQ(view.GetAllRealOutColor(colours, 4), (int)c.expected.size());
        EXPECT_EQ(std::vector<WORD>(colours.GetData(), colours.GetData() + colours.GetSize()), c.expected);
    }
    // Colours beyond the records are not output.
    tagPlatPara one{};
    one.nKind = 1;
    view.SetColorRecords(&one, 1);
    CWordArray colours;
    EXPECT_EQ(view.GetAllRealOutColor(colours, 4), 1);
}

TEST_F(CutJobTest, ThePlatformFileHoldsOneBlockPerColourPointingAtItsTable) {
    WriteBlock(0, "");
    AddSquare(*m_doc, 10, 10, 20, 0);
    AddSquare(*m_doc, 50, 10, 20, 1);
    AddSquare(*m_doc, 90, 10, 20, 1);
    CPlatGraphView& view = Make<CPlatGraphView>();

    // No output colour: head, record and the count 0.
    const tagPlatPara none[4] = {};
    view.SetColorRecords(none, 4);
    CString name;
    CDRect out = view.GetRealOutputRect();
    ASSERT_EQ(view.PrepareCutData(name, out, nullptr), 1);
    std::vector<uint8_t> bytes = ReadNative(Remember({Native(name)})[0]);
    EXPECT_EQ(bytes.size(), 244u);
    EXPECT_EQ(IntAt(bytes, 240), 0);

    // Colour 1 (mode 1, order 1) before colour 0 (mode 2, order 1).
    tagPlatPara records[2] = {};
    records[0].nKind = 2;
    records[0].nCount = 1;
    records[1].nKind = 1;
    records[1].nCount = 1;
    records[1].fValue24 = 7.9f;
    view.SetColorRecords(records, 2);
    ASSERT_EQ(view.PrepareCutData(name, out, nullptr), 1);
    bytes = ReadNative(Remember({Native(name)})[0]);
    ASSERT_EQ(IntAt(bytes, 240), 2);
    const size_t data = 244 + 2 * 240;
    const int32_t table1 = IntAt(bytes, 244 + 236), table0 = IntAt(bytes, 244 + 240 + 236);
    // Colour 1's two squares, then its table of two records; then colour 0's square and its table.
    EXPECT_EQ(IntAt(bytes, table1 + 4), (int32_t)data);
    EXPECT_EQ(IntAt(bytes, table0 + 4), table1 + 2 * 28);
    EXPECT_EQ((size_t)table0 + 28, bytes.size());
    // The blocks carry each colour's settings: mode 1 gives 0 at offset 8, mode 2 gives 1.
    EXPECT_EQ(IntAt(bytes, 244 + 8), 0);
    EXPECT_EQ(IntAt(bytes, 244 + 240 + 8), 1);
    EXPECT_EQ(IntAt(bytes, 244 + 208), 7);
}

// A colour's value past the block's 32-bit word (typed so, or a damaged record), NaN and the infinities
// too: no platform file, and the user told why. Each in a child process, as the conversion once ended it.
TEST_F(CutJobTest, AColoursValuePastItsWordWritesNoPlatformFile) {
    WriteBlock(0, "");
    AddSquare(*m_doc, 10, 10, 20, 0);
    CPlatGraphView& view = Make<CPlatGraphView>();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float value : {3e9f, -3e9f, 1e30f, std::nanf(""), inf, -inf}) {
        SCOPED_TRACE(value);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(60);
            tagPlatPara record{};
            record.nKind = 1;
            record.nCount = 1;
            record.fValue24 = value;
            view.SetColorRecords(&record, 1);
            winport::user::ClearMessageBoxes();
            CString name;
            CDRect out = view.GetRealOutputRect();
            const int written = view.PrepareCutData(name, out, nullptr);
            const auto boxes = winport::user::MessageBoxes();
            const bool told =
                boxes.size() == 1 && boxes[0].text.find("past what the cut file holds") != std::string::npos;
            _exit(written != 0 ? 1 : !told ? 2 : !name.IsEmpty() ? 3 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "1 written, 2 not told, 3 a name given";
    }
}

// ---- what the cutter cuts: each edge once, on the machine the user chose, or nothing with a message

namespace {

// A frame from the origin, with a vertical line across it at x when x is above 0.
void AddFrame(CEdit2DDoc& doc, double w, double h, double x = 0) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(0, 0), CDPoint(w, h), 0);
    if (x > 0)
        rings.AddLine(CDPoint(x, 0), CDPoint(x, h));
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = 0;
    const int index = MorGetGraphSet(&doc.m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    doc.m_EleSet.AddAnEle(MorGetGraphSetIndex(&doc.m_EleSet), index, 0, 0);
}

// The paths of a cut file as its start-point table lists them, in dots; the table's offset is read at
// tableField (the cutter's output block; a platform file has one block per colour).
std::vector<std::vector<POINT>> ReadPaths(const std::vector<uint8_t>& bytes,
                                          size_t tableField = CUTFILE_PARA_OFFSET + 236) {
    std::vector<std::vector<POINT>> paths;
    const int32_t table = IntAt(bytes, tableField);
    for (size_t at = (size_t)table; table > 0 && at + 28 <= bytes.size(); at += 28) {
        const int32_t pos = IntAt(bytes, at + 4), count = IntAt(bytes, at + 8);
        std::vector<POINT> path;
        for (int32_t i = 0; i < count && pos + 8 * (size_t)i + 8 <= bytes.size(); ++i)
            path.push_back({IntAt(bytes, pos + 8 * i), IntAt(bytes, pos + 8 * i + 4)});
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

// Names of the temporary cut files in the temporary folder.
std::vector<std::string> TempCutFiles() {
    char folder[MAX_PATH] = {};
    GetTempPath(MAX_PATH, folder);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(winport::NativePath(folder)))
        if (e.path().filename().string().rfind("MOR", 0) == 0)
            names.push_back(e.path().string());
    return names;
}

} // namespace

class CutEdgesTest : public CutJobTest {
protected:
    // The cut files go to a temporary folder of the test's own, so that the files of other tests running
    // at the same time are not counted.
    void SetUp() override {
        CutJobTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        m_oldTemp = old ? old : "";
        m_hadTemp = old != nullptr;
        const std::string own = m_native + "/tmp";
        std::filesystem::create_directories(own);
        setenv("TMPDIR", own.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadTemp)
            setenv("TMPDIR", m_oldTemp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        CutJobTest::TearDown();
    }
    void WriteSheets(float width, float height, const char* pages = "") {
        tagNEW2DCUTOUTPARA para{};
        para.fMaterialWidth = width;
        para.fMaterialHeight = height;
        para.nColorIndex = -1;
        para.bOutputAll = pages[0] == 0;
        strncpy(para.szPageText, pages, sizeof para.szPageText - 1);
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para));
    }
    // The message boxes shown so far, their texts.
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& box : winport::user::MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    std::string m_oldTemp;
    bool m_hadTemp = false;
};

TEST_F(CutEdgesTest, DrawingsThatFitTheirSheetsExactlyOrNearlyCutEachEdgeOnce) {
    // A frame from the origin on sheets of 200 x 150: page count and millimetres cut along each edge; one
    // frame has a line on the boundary of its two sheets.
    const struct {
        double w, h;
        int pages;
        double line;
    } cases[] = {
        {200, 150, 1, 0},     {400, 150, 2, 0},     {400, 300, 4, 0},   {200.001, 150, 2, 0},
        {400.001, 150, 3, 0}, {400, 300.001, 6, 0}, {400, 150, 2, 200},
    };
    InstallProgram("Drelling2D");
    WriteSheets(200, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        m_view.reset();
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        m_doc->m_PageSet.fSize[0] = 1000;
        m_doc->m_PageSet.fSize[1] = 1000;
        AddFrame(*m_doc, c.w, c.h, c.line);
        CCutGraphView& view = Make<CCutGraphView>();
        CArray<CDRect, CDRect> pages;
        CWordArray oversize;
        ASSERT_EQ(view.GetAllPageSize(pages, oversize), c.pages);
        ASSERT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
        const std::vector<std::string> files = ListedFiles(JobList("CutterJob.txt"));
        ASSERT_EQ(files.size(), (size_t)c.pages); // every page holds a part of the frame

        double top = 0, bottom = 0, left = 0, right = 0, line = 0, elsewhere = 0;
        const double mm = 25.4 / kDpi;
        for (size_t f = 0; f < files.size(); ++f) {
            const CDRect& page = pages[(INT_PTR)f];
            for (const std::vector<POINT>& path : ReadPaths(ReadNative(files[f]))) {
                for (size_t i = 1; i < path.size(); ++i) {
                    const double x0 = page.left + path[i - 1].x * mm, y0 = page.top + path[i - 1].y * mm;
                    const double x1 = page.left + path[i].x * mm, y1 = page.top + path[i].y * mm;
                    const double length = std::hypot(x1 - x0, y1 - y0);
                    auto near = [](double a, double b) { return std::fabs(a - b) < 0.1; };
                    if (near(x0, x1) && near(x0, 0))
                        left += length;
                    else if (near(x0, x1) && near(x0, c.w))
                        right += length;
                    else if (near(x0, x1) && c.line > 0 && near(x0, c.line))
                        line += length;
                    else if (near(y0, y1) && near(y0, 0))
                        top += length;
                    else if (near(y0, y1) && near(y0, c.h))
                        bottom += length;
                    else
                        elsewhere += length;
                }
            }
        }
        // Within a dot or two of rounding at each page boundary; a recut edge would count twice.
        EXPECT_NEAR(top, c.w, 0.1);
        EXPECT_NEAR(bottom, c.w, 0.1);
        EXPECT_NEAR(left, c.h, 0.1);
        EXPECT_NEAR(right, c.h, 0.1);
        EXPECT_NEAR(line, c.line > 0 ? c.h : 0, 0.1);
        EXPECT_EQ(elsewhere, 0);
    }
}

TEST_F(CutEdgesTest, APageWithNothingOnItIsNeverOutput) {
    // Squares on the first and the last of four tiles.
    AddSquare(*m_doc, 10, 10, 20, 0);
    AddSquare(*m_doc, 110, 110, 20, 0);
    InstallProgram("Drelling2D");
    WriteSheets(100, 100);
    {
        CCutGraphView& view = Make<CCutGraphView>();
        CArray<CDRect, CDRect> pages;
        CWordArray oversize;
        ASSERT_EQ(view.GetAllPageSize(pages, oversize), 4);
        ASSERT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
        const std::vector<std::string> files = ListedFiles(JobList("CutterJob.txt"));
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(IntAt(ReadNative(files[1]), CUTFILE_DATA_OFFSET), 394); // page 4's square, 10 mm in
    }
    // Only empty pages chosen: nothing is handed over and the user hears why.
    m_view.reset();
    std::filesystem::remove(JobList("CutterJob.txt"));
    WriteSheets(100, 100, "2-3");
    const std::vector<std::string> before = TempCutFiles();
    CCutGraphView& view = Make<CCutGraphView>();
    EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("nothing to cut"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(JobList("CutterJob.txt")));
    EXPECT_EQ(TempCutFiles(), before);
}

TEST_F(CutEdgesTest, AMachineWithoutResolutionIsRefusedAndNothingIsWritten) {
    AddSquare(*m_doc, 10, 10, 20, 0);
    const std::string args = InstallProgram("Drelling2D");
    WriteSheets(100, 100);
    const struct {
        uint32_t x, y;
        const char* shown;
    } cases[] = {{0, 0, "0 x 0"}, {1000, 0, "1000 x 0"}, {0x80000000u, 1000, "-2147483648 x 1000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        winport::user::Reset();
        CCutGraphView& view = Make<CCutGraphView>();
        strcpy(view.GetCutterPara().szDeviceName, "P600");
        view.GetCutterPara().nCount2 = c.x;
        view.GetCutterPara().nCount1 = c.y;
        const std::vector<std::string> before = TempCutFiles();
        EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 0);
        const std::vector<std::string> shown = Messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("\"OWN P600\""), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(c.shown), std::string::npos) << shown[0];
        EXPECT_EQ(TempCutFiles(), before);
        EXPECT_FALSE(std::filesystem::exists(JobList("CutterJob.txt")));
        EXPECT_FALSE(std::filesystem::exists(args));
    }
}

TEST_F(CutEdgesTest, SheetSizesOutOfRangeOrTooManyPagesAreRefusedWithinASecond) {
    AddSquare(*m_doc, 0, 0, 130, 0);
    InstallProgram("Drelling2D");
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float w, h;
        const char* said;
    } cases[] = {
        {1e-30f, 100, "lies outside"},   {0, 0, "lies outside"},     {0.5f, 100, "lies outside"},
        {20000, 100, "lies outside"},    {inf, 100, "lies outside"}, {nan, nan, "lies outside"},
        {1, 1, "more than 10000 pages"}, // 130 x 130 sheets of 1 mm
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        winport::user::Reset();
        m_view.reset();
        WriteSheets(c.w, c.h);
        const std::vector<std::string> before = TempCutFiles();
        const auto start = std::chrono::steady_clock::now();
        CCutGraphView& view = Make<CCutGraphView>();
        // Drawing, the page under the mouse and the job each end at once.
        CClientDC dc(&view);
        view.OnDraw(&dc);
        view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
        EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        const std::vector<std::string> shown = Messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(c.said), std::string::npos) << shown[0];
        EXPECT_EQ(TempCutFiles(), before);
        EXPECT_FALSE(std::filesystem::exists(JobList("CutterJob.txt")));
    }
}

// The views' device tool bar over a device list with two plotters and a USB controller.
class CutDeviceBarTest : public CutJobTest {
protected:
    void SetUp() override {
        CutJobTest::SetUp();
        GetAllDeviceFileName(m_list);
        m_p600 = AddPlotter("P600", 600, 2);
        m_p1200 = AddPlotter("P1200", 1200, 3);
        tagNEWDEVICEPARA e{};
        e.nKind = 4;
        e.nData1Length = sizeof(tagDEVICEPARA);
        e.nData2Length = sizeof(tagSPEEDPARA);
        e.nPorts = 0x08;
        e.nPortItem = 6;
        e.nUserList = 1;
        tagDEVICEPARA device{};
        memset(&device, 0x5A, sizeof device); // no bytes of it may pass for a cutter record
        strcpy(device.szManufacturer, "USBCO");
        tagSPEEDPARA speed{};
        m_usb = AddNewDevice(m_list, e, &device, &speed);
        ASSERT_GE(m_usb, 0);
        ASSERT_TRUE(m_frame.Create(nullptr, "frame"));
        m_app.m_pMainWnd = &m_frame;
    }
    void TearDown() override {
        m_view.reset();
        m_app.m_pMainWnd = &m_main;
        m_frame.DestroyWindow();
        CutJobTest::TearDown();
    }
    int AddPlotter(const char* name, uint32_t dpi, int portItem) {
        tagNEWDEVICEPARA e{};
        e.nKind = 1;
        e.nData1Length = sizeof(tagMACHINE2DPARA);
        e.nData2Length = sizeof(tagCOMMPARA);
        e.nPorts = 0x01;
        e.nPortItem = portItem;
        e.nUserList = 1;
        tagMACHINE2DPARA m{};
        strcpy(m.szManufacturer, "ACME");
        strcpy(m.szDeviceName, name);
        m.nCount2 = m.nCount1 = dpi;
        m.nSize1 = 600;
        tagCOMMPARA comm{};
        comm.wBaud = 9600;
        const int id = AddNewDevice(m_list, e, &m, &comm);
        EXPECT_GE(id, 0);
        m_records[id] = m;
        return id;
    }
    template <class View> CTBarDeviceSet& MakeWithBar() {
        View& view = Make<View>();
        view.CreateAndShowToolBar();
        auto* bar = dynamic_cast<CTBarDeviceSet*>(view.GetToolWnd(0));
        EXPECT_NE(bar, nullptr);
        EXPECT_NE(bar->m_hWnd, nullptr);
        return *bar;
    }
    static void Pick(CTBarDeviceSet& bar, int id) {
        for (int i = 0; i < bar.m_cmbDevice.GetCount(); ++i)
            if ((int)bar.m_cmbDevice.GetItemData(i) == id) {
                bar.m_cmbDevice.SetCurSel(i);
                bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEVICE_LIST, CBN_SELCHANGE),
                                (LPARAM)bar.m_cmbDevice.m_hWnd);
                return;
            }
        ADD_FAILURE() << "machine " << id << " is not in the bar";
    }
    // The one cut file of the last job.
    std::vector<uint8_t> CutFile(const char* list) {
        const std::vector<std::string> files = ListedFiles(JobList(list));
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::vector<uint8_t>() : ReadNative(files[0]);
    }

    CString m_list;
    int m_p600 = -1, m_p1200 = -1, m_usb = -1;
    std::map<int, tagMACHINE2DPARA> m_records;
    CFrameWnd m_frame;
};

TEST_F(CutDeviceBarTest, ThePlotterPickedInTheBarIsTheMachineTheJobIsMadeFor) {
    WriteBlock(0, "");
    AddSquare(*m_doc, 10, 10, 20, 0);
    InstallProgram("Drelling2D");
    InstallProgram("Zirevuzo2DORO");
    CTBarDeviceSet& bar = MakeWithBar<CCutGraphView>();
    const struct {
        int id;
        uint8_t port;
        int32_t firstX; // the square's corner 10 mm in, at the plotter's resolution
    } picks[] = {{m_p600, 2, 236}, {m_p1200, 3, 472}, {m_p600, 2, 236}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.id);
        Pick(bar, p.id);
        ASSERT_EQ(bar.m_nDeviceId, p.id);
        ASSERT_EQ(m_view->SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
        const std::vector<uint8_t> bytes = CutFile("CutterJob.txt");
        ASSERT_GE(bytes.size(), (size_t)CUTFILE_DATA_OFFSET + 8);
        EXPECT_EQ(bytes[0], p.port);
        EXPECT_EQ(memcmp(bytes.data() + 16, &m_records[p.id], sizeof(tagMACHINE2DPARA)), 0);
        EXPECT_EQ(IntAt(bytes, CUTFILE_DATA_OFFSET), p.firstX);
    }
    // The USB controller's blocks (304 and 344 bytes) fit the view's buffers; its port makes the job the
    // USB cutter's, with that cutter's own record.
    Pick(bar, m_usb);
    ASSERT_EQ(bar.m_nDeviceId, m_usb);
    ASSERT_EQ(m_view->SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
    const std::vector<uint8_t> bytes = CutFile("CutterJob.txt");
    ASSERT_GE(bytes.size(), (size_t)CUTFILE_DATA_OFFSET);
    EXPECT_EQ(bytes[0], CUTVIEW_DEVICE_USB);
    EXPECT_EQ(memcmp(bytes.data() + 20, "TARNHOLM", 8), 0);
    EXPECT_EQ(IntAt(bytes, 100), 1625);
}

TEST_F(CutDeviceBarTest, ThePlatformViewTakesItsControllerFromTheBar) {
    WriteBlock(0, "");
    AddSquare(*m_doc, 10, 10, 20, 0);
    InstallProgram("Ambrel2DUSB");
    SetActiveNewDeviceID(m_list, m_usb, 4);
    CTBarDeviceSet& bar = MakeWithBar<CPlatGraphView>();
    ASSERT_EQ(bar.m_nDeviceId, m_usb);
    EXPECT_EQ(bar.m_nDeviceKind, 4);
    ASSERT_EQ(m_view->SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
    const std::vector<uint8_t> bytes = CutFile("PlatJob.txt");
    ASSERT_GE(bytes.size(), 244u);
    EXPECT_EQ(bytes[0], CUTVIEW_DEVICE_USB);
    EXPECT_EQ(memcmp(bytes.data() + 20, "TARNHOLM", 8), 0);
}

TEST_F(CutEdgesTest, ACutFileThatCannotBeMadeStopsTheJobWithAMessage) {
    AddSquare(*m_doc, 10, 10, 20, 0);
    AddSquare(*m_doc, 110, 10, 20, 0);
    const std::string args = InstallProgram("Drelling2D");
    WriteSheets(100, 100);
    CCutGraphView& view = Make<CCutGraphView>();
    setenv("TMPDIR", (m_native + "/missing").c_str(), 1); // no folder to write the cut files in
    EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 0);
    const std::vector<std::string> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("page 1 could not be written"), std::string::npos) << shown[0];
    EXPECT_FALSE(std::filesystem::exists(JobList("CutterJob.txt")));
    EXPECT_FALSE(std::filesystem::exists(args));
}

// On a disk that takes only part of the cut files, the cutter and the platform jobs stop with a message
// that says what failed and why; no cut file is left, the job list of the last job stays as it was and no
// program is started.
TEST_F(CutEdgesTest, AFullDiskStopsTheJobWithAMessageAndLeavesNoCutFile) {
    AddSquare(*m_doc, 10, 10, 20, 0);
    AddSquare(*m_doc, 110, 10, 20, 0);
    WriteSheets(100, 100);
    const struct {
        const char* what;
        bool platform;
        const char* list;
        const char* program;
        std::vector<rlim_t> disks;
        const char* shown;
    } jobs[] = {
        {"cutter", false, "CutterJob.txt", "Drelling2D", {0, 100, 300}, "could not be written. The cut job"},
        {"platform",
         true,
         "PlatJob.txt",
         "Drelling2D",
         {0, 100},
         "The platform cut file could not be written."},
    };
    for (const auto& j : jobs) {
        const std::string args = InstallProgram(j.program);
        CCutGraphView& view = j.platform ? Make<CPlatGraphView>() : Make<CCutGraphView>();
        const std::string list = JobList(j.list), old = "1 the last job's file";
        std::filesystem::create_directories(std::filesystem::path(list).parent_path());
        for (const rlim_t disk : j.disks) {
            std::ofstream(list, std::ios::binary) << old;
            winport::user::ClearMessageBoxes();
            LRESULT result = -1;
            {
                FileSizeLimit limit(disk);
                result = view.SendMessage(WM_PREPARECUTDATA, 0, 0);
            }
            EXPECT_EQ(result, 0) << j.what << " " << disk;
            const std::vector<std::string> shown = Messages();
            ASSERT_EQ(shown.size(), 1u) << j.what << " " << disk;
            EXPECT_NE(shown[0].find(j.shown), std::string::npos) << shown[0];
            EXPECT_NE(shown[0].find("the disk is full"), std::string::npos) << shown[0];
            EXPECT_TRUE(std::filesystem::is_empty(m_native + "/tmp")) << j.what << " " << disk;
            const std::vector<uint8_t> bytes = ReadNative(list);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old) << j.what << " " << disk;
            EXPECT_FALSE(std::filesystem::exists(args)) << j.what << " " << disk;
        }
        m_view.reset();
    }
}

// A settings file that cannot be read is not written over when the view closes, and the user hears that
// the view's settings were not saved.
TEST_F(CutEdgesTest, ClosingOverAnUnreadableSettingsFileSaysSoAndKeepsTheFile) {
    WriteSheets(100, 100);
    Make<CCutGraphView>();
    CString file;
    ASSERT_TRUE(GetSystemParaFileName(file));
    const std::string native = Native(file);
    std::filesystem::resize_file(native, 16u << 20 | 1); // too long to be read
    winport::user::ClearMessageBoxes();
    m_view.reset();
    EXPECT_EQ(std::filesystem::file_size(native), 16u << 20 | 1);
    const std::vector<std::string> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(std::string(file)), std::string::npos) << shown[0];
}

namespace {

// A frame of 200 x 290 mm as a plot file (40 plotter units to the millimetre).
constexpr const char* kFramePlot = "IN;SP1;PU0,0;PD8000,0,8000,11600,0,11600,0,0;";

} // namespace

// A drawing of a new installation (no page in the system parameters, so none stored with the drawing): the
// edit view shows the A4 page, and the cutter cuts on it. A plot imported through the edit view and a
// frame drawn on the page, each 200 x 290 mm, on sheets of 100 x 100 mm: six sheets, the same cut files as
// with an A4 page stored, and again after the drawing is saved and opened.
TEST_F(CutEdgesTest, ADrawingWithoutAStoredPageIsCutOnThePageTheEditViewShows) {
    InstallProgram("Drelling2D");
    WriteSheets(100, 100);
    const std::string plot = m_native + "/frame.plt";
    std::ofstream(plot, std::ios::binary) << kFramePlot;
    // The cut files of the drawing's job, in page order.
    const auto cutFiles = [&]() {
        std::filesystem::remove(JobList("CutterJob.txt"));
        CCutGraphView& view = Make<CCutGraphView>();
        CArray<CDRect, CDRect> pages;
        CWordArray oversize;
        EXPECT_EQ(view.GetAllPageSize(pages, oversize), 6);
        EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
        std::vector<std::vector<uint8_t>> bytes;
        for (const std::string& file : ListedFiles(JobList("CutterJob.txt")))
            bytes.push_back(ReadNative(file));
        m_view.reset();
        return bytes;
    };
    for (bool imported : {true, false}) {
        SCOPED_TRACE(imported ? "an imported plot" : "a drawn frame");
        std::vector<std::vector<uint8_t>> stored;
        for (bool storedPage : {true, false}) {
            SCOPED_TRACE(storedPage ? "A4 stored" : "no page stored");
            m_view.reset();
            m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
            ASSERT_TRUE(m_doc->OnNewDocument());
            ASSERT_EQ(m_doc->m_PageSet.fSize[0], 0.0f); // none in the system parameters
            if (storedPage) {
                m_doc->m_PageSet.fSize[0] = 210;
                m_doc->m_PageSet.fSize[1] = 297;
            }
            {
                std::unique_ptr<CEdit2DView> edit(
                    static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
                m_doc->AddView(edit.get());
                ASSERT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                         AFX_IDW_PANE_FIRST + 1));
                const CDRect page = edit->GetPageOutRect();
                EXPECT_EQ(page.Width(), 210);
                EXPECT_EQ(page.Height(), 297);
                if (imported)
                    ASSERT_EQ(edit->ImportDrawingFile(winport::WindowsPath(plot), IMPORT_HPGL), 1);
                else
                    AddFrame(*m_doc, 200, 290);
            } // the edit view goes
            EXPECT_EQ(m_doc->m_PageSet.fSize[0], storedPage ? 210.0f : 0.0f); // the plot fits: no page grown
            const std::vector<std::vector<uint8_t>> files = cutFiles();
            EXPECT_EQ(files.size(), 6u);
            if (storedPage) {
                stored = files;
                continue;
            }
            EXPECT_EQ(files, stored);
            // Saved and opened: the same job.
            const CString drawing = winport::WindowsPath(m_native + "/drawing.dsn");
            ASSERT_TRUE(m_doc->OnSaveDocument(drawing));
            m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
            ASSERT_TRUE(m_doc->OnOpenDocument(drawing));
            EXPECT_EQ(cutFiles(), stored);
        }
    }
}

namespace {

// The places of the PU and PD commands of a plot's text, in order, in its units.
std::vector<std::pair<long, long>> PlotPlaces(const std::string& text) {
    std::vector<std::pair<long, long>> out;
    for (size_t at = 0; (at = text.find('P', at)) != std::string::npos; at++) {
        if (at + 2 >= text.size() || (text[at + 1] != 'U' && text[at + 1] != 'D'))
            continue;
        const char* p = text.c_str() + at + 2;
        long x = 0, y = 0;
        int used = 0;
        while (std::sscanf(p, "%ld,%ld%n", &x, &y, &used) == 2) {
            out.push_back({x, y});
            p += used;
            if (*p == ',')
                p++;
        }
    }
    return out;
}

// A whole number of ten-thousandths (of a millimetre or a point) as "%.6f" or "%.5f" writes it.
std::string Fixed(long long tenThousandths, int places) {
    const long long a = tenThousandths < 0 ? -tenThousandths : tenThousandths;
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld.%04lld%s", tenThousandths < 0 ? "-" : "", a / 10000, a % 10000,
                  places == 6 ? "00" : "0");
    return text;
}

// Points of half plotter units (80 a millimetre), x 72 / 25.4, to 5 decimals a half away from zero.
std::string EpsPoints(long halves) {
    const long long a = std::labs(halves) * 900000LL, q = (2 * a + 254) / (2 * 254); // 10^-5 points
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld.%05lld", halves < 0 && q ? "-" : "", q / 100000, q % 100000);
    return text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Plots and DXF drawings on whole and half plotter units, near the origin and far from it, imported through
// the edit view and exported again: a plot gives its own units back (moved as the import lays it, its left
// side on x = 0 and its lowest point on the page's lower edge), a half unit the whole unit below it as the
// plot export truncates; a DXF drawing gives its millimetres back as they were written, in the plot the
// units they name, and in the EPS file the exact points of them.
TEST_F(CutEdgesTest, PlotsAndDrawingsImportedAndExportedAgainGiveTheirOwnUnits) {
    std::mt19937 random(220);
    const auto openEdit = [&]() {
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        EXPECT_TRUE(m_doc->OnNewDocument());
        m_doc->m_PageSet.fSize[0] = 210;
        m_doc->m_PageSet.fSize[1] = 297;
        std::unique_ptr<CEdit2DView> edit(static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
        m_doc->AddView(edit.get());
        EXPECT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                 AFX_IDW_PANE_FIRST + 1));
        return edit;
    };
    // Plots in half units: a walk of 600 places from (left, low) over an A4 page (or, tall, over 2 pages),
    // whole units or halves.
    struct Plot {
        const char* name;
        long left, low; // units
        bool halves, tall;
    };
    for (const Plot& plot : {Plot{"near the origin", 0, 0, false, false}, Plot{"far", 240000, 360000, false, false},
                             Plot{"halves", 0, 0, true, false}, Plot{"halves far", 80000, 40000, true, false},
                             Plot{"taller than the page", 0, 0, false, true}}) {
        SCOPED_TRACE(plot.name);
        std::vector<std::pair<long, long>> walk{{2 * plot.left, 2 * plot.low}}; // half units
        std::uniform_int_distribution<long> step(-80, 80);
        const long high = plot.tall ? 2 * 23760 : 2 * 11880;
        while (walk.size() < 600) {
            long x = walk.back().first + step(random), y = walk.back().second + step(random);
            if (!plot.halves)
                x &= ~1L, y &= ~1L;
            x = std::clamp(x, 2 * plot.left + 2, 2 * plot.left + 2 * 8400);
            y = std::clamp(y, 2 * plot.low + 2, 2 * plot.low + high);
            if (x != walk.back().first || y != walk.back().second)
                walk.push_back({x, y});
        }
        if (plot.tall) // twice the page's height, which the page grows to
            walk.push_back({walk.back().first, 2 * plot.low + high});
        std::string text = "IN;SP1;PU";
        for (size_t i = 0; i < walk.size(); i++) {
            char place[64];
            std::snprintf(place, sizeof place, "%s%ld%s,%ld%s", i == 1 ? ";PD" : i ? "," : "", walk[i].first / 2,
                          walk[i].first % 2 ? ".5" : "", walk[i].second / 2, walk[i].second % 2 ? ".5" : "");
            text += place;
        }
        text += ";PU0,0;";
        const std::string source = m_native + "/walk.plt", written = m_native + "/again.plt";
        std::ofstream(source, std::ios::binary) << text;
        std::unique_ptr<CEdit2DView> edit = openEdit();
        ASSERT_EQ(edit->ImportDrawingFile(winport::WindowsPath(source), IMPORT_HPGL), 1);
        ASSERT_EQ(edit->ExportDrawingFile(winport::WindowsPath(written)), 1);
        std::vector<std::pair<long, long>> places = PlotPlaces(ReadText(written));
        // The head's and trail's PU0,0 are the writer's own.
        ASSERT_EQ(places.size(), walk.size() + 2);
        places = std::vector<std::pair<long, long>>(places.begin() + 1, places.end() - 1);
        int wrong = 0;
        for (size_t i = 0; i < walk.size(); i++) {
            // Laid on the page's left and lower edges (a plot taller than the page is laid from its top edge,
            // and the page grows below to hold it, so its lowest point is on the grown page's lower edge).
            const std::pair<long, long> want{(walk[i].first - 2 * plot.left) / 2, (walk[i].second - 2 * plot.low) / 2};
            if (places[i] != want && ++wrong < 4)
                ADD_FAILURE() << i << ": " << places[i].first << "," << places[i].second << " where " << want.first
                              << "," << want.second;
        }
        EXPECT_EQ(wrong, 0);
        m_doc.reset();
    }

    // DXF drawings of LINEs in half units, y up on an A4 page, x near the origin or far from it; and one
    // twice as tall as the page, from y = 0, which goes down to the page's top edge, the page growing to hold
    // it (594 mm high, exported y up for that height).
    struct Drawing {
        long left; // half units
        bool tall;
    };
    for (const Drawing drawing : {Drawing{0, false}, Drawing{2 * 4000000L, false}, Drawing{0, true}}) {
        const long left = drawing.left;
        SCOPED_TRACE(left);
        SCOPED_TRACE(drawing.tall ? "taller than the page" : "on the page");
        std::vector<std::pair<long, long>> walk{{left + 1, drawing.tall ? 0 : 1}};
        std::uniform_int_distribution<long> step(-40, 40);
        const long highest = drawing.tall ? 2 * 23760L * 2 : 2 * 23759L;
        while (walk.size() < 400) {
            const long x = std::clamp(walk.back().first + step(random), left + 1, left + 2 * 16800);
            const long y = std::clamp(walk.back().second + step(random), 1L, highest);
            if (x != walk.back().first || y != walk.back().second)
                walk.push_back({x, y});
        }
        if (drawing.tall)
            walk.push_back({walk.back().first, highest});
        // mm = halves / 80 = halves x 125 ten-thousandths
        std::string text = "0\nSECTION\n2\nENTITIES\n";
        for (size_t i = 1; i < walk.size(); i++)
            text += "0\nLINE\n8\n0\n10\n" + Fixed(walk[i - 1].first * 125LL, 6) + "\n20\n" +
                    Fixed(walk[i - 1].second * 125LL, 6) + "\n11\n" + Fixed(walk[i].first * 125LL, 6) + "\n21\n" +
                    Fixed(walk[i].second * 125LL, 6) + "\n";
        text += "0\nENDSEC\n0\nEOF\n";
        const std::string source = m_native + "/walk.dxf";
        std::ofstream(source, std::ios::binary) << text;
        std::unique_ptr<CEdit2DView> edit = openEdit();
        ASSERT_EQ(edit->ImportDrawingFile(winport::WindowsPath(source), IMPORT_DXF), 1);
        std::set<std::pair<long, long>> want;
        std::set<std::pair<std::string, std::string>> wantDxf, wantEps;
        for (const auto& [x, y] : walk) {
            want.insert({x / 2, y / 2});
            wantDxf.insert({Fixed(x * 125LL, 6), Fixed(y * 125LL, 6)});
            wantEps.insert({EpsPoints(x), EpsPoints(y)});
        }
        // As a plot: the units, a half truncated.
        const std::string plt = m_native + "/again.plt", dxf = m_native + "/again.dxf", eps = m_native + "/again.eps";
        ASSERT_EQ(edit->ExportDrawingFile(winport::WindowsPath(plt)), 1);
        std::vector<std::pair<long, long>> places = PlotPlaces(ReadText(plt));
        ASSERT_GE(places.size(), 3u);
        const std::set<std::pair<long, long>> got(places.begin() + 1, places.end() - 1);
        EXPECT_EQ(got, want);
        // As a DXF file: the millimetres as they were.
        ASSERT_EQ(edit->ExportDrawingFile(winport::WindowsPath(dxf)), 1);
        std::istringstream lines(ReadText(dxf));
        std::set<std::pair<std::string, std::string>> gotDxf;
        for (std::string line, x; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "10")
                std::getline(lines, x), x.pop_back();
            else if (line == "20" && !x.empty()) {
                std::getline(lines, line), line.pop_back();
                gotDxf.insert({x, line});
            }
        }
        gotDxf.erase({"0", "0"}); // each polyline's own place
        EXPECT_EQ(gotDxf, wantDxf);
        // As an EPS file: the exact points.
        ASSERT_EQ(edit->ExportDrawingFile(winport::WindowsPath(eps)), 1);
        std::istringstream body(ReadText(eps));
        std::set<std::pair<std::string, std::string>> gotEps;
        for (std::string x, y, op; body >> x;) {
            if (x.find_first_not_of("-0123456789.") != std::string::npos)
                continue;
            std::streampos back = body.tellg();
            if (body >> y >> op && (op == "moveto" || op == "lineto"))
                gotEps.insert({x, y});
            else {
                body.clear();
                body.seekg(back);
            }
        }
        EXPECT_EQ(gotEps, wantEps);
        m_doc.reset();
    }
}

namespace {

// Lengths in hundred-millionths of a millimetre, exact for every grid the drawings below lie on (DXF places
// of 0.0001 mm, half plotter units of 0.0125 mm, stitch steps of 0.1 mm) and for the decimal of every
// float a page size is held in.
constexpr long long kPerMm = 100000000;

// A decimal such as "1234.5679" or "1e+06" in hundred-millionths of a millimetre.
long long Hundreds(const std::string& text) {
    const size_t e = text.find_first_of("eE");
    const std::string digits = text.substr(0, e);
    int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    long long whole = 0;
    bool point = false, negative = false;
    for (const char c : digits) {
        if (c == '-')
            negative = true;
        else if (c == '.')
            point = true;
        else
            whole = whole * 10 + (c - '0'), exponent -= point;
    }
    for (exponent += 8; exponent > 0; exponent--)
        whole *= 10;
    for (; exponent < 0; exponent++)
        whole /= 10; // no float a page is held in has more places
    return negative ? -whole : whole;
}

// The decimal a float page size stands for (its shortest digits), in hundred-millionths.
long long HeldSize(float size) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, size);
    return Hundreds(std::string(text, end.ptr));
}

// n / d rounded half away from zero (d above 0).
long long RoundedQuotient(long long n, long long d) {
    const long long q = (2 * (n < 0 ? -n : n) + d) / (2 * d);
    return n < 0 ? -q : q;
}

// A length as "%.6f" writes it (on whole ten-thousandths of a millimetre).
std::string FixedMm(long long hundreds) {
    return Fixed(hundreds / 10000, 6);
}

// Points of a length (whole ten-thousandths), x 72 / 25.4, to 5 places a half away from zero.
std::string PointsOf(long long hundreds) {
    const long long q = RoundedQuotient(hundreds / 10000 * 7200, 254); // 10^-5 points
    const long long a = q < 0 ? -q : q;
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld.%05lld", q < 0 ? "-" : "", a / 100000, a % 100000);
    return text;
}

// Stitch records moving the needle by (dx, dy) steps, each at most 121 a record: every record's end is a
// place of the drawing when it sews (kind 0x03), none when it jumps (0x83).
void Stitches(std::string& out, std::vector<std::pair<long long, long long>>& sewn, long long& x,
              long long& y, long long dx, long long dy, bool sew) {
    // Balanced ternary digits of one axis's move, 1 to 81: bits of the byte each sits in.
    static constexpr struct {
        int byte, plusX, minusX, plusY, minusY, weight;
    } kDigits[] = {{0, 0x01, 0x02, 0x80, 0x40, 1},
                   {1, 0x01, 0x02, 0x80, 0x40, 3},
                   {0, 0x04, 0x08, 0x20, 0x10, 9},
                   {1, 0x04, 0x08, 0x20, 0x10, 27},
                   {2, 0x04, 0x08, 0x20, 0x10, 81}};
    while (dx != 0 || dy != 0) {
        const long long sx = std::clamp(dx, -121LL, 121LL), sy = std::clamp(dy, -121LL, 121LL);
        unsigned char r[3] = {0, 0, (unsigned char)(sew ? 0x03 : 0x83)};
        long long rx = sx, ry = sy;
        for (const auto& d : kDigits) {
            const long long digitX = ((rx % 3) + 3) % 3 == 2 ? -1 : ((rx % 3) + 3) % 3;
            const long long digitY = ((ry % 3) + 3) % 3 == 2 ? -1 : ((ry % 3) + 3) % 3;
            r[d.byte] |= digitX > 0 ? d.plusX : digitX < 0 ? d.minusX : 0;
            r[d.byte] |= digitY > 0 ? d.plusY : digitY < 0 ? d.minusY : 0;
            rx = (rx - digitX) / 3, ry = (ry - digitY) / 3;
        }
        out.append((const char*)r, 3);
        x += sx, y += sy, dx -= sx, dy -= sy;
        if (sew)
            sewn.push_back({x, y});
    }
}

} // namespace

// Plots, DXF drawings and stitch designs taller, wider or further out than the page, of heights and widths
// of 1 to 9 significant digits (among them many no float holds), from y = 0, 100 m up and left of the
// origin: imported, the page grown to hold them in the floats it keeps, then exported as a plot, a DXF
// file, an EPS file and a cutter job, saved, opened and exported again. Every point comes back on its own
// units, worked out exactly on the digits of the file and of the page as it is held; nothing lies beyond
// the page; the exports and the job after save and open are those before, byte for byte, and the saved
// drawing saves back as it was.
TEST_F(CutEdgesTest, DrawingsOfEveryHeightComeBackOnTheirUnitsWithinThePageAsItIsHeld) {
    enum Kind { kPlot, kDxf, kStitch };
    struct Case {
        const char* name;
        Kind kind;
        long long left, low, width, height; // in the file's grid: half units, ten-thousandths or steps
    };
    const Case cases[] = {
        {"plot of 4 mm", kPlot, 0, 0, 240, 320},
        {"plot of 1234.5625 mm", kPlot, 0, 0, 8001, 98765},
        {"plot of 10000.0375 mm", kPlot, 0, 0, 200, 800003},
        {"plot 100 m up, 2047.9875 mm", kPlot, 7, 8000000, 16799, 163839},
        {"plot left of and below the origin", kPlot, -40001, -1600, 24003, 33601},
        {"plot of 6543.2125 x 4321.0125 mm", kPlot, 0, 0, 523457, 345681},
        {"DXF of 1234.5678 mm", kDxf, 0, 0, 1000000, 12345678},
        {"DXF of 10000.0375 mm", kDxf, 0, 0, 12345, 100000375},
        {"DXF of 42 mm", kDxf, 0, 0, 420000, 420000},
        {"DXF of 99999.9999 mm", kDxf, 0, 0, 30000, 999999999},
        {"DXF 100 m up, 3.1415 mm", kDxf, 5, 1000000000, 31415, 31415},
        {"DXF 100 m up, 5432.1011 x 987.6543 mm", kDxf, 0, 1000000000, 54321011, 9876543},
        {"DXF left of and below the origin, 9876.5432 mm", kDxf, -1234567, -50001, 2500003, 98765432},
        {"DXF left of and below the origin, 100 mm", kDxf, -1234567, -50001, 2500003, 1000000},
        {"stitches of 5 mm", kStitch, 0, 0, 30, 50},
        {"stitches of 1234.5 mm", kStitch, 0, 0, 2101, 12345},
        {"stitches 100 m up and left of the origin", kStitch, -503, 1000000, 777, 6001},
    };
    // Grid step of each kind in hundred-millionths of a millimetre.
    const auto step = [](Kind k) { return k == kPlot ? 1250000LL : k == kDxf ? 10000LL : 10000000LL; };
    InstallProgram("Drelling2D");
    WriteSheets(10000, 10000);
    std::mt19937 random(227);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A walk through the drawing's box that reaches its four sides, in the file's grid.
        std::vector<std::pair<long long, long long>> walk{{c.left, c.low}};
        std::uniform_int_distribution<long long> across(0, c.width), up(0, c.height);
        for (int i = 0; i < 24; i++)
            walk.push_back({c.left + across(random), c.low + up(random)});
        walk.push_back({c.left + c.width, c.low + c.height});
        std::string text, name;
        if (c.kind == kPlot) {
            name = "drawing.plt", text = "IN;SP1;PU";
            const auto units = [](long long halves) {
                const long long a = halves < 0 ? -halves : halves;
                return (halves < 0 ? "-" : "") + std::to_string(a / 2) + (a % 2 ? ".5" : "");
            };
            for (size_t i = 0; i < walk.size(); i++)
                text += units(walk[i].first) + "," + units(walk[i].second) +
                        (i == 0                ? ";PD"
                         : i + 1 < walk.size() ? ","
                                               : ";PU0,0;");
        } else if (c.kind == kDxf) {
            name = "drawing.dxf", text = "0\nSECTION\n2\nENTITIES\n";
            for (size_t i = 1; i < walk.size(); i++)
                text += "0\nLINE\n8\n0\n10\n" + Fixed(walk[i - 1].first, 6) + "\n20\n" +
                        Fixed(walk[i - 1].second, 6) + "\n11\n" + Fixed(walk[i].first, 6) + "\n21\n" +
                        Fixed(walk[i].second, 6) + "\n";
            text += "0\nENDSEC\n0\nEOF\n";
        } else {
            name = "drawing.dst", text = std::string(DST_HEAD_BYTES, ' ');
            std::vector<std::pair<long long, long long>> sewn, ignored;
            long long x = 0, y = 0;
            Stitches(text, ignored, x, y, c.left, c.low, false);
            sewn.push_back({x, y});
            for (size_t i = 1; i < walk.size(); i++)
                Stitches(text, sewn, x, y, walk[i].first - x, walk[i].second - y, true);
            text += std::string("\x00\x00\xF3", 3);
            walk = sewn;
        }
        const std::string source = m_native + "/" + name;
        std::ofstream(source, std::ios::binary) << text;

        m_view.reset();
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_doc->m_PageSet.fSize[0] = 210;
        m_doc->m_PageSet.fSize[1] = 297;
        std::unique_ptr<CEdit2DView> edit(
            static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
        m_doc->AddView(edit.get());
        ASSERT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                 AFX_IDW_PANE_FIRST + 1));
        ASSERT_EQ(edit->ImportDrawingFile(winport::WindowsPath(source), c.kind == kPlot  ? IMPORT_HPGL
                                                                        : c.kind == kDxf ? IMPORT_DXF
                                                                                         : IMPORT_DST),
                  1);

        // The page as it is held, and where each point should lie on it (x right, y up from its lower
        // edge): a plot or stitch design from its left side and lowest point; a DXF drawing where it was,
        // moved right onto the page when it reaches left of it, down from its top when it reaches above
        // the page, and onto the lower edge of a page grown to hold it.
        const long long s = step(c.kind), pageW = HeldSize(m_doc->m_PageSet.fSize[0]),
                        pageH = HeldSize(m_doc->m_PageSet.fSize[1]), first = 297 * kPerMm;
        const long long lo = c.low * s, hi = (c.low + c.height) * s;
        const long long needed = c.kind == kDxf ? std::max(hi, first) - lo : std::max(hi - lo, first);
        // The page holds what the drawing needs, and no more than the float above the need.
        EXPECT_GE(pageH, needed);
        EXPECT_LT(HeldSize(std::nextafter(m_doc->m_PageSet.fSize[1], 0.0f)), std::max(needed, first + 1));
        std::set<std::pair<long long, long long>> want; // hundred-millionths, y up
        for (const auto& [x, y] : walk) {
            long long wx = x * s - (c.left < 0 || c.kind != kDxf ? c.left * s : 0), wy = y * s;
            if (c.kind != kDxf || needed > first)
                wy -= lo;
            else if (hi > first)
                wy -= hi - first;
            EXPECT_TRUE(wx >= 0 && wx <= pageW && wy >= 0 && wy <= pageH) << wx << "," << wy;
            want.insert({wx, wy});
        }
        const CDRect all = m_doc->m_EleSet.GetAllExtent(0);
        EXPECT_TRUE(all.left >= 0 && all.top >= 0 && all.right <= DecimalValue(m_doc->m_PageSet.fSize[0]) &&
                    all.bottom <= DecimalValue(m_doc->m_PageSet.fSize[1]))
            << all.left << " " << all.top << " " << all.right << " " << all.bottom;

        // The exports and the cutter job (whole plot units as dots, from the page's top-left corner).
        const auto exported = [&](const char* file) {
            const std::string path = m_native + "/" + file;
            EXPECT_EQ(edit->ExportDrawingFile(winport::WindowsPath(path)), 1);
            return ReadText(path);
        };
        const auto job = [&]() {
            std::filesystem::remove(JobList("CutterJob.txt"));
            CCutGraphView& view = Make<CCutGraphView>();
            view.GetCutterPara().nCount1 = view.GetCutterPara().nCount2 = 1016;
            CArray<CDRect, CDRect> pages;
            CWordArray oversize;
            EXPECT_GT(view.GetAllPageSize(pages, oversize), 0);
            EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
            std::vector<std::vector<uint8_t>> files;
            std::set<std::pair<long long, long long>> dots;
            const std::vector<std::string> listed = ListedFiles(JobList("CutterJob.txt"));
            for (size_t f = 0; f < listed.size() && f < (size_t)pages.GetSize(); f++) {
                files.push_back(ReadNative(listed[f]));
                // The sheets lie on whole millimetres: a dot's place on the page is exact.
                const long long left = std::llround(pages[(INT_PTR)f].left) * 40,
                                top = std::llround(pages[(INT_PTR)f].top) * 40;
                for (const std::vector<POINT>& path : ReadPaths(files.back()))
                    for (const POINT& p : path)
                        dots.insert({left + p.x, top + p.y});
            }
            m_view.reset();
            return std::make_pair(files, dots);
        };
        const std::string plt = exported("again.plt"), dxf = exported("again.dxf"),
                          eps = exported("again.eps");
        const auto cut = job();

        std::set<std::pair<long long, long long>> wantPlot, wantDots, gotPlot;
        std::set<std::pair<std::string, std::string>> wantDxf, wantEps, gotDxf, gotEps;
        for (const auto& [x, y] : want) {
            wantPlot.insert({x * 40 / kPerMm, y * 40 / kPerMm}); // the plot truncates a half unit
            wantDxf.insert({FixedMm(x), FixedMm(y)});
            wantEps.insert({PointsOf(x), PointsOf(y)});
            wantDots.insert({RoundedQuotient(x * 40, kPerMm), RoundedQuotient((pageH - y) * 40, kPerMm)});
        }
        const std::vector<std::pair<long, long>> places = PlotPlaces(plt);
        ASSERT_GE(places.size(), 3u);
        for (size_t i = 1; i + 1 < places.size(); i++)
            gotPlot.insert({places[i].first, places[i].second});
        EXPECT_EQ(gotPlot, wantPlot);
        std::istringstream lines(dxf);
        for (std::string line, x; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "10")
                std::getline(lines, x), x.pop_back();
            else if (line == "20" && !x.empty()) {
                std::getline(lines, line), line.pop_back();
                if (x != "0" || line != "0") // not a polyline's own place
                    gotDxf.insert({x, line});
            }
        }
        EXPECT_EQ(gotDxf, wantDxf);
        std::istringstream body(eps);
        for (std::string x, y, op; body >> x;) {
            if (x.find_first_not_of("-0123456789.") != std::string::npos)
                continue;
            const std::streampos back = body.tellg();
            if (body >> y >> op && (op == "moveto" || op == "lineto"))
                gotEps.insert({x, y});
            else {
                body.clear();
                body.seekg(back);
            }
        }
        EXPECT_EQ(gotEps, wantEps);
        // Every point in the job where it lies on the page; where the drawing spans sheets, the job also
        // cuts it at their edges (whole millimetres, so whole dots).
        for (const auto& dot : wantDots)
            EXPECT_TRUE(cut.second.count(dot)) << dot.first << "," << dot.second;
        for (const auto& dot : cut.second)
            EXPECT_TRUE(wantDots.count(dot) || dot.first % 400000 == 0 || dot.second % 400000 == 0)
                << dot.first << "," << dot.second;

        // Saved, opened and exported again: the same files and job; saved again, the same drawing file.
        edit.reset();
        const CString drawing = winport::WindowsPath(m_native + "/drawing.dsn"),
                      again = winport::WindowsPath(m_native + "/again.dsn");
        const auto save = [&](const CString& path) {
            winport::FakeClock clock(0x1000); // the head's tick
            return m_doc->OnSaveDocument(path);
        };
        ASSERT_TRUE(save(drawing));
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnOpenDocument(drawing));
        edit.reset(static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
        m_doc->AddView(edit.get());
        ASSERT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                 AFX_IDW_PANE_FIRST + 1));
        EXPECT_EQ(exported("reopened.plt"), plt);
        EXPECT_EQ(exported("reopened.dxf"), dxf);
        EXPECT_EQ(exported("reopened.eps"), eps);
        EXPECT_EQ(job().first, cut.first);
        edit.reset();
        ASSERT_TRUE(save(again));
        EXPECT_EQ(ReadNative(Native(again)), ReadNative(Native(drawing)));
        m_doc.reset();
    }
}

// Sheets turned a quarter (200 x 150 mm, the drawing cut across them in rows of 200 mm): each sheet's
// dots count from its own lower and left edges, x = (bottom - y), y = (x - left), at 40 dots a millimetre,
// whether the sheet is the last row's or one with a row below it. Points on half dots show a sheet
// counted from a hair off its edge.
TEST_F(CutEdgesTest, TurnedSheetsCountEachPageFromItsOwnEdges) {
    InstallProgram("Drelling2D");
    tagNEW2DCUTOUTPARA para{};
    para.fMaterialWidth = 200;
    para.fMaterialHeight = 150;
    para.bRotate = 1;
    para.nColorIndex = -1;
    para.bOutputAll = 1;
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para));
    // A walk in half dots (1/80 mm) over 140 x 390 mm, clear of the rows' edge at 200 mm.
    std::mt19937 random(2271);
    std::uniform_int_distribution<long> across(1, 140 * 80), up(1, 390 * 80);
    CDPointArray points;
    std::vector<std::pair<long, long>> walk;
    while (walk.size() < 60) {
        const long x = across(random), y = up(random);
        if (std::labs(y - 200 * 80) < 8)
            continue;
        walk.push_back({x, y});
        points.Add(CDPoint(x / 80.0, y / 80.0)); // the doubles nearest those decimals
    }
    m_doc->m_PageSet.fSize[1] = 400;
    CRingArray rings;
    rings.AddNewRing(points);
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = 0;
    const int index = MorGetGraphSet(&m_doc->m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    m_doc->m_EleSet.AddAnEle(MorGetGraphSetIndex(&m_doc->m_EleSet), index, 0, 0);

    CCutGraphView& view = Make<CCutGraphView>();
    view.GetCutterPara().nCount1 = view.GetCutterPara().nCount2 = 1016;
    CArray<CDRect, CDRect> pages;
    CWordArray oversize;
    ASSERT_EQ(view.GetAllPageSize(pages, oversize), 2);
    ASSERT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
    const std::vector<std::string> files = ListedFiles(JobList("CutterJob.txt"));
    ASSERT_EQ(files.size(), 2u);
    std::set<std::pair<long, long>> got[2];
    for (size_t f = 0; f < 2; f++)
        for (const std::vector<POINT>& path : ReadPaths(ReadNative(files[f])))
            for (const POINT& p : path)
                got[f].insert({p.x, p.y});
    int wrong = 0;
    for (const auto& [x, y] : walk) {
        // The first row ends at 200 mm, the last with the drawing; (bottom - y) x 40 and x x 40 dots, halves
        // away from zero.
        const int row = y < 200 * 80 ? 0 : 1;
        const long bottom = row == 0 ? 200 * 80 : std::lround(rect.bottom * 80);
        const std::pair<long, long> want{(bottom - y + 1) / 2, (x + 1) / 2};
        if (!got[row].count(want) && ++wrong < 4)
            ADD_FAILURE() << "row " << row << ": " << want.first << "," << want.second;
    }
    EXPECT_EQ(wrong, 0);
}

// Sheets turned a quarter at 1 000 and 1 016 dots an inch, in rows of about a metre down to 3 m, the cutter's
// sheets and the platform's one: points half a dot from the sheet's lower edge (0.0127 and 0.0125 mm steps)
// and points on any 0.0001 mm, every row's, each counted from its own sheet's edges, x = (bottom - y) and
// y = (x - left) in dots, halves away from zero, against integer arithmetic on the places' digits. The
// turn worked in binary put half dots a metre down a dot off.
TEST_F(CutEdgesTest, TurnedSheetsMetresLongCountHalfDotsFromTheirOwnEdges) {
    InstallProgram("Drelling2D");
    const struct {
        int dpi;
        long long row, lowest; // the rows' length and the drawing's lowest point, in 0.0001 mm
    } cases[] = {{1016, 10000000, 29500125}, {1016, 11000000, 29999875}, {1000, 10000000, 29400127},
                 {1000, 11000000, 29876543}, {1016, 12192000, 29876543}, {1016, 13000000, 12999999},
                 {1000, 30000000, 29999873}};
    std::mt19937 random(2354);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, rows of " + std::to_string(c.row) + " x 0.0001 mm");
        // Half a dot in 0.0001 mm: 25.4 / dpi / 2.
        const long long half = 127000 / c.dpi;
        const auto dots = [&](long long tenThousandths) {
            return RoundedQuotient(tenThousandths * c.dpi, 254000);
        };
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        m_doc->m_PageSet.fSize[0] = 400;
        m_doc->m_PageSet.fSize[1] = 3100;
        // Each row's points (x, y) in 0.0001 mm, the drawing's lowest point on the last row's edge.
        const long long rows = (c.lowest + c.row - 1) / c.row;
        std::vector<std::vector<std::pair<long long, long long>>> want((size_t)rows);
        CDPointArray points;
        for (long long r = 0; r < rows; r++) {
            const long long top = r * c.row, bottom = std::min((r + 1) * c.row, c.lowest);
            std::uniform_int_distribution<long long> across(1, 3900000 / half),
                up(4, (bottom - top) / half - 4), anyAcross(1, 3900000),
                anyUp(4 * half, bottom - top - 4 * half);
            for (int i = 0; i < 48; i++) {
                const bool halves = i % 4 != 3;
                const long long x = halves ? across(random) * half : anyAcross(random);
                const long long y = bottom - (halves ? up(random) * half : anyUp(random));
                want[(size_t)r].push_back({x, y});
                points.Add(CDPoint(x / 1e4, y / 1e4)); // the doubles nearest those decimals
            }
        }
        want.back().push_back({20000, c.lowest});
        points.Add(CDPoint(2, c.lowest / 1e4));
        CRingArray rings;
        rings.AddNewRing(points);
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        attr.color = 0;
        const int index = MorGetGraphSet(&m_doc->m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
        m_doc->m_EleSet.AddAnEle(MorGetGraphSetIndex(&m_doc->m_EleSet), index, 0, 0);

        tagNEW2DCUTOUTPARA para{};
        para.fMaterialWidth = (float)(c.row / 1e4); // the float nearest the decimal, 1219.2 as typed
        para.fMaterialHeight = 600;
        para.bRotate = 1;
        para.nColorIndex = -1;
        para.bOutputAll = 1;
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para));
        std::filesystem::remove(JobList("CutterJob.txt"));
        CCutGraphView& view = Make<CCutGraphView>();
        view.GetCutterPara().nCount1 = view.GetCutterPara().nCount2 = c.dpi;
        ASSERT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
        const std::vector<std::string> files = ListedFiles(JobList("CutterJob.txt"));
        ASSERT_EQ(files.size(), (size_t)rows);
        int wrong = 0;
        for (long long r = 0; r < rows; r++) {
            std::set<std::pair<long long, long long>> got;
            for (const std::vector<POINT>& path : ReadPaths(ReadNative(files[(size_t)r])))
                for (const POINT& p : path)
                    got.insert({p.x, p.y});
            const long long bottom = std::min((r + 1) * c.row, c.lowest);
            for (const auto& [x, y] : want[(size_t)r]) {
                const std::pair<long long, long long> dot{dots(bottom - y), dots(x)};
                if (!got.count(dot) && ++wrong < 4)
                    ADD_FAILURE() << "sheet row " << r << ": " << dot.first << "," << dot.second;
            }
        }
        EXPECT_EQ(wrong, 0);
        m_view.reset();

        // The platform's sheet: the whole drawing, counted from its lowest point.
        CPlatGraphView& plat = Make<CPlatGraphView>();
        plat.GetCutterPara().nCount1 = plat.GetCutterPara().nCount2 = c.dpi;
        plat.GetOutPara().bRotate = 1;
        tagPlatPara record{};
        record.nKind = 1;
        plat.SetColorRecords(&record, 1);
        CString name;
        CDRect out = plat.GetRealOutputRect();
        ASSERT_EQ(plat.PrepareCutData(name, out, nullptr), 1);
        std::set<std::pair<long long, long long>> got;
        for (const std::vector<POINT>& path : ReadPaths(ReadNative(Native(name)), 244 + 236))
            for (const POINT& p : path)
                got.insert({p.x, p.y});
        m_files.push_back(Native(name));
        wrong = 0;
        for (const auto& row : want)
            for (const auto& [x, y] : row) {
                const std::pair<long long, long long> dot{dots(c.lowest - y), dots(x)};
                if (!got.count(dot) && ++wrong < 4)
                    ADD_FAILURE() << "platform: " << dot.first << "," << dot.second;
            }
        EXPECT_EQ(wrong, 0);
        m_view.reset();
    }
}

// A drawing as the earlier import left it: a tall DXF drawing laid from the page's top edge, its page
// grown to the float nearest its height (1234.5677 where it reaches 1234.5678). It opens with its page as
// stored, saves back byte for byte, and the cutter still cuts it whole, its lowest point where it lies.
TEST_F(CutEdgesTest, ADrawingReachingAHairBelowItsStoredPageOpensAsStoredAndIsCutWhole) {
    InstallProgram("Drelling2D");
    WriteSheets(10000, 10000);
    m_doc->m_PageSet.fSize[0] = 210;
    m_doc->m_PageSet.fSize[1] = (float)1234.5678;
    ASSERT_LT(DecimalValue(m_doc->m_PageSet.fSize[1]), 1234.5678);
    CRingArray rings;
    rings.AddLine(CDPoint(0, 0), CDPoint(100, 1234.5678));
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = 0;
    const int index = MorGetGraphSet(&m_doc->m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    m_doc->m_EleSet.AddAnEle(MorGetGraphSetIndex(&m_doc->m_EleSet), index, 0, 0);
    const CString drawing = winport::WindowsPath(m_native + "/earlier.dsn"),
                  again = winport::WindowsPath(m_native + "/again.dsn");
    {
        winport::FakeClock clock(0x1000);
        ASSERT_TRUE(m_doc->OnSaveDocument(drawing));
    }
    m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
    ASSERT_TRUE(m_doc->OnOpenDocument(drawing));
    EXPECT_EQ(m_doc->m_PageSet.fSize[1], (float)1234.5678);
    {
        winport::FakeClock clock(0x1000);
        ASSERT_TRUE(m_doc->OnSaveDocument(again));
    }
    EXPECT_EQ(ReadNative(Native(again)), ReadNative(Native(drawing)));

    CCutGraphView& view = Make<CCutGraphView>();
    view.GetCutterPara().nCount1 = view.GetCutterPara().nCount2 = 1016;
    ASSERT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
    const std::vector<std::string> files = ListedFiles(JobList("CutterJob.txt"));
    ASSERT_EQ(files.size(), 1u);
    std::set<std::pair<long, long>> dots;
    for (const std::vector<POINT>& path : ReadPaths(ReadNative(files[0])))
        for (const POINT& p : path)
            dots.insert({p.x, p.y});
    // 1234.5678 x 40 = 49382.712 dots
    EXPECT_EQ(dots, (std::set<std::pair<long, long>>{{0, 0}, {4000, 49383}}));
}

// Drawings an earlier version saved after importing a tall DXF drawing, a wide one and a tall plot
// (fixtures/earlierimport, made as its README says): their pages were stored in the floats nearest the
// drawings' sizes, a hair short of them (1234.5677 for 1234.5678, 10000.037 for 10000.0375, 3000 for
// 3000.0001). Each opens with its page as stored and saves back byte for byte; its plot, DXF and EPS
// exports and its cutter job are those of the same file imported today, byte for byte, and no point of the
// exports lies below the page.
TEST_F(CutEdgesTest, DrawingsAnEarlierImportLeftAHairPastTheirPageExportAsTheFileImportedToday) {
    InstallProgram("Drelling2D");
    const std::string fixtures = EARLIER_IMPORT_FIXTURES;
    const struct {
        const char *drawing, *source;
        int kind;
        float width, height; // the page as the earlier version stored it
    } cases[] = {{"tallline.dsn", "tallline.dxf", IMPORT_DXF, 210, (float)1234.5678},
                 {"wideline.dsn", "wideline.dxf", IMPORT_DXF, (float)3000.0001, 400},
                 {"tallplot.dsn", "tallplot.plt", IMPORT_HPGL, 210, (float)10000.0375}};
    struct Output {
        std::string plt, dxf, eps;
        std::vector<std::vector<uint8_t>> job;
    };
    std::unique_ptr<CEdit2DView> edit;
    const auto attach = [&]() {
        edit.reset(static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
        m_doc->AddView(edit.get());
        ASSERT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                 AFX_IDW_PANE_FIRST + 1));
    };
    const auto output = [&]() {
        Output out;
        const auto exported = [&](const char* file) {
            const std::string path = m_native + "/" + file;
            EXPECT_EQ(edit->ExportDrawingFile(winport::WindowsPath(path)), 1);
            return ReadText(path);
        };
        out.plt = exported("out.plt"), out.dxf = exported("out.dxf"), out.eps = exported("out.eps");
        // Cut on upright sheets and on sheets turned a quarter, counted from the page's lower edge.
        for (const BYTE turned : {0, 1}) {
            tagNEW2DCUTOUTPARA para{};
            para.fMaterialWidth = para.fMaterialHeight = 10000;
            para.nColorIndex = -1;
            para.bOutputAll = 1;
            para.bRotate = turned;
            CString file;
            GetSystemParaFileName(file);
            EXPECT_TRUE(WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para));
            std::filesystem::remove(JobList("CutterJob.txt"));
            CCutGraphView& view = Make<CCutGraphView>();
            view.GetCutterPara().nCount1 = view.GetCutterPara().nCount2 = 1016;
            EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
            for (const std::string& job : ListedFiles(JobList("CutterJob.txt")))
                out.job.push_back(ReadNative(job));
            m_view.reset();
        }
        EXPECT_GE(out.job.size(), 2u);
        // The platform's job of the drawing in one colour.
        CPlatGraphView& plat = Make<CPlatGraphView>();
        tagPlatPara record{};
        record.nKind = 1;
        plat.SetColorRecords(&record, 1);
        CString name;
        CDRect rect = plat.GetRealOutputRect();
        EXPECT_EQ(plat.PrepareCutData(name, rect, nullptr), 1);
        out.job.push_back(ReadNative(Native(name)));
        m_view.reset();
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawing);
        // The same file imported today, into a new drawing of an A4 page as the earlier one was.
        const std::string source = m_native + "/" + c.source;
        std::filesystem::copy_file(fixtures + "/" + c.source, source);
        m_view.reset();
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_doc->m_PageSet.fSize[0] = 210;
        m_doc->m_PageSet.fSize[1] = 297;
        attach();
        ASSERT_EQ(edit->ImportDrawingFile(winport::WindowsPath(source), c.kind), 1);
        const Output today = output();
        edit.reset();

        const std::string earlier = m_native + "/" + c.drawing;
        std::filesystem::copy_file(fixtures + "/" + c.drawing, earlier);
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnOpenDocument(winport::WindowsPath(earlier)));
        EXPECT_EQ(m_doc->m_PageSet.fSize[0], c.width);
        EXPECT_EQ(m_doc->m_PageSet.fSize[1], c.height);
        // The drawing reaches past its stored page by a hair.
        const CDRect all = m_doc->m_EleSet.GetAllExtent(0);
        EXPECT_TRUE(all.right > DecimalValue(c.width) || all.bottom > DecimalValue(c.height));
        attach();
        const Output opened = output();
        EXPECT_EQ(opened.plt, today.plt);
        EXPECT_EQ(opened.dxf, today.dxf);
        EXPECT_EQ(opened.eps, today.eps);
        EXPECT_EQ(opened.job, today.job);
        const std::vector<std::pair<long, long>> places = PlotPlaces(opened.plt);
        ASSERT_GE(places.size(), 3u);
        for (const auto& [x, y] : places)
            EXPECT_TRUE(x >= 0 && y >= 0) << x << "," << y;
        EXPECT_EQ(opened.dxf.find("\r\n-"), std::string::npos); // no place written below or left of 0
        edit.reset();
        {
            winport::FakeClock clock(0x1000); // the head's tick, as the fixture was saved
            ASSERT_TRUE(m_doc->OnSaveDocument(winport::WindowsPath(m_native + "/again.dsn")));
        }
        EXPECT_EQ(ReadNative(m_native + "/again.dsn"), ReadNative(earlier));
        m_doc.reset();
    }
}

namespace {

// The places of a DXF export (group codes 10 and 20), as written; a polyline's own (0, 0) left out.
std::set<std::pair<std::string, std::string>> DxfPlaces(const std::string& dxf) {
    std::set<std::pair<std::string, std::string>> out;
    std::istringstream lines(dxf);
    for (std::string line, x; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "10")
            std::getline(lines, x), x.pop_back();
        else if (line == "20" && !x.empty()) {
            std::getline(lines, line), line.pop_back();
            if (x != "0" || line != "0")
                out.insert({x, line});
        }
    }
    return out;
}

// The moveto and lineto places of an EPS export, as written.
std::set<std::pair<std::string, std::string>> EpsPlaces(const std::string& eps) {
    std::set<std::pair<std::string, std::string>> out;
    std::istringstream body(eps);
    for (std::string x, y, op; body >> x;) {
        if (x.find_first_not_of("-0123456789.") != std::string::npos)
            continue;
        const std::streampos back = body.tellg();
        if (body >> y >> op && (op == "moveto" || op == "lineto"))
            out.insert({x, y});
        else {
            body.clear();
            body.seekg(back);
        }
    }
    return out;
}

// The places of a plot export, without the head's and trail's PU0,0.
std::set<std::pair<long long, long long>> PlotPlaceSet(const std::string& plt) {
    const std::vector<std::pair<long, long>> places = PlotPlaces(plt);
    std::set<std::pair<long long, long long>> out;
    for (size_t i = 1; i + 1 < places.size(); i++)
        out.insert({places[i].first, places[i].second});
    return out;
}

template <class T> std::set<T> Joined(std::set<T> a, const std::set<T>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

} // namespace

// A DXF drawing or a plot imported into a drawing an earlier import saved (fixtures/earlierimport: pages
// stored a hair short of the drawings, 1234.5677 where the drawing reaches 1234.5678, 10000.037 for
// 10000.0375, 3000 for 3000.0001): the new drawing is laid on the page as every output lays the old one.
// Its places come back in the plot, DXF and EPS exports and in the cutter's jobs on upright and turned
// sheets on their own digits, worked out in integers (a DXF place as written, a plot's moved onto the
// page's left and lower edges), beside the old drawing's places as they were exported before the import;
// one taller than the page grows it and comes back from its lowest point. After save and open every export
// and job is the same, byte for byte, and the drawing saves back as it was.
TEST_F(CutEdgesTest, ADrawingImportedIntoOneAnEarlierImportSavedComesBackOnItsOwnDigits) {
    InstallProgram("Drelling2D");
    WriteSheets(10000, 10000);
    const std::string fixtures = EARLIER_IMPORT_FIXTURES;
    struct Case {
        const char* drawing;
        int kind;                         // IMPORT_DXF or IMPORT_HPGL
        long long height;                 // the page as the outputs lay the drawing on it, 0.0001 mm
        long long left, low, width, tall; // the new drawing's box: 0.0001 mm (DXF) or half units (plot)
    };
    const Case cases[] = {
        {"tallline.dsn", IMPORT_DXF, 12345678, 0, 0, 2000000, 12000000},
        {"tallline.dsn", IMPORT_HPGL, 12345678, 3, 7, 12000, 80001},
        {"tallplot.dsn", IMPORT_DXF, 100000375, 100, 50, 1999999, 99990001},
        {"wideline.dsn", IMPORT_DXF, 4000000, 10, 10, 29000000, 3900000},
        {"tallline.dsn", IMPORT_DXF, 0, 0, -5000000, 2000000, 20000001}, // taller than the page: it grows
    };
    std::mt19937 random(2353);
    std::unique_ptr<CEdit2DView> edit;
    const auto attach = [&]() {
        edit.reset(static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
        m_doc->AddView(edit.get());
        ASSERT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                 AFX_IDW_PANE_FIRST + 1));
    };
    struct Output {
        std::string plt, dxf, eps;
        std::vector<std::vector<uint8_t>> jobs[2]; // the cutter's files on upright and on turned sheets
    };
    const auto output = [&]() {
        Output out;
        const auto exported = [&](const char* file) {
            const std::string path = m_native + "/" + file;
            EXPECT_EQ(edit->ExportDrawingFile(winport::WindowsPath(path)), 1);
            return ReadText(path);
        };
        out.plt = exported("out.plt"), out.dxf = exported("out.dxf"), out.eps = exported("out.eps");
        for (const BYTE turned : {0, 1}) {
            tagNEW2DCUTOUTPARA para{};
            para.fMaterialWidth = para.fMaterialHeight = 10000;
            para.nColorIndex = -1;
            para.bOutputAll = 1;
            para.bRotate = turned;
            CString file;
            GetSystemParaFileName(file);
            EXPECT_TRUE(WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para));
            std::filesystem::remove(JobList("CutterJob.txt"));
            CCutGraphView& view = Make<CCutGraphView>();
            view.GetCutterPara().nCount1 = view.GetCutterPara().nCount2 = 1016;
            EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
            for (const std::string& job : ListedFiles(JobList("CutterJob.txt")))
                out.jobs[turned].push_back(ReadNative(job));
            m_view.reset();
        }
        return out;
    };
    // The dots of the sheets' files: (row, x, y), the rows of 10 m from the top.
    const auto dots = [](const std::vector<std::vector<uint8_t>>& files) {
        std::set<std::tuple<long long, long long, long long>> got;
        for (size_t row = 0; row < files.size(); row++)
            for (const std::vector<POINT>& path : ReadPaths(files[row]))
                for (const POINT& p : path)
                    got.insert({(long long)row, p.x, p.y});
        return got;
    };
    constexpr long long kRow = 10000 * kPerMm;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drawing) + (c.kind == IMPORT_DXF ? " and a DXF drawing" : " and a plot") +
                     (c.height ? "" : " taller than the page"));
        m_view.reset();
        edit.reset();
        const std::string earlier = m_native + "/earlier.dsn";
        std::filesystem::copy_file(fixtures + "/" + c.drawing, earlier,
                                   std::filesystem::copy_options::overwrite_existing);
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnOpenDocument(winport::WindowsPath(earlier)));
        attach();
        const Output before = output();

        // A walk through the new drawing's box reaching its four sides, in its file's grid; the DXF drawing
        // has the place (20, 10) too.
        std::vector<std::pair<long long, long long>> walk{{c.left, c.low}};
        if (c.kind == IMPORT_DXF)
            walk.push_back({200000, 100000});
        std::uniform_int_distribution<long long> across(0, c.width), up(0, c.tall);
        while (walk.size() < 40)
            walk.push_back({c.left + across(random), c.low + up(random)});
        walk.push_back({c.left + c.width, c.low + c.tall});
        std::string text, source;
        if (c.kind == IMPORT_DXF) {
            source = m_native + "/new.dxf", text = "0\nSECTION\n2\nENTITIES\n";
            for (size_t i = 1; i < walk.size(); i++)
                text += "0\nLINE\n8\n0\n10\n" + Fixed(walk[i - 1].first, 6) + "\n20\n" +
                        Fixed(walk[i - 1].second, 6) + "\n11\n" + Fixed(walk[i].first, 6) + "\n21\n" +
                        Fixed(walk[i].second, 6) + "\n";
            text += "0\nENDSEC\n0\nEOF\n";
        } else {
            source = m_native + "/new.plt", text = "IN;SP1;PU";
            for (size_t i = 0; i < walk.size(); i++)
                text += std::to_string(walk[i].first / 2) + (walk[i].first % 2 ? ".5," : ",") +
                        std::to_string(walk[i].second / 2) + (walk[i].second % 2 ? ".5" : "") +
                        (i == 0                ? ";PD"
                         : i + 1 < walk.size() ? ","
                                               : ";PU0,0;");
        }
        std::ofstream(source, std::ios::binary) << text;
        ASSERT_EQ(edit->ImportDrawingFile(winport::WindowsPath(source), c.kind), 1);

        // Where each place should come back, y up from the page's lower edge, in hundred-millionths of a
        // millimetre: a DXF place as written, a plot's from the plot's left side and lowest point, and a
        // drawing that grew the page from its lowest point; the page the outputs lay it on.
        long long lowest = walk[0].second, leftmost = walk[0].first;
        for (const auto& [x, y] : walk)
            lowest = std::min(lowest, y), leftmost = std::min(leftmost, x);
        const long long height = c.height ? c.height * 10000 : HeldSize(m_doc->m_PageSet.fSize[1]);
        if (!c.height) {
            EXPECT_GE(height, (c.tall) * 10000);
        }
        std::set<std::pair<long long, long long>> wantPlot;
        std::set<std::tuple<long long, long long, long long>> wantDots, wantTurned;
        std::set<std::pair<std::string, std::string>> wantDxf, wantEps;
        for (const auto& [fx, fy] : walk) {
            const long long x = c.kind == IMPORT_DXF ? fx * 10000 : (fx - leftmost) * 1250000,
                            y = c.kind == IMPORT_HPGL ? (fy - lowest) * 1250000
                                : c.height            ? fy * 10000
                                                      : (fy - lowest) * 10000;
            ASSERT_TRUE(x >= 0 && y >= 0 && y <= height) << x << "," << y;
            wantPlot.insert({x * 40 / kPerMm, y * 40 / kPerMm}); // the plot truncates a half unit
            wantDxf.insert({FixedMm(x), FixedMm(y)});
            wantEps.insert({PointsOf(x), PointsOf(y)});
            // The cutter counts each sheet's dots from its top-left corner; turned, x from its lower edge,
            // which is the drawing's where it ends the last row. A place on the rows' boundary is the lower
            // row's.
            const long long down = height - y, row = down / kRow, bottom = std::min((row + 1) * kRow, height);
            wantDots.insert(
                {row, RoundedQuotient(x * 40, kPerMm), RoundedQuotient((down - row * kRow) * 40, kPerMm)});
            wantTurned.insert(
                {row, RoundedQuotient((bottom - down) * 40, kPerMm), RoundedQuotient(x * 40, kPerMm)});
        }
        const Output after = output();
        const auto contains = [](const auto& all, const auto& part) {
            return std::includes(all.begin(), all.end(), part.begin(), part.end());
        };
        if (c.height) {
            // The old drawing's places as before, and the new drawing's beside them.
            EXPECT_EQ(PlotPlaceSet(after.plt), Joined(PlotPlaceSet(before.plt), wantPlot));
            EXPECT_EQ(DxfPlaces(after.dxf), Joined(DxfPlaces(before.dxf), wantDxf));
            EXPECT_EQ(EpsPlaces(after.eps), Joined(EpsPlaces(before.eps), wantEps));
        } else {
            EXPECT_TRUE(contains(PlotPlaceSet(after.plt), wantPlot));
            EXPECT_TRUE(contains(DxfPlaces(after.dxf), wantDxf));
            EXPECT_TRUE(contains(EpsPlaces(after.eps), wantEps));
        }
        EXPECT_TRUE(contains(dots(after.jobs[0]), wantDots));
        EXPECT_TRUE(contains(dots(after.jobs[1]), wantTurned));
        EXPECT_EQ(after.dxf.find("\r\n-"), std::string::npos); // nothing below or left of the page

        // Saved, opened and output again: the same files and jobs; saved again, the same drawing file.
        edit.reset();
        const CString drawing = winport::WindowsPath(m_native + "/drawing.dsn"),
                      again = winport::WindowsPath(m_native + "/again.dsn");
        const auto save = [&](const CString& path) {
            winport::FakeClock clock(0x1000);
            return m_doc->OnSaveDocument(path);
        };
        ASSERT_TRUE(save(drawing));
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnOpenDocument(drawing));
        attach();
        const Output reopened = output();
        EXPECT_EQ(reopened.plt, after.plt);
        EXPECT_EQ(reopened.dxf, after.dxf);
        EXPECT_EQ(reopened.eps, after.eps);
        EXPECT_EQ(reopened.jobs[0], after.jobs[0]);
        EXPECT_EQ(reopened.jobs[1], after.jobs[1]);
        edit.reset();
        ASSERT_TRUE(save(again));
        EXPECT_EQ(ReadNative(Native(again)), ReadNative(Native(drawing)));
        m_doc.reset();
    }
}

// The page of a drawing is one number from its opening on: in a drawing an earlier import saved (a line
// reaching 1234.5678 down, its page stored as 1234.5677), a DXF drawing imported afterwards is laid against
// 1234.5678, and when the earlier drawing is then deleted, moved 10 mm up or to the right, or turned, the
// new drawing still exports on its own digits through plot, DXF, EPS and the cutter, and the page the host
// places on stays 1234.5678. Saved and opened again, the outputs and the file come back byte for byte: where
// the drawing still reaches its edge the page is settled again from the file's contents and the head's
// reserved area stays zero; where it no longer does, the head keeps the page (210 x 1234.5678) beside its
// stored floats. A page the user sets afterwards is the page from then on, and the head keeps none for it.
TEST_F(CutEdgesTest, AnEditOfOneDrawingLeavesThePageEveryOtherIsOutputOn) {
    InstallProgram("Drelling2D");
    WriteSheets(10000, 10000);
    // The new drawing, 0.0001 mm: its lowest place 10 mm up, so that nothing of it reaches the page's edge.
    const std::vector<std::pair<long long, long long>> walk = {
        {200000, 100000}, {300000, 251234}, {1205000, 10000125}, {500000, 100001}, {1999999, 12000000}};
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (size_t i = 1; i < walk.size(); i++)
        text += "0\nLINE\n8\n0\n10\n" + Fixed(walk[i - 1].first, 6) + "\n20\n" +
                Fixed(walk[i - 1].second, 6) + "\n11\n" + Fixed(walk[i].first, 6) + "\n21\n" +
                Fixed(walk[i].second, 6) + "\n";
    text += "0\nENDSEC\n0\nEOF\n";
    const std::string source = m_native + "/new.dxf";
    std::ofstream(source, std::ios::binary) << text;
    // Where the new drawing's places come back, y up from the page's lower edge, in hundred-millionths of a
    // millimetre, and the cutter's dots on upright sheets of 10 m (row, x, y) counted from the sheet's top.
    constexpr long long kHeight = 12345678LL * 10000, kRow = 10000 * kPerMm;
    std::set<std::pair<long long, long long>> wantPlot;
    std::set<std::pair<std::string, std::string>> wantDxf, wantEps;
    std::set<std::tuple<long long, long long, long long>> wantDots;
    for (const auto& [fx, fy] : walk) {
        const long long x = fx * 10000, y = fy * 10000, down = kHeight - y, row = down / kRow;
        wantPlot.insert({x * 40 / kPerMm, y * 40 / kPerMm});
        wantDxf.insert({FixedMm(x), FixedMm(y)});
        wantEps.insert({PointsOf(x), PointsOf(y)});
        wantDots.insert(
            {row, RoundedQuotient(x * 40, kPerMm), RoundedQuotient((down - row * kRow) * 40, kPerMm)});
    }
    const auto contains = [](const auto& all, const auto& part) {
        return std::includes(all.begin(), all.end(), part.begin(), part.end());
    };
    std::unique_ptr<CEdit2DView> edit;
    const auto attach = [&]() {
        edit.reset(static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
        m_doc->AddView(edit.get());
        ASSERT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                 AFX_IDW_PANE_FIRST + 1));
    };
    struct Output {
        std::string plt, dxf, eps;
        std::vector<std::vector<uint8_t>> jobs;
    };
    const auto output = [&]() {
        Output out;
        const auto exported = [&](const char* file) {
            const std::string path = m_native + "/" + file;
            EXPECT_EQ(edit->ExportDrawingFile(winport::WindowsPath(path)), 1);
            return ReadText(path);
        };
        out.plt = exported("out.plt"), out.dxf = exported("out.dxf"), out.eps = exported("out.eps");
        tagNEW2DCUTOUTPARA para{};
        para.fMaterialWidth = para.fMaterialHeight = 10000;
        para.nColorIndex = -1;
        para.bOutputAll = 1;
        CString file;
        GetSystemParaFileName(file);
        EXPECT_TRUE(WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para));
        std::filesystem::remove(JobList("CutterJob.txt"));
        CCutGraphView& view = Make<CCutGraphView>();
        view.GetCutterPara().nCount1 = view.GetCutterPara().nCount2 = 1016;
        EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 1);
        for (const std::string& job : ListedFiles(JobList("CutterJob.txt")))
            out.jobs.push_back(ReadNative(job));
        m_view.reset();
        return out;
    };
    const auto dots = [](const std::vector<std::vector<uint8_t>>& files) {
        std::set<std::tuple<long long, long long, long long>> got;
        for (size_t row = 0; row < files.size(); row++)
            for (const std::vector<POINT>& path : ReadPaths(files[row]))
                for (const POINT& p : path)
                    got.insert({(long long)row, p.x, p.y});
        return got;
    };
    struct Edit {
        const char* what;
        void (*apply)(CEleSet&, int id);
        bool reaches; // the drawings still reach the page's settled edge
    } edits[] = {
        {"nothing", [](CEleSet&, int) {}, true},
        {"the earlier drawing deleted", [](CEleSet& set, int id) { EXPECT_TRUE(set.RemoveEle(id)); }, false},
        {"the earlier drawing moved 10 mm up",
         [](CEleSet& set, int id) { EXPECT_TRUE(set.MoveEleOnDecimals(id, CDPoint(0, -10))); }, false},
        {"the earlier drawing moved 10 mm right",
         [](CEleSet& set, int id) { EXPECT_TRUE(set.MoveEleOnDecimals(id, CDPoint(10, 0))); }, true},
        {"the earlier drawing turned",
         [](CEleSet& set, int id) {
             CMatric turn = GetRotateMatric(50, 617.2839, std::acos(-1.0) / 2);
             EXPECT_TRUE(set.Trans2DimEle(&turn, id));
         },
         false},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        m_view.reset();
        edit.reset();
        const std::string earlier = m_native + "/earlier.dsn";
        std::filesystem::copy_file(std::string(EARLIER_IMPORT_FIXTURES) + "/tallline.dsn", earlier,
                                   std::filesystem::copy_options::overwrite_existing);
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnOpenDocument(winport::WindowsPath(earlier)));
        attach();
        CDWordArray before;
        m_doc->m_EleSet.GetAllEleID(before, 0);
        ASSERT_EQ(before.GetSize(), 1);
        ASSERT_EQ(edit->ImportDrawingFile(winport::WindowsPath(source), IMPORT_DXF), 1);
        const Output imported = output();
        EXPECT_TRUE(contains(DxfPlaces(imported.dxf), wantDxf));

        e.apply(m_doc->m_EleSet, (int)before[0]);
        const Output after = output();
        EXPECT_TRUE(contains(PlotPlaceSet(after.plt), wantPlot));
        EXPECT_TRUE(contains(DxfPlaces(after.dxf), wantDxf));
        EXPECT_TRUE(contains(EpsPlaces(after.eps), wantEps));
        EXPECT_TRUE(contains(dots(after.jobs), wantDots));
        CDRect page;
        ASSERT_EQ(edit->SendMessage(WM_GETPAGEINFO, 0, (LPARAM)&page), 1);
        EXPECT_EQ(page.bottom, 1234.5678);
        EXPECT_EQ(m_doc->m_PageSet.fSize[1], (float)1234.5678); // the stored page is not changed

        edit.reset();
        const CString drawing = winport::WindowsPath(m_native + "/drawing.dsn"),
                      again = winport::WindowsPath(m_native + "/again.dsn");
        const auto save = [&](const CString& path) {
            winport::FakeClock clock(0x1000);
            return m_doc->OnSaveDocument(path);
        };
        // The head's reserved area (offset 46 to 1070): zero, or the page record and zero after it.
        const auto reserved = [&](const CString& path) {
            const std::vector<uint8_t> bytes = ReadNative(Native(path));
            EXPECT_GT(bytes.size(), sizeof(tagEDIT2DFILEHEAD));
            return std::vector<uint8_t>(bytes.begin() + 46, bytes.begin() + 1070);
        };
        ASSERT_TRUE(save(drawing));
        std::vector<uint8_t> want(1070 - 46);
        if (!e.reaches) {
            const tagEDIT2DSETTLEDPAGE record{EDIT2D_SETTLED_PAGE_MARKER, 0, {210, 1234.5678}};
            std::memcpy(want.data(), &record, sizeof record);
        }
        EXPECT_EQ(reserved(drawing), want);
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnOpenDocument(drawing));
        attach();
        const Output reopened = output();
        EXPECT_EQ(reopened.plt, after.plt);
        EXPECT_EQ(reopened.dxf, after.dxf);
        EXPECT_EQ(reopened.eps, after.eps);
        EXPECT_EQ(reopened.jobs, after.jobs);
        EXPECT_TRUE(contains(PlotPlaceSet(reopened.plt), wantPlot));
        EXPECT_TRUE(contains(DxfPlaces(reopened.dxf), wantDxf));
        EXPECT_TRUE(contains(EpsPlaces(reopened.eps), wantEps));
        EXPECT_TRUE(contains(dots(reopened.jobs), wantDots));
        ASSERT_EQ(edit->SendMessage(WM_GETPAGEINFO, 0, (LPARAM)&page), 1);
        EXPECT_EQ(page.bottom, 1234.5678);
        EXPECT_EQ(m_doc->m_PageSet.fSize[1], (float)1234.5678);
        ASSERT_TRUE(save(again));
        EXPECT_EQ(ReadNative(Native(again)), ReadNative(Native(drawing)));

        if (!e.reaches) {
            // A page the user sets is the page from then on.
            m_doc->m_PageSet.fSize[1] = 1500;
            ASSERT_EQ(edit->SendMessage(WM_GETPAGEINFO, 0, (LPARAM)&page), 1);
            EXPECT_EQ(page.bottom, 1500);
            ASSERT_TRUE(save(again));
            EXPECT_EQ(reserved(again), std::vector<uint8_t>(1070 - 46));
        }
        edit.reset();
        m_doc.reset();
    }
}

// A head's page record is taken only where it is the page of the stored floats: each side finite and
// rounding to its stored float, not below the float's decimal, under the record's marker. A drawing an
// earlier import saved (a line reaching 1234.5678 down, its page stored as 1234.5677) whose line is deleted
// keeps 1234.5678 through save and open; a damaged record, or one another program wrote there, opens on the
// stored floats as before (1234.5677 down), and the drawing then saves without it.
TEST_F(CutEdgesTest, AHeadsPageRecordIsTakenOnlyWhereItRoundsToTheStoredPage) {
    InstallProgram("Drelling2D");
    const std::string earlier = m_native + "/tallline.dsn";
    std::filesystem::copy_file(std::string(EARLIER_IMPORT_FIXTURES) + "/tallline.dsn", earlier);
    const auto save = [&](const CString& path) {
        winport::FakeClock clock(0x1000);
        return m_doc->OnSaveDocument(path);
    };
    m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
    ASSERT_TRUE(m_doc->OnOpenDocument(winport::WindowsPath(earlier)));
    CDWordArray ids;
    m_doc->m_EleSet.GetAllEleID(ids, 0);
    ASSERT_EQ(ids.GetSize(), 1);
    ASSERT_TRUE(m_doc->m_EleSet.RemoveEle((int)ids[0]));
    const CString kept = winport::WindowsPath(m_native + "/kept.dsn"),
                  opened = winport::WindowsPath(m_native + "/opened.dsn");
    ASSERT_TRUE(save(kept));
    m_doc.reset();
    const std::vector<uint8_t> bytes = ReadNative(Native(kept));
    ASSERT_GT(bytes.size(), sizeof(tagEDIT2DFILEHEAD));
    tagEDIT2DSETTLEDPAGE record;
    std::memcpy(&record, bytes.data() + offsetof(tagEDIT2DFILEHEAD, settledPage), sizeof record);
    ASSERT_EQ(record.dwMarker, EDIT2D_SETTLED_PAGE_MARKER);
    ASSERT_EQ(record.dSide[1], 1234.5678);
    const float stored = (float)1234.5678;
    const double below = std::nextafter(1234.5677, 0.0); // rounds to the stored float, below its decimal
    ASSERT_EQ((float)below, stored);
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        uint32_t marker, word;
        double width, height;
        double want; // the page's height after opening
    } cases[] = {
        {"the record as saved", EDIT2D_SETTLED_PAGE_MARKER, 0, 210, 1234.5678, 1234.5678},
        {"another marker", EDIT2D_SETTLED_PAGE_MARKER + 1, 0, 210, 1234.5678, 1234.5677},
        {"no marker", 0, 0, 210, 1234.5678, 1234.5677},
        {"its reserved word set", EDIT2D_SETTLED_PAGE_MARKER, 1, 210, 1234.5678, 1234.5677},
        {"a NaN height", EDIT2D_SETTLED_PAGE_MARKER, 0, 210, nan, 1234.5677},
        {"a NaN width", EDIT2D_SETTLED_PAGE_MARKER, 0, nan, 1234.5678, 1234.5677},
        {"an infinite height", EDIT2D_SETTLED_PAGE_MARKER, 0, 210, inf, 1234.5677},
        {"a huge height", EDIT2D_SETTLED_PAGE_MARKER, 0, 210, 1e300, 1234.5677},
        {"a negative height", EDIT2D_SETTLED_PAGE_MARKER, 0, 210, -1234.5678, 1234.5677},
        {"a height of the next float", EDIT2D_SETTLED_PAGE_MARKER, 0, 210, 1234.5679, 1234.5677},
        {"a height below the stored decimal", EDIT2D_SETTLED_PAGE_MARKER, 0, 210, below, 1234.5677},
        {"a width of another float", EDIT2D_SETTLED_PAGE_MARKER, 0, 210.0001, 1234.5678, 1234.5677},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = bytes;
        const tagEDIT2DSETTLEDPAGE written{c.marker, c.word, {c.width, c.height}};
        std::memcpy(damaged.data() + offsetof(tagEDIT2DFILEHEAD, settledPage), &written, sizeof written);
        const std::string path = m_native + "/damaged.dsn";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(damaged.data()), (std::streamsize)damaged.size());
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(m_doc->OnOpenDocument(winport::WindowsPath(path)));
        EXPECT_EQ(m_doc->m_PageSet.fSize[1], stored);
        const CDRect page = m_doc->OutputPageRect(0);
        EXPECT_EQ(page.bottom, c.want);
        EXPECT_EQ(page.right, 210);
        // Saved unchanged: the record as saved comes back byte for byte; any other is dropped.
        ASSERT_TRUE(save(opened));
        const std::vector<uint8_t> again = ReadNative(Native(opened));
        if (c.want == 1234.5678) {
            EXPECT_EQ(again, bytes);
        } else {
            std::vector<uint8_t> none = bytes;
            std::fill(none.begin() + 46, none.begin() + 1070, uint8_t(0));
            EXPECT_EQ(again, none);
        }
        m_doc.reset();
    }
}

// The commands that lay a drawing against the page lay it on the page its outputs turn it over on: in a
// drawing an earlier import saved (a line from the page's top-left corner to 1234.5678 down, its page stored
// as 1234.5677), the page the host places on is the drawing's own edge, and a 10 mm square added to it,
// centred on the page and then filled upwards from its lower edge, is exported where the page's middle and
// lower edge put it, on the digits of the drawing's edge; the line is exported as before.
TEST_F(CutEdgesTest, CommandsThatLayADrawingOnThePageKeepOneAnEarlierImportSavedWhereItsExportsPutIt) {
    const std::string earlier = m_native + "/tallline.dsn", out = m_native + "/out.dxf";
    std::filesystem::copy_file(std::string(EARLIER_IMPORT_FIXTURES) + "/tallline.dsn", earlier);
    m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
    ASSERT_TRUE(m_doc->OnOpenDocument(winport::WindowsPath(earlier)));
    std::unique_ptr<CEdit2DView> edit(static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
    m_doc->AddView(edit.get());
    ASSERT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                             AFX_IDW_PANE_FIRST + 1));
    CDRect page;
    ASSERT_EQ(edit->SendMessage(WM_GETPAGEINFO, 0, (LPARAM)&page), 1);
    EXPECT_EQ(page.bottom, 1234.5678);
    EXPECT_EQ(page.right, 210);
    ASSERT_EQ(edit->ExportDrawingFile(winport::WindowsPath(out)), 1);
    const std::set<std::pair<std::string, std::string>> line = DxfPlaces(ReadText(out));

    CDWordArray before, after;
    m_doc->m_EleSet.GetAllEleID(before, 0);
    AddSquare(*m_doc, 20, 100, 10, 0);
    m_doc->m_EleSet.GetAllEleID(after, 0);
    ASSERT_EQ(after.GetSize(), before.GetSize() + 1);
    m_doc->m_EleSet.AppendNewSelEleID((int)after[after.GetSize() - 1]);
    // The square's corners, y up, in ten-thousandths: from low to low + 10 mm.
    const auto square = [](long long low) {
        return std::set<std::pair<std::string, std::string>>{{Fixed(200000, 6), Fixed(low, 6)},
                                                             {Fixed(300000, 6), Fixed(low, 6)},
                                                             {Fixed(200000, 6), Fixed(low + 100000, 6)},
                                                             {Fixed(300000, 6), Fixed(low + 100000, 6)}};
    };
    EXPECT_EQ(edit->OnAlignChange(ID_ALIGN_PAGE_VCENTER), 1);
    ASSERT_EQ(edit->ExportDrawingFile(winport::WindowsPath(out)), 1);
    EXPECT_EQ(DxfPlaces(ReadText(out)), Joined(line, square(12345678 / 2 - 50000)));
    winport::user::OnNextModal(IDD_DLGMULTICOPY, [](CDialog& d) {
        winport::user::Click(&d, IDC_MULTICOPY_CHOICE + 1); // upwards, from the page's lower edge
        winport::user::Type(&d, IDC_MULTICOPY_COUNTX, "1");
        winport::user::Type(&d, IDC_MULTICOPY_GAPY, "0");
        winport::user::Click(&d, IDC_MULTICOPY_FILLY);
        winport::user::Click(&d, IDOK);
    });
    edit->OnEditMulticopy();
    ASSERT_EQ(edit->ExportDrawingFile(winport::WindowsPath(out)), 1);
    const std::set<std::pair<std::string, std::string>> filled = DxfPlaces(ReadText(out));
    EXPECT_TRUE(std::includes(filled.begin(), filled.end(), line.begin(), line.end()));
    const std::set<std::pair<std::string, std::string>> lowest = square(0);
    EXPECT_TRUE(std::includes(filled.begin(), filled.end(), lowest.begin(), lowest.end()));
    EXPECT_EQ(m_doc->m_PageSet.fSize[1], (float)1234.5678); // the page as stored
}

// A drawing reaching further below its stored page than the float's rounding is off the page: it is turned
// over on the page as stored, its lowest point written below it.
TEST_F(CutEdgesTest, ADrawingReachingFurtherPastItsPageIsTurnedOverOnThePageAsStored) {
    m_doc->m_PageSet.fSize[0] = 210;
    m_doc->m_PageSet.fSize[1] = (float)1234.5678;
    CRingArray rings;
    rings.AddLine(CDPoint(0, 0), CDPoint(100, 1234.6));
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = 0;
    const int index = MorGetGraphSet(&m_doc->m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    m_doc->m_EleSet.AddAnEle(MorGetGraphSetIndex(&m_doc->m_EleSet), index, 0, 0);
    EXPECT_EQ(m_doc->OutputPageRect(0).bottom, 1234.5677);
    std::unique_ptr<CEdit2DView> edit(static_cast<CEdit2DView*>(RUNTIME_CLASS(CEdit2DView)->CreateObject()));
    m_doc->AddView(edit.get());
    ASSERT_TRUE(edit->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                             AFX_IDW_PANE_FIRST + 1));
    const std::string path = m_native + "/out.dxf";
    ASSERT_EQ(edit->ExportDrawingFile(winport::WindowsPath(path)), 1);
    const std::string dxf = ReadText(path);
    EXPECT_NE(dxf.find("\r\n1234.567700\r\n"), std::string::npos);
    EXPECT_NE(dxf.find("\r\n-0.032300\r\n"), std::string::npos);
}

// ---- a place of no number in an outline: no cut file, and the user told which element and where

namespace {

// A 20 mm square at (l, t) whose second figure's end (a line's point 3) or, with unused, its point 1 (which
// a line is not drawn from) is v on the axis; its rectangle as the square's, as another program stored it.
void AddSquareWith(CEdit2DDoc& doc, double l, double t, int colour, int axis, double v, bool unused) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(l, t), CDPoint(l + 20, t + 20), 0);
    tagFIGURE f = rings.GetFigure(0, 1);
    ASSERT_EQ(f.type, FIG_LINE);
    CDPoint p = f.pt[unused ? 1 : 3];
    (axis == 0 ? p.x : p.y) = v;
    f.pt[unused ? 1 : 3] = p;
    rings.SetFigure(0, 1, f);
    CDRect rect(l, t, l + 20, t + 20);
    tagELEATTRIBUTE attr;
    attr.color = colour;
    const int index = MorGetGraphSet(&doc.m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    doc.m_EleSet.AddAnEle(MorGetGraphSetIndex(&doc.m_EleSet), index, 0, 0);
}

} // namespace

TEST_F(CutJobTest, AnOutlinePlaceOfNoNumberWritesNoCutFile) {
    WriteBlock(0, "");
    InstallProgram("Drelling2D");
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {std::nan(""), inf, -inf}) {
        for (int axis : {0, 1}) {
            SCOPED_TRACE(std::to_string(v) + (axis ? " y" : " x"));
            m_view.reset();
            m_doc->m_EleSet.RemoveAll();
            AddSquare(*m_doc, 10, 10, 20, 0);
            AddSquareWith(*m_doc, 50, 10, 0, axis, v, false);
            const std::string want = std::string("its outline's ") + (axis ? "y" : "x") + " is " +
                                     (std::isnan(v) ? "no number" : "infinite") +
                                     " (contour 1, figure 2). The cut job was not written.";
            {
                CCutGraphView& view = Make<CCutGraphView>();
                std::filesystem::remove(JobList("CutterJob.txt"));
                winport::user::ClearMessageBoxes();
                EXPECT_EQ(view.SendMessage(WM_PREPARECUTDATA, 0, 0), 0);
                const auto boxes = winport::user::MessageBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text.substr(0, 8), "Element ");
                EXPECT_NE(boxes[0].text.find(want), std::string::npos) << boxes[0].text;
                EXPECT_FALSE(std::filesystem::exists(JobList("CutterJob.txt")));
            }
            {
                CPlatGraphView& view = Make<CPlatGraphView>();
                tagPlatPara record{};
                record.nKind = 1;
                record.nCount = 1;
                view.SetColorRecords(&record, 1);
                winport::user::ClearMessageBoxes();
                CString name;
                CDRect out = view.GetRealOutputRect();
                EXPECT_EQ(view.PrepareCutData(name, out, nullptr), 0);
                EXPECT_TRUE(name.IsEmpty());
                const auto boxes = winport::user::MessageBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NE(boxes[0].text.find(want), std::string::npos) << boxes[0].text;
            }
        }
    }
}

// A value of no number where no cut file reads it (a line's middle point, an element of a colour the
// platform does not cut) refuses nothing.
TEST_F(CutJobTest, AnUnwrittenValueOfNoNumberRefusesNothing) {
    WriteBlock(0, "");
    InstallProgram("Drelling2D");
    AddSquare(*m_doc, 10, 10, 20, 0);
    AddSquareWith(*m_doc, 50, 10, 0, 0, std::nan(""), true);
    AddSquareWith(*m_doc, 90, 10, 1, 1, std::nan(""), false);
    CPlatGraphView& view = Make<CPlatGraphView>();
    tagPlatPara record{};
    record.nKind = 1;
    record.nCount = 1;
    view.SetColorRecords(&record, 1);
    winport::user::ClearMessageBoxes();
    CString name;
    CDRect out = view.GetRealOutputRect();
    ASSERT_EQ(view.PrepareCutData(name, out, nullptr), 1);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    const std::vector<uint8_t> bytes = ReadNative(Remember({Native(name)})[0]);
    EXPECT_EQ(IntAt(bytes, 240), 1);
    // Colour 0's two squares, each of its five points (closed), and the table of two records.
    EXPECT_EQ(bytes.size(), 244u + 240u + 2 * 5 * 8 + 2 * 28) << bytes.size();
}
