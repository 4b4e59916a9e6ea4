// Carving simulation: templates, stamps, sweeps, clipping, copies and drawing.
#include "toolfolder.h"
#include "winport/diblimits.h"

#include <cmath>

namespace {

// Opens the template and the picture bytes to the tests.
class Carver : public CStimulate3D {
public:
    using CStimulate3D::CStimulate3D;
    using CStimulate3D::GetTempValue;
    using CStimulate3D::SetDibData;

    // The picture byte at this column and row (row 0 is the first stored row: the top of the work).
    int Pixel(int column, int row) {
        LPVOID locked = GlobalLock(GetDestDIB());
        const int stride = ((int)DIBWidth(locked) + 3) / 4 * 4;
        const int value = FindDIBBits(locked)[row * stride + column];
        GlobalUnlock(GetDestDIB());
        return value;
    }
    // Columns of this row whose byte is not 0.
    std::vector<int> MarkedColumns(int row) {
        std::vector<int> out;
        LPVOID locked = GlobalLock(GetDestDIB());
        for (int x = 0; x < (int)DIBWidth(locked); ++x)
            if (Pixel(x, row))
                out.push_back(x);
        GlobalUnlock(GetDestDIB());
        return out;
    }
    std::vector<BYTE> Bytes() {
        BYTE* p = static_cast<BYTE*>(GlobalLock(GetDestDIB()));
        std::vector<BYTE> out(p, p + GlobalSize(GetDestDIB()));
        GlobalUnlock(GetDestDIB());
        return out;
    }
};

CDRect Work(double right = 10, double bottom = 10) {
    return CDRect(0, 0, right, bottom);
}

TEST(CarvingTemplate, FlatAndBallTemplates) {
    CDRect work = Work();
    tagTOOLPARA flat = MakeTool("flat", TOOL_SHAPE_FLAT, 1);
    Carver f(0.1, work, flat, 2, 0);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            const bool inside = std::hypot(i - 5, j - 5) * 0.1 <= 0.5;
            ASSERT_EQ(f.GetTempValue(i, j), inside ? 255 : 0) << i << "," << j;
        }
    EXPECT_EQ(f.GetTempValue(11, 5), 0); // outside the 11 x 11 template

    tagTOOLPARA ball = MakeTool("ball", TOOL_SHAPE_BALL, 2, 0, 1);
    Carver b(0.1, work, ball, 1, 0);
    EXPECT_EQ(b.GetTempValue(10, 10), 255);
    EXPECT_EQ(b.GetTempValue(10, 19), 111); // 0.9 from the centre: g = 1 - sqrt(1 - 0.81)
    EXPECT_EQ(b.GetTempValue(10, 20), 0);   // the rim: the ball reaches radius 1 at its full height
    EXPECT_EQ(b.GetTempValue(20, 20), 0);
    EXPECT_EQ(b.GetTempValue(0, 10), 0);

    // A unit length or maximum height of 0 or less leaves no template.
    for (auto [unit, height] : {std::pair{0.0, 1.0}, {-0.1, 1.0}, {0.1, 0.0}, {0.1, -2.0}}) {
        Carver none;
        none.SetUnitLength(unit);
        EXPECT_EQ(none.CreateTempbyTool(ball, height), 0) << unit << " " << height;
        EXPECT_EQ(none.GetTempValue(0, 0), 0);
    }
    // A second template replaces the first.
    EXPECT_EQ(b.CreateTempbyTool(flat, 2), 1);
    EXPECT_EQ(b.GetTempValue(5, 5), 255);
    EXPECT_EQ(b.GetTempValue(10, 10), 0);
}

