// The text tool and the table tool in the design host: keys into the document's text set, the end of
// text editing, the text cursor chosen by the host's answer, and the table tool's report to the main
// window.
#include "eleset.h"
#include "tableset.h"
#include "tableeditoperator.h"
#include "texteditoperator.h"
#include "textset.h"
#include "toolhosttest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A main window that answers the text settings and counts the table tool's reports.
class AnsweringMain : public CFrameWnd {
public:
    unsigned char asked[TEXT_SETTINGS_SIZE] = {};
    unsigned char vertical = 0;
    int tableDone = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GETTEXTSETTINGS) {
            auto* record = reinterpret_cast<unsigned char*>(lParam);
            std::memcpy(asked, record, sizeof asked);
            record[TEXT_SETTINGS_VERTICAL_BYTE] = vertical;
            return 0;
        }
        if (msg == WM_TABLEEDITDONE) {
            ++tableDone;
            return 0;
        }
        return CFrameWnd::WindowProc(msg, wParam, lParam);
    }
};

class TextEditTest : public ToolHostTest {
protected:
    void SetUp() override {
        ToolHostTest::SetUp();
        ASSERT_TRUE(main.Create(nullptr, "main"));
        oldMain = AfxGetApp()->m_pMainWnd;
        AfxGetApp()->m_pMainWnd = &main;
    }
    void TearDown() override {
        AfxGetApp()->m_pMainWnd = oldMain;
        main.DestroyWindow();
        ToolHostTest::TearDown();
    }
    // The view's client pixels.
    std::vector<COLORREF> Screen() {
        CClientDC dc(view);
        CRect client;
        view->GetClientRect(&client);
        std::vector<COLORREF> out;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                out.push_back(dc.GetPixel(x, y));
        return out;
    }
    AnsweringMain main;
    CWnd* oldMain = nullptr;
};

int32_t IntAt(const unsigned char* r, int offset) {
    int32_t v;
    std::memcpy(&v, r + offset, 4);
    return v;
}

TEST_F(TextEditTest, SettingsRecordIsPresetAndByte20ChoosesTheVerticalCursor) {
    CTextEditOperator tool(view, 1);
    CDPoint p = m;
    main.vertical = 0;
    HCURSOR horizontal = tool.GetCursorHandle(p);
    const struct {
        int offset, value;
    } ints[] = {{0, -1},  {4, 0},   {12, 0},   {16, 0},  {144, 0}, {148, 0},
                {168, 0}, {172, 0}, {220, -1}, {224, 0}, {228, 1}};
    for (const auto& c : ints)
        EXPECT_EQ(IntAt(main.asked, c.offset), c.value) << c.offset;
    const struct { int from, count; } zeros[] = {{32, 40}, {72, 16}, {88, 52}, {152, 16}, {188, 1}, {217, 1}};
    for (const auto& z : zeros)
        for (int i = 0; i < z.count; ++i)
            EXPECT_EQ(main.asked[z.from + i], 0) << z.from + i;

    main.vertical = 3;
    HCURSOR vertical = tool.GetCursorHandle(p);
    EXPECT_NE(vertical, horizontal);
    main.vertical = 2; // only bit 0 counts
    EXPECT_EQ(tool.GetCursorHandle(p), horizontal);
}

TEST_F(TextEditTest, KeysReachTheTextSetOnceAndEndingLeavesTextMode) {
    CTextSet* text = MorGetTextSet(&doc->m_EleSet);
    ASSERT_NE(text, nullptr);
    const int id = text->AddNewTextBlock(view, view->GetDrawOutput(), view->GetCurrPage(), m, "abcdefgh");
    ASSERT_GE(id, 0);
    const int block = doc->m_EleSet.GetEleTypeID(id);

    CTextEditOperator tool(view, 1);
    // The press picks the block and turns text mode on; the caret goes before the first character.
    tool.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(0.1, 1));
    tool.OnLButtonUp(view, 0, m + CDPoint(0.1, 1));
    EXPECT_EQ(text->GetCurrBlock(), block);
    EXPECT_TRUE(text->IsEditMode());
    EXPECT_EQ(text->GetCaretOffset(), 0);
    tool.OnKeyDown(view, VK_DELETE, 0x0005); // a key message with a repeat count of 5
    CString got;
    text->GetTextPara(block, got);
    EXPECT_STREQ((LPCTSTR)got, "bcdefgh");

    // A drag through the tool selects; ending the tool hides the caret, leaves text mode and drops the
    // selection.
    ASSERT_TRUE(::CreateCaret(view->GetSafeHwnd(), nullptr, 1, 10));
    ::ShowCaret(view->GetSafeHwnd());
    ASSERT_TRUE(winport::GetCaretState().Visible());
    const std::vector<COLORREF> before = Screen();
    Drag(&tool, m + CDPoint(0.1, 1), m + CDPoint(500, 1));
    EXPECT_EQ(text->GetSelText(), "bcdefgh");
    EXPECT_TRUE(text->IsSlctRegionShown());
    EXPECT_NE(Screen(), before); // the stretch is highlighted
    tool.EndOperator(1);
    EXPECT_EQ(Screen(), before); // and the highlight is gone again
    EXPECT_FALSE(winport::GetCaretState().Visible());
    EXPECT_FALSE(text->IsEditMode());
    EXPECT_FALSE(text->IsSlctRegionShown());
    EXPECT_EQ(text->GetCurrBlock(), -1);
    ::DestroyCaret();
}

