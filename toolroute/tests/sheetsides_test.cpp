// What the path sheets make is what they show: a sweep of the all-in-one colour page on a new installation
// starts where the path sheet's sweep starts and a sweep without a speed or line spacing is refused and
// told; a cut side no cut page offers (the rotary side, -1, out of range), read from settings, a drawing,
// a colour template or a dialog record, is shown and made as the default side with the stored offset
// distance and never written back as read; a rotary cut edited in the laser cut sheet stays one. Each road
// runs through OK, the USB and network jobs, and the drawing's save and open.
#include "../../beamrate/tests/memfile.h"
#include "../../beamrate/tests/testdevice.h"
#include "dlglaserpath.h"
#include "laserbasepath.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserjobfile.h"
#include "lasermodefile.h"
#include "lasernewpageids.h"
#include "lasersweeppath.h"
#include "pagelasermodeset.h" // before the mode test kit, which names the mode file
#include "modetestkit.h"
#include "pagelaserbase.h"
#include "pagelasernewcutall.h"
#include "pagelasernewsweepall.h"
#include "pagetestkit.h"
#include "pathdlgids.h"
#include "pathmanager.h"
#include "pathoptionpages.h"
#include "pathpageids.h"
#include "pathtestkit.h"
#include "sheetpartcolorfill.h"
#include "sheetpathset.h"
#include "templatesettle.h"

#include <climits>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using namespace modetest;

constexpr int kDrawingVersion = 219;
constexpr uint16_t kFlatCutHead = 0x8007;
constexpr uint16_t kRotaryHead = 0x8009;
constexpr uint16_t kSweepStart = 0x8001;
constexpr int kBeam80 = 204; // 80 % of 255

// The second word of the job's first record of the code; -1 when there is none.
int PowerWord(const std::vector<uint8_t>& job, uint16_t code) {
    for (size_t at = 0; at + 16 <= job.size(); at += 16) {
        uint16_t word[2];
        std::memcpy(word, job.data() + at, sizeof word);
        if (word[0] == code)
            return word[1];
    }
    return -1;
}

// The first word of the job's first record.
uint16_t FirstWord(const std::vector<uint8_t>& job) {
    uint16_t word = 0;
    if (job.size() >= 2)
        std::memcpy(&word, job.data(), sizeof word);
    return word;
}

// The path's network job after the job head, on a controller with a rotary axis.
std::vector<uint8_t> NetJob(CBasePath& path) {
    tagNETDEVICEPARA dev = TestNetDevice();
    dev.wRotaryGear = 100, dev.wRotaryPulses = 1000;
    tagNETSPEEDPARA speed = TestNetSpeed();
    tagNETSWEEPACCPARA acc{};
    CDWordArray p1, p2;
    CWordArray c1, c2;
    VectorFile file;
    CString name("net");
    CDRect job(0, 0, 100, 100);
    EXPECT_GT(NetLaserWriteStartOutFile(file, dev, speed, speed, acc, p1, c1, p2, c2, 0, job, 0, 0, 0,
                                        nullptr, name),
              0u);
    const size_t start = file.data.size();
    SetInitToolDrct();
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 100, 0);
    path.NetOutput(file, pos, dev, speed, p1, c1, check, maxIndex, job);
    return std::vector<uint8_t>(file.data.begin() + (long)start, file.data.end());
}

// The element: a 20 mm square at (10, 10); the path calculated on it as element 7.
void CalcOnSquare(CBasePath& path) {
    CDPointArray square;
    for (const CDPoint& p : {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 30), CDPoint(10, 30)})
        square.Add(p);
    CRingArray rings;
    rings.AddPolygon(square);
    path.Calc(7, rings);
}

tagLASERCUTPARA Block(CBasePath& path) {
    tagLASERCUTPARA b;
    static_cast<CLaserCutPath&>(path).GetParaBlock(b);
    return b;
}

std::string FileOf(CBasePath& kind) {
    CString name = kind.GetInitParaFileName();
    GetINIFileName(name);
    return winport::NativePath(name);
}

