// A drawing saved and opened again writes the same job: every path kind with settings away from its
// defaults, in a design document with a laser mode table and a layer table, written as its job (laser
// jobs on a simulated USB controller, router jobs as G-code, the letter cut as the slot and fold
// programs it hands out) before the save and after opening the file, byte for byte. Also: a file
// without paths keeps its old bytes, an older drawing (stored before the path tables were) opens as
// before and its laser paths are refused by the job instead of being cut with a blank mode, and a file of
// an unknown document version is refused.
#include "../../toolroute/tests/devicetestkit.h"
#include "../../toolroute/tests/routertestkit.h"

#include "edit2ddoc.h"
#include "inchild.h"
#include "hintlineset.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pathmanager.h"
#include "setwordcutpospath.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace devicetest;
using pathtest::Keyed;

namespace {

const CDRect kJob(0, 0, 200, 100);
constexpr int kLayer = 3;

// The mode the user chose on the path sheet: 80 % with a two-point power curve and lead-ins.
tagLASERMODEINFO Mode(const char* name, uint8_t power, uint8_t kind) {
    tagLASERMODEINFO m{};
    std::strncpy(m.szName, name, sizeof m.szName - 1);
    m.byKind = kind;
    m.byPower = power;
    m.byMinPower = 10;
    m.nStartPower = 30;
    m.nScale = 100;
    m.nSpeed = 250;
    m.nPowerPoints = 2;
    m.nPowerX[0] = 40, m.nPowerY[0] = 55;
    m.nPowerX[1] = 100, m.nPowerY[1] = 100;
    m.nLeadInStyle = 1;
    m.dLeadInLength = 1.5;
    m.dLeadOutLength = 0.75;
    return m;
}

HDIB Picture(int w = 32, int h = 16) {
    const DWORD row = DibRowBytes(w, 1);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 8 + row * h);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, w, h, 1, 1, BI_RGB, row * h, 0, 0, 2, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(p + sizeof hdr);
    table[1] = RGBQUAD{255, 255, 255, 0};
    BYTE* bits = p + sizeof hdr + 8;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            if ((x / 4 + r) % 3 != 0)
                bits[r * row + x / 8] |= (BYTE)(1 << (7 - x % 8));
    GlobalUnlock(dib);
    return dib;
}

void SquareRings(CRingArray& rings, double x, double y, double side) {
    rings.AddRectangle(CDPoint(x, y), CDPoint(x + side, y + side), 0);
}

std::unique_ptr<CEdit2DDoc> MakeDoc() {
    auto* doc = dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject());
    EXPECT_NE(doc, nullptr);
    return std::unique_ptr<CEdit2DDoc>(doc);
}

// What the job of a kind is written as.
enum class Job { Laser, Router, LetterCut };

struct Kind {
    const char* name;
    Job job;
    // Makes the path of element id over its rings, with settings away from the defaults.
    std::function<CBasePath*(int id, CRingArray& rings)> make;
};

CBasePath* LaserCut(int id, CRingArray& rings) {
    auto* p = new CLaserCutPath(id, 2);
    tagLASERCUTPARA b;
    p->GetParaBlock(b);
    b.nLayer = kLayer;
    b.fSpeed = 35;
    b.nMaxPower = 80;
    b.bCompensate = 1;
    b.fCompDist = 0.2f;
    b.nEntryStyle = 1;
    b.fEntryLength = 2;
    b.fEntryAngle = 30;
    b.bDashCut = 1;
    b.fDashLength = 4;
    b.fGapLength = 1;
    b.nGapPower = 5;
    b.nModeGroup = 0;
    b.mode = Mode("steel", 80, 0);
    p->SetParaBlock(b);
    p->Calc(id, rings);
    return p;
}

CBasePath* LaserSweep(int id, CRingArray& rings) {
    auto* p = new CLaserSweepPath(id, 1);
    p->SetLayerID(kLayer);
    p->Speed() = 180;
    p->MaxPower() = 70;
    p->m_fLineSpace = 0.4f;
    p->m_nLineMode = 1;
    p->m_bSlope = 1;
    p->m_fSlopeWidth = 1.0f;
    p->SlopePower1() = 60;
    tagLASERMODEINFO mode = Mode("wood", 70, 2);
    p->SetModeInfoDetail(mode);
    p->SetModeGroup(1);
    p->Calc(id, rings);
    return p;
}

CBasePath* LaserImage(int id, CRingArray&) {
    auto* p = new CLaserImagePath(id, 0);
    p->SetLayerID(kLayer);
    p->Speed() = 150;
    p->MaxPower() = 55;
    p->m_fLineSpace = 0.25f;
    tagLASERMODEINFO mode = Mode("photo", 55, 3);
    p->SetModeInfoDetail(mode);
    p->SetModeGroup(4); // beyond the table: the job adds the mode
    HDIB pic = Picture();
    CDRect rect(20, 20, 36, 28);
    p->CopyDataFromSrc(pic, rect);
    GlobalFree(pic);
    return p;
}

template <class Drill> CBasePath* LaserDrill(int id, CRingArray& rings, Drill* p) {
    p->SetLayerID(kLayer);
    p->SetMaxPower(65);
    p->SetLaserSpeed(40);
    p->HoleDiameter() = 0.8f;
    p->BurstTime() = 3.5f;
    p->OnTheFly() = 1;
    tagLASERMODEINFO mode = Mode("pierce", 65, 1);
    p->SetModeInfoDetail(mode);
    p->SetModeGroupIndex(2);
    p->Calc(id, rings);
    return p;
}

