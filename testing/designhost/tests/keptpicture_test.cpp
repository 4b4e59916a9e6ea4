// An engraving whose stored picture the smaller of two machines cannot hold, on the design view: made on
// the larger machine, opened on one whose picture limit is one pixel below it, edited there (its picture
// element stretched, turned, mirrored or moved, its image mode, line spacing or power changed), each edit
// undone and done again, saved, and opened on the larger machine again, whose job is written and read back.
#include "../../../toolroute/tests/devicetestkit.h" // before the host: it declares the host messages
#include "../../../toolroute/tests/pathtestkit.h"
#include "hostfixture.h"
#include "dlgeditcmd.h"
#include "editcmdids.h"
#include "figuregeom.h"
#include "imageset.h"
#include "knoteditoperator.h"
#include "lasercutpath.h"
#include "laserimagepath.h"
#include "laserpageids.h"
#include "lasersweeppath.h"
#include "pathmanager.h"
#include "pathpageids.h"
#include "rasterdib.h"
#include "shapemerge.h"
#include "sheetpathset.h"
#include "textset.h"
#include "viewpathdesign.h"
#include "winport/clock.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace winport::user;

namespace {

namespace fs = std::filesystem;

class KeptFrame : public CDesignHostFrame {
public:
    CUSBDevCnnt* cnnt = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GET_USB_DEV_CNNT) {
            if (lParam && cnnt)
                *reinterpret_cast<CUSBDevCnnt**>(lParam) = cnnt;
            return cnnt ? 1 : 0;
        }
        return CDesignHostFrame::WindowProc(message, wParam, lParam);
    }
};

class KeptApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new KeptFrame; }
    CRuntimeClass* DesignViewClass() override { return RUNTIME_CLASS(CViewPathDesign); }
};

// The picture element: 10 x 5 grey pixels at (20, 20)-(40, 30) mm; engraved at 0.25 mm lines it is a
// converted picture of 80 x 40 pixels.
constexpr int kPicW = 10, kPicH = 5;
const CDRect kPlace(20, 20, 40, 30);
constexpr unsigned long long kConverted = 80 * 40;
// Where the drawings of the edit tests (one document page, the fixture's settings) store the element set's
// next id.
constexpr size_t kNextIdAt = 1118;

HDIB GreyPicture() {
    const DWORD row = DibRowBytes(kPicW, 8);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + row * kPicH);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(p);
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = kPicW;
    h->biHeight = kPicH;
    h->biPlanes = 1;
    h->biBitCount = 8;
    auto* table = reinterpret_cast<RGBQUAD*>(p + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    BYTE* bits = reinterpret_cast<BYTE*>(table + 256);
    for (int r = 0; r < kPicH; ++r)
        for (int x = 0; x < kPicW; ++x)
            bits[r * row + x] = (BYTE)((x * 53 + r * 97) % 256);
    GlobalUnlock(dib);
    return dib;
}

std::vector<BYTE> Bytes(HDIB dib) {
    std::vector<BYTE> out;
    if (const BYTE* p = dib ? static_cast<const BYTE*>(GlobalLock(dib)) : nullptr) {
        out.assign(p, p + GlobalSize(dib));
        GlobalUnlock(dib);
    }
    return out;
}

// The records of each line of the job last written: its line record, its data records, its end record.
std::vector<std::vector<tagSWEEPPARARECORD>> g_lines;
void Probe(int kind, int, const CSweepPointArray&, const CWordArray&, const tagSWEEPPARARECORD* records,
           int count) {
    if (kind == SWEEP_PROBE_RECORDS && count > 0 && records[0].wCode == IMAGE_REC_LINE_START)
        g_lines.emplace_back(records, records + count);
}

class KeptPictureTest : public DesignHostFixture<KeptApp, KeptFrame, CViewPathDesign> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        Reset();
        // The path sheet comes from the tool-path resource library.
        fs::create_directories(m_native + "/chs");
        const fs::path built = fs::read_symlink("/proc/self/exe").parent_path();
        fs::copy_file(built / "chs/libtoolrouteres.so", m_native + "/chs/libtoolrouteres.so");
        m_res = LoadLibrary(winport::GetProgramFolder() + "chs\\toolrouteres.dll");
        ASSERT_NE(m_res, nullptr);
        m_oldRes = AfxGetResourceHandle();
        AfxSetResourceHandle(m_res);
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
        if (frame)
            frame->cnnt = nullptr;
        m_cnnt.CloseUSBDevice();
        RegisterUsbDevice(devicetest::kUsbPath, nullptr);
        if (m_res) {
            AfxSetResourceHandle(m_oldRes);
            FreeLibrary(m_res);
        }
        Reset();
        DesignHostFixture::TearDown();
    }

    CString File(const char* name) const { return winport::WindowsPath(m_native + "/" + name); }

    // A document opened through the template (null: a new one), made the fixture's document and view.
    bool Open(const char* name) {
        auto* opened = DYNAMIC_DOWNCAST(
            CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(name ? (LPCTSTR)File(name) : nullptr));
        if (!opened)
            return false;
        doc = opened;
        child = DYNAMIC_DOWNCAST(CRulerScrllFrame, frame->MDIGetActive());
        view = child ? DYNAMIC_DOWNCAST(CViewPathDesign, child->GetActiveView()) : nullptr;
        return view && view->GetDocument() == doc;
    }
    CEleSet& Set() { return doc->m_EleSet; }
    CPathManager& Paths() { return *Set().GetPathManager(); }
    // The drawing's engraving (its only path).
    CLaserImagePath* Engraving() {
        return Paths().GetAllPathNumber() == 1 ? dynamic_cast<CLaserImagePath*>(Paths().GetPath(0)) : nullptr;
    }
    int PictureId() {
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            if (Set().GetEleSetIndex(ids[i]) == ELESET_IMAGE)
                return ids[i];
        return -1;
    }
    CImageItem* PictureItem() { return Set().GetImageSet()->GetItem(Set().GetEleTypeID(PictureId())); }

    // The picture element at its place and its engraving (at 0.25 mm lines, ordered dithering, unless a
    // parameter block is given), calculated from it.
    void Make(HDIB picture, const CDRect& place, const tagLASERIMAGEPARA* block = nullptr) {
        const int index = Set().GetImageSet()->AddAnImage(picture, place, 0);
        const int id = Set().AddAnEle(MorGetImageSetIndex(&Set()), index, 0, 0);
        ASSERT_GE(id, 0);
        auto* path = new CLaserImagePath(id, 1);
        if (block) {
            path->SetParaBlock(*block);
        } else {
            path->SetLayerID(1);
            path->Speed() = 150;
            path->MaxPower() = 55;
            path->m_fLineSpace = 0.25f;
            tagLASERMODEINFO mode{};
            std::strncpy(mode.szName, "photo", sizeof mode.szName - 1);
            mode.nPulseFreq = 1000;
            mode.nScale = 100;
            path->SetModeInfoDetail(mode);
            path->SetModeGroup(4); // beyond the table: the job adds the mode
        }
        path->Calc(id, Set().GetImageSet()->GetItem(index)->dib, place);
        Paths().AddNewPath(path);
    }

    // The laser job of the drawing, written and run through the controller's simulation; its result.
    long WriteJob(std::vector<BYTE>* bytes = nullptr) {
        CWordArray ids;
        ids.Add((WORD)Engraving()->GetSrcEleID());
        CFile file;
        EXPECT_TRUE(file.Open(File("job.dat"), CFile::modeCreate | CFile::modeReadWrite));
        CString layers("0-9"), header("job"), spare;
        CWordArray colours;
        C3DDPoint start;
        CDRect area(0, 0, 300, 200), used;
        int maxPower = 0, maxCut = 0, maxSweep = 0;
        g_lines.clear();
        SetSweepOutputProbe(&Probe);
        const long result = Paths().OutputUSBLaser(file, ids, layers, colours, 1000.0f, header, spare, start,
                                                   area, used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0);
        SetSweepOutputProbe(nullptr);
        if (result > 0) {
            EXPECT_EQ(LaserStimulateOut(file), (ULONG)result);
        }
        file.Close();
        if (bytes)
            *bytes = devicetest::FileBytes(m_native + "/job.dat");
        return result;
    }

    // What the path keeps and saves: its archive record.
    std::vector<BYTE> Record(CLaserImagePath& path) {
        const std::string name = m_native + "/record.bin";
        {
            CFile f(winport::WindowsPath(name), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            path.WriteEle(ar);
            ar.Close();
        }
        return devicetest::FileBytes(name);
    }

    // Edits the engraving's parameters on the path sheet through the view, as the user does.
    void EditOnSheet(const std::function<void(CSheetPathSet&)>& typeIn) {
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            typeIn(s);
            s.PressButton(PSBTN_OK);
        });
        view->SendMessage(WM_VIEWPATHEDIT, 0, (LPARAM)Engraving());
    }
    void SelectPicture() {
        Set().ClearSelElements();
        Set().AppendNewSelEleID(PictureId());
    }

    // The job of the opened drawing engraves what it shows, with the path's parameters: as many lines as the
    // picture element's height gives, each with the data records its line record's pixels and bits need,
    // and byte for byte the job of an engraving made afresh from the picture element as it now lies. Leaves
    // that fresh drawing open.
    void ExpectTheJobOfWhatTheDrawingShows() {
        CLaserImagePath* engraving = Engraving();
        ASSERT_NE(engraving, nullptr);
        CDRect place = PictureItem()->rect;
        place.NormalizeRect();
        EXPECT_EQ(engraving->GetImageRect(), place);
        std::vector<BYTE> job;
        ASSERT_GT(WriteJob(&job), 0);
        EXPECT_TRUE(MessageBoxes().empty());
        // Every line whole: as many lines as the picture element's height gives, each with the data
        // records its line record's pixels and bits need.
        const int bits = engraving->LineBits();
        const long long lines = (long long)(place.Height() / engraving->m_fLineSpace + 0.5);
        const long long pixels = (long long)(place.Width() / engraving->m_fLineSpace + 0.5);
        EXPECT_EQ((long long)g_lines.size(), lines);
        for (const auto& line : g_lines) {
            ASSERT_GE(line.size(), 2u);
            EXPECT_EQ(line[0].wPower, pixels);
            EXPECT_EQ(line[0].wReserved >> 8, bits);
            EXPECT_EQ((long long)line.size() - 2, (pixels * bits + 127) / 128);
        }
        tagLASERIMAGEPARA block;
        engraving->GetParaBlock(block);
        const HDIB source = PictureItem()->dib;
        HDIB copy = GlobalAlloc(GHND, GlobalSize(source));
        std::memcpy(GlobalLock(copy), GlobalLock(source), GlobalSize(source));
        GlobalUnlock(copy);
        GlobalUnlock(source);
        ASSERT_TRUE(Open(nullptr));
        Make(copy, place, &block);
        GlobalFree(copy);
        std::vector<BYTE> afresh;
        ASSERT_GT(WriteJob(&afresh), 0);
        EXPECT_EQ(job, afresh);
    }

    void Pick(std::initializer_list<int> ids) {
        Set().ClearSelElements();
        for (int id : ids)
            Set().AppendNewSelEleID(id);
    }
    // A laser cut of the element, on the rings of its outline named by cover (empty: all of them).
    void GiveCut(int id, std::vector<int> cover = {}, float speed = 20) {
        CRingArray outline;
        Set().GetRealPureGraphRing(outline, id);
        auto* path = new CLaserCutPath(id, 1);
        tagLASERCUTPARA block;
        path->GetParaBlock(block);
        block.nLayer = 2;
        block.fSpeed = speed;
        block.fCurveTol = 0.01f;
        path->SetParaBlock(block);
        if (cover.empty()) {
            path->Calc(id, outline);
        } else {
            path->SetRingCover(std::move(cover));
            EXPECT_TRUE(path->CalcOnCover(id, outline));
        }
        Paths().AddNewPath(path);
    }
    // A laser sweep of the element at 0.2 mm lines, on the rings of its outline named by cover (empty: all).
    void GiveSweep(int id, std::vector<int> cover = {}, int power = 40) {
        CRingArray outline;
        Set().GetRealPureGraphRing(outline, id);
        auto* sweep = new CLaserSweepPath(id, 1);
        sweep->SetLayerID(3);
        sweep->Speed() = 200;
        sweep->MaxPower() = power;
        sweep->m_fLineSpace = 0.2f;
        if (cover.empty()) {
            sweep->Calc(id, outline);
        } else {
            sweep->SetRingCover(std::move(cover));
            EXPECT_TRUE(sweep->CalcOnCover(id, outline));
        }
        Paths().AddNewPath(sweep);
    }
    // How many times the live sweeps pass over a point: a scan line runs through it where it lies within
    // half the line space of it, between its ends.
    std::function<int(const CDPoint&)> SweptTimes() {
        struct Scan {
            double y, from, to, half;
        };
        std::vector<Scan> scans;
        for (int k = 0; k < Paths().GetAllPathNumber(); ++k) {
            auto* sweep = dynamic_cast<CLaserSweepPath*>(Paths().GetPath(k));
            if (!sweep || !Set().IsEleValid(sweep->GetSrcEleID()))
                continue;
            const CSweepPointArray& points = sweep->GetScanPoints();
            const CWordArray& counts = sweep->GetGroupCounts();
            INT_PTR at = 0;
            for (INT_PTR g = 0; g < counts.GetSize(); at += counts[g], ++g)
                for (INT_PTR i = at + 1; i < at + counts[g] && i < points.GetSize(); ++i) {
                    const C3DDPoint& a = points[i - 1];
                    const C3DDPoint& b = points[i];
                    if (std::fabs(a.y - b.y) < 1e-9)
                        scans.push_back({a.y, std::min(a.x, b.x), std::max(a.x, b.x), sweep->m_fLineSpace / 2});
                }
        }
        return [scans](const CDPoint& p) {
            int times = 0;
            for (const Scan& s : scans)
                times += p.y >= s.y - s.half && p.y < s.y + s.half && p.x >= s.from && p.x <= s.to ? 1 : 0;
            return times;
        };
    }
    // The live graph elements.
    std::vector<int> LiveGraphs() {
        std::vector<int> out;
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            if (Set().GetEleSetIndex(ids[i]) == ELESET_GRAPH)
                out.push_back(ids[i]);
        return out;
    }
    // The lines the last edit told of paths it left out (its message boxes and what its group still holds).
    std::vector<std::string> LeftOutLines() {
        std::string text;
        for (const auto& box : MessageBoxes())
            text += box.text + "\n";
        text += (LPCTSTR)doc->m_UndoRedo.TakeTold();
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            if (line.find("was left out") != std::string::npos)
                lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }

    // The live elements hold exactly one engraving, with the picture held before, byte for byte, at its
    // place; the elements holding a cut, none of them twice, are left in cut (sorted).
    void ExpectTheEngravingOnce(const std::vector<BYTE>& held, std::vector<int>& cut) {
        std::vector<CLaserImagePath*> engravings;
        cut.clear();
        for (int k = 0; k < Paths().GetAllPathNumber(); ++k) {
            CBasePath* path = Paths().GetPath(k);
            if (!path || !Set().IsEleValid(path->GetSrcEleID()))
                continue;
            if (auto* image = dynamic_cast<CLaserImagePath*>(path))
                engravings.push_back(image);
            else if (path->GetDesignPathType() == DESIGN_PATH_LASER_CUT)
                cut.push_back(path->GetSrcEleID());
        }
        std::sort(cut.begin(), cut.end());
        EXPECT_EQ(std::unique(cut.begin(), cut.end()), cut.end()) << "an element cut twice";
        ASSERT_EQ(engravings.size(), 1u);
        EXPECT_EQ(Bytes(engravings[0]->GetConvertedDIB()), held);
        EXPECT_EQ(engravings[0]->GetImageRect(), kPlace);
    }
    // Saved now, the drawing is the one saved before (before), but for the set's next id, which grew: the
    // ids an undone edit gave stay taken, for its redo.
    // An edit that makes no element (grows false) leaves the next id as it was.
    void ExpectTheDrawingSavedBefore(const std::vector<BYTE>& before, bool grows = true) {
        ASSERT_TRUE(doc->OnSaveDocument(File("undone.dsn")));
        std::vector<BYTE> undone = devicetest::FileBytes(m_native + "/undone.dsn");
        ASSERT_EQ(undone.size(), before.size());
        ASSERT_LE(kNextIdAt + sizeof(int), before.size());
        int nextBefore = 0, nextUndone = 0;
        std::memcpy(&nextBefore, before.data() + kNextIdAt, sizeof nextBefore);
        std::memcpy(&nextUndone, undone.data() + kNextIdAt, sizeof nextUndone);
        if (grows) {
            EXPECT_GT(nextUndone, nextBefore);
        } else {
            EXPECT_EQ(nextUndone, nextBefore);
        }
        std::memcpy(undone.data() + kNextIdAt, &nextBefore, sizeof nextBefore);
        const auto differ = std::mismatch(undone.begin(), undone.end(), before.begin());
        EXPECT_TRUE(differ.first == undone.end())
            << "first byte that differs at " << (differ.first - undone.begin());
    }
    // The job of every element of the drawing; the image lines it holds are left in g_lines.
    long JobOfAll() {
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        CFile file;
        EXPECT_TRUE(file.Open(File("all.dat"), CFile::modeCreate | CFile::modeReadWrite));
        CString layers("0-9"), header("job"), spare;
        CWordArray colours;
        C3DDPoint start;
        CDRect area(0, 0, 300, 200), used;
        int maxPower = 0, maxCut = 0, maxSweep = 0;
        g_lines.clear();
        SetSweepOutputProbe(&Probe);
        const long result = Paths().OutputUSBLaser(file, ids, layers, colours, 1000.0f, header, spare, start,
                                                   area, used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0);
        SetSweepOutputProbe(nullptr);
        file.Close();
        return result;
    }
    // The image lines of the last job, as their bytes.
    static std::vector<std::vector<BYTE>> LineBytes() {
        std::vector<std::vector<BYTE>> out;
        for (const auto& line : g_lines) {
            const BYTE* p = reinterpret_cast<const BYTE*>(line.data());
            out.emplace_back(p, p + line.size() * sizeof line[0]);
        }
        return out;
    }

    HMODULE m_res = nullptr;
    HINSTANCE m_oldRes = nullptr;
    std::shared_ptr<usbdevsim::SimUsbController> m_sim = std::make_shared<usbdevsim::SimUsbController>();
    CUSBDevCnnt m_cnnt;
};

