// Painting through the queue, accelerator tables and the keyboard interface of dialogs.
#include "winport.h"

#include <gtest/gtest.h>

namespace {

class Painter : public CWnd {
public:
    int paints = 0;
    afx_msg void OnPaint() {
        // Constructing CPaintDC calls BeginPaint, which marks the window valid; without it
        // WM_PAINT would keep coming and the pump would not become idle.
        CPaintDC dc(this);
        ++paints;
        dc.FillSolidRect(CRect(0, 0, 4, 4), RGB(255, 0, 0));
    }
    afx_msg void OnCommand7() { ++commands; }
    int commands = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Painter, CWnd)
ON_WM_PAINT()
ON_COMMAND(7, &Painter::OnCommand7)
END_MESSAGE_MAP()

TEST(Painting, AnInvalidVisibleWindowIsPaintedOnceWhenTheQueueIsIdle) {
    Painter w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "paint", WS_OVERLAPPED, CRect(0, 0, 20, 20), nullptr, 0));
    winport::PumpUntilIdle();
    EXPECT_EQ(w.paints, 0); // hidden: nothing to paint
    w.ShowWindow(SW_SHOW);
    w.Invalidate();
    // The second call adds to the area already waiting to be painted and does not queue another
    // paint, hence the count of 1 below.
    w.Invalidate();
    winport::PumpUntilIdle();
    EXPECT_EQ(w.paints, 1);
    CClientDC dc(&w);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    w.Invalidate();
    w.UpdateWindow(); // paints at once, without the queue
    EXPECT_EQ(w.paints, 2);
    // UpdateWindow left the window valid, so no paint is waiting for the pump.
    EXPECT_EQ(winport::PumpUntilIdle(), 0);
}

TEST(Accelerators, KeysWithTheirModifiersBecomeCommands) {
    winport::RegisterAccelerators(129, {{FVIRTKEY, VK_LEFT, 32771},
                                        {FVIRTKEY | FCONTROL | FSHIFT, VK_TAB, 32774},
                                        {FVIRTKEY | FCONTROL, VK_TAB, 32777},
                                        {FVIRTKEY, VK_TAB, 32781}});
    HACCEL table = LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(129));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(130)), nullptr);

    struct Recorder : CWnd {
        UINT last = 0;
        // Overriding OnCommand catches the command before a message map is searched; the low word
        // of wParam is the command id.
        BOOL OnCommand(WPARAM wParam, LPARAM) override {
            last = LOWORD(wParam);
            return TRUE;
        }
    } target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, "keys", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    struct Case {
        UINT vk;
        std::vector<int> held;
        UINT command; // 0: not translated
    } cases[] = {
        {VK_LEFT, {}, 32771},
        {VK_TAB, {}, 32781},
        {VK_TAB, {VK_CONTROL}, 32777},
        {VK_TAB, {VK_CONTROL, VK_SHIFT}, 32774},
        {VK_TAB, {VK_SHIFT}, 0}, // Shift+Tab is not in this table
        {VK_RIGHT, {}, 0},
    };
    for (const Case& c : cases) {
        // The modifiers are read from the key state, not from the message, so they are pressed
        // before the call and released after it; one left down would change the next case.
        for (int k : c.held)
            winport::user::SetKeyState(k, true);
        target.last = 0;
        MSG msg{target.m_hWnd, WM_KEYDOWN, c.vk, 0, 0, {0, 0}};
        // Modifiers must match exactly: Ctrl+Shift+Tab gives 32774 and not the 32777 of Ctrl+Tab.
        // The command has already run when the call returns, so last can be read at once.
        EXPECT_EQ(TranslateAccelerator(target.m_hWnd, table, &msg), c.command ? 1 : 0) << c.vk;
        EXPECT_EQ(target.last, c.command) << c.vk;
        for (int k : c.held)
            winport::user::SetKeyState(k, false);
    }
}

} // namespace
