// Arc attributes of move polylines: what the planners rely on (one record per point, the on-arc bit with
// the right radius inside arcs, the corner bit everywhere else).
#include "routemath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

typedef CArray<C3DDPoint, C3DDPoint&> CPointArray;

// Plain coordinates for building test shapes; AddArc and AddLine push every point with z at 0.
struct Pt {
    double x, y, z;
};

// Points of an arc of radius r about (cx, cy), from angle a0 sweeping by `sweep` in `steps` chords.
void AddArc(std::vector<Pt>& pts, double cx, double cy, double r, double a0, double sweep, int steps,
            bool skipFirst) {
    // Without skipFirst the arc adds steps + 1 points. With it the start is left out, because the
    // point already at the end of pts stands there and a second copy would be a duplicate.
    for (int k = skipFirst ? 1 : 0; k <= steps; ++k) {
        // A negative sweep runs the arc clockwise.
        const double a = a0 + sweep * k / steps;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
}

// Needs at least one point in pts, since the line starts at the last one. That start is not added
// again: from (1, 2) to (31, 12) in 9 steps adds 9 points, giving 10 in all.
void AddLine(std::vector<Pt>& pts, Pt to, int steps) {
    // A copy, not a reference: push_back may move the vector's storage while the loop still reads
    // the start.
    const Pt from = pts.back();
    for (int k = 1; k <= steps; ++k)
        pts.push_back({from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps, 0});
}

// Runs SetLineCurveAttr on a shape with one flag for each point; points past the end of flags get
// flag 1, so a test without flags has no flag change.
CPtLineCurveAttrArray Attributes(const std::vector<Pt>& pts, const std::vector<WORD>& flags = {},
                                 int splitAtFlags = 1) {
    CPointArray points;
    CWordArray wflags;
    for (const Pt& p : pts) {
        // Add takes a non-const reference in this array type, so the point needs a named variable.
        C3DDPoint q(p.x, p.y, p.z);
        points.Add(q);
    }
    for (size_t i = 0; i < pts.size(); ++i)
        wflags.Add(i < flags.size() ? flags[i] : WORD(1));
    CPtLineCurveAttrArray attrs;
    SetLineCurveAttr(attrs, points, wflags, splitAtFlags);
    return attrs;
}

// Expected marks per point: 'a' on-arc only, 'c' corner only, 'j' both (two arcs meet).
std::string Marks(const CPtLineCurveAttrArray& attrs) {
    std::string s;
    for (INT_PTR i = 0; i < attrs.GetSize(); ++i) {
        // Other bits in nAttr are masked off and cannot change the mark.
        const uint8_t b = attrs[i].nAttr & (LINECURVE_CORNER | LINECURVE_ONARC);
        s += b == LINECURVE_ONARC ? 'a' : b == LINECURVE_CORNER ? 'c' : b ? 'j' : '-';
    }
    return s;
}

struct ShapeCase {
    const char* name;
    std::function<std::vector<Pt>()> build;
    std::string marks; // expected marks, point by point
    double radius;     // expected radius of the on-arc points (0: none expected)
};

TEST(LineCurveAttr, ShapesAreMarkedAsThePlannersNeed) {
    const ShapeCase cases[] = {
        {"three quarters of a circle",
         [] {
             // Nine chords of 30 degrees give 10 points: the two ends are corners and the 8
             // between lie on the arc.
             std::vector<Pt> p;
             AddArc(p, 10, 20, 25, 0.3, 1.5 * M_PI, 9, false);
             return p;
         },
         "c" + std::string(8, 'a') + "c", 25},
        {"small fine circle",
         [] {
             // A full turn in 40 chords gives 41 points. The first and last coincide, yet both are
             // expected as corners.
             std::vector<Pt> p;
             AddArc(p, 0, 0, 0.5, 0, 2 * M_PI, 40, false);
             return p;
         },
         "c" + std::string(39, 'a') + "c", 0.5},
        {"large flat arc",
         [] {
             // Clockwise, with chords about 2.5 long that bow less than 0.001 from the circle, so
             // nearly straight steps must still count as an arc.
             std::vector<Pt> p;
             AddArc(p, 0, 0, 1000, 1.0, -0.5, 200, false);
             return p;
         },
         "c" + std::string(199, 'a') + "c", 1000},
        {"square",
         [] {
             return std::vector<Pt>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
         },
         "ccccc", 0},
        {"octagon",
         [] {
             // All vertices lie on one circle of radius 10, but the chords turn by 45 degrees
             // each, against 30 in the first case, and must stay corners.
             std::vector<Pt> p;
             AddArc(p, 0, 0, 10, 0, 2 * M_PI, 8, false);
             return p;
         },
         std::string(9, 'c'), 0},
        {"straight run",
         [] {
             std::vector<Pt> p{{1, 2, 0}};
             AddLine(p, {31, 12, 0}, 9);
             return p;
         },
         std::string(10, 'c'), 0},
        {"line, tangent arc, line",
         [] {
             // The arc runs from (0, 0) to (5, 5). Both joints are tangent and still expected as
             // corners, which leaves 5 on-arc points out of 11.
             std::vector<Pt> p{{-20, 0, 0}};
             AddLine(p, {0, 0, 0}, 2);
             AddArc(p, 0, 5, 5, -M_PI / 2, M_PI / 2, 6, true);
             AddLine(p, {5, 25, 0}, 2);
             return p;
         },
         "cc" + std::string(1, 'c') + std::string(5, 'a') + "c" + "cc", 5},
        {"zigzag",
         [] {
             // Equal turns that change side at each point must not be taken for an arc.
             return std::vector<Pt>{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}};
         },
         std::string(6, 'c'), 0},
        {"duplicate point inside an arc",
         [] {
             // The repeated point, index 4 and 5, ends one arc and starts the next, so both copies
             // are corners.
             std::vector<Pt> p;
             AddArc(p, 0, 0, 8, 0, M_PI / 2, 4, false);
             p.push_back(p.back());
             AddArc(p, 0, 0, 8, M_PI / 2, M_PI / 2, 4, true);
             return p;
         },
         "caaacc"
         "aaac",
         8},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Pt> pts = c.build();
        const CPtLineCurveAttrArray attrs = Attributes(pts);
        ASSERT_EQ(attrs.GetSize(), (INT_PTR)pts.size());
        EXPECT_EQ(Marks(attrs), c.marks);
        for (INT_PTR i = 0; i < attrs.GetSize(); ++i) {
            // The tolerance grows with the radius, about 0.001 at radius 1000; a point off any arc
            // must hold exactly 0.
            if (attrs[i].nAttr & LINECURVE_ONARC)
                EXPECT_NEAR(attrs[i].dRadius, c.radius, 1e-6 * c.radius + 1e-9);
            else
                EXPECT_EQ(attrs[i].dRadius, 0.0);
        }
    }
}

