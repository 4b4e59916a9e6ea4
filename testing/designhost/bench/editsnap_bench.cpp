// The edit view's snapping, run on every mouse move: each snap style on a page of 5000 elements and on one
// element of 10 000 figures, the pointer on an element's outline; and the grid snap for a 0.1 mm grid on
// the whole page fitted into the view. The goal is at most 2 ms per move once the pointer is over the
// element (the first move over it works out what the later ones keep; BM_FirstMoveOnBigElement).
#include "designhost.h"
#include "flatcanvasmodule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

struct SnapView : CEdit2DView {
    using CEdit2DView::m_GridSet;
};

// The design host with one new document, its resource library copied into a program folder of its own.
struct Host {
    Host() {
        char tmpl[] = "/tmp/editsnap-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        folder = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(folder.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", folder + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        if (!app.CreateHost())
            std::abort();
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        auto* child = doc ? DYNAMIC_DOWNCAST(CRulerScrllFrame, app.GetHostFrame()->MDIGetActive()) : nullptr;
        view = child ? static_cast<SnapView*>(DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView())) : nullptr;
        if (!view)
            std::abort();
        view->SetSplcScaleTypePara(1);
    }
    ~Host() {
        app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(folder);
    }
    void Clear() { doc->m_EleSet.RemoveAll(); }
    int Add(CRingArray& rings) {
        CEleSet& set = doc->m_EleSet;
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        const int index = MorGetGraphSet(&set)->AddRingArray(0, rings, rect, &attr, 1, 14);
        return set.AddAnEle(MorGetGraphSetIndex(&set), index, 0, 0);
    }
    std::string folder;
    CDesignHostApp app;
    CEdit2DDoc* doc = nullptr;
    SnapView* view = nullptr;
};

Host& TheHost() {
    static Host host;
    return host;
}

// 5000 squares of 1 to 5 mm scattered over the page; the pointer on the first one's left edge.
CDPoint MakePage(Host& host) {
    host.Clear();
    std::mt19937 random(94);
    std::uniform_real_distribution<double> at(0, 180), side(1, 5);
    CDPoint pointer;
    for (int i = 0; i < 5000; ++i) {
        const double x = at(random), y = at(random), s = side(random);
        CRingArray rings;
        rings.AddRectangle(CDPoint(x, y), CDPoint(x + s, y + s), 0);
        host.Add(rings);
        if (i == 0)
            pointer = CDPoint(x + 0.05, y + s / 2);
    }
    return pointer;
}

// One element of 10 rings of 1000 short figures, every second a Bezier, crossing each other.
CDPoint MakeBigElement(Host& host, double shift = 0) {
    host.Clear();
    CRingArray rings;
    for (int r = 0; r < 10; ++r) {
        CDPointArray points;
        for (int i = 0; i <= 1000; ++i)
            points.Add(CDPoint(10 + shift + i * 0.15, 20 + r * 0.5 + (i % 2) * 0.8));
        rings.AddPolyline(points);
        const int last = rings.GetRingNumbers() - 1;
        for (int f = 1; f < rings.GetRingFigureNumber(last); f += 2) {
            tagFIGURE fig = rings.GetFigure(last, f);
            fig.type = FIG_BEZIER;
            fig.pt[1] = CDPoint(fig.pt[0].x + 0.03, fig.pt[0].y + 0.1);
            fig.pt[2] = CDPoint(fig.pt[3].x - 0.03, fig.pt[3].y + 0.1);
            rings.SetFigure(last, f, fig);
        }
    }
    host.Add(rings);
    return CDPoint(10 + 500 * 0.15 + 0.01, 20.4);
}

void RunStyle(benchmark::State& state, CDPoint pointer) {
    Host& host = TheHost();
    host.view->OnSnapStyleChange((UINT)state.range(0));
    host.view->m_GridSet.fValue[0] = host.view->m_GridSet.fValue[1] = 1;
    // The first move over an element works out what later moves over it keep.
    int moved = host.view->GetSnapPoint(pointer) != pointer;
    for (auto _ : state) {
        const CDPoint s = host.view->GetSnapPoint(pointer);
        moved += s != pointer;
        benchmark::DoNotOptimize(s);
    }
    state.counters["snapped"] = moved > 0;
}

void BM_SnapOnPage(benchmark::State& state) {
    RunStyle(state, MakePage(TheHost()));
}
BENCHMARK(BM_SnapOnPage)->DenseRange(ID_SNAP_GRID, ID_SNAP_GUIDE)->Unit(benchmark::kMillisecond);

void BM_SnapOnBigElement(benchmark::State& state) {
    RunStyle(state, MakeBigElement(TheHost()));
}
BENCHMARK(BM_SnapOnBigElement)->DenseRange(ID_SNAP_GRID, ID_SNAP_GUIDE)->Unit(benchmark::kMillisecond);

// The first move over the large element, with nothing kept from earlier moves.
void BM_FirstMoveOnBigElement(benchmark::State& state) {
    Host& host = TheHost();
    const CDPoint pointer = MakeBigElement(host);
    host.view->OnSnapStyleChange((UINT)state.range(0));
    double shift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.Clear();
        shift = 0.001 - shift; // another outline: nothing kept applies
        MakeBigElement(host, shift);
        state.ResumeTiming();
        benchmark::DoNotOptimize(host.view->GetSnapPoint(pointer));
    }
}
BENCHMARK(BM_FirstMoveOnBigElement)->Arg(ID_SNAP_CENTROID)->Arg(ID_SNAP_MIDPOINT)->Arg(ID_SNAP_INTERSECT)
    ->Unit(benchmark::kMillisecond);

// A 0.1 mm grid on the fitted page, the pointer near the bottom-right corner (the last columns).
void BM_SnapFineGrid(benchmark::State& state) {
    Host& host = TheHost();
    host.Clear();
    host.view->OnSnapStyleChange(ID_SNAP_GRID);
    host.view->m_GridSet.fValue[0] = host.view->m_GridSet.fValue[1] = 0.1f;
    CDRect v = host.view->GetClientPageRect();
    v.NormalizeRect();
    const CDPoint pointer(v.right - 0.33, v.bottom - 0.77);
    for (auto _ : state)
        benchmark::DoNotOptimize(host.view->GetSnapPoint(pointer));
}
BENCHMARK(BM_SnapFineGrid)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
