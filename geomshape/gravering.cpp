// The engraving ring array: rings in the hatch frame, their index of y-monotone pieces and the sweep.
//
// Index. A piece is a part of one figure along which y rises strictly (by at least GEOM_EPS) from its low
// to its high end: a line that is not horizontal, or a part of a Bezier between its parameters where
// y' = 0 or y'' = 0. Ellipses and elliptic arcs are taken as Beziers within GRAVE_CURVE_TOLERANCE of them
// when their ring is added. Horizontal lines only add their height. Heights of both ends go into the sorted
// height index (no two within GEOM_EPS); each piece hangs in the list of the height of its low end, newest
// first. Pieces and heights of newly added rings wait in a pending list and are sorted in together before
// the next read (LinkPending).
//
// Adding. Add reads each ring of the source in place and cleans it as GetNoPointRing does (zero-length
// figures dropped, flat Beziers taken as lines), copying what is left into the set once; a ring that the
// band, an ellipse or arc or a point that is not finite concerns goes through GetNoPointRing and
// AddNewRing as before. Rings added so (lines and Beziers) are not indexed at once: their pieces are
// stored, in ring order, when the index is next read or added to, and a hatch of a set of such rings alone
// takes its pieces without the index (ScanLazyRings), a Bezier cut into the same parts (CutBezier): the
// adding makes them while it reads each ring (hatchpieces.h), and the hatch reads them from the figures
// only where the set changed since.
//
// Sweep. For scan lines y rising, InsertNewFig drops the active pieces that end below y + GEOM_EPS and
// inserts the pieces of the heights passed that reach above it, each by binary search on its x over the
// heights it shares with the others. Every active piece is then crossed by the line, left to right; where
// pieces crossed each other since the last line, the list is put back in order along the line first.
//
// A ring with a coordinate that is not a finite number is refused, and the scans fail while the set holds
// such a refusal; no scan reports success with a point that is not finite.
//
// Scans guard their own end: the scan lines are y0 + k step (no drift), and a step that is not a positive
// finite number, or that would need more than GRAVE_MAX_SCAN_LINES lines, is refused.
#include "graveringarray.h"

#include "beziercrossing.h"
#include "beziersplit.h"
#include "eqsolve.h"
#include "figuregeom.h"
#include "figureoverwrite.h"
#include "hatchpieces.h"
#include "realequal.h"
#include "ringcontain.h"
#include "winport.h"

#include "bezier.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <new>
#include <optional>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<tagFIGUREINDEX> && std::is_trivially_copyable_v<tagHEIGHTINDEX>);

namespace {

CDPoint ToHatch(const CDPoint& p, double angle) { return std::fabs(angle) > GEOM_EPS ? p.GetRotate(angle) : p; }

tagFIGURE RotateFigure(tagFIGURE f, double angle) {
    if (std::fabs(angle) <= GEOM_EPS)
        return f;
    const int last = f.type == FIG_BEZIER ? 3 : 0;
    for (int k = 0; k < 4; k++) {
        if (k == 0 || k == 3 || last) {
            CDPoint p = f.pt[k];
            f.pt[k] = p.GetRotate(angle);
        }
    }
    return f;
}

bool OutsideBand(const CDRect& r, int set, double lo, double hi) {
    if (!set)
        return false;
    const double y1 = std::min(r.top, r.bottom), y2 = std::max(r.top, r.bottom);
    return y1 > hi || y2 < lo;
}

} // namespace

// ---- Construction ----

CGraveRingArray::CGraveRingArray() { Init(0); }

CGraveRingArray::CGraveRingArray(int style) {
    Init(0);
    SetGraveStyle(style);
}

void CGraveRingArray::Init(int style) {
    m_nGraveStyle = style;
    m_dGraveAngle = 0;
    m_pHeightIndex = nullptr;
    m_pFigureIndex = nullptr;
    m_nHeightSize = m_nHeightNum = m_nIndexSize = m_nIndexNum = 0;
    m_nLinkedNum = 0;
    m_nLazyFirst = m_nLazyEnd = 0;
    m_pLazyPieces = nullptr;
    m_nPathStart = 0;
    m_bSetMinMax = 0;
    m_bRefusedRing = 0;
    m_dMinY = m_dMaxY = 0;
    m_CrossRing.SetSize(0, 1024);
    m_CrossFigure.SetSize(0, 1024);
    // The index buffers are allocated when first written (as after RemoveAll): a set scanned from its
    // figures never needs them.
}

CGraveRingArray::~CGraveRingArray() { FreeBuffers(); }

void CGraveRingArray::FreeBuffers() {
    std::free(m_pHeightIndex);
    std::free(m_pFigureIndex);
    m_pHeightIndex = nullptr;
    m_pFigureIndex = nullptr;
    m_nHeightSize = m_nHeightNum = m_nIndexSize = m_nIndexNum = 0;
    m_nLinkedNum = 0;
    m_PendingHeights.clear();
    m_nLazyFirst = m_nLazyEnd = 0;
    DropLazyPieces();
}

void CGraveRingArray::SetInitBufferSize() {
    FreeBuffers();
    ExpandHeightIndex(GRAVE_INDEX_INIT);
    ExpandFigureIndex(GRAVE_INDEX_INIT);
}

void CGraveRingArray::RemoveAll() {
    CRingArray::RemoveAll();
    FreeBuffers();
    m_bRefusedRing = 0;
}

void CGraveRingArray::SetGraveStyle(int style) {
    m_nGraveStyle = style;
    switch (style) {
    case 1: m_dGraveAngle = GEOM_HALF_PI; break;
    case 2: m_dGraveAngle = 0.7853981625; break;
    case 3: m_dGraveAngle = 2.3561944875; break;
    default: m_dGraveAngle = 0; break;
    }
}

double CGraveRingArray::SetGraveAngle(double degrees) {
    m_dGraveAngle = degrees * GEOM_PI / 180;
    return m_dGraveAngle;
}

void CGraveRingArray::SetMinMax(double min, double max) {
    m_dMinY = min;
    m_dMaxY = max;
    m_bSetMinMax = 1;
}

// ---- Adding rings ----

