// CMachineBasePath: tool and depth fields of the router kinds, region numbering of their rings and the
// text output of one polyline (see machinebasepath.h for the passes and the line forms).
#include "machinebasepath.h"

#include "decimalword.h"
#include "layeredpasses.h"
#include "pathfloors.h"
#include "realequal.h"
#include "ringnest.h"
#include "routerranges.h"
#include "toolparafile.h"
#include "wholenumber.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kDepthEps = GEOM_EPS;
// The largest finite float: a double beyond it has no float to round to.
constexpr double kFloatLargest = 0x1.fffffep127;

// A length in plotter units: the length's decimal times the units per inch / 25.4, a half away from zero,
// so that a depth of -12.7 mm at 1016 units an inch is -508 as 12.7 mm is 508. False (refused) past the
// 32-bit number a line states (2^31 units: 2.1 km from the origin at 25 400 units an inch) or for no number.
bool PlotterUnits(double mm, int unitsPerInch, int& units) {
    return WholeFits(DecimalRatio(mm, unitsPerInch, MM_PER_INCH, DECIMAL_ROUND), WHOLE_TRUNCATE, units);
}

// One output line, formatted once: into a buffer on the stack, or onto the heap when a line is longer
// (many decimal places of a huge coordinate). The numbers are written with std::to_chars, which gives
// the same characters as printf's %.*f and %d in the C locale; a line that does not fit the stack buffer
// is formatted again by vsnprintf.
class TextLine {
public:
    TextLine() = default;
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;
    void Clear() { m_text = m_small, m_small[0] = 0, m_size = 0; }
    __attribute__((format(printf, 2, 3))) void Format(const char* form, ...) {
        va_list ap, again;
        va_start(ap, form);
        va_copy(again, ap);
        const int n = std::vsnprintf(m_small, sizeof m_small, form, ap);
        va_end(ap);
        m_text = m_small;
        m_size = n > 0 ? n : 0;
        if (n >= (int)sizeof m_small) {
            m_big.assign(size_t(n) + 1, '\0');
            std::vsnprintf(m_big.data(), m_big.size(), form, again);
            m_text = m_big.data();
        }
        va_end(again);
    }

    // Building a line piece by piece in the stack buffer: Start, then Text and numbers, then Finish.
    // Each piece returns false (and leaves the line unusable) when it does not fit.
    void Start() { m_text = m_small, m_size = 0; }
    bool Text(const char* s, int n) {
        if (n > (int)sizeof m_small - 1 - m_size)
            return false;
        std::memcpy(m_small + m_size, s, size_t(n));
        m_size += n;
        return true;
    }
    bool Fixed(double v, int places) {
        const auto r = std::to_chars(m_small + m_size, m_small + sizeof m_small - 1, v,
                                     std::chars_format::fixed, places);
        if (r.ec != std::errc())
            return false;
        m_size = int(r.ptr - m_small);
        return true;
    }
    bool Int(int v) {
        const auto r = std::to_chars(m_small + m_size, m_small + sizeof m_small - 1, v);
        if (r.ec != std::errc())
            return false;
        m_size = int(r.ptr - m_small);
        return true;
    }
    void Finish() { m_small[m_size] = 0; }

    const char* Text() const { return m_text; }
    int Size() const { return m_size; }

private:
    char m_small[256];
    std::string m_big;
    const char* m_text = m_small;
    int m_size = 0;
};

// "G0nX<x>Y<y>Z<z>[F<f>]\r\n" with places decimals; false when it does not fit the stack buffer.
bool QuickGcode(TextLine& line, const char* word, double x, double y, double z, double f, bool withFeed,
                int places) {
    line.Start();
    bool ok = line.Text(word, 3) && line.Text("X", 1) && line.Fixed(x, places) && line.Text("Y", 1) &&
              line.Fixed(y, places) && line.Text("Z", 1) && line.Fixed(z, places);
    if (ok && withFeed)
        ok = line.Text("F", 1) && line.Fixed(f, places);
    ok = ok && line.Text("\r\n", 2);
    if (ok)
        line.Finish();
    return ok;
}

