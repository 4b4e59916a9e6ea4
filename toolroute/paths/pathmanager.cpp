// CPathManager: ownership of the paths, per-element operations, hit testing, drawing with the output
// order, ordering, job placement and the archive of each element's paths.
//
// Output order (ResetShowSort): elements are keyed by the greatest priority among their paths (at least
// 0) and ordered with SortOutEle: an exchange sort of the keys, then, within each group of equal key, by
// region (when any path still lacks an order number) or by the users' own numbers. Paths are then
// numbered 1, 2, 3, ... element by element, each element's paths by descending priority. The paths of
// each element are gathered once per call, so numbering many elements stays linear in the paths apart
// from the exchange sorts themselves.
#include "pathmanager.h"
#include "pathresults.h"
#include "writtenplaces.h"
#include "pendingstate.h"
#include "decimalmove.h"

#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pathfactory.h"
#include "ringorder.h"
#include "setwordcutpospath.h"
#include "storedresult.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace {

PathKindFactory g_extraFactory = nullptr;

// The path at index of the manager takes today's result when it waits (pathresults.h); true when it took.
bool TakeWaitingAt(CPathManager& manager, INT_PTR index);

// A path's archive record in memory.
class RecordBuffer : public CFile {
public:
    RecordBuffer() = default;
    explicit RecordBuffer(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}
    UINT Read(void* buffer, UINT count) override {
        const size_t n = std::min<size_t>(count, m_bytes.size() - m_pos);
        if (n)
            std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return (UINT)n;
    }
    void Write(const void* buffer, UINT count) override {
        if (count)
            m_bytes.insert(m_bytes.end(), static_cast<const BYTE*>(buffer),
                           static_cast<const BYTE*>(buffer) + count);
    }
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG GetLength() const override { return m_bytes.size(); }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    std::vector<BYTE>& Bytes() { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    size_t m_pos = 0;
};

std::vector<BYTE> RecordOf(CBasePath& path) {
    RecordBuffer file;
    {
        CArchive ar(&file, CArchive::store);
        path.WriteEle(ar);
        ar.Close();
    }
    return std::move(file.Bytes());
}

// The path as the record gives it: the record read back at the version the paths write.
void ReadRecord(CPathManager* manager, CBasePath& path, const std::vector<BYTE>& record, int srcEleId) {
    RecordBuffer file(record);
    CArchive ar(&file, CArchive::load);
    path.ReadEle(manager, ar, srcEleId, PATH_DOC_VERSION_WRITTEN);
}

// The kinds whose stored records hold places worked out from the outline and the float fields. The
// others keep none (edge extend), keep places the user sets (cut positions), or are worked out from their
// picture (engravings): they stay as stored.
bool KeepsWorkedOutPlaces(CBasePath& path) {
    return dynamic_cast<CMachineSweepPath*>(&path) || dynamic_cast<CMachine25CutPath*>(&path) ||
           dynamic_cast<CMachineCutPath*>(&path) || dynamic_cast<CMachineDrillPointPath*>(&path) ||
           dynamic_cast<CLaserCutPath*>(&path) || dynamic_cast<CLaserSweepPath*>(&path) ||
           dynamic_cast<CLaserDrillPointPath*>(&path);
}

// The stored path takes today's result where it is its own (storedresult.h).
bool TakeResultOf(CBasePath& stored, CBasePath& today) {
    if (typeid(stored) != typeid(today))
        return false;
    if (auto* p = dynamic_cast<CMachineSweepPath*>(&stored))
        return p->TakeTodaysResult(static_cast<CMachineSweepPath&>(today));
    if (auto* p = dynamic_cast<CMachine25CutPath*>(&stored))
        return p->TakeTodaysResult(static_cast<CMachine25CutPath&>(today));
    if (auto* p = dynamic_cast<CMachineCutPath*>(&stored))
        return p->TakeTodaysResult(static_cast<CMachineCutPath&>(today));
    if (auto* p = dynamic_cast<CMachineDrillPointPath*>(&stored))
        return p->TakeTodaysResult(static_cast<CMachineDrillPointPath&>(today));
    if (auto* p = dynamic_cast<CLaserCutPath*>(&stored))
        return p->TakeTodaysResult(static_cast<CLaserCutPath&>(today));
    if (auto* p = dynamic_cast<CLaserSweepPath*>(&stored))
        return p->TakeTodaysResult(static_cast<CLaserSweepPath&>(today));
    if (auto* p = dynamic_cast<CLaserDrillPointPath*>(&stored))
        return p->TakeTodaysResult(static_cast<CLaserDrillPointPath&>(today));
    return false;
}

// Exchange sort as the ordering uses it: every later entry whose key is strictly smaller is swapped into
// the current position, the ids carried along.
template <typename Key>
void ExchangeSortAscending(std::vector<Key>& keys, CWordArray& ids, INT_PTR first, INT_PTR count) {
    for (INT_PTR i = 0; i < count; i++)
        for (INT_PTR j = i + 1; j < count; j++)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                const WORD t = ids[first + i];
                ids[first + i] = ids[first + j];
                ids[first + j] = t;
            }
}

