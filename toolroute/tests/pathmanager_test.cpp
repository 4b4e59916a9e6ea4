// Path manager: ownership and the list page's messages, hit testing, order numbers and their sorting,
// job placement, and the archive of an element's paths.
#include "decimalplace.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "pathfactory.h"
#include "pathtestkit.h"
#include "routertestkit.h"

#include "ringorder.h"

#include <cstdlib>
#include <cstring>
#include <set>

using namespace pathtest;

namespace {

// A list page that records the manager's messages.
class RecordingPage : public CPropertyPage {
public:
    struct Message {
        UINT id;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Message> got;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message >= WM_PATHADDNEW && message <= WM_ALLPATHDELETE) {
            got.push_back({message, w, l});
            return 1;
        }
        return CPropertyPage::WindowProc(message, w, l);
    }
    int Count(UINT id) const {
        int n = 0;
        for (const Message& m : got)
            n += m.id == id;
        return n;
    }
};

TestPath* Path(int ele, int priority = 0, CDRect range = CDRect(), int layer = 0, int order = 0) {
    auto* p = new TestPath(ele, priority);
    p->m_range = range;
    p->SetLayerID(layer);
    p->Order() = order;
    return p;
}

TestPath* At(CPathManager& m, int i) {
    return static_cast<TestPath*>(m.GetPath(i));
}

CBasePath* TestKinds(int kind) {
    return kind == 1 || kind == 31 ? new TestPath(0, 0, kind) : nullptr;
}

class FactoryScope {
public:
    FactoryScope() { SetExtraPathKindFactory(TestKinds); }
    ~FactoryScope() { SetExtraPathKindFactory(nullptr); }
};

} // namespace

TEST(PathManager, ListPageMessagesAndOwnership) {
    {
        RecordingPage page;
        CPathManager m;
        // Not yet bound: nothing is sent.
        m.AddNewPath(Path(5));
        m.AddNewPath(Path(6));
        m.AddNewPath(Path(5));
        m.AddNewPath(Path(5));
        ASSERT_TRUE(page.Create(4000));
        m.SetRelListPage(&page);
        ASSERT_EQ(page.Count(WM_PATHADDNEW), 4); // one per path on binding
        EXPECT_EQ(page.got[1].w, 6u);
        EXPECT_EQ(page.got[1].l, (LPARAM)m.GetPath(1));

        CDRect job(0, 0, 10, 10);
        m.ResetShowSort(job);
        m.DeletePath(5); // element form: three messages, the order display stays on
        EXPECT_EQ(page.Count(WM_PATHDELETE), 3);
        for (const auto& msg : page.got) {
            if (msg.id == WM_PATHDELETE) {
                EXPECT_EQ(msg.w, 5u);
            }
        }
        EXPECT_EQ(m.GetAllPathNumber(), 1);
        EXPECT_EQ(m.GetPath(0)->GetSrcEleID(), 6);
        EXPECT_EQ(m.IsShowSort(), 1);

        TestPath* added = Path(7);
        EXPECT_EQ(m.AddNewPath(added), 1);
        EXPECT_EQ(m.IsShowSort(), 0); // adding turns the display off
        EXPECT_EQ(page.got.back().id, WM_PATHADDNEW);
        EXPECT_EQ(page.got.back().l, (LPARAM)added);

        EXPECT_EQ(m.AddNewPath(nullptr), -1); // refused: nothing appended, nothing sent
        EXPECT_EQ(m.GetAllPathNumber(), 2);
        EXPECT_EQ(page.got.back().l, (LPARAM)added);

        TestPath stranger;
        m.DeletePath(&stranger); // not in the list: nothing happens
        EXPECT_EQ(m.GetAllPathNumber(), 2);
        m.DeletePath(added);
        EXPECT_EQ(m.GetAllPathNumber(), 1);
        EXPECT_EQ(page.Count(WM_PATHDELETE), 4);

        m.DeleteAllPath();
        EXPECT_EQ(m.GetAllPathNumber(), 0);
        EXPECT_EQ(page.got.back().id, WM_ALLPATHDELETE);
        EXPECT_EQ(m.GetPath(0), nullptr);
        EXPECT_EQ(m.GetPath(-1), nullptr);

        m.AddNewPath(Path(8));
        m.AddNewPath(Path(8));
        page.DestroyWindow(); // a page without a window is not sent to
        const size_t before = page.got.size();
        m.AddNewPath(Path(9));
        EXPECT_EQ(page.got.size(), before);
        EXPECT_EQ(TestPath::s_live, 4); // three in the manager, the stranger
    }
    // The manager deleted its paths through the virtual destructor.
    EXPECT_EQ(TestPath::s_live, 0);
}

