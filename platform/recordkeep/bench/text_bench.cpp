// Text layout beside FreeType: a block of n letters of DejaVu Sans, 10 mm high, laid out by the text set
// (each letter's outline read from the font once, the block's layout kept) against FreeType loading every
// letter at the same size (1000 pixels an em, hinted, as the text set asks for it) and decomposing its
// outline into point lists placed along the lines, one thread. Before a row is timed, both sides' outputs
// are compared: the same number of contours, and outline bounds within kBoundsTolerance (the peer's
// bounds are those of its control points, which a curve's control point may pass by a little).
//
//   TextOutline/n/c    the outline the job, hatch, sweep and letter-cut outputs take of a text element never
//                      laid out before (c = 0: read where the layout keeps it, CEleSet::ReadPureGraphRing, as
//                      those outputs read it; c = 1: the caller's own copy, GetRealPureGraphRing), each round
//                      in a process of its own, whose memory is fresh; the counters give the memory it holds
//                      and its peak per letter, measured in a process of their own.
//   TextLayout/n       the first layout of a block in a new text set against the peer.
//   TextRepaint/n      a repaint's queries of the unchanged block (its rectangle and its outlines, as the
//                      element set draws it) against its first layout: the ratio is repaint / first layout.
//   TextImportLargest  the largest text file the text import accepts, laid out, against the peer; the
//                      counters give the resident memory the kept layout adds per letter, and at the peak
//                      of its making.
//   TextImportShown/v  the largest text file added to a drawing as the import adds it and painted once into
//                      a 1920 x 1080 picture, as the view's first paint after the import: v = 0 with the
//                      page in view (300 x 200 mm, the top of the block), v = 1 with the whole block in view
//                      (every letter drawn); against the peer's layout alone (it draws nothing): the time is
//                      the figure, the ratio only a scale.
#include "eleset.h"
#include "importlimits.h"
#include "textset.h"

#include "../../../testing/support/benchpair.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kHeight = 10;           // mm, the em
constexpr double kEmPixels = 1000;       // the size both sides load the letters at
constexpr double kBoundsTolerance = 0.2; // mm

FONTSTRUCT Font() {
    FONTSTRUCT f{};
    std::strncpy(f.szFontName, "DejaVu Sans", FONT_NAME_SIZE - 1);
    f.nGroup = FONT_GROUP_SYSTEM;
    return f;
}

// Lines of "Kx7 abc" up to bytes bytes, each ended by a line feed.
std::string Text(size_t bytes) {
    std::string t;
    while (t.size() + 8 <= bytes)
        t += "Kx7 abc\n";
    return t;
}

// n letters (line feeds not counted) in lines of "Kx7 abc".
std::string Letters(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) {
        if (i && i % 7 == 0)
            t += '\n';
        t += "Kx7 abc"[i % 7];
    }
    return t;
}

CTextBlock Block(const std::string& text) {
    CTextBlock b;
    b.font = Font();
    b.info.dCharWidth = b.info.dCharHeight = kHeight;
    b.text = text;
    return b;
}

// The process's resident memory now and at its peak since the last ResetPeak, bytes (the figure arrays
// take their blocks as pages of their own, which the heap's counters do not see).
size_t Resident(const char* field) {
    size_t kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, n) == 0)
                kb = std::strtoull(line + n, nullptr, 10);
        std::fclose(f);
    }
    return kb * 1024;
}

void ResetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The peer: FreeType's face sized once; each letter loaded and its outline decomposed into point lists.
struct Peer {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    struct Contour {
        std::vector<CDPoint> points;
    };
    std::vector<Contour> contours;
    CDRect bounds;
    bool any = false;

    Peer() {
        char path[1024];
        FT_Init_FreeType(&lib);
        if (GetFontFileForFace("DejaVu Sans", FALSE, FALSE, path, (int)sizeof path))
            FT_New_Face(lib, path, 0, &face);
        if (face)
            FT_Set_Pixel_Sizes(face, (FT_UInt)kEmPixels, (FT_UInt)kEmPixels);
    }
    ~Peer() {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }

