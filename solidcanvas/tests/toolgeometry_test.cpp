// Tool geometry: widths at depths, tip widths, the inverse, and the comparison of tools.
#include "toolfolder.h"

#include <cmath>

namespace {

// Half-width gained per unit of depth on the 30-degree cones below, about 0.577.
const double kTan30 = std::tan(30 * TOOL_DEG_TO_RAD);

// The first table goes from depth to half-width, the second from half-width back to depth.
// MakeTool takes full widths, so a top width of 6 appears in the tables as 3.
TEST(ToolGeometry, HalfWidthAtDepthAndBack) {
    tagTOOLPARA vcone = MakeTool("v", TOOL_SHAPE_VCONE, 6, 0.2, 0, 30);
    tagTOOLPARA flat = MakeTool("f", TOOL_SHAPE_FLAT, 4);
    tagTOOLPARA ball = MakeTool("b", TOOL_SHAPE_BALL, 2, 0, 1);
    // The flat tip's half-width is 6 / 2 - 1 = 2; the corner of radius 1 then reaches the full 3
    // at depth 1.
    tagTOOLPARA bull = MakeTool("n", TOOL_SHAPE_BULLNOSE, 6, 0, 1);
    // Three zones: a flat tip of half-width 0.2, a round that ends at depth 0.5 with half-width
    // 0.7, then the flank. At depth 1.5 the flank has run for 1, giving 0.7 + 0.577 = 1.277.
    tagTOOLPARA tipped = MakeTool("t", TOOL_SHAPE_TIPPEDCONE, 6, 0.4, 0.5, 30);
    tagTOOLPARA unknown = MakeTool("u", 9, 5, 1, 1, 30);
    // Half-width grows from 0.1 to 3, so the cone ends at 2.9 / 0.577, about 5.02.
    const double full = 2.9 / kTan30; // the V-cone's cone height
    const struct {
        const char* name;
        tagTOOLPARA* tool;
        double h, half;
    } cases[] = {
        {"V-cone at the tip", &vcone, 0, 0.1},
        {"V-cone on the flank", &vcone, 1, 0.1 + kTan30},
        {"V-cone just before full width", &vcone, full - 0.001, 0.1 + (full - 0.001) * kTan30},
        {"V-cone at full width", &vcone, full, 3},
        {"V-cone below the cone", &vcone, 10, 3},
        {"flat", &flat, 0.5, 2},
        {"ball at the tip", &ball, 0, 0},
        {"ball on its curve", &ball, 0.1, std::sqrt(1 - 0.81)},
        {"ball at full width", &ball, 1, 1},
        {"bull-nose at the tip", &bull, 0, 2},
        {"bull-nose on the corner", &bull, 0.5, 2 + std::sqrt(1 - 0.25)},
        {"bull-nose at R", &bull, 1, 3},
        {"bull-nose deeper", &bull, 3, 3},
        {"tipped cone on the round", &tipped, 0.25, 0.2 + std::sqrt(0.25 - 0.0625)},
        {"tipped cone on the flank", &tipped, 1.5, 0.2 + 0.5 + 1 * kTan30},
        {"tipped cone full", &tipped, 20, 3},
        {"unknown shape measured flat", &unknown, 1, 2.5},
        {"ball above its tip: root of a negative gives T", &ball, -1, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GetToolTopWidthByHeight(*c.tool, c.h), c.half, 1e-9) << c.name;

    // The inverse.
    const struct {
        const char* name;
        tagTOOLPARA* tool;
        // Here w is the half-width given and h the depth expected. A width inside the flat tip
        // gives depth 0, and one beyond the bull-nose's full width stops at its corner radius.
        double w, h;
    } back[] = {
        {"V-cone at full width", &vcone, 3, full},
        {"V-cone on the flank", &vcone, 1.1, 1 / kTan30},
        {"V-cone inside the tip", &vcone, 0.05, 0},
        {"flat", &flat, 1, 0},
        {"ball", &ball, std::sqrt(1 - 0.81), 0.1},
        {"ball at full width", &ball, 1, 1},
        {"bull-nose on the flat", &bull, 1.5, 0},
        {"bull-nose on the corner", &bull, 2 + std::sqrt(0.75), 0.5},
        {"bull-nose beyond", &bull, 3.5, 1},
        {"tipped cone in the tip", &tipped, 0.1, 0},
        {"tipped cone on the round", &tipped, 0.2 + std::sqrt(0.1875), 0.25},
        {"tipped cone on the flank", &tipped, 0.7 + kTan30, 1.5},
        {"tipped cone at full width", &tipped, 3, 0.5 + 2.3 / kTan30},
        {"unknown shape measured flat", &unknown, 1, 0},
    };
    for (const auto& c : back)
        EXPECT_NEAR(ChangeToolWidthToHeight(*c.tool, c.w), c.h, 1e-9) << c.name;

    // With angle 0 the tangent is 0, so the flank has no slope to divide by. A width past the tip
    // then gives 0 for the V-cone and, below, the end of the round, 0.5, for the tipped cone.
    tagTOOLPARA upright = MakeTool("v0", TOOL_SHAPE_VCONE, 6, 0.2, 0, 0);
    EXPECT_EQ(ChangeToolWidthToHeight(upright, 2), 0);
    tagTOOLPARA uprightTip = MakeTool("t0", TOOL_SHAPE_TIPPEDCONE, 6, 0.4, 0.5, 0);
    EXPECT_EQ(ChangeToolWidthToHeight(uprightTip, 2), 0.5);
}

TEST(ToolGeometry, TipWidths) {
    const struct {
        tagTOOLPARA tool;
        // A bull-nose's tip is its top width less twice the radius: 6 - 2 = 4. Where no flat is
        // left, as on a ball, a sharp V-cone or a bull-nose with 2 - 2 = 0, 0.1 is expected
        // instead of zero.
        double tip;
    } cases[] = {
        {MakeTool("ball", TOOL_SHAPE_BALL, 2, 0, 1), 0.1},
        {MakeTool("big ball", TOOL_SHAPE_BALL, 20, 0, 10), 0.1},
        {MakeTool("V-cone", TOOL_SHAPE_VCONE, 6, 0.2, 0, 30), 0.2},
        {MakeTool("sharp V-cone", TOOL_SHAPE_VCONE, 6, 0, 0, 30), 0.1},
        {MakeTool("flat", TOOL_SHAPE_FLAT, 3), 3},
        {MakeTool("bull-nose", TOOL_SHAPE_BULLNOSE, 6, 0, 1), 4},
        {MakeTool("full round bull-nose", TOOL_SHAPE_BULLNOSE, 2, 0, 1), 0.1},
        {MakeTool("tipped cone", TOOL_SHAPE_TIPPEDCONE, 6, 0.4, 0.5, 30), 0.4},
        {MakeTool("unknown", -1, 7), 7},
    };
    // The second argument is 123 for every row, so no expected tip width depends on it. Copying
    // the row gives the call a non-const tool from the const table.
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(GetToolBottomWidth(c.tool, 123), c.tip) << c.tool.szName;
}

// Tools count as the same when the values their shape uses agree; name and id play no part.
TEST(ToolGeometry, SameTool) {
    const tagTOOLPARA v = MakeTool("one", TOOL_SHAPE_VCONE, 6, 0.2, 0, 30);
    const tagTOOLPARA tip = MakeTool("tip", TOOL_SHAPE_TIPPEDCONE, 6, 0.2, 0.5, 30);
    // Takes the tool by value, so each row changes one copy and the shared v and tip stay as they
    // are.
    auto with = [](tagTOOLPARA t, auto change) {
        change(t);
        return t;
    };
    const struct {
        const char* name;
        tagTOOLPARA a, b;
        int same;
    } cases[] = {
        {"names differ", v,
         with(v,
              [](tagTOOLPARA& t) {
                  std::strcpy(t.szName, "two");
                  t.nID = 9;
              }),
         1},
        {"unused radius differs", v, with(v, [](tagTOOLPARA& t) { t.dRadius = 5; }), 1},
        {"angle differs", v, with(v, [](tagTOOLPARA& t) { t.dAngle = 45; }), 0},
        {"shape differs", v, with(v, [](tagTOOLPARA& t) { t.nToolType = TOOL_SHAPE_TIPPEDCONE; }), 0},
        {"tipped radii 0.00002 apart", tip, with(tip, [](tagTOOLPARA& t) { t.dRadius += 0.00002; }), 0},
        {"tipped radii 0.000005 apart", tip, with(tip, [](tagTOOLPARA& t) { t.dRadius += 0.000005; }), 1},
        {"flat ignores B", MakeTool("f", 1, 3, 1), MakeTool("g", 1, 3, 2), 1},
        {"ball compares R", MakeTool("b", 2, 3, 0, 1.5), MakeTool("c", 2, 3, 0, 1.4), 0},
    };
    for (auto c : cases)
        EXPECT_EQ(IsSameToolPara(c.a, c.b), c.same) << c.name;

    CArray<tagTOOLPARA, tagTOOLPARA&> list;
    // The list's argument type is a non-const reference, so the const v is copied before it can be
    // added.
    tagTOOLPARA a = v, b = MakeTool("flat", 1, 3);
    list.Add(a);
    list.Add(b);
    tagTOOLPARA renamed = with(v, [](tagTOOLPARA& t) { std::strcpy(t.szName, "renamed"); });
    tagTOOLPARA other = with(v, [](tagTOOLPARA& t) { t.dTopWidth = 8; });
    // A new name alone does not make a tool new, while the changed top width of 8 matches neither
    // entry.
    EXPECT_EQ(IsNewToolPara(list, renamed), 0);
    EXPECT_EQ(IsNewToolPara(list, other), 1);
}

} // namespace