TEST(PathManager, PerElementOperations) {
    CPathManager m;
    m.AddNewPath(Path(1, 1, CDRect(0, 0, 1, 1)));
    m.AddNewPath(Path(2, 0));
    m.AddNewPath(Path(1, 5));
    m.AddNewPath(Path(1, 3));
    At(m, 0)->SetExtendStyle(4);
    At(m, 3)->SetExtendStyle(2);

    CWordArray ids;
    ids.Add(99);
    m.GetPathIDArray(ids, 1); // appended, by descending priority
    ASSERT_EQ(ids.GetSize(), 4);
    EXPECT_EQ(ids[0], 99);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 3);
    EXPECT_EQ(ids[3], 0);

    EXPECT_EQ(m.GetExtendPath(1, 2 | 8), m.GetPath(3));
    EXPECT_EQ(m.GetExtendPath(1, 1), nullptr);

    m.MoveEle(1, 2, 3);
    EXPECT_TRUE(At(m, 0)->m_range == CDRect(2, 3, 3, 4));
    m.SetEleDirty(2);
    EXPECT_EQ(At(m, 1)->Dirty(), 1);
    EXPECT_EQ(At(m, 0)->Dirty(), 0);

    CPathManager dest;
    m.CopyPathtoDest(&dest, 1, 40);
    ASSERT_EQ(dest.GetAllPathNumber(), 3);
    EXPECT_EQ(dest.GetPath(0)->GetSrcEleID(), 40);
    EXPECT_EQ(m.GetAllPathNumber(), 4);

    CWordArray old;
    old.Add(2);
    old.Add(1);
    m.ChangePathtoNewEle(old, 9);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(m.GetPath(i)->GetSrcEleID(), 9);

    // Bad indices name no path.
    CDPointArray pts;
    CDRect r;
    EXPECT_EQ(m.GetRectSlctPoints(4, r, pts), 0);
    EXPECT_EQ(m.MovePathRingPrev(-1, 0), -1);
    EXPECT_EQ(m.AddNewCutWordPt(7, 0, CDPoint(), 1), -1);
    EXPECT_EQ(m.SetPathStart(4, 0, CDPoint()), 0);
    EXPECT_EQ(m.GetRectSlctPoints(0, r, pts), -1); // a good index gives the path's own answer
}

TEST(PathManager, NearestHitAndTies) {
    CPathManager m;
    double dists[] = {-1, 2.0, 1.0, 1.0, 1.5};
    for (int i = 0; i < 5; i++) {
        TestPath* p = Path(i);
        p->m_hitDist = dists[i];
        p->m_tag = 10 + i;
        m.AddNewPath(p);
    }
    CRingArray hit;
    hit.AddPoint(CDPoint(99, 99));
    int ring = -1;
    CDPoint pt(0, 0), nearPt;
    EXPECT_EQ(m.GetNearPathID(pt, hit, ring, nearPt, 3.0), 2); // 2 and 3 tie: the lower index
    EXPECT_EQ(ring, 12);
    EXPECT_EQ(nearPt.x, 12);
    ASSERT_EQ(hit.GetRingNumbers(), 1);
    EXPECT_EQ(hit.GetFigure(0, 0).pt[0].x, 12);

    CPathManager none;
    none.AddNewPath(Path(1));
    EXPECT_EQ(none.GetNearPathID(pt, hit, ring, nearPt, 3.0), -1);
}

