/*
 * Checks that a paint DC and a client DC of the same window draw into one client bitmap that keeps
 * its content between them, and that the window's recorded calls list the drawing in order.
 */
#include "winport.h"

#include <gtest/gtest.h>

namespace {

class PaintedWnd : public CWnd {
public:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        dc.SelectStockObject(BLACK_BRUSH);
        // The right and bottom edges are excluded, so columns 2 to 11 are drawn: (5,5) is black
        // and (12,5) stays white.
        dc.Rectangle(2, 2, 12, 8);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WindowDC, PaintAndClientDCsDrawIntoTheClientBitmap) {
    PaintedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "view", WS_OVERLAPPED, CRect(0, 0, 40, 30), nullptr, 0));
    // Recording has to start before the paint message, or the handler's calls would be missing
    // from the list.
    WindowStartRecording(w.m_hWnd, TRUE);
    w.SendMessage(WM_PAINT, 0, 0);
    CRect client;
    w.GetClientRect(&client);
    HBITMAP bm = GetWindowClientBitmap(w.m_hWnd);
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    GetObject(bm, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, client.Width());
    EXPECT_EQ(info.bmHeight, client.Height());
    {
        CClientDC dc(&w);
        EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 0)); // what the paint handler drew is still there
        EXPECT_EQ(dc.GetPixel(12, 5), RGB(255, 255, 255));
        dc.SetROP2(R2_XORPEN);
        dc.SelectStockObject(WHITE_PEN);
        dc.MoveTo(0, 0);
        dc.LineTo(3, 0);
        // A white pen XORed onto white gives black: 0xFFFFFF ^ 0xFFFFFF = 0.
        EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 0));
    }
    const auto& calls = WindowRecordedCalls(w.m_hWnd);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].name, "Rectangle");
    EXPECT_EQ(calls.back().name, "LineTo");
    EXPECT_EQ(calls.back().rop2, R2_XORPEN);
    w.DestroyWindow();
}

} // namespace
