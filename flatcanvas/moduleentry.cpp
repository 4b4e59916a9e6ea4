// The library's module entry. At load it first loads its resource library "flatcanvasres" from the
// language folder below the program folder (a missing one leaves the handle null and the library loads
// on; whatever it would have given is then not found), then registers itself as an extension module of
// the class library and adds itself to the resource and class chain; a failed registration fails the
// load. At unload it frees the resource library and ends the extension module.
#include "flatcanvasmodule.h"
#include "flatcanvasres_ids.h"
#include "sharedui.h"

#include <vector>

namespace {

AFX_EXTENSION_MODULE g_flatcanvasModule = {};
HMODULE g_flatcanvasResource = nullptr;

constexpr const char* kResourceLibraryName = "\\flatcanvasres.dll";

// The running program's full file name, whatever its length.
CString ProgramPath() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileName(nullptr, path.data(), (DWORD)path.size());
        if (n == 0)
            return CString();
        if (n + 1 < path.size())
            return CString(path.data());
        path.resize(path.size() * 2);
    }
}

BOOL FlatcanvasDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        if (!AfxInitExtensionModule(g_flatcanvasModule, instance))
            return FALSE;
        if (g_flatcanvasResource)
            g_flatcanvasModule.hResource = g_flatcanvasResource;
        new CDynLinkLibrary(g_flatcanvasModule, TRUE);
        return TRUE;
    case DLL_PROCESS_DETACH:
        flatcanvas::SetResourceLibrary(nullptr);
        AfxTermExtensionModule(g_flatcanvasModule, FALSE);
        return TRUE;
    default:
        // The layer keeps the class library's per-thread state in the thread itself; it ends with it.
        return TRUE;
    }
}
WINPORT_RUN_DLLMAIN(FlatcanvasDllMain);

} // namespace

extern "C" void InitFlatcanvasDLL(void) {
    new CDynLinkLibrary(g_flatcanvasModule, TRUE);
}

CString flatcanvas::ResourceLibraryPath(LPCSTR programPath) {
    CString path = programPath ? programPath : "";
    const int cut = path.ReverseFind('\\');
    path = cut < 0 ? CString() : path.Left(cut);
    CString language;
    GetResPath(language);
    return path + language + kResourceLibraryName;
}

HMODULE flatcanvas::LoadResourceLibrary() {
    return LoadLibrary(ResourceLibraryPath(ProgramPath()));
}

HMODULE flatcanvas::GetResourceLibrary() { return g_flatcanvasResource; }

void flatcanvas::SetResourceLibrary(HMODULE resource) {
    if (g_flatcanvasResource && g_flatcanvasResource != resource)
        FreeLibrary(g_flatcanvasResource);
    g_flatcanvasResource = resource;
}

HCURSOR GetCurrCursor(int code) {
    UINT id = 0;
    switch (code) {
    case 1: case 5: case 9: case 11: case 13: case 14: id = IDC_FC_HANDLE_MOVE; break;
    case 2: case 8: id = IDC_FC_HANDLE_NS; break;
    case 3: case 7: id = IDC_FC_HANDLE_NESW; break;
    case 4: case 6: id = IDC_FC_HANDLE_WE; break;
    case 10: case 12: id = IDC_FC_HANDLE_NWSE; break;
    case 20: case 80: id = IDC_FC_HINT_HORZ; break;
    case 21: case 81: id = IDC_FC_HINT_VERT; break;
    case 22: id = IDC_FC_TABLE_CELL; break;
    default: return LoadCursor(nullptr, IDC_CROSS);
    }
    return LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_GROUP_CURSOR), MAKEINTRESOURCE(id));
}
