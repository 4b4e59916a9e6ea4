// Small station jobs for converting on every machine: a square, a circle, a text and the sample job, as
// move records, with the points each one must pass.
#pragma once

#include "stationjobbuild.h"

#include <cmath>
#include <string>
#include <vector>

struct GridPoint {
    double x, y, z; // mm, the job's own heights
};

struct GridJob {
    std::string name;
    std::vector<tagMOVESTRUCT> moves;
    std::vector<GridPoint> corners; // points the tool passes, in order (cut points only)
    double smoothing = 0;           // mm; 0 keeps smoothing off

    void Rapid(double x, double y, double z) { moves.push_back(StationMove(MOVESTRUCT_RAPID, x, y, z)); }
    void Feed(double x, double y, double z, bool corner = true) {
        moves.push_back(StationMove(MOVESTRUCT_FEED, x, y, z));
        if (corner)
            corners.push_back({x, y, z});
    }
    // Reached at `travel`, plunged to `depth`, cut through the points, left upwards.
    void Shape(const std::vector<std::pair<double, double>>& pts, double depth, double travel,
               bool corners = true) {
        Rapid(pts[0].first, pts[0].second, travel);
        Feed(pts[0].first, pts[0].second, depth);
        for (size_t i = 1; i < pts.size(); ++i)
            Feed(pts[i].first, pts[i].second, depth, corners);
        Rapid(pts.back().first, pts.back().second, travel);
    }
};

inline std::vector<std::pair<double, double>> GridArc(double cx, double cy, double r, double from, double to,
                                                      int chords) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i <= chords; ++i) {
        const double a = from + (to - from) * i / chords;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

inline std::vector<GridJob> GridJobs() {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<GridJob> jobs;

    GridJob square;
    square.name = "square";
    square.Shape({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, -1, 2);
    jobs.push_back(square);

    GridJob circle;
    circle.name = "circle";
    circle.Shape(GridArc(20, 5, 5, 0, 2 * kPi, 72), -0.5, 2);
    jobs.push_back(circle);

    // "IO." engraved 0.2 mm deep with smoothing on: the I a stroke, the O a ring of 0.1 mm chords that
    // smoothing fits and flattens again, the full stop a plunge of 0.05 mm; the travels at 1 mm.
    GridJob text;
    text.name = "text";
    text.smoothing = 0.01;
    text.Shape({{0, 0}, {0, 6}}, -0.2, 1);
    text.Shape(GridArc(5, 3, 2, 0, 2 * kPi, 126), -0.2, 1, false);
    text.Rapid(9, 0, 1);
    text.Feed(9, 0, -0.05);
    text.Rapid(9, 0, 1);
    jobs.push_back(text);

    // The sample job of the station's demonstrations: a 40 mm square, a triangle and a circle of 15 mm
    // radius in 36 chords, each cut at Z 0 from the travel height 5, then back to the origin.
    GridJob sample;
    sample.name = "sample";
    sample.Shape({{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}}, 0, 5);
    sample.Shape({{70, 10}, {110, 10}, {90, 45}, {70, 10}}, 0, 5);
    sample.Shape(GridArc(150, 30, 15, 0, 2 * kPi, 36), 0, 5);
    sample.Rapid(0, 0, 5);
    jobs.push_back(sample);
    return jobs;
}