TEST_F(KeptPictureTest, EveryEditWhereThePictureCannotBeHeldEndsInTheJobOfWhatTheDrawingShows) {
    winport::FakeClock clock(0x1000);
    struct Edit {
        const char* name;
        std::function<void()> apply;
        bool undoable;
        const char* told; // in the message of the edit on the smaller machine (null: none)
    };
    const Edit edits[] = {
        {"stretched 1 x 2",
         [&] {
             SelectPicture();
             CDPoint base(20, 20);
             view->StretchAll(base, 1, 2);
         },
         true, "It keeps the picture stored with the drawing, where it was"},
        {"stretched to half (a picture that fits replaces the stored one)",
         [&] {
             SelectPicture();
             CDPoint base(20, 20);
             view->StretchAll(base, 1, 0.5);
         },
         true, nullptr},
        {"turned",
         [&] {
             CMatric m = GetRotateMatric(CDPoint(30, 25), std::acos(-1.0) / 2);
             view->TransEle2D(PictureId(), m);
         },
         true, "It keeps the picture stored with the drawing, where it was"},
        {"mirrored",
         [&] {
             SelectPicture();
             view->OnTrans2DMirrorVert();
         },
         true, nullptr},
        {"moved",
         [&] {
             SelectPicture();
             CDPoint offset(5, 7);
             view->MoveAll(offset);
         },
         true, nullptr},
        {"image mode grey",
         [&] {
             EditOnSheet([](CSheetPathSet& s) {
                 s.SetActivePage(1);
                 Click(s.GetPage(1), IDC_IMAGE_MODE + 1);
             });
         },
         false, "Its picture settings stay those the picture was made with"},
        {"line spacing 0.5 mm (a picture that fits replaces the stored one)",
         [&] { EditOnSheet([](CSheetPathSet& s) { Type(s.GetPage(0), IDC_LASER_LINESPACE, "0.5"); }); },
         false, nullptr},
        {"power 70", [&] { EditOnSheet([](CSheetPathSet& s) { Type(s.GetPage(0), IDC_MODE_POWER, "70"); }); },
         false, nullptr},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // Made on the larger machine.
        ASSERT_TRUE(Open(nullptr));
        HDIB picture = GreyPicture();
        Make(picture, kPlace);
        GlobalFree(picture);
        ASSERT_NE(Engraving(), nullptr);
        ASSERT_NE(Engraving()->GetConvertedDIB(), nullptr);
        ASSERT_TRUE(doc->OnSaveDocument(File("made.dsn")));

        {
            // Opened where the rule is one pixel below the converted picture: told once.
            ScopedDibLimits smaller({kConverted - 1, GetDibLimits().bytes});
            ClearMessageBoxes();
            ASSERT_TRUE(Open("made.dsn"));
            ASSERT_EQ(MessageBoxes().size(), 1u);
            EXPECT_NE(MessageBoxes()[0].text.find("this machine has too little memory"), std::string::npos);
            ClearMessageBoxes();
            const std::vector<BYTE> opened = Record(*Engraving());

            e.apply();
            ASSERT_NE(Engraving(), nullptr);
            ASSERT_NE(Engraving()->GetConvertedDIB(), nullptr) << "the picture was lost";
            if (e.told) {
                bool said = false;
                for (const auto& box : MessageBoxes())
                    said = said || box.text.find(e.told) != std::string::npos;
                EXPECT_TRUE(said) << (MessageBoxes().empty() ? std::string("nothing told")
                                                             : MessageBoxes()[0].text);
            }
            ClearMessageBoxes();
            const std::vector<BYTE> edited = Record(*Engraving());
            if (e.undoable) {
                view->OnEditUndo();
                ASSERT_NE(Engraving()->GetConvertedDIB(), nullptr) << "the picture was lost by the undo";
                EXPECT_EQ(Record(*Engraving()), opened) << "the undo";
                view->OnEditRedo();
                EXPECT_EQ(Record(*Engraving()), edited) << "the redo";
            }
            // The job of a picture this machine cannot hold is refused, naming the engraving.
            ClearMessageBoxes();
            if (!Engraving()->PictureNotHeld().IsEmpty()) {
                EXPECT_EQ(WriteJob(), 0);
                ASSERT_FALSE(MessageBoxes().empty());
                const std::string why = MessageBoxes().back().text;
                EXPECT_NE(why.find("The job was not written"), std::string::npos) << why;
                EXPECT_NE(why.find("element " + std::to_string(PictureId()) + ":"), std::string::npos) << why;
            }
            ClearMessageBoxes();
            ASSERT_TRUE(doc->OnSaveDocument(File("there.dsn")));
            // Opened there again: told once when it holds a picture this machine cannot hold, else not.
            const size_t tellings = Engraving()->PictureNotHeld().IsEmpty() ? 0 : 1;
            ASSERT_TRUE(Open("there.dsn"));
            EXPECT_EQ(MessageBoxes().size(), tellings);
            ClearMessageBoxes();
        }

        // Opened with room: nothing to tell; the job engraves what the drawing shows, with the path's
        // parameters: the job of an engraving made afresh from the picture element as it now lies.
        ClearMessageBoxes();
        ASSERT_TRUE(Open("there.dsn"));
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        ASSERT_NO_FATAL_FAILURE(ExpectTheJobOfWhatTheDrawingShows());
    }
}

