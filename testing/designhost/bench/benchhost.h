// The design host for benchmarks: one new document, its resource library copied into a program folder of
// its own, and its edit view seen as View.
#pragma once

#include "designhost.h"
#include "flatcanvasmodule.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Sets up a running design host with one empty document for a benchmark and takes it down again.
// The constructor switches to a temporary program folder, loads the resource library, starts the
// host and finds the document's edit view; any failed check aborts, so a constructed host has
// valid doc and view pointers. Clear empties the document between runs, and Add puts one element
// into it. Both pointers are borrowed from the host and end with it.
template <class View = CEdit2DView> struct BenchHost {
    BenchHost() {
        char tmpl[] = "/tmp/designhost-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        folder = tmpl;
        // Read before the override, as it is the source of the copy.
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(folder.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", folder + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        if (!app.CreateHost())
            std::abort();
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        auto* child = doc ? DYNAMIC_DOWNCAST(CRulerScrllFrame, app.GetHostFrame()->MDIGetActive()) : nullptr;
        // Only CEdit2DView is checked at run time; the step to View is a plain cast.
        view = child ? static_cast<View*>(DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView())) : nullptr;
        if (!view)
            std::abort();
        view->SetSplcScaleTypePara(1);
    }
    ~BenchHost() {
        // The host stops first, while its resources and folder still exist.
        app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(folder);
    }
    void Clear() { doc->m_EleSet.RemoveAll(); }
    // All rings become one element, whose id is returned for later selection.
    int Add(CRingArray& rings) {
        CEleSet& set = doc->m_EleSet;
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        const int index = MorGetGraphSet(&set)->AddRingArray(0, rings, rect, &attr, 1, 14);
        return set.AddAnEle(MorGetGraphSetIndex(&set), index, 0, 0);
    }
    std::string folder;
    CDesignHostApp app;
    CEdit2DDoc* doc = nullptr;
    View* view = nullptr;
};

