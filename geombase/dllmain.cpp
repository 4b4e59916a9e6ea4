// Module entry of the geometry library. On load the library registers itself as an extension module of
// the class library (a failed registration fails the load); InitGrphCalcDLL, called by the host program,
// adds the library to the resource and class chain of the calling module.
#include "geombaseinit.h"
#include "winport.h"

static AFX_EXTENSION_MODULE GrphCalcDLL = {FALSE, nullptr, nullptr, nullptr};

static BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH && !AfxInitExtensionModule(GrphCalcDLL, instance))
        return FALSE;
    return TRUE;
}
WINPORT_RUN_DLLMAIN(DllMain);

void InitGrphCalcDLL() { new CDynLinkLibrary(GrphCalcDLL); }
