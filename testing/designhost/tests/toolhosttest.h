// The design host for the tool tests: a real main frame, design document and edit view, the resource
// library, a length unit of the test's choice and a scripted drag.
#pragma once

#include "designhost.h"
#include "flatcanvasmodule.h"
#include "lengthunit.h"
#include "syspara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

class ToolHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/toolhost-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_native = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(nullptr);
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_NE(flatcanvas::GetResourceLibrary(), nullptr);
        ASSERT_TRUE(m_app.CreateHost());
        frame = m_app.GetHostFrame();
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        auto* child = DYNAMIC_DOWNCAST(CRulerScrllFrame, frame->MDIGetActive());
        ASSERT_NE(child, nullptr);
        view = DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView());
        ASSERT_NE(view, nullptr);
        const CDRect r = view->GetClientPageRect();
        m = CDPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }
    void TearDown() override {
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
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

    std::string m_native;
    CDesignHostApp m_app;
    CDesignHostFrame* frame = nullptr;
    CEdit2DDoc* doc = nullptr;
    CEdit2DView* view = nullptr;
    CDPoint m;
};
