// Nesting of rings and their output order.
//
// Nesting: the rings are ordered by size, largest first, and a ring's parent is the last closed ring before
// it in that order whose bounding rectangle holds its own and whose figure test finds it inside; as smaller
// rings come later, that is the smallest enclosure. The holders of a rectangle are looked up in a grid by
// its top left corner and tried from the last one back, so each ring costs the few rings around it. The
// order is the one a selection sort by width (within GEOM_EPS, then by height) gives. It comes from a sort
// that ranks whole classes as the selection sort does (width groups, and heights within a narrow group);
// only the order within a class can differ from the selection sort's. A parent that such a difference
// could change (a ring held by a ring of its own class, or by two rings of its parent's class) sends the
// whole nesting back to the selection sort's own order. Depths follow in the size order,
// since a parent always comes first.
//
// Inside-before-outside order: the outermost rings are put into travel order; then each ring of the list
// is replaced by its children in travel order followed by itself, until every ring stands after all rings
// inside it. Region numbers go to the even-depth rings and their direct children in that order.
//
// Travel order of closed rings (also used for rectangles by the region ordering): the rings are divided
// into horizontal bands, each band into vertical bands, and the bands are visited upwards, the columns of
// each row alternately left to right and right to left towards the side where the last ring ended. A band
// division collects the rectangles' sides on the axis and cuts where at most one rectangle spans the gap
// between two neighbouring sides; a ring belongs to the band its start point falls in. Within a column the
// rings are chained by the nearest top left corner seen from the previous ring's end at the height of the
// band's top.
#include "ringnest.h"
#include "ringnestplace.h"
#include "ringcontainindex.h"

#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ringcontain::RectWithin;
using ringcontain::Searchable;
using ringcontain::Widen;

// Block size of working figure arrays (bytes).
constexpr int WORK_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);

double Dist(const CDPoint& a, const CDPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double Low(const CDRect& r, bool onX) {
    return onX ? std::min(r.left, r.right) : std::min(r.top, r.bottom);
}
double High(const CDRect& r, bool onX) {
    return onX ? std::max(r.left, r.right) : std::max(r.top, r.bottom);
}

// Band number (1 up, 0 for none) of each member, in the members' order; count receives the highest number.
std::vector<int> DivideBands(const std::vector<int>& members, const std::vector<ringnest::PlaceItem>& items,
                             bool onX, int& count) {
    std::vector<int> band(members.size(), 0);
    count = 0;
    std::vector<double> raw;
    raw.reserve(members.size() * 2);
    for (int m : members) {
        raw.push_back(Low(items[m].rect, onX));
        raw.push_back(High(items[m].rect, onX));
    }
    std::sort(raw.begin(), raw.end());
    std::vector<double> c;
    for (double v : raw)
        if (c.empty() || v - c.back() >= GEOM_EPS)
            c.push_back(v);
    const int m = (int)c.size();
    if (m == 0)
        return band;
    // Rectangles spanning each gap, by a difference array over the side indexes.
    auto index = [&](double v) {
        int k = (int)(std::lower_bound(c.begin(), c.end(), v - GEOM_EPS) - c.begin());
        return std::min(k, m - 1);
    };
    std::vector<int> diff(m + 1, 0);
    for (int mem : members) {
        int lo = index(Low(items[mem].rect, onX)), hi = index(High(items[mem].rect, onX));
        if (hi > lo)
            diff[lo]++, diff[hi]--;
    }
    std::vector<char> cut(m > 1 ? m - 1 : 0);
    for (int k = 0, run = 0; k + 1 < m; k++) {
        run += diff[k];
        cut[k] = run <= 1;
    }
    // Bands as ranges of side indexes; consecutive bands share their end side.
    std::vector<std::pair<int, int>> bands;
    for (int i = 0;;) {
        int e = m - 1;
        for (int j = i + 1; j + 1 < m; j++)
            if (cut[j]) {
                e = j;
                break;
            }
        bands.push_back({i, e});
        if (e >= m - 1)
            break;
        i = e;
    }
    count = (int)bands.size();
    for (size_t k = 0; k < members.size(); k++) {
        const CDPoint& s = items[members[k]].start;
        double v = onX ? s.x : s.y;
        // The first band whose upper end lies above v is the only one that can hold it.
        auto it = std::partition_point(bands.begin(), bands.end(), [&](const std::pair<int, int>& b) {
            return !(v < c[b.second] + GEOM_EPS);
        });
        if (it != bands.end() && c[it->first] - GEOM_EPS < v)
            band[k] = (int)(it - bands.begin()) + 1;
    }
    return band;
}

// Chains the rings of one column onto the order placed so far.
void ChainColumn(std::vector<int> rest, bool leftToRight, const std::vector<ringnest::PlaceItem>& items,
                 std::vector<int>& placed) {
    if (rest.empty())
        return;
    CDPoint ref;
    double refHeight;
    if (placed.empty()) {
        double minX = items[rest[0]].start.x, maxX = minX, minY = items[rest[0]].start.y;
        for (int r : rest) {
            const CDPoint& s = items[r].start;
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x), minY = std::min(minY, s.y);
        }
        CDPoint corner(leftToRight ? minX : maxX, minY);
        size_t best = 0;
        for (size_t k = 1; k < rest.size(); k++)
            if (Dist(items[rest[k]].start, corner) < Dist(items[rest[best]].start, corner))
                best = k;
        int first = rest[best];
        rest.erase(rest.begin() + (std::ptrdiff_t)best);
        placed.push_back(first);
        ref = items[first].start;
        refHeight = items[first].rect.top;
    } else {
        ref = items[placed.back()].end;
        refHeight = items[placed.back()].rect.top;
    }
    while (!rest.empty()) {
        size_t best = 0;
        double bestDist = 0, lowestTop = 0;
        for (size_t k = 0; k < rest.size(); k++) {
            const CDRect& r = items[rest[k]].rect;
            double d = Dist(CDPoint(ref.x, refHeight), CDPoint(r.left, r.top));
            if (k == 0 || d < bestDist)
                best = k, bestDist = d;
            lowestTop = k == 0 ? r.top : std::min(lowestTop, r.top);
        }
        int next = rest[best];
        rest.erase(rest.begin() + (std::ptrdiff_t)best);
        placed.push_back(next);
        ref = items[next].end;
        refHeight = lowestTop;
    }
}

