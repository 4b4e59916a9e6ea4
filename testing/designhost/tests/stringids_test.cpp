// Every string id the design half loads has a text: scripts/lib/string-ids lists the ids the sources load
// (by the calls that load them, and every IDS_/IDP_ name the code uses), and each is loaded here as the
// program loads it, with every design library's string tables registered: the resource libraries of the
// language folder, and the strings the libraries register in code. A missing or empty text names the id
// and the line that loads it.
#include "designhost.h"
#include "flatcanvasmodule.h"
#include "hostlinkstrings.h"
#include "librarystrings.h"
#include "qdtesttmp.h"
#include "winport/stringtable.h"

#include "commandlines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct LoadedId {
    UINT id;
    std::string how;   // "chain" or "module:<expression>"
    std::string where; // file:line
};

// The scanner's lines for the sources below root; errors are kept as lines of their own.
std::vector<std::string> ScanLines(const std::string& root, const char* half) {
    const std::string command =
        std::string(QD_PYTHON) + " " + QD_SOURCE_ROOT + "/scripts/lib/string-ids '" + root + "' " + half;
    return CommandLines(command);
}

std::vector<LoadedId> Parse(const std::vector<std::string>& lines, std::vector<std::string>& errors) {
    std::vector<LoadedId> ids;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string first, how, where;
        in >> first >> how >> where;
        if (first == "error" || first.empty() || how.empty() || where.empty())
            errors.push_back(line);
        else
            ids.push_back({UINT(std::stoul(first)), how, where});
    }
    return ids;
}

class StringIdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("stringids-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(m_native); }
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(m_native) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::string m_native;
};

// The scanner finds an id by each way the code loads one, and only those: a new id without a text is
// listed, and so fails the test below.
TEST_F(StringIdsTest, ScannerListsEveryWayAnIdIsLoaded) {
    Write("lib/include/ids.h", "#pragma once\n#define IDS_NEW_ASK 59001\n"
                               "inline constexpr UINT IDS_BASE = 59100;\n"
                               "enum { IDS_FIRST = 59200, IDS_SECOND };\n");
    Write("lib/src/uses.cpp",
          "#include \"ids.h\"\n"
          "constexpr UINT IDS_LOCAL = IDS_BASE + 7;\n"
          "void Ask() { AfxMessageBox(IDS_NEW_ASK, MB_YESNO); }\n"
          "void Status(CFrameWnd* f) { CString s; s.LoadString(59002); f->SetMessageText(IDS_SECOND); }\n"
          "void Helper(UINT id) { CString t; t.LoadString(id); }\n"
          "void Calls() { Helper(59003); Helper(IDS_LOCAL); }\n"
          "void Module() { char b[9]; LoadString(GetResourceLibrary(), 59004, b, 9); }\n"
          "void Caption() { CPropertySheet s(IDS_FIRST, nullptr); }\n"
          "void Text() { CString message; message = \"x\"; AfxMessageBox(message, MB_OK);\n"
          "  // AfxMessageBox(59998) in a comment is no load\n"
          "  AfxMessageBox(\"AfxMessageBox(59997)\"); }\n"
          "void Range(int i) { CString t; t.LoadString(IDS_BASE + i); }\n");
    Write("lib/tests/ignored_test.cpp", "void T() { AfxMessageBox(59999); }\n");
    Write("quendry/station.cpp", "void S() { AfxMessageBox(59500); }\n");

    std::vector<std::string> errors;
    const std::vector<LoadedId> ids = Parse(ScanLines(m_native, "design"), errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::vector<std::string> got;
    for (const LoadedId& id : ids)
        got.push_back(std::to_string(id.id) + " " + id.how);
    const std::vector<std::string> expected = {
        "59001 chain", "59002 chain", "59003 chain", "59004 module:GetResourceLibrary()",
        "59100 chain", "59107 chain", "59200 chain", "59201 chain"};
    EXPECT_EQ(got, expected);

    const std::vector<LoadedId> station = Parse(ScanLines(m_native, "station"), errors);
    ASSERT_EQ(station.size(), 1u);
    EXPECT_EQ(station[0].id, 59500u);
    EXPECT_EQ(station[0].where, "quendry/station.cpp:1");
}

// Every id the design half's sources load has a text that is not empty, found as the code finds it.
TEST_F(StringIdsTest, EveryIdTheDesignHalfLoadsHasAText) {
    const std::string built = winport::GetNativeProgramFolder();
    winport::SetProgramFolder(m_native.c_str());
    std::filesystem::create_directories(m_native + "/chs");
    // The language folder is the one the program folder's settings name: none without them.
    std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
    std::filesystem::copy_file(built + "chs/libtoolrouteres.so", m_native + "/chs/libtoolrouteres.so");
    // The host program as it runs: its application names the program folder the libraries load from.
    CDesignHostApp app;
    flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
    ASSERT_NE(flatcanvas::GetResourceLibrary(), nullptr);
    ASSERT_TRUE(app.CreateHost());
    HMODULE routeRes = LoadLibrary(winport::GetProgramFolder() + "chs\\toolrouteres.dll");
    ASSERT_NE(routeRes, nullptr);
    const HINSTANCE oldRes = AfxGetResourceHandle();
    sharedui::RegisterLibraryStrings();
    hostlink::RegisterLibraryStrings();

    std::vector<std::string> errors;
    const std::vector<LoadedId> ids = Parse(ScanLines(QD_SOURCE_ROOT, "design"), errors);
    for (const std::string& e : errors)
        ADD_FAILURE() << e;
    EXPECT_GT(ids.size(), 200u); // the scan found the sources
    for (const LoadedId& id : ids) {
        CString text;
        if (id.how == "chain") {
            // In the program each library loads its resource library when it starts and puts it in the
            // chain; here they are loaded after the libraries started, so each stands as the resource module
            // in turn (the chain searches them all; then the strings of no module).
            for (HMODULE res : {routeRes, flatcanvas::GetResourceLibrary()}) {
                AfxSetResourceHandle(res);
                if (text.LoadString(id.id))
                    break;
            }
            AfxSetResourceHandle(oldRes);
        } else if (id.how.find("GetResourceLibrary()") != std::string::npos) {
            char buffer[4096] = {};
            ::LoadString(flatcanvas::GetResourceLibrary(), id.id, buffer, sizeof buffer);
            text = buffer;
        } else {
            ADD_FAILURE() << id.where << ": string " << id.id << " is loaded from " << id.how
                          << ", a module this test does not know";
            continue;
        }
        EXPECT_FALSE(text.IsEmpty()) << id.where << ": string " << id.id << " has no text";
    }
    FreeLibrary(routeRes);
    app.ExitInstance();
    flatcanvas::SetResourceLibrary(nullptr);
    winport::SetProgramFolder(nullptr);
}

} // namespace