    struct Pen {
        Peer* self;
        double x, y, k; // the letter's origin in mm, mm per 26.6 unit
        void Add(const FT_Vector* v) {
            const CDPoint p(x + v->x * k, y - v->y * k);
            self->contours.back().points.push_back(p);
            if (!self->any)
                self->bounds = CDRect(p.x, p.y, p.x, p.y), self->any = true;
            else
                self->bounds = CDRect(std::min(self->bounds.left, p.x), std::min(self->bounds.top, p.y),
                                      std::max(self->bounds.right, p.x), std::max(self->bounds.bottom, p.y));
        }
    };

    void Layout(const std::string& text) {
        contours.clear();
        any = false;
        static const FT_Outline_Funcs funcs = {
            [](const FT_Vector* to, void* u) {
                Pen* p = (Pen*)u;
                p->self->contours.emplace_back();
                p->Add(to);
                return 0;
            },
            [](const FT_Vector* to, void* u) {
                ((Pen*)u)->Add(to);
                return 0;
            },
            [](const FT_Vector* c, const FT_Vector* to, void* u) {
                ((Pen*)u)->Add(c), ((Pen*)u)->Add(to);
                return 0;
            },
            [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
                ((Pen*)u)->Add(c1), ((Pen*)u)->Add(c2), ((Pen*)u)->Add(to);
                return 0;
            },
            0,
            0};
        const double k = kHeight / kEmPixels / 64;
        const double ascent = face->size->metrics.ascender / 64.0 * kHeight / kEmPixels;
        double x = 0, y = 0;
        for (char c : text) {
            if (c == '\n') {
                x = 0, y += kHeight;
                continue;
            }
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, (FT_ULong)(unsigned char)c), FT_LOAD_NO_BITMAP))
                continue;
            Pen pen{this, x, y + ascent, k};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &pen);
            x += face->glyph->advance.x * k;
        }
    }
};

Peer& ThePeer() {
    static Peer peer;
    return peer;
}

// The text set's outlines and the peer's agree in contour count and bounds.
bool SameOutputs(CTextSet& set, const std::string& text, benchmark::State& state) {
    Peer& peer = ThePeer();
    if (!peer.face) {
        state.SkipWithError("DejaVu Sans is not installed");
        return false;
    }
    CRingArray* rings = set.GetKeptTextRings(0);
    peer.Layout(text);
    const CDRect a = rings->GetOutRect(), b = peer.bounds;
    const bool same =
        rings->GetRingNumbers() == (int)peer.contours.size() &&
        std::fabs(a.left - b.left) < kBoundsTolerance && std::fabs(a.right - b.right) < kBoundsTolerance &&
        std::fabs(a.top - b.top) < kBoundsTolerance && std::fabs(a.bottom - b.bottom) < kBoundsTolerance;
    if (!same) {
        char why[256];
        std::snprintf(why, sizeof why,
                      "outputs differ: %d and %zu contours, bounds %g %g %g %g and %g %g %g %g",
                      rings->GetRingNumbers(), peer.contours.size(), a.left, a.top, a.right, a.bottom, b.left,
                      b.top, b.right, b.bottom);
        state.SkipWithError(why);
    }
    return same;
}

// A first layout: a new set, the block laid out and its outlines and rectangle asked for.
void FirstLayout(std::unique_ptr<CTextSet>& set, const CTextBlock& block) {
    set = std::make_unique<CTextSet>(nullptr);
    set->AdoptBlock(block);
    benchmark::DoNotOptimize(set->GetTextRect(0));
    benchmark::DoNotOptimize(set->GetKeptTextRings(0));
}

void TextLayout(benchmark::State& state) {
    const std::string text = Letters((int)state.range(0));
    const CTextBlock block = Block(text);
    std::unique_ptr<CTextSet> set;
    FirstLayout(set, block);
    if (!SameOutputs(*set, text, state))
        return;
    benchpair::Run(
        state, [&] { FirstLayout(set, block); }, [&] { ThePeer().Layout(text); }, [&] { set.reset(); });
    state.counters["letters"] = (double)state.range(0);
}

