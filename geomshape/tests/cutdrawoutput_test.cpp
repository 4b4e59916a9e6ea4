// Cutter output: mapping to dots, closing overlaps, the start-point table's order, and the file's bytes
// for a small job (point data, table, patched parameter block).
#include "cutdrawoutput.h"
#include "decimalplace.h"
#include "matric.h"
#include "ringarray.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 254 dots per inch: 10 dots per millimetre.
constexpr int kDpi = 254;

std::vector<INT32> Ints(const std::vector<BYTE>& bytes, size_t from, size_t count) {
    std::vector<INT32> v(count);
    std::memcpy(v.data(), bytes.data() + from, count * 4);
    return v;
}

// A job file: the caller's 480 bytes, then what the writer appends; returns the whole file.
template <class F> std::vector<BYTE> Job(F write) {
    const std::string path = archive_io::ScratchPath();
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        std::vector<BYTE> head(CUTFILE_DATA_OFFSET);
        for (size_t i = 0; i < head.size(); i++)
            head[i] = (BYTE)(i * 7);
        file.Write(head.data(), (UINT)head.size());
        write(file);
    }
    std::vector<BYTE> bytes = archive_io::ReadAll(path);
    std::remove(path.c_str());
    return bytes;
}

void Prepare(CCutDrawOutput& out, float closeAdd, int sort = 1) {
    out.SetDrawStatus(2);
    tagNEW2DCUTOUTPARA para;
    std::memset(&para, 0, sizeof para);
    para.nColorIndex = 5;
    para.settings[0] = 0xAB;
    out.SetCutOutPara(&para);
    out.SetCutterResolutionDPI(kDpi, kDpi);
    out.SetCutterCloseAddDist(closeAdd);
    out.ClearSPIndex(sort);
    out.SetClientOrg(CDPoint(0, 0));
}

// A square of 1000 dots from (0, 0): (0,0) (1000,0) (1000,1000) (0,1000) (0,0).
void AddSquare(CRingArray& rings) {
    rings.Add(CDRect(0, 0, 100, 100), nullptr);
}

TEST(CutDrawOutput, ClosingOverlap) {
    struct Case {
        const char* name;
        float mm; // close-add distance, 10 dots per mm
        bool closed;
        std::vector<INT32> points;
    };
    const Case cases[] = {
        {"no overlap", 0, true, {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0}},
        {"overlap on the first side", 30, true, {500, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0, 500, 0, 800, 0}},
        {"overlap round a corner",
         120,
         true,
         {500, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0, 500, 0, 1000, 0, 1000, 700}},
        {"overlap beyond the whole path", 500, true, {500, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0,
                                                      500, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0}},
        {"open path", 30, false, {0, 0, 1000, 0, 1000, 1000}},
    };
    for (const Case& c : cases) {
        CCutDrawOutput out;
        Prepare(out, c.mm);
        CRingArray rings;
        if (c.closed) {
            AddSquare(rings);
        } else {
            CDPointArray pts;
            pts.Add(CDPoint(0, 0));
            pts.Add(CDPoint(100, 0));
            pts.Add(CDPoint(100, 100));
            rings.AddNewRing(pts);
        }
        const std::vector<BYTE> bytes = Job([&](CFile& f) { out.CutRing(f, rings); });
        ASSERT_EQ(bytes.size(), CUTFILE_DATA_OFFSET + c.points.size() * 4) << c.name;
        EXPECT_EQ(Ints(bytes, CUTFILE_DATA_OFFSET, c.points.size()), c.points) << c.name;
        ASSERT_EQ(out.GetStartPoints().GetSizes(), 1) << c.name;
        EXPECT_EQ(out.GetStartPoints().GetAt(0).nCount, (int)c.points.size() / 2) << c.name;
    }
}