// The laser cut settings as the previous version left them: the side given, the offset on at 1 mm.
void WriteCutSettings(int side) {
    CLaserCutPath path;
    tagLASERCUTPARA b;
    path.GetParaBlock(b);
    b.nCutPos = side;
    b.bCompensate = 1;
    b.fCompDist = 1.0f;
    b.fSpeed = 40.0f;
    path.SetParaBlock(b);
    CFile file;
    ASSERT_TRUE(file.Open(FileOf(path).c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    path.SaveDesignToFile(file, PATH_SET_DESIGN_VERSION);
    file.Close();
}

// The laser cut settings as they stand in the file.
tagLASERCUTPARA CutSettings() {
    CLaserCutPath path;
    CFile file;
    EXPECT_TRUE(file.Open(FileOf(path).c_str(), CFile::modeRead | CFile::typeBinary));
    path.ReadDesignToFile(file, PATH_SET_DESIGN_VERSION);
    return Block(path);
}

class SheetSidesTest : public ModeFolderTest {
protected:
    void SetUp() override {
        ModeFolderTest::SetUp();
        // A new installation: no mode file, no saved defaults.
        std::filesystem::remove(winport::NativePath(LaserModeFileName()));
        for (int type : {DESIGN_PATH_LASER_CUT, DESIGN_PATH_LASER_SWEEP}) {
            std::unique_ptr<CBasePath> kind(CPathManager::CreateDesignPath(type));
            std::filesystem::remove(FileOf(*kind));
        }
        LaserModeFileName();
    }
    static void ExpectToldOnce(UINT id) {
        CString text;
        ASSERT_TRUE(text.LoadString(id));
        const auto shown = MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, std::string((LPCTSTR)text));
        ClearMessageBoxes();
    }
    // The laser path command of the design view: the sheet of the type, the driver on it; after OK the
    // defaults are saved and the path for element 7 is made from the template and calculated on the square.
    static CBasePath* RunCommand(CPathManager& drawing, int type,
                                 const std::function<void(CSheetPathSet&)>& driver) {
        CSheetPathSet sheet("Laser");
        sheet.m_pPathManager = &drawing;
        sheet.SetPathType(type);
        OnNextModal<CSheetPathSet>(driver);
        if (sheet.DoModal() != IDOK)
            return nullptr;
        sheet.SavePathSet();
        ModeList modes;
        LoadModeInfoFromFile(LaserModeFileName(), modes);
        drawing.SetLaserModeInfo(modes);
        CBasePath* path = sheet.m_pTmplPath->CreateNew();
        path->ResetEleID(7);
        CalcOnSquare(*path);
        drawing.AddNewPath(path);
        return path;
    }
    // The drawing saved and opened again.
    static std::unique_ptr<CPathManager> SavedAndOpened(CPathManager& drawing) {
        drawing.KeepModeGroups();
        const std::vector<unsigned char> stored = pathtest::Stored([&](CArchive& ar) {
            drawing.WriteEle(ar, 7);
            drawing.WriteLaserModeInfo(ar);
        });
        auto opened = std::make_unique<CPathManager>();
        pathtest::Loaded(stored, [&](CArchive& ar) {
            opened->ReadEle(ar, 7, kDrawingVersion);
            opened->ReadLaserModeInfo(ar, kDrawingVersion);
        });
        EXPECT_EQ(opened->RestoreLaserModes(), 0);
        return opened;
    }
    static void ClickTab(CPropertySheet& sheet, int page) {
        SelectTab(sheet.GetTabControl()->m_hWnd, page);
        ASSERT_EQ(sheet.GetActiveIndex(), page);
    }
};

// ---- the all-in-one colour sweep

// A new installation: the new-part sheet's sweep page shows the path sheet's sweep start (its speed and
// the least line spacing); 80 typed, Add, OK: the assignment sweeps the square at 80 % (the picture start
// record at beam 204) with the spacing and speed the path sheet's own sweep gives, and so does the drawing
// after save and open, byte for byte.
TEST_F(SheetSidesTest, ANewInstallationsColourSweepSweepsAsThePathSheetsSweep) {
    CPathManager drawing;
    CBasePath* own = RunCommand(drawing, DESIGN_PATH_LASER_SWEEP, [](CSheetPathSet& s) {
        Type(&LaserPage(s), IDC_MODE_POWER, "80");
        Click(&s, IDOK);
    });
    ASSERT_TRUE(own);
    auto* ownSweep = static_cast<CLaserSweepPath*>(own);
    std::filesystem::remove(FileOf(*own)); // the colour sheet on a new installation, as the path sheet was

    CPageLaserNewCutAll cut;
    CPageLaserNewSweepAll sweep;
    CSheetNewPartColorFill sheet("Colours");
    sheet.AddPage(&cut);
    sheet.AddPage(&sweep);
    CWordArray colours;
    colours.Add(3);
    sheet.SetInitColorList(colours);
    OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) {
        s.SetActivePage(1);
        EXPECT_EQ(sweep.m_fSpeed, LASER_PAGE_SPEED_DEFAULT);
        EXPECT_EQ(sweep.m_fLineSpace, SWEEP_LINE_SPACE_LEAST);
        Type(&sweep, IDC_NEW_POWER, "80");
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        ClearMessageBoxes();
        Click(&s, IDC_CLRFILL_ADD);
        EXPECT_TRUE(MessageBoxes().empty());
        Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    ASSERT_EQ(sheet.m_arPaths.GetSize(), 1);
    auto* assigned = static_cast<CLaserSweepPath*>(sheet.m_arPaths[0]);
    EXPECT_EQ(assigned->m_fLineSpace, ownSweep->m_fLineSpace);
    EXPECT_EQ(assigned->Speed(), ownSweep->Speed());
    EXPECT_EQ(assigned->MaxPower(), 80);

    CPathManager colourDrawing;
    CBasePath* path = assigned->CreateNew();
    path->ResetEleID(7);
    CalcOnSquare(*path);
    colourDrawing.AddNewPath(path);
    const std::vector<uint8_t> job = PathJob().Of(*path);
    EXPECT_EQ(PowerWord(job, kSweepStart), kBeam80);
    EXPECT_EQ(PowerWord(PathJob().Of(*own), kSweepStart), kBeam80);
    std::unique_ptr<CPathManager> opened = SavedAndOpened(colourDrawing);
    ASSERT_EQ(opened->GetAllPathNumber(), 1);
    EXPECT_EQ(PathJob().Of(*opened->GetPath(0)), job);
}

// The sweep page refuses Add for a sweep that sweeps nothing, naming the field, and adds nothing: a speed
// or a line spacing typed as 0 or below; sweep defaults an earlier version saved without them show the
// least spacing and refuse the missing speed.
TEST_F(SheetSidesTest, ASweepWithoutSpeedOrSpacingIsRefusedAndTold) {
    const struct Case {
        const char* what;
        bool oldDefaults; // sweep defaults holding speed 0 and spacing 0
        int field;        // typed into, 0 none
        const char* text;
        UINT told;
    } cases[] = {
        {"speed 0", false, IDC_NEW_SPEED, "0", IDS_SWEEP_NO_SPEED},
        {"speed below 0", false, IDC_NEW_SPEED, "-5", IDS_SWEEP_NO_SPEED},
        {"spacing 0", false, IDC_NEWSWEEP_LINESPACE, "0", IDS_SWEEP_NO_SPACING},
        {"spacing below 0", false, IDC_NEWSWEEP_LINESPACE, "-0.1", IDS_SWEEP_NO_SPACING},
        {"old defaults without speed", true, 0, "", IDS_SWEEP_NO_SPEED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLaserSweepPath kind;
        std::filesystem::remove(FileOf(kind));
        if (c.oldDefaults) {
            CFile file;
            ASSERT_TRUE(
                file.Open(FileOf(kind).c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
            kind.SaveDesignToFile(file, PATH_SET_DESIGN_VERSION);
            file.Close();
        }
        CPageLaserNewCutAll cut;
        CPageLaserNewSweepAll sweep;
        CSheetNewPartColorFill sheet("Colours");
        sheet.AddPage(&cut);
        sheet.AddPage(&sweep);
        CWordArray colours;
        colours.Add(3);
        sheet.SetInitColorList(colours);
        OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) {
            s.SetActivePage(1);
            if (c.oldDefaults) {
                EXPECT_EQ(sweep.m_fLineSpace, SWEEP_LINE_SPACE_LEAST);
            }
            Type(&sweep, IDC_NEW_POWER, "80");
            if (c.field)
                Type(&sweep, c.field, c.text);
            Select(&s, IDC_CLRFILL_COLORLIST, 0);
            ClearMessageBoxes();
            Click(&s, IDC_CLRFILL_ADD);
            ExpectToldOnce(c.told);
            EXPECT_EQ(s.m_arPaths.GetSize(), 0);
            Click(&s, IDCANCEL);
        });
        sheet.DoModal();
    }
}

// ---- a side no cut page offers, from the laser cut settings

// Laser cut settings holding the rotary side, -1 or a side out of range, the offset on at 1 mm: the laser
// cut sheet, 80 typed, OK (its cut position page looked at or not) makes a cut on the contour (the
// default side the page shows checked), its offset off with the stored 1 mm kept, a flat network job; the
// settings are written back with side 2. After save and open the jobs are the same byte for byte.
TEST_F(SheetSidesTest, TheLaserCutSheetNeverMakesASideItsPageDoesNotOffer) {
    const std::vector<char> users = FileBytes();
    for (int side : {ROTATE_CUT_SIDE, -1, 7, INT_MIN}) {
        for (bool looked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "side " << side << (looked ? ", page looked at" : ""));
            WriteCutSettings(side);
            CPathManager drawing;
            CBasePath* path = RunCommand(drawing, DESIGN_PATH_LASER_CUT, [&](CSheetPathSet& s) {
                Type(&LaserPage(s), IDC_MODE_POWER, "80");
                if (looked) {
                    ClickTab(s, 1);
                    CPropertyPage* pos = s.GetPage(1);
                    EXPECT_EQ(pos->IsDlgButtonChecked(IDC_CUTPOS_SIDE + CUT_SIDE_ON_CONTOUR), BST_CHECKED);
                    EXPECT_EQ(pos->IsDlgButtonChecked(IDC_CUTPOS_OFFSET), BST_UNCHECKED);
                }
                Click(&s, IDOK);
            });
            ASSERT_TRUE(path);
            const tagLASERCUTPARA b = Block(*path);
            EXPECT_EQ(b.nCutPos, CUT_SIDE_ON_CONTOUR);
            EXPECT_EQ(b.bCompensate, 0);
            EXPECT_EQ(b.fCompDist, 1.0f);
            EXPECT_EQ(CutSettings().nCutPos, CUT_SIDE_ON_CONTOUR);
            EXPECT_EQ(CutSettings().fCompDist, 1.0f);
            const CDRect extent = static_cast<CLaserCutPath*>(path)->GetCutRings().GetOutRect();
            EXPECT_NEAR(extent.Width(), 20.0, 1e-3); // on the contour

            const std::vector<uint8_t> usb = PathJob().Of(*path);
            EXPECT_EQ(PowerWord(usb, kFlatCutHead), kBeam80);
            const std::vector<uint8_t> net = NetJob(*path);
            EXPECT_EQ(FirstWord(net), kFlatCutHead);
            std::unique_ptr<CPathManager> opened = SavedAndOpened(drawing);
            ASSERT_EQ(opened->GetAllPathNumber(), 1);
            EXPECT_EQ(Block(*opened->GetPath(0)).nCutPos, CUT_SIDE_ON_CONTOUR);
            EXPECT_EQ(PathJob().Of(*opened->GetPath(0)), usb);
            EXPECT_EQ(NetJob(*opened->GetPath(0)), net);
        }
    }
    EXPECT_EQ(FileBytes(), users); // the typed power is the paths' own mode, not the user's
}

// The stored offset is the user's: from settings holding the rotary side, the outside side chosen on the
// cut position page with the offset ticked cuts outside the square at the stored 1 mm (the ring 21 mm wide
// where the contour is 20).
TEST_F(SheetSidesTest, TheStoredOffsetServesASideChosenAfterwards) {
    WriteCutSettings(ROTATE_CUT_SIDE);
    CPathManager drawing;
    CBasePath* path = RunCommand(drawing, DESIGN_PATH_LASER_CUT, [&](CSheetPathSet& s) {
        Type(&LaserPage(s), IDC_MODE_POWER, "80");
        ClickTab(s, 1);
        CPropertyPage* pos = s.GetPage(1);
        Click(pos, IDC_CUTPOS_SIDE);
        Click(pos, IDC_CUTPOS_OFFSET);
        Click(&s, IDOK);
    });
    ASSERT_TRUE(path);
    const tagLASERCUTPARA b = Block(*path);
    EXPECT_EQ(b.nCutPos, 0);
    EXPECT_EQ(b.bCompensate, 1);
    EXPECT_EQ(b.fCompDist, 1.0f);
    EXPECT_NEAR(static_cast<CLaserCutPath*>(path)->GetCutRings().GetOutRect().Width(), 21.0, 1e-3);
    EXPECT_EQ(FirstWord(NetJob(*path)), kFlatCutHead);
}

// The other readers of a stored side: the new-part sheet's all-in-one cut page and the four-kind colour
// sheet (both from the laser cut settings), an assignment of the colour template, and the laser cut
// dialog's record. Each makes side 2 with the offset off and the stored distance, never the side read.
TEST_F(SheetSidesTest, EveryCutReaderSettlesASideItsPagesDoNotOffer) {
    const auto settled = [](const tagLASERCUTPARA& b) {
        EXPECT_EQ(b.nCutPos, CUT_SIDE_ON_CONTOUR);
        EXPECT_EQ(b.bCompensate, 0);
        EXPECT_EQ(b.fCompDist, 1.0f);
    };
    for (int side : {ROTATE_CUT_SIDE, -1, 7}) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        WriteCutSettings(side);
        for (bool newPart : {true, false}) {
            SCOPED_TRACE(newPart ? "new-part sheet" : "four-kind sheet");
            std::filesystem::remove(winport::NativePath(CSheetColorFillBase::TmplFileName()));
            CPathManager manager;
            CPageLaserNewCutAll cut;
            CPageLaserNewSweepAll sweep;
            CSheetPartColorFill part("Colours");
            CSheetNewPartColorFill fresh("Colours");
            CSheetColorFillBase& sheet = newPart ? (CSheetColorFillBase&)fresh : part;
            CWordArray colours;
            colours.Add(3);
            sheet.SetInitColorList(colours);
            if (newPart) {
                fresh.AddPage(&cut);
                fresh.AddPage(&sweep);
            } else {
                part.m_pPathManager = &manager;
                part.AddcutPages();
            }
            const auto driver = [&](CSheetColorFillBase& s) {
                CPropertyPage* first = s.GetPage(0);
                Type(first, newPart ? IDC_NEW_POWER : IDC_MODE_POWER, "80");
                Select(&s, IDC_CLRFILL_COLORLIST, 0);
                ClearMessageBoxes();
                Click(&s, IDC_CLRFILL_ADD);
                EXPECT_TRUE(MessageBoxes().empty());
                Click(&s, IDOK);
            };
            if (newPart)
                OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) { driver(s); });
            else
                OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) { driver(s); });
            ASSERT_EQ(sheet.DoModal(), IDOK);
            ASSERT_EQ(sheet.m_arPaths.GetSize(), 1);
            settled(Block(*sheet.m_arPaths[0]));
        }

        // A colour template an earlier version wrote with the side: read settled, kept so.
        {
            CSheetPartColorFill writer("Colours");
            auto* kept = new CLaserCutPath;
            tagLASERCUTPARA b;
            kept->GetParaBlock(b);
            b.nCutPos = side, b.bCompensate = 1, b.fCompDist = 1.0f;
            kept->SetParaBlock(b);
            kept->SetCalcTypeSlctColor(3);
            writer.m_arPaths.Add(kept);
            writer.m_arItemText.Add("Kept");
            ASSERT_TRUE(writer.SaveTmplToFile());
        }
        CSheetPartColorFill reader("Colours");
        CWordArray colours;
        colours.Add(3);
        reader.SetInitColorList(colours);
        OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) {
            ASSERT_EQ(s.m_arPaths.GetSize(), 1);
            settled(Block(*s.m_arPaths[0]));
            Click(&s, IDCANCEL);
        });
        reader.DoModal();

        // The laser cut dialog's record from a path with the side: its new cut is on the contour.
        CLaserCutPath from;
        tagLASERCUTPARA b;
        from.GetParaBlock(b);
        b.nCutPos = side, b.bCompensate = 1, b.fCompDist = 1.0f;
        from.SetParaBlock(b);
        CDlgLaserCut dlg;
        dlg.LoadInitPara(&from);
        CLaserCutPath made;
        dlg.SetLastPara(&made);
        settled(Block(made));
    }
}

