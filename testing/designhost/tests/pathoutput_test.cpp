// The job output of the tool-path design view in a design host: the laser job with its header, its
// settings file and its delivery (device tool bar or the controller's removable drive), the machine
// paths and the machine job, and the device sheets, with the document's real path manager, the real
// writers and a simulated USB controller.
#include "savecopies.h"
#include "../../../toolroute/tests/devicetestkit.h" // before the host: it declares the host messages

#include "dlgmachinepath.h"
#include "dlgeditcmd.h"
#include "entryexit.h"
#include "editcmdids.h"
#include "tooldlgids.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "filesizelimit.h"
#include "hostfixture.h"
#include "killedsave.h"
#include "imageset.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "movectrlsheet.h"
#include "outsetpages.h"
#include "pagecopyadjustdist.h"
#include "pathhostkit.h"
#include "pathmanager.h"
#include "rasterdib.h"
#include "recfile.h"
#include "sheetdeviceset.h"
#include "tableset.h"
#include "textbarmessages.h"
#include "textset.h"
#include "usbconfigpages.h"
#include "routerdlgids.h"
#include "tbarusbdevslct.h"
#include "usbdevreport.h"
#include "viewpathdesign.h"
#include "winport/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The main window: hands out the test's device tool bar and connection when it has them.
class OutFrame : public CDesignHostFrame {
public:
    CTBarUSBDevSlct* bar = nullptr;
    CUSBDevCnnt* cnnt = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GET_USB_DEV_CNNT) {
            if (wParam && bar)
                *reinterpret_cast<CTBarUSBDevSlct**>(wParam) = bar;
            if (lParam && cnnt)
                *reinterpret_cast<CUSBDevCnnt**>(lParam) = cnnt;
            return bar || cnnt ? 1 : 0;
        }
        return CDesignHostFrame::WindowProc(message, wParam, lParam);
    }
};

class OutApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new OutFrame; }
    CRuntimeClass* DesignViewClass() override { return RUNTIME_CLASS(CViewPathDesign); }
};

// The view with its delivery steps opened to the tests.
class OpenView : public CViewPathDesign {
public:
    using CViewPathDesign::CollectOutputIds;
    using CViewPathDesign::DeliverToDrive;
    using CViewPathDesign::OnWMPartFill;
};

constexpr char kDrive = 'R';

// What the user sets on the output sheet.
struct SheetAnswer {
    int copies = 1;
    float xDistance = 2, yDistance = 3;
    int targetKind = 2; // the removable drive
    int scope = 0;
    CString layers; // the scope page's layer text
    int layerMask = 0;
    int thirdFlag = 0;
    int referenceCode = 0;
    int immediate = 0;
    int firstFlag = 0;
    CString fileName; // empty keeps the view's
    int stdText = 0;
    std::vector<CString> backups;
    int backupChoice = -1;
};

class PathOutputTest : public DesignHostFixture<OutApp, OutFrame, OpenView> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        winport::user::Reset();
        // The output pages and path dialogs come from the tool-path resource library.
        fs::create_directories(m_native + "/chs");
        const fs::path built = fs::read_symlink("/proc/self/exe").parent_path();
        fs::copy_file(built / "chs/libtoolrouteres.so", m_native + "/chs/libtoolrouteres.so");
        m_res = LoadLibrary(winport::GetProgramFolder() + "chs\\toolrouteres.dll");
        ASSERT_NE(m_res, nullptr);
        m_oldRes = AfxGetResourceHandle();
        AfxSetResourceHandle(m_res);
        // Temporary files in a folder of the test.
        const char* tmp = getenv("TMPDIR");
        m_oldTmp = tmp ? tmp : "";
        fs::create_directories(m_native + "/tmp");
        setenv("TMPDIR", (m_native + "/tmp").c_str(), 1);
        // The controller's removable drive.
        fs::create_directories(m_native + "/drive");
        winport::SetFakeDrive(kDrive, (m_native + "/drive").c_str(), DRIVE_REMOVABLE, CNC_DRIVE_SERIAL);
        // A simulated USB laser controller, open.
        tagDEVICEPARA dev = devicetest::LaserDevice();
        tagSPEEDPARA first = devicetest::LaserSpeed(), second = devicetest::LaserSpeed();
        WORD block[DEV_PARA_WORDS];
        FillDevPara(block, dev, first, second);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(block);
        m_sim->SetParaBlock(std::vector<BYTE>(bytes, bytes + sizeof block));
        RegisterUsbDevice(devicetest::kUsbPath, m_sim);
        m_cnnt.SetCurrentPortType(DEV_PORT_USB);
        m_cnnt.SetNewDeviceName(devicetest::kUsbPath, 0);
        ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
        frame->cnnt = &m_cnnt;
    }
    void TearDown() override {
        if (frame) {
            frame->cnnt = nullptr;
            frame->bar = nullptr;
        }
        m_cnnt.CloseUSBDevice();
        RegisterUsbDevice(devicetest::kUsbPath, nullptr);
        winport::RemoveFakeDrive(kDrive);
        if (m_res) {
            AfxSetResourceHandle(m_oldRes);
            FreeLibrary(m_res);
        }
        if (m_oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        winport::user::Reset();
        DesignHostFixture::TearDown();
    }

    CPathManager& Paths() { return *doc->m_EleSet.GetPathManager(); }
    CEleSet& Set() { return doc->m_EleSet; }

    // A square element with a laser cut path on the layer.
    int AddCutSquare(CDPoint corner, double side, int layer) {
        CRingArray rings;
        rings.AddRectangle(corner, CDPoint(corner.x + side, corner.y + side), 0);
        const int id = AddElement(rings);
        auto* path = new CLaserCutPath(id, 1);
        path->SetLayerID(layer);
        CRingArray outline;
        Set().GetRealPureGraphRing(outline, id);
        path->Calc(id, outline);
        Paths().AddNewPath(path);
        return id;
    }

    // A selected square with a router cut path that the cut command made.
    void AddMachineCutSquare() {
        CRingArray rings;
        rings.AddRectangle(CDPoint(10, 10), CDPoint(40, 40), 0);
        Set().AppendNewSelEleID(AddElement(rings));
        winport::user::OnNextModal<CDlgMachineCut>([](CDlgMachineCut& d) { d.EndDialog(IDOK); });
        view->OnMachinePathCut();
    }

    // The next output sheet is answered with these settings and OK.
    void AnswerSheet(const SheetAnswer& a) {
        winport::user::OnNextModal<CPropertySheet>([a](CPropertySheet& sheet) {
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                CPropertyPage* page = sheet.GetPage(i);
                if (auto* device = dynamic_cast<CPageOutDevice*>(page)) {
                    device->m_nDeviceKind = a.targetKind;
                    device->m_bSendOption = a.immediate;
                    device->m_bStdTextOut = a.stdText;
                    device->m_TextSet.nType = 0; // G-code
                    if (!a.fileName.IsEmpty())
                        device->m_strFileName = a.fileName;
                    device->m_BkPaths.RemoveAll();
                    for (const CString& b : a.backups)
                        device->m_BkPaths.Add(b);
                    device->m_nBkSlct = a.backupChoice;
                    device->m_bBackup = a.backupChoice >= 0;
                } else if (auto* scope = dynamic_cast<CPageOutScope*>(page)) {
                    scope->m_nScope = a.scope;
                    scope->m_bOption2 = a.layerMask;
                    if (!a.layers.IsEmpty())
                        scope->m_strLayers = a.layers;
                } else if (auto* pos = dynamic_cast<CPageOutPosSet*>(page)) {
                    pos->m_bOptionA = a.firstFlag;
                    pos->m_bOptionB = a.thirdFlag;
                    pos->m_nChoiceB = a.referenceCode;
                } else if (auto* copies = dynamic_cast<CPageCopyAdjustDist*>(page)) {
                    copies->m_nCopyCount = a.copies;
                    copies->m_fXSpacing = a.xDistance;
                    copies->m_fYSpacing = a.yDistance;
                } else if (auto* tools = dynamic_cast<CPageOutToolSlct*>(page)) {
                    for (tagTOOLPARA& tool : tools->m_Tools)
                        CPageOutToolSlct::SetChosen(tool, true);
                }
            }
            sheet.EndDialog(IDOK);
        });
    }

    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const auto& box : winport::user::MessageBoxes())
            out.push_back(box.text);
        return out;
    }
    bool Shown(const std::string& part) {
        for (const std::string& text : Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<fs::path> TempFiles() {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(m_native + "/tmp"))
            out.push_back(entry.path());
        return out;
    }
    std::string DrivePath(const char* name) { return m_native + "/drive/" + name; }
    std::string WriteTemp(const std::string& bytes) {
        const std::string path = m_native + "/tmp/job.tmp";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    HMODULE m_res = nullptr;
    HINSTANCE m_oldRes = nullptr;
    std::string m_oldTmp;
    std::shared_ptr<usbdevsim::SimUsbController> m_sim = std::make_shared<usbdevsim::SimUsbController>();
    CUSBDevCnnt m_cnnt;
};

uint16_t Word(const std::vector<BYTE>& bytes, int n) {
    return (uint16_t)(bytes[2 * n] | (bytes[2 * n + 1] << 8));
}

// ---- the data file name

TEST(PathOutputName, DataFileNameRule) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"D:\\jobs\\sign.board.tv6", "sign.dat"},
        {"ABCDEFGHIJ.tv6", "ABCDEFGH.dat"},
        {"D:\\jobs\\\xC4\xE3\xBA\xC3.tv6", "new.dat"}, // double-byte characters only
        {"D:\\jobs\\a\xC4\xE3z.tv6", "az.dat"},
        {"", "new.dat"},
        {".hidden", ".hidden.dat"}, // a leading dot is not cut
        {"\\top.tv6", "\\top.dat"}, // a leading backslash is kept
        {"tab\tname.tv6", "tabname.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CViewPathDesign::MakeDataFileName(c.path), c.name) << c.path;
}

// ---- the laser job

// The header words after the output, for three layers with the mask flag and for one layer.
TEST_F(PathOutputTest, LaserJobHeaderOnTheControllersDrive) {
    const struct {
        std::vector<int> layers;
        int copies, thirdFlag, referenceCode;
        uint16_t word203, word210, word212;
        bool wordZeroMarked;
    } cases[] = {
        {{1, 2, 3}, 70000, 0, 1, 1, 3, 7, true},
        {{4}, 0, 1, 0, 0, 1, 0, false},
    };
    int run = 0;
    for (const auto& c : cases) {
        Paths().DeleteAllPath();
        for (size_t i = 0; i < c.layers.size(); ++i)
            AddCutSquare(CDPoint(10 + 30.0 * (double)i, 10), 20, c.layers[i]);
        winport::user::ClearMessageBoxes();
        SheetAnswer a;
        a.copies = c.copies;
        a.layerMask = 1;
        a.thirdFlag = c.thirdFlag;
        a.referenceCode = c.referenceCode;
        const std::string name = "JOB" + std::to_string(run++) + ".dat";
        a.fileName = name.c_str();
        AnswerSheet(a);
        view->OnPathOutToMachine();

        ASSERT_TRUE(fs::exists(DrivePath(name.c_str()))) << ::testing::PrintToString(Texts());
        const std::vector<BYTE> bytes = devicetest::FileBytes(DrivePath(name.c_str()));
        ASSERT_GE(bytes.size(), 512u);
        EXPECT_EQ((Word(bytes, 0) & 0xFF) == 0xC8, c.wordZeroMarked) << name;
        EXPECT_EQ(Word(bytes, 202), c.referenceCode) << name;
        EXPECT_EQ(Word(bytes, 203), c.word203) << name;
        EXPECT_EQ(Word(bytes, 210), c.word210) << name;
        EXPECT_EQ(Word(bytes, 211), 0xFFFF) << name;
        EXPECT_EQ(Word(bytes, 212), c.word212) << name;
        EXPECT_EQ(Word(bytes, 255), 1) << name;
        for (int w : {195, 200, 201, 204, 209})
            EXPECT_EQ(Word(bytes, w), 0) << name << " word " << w;
        if (c.copies > 0) {
            EXPECT_EQ(Word(bytes, 186), 60000);
            EXPECT_EQ(Word(bytes, 187), 60000);
            const CDRect out = Set().GetAllOutRect(view->GetCurrPage());
            EXPECT_EQ(Word(bytes, 188), (uint16_t)(out.Width() + 2 + 0.5));
            EXPECT_EQ(Word(bytes, 189), (uint16_t)(out.Height() + 3 + 0.5));
        }
        EXPECT_TRUE(Shown("Estimated work time")) << name;
        EXPECT_TRUE(Shown("copied to the controller's drive and checked")) << name;
        EXPECT_TRUE(TempFiles().empty()) << name;
    }
}

