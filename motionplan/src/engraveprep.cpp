// 3D engraving preparation: polylines of a milling or engraving job (millimetres, Z 0 the work surface,
// positive in the material) become a whole network controller data file.
//
// The passes:
//  1. Checks at the border: the counts must match the points, every point must be finite, every axis must
//     have pulses, the first speed record must build a table, and every scaled point must lie within the
//     pulse range. Nothing is written and no record is changed before all of them pass.
//  2. A rotary job puts the rotary axis group in place of X (or Y). Then one pulse is made the same length
//     on every axis: the points are scaled to the coarsest axis, whose group the other axes take.
//  3. File start: header, two tables of tool sections (filled at the end), the period table of the first
//     speed record and its repeat counts, 5120 bytes in all.
//  4. Every polyline: a tool section begins where the tool or the spindle speed changes; the tool travels
//     from where it is to the polyline's entry point (a 45-degree move first when the plane move is not
//     along an axis or a diagonal), then the cut is planned in chunks. In surface mode the cut is trimmed
//     to start and end at the work surface and travels run with the cutting flag off. Chunks hold about
//     5000 points: a chunk is closed at a point where the path turns back in X and in Y, since every chunk
//     starts and ends at speed 0.
//  5. End record, header patch (the highest speed index of the cuts, the check, the lift and the start
//     point), the tool-section tables, then the file is replayed for its running time and the points are
//     given back in millimetres.
//
// The rotary variant cuts the job into runs: a linear run keeps the rotary angle, a rotary run keeps X and
// lets the X drive turn the rotary axis (X becomes the angle as a length of X). Each run is planned as
// above with its own axes, between two mode records that tell the controller which runs.
//
// The records go to the file as they are planned; the file gathers them into system calls of up to 1 MiB.
#include "engraveprep.h"

#include "chunkplan.h"
#include "ctrlfileio.h"
#include "ctrlframe.h"
#include "decimalword.h"
#include "machinecontext.h"
#include "pulseconv.h"
#include "pulsetable.h"
#include "realequal.h"
#include "threadwindow.h"
#include "transprogress.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace motioncore;

namespace motionplan_detail {

namespace {

constexpr double kLiftStep = 0.01;        // mm a travel rises when it starts where it ends
constexpr size_t kChunkPoints = 5000;     // points a chunk holds before it may be closed
constexpr int kMaxSections = 16;          // entries of each tool-section table
constexpr double kMaxPulsePosition = 2e9; // pulses; a point further out cannot be encoded
constexpr int kRotaryPulseLimit = 65536;  // rotary pulses per turn that the controller can count
constexpr int kSectionTableWord = 100;    // last word of a tool table entry
// Mode records around the runs of a rotary job (the first word; the code + 1 closes the run).
constexpr uint16_t kLinearRunStart = 0x8200;
constexpr uint16_t kRotaryRunStart = 0x8202;

// Header words of a 3D engraving file beside those of the common frame.
enum EngraveHeaderWord {
    kWordSpindleDelay = 158,
    kWordStartX = 196, // 196-197: int32, X of the first point in pulses
    kWordStartY = 198, // 198-199
    kWordStartZ = 200, // 200-201
    kWordPlungeIndex = 203,
    kWordSectionCount = 210,
    kWordSectionMark = 211,
    kWordSingleSection = 212,
};
constexpr int kSpindleTableOffset = 768;
constexpr int kToolTableOffset = 896;
constexpr int kSectionEntryBytes = 8;
constexpr int kToolTablesEnd = 1024;
constexpr int kPeriodTableOffset = 1024;

const char kRotaryParasError[] = "Error Rotate Paras";

bool Stopped(const volatile int32_t* stop) {
    return stop && *stop != 0;
}

// The rotary axis parameters cannot be counted by the controller: the conversion goes on, so the message
// goes to the trace that the station keeps as its diagnostic log instead of a box that would hold the
// conversion thread.
void ReportRotaryParasError() {
    OutputDebugString(CString(kRotaryParasError) + "\r\n");
}

constexpr char kAxisNames[3] = {'X', 'Y', 'Z'};

// Names every axis group without pulses or travel. `rotaryAxis` is the group (0 or 1) that the rotary
// axis took over, -1 for none: the user set the rotary axis' own values (its R pulses and rotary value)
// there, not those of the axis it replaces.
void ReportAxisWithoutPulses(const tagNETDEVICEPARA& dev, int rotaryAxis = -1) {
    for (int k = 0; k < 3; ++k) {
        if (dev.axis[k].wPulses != 0 && dev.axis[k].nLead > 0)
            continue;
        if (k == rotaryAxis)
            SetTransFailure(FailureWords("the rotary axis has no pulses per revolution or no rotary value in "
                                         "the controller's settings (%u R pulses, a rotary value of %.3f), "
                                         "where it takes the place of %c",
                                         (unsigned)dev.axis[k].wPulses, dev.axis[k].nLead / 1000.0,
                                         kAxisNames[k]));
        else
            SetTransFailure(
                FailureWords("the %c axis has no pulses per revolution or no lead in the controller's "
                             "settings (%u pulses on a lead of %.4f mm)",
                             kAxisNames[k], (unsigned)dev.axis[k].wPulses, dev.axis[k].nLead / 10000.0));
    }
}

// Percent of the planning pass, sent when it changes.
class PlanProgress {
public:
    void Report(int percent) {
        if (percent == m_last)
            return;
        m_last = percent;
        SetTransProgress(percent);
        SendToOwnMainWindow(WM_SETPROCESS, (WPARAM)percent);
    }

private:
    int m_last = -1;
};

struct Unification {
    double scale[3] = {1, 1, 1}; // factor of each axis that makes one pulse one length
    double dpp = 0;              // mm per pulse of the coarsest axis
    PulseRatio own[3];           // each axis' own ratio, on which a scaled coordinate's position is counted
};

// Gives every axis group the travel and pulses of the coarsest axis. False when an axis has no pulses
// or no travel.
bool UnifyAxes(tagNETDEVICEPARA& dev, Unification& u) {
    double dist[3];
    for (int k = 0; k < 3; ++k) {
        if (dev.axis[k].wPulses == 0 || dev.axis[k].nLead <= 0)
            return false;
        dist[k] = NetDistPerPulse(dev, k);
    }
    int c = 0;
    if (dist[1] > dist[c])
        c = 1;
    if (dist[2] > dist[c])
        c = 2;
    for (int k = 0; k < 3; ++k)
        u.own[k] = NetPulsesPerMM(dev, k);
    for (int k = 0; k < 3; ++k) {
        u.scale[k] = dist[c] / dist[k];
        if (k != c) {
            dev.axis[k].nLead = dev.axis[c].nLead;
            dev.axis[k].wPulses = dev.axis[c].wPulses;
        }
    }
    u.dpp = dist[c];
    return true;
}

int16_t JobSpeed(float speed) {
    return (int16_t)std::clamp(TruncToInt(DecimalValue(speed)), (int)INT16_MIN, (int)INT16_MAX);
}

// Index of the table entry nearest to a speed (mm/s) at `ppm` pulses per millimetre.
int SpeedIndex(const PlanTable& t, double speed, double ppm) {
    const double rate = speed * ppm;
    uint32_t period = UINT32_MAX;
    if (rate > 0 && std::isfinite(rate))
        period = WholeWithin<uint32_t>(CTRL_NET_CLOCK / rate, WHOLE_TRUNCATE, UINT32_MAX);
    return NearestEntry(t.periods, t.size, period);
}

// The point where the line from a towards b meets the surface (Z = 0); the point above a when a lies in
// the material or the line runs level.
CV3DDPoint SurfacePoint(const CV3DDPoint& a, const CV3DDPoint& b) {
    CV3DDPoint s = a;
    s.z = 0;
    if (a.z > 0 || std::fabs(a.z - b.z) < kEps)
        return s;
    const double t = -a.z / (b.z - a.z);
    s.x = a.x + (b.x - a.x) * t;
    s.y = a.y + (b.y - a.y) * t;
    return s;
}

bool SamePosition(const CV3DDPoint& a, const CV3DDPoint& b) {
    return std::fabs(a.x - b.x) < kEps && std::fabs(a.y - b.y) < kEps && std::fabs(a.z - b.z) < kEps;
}

// Records written and folded into the check as they come.
class RecordSink {
public:
    RecordSink(CFile& file, ULONGLONG length) : m_file(file), m_length(length) {}

