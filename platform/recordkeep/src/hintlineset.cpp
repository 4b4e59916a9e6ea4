// Guide lines and page split lines.
#include "hintlineset.h"

#include <algorithm>
#include <cmath>

// Direction 0 holds x positions, direction 1 y positions. Any other direction gives null, which
// the callers turn into their own empty or failed result.
const std::vector<CHintLineSet::Line>* CHintLineSet::List(int direction) const {
    return direction == 0 || direction == 1 ? &m_lines[direction] : nullptr;
}
std::vector<CHintLineSet::Line>* CHintLineSet::List(int direction) {
    return direction == 0 || direction == 1 ? &m_lines[direction] : nullptr;
}

int CHintLineSet::GetHintLineNumber(int direction) const {
    const auto* l = List(direction);
    return l ? (int)l->size() : 0;
}

// A bad index or direction gives 0.0, which a real line may also have; check against
// GetHintLineNumber first.
double CHintLineSet::GetHintLinePos(int index, int direction) const {
    const auto* l = List(direction);
    return l && index >= 0 && index < (int)l->size() ? (*l)[index].pos : 0.0;
}

// Finds the nearest line of both directions that is strictly closer than tolerance. With p (10,
// 20), tolerance 2 and lines x = 11.5 and y = 20.5, the first sets best to 1.5 and the second
// beats it with 0.5, so direction is 1. On a tie the earlier one stays, x before y. The out
// parameters are untouched when 0 is returned.
int CHintLineSet::GetHintLinePos(const CDPoint& p, int& direction, int& index, int& locked, double tolerance) const {
    double best = tolerance;
    int found = 0;
    for (int d = 0; d < 2; ++d) {
        const double v = d == 0 ? p.x : p.y;
        for (int i = 0; i < (int)m_lines[d].size(); ++i) {
            const double dist = std::fabs(m_lines[d][i].pos - v);
            if (dist < best) {
                best = dist, found = 1;
                direction = d, index = i, locked = m_lines[d][i].locked;
            }
        }
    }
    return found;
}

// Fills two parallel arrays; both are emptied even when the direction is bad.
int CHintLineSet::GetHintLinePos(CArray<double, double>& positions, CWordArray& flags, int direction) const {
    positions.RemoveAll();
    flags.RemoveAll();
    const auto* l = List(direction);
    if (!l)
        return 0;
    for (const Line& line : *l) {
        positions.Add(line.pos);
        flags.Add((WORD)line.locked);
    }
    return (int)l->size();
}

int CHintLineSet::SetHintLinePos(double position, int index, int direction) {
    auto* l = List(direction);
    if (!l || index < 0 || index >= (int)l->size())
        return 0;
    (*l)[index].pos = position;
    return 1;
}

// Replaces the whole list of one direction. Flags may be shorter than positions: lines beyond them
// are unlocked, and any nonzero flag becomes 1.
void CHintLineSet::SetHintLinePos(const CArray<double, double>& positions, const CWordArray& flags, int direction) {
    auto* l = List(direction);
    if (!l)
        return;
    l->clear();
    for (INT_PTR i = 0; i < positions.GetSize(); ++i)
        l->push_back({positions[i], i < flags.GetSize() ? (flags[i] ? 1 : 0) : 0});
}

// The indices of the lines after the removed one drop by one.
int CHintLineSet::RemoveHintLine(int index, int direction) {
    auto* l = List(direction);
    if (!l || index < 0 || index >= (int)l->size())
        return 0;
    l->erase(l->begin() + index);
    return 1;
}

// Appends without sorting, so indices already handed out stay valid.
int CHintLineSet::AddNewHintLine(double position, int direction, int locked) {
    auto* l = List(direction);
    if (!l)
        return -1;
    l->push_back({position, locked ? 1 : 0});
    return (int)l->size() - 1;
}

void CHintLineSet::RemoveAll() {
    m_lines[0].clear();
    m_lines[1].clear();
}

// Snaps x and y independently, each to its nearest line closer than distance. The result has bit 1
// for x and bit 2 for y. With distance 2, p (9, 30) and lines x = 10 and y = 35, p becomes (10,
// 30) and the result is 1.
int CHintLineSet::GetNearHintPoint(CDPoint& p, double distance) const {
    int result = 0;
    for (int d = 0; d < 2; ++d) {
        double& v = d == 0 ? p.x : p.y;
        double best = distance;
        const Line* near = nullptr;
        for (const Line& line : m_lines[d]) {
            const double dist = std::fabs(line.pos - v);
            if (dist < best)
                best = dist, near = &line;
        }
        if (near) {
            v = near->pos;
            result |= d == 0 ? 1 : 2;
        }
    }
    return result;
}