// The indices of each element's paths, in list order.
using ElementPaths = std::unordered_map<int, std::vector<int>>;
// The users' sequence key of each element.
using ElementKeys = std::unordered_map<int, int>;

// Orders ids ascending by their elements' keys (0 for an element without paths).
void SortByElementKeys(CWordArray& ids, const ElementKeys& keyOf) {
    const INT_PTR n = ids.GetSize();
    std::vector<int> keys(n);
    for (INT_PTR i = 0; i < n; i++) {
        auto it = keyOf.find(ids[i]);
        keys[i] = it == keyOf.end() ? 0 : it->second;
    }
    ExchangeSortAscending(keys, ids, 0, n);
}

} // namespace

void SetExtraPathKindFactory(PathKindFactory factory) {
    g_extraFactory = factory;
}

CPathManager::CPathManager() {
    m_PathList.SetSize(0, PATH_LIST_GROW);
    m_ModeTable.SetSize(0, PATH_TABLE_GROW);
    m_LayerTable.SetSize(0, PATH_TABLE_GROW);
}

namespace {

// What a manager's last MoveBlank moved, path by path, until its RestoreBlank: kept beside the managers
// (the manager's own record holds no room for it), so that the move back gives every place that was not
// changed in between the value it had before, bit for bit (decimalmove.h): a job leaves the drawing's bytes
// as they were.
struct BlankMove {
    using Paths = std::unordered_map<const CBasePath*, decimalmove::Kept>;
    CDRect reference; // the rectangle MoveBlank returned: its left and top are the move back
    Paths kept;
};

std::mutex g_blankMovesLock;
std::unordered_map<const CPathManager*, std::shared_ptr<BlankMove>> g_blankMoves;

void KeepBlankMove(const CPathManager* manager, std::shared_ptr<BlankMove> move) {
    std::lock_guard<std::mutex> hold(g_blankMovesLock);
    if (move)
        g_blankMoves[manager] = std::move(move);
    else
        g_blankMoves.erase(manager);
}

std::shared_ptr<BlankMove> TakeBlankMove(const CPathManager* manager) {
    std::lock_guard<std::mutex> hold(g_blankMovesLock);
    const auto it = g_blankMoves.find(manager);
    if (it == g_blankMoves.end())
        return nullptr;
    std::shared_ptr<BlankMove> move = std::move(it->second);
    g_blankMoves.erase(it);
    return move;
}

} // namespace

CPathManager::~CPathManager() {
    KeepBlankMove(this, nullptr);
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        delete m_PathList[i];
    m_PathList.RemoveAll();
    m_ModeTable.RemoveAll();
    m_LayerTable.RemoveAll();
}

void CPathManager::Notify(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pListPage && ::IsWindow(m_pListPage->GetSafeHwnd()))
        m_pListPage->SendMessage(message, wParam, lParam);
}

int CPathManager::AddNewPath(CBasePath* path) {
    // A null path would stand in the list for every later operation to trip over.
    if (!path)
        return -1;
    m_bShowSort = 0;
    const int index = (int)m_PathList.Add(path);
    pendingstate::MovedTo(path, this);
    Notify(WM_PATHADDNEW, (WPARAM)path->GetSrcEleID(), (LPARAM)path);
    return index;
}

void CPathManager::DeletePath(int srcEleId) {
    for (INT_PTR i = 0; i < m_PathList.GetSize();) {
        CBasePath* path = m_PathList[i];
        if (path && path->GetSrcEleID() == srcEleId) {
            Notify(WM_PATHDELETE, (WPARAM)srcEleId, (LPARAM)path);
            delete path;
            m_PathList.RemoveAt(i);
        } else {
            i++;
        }
    }
}

void CPathManager::DeletePath(CBasePath* path) {
    m_bShowSort = 0;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        if (m_PathList[i] == path) {
            Notify(WM_PATHDELETE, (WPARAM)path->GetSrcEleID(), (LPARAM)path);
            delete path;
            m_PathList.RemoveAt(i);
            return;
        }
    }
}

void CPathManager::DeleteAllPath() {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        delete m_PathList[i];
    m_PathList.RemoveAll();
    Notify(WM_ALLPATHDELETE, 0, 0);
}

