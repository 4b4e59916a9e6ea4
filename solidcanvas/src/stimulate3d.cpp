// Carving simulation (stimulate3d.h).
//
// Template: for each cell at distance d (mm) from the centre, the tool reaches radius d at height g above
// its tip (ChangeToolWidthToHeight, held within 0 and the maximum height); the cell holds
// (maxHeight - g) x 255 / maxHeight. Cells beyond the tool's half-width hold 0.
//
// Stamp at level w: a template cell t gives v = t + w - 255 where t >= 255 - w, else 0, and a picture
// byte below v becomes v. The template window is cut to the picture, so no byte outside it is touched.
//
// Sweep: the segment is clipped to the clip rectangle (the show rectangle widened by the tool's
// half-width, so tools whose centre lies outside the picture still cut into it). It is walked along its
// longer extent in x or y, one stamp on every grid line of the show rectangle that it crosses (every
// (M / 32 + 1)-th grid line for templates of 32 cells and more: stamping costs M x M). Ends between grid
// lines get no stamp of their own; a plunge (no extent in x and y) is stamped once at its deeper end.
#include "stimulate3d.h"

#include "geomconst.h"
#include "paintpicture.h"
#include "rectclip.h"
#include "toolparafile.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// A template of more cells per side than this is refused (it would take 64 MB and more).
constexpr int kMaxTemplateCells = 8193;
// Templates of this many cells and more are stamped at every (M / 32 + 1)-th grid line only.
constexpr int kDenseStampCells = 32;

int RoundHalfUp(double v) {
    return WholeWithin<int>(v + 0.5, WHOLE_TRUNCATE, 0); // callers bound v below INT32_MAX
}

