// The laser sweep path: scan computation, drawing, ranges, parameter block, archive and per-speed values.
// The output lives in lasersweepout.cpp.
#include "lasersweeppath.h"
#include "laserreach.h"
#include "storedresult.h"
#include "pathfloors.h"

#include "beamrate.h"
#include "decimalword.h"
#include "bevelrings.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "graveringarray.h"
#include "lasersweepprepara.h"
#include "laserscopearray.h"
#include "calc3dpath.h"
#include "parablockread.h"
#include "pathmanager.h"
#include "rasterdib.h"
#include "ringnest.h"
#include "shareduibase.h"
#include "decimalmove.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kSweepColourEntry = 6; // design colour set entry of scan lines and relief
constexpr double kFlatTol = 0.01;    // mm, flattening of the rings for the relief
constexpr double kSlopeAngle = 45.0;
constexpr char kInitFile[] = "lasersweepinitpath.cfg";

float WordToFloat(int32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}
int32_t FloatToWord(float f) {
    int32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The older curve: levels 16 k - 1 at 100 k / 16 percent.
void SetOldSweepCurve(tagLASERPOWERCURVE& curve) {
    for (int k = 0; k < LASER_CURVE_POINTS; ++k) {
        curve.nLevel[k] = 16 * k - 1;
        curve.fPercent[k] = 100.0f * (float)k / 16.0f;
    }
}

// The pulse counts of the table entries whose period (unsigned) is at least the target's whole part.
int64_t SweepCountsFrom(const CDWordArray& periods, const CWordArray& counts, double target) {
    // A target past the word's range is at its end; no number counts no entry (the callers pass none).
    const DWORD period = WholeWithin<DWORD>(target, WHOLE_TRUNCATE, 0, UINT32_MAX, UINT32_MAX);
    int64_t sum = 0;
    for (INT_PTR i = 0; i < periods.GetSize() && i < counts.GetSize(); ++i)
        if ((DWORD)periods[i] >= period)
            sum += counts[i];
    return sum;
}

// The rings of the relief: flattened, outer rings counter-clockwise and holes clockwise.
void SlopeOutline(CRingArray& rings, CRingArray& work) {
    const int n = rings.GetRingNumbers();
    if (n <= 0)
        return;
    CWordArray levels;
    std::vector<int> parents((size_t)n, 0);
    GetPropInOut(rings, levels, parents.data());
    CFigureArray figs;
    for (int i = 0; i < n; ++i) {
        rings.GetRing(figs, i);
        const int level = i < levels.GetSize() ? levels[i] : 0;
        const int direction = figs.GetAdvDirection();
        if ((level % 2 == 1 && direction == 1) || (level % 2 == 0 && direction == 0))
            ReverseFigureArray(figs);
        if (figs.GetSizes() <= 0)
            continue;
        CDPointArray points;
        GetLinePointArray(points, figs, kFlatTol, 1);
        work.AddNewRing(points);
    }
}

// The points of a sweep before they are mirrored back: the hatch appends them to an array that the thread
// keeps for its next sweep, so that their pages are not taken from the system and given back on every
// call. Only the room is kept (each call reads only what it appended), and only up to kKeptPointBytes. An
// array of no elements gives its block back, so the kept one holds a place holder in front of the points.
// A sweep started while the thread's array is in use gets an array of its own.
constexpr size_t kKeptPointBytes = 64u << 20;

class SweepPointScratch {
public:
    SweepPointScratch() : m_pArray(Kept().busy ? &m_Own : &Kept().points) {
        if (m_pArray != &m_Own)
            Kept().busy = true;
        m_pArray->SetSize(1, 10240);
    }
    ~SweepPointScratch() {
        if (m_pArray == &m_Own)
            return;
        if ((size_t)m_pArray->GetSize() * sizeof(CDPoint) > kKeptPointBytes)
            m_pArray->RemoveAll();
        else
            m_pArray->SetSize(1);
        Kept().busy = false;
    }
    SweepPointScratch(const SweepPointScratch&) = delete;
    SweepPointScratch& operator=(const SweepPointScratch&) = delete;
    // The array, with the place holder at index 0.
    CDPointArray& Array() { return *m_pArray; }

private:
    struct Store {
        CDPointArray points;
        bool busy = false;
    };
    static Store& Kept() {
        thread_local Store store;
        return store;
    }
    CDPointArray m_Own;
    CDPointArray* m_pArray;
};

} // namespace