template <class Path> void Router(Keyed<Path>& p, float depth) {
    p.SetLayerID(kLayer);
    p.GetToolPara() = pathtest::FlatTool(2);
    p.Depth() = depth;
    p.DepthPara() = 0.5f;
    p.Speed() = 12;
    p.Keys().Add(1);
}

const Kind kKinds[] = {
    {"laser cut", Job::Laser, LaserCut},
    {"laser sweep", Job::Laser, LaserSweep},
    {"laser image", Job::Laser, LaserImage},
    {"laser point drill", Job::Laser,
     [](int id, CRingArray&) {
         CRingArray mark;
         mark.AddPoint(CDPoint(30, 30));
         return LaserDrill(id, mark, new CLaserDrillPointPath(id, 0));
     }},
    {"laser line drill", Job::Laser,
     [](int id, CRingArray& rings) {
         auto* p = new CLaserDrillLinePath(id, 0);
         p->m_nMode = 0;
         p->m_fSpacing = 2.5f;
         return LaserDrill(id, rings, p);
     }},
    {"laser region drill", Job::Laser,
     [](int id, CRingArray& rings) {
         auto* p = new CLaserDrillRegionPath(id, 0);
         p->m_fSpacingX = 3;
         p->m_fSpacingY = 4;
         p->m_bInset = 1;
         p->m_nGridMode = 1;
         return LaserDrill(id, rings, p);
     }},
    {"router cut", Job::Router,
     [](int id, CRingArray& rings) -> CBasePath* {
         auto* p = new Keyed<CMachineCutPath>(id, 0);
         Router(*p, 1.5f);
         p->m_nSide = MACHINE_SIDE_INSIDE;
         p->m_fStep = 0.1f;
         p->Calc(id, rings);
         return p;
     }},
    {"router 2.5D cut", Job::Router,
     [](int id, CRingArray& rings) -> CBasePath* {
         auto* p = new Keyed<CMachine25CutPath>(id, 0);
         Router(*p, 2);
         p->GetToolPara() = pathtest::ConeTool(60, 0.2, 6);
         p->Calc(id, rings);
         return p;
     }},
    {"router sweep", Job::Router,
     [](int id, CRingArray& rings) -> CBasePath* {
         auto* p = new Keyed<CMachineSweepPath>(id, 0);
         Router(*p, 1);
         p->m_fLineSpace = 1.5f;
         p->Calc(id, rings);
         return p;
     }},
    {"router point drill", Job::Router,
     [](int id, CRingArray&) -> CBasePath* {
         auto* p = new Keyed<CMachineDrillPointPath>(id, 0);
         Router(*p, 2);
         p->m_fHoleDiameter = 4;
         CRingArray mark;
         mark.AddPoint(CDPoint(30, 30));
         p->Calc(id, mark);
         return p;
     }},
    {"router line drill", Job::Router,
     [](int id, CRingArray& rings) -> CBasePath* {
         auto* p = new Keyed<CMachineDrillLinePath>(id, 0);
         Router(*p, 2);
         p->m_fHoleDiameter = 3;
         p->m_nMode = 0;
         p->m_fSpacing = 5;
         p->Calc(id, rings);
         return p;
     }},
    {"router region drill", Job::Router,
     [](int id, CRingArray& rings) -> CBasePath* {
         auto* p = new Keyed<CMachineDrillRegionPath>(id, 0);
         Router(*p, 2);
         p->m_fHoleDiameter = 3;
         p->m_fSpacingX = 6;
         p->m_fSpacingY = 7;
         p->m_bInset = 1;
         p->Calc(id, rings);
         return p;
     }},
    {"letter cut, slot and fold", Job::LetterCut,
     [](int id, CRingArray& rings) -> CBasePath* {
         auto* p = new CSetWordCutPosPath(id, 0);
         p->SetLayerID(kLayer);
         p->Calc(id, rings, 1.5f, 20.0f, 150.0f, 0.5f);
         return p;
     }},
};

template <typename T> void Put(std::vector<BYTE>& out, const T* data, size_t count) {
    const BYTE* b = reinterpret_cast<const BYTE*>(data);
    out.insert(out.end(), b, b + count * sizeof(T));
}

class DocJobRoundTrip : public DeviceHostTest {
protected:
    std::string Native(const char* name) const { return m_folder + "/" + name; }
    CString Path(const char* name) const { return winport::WindowsPath(Native(name)); }

