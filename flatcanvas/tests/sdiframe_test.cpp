// The single-document operation frame: what it shares with the main frame (operators, panes) and where
// it differs (long-pass texts, character codes, its palettes).
#include "mainframetestkit.h"
#include "opersdiframe.h"
#include "palettebar.h"
#include "zoomoperators.h"

namespace {

// Drives a real COperSDIFrame with window messages and checks the operators, status bar texts and
// palette ids it answers with. A test calls MakeFrame first, since Ask and Pane read through the
// frame it stores; TearDown then destroys that frame.
class TestSDIFrame : public COperSDIFrame {
public:
    void SetNormal(COperator* oper) {
        // The running operator is stopped before its pointer is overwritten.
        StopCurrNormalOperator();
        m_pCurrOperator = oper;
    }
};

class SDIFrameTest : public ToolDialogTest {
protected:
    void TearDown() override {
        // The application lets go of the frame before it is deleted, so it never holds a dangling
        // main window; deleting null is harmless if no frame was made.
        m_app.m_pMainWnd = nullptr;
        delete m_frame;
        ToolDialogTest::TearDown();
    }
    TestSDIFrame& MakeFrame() {
        m_frame = new TestSDIFrame;
        // The check does not end the function, as a fatal assertion cannot be used where a value
        // is returned.
        EXPECT_TRUE(m_frame->Create(nullptr, "design", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        m_app.m_pMainWnd = m_frame;
        return *m_frame;
    }
    std::string Pane(int pane) { return (const char*)m_frame->GetStatusBar().GetPaneText(pane); }
    COperator* Ask(UINT message) {
        COperator* oper = nullptr;
        // The frame writes the operator through lParam and answers 1; oper stays null if nothing
        // is written.
        EXPECT_EQ(m_frame->SendMessage(message, 0, reinterpret_cast<LPARAM>(&oper)), 1);
        return oper;
    }

    CWinApp m_app;
    TestSDIFrame* m_frame = nullptr;
};

} // namespace

TEST_F(SDIFrameTest, NormalOperatorStaysBehindTheZoomOperator) {
    TestSDIFrame& frame = MakeFrame();
    EXPECT_TRUE(frame.IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    EXPECT_FALSE(frame.IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)));
    OperatorCounters counters;
    auto* normal = new CountingOperator(counters, 41020);
    frame.SetNormal(normal);
    frame.SendMessage(WM_COMMAND, ID_VIEW_ZOOMRECT, 0);
    EXPECT_NE(dynamic_cast<CZoomRectOperator*>(Ask(WM_GETOPERATOR)), nullptr);
    // The zoom command replaces the current operator only; the normal one must still be the same
    // object.
    EXPECT_EQ(Ask(WM_GETNORMALOPERATOR), normal);
}

TEST_F(SDIFrameTest, LongPassTextsAndCharacterCodes) {
    TestSDIFrame& frame = MakeFrame();
    const char* tracing = "Tracing";
    frame.SendMessage(WM_SETPROCESSSTART, reinterpret_cast<WPARAM>(tracing), 0);
    EXPECT_EQ(Pane(PANE_PROGRESS), "Tracing");
    frame.SendMessage(WM_SETPROCESS, 7, 0);
    EXPECT_EQ(Pane(PANE_PROGRESS), "Tracing 7%");
    frame.SendMessage(WM_SETPROCESSSTART, 0, 0); // the main frame shows its processing text here
    EXPECT_EQ(Pane(PANE_PROGRESS), "");
    // The end message carries its own text, which replaces the pane's content without a
    // percentage.
    frame.SendMessage(WM_SETPROCESSEND, reinterpret_cast<WPARAM>(tracing), 0);
    EXPECT_EQ(Pane(PANE_PROGRESS), "Tracing");

    CDRect box(0, 0, 10, 5);
    // Codes below 0x20 and the lone byte 0x80 appear as two hex digits, 0x41 and 0x7F as the
    // character itself, and 0xB0A1 as two bytes, high byte first.
    const struct {
        WPARAM code;
        std::string shown;
    } codes[] = {
        {0x41, "Character A: 10.00 x 5.00mm"},
        {0x00, "Character (00): 10.00 x 5.00mm"},
        {0x1F, "Character (1f): 10.00 x 5.00mm"},
        {0x7F, "Character \x7F: 10.00 x 5.00mm"},
        {0x80, "Character (80): 10.00 x 5.00mm"},
        {0xB0A1, "Character \xB0\xA1: 10.00 x 5.00mm"},
    };
    for (const auto& c : codes) {
        frame.SendMessage(WM_SETNEWWORDSIZE, c.code, reinterpret_cast<LPARAM>(&box));
        EXPECT_EQ(Pane(PANE_WORDSIZE), c.shown) << c.code;
    }
    frame.SetCurrWordSize(4, 2, "");
    EXPECT_EQ(Pane(PANE_WORDSIZE), "Character : 4.00 x 2.00mm");
}

TEST_F(SDIFrameTest, PalettesUseTheFramesOwnToolBarsAndCounter) {
    TestSDIFrame& frame = MakeFrame();
    CPaletteBar snap, table;
    ASSERT_TRUE(frame.CreateSnapBar(&snap, 3));
    EXPECT_EQ(snap.GetCount(), 12);
    ASSERT_TRUE(frame.CreateTableEditBar(&table, 2));
    // Both bars draw on one id counter, so the second gets the next id.
    EXPECT_EQ(table.GetDlgCtrlID(), snap.GetDlgCtrlID() + 1);
}