// A drawing made where there is room, on the road to a smaller machine: a photograph of 400 x 400 pixels on
// (10, 10)-(110, 110) mm, engraved in mode 3 at 1 mm lines (a converted picture of 100 x 100) at 80 %. Where
// the rule is 159 999 pixels the photograph alone is past it: the engraving's own picture is engraved there.
// Where it is 9 999 both are. Each edit there recalculates the engraving from a photograph this machine
// cannot read: its picture stays, where it was and with its own settings, an edit's undo takes it back,
// and an edit of its power or speed leaves it untouched, without a word. Saved there, the file is the one
// opened, byte for byte; opened with room, its job is the original one.
TEST_F(KeptPictureTest, AnEngravingWhosePhotographCannotBeReadHereKeepsItsPictureThroughEveryEdit) {
    winport::FakeClock clock(0x1000);
    const CDRect place(10, 10, 110, 110);
    const CDPoint corner(10, 10);
    struct Action {
        const char* name;
        std::function<void()> apply;
        const char* told; // in a message (null: nothing told)
    };
    const auto stretch = [&](double by) {
        return [this, corner, by] {
            SelectPicture();
            CDPoint base = corner;
            view->StretchAll(base, by, by);
        };
    };
    const auto undo = [&] { view->OnEditUndo(); };
    const auto redo = [&] { view->OnEditRedo(); };
    const auto sheet = [&](int control, const char* typed) {
        return [this, control, typed] {
            EditOnSheet([&](CSheetPathSet& s) { Type(s.GetPage(0), control, typed); });
        };
    };
    const char* const again = "was not calculated again";
    const char* const whereItWas = "where it was";
    struct Road {
        const char* name;
        std::vector<Action> actions;
    };
    const Road roads[] = {
        {"mirrored twice about its middle",
         {{"mirrored",
           [&] {
               SelectPicture();
               view->OnTrans2DMirrorVert();
           },
           again},
          {"mirrored back",
           [&] {
               SelectPicture();
               view->OnTrans2DMirrorVert();
           },
           again}}},
        {"turned and undone",
         {{"turned",
           [&] {
               CMatric m = GetRotateMatric(CDPoint(110, 110), std::acos(-1.0) / 2);
               view->TransEle2D(PictureId(), m);
           },
           whereItWas},
          {"undone", undo, again}}},
        {"stretched to half and undone", {{"stretched", stretch(0.5), whereItWas}, {"undone", undo, again}}},
        {"stretched x2, undone, redone, undone",
         {{"stretched", stretch(2), whereItWas},
          {"undone", undo, again},
          {"redone", redo, whereItWas},
          {"undone again", undo, again}}},
        {"power 80 -> 40 % and back on the path sheet",
         {{"40 %", sheet(IDC_MODE_POWER, "40"), nullptr}, {"80 %", sheet(IDC_MODE_POWER, "80"), nullptr}}},
        {"speed 150 -> 90 mm/s and back on the path sheet",
         {{"90", sheet(IDC_LASER_SPEED, "90"), nullptr}, {"150", sheet(IDC_LASER_SPEED, "150"), nullptr}}},
        {"a relief asked at half size, the stretch undone",
         {{"stretched", stretch(0.5), whereItWas},
          {"a relief asked",
           [&] {
               Engraving()->m_bSlope = 1;
               Engraving()->m_fSlopeWidth = 0.5f;
               EditOnSheet([](CSheetPathSet&) {});
               EXPECT_EQ(Engraving()->m_bSlope, 0) << "the relief stays with the picture that was not made";
           },
           "Its picture settings stay those the picture was made with"},
          {"undone", undo, again}}},
    };

    // Made with room; its job there.
    ASSERT_TRUE(Open(nullptr));
    HDIB photo = pathtest::Picture(400, 400, 24, [](int x, int r) { return (x * 7 + r * 3) % 256; });
    Make(photo, place);
    GlobalFree(photo);
    ASSERT_NE(Engraving(), nullptr);
    Engraving()->m_fLineSpace = 1;
    Engraving()->m_nImageMode = IMAGE_MODE_BAYER_RAW;
    tagLASERMODEINFO mode = Engraving()->GetModeInfoDetail();
    mode.byKind = 2; // an engraving's mode, shown on its path sheet
    Engraving()->SetModeInfoDetail(mode);
    Engraving()->Calc(PictureId(), PictureItem()->dib, place);
    ASSERT_EQ(DIBSizes(Engraving()->GetConvertedDIB()), CSize(100, 100));
    sheet(IDC_MODE_POWER, "80")();
    ASSERT_EQ(Engraving()->GetMaxPower(), 80);
    // Engraved there first: the job adds the engraving's mode to the drawing's table, as it is saved.
    ASSERT_GT(WriteJob(), 0);
    ASSERT_TRUE(doc->OnSaveDocument(File("made.dsn")));
    const std::vector<BYTE> file = devicetest::FileBytes(m_native + "/made.dsn");
    ClearMessageBoxes();
    ASSERT_TRUE(Open("made.dsn"));
    std::vector<BYTE> original;
    ASSERT_GT(WriteJob(&original), 0);
    ClearMessageBoxes();

    for (const unsigned long long rule : {159999ull, 9999ull}) {
        const bool engravedThere = rule >= 100 * 100;
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << ", " << road.name);
            {
                ScopedDibLimits smaller({rule, GetDibLimits().bytes});
                ClearMessageBoxes();
                ASSERT_TRUE(Open("made.dsn"));
                ASSERT_EQ(MessageBoxes().size(), 1u);
                EXPECT_NE(MessageBoxes()[0].text.find("Picture, element " + std::to_string(PictureId()) +
                                                      ": its picture of 400 x 400 pixels"),
                          std::string::npos)
                    << MessageBoxes()[0].text;
                ClearMessageBoxes();
                const std::vector<BYTE> opened = Record(*Engraving());
                const std::vector<BYTE> picture = Bytes(Engraving()->GetConvertedDIB());
                for (const Action& a : road.actions) {
                    SCOPED_TRACE(a.name);
                    a.apply();
                    ASSERT_NE(Engraving(), nullptr);
                    ASSERT_EQ(Bytes(Engraving()->GetConvertedDIB()), picture) << "the picture was lost";
                    EXPECT_EQ(Engraving()->GetImageRect(), place);
                    if (a.told) {
                        bool said = false;
                        for (const auto& box : MessageBoxes())
                            said = said || box.text.find(a.told) != std::string::npos;
                        EXPECT_TRUE(said) << (MessageBoxes().empty() ? std::string("nothing told")
                                                                     : MessageBoxes()[0].text);
                    } else {
                        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
                    }
                    ClearMessageBoxes();
                    // Kept where its picture element no longer lies: marked, and its job refused.
                    if (a.told == whereItWas) {
                        EXPECT_EQ(WriteJob(), 0);
                        ClearMessageBoxes();
                    }
                }
                EXPECT_EQ(Record(*Engraving()), opened);
                // There: the engraving's own picture is engraved as it was made; one past the rule is not.
                std::vector<BYTE> job;
                if (engravedThere) {
                    ASSERT_GT(WriteJob(&job), 0);
                    EXPECT_EQ(job, original);
                } else {
                    EXPECT_EQ(WriteJob(), 0);
                }
                ClearMessageBoxes();
                ASSERT_TRUE(doc->OnSaveDocument(File("there.dsn")));
                EXPECT_EQ(devicetest::FileBytes(m_native + "/there.dsn"), file);
            }
            // With room: the original job.
            ClearMessageBoxes();
            ASSERT_TRUE(Open("there.dsn"));
            EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
            std::vector<BYTE> job;
            ASSERT_GT(WriteJob(&job), 0);
            EXPECT_EQ(job, original);
            ClearMessageBoxes();
        }
    }
}

// Drawings saved before engravings were checked against their pictures: an engraving edited where its
// picture could not be made kept the old picture under its new settings or place. Opened with room it is
// calculated again without a word; opened where the picture cannot be held, it is kept, named once among
// the pictures told at the opening, and its job refused.
TEST_F(KeptPictureTest, ADrawingWhoseEngravingDoesNotMatchItsPictureIsCalculatedAgainWhereThereIsRoom) {
    winport::FakeClock clock(0x1000);
    struct Saved {
        const char* name;
        std::function<void(CLaserImagePath&, CImageItem&)> change; // without calculating the engraving again
        const char* reason; // told where the picture cannot be made; null: it can be made there too
    };
    const Saved saved[] = {
        {"image mode grey over the one-bit picture",
         [](CLaserImagePath& p, CImageItem&) { p.m_nImageMode = IMAGE_MODE_GREY; },
         "its converted picture has 1 bits a pixel, where its image mode 1 sends lines of 8"},
        {"line spacing 0.5 mm over the picture made at 0.25 mm",
         [](CLaserImagePath& p, CImageItem&) { p.m_fLineSpace = 0.5f; }, nullptr},
        {"the picture element stretched 1 x 2",
         [](CLaserImagePath&, CImageItem& item) { item.rect = CDRect(20, 20, 40, 40); },
         "its converted picture was made for (20, 20)-(40, 30) mm, where its picture now lies at (20, "
         "20)-(40, "
         "40) mm"},
    };
    for (const Saved& c : saved) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(nullptr));
        HDIB picture = GreyPicture();
        Make(picture, kPlace);
        GlobalFree(picture);
        c.change(*Engraving(), *PictureItem());
        ASSERT_TRUE(doc->OnSaveDocument(File("old.dsn")));
        {
            ScopedDibLimits smaller({kConverted - 1, GetDibLimits().bytes});
            ClearMessageBoxes();
            ASSERT_TRUE(Open("old.dsn"));
            if (!c.reason) { // a picture of 40 x 20 pixels fits here: made without a word
                EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
                EXPECT_GT(WriteJob(), 0);
            } else {
                ASSERT_EQ(MessageBoxes().size(), 1u);
                const std::string told = MessageBoxes()[0].text;
                EXPECT_NE(
                    told.find("Some engravings hold a picture made for another place or other settings"),
                    std::string::npos)
                    << told;
                EXPECT_NE(told.find(c.reason), std::string::npos) << told;
                ClearMessageBoxes();
                EXPECT_EQ(WriteJob(), 0);
            }
            ClearMessageBoxes();
        }
        ClearMessageBoxes();
        ASSERT_TRUE(Open("old.dsn"));
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        CDRect place = PictureItem()->rect;
        EXPECT_EQ(Engraving()->PictureMismatch(&place), "");
        ASSERT_NO_FATAL_FAILURE(ExpectTheJobOfWhatTheDrawingShows());
    }
}

