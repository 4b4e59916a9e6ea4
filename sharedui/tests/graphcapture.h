// Draws a graph into a white bitmap, keeps it as a PNG in the test output folder and returns the texts
// the drawing wrote, in order.
#pragma once

#include "winport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline std::vector<std::string> CaptureGraphTexts(const std::function<void(CDC&, CRect)>& draw,
                                                  const std::string& png, int w = 300, int h = 220) {
    CDC mem;
    EXPECT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateBitmap(w, h, 1, 32, nullptr));
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    mem.StartRecording();
    draw(mem, CRect(0, 0, w, h));
    std::vector<std::string> texts;
    for (const DcCall& call : mem.GetRecordedCalls())
        if (!call.text.empty())
            texts.push_back(call.text);
    mem.StopRecording();
    SaveDCPng(mem.m_hDC, (::testing::TempDir() + png).c_str());
    mem.SelectObject(old);
    return texts;
}
