// Drawings exchanged with other programs: EPS files read into a graph element, and the page's outlines
// written as EPS, HPGL and DXF bodies, and the text set's text as plain text. (DXF files are read in
// eledxf.cpp.)
//
// EPS reading follows the path operators only, with an operand stack of numbers: moveto, lineto,
// curveto, their relative forms, closepath and the one-letter forms that drawing programs write (m, l, c,
// v, y, h and their capitals). Everything else (painting, state, definitions, procedures in braces,
// strings, comments) is stepped over and empties the stack, so a file's own prolog never draws. Points
// become millimetres; the y axis stays as PostScript has it, as the writers leave it.
#include "eleset.h"
#include "graphset.h"
#include "textset.h"

#include "importfile.h"

#include "ringexport.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Operands kept by the EPS reader; older ones are dropped.
constexpr size_t kMaxOperands = 16;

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
    if (!ReadImportFile(path, text))
        return -1;
    CRingArray rings;
    EpsReader(rings).Read(text);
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
