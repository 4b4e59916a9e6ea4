// Picking on a page of 100 000 elements (closed rings of 50 to 200 lines), beside a Boost.Geometry R-tree
// over the same bounding rectangles whose candidates within the tolerance are measured exactly on their
// outlines kept as plain point lists; and storing and loading pages of 1 000, 10 000 and 100 000 such
// elements beside write() and read() of the same bytes.
//
// The rows that compare (PickFresh, CursorFresh, StorePage, LoadPage, ClosePage) run the project's work and its peer in
// turns (benchpair.h) and check first that both give the same: the same picked elements, the same bytes.
//   PickFresh, CursorFresh: each round picks 1 000 points that no pick has seen before (every fourth on an
//     element's outline, the others anywhere), GetNearEleGraph or GetCursorStatus beside the R-tree pick;
//     the answers of every round are compared too (answers_differ).
//   StorePage: the page stored into a new file, beside write() of the same bytes from memory in 1 MB calls.
//   LoadPage: the stored page loaded into a new set (10^3 to 10^5 elements, 2x10^4 and 4x10^4 on either side
//     of the kept bound), beside read() of the file in 1 MB calls into memory
//     that was written before (the peer's buffer is warm; the file is in the page cache for both). Closing
//     the loaded set is not timed.
//   ClosePage: a loaded page closed (its set destroyed) beside munmap of one mapping holding as many written
//     bytes as the page's figure blocks hold (their figures rounded up to whole pages): the plain way to free
//     that much memory. Each round closes a page loaded after the one before was closed (a user opening
//     drawings one after another); loading it and making the mapping are not timed.
//   LoadPage and ClosePage also count the page faults of the project's side (faults_per_load,
//   faults_per_close): on a virtual machine a page's first touch can cost more than copying it many times.
//   MachinePages: what this machine's system charges for memory, beside which the page rows are read (on a
//     virtual machine a page's first touch can cost as much as copying it a hundred times): per page of
//     256 MB, the first write (first_touch_us), the system giving it on request (populate_us) and the first
//     write after that (touch_after_populate_us), a write again (rewrite_us), giving it back (dontneed_us)
//     and unmapping it (munmap_us); and one madvise(MADV_DONTNEED) of a single written page (madvise_call_us,
//     the call with its flush of the processors' address caches).
//   LoadAfterClose: loads and closes of one page one after the other in a new run of the program of its own
//     (below), each load beside read() into a warm buffer, in turns: project_ms and peer_ms are the medians
//     of 15 rounds, faults_per_load the page faults of a load.
//   LoadedMemory: the resident memory a load adds, per element and per byte of the page's figures, and once
//     every element was picked; each size measured in a new run of the program of its own (below).
#include "recordkeep.h"

#include "benchpair.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Points no pick has seen: every fourth on the outline of an element drawn at random, the others anywhere
// on the page; the stream goes on from row to row and round to round.
std::vector<CDPoint> FreshPoints(Page& p, size_t n) {
    static std::mt19937 rng(777);
    std::uniform_real_distribution<double> pos(0, kPage);
    std::uniform_int_distribution<size_t> element(0, p.outlines.size() - 1);
    static size_t made = 0;
    std::vector<CDPoint> out;
    for (size_t i = 0; i < n; ++i, ++made) {
        if (made % 4 == 0) {
            const std::vector<CDPoint>& line = p.outlines[element(rng)];
            out.push_back(line[std::uniform_int_distribution<size_t>(0, line.size() - 1)(rng)]);
        } else {
            out.push_back(CDPoint(pos(rng), pos(rng)));
        }
    }
    return out;
}