    void Add(const std::vector<tagNEWMOVELINE>& records) {
        int unused = 0;
        m_length += WriteFoldedMoveLines(m_file, m_check, records.data(), (INT_PTR)records.size(), unused);
        m_records += records.size();
    }
    // The file length with everything added.
    ULONGLONG Length() const { return m_length; }
    const char* Check() const { return m_check; }
    uint64_t Records() const { return m_records; }

private:
    CFile& m_file;
    ULONGLONG m_length;
    char m_check[CTRL_RECORD_SIZE] = {};
    uint64_t m_records = 0;
};

// The per-polyline planning of one file: the tool sections and the tool position run on from one call of
// PlanRun to the next.
class PolylinePlanner {
public:
    PolylinePlanner(RecordSink& sink, const volatile int32_t* stop) : m_sink(sink), m_stop(stop) {}

    // The axes, speeds and table that the following runs are planned with.
    void SetGeometry(const ChunkPlanInput& input, const PulseRatio& ppm) {
        m_in = input;
        m_ppm = ppm;
        m_jobSpeeds = input.job.nUseJobSpeeds;
    }

    // Plans the polylines of one run with the tool at `start` (scaled); with `entryHeight` the tool first
    // takes the height of the first entry point. False when the stop flag ended the planning.
    bool PlanRun(std::span<const CV3DDPoint> points, std::span<const uint32_t> counts,
                 std::span<const tagCTRLPARA> ctrls, const CV3DDPoint& start, bool entryHeight) {
        m_pos = start;
        size_t first = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            if (Stopped(m_stop))
                return false;
            StartSection(ctrls[i]);
            m_progress.Report((int)((uint64_t)first * 100 / std::max<size_t>(points.size(), 1)));
            if (counts[i] > 0 && !PlanPolyline(points.subspan(first, counts[i]), entryHeight && i == 0))
                return false;
            first += counts[i];
        }
        return true;
    }

    // A record of its own (a mode record), written and folded into the check like the moves.
    void AddRecord(const tagNEWMOVELINE& record) { m_sink.Add(std::vector<tagNEWMOVELINE>{record}); }

    // The last section ends with the file.
    void Finish() {
        if (m_sectionEnds.size() < m_tools.size())
            m_sectionEnds.push_back(m_sink.Length());
    }

    int Highest() const { return m_highest; }
    // A piece could not be planned (PlanRun then answered false).
    bool Refused() const { return m_refused; }
    const std::vector<int32_t>& Tools() const { return m_tools; }
    const std::vector<int32_t>& Spindles() const { return m_spindles; }
    const std::vector<ULONGLONG>& SectionEnds() const { return m_sectionEnds; }

private:
    void StartSection(const tagCTRLPARA& ctrl) {
        if (ctrl.nTool == m_lastTool && ctrl.nSpindle == m_lastSpindle)
            return;
        if (!m_tools.empty())
            m_sectionEnds.push_back(m_sink.Length());
        m_tools.push_back(ctrl.nTool);
        m_spindles.push_back(ctrl.nSpindle);
        m_lastTool = ctrl.nTool;
        m_lastSpindle = ctrl.nSpindle;
    }

