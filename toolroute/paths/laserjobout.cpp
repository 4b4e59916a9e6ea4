// Laser job output: one job of the chosen elements, layers and colours into an empty controller data
// file, for a USB or a network controller.
//
// Passes:
//   1. setup: the controller's records (none: no job), the speed limit applied to them;
//   2. survey of the laser paths: mode table, power and speed figures, the used and move rectangles;
//   3. both rectangles flipped in y against the job height; the used one checked against the work area
//      (the user may stop the job there, before anything is written);
//   4. header and speed tables (start writer);
//   5. output order (element keys), then for each band of bandHeight mm from the bottom of the laser
//      range (one band when bandHeight is 0) each layer, each element, each of its paths on that layer;
//      the file length after a layer's paths is that layer's end;
//   6. closing move to the chosen end position, end record and header patch (end writer);
//   7. the mode and layer trailer, the simulation, and the header's job figures.
//
// Only the laser base kinds take part: a path that reports a laser code without being one (the
// edge-extend kind) has no mode, no sweep tables and no output, and is passed over.
#include "activedevice.h"
#include "decimalword.h"
#include "beamrate.h"
#include "checkfold.h"
#include "laserbasepath.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "laserjobfile.h"
#include "pathmanager.h"
#include "pathresults.h"
#include "pathtables.h"
#include "sweepwriter.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kTinyEps = 0.00001;    // a size below this counts as none
constexpr double kWorkAreaEps = 0.0002; // mm beyond the work area still accepted
constexpr double kLeastAccLength = 1000.0;
constexpr UINT IDS_OUTPUT_PATH_STATUS = 51066;
constexpr UINT IDS_WORK_AREA_X = 51020;
constexpr UINT IDS_WORK_AREA_Y = 51021;
constexpr UINT IDS_LASER_MODE_LOST = 51199;
constexpr int kEndPosFirst = 0, kEndPosSecond = 1, kEndPosCentre = 4;

void Put16(BYTE* header, int at, uint16_t v) {
    std::memcpy(header + at, &v, sizeof v);
}
void Put32(BYTE* header, int at, uint32_t v) {
    std::memcpy(header + at, &v, sizeof v);
}

CDRect Union(const CDRect& a, const CDRect& b) {
    CDRect r;
    r.left = std::min({a.left, a.right, b.left, b.right});
    r.right = std::max({a.left, a.right, b.left, b.right});
    r.top = std::min({a.top, a.bottom, b.top, b.bottom});
    r.bottom = std::max({a.top, a.bottom, b.top, b.bottom});
    return r;
}
bool IsTiny(const CDRect& r) {
    return r.Width() < kTinyEps && r.Height() < kTinyEps;
}
void FlipY(CDRect& r, const CDRect& job) {
    r.top = CBasePath::FlippedY(job, r.top);
    r.bottom = CBasePath::FlippedY(job, r.bottom);
    r.NormalizeRect();
}

// The lines that line(path, element id) gives for the laser paths of the elements, in their order; an empty
// line adds nothing.
template <typename Line> CString PathLines(CPathManager& manager, const CWordArray& eleIds, Line line) {
    CString list;
    for (INT_PTR e = 0; e < eleIds.GetSize(); ++e) {
        CWordArray ids;
        manager.GetPathIDArray(ids, eleIds[e]);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            if (CLaserBasePath* path = AsLaserPath(manager.GetPath(ids[i])))
                list += line(*path, (int)eleIds[e]);
    }
    return list;
}

// A job with a laser path whose mode was lost when its drawing was opened is refused, with the list of
// those paths (kind and element), instead of being written with a blank mode.
bool RefusedForLostModes(CPathManager& manager, const CWordArray& eleIds) {
    const CString list = PathLines(manager, eleIds, [](CLaserBasePath& path, int id) {
        CString line;
        if (path.IsModeLost())
            line.Format("%s, element %d\n", (const char*)path.GetPathName(), id);
        return line;
    });
    if (list.IsEmpty())
        return false;
    CString format, text;
    if (!format.LoadString(IDS_LASER_MODE_LOST)) // without the resource library the list is still named
        format = "%s";
    text.Format(format, (const char*)list);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return true;
}