TEST_F(TextEditTest, TheTextToolTypesANewBlockWhereItPressedOnNothing) {
    CTextSet* text = MorGetTextSet(&doc->m_EleSet);
    CTextEditOperator tool(view, 1);
    tool.OnLButtonDown(view, MK_LBUTTON, m);
    tool.OnLButtonUp(view, 0, m);
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 0);
    CDPoint origin = view->GetDrawOutput()->GetClientOrg();
    doc->m_UndoRedo.StartANewUndo(origin, 1.0);
    EXPECT_EQ(text->InputChar(view, view->GetDrawOutput(), 'Q', 1, 0, view->GetCurrPage()), 1);
    doc->m_UndoRedo.EndANewUndo();
    ASSERT_EQ(doc->m_EleSet.GetEleNumber(), 1);
    CString got;
    text->GetTextPara(text->GetCurrBlock(), got);
    EXPECT_STREQ((LPCTSTR)got, "Q");
    EXPECT_EQ(text->GetBlock(text->GetCurrBlock())->origin, m);
}

TEST_F(TextEditTest, TableReleaseAlwaysEndsTheToolAndReports) {
    CTableEditOperator table(view, 0, 22, 123);
    EXPECT_EQ(table.NeedStopCurrOper(), 1);
    table.OnLButtonDown(view, MK_LBUTTON, m);
    table.OnLButtonUp(view, 0, m);
    EXPECT_EQ(main.tableDone, 1);
    table.OnLButtonDown(view, MK_LBUTTON, m);
    table.OnMouseMove(view, MK_LBUTTON, m + CDPoint(3, 0));
    table.OnLButtonUp(view, 0, m + CDPoint(3, 0));
    EXPECT_EQ(main.tableDone, 2);
    EXPECT_EQ(table.OnRButtonDown(view, 0, m), 1);
}

TEST_F(TextEditTest, TheTableToolHandsItsEventsToTheTableSet) {
    CEleSet& set = doc->m_EleSet;
    CTableSet* tables = MorGetTableSet(&set);
    tables->AddAnTable(CDPoint(0, 0), CDSize(1, 1), 1, 1, 0, 0); // another table first
    const int index = tables->AddAnTable(m, CDSize(30, 20), 2, 3, 0.2, view->GetCurrPage());
    const int id = set.AddAnEle(MorGetTableSetIndex(&set), index, view->GetCurrPage(), 0);
    ASSERT_GE(id, 0);

    // A press in a cell: the table becomes the active one and the cell is selected.
    CTableEditOperator cells(view, 0, 22, id);
    Drag(&cells, m + CDPoint(5, 5), m + CDPoint(15, 5));
    EXPECT_EQ(cells.GetTypeID(), index);
    EXPECT_EQ(tables->GetActiveTypeID(), index);
    EXPECT_EQ(tables->IsActive(), 1);
    int r0, c0, r1, c1;
    ASSERT_EQ(tables->GetSelCells(r0, c0, r1, c1), 1);
    EXPECT_EQ(std::vector<int>({r0, c0, r1, c1}), std::vector<int>({0, 0, 0, 1}));
    cells.OnKeyDown(view, VK_DOWN, 0x0003); // repeat 3 in the key message: one row down
    ASSERT_EQ(tables->GetSelCells(r0, c0, r1, c1), 1);
    EXPECT_EQ(std::vector<int>({r0, c0, r1, c1}), std::vector<int>({1, 1, 1, 1}));
    EXPECT_EQ(main.tableDone, 1);

    // A press on a column line: the drag moves it, as one undo step.
    CTableEditOperator line(view, 0, 21, id);
    const int steps = doc->m_UndoRedo.GetStepNumber();
    Drag(&line, m + CDPoint(10, 5), m + CDPoint(13, 5));
    EXPECT_NEAR(tables->GetItem(index)->ColX(1), m.x + 13, 1e-9);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);
    EXPECT_EQ(main.tableDone, 2);
}

} // namespace
