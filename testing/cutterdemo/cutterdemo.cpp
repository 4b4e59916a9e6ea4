// The cutter output view in the design host: a drawing wider than one sheet is opened in the cutter
// output view, the view with its page grid is written to a PNG and the pages are printed.
//
//   cutterdemo <output folder>
//
// Runs in a temporary program folder (removed at the end); exit code 0 when the picture was written and
// the drawing was divided into more than one page.
#include "cutgraphview.h"
#include "designhost.h"
#include "edit2ddoc.h"
#include "flatcanvasmodule.h"
#include "qdtesttmp.h"
#include "syspara.h"
#include "winport/png.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lays out three frames on a page, shows them in a cutter output view inside a hidden program
// folder setup, and reports how the view splits them into sheets. Run writes the sheet settings to
// the parameter file first, then starts the host, builds document and view by hand, draws the view
// into a bitmap and asks it for its pages. Teardown runs in the opposite direction, and
// ProgramFolder removes the folder last. AddFrame stores the rectangle in the document's graph set
// first, because the element added afterwards refers to it by the returned index.
void AddFrame(CEdit2DDoc& doc, double l, double t, double r, double b, int colour) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(l, t), CDPoint(r, b), 0);
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = colour;
    const int index = MorGetGraphSet(&doc.m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    doc.m_EleSet.AddAnEle(MorGetGraphSetIndex(&doc.m_EleSet), index, 0, 0);
}

// Owns the temporary folder. The native path stays empty when mkdtemp fails, which Run checks
// before doing anything else.
struct ProgramFolder {
    std::string native;
    ProgramFolder() {
        std::string tmpl = qdtest::TempPath("cutterdemo-XXXXXX");
        if (mkdtemp(tmpl.data()))
            native = tmpl;
    }
    ~ProgramFolder() {
        // The override is dropped before the folder is deleted, so the program folder setting does
        // not outlive the directory it names.
        winport::SetProgramFolder(nullptr);
        if (!native.empty())
            std::filesystem::remove_all(native);
    }
};