// An engraving carried onto a shape (a picture combined with it) holds its picture alone: an edit of its
// parameters never makes it again from the picture whose entry has the shape's number, and settings its
// picture was not made with stay as they were, told.
TEST_F(KeptPictureTest, AnEngravingCarriedOntoAShapeKeepsItsPictureThroughAnEdit) {
    HDIB unrelated = GreyPicture();
    const int index = Set().GetImageSet()->AddAnImage(unrelated, CDRect(100, 100, 140, 120), 0);
    GlobalFree(unrelated);
    const int picture = Set().AddAnEle(MorGetImageSetIndex(&Set()), index, 0, 0);
    CRingArray rings;
    rings.AddRectangle(CDPoint(20, 20), CDPoint(40, 30), 0);
    const int square = AddElement(rings);
    ASSERT_EQ(Set().GetEleTypeID(square), Set().GetEleTypeID(picture));
    auto* path = new CLaserImagePath(square, 1);
    path->SetLayerID(1);
    path->m_fLineSpace = 0.5f;
    HDIB own = CreateNullDIB(40, 20, 2, RGB(0, 0, 0));
    CDRect place(20, 20, 40, 30);
    path->CopyDataFromSrc(own, place);
    GlobalFree(own);
    Paths().AddNewPath(path);
    const std::vector<BYTE> held = Bytes(path->GetConvertedDIB());
    ASSERT_FALSE(held.empty());
    struct Edit {
        const char* name;
        std::function<void(CSheetPathSet&)> typeIn;
        const char* told; // null: nothing told
    };
    const Edit edits[] = {
        {"power 70", [](CSheetPathSet& s) { Type(s.GetPage(0), IDC_MODE_POWER, "70"); }, nullptr},
        {"line spacing 0.3 mm", [](CSheetPathSet& s) { Type(s.GetPage(0), IDC_LASER_LINESPACE, "0.3"); },
         "not the line spacing of 0.3 mm and image mode 0 asked for"},
        {"image mode grey",
         [](CSheetPathSet& s) {
             s.SetActivePage(1);
             Click(s.GetPage(1), IDC_IMAGE_MODE + 1);
         },
         "not the line spacing of 0.5 mm and image mode 1 asked for"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        ClearMessageBoxes();
        EditOnSheet(e.typeIn);
        ASSERT_EQ(Engraving(), path);
        EXPECT_EQ(Bytes(path->GetConvertedDIB()), held);
        EXPECT_EQ(path->GetImageRect(), place);
        EXPECT_FLOAT_EQ(path->m_fLineSpace, 0.5f);
        EXPECT_EQ(path->m_nImageMode, IMAGE_MODE_BAYER);
        if (e.told) {
            ASSERT_EQ(MessageBoxes().size(), 1u);
            EXPECT_NE(MessageBoxes()[0].text.find("The picture settings of the engraving of element " +
                                                  std::to_string(square) + " were not changed"),
                      std::string::npos)
                << MessageBoxes()[0].text;
            EXPECT_NE(MessageBoxes()[0].text.find(e.told), std::string::npos) << MessageBoxes()[0].text;
        } else {
            EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        }
        // Its job engraves its own picture: 20 lines of 40 pixels.
        ClearMessageBoxes();
        ASSERT_GT(WriteJob(), 0);
        ASSERT_EQ(g_lines.size(), 20u);
        EXPECT_EQ(g_lines[0][0].wPower, 40);
    }
}

// An engraving carried onto the elements that replace its own, where the memory for the copy of its
// picture cannot be had: the edit is taken back whole and told, and the drawing saved after it is the one
// saved before, byte for byte; the undo list is as it was. With room the same edit carries the picture byte
// for byte, and the job written after it is the job written before. Each road starts from the drawing the
// previous one left: the picture element replaced by quick intersect, its lines replaced by quick intersect
// again, cut in two by a line (the engraving goes to one piece) and combined with another line.
TEST_F(KeptPictureTest, ACarryWhosePictureCannotBeCopiedIsTakenBackTold) {
    winport::FakeClock clock(0x1000);
    HDIB picture = GreyPicture();
    Make(picture, kPlace);
    GlobalFree(picture);
    ASSERT_NE(Engraving(), nullptr);
    const std::vector<BYTE> held = Bytes(Engraving()->GetConvertedDIB());
    const SIZE_T pictureBytes = GlobalSize(Engraving()->GetConvertedDIB());
    ASSERT_FALSE(held.empty());
    std::vector<BYTE> job;
    ASSERT_GT(WriteJob(&job), 0);
    const int line = AddLine(CDPoint(60, 60), CDPoint(70, 65));

    const auto selectEngraved = [&] {
        Set().ClearSelElements();
        Set().AppendNewSelEleID(Engraving()->GetSrcEleID());
    };
    const auto quickIntersect = [&] {
        selectEngraved();
        OnNextModal(IDD_DLGQUICKINTERSECT, [](CDialog& d) { Click(&d, IDOK); });
        view->OnQuickIntersect();
    };
    struct Road {
        const char* name;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"quick intersect of the picture", quickIntersect},
        {"quick intersect of its lines", quickIntersect},
        {"cut by a line",
         [&] {
             selectEngraved();
             view->CutSelByLine(CDPoint(30, 0), CDPoint(30, 50));
         }},
        {"combined with a line",
         [&] {
             selectEngraved();
             Set().AppendNewSelEleID(line);
             view->OnOperCombine(0);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const int from = Engraving()->GetSrcEleID();
        const std::vector<BYTE> record = Record(*Engraving());
        ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
        const std::vector<BYTE> before = devicetest::FileBytes(m_native + "/before.dsn");
        const int steps = doc->m_UndoRedo.GetStepNumber();

        ClearMessageBoxes();
        winport::FailNextGlobalAlloc(1, pictureBytes);
        road.run();
        winport::FailNextGlobalAlloc(0);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        const std::string told = MessageBoxes()[0].text;
        EXPECT_NE(told.find("The edit was taken back: the engraving of element " + std::to_string(from) +
                            " could not be carried onto the element that replaces it: there was not enough "
                            "memory to copy its picture"),
                  std::string::npos)
            << told;
        ASSERT_NE(Engraving(), nullptr);
        EXPECT_EQ(Engraving()->GetSrcEleID(), from);
        EXPECT_TRUE(Set().IsEleValid(from));
        EXPECT_EQ(Record(*Engraving()), record);
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps);
        ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));
        EXPECT_EQ(devicetest::FileBytes(m_native + "/after.dsn"), before);

        // With room: carried, its picture byte for byte, and the same job.
        ClearMessageBoxes();
        road.run();
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        EXPECT_FALSE(Set().IsEleValid(from));
        ASSERT_NE(Engraving(), nullptr);
        EXPECT_NE(Engraving()->GetSrcEleID(), from);
        EXPECT_EQ(Bytes(Engraving()->GetConvertedDIB()), held);
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);
        std::vector<BYTE> carried;
        ASSERT_GT(WriteJob(&carried), 0);
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        EXPECT_EQ(carried, job);
    }
}

// Every edit that replaces shapes by new ones, on a drawing holding one engraving (carried onto the lines
// that replaced its picture, 20..40 x 20..30) and one cut (on the engraved lines or on another shape):
// afterwards the drawing holds the engraving exactly once, its picture byte for byte, and the cut on each
// element whose rings come from the ones it cut; the same once saved and opened, where the job engraves the
// picture once. Undo gives back the drawing saved before the edit, byte for byte.
TEST_F(KeptPictureTest, EveryEditThatReplacesShapesGivesTheEngravingToExactlyOneOfThem) {
    winport::FakeClock clock(0x1000);
    const auto rectangle = [](CRingArray& rings, double l, double t, double r, double b) {
        rings.AddRectangle(CDPoint(l, t), CDPoint(r, b), 0);
    };
    const auto quickIntersect = [&](int id) {
        Pick({id});
        OnNextModal(IDD_DLGQUICKINTERSECT, [](CDialog& d) { Click(&d, IDOK); });
        view->OnQuickIntersect();
    };
    struct Road {
        const char* name;
        // The shape beside the engraved lines and whether it holds the cut (else the engraved lines do).
        CDRect other;
        bool cutOnOther;
        std::function<void(int engraved, int other)> run;
        int cutElements; // how many elements hold the cut afterwards
        int steps = 1;   // undo steps the edit makes
    };
    const CDRect overlapping(30, 25, 50, 40), frame(10, 10, 60, 50), inner(24, 22, 36, 28);
    const Road roads[] = {
        {"union with an overlapping shape", overlapping, true,
         [&](int e, int o) {
             Pick({e, o});
             view->CombineGraphics(SM_UNION);
         },
         1},
        {"union with a frame around it", frame, true,
         [&](int e, int o) {
             Pick({e, o});
             view->CombineGraphics(SM_UNION);
         },
         1},
        {"intersection with a frame around it", frame, false,
         [&](int e, int o) {
             Pick({e, o});
             view->CombineGraphics(SM_INTERSECT);
         },
         1},
        {"difference with an overlapping shape", overlapping, false,
         [&](int e, int o) {
             Pick({e, o});
             view->CombineGraphics(SM_DIFFERENCE);
         },
         1},
        {"exclusive or with a frame around it", frame, true,
         [&](int e, int o) {
             Pick({e, o});
             view->CombineGraphics(3);
         },
         1},
        {"combined with an overlapping shape", overlapping, true,
         [&](int e, int o) {
             Pick({e, o});
             view->OnOperCombine(0);
         },
         1},
        {"combined with a rectangle inside, then broken apart", inner, true,
         [&](int e, int o) {
             Pick({e, o});
             view->OnOperCombine(0);
             CWordArray ids;
             Set().GetAllEleID(ids, 0);
             ASSERT_EQ(ids.GetSize(), 1);
             Pick({(int)ids[0]});
             view->OnOperUnCombine(0);
         },
         1, 2},
        {"made two rings by a knot edit, then broken apart", CDRect(), false,
         [&](int e, int) {
             CRingArray holed;
             rectangle(holed, 20, 20, 40, 30);
             rectangle(holed, inner.left, inner.top, inner.right, inner.bottom);
             const int two = view->ChangeEletoNewGraph(e, holed);
             ASSERT_GE(two, 0);
             Pick({two});
             view->OnOperUnCombine(0);
         },
         2, 2},
        {"cut by a line", CDRect(), false,
         [&](int e, int) {
             Pick({e});
             view->CutSelByLine(CDPoint(30, 0), CDPoint(30, 50));
         },
         2},
        {"cut by a rectangle", CDRect(), false,
         [&](int e, int) {
             Pick({e});
             view->CutSelByRect(CDPoint(30, 15), CDPoint(50, 35), 0);
         },
         2},
        {"cut by an ellipse", CDRect(), false,
         [&](int e, int) {
             Pick({e});
             view->CutSelByEllipse(CDPoint(40, 25), 6, 4, 0);
         },
         2},
        {"split by a band", CDRect(), false,
         [&](int e, int) {
             Pick({e});
             CRingArray band;
             rectangle(band, 26, 0, 34, 100);
             view->SplitSlctEle(band);
         },
         3},
        {"quick intersect of its lines", CDRect(), false, [&](int e, int) { quickIntersect(e); }, 1},
        {"knot edit", CDRect(), false,
         [&](int e, int) {
             CRingArray moved;
             rectangle(moved, 20, 20, 42, 30);
             EXPECT_GE(view->ChangeEletoNewGraph(e, moved), 0);
         },
         1},
        {"offset in its place", CDRect(), false,
         [&](int e, int) {
             CDPoint origin(0, 0);
             doc->m_UndoRedo.StartANewUndo(origin, 1.0);
             EXPECT_EQ(Set().ChangeGraphBolder(nullptr, e, 2.0, 1, 1, 0, 2, 0), 2);
             doc->m_UndoRedo.EndANewUndo();
         },
         2},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(Open(nullptr));
        HDIB picture = GreyPicture();
        Make(picture, kPlace);
        GlobalFree(picture);
        const std::vector<BYTE> held = Bytes(Engraving()->GetConvertedDIB());
        ASSERT_GT(WriteJob(), 0);
        const auto lines = LineBytes();
        ASSERT_EQ(lines.size(), 40u);
        quickIntersect(PictureId());
        ASSERT_NE(Engraving(), nullptr);
        const int engraved = Engraving()->GetSrcEleID();
        int other = -1;
        if (road.other.Width() > 0) {
            CRingArray rings;
            rectangle(rings, road.other.left, road.other.top, road.other.right, road.other.bottom);
            other = AddElement(rings);
        }
        GiveCut(road.cutOnOther ? other : engraved);
        doc->m_UndoRedo.RemoveAll();
        ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
        const std::vector<BYTE> before = devicetest::FileBytes(m_native + "/before.dsn");
        const int steps = doc->m_UndoRedo.GetStepNumber();

        ClearMessageBoxes();
        road.run(engraved, other);
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        EXPECT_FALSE(Set().IsEleValid(engraved));
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + road.steps);
        const auto expectOnce = [&](const char* when) {
            SCOPED_TRACE(when);
            std::vector<int> cut;
            ASSERT_NO_FATAL_FAILURE(ExpectTheEngravingOnce(held, cut));
            EXPECT_EQ((int)cut.size(), road.cutElements);
        };
        expectOnce("edited");
        ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));

        for (int k = 0; k < road.steps; ++k)
            view->OnEditUndo();
        ASSERT_NO_FATAL_FAILURE(ExpectTheDrawingSavedBefore(before));
        for (int k = 0; k < road.steps; ++k)
            view->OnEditRedo();
        expectOnce("done again");

        ASSERT_TRUE(Open("after.dsn"));
        expectOnce("opened");
        ClearMessageBoxes();
        ASSERT_GT(JobOfAll(), 0);
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        EXPECT_EQ(LineBytes(), lines) << "the picture engraved once, as before the edit";
    }
}