// "<word><x>,<y>[,<z>];\r\n" in plotter units.
void QuickHpgl(TextLine& line, const char* word, int x, int y, const int* z) {
    line.Start();
    line.Text(word, 2);
    line.Int(x);
    line.Text(",", 1);
    line.Int(y);
    if (z) {
        line.Text(",", 1);
        line.Int(*z);
    }
    line.Text(";\r\n", 3);
    line.Finish();
}

// The first axis of the point that is no number or infinite; 0 when all are finite.
char NoNumberAxis(const C3DDPoint& p) {
    return !std::isfinite(p.x) ? 'x' : !std::isfinite(p.y) ? 'y' : !std::isfinite(p.z) ? 'z' : 0;
}

// The line for a point (see machinebasepath.h for the forms); empty for a dialect without lines. False,
// the line empty, where a place is no number (a job refuses such a path before it writes: this holds the
// text to it where a caller did not ask) or an HPGL place is past what its number states.
bool FormatLine(TextLine& line, const tagTEXTFILECFGTYPE& cfg, const C3DDPoint& point, int cutting,
                double feed) {
    if (NoNumberAxis(point) || !std::isfinite(feed)) {
        line.Clear();
        return false;
    }
    double x = point.x, y = point.y, z = point.z;
    if (cfg.nZReverse == 1)
        z = -z;
    switch (cfg.nType) {
    case TEXTFILE_GCODE: {
        if (cfg.nInch == 1)
            x /= MM_PER_INCH, y /= MM_PER_INCH, z /= MM_PER_INCH;
        // A negative count from a damaged settings file is taken as none.
        const int places = std::max(0, (int)cfg.nDecimals);
        if (cutting && feed > 0) {
            // mm/s to mm/min, or to inch/min.
            double perMinute = feed * 60;
            if (cfg.nInch == 1)
                perMinute /= MM_PER_INCH;
            if (!QuickGcode(line, "G01", x, y, z, perMinute, true, places))
                line.Format("G01X%.*fY%.*fZ%.*fF%.*f\r\n", places, x, places, y, places, z, places,
                            perMinute);
        } else if (!QuickGcode(line, cutting ? "G01" : "G00", x, y, z, 0, false, places)) {
            line.Format(cutting ? "G01X%.*fY%.*fZ%.*f\r\n" : "G00X%.*fY%.*fZ%.*f\r\n", places, x, places, y,
                        places, z);
        }
        break;
    }
    case TEXTFILE_HPGL_3D:
    case TEXTFILE_HPGL_2D: {
        const int u = cfg.nHPGLUnits;
        int px = 0, py = 0, pz = 0;
        if (!PlotterUnits(x, u, px) || !PlotterUnits(y, u, py) ||
            (cfg.nType == TEXTFILE_HPGL_3D && !PlotterUnits(z, u, pz))) {
            line.Clear();
            return false;
        }
        QuickHpgl(line, cutting ? "PD" : "PU", px, py, cfg.nType == TEXTFILE_HPGL_3D ? &pz : nullptr);
        break;
    }
    default:
        line.Clear();
        break;
    }
    return true;
}

// The passes a depth is cut in (see LayeredPasses): one unless layered, else counted on the fields'
// decimals (LayeredPassCount).
double PassesOf(int layered, float totalDepth, float layerDepth) {
    return layered ? LayeredPassCount(totalDepth, layerDepth) : 1;
}

} // namespace

CMachineBasePath::CMachineBasePath() = default;

CMachineBasePath::CMachineBasePath(int srcEleId, int priority) : CBasePath(srcEleId, priority) {}

CMachineBasePath::~CMachineBasePath() = default;

CString CMachineBasePath::MissingOutput() {
    return CString();
}

