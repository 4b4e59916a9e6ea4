// DXF drawings read into graph elements, on dxflib (the parser); this file maps its entities into rings.
//
// 1. Border check. The file's text is split into group code / value pairs and written again for dxflib,
//    two lines a pair. Every value of a floating-point group code must be a finite number (dxflib reads a
//    bad number as 0 and an overflowing one as the largest double, so the check cannot be left to it); a
//    file that breaks this is refused. The counts by which dxflib sizes its arrays (LWPOLYLINE 90, SPLINE
//    72, 73 and 74, LEADER 76) are replaced by what the entity really holds and put first in it, so a
//    forged count allocates nothing; the frame points of spline-fitted polylines (VERTEX flag 16) are not
//    part of the curve and are left out; values are cut to fit dxflib's line buffer. Reading stops at the
//    first code line that is not a number.
// 2. dxflib parses. The collector keeps the header's units, the layers and, for the model space and
//    each block, the entities as pieces: lines, elliptic arcs (centre, two conjugate semi-diameters u and
//    v, parameter range t0 < t1 <= t0 + 2 pi: p(t) = centre + u cos t + v sin t) and cubic Beziers, with
//    the entity's object coordinate system (extrusion) already applied, so that every later map is a
//    plain affine one. Splines are kept as they are (their tolerance depends on the final scale) and
//    INSERTs as references. Paper space entities are not read.
// 3. Expansion. The model space, and the block of every INSERT (position, scale, rotation, arrays,
//    nested up to kMaxBlockDepth; a loop refuses the file), go through the unit scale and then the page
//    map (x, y) -> (x, H - y): DXF's y axis points up, the page's down, and H is the page height, so that a
//    drawing written the same way comes back where it was. H - y is worked out on the decimals of the two,
//    so that a point on a decimal grid lands on the grid and is written again in the units it came in. Entities on layer 0 inside a block take the
//    layer of their INSERT; off and frozen layers are left out. Every figure is checked against the
//    import limits (importlimits.h) and the whole is held to kMaxFigures figures.
// 4. Joining. Per layer, pieces whose ends lie within kJoinTolerance are chained (reversed where
//    needed), and a chain whose ends meet is closed; the ends are made to meet exactly, an arc keeping
//    its own end points (its start point fixes its ellipse) and the line or curve next to it moving.
// 5. Rings. A chain longer than RING_MAX_FIGURES goes on in a further ring from where the last one
//    stopped. Each layer becomes one graph element, in the order the layers were first named.
#include "eleset.h"
#include "graphset.h"
#include "importlimits.h"

#include "importfile.h"

#include "decimalplace.h"
#include "figuregeom.h"
#include "geomconst.h"
#include "quarterturn.h"
#include "realequal.h"
#include "wholenumber.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// mm: ends of pieces this close are joined
constexpr double kJoinTolerance = 0.001;
// mm: the largest distance of the Beziers from a spline that they do not hold exactly
constexpr double kSplineTolerance = 0.0005;
// Halvings of one spline span at the most
constexpr int kMaxSplineSplits = 18;
// Nesting of INSERTs
constexpr int kMaxBlockDepth = 32;
// Figures and block copies of one import
constexpr size_t kMaxFigures = 4000000;
// Characters of a value handed to dxflib (its line buffer holds 1024)
constexpr size_t kMaxValueChars = 1000;
// Degrees of a spline read
constexpr int kMaxSplineDegree = 11;
// The unit ($INSUNITS code) in mm; 0 where unknown
constexpr double kUnitMm[] = {0,       25.4,   304.8,   1609344, 1,      10,  1000,   1e6,
                              25.4e-6, 0.0254, 914.4,   1e-7,    1e-6,   1e-3, 100,   1e4,
                              1e5,     1e12,   1.495978707e14, 9.4607304725808e18, 3.0856775814913673e19,
                              1200.0 / 3937.0 * 1000.0};

// Thrown from the parse and the expansion to refuse the file; the text says why.
struct Refusal {
    CString text;
};

[[noreturn]] void Refuse(const char* text) { throw Refusal{CString(text)}; }

// ---- 1. Border check

bool FloatCode(int code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

bool FiniteNumber(std::string_view s) {
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s.size() > 128)
        return false;
    char buf[129];
    for (size_t i = 0; i < s.size(); i++)
        buf[i] = s[i] == ',' ? '.' : s[i];
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + s.size(), v);
    return ec == std::errc() && end == buf + s.size() && std::isfinite(v);
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace((unsigned char)s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace((unsigned char)s.back()))
        s.remove_suffix(1);
    return s;
}

struct Pair {
    int code;
    std::string_view value;
};

class TextPreparer {
public:
    explicit TextPreparer(std::string& out) : m_out(out) {}

    // False when not one pair could be read.
    bool Run(const std::string& text) {
        size_t i = 0, line = 0;
        int code = 0;
        bool haveCode = false;
        while (i < text.size()) {
            size_t e = text.find('\n', i);
            if (e == std::string::npos)
                e = text.size();
            const std::string_view s = Trimmed(std::string_view(text).substr(i, e - i));
            i = e + 1;
            line++;
            if (!haveCode) {
                const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), code);
                if (ec != std::errc() || end != s.data() + s.size() || s.empty())
                    break; // out of step: the rest cannot be trusted
                haveCode = true;
                continue;
            }
            haveCode = false;
            if (FloatCode(code) && !FiniteNumber(s)) {
                CString text;
                text.Format("it holds a value that is not a finite number at line %u", (unsigned)line);
                throw Refusal{text};
            }
            if (code == 0)
                Flush();
            m_record.push_back({code, s.substr(0, kMaxValueChars)});
            m_pairs++;
        }
        Flush();
        if (m_pairs == 0)
            return false;
        if (!m_lastWasEof)
            m_out += "0\nEOF\n";
        return true;
    }