// A one-cell tool marks exactly the cells where it is stamped.
TEST(CarvingSweep, StampsOnTheGridLinesBetweenTheEnds) {
    CDRect work = Work();
    tagTOOLPARA pin = MakeTool("pin", TOOL_SHAPE_FLAT, 0.05);
    Carver c(0.1, work, pin, 2, 0);
    c.StartDraw();
    EXPECT_EQ(c.AddLines(C3DDPoint(0.05, 5, 1), C3DDPoint(0.95, 5, 1)), 1);
    EXPECT_EQ(c.MarkedColumns(50), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(c.Pixel(5, 50), 128); // 1 mm of 2 mm: 127.5 rounded
    // Reversed ends and a walk along y.
    EXPECT_EQ(c.AddLines(C3DDPoint(3, 0.95, 2), C3DDPoint(3, 0.05, 2)), 1);
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(c.Pixel(30, row), 255) << row;
    EXPECT_EQ(c.Pixel(30, 0), 0);
    EXPECT_EQ(c.Pixel(30, 10), 0);
    // A segment between two grid lines makes no stamp.
    const std::vector<BYTE> before = c.Bytes();
    EXPECT_EQ(c.AddLines(C3DDPoint(6.01, 7, 1), C3DDPoint(6.09, 7, 1)), 1);
    EXPECT_TRUE(c.Bytes() == before);
    c.EndDraw();
}

TEST(CarvingSweep, PlungeStampsOnceAtTheDeeperEnd) {
    CDRect work = Work();
    tagTOOLPARA flat = MakeTool("flat", TOOL_SHAPE_FLAT, 1);
    for (auto [z1, z2] : {std::pair{0.0, 1.0}, {1.0, 0.0}}) {
        Carver c(0.1, work, flat, 2, 0);
        c.StartDraw();
        EXPECT_EQ(c.AddLines(C3DDPoint(5, 5, z1), C3DDPoint(5, 5, z2)), 1);
        EXPECT_EQ(c.Pixel(50, 50), 128);
        EXPECT_EQ(c.Pixel(55, 50), 128);
        EXPECT_EQ(c.Pixel(56, 50), 0);
        c.EndDraw();
    }
}

// A V-cone stamped at level 1 marks only the template's centre, so the stamps show as single cells.
TEST(CarvingSweep, LargeTemplatesAreStampedOnFewerGridLines) {
    const struct {
        double height;
        int size;
        std::vector<int> columns;
    } cases[] = {
        {1.5, 31, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {1.6, 33, {10, 12, 14, 16, 18, 20}},
        {3.2, 65, {10, 13, 16, 19}},
    };
    for (const auto& k : cases) {
        CDRect work = Work();
        tagTOOLPARA vcone = MakeTool("v", TOOL_SHAPE_VCONE, 100, 0, 0, 45);
        Carver c(0.1, work, vcone, k.height, 0);
        EXPECT_EQ(c.GetTempValue(k.size - 1, k.size / 2), 0) << k.size;
        EXPECT_GT(c.GetTempValue(k.size / 2, k.size / 2), 254) << k.size;
        c.StartDraw();
        c.AddLines(C3DDPoint(1, 5, k.height / 255), C3DDPoint(2, 5, k.height / 255));
        EXPECT_EQ(c.MarkedColumns(50), k.columns) << k.size;
        c.EndDraw();
    }
}

TEST(CarvingSweep, OutsideTwiceAndOutOfOrder) {
    CDRect work = Work();
    tagTOOLPARA ball = MakeTool("ball", TOOL_SHAPE_BALL, 2, 0, 1);
    Carver c(0.1, work, ball, 1, RGB(90, 60, 30));
    // Outside StartDraw/EndDraw nothing is written.
    EXPECT_EQ(c.AddLines(C3DDPoint(1, 1, 1), C3DDPoint(9, 9, 1)), 0);
    c.StartDraw();
    const std::vector<BYTE> blank = c.Bytes();
    const struct {
        C3DDPoint a, b;
    } outside[] = {
        {C3DDPoint(-5, 2, 1), C3DDPoint(-1.1, 8, 1)}, // left of the clip rectangle (show widened by 1)
        {C3DDPoint(11.2, 2, 1), C3DDPoint(20, 8, 1)},
        {C3DDPoint(2, -3, 1), C3DDPoint(8, -1.01, 1)},
        {C3DDPoint(2, 11.5, 1), C3DDPoint(2, 11.5, 1)},
        {C3DDPoint(-3, 10, 1), C3DDPoint(8, 21, 1)}, // a diagonal whose box overlaps but which misses
    };
    for (const auto& o : outside) {
        EXPECT_EQ(c.AddLines(o.a, o.b), 0);
        EXPECT_TRUE(c.Bytes() == blank) << o.a.x;
    }
    // Just outside the picture but within the tool's reach: cuts into the edge.
    EXPECT_EQ(c.AddLines(C3DDPoint(-0.5, 2, 1), C3DDPoint(-0.5, 8, 1)), 1);
    EXPECT_GT(c.Pixel(0, 50), 0);
    // Depths beyond the maximum height stay at 255.
    c.AddLines(C3DDPoint(5, 5, 0), C3DDPoint(5, 5, 3));
    EXPECT_EQ(c.Pixel(50, 50), 255);
    EXPECT_EQ(c.Pixel(59, 50), 111);
    c.AddLines(C3DDPoint(2, 2, 0.2), C3DDPoint(8, 3, 0.7));
    const std::vector<BYTE> once = c.Bytes();
    c.AddLines(C3DDPoint(2, 2, 0.2), C3DDPoint(8, 3, 0.7));
    EXPECT_TRUE(c.Bytes() == once);
    c.EndDraw();
    EXPECT_EQ(c.AddLines(C3DDPoint(2, 2, 0.2), C3DDPoint(8, 3, 0.7)), 0);

    // Without a picture.
    Carver none;
    none.StartDraw();
    EXPECT_EQ(none.AddLines(C3DDPoint(1, 1, 1), C3DDPoint(2, 2, 1)), 0);
    none.EndDraw();
}

TEST(CarvingClip, SegmentsClippedWithTheirDepths) {
    const struct {
        const char* name;
        C3DDPoint a, b;
        int result;
        C3DDPoint wantA, wantB;
    } cases[] = {
        {"inside", {1, 1, 0}, {9, 2, 4}, 1, {1, 1, 0}, {9, 2, 4}},
        {"across x", {-10, 5, 0}, {20, 5, 3}, 1, {0, 5, 1}, {10, 5, 2}},
        {"across y", {5, -10, 0}, {5, 20, 3}, 1, {5, 0, 1}, {5, 10, 2}},
        {"outside", {11, 1, 0}, {20, 9, 1}, 0, {11, 1, 0}, {20, 9, 1}},
        {"point inside", {3, 3, 1}, {3, 3, 2}, 1, {3, 3, 1}, {3, 3, 2}},
        {"point on the edge", {10, 3, 1}, {10, 3, 2}, 1, {10, 3, 1}, {10, 3, 2}},
        {"box overlaps, segment misses", {-5, 8, 0}, {8, 21, 1}, 0, {-5, 8, 0}, {8, 21, 1}},
    };
    for (const auto& c : cases) {
        CDRect rect = Work();
        C3DDPoint a = c.a, b = c.b;
        EXPECT_EQ(Get3DLineClip(rect, a, b), c.result) << c.name;
        EXPECT_TRUE(a == c.wantA && b == c.wantB)
            << c.name << ": " << a.x << "," << a.y << "," << a.z << " " << b.x << "," << b.y << "," << b.z;
    }
}

// Copies own their picture and template; destroying either first leaves the other whole.
TEST(CarvingObject, CopiesAreIndependent) {
    CDRect work = Work();
    tagTOOLPARA flat = MakeTool("flat", TOOL_SHAPE_FLAT, 1);
    auto* source = new Carver(0.1, work, flat, 2, 0);
    source->StartDraw();
    source->AddLines(C3DDPoint(2, 2, 1), C3DDPoint(2, 2, 1));
    auto* copy = new Carver(*source);
    EXPECT_NE(copy->GetDestDIB(), source->GetDestDIB());
    EXPECT_EQ(copy->AddLines(C3DDPoint(5, 5, 2), C3DDPoint(5, 5, 2)), 0); // not drawing until its StartDraw
    delete copy;
    EXPECT_EQ(source->Pixel(20, 20), 128);
    source->EndDraw();

    Carver assigned;
    assigned = *source;
    delete source;
    EXPECT_EQ(assigned.Pixel(20, 20), 128);
    EXPECT_EQ(assigned.GetTempValue(5, 5), 255);
    assigned.StartDraw();
    EXPECT_EQ(assigned.AddLines(C3DDPoint(7, 7, 2), C3DDPoint(7, 7, 2)), 1);
    assigned.EndDraw();
    EXPECT_EQ(assigned.Pixel(70, 70), 255);
    Carver& same = assigned; // assigning the object to itself keeps its picture
    assigned = same;
    EXPECT_EQ(assigned.Pixel(70, 70), 255);

    // A second show rectangle replaces the picture; a kept picture outlives the object.
    CDRect smaller = Work(5, 5);
    assigned.SetShowRect(smaller);
    EXPECT_EQ(DIBWidth(GlobalLock(assigned.GetDestDIB())), 50u);
    GlobalUnlock(assigned.GetDestDIB());
    HDIB kept = nullptr;
    {
        Carver owner(0.1, work, flat, 2, 0);
        owner.SetKeepDIB(1);
        kept = owner.GetDestDIB();
    }
    EXPECT_EQ(DIBWidth(GlobalLock(kept)), 100u);
    GlobalUnlock(kept);
    GlobalFree(kept);
}

// The paint picture keeps to the layer's limit of how large a picture may be: at the limit it is made and
// carved; one pixel past it there is no picture, and carving, copying and drawing write nothing.
TEST(CarvingObject, APictureUpToTheLimitIsCarvedAndOnePastItIsNotMade) {
    CDRect work = Work(10, 5); // 100 x 50 pixels at 0.1 mm
    tagTOOLPARA flat = MakeTool("flat", TOOL_SHAPE_FLAT, 1);
    const DibLimits machine = MachineDibLimits();
    {
        const ScopedDibLimits limits(DibLimits{5000, machine.bytes});
        Carver at(0.1, work, flat, 2, 0);
        ASSERT_NE(at.GetDestDIB(), nullptr);
        at.StartDraw();
        EXPECT_EQ(at.AddLines(C3DDPoint(2, 2, 1), C3DDPoint(2, 2, 1)), 1);
        at.EndDraw();
        EXPECT_EQ(at.Pixel(20, 20), 128);
    }
    const ScopedDibLimits limits(DibLimits{4999, machine.bytes});
    Carver past(0.1, work, flat, 2, 0);
    EXPECT_EQ(past.GetDestDIB(), nullptr);
    past.StartDraw();
    EXPECT_EQ(past.AddLines(C3DDPoint(2, 2, 1), C3DDPoint(2, 2, 1)), 0);
    past.EndDraw();
    Carver copy(past);
    EXPECT_EQ(copy.GetDestDIB(), nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    past.Draw(&dc, 0, 0);
}

TEST(CarvingObject, DrawPaintsThePictureUnscaled) {
    CDRect work = Work(1, 1);
    tagTOOLPARA pin = MakeTool("pin", TOOL_SHAPE_FLAT, 0.05);
    Carver c(0.1, work, pin, 1, RGB(0, 0, 200));
    c.StartDraw();
    c.AddLines(C3DDPoint(0.3, 0.2, 1), C3DDPoint(0.3, 0.2, 1));
    c.EndDraw();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(30, 30, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, 30, 30, RGB(1, 2, 3));
    c.Draw(&dc, 5, 7);
    EXPECT_EQ(dc.GetPixel(4, 7), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(5, 7), RGB(0, 0, 200));
    EXPECT_EQ(dc.GetPixel(14, 16), RGB(0, 0, 200));
    EXPECT_EQ(dc.GetPixel(15, 17), RGB(1, 2, 3));
    // Row 2 of the picture (y = 0.2) is stored third from the bottom of the bottom-up picture.
    EXPECT_EQ(dc.GetPixel(5 + 3, 7 + 10 - 1 - 2), RGB(255, 255, 255));
    dc.SelectObject(old);
    Carver none;
    none.Draw(&dc, 0, 0);
}

} // namespace