void CGraveRingArray::AppendRing(int first, int count) {
    GrowRingTables();
    m_RingStart.Add((DWORD)first);
    m_FigureNum.Add((WORD)count);
}

using geomshape_detail::FigureBlocksOverwritten;

int CGraveRingArray::Add(CRingArray& rings) {
    const int n = rings.GetRingNumbers();
    // Made only for a ring that the cleaning changes (making one allocates its first block).
    std::optional<CFigureArray> clean;
    const bool inPlace = &rings != this && !m_bSetMinMax;
    // Only AddPlainRing writes the set's figures while the scope lasts; it ends before any other way of
    // adding a ring is taken.
    std::optional<FigureBlocksOverwritten> blocks;
    if (inPlace && m_FigureArray.GetNewPos() == m_FigureArray.GetSizes()) {
        blocks.emplace(m_FigureArray);
        // Room for the pieces of the rings added in place: about one per figure.
        if (!m_pLazyPieces)
            m_pLazyPieces = new LazyPieces;
        auto reserve = [](auto& v, size_t more) {
            const size_t need = v.size() + more;
            if (need > v.capacity())
                v.reserve(std::max(need, 2 * v.capacity()));
        };
        reserve(m_pLazyPieces->pieces, (size_t)rings.m_FigureArray.GetSizes());
        reserve(m_pLazyPieces->flats, (size_t)rings.m_FigureArray.GetSizes() / 4 + 16);
        reserve(m_pLazyPieces->rings, (size_t)n);
    }
    for (int i = 0; i < n; i++) {
        if (inPlace && AddPlainRing(rings, i))
            continue;
        blocks.reset();
        if (!clean)
            clean.emplace(16 * (int)sizeof(tagFIGURE));
        if (rings.GetNoPointRing(*clean, i) < 1)
            continue;
        // The rectangle is only needed when a band is set.
        if (m_bSetMinMax && OutsideBand(clean->GetOutRect(), m_bSetMinMax, m_dMinY, m_dMaxY))
            continue;
        AddNewRing(*clean);
    }
    return GetRingNumbers();
}

namespace {

// Whether all four points of the figure record are finite numbers; the same answer as FiniteFigure.
bool FinitePoints(const BYTE* record) {
    // x - x is 0 for a finite x and NaN otherwise; each point's two coordinates at once, the four points
    // summed in pairs so that the additions do not wait on each other.
    const BYTE* pt = record + offsetof(tagFIGURE, pt);
    const __m128d p0 = _mm_loadu_pd(reinterpret_cast<const double*>(pt));
    const __m128d p1 = _mm_loadu_pd(reinterpret_cast<const double*>(pt + sizeof(CDPoint)));
    const __m128d p2 = _mm_loadu_pd(reinterpret_cast<const double*>(pt + 2 * sizeof(CDPoint)));
    const __m128d p3 = _mm_loadu_pd(reinterpret_cast<const double*>(pt + 3 * sizeof(CDPoint)));
    const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_sub_pd(p0, p0), _mm_sub_pd(p1, p1)),
                                   _mm_add_pd(_mm_sub_pd(p2, p2), _mm_sub_pd(p3, p3)));
    return _mm_movemask_pd(_mm_cmpneq_pd(sum, _mm_setzero_pd())) == 0;
}

// CDPoint::GetRotate by a fixed angle, the sine and cosine taken once: the same points bit for bit.
struct Turn {
    bool plain; // turned by GetRotate itself (a quarter, half or no turn, which it treats exactly)
    double angle, c, s;
    explicit Turn(double t) : angle(t), c(0), s(0) {
        plain = std::fabs(t - GEOM_HALF_PI) < GEOM_EPS || std::fabs(t - GEOM_PI) < GEOM_EPS ||
                std::fabs(t - GEOM_THREE_HALF_PI) < GEOM_EPS || std::fabs(t + GEOM_HALF_PI) < GEOM_EPS ||
                std::fabs(t) < GEOM_EPS || std::fabs((t - GEOM_PI) - GEOM_PI) < GEOM_EPS;
        if (!plain)
            c = std::cos(t), s = std::sin(t);
    }
    CDPoint operator()(const CDPoint& p) const {
        if (plain)
            return p.GetRotate(angle);
        return CDPoint(p.x * c - p.y * s, p.x * s + p.y * c);
    }
};

} // namespace

