// A design host with one new document in a program folder of its own: the main frame (App makes it), the
// document, its ruler frame and its edit view (seen as View, a class that opens protected members).
#pragma once

#include "designhost.h"
#include "flatcanvasmodule.h"
#include "qdtesttmp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

template <typename App, typename Frame, typename View> class DesignHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("designhost-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        // Without a language setting the resource library is the one beside the program.
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(nullptr);
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_NE(flatcanvas::GetResourceLibrary(), nullptr);
        ASSERT_TRUE(m_app.CreateHost());
        frame = static_cast<Frame*>(m_app.GetHostFrame());
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        child = DYNAMIC_DOWNCAST(CRulerScrllFrame, frame->MDIGetActive());
        ASSERT_NE(child, nullptr);
        view = static_cast<View*>(DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView()));
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }

    // A graph element of one line, straight into the element set (no undo step); colour < 0 keeps the
    // attribute's own.
    int AddLine(CDPoint a, CDPoint b, int colour = -1) {
        CRingArray rings;
        rings.AddLine(a, b);
        return AddElement(rings, colour);
    }
    // A graph element of the rings, the same way.
    int AddElement(CRingArray& rings, int colour = -1) {
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        if (colour >= 0)
            attr.color = colour;
        CEleSet& set = doc->m_EleSet;
        const int index = MorGetGraphSet(&set)->AddRingArray(0, rings, rect, &attr, 1, 14);
        return set.AddAnEle(MorGetGraphSetIndex(&set), index, 0, 0);
    }

    std::string m_native;
    App m_app;
    Frame* frame = nullptr;
    CEdit2DDoc* doc = nullptr;
    CRulerScrllFrame* child = nullptr;
    View* view = nullptr;
};
