// The drawing context: settings, conversions, the point buffer and its flushes, and the basic drawing.
//
// The buffer holds client points of paths one after another (m_pPointBuff) and the number of points of
// each path (m_pLineBuff). Invariants: the first m_nLineNum lengths add up to m_nPointNum; lengths
// beyond m_nLineNum are 0; within a path no point equals the one before it. Points are only appended to
// the last path. Both blocks grow in fixed steps and never shrink, so a context that paints again and
// again stops allocating once its buffers are large enough.
#include "drawoutput.h"
#include "drawoutputflatten.h"

#include "curvepoints.h"
#include "curvework.h"
#include "figuregeom.h"
#include "figureinternal.h"
#include "rectclip.h"
#include "ringarray.h"
#include "wholenumber.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Size of the plus sign of a point and of the start mark, pixels each way.
constexpr int POINT_MARK_PIXELS = 5;
// Segments whose squared client length is at most this get no direction arrow.
constexpr long long ARROW_MIN_SQUARED = 40;
// Arrowhead of a buffered path: its length back from the middle, and half its width, pixels.
constexpr double ARROW_BACK = 5.0;
constexpr double ARROW_HALF_WIDTH = 2.5;
// Half-size of the cross that stands for a zero-length ring, in device pixels without the show scale.
constexpr int ZERO_RING_CROSS_PIXELS = 3;

// Adds 0.5 and truncates toward zero, holding the result within the client coordinate limit.
int RoundClient(double v) {
    v += 0.5;
    return WholeWithin<int>(v, WHOLE_TRUNCATE, -DRAW_COORD_LIMIT, DRAW_COORD_LIMIT, 0);
}

bool SamePoint(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

// The screen's width in millimetres and pixels, from a memory DC made compatible with the screen.
void ReadScreenRes(int& size, int& pixels) {
    HDC dc = CreateCompatibleDC(nullptr);
    size = GetDeviceCaps(dc, HORZSIZE);
    pixels = GetDeviceCaps(dc, HORZRES);
    DeleteDC(dc);
}

} // namespace

CDrawOutput::CDrawOutput()
    : m_nDrawStatus(0), m_bFillOut(0), m_nLineWidth(0), m_bDrawBaseLine(1), m_nYAxisDrct(1), m_nWndHeight(0),
      m_dShowScale(0.2), m_ClientOrg(0, 0), m_nDeviceSize(0), m_nDevicePixels(0), m_pPointBuff(nullptr),
      m_pLineBuff(nullptr), m_nPointNum(0), m_nPointBuffSize(DRAW_POINT_BUFF_STEP), m_nLineNum(0),
      m_nLineBuffSize(DRAW_LINE_BUFF_STEP), m_nDrawColorIndex(0) {
    ReadScreenRes(m_nDeviceSize, m_nDevicePixels);
    m_pPointBuff = new POINT[m_nPointBuffSize];
    m_pLineBuff = new DWORD[m_nLineBuffSize]();
}

CDrawOutput::~CDrawOutput() {
    delete[] m_pPointBuff;
    delete[] m_pLineBuff;
    m_FlagBmp.DeleteObject();
}

// ---- Virtual operations

double CDrawOutput::CPtoPP(int pixels) {
    const long long product = (long long)pixels * m_nDeviceSize;
    return (double)product / ((double)m_nDevicePixels * m_dShowScale);
}

CPoint CDrawOutput::PPtoCP(const CDPoint& point) {
    const double k = (double)m_nDevicePixels * m_dShowScale / (double)m_nDeviceSize;
    const int cx = RoundClient((point.x - m_ClientOrg.x) * k);
    int cy = RoundClient((point.y - m_ClientOrg.y) * k);
    if (m_nYAxisDrct == 0)
        cy = m_nWndHeight - cy;
    return CPoint(cx, cy);
}

int CDrawOutput::GetDrawColorIndex() {
    return m_nDrawColorIndex;
}

// ---- Settings

int CDrawOutput::SetDrawStatus(int status) {
    const int old = m_nDrawStatus;
    m_nDrawStatus = status;
    return old;
}

double CDrawOutput::SetShowScale(double scale) {
    return m_dShowScale = scale;
}

int CDrawOutput::SetYAxisDrct(int direction) {
    return m_nYAxisDrct = direction;
}

int CDrawOutput::SetFillOut(int fill) {
    const int old = m_bFillOut;
    m_bFillOut = fill;
    return old;
}