// One round of picks at fresh points: the set's (GetNearEleGraph, or the element GetCursorStatus finds)
// beside the R-tree pick.
void FreshRow(benchmark::State& state, bool cursor) {
    Page& p = ThePage();
    std::vector<BValue> hits;
    auto ours = [&](const CDPoint& q) {
        if (!cursor)
            return p.set.GetNearEleGraph(q, 0, kTolerance);
        int id = -1;
        benchmark::DoNotOptimize(p.set.GetCursorStatus(q, kTolerance, 0, id));
        return id;
    };
    {
        int differ = 0;
        for (const CDPoint& q : FreshPoints(p, 1000))
            differ += PeerPick(p, q, hits) != p.set.GetNearEleGraph(q, 0, kTolerance);
        if (differ) {
            state.SkipWithError("the set and the R-tree picked different elements");
            return;
        }
    }
    std::vector<CDPoint> points = FreshPoints(p, 1000);
    std::vector<int> a(1000), b(1000);
    long long differ = 0, found = 0, picks = 0;
    benchpair::Run(
        state,
        [&] {
            for (size_t i = 0; i < points.size(); ++i)
                a[i] = ours(points[i]);
        },
        [&] {
            for (size_t i = 0; i < points.size(); ++i)
                b[i] = PeerPick(p, points[i], hits);
        },
        [&] {
            if (!cursor)
                for (size_t i = 0; i < points.size(); ++i)
                    differ += a[i] != b[i];
            for (size_t i = 0; i < points.size(); ++i)
                found += b[i] >= 0;
            picks += (long long)points.size();
            points = FreshPoints(p, 1000);
        });
    state.counters["picks"] = (double)picks;
    state.counters["hit%"] = picks ? 100.0 * found / picks : 0;
    state.counters["answers_differ"] = (double)differ;
}

void PickFresh(benchmark::State& state) {
    FreshRow(state, false);
}
void CursorFresh(benchmark::State& state) {
    FreshRow(state, true);
}
BENCHMARK(PickFresh)->UseManualTime()->Iterations(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(CursorFresh)->UseManualTime()->Iterations(9)->Unit(benchmark::kMicrosecond);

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

bool SameFile(const std::string& a, const std::string& b) {
    std::vector<char> x, y;
    for (auto [name, bytes] : {std::pair{&a, &x}, std::pair{&b, &y}}) {
        CFile f(name->c_str(), CFile::modeRead);
        bytes->resize((size_t)f.GetLength());
        f.Read(bytes->data(), (UINT)bytes->size());
    }
    return x == y;
}

void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, std::min<size_t>(1 << 20, bytes.size() - at));
        if (n <= 0)
            break;
        at += (size_t)n;
    }
    ::close(fd);
}

// Both sides write a new file each round (the old one is removed first, on both sides).
void StorePage(benchmark::State& state) {
    CEleSet& set = PageOf((int)state.range(0));
    const std::string path = PagePath((int)state.range(0)) + ".store", copy = path + ".copy";
    StoredFiles().push_back(path);
    StoredFiles().push_back(copy);
    Store(set, path);
    std::vector<char> bytes;
    {
        CFile f(path.c_str(), CFile::modeRead);
        bytes.resize((size_t)f.GetLength());
        f.Read(bytes.data(), (UINT)bytes.size());
    }
    WriteAll(copy, bytes);
    if (!SameFile(path, copy)) {
        state.SkipWithError("the stored page and the written bytes differ");
        return;
    }
    benchpair::Run(
        state,
        [&] {
            std::filesystem::remove(path);
            Store(set, path);
        },
        [&] {
            std::filesystem::remove(copy);
            WriteAll(copy, bytes);
        });
    state.counters["MB"] = (double)bytes.size() / 1e6;
}
BENCHMARK(StorePage)->Arg(1000)->Arg(10000)->Arg(kElements)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Picks twice on the outline of every element of the set, so that picking has made all it keeps (its grid
// and each element's pick summary, which the second pick that reaches an element makes).
void PickEveryElement(CEleSet& set) {
    for (int id = 0; id < set.GetEleNumber(); ++id) {
        const CGraphItem* g = set.GetGraphSet()->GetItem(set.GetEleTypeID(id));
        if (g && g->rings.GetRingNumbers() && g->rings.GetRingFigureNumber(0)) {
            const CDPoint on = g->rings.GetFigure(0, 0).pt[0];
            for (int twice = 0; twice < 2; ++twice)
                benchmark::DoNotOptimize(set.GetNearEleGraph(on, 0, kTolerance));
        }
    }
}

// Page faults of the process so far (minor and major): the system's work for memory it gives on first touch.
long FaultsSoFar() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

std::unique_ptr<CEleSet> LoadInto(const std::string& path) {
    auto set = std::make_unique<CEleSet>(Palette());
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load, 1 << 20);
    set->Serialize(ar);
    return set;
}

