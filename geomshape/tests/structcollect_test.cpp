// Block record collections: block geometry of every typed collection, stable addresses, the free list,
// refused indexes and allocation failures.
#include "figurearray.h"
#include "recordcollects.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Opens the block geometry of a collection to the tests.
template <class C> struct Peek : C {
    using C::C;
    int RecordsPerBlock() const { return this->m_nRecordsPerBlock; }
    int BlockBytes() const { return this->m_nBlockBytes; }
    int Blocks() const { return (int)this->m_Blocks.GetSize(); }
};

template <class C> void ExpectGeometry(int recordBytes, int perBlock) {
    Peek<C> c;
    EXPECT_EQ(c.RecordsPerBlock(), perBlock) << recordBytes;
    EXPECT_EQ(c.BlockBytes(), recordBytes * perBlock);
    EXPECT_EQ(c.Blocks(), 1);
    EXPECT_EQ(c.GetSizes(), 0);
}

tagFIGURE Figure(int id) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = CDPoint(id, -id);
    f.pt[3] = CDPoint(id + 0.5, 1);
    f.flag = id;
    return f;
}

CDPoint Pt(int i) {
    return CDPoint(i, 0);
}

} // namespace

TEST(StructCollect, RecordsPerBlockOfEveryTypedCollection) {
    ExpectGeometry<CGraphCollect>(32, 2048);
    ExpectGeometry<CFigureArray>(70, 936);
    ExpectGeometry<CBaseEleCollect>(80, 819);
    ExpectGeometry<CDPointCollect>(16, 4096);
    ExpectGeometry<CDRectCollect>(32, 2048);
    ExpectGeometry<CAttributeCollect>(16, 4096);
    ExpectGeometry<CMatricCollect>(80, 819);
    ExpectGeometry<CCurveLayoutParaCollect>(120, 546);
    ExpectGeometry<CCombineEleCollect>(68, 963);

    // A given block size is rounded down to whole records, and holds at least one.
    Peek<CFigureArray> small(1000);
    EXPECT_EQ(small.RecordsPerBlock(), 14);
    EXPECT_EQ(small.BlockBytes(), 980);
    Peek<CFigureArray> tiny(10);
    EXPECT_EQ(tiny.RecordsPerBlock(), 1);
}

TEST(StructCollect, RecordsStayInPlaceAcrossTheBlockBoundary) {
    Peek<CFigureArray> a;
    for (int i = 0; i < 936; i++)
        ASSERT_EQ(a.Add(Figure(i)), i);
    tagFIGURE& last = a.ElementAt(935);
    EXPECT_EQ(a.Blocks(), 1);
    EXPECT_EQ(a.Add(Figure(936)), 936); // first record of the second block
    EXPECT_EQ(a.Blocks(), 2);
    EXPECT_EQ(&a.ElementAt(935), &last);
    EXPECT_EQ(last.flag, 935);
    for (int i = 937; i < 3000; i++)
        a.Add(Figure(i));
    for (int i : {0, 935, 936, 1871, 1872, 2999}) {
        const tagFIGURE f = a[i];
        CDPoint p0 = f.pt[0];
        EXPECT_EQ(f.flag, i);
        EXPECT_EQ(p0.x, i);
    }
    EXPECT_EQ(&a.ElementAt(935), &last);
}

TEST(StructCollect, FreeListHandsOutIndexesOldestFirst) {
    CDPointCollect c;
    for (int i = 0; i < 6; i++)
        c.Add(Pt(i));

    EXPECT_EQ(c.RemoveAt(3), 3);
    EXPECT_EQ(c.RemoveAt(1), 1);
    EXPECT_EQ(c.RemoveAt(3), 3); // already free: nothing changes
    EXPECT_EQ(c.RemoveAt(-1), 0);
    EXPECT_EQ(c.GetSizes(), 6);
    EXPECT_EQ(c.GetNewPos(), 3);
    EXPECT_EQ(c.Add(Pt(30)), 3);
    EXPECT_EQ(c.Add(Pt(10)), 1);
    EXPECT_EQ(c.GetSizes(), 6);
    EXPECT_EQ(c.Add(Pt(6)), 6);
    EXPECT_EQ(c[3].x, 30);
    EXPECT_EQ(c.GetAt(1).x, 10);
}

TEST(StructCollect, SetAtTakesIndexesOffTheFreeList) {
    CDPointCollect c;
    for (int i = 0; i < 5; i++)
        c.Add(Pt(i));
    c.RemoveAt(4);
    c.RemoveAt(2);
    // At the count with a free list: the record goes to the oldest freed index.
    EXPECT_EQ(c.SetAt(Pt(40), c.GetSizes()), 4);
    EXPECT_EQ(c.GetSizes(), 5);
    // At a freed index: that index is taken off the list.
    EXPECT_EQ(c.SetAt(Pt(20), 2), 2);
    EXPECT_EQ(c.GetNewPos(), 5);
    EXPECT_EQ(c.Add(Pt(5)), 5);
    // At a live index: overwritten in place.
    EXPECT_EQ(c.SetAt(Pt(11), 1), 1);
    EXPECT_EQ(c[1].x, 11);
    EXPECT_EQ(c[2].x, 20);
    EXPECT_EQ(c[4].x, 40);
}