// A drawing opened, written as a laser job through the view (the paths moved to the job's reference point
// and back) and saved is byte for byte the file it was, at every reference point: a compensated cut's offset
// corners and lead, a sweep's line ends on the ellipse and the drawing's own places come back bit for bit
// (moved on the decimals and back, a corner came back a unit in the last place off), and the sweep keeps its
// stored acceleration length (the job works its own out from the machine's table).
TEST_F(PathOutputTest, ADrawingWrittenAsAJobThroughTheViewAndSavedIsTheFileItWas) {
    winport::FakeClock clock(0x1000);
    CRingArray rings;
    rings.AddRectangle(CDPoint(10.3, 7.7), CDPoint(42.4, 29.8), 0);
    rings.AddEllipse(CDPoint(26.35, 18.75), 5.5, 4.5, 0);
    const int id = AddElement(rings);
    CRingArray outline;
    Set().GetRealPureGraphRing(outline, id);
    auto* cut = new CLaserCutPath(id, 1);
    tagLASERCUTPARA b;
    cut->GetParaBlock(b);
    b.nLayer = 1, b.nCutPos = 0, b.bCompensate = 1, b.fCompDist = 0.105f;
    b.nEntryStyle = LEAD_LINE, b.fEntryAngle = 45, b.fEntryLength = 0.7f;
    b.fCurveTol = 0.01f, b.nMaxPower = 70, b.fSpeed = 30;
    cut->SetParaBlock(b);
    cut->Calc(id, outline);
    Paths().AddNewPath(cut);
    auto* sweep = new CLaserSweepPath(id, 2);
    sweep->SetLayerID(1);
    sweep->Speed() = 100, sweep->MaxPower() = 50;
    sweep->m_fLineSpace = 0.35f, sweep->m_fSweepAngle = 30;
    sweep->Calc(id, outline);
    Paths().AddNewPath(sweep);
    const CString drawing = winport::WindowsPath(m_native + "/drawing.dsn");
    ASSERT_TRUE(doc->OnSaveDocument(drawing));
    const std::vector<BYTE> saved = devicetest::FileBytes(m_native + "/drawing.dsn");
    ASSERT_TRUE(doc->OnOpenDocument(drawing));
    ASSERT_EQ(Paths().GetAllPathNumber(), 2);
    int run = 0;
    for (int reference : {4, 1, 2, 3, 0}) {
        SCOPED_TRACE(reference);
        winport::user::ClearMessageBoxes();
        SheetAnswer a;
        a.firstFlag = 1;
        a.referenceCode = reference;
        const std::string name = "BLANK" + std::to_string(run++) + ".dat";
        a.fileName = name.c_str();
        AnswerSheet(a);
        view->OnPathOutToMachine();
        ASSERT_TRUE(fs::exists(DrivePath(name.c_str()))) << ::testing::PrintToString(Texts());
        ASSERT_TRUE(doc->OnSaveDocument(winport::WindowsPath(m_native + "/again.dsn")));
        EXPECT_EQ(devicetest::FileBytes(m_native + "/again.dsn"), saved);
    }
}

// The settings file holds the five blocks in file order; the next sheet starts from them.
TEST_F(PathOutputTest, SettingsFileWithTwoBackupFoldersIsReadBack) {
    AddCutSquare(CDPoint(10, 10), 20, 1);
    SheetAnswer a;
    a.fileName = "SET.dat";
    a.backups = {"C:\\backup\\one", "C:\\backup\\two"};
    a.backupChoice = 1;
    a.xDistance = 7.5f;
    AnswerSheet(a);
    view->OnPathOutToMachine();
    CString name = OUTSET_FILE;
    GetUserRecFileName(name);
    ASSERT_TRUE(fs::exists(winport::NativePath(name)));
    EXPECT_EQ(fs::file_size(winport::NativePath(name)), 72u + 2 * 128u);

    std::vector<CString> folders;
    float x = 0;
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            if (auto* device = dynamic_cast<CPageOutDevice*>(sheet.GetPage(i)))
                for (int b = 0; b < device->m_BkPaths.GetSize(); ++b)
                    folders.push_back(device->m_BkPaths[b]);
            if (auto* copies = dynamic_cast<CPageCopyAdjustDist*>(sheet.GetPage(i)))
                x = copies->m_fXSpacing;
        }
        sheet.EndDialog(IDCANCEL);
    });
    view->OnPathOutToMachine();
    EXPECT_EQ(folders, (std::vector<CString>{"C:\\backup\\one", "C:\\backup\\two"}));
    EXPECT_FLOAT_EQ(x, 7.5f);
}

// A settings save killed half-way leaves the settings file as it was.
TEST_F(PathOutputTest, ASettingsSaveKilledMidwayLeavesTheFile) {
    AddCutSquare(CDPoint(10, 10), 20, 1);
    SheetAnswer a;
    a.fileName = "SET.dat";
    a.backups = {"C:\\backup\\one", "C:\\backup\\two"};
    a.backupChoice = 1;
    AnswerSheet(a);
    view->OnPathOutToMachine();
    CString name = OUTSET_FILE;
    GetUserRecFileName(name);
    const std::string native = winport::NativePath(name);
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> before = bytes(native);
    ASSERT_EQ(before.size(), 72u + 2 * 128u);

    a.backups = {"C:\\backup\\three"};
    a.xDistance = 9;
    ASSERT_TRUE(KilledAtWrite(100, [&] {
        AnswerSheet(a);
        view->OnPathOutToMachine();
    }));
    EXPECT_EQ(qdtest::SaveCopiesBeside(native), 1); // it ended in the middle of the settings save
    EXPECT_EQ(bytes(native), before);
}

TEST_F(PathOutputTest, ScopeTakesThePageOrTheSelection) {
    const int a = AddCutSquare(CDPoint(10, 10), 20, 1);
    const int b = AddCutSquare(CDPoint(40, 10), 20, 1);
    CWordArray ids;
    view->CollectOutputIds(1, 0, ids);
    EXPECT_EQ(ids.GetSize(), 0); // nothing selected
    view->CollectOutputIds(0, 0, ids);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);
    view->CollectOutputIds(2, 0, ids);
    EXPECT_EQ(ids.GetSize(), 0); // scope 2 only in the forms that know it
    view->CollectOutputIds(2, 2, ids);
    EXPECT_EQ(ids.GetSize(), 2);
}

// ---- delivery to the device tool bar

TEST_F(PathOutputTest, HandOverToTheDeviceToolBar) {
    AddCutSquare(CDPoint(10, 10), 20, 1);
    SheetAnswer a;
    a.targetKind = 1;
    a.fileName = "BAR.dat";

    // No tool bar answers.
    AnswerSheet(a);
    view->OnPathOutToMachine();
    EXPECT_TRUE(Shown("ERROR GET DEV CTRL"));
    EXPECT_TRUE(TempFiles().empty());

    // A tool bar without its move-control panel does not take the job.
    winport::user::ClearMessageBoxes();
    CTBarUSBDevSlct bar;
    frame->bar = &bar;
    AnswerSheet(a);
    view->OnPathOutToMachine();
    EXPECT_TRUE(Shown("ERROR GET DEV CTRL"));
    EXPECT_TRUE(TempFiles().empty());

    // With the panel the job is listed on its file page, which owns the file from then on.
    winport::user::ClearMessageBoxes();
    auto* panel = new CMoveCtrlPropSheetFrame;
    auto* sheet = new CModelessMoveCtrlPropSheet(nullptr);
    panel->m_pModelessPropSheet = sheet;
    CUSBDevCnnt linked;
    linked.m_bLinked = 1;
    sheet->m_pageFileman.SetActiveUSBCnnt(&linked);
    bar.m_pMoveCtrlFrame = panel;
    AnswerSheet(a);
    view->OnPathOutToMachine();
    EXPECT_FALSE(Shown("ERROR GET DEV CTRL"));
    ASSERT_EQ(sheet->m_pageFileman.m_arySrc.GetSize(), 1);
    EXPECT_EQ(sheet->m_pageFileman.m_aryDst[0], "BAR.dat");
    EXPECT_EQ(sheet->m_pageFileman.m_nJobFlag, 1);
    const auto temps = TempFiles();
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(winport::NativePath(sheet->m_pageFileman.m_arySrc[0]), temps[0].string());
    EXPECT_EQ(temps[0].filename().string().substr(0, 3), "las");
    frame->bar = nullptr;
    bar.m_pMoveCtrlFrame = nullptr;
    delete panel;
    delete sheet;
}

// The copy pitch words of a job's header: the drawing's extent between its edges and the copy page's
// distance (a float field) summed on their decimals, a half up: a 21.05 mm square with copies 0.45 apart is
// 21.5, 22, where the binary sum lies a hair under the half and gave 21.
TEST_F(PathOutputTest, CopyPitchIsTheDecimalSumOfTheExtentAndTheDistance) {
    const struct {
        double x, y;
        float dx, dy;
        uint16_t wx, wy;
    } cases[] = {{12.37, 10.1, 0.45f, 0.45f, 22, 22}, {-1240.45, 33.42, 0.45f, 1.45f, 22, 23}};
    int run = 0;
    for (const auto& c : cases) {
        Set().RemoveAll();
        Paths().DeleteAllPath();
        AddCutSquare(CDPoint(c.x, c.y), 21.05, 1);
        const CDRect drawn = Set().GetAllExtent(view->GetCurrPage());
        ASSERT_NEAR(drawn.Width(), 21.05, 1e-9);
        ASSERT_NEAR(drawn.Height(), 21.05, 1e-9);
        SheetAnswer a;
        a.copies = 2;
        a.xDistance = c.dx;
        a.yDistance = c.dy;
        const std::string name = "PITCH" + std::to_string(run++) + ".dat";
        a.fileName = name.c_str();
        AnswerSheet(a);
        view->OnPathOutToMachine();
        ASSERT_TRUE(fs::exists(DrivePath(name.c_str()))) << ::testing::PrintToString(Texts());
        const std::vector<BYTE> bytes = devicetest::FileBytes(DrivePath(name.c_str()));
        ASSERT_GE(bytes.size(), 512u);
        EXPECT_EQ(Word(bytes, 186), 2);
        EXPECT_EQ(Word(bytes, 188), c.wx) << c.x << " and " << c.dx;
        EXPECT_EQ(Word(bytes, 189), c.wy) << c.y << " and " << c.dy;
    }
}

// ---- delivery to the controller's removable drive

TEST_F(PathOutputTest, DriveDelivery) {
    const std::string job(3000, 'j');

    // Copied and verified; the temporary file is gone.
    std::string temp = WriteTemp(job);
    view->DeliverToDrive(winport::WindowsPath(temp), "A.DAT", job.size(), CString());
    EXPECT_EQ(devicetest::FileBytes(DrivePath("A.DAT")).size(), job.size());
    EXPECT_TRUE(Shown("checked"));
    EXPECT_FALSE(fs::exists(temp));

    // Too little space: Retry asks again, Cancel ends without a copy.
    winport::user::ClearMessageBoxes();
    winport::SetFakeDriveFreeSpace(kDrive, 100);
    temp = WriteTemp(job);
    winport::user::AnswerNextMessageBox(IDRETRY);
    winport::user::AnswerNextMessageBox(IDCANCEL);
    view->DeliverToDrive(winport::WindowsPath(temp), "B.DAT", job.size(), CString());
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_TRUE(Shown("not enough free space on drive R:"));
    EXPECT_FALSE(fs::exists(DrivePath("B.DAT")));
    EXPECT_FALSE(fs::exists(temp));

    // A destination that exists ends the space check; the shell asks before replacing it.
    winport::user::ClearMessageBoxes();
    temp = WriteTemp(job);
    winport::user::AnswerNextMessageBox(IDYES);
    view->DeliverToDrive(winport::WindowsPath(temp), "A.DAT", job.size(), CString());
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_NE(Texts()[0].find("Replace"), std::string::npos);
    EXPECT_TRUE(Shown("checked"));

    // A name with a folder part is refused before anything is written.
    winport::user::ClearMessageBoxes();
    for (const char* name : {"..", "../x.dat", "..\\x.dat", "C:x.dat", ""}) {
        temp = WriteTemp(job);
        view->DeliverToDrive(winport::WindowsPath(temp), name, job.size(), CString());
        EXPECT_FALSE(fs::exists(temp)) << name;
    }
    EXPECT_EQ(Texts().size(), 5u);
    EXPECT_TRUE(Shown("cannot be used as the name"));
    EXPECT_FALSE(fs::exists(m_native + "/x.dat"));

    // A copy that fails is reported as damaged and leaves no job file.
    winport::user::ClearMessageBoxes();
    winport::SetFakeDriveFreeSpace(kDrive, 1u << 30);
    fs::create_directories(DrivePath("D.DAT"));
    temp = WriteTemp(job);
    view->DeliverToDrive(winport::WindowsPath(temp), "D.DAT", job.size(), CString());
    EXPECT_TRUE(Shown("damaged"));
    EXPECT_TRUE(fs::is_directory(DrivePath("D.DAT")));
    EXPECT_FALSE(fs::exists(temp));

    // No controller drive.
    winport::user::ClearMessageBoxes();
    winport::RemoveFakeDrive(kDrive);
    temp = WriteTemp(job);
    view->DeliverToDrive(winport::WindowsPath(temp), "E.DAT", job.size(), CString());
    EXPECT_TRUE(Shown("No drive of the controller"));
    EXPECT_FALSE(fs::exists(temp));
}

