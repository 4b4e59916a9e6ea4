// The library's module entry. At load it loads its resource library "toolrouteres" from the language
// folder (a failed load leaves the handle null and the library works on), registers itself as an
// extension module of the class library and adds itself to the resource and class chain; a failed
// registration fails the load. At unload it frees the resource library and ends the extension module.
// InitToolrouteDLL adds the library to the chain once more, for the module that calls it.
#include "shareduibase.h"
#include "toolroute.h"

namespace {

AFX_EXTENSION_MODULE g_toolrouteModule = {};
HINSTANCE g_toolrouteResource = nullptr;

BOOL ToolrouteDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: {
        // GetINIFileName places a bare name in the language folder.
        CString resource("toolrouteres.dll");
        GetINIFileName(resource);
        g_toolrouteResource = LoadLibrary(resource);
        if (!AfxInitExtensionModule(g_toolrouteModule, instance))
            return FALSE;
        if (g_toolrouteResource)
            g_toolrouteModule.hResource = g_toolrouteResource;
        new CDynLinkLibrary(g_toolrouteModule);
        return TRUE;
    }
    case DLL_PROCESS_DETACH:
        if (g_toolrouteResource) {
            FreeLibrary(g_toolrouteResource);
            g_toolrouteResource = nullptr;
        }
        AfxTermExtensionModule(g_toolrouteModule);
        return TRUE;
    default:
        return TRUE;
    }
}
WINPORT_RUN_DLLMAIN(ToolrouteDllMain);

} // namespace

extern "C" TOOLROUTE_API void InitToolrouteDLL(void) {
    new CDynLinkLibrary(g_toolrouteModule, TRUE);
}