int CDrawOutput::SetDrawBaseLine(int draw) {
    const int old = m_bDrawBaseLine;
    m_bDrawBaseLine = draw;
    return old;
}

int CDrawOutput::SetLineWidth(int width) {
    return m_nLineWidth = width;
}

CDPoint CDrawOutput::SetClientOrg(CDPoint origin) {
    const CDPoint old = m_ClientOrg;
    m_ClientOrg = origin;
    return old;
}

void CDrawOutput::GetDeviceRes(int& size, int& pixels) const {
    size = m_nDeviceSize;
    pixels = m_nDevicePixels;
}

void CDrawOutput::SetDeviceRes(int size, int pixels) {
    m_nDeviceSize = size;
    m_nDevicePixels = pixels;
}

bool CDrawOutput::CanDraw() const {
    return m_dShowScale > 0;
}

// ---- Conversions

int CDrawOutput::PPtoCP(double length) {
    return RoundClient((double)m_nDevicePixels * (length * m_dShowScale) / (double)m_nDeviceSize);
}

CRect CDrawOutput::PPtoCP(const CDRect& rect) {
    const double P = m_nDevicePixels, M = m_nDeviceSize, S = m_dShowScale;
    CRect r;
    r.left = RoundClient((rect.left - m_ClientOrg.x) * P * S / M);
    r.top = RoundClient(P * (rect.top - m_ClientOrg.y) * S / M);
    r.right = r.left + RoundClient(P * (rect.Width() * S) / M);
    r.bottom = r.top + RoundClient(P * (rect.Height() * S) / M);
    if (m_nYAxisDrct == 0) {
        r.top = m_nWndHeight - r.top;
        r.bottom = m_nWndHeight - r.bottom;
    }
    r.NormalizeRect();
    return r;
}

CSize CDrawOutput::PPtoCP(const CDSize& size) {
    const double k = (double)m_nDevicePixels * m_dShowScale / (double)m_nDeviceSize;
    return CSize(RoundClient(k * size.cx), RoundClient(k * size.cy));
}

CDPoint CDrawOutput::CPtoPP(const CPoint& point) {
    if (!(m_dShowScale > GEOM_EPS))
        return CDPoint(0, 0);
    const double M = m_nDeviceSize, P = m_nDevicePixels, S = m_dShowScale;
    CDPoint out(point.x * M / P / S + m_ClientOrg.x, point.y * M / P / S + m_ClientOrg.y);
    if (m_nYAxisDrct == 0)
        out.y = (m_nWndHeight - point.y) * M / P / S + m_ClientOrg.y;
    return out;
}

CDRect CDrawOutput::CPtoPP(const CRect& rect) {
    const CDPoint a = CPtoPP(CPoint(rect.left, rect.top));
    const CDPoint b = CPtoPP(CPoint(rect.right, rect.bottom));
    CDRect out(a.x, a.y, b.x, b.y);
    out.NormalizeRect();
    return out;
}

CDSize CDrawOutput::CPtoPP(const CSize& size) {
    const double M = m_nDeviceSize, P = m_nDevicePixels, S = m_dShowScale;
    return CDSize(size.cx * M / P / S, size.cy * M / P / S);
}

double CDrawOutput::DPtoLP(int pixels) const {
    return (double)m_nDeviceSize * pixels / (double)m_nDevicePixels;
}

int CDrawOutput::LPtoDP(double mm) const {
    return RoundClient((double)m_nDevicePixels * mm / (double)m_nDeviceSize);
}

double DPtoLP(int pixels) {
    int size = 0, res = 0;
    ReadScreenRes(size, res);
    return (double)size * pixels / (double)res;
}

int LPtoDP(double mm) {
    int size = 0, res = 0;
    ReadScreenRes(size, res);
    return RoundClient((double)res * mm / (double)size);
}

// ---- The buffer

void CDrawOutput::ExpandPointBuff() {
    const DWORD size = m_nPointBuffSize + DRAW_POINT_BUFF_STEP;
    POINT* grown = new POINT[size];
    std::memcpy(grown, m_pPointBuff, sizeof(POINT) * m_nPointNum);
    delete[] m_pPointBuff;
    m_pPointBuff = grown;
    m_nPointBuffSize = size;
}

void CDrawOutput::ExpandLineBuff() {
    const DWORD size = m_nLineBuffSize + DRAW_LINE_BUFF_STEP;
    DWORD* grown = new DWORD[size]();
    std::memcpy(grown, m_pLineBuff, sizeof(DWORD) * m_nLineBuffSize);
    delete[] m_pLineBuff;
    m_pLineBuff = grown;
    m_nLineBuffSize = size;
}