CLaserSweepPath::CLaserSweepPath() {
    m_Counts.SetSize(0, 1024);
}

CLaserSweepPath::CLaserSweepPath(int srcEleId, int priority) : CLaserBasePath(srcEleId, priority) {
    m_Counts.SetSize(0, 1024);
}

CLaserSweepPath::~CLaserSweepPath() = default;

float CLaserSweepPath::GetSlopePower2() const {
    return WordToFloat(m_nLaserPara3);
}
void CLaserSweepPath::SetSlopePower2(float percent) {
    m_nLaserPara3 = FloatToWord(percent);
}
float CLaserSweepPath::GetOutFactor() const {
    return WordToFloat(m_nLaserPara4);
}
void CLaserSweepPath::SetOutFactor(float factor) {
    m_nLaserPara4 = FloatToWord(factor);
}

// ---- Scan computation ----

void CLaserSweepPath::Calc(int srcEleId, CRingArray& rings) {
    CBasePath::Calc(srcEleId, rings);
    const CDRect r = m_RealOutRect; // the rings' box, just found
    // The rings mirrored top to bottom within their box, copied and transformed in one pass.
    CRingArray mirrored;
    mirrored.AddMirrored(rings, r);

    m_Counts.RemoveAll();
    m_Counts.SetSize(0, 1024);
    // A stored spacing that lays nothing is laid at its least value; the path keeps what it stores.
    const float spacing = LaidSpacing(m_fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    if (!m_bSlope) {
        CGraveRingArray hatch(0);
        // An angle that is no finite number sweeps along x, as the design command's sweep does.
        hatch.SetGraveAngle(DecimalValue(LaidFinite(m_fSweepAngle)));
        hatch.Add(mirrored);
        SweepPointScratch scratch;
        CDPointArray& points = scratch.Array();
        hatch.GetDrawLines(nullptr, points, m_Counts, 0.0, DecimalValue(spacing), 0, m_nLineMode);
        m_Points.RemoveAll();
        const double level = m_nMaxPower * 255.0 / 100.0;
        const INT_PTR n = points.GetSize() - 1;
        // Mirrored back as they are stored. The array takes its whole block at once (grown by n from two
        // elements) and then grows a piece at a time, so that each piece is cleared and written while it
        // is in the cache; its grow step is the usual one again afterwards.
        constexpr INT_PTR kPiece = 1024;
        if (n > kPiece) {
            m_Points.SetSize(0, n);
            m_Points.SetSize(1);
            m_Points.SetSize(2);
        }
        const CDPoint* from = points.GetData() + 1;
        for (INT_PTR at = 0; at < n; at += kPiece) {
            const INT_PTR end = std::min(n, at + kPiece);
            m_Points.SetSize(end);
            C3DDPoint* to = m_Points.GetData();
            for (INT_PTR i = at; i < end; ++i)
                to[i] = C3DDPoint(from[i].x, r.top + (r.bottom - from[i].y), level);
        }
        m_Points.SetSize(n, 0);
        return;
    }
    // A relief of a slope width no calculation can use (no finite number, or past the reach) lays nothing:
    // MissingOutput names the field.
    if (!std::isfinite(m_fSlopeWidth) || PastLaserReach(m_fSlopeWidth)) {
        m_Points.RemoveAll();
        return;
    }
    CLaserScopeArray fill;
    // The relief's border work refuses a place it cannot hold (past the region work's reach): the path then
    // lays nothing, and its job names the place (PathPlacesPastReach).
    try {
        CalcScope(mirrored, fill);
    } catch (const std::exception&) {
        m_Points.RemoveAll();
        m_Counts.RemoveAll();
        return;
    }
    fill.SetFillStyle(0, 1.0);
    fill.SetMinKnifeWidth(DecimalValue(spacing));
    fill.GetLaserFillPath(m_Points, m_Counts, m_nLineMode);
    // The fill takes the relief as straight between the break lines; along curves and at inner
    // corners it is not.
    CRingArray outline;
    SlopeOutline(mirrored, outline);
    RefineSlopeRelief(m_Points, m_Counts, outline, std::fabs(DecimalValue(m_fSlopeWidth)), DecimalValue(spacing));
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i)
        m_Points[i].y = r.top + (r.bottom - m_Points[i].y);
}

