// The cut files of the cutter and platform output views, their job lists and the hand-over to the
// output programs (a recording stand-in of testing/ in the programs' place).
#include "cutgraphset.h"
#include "cutgraphview.h"
#include "edit2ddoc.h"
#include "flatcanvasres_ids.h"
#include "outputpanels.h"
#include "platgraphview.h"
#include "syspara.h"
#include "winport/scripted_user.h"
#include "zoomviewfixture.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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