CString CMachineBasePath::FieldsMissing() const {
    if (!std::isfinite(m_fTotalDepth))
        return "its depth is no number a tool can cut at";
    if (!std::isfinite(m_fFeedSpeed))
        return "its speed is no number a tool can move at";
    // A stored feed past the field's most (the page takes 0 to it) would be written as an F word of tens of
    // digits; one below 0 is kept as stored (no F word), as earlier pages took it.
    if (CString why = StoredRangeMissing(DecimalValue(m_fFeedSpeed), ROUTER_FEED_RANGE); !why.IsEmpty())
        return why;
    const CString range = StoredRangesMissing();
    if (!range.IsEmpty())
        return range;
    const CString size = JobSizeMissing();
    return size.IsEmpty() ? m_strCalcFault : size;
}

namespace {

// Characters of a number whose size is at most `size`, with its sign and places decimals.
double NumberWidth(double size, int places) {
    double digits = 1;
    for (double p = 10; p <= size && digits < 400; p *= 10)
        digits++;
    return 1 + digits + (places > 0 ? 1 + places : 0);
}

// The longest line of a point the dialect writes for places reaching reachXY (x and y) and reachZ (mm).
double LineBytes(const tagTEXTFILECFGTYPE& cfg, double reachXY, double reachZ) {
    switch (cfg.nType) {
    case TEXTFILE_GCODE: {
        const int places = std::max(0, (int)cfg.nDecimals);
        const double unit = cfg.nInch == 1 ? 1 / MM_PER_INCH : 1.0;
        // "G01", "X", "Y", "Z", CR LF
        return 8 + 2 * NumberWidth(reachXY * unit, places) + NumberWidth(reachZ * unit, places);
    }
    case TEXTFILE_HPGL_3D:
    case TEXTFILE_HPGL_2D: {
        const double units = std::max(0, (int)cfg.nHPGLUnits) / MM_PER_INCH;
        const double xy = NumberWidth(reachXY * units, 0);
        // "PD", ",", ";", CR LF, and the z with its comma
        return 6 + 2 * xy + (cfg.nType == TEXTFILE_HPGL_3D ? 1 + NumberWidth(reachZ * units, 0) : 0);
    }
    default:
        return 0;
    }
}

} // namespace

double CMachineBasePath::JobBytes(const tagTEXTFILECFGTYPE& cfg, const CDRect& job, double safeHeight) const {
    const tagJOBEXTENT extent = JobExtent();
    if (!(extent.points > 0))
        return 0;
    const double passes = std::max(LayeredPasses(), 1.0);
    // A place is x as it is and y flipped in the job rectangle (its height less y): within the path's
    // reach, or the rectangle's where the kind does not say, plus the rectangle's height.
    const double height = std::fabs(job.bottom - job.top);
    const double reach =
        (extent.reach > 0 ? extent.reach
                          : std::max({std::fabs(job.left), std::fabs(job.right), std::fabs(job.top),
                                      std::fabs(job.bottom)})) +
        height;
    const double depth = std::max(std::fabs(DecimalValue(m_fTotalDepth)), std::fabs(safeHeight));
    const double lines = extent.points * passes + 2 * extent.polylines + 2;
    const double line = LineBytes(cfg, reach, depth);
    // The feed, stated once an output call ("F" and the mm/min of at most the field's most).
    const double feed = cfg.nType == TEXTFILE_GCODE ? 1 + NumberWidth(ROUTER_FEED_MOST * 60, cfg.nDecimals) : 0;
    return line > 0 ? lines * line + feed : 0;
}

CString CMachineBasePath::JobCounted() const {
    const tagJOBEXTENT extent = JobExtent();
    CString text;
    if (!(extent.points > 0))
        return text;
    const double passes = std::max(LayeredPasses(), 1.0);
    text.Format("its %s of %g mm makes a job of about %.0f points (%s, %.0f %s)", extent.field, extent.value,
                extent.points * passes, (LPCTSTR)extent.counted, passes,
                ExactlyEqual(passes, 1.0) ? "pass" : "passes");
    return text;
}

