// The pieces of the rings a set holds unindexed (added in place by AddPlainRing), as the scan of such a set
// (ScanLazyRings) reads them.
//
// AddPlainRing makes them for each ring it adds while the ring's figures are still at hand, so that a set
// filled and hatched once reads its figures once; the scan reads them from the figures instead whenever
// what they were made from has changed since (another ring, a figure written, the ring tables).
#pragma once

#include "graveringarray.h"
#include "ringcontainindex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The pieces as the index would hold them, in its order: lines from the low end to the high end (the heights
// of horizontal lines, their first end, apart in `flats`), and the parts of Beziers, for which `curves`
// holds, in the same order, which piece they are and the rest of what PieceCurve needs to cut them out (so
// that a set of lines needs no more than their ends). lowest and highest bound every end read, when any.
struct CGraveRingArray::LazyPieces {
    struct Line {
        CDPoint low, high;
    };
    struct Curve {
        double lowPara, highPara;
        int ring, figure;
        size_t piece;
    };
    ringcontain::ScratchVector<Line> pieces;
    ringcontain::ScratchVector<Curve> curves;
    ringcontain::ScratchVector<double> flats;
    double lowest = 0, highest = 0;
    bool any = false;

    // What kept pieces were made from: rings first .. end - 1 with these starts and figure counts (`rings`), the set's
    // figures as they stood at its modification count modCount.
    int first = 0, end = 0;
    struct RingEntry {
        DWORD start;
        WORD count;
    };
    ringcontain::ScratchVector<RingEntry> rings;
    unsigned long long modCount = 0;

    // The band while a ring is read (held apart so that it stays in registers).
    struct Band {
        double lowest, highest;
        bool any;
    };
    Band GetBand() const { return {lowest, highest, any}; }
    void SetBand(const Band& band) { lowest = band.lowest, highest = band.highest, any = band.any; }
    // Appends the pieces of one figure record, figure `figure` of ring `ring` (mark points have none), with
    // asLine taken as a line whatever its type.
    [[gnu::always_inline]] inline void AddFigure(const BYTE* record, int ring, int figure, Band& band,
                                                 bool asLine = false);
    // The same for a Bezier.
    void AddCurve(const BYTE* record, int ring, int figure, Band& band);
    // How far the tables reach, to take back what was appended since.
    struct Mark {
        size_t pieces, curves, flats;
        Band band;
    };
    Mark Here() const { return {pieces.size(), curves.size(), flats.size(), GetBand()}; }
    void Back(const Mark& mark) {
        pieces.resize(mark.pieces);
        curves.resize(mark.curves);
        flats.resize(mark.flats);
        SetBand(mark.band);
    }
    // Records ring `ring` (its start and count in the set) as read.
    void NoteRing(int ring, int start, int count) {
        rings.push_back(RingEntry{(DWORD)start, (WORD)count});
        end = ring + 1;
    }

    // Empties the tables (their room stays) to start again at ring `ring`.
    void Restart(int ring);
    // Appends the pieces of ring `ring` of the set; false (part appended) when its figures lie beyond the
    // set's figure array.
    bool AddRing(const CGraveRingArray& set, int ring);
    // Whether these are the pieces of the set's lazy rings as they stand.
    bool Matches(const CGraveRingArray& set) const;
};

inline void CGraveRingArray::LazyPieces::AddFigure(const BYTE* at, int ring, int figure, Band& band, bool asLine) {
    // The pieces' room about 4 KB ahead is asked for, for writing (a request past the room only goes unused).
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(pieces.data()) +
                                                     sizeof(Line) * pieces.size() + 4096),
                       1);
    INT16 type;
    std::memcpy(&type, at, sizeof type);
    if (asLine)
        type = FIG_LINE;
    if (type == FIG_BEZIER) {
        AddCurve(at, ring, figure, band);
        return;
    }
    // Other figures (mark points) are not indexed.
    if (type != FIG_LINE)
        return;
    CDPoint a, b;
    std::memcpy(&a, at + offsetof(tagFIGURE, pt), sizeof a);
    std::memcpy(&b, at + offsetof(tagFIGURE, pt) + 3 * sizeof(CDPoint), sizeof b);
    if (!band.any)
        band.lowest = band.highest = a.y, band.any = true;
    band.lowest = std::min(band.lowest, a.y);
    band.highest = std::max(band.highest, a.y);
    if (std::fabs(a.y - b.y) < GEOM_EPS) {
        flats.push_back(a.y);
        return;
    }
    band.lowest = std::min(band.lowest, b.y);
    band.highest = std::max(band.highest, b.y);
    pieces.push_back(a.y < b.y ? Line{a, b} : Line{b, a});
}
