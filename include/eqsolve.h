// Real roots of polynomials of degree 2 to 6 and small dense linear systems.
//
// Roots go to a caller-supplied array (room for as many roots as the degree); the functions return the
// number written. Degree 5 and 6 coefficient arrays list the highest power first. Linear systems are
// solved in place: the solution replaces the right-hand side.
#pragma once

#include "geombase_api.h"

// Tolerance of polynomial values, intervals and leading coefficients in the degree 5 and 6 code.
constexpr double GEOM_POLY_EPS = 1.0000000000000002e-8;

// a x^2 + b x + c = 0: 0, 1 or 2 roots.
GEOMBASE_API int GetRealAnswerOfTwoTimeEquation(double a, double b, double c, double* roots);
// a x^3 + b x^2 + c x + d = 0.
GEOMBASE_API int GetRealAnswerOfThreeTimeEquation(double a, double b, double c, double d, double* roots);
// x^3 + a x^2 + b x + c = 0: 1, 2 (a double root) or 3 roots.
GEOMBASE_API int GetRealAnswerOfThreeTimeEquation(double a, double b, double c, double* roots);
// x^4 + a x^3 + b x^2 + c x + d = 0.
GEOMBASE_API int GetRealAnswerOfFourTimeEquation(double a, double b, double c, double d, double* roots);
// Degree 5 (c[0..5]) and degree 6 (c[0..6], made monic in place) roots within [lo, hi], ascending.
GEOMBASE_API int GetAnswerofFiveEquation(double* c, double* roots, double lo, double hi);
GEOMBASE_API int GetAnswerofSixEquation(double* c, double* roots, double lo, double hi);
GEOMBASE_API double GetFiveEquationValue(double* c, double x);
GEOMBASE_API double GetSixEquationValue(double* c, double x);
// A root of the degree 5 or 6 polynomial between lo and hi by bisection.
GEOMBASE_API double GetAnswerbyTwoDivide(double* c, int degree, double lo, double hi);
GEOMBASE_API double pow_1_3(double x);
// Divides the n coefficients by c[0] unless c[0] is within GEOM_POLY_EPS of zero.
GEOMBASE_API void NormalCoefficient(double* c, int n);

// Linear systems m x = v; 1 when solved, 0 when singular.
GEOMBASE_API int GetAnswerofTwoElements(double m[2][2], double v[2]);
GEOMBASE_API int GetAnswerofThreeElements(double m[3][3], double v[3]);
GEOMBASE_API int GetAnswerofFourElements(double m[4][4], double v[4]);