// A text of three letters split into them, the text holding one engraving (carried onto it from its picture)
// and a cut on its first and last letters: one letter takes the engraving, its picture byte for byte, and
// the cut goes to those two letters alone; the same once undone and done again, and once saved and opened,
// where the job engraves the picture once. Undo gives back the drawing saved before the split.
TEST_F(KeptPictureTest, ATextSplitIntoItsLettersGivesTheEngravingToOneOfThem) {
    winport::FakeClock clock(0x1000);
    HDIB picture = GreyPicture();
    Make(picture, kPlace);
    GlobalFree(picture);
    const std::vector<BYTE> held = Bytes(Engraving()->GetConvertedDIB());
    ASSERT_GT(WriteJob(), 0);
    const auto lines = LineBytes();
    ASSERT_EQ(lines.size(), 40u);
    const int text =
        MorGetTextSet(&Set())->AddNewTextBlock(view, view->GetDrawOutput(), 0, CDPoint(22, 22), "HIL");
    ASSERT_GE(text, 0);
    const int pictureId = PictureId();
    ASSERT_EQ(Set().CarryPaths(pictureId, text, CEleSet::RingMatch::ByShape), 1);
    Set().RemoveEle(pictureId);
    CRingArray outline;
    Set().GetRealPureGraphRing(outline, text);
    ASSERT_EQ(outline.GetRingNumbers(), 3); // H, I and L, one ring each
    GiveCut(text, {0, 2});
    doc->m_UndoRedo.RemoveAll();
    ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
    const std::vector<BYTE> before = devicetest::FileBytes(m_native + "/before.dsn");
    const int steps = doc->m_UndoRedo.GetStepNumber();

    ClearMessageBoxes();
    Pick({text});
    OnNextModal<CDlgTextBlockSplit>([](CDlgTextBlockSplit& d) {
        Click(&d, IDC_TEXTSPLIT_MODE1); // into characters
        Click(&d, IDOK);
    });
    EXPECT_EQ(view->SendMessage(WM_TEXTBLOCKSPLIT, 0, 0), 0);
    EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
    EXPECT_FALSE(Set().IsEleValid(text));
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);
    const auto expectSplit = [&](const char* when) {
        SCOPED_TRACE(when);
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        EXPECT_EQ(ids.GetSize(), 3);
        std::vector<int> cut;
        ASSERT_NO_FATAL_FAILURE(ExpectTheEngravingOnce(held, cut));
        std::string letters;
        for (int id : cut) {
            CString letter;
            MorGetTextSet(&Set())->GetTextPara(Set().GetEleTypeID(id), letter);
            letters += (LPCTSTR)letter;
        }
        std::sort(letters.begin(), letters.end());
        EXPECT_EQ(letters, "HL");
    };
    expectSplit("split");
    ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));

    view->OnEditUndo();
    ASSERT_NO_FATAL_FAILURE(ExpectTheDrawingSavedBefore(before));
    view->OnEditRedo();
    expectSplit("done again");

    ASSERT_TRUE(Open("after.dsn"));
    expectSplit("opened");
    ClearMessageBoxes();
    ASSERT_GT(JobOfAll(), 0);
    EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
    ASSERT_EQ(g_lines.size(), lines.size()) << "the picture engraved once";
    EXPECT_EQ(LineBytes(), lines) << "as before the split";
}

// A picture element that cannot be copied for want of memory for its picture: copy puts nothing on the
// clipboard, told, and cut removes nothing; a paste or duplication whose picture copy fails is taken back
// whole, told, the drawing saved after it as before, byte for byte. With room both go through.
TEST_F(KeptPictureTest, APictureThatCannotBeCopiedIsNeitherCutNorPastedHalf) {
    winport::FakeClock clock(0x1000);
    HDIB picture = GreyPicture();
    Make(picture, kPlace);
    GlobalFree(picture);
    const int pictureId = PictureId();
    const SIZE_T pictureBytes = GlobalSize(PictureItem()->dib);
    const int line = AddLine(CDPoint(60, 60), CDPoint(70, 65));
    CEleSet* clip = view->GetClipEleSet();
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
    const std::vector<BYTE> before = devicetest::FileBytes(m_native + "/before.dsn");

    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        Set().ClearSelElements();
        Set().AppendNewSelEleID(line);
        Set().AppendNewSelEleID(pictureId);
        ClearMessageBoxes();
        winport::FailNextGlobalAlloc(1, pictureBytes);
        if (cut)
            view->OnEditCut();
        else
            view->OnEditCopy();
        winport::FailNextGlobalAlloc(0);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_NE(MessageBoxes()[0].text.find("Nothing was copied: element " + std::to_string(pictureId) +
                                              " could not be copied: there was not enough memory to copy "
                                              "its picture"),
                  std::string::npos)
            << MessageBoxes()[0].text;
        EXPECT_EQ(clip->GetSelEleNumbers(), 0);
        EXPECT_TRUE(Set().IsEleValid(pictureId));
        EXPECT_TRUE(Set().IsEleValid(line));
    }
    ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));
    EXPECT_EQ(devicetest::FileBytes(m_native + "/after.dsn"), before);

    Set().ClearSelElements();
    Set().AppendNewSelEleID(line);
    Set().AppendNewSelEleID(pictureId);
    ClearMessageBoxes();
    view->OnEditCopy();
    ASSERT_EQ(clip->GetSelEleNumbers(), 2);
    const auto paste = [&] {
        OnNextModal(IDD_DLGMOVEDIST, [](CDialog& d) {
            Type(&d, IDC_POINT_X, "0");
            Type(&d, IDC_POINT_Y, "50");
            Check(&d, IDC_MOVEDIST_RELATIVE, BST_CHECKED);
            Click(&d, IDOK);
        });
        view->OnEditPaste();
    };
    const auto moveCopy = [&] {
        CDPoint offset(0, 50);
        view->MoveAllCopy(offset);
    };
    for (const auto& [name, run] : {std::make_pair("paste", std::function<void()>(paste)),
                                    std::make_pair("move a copy", std::function<void()>(moveCopy))}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
        const std::vector<BYTE> unpasted = devicetest::FileBytes(m_native + "/before.dsn");
        const int steps = doc->m_UndoRedo.GetStepNumber();
        ClearMessageBoxes();
        winport::FailNextGlobalAlloc(1, pictureBytes);
        run();
        winport::FailNextGlobalAlloc(0);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_NE(MessageBoxes()[0].text.find("The edit was taken back: element "), std::string::npos)
            << MessageBoxes()[0].text;
        EXPECT_NE(MessageBoxes()[0].text.find("there was not enough memory to copy its picture"),
                  std::string::npos)
            << MessageBoxes()[0].text;
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps);
        ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));
        EXPECT_EQ(devicetest::FileBytes(m_native + "/after.dsn"), unpasted);

        ClearMessageBoxes();
        run();
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        EXPECT_EQ(ids.GetSize(), 4);
        view->OnEditUndo();
    }

    // A mirror whose picture cannot be kept for undo mirrors nothing, told.
    Set().ClearSelElements();
    Set().AppendNewSelEleID(line);
    Set().AppendNewSelEleID(pictureId);
    ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
    const std::vector<BYTE> unmirrored = devicetest::FileBytes(m_native + "/before.dsn");
    const int steps = doc->m_UndoRedo.GetStepNumber();
    ClearMessageBoxes();
    winport::FailNextGlobalAlloc(1, pictureBytes);
    view->OnTrans2DMirrorVert();
    winport::FailNextGlobalAlloc(0);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_NE(
        MessageBoxes()[0].text.find("The edit was taken back: there was not enough memory to keep a copy of "
                                    "the picture of element " +
                                    std::to_string(pictureId) + " for undo"),
        std::string::npos)
        << MessageBoxes()[0].text;
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps);
    ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));
    EXPECT_EQ(devicetest::FileBytes(m_native + "/after.dsn"), unmirrored);
}

