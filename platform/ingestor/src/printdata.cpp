// HPGL print data, read one pen group at a time.
//
// The reader is a byte-at-a-time state machine, so a call can stop after any byte and the next call go on
// from there: its whole state (pen place and state, the command and number being read) is a plain record
// that each call keeps at the start of the caller's buffer, beside the file offset it belongs to, which is
// also the caller's `state`. The rest of the buffer is the window through which the file is read. When
// the record in the buffer does not belong to `state` (another buffer), the file is read again from its
// start to `state` with nothing drawn, which rebuilds the same record.
//
// Commands: a mnemonic of two letters (either case), then parameters up to ';', the next letter, an
// escape or the end of the file. IN resets the pen (up, absolute, at 0,0) and DF the modes; SP n selects
// pen n (no number: 0); PU and PD lift and lower the pen and PA and PR choose absolute or relative
// coordinates, all four then moving through their coordinate pairs. A pen-down stretch of at least two
// distinct points becomes one ring of lines; a stretch longer than a ring may hold goes on in a further
// ring from the same point. Labels (LB, BL up to the terminator that DT sets), comments (CO "..."),
// encoded polylines (PE) and escape sequences are stepped over as a whole, every other command with its
// parameters. A number too long to be a coordinate drops its coordinate pair. A place past the import's
// bound (IMPORT_COORD_LIMIT, in millimetres: pen up or down, named or reached by relative moves) refuses
// the file: the reader takes nothing more of it, and the call returns PRINTDATA_REFUSED.
//
// A call ends when a pen change follows rings it has drawn (the group is done), when it has read about a
// window of the file and no stretch is open (a long group goes on in the next call), or at the end of the
// file, which gives the nonzero result.
#include "printdata.h"

#include "fileio.h"

#include "decimalplace.h"
#include "importbound.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ingestor_detail;

namespace {

constexpr uint32_t CONTEXT_MAGIC = 0x4C475048; // "HPGL"
constexpr BYTE ETX = 3;
constexpr BYTE ESC = 27;
constexpr int MAX_NUMBER = 24;
// A ring holds at most RING_MAX_FIGURES lines, one less than its points.
constexpr size_t MAX_STRETCH_POINTS = (size_t)RING_MAX_FIGURES + 1;

enum Phase : uint8_t {
    PH_IDLE,        // between commands
    PH_MNEMONIC2,   // after the first letter of a mnemonic
    PH_PARAMS,      // reading parameters
    PH_LABEL,       // label text up to the terminator
    PH_COMMENT,     // before the opening quote of a comment
    PH_COMMENT_TEXT,
    PH_TO_SEMICOLON,
    PH_TERMINATOR,  // the byte after DT
    PH_SKIP_ONE,    // the symbol byte after SM
    PH_ESCAPE,      // the byte after ESC
    PH_ESCAPE_DOT,  // the byte after ESC .
    PH_ESCAPE_COLON,
    PH_ESCAPE_PARAM,
};

// Everything a call hands to the next, kept at the start of the caller's buffer.
struct ReaderContext {
    uint32_t magic;
    int32_t offset; // file offset this record belongs to
    double x, y;    // pen place, plotter units
    double pendingX;
    double firstParam;
    int32_t pen;
    uint8_t penDown, relative, phase, terminator;
    char cmd[2];
    uint8_t haveX, dropPair, paramCount, numLen, numBad;
    uint8_t refused; // a place past the import's bound was met: nothing more is read
    char num[MAX_NUMBER];
};
static_assert(sizeof(ReaderContext) < PRINTDATA_MIN_BUFFER / 2);

class HpglReader {
public:
    HpglReader(CRingArray& rings, int mode, bool draw) : m_rings(rings), m_mirror(mode != PRINTDATA_MODE_PLOTTER), m_draw(draw) {
        memset(&c, 0, sizeof c);
        c.magic = CONTEXT_MAGIC;
        c.terminator = ETX;
    }

