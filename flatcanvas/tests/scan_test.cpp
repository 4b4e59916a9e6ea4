// Scanner acquisition: against a scripted source manager, and against SANE's test device through the
// system's own source manager.
#include "flatcanvastestdir.h"
#include "scanacquire.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// SANE's test backend sometimes keeps a 64 KB read buffer of a finished scan past the end of the
// process, depending on when its reader finishes; the leak checker is told to leave that library's
// allocations alone (the program's own allocations are still checked). The program is built with hidden
// symbols: the checker finds this function only when it is exported.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libsane-test.so\n";
}

namespace {

// The window that gets the pictures: keeps each handle's picture bytes and frees the handle.
class PictureWindow : public CWnd {
public:
    afx_msg LRESULT OnScanImageReady(WPARAM wParam, LPARAM lParam) {
        EXPECT_EQ(lParam, 0);
        std::vector<BYTE> bytes;
        if (auto h = reinterpret_cast<HGLOBAL>(wParam)) {
            bytes.resize(GlobalSize(h));
            memcpy(bytes.data(), GlobalLock(h), bytes.size());
            GlobalUnlock(h);
            GlobalFree(h);
        }
        handles.push_back(wParam);
        pictures.push_back(bytes);
        return 0;
    }
    std::vector<WPARAM> handles;
    std::vector<std::vector<BYTE>> pictures;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PictureWindow, CWnd)
ON_MESSAGE(WM_SCANIMAGEREADY, &PictureWindow::OnScanImageReady)
END_MESSAGE_MAP()

typedef void (*SetupFn)(int pictures, int cancelAt, TW_UINT16 event, int failEnable);
typedef const char* (*LogFn)();

class Scanning : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        SetLanguage(0);
        CopyBuilt("chs/libflatcanvasres.so", "chs/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_NE(flatcanvas::GetResourceLibrary(), nullptr);
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 100, 50), nullptr, 0));
        TW_IDENTITY app{};
        app.Id = 1;
        strcpy(app.ProductName, "host");
        DCSetAppIdentity(&app, m_window.m_hWnd);
    }
    void TearDown() override {
        DCCloseAll();
        if (m_script)
            FreeLibrary(m_script);
        m_window.DestroyWindow();
        ProgramFolderTest::TearDown();
    }
    // Puts the scripted manager in place under the manager's name and scripts it.
    void UseScript(int pictures, int cancelAt, TW_UINT16 event, int failEnable = 0) {
        CopyBuilt("libflatcanvas_scriptdsm.so", "libtwaindsm.so");
        m_script = LoadLibrary("twaindsm.dll");
        ASSERT_NE(m_script, nullptr);
        m_log = reinterpret_cast<LogFn>(GetProcAddress(m_script, "ScriptDsmLog"));
        reinterpret_cast<SetupFn>(GetProcAddress(m_script, "ScriptDsmSetup"))(pictures, cancelAt, event,
                                                                              failEnable);
    }
    std::string Log() const { return m_log(); }
    BOOL SourceEvent() {
        MSG msg{m_window.m_hWnd, WM_USER + 77, 0, 0, 0, {0, 0}};
        return ProcessDCMessage(&msg, m_window.m_hWnd);
    }
    bool AllClosed() const { return !DCIsDSMOpen() && !DCIsDSOpen() && !DCIsDSEnabled(); }

    PictureWindow m_window;
    HMODULE m_script = nullptr;
    LogFn m_log = nullptr;
};

const std::string kOpened = "OPENDSM,OPENDS,CAP 4376=300,CAP 4377=300,CAP 4395=1,CAP 257=0,ENABLEDS ui";
const std::string kClosed = "DISABLEDS,CLOSEDS,CLOSEDSM";