CString CMachineBasePath::JobSizeMissing() const {
    const tagJOBEXTENT extent = JobExtent();
    const double passes = std::max(LayeredPasses(), 1.0);
    const double lines = extent.points * passes + 2 * extent.polylines;
    CString why;
    if (!(lines > ROUTER_JOB_FILE_BYTES_MOST / ROUTER_JOB_LINE_BYTES_LEAST))
        return why;
    why.Format("%s, more lines than a file's length counts (%.0f bytes, at least %.0f a line)",
               (LPCTSTR)JobCounted(), ROUTER_JOB_FILE_BYTES_MOST, ROUTER_JOB_LINE_BYTES_LEAST);
    return why;
}

CString CMachineBasePath::BytesText(double bytes) {
    CString text;
    if (bytes >= 1e9)
        text.Format("about %.2f GB (%.0f bytes)", bytes / 1e9, bytes);
    else if (bytes >= 1e6)
        text.Format("about %.1f MB (%.0f bytes)", bytes / 1e6, bytes);
    else
        text.Format("about %.0f bytes", bytes);
    return text;
}

CString CMachineBasePath::StoredRangesMissing() const {
    const tagTOOLPARA& t = m_ToolPara;
    const int shape = t.nToolType;
    const bool cone = shape == TOOL_SHAPE_VCONE || shape == TOOL_SHAPE_TIPPEDCONE;
    const bool round =
        shape == TOOL_SHAPE_BALL || shape == TOOL_SHAPE_BULLNOSE || shape == TOOL_SHAPE_TIPPEDCONE;
    // The fields the shape is measured with (toolpara.h); the others are not read.
    for (const auto& [value, range, used] :
         {std::tuple{t.dTopWidth, TOOL_WIDTH_RANGE, true},
          std::tuple{t.dBottomWidth, TOOL_TIP_WIDTH_RANGE, cone},
          std::tuple{t.dRadius, TOOL_RADIUS_RANGE, round}, std::tuple{t.dAngle, TOOL_ANGLE_RANGE, cone}}) {
        CString why = used ? StoredRangeMissing(value, range) : CString();
        if (!why.IsEmpty())
            return why;
    }
    // A depth of no finite number is named by FieldsMissing, which asks it first.
    const double total = DecimalValue(m_fTotalDepth);
    if (std::isfinite(total) && !InStoredRange(total, ROUTER_DEPTH_RANGE))
        return StoredRangeMissing(total, ROUTER_DEPTH_RANGE);
    const double passes = LayeredPasses();
    if (passes > ROUTER_PASSES_MOST) {
        CString why;
        why.Format("its depth per pass of %g mm cuts its depth of %g mm in %.0f passes, more than the %.0f a "
                   "depth is cut in",
                   DecimalValue(m_fLayerDepth), total, passes, ROUTER_PASSES_MOST);
        return why;
    }
    return CString();
}

double CMachineBasePath::LayeredPasses() const {
    return PassesOf(m_bLayered, m_fTotalDepth, m_fLayerDepth);
}

double CMachineBasePath::GetMaxSpeed(int& unit) {
    unit = GetDesignPathType() == DESIGN_PATH_MACHINE_SWEEP ? 2 : 1;
    return DecimalValue(m_fFeedSpeed); // the float field's decimal, carried as a double
}

int CMachineBasePath::CalcSrcRegionID(CRingArray& rings, CWordArray& regionIds, CWordArray& inOut) {
    const int n = rings.GetRingNumbers();
    std::vector<int> parents(std::max(n, 1), -1);
    GetPropInOut(rings, inOut, parents.data());
    CRingArray copy;
    copy.Add(rings);
    rings.RemoveAll();
    regionIds.RemoveAll();
    SortRingIntoOut(rings, copy, regionIds, 1, inOut, parents.data());
    int largest = 1;
    for (INT_PTR i = 0; i < regionIds.GetSize(); i++)
        largest = std::max(largest, (int)regionIds[i]);
    return largest;
}