void CPathManager::SetRelListPage(CPropertyPage* page) {
    m_pListPage = page;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        Notify(WM_PATHADDNEW, (WPARAM)m_PathList[i]->GetSrcEleID(), (LPARAM)m_PathList[i]);
}

CBasePath* CPathManager::GetPath(int index) const {
    return index >= 0 && index < m_PathList.GetSize() ? m_PathList[index] : nullptr;
}

// Each kind joins this switch with its class. Code 8 builds a laser cut path, as code 1 does: the
// path-set files name a cut path with rotate-cut pages so. Reading a document is another matter (ReadEle).
CBasePath* CPathManager::CreateDesignPath(int kind) {
    if (g_extraFactory)
        if (CBasePath* path = g_extraFactory(kind))
            return path;
    switch (kind) {
    case DESIGN_PATH_LASER_CUT:
    case DESIGN_PATH_EDGE_EXTEND:
        return new CLaserCutPath;
    case DESIGN_PATH_LASER_SWEEP:
        return new CLaserSweepPath;
    case DESIGN_PATH_LASER_IMAGE:
        return new CLaserImagePath;
    case DESIGN_PATH_SET_WORD_CUT_POS:
        return new CSetWordCutPosPath;
    case DESIGN_PATH_LASER_DRILL_POINT:
        return new CLaserDrillPointPath;
    case DESIGN_PATH_LASER_DRILL_LINE:
        return new CLaserDrillLinePath;
    case DESIGN_PATH_LASER_DRILL_REGION:
        return new CLaserDrillRegionPath;
    // Router kinds.
    case DESIGN_PATH_MACHINE_CUT:
        return new CMachineCutPath;
    case DESIGN_PATH_MACHINE_25CUT:
        return new CMachine25CutPath;
    case DESIGN_PATH_MACHINE_SWEEP:
        return new CMachineSweepPath;
    case DESIGN_PATH_MACHINE_DRILL_POINT:
        return new CMachineDrillPointPath;
    case DESIGN_PATH_MACHINE_DRILL_LINE:
        return new CMachineDrillLinePath;
    case DESIGN_PATH_MACHINE_DRILL_REGION:
        return new CMachineDrillRegionPath;
    default:
        return nullptr;
    }
}

// ---- Per element ----

void CPathManager::MoveEle(int srcEleId, double dx, double dy) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        if (m_PathList[i]->GetSrcEleID() == srcEleId) {
            TakeWaitingAt(*this, i);
            m_PathList[i]->MoveEle(dx, dy);
        }
}

void CPathManager::SetEleDirty(int srcEleId) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        if (m_PathList[i]->GetSrcEleID() == srcEleId)
            m_PathList[i]->SetEleDirty(1);
}

void CPathManager::RecalcPath(int srcEleId, CRingArray& rings) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        if (m_PathList[i]->GetSrcEleID() == srcEleId)
            m_PathList[i]->CalcOnCover(srcEleId, rings);
}

void CPathManager::ChangePathtoNewEle(CWordArray& oldIds, int newId) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        CBasePath* path = m_PathList[i];
        for (INT_PTR j = 0; j < oldIds.GetSize(); j++) {
            if (path->GetSrcEleID() == (int)oldIds[j]) {
                path->ResetEleID(newId);
                break;
            }
        }
    }
}

