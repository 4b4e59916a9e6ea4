// Import and export of drawings through the edit view, and the open dialog with its preview.
#include "savecopies.h"
#include "editimport.h"
#include "filesizelimit.h"
#include "hostfixture.h"
#include "importlimits.h"
#include "ingestor.h"
#include "rasterkit.h"
#include "recordkeep.h"
#include "ringexport.h"
#include "unusualfiles.h"
#include "winport/diblimits.h"
#include "winport/openfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
};

// The host's main window, recording what the import tells it; it frees the pictures it is handed.
class ImportFrame : public CDesignHostFrame {
public:
    std::vector<Seen> seen;
    int Count(UINT message) const {
        int n = 0;
        for (const Seen& s : seen)
            n += s.message == message;
        return n;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_IMPORTPICTURE || message == WM_IMPORTDONE || message == WM_IMPORTCOLOR)
            seen.push_back({message, wParam});
        if (message == WM_IMPORTPICTURE) {
            GlobalFree((HGLOBAL)wParam);
            return 0;
        }
        return CDesignHostFrame::WindowProc(message, wParam, lParam);
    }
};

class ImportApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new ImportFrame; }
};

bool StartsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool Installed(const char* program) {
    struct stat st;
    return stat(program, &st) == 0;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    const int status = pclose(p);
    if (status != 0)
        out += "\nexit status " + std::to_string(status);
    return out;
}

class ImportExportTest : public DesignHostFixture<ImportApp, ImportFrame, CEdit2DView> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        winport::user::Reset();
        doc->m_PageSet.fSize[0] = 210;
        doc->m_PageSet.fSize[1] = 297;
        frame->m_nCurrColor = 5;
    }
    void TearDown() override {
        winport::user::Reset();
        DesignHostFixture::TearDown();
    }
    std::string Native(const std::string& name) const { return m_native + "/" + name; }
    CString Path(const std::string& name) const { return winport::WindowsPath(Native(name)); }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Native(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Outline rectangles carry 0.00001 mm of slack on each side.
    static constexpr double kSlack = 1e-4;
    // A stitch file: its head, a run of stitches from (0, 0) by +1 x, +9 y, +81 x (0.1 mm steps), the end.
    void PutStitches(const std::string& name) const {
        std::string bytes(DST_HEAD_BYTES, ' ');
        bytes += std::string("\x01\x00\x03\x20\x00\x03\x00\x00\x07\x00\x00\xF3", 12);
        Put(name, bytes);
    }
    int Elements() { return doc->m_EleSet.GetEleNumber(); }
    CDRect LastRect() {
        CDWordArray ids;
        doc->m_EleSet.GetAllEleID(ids, 0);
        return ids.GetSize() ? doc->m_EleSet.GetEleRect((int)ids[ids.GetSize() - 1]) : CDRect();
    }
    tagIMPORTFILEPARA Block22() {
        CString path;
        GetSystemParaFileName(path);
        tagIMPORTFILEPARA para{};
        EXPECT_TRUE(ReadSystemPara(path, SYSPARA_IMPORT_BLOCK, &para));
        return para;
    }
    void Choose(const CString& path, int filterIndex) {
        winport::user::FileDialogAnswer a;
        a.paths = {(const char*)path};
        a.filterIndex = filterIndex;
        winport::user::AnswerNextFileDialog(a);
    }
};

TEST(ImportKinds, FromTheExtensionOrTheChosenFilter) {
    const struct {
        const char* name;
        int filter;
        int kind;
    } cases[] = {
        {"C:\\a\\x.ps", 1, IMPORT_EPS},    {"x.Plt", 8, IMPORT_HPGL},     {"x.AI", 1, IMPORT_EPS},
        {"x.txt", 7, IMPORT_TEXT},         {"x.dxf", 1, IMPORT_DXF},      {"x.tif", 1, IMPORT_TIFF},
        {"x.jpg", 1, IMPORT_PICTURE},      {"x.tv5", 1, IMPORT_TV5},      {"x.TV6", 1, IMPORT_TV6},
        {"x.dst", 1, IMPORT_DST},          {"x.foo", 1, IMPORT_TEXT},     {"x.foo", 2, IMPORT_EPS},
        {"x.foo", 3, IMPORT_HPGL},         {"x.foo", 4, IMPORT_DST},      {"x.foo", 5, IMPORT_DXF},
        {"x.foo", 6, IMPORT_TV6},          {"x.foo", 7, IMPORT_PICTURE},  {"x.foo", 8, IMPORT_NONE},
        {"C:\\a.plt\\x", 3, IMPORT_HPGL},  {"C:\\a.plt\\x", 8, IMPORT_NONE}, {"x", 0, IMPORT_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetImportKind(c.name, c.filter), c.kind) << c.name << " " << c.filter;
    const struct {
        const char* name;
        int kind;
    } exports[] = {{"a.txt", EXPORT_TEXT}, {"a.EPS", EXPORT_EPS}, {"a.ai", EXPORT_EPS}, {"a", EXPORT_EPS},
                   {"a.Plt", EXPORT_HPGL}, {"a.dxf", EXPORT_DXF}, {"a.svg", EXPORT_EPS}, {"C:\\b.dxf\\a", EXPORT_EPS}};
    for (const auto& e : exports)
        EXPECT_EQ(GetExportKind(e.name), e.kind) << e.name;
}

// The whole command: the dialog starts where the last import was, the choice is remembered, the plot
// drawing stands with its top on the page's top edge, and the host hears of it.
TEST_F(ImportExportTest, APlotDrawingImportedStandsOnThePageTopAndIsRemembered) {
    Put("a.plt", "IN;SP1;PU400,400;PD800,400,800,1200;");
    CString sys;
    GetSystemParaFileName(sys);
    tagIMPORTFILEPARA last{};
    std::snprintf(last.szPath, sizeof last.szPath, "C:\\drawings\\old.dxf");
    last.nFilterIndex = 5;
    ASSERT_TRUE(WriteSystemPara(sys, SYSPARA_IMPORT_BLOCK, &last));

    Choose(Path("a.plt"), 3);
    view->OnFileImport();
    const auto dialogs = winport::user::CommonDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].initialDir, "C:\\drawings");
    EXPECT_EQ(dialogs[0].filterIndex, 5u);
    EXPECT_EQ(dialogs[0].templateName, FILEPREVIEW_TEMPLATE);
    EXPECT_EQ(dialogs[0].flags, (DWORD)(OFN_ENABLESIZING | OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK));

    ASSERT_EQ(Elements(), 1);
    const CDRect r = LastRect();
    EXPECT_NEAR(r.left, 0, kSlack);
    EXPECT_NEAR(r.bottom, 297, kSlack); // its top, y up
    EXPECT_NEAR(r.Width(), 10, kSlack);
    EXPECT_NEAR(r.Height(), 20, kSlack);
    CDWordArray ids;
    doc->m_EleSet.GetAllEleID(ids, 0);
    EXPECT_EQ(doc->m_EleSet.GetEleColorIndex((int)ids[0]), 5);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(frame->Count(WM_IMPORTDONE), 1);
    EXPECT_EQ(frame->Count(WM_IMPORTCOLOR), 1);

    const tagIMPORTFILEPARA stored = Block22();
    EXPECT_STREQ(stored.szPath, (const char*)Path("a.plt"));
    EXPECT_EQ(stored.nFilterIndex, 3);
    EXPECT_STREQ(stored.szExt, "PLT");
}

