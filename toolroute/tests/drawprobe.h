// A recording memory DC with a drawing context of 4 pixels a millimetre (y downwards, origin at
// (-5, -5) mm) and a colour set whose ring entries 2, 3 and 5 are green, blue and yellow.
#pragma once

#include "colormanage.h"
#include "drawoutput.h"
#include "winport.h"

#include <memory>
#include <string>
#include <vector>

namespace pathtest {

struct DrawProbe {
    CDC dc;
    CBitmap bm;
    CBitmap* old = nullptr;
    CDrawOutput out;
    tagCOLORSET set{};
    tagDesignPalette palette{};
    std::unique_ptr<CColorManage> colours;

    DrawProbe(int width, int height) {
        dc.CreateCompatibleDC(nullptr);
        bm.CreateBitmap(width, height, 1, 32, nullptr);
        old = dc.SelectObject(&bm);
        out.SetDeviceRes(100, 400);
        out.SetShowScale(1);
        out.SetYAxisDrct(1);
        out.SetClientOrg(CDPoint(-5, -5));
        set.crColor[2] = RGB(0, 255, 0);
        set.crColor[3] = RGB(0, 0, 255);
        set.crColor[5] = RGB(255, 255, 0);
        colours = std::make_unique<CColorManage>(set, palette);
        dc.StartRecording(TRUE);
    }
    ~DrawProbe() { dc.SelectObject(old); }
    DrawProbe(const DrawProbe&) = delete;
    DrawProbe& operator=(const DrawProbe&) = delete;

    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const DcCall& c : dc.GetRecordedCalls())
            if (c.name == "TextOut")
                texts.push_back(c.text);
        return texts;
    }
    // Polylines and lines drawn with a pen of the colour.
    int StrokesIn(COLORREF colour) {
        int n = 0;
        for (const DcCall& c : dc.GetRecordedCalls())
            n += (c.name.rfind("Poly", 0) == 0 || c.name == "LineTo") && c.pen.lopnColor == colour;
        return n;
    }
    int Lines() {
        int n = 0;
        for (const DcCall& c : dc.GetRecordedCalls())
            n += c.name.rfind("Poly", 0) == 0 || c.name == "LineTo";
        return n;
    }
};

} // namespace pathtest
