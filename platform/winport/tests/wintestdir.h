// A fresh temporary folder per test, mapped as drive T: so tests can use Windows paths ("T:\\a.dat").
#pragma once

#include "qdtesttmp.h"
#include "winport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

// True when f throws an E* (which is then deleted, as a handler must).
template <class E, class F> bool ThrowsPointer(F f) {
    try {
        f();
    } catch (E* e) {
        e->Delete();
        return true;
    }
    return false;
}

class WinTestDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("winport-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        winport::SetDriveRoot('T', tmpl.c_str());
    }
    void TearDown() override {
        winport::SetDriveRoot('T', nullptr);
        std::filesystem::remove_all(m_native);
    }
    std::string Native(const std::string& rel) const { return m_native + "/" + rel; }
    // The test folder moved to a file system kept in memory where there is one, for a case that saves
    // hundreds of times: each save syncs its files, which on a disk under load takes most of a case's time.
    void InMemory() {
        std::string folder = "/dev/shm/winport-inmemory-XXXXXX";
        struct stat st {};
        if (::stat("/dev/shm", &st) != 0 || !S_ISDIR(st.st_mode) || !::mkdtemp(folder.data()))
            return;
        std::filesystem::remove_all(m_native);
        m_native = folder;
        winport::SetDriveRoot('T', m_native.c_str());
    }
    std::string m_native;
};