void CLaserSweepPath::CalcScope(CRingArray& rings, CLaserScopeArray& fill) {
    if (rings.GetRingNumbers() <= 0)
        return;
    CRingArray work;
    CFigureArray figs;
    SlopeOutline(rings, work);
    CCalc3DPath calc;
    calc.SetGraveParas(nullptr, kSlopeAngle, std::fabs(DecimalValue(m_fSlopeWidth)), 0.0, 0.0);
    calc.AddNewRing(work);
    CSurfaceParaArray surfaces;
    C3DDPointArray surfacePoints, keys;
    CDWordArray keyCounts;
    calc.PrepareData(surfaces, surfacePoints);
    calc.GetLastKeyGravePt(keys, keyCounts);
    INT_PTR at = 0;
    for (INT_PTR g = 0; g < keyCounts.GetSize(); ++g) {
        const INT_PTR count = keyCounts[g];
        for (INT_PTR k = 1; k < count && at + k < keys.GetSize(); ++k)
            fill.Add3DLine(keys[at + k - 1], keys[at + k]);
        at += count;
    }
    for (int i = 0; i < work.GetRingNumbers(); ++i) {
        work.GetRing(figs, i);
        for (int f = 0; f < figs.GetSizes(); ++f) {
            C3DDPoint a(figs[f].pt[0].x, figs[f].pt[0].y, 0), b(figs[f].pt[3].x, figs[f].pt[3].y, 0);
            fill.Add3DLine(a, b);
        }
    }
}

// ---- Drawing ----

void CLaserSweepPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
                           int showOrder) {
    if (m_bSlope)
        DrawDIB(dc, output, view, colors, backColour);
    else
        DrawLine(dc, output, view, colors, backColour);
    CBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

void CLaserSweepPath::DrawLine(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD) {
    if (!dc || !output)
        return;
    CPen pen(PS_SOLID, 1, colors.GetColorSetPtr()->crColor[kSweepColourEntry]);
    CPen* oldPen = dc->SelectObject(&pen);
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    std::vector<CDPoint> line;
    INT_PTR at = 0;
    for (INT_PTR g = 0; g < m_Counts.GetSize() && at < m_Points.GetSize(); ++g) {
        const INT_PTR count = std::min<INT_PTR>(m_Counts[g], m_Points.GetSize() - at);
        line.clear();
        for (INT_PTR k = 0; k < count; ++k)
            line.emplace_back(m_Points[at + k].x, m_Points[at + k].y);
        at += m_Counts[g];
        if (line.empty())
            continue;
        output->DrawPolyline(dc, line.data(), (int)line.size(), view);
        output->DrawOut(dc);
    }
    dc->SelectObject(oldPen);
    dc->SetROP2(oldRop);
    dc->SetBkMode(oldBk);
}

void CLaserSweepPath::DrawDIB(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD) {
    if (!dc || !output || m_Points.GetSize() == 0)
        return;
    double zMin = 0, zMax = 0;
    const CDRect range = GetOutRange(zMin, zMax);
    CDRect area;
    area.left = std::max(std::min(view.left, view.right), range.left);
    area.right = std::min(std::max(view.left, view.right), range.right);
    area.top = std::max(std::min(view.top, view.bottom), range.top);
    area.bottom = std::min(std::max(view.top, view.bottom), range.bottom);
    if (area.left > area.right || area.top > area.bottom)
        return;
    const CPoint c1 = output->PPtoCP(CDPoint(area.left, area.top));
    const CPoint c2 = output->PPtoCP(CDPoint(area.right, area.bottom));
    CRect client(std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.x, c2.x), std::max(c1.y, c2.y));
    const int width = client.Width(), height = client.Height();
    if (width <= 0 || height <= 0)
        return;
    HDIB dib = CreateNullDIB(width, height, 256, colors.GetColorSetPtr()->crColor[kSweepColourEntry]);
    if (dib == nullptr)
        return;
    LPVOID locked = GlobalLock(dib);
    BYTE* bits = locked ? FindDIBBits(locked) : nullptr;
    if (!bits) {
        if (locked)
            GlobalUnlock(dib);
        GlobalFree(dib);
        return;
    }
    const int stride = (width + 3) / 4 * 4;
    std::memset(bits, 255, (size_t)stride * (size_t)height);
    // A flat relief (greatest level 0) shows as level 0 everywhere it is engraved.
    auto grey = [&](double z) {
        // Levels are 0 to 255; a depth of no number is drawn as none.
        const int level = zMax > 0 ? WholeWithin<int>(z * 255.0 / zMax, WHOLE_TRUNCATE, 0, 255, 0) : 0;
        return (BYTE)(255 - level);
    };
    INT_PTR at = 0;
    for (INT_PTR g = 0; g < m_Counts.GetSize(); ++g) {
        const INT_PTR end = std::min<INT_PTR>(at + m_Counts[g], m_Points.GetSize());
        for (INT_PTR k = at; k + 1 < end; ++k) {
            const C3DDPoint& pa = m_Points[k];
            const C3DDPoint& pb = m_Points[k + 1];
            const CPoint a = output->PPtoCP(CDPoint(pa.x, pa.y));
            const CPoint b = output->PPtoCP(CDPoint(pb.x, pb.y));
            if (a.y < client.top || a.y >= client.bottom || b.y < client.top || b.y >= client.bottom)
                continue;
            BYTE* row = bits + (size_t)(height - (a.y - client.top) - 1) * (size_t)stride;
            if (a.x == b.x) {
                if (a.x >= client.left && a.x < client.right)
                    row[a.x - client.left] = grey(pb.z);
                continue;
            }
            const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            for (int x = x0; x < x1; ++x) {
                if (x < client.left || x >= client.right)
                    continue;
                const double t = (double)(x - a.x) / (double)(b.x - a.x);
                row[x - client.left] = grey(pa.z + (pb.z - pa.z) * t);
            }
        }
        at += m_Counts[g];
    }
    GlobalUnlock(dib);
    CPalette* palette = new (std::nothrow) CPalette;
    if (palette == nullptr) {
        GlobalFree(dib);
        AfxMessageBox("Mem Alloc Error");
        return;
    }
    if (!CreateDIBPalette(dib, palette)) {
        delete palette;
        palette = nullptr;
    }
    CRect source(0, 0, width, height);
    PaintDIB(dc->GetSafeHdc(), &client, dib, &source, palette);
    delete palette;
    GlobalFree(dib);
}

