// The library's module entry. At load it loads its resource library "shareduires" from the language
// folder (a failed load leaves the handle null and the library works on: its dialogs and strings are
// registered in code), registers itself as an extension module of the class library and adds itself to
// the resource and class chain; a failed registration fails the load. At unload it frees the resource
// library and ends the extension module. InitShareduiDLL adds the library to the chain once more, for
// the module that calls it.
#include "folders.h"
#include "shareduibase.h"

namespace {

AFX_EXTENSION_MODULE g_shareduiModule = {};
HINSTANCE g_shareduiResource = nullptr;

constexpr const char* kResourceLibraryName = "shareduires.dll";

BOOL ShareduiDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        g_shareduiResource = LoadLibrary(sharedui::LanguageFile(kResourceLibraryName));
        if (!AfxInitExtensionModule(g_shareduiModule, instance))
            return FALSE;
        if (g_shareduiResource)
            g_shareduiModule.hResource = g_shareduiResource;
        new CDynLinkLibrary(g_shareduiModule);
        return TRUE;
    case DLL_PROCESS_DETACH:
        if (g_shareduiResource) {
            FreeLibrary(g_shareduiResource);
            g_shareduiResource = nullptr;
        }
        AfxTermExtensionModule(g_shareduiModule);
        return TRUE;
    default:
        // The layer keeps the class library's per-thread state in the thread itself; it ends with it.
        return TRUE;
    }
}
WINPORT_RUN_DLLMAIN(ShareduiDllMain);

} // namespace

extern "C" void InitShareduiDLL(void) {
    new CDynLinkLibrary(g_shareduiModule, TRUE);
}
