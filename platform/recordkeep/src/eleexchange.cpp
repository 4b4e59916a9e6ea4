// Drawings exchanged with other programs: EPS and DXF files read into a graph element, and the page's
// outlines written as EPS, HPGL and DXF bodies, and the text set's text as plain text.
//
// EPS reading follows the path operators only, with an operand stack of numbers: moveto, lineto,
// curveto, their relative forms, closepath and the one-letter forms that drawing programs write (m, l, c,
// v, y, h and their capitals). Everything else (painting, state, definitions, procedures in braces,
// strings, comments) is stepped over and empties the stack, so a file's own prolog never draws. Points
// become millimetres; the y axis stays as PostScript has it, as the writers leave it.
//
// DXF reading walks the group code / value pairs of the ENTITIES section (or of the whole file when it
// has none): LINE, POLYLINE with its VERTEX records up to SEQEND (70 bit 1 closes it), LWPOLYLINE,
// CIRCLE and ARC (angles in degrees, counter-clockwise). Bulges and blocks are not followed. A value
// that is not a finite number drops its entity.
#include "eleset.h"
#include "graphset.h"
#include "textset.h"

#include "ringexport.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The most text a file may give the readers; a larger file is read up to here.
constexpr ULONGLONG kMaxImportBytes = 256ull << 20;
// Operands kept by the EPS reader; older ones are dropped.
constexpr size_t kMaxOperands = 16;
// Straight pieces of a whole circle read from DXF.
constexpr int kCircleSteps = 72;

bool ReadText(const CString& path, std::string& out) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        const ULONGLONG length = std::min(file.GetLength(), kMaxImportBytes);
        out.resize((size_t)length);
        out.resize(file.Read(out.data(), (UINT)out.size()));
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

tagFIGURE Figure(INT16 type, const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d) {
    tagFIGURE f;
    f.type = type;
    f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
    return f;
}

// The subpaths of a drawing, each a ring.
class PathBuilder {
public:
    explicit PathBuilder(CRingArray& out) : m_out(out), m_figs(64 * (int)sizeof(tagFIGURE)) {}
    bool HasPoint() const { return m_hasPoint; }
    CDPoint Current() const { return m_cur; }
    void MoveTo(const CDPoint& p) {
        Flush();
        m_start = m_cur = p;
        m_hasPoint = true;
    }
    void LineTo(const CDPoint& p) {
        if (!m_hasPoint)
            return MoveTo(p);
        if (m_figs.GetSizes() >= RING_MAX_FIGURES)
            MoveTo(m_cur);
        m_figs.Add(Figure(FIG_LINE, m_cur, CDPoint(), CDPoint(), p));
        m_cur = p;
    }
    void CurveTo(const CDPoint& a, const CDPoint& b, const CDPoint& c) {
        if (!m_hasPoint)
            MoveTo(a);
        if (m_figs.GetSizes() >= RING_MAX_FIGURES)
            MoveTo(m_cur);
        m_figs.Add(Figure(FIG_BEZIER, m_cur, a, b, c));
        m_cur = c;
    }
    void Close() {
        if (m_hasPoint && m_figs.GetSizes() > 0 && !(m_cur == m_start))
            LineTo(m_start);
        Flush();
        m_cur = m_start;
    }
    void Flush() {
        if (m_figs.GetSizes() > 0)
            m_out.AddNewRing(m_figs);
        m_figs.RemoveAll();
    }
    void Forget() {
        Flush();
        m_hasPoint = false;
    }

private:
    CRingArray& m_out;
    CFigureArray m_figs;
    CDPoint m_start, m_cur;
    bool m_hasPoint = false;
};

// ---- EPS

class EpsReader {
public:
    explicit EpsReader(CRingArray& out) : m_path(out) {}