int Run(const std::string& outDir) {
    // Declared first so that it is destroyed last, on early returns as well.
    ProgramFolder folder;
    if (folder.native.empty())
        return 2;
    // Has to be read before the override below, because the resource library is copied from there.
    // The path is joined without a separator and so must end with one.
    const std::string built = winport::GetNativeProgramFolder();
    winport::SetProgramFolder(folder.native.c_str());
    std::filesystem::create_directories(folder.native + "/chs");
    std::filesystem::copy_file(built + "chs/libflatcanvasres.so", folder.native + "/chs/libflatcanvasres.so");
    flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());

    // Sheets of 200 x 150 mm, automatic tiles, 10 mm overlap, all colours, from the page origin.
    tagNEW2DCUTOUTPARA para{};
    para.nColorIndex = -1;
    para.fMaterialWidth = 200;
    para.fMaterialHeight = 150;
    para.fMoreLength = 10;
    CString file;
    GetSystemParaFileName(file);
    // The view is never handed para directly, so the settings are stored before it is created.
    if (!WriteSystemPara(file, CUTVIEW_PARA_BLOCK, &para)) {
        std::fprintf(stderr, "cutterdemo: the sheet settings could not be written to %s\n", (const char*)file);
        return 2;
    }

    // Stays 1 when the view cannot be created.
    int result = 1;
    {
        CDesignHostApp app;
        if (!app.CreateHost())
            return 2;
        std::unique_ptr<CEdit2DDoc> doc(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        doc->m_PageSet.fSize[0] = 500;
        doc->m_PageSet.fSize[1] = 250;
        // This frame spans 450 x 190 mm, more than a 200 x 150 mm sheet in both directions, so one
        // page cannot hold the drawing.
        AddFrame(*doc, 10, 10, 460, 200, 3);
        AddFrame(*doc, 40, 40, 140, 120, 1);
        AddFrame(*doc, 180, 60, 420, 180, 2);

        CFrameWnd frame;
        frame.Create(nullptr, "Cutter output", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 560));
        CCreateContext context;
        context.m_pCurrentDoc = doc.get();
        std::unique_ptr<CCutGraphView> view(
            dynamic_cast<CCutGraphView*>(RUNTIME_CLASS(CCutGraphView)->CreateObject()));
        doc->AddView(view.get());
        CRect client;
        frame.GetClientRect(&client);
        if (view->Create(nullptr, "cutter", WS_CHILD | WS_VISIBLE, client, &frame, AFX_IDW_PANE_FIRST, &context)) {
            // The view is created by hand and not through a document template, so its first update
            // is called here too.
            view->OnInitialUpdate();
            view->CreateAndShowToolBar();

            CRect area;
            view->GetClientRect(&area);
            CClientDC screen(view.get());
            CDC mem;
            mem.CreateCompatibleDC(&screen);
            CBitmap bitmap;
            // Made compatible with the screen and not with mem, since a new memory DC holds a
            // monochrome bitmap and would pass that format on.
            bitmap.CreateCompatibleBitmap(&screen, area.Width(), area.Height());
            CBitmap* old = mem.SelectObject(&bitmap);
            // OnDraw is called directly, without the background erase that a normal repaint
            // brings, so the bitmap is filled beforehand.
            mem.FillSolidRect(0, 0, area.Width(), area.Height(), CUTVIEW_BACKGROUND);
            view->OnDraw(&mem);
            // The bitmap must be out of the DC before it is read for encoding and before it is
            // deleted.
            mem.SelectObject(old);
            std::vector<BYTE> png;
            const std::string pngPath = outDir + "/cutter-pages.png";
            if (EncodeBitmapPng((HBITMAP)bitmap.GetSafeHandle(), png)) {
                std::ofstream(pngPath, std::ios::binary).write((const char*)png.data(), (std::streamsize)png.size());
                std::printf("picture: %s (%d x %d pixels)\n", pngPath.c_str(), area.Width(), area.Height());
            }

            const CDRect out = view->GetRealOutputRect();
            std::printf("output rectangle: %.1f, %.1f to %.1f, %.1f mm; sheet %.0f x %.0f mm, overlap %.0f mm\n",
                        out.left, out.top, out.right, out.bottom, para.fMaterialWidth, para.fMaterialHeight,
                        para.fMoreLength);
            CArray<CDRect, CDRect> pages;
            CWordArray oversize;
            const int count = view->GetAllPageSize(pages, oversize);
            std::printf("pages: %d\n", count);
            for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
                const CDRect& p = pages[i];
                // Neighbouring sheets overlap by 10 mm, so a point near an edge can belong to two
                // pages; the centre avoids that strip.
                const CDPoint centre((p.left + p.right) / 2, (p.top + p.bottom) / 2);
                std::printf("  page %d: x %.1f to %.1f, y %.1f to %.1f (the mouse at its centre shows page %d)\n",
                            (int)i + 1, p.left, p.right, p.top, p.bottom, view->GetPageAt(centre));
            }
            CWordArray chosen;
            // The parsed entries count from 0, so page 1 is held as 0 and 1 is added again for
            // printing.
            ParsePageList(chosen, "1-3 5", count);
            std::printf("page list \"1-3 5\" outputs:");
            for (INT_PTR i = 0; i < chosen.GetSize(); ++i)
                std::printf(" %d", chosen[i] + 1);
            std::printf("\n");
            result = !png.empty() && count > 1 ? 0 : 1;
        }
        // The view goes while its document and parent window still exist, then the document, then
        // the frame; the host is shut down after them.
        view.reset();
        doc.reset();
        frame.DestroyWindow();
        app.ExitInstance();
    }
    // Released after the host is gone and before the folder holding the copied library is removed
    // on return.
    flatcanvas::SetResourceLibrary(nullptr);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cutterdemo <output folder>\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    return Run(argv[1]);
}