// ---- Ranges and simple queries ----

CDRect CLaserSweepPath::GetOutRange(double& zMin, double& zMax) {
    zMin = zMax = 0;
    if (m_Points.GetSize() == 0)
        return CDRect(0, 0, 0, 0);
    const C3DDPoint& p0 = m_Points[0];
    CDRect r(p0.x, p0.y, p0.x, p0.y);
    zMin = zMax = p0.z;
    for (INT_PTR i = 1; i < m_Points.GetSize(); ++i) {
        const C3DDPoint& p = m_Points[i];
        r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x);
        r.top = std::min(r.top, p.y), r.bottom = std::max(r.bottom, p.y);
        zMin = std::min(zMin, p.z), zMax = std::max(zMax, p.z);
    }
    return r;
}

CDRect CLaserSweepPath::GetMoveRange(float extra) {
    double a = 0, b = 0;
    CDRect r = GetOutRange(a, b);
    const double margin = DecimalValue(extra);
    r.left -= margin;
    r.right += margin;
    return r;
}

void CLaserSweepPath::MoveEle(double dx, double dy) {
    CBasePath::MoveEle(dx, dy);
    decimalmove::Places(m_Points, dx, dy);
}

int CLaserSweepPath::OutputFile(CFile&, int) {
    return 0;
}
int CLaserSweepPath::GetDesignPathType() {
    return DESIGN_PATH_LASER_SWEEP;
}
CString CLaserSweepPath::GetPathName() {
    CString name;
    name.LoadString(IDS_PATH_LASER_SWEEP_NAME);
    return name;
}
CString CLaserSweepPath::GetInitParaFileName() {
    return CString(kInitFile);
}
int CLaserSweepPath::IsSweepPath() {
    return 1;
}