void CMachineBasePath::BeginOutput() {
    m_strOutputFault.Empty();
    m_bOutputStopped = false;
    m_dWorkDist = 0;
    m_dFeedWritten = 0;
}

CString CMachineBasePath::FormatTextLine(const C3DDPoint& point, int cutting, double feed) const {
    TextLine line;
    FormatLine(line, m_TextCfg, point, cutting, feed);
    return CString(line.Text(), line.Size());
}

void CMachineBasePath::MachineOutputText(CFile& file, C3DDPoint& pos, CArray<C3DDPoint, C3DDPoint&>& points,
                                         int retract) {
    const INT_PTR n = points.GetSize();
    if (n == 0 || m_bOutputStopped)
        return;
    C3DDPoint head = pos;
    // The feed as the decimal of its float field: 33.3 mm/s is F1998.000, not the F1997.999 of its binary
    // value.
    const double feed =
        std::isfinite(m_fFeedSpeed) && m_fFeedSpeed > 0 ? m_FeedDecimal.Of(m_fFeedSpeed) : 0.0;
    TextLine line;
    // The lines of the polyline go to the file in blocks of up to 8 KB.
    char block[8192];
    size_t used = 0;
    auto flush = [&] {
        if (used)
            file.Write(block, (UINT)used);
        used = 0;
    };
    auto write = [&](const C3DDPoint& p, int cutting) {
        if (!m_strOutputFault.IsEmpty())
            return; // the job is refused: nothing past the first line left out
        const bool stateFeed = cutting && feed > 0 && !ExactlyEqual(feed, m_dFeedWritten);
        if (!FormatLine(line, m_TextCfg, p, cutting, stateFeed ? feed : 0)) {
            if (const char axis = NoNumberAxis(p)) {
                const double v = axis == 'x' ? p.x : axis == 'y' ? p.y : p.z;
                m_strOutputFault.Format("its place's %c is %s, which no line can state", axis,
                                        std::isnan(v) ? "no number" : "infinite");
            } else
                m_strOutputFault.Format(
                    "its place (%.6g, %.6g, %.6g) mm is past the %d plotter units (at %d an inch) "
                    "that an HPGL number states",
                    p.x, p.y, p.z, INT_MAX, (int)m_TextCfg.nHPGLUnits);
            return;
        }
        if (line.Size() == 0)
            return;
        if (stateFeed && m_TextCfg.nType == TEXTFILE_GCODE)
            m_dFeedWritten = feed;
        const size_t size = (size_t)line.Size();
        if (used + size > sizeof block)
            flush();
        if (size > sizeof block) {
            file.Write(line.Text(), (UINT)size);
        } else {
            std::memcpy(block + used, line.Text(), size);
            used += size;
        }
        m_dWorkDist += (p - head).GetLength();
        head = p;
    };
    // The depths on the decimals of the float fields (DecimalValue) and each pass's depth on the decimals of
    // its terms, so that a depth on a half of a plotter unit is written as the typed digits give it.
    const double total = m_TotalDecimal.Of(m_fTotalDepth), step = m_LayerDecimal.Of(m_fLayerDepth),
                 lift = -m_dSafeHeight;
    // A depth per pass of 0 or less would never reach the total, and one below PATH_FLOOR_EPS, an infinity
    // or no number (stored by another program) would not reach it in any time: such a path is cut in one
    // pass. A total depth of no finite number is refused before a job is written (MissingOutput).
    // The passes are counted before any is written: more than a depth is cut in (a path the job writers
    // refuse, StoredRangesMissing) are cut in one pass, and the last pass counted cuts at the total depth.
    const double passes = PassesOf(m_bLayered, m_fTotalDepth, m_fLayerDepth);
    const bool layered =
        m_bLayered && !LaysNothing(m_fLayerDepth) && std::isfinite(total) && passes <= ROUTER_PASSES_MOST;
    // Cut in one pass, the path keeps its depth per pass: a job leaves the drawing's fields as they were.
    double depth = layered ? (step > total ? total : step) : total;
    const C3DDPoint& first = points[0];
    const C3DDPoint& last = points[n - 1];
    write(C3DDPoint(first.x, first.y, lift), 0);
    for (double pass = 1;; pass++) {
        for (INT_PTR i = 0; i < n; i++) {
            const C3DDPoint& p = points[i];
            // A z that rounds to the depth field's float is the total depth: earlier versions stored the
            // float's binary value (0.1143f is 0.114299997687, 4.5 plotter units at 1000 an inch where the
            // typed 0.1143 is 5), or a rounding error below it where a carve clamped its depth.
            const double z =
                std::fabs(p.z) <= kFloatLargest && Unchanged((float)p.z, m_fTotalDepth) ? total : p.z;
            write(C3DDPoint(p.x, p.y, depth < z ? depth : z), 1);
        }
        if (!layered || depth > total - kDepthEps)
            break;
        depth = DecimalSum({depth, step});
        if (depth > total - kDepthEps || pass + 1 >= passes)
            depth = total;
        if (retract) {
            write(C3DDPoint(last.x, last.y, lift), 0);
            write(C3DDPoint(first.x, first.y, lift), 0);
        }
    }
    pos = C3DDPoint(last.x, last.y, lift);
    write(pos, 0);
    flush();
    if (m_pOutputWatch && !(*m_pOutputWatch)(file.GetPosition()))
        m_bOutputStopped = true;
}