private:
    static int Count(const std::vector<Pair>& r, int code) {
        return (int)std::count_if(r.begin(), r.end(), [code](const Pair& p) { return p.code == code; });
    }
    void Put(int code, std::string_view value) {
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code);
        (void)ec;
        m_out.append(digits, end).append(1, '\n').append(value).append(1, '\n');
    }
    void Flush() {
        if (m_record.empty())
            return;
        const std::string_view kind = m_record[0].code == 0 ? m_record[0].value : std::string_view();
        Note(kind);
        std::vector<std::pair<int, int>> counts; // (code, real count), put first
        if (kind == "LWPOLYLINE")
            counts = {{90, Count(m_record, 10)}};
        else if (kind == "SPLINE")
            counts = {{72, Count(m_record, 40)}, {73, Count(m_record, 10)}, {74, Count(m_record, 11)}};
        else if (kind == "LEADER")
            counts = {{76, Count(m_record, 10)}};
        else if (kind == "VERTEX")
            for (const Pair& p : m_record)
                if (p.code == 70) {
                    int flags = 0;
                    std::from_chars(p.value.data(), p.value.data() + p.value.size(), flags);
                    if (flags & 16) {
                        m_record.clear();
                        return;
                    }
                }
        for (size_t k = 0; k < m_record.size(); k++) {
            const Pair& p = m_record[k];
            bool replaced = false;
            for (const auto& c : counts)
                replaced = replaced || (k > 0 && p.code == c.first);
            if (replaced)
                continue;
            Put(p.code, p.value);
            if (k == 0)
                for (const auto& c : counts)
                    Put(c.first, std::to_string(c.second));
        }
        m_lastWasEof = kind == "EOF";
        m_record.clear();
    }

    static std::string_view Value(const std::vector<Pair>& r, int code) {
        for (size_t k = 1; k < r.size(); k++)
            if (r[k].code == code)
                return r[k].value;
        return {};
    }
    static bool IsUpper(std::string_view s, std::string_view prefix) {
        if (s.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); i++)
            if (std::toupper((unsigned char)s[i]) != prefix[i])
                return false;
        return true;
    }
    // Follows sections and blocks, and counts the entities of the drawing that are not read.
    void Note(std::string_view kind) {
        if (kind == "SECTION") {
            m_section = std::string(Value(m_record, 2));
            return;
        }
        if (kind == "ENDSEC") {
            m_section.clear();
            return;
        }
        if (m_section == "BLOCKS" && kind == "BLOCK") {
            m_paperBlock = IsUpper(Value(m_record, 2), "*PAPER_SPACE");
            return;
        }
        if (m_section == "BLOCKS" && kind == "ENDBLK") {
            m_paperBlock = false;
            return;
        }
        if ((m_section != "ENTITIES" && m_section != "BLOCKS") || m_paperBlock || kind.empty())
            return;
        if (Trimmed(Value(m_record, 67)) == "1")
            return; // paper space: not part of the drawing
        static constexpr std::string_view kRead[] = {"LINE",   "ARC",    "CIRCLE", "ELLIPSE", "LWPOLYLINE",
                                                     "POLYLINE", "VERTEX", "SEQEND", "SPLINE",  "INSERT"};
        std::string name(kind);
        if (kind == "POLYLINE") {
            int flags = 0;
            const std::string_view v = Trimmed(Value(m_record, 70));
            std::from_chars(v.data(), v.data() + v.size(), flags);
            if (!(flags & (16 | 64)))
                return;
            name = "POLYLINE mesh";
        } else if (std::find(std::begin(kRead), std::end(kRead), kind) != std::end(kRead)) {
            return;
        }
        for (auto& left : leftOut)
            if (left.first == name) {
                left.second++;
                return;
            }
        if (leftOut.size() < 64) // kinds beyond these are too many to name
            leftOut.push_back({name, 1});
        else
            leftOut.back().second++;
    }

    std::string& m_out;
    std::vector<Pair> m_record; // from one code 0 to the next
    size_t m_pairs = 0;
    bool m_lastWasEof = false;
    std::string m_section;     // the section being read, as the file names it
    bool m_paperBlock = false; // within the block of a paper space

public:
    // The kinds of the entities of the model space and the blocks that are not read, in the order first
    // met, with their numbers.
    std::vector<std::pair<std::string, size_t>> leftOut;
};

// ---- Geometry in the file's planes

// x' = a x + b y + e, y' = c x + d y + f
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    CDPoint Map(const CDPoint& p) const { return CDPoint(a * p.x + b * p.y + e, c * p.x + d * p.y + f); }
    CDPoint Turn(const CDPoint& v) const { return CDPoint(a * v.x + b * v.y, c * v.x + d * v.y); }
    double Det() const { return a * d - b * c; }
    // The largest factor by which a vector's length grows.
    double Norm() const {
        const double p = a * a + c * c, q = b * b + d * d, r = a * b + c * d;
        return std::sqrt((p + q) / 2 + std::sqrt((p - q) * (p - q) / 4 + r * r));
    }
};

Affine operator*(const Affine& l, const Affine& r) { // l after r
    return {l.a * r.a + l.b * r.c, l.a * r.b + l.b * r.d, l.c * r.a + l.d * r.c, l.c * r.b + l.d * r.d,
            l.a * r.e + l.b * r.f + l.e, l.c * r.e + l.d * r.f + l.f};
}
Affine Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
Affine Scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
// A block inserted at a quarter turn keeps its sizes exactly.
Affine Rotation(double rad) {
    double c, s;
    GetTurnCosSin(rad, c, s);
    return {c, -s, s, c, 0, 0};
}

struct Vec3 {
    double x, y, z;
};
Vec3 Cross(const Vec3& p, const Vec3& q) {
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
Vec3 Unit(const Vec3& v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0 && std::isfinite(n) ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0, 0, 1};
}

// The object coordinate system of an extrusion direction (the arbitrary axis rule), projected on the
// drawing's plane; z is the entity's elevation.
Affine ObjectSystem(const Vec3& extrusion, double z) {
    const Vec3 n = Unit(extrusion);
    const Vec3 ax = Unit(std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? Cross({0, 1, 0}, n)
                                                                                 : Cross({0, 0, 1}, n));
    const Vec3 ay = Unit(Cross(n, ax));
    return {ax.x, ay.x, ax.y, ay.y, z * n.x, z * n.y};
}

struct Piece {
    enum Kind { kLine, kArc, kBezier } kind = kLine;
    int layer = 0;
    CDPoint p[4]; // line: p[0] to p[3]; arc: centre, u, v; Bezier: control points
    double t0 = 0, t1 = 0;