TEST_F(Scanning, TwoPendingPicturesGiveTwoMessagesThenTheSourceCloses) {
    UseScript(2, -1, MSG_XFERREADY);
    MSG other{m_window.m_hWnd, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(ProcessDCMessage(&other, m_window.m_hWnd)); // before any scan: nothing asked
    EXPECT_EQ(Log(), "");

    DCAcquire();
    EXPECT_EQ(Log(), kOpened);
    EXPECT_TRUE(DCIsDSMOpen() && DCIsDSOpen());
    EXPECT_TRUE(DCIsDSEnabled()); // no source selection while enabled
    EXPECT_FALSE(ProcessDCMessage(&other, m_window.m_hWnd));
    EXPECT_TRUE(DCIsDSEnabled());

    EXPECT_TRUE(SourceEvent());
    ASSERT_EQ(m_window.handles.size(), 2u);
    EXPECT_NE(m_window.handles[0], 0u);
    EXPECT_NE(m_window.handles[1], 0u);
    EXPECT_EQ(Log(), kOpened + ",PROCESSEVENT,PROCESSEVENT,IMAGEINFO,NATIVEXFER,ENDXFER,NATIVEXFER,ENDXFER," +
                         kClosed);
    EXPECT_TRUE(AllClosed());
}

TEST_F(Scanning, ACancelledTransferGivesZeroAndIsEndedAsAGoodOne) {
    UseScript(1, 0, MSG_XFERREADY);
    DCAcquire();
    EXPECT_TRUE(SourceEvent());
    EXPECT_EQ(m_window.handles, std::vector<WPARAM>{0});
    EXPECT_NE(Log().find("NATIVEXFER,ENDXFER," + kClosed), std::string::npos);
    EXPECT_TRUE(AllClosed());
}

TEST_F(Scanning, ACloseRequestClosesEverythingWithoutAPicture) {
    UseScript(1, -1, MSG_CLOSEDSREQ);
    DCAcquire();
    EXPECT_TRUE(SourceEvent());
    EXPECT_TRUE(m_window.handles.empty());
    EXPECT_EQ(Log(), kOpened + ",PROCESSEVENT," + kClosed);
    EXPECT_TRUE(AllClosed());
    EXPECT_FALSE(SourceEvent()); // closed: the source is not asked again
}

TEST_F(Scanning, ASourceThatCannotBeEnabledIsClosedAgain) {
    UseScript(1, -1, MSG_XFERREADY, 1);
    DCAcquire();
    EXPECT_EQ(Log(), kOpened + ",CLOSEDS");
    EXPECT_FALSE(DCIsDSOpen());
    EXPECT_FALSE(DCIsDSEnabled());
    EXPECT_TRUE(DCIsDSMOpen());
}

TEST_F(Scanning, SelectingAsksForTheDefaultThenShowsTheChoice) {
    UseScript(1, -1, MSG_XFERREADY);
    ASSERT_EQ(DCOpenDSM(), 1);
    EXPECT_EQ(DCSelectDS(), TWRC_SUCCESS);
    EXPECT_EQ(DCCloseDSM(), 0);
    EXPECT_EQ(Log(), "OPENDSM,GETDEFAULT,USERSELECT,CLOSEDSM");
}

TEST_F(Scanning, WithoutItsManagerOrItsNameScanningDoesNothing) {
    DCAcquire(); // no manager library in the program folder
    EXPECT_TRUE(AllClosed());
    CopyBuilt("libflatcanvas_scriptdsm.so", "libtwaindsm.so");
    flatcanvas::SetResourceLibrary(nullptr); // no resource library: no manager name
    DCAcquire();
    EXPECT_TRUE(AllClosed());
}

// SANE's test backend through the system's own source manager: one solid black page of 25.4 by 50.8 mm
// asked for at 300 dots per inch in black and white.
TEST_F(Scanning, ScanImageGivesOneBlackAndWhitePictureFromTheTestDevice) {
    std::filesystem::create_directory(m_native + "/sane");
    std::ofstream(m_native + "/sane/dll.conf") << "test\n";
    std::ofstream(m_native + "/sane/test.conf")
        << "number_of_devices 1\nmode Color\ndepth 8\nresolution 75.0\ntest-picture \"Solid black\"\n"
           "tl_x 0.0\ntl_y 0.0\nbr_x 25.4\nbr_y 50.8\n";
    setenv("SANE_CONFIG_DIR", (m_native + "/sane").c_str(), 1);
    CopyBuilt("libtwaindsm.so", "libtwaindsm.so");
    static void* const keepBackend = dlopen(SANE_TEST_BACKEND, RTLD_NOW | RTLD_NODELETE);
    (void)keepBackend;

    DCAcquire();
    EXPECT_TRUE(DCIsDSEnabled());
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!ProcessDCMessage(&msg, m_window.m_hWnd))
            DispatchMessage(&msg);
    unsetenv("SANE_CONFIG_DIR");

    ASSERT_EQ(m_window.pictures.size(), 1u);
    const std::vector<BYTE>& dib = m_window.pictures[0];
    ASSERT_GT(dib.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER h{};
    memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_NEAR(h.biWidth, 300, 1);
    EXPECT_NEAR(h.biHeight, 600, 1);
    EXPECT_EQ(h.biXPelsPerMeter, 11811); // 300 dots per inch
    HBITMAP bitmap = CreateBitmapFromPackedDIB(dib.data(), dib.size());
    ASSERT_NE(bitmap, nullptr);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc.m_hDC, bitmap);
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
        EXPECT_EQ(dc.GetPixel(h.biWidth / 2, h.biHeight / 2), RGB(0, 0, 0));
        SelectObject(dc.m_hDC, old);
    }
    const CString png = winport::GetProgramFolder() + "scan.png";
    EXPECT_TRUE(SaveBitmapPng(bitmap, png));
    EXPECT_GT(std::filesystem::file_size(m_native + "/scan.png"), 0u);
    DeleteObject(bitmap);
    EXPECT_TRUE(AllClosed());
}

} // namespace