void CDrawOutput::OpenPath() {
    if (m_nLineNum >= m_nLineBuffSize)
        ExpandLineBuff();
    m_pLineBuff[m_nLineNum++] = 0;
}

void CDrawOutput::StoreClientPoint(POINT p) {
    // A point needs a path to belong to; a caller that forgot to open one gets one here rather than a
    // write before the start of the length table.
    if (m_nLineNum == 0)
        OpenPath();
    if (m_nPointNum >= m_nPointBuffSize)
        ExpandPointBuff();
    m_pPointBuff[m_nPointNum++] = p;
    ++m_pLineBuff[m_nLineNum - 1];
}

void CDrawOutput::RemoveLastPath() {
    if (m_nLineNum == 0)
        return;
    --m_nLineNum;
    m_nPointNum -= m_pLineBuff[m_nLineNum];
    m_pLineBuff[m_nLineNum] = 0;
}

void CDrawOutput::EmptyBuff() {
    std::memset(m_pLineBuff, 0, sizeof(DWORD) * m_nLineNum);
    m_nLineNum = 0;
    m_nPointNum = 0;
}

int CDrawOutput::AddOnlyPoint(CDPoint point, int newPath) {
    const POINT p = PPtoCP(point);
    if (newPath)
        OpenPath();
    else if (m_nPointNum > 0 && SamePoint(p, m_pPointBuff[m_nPointNum - 1]))
        return (int)m_nLineNum;
    StoreClientPoint(p);
    return (int)m_nLineNum;
}

int CDrawOutput::AddPoints(const CDPointArray& points, int newPath) {
    bool first = newPath != 0;
    if (newPath)
        OpenPath();
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        const POINT p = PPtoCP(points[i]);
        if (m_nPointNum == 0 || first || !SamePoint(p, m_pPointBuff[m_nPointNum - 1])) {
            StoreClientPoint(p);
            first = false;
        }
    }
    return (int)m_nLineNum;
}

// ---- Buffered drawing

void CDrawOutput::DrawPolyline(CDC*, const CDPoint* points, int n, const CDRect& clip) {
    if (!CanDraw() || !points)
        return;
    // A path of this call that stayed at one point (a visible piece within one pixel) is dropped before
    // the next path opens and at the end, so that no Poly-Poly call of the flush is refused for it.
    const DWORD pathsBefore = m_nLineNum;
    auto dropSinglePoint = [&] {
        if (m_nLineNum > pathsBefore && m_pLineBuff[m_nLineNum - 1] == 1)
            RemoveLastPath();
    };
    for (int i = 0; i + 1 < n; ++i) {
        CDPoint a = points[i], b = points[i + 1];
        if (!GetLineClip(clip, a, b))
            continue;
        const POINT pa = PPtoCP(a);
        // A full path goes on in a new one from its last point, opened only when a further piece comes,
        // so that no path of a single point is left behind (a Poly-Poly call would refuse it).
        if (m_nPointNum == 0 || !SamePoint(pa, m_pPointBuff[m_nPointNum - 1]) ||
            m_pLineBuff[m_nLineNum - 1] >= DRAW_MAX_PATH_POINTS) {
            dropSinglePoint();
            OpenPath();
            StoreClientPoint(pa);
        }
        const POINT pb = PPtoCP(b);
        if (!SamePoint(pb, m_pPointBuff[m_nPointNum - 1]))
            StoreClientPoint(pb);
    }
    dropSinglePoint();
}

namespace drawoutput_detail {

void FlattenFigure(const tagFIGURE& figure, double t, bool bothLineEnds, CDPointArray& out) {
    out.RemoveAll();
    CDPoint centre;
    double a = 0, b = 0, angle = 0;
    const CDPoint p0 = figure.pt[0], p3 = figure.pt[3];
    switch (figure.type) {
    case FIG_LINE:
        out.Add(p0);
        if (bothLineEnds || p3 != p0)
            out.Add(p3);
        break;
    case FIG_ELLIPSE:
    case FIG_EARC:
        GetEllipseParas(figure, centre, a, b, angle);
        if (figure.type == FIG_ELLIPSE) {
            GetEllipsePoints(out, centre, a, b, angle, t);
            figint::StartEllipsePointsAt(out, p0, centre, a, b, angle);
        } else if (figure.flag)
            GetEllipseArcPoints(out, centre, a, b, angle, p0, p3, t);
        else
            GetEllipseArcPoints(out, centre, a, b, angle, p3, p0, t);
        if (!figure.flag)
            figint::ReversePoints(out);
        break;
    case FIG_BEZIER: {
        const CDPoint curve[4] = {figure.pt[0], figure.pt[1], figure.pt[2], figure.pt[3]};
        GetSplinePoint(curve, out, t);
        break;
    }
    default:
        break;
    }
}

} // namespace drawoutput_detail