// A name whose extension names no kind is read by the chosen filter's kind; block 22 keeps the
// extension cut to its 15 characters.
TEST_F(ImportExportTest, AnUnknownExtensionIsReadByTheChosenFilter) {
    Put("notes.longextension1234", "plain text");
    Choose(Path("notes.longextension1234"), 1);
    view->OnFileImport();
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 1);
    EXPECT_STREQ(Block22().szExt, "LONGEXTENSION12");
    Put("plot.xyz", "IN;PU0,0;PD400,400;");
    Choose(Path("plot.xyz"), 3);
    view->OnFileImport();
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 2);
    EXPECT_EQ(frame->Count(WM_IMPORTDONE), 2);
}

TEST_F(ImportExportTest, StitchDrawingsArePlacedLikePlotDrawings) {
    PutStitches("b.dst");
    ASSERT_EQ(view->ImportDrawingFile(Path("b.dst"), IMPORT_DST), 1);
    const CDRect r = LastRect();
    EXPECT_NEAR(r.left, 0, kSlack);
    EXPECT_NEAR(r.bottom, 297, kSlack);
    EXPECT_NEAR(r.Width(), 8.2, kSlack);
    EXPECT_NEAR(r.Height(), 0.9, kSlack);
    // The first stitch ran along x at the lowest y: mirrored, it lies along the top edge.
    CRingArray rings;
    CDWordArray ids;
    doc->m_EleSet.GetAllEleID(ids, 0);
    doc->m_EleSet.GetRealGraphRing(rings, (int)ids[0]);
    EXPECT_NEAR(rings.GetFigure(0, 0).pt[0].y, 297, kSlack);
}

