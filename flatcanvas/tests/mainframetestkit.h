// A fresh program folder with the resource library loaded (ToolDialogTest), an application whose main window is an
// operation main frame, and the small peers the frame tests share: operators that count themselves and
// a view that records the messages it gets.
#pragma once

#include "tooldlgtestdir.h"
#include "opermainframe.h"
#include "operator.h"
#include "zoom2dview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Live instances and EndOperator calls of CountingOperator.
struct OperatorCounters {
    int live = 0;
    int ends = 0;
};

class CountingOperator : public COperator {
public:
    CountingOperator(OperatorCounters& counters, UINT command, CZoom2DView* view = nullptr)
        : COperator(view, command, "Counting"), m_counters(counters) {
        ++m_counters.live;
    }
    ~CountingOperator() override { --m_counters.live; }
    void EndOperator(int how) override {
        ++m_counters.ends;
        COperator::EndOperator(how);
    }

private:
    OperatorCounters& m_counters;
};

struct ViewMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A view that keeps every message of interest and answers the guide-line messages with 1.
class RecordingView : public CZoom2DView {
    DECLARE_DYNCREATE(RecordingView)
public:
    std::vector<ViewMessage> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || message == WM_COPYDATA || (message >= 0x400 && message < 0x800))
            received.push_back({message, wParam, lParam});
        if (message == 0x441 || message == 0x442)
            return 1;
        return CZoom2DView::WindowProc(message, wParam, lParam);
    }
    std::vector<ViewMessage> Take(UINT message) const {
        std::vector<ViewMessage> out;
        for (const ViewMessage& m : received)
            if (m.message == message)
                out.push_back(m);
        return out;
    }
};

// The frame with its protected state reachable.
class TestMainFrame : public COperMainFrame {
public:
    void SetNormal(COperator* oper) {
        StopCurrNormalOperator();
        m_pCurrOperator = oper;
    }
    static void ResetFloatBarCount() { s_nFloatBarCount = 7; }
};

class MainFrameTest : public ToolDialogTest {
protected:
    void TearDown() override {
        if (m_app.m_pMainWnd == m_frame)
            m_app.m_pMainWnd = nullptr;
        delete m_frame;
        m_frame = nullptr;
        ToolDialogTest::TearDown();
    }
    // Makes the frame (after any unit record was written, since the frame reads it when constructed).
    TestMainFrame& MakeFrame(CRect rect = CRect(0, 0, 800, 600)) {
        m_frame = new TestMainFrame;
        EXPECT_TRUE(m_frame->Create(nullptr, "design", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect));
        m_app.m_pMainWnd = m_frame;
        return *m_frame;
    }
    // Writes block 8.
    void WriteUnit(double factor, int decimals, const char* label, size_t labelBytes = 0) {
        tagLENGTHUNIT unit{};
        unit.nUnit = 1;
        unit.dFactor = factor;
        unit.nDecimals = decimals;
        unit.dSpinStep = 1.0;
        memcpy(unit.szLabel, label, labelBytes ? labelBytes : strlen(label) + 1);
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
    }
    std::string Pane(int pane) { return (const char*)m_frame->GetStatusBar().GetPaneText(pane); }

    CWinApp m_app;
    TestMainFrame* m_frame = nullptr;
};