    bool PlanPolyline(std::span<const CV3DDPoint> line, bool firstLine) {
        const bool surface = g_nMachineSurfaceMode != 0;
        std::vector<CV3DDPoint> cut(line.begin(), line.end());
        if (surface)
            TrimToSurface(cut);
        // The travel ends where the cut begins: the records of a piece are relative to its first point.
        const CV3DDPoint entry = cut.front();
        if (firstLine)
            m_pos.z = entry.z;
        if (!Travel(entry, surface))
            return false;
        m_pos = cut.back();
        m_in.job.nUseJobSpeeds = m_jobSpeeds;
        if (m_in.job.nSlowStart)
            SlowStart(cut);
        DefaultSpeeds(cut);
        m_in.cutting = true;
        const bool planned = PlanCut(cut);
        m_in.job.nUseJobSpeeds = m_jobSpeeds;
        return planned;
    }

    // The pulse position of a scaled coordinate: on its axis' own ratio (a rotary run's X on its angle).
    int Position(int axis, double mm) const { return (int)AxisPulsePosition(m_in, axis, mm, m_ppm); }
    CV3DDPoint Snap(CV3DDPoint p) const {
        p.x = Position(0, p.x) / m_ppm;
        p.y = Position(1, p.y) / m_ppm;
        p.z = Position(2, p.z) / m_ppm;
        return p;
    }

    // Whole pulses of a rise of kLiftStep on Z: the step's pulses rounded up, so that the snapped rise is
    // never shorter than the step (a binary product within 1e-9 of a whole pulse counts as that pulse).
    // The whole Z pulses of kLiftStep, rounded up, on Z's own pulses and lead.
    int64_t LiftPulses() const {
        const PulseRatio& z = m_in.own[2];
        if (z.per > 0 && z.pulses > 0)
            return WholeWithin<int64_t>(-DecimalRatio(-kLiftStep, z.pulses, z.per, DECIMAL_FLOOR),
                                        WHOLE_TRUNCATE, 0);
        // A lift is a least rise: one past a count is the largest, one not a number none.
        return WholeWithin<int64_t>(kLiftStep * m_in.scale[2] * m_ppm - 1e-9, WHOLE_CEIL, 0);
    }

    // From the tool position to the entry point; a travel that starts where it ends rises a little first,
    // at least kLiftStep above where it starts on the pulse grid.
    bool Travel(const CV3DDPoint& entry, bool surface) {
        std::vector<CV3DDPoint> pts{m_pos};
        const bool rises = SamePosition(m_pos, entry);
        if (rises) {
            CV3DDPoint up = m_pos;
            up.z -= kLiftStep * m_in.scale[2];
            pts.push_back(up);
        }
        pts.push_back(entry);
        for (CV3DDPoint& p : pts)
            p = Snap(p);
        if (rises) {
            const int64_t from = Position(2, m_pos.z), lift = LiftPulses();
            if (from - MMToPulses(pts[1].z, m_ppm) < lift)
                pts[1].z = (double)(from - lift) / m_ppm;
        }
        const double dx = pts[1].x - pts[0].x, dy = pts[1].y - pts[0].y;
        const double ax = std::fabs(dx), ay = std::fabs(dy);
        if (ax > kEps && ay > kEps && std::fabs(ax - ay) > kEps) {
            const double side = std::min(ax, ay);
            CV3DDPoint diagonal = pts[1];
            diagonal.x = pts[0].x + std::copysign(side, dx);
            diagonal.y = pts[0].y + std::copysign(side, dy);
            pts.insert(pts.begin() + 1, diagonal);
        }
        m_in.cutting = !surface;
        DefaultSpeeds(pts);
        return PlanPiece(pts, false);
    }

    // Surface mode: the cut starts and ends at the work surface, without the moves above it.
    static void TrimToSurface(std::vector<CV3DDPoint>& cut) {
        size_t from = 0;
        while (cut.size() - from > 2 && cut[from].z < -kEps && cut[from + 1].z < -kEps)
            ++from;
        cut.erase(cut.begin(), cut.begin() + (std::ptrdiff_t)from);
        while (cut.size() > 2 && cut[cut.size() - 1].z < -kEps && cut[cut.size() - 2].z < -kEps)
            cut.pop_back();
        const CV3DDPoint& second = cut.size() > 1 ? cut[1] : cut[0];
        if (cut.front().z > kEps) {
            CV3DDPoint above = cut.front();
            above.z = 0;
            cut.insert(cut.begin(), above);
        } else if (cut.front().z < -kEps) {
            cut.front() = SurfacePoint(cut.front(), second);
        }
        const CV3DDPoint& before = cut.size() > 1 ? cut[cut.size() - 2] : cut.back();
        if (cut.back().z > kEps) {
            CV3DDPoint above = cut.back();
            above.z = 0;
            cut.push_back(above);
        } else if (cut.back().z < -kEps) {
            cut.back() = SurfacePoint(cut.back(), before);
        }
    }

    // The first stretch of the cut runs at the slow-start speed, the rest at the cutting speed unless the
    // job's own speeds are kept; a point that already asks for a lower speed keeps it.
    void SlowStart(std::vector<CV3DDPoint>& cut) {
        const double slowDist = DecimalValue(m_in.job.fSlowStartDist), slowSpeed = DecimalValue(m_in.job.fSlowStartSpeed);
        const double cutSpeed = m_in.speed.nWorkSpeed;
        auto apply = [](CV3DDPoint& p, double speed) {
            if (!(std::fabs(p.w) >= kEps && p.w <= speed))
                p.w = 60 * speed;
        };
        double sum = 0;
        for (size_t j = 1; j < cut.size(); ++j) {
            sum += std::hypot((cut[j].x - cut[j - 1].x) / m_in.scale[0],
                              (cut[j].y - cut[j - 1].y) / m_in.scale[1]);
            if (slowDist > sum)
                apply(cut[j], slowSpeed);
            else if (!m_jobSpeeds)
                apply(cut[j], cutSpeed);
        }
        m_in.job.nUseJobSpeeds = 1;
    }

