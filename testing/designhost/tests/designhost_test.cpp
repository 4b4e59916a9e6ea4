// The design host: a design file named by another program's command line opens in a ruler frame through
// the host's template, and the host answers the design half's messages.
#include "designhost.h"
#include "flatcanvasmodule.h"
#include "qdtesttmp.h"
#include "syspara.h"
#include "zoom2dview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class DesignHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("designhost-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        std::filesystem::create_directories(m_native + "/chs");
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/chs/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_TRUE(m_app.CreateHost());
    }
    void TearDown() override {
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }
    // Writes a file below the program folder and gives its Windows path.
    CString WriteFile(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path native = std::filesystem::path(m_native) / relative;
        std::filesystem::create_directories(native.parent_path());
        std::ofstream(native, std::ios::binary) << bytes;
        return winport::WindowsPath(native.string());
    }
    LRESULT SendCommandLine(const std::string& line) {
        COPYDATASTRUCT cds{COPYDATA_COMMANDLINE, (DWORD)line.size(), const_cast<char*>(line.data())};
        return m_app.GetHostFrame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }

    std::string m_native;
    CDesignHostApp m_app;
};

TEST_F(DesignHostTest, CommandLineOfAnotherProgramOpensTheDesignFile) {
    // A design file with two elements and a guide line, written by the design document itself.
    const CString path = WriteFile("My Designs/plate one.dsn", "");
    {
        std::unique_ptr<CEdit2DDoc> source(
            dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_TRUE(source->OnNewDocument());
        for (double at : {0.0, 30.0}) {
            CRingArray rings;
            rings.AddLine(CDPoint(at, 0), CDPoint(at + 10, 5));
            CDRect rect = rings.GetOutRect();
            tagELEATTRIBUTE attr;
            const int index = MorGetGraphSet(&source->m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
            source->m_EleSet.AddAnEle(MorGetGraphSetIndex(&source->m_EleSet), index, 0, 0);
        }
        source->m_HintLineSet.AddNewHintLine(12.5, 0, 0);
        ASSERT_TRUE(source->OnSaveDocument(path));
    }
    EXPECT_EQ(SendCommandLine("design.exe " + std::string((const char*)path)), 1);

    const auto& docs = m_app.GetDesignTemplate()->GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    auto* doc = DYNAMIC_DOWNCAST(CEdit2DDoc, docs[0]);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "plate one.dsn");
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 2);
    EXPECT_EQ(doc->m_HintLineSet.GetHintLineNumber(0), 1);
    EXPECT_FALSE(doc->IsModified());

    // It shows in a ruler frame, the active child, with the template's view as its active view.
    CDesignHostFrame* frame = m_app.GetHostFrame();
    auto* child = DYNAMIC_DOWNCAST(CRulerScrllFrame, frame->MDIGetActive());
    ASSERT_NE(child, nullptr);
    CString title;
    child->GetWindowText(title);
    EXPECT_EQ(title, "plate one.dsn");
    CView* view = child->GetActiveView();
    ASSERT_NE(DYNAMIC_DOWNCAST(CEdit2DView, view), nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);

    // A file that is not there opens nothing and keeps nothing.
    EXPECT_EQ(SendCommandLine("design.exe C:\\nowhere\\missing.dsn"), 1);
    EXPECT_EQ(m_app.GetDesignTemplate()->GetDocuments().size(), 1u);
    EXPECT_EQ(frame->MDIGetActive(), child);

    // Neither does a file that is not a design file.
    const CString other = WriteFile("My Designs/notes.dsn", std::string("DESIGN\0\x01\x02", 9));
    SendCommandLine("design.exe " + std::string((const char*)other));
    EXPECT_EQ(m_app.GetDesignTemplate()->GetDocuments().size(), 1u);
}

TEST_F(DesignHostTest, HostMessagesOfTheDesignHalf) {
    CDesignHostFrame* frame = m_app.GetHostFrame();
    void* bar = nullptr;
    void* connection = nullptr;
    frame->SendMessage(WM_GET_USB_DEV_CNNT, reinterpret_cast<WPARAM>(&bar),
                       reinterpret_cast<LPARAM>(&connection));
    EXPECT_EQ(bar, nullptr);
    EXPECT_EQ(connection, nullptr);

    frame->m_nCurrColor = 5;
    EXPECT_EQ(frame->SendMessage(WM_GETCURRCOLOR), 5);

    CWnd deviceBar;
    EXPECT_EQ(frame->SendMessage(WM_SHOWDEVICEBAR, 3, reinterpret_cast<LPARAM>(&deviceBar)), 1);
    EXPECT_EQ(frame->m_nDeviceBarKind, 3);
    EXPECT_EQ(frame->m_pRequestedBar, &deviceBar);

    // The main frame's own messages reach it through the host frame.
    COperator* oper = reinterpret_cast<COperator*>(1);
    frame->SendMessage(WM_GETOPERATOR, 0, reinterpret_cast<LPARAM>(&oper));
    EXPECT_EQ(oper, nullptr);
}

TEST_F(DesignHostTest, StartsWithAnEmptyDocumentWithoutArguments) {
    m_app.m_lpCmdLine = const_cast<LPTSTR>("");
    EXPECT_TRUE(m_app.InitInstance());
    ASSERT_EQ(m_app.GetDesignTemplate()->GetDocuments().size(), 1u);
    EXPECT_TRUE(m_app.GetDesignTemplate()->GetDocuments()[0]->GetPathName().IsEmpty());
}

} // namespace

namespace {

// With its device tool bar made, the host hands out the bar and the bar's connection; a caller may ask
// for either alone.
TEST_F(DesignHostTest, DeviceToolBarAndItsConnectionAreHandedOut) {
    const std::filesystem::path built = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::filesystem::copy_file(built / "chs/libtoolrouteres.so", m_native + "/chs/libtoolrouteres.so");
    HMODULE res = LoadLibrary(winport::GetProgramFolder() + "chs\\toolrouteres.dll");
    ASSERT_NE(res, nullptr);
    HINSTANCE old = AfxGetResourceHandle();
    AfxSetResourceHandle(res);
    CDesignHostFrame* frame = m_app.GetHostFrame();
    ASSERT_TRUE(frame->CreateDeviceBar());
    AfxSetResourceHandle(old);

    CTBarUSBDevSlct* bar = nullptr;
    CUSBDevCnnt* connection = nullptr;
    EXPECT_EQ(frame->SendMessage(WM_GET_USB_DEV_CNNT, reinterpret_cast<WPARAM>(&bar),
                                 reinterpret_cast<LPARAM>(&connection)), 1);
    EXPECT_EQ(bar, frame->m_pDevBar);
    EXPECT_EQ(connection, &frame->m_pDevBar->m_USBCnnt);
    connection = nullptr;
    frame->SendMessage(WM_GET_USB_DEV_CNNT, 0, reinterpret_cast<LPARAM>(&connection));
    EXPECT_EQ(connection, &frame->m_pDevBar->m_USBCnnt);
    bar = nullptr;
    frame->SendMessage(WM_GET_USB_DEV_CNNT, reinterpret_cast<WPARAM>(&bar), 0);
    EXPECT_EQ(bar, frame->m_pDevBar);
    FreeLibrary(res);
}

} // namespace
