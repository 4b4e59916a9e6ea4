// Opening a drawing against reading its bytes. A drawing opens as fast as its file is read: the stored
// path results are read, and today's calculation of them waits until a job or an edit needs it
// (CPathManager::KeepTodaysResultsPending). The project side opens the saved file as the program does
// (CDocument::OnOpenDocument); the peer reads the same file's bytes into a fresh document with the same
// archive steps and nothing else: the head, the elements with their paths, the guide lines and the laser
// mode and layer tables. Before timing, both documents are stored back and must give the same bytes as the
// file. Rows: 500, 1 000 and 4 000 elements of five path kinds (laser cut, laser sweep, laser region drill,
// router cut, router sweep; growth should be linear), a laser region drill of 250 000 holes, and a laser
// and a router sweep of 1 200 x 900 mm. The sides run in turns (benchpair.h).
#include "edit2ddoc.h"
#include "graphset.h"
#include "hintlineset.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinesweeppath.h"
#include "pathmanager.h"
#include "winport/clock.h"

#include "benchpair.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A router kind with its tool block in reach.
template <class Path> struct Router : Path {
    Router(int ele, int priority) : Path(ele, priority) {
        tagMACHINETOOLBLOCK b{};
        b.tool.nToolType = TOOL_SHAPE_FLAT;
        b.tool.dTopWidth = 1.0;
        b.fTotalDepth = 0.5f;
        b.fLayerDepth = 0.25f;
        b.bLayered = 1;
        this->SetToolBlock(b);
        this->m_fFeedSpeed = 20.0f;
    }
};

