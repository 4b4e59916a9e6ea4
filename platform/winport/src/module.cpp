/*
 * Loads and frees shared libraries behind the Windows module calls, using dlopen, dlsym and
 * dlclose. LibraryPath turns a Windows name into a native file in or below the program folder, and
 * both LoadLibrary and GetModuleHandle go through it. A count for each loaded handle, kept under
 * one lock, decides which handles GetProcAddress and FreeLibrary accept. Failures return null or
 * FALSE and set the last error.
 */
#include "winport/module.h"

#include "winport/lasterror.h"
#include "winport/paths.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
std::map<HMODULE, int> g_loads; // LoadLibrary count of each handle, under g_lock

// TRUE when a Windows folder (ending in a separator) is the program folder or a folder below it, named
// without "." or ".." components, so that a resource library can lie in a language subfolder.
bool InProgramFolder(const std::string& windowsFolder) {
    // Components are checked before the path is converted because the test at the end compares
    // text only: a folder such as "<program>/../x/" would begin with the program folder and still
    // lie outside it.
    size_t start = 0;
    while (start < windowsFolder.size()) {
        size_t end = windowsFolder.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = windowsFolder.size();
        std::string part = windowsFolder.substr(start, end - start);
        if (part == "." || part == "..")
            return false;
        start = end + 1;
    }
    std::string native = winport::NativePath(windowsFolder.c_str());
    if (native.empty() || native.back() != '/')
        native += '/';
    const std::string program = winport::GetNativeProgramFolder();
    return native.compare(0, program.size(), program) == 0;
}

// The native path of the library a name stands for, or "" (with the last error set) when the name is
// not one that may be loaded.
std::string LibraryPath(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::string();
    }
    std::string n = name;
    size_t cut = n.find_last_of("\\/");
    // A drive prefix without a separator also ends the folder part: "C:foo.dll" splits into "C:"
    // and "foo.dll".
    if (cut == std::string::npos && n.size() >= 2 && n[1] == ':')
        cut = 1;
    // A bare name is looked for in the program folder; the system's library search path plays no
    // part.
    std::string folder = std::string(winport::GetProgramFolder());
    if (cut != std::string::npos) {
        folder = n.substr(0, cut + 1);
        if (!InProgramFolder(folder)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return std::string();
        }
        n.erase(0, cut + 1);
    }
    // Either ending is dropped in any letter case, so "Lang.dll", "lang.DLL" and "Lang" differ
    // only in the case of the stem, and "Lang.dll" leads to "libLang.so". A name that is nothing
    // but ".dll" is not shortened.
    if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".dll") == 0)
        n.erase(n.size() - 4);
    if (n.size() > 3 && strcasecmp(n.c_str() + n.size() - 3, ".so") == 0)
        n.erase(n.size() - 3);
    if (n.empty() || n == "." || n == "..") {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return std::string();
    }
    std::string path = winport::NativePath((folder + "lib" + n + ".so").c_str());
    struct stat st;
    // Checking for a regular file here separates the errors: a missing file gives
    // ERROR_MOD_NOT_FOUND, a file that dlopen refuses gives ERROR_BAD_EXE_FORMAT.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return std::string();
    }
    return path;
}

} // namespace

HMODULE LoadLibrary(LPCSTR name) {
    std::string path = LibraryPath(name);
    if (path.empty())
        return nullptr;
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving those of libraries loaded later.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto module = static_cast<HMODULE>(h);
    std::lock_guard<std::mutex> g(g_lock);
    // dlopen returns the same handle for a library that is already loaded, so the path is
    // registered on the first load only and later loads just raise the count.
    if (g_loads[module]++ == 0)
        winport::RegisterModulePath(module, path.c_str());
    SetLastError(ERROR_SUCCESS);
    return module;
}

// The file handle and the flags have no effect.
HMODULE LoadLibraryEx(LPCSTR name, HANDLE, DWORD) {
    return LoadLibrary(name);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    // A value below 0x10000 is an ordinal and not a string pointer. dlsym finds symbols by name,
    // so ordinals are reported as not found.
    if (!module || !name || reinterpret_cast<uintptr_t>(name) < 0x10000) {
        SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_loads.count(module)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    void* p = dlsym(module, name);
    if (!p) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(reinterpret_cast<intptr_t>(p));
}

// Each LoadLibrary took one dlopen reference, so each accepted FreeLibrary gives back one. A
// handle without a count never reaches dlclose.
BOOL FreeLibrary(HMODULE module) {
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_loads.find(module);
        if (it == g_loads.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second == 0) {
            g_loads.erase(it);
            winport::UnregisterModulePath(module);
        }
    }
    // Called after the lock is released, since unloading may run the library's destructors; if one
    // of them called a function here, the non-recursive g_lock would deadlock.
    dlclose(module);
    return TRUE;
}

HMODULE GetModuleHandle(LPCSTR name) {
    if (!name) {
        // The handle of the program itself is opened once and kept for the whole run.
        static HMODULE self = static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
        return self;
    }
    std::string path = LibraryPath(name);
    if (path.empty())
        return nullptr;
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking never
    // loads it.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(h); // RTLD_NOLOAD counted a reference
    auto module = static_cast<HMODULE>(h);
    std::lock_guard<std::mutex> g(g_lock);
    // A library that came into the process by another way than LoadLibrary is reported as not
    // found. The count is not raised, so the caller must not free the result.
    if (!g_loads.count(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return module;
}