    void Transform(const Affine& m) {
        if (kind == kArc) {
            p[0] = m.Map(p[0]);
            p[1] = m.Turn(p[1]);
            p[2] = m.Turn(p[2]);
        } else {
            for (CDPoint& q : p)
                q = m.Map(q);
        }
    }

    // From the file's y-up plane into the page's: y becomes height - y, on the decimals of the two; an arc's
    // semi-diameters turn over with it.
    void TurnOver(double height) {
        const auto turn = [&](const CDPoint& q) { return CDPoint(q.x, MovedOnDecimals(-q.y, height)); };
        if (kind == kArc) {
            p[0] = turn(p[0]);
            p[1] = CDPoint(p[1].x, -p[1].y);
            p[2] = CDPoint(p[2].x, -p[2].y);
        } else if (kind == kLine) {
            p[0] = p[1] = turn(p[0]);
            p[2] = p[3] = turn(p[3]);
        } else {
            for (CDPoint& q : p)
                q = turn(q);
        }
    }
};

Piece LinePiece(int layer, const CDPoint& a, const CDPoint& b) {
    Piece s;
    s.kind = Piece::kLine;
    s.layer = layer;
    s.p[0] = s.p[1] = a;
    s.p[2] = s.p[3] = b;
    return s;
}

// An arc of the ellipse centre + u cos t + v sin t from t0 over sweep (0 < sweep <= 2 pi).
Piece ArcPiece(int layer, const CDPoint& centre, const CDPoint& u, const CDPoint& v, double t0, double sweep) {
    Piece s;
    s.kind = Piece::kArc;
    s.layer = layer;
    s.p[0] = centre, s.p[1] = u, s.p[2] = v;
    s.t0 = t0;
    s.t1 = t0 + sweep;
    return s;
}

// The sweep from a to b counter-clockwise (radians), in (0, 2 pi]; equal angles give a whole turn.
double Sweep(double a, double b) {
    double d = std::fmod(b - a, kTwoPi);
    if (d <= 1e-12)
        d += kTwoPi;
    return std::min(d, kTwoPi);
}

// The piece from p to q with a polyline bulge (tan of a quarter of the included angle, positive
// counter-clockwise): a circular arc, or a line where it bends by less than GEOM_EPS.
void AddBulge(std::vector<Piece>& out, int layer, const CDPoint& p, const CDPoint& q, double bulge) {
    const CDPoint chord = q - p;
    const double length = std::hypot(chord.x, chord.y);
    if (length < GEOM_EPS)
        return;
    if (std::fabs(bulge) * length / 2 < GEOM_EPS) {
        out.push_back(LinePiece(layer, p, q));
        return;
    }
    const double k = (1 - bulge * bulge) / (4 * bulge);
    const CDPoint centre((p.x + q.x) / 2 - chord.y * k, (p.y + q.y) / 2 + chord.x * k);
    const double r = length * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    const double start = std::atan2(p.y - centre.y, p.x - centre.x);
    const double sweep = 4 * std::atan(std::fabs(bulge));
    if (bulge > 0)
        out.push_back(ArcPiece(layer, centre, CDPoint(r, 0), CDPoint(0, r), start, sweep));
    else // clockwise: the parameter runs the other way round
        out.push_back(ArcPiece(layer, centre, CDPoint(r, 0), CDPoint(0, -r), -start, sweep));
}

struct Spline {
    int layer = 0;
    int degree = 3;
    bool rational = false;
    std::vector<double> knots;
    std::vector<Vec3> control; // x w, y w, w
    std::vector<CDPoint> fit;
    CDPoint startTangent, endTangent;
};

struct Insert {
    std::string block; // upper case
    int layer = 0;
    Affine system;     // object coordinate system
    CDPoint at;
    double sx = 1, sy = 1, angle = 0; // angle in radians
    int cols = 1, rows = 1;
    double colStep = 0, rowStep = 0;
};

struct Space {
    std::vector<Piece> pieces;
    std::vector<Spline> splines;
    std::vector<Insert> inserts;
    CDPoint base;
};

struct Layer {
    bool visible = true;
    bool frozen = false;
};

std::string Upper(std::string s) {
    for (char& c : s)
        c = (char)std::toupper((unsigned char)c);
    return s;
}

// ---- 2. What dxflib reads

class Collector : public DL_CreationAdapter {
public:
    Space model;
    std::unordered_map<std::string, Space> blocks;
    std::vector<Layer> layers;
    int insUnits = 0, measurement = -1;

    Collector() { LayerIndex("0"); }

    // The layer's index, made on first use (visible).
    int LayerIndex(const std::string& name) {
        if (name == m_lastName)
            return m_lastIndex;
        const std::string key = Upper(name);
        auto it = m_layerIndex.find(key);
        if (it == m_layerIndex.end()) {
            it = m_layerIndex.emplace(key, (int)layers.size()).first;
            layers.push_back({});
        }
        m_lastName = name;
        m_lastIndex = it->second;
        return it->second;
    }

    void addLayer(const DL_LayerData& data) override {
        const int i = LayerIndex(data.name);
        layers[i].frozen = data.flags & 1;
        layers[i].visible = !layers[i].frozen && !data.off && attributes.getColor() >= 0;
    }

    void setVariableInt(const std::string& key, int value, int) override {
        if (key == "$INSUNITS")
            insUnits = value;
        else if (key == "$MEASUREMENT")
            measurement = value;
    }

    void addBlock(const DL_BlockData& data) override {
        FinishOpen();
        Space& s = blocks[Upper(data.name)];
        s = Space();
        s.base = CDPoint(data.bpx, data.bpy);
        m_space = &s;
    }
    void endBlock() override {
        FinishOpen();
        m_space = &model;
    }

    void addLine(const DL_LineData& d) override {
        if (!Take())
            return;
        m_space->pieces.push_back(LinePiece(CurrentLayer(), CDPoint(d.x1, d.y1), CDPoint(d.x2, d.y2)));
    }