// ---- the two-in-one form

TEST_F(PathOutputTest, TwoInOneCopiesTheJobIntoTheBackupFolder) {
    AddCutSquare(CDPoint(10, 10), 20, 1);
    SheetAnswer a;
    a.fileName = "TWO.dat";
    a.backups = {winport::WindowsPath(m_native + "/backup/jobs")};
    a.backupChoice = 0;
    a.copies = 1;
    a.scope = 2;
    a.layers = "1";
    AnswerSheet(a);
    view->OnPathOutTo2In1Machine();
    ASSERT_TRUE(fs::exists(DrivePath("TWO.dat"))) << ::testing::PrintToString(Texts());
    ASSERT_TRUE(fs::exists(m_native + "/backup/jobs/TWO.dat"));
    EXPECT_EQ(devicetest::FileBytes(m_native + "/backup/jobs/TWO.dat"), devicetest::FileBytes(DrivePath("TWO.dat")));
    EXPECT_EQ(Word(devicetest::FileBytes(DrivePath("TWO.dat")), 186), 1);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PathOutputTest, TwoInOneWithoutWorkTimeEndsQuietly) {
    AddCutSquare(CDPoint(10, 10), 20, 1);
    SheetAnswer a; // all elements of the page and no layer text: the writer times nothing
    a.fileName = "NONE.dat";
    a.copies = 2;
    AnswerSheet(a);
    view->OnPathOutTo2In1Machine();
    EXPECT_FALSE(fs::exists(DrivePath("NONE.dat")));
    EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
}

// ---- machine paths and the machine job

TEST_F(PathOutputTest, ReplaceDeletesTheElementsPathsBeforeAddingOne) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(10, 10), CDPoint(40, 40), 0);
    const int id = AddElement(rings);
    for (int i = 0; i < 3; ++i)
        Paths().AddNewPath(new CLaserCutPath(id, 1));
    Set().AppendNewSelEleID(id);
    winport::user::OnNextModal<CDlgMachineRegionDrill>(
        [](CDlgMachineRegionDrill& d) { winport::user::Click(&d, IDC_PATHDLG_REPLACE); });
    view->OnMachineDrillRegion();
    CWordArray indices;
    Paths().GetPathIDArray(indices, id);
    ASSERT_EQ(indices.GetSize(), 1);
    EXPECT_NE(dynamic_cast<CMachineDrillRegionPath*>(Paths().GetPath(indices[0])), nullptr);
}

// A router region drill over 250 x 200 mm at 0.1 mm: its grid of 5 000 000 positions is past the limit.
// The user is told at the dialog's OK, naming the path, its grid and the limit; the router's text job is
// refused naming it and leaves the user's file whole; a laser region drill of the element likewise puts
// no job on the drive, where a job of the head alone used to be written and timed.
TEST_F(PathOutputTest, ARegionDrillPastItsGridIsToldAtOkAndNoJobIsWritten) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(10, 10), CDPoint(260, 210), 0);
    const int id = AddElement(rings);
    Set().AppendNewSelEleID(id);
    winport::user::OnNextModal<CDlgMachineRegionDrill>([](CDlgMachineRegionDrill& d) {
        d.m_Region.fColSpacing = d.m_Region.fRowSpacing = 0.1f;
        d.m_Region.bRegion1 = d.m_Region.bRegion2 = 0;
        winport::user::Click(&d, IDOK);
    });
    winport::user::ClearMessageBoxes();
    view->OnMachineDrillRegion();
    const std::string grid =
        "element " + std::to_string(id) +
        ": its grid of 2500 columns by 2000 rows would lay up to 5000000 holes, past the "
        "4000000 a region drill lays";
    EXPECT_TRUE(Shown("These paths lay nothing")) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Shown(grid)) << ::testing::PrintToString(Texts());

    const std::string text = m_native + "/out/job.nc", old = "G0 X0 Y0 the user's own program\r\n";
    fs::create_directories(m_native + "/out");
    std::ofstream(text, std::ios::binary) << old;
    winport::user::ClearMessageBoxes();
    SheetAnswer a;
    a.stdText = 1;
    a.fileName = winport::WindowsPath(text);
    AnswerSheet(a);
    view->OnMachineOutput();
    EXPECT_TRUE(Shown("The job was not written")) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Shown(grid));
    EXPECT_FALSE(Shown("Estimated work time"));
    std::ifstream in(text, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_TRUE(TempFiles().empty());

    auto* laser = new CLaserDrillRegionPath(id, 1);
    laser->SetLayerID(1);
    laser->m_fSpacingX = laser->m_fSpacingY = 0.1f;
    CRingArray outline;
    Set().GetRealPureGraphRing(outline, id);
    laser->Calc(id, outline);
    Paths().AddNewPath(laser);
    winport::user::ClearMessageBoxes();
    SheetAnswer b;
    b.fileName = "DRILL.dat";
    AnswerSheet(b);
    view->OnPathOutToMachine();
    EXPECT_TRUE(Shown("The job was not written")) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Shown(grid));
    EXPECT_FALSE(Shown("Estimated work time"));
    EXPECT_FALSE(fs::exists(DrivePath("DRILL.dat")));
    EXPECT_TRUE(TempFiles().empty());
}

// ---- cut paths that follow their shapes

// The cut runs of a finished laser job, in document millimetres: the head starts at the job's start
// position (device millimetres), every move record goes by its pulse counts (0.01 mm) in its direction
// bits, and the moves with the laser on make the runs. Device y is flipped against the job's height.
std::vector<std::vector<CDPoint>> CutRuns(const std::vector<BYTE>& bytes, const CDRect& job, C3DDPoint start) {
    const devicetest::JobWalk walk = devicetest::WalkJob(bytes, CTRL_USB_LASER_START);
    std::vector<std::vector<CDPoint>> runs;
    double x = start.x, y = start.y;
    bool inRun = false;
    const auto doc = [&] { return CDPoint(x, job.Height() - y); };
    for (size_t i = 0; i < walk.records.size(); ++i) {
        const tagNEWMOVELINE& r = walk.records[i];
        if (r.nX == 0x8007) { // a cut path's head and its power table
            i += 16;
            inRun = false;
            continue;
        }
        if (r.nX >= 0x8000) { // a path's end and other marks
            inRun = false;
            continue;
        }
        const bool cut = (r.byAxis & MOVE_LASER_ON) != 0;
        if (cut && !inRun)
            runs.push_back({doc()});
        x += r.nX * 0.01 * ((r.byDir & MOVE_DIR_X) ? 1 : -1);
        y += r.nY * 0.01 * ((r.byDir & MOVE_DIR_Y) ? 1 : -1);
        if (cut)
            runs.back().push_back(doc());
        inRun = cut;
    }
    return runs;
}

double DistToSegment(CDPoint p, CDPoint a, CDPoint b) {
    const CDPoint ab = b - a, ap = p - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    const double t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
    return (p - (a + ab * t)).GetLength();
}

// Points along every ring, no farther than 0.001 mm from it and no more than about step apart.
std::vector<CDPoint> OutlinePoints(CRingArray& rings, double step) {
    std::vector<CDPoint> out;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        CFigureArray figures;
        rings.GetRing(figures, r);
        CDPointArray corners;
        GetLinePointArray(corners, figures, 0.001, 0);
        for (INT_PTR k = 0; k < corners.GetSize(); ++k) {
            out.push_back(corners[k]);
            if (k + 1 == corners.GetSize())
                break;
            const CDPoint a = corners[k], b = corners[k + 1];
            const int parts = (int)std::ceil((b - a).GetLength() / step);
            for (int j = 1; j < parts; ++j)
                out.push_back(a + (b - a) * ((double)j / parts));
        }
    }
    return out;
}

// Distance from p to the nearest figure of the rings.
double DistToRings(const CDPoint& p, CRingArray& rings) {
    double best = 1e9;
    for (int r = 0; r < rings.GetRingNumbers(); ++r)
        for (int f = 0; f < rings.GetRingFigureNumber(r); ++f)
            best = std::min(best, GetDistToFigure(p, rings.GetFigure(r, f)));
    return best;
}

// Writes a laser job of layer 1 for the page's elements into the file name: its cut runs must lie on the
// outlines of the elements as they are now, and cover them.
void ExpectJobCutsTheOutlines(CEleSet& set, const std::string& name, const CDRect& job, const char* what) {
    CWordArray ids;
    set.GetAllEleID(ids, 0);
    CRingArray outline;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        set.GetRealPureGraphRing(outline, ids[i]);
    CFile file;
    ASSERT_TRUE(file.Open(winport::WindowsPath(name), CFile::modeCreate | CFile::modeReadWrite));
    CString layers("1"), header("job"), spare;
    CWordArray colours;
    C3DDPoint start;
    CDRect used, area = job;
    int maxPower = 0, maxCut = 0, maxSweep = 0;
    const long result = set.GetPathManager()->OutputUSBLaser(file, ids, layers, colours, 1000.0f, header, spare,
                                                             start, area, used, 1, 0, 0.0f, maxPower, maxCut,
                                                             maxSweep, 0);
    file.Close();
    const auto runs = CutRuns(devicetest::FileBytes(name), job, start);
    if (outline.GetRingNumbers() == 0) {
        EXPECT_TRUE(runs.empty()) << what;
        return;
    }
    ASSERT_GT(result, 0) << what;
    ASSERT_FALSE(runs.empty()) << what;
    std::vector<std::pair<CDPoint, CDPoint>> pieces;
    for (const auto& run : runs)
        for (size_t k = 0; k < run.size(); ++k) {
            EXPECT_LT(DistToRings(run[k], outline), 0.05)
                << what << ": a cut at " << run[k].x << ", " << run[k].y << " off the outline";
            if (k > 0)
                pieces.emplace_back(run[k - 1], run[k]);
        }
    for (const CDPoint& p : OutlinePoints(outline, 1.0)) {
        double best = 1e9;
        for (const auto& [a, b] : pieces)
            best = std::min(best, DistToSegment(p, a, b));
        EXPECT_LT(best, 0.05) << what << ": the outline at " << p.x << ", " << p.y << " is not cut";
    }
}

// Elements with laser cut paths edited as the user edits them; after every step a laser job is written
// for the page and its cut runs must lie on the outline of the element as it is now, and cover it.
TEST_F(PathOutputTest, CutPathsFollowTheirShapesIntoTheJob) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(20, 20), CDPoint(50, 40), 0);
    int id = AddElement(rings);
    {
        auto* path = new CLaserCutPath(id, 1);
        path->SetLayerID(1);
        CRingArray outline;
        Set().GetRealPureGraphRing(outline, id);
        path->Calc(id, outline);
        Paths().AddNewPath(path);
    }
    const CDRect job(0, 0, 300, 200);
    int step = 0;
    const auto expectJobCutsTheOutline = [&](const char* what) {
        ExpectJobCutsTheOutlines(Set(), m_native + "/follow" + std::to_string(step++) + ".dat", job, what);
    };

    expectJobCutsTheOutline("as made");
    CDPoint offset(16.6, 7);
    view->MoveKey(id, offset);
    expectJobCutsTheOutline("moved");
    CMatric turn = GetRotateMatric(CDPoint(50, 40), 0.5);
    view->TransEle2D(id, turn);
    expectJobCutsTheOutline("turned");
    CDPoint base(40, 30);
    view->StretchKey(id, base, 1.5, 0.8);
    expectJobCutsTheOutline("stretched");
    // A knot drag: the element is written anew with the first corner elsewhere.
    CRingArray edited;
    view->GetNearEleGraph(id, edited);
    tagFIGURE first = edited.GetFigure(0, 0), last = edited.GetFigure(0, edited.GetRingFigureNumber(0) - 1);
    first.pt[0] = last.pt[3] = CDPoint(first.pt[0]) + CDPoint(-5, 4);
    edited.SetFigure(0, 0, first);
    edited.SetFigure(0, edited.GetRingFigureNumber(0) - 1, last);
    const int rewritten = view->ChangeEletoNewGraph(id, edited);
    ASSERT_GE(rewritten, 0);
    EXPECT_EQ(ElementPaths(Paths(), rewritten).size(), 1u);
    EXPECT_TRUE(ElementPaths(Paths(), id).empty());
    expectJobCutsTheOutline("node edited");
    Set().AppendNewSelEleID(rewritten);
    view->OnEditDel();
    EXPECT_EQ(Paths().GetAllPathNumber(), 0);
    expectJobCutsTheOutline("deleted");
    // Every step undone in turn, then all redone.
    for (const char* what : {"delete undone", "node edit undone", "stretch undone", "turn undone", "move undone"}) {
        view->OnEditUndo();
        EXPECT_EQ(Paths().GetAllPathNumber(), 1) << what;
        expectJobCutsTheOutline(what);
    }
    for (int i = 0; i < 5; ++i)
        view->OnEditRedo();
    EXPECT_EQ(Paths().GetAllPathNumber(), 0);
    view->OnEditUndo();
    expectJobCutsTheOutline("delete undone again");
}

