// The library's module entry: registers the library as an extension module of the class library when
// it is loaded (a failed registration fails the load); nothing happens on unload.
#include "geomshape.h"

namespace {

AFX_EXTENSION_MODULE g_geomshapeModule = {};

BOOL GeomshapeDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        return AfxInitExtensionModule(g_geomshapeModule, instance);
    return TRUE;
}
WINPORT_RUN_DLLMAIN(GeomshapeDllMain);

} // namespace

void InitDataClltDLL() {
    new CDynLinkLibrary(g_geomshapeModule);
}
