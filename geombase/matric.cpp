// CMatric, its builders, and points and rectangles transformed by a matrix.
//
// Reverse is Gauss-Jordan elimination on the matrix beside the identity: per column, a pivot within
// GEOM_EPS of zero is replaced by the first row below whose entry exceeds GEOM_EPS (no search for the
// largest), the pivot row is scaled to 1 and eliminated from every other row. No usable pivot means the
// matrix is singular and it stays unchanged.
#include "matric.h"
#include "drect.h"
#include "quarterturn.h"

#include <cmath>
#include <algorithm>
#include <utility>

// Builds 2D transforms as small square matrices and applies them to points and rectangles. A point
// is treated as the row (x, y, 1) on the left of the matrix, so offsets sit in the third row and
// in a product A * B the transform A acts first. The builders about a point or line rely on that
// order: they chain an offset to the origin, a base transform and the offset back. Rectangles go
// through the point product corner by corner.
static bool ValidDimension(int n) { return n >= 1 && n <= 3; }

CMatric::CMatric(int n) : m_dimension(ValidDimension(n) ? n : 3), m_data{} {
    for (int i = 0; i < m_dimension; i++)
        m_data[i * m_dimension + i] = 1.0;
}

// A null pointer or a size outside 1 to 3 leaves the 3x3 identity from the delegated constructor.
// Otherwise values must hold n * n numbers, row by row.
CMatric::CMatric(const double* values, int n) : CMatric(3) {
    if (!ValidDimension(n) || values == nullptr)
        return;
    m_dimension = n;
    // Slots past n * n are cleared because the delegated constructor left ones there: for n = 2,
    // slots 4 and 8.
    for (int i = 0; i < 9; i++)
        m_data[i] = i < n * n ? values[i] : 0.0;
}

// Only the dimension changes; the stored numbers keep their slots and are not repacked for the new
// row length.
void CMatric::SetDimision(int n) {
    if (ValidDimension(n))
        m_dimension = n;
}

CMatric CMatric::operator+(const CMatric& m) const {
    CMatric out(m.m_dimension);
    for (int r = 0; r < m.m_dimension; r++)
        for (int c = 0; c < m.m_dimension; c++)
            out.SetData(r, c, GetData(r, c) + m.GetData(r, c));
    return out;
}

CMatric CMatric::operator-(const CMatric& m) const {
    CMatric out(m.m_dimension);
    for (int r = 0; r < m.m_dimension; r++)
        for (int c = 0; c < m.m_dimension; c++)
            out.SetData(r, c, GetData(r, c) - m.GetData(r, c));
    return out;
}

void CMatric::operator+=(const CMatric& m) {
    // Only the block common to both sizes changes: adding a 2x2 to a 3x3 leaves the third row and
    // column as they were.
    int n = std::min(m_dimension, m.m_dimension);
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
            SetData(r, c, GetData(r, c) + m.GetData(r, c));
}

void CMatric::operator-=(const CMatric& m) {
    int n = std::min(m_dimension, m.m_dimension);
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
            SetData(r, c, GetData(r, c) - m.GetData(r, c));
}

CMatric CMatric::operator*(const CMatric& m) const {
    CMatric out(m.m_dimension);
    for (int r = 0; r < m.m_dimension; r++)
        for (int c = 0; c < m.m_dimension; c++) {
            double s = 0;
            for (int k = 0; k < m.m_dimension; k++)
                s += GetData(r, k) * m.GetData(k, c);
            out.SetData(r, c, s);
        }
    return out;
}

void CMatric::operator*=(const CMatric& m) {
    // The whole product is formed first, since writing entries in place would spoil ones still
    // needed for later sums.
    CMatric p = *this * m;
    for (int r = 0; r < m_dimension; r++)
        for (int c = 0; c < m_dimension; c++)
            SetData(r, c, p.GetData(r, c));
}

CMatric CMatric::operator*(double k) const {
    CMatric out(*this);
    out *= k;
    return out;
}

void CMatric::operator*=(double k) {
    for (double& v : m_data)
        v *= k;
}

BOOL CMatric::IsNormal() const {
    for (int r = 0; r < m_dimension; r++)
        for (int c = 0; c < m_dimension; c++)
            if (std::fabs(GetData(r, c) - (r == c ? 1.0 : 0.0)) > GEOM_EPS)
                return 0;
    return 1;
}

BOOL CMatric::Reverse() {
    const int n = m_dimension;
    // Sized for n = 3; a smaller matrix uses only the first 2 * n columns, with the identity
    // starting at column n.
    double w[3][6] = {};
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++)
            w[r][c] = GetData(r, c);
        w[r][n + r] = 1.0;
    }
    for (int i = 0; i < n; i++) {
        if (std::fabs(w[i][i]) < GEOM_EPS) {
            int j = i + 1;
            // The negated test also passes over NaN entries, which a plain "<=" would accept as a
            // pivot.
            while (j < n && !(std::fabs(w[j][i]) > GEOM_EPS))
                j++;
            if (j == n)
                return 0;
            for (int c = 0; c < 2 * n; c++)
                std::swap(w[i][c], w[j][c]);
        }
        // The pivot is copied because the loop overwrites w[i][i] with 1, and later columns would
        // then be divided by 1.
        double p = w[i][i];
        for (int c = 0; c < 2 * n; c++)
            w[i][c] /= p;
        for (int j = 0; j < n; j++) {
            if (j == i)
                continue;
            double f = w[j][i] / w[i][i];
            for (int c = 0; c < 2 * n; c++)
                w[j][c] -= f * w[i][c];
        }
    }
    // The right half now holds the inverse. Writing it back only here is what keeps a singular
    // matrix intact.
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
            SetData(r, c, w[r][n + c]);
    return 1;
}