// The peer of the loads: the file read into memory written before, in 1 MB calls.
void ReadInto(const std::string& path, std::vector<char>& held) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    size_t total = 0;
    for (ssize_t n; total < held.size() && (n = ::read(fd, held.data() + total, std::min<size_t>(1 << 20, held.size() - total))) > 0;)
        total += (size_t)n;
    ::close(fd);
    benchmark::DoNotOptimize(held.data());
}

// The loaded set stored again must give the very bytes it was loaded from; then rounds of loading into a
// new set (closing it is not timed) beside read() into the warm buffer.
void LoadPage(benchmark::State& state) {
    const std::string path = StoredPage((int)state.range(0)), again = path + ".again";
    StoredFiles().push_back(again);
    const size_t size = (size_t)std::filesystem::file_size(path);
    {
        std::unique_ptr<CEleSet> set = LoadInto(path);
        Store(*set, again);
        if (!SameFile(path, again)) {
            state.SkipWithError("the loaded page stored again differs from the file");
            return;
        }
        std::filesystem::remove(again);
    }
    std::vector<char> held(size, 1); // written before: the peer reads into memory it already has
    std::unique_ptr<CEleSet> loaded;
    long faults = 0;
    benchpair::Run(
        state,
        [&] {
            const long before = FaultsSoFar();
            loaded = LoadInto(path);
            faults += FaultsSoFar() - before;
        },
        [&] { ReadInto(path, held); },
        [&] { loaded.reset(); });
    state.counters["MB"] = (double)size / 1e6;
    state.counters["faults_per_load"] = (double)faults / (double)state.iterations();
}
BENCHMARK(LoadPage)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(kElements)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The bytes the figure blocks of the set hold written: each element's figures rounded up to whole pages.
size_t FigurePageBytes(CEleSet& set) {
    const size_t page = (size_t)::sysconf(_SC_PAGESIZE);
    size_t bytes = 0;
    for (int id = 0; id < set.GetEleNumber(); ++id) {
        CRingArray rings;
        set.GetRealGraphRing(rings, id);
        size_t figures = 0;
        for (int r = 0; r < rings.GetRingNumbers(); ++r)
            figures += (size_t)rings.GetRingFigureNumber(r);
        bytes += (figures * sizeof(tagFIGURE) + page - 1) / page * page;
    }
    return bytes;
}

void ClosePage(benchmark::State& state) {
    const std::string path = StoredPage((int)state.range(0));
    std::unique_ptr<CEleSet> loaded = LoadInto(path);
    const size_t bytes = FigurePageBytes(*loaded);
    void* plain = MAP_FAILED;
    const auto map = [&] {
        plain = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (plain != MAP_FAILED)
            std::memset(plain, 1, bytes);
    };
    loaded.reset(); // the rounds close pages loaded after a close
    loaded = LoadInto(path);
    map();
    if (plain == MAP_FAILED) {
        state.SkipWithError("no mapping for the peer");
        return;
    }
    long faults = 0;
    benchpair::Run(
        state,
        [&] {
            const long before = FaultsSoFar();
            loaded.reset();
            faults += FaultsSoFar() - before;
        },
        [&] { ::munmap(plain, bytes); },
        [&] {
            loaded = LoadInto(path);
            map();
        });
    if (plain != MAP_FAILED)
        ::munmap(plain, bytes);
    state.counters["MB"] = (double)bytes / 1e6;
    state.counters["faults_per_close"] = (double)faults / (double)state.iterations();
}
BENCHMARK(ClosePage)->Arg(10000)->Arg(kElements)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The resident memory a load adds, per element and against the page's figure bytes, and the same once every
// element was picked (picked_memory_per_figure_byte); close_ms is the time the loaded set takes to close.
// Measured in a new run of this program of its own: figure blocks that a closed set gave back are kept (up
// to a bound) for the next load, so a load after other rows would find memory already held and add less.
struct LoadMeasure {
    double added = 0, picked = 0, figures = 0, closeMs = 0;
    int elements = 0;
};