TEST_F(ImportExportTest, ImportsThatReadNothingSaySoAndChangeNothing) {
    Put("a.tv5", "anything");
    Put("bad.tv6", "not a design file at all");
    Put("a.xyz", "IN;PD100,100;");
    Put("empty.txt", "");
    const struct {
        std::string name;
        int filter;
    } cases[] = {{"a.tv5", 6}, {"bad.tv6", 6}, {"a.xyz", 8}, {"empty.txt", 1}, {"missing.plt", 3}, {"a.xyz", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winport::user::ClearMessageBoxes();
        Choose(Path(c.name), c.filter);
        view->OnFileImport();
        EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
    }
    EXPECT_EQ(Elements(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->Count(WM_IMPORTDONE), 0);
    // Cancel: no message, nothing stored.
    winport::user::ClearMessageBoxes();
    view->OnFileImport();
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

// A DXF drawing grows the page (its y axis turned about the page height) within the import limits; a
// file beyond them is refused, says why and changes nothing.
TEST_F(ImportExportTest, DxfImportsGrowThePageUpToTheLimitOrSayWhyNot) {
    Put("far.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n5\n20\n0\n11\n10\n21\n-999000\n0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(view->ImportDrawingFile(Path("far.dxf"), IMPORT_DXF), 1);
    EXPECT_NEAR(LastRect().top, 297, kSlack);
    EXPECT_NEAR(LastRect().bottom, 297 + 999000, 1e-6);
    EXPECT_EQ(doc->m_PageSet.fSize[0], 210);
    EXPECT_EQ(doc->m_PageSet.fSize[1], 999297);

    Put("bad.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1e300\n20\n0\n11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n");
    doc->SetModifiedFlag(FALSE);
    winport::user::ClearMessageBoxes();
    EXPECT_EQ(view->ImportDrawingFile(Path("bad.dxf"), IMPORT_DXF), 0);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find("bad.dxf was not imported: it holds a coordinate"),
              std::string::npos)
        << winport::user::MessageBoxes()[0].text;
    EXPECT_EQ(Elements(), 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_PageSet.fSize[1], 999297);
    EXPECT_LE(doc->m_PageSet.fSize[1], IMPORT_PAGE_LIMIT);
}

// A drawing taller than the page (read y up about the page height) goes down until its top lies on the
// page's top edge and the page grows below to hold it; a wide one grows the page to the right. Other
// elements stay where they were.
TEST_F(ImportExportTest, TallAndWideDrawingsGrowThePageToHoldThem) {
    AddLine(CDPoint(1, 1), CDPoint(9, 9));
    const struct {
        const char* name;
        std::string text;
        double width, height; // mm, the drawing's
    } cases[] = {
        {"tall.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n5\n20\n0\n11\n100\n21\n500\n0\nENDSEC\n0\nEOF\n", 210, 500},
        {"tall.eps", "%!PS\n14.17 0 moveto 283.46 1417.32 lineto stroke\n", 210, 500.0},
        {"wide.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n10\n11\n400\n21\n200\n0\nENDSEC\n0\nEOF\n", 400, 297},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc->m_PageSet.fSize[0] = 210;
        doc->m_PageSet.fSize[1] = 297;
        Put(c.name, c.text);
        winport::user::ClearMessageBoxes();
        ASSERT_EQ(view->ImportDrawingFile(Path(c.name), c.name[5] == 'e' ? IMPORT_EPS : IMPORT_DXF), 1);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        const CDRect r = LastRect();
        EXPECT_GE(r.top, -kSlack);
        EXPECT_LE(r.bottom, doc->m_PageSet.fSize[1] + 1e-3);
        EXPECT_LE(r.right, doc->m_PageSet.fSize[0] + 1e-3);
        EXPECT_NEAR(doc->m_PageSet.fSize[0], c.width, 0.01);
        EXPECT_NEAR(doc->m_PageSet.fSize[1], c.height, 0.01);
        if (c.height > 297) {
            // The drawing's lowest point (y 0 in the file) lies on the grown page's lower edge.
            EXPECT_NEAR(r.top, 0, 0.01);
            EXPECT_NEAR(r.bottom, c.height, 0.01);
        }
    }
    CDWordArray ids;
    doc->m_EleSet.GetAllEleID(ids, 0);
    ASSERT_EQ(ids.GetSize(), 4);
    const CDRect first = doc->m_EleSet.GetEleRect((int)ids[0]);
    EXPECT_NEAR(first.top, 1, kSlack);
    EXPECT_NEAR(first.bottom, 9, kSlack);
}

// Plot drawings grow the page as drawing files do: a tall one goes down to the page's top edge and the page
// grows below, a wide one grows it to the right. A drawing without a stored page (a new installation's)
// takes its plot on the A4 page the view shows, and keeps no page of its own while the plot fits it.
TEST_F(ImportExportTest, PlotDrawingsGrowThePageAndADrawingWithoutOneUsesTheViewsPage) {
    const struct {
        const char* name;
        const char* plot; // 40 plotter units to the millimetre
        bool stored;      // the drawing has a page (210 x 297) of its own
        double top, bottom, width, height; // the plot's place; the document's page afterwards
    } cases[] = {
        {"tall.plt", "IN;SP1;PU0,0;PD4000,16000;", true, 0, 400, 210, 400},
        {"wide.plt", "IN;SP1;PU0,0;PD16000,400;", true, 287, 297, 400, 297},
        {"small.plt", "IN;SP1;PU400,400;PD800,400,800,1200;", false, 277, 297, 0, 0},
        {"tall2.plt", "IN;SP1;PU0,0;PD4000,16000;", false, 0, 400, 210, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc->m_PageSet = tagDEFSIZE{};
        if (c.stored) {
            doc->m_PageSet.fSize[0] = 210;
            doc->m_PageSet.fSize[1] = 297;
        }
        Put(c.name, c.plot);
        ASSERT_EQ(view->ImportDrawingFile(Path(c.name), IMPORT_HPGL), 1);
        const CDRect r = LastRect();
        EXPECT_NEAR(r.left, 0, kSlack);
        EXPECT_NEAR(r.top, c.top, 0.01);
        EXPECT_NEAR(r.bottom, c.bottom, 0.01);
        EXPECT_NEAR(doc->m_PageSet.fSize[0], c.width, 0.01);
        EXPECT_NEAR(doc->m_PageSet.fSize[1], c.height, 0.01);
        const CDRect page = view->GetPageOutRect();
        EXPECT_NEAR(page.Width(), c.width > 0 ? c.width : 210, 0.01);
        EXPECT_NEAR(page.Height(), c.height > 0 ? c.height : 297, 0.01);
    }
}

// A DXF file with text and hatches comes in with a word of what was left out; one with only text says
// it holds no outline.
TEST_F(ImportExportTest, DxfEntitiesLeftOutAreNamed) {
    const std::string text = "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\nA\n";
    Put("t.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n9\n21\n9\n" + text + text +
                     "0\nHATCH\n8\n0\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n");
    Put("only.dxf", "0\nSECTION\n2\nENTITIES\n" + text + "0\nENDSEC\n0\nEOF\n");
    winport::user::ClearMessageBoxes();
    ASSERT_EQ(view->ImportDrawingFile(Path("t.dxf"), IMPORT_DXF), 1);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find(
                  "t.dxf was imported, but it left out 3 entities that the import does not read: 2 TEXT, 1 HATCH."),
              std::string::npos)
        << winport::user::MessageBoxes()[0].text;
    EXPECT_EQ(Elements(), 1);
    winport::user::ClearMessageBoxes();
    EXPECT_EQ(view->ImportDrawingFile(Path("only.dxf"), IMPORT_DXF), 0);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find("only.dxf was not imported: it holds no outline, only 1 entity"),
              std::string::npos)
        << winport::user::MessageBoxes()[0].text;
    EXPECT_EQ(Elements(), 1);
}

// A damaged older design file puts the drawing back as it was.
TEST_F(ImportExportTest, ADamagedOlderDesignFileLosesNothing) {
    AddLine(CDPoint(1, 1), CDPoint(9, 9));
    doc->m_HintLineSet.AddNewHintLine(40, 1, 0);
    const int guides = doc->m_HintLineSet.GetHintLineNumber(0) + doc->m_HintLineSet.GetHintLineNumber(1);
    ASSERT_EQ(guides, 1);
    CString path = Path("cut.tv6");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        doc->Serialize(ar);
    }
    std::string bytes = Read("cut.tv6");
    Put("cut.tv6", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(view->ImportDrawingFile(path, IMPORT_TV6), 0);
    EXPECT_EQ(Elements(), 1);
    EXPECT_EQ(doc->m_HintLineSet.GetHintLineNumber(0) + doc->m_HintLineSet.GetHintLineNumber(1), guides);
}

TEST_F(ImportExportTest, PicturesGoToTheHost) {
    HDIB dib = CreateNullDIB(4, 3, 2, RGB(0, 0, 0));
    ASSERT_NE(dib, nullptr);
    {
        const SIZE_T size = GlobalSize(dib);
        BITMAPFILEHEADER head{};
        head.bfType = 0x4D42;
        head.bfSize = (DWORD)(sizeof head + size);
        head.bfOffBits = sizeof head + sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
        std::string bytes((const char*)&head, sizeof head);
        bytes.append((const char*)GlobalLock(dib), size);
        GlobalUnlock(dib);
        GlobalFree(dib);
        Put("p.bmp", bytes);
    }
    EXPECT_EQ(view->ImportDrawingFile(Path("p.bmp"), IMPORT_PICTURE), 1);
    ASSERT_EQ(frame->Count(WM_IMPORTPICTURE), 1);
    EXPECT_EQ(frame->Count(WM_IMPORTDONE), 1);
    EXPECT_EQ(Elements(), 0);
    Put("bad.jpg", "\xFF\xD8\xFF\xE0 cut short");
    EXPECT_EQ(view->ImportDrawingFile(Path("bad.jpg"), IMPORT_PICTURE), 0);
    EXPECT_EQ(frame->Count(WM_IMPORTPICTURE), 1);
    // A picture beyond the limits (narrowed to 11 pixels here) is refused with its size and the limits.
    winport::user::ClearMessageBoxes();
    {
        const ScopedDibLimits limits(DibLimits{11, 1 << 20});
        EXPECT_EQ(view->ImportDrawingFile(Path("p.bmp"), IMPORT_PICTURE), 0);
    }
    EXPECT_EQ(frame->Count(WM_IMPORTPICTURE), 1);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(
        winport::user::MessageBoxes()[0].text,
        std::string((const char*)Path("p.bmp")) +
            " was not imported: its picture is 4 x 3 pixels at 1 bit a pixel; a picture may have at most "
            "11 pixels and 1 MB.");
    EXPECT_EQ(frame->Count(WM_IMPORTDONE), 1);
}

TEST_F(ImportExportTest, TextComesInAsOneBlockAtTheOrigin) {
    Put("t.txt", "first line\r\nsecond");
    ASSERT_EQ(view->ImportDrawingFile(Path("t.txt"), IMPORT_TEXT), 1);
    CString text;
    ASSERT_TRUE(doc->m_EleSet.GetTextSet()->GetTextPara(0, text));
    EXPECT_NE(std::string((const char*)text).find("second"), std::string::npos);
    ASSERT_EQ(view->ExportDrawingFile(Path("t2.txt")), 1);
    EXPECT_EQ(Read("t2.txt").substr(0, 10), "first line");
}

// An export over a file the user has, on a disk that takes only part of it: every kind says the file could
// not be written and leaves the file that was there byte for byte, with nothing beside it.
TEST_F(ImportExportTest, AnExportThatFailsPartWayLeavesTheFileThatWasThere) {
    for (int i = 0; i < 20; ++i)
        AddLine(CDPoint(10 + i, 20), CDPoint(300, 400 - i));
    Put("t.txt", "first line\r\n" + std::string(200, 'x'));
    ASSERT_EQ(view->ImportDrawingFile(Path("t.txt"), IMPORT_TEXT), 1);
    const std::string old = "the user's own file";
    for (const char* name : {"mine.txt", "mine.ai", "mine.plt", "mine.dxf"}) {
        for (const rlim_t disk : {rlim_t(0), rlim_t(40)}) {
            Put(name, old);
            winport::user::ClearMessageBoxes();
            int written = -1;
            {
                FileSizeLimit limit(disk);
                written = view->ExportDrawingFile(Path(name));
            }
            EXPECT_EQ(written, 0) << name << " " << disk;
            EXPECT_EQ(Read(name), old) << name << " " << disk;
            EXPECT_EQ(qdtest::SaveCopiesBeside(Native(name)), 0) << name << " " << disk;
            const auto boxes = winport::user::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << name << " " << disk;
            EXPECT_NE(boxes[0].text.find("could not be written"), std::string::npos) << boxes[0].text;
        }
        ASSERT_EQ(view->ExportDrawingFile(Path(name)), 1) << name;
        EXPECT_NE(Read(name), old) << name;
    }
}

// Plot and stitch files with a place past the import's bound (1 000 000 mm), named or reached by relative
// moves or stitches, and a plot wider than the bound, are refused whole with the reason: the drawing, its
// page and its modified mark stay as they were, and the host hears of no import. A plot at the bound comes in.
TEST_F(ImportExportTest, PlotAndStitchFilesPastTheImportBoundAreRefusedWhole) {
    AddLine(CDPoint(1, 1), CDPoint(9, 9));
    doc->SetModifiedFlag(FALSE);
    std::string relative = "IN;SP1;PU0,0;PR;PD";
    for (int i = 0; i < 40; i++)
        relative += std::string(i ? "," : "") + "400000000000000,0"; // 1e13 mm a move
    relative += ";";
    // Stitch jumps of +121 x (12.1 mm) that add up to 1.09 km, then a stitch.
    std::string stitches(DST_HEAD_BYTES, ' ');
    for (int i = 0; i < 90083; i++)
        stitches += std::string("\x05\x05\x87", 3); // +1 +9, +3 +27, +81, a jump
    stitches += std::string("\x01\x00\x03\x00\x00\xF3", 6);
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"a.plt", "IN;SP1;PU0,0;PD16000000000000000,0;", IMPORT_COORD_REFUSAL},        // 4e14 mm
        {"b.plt", "IN;SP1;PU0,0;PD40000000000000000,0;", IMPORT_COORD_REFUSAL},        // 1e15 mm
        {"c.plt", "IN;SP1;PU0,0;PD0,4000000000000000000000;", IMPORT_COORD_REFUSAL},   // 1e20 mm
        {"d.plt", relative, IMPORT_COORD_REFUSAL},                                      // 4e14 mm by 40 moves
        {"e.plt", "IN;SP1;PU-39999999,0;PD39999999,0;", IMPORT_EXTENT_REFUSAL},         // 2e6 mm wide
        {"f.dst", stitches, IMPORT_COORD_REFUSAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.name, c.bytes);
        winport::user::ClearMessageBoxes();
        EXPECT_EQ(view->ImportDrawingFile(Path(c.name), c.name[2] == 'd' ? IMPORT_DST : IMPORT_HPGL), 0);
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::string((const char*)Path(c.name)) + " was not imported: " + c.why + ".");
        EXPECT_EQ(Elements(), 1);
        EXPECT_EQ(doc->m_PageSet.fSize[0], 210);
        EXPECT_EQ(doc->m_PageSet.fSize[1], 297);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(frame->Count(WM_IMPORTDONE), 0);
    }
    // At the bound: a line 1 000 000 mm long comes in and the page grows to hold it.
    Put("g.plt", "IN;SP1;PU0,0;PD40000000,0;");
    winport::user::ClearMessageBoxes();
    ASSERT_EQ(view->ImportDrawingFile(Path("g.plt"), IMPORT_HPGL), 1);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(Elements(), 2);
    EXPECT_EQ(doc->m_PageSet.fSize[0], 1e6f);
}