// A text and a table with a laser cut path changed in place as the text bar, the text tool and the table
// tool change them: the letters (or lines) move, and a job written right after the change, after its
// undo and after its redo cuts the outline as it then is, and nothing else.
TEST_F(PathOutputTest, InPlaceLayoutChangesTakeTheCutPathAlong) {
    CTextSet* texts = MorGetTextSet(&Set());
    CTableSet* tables = MorGetTableSet(&Set());
    const auto givePath = [&](int id) {
        auto* path = new CLaserCutPath(id, 1);
        path->SetLayerID(1);
        CRingArray outline;
        Set().GetRealPureGraphRing(outline, id);
        path->Calc(id, outline);
        Paths().AddNewPath(path);
    };
    // The outline's extent and ring count.
    struct Shape {
        CDRect box;
        int rings;
        bool operator==(const Shape& o) const {
            return rings == o.rings && std::fabs(box.left - o.box.left) < 1e-6 &&
                   std::fabs(box.top - o.box.top) < 1e-6 && std::fabs(box.right - o.box.right) < 1e-6 &&
                   std::fabs(box.bottom - o.box.bottom) < 1e-6;
        }
    };
    const auto shape = [&](int id) {
        CRingArray outline;
        Set().GetRealPureGraphRing(outline, id);
        return Shape{outline.GetOutRect(), outline.GetRingNumbers()};
    };
    double heightAndWidth = 14, slant = 0.4;
    tagSTRINGINPUT arc{};
    arc.dRadius = 40;
    arc.dStartAngle = 150;
    arc.ptCentre = CDPoint(150, 100);
    BYTE sizeRecord[40] = {};
    const double blockWidth = 6, blockHeight = 16;
    std::memcpy(sizeRecord + 24, &blockWidth, sizeof blockWidth);
    std::memcpy(sizeRecord + 32, &blockHeight, sizeof blockHeight);
    FONTSTRUCT mono{};
    std::strncpy(mono.szFontName, "DejaVu Sans Mono", FONT_NAME_SIZE - 1);
    struct Change {
        const char* name;
        bool table; // a table of two rows and three columns, else the text "AB" over "WIDE"
        std::function<void(int id)> apply;
    };
    // The table in edit, the cells from a to b selected with the mouse, then the view's table command.
    const auto onCells = [&](CDPoint a, CDPoint b, auto command) {
        return [&, a, b, command](int id) mutable {
            tables->SetActiveTypeID(Set().GetEleTypeID(id));
            tables->SetActive(1);
            tables->OnLButtonDown(nullptr, nullptr, MK_LBUTTON, &a, 0);
            tables->OnLButtonUp(nullptr, nullptr, 0, &b, 0);
            (view->*command)();
        };
    };
    // The text cases with the text in edit come last: while a block is in edit the bars change it only.
    const Change changes[] = {
        {"direction down", false, [&](int) { view->SendMessage(WM_TEXTARRANGECHANGE, 1, TEXT_ADV_DOWN); }},
        {"laid on an arc", false, [&](int) { view->SendMessage(WM_TEXTARRANGECHANGE, 2, (LPARAM)&arc); }},
        {"aligned right", false, [&](int) { view->SendMessage(WM_TEXTARRANGECHANGE, 3, 2); }},
        {"block size", false, [&](int) { view->SendMessage(WM_TEXTARRANGECHANGE, 5, (LPARAM)sizeRecord); }},
        {"font", false, [&](int) { view->SendMessage(WM_FONTNAMECHANGE, 0, (LPARAM)&mono); }},
        {"letter height and width", false,
         [&](int) { view->SendMessage(WM_FONTATTRCHANGE, FONTATTR_HEIGHT_WIDTH, (LPARAM)&heightAndWidth); }},
        {"slant", false, [&](int) { view->SendMessage(WM_FONTATTRCHANGE, WORDATTR_SLANT, (LPARAM)&slant); }},
        {"table row added", true, onCells(CDPoint(205, 25), CDPoint(205, 25), &CEdit2DView::OnTableAddHorz)},
        {"table cells combined", true, onCells(CDPoint(205, 25), CDPoint(215, 35), &CEdit2DView::OnTableCombine)},
        {"table column deleted", true, onCells(CDPoint(225, 25), CDPoint(225, 25), &CEdit2DView::OnTableDelVert)},
        {"letters typed in edit", false,
         [&](int id) {
             ASSERT_TRUE(texts->SetActiveBlock(Set().GetEleTypeID(id)));
             view->SendMessage(WM_CHAR, 'M', 3);
         }},
        {"direction of the text in edit", false,
         [&](int) { view->SendMessage(WM_TEXTARRANGECHANGE, 1, TEXT_ADV_DOWN); }},
    };
    const CDRect job(0, 0, 300, 200);
    int step = 0, inEdit = -1;
    for (const Change& c : changes) {
        int id = inEdit;
        if (id >= 0) {
            // the text in edit, with its path, from the case before
        } else if (c.table) {
            tables->SetActive(0);
            const int index = tables->AddAnTable(CDPoint(200, 20), CDSize(30, 20), 2, 3, 0.2, 0);
            id = Set().AddAnEle(MorGetTableSetIndex(&Set()), index, 0, 0);
        } else {
            id = texts->AddNewTextBlock(view, view->GetDrawOutput(), 0, CDPoint(20, 20), "AB\nWIDE");
        }
        ASSERT_GE(id, 0) << c.name;
        if (id != inEdit)
            givePath(id);
        Set().ClearSelElements();
        Set().AppendNewSelEleID(id);
        const Shape before = shape(id);
        const auto expectCut = [&](const std::string& what) {
            ExpectJobCutsTheOutlines(Set(), m_native + "/inplace" + std::to_string(step++) + ".dat", job,
                                     what.c_str());
        };
        c.apply(id);
        ASSERT_FALSE(shape(id) == before) << c.name << ": the outline did not change";
        const Shape after = shape(id);
        expectCut(std::string(c.name) + ", changed");
        view->OnEditUndo();
        EXPECT_TRUE(shape(id) == before) << c.name;
        expectCut(std::string(c.name) + ", undone");
        view->OnEditRedo();
        EXPECT_TRUE(shape(id) == after) << c.name;
        expectCut(std::string(c.name) + ", redone");
        // Every element on the page is cut in each job: this one's paths leave with it.
        Set().ClearSelElements();
        Set().AppendNewSelEleID(id);
        if (c.table)
            tables->SetActive(0);
        inEdit = !c.table && texts->IsActive() ? id : -1;
        if (inEdit < 0) // else the next case changes the text in edit
            view->OnEditDel();
    }
}

// Shapes with laser cut paths combined (as they lie, and by region), broken apart, rewritten, cut and split,
// each edit undone, redone and the result stretched: after every step each shape on the page has paths of
// the kind and settings it had, lying on its own outline and cutting every point of it once, no path is
// left to a shape that is not there, and the written job cuts the outlines.
TEST_F(PathOutputTest, CutPathsSurviveCombiningCuttingAndBreakingApart) {
    tagLASERCUTPARA settings{};
    const auto givePath = [&](int id) {
        auto* path = new CLaserCutPath(id, 1);
        path->GetParaBlock(settings);
        settings.nLayer = 1;
        settings.fSpeed = 37;
        settings.nMaxPower = 61;
        settings.fCurveTol = 0.01f;
        path->SetParaBlock(settings);
        path->GetParaBlock(settings);
        CRingArray outline;
        Set().GetRealPureGraphRing(outline, id);
        path->Calc(id, outline);
        Paths().AddNewPath(path);
        return id;
    };
    const auto addCutShape = [&](CRingArray& rings) { return givePath(AddElement(rings)); };
    const auto square = [](CRingArray& rings, double x, double y, double side) {
        rings.AddRectangle(CDPoint(x, y), CDPoint(x + side, y + side), 0);
    };
    struct Edit {
        const char* name;
        std::function<std::vector<int>(void)> make; // the shapes to edit, selected
        std::function<void(void)> apply;
        size_t shapes; // on the page after the edit
    };
    const Edit edits[] = {
        {"combine",
         [&] {
             CRingArray a, b;
             square(a, 20, 20, 20);
             square(b, 60, 20, 20);
             return std::vector<int>{addCutShape(a), addCutShape(b)};
         },
         [&] { view->OnOperCombine(0); }, 1},
        {"union",
         [&] {
             CRingArray a, b;
             square(a, 20, 20, 20);
             square(b, 30, 30, 20);
             return std::vector<int>{addCutShape(a), addCutShape(b)};
         },
         [&] { view->CombineGraphics(0); }, 1},
        {"exclusive or",
         [&] {
             CRingArray a, b;
             square(a, 20, 20, 20);
             square(b, 30, 30, 20);
             return std::vector<int>{addCutShape(a), addCutShape(b)};
         },
         [&] { view->CombineGraphics(3); }, 1},
        {"break apart",
         [&] {
             CRingArray rings;
             square(rings, 20, 20, 20);
             square(rings, 60, 20, 20);
             return std::vector<int>{addCutShape(rings)};
         },
         [&] { view->OnOperUnCombine(0); }, 2},
        {"break apart a text",
         [&] {
             const int text = MorGetTextSet(&Set())->AddNewTextBlock(view, view->GetDrawOutput(), 0, CDPoint(20, 20),
                                                                     "AB");
             return std::vector<int>{givePath(text)};
         },
         [&] { view->OnOperUnCombine(0); }, 2},
        {"outline reversed",
         [&] {
             CRingArray rings;
             rings.AddEllipse(CDPoint(40, 40), 20, 15, 0.2);
             return std::vector<int>{addCutShape(rings)};
         },
         [&] { view->OnCombineReverse(); }, 1},
        {"line cut",
         [&] {
             CRingArray rings;
             square(rings, 20, 20, 40);
             return std::vector<int>{addCutShape(rings)};
         },
         [&] { view->CutSelByLine(CDPoint(40, 0), CDPoint(35, 100)); }, 2},
        {"rectangle cut",
         [&] {
             CRingArray rings;
             square(rings, 20, 20, 40);
             return std::vector<int>{addCutShape(rings)};
         },
         [&] { view->CutSelByRect(CDPoint(30, 30), CDPoint(50, 50), 0); }, 2},
        {"ellipse cut",
         [&] {
             CRingArray rings;
             square(rings, 20, 20, 40);
             return std::vector<int>{addCutShape(rings)};
         },
         [&] { view->CutSelByEllipse(CDPoint(60, 40), 12, 8, 0.3); }, 2},
        {"split",
         [&] {
             CRingArray rings;
             rings.AddEllipse(CDPoint(40, 40), 20, 15, 0);
             return std::vector<int>{addCutShape(rings)};
         },
         [&] {
             CRingArray band;
             band.AddRectangle(CDPoint(35, 0), CDPoint(45, 100), 0);
             view->SplitSlctEle(band);
         },
         3},
    };
    const CDRect job(0, 0, 300, 200);
    int step = 0;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Set().RemoveAll();
        doc->m_UndoRedo.RemoveAll();
        const std::vector<int> sources = edit.make();
        Set().ClearSelElements();
        for (int id : sources)
            Set().AppendNewSelEleID(id);
        const auto check = [&](const char* when, size_t shapes) {
            SCOPED_TRACE(when);
            CWordArray ids;
            Set().GetAllEleID(ids, 0);
            ASSERT_EQ((size_t)ids.GetSize(), shapes);
            for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
                CRingArray outline;
                Set().GetRealPureGraphRing(outline, ids[i]);
                const std::vector<CBasePath*> own = ElementPaths(Paths(), ids[i]);
                ASSERT_FALSE(own.empty()) << "shape " << ids[i] << " has no path";
                for (CBasePath* path : own) {
                    auto* laser = dynamic_cast<CLaserCutPath*>(path);
                    ASSERT_NE(laser, nullptr);
                    tagLASERCUTPARA now{};
                    laser->GetParaBlock(now);
                    EXPECT_EQ(std::memcmp(&now, &settings, sizeof now), 0) << "the path's settings changed";
                    for (const CDPoint& p : OutlinePoints(laser->GetCutRings(), 1.0))
                        EXPECT_LT(DistToRings(p, outline), 0.01) << "a path off shape " << ids[i];
                }
                // Every point of the outline is cut, and by one path only.
                for (const CDPoint& p : OutlinePoints(outline, 1.0)) {
                    const auto cuts = std::count_if(own.begin(), own.end(), [&](CBasePath* path) {
                        return DistToRings(p, static_cast<CLaserCutPath*>(path)->GetCutRings()) < 0.01;
                    });
                    EXPECT_EQ(cuts, 1) << "shape " << ids[i] << " at " << p.x << ", " << p.y;
                }
            }
            for (int k = 0; k < Paths().GetAllPathNumber(); ++k)
                EXPECT_TRUE(Set().IsEleValid(Paths().GetPath(k)->GetSrcEleID())) << "a path of a hidden shape";
            ExpectJobCutsTheOutlines(Set(), m_native + "/pieces" + std::to_string(step++) + ".dat", job, when);
        };
        check("before", sources.size());
        edit.apply();
        check("edited", edit.shapes);
        view->OnEditUndo();
        check("undone", sources.size());
        for (int id : sources)
            EXPECT_TRUE(Set().IsEleValid(id)) << "source " << id << " not back";
        view->OnEditRedo();
        check("redone", edit.shapes);
        view->OnEditUndo();
        check("undone again", sources.size());
        // What the edit made, stretched: its paths are worked out again from the stretched outlines.
        view->OnEditRedo();
        CWordArray made;
        Set().GetAllEleID(made, 0);
        CDPoint base(20, 20);
        for (INT_PTR i = 0; i < made.GetSize(); ++i)
            view->StretchKey(made[i], base, 1.25, 0.8);
        check("stretched", edit.shapes);
    }
}