    // Where the job's own speeds are kept, a point without a speed of its own (the move file gives none)
    // runs at the cutting speed rather than at none.
    void DefaultSpeeds(std::vector<CV3DDPoint>& pts) const {
        if (!m_in.job.nUseJobSpeeds)
            return;
        for (CV3DDPoint& p : pts)
            if (std::fabs(p.w) < kEps)
                p.w = 60.0 * m_in.speed.nWorkSpeed;
    }

    static bool TurnsBack(const std::vector<CV3DDPoint>& pts, size_t k) {
        const double ax = pts[k].x - pts[k - 1].x, ay = pts[k].y - pts[k - 1].y;
        const double bx = pts[k + 1].x - pts[k].x, by = pts[k + 1].y - pts[k].y;
        return ax * bx < kEps && ay * by < kEps;
    }

    bool PlanCut(const std::vector<CV3DDPoint>& cut) {
        size_t start = 0;
        for (size_t k = 1; k + 1 < cut.size(); ++k) {
            if (k - start + 1 <= kChunkPoints || !TurnsBack(cut, k))
                continue;
            if (!PlanPiece(std::vector<CV3DDPoint>(cut.begin() + (std::ptrdiff_t)start,
                                                   cut.begin() + (std::ptrdiff_t)k + 1),
                           true))
                return false;
            m_progress.Report((int)((uint64_t)k * 100 / cut.size()));
            DispatchOneMessage();
            if (Stopped(m_stop))
                return false;
            start = k;
        }
        return PlanPiece(std::vector<CV3DDPoint>(cut.begin() + (std::ptrdiff_t)start, cut.end()), true);
    }

    // True when some point of the piece lies at least one pulse away from its first point.
    bool MovesAPulse(const std::vector<CV3DDPoint>& pts) const {
        for (const CV3DDPoint& p : pts)
            if (Position(0, p.x) != Position(0, pts[0].x) || Position(1, p.y) != Position(1, pts[0].y) ||
                Position(2, p.z) != Position(2, pts[0].z))
                return true;
        return false;
    }

    // Names the longest move of a refused piece on one axis: the axis, its length and pulses, and where
    // it starts (millimetres; the depth below the work surface).
    void ReportRefusedPiece(const std::vector<CV3DDPoint>& pts) const {
        int axis = 0;
        size_t at = 0;
        int64_t most = -1;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const double a[3] = {pts[i].x, pts[i].y, pts[i].z},
                         b[3] = {pts[i + 1].x, pts[i + 1].y, pts[i + 1].z};
            for (int k = 0; k < 3; ++k) {
                const int64_t n = std::llabs((int64_t)Position(k, b[k]) - Position(k, a[k]));
                if (n > most)
                    most = n, axis = k, at = i;
            }
        }
        const double real = most / m_ppm / m_in.scale[axis];
        const CV3DDPoint& p = pts[at];
        SetTransFailure(FailureWords(
            "a move of %.4f mm along %c (%lld pulses) from X %.3f, Y %.3f mm at a depth of %.3f mm "
            "cannot be written into the controller's move records with these speed settings",
            real, kAxisNames[axis], (long long)most, p.x / m_in.scale[0], p.y / m_in.scale[1],
            p.z / m_in.scale[2]));
    }

    // A piece that moves but cannot be planned would leave a gap in the file: the machine would be
    // somewhere else than every later record assumes. The file is then refused as a whole.
    bool PlanPiece(std::vector<CV3DDPoint> pts, bool cut) {
        if (pts.size() < 2)
            return true;
        const bool moves = MovesAPulse(pts);
        const std::vector<CV3DDPoint> given = pts;
        if (!CheckChunkPlanInput(m_in, pts) || (PlanChunkMoves(m_records, pts, m_in) == 0 && moves)) {
            ReportRefusedPiece(given);
            m_refused = true;
            return false;
        }
        if (cut)
            for (const tagNEWMOVELINE& r : m_records)
                m_highest = std::max(m_highest, (int)r.nSpeedIndex);
        m_sink.Add(m_records);
        return true;
    }

    RecordSink& m_sink;
    const volatile int32_t* m_stop;
    ChunkPlanInput m_in;
    PulseRatio m_ppm{1, 1};
    int32_t m_jobSpeeds = 0;
    PlanProgress m_progress;
    CV3DDPoint m_pos; // where the tool is, scaled
    int m_highest = 0;
    bool m_refused = false;
    std::vector<tagNEWMOVELINE> m_records;
    int32_t m_lastTool = -1, m_lastSpindle = -1;
    std::vector<int32_t> m_tools, m_spindles;
    std::vector<ULONGLONG> m_sectionEnds;
};

// Scales the points for planning and gives them back in millimetres on every way out.
class ScaledPoints {
public:
    ScaledPoints(std::span<CV3DDPoint> pts, const double* scale) : m_pts(pts), m_scale(scale) {
        for (CV3DDPoint& p : m_pts) {
            p.x *= m_scale[0];
            p.y *= m_scale[1];
            p.z *= m_scale[2];
        }
    }
    ~ScaledPoints() {
        for (CV3DDPoint& p : m_pts) {
            p.x /= m_scale[0];
            p.y /= m_scale[1];
            p.z /= m_scale[2];
        }
    }
    ScaledPoints(const ScaledPoints&) = delete;
    ScaledPoints& operator=(const ScaledPoints&) = delete;

private:
    std::span<CV3DDPoint> m_pts;
    const double* m_scale;
};

