// The library's module entry: registers the library as an extension module of the class library when it
// is loaded (a failed registration fails the load) and ends it when it is unloaded; InitMotionplanDLL
// adds the library to the resource and class chain of the calling module.
#include "motionplan.h"

namespace {

AFX_EXTENSION_MODULE g_motionplanModule = {};

BOOL MotionplanDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        return AfxInitExtensionModule(g_motionplanModule, instance);
    if (reason == DLL_PROCESS_DETACH)
        AfxTermExtensionModule(g_motionplanModule);
    return TRUE;
}
WINPORT_RUN_DLLMAIN(MotionplanDllMain);

} // namespace

extern "C" void InitMotionplanDLL(void) {
    new CDynLinkLibrary(g_motionplanModule);
}