// Bounding rectangle, start and end point of every ring; a ring without figures gets zeros.
std::vector<ringnest::PlaceItem> RingItems(CRingArray& rings, int n) {
    std::vector<ringnest::PlaceItem> items(n);
    CFigureArray figs(WORK_FIGURE_BLOCK);
    for (int i = 0; i < n; i++) {
        int count = rings.GetRingFigureNumber(i);
        if (count == 0)
            continue;
        rings.GetRing(figs, i);
        items[i].rect = figs.GetOutRect();
        items[i].start = rings.GetFigure(i, 0).pt[0];
        items[i].end = rings.GetFigure(i, count - 1).pt[3];
    }
    return items;
}

bool RingClosed(const CRingArray& rings, int i) {
    int count = rings.GetRingFigureNumber(i);
    if (count == 0)
        return false;
    CDPoint s = rings.GetFigure(i, 0).pt[0], e = rings.GetFigure(i, count - 1).pt[3];
    return s == e;
}


// Largest first, as a selection sort orders the rings: for each position, any later ring that is wider
// by GEOM_EPS or more, or as wide within GEOM_EPS and higher, is swapped in and becomes the reference.
std::vector<int> SelectionOrder(const std::vector<ringnest::PlaceItem>& items) {
    const int n = (int)items.size();
    std::vector<double> w(n), h(n);
    for (int i = 0; i < n; i++)
        w[i] = items[i].rect.Width(), h[i] = items[i].rect.Height();
    std::vector<int> order(n);
    for (int i = 0; i < n; i++)
        order[i] = i;
    for (int p = 0; p < n; p++) {
        for (int q = p + 1; q < n; q++) {
            const int ref = order[p], r = order[q];
            if (w[r] - w[ref] >= GEOM_EPS || (std::fabs(w[r] - w[ref]) < GEOM_EPS && h[r] > h[ref]))
                std::swap(order[p], order[q]);
        }
    }
    return order;
}