void WriteFileStart(CFile& file, const CString& name, const PlanTable& table, const tagNETSPEEDPARA& speed,
                    double ppm) {
    std::vector<uint8_t> start(kEngraveStartBytes, 0);
    CtrlHeader h;
    h.SetWord(CTRL_W_KIND, CTRL_FILE_NET);
    h.SetTag();
    h.SetWord(CTRL_W_TABLE_COUNT, table.size);
    h.SetWord(CTRL_W_JUMP_INDEX,
              std::min(SpeedIndex(table, speed.nJumpSpeed, ppm), CTRL_NET_TABLE_ENTRIES - 1));
    h.SetWord(CTRL_W_WORK_INDEX, SpeedIndex(table, speed.nWorkSpeed, ppm));
    h.SetWord(kWordPlungeIndex, SpeedIndex(table, speed.nPlungeSpeed, ppm));
    h.SetName(name, (size_t)name.GetLength());
    std::memcpy(start.data(), h.bytes, CTRL_HEADER_SIZE);
    PutTableBlocks(start.data() + kPeriodTableOffset, CTRL_NET_TABLE_ENTRIES, table.periods, table.counts,
                   table.size, NetTableEntry);
    file.Write(start.data(), (UINT)start.size());
}

void PutWord(uint8_t* at, int64_t value) {
    const uint16_t w = (uint16_t)value;
    std::memcpy(at, &w, sizeof w);
}

// Words 210 to 215 and the spindle and tool tables, one entry per section (at most 16).
void WriteSectionTables(CFile& file, const PolylinePlanner& plan) {
    uint8_t head[kToolTablesEnd];
    file.SeekToBegin();
    if (file.Read(head, sizeof head) != sizeof head)
        return;
    CtrlHeader h;
    std::memcpy(h.bytes, head, CTRL_HEADER_SIZE);
    const size_t sections = plan.Tools().size();
    h.SetWord(kWordSectionCount, std::max<size_t>(sections, 1));
    h.SetWord(kWordSectionMark, 0xFFFF);
    h.SetWord(kWordSingleSection, sections < 2 ? 0xFFFF : 0);
    for (int w = kWordSingleSection + 1; w <= kWordSingleSection + 3; ++w)
        h.SetWord(w, 0);
    std::memcpy(head, h.bytes, CTRL_HEADER_SIZE);
    std::memset(head + CTRL_HEADER_SIZE, 0, sizeof head - CTRL_HEADER_SIZE);
    const size_t entries = std::min<size_t>(plan.SectionEnds().size(), kMaxSections);
    for (size_t k = 0; k < entries; ++k) {
        const int64_t last = ((int64_t)plan.SectionEnds()[k] - kEngraveStartBytes) / CTRL_RECORD_SIZE - 1;
        uint8_t* spindle = head + kSpindleTableOffset + k * kSectionEntryBytes;
        uint8_t* tool = head + kToolTableOffset + k * kSectionEntryBytes;
        PutWord(spindle, plan.Spindles()[k]);
        PutWord(tool, plan.Tools()[k]);
        PutWord(tool + 2, last >> 9);
        PutWord(tool + 4, last & 511);
        PutWord(tool + 6, kSectionTableWord);
    }
    file.SeekToBegin();
    file.Write(head, sizeof head);
}

bool PointsUsable(std::span<const CV3DDPoint> pts, const Unification& u, double ppm) {
    for (const CV3DDPoint& p : pts) {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(v[k])) {
                SetTransFailure(FailureWords("a point of the job has no number for %c", kAxisNames[k]));
                return false;
            }
            if (std::fabs(v[k] * u.scale[k] * ppm) > kMaxPulsePosition) {
                SetTransFailure(
                    FailureWords("a point lies at %c %.4g mm, beyond the %.0f pulses of %.6g mm that the "
                                 "controller counts on %c (%.4g mm)",
                                 kAxisNames[k], v[k], kMaxPulsePosition, u.dpp / u.scale[k], kAxisNames[k],
                                 kMaxPulsePosition * u.dpp / u.scale[k]));
                return false;
            }
        }
    }
    return true;
}

// The lift goes into the header's 32-bit signed word in pulses: a lift that rounds beyond it is refused,
// never held to the word's end.
bool LiftUsable(double mm, const PulseRatio& ppm) {
    // Counted as MMToPulses counts the word, on the decimals of the length and of the ratio's two numbers.
    return std::isfinite(mm) && !IsExactZero(ppm.per) &&
           std::fabs(DecimalRatio(mm, ppm.pulses, ppm.per, DECIMAL_ROUND)) <= (double)INT_MAX;
}

// The job's speeds go in whole mm/s into the speed records' 16-bit signed words: one beyond them is
// refused, never held to the word's end.
bool JobSpeedsFit(const tagSPEEDRULER& rule) {
    for (const float speed : {rule.fCutSpeed, rule.fTravelSpeed, rule.fPlungeSpeed}) {
        const double whole = std::trunc(DecimalValue(speed));
        if (!std::isfinite(whole) || whole < INT16_MIN || whole > INT16_MAX)
            return false;
    }
    return true;
}

// Speeds that end up in the points must be numbers (the others are saturated where they are used).
bool SlowStartUsable(const tagSPEEDRULER& rule) {
    return !rule.nSlowStart || (std::isfinite(rule.fSlowStartDist) && std::isfinite(rule.fSlowStartSpeed));
}

bool CountsMatch(const EngraveJob& job) {
    uint64_t counted = 0;
    for (uint32_t c : job.counts)
        counted += c;
    return counted <= job.points.size() && job.ctrls.size() >= job.counts.size();
}

void PutJobSpeeds(tagNETSPEEDPARA& speed, const tagSPEEDRULER& rule) {
    speed.nWorkSpeed = JobSpeed(rule.fCutSpeed);
    speed.nJumpSpeed = JobSpeed(rule.fTravelSpeed);
    speed.nPlungeSpeed = JobSpeed(rule.fPlungeSpeed);
}

