// The cutter output writer.
//
// The drawing context's flattening and point buffer are reused unchanged: only the two mappings differ, so
// buffered paths come out in cutter dots. CutOut then appends each path to the file. A closed path of at
// least three points is cut from the middle m of its first side round to m, and then on along the path for
// the close-add distance D, so that the knife closes the cut: the overlap walks the sides from m measuring
// |dx| + |dy| in whole dots and ends at the point where D is used up (integer arithmetic throughout, the
// product before the division). The start-point table records, per path, where its points lie in the file
// and in which order the paths are cut; CutFinish appends it and patches the parameter block.
#include "cutdrawoutput.h"

#include "decimalword.h"
#include "drawoutputflatten.h"
#include "ringarray.h"
#include "wholenumber.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kMmPerInch = 25.4;

// Rounded to whole dots, a half away from zero on either side of the origin (a point 1.2 dots before it
// is -1, which the caller counts as held at 0), held within the client range of the drawing context.
int RoundDots(double v) {
    const double away = v < 0 ? -(-v + 0.5) : v + 0.5;
    return WholeWithin<int>(away, WHOLE_TRUNCATE, -DRAW_COORD_LIMIT, DRAW_COORD_LIMIT, 0);
}

bool Precedes(const tagCUTSTARTPOINT& a, const tagCUTSTARTPOINT& b) {
    if (a.nBatchX != b.nBatchX || a.nBatchY != b.nBatchY)
        return false;
    const int bandA = a.y / CUT_SORT_BAND, bandB = b.y / CUT_SORT_BAND;
    return bandA < bandB || (bandA == bandB && a.x < b.x);
}

} // namespace

// ---- Start-point table ----

CCutStartPointCollect::CCutStartPointCollect() : m_nHead(-1), m_nOutputSort(1) {}

CCutStartPointCollect::CCutStartPointCollect(int nBlockBytes)
    : CTypedStructCollect(nBlockBytes), m_nHead(-1), m_nOutputSort(1) {}

void CCutStartPointCollect::RemoveAll() {
    CTypedStructCollect::RemoveAll();
    m_FreeList.SetSize(0, 8);
    m_nHead = -1;
}

int CCutStartPointCollect::Add(const tagCUTSTARTPOINT& record) {
    tagCUTSTARTPOINT r = record;
    r.nNext = -1;
    const int index = CTypedStructCollect::Add(r);
    if (index == STRUCT_COLLECT_FAILED)
        return index;
    if (m_nHead < 0) {
        m_nHead = index;
        return index;
    }
    int prev = -1, at = m_nHead;
    if (m_nOutputSort) {
        while (at >= 0 && !Precedes(r, ElementAt(at))) {
            prev = at;
            at = ElementAt(at).nNext;
        }
    } else {
        while (at >= 0) {
            prev = at;
            at = ElementAt(at).nNext;
        }
    }
    ElementAt(index).nNext = at;
    if (prev < 0)
        m_nHead = index;
    else
        ElementAt(prev).nNext = index;
    return index;
}

void CCutStartPointCollect::WriteToTempFile(CFile& file) {
    file.SeekToEnd();
    std::vector<tagCUTSTARTPOINT> list;
    for (int at = m_nHead; at >= 0 && list.size() < (size_t)GetSizes(); at = ElementAt(at).nNext)
        list.push_back(ElementAt(at));
    if (list.empty())
        list.push_back(tagCUTSTARTPOINT{-1, 0, 0, 0, 0, 0, 0});
    file.Write(list.data(), (UINT)(list.size() * sizeof(tagCUTSTARTPOINT)));
}

// ---- Writer ----

CCutDrawOutput::CCutDrawOutput()
    : m_nResolutionX(0), m_nResolutionY(0), m_nCloseAddDist(0), m_CutOutPara(), m_nClampedPoints(0) {}

CCutDrawOutput::~CCutDrawOutput() = default;

double CCutDrawOutput::CPtoPP(int dots) {
    return dots * kMmPerInch / m_nResolutionX;
}

CPoint CCutDrawOutput::PPtoCP(const CDPoint& point) {
    // The move to the client origin and the change to dots are worked out on the decimals of the point, the
    // origin and the resolution, then rounded: a point a whole or half dot from the origin is that many dots.
    int x = RoundDots(DecimalSumTimes({point.x, -m_ClientOrg.x}, m_nResolutionX, kMmPerInch, DECIMAL_ROUND));
    int y = RoundDots(DecimalSumTimes({point.y, -m_ClientOrg.y}, m_nResolutionY, kMmPerInch, DECIMAL_ROUND));
    if (x < 0 || y < 0) {
        m_nClampedPoints++;
        x = x < 0 ? 0 : x;
        y = y < 0 ? 0 : y;
    }
    tagNEW2DCUTOUTPARA& p = m_CutOutPara;
    if (!p.bExtentValid) {
        p.bExtentValid = 1;
        p.nMinX = p.nMaxX = x;
        p.nMinY = p.nMaxY = y;
    } else {
        p.nMinX = x < p.nMinX ? x : p.nMinX;
        p.nMinY = y < p.nMinY ? y : p.nMinY;
        p.nMaxX = x > p.nMaxX ? x : p.nMaxX;
        p.nMaxY = y > p.nMaxY ? y : p.nMaxY;
    }
    return CPoint(x, y);
}

int CCutDrawOutput::GetDrawColorIndex() {
    return m_CutOutPara.nColorIndex;
}

int CCutDrawOutput::SetCutterResolutionDPI(int x, int y) {
    m_nResolutionX = x;
    m_nResolutionY = y;
    return x;
}

