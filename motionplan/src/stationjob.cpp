// The station job's own passes over its move records, before and after the 3D engraving preparation.
//
// Reading: a rapid move closes the open polyline and moves the current point; a feed (or an arc followed
// as a straight line) opens a polyline at the current point when none is open and appends its target; a
// parameter record changes the feed, spindle speed or tool of the polylines closed after it. Every closed
// polyline ends with its last point twice. The move file comes from the panel program, so a record of a
// kind this reader does not know is passed over, while a target that is not a finite number makes the job
// unusable.
//
// Joining: where a polyline ends at the X and Y at which the next one plunges, the lift between them is
// left out: the first polyline runs on to the bottom of the plunge.
//
// Heights: the travel plane is the height of the polylines' first points that lies outside the cut range;
// the cut range is the span of the other points. Depths are then measured down from the top of the cut
// range (or up from its bottom, when the travel plane lies below the cut), so 0 is the work surface and
// positive values lie in the material.
#include "stationjob.h"
#include "decimalword.h"

#include "engraveprep.h"
#include "pulseconv.h"
#include "transprogress.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace motioncore;

namespace motionplan_detail {

namespace {

constexpr size_t kReadBlockRecords = 4096; // records read at a time
constexpr int32_t kDefaultTool = 1;
constexpr int32_t kDefaultSpindle = 24000;
constexpr int32_t kDefaultCtrlSpare = 10;
constexpr double kNoPointsWidth = 210, kNoPointsHeight = 297; // mm, extent of a job without points

// Header words that the station conversion sets.
enum StationHeaderWord {
    kWordSlowDown = 177,
    kWordSurfaceOffset = 184, // 184-185
    kWordRecordCount = 232,   // 232-233
    kWordSeconds = 234,       // 234-235
    kWordTravelLength = 236,  // 236-237
    kWordCutLength = 240,     // 240-241
};
constexpr int kZeroWords[] = {174, 175, 176, 183, 188, 189, 194, 255};
constexpr int kOneWords[] = {186, 187};
constexpr int kZeroLongs[] = {238, 242, 244};

bool Stopped(const volatile int32_t* stop) {
    return stop && *stop != 0;
}

bool SameXY(const CV3DDPoint& a, const CV3DDPoint& b) {
    return std::fabs(a.x - b.x) < kEps && std::fabs(a.y - b.y) < kEps;
}

// Pulses of a length on an axis group, truncated: length x pulses x 10000 / lead (lead in 0.0001 mm), on
// the length's decimal (a stored slow-down of 0.29 mm is not 0.28999... of it).
int32_t AxisPulses(double mm, const tagNETAXISPARA& axis) {
    if (axis.nLead <= 0)
        return 0;
    return MMToWholePulses(mm, NetAxisPulsesPerMM(axis)); // the exact quotient MMToPulses rounds
}

int32_t RoundedLong(double v) {
    return TruncToInt(v + 0.5);
}

} // namespace

ReadStatus ReadMoveFile(CFile& in, const JOB_INFO& job, const volatile int32_t* stop, StationJob& out) {
    in.SeekToBegin();
    const uint64_t total = in.GetLength() / sizeof(tagMOVESTRUCT);
    // The item count only sizes the arrays: a count of 0, a negative one or one beyond the records is
    // held to what the file can hold.
    const int32_t pathCount = job.nPathCount;
    const size_t hint = (size_t)std::clamp<int64_t>(pathCount, 0, (int64_t)total);
    out.counts.reserve(hint);
    out.ctrls.reserve(hint);
    out.points.reserve((size_t)total);

    tagCTRLPARA current{job.dCutSpeed, kDefaultTool, kDefaultSpindle, 0, kDefaultCtrlSpare};
    CV3DDPoint pos;
    bool open = false;
    uint32_t n = 0;
    auto close = [&] {
        out.points.push_back(pos);
        out.counts.push_back(++n);
        out.ctrls.push_back(current);
        n = 0;
        open = false;
    };
    auto feedTo = [&](const CV3DDPoint& target) {
        if (!open) {
            out.points.push_back(pos);
            ++n;
        }
        pos = target;
        out.points.push_back(pos);
        ++n;
        open = true;
    };

    std::vector<uint8_t> block(kReadBlockRecords * sizeof(tagMOVESTRUCT));
    uint64_t read = 0, counted = 0;
    int percent = 0;
    while (read < total) {
        if (Stopped(stop))
            return ReadStatus::Stopped;
        const size_t want = (size_t)std::min<uint64_t>(kReadBlockRecords, total - read);
        const size_t got =
            in.Read(block.data(), (UINT)(want * sizeof(tagMOVESTRUCT))) / sizeof(tagMOVESTRUCT);
        for (size_t r = 0; r < got; ++r) {
            const int now = (int)(counted * 100 / total);
            if (now != percent) {
                percent = now;
                SetTransProgress(percent);
            }
            tagMOVESTRUCT rec;
            std::memcpy(&rec, block.data() + r * sizeof rec, sizeof rec);
            const uint16_t kind = rec.nKind;
            const CV3DDPoint target(rec.dX, rec.dY, rec.dZ);
            const bool addsPoint =
                kind == MOVESTRUCT_RAPID || kind == MOVESTRUCT_FEED ||
                ((kind == MOVESTRUCT_ARC_CW || kind == MOVESTRUCT_ARC_CCW) && !(rec.byFlags & 1));
            if (addsPoint && !(std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z)))
                return ReadStatus::NotFinite;
            switch (kind) {
            case MOVESTRUCT_RAPID:
                if (open)
                    close();
                pos = target;
                break;
            case MOVESTRUCT_FEED:
            case MOVESTRUCT_ARC_CW:
            case MOVESTRUCT_ARC_CCW:
                if (addsPoint)
                    feedTo(target);
                else
                    open = true;
                break;
            case MOVESTRUCT_PARAM: {
                const double value = rec.dParamValue;
                if (rec.cParamLetter == 'F')
                    current.dFeed = value;
                else if (rec.cParamLetter == 'S')
                    current.nSpindle = TruncToInt(value);
                else if (rec.cParamLetter == 'T')
                    current.nTool = TruncToInt(value);
                break;
            }
            default:
                continue; // not counted
            }
            ++counted;
        }
        read += got;
        if (got < want)
            break;
    }
    if (open && n > 0)
        close();
    return ReadStatus::Ok;
}

