// Guide lines and page split lines: direction 0 holds vertical lines (x positions), direction 1
// horizontal lines (y positions), each with a lock flag (0 or 1). Indexes are positions in the list of one
// direction, in the order the lines were added or set.
#pragma once

#include "drawoutput.h"
#include "recordkeep_api.h"

#include <vector>

class RECORDKEEP_API CHintLineSet {
public:
    CHintLineSet() = default;

    int GetHintLineNumber(int direction) const;
    // One line's position; 0 for an index outside the list.
    double GetHintLinePos(int index, int direction) const;
    // The hit test: the nearest line (either direction) closer to p than tolerance; direction, index and
    // locked receive it. 1 on a hit, else 0 with the arguments unchanged.
    int GetHintLinePos(const CDPoint& p, int& direction, int& index, int& locked, double tolerance) const;
    // All lines of one direction, positions and lock flags (the arrays are emptied first); returns the count.
    int GetHintLinePos(CArray<double, double>& positions, CWordArray& flags, int direction) const;
    // Moves one line; 0 for an index outside the list.
    int SetHintLinePos(double position, int index, int direction);
    // Replaces all lines of one direction; flags missing at the end count as 0.
    void SetHintLinePos(const CArray<double, double>& positions, const CWordArray& flags, int direction);
    int RemoveHintLine(int index, int direction);
    // Returns the new line's index.
    int AddNewHintLine(double position, int direction, int locked);
    void RemoveAll();

    // Moves p onto the nearest vertical line (x) and the nearest horizontal line (y) closer than distance;
    // returns 1 when x was moved, plus 2 when y was moved.
    int GetNearHintPoint(CDPoint& p, double distance) const;
    // The page borders of rect: xs receives rect.left, the x positions of the vertical lines strictly
    // inside it, rect.right, sorted and without repeats (ys the same in y). Returns the number of pages.
    int GetSplitPos(const CDRect& rect, CArray<double, double>& xs, CArray<double, double>& ys) const;
    int GetSplitNumber(const CDRect& rect) const;
    // The page of rect that holds p, counted row by row (smaller y first) from 0; -1 outside rect.
    int GetPagePos(const CDPoint& p, const CDRect& rect) const;
    // Every line across clip with the DC's raster operation, in a dotted pen of the colour.
    void Draw(CDC* dc, CDrawOutput* output, const CDRect& clip, COLORREF colour) const;
    // Sorts the positions ascending, each flag travelling with its position.
    static void Sort(CArray<double, double>& positions, CWordArray& flags);

    // Store: per direction an int32 count, then per line the position (double) and the lock flag (int32).
    // Load replaces the lines; a count beyond what the archive still holds throws CArchiveException and
    // leaves the set empty.
    void Serialize(CArchive& ar);

private:
    struct Line {
        double pos;
        int locked;
    };
    const std::vector<Line>* List(int direction) const;
    std::vector<Line>* List(int direction);
    std::vector<Line> m_lines[2];
};