void TextRepaint(benchmark::State& state) {
    const std::string text = Letters((int)state.range(0));
    const CTextBlock block = Block(text);
    std::unique_ptr<CTextSet> set, first;
    FirstLayout(set, block);
    benchpair::Run(
        state,
        [&] {
            benchmark::DoNotOptimize(set->GetTextRect(0));
            benchmark::DoNotOptimize(set->GetKeptTextRings(0)->GetRingNumbers());
        },
        [&] { FirstLayout(first, block); }, [&] { first.reset(); });
}

void TextImportLargest(benchmark::State& state) {
    const std::string text = Text(TEXT_IMPORT_MAX_BYTES);
    const CTextBlock block = Block(text);
    size_t letters = 0;
    for (char c : text)
        letters += c != '\n';
    // The memory first, before anything of this size was laid out in the process (run the row alone: the
    // figure arrays keep the pages of sets let go for the next ones).
    const size_t before = Resident("VmRSS:");
    ResetPeak();
    std::unique_ptr<CTextSet> set;
    FirstLayout(set, block);
    const double kept = (double)Resident("VmRSS:") - (double)before,
                 peak = (double)Resident("VmHWM:") - (double)before;
    const double figures = set->GetKeptTextRings(0)->m_FigureArray.GetSizes();
    if (!SameOutputs(*set, text, state))
        return;
    benchpair::Run(
        state, [&] { FirstLayout(set, block); }, [&] { ThePeer().Layout(text); }, [&] { set.reset(); });
    state.counters["letters"] = (double)letters;
    state.counters["figures_per_letter"] = figures / (double)letters;
    state.counters["kept_bytes_per_letter"] = kept / (double)letters;
    state.counters["peak_bytes_per_letter"] = peak / (double)letters;
}

void TextImportShown(benchmark::State& state) {
    const std::string text = Text(TEXT_IMPORT_MAX_BYTES);
    const bool whole = state.range(0) != 0;
    constexpr int kWide = 1920, kHigh = 1080; // pixels
    tagCOLORSET colours;
    tagDesignPalette palette;
    CColorManage::GetDefaultColorSet(colours);
    CColorManage::GetDefaultPalette(palette);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWide, kHigh, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    std::unique_ptr<CEleSet> set;
    int id = -1;
    size_t inked = 0;
    const auto importAndPaint = [&] {
        set = std::make_unique<CEleSet>(CColorManage(colours, palette));
        set->GetTextSet()->SetDefaultFont(Font());
        set->GetTextSet()->SetDefaultSize(kHeight, kHeight);
        id = set->GetTextSet()->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), text.c_str());
        CDRect visible = whole ? set->GetEleRect(id) : CDRect(0, 0, 300, 200);
        visible.NormalizeRect();
        CDrawOutput output;
        output.SetDeviceRes(100, 100);
        output.SetShowScale(std::min(kWide / visible.Width(), kHigh / visible.Height()));
        output.SetYAxisDrct(1);
        output.SetClientOrg(CDPoint(visible.left, visible.top));
        dc.FillSolidRect(0, 0, kWide, kHigh, RGB(255, 255, 255));
        set->DrawAllEle(&dc, &output, visible, 0, 1);
    };
    importAndPaint();
    // Something was drawn, all of it inside the block's part in view.
    for (int y = 0; y < kHigh; y += 3)
        for (int x = 0; x < kWide; x += 3)
            inked += dc.GetPixel(x, y) != RGB(255, 255, 255);
    if (id < 0 || inked == 0) {
        state.SkipWithError("the block was not drawn");
        dc.SelectObject(old);
        return;
    }
    benchpair::Run(state, importAndPaint, [&] { ThePeer().Layout(text); }, [&] { set.reset(); });
    state.counters["inked_samples"] = (double)inked;
    dc.SelectObject(old);
}

