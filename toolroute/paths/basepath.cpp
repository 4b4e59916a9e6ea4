// CBasePath: the base behaviours of every path kind and the base archive record.
#include "basepath.h"
#include "pathresults.h"
#include "pendingstate.h"

#include "decimalword.h"
#include "shapemerge.h"
#include "decimalmove.h"

#include <algorithm>
#include <cmath>

CBasePath::CBasePath() = default;

CBasePath::CBasePath(int srcEleId, int priority) : m_nSrcEleID(srcEleId), m_nPriority(priority) {}

CBasePath::~CBasePath() {
    m_KeyIDArray.RemoveAll();
    pendingstate::Forget(this);
}

void CBasePath::Calc(int srcEleId, CRingArray& rings) {
    m_nSrcEleID = srcEleId;
    m_RealOutRect = rings.GetOutRect();
    // It holds today's result of its outline now: nothing waits (pathresults.h).
    pendingstate::Forget(this);
}

void CBasePath::Calc(int srcEleId, HDIB, CDRect rect) {
    m_nSrcEleID = srcEleId;
    m_RealOutRect = rect;
    pendingstate::Forget(this);
}

void CBasePath::Draw(CDC* dc, CDrawOutput* output, CDRect, CColorManage&, DWORD, int showOrder) {
    if (!showOrder || !dc || !output)
        return;
    double zMin = 0, zMax = 0;
    const CDRect range = GetOutRange(zMin, zMax);
    const CPoint at = output->PPtoCP(CDPoint(range.left, range.bottom));
    CString text;
    text.Format("%d", m_nOrderNum);
    const COLORREF oldColour = dc->SetTextColor(PATH_ORDER_TEXT_COLOR);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
    dc->TextOut(at.x, at.y, text, text.GetLength());
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
}

int CBasePath::OutputUSB(CFile&, C3DDPoint&, tagDEVICEPARA, tagSPEEDPARA, CDWordArray&, CWordArray&, char*,
                         int&, CDRect&) {
    return 0;
}

int CBasePath::NetOutput(CFile&, C3DDPoint&, tagNETDEVICEPARA, tagNETSPEEDPARA, CDWordArray&, CWordArray&,
                         char*, int&, CDRect&) {
    return 0;
}

void CBasePath::SetSweepAccPara(tagNETSWEEPACCPARA&) {}

int CBasePath::OutputFile(CFile&, int) {
    return 0;
}

CDRect CBasePath::GetOutRange(double& zMin, double& zMax) {
    zMin = zMax = 0;
    return CDRect();
}

CDRect CBasePath::GetMoveRange(float) {
    return CDRect();
}

int CBasePath::GetDesignPathType() {
    return 0;
}

CString CBasePath::GetPathName() {
    CString name;
    name.LoadString(IDS_PATH_NULL_NAME);
    return name;
}

CString CBasePath::GetInitParaFileName() {
    return CString("nullpath.cfg");
}

int CBasePath::SaveDesignToFile(CFile&, int) {
    return 0;
}

int CBasePath::ReadDesignToFile(CFile&, int) {
    return 0;
}

int CBasePath::EditPara(CString&, CPathManager*) {
    return 0;
}

CBasePath* CBasePath::CreateNew() {
    return nullptr;
}

C3DDPoint CBasePath::GetStartPoint(CDRect&, tagNETDEVICEPARA&) {
    return C3DDPoint(0, 0, 0);
}

C3DDPoint CBasePath::GetStartPoint(CDRect&, tagDEVICEPARA&) {
    return C3DDPoint(0, 0, 0);
}

BOOL CBasePath::CopyDataToDst(CBasePath* dst) {
    if (dst) {
        dst->CopyDataToDst(m_KeyIDArray);
        // The copy holds this path's stored result: it takes today's when this one would.
        pendingstate::CopyTo(this, dst);
    }
    return TRUE;
}

double CBasePath::GetCurrAccLength() {
    return PATH_DEFAULT_ACC_LENGTH;
}