bool CGraveRingArray::AddPlainRing(const CRingArray& rings, int index) {
    const int n = rings.m_FigureNum[index];
    if (n == 0 || m_FigureArray.GetNewPos() != m_FigureArray.GetSizes())
        return false;
    const int from = (int)rings.m_RingStart[index];
    // Read in place, cleaned as GetNoPointRing cleans (kept[i]: 0 dropped, 1 kept, 2 kept as a line):
    // the ring is taken this way only when AddNewRing would neither refuse what is left nor replace a
    // figure of it, and when the cleaning leaves a figure of a ring of more than one.
    std::vector<unsigned char>& kept = m_KeptScratch;
    kept.resize((size_t)n);
    bool plain = true, keep = true;
    int count = 0;
    // The kept pieces go on with this ring only when they are those of the lazy rings so far (the ring
    // tables of the rings before are compared when the pieces are read), or start with it when no ring
    // waits to be indexed.
    const int ring = GetRingNumbers();
    const bool follows = m_nLazyEnd > m_nLazyFirst && m_nLazyEnd == ring;
    const bool piecesFollow = follows && m_pLazyPieces && m_pLazyPieces->first == m_nLazyFirst &&
                              m_pLazyPieces->end == ring && m_pLazyPieces->modCount == m_FigureArray.GetModCount();
    const bool turned = std::fabs(m_dGraveAngle) > GEOM_EPS;
    // Where the ring is not turned, its pieces are made from the records read here, as the copies will
    // stand in the set (figures dropped by the cleaning left out, flat Beziers taken as lines); taken back
    // when the ring is not added so.
    LazyPieces* early = nullptr;
    LazyPieces::Mark mark{};
    LazyPieces::Band band{};
    if (!turned && (piecesFollow || m_nLazyEnd <= m_nLazyFirst)) {
        if (!m_pLazyPieces)
            m_pLazyPieces = new LazyPieces;
        early = m_pLazyPieces;
        if (!piecesFollow)
            early->Restart(ring);
        mark = early->Here();
        band = mark.band;
    }
    auto takeBack = [&] {
        if (early)
            early->Back(mark);
        early = nullptr;
    };
    for (int i = 0; i < n;) {
        int run = 0;
        const BYTE* at = static_cast<const BYTE*>(rings.m_FigureArray.GetRunAt(from + i, run));
        run = std::min(run, n - i);
        for (int k = 0; k < run; k++, at += sizeof(tagFIGURE)) {
            // The records lie one after the other: ask for those a few ahead (past the run's end the request
            // only goes unused).
            __builtin_prefetch(at + 12 * sizeof(tagFIGURE));
            INT16 type;
            std::memcpy(&type, at, sizeof type);
            bool line = false;
            if (type == FIG_LINE || type == FIG_EARC) {
                CDPoint p0, p3;
                std::memcpy(&p0, at + offsetof(tagFIGURE, pt), sizeof p0);
                std::memcpy(&p3, at + offsetof(tagFIGURE, pt) + 3 * sizeof(CDPoint), sizeof p3);
                keep = p0 != p3;
            } else if (type == FIG_ELLIPSE) {
                keep = true;
            } else if (type == FIG_BEZIER) {
                tagFIGURE f;
                std::memcpy(&f, at, sizeof f);
                const CDPoint p0 = f.pt[0], p1 = f.pt[1], p2 = f.pt[2], p3 = f.pt[3];
                keep = !(p0 == p3 && p1 == p2 && p0 == p1);
                if (!(std::fabs(p3.x - p0.x) >= GEOM_EPS && std::fabs(p3.y - p0.y) >= GEOM_EPS)) {
                    const CDRect r = ::GetOutRect(f);
                    line = r.Width() < GEOM_EPS || r.Height() < GEOM_EPS;
                }
            }
            // Any other figure (a mark point) shares the fate of the figure before it.
            kept[(size_t)(i + k)] = keep ? (line ? 2 : 1) : 0;
            if (!keep) {
                plain = false;
                continue;
            }
            if (type == FIG_ELLIPSE || type == FIG_EARC || !FinitePoints(at)) {
                takeBack();
                return false;
            }
            if (line)
                plain = false;
            if (early)
                early->AddFigure(at, ring, count, band, line);
            count++;
        }
        i += run;
    }
    if (count == 0) {
        takeBack();
        return n != 1; // nothing is added (GetNoPointRing keeps the figure of a ring of one)
    }
    const int first = m_FigureArray.GetSizes();
    const Turn turn(m_dGraveAngle);
    // Records copied byte for byte (a tagFIGURE array would set every record of it first).
    constexpr int kHeld = 64;
    alignas(8) BYTE buffer[kHeld * sizeof(tagFIGURE)];
    int held = 0;
    CStructCollect& figures = m_FigureArray;
    auto flush = [&] {
        figures.AddRun(buffer, held);
        held = 0;
    };
    for (int i = 0; i < n;) {
        int run = 0;
        const void* at = rings.m_FigureArray.GetRunAt(from + i, run);
        run = std::min(run, n - i);
        if (plain && !turned) {
            m_FigureArray.AddRun(static_cast<const tagFIGURE*>(at), run);
            i += run;
            continue;
        }
        const BYTE* record = static_cast<const BYTE*>(at);
        if (!turned) {
            // Stretches of figures kept as they are go across at once.
            for (int k = 0; k < run;) {
                int e = k;
                while (e < run && kept[(size_t)(i + e)] == 1)
                    e++;
                if (e > k) {
                    if (held)
                        flush();
                    figures.AddRun(record + sizeof(tagFIGURE) * (size_t)k, e - k);
                    k = e;
                    continue;
                }
                if (kept[(size_t)(i + k)] == 2) {
                    BYTE* f = buffer + sizeof(tagFIGURE) * (size_t)held++;
                    std::memcpy(f, record + sizeof(tagFIGURE) * (size_t)k, sizeof(tagFIGURE));
                    const INT16 type = FIG_LINE;
                    std::memcpy(f, &type, sizeof type);
                    if (held == kHeld)
                        flush();
                }
                k++;
            }
            if (held)
                flush();
            i += run;
            continue;
        }
        for (int k = 0; k < run; k++, record += sizeof(tagFIGURE)) {
            const unsigned char how = kept[(size_t)(i + k)];
            if (!how)
                continue;
            BYTE* f = buffer + sizeof(tagFIGURE) * (size_t)held++;
            std::memcpy(f, record, sizeof(tagFIGURE));
            INT16 type;
            std::memcpy(&type, f, sizeof type);
            if (how == 2) {
                type = FIG_LINE;
                std::memcpy(f, &type, sizeof type);
            }
            if (turned) {
                const bool all = type == FIG_BEZIER;
                for (int j = 0; j < 4; j++)
                    if (j == 0 || j == 3 || all) {
                        BYTE* at = f + offsetof(tagFIGURE, pt) + sizeof(CDPoint) * (size_t)j;
                        CDPoint p;
                        std::memcpy(&p, at, sizeof p);
                        p = turn(p);
                        std::memcpy(at, &p, sizeof p);
                    }
            }
            if (held == kHeld)
                flush();
        }
        if (held)
            flush();
        i += run;
    }
    // The set's room about 4 KB past this ring is asked for, so that the first writes of the rings that follow
    // do not wait for it (a request past the block only goes unused).
    if (m_FigureArray.GetSizes() > first) {
        const uintptr_t end =
            reinterpret_cast<uintptr_t>(figures.GetAt(figures.GetSizes() - 1)) + sizeof(tagFIGURE);
        for (size_t k = 4096; k < 4096 + sizeof(tagFIGURE) * (size_t)count; k += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(end + k), 1);
    }
    // Indexed when the index is next read or added to.
    if (m_nLazyEnd > m_nLazyFirst && m_nLazyEnd != ring)
        IndexLazyRings();
    const bool starts = m_nLazyEnd <= m_nLazyFirst;
    if (starts)
        m_nLazyFirst = ring;
    m_nLazyEnd = ring + 1;
    AppendRing(first, count);
    // Its pieces: made above from the records copied, or else (turned) read from the figures just written.
    if (early) {
        early->SetBand(band);
        early->NoteRing(ring, first, count);
        early->modCount = m_FigureArray.GetModCount();
    } else if (starts || piecesFollow) {
        if (!m_pLazyPieces)
            m_pLazyPieces = new LazyPieces;
        if (starts)
            m_pLazyPieces->Restart(ring);
        if (m_pLazyPieces->AddRing(*this, ring))
            m_pLazyPieces->modCount = m_FigureArray.GetModCount();
        else
            DropLazyPieces();
    } else {
        DropLazyPieces();
    }
    return true;
}

