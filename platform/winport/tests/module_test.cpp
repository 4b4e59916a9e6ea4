/*
 * Loads small test libraries by Windows-style names and checks which names are found and which are
 * refused. The program folder decides, and it is a setting shared by the whole process: tests that
 * point it at a temporary folder with SetProgramFolder must put it back with nullptr, or later
 * tests would search the wrong place. Each loaded library proves itself by an exported function
 * that returns 42.
 */
#include "winport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
// GetProcAddress returns an untyped address, so this signature has to match the plugin's export;
// the cast checks nothing.
typedef int (*AnswerFn)();
}

TEST(Module, LoadsByNameFromTheProgramFolder) {
    for (const char* name : {"winport_testplugin", "winport_testplugin.dll", "WINPORT_TESTPLUGIN.DLL"}) {
        HMODULE h = LoadLibrary(name);
        ASSERT_NE(h, nullptr) << name;
        auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(h, "TestPluginAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(GetModuleHandle(name), h);
        char path[MAX_PATH] = {};
        ASSERT_GT(GetModuleFileName(h, path, MAX_PATH), 0u);
        // The path uses backslashes, but its last part is the real file name, whichever of the
        // three spellings was asked for.
        EXPECT_STREQ(strrchr(path, '\\'), "\\libwinport_testplugin.so");
        EXPECT_EQ(GetProcAddress(h, "NoSuchEntry"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        EXPECT_TRUE(FreeLibrary(h));
    }
    EXPECT_EQ(GetModuleHandle("winport_testplugin"), nullptr); // freed
    std::string inFolder = std::string(winport::GetProgramFolder()) + "winport_testplugin.dll";
    HMODULE h = LoadLibrary(inFolder.c_str());
    EXPECT_NE(h, nullptr);
    FreeLibrary(h);
}

TEST(Module, RefusesLibrariesOutsideTheProgramFolder) {
    fs::path other = fs::temp_directory_path() / ("winport_mod_" + std::to_string(getpid()));
    fs::create_directories(other);
    // Copied under a name the real program folder does not have, so a successful load can come
    // only from the other folder.
    fs::copy_file(winport::GetNativeProgramFolder() + "libwinport_testplugin.so",
                  other / "libcopiedplugin.so", fs::copy_options::overwrite_existing);
    std::string elsewhere = (other / "copiedplugin").string();
    struct Case {
        // In turn: a full path outside the folder, a bare name that is not in it, two system
        // libraries, a path that climbs out, and an empty name.
        const char* name;
    } cases[] = {{elsewhere.c_str()}, {"copiedplugin"}, {"c"}, {"m"}, {"..\\winport_testplugin"}, {""}};
    for (const auto& c : cases) {
        EXPECT_EQ(LoadLibrary(c.name), nullptr) << c.name;
        EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    }
    // The program folder decides: made the other folder, the copy loads by its name.
    winport::SetProgramFolder(other.c_str());
    HMODULE h = LoadLibrary("copiedplugin.dll");
    // Put back before the assertion, because a failed ASSERT leaves the test at once and would
    // skip it.
    winport::SetProgramFolder(nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(GetProcAddress(h, "TestPluginAnswer"))(), 42);
    FreeLibrary(h);
    // The single load was already given back, so the handle is no longer valid to free.
    EXPECT_FALSE(FreeLibrary(h));
    fs::remove_all(other);
}

TEST(Module, LoadsFromAFolderBelowTheProgramFolderOnly) {
    fs::path program = fs::temp_directory_path() / ("winport_sub_" + std::to_string(getpid()));
    fs::create_directories(program / "chs");
    fs::copy_file(winport::GetNativeProgramFolder() + "libwinport_testplugin.so", program / "chs" / "libsubplugin.so",
                  fs::copy_options::overwrite_existing);
    winport::SetProgramFolder(program.c_str());
    // Read after the change, so it names the temporary folder; it ends in a separator, and names
    // can be appended directly.
    std::string folder = std::string(winport::GetProgramFolder());
    // The folder on disk is "chs": letter case must not matter below the program folder either.
    HMODULE h = LoadLibrary((folder + "CHS\\subplugin.dll").c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(GetProcAddress(h, "TestPluginAnswer"))(), 42);
    FreeLibrary(h);
    std::string dotted = folder + "chs\\..\\chs\\subplugin.dll";
    std::string dot = folder + ".\\chs\\subplugin.dll";
    // Relative names and names with dot parts are refused even where, as with the last two, they
    // would lead to the existing library.
    for (const std::string& name : {std::string("chs\\subplugin.dll"), std::string("\\chs\\subplugin.dll"), dotted, dot}) {
        EXPECT_EQ(LoadLibrary(name.c_str()), nullptr) << name;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND) << name;
    }
    winport::SetProgramFolder(nullptr);
    fs::remove_all(program);
}
