// Drawings exchanged with other programs: EPS files read into a graph element, and the page's outlines
// written as a whole EPS file and as HPGL and DXF bodies, and the text set's text as plain text. (DXF files
// are read in eledxf.cpp.)
//
// PostScript, HPGL and DXF have y pointing up, the design has it pointing down: a file's point (x, y) is
// the design's (x, H - y) and the design's (x, y) is written as (x, H - y), H being the height of the page
// written or read into, so that a drawing looks and cuts in other programs as it does here and an export
// read back into a page of the same size comes back where it was. EPS reading is Ghostscript's
// (eleeps.cpp).
#include "eleset.h"
#include "graphset.h"
#include "textset.h"

#include "importfile.h"

#include "decimalplace.h"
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
        added = rings.GetExtentRect();
    return id;
}

// Why an EPS file was refused, after "was not imported: ". A failure of the machine says what failed
// (machineFault names the folder), not that the file is at fault.
CString EpsRefusal(recordkeep::EpsResult result, const std::string& machineFault) {
    using recordkeep::EpsResult;
    switch (result) {
    case EpsResult::NoTemporaryFolder:
        return CString("the PostScript interpreter could not be started: ") + machineFault.c_str();
    case EpsResult::NotStarted:
        return machineFault.c_str();
    case EpsResult::TooLarge: return IMPORT_COORD_REFUSAL;
    case EpsResult::TimedOut: return "the PostScript interpreter ran past its time or output limit on it";
    case EpsResult::TooManyFigures: {
        CString text;
        text.Format("it makes more than %s figures", std::to_string(recordkeep::GetEpsLimits().figures).c_str());
        return text;
    }
    case EpsResult::Clipped:
        return "it clips a drawing that reaches left of or below its origin, or more than 1763 mm above it, "
               "where the import cannot cut it true";
    case EpsResult::NoMemory: return "it needs more memory than there is";
    case EpsResult::FileAccess:
        return "it reads or writes files, and an import lets PostScript read only the interpreter's own files "
               "and write none";
    default: return "the PostScript interpreter stopped on an error in it";
    }
}

} // namespace

int CEleSet::ProcessEpsFile(const CString& path, int page, CDRect& added, double pageHeight) {
    m_importMessage.Empty();
    try {
        CRingArray rings;
        {
            std::string text;
            switch (ReadImportFile(path, text)) {
            case ImportFileResult::Read: break;
            case ImportFileResult::TooLarge: m_importMessage = IMPORT_TOO_LARGE_TEXT; return -1;
            case ImportFileResult::NotAFile: m_importMessage = IMPORT_NOT_A_FILE_TEXT; return -1;
            default: return -1;
            }
            std::string machineFault;
            const recordkeep::EpsResult result =
                recordkeep::ReadEpsPaths(text, pageHeight, rings, &machineFault);
            if (result != recordkeep::EpsResult::Read) {
                m_importMessage = EpsRefusal(result, machineFault);
                return -1;
            }
        }
        return AddImported(*this, rings, page, added);
    } catch (const std::bad_alloc&) {
        m_importMessage = "it needs more memory than there is";
        return -1;
    }
}

// ---- writing

namespace {

// The EPS body's line width in points; the bounding box takes half of it beyond the outlines.
constexpr double kEpsLineWidth = 0.215;
// Rounding slack of the bounding box: a value this close to a whole number is that number.
constexpr double kWholeSlack = 1e-6;

// The outlines of every graph, text and table element of the page, each ring's attribute its colour,
// turned y-up for a page of the height: each y is the height less the y, worked out on the decimals of the
// two, so that a point on a decimal grid keeps its place and is written in the units it stands for.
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
            PlaceOnDecimals(rings, 0, pageHeight, true);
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
        const CDRect r = rings.GetExtentRect(); // the outlines as drawn: the line width is added below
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
