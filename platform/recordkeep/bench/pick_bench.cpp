// Picking on a page of 100 000 elements (closed rings of 50 to 200 lines), beside a Boost.Geometry R-tree
// over the same bounding rectangles whose candidates within the tolerance are measured exactly on their
// outlines kept as plain point lists; and storing and loading pages of 40 000 and 100 000 such elements
// beside write() and read() of the same bytes.
#include "recordkeep.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

constexpr int kElements = 100000;
constexpr double kPage = 2000;     // mm each way
constexpr double kTolerance = 0.5; // mm, about the snap distance at a usual zoom
constexpr int kQueries = 1024;

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BBox, int>;

CColorManage Palette() {
    tagCOLORSET colours;
    tagDesignPalette palette;
    CColorManage::GetDefaultColorSet(colours);
    CColorManage::GetDefaultPalette(palette);
    return CColorManage(colours, palette);
}

// Adds the page's elements to set, in the same order for any count (a smaller page is the start of a larger
// one); each element's closed outline is handed to outline as it is made.
template <class Outline> void MakeElements(CEleSet& set, int count, std::vector<CDPoint>* queries, Outline outline) {
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> pos(0, kPage), radius(1, 5), jitter(0.8, 1.2);
    std::uniform_int_distribution<int> figures(50, 200);
    for (int e = 0; e < count; ++e) {
        const CDPoint c(pos(rng), pos(rng));
        const double r = radius(rng);
        const int n = figures(rng);
        CDPointArray pts;
        for (int i = 0; i < n; ++i) {
            const double a = GEOM_TWO_PI * i / n;
            pts.Add(CDPoint(c.x + r * jitter(rng) * std::cos(a), c.y + r * jitter(rng) * std::sin(a)));
        }
        CRingArray rings;
        rings.AddPolygon(pts);
        CDRect rect = rings.GetOutRect();
        const int id =
            set.AddAnEle(ELESET_GRAPH, set.GetGraphSet()->AddRingArray(0, rings, rect, nullptr, 1, 14), 0, 0);
        outline(id, rect, pts);
        // Every fourth query lies on an outline, the others anywhere.
        if (queries && e % (kElements / kQueries) == 0 && (int)queries->size() < kQueries)
            queries->push_back(queries->size() % 4 == 0 ? CDPoint(pts[0]) : CDPoint(pos(rng), pos(rng)));
    }
}

struct Page {
    CEleSet set{Palette()};
    bgi::rtree<BValue, bgi::rstar<16>> tree;
    std::vector<CDPoint> queries;
    std::vector<std::vector<CDPoint>> outlines; // by the R-tree's value: each element's closed outline
    std::vector<int> ids;                       // the element id of each outline
    Page() {
        std::vector<BValue> boxes;
        MakeElements(set, kElements, &queries, [&](int id, const CDRect& rect, const CDPointArray& pts) {
            boxes.push_back({BBox(BPoint(rect.left, rect.top), BPoint(rect.right, rect.bottom)), (int)ids.size()});
            std::vector<CDPoint> outline(pts.GetData(), pts.GetData() + pts.GetSize());
            outline.push_back(outline.front());
            outlines.push_back(std::move(outline));
            ids.push_back(id);
        });
        tree = decltype(tree)(boxes.begin(), boxes.end());
        // One selected element: its frame covers little of the page, as when the pointer roams.
        set.AppendNewSelEleID(kElements / 2);
        int id = 0;
        set.GetNearEleGraph(queries[0], 0, kTolerance); // builds the grid once
        set.GetCursorStatus(queries[0], kTolerance, 0, id);
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void BM_GetNearEleGraph(benchmark::State& state) {
    Page& p = ThePage();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const int id = p.set.GetNearEleGraph(p.queries[i++ % p.queries.size()], 0, kTolerance);
        found += id >= 0;
        benchmark::DoNotOptimize(id);
    }
    state.counters["hit%"] = 100.0 * found / state.iterations();
}
BENCHMARK(BM_GetNearEleGraph);

void BM_GetCursorStatus(benchmark::State& state) {
    Page& p = ThePage();
    size_t i = 0;
    for (auto _ : state) {
        int id = -1;
        benchmark::DoNotOptimize(p.set.GetCursorStatus(p.queries[i++ % p.queries.size()], kTolerance, 0, id));
    }
}
BENCHMARK(BM_GetCursorStatus);

// Distance of q from the polyline, by squared distances to each segment.
double OutlineDistance(const std::vector<CDPoint>& line, const CDPoint& q) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 1; k < line.size(); ++k) {
        const double ax = line[k - 1].x, ay = line[k - 1].y, vx = line[k].x - ax, vy = line[k].y - ay;
        const double wx = q.x - ax, wy = q.y - ay, len2 = vx * vx + vy * vy;
        const double t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0, 1.0) : 0.0;
        const double dx = wx - t * vx, dy = wy - t * vy;
        best = std::min(best, dx * dx + dy * dy);
    }
    return std::sqrt(best);
}