BOOL CPathManager::CopyPathtoDest(CPathManager* dest, int srcEleId, int newEleId) {
    if (!dest)
        return FALSE;
    // Every copy is made before dest gets any: a copy that cannot be made whole (an engraving without
    // memory for its picture) leaves dest as it was, told, instead of giving it a path that lost its data.
    std::vector<std::unique_ptr<CBasePath>> copies;
    const INT_PTR count = m_PathList.GetSize();
    for (INT_PTR i = 0; i < count; i++) {
        CBasePath* path = m_PathList[i];
        if (path->GetSrcEleID() != srcEleId)
            continue;
        std::unique_ptr<CBasePath> copy(path->CreateNew());
        if (!copy)
            continue;
        if (!path->CopyDataToDst(copy.get())) {
            auto* image = dynamic_cast<CLaserImagePath*>(copy.get());
            CString why = image ? image->NoPictureReason() : CString();
            if (why.IsEmpty())
                why = "the data of one could not be copied";
            CString text;
            text.Format("The paths of element %d were not copied: %s. Element %d was given none of them.",
                        srcEleId, (LPCTSTR)why, newEleId);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        copy->SetRingCover(path->GetRingCover());
        copy->SetAreaClip(path->GetAreaClip());
        copy->ResetEleID(newEleId);
        copies.push_back(std::move(copy));
    }
    for (auto& copy : copies)
        dest->AddNewPath(copy.release());
    return TRUE;
}

int CPathManager::HandPathsTo(CPathManager* dest, int srcEleId) {
    if (!dest || dest == this)
        return 0;
    int handed = 0;
    for (INT_PTR i = 0; i < m_PathList.GetSize();) {
        CBasePath* path = m_PathList[i];
        if (path && path->GetSrcEleID() == srcEleId) {
            Notify(WM_PATHDELETE, (WPARAM)srcEleId, (LPARAM)path);
            m_PathList.RemoveAt(i);
            dest->AddNewPath(path);
            handed++;
        } else {
            i++;
        }
    }
    return handed;
}

void CPathManager::AppendByPriority(CWordArray& out, const std::vector<int>& indices) const {
    const INT_PTR first = out.GetSize();
    std::vector<int> keys;
    for (int i : indices) {
        out.Add((WORD)i);
        keys.push_back(-m_PathList[i]->m_nPriority);
    }
    ExchangeSortAscending(keys, out, first, (INT_PTR)keys.size());
}

void CPathManager::GetPathIDArray(CWordArray& out, int srcEleId) {
    std::vector<int> own;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        if (m_PathList[i]->GetSrcEleID() == srcEleId)
            own.push_back((int)i);
    AppendByPriority(out, own);
}

CBasePath* CPathManager::GetExtendPath(int srcEleId, int styleBits) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        CBasePath* path = m_PathList[i];
        if (path->GetSrcEleID() == srcEleId && (path->GetExtendStyle() & styleBits)) {
            // Its result is read: today's, as the path holds it from here on.
            TakeWaitingAt(*this, i);
            return path;
        }
    }
    return nullptr;
}

// ---- Hit testing and editing ----

int CPathManager::GetNearPathID(CDPoint& pt, CRingArray& hitRings, int& ring, CDPoint& nearPt,
                                double tolerance) {
    int best = -1;
    double bestDist = 0;
    CRingArray scratch;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        scratch.RemoveAll();
        int hitRing = 0;
        CDPoint hitPt;
        double dist = 0;
        if (!m_PathList[i]->GetNearPathID(pt, scratch, hitRing, hitPt, dist, tolerance))
            continue;
        if (best < 0 || dist < bestDist) {
            best = (int)i;
            bestDist = dist;
            ring = hitRing;
            nearPt = hitPt;
            hitRings.RemoveAll();
            hitRings.Add(scratch);
        }
    }
    return best;
}

int CPathManager::GetRectSlctPoints(int index, CDRect& rect, CDPointArray& points) {
    CBasePath* path = GetPath(index);
    return path ? path->GetRectSlctPoints(rect, points) : 0;
}

int CPathManager::ChangeLaserCutFlag(CDC* dc, CDrawOutput* output, CDRect view, int srcEleId, CDPoint pt,
                                     double tolerance) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        CBasePath* path = m_PathList[i];
        if (path->GetSrcEleID() != srcEleId)
            continue;
        TakeWaitingAt(*this, i);
        if (const int answer = path->ChangeLaserCutFlag(dc, output, view, srcEleId, pt, tolerance))
            return answer;
    }
    return 0;
}

int CPathManager::SetPathStart(int index, int ring, CDPoint pt) {
    TakeWaitingAt(*this, index);
    CBasePath* path = GetPath(index);
    return path ? path->SetPathStart(ring, pt) : 0;
}

int CPathManager::ReversePathRing(int index, int ring) {
    TakeWaitingAt(*this, index);
    CBasePath* path = GetPath(index);
    return path ? path->ReversePathRing(ring) : 0;
}

int CPathManager::MovePathRingPrev(int index, int ring) {
    TakeWaitingAt(*this, index);
    CBasePath* path = GetPath(index);
    return path ? path->MovePathRingPrev(ring) : -1;
}

int CPathManager::MovePathRingNext(int index, int ring) {
    TakeWaitingAt(*this, index);
    CBasePath* path = GetPath(index);
    return path ? path->MovePathRingNext(ring) : -1;
}

int CPathManager::ReverseNewCutWordInner(int index, int ring, CDPoint pt, double tolerance) {
    TakeWaitingAt(*this, index);
    CBasePath* path = GetPath(index);
    return path ? path->ReverseNewCutWordInner(ring, pt, tolerance) : -1;
}

int CPathManager::RemoveNewCutWordPt(int index, int ring, CDPoint pt, double tolerance) {
    TakeWaitingAt(*this, index);
    CBasePath* path = GetPath(index);
    return path ? path->RemoveNewCutWordPt(ring, pt, tolerance) : -1;
}

int CPathManager::AddNewCutWordPt(int index, int ring, CDPoint pt, double tolerance) {
    TakeWaitingAt(*this, index);
    CBasePath* path = GetPath(index);
    return path ? path->AddNewCutWordPt(ring, pt, tolerance) : -1;
}