LoadMeasure MeasureLoad(int elements) {
    const std::string path = StoredPage(elements);
    LoadMeasure m;
    const double before = ResidentBytes();
    std::unique_ptr<CEleSet> set = LoadInto(path);
    m.added = ResidentBytes() - before;
    PickEveryElement(*set);
    m.picked = ResidentBytes() - before;
    m.elements = set->GetEleNumber();
    m.figures = FigureBytes(*set);
    const auto start = std::chrono::steady_clock::now();
    set.reset();
    m.closeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return m;
}

constexpr const char* kMeasureLoad = "--measure-load=";

std::string& Self() {
    static std::string self;
    return self;
}

// The first line a new run of this program prints, started with mode followed by the number (empty when it
// cannot be started or prints nothing). The program's path goes to the shell quoted, whatever it holds.
std::string ChildLine(const char* mode, long long number) {
    std::string quoted = "'";
    for (char c : Self())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string command = quoted + "' " + mode + std::to_string(number);
    FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return {};
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, child) != nullptr;
    ::pclose(child);
    return got ? line : "";
}

void LoadedMemory(benchmark::State& state) {
    LoadMeasure m;
    for (auto _ : state) {
        const std::string line = ChildLine(kMeasureLoad, state.range(0));
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %d", &m.added, &m.picked, &m.figures, &m.closeMs, &m.elements) != 5) {
            state.SkipWithError("the measuring run gave no figures");
            return;
        }
    }
    state.counters["bytes_per_element"] = m.elements ? m.added / m.elements : 0;
    state.counters["memory_per_figure_byte"] = m.figures > 0 ? m.added / m.figures : 0;
    state.counters["picked_memory_per_figure_byte"] = m.figures > 0 ? m.picked / m.figures : 0;
    state.counters["close_ms"] = m.closeMs;
}
BENCHMARK(LoadedMemory)->Arg(40000)->Arg(kElements)->Iterations(1)->Unit(benchmark::kMillisecond);

// Loads and closes, one after the other, in a new run of this program of its own: what the program meets when
// a user opens drawings one after another and nothing else came before (LoadPage runs after other rows, whose
// freed memory the heap may still hold). After two loads and closes, each round loads the page (timed, its page
// faults counted), reads the file into a warm buffer (the peer, in turns with the load) and closes the page. The
// first load is stored again and must give the very bytes of the file.
struct CycleMeasure {
    double projectMs = 0, peerMs = 0, faults = 0;
    int same = 0;
};

CycleMeasure MeasureLoadAfterClose(int elements, int rounds) {
    const std::string path = StoredPage(elements), again = path + ".again";
    StoredFiles().push_back(again);
    const size_t size = (size_t)std::filesystem::file_size(path);
    CycleMeasure m;
    {
        std::unique_ptr<CEleSet> set = LoadInto(path);
        Store(*set, again);
        m.same = SameFile(path, again) ? 1 : 0;
        std::filesystem::remove(again);
    }
    LoadInto(path).reset();
    std::vector<char> held(size, 1);
    std::vector<double> project, peer;
    long faults = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto read = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            ReadInto(path, held);
            peer.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        };
        if (r % 2)
            read();
        const long before = FaultsSoFar();
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<CEleSet> set = LoadInto(path);
        project.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        faults += FaultsSoFar() - before;
        if (r % 2 == 0)
            read();
        set.reset();
    }
    m.projectMs = benchpair::Median(project);
    m.peerMs = benchpair::Median(peer);
    m.faults = (double)faults / rounds;
    return m;
}