    // A drawing of two squares; the kind's path on the first; the document's mode and layer tables.
    std::unique_ptr<CEdit2DDoc> Drawing(const Kind& kind) {
        auto doc = MakeDoc();
        CRingArray rings;
        SquareRings(rings, 10, 10, 30);
        rings.AddEllipse(CDPoint(25, 25), 5, 4, 0);
        const int id = AddElement(*doc, rings);
        CRingArray other;
        SquareRings(other, 60, 10, 10);
        AddElement(*doc, other);
        CPathManager& paths = *doc->m_EleSet.GetPathManager();
        paths.AddNewPath(kind.make(id, rings));
        CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
        for (auto m : {Mode("steel", 80, 0), Mode("acrylic", 45, 0)})
            modes.Add(m);
        paths.SetLaserModeInfo(modes);
        CArray<tagLAYERINFO, tagLAYERINFO&> layers;
        tagLAYERINFO layer{};
        layer.nLayer = kLayer;
        layer.byBase1 = 1;
        layer.wIOBits = 0x0005;
        layer.nTime1 = 120;
        layer.nPercent = 70;
        layer.nStored = 100;
        std::memcpy(layer.szName, "engrave", 7);
        layers.Add(layer);
        paths.SetLayerInfo(layers);
        doc->m_HintLineSet.AddNewHintLine(12.5, 0, 1);
        return doc;
    }
    static int AddElement(CEdit2DDoc& doc, CRingArray& rings) {
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        attr.color = 2;
        const int index = MorGetGraphSet(&doc.m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
        return doc.m_EleSet.AddAnEle(MorGetGraphSetIndex(&doc.m_EleSet), index, 0, 0);
    }

    // The job of the drawing's paths, as the kind is written (the paths of element skipId left out).
    std::vector<BYTE> WriteJob(CEdit2DDoc& doc, Job kind, long* result = nullptr, int skipId = -1) {
        CPathManager& paths = *doc.m_EleSet.GetPathManager();
        // Every element that has paths, the page's layers.
        CWordArray eleIds;
        for (int i = 0; i < paths.GetAllPathNumber(); ++i) {
            if (paths.GetPath(i)->GetSrcEleID() == skipId)
                continue;
            const WORD id = (WORD)paths.GetPath(i)->GetSrcEleID();
            bool listed = false;
            for (INT_PTR k = 0; k < eleIds.GetSize() && !listed; ++k)
                listed = eleIds[k] == id;
            if (!listed)
                eleIds.Add(id);
        }
        std::vector<BYTE> out;
        switch (kind) {
        case Job::Laser: {
            CFile file;
            EXPECT_TRUE(file.Open(Path("job.dat"), CFile::modeCreate | CFile::modeReadWrite));
            CString layers("0-9"), header("job"), spare;
            CWordArray colours;
            C3DDPoint start;
            CDRect job = kJob, used;
            int maxPower = 0, maxCut = 0, maxSweep = 0;
            const long r = paths.OutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start,
                                                job, used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0);
            if (result)
                *result = r;
            if (r > 0) { // the controller's simulation runs the job to its end
                EXPECT_EQ(LaserStimulateOut(file), (ULONG)r);
            }
            file.Close();
            out = FileBytes(Native("job.dat"));
            break;
        }
        case Job::Router: {
            tagTEXTFILECFGTYPE cfg = pathtest::TextSettings();
            paths.SetStandardTextPara(cfg, 1); // the user's text settings, taken at output time
            CArray<tagTOOLPARA, tagTOOLPARA&> tools;
            paths.GetAllToolParas(tools);
            {
                CFile file(Path("job.nc"), CFile::modeCreate | CFile::modeWrite);
                CString layers, a, b;
                CDRect job = kJob;
                const long r =
                    paths.OutputUSBMachine(file, eleIds, layers, 100.0f, 2.0f, a, b, job, 1, 0, tools);
                if (result)
                    *result = r;
            }
            out = FileBytes(Native("job.nc"));
            break;
        }
        case Job::LetterCut: {
            auto* letter = dynamic_cast<CSetWordCutPosPath*>(paths.GetPath(0));
            if (!letter)
                return out;
            // The slot program and the fold program are written from these.
            CArray<double, double> lengths, zeros, angles, foldLengths;
            CWordArray inner, counts, flags, foldCounts;
            letter->GetLastResult(lengths, inner, counts);
            letter->GetLastFoldResult(foldLengths, zeros, angles, flags, foldCounts, 0.5);
            Put(out, lengths.GetData(), (size_t)lengths.GetSize());
            Put(out, inner.GetData(), (size_t)inner.GetSize());
            Put(out, counts.GetData(), (size_t)counts.GetSize());
            Put(out, foldLengths.GetData(), (size_t)foldLengths.GetSize());
            Put(out, zeros.GetData(), (size_t)zeros.GetSize());
            Put(out, angles.GetData(), (size_t)angles.GetSize());
            Put(out, flags.GetData(), (size_t)flags.GetSize());
            Put(out, foldCounts.GetData(), (size_t)foldCounts.GetSize());
            if (result)
                *result = lengths.GetSize() > 0 && foldLengths.GetSize() > 0 ? 1 : 0;
            break;
        }
        }
        return out;
    }

