// A fresh temporary program folder per test, with its language folder "English" and the language value
// that names it, and helpers to read and write the files there byte for byte.
#pragma once

#include "qdtesttmp.h"
#include "sharedui.h"
#include "syspara.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

template <class T> Bytes BytesOf(const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(p, p + sizeof value);
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("sharedui-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        std::filesystem::create_directory(m_native + "/English");
        winport::SetProgramFolder(m_native.c_str());
        SetLanguage(2);
    }
    void TearDown() override {
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }

    // Stores the language value (the third 32-bit value of block 10).
    void SetLanguage(int32_t language) {
        CString file;
        GetSystemParaFileName(file);
        std::array<BYTE, GetSystemParaSize(SYSPARA_LANGUAGE_BLOCK)> block{};
        memcpy(block.data() + SYSPARA_LANGUAGE_OFFSET, &language, sizeof language);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LANGUAGE_BLOCK, block.data()));
    }
    // The program folder as the library names it: Windows form, no trailing backslash.
    CString Folder() const {
        CString folder = winport::GetProgramFolder();
        return folder.Left(folder.GetLength() - 1);
    }
    // The Windows path of a file below the program folder ("English\\a.ini").
    CString Path(const char* relative) const { return Folder() + "\\" + relative; }
    std::string Native(const std::string& relative) const { return m_native + "/" + relative; }

    Bytes Read(const std::string& relative) const {
        std::ifstream in(Native(relative), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& relative, const Bytes& bytes) const {
        std::ofstream out(Native(relative), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    void WriteText(const std::string& relative, const std::string& text) const {
        Write(relative, Bytes(text.begin(), text.end()));
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Native(relative)); }

    std::string m_native;
};