int CPathManager::RemoveNewCutWordPt(int index, CDPointArray& points) {
    TakeWaitingAt(*this, index);
    CBasePath* path = GetPath(index);
    return path ? path->RemoveNewCutWordPt(points) : -1;
}

// ---- Drawing and order ----

void CPathManager::Draw(CDC* dc, CDrawOutput* output, CDRect view) {
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        m_PathList[i]->Draw(dc, output, view, m_ColorManage, m_clrBack, m_bShowSort);
}

void CPathManager::DrawSinglePath(CDC* dc, CDrawOutput* output, CDRect view, int index) {
    if (CBasePath* path = GetPath(index))
        path->Draw(dc, output, view, m_ColorManage, m_clrBack, m_bShowSort);
}

int CPathManager::ResetShowSort(CDRect& job) {
    m_bShowSort = m_bShowSort ? 0 : 1;
    if (!m_bShowSort)
        return 0;
    // The order follows the paths' places: today's.
    TakePendingResults(*this);
    CWordArray eleIds, keys;
    ElementPaths paths;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        CBasePath* path = m_PathList[i];
        auto [it, added] = paths.try_emplace(path->GetSrcEleID());
        if (added) {
            eleIds.Add((WORD)path->GetSrcEleID());
            keys.Add(0);
        }
        it->second.push_back((int)i);
    }
    for (INT_PTR e = 0; e < eleIds.GetSize(); e++) {
        int key = 0;
        for (int i : paths[eleIds[e]])
            key = std::max(key, m_PathList[i]->m_nPriority);
        keys[e] = (WORD)key;
    }
    SortOutEle(eleIds, keys, job);
    int number = 1;
    for (INT_PTR e = 0; e < eleIds.GetSize(); e++) {
        CWordArray order;
        AppendByPriority(order, paths[eleIds[e]]);
        for (INT_PTR k = 0; k < order.GetSize(); k++)
            m_PathList[order[k]]->m_nOrderNum = number++;
    }
    return 1;
}

int CPathManager::ExChangeSort(int orderA, int orderB, CDRect&, CDRect&) {
    CBasePath* a = nullptr;
    CBasePath* b = nullptr;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        CBasePath* path = m_PathList[i];
        if (path->m_nOrderNum == orderA)
            a = path;
        if (path->m_nOrderNum == orderB)
            b = path;
    }
    if (!a || !b)
        return 0;
    if (a->GetLayerID() == b->GetLayerID())
        std::swap(a->m_nOrderNum, b->m_nOrderNum);
    return 1;
}

CDRect CPathManager::FlippedRange(CBasePath* path, const CDRect& job) {
    double zMin = 0, zMax = 0;
    CDRect r = path->GetOutRange(zMin, zMax);
    r.top = CBasePath::FlippedY(job, r.top);
    r.bottom = CBasePath::FlippedY(job, r.bottom);
    r.NormalizeRect();
    return r;
}

void CPathManager::SortOutEle(CWordArray& eleIds, CWordArray& keys, CDRect& job) {
    TakePendingResults(*this);
    const INT_PTR n = eleIds.GetSize();
    std::vector<int> sortKeys(n);
    for (INT_PTR i = 0; i < n; i++)
        sortKeys[i] = i < keys.GetSize() ? keys[i] : 0;
    ExchangeSortAscending(sortKeys, eleIds, 0, n);
    for (INT_PTR i = 0; i < n && i < keys.GetSize(); i++)
        keys[i] = (WORD)sortKeys[i];

    ElementPaths paths;
    ElementKeys userKeys;
    bool userKeysMade = false;
    bool anyUnnumbered = false;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        paths[m_PathList[i]->GetSrcEleID()].push_back((int)i);
        if (m_PathList[i]->m_nOrderNum == 0)
            anyUnnumbered = true;
    }

    CWordArray result;
    result.SetSize(0, n > 0 ? n : 1);
    for (INT_PTR start = 0; start < n;) {
        INT_PTR end = start + 1;
        while (end < n && sortKeys[end] == sortKeys[start])
            end++;
        CWordArray group;
        std::vector<CDRect> rects;
        for (INT_PTR i = start; i < end; i++) {
            group.Add(eleIds[i]);
            CDRect united;
            bool first = true;
            auto it = paths.find(eleIds[i]);
            if (it != paths.end()) {
                for (int p : it->second) {
                    const CDRect r = FlippedRange(m_PathList[p], job);
                    if (first)
                        united = r, first = false;
                    else
                        united.UnionRect(united, r);
                }
            }
            rects.push_back(united);
        }
        if (anyUnnumbered) {
            SortRegion(group, rects.data());
        } else {
            if (!userKeysMade)
                userKeys = UserSequenceKeys(), userKeysMade = true;
            SortByElementKeys(group, userKeys);
        }
        result.Append(group);
        start = end;
    }
    eleIds.Copy(result);
}

