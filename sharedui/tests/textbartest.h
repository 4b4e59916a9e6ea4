// A main frame with an active view that record what the text bars send them, in a temporary program
// folder whose length unit is the millimetre with one decimal.
#pragma once

#include "dialogtestdir.h"
#include "lengthunit.h"
#include "recordcollects.h"
#include "textbarmessages.h"
#include "textrecords.h"

#include <cstring>
#include <vector>

struct SentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::vector<double> values; // the doubles lParam pointed to
    FONTSTRUCT font{};
    tagCURVELAYOUTPARA curve{};
};

// What a message of the text bars carries, copied while lParam still points to it.
inline SentMessage CopySent(UINT message, WPARAM wParam, LPARAM lParam) {
    SentMessage s{message, wParam, lParam, {}, {}, {}};
    if (message == WM_FONTATTRCHANGE && wParam == FONTATTR_HEIGHT_WIDTH)
        s.values.assign((const double*)lParam, (const double*)lParam + 2);
    else if (message == WM_FONTATTRCHANGE && wParam != FONTATTR_LINE_ALIGN && wParam != FONTATTR_ABS_SIZE &&
             wParam != FONTATTR_LETTER_CASE)
        s.values.push_back(*(const double*)lParam);
    else if (message == WM_FONTNAMECHANGE)
        memcpy(&s.font, (const void*)lParam, sizeof s.font);
    else if (message == WM_TEXTARRANGECHANGE && wParam == TEXTARRANGE_CURVE)
        memcpy(&s.curve, (const void*)lParam, sizeof s.curve);
    return s;
}

class RecordingView : public CView {
public:
    std::vector<SentMessage> sent;
    void OnDraw(CDC*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER && message < 0x8000) {
            sent.push_back(CopySent(message, wParam, lParam));
            return 1;
        }
        return CView::WindowProc(message, wParam, lParam);
    }
};

class RecordingFrame : public CFrameWnd {
public:
    std::vector<SentMessage> sent;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FONTMANAGECHANGE)
            sent.push_back(CopySent(message, wParam, lParam));
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class TextBarTest : public DialogFolderTest {
protected:
    void SetUp() override {
        DialogFolderTest::SetUp();
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        unit.nDecimals = 1;
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
        ASSERT_TRUE(m_frame.Create(nullptr, "main"));
        m_app.m_pMainWnd = &m_frame;
        ASSERT_TRUE(m_view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &m_frame,
                                  AFX_IDW_PANE_FIRST));
        m_frame.SetActiveView(&m_view);
    }
    void TearDown() override {
        m_frame.SetActiveView(nullptr);
        m_view.DestroyWindow();
        m_frame.DestroyWindow();
        m_app.m_pMainWnd = nullptr;
        DialogFolderTest::TearDown();
    }
    // A click on a bar's button: its command to the bar, which is its own tool-bar control's owner.
    static void Click(CWnd& bar, UINT id) { bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // A user's choice in a list: the selection, then CBN_SELCHANGE to the list's parent.
    static void Choose(CComboBox& list, int index) {
        list.SetCurSel(index);
        list.GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), CBN_SELCHANGE),
                                      (LPARAM)list.m_hWnd);
    }
    std::vector<SentMessage> Sent(UINT message) const {
        std::vector<SentMessage> out;
        for (const SentMessage& s : m_view.sent)
            if (s.message == message)
                out.push_back(s);
        return out;
    }

    CWinApp m_app;
    RecordingFrame m_frame;
    RecordingView m_view;
};