// A drawing moved far out is exported whole where the format holds its places (DXF and EPS: any finite
// number; a plot: 32-bit plotter units, 40 to the millimetre, so about 53 687 091 mm) and refused whole
// where it does not: the user is told why and the file the user had under that name stays byte for byte,
// with nothing left beside it.
TEST_F(ImportExportTest, AnExportThatCannotHoldAPlaceLeavesTheUsersFile) {
    const int id = AddLine(CDPoint(10, 20), CDPoint(30, 40));
    const std::string old = "IN;SP1;PU0,0;PD400,400;the user's earlier plot";
    double moved = 0;
    for (const double move : {5e7, 1e8, 4e14}) {
        SCOPED_TRACE(move);
        ASSERT_GE(doc->m_EleSet.MoveEleOnDecimals(id, CDPoint(move - moved, 0)), 0);
        moved = move;
        for (const char* name : {"far.plt", "far.dxf", "far.eps"}) {
            SCOPED_TRACE(name);
            Put(name, old);
            winport::user::ClearMessageBoxes();
            const bool plot = name[4] == 'p';
            const bool holds = !plot || move * HPGL_UNITS_PER_MM <= HPGL_MAX_UNITS;
            ASSERT_EQ(view->ExportDrawingFile(Path(name)), holds ? 1 : 0);
            EXPECT_EQ(qdtest::SaveCopiesBeside(Native(name)), 0);
            const std::string got = Read(name);
            if (!holds) {
                EXPECT_EQ(got, old);
                const auto boxes = winport::user::MessageBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, std::string((const char*)Path(name)) +
                                             " was not written: a point of the drawing is not a number or lies more "
                                             "than 53687091 mm from the plot's origin, past its 32-bit plotter "
                                             "units. The file was left as it was.");
                continue;
            }
            EXPECT_TRUE(winport::user::MessageBoxes().empty());
            // Both ends of the line, at their places.
            char x0[64], x1[64];
            if (plot) {
                std::snprintf(x0, sizeof x0, "PU%.0f,", (10 + move) * 40);
                std::snprintf(x1, sizeof x1, "PD%.0f,", (30 + move) * 40);
            } else if (name[5] == 'x') {
                std::snprintf(x0, sizeof x0, "\r\n10\r\n%.6f\r\n", 10 + move);
                std::snprintf(x1, sizeof x1, "\r\n10\r\n%.6f\r\n", 30 + move);
            } else {
                // Points, on the decimals the body writes: read back as numbers.
                for (const auto& [op, mm] : {std::pair{" moveto", 10 + move}, std::pair{" lineto", 30 + move}}) {
                    const size_t end = got.find(op);
                    ASSERT_NE(end, std::string::npos) << op << "\n" << got;
                    const size_t start = got.rfind('\n', end) + 1;
                    EXPECT_NEAR(std::strtod(got.c_str() + start, nullptr), mm * 72 / 25.4, mm * 1e-12) << op;
                }
                continue;
            }
            EXPECT_NE(got.find(x0), std::string::npos) << x0 << "\n" << got;
            EXPECT_NE(got.find(x1), std::string::npos) << x1 << "\n" << got;
        }
    }
}

