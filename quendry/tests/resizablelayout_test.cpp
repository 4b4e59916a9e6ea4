/*
 * Checks how CRSLayout places child windows when their parent changes size, by running it on real
 * windows and comparing the resulting rectangles and move flags. A test creates a LayoutWnd, adds
 * children, registers them with anchors, resizes the parent and then calls LayoutControls itself.
 * Margins are taken at registration, so children must be registered at the original size, before
 * Resize. Most checks read the children's screen rectangles, while MoveRecorder catches the SWP
 * flags a child receives. The later tests cover callback entries, failed registration, margin
 * shifts, the choices made by window class and style, and the clipping of a DC.
 */
#include "common/resizablelayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A top-level window that lays out its own children, as every station window does.
class LayoutWnd : public CWnd, public CRSLayout {
public:
    // The expectations use w and h as the client size and compare screen rectangles with client
    // coordinates, so they depend on the window standing at 0,0 with a client area as large as its
    // window.
    LayoutWnd(int w, int h) { CreateEx(0, nullptr, "layout", WS_OVERLAPPED, CRect(0, 0, w, h), nullptr, 0); }
    ~LayoutWnd() override {
        if (m_hWnd)
            DestroyWindow();
    }
    // The window is both the layout object and the parent whose client area is measured.
    CWnd* GetLayoutWnd() override { return this; }
    // Takes the corners of the rectangle, not its size. WS_VISIBLE is added to every child made
    // here, so a hidden child has to be created directly. Children without an id can be anchored
    // only by handle.
    HWND Child(const char* cls, DWORD style, const CRect& r, UINT id = 0) {
        return ::CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.Width(),
                                r.Height(), m_hWnd, (HMENU)(UINT_PTR)id, nullptr, nullptr);
    }
    // Keeps the origin, so the children's screen coordinates still equal their client coordinates.
    // Nothing here starts a layout; the test does that afterwards.
    void Resize(int w, int h) { SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER); }

    // Callback entries place the window named by their id at a fixed spot, and record where the window
    // entries stood when they were asked.
    std::vector<CRect> seenAtCallback;
    // Must be set before a layout with callback entries runs, because its rectangle is read on
    // each callback.
    HWND probe = nullptr;
    BOOL OnLayoutCallback(LayoutInfo& info) override {
        CRect r;
        ::GetWindowRect(probe, &r);
        // Recorded before the id is examined, so a callback that declines leaves a rectangle too.
        seenAtCallback.push_back(r);
        // Id 2 stands for an entry that declines: FALSE is returned with info left as it came.
        if (info.callbackId == 2)
            return FALSE;
        info.hwnd = GetDlgItem((int)info.callbackId)->GetSafeHwnd();
        // With both corners tied to the top left, the margins are the final client coordinates:
        // (1, 2)-(11, 12) at any parent size.
        info.anchorTL = info.anchorBR = ANCHOR_TOP_LEFT;
        info.marginTL = CSize(1, 2);
        info.marginBR = CSize(11, 12);
        return TRUE;
    }
};

// Returns screen coordinates, which match the client coordinates in the tables only because the
// parent stands at 0,0.
CRect RectOf(HWND h) {
    CRect r;
    ::GetWindowRect(h, &r);
    return r;
}