void CGraveRingArray::IndexLazyRings() {
    if (m_nLazyEnd <= m_nLazyFirst)
        return;
    const int from = m_nLazyFirst, to = m_nLazyEnd;
    m_nLazyFirst = m_nLazyEnd = 0;
    DropLazyPieces();
    for (int r = from; r < to && r < GetRingNumbers(); r++) {
        const int first = (int)m_RingStart[r], n = m_FigureNum[r];
        if (first <= m_FigureArray.GetSizes() && n <= m_FigureArray.GetSizes() - first)
            IndexLines(r, first, n);
    }
}

void CGraveRingArray::IndexLines(int ring, int first, int n) {
    // As InsertLine for each, with room made for all the pieces and heights at once.
    while (m_nIndexNum + n >= m_nIndexSize - 4)
        ExpandFigureIndex(m_pFigureIndex ? std::max(GRAVE_PIECE_GROW, m_nIndexSize) : GRAVE_INDEX_INIT);
    if (m_PendingHeights.capacity() < m_PendingHeights.size() + 2 * (size_t)n)
        m_PendingHeights.reserve(std::max(2 * m_PendingHeights.capacity(), m_PendingHeights.size() + 2 * (size_t)n));
    for (int i = 0; i < n;) {
        int run = 0;
        const BYTE* at = static_cast<const BYTE*>(m_FigureArray.GetRunAt(first + i, run));
        run = std::min(run, n - i);
        for (int k = 0; k < run; k++, at += sizeof(tagFIGURE)) {
            INT16 type;
            std::memcpy(&type, at, sizeof type);
            if (type != FIG_LINE) {
                InsertFig(ring, i + k, m_FigureArray.GetAt(first + i + k));
                continue;
            }
            if (m_nIndexNum >= m_nIndexSize - 4)
                ExpandFigureIndex(std::max(GRAVE_PIECE_GROW, m_nIndexSize));
            CDPoint a, b;
            std::memcpy(&a, at + offsetof(tagFIGURE, pt), sizeof a);
            std::memcpy(&b, at + offsetof(tagFIGURE, pt) + 3 * sizeof(CDPoint), sizeof b);
            if (std::fabs(a.y - b.y) < GEOM_EPS) {
                m_PendingHeights.push_back(a.y);
                continue;
            }
            tagFIGUREINDEX& piece = m_pFigureIndex[m_nIndexNum];
            const bool aLow = a.y < b.y;
            piece.ring = ring;
            piece.figure = i + k;
            piece.low = aLow ? a : b;
            piece.high = aLow ? b : a;
            piece.lowPara = aLow ? 0 : 1;
            piece.highPara = aLow ? 1 : 0;
            piece.word1 = 0;
            piece.word2 = 0;
            piece.next = -1;
            piece.self = m_nIndexNum++;
            // The heights in the line's own direction, as StorePiece notes them.
            if (m_PendingHeights.empty() || !ExactlyEqual(m_PendingHeights.back(), a.y))
                m_PendingHeights.push_back(a.y);
            if (!ExactlyEqual(m_PendingHeights.back(), b.y))
                m_PendingHeights.push_back(b.y);
        }
        i += run;
    }
}

bool CGraveRingArray::FiniteFigure(const tagFIGURE& f) {
    // x - x is 0 for a finite x and NaN otherwise.
    double sum = 0;
    for (int k = 0; k < 4; k++)
        sum += (f.pt[k].x - f.pt[k].x) + (f.pt[k].y - f.pt[k].y);
    return IsExactZero(sum);
}

int CGraveRingArray::AddNewRing(CFigureArray& figures) {
    // A ring with a point that is not a finite number is refused whole: it would put such points into the
    // index and the output.
    // Ellipses and arcs are filled as their Beziers; the set holds those in their place, so the ring and
    // figure words of the crossings name figures of this set.
    bool curved = false;
    for (int i = 0; i < figures.GetSizes(); i++) {
        const tagFIGURE& f = figures.GetAt(i);
        if (!FiniteFigure(f)) {
            m_bRefusedRing = 1;
            return m_FigureArray.GetSizes() - 1;
        }
        curved = curved || f.type == FIG_ELLIPSE || f.type == FIG_EARC;
    }
    // The array of Beziers is made only for a ring that needs it (making one allocates its first block).
    std::optional<CFigureArray> curves;
    CFigureArray* source = &figures;
    if (curved) {
        curves.emplace(16 * (int)sizeof(tagFIGURE));
        source = &*curves;
        for (int i = 0; i < figures.GetSizes(); i++) {
            const tagFIGURE f = figures.GetAt(i);
            if (f.type != FIG_ELLIPSE && f.type != FIG_EARC) {
                curves->Add(f);
            } else if (!ChangeFigToOnlyBezier(*curves, f, GRAVE_CURVE_TOLERANCE)) {
                m_bRefusedRing = 1; // more Beziers than a ring holds
                return m_FigureArray.GetSizes() - 1;
            }
        }
    }
    const int n = source->GetSizes();
    if (n > RING_MAX_FIGURES) {
        m_bRefusedRing = 1; // the rest would be hatched without it
        return m_FigureArray.GetSizes() - 1;
    }
    const int ring = GetRingNumbers(), first = m_FigureArray.GetSizes();
    for (int i = 0; i < n; i++) {
        const tagFIGURE f = RotateFigure(source->GetAt(i), m_dGraveAngle);
        m_FigureArray.Add(f);
        InsertFig(ring, i, f);
    }
    AppendRing(first, n);
    return m_FigureArray.GetSizes() - 1;
}