bool Contains(const CWordArray& list, int value) {
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i] == value)
            return true;
    return false;
}

// The lines "<kind>, element N: <why>" of the laser paths the job writes (its layers and, where given, its
// colours) for which why(path) is not empty.
template <typename Why>
CString JobPathLines(CPathManager& manager, const CWordArray& eleIds, const CString& layerText,
                     const CWordArray& colours, Why why) {
    CWordArray layers;
    GetLayerID(layers, layerText);
    return PathLines(manager, eleIds, [&](CLaserBasePath& path, int id) {
        CString line;
        if (!Contains(layers, path.GetLayerID()) ||
            (colours.GetSize() > 0 && !Contains(colours, path.GetCalcTypeSlctColor())))
            return line;
        const CString reason = why(path);
        if (!reason.IsEmpty())
            line.Format("%s, element %d: %s\n", (const char*)path.GetPathName(), id, (const char*)reason);
        return line;
    });
}

// A job with a path that would be written but whose output data was not made (an engraving without its
// converted picture) is refused before anything is written, with each such path, its element and why:
// a job never counts a path as written that sent nothing.
// On a network controller (machine), a path the machine lacks a part for (a rotary cut without a rotary
// axis) is refused the same way.
bool RefusedForMissingOutput(CPathManager& manager, const CWordArray& eleIds, const CString& layerText,
                             const CWordArray& colours, const tagNETDEVICEPARA* machine) {
    return RefusedForPathsListed(JobPathLines(manager, eleIds, layerText, colours, [&](CLaserBasePath& path) {
        return PathMissingOutput(&path, machine);
    }));
}

// The level of the network machine's sweep table that SetSweepAccPara takes for a speed: the first whose
// scan speed reaches it, else the last.
int NetSweepLevel(const tagNETSWEEPACCPARA& table, double speed) {
    for (int i = 0; i < NET_SWEEP_LEVELS; ++i)
        if (table.nSpeed[i] > speed - 0.00001)
            return i;
    return NET_SWEEP_LEVELS - 1;
}

// Why a sweep's or an engraving's start record, with the per-speed values its output takes (the USB
// preparation table, the network machine's sweep table, else the path's own), cannot be written, naming
// the field and the table's level; and a beam time the plain sweep's walk cannot take. The path's fields
// are left as they were: its output takes the values again.
CString SweepWordsPast(CLaserSweepPath& path, bool network, tagDEVICEPARA& dev, tagNETDEVICEPARA& netDev,
                       tagNETSWEEPACCPARA& table) {
    const float kept[4] = {path.m_fYSpeed, path.m_fBacklash, path.m_fLeadTime, path.m_fLagTime};
    CString level;
    if (network) {
        const int i = NetSweepLevel(table, DecimalValue(path.Speed()));
        path.SetSweepAccPara(table);
        level.Format(" (level %d of the machine's sweep table, %d mm/s)", i + 1, (int)table.nSpeed[i]);
    } else if (const int i = path.LoadDefaultSet(); i >= 0) {
        level.Format(" (entry %d of the sweep preparation table)", i + 1);
    }
    // The path's own backlash is asked only where it is written: a USB job without a table entry.
    CString why = !network && level.IsEmpty() ? path.OwnBacklashPast() : CString();
    sweepout::StartWords words;
    if (why.IsEmpty())
        why = network ? sweepout::StartWordsPast(path, netDev, level, words)
                      : sweepout::StartWordsPast(path, dev, level, words);
    if (why.IsEmpty() && !path.m_bSlope && dynamic_cast<CLaserImagePath*>(&path) == nullptr)
        why = sweepout::BeamTimesPast(path, level);
    path.m_fYSpeed = kept[0], path.m_fBacklash = kept[1], path.m_fLeadTime = kept[2],
    path.m_fLagTime = kept[3];
    return why;
}