    // The older drawing: the head as it was written before the path tables (document version 0), then
    // the golden body with its laser cut paths and guide lines.
    void WriteOlderDrawing(const char* name) {
        const std::filesystem::path golden =
            std::filesystem::path(QD_FIXTURES "/../../../platform/recordkeep/tests/fixtures/body_v2.bin")
                .lexically_normal();
        std::ifstream body(golden, std::ios::binary);
        ASSERT_TRUE(body.good());
        tagEDIT2DFILEHEAD head{};
        std::memcpy(head.szMagic, EDIT2D_FILE_MAGIC, EDIT2D_FILE_MAGIC_LEN);
        head.dwTickCount = 77;
        head.pageSet.fSize[0] = 420;
        head.pageSet.fSize[1] = 297;
        std::ofstream out(Native(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
        out << body.rdbuf();
    }
};

TEST_F(DocJobRoundTrip, EveryPathKindWritesTheSameJobAfterSavingAndOpening) {
    OpenUsb();
    winport::FakeClock clock(0x1000);
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto doc = Drawing(kind);
        long before = 0, after = 0;
        const std::vector<BYTE> job = WriteJob(*doc, kind.job, &before);
        ASSERT_GT(before, 0);
        ASSERT_FALSE(job.empty());
        ASSERT_TRUE(doc->OnSaveDocument(Path("drawing.dsn")));
        const std::vector<BYTE> saved = FileBytes(Native("drawing.dsn"));
        int32_t version = 0;
        std::memcpy(&version, saved.data() + offsetof(tagEDIT2DFILEHEAD, nDocVersion), sizeof version);
        EXPECT_EQ(version, EDIT2D_DOC_VERSION);

        auto opened = MakeDoc();
        ASSERT_TRUE(opened->OnOpenDocument(Path("drawing.dsn")));
        CPathManager& paths = *opened->m_EleSet.GetPathManager();
        ASSERT_EQ(paths.GetAllPathNumber(), 1);
        if (CLaserBasePath* laser = AsLaserPath(paths.GetPath(0))) {
            auto* was = AsLaserPath(doc->m_EleSet.GetPathManager()->GetPath(0));
            EXPECT_EQ(
                std::memcmp(&laser->GetModeInfoDetail(), &was->GetModeInfoDetail(), sizeof(tagLASERMODEINFO)),
                0);
            EXPECT_EQ(laser->GetModeInfoDetail().byPower, was->GetModeInfoDetail().byPower);
            EXPECT_NE(laser->GetModeInfoDetail().byPower, 0);
        }
        CArray<tagLAYERINFO, tagLAYERINFO&> layersBack, layersThen;
        paths.GetLayerInfo(layersBack);
        doc->m_EleSet.GetPathManager()->GetLayerInfo(layersThen);
        ASSERT_EQ(layersBack.GetSize(), 1);
        EXPECT_EQ(std::memcmp(&layersBack[0], &layersThen[0], sizeof(tagLAYERINFO)), 0);

        EXPECT_EQ(WriteJob(*opened, kind.job, &after), job);
        EXPECT_EQ(after, before);
        // Saved again unchanged at the same tick, the file comes back byte for byte.
        ASSERT_TRUE(opened->OnSaveDocument(Path("again.dsn")));
        EXPECT_EQ(FileBytes(Native("again.dsn")), saved);
    }
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

// Every kind's drawing with its element and path moved to 4e14, 1e15 and 1e20 mm (where no calculation
// holds a place: the region work's grid ends near 4.6e14 mm, and a curve cannot be refined to its tolerance
// from about 1e12 mm on) and saved: it opens, in a child with a time limit as a crash or an endless
// refinement would end the program, stores back byte for byte, and its job is refused naming the place.
TEST_F(DocJobRoundTrip, ADrawingMovedFarOutOpensStoresBackAndItsJobIsRefusedByPlace) {
    winport::FakeClock clock(0x1000);
    for (const Kind& kind : kKinds) {
        if (kind.job == Job::LetterCut) // the slotting kinds lay no place of their own in a job
            continue;
        for (double place : {4e14, 1e15, 1e20}) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(place));
            auto doc = Drawing(kind);
            const int id = doc->m_EleSet.GetPathManager()->GetPath(0)->GetSrcEleID();
            ASSERT_EQ(doc->m_EleSet.MoveEle(id, CDPoint(place, place / 2)), 1);
            ASSERT_TRUE(doc->OnSaveDocument(Path("far.dsn")));
            const std::vector<BYTE> saved = FileBytes(Native("far.dsn"));
            const inchild::Outcome o = inchild::Run(
                [&] {
                    // The controller's link runs a thread: opened in the child, so that no lock of a thread of
                    // the parent is held in the child's copy of the memory.
                    OpenUsb();
                    winport::user::ClearMessageBoxes();
                    auto opened = MakeDoc();
                    if (!opened->OnOpenDocument(Path("far.dsn")))
                        return std::string("not opened");
                    std::string text = "opened\n";
                    if (!opened->OnSaveDocument(Path("far2.dsn")) || FileBytes(Native("far2.dsn")) != saved)
                        text += "stored back otherwise\n";
                    long result = -1;
                    const std::vector<BYTE> job = WriteJob(*opened, kind.job, &result);
                    text += "job " + std::to_string(result) + " " + std::to_string(job.size()) + "\n";
                    for (const auto& box : winport::user::MessageBoxes())
                        text += box.text + "\n";
                    return text;
                },
                180);
            ASSERT_TRUE(o.ended) << o.why;
            EXPECT_EQ(o.text.find("opened\njob 0 0\n"), 0u) << o.text;
            EXPECT_NE(o.text.find("The job was not written"), std::string::npos) << o.text;
            EXPECT_NE(o.text.find("element " + std::to_string(id) + ": its result reaches"),
                      std::string::npos)
                << o.text;
        }
    }
}