void CGraveRingArray::AddNewRing(const CDPointArray& points) {
    const int n = (int)points.GetSize();
    const int count = n < 2 ? 0 : n - 1;
    if (count > RING_MAX_FIGURES)
        return;
    for (int i = 0; i < n; i++) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
            m_bRefusedRing = 1;
            return;
        }
    }
    const int ring = GetRingNumbers(), first = m_FigureArray.GetSizes();
    for (int i = 0; i < count; i++) {
        tagFIGURE f;
        f.type = FIG_LINE;
        f.pt[0] = f.pt[1] = ToHatch(points[i], m_dGraveAngle);
        f.pt[2] = f.pt[3] = ToHatch(points[i + 1], m_dGraveAngle);
        m_FigureArray.Add(f);
        if (!OutsideBand(::GetOutRect(f), m_bSetMinMax, m_dMinY, m_dMaxY))
            InsertFig(ring, i, f);
    }
    AppendRing(first, count);
}

void CGraveRingArray::InsertRotateLine(int, int, CDPoint a, CDPoint b) {
    if (GetRingNumbers() > 1)
        return;
    // Ring 0 grows by the line, which is indexed on its own: ring 0 is indexed as it was first.
    IndexLazyRings();
    a = ToHatch(a, m_dGraveAngle);
    b = ToHatch(b, m_dGraveAngle);
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = f.pt[1] = a;
    f.pt[2] = f.pt[3] = b;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
        m_bRefusedRing = 1;
        return;
    }
    if (GetRingNumbers() == 0)
        AppendRing(m_FigureArray.GetSizes(), 0);
    if (m_FigureNum[0] >= RING_MAX_FIGURES)
        return;
    m_FigureArray.Add(f);
    m_FigureNum[0] = (WORD)(m_FigureNum[0] + 1);
    InsertLine(0, m_FigureNum[0] - 1, a, b);
}

// ---- The index ----

void CGraveRingArray::InsertFig(int ring, int figure, const tagFIGURE& fig) {
    if (fig.type == FIG_LINE) {
        InsertLine(ring, figure, fig.pt[0], fig.pt[3]);
    } else if (fig.type == FIG_BEZIER) {
        CDPoint p[4];
        for (int k = 0; k < 4; k++)
            p[k] = fig.pt[k];
        InsertBezier(ring, figure, p);
    }
}

void CGraveRingArray::StorePiece(tagFIGUREINDEX& piece) {
    if (m_nIndexNum >= m_nIndexSize - 4)
        ExpandFigureIndex(m_pFigureIndex ? std::max(GRAVE_PIECE_GROW, m_nIndexSize) : GRAVE_INDEX_INIT);
    piece.next = -1;
    piece.self = m_nIndexNum;
    m_pFigureIndex[m_nIndexNum++] = piece;
    // Pieces along a ring share their ends: the heights are noted in the piece's own direction (its start
    // first), and a height equal to the one just noted, which adds nothing to the index, is not noted again.
    const bool lowFirst = piece.lowPara <= piece.highPara;
    for (const double y : {lowFirst ? piece.low.y : piece.high.y, lowFirst ? piece.high.y : piece.low.y})
        if (m_PendingHeights.empty() || !ExactlyEqual(m_PendingHeights.back(), y))
            m_PendingHeights.push_back(y);
}

void CGraveRingArray::InsertLine(int ring, int figure, CDPoint a, CDPoint b) {
    IndexLazyRings();
    if (std::fabs(a.y - b.y) < GEOM_EPS) {
        m_PendingHeights.push_back(a.y);
        return;
    }
    tagFIGUREINDEX piece{};
    piece.ring = ring;
    piece.figure = figure;
    const bool aLow = a.y < b.y;
    piece.low = aLow ? a : b;
    piece.high = aLow ? b : a;
    piece.lowPara = aLow ? 0 : 1;
    piece.highPara = aLow ? 1 : 0;
    StorePiece(piece);
}

void CGraveRingArray::InsertBezier(int ring, int figure, const CDPoint* points) {
    IndexLazyRings();
    CurvePart parts[4];
    const int n = CutBezier(points, parts);
    for (int i = 0; i < n; i++) {
        tagFIGUREINDEX piece{};
        piece.ring = ring;
        piece.figure = figure;
        piece.low = parts[i].low;
        piece.high = parts[i].high;
        piece.lowPara = parts[i].lowPara;
        piece.highPara = parts[i].highPara;
        piece.word1 = FIG_BEZIER;
        StorePiece(piece);
    }
}

int CGraveRingArray::CutBezier(const CDPoint* points, CurvePart* parts) {
    // The power form, for the turning points and the points at them (GetSplineCtrlPoints gives the same).
    CDPoint coef[4];
    GetSplinePara(coef, points);
    double t[8], roots[2];
    int n = GetRealAnswerOfTwoTimeEquation(3 * coef[0].y, 2 * coef[1].y, coef[2].y, roots);
    int k = 0;
    for (int i = 0; i < n; i++)
        t[k++] = roots[i];
    if (std::fabs(6 * coef[0].y) > GEOM_EPS)
        t[k++] = -2 * coef[1].y / (6 * coef[0].y);
    // The turning points strictly inside (at most three, all finite), sorted, those within GEOM_EPS of the
    // one kept before dropped, between the two ends: what SortAndAddEnds makes of them, without its
    // vector.
    double inner[3];
    int m = 0;
    for (int i = 0; i < k; i++)
        if (t[i] > GEOM_EPS && t[i] < 1 - GEOM_EPS) {
            int j = m++;
            for (; j > 0 && t[i] < inner[j - 1]; j--)
                inner[j] = inner[j - 1];
            inner[j] = t[i];
        }
    t[0] = 0;
    int count = 1;
    for (int i = 0; i < m; i++)
        if (inner[i] - t[count - 1] >= GEOM_EPS)
            t[count++] = inner[i];
    t[count++] = 1;
    const CDPoint* conv = coef;
    CDPoint prev = GetSplinePoint(conv, t[0]);
    int made = 0;
    for (int i = 0; i + 1 < count; i++) {
        const CDPoint cur = GetSplinePoint(conv, t[i + 1]);
        if (std::fabs(prev.y - cur.y) >= GEOM_EPS) {
            CurvePart& part = parts[made++];
            const bool firstLow = prev.y < cur.y;
            part.low = firstLow ? prev : cur;
            part.high = firstLow ? cur : prev;
            part.lowPara = firstLow ? t[i] : t[i + 1];
            part.highPara = firstLow ? t[i + 1] : t[i];
        }
        prev = cur;
    }
    return made;
}