    void Read(const std::string& text) {
        size_t i = 0;
        const size_t n = text.size();
        while (i < n) {
            const char c = text[i];
            if (c == '%') {
                while (i < n && text[i] != '\n' && text[i] != '\r')
                    i++;
            } else if (c == '(') {
                i = SkipString(text, i);
                m_stack.clear();
            } else if (c == '{') {
                i = SkipProcedure(text, i);
                m_stack.clear();
            } else if (c == '}' || c == '[' || c == ']' || c == '<' || c == '>') {
                i++;
                m_stack.clear();
            } else if (std::isspace((unsigned char)c)) {
                i++;
            } else {
                size_t j = i;
                while (j < n && !std::isspace((unsigned char)text[j]) && !std::strchr("%(){}[]<>/", text[j]))
                    j++;
                if (j == i)
                    j++; // a lone '/' begins a name
                Token(text.substr(i, j - i));
                i = j;
            }
        }
        m_path.Forget();
    }

private:
    // A procedure in braces is a definition, not drawing: stepped over whole, with its own strings,
    // comments and inner procedures.
    static size_t SkipProcedure(const std::string& t, size_t i) {
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '(') {
                i = SkipString(t, i);
                continue;
            }
            if (c == '%') {
                while (i < t.size() && t[i] != '\n' && t[i] != '\r')
                    i++;
                continue;
            }
            if (c == '{')
                depth++;
            else if (c == '}' && --depth == 0)
                return i + 1;
            i++;
        }
        return t.size();
    }
    static size_t SkipString(const std::string& t, size_t i) {
        int depth = 0;
        for (; i < t.size(); i++) {
            if (t[i] == '\\')
                i++;
            else if (t[i] == '(')
                depth++;
            else if (t[i] == ')' && --depth == 0)
                return i + 1;
        }
        return t.size();
    }

    void Token(const std::string& tok) {
        char* end = nullptr;
        const double v = std::strtod(tok.c_str(), &end);
        if (end && *end == 0 && end != tok.c_str()) {
            if (!std::isfinite(v)) {
                m_stack.clear();
                return;
            }
            if (m_stack.size() == kMaxOperands)
                m_stack.erase(m_stack.begin());
            m_stack.push_back(v * (25.4 / 72.0));
            return;
        }
        Operator(tok);
        m_stack.clear();
    }

    bool Take(size_t count) const { return m_stack.size() >= count; }
    CDPoint At(size_t fromEnd) const {
        const size_t k = m_stack.size() - fromEnd;
        return CDPoint(m_stack[k], m_stack[k + 1]);
    }

    void Operator(const std::string& op) {
        const CDPoint cur = m_path.Current();
        if ((op == "moveto" || op == "m") && Take(2))
            m_path.MoveTo(At(2));
        else if ((op == "rmoveto") && Take(2) && m_path.HasPoint())
            m_path.MoveTo(cur + At(2));
        else if ((op == "lineto" || op == "l" || op == "L") && Take(2))
            m_path.LineTo(At(2));
        else if (op == "rlineto" && Take(2) && m_path.HasPoint())
            m_path.LineTo(cur + At(2));
        else if ((op == "curveto" || op == "c" || op == "C") && Take(6))
            m_path.CurveTo(At(6), At(4), At(2));
        else if (op == "rcurveto" && Take(6) && m_path.HasPoint())
            m_path.CurveTo(cur + At(6), cur + At(4), cur + At(2));
        else if ((op == "v" || op == "V") && Take(4) && m_path.HasPoint())
            m_path.CurveTo(cur, At(4), At(2));
        else if ((op == "y" || op == "Y") && Take(4))
            m_path.CurveTo(At(4), At(2), At(2));
        else if (op == "closepath" || op == "h" || op == "H")
            m_path.Close();
        else if (op == "newpath" || op == "n" || op == "N")
            m_path.Forget();
    }

    PathBuilder m_path;
    std::vector<double> m_stack; // mm
};

// ---- DXF

struct DxfPair {
    int code;
    std::string value;
};

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace((unsigned char)s[a]))
        a++;
    while (b > a && std::isspace((unsigned char)s[b - 1]))
        b--;
    return s.substr(a, b - a);
}