// ---- a rotary cut looked at

// A rotary cut made by the rotary sheet, edited in the laser cut sheet with its cut position page looked
// at (no side shown checked, the sides and the offset not to be changed), OK: it stays on the rotary side,
// its network job the rotary one, before and after the drawing's save and open; the laser cut settings
// stay as the laser cut sheet saved them.
TEST_F(SheetSidesTest, ARotaryCutStaysOneWhateverPagesWereLookedAt) {
    const std::vector<char> users = FileBytes();
    CPathManager drawing;
    ASSERT_TRUE(RunCommand(drawing, DESIGN_PATH_LASER_CUT, [](CSheetPathSet& s) {
        Type(&LaserPage(s), IDC_MODE_POWER, "80");
        Click(&s, IDOK);
    }));
    const tagLASERCUTPARA settings = CutSettings();
    CPathManager rotaryDrawing;
    CBasePath* path = RunCommand(rotaryDrawing, DESIGN_PATH_EDGE_EXTEND, [](CSheetPathSet& s) {
        Click(&s, IDOK); // the power named, OK
    });
    ASSERT_TRUE(path);
    ASSERT_EQ(Block(*path).nCutPos, ROTATE_CUT_SIDE);
    ClearMessageBoxes();

    for (bool looked : {true, false}) {
        SCOPED_TRACE(looked ? "cut position page looked at" : "not looked at");
        CString name = "rotary";
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            if (looked) {
                ClickTab(s, 1);
                CPropertyPage* pos = s.GetPage(1);
                for (int i = 0; i < CUT_SIDE_COUNT; ++i) {
                    EXPECT_EQ(pos->IsDlgButtonChecked(IDC_CUTPOS_SIDE + i), BST_UNCHECKED);
                    EXPECT_FALSE(pos->GetDlgItem(IDC_CUTPOS_SIDE + i)->IsWindowEnabled());
                }
                EXPECT_FALSE(pos->GetDlgItem(IDC_CUTPOS_OFFSET)->IsWindowEnabled());
            }
            Click(&s, IDOK);
        });
        ASSERT_EQ(path->EditPara(name, &rotaryDrawing), 1);
        CalcOnSquare(*path);
        EXPECT_EQ(Block(*path).nCutPos, ROTATE_CUT_SIDE);
        const std::vector<uint8_t> usb = PathJob().Of(*path);
        EXPECT_EQ(PowerWord(usb, kFlatCutHead), kBeam80);
        const std::vector<uint8_t> net = NetJob(*path);
        EXPECT_EQ(FirstWord(net), kRotaryHead);
        std::unique_ptr<CPathManager> opened = SavedAndOpened(rotaryDrawing);
        ASSERT_EQ(opened->GetAllPathNumber(), 1);
        EXPECT_EQ(Block(*opened->GetPath(0)).nCutPos, ROTATE_CUT_SIDE);
        EXPECT_EQ(PathJob().Of(*opened->GetPath(0)), usb);
        EXPECT_EQ(NetJob(*opened->GetPath(0)), net);
    }
    // The rotary side never reached the laser cut settings.
    EXPECT_EQ(CutSettings().nCutPos, settings.nCutPos);
    EXPECT_EQ(FileBytes(), users);
}