TEST(PathManager, ExchangeOfOrderNumbers) {
    CPathManager m;
    m.AddNewPath(Path(1, 0, CDRect(), 0, 1));
    m.AddNewPath(Path(2, 0, CDRect(), 0, 2));
    m.AddNewPath(Path(3, 0, CDRect(), 1, 3));
    m.AddNewPath(Path(4, 0, CDRect(), 0, 2)); // the last path numbered 2 is this one
    CDRect a, b;
    EXPECT_EQ(m.ExChangeSort(1, 3, a, b), 1); // different layers: found, nothing changes
    EXPECT_EQ(At(m, 0)->Order(), 1);
    EXPECT_EQ(At(m, 2)->Order(), 3);
    EXPECT_EQ(m.ExChangeSort(1, 9, a, b), 0); // a number no path carries
    EXPECT_EQ(m.ExChangeSort(1, 2, a, b), 1);
    EXPECT_EQ(At(m, 0)->Order(), 2);
    EXPECT_EQ(At(m, 3)->Order(), 1);
    EXPECT_EQ(At(m, 1)->Order(), 2);
}

TEST(PathManager, ShowSortNumbersByPriorityThenRegion) {
    CPathManager m;
    CDRect job(0, 0, 100, 100);
    // Element 1 (its paths' priorities 2 and 5), 2 (0 and 1) and 3 (-4, key 0). Elements 2 and 3 share
    // key 0 and are ordered by region.
    m.AddNewPath(Path(2, 0, CDRect(50, 10, 60, 20)));
    m.AddNewPath(Path(1, 2, CDRect(0, 50, 10, 60)));
    m.AddNewPath(Path(3, -4, CDRect(0, 10, 10, 20)));
    m.AddNewPath(Path(2, 1, CDRect(50, 10, 60, 20)));
    m.AddNewPath(Path(1, 5, CDRect(0, 50, 10, 60)));
    EXPECT_EQ(m.ResetShowSort(job), 1);
    EXPECT_EQ(m.IsShowSort(), 1);
    EXPECT_EQ(At(m, 2)->Order(), 1); // element 3 (key 0, left)
    EXPECT_EQ(At(m, 3)->Order(), 2); // element 2, priority 1 first
    EXPECT_EQ(At(m, 0)->Order(), 3);
    EXPECT_EQ(At(m, 4)->Order(), 4); // element 1 (key 5), priority 5 before 2
    EXPECT_EQ(At(m, 1)->Order(), 5);
    // Turning it off keeps the numbers.
    EXPECT_EQ(m.ResetShowSort(job), 0);
    EXPECT_EQ(At(m, 1)->Order(), 5);
}

TEST(PathManager, SortOutElementsByRegionOrByUserSequence) {
    CDRect job(0, 0, 100, 100);
    // Three elements of one key in a row; the ranges are flipped against the job height before the
    // region order sees them, so the same rectangles as the manager hands on give the same answer.
    CPathManager m;
    m.AddNewPath(Path(1, 0, CDRect(40, 0, 50, 10)));
    m.AddNewPath(Path(2, 0, CDRect(0, 0, 10, 10)));
    m.AddNewPath(Path(3, 0, CDRect(20, 0, 30, 10)));
    m.AddNewPath(Path(4, 0, CDRect(0, 80, 10, 90)));
    CWordArray ids, keys;
    for (int e : {1, 2, 3, 4})
        ids.Add((WORD)e), keys.Add(e == 4 ? 1 : 0);
    CWordArray expected;
    for (int e : {1, 2, 3})
        expected.Add((WORD)e);
    CDRect flipped[] = {CDRect(40, 90, 50, 100), CDRect(0, 90, 10, 100), CDRect(20, 90, 30, 100)};
    SortRegion(expected, flipped);
    m.SortOutEle(ids, keys, job);
    ASSERT_EQ(ids.GetSize(), 4);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(ids[i], expected[i]) << i;
    EXPECT_EQ(ids[3], 4); // the larger key comes last
    EXPECT_EQ(keys[3], 1);

    // Every path numbered: the users' sequence. An element's key is its smallest positive number, and a
    // first path without a number takes the next one's.
    CPathManager u;
    u.AddNewPath(Path(1, 0, CDRect(), 0, 0));
    u.AddNewPath(Path(2, 0, CDRect(), 0, 3));
    u.AddNewPath(Path(3, 0, CDRect(), 0, 4));
    u.AddNewPath(Path(1, 0, CDRect(), 0, 5));
    u.AddNewPath(Path(2, 0, CDRect(), 0, 7));
    u.AddNewPath(Path(3, 0, CDRect(), 0, 2));
    CWordArray seq;
    for (int e : {1, 2, 3})
        seq.Add((WORD)e);
    u.SortByUserDefSeq(seq);
    EXPECT_EQ(seq[0], 3);
    EXPECT_EQ(seq[1], 2);
    EXPECT_EQ(seq[2], 1);

    // Through SortOutEle once no path is left at 0.
    At(u, 0)->Order() = 6;
    CWordArray ids2, keys2;
    for (int e : {1, 2, 3})
        ids2.Add((WORD)e), keys2.Add(0);
    u.SortOutEle(ids2, keys2, job);
    EXPECT_EQ(ids2[0], 3);
    EXPECT_EQ(ids2[1], 2);
    EXPECT_EQ(ids2[2], 1);
}

