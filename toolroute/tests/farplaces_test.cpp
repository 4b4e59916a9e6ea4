// Drawings whose paths lie where no calculation holds a place: an outline with a round hole moved to 4e14,
// 1e15 and 1e20 mm with paths of every kind, sweeps whose area clip reaches 5e14 mm, a relief sweep of an
// element at 5e14 mm. They open (reading, and today's results taken when they are needed), store back byte
// for byte, and their jobs are refused naming the place; working the paths out there ends too. Each runs
// in a child process with a time limit, as a stack overflow or an endless refinement would end the program.
#include "devicetestkit.h"
#include "fixtures/olddrawings/drawingset.h"
#include "inchild.h"
#include "pathtestkit.h"
#include "pathresults.h"
#include "routertestkit.h"

#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace olddrawings;
using pathtest::Loaded;
using pathtest::Stored;

constexpr unsigned kChildSeconds = 120; // every kind at one place, under the sanitizers too
constexpr int kRouterElement = 1;

// The paths of the two elements (every router kind and the slotting kinds; every laser kind) worked out
// near the origin over their outlines (a square with a round hole and a rounded rectangle), with a laser
// drill point path, a router drill point path and a relief sweep beside them.
std::vector<CBasePath*> PathsNearTheOrigin() {
    std::vector<CBasePath*> out = MakePaths(kRouterElement);
    for (CBasePath* p : MakePaths(kLaserElement))
        out.push_back(p);
    CRingArray rings;
    Outline(rings, kLaserElement);
    auto* point = new Drill<CLaserDrillPointPath>(kLaserElement, 5);
    auto* relief = new CLaserSweepPath(kLaserElement, 6);
    relief->Speed() = 100;
    relief->MaxPower() = 50;
    relief->m_fLineSpace = 0.35f;
    relief->m_bSlope = 1;
    relief->m_fSlopeWidth = 1.5f;
    relief->Calc(kLaserElement, rings);
    out.push_back(relief);
    // The point drills drill a mark of their element, inside its square.
    CRingArray laserMarks, routerMarks;
    for (auto [set, e] :
         {std::pair<CRingArray*, int>{&laserMarks, kLaserElement}, {&routerMarks, kRouterElement}}) {
        CRingArray outline;
        Outline(outline, e);
        const CDRect box = outline.GetOutRect();
        set->AddPoint(CDPoint(box.left + 1.5, box.top + 1.5));
    }
    point->Calc(kLaserElement, laserMarks);
    out.push_back(point);
    auto* routerPoint = new Router<CMachineDrillPointPath>(kRouterElement, 8);
    routerPoint->SetTool(FlatTool(), kDepthCases[0], 1, kDepthCases[0].fDrillPara, 1);
    routerPoint->m_fHoleDiameter = 2.3f;
    routerPoint->Calc(kRouterElement, routerMarks);
    out.push_back(routerPoint);
    for (CBasePath* p : out)
        p->SetLayerID(1);
    return out;
}

void StoreBoth(CPathManager& store, CArchive& ar) {
    store.KeepModeGroups();
    for (int e : {kRouterElement, kLaserElement})
        store.WriteEle(ar, e);
    store.WriteLaserModeInfo(ar);
    store.WriteLayerInfo(ar);
}

void LoadBoth(CPathManager& store, CArchive& ar) {
    for (int e : {kRouterElement, kLaserElement})
        store.ReadEle(ar, e, kDocVersion);
    store.ReadLaserModeInfo(ar, kDocVersion);
    store.ReadLayerInfo(ar);
    store.RestoreLaserModes();
}

// A drawing as its user left it: element e's outline moved by (dx, dy) with its paths, or the paths given
// an area clip, ... (made by `edit` on the store and the outlines), stored.
struct Drawing {
    CRingArray outlines[2]; // router element, laser element
    std::vector<unsigned char> bytes;
    CRingArray& OutlineOf(int e) { return outlines[e == kRouterElement ? 0 : 1]; }
};

void MakeDrawing(Drawing& d, const std::function<void(CPathManager&, Drawing&)>& edit) {
    Outline(d.outlines[0], kRouterElement);
    Outline(d.outlines[1], kLaserElement);
    CPathManager made;
    for (CBasePath* p : PathsNearTheOrigin())
        made.AddNewPath(p);
    edit(made, d);
    d.bytes = Stored([&](CArchive& ar) { StoreBoth(made, ar); });
}

