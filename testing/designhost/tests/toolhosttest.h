// The design host for the tool tests: a real main frame, design document and edit view, the resource
// library, a length unit of the test's choice and a scripted drag.
#pragma once

#include "hostfixture.h"
#include "lengthunit.h"
#include "syspara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

class ToolHostTest : public DesignHostFixture<CDesignHostApp, CDesignHostFrame, CEdit2DView> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        const CDRect r = view->GetClientPageRect();
        m = CDPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }

    // The length unit the next tool reads.
    void SetUnit(double factor, int decimals, const char* label, size_t labelBytes = 0) {
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        unit.dFactor = factor;
        unit.nDecimals = decimals;
        std::memset(unit.szLabel, 0, sizeof unit.szLabel);
        std::memcpy(unit.szLabel, label, labelBytes ? labelBytes : std::strlen(label));
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
    }
    void Drag(COperator* tool, CDPoint a, CDPoint b, CZoom2DView* in = nullptr) {
        CZoom2DView* v = in ? in : view;
        tool->OnLButtonDown(v, MK_LBUTTON, a);
        tool->OnMouseMove(v, MK_LBUTTON, (a + b) * 0.5);
        tool->OnMouseMove(v, MK_LBUTTON, b);
        tool->OnLButtonUp(v, 0, b);
    }
    std::string Pane() { return (LPCTSTR)frame->GetStatusBar().GetPaneText(0); }
    void SetPane(const char* text) { frame->SetMessageText(text); }

    CDPoint m;
};