double CMachineBasePath::FieldDecimal::Of(float field) {
    uint32_t bits;
    std::memcpy(&bits, &field, sizeof bits);
    if (!bKnown || bits != nBits) {
        dValue = DecimalValue(field);
        nBits = bits;
        bKnown = true;
    }
    return dValue;
}

void CMachineBasePath::MachineOutputDat(CFile&, C3DDPoint&, CArray<C3DDPoint, C3DDPoint&>&, int) {}

// ---- Helpers of the router kinds ----

double CMachineBasePath::GetCutHalfWidth() {
    return GetToolTopWidthByHeight(m_ToolPara, DecimalValue(m_fTotalDepth));
}

void CMachineBasePath::GetToolBlock(tagMACHINETOOLBLOCK& block) const {
    block.tool = m_ToolPara;
    block.fTotalDepth = m_fTotalDepth;
    block.fDepthPara = m_fMachinePara1;
    block.bLayered = m_bLayered;
    block.fLayerDepth = m_fLayerDepth;
    block.nDirection = m_nMachinePara2;
}

void CMachineBasePath::SetToolBlock(const tagMACHINETOOLBLOCK& block) {
    m_ToolPara = block.tool;
    m_fTotalDepth = block.fTotalDepth;
    m_fMachinePara1 = block.fDepthPara;
    m_bLayered = block.bLayered;
    m_fLayerDepth = block.fLayerDepth;
    m_nMachinePara2 = block.nDirection;
}

void CMachineBasePath::WriteToolBlock(CArchive& ar) {
    ar.Write(&m_ToolPara, sizeof(m_ToolPara));
    ar << m_fTotalDepth << m_fMachinePara1 << (int32_t)m_bLayered << m_fLayerDepth << m_nMachinePara2;
}

void CMachineBasePath::ReadToolBlock(CArchive& ar) {
    tagTOOLPARA tool;
    if (ar.Read(&tool, sizeof(tool)) != sizeof(tool))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    m_ToolPara = tool;
    ar >> m_fTotalDepth >> m_fMachinePara1 >> m_bLayered >> m_fLayerDepth >> m_nMachinePara2;
}

void CMachineBasePath::CopyMachineParasTo(CMachineBasePath& dst) const {
    dst.SetLayerID(GetLayerID());
    dst.m_fFeedSpeed = m_fFeedSpeed;
    tagMACHINETOOLBLOCK block;
    GetToolBlock(block);
    dst.SetToolBlock(block);
}

void CMachineBasePath::WriteParaBlock(CFile& file, const void* block, UINT size) {
    file.Write(block, size);
}