CString CLaserSweepPath::StartFieldsPast() const {
    CString why;
    const float factor = GetOutFactor();
    uint16_t word = 0;
    if (!WholeFits(DecimalWord(factor, 1, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, word))
        why.Format("its output factor, %.7g, is outside what the factor word holds, 0 to 6553.5",
                   DecimalValue(factor));
    return why;
}

CString CLaserSweepPath::OwnBacklashPast() const {
    CString why;
    if (!std::isfinite(m_fBacklash))
        why = "its backlash is no number of millimetres";
    else if (m_fBacklash < 0)
        why.Format("its backlash, %.7g mm, is below 0", DecimalValue(m_fBacklash));
    else
        why = LengthPastReach("backlash", m_fBacklash);
    return why;
}

CString CLaserSweepPath::MissingOutput() {
    if (CString past = StartFieldsPast(); !past.IsEmpty())
        return past;
    if (m_bSlope && !std::isfinite(m_fSlopeWidth))
        return CString("its slope width is no number a relief can be laid with");
    if (CString past = LengthPastReach("slope width", m_bSlope ? m_fSlopeWidth : 0.0f); !past.IsEmpty())
        return past;
    if (CString past = LengthPastReach("line spacing", m_fLineSpace); !past.IsEmpty())
        return past;
    return m_Points.GetSize() > 0 ? CString() : CString("no sweep line lies inside its area");
}
double CLaserSweepPath::GetCurrAccLength() {
    return LastAccLength();
}
double CLaserSweepPath::LastAccLength() const {
    return DecimalValue(m_bAccCalculated ? m_fCalcAccLength : m_fAccLength);
}
double CLaserSweepPath::KeepAccLength(float length) {
    m_fCalcAccLength = length;
    m_bAccCalculated = true;
    return DecimalValue(m_fCalcAccLength); // as the output reads the length
}
int CLaserSweepPath::GetMaxPowerOut() {
    // The power the output runs at: the maximum power limited to 100 percent, raised to the first slope
    // power (itself limited to 100) in a sloped sweep. The job's survey asks before the path's output
    // limits its fields, and every output of the path must report the same. A first slope power of no
    // number or of minus infinity raises nothing, as in the output (which compares it and finds it no
    // larger); one past the int's range lies below 100 no more than it does.
    int power = std::min(m_nMaxPower, 100);
    if (m_bSlope)
        power = std::max(power, WholeWithin<int>(std::min(m_fLaserPara2, 100.0f), WHOLE_TRUNCATE, power));
    // A power of minus 2^31 / 255 or below (refused by the job, WordsPastRange) is at the int's end.
    return WholeWithin<int>(power * 255.0 / 100.0, WHOLE_TRUNCATE, 0);
}
double CLaserSweepPath::GetMaxSpeed(int& unit) {
    unit = 2;
    return DecimalValue(m_fSpeed); // the float field's decimal, as every path kind gives it
}

// ---- Copies ----

CBasePath* CLaserSweepPath::CreateNew() {
    auto* p = new CLaserSweepPath;
    p->m_nLayerID = m_nLayerID;
    p->m_nPriority = m_nPriority;
    p->m_fSweepAngle = m_fSweepAngle;
    p->m_fLineSpace = m_fLineSpace;
    p->m_nSweepOption = m_nSweepOption;
    p->m_nMaxPower = m_nMaxPower;
    p->m_fLeadTime = m_fLeadTime;
    p->m_fSpeed = m_fSpeed;
    p->m_nLineMode = m_nLineMode;
    p->m_fAccLength = m_fAccLength;
    p->m_fLagTime = m_fLagTime;
    p->m_bSlope = m_bSlope;
    p->m_fSlopeWidth = m_fSlopeWidth;
    p->m_PowerCurve = m_PowerCurve;
    p->m_fLaserPara2 = m_fLaserPara2;
    p->m_nLaserPara3 = m_nLaserPara3;
    p->m_fBacklash = m_fBacklash;
    p->m_nModeGroup = m_nModeGroup;
    p->m_ModeInfo = m_ModeInfo;
    p->m_nLaserPara4 = m_nLaserPara4;
    return p;
}

BOOL CLaserSweepPath::CopyDataToDst(CBasePath* dst) {
    CBasePath::CopyDataToDst(dst);
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(dst))
        sweep->CopyDataFromSrc(m_Points, m_Counts);
    return TRUE;
}

void CLaserSweepPath::CopyDataFromSrc(CSweepPointArray& points, CWordArray& counts) {
    m_Points.Copy(points);
    m_Counts.Copy(counts);
}

// ---- Parameter block ----

