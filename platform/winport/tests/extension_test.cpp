/*
 * Checks how an extension library is attached, chained and searched for strings, with the test
 * program itself in the library's part. TestDllMain runs before the tests and fills the globals
 * that they read later. The string test then puts made-up modules in front of that library and
 * takes them away again, which shows the search order.
 */
#include "winport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

AFX_EXTENSION_MODULE g_extension = {};
// Written at load time. Its constant initialiser takes effect before any code runs, so it cannot
// wipe out the stored handle.
HINSTANCE g_attachedWith = nullptr;
CRuntimeClass* g_foundAtAttach = nullptr;

// The test program stands in for a library: its DllMain runs at load time, as a library's would.
BOOL TestDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_attachedWith = instance;
        g_foundAtAttach = CRuntimeClass::FromName("CExtensionThing"); // registered before DllMain runs
        if (!AfxInitExtensionModule(g_extension, instance))
            return FALSE;
        // Not held in a variable: the object links itself into the library chain, and
        // AfxTermExtensionModule removes it from there.
        new CDynLinkLibrary(g_extension);
        winport::RegisterStringTable(instance, {{101, "Open"}, {102, "是"}});
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_extension);
    }
    return TRUE;
}
WINPORT_RUN_DLLMAIN(TestDllMain);

// Registered further down than the line that runs TestDllMain, yet expected to be found by name
// there, so the attach must not depend on the order within the file.
class CExtensionThing : public CObject {
    DECLARE_DYNCREATE(CExtensionThing)
};

} // namespace

IMPLEMENT_DYNCREATE(CExtensionThing, CObject)

TEST(Extension, DllMainRunsAtLoadWithTheModuleHandle) {
    EXPECT_EQ(g_attachedWith, WINPORT_THIS_MODULE);
    EXPECT_EQ(reinterpret_cast<void*>(g_attachedWith), dlopen(nullptr, RTLD_NOW)); // the loader's handle
    EXPECT_FALSE(winport::ModuleAttachFailed(g_attachedWith));
    EXPECT_EQ(g_foundAtAttach, RUNTIME_CLASS(CExtensionThing));
    EXPECT_TRUE(g_extension.bInitialized);
    const std::vector<HMODULE> chain = winport::GetLibraryChain();
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), g_attachedWith);
    char path[MAX_PATH];
    EXPECT_GT(GetModuleFileName(g_attachedWith, path, MAX_PATH), 0u);
}

TEST(Extension, StringsAreFoundThroughTheChain) {
    CString s;
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_STREQ(s, "Open");
    EXPECT_TRUE(s.LoadString(102));
    EXPECT_STREQ(s, "\xCA\xC7"); // kept in the code page
    EXPECT_FALSE(s.LoadString(999));
    // A failed load empties the string instead of leaving the earlier text in it.
    EXPECT_TRUE(s.IsEmpty());

    winport::RegisterStringTable(nullptr, {{900, "%d items"}});
    s.Format(900, 3);
    EXPECT_STREQ(s, "3 items");
    char buf[4];
    // Four bytes hold three characters and the terminator; the result counts the characters
    // copied.
    EXPECT_EQ(LoadString(g_attachedWith, 101, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "Ope");
    EXPECT_EQ(LoadString(g_attachedWith, 900, buf, sizeof buf), 3); // strings of no module are shared
    EXPECT_EQ(LoadString(g_attachedWith, 999, buf, sizeof buf), 0);
    winport::UnregisterStringTable(nullptr);

    AFX_EXTENSION_MODULE other = {};
    // The handle is a made-up number that serves only as a key for the string table.
    AfxInitExtensionModule(other, reinterpret_cast<HMODULE>(0x1234));
    new CDynLinkLibrary(other);
    winport::RegisterStringTable(other.hModule, {{101, "Newer"}});
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_STREQ(s, "Newer"); // the newest library comes first
    winport::RegisterStringTable(reinterpret_cast<HMODULE>(0x5678), {{101, "Resource module"}});
    // The resource handle is shared by the whole program, so the earlier one is put back below.
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x5678));
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_STREQ(s, "Resource module"); // the resource module comes before the chain
    AfxSetResourceHandle(previous);
    winport::UnregisterStringTable(reinterpret_cast<HMODULE>(0x5678));
    // The module record is a local variable, so its library must leave the chain before the test
    // returns.
    AfxTermExtensionModule(other);
    winport::UnregisterStringTable(other.hModule);
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_STREQ(s, "Open");
}