// A sheared circle is cut from the image of its start round to it again.
TEST(CutDrawOutput, ShearedCircleCutFromItsStart) {
    CCutDrawOutput out;
    Prepare(out, 0);
    CRingArray rings;
    rings.AddEllipse(CDPoint(50, 50), 20, 20, 0.9);
    const CDPoint start = rings.GetFigure(0, 0).pt[0];
    const CMatric shear = GetKrewmatric(CDPoint(50, 50), 0.5, 0);
    rings.Change2Dimision(&shear);
    const CDPoint image = start * shear;
    const std::vector<BYTE> bytes = Job([&](CFile& f) { out.CutRing(f, rings); });
    const size_t ints = (bytes.size() - CUTFILE_DATA_OFFSET) / 4;
    ASSERT_GE(ints, 8u);
    const std::vector<INT32> all = Ints(bytes, CUTFILE_DATA_OFFSET, ints);
    for (size_t at : {(size_t)0, ints - 2}) {
        EXPECT_NEAR(all[at], image.x * 10, 1) << "point at " << at;
        EXPECT_NEAR(all[at + 1], image.y * 10, 1) << "point at " << at;
    }
}

// A point before the client origin is written at 0 and counted once it lies a dot or more before it,
// rounded alike on both sides of the origin: 1.2 dots before it was taken a dot toward the origin, to 0,
// and not counted.
TEST(CutDrawOutput, PointsADotBeforeTheOriginAreCountedAsHeld) {
    const struct Case {
        double x; // mm, at 10 dots a millimetre
        int counted;
    } cases[] = {{-0.12, 1}, {-0.16, 1}, {-1, 1}, {-0.04, 0}, {0.12, 0}, {-0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        CCutDrawOutput out;
        Prepare(out, 0);
        CRingArray rings;
        CDPointArray line;
        line.Add(CDPoint(c.x, 20));
        line.Add(CDPoint(50, 20));
        rings.AddNewRing(line);
        const std::vector<BYTE> bytes = Job([&](CFile& f) { out.CutRing(f, rings); });
        EXPECT_EQ(out.GetClampedPointCount(), c.counted);
        ASSERT_GE(bytes.size(), (size_t)CUTFILE_DATA_OFFSET + 8);
        EXPECT_EQ(Ints(bytes, CUTFILE_DATA_OFFSET, 1)[0], c.x > 0 ? 1 : 0); // the first x, in dots
    }
}

// The whole file of a small job: two rings in one batch, sorted, then CutFinish.
TEST(CutDrawOutput, JobFileBytes) {
    CCutDrawOutput out;
    Prepare(out, 30);
    EXPECT_EQ(out.GetDrawColorIndex(), 5);
    CRingArray rings;
    AddSquare(rings); // starts at (0, 0)
    CDPointArray line;
    line.Add(CDPoint(-1, 20));
    line.Add(CDPoint(50, 20)); // starts left of the origin: written at x 0, in the same band
    rings.AddNewRing(line);
    const std::vector<BYTE> bytes = Job([&](CFile& f) {
        out.CutRing(f, rings);
        out.CutFinish(f);
    });
    const size_t square = 7 * 8, segment = 2 * 8, table = CUTFILE_DATA_OFFSET + square + segment;
    ASSERT_EQ(bytes.size(), table + 2 * 28);
    EXPECT_EQ(out.GetClampedPointCount(), 1);

    // The caller's bytes pass through; the block carries the extent and the table's offset.
    for (size_t i = 0; i < CUTFILE_PARA_OFFSET; i++)
        ASSERT_EQ(bytes[i], (BYTE)(i * 7)) << i;
    const std::vector<INT32> para = Ints(bytes, CUTFILE_PARA_OFFSET, 60);
    EXPECT_EQ(para[4], 5);
    EXPECT_EQ(bytes[CUTFILE_PARA_OFFSET + 20], 0xAB);
    EXPECT_EQ(std::vector<INT32>(para.begin() + 54, para.end()),
              (std::vector<INT32>{1, 0, 0, 1000, 1000, (INT32)table}));

    EXPECT_EQ(Ints(bytes, CUTFILE_DATA_OFFSET + square, 4), (std::vector<INT32>{0, 200, 500, 200}));
    // Band 0: the square (x 0 at y 0) and the segment (x 0 at y 200) keep their order: neither is left of
    // the other; the square's record is first.
    EXPECT_EQ(Ints(bytes, table, 14),
              (std::vector<INT32>{1, 480, 7, 0, 0, 0, 0, -1, (INT32)(480 + square), 2, 0, 200, 0, 0}));
}

TEST(CutDrawOutput, FinishWithoutPaths) {
    struct Case {
        const char* name;
        bool temp;
    };
    for (const Case& c : {Case{"finish", false}, Case{"temporary finish", true}}) {
        CCutDrawOutput out;
        Prepare(out, 0);
        LONG at = 0;
        const std::vector<BYTE> bytes = Job([&](CFile& f) {
            if (c.temp)
                at = out.CutTempFinish(f);
            else
                out.CutFinish(f);
        });
        ASSERT_EQ(bytes.size(), CUTFILE_DATA_OFFSET + 28u) << c.name;
        EXPECT_EQ(Ints(bytes, CUTFILE_DATA_OFFSET, 7), (std::vector<INT32>{-1, 0, 0, 0, 0, 0, 0})) << c.name;
        if (c.temp) {
            EXPECT_EQ(at, CUTFILE_DATA_OFFSET);
            for (size_t i = CUTFILE_PARA_OFFSET + 236; i < CUTFILE_DATA_OFFSET; i++)
                EXPECT_EQ(bytes[i], (BYTE)(i * 7)) << "block left as written, byte " << i;
        } else {
            EXPECT_EQ(Ints(bytes, CUTFILE_PARA_OFFSET + 236, 1)[0], CUTFILE_DATA_OFFSET) << c.name;
        }
    }
}

TEST(CutDrawOutput, StartPointOrder) {
    auto rec = [](int x, int y, int bx, int by) {
        tagCUTSTARTPOINT r{};
        r.x = x, r.y = y, r.nBatchX = bx, r.nBatchY = by;
        return r;
    };
    struct Case {
        const char* name;
        int sort;
        std::vector<tagCUTSTARTPOINT> records;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"bands of 1000 dots, left to right",
         1,
         {rec(50, 1999, 0, 0), rec(10, 1000, 0, 0), rec(0, 2000, 0, 0), rec(5, 0, 0, 0)},
         {3, 1, 0, 2}},
        {"batches never interleave", 1, {rec(50, 0, 0, 0), rec(10, 0, 9, 9), rec(0, 0, 0, 0)}, {2, 0, 1}},
        {"no sorting", 0, {rec(50, 1999, 0, 0), rec(10, 1000, 0, 0), rec(0, 0, 0, 0)}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        CCutStartPointCollect table;
        table.SetOutputSort(c.sort);
        for (size_t i = 0; i < c.records.size(); i++)
            EXPECT_EQ(table.Add(c.records[i]), (int)i) << c.name;
        std::vector<int> order;
        for (int at = table.GetHead(); at >= 0 && order.size() < 10; at = table.GetAt(at).nNext)
            order.push_back(at);
        EXPECT_EQ(order, c.order) << c.name;
        table.RemoveAll();
        EXPECT_EQ(table.GetHead(), -1);
        EXPECT_EQ(table.GetSizes(), 0);
    }
}

} // namespace

namespace {

// A point a whole or half dot from the client origin (at 40 dots a millimetre, 1016 dots an inch) is that
// many dots, a half away from zero, however the origin lies: the move and the change to dots are worked out
// on the decimals of the point, the origin and the resolution (3.7875 - 3.7 in binary is a hair short of
// 3.5 dots).
TEST(CutDrawOutput, PointsOnWholeAndHalfDotsAreThoseDots) {
    for (const double origin : {0.0, 3.7, 12.35, 987.025}) {
        SCOPED_TRACE(origin);
        CCutDrawOutput out;
        Prepare(out, 0);
        out.SetCutterResolutionDPI(1016, 1016);
        out.SetClientOrg(CDPoint(origin, origin));
        int wrong = 0;
        for (long halves = 0; halves <= 16000; halves++) {
            // origin + halves / 80 mm, as the drawing holds it: the double nearest that decimal
            const double at = MovedOnDecimals(origin, (double)halves / 80);
            const CPoint p = out.PPtoCP(CDPoint(at, at));
            const long want = (halves + 1) / 2;
            wrong += p.x != want || p.y != want;
            if ((p.x != want || p.y != want) && wrong < 4)
                ADD_FAILURE() << halves << " half dots: " << p.x << ", " << p.y;
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
