// Picking on a page of 100 000 elements (closed rings of 50 to 200 lines), beside a Boost.Geometry R-tree
// over the same bounding rectangles that measures the exact distance of its nearest candidates on their
// outlines kept as plain point lists, and storing and loading that page.
#include "recordkeep.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <filesystem>
#include <memory>
#include <random>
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

struct Page {
    CEleSet set{Palette()};
    bgi::rtree<BValue, bgi::rstar<16>> tree;
    std::vector<CDPoint> queries;
    std::vector<std::vector<CDPoint>> outlines; // by the R-tree's value: each element's closed outline
    std::vector<int> ids;                       // the element id of each outline
    Page() {
        std::mt19937 rng(20261213);
        std::uniform_real_distribution<double> pos(0, kPage), radius(1, 5), jitter(0.8, 1.2);
        std::uniform_int_distribution<int> figures(50, 200);
        std::vector<BValue> boxes;
        for (int e = 0; e < kElements; ++e) {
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
            const int id = set.AddAnEle(ELESET_GRAPH, set.GetGraphSet()->AddRingArray(0, rings, rect, nullptr, 1, 14),
                                        0, 0);
            boxes.push_back({BBox(BPoint(rect.left, rect.top), BPoint(rect.right, rect.bottom)), (int)ids.size()});
            std::vector<CDPoint> outline(pts.GetData(), pts.GetData() + pts.GetSize());
            outline.push_back(outline.front());
            outlines.push_back(std::move(outline));
            ids.push_back(id);
            // Every fourth query lies on an outline, the others anywhere.
            if (e % (kElements / kQueries) == 0 && (int)queries.size() < kQueries)
                queries.push_back(queries.size() % 4 == 0 ? CDPoint(pts[0]) : CDPoint(pos(rng), pos(rng)));
        }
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

// The R-tree's nearest rectangles, then the exact distance of each candidate's outline.
void BM_RTreeNearestExact(benchmark::State& state) {
    Page& p = ThePage();
    size_t i = 0, found = 0;
    std::vector<BValue> hits;
    for (auto _ : state) {
        const CDPoint q = p.queries[i++ % p.queries.size()];
        hits.clear();
        p.tree.query(bgi::nearest(BPoint(q.x, q.y), 4), std::back_inserter(hits));
        int best = -1;
        double bestDist = kTolerance;
        for (const BValue& v : hits) {
            if (bg::distance(BPoint(q.x, q.y), v.first) >= kTolerance)
                continue;
            const double d = OutlineDistance(p.outlines[v.second], q);
            if (d < bestDist)
                bestDist = d, best = p.ids[v.second];
        }
        found += best >= 0;
        benchmark::DoNotOptimize(best);
    }
    state.counters["hit%"] = 100.0 * found / state.iterations();
}
BENCHMARK(BM_RTreeNearestExact);

std::string TempPath() {
    return (std::filesystem::temp_directory_path() / ("recordkeep_bench_" + std::to_string(::getpid()) + ".bin"))
        .string();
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
    Page& p = ThePage();
    const std::string path = TempPath();
    ULONGLONG bytes = 0;
    for (auto _ : state) {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store, 1 << 20);
        p.set.Serialize(ar);
        ar.Close();
        bytes = f.GetLength();
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
}
BENCHMARK(BM_StorePage)->Iterations(2)->Unit(benchmark::kMillisecond);

// The same bytes written with plain write() calls of 1 MB, the peer of BM_StorePage.
void BM_WriteSameBytes(benchmark::State& state) {
    const std::string path = TempPath();
    std::vector<char> bytes;
    {
        CFile f(path.c_str(), CFile::modeRead);
        bytes.resize((size_t)f.GetLength());
        f.Read(bytes.data(), (UINT)bytes.size());
    }
    const std::string copy = path + ".copy";
    for (auto _ : state) {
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
BENCHMARK(BM_WriteSameBytes)->Iterations(2)->Unit(benchmark::kMillisecond);

// The page loaded into a new set; resident memory it added, per element and against its figure bytes.
void BM_LoadPage(benchmark::State& state) {
    const std::string path = TempPath();
    ULONGLONG bytes = 0;
    double added = 0, figures = 0;
    int elements = 0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        CEleSet set{Palette()};
        CFile f(path.c_str(), CFile::modeRead);
        bytes = f.GetLength();
        CArchive ar(&f, CArchive::load, 1 << 20);
        set.Serialize(ar);
        added = ResidentBytes() - before;
        elements = set.GetEleNumber();
        state.PauseTiming();
        figures = FigureBytes(set);
        state.ResumeTiming();
        benchmark::DoNotOptimize(set.GetEleNumber());
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
    state.counters["bytes_per_element"] = elements ? added / elements : 0;
    state.counters["memory_per_figure_byte"] = figures > 0 ? added / figures : 0;
}
BENCHMARK(BM_LoadPage)->Iterations(2)->Unit(benchmark::kMillisecond);

// The same file read with plain read() calls of 1 MB, the peer of BM_LoadPage.
void BM_ReadSameBytes(benchmark::State& state) {
    const std::string path = TempPath();
    std::vector<char> buffer(1 << 20);
    size_t total = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        total = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += (size_t)n;
        ::close(fd);
    }
    state.SetBytesProcessed((int64_t)(total * state.iterations()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadSameBytes)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