    void addCircle(const DL_CircleData& d) override {
        if (!Take() || !(d.radius > 0))
            return;
        Piece s = ArcPiece(CurrentLayer(), CDPoint(d.cx, d.cy), CDPoint(d.radius, 0), CDPoint(0, d.radius), 0, kTwoPi);
        AddFlat(s, d.cz);
    }

    void addArc(const DL_ArcData& d) override {
        if (!Take())
            return;
        if (!IsImportDegreesValid(d.angle1) || !IsImportDegreesValid(d.angle2))
            Refuse("it holds an arc angle beyond 10000 turns");
        if (!(d.radius > 0))
            return;
        const double a0 = d.angle1 * kPi / 180, a1 = d.angle2 * kPi / 180;
        Piece s = ArcPiece(CurrentLayer(), CDPoint(d.cx, d.cy), CDPoint(d.radius, 0), CDPoint(0, d.radius), a0,
                           Sweep(a0, a1));
        AddFlat(s, d.cz);
    }

    void addEllipse(const DL_EllipseData& d) override {
        if (!Take())
            return;
        if (!IsImportRadiansValid(d.angle1) || !IsImportRadiansValid(d.angle2))
            Refuse("it holds an ellipse angle beyond 10000 turns");
        if (!(d.ratio > 0))
            return;
        double dir[3];
        getExtrusion()->getDirection(dir);
        const Vec3 n = Unit({dir[0], dir[1], dir[2]});
        const Vec3 minor = Cross(n, {d.mx, d.my, d.mz});
        double sweep = d.angle2 - d.angle1;
        sweep = std::fabs(sweep) >= kTwoPi - 1e-12 ? kTwoPi : Sweep(d.angle1, d.angle2);
        m_space->pieces.push_back(ArcPiece(CurrentLayer(), CDPoint(d.cx, d.cy), CDPoint(d.mx, d.my),
                                           CDPoint(minor.x * d.ratio, minor.y * d.ratio), d.angle1, sweep));
    }

    void addPolyline(const DL_PolylineData& d) override {
        FinishOpen();
        if (!Take() || (d.flags & (16 | 64)))
            return; // meshes are not outlines
        m_poly = true;
        m_polyClosed = d.flags & 1;
        m_poly3d = d.flags & 8;
        m_polyLayer = CurrentLayer();
        m_polySystem = m_poly3d ? Affine() : System(getExtrusion()->getElevation());
        m_vertices.clear();
    }
    void addVertex(const DL_VertexData& d) override {
        if (m_poly)
            m_vertices.push_back({d.x, d.y, m_poly3d ? 0 : d.bulge});
    }

    void addSpline(const DL_SplineData& d) override {
        FinishOpen();
        if (!Take())
            return;
        m_spline = true;
        m_curve = Spline();
        m_curve.layer = CurrentLayer();
        m_curve.degree = (int)d.degree;
        m_curve.rational = d.flags & 4;
        m_curve.startTangent = CDPoint(d.tangentStartX, d.tangentStartY);
        m_curve.endTangent = CDPoint(d.tangentEndX, d.tangentEndY);
    }
    void addControlPoint(const DL_ControlPointData& d) override {
        if (m_spline) {
            const double w = d.w > 0 ? d.w : 1;
            m_curve.control.push_back({d.x * w, d.y * w, w});
        }
    }
    void addFitPoint(const DL_FitPointData& d) override {
        if (m_spline)
            m_curve.fit.push_back(CDPoint(d.x, d.y));
    }
    void addKnot(const DL_KnotData& d) override {
        if (m_spline)
            m_curve.knots.push_back(d.k);
    }

    void endEntity() override { FinishOpen(); }
    void endSequence() override { FinishOpen(); }

    void addInsert(const DL_InsertData& d) override {
        FinishOpen();
        if (!Take())
            return;
        if (!IsImportDegreesValid(d.angle))
            Refuse("it holds a block rotation beyond 10000 turns");
        Insert in;
        in.block = Upper(d.name);
        in.layer = CurrentLayer();
        in.system = System(d.ipz);
        in.at = CDPoint(d.ipx, d.ipy);
        in.sx = d.sx;
        in.sy = d.sy;
        in.angle = d.angle * kPi / 180;
        in.cols = std::max(1, d.cols);
        in.rows = std::max(1, d.rows);
        in.colStep = d.colSp;
        in.rowStep = d.rowSp;
        m_space->inserts.push_back(in);
    }

    // Ends a polyline or spline still open (one whose end dxflib did not report).
    void FinishOpen() {
        if (m_poly) {
            m_poly = false;
            const size_t n = m_vertices.size();
            std::vector<Piece> pieces;
            for (size_t i = 0; i + 1 < n || (m_polyClosed && n > 1 && i < n); i++) {
                const Vec3& a = m_vertices[i];
                const Vec3& b = m_vertices[(i + 1) % n];
                AddBulge(pieces, m_polyLayer, CDPoint(a.x, a.y), CDPoint(b.x, b.y), a.z);
            }
            for (Piece& s : pieces) {
                s.Transform(m_polySystem);
                m_space->pieces.push_back(s);
            }
        }
        if (m_spline) {
            m_spline = false;
            m_space->splines.push_back(std::move(m_curve));
        }
    }

private:
    // False for entities of the paper space, which are not read.
    bool Take() { return m_space != &model || !attributes.isInPaperSpace(); }
    int CurrentLayer() { return LayerIndex(attributes.getLayer()); }
    Affine System(double z) {
        double dir[3];
        getExtrusion()->getDirection(dir);
        return ObjectSystem({dir[0], dir[1], dir[2]}, z);
    }
    // A piece given in its object coordinate system.
    void AddFlat(Piece s, double z) {
        s.Transform(System(z));
        m_space->pieces.push_back(s);
    }

    Space* m_space = &model;
    std::unordered_map<std::string, int> m_layerIndex;
    std::string m_lastName;
    int m_lastIndex = 0;
    bool m_poly = false, m_polyClosed = false, m_poly3d = false;
    int m_polyLayer = 0;
    Affine m_polySystem;
    std::vector<Vec3> m_vertices; // x, y, bulge
    bool m_spline = false;
    Spline m_curve;
};