// The engraved rectangle (20..40 x 20..30) holding a laser cut and a laser sweep besides its engraving,
// edited by every edit that replaces shapes. The cut cuts, once each, the rings of the new shapes that carry
// part of the rectangle's outline; the sweep sweeps, on a fine grid, every point of the result it swept
// before once (a shape reshaped by itself: every point of the result) and nothing else (no hole, no area
// removed, no piece inside another twice); the engraving goes
// whole to one shape. Where the cut's outline or the sweep's area is all gone the edit tells it in a line
// naming the element. The same once undone (the drawing saved before), done again, saved and opened; the job
// of the opened drawing is the job written before it was saved, byte for byte.
TEST_F(KeptPictureTest, EveryEditThatReplacesShapesCutsTheOutlineItLeftAndSweepsTheAreaItLeftOnce) {
    winport::FakeClock clock(0x1000);
    const auto rectangle = [](CRingArray& rings, const CDRect& r) {
        rings.AddRectangle(CDPoint(r.left, r.top), CDPoint(r.right, r.bottom), 0);
    };
    const auto quickIntersect = [&](int id) {
        Pick({id});
        OnNextModal(IDD_DLGQUICKINTERSECT, [](CDialog& d) { Click(&d, IDOK); });
        view->OnQuickIntersect();
    };
    const auto liveGraphs = [&] {
        std::vector<int> out;
        CWordArray ids;
        Set().GetAllEleID(ids, 0);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            if (Set().GetEleSetIndex(ids[i]) == ELESET_GRAPH || Set().GetEleSetIndex(ids[i]) == ELESET_TEXT)
                out.push_back(ids[i]);
        return out;
    };
    struct Road {
        const char* name;
        CDRect other; // a plain shape beside the rectangle, none when empty
        bool holed;   // the rectangle holds the hole 22..28 x 22..28 (a knot edit) before its paths are given
        bool otherUnswept; // the edit makes the other shape a hole of the swept one before it ends
        std::function<void(int shape, int other)> run;
        int cutRings;       // the rings cut afterwards
        int leftOut;        // the paths the edit tells it left out
        int steps = 1;      // undo steps the edit makes
        bool text = false;  // the shape is the text "HOL" (the O holed) instead of the rectangle
        bool keeps = false; // the edit rewrites the shape in place, its paths worked out again on it
        bool reshapes = false; // the edit reshapes the shape by itself: its sweep covers the result
    };
    const CDRect overlapping(30, 25, 50, 40), frame(10, 10, 60, 50), inner(24, 22, 36, 28),
        hole(22, 22, 28, 28);
    const auto combine = [&](int operation) {
        return [&, operation](int e, int o) {
            Pick({e, o});
            view->CombineGraphics(operation);
        };
    };
    const Road roads[] = {
        {"union with an overlapping shape", overlapping, false, false, combine(SM_UNION), 1, 0},
        {"union with a frame around it", frame, false, false, combine(SM_UNION), 0, 1},
        {"intersection with a frame around it", frame, false, false, combine(SM_INTERSECT), 1, 0},
        {"difference with a shape inside", inner, false, false, combine(SM_DIFFERENCE), 1, 0},
        {"difference with an overlapping shape", overlapping, false, false, combine(SM_DIFFERENCE), 1, 0},
        {"exclusive or with a frame around it", frame, false, false, combine(3), 1, 1},
        {"combined with an overlapping shape", overlapping, false, false,
         [&](int e, int o) {
             Pick({e, o});
             view->OnOperCombine(0);
         },
         1, 0},
        {"combined with a shape inside, then broken apart", inner, false, true,
         [&](int e, int o) {
             Pick({e, o});
             view->OnOperCombine(0);
             const std::vector<int> ids = liveGraphs();
             ASSERT_EQ(ids.size(), 1u);
             Pick({ids[0]});
             view->OnOperUnCombine(0);
         },
         1, 0, 2},
        {"holed, broken apart", CDRect(), true, false,
         [&](int e, int) {
             Pick({e});
             view->OnOperUnCombine(0);
         },
         2, 0},
        {"cut by a line", CDRect(), false, false,
         [&](int e, int) {
             Pick({e});
             view->CutSelByLine(CDPoint(30, 0), CDPoint(30, 50));
         },
         2, 0},
        {"cut by a rectangle", CDRect(), false, false,
         [&](int e, int) {
             Pick({e});
             view->CutSelByRect(CDPoint(30, 15), CDPoint(50, 35), 0);
         },
         2, 0},
        {"cut by an ellipse", CDRect(), false, false,
         [&](int e, int) {
             Pick({e});
             view->CutSelByEllipse(CDPoint(40, 25), 6, 4, 0);
         },
         2, 0},
        {"split by a band", CDRect(), false, false,
         [&](int e, int) {
             Pick({e});
             CRingArray band;
             rectangle(band, CDRect(26, 0, 34, 100));
             view->SplitSlctEle(band);
         },
         3, 0},
        {"quick intersect of its lines", CDRect(), false, false, [&](int e, int) { quickIntersect(e); }, 1,
         0},
        {"knot edit", CDRect(), false, false,
         [&](int e, int) {
             CRingArray moved;
             rectangle(moved, CDRect(20, 20, 42, 30));
             EXPECT_GE(view->ChangeEletoNewGraph(e, moved), 0);
         },
         1, 0, 1, false, false, true},
        {"knot edit that makes a hole", CDRect(), false, false,
         [&](int e, int) {
             CRingArray holed;
             rectangle(holed, kPlace);
             rectangle(holed, hole);
             EXPECT_GE(view->ChangeEletoNewGraph(e, holed), 0);
         },
         2, 0, 1, false, false, true},
        {"two offsets in its place", CDRect(), false, false,
         [&](int e, int) {
             CDPoint origin(0, 0);
             doc->m_UndoRedo.StartANewUndo(origin, 1.0);
             EXPECT_EQ(Set().ChangeGraphBolder(nullptr, e, 2.0, 1, 1, 0, 2, 0), 2);
             doc->m_UndoRedo.EndANewUndo();
         },
         2, 0},
        {"outline rewritten with round corners", CDRect(), false, false,
         [&](int e, int) {
             Pick({e});
             OnNextModal(IDD_DLGANGLESMOOTH, [](CDialog& d) {
                 Type(&d, IDC_SMOOTH_VALUE, "1");
                 Click(&d, IDOK);
             });
             view->OnCombineAngleSmooth();
         },
         1, 0, 1, false, false, true},
        {"part recoloured", CDRect(), false, false,
         [&](int, int) {
             CDPoint at(30, 25);
             EXPECT_EQ(view->SendMessage(WM_PARTFILL, 1, reinterpret_cast<LPARAM>(&at)), 0);
         },
         1, 0},
        {"text split into its letters", CDRect(), false, false,
         [&](int e, int) {
             Pick({e});
             view->OnOperUnCombine(0);
         },
         4, 0, 1, true},
        {"text outlines united", CDRect(), false, false,
         [&](int e, int) {
             Pick({e});
             EXPECT_EQ(view->SendMessage(WM_TEXTDELINTERSECT, 0, 0), 1);
         },
         4, 0, 1, true},
        {"text typed again", CDRect(), false, false,
         [&](int e, int) {
             Pick({e});
             OnNextModal<CDlgTextQuickInput>([](CDlgTextQuickInput& d) {
                 Type(&d, IDC_QUICKTEXT, "HOT");
                 Click(&d, IDOK);
             });
             view->OnCmdTextQuickInput();
         },
         4, 0, 1, true, true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(Open(nullptr));
        HDIB picture = GreyPicture();
        Make(picture, kPlace);
        GlobalFree(picture);
        const std::vector<BYTE> held = Bytes(Engraving()->GetConvertedDIB());
        int shape = -1;
        if (road.text) {
            shape = MorGetTextSet(&Set())->AddNewTextBlock(view, view->GetDrawOutput(), 0, CDPoint(22, 22),
                                                           "HOL");
            ASSERT_GE(shape, 0);
            const int pictureId = PictureId();
            ASSERT_EQ(Set().CarryPaths(pictureId, shape, CEleSet::RingMatch::ByShape), 1);
            Set().RemoveEle(pictureId);
        } else {
            quickIntersect(PictureId());
            ASSERT_NE(Engraving(), nullptr);
            shape = Engraving()->GetSrcEleID();
        }
        if (road.holed) {
            CRingArray holed;
            rectangle(holed, kPlace);
            rectangle(holed, hole);
            shape = view->ChangeEletoNewGraph(shape, holed);
            ASSERT_GE(shape, 0);
        }
        int other = -1;
        if (road.other.Width() > 0) {
            CRingArray rings;
            rectangle(rings, road.other);
            other = AddElement(rings);
        }
        GiveCut(shape);
        {
            CRingArray outline;
            Set().GetRealPureGraphRing(outline, shape);
            auto* sweep = new CLaserSweepPath(shape, 1);
            sweep->SetLayerID(3);
            sweep->Speed() = 200;
            sweep->MaxPower() = 40;
            sweep->m_fLineSpace = 0.2f;
            sweep->Calc(shape, outline);
            Paths().AddNewPath(sweep);
        }
        // A job written stores in the paths it writes what it worked out for the controller (a sweep's run-up
        // length): written once first, the drawing saved before holds it, as an edit in place keeps it.
        ASSERT_GT(JobOfAll(), 0);
        doc->m_UndoRedo.RemoveAll();
        ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
        const std::vector<BYTE> before = devicetest::FileBytes(m_native + "/before.dsn");
        const int steps = doc->m_UndoRedo.GetStepNumber();
        const int source = shape;
        // A text's outline (taken again where the edit rewrites it, whose paths follow what it shows now).
        CRingArray letters;
        Set().GetRealPureGraphRing(letters, shape);

        // Where the shape's outline ran and what it swept, as it was before the edit.
        const auto onSourceOutline = [&](const CDPoint& p) {
            if (road.text) {
                for (int r = 0; r < letters.GetRingNumbers(); ++r)
                    for (int f = 0; f < letters.GetRingFigureNumber(r); ++f)
                        if (GetDistToFigure(p, letters.GetFigure(r, f)) < 0.05)
                            return true;
                return false;
            }
            const auto onEdge = [&](const CDRect& r) {
                const bool inX = p.x > r.left - 0.05 && p.x < r.right + 0.05;
                const bool inY = p.y > r.top - 0.05 && p.y < r.bottom + 0.05;
                return (inX && (std::fabs(p.y - r.top) < 0.05 || std::fabs(p.y - r.bottom) < 0.05)) ||
                       (inY && (std::fabs(p.x - r.left) < 0.05 || std::fabs(p.x - r.right) < 0.05));
            };
            return onEdge(kPlace) || (road.holed && onEdge(hole));
        };
        const auto sweptBefore = [&](const CDPoint& p) {
            if (road.text)
                return letters.IsPointInIt(p) > 0;
            const auto in = [&](const CDRect& r) {
                return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
            };
            return in(kPlace) && !(road.holed && in(hole)) && !(road.otherUnswept && in(road.other));
        };
        const auto expectCutAndSweep = [&](const char* when) {
            SCOPED_TRACE(when);
            // The result: the region of some live shape (even-odd).
            std::vector<std::unique_ptr<CRingArray>> live;
            for (int id : liveGraphs()) {
                live.push_back(std::make_unique<CRingArray>());
                Set().GetRealPureGraphRing(*live.back(), id);
            }
            // The shapes whose region holds p, one bit each: none outside the result.
            const auto inResult = [&](const CDPoint& p) {
                unsigned long long shapes = 0;
                for (size_t k = 0; k < live.size(); ++k)
                    if (live[k]->IsPointInIt(p) > 0)
                        shapes |= 1ull << k;
                return shapes;
            };
            // How many live sweeps pass over p: a scan line runs through p where p lies within half its line
            // space of it, between its ends.
            struct Scan {
                double y, from, to, half;
            };
            std::vector<Scan> scans;
            for (int k = 0; k < Paths().GetAllPathNumber(); ++k) {
                auto* sweep = dynamic_cast<CLaserSweepPath*>(Paths().GetPath(k));
                if (!sweep || !Set().IsEleValid(sweep->GetSrcEleID()))
                    continue;
                const CSweepPointArray& points = sweep->GetScanPoints();
                const CWordArray& counts = sweep->GetGroupCounts();
                INT_PTR at = 0;
                for (INT_PTR g = 0; g < counts.GetSize(); at += counts[g], ++g)
                    for (INT_PTR i = at + 1; i < at + counts[g] && i < points.GetSize(); ++i) {
                        const C3DDPoint& a = points[i - 1];
                        const C3DDPoint& b = points[i];
                        if (std::fabs(a.y - b.y) < 1e-9)
                            scans.push_back(
                                {a.y, std::min(a.x, b.x), std::max(a.x, b.x), sweep->m_fLineSpace / 2});
                    }
            }
            const auto sweptTimes = [&](const CDPoint& p) {
                int times = 0;
                for (const Scan& s : scans)
                    times +=
                        p.y >= s.y - s.half && p.y < s.y + s.half && p.x >= s.from && p.x <= s.to ? 1 : 0;
                return times;
            };
            std::vector<int> cutElements;
            ASSERT_NO_FATAL_FAILURE(ExpectTheEngravingOnce(held, cutElements));
            // Each ring cut once at most; every ring carrying part of the rectangle's outline cut.
            std::map<std::pair<int, int>, int> cuts;
            for (int k = 0; k < Paths().GetAllPathNumber(); ++k) {
                CBasePath* path = Paths().GetPath(k);
                if (!path || !Set().IsEleValid(path->GetSrcEleID()) ||
                    path->GetDesignPathType() != DESIGN_PATH_LASER_CUT)
                    continue;
                CRingArray scratch;
                const int rings = Set().ReadPureGraphRing(path->GetSrcEleID(), scratch)->GetRingNumbers();
                std::vector<int> cover = path->GetRingCover();
                if (cover.empty())
                    for (int r = 0; r < rings; ++r)
                        cover.push_back(r);
                for (int r : cover)
                    ++cuts[{path->GetSrcEleID(), r}];
            }
            int cutRings = 0;
            for (const auto& [ring, times] : cuts) {
                EXPECT_EQ(times, 1) << "element " << ring.first << " ring " << ring.second << " cut twice";
                ++cutRings;
            }
            EXPECT_EQ(cutRings, road.cutRings);
            for (int id : liveGraphs()) {
                CRingArray scratch;
                CRingArray& rings = *Set().ReadPureGraphRing(id, scratch);
                for (int r = 0; r < rings.GetRingNumbers(); ++r) {
                    bool carries = false;
                    for (int f = 0; f < rings.GetRingFigureNumber(r) && !carries; ++f) {
                        // A figure runs along the outline where its middle and, for a line, its quarters do.
                        const tagFIGURE figure = rings.GetFigure(r, f);
                        const CDPoint a = figure.pt[0], b = figure.pt[3];
                        carries = GetLineLength(figure) > 0.5 && onSourceOutline(GetMiddlePoint(figure)) &&
                                  (figure.type != FIG_LINE ||
                                   (onSourceOutline(CDPoint((3 * a.x + b.x) / 4, (3 * a.y + b.y) / 4)) &&
                                    onSourceOutline(CDPoint((a.x + 3 * b.x) / 4, (a.y + 3 * b.y) / 4))));
                    }
                    if (carries) {
                        EXPECT_EQ((cuts.count({id, r})), 1u)
                            << "element " << id << " ring " << r << " not cut";
                    }
                }
            }
            // The sweep on a fine grid, away from every edge.
            int sampled = 0, wrong = 0;
            for (double x = 5.1237; x < 65; x += 0.3713)
                for (double y = 5.1113; y < 55; y += 0.2917) {
                    const CDPoint p(x, y);
                    const bool was = sweptBefore(p);
                    const unsigned long long in = inResult(p);
                    bool near = false;
                    for (const CDPoint d :
                         {CDPoint(0.35, 0), CDPoint(-0.35, 0), CDPoint(0, 0.35), CDPoint(0, -0.35)}) {
                        const CDPoint q(x + d.x, y + d.y);
                        near = near || sweptBefore(q) != was || inResult(q) != in;
                    }
                    if (near)
                        continue;
                    ++sampled;
                    const int times = sweptTimes(p);
                    const int expected = (was || road.reshapes) && in != 0 ? 1 : 0;
                    if (times != expected && ++wrong <= 5)
                        ADD_FAILURE()
                            << "(" << x << ", " << y << ") swept " << times << " times, not " << expected;
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(sampled, 1000);
        };
        ClearMessageBoxes();
        road.run(shape, other);
        // What the edit left out is told, a line a path, naming the element it was on.
        int told = 0;
        std::string lines;
        for (const auto& box : MessageBoxes())
            lines += box.text + "\n";
        lines += (LPCTSTR)doc->m_UndoRedo.TakeTold();
        for (size_t at = lines.find("was left out"); at != std::string::npos;
             at = lines.find("was left out", at + 1))
            ++told;
        EXPECT_EQ(told, road.leftOut) << lines;
        if (road.leftOut > 0) {
            EXPECT_NE(lines.find("element " + std::to_string(source)), std::string::npos) << lines;
        }
        EXPECT_EQ(Set().IsEleValid(source) != 0, road.keeps);
        if (road.keeps) {
            letters.RemoveAll();
            Set().GetRealPureGraphRing(letters, shape);
        }
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + road.steps);
        expectCutAndSweep("edited");
        ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));
        ClearMessageBoxes();
        ASSERT_GT(JobOfAll(), 0);
        const std::vector<BYTE> job = devicetest::FileBytes(m_native + "/all.dat");

        for (int k = 0; k < road.steps; ++k)
            view->OnEditUndo();
        ASSERT_NO_FATAL_FAILURE(ExpectTheDrawingSavedBefore(before, !road.keeps));
        for (int k = 0; k < road.steps; ++k)
            view->OnEditRedo();
        expectCutAndSweep("done again");

        ASSERT_TRUE(Open("after.dsn"));
        expectCutAndSweep("opened");
        ASSERT_TRUE(doc->OnSaveDocument(File("again.dsn")));
        EXPECT_EQ(devicetest::FileBytes(m_native + "/again.dsn"),
                  devicetest::FileBytes(m_native + "/after.dsn"));
        ASSERT_GT(JobOfAll(), 0);
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
        EXPECT_EQ(devicetest::FileBytes(m_native + "/all.dat"), job) << "the job of the opened drawing";
    }
}

