// Transform matrix and the builders of the standard transforms.
//
// A point is the row vector (x, y, 1) placed left of the matrix: x' = x m00 + y m10 + m20,
// y' = x m01 + y m11 + m21. The translation sits in the third row and the third column is not read, so
// the product A * B applies A first and then B. The rotation builders turn clockwise for a positive
// angle (CDPoint::GetRotate turns counter-clockwise).
//
// Storage: a dimension n (1..3) and nine doubles, element (row, col) at row * n + col. Changing the
// dimension does not move the doubles; positions at or beyond the dimension read as 0 and ignore writes.
// The record is kept raw in the matrix record collection, so it stays trivially copyable.
#pragma once

#include "dpoint.h"

#include <cstddef>
#include <cstdint>

class GEOMBASE_API CMatric {
public:
    int32_t m_dimension; // rows and columns, 1..3; offset 0
    double m_data[9];    // row-major with the dimension as row length; offset 8

    // Identity of dimension 3.
    CMatric() : CMatric(3) {}
    // Identity of dimension n; a dimension outside 1..3 gives dimension 3.
    explicit CMatric(int n);
    // Dimension n with n x n elements copied row by row; a dimension outside 1..3 gives the identity
    // of dimension 3 and reads nothing.
    CMatric(const double* values, int n);
    CMatric(const CMatric&) = default;
    CMatric& operator=(const CMatric&) = default;

    int GetDimision() const { return m_dimension; }
    // A dimension outside 1..3 is ignored.
    void SetDimision(int n);
    double GetData(int row, int col) const {
        return InRange(row, col) ? m_data[row * m_dimension + col] : 0.0;
    }
    void SetData(int row, int col, double value) {
        if (InRange(row, col))
            m_data[row * m_dimension + col] = value;
    }

    // Also bounds the dimension itself, so the element index provably stays inside the nine elements.
    bool InRange(int row, int col) const {
        return m_dimension >= 1 && m_dimension <= 3 && row >= 0 && col >= 0 && row < m_dimension &&
               col < m_dimension;
    }

    // Results have m's dimension; elements outside a matrix's dimension count as 0.
    CMatric operator+(const CMatric& m) const;
    CMatric operator-(const CMatric& m) const;
    // Changes the elements below both dimensions.
    void operator+=(const CMatric& m);
    void operator-=(const CMatric& m);
    // this x m, of m's dimension.
    CMatric operator*(const CMatric& m) const;
    // this = this x m, written back below this dimension.
    void operator*=(const CMatric& m);
    CMatric operator*(double k) const;
    void operator*=(double k);

    // The identity within tolerance.
    BOOL IsNormal() const;
    // Inverts in place by Gauss-Jordan elimination; 0 and unchanged when singular.
    BOOL Reverse();
};
static_assert(sizeof(CMatric) == 80 && offsetof(CMatric, m_data) == 8);

GEOMBASE_API CMatric GetOffsetMatric(double dx, double dy);
GEOMBASE_API CMatric GetOffsetMatric(const CDPoint& d);
// Turns clockwise by t about the origin.
GEOMBASE_API CMatric GetBaseRotateMatric(double t);
// Turns clockwise by t about (cx, cy).
GEOMBASE_API CMatric GetRotateMatric(double cx, double cy, double t);
GEOMBASE_API CMatric GetRotateMatric(const CDPoint& c, double t);
GEOMBASE_API CMatric GetMirrorXAxleMatric();
GEOMBASE_API CMatric GetMirrorYAxleMatric();
// Mirrors in the line through p1 and p2 (horizontal when they coincide).
GEOMBASE_API CMatric GetMirrorMatric(const CDPoint& p1, const CDPoint& p2);
GEOMBASE_API CMatric GetBaseStretchMatric(double sx, double sy);
GEOMBASE_API CMatric GetStretchMatric(const CDPoint& b, double sx, double sy);
// (x + kx y, ky x + y) about the origin.
GEOMBASE_API CMatric GetBaseKrewMatric(double kx, double ky);
GEOMBASE_API CMatric GetKrewmatric(const CDPoint& b, double kx, double ky);
