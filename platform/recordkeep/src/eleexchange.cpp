// Drawings exchanged with other programs: EPS and DXF files read into a graph element, and the page's
// outlines written as a whole EPS file and as HPGL and DXF bodies, and the text set's text as plain text.
//
// PostScript, HPGL and DXF have y pointing up, the design has it pointing down: a file's point (x, y) is
// the design's (x, H - y) and the design's (x, y) is written as (x, H - y), H being the height of the page
// written or read into, so that a drawing looks and cuts in other programs as it does here and an export
// read back into a page of the same size comes back where it was. EPS reading is Ghostscript's
// (eleeps.cpp).
//
// DXF reading walks the group code / value pairs of the ENTITIES section (or of the whole file when it
// has none): LINE, POLYLINE with its VERTEX records up to SEQEND (70 bit 1 closes it), LWPOLYLINE,
// CIRCLE and ARC (angles in degrees, counter-clockwise). Bulges and blocks are not followed. A value
// that is not a finite number drops its entity.
#include "eleset.h"
#include "graphset.h"
#include "textset.h"

#include "ringexport.h"
#include "eleeps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The most text a file may give the readers; a larger file is read up to here.
constexpr ULONGLONG kMaxImportBytes = 256ull << 20;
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

int CEleSet::ProcessEpsFile(const CString& path, int page, CDRect& added, double pageHeight) {
    std::string text;
    if (!ReadText(path, text))
        return -1;
    CRingArray rings;
    if (recordkeep::ReadEpsPaths(text, pageHeight, rings) != recordkeep::EpsResult::Read)
        return -1;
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

// The EPS body's line width in points; the bounding box takes half of it beyond the outlines.
constexpr double kEpsLineWidth = 0.215;
// Rounding slack of the bounding box: a value this close to a whole number is that number.
constexpr double kWholeSlack = 1e-6;

// The outlines of every graph, text and table element of the page, each ring's attribute its colour,
// turned y-up for a page of the height.
template <class Write> int WritePage(CEleSet& set, int page, double pageHeight, Write write) {
    CDWordArray ids;
    set.GetAllEleID(ids, page);
    int all = 1;
    for (INT_PTR i = 0; i < ids.GetSize(); i++) {
        const int id = (int)ids[i];
        if (set.GetEleSetIndex(id) == ELESET_IMAGE)
            continue;
        CRingArray rings;
        if (set.GetRealPureGraphRing(rings, id) && rings.GetRingNumbers() > 0) {
            rings.Stretch(CDPoint(0, pageHeight / 2), 1, -1);
            all = write(rings) && all;
        }
    }
    return all;
}

void WriteText(CFile& file, const std::string& text) {
    if (!text.empty())
        file.Write(text.data(), (UINT)text.size());
}

} // namespace

int CEleSet::WriteEps(CFile& file, int page, CDRect& rect) {
    const double height = rect.Height();
    // The drawing's box in points, y up, whole numbers rounded outward.
    bool any = false;
    CDRect box;
    WritePage(*this, page, height, [&](CRingArray& rings) {
        const CDRect r = rings.GetOutRect();
        if (!(std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom)))
            return true;
        if (!any)
            box = r;
        box.left = std::min(box.left, r.left), box.right = std::max(box.right, r.right);
        box.top = std::min(box.top, r.top), box.bottom = std::max(box.bottom, r.bottom);
        any = true;
        return true;
    });
    const double k = EPS_POINTS_PER_MM, m = kEpsLineWidth / 2;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (any)
        x0 = box.left * k - m, y0 = box.top * k - m, x1 = box.right * k + m, y1 = box.bottom * k + m;
    char head[512];
    std::snprintf(head, sizeof head,
                  "%%!PS-Adobe-3.0 EPSF-3.0\r\n%%%%BoundingBox: %.0f %.0f %.0f %.0f\r\n"
                  "%%%%HiResBoundingBox: %.4f %.4f %.4f %.4f\r\n%%%%EndComments\r\n%%%%BeginProlog\r\n"
                  "/K {setcmykcolor} bind def\r\n/w {setlinewidth} bind def\r\n/u {newpath} bind def\r\n"
                  "/s {stroke} bind def\r\n%%%%EndProlog\r\n0.000 0.000 0.000 1.000 K\r\n%.3f w\r\n",
                  std::floor(x0 + kWholeSlack), std::floor(y0 + kWholeSlack), std::ceil(x1 - kWholeSlack),
                  std::ceil(y1 - kWholeSlack), x0, y0, x1, y1, kEpsLineWidth);
    WriteText(file, head);
    const int all = WritePage(*this, page, height, [&](CRingArray& rings) { return rings.WriteEps(file); });
    WriteText(file, "showpage\r\n%%Trailer\r\n%%EOF\r\n");
    return all;
}

int CEleSet::WritePlt(CFile& file, int page, double pageHeight) {
    return WritePage(*this, page, pageHeight, [&](CRingArray& rings) { return rings.WritePlt(file); });
}

int CEleSet::WriteDXF(CFile& file, int page, double pageHeight) {
    int handle = DXF_FIRST_HANDLE;
    return WritePage(*this, page, pageHeight, [&](CRingArray& rings) { return rings.WriteDXF(file, handle); });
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