void JoinVerticalJoints(StationJob& job) {
    std::vector<CV3DDPoint>& pts = job.points;
    // Polylines without points take no part (the reader makes none).
    std::vector<size_t> start;
    std::vector<uint32_t> counts;
    std::vector<tagCTRLPARA> ctrls;
    size_t total = 0;
    for (size_t i = 0; i < job.counts.size(); ++i) {
        if (job.counts[i] > 0) {
            start.push_back(total);
            counts.push_back(job.counts[i]);
            ctrls.push_back(job.ctrls[i]);
        }
        total += job.counts[i];
    }
    total = std::min(total, pts.size());
    job.counts.clear();
    job.ctrls.clear();
    if (counts.empty()) {
        pts.clear();
        return;
    }

    // Points are copied down in place: what has been emitted never runs ahead of what has been read.
    size_t copy = 0, w = 0;
    uint32_t sinceClose = 0;
    auto emit = [&](size_t from, size_t to) {
        for (size_t i = from; i <= to; ++i)
            pts[w++] = pts[i];
        sinceClose += (uint32_t)(to - from + 1);
    };
    auto closeOut = [&](const tagCTRLPARA& ctrl) {
        job.counts.push_back(sinceClose);
        job.ctrls.push_back(ctrl);
        sinceClose = 0;
    };
    for (size_t i = 0; i + 1 < counts.size(); ++i) {
        const size_t last = start[i] + counts[i] - 1;
        const size_t second = start[i + 1] + 1;
        const bool meet = counts[i + 1] >= 2 && SameXY(pts[last], pts[second]);
        if (!meet) {
            if (copy <= last)
                emit(copy, last);
            if (sinceClose > 0)
                closeOut(ctrls[i]);
            copy = std::max(copy, start[i + 1]);
            continue;
        }
        const CV3DDPoint joint = pts[second];
        size_t arrival = last;
        while (arrival > copy && SameXY(pts[arrival - 1], joint))
            --arrival;
        if (copy <= arrival)
            emit(copy, arrival);
        size_t departure = second;
        while (departure + 1 < total && SameXY(pts[departure + 1], joint))
            ++departure;
        copy = std::max(copy, departure);
    }
    if (copy < total)
        emit(copy, total - 1);
    if (sinceClose > 0)
        closeOut(ctrls.back());
    pts.resize(w);
}

DepthRange FindDepthRange(const StationJob& job) {
    DepthRange r;
    const std::vector<CV3DDPoint>& pts = job.points;
    if (pts.size() < 2)
        return r;
    double low = pts[0].z, high = pts[0].z; // travel heights
    double a = pts[1].z, b = pts[1].z;      // cut range
    bool seen = false;
    size_t first = 0;
    for (uint32_t count : job.counts) {
        if (count == 0 || first + count > pts.size())
            break;
        const double z0 = pts[first].z;
        if (std::fabs(z0 - a) > kEps && std::fabs(z0 - b) > kEps) {
            low = std::min(low, z0);
            high = std::max(high, z0);
        }
        for (size_t j = first; j + 1 < first + count; ++j) {
            const double z = pts[j].z;
            if (std::fabs(z - low) > kEps && std::fabs(z - high) > kEps) {
                if (!seen) {
                    a = b = z;
                    seen = true;
                } else {
                    a = std::min(a, z);
                    b = std::max(b, z);
                }
            }
        }
        const double zl = pts[first + count - 1].z;
        if (zl < low && low < a - kEps)
            low = zl;
        if (zl > high && high > b + kEps)
            high = zl;
        first += count;
    }
    r.low = a;
    r.high = b;
    r.travel = high > 0 ? high : (low < 0 ? low : 0);
    return r;
}