double UnitInMm(const Collector& c) {
    if (c.insUnits > 0 && c.insUnits < (int)std::size(kUnitMm) && kUnitMm[c.insUnits] > 0)
        return kUnitMm[c.insUnits];
    return c.measurement == 0 ? 25.4 : 1.0;
}

// ---- Splines as cubic Beziers

// The point of a B-spline with homogeneous control points at t, in knot span `span` (de Boor).
Vec3 DeBoor(int degree, const std::vector<double>& knots, const std::vector<Vec3>& ctrl, double t, int span) {
    Vec3 d[kMaxSplineDegree + 1];
    for (int j = 0; j <= degree; j++)
        d[j] = ctrl[span - degree + j];
    for (int r = 1; r <= degree; r++)
        for (int j = degree; j >= r; j--) {
            const double lo = knots[span - degree + j], hi = knots[span + 1 + j - r];
            const double alpha = hi > lo ? (t - lo) / (hi - lo) : 0;
            d[j] = {(1 - alpha) * d[j - 1].x + alpha * d[j].x, (1 - alpha) * d[j - 1].y + alpha * d[j].y,
                    (1 - alpha) * d[j - 1].z + alpha * d[j].z};
        }
    return d[degree];
}

class SplineBeziers {
public:
    SplineBeziers(const Spline& s, double tolerance, std::vector<Piece>& out)
        : m_s(s), m_tolerance(tolerance), m_out(out) {}

    void Run() {
        if (m_s.control.size() >= 2)
            FromControlPoints();
        else if (m_s.fit.size() >= 2)
            FromFitPoints();
    }

private:
    void FromControlPoints() {
        const int n = (int)m_s.control.size();
        m_degree = std::clamp(m_s.degree, 1, std::min(kMaxSplineDegree, n - 1));
        m_knots = m_s.knots;
        bool ordered = std::is_sorted(m_knots.begin(), m_knots.end());
        if (m_knots.size() != (size_t)(n + m_degree + 1) || !ordered) {
            // Knots missing or broken: the clamped uniform vector.
            m_knots.assign(n + m_degree + 1, 0.0);
            for (int i = 0; i < (int)m_knots.size(); i++)
                m_knots[i] = std::clamp(i - m_degree, 0, n - m_degree);
        }
        bool rational = false;
        for (const Vec3& c : m_s.control)
            rational = rational || std::fabs(c.z - m_s.control[0].z) > 1e-12;
        if (m_degree == 1 && !rational) {
            for (int i = 0; i + 1 < n; i++)
                m_out.push_back(LinePiece(m_s.layer, Point(m_s.control[i]), Point(m_s.control[i + 1])));
            return;
        }
        // The derivative's control points, of degree - 1 over the inner knots.
        m_deriv.resize(n - 1);
        for (int i = 0; i + 1 < n; i++) {
            const double h = m_knots[i + m_degree + 1] - m_knots[i + 1];
            const double k = h > 0 ? m_degree / h : 0;
            const Vec3 &p = m_s.control[i], &q = m_s.control[i + 1];
            m_deriv[i] = {(q.x - p.x) * k, (q.y - p.y) * k, (q.z - p.z) * k};
        }
        m_derivKnots.assign(m_knots.begin() + 1, m_knots.end() - 1);
        for (int span = m_degree; span < n; span++)
            if (m_knots[span + 1] > m_knots[span])
                Fit(span, m_knots[span], m_knots[span + 1], 0);
    }

    static CDPoint Point(const Vec3& h) { return CDPoint(h.x / h.z, h.y / h.z); }

    void At(int span, double t, CDPoint& p, CDPoint& dp) const {
        const Vec3 h = DeBoor(m_degree, m_knots, m_s.control, t, span);
        const Vec3 dh = DeBoor(m_degree - 1, m_derivKnots, m_deriv, t, span - 1);
        p = Point(h);
        dp = CDPoint((dh.x - p.x * dh.z) / h.z, (dh.y - p.y * dh.z) / h.z);
    }

    // The Hermite cubic of [a, b] in one span: exact for a polynomial curve of degree 3 or less, halved
    // until within the tolerance otherwise.
    void Fit(int span, double a, double b, int depth) {
        CDPoint p0, d0, p3, d3;
        At(span, a, p0, d0);
        At(span, b, p3, d3);
        const double h = b - a;
        const CDPoint p1 = p0 + d0 * (h / 3), p2 = p3 - d3 * (h / 3);
        double error = 0;
        for (int k = 1; k < 8 && depth < kMaxSplineSplits; k++) {
            const double s = k / 8.0, r = 1 - s;
            const CDPoint bez = p0 * (r * r * r) + p1 * (3 * r * r * s) + p2 * (3 * r * s * s) + p3 * (s * s * s);
            CDPoint c, dc;
            At(span, a + s * h, c, dc);
            error = std::max(error, std::hypot(bez.x - c.x, bez.y - c.y));
        }
        if (error > m_tolerance) {
            Fit(span, a, a + h / 2, depth + 1);
            Fit(span, a + h / 2, b, depth + 1);
            return;
        }
        Piece s;
        s.kind = Piece::kBezier;
        s.layer = m_s.layer;
        s.p[0] = p0, s.p[1] = p1, s.p[2] = p2, s.p[3] = p3;
        m_out.push_back(s);
    }