// "<kind> <element>: <why>" of every path that a job would take, one a line.
std::string Refusals(CPathManager& store) {
    std::string out;
    for (int i = 0; i < store.GetAllPathNumber(); ++i) {
        CBasePath* p = store.GetPath(i);
        if (p->GetDesignPathType() == DESIGN_PATH_SET_WORD_CUT_POS)
            continue;
        out += std::to_string(p->GetDesignPathType()) + " " + std::to_string(p->GetSrcEleID()) + ": " +
               std::string(PathMissingOutput(p)) + "\n";
    }
    return out;
}

// Opens the drawing both ways (its paths waiting for today's results, then taking them as a job would; and
// taking them at once), storing it back after each step; then works every path out again at its place.
// Gives "same" or what differed, then the refusals of the opened paths and of those worked out there.
std::string OpenedAndWorkedOut(Drawing& d) {
    std::ostringstream text;
    CPathManager waiting;
    Loaded(d.bytes, [&](CArchive& ar) { LoadBoth(waiting, ar); });
    const int marked = KeepTodaysResultsPending(waiting, [&](int e, CRingArray&) {
        return e == kRouterElement || e == kLaserElement ? &d.OutlineOf(e) : nullptr;
    });
    const bool keptOpened = Stored([&](CArchive& ar) { StoreBoth(waiting, ar); }) == d.bytes;
    TakePendingResults(waiting);
    const bool keptTaken = Stored([&](CArchive& ar) { StoreBoth(waiting, ar); }) == d.bytes;

    CPathManager atOnce;
    Loaded(d.bytes, [&](CArchive& ar) { LoadBoth(atOnce, ar); });
    for (int e : {kRouterElement, kLaserElement})
        atOnce.TakeTodaysResults(e, d.OutlineOf(e));
    const bool keptAtOnce = Stored([&](CArchive& ar) { StoreBoth(atOnce, ar); }) == d.bytes;

    text << "marked " << (marked > 0) << " pending " << PendingResults(waiting) << " kept " << keptOpened
         << keptTaken << keptAtOnce << "\n";
    text << "opened\n" << Refusals(waiting);
    // Worked out where it lies now (the calculation of a path made or edited there).
    CPathManager there;
    Loaded(d.bytes, [&](CArchive& ar) { LoadBoth(there, ar); });
    for (int i = 0; i < there.GetAllPathNumber(); ++i) {
        CBasePath* p = there.GetPath(i);
        if (p->GetDesignPathType() != DESIGN_PATH_SET_WORD_CUT_POS)
            p->CalcOnCover(p->GetSrcEleID(), d.OutlineOf(p->GetSrcEleID()));
    }
    text << "worked out\n" << Refusals(there);
    return text.str();
}

// Every path listed after "opened" is refused naming its place (`words`); every one listed after "worked
// out" is refused, by its place or by what its kind could not lay there.
void ExpectAllRefused(const std::string& text, const std::string& words, const std::string& where) {
    std::istringstream in(text);
    std::string line;
    int refused = 0;
    bool workedOut = false;
    while (std::getline(in, line)) {
        workedOut = workedOut || line == "worked out";
        const size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        if (workedOut)
            EXPECT_GT(line.size(), colon + 2) << where << ": " << line << "\n" << text;
        else
            EXPECT_NE(line.find(words), std::string::npos) << where << ": " << line << "\n" << text;
        ++refused;
    }
    EXPECT_GT(refused, 20) << where << "\n" << text;
}

class FarPlaces : public devicetest::DeviceHostTest {};

// The outline with its round hole and every kind of path on it, worked out near the origin and moved to
// 4e14, 1e15 and 1e20 mm (and to -1e15), then saved.
TEST_F(FarPlaces, PathsMovedFarOutOpenStoreBackAndAreRefusedByPlace) {
    for (double place : {4e14, 1e15, -1e15, 1e20}) {
        Drawing d;
        MakeDrawing(d, [&](CPathManager& made, Drawing& drawing) {
            for (int e : {kRouterElement, kLaserElement}) {
                made.MoveEle(e, place, place / 2);
                drawing.OutlineOf(e).MoveGraph(place, place / 2, 0);
            }
        });
        const inchild::Outcome o = inchild::Run([&] { return OpenedAndWorkedOut(d); }, kChildSeconds);
        ASSERT_TRUE(o.ended) << place << ": " << o.why;
        EXPECT_EQ(o.text.substr(0, o.text.find('\n')), "marked 1 pending 0 kept 111") << place;
        ExpectAllRefused(o.text, "reaches", std::to_string(place));
    }
}