constexpr const char* kLoadAfterClose = "--load-after-close=";

void LoadAfterClose(benchmark::State& state) {
    CycleMeasure m;
    for (auto _ : state) {
        const std::string line = ChildLine(kLoadAfterClose, state.range(0));
        if (std::sscanf(line.c_str(), "%lf %lf %lf %d", &m.projectMs, &m.peerMs, &m.faults, &m.same) != 4) {
            state.SkipWithError("the measuring run gave no figures");
            return;
        }
        if (!m.same) {
            state.SkipWithError("the loaded page stored again differs from the file");
            return;
        }
    }
    state.counters["project_ms"] = m.projectMs;
    state.counters["peer_ms"] = m.peerMs;
    state.counters["ratio"] = m.peerMs > 0 ? m.projectMs / m.peerMs : 0;
    state.counters["faults_per_load"] = m.faults;
    state.counters["load"] = benchpair::LoadAverage();
}
BENCHMARK(LoadAfterClose)->Arg(1000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void MachinePages(benchmark::State& state) {
    const size_t bytes = size_t(256) << 20, page = (size_t)::sysconf(_SC_PAGESIZE), pages = bytes / page;
    const auto us = [](auto&& work) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    };
    const auto touch = [&](char* p, char value) {
        for (size_t at = 0; at < bytes; at += page)
            p[at] = value;
    };
    std::map<std::string, std::vector<double>> costs;
    for (auto _ : state) {
        char* p = static_cast<char*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (p == MAP_FAILED) {
            state.SkipWithError("no mapping");
            return;
        }
        costs["first_touch_us"].push_back(us([&] { touch(p, 1); }) / (double)pages);
        costs["rewrite_us"].push_back(us([&] { touch(p, 2); }) / (double)pages);
        double call = 0;
        for (int k = 0; k < 64; ++k)
            call += us([&] { ::madvise(p + (size_t)k * 64 * page, page, MADV_DONTNEED); });
        costs["madvise_call_us"].push_back(call / 64);
        costs["dontneed_us"].push_back(us([&] { ::madvise(p, bytes, MADV_DONTNEED); }) / (double)pages);
        costs["populate_us"].push_back(us([&] { ::madvise(p, bytes, MADV_POPULATE_WRITE); }) / (double)pages);
        costs["touch_after_populate_us"].push_back(us([&] { touch(p, 3); }) / (double)pages);
        costs["munmap_us"].push_back(us([&] { ::munmap(p, bytes); }) / (double)pages);
    }
    for (auto& [name, values] : costs) {
        std::sort(values.begin(), values.end());
        state.counters[name] = values[values.size() / 2];
    }
}
BENCHMARK(MachinePages)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Self() = std::filesystem::absolute(argv[0]).string();
    const std::string first = argc > 1 ? argv[1] : "";
    if (first.rfind(kLoadAfterClose, 0) == 0) { // loads and closes measured for LoadAfterClose
        const CycleMeasure m = MeasureLoadAfterClose(std::atoi(first.c_str() + std::strlen(kLoadAfterClose)), 15);
        std::printf("%.3f %.3f %.1f %d\n", m.projectMs, m.peerMs, m.faults, m.same);
        for (const std::string& path : StoredFiles())
            std::filesystem::remove(path);
        return 0;
    }
    if (first.rfind(kMeasureLoad, 0) == 0) { // one load measured for LoadedMemory
        const LoadMeasure m = MeasureLoad(std::atoi(first.c_str() + std::strlen(kMeasureLoad)));
        std::printf("%.0f %.0f %.0f %.3f %d\n", m.added, m.picked, m.figures, m.closeMs, m.elements);
        for (const std::string& path : StoredFiles())
            std::filesystem::remove(path);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : StoredFiles())
        std::filesystem::remove(path);
    return 0;
}