// A sweep kept to the rectangle's part of a shape united with another (its area clip) goes with the shape:
// stretched and turned it sweeps the rectangle as the edit places it, each edit undone gives back the
// drawing saved before byte for byte, done again and saved and opened it sweeps as before.
TEST_F(KeptPictureTest, ASweepKeptToPartOfAShapeFollowsItsStretchAndTurn) {
    winport::FakeClock clock(0x1000);
    ASSERT_TRUE(Open(nullptr));
    CRingArray a, b;
    a.AddRectangle(CDPoint(20, 20), CDPoint(40, 30), 0);
    b.AddRectangle(CDPoint(30, 25), CDPoint(50, 40), 0);
    const int shape = AddElement(a);
    const int other = AddElement(b);
    auto* sweep = new CLaserSweepPath(shape, 1);
    sweep->SetLayerID(3);
    sweep->Speed() = 200;
    sweep->MaxPower() = 40;
    sweep->m_fLineSpace = 0.2f;
    sweep->Calc(shape, a);
    Paths().AddNewPath(sweep);
    Pick({shape, other});
    view->CombineGraphics(SM_UNION);
    CWordArray ids;
    Set().GetAllEleID(ids, 0);
    ASSERT_EQ(ids.GetSize(), 1);
    const int united = ids[0];
    // The box and the area the sweep's scan lines cover.
    const auto swept = [&](CDRect& box, double& area) {
        CLaserSweepPath* s = nullptr;
        for (int k = 0; k < Paths().GetAllPathNumber(); ++k)
            if (auto* p = dynamic_cast<CLaserSweepPath*>(Paths().GetPath(k));
                p && Set().IsEleValid(p->GetSrcEleID()))
                s = p;
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->GetAreaClip(), nullptr);
        box = CDRect(1e9, 1e9, -1e9, -1e9);
        area = 0;
        const CSweepPointArray& points = s->GetScanPoints();
        INT_PTR at = 0;
        for (INT_PTR g = 0; g < s->GetGroupCounts().GetSize(); at += s->GetGroupCounts()[g], ++g)
            for (INT_PTR i = at; i < at + s->GetGroupCounts()[g]; ++i) {
                box.left = std::min(box.left, points[i].x), box.right = std::max(box.right, points[i].x);
                box.top = std::min(box.top, points[i].y), box.bottom = std::max(box.bottom, points[i].y);
                if (i > at)
                    area += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y) *
                            s->m_fLineSpace;
            }
    };
    const auto expectSwept = [&](const char* when, const CDRect& place) {
        SCOPED_TRACE(when);
        CDRect box;
        double area = 0;
        ASSERT_NO_FATAL_FAILURE(swept(box, area));
        EXPECT_NEAR(box.left, place.left, 0.3);
        EXPECT_NEAR(box.right, place.right, 0.3);
        EXPECT_NEAR(box.top, place.top, 0.3);
        EXPECT_NEAR(box.bottom, place.bottom, 0.3);
        EXPECT_NEAR(area, place.Width() * place.Height(), 0.03 * place.Width() * place.Height());
    };
    expectSwept("united", CDRect(20, 20, 40, 30));
    doc->m_UndoRedo.RemoveAll();
    ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
    const std::vector<BYTE> before = devicetest::FileBytes(m_native + "/before.dsn");

    CDPoint base(20, 20);
    view->StretchKey(united, base, 1.5, 1.0);
    expectSwept("stretched", CDRect(20, 20, 50, 30));
    CMatric turn = GetRotateMatric(CDPoint(20, 20), M_PI / 2);
    CDPoint origin;
    doc->m_UndoRedo.StartANewUndo(origin, 1.0);
    view->TransEle2D(united, turn);
    doc->m_UndoRedo.EndANewUndo();
    CDRect turned(20, 20, 50, 30);
    turned *= turn;
    turned.NormalizeRect();
    expectSwept("turned", turned);
    const int steps = doc->m_UndoRedo.GetStepNumber();
    ASSERT_GE(steps, 2);
    for (int k = 0; k < steps; ++k)
        view->OnEditUndo();
    expectSwept("undone", CDRect(20, 20, 40, 30));
    ASSERT_TRUE(doc->OnSaveDocument(File("undone.dsn")));
    // The clip comes back byte for byte (the shape's own rectangle may differ in its last bit, as a stretch
    // undone leaves it).
    const std::vector<BYTE> undone = devicetest::FileBytes(m_native + "/undone.dsn");
    ASSERT_EQ(undone.size(), before.size());
    const BYTE mark[4] = {'C', 'L', 'I', 'P'};
    const auto clipAt = std::search(before.begin(), before.end(), mark, mark + 4);
    ASSERT_NE(clipAt, before.end());
    EXPECT_TRUE(std::equal(clipAt, before.end(), undone.begin() + (clipAt - before.begin())));
    for (int k = 0; k < steps; ++k)
        view->OnEditRedo();
    expectSwept("done again", turned);
    ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));
    ASSERT_TRUE(Open("after.dsn"));
    expectSwept("opened", turned);
    // Stretched once opened, it still keeps to the rectangle's part.
    Set().GetAllEleID(ids, 0);
    ASSERT_EQ(ids.GetSize(), 1);
    CDPoint corner = turned.TopLeft();
    view->StretchKey(ids[0], corner, 1.0, 0.5);
    expectSwept("stretched once opened",
                CDRect(turned.left, turned.top, turned.right, turned.top + turned.Height() / 2));
}