// A drawing's cut with a side no page offers (-1, as the cut position page left a rotary cut before, or
// out of range), edited with an untouched OK: made on the default side with its stored offset distance.
TEST_F(SheetSidesTest, ADrawingsCutWithAnUnofferedSideIsEditedOntoTheDefaultSide) {
    for (int side : {-1, 7}) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        CPathManager drawing;
        auto* path = new CLaserCutPath;
        tagLASERCUTPARA b;
        path->GetParaBlock(b);
        b.nCutPos = side, b.bCompensate = 1, b.fCompDist = 1.0f, b.fSpeed = 40.0f;
        path->SetParaBlock(b);
        path->ResetEleID(7);
        drawing.AddNewPath(path);
        CString name = "cut";
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            Type(&LaserPage(s), IDC_MODE_POWER, "80");
            Click(&s, IDOK);
        });
        ASSERT_EQ(path->EditPara(name, &drawing), 1);
        CalcOnSquare(*path);
        const tagLASERCUTPARA edited = Block(*path);
        EXPECT_EQ(edited.nCutPos, CUT_SIDE_ON_CONTOUR);
        EXPECT_EQ(edited.bCompensate, 0);
        EXPECT_EQ(edited.fCompDist, 1.0f);
        EXPECT_EQ(FirstWord(NetJob(*path)), kFlatCutHead);
    }
}

} // namespace