// The buffers hold plain records and grow with realloc: a large block is remapped rather than copied, and
// pages are touched only as entries are used.
void CGraveRingArray::ExpandHeightIndex(int n) {
    void* grown = std::realloc(m_pHeightIndex, sizeof(tagHEIGHTINDEX) * (size_t)(m_nHeightSize + n));
    if (!grown)
        throw std::bad_alloc();
    m_pHeightIndex = static_cast<tagHEIGHTINDEX*>(grown);
    m_nHeightSize += n;
}

void CGraveRingArray::ExpandFigureIndex(int n) {
    void* grown = std::realloc(m_pFigureIndex, sizeof(tagFIGUREINDEX) * (size_t)(m_nIndexSize + n));
    if (!grown)
        throw std::bad_alloc();
    m_pFigureIndex = static_cast<tagFIGUREINDEX*>(grown);
    m_nIndexSize += n;
}

namespace {

// The entry nearest to y, given that the first entry not below y lies in lo .. hi (count > 0): that entry
// or the one before it, whichever is nearer (the later one on a tie).
int NearestHeightIn(const tagHEIGHTINDEX* h, int count, double y, int lo, int hi) {
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (h[mid].height < y)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == count)
        return count - 1;
    if (lo > 0 && y - h[lo - 1].height < h[lo].height - y)
        return lo - 1;
    return lo;
}

// Index of the entry nearest to y in the sorted heights (count > 0).
int NearestHeight(const tagHEIGHTINDEX* h, int count, double y) {
    return NearestHeightIn(h, count, y, 0, count);
}

// NearestHeight, searching outwards from the entry near: pieces added one after the other along a ring
// start at nearby heights, so the answer lies a few entries from the last one. The same answer as
// NearestHeight (the same first entry not below y, then the same choice of neighbour).
int NearestHeightFrom(const tagHEIGHTINDEX* h, int count, double y, int near) {
    // Bracket the first entry not below y in lo .. hi, widening from near.
    int lo, hi;
    if (near < 0 || near >= count)
        near = 0;
    if (h[near].height < y) {
        int step = 1;
        lo = near + 1;
        hi = lo + step;
        while (hi < count && h[hi - 1].height < y)
            lo = hi, step *= 2, hi = lo + step;
        if (hi > count)
            hi = count;
    } else {
        int step = 1;
        hi = near;
        lo = hi - step;
        while (lo > 0 && !(h[lo].height < y))
            hi = lo, step *= 2, lo = hi - step;
        if (lo < 0)
            lo = 0;
    }
    return NearestHeightIn(h, count, y, lo, hi);
}

} // namespace

void CGraveRingArray::LinkPending() {
    IndexLazyRings();
    if (m_PendingHeights.empty() && m_nLinkedNum == m_nIndexNum)
        return;
    std::vector<double> add;
    if (!m_PendingHeights.empty()) {
        std::sort(m_PendingHeights.begin(), m_PendingHeights.end());
        // Existing heights stay; a new height joins an existing one or the new one before it within GEOM_EPS.
        for (double y : m_PendingHeights) {
            if (m_nHeightNum) {
                const int k = NearestHeight(m_pHeightIndex, m_nHeightNum, y);
                if (std::fabs(m_pHeightIndex[k].height - y) < GEOM_EPS)
                    continue;
            }
            if (!add.empty() && y - add.back() < GEOM_EPS)
                continue;
            add.push_back(y);
        }
        m_PendingHeights.clear();
    }
    if (!add.empty()) {
        const int total = m_nHeightNum + (int)add.size();
        if (!m_pHeightIndex || total > m_nHeightSize - 4)
            ExpandHeightIndex(total + GRAVE_HEIGHT_GROW - m_nHeightSize);
        // Merge from the back so that the entries move at most once.
        int i = m_nHeightNum - 1, j = (int)add.size() - 1, w = total - 1;
        while (j >= 0) {
            if (i >= 0 && m_pHeightIndex[i].height > add[j])
                m_pHeightIndex[w--] = m_pHeightIndex[i--];
            else
                m_pHeightIndex[w--] = tagHEIGHTINDEX{add[j], add[j], -1}, j--;
        }
        m_nHeightNum = total;
    }
    // Many pieces start their search from a table of where each stretch of heights begins in the index;
    // a few from where the last one ended.
    const int linking = m_nIndexNum - m_nLinkedNum;
    std::vector<int> starts;
    double lowest = 0, stretch = 0;
    if (linking > 64 && m_nHeightNum > 1) {
        lowest = m_pHeightIndex[0].height;
        const int stretches = std::min(m_nHeightNum, std::max(linking, 1024));
        stretch = (m_pHeightIndex[m_nHeightNum - 1].height - lowest) / stretches;
        if (stretch > 0 && std::isfinite(stretch)) {
            starts.resize((size_t)stretches + 1);
            int i = 0;
            for (int b = 0; b <= stretches; b++) {
                const double from = lowest + b * stretch;
                while (i < m_nHeightNum - 1 && m_pHeightIndex[i].height < from)
                    i++;
                starts[(size_t)b] = i;
            }
        }
    }
    int near = 0;
    for (int p = m_nLinkedNum; p < m_nIndexNum; p++) {
        tagFIGUREINDEX& piece = m_pFigureIndex[p];
        if (!starts.empty()) {
            const double at = (piece.low.y - lowest) / stretch;
            near = at <= 0                             ? 0
                   : at >= (double)(starts.size() - 1) ? starts.back()
                                                       : starts[WholeWithin<size_t>(at, WHOLE_TRUNCATE, 0)];
        }
        near = NearestHeightFrom(m_pHeightIndex, m_nHeightNum, piece.low.y, near);
        tagHEIGHTINDEX& h = m_pHeightIndex[near];
        piece.next = h.head;
        h.head = p;
    }
    m_nLinkedNum = m_nIndexNum;
}