// A swept shape reshaped by itself (its knots moved, added, deleted, broken and joined, its outline started
// elsewhere or turned round, its corners rounded) sweeps its whole new region once and nothing else, a
// hole of it unswept; a sweep kept to part of a shape (the rectangle's part of a union) keeps that part,
// moved with the shape where every knot moved alike, cut to the new region otherwise, never grown. Each on
// a fine grid after the edit, undone (the drawing saved before), done again, saved and opened; the job of
// the opened drawing is the one written after the edit, byte for byte.
TEST_F(KeptPictureTest, AShapeReshapedByItselfSweepsItsWholeNewRegion) {
    winport::FakeClock clock(0x1000);
    const auto rectangle = [](CRingArray& rings, const CDRect& r) {
        rings.AddRectangle(CDPoint(r.left, r.top), CDPoint(r.right, r.bottom), 0);
    };
    const auto in = [](const CDRect& r) {
        return [r](const CDPoint& p) { return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom; };
    };
    const CDRect hole(24, 23, 36, 27), overlapping(30, 25, 50, 40);
    // The live shape's rings, as the edit leaves them (the one shape of the drawing).
    const auto shapeRings = [&](CRingArray& rings) {
        const std::vector<int> ids = LiveGraphs();
        ASSERT_EQ(ids.size(), 1u);
        Set().GetRealPureGraphRing(rings, ids[0]);
    };
    const auto rewrite = [&](int e, CRingArray& rings) { EXPECT_GE(view->ChangeEletoNewGraph(e, rings), 0); };
    // The shape rewritten as the polygon through the points (its knots as the edit left them).
    const auto polygon = [&](int e, std::initializer_list<CDPoint> points) {
        CDPointArray pts;
        for (const CDPoint& p : points)
            pts.Add(p);
        CRingArray rings;
        rings.AddPolygon(pts);
        rewrite(e, rings);
    };
    // The shape's stored rings moved by (5, 3), the first turned round if asked.
    const auto movedAlike = [&](int e, bool turned) {
        CRingArray stored, moved;
        Set().GetRealPureGraphRing(stored, e);
        CFigureArray ring;
        for (int r = 0; r < stored.GetRingNumbers(); ++r) {
            stored.GetRing(ring, r);
            if (turned && r == 0)
                ReverseFigureArray(ring);
            moved.AddNewRing(ring);
        }
        moved.MoveGraph(5, 3, 0);
        rewrite(e, moved);
    };
    struct Reshape {
        const char* name;
        bool holed; // the rectangle 20..40 x 20..30 holds the hole 24..36 x 23..27
        bool part;  // the rectangle is united with 30..50 x 25..40, its sweep kept to the rectangle's part
        std::function<void(int shape)> run;
        std::function<bool(const CDPoint&)> kept; // the part swept afterwards; none: the whole new region
        CDRect box = CDRect(); // the new shape's box, where the edit is to grow it
    };
    const Reshape reshapes[] = {
        {"the right edge's knots dragged out in the node editor", false, false,
         [&](int e) {
             auto op = std::make_unique<CKnotEditOperator>(view, 41300);
             op->OnLButtonDown(view, MK_LBUTTON, CDPoint(40, 20));
             op->OnLButtonUp(view, 0, CDPoint(40, 20));
             ASSERT_EQ(op->GetCurrEleId(), e);
             CDRect edge(39, 19, 41, 31);
             op->ResetSlctKnots(edge, 0);
             ASSERT_EQ(op->GetSlctKnotCount(), 2);
             op->MoveKnot(CDPoint(4, 0));
             op->EndOperator(0);
         },
         nullptr, CDRect(20, 20, 44, 30)},
        {"a knot added on an edge and pulled out", false, false,
         [&](int e) { polygon(e, {{20, 20}, {40, 20}, {40, 30}, {30, 34}, {20, 30}}); }, nullptr,
         CDRect(20, 20, 40, 34)},
        {"a corner's knot deleted", false, false,
         [&](int e) { polygon(e, {{20, 20}, {40, 20}, {20, 30}}); }, nullptr},
        {"broken at a corner and joined by two lines further out", false, false,
         [&](int e) { polygon(e, {{20, 20}, {40, 20}, {46, 26}, {40, 32}, {20, 30}}); }, nullptr,
         CDRect(20, 20, 46, 32)},
        {"its outline started at another knot", false, false,
         [&](int e) { polygon(e, {{40, 30}, {20, 30}, {20, 20}, {40, 20}}); }, nullptr},
        {"its outline turned round", false, false,
         [&](int e) {
             Pick({e});
             view->OnCombineReverse();
         },
         nullptr},
        {"its corners rounded", false, false,
         [&](int e) {
             Pick({e});
             OnNextModal(IDD_DLGANGLESMOOTH, [](CDialog& d) {
                 Type(&d, IDC_SMOOTH_VALUE, "3");
                 Click(&d, IDOK);
             });
             view->OnCombineAngleSmooth();
         },
         nullptr},
        {"holed, its outer knots moved out", true, false,
         [&](int e) {
             CRingArray rings;
             rectangle(rings, CDRect(20, 20, 44, 30));
             rectangle(rings, hole);
             rewrite(e, rings);
         },
         nullptr, CDRect(20, 20, 44, 30)},
        {"holed, its hole's knots moved", true, false,
         [&](int e) {
             CRingArray rings;
             rectangle(rings, kPlace);
             rectangle(rings, CDRect(28, 23, 38, 27));
             rewrite(e, rings);
         },
         nullptr},
        {"kept to part, every knot moved alike", false, true, [&](int e) { movedAlike(e, false); },
         in(CDRect(25, 23, 45, 33))},
        {"kept to part, turned round and every knot moved alike", false, true,
         [&](int e) { movedAlike(e, true); }, in(CDRect(25, 23, 45, 33))},
        {"kept to part, its left edge's knots moved in", false, true,
         [&](int e) {
             polygon(e, {{25, 20}, {40, 20}, {40, 25}, {50, 25}, {50, 40}, {30, 40}, {30, 30}, {25, 30}});
         },
         in(CDRect(25, 20, 40, 30))},
        {"kept to part, its left edge's knots moved out", false, true,
         [&](int e) {
             polygon(e, {{15, 20}, {40, 20}, {40, 25}, {50, 25}, {50, 40}, {30, 40}, {30, 30}, {15, 30}});
         },
         in(kPlace)},
    };
    for (const Reshape& road : reshapes) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(Open(nullptr));
        CRingArray start;
        rectangle(start, kPlace);
        if (road.holed)
            rectangle(start, hole);
        int shape = AddElement(start);
        GiveSweep(shape);
        if (road.part) {
            CRingArray rings;
            rectangle(rings, overlapping);
            const int other = AddElement(rings);
            Pick({shape, other});
            view->CombineGraphics(SM_UNION);
            ASSERT_EQ(LiveGraphs().size(), 1u);
            shape = LiveGraphs()[0];
        }
        ASSERT_GT(JobOfAll(), 0);
        doc->m_UndoRedo.RemoveAll();
        ASSERT_TRUE(doc->OnSaveDocument(File("before.dsn")));
        const std::vector<BYTE> before = devicetest::FileBytes(m_native + "/before.dsn");
        const int steps = doc->m_UndoRedo.GetStepNumber();
        const auto expectSwept = [&](const char* when) {
            SCOPED_TRACE(when);
            CRingArray result;
            ASSERT_NO_FATAL_FAILURE(shapeRings(result));
            if (road.box.Width() > 0) {
                CDRect box = result.GetOutRect();
                box.NormalizeRect();
                EXPECT_NEAR(box.left, road.box.left, 1e-3);
                EXPECT_NEAR(box.right, road.box.right, 1e-3);
                EXPECT_NEAR(box.top, road.box.top, 1e-3);
                EXPECT_NEAR(box.bottom, road.box.bottom, 1e-3);
            }
            const auto swept = SweptTimes();
            const auto expected = [&](const CDPoint& p) {
                return result.IsPointInIt(p) > 0 && (!road.kept || road.kept(p));
            };
            int sampled = 0, wrong = 0, inside = 0;
            for (double x = 10.1237; x < 60; x += 0.3713)
                for (double y = 10.1113; y < 50; y += 0.2917) {
                    const CDPoint p(x, y);
                    const bool was = expected(p);
                    bool near = false;
                    for (const CDPoint d :
                         {CDPoint(0.35, 0), CDPoint(-0.35, 0), CDPoint(0, 0.35), CDPoint(0, -0.35)})
                        near = near || expected(CDPoint(x + d.x, y + d.y)) != was;
                    if (near)
                        continue;
                    ++sampled;
                    inside += was ? 1 : 0;
                    const int times = swept(p);
                    if (times != (was ? 1 : 0) && ++wrong <= 5)
                        ADD_FAILURE() << "(" << x << ", " << y << ") swept " << times << " times, not "
                                      << (was ? 1 : 0);
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(sampled, 10000);
            EXPECT_GT(inside, 500);
        };
        ClearMessageBoxes();
        road.run(shape);
        EXPECT_EQ(LeftOutLines(), std::vector<std::string>());
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);
        expectSwept("edited");
        ASSERT_TRUE(doc->OnSaveDocument(File("after.dsn")));
        ASSERT_GT(JobOfAll(), 0);
        const std::vector<BYTE> job = devicetest::FileBytes(m_native + "/all.dat");

        view->OnEditUndo();
        ASSERT_NO_FATAL_FAILURE(ExpectTheDrawingSavedBefore(before));
        view->OnEditRedo();
        expectSwept("done again");

        ASSERT_TRUE(Open("after.dsn"));
        expectSwept("opened");
        ASSERT_TRUE(doc->OnSaveDocument(File("again.dsn")));
        EXPECT_EQ(devicetest::FileBytes(m_native + "/again.dsn"), devicetest::FileBytes(m_native + "/after.dsn"));
        ASSERT_GT(JobOfAll(), 0);
        EXPECT_EQ(devicetest::FileBytes(m_native + "/all.dat"), job) << "the job of the opened drawing";
    }
}

// Every path an edit that replaces shapes leaves out is told with the reason that holds: its outline or
// its area all gone from what the edit made, or what the edit made of it taken by another shape's path of
// other settings (a ring both outlines make cut as the shape whose edge it mostly follows; an area two
// sweeps held swept as the shape first in the selection). Undo gives every path back.
TEST_F(KeptPictureTest, EveryPathAnEditLeavesOutIsToldWhy) {
    winport::FakeClock clock(0x1000);
    const auto shape = [&](const CDRect& r) {
        CRingArray rings;
        rings.AddRectangle(CDPoint(r.left, r.top), CDPoint(r.right, r.bottom), 0);
        return AddElement(rings);
    };
    const auto line = [](const char* path, int element, const char* why) {
        return std::string("The ") + path + " of element " + std::to_string(element) + " was left out: " + why;
    };
    const char* const outlineGone = "none of the outline it worked runs along what the edit made";
    const char* const areaGone = "none of the area it worked lies in what the edit made";
    const CDRect frame(10, 10, 60, 50), inner(24, 22, 36, 28);
    // The paths of live elements; as many before the edit as its undo gives back.
    const auto livePaths = [&] {
        int count = 0;
        for (int k = 0; k < Paths().GetAllPathNumber(); ++k)
            count += Paths().GetPath(k) && Set().IsEleValid(Paths().GetPath(k)->GetSrcEleID()) ? 1 : 0;
        return count;
    };
    int made = 0;
    const auto combine = [&](std::initializer_list<int> ids, int operation) {
        made = livePaths();
        Pick(ids);
        view->CombineGraphics(operation);
    };
    const auto knotEdit = [&](int id, CRingArray& rings) {
        made = livePaths();
        EXPECT_GE(view->ChangeEletoNewGraph(id, rings), 0);
    };
    struct Case {
        const char* name;
        // Makes the shapes and their paths, runs the edit; the lines it is to tell.
        std::function<std::vector<std::string>()> run;
    };
    const Case cases[] = {
        {"union with a frame around the cut shape",
         [&] {
             const int a = shape(kPlace), f = shape(frame);
             GiveCut(a);
             combine({a, f}, SM_UNION);
             return std::vector<std::string>{line("Laser cut", a, outlineGone)};
         }},
        {"union of shapes whose cuts differ",
         [&] {
             // The united ring: 54 mm of the first shape's edge, 46 mm of the second's.
             const int a = shape(kPlace), b = shape(CDRect(36, 22, 60, 28));
             GiveCut(a);
             GiveCut(b, {}, 30);
             combine({a, b}, SM_UNION);
             return std::vector<std::string>{
                 line("Laser cut", b, "the ring its outline runs along is cut with the settings of the Laser cut ") +
                 "of element " + std::to_string(a) + ", whose outline it mostly follows"};
         }},
        {"union of shapes whose sweeps differ, one inside the other",
         [&] {
             const int a = shape(kPlace), b = shape(inner);
             GiveSweep(a);
             GiveSweep(b, {}, 60);
             combine({a, b}, SM_UNION);
             return std::vector<std::string>{
                 line("Laser sweep", b, "the area it worked in what the edit made is swept with the settings of ") +
                 "the Laser sweep of element " + std::to_string(a) + ", whose shape comes before it in the selection"};
         }},
        {"intersection with a shape inside the cut one",
         [&] {
             const int a = shape(kPlace), b = shape(inner);
             GiveCut(a);
             GiveSweep(a);
             combine({a, b}, SM_INTERSECT);
             return std::vector<std::string>{line("Laser cut", a, outlineGone)};
         }},
        {"difference of a frame and the swept shape",
         [&] {
             const int f = shape(frame), a = shape(kPlace);
             GiveCut(a);
             GiveSweep(a);
             combine({f, a}, SM_DIFFERENCE);
             return std::vector<std::string>{line("Laser sweep", a, areaGone)};
         }},
        {"exclusive or with a frame around the swept shape",
         [&] {
             const int a = shape(kPlace), f = shape(frame);
             GiveSweep(a);
             combine({a, f}, 3);
             return std::vector<std::string>{line("Laser sweep", a, areaGone)};
         }},
        {"knot edit deleting the ring its paths were on",
         [&] {
             CRingArray rings;
             rings.AddRectangle(CDPoint(20, 20), CDPoint(40, 30), 0);
             rings.AddRectangle(CDPoint(50, 20), CDPoint(60, 30), 0);
             const int a = AddElement(rings);
             GiveCut(a, {1});
             GiveSweep(a, {1});
             CRingArray kept;
             kept.AddRectangle(CDPoint(20, 20), CDPoint(40, 30), 0);
             knotEdit(a, kept);
             return std::vector<std::string>{line("Laser cut", a, outlineGone), line("Laser sweep", a, areaGone)};
         }},
        {"knot edit breaking the swept shape's outline open",
         [&] {
             const int a = shape(kPlace);
             GiveCut(a);
             GiveSweep(a);
             CDPointArray points;
             for (const CDPoint& p : {CDPoint(20, 30), CDPoint(20, 20), CDPoint(40, 20), CDPoint(40, 30),
                                      CDPoint(25, 30)})
                 points.Add(p);
             CRingArray open;
             open.AddPolyline(points);
             knotEdit(a, open);
             return std::vector<std::string>{line("Laser sweep", a, areaGone)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(nullptr));
        ClearMessageBoxes();
        const int steps = doc->m_UndoRedo.GetStepNumber();
        const std::vector<std::string> expected = c.run();
        EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);
        EXPECT_EQ(LeftOutLines(), expected);
        view->OnEditUndo();
        EXPECT_EQ(livePaths(), made) << "undo gives the paths back";
        for (const std::string& told : expected) {
            const size_t at = told.find("element ") + 8;
            const int element = std::stoi(told.substr(at));
            EXPECT_TRUE(Set().IsEleValid(element)) << told;
        }
    }
}

} // namespace