void CDrawOutput::DrawQuickRing(CDC*, CRingArray& rings) {
    if (!CanDraw())
        return;
    const double t = CPtoPP(1);
    CDPointArray points;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        const int count = rings.GetRingFigureNumber(r);
        const DWORD pathsBefore = m_nLineNum;
        for (int k = 0; k < count; ++k) {
            const tagFIGURE figure = rings.GetFigure(r, k);
            if (figure.type == FIG_LINE) { // the common case, without a point list
                AddOnlyPoint(figure.pt[0], k == 0);
                if (figure.pt[3] != figure.pt[0])
                    AddOnlyPoint(figure.pt[3], 0);
                continue;
            }
            drawoutput_detail::FlattenFigure(figure, t, false, points);
            AddPoints(points, k == 0);
        }
        if (m_nLineNum == pathsBefore)
            continue; // a ring without figures opens no path
        const DWORD held = m_pLineBuff[m_nLineNum - 1];
        if (m_nDrawStatus == 0 && count == 1 && held == 1) {
            const tagFIGURE f = rings.GetFigure(r, 0);
            const CDPoint p0 = f.pt[0], p3 = f.pt[3];
            if (p0 == p3) {
                RemoveLastPath();
                const double d = CDrawOutput::DPtoLP(ZERO_RING_CROSS_PIXELS);
                CDPointArray cross;
                cross.Add(CDPoint(p0.x - d, p0.y - d));
                cross.Add(CDPoint(p0.x + d, p0.y + d));
                AddPoints(cross, 1);
                cross[0] = CDPoint(p0.x - d, p0.y + d);
                cross[1] = CDPoint(p0.x + d, p0.y - d);
                AddPoints(cross, 1);
                continue;
            }
        }
        if (held < 2)
            RemoveLastPath();
    }
}

void CDrawOutput::DrawRing(CDC* dc, const CDRect& clip, CRingArray& rings) {
    if (!CanDraw())
        return;
    if (rings.IsMarkPoint()) {
        if (m_nDrawStatus == 0)
            DrawPoint(dc, clip, rings.GetFigure(0, 0).pt[0]);
        return;
    }
    // Rings wholly inside the clip rectangle are drawn as they stand, without a cut copy.
    const CDRect bounds = rings.GetQuickOutRect();
    CDRect common;
    if (!common.IntersectRect(bounds, clip))
        return;
    if (common == bounds) {
        DrawQuickRing(dc, rings);
        return;
    }
    // The cut copy goes into a ring array the thread keeps for its later cuts: a new array for every
    // element on the view's edge would take and give back a block of pages each time. One that had to
    // grow past about a block of figures is let go rather than held for the thread's lifetime.
    constexpr int kKeptCutFigures = 1024;
    thread_local std::unique_ptr<CRingArray> kept;
    if (!kept)
        kept = std::make_unique<CRingArray>();
    CRingArray& cut = *kept;
    cut.RemoveAll();
    if (GetCutRing(cut, clip, rings, m_bFillOut))
        DrawQuickRing(dc, cut);
    if (cut.m_FigureArray.GetSizes() > kKeptCutFigures)
        kept.reset();
}

int GetCutRing(CRingArray& out, const CDRect& clip, CRingArray& rings, int fill) {
    const CDRect bounds = rings.GetQuickOutRect();
    CDRect common;
    if (!common.IntersectRect(bounds, clip))
        return 0;
    if (common == bounds) {
        out.Add(rings);
        return 1;
    }
    CDRect cutRect = clip; // the cutting normalises its rectangle in place; the caller's stays as it is
    if (rings.IsClose() == 1 && fill) {
        rings.CutCloseRing(out, cutRect);
        return 1;
    }
    return rings.CutUnCloseRing(out, cutRect);
}

// ---- Flushes