// The planner's view of the table: only the entries that the file holds, so that no record names another.
PlanTable FileTable(const PulseTable& table) {
    return PlanTable{table.periods.data(), table.counts.data(),
                     std::min(table.Size(), CTRL_NET_TABLE_ENTRIES)};
}

void SetPlanningContext(const tagNETDEVICEPARA& dev, const tagNETSPEEDPARA& speed) {
    g_nMachineRampPulseLimit = NetRampPulseLimit(dev, speed);
    g_dMachinePeakLength = speed.nSweepRampLen / 100.0;
}

// Header values of the file's start point and lift, in pulses.
struct StartPulses {
    int32_t x = 0, y = 0, z = 0, lift = 0;
};

// The end record, the header patch, the tool-section tables and the replay.
EngraveStatus FinishFile(CFile& file, RecordSink& sink, PolylinePlanner& planner, const tagSPEEDRULER& rule,
                         const StartPulses& start, const volatile int32_t* stop, uint32_t& seconds) {
    planner.Finish();
    WriteEndRecordAndPatch(file, [&](CtrlHeader& h) {
        h.SetWord(CTRL_W_WORK_INDEX, planner.Highest());
        h.SetWord(kWordSpindleDelay, rule.nSpindleDelay);
        h.SetCheck(sink.Check());
        h.SetLong(CTRL_W_AXIS2_PULSES, start.lift);
        h.SetLong(kWordStartX, start.x);
        h.SetLong(kWordStartY, start.y);
        h.SetLong(kWordStartZ, start.z);
    });
    WriteSectionTables(file, planner);
    if (Stopped(stop))
        return EngraveStatus::Stopped;
    const int simulated = MachineStimulateOut(file);
    seconds = (uint32_t)std::max(simulated, 0);
    if (seconds == 0 && sink.Records() > 0) {
        SetTransFailure("the converted file does not replay to a running time");
        return EngraveStatus::Failed;
    }
    return EngraveStatus::Ok;
}

// Surface mode is off while a rotary job is planned and on again however the planning ends.
class SurfaceModeOff {
public:
    SurfaceModeOff() { g_nMachineSurfaceMode = 0; }
    ~SurfaceModeOff() { g_nMachineSurfaceMode = 1; }
    SurfaceModeOff(const SurfaceModeOff&) = delete;
    SurfaceModeOff& operator=(const SurfaceModeOff&) = delete;
};

// One run of a rotary job: points that keep their angle (linear) or their X (rotary), in polylines that
// each belong to one polyline of the job.
struct AxisRun {
    bool rotary = false;
    std::vector<CV3DDPoint> points;
    std::vector<uint32_t> counts;
    std::vector<tagCTRLPARA> ctrls;
    uint32_t open = 0; // points of the job's current polyline in the run
    size_t owner = 0;  // that polyline
    ChunkPlanInput input;
    PulseRatio ppm{1, 1};
};

// Cuts the job into linear and rotary runs. A point that leaves a linear run while also moving in X, Y or
// Z first gets a point at its position with the old angle; one that leaves a rotary run while also
// turning first gets the old position turned to its angle; either closes the run, and the next run starts
// at that point.
std::vector<AxisRun> SplitIntoRuns(const EngraveJob& job) {
    std::vector<AxisRun> runs;
    AxisRun run;
    auto append = [](AxisRun& r, const CV3DDPoint& p, size_t owner) {
        if (r.open == 0)
            r.owner = owner;
        r.points.push_back(p);
        ++r.open;
    };
    auto enter = [&](AxisRun& r) {
        if (r.open == 0)
            return;
        r.counts.push_back(r.open);
        r.ctrls.push_back(job.ctrls[r.owner]);
        r.open = 0;
    };
    CV3DDPoint q;
    size_t at = 0;
    for (size_t c = 0; c < job.counts.size(); ++c) {
        for (uint32_t j = 0; j < job.counts[c]; ++j, ++at) {
            const CV3DDPoint& p = job.points[at];
            const bool fits =
                at == 0 || (run.rotary ? std::fabs(p.x - q.x) < kEps : std::fabs(p.u1 - q.u1) < kEps);
            if (fits) {
                append(run, p, c);
                q = p;
                continue;
            }
            if (run.open == 0)
                append(run, q, c);
            if (!run.rotary) {
                if (std::fabs(p.x - q.x) > kEps || std::fabs(p.y - q.y) > kEps ||
                    std::fabs(p.z - q.z) > kEps) {
                    CV3DDPoint turned = p;
                    turned.u1 = q.u1;
                    append(run, turned, c);
                    q = turned;
                }
            } else if (std::fabs(p.u1 - q.u1) > kEps) {
                CV3DDPoint turned = q;
                turned.u1 = p.u1;
                append(run, turned, c);
                q = turned;
            }
            enter(run);
            const bool rotary = !run.rotary;
            runs.push_back(std::move(run));
            run = AxisRun();
            run.rotary = rotary;
            append(run, q, c);
            append(run, p, c);
            q = p;
        }
        enter(run);
    }
    enter(run);
    if (!run.points.empty())
        runs.push_back(std::move(run));
    return runs;
}

} // namespace

