// Region ordering.
//
// SortRegion hands the rectangles to the travel order of closed rings, each rectangle starting and ending
// at its top left corner.
//
// OldSortRegion keeps the rectangles in rows of equal top (sorted by top); each row keeps two lists of its
// items, one by ascending left and one by descending right. Starting from the top left corner of all
// rectangles it repeatedly takes, over the rows near the current point, the nearest head of the lists in
// the current direction (only items whose top lies above the bottom of the first candidate compete), and
// turns towards the nearer side once the row it took from is used up. An item taken from one list stays
// in the other list marked used; such items are skipped at the head of a list, so a row entered from both
// sides still gives up every item.
#include "ringorder.h"
#include "ringnestplace.h"

#include "geomconst.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void RewriteIds(CWordArray& ids, const std::vector<int>& order) {
    std::vector<WORD> old(order.size());
    for (size_t k = 0; k < order.size(); k++)
        old[k] = ids[(INT_PTR)k];
    for (size_t k = 0; k < order.size(); k++)
        ids[(INT_PTR)k] = old[order[k]];
}

struct OrderItem {
    CDRect rect;
    int nextLeft = -1;  // next item of the row by ascending left
    int nextRight = -1; // next item of the row by descending right
    bool used = false;
};

struct OrderRow {
    double key; // the rectangles' top
    int leftHead = -1;
    int rightHead = -1;
};

// Inserts item i into a row list after every item that does not come after it.
void InsertSorted(std::vector<OrderItem>& items, int& head, int i, bool byLeft) {
    auto after = [&](int other) {
        return byLeft ? items[i].rect.left >= items[other].rect.left
                      : items[i].rect.right <= items[other].rect.right;
    };
    int* link = &head;
    while (*link >= 0 && after(*link))
        link = byLeft ? &items[*link].nextLeft : &items[*link].nextRight;
    int& next = byLeft ? items[i].nextLeft : items[i].nextRight;
    next = *link;
    *link = i;
}

// Drops used items from the head of a list; returns the head (-1 when the list is empty).
int UnusedHead(std::vector<OrderItem>& items, int& head, bool byLeft) {
    while (head >= 0 && items[head].used)
        head = byLeft ? items[head].nextLeft : items[head].nextRight;
    return head;
}

} // namespace

void SortRegion(CWordArray& ids, CDRect* rects) {
    const int n = (int)ids.GetSize();
    if (n < 2)
        return;
    std::vector<ringnest::PlaceItem> items(n);
    std::vector<int> order(n);
    for (int i = 0; i < n; i++) {
        items[i].rect = rects[i];
        items[i].start = items[i].end = CDPoint(rects[i].left, rects[i].top);
        order[i] = i;
    }
    ringnest::PlaceClosedRings(order, items);
    RewriteIds(ids, order);
}

void OldSortRegion(CWordArray& ids, CDRect* rects) {
    const int n = (int)ids.GetSize();
    if (n < 2)
        return;
    std::vector<OrderItem> items(n);
    std::vector<OrderRow> rows;
    CDRect all;
    for (int i = 0; i < n; i++) {
        items[i].rect = rects[i];
        items[i].rect.NormalizeRect();
        const CDRect& r = items[i].rect;
        if (i == 0)
            all = r;
        else
            all.SetRect(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                        std::max(all.bottom, r.bottom));
        auto it = std::lower_bound(rows.begin(), rows.end(), r.top,
                                   [](const OrderRow& row, double top) { return row.key < top - GEOM_EPS; });
        if (it == rows.end() || it->key > r.top + GEOM_EPS)
            it = rows.insert(it, OrderRow{r.top});
        InsertSorted(items, it->leftHead, i, true);
        InsertSorted(items, it->rightHead, i, false);
    }

    std::vector<int> order;
    order.reserve(n);
    CDPoint c(all.left, all.top);
    // The start: the nearest head of the left lists of the rows near the top, by |dx| + |dy|.
    {
        int bestRow = 0;
        auto manhattan = [&](int i) {
            return std::fabs(items[i].rect.left - c.x) + std::fabs(items[i].rect.top - c.y);
        };
        double best = manhattan(rows[0].leftHead);
        for (size_t r = 1; r < rows.size() && std::fabs(rows[r].key - c.y) <= best; r++) {
            double d = manhattan(rows[r].leftHead);
            if (d < best)
                best = d, bestRow = (int)r;
        }
        int chosen = rows[bestRow].leftHead;
        items[chosen].used = true;
        rows[bestRow].leftHead = items[chosen].nextLeft;
        order.push_back(chosen);
    }

    bool leftToRight = true;
    while ((int)order.size() < n) {
        int bestRow = -1;
        double best = 0, band = 0;
        for (size_t r = 0; r < rows.size(); r++) {
            int& head = leftToRight ? rows[r].leftHead : rows[r].rightHead;
            int i = UnusedHead(items, head, leftToRight);
            if (i < 0)
                continue;
            const CDRect& rect = items[i].rect;
            CDPoint p(leftToRight ? rect.left : rect.right, rect.top);
            double d = std::hypot(p.x - c.x, p.y - c.y);
            if (bestRow < 0) {
                bestRow = (int)r, best = d, band = rect.bottom;
            } else if (d < best && rect.top < band + GEOM_EPS) {
                bestRow = (int)r, best = d, band = std::min(band, rect.bottom);
            }
            if (rows[r].key - c.y > best)
                break;
        }
        if (bestRow < 0)
            break; // every row is used up
        int& head = leftToRight ? rows[bestRow].leftHead : rows[bestRow].rightHead;
        int chosen = head;
        items[chosen].used = true;
        head = leftToRight ? items[chosen].nextLeft : items[chosen].nextRight;
        c = CDPoint(items[chosen].rect.left, items[chosen].rect.top);
        order.push_back(chosen);
        if (UnusedHead(items, head, leftToRight) < 0) {
            double toLeft = std::fabs(c.x - all.left), toRight = std::fabs(c.x - all.right);
            if (!leftToRight && toLeft < toRight)
                leftToRight = true;
            else if (leftToRight && toRight < toLeft)
                leftToRight = false;
        }
    }
    RewriteIds(ids, order);
}