std::vector<DxfPair> DxfPairs(const std::string& text) {
    std::vector<DxfPair> pairs;
    std::vector<std::string> lines;
    size_t i = 0;
    while (i <= text.size()) {
        size_t e = text.find('\n', i);
        if (e == std::string::npos)
            e = text.size();
        lines.push_back(Trim(text.substr(i, e - i)));
        i = e + 1;
    }
    for (size_t k = 0; k + 1 < lines.size(); k += 2) {
        char* end = nullptr;
        const long code = std::strtol(lines[k].c_str(), &end, 10);
        if (!end || *end || lines[k].empty())
            break; // out of step: the rest cannot be trusted
        pairs.push_back({(int)code, lines[k + 1]});
    }
    return pairs;
}

bool Number(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == 0 && end != s.c_str() && std::isfinite(v);
}

class DxfReader {
public:
    explicit DxfReader(CRingArray& out) : m_out(out) {}

    void Read(const std::vector<DxfPair>& pairs) {
        // The ENTITIES section when there is one, else every entity of the file.
        size_t from = 0, to = pairs.size();
        for (size_t k = 0; k + 1 < pairs.size(); k++)
            if (pairs[k].code == 2 && pairs[k].value == "ENTITIES" && k > 0 && pairs[k - 1].value == "SECTION") {
                from = k + 1;
                for (to = from; to < pairs.size(); to++)
                    if (pairs[to].code == 0 && pairs[to].value == "ENDSEC")
                        break;
                break;
            }
        size_t k = from;
        while (k < to) {
            if (pairs[k].code != 0) {
                k++;
                continue;
            }
            size_t e = k + 1;
            while (e < to && pairs[e].code != 0)
                e++;
            Entity(pairs, k, e, to);
            k = m_next > e ? m_next : e;
            m_next = 0;
        }
    }

private:
    // The group values of the entity's pairs [k + 1, e).
    struct Fields {
        std::vector<std::pair<int, double>> numbers;
        bool ok = true;
        double Get(int code, double fallback = 0) const {
            for (const auto& [c, v] : numbers)
                if (c == code)
                    return v;
            return fallback;
        }
    };
    static Fields Collect(const std::vector<DxfPair>& p, size_t k, size_t e) {
        Fields f;
        for (size_t i = k + 1; i < e; i++) {
            const int c = p[i].code;
            if ((c >= 10 && c <= 59) || (c >= 70 && c <= 79) || c == 90) {
                double v = 0;
                if (!Number(p[i].value, v))
                    f.ok = false;
                f.numbers.push_back({c, v});
            }
        }
        return f;
    }

    void Entity(const std::vector<DxfPair>& p, size_t k, size_t e, size_t to) {
        const std::string& kind = p[k].value;
        const Fields f = Collect(p, k, e);
        if (kind == "POLYLINE") {
            Polyline(p, e, to, ((int)f.Get(70) & 1) != 0);
            return;
        }
        if (!f.ok)
            return;
        if (kind == "LINE") {
            CDPointArray pts;
            pts.Add(CDPoint(f.Get(10), f.Get(20)));
            pts.Add(CDPoint(f.Get(11), f.Get(21)));
            m_out.AddPolyline(pts);
        } else if (kind == "LWPOLYLINE") {
            CDPointArray pts;
            double x = 0;
            bool haveX = false;
            for (const auto& [c, v] : f.numbers) {
                if (c == 10)
                    x = v, haveX = true;
                else if (c == 20 && haveX)
                    pts.Add(CDPoint(x, v)), haveX = false;
            }
            Add(pts, ((int)f.Get(70) & 1) != 0);
        } else if (kind == "CIRCLE" || kind == "ARC") {
            const double r = f.Get(40);
            if (!(r > 0))
                return;
            double a0 = 0, a1 = 360;
            if (kind == "ARC") {
                a0 = f.Get(50), a1 = f.Get(51);
                if (std::fabs(a0) > 1e6 || std::fabs(a1) > 1e6)
                    return;
                while (a1 <= a0)
                    a1 += 360;
            }
            const int steps = std::max(2, (int)std::ceil(kCircleSteps * (a1 - a0) / 360));
            CDPointArray pts;
            for (int i = 0; i <= steps; i++) {
                const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180;
                pts.Add(CDPoint(f.Get(10) + r * std::cos(a), f.Get(20) + r * std::sin(a)));
            }
            Add(pts, false);
        }
    }