// A drawing made on a machine with more memory, opened on one whose picture limit is one pixel below its
// largest engraving and its picture element: it opens, those two are kept as stored and named once, the
// engraving's job is refused with the reason, everything else reads and writes its job as before; saved
// there and opened with room again, the file and the job are the original's, byte for byte.
TEST_F(DocJobRoundTrip, APicturePastThisMachinesLimitIsKeptAndToldAndOnlyItsJobRefused) {
    OpenUsb();
    winport::FakeClock clock(0x1000);
    auto doc = Drawing(kKinds[0]); // two squares, a laser cut on the first, the tables, a guide line
    CPathManager& paths = *doc->m_EleSet.GetPathManager();
    CRingArray a, b;
    SquareRings(a, 100, 10, 20);
    SquareRings(b, 130, 10, 20);
    const int bigId = AddElement(*doc, a), smallId = AddElement(*doc, b);
    const auto engraving = [&](int id, HDIB pic, CDRect rect) {
        CBasePath* p = LaserImage(id, a);
        static_cast<CLaserImagePath*>(p)->CopyDataFromSrc(pic, rect);
        GlobalFree(pic);
        paths.AddNewPath(p);
    };
    engraving(bigId, Picture(400, 400), CDRect(100, 10, 120, 30));
    engraving(smallId, Picture(), CDRect(130, 10, 146, 18));
    HDIB photo = Picture(400, 400);
    const int pictureIndex = doc->m_EleSet.GetImageSet()->AddAnImage(photo, CDRect(60, 40, 80, 60), 0);
    GlobalFree(photo);
    const int pictureId = doc->m_EleSet.AddAnEle(MorGetImageSetIndex(&doc->m_EleSet), pictureIndex, 0, 0);
    ASSERT_GE(pictureId, 0);

    long before = 0;
    const std::vector<BYTE> job = WriteJob(*doc, Job::Laser, &before);
    ASSERT_GT(before, 0);
    const std::vector<BYTE> others = WriteJob(*doc, Job::Laser, nullptr, bigId);
    ASSERT_FALSE(others.empty());
    ASSERT_TRUE(doc->OnSaveDocument(Path("drawing.dsn")));
    const std::vector<BYTE> original = FileBytes(Native("drawing.dsn"));
    ASSERT_TRUE(winport::user::MessageBoxes().empty());

    {
        ScopedDibLimits smaller({400 * 400 - 1, GetDibLimits().bytes});
        auto opened = MakeDoc();
        ASSERT_TRUE(opened->OnOpenDocument(Path("drawing.dsn")));
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        const std::string told = winport::user::MessageBoxes()[0].text;
        winport::user::ClearMessageBoxes();
        EXPECT_NE(told.find("this machine has too little memory for some of its pictures"), std::string::npos) << told;
        const std::string past = "of 400 x 400 pixels (160000 pixels, ";
        EXPECT_NE(told.find(", element " + std::to_string(bigId) + ": its converted picture " + past),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("Picture, element " + std::to_string(pictureId) + ": its picture " + past),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("past this machine's limit of 159999 pixels"), std::string::npos) << told;
        EXPECT_EQ(told.find("element " + std::to_string(smallId) + ":"), std::string::npos) << told;
        EXPECT_EQ(opened->m_EleSet.GetEleNumber(), doc->m_EleSet.GetEleNumber());
        CPathManager& back = *opened->m_EleSet.GetPathManager();
        ASSERT_EQ(back.GetAllPathNumber(), 3);

        // Everything else writes its job as before; a job with the engraving is refused, naming it.
        EXPECT_EQ(WriteJob(*opened, Job::Laser, nullptr, bigId), others);
        long refused = -1;
        EXPECT_TRUE(WriteJob(*opened, Job::Laser, &refused).empty());
        EXPECT_EQ(refused, 0);
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        const std::string why = winport::user::MessageBoxes()[0].text;
        winport::user::ClearMessageBoxes();
        EXPECT_NE(why.find("The job was not written"), std::string::npos) << why;
        EXPECT_NE(why.find(", element " + std::to_string(bigId) + ": its converted picture " + past), std::string::npos)
            << why;

        // Saved on this machine, the drawing is the original, byte for byte.
        ASSERT_TRUE(opened->OnSaveDocument(Path("there.dsn")));
        EXPECT_EQ(FileBytes(Native("there.dsn")), original);
    }
    // Opened again where there is room: nothing to tell, and the job is the original's.
    auto roomy = MakeDoc();
    ASSERT_TRUE(roomy->OnOpenDocument(Path("there.dsn")));
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    long after = 0;
    EXPECT_EQ(WriteJob(*roomy, Job::Laser, &after), job);
    EXPECT_EQ(after, before);
}

