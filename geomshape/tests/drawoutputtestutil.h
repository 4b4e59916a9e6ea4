// A drawing context over a recording memory DC, for the drawing tests.
#pragma once

#include "drawoutput.h"
#include "ringarray.h"
#include "winport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drawtest {

inline const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A white 32-bit surface with a memory DC that records the calls it gets.
struct Surface {
    CDC dc;
    CBitmap bm;
    CBitmap* old = nullptr;
    int w, h;
    Surface(int width = 200, int height = 200) : w(width), h(height) {
        dc.CreateCompatibleDC(nullptr);
        bm.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bm);
        dc.FillSolidRect(0, 0, w, h, kWhite);
        dc.StartRecording(TRUE);
    }
    ~Surface() { dc.SelectObject(old); }
    const std::vector<DcCall>& Calls() const { return dc.GetRecordedCalls(); }
    // The names of the recorded calls, space-separated.
    std::string Names() const {
        std::string s;
        for (const DcCall& c : Calls())
            s += (s.empty() ? "" : " ") + c.name;
        return s;
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += dc.GetPixel(x, y) == c;
        return n;
    }
};

// One millimetre is one pixel at scale 1 (device 100 mm over 100 pixels), Y direction 1, origin (0, 0).
inline void SetUnitMapping(CDrawOutput& out, double scale = 1.0) {
    out.SetDeviceRes(100, 100);
    out.SetShowScale(scale);
    out.SetYAxisDrct(1);
    out.SetClientOrg(CDPoint(0, 0));
}

// A drawing context whose flag bitmap holds three 8 x 8 cells, each all white, so that a handle inverts an
// 8 x 8 block of a white surface.
struct FlaggedOutput {
    CDrawOutput out;
    explicit FlaggedOutput(double scale) {
        SetUnitMapping(out, scale);
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        out.GetFlagBmp()->CreateBitmap(24, 8, 1, 32, nullptr);
        CBitmap* old = mem.SelectObject(out.GetFlagBmp());
        mem.FillSolidRect(0, 0, 24, 8, kWhite);
        mem.SelectObject(old);
    }
};

// "x,y x,y ..." of a point list.
inline std::string Pts(const std::vector<POINT>& pts) {
    std::string s;
    for (const POINT& p : pts)
        s += (s.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
    return s;
}

// "MoveTo x,y LineTo x,y ..." of the recorded MoveTo and LineTo calls.
inline std::string Strokes(const std::vector<DcCall>& calls) {
    std::string s;
    for (const DcCall& c : calls)
        if ((c.name == "MoveTo" || c.name == "LineTo") && c.args.size() >= 2)
            s += (s.empty() ? "" : " ") + std::string(c.name == "MoveTo" ? "M" : "L") +
                 std::to_string(c.args[0]) + "," + std::to_string(c.args[1]);
    return s;
}

} // namespace drawtest