// The same order by classes. The widths fall into groups, each a run of widths (in ascending order) less
// than GEOM_EPS apart, and the runs GEOM_EPS or more apart: "larger" ranks the groups by width, so the
// selection sort puts the groups in that order, each as one block. Within a group narrower than GEOM_EPS
// "larger" ranks the rings by height, so its classes are its heights; a wider group, where "larger" is not
// an order, is one class. Within a class the order can differ from the selection sort's; cls receives each
// ring's class (0 the largest). Empty when a measure is not a number.
std::vector<int> ClassOrder(const std::vector<ringnest::PlaceItem>& items, std::vector<int>& cls) {
    const int n = (int)items.size();
    std::vector<double> w(n), h(n);
    for (int i = 0; i < n; i++) {
        w[i] = items[i].rect.Width(), h[i] = items[i].rect.Height();
        if (std::isnan(w[i]) || std::isnan(h[i]))
            return {};
    }
    std::vector<int> byWidth(n);
    for (int i = 0; i < n; i++)
        byWidth[i] = i;
    std::sort(byWidth.begin(), byWidth.end(), [&](int a, int b) { return w[a] < w[b]; });
    std::vector<int> group(n);
    std::vector<char> loose; // per group: as wide as GEOM_EPS or more
    for (int k = 0, first = 0; k < n; k++) {
        if (k == 0 || !(w[byWidth[k]] - w[byWidth[k - 1]] < GEOM_EPS)) {
            loose.push_back(0);
            first = k;
        }
        if (!(w[byWidth[k]] - w[byWidth[first]] < GEOM_EPS))
            loose.back() = 1;
        group[byWidth[k]] = (int)loose.size() - 1;
    }
    auto byHeight = [&](int a) { return !loose[group[a]]; };
    std::vector<int> order = byWidth;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (group[a] != group[b])
            return group[a] > group[b];
        if (byHeight(a) && h[a] != h[b])
            return h[a] > h[b];
        return a < b;
    });
    cls.assign(n, 0);
    for (int k = 1; k < n; k++) {
        const int a = order[k - 1], b = order[k];
        cls[b] = cls[a] + ((group[a] != group[b] || (byHeight(a) && h[a] != h[b])) ? 1 : 0);
    }
    return order;
}

// Whether the set holds ring `ring` of `rings` (1), leaves it outside (-1) or cannot tell (0). The middle
// points of the ring's figures decide; where every one of them lies on the set's boundary (a ring that
// touches its holder there), the middle points of the figures' halves, farther along the ring, are tried.
// Rings that run together all round stay undecided.
int HoldTest(ringcontain::ContainSet& set, const CRingArray& rings, int ring) {
    int r = ringcontain::RingFiguresTest(set, rings, ring);
    if (r != 0)
        return r;
    ringcontain::WalkRing(rings, ring, [&](const tagFIGURE& f) {
        for (double from : {0.0, 0.5}) {
            tagFIGURE half = f;
            if (GetPartFig(half, from, from + 0.5) && (r = ringcontain::FigureTest(set, half)) != 0)
                return false;
        }
        return true;
    });
    return r;
}

// Each ring's parent: the last closed ring before it in the order whose rectangle holds its rectangle and
// whose figure test finds it inside. With classes given, the order within a class is not the selection
// sort's; false when that order could change a parent (a ring and its parent in one class, or another
// ring of the parent's or of the ring's own class that holds the ring too).
bool FindParents(CRingArray& rings, const std::vector<ringnest::PlaceItem>& items, const std::vector<int>& order,
                 const std::vector<int>* cls, int* parents) {
    const int n = (int)items.size();
    std::vector<int> pos(n);
    for (int k = 0; k < n; k++)
        pos[order[k]] = k;
    std::vector<char> closed(n);
    std::vector<double> heights;
    for (int i = 0; i < n; i++) {
        closed[i] = RingClosed(rings, i);
        if (closed[i] && Searchable(items[i].rect))
            heights.push_back(items[i].rect.Height());
    }
    CDRect span;
    bool any = false;
    for (int i = 0; i < n; i++)
        if (closed[i] && Searchable(items[i].rect)) {
            if (any)
                span.UnionRect(span, items[i].rect);
            else
                span = items[i].rect, any = true;
        }
    double band = 0;
    if (!heights.empty()) {
        std::nth_element(heights.begin(), heights.begin() + (std::ptrdiff_t)heights.size() / 2, heights.end());
        band = heights[heights.size() / 2];
    }
    // A ring whose rectangle holds another's holds its top left corner.
    ringcontain::CellIndex holders;
    holders.Init(span, band, 4 * n + 16);
    std::vector<int> anywhere;
    for (int i = 0; i < n; i++) {
        if (!closed[i])
            continue;
        const CDRect& r = items[i].rect;
        if (Searchable(r))
            holders.Insert(i, r.left - Widen(r.left), r.right + Widen(r.right), r.top - Widen(r.top),
                           r.bottom + Widen(r.bottom));
        else
            anywhere.push_back(i);
    }

    std::vector<int> candidates;
    // Whether ring outer holds ring inner, by rectangle and figure test; the tests are kept per pair.
    auto holds = [&](int outer, int inner) {
        ringcontain::RingView single(rings, outer, items[outer].rect);
        return HoldTest(single, rings, inner) == 1;
    };
    for (int w = 0; w < n; w++) {
        parents[w] = -1;
        if (rings.GetRingFigureNumber(w) == 0)
            continue;
        candidates.clear();
        auto consider = [&](int t) {
            if (t != w && closed[t] && RectWithin(items[w].rect, items[t].rect))
                candidates.push_back(t);
        };
        if (Searchable(items[w].rect)) {
            holders.ForEachAt(items[w].rect.left, items[w].rect.top, consider);
            for (int t : anywhere)
                consider(t);
        } else {
            for (int t = 0; t < n; t++)
                consider(t);
        }
        std::sort(candidates.begin(), candidates.end(), [&](int a, int b) { return pos[a] > pos[b]; });
        int found = -1;
        for (int t : candidates)
            if (pos[t] < pos[w] && holds(t, w)) {
                found = t;
                break;
            }
        parents[w] = found;
        if (!cls)
            continue;
        const std::vector<int>& c = *cls;
        if (found >= 0 && c[found] == c[w])
            return false;
        for (int t : candidates) {
            const bool sameAsRing = c[t] == c[w] && pos[t] > pos[w];
            const bool sameAsParent = found >= 0 && t != found && c[t] == c[found] && pos[t] < pos[found];
            if ((sameAsRing || sameAsParent) && holds(t, w))
                return false;
        }
    }
    return true;
}
} // namespace