void CMachineBasePath::ReadParaBlock(CFile& file, void* block, UINT size) {
    if (file.Read(block, size) != size)
        AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
}

void CMachineBasePath::OutputPolyline(CFile& file, C3DDPoint& pos, C3DPointArray& points, int retract) {
    if (m_nTextOutMode != 0)
        MachineOutputText(file, pos, points, retract);
    else
        MachineOutputDat(file, pos, points, retract);
}

void CMachineBasePath::OutputKeyRuns(CFile& file, C3DDPoint& pos, C3DPointArray& points, CWordArray& counts,
                                     CDRect& job, int retract) {
    BeginOutput();
    C3DPointArray run;
    INT_PTR first = 0;
    for (INT_PTR k = 0; k < counts.GetSize(); first += counts[k], k++) {
        if (k >= m_KeyIDArray.GetSize() || m_KeyIDArray[k] != m_nActiveKeyID)
            continue;
        const INT_PTR end = std::min<INT_PTR>(first + counts[k], points.GetSize());
        run.RemoveAll();
        for (INT_PTR i = first; i < end; i++) {
            const C3DDPoint& p = points[i];
            AddPoint3D(run, p.x, FlippedY(job, p.y), p.z);
        }
        OutputPolyline(file, pos, run, retract);
    }
}

CDRect CMachineBasePath::PointBounds(C3DPointArray& points, double& zMin, double& zMax) {
    zMin = zMax = 0;
    if (points.GetSize() == 0)
        return CDRect();
    const C3DDPoint& p0 = points[0];
    CDRect box(p0.x, p0.y, p0.x, p0.y);
    zMin = zMax = p0.z;
    for (INT_PTR i = 1; i < points.GetSize(); i++) {
        const C3DDPoint& p = points[i];
        box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
        zMin = std::min(zMin, p.z), zMax = std::max(zMax, p.z);
    }
    return box;
}

void CMachineBasePath::DrawRuns(CDC* dc, CDrawOutput* output, CDRect& view, COLORREF colour,
                                C3DPointArray& points, CWordArray& counts, int labels) {
    if (!dc || !output)
        return;
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc->SelectObject(&pen);
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    std::vector<CDPoint> run;
    INT_PTR first = 0;
    for (INT_PTR k = 0; k < counts.GetSize(); first += counts[k], k++) {
        const INT_PTR end = std::min<INT_PTR>(first + counts[k], points.GetSize());
        if (end <= first)
            continue;
        run.clear();
        for (INT_PTR i = first; i < end; i++)
            run.emplace_back(points[i].x, points[i].y);
        output->DrawPolyline(dc, run.data(), (int)run.size(), view);
        output->DrawArrowOut(dc);
        if (labels) {
            CString text;
            text.Format("%d[%d]", (int)k, k < m_KeyIDArray.GetSize() ? (int)m_KeyIDArray[k] : 0);
            const CPoint at = output->PPtoCP(run[0]);
            dc->TextOut(at.x, at.y, text, text.GetLength());
        }
    }
    dc->SelectObject(oldPen);
    dc->SetROP2(oldRop);
    dc->SetBkMode(oldBk);
}

bool CMachineBasePath::GetRegionGroup(CRingArray& group, int& outer, CRingArray& rings, CWordArray& regions,
                                      CWordArray& levels, int region) {
    group.RemoveAll();
    outer = 0;
    CFigureArray figs;
    for (int i = 0; i < rings.GetRingNumbers() && i < regions.GetSize(); i++) {
        if (regions[i] != region)
            continue;
        rings.GetRing(figs, i);
        group.AddNewRing(figs);
        if (i < levels.GetSize() && levels[i] == 0)
            outer = 1;
    }
    return group.GetRingNumbers() > 0;
}

CDRect CMachineBasePath::FrameAround(CRingArray& rings, double margin) {
    CDRect frame = rings.GetOutRect();
    frame.InflateRect(margin, margin);
    return frame;
}