// An element's key: its first path's order number, replaced by any later path's number that is positive
// and smaller (or positive where the key is still 0).
std::unordered_map<int, int> CPathManager::UserSequenceKeys() const {
    std::unordered_map<int, int> keyOf;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        CBasePath* path = m_PathList[i];
        const int number = path->m_nOrderNum;
        auto [it, added] = keyOf.try_emplace(path->GetSrcEleID(), number);
        if (!added && number > 0 && (it->second == 0 || number < it->second))
            it->second = number;
    }
    return keyOf;
}

void CPathManager::SortByUserDefSeq(CWordArray& eleIds) {
    SortByElementKeys(eleIds, UserSequenceKeys());
}

// ---- Job placement ----

CDRect CPathManager::GetAllOutRect(CDRect job) {
    TakePendingResults(*this);
    CDRect united;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        united.UnionRect(united, FlippedRange(m_PathList[i], job));
    return united;
}

CDRect CPathManager::MoveBlank(CDRect job, int useGiven, int corner, CDRect& used) {
    // A job is placed and written from today's results.
    TakePendingResults(*this);
    CDRect united;
    bool first = true;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        const CDRect r = FlippedRange(m_PathList[i], job);
        if (r.Width() < GEOM_EPS && r.Height() < GEOM_EPS)
            continue;
        if (first)
            united = r, first = false;
        else
            united.UnionRect(united, r);
    }
    united.NormalizeRect();
    if (!useGiven)
        united = job;
    used = united;
    double ox = 0, oy = 0;
    switch (corner) {
    case 1:
        ox = united.Width(), oy = united.Height();
        break;
    case 2:
        oy = united.Height();
        break;
    case 3:
        ox = united.Width();
        break;
    case 4:
        ox = united.Width() / 2, oy = united.Height() / 2;
        break;
    default:
        break;
    }
    CDRect reference = united;
    reference.OffsetRect(ox, oy);
    const double x1 = reference.left, y1 = reference.top;
    // Each path's move is kept, for the move back to give every place its value bit for bit.
    auto move = std::make_shared<BlankMove>();
    move->reference = reference;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        decimalmove::Kept& kept = move->kept[m_PathList[i]];
        decimalmove::Keeping keeping(kept, false);
        m_PathList[i]->MoveEle(-x1, y1);
    }
    KeepBlankMove(this, std::move(move));
    decimalmove::Rect(used, -x1, y1); // as the paths' places move
    return reference;
}

void CPathManager::RestoreBlank(CDRect rect) {
    // The move MoveBlank kept, where this undoes it (its own rectangle, bit for bit): a path it moved
    // takes back what it kept.
    std::shared_ptr<BlankMove> move = TakeBlankMove(this);
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (move && !(same(move->reference.left, rect.left) && same(move->reference.top, rect.top)))
        move.reset();
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++) {
        CBasePath* path = m_PathList[i];
        const auto kept = move ? move->kept.find(path) : BlankMove::Paths::iterator();
        std::optional<decimalmove::Keeping> keeping;
        if (move && kept != move->kept.end())
            keeping.emplace(kept->second, true);
        path->MoveEle(rect.left, -rect.top);
    }
}

// ---- Archive and settings ----

void CPathManager::WriteEle(CArchive& ar, int srcEleId) {
    std::vector<int> places;
    for (INT_PTR i = 0; i < m_PathList.GetSize(); i++)
        if (m_PathList[i]->GetSrcEleID() == srcEleId)
            places.push_back((int)i);
    WritePaths(ar, places.data(), (int)places.size());
}

void CPathManager::WritePaths(CArchive& ar, const int* places, int count) {
    ar << count;
    for (int k = 0; k < count; k++) {
        CBasePath* path = m_PathList[places[k]];
        ar << (int)path->GetDesignPathType();
        // A waiting path is stored as it was read, which is what taking would store; a copy of one is
        // stored as it now is, today's result.
        pendingstate::Pending pending;
        if (pendingstate::Find(path, pending) && pending.copy)
            TakeWaitingAt(*this, places[k]);
        if (path->m_KeptRecord) {
            if (RecordOf(*path) == path->m_KeptRecord->taken) {
                const std::vector<BYTE>& read = path->m_KeptRecord->read;
                ar.Write(read.data(), (UINT)read.size());
                continue;
            }
            // Changed since: written as it now is from here on.
            path->m_KeptRecord.reset();
        }
        path->WriteEle(ar);
    }
}