void CLaserSweepPath::GetParaBlock(tagLASERSWEEPPARA& b) {
    std::memset(&b, 0, sizeof b);
    b.nVersion = LASER_SWEEP_PARA_VERSION;
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayerID;
    b.fSweepAngle = m_fSweepAngle;
    b.fLineSpace = m_fLineSpace;
    b.nSweepOption = m_nSweepOption;
    b.nMaxPower = m_nMaxPower;
    b.fLeadTime = m_fLeadTime;
    b.fSpeed = m_fSpeed;
    b.nLineMode = m_nLineMode;
    b.fAccLength = m_fAccLength;
    b.fLagTime = m_fLagTime;
    b.bSlope = m_bSlope;
    b.fSlopeWidth = m_fSlopeWidth;
    b.curve = m_PowerCurve;
    b.fSlopePower1 = m_fLaserPara2;
    b.fSlopePower2 = GetSlopePower2();
    b.fBacklash = m_fBacklash;
    b.nModeGroup = m_nModeGroup;
    b.mode = m_ModeInfo;
    b.fOutFactor = GetOutFactor();
}

void CLaserSweepPath::SetParaBlock(const tagLASERSWEEPPARA& b) {
    m_nPriority = b.nPriority;
    m_nLayerID = b.nLayer;
    m_fSweepAngle = b.fSweepAngle;
    m_fLineSpace = b.fLineSpace;
    m_nSweepOption = b.nSweepOption;
    m_nMaxPower = b.nMaxPower;
    m_fLeadTime = b.fLeadTime;
    m_fSpeed = b.fSpeed;
    m_nLineMode = b.nLineMode;
    m_fAccLength = b.fAccLength;
    m_fLagTime = b.fLagTime;
    m_bSlope = b.bSlope;
    m_fSlopeWidth = b.fSlopeWidth;
    m_PowerCurve = b.curve;
    m_fLaserPara2 = b.fSlopePower1;
    SetSlopePower2(b.fSlopePower2);
    m_fBacklash = b.fBacklash;
    m_nModeGroup = b.nModeGroup;
    m_ModeInfo = b.mode;
    SetOutFactor(b.fOutFactor);
}

int CLaserSweepPath::SaveDesignToFile(CFile& file, int) {
    tagLASERSWEEPPARA block;
    GetParaBlock(block);
    file.Write(&block, sizeof block);
    return 1;
}

int CLaserSweepPath::ReadDesignToFile(CFile& file, int) {
    tagLASERSWEEPPARA block;
    ReadLaserParaBlock(file, block);
    SetParaBlock(block);
    return 1;
}

// ---- Archive ----

void CLaserSweepPath::WriteEle(CArchive& ar) {
    CBasePath::WriteEle(ar);
    ar << m_fSweepAngle << m_fLineSpace << (int32_t)m_nSweepOption << (int32_t)m_nMaxPower << m_fLeadTime
       << m_fSpeed << (int32_t)m_nLineMode << m_fAccLength << m_fLagTime << (int32_t)m_bSlope << m_fSlopeWidth;
    ar.Write(&m_PowerCurve, sizeof(m_PowerCurve));
    ar << m_fLaserPara2 << GetSlopePower2() << m_fBacklash;
    m_Points.Serialize(ar);
    m_Counts.Serialize(ar);
    ar << (int32_t)m_nModeGroup << GetOutFactor();
}

void CLaserSweepPath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    ar >> m_fSweepAngle >> m_fLineSpace >> m_nSweepOption >> m_nMaxPower >> m_fLeadTime >> m_fSpeed >>
        m_nLineMode >> m_fAccLength >> m_fLagTime >> m_bSlope >> m_fSlopeWidth;
    if (docVersion >= LASER_SWEEP_DOC_CURVE) {
        if (ar.Read(&m_PowerCurve, sizeof(m_PowerCurve)) != sizeof(m_PowerCurve))
            AfxThrowArchiveException(CArchiveException::endOfFile);
    } else {
        BYTE old[LASER_SWEEP_OLD_CURVE_BYTES];
        if (ar.Read(old, sizeof(old)) != sizeof(old))
            AfxThrowArchiveException(CArchiveException::endOfFile);
        SetOldSweepCurve(m_PowerCurve);
    }
    if (docVersion >= LASER_SWEEP_DOC_SLOPE_PWR) {
        float second = 0;
        ar >> m_fLaserPara2 >> second;
        SetSlopePower2(second);
    }
    if (docVersion >= LASER_SWEEP_DOC_BACKLASH)
        ar >> m_fBacklash;
    m_Points.RemoveAll();
    m_Counts.RemoveAll();
    m_Points.Serialize(ar);
    m_Counts.Serialize(ar);
    ReadModeGroupAndFactor(manager, ar, docVersion);
}

