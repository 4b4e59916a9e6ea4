// A temporary program folder for the page tests, with the resource library loaded from its language
// folder (so that the pages have their templates and strings), and helpers that run a sheet of pages.
#pragma once

#include "filesizelimit.h"
#include "qdtesttmp.h"
#include "savereport.h"
#include "lengthunit.h"
#include "syspara.h"
#include "winport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

class PageFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("toolroute-pages-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        SetLanguage(0);
        std::filesystem::create_directories(m_native + "/chs");
        std::filesystem::copy_file(built + "chs/libtoolrouteres.so", m_native + "/chs/libtoolrouteres.so");
        CString folder = winport::GetProgramFolder();
        m_resource = LoadLibrary(folder + "chs\\toolrouteres.dll");
        ASSERT_NE(m_resource, nullptr);
        m_oldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_resource);
        winport::user::Reset();
    }
    void TearDown() override {
        winport::user::Reset();
        AfxSetResourceHandle(m_oldResource);
        if (m_resource)
            FreeLibrary(m_resource);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }

    void SetLanguage(int32_t language) {
        CString file;
        GetSystemParaFileName(file);
        std::array<BYTE, GetSystemParaSize(SYSPARA_LANGUAGE_BLOCK)> block{};
        memcpy(block.data() + SYSPARA_LANGUAGE_OFFSET, &language, sizeof language);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LANGUAGE_BLOCK, block.data()));
    }

    // Runs a sheet of the pages; the driver acts on it and ends it. Returns the sheet's result.
    static INT_PTR RunSheet(std::initializer_list<CPropertyPage*> pages,
                            std::function<void(CPropertySheet&)> driver) {
        CPropertySheet sheet("Pages");
        for (CPropertyPage* page : pages)
            sheet.AddPage(page);
        winport::user::OnNextModal<CPropertySheet>(driver);
        return sheet.DoModal();
    }

    // Every file below the program folder with its bytes (the resource library aside).
    std::map<std::string, std::vector<char>> FolderFiles() const {
        std::map<std::string, std::vector<char>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_native)) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || path.ends_with(".so"))
                continue;
            std::ifstream in(path, std::ios::binary);
            files[path.substr(m_native.size())] = std::vector<char>(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }
    // Runs a save on a full disk: it must show the one message that the settings could not be saved,
    // naming the file, and leave every file as it was, with no copy left beside. Returns the file named.
    std::string ExpectSaveFails(const std::function<void()>& save) {
        const auto before = FolderFiles();
        winport::user::ClearMessageBoxes();
        {
            FileSizeLimit full(16);
            save();
        }
        EXPECT_EQ(FolderFiles(), before);
        const auto shown = winport::user::MessageBoxes();
        winport::user::ClearMessageBoxes();
        CString head;
        EXPECT_TRUE(head.LoadString(IDS_SAVE_FAILED));
        head += "\n";
        if (shown.size() != 1u || shown[0].text.rfind((LPCSTR)head, 0) != 0) {
            ADD_FAILURE() << "expected one message that the save failed, got " << shown.size()
                          << (shown.empty() ? std::string() : ": " + shown[0].text);
            return {};
        }
        EXPECT_TRUE(shown[0].type & MB_ICONERROR);
        return shown[0].text.substr((size_t)head.GetLength());
    }

    // The user's length and speed unit: inches (factor 25.4, three decimals) or centimetres (10, two).
    static void StoreUserUnit(double factor) {
        CString file;
        GetSystemParaFileName(file);
        for (int block : {SYSPARA_LENGTH_UNIT_BLOCK, SYSPARA_SPEED_UNIT_BLOCK}) {
            tagLENGTHUNIT unit = MillimetreUnit(block);
            const bool speed = block == SYSPARA_SPEED_UNIT_BLOCK;
            unit.dFactor = factor;
            unit.nDecimals = factor == 25.4 ? 3 : 2;
            unit.dSpinStep = 0.1;
            strcpy(unit.szLabel, factor == 25.4 ? (speed ? "in/s" : "in") : (speed ? "cm/s" : "cm"));
            ASSERT_TRUE(WriteSystemPara(file, block, &unit));
        }
    }

    static CString Text(CWnd& w, int id) {
        CString text;
        w.GetDlgItemText(id, text);
        return text;
    }
    static double Number(CWnd& w, int id) { return atof(Text(w, id)); }
    static bool Enabled(CWnd& w, int id) { return w.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static void Spin(CWnd& w, int spin, int delta) {
        winport::user::SpinClick(w.GetDlgItem(spin)->m_hWnd, delta);
    }

    std::string m_native;
    HMODULE m_resource = nullptr;
    HINSTANCE m_oldResource = nullptr;
};
