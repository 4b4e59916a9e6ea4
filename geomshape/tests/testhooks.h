// The layer's test hooks as the contour tests use them.
#pragma once

#include "winport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The next global memory allocation fails.
inline void FailNextAllocation() {
    winport::FailNextGlobalAlloc();
}

// The message boxes shown while the object lived, as "text|type" lines.
class ShownMessages {
public:
    ShownMessages() { winport::user::ClearMessageBoxes(); }
    ~ShownMessages() { winport::user::ClearMessageBoxes(); }
    std::string Text() const {
        std::string s;
        for (const winport::user::MessageBoxRecord& r : winport::user::MessageBoxes())
            s += r.text + "|" + std::to_string(r.type) + "\n";
        return s;
    }
};

// Archives over a scratch file below the test's temporary folder.
namespace archive_io {

inline std::string ScratchPath() {
    static int serial = 0;
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "geomshape_" + t->test_suite_name() + "_" + t->name() + "_" +
           std::to_string(serial++) + ".bin";
}

inline std::vector<BYTE> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace archive_io

// Stores through an archive and returns the bytes that reached the file.
template <class F> std::vector<BYTE> StoreBytes(F store) {
    const std::string path = archive_io::ScratchPath();
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes = archive_io::ReadAll(path);
    std::remove(path.c_str());
    return bytes;
}

// Loads through an archive over the given bytes.
template <class F> void LoadBytes(const std::vector<BYTE>& bytes, F load) {
    const std::string path = archive_io::ScratchPath();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        load(ar);
        ar.Close();
    }
    std::remove(path.c_str());
}