namespace ringnest {

void PlaceClosedRings(std::vector<int>& list, const std::vector<PlaceItem>& items) {
    if (list.size() < 2)
        return;
    double left = items[list[0]].rect.left, right = left;
    for (int i : list) {
        left = std::min(left, Low(items[i].rect, true));
        right = std::max(right, High(items[i].rect, true));
    }
    int rowCount = 0;
    std::vector<int> rowOf = DivideBands(list, items, false, rowCount);
    std::vector<std::vector<int>> rows(rowCount + 1);
    for (size_t k = 0; k < list.size(); k++)
        rows[rowOf[k]].push_back(list[k]);

    std::vector<int> placed;
    placed.reserve(list.size());
    bool leftToRight = true;
    for (const std::vector<int>& row : rows) {
        if (!row.empty()) {
            int colCount = 0;
            std::vector<int> colOf = DivideBands(row, items, true, colCount);
            std::vector<std::vector<int>> cols(colCount + 1);
            for (size_t k = 0; k < row.size(); k++)
                cols[colOf[k]].push_back(row[k]);
            if (leftToRight)
                for (const std::vector<int>& col : cols)
                    ChainColumn(col, leftToRight, items, placed);
            else
                for (auto it = cols.rbegin(); it != cols.rend(); ++it)
                    ChainColumn(*it, leftToRight, items, placed);
        }
        if (placed.empty()) {
            leftToRight = !leftToRight;
        } else {
            double x = items[placed.back()].end.x;
            leftToRight = !(std::fabs(x - right) <= std::fabs(x - left));
        }
    }
    list = placed;
}

} // namespace ringnest

void GetPropInOut(CRingArray& rings, CWordArray& levels, int* parents) {
    const int n = rings.GetRingNumbers();
    levels.RemoveAll();
    if (n == 0)
        return;
    std::vector<ringnest::PlaceItem> items = RingItems(rings, n);

    std::vector<int> cls;
    std::vector<int> order = ClassOrder(items, cls);
    if (order.empty() || !FindParents(rings, items, order, &cls, parents)) {
        order = SelectionOrder(items);
        FindParents(rings, items, order, nullptr, parents);
    }

    // Parents come before their children in the size order, so each parent's depth is final when used.
    std::vector<int> depth(n, 0);
    for (int i : order)
        if (parents[i] >= 0)
            depth[i] = depth[parents[i]] + 1;
    levels.SetSize(n);
    for (int i = 0; i < n; i++)
        levels[i] = (WORD)depth[i];
}

