// Whole-file readers of plot and stitch files into rings.
//
// Plot files go through the print-data reader group by group, so there is one HPGL parser in the library.
//
// Stitch records: three bytes b0 b1 b2. Each of b0 and b1 holds steps of 1 and 9 (b0) or 3 and 27 (b1)
// in both directions for x (bits 0 to 3: +, -, +9, -9 times the byte's base) and y (bits 7 to 4), b2 the
// steps of 81 (x bits 2 and 3, y bits 5 and 4) and the record's kind: 0xF3 ends the file, bits 7 and 6
// both set change the colour, bit 7 alone is a jump (the needle moves without sewing), anything else
// sews a stitch to the new place. The reader checks nothing against the head, which only describes the
// design; the records alone decide what is drawn.
#include "plotimport.h"
#include "printdata.h"

#include "fileio.h"
#include "importbound.h"

#include <vector>

using namespace ingestor_detail;

namespace {

constexpr BYTE DST_END = 0xF3;
// Steps a millimetre (DST_MM_PER_STEP of a millimetre each).
constexpr double kStepsPerMm = 10;
static_assert(DST_MM_PER_STEP * kStepsPerMm == 1.0);
constexpr BYTE DST_JUMP = 0x80;
constexpr BYTE DST_COLOR = 0xC0;
// Read in windows of whole records.
constexpr UINT DST_WINDOW = 3 * 4096;

struct StitchStep {
    int dx, dy;
};

StitchStep DecodeStitch(const BYTE* r) {
    static constexpr struct {
        int byte, bit, dx, dy;
    } kBits[] = {
        {0, 0x01, 1, 0},  {0, 0x02, -1, 0},  {0, 0x04, 9, 0},   {0, 0x08, -9, 0},  {0, 0x80, 0, 1},
        {0, 0x40, 0, -1}, {0, 0x20, 0, 9},   {0, 0x10, 0, -9},  {1, 0x01, 3, 0},   {1, 0x02, -3, 0},
        {1, 0x04, 27, 0}, {1, 0x08, -27, 0}, {1, 0x80, 0, 3},   {1, 0x40, 0, -3},  {1, 0x20, 0, 27},
        {1, 0x10, 0, -27}, {2, 0x04, 81, 0}, {2, 0x08, -81, 0}, {2, 0x20, 0, 81},  {2, 0x10, 0, -81},
    };
    StitchStep s{0, 0};
    for (const auto& b : kBits)
        if (r[b.byte] & b.bit)
            s.dx += b.dx, s.dy += b.dy;
    return s;
}

// Collects the stitches of one run as a ring; a run longer than a ring can hold goes on in a further ring
// from the same point.
class StitchRings {
public:
    StitchRings(CRingArray& out) : m_out(out) {}
    // The needle moves to (x, y) without sewing.
    void Start(double x, double y) {
        End();
        m_last = CDPoint(x, y);
    }
    // A stitch from the needle's place to (x, y).
    void Sew(double x, double y) {
        if (m_points.GetSize() == 0)
            m_points.Add(m_last);
        m_last = CDPoint(x, y);
        m_points.Add(m_last);
        if (m_points.GetSize() > RING_MAX_FIGURES)
            End();
    }
    void End() {
        if (m_points.GetSize() >= 2) {
            const int before = m_out.GetRingNumbers();
            m_out.AddNewRing(m_points);
            if (m_out.GetRingNumbers() > before)
                m_out.SetRingAttr(before, m_colour);
        }
        m_points.RemoveAll();
    }
    void NextColour(double x, double y) {
        Start(x, y);
        m_colour = (m_colour + 1) & 0xFFFF;
    }

private:
    CRingArray& m_out;
    CDPointArray m_points;
    CDPoint m_last; // the needle's place, mm
    int m_colour = 0;
};

} // namespace

int GetPlt(CRingArray& out, CString& path) {
    out.RemoveAll();
    CFile file;
    if (!OpenFile(file, path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    std::vector<BYTE> buffer(32000);
    int state = 0;
    for (int end = 0; !end;) {
        CRingArray group;
        end = GetPrintData(group, file, buffer.data(), (int)buffer.size(), state, PRINTDATA_MODE_PLOTTER);
        if (end == PRINTDATA_REFUSED) {
            CloseQuietly(file);
            out.RemoveAll();
            return PLOT_PLACE_REFUSED;
        }
        out.Add(group);
    }
    CloseQuietly(file);
    return out.GetRingNumbers();
}

int GetDst(CRingArray& out, CString& path) {
    out.RemoveAll();
    CFile file;
    if (!OpenFile(file, path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    ULONGLONG length = 0;
    if (!FileLength(file, length) || length < (ULONGLONG)DST_HEAD_BYTES) {
        CloseQuietly(file);
        return 0;
    }
    StitchRings rings(out);
    long x = 0, y = 0; // steps; a file of 32-bit many records cannot carry them past a long
    std::vector<BYTE> window(DST_WINDOW);
    bool ended = false;
    for (ULONGLONG at = DST_HEAD_BYTES; !ended && at + DST_RECORD_BYTES <= length;) {
        const long got = ReadAt(file, at, window.data(), DST_WINDOW);
        if (got < DST_RECORD_BYTES)
            break;
        const long whole = got - got % DST_RECORD_BYTES;
        for (long i = 0; i < whole && !ended; i += DST_RECORD_BYTES) {
            const BYTE* r = window.data() + i;
            if (r[2] == DST_END) {
                ended = true;
                break;
            }
            const StitchStep s = DecodeStitch(r);
            x += s.dx, y += s.dy;
            // The steps in millimetres as the decimals they name: a quotient by the steps a millimetre is the
            // double nearest it (3 steps are 0.3 mm, where 3 x 0.1 is 0.30000000000000004).
            const double mx = x / kStepsPerMm, my = y / kStepsPerMm;
            if (!IsImportCoordValid(mx) || !IsImportCoordValid(my)) {
                CloseQuietly(file);
                out.RemoveAll();
                return PLOT_PLACE_REFUSED;
            }
            if ((r[2] & DST_COLOR) == DST_COLOR) {
                rings.NextColour(mx, my);
            } else if (r[2] & DST_JUMP) {
                rings.Start(mx, my);
            } else {
                rings.Sew(mx, my);
            }
        }
        at += (ULONGLONG)whole;
    }
    rings.End();
    CloseQuietly(file);
    return out.GetRingNumbers();
}