// The peer's pick: the R-tree's rectangles within the tolerance of q, then the exact distance of each
// candidate's outline where its rectangle can still beat the best so far; of equally near ones the later
// element (the upper one), as the set picks.
int PeerPick(Page& p, const CDPoint& q, std::vector<BValue>& hits) {
    hits.clear();
    const BPoint at(q.x, q.y);
    p.tree.query(bgi::intersects(BBox(BPoint(q.x - kTolerance, q.y - kTolerance),
                                      BPoint(q.x + kTolerance, q.y + kTolerance))),
                 std::back_inserter(hits));
    int best = -1;
    double bestDist = kTolerance;
    for (const BValue& v : hits) {
        if (bg::distance(at, v.first) > bestDist)
            continue;
        const double d = OutlineDistance(p.outlines[v.second], q);
        if (d < bestDist || (d == bestDist && best >= 0 && p.ids[v.second] > best))
            bestDist = d, best = p.ids[v.second];
    }
    return best;
}

void BM_RTreeNearestExact(benchmark::State& state) {
    Page& p = ThePage();
    std::vector<BValue> hits;
    // Both sides must give the same answers.
    int differ = 0;
    for (const CDPoint& q : p.queries)
        differ += PeerPick(p, q, hits) != p.set.GetNearEleGraph(q, 0, kTolerance);
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const int best = PeerPick(p, p.queries[i++ % p.queries.size()], hits);
        found += best >= 0;
        benchmark::DoNotOptimize(best);
    }
    state.counters["hit%"] = 100.0 * found / state.iterations();
    state.counters["answers_differ"] = differ;
}
BENCHMARK(BM_RTreeNearestExact);

// Files this run stored, removed when it ends.
std::vector<std::string>& StoredFiles() {
    static std::vector<std::string> files;
    return files;
}

std::string PagePath(int elements) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("recordkeep_bench_" + std::to_string(::getpid()) + "_" + std::to_string(elements) + ".bin"))
                                 .string();
    if (std::find(StoredFiles().begin(), StoredFiles().end(), path) == StoredFiles().end())
        StoredFiles().push_back(path);
    return path;
}

// The page of the given number of elements: the picking page, or the start of it.
CEleSet& PageOf(int elements) {
    if (elements == kElements)
        return ThePage().set;
    static std::map<int, std::unique_ptr<CEleSet>> pages;
    std::unique_ptr<CEleSet>& set = pages[elements];
    if (!set) {
        set = std::make_unique<CEleSet>(Palette());
        MakeElements(*set, elements, nullptr, [](int, const CDRect&, const CDPointArray&) {});
    }
    return *set;
}

ULONGLONG Store(CEleSet& set, const std::string& path) {
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store, 1 << 20);
    set.Serialize(ar);
    ar.Close();
    return f.GetLength();
}

// The stored page of the given number of elements (stored once when no row has stored it yet).
std::string StoredPage(int elements) {
    const std::string path = PagePath(elements);
    if (!std::filesystem::exists(path))
        Store(PageOf(elements), path);
    return path;
}

// Resident memory of the process, in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return (double)resident * (double)::sysconf(_SC_PAGESIZE);
}

// The figure bytes of the page: what its rings hold.
double FigureBytes(CEleSet& set) {
    double figures = 0;
    for (int id = 0; id < set.GetEleNumber(); ++id) {
        CRingArray rings;
        set.GetRealGraphRing(rings, id);
        for (int r = 0; r < rings.GetRingNumbers(); ++r)
            figures += rings.GetRingFigureNumber(r);
    }
    return figures * sizeof(tagFIGURE);
}

