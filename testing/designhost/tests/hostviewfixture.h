// A design host with one new design document and its edit view, the resource library loaded from a
// private program folder; for the tool tests.
#pragma once

#include "designhost.h"
#include "flatcanvasmodule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class HostViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hostview-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_native = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(nullptr);
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_TRUE(m_app.CreateHost());
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        child = DYNAMIC_DOWNCAST(CRulerScrllFrame, m_app.GetHostFrame()->MDIGetActive());
        ASSERT_NE(child, nullptr);
        view = DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }

    std::string m_native;
    CDesignHostApp m_app;
    CEdit2DDoc* doc = nullptr;
    CRulerScrllFrame* child = nullptr;
    CEdit2DView* view = nullptr;
};