// Stretched and stretched back on a machine that cannot hold the pictures (the picture element's own picture
// is past the limit too, so no new engraving can be made there): the engraving keeps its stored picture, the
// user is told each time, and the drawing saved there is the original, byte for byte.
TEST_F(DocJobRoundTrip, AnEngravingRecalculatedWhereItsPictureCannotBeHeldKeepsIt) {
    OpenUsb();
    winport::FakeClock clock(0x1000);
    auto doc = Drawing(kKinds[0]);
    CDRect rect(60, 40, 80, 60);
    HDIB photo = Picture(400, 400);
    const int pictureIndex = doc->m_EleSet.GetImageSet()->AddAnImage(photo, rect, 0);
    GlobalFree(photo);
    const int pictureId = doc->m_EleSet.AddAnEle(MorGetImageSetIndex(&doc->m_EleSet), pictureIndex, 0, 0);
    ASSERT_GE(pictureId, 0);
    CRingArray none;
    auto* engraving = static_cast<CLaserImagePath*>(LaserImage(pictureId, none));
    HDIB pic = Picture(400, 400);
    engraving->CopyDataFromSrc(pic, rect);
    GlobalFree(pic);
    doc->m_EleSet.GetPathManager()->AddNewPath(engraving);
    ASSERT_TRUE(doc->OnSaveDocument(Path("drawing.dsn")));
    const std::vector<BYTE> original = FileBytes(Native("drawing.dsn"));

    ScopedDibLimits smaller({400 * 400 - 1, GetDibLimits().bytes});
    auto opened = MakeDoc();
    ASSERT_TRUE(opened->OnOpenDocument(Path("drawing.dsn")));
    winport::user::ClearMessageBoxes();
    CDPoint base(60, 40);
    ASSERT_EQ(opened->m_EleSet.StretchEle(pictureId, base, 2, 2), 1);
    ASSERT_EQ(opened->m_EleSet.StretchEle(pictureId, base, 0.5, 0.5), 1);
    const auto shown = winport::user::MessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown)
        EXPECT_NE(box.text.find("It keeps the picture stored with the drawing"), std::string::npos) << box.text;
    winport::user::ClearMessageBoxes();
    ASSERT_TRUE(opened->OnSaveDocument(Path("there.dsn")));
    EXPECT_EQ(FileBytes(Native("there.dsn")), original);
}

TEST_F(DocJobRoundTrip, ModesGivenAfterTheLastJobAreStoredToo) {
    // The path's mode was chosen again after a job and the sheet reloaded the user's mode file: the group
    // it keeps names another mode of the table. Saving brings the group onto the path's mode.
    OpenUsb();
    auto doc = Drawing(kKinds[0]);
    CPathManager& paths = *doc->m_EleSet.GetPathManager();
    auto* cut = AsLaserPath(paths.GetPath(0));
    tagLASERMODEINFO thick = Mode("thick", 95, 0);
    cut->SetModeInfoDetail(thick);
    cut->SetModeGroupIndex(1); // "acrylic" in the table
    ASSERT_TRUE(doc->OnSaveDocument(Path("drawing.dsn")));
    const std::vector<BYTE> job = WriteJob(*doc, Job::Laser);

    auto opened = MakeDoc();
    ASSERT_TRUE(opened->OnOpenDocument(Path("drawing.dsn")));
    auto* back = AsLaserPath(opened->m_EleSet.GetPathManager()->GetPath(0));
    EXPECT_EQ(std::string(back->GetModeInfoDetail().szName), "thick");
    EXPECT_EQ(WriteJob(*opened, Job::Laser), job);
}

