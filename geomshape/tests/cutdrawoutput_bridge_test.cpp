// Bridges and knife engraving of the cutter output writer: bridge splitting by count and by spacing, and
// the depth passes written by GraveOut.
#include "cutdrawoutput.h"
#include "ringarray.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

tagGRAVEKNIFESTYLE Style(int mode, double countOrSpace, double length, double depth) {
    tagGRAVEKNIFESTYLE s;
    std::memset(&s, 0, sizeof s);
    s.nBridgeMode = (BYTE)mode;
    if (mode == 1)
        s.nBridgeNum = (INT32)countOrSpace;
    else
        s.fBridgeSpace = (float)countOrSpace;
    s.fBridgeLen = (float)length;
    s.fBridgeDepth = (float)depth;
    return s;
}

void Line(CFigureArray& figs, double x0, double x1) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = CDPoint(x0, 0), f.pt[3] = CDPoint(x1, 0);
    figs.Add(f);
}

TEST(CutDrawOutputBridge, PointListsWithBridges) {
    struct Case {
        const char* name;
        tagGRAVEKNIFESTYLE style;
        std::vector<C3DDPoint> want;
    };
    const Case cases[] = {
        {"no bridges", Style(0, 0, 10, -1), {{0, 0, 5}, {100, 0, 5}}},
        {"count 0 counts as 1", Style(1, 0, 10, -1), {{0, 0, 5}, {90, 0, 5}, {90, 0, -1}, {100, 0, -1}}},
        {"two bridges",
         Style(1, 2, 10, -1),
         {{0, 0, 5},
          {40, 0, 5},
          {40, 0, -1},
          {50, 0, -1},
          {50, 0, 5},
          {90, 0, 5},
          {90, 0, -1},
          {100, 0, -1}}},
        {"spacing longer than the contour", Style(2, 95, 10, -1), {{0, 0, 5}, {100, 0, 5}}},
        {"bridge depth held at the limit",
         Style(1, 1, 10, 9),
         {{0, 0, 5}, {90, 0, 5}, {90, 0, 6}, {100, 0, 6}}},
    };
    for (const Case& c : cases) {
        CFigureArray figs;
        Line(figs, 0, 30);
        Line(figs, 30, 100);
        CArray<C3DDPoint, C3DDPoint&> out;
        Get3DLinePointArray(out, figs, 0.01, 0, 0, c.style, 5, 6);
        ASSERT_EQ(out.GetSize(), (INT_PTR)c.want.size()) << c.name;
        for (size_t i = 0; i < c.want.size(); i++) {
            EXPECT_NEAR(out[(INT_PTR)i].x, c.want[i].x, 1e-6) << c.name << " " << i;
            EXPECT_NEAR(out[(INT_PTR)i].y, c.want[i].y, 1e-6) << c.name << " " << i;
            EXPECT_EQ(out[(INT_PTR)i].z, c.want[i].z) << c.name << " " << i;
        }
    }
}

TEST(CutDrawOutputBridge, GravePassesAlternateOnOpenContours) {
    CCutDrawOutput out;
    out.SetDrawStatus(2);
    out.SetCutterResolutionDPI(254, 254); // 10 dots per mm
    out.SetClientOrg(CDPoint(0, 0));
    CRingArray rings;
    CDPointArray pts;
    pts.Add(CDPoint(0, 0));
    pts.Add(CDPoint(10, 0));
    rings.AddNewRing(pts);
    tagGRAVEKNIFESTYLE style = Style(1, 0, 0, 0); // bridge count 0 is stored back as 1
    const std::string path = archive_io::ScratchPath();
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        out.GraveOut(file, nullptr, CDRect(-100, -100, 100, 100), 10, 3, 2, rings, style, 0, 0);
    }
    const std::vector<BYTE> bytes = archive_io::ReadAll(path);
    std::remove(path.c_str());
    EXPECT_EQ(style.nBridgeNum, 1);
    const std::vector<INT32> want = {8, 0, 0, 3,   100, 0, 3,   100, 0,  6, 0, 0, 6,
                                     0, 0, 9, 100, 0,   9, 100, 0,   10, 0, 0, 10};
    ASSERT_EQ(bytes.size(), want.size() * 4);
    std::vector<INT32> got(want.size());
    std::memcpy(got.data(), bytes.data(), bytes.size());
    EXPECT_EQ(got, want);
}

} // namespace
