// What the colour control tests share: a design palette written to block 17, a parent window for the
// controls, and a recording memory DC that an owner-drawn control draws all its items into.
#pragma once

#include "colorlistbox.h"
#include "dialogtestdir.h"

#include <initializer_list>

inline void WritePalette(int count, int current, std::initializer_list<COLORREF> colors) {
    tagDesignPalette palette{};
    palette.nColorNum = count;
    palette.nCurrIndex = current;
    int i = 0;
    for (COLORREF c : colors)
        palette.crColor[i++] = c;
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(WriteSystemPara(file, DESIGN_PALETTE_BLOCK, &palette));
}

inline tagDesignPalette ReadPalette() {
    tagDesignPalette palette{};
    CString file;
    GetSystemParaFileName(file);
    EXPECT_TRUE(ReadSystemPara(file, DESIGN_PALETTE_BLOCK, &palette));
    return palette;
}

// A white memory bitmap with a DC that records every call and draws its pixels too.
class RecordingCanvas {
public:
    RecordingCanvas(int width, int height) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        m_old = m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
        m_dc.StartRecording(TRUE);
    }
    ~RecordingCanvas() { m_dc.SelectObject(m_old); }
    CDC& dc() { return m_dc; }
    HDC handle() { return m_dc.GetSafeHdc(); }
    const std::vector<DcCall>& calls() { return m_dc.GetRecordedCalls(); }
    // The calls of that name, in order.
    std::vector<DcCall> Named(const char* name) {
        std::vector<DcCall> out;
        for (const DcCall& c : calls())
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    bool HasPixelIn(const CRect& r, COLORREF color) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (m_dc.GetPixel(x, y) == color)
                    return true;
        return false;
    }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};

inline std::vector<long> Args(std::initializer_list<long> a) {
    return std::vector<long>(a);
}

class ColorControlTest : public DialogFolderTest {
protected:
    void SetUp() override {
        DialogFolderTest::SetUp();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 400),
                                      nullptr, 0));
    }
    void TearDown() override {
        m_parent.DestroyWindow();
        DialogFolderTest::TearDown();
    }
    CWnd m_parent;
};