// Records the flags of every move the layout gives the window it is attached to.
class MoveRecorder : public CWnd {
public:
    // One element per WM_WINDOWPOSCHANGED, so the length also tells how often the window was
    // moved.
    std::vector<UINT> flags;

protected:
    // Does not pass the message on to CWnd; only the flags are kept.
    afx_msg void OnWindowPosChanged(WINDOWPOS* wp) { flags.push_back(wp->flags); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MoveRecorder, CWnd)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

struct AnchorCase {
    const char* name;
    int regW, regH; // client size at registration
    // Anchors are percentages of the client size. A corner's margin is its position minus the
    // anchor point, and layout adds it to the new anchor point. In "stretched", the bottom right
    // margin is 110 - 300 = -190 and 70 - 200 = -130, so at 500 x 400 the corner lands on (310,
    // 270). ANCHOR_NONE as br makes that corner follow tl, which keeps the child's size.
    CSize tl, br;
    int newW, newH;
    CRect expected;
};

// The child stands at (10, 20)-(110, 70) when it is registered.
const AnchorCase kAnchorCases[] = {
    {"fixed", 300, 200, ANCHOR_TOP_LEFT, ANCHOR_NONE, 500, 400, CRect(10, 20, 110, 70)},
    {"fixed when shrunk", 300, 200, ANCHOR_TOP_LEFT, ANCHOR_NONE, 50, 30, CRect(10, 20, 110, 70)},
    {"stretched", 300, 200, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT, 500, 400, CRect(10, 20, 310, 270)},
    {"bottom right twice", 300, 200, ANCHOR_BOTTOM_RIGHT, ANCHOR_BOTTOM_RIGHT, 500, 400,
     CRect(210, 220, 310, 270)},
    {"none follows top left", 300, 200, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE, 500, 400,
     CRect(210, 220, 310, 270)},
    {"top right", 300, 200, ANCHOR_TOP_RIGHT, ANCHOR_TOP_RIGHT, 400, 100, CRect(110, 20, 210, 70)},
    {"bottom center", 300, 200, ANCHOR_BOTTOM_CENTER, ANCHOR_BOTTOM_CENTER, 400, 300,
     CRect(60, 120, 160, 170)},
    {"middle left to middle right", 300, 200, ANCHOR_MIDDLE_LEFT, ANCHOR_MIDDLE_RIGHT, 400, 300,
     CRect(10, 70, 210, 120)},
    // 301 * 50 / 100 truncates to 150: margins 10 - 150 and 110 - 150; 303 gives 151, 299 gives 149.
    {"center truncates at 301", 301, 201, ANCHOR_MIDDLE_CENTER, ANCHOR_MIDDLE_CENTER, 303, 199,
     CRect(11, 19, 111, 69)},
    {"center back to 301", 301, 201, ANCHOR_MIDDLE_CENTER, ANCHOR_MIDDLE_CENTER, 301, 201,
     CRect(10, 20, 110, 70)},
    {"top center odd width", 301, 200, ANCHOR_TOP_CENTER, ANCHOR_BOTTOM_CENTER, 302, 210,
     CRect(11, 20, 111, 80)},
};

TEST(ResizableLayout, AnchorsKeepTheirMargins) {
    for (const AnchorCase& c : kAnchorCases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, since the margins depend on the client size at the moment
        // of registration.
        LayoutWnd wnd(c.regW, c.regH);
        HWND edit = wnd.Child("Edit", 0, CRect(10, 20, 110, 70), 100);
        // Finds the child by the id 100 given above. It has to come before Resize, or the margins
        // would be measured against the new size.
        wnd.AnchorItem(100, c.tl, c.br);
        wnd.Resize(c.newW, c.newH);
        wnd.LayoutControls();
        EXPECT_EQ(RectOf(edit), c.expected);
    }
}

// Looks at the stored entry without any layout. The middle anchor at 301 x 200 is (150, 100),
// because 301 * 50 / 100 truncates, so the top left margin is (-140, -80). The bottom right one is
// measured from the full size and is (-191, -130).
TEST(ResizableLayout, RecordsMarginsAgainstTheRegistrationSize) {
    LayoutWnd wnd(301, 200);
    HWND edit = wnd.Child("Edit", 0, CRect(10, 20, 110, 70));
    wnd.AnchorWindow(edit, ANCHOR_MIDDLE_CENTER, ANCHOR_BOTTOM_RIGHT);
    ASSERT_EQ(wnd.GetLayoutEntries().size(), 1u);
    const auto& e = wnd.GetLayoutEntries()[0];
    EXPECT_EQ(e.marginTL, CSize(10 - 150, 20 - 100));
    EXPECT_EQ(e.marginBR, CSize(110 - 301, 70 - 200));
    EXPECT_FALSE(e.adjustHScroll);
    EXPECT_FALSE(e.noCopyBits);
}

TEST(ResizableLayout, UnchangedRectanglesDeferNothing) {
    LayoutWnd wnd(300, 200);
    wnd.AnchorWindow(wnd.Child("Edit", 0, CRect(10, 20, 110, 70)), ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    wnd.AnchorWindow(wnd.Child("Edit", 0, CRect(10, 80, 110, 90)), ANCHOR_BOTTOM_LEFT, ANCHOR_NONE);
    // The size is still that of registration, so both computed rectangles equal the current ones
    // and neither window enters the batch.
    wnd.LayoutControls();
    EXPECT_EQ(winport::LastDeferBatchSize(), 0);
    // Only the height grows, by 50. The first box stretches its bottom from 70 to 120 and the
    // second moves its top from 80 to 130, so both are deferred.
    wnd.Resize(300, 250);
    wnd.LayoutControls();
    EXPECT_EQ(winport::LastDeferBatchSize(), 2);
}

struct FlagCase {
    const char* name;
    const char* cls;
    DWORD style;
    CSize tl, br;
    // The whole flag word is compared, so an extra flag fails the case just as a missing one does.
    UINT expected;
};

// The flags common to every expected move: a layout leaves the stacking order alone.
constexpr UINT kBase = SWP_NOZORDER | SWP_NOOWNERZORDER;

// The parent grows by 100 both ways. SWP_NOSIZE is expected where only the position changes and
// SWP_NOMOVE where the top left corner stays. The middle-left case gets neither: its top goes from
// 20 to 70 while its size goes from 100 x 50 to 200 x 100. Of these rows only the text control
// also gets SWP_NOCOPYBITS.
const FlagCase kFlagCases[] = {
    {"moved edit", "Edit", 0, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE, kBase | SWP_NOSIZE},
    {"stretched edit", "Edit", 0, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT, kBase | SWP_NOMOVE},
    {"moved and stretched edit", "Edit", 0, ANCHOR_MIDDLE_LEFT, ANCHOR_BOTTOM_RIGHT, kBase},
    {"moved text", "Static", SS_LEFT, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE, kBase | SWP_NOSIZE | SWP_NOCOPYBITS},
    {"stretched icon", "Static", SS_ICON, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT, kBase | SWP_NOMOVE},
    {"moved button", "Button", BS_PUSHBUTTON, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE, kBase | SWP_NOSIZE},
    {"list box without scrolling", "ListBox", 0, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT, kBase | SWP_NOMOVE},
};

TEST(ResizableLayout, MoveFlags) {
    for (const FlagCase& c : kFlagCases) {
        SCOPED_TRACE(c.name);
        LayoutWnd wnd(300, 200);
        MoveRecorder rec;
        // Subclassed before the layout, so that the recorder receives the move.
        ASSERT_TRUE(rec.SubclassWindow(wnd.Child(c.cls, c.style, CRect(10, 20, 110, 70))));
        wnd.AnchorWindow(rec.m_hWnd, c.tl, c.br);
        wnd.Resize(400, 300);
        wnd.LayoutControls();
        // Exactly one move per layout; flags[0] is read only after this holds.
        ASSERT_EQ(rec.flags.size(), 1u);
        EXPECT_EQ(rec.flags[0], c.expected);
        // rec is destroyed before wnd, so it must let go of the child first; a CWnd still attached
        // to a window destroys it in its destructor.
        rec.UnsubclassWindow();
    }
}

// A list box is moved without copying its bits only when its horizontal scroll position would lie beyond
// the scroll limit once the box has grown: limit = range max - (page - 1).
TEST(ResizableLayout, ListBoxCopyBitsFollowItsHorizontalScroll) {
    struct Row {
        // The parent starts 300 wide, so the growth is newW - 300 and the limit once grown is 91
        // minus that growth.
        int pos, newW;
        bool noCopyBits;
    } const rows[] = {
        {0, 400, true},   // growth 100 beyond the limit 91: 0 > -9
        {0, 320, false},  // growth 20: 0 > 71 is false
        {40, 400, true},  // 40 > -9
        {40, 320, false}, // growth 20: 40 > 71 is false
        {80, 320, true},  // 80 > 71
        {80, 250, false}, // shrinking by 50: 80 > 141 is false
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "pos " << r.pos << " width " << r.newW);
        LayoutWnd wnd(300, 200);
        MoveRecorder rec;
        ASSERT_TRUE(rec.SubclassWindow(wnd.Child("ListBox", WS_HSCROLL, CRect(10, 20, 110, 70))));
        // Range 0 to 190 with page 100 gives the limit 190 - (100 - 1) = 91, on which the rows are
        // built.
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 190, 100, r.pos, 0};
        rec.SetScrollInfo(SB_HORZ, &si);
        // Confirms the starting limit and position before the layout, since the arithmetic in the
        // rows depends on both.
        ASSERT_EQ(rec.GetScrollLimit(SB_HORZ), 91);
        ASSERT_EQ(rec.GetScrollPos(SB_HORZ), r.pos);
        wnd.AnchorWindow(rec.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
        EXPECT_TRUE(wnd.GetLayoutEntries()[0].adjustHScroll);
        // The height stays at 200, so only the width can influence the outcome.
        wnd.Resize(r.newW, 200);
        wnd.LayoutControls();
        ASSERT_EQ(rec.flags.size(), 1u);
        // Only this bit matters here; the other flags are covered by MoveFlags.
        EXPECT_EQ((rec.flags[0] & SWP_NOCOPYBITS) != 0, r.noCopyBits);
        EXPECT_FALSE(wnd.GetLayoutEntries()[0].noCopyBits); // the stored entry is never changed
        rec.UnsubclassWindow();
    }
}

TEST(ResizableLayout, GroupBoxGainsClipSiblings) {
    LayoutWnd wnd(300, 200);
    HWND group = wnd.Child("Button", BS_GROUPBOX, CRect(5, 5, 200, 100));
    HWND push = wnd.Child("Button", BS_PUSHBUTTON, CRect(5, 120, 80, 140));
    wnd.AnchorWindow(group, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    wnd.AnchorWindow(push, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE);
    // No layout runs in this test and Child passes no WS_CLIPSIBLINGS, so the bit comes from
    // registration itself. The push button below shows that registering does not add it to every
    // button.
    EXPECT_NE(::GetWindowLong(group, GWL_STYLE) & WS_CLIPSIBLINGS, 0);
    EXPECT_EQ(::GetWindowLong(push, GWL_STYLE) & WS_CLIPSIBLINGS, 0);
}

TEST(ResizableLayout, CallbackEntriesFollowWindowEntries) {
    LayoutWnd wnd(300, 200);
    HWND first = wnd.Child("Edit", 0, CRect(10, 20, 110, 70));
    HWND target = wnd.Child("Edit", 0, CRect(50, 50, 60, 60), 7);
    HWND late = wnd.Child("Edit", 0, CRect(10, 80, 110, 90));
    // late is registered after the callbacks, which makes it the strictest witness that window
    // entries are placed first.
    wnd.probe = late;
    wnd.AnchorWindow(first, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    wnd.AddLayoutCallback(2); // declines
    wnd.AddLayoutCallback(7);
    wnd.AnchorWindow(late, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE);
    ASSERT_EQ(wnd.GetLayoutEntries().size(), 4u);
    EXPECT_EQ(wnd.GetWindowEntryCount(), 2);
    // Registered last yet stored second: window entries are kept in front of callback entries, and
    // the callbacks keep their own order behind them.
    EXPECT_EQ(wnd.GetLayoutEntries()[1].hwnd, late);
    EXPECT_EQ(wnd.GetLayoutEntries()[2].callbackId, 2u);
    EXPECT_EQ(wnd.GetLayoutEntries()[3].callbackId, 7u);

    wnd.Resize(300, 300);
    wnd.LayoutControls();
    // Both callbacks saw the window entries already placed, and the accepted one placed its window.
    ASSERT_EQ(wnd.seenAtCallback.size(), 2u);
    // late hangs on the bottom: its top margin is 80 - 200 = -120, which gives 180 at height 300.
    EXPECT_EQ(wnd.seenAtCallback[0], CRect(10, 180, 110, 190));
    EXPECT_EQ(wnd.seenAtCallback[1], CRect(10, 180, 110, 190));
    EXPECT_EQ(RectOf(target), CRect(1, 2, 11, 12));
    EXPECT_EQ(RectOf(first), CRect(10, 20, 110, 170));
    // The callback filled in a handle, but the stored entry still has none, so the callback is
    // asked again at each layout instead of its answer being remembered.
    EXPECT_EQ(wnd.GetLayoutEntries()[3].hwnd, nullptr);
}

TEST(ResizableLayout, AMissingControlIsNotRegistered) {
    LayoutWnd wnd(300, 200);
    winport::TraceCapture trace; // the reports of the assertions provoked here
    int asserts = 0;
    auto old = winport::SetAssertHook([&](const char*, int) { ++asserts; });
    wnd.AnchorWindow(nullptr, ANCHOR_TOP_LEFT, ANCHOR_NONE);
    // Put back before the checks, because the hook refers to the local counter.
    winport::SetAssertHook(old);
#ifndef NDEBUG // where assertions are compiled in
    EXPECT_GE(asserts, 1);
#endif
    EXPECT_TRUE(wnd.GetLayoutEntries().empty());
    wnd.LayoutControls(); // nothing to place, no callback asked
}

TEST(ResizableLayout, ShiftedMarginsAndRemoval) {
    LayoutWnd wnd(300, 200);
    HWND edit = wnd.Child("Edit", 0, CRect(10, 20, 110, 70));
    wnd.AnchorWindow(edit, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    // A positive shift moves an edge to the right and a negative one to the left: 10 + 5 = 15 and
    // 110 - 7 = 103. The parent keeps its size, so the change comes from the margins alone.
    wnd.ShiftLeftMargin(edit, 5);
    wnd.ShiftRightMargin(edit, -7);
    wnd.LayoutControls();
    EXPECT_EQ(RectOf(edit), CRect(15, 20, 103, 70));
    wnd.RemoveAllAnchors();
    EXPECT_TRUE(wnd.GetLayoutEntries().empty());
    EXPECT_EQ(wnd.GetWindowEntryCount(), 0);
}

struct StyleCase {
    const char* cls;
    DWORD style;
    // Compared for equality with what WantsClipping and WantsRefresh return, so those must yield
    // exactly TRUE or FALSE, not just any nonzero value.
    BOOL clipping, refresh;
};

// The rows with SS_CENTERIMAGE show that the bit can alter either answer, depending on the
// static's type: an icon loses clipping, a black rectangle gains refresh, and an etched line is
// unaffected.
const StyleCase kStyleCases[] = {
    {"ToolbarWindow32", 0, TRUE, FALSE},
    {"ToolbarWindow32", TBSTYLE_TRANSPARENT, FALSE, FALSE},
    {"Button", BS_GROUPBOX, FALSE, FALSE},
    {"Button", BS_PUSHBUTTON, TRUE, FALSE},
    {"Static", SS_LEFT, FALSE, TRUE},
    {"Static", SS_RIGHT, FALSE, TRUE},
    {"Static", SS_ICON, TRUE, FALSE},
    {"Static", SS_ICON | SS_CENTERIMAGE, FALSE, FALSE},
    {"Static", SS_ENHMETAFILE, TRUE, TRUE},
    {"Static", SS_ENHMETAFILE | SS_CENTERIMAGE, FALSE, TRUE},
    {"Static", SS_BLACKRECT, TRUE, FALSE},
    {"Static", SS_BLACKRECT | SS_CENTERIMAGE, TRUE, TRUE},
    {"Static", SS_BITMAP, TRUE, TRUE},
    {"Static", SS_ETCHEDHORZ, TRUE, FALSE},
    {"Static", SS_ETCHEDVERT | SS_CENTERIMAGE, TRUE, FALSE},
    {"Static", SS_SIMPLE | SS_CENTERIMAGE, FALSE, FALSE},
    {"Static", SS_BLACKFRAME, FALSE, FALSE},
    {"Static", SS_OWNERDRAW | SS_CENTERIMAGE, FALSE, TRUE},
    {"Static", SS_ETCHEDFRAME, FALSE, FALSE},
    {"Edit", 0, TRUE, FALSE},
    {"ListBox", 0, TRUE, FALSE},
};

TEST(ResizableLayout, ClippingAndRefreshByClassAndStyle) {
    LayoutWnd wnd(300, 200);
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(testing::Message() << c.cls << " style " << std::hex << c.style);
        HWND h = wnd.Child(c.cls, c.style, CRect(0, 0, 10, 10));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(wnd.WantsClipping(h), c.clipping);
        EXPECT_EQ(wnd.WantsRefresh(h), c.refresh);
    }
}

// Children are cut out of (or, where clipping is not wanted, added back to) a DC's clip region.
TEST(ResizableLayout, ClipChildren) {
    LayoutWnd wnd(100, 100);
    wnd.ShowWindow(SW_SHOW); // a child counts as visible only with its parent
    HWND edit = wnd.Child("Edit", 0, CRect(10, 10, 30, 30));
    // Created directly because Child would make it visible.
    HWND hidden =
        ::CreateWindowEx(0, "Edit", "", WS_CHILD, 50, 50, 10, 10, wnd.m_hWnd, nullptr, nullptr, nullptr);
    HWND shaped = wnd.Child("Edit", 0, CRect(60, 10, 90, 40));
    wnd.AnchorWindow(edit, ANCHOR_TOP_LEFT, ANCHOR_NONE);
    wnd.AnchorWindow(hidden, ANCHOR_TOP_LEFT, ANCHOR_NONE);
    wnd.AnchorWindow(shaped, ANCHOR_TOP_LEFT, ANCHOR_NONE);
    // Two separate squares in window coordinates make a complex region.
    HRGN a = ::CreateRectRgn(0, 0, 5, 5);
    HRGN b = ::CreateRectRgn(10, 10, 15, 15);
    ::CombineRgn(a, a, b, RGN_OR);
    ::DeleteObject(b);
    // After a successful call the system owns the region, so a is not deleted here, unlike b.
    ASSERT_TRUE(::SetWindowRgn(shaped, a, FALSE));

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    // A new memory DC has a surface of one pixel; without a larger bitmap the points tested below
    // would lie outside it.
    ASSERT_TRUE(bmp.CreateBitmap(100, 100, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bmp);
    dc.SelectClipRgn(nullptr);
    CRgn full;
    full.CreateRectRgn(0, 0, 100, 100);
    // Starts the clip region as the whole 100 x 100 area, so a point found invisible later was
    // removed by ClipChildren.
    dc.SelectObject(&full);
    wnd.ClipChildren(&dc);
    EXPECT_FALSE(dc.PtVisible(15, 15)); // the edit box is cut out
    EXPECT_TRUE(dc.PtVisible(55, 55));  // the hidden one is not
    EXPECT_FALSE(dc.PtVisible(61, 11)); // the shaped one only where its region lies
    // The squares lie at (60, 10)-(65, 15) and (70, 20)-(75, 25) in the parent. (61, 11) and (72,
    // 22) fall inside them, while (66, 16) lies between them and stays visible although it is
    // within the window's rectangle.
    EXPECT_FALSE(dc.PtVisible(72, 22));
    EXPECT_TRUE(dc.PtVisible(66, 16));
    // bmp is destroyed before dc, and a bitmap cannot be deleted while it is selected into a DC.
    dc.SelectObject(old);
}

} // namespace