// Sweeps whose stored area clip reaches 5e14 mm (the region work ends near 4.6e14 mm), on an outline near
// the origin: they open and store back; their jobs are refused naming the clip.
TEST_F(FarPlaces, AnAreaClipPastTheReachOpensAndIsRefusedByName) {
    // The document stores a path's clip beside its record and gives it back after reading it.
    CRingArray clip;
    clip.AddRectangle(CDPoint(-1, -1), CDPoint(5e14, 5e14), 0);
    const auto clipped = [&](CPathManager& paths) {
        for (int i = 0; i < paths.GetAllPathNumber(); ++i)
            if (CBasePath::IsAreaKind(paths.GetPath(i)->GetDesignPathType()))
                paths.GetPath(i)->SetAreaClip(&clip);
    };
    Drawing d;
    MakeDrawing(d, [&](CPathManager& made, Drawing&) { clipped(made); });
    const inchild::Outcome o = inchild::Run(
        [&] {
            CPathManager opened;
            Loaded(d.bytes, [&](CArchive& ar) { LoadBoth(opened, ar); });
            clipped(opened);
            KeepTodaysResultsPending(opened, [&](int e, CRingArray&) { return &d.OutlineOf(e); });
            TakePendingResults(opened);
            std::string text =
                Stored([&](CArchive& ar) { StoreBoth(opened, ar); }) == d.bytes ? "kept\n" : "changed\n";
            for (int i = 0; i < opened.GetAllPathNumber(); ++i)
                if (CBasePath::IsAreaKind(opened.GetPath(i)->GetDesignPathType()))
                    text += std::string(PathMissingOutput(opened.GetPath(i))) + "\n";
            return text;
        },
        kChildSeconds);
    ASSERT_TRUE(o.ended) << o.why;
    EXPECT_EQ(o.text.substr(0, 5), "kept\n") << o.text;
    // The router sweep, the laser sweep and the relief: each named by its clip.
    size_t named = 0;
    for (size_t at = 0; (at = o.text.find("its area clip reaches 5e+14 mm", at)) != std::string::npos; ++at)
        ++named;
    EXPECT_EQ(named, 3u) << o.text;
}