// Heads and trails, and a drawing written as EPS or DXF that comes back in grows the page and fits it.
TEST_F(ImportExportTest, ExportsFrameTheBodyAndReadBackGrowingThePage) {
    AddLine(CDPoint(10, 20), CDPoint(300, 400));
    ASSERT_EQ(view->ExportDrawingFile(Path("a.ai")), 1);
    ASSERT_EQ(view->ExportDrawingFile(Path("noext")), 1);
    ASSERT_EQ(view->ExportDrawingFile(Path("a.plt")), 1);
    ASSERT_EQ(view->ExportDrawingFile(Path("a.dxf")), 1);
    const std::string eps = Read("a.ai");
    // y up: the line from (10, 20) to (300, 400) on the 297 mm page runs from (10, 277) to (300, -103).
    EXPECT_TRUE(StartsWith(eps, "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 28 -293 851 786\r\n")) << eps;
    EXPECT_NE(eps.find("%%EndProlog\r\n0.000 0.000 0.000 1.000 K\r\n0.215 w\r\n"), std::string::npos);
    EXPECT_TRUE(EndsWith(eps, "\r\ns\r\nshowpage\r\n%%Trailer\r\n%%EOF\r\n")) << eps;
    EXPECT_EQ(Read("noext"), eps);
    const std::string plt = Read("a.plt");
    EXPECT_TRUE(StartsWith(plt, "IN;\r\nPA;\r\nSP1;\r\nPU0,0;\r\n")) << plt;
    EXPECT_TRUE(EndsWith(plt, "PD12000,-4120;\r\nPU0,0;\r\nSP0;\r\n")) << plt;
    const std::string dxf = Read("a.dxf");
    EXPECT_TRUE(StartsWith(dxf, "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n")) << dxf;
    EXPECT_TRUE(EndsWith(dxf, "0\r\nSEQEND\r\n5\r\n42d\r\n8\r\n0\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n")) << dxf;

    for (const char* name : {"a.ai", "a.dxf"}) {
        SCOPED_TRACE(name);
        // Read back into a page of the size it was written from.
        doc->m_PageSet.fSize[0] = 210;
        doc->m_PageSet.fSize[1] = 297;
        const double before = view->GetScale();
        ASSERT_EQ(view->ImportDrawingFile(Path(name), name[2] == 'a' ? IMPORT_EPS : IMPORT_DXF), 1);
        EXPECT_NEAR(doc->m_PageSet.fSize[0], 300, 1e-3);
        // The line comes back where it was (y up in the file, turned back for a page of the same height).
        EXPECT_NEAR(doc->m_PageSet.fSize[1], 400, 1e-3);
        const CDRect r = LastRect();
        EXPECT_NEAR(r.left, 10, 1e-3);
        EXPECT_NEAR(r.top, 20, 1e-3);
        EXPECT_NEAR(r.bottom, 400, 1e-3);
        EXPECT_LT(view->GetScale(), before); // fitted to the larger page
        view->SetNewScale(before);
    }
}