    // A spline given by the points it passes through: the cubic spline through them over their chord
    // lengths, with the given end tangents (else free ends).
    void FromFitPoints() {
        std::vector<CDPoint> q;
        for (const CDPoint& p : m_s.fit)
            if (q.empty() || std::hypot(p.x - q.back().x, p.y - q.back().y) >= GEOM_EPS)
                q.push_back(p);
        const int n = (int)q.size();
        if (n < 2)
            return;
        std::vector<double> h(n - 1);
        for (int i = 0; i + 1 < n; i++)
            h[i] = std::hypot(q[i + 1].x - q[i].x, q[i + 1].y - q[i].y);
        const auto unit = [](const CDPoint& v) {
            const double l = std::hypot(v.x, v.y);
            return l > GEOM_EPS ? CDPoint(v.x / l, v.y / l) : CDPoint();
        };
        const CDPoint t0 = unit(m_s.startTangent), t1 = unit(m_s.endTangent);
        const bool clamp0 = !IsExactZero(t0.x) || !IsExactZero(t0.y),
                   clamp1 = !IsExactZero(t1.x) || !IsExactZero(t1.y);
        // Second derivatives m from the tridiagonal system (Thomas algorithm), per coordinate.
        std::vector<double> lower(n, 0), upper(n, 0), dg(n, 1);
        std::vector<CDPoint> m(n), r(n);
        for (int i = 1; i + 1 < n; i++) {
            lower[i] = h[i - 1];
            dg[i] = 2 * (h[i - 1] + h[i]);
            upper[i] = h[i];
            r[i] = ((q[i + 1] - q[i]) * (1 / h[i]) - (q[i] - q[i - 1]) * (1 / h[i - 1])) * 6.0;
        }
        if (clamp0) {
            dg[0] = 2 * h[0], upper[0] = h[0];
            r[0] = ((q[1] - q[0]) * (1 / h[0]) - t0) * 6.0;
        }
        if (clamp1) {
            dg[n - 1] = 2 * h[n - 2], lower[n - 1] = h[n - 2];
            r[n - 1] = (t1 - (q[n - 1] - q[n - 2]) * (1 / h[n - 2])) * 6.0;
        }
        for (int i = 1; i < n; i++) {
            const double w = lower[i] / dg[i - 1];
            dg[i] -= w * upper[i - 1];
            r[i] = r[i] - r[i - 1] * w;
        }
        m[n - 1] = r[n - 1] * (1 / dg[n - 1]);
        for (int i = n - 2; i >= 0; i--)
            m[i] = (r[i] - m[i + 1] * upper[i]) * (1 / dg[i]);
        for (int i = 0; i + 1 < n; i++) {
            const CDPoint slope = (q[i + 1] - q[i]) * (1 / h[i]);
            const CDPoint d0 = slope - (m[i] * 2.0 + m[i + 1]) * (h[i] / 6);
            const CDPoint d1 = slope + (m[i] + m[i + 1] * 2.0) * (h[i] / 6);
            Piece s;
            s.kind = Piece::kBezier;
            s.layer = m_s.layer;
            s.p[0] = q[i], s.p[1] = q[i] + d0 * (h[i] / 3), s.p[2] = q[i + 1] - d1 * (h[i] / 3), s.p[3] = q[i + 1];
            m_out.push_back(s);
        }
    }

    const Spline& m_s;
    double m_tolerance;
    std::vector<Piece>& m_out;
    int m_degree = 3;
    std::vector<double> m_knots, m_derivKnots;
    std::vector<Vec3> m_deriv;
};

// ---- 3. Expansion onto the page

tagFIGURE MakeFigure(INT16 type, const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, int flag) {
    tagFIGURE f;
    f.type = type;
    f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
    f.flag = flag;
    return f;
}

class Expander {
public:
    Expander(const Collector& c, double pageHeight)
        : m_c(c), m_height(pageHeight), m_figures(c.layers.size()) {
        const double unit = UnitInMm(c);
        m_page = Scaling(unit, unit); // millimetres, y up; TurnOver then lays them on the page
    }

    std::vector<std::vector<tagFIGURE>> Run() {
        std::vector<size_t> counts(m_figures.size());
        for (const Piece& p : m_c.model.pieces)
            counts[p.layer]++;
        for (size_t i = 0; i < counts.size(); i++)
            m_figures[i].reserve(counts[i]);
        std::vector<const Space*> stack;
        Expand(m_c.model, m_page, -1, stack);
        return std::move(m_figures);
    }

private:
    void Expand(const Space& s, const Affine& m, int inherit, std::vector<const Space*>& stack) {
        if (std::fabs(m.Det()) < 1e-300)
            return; // flattened to nothing
        for (Piece p : s.pieces) {
            const int layer = LayerOf(p.layer, inherit);
            if (!m_c.layers[layer].visible)
                continue;
            p.Transform(m);
            p.TurnOver(m_height);
            Add(layer, p);
        }
        const double tolerance = kSplineTolerance / std::max(m.Norm(), 1e-300);
        for (const Spline& sp : s.splines) {
            const int layer = LayerOf(sp.layer, inherit);
            if (!m_c.layers[layer].visible)
                continue;
            std::vector<Piece> pieces;
            SplineBeziers(sp, tolerance, pieces).Run();
            for (Piece& p : pieces) {
                p.Transform(m);
                p.TurnOver(m_height);
                Add(layer, p);
            }
        }
        for (const Insert& in : s.inserts) {
            const int layer = LayerOf(in.layer, inherit);
            if (m_c.layers[layer].frozen)
                continue; // a frozen reference hides the whole block
            const auto found = m_c.blocks.find(in.block);
            if (found == m_c.blocks.end())
                continue; // a block the file does not define draws nothing
            const Space& block = found->second;
            if (std::find(stack.begin(), stack.end(), &block) != stack.end())
                Refuse("its blocks insert each other in a loop");
            if ((int)stack.size() >= kMaxBlockDepth)
                Refuse("its blocks are nested more than 32 deep");
            stack.push_back(&block);
            const Affine inner = Rotation(in.angle) * Scaling(in.sx, in.sy) * Translation(-block.base.x, -block.base.y);
            for (int r = 0; r < in.rows; r++)
                for (int c = 0; c < in.cols; c++) {
                    Count(1);
                    const CDPoint step = Rotation(in.angle).Turn(CDPoint(c * in.colStep, r * in.rowStep));
                    const Affine place = in.system * Translation(in.at.x + step.x, in.at.y + step.y) * inner;
                    Expand(block, m * place, layer, stack);
                }
            stack.pop_back();
        }
    }

    // Entities on layer 0 inside a block take the layer of their INSERT.
    static int LayerOf(int layer, int inherit) { return layer == 0 && inherit >= 0 ? inherit : layer; }

    void Count(size_t n) {
        m_count += n;
        if (m_count > kMaxFigures)
            Refuse("it makes more than 4000000 figures");
    }

    static void Check(const CDPoint& p) {
        if (!IsImportPointValid(p))
            Refuse(IMPORT_COORD_REFUSAL);
    }

