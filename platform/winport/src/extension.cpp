/*
 * Keeps the process-wide chain of extension libraries and runs the DllMain of shared libraries. A
 * CDynLinkLibrary enters the chain when constructed and leaves it when destroyed, while a
 * DllMainRunner ties attach and detach to its own lifetime and records a refused attach for later
 * queries. One mutex guards both the chain and the set of failed modules.
 */
#include "winport/extension.h"
#include "winport/paths.h"
#include "winport/trace.h"

#include <algorithm>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <set>

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

namespace {

std::mutex& ChainLock() {
    static std::mutex lock;
    return lock;
}

// Newest first. Kept until exit, so libraries that end late still find it.
std::vector<CDynLinkLibrary*>& Chain() {
    static auto* chain = new std::vector<CDynLinkLibrary*>();
    return *chain;
}

// Never freed, like the chain, so runners destroyed during exit can still use it. Hold ChainLock
// while using the reference.
std::set<HMODULE>& FailedModules() {
    static auto* failed = new std::set<HMODULE>();
    return *failed;
}

} // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
    state.bInitialized = TRUE;
    state.hModule = module;
    state.hResource = module;
    return TRUE;
}

// Collects the matching objects under the lock but deletes them after releasing it: each
// destructor takes the same non-recursive mutex and erases from the vector being walked. The
// objects must have been made with new.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all) {
    std::vector<CDynLinkLibrary*> ending;
    {
        std::lock_guard<std::mutex> hold(ChainLock());
        for (CDynLinkLibrary* lib : Chain())
            if (all || lib->m_hModule == state.hModule)
                ending.push_back(lib);
    }
    for (CDynLinkLibrary* lib : ending)
        delete lib; // takes itself out of the chain
}

// Copies the handles out of state, so AfxInitExtensionModule has to fill it first.
CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system) {
    std::lock_guard<std::mutex> hold(ChainLock());
    Chain().insert(Chain().begin(), this);
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE module, HINSTANCE resource)
    : m_hModule(module), m_hResource(resource), m_bSystem(FALSE) {
    std::lock_guard<std::mutex> hold(ChainLock());
    Chain().insert(Chain().begin(), this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    std::lock_guard<std::mutex> hold(ChainLock());
    auto& chain = Chain();
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
}

// Returns resource handles, not module handles, as a copy the caller can walk without the lock.
std::vector<HMODULE> winport::GetLibraryChain() {
    std::lock_guard<std::mutex> hold(ChainLock());
    std::vector<HMODULE> modules;
    for (CDynLinkLibrary* lib : Chain())
        modules.push_back(lib->m_hResource);
    return modules;
}

// The dynamic loader's record of a loaded object is the handle dlopen gives for it, so this is the same
// handle LoadLibrary returns.
HMODULE winport::ModuleOfAddress(const void* address) {
    Dl_info info;
    struct link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return nullptr;
    return reinterpret_cast<HMODULE>(map);
}

winport::DllMainRunner::DllMainRunner(DllMainFunction entry) : m_entry(entry), m_module(nullptr) {
    const void* address = reinterpret_cast<const void*>(reinterpret_cast<intptr_t>(entry));
    m_module = ModuleOfAddress(address);
    Dl_info info;
    // The path is registered before the entry runs, so it is already on record during the attach
    // call.
    if (dladdr(address, &info) && info.dli_fname && *info.dli_fname)
        RegisterModulePath(m_module, info.dli_fname);
    // A constructor has no result to return, so a refused attach is noted for ModuleAttachFailed.
    if (!m_entry(reinterpret_cast<HINSTANCE>(m_module), DLL_PROCESS_ATTACH, nullptr)) {
        OutputDebugString(AfxFormat("DllMain of %s failed to attach\n", info.dli_fname ? info.dli_fname : "?"));
        std::lock_guard<std::mutex> hold(ChainLock());
        FailedModules().insert(m_module);
    }
}

// Detach runs even after a failed attach. The entry is called without the lock, since destroying a
// CDynLinkLibrary inside it would need that lock.
winport::DllMainRunner::~DllMainRunner() {
    m_entry(reinterpret_cast<HINSTANCE>(m_module), DLL_PROCESS_DETACH, nullptr);
    {
        std::lock_guard<std::mutex> hold(ChainLock());
        FailedModules().erase(m_module);
    }
}

BOOL winport::ModuleAttachFailed(HMODULE module) {
    std::lock_guard<std::mutex> hold(ChainLock());
    return FailedModules().count(module) ? TRUE : FALSE;
}