void BM_StorePage(benchmark::State& state) {
    CEleSet& set = PageOf((int)state.range(0));
    const std::string path = PagePath((int)state.range(0));
    ULONGLONG bytes = 0;
    for (auto _ : state) {
        state.PauseTiming(); // both sides write a new file: dropping the old one is not timed
        std::filesystem::remove(path);
        state.ResumeTiming();
        bytes = Store(set, path);
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
}
BENCHMARK(BM_StorePage)->Arg(40000)->Arg(kElements)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same bytes written with plain write() calls of 1 MB from memory that holds them, the peer of
// BM_StorePage.
void BM_WriteSameBytes(benchmark::State& state) {
    const std::string path = StoredPage((int)state.range(0));
    std::vector<char> bytes;
    {
        CFile f(path.c_str(), CFile::modeRead);
        bytes.resize((size_t)f.GetLength());
        f.Read(bytes.data(), (UINT)bytes.size());
    }
    const std::string copy = path + ".copy";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(copy);
        state.ResumeTiming();
        const int fd = ::open(copy.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, std::min<size_t>(1 << 20, bytes.size() - at));
            if (n <= 0)
                break;
            at += (size_t)n;
        }
        ::close(fd);
    }
    state.SetBytesProcessed((int64_t)(bytes.size() * state.iterations()));
    std::filesystem::remove(copy);
}
BENCHMARK(BM_WriteSameBytes)->Arg(40000)->Arg(kElements)->Iterations(1)->Unit(benchmark::kMillisecond);

// Picks once on the outline of every element of the set, so that picking has made all it keeps (its grid
// and each element's pick summary).
void PickEveryElement(CEleSet& set) {
    for (int id = 0; id < set.GetEleNumber(); ++id) {
        const CGraphItem* g = set.GetGraphSet()->GetItem(set.GetEleTypeID(id));
        if (g && g->rings.GetRingNumbers() && g->rings.GetRingFigureNumber(0)) {
            const CDPoint on = g->rings.GetFigure(0, 0).pt[0];
            benchmark::DoNotOptimize(set.GetNearEleGraph(on, 0, kTolerance));
        }
    }
}

// The page loaded into a new set; the resident memory it added, per element and against its figure bytes
// (the most any load added: a later one may reuse what the one before freed), and the same once every
// element was picked (picked_memory_per_figure_byte). Closing the loaded set is not timed but given as
// close_ms.
void BM_LoadPage(benchmark::State& state) {
    const std::string path = StoredPage((int)state.range(0));
    ULONGLONG bytes = 0;
    double added = 0, picked = 0, figures = 0, closeMs = 0;
    int elements = 0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        auto set = std::make_unique<CEleSet>(Palette());
        CFile f(path.c_str(), CFile::modeRead);
        bytes = f.GetLength();
        CArchive ar(&f, CArchive::load, 1 << 20);
        set->Serialize(ar);
        state.PauseTiming();
        added = std::max(added, ResidentBytes() - before);
        PickEveryElement(*set);
        picked = std::max(picked, ResidentBytes() - before);
        elements = set->GetEleNumber();
        figures = FigureBytes(*set);
        const auto start = std::chrono::steady_clock::now();
        set.reset();
        closeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
    state.counters["bytes_per_element"] = elements ? added / elements : 0;
    state.counters["memory_per_figure_byte"] = figures > 0 ? added / figures : 0;
    state.counters["picked_memory_per_figure_byte"] = figures > 0 ? picked / figures : 0;
    state.counters["close_ms"] = closeMs / (double)state.iterations();
}
BENCHMARK(BM_LoadPage)->Arg(40000)->Arg(kElements)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same file read with plain read() calls of 1 MB into new memory that holds all of it, as a load must
// hold what it reads: the peer of BM_LoadPage. Freeing that memory is not timed.
void BM_ReadSameBytes(benchmark::State& state) {
    const std::string path = StoredPage((int)state.range(0));
    const size_t size = (size_t)std::filesystem::file_size(path);
    size_t total = 0;
    for (auto _ : state) {
        std::unique_ptr<char[]> held(new char[size]);
        const int fd = ::open(path.c_str(), O_RDONLY);
        total = 0;
        for (ssize_t n; total < size && (n = ::read(fd, held.get() + total, std::min<size_t>(1 << 20, size - total))) > 0;)
            total += (size_t)n;
        ::close(fd);
        benchmark::DoNotOptimize(held.get());
        state.PauseTiming();
        held.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)(total * state.iterations()));
}
BENCHMARK(BM_ReadSameBytes)->Arg(40000)->Arg(kElements)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : StoredFiles())
        std::filesystem::remove(path);
    return 0;
}