    void Add(int layer, const Piece& p) {
        Count(1);
        std::vector<tagFIGURE>& out = m_figures[layer];
        switch (p.kind) {
        case Piece::kLine:
            Check(p.p[0]);
            Check(p.p[3]);
            if (std::hypot(p.p[3].x - p.p[0].x, p.p[3].y - p.p[0].y) >= GEOM_EPS)
                out.push_back(LineFigure(p.p[0], p.p[3]));
            break;
        case Piece::kBezier:
            for (const CDPoint& q : p.p)
                Check(q);
            out.push_back(MakeFigure(FIG_BEZIER, p.p[0], p.p[1], p.p[2], p.p[3], 0));
            break;
        case Piece::kArc:
            AddArc(out, p);
            break;
        }
    }

    // The arc as an ellipse or elliptic-arc figure: centre, major axis and focus from the conjugate
    // semi-diameters; the direction from their orientation.
    static void AddArc(std::vector<tagFIGURE>& out, const Piece& p) {
        const CDPoint c = p.p[0], u = p.p[1], v = p.p[2];
        const auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
        const CDPoint start = at(p.t0), end = at(p.t1);
        Check(start);
        Check(end);
        // The arc's extreme points in x and y, where they lie on it.
        for (const double t : {std::atan2(v.x, u.x), std::atan2(v.y, u.y)})
            for (const double e : {t, t + kPi}) {
                double k = std::fmod(e - p.t0, kTwoPi);
                if (k < 0)
                    k += kTwoPi;
                if (k <= p.t1 - p.t0)
                    Check(at(e));
            }
        const double det = u.x * v.y - u.y * v.x;
        const double uu = u.x * u.x + u.y * u.y, vv = v.x * v.x + v.y * v.y, uv = u.x * v.x + u.y * v.y;
        const bool whole = p.t1 - p.t0 >= kTwoPi - 1e-12;
        if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * std::max(uu, vv)) {
            // Flattened to a segment: its ends and its turning points.
            std::vector<CDPoint> pts{start};
            const double tm = 0.5 * std::atan2(2 * uv, uu - vv);
            for (int k = -4; k <= 4; k++) {
                const double t = tm + k * kPi / 2;
                if (t > p.t0 && t < p.t1)
                    pts.push_back(at(t));
            }
            std::sort(pts.begin() + 1, pts.end(), [&](const CDPoint& a, const CDPoint& b) {
                return (a - start).GetLength() < (b - start).GetLength();
            });
            pts.push_back(end);
            for (size_t i = 0; i + 1 < pts.size(); i++)
                if ((pts[i + 1] - pts[i]).GetLength() >= GEOM_EPS)
                    out.push_back(LineFigure(pts[i], pts[i + 1]));
            return;
        }
        if (!whole && (end - start).GetLength() < GEOM_EPS && p.t1 - p.t0 < 1e-6)
            return;
        const double tm = 0.5 * std::atan2(2 * uv, uu - vv);
        const CDPoint major = u * std::cos(tm) + v * std::sin(tm);
        const CDPoint minor = v * std::cos(tm) - u * std::sin(tm);
        const double a = major.GetLength(), b = minor.GetLength();
        const double fc = std::sqrt(std::max(a * a - b * b, 0.0));
        const CDPoint focus = a > 0 ? c + major * (fc / a) : c;
        const int flag = det > 0 ? 1 : 0;
        if (whole)
            out.push_back(MakeFigure(FIG_ELLIPSE, start, c, focus, start, flag));
        else
            out.push_back(MakeFigure(FIG_EARC, start, c, focus, end, flag));
    }

    const Collector& m_c;
    double m_height;
    Affine m_page;
    std::vector<std::vector<tagFIGURE>> m_figures; // per layer
    size_t m_count = 0;
};

// ---- 4. Joining

class Joiner {
public:
    explicit Joiner(std::vector<tagFIGURE>& figs) : m_figs(figs), m_used(figs.size(), false) {}

    std::vector<std::vector<tagFIGURE>> Run() {
        std::vector<std::vector<tagFIGURE>> chains;
        const int n = (int)m_figs.size();
        m_next.assign(2 * (size_t)n, -1);
        m_cells.reserve(2 * (size_t)n);
        for (int i = 0; i < n; i++) {
            if (m_figs[i].type == FIG_ELLIPSE)
                continue;
            Enter(2 * i, m_figs[i].pt[0]);
            Enter(2 * i + 1, m_figs[i].pt[3]);
        }
        for (int i = 0; i < n; i++) {
            if (m_used[i])
                continue;
            m_used[i] = true;
            std::vector<tagFIGURE> chain{m_figs[i]};
            if (m_figs[i].type != FIG_ELLIPSE) {
                Grow(chain);
                if (!Close(chain)) {
                    ReverseAll(chain);
                    Grow(chain);
                    ReverseAll(chain);
                    Close(chain);
                }
            }
            chains.push_back(std::move(chain));
        }
        return chains;
    }

private:
    static constexpr double kCell = 2 * kJoinTolerance;
    // A place far out (or not a number) falls in a cell at the end; the join still compares distances.
    static int64_t Cell(double v) { return WholeWithin<int64_t>(v / kCell, WHOLE_FLOOR, 0); }
    static uint64_t Key(int64_t x, int64_t y) { return ((uint64_t)x << 32) ^ (uint64_t)(uint32_t)y; }

    void Enter(int end, const CDPoint& p) {
        auto [it, fresh] = m_cells.emplace(Key(Cell(p.x), Cell(p.y)), end);
        if (!fresh) {
            m_next[end] = it->second;
            it->second = end;
        }
    }
    CDPoint EndPoint(int end) const { return m_figs[end / 2].pt[(end & 1) ? 3 : 0]; }

    // The lowest unused end within the tolerance of p, or -1.
    int Find(const CDPoint& p) const {
        int best = -1;
        for (int64_t x = Cell(p.x - kJoinTolerance); x <= Cell(p.x + kJoinTolerance); x++)
            for (int64_t y = Cell(p.y - kJoinTolerance); y <= Cell(p.y + kJoinTolerance); y++) {
                const auto it = m_cells.find(Key(x, y));
                if (it == m_cells.end())
                    continue;
                for (int end = it->second; end >= 0; end = m_next[end])
                    if (!m_used[end / 2] && (best < 0 || end < best) &&
                        (EndPoint(end) - p).GetLength() <= kJoinTolerance)
                        best = end;
            }
        return best;
    }