// Why a path's stored value cannot be written in the controller word it goes to (laserjobfile.h); empty
// when every such value fits. The pages hold these ranges, so only a stored value, or a level of the
// machine's per-speed table, can lie outside.
CString WordsPastRange(CLaserBasePath& path, bool network, tagDEVICEPARA& dev, tagNETDEVICEPARA& netDev,
                       tagNETSWEEPACCPARA& table) {
    CString why;
    int unit = 0;
    const double speed = path.GetMaxSpeed(unit);
    if (!(speed >= 0 && speed <= LASER_SPEED_WORD_MOST))
        why.Format("its speed, %.7g mm/s, is outside what the speed word holds, 0 to %.1f mm/s", speed,
                   LASER_SPEED_WORD_MOST);
    else if (path.GetMaxPower() < 0)
        why.Format("its power, %d %%, is below 0 %%", path.GetMaxPower());
    else if (dynamic_cast<CLaserCutPath*>(&path) != nullptr ||
             dynamic_cast<CLaserDrillPointPath*>(&path) != nullptr) {
        const double length = DecimalValue(path.GetLaserExtraLength());
        if (!(length >= 0 && length <= LASER_LENGTH_WORD_MOST))
            why.Format("its extra length, %.7g mm, is outside what the length word holds, 0 to %.1f mm",
                       length, LASER_LENGTH_WORD_MOST);
        else if (auto* cut = dynamic_cast<CLaserCutPath*>(&path); cut != nullptr) {
            why = cut->GapPowerPastWord();
            if (why.IsEmpty() && network)
                why = cut->RotaryGapPastWord();
        }
    } else if (auto* image = dynamic_cast<CLaserImagePath*>(&path); image != nullptr)
        why = network ? image->PixelsPastWord(netDev) : image->PixelsPastWord(dev);
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(&path); sweep != nullptr && why.IsEmpty())
        why = SweepWordsPast(*sweep, network, dev, netDev, table);
    return why;
}

// A job with a path whose stored speed, power or length, or whose sweep start words (output factor, Y
// speed, backlash), its controller word cannot hold is refused before anything is written, with each such
// path, its element, the field (and the table level it came from) and the range: written, the word would
// wrap (a speed of -100 mm/s stored as 64 536 tenths), be laid at its end (a Y speed word at 65 535 steps Y
// faster than the table says) or the conversion would be undefined.
bool RefusedForWordsPastRange(CPathManager& manager, const CWordArray& eleIds, const CString& layerText,
                              const CWordArray& colours, bool network, tagDEVICEPARA& dev,
                              tagNETDEVICEPARA& netDev, tagNETSWEEPACCPARA& table) {
    const CString list = JobPathLines(manager, eleIds, layerText, colours, [&](CLaserBasePath& path) {
        return WordsPastRange(path, network, dev, netDev, table);
    });
    if (list.IsEmpty())
        return false;
    CString text;
    text.Format("The job was not written: these paths hold a value their controller word cannot hold.\n%s",
                (const char*)list);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return true;
}

uint32_t g_layerTableBlocks = LASER_LAYER_TABLE_BLOCKS;

// A layer ending past the records the layer table can state is refused: the bytes written so far are
// dropped (the file is emptied, so the caller keeps and sends nothing) and the user is told the layer,
// its count and the limit. The records come from the planner, so the count is known only as they are
// written; the writer asks after every path, which stops a job at most one path past the limit.
bool LayerPastTable(CFile& file, ULONGLONG headSize, int network, int layer) {
    const ULONGLONG records = (file.GetLength() - headSize) / CTRL_RECORD_SIZE;
    const uint64_t reach = LaserLayerTableReach(network, g_layerTableBlocks);
    if (records <= reach)
        return false;
    file.SetLength(0);
    file.SeekToBegin();
    CString text;
    text.Format(
        "The job was not written: layer %d reaches record %llu, past the %llu records (%lu blocks of %d) "
        "that a %s job's layer table can state. Send fewer holes or lines in a layer, or spread "
        "the paths over more layers.",
        layer, (unsigned long long)records, (unsigned long long)reach, (unsigned long)g_layerTableBlocks,
        network ? LASER_LAYER_BLOCK_NET : LASER_LAYER_BLOCK_USB, network ? "network" : "USB");
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return true;
}

