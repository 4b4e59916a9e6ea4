// A fresh temporary program folder per test, and byte helpers for files in it.
#pragma once

#include "ingestor.h"
#include "qdtesttmp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

// The same folder is known in two forms: Path gives the Windows path for the code under test,
// Native the host path for the standard streams.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("ingestor-test-XXXXXX");
        // mkdtemp replaces the XXXXXX in place, so m_native can be taken from tmpl only after this
        // call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        winport::SetProgramFolder((m_native + "/").c_str());
    }
    void TearDown() override {
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }

    // Windows path of a file in the program folder.
    CString Path(const char* name) const { return winport::GetProgramFolder() + name; }
    std::string Native(const std::string& name) const { return m_native + "/" + name; }

    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::vector<BYTE> Bytes(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the whole file, so nothing of longer earlier contents is left behind.
    void Put(const std::string& name, const std::vector<BYTE>& bytes) const {
        std::ofstream out(Native(name), std::ios::binary | std::ios::trunc);
        out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }

    std::string m_native;
};

// Copies the object's memory as it stands, padding and host byte order included, so T should be a
// plain record.
template <class T> void AppendBytes(std::vector<BYTE>& out, const T& value) {
    const BYTE* p = (const BYTE*)&value;
    out.insert(out.end(), p, p + sizeof value);
}