    ReaderContext c;

    // Reads one byte; false when the call must stop before it (the byte is then not taken).
    bool Feed(BYTE b) {
        if (c.refused)
            return true;
        switch (c.phase) {
        case PH_IDLE:
            if (IsLetter(b)) {
                c.cmd[0] = Upper(b);
                c.phase = PH_MNEMONIC2;
            } else if (b == ESC) {
                c.phase = PH_ESCAPE;
            }
            return true;
        case PH_MNEMONIC2:
            if (IsLetter(b)) {
                c.cmd[1] = Upper(b);
                StartCommand();
                return true;
            }
            c.phase = PH_IDLE;
            return Feed(b);
        case PH_PARAMS:
            return FeedParam(b);
        case PH_LABEL:
            return Until(b, c.terminator, PH_IDLE);
        case PH_COMMENT:
            if (b == '"')
                c.phase = PH_COMMENT_TEXT;
            else if (b == ';')
                c.phase = PH_IDLE;
            return true;
        case PH_COMMENT_TEXT:
            return Until(b, '"', PH_PARAMS);
        case PH_TO_SEMICOLON:
            return Until(b, ';', PH_IDLE);
        case PH_TERMINATOR:
            if (b == ';') {
                c.terminator = ETX;
                c.phase = PH_IDLE;
            } else {
                c.terminator = b;
                c.phase = PH_PARAMS;
            }
            return true;
        case PH_SKIP_ONE:
            c.phase = PH_PARAMS;
            return true;
        case PH_ESCAPE:
            c.phase = b == '.' ? PH_ESCAPE_DOT : (b >= '!' && b <= '/') ? PH_ESCAPE_PARAM : PH_IDLE;
            return true;
        case PH_ESCAPE_DOT:
            c.phase = b && strchr("@HIMNT", b) ? PH_ESCAPE_COLON : PH_IDLE;
            return true;
        case PH_ESCAPE_COLON:
            return Until(b, ':', PH_IDLE);
        case PH_ESCAPE_PARAM:
            if (b >= '@' && b <= '^')
                c.phase = PH_IDLE;
            return true;
        default:
            c.phase = PH_IDLE;
            return true;
        }
    }

    // The end of the file: the last command and stretch are done.
    void End() {
        if (c.phase == PH_PARAMS)
            FinishCommand();
        c.phase = PH_IDLE;
        Flush();
    }

    // At most one point of the current stretch: stopping here cuts no contour.
    bool StretchClosed() const { return m_stretch.size() < 2; }
    // The stretch is rebuilt from the pen on the next move, so a stop may drop its lone start point.
    void DropLoneStart() { m_stretch.clear(); }
    int RingsDrawn() const { return m_ringsDrawn; }
    bool StopPending() const { return m_stopPending || c.refused; }

