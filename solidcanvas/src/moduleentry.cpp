// The library's module entry. At load it loads its resource library "solidcanvasres.dll" from the
// language folder (a failed load leaves the handle null and the library works on: its templates and tool
// bar are registered in code), registers itself as an extension module of the class library and adds
// itself to the resource and class chain; a failed registration fails the load. At unload it frees the
// resource library and ends the extension module. InitSolidcanvasDLL adds the library to the chain once
// more, for the module that calls it.
#include "dlgtooledit.h"
#include "programfolder.h"
#include "shareduibase.h"
#include "show3dtoolbar.h"
#include "solidcanvas.h"

#include <iterator>

namespace {

AFX_EXTENSION_MODULE g_solidcanvasModule = {};
HINSTANCE g_solidcanvasResource = nullptr;

constexpr const char* kResourceLibraryName = "\\solidcanvasres.dll";

// Program folder + language folder + the resource library's name. The executable's path is taken whole.
CString ResourceLibraryPath() {
    CString folder = solidcanvas::ProgramFolderFile("");
    if (!folder.IsEmpty())
        folder = folder.Left(folder.GetLength() - 1); // without its last backslash
    CString language;
    GetResPath(language);
    return folder + language + kResourceLibraryName;
}

// The strings the library loads by id, registered in code as its templates are: a resource library of the
// language folder, when one is loaded, is searched before them.
const winport::StringTableEntry kStrings[] = {
    {IDS_TOOL_DELETE_ASK, "Delete the selected tool from the tool library?"},
    {IDS_SHOW3DTOOLBAR, "3D view"},
};

BOOL SolidcanvasDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        winport::RegisterStringTable(nullptr, kStrings, std::size(kStrings));
        g_solidcanvasResource = LoadLibrary(ResourceLibraryPath());
        if (!AfxInitExtensionModule(g_solidcanvasModule, instance))
            return FALSE;
        if (g_solidcanvasResource)
            g_solidcanvasModule.hResource = g_solidcanvasResource;
        new CDynLinkLibrary(g_solidcanvasModule);
        return TRUE;
    case DLL_PROCESS_DETACH:
        if (g_solidcanvasResource) {
            FreeLibrary(g_solidcanvasResource);
            g_solidcanvasResource = nullptr;
        }
        AfxTermExtensionModule(g_solidcanvasModule);
        return TRUE;
    default:
        // The layer keeps the class library's per-thread state in the thread itself; it ends with it.
        return TRUE;
    }
}
WINPORT_RUN_DLLMAIN(SolidcanvasDllMain);

} // namespace

extern "C" SOLIDCANVAS_API void InitSolidcanvasDLL(void) {
    new CDynLinkLibrary(g_solidcanvasModule, TRUE);
}
