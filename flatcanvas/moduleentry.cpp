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

// The hit codes with a cursor of their own: the handles of the selection rectangle (1 to 14), the
// table-editing kinds (20 to 22) and the horizontal and vertical hint lines (80, 81).
struct CodeCursor {
    int code;
    UINT cursor;
};
constexpr CodeCursor kCodeCursors[] = {
    {1, IDC_FC_HANDLE_MOVE},  {5, IDC_FC_HANDLE_MOVE},  {9, IDC_FC_HANDLE_MOVE}, {11, IDC_FC_HANDLE_MOVE},
    {13, IDC_FC_HANDLE_MOVE}, {14, IDC_FC_HANDLE_MOVE}, {2, IDC_FC_HANDLE_NS},   {8, IDC_FC_HANDLE_NS},
    {3, IDC_FC_HANDLE_NESW},  {7, IDC_FC_HANDLE_NESW},  {4, IDC_FC_HANDLE_WE},   {6, IDC_FC_HANDLE_WE},
    {10, IDC_FC_HANDLE_NWSE}, {12, IDC_FC_HANDLE_NWSE}, {20, IDC_FC_HINT_HORZ},  {80, IDC_FC_HINT_HORZ},
    {21, IDC_FC_HINT_VERT},   {81, IDC_FC_HINT_VERT},   {22, IDC_FC_TABLE_CELL},
};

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

HMODULE flatcanvas::GetResourceLibrary() {
    return g_flatcanvasResource;
}

void flatcanvas::SetResourceLibrary(HMODULE resource) {
    if (g_flatcanvasResource && g_flatcanvasResource != resource)
        FreeLibrary(g_flatcanvasResource);
    g_flatcanvasResource = resource;
}

HCURSOR GetCurrCursor(int code) {
    for (const CodeCursor& entry : kCodeCursors)
        if (entry.code == code)
            return LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(entry.cursor), RT_GROUP_CURSOR),
                              MAKEINTRESOURCE(entry.cursor));
    return LoadCursor(nullptr, IDC_CROSS);
}
