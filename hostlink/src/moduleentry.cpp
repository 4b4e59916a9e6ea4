// The library's module entry. At load it loads its resource library "hostlinkres" from the language
// folder below the program folder (a failed load leaves the handle null and the library works on), then
// registers itself as an extension module of the class library (a failure fails the load) and enters the
// resource and class chain as a system library. At unload it frees the resource library and ends the
// extension module. The layer keeps the class library's per-thread state in each thread; it ends with it.
#include "hostlink_api.h"
#include "resourcesetup.h"
#include "sharedui.h"

namespace {

AFX_EXTENSION_MODULE g_hostlinkModule = {};
HINSTANCE g_hostlinkResource = nullptr;

constexpr const char* kResourceLibraryName = "\\hostlinkres.dll";

CString ResourceLibraryPath() {
    char path[MAX_PATH] = {};
    GetModuleFileName(nullptr, path, sizeof path);
    CString folder(path);
    const int cut = folder.ReverseFind('\\');
    folder = cut < 0 ? CString() : folder.Left(cut);
    CString language;
    GetResPath(language);
    return folder + language + kResourceLibraryName;
}

BOOL HostlinkDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        g_hostlinkResource = LoadLibrary(ResourceLibraryPath());
        if (!AfxInitExtensionModule(g_hostlinkModule, instance))
            return FALSE;
        if (g_hostlinkResource)
            g_hostlinkModule.hResource = g_hostlinkResource;
        new CDynLinkLibrary(g_hostlinkModule, TRUE);
        hostlink::RegisterHostlinkResources();
        return TRUE;
    case DLL_PROCESS_DETACH:
        if (g_hostlinkResource) {
            FreeLibrary(g_hostlinkResource);
            g_hostlinkResource = nullptr;
        }
        AfxTermExtensionModule(g_hostlinkModule);
        return TRUE;
    default:
        return TRUE;
    }
}
WINPORT_RUN_DLLMAIN(HostlinkDllMain);

} // namespace

// The module record and the resource library handle of the library, for its tests.
extern "C" HOSTLINK_API const AFX_EXTENSION_MODULE* HostlinkModuleState() {
    return &g_hostlinkModule;
}
extern "C" HOSTLINK_API HINSTANCE HostlinkResourceHandle() {
    return g_hostlinkResource;
}