void ShowStatus(const CString& format, int count) {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (frame == nullptr || format.IsEmpty())
        return;
    CString text;
    text.Format(format, count);
    frame->SetMessageText(text);
}

// A work rectangle whose edges the header's words (signed whole mm) cannot hold is refused before anything
// is written, with the rectangle and the words' range: written, an edge would wrap.
bool RectPastWords(CDRect rect) {
    rect.NormalizeRect();
    if (LaserRectFitsHeader(rect))
        return false;
    CString text;
    text.Format("The job was not written: its work reaches from %.6g to %.6g mm in x and from %.6g to %.6g mm in "
                "y, beyond the %d to %d mm that the job's rectangle words hold. Move the work nearer the "
                "origin.",
                rect.left, rect.right, rect.top, rect.bottom, CTRL_RECT_EDGE_LEAST, CTRL_RECT_EDGE_MOST);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return true;
}

// Yes to the work area question stops the job.
bool WorkAreaRefused(UINT id, double a, double b) {
    CString format, text;
    format.LoadString(id);
    text.Format(format, a, b);
    return AfxMessageBox(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

} // namespace

void SetLaserLayerTableBlocks(uint32_t blocks) {
    g_layerTableBlocks = blocks == 0 ? LASER_LAYER_TABLE_BLOCKS : std::min(blocks, LASER_LAYER_TABLE_BLOCKS);
}

ULONG WriteRealMoveLine(CFile& file, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& lines) {
    const INT_PTR count = lines.GetSize();
    for (INT_PTR done = 0; done < count; done += MOVE_LINE_WRITE_CHUNK) {
        const INT_PTR n = std::min(count - done, MOVE_LINE_WRITE_CHUNK);
        file.Write(lines.GetData() + done, (UINT)(n * sizeof(tagNEWMOVELINE)));
    }
    return (ULONG)(count * sizeof(tagNEWMOVELINE));
}

void GetVerifyData(char* check, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& lines, int& maxSpeedIndex) {
    if (lines.GetSize() > 0)
        FoldMoveRecords(check, lines.GetData(), (size_t)lines.GetSize(), maxSpeedIndex);
}

ULONG WriteFoldedMoveLines(CFile& file, char* check, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& lines,
                           int& maxSpeedIndex) {
    const INT_PTR count = lines.GetSize();
    if (count <= 0)
        return 0;
    FoldMoveRecordsAlongside(check, lines.GetData(), (size_t)count, maxSpeedIndex,
                             [&] { WriteRealMoveLine(file, lines); });
    return (ULONG)(count * sizeof(tagNEWMOVELINE));
}

// The arguments of one job and the controller's records.
struct CPathManager::LaserJob {
    CFile& file;
    CWordArray& eleIds;
    CString& layerText;
    CWordArray& colours;
    CString& headerText;
    C3DDPoint& startPos;
    CDRect& job;
    CDRect& used;
    int repeat;
    int endPos;
    float zValue;
    int& maxPower;
    int& maxCutSpeed;
    int& maxSweepSpeed;
    float bandHeight;
    bool network;
    tagDEVICEPARA dev{};
    tagSPEEDPARA first{}, second{};
    tagNETDEVICEPARA netDev{};
    tagNETSPEEDPARA netCut{}, netSweep{};
    tagNETSWEEPACCPARA netSweepAcc{};
};

long CPathManager::OutputUSBLaser(CFile& file, CWordArray& eleIds, CString& layerText, CWordArray& colours,
                                  float speedLimit, CString& headerText, CString&, C3DDPoint& startPos,
                                  CDRect& job, CDRect& used, int repeat, int endPos, float zValue,
                                  int& maxPower, int& maxCutSpeed, int& maxSweepSpeed, float bandHeight) {
    LaserJob j{file,   eleIds, layerText, colours,  headerText,  startPos,      job,        used,
               repeat, endPos, zValue,    maxPower, maxCutSpeed, maxSweepSpeed, bandHeight, false};
    maxPower = maxCutSpeed = maxSweepSpeed = 0;
    if (!GetActiveDeviceParas(j.dev, j.first, j.second))
        return 0;
    const double limit = DecimalValue(speedLimit);
    for (tagSPEEDPARA* s : {&j.first, &j.second})
        if (limit < s->dJumpSpeed)
            s->dJumpSpeed = limit;
    return WriteLaserJob(j);
}

long CPathManager::NetOutputUSBLaser(CFile& file, CWordArray& eleIds, CString& layerText, CWordArray& colours,
                                     float speedLimit, CString& headerText, CString&, C3DDPoint& startPos,
                                     CDRect& job, CDRect& used, int repeat, int endPos, float zValue,
                                     int& maxPower, int& maxCutSpeed, int& maxSweepSpeed, float bandHeight) {
    LaserJob j{file,   eleIds, layerText, colours,  headerText,  startPos,      job,        used,
               repeat, endPos, zValue,    maxPower, maxCutSpeed, maxSweepSpeed, bandHeight, true};
    maxPower = maxCutSpeed = maxSweepSpeed = 0;
    // Zeroed records would only make a nonsense file: no records, no job.
    if (!GetActiveNetDeviceParas(j.netDev, j.netCut, j.netSweep, j.netSweepAcc))
        return 0;
    // The job's speed limit in whole mm/s, at the word's end past it: the planner runs every speed past the
    // tables' top at the top, so a larger limit limits nothing either way; a limit of no finite number is 0.
    j.netCut.nJumpSpeed = j.netSweep.nJumpSpeed =
        std::isfinite(speedLimit) ? WholeWithin<int16_t>(DecimalValue(speedLimit), WHOLE_TRUNCATE, 0) : 0;
    tagNETSWEEPACCPARA& acc = j.netSweepAcc;
    for (int k = 0; k < NET_SWEEP_LEVELS; ++k)
        if (acc.nSpeed[k] <= 0)
            acc.nSpeed[k] = acc.nDistance[k] = acc.nBacklash[k] = acc.nYSpeed[k] = acc.nLaserOn[k] =
                acc.nLaserOff[k] = 0;
    return WriteLaserJob(j);
}

long CPathManager::WriteLaserJob(LaserJob& j) {
    // The job is written from today's results (the paths of a drawing just opened take them now).
    TakePendingResults(*this);
    CString statusFormat;
    statusFormat.LoadString(IDS_OUTPUT_PATH_STATUS);
    double leastAcc = kLeastAccLength;
    C3DDPoint pos(0, 0, 0);
    char check[16] = {};
    int maxSpeedIndex = 0;

    if (RefusedForLostModes(*this, j.eleIds) ||
        RefusedForMissingOutput(*this, j.eleIds, j.layerText, j.colours, j.network ? &j.netDev : nullptr) ||
        RefusedForWordsPastRange(*this, j.eleIds, j.layerText, j.colours, j.network, j.dev, j.netDev,
                                 j.netSweepAcc))
        return 0;

    // Survey.
    CDRect moveRect;
    double zMin = 0, zMax = 0;
    bool counted = false;
    for (INT_PTR e = 0; e < j.eleIds.GetSize(); ++e) {
        CWordArray ids;
        GetPathIDArray(ids, j.eleIds[e]);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
            CLaserBasePath* path = AsLaserPath(GetPath(ids[i]));
            if (path == nullptr)
                continue;
            path->UpdateModeInfoGroup(m_ModeTable);
            double z1 = 0, z2 = 0;
            const CDRect range = path->GetOutRange(z1, z2);
            const CDRect move = path->GetMoveRange(j.network ? 0.0f : (float)j.second.nArcSpeed);
            if (IsTiny(range))
                continue;
            j.maxPower = std::max(j.maxPower, path->GetMaxPowerOut());
            int unit = 0;
            // In tenths, within the speed word (WordsPastRange refused a speed past it).
            const int speed = WholeWithin<int>(DecimalWord(path->GetMaxSpeed(unit), 1, DECIMAL_TRUNCATE),
                                               WHOLE_TRUNCATE, 0);
            if (unit == 1)
                j.maxCutSpeed = std::max(j.maxCutSpeed, speed);
            else if (unit == 2)
                j.maxSweepSpeed = std::max(j.maxSweepSpeed, speed);
            leastAcc = std::min(leastAcc, path->GetCurrAccLength());
            if (!counted) {
                moveRect = move;
                zMin = z1;
                zMax = z2;
                j.used = IsTiny(j.used) ? range : Union(j.used, range);
                counted = true;
            } else {
                j.used = Union(j.used, range);
                moveRect = Union(moveRect, move);
                zMin = std::min(zMin, z1);
                zMax = std::max(zMax, z2);
            }
        }
    }
    FlipY(j.used, j.job);
    FlipY(moveRect, j.job);

    // Work area.
    const double rangeX = j.network ? j.netDev.axis[0].wTravel : j.dev.nRangeX;
    const double rangeY = j.network ? j.netDev.axis[1].wTravel : j.dev.nRangeY;
    if (j.used.Width() > rangeX + kWorkAreaEps && WorkAreaRefused(IDS_WORK_AREA_X, j.used.left, j.used.right))
        return 0;
    if (j.used.Height() > rangeY + kWorkAreaEps &&
        WorkAreaRefused(IDS_WORK_AREA_Y, j.used.top, j.used.bottom))
        return 0;

    // The work of every laser path, for the end record.
    CDRect laserRange;
    bool anyLaser = false;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); ++i)
        if (CLaserBasePath* path = AsLaserPath(m_PathList[i])) {
            double z1 = 0, z2 = 0;
            const CDRect r = path->GetOutRange(z1, z2);
            laserRange = anyLaser ? Union(laserRange, r) : r;
            anyLaser = true;
        }
    CDRect band = laserRange;
    band.NormalizeRect();
    FlipY(laserRange, j.job);
    if (RectPastWords(moveRect) || RectPastWords(laserRange))
        return 0;

    // Header and tables.
    CDWordArray pulses1, pulses2;
    CWordArray counts1, counts2;
    const ULONG head =
        j.network
            ? NetLaserWriteStartOutFile(j.file, j.netDev, j.netCut, j.netSweep, j.netSweepAcc, pulses1,
                                        counts1, pulses2, counts2, leastAcc, moveRect, zMin, zMax, j.zValue,
                                        nullptr, j.headerText)
            : LaserWriteStartOutFile(j.file, j.dev, j.first, j.second, pulses1, counts1, pulses2, counts2,
                                     leastAcc, moveRect, zMin, zMax, j.zValue, nullptr, j.headerText);
    if (head == 0) // records that build no speed tables: the start writer wrote nothing
        return 0;
    const ULONG headSize = j.network ? CTRL_NET_LASER_START : CTRL_USB_LASER_START;

    // Order.
    CWordArray keys;
    for (INT_PTR e = 0; e < j.eleIds.GetSize(); ++e) {
        CWordArray ids;
        GetPathIDArray(ids, j.eleIds[e]);
        int key = 0;
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            if (CLaserBasePath* path = AsLaserPath(GetPath(ids[i])))
                key = std::max(key, path->m_nPriority);
        keys.Add((WORD)key);
    }
    SortOutEle(j.eleIds, keys, j.job);
    CWordArray layers;
    GetLayerID(layers, j.layerText);
    CDRect segment = band;
    // Band edges a whole number of typed band heights apart, on the decimals of the edge and the height.
    segment.bottom = DecimalSum({segment.top, j.bandHeight});
    const bool banded = std::fabs(DecimalValue(j.bandHeight)) >= kTinyEps;

    // Bands, layers, elements, paths.
    CWordArray endLayers, written;
    CDWordArray layerEnds;
    int modeBits = 0, pathCount = 0;
    double cutDist = 0, sweepDist = 0;
    bool firstPath = true;
    for (;;) {
        for (INT_PTR l = 0; l < layers.GetSize();) {
            const int layer = layers[l];
            bool any = false;
            for (INT_PTR e = 0; e < j.eleIds.GetSize(); ++e) {
                CWordArray ids;
                GetPathIDArray(ids, j.eleIds[e]);
                for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
                    CLaserBasePath* path = AsLaserPath(GetPath(ids[i]));
                    if (path == nullptr || path->GetLayerID() != layer ||
                        (j.colours.GetSize() > 0 && !Contains(j.colours, path->GetCalcTypeSlctColor())))
                        continue;
                    path->SetSweepAcctable(pulses2, counts2);
                    const int group = path->GetModeGroup();
                    if (group >= 0 && group < m_ModeTable.GetSize()) {
                        path->SetModeInfoDetail(m_ModeTable[group]);
                        modeBits |= 1 << (group % 32);
                    }
                    ShowStatus(statusFormat, ++pathCount);
                    if (firstPath) {
                        if (!banded)
                            pos = j.network ? path->GetStartPoint(j.job, j.netDev)
                                            : path->GetStartPoint(j.job, j.dev);
                        else
                            pos = C3DDPoint(0, 0, 0);
                        j.startPos = pos;
                        firstPath = false;
                    }
                    path->SetSegmentRegion(segment);
                    const bool sweep = path->IsSweepPath() == 1;
                    if (j.network) {
                        if (sweep)
                            path->SetSweepAccPara(j.netSweepAcc);
                        path->NetOutput(j.file, pos, j.netDev, sweep ? j.netSweep : j.netCut, pulses1,
                                        counts1, check, maxSpeedIndex, j.job);
                    } else {
                        path->OutputUSB(j.file, pos, j.dev, sweep ? j.second : j.first, pulses1, counts1,
                                        check, maxSpeedIndex, j.job);
                    }
                    (sweep ? sweepDist : cutDist) += path->GetWorkDist();
                    any = true;
                    if (LayerPastTable(j.file, headSize, j.network, layer))
                        return 0;
                }
            }
            if (any) {
                endLayers.Add((WORD)layer);
                layerEnds.Add((DWORD)j.file.GetLength());
                if (!Contains(written, layer))
                    written.Add((WORD)layer);
                ++l;
            } else {
                layers.RemoveAt(l);
            }
        }
        if (!banded || segment.bottom > band.bottom - kTinyEps)
            break;
        GetLayerID(layers, j.layerText);
        segment.top = segment.bottom;
        segment.bottom = DecimalSum({segment.top, std::fabs(j.bandHeight)});
    }

    // Closing move.
    C3DDPoint end = pos;
    if (j.endPos == kEndPosFirst)
        end = C3DDPoint(j.used.left, j.used.top, pos.z);
    else if (j.endPos == kEndPosSecond)
        end = C3DDPoint(j.used.right, j.used.bottom, pos.z);
    else if (j.endPos == kEndPosCentre)
        end = C3DDPoint(DecimalSum({j.used.left, j.used.right}) / 2,
                        DecimalSum({j.used.top, j.used.bottom}) / 2, pos.z);
    if (j.repeat <= 1 &&
        (j.endPos == kEndPosFirst || j.endPos == kEndPosSecond || j.endPos == kEndPosCentre)) {
        CArray<C3DDPoint, C3DDPoint&> line;
        line.Add(pos);
        line.Add(end);
        CWordArray flags;
        flags.Add(0);
        flags.Add(0);
        CArray<tagNEWMOVELINE, tagNEWMOVELINE&> moves;
        if (j.network)
            GetNetLaserRealNewMoveLineArray(moves, line, flags, pulses1, counts1, 0, j.netDev, j.netCut, 0, 0,
                                            0);
        else
            GetLaserRealNewMoveLineArray(moves, line, flags, pulses1, counts1, 0, j.dev, j.first, 0, 0, 0);
        WriteFoldedMoveLines(j.file, check, moves, maxSpeedIndex);
    }
    LaserWriteEndOutFile(j.file, check, maxSpeedIndex, j.maxPower, j.maxCutSpeed, j.maxSweepSpeed, laserRange,
                         j.endPos);
    LaserWriteModeInfoFile(j.file, modeBits, endLayers, layerEnds, j.network ? 1 : 0);

    // The layers written, in list order (every band's).
    std::sort(written.GetData(), written.GetData() + written.GetSize());
    j.layerText.Empty();
    for (INT_PTR i = 0; i < written.GetSize(); ++i) {
        CString part;
        part.Format(i == 0 ? "%d" : ",%d", (int)written[i]);
        j.layerText += part;
    }

    const ULONG result = LaserStimulateOut(j.file);
    BYTE header[CTRL_HEADER_SIZE] = {};
    j.file.SeekToBegin();
    if (j.file.Read(header, CTRL_HEADER_SIZE) != (UINT)CTRL_HEADER_SIZE)
        return (long)result;
    const int startX = j.network ? NetLaserMM2PulseNumber(0, j.startPos.x, j.netDev)
                                 : LaserMM2PulseNumber(0, j.startPos.x, j.dev);
    const int startY = j.network ? NetLaserMM2PulseNumber(1, j.startPos.y, j.netDev)
                                 : LaserMM2PulseNumber(1, j.startPos.y, j.dev);
    Put32(header, LASER_HDR_START_X, (uint32_t)startX);
    Put32(header, LASER_HDR_START_Y, (uint32_t)startY);
    Put32(header, LASER_HDR_RECORDS, (uint32_t)((j.file.GetLength() - headSize) / CTRL_RECORD_SIZE));
    Put32(header, LASER_HDR_RUN_TIME, (uint32_t)result);
    Put32(header, LASER_HDR_SPARE, 0);
    // The distances (mm) are the job's figures, not read by the motion: past the word, at its end.
    Put32(header, LASER_HDR_CUT_DIST, (uint32_t)WholeWithin<int32_t>(cutDist, WHOLE_TRUNCATE, 0));
    Put32(header, LASER_HDR_SWEEP_DIST, (uint32_t)WholeWithin<int32_t>(sweepDist, WHOLE_TRUNCATE, 0));
    j.file.SeekToBegin();
    j.file.Write(header, CTRL_HEADER_SIZE);
    return (long)result;
}