TEST_F(DocJobRoundTrip, AFileWithoutPathsKeepsItsFormerBytes) {
    winport::FakeClock clock(0x2000);
    auto doc = MakeDoc();
    CRingArray rings;
    SquareRings(rings, 0, 0, 10);
    AddElement(*doc, rings);
    doc->m_HintLineSet.AddNewHintLine(3, 0, 0);
    ASSERT_TRUE(doc->OnSaveDocument(Path("plain.dsn")));
    const std::vector<BYTE> saved = FileBytes(Native("plain.dsn"));

    // The former form: the head with zeros from offset 10 to 1069, the body, the guide lines; nothing more.
    std::vector<BYTE> former(sizeof(tagEDIT2DFILEHEAD));
    tagEDIT2DFILEHEAD head{};
    std::memcpy(head.szMagic, EDIT2D_FILE_MAGIC, EDIT2D_FILE_MAGIC_LEN);
    head.dwTickCount = 0x2000;
    std::memcpy(former.data(), &head, sizeof head);
    {
        CFile file(Path("body.bin"), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        doc->m_EleSet.Serialize(ar);
        doc->m_HintLineSet.Serialize(ar);
    }
    const std::vector<BYTE> body = FileBytes(Native("body.bin"));
    former.insert(former.end(), body.begin(), body.end());
    EXPECT_EQ(saved, former);
}

TEST_F(DocJobRoundTrip, AnOlderDrawingOpensAsBeforeAndItsLaserPathsAreRefusedNotBlank) {
    OpenUsb();
    WriteOlderDrawing("older.dsn");
    auto doc = MakeDoc();
    ASSERT_TRUE(doc->OnOpenDocument(Path("older.dsn")));
    EXPECT_FLOAT_EQ(doc->m_PageSet.fSize[0], 420);
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 4);
    CPathManager& paths = *doc->m_EleSet.GetPathManager();
    ASSERT_EQ(paths.GetAllPathNumber(), 3);
    for (int i = 0; i < 3; ++i) {
        CLaserBasePath* laser = AsLaserPath(paths.GetPath(i));
        ASSERT_NE(laser, nullptr);
        EXPECT_TRUE(laser->IsModeLost()) << i;
    }
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    EXPECT_EQ(paths.GetLaserModeInfo(modes), 0);

    // The job names the paths and writes nothing rather than cut with a blank mode.
    long result = -1;
    EXPECT_TRUE(WriteJob(*doc, Job::Laser, &result).empty());
    EXPECT_EQ(result, 0);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    const std::string shown = winport::user::MessageBoxes()[0].text;
    EXPECT_NE(shown.find(", element " + std::to_string(paths.GetPath(0)->GetSrcEleID())), std::string::npos);
    EXPECT_NE(shown.find(", element " + std::to_string(paths.GetPath(2)->GetSrcEleID())), std::string::npos);
    EXPECT_TRUE(paths.GetLaserModeInfo(modes) == 0); // no blank mode was added to the table

    // Stored again and opened, the paths stay without a mode until the user gives them one.
    ASSERT_TRUE(doc->OnSaveDocument(Path("older2.dsn")));
    auto again = MakeDoc();
    ASSERT_TRUE(again->OnOpenDocument(Path("older2.dsn")));
    CLaserBasePath* first = AsLaserPath(again->m_EleSet.GetPathManager()->GetPath(0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsModeLost());
    tagLASERMODEINFO steel = Mode("steel", 80, 0);
    first->SetModeInfoDetail(steel);
    first->SetModeGroupIndex(0);
    EXPECT_FALSE(first->IsModeLost());
}

// The user's mode list changed on the mode page: the view reloads it into the document's table, so that
// the paths' groups now name other modes (or none) of the table.
void UserListChanged(CEdit2DDoc& doc, int step) {
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    const tagLASERMODEINFO lists[][3] = {
        {Mode("wood", 30, 0), Mode("steel", 80, 0), Mode("thin", 60, 0)},
        {Mode("thin", 60, 2), Mode("wood", 30, 3), Mode("steel", 70, 1)},
    };
    for (tagLASERMODEINFO m : lists[step % 2])
        modes.Add(m);
    doc.m_EleSet.GetPathManager()->SetLaserModeInfo(modes);
}

// Every road that writes and reads the drawing's body apart from the save, taken with the user's mode list
// changed before and again after the last job (the paths' groups then name other modes of the table): the
// older-design import of a file it cannot read (a drawing of this program's own form, and an older file
// damaged part way) and the scratch copy the import keeps of the drawing. A twin drawing takes the same
// steps without the road: each path kind's job of the two is the same, byte for byte. The failed import
// also keeps the undo journal.
TEST_F(DocJobRoundTrip, EveryRoadOfTheBodyKeepsEachPathsOwnMode) {
    OpenUsb();
    winport::FakeClock clock(0x1000);
    {
        std::ofstream damaged(Native("damaged.tv6"), std::ios::binary);
        damaged.write(EDIT2D_OLD_FILE_MAGIC, EDIT2D_OLD_FILE_MAGIC_LEN);
        damaged.write("\1\2\3", 3); // the head ends part way
    }
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto doc = Drawing(kind), twin = Drawing(kind);
        ASSERT_TRUE(twin->OnSaveDocument(Path("drawing.dsn")));
        // An element added and undone: the journal holds a step to redo.
        CRingArray more;
        SquareRings(more, 120, 10, 5);
        CDPoint origin(0, 0);
        doc->m_UndoRedo.StartANewUndo(origin, 1.0);
        const int added = AddElement(*doc, more);
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, added, 0);
        doc->m_UndoRedo.EndANewUndo();
        ASSERT_EQ(doc->m_UndoRedo.DoUndo(), 1);
        int step = 0;
        const auto listChanged = [&] {
            UserListChanged(*doc, step);
            UserListChanged(*twin, step++);
        };
        const auto sameJobs = [&] {
            long result = 0;
            const std::vector<BYTE> job = WriteJob(*twin, kind.job, &result);
            EXPECT_GT(result, 0);
            EXPECT_EQ(WriteJob(*doc, kind.job), job);
        };
        for (const char* unreadable : {"drawing.dsn", "damaged.tv6"}) {
            SCOPED_TRACE(unreadable);
            listChanged();
            sameJobs();
            listChanged();
            EXPECT_FALSE(doc->ReadOlderDesign(Path(unreadable)));
            sameJobs();
            EXPECT_EQ(doc->m_UndoRedo.CanBeRedo(), 1);
            EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 2);
        }
        // The scratch copy, read back after the list changed again.
        listChanged();
        sameJobs();
        CFile file(Path("scratch.bin"), CFile::modeCreate | CFile::modeReadWrite);
        int32_t version = 0;
        {
            CArchive ar(&file, CArchive::store);
            version = doc->StoreBody(ar);
        }
        EXPECT_EQ(version, EDIT2D_DOC_VERSION);
        listChanged();
        file.SeekToBegin();
        {
            CArchive ar(&file, CArchive::load);
            doc->LoadBody(ar, version);
        }
        // What the copy holds is the table the paths were kept on; the twin's is the changed list.
        CArray<tagLASERMODEINFO, tagLASERMODEINFO&> kept;
        doc->m_EleSet.GetPathManager()->GetLaserModeInfo(kept);
        twin->m_EleSet.GetPathManager()->SetLaserModeInfo(kept);
        sameJobs();
    }
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

