// The caret, the input contexts and the window class fields.
#include "winport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes its window in the constructor and destroys it in the destructor, so the end of a scope is
// the end of the window. The constructor uses EXPECT because gtest's ASSERT returns from the
// function, which a constructor does not allow.
struct Window : CWnd {
    explicit Window(LPCTSTR cls = nullptr) { EXPECT_TRUE(CreateEx(0, cls, "w", WS_OVERLAPPED, CRect(0, 0, 20, 20), nullptr, 0)); }
    ~Window() override { DestroyWindow(); }
};

} // namespace

TEST(Caret, BelongsToOneWindowAndShowsWhenEveryHideWasAnswered) {
    Window a, b;
    EXPECT_FALSE(ShowCaret(a.m_hWnd)); // no caret yet
    ASSERT_TRUE(CreateCaret(a.m_hWnd, nullptr, 0, 14));
    winport::CaretState s = winport::GetCaretState();
    EXPECT_EQ(s.owner, a.m_hWnd);
    // A width of 0 asks for the system's border width, while the height of 14 is taken as given.
    EXPECT_EQ(s.width, GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(s.height, 14);
    EXPECT_FALSE(s.Visible()); // made hidden

    EXPECT_FALSE(ShowCaret(b.m_hWnd)); // not its caret
    EXPECT_TRUE(ShowCaret(nullptr));   // the owner's
    EXPECT_TRUE(winport::GetCaretState().Visible());
    // Hides add up: after two hides the first show leaves the caret hidden, and the second brings
    // it back.
    EXPECT_TRUE(HideCaret(a.m_hWnd));
    EXPECT_TRUE(HideCaret(a.m_hWnd));
    EXPECT_TRUE(ShowCaret(a.m_hWnd));
    EXPECT_FALSE(winport::GetCaretState().Visible());
    EXPECT_TRUE(ShowCaret(a.m_hWnd));
    EXPECT_TRUE(winport::GetCaretState().Visible());

    EXPECT_TRUE(SetCaretPos(7, 9));
    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);

    // A new caret replaces the old one, whichever window had it.
    ASSERT_TRUE(CreateCaret(b.m_hWnd, nullptr, 3, 4));
    EXPECT_EQ(winport::GetCaretState().owner, b.m_hWnd);
    // Window a owned the caret until b's was created, so its handle is refused now.
    EXPECT_FALSE(HideCaret(a.m_hWnd));
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(GetCaretPos(&p));
    EXPECT_FALSE(DestroyCaret());
}

TEST(Caret, OfAWindowThatWentIsNone) {
    {
        // The inner scope destroys the window while it still owns the caret.
        Window a;
        ASSERT_TRUE(CreateCaret(a.m_hWnd, nullptr, 2, 2));
    }
    EXPECT_EQ(winport::GetCaretState().owner, nullptr);
    DestroyCaret();
}

namespace {

struct ImeWindow : CWnd {
    std::string received;
    LRESULT OnComposition(WPARAM, LPARAM lParam) {
        HIMC imc = ImmGetContext(m_hWnd);
        // A null buffer of size 0 asks for the length in bytes. Masking lParam asks for the result
        // string only when the message says it carries one.
        const LONG n = ImmGetCompositionStringA(imc, (DWORD)(lParam & GCS_RESULTSTR), nullptr, 0);
        // Error codes are negative, so they must become an empty string before the cast to size_t.
        std::string s((size_t)(n > 0 ? n : 0), '\0');
        if (n > 0) {
            EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_RESULTSTR, s.data(), (DWORD)n), n);
        }
        received = s;
        ImmReleaseContext(m_hWnd, imc);
        // This answer travels back through ImeCompose, where the test expects the 1.
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ImeWindow, CWnd)
ON_MESSAGE(WM_IME_COMPOSITION, &ImeWindow::OnComposition)
END_MESSAGE_MAP()

} // namespace

TEST(InputMethod, AComposedResultIsReadFromTheWindowsContext) {
    ImeWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "ime", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    const char text[] = "\xD6\xD0\xCE\xC4"; // two double-byte characters
    // The handler has run by the time this returns, so received can be read at once.
    EXPECT_EQ(winport::user::ImeCompose(w.m_hWnd, text), 1);
    EXPECT_EQ(w.received, text);

    // A short buffer gets what fits, without a terminator; other parts and other handles hold nothing.
    HIMC imc = ImmGetContext(w.m_hWnd);
    // The third byte lies outside the size passed below; if it is still 'x', no terminator was
    // written.
    char two[3] = {'x', 'x', 'x'};
    EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_RESULTSTR, two, 2), 2);
    EXPECT_EQ(std::string(two, 3), "\xD6\xD0x");
    EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_COMPSTR, nullptr, 0), 0);
    EXPECT_EQ(ImmGetCompositionStringA(nullptr, GCS_RESULTSTR, nullptr, 0), IMM_ERROR_GENERAL);
    EXPECT_TRUE(ImmReleaseContext(w.m_hWnd, imc));
    EXPECT_EQ(ImmGetContext(nullptr), nullptr);
    w.DestroyWindow();
}

TEST(WindowClass, ItsBackgroundBrushChangesForEveryWindowOfTheClass) {
    WNDCLASS wc{};
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = "ClassLongTest";
    ASSERT_TRUE(AfxRegisterClass(&wc));
    Window a("ClassLongTest"), b("ClassLongTest"), other;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The call answers with the brush it replaced, here the one the class was registered with.
    EXPECT_EQ(SetClassLongPtr(a.m_hWnd, GCLP_HBRBACKGROUND, (LONG_PTR)red), (ULONG_PTR)wc.hbrBackground);
    EXPECT_EQ(GetClassLongPtr(b.m_hWnd, GCLP_HBRBACKGROUND), (ULONG_PTR)red);
    EXPECT_EQ(GetClassLongPtr(other.m_hWnd, GCLP_HBRBACKGROUND), 0u); // a class never registered

    CClientDC dc(&b);
    // Erasing into this DC paints with the class brush, so a pixel read back from the same DC
    // shows that b uses the brush set through a.
    b.SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 0, 0));
    // The class must let go of the red brush before it is deleted, or its windows would erase with
    // a dead handle.
    SetClassLongPtr(a.m_hWnd, GCLP_HBRBACKGROUND, (LONG_PTR)wc.hbrBackground);
    DeleteObject(red);
}
