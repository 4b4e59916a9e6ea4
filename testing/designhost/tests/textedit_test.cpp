// The text tool and the table tool in the design host: keys into the document's text set, the end of
// text editing, the text cursor chosen by the host's answer, and the table tool's report to the main
// window.
#include "eleset.h"
#include "tableeditoperator.h"
#include "texteditoperator.h"
#include "textset.h"
#include "toolhosttest.h"

#include <gtest/gtest.h>

#include <cstring>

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
    const int id = text->AddNewTextBlock(view, view->GetDrawOutput(), view->GetCurrPage(), m, "ab");
    ASSERT_GE(id, 0);
    const int block = doc->m_EleSet.GetEleTypeID(id);
    ASSERT_EQ(text->SetActiveBlock(block), 1);
    {
        CClientDC dc(view);
        CRect client;
        view->GetClientRect(&client);
        text->DrawSlctRegion(&dc, view, client, view->GetCurrPage());
    }
    ASSERT_TRUE(text->IsSlctRegionShown());

    CTextEditOperator tool(view, 1);
    tool.OnLButtonDown(view, MK_LBUTTON, m);
    tool.OnKeyDown(view, 'c', 0x0005); // a key message with a repeat count of 5
    CString got;
    text->GetTextPara(block, got);
    EXPECT_STREQ((LPCTSTR)got, "abc");

    tool.EndOperator(1);
    EXPECT_FALSE(text->IsEditMode());
    EXPECT_FALSE(text->IsSlctRegionShown());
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

} // namespace