int CCutDrawOutput::SetCutterCloseAddDist(float mm) {
    // The typed distance in whole dots, on its decimal.
    // An overlap longer than a count of dots holds overlaps the whole path as the longest one does; a
    // distance not a number overlaps nothing.
    m_nCloseAddDist =
        WholeWithin<int>(DecimalRatio(mm, m_nResolutionX, kMmPerInch, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    return WholeWithin<int>(mm, WHOLE_TRUNCATE, 0);
}

void CCutDrawOutput::GetCutOutPara(tagNEW2DCUTOUTPARA* para) const {
    if (para)
        *para = m_CutOutPara;
}

void CCutDrawOutput::SetCutOutPara(const tagNEW2DCUTOUTPARA* para) {
    if (para)
        m_CutOutPara = *para;
}

void CCutDrawOutput::ClearSPIndex(int sort) {
    m_SPIndex.RemoveAll();
    m_SPIndex.SetOutputSort(sort);
}

void CCutDrawOutput::CutRing(CFile& file, CRingArray& rings) {
    const double t = CPtoPP(1);
    CDPointArray points;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        bool open = false;
        for (int k = 0; k < rings.GetRingFigureNumber(r); k++) {
            const tagFIGURE f = rings.GetFigure(r, k);
            if (f.type != FIG_LINE && f.type != FIG_ELLIPSE && f.type != FIG_EARC && f.type != FIG_BEZIER)
                continue;
            drawoutput_detail::FlattenFigure(f, t, true, points);
            // The ring's first figure opens the path; after a skipped first figure the ring goes on in the
            // path before it, or opens one when there is none.
            AddPoints(points, k == 0 || (!open && m_nLineNum == 0));
            open = true;
        }
        if (m_nLineNum > 0 && m_pLineBuff[m_nLineNum - 1] == 1)
            RemoveLastPath();
    }
    CutOut(file);
}

int CCutDrawOutput::WritePath(CFile& file, const POINT* p, int n) {
    std::vector<INT32> out;
    auto put = [&out](INT32 x, INT32 y) {
        out.push_back(x);
        out.push_back(y);
    };
    const int d = m_nCloseAddDist;
    const bool closed = n >= 3 && d >= 1 && p[n - 1].x == p[0].x && p[n - 1].y == p[0].y;
    if (!closed) {
        for (int i = 0; i < n; i++)
            put(p[i].x, p[i].y);
    } else {
        const POINT m = {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
        // q0 = m, q1 .. q(n-1) = p1 .. p(n-1), qn = m.
        auto q = [&](int k) { return k == 0 || k == n ? m : p[k]; };
        for (int k = 0; k <= n; k++)
            put(q(k).x, q(k).y);
        long long r = d;
        int end = -1; // segment on which the overlap ends
        POINT e = m;
        for (int k = 0; k < n; k++) {
            const POINT a = q(k), b = q(k + 1);
            const long long dx = (long long)b.x - a.x, dy = (long long)b.y - a.y;
            const long long len = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
            if (len == 0)
                continue;
            if (len < r) {
                r -= len;
                continue;
            }
            end = k;
            e.x = (LONG)(a.x + dx * r / len);
            e.y = (LONG)(a.y + dy * r / len);
            break;
        }
        if (end >= 0 && end + 1 < n) {
            for (int k = 1; k <= end; k++)
                put(q(k).x, q(k).y);
            put(e.x, e.y);
        } else {
            for (int k = 1; k < n; k++)
                put(q(k).x, q(k).y);
        }
    }
    file.SeekToEnd();
    file.Write(out.data(), (UINT)(out.size() * sizeof(INT32)));
    return (int)(out.size() / 2);
}

int CCutDrawOutput::CutOut(CFile& file) {
    if (m_nPointNum > 0) {
        const POINT batch = m_pPointBuff[0];
        DWORD first = 0;
        for (DWORD path = 0; path < m_nLineNum; path++) {
            const int n = (int)m_pLineBuff[path];
            if (n <= 0)
                continue;
            tagCUTSTARTPOINT rec{};
            rec.nPos = (INT32)file.GetLength();
            rec.x = m_pPointBuff[first].x;
            rec.y = m_pPointBuff[first].y;
            rec.nBatchX = batch.x;
            rec.nBatchY = batch.y;
            rec.nCount = WritePath(file, m_pPointBuff + first, n);
            m_SPIndex.Add(rec);
            first += (DWORD)n;
        }
    }
    EmptyBuff();
    return 0;
}

LONG CCutDrawOutput::CutTempFinish(CFile& file) {
    const LONG at = (LONG)file.GetLength();
    m_SPIndex.WriteToTempFile(file);
    return at;
}

void CCutDrawOutput::CutFinish(CFile& file) {
    m_CutOutPara.nStartPointPos = (INT32)file.GetLength();
    m_SPIndex.WriteToTempFile(file);
    file.Seek(CUTFILE_PARA_OFFSET, CFile::begin);
    file.Write(&m_CutOutPara, sizeof m_CutOutPara);
}

void CCutDrawOutput::CutOutRect(CDC* dc, const CDRect& clip, const CDRect& rect) {
    CRingArray ring;
    CDPointArray corners;
    corners.Add(CDPoint(rect.left, rect.top));
    corners.Add(CDPoint(rect.left, rect.bottom));
    corners.Add(CDPoint(rect.right, rect.bottom));
    corners.Add(CDPoint(rect.right, rect.top));
    corners.Add(CDPoint(rect.left, rect.top));
    ring.AddNewRing(corners);
    DrawRing(dc, clip, ring);
    DrawOut(dc);
}
