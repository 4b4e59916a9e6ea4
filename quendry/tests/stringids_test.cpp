// Every string id the station loads has a text: scripts/lib/string-ids lists the ids the station's sources
// load (by the calls that load them, and every IDS_/IDP_ name the code uses), and each is loaded here through
// CString::LoadString as the program loads it, with the station's string tables registered as the program
// registers them: the tray dialog's when the program starts, each page's and window's when it is made, in
// English and in Chinese. A missing or empty text names the id and the line that loads it.
#include "config/deviceconfigdlg.h"
#include "config/settingseditorres.h"
#include "jobwindowresources.h"
#include "movecontroldlg.h"
#include "origincheckdlg.h"
#include "qdtesttmp.h"
#include "remotejobdlg.h"
#include "traymenudlg.h"
#include "traymenustate.h"
#include "upgradedlg.h"
#include "winport/stringtable.h"

#include "commandlines.h"

#include <gtest/gtest.h>

#include <stdlib.h>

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

// The scanner's lines for the station's sources below root.
std::vector<std::string> ScanStation(const std::string& root) {
    const std::string command =
        std::string(QD_PYTHON) + " " + QD_SOURCE_ROOT + "/scripts/lib/string-ids '" + root + "' station";
    return CommandLines(command);
}

// The ids of the lines; a line that names no id (the scanner's "error" lines) fails the test.
std::vector<LoadedId> Parse(const std::vector<std::string>& lines) {
    std::vector<LoadedId> ids;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string first, how, where;
        in >> first >> how >> where;
        if (first == "error" || first.empty() || how.empty() || where.empty() ||
            first.find_first_not_of("0123456789") != std::string::npos)
            ADD_FAILURE() << "scanner: " << line;
        else
            ids.push_back({UINT(std::stoul(first)), how, where});
    }
    return ids;
}

// The string tables as the station registers them, in the language of g_Language: the tray dialog's when
// the program starts; the pages' and the job windows' when each is made (their constructors).
void RegisterStationStrings() {
    const BOOL english = g_Language == 1;
    RegisterTrayMenuResources();
    RegisterRemoteJobResources(english);
    RegisterMoveControlResources(english);
    RegisterOriginCheckResources(english);
    RegisterDeviceConfigResources(english);
    RegisterUpgradeResources(english);
    RegisterSettingsEditorResources(english);
    EnsureJobWindowResources();
}

class StationStringIds : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("station-ids-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_root = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::vector<std::string> Ids() {
        std::vector<std::string> got;
        for (const LoadedId& id : Parse(ScanStation(m_root.string())))
            got.push_back(std::to_string(id.id) + " " + id.where);
        return got;
    }
    std::filesystem::path m_root;
};

// The ways the station loads a string by id beyond a plain LoadString or AfxMessageBox: a format string
// given by id, ids kept in an array and loaded in a loop, a run of ids loaded from the first by a helper
// that is told how many, and a page caption that the base loads by the template id; each is listed.
// A default the base loads and every page that passes the id replaces at once is no load.
TEST_F(StationStringIds, ScannerFollowsTheStationsWaysOfLoading) {
    Write("quendry/ids.h", "#pragma once\n"
                           "inline constexpr UINT kAskText = 58001;\n"
                           "inline constexpr UINT IDS_TITLE_A = 58010;\n"
                           "inline constexpr UINT IDS_TITLE_B = 58011;\n"
                           "inline constexpr UINT IDS_CORNER = 58020; // to 58023\n"
                           "inline constexpr UINT IDD_PAGE = 58030;\n"
                           "inline constexpr UINT IDD_OWN_CAPTION = 58040;\n"
                           "inline constexpr UINT IDS_OWN_CAPTION = 58041;\n");
    Write("quendry/page.cpp",
          "#include \"ids.h\"\n"
          "void Ask(CString& q) { q.Format(kAskText, 1); q.Format(\"%d\", 2); }\n"
          "void Titles() {\n"
          "    const UINT titles[2] = {IDS_TITLE_A, IDS_TITLE_B};\n"
          "    for (int c = 0; c < 2; ++c) { CString t; t.LoadString(titles[c]); }\n"
          "}\n"
          "void Corners() {\n"
          "    auto fill = [this](int box, UINT first, int count) {\n"
          "        for (int i = 0; i < count; ++i) { CString t; t.LoadString(first + i); }\n"
          "    };\n"
          "    fill(7, IDS_CORNER, 4);\n"
          "}\n"
          "CBasePage::CBasePage(UINT nIDTemplate) { caption.LoadString(nIDTemplate); }\n"
          "CPlainPage::CPlainPage() : CBasePage(IDD_PAGE) {}\n"
          "COwnPage::COwnPage() : CBasePage(IDD_OWN_CAPTION), m_x(0) {\n"
          "    caption.LoadString(IDS_OWN_CAPTION);\n"
          "}\n");
    const std::vector<std::string> expected = {
        "58001 quendry/page.cpp:2",  "58010 quendry/page.cpp:4",  "58011 quendry/page.cpp:4",
        "58020 quendry/page.cpp:11", "58021 quendry/page.cpp:11", "58022 quendry/page.cpp:11",
        "58023 quendry/page.cpp:11", "58030 quendry/page.cpp:14", "58041 quendry/page.cpp:16"};
    EXPECT_EQ(Ids(), expected);
}

// Every id the station's sources load has a text that is not empty, in each language of the program.
TEST_F(StationStringIds, EveryIdTheStationLoadsHasAText) {
    const std::vector<LoadedId> ids = Parse(ScanStation(QD_SOURCE_ROOT));
    EXPECT_GT(ids.size(), 40u); // the scan found the sources
    const int16_t language = g_Language;
    for (const int16_t lang : {int16_t(0), int16_t(1)}) { // English last: the tests' language
        // The tables as a program that starts in that language has them, and nothing another test left.
        winport::UnregisterStringTable(nullptr);
        g_Language = lang;
        RegisterStationStrings();
        for (const LoadedId& id : ids) {
            if (id.how != "chain") {
                ADD_FAILURE() << id.where << ": string " << id.id << " is loaded from " << id.how
                              << ", a module the station does not have";
                continue;
            }
            CString text;
            text.LoadString(id.id);
            EXPECT_FALSE(text.IsEmpty()) << id.where << ": string " << id.id << " has no text"
                                         << (lang == 1 ? " (English)" : " (Chinese)");
        }
    }
    g_Language = language;
}

} // namespace