// The outline as the job, hatch, sweep and letter-cut outputs take it (CEleSet::GetRealPureGraphRing) of a
// text element never laid out before, in a process whose memory is fresh: each round runs in a process of
// its own (benchpair::RunFresh), made with the set, the element and the peer's face (and the fonts read
// once for another set, as a program that has shown text before); the outputs are compared first, and the
// memory measured, each in a process of its own too.
std::unique_ptr<CEleSet> NewSetWithText(const std::string& text, int& id) {
    tagCOLORSET colours;
    tagDesignPalette palette;
    CColorManage::GetDefaultColorSet(colours);
    CColorManage::GetDefaultPalette(palette);
    auto set = std::make_unique<CEleSet>(CColorManage(colours, palette));
    set->GetTextSet()->SetDefaultFont(Font());
    set->GetTextSet()->SetDefaultSize(kHeight, kHeight);
    {
        CTextSet other(nullptr);
        other.AdoptBlock(Block("Kx7 abc"));
        benchmark::DoNotOptimize(other.GetTextRect(0));
    }
    id = set->GetTextSet()->AddNewTextBlock(nullptr, nullptr, 0, CDPoint(0, 0), text.c_str());
    ThePeer();
    return set;
}

// Outline bounds and contour count against the peer's, as SameOutputs.
bool SameAsPeer(CRingArray& rings, char* why, size_t room) {
    Peer& peer = ThePeer();
    const CDRect a = rings.GetOutRect(), b = peer.bounds;
    const bool same =
        rings.GetRingNumbers() == (int)peer.contours.size() &&
        std::fabs(a.left - b.left) < kBoundsTolerance && std::fabs(a.right - b.right) < kBoundsTolerance &&
        std::fabs(a.top - b.top) < kBoundsTolerance && std::fabs(a.bottom - b.bottom) < kBoundsTolerance;
    if (!same)
        std::snprintf(why, room, "outputs differ: %d and %zu contours", rings.GetRingNumbers(),
                      peer.contours.size());
    return same;
}

void TextOutline(benchmark::State& state) {
    const int letters = (int)state.range(0);
    const std::string text = Letters(letters);
    std::unique_ptr<CEleSet> set;
    std::unique_ptr<CRingArray> out;
    int id = -1;
    const auto setup = [&] { set = NewSetWithText(text, id); };
    const bool copy = state.range(1) != 0;
    CRingArray* read = nullptr;
    const auto project = [&] {
        out = std::make_unique<CRingArray>();
        if (copy)
            set->GetRealPureGraphRing(*out, id);
        else
            read = set->ReadPureGraphRing(id, *out);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(out->GetRingNumbers());
    };
    const auto peer = [&] { ThePeer().Layout(text); };
    char why[256] = "the outline or the peer could not be made";
    if (!benchpair::InFreshProcess([&] {
            setup();
            if (!ThePeer().face)
                return false;
            project();
            peer();
            return SameAsPeer(copy ? *out : *read, why, sizeof why);
        })) {
        state.SkipWithError(why);
        return;
    }
    // The memory the outline takes, in a process of its own: what stays (the kept layout and the caller's
    // outline) and the peak of its making, per letter.
    // The peer's too (its point lists), likewise.
    double memory[4] = {-1, -1, -1, -1};
    int fds[2];
    if (::pipe(fds) == 0) {
        for (int side = 0; side < 2; ++side) {
            benchpair::InFreshProcess([&] {
                setup();
                const size_t before = Resident("VmRSS:");
                ResetPeak();
                side == 0 ? project() : peer();
                const double m[2] = {((double)Resident("VmRSS:") - (double)before) / letters,
                                     ((double)Resident("VmHWM:") - (double)before) / letters};
                return ::write(fds[1], m, sizeof m) == (ssize_t)sizeof m;
            });
            if (::read(fds[0], memory + 2 * side, 2 * sizeof(double)) != (ssize_t)(2 * sizeof(double)))
                memory[2 * side] = memory[2 * side + 1] = -1;
        }
        ::close(fds[0]);
        ::close(fds[1]);
    }
    benchpair::RunFresh(state, setup, project, peer);
    state.counters["letters"] = letters;
    state.counters["kept_bytes_per_letter"] = memory[0];
    state.counters["peak_bytes_per_letter"] = memory[1];
    state.counters["peer_kept_bytes_per_letter"] = memory[2];
    state.counters["peer_peak_bytes_per_letter"] = memory[3];
}

} // namespace

BENCHMARK(TextOutline)
    ->ArgNames({"letters", "copy"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TextLayout)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TextRepaint)->Arg(10000)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(TextImportLargest)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(TextImportShown)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
