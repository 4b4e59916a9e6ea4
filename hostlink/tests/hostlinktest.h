// The fixture of the panel's tests: a fresh program folder with its language folder "English", a
// simulated USB controller opened on a connection (1000 pulses per millimetre on every axis, 4000 per
// revolution), and a modeless sheet that holds the page under test.
#pragma once

#include "devcommand.h"
#include "hostdialogs.h"
#include "hostlinkres.h"
#include "jobupload.h"
#include "qdtesttmp.h"
#include "sharedui.h"
#include "syspara.h"
#include "usbdevsim.h"
#include "usbtransport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

inline constexpr char kSimPath[] = "\\\\?\\usb#sim#hostlink";
inline constexpr int kPulsesPerMm = 1000;
inline constexpr int kPulsesPerRev = 4000;

inline bool operator==(const tagCMDPARA& a, const tagCMDPARA& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline std::ostream& operator<<(std::ostream& out, const tagCMDPARA& c) {
    return out << "{" << int(c.bCmd) << ", " << int(c.bSubCmd) << ", " << int(c.bAxis) << ", "
               << int(c.nStyle) << ", " << c.lX << ", " << c.lY << ", " << c.lZ << "}";
}

// The move-control sheet keeps its pages whatever key reaches it; a plain modeless sheet would end with
// its OK or Cancel button.
class HostSheet : public CPropertySheet {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return TRUE;
        return CPropertySheet::OnCommand(wParam, lParam);
    }
};

class HostlinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("hostlink-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        std::filesystem::create_directory(m_native + "/English");
        winport::SetProgramFolder(m_native.c_str());
        CString file;
        GetSystemParaFileName(file);
        std::array<BYTE, GetSystemParaSize(SYSPARA_LANGUAGE_BLOCK)> block{};
        const int32_t english = 2;
        std::memcpy(block.data() + SYSPARA_LANGUAGE_OFFSET, &english, sizeof english);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LANGUAGE_BLOCK, block.data()));
        winport::user::Reset();

        m_sim = std::make_shared<usbdevsim::SimUsbController>();
        std::vector<BYTE> para(USB_PARA_BYTES, 0);
        for (int axis = 0; axis < 3; ++axis) {
            const int base = 12 + 6 * axis;
            PutWord(para, base, kPulsesPerRev); // steps per revolution
            PutWord(para, base + 2, 400);       // 4 mm per revolution
            PutWord(para, base + 3, 1);         // subdivision
        }
        m_sim->SetParaBlock(para);
        RegisterUsbDevice(kSimPath, m_sim);
        m_cnnt.SetCurrentPortType(DEV_PORT_USB);
        m_cnnt.SetNewDeviceName(kSimPath, 0);
        ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
        ASSERT_EQ(m_cnnt.InitDevPara(), 1);
    }
    void TearDown() override {
        if (m_sheet.GetSafeHwnd())
            m_sheet.DestroyWindow();
        m_cnnt.CloseUSBDevice();
        RegisterUsbDevice(kSimPath, nullptr);
        winport::user::Reset();
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }

    static void PutWord(std::vector<BYTE>& block, int word, int value) {
        block[2 * word] = static_cast<BYTE>(value & 0xFF);
        block[2 * word + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }

    // Puts the page into the sheet and shows it; the sheet is made active.
    void Show(CPropertyPage& page) {
        m_sheet.AddPage(&page);
        ASSERT_TRUE(m_sheet.Create(nullptr, WS_POPUP | WS_VISIBLE | WS_CAPTION));
        m_sheet.SetActivePage(&page);
        ASSERT_NE(page.GetSafeHwnd(), nullptr);
        ::SetActiveWindow(m_sheet.GetSafeHwnd());
    }

    void WriteText(const std::string& relative, const std::string& text) const {
        std::ofstream out(m_native + "/" + relative, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::vector<tagCMDPARA> Commands() const { return m_sim->Commands(); }
    // The commands sent since the mark.
    std::vector<tagCMDPARA> CommandsSince(size_t mark) const {
        const auto all = m_sim->Commands();
        return std::vector<tagCMDPARA>(all.begin() + (std::ptrdiff_t)std::min(mark, all.size()), all.end());
    }
    size_t Mark() const { return m_sim->Commands().size(); }

    std::string m_native;
    std::shared_ptr<usbdevsim::SimUsbController> m_sim;
    CUSBDevCnnt m_cnnt;
    HostSheet m_sheet;
};

// A key held down (WM_KEYDOWN, through the pre-translation path as the message loop sends it) and let go.
inline void KeyDownOn(HWND target, UINT vk) {
    MSG msg{target, WM_KEYDOWN, vk, 1, GetTickCount(), {0, 0}};
    if (!AfxPreTranslateMessage(&msg))
        DispatchMessage(&msg);
    winport::PumpUntilIdle();
}
inline void KeyUpOn(HWND target, UINT vk) {
    MSG msg{target, WM_KEYUP, vk, (LPARAM)0xC0000001u, GetTickCount(), {0, 0}};
    if (!AfxPreTranslateMessage(&msg))
        DispatchMessage(&msg);
    winport::PumpUntilIdle();
}

// Start or Delete on the file page: during() runs while the start dialog or the delete question is open, and
// the user then goes on (OK, Yes).
inline void StartOrDeleteWhile(CWnd& page, bool start, const std::function<void()>& during) {
    if (start) {
        winport::user::OnNextModal<CDlgStartWork>([&](CDlgStartWork& d) {
            during();
            d.EndDialog(IDOK);
        });
        winport::user::Click(&page, IDC_FILE_START);
    } else {
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::WhileNextMessageBox([&](const std::string&) { during(); });
        winport::user::Click(&page, IDC_FILE_DELETE);
    }
}
