// Extension libraries: the module record of a library, the chain of loaded libraries that resource look-ups
// walk, and the way a library's own DllMain still runs.
//
// A library keeps its DllMain(HINSTANCE, DWORD reason, LPVOID) and adds one line beside it:
//     WINPORT_RUN_DLLMAIN(DllMain);
// When the library is loaded (with the program, or by LoadLibrary) the layer calls DllMain with the
// library's module handle and DLL_PROCESS_ATTACH, and with DLL_PROCESS_DETACH when it is unloaded or the
// program ends. The handle is the one LoadLibrary returns for that library. DllMain runs during the
// library's static initialisation: run-time class records are registered before it, other static objects
// of the library in their source order. A library whose DllMain answers FALSE is reported to the trace
// sink and by ModuleAttachFailed. Thread attach and detach are not delivered.
#pragma once

#include "winport/object.h"

#include <vector>

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
    CRuntimeClass* pFirstSharedClass;
};

// Records the library's module in its module record; TRUE.
WINPORT_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Ends the CDynLinkLibrary objects of that module (of every module when all is TRUE).
WINPORT_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// One library in the chain: made with new in the library's DllMain (or an exported init function), it
// adds the library's resources and classes to the chain of the program; the newest comes first.
class WINPORT_API CDynLinkLibrary : public CObject {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    CDynLinkLibrary(HINSTANCE module, HINSTANCE resource);
    ~CDynLinkLibrary() override;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
};

namespace winport {

// The resource modules of the chain, newest first.
WINPORT_API std::vector<HMODULE> GetLibraryChain();

// The module handle of the library (or program) whose code or data holds `address`.
WINPORT_API HMODULE ModuleOfAddress(const void* address);

typedef BOOL (*DllMainFunction)(HINSTANCE instance, DWORD reason, LPVOID reserved);

class WINPORT_API DllMainRunner {
public:
    explicit DllMainRunner(DllMainFunction entry);
    ~DllMainRunner();
    DllMainRunner(const DllMainRunner&) = delete;
    DllMainRunner& operator=(const DllMainRunner&) = delete;

private:
    DllMainFunction m_entry;
    HMODULE m_module;
};

// TRUE when that module's DllMain answered FALSE to DLL_PROCESS_ATTACH.
WINPORT_API BOOL ModuleAttachFailed(HMODULE module);

} // namespace winport

// The handle of the module that the calling code belongs to.
namespace {
[[maybe_unused]] inline HMODULE WinportThisModule() {
    static const char anchor = 0;
    return winport::ModuleOfAddress(&anchor);
}
} // namespace
#define WINPORT_THIS_MODULE (WinportThisModule())

#define WINPORT_RUN_DLLMAIN(entry)                                                                           \
    static winport::DllMainRunner winport_dllmain_runner(static_cast<winport::DllMainFunction>(entry))