namespace {

void Borders(CArray<double, double>& out, const std::vector<double>& lines, double lo, double hi) {
    std::vector<double> v;
    for (double p : lines)
        if (p > lo + GEOM_EPS && p < hi - GEOM_EPS)
            v.push_back(p);
    std::sort(v.begin(), v.end());
    out.RemoveAll();
    out.Add(lo);
    for (double p : v)
        if (p - out[out.GetSize() - 1] > GEOM_EPS)
            out.Add(p);
    out.Add(hi);
}

} // namespace

// Returns the number of pieces, one less than the borders on each axis, multiplied. Two x lines
// and one y line inside the rectangle give 4 and 3 borders, so 3 * 2 = 6.
int CHintLineSet::GetSplitPos(const CDRect& rect, CArray<double, double>& xs, CArray<double, double>& ys) const {
    CDRect r(rect);
    r.NormalizeRect();
    std::vector<double> v[2];
    for (int d = 0; d < 2; ++d)
        for (const Line& line : m_lines[d])
            v[d].push_back(line.pos);
    Borders(xs, v[0], r.left, r.right);
    Borders(ys, v[1], r.top, r.bottom);
    return (int)(xs.GetSize() - 1) * (int)(ys.GetSize() - 1);
}

int CHintLineSet::GetSplitNumber(const CDRect& rect) const {
    CArray<double, double> xs, ys;
    return GetSplitPos(rect, xs, ys);
}

// Numbers the pieces row by row from 0, or gives -1 outside. A point on a shared line belongs to
// the next piece: with borders 0, 50, 100 both ways, (50, 70) is column 1, row 1, so 1 * 2 + 1 =
// 3. The loops stop at the last piece, which keeps the far edge in it.
int CHintLineSet::GetPagePos(const CDPoint& p, const CDRect& rect) const {
    CArray<double, double> xs, ys;
    GetSplitPos(rect, xs, ys);
    if (p.x < xs[0] - GEOM_EPS || p.x > xs[xs.GetSize() - 1] + GEOM_EPS || p.y < ys[0] - GEOM_EPS ||
        p.y > ys[ys.GetSize() - 1] + GEOM_EPS)
        return -1;
    int col = 0, row = 0;
    while (col < xs.GetSize() - 2 && p.x >= xs[col + 1])
        ++col;
    while (row < ys.GetSize() - 2 && p.y >= ys[row + 1])
        ++row;
    return row * (int)(xs.GetSize() - 1) + col;
}

void CHintLineSet::Draw(CDC* dc, CDrawOutput* output, const CDRect& clip, COLORREF colour) const {
    if (!dc || !output)
        return;
    CPen pen;
    pen.CreatePen(PS_DOT, 0, colour);
    CPen* old = dc->SelectObject(&pen);
    for (const Line& line : m_lines[0])
        output->DrawLine(dc, clip, CDPoint(line.pos, clip.top), CDPoint(line.pos, clip.bottom));
    for (const Line& line : m_lines[1])
        output->DrawLine(dc, clip, CDPoint(clip.left, line.pos), CDPoint(clip.right, line.pos));
    // The pen must leave the device context before its destructor deletes it.
    dc->SelectObject(old);
}

void CHintLineSet::Sort(CArray<double, double>& positions, CWordArray& flags) {
    std::vector<std::pair<double, WORD>> v;
    for (INT_PTR i = 0; i < positions.GetSize(); ++i)
        v.push_back({positions[i], i < flags.GetSize() ? flags[i] : (WORD)0});
    // Each flag travels with its position, and the stable sort keeps lines at equal places in
    // their order.
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    positions.RemoveAll();
    flags.RemoveAll();
    for (const auto& e : v) {
        positions.Add(e.first);
        flags.Add(e.second);
    }
}

void CHintLineSet::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        for (int d = 0; d < 2; ++d) {
            ar << (int)m_lines[d].size();
            for (const Line& line : m_lines[d])
                ar << line.pos << line.locked;
        }
        return;
    }
    // Reading fills local lists and moves them in only once both directions are complete; a
    // failure leaves the set empty and passes the exception on.
    RemoveAll();
    std::vector<Line> lines[2];
    try {
        for (int d = 0; d < 2; ++d) {
            int n = 0;
            ar >> n;
            if (n < 0)
                AfxThrowArchiveException(CArchiveException::badIndex);
            // 12 bytes a line, 8 for the position and 4 for the flag, checked before a count from
            // the file drives the loop.
            ar.CheckBytesLeft((ULONGLONG)n * 12);
            for (int i = 0; i < n; ++i) {
                Line line{};
                ar >> line.pos >> line.locked;
                line.locked = line.locked ? 1 : 0;
                lines[d].push_back(line);
            }
        }
    } catch (...) {
        RemoveAll();
        throw;
    }
    m_lines[0] = std::move(lines[0]);
    m_lines[1] = std::move(lines[1]);
}