TEST(PathManager, MoveBlankAndRestore) {
    CPathManager m;
    CDRect job(0, 0, 100, 100);
    m.AddNewPath(Path(1, 0, CDRect(0, 0, 10, 10)));
    m.AddNewPath(Path(2, 0, CDRect(20, 0, 30, 10)));
    m.AddNewPath(Path(3, 0, CDRect(70, 70, 70, 70))); // a point range: left out of the union
    CDRect used;
    const CDRect reference = m.MoveBlank(job, 1, 4, used);
    // The union (flipped: (0,90)-(30,100)) shifted by half its size: its centre comes to the origin.
    EXPECT_TRUE(reference == CDRect(15, 95, 45, 105));
    EXPECT_TRUE(used == CDRect(-15, 185, 15, 195));
    const CDRect all = m.GetAllOutRect(job);
    // The point range moved too, to (55, 165), flipped -65.
    EXPECT_TRUE(all == CDRect(-15, -65, 55, 5));
    EXPECT_TRUE(At(m, 0)->m_range == CDRect(-15, 95, -5, 105));
    m.RestoreBlank(reference);
    EXPECT_TRUE(At(m, 0)->m_range == CDRect(0, 0, 10, 10));
    EXPECT_TRUE(At(m, 1)->m_range == CDRect(20, 0, 30, 10));
    EXPECT_TRUE(At(m, 2)->m_range == CDRect(70, 70, 70, 70));

    // Not using the given union: the job rectangle is the reference, corner 0 its own first corner.
    const CDRect byJob = m.MoveBlank(CDRect(5, 5, 50, 50), 0, 0, used);
    EXPECT_TRUE(byJob == CDRect(5, 5, 50, 50));
    EXPECT_TRUE(At(m, 0)->m_range == CDRect(-5, 5, 5, 15));
}