void CPathManager::ReadEle(CArchive& ar, int srcEleId, int docVersion) {
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; i++) {
        int kind = 0;
        ar >> kind;
        // The edge-extend kind stores its code alone.
        if (kind == DESIGN_PATH_EDGE_EXTEND)
            continue;
        std::unique_ptr<CBasePath> path(CreateDesignPath(kind));
        // Without record lengths the rest cannot be read in step: the document read ends here.
        if (!path)
            AfxThrowArchiveException(CArchiveException::badIndex);
        path->ReadEle(this, ar, srcEleId, docVersion);
        m_PathList.Add(path.release());
    }
}

namespace {

// When set, TakeTodaysResults takes this one path alone (at this place of the list), over the rings given,
// whatever its element and state: the taking of a waiting path (pathresults.h) goes through it, as the
// record kept of a taken path is the path manager's own.
struct OnlyPath {
    INT_PTR index;
    CBasePath* path;
};
thread_local const OnlyPath* t_onlyPath = nullptr;

bool TakeWaitingAt(CPathManager& manager, INT_PTR index) {
    CBasePath* path = manager.GetPath((int)index);
    pendingstate::Pending pending;
    if (!path || !pendingstate::Find(path, pending))
        return false;
    const OnlyPath only{index, path};
    const OnlyPath* const outer = t_onlyPath;
    t_onlyPath = &only;
    int taken = 0;
    try {
        CRingArray outline;
        pending.outline->MakeInto(outline);
        taken = manager.TakeTodaysResults(path->GetSrcEleID(), outline);
    } catch (...) {
        t_onlyPath = outer;
        throw;
    }
    t_onlyPath = outer;
    return taken > 0;
}

} // namespace

