// The language folder, the INI and dialog-parameter file names, the INI readers and the module start.
#include "shareduitestdir.h"

namespace {

using LanguageFolder = ProgramFolderTest;

TEST_F(LanguageFolder, ChosenByTheLanguageValueOrLeftAsItWas) {
    const struct {
        int32_t language;
        const char* folder;
    } cases[] = {{0, "\\chs"}, {1, "\\cht"}, {2, "\\English"}, {3, "as it was"}, {-1, "as it was"}};
    for (const auto& c : cases) {
        SetLanguage(c.language);
        CString out = "as it was";
        GetResPath(out);
        EXPECT_EQ(out, c.folder) << c.language;
    }
    // No system parameter file at all: the text stays too.
    std::filesystem::remove(Native(SYSPARA_FILE_NAME));
    CString out = "as it was";
    GetResPath(out);
    EXPECT_EQ(out, "as it was");
}

TEST_F(LanguageFolder, IniFileNamesLieInTheLanguageFolder) {
    CString name;
    GetINIFileName(name);
    EXPECT_EQ(name, Folder() + "\\English\\Morlax3D.ini");
    name = "baseset.ini";
    GetINIFileName(name);
    EXPECT_EQ(name, Folder() + "\\English\\baseset.ini");
    SetLanguage(0);
    name = "Font.ini";
    GetINIFileName(name);
    EXPECT_EQ(name, Folder() + "\\chs\\Font.ini");
}

// A program folder far longer than the usual path buffer is taken whole. (The system parameter file
// lies in the program folder too: without it the language folder name stays empty.)
TEST_F(LanguageFolder, LongProgramPathIsTakenWhole) {
    const std::string deep = m_native + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    winport::SetProgramFolder(deep.c_str());
    CString name = "baseset.ini";
    GetINIFileName(name);
    const CString expected = winport::GetProgramFolder() + "baseset.ini"; // the folder, "", "\\", the name
    EXPECT_GT(name.GetLength(), 400);
    EXPECT_EQ(name, expected);
    winport::SetProgramFolder(m_native.c_str());
}

TEST_F(LanguageFolder, DialogParameterFileIsBornAsZerosAndNeverTouchedAgain) {
    CString name;
    EXPECT_EQ(GetDlgParaFileName(name), 0);
    EXPECT_EQ(name, Folder() + "\\English\\dlgPara.dat");
    EXPECT_EQ(Read("English/dlgPara.dat"), Bytes(DLGPARA_FILE_SIZE, 0));

    const Bytes existing = {1, 2, 3, 4, 5};
    Write("English/dlgPara.dat", existing);
    name = "";
    EXPECT_EQ(GetDlgParaFileName(name), 0);
    EXPECT_EQ(Read("English/dlgPara.dat"), existing);

    // A language folder that does not exist: the name is given, no file is made.
    SetLanguage(1);
    name = "other.dat";
    EXPECT_EQ(GetDlgParaFileName(name), 0);
    EXPECT_EQ(name, Folder() + "\\cht\\other.dat");
    EXPECT_FALSE(Exists("cht"));
}

class IniReaders : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteText("English/test.ini", "[Units]\r\nzeta=12\r\nalpha=70000\r\nlong=" + m_long +
                                          "\r\nneg=-1\r\n"
                                          "[Other]\r\nx=1\r\n");
        m_file = Path("English\\test.ini");
    }
    const std::string m_long = std::string(150, 'a') + std::string(50, 'b');
    CString m_file;
};

TEST_F(IniReaders, ValuesAndTextsWithTheirDefaultsAndCuts) {
    EXPECT_EQ(GetINIValue(m_file, "Units", "zeta"), 12);
    EXPECT_EQ(GetINIValue(m_file, "Units", "missing"), INI_MISSING_VALUE);
    EXPECT_EQ(GetINIValue(m_file, "Missing", "zeta"), 1000);
    EXPECT_EQ(GetINIValue(Path("English\\none.ini"), "Units", "zeta"), 1000);

    char out[200];
    memset(out, 'x', sizeof out);
    EXPECT_EQ(GetINIString(m_file, "Units", "long", out), 126);
    EXPECT_EQ(std::string(out), m_long.substr(0, 126));
    EXPECT_EQ(GetINIString(m_file, "Units", "missing", out), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(IniReaders, KeyListsInFileOrderReplaceTheArrays) {
    CStringArray values, keys;
    values.Add("old");
    keys.Add("old");
    GetININameString(m_file, "Units", values, keys);
    ASSERT_EQ(keys.GetSize(), 4);
    const char* order[] = {"zeta", "alpha", "long", "neg"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(keys[i], order[i]);
    EXPECT_EQ(values[0], "12");
    EXPECT_EQ(std::string(values[2].GetString()), m_long.substr(0, 79));

    CWordArray numbers;
    numbers.Add(9);
    GetININameValue(m_file, "Units", numbers, keys);
    ASSERT_EQ(numbers.GetSize(), 4);
    EXPECT_EQ(numbers[0], 12);
    EXPECT_EQ(numbers[1], (WORD)70000);
    EXPECT_EQ(numbers[2], 0);
    EXPECT_EQ(numbers[3], 0xFFFF);

    GetININameString(m_file, "Missing", values, keys);
    EXPECT_EQ(keys.GetSize(), 0);
    EXPECT_EQ(values.GetSize(), 0);
}

// The library registered itself at load, and InitShareduiDLL adds one more chain entry for its module.
TEST(ModuleStart, InitAddsTheLibraryToTheChain) {
    void (*const init)(void) = &InitShareduiDLL;
    const void* code = nullptr;
    memcpy(&code, &init, sizeof code);
    const HMODULE module = winport::ModuleOfAddress(code);
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(winport::ModuleAttachFailed(module));
    const auto entries = [&] {
        const std::vector<HMODULE> chain = winport::GetLibraryChain();
        return std::count(chain.begin(), chain.end(), module);
    };
    const auto before = entries();
    EXPECT_GE(before, 1); // no resource library ships: the library's own module holds its resources
    InitShareduiDLL();
    EXPECT_EQ(entries(), before + 1);
}

} // namespace
