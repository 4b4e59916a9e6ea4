// Arc recognition on polylines, shared by the move attributes and the line combination of the Bezier
// conversion. Internal to the library.
#pragma once

#include <cstdint>
#include <vector>

namespace routemath {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec3 a);

struct ArcFitOptions {
    double tolerance = 0;      // mm: every point of a run lies this close to its circle
    double maxSweep = 0;       // radians: the largest sweep of one run; 0 for no limit
    bool chordsWithin = false; // every chord, not only its ends, lies within the tolerance
    bool exactEnds = false;    // the circle passes exactly through the first and last point of each run
};

// Points first .. last (at least four) lie on one circle: centre, radius, and the unit normal about which
// the run turns counter-clockwise.
struct ArcRun {
    int first = 0;
    int last = 0;
    Vec3 centre;
    double radius = 0;
    Vec3 normal;
};

// The arcs of the polyline, in point order; consecutive runs may share an end point. joinable[i] (one per
// segment, segment i from point i to point i + 1) is false where segment i may not continue the arc of
// segment i - 1; an empty vector joins everything.
std::vector<ArcRun> FindArcRuns(const std::vector<Vec3>& points, const std::vector<uint8_t>& joinable,
                                const ArcFitOptions& options);

} // namespace routemath