void CBasePath::GetResultRegion(CRingArray&) {}

int CBasePath::ChangeLaserCutFlag(CDC*, CDrawOutput*, CDRect, int, CDPoint, double) {
    return 0;
}

int CBasePath::GetNearPathID(CDPoint&, CRingArray&, int&, CDPoint&, double&, double) {
    return 0;
}

int CBasePath::GetRectSlctPoints(CDRect&, CDPointArray&) {
    return -1;
}

int CBasePath::SetPathStart(int, CDPoint) {
    return 0;
}

int CBasePath::ReversePathRing(int) {
    return 0;
}

int CBasePath::MovePathRingPrev(int) {
    return -1;
}

int CBasePath::MovePathRingNext(int) {
    return -1;
}

int CBasePath::RemoveNewCutWordPt(CDPointArray&) {
    return 0;
}

int CBasePath::RemoveNewCutWordPt(int, CDPoint, double) {
    return 0;
}

int CBasePath::ReverseNewCutWordInner(int, CDPoint, double) {
    return 0;
}

int CBasePath::AddNewCutWordPt(int, CDPoint, double) {
    return 0;
}

int CBasePath::GetMaxPowerOut() {
    return 0;
}

double CBasePath::GetMaxSpeed(int& unit) {
    unit = 2;
    return 0.0;
}

int CBasePath::IsLaserPath() {
    const int kind = GetDesignPathType();
    return kind >= DESIGN_PATH_LASER_FIRST && kind <= DESIGN_PATH_LASER_LAST ? 1 : 0;
}

int CBasePath::IsMachinePath() {
    const int kind = GetDesignPathType();
    return kind >= DESIGN_PATH_MACHINE_FIRST && kind <= DESIGN_PATH_MACHINE_LAST ? 1 : 0;
}

void CBasePath::WriteEle(CArchive& ar) {
    ar << (int)m_nPriority << (int)m_nCalcType << (int)m_nSlctColor << m_FillSeedPt.x << m_FillSeedPt.y;
    ar << (int)m_nLayerID << (int)m_nExtendStyle << (int)m_nOrderNum;
    m_KeyIDArray.Serialize(ar);
}

void CBasePath::ReadEle(CPathManager*, CArchive& ar, int srcEleId, int docVersion) {
    m_nSrcEleID = srcEleId;
    ar >> m_nPriority >> m_nCalcType >> m_nSlctColor >> m_FillSeedPt.x >> m_FillSeedPt.y;
    m_nLayerID = m_nExtendStyle = m_nOrderNum = 0;
    if (docVersion >= PATH_DOC_VERSION_LAYER)
        ar >> m_nLayerID;
    if (docVersion >= PATH_DOC_VERSION_EXTEND)
        ar >> m_nExtendStyle;
    if (docVersion >= PATH_DOC_VERSION_ORDER)
        ar >> m_nOrderNum;
    m_KeyIDArray.Serialize(ar);
}

void CBasePath::MoveEle(double dx, double dy) {
    decimalmove::Place(m_FillSeedPt, dx, dy);
    decimalmove::Rect(m_RealOutRect, dx, dy);
    if (CRingArray* clip = AreaClip())
        decimalmove::Rings(*clip, dx, dy);
}

void CBasePath::UpdateModeInfoGroup(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>&) {}

void CBasePath::SetCalcTypeSlctColor(int color) {
    m_nCalcType = PATH_CALC_BY_COLOR;
    m_nSlctColor = color;
}

void CBasePath::SetCalcTypePtFill(CDPoint& seed) {
    m_nCalcType = PATH_CALC_POINT_FILL;
    m_FillSeedPt = seed;
}

int CBasePath::GetMaxKeyID() const {
    int largest = 0;
    for (INT_PTR i = 0; i < m_KeyIDArray.GetSize(); i++)
        largest = std::max(largest, (int)m_KeyIDArray[i]);
    return largest;
}

void CBasePath::SetStandardTextPara(tagTEXTFILECFGTYPE& cfg, int mode) {
    m_TextCfg = cfg;
    m_nTextOutMode = mode;
}