// Combined shapes whose paths differ: paths of the same settings become one path over the rings of the
// shapes that had them, another stays on its own shape's rings; undo gives each shape its own path back.
TEST_F(PathOutputTest, CombiningKeepsPathsOfOtherSettingsApart) {
    const std::vector<int> sources{AddCutSquare(CDPoint(20, 20), 20, 1), AddCutSquare(CDPoint(60, 20), 20, 2),
                                   AddCutSquare(CDPoint(100, 20), 20, 1)};
    std::vector<std::vector<CDPoint>> outlines;
    for (int id : sources) {
        CRingArray rings;
        Set().GetRealPureGraphRing(rings, id);
        outlines.push_back(OutlinePoints(rings, 1.0));
    }
    // Whether the path cuts the whole of each source's outline (1) or none of it (0).
    const auto cuts = [&](CBasePath* path) {
        std::string out;
        for (const auto& points : outlines) {
            const auto on = std::count_if(points.begin(), points.end(), [&](const CDPoint& p) {
                return DistToRings(p, static_cast<CLaserCutPath*>(path)->GetCutRings()) < 0.01;
            });
            out += on == (long)points.size() ? '1' : on == 0 ? '0' : '?';
        }
        return out;
    };
    const auto expectCombined = [&](const char* when) {
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        ASSERT_EQ(ids.GetSize(), 1) << when;
        const std::vector<CBasePath*> own = ElementPaths(Paths(), ids[0]);
        ASSERT_EQ(own.size(), 2u) << when;
        std::set<std::pair<int, std::string>> got;
        for (CBasePath* path : own)
            got.emplace(path->GetLayerID(), cuts(path));
        EXPECT_EQ(got, (std::set<std::pair<int, std::string>>{{1, "101"}, {2, "010"}})) << when;
        EXPECT_EQ(Paths().GetAllPathNumber(), 2) << when;
    };
    for (int id : sources)
        Set().AppendNewSelEleID(id);
    view->OnOperCombine(0);
    expectCombined("combined");
    view->OnEditUndo();
    const char* alone[] = {"100", "010", "001"};
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::vector<CBasePath*> own = ElementPaths(Paths(), sources[i]);
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0]->GetLayerID(), i == 1 ? 2 : 1);
        EXPECT_EQ(cuts(own[0]), alone[i]);
    }
    EXPECT_EQ(Paths().GetAllPathNumber(), 3);
    view->OnEditRedo();
    expectCombined("redone");
}

// The cut runs of a finished laser job, each with the speed word of the cut path's head it runs under.
std::vector<std::pair<int, std::vector<CDPoint>>> CutRunsBySpeed(const std::vector<BYTE>& bytes, const CDRect& job,
                                                                 C3DDPoint start) {
    const devicetest::JobWalk walk = devicetest::WalkJob(bytes, CTRL_USB_LASER_START);
    std::vector<std::pair<int, std::vector<CDPoint>>> runs;
    double x = start.x, y = start.y;
    bool inRun = false;
    int speed = -1;
    const auto doc = [&] { return CDPoint(x, job.Height() - y); };
    for (size_t i = 0; i < walk.records.size(); ++i) {
        const tagNEWMOVELINE& r = walk.records[i];
        if (r.nX == 0x8007) { // a cut path's head (its speed in tenths at the seventh word) and its power table
            speed = (uint16_t)r.nSpeedIndex;
            i += 16;
            inRun = false;
            continue;
        }
        if (r.nX >= 0x8000) {
            inRun = false;
            continue;
        }
        const bool cut = (r.byAxis & MOVE_LASER_ON) != 0;
        if (cut && !inRun)
            runs.push_back({speed, {doc()}});
        x += r.nX * 0.01 * ((r.byDir & MOVE_DIR_X) ? 1 : -1);
        y += r.nY * 0.01 * ((r.byDir & MOVE_DIR_Y) ? 1 : -1);
        if (cut)
            runs.back().second.push_back(doc());
        inRun = cut;
    }
    return runs;
}

double DistToRun(const CDPoint& p, const std::vector<CDPoint>& run) {
    double best = 1e9;
    for (size_t k = 1; k < run.size(); ++k)
        best = std::min(best, DistToSegment(p, run[k - 1], run[k]));
    return run.size() == 1 ? (p - run[0]).GetLength() : best;
}

// Writes the laser job of the elements' paths on the layers named into the file; returns the job's start.
C3DDPoint WriteLaserJob(CPathManager& paths, CWordArray& ids, const char* layerText, const std::string& name,
                        const CDRect& job) {
    CFile file;
    EXPECT_TRUE(file.Open(winport::WindowsPath(name), CFile::modeCreate | CFile::modeReadWrite));
    CString layers(layerText), header("job"), spare;
    CWordArray colours;
    C3DDPoint start;
    CDRect used, area = job;
    int maxPower = 0, maxCut = 0, maxSweep = 0;
    EXPECT_GT(paths.OutputUSBLaser(file, ids, layers, colours, 1000.0f, header, spare, start, area, used, 1, 0, 0.0f,
                         maxPower, maxCut, maxSweep, 0), 0);
    file.Close();
    return start;
}

// Gives the element a laser cut path on the layer at the speed and power (curve tolerance 0.01 mm), worked
// out from its outline; block receives the path's settings.
void AddLaserCut(CEleSet& set, int id, int layer, float speed, int power, tagLASERCUTPARA& block) {
    CRingArray outline;
    set.GetRealPureGraphRing(outline, id);
    auto* path = new CLaserCutPath(id, 1);
    path->GetParaBlock(block);
    block.nLayer = layer;
    block.fSpeed = speed;
    block.nMaxPower = power;
    block.fCurveTol = 0.01f;
    path->SetParaBlock(block);
    path->GetParaBlock(block);
    path->Calc(id, outline);
    set.GetPathManager()->AddNewPath(path);
}

