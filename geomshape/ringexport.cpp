// Text bodies of a ring array for other programs: EPS path operators, HPGL and DXF polylines.
//
// Each writer walks the rings in order and a ring's figures in order; the first figure of a ring opens
// the path at its point 0. Lines and Beziers are written as they are (EPS) or flattened (HPGL, DXF);
// ellipses and elliptic arcs are first turned into Beziers by the shared curve converter, so no figure
// with a shape is lost. A ring's path opens at point 0 of its first figure that can be written. A ring's text
// is built in memory and appended with one Write. Every line is formatted into a bounded buffer; a value that
// is not finite, or does not fit the format, leaves its figure out and makes the writer answer 0.
#include "ringarray.h"
#include "ringexport.h"

#include "beziersplit.h"
#include "bezier.h"
#include "decimalword.h"
#include "wholenumber.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kLineBytes = 512;
constexpr int kVertexBytes = 128;

bool Finite(const tagFIGURE& f) {
    for (const CDPoint& p : f.pt)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

// Appends one formatted line; false when it did not fit the buffer.
template <int N, class... A> bool Line(std::string& out, const char* format, A... args) {
    char buf[N];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    if (n < 0 || n >= N - 2)
        return false;
    out.append(buf, (size_t)n);
    out += "\r\n";
    return true;
}

// The figure as lines and Beziers: itself, or the pieces of an ellipse or elliptic arc. Empty for marks
// and unknown types.
void Pieces(CFigureArray& out, const tagFIGURE& f) {
    out.RemoveAll();
    if (f.type == FIG_LINE || f.type == FIG_BEZIER)
        out.Add(f);
    else if (f.type == FIG_ELLIPSE || f.type == FIG_EARC)
        ChangeFigToOnlyBezier(out, f);
}

// Millimetres in PostScript points to the 5 decimals the body writes, rounded half away from zero on the
// decimal the millimetres stand for (x 72 / 25.4), as a double that prints as those decimals.
constexpr double kEpsPlaces = 100000.0;
double Points(double mm) {
    return DecimalRatio(mm, 72.0 * kEpsPlaces, 25.4, DECIMAL_ROUND) / kEpsPlaces;
}

bool Known(const tagFIGURE& f) {
    return f.type == FIG_LINE || f.type == FIG_BEZIER || f.type == FIG_ELLIPSE || f.type == FIG_EARC ||
           f.type == FIG_POINT;
}

void Flush(CFile& file, const std::string& text) {
    if (!text.empty())
        file.Write(text.data(), (UINT)text.size());
}

// ---- HPGL ----

// Millimetres in whole plotter units toward zero, on the decimal the millimetres stand for: 53.2 mm is 2128
// units, where 53.2 x 40 truncated in binary could fall a unit short.
bool PlotterUnits(double mm, long& units) {
    const double v = mm * HPGL_UNITS_PER_MM;
    if (!std::isfinite(v) || std::fabs(v) > HPGL_MAX_UNITS)
        return false;
    return WholeFits<long>(DecimalRatio(mm, HPGL_UNITS_PER_MM, 1.0, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, units);
}

bool PlotLine(std::string& out, const char* op, const CDPoint& p) {
    long x = 0, y = 0;
    if (!PlotterUnits(p.x, x) || !PlotterUnits(p.y, y))
        return false;
    return Line<kLineBytes>(out, op[1] == 'U' ? "PU%ld,%ld;" : "PD%ld,%ld;", x, y);
}

// ---- DXF ----

bool Handle(std::string& out, int& handle) {
    const bool ok = Line<kLineBytes>(out, "%xd", (unsigned)handle);
    handle++;
    return ok;
}

bool Vertex(std::string& out, const CDPoint& p, int& handle) {
    out += "0\r\nVERTEX\r\n5\r\n";
    bool ok = Handle(out, handle);
    out += "8\r\n0\r\n10\r\n";
    ok = Line<kVertexBytes>(out, "%.6f", p.x) && ok;
    out += "20\r\n";
    ok = Line<kVertexBytes>(out, "%.6f", p.y) && ok;
    out += "30\r\n";
    return Line<kVertexBytes>(out, "%.6f", 0.0) && ok;
}

} // namespace

int CRingArray::WriteEps(CFile& file) {
    bool all = true;
    std::string out = "s\r\n";
    CFigureArray pieces(16 * (int)sizeof(tagFIGURE));
    for (int r = 0; r < GetRingNumbers(); r++) {
        out += "u\r\n";
        bool open = false;
        for (int j = 0; j < GetRingFigureNumber(r); j++) {
            const tagFIGURE f = GetFigure(r, j);
            if (!Finite(f)) {
                all = false;
                continue;
            }
            if (!open)
                all = Line<kLineBytes>(out, "%.5f %.5f moveto", Points(f.pt[0].x), Points(f.pt[0].y)) && all;
            open = true;
            all = all && Known(f);
            Pieces(pieces, f);
            for (int i = 0; i < pieces.GetSizes(); i++) {
                const tagFIGURE p = pieces.GetAt(i);
                if (p.type == FIG_LINE)
                    all = Line<kLineBytes>(out, "%.5f %.5f lineto", Points(p.pt[3].x), Points(p.pt[3].y)) && all;
                else
                    all = Line<kLineBytes>(out, "%.5f %.5f %.5f %.5f %.5f %.5f curveto", Points(p.pt[1].x),
                                           Points(p.pt[1].y), Points(p.pt[2].x), Points(p.pt[2].y),
                                           Points(p.pt[3].x), Points(p.pt[3].y)) &&
                          all;
            }
        }
        out += "s\r\n";
        Flush(file, out);
        out.clear();
    }
    out += "s\r\n";
    Flush(file, out);
    return all ? 1 : 0;
}

int CRingArray::WritePlt(CFile& file) {
    bool all = true;
    int pen = 0;
    std::string out;
    CFigureArray pieces(16 * (int)sizeof(tagFIGURE));
    CDPointArray points;
    for (int r = 0; r < GetRingNumbers(); r++) {
        const int ringPen = GetRingAttr(r) + 1;
        if (ringPen != pen) {
            Line<kLineBytes>(out, "SP%d;", ringPen);
            pen = ringPen;
        }
        bool open = false;
        for (int j = 0; j < GetRingFigureNumber(r); j++) {
            const tagFIGURE f = GetFigure(r, j);
            if (!Finite(f)) {
                all = false;
                continue;
            }
            if (!open)
                all = PlotLine(out, "PU", f.pt[0]) && all;
            open = true;
            all = all && Known(f);
            if (f.type == FIG_POINT) {
                all = PlotLine(out, "PD", f.pt[3]) && all;
                continue;
            }
            Pieces(pieces, f);
            for (int i = 0; i < pieces.GetSizes(); i++) {
                const tagFIGURE p = pieces.GetAt(i);
                if (p.type == FIG_LINE) {
                    all = PlotLine(out, "PD", p.pt[3]) && all;
                    continue;
                }
                GetSplinePoint(p.pt, points, HPGL_CURVE_TOLERANCE);
                for (INT_PTR q = 1; q < points.GetSize(); q++)
                    all = PlotLine(out, "PD", points[q]) && all;
            }
        }
        Flush(file, out);
        out.clear();
    }
    return all ? 1 : 0;
}

int CRingArray::WriteDXF(CFile& file, int& handle) {
    bool all = true;
    std::string out;
    CFigureArray pieces(16 * (int)sizeof(tagFIGURE));
    CDPointArray points;
    for (int r = 0; r < GetRingNumbers(); r++) {
        out += "0\r\nPOLYLINE\r\n5\r\n";
        all = Handle(out, handle) && all;
        out += "8\r\n0\r\n66\r\n1\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n";
        bool open = false;
        for (int j = 0; j < GetRingFigureNumber(r); j++) {
            const tagFIGURE f = GetFigure(r, j);
            if (!Finite(f)) {
                all = false;
                continue;
            }
            if (!open)
                all = Vertex(out, f.pt[0], handle) && all;
            open = true;
            all = all && Known(f);
            Pieces(pieces, f);
            for (int i = 0; i < pieces.GetSizes(); i++) {
                const tagFIGURE p = pieces.GetAt(i);
                if (p.type == FIG_LINE) {
                    all = Vertex(out, p.pt[3], handle) && all;
                    continue;
                }
                GetSplinePoint(p.pt, points, DXF_CURVE_TOLERANCE);
                for (INT_PTR q = 1; q < points.GetSize(); q++)
                    all = Vertex(out, points[q], handle) && all;
            }
        }
        out += "0\r\nSEQEND\r\n5\r\n";
        all = Handle(out, handle) && all;
        out += "8\r\n0\r\n";
        Flush(file, out);
        out.clear();
    }
    return all ? 1 : 0;
}