// ---- templates saved by an earlier version, made into paths

// A colour template an earlier version saved: its sweep's line spacing 0, below 0 or no number, its line
// and region drills' spacings 0. The four-kind sheet opens it, OK, and writes it back byte for byte. Each
// path made from its assignments as the design view makes them lays its lines or holes at the least
// spacing the pages floor to, saying which fields were raised; the template's own paths are unchanged.
// The sweep's USB job has its picture start record and equals that of a sweep stored with 0.04, as does
// that of a path keeping the stored spacing.
TEST_F(SheetSidesTest, AnOldColourTemplatesSpacingOfNothingIsRaisedWhereItsPathsAreMade) {
    for (float spacing : {0.0f, -0.5f, std::nanf("")}) {
        SCOPED_TRACE(spacing);
        CSheetPartColorFill writer("Colours");
        auto* sweep = new CLaserSweepPath(0, 1);
        sweep->m_fLineSpace = spacing;
        sweep->Speed() = 100.0f;
        sweep->MaxPower() = 80;
        auto* line = new CLaserDrillLinePath(0, 1);
        line->m_nMode = 0;
        line->m_fSpacing = 0.0f;
        auto* region = new CLaserDrillRegionPath(0, 1);
        region->m_fSpacingX = region->m_fSpacingY = 0.0f;
        int colour = 3;
        for (CBasePath* p : std::initializer_list<CBasePath*>{sweep, line, region}) {
            static_cast<CLaserBasePath*>(p)->SetLaserSpeed(100.0f);
            p->SetLayerID(colour - 2); // as the sheet numbers them
            p->SetCalcTypeSlctColor(colour++);
            writer.m_arPaths.Add(p);
            writer.m_arItemText.Add("Old");
        }
        ASSERT_TRUE(writer.SaveTmplToFile());
        const auto bytes = [] {
            std::ifstream in(winport::NativePath(CSheetColorFillBase::TmplFileName()), std::ios::binary);
            return std::vector<char>(std::istreambuf_iterator<char>(in), {});
        };
        const std::vector<char> stored = bytes();

        CPathManager manager;
        CSheetPartColorFill sheet("Colours");
        sheet.m_pPathManager = &manager;
        sheet.AddcutPages();
        CWordArray colours;
        for (WORD c : {3, 4, 5})
            colours.Add(c);
        sheet.SetInitColorList(colours);
        OnNextModal<CSheetPartColorFill>([](CSheetPartColorFill& s) { Click(&s, IDOK); });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        ASSERT_TRUE(sheet.SaveTmplToFile());
        EXPECT_EQ(bytes(), stored);
        ASSERT_EQ(sheet.m_arPaths.GetSize(), 3);

        const char* told[] = {"line spacing: 0.04 mm\n", "drill spacing: 0.1 mm\n",
                              "column spacing: 0.1 mm\nrow spacing: 0.1 mm\n"};
        std::vector<std::unique_ptr<CBasePath>> made;
        for (int t = 0; t < 3; ++t) {
            made.emplace_back(sheet.m_arPaths[t]->CreateNew());
            EXPECT_EQ(std::string((LPCTSTR)SettleTemplatePath(*made.back())), told[t]);
            made.back()->ResetEleID(7);
            CalcOnSquare(*made.back());
        }
        auto& madeSweep = static_cast<CLaserSweepPath&>(*made[0]);
        EXPECT_EQ(madeSweep.m_fLineSpace, SWEEP_LINE_SPACE_LEAST);
        EXPECT_EQ(static_cast<CLaserDrillLinePath&>(*made[1]).m_fSpacing, LINE_DRILL_SPACE_LEAST);
        EXPECT_GT(static_cast<CLaserDrillLinePath&>(*made[1]).GetDrillPoints().GetSize(), 1);
        EXPECT_EQ(static_cast<CLaserDrillRegionPath&>(*made[2]).m_fSpacingX, REGION_DRILL_SPACE_LEAST);
        EXPECT_GT(static_cast<CLaserDrillRegionPath&>(*made[2]).GetDrillPoints().GetSize(), 1);
        // The assignments themselves are as stored.
        auto* kept = static_cast<CLaserSweepPath*>(sheet.m_arPaths[0]);
        EXPECT_TRUE(kept->m_fLineSpace == spacing || (std::isnan(spacing) && std::isnan(kept->m_fLineSpace)));

        const std::vector<uint8_t> job = PathJob().Of(madeSweep);
        EXPECT_NE(PowerWord(job, kSweepStart), -1);
        std::unique_ptr<CBasePath> reference(kept->CreateNew());
        static_cast<CLaserSweepPath&>(*reference).m_fLineSpace = SWEEP_LINE_SPACE_LEAST;
        reference->ResetEleID(7);
        CalcOnSquare(*reference);
        EXPECT_EQ(PathJob().Of(*reference), job);
        // A path keeping the stored spacing (a drawing opened) is laid at the least spacing too.
        std::unique_ptr<CBasePath> asStored(kept->CreateNew());
        asStored->ResetEleID(7);
        CalcOnSquare(*asStored);
        EXPECT_EQ(PathJob().Of(*asStored), job);
    }
}