TEST(StructCollect, IndexesOutsideWhatWasHandedOutAreRefused) {
    CAttributeCollect c;
    tagELEATTRIBUTE r;
    for (int i = 0; i < 3; i++)
        c.Add(r);
    struct Case {
        const char* what;
        int result;
    } cases[] = {
        {"RemoveAt(count)", c.RemoveAt(3)},
        {"RemoveAt(far)", c.RemoveAt(100000)},
        {"SetAt(count + 1)", c.SetAt(r, 4)},
        {"SetAt(-1)", c.SetAt(r, -1)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.result, STRUCT_COLLECT_FAILED) << k.what;
    EXPECT_EQ(c.GetSizes(), 3);
    EXPECT_EQ(c.GetNewPos(), 3);
}

TEST(StructCollect, IndexesAboveTheFreeListRangeAreNotShortened) {
    CAttributeCollect c;
    tagELEATTRIBUTE r;
    for (int i = 0; i <= 65536; i++) {
        r.color = i;
        c.Add(r);
    }
    EXPECT_EQ(c.RemoveAt(65536), STRUCT_COLLECT_FAILED); // would read back as index 0
    EXPECT_EQ(c.RemoveAt(65535), 65535);
    EXPECT_EQ(c.Add(r), 65535);
    EXPECT_EQ(c.Add(r), 65537);
    EXPECT_EQ(c[0].color, 0);
}

TEST(StructCollect, RemoveAllKeepsTheBlocks) {
    Peek<CFigureArray> a;
    for (int i = 0; i < 1000; i++)
        a.Add(Figure(i));
    a.RemoveAt(7);
    tagFIGURE* first = &a.ElementAt(0);
    a.RemoveAll();
    EXPECT_EQ(a.GetSizes(), 0);
    EXPECT_EQ(a.GetNewPos(), 0);
    EXPECT_EQ(a.Blocks(), 2);
    EXPECT_EQ(a.Add(Figure(42)), 0);
    EXPECT_EQ(&a.ElementAt(0), first);
    EXPECT_EQ(a[0].flag, 42);
    // The old bytes are still there behind the count.
    EXPECT_EQ(static_cast<const tagFIGURE*>(a.CStructCollect::GetAt(1))->flag, 1);
}

// Every non-const access counts as a change; the const ones do not. Only the accesses that hand out a
// reference that may be kept mark references out, and RemoveAll clears that mark.
TEST(StructCollect, ChangesAreCountedAndKeptReferencesMarked) {
    struct Case {
        const char* name;
        void (*access)(CFigureArray&);
        bool changes, marks;
    } cases[] = {
        {"const GetAt", [](CFigureArray& a) { (void)std::as_const(a).GetAt(1); }, false, false},
        {"const operator[]", [](CFigureArray& a) { (void)std::as_const(a)[1]; }, false, false},
        {"const base GetAt", [](CFigureArray& a) { (void)std::as_const(a).CStructCollect::GetAt(1); }, false, false},
        {"GetRunAt", [](CFigureArray& a) { int run; (void)a.GetRunAt(1, run); }, false, false},
        {"Add", [](CFigureArray& a) { a.Add(Figure(7)); }, true, false},
        {"SetAt", [](CFigureArray& a) { a.SetAt(Figure(7), 1); }, true, false},
        {"RemoveAt", [](CFigureArray& a) { a.RemoveAt(1); }, true, false},
        {"EditAt", [](CFigureArray& a) { a.EditAt(1).flag = 9; }, true, false},
        {"MoveGraph", [](CFigureArray& a) { a.MoveGraph(1, 1); }, true, false},
        {"operator*=", [](CFigureArray& a) { a *= CMatric(); }, true, false},
        {"ElementAt", [](CFigureArray& a) { (void)a.ElementAt(1); }, true, true},
        {"operator[]", [](CFigureArray& a) { a[1].flag = 9; }, true, true},
        {"base ElementAt", [](CFigureArray& a) { (void)a.CStructCollect::ElementAt(1); }, true, true},
    };
    for (const Case& c : cases) {
        CFigureArray a;
        for (int i = 0; i < 3; i++)
            a.Add(Figure(i));
        const unsigned long long before = a.GetModCount();
        c.access(a);
        EXPECT_EQ(a.GetModCount() != before, c.changes) << c.name;
        EXPECT_EQ(a.HasRefsOut(), c.marks) << c.name;
        a.RemoveAll();
        EXPECT_GT(a.GetModCount(), before) << c.name;
        EXPECT_FALSE(a.HasRefsOut()) << c.name;
    }
}

TEST(StructCollect, FailedFirstBlockIsReportedAndAllocatedLater) {
    ShownMessages shown;
    FailNextAllocation();
    Peek<CFigureArray> a;
    EXPECT_EQ(shown.Text(), "MemAlloc Fail|" + std::to_string(MB_OK) + "\n");
    EXPECT_EQ(a.Blocks(), 0);
    EXPECT_EQ(a.GetSizes(), 0);
    EXPECT_EQ(a.Add(Figure(1)), 0);
    EXPECT_EQ(a.Blocks(), 1);
    EXPECT_EQ(a[0].flag, 1);
}

TEST(StructCollect, FailedFirstBlockWithAGivenSizeIsSilent) {
    ShownMessages shown;
    FailNextAllocation();
    Peek<CDPointCollect> c(64);
    EXPECT_EQ(shown.Text(), "");
    EXPECT_EQ(c.Blocks(), 0);
    EXPECT_EQ(c.Add(Pt(3)), 0);
    EXPECT_EQ(c[0].x, 3);
}

TEST(StructCollect, FailedGrowthWritesNothingAndIsRetried) {
    Peek<CDPointCollect> c(64); // four points per block
    for (int i = 0; i < 4; i++)
        c.Add(Pt(i));
    FailNextAllocation();
    EXPECT_EQ(c.Add(Pt(4)), STRUCT_COLLECT_FAILED);
    FailNextAllocation();
    EXPECT_EQ(c.SetAt(Pt(4), 4), STRUCT_COLLECT_FAILED);
    EXPECT_EQ(c.GetSizes(), 4);
    EXPECT_EQ(c.Blocks(), 1);
    EXPECT_EQ(c.Add(Pt(4)), 4);
    EXPECT_EQ(c.Blocks(), 2);
    EXPECT_EQ(c[4].x, 4);
}

TEST(StructCollect, RunsAreAppendedInOrderAcrossBlocks) {
    Peek<CFigureArray> a;
    std::vector<tagFIGURE> run;
    for (int i = 0; i < 2000; i++)
        run.push_back(Figure(i));
    a.Add(Figure(-1));
    EXPECT_EQ(a.RemoveAt(0), 0);
    EXPECT_EQ(a.AddRun(run.data(), 900), 1); // the freed index is left for Add
    EXPECT_EQ(a.AddRun(run.data() + 900, 1100), 901); // crosses into the second and third blocks
    EXPECT_EQ(a.AddRun(run.data(), 0), 2001);
    EXPECT_EQ(a.GetSizes(), 2001);
    EXPECT_EQ(a.Blocks(), 3);
    for (int i : {0, 899, 900, 934, 935, 936, 1871, 1999})
        EXPECT_EQ(a[i + 1].flag, i) << i;
    EXPECT_EQ(a.Add(Figure(7)), 0);

    // A block that cannot be allocated adds nothing; a negative count is refused.
    Peek<CDPointCollect> c(64); // four points per block
    const CDPoint pts[6] = {Pt(0), Pt(1), Pt(2), Pt(3), Pt(4), Pt(5)};
    FailNextAllocation();
    EXPECT_EQ(c.AddRun(pts, 6), STRUCT_COLLECT_FAILED);
    EXPECT_EQ(c.GetSizes(), 0);
    EXPECT_EQ(c.AddRun(pts, -1), STRUCT_COLLECT_FAILED);
    EXPECT_EQ(c.AddRun(pts, 6), 0);
    EXPECT_EQ(c[5].x, 5);
    EXPECT_EQ(c.Blocks(), 2);

    // Filled in place: one call per stretch within a block; a fill that stops adds nothing.
    std::vector<int> stretches;
    int next = 6;
    auto fill = [&](void* to, int n) {
        stretches.push_back(n);
        for (int i = 0; i < n; i++)
            static_cast<CDPoint*>(to)[i] = Pt(next++);
        return true;
    };
    EXPECT_EQ(c.AddRunFilled(7, fill), 6); // 2 fill the second block, 4 the third, 1 the fourth
    EXPECT_EQ(stretches, (std::vector<int>{2, 4, 1}));
    for (int i = 0; i < 13; i++)
        EXPECT_EQ(c[i].x, i) << i;
    FailNextAllocation();
    EXPECT_EQ(c.AddRunFilled(5, fill), STRUCT_COLLECT_FAILED);
    EXPECT_EQ(c.AddRunFilled(5, [](void*, int) { return false; }), STRUCT_COLLECT_FAILED);
    EXPECT_EQ(c.GetSizes(), 13);
    EXPECT_EQ(c.AddRunFilled(-1, fill), STRUCT_COLLECT_FAILED);
    EXPECT_EQ(c.GetSizes(), 13);
    EXPECT_EQ(c.Add(Pt(13)), 13); // the next record goes where the stopped run would have started
    EXPECT_EQ(c[13].x, 13);
}