EngraveStatus Prepare3DEngrave(CFile& file, const CString& name, const EngraveJob& job,
                               const tagSPEEDRULER& rule, double lift, const EngraveRecords& records,
                               const volatile int32_t* stop, uint32_t& seconds) {
    seconds = 0;
    if (!CountsMatch(job) || !SlowStartUsable(rule) || !JobSpeedsFit(rule))
        return EngraveStatus::BadInput;
    tagNETDEVICEPARA dev = records.device;
    tagNETSPEEDPARA speed1 = records.speed1, speed2 = records.speed2;
    if (rule.nRotary) {
        if ((uint32_t)dev.wRotaryPulses * dev.wRotaryGear / 100 > (uint32_t)kRotaryPulseLimit)
            ReportRotaryParasError();
        // The rotary group (lead, pulses, gear) has the layout of an axis group.
        std::memcpy(&dev.axis[rule.nRotaryOnY ? 1 : 0],
                    reinterpret_cast<const uint8_t*>(&dev) + offsetof(tagNETDEVICEPARA, nRotaryValue),
                    sizeof(tagNETAXISPARA));
    }
    // The lift in Z pulses: lift x Z's factor x the coarsest axis' pulses is the lift at Z's own pulses,
    // taken on Z's own ratio so that a lift at an exact half pulse rounds as it is.
    const PulseRatio zPpm = NetPulsesPerMM(dev, 2);
    Unification u;
    if (!UnifyAxes(dev, u)) {
        ReportAxisWithoutPulses(dev, rule.nRotary ? (rule.nRotaryOnY ? 1 : 0) : -1);
        return EngraveStatus::BadInput;
    }
    const PulseRatio ppm = NetPulsesPerMM(dev, 0);
    if (!PointsUsable(job.points, u, ppm))
        return EngraveStatus::BadInput;
    if (!LiftUsable(lift, zPpm)) {
        SetTransFailure(
            FailureWords("the lift of %.4g mm is beyond the %d Z pulses its word holds", lift, INT_MAX));
        return EngraveStatus::BadInput;
    }
    PutJobSpeeds(speed1, rule);
    PutJobSpeeds(speed2, rule);
    PulseTable table;
    if (!Build3DTable(table, speed1, u.dpp)) {
        SetTransFailure(
            FailureWords("the controller's speed settings (start %d mm/s, top %d mm/s) build no pulse table",
                         (int)speed1.nStartSpeed, (int)speed1.nTopSpeed));
        return EngraveStatus::BadInput;
    }
    records.device = dev;
    records.speed1 = speed1;
    records.speed2 = speed2;

    ChunkPlanInput input;
    input.device = dev;
    input.speed = speed1;
    input.job = rule;
    std::copy(u.scale, u.scale + 3, input.scale);
    std::copy(u.own, u.own + 3, input.own);
    input.table = FileTable(table);

    ScaledPoints scaled(job.points, u.scale);
    WriteFileStart(file, name, input.table, speed1, ppm);
    SetPlanningContext(dev, speed1);

    RecordSink sink(file, kEngraveStartBytes);
    PolylinePlanner planner(sink, stop);
    planner.SetGeometry(input, ppm);
    StartPulses start;
    start.lift = MMToPulses(lift, zPpm);
    if (job.points.size() >= 2) {
        SendToOwnMainWindow(WM_SETPROCESSSTART, 0);
        CV3DDPoint tool = job.points[0];
        tool.z = 0;
        if (!planner.PlanRun(job.points, job.counts, job.ctrls, tool, true))
            return planner.Refused() ? EngraveStatus::Failed : EngraveStatus::Stopped;
    }
    if (!job.points.empty()) {
        start.x = ScaledMMToPulses(job.points[0].x, u.scale[0], u.own[0], ppm);
        start.y = ScaledMMToPulses(job.points[0].y, u.scale[1], u.own[1], ppm);
    }
    return FinishFile(file, sink, planner, rule, start, stop, seconds);
}

