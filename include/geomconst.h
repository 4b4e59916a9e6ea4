// The geometry library's numeric conventions, stated once.
//
// Every equality of coordinates, zero test and snap of an angle to a quarter turn uses one absolute
// tolerance. The circle constants are the rounded values the stored drawings and the controllers were
// made with; using the exact ones would move angle borders and change results.
#pragma once

// Absolute tolerance of coordinates, lengths, zero tests and angle snaps (mm or radians).
constexpr double GEOM_EPS = 0.00001;

// Rounded circle constants (radians).
constexpr double GEOM_PI = 3.14159265;
constexpr double GEOM_HALF_PI = 1.570796325;
constexpr double GEOM_THREE_HALF_PI = 4.712388975;
constexpr double GEOM_TWO_PI = 6.2831853;