    // Takes a record kept in a caller's buffer, with its counts brought inside their fields.
    void Resume(const ReaderContext& saved) {
        c = saved;
        c.numLen = std::min<uint8_t>(c.numLen, MAX_NUMBER - 1);
        if (c.phase > PH_ESCAPE_PARAM)
            c.phase = PH_IDLE;
    }

private:
    static bool IsLetter(BYTE b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
    static char Upper(BYTE b) { return (char)(b >= 'a' ? b - 32 : b); }
    bool Is(const char* m) const { return c.cmd[0] == m[0] && c.cmd[1] == m[1]; }
    // Steps over bytes up to end, which leads to the phase next.
    bool Until(BYTE b, BYTE end, Phase next) {
        if (b == end)
            c.phase = next;
        return true;
    }

    void StartCommand() {
        c.phase = PH_PARAMS;
        c.haveX = c.dropPair = c.paramCount = c.numLen = c.numBad = 0;
        if (Is("IN")) {
            Flush();
            c.penDown = c.relative = 0;
            c.x = c.y = 0;
            c.terminator = ETX;
        } else if (Is("DF")) {
            c.relative = 0;
            c.terminator = ETX;
        } else if (Is("PU")) {
            c.penDown = 0;
            Flush();
        } else if (Is("PD")) {
            c.penDown = 1;
        } else if (Is("PA")) {
            c.relative = 0;
        } else if (Is("PR")) {
            c.relative = 1;
        } else if (Is("LB") || Is("BL")) {
            c.phase = PH_LABEL;
        } else if (Is("CO")) {
            c.phase = PH_COMMENT;
        } else if (Is("PE")) {
            c.phase = PH_TO_SEMICOLON;
        } else if (Is("DT")) {
            c.phase = PH_TERMINATOR;
        } else if (Is("SM")) {
            c.phase = PH_SKIP_ONE;
        }
    }

    bool FeedParam(BYTE b) {
        const bool digit = (b >= '0' && b <= '9') || b == '.';
        const bool sign = b == '-' || b == '+';
        if (digit || sign) {
            if (sign && c.numLen > 0)
                NumberDone();
            if (c.numLen < MAX_NUMBER - 1)
                c.num[c.numLen++] = (char)b;
            else
                c.numBad = 1;
            return true;
        }
        if (b == ';' || b == ESC || IsLetter(b)) {
            FinishCommand();
            c.phase = b == ESC ? PH_ESCAPE : PH_IDLE;
            if (b == ';' || b == ESC)
                return true; // taken; a stop then begins after it
            return m_stopPending ? false : Feed(b);
        }
        NumberDone();
        return true;
    }

    void NumberDone() {
        if (c.numLen == 0 && !c.numBad)
            return;
        char text[MAX_NUMBER + 1] = {};
        memcpy(text, c.num, c.numLen);
        const bool bad = c.numBad || c.numLen == 0;
        const double v = bad ? 0 : strtod(text, nullptr);
        c.numLen = c.numBad = 0;
        if (Is("PU") || Is("PD") || Is("PA") || Is("PR")) {
            if (!c.haveX) {
                c.pendingX = v;
                c.haveX = 1;
                c.dropPair = bad;
            } else {
                c.haveX = 0;
                if (!c.dropPair && !bad)
                    // A relative move is added on the decimals of the place and the step, so that steps in
                    // tenths of a unit add up to the place they name.
                    MoveTo(c.relative ? MovedOnDecimals(c.x, c.pendingX) : c.pendingX,
                           c.relative ? MovedOnDecimals(c.y, v) : v);
            }
        } else if (c.paramCount++ == 0) {
            c.firstParam = bad ? 0 : v;
        }
    }

    // Ends the command in hand. A pen change after drawn rings ends the group: the call stops after it.
    void FinishCommand() {
        NumberDone();
        if (!Is("SP"))
            return;
        const double wanted = c.paramCount > 0 ? c.firstParam : 0;
        int32_t pen = 0; // a pen number past the range is pen 0
        if (!WholeFits<int32_t>(wanted, WHOLE_TRUNCATE, 0, INT_MAX - 1, pen))
            pen = 0;
        c.cmd[0] = c.cmd[1] = 0; // done once only, even when the call stops before the next byte
        if (pen == c.pen)
            return;
        Flush();
        c.pen = pen;
        m_stopPending = m_draw && m_ringsDrawn > 0;
    }

    void MoveTo(double nx, double ny) {
        if (!IsImportCoordValid(nx / PRINTDATA_UNITS_PER_MM) || !IsImportCoordValid(ny / PRINTDATA_UNITS_PER_MM)) {
            c.refused = 1;
            m_stretch.clear();
            return;
        }
        if (c.penDown) {
            if (m_stretch.empty())
                m_stretch.push_back(CDPoint(c.x, c.y));
            if (m_stretch.back() != CDPoint(nx, ny))
                m_stretch.push_back(CDPoint(nx, ny));
            if (m_stretch.size() == MAX_STRETCH_POINTS) {
                Flush();
                m_stretch.push_back(CDPoint(nx, ny));
            }
        }
        c.x = nx;
        c.y = ny;
    }

    void Flush() {
        if (m_stretch.size() >= 2 && m_draw && !c.refused) {
            CDPointArray points;
            points.SetSize((INT_PTR)m_stretch.size());
            for (size_t i = 0; i < m_stretch.size(); i++) {
                const double y = m_stretch[i].y / PRINTDATA_UNITS_PER_MM;
                points[(INT_PTR)i] = CDPoint(m_stretch[i].x / PRINTDATA_UNITS_PER_MM, m_mirror ? -y : y);
            }
            m_rings.AddPolyline(points);
            m_ringsDrawn++;
        }
        m_stretch.clear();
    }

    CRingArray& m_rings;
    const bool m_mirror;
    const bool m_draw;
    bool m_stopPending = false;
    int m_ringsDrawn = 0;
    std::vector<CDPoint> m_stretch; // plotter units
};

// Feeds file bytes from `from` up to `to` (exclusive) through the window; false on a read error. Stops
// early, with `from` at the first byte not taken, when the reader asks to or when `stopWhen` says so.
template <class StopWhen>
bool Run(CFile& file, HpglReader& reader, BYTE* window, UINT windowSize, int64_t& from, int64_t to, StopWhen stopWhen,
         bool& stopped) {
    stopped = false;
    while (from < to) {
        const UINT want = (UINT)std::min<int64_t>(windowSize, to - from);
        const long got = ReadAt(file, (ULONGLONG)from, window, want);
        if (got <= 0)
            return got == 0;
        for (long i = 0; i < got; i++) {
            if (stopWhen() || reader.StopPending() || !reader.Feed(window[i])) {
                stopped = true;
                return true;
            }
            from++;
        }
    }
    return true;
}

} // namespace

int GetPrintData(CRingArray& rings, CFile& file, void* buffer, int bufferSize, int& state, int mode) {
    rings.RemoveAll();
    ULONGLONG length = 0;
    if (!buffer || bufferSize < PRINTDATA_MIN_BUFFER || state < 0 || !FileLength(file, length))
        return 1;
    const int64_t end = (int64_t)std::min<ULONGLONG>(length, INT_MAX);
    if (state > end)
        return 1;
    BYTE* window = (BYTE*)buffer + sizeof(ReaderContext);
    const UINT windowSize = (UINT)bufferSize - (UINT)sizeof(ReaderContext);

    HpglReader reader(rings, mode, true);
    ReaderContext saved;
    memcpy(&saved, buffer, sizeof saved);
    bool stopped = false;
    if (state > 0 && saved.magic == CONTEXT_MAGIC && saved.offset == state) {
        reader.Resume(saved);
    } else if (state > 0) {
        HpglReader replay(rings, mode, false);
        int64_t at = 0;
        if (!Run(file, replay, window, windowSize, at, state, [] { return false; }, stopped))
            return 1;
        if (replay.c.refused)
            return PRINTDATA_REFUSED;
        if (at != state)
            return 1;
        reader.c = replay.c;
    }

    if (reader.c.refused)
        return PRINTDATA_REFUSED;
    int64_t at = state;
    const auto windowRead = [&] { return at - state >= windowSize && reader.StretchClosed() && reader.RingsDrawn() > 0; };
    const bool ok = Run(file, reader, window, windowSize, at, end, windowRead, stopped);
    if (!ok || !stopped)
        reader.End();
    if (reader.c.refused) {
        rings.RemoveAll();
        return PRINTDATA_REFUSED;
    }
    if (!ok || !stopped) {
        state = (int)at;
        return 1;
    }
    reader.DropLoneStart();
    reader.c.offset = (int32_t)at;
    memcpy(buffer, &reader.c, sizeof reader.c);
    state = (int)at;
    return 0;
}