double NormaliseHeights(StationJob& job, const DepthRange& range) {
    // Each height is worked out on the decimals of its terms (DecimalSum), so a height on a half of the
    // header's hundredths stays on it: 1.005 mm of travel over a cut from -1.275 to -100.125 is -1.005.
    const double a = range.low, b = range.high, span = std::fabs(DecimalSum({b, -a}));
    const double m = a * b <= -kEps ? span : std::max(std::fabs(a), std::fabs(b));
    const bool travelBelow = range.travel <= b - kEps && range.travel < a + kEps;
    for (CV3DDPoint& p : job.points)
        p.z = travelBelow ? DecimalSum({m, -span, p.z, -a}) : DecimalSum({m, -span, b, -p.z});
    return travelBelow ? DecimalSum({m, -b}) : DecimalSum({m, a});
}

bool SlowDownFitsItsWord(double mm, const tagNETAXISPARA& zAxis) {
    if (!std::isfinite(mm))
        return false;
    if (zAxis.nLead <= 0)
        return true; // no pulses: the word takes 0
    // Counted as the header's word is (AxisPulses), on the length's decimal.
    const PulseRatio perMM = NetAxisPulsesPerMM(zAxis);
    const double pulses = DecimalRatio(mm, perMM.pulses, perMM.per, DECIMAL_TRUNCATE);
    return pulses >= 0 && pulses <= 65535;
}

StationExtent ExtentOf(const StationJob& job) {
    StationExtent e{0, kNoPointsWidth, 0, kNoPointsHeight, 0, 0};
    if (!job.points.empty()) {
        e.minX = e.maxX = job.points[0].x;
        e.minY = e.maxY = job.points[0].y;
        e.minZ = e.maxZ = job.points[0].z;
        for (const CV3DDPoint& p : job.points) {
            e.minX = std::min(e.minX, p.x);
            e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y);
            e.maxY = std::max(e.maxY, p.y);
            e.minZ = std::min(e.minZ, p.z);
            e.maxZ = std::max(e.maxZ, p.z);
        }
    }
    if (e.maxX - e.minX < kEps)
        e.maxX = e.minX + 1;
    if (e.maxY - e.minY < kEps)
        e.maxY = e.minY + 1;
    return e;
}

bool StationRectFits(const StationExtent& e) {
    return CtrlRectFits(e.minX, e.maxX, e.minY, e.maxY);
}

void CompleteStationHeader(CtrlHeader& h, const StationJob& job, const StationExtent& e,
                           const StationHeaderValues& v) {
    h.SetRect(CTRL_W_RECT, e.minX, e.maxX, e.minY, e.maxY);
    // Hundredths of the lowest and highest Z, each a half away from zero on its decimal.
    h.SetRounded(CTRL_W_VALUE1, DecimalWord(e.minZ, 2, DECIMAL_ROUND));
    h.SetRounded(CTRL_W_VALUE2, DecimalWord(e.maxZ, 2, DECIMAL_ROUND));
    for (int w : kZeroWords)
        h.SetWord(w, 0);
    for (int w : kOneWords)
        h.SetWord(w, 1);
    for (int w : kZeroLongs)
        h.SetLong(w, 0);
    h.SetWord(kWordSlowDown, AxisPulses(v.slowDown, v.zAxis));
    h.SetLong(kWordSurfaceOffset, AxisPulses(v.surfaceOffset, v.zAxis));
    const ULONGLONG body =
        v.fileLength > (ULONGLONG)kEngraveStartBytes ? v.fileLength - kEngraveStartBytes : 0;
    h.SetLong(kWordRecordCount, (int32_t)(uint32_t)(body / CTRL_RECORD_SIZE));
    h.SetLong(kWordSeconds, (int32_t)v.seconds);

    double travel = 0, cut = 0;
    CV3DDPoint at; // the origin
    size_t first = 0;
    for (uint32_t count : job.counts) {
        if (count == 0 || first + count > job.points.size())
            break;
        travel += std::hypot(job.points[first].x - at.x, job.points[first].y - at.y);
        for (size_t j = first + 1; j < first + count; ++j) {
            const CV3DDPoint& p = job.points[j - 1];
            const CV3DDPoint& q = job.points[j];
            cut +=
                std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
        }
        at = job.points[first + count - 1];
        first += count;
    }
    h.SetLong(kWordTravelLength, RoundedLong(travel));
    h.SetLong(kWordCutLength, RoundedLong(cut));
}

} // namespace motionplan_detail
