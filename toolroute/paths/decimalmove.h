// A path's places moved on the decimals of place and offset (MovedOnDecimals). The blank placement moves
// every path to a corner of the work before a job is written and back after it: a place on a unit's half
// lands on the half, so that the job's rounding gives the unit the drawing names (a binary 297 - 243.8 is
// 53.19999999999999, a unit short when truncated to 1/40 mm).
//
// The move back on the decimals returns a place that is a short decimal to itself, but not every place
// is one: a compensated cut's offset corner or an arc's inner points came back a unit in the last place
// off, and a drawing written as a job was no longer the file it was. So the blank
// placement keeps what it moved (Kept, path by path): while a Keeping lives, every move of this thread
// records each value it changes, in the order the path's MoveEle visits them; the move back (Keeping with
// back set) gives each place that still lies where the move put it its value from before, bit for bit. A
// place changed in between (or a move back by another offset) is moved back on the decimals.
#pragma once

#include "decimalplace.h"
#include "drect.h"
#include "figurearray.h"
#include "ringarray.h"

#include <cstring>
#include <vector>

namespace decimalmove {

// The values one path's move changed, in the order it changed them: coordinates, and whole figures of
// rings.
struct Kept {
    std::vector<double> values;
    std::vector<tagFIGURE> figures;
    size_t nextValue = 0, nextFigure = 0; // the move back's place in them
    bool back = false;                    // false: the move records; true: the move back takes
};

// The record the moves of this thread keep into or take from; null: moves on the decimals alone.
inline thread_local Kept* t_kept = nullptr;

// While it lives, the moves of this thread record into kept (back false) or take from it (back true).
class Keeping {
public:
    Keeping(Kept& kept, bool back) : m_was(t_kept) {
        kept.back = back;
        kept.nextValue = kept.nextFigure = 0;
        t_kept = &kept;
    }
    ~Keeping() { t_kept = m_was; }
    Keeping(const Keeping&) = delete;
    Keeping& operator=(const Keeping&) = delete;

private:
    Kept* m_was;
};

// v moved by offset (see above).
inline double Moved(double v, double offset) {
    Kept* kept = t_kept;
    if (kept == nullptr)
        return MovedOnDecimals(v, offset);
    if (!kept->back) {
        kept->values.push_back(v);
        return MovedOnDecimals(v, offset);
    }
    if (kept->nextValue < kept->values.size()) {
        const double before = kept->values[kept->nextValue++];
        const double there = MovedOnDecimals(before, -offset);
        if (std::memcmp(&there, &v, sizeof v) == 0)
            return before;
    }
    return MovedOnDecimals(v, offset);
}

// A ring's figure moved by (dx, dy) as PlaceOnDecimals moves it (see above).
inline tagFIGURE MovedFigure(const tagFIGURE& f, double dx, double dy) {
    Kept* kept = t_kept;
    if (kept != nullptr && !kept->back)
        kept->figures.push_back(f);
    else if (kept != nullptr && kept->nextFigure < kept->figures.size()) {
        const tagFIGURE before = kept->figures[kept->nextFigure++];
        const tagFIGURE there = PlacedOnDecimals(before, -dx, -dy, false);
        if (std::memcmp(&there, &f, sizeof f) == 0)
            return before;
    }
    return PlacedOnDecimals(f, dx, dy, false);
}

template <class P> void Place(P& p, double dx, double dy) {
    p.x = Moved(p.x, dx);
    p.y = Moved(p.y, dy);
}

// Every place of an array of points (x, y; a z stays).
template <class A> void Places(A& points, double dx, double dy) {
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        Place(points[i], dx, dy);
}

inline void Rect(CDRect& r, double dx, double dy) {
    r.left = Moved(r.left, dx);
    r.right = Moved(r.right, dx);
    r.top = Moved(r.top, dy);
    r.bottom = Moved(r.bottom, dy);
}

// Every figure of every ring, all four points.
inline void Rings(CRingArray& rings, double dx, double dy) {
    if (t_kept == nullptr) {
        PlaceOnDecimals(rings, dx, dy, false);
        return;
    }
    for (int r = 0; r < rings.GetRingNumbers(); r++)
        for (int i = 0; i < rings.GetRingFigureNumber(r); i++)
            rings.SetFigure(r, i, MovedFigure(rings.GetFigure(r, i), dx, dy));
}

// A chain of lead figures as CFigureArray::MoveGraph moves it: points 0 and 3, and 1 and 2 of a figure that
// is not a line (a line's inner points are not places).
inline void Figures(CFigureArray& figures, double dx, double dy) {
    for (int i = 0; i < figures.GetSizes(); i++) {
        tagFIGURE f = figures.GetAt(i);
        for (int k = 0; k < 4; k++) {
            if (f.type == FIG_LINE && (k == 1 || k == 2))
                continue;
            CDPoint p = f.pt[k];
            Place(p, dx, dy);
            f.pt[k] = p;
        }
        figures.SetAt(f, i);
    }
}

} // namespace decimalmove