// An EPS that Ghostscript refuses, or whose coordinates are out of bounds, says so and adds nothing.
TEST_F(ImportExportTest, RefusedPostScriptSaysSoAndAddsNothing) {
    Put("bad.eps", "%!PS-Adobe-3.0 EPSF-3.0\n0 0 moveto 9 9 lineto stroke { unclosed\n");
    Put("far.eps", "%!PS\n0 0 moveto 1e30 0 lineto stroke\n");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"bad.eps", "bad.eps was not imported: the PostScript interpreter stopped on an error in it."},
                 {"far.eps", "far.eps was not imported: it holds a coordinate that is not finite or lies beyond"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winport::user::ClearMessageBoxes();
        EXPECT_EQ(view->ImportDrawingFile(Path(c.name), IMPORT_EPS), 0);
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        EXPECT_NE(winport::user::MessageBoxes()[0].text.find(c.why), std::string::npos)
            << winport::user::MessageBoxes()[0].text;
    }
    EXPECT_EQ(Elements(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NEAR(doc->m_PageSet.fSize[0], 210, 1e-3);
}

// An HPGL export read back by the plot import (which turns plot files over) stands upright again: the
// drawing comes back unmirrored, only moved to where the plot import puts drawings.
TEST_F(ImportExportTest, AnHpglExportReadBackIsUpright) {
    AddLine(CDPoint(10, 20), CDPoint(200, 280));
    AddLine(CDPoint(5, 5), CDPoint(50, 5));
    ASSERT_EQ(view->ExportDrawingFile(Path("u.plt")), 1);
    ASSERT_EQ(view->ImportDrawingFile(Path("u.plt"), IMPORT_HPGL), 1);
    CDWordArray ids;
    doc->m_EleSet.GetAllEleID(ids, 0);
    ASSERT_EQ(ids.GetSize(), 3);
    CRingArray rings;
    doc->m_EleSet.GetRealGraphRing(rings, (int)ids[2]);
    ASSERT_EQ(rings.GetRingNumbers(), 2);
    // Placed with its left side on x = 0 and its lowest point on the page's lower edge: moved by
    // (-5, 297 - 280).
    const CDPoint shift(-5, 17);
    const CDPoint expected[2][2] = {{CDPoint(10, 20), CDPoint(200, 280)}, {CDPoint(5, 5), CDPoint(50, 5)}};
    for (int r = 0; r < 2; r++) {
        const tagFIGURE f = rings.GetFigure(r, 0);
        EXPECT_NEAR(f.pt[0].x, expected[r][0].x + shift.x, 0.05) << r;
        EXPECT_NEAR(f.pt[0].y, expected[r][0].y + shift.y, 0.05) << r;
        EXPECT_NEAR(f.pt[3].x, expected[r][1].x + shift.x, 0.05) << r;
        EXPECT_NEAR(f.pt[3].y, expected[r][1].y + shift.y, 0.05) << r;
    }
}

TEST_F(ImportExportTest, OtherProgramsReadTheExports) {
    AddLine(CDPoint(10, 20), CDPoint(200, 280));
    AddLine(CDPoint(5, 5), CDPoint(50, 5));
    ASSERT_EQ(view->ExportDrawingFile(Path("o.eps")), 1);
    ASSERT_EQ(view->ExportDrawingFile(Path("o.dxf")), 1);
    ASSERT_EQ(view->ExportDrawingFile(Path("o.plt")), 1);
    // The readers come with scripts/install-deps; a missing one fails here instead of passing unchecked.
    ASSERT_TRUE(Installed("/usr/bin/gs"));
    ASSERT_TRUE(Installed("/usr/bin/python3"));
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c 'import ezdxf'"), "") << "python3-ezdxf";
    ASSERT_TRUE(Installed("/usr/bin/hp2xx"));
    // Ghostscript draws the EPS on its own (no showpage of ours added), upright: its box is the drawing's,
    // y up, and its picture of the page (2 pixels a millimetre, row 0 at the top) is dark where the
    // project draws the lines and blank where their mirror image would be.
    {
        const std::string out =
            RunCommand("/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + Native("o.eps") + "'");
        double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        const size_t at = out.find("%%HiResBoundingBox:");
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
        const double pt = 72 / 25.4;
        EXPECT_NEAR(x0, 5 * pt, 0.5);
        EXPECT_NEAR(x1, 200 * pt, 0.5);
        EXPECT_NEAR(y0, (297 - 280) * pt, 0.5);
        EXPECT_NEAR(y1, (297 - 5) * pt, 0.5);
    }
    {
        RunCommand("/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r50.8 -g420x594 -sOutputFile='" +
                   Native("o.pgm") + "' '" + Native("o.eps") + "'");
        const std::string pgm = Read("o.pgm");
        // A P5 head (with Ghostscript's comment line), then the pixels, one byte each.
        ASSERT_TRUE(StartsWith(pgm, "P5") && pgm.size() > 420 * 594) << pgm.substr(0, 40);
        const size_t pixels = pgm.size() - 420 * 594;
        // Dark within a pixel of the page point (x, y) mm.
        auto dark = [&](double x, double y) {
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    const int c = (int)std::lround(2 * x) + dx, r = (int)std::lround(2 * y) + dy;
                    if (c >= 0 && c < 420 && r >= 0 && r < 594 && (unsigned char)pgm[pixels + (size_t)(r * 420 + c)] < 128)
                        return true;
                }
            return false;
        };
        for (double t = 0.1; t < 1; t += 0.2) {
            SCOPED_TRACE(t);
            EXPECT_TRUE(dark(10 + 190 * t, 20 + 260 * t));
            EXPECT_TRUE(dark(5 + 45 * t, 5));
            EXPECT_FALSE(dark(5 + 45 * t, 292));
        }
    }
    // The DXF holds the vertices y up: (x, 297 - y).
    {
        const std::string out = RunCommand("/usr/bin/python3 -c \"import sys, ezdxf; "
                                           "[print('%.3f %.3f' % (v.dxf.location.x, v.dxf.location.y)) "
                                           "for p in ezdxf.readfile(sys.argv[1]).modelspace().query('POLYLINE') "
                                           "for v in p.vertices]\" '" +
                                           Native("o.dxf") + "'");
        EXPECT_EQ(out, "10.000 277.000\n200.000 17.000\n5.000 292.000\n50.000 292.000\n");
    }
    // hp2xx's picture of the plot (a bitmap, row 0 at the top) has the short line, the row with the most
    // dark pixels, in its upper half, as the project draws it.
    {
        const std::string out = RunCommand("cd '" + m_native + "' && /usr/bin/hp2xx -q -m pbm -f o.pbm o.plt");
        EXPECT_EQ(out.find("exit status"), std::string::npos) << out;
        EXPECT_EQ(out.find("rror"), std::string::npos) << out;
        const std::string pbm = Read("o.pbm");
        int width = 0, height = 0, skip = 0;
        ASSERT_EQ(std::sscanf(pbm.c_str(), "P4 %d %d%n", &width, &height, &skip), 2);
        const size_t rowBytes = (size_t)(width + 7) / 8, start = (size_t)skip + 1;
        ASSERT_EQ(pbm.size(), start + rowBytes * (size_t)height);
        int bestRow = -1, best = 0;
        for (int r = 0; r < height; r++) {
            int n = 0;
            for (size_t b = 0; b < rowBytes; b++)
                n += __builtin_popcount((unsigned char)pbm[start + (size_t)r * rowBytes + b]);
            if (n > best)
                best = n, bestRow = r;
        }
        EXPECT_LT(bestRow, height / 2) << bestRow << " of " << height;
    }
}

// The picture dialog: the hook centres the dialog over its owner, ticks the preview box and paints the
// frame for each file the user selects while the box is ticked.
TEST_F(ImportExportTest, ThePreviewFollowsTheSelection) {
    Put("p.plt", "IN;PU0,0;PD4000,0,4000,4000,0,0;");
    Put("q.plt", "IN;PU0,0;PD4000,4000;");
    auto darkPixels = [](HWND frameWnd) {
        CDC* dc = CDC::FromHandle(::GetDC(frameWnd));
        RECT r;
        ::GetClientRect(frameWnd, &r);
        int n = 0;
        for (int y = 1; y < r.bottom - 1; y++)
            for (int x = 1; x < r.right - 1; x++)
                n += dc->GetPixel(x, y) == RGB(0, 0, 0);
        ::ReleaseDC(frameWnd, dc->GetSafeHdc());
        return n;
    };
    int step = 0;
    std::vector<int> painted;
    winport::user::FileDialogAnswer a;
    a.paths = {Native("p.plt")};
    a.selections = {Native("p.plt"), Native("q.plt")};
    a.afterSelection = [&](HWND hook, const std::string&) {
        HWND open = ::GetParent(hook);
        RECT o, f;
        ::GetWindowRect(open, &o);
        ::GetWindowRect(frame->m_hWnd, &f);
        EXPECT_NEAR((o.left + o.right) / 2.0, (f.left + f.right) / 2.0, 1);
        EXPECT_NEAR((o.top + o.bottom) / 2.0, (f.top + f.bottom) / 2.0, 1);
        HWND preview = ::GetDlgItem(hook, IDC_FILEPREVIEW_FRAME);
        ASSERT_NE(preview, nullptr);
        painted.push_back(darkPixels(preview));
        if (step++ == 0) {
            EXPECT_EQ(::IsDlgButtonChecked(hook, IDC_FILEPREVIEW_CHECK), (UINT)BST_CHECKED);
            CDC* dc = CDC::FromHandle(::GetDC(preview));
            RECT r;
            ::GetClientRect(preview, &r);
            dc->FillSolidRect(&r, RGB(255, 255, 255));
            ::ReleaseDC(preview, dc->GetSafeHdc());
            ::CheckDlgButton(hook, IDC_FILEPREVIEW_CHECK, BST_UNCHECKED);
        }
    };
    winport::user::AnswerNextFileDialog(a);
    EXPECT_EQ(DlgOpenImageFileWithPreview(frame->m_hWnd), CString(Native("p.plt").c_str()));
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_GT(painted[0], 100); // the square's outline
    EXPECT_EQ(painted[1], 0);   // the box was unticked: nothing painted
    EXPECT_EQ(DlgOpenImageFileWithPreview(frame->m_hWnd), CString());
}

TEST_F(ImportExportTest, ATextPreviewShowsOnlyItsFirst128Bytes) {
    std::string text;
    for (int i = 0; i < 300; i++)
        text += (char)('a' + i % 26);
    Put("long.txt", text);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bm;
    bm.CreateBitmap(200, 100, 1, 32, nullptr);
    dc.SelectObject(&bm);
    dc.StartRecording(FALSE);
    DRAWITEMSTRUCT item{};
    item.hDC = dc.GetSafeHdc();
    item.rcItem = RECT{0, 0, 200, 100};
    CString path = Path("long.txt");
    DrawFilePreview(path, &item);
    std::vector<std::string> texts;
    bool framed = false;
    for (const DcCall& c : dc.GetRecordedCalls()) {
        framed = framed || c.name == "Rectangle";
        if (c.name == "DrawText")
            texts.push_back(c.text);
    }
    EXPECT_TRUE(framed);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], text.substr(0, FILEPREVIEW_TEXT_BYTES));
}

} // namespace