// The set's body stored into the file, and loaded back from one.
void StoreBody(CEleSet& set, const std::string& path) {
    CFile f(winport::WindowsPath(path), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    set.Serialize(ar);
}
void LoadBody(CEleSet& set, const std::string& path) {
    CFile f(winport::WindowsPath(path), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    set.Serialize(ar);
}

// Checks the cut runs of a written job ring by ring: every run lies on the outlines (all), and each point of
// every ring is cut by as many runs at each of the speeds as there are rings within near of it that
// cutAt(ring, speed) says are cut at that speed (where two pieces share an edge, each cuts it once).
void ExpectRunsCutEachRing(const std::vector<std::pair<int, std::vector<CDPoint>>>& runs, CRingArray& all,
                           const std::vector<float>& speeds, const std::function<bool(int, size_t)>& cutAt,
                           double near) {
    for (const auto& run : runs)
        for (const CDPoint& p : run.second)
            EXPECT_LT(DistToRings(p, all), 0.05) << "a cut at " << p.x << ", " << p.y << " off the outline";
    std::vector<std::unique_ptr<CRingArray>> rings;
    for (int r = 0; r < all.GetRingNumbers(); ++r) {
        CFigureArray figures;
        all.GetRing(figures, r);
        rings.push_back(std::make_unique<CRingArray>());
        rings.back()->AddNewRing(figures);
    }
    for (int r = 0; r < all.GetRingNumbers(); ++r)
        for (const CDPoint& p : OutlinePoints(*rings[(size_t)r], 2.0))
            for (size_t s = 0; s < speeds.size(); ++s) {
                const auto cuts = std::count_if(runs.begin(), runs.end(), [&](const auto& run) {
                    return run.first == (int)std::lround(speeds[s] * 10) && DistToRun(p, run.second) < 0.05;
                });
                long rightly = 0;
                for (int q = 0; q < all.GetRingNumbers(); ++q)
                    rightly += cutAt(q, s) && DistToRings(p, *rings[(size_t)q]) < near;
                EXPECT_EQ(cuts, rightly)
                    << "the job at " << p.x << ", " << p.y << " at " << speeds[s] << " mm/s";
            }
}

// Squares whose paths differ in kind and settings (cut paths on layers 1-3 at 40, 20 and 10 mm/s, an
// engraving sweep on layer 4, a square with none), combined, broken apart, cut, split and rewritten, each edit
// undone, redone, stretched, stored and loaded again: after every step each ring on the page is cut by the
// paths of the square it came from, once per path, with that square's settings, in the paths and in the
// written job, and by no other path.
TEST_F(PathOutputTest, EachRingIsCutOnceWithTheSettingsOfTheShapeItCameFrom) {
    struct Setting {
        bool sweep;
        int layer;
        float speed;
    };
    const Setting settings[] = {{false, 1, 40}, {false, 2, 20}, {false, 3, 10}, {true, 4, 30}};
    constexpr int kSettings = 4;
    std::vector<tagLASERCUTPARA> cutBlocks(kSettings);
    tagLASERSWEEPPARA sweepBlock{};
    const auto givePath = [&](int id, int s) {
        CRingArray outline;
        Set().GetRealPureGraphRing(outline, id);
        if (settings[s].sweep) {
            auto* path = new CLaserSweepPath(id, 1);
            path->GetParaBlock(sweepBlock);
            sweepBlock.nLayer = settings[s].layer;
            sweepBlock.fSpeed = settings[s].speed;
            sweepBlock.fLineSpace = 1.0f;
            sweepBlock.fSweepAngle = 0;
            path->SetParaBlock(sweepBlock);
            path->GetParaBlock(sweepBlock);
            path->Calc(id, outline);
            Paths().AddNewPath(path);
            return;
        }
        AddLaserCut(Set(), id, settings[s].layer, settings[s].speed, 30 + 10 * s, cutBlocks[(size_t)s]);
    };
    // The squares of an edit: corner x (y is 20), side 20, and the settings of their paths.
    struct Square {
        double x;
        std::vector<int> paths;
    };
    struct Edit {
        const char* name;
        std::vector<Square> squares;
        bool combinedFirst; // the squares are combined into one element before the edit
        std::function<void(void)> apply;
    };
    const Edit edits[] = {
        {"combine two", {{20, {0}}, {60, {1}}}, false, [&] { view->OnOperCombine(0); }},
        {"combine three, one without paths", {{20, {0, 3}}, {60, {1}}, {100, {}}}, false,
         [&] { view->OnOperCombine(0); }},
        {"union", {{20, {0}}, {60, {1}}}, false, [&] { view->CombineGraphics(0); }},
        {"exclusive or", {{20, {0}}, {60, {1}}, {100, {2}}}, false, [&] { view->CombineGraphics(3); }},
        {"break apart", {{20, {0}}, {60, {1}}, {100, {}}}, true, [&] { view->OnOperUnCombine(0); }},
        {"break apart three settings", {{20, {0}}, {60, {1, 3}}, {100, {2}}}, true,
         [&] { view->OnOperUnCombine(0); }},
        {"line cut", {{20, {0}}, {60, {1}}}, true, [&] { view->CutSelByLine(CDPoint(30, 0), CDPoint(32, 100)); }},
        {"rectangle cut", {{20, {0}}, {60, {1, 3}}}, true,
         [&] { view->CutSelByRect(CDPoint(30, 25), CDPoint(70, 35), 0); }},
        {"ellipse cut", {{20, {0}}, {60, {1}}, {100, {2}}}, true,
         [&] { view->CutSelByEllipse(CDPoint(70, 30), 8, 5, 0.3); }},
        {"split", {{20, {0}}, {60, {1}}, {100, {}}}, true,
         [&] {
             CRingArray band;
             band.AddRectangle(CDPoint(35, 0), CDPoint(65, 100), 0);
             view->SplitSlctEle(band);
         }},
        {"outline reversed", {{20, {0}}, {60, {1}}}, true, [&] { view->OnCombineReverse(); }},
        {"part recoloured", {{20, {0, 3}}, {60, {1}}}, true,
         [&] {
             CWordArray ids;
             Set().GetAllEleID(ids, 0);
             CDPoint inside(20.3, 30);
             view->OnWMPartFill(MAKEWPARAM(1, 0), (LPARAM)&inside);
             EXPECT_FALSE(Set().IsEleValid(ids[0])) << "nothing was recoloured";
         }},
        {"offset in place of the source", {{20, {0}}, {60, {1, 3}}, {100, {2}}}, true,
         [&] {
             CWordArray ids;
             Set().GetAllEleID(ids, 0);
             EXPECT_EQ(Set().ChangeGraphBolder(nullptr, ids[0], 2.0, 1, 1, 0, 1, 0), 1);
         }},
    };
    const CDRect job(0, 0, 300, 200);
    int step = 0;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Set().RemoveAll();
        doc->m_UndoRedo.RemoveAll();
        // Where each square lies now, and which settings cut it.
        std::vector<CDRect> boxes;
        std::vector<int> sources;
        for (const Square& sq : edit.squares) {
            CRingArray rings;
            rings.AddRectangle(CDPoint(sq.x, 20), CDPoint(sq.x + 20, 40), 0);
            const int id = AddElement(rings);
            for (int s : sq.paths)
                givePath(id, s);
            boxes.emplace_back(sq.x, 20, sq.x + 20, 40);
            sources.push_back(id);
        }
        Set().ClearSelElements();
        for (int id : sources)
            Set().AppendNewSelEleID(id);
        if (edit.combinedFirst) {
            view->OnOperCombine(0);
            doc->m_UndoRedo.RemoveAll();
            CWordArray ids;
            Set().GetAllEleID(ids, 0);
            ASSERT_EQ(ids.GetSize(), 1);
            sources = {(int)ids[0]};
            Set().ClearSelElements();
            Set().AppendNewSelEleID(sources[0]);
        }
        const auto squareOf = [&](CRingArray& rings, int r) {
            CDRect box(1e9, 1e9, -1e9, -1e9);
            for (int f = 0; f < rings.GetRingFigureNumber(r); ++f) {
                CDRect b = GetOutRect(rings.GetFigure(r, f));
                b.NormalizeRect();
                box.left = std::min(box.left, b.left), box.top = std::min(box.top, b.top);
                box.right = std::max(box.right, b.right), box.bottom = std::max(box.bottom, b.bottom);
            }
            for (size_t k = 0; k < boxes.size(); ++k)
                if (box.left > boxes[k].left - 0.05 && box.right < boxes[k].right + 0.05 &&
                    box.top > boxes[k].top - 0.05 && box.bottom < boxes[k].bottom + 0.05)
                    return (int)k;
            return -1;
        };
        const auto has = [&](int square, int s) {
            const auto& p = edit.squares[(size_t)square].paths;
            return std::find(p.begin(), p.end(), s) != p.end();
        };
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            CWordArray ids;
            Set().GetAllEleID(ids, 0);
            CRingArray all;
            std::vector<int> allSquares;
            for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
                CRingArray outline;
                Set().GetRealPureGraphRing(outline, ids[i]);
                const std::vector<CBasePath*> own = ElementPaths(Paths(), ids[i]);
                // Each path carries the settings it was given.
                std::vector<int> settingOf;
                for (CBasePath* path : own) {
                    int s = -1;
                    for (int k = 0; k < kSettings; ++k)
                        if (settings[k].layer == path->GetLayerID())
                            s = k;
                    ASSERT_GE(s, 0) << "a path on layer " << path->GetLayerID();
                    if (settings[s].sweep) {
                        auto* sweep = dynamic_cast<CLaserSweepPath*>(path);
                        ASSERT_NE(sweep, nullptr);
                        // (The block also holds the acceleration length the last output worked out.)
                        tagLASERSWEEPPARA now{};
                        sweep->GetParaBlock(now);
                        EXPECT_EQ(now.fSpeed, sweepBlock.fSpeed);
                        EXPECT_EQ(now.nMaxPower, sweepBlock.nMaxPower);
                        EXPECT_EQ(now.fLineSpace, sweepBlock.fLineSpace);
                        EXPECT_EQ(now.fSweepAngle, sweepBlock.fSweepAngle);
                    } else {
                        auto* cut = dynamic_cast<CLaserCutPath*>(path);
                        ASSERT_NE(cut, nullptr);
                        tagLASERCUTPARA now{};
                        cut->GetParaBlock(now);
                        EXPECT_EQ(std::memcmp(&now, &cutBlocks[(size_t)s], sizeof now), 0)
                            << "the settings of the path on layer " << settings[s].layer << " changed";
                    }
                    settingOf.push_back(s);
                }
                std::vector<bool> swept(boxes.size(), false); // squares of this element with a ring to sweep
                for (int r = 0; r < outline.GetRingNumbers(); ++r) {
                    const int square = squareOf(outline, r);
                    ASSERT_GE(square, 0) << "ring " << r << " of shape " << ids[i] << " lies in no square";
                    allSquares.push_back(square);
                    swept[(size_t)square] = swept[(size_t)square] || has(square, 3);
                    CRingArray ring;
                    CFigureArray figures;
                    outline.GetRing(figures, r);
                    ring.AddNewRing(figures);
                    // Each point of the ring is cut by one path of each of its square's cut settings, and by
                    // no other.
                    for (const CDPoint& p : OutlinePoints(ring, 2.0))
                        for (int s = 0; s < kSettings; ++s) {
                            if (settings[s].sweep)
                                continue;
                            int cuts = 0;
                            for (size_t k = 0; k < own.size(); ++k)
                                if (settingOf[k] == s &&
                                    DistToRings(p, static_cast<CLaserCutPath*>(own[k])->GetCutRings()) < 0.01)
                                    ++cuts;
                            EXPECT_EQ(cuts, has(square, s) ? 1 : 0)
                                << "layer " << settings[s].layer << " at " << p.x << ", " << p.y << " of shape "
                                << ids[i] << " (square " << square << ")";
                        }
                }
                // One sweep where the element holds a ring of the square that had one, and its lines lie
                // in those squares only.
                const long sweeps = std::count(settingOf.begin(), settingOf.end(), 3);
                EXPECT_EQ(sweeps, std::count(swept.begin(), swept.end(), true) > 0 ? 1 : 0) << "shape " << ids[i];
                for (size_t k = 0; k < own.size(); ++k) {
                    if (settingOf[k] != 3)
                        continue;
                    CSweepPointArray& points = static_cast<CLaserSweepPath*>(own[k])->GetScanPoints();
                    EXPECT_GT(points.GetSize(), 0);
                    for (INT_PTR n = 0; n < points.GetSize(); ++n) {
                        const CDPoint p(points[n].x, points[n].y);
                        bool inside = false;
                        for (size_t q = 0; q < boxes.size(); ++q)
                            inside = inside || (swept[q] && p.x > boxes[q].left - 0.5 && p.x < boxes[q].right + 0.5 &&
                                                p.y > boxes[q].top - 0.5 && p.y < boxes[q].bottom + 0.5);
                        EXPECT_TRUE(inside) << "a sweep line at " << p.x << ", " << p.y << " of shape " << ids[i];
                    }
                }
                all.Add(outline);
            }
            for (int k = 0; k < Paths().GetAllPathNumber(); ++k)
                EXPECT_TRUE(Set().IsEleValid(Paths().GetPath(k)->GetSrcEleID())) << "a path of a hidden shape";
            // The written job of the cut layers: each ring is cut once by a run at the speed of each of its
            // square's cut settings, and by none at any other speed (where two pieces share an edge, each
            // cuts it once).
            const std::string name = m_native + "/rings" + std::to_string(step++) + ".dat";
            const C3DDPoint start = WriteLaserJob(Paths(), ids, "1-3", name, job);
            std::vector<float> speeds;
            std::vector<int> settingAt; // the setting of each speed
            for (int s = 0; s < kSettings; ++s)
                if (!settings[s].sweep)
                    speeds.push_back(settings[s].speed), settingAt.push_back(s);
            ExpectRunsCutEachRing(
                CutRunsBySpeed(devicetest::FileBytes(name), job, start), all, speeds,
                [&](int ring, size_t speed) { return has(allSquares[(size_t)ring], settingAt[speed]); },
                0.01);
        };
        check("before");
        edit.apply();
        check("edited");
        view->OnEditUndo();
        check("undone");
        for (int id : sources)
            EXPECT_TRUE(Set().IsEleValid(id)) << "source " << id << " not back";
        view->OnEditRedo();
        check("redone");
        view->OnEditUndo();
        check("undone again");
        view->OnEditRedo();
        CWordArray made;
        Set().GetAllEleID(made, 0);
        CDPoint base(20, 20);
        for (INT_PTR i = 0; i < made.GetSize(); ++i)
            view->StretchKey(made[i], base, 1.25, 0.8);
        for (CDRect& box : boxes)
            box = CDRect(20 + (box.left - 20) * 1.25, 20 + (box.top - 20) * 0.8, 20 + (box.right - 20) * 1.25,
                         20 + (box.bottom - 20) * 0.8);
        check("stretched");
        // Stored and loaded again: the same paths on the same rings, and stored again byte for byte.
        const std::string stored = m_native + "/rings.body", again = m_native + "/rings2.body";
        StoreBody(Set(), stored);
        LoadBody(Set(), stored);
        doc->m_UndoRedo.RemoveAll();
        check("loaded");
        StoreBody(Set(), again);
        EXPECT_EQ(devicetest::FileBytes(again), devicetest::FileBytes(stored));
    }
}

// The picture lines handed to a job's writer, counted by the output's seam.
int g_engravedLines = 0;
void CountEngravedLines(int kind, int, const CSweepPointArray&, const CWordArray&,
                        const tagSWEEPPARARECORD* records, int count) {
    if (kind == SWEEP_PROBE_RECORDS && count > 0 && records[0].wCode == 0x8003)
        ++g_engravedLines;
}