EngraveStatus PrepareABC3DEngrave(CFile& file, const CString& name, const EngraveJob& job,
                                  tagSPEEDRULER& rule, double lift, const EngraveRecords& records,
                                  const volatile int32_t* stop, uint32_t& seconds) {
    seconds = 0;
    if (!CountsMatch(job) || !SlowStartUsable(rule) || !JobSpeedsFit(rule))
        return EngraveStatus::BadInput;
    for (const CV3DDPoint& p : job.points)
        if (!std::isfinite(p.u1))
            return EngraveStatus::BadInput;
    const tagNETDEVICEPARA passed = records.device;
    if (!LiftUsable(lift, NetPulsesPerMM(passed, 2)))
        return EngraveStatus::BadInput;
    tagNETDEVICEPARA unifiedPassed = passed;
    Unification first;
    if (!UnifyAxes(unifiedPassed, first)) {
        ReportAxisWithoutPulses(unifiedPassed);
        return EngraveStatus::BadInput;
    }

    // One turn of the rotary axis as a length of X. The length only places the rotary run's points for
    // planning (its speeds are those of X); their pulses are counted on the angle itself (AngleScale).
    const uint32_t turnPulses = (uint32_t)passed.wRotaryPulses * passed.wRotaryGear / 100;
    const double turnLength = turnPulses / (double)passed.axis[0].wPulses * passed.axis[0].nLead / 10000.0;

    tagSPEEDRULER jobRule = rule;
    if (jobRule.fTravelSpeed < jobRule.fCutSpeed)
        jobRule.fTravelSpeed = jobRule.fCutSpeed;
    tagNETSPEEDPARA speed1 = records.speed1, speed2 = records.speed2;
    PutJobSpeeds(speed1, jobRule);
    PutJobSpeeds(speed2, jobRule);
    PulseTable table;
    if (!Build3DTable(table, speed1, first.dpp))
        return EngraveStatus::BadInput;

    // Every run gets its own axes: a linear run the axes as passed, a rotary run X as passed, driving the
    // rotary axis, with the others as the run before left them; then one pulse is made one length.
    std::vector<CV3DDPoint> negated(job.points.begin(), job.points.end());
    for (CV3DDPoint& p : negated)
        p.z = -p.z;
    const EngraveJob flipped{negated, job.counts, job.ctrls};
    std::vector<AxisRun> runs = SplitIntoRuns(flipped);
    // A job that turns needs the rotary axis' pulses: without them every turn would be written as none.
    if (turnPulses == 0 &&
        std::any_of(runs.begin(), runs.end(), [](const AxisRun& run) { return run.rotary; })) {
        SetTransFailure(
            FailureWords("the rotary axis has no pulses per revolution in the controller's settings "
                         "(%u R pulses at a gear ratio of %.2f)",
                         (unsigned)passed.wRotaryPulses, passed.wRotaryGear / 100.0));
        return EngraveStatus::BadInput;
    }
    tagNETDEVICEPARA dev = passed;
    for (AxisRun& run : runs) {
        if (run.rotary) {
            dev.axis[0] = passed.axis[0];
            for (CV3DDPoint& p : run.points)
                p.x = p.u1 * turnLength / 360;
        } else {
            dev = passed;
        }
        Unification u;
        if (!UnifyAxes(dev, u)) {
            ReportAxisWithoutPulses(dev);
            return EngraveStatus::BadInput;
        }
        run.ppm = NetPulsesPerMM(dev, 0);
        if (!PointsUsable(run.points, u, run.ppm))
            return EngraveStatus::BadInput;
        // A rotary run's X is its angle times one factor, by which its pulses are counted back on the
        // angle's decimal: A x R / 360, a half away from zero, as every coordinate's pulses.
        const double angleScale = run.rotary ? turnLength / 360 * u.scale[0] : 0;
        for (CV3DDPoint& p : run.points) {
            p.x = run.rotary ? p.u1 * angleScale : p.x * u.scale[0];
            p.y *= u.scale[1];
            p.z *= u.scale[2];
        }
        run.input.angleScale = angleScale;
        run.input.turn = PulseRatio(turnPulses, 360);
        run.input.device = dev;
        run.input.speed = speed1;
        run.input.job = jobRule;
        std::copy(u.scale, u.scale + 3, run.input.scale);
        std::copy(u.own, u.own + 3, run.input.own);
        run.input.table = FileTable(table);
    }

    rule = jobRule;
    std::copy(negated.begin(), negated.end(), job.points.begin());
    records.device = dev;
    records.speed1 = speed1;
    records.speed2 = speed2;
    SurfaceModeOff surfaceOff;
    const PlanTable fileTable = FileTable(table);
    const PulseRatio firstPpm = NetPulsesPerMM(unifiedPassed, 0);
    WriteFileStart(file, name, fileTable, speed1, firstPpm);
    SetPlanningContext(unifiedPassed, speed1);

    RecordSink sink(file, kEngraveStartBytes);
    PolylinePlanner planner(sink, stop);
    if (job.points.size() >= 2) {
        SendToOwnMainWindow(WM_SETPROCESSSTART, 0);
        for (const AxisRun& run : runs) {
            tagNEWMOVELINE mode{};
            mode.nX = run.rotary ? kRotaryRunStart : kLinearRunStart;
            planner.AddRecord(mode);
            planner.SetGeometry(run.input, run.ppm);
            if (!planner.PlanRun(run.points, run.counts, run.ctrls, run.points[0], false))
                return planner.Refused() ? EngraveStatus::Failed : EngraveStatus::Stopped;
            mode.nX = (uint16_t)(mode.nX + 1);
            planner.AddRecord(mode);
        }
    }
    StartPulses start;
    start.lift = MMToPulses(lift, NetPulsesPerMM(passed, 2));
    if (!job.points.empty()) {
        start.x = MMToPulses(job.points[0].x, NetPulsesPerMM(passed, 0));
        start.y = MMToPulses(job.points[0].y, NetPulsesPerMM(passed, 1));
        start.z = MMToPulses(job.points[0].z, NetPulsesPerMM(passed, 2));
    }
    return FinishFile(file, sink, planner, jobRule, start, stop, seconds);
}

} // namespace motionplan_detail

using namespace motionplan_detail;

namespace {

EngraveJob JobOf(CArray<CV3DDPoint, CV3DDPoint&>& points, CDWordArray& counts,
                 CArray<tagCTRLPARA, tagCTRLPARA&>& ctrls) {
    static_assert(sizeof(DWORD) == sizeof(uint32_t));
    return EngraveJob{std::span<CV3DDPoint>(points.GetData(), (size_t)points.GetSize()),
                      std::span<const uint32_t>(reinterpret_cast<const uint32_t*>(counts.GetData()),
                                                (size_t)counts.GetSize()),
                      std::span<const tagCTRLPARA>(ctrls.GetData(), (size_t)ctrls.GetSize())};
}

} // namespace

ULONG NetPrepare3DEngraveData(CFile& file, CString& name, CArray<CV3DDPoint, CV3DDPoint&>& points,
                              CDWordArray& counts, CArray<tagCTRLPARA, tagCTRLPARA&>& ctrls,
                              tagSPEEDRULER& rule, double lift, tagNETDEVICEPARA& device,
                              tagNETSPEEDPARA& speed1, tagNETSPEEDPARA& speed2, tagNETSWEEPACCPARA& sweep) {
    uint32_t seconds = 0;
    const EngraveStatus status =
        Prepare3DEngrave(file, name, JobOf(points, counts, ctrls), rule, lift,
                         EngraveRecords{device, speed1, speed2, sweep}, nullptr, seconds);
    return status == EngraveStatus::Ok ? seconds : 0;
}

ULONG NetPrepareABC3DEngraveData(CFile& file, CString& name, CArray<CV3DDPoint, CV3DDPoint&>& points,
                                 CDWordArray& counts, CArray<tagCTRLPARA, tagCTRLPARA&>& ctrls,
                                 tagSPEEDRULER& rule, double lift, tagNETDEVICEPARA& device,
                                 tagNETSPEEDPARA& speed1, tagNETSPEEDPARA& speed2,
                                 tagNETSWEEPACCPARA& sweep) {
    uint32_t seconds = 0;
    const EngraveStatus status =
        PrepareABC3DEngrave(file, name, JobOf(points, counts, ctrls), rule, lift,
                            EngraveRecords{device, speed1, speed2, sweep}, nullptr, seconds);
    return status == EngraveStatus::Ok ? seconds : 0;
}