// A job is written with every path moved to the job's corner and back (MoveBlank, RestoreBlank). Moved on
// the decimals and back, a place that is no short decimal (a compensated cut's offset corner, an arc's
// inner points, a sweep line's end on a slanted edge) came back a unit in the last place off, and a drawing
// written as a job and saved was no longer the file it was. Every place comes back bit for bit now, at
// every reference corner, by the union or by the job; with another rectangle, and for a place changed in
// between, the move back is on the decimals.
TEST(PathManager, MoveBlankAndRestoreGiveEveryPlaceBackBitForBit) {
    constexpr int kEle = 7;
    CRingArray rings;
    rings.AddRectangle(CDPoint(10.3, 7.7), CDPoint(22.4, 19.8), 0);
    rings.AddEllipse(CDPoint(16.35, 13.75), 2.5, 2.5, 0);
    CPathManager m;
    auto* cut = new CLaserCutPath(kEle, 1);
    tagLASERCUTPARA b;
    cut->GetParaBlock(b);
    b.nCutPos = 0, b.bCompensate = 1, b.fCompDist = 0.105f;
    b.nEntryStyle = LEAD_LINE, b.fEntryAngle = 45, b.fEntryLength = 0.7f;
    b.fCurveTol = 0.01f, b.nMaxPower = 70, b.fSpeed = 30;
    cut->SetParaBlock(b);
    auto* sweep = new CLaserSweepPath(kEle, 2);
    sweep->m_fLineSpace = 0.35f, sweep->m_fSweepAngle = 30;
    auto* drill = new CLaserDrillRegionPath(kEle, 3);
    drill->HoleDiameter() = 1.45f, drill->m_fSpacingX = 2.9f, drill->m_fSpacingY = 0.35f, drill->m_bInset = 1;
    auto* route = new Keyed<CMachineCutPath>(kEle, 4); // on the contour: the outline's arcs as they are
    route->GetToolPara() = FlatTool(1.5875);
    route->Depth() = 0.35f, route->Speed() = 12;
    route->m_nSide = 2;
    auto* image = new CLaserImagePath(kEle + 1, 0);
    image->SetImageRect(CDRect(20.1 / 3, 0.7, 29.3, 10.1 / 7));
    for (CBasePath* p : std::initializer_list<CBasePath*>{cut, sweep, drill, route}) {
        p->Calc(kEle, rings);
        m.AddNewPath(p);
    }
    m.AddNewPath(image);
    const auto drawing = [&] {
        return Stored([&](CArchive& ar) {
            m.WriteEle(ar, kEle);
            m.WriteEle(ar, kEle + 1);
        });
    };
    const std::vector<unsigned char> before = drawing();
    const CDRect job(1.7, 0.3, 301.7, 200.6);
    for (int useGiven : {1, 0})
        for (int corner : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(std::to_string(useGiven) + " corner " + std::to_string(corner));
            CDRect used;
            const CDRect reference = m.MoveBlank(job, useGiven, corner, used);
            ASSERT_FALSE(drawing() == before);
            m.RestoreBlank(reference);
            EXPECT_TRUE(drawing() == before);
        }
    // On the decimals alone (an element moved there and back) such places do not come back.
    CDRect used;
    const CDRect reference = m.MoveBlank(job, 1, 4, used);
    m.RestoreBlank(reference);
    m.MoveEle(kEle, -reference.left, reference.top);
    m.MoveEle(kEle, reference.left, -reference.top);
    EXPECT_FALSE(drawing() == before);

    // Another rectangle, or a place changed in between, moves back on the decimals.
    CPathManager other;
    auto* point = new CMachineDrillPointPath(1, 0);
    point->GetDrillPoints().Add(CDPoint(0.1 + 0.2, 10.0 / 3));
    point->GetDrillPoints().Add(CDPoint(0.1 + 0.7, 20.0 / 3));
    other.AddNewPath(point);
    const CDRect moved = other.MoveBlank(CDRect(0.5, 0.25, 100.5, 50.25), 0, 0, used);
    const CDPoint there = point->GetDrillPoints()[1];
    point->GetDrillPoints()[0].x += 0.1;
    const double changed = point->GetDrillPoints()[0].x;
    other.RestoreBlank(moved);
    EXPECT_EQ(point->GetDrillPoints()[0].x, MovedOnDecimals(changed, moved.left));
    EXPECT_EQ(point->GetDrillPoints()[1].x, 0.1 + 0.7); // untouched: as it was
    EXPECT_EQ(point->GetDrillPoints()[1].y, 20.0 / 3);
    other.MoveBlank(CDRect(0.5, 0.25, 100.5, 50.25), 0, 0, used);
    other.RestoreBlank(CDRect(0.5, 0.5, 100.5, 50.5));
    EXPECT_EQ(point->GetDrillPoints()[1].x, MovedOnDecimals(there.x, 0.5));
    EXPECT_EQ(point->GetDrillPoints()[1].y, MovedOnDecimals(there.y, -0.5));
}