void CBasePath::SetRingCover(std::vector<int> rings) {
    rings.erase(std::remove_if(rings.begin(), rings.end(), [](int r) { return r < 0; }), rings.end());
    std::sort(rings.begin(), rings.end());
    rings.erase(std::unique(rings.begin(), rings.end()), rings.end());
    m_RingCover = std::move(rings);
}

bool CBasePath::CalcOnCover(int srcEleId, CRingArray& rings) {
    if (m_RingCover.empty() && !m_AreaClip) {
        Calc(srcEleId, rings);
        return true;
    }
    // A place beyond the outline names a ring the element does not have: working the path over the rest
    // would drop that ring's cut without a word, so the path stays as it is and the caller is told.
    if (!m_RingCover.empty() && m_RingCover.back() >= rings.GetRingNumbers())
        return false;
    CRingArray covered;
    CFigureArray figures;
    for (int r : m_RingCover) {
        rings.GetRing(figures, r);
        const int before = covered.GetRingNumbers();
        covered.AddNewRing(figures);
        if (covered.GetRingNumbers() > before)
            covered.SetRingAttr(before, rings.GetRingAttr(r));
    }
    if (!m_AreaClip) {
        Calc(srcEleId, covered);
        return true;
    }
    // An area path works the part of the covered region that lies within its clip. A clip the region work
    // cannot hold (a place past its reach) leaves the path as it was, as a cover beyond the outline does;
    // such a path is named at its job (PathPlacesPastReach).
    CRingArray clipped;
    try {
        CombineRegions(clipped, m_RingCover.empty() ? rings : covered, *m_AreaClip, SM_INTERSECT);
    } catch (const std::exception&) {
        return false;
    }
    Calc(srcEleId, clipped);
    return true;
}

namespace {

// "its <what> reaches <mm> mm from the origin, ..." for the first edge of rect past the reach; empty when
// none. An edge of no finite number is passed over here: a written place of no number is named by
// PathPlacesNoNumber, asked first, and an outline's or a clip's is not written.
CString RectPastReach(const char* what, const CDRect& rect) {
    const double edges[4] = {rect.left, rect.top, rect.right, rect.bottom};
    CString text;
    for (double edge : edges) {
        if (!std::isfinite(edge) || std::fabs(edge) <= PATH_PLACE_REACH)
            continue;
        text.Format(
            "its %s reaches %.6g mm from the origin, past the %.6g mm within which a path is worked out",
            what, edge, PATH_PLACE_REACH);
        break;
    }
    return text;
}

} // namespace

CString PathPlacesPastReach(CBasePath& path) {
    double zMin = 0, zMax = 0;
    CString why = RectPastReach("result", path.GetOutRange(zMin, zMax));
    if (why.IsEmpty())
        why = RectPastReach("outline", path.GetRealOutRect());
    if (why.IsEmpty() && path.GetAreaClip())
        why = RectPastReach("area clip", path.GetAreaClip()->GetOutRect());
    return why;
}

double CBasePath::FlippedY(const CDRect& job, double y, double dy) {
    const double top = std::fmin(job.top, job.bottom), bottom = std::fmax(job.top, job.bottom);
    return DecimalSum({bottom, -top, -y, -dy});
}

CRingArray* CBasePath::AreaClip() {
    // Held alone before it changes: a copy of the path may share it.
    if (m_AreaClip && m_AreaClip.use_count() > 1)
        SetAreaClip(m_AreaClip.get());
    return m_AreaClip.get();
}

void CBasePath::SetAreaClip(const CRingArray* clip) {
    if (!clip || clip->GetRingNumbers() == 0) {
        m_AreaClip.reset();
        return;
    }
    auto copy = std::make_shared<CRingArray>();
    copy->Add(const_cast<CRingArray&>(*clip));
    m_AreaClip = std::move(copy);
}

void CBasePath::CopyDataToDst(CWordArray& keyIds) {
    m_KeyIDArray.Copy(keyIds);
}