void CPathManager::LaserWriteModeInfoFile(CFile& file, int modeBits, CWordArray& layers,
                                          CDWordArray& layerEnds, int network) {
    BYTE header[CTRL_HEADER_SIZE] = {};
    file.SeekToBegin();
    if (file.Read(header, CTRL_HEADER_SIZE) != (UINT)CTRL_HEADER_SIZE)
        return;
    Put16(header, LASER_HDR_MODE_BITS, (uint16_t)modeBits);
    Put32(header, LASER_HDR_MODE_ZERO, 0);
    file.SeekToBegin();
    file.Write(header, CTRL_HEADER_SIZE);

    if (network) {
        file.Seek(LASER_TRAILER_NET_AT, CFile::begin);
    } else {
        const ULONGLONG length = file.SeekToEnd();
        std::vector<BYTE> zeros(LASER_TRAILER_ALIGN - length % LASER_TRAILER_ALIGN, 0);
        file.Write(zeros.data(), (UINT)zeros.size());
    }
    const uint32_t headSize = network ? CTRL_NET_LASER_START : CTRL_USB_LASER_START;
    const uint32_t blockRecords = network ? LASER_LAYER_BLOCK_NET : LASER_LAYER_BLOCK_USB;
    BYTE trailer[LASER_TRAILER_BYTES] = {};
    for (int i = 0; i < LASER_TRAILER_ENTRIES && i < m_ModeTable.GetSize(); ++i)
        std::memcpy(trailer + i * LASER_TRAILER_MODE_BYTES, &m_ModeTable[i], LASER_TRAILER_MODE_BYTES);
    for (int i = 0; i < LASER_TRAILER_ENTRIES && i < layers.GetSize() && i < layerEnds.GetSize(); ++i) {
        const uint32_t c = (layerEnds[i] - headSize) / CTRL_RECORD_SIZE - 1;
        const uint16_t entry[3] = {layers[i], (uint16_t)(c / blockRecords), (uint16_t)(c % blockRecords)};
        std::memcpy(trailer + LASER_TRAILER_LAYER_AT + i * sizeof entry, entry, sizeof entry);
    }
    file.Write(trailer, sizeof trailer);
}