TEST(PathManager, ArchiveOfAnElement) {
    FactoryScope factory;
    CPathManager m;
    m.AddNewPath(Path(3, 1));
    m.AddNewPath(Path(4, 2));
    m.AddNewPath(Path(3, 7));
    At(m, 0)->m_tag = 11;
    At(m, 2)->m_tag = 33;
    const auto bytes = Stored([&](CArchive& ar) { m.WriteEle(ar, 3); });

    CPathManager r;
    Loaded(bytes, [&](CArchive& ar) { r.ReadEle(ar, 8, 215); });
    ASSERT_EQ(r.GetAllPathNumber(), 2);
    EXPECT_EQ(At(r, 0)->m_tag, 11);
    EXPECT_EQ(At(r, 1)->Priority(), 7);
    EXPECT_EQ(At(r, 1)->GetSrcEleID(), 8);

    // No paths: only the count is read.
    Bytes empty;
    empty.Put<int32_t>(0).Put<int32_t>(77);
    int next = 0;
    Loaded(empty.b, [&](CArchive& ar) {
        r.ReadEle(ar, 1, 215);
        ar >> next;
    });
    EXPECT_EQ(next, 77);
    EXPECT_EQ(r.GetAllPathNumber(), 2);
}

TEST(PathManager, ArchiveEntriesOfEdgeExtendAndUnknownKinds) {
    FactoryScope factory;
    // The record of one test path of kind 1 with tag t, as its writer gives it.
    auto record = [](int tag) {
        TestPath p(0, 0, 1);
        p.m_tag = tag;
        return Stored([&](CArchive& ar) { p.WriteEle(ar); });
    };
    // A code-8 entry (the edge-extend kind, its code alone) between two other paths.
    Bytes b;
    b.Put<int32_t>(3).Put<int32_t>(1);
    auto first = record(1), second = record(2);
    b.b.insert(b.b.end(), first.begin(), first.end());
    b.Put<int32_t>(8).Put<int32_t>(1);
    b.b.insert(b.b.end(), second.begin(), second.end());
    b.Put<int32_t>(0x77);
    CPathManager m;
    int next = 0;
    Loaded(b.b, [&](CArchive& ar) {
        m.ReadEle(ar, 5, 219);
        ar >> next;
    });
    ASSERT_EQ(m.GetAllPathNumber(), 2);
    EXPECT_EQ(At(m, 0)->m_tag, 1);
    EXPECT_EQ(At(m, 1)->m_tag, 2);
    EXPECT_EQ(next, 0x77);

    // An unknown code cannot be stepped over: the read fails with the archive's format error, keeping
    // the paths read before it.
    Bytes u;
    u.Put<int32_t>(2).Put<int32_t>(1);
    u.b.insert(u.b.end(), first.begin(), first.end());
    u.Put<int32_t>(4).Put<int32_t>(0);
    CPathManager bad;
    int cause = -1;
    Loaded(u.b, [&](CArchive& ar) {
        try {
            bad.ReadEle(ar, 5, 219);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
    });
    EXPECT_EQ(cause, CArchiveException::badIndex);
    EXPECT_EQ(bad.GetAllPathNumber(), 1);

    // A record cut short ends the read with the archive's end-of-file error; the half-read path is not kept.
    Bytes cut;
    cut.Put<int32_t>(1).Put<int32_t>(1);
    cut.b.insert(cut.b.end(), first.begin(), first.end() - 3);
    CPathManager shortRead;
    cause = -1;
    const int live = TestPath::s_live;
    Loaded(cut.b, [&](CArchive& ar) {
        try {
            shortRead.ReadEle(ar, 5, 219);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
    });
    EXPECT_EQ(cause, CArchiveException::endOfFile);
    EXPECT_EQ(shortRead.GetAllPathNumber(), 0);
    EXPECT_EQ(TestPath::s_live, live);
    EXPECT_EQ(CPathManager::CreateDesignPath(4), nullptr);
}

TEST(PathManager, DrawShowsOrderNumbersWhileTheDisplayIsOn) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(200, 200, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, 200, 200, RGB(255, 255, 255));
    dc.StartRecording(TRUE);
    CDrawOutput out; // one millimetre one pixel, y downwards from the origin
    out.SetDeviceRes(100, 100);
    out.SetShowScale(1);
    out.SetYAxisDrct(1);
    out.SetClientOrg(CDPoint(0, 0));

    CPathManager m;
    m.AddNewPath(Path(1, 0, CDRect(100, 20, 150, 60)));
    m.AddNewPath(Path(2, 0, CDRect(100, 120, 150, 160)));
    const CDRect view(0, 0, 200, 200);
    auto texts = [&] {
        std::vector<DcCall> got;
        for (const DcCall& c : dc.GetRecordedCalls())
            if (c.name == "TextOut")
                got.push_back(c);
        return got;
    };
    m.Draw(&dc, &out, view);
    EXPECT_TRUE(texts().empty());

    CDRect job(0, 0, 200, 200);
    ASSERT_EQ(m.ResetShowSort(job), 1);
    m.Draw(&dc, &out, view);
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 2u);
    std::set<std::string> numbers{shown[0].text, shown[1].text};
    EXPECT_EQ(numbers, (std::set<std::string>{"1", "2"}));
    // The first path's number ends at its range's left edge and bottom.
    EXPECT_EQ(shown[0].args[0], 100);
    EXPECT_EQ(shown[0].args[1], 60);
    EXPECT_EQ(shown[0].bkMode, TRANSPARENT);
    int blue = 0, misplaced = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++)
            if (dc.GetPixel(x, y) == RGB(0, 0, 255)) {
                ++blue;
                misplaced += x >= 100 || !((y < 60 && y > 20) || (y < 160 && y > 120));
            }
    EXPECT_GT(blue, 0);
    EXPECT_EQ(misplaced, 0);

    dc.ClearRecordedCalls();
    m.DrawSinglePath(&dc, &out, view, 1);
    m.DrawSinglePath(&dc, &out, view, 2); // outside the list: nothing
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].args[1], 160);
    dc.SelectObject(old);
}