    static void ReverseAll(std::vector<tagFIGURE>& chain) {
        std::reverse(chain.begin(), chain.end());
        for (tagFIGURE& f : chain)
            ReverseFig(f);
    }

    // Makes the end of a meet the start of b exactly: an arc's own ends stay, the other piece moves.
    static void Meet(tagFIGURE& a, tagFIGURE& b) {
        if (b.type == FIG_EARC) {
            a.pt[3] = b.pt[0];
            if (a.type == FIG_LINE)
                a.pt[2] = b.pt[0];
        } else {
            b.pt[0] = a.pt[3];
            if (b.type == FIG_LINE)
                b.pt[1] = a.pt[3];
        }
    }

    // Appends the pieces that go on from the chain's end.
    void Grow(std::vector<tagFIGURE>& chain) {
        for (;;) {
            const int end = Find(chain.back().pt[3]);
            if (end < 0)
                return;
            m_used[end / 2] = true;
            tagFIGURE f = m_figs[end / 2];
            if (end & 1)
                ReverseFig(f);
            Meet(chain.back(), f);
            chain.push_back(f);
        }
    }

    // Closes a chain whose ends meet; true when closed.
    static bool Close(std::vector<tagFIGURE>& chain) {
        const CDPoint first = chain.front().pt[0], last = chain.back().pt[3];
        if ((last - first).GetLength() > kJoinTolerance)
            return false;
        if (chain.size() == 1 && chain[0].type == FIG_LINE)
            return false;
        Meet(chain.back(), chain.front());
        return true;
    }

    std::vector<tagFIGURE>& m_figs;
    std::vector<bool> m_used;
    std::vector<int> m_next; // per end: the next end in its cell
    std::unordered_map<uint64_t, int> m_cells;
};

// ---- Reading

// The rings of each visible layer with figures, in layer order.
std::vector<std::unique_ptr<CRingArray>> ReadDxf(const std::string& text, double pageHeight,
                                                 std::vector<std::pair<std::string, size_t>>& leftOut) {
    std::string prepared;
    prepared.reserve(text.size() + 64);
    TextPreparer preparer(prepared);
    if (!preparer.Run(text))
        return {};
    leftOut = std::move(preparer.leftOut);
    Collector collector;
    // Room for as many pieces as the text can hold (a LINE takes 40 bytes at least): no copying as
    // the model space grows; memory that is never written is never used.
    collector.model.pieces.reserve(prepared.size() / 40);
    {
        std::istringstream stream(std::move(prepared));
        DL_Dxf dxf;
        dxf.in(stream, &collector);
        collector.FinishOpen();
    }
    std::vector<std::vector<tagFIGURE>> perLayer = Expander(collector, pageHeight).Run();
    std::vector<std::unique_ptr<CRingArray>> result;
    CFigureArray ring(1024 * (int)sizeof(tagFIGURE));
    for (std::vector<tagFIGURE>& figs : perLayer) {
        if (figs.empty())
            continue;
        auto rings = std::make_unique<CRingArray>();
        for (const std::vector<tagFIGURE>& chain : Joiner(figs).Run()) {
            for (size_t from = 0; from < chain.size(); from += RING_MAX_FIGURES) {
                ring.RemoveAll();
                const size_t to = std::min(chain.size(), from + (size_t)RING_MAX_FIGURES);
                for (size_t k = from; k < to; k++)
                    ring.Add(chain[k]);
                rings->AddNewRing(ring);
            }
        }
        std::vector<tagFIGURE>().swap(figs);
        if (rings->GetRingNumbers() > 0)
            result.push_back(std::move(rings));
    }
    return result;
}

} // namespace

int CEleSet::ProcessDXFFile(const CString& path, int page, CDRect& added, double pageHeight) {
    m_importMessage.Empty();
    std::vector<std::unique_ptr<CRingArray>> layers;
    std::vector<std::pair<std::string, size_t>> leftOut;
    try {
        std::string text;
        switch (ReadImportFile(path, text)) {
        case ImportFileResult::Read: break;
        case ImportFileResult::TooLarge: m_importMessage = IMPORT_TOO_LARGE_TEXT; return -1;
        case ImportFileResult::NotAFile: m_importMessage = IMPORT_NOT_A_FILE_TEXT; return -1;
        default: return -1;
        }
        layers = ReadDxf(text, pageHeight, leftOut);
    } catch (const Refusal& r) {
        m_importMessage = r.text;
        return -1;
    } catch (const std::bad_alloc&) {
        m_importMessage = "it needs more memory than there is";
        return -1;
    }
    int first = -1;
    CDRect all;
    std::vector<int> ids;
    try {
        ids.reserve(layers.size());
        for (const auto& rings : layers) {
            tagELEATTRIBUTE attr;
            attr.color = GetColorManage()->GetDesignPalette()->nCurrIndex;
            CDRect rect = rings->GetOutRect();
            const int index = GetGraphSet()->AddRingArray(page, *rings, rect, &attr, 1, 14);
            const int id = AddAnEle(MorGetGraphSetIndex(this), index, page, 0);
            if (id < 0)
                continue;
            ids.push_back(id);
            const CDRect drawn = rings->GetExtentRect();
            if (first < 0) {
                first = id;
                all = drawn;
            } else {
                all.UnionRect(all, drawn);
            }
        }
    } catch (const std::bad_alloc&) { // nothing of a drawing that does not come in whole stays
        for (const int id : ids)
            RemoveEle(id);
        m_importMessage = "it needs more memory than there is";
        return -1;
    }
    if (first >= 0)
        added = all;
    if (!leftOut.empty()) {
        size_t count = 0;
        std::string kinds;
        for (const auto& [name, n] : leftOut) {
            count += n;
            kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " + name;
        }
        const std::string entities = std::to_string(count) + (count == 1 ? " entity" : " entities");
        const std::string note = first >= 0 ? "it left out " + entities + " that the import does not read: " + kinds
                                            : "it holds no outline, only " + entities +
                                                  " that the import does not read: " + kinds;
        m_importMessage = note.c_str();
    }
    return first;
}
