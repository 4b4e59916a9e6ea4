// A fresh temporary program folder per test with the language value of the system parameter file, and
// the resource library state put back to "none loaded" around each test.
#pragma once

#include "flatcanvasmodule.h"
#include "qdtesttmp.h"
#include "syspara.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("flatcanvas-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        m_built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        flatcanvas::SetResourceLibrary(nullptr);
    }
    void TearDown() override {
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        // A cutter program a test started may still be writing its record into the folder (a file that is
        // renamed while the folder is emptied): the removal is tried again until the folder is gone.
        std::error_code failed;
        for (int i = 0; i < 200; ++i) {
            std::filesystem::remove_all(m_native, failed);
            if (!failed && !std::filesystem::exists(m_native))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(std::filesystem::exists(m_native)) << "the test folder could not be removed: " << m_native;
    }

    // Stores the language value (the third 32-bit value of block 10).
    void SetLanguage(int32_t language) {
        CString file;
        GetSystemParaFileName(file);
        std::array<BYTE, GetSystemParaSize(SYSPARA_LANGUAGE_BLOCK)> block{};
        memcpy(block.data() + SYSPARA_LANGUAGE_OFFSET, &language, sizeof language);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LANGUAGE_BLOCK, block.data()));
    }
    // Copies a library of the build folder ("chs/libflatcanvasres.so") below the program folder.
    void CopyBuilt(const std::string& from, const std::string& to) {
        std::filesystem::create_directories(std::filesystem::path(m_native + "/" + to).parent_path());
        std::filesystem::copy_file(m_built + from, m_native + "/" + to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The program folder in Windows form without its trailing backslash.
    CString Folder() const {
        CString folder = winport::GetProgramFolder();
        return folder.Left(folder.GetLength() - 1);
    }

    std::string m_native;
    std::string m_built; // the build's own program folder, native, with its trailing '/'
};