void CDrawOutput::DrawBuffLines(CDC* dc, bool fallBack) {
    if (m_nLineNum == 1) {
        dc->Polyline(m_pPointBuff, (int)m_pLineBuff[0]);
        return;
    }
    if (dc->PolyPolyline(m_pPointBuff, m_pLineBuff, (int)m_nLineNum) || !fallBack)
        return;
    const POINT* p = m_pPointBuff;
    for (DWORD i = 0; i < m_nLineNum; p += m_pLineBuff[i++])
        if (m_pLineBuff[i] > 1)
            dc->Polyline(p, (int)m_pLineBuff[i]);
}

int CDrawOutput::DrawOut(CDC* dc) {
    if (m_nLineNum > 0) {
        if (m_bFillOut) {
            CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
            if (m_nLineNum == 1) {
                dc->Polygon(m_pPointBuff, (int)m_pLineBuff[0]);
            } else if (!dc->PolyPolygon(m_pPointBuff, reinterpret_cast<const INT*>(m_pLineBuff),
                                        (int)m_nLineNum)) {
                const POINT* p = m_pPointBuff;
                for (DWORD i = 0; i < m_nLineNum; p += m_pLineBuff[i++])
                    if (m_pLineBuff[i] > 1)
                        dc->Polyline(p, (int)m_pLineBuff[i]);
            }
            dc->SelectObject(oldPen);
        }
        DrawBuffLines(dc, true);
    }
    EmptyBuff();
    return 0;
}

int CDrawOutput::DrawArrowOut(CDC* dc) {
    if (m_nLineNum > 0) {
        const POINT* p = m_pPointBuff;
        for (DWORD i = 0; i < m_nLineNum; p += m_pLineBuff[i++]) {
            for (DWORD k = 0; k + 1 < m_pLineBuff[i]; ++k) {
                const POINT a = p[k], b = p[k + 1];
                const long long dx = (long long)b.x - a.x, dy = (long long)b.y - a.y;
                if (dx * dx + dy * dy <= ARROW_MIN_SQUARED || SamePoint(a, b))
                    continue;
                const double L = std::sqrt((double)(dx * dx + dy * dy));
                const POINT m{(int)(((long long)a.x + b.x) / 2), (int)(((long long)a.y + b.y) / 2)};
                // Pixels a few steps from a point on the screen: within an int.
                auto pixel = [](double v) { return WholeWithin<int>(v, WHOLE_TRUNCATE, 0); };
                const int cx = pixel(m.x - ARROW_BACK * dx / L), cy = pixel(m.y - ARROW_BACK * dy / L);
                const double wx = ARROW_HALF_WIDTH * -dy / L, wy = ARROW_HALF_WIDTH * dx / L;
                dc->MoveTo(m);
                dc->LineTo(pixel(cx + wx), pixel(cy + wy));
                dc->MoveTo(m);
                dc->LineTo(pixel(cx - wx), pixel(cy - wy));
            }
        }
        DrawBuffLines(dc, false);
    }
    EmptyBuff();
    return 1;
}

int CDrawOutput::DrawStartPt(CDC* dc, int number) {
    if (m_nLineNum == 0)
        return 1;
    CString text;
    text.Format("%d", number);
    SIZE extent{};
    dc->GetTextExtentPoint32(text, text.GetLength(), &extent);
    const int d = POINT_MARK_PIXELS;
    const POINT* p = m_pPointBuff;
    for (DWORD i = 0; i < m_nLineNum; p += m_pLineBuff[i++]) {
        if (m_pLineBuff[i] == 0)
            continue;
        const POINT s = p[0];
        dc->MoveTo(s.x - d, s.y - d);
        dc->LineTo(s.x + d, s.y + d);
        dc->MoveTo(s.x - d, s.y + d);
        dc->LineTo(s.x + d, s.y - d);
        dc->TextOut(s.x - extent.cx - d, s.y - extent.cy - d, text, text.GetLength());
    }
    return 1;
}

// ---- Basic drawing

void CDrawOutput::DrawPoint(CDC* dc, const CDRect&, CDPoint point) {
    if (!CanDraw())
        return;
    const POINT p = PPtoCP(point);
    const int d = POINT_MARK_PIXELS;
    dc->MoveTo(p.x - d, p.y);
    dc->LineTo(p.x + d, p.y);
    dc->MoveTo(p.x, p.y - d);
    dc->LineTo(p.x, p.y + d);
}

void CDrawOutput::DrawLine(CDC* dc, const CDRect& clip, CDPoint a, CDPoint b) {
    if (!CanDraw() || !GetLineClip(clip, a, b))
        return;
    dc->MoveTo(PPtoCP(a));
    dc->LineTo(PPtoCP(b));
}