// Path set templates holding a cut side no page offers (-1, 7, INT_MIN), the offset on at 1 mm: the path
// made from each cuts on the contour, its offset off, the 1 mm kept, the template as it was; a template
// holding the rotary side is a saved rotary cut and keeps it, as one holding an offered side keeps that.
TEST_F(SheetSidesTest, APathSetTemplatesUnofferedSideIsSettledWhereItsPathIsMade) {
    const struct {
        int stored, made, offset;
    } cases[] = {{-1, 2, 0}, {7, 2, 0}, {INT_MIN, 2, 0}, {3, 3, 1}, {0, 0, 1}, {1, 1, 1}};
    const auto blockOf = [](CBasePath& path) {
        tagLASERCUTPARA b;
        static_cast<CLaserCutPath&>(path).GetParaBlock(b);
        return b;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CLaserCutPath tmpl(0, 1);
        tagLASERCUTPARA b = blockOf(tmpl);
        b.nCutPos = c.stored;
        b.bCompensate = 1;
        b.fCompDist = 1.0f;
        tmpl.SetParaBlock(b);
        const tagLASERCUTPARA before = blockOf(tmpl);
        std::unique_ptr<CBasePath> path(tmpl.CreateNew());
        EXPECT_TRUE(SettleTemplatePath(*path).IsEmpty());
        const tagLASERCUTPARA made = blockOf(*path);
        EXPECT_EQ(made.nCutPos, c.made);
        EXPECT_EQ(made.bCompensate, c.offset);
        EXPECT_EQ(made.fCompDist, 1.0f);
        const tagLASERCUTPARA after = blockOf(tmpl);
        EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
    }
}