static CMatric Rows(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    const double v[9] = {a, b, c, d, e, f, g, h, i};
    return CMatric(v, 3);
}

CMatric GetOffsetMatric(double dx, double dy) { return Rows(1, 0, 0, 0, 1, 0, dx, dy, 1); }

CMatric GetOffsetMatric(const CDPoint& d) { return GetOffsetMatric(d.x, d.y); }

// Quarter turns (and so the mirrors in upright lines built on them) are exact.
CMatric GetBaseRotateMatric(double t) {
    double c, s;
    GetTurnCosSin(t, c, s);
    // With c = 0 and s = 1, the point (1, 0) goes to (0, -1), the opposite sense to Turn in
    // rectclip.cpp.
    return Rows(c, -s, 0, s, c, 0, 0, 0, 1);
}

CMatric GetRotateMatric(double cx, double cy, double t) {
    return GetOffsetMatric(-cx, -cy) * GetBaseRotateMatric(t) * GetOffsetMatric(cx, cy);
}

CMatric GetRotateMatric(const CDPoint& c, double t) { return GetRotateMatric(c.x, c.y, t); }

CMatric GetMirrorXAxleMatric() { return Rows(1, 0, 0, 0, -1, 0, 0, 0, 1); }

CMatric GetMirrorYAxleMatric() { return Rows(-1, 0, 0, 0, 1, 0, 0, 0, 1); }

CMatric GetMirrorMatric(const CDPoint& p1, const CDPoint& p2) {
    // Turning by a lays the line on the x axis, where mirroring just negates y. For the line from
    // (0, 0) to (1, 1), the point (1, 0) ends at (0, 1). Equal points give a = 0, a horizontal
    // mirror line through p1.
    double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
    return GetOffsetMatric(-p1.x, -p1.y) * GetBaseRotateMatric(a) * GetMirrorXAxleMatric() *
           GetBaseRotateMatric(-a) * GetOffsetMatric(p1);
}

CMatric GetBaseStretchMatric(double sx, double sy) { return Rows(sx, 0, 0, 0, sy, 0, 0, 0, 1); }

// The point b stays fixed: with b.x = 2 and sx = 3, x = 5 becomes 3, then 9, then 11. A zero
// factor makes a matrix that Reverse refuses.
CMatric GetStretchMatric(const CDPoint& b, double sx, double sy) {
    return GetOffsetMatric(-b.x, -b.y) * GetBaseStretchMatric(sx, sy) * GetOffsetMatric(b);
}

// Gives x + kx * y and y + ky * x, so kx stands in the second row. The matrix is singular when kx
// * ky is 1.
CMatric GetBaseKrewMatric(double kx, double ky) { return Rows(1, ky, 0, kx, 1, 0, 0, 0, 1); }

CMatric GetKrewmatric(const CDPoint& b, double kx, double ky) {
    return GetOffsetMatric(-b.x, -b.y) * GetBaseKrewMatric(kx, ky) * GetOffsetMatric(b);
}

// The third column is not read and nothing is divided by it, so scaling a whole matrix by 2 simply
// doubles the resulting point.
CDPoint CDPoint::operator*(const CMatric& m) const {
    return CDPoint(x * m.GetData(0, 0) + y * m.GetData(1, 0) + m.GetData(2, 0),
                   x * m.GetData(0, 1) + y * m.GetData(1, 1) + m.GetData(2, 1));
}

void CDPoint::operator*=(const CMatric& m) { *this = *this * m; }

// The result is the upright box around the four moved corners, so turning back need not restore
// the rectangle: a square from -1 to 1 turned by 45 degrees reaches about 1.414, and turned back
// reaches 2.
void CDRect::operator*=(const CMatric& m) {
    // All corners are computed before any side is overwritten, as each one reads the old sides.
    const CDPoint corners[4] = {CDPoint(left, top) * m, CDPoint(left, bottom) * m, CDPoint(right, top) * m,
                                CDPoint(right, bottom) * m};
    // Starting from a moved corner rather than from zero keeps the origin out of the box, and the
    // comparisons leave left <= right and top <= bottom even after a mirror.
    left = right = corners[0].x;
    top = bottom = corners[0].y;
    for (const CDPoint& p : corners) {
        if (p.x < left)
            left = p.x;
        if (p.x > right)
            right = p.x;
        if (p.y < top)
            top = p.y;
        if (p.y > bottom)
            bottom = p.y;
    }
}