// A relief sweep (slope on) of an element at 5e14 mm, and the drawing's jobs: the router's text job and the
// laser jobs on both controllers are refused, naming the place, and nothing is written.
TEST_F(FarPlaces, JobsOfAFarOutDrawingAreRefusedNamingThePlace) {
    Drawing d;
    MakeDrawing(d, [](CPathManager& made, Drawing& drawing) {
        for (int e : {kRouterElement, kLaserElement}) {
            made.MoveEle(e, 5e14, 5e14);
            drawing.OutlineOf(e).MoveGraph(5e14, 5e14, 0);
        }
    });
    // The controller's link runs a thread: it is opened in the child, so that no lock of the parent's
    // threads is held in the child's copy of the memory.
    const inchild::Outcome o = inchild::Run(
        [&] {
            OpenUsb();
            CPathManager opened;
            Loaded(d.bytes, [&](CArchive& ar) { LoadBoth(opened, ar); });
            KeepTodaysResultsPending(opened, [&](int e, CRingArray&) { return &d.OutlineOf(e); });
            std::string text;
            std::vector<BYTE> bytes;
            winport::user::ClearMessageBoxes();
            const long laser =
                devicetest::WriteLaserJob(opened, false, m_folder + "/job.dat", bytes, kLaserElement);
            text += "laser " + std::to_string(laser) + " " + std::to_string(bytes.size()) + "\n";
            tagTEXTFILECFGTYPE cfg = pathtest::TextSettings();
            opened.SetStandardTextPara(cfg, 1);
            CFile file;
            const std::string path = m_folder + "/job.nc";
            if (!file.Open(winport::WindowsPath(path), CFile::modeCreate | CFile::modeReadWrite))
                return std::string("no job file");
            CWordArray eleIds;
            eleIds.Add(kRouterElement);
            CArray<tagTOOLPARA, tagTOOLPARA&> tools;
            opened.GetAllToolParas(tools);
            CString layers, a, b;
            CDRect job(0, 0, 400, 300);
            const long router =
                opened.OutputUSBMachine(file, eleIds, layers, 100.0f, 2.0f, a, b, job, 1, 0, tools);
            file.Close();
            text += "router " + std::to_string(router) + " " +
                    std::to_string(devicetest::FileBytes(path).size()) + "\n";
            for (const auto& box : winport::user::MessageBoxes())
                text += box.text + "\n";
            return text;
        },
        kChildSeconds);
    ASSERT_TRUE(o.ended) << o.why;
    EXPECT_NE(o.text.find("laser 0 0\n"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("router 0 0\n"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("The job was not written"), std::string::npos) << o.text;
    for (int e : {kRouterElement, kLaserElement}) {
        const std::string named =
            "element " + std::to_string(e) + ": its result reaches 5e+14 mm from the origin";
        EXPECT_NE(o.text.find(named), std::string::npos) << named << "\n" << o.text;
    }
}

// A damaged drawing's ellipse of semi-axis 1e48 mm (the other 5e47 mm), and a band 1e48 mm long and 10 mm
// high, under every kind of path of both elements: engraved (the laser sweeps and the relief), hatched (the
// router sweep and the drills), cut and carved. Each path is worked out there and refused, its job naming
// its element and why (its kind's reason, else the place); the ring written as EPS, HPGL and DXF ends too,
// the HPGL refused. Each runs in a child whose memory is held to a gigabyte more than it had: the
// engraving's Beziers of the ellipse once asked for about 34 GB.
TEST_F(FarPlaces, AnEllipseOfSemiAxis1e48IsRefusedWithoutAskingForItsMemory) {
    CRingArray shapes[2];
    shapes[0].AddEllipse(CDPoint(0, 0), 1e48, 5e47, 0);
    shapes[1].AddRectangle(CDPoint(0, 0), CDPoint(1e48, 10), 0);
    const char* const names[2] = {"ellipse", "band"};
    for (int s = 0; s < 2; ++s) {
        for (int e : {kRouterElement, kLaserElement}) {
            const std::string where = std::string(names[s]) + ", element " + std::to_string(e);
            CRingArray& outline = shapes[s];
            const inchild::Outcome o = inchild::Run(
                [&] {
                    CPathManager there;
                    std::vector<CBasePath*> paths = MakePaths(e);
                    if (e == kLaserElement) {
                        auto* relief = new CLaserSweepPath(e, 6);
                        relief->Speed() = 100;
                        relief->MaxPower() = 50;
                        relief->m_fLineSpace = 0.35f;
                        relief->m_bSlope = 1;
                        relief->m_fSlopeWidth = 1.5f;
                        paths.push_back(relief);
                    }
                    for (CBasePath* p : paths) {
                        there.AddNewPath(p);
                        if (p->GetDesignPathType() != DESIGN_PATH_SET_WORD_CUT_POS)
                            p->CalcOnCover(e, outline);
                    }
                    std::string text = Refusals(there);
                    const std::string folder = m_folder + "/export";
                    std::filesystem::create_directories(folder);
                    for (const char* kind : {"eps", "plt", "dxf"}) {
                        CFile file;
                        if (!file.Open(winport::WindowsPath(folder + "/outline." + kind),
                                       CFile::modeCreate | CFile::modeReadWrite))
                            return std::string("no export file");
                        int handle = 1;
                        const int written = kind[0] == 'e'   ? outline.WriteEps(file)
                                            : kind[0] == 'p' ? outline.WritePlt(file)
                                                             : outline.WriteDXF(file, handle);
                        text += std::string("export ") + kind + " " + std::to_string(written) + "\n";
                    }
                    return text;
                },
                kChildSeconds, size_t(1) << 30);
            ASSERT_TRUE(o.ended) << where << ": " << o.why;
            int refused = 0;
            std::istringstream in(o.text);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("export ", 0) == 0)
                    continue;
                const size_t colon = line.find(": ");
                ASSERT_NE(colon, std::string::npos) << where << ": " << line;
                EXPECT_GT(line.size(), colon + 2) << where << ": " << line << "\n" << o.text;
                ++refused;
            }
            EXPECT_GE(refused, 5) << where << "\n" << o.text;
            EXPECT_NE(o.text.find("export plt 0\n"), std::string::npos) << where << "\n" << o.text;
        }
    }
}

} // namespace