int CGraveRingArray::InsertNewHeight(double y) {
    LinkPending();
    if (!m_pHeightIndex || m_nHeightNum >= m_nHeightSize - 4)
        ExpandHeightIndex(GRAVE_HEIGHT_GROW);
    int at;
    if (m_nHeightNum == 0) {
        at = 0;
    } else {
        const int k = NearestHeight(m_pHeightIndex, m_nHeightNum, y);
        if (std::fabs(m_pHeightIndex[k].height - y) < GEOM_EPS)
            return k;
        at = m_pHeightIndex[k].height < y ? k + 1 : k;
    }
    std::memmove(m_pHeightIndex + at + 1, m_pHeightIndex + at, sizeof(tagHEIGHTINDEX) * (m_nHeightNum - at));
    m_pHeightIndex[at] = tagHEIGHTINDEX{y, y, -1};
    m_nHeightNum++;
    return at;
}

void CGraveRingArray::InsertNewFig(int height, tagFIGUREINDEX& piece) {
    LinkPending();
    if (!m_pFigureIndex || m_nIndexNum >= m_nIndexSize - 4)
        ExpandFigureIndex(m_pFigureIndex ? GRAVE_PIECE_GROW : GRAVE_INDEX_INIT);
    piece.next = m_pHeightIndex[height].head;
    piece.self = m_nIndexNum;
    m_pFigureIndex[m_nIndexNum] = piece;
    m_pHeightIndex[height].head = m_nIndexNum;
    m_nLinkedNum = ++m_nIndexNum;
}

// ---- The sweep ----

double CGraveRingArray::GetFigIntersect(const tagFIGUREINDEX& piece, double y) const {
    // A line piece holds both ends of its line, so the figure need not be fetched.
    if (piece.word1 != FIG_BEZIER)
        return piece.low.x + (piece.high.x - piece.low.x) * (y - piece.low.y) / (piece.high.y - piece.low.y);
    BezierLineCrossing part;
    PieceCurve(piece, part);
    return PieceCurveCrossing(piece, part, y);
}

void CGraveRingArray::PieceCurve(const tagFIGUREINDEX& piece, BezierLineCrossing& crossing) const {
    // The points read where the figure lies (its packed record is not copied whole first).
    int run = 0;
    const BYTE* at =
        static_cast<const BYTE*>(m_FigureArray.GetRunAt((int)m_RingStart[piece.ring] + piece.figure, run));
    CDPoint curve[4], part[4];
    std::memcpy(curve, at + offsetof(tagFIGURE, pt), sizeof curve);
    GetSplitSpline(part, curve, std::min(piece.lowPara, piece.highPara), std::max(piece.lowPara, piece.highPara));
    crossing.Set(part);
}

double CGraveRingArray::PieceCurveCrossing(const tagFIGUREINDEX& piece, const BezierLineCrossing& part, double y) {
    // The first crossing GetIntPointofRealLineSpline would give.
    double x;
    if (part.Cross(y, x))
        return x;
    // The line passes an end of the piece within rounding: take the nearer end.
    return std::fabs(y - piece.low.y) < std::fabs(y - piece.high.y) ? piece.low.x : piece.high.x;
}

int CGraveRingArray::CompareFigIndex(const tagFIGUREINDEX& a, const tagFIGUREINDEX& b) const {
    const double lo = std::max(a.low.y, b.low.y), hi = std::min(a.high.y, b.high.y);
    const double m = (lo + hi) / 2;
    return GetFigIntersect(a, m) - GetFigIntersect(b, m) >= GEOM_EPS ? 1 : -1;
}

void CGraveRingArray::InsertFigIndex(CArray<tagFIGUREINDEX, tagFIGUREINDEX>& active, const tagFIGUREINDEX& piece) {
    const int n = (int)active.GetSize();
    if (n == 0) {
        active.Add(piece);
        return;
    }
    if (CompareFigIndex(active[0], piece) == 1) {
        active.InsertAt(0, piece);
        return;
    }
    if (CompareFigIndex(active[n - 1], piece) == -1) {
        active.Add(piece);
        return;
    }
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (CompareFigIndex(active[mid], piece) == -1)
            lo = mid;
        else
            hi = mid;
    }
    active.InsertAt(hi, piece);
}

int CGraveRingArray::InsertNewFig(CArray<tagFIGUREINDEX, tagFIGUREINDEX>& active, int h, double y) {
    LinkPending();
    const double top = y + GEOM_EPS;
    // Drop the ended pieces in one pass, keeping the order.
    int w = 0;
    const int n = (int)active.GetSize();
    for (int i = 0; i < n; i++)
        if (!(active[i].high.y < top))
            active[w++] = active[i];
    if (w < n)
        active.SetSize(w);
    if (h >= m_nHeightNum)
        return h + 1;
    for (; h < m_nHeightNum && m_pHeightIndex[h].height < top; h++)
        for (int p = m_pHeightIndex[h].head; p >= 0; p = m_pFigureIndex[p].next)
            if (m_pFigureIndex[p].high.y > top)
                InsertFigIndex(active, m_pFigureIndex[p]);
    return h;
}

void CGraveRingArray::GetGraveLineNumbers(CArray<tagFIGUREINDEX, tagFIGUREINDEX>& active, int& count,
                                          double y) const {
    const double top = y + GEOM_EPS;
    for (INT_PTR i = 0; i < active.GetSize(); i++)
        if (active[i].high.y >= top && active[i].low.y <= top)
            count++;
}