TEST_F(DocJobRoundTrip, UnknownDocumentVersionsAndCutTablesAreRefused) {
    auto doc = Drawing(kKinds[0]);
    ASSERT_TRUE(doc->OnSaveDocument(Path("drawing.dsn")));
    const std::vector<BYTE> saved = FileBytes(Native("drawing.dsn"));
    struct Case {
        const char* what;
        int32_t version;
        size_t cut; // bytes taken off the end
    };
    const Case cases[] = {
        {"a newer version", EDIT2D_DOC_VERSION + 1, 0},
        {"a version below the tables", EDIT2D_DOC_VERSION_OLD_MODES - 1, 0},
        {"the layer table cut short", EDIT2D_DOC_VERSION, 5},
        {"the mode table cut short", EDIT2D_DOC_VERSION, 4 + sizeof(tagLAYERINFO) + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes(saved.begin(), saved.end() - (long)c.cut);
        std::memcpy(bytes.data() + offsetof(tagEDIT2DFILEHEAD, nDocVersion), &c.version, sizeof c.version);
        std::ofstream(Native("bad.dsn"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        auto opened = MakeDoc();
        EXPECT_FALSE(opened->OnOpenDocument(Path("bad.dsn")));
    }
    // Version 218 holds 96-byte mode records: the rest of each mode reads as zeros.
    const size_t modesAt = saved.size() - (2 * sizeof(tagLASERMODEINFO) + 4 + sizeof(tagLAYERINFO));
    std::vector<BYTE> old(saved.begin(), saved.begin() + (long)modesAt);
    for (size_t m = 0; m < 2; ++m) {
        const auto from = saved.begin() + (long)(modesAt + m * sizeof(tagLASERMODEINFO));
        old.insert(old.end(), from, from + LASERMODEINFO_OLD_SIZE);
    }
    old.insert(old.end(), saved.end() - (long)(4 + sizeof(tagLAYERINFO)), saved.end());
    const int32_t v218 = EDIT2D_DOC_VERSION_OLD_MODES;
    std::memcpy(old.data() + offsetof(tagEDIT2DFILEHEAD, nDocVersion), &v218, sizeof v218);
    std::ofstream(Native("v218.dsn"), std::ios::binary)
        .write(reinterpret_cast<const char*>(old.data()), (std::streamsize)old.size());
    auto opened = MakeDoc();
    ASSERT_TRUE(opened->OnOpenDocument(Path("v218.dsn")));
    tagLASERMODEINFO mode{};
    ASSERT_EQ(opened->m_EleSet.GetPathManager()->GetLaserModeInfo(mode, 0), 0);
    EXPECT_EQ(std::string(mode.szName), "steel");
    EXPECT_EQ(mode.dLeadInLength, 0.0);
    EXPECT_EQ(mode.nPowerY[1], 100);
}

// A drawing whose stored path results lie a hair beside today's calculation of the same paths (as an
// earlier version's results worked out on the float fields' binary values do) opens as that drawing
// calculated today: its jobs are today's, and saved again unchanged it keeps its bytes. Results the user
// moved by 0.01 mm are not today's and are cut as stored.
TEST_F(DocJobRoundTrip, StoredResultsAHairBesideTodaysOpenAsTodaysAndKeepTheirBytes) {
    OpenUsb();
    winport::FakeClock clock(0x1000);
    // Every coordinate's digits written: a hair shows in the router job.
    const auto jobOf = [&](CEdit2DDoc& doc, Job job) {
        CPathManager& paths = *doc.m_EleSet.GetPathManager();
        if (job == Job::Laser)
            return WriteJob(doc, job);
        const std::string text =
            pathtest::TextOutput(*paths.GetPath(0), 1, kJob, pathtest::TextSettings(TEXTFILE_GCODE, 12));
        return std::vector<BYTE>(text.begin(), text.end());
    };
    for (const Kind& kind : kKinds) {
        const std::string name = kind.name;
        // Cut positions the user sets and pictures are kept as stored; the point drills here are made
        // over a mark of their own, not over the element's outline.
        if (kind.job == Job::LetterCut || name == "laser image" ||
            name.find("point drill") != std::string::npos)
            continue;
        SCOPED_TRACE(kind.name);
        // The path worked out as the program works it, over the element's outline.
        const auto drawing = [&] {
            auto doc = Drawing(kind);
            doc->m_EleSet.RecalcElePaths(doc->m_EleSet.GetPathManager()->GetPath(0)->GetSrcEleID());
            return doc;
        };
        auto doc = drawing();
        const std::vector<BYTE> today = jobOf(*doc, kind.job);
        ASSERT_FALSE(today.empty());
        for (double hair : {4e-9, -3e-6, 0.01}) {
            SCOPED_TRACE(hair);
            auto stored = drawing();
            stored->m_EleSet.GetPathManager()->GetPath(0)->MoveEle(hair, -hair);
            const std::vector<BYTE> storedJob = jobOf(*stored, kind.job);
            ASSERT_TRUE(stored->OnSaveDocument(Path("hair.dsn")));
            const std::vector<BYTE> saved = FileBytes(Native("hair.dsn"));

            auto opened = MakeDoc();
            ASSERT_TRUE(opened->OnOpenDocument(Path("hair.dsn")));
            EXPECT_EQ(jobOf(*opened, kind.job), hair < 1e-3 ? today : storedJob);
            ASSERT_TRUE(opened->OnSaveDocument(Path("again.dsn")));
            EXPECT_EQ(FileBytes(Native("again.dsn")), saved);
        }
    }
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

} // namespace