// The arcs share point 6, at (0, 10), which belongs to both radii, 10 and 4. Points 3 and 10 lie
// well inside one arc each and show that neither disturbs the other.
TEST(LineCurveAttr, TwoArcsMeetingCarryBothBitsAndTheSmallerRadius) {
    std::vector<Pt> p;
    AddArc(p, 0, 0, 10, M_PI, -M_PI / 2, 6, false); // ends at (0, 10), clockwise
    AddArc(p, 0, 14, 4, -M_PI / 2, M_PI, 8, true);  // S-turn, counter-clockwise
    const CPtLineCurveAttrArray attrs = Attributes(p);
    EXPECT_EQ(Marks(attrs), "c" + std::string(5, 'a') + "j" + std::string(7, 'a') + "c");
    EXPECT_NEAR(attrs[6].dRadius, 4, 1e-9);
    EXPECT_NEAR(attrs[3].dRadius, 10, 1e-9);
    EXPECT_NEAR(attrs[10].dCenterY, 14, 1e-9);
}

// Chords of about 1.05 at radius 40 bow about 0.0034 from the circle, so the noise is as large as
// the bow itself. Of 119 inner points, 9 may be lost.
TEST(LineCurveAttr, NoisyCircleIsStillAnArcWithTheRightRadius) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> noise(-0.003, 0.003);
    std::vector<Pt> p;
    AddArc(p, 3, 4, 40, 0, M_PI, 120, false);
    for (Pt& q : p)
        q.x += noise(rng), q.y += noise(rng);
    const CPtLineCurveAttrArray attrs = Attributes(p);
    int onArc = 0;
    for (INT_PTR i = 0; i < attrs.GetSize(); ++i)
        if (attrs[i].nAttr & LINECURVE_ONARC) {
            ++onArc;
            EXPECT_NEAR(attrs[i].dRadius, 40, 0.05);
        }
    EXPECT_GE(onArc, 110);
}