// Chains of edits over frames with a hole and an island in it (and a hole in that), and over a picture among
// squares and in a frame's hole: combined, broken apart, cut out of a frame's material beside its hole, out
// of an island, out of the picture and across all, offset in place of the frame, stretched, each step undone
// and redone, stored and loaded at the end. After every step each ring is cut by the paths of the shape it
// came from (the one whose outline it lies on, else the innermost whose region it was cut out of; for offsets
// the one it was drawn beside), once per setting, with that shape's settings, and by none other, in the paths
// and in the written job; the picture is engraved by one path over its own rectangle, each line once.
TEST_F(PathOutputTest, RingsCutOutOfFramesIslandsAndPicturesKeepTheirOwnShapesPaths) {
    struct Setting {
        int layer;
        float speed;
    };
    const Setting settings[] = {{1, 40}, {2, 20}, {3, 10}, {5, 30}};
    constexpr int kSettings = 4;
    constexpr int kPictureLayer = 6;
    std::vector<tagLASERCUTPARA> blocks(kSettings);
    struct Shape {
        CDRect box;
        std::vector<int> cuts; // the settings of its cut paths
        bool picture = false;
    };
    struct Step {
        const char* name;
        std::function<void(void)> apply;
        bool undone = true;    // undone and redone, checked after each
        bool offset = false;   // rings drawn beside the ones they come from
        double sx = 1, sy = 1; // a stretch about (20, 20)
        std::optional<CMatric> turn = std::nullopt; // a turn or mirror of every shape
    };
    struct Chain {
        const char* name;
        std::vector<Shape> shapes;
        std::vector<Step> steps;
    };
    const auto selectAll = [&] {
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        Set().ClearSelElements();
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            Set().AppendNewSelEleID(ids[i]);
    };
    const auto stretchAll = [&](double sx, double sy) {
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        CDPoint base(20, 20);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            view->StretchKey(ids[i], base, sx, sy);
    };
    const auto transformAll = [&](CMatric m) { // one undo step
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        CDPoint origin;
        doc->m_UndoRedo.StartANewUndo(origin, 1.0);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            view->TransEle2D(ids[i], m);
        doc->m_UndoRedo.EndANewUndo();
    };
    const CMatric quarterTurn = GetRotateMatric(CDPoint(110, 100), M_PI / 2);
    const CMatric mirror = GetMirrorMatric(CDPoint(150, 0), CDPoint(150, 1));
    const auto frameOffset = [&] {
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        ASSERT_EQ(ids.GetSize(), 1);
        EXPECT_EQ(Set().ChangeGraphBolder(nullptr, ids[0], 1.0, 1, 1, 0, 1, 0), 1);
    };
    const Chain chains[] = {
        {"a frame with a hole, an island in it and a hole in that",
         {{CDRect(20, 20, 100, 100), {0}},
          {CDRect(40, 40, 80, 80), {1}},
          {CDRect(50, 50, 70, 70), {2}},
          {CDRect(56, 56, 64, 64), {3, 1}}},
         {{"combined", [&] { view->OnOperCombine(0); }},
          // The circle lies 2 mm from the hole, in the frame's material: the frame's outer ring's.
          {"circle cut out of the frame beside its hole",
           [&] { view->CutSelByEllipse(CDPoint(33, 60), 5, 5, 0); }},
          {"circle cut out of the island beside its hole",
           [&] { view->CutSelByEllipse(CDPoint(53, 60), 2, 2, 0); }},
          {"line cut across everything", [&] { view->CutSelByLine(CDPoint(0, 61), CDPoint(200, 61.5)); }},
          {"broken apart", [&] { view->OnOperUnCombine(0); }},
          {"stretched", [&] { stretchAll(1.25, 0.8); }, false, false, 1.25, 0.8}}},
        {"a frame offset in place",
         {{CDRect(20, 20, 100, 100), {0}}, {CDRect(40, 40, 80, 80), {1}}, {CDRect(50, 50, 70, 70), {2, 3}}},
         {{"combined", [&] { view->OnOperCombine(0); }}, {"offset", frameOffset, true, true}}},
        {"a picture among squares and in a frame's hole",
         {{CDRect(20, 20, 40, 30), {}, true},
          {CDRect(60, 20, 80, 40), {0}},
          {CDRect(100, 20, 120, 40), {1, 2}},
          {CDRect(140, 10, 200, 70), {2}},
          {CDRect(150, 20, 190, 60), {3}},
          {CDRect(160, 30, 180, 40), {}, true}},
         {{"combined", [&] { view->OnOperCombine(0); }},
          {"broken apart", [&] { view->OnOperUnCombine(0); }},
          {"combined again", [&] { view->OnOperCombine(0); }},
          {"circle cut out of the picture", [&] { view->CutSelByEllipse(CDPoint(170, 35), 3, 3, 0); }},
          {"rectangle cut across the picture and its frame",
           [&] { view->CutSelByRect(CDPoint(145, 30.8), CDPoint(185, 33.3), 0); }},
          {"line cut through the first picture",
           [&] { view->CutSelByLine(CDPoint(25, 0), CDPoint(25.5, 100)); }},
          {"broken apart again", [&] { view->OnOperUnCombine(0); }}}},
        // The engravings lie on shapes that are not pictures (the combined shape, then a piece of a picture
        // cut in two, then the pieces broken apart): turned, mirrored and stretched, each undone and redone,
        // they lie where the pictures would.
        {"pictures combined with squares, turned, mirrored and stretched",
         {{CDRect(20, 20, 40, 30), {}, true},
          {CDRect(60, 20, 80, 40), {0}},
          {CDRect(100, 20, 120, 40), {1, 2}},
          {CDRect(160, 30, 180, 40), {}, true}},
         {{"combined", [&] { view->OnOperCombine(0); }},
          {"turned", [&] { transformAll(quarterTurn); }, true, false, 1, 1, quarterTurn},
          {"mirrored", [&] { transformAll(mirror); }, true, false, 1, 1, mirror},
          {"stretched", [&] { stretchAll(1.25, 0.9); }, true, false, 1.25, 0.9},
          {"broken apart", [&] { view->OnOperUnCombine(0); }},
          {"turned in pieces", [&] { transformAll(quarterTurn); }, true, false, 1, 1, quarterTurn},
          {"mirrored in pieces", [&] { transformAll(mirror); }, true, false, 1, 1, mirror}}},
    };
    const CDRect job(0, 0, 300, 200);
    int written = 0;
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.name);
        Set().RemoveAll();
        doc->m_UndoRedo.RemoveAll();
        std::vector<Shape> shapes = chain.shapes;
        int pictures = 0;
        for (const Shape& shape : shapes) {
            int id = -1;
            if (shape.picture) {
                HDIB dib = CreateNullDIB(20, 10, 2, RGB(0, 0, 0));
                ASSERT_NE(dib, nullptr);
                const int index = Set().GetImageSet()->AddAnImage(dib, shape.box, 0);
                ::GlobalFree(dib);
                id = Set().AddAnEle(MorGetImageSetIndex(&Set()), index, 0, 0);
                auto* path = new CLaserImagePath(id, 1);
                tagLASERIMAGEPARA block{};
                path->GetParaBlock(block);
                block.nLayer = kPictureLayer;
                block.fLineSpace = 0.5f;
                path->SetParaBlock(block);
                path->Calc(id, Set().GetImageSet()->GetItem(index)->dib, shape.box);
                Paths().AddNewPath(path);
                ++pictures;
            } else {
                CRingArray rings;
                rings.AddRectangle(shape.box.TopLeft(), shape.box.BottomRight(), 0);
                id = AddElement(rings);
            }
            for (int s : shape.cuts)
                AddLaserCut(Set(), id, settings[s].layer, settings[s].speed, 30 + 10 * s, blocks[(size_t)s]);
        }
        const auto has = [&](int shape, int s) {
            const auto& c = shapes[(size_t)shape].cuts;
            return std::find(c.begin(), c.end(), s) != c.end();
        };
        // The shape a ring comes from, by a vote of points 0.5 mm apart along it: a point on a shape's
        // rectangle votes for that shape, else (but for offsets) for the innermost shape whose rectangle
        // holds it, else for the shape whose rectangle lies nearest.
        const auto shapeOf = [&](CRingArray& ring, bool offset) {
            std::vector<int> votes(shapes.size(), 0);
            for (const CDPoint& p : OutlinePoints(ring, 0.5)) {
                int onIt = -1, inside = -1, nearest = -1;
                double nearestDist = 1e300;
                for (size_t k = 0; k < shapes.size(); ++k) {
                    const CDRect& r = shapes[k].box;
                    const bool in = p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
                    const double dx = std::max({r.left - p.x, 0.0, p.x - r.right});
                    const double dy = std::max({r.top - p.y, 0.0, p.y - r.bottom});
                    const double dist =
                        in ? std::min({p.x - r.left, r.right - p.x, p.y - r.top, r.bottom - p.y})
                           : std::hypot(dx, dy);
                    if (dist < 0.05 && onIt < 0)
                        onIt = (int)k;
                    if (in &&
                        (inside < 0 || r.Width() * r.Height() < shapes[(size_t)inside].box.Width() *
                                                                    shapes[(size_t)inside].box.Height()))
                        inside = (int)k;
                    if (dist < nearestDist)
                        nearestDist = dist, nearest = (int)k;
                }
                ++votes[(size_t)(onIt >= 0 ? onIt : !offset && inside >= 0 ? inside : nearest)];
            }
            return (int)(std::max_element(votes.begin(), votes.end()) - votes.begin());
        };
        const auto check = [&](const char* when, bool offset) {
            SCOPED_TRACE(when);
            CWordArray ids;
            Set().GetAllEleID(ids, 0);
            CRingArray all;
            std::vector<int> allShapes;
            int engravings = 0;
            for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
                CRingArray outline;
                Set().GetRealPureGraphRing(outline, ids[i]);
                const std::vector<CBasePath*> own = ElementPaths(Paths(), ids[i]);
                std::vector<int> settingOf; // -1: the engraving
                bool engraved = false, holdsPicture = false;
                for (CBasePath* path : own) {
                    if (auto* image = dynamic_cast<CLaserImagePath*>(path)) {
                        ++engravings;
                        engraved = true;
                        settingOf.push_back(-1);
                        CDRect at = image->GetImageRect();
                        at.NormalizeRect();
                        bool onAPicture = false;
                        for (const Shape& shape : shapes)
                            onAPicture =
                                onAPicture || (shape.picture && std::fabs(at.left - shape.box.left) < 0.05 &&
                                               std::fabs(at.right - shape.box.right) < 0.05 &&
                                               std::fabs(at.top - shape.box.top) < 0.05 &&
                                               std::fabs(at.bottom - shape.box.bottom) < 0.05);
                        EXPECT_TRUE(onAPicture) << "an engraving at " << at.left << ", " << at.top;
                        continue;
                    }
                    int s = -1;
                    for (int k = 0; k < kSettings; ++k)
                        if (settings[k].layer == path->GetLayerID())
                            s = k;
                    ASSERT_GE(s, 0) << "a path on layer " << path->GetLayerID();
                    auto* cut = dynamic_cast<CLaserCutPath*>(path);
                    ASSERT_NE(cut, nullptr);
                    tagLASERCUTPARA now{};
                    cut->GetParaBlock(now);
                    EXPECT_EQ(std::memcmp(&now, &blocks[(size_t)s], sizeof now), 0)
                        << "the settings of the path on layer " << settings[s].layer << " changed";
                    settingOf.push_back(s);
                }
                for (int r = 0; r < outline.GetRingNumbers(); ++r) {
                    CRingArray ring;
                    CFigureArray figures;
                    outline.GetRing(figures, r);
                    ring.AddNewRing(figures);
                    const int shape = shapeOf(ring, offset);
                    allShapes.push_back(shape);
                    holdsPicture = holdsPicture || shapes[(size_t)shape].picture;
                    for (const CDPoint& p : OutlinePoints(ring, 2.0))
                        for (int s = 0; s < kSettings; ++s) {
                            int cuts = 0;
                            for (size_t k = 0; k < own.size(); ++k)
                                if (settingOf[k] == s &&
                                    DistToRings(p, static_cast<CLaserCutPath*>(own[k])->GetCutRings()) < 0.01)
                                    ++cuts;
                            EXPECT_EQ(cuts, has(shape, s) ? 1 : 0)
                                << "layer " << settings[s].layer << " at " << p.x << ", " << p.y
                                << " of element " << ids[i] << " (shape " << shape << ")";
                        }
                }
                EXPECT_TRUE(!engraved || holdsPicture) << "an engraving on element " << ids[i];
                all.Add(outline);
            }
            EXPECT_EQ(engravings, pictures);
            for (int k = 0; k < Paths().GetAllPathNumber(); ++k)
                EXPECT_TRUE(Set().IsEleValid(Paths().GetPath(k)->GetSrcEleID()))
                    << "a path of a hidden shape";
            // The written jobs: of the cut layers, each ring cut once at the speed of each of its shape's
            // settings, by no run at another (where two pieces share an edge, each cuts it once); of the
            // picture's layer, each picture line once.
            const std::string name = m_native + "/frames" + std::to_string(written++) + ".dat";
            const C3DDPoint start = WriteLaserJob(Paths(), ids, "1-5", name, job);
            std::vector<float> speeds;
            for (const Setting& setting : settings)
                speeds.push_back(setting.speed);
            // (Where a cut crossed an arc, the pieces' rings meet within the cut's tolerance.)
            ExpectRunsCutEachRing(
                CutRunsBySpeed(devicetest::FileBytes(name), job, start), all, speeds,
                [&](int ring, size_t s) { return has(allShapes[(size_t)ring], (int)s); }, 0.05);
            g_engravedLines = 0;
            SetSweepOutputProbe(&CountEngravedLines);
            WriteLaserJob(Paths(), ids, "6", m_native + "/pictures" + std::to_string(written) + ".dat", job);
            SetSweepOutputProbe(nullptr);
            int pictureLines = 0; // a line each 0.5 mm of each picture's height
            for (const Shape& shape : shapes)
                pictureLines += shape.picture ? (int)std::lround(shape.box.Height() / 0.5) : 0;
            EXPECT_EQ(g_engravedLines, pictureLines);
        };
        check("made", false);
        for (const Step& step : chain.steps) {
            SCOPED_TRACE(step.name);
            selectAll();
            step.apply();
            std::vector<Shape> unmoved = shapes;
            for (Shape& shape : shapes) {
                shape.box =
                    CDRect(20 + (shape.box.left - 20) * step.sx, 20 + (shape.box.top - 20) * step.sy,
                           20 + (shape.box.right - 20) * step.sx, 20 + (shape.box.bottom - 20) * step.sy);
                if (step.turn)
                    shape.box *= *step.turn;
            }
            check("edited", step.offset);
            if (!step.undone)
                continue;
            view->OnEditUndo();
            std::swap(shapes, unmoved);
            check("undone", false);
            std::swap(shapes, unmoved);
            view->OnEditRedo();
            check("redone", step.offset);
            if (step.offset)
                break; // the offset rings are not the shapes' own: the chain ends there
        }
        // Stored and loaded again: the same paths on the same rings, and stored again byte for byte.
        const bool offset = !chain.steps.empty() && chain.steps.back().offset;
        // The job of every layer written after the loading is the one written before, byte for byte.
        const std::string stored = m_native + "/frames.body", again = m_native + "/frames2.body";
        const auto wholeJob = [&](const std::string& name) {
            CWordArray ids;
            Set().GetAllEleID(ids, 0);
            WriteLaserJob(Paths(), ids, "1-6", name, job);
            return devicetest::FileBytes(name);
        };
        const auto before = wholeJob(m_native + "/before.dat");
        StoreBody(Set(), stored);
        LoadBody(Set(), stored);
        doc->m_UndoRedo.RemoveAll();
        check("loaded", offset);
        EXPECT_TRUE(wholeJob(m_native + "/after.dat") == before) << "the job changed with the loading";
        StoreBody(Set(), again);
        EXPECT_EQ(devicetest::FileBytes(again), devicetest::FileBytes(stored));
    }
}