// The blank placement moves every path's places to the work's corner on the decimals of place and corner,
// and back bit for bit: 297 less a corner at 243.8 is 53.2 (a binary difference is 53.19999999999999, a
// unit short once truncated to 1/40 mm), and so on for each case; the page's y offset likewise.
TEST(PathManager, TheBlankMovesPlacesOnTheirDecimalsAndBackBitForBit) {
    const struct {
        double place, corner; // x of a place, left of the work
        const char* moved;    // the decimal the place comes to
        double y, top;        // y of the place, top of the work
        const char* movedY;
    } cases[] = {
        {297, 243.8, "53.2", 0.1, 0.2, "0.3"},
        {0.3, 0.1, "0.2", -12.35, 7.65, "-4.7"},
        {1234.5675, 0.0125, "1234.555", 4.35, 0.01, "4.36"},
        {-0.7, 1e-3, "-0.701", 3000.1, -2999.9, "0.2"},
        {12.5, 0, "12.5", 8.875, 0, "8.875"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        CPathManager m;
        auto* drill = new CMachineDrillPointPath(1, 0);
        drill->GetDrillPoints().Add(CDPoint(c.place, c.y));
        m.AddNewPath(drill);
        auto* image = new CLaserImagePath(2, 0);
        image->SetImageRect(CDRect(c.place, c.y, c.place + 10.1, c.y + 0.7));
        m.AddNewPath(image);

        CDRect used;
        const CDRect reference = m.MoveBlank(CDRect(c.corner, c.top, c.corner + 500, c.top + 400), 0, 0, used);
        const CDPoint at = drill->GetDrillPoints()[0];
        EXPECT_EQ(at.x, std::strtod(c.moved, nullptr));
        EXPECT_EQ(at.y, std::strtod(c.movedY, nullptr));
        EXPECT_EQ(image->GetImageRect().left, at.x);
        EXPECT_EQ(image->GetImageRect().top, at.y);

        m.RestoreBlank(reference);
        const CDPoint back = drill->GetDrillPoints()[0];
        EXPECT_EQ(std::memcmp(&back.x, &c.place, sizeof(double)), 0) << back.x;
        EXPECT_EQ(std::memcmp(&back.y, &c.y, sizeof(double)), 0) << back.y;
        const CDRect rect = image->GetImageRect();
        EXPECT_TRUE(rect == CDRect(c.place, c.y, c.place + 10.1, c.y + 0.7));
    }
}