// The split falls on point 8, the first with the new flag; the two chords left after it are
// expected to form no arc of their own. With splitting off, the same flags change nothing.
TEST(LineCurveAttr, FlagChangesSplitArcsOnlyWhenAsked) {
    std::vector<Pt> p;
    AddArc(p, 0, 0, 10, 0, M_PI / 2, 10, false);
    std::vector<WORD> flags(p.size(), 1);
    flags[8] = flags[9] = flags[10] = 2; // the last two chords are cut another way
    EXPECT_EQ(Marks(Attributes(p, flags, 1)), "c" + std::string(7, 'a') + "ccc");
    EXPECT_EQ(Marks(Attributes(p, flags, 0)), "c" + std::string(9, 'a') + "c");
}

TEST(LineCurveAttr, ShortPolylinesGetOneRecordPerPoint) {
    for (int n = 0; n <= 3; ++n) {
        std::vector<Pt> p;
        // At least one chord is asked for, as zero steps would divide by zero; resize then cuts
        // the two points down to n. Three points on a true arc are still expected as corners.
        AddArc(p, 0, 0, 5, 0, 1, n > 1 ? n - 1 : 1, false);
        p.resize(n);
        const CPtLineCurveAttrArray attrs = Attributes(p);
        EXPECT_EQ(Marks(attrs), std::string(n, 'c'));
    }
}

TEST(LineCurveAttr, ThreeDimensionalArcsInAnyPlane) {
    // A circle of radius 12 in a plane tilted about the x axis, then a helix of steep pitch.
    const double tilt = 0.6;
    // Turns the circle about the x axis by tilt and moves its centre to (1, 2, 3).
    auto tilted = [&](double a) {
        const double x = 12 * std::cos(a), y = 12 * std::sin(a);
        return CV3DDPoint(x + 1, y * std::cos(tilt) + 2, y * std::sin(tilt) + 3, 900);
    };
    CArray<CV3DDPoint, CV3DDPoint&> points;
    for (int k = 0; k <= 20; ++k) {
        CV3DDPoint q = tilted(1.4 * k / 20);
        points.Add(q);
    }
    CPtLineCurveAttrArray attrs;
    attrs.SetSize(3); // the planner empties it; the library must not rely on that
    Set3DLineCurveAttr(attrs, points);
    EXPECT_EQ(Marks(attrs), "c" + std::string(19, 'a') + "c");
    EXPECT_NEAR(attrs[7].dRadius, 12, 1e-9);
    EXPECT_NEAR(attrs[7].dCenterZ, 3, 1e-9);

    // Seen from above this is a circle of radius 10, but it climbs 0.5 per point, so its points
    // share no plane and none may be marked on-arc.
    CArray<CV3DDPoint, CV3DDPoint&> helix;
    for (int k = 0; k <= 20; ++k) {
        CV3DDPoint q(10 * std::cos(0.3 * k), 10 * std::sin(0.3 * k), 0.5 * k);
        helix.Add(q);
    }
    // attrs still holds the 21 records of the circle; the 21 marks expected below show that they
    // are replaced, not added to.
    Set3DLineCurveAttr(attrs, helix);
    EXPECT_EQ(Marks(attrs), std::string(21, 'c'));
}

// Pins nAttr to byte 24 and dRadius to byte 32, and the two bits together to the value 3.
// Reordering, resizing or packing the fields differently fails here.
TEST(LineCurveAttr, RecordLayoutIsFixed) {
    tagPTLINECURVEATTR a{};
    a.nAttr = LINECURVE_CORNER | LINECURVE_ONARC;
    a.dRadius = 2.5;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&a);
    EXPECT_EQ(b[24], 3);
    double r;
    // Copied out with memcpy, since reading a double through a byte pointer is not allowed by the
    // aliasing rules.
    std::memcpy(&r, b + 32, 8);
    EXPECT_EQ(r, 2.5);
}

} // namespace
