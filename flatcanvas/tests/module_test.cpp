// The resource library's path and loading, and the cursors of the views' hit codes.
#include "flatcanvastestdir.h"

namespace {

using ResourceLibrary = ProgramFolderTest;

// Language codes 0, 1 and 2 each add their own folder, while 5 shows that a code outside them adds
// none. The program name is cut at its last backslash, so "host.exe" and an empty name both leave
// an empty folder part and a path that starts with a backslash.
TEST_F(ResourceLibrary, PathIsTheProgramFolderThenTheLanguageFolder) {
    const struct {
        int32_t language;
        const char* program;
        const char* path;
    } cases[] = {
        {0, "Z:\\apps\\design\\host.exe", "Z:\\apps\\design\\chs\\flatcanvasres.dll"},
        {1, "Z:\\apps\\design\\host.exe", "Z:\\apps\\design\\cht\\flatcanvasres.dll"},
        {2, "Z:\\apps\\design\\host.exe", "Z:\\apps\\design\\English\\flatcanvasres.dll"},
        {5, "Z:\\apps\\design\\host.exe", "Z:\\apps\\design\\flatcanvasres.dll"},
        {0, "host.exe", "\\chs\\flatcanvasres.dll"},
        {2, "", "\\English\\flatcanvasres.dll"},
    };
    for (const auto& c : cases) {
        SetLanguage(c.language);
        EXPECT_EQ(flatcanvas::ResourceLibraryPath(c.program), c.path) << c.language << " " << c.program;
    }
}

TEST_F(ResourceLibrary, LoadsFromTheLanguageFolderAndGivesItsCursorsAndStrings) {
    SetLanguage(1);
    CopyBuilt("chs/libflatcanvasres.so", "cht/libflatcanvasres.so");
    // A null instance asks for a system cursor. Getting null here shows that id 30988 can come
    // only from the library loaded next.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(30988)), nullptr);
    flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
    HMODULE res = flatcanvas::GetResourceLibrary();
    ASSERT_NE(res, nullptr);
    char name[64] = {};
    EXPECT_GT(LoadString(res, 24, name, sizeof name), 0);
    EXPECT_STREQ(name, "twaindsm.dll");

    const struct {
        std::initializer_list<int> codes;
        UINT cursor;
    } table[] = {{{1, 5, 9, 11, 13, 14}, 30988},
                 {{2, 8}, 30983},
                 {{3, 7}, 30986},
                 {{4, 6}, 30984},
                 {{10, 12}, 30985},
                 {{20, 80}, 106},
                 {{21, 81}, 105},
                 {{22}, 114}};
    for (const auto& row : table)
        for (int code : row.codes) {
            // The handle is turned back into its resource id, so each row is checked against the
            // number it names and not against a handle value.
            HCURSOR cursor = GetCurrCursor(code);
            EXPECT_EQ(winport::ResourceIdOf(cursor), row.cursor) << code;
        }
    EXPECT_EQ(GetCurrCursor(80), GetCurrCursor(20));
    // The codes just outside the groups 1 to 14, 20 to 22 and 80 to 81, and a negative one, take
    // the system cross.
    for (int code : {0, 15, 23, 82, -1, 19, 79})
        EXPECT_EQ(GetCurrCursor(code), LoadCursor(nullptr, IDC_CROSS)) << code;

    // Unloaded, the library's cursors are gone with it.
    flatcanvas::SetResourceLibrary(nullptr);
    // Code 1 has a cursor of its own, so a missing library gives null and not the cross.
    EXPECT_EQ(GetCurrCursor(1), nullptr);
}

TEST_F(ResourceLibrary, MissingOrOutsideTheProgramFolderLoadsNothing) {
    SetLanguage(0);
    // Not there at all.
    EXPECT_EQ(flatcanvas::LoadResourceLibrary(), nullptr);
    // There, but named by paths that lead away from the program folder.
    CopyBuilt("chs/libflatcanvasres.so", "chs/libflatcanvasres.so");
    // In order: an empty folder part, a path with ".." in it, and a relative path. The second
    // would lead back to the copied file once resolved, and is still expected to give null.
    const CString elsewhere[] = {flatcanvas::ResourceLibraryPath("host.exe"),
                                 flatcanvas::ResourceLibraryPath(Folder() + "\\chs\\..\\host.exe"),
                                 flatcanvas::ResourceLibraryPath("chs\\host.exe")};
    for (const CString& path : elsewhere)
        EXPECT_EQ(LoadLibrary(path), nullptr) << (const char*)path;
    flatcanvas::SetResourceLibrary(nullptr);
    for (int code : {1, 2, 3, 4, 10, 20, 21, 22, 80, 81})
        EXPECT_EQ(GetCurrCursor(code), nullptr) << code;
    // The cross is a system cursor, so these codes need no library.
    for (int code : {0, 15, 23, 82})
        EXPECT_EQ(GetCurrCursor(code), LoadCursor(nullptr, IDC_CROSS)) << code;
    // The right place loads.
    HMODULE res = flatcanvas::LoadResourceLibrary();
    EXPECT_NE(res, nullptr);
    // This handle was never passed to SetResourceLibrary, so the test frees it itself.
    FreeLibrary(res);
}

// A program folder far longer than the usual path buffer is taken whole, so the library is still found.
TEST_F(ResourceLibrary, LongProgramPathIsTakenWhole) {
    // Two names of 200 characters pass the 260 of MAX_PATH together, while each stays within the
    // 255 that file systems commonly allow for one name.
    const std::string deep = m_native + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    std::filesystem::create_directories(deep + "/chs");
    std::filesystem::copy_file(m_built + "chs/libflatcanvasres.so", deep + "/chs/libflatcanvasres.so");
    winport::SetProgramFolder(deep.c_str());
    SetLanguage(0);
    HMODULE res = flatcanvas::LoadResourceLibrary();
    EXPECT_NE(res, nullptr);
    if (res)
        FreeLibrary(res);
}

// The chain belongs to the whole process and may already hold records, so the growth by one is
// checked and not the total.
TEST(Module, InitExportAddsAChainRecord) {
    const size_t before = winport::GetLibraryChain().size();
    InitFlatcanvasDLL();
    EXPECT_EQ(winport::GetLibraryChain().size(), before + 1);
}

} // namespace