bool Finite(const C3DDPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

CStimulate3D::CStimulate3D() = default;

CStimulate3D::CStimulate3D(double unitLength, CDRect& showRect, tagTOOLPARA& tool, double maxHeight,
                           DWORD standColour) {
    SetStandClr(standColour);
    SetUnitLength(unitLength);
    CreateTempbyTool(tool, maxHeight);
    SetShowRect(showRect);
}

CStimulate3D::CStimulate3D(const CStimulate3D& other) {
    CopyFrom(other);
}

CStimulate3D& CStimulate3D::operator=(const CStimulate3D& other) {
    if (this != &other) {
        FreePicture();
        CopyFrom(other);
    }
    return *this;
}

CStimulate3D::~CStimulate3D() {
    FreePicture();
}

void CStimulate3D::CopyFrom(const CStimulate3D& other) {
    m_dwStandClr = other.m_dwStandClr;
    m_dUnitLength = other.m_dUnitLength;
    m_dToolHalfWidth = other.m_dToolHalfWidth;
    m_nTempSize = other.m_nTempSize;
    m_temp = other.m_temp;
    m_rtShow = other.m_rtShow;
    m_rtClip = other.m_rtClip;
    m_dMaxHeight = other.m_dMaxHeight;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nRowBytes = other.m_nRowBytes;
    m_bKeepDIB = 0;
    m_pBits = nullptr;
    m_hDIB = nullptr;
    if (!other.m_hDIB)
        return;
    const SIZE_T bytes = GlobalSize(other.m_hDIB);
    m_hDIB = GlobalAlloc(GHND, bytes);
    void* to = m_hDIB ? GlobalLock(m_hDIB) : nullptr;
    const void* from = to ? GlobalLock(other.m_hDIB) : nullptr;
    if (from) {
        std::memcpy(to, from, bytes);
        GlobalUnlock(other.m_hDIB);
    }
    if (to)
        GlobalUnlock(m_hDIB);
    if (!from) { // no copy: no picture, as when SetShowRect could not make one
        if (m_hDIB)
            GlobalFree(m_hDIB);
        m_hDIB = nullptr;
        m_nWidth = m_nHeight = m_nRowBytes = 0;
    }
}

void CStimulate3D::FreePicture() {
    if (m_pBits) {
        m_pBits = nullptr;
        GlobalUnlock(m_hDIB);
    }
    if (m_hDIB && !m_bKeepDIB)
        GlobalFree(m_hDIB);
    m_hDIB = nullptr;
}

int CStimulate3D::CreateTempbyTool(tagTOOLPARA& tool, double maxHeight) {
    m_temp.clear();
    m_nTempSize = 0;
    m_dToolHalfWidth = 0;
    if (!(m_dUnitLength > 0) || !(maxHeight > 0))
        return 0;
    const double H = GetToolTopWidthByHeight(tool, maxHeight);
    const double cells = H / m_dUnitLength;
    if (!(cells >= 0) || cells > kMaxTemplateCells / 2)
        return 0;
    const int c = RoundHalfUp(cells);
    const int M = 2 * c + 1;
    try {
        m_temp.assign((size_t)M * M, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_dToolHalfWidth = H;
    m_nTempSize = M;
    m_dMaxHeight = maxHeight;
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j) {
            const double d = std::sqrt((double)(i - c) * (i - c) + (double)(j - c) * (j - c)) * m_dUnitLength;
            if (d > H)
                continue;
            double g = ChangeToolWidthToHeight(tool, d);
            if (!(g <= maxHeight)) // also a width the tool never reaches
                g = maxHeight;
            g = std::max(g, 0.0);
            SetTempValue(i, j, RoundHalfUp((maxHeight - g) * 255 / maxHeight));
        }
    return 1;
}

void CStimulate3D::SetShowRect(CDRect& showRect) {
    FreePicture();
    m_rtShow = showRect;
    m_rtShow.NormalizeRect();
    m_rtClip = m_rtShow;
    m_rtClip.InflateRect(m_dToolHalfWidth, m_dToolHalfWidth);
    m_nWidth = m_nHeight = m_nRowBytes = 0;
    if (!(m_dUnitLength > 0))
        return;
    const double w = m_rtShow.Width() / m_dUnitLength, h = m_rtShow.Height() / m_dUnitLength;
    if (!(w < INT32_MAX - 4) || !(h < INT32_MAX))
        return;
    m_nWidth = RoundHalfUp(w);
    m_nHeight = RoundHalfUp(h);
    m_nRowBytes = (m_nWidth + 3) / 4 * 4;
    m_hDIB = CreateNullDIB(m_nWidth, m_nHeight, 256, m_dwStandClr);
    if (!m_hDIB)
        m_nWidth = m_nHeight = m_nRowBytes = 0;
}

void CStimulate3D::StartDraw() {
    if (!m_hDIB || m_pBits)
        return;
    m_pBits = FindDIBBits(GlobalLock(m_hDIB));
    if (!m_pBits)
        GlobalUnlock(m_hDIB);
    m_rtShow.NormalizeRect();
    m_rtClip.NormalizeRect();
}

void CStimulate3D::EndDraw() {
    if (!m_pBits)
        return;
    m_pBits = nullptr;
    GlobalUnlock(m_hDIB);
}

void CStimulate3D::SetTempValue(int row, int column, int level) {
    if (row >= 0 && row < m_nTempSize && column >= 0 && column < m_nTempSize)
        m_temp[(size_t)row * m_nTempSize + column] = (BYTE)std::clamp(level, 0, 255);
}

int CStimulate3D::GetTempValue(int row, int column) {
    if (row >= 0 && row < m_nTempSize && column >= 0 && column < m_nTempSize)
        return m_temp[(size_t)row * m_nTempSize + column];
    return 0;
}

int CStimulate3D::LevelOf(double depth) const {
    if (!(m_dMaxHeight > 0))
        return 0;
    const double level = depth * 255 / m_dMaxHeight;
    return level >= 255 ? 255 : level <= 0 ? 0 : RoundHalfUp(level);
}

int CStimulate3D::ColumnOf(double x) const {
    return RoundHalfUp((x - m_rtShow.left) / m_dUnitLength);
}
int CStimulate3D::RowOf(double y) const {
    return RoundHalfUp((y - m_rtShow.top) / m_dUnitLength);
}

void CStimulate3D::SetDibData(int K, int L, int w) {
    if (!m_pBits || m_nTempSize == 0)
        return;
    const int M = m_nTempSize, N = M / 2;
    if (K + N < 0 || K - N > m_nWidth || L + N < 0 || L - N > m_nHeight)
        return;
    const int colFirst = K - N < 0 ? N - K : 0;
    const int colEnd = M + K - N - 1 < m_nWidth ? M : m_nWidth + N - K;
    const int rowFirst = L - N < 0 ? N - L : 0;
    const int rowEnd = M + L - N - 1 < m_nHeight ? M : m_nHeight + N - L;
    const int cut = 255 - w; // template levels below this cut nothing at level w
    for (int i = rowFirst; i < rowEnd; ++i) {
        const BYTE* t = &m_temp[(size_t)i * M];
        BYTE* px = m_pBits + (size_t)(L - N + i) * m_nRowBytes + (K - N);
        for (int j = colFirst; j < colEnd; ++j) {
            const int v = t[j] < cut ? 0 : t[j] - cut;
            if (px[j] < v)
                px[j] = (BYTE)v;
        }
    }
}

int CStimulate3D::AddLines(C3DDPoint p1, C3DDPoint p2) {
    if (!m_pBits || !Finite(p1) || !Finite(p2) || !(m_dUnitLength > 0))
        return 0;
    const CDRect& clip = m_rtClip;
    if (std::max(p1.x, p2.x) < clip.left || std::min(p1.x, p2.x) > clip.right ||
        std::max(p1.y, p2.y) < clip.top || std::min(p1.y, p2.y) > clip.bottom)
        return 0;
    CDRect clipCopy = clip;
    if (!Get3DLineClip(clipCopy, p1, p2))
        return 0;
    const int step = m_nTempSize < kDenseStampCells ? 1 : m_nTempSize / kDenseStampCells + 1;

    if (std::fabs(p1.x - p2.x) < GEOM_EPS && std::fabs(p1.y - p2.y) < GEOM_EPS) {
        SetDibData(ColumnOf(p1.x), RowOf(p1.y), LevelOf(std::max(p1.z, p2.z)));
        return 1;
    }
    // Walk along the longer extent (y when equal), with the walking coordinate growing from p1 to p2.
    const bool alongX = std::fabs(p1.x - p2.x) > std::fabs(p1.y - p2.y);
    auto walk = [alongX](const C3DDPoint& p) { return alongX ? p.x : p.y; };
    if (walk(p1) > walk(p2))
        std::swap(p1, p2);
    const double origin = alongX ? m_rtShow.left : m_rtShow.top;
    const double c1 = walk(p1), c2 = walk(p2);
    // The first grid line at or after the start.
    double first = std::trunc((c1 - origin) / m_dUnitLength) * m_dUnitLength + origin;
    if (first + GEOM_EPS < c1)
        first += m_dUnitLength;
    const double stride = step * m_dUnitLength;
    for (long long k = 0;; ++k) {
        const double J = first + k * stride;
        if (!(J < c2 + GEOM_EPS))
            break;
        const C3DDPoint P = p1 + (p2 - p1) * ((J - c1) / (c2 - c1));
        SetDibData(ColumnOf(P.x), RowOf(P.y), LevelOf(P.z));
    }
    return 1;
}

void CStimulate3D::Draw(CDC* dc, int x, int y) {
    if (m_hDIB && dc)
        solidcanvas::PaintWholePicture(dc->GetSafeHdc(), x, y, m_hDIB);
}

int Get3DLineClip(CDRect& rect, C3DDPoint& p1, C3DDPoint& p2) {
    CDRect r = rect;
    r.NormalizeRect();
    const CDRect span(CDPoint(p1.x, p1.y), CDPoint(p2.x, p2.y));
    if (!span.IsIntersect(r))
        return 0;
    if (std::fabs(p1.x - p2.x) < GEOM_EPS && std::fabs(p1.y - p2.y) < GEOM_EPS)
        return r.PtInRect(p1.x, p1.y) ? 1 : 0;
    CDPoint a(p1.x, p1.y), b(p2.x, p2.y);
    if (!GetLineClip(r, a, b))
        return 0;
    // z along the coordinate in which the segment extends further, as it was given.
    const bool alongY = std::fabs(p2.y - p1.y) >= std::fabs(p2.x - p1.x);
    const double c1 = alongY ? p1.y : p1.x, c2 = alongY ? p2.y : p2.x;
    auto z = [&](const CDPoint& q) { return p1.z + (p2.z - p1.z) * ((alongY ? q.y : q.x) - c1) / (c2 - c1); };
    const double za = z(a), zb = z(b);
    p1 = C3DDPoint(a.x, a.y, za);
    p2 = C3DDPoint(b.x, b.y, zb);
    return 1;
}