void CGraveRingArray::GetGraveLines(CArray<tagFIGUREINDEX, tagFIGUREINDEX>& active, CDPointArray& out, double y) {
    const double top = y + GEOM_EPS;
    const int n = (int)active.GetSize();
    const INT_PTR first = out.GetSize(), firstWord = m_CrossRing.GetSize();
    // Where each active piece meets the line; a piece that starts a rounding above it sits at its low end.
    if (m_LineX.size() < (size_t)n)
        m_LineX.resize((size_t)n);
    double* xs = m_LineX.data();
    bool sorted = true;
    for (int i = 0; i < n; i++) {
        const tagFIGUREINDEX& p = active[i];
        const bool crosses = !(p.high.y < top || p.low.y > top);
        const double x = !crosses || std::fabs(p.low.y - y) < GEOM_EPS ? p.low.x : GetFigIntersect(p, y);
        sorted = sorted && (i == 0 || !(x < xs[i - 1]));
        xs[i] = x;
        if (crosses && sorted) {
            out.Add(CDPoint(x, y));
            m_CrossRing.Add((WORD)p.ring);
            m_CrossFigure.Add((WORD)p.figure);
        }
    }
    if (sorted)
        return;
    // Pieces that crossed each other since the last line (a ring crossing itself, or overlapping rings)
    // leave the list out of order: it is put back in order along the line, so that the crossings pair by
    // the even-odd rule and later pieces are inserted in their place. Few pieces swap at a time, so an
    // insertion sort (stable: equal crossings keep their order) costs little.
    tagFIGUREINDEX* a = active.GetData();
    for (int i = 1; i < n; i++) {
        const double x = xs[i];
        const tagFIGUREINDEX piece = a[i];
        int j = i;
        for (; j > 0 && x < xs[j - 1]; j--) {
            xs[j] = xs[j - 1];
            a[j] = a[j - 1];
        }
        xs[j] = x;
        a[j] = piece;
    }
    // The crossings written before the disorder showed are written again in order, in place.
    INT_PTR k = 0;
    for (int i = 0; i < n; i++) {
        const tagFIGUREINDEX& p = a[i];
        if (p.high.y < top || p.low.y > top)
            continue;
        if (first + k < out.GetSize()) {
            out[first + k] = CDPoint(xs[i], y);
            m_CrossRing[firstWord + k] = (WORD)p.ring;
            m_CrossFigure[firstWord + k] = (WORD)p.figure;
        } else {
            out.Add(CDPoint(xs[i], y));
            m_CrossRing.Add((WORD)p.ring);
            m_CrossFigure.Add((WORD)p.figure);
        }
        k++;
    }
}

// ---- Scans ----

namespace {

bool GoodStep(double step, double from, double to) {
    return std::isfinite(step) && step > 0 && std::isfinite(from) && std::isfinite(to) &&
           (to - from) / step < GRAVE_MAX_SCAN_LINES;
}

} // namespace

double CGraveRingArray::GetScanStart(double step) const { return ScanStartOf(m_pHeightIndex[0].height, step); }

double CGraveRingArray::ScanStartOf(double h0, double step) {
    if (h0 > GEOM_EPS)
        return std::trunc(h0 / step - 1) * step;
    if (h0 < -GEOM_EPS)
        return -(std::trunc(std::fabs(h0) / step + 1) * step);
    return h0;
}

int CGraveRingArray::GetDrawLines(CWnd*, CDPointArray& out, double y0, double step) {
    LinkPending();
    out.SetSize(0, 1024);
    if (m_bRefusedRing)
        return 0;
    if (m_nHeightNum == 0)
        return GoodStep(step, 0, 0) ? 1 : 0;
    const double lowest = m_pHeightIndex[0].height, highest = m_pHeightIndex[m_nHeightNum - 1].height;
    if (y0 < lowest)
        y0 = lowest;
    if (!GoodStep(step, y0, highest))
        return 0;
    CArray<tagFIGUREINDEX, tagFIGUREINDEX> active;
    active.SetSize(0, 8);
    int h = 0;
    for (long long k = 0;; k++) {
        const double y = y0 + (double)k * step;
        h = InsertNewFig(active, h, y);
        if (active.GetSize())
            GetGraveLines(active, out, y);
        else if (h >= m_nHeightNum)
            break;
    }
    CWordArray noCounts;
    return KeepFiniteOutput(out, 0, noCounts, 0) ? 1 : 0;
}

void CGraveRingArray::GetFirstLines(CDPointArray& out, double y1, double y2, int side) {
    InsertNewHeight(y1);
    InsertNewHeight(y2);
    CArray<tagFIGUREINDEX, tagFIGUREINDEX> active;
    active.SetSize(0, 8);
    int h = 0;
    double prev = m_pHeightIndex[0].height;
    for (;;) {
        double next = h + 1 < m_nHeightNum ? m_pHeightIndex[h + 1].height : y2;
        if (next > y2)
            next = y2;
        const double m = (prev + next) / 2;
        const int t = InsertNewFig(active, h, m);
        double limit = t < m_nHeightNum ? m_pHeightIndex[t].height : y2;
        if (limit > y2)
            limit = y2;
        bool chosen = false;
        if (m > y1) {
            int pick = -1;
            for (INT_PTR i = 0; i < active.GetSize(); i++) {
                const tagFIGUREINDEX& p = active[i];
                const double x = p.low.x + (p.high.x - p.low.x) * (m - p.low.y) / (p.high.y - p.low.y);
                if (side == 0) {
                    if (x > -GEOM_EPS)
                        break;
                    pick = (int)i;
                } else if (x > GEOM_EPS) {
                    pick = (int)i;
                    break;
                }
            }
            if (pick >= 0) {
                chosen = true;
                const tagFIGUREINDEX& p = active[pick];
                const double s = std::max(y1, prev), e = std::min(next, limit);
                if (!(s <= y1 - GEOM_EPS) && !(e >= y2 + GEOM_EPS)) {
                    const double dx = (p.high.x - p.low.x) / (p.high.y - p.low.y);
                    out.Add(CDPoint(p.low.x + dx * (s - p.low.y), s));
                    out.Add(CDPoint(p.low.x + dx * (e - p.low.y), e));
                }
            }
        }
        if ((chosen || !(m > y1)) && t >= m_nHeightNum)
            break;
        if (next > y2 - GEOM_EPS)
            break;
        prev = next;
        h = t;
    }
}