void SortRingIntoOut(CRingArray& out, CRingArray& in, CWordArray& attributes, int firstAttribute,
                     CWordArray& levels, int* parents) {
    const int n = std::min((int)levels.GetSize(), in.GetRingNumbers());
    if (n <= 0)
        return;
    std::vector<ringnest::PlaceItem> items = RingItems(in, n);

    // Parents as given, with out-of-range entries and cycles taken as no parent.
    std::vector<int> par(n);
    for (int i = 0; i < n; i++)
        par[i] = (parents[i] >= 0 && parents[i] < n && parents[i] != i) ? parents[i] : -1;
    std::vector<char> rooted(n, 0);
    std::vector<int> path;
    for (int i = 0; i < n; i++) {
        path.clear();
        int c = i;
        while (c >= 0 && !rooted[c] && (int)path.size() <= n)
            path.push_back(c), c = par[c];
        if (c >= 0 && !rooted[c])
            par[i] = -1, rooted[i] = 1;
        else
            for (int p : path)
                rooted[p] = 1;
    }
    std::vector<std::vector<int>> kids(n);
    std::vector<int> list;
    for (int i = 0; i < n; i++) {
        if (par[i] < 0)
            list.push_back(i);
        else
            kids[par[i]].push_back(i);
    }
    ringnest::PlaceClosedRings(list, items);

    std::vector<char> placed(n, 0);
    for (size_t i = 0; i < list.size();) {
        const int r = list[i];
        if (!placed[r]) {
            placed[r] = 1;
            if (!kids[r].empty()) {
                std::vector<int> inner = kids[r];
                ringnest::PlaceClosedRings(inner, items);
                list.insert(list.begin() + (std::ptrdiff_t)i, inner.begin(), inner.end());
                continue;
            }
        }
        i++;
    }

    CFigureArray figs(WORK_FIGURE_BLOCK);
    std::vector<int> pos(n), oldLevels(n);
    for (int k = 0; k < n; k++) {
        pos[list[k]] = k;
        oldLevels[k] = levels[k];
        in.GetRing(figs, list[k]);
        out.AddNewRing(figs);
    }
    std::vector<int> newPar(n);
    for (int k = 0; k < n; k++) {
        levels[k] = (WORD)oldLevels[list[k]];
        newPar[k] = par[list[k]] >= 0 ? pos[par[list[k]]] : -1;
        parents[k] = newPar[k];
    }

    // Region numbers go into the entries this call appends.
    const INT_PTR base = attributes.GetSize();
    for (int k = 0; k < n; k++)
        attributes.Add((WORD)firstAttribute);
    std::vector<std::vector<int>> newKids(n);
    for (int k = 0; k < n; k++)
        if (newPar[k] >= 0)
            newKids[newPar[k]].push_back(k);
    int number = firstAttribute;
    for (int k = 0; k < n; k++) {
        if (levels[k] % 2 != 0)
            continue;
        attributes[base + k] = (WORD)number;
        for (int j : newKids[k])
            attributes[base + j] = (WORD)number;
        number++;
    }
}

void SortbyNearDist(CRingArray& rings) {
    const int n = rings.GetRingNumbers();
    if (n == 0)
        return;
    std::vector<ringnest::PlaceItem> items = RingItems(rings, n);
    std::vector<int> list;
    for (int i = 0; i < n; i++)
        if (rings.GetRingFigureNumber(i) > 0)
            list.push_back(i);

    CRingArray sorted;
    CFigureArray figs(WORK_FIGURE_BLOCK);
    if (rings.IsClose()) {
        ringnest::PlaceClosedRings(list, items);
        for (int i : list) {
            rings.GetRing(figs, i);
            sorted.AddNewRing(figs);
        }
    } else {
        CDRect bounds = rings.GetOutRect();
        CDPoint current(bounds.left, bounds.bottom);
        std::vector<char> taken(n, 0);
        for (size_t round = 0; round < list.size(); round++) {
            int best = -1;
            bool reverse = false;
            double bestDist = 0;
            for (int i : list) {
                if (taken[i])
                    continue;
                double ds = Dist(current, items[i].start);
                if (best < 0 || ds < bestDist)
                    best = i, bestDist = ds, reverse = false;
                double de = Dist(current, items[i].end);
                if (de < bestDist)
                    best = i, bestDist = de, reverse = true;
            }
            taken[best] = 1;
            rings.GetRing(figs, best);
            if (reverse)
                ReverseFigureArray(figs);
            sorted.AddNewRing(figs);
            current = figs.GetAt(figs.GetSizes() - 1).pt[3];
        }
    }
    rings.RemoveAll();
    rings.Add(sorted);
}
