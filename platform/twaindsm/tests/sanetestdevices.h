// SANE's test backend as the only scanner: a configuration folder of the test's own (named by
// SANE_CONFIG_DIR) enabling the "test" backend with two devices and a small solid black page, and a
// temporary program folder for the application profile.
//
// The backend's reader thread may be cancelled before it frees its 64 KB read buffer, depending on when
// it runs on a busy machine. The leak checker leaves that library's allocations alone (testing/lsan.supp),
// which it can only do while the library is still loaded when the process ends: the fixture holds it
// loaded, as SANE unloads its backends on exit.
#pragma once

#include "qdtesttmp.h"
#include "winport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class SaneTestDevices : public ::testing::Test {
protected:
    void SetUp() override {
        static void* const keepBackend = dlopen(SANE_TEST_BACKEND, RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(keepBackend, nullptr) << dlerror();
        std::string tmpl = qdtest::TempPath("twaindsm-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        std::filesystem::create_directory(m_folder + "/sane");
        std::ofstream(m_folder + "/sane/dll.conf") << "test\n";
        // 25.4 mm by 50.8 mm: 300 by 600 pixels at 300 dots per inch.
        std::ofstream(m_folder + "/sane/test.conf")
            << "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50.0\ntest-picture \"Solid black\"\n"
               "tl_x 0.0\ntl_y 0.0\nbr_x 25.4\nbr_y 50.8\n";
        setenv("SANE_CONFIG_DIR", (m_folder + "/sane").c_str(), 1);
        winport::SetProgramFolder(m_folder.c_str());
        winport::SetAppProfileFile((std::string(winport::GetProgramFolder()) + "host.ini").c_str());
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    }
    void TearDown() override {
        m_parent.DestroyWindow();
        winport::SetAppProfileFile(nullptr);
        winport::SetProgramFolder(nullptr);
        unsetenv("SANE_CONFIG_DIR");
        std::filesystem::remove_all(m_folder);
    }

    std::string m_folder;
    CWnd m_parent;
};