void CLaserSweepPath::ReadModeGroupAndFactor(CPathManager* manager, CArchive& ar, int docVersion) {
    if (docVersion >= LASER_SWEEP_DOC_MODE) {
        ar >> m_nModeGroup;
        if (manager)
            manager->GetLaserModeInfo(m_ModeInfo, m_nModeGroup);
    }
    if (docVersion >= LASER_SWEEP_DOC_FACTOR) {
        float factor = 0;
        ar >> factor;
        SetOutFactor(factor);
    }
}

// ---- Per-speed values ----

int CLaserSweepPath::LoadDefaultSet() {
    CString name;
    name = LASER_SWEEP_PREPARA_FILE;
    GetDlgParaFileName(name);
    CFile file;
    if (!file.Open(name, CFile::modeRead | CFile::typeBinary))
        return -1;
    int32_t count = 0;
    if (file.Read(&count, sizeof count) != sizeof count)
        return -1;
    const double speed = DecimalValue(m_fSpeed);
    int taken = -1;
    for (int32_t i = 0; i < count; ++i) {
        tagLASERSWEEPPARASET set;
        if (file.Read(&set, sizeof set) != sizeof set)
            return taken;
        m_fYSpeed = set.fYSpeed;
        m_fBacklash = set.fBacklash;
        m_fLeadTime = set.fLeadTime;
        m_fLagTime = set.fLagTime;
        taken = i;
        if (DecimalValue(set.fLaserSpeed) > speed - 0.00001)
            return taken;
    }
    return taken;
}

void CLaserSweepPath::SetSweepAccPara(tagNETSWEEPACCPARA& t) {
    const double speed = DecimalValue(m_fSpeed);
    for (int i = 0; i < NET_SWEEP_LEVELS; ++i) {
        if (t.nSpeed[i] <= 0) {
            m_fBacklash = 0;
            m_fYSpeed = 2;
            m_fLeadTime = 0;
        } else {
            m_fBacklash = t.nBacklash[i] / 100.0f;
            m_fYSpeed = t.nYSpeed[i];
            m_fLeadTime = t.nLaserOn[i] / 100.0f;
            m_fLagTime = t.nLaserOff[i] / 100.0f;
        }
        if (t.nSpeed[i] > speed - 0.00001)
            return;
    }
}

double CLaserSweepPath::CalcAccLength(tagDEVICEPARA& d) {
    const tagDEVICEAXISPARA& x = d.axis[0];
    const double steps = (double)x.nSteps * (double)x.nSubdivide;
    // The travel the controller counts (with the parameter block's remainder where it carries one).
    const double travel = LaserAxisTravel(0, d);
    if (!(steps > 0) || !(travel > 0) || !(m_fSpeed > 0))
        return KeepAccLength(0);
    const double perMm = steps / travel;
    const double target = 16000000.0 / (perMm * DecimalValue(m_fSpeed));
    if (!std::isfinite(target))
        return KeepAccLength(0);
    const int64_t sum = SweepCountsFrom(m_SweepPulses, m_SweepCounts, target);
    return KeepAccLength((float)((double)sum * travel / steps));
}

double CLaserSweepPath::CalcAccLength(tagNETDEVICEPARA& d, bool wholeMillimetres) {
    const tagNETAXISPARA& x = d.axis[0];
    if (x.wPulses == 0 || x.nLead == 0 || !(m_fSpeed > 0))
        return KeepAccLength(0);
    const double target =
        1000000.0 / ((double)x.wPulses * DecimalValue(m_fSpeed) / (double)x.nLead * 10000.0);
    if (!std::isfinite(target) || target < 0)
        return KeepAccLength(0);
    const int64_t sum = SweepCountsFrom(m_SweepPulses, m_SweepCounts, target);
    const int64_t den = (int64_t)x.wPulses * 10000;
    return KeepAccLength(wholeMillimetres ? (float)((int64_t)x.nLead * sum / den)
                                          : (float)((double)x.nLead * (double)sum / (double)den));
}

bool CLaserSweepPath::TakeTodaysResult(CLaserSweepPath& today) {
    return storedresult::TakeNearPoints(m_KeyIDArray, today.m_KeyIDArray, m_Points, today.m_Points, &m_Counts,
                                        &today.m_Counts);
}