    // VERTEX records from e up to SEQEND (or the next other entity).
    void Polyline(const std::vector<DxfPair>& p, size_t e, size_t to, bool closed) {
        CDPointArray pts;
        bool ok = true;
        size_t k = e;
        while (k < to && p[k].code == 0 && p[k].value == "VERTEX") {
            size_t n = k + 1;
            while (n < to && p[n].code != 0)
                n++;
            const Fields f = Collect(p, k, n);
            ok = ok && f.ok;
            pts.Add(CDPoint(f.Get(10), f.Get(20)));
            k = n;
        }
        if (k < to && p[k].code == 0 && p[k].value == "SEQEND")
            k++;
        m_next = k;
        if (ok)
            Add(pts, closed);
    }

    void Add(const CDPointArray& pts, bool closed) {
        if (closed)
            m_out.AddPolygon(pts);
        else
            m_out.AddPolyline(pts);
    }

    CRingArray& m_out;
    size_t m_next = 0; // where reading goes on after a polyline's vertices
};

} // namespace

// ---- reading

namespace {

int AddImported(CEleSet& set, CRingArray& rings, int page, CDRect& added) {
    if (rings.GetRingNumbers() < 1)
        return -1;
    tagELEATTRIBUTE attr;
    attr.color = set.GetColorManage()->GetDesignPalette()->nCurrIndex;
    CDRect rect = rings.GetOutRect();
    const int index = set.GetGraphSet()->AddRingArray(page, rings, rect, &attr, 1, 14);
    const int id = set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
    if (id >= 0)
        added = rect;
    return id;
}

} // namespace

int CEleSet::ProcessEpsFile(const CString& path, int page, CDRect& added) {
    std::string text;
    if (!ReadText(path, text))
        return -1;
    CRingArray rings;
    EpsReader(rings).Read(text);
    return AddImported(*this, rings, page, added);
}

int CEleSet::ProcessDXFFile(const CString& path, int page, CDRect& added) {
    std::string text;
    if (!ReadText(path, text))
        return -1;
    CRingArray rings;
    DxfReader(rings).Read(DxfPairs(text));
    return AddImported(*this, rings, page, added);
}

// ---- writing

namespace {

// The outlines of every graph, text and table element of the page, each ring's attribute its colour.
template <class Write> int WritePage(CEleSet& set, int page, Write write) {
    CDWordArray ids;
    set.GetAllEleID(ids, page);
    int all = 1;
    for (INT_PTR i = 0; i < ids.GetSize(); i++) {
        const int id = (int)ids[i];
        if (set.GetEleSetIndex(id) == ELESET_IMAGE)
            continue;
        CRingArray rings;
        if (set.GetRealPureGraphRing(rings, id) && rings.GetRingNumbers() > 0)
            all = write(rings) && all;
    }
    return all;
}

} // namespace

int CEleSet::WriteEps(CFile& file, int page, CDRect&) {
    return WritePage(*this, page, [&](CRingArray& rings) { return rings.WriteEps(file); });
}

int CEleSet::WritePlt(CFile& file, int page) {
    return WritePage(*this, page, [&](CRingArray& rings) { return rings.WritePlt(file); });
}

int CEleSet::WriteDXF(CFile& file, int page) {
    int handle = DXF_FIRST_HANDLE;
    return WritePage(*this, page, [&](CRingArray& rings) { return rings.WriteDXF(file, handle); });
}

int CTextSet::WriteToTxt(CFile& file) {
    int written = 0;
    std::string out;
    for (int block = 0; block < GetSize(); block++) {
        const int id = m_pEleSet->GetTextRelEleID(block);
        if (id < 0 || !m_pEleSet->IsEleValid(id))
            continue;
        for (char c : GetItem(block)->text) {
            if (c == '\n')
                out += "\r\n";
            else if (c != '\r')
                out += c;
        }
        out += "\r\n";
        written++;
    }
    if (!out.empty())
        file.Write(out.data(), (UINT)out.size());
    return written;
}