// A named pipe or an over-sized file chosen as an import, of every kind: refused at once with the reason,
// nothing added, the document left unmodified. Before, a pipe blocked the program for ever and an 8 GiB
// text ended it with an uncaught std::bad_alloc. The large file is sparse (it takes no room on the disk).
TEST_F(ImportExportTest, PipesAndOversizedFilesOfEveryKindAreRefusedWithTheReason) {
    ASSERT_TRUE(qdtest::MakeFifo(Native("pipe")));
    ASSERT_TRUE(qdtest::MakeSparseFile(Native("huge"), off_t(8) << 30));
    const qdtest::HangGuard guard(60);
    const std::string pipe = "it is not a file but a folder, a pipe or a device.";
    // A picture file may hold twice the bytes a picture may have (about 4 GiB here).
    ASSERT_LT(ImageFileMaxBytes(), 8ull << 30);
    const std::string pictureTooLarge = std::string(winport::WholeFileRefusal(
                                            winport::WholeFile::TooLarge, ImageFileMaxBytes(), "an import")) +
                                        ".";
    const struct {
        int kind;
        const char* tooLarge; // the reason the 8 GiB file gives
    } kinds[] = {
        {IMPORT_TEXT, "it is larger than 256 KiB, the most a text import reads."},
        {IMPORT_EPS, "it is larger than 256 MiB, the most an import reads."},
        {IMPORT_DXF, "it is larger than 256 MiB, the most an import reads."},
        {IMPORT_HPGL, "it is larger than 256 MiB, the most an import reads."},
        {IMPORT_DST, "it is larger than 256 MiB, the most an import reads."},
        {IMPORT_TV6, "it is larger than 256 MiB, the most an import reads."},
        {IMPORT_TIFF, pictureTooLarge.c_str()},
        {IMPORT_PICTURE, pictureTooLarge.c_str()},
    };
    for (const auto& k : kinds) {
        for (const auto& [name, why] : {std::pair<std::string, std::string>{"pipe", pipe}, {"huge", k.tooLarge}}) {
            SCOPED_TRACE(std::to_string(k.kind) + " " + name);
            winport::user::ClearMessageBoxes();
            EXPECT_EQ(view->ImportDrawingFile(Path(name), k.kind), 0);
            ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
            EXPECT_EQ(winport::user::MessageBoxes()[0].text,
                      std::string((const char*)Path(name)) + " was not imported: " + why);
        }
    }
    EXPECT_EQ(Elements(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->Count(WM_IMPORTDONE), 0);
    struct stat st {};
    ASSERT_EQ(stat(Native("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Text that memory cannot hold is refused with a message, not the end of the program; text at the limit
// still comes in whole.
TEST_F(ImportExportTest, TextBeyondMemoryIsRefusedAndTextAtTheLimitComesIn) {
    Put("short.txt", "ABC");
    winport::user::ClearMessageBoxes();
    winport::FailWholeFileMemoryForTests(true);
    EXPECT_EQ(view->ImportDrawingFile(Path("short.txt"), IMPORT_TEXT), 0);
    winport::FailWholeFileMemoryForTests(false);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text,
              std::string((const char*)Path("short.txt")) + " was not imported: it needs more memory than there is.");
    EXPECT_EQ(Elements(), 0);
    EXPECT_FALSE(doc->IsModified());

    Put("limit.txt", std::string(TEXT_IMPORT_MAX_BYTES, 'A'));
    winport::user::ClearMessageBoxes();
    EXPECT_EQ(view->ImportDrawingFile(Path("limit.txt"), IMPORT_TEXT), 1);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(Elements(), 1);
}