TEST_F(PathOutputTest, MachineStandardTextJobGoesToTheChosenFile) {
    AddMachineCutSquare();

    const std::string target = m_native + "/out/job.nc";
    fs::create_directories(m_native + "/out");
    SheetAnswer a;
    a.stdText = 1;
    a.fileName = winport::WindowsPath(target);
    AnswerSheet(a);
    view->OnMachineOutput();
    ASSERT_TRUE(fs::exists(target)) << ::testing::PrintToString(Texts());
    EXPECT_GT(fs::file_size(target), 0u);
    EXPECT_FALSE(Shown("Estimated work time"));
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace

namespace {

// A temporary folder whose names do not fit a path ends the output with a message and leaves nothing.
TEST_F(PathOutputTest, TemporaryFolderTooLongEndsTheOutput) {
    AddCutSquare(CDPoint(10, 10), 20, 1);
    const std::string deep = m_native + "/tmp/" + std::string(120, 'a') + "/" + std::string(120, 'b');
    fs::create_directories(deep);
    setenv("TMPDIR", deep.c_str(), 1);
    SheetAnswer a;
    a.fileName = "LONG.dat";
    AnswerSheet(a);
    view->OnPathOutToMachine();
    EXPECT_EQ(Texts(), std::vector<std::string>{"The job file could not be made."});
    EXPECT_TRUE(fs::is_empty(deep));
    EXPECT_FALSE(fs::exists(DrivePath("LONG.dat")));
}

// Every job output on a disk that takes only part of the job: the user is told the job file could not be
// written and why, the command returns with the drawing as it was, no job reaches the controller's drive,
// no temporary file is left, and a standard text file the user had under that name stays whole.
TEST_F(PathOutputTest, AFullDiskIsToldAndLeavesNoJob) {
    AddCutSquare(CDPoint(10, 10), 20, 1);
    AddMachineCutSquare();
    const std::string text = m_native + "/out/job.nc", old = "G0 X0 Y0 the user's own program\r\n";
    fs::create_directories(m_native + "/out");
    const struct {
        const char* what;
        std::function<void()> run;
        int stdText;
        bool byLayer;
        std::vector<rlim_t> disks; // sizes that take part of the job
    } outputs[] = {
        {"laser job", [&] { view->OnPathOutToMachine(); }, 0, false, {0, 300, 520}},
        {"two-in-one job", [&] { view->OnPathOutTo2In1Machine(); }, 0, true, {0, 300, 520}},
        {"machine standard text", [&] { view->OnMachineOutput(); }, 1, false, {0, 20, 60}},
    };
    const CDRect drawn = Set().GetAllOutRect(view->GetCurrPage());
    for (const auto& o : outputs) {
        for (const rlim_t disk : o.disks) {
            std::ofstream(text, std::ios::binary) << old;
            winport::user::ClearMessageBoxes();
            SheetAnswer a;
            a.fileName = o.stdText ? CString(winport::WindowsPath(text)) : CString("FULL.dat");
            a.stdText = o.stdText;
            a.copies = 2;
            if (o.byLayer) { // so that the two-in-one writer times the job
                a.scope = 2;
                a.layers = "1";
            }
            AnswerSheet(a);
            {
                FileSizeLimit limit(disk);
                o.run();
            }
            EXPECT_TRUE(Shown("The job file could not be written."))
                << o.what << " " << disk << ::testing::PrintToString(Texts());
            EXPECT_TRUE(Shown("the disk is full")) << o.what << " " << disk;
            EXPECT_FALSE(Shown("Estimated work time")) << o.what << " " << disk;
            EXPECT_FALSE(fs::exists(DrivePath("FULL.dat"))) << o.what << " " << disk;
            EXPECT_TRUE(TempFiles().empty()) << o.what << " " << disk;
            std::ifstream in(text, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old) << o.what << " " << disk;
            EXPECT_EQ(qdtest::SaveCopiesBeside(text), 0) << o.what << " " << disk;
            const CDRect now = Set().GetAllOutRect(view->GetCurrPage());
            EXPECT_EQ(now.left, drawn.left) << o.what;
            EXPECT_EQ(now.top, drawn.top) << o.what;
        }
    }
}

class DeviceSheetTest : public PathOutputTest {
protected:
    void SetUp() override {
        PathOutputTest::SetUp();
        if (HasFatalFailure())
            return;
        // Stored without the settings password.
        CString ini("baseset.ini");
        GetINIFileName(ini);
        const std::string path = winport::NativePath(ini);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "[USERPARA]\r\nDEBUG=1\r\n";
    }
};

TEST_F(DeviceSheetTest, RejectedSpeedPageReopensTheSheetOnIt) {
    int reopenedOn = -1;
    winport::user::OnNextModal<CSheetDeviceSet>([](CSheetDeviceSet& sheet) {
        auto* first = dynamic_cast<CPageUSBDevSpeedPara*>(sheet.GetPage(1));
        ASSERT_NE(first, nullptr);
        first->m_bLevel[0] = 1;
        first->m_dAcc[0] = 0; // no acceleration: refused
        sheet.EndDialog(IDOK);
    });
    winport::user::OnNextModal<CSheetDeviceSet>([&](CSheetDeviceSet& sheet) {
        reopenedOn = sheet.GetActiveIndex();
        sheet.EndDialog(IDCANCEL);
    });
    view->OnLaserCfgDevice();
    EXPECT_EQ(reopenedOn, 1);
}

TEST_F(DeviceSheetTest, MachineSheetStoresTheFirstSpeedRecordTwice) {
    tagDEVICEPARA dev = devicetest::LaserDevice();
    tagSPEEDPARA first = devicetest::LaserSpeed(), second = devicetest::LaserSpeed();
    second.dWorkSpeed = 55;
    second.dJumpSpeed = 55;
    WORD block[DEV_PARA_WORDS];
    FillDevPara(block, dev, first, second);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(block);
    m_sim->SetParaBlock(std::vector<BYTE>(bytes, bytes + sizeof block));
    ASSERT_EQ(GetActiveDeviceParas(dev, first, second), 1); // as the controller reports them

    winport::user::OnNextModal<CPropertySheet>([](CPropertySheet& sheet) {
        ASSERT_EQ(sheet.GetPageCount(), 4);
        EXPECT_NE(dynamic_cast<CPageUSBDevInOutPortSet*>(sheet.GetPage(1)), nullptr);
        sheet.EndDialog(IDOK);
    });
    view->OnMachineCfgDevice();
    tagDEVICEPARA storedDev{};
    tagSPEEDPARA stored1{}, stored2{};
    ASSERT_EQ(GetActiveDeviceParas(storedDev, stored1, stored2), 1);

    EXPECT_NE(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&stored1, &stored2, sizeof stored1), 0);
}

} // namespace

namespace {

// The writer has no controller form of router paths: it says so once and leaves the file empty, which
// is neither patched nor delivered, and removed.
TEST_F(PathOutputTest, RefusedMachineControllerJobIsNotDelivered) {
    AddMachineCutSquare();
    ASSERT_EQ(Paths().GetAllPathNumber(), 1);

    SheetAnswer a;
    a.fileName = "MACH.dat";
    a.copies = 3;
    AnswerSheet(a);
    view->OnMachineOutput();
    EXPECT_EQ(Texts().size(), 1u) << ::testing::PrintToString(Texts());
    EXPECT_FALSE(Shown("Estimated work time"));
    EXPECT_FALSE(fs::exists(DrivePath("MACH.dat")));
    EXPECT_TRUE(TempFiles().empty());
}

// The picture lines' first records handed to a job's writer: the pulses of each line's width.
std::vector<int> g_lineWidths;
void TakeLineWidths(int kind, int, const CSweepPointArray&, const CWordArray&,
                    const tagSWEEPPARARECORD* records, int count) {
    for (int i = 0; kind == SWEEP_PROBE_RECORDS && i < count; ++i)
        if (records[i].wCode == IMAGE_REC_LINE_START)
            g_lineWidths.push_back(records[i].wTables * records[i].wPower + records[i].wBacklash);
}

// Shapes typed far out and put near the origin with the move dialog keep the sizes typed, along the whole
// road: a 20 mm square typed at x = -1240.45 and moved to -29.11 (and to 9.11, its mirror image) is drilled
// by a region grid of 40 columns at 0.5 mm, and a 15 x 10 mm picture moved the same way is engraved in lines
// of 1250 pulses at 1000 pulses on 12 mm; stored and loaded again, the paths are the same and the job is
// written byte for byte as before. Taken as floats, the moved edges (-29.110000610351562) gave 39 columns
// and 1249 pulses.
TEST_F(PathOutputTest, ShapesMovedInFromFarKeepTheirTypedSizesIntoTheJob) {
    // X of the controller: 1000 pulses on 12 mm.
    m_cnnt.CloseUSBDevice();
    tagDEVICEPARA dev = devicetest::LaserDevice();
    dev.axis[0].dTravel = 12.0;
    tagSPEEDPARA first = devicetest::LaserSpeed(), second = devicetest::LaserSpeed();
    WORD block[DEV_PARA_WORDS];
    FillDevPara(block, dev, first, second);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(block);
    m_sim->SetParaBlock(std::vector<BYTE>(bytes, bytes + sizeof block));
    ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
    doc->m_UserOrigin.fSize[0] = doc->m_UserOrigin.fSize[1] = 0;

    const auto moveTo = [&](int id, const char* x) {
        Set().ClearSelElements();
        Set().AppendNewSelEleID(id);
        winport::user::OnNextModal(IDD_DLGMOVEDIST, [x](CDialog& d) {
            winport::user::Type(&d, IDC_POINT_X, x);
            winport::user::Type(&d, IDC_POINT_Y, "10");
            winport::user::Check(&d, IDC_MOVEDIST_RELATIVE, BST_UNCHECKED);
            winport::user::Click(&d, IDOK);
        });
        view->OnTrans2DMove();
    };
    const struct {
        const char* to;
        double left;
    } places[] = {{"-29.11", -29.11}, {"9.11", 9.11}};
    int step = 0;
    for (const auto& place : places) {
        SCOPED_TRACE(place.to);
        Set().RemoveAll();
        // The square, drilled at 0.5 mm.
        CRingArray rings;
        rings.AddRectangle(CDPoint(-1240.45, 30), CDPoint(-1220.45, 50), 0);
        const int square = AddElement(rings);
        moveTo(square, place.to);
        ASSERT_NEAR(Set().GetEleExtent(square).left, place.left, 1e-9);
        ASSERT_NEAR(Set().GetEleExtent(square).right, place.left + 20, 1e-9);
        Set().ClearSelElements();
        Set().AppendNewSelEleID(square);
        winport::user::OnNextModal<CDlgMachineRegionDrill>([](CDlgMachineRegionDrill& d) {
            d.m_Region.fColSpacing = d.m_Region.fRowSpacing = 0.5f;
            d.m_Region.bRegion1 = d.m_Region.bRegion2 = 0;
            winport::user::Click(&d, IDOK);
        });
        view->OnMachineDrillRegion();
        const auto columns = [&] {
            std::set<double> xs;
            for (int k = 0; k < Paths().GetAllPathNumber(); ++k)
                if (auto* drill = dynamic_cast<CMachineDrillRegionPath*>(Paths().GetPath(k)))
                    for (INT_PTR i = 0; i < drill->GetDrillPoints().GetSize(); ++i)
                        xs.insert(drill->GetDrillPoints()[i].x);
            return xs.size();
        };
        EXPECT_EQ(columns(), 40u);

        // The picture, engraved in lines 0.5 mm apart.
        const CDRect typed(-1240.45, 10, -1225.45, 20);
        HDIB dib = CreateNullDIB(30, 20, 2, RGB(0, 0, 0));
        ASSERT_NE(dib, nullptr);
        const int index = Set().GetImageSet()->AddAnImage(dib, typed, 0);
        ::GlobalFree(dib);
        const int picture = Set().AddAnEle(MorGetImageSetIndex(&Set()), index, 0, 0);
        moveTo(picture, place.to);
        const CDRect moved = Set().GetEleExtent(picture);
        ASSERT_NEAR(moved.left, place.left, 1e-9);
        ASSERT_NEAR(moved.Width(), 15, 1e-9);
        auto* path = new CLaserImagePath(picture, 1);
        tagLASERIMAGEPARA imageBlock{};
        path->GetParaBlock(imageBlock);
        imageBlock.nLayer = 1;
        imageBlock.fLineSpace = 0.5f;
        path->SetParaBlock(imageBlock);
        path->Calc(picture, Set().GetImageSet()->GetItem(index)->dib, moved);
        Paths().AddNewPath(path);

        const CDRect job(-40, 0, 40, 60);
        const auto writeJob = [&](const char* when) {
            CWordArray ids;
            ids.Add((WORD)picture);
            const std::string name = m_native + "/moved" + std::to_string(step++) + when + ".dat";
            g_lineWidths.clear();
            SetSweepOutputProbe(&TakeLineWidths);
            WriteLaserJob(Paths(), ids, "1", name, job);
            SetSweepOutputProbe(nullptr);
            EXPECT_FALSE(g_lineWidths.empty()) << when;
            for (int width : g_lineWidths)
                EXPECT_EQ(width, 1250) << when;
            return devicetest::FileBytes(name);
        };
        const auto before = writeJob("before");
        const std::string stored = m_native + "/moved.body";
        StoreBody(Set(), stored);
        LoadBody(Set(), stored);
        doc->m_UndoRedo.RemoveAll();
        EXPECT_EQ(columns(), 40u) << "loaded";
        EXPECT_TRUE(writeJob("after") == before) << "the job changed with the loading";
    }
}

} // namespace