std::unique_ptr<CEdit2DDoc> MakeDoc() {
    return std::unique_ptr<CEdit2DDoc>(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
}

int AddElement(CEdit2DDoc& doc, CRingArray& rings) {
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = 2;
    const int index = MorGetGraphSet(&doc.m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    return doc.m_EleSet.AddAnEle(MorGetGraphSetIndex(&doc.m_EleSet), index, 0, 0);
}

CBasePath* LaserCut(int id) {
    auto* p = new CLaserCutPath(id, 1);
    tagLASERCUTPARA b;
    p->GetParaBlock(b);
    b.fSpeed = 30;
    b.nMaxPower = 70;
    b.bCompensate = 1;
    b.fCompDist = 0.1f;
    b.fCurveTol = 0.01f;
    p->SetParaBlock(b);
    return p;
}

CBasePath* LaserSweep(int id, float spacing) {
    auto* p = new CLaserSweepPath(id, 2);
    p->Speed() = 200;
    p->MaxPower() = 40;
    p->m_fLineSpace = spacing;
    return p;
}

CBasePath* LaserRegionDrill(int id, float spacing) {
    auto* p = new CLaserDrillRegionPath(id, 3);
    p->SetLaserSpeed(50);
    p->SetMaxPower(40);
    p->HoleDiameter() = 0.2f;
    p->m_fSpacingX = p->m_fSpacingY = spacing;
    return p;
}

CBasePath* RouterCut(int id) {
    auto* p = new Router<CMachineCutPath>(id, 4);
    p->m_nSide = MACHINE_SIDE_OUTSIDE;
    return p;
}

CBasePath* RouterSweep(int id, float spacing) {
    auto* p = new Router<CMachineSweepPath>(id, 5);
    p->m_fLineSpace = spacing;
    return p;
}

// A saved drawing and its bytes, in a scratch file of its own.
struct Saved {
    std::string file;
    std::vector<BYTE> bytes;
    ~Saved() { std::remove(file.c_str()); }
};

std::vector<BYTE> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Scratch(const char* name) {
    return (std::filesystem::temp_directory_path() / ("docopen_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Element i's paths over its outline: each made, worked out and added to the document.
template <class Make> void Paths(CEdit2DDoc& doc, CRingArray& rings, Make make) {
    const int id = AddElement(doc, rings);
    for (CBasePath* p : make(id)) {
        p->SetLayerID(1);
        p->Calc(id, rings);
        doc.m_EleSet.GetPathManager()->AddNewPath(p);
    }
}

// The drawing of a row, saved.
std::unique_ptr<Saved> Drawing(const char* row, int elements) {
    auto doc = MakeDoc();
    const std::string r(row);
    if (r == "Mixed") {
        for (int i = 0; i < elements; ++i) {
            // 8 mm squares with a round hole, 80 to a row.
            const double x = 10.0 * (i % 80), y = 10.0 * (i / 80);
            CRingArray rings;
            rings.AddRectangle(CDPoint(x, y), CDPoint(x + 8, y + 8), 0);
            rings.AddEllipse(CDPoint(x + 4, y + 4), 1.5, 1.5, 0);
            Paths(*doc, rings, [&](int id) -> std::vector<CBasePath*> {
                switch (i % 5) {
                case 0:
                    return {LaserCut(id)};
                case 1:
                    return {LaserSweep(id, 0.2f)};
                case 2:
                    return {LaserRegionDrill(id, 0.5f)};
                case 3:
                    return {RouterCut(id)};
                default:
                    return {RouterSweep(id, 0.5f)};
                }
            });
        }
    } else if (r == "RegionDrill") {
        // 500 x 500 holes at 0.5 mm.
        CRingArray rings;
        rings.AddRectangle(CDPoint(0, 0), CDPoint(249.9, 249.9), 0);
        Paths(*doc, rings, [](int id) -> std::vector<CBasePath*> { return {LaserRegionDrill(id, 0.5f)}; });
    } else {
        CRingArray rings;
        rings.AddRectangle(CDPoint(0, 0), CDPoint(1200, 900), 0);
        Paths(*doc, rings, [&](int id) -> std::vector<CBasePath*> {
            return {r == "LaserSweep" ? LaserSweep(id, 0.1f) : RouterSweep(id, 0.5f)};
        });
    }
    auto saved = std::make_unique<Saved>();
    saved->file = Scratch(row);
    if (!doc->OnSaveDocument(saved->file.c_str()))
        return nullptr;
    saved->bytes = FileBytes(saved->file);
    return saved;
}

// The project's side: the file opened as the program opens it.
std::unique_ptr<CEdit2DDoc> Opened(const Saved& saved) {
    auto doc = MakeDoc();
    if (!doc->OnOpenDocument(saved.file.c_str()))
        return nullptr;
    return doc;
}

// The peer: the same bytes read into a fresh document with the same archive steps, nothing else.
std::unique_ptr<CEdit2DDoc> Read(const Saved& saved) {
    auto doc = MakeDoc();
    CFile file(saved.file.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&file, CArchive::load, 1 << 20);
    ar.m_pDocument = doc.get();
    if (!doc->ReadFileHead(ar))
        return nullptr;
    doc->m_EleSet.Serialize(ar);
    doc->m_HintLineSet.Serialize(ar);
    CPathManager* paths = doc->m_EleSet.GetPathManager();
    paths->ReadLaserModeInfo(ar, EDIT2D_DOC_VERSION);
    paths->ReadLayerInfo(ar);
    paths->RestoreLaserModes();
    ar.Close();
    return doc;
}

bool StoresBack(CEdit2DDoc& doc, const Saved& saved) {
    const std::string again = saved.file + ".again";
    const bool ok = doc.OnSaveDocument(again.c_str()) && FileBytes(again) == saved.bytes;
    std::remove(again.c_str());
    return ok;
}

void Row(benchmark::State& state, const char* row) {
    // The file's head holds the tick of its store: one tick for the drawing and its stores back.
    winport::FakeClock clock(0x1000);
    const std::unique_ptr<Saved> saved = Drawing(row, (int)state.range(0));
    if (!saved || saved->bytes.empty()) {
        state.SkipWithError("the drawing was not saved");
        return;
    }
    {
        auto opened = Opened(*saved);
        auto read = Read(*saved);
        if (!opened || !read || !StoresBack(*opened, *saved) || !StoresBack(*read, *saved) ||
            opened->m_EleSet.GetPathManager()->GetAllPathNumber() !=
                read->m_EleSet.GetPathManager()->GetAllPathNumber()) {
            state.SkipWithError("the opened and the read drawing differ from the file");
            return;
        }
    }
    // Each side's document is dropped after the pair, untimed.
    std::unique_ptr<CEdit2DDoc> opened, read;
    benchpair::Run(
        state, [&] { opened = Opened(*saved); }, [&] { read = Read(*saved); },
        [&] {
            opened.reset();
            read.reset();
        });
    state.counters["bytes"] = (double)saved->bytes.size();
}

void Mixed(benchmark::State& state) {
    Row(state, "Mixed");
}
void RegionDrill(benchmark::State& state) {
    Row(state, "RegionDrill");
}
void LaserSweep(benchmark::State& state) {
    Row(state, "LaserSweep");
}
void RouterSweep(benchmark::State& state) {
    Row(state, "RouterSweep");
}

BENCHMARK(Mixed)->Arg(500)->Arg(1000)->Arg(4000)->UseManualTime()->Iterations(9)->Unit(
    benchmark::kMillisecond);
BENCHMARK(RegionDrill)->Arg(1)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(LaserSweep)->Arg(1)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(RouterSweep)->Arg(1)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