int CPathManager::TakeTodaysResults(int srcEleId, CRingArray& rings) {
    int taken = 0;
    const INT_PTR first = t_onlyPath ? t_onlyPath->index : 0;
    const INT_PTR end = t_onlyPath ? first + 1 : m_PathList.GetSize();
    for (INT_PTR i = first; i < end && i < m_PathList.GetSize(); i++) {
        CBasePath* path = m_PathList[i];
        if (t_onlyPath ? path != t_onlyPath->path : (path->GetSrcEleID() != srcEleId || path->m_bDirty))
            continue;
        // Whatever the outcome, the path waits no longer; a copy is stored as it now is, without the record
        // of the stored result it was copied with.
        pendingstate::Pending pending;
        const bool copy = pendingstate::Find(path, pending) && pending.copy;
        pendingstate::Forget(path);
        const int id = path->GetSrcEleID();
        if (!KeepsWorkedOutPlaces(*path))
            continue;
        // A path that cannot be worked out again here (a record that does not read back, no memory for the
        // copy, a place the calculation cannot hold, any failure of the libraries it calls) stays as it is;
        // one that failed while taking is read back from its record.
        std::vector<BYTE> read;
        bool taking = false, took = false;
        try {
            // Today's calculation of the same path: its own record read into a new one of its kind, worked
            // out over the same rings.
            read = RecordOf(*path);
            std::unique_ptr<CBasePath> today(CreateDesignPath(path->GetDesignPathType()));
            CBasePath* made = today.get();
            if (made && typeid(*made) == typeid(*path)) {
                ReadRecord(this, *today, read, id);
                today->SetRingCover(path->GetRingCover());
                today->SetAreaClip(path->GetAreaClip());
                if (today->CalcOnCover(id, rings)) {
                    taking = true;
                    if (TakeResultOf(*path, *today)) {
                        auto kept = std::make_shared<CBasePath::KeptRecord>();
                        kept->taken = RecordOf(*path);
                        // A path whose record the taking left as it was needs no record kept.
                        if (kept->taken != read) {
                            kept->read = std::move(read);
                            path->m_KeptRecord = std::move(kept);
                        }
                        took = true;
                    }
                }
            }
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
        if (taking && !took)
            try {
                ReadRecord(this, *path, read, id);
            } catch (CException* e) {
                e->Delete();
            } catch (...) {
            }
        if (copy)
            path->m_KeptRecord.reset();
        taken += took ? 1 : 0;
    }
    return taken;
}

int KeepTodaysResultsPending(CPathManager& manager,
                             const std::function<CRingArray*(int srcEleId, CRingArray& scratch)>& outlineOf) {
    return KeepTodaysResultsPendingAsStored(
        manager, [&](int id, CRingArray& scratch, std::optional<int>&) { return outlineOf(id, scratch); });
}

int KeepTodaysResultsPendingAsStored(
    CPathManager& manager,
    const std::function<CRingArray*(int srcEleId, CRingArray& scratch, std::optional<int>& pureAttr)>&
        outlineOf) {
    std::unordered_map<int, std::shared_ptr<const pendingstate::KeptOutline>> outlines;
    // One scratch for every element: each outline is kept as its plain figures (KeptOutline).
    CRingArray scratch;
    int marked = 0;
    for (int i = 0; i < manager.GetAllPathNumber(); i++) {
        CBasePath* path = manager.GetPath(i);
        if (!KeepsWorkedOutPlaces(*path))
            continue;
        auto [it, added] = outlines.try_emplace(path->GetSrcEleID());
        if (added) {
            scratch.RemoveAll();
            std::optional<int> pureAttr;
            if (CRingArray* rings = outlineOf(path->GetSrcEleID(), scratch, pureAttr)) {
                auto kept = pendingstate::KeptOutline::Of(*rings);
                kept->makePure = pureAttr.has_value();
                kept->pureAttr = pureAttr.value_or(0);
                it->second = std::move(kept);
            }
        }
        if (!it->second)
            continue;
        pendingstate::Keep(path, {it->second, false, &manager});
        ++marked;
    }
    return marked;
}

void pendingstate::TakeBeforeOutput(CBasePath* path) {
    Pending pending;
    if (!Find(path, pending) || !pending.manager)
        return;
    CPathManager& manager = *pending.manager;
    for (int i = 0; i < manager.GetAllPathNumber(); i++)
        if (manager.GetPath(i) == path) {
            TakeWaitingAt(manager, i);
            return;
        }
}

int TakePendingResults(CPathManager& manager) {
    int taken = 0;
    for (int i = 0; i < manager.GetAllPathNumber(); i++)
        taken += TakeWaitingAt(manager, i) ? 1 : 0;
    return taken;
}

bool TakePendingResult(CPathManager& manager, CBasePath* path) {
    for (int i = 0; i < manager.GetAllPathNumber(); i++)
        if (manager.GetPath(i) == path)
            return TakeWaitingAt(manager, i);
    return false;
}

int PendingResults(CPathManager& manager) {
    int pending = 0;
    for (int i = 0; i < manager.GetAllPathNumber(); i++)
        pending += pendingstate::Waits(manager.GetPath(i)) ? 1 : 0;
    return pending;
}

int CPathManager::OutputFile(CFile&, int) {
    return 0;
}

void CPathManager::SetStandardTextPara(tagTEXTFILECFGTYPE& cfg, int mode) {
    m_TextCfg = cfg;
    m_nTextOutMode = mode;
}

namespace {

// What the path's kind says it lacks (PathMissingOutput, before its places).
CString KindMissingOutput(CBasePath* path, const tagNETDEVICEPARA* machine) {
    if (CLaserBasePath* laser = AsLaserPath(path)) {
        const CString field = laser->FieldsMissing();
        if (!field.IsEmpty())
            return field;
        const CString output = laser->MissingOutput();
        auto* cut = dynamic_cast<CLaserCutPath*>(laser);
        return output.IsEmpty() && machine && cut ? cut->MachineMissing(*machine) : output;
    }
    if (path && path->IsMachinePath())
        if (auto* router = dynamic_cast<CMachineBasePath*>(path)) {
            const CString field = router->FieldsMissing();
            return field.IsEmpty() ? router->MissingOutput() : field;
        }
    if (auto* cutWord = dynamic_cast<CSetWordCutPosPath*>(path))
        return cutWord->MissingOutput();
    return CString();
}

} // namespace

CString PathMissingOutput(CBasePath* path, const tagNETDEVICEPARA* machine) {
    CString why = KindMissingOutput(path, machine);
    // Where its kind lays something: a place of no number is none a job can state, and a place no
    // calculation holds is not what its fields ask for.
    if (why.IsEmpty() && path && path->GetDesignPathType() != DESIGN_PATH_EDGE_EXTEND) {
        why = PathPlacesNoNumber(*path);
        if (why.IsEmpty())
            why = PathPlacesPastReach(*path);
    }
    return why;
}

bool RefusedForPathsListed(const CString& list) {
    if (list.IsEmpty())
        return false;
    CString text;
    text.Format("The job was not written: these paths have nothing to send.\n%s", (const char*)list);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return true;
}

CString PathsMissingOutput(const std::vector<CBasePath*>& paths) {
    CString list;
    for (CBasePath* path : paths) {
        const CString why = PathMissingOutput(path);
        if (why.IsEmpty())
            continue;
        CString line;
        line.Format("%s, element %d: %s\n", (const char*)path->GetPathName(), path->GetSrcEleID(),
                    (const char*)why);
        list += line;
    }
    return list;
}
